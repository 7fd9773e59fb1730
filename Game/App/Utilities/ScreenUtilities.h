#pragma once

// Small components the app's scenes wire to UI events and engine messages:
// App.BehaviourSwitch (a behaviour on and off), App.AutoStartTimer (a new game
// from the title after a delay), App.ProjectSettingsHolder (the framework's
// project settings, for scenes without its boot component), App.SceneLoadButton (a scene by
// name), App.PanelHider (its own object off), App.EmptyGraphic (takes taps over
// its rectangle, draws nothing), App.ScreenTransition (the app's root transition, a
// short fade) and App.SceneChangeButton (one of the eight app scenes, after the
// transition or at once).

#include "External/ManagedRuntime/Coroutine.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Managed/Engine/BaseClasses/Behaviour.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/UI/Canvas.h"
#include "Managed/UI/Core/Graphic.h"

namespace Zurad
{
struct CustomProjectSetting;
struct UiTitle;
} // namespace Zurad

namespace App
{
struct BehaviourSwitch : RovedEngine::MonoBehaviour
{
    RovedEngine::Behaviour* target;

    void EnableTarget();
    void DisableTarget();
    // Wired to a screen's close, hide and back events: a missing target raises.
    void OnClose() { DisableUnchecked(); }
    void OnHide() { DisableUnchecked(); }
    void OnBack() { DisableUnchecked(); }
    static void Describe(ri2var::ClassBuilder<BehaviourSwitch>& c);

private:
    void DisableUnchecked();
};

struct AutoStartTimer : RovedEngine::MonoBehaviour
{
    Zurad::UiTitle* titleScreen;
    float delay;
    float elapsed;
    // Set by the start; the timer may sit on an object the start leaves active,
    // where it would otherwise start a new game on every later frame.
    bool started;

    void ResetTimer();
    // Starts the game on the first frame after the one in which the elapsed time
    // passed the delay; a missing title then raises.
    void Update();
    static void Describe(ri2var::ClassBuilder<AutoStartTimer>& c);
};

struct ProjectSettingsHolder : RovedEngine::MonoBehaviour
{
    Zurad::CustomProjectSetting* settings;

    Zurad::CustomProjectSetting* get_Settings() { return settings; }
    void set_Settings(Zurad::CustomProjectSetting* value) { settings = value; }
    // The framework's look-up: true, with the holder's settings, when the scene
    // has a holder.
    static bool FindInScene(Zurad::CustomProjectSetting** found);
    static void Describe(ri2var::ClassBuilder<ProjectSettingsHolder>& c);
};

struct SceneLoadButton : RovedEngine::MonoBehaviour
{
    void LoadScene(System::String* sceneName);
    static void Describe(ri2var::ClassBuilder<SceneLoadButton>& c);
};

struct PanelHider : RovedEngine::MonoBehaviour
{
    void HidePanel();
    void OnPanelShown() {}
    static void Describe(ri2var::ClassBuilder<PanelHider>& c);
};

struct EmptyGraphic : RovedEngine::UI::Graphic
{
    void OnPopulateMesh(RovedEngine::UI::VertexHelper* vh);
    static void Describe(ri2var::ClassBuilder<EmptyGraphic>& c);
};

struct ScreenTransition : RovedEngine::MonoBehaviour
{
    float duration;
    bool playing;

    static constexpr float kDefaultDuration = 0.28f;

    void Ctor() { duration = kDefaultDuration; }
    // Fades the object's canvas group (when it has one) out over the duration.
    void Play();
    bool get_IsPlaying() { return playing; }
    static void Describe(ri2var::ClassBuilder<ScreenTransition>& c);

private:
    ri2var::Coroutine Fade(RovedEngine::CanvasGroup* group);
};

struct SceneChangeButton : RovedEngine::MonoBehaviour
{
    int32_t type;
    Zurad::AdvEngine* engine;

    static constexpr float kTransitionSeconds = 0.28f;

    void Ctor() { type = 1; }
    // Leaves for the scene of the type: at once, or after the root's transition
    // (nothing happens when the root has none).
    void ChangeScene(bool withTransition);
    System::String* get_SceneName();
    static void Describe(ri2var::ClassBuilder<SceneChangeButton>& c);

private:
    void LoadTheScene();
    ri2var::Coroutine ChangeAfterTransition();
};
} // namespace App
