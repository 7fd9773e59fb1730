#pragma once

// The base of every screen and panel: a view on its own game object with a canvas
// group. Opening activates the object and lets the transitions on it play their
// opening effect; closing plays their closing effect and then deactivates the
// object. While a view opens or closes its canvas group takes no input. A view
// remembers the view it was opened from, so that Back returns there, and may
// carry music that plays when it opens.

#include "External/ManagedRuntime/Coroutine.h"
#include "Game/ADV/AdvText.h"
#include "Managed/Engine/Audio/AudioClip.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Mono/PersistentEvent.h"
#include "Managed/Engine/UI/Canvas.h"

namespace Zurad
{
enum class UiViewStatus : int32_t
{
    None = 0,
    Opening = 1,
    Opened = 2,
    Closing = 3,
    Closed = 4,
};
void Describe(ri2var::ClassBuilder<UiViewStatus>& c);

// A transition component on a view's own game object.
struct IUiViewTransition : System::Object
{
    void Open();
    void Close();
    void Cancel();
    bool get_IsPlaying();
    static void Describe(ri2var::ClassBuilder<IUiViewTransition>& c);
};

struct UiView : RovedEngine::MonoBehaviour
{
    // The messages a view sends its own object (no receiver needed).
    static constexpr const char kOpenMessage[] = "OnOpen";
    static constexpr const char kCloseMessage[] = "OnClose";
    static constexpr const char kOpenedMessage[] = "OnOpenedView";
    static constexpr const char kClosedMessage[] = "OnClosedView";

    UiView* previousView;
    RovedEngine::AudioClip* bgm;
    bool stopBgmWhenNone;
    RovedEngine::PersistentEvent* onOpen;
    RovedEngine::PersistentEvent* onClose;
    RovedEngine::CanvasGroup* canvasGroup;
    UiViewStatus status;
    bool savedInteractable;
    bool savedBlocksRaycasts;
    bool hasSavedInput;

    void Ctor();

    // ---- Virtual steps (subclasses override them) ----
    void Open();
    void OpenFrom(UiView* previous);
    ri2var::Coroutine CoOpen();
    void Close();
    ri2var::Coroutine CoClose();
    void CancelClosing();
    void OnCloseEnd();
    void ToggleOpen(bool open);
    void Back();
    void OnTapBack();
    void PlayViewBgm();

    RovedEngine::CanvasGroup* get_CanvasGroup();
    void SaveInput();
    void RestoreInput();

    RovedEngine::AudioClip* get_Bgm() { return bgm; }
    void set_Bgm(RovedEngine::AudioClip* value) { bgm = value; }
    bool get_StopBgmWhenNone() { return stopBgmWhenNone; }
    void set_StopBgmWhenNone(bool value) { stopBgmWhenNone = value; }
    UiView* get_PreviousView() { return previousView; }
    UiViewStatus get_Status() { return status; }
    RovedEngine::PersistentEvent* get_onOpen() { return onOpen; }
    RovedEngine::PersistentEvent* get_onClose() { return onClose; }

    static void Describe(ri2var::ClassBuilder<UiView>& c);

protected:
    // The transitions on the view's own object, collected afresh at every use.
    ri2var::Array<IUiViewTransition*>* CollectTransitions();
    static bool AnyTransitionPlaying(ri2var::Array<IUiViewTransition*>* transitions);
    void SendViewMessage(const char* name);
};

// Fades the view's canvas group in on open and out on close.
struct UiViewCrossFade : RovedEngine::MonoBehaviour
{
    static constexpr const char kOpenFadeName[] = "OpenFade";
    static constexpr const char kCloseFadeName[] = "CloseFade";

    UiView* view;
    bool isPlaying;
    float duration;

    void Ctor();
    void Open();
    void Close();
    void Cancel();
    bool get_IsPlaying() { return isPlaying; }
    float get_Duration() { return duration; }
    void set_Duration(float value) { duration = value; }
    UiView* get_View();

    ri2var::Coroutine OpenFade();
    ri2var::Coroutine CloseFade();
    static void Describe(ri2var::ClassBuilder<UiViewCrossFade>& c);

private:
    void BeginFade();
    RovedEngine::CanvasGroup* Group() { return get_View()->get_CanvasGroup(); }
};
} // namespace Zurad
