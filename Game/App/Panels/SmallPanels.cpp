/*
 * Three independent scripts that switch objects on and off or reorder them; apart from the popup's
 * Open and Close, their work is done once, in Start.
 */
#include "Game/App/Panels/SmallPanels.h"

#include "Game/App/AppText.h"

using namespace ri2var;

namespace App
{
void PopupPanel::Close()
{
    get_gameObject()->SetActive(false);
}

// The covered objects are set both ways, so Open(false) also shows what an earlier Open(true) hid.
// Close leaves them as they are.
void PopupPanel::Open(bool hideCovered)
{
    Required(coveredObjectA)->SetActive(!hideCovered);
    Required(coveredObjectB)->SetActive(!hideCovered);
    get_gameObject()->SetActive(true);
}

void PopupPanel::Describe(ClassBuilder<PopupPanel>& c)
{
    using Self = PopupPanel;
    c.Name(kAppNamespace, "PopupPanel")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(coveredObjectA)
        .RI2VAR_FIELD(coveredObjectB)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Close)
        .RI2VAR_METHOD(Open);
}

void ScreenLayerOrder::Start()
{
    RovedEngine::GameObject* middle = FindRequiredObject(MiddleLayerName);
    RovedEngine::GameObject* back = FindRequiredObject(BackLayerName);
    // Indexes are filled from 0 upwards, because each move shifts the siblings around it: starting
    // from (this, middle, back), the steps give (back, this, middle), then (back, middle, this).
    back->get_transform()->SetSiblingIndex(0);
    middle->get_transform()->SetSiblingIndex(1);
    get_transform()->SetSiblingIndex(2);
    // This object is optional: without it the order is still set.
    if (RovedEngine::GameObject* stretched = FindObject(StretchedObjectName))
        RectTransformOf(stretched)->set_anchorMax(RovedEngine::Vector2{1, 1});
}

void ScreenLayerOrder::Describe(ClassBuilder<ScreenLayerOrder>& c)
{
    using Self = ScreenLayerOrder;
    c.Name(kAppNamespace, "ScreenLayerOrder").Parent<RovedEngine::MonoBehaviour>().RI2VAR_METHOD(Start, kMethodPrivate);
}

void LoadSourceIndicator::Start()
{
    constexpr int32_t kFromProjectAsset = 0;
    constexpr int32_t kFromServer = 1;
    if (launcher == nullptr)
        RaiseNullReference();
    const int32_t type = launcher->get_ScenarioDataLoadType();
    // A type other than 0 or 1 turns both marks off.
    Required(localSourceMark)->SetActive(type == kFromProjectAsset);
    Required(serverSourceMark)->SetActive(type == kFromServer);
}

void LoadSourceIndicator::Describe(ClassBuilder<LoadSourceIndicator>& c)
{
    using Self = LoadSourceIndicator;
    c.Name(kAppNamespace, "LoadSourceIndicator")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(launcher)
        .RI2VAR_FIELD(localSourceMark)
        .RI2VAR_FIELD(serverSourceMark)
        .RI2VAR_METHOD(Start, kMethodPrivate);
}
} // namespace App
