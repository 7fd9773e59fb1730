/*
 * Runs the life cycle of a view. Opening activates the view's object, announces each stage by
 * message or event, and waits in a coroutine until the transitions on the object have finished;
 * closing goes the same way and ends by deactivating the object. For that time the view switches
 * off the input of its canvas group and afterwards puts the earlier values back. The cross fade is
 * one such transition and works on the same canvas group, so the order in which the two touch it
 * matters.
 */
#include "Game/ADV/UILib/UiView.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Game/ADV/Sound/SoundManager.h"
#include "Game/Tween/Tweener.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/BaseClasses/Time.h"

using namespace ri2var;

namespace Zurad
{
void Describe(ClassBuilder<UiViewStatus>& c)
{
    c.Name("Zurad", "UiViewStatus");
}

// ---- IUiViewTransition ----

void IUiViewTransition::Open()
{
    // The interface methods have no behaviour of their own: they dispatch to the implementation
    // that the component's class registers in its Describe.
    CallVirtual<&IUiViewTransition::Open>(this);
}

void IUiViewTransition::Close()
{
    CallVirtual<&IUiViewTransition::Close>(this);
}

void IUiViewTransition::Cancel()
{
    CallVirtual<&IUiViewTransition::Cancel>(this);
}

bool IUiViewTransition::get_IsPlaying()
{
    return CallVirtual<&IUiViewTransition::get_IsPlaying>(this);
}

void IUiViewTransition::Describe(ClassBuilder<IUiViewTransition>& c)
{
    using Self = IUiViewTransition;
    c.Name("Zurad", "IUiViewTransition")
        .Interface()
        .RI2VAR_METHOD(Open)
        .RI2VAR_METHOD(Close)
        .RI2VAR_METHOD(Cancel)
        .RI2VAR_METHOD(get_IsPlaying);
}

// ---- UiView: opening and closing ----

void UiView::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    // Scenes fill the two events; a view made in code gets empty ones.
    onOpen = New<RovedEngine::PersistentEvent>();
    onClose = New<RovedEngine::PersistentEvent>();
}

void UiView::Open()
{
    // Passing the stored view on keeps the way back unchanged when a view is simply reopened.
    CallVirtual<&UiView::OpenFrom>(this, previousView);
}

void UiView::OpenFrom(UiView* previous)
{
    // A close still under way is finished first, with its message and event. OnCloseEnd leaves the
    // status Closed and the object inactive, so running it after the lines below would undo them.
    if (status == UiViewStatus::Closing)
        CallVirtual<&UiView::CancelClosing>(this);
    status = UiViewStatus::Opening;
    previousView = previous;
    // Activation comes before the messages and the coroutine, because an inactive object receives
    // no messages and can't start a coroutine.
    get_gameObject()->SetActive(true);
    CallVirtual<&UiView::PlayViewBgm>(this);
    SendViewMessage(kOpenMessage);
    onOpen->Invoke();
    StartCoroutine(CallVirtual<&UiView::CoOpen>(this));
}

Coroutine UiView::CoOpen()
{
    // Saved before a transition starts: the cross fade switches input off on the same canvas
    // group, and a later save would record those false values as the ones to restore.
    SaveInput();
    Array<IUiViewTransition*>* transitions = CollectTransitions();
    for (IUiViewTransition* transition : *transitions)
        transition->Open();
    // A transition has to report that it is playing by the time its Open returns, or this wait
    // ends at once. With no transitions on the object the view is Opened without waiting a frame.
    while (AnyTransitionPlaying(transitions))
        co_yield nullptr;
    RestoreInput();
    status = UiViewStatus::Opened;
    SendViewMessage(kOpenedMessage);
}

void UiView::Close()
{
    // A view whose own object is inactive has nothing to close, so no message goes out and no
    // coroutine starts.
    if (!get_gameObject()->get_activeSelf())
        return;
    SendViewMessage(kCloseMessage);
    StartCoroutine(CallVirtual<&UiView::CoClose>(this));
}

Coroutine UiView::CoClose()
{
    status = UiViewStatus::Closing;
    SaveInput();
    Array<IUiViewTransition*>* transitions = CollectTransitions();
    for (IUiViewTransition* transition : *transitions)
        transition->Close();
    while (AnyTransitionPlaying(transitions))
        co_yield nullptr;
    RestoreInput();
    CallVirtual<&UiView::OnCloseEnd>(this);
}

// Cuts a running close short. The transitions jump to their closed state, then input is restored
// and the same final step runs as after a full close, so listeners get their closed notice either
// way.
void UiView::CancelClosing()
{
    for (IUiViewTransition* transition : *CollectTransitions())
        transition->Cancel();
    RestoreInput();
    CallVirtual<&UiView::OnCloseEnd>(this);
}

