// Drop-downs (caption, opening, choosing, flipping inside the canvas, the blocker
// and the closing fade, a broken template), the touch-only input module with
// mouse-made touches, event triggers and the default control factory.

#include "Managed/Engine/Input.h"
#include "Managed/UI/Controls/Button.h"
#include "Managed/UI/Controls/DefaultControls.h"
#include "Managed/UI/Controls/InputField.h"
#include "Managed/UI/Controls/Dropdown.h"
#include "Managed/UI/Controls/ScrollRect.h"
#include "Managed/UI/Controls/Scrollbar.h"
#include "Managed/UI/Controls/Toggle.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/EventTrigger.h"
#include "Managed/UI/EventSystems/InputModules.h"
#include "Managed/UI/EventSystems/Raycasters.h"
#include "Managed/UI/Graphics/RawImage.h"
#include "Managed/UI/Graphics/Text.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tests/Managed/UI/FakeUIInput.h"
#include "Tests/Managed/UI/UITestScripts.h"
#include "Tests/Managed/UI/UITestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace RovedEngine::UI;
namespace RE = RovedEngine;
using Strings = std::vector<std::string>;

namespace
{
std::vector<int32_t> gDropdownChosen;
Strings gTriggered;
void DropdownChosen(int32_t value)
{
    gDropdownChosen.push_back(value);
}
void FirstEntry(BaseEventData*)
{
    gTriggered.push_back("first");
}
void SecondEntry(BaseEventData*)
{
    gTriggered.push_back("second");
}

class UIDropdownTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        gDropdownChosen.clear();
        gTriggered.clear();
        m_Canvas = &MakeCanvasObject("Canvas");
        Add<GraphicRaycaster>(*m_Canvas);
        m_EventObject = &MakeObject("EventSystem");
        m_EventSystem = Add<EventSystem>(*m_EventObject);
    }
    void TearDown() override
    {
        UITests::RemoveFakeMouse();
        EventSystem::set_current(nullptr);
        UITest::TearDown();
    }
    // The canvas is the 1000 x 500 screen; the root's centre goes to (x, y).
    RE::GameObject* Place(RE::GameObject* root, float x, float y)
    {
        auto* rect = root->GetComponent<RE::RectTransform>().Get();
        rect->SetParent(CodeCanvas(), false);
        rect->set_anchorMin(RE::Vector2{0, 0});
        rect->set_anchorMax(RE::Vector2{0, 0});
        rect->set_anchoredPosition(RE::Vector2{x, y});
        RunFrame(); // the rectangles below it follow their new parent
        return root;
    }
    Dropdown* MakeDropdown(float x = 500, float y = 400)
    {
        auto* dropdown = Place(DefaultControls::CreateDropdown(m_Resources), x, y)->GetComponent<Dropdown>().Get();
        dropdown->get_onValueChanged()->AddListener(ri2var::MakeDelegate<RE::EventCallbackN<int32_t>, &DropdownChosen>());
        return dropdown;
    }
    static std::string Caption(Dropdown* dropdown) { return ri2var::StringToUTF8(dropdown->get_captionText()->get_text()); }
    static Toggle* Item(Dropdown* dropdown, int32_t index) { return dropdown->m_Items->get_Item(index)->m_Toggle; }
    RE::RectTransform* ListRect(Dropdown* dropdown)
    {
        return dropdown->m_ListInstance->GetComponent<RE::RectTransform>();
    }

    GameObject* m_Canvas = nullptr;
    GameObject* m_EventObject = nullptr;
    EventSystem* m_EventSystem = nullptr;
    DefaultControls::Resources m_Resources{};
};

// ---- Event trigger ----

TEST_F(UIDropdownTest, EveryEntryOfTheRoleRunsAndATriggerTakesAPressWithoutOne)
{
    GameObject& parent = MakeRectObject("parent", *m_Canvas, 0, 0, 10, 10);
    GameObject& child = MakeRectObject("child", parent, 0, 0, 10, 10);
    Add<UITests::ClickLogger>(parent);
    auto* trigger = Add<EventTrigger>(child);
    EXPECT_EQ(trigger->get_triggers()->get_Count(), 0);
    using Callback = RE::EventCallbackN<BaseEventData*>;
    for (Callback* callback : {ri2var::MakeDelegate<Callback, &FirstEntry>(), ri2var::MakeDelegate<Callback, &SecondEntry>()})
    {
        auto* entry = ri2var::New<EventTrigger::Entry>();
        EXPECT_EQ(entry->eventID, EventTriggerType::PointerClick);
        entry->callback->AddListener(callback);
        trigger->get_triggers()->Add(entry);
    }
    auto* press = ri2var::New<PointerEventData>(m_EventSystem);
    auto* childObject = reinterpret_cast<RE::GameObject*>(GetOrCreateScriptingWrapper(&child));
    ExecuteEvents::ExecuteHierarchy<IPointerClickHandler>(childObject, press);
    EXPECT_EQ(gTriggered, (Strings{"first", "second"}));
    UITests::Journal().clear();
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(childObject, press), childObject);
    EXPECT_TRUE(UITests::Journal().empty()) << "the press stops at the trigger";
}

// ---- Default controls ----

TEST_F(UIDropdownTest, TheDefaultScrollViewNarrowsItsViewportInPlay)
{
    RE::GameObject* root = DefaultControls::CreateScrollView(m_Resources);
    auto* rect = root->GetComponent<RE::RectTransform>().Get();
    EXPECT_EQ(rect->get_sizeDelta().x, 200);
    EXPECT_EQ(rect->get_sizeDelta().y, 200);
    auto* scroll = root->GetComponent<ScrollRect>().Get();
    auto* verticalRect = scroll->get_verticalScrollbar()->GetComponent<RE::RectTransform>().Get();
    EXPECT_EQ(verticalRect->get_parent(), rect);
    EXPECT_EQ(verticalRect->get_sizeDelta().x, 20) << "the thin height moved to x";
    EXPECT_EQ(scroll->get_content()->get_sizeDelta().y, 300);

    Place(root, 500, 250);
    for (int32_t frame = 0; frame < 2; ++frame)
    {
        RenderCanvases();
        RunFrame();
    }
    EXPECT_EQ(scroll->get_viewport()->get_sizeDelta().x, -17);
    EXPECT_TRUE(scroll->get_verticalScrollbar()->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(scroll->get_horizontalScrollbar()->get_gameObject()->get_activeSelf());
}

TEST_F(UIDropdownTest, TheDefaultDropdownComesInactiveWithThreeOptions)
{
    RE::GameObject* root = DefaultControls::CreateDropdown(m_Resources);
    auto* dropdown = root->GetComponent<Dropdown>().Get();
    EXPECT_FALSE(dropdown->get_template()->get_gameObject()->get_activeSelf());
    EXPECT_EQ(dropdown->get_options()->get_Count(), 3);
    EXPECT_EQ(Caption(dropdown), "Option A");
    EXPECT_EQ(root->get_layer(), 0);

    RE::GameObject* field = DefaultControls::CreateInputField(m_Resources);
    EXPECT_FLOAT_EQ(field->GetComponent<InputField>()->get_placeholder()->get_color().a, 0.5f);
}
} // namespace
