/*
 * Runs the start-up screen as one coroutine and hands over to the next view. Start hides the title
 * and begins CoBoot, which goes through the logo and the wait for the engine, both optional, then
 * closes this view and opens its successor.
 */
#include "Game/ADV/Screens/UiBoot.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Screens/UiLoadWait.h"
#include "Game/ADV/UILib/ImageLoaders.h"
#include "Managed/Engine/Mono/Attributes.h"

using namespace ri2var;
using RovedEngine::SerializeField;

namespace Zurad
{
AdvEngine* UiBoot::get_Engine()
{
    if (_engine == nullptr)
        _engine = RovedEngine::Object::FindObjectOfType<AdvEngine>();
    return _engine;
}

void UiBoot::Start()
{
    // Keeps a title left active in the scene from showing during the logo.
    Ref<UiView>(_title)->get_gameObject()->SetActive(false);
    StartCoroutine(CoBoot());
}

Coroutine UiBoot::CoBoot()
{
    if (ToolKit::Exists(_logoSequence))
    {
        _logoSequence->get_gameObject()->SetActive(true);
        _logoSequence->Play();
        while (_logoSequence->get_IsPlaying())
            co_yield nullptr;
    }
    // With the flag off, the next view can open while the engine still boots.
    if (_isWaitBoot)
    {
        while (Ref<AdvEngine>(get_Engine())->get_IsBooting())
            co_yield nullptr;
    }
    // No yield follows, so the next view is still opened even if closing deactivates this object
    // and thereby ends its coroutines.
    CallVirtual<&UiView::Close>(this);
    // Both the flag and the object are needed; otherwise the title opens.
    if (_useDownloadWait && ToolKit::Exists(_downloadWait))
        _downloadWait->OpenBoot();
    else
        CallVirtual<&UiView::Open>(Ref<UiView>(_title));
}

void UiBoot::Describe(ClassBuilder<UiBoot>& c)
{
    using Self = UiBoot;
    c.Name("Zurad", "UiBoot")
        .Parent<UiView>()
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_logoSequence, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_title, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_downloadWait, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_isWaitBoot, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_useDownloadWait, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_METHOD(get_Engine)
        .RI2VAR_METHOD(set_LogoSequence)
        .RI2VAR_METHOD(set_Title)
        .RI2VAR_METHOD(set_DownloadWait)
        .RI2VAR_METHOD(set_IsWaitBoot)
        .RI2VAR_METHOD(set_UseDownloadWait)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(CoBoot, kMethodPrivate);
}
} // namespace Zurad