// The common end of a full and a cancelled close. The message goes out before the object is
// deactivated, and its receivers and the onClose listeners still read the status from before
// Closed.
void UiView::OnCloseEnd()
{
    SendViewMessage(kClosedMessage);
    onClose->Invoke();
    get_gameObject()->SetActive(false);
    status = UiViewStatus::Closed;
}

void UiView::ToggleOpen(bool open)
{
    if (open)
        CallVirtual<&UiView::Open>(this);
    else
        CallVirtual<&UiView::Close>(this);
}

// The previous view is reopened with its own previous view, not with this one. If A opened B and B
// opened C, Back on C opens B with A behind it, so the next Back leads to A and not to C again.
void UiView::Back()
{
    CallVirtual<&UiView::Close>(this);
    if (ToolKit::Exists(previousView))
        CallVirtual<&UiView::OpenFrom>(previousView, previousView->previousView);
}

void UiView::OnTapBack()
{
    CallVirtual<&UiView::Back>(this);
}

void UiView::PlayViewBgm()
{
    SoundManager* sound = SoundManager::GetInstance();
    // A view without music leaves the current music playing unless stopBgmWhenNone is set. A
    // missing sound manager is tolerated in both cases.
    if (ToolKit::Exists(bgm))
    {
        if (sound != nullptr)
            sound->PlayBgm(bgm, true);
    }
    else if (stopBgmWhenNone && sound != nullptr)
        sound->StopBgm();
}

// ---- UiView: input while a transition plays ----

RovedEngine::CanvasGroup* UiView::get_CanvasGroup()
{
    // Looked up at first use and then kept. SaveInput and RestoreInput use the result unchecked,
    // so the view's object needs a canvas group.
    if (canvasGroup == nullptr)
        canvasGroup = get_gameObject()->GetComponent<RovedEngine::CanvasGroup>();
    return canvasGroup;
}

void UiView::SaveInput()
{
    // A close begun while the open still runs would otherwise keep the open's
    // switched-off input as the values to restore, and the view stayed dead.
    if (hasSavedInput)
        return;
    RovedEngine::CanvasGroup* group = get_CanvasGroup();
    savedInteractable = group->get_interactable();
    savedBlocksRaycasts = group->get_blocksRaycasts();
    group->set_interactable(false);
    group->set_blocksRaycasts(false);
    hasSavedInput = true;
}

// Does nothing unless values are saved, so a second call can't write old values over newer ones.
// If an open saved true and true and a close begins during it, the close saves nothing and the
// first restore gives back true and true.
void UiView::RestoreInput()
{
    if (!hasSavedInput)
        return;
    RovedEngine::CanvasGroup* group = get_CanvasGroup();
    group->set_interactable(savedInteractable);
    group->set_blocksRaycasts(savedBlocksRaycasts);
    hasSavedInput = false;
}

Array<IUiViewTransition*>* UiView::CollectTransitions()
{
    return ToolKit::GetComponentsAsType<IUiViewTransition>(get_gameObject());
}

bool UiView::AnyTransitionPlaying(Array<IUiViewTransition*>* transitions)
{
    for (IUiViewTransition* transition : *transitions)
        if (transition->get_IsPlaying())
            return true;
    return false;
}

void UiView::SendViewMessage(const char* name)
{
    get_gameObject()->SendMessage(Str(name), nullptr, RovedEngine::SendMessageOptions::DontRequireReceiver);
}

void UiView::Describe(ClassBuilder<UiView>& c)
{
    using Self = UiView;
    // Fields marked as not serialized are runtime state. The serialized ones name their former
    // spelling, so that scenes stored under it still load; removing such an attribute would lose
    // those values.
    c.Name("Zurad", "UiView")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(previousView, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_previousView")
        .RI2VAR_FIELD(bgm, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_bgm")
        .RI2VAR_FIELD(stopBgmWhenNone, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_stopBgmWhenNone")
        .RI2VAR_FIELD(onOpen, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_onOpen")
        .RI2VAR_FIELD(onClose, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_onClose")
        .RI2VAR_FIELD(canvasGroup, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(status, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(savedInteractable, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(savedBlocksRaycasts, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(hasSavedInput, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_VIRTUAL(Open)
        .RI2VAR_VIRTUAL(OpenFrom)
        .RI2VAR_VIRTUAL(CoOpen)
        .RI2VAR_VIRTUAL(Close)
        .RI2VAR_VIRTUAL(CoClose)
        .RI2VAR_VIRTUAL(CancelClosing)
        .RI2VAR_VIRTUAL(OnCloseEnd)
        .RI2VAR_VIRTUAL(ToggleOpen)
        .RI2VAR_VIRTUAL(Back)
        .RI2VAR_VIRTUAL(OnTapBack)
        .RI2VAR_VIRTUAL(PlayViewBgm)
        .RI2VAR_METHOD(get_CanvasGroup)
        .RI2VAR_METHOD(SaveInput)
        .RI2VAR_METHOD(RestoreInput)
        .RI2VAR_METHOD(get_Bgm)
        .RI2VAR_METHOD(set_Bgm)
        .RI2VAR_METHOD(get_StopBgmWhenNone)
        .RI2VAR_METHOD(set_StopBgmWhenNone)
        .RI2VAR_METHOD(get_PreviousView)
        .RI2VAR_METHOD(get_Status)
        .RI2VAR_METHOD(get_onOpen)
        .RI2VAR_METHOD(get_onClose);
}

// ---- UiViewCrossFade ----

void UiViewCrossFade::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    // In seconds, as the fades add up frame times; a serialized value replaces it.
    duration = 1.0f;
}

UiView* UiViewCrossFade::get_View()
{
    if (view == nullptr)
        view = get_gameObject()->GetComponent<UiView>();
    return view;
}

// The opposite fade is stopped first, or both would write the alpha in the same frame. The fades
// are started by name because they are also stopped by name.
void UiViewCrossFade::Open()
{
    StopCoroutine(Key<kCloseFadeName>());
    StartCoroutineByName(Key<kOpenFadeName>());
}

void UiViewCrossFade::Close()
{
    StopCoroutine(Key<kOpenFadeName>());
    StartCoroutineByName(Key<kCloseFadeName>());
}

// The stopped coroutine never reaches its own last lines, so the end state of a close is set here:
// invisible and no longer playing.
void UiViewCrossFade::Cancel()
{
    StopCoroutine(Key<kCloseFadeName>());
    Group()->set_alpha(0.0f);
    isPlaying = false;
}

// Input is only switched off here. Switching it back on is left to the view's RestoreInput, which
// knows the earlier values.
void UiViewCrossFade::BeginFade()
{
    isPlaying = true;
    RovedEngine::CanvasGroup* group = Group();
    group->set_interactable(false);
    group->set_blocksRaycasts(false);
}

// With a duration of 1 and frames of 0.25 the alpha runs 0, 0.25, 0.5, 0.75, and the line after
// the loop sets exactly 1. A duration of zero skips the loop, and with it the division, and shows
// the view at once. isPlaying falls last, which releases the view's wait.
Coroutine UiViewCrossFade::OpenFade()
{
    BeginFade();
    for (float elapsed = 0.0f; elapsed < duration; elapsed += RovedEngine::Time::get_deltaTime())
    {
        Group()->set_alpha(elapsed / duration);
        co_yield nullptr;
    }
    Group()->set_alpha(1.0f);
    isPlaying = false;
}

// Mirrors OpenFade and starts from full alpha, whatever value an interrupted open fade had
// reached.
Coroutine UiViewCrossFade::CloseFade()
{
    BeginFade();
    for (float elapsed = 0.0f; elapsed < duration; elapsed += RovedEngine::Time::get_deltaTime())
    {
        Group()->set_alpha(1.0f - elapsed / duration);
        co_yield nullptr;
    }
    Group()->set_alpha(0.0f);
    isPlaying = false;
}

void UiViewCrossFade::Describe(ClassBuilder<UiViewCrossFade>& c)
{
    using Self = UiViewCrossFade;
    // OpenFade and CloseFade are started by name, so the names registered here must match
    // kOpenFadeName and kCloseFadeName.
    c.Name("Zurad", "UiViewCrossFade")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/ViewTransition CrossFade")
        .Parent<RovedEngine::MonoBehaviour>()
        .Implements<IUiViewTransition>()
        .RI2VAR_FIELD(view, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(isPlaying, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(duration, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_duration")
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Open)
        .RI2VAR_METHOD(Close)
        .RI2VAR_METHOD(Cancel)
        .RI2VAR_METHOD(get_IsPlaying)
        .RI2VAR_METHOD(get_Duration)
        .RI2VAR_METHOD(set_Duration)
        .RI2VAR_METHOD(get_View)
        .RI2VAR_METHOD(OpenFade, kMethodPrivate)
        .RI2VAR_METHOD(CloseFade, kMethodPrivate);
}
} // namespace Zurad
