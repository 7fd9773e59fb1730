/*
 * Carries out the actions behind small scene components: switching a behaviour, starting the game
 * after a wait, handing settings to the framework, fading a screen and changing scene. The
 * components keep their own state; the link between two of them is SceneChangeButton, which plays
 * the ScreenTransition on the root of its hierarchy and then loads the scene from its own
 * coroutine after a fixed wait. References set in the scene are tested before use, and a missing
 * one is either ignored or raises, depending on the method.
 */
#include "Game/App/Utilities/ScreenUtilities.h"

#include "Game/App/AppText.h"
#include "Game/App/Web/WebViewScreen.h"
#include "Game/ADV/File/CustomProjectSetting.h"
#include "Game/ADV/Screens/UiTitle.h"
#include "Managed/Engine/Player/Application.h"
#include "Managed/Engine/Mono/Coroutine.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Managed/UI/Core/VertexHelper.h"

using namespace ri2var;

namespace App
{
// ---- BehaviourSwitch ----

void BehaviourSwitch::EnableTarget()
{
    // Unlike the close, hide and back handlers, this method and DisableTarget ignore a missing
    // target.
    if (RovedEngine::Object::op_Implicit(target))
        target->set_enabled(true);
}

void BehaviourSwitch::DisableTarget()
{
    if (RovedEngine::Object::op_Implicit(target))
        target->set_enabled(false);
}

void BehaviourSwitch::DisableUnchecked()
{
    if (!RovedEngine::Object::op_Implicit(target))
        RaiseNullReference();
    target->set_enabled(false);
}

void BehaviourSwitch::Describe(ClassBuilder<BehaviourSwitch>& c)
{
    using Self = BehaviourSwitch;
    c.Name(kAppNamespace, "BehaviourSwitch")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(target)
        .RI2VAR_METHOD(EnableTarget)
        .RI2VAR_METHOD(DisableTarget)
        .RI2VAR_METHOD(OnClose)
        .RI2VAR_METHOD(OnHide)
        .RI2VAR_METHOD(OnBack);
}

// ---- AutoStartTimer ----

void AutoStartTimer::ResetTimer()
{
    // Both fields have to be cleared: with started still true the timer would count again but not
    // fire.
    elapsed = 0.0f;
    started = false;
}

void AutoStartTimer::Update()
{
    // The test comes before this frame's time is added and is strict. With a delay of 2 and frames
    // of 0.5, elapsed is exactly 2 at the fifth update, which does not fire, and 2.5 at the sixth,
    // which does.
    if (!started && elapsed > delay)
    {
        if (!RovedEngine::Object::op_Implicit(titleScreen))
            RaiseNullReference();
        // The flag is set before the call, so a start that raises is not tried again on the next
        // frame.
        started = true;
        titleScreen->OnTapStart();
    }
    elapsed += RovedEngine::Time::get_deltaTime();
}

void AutoStartTimer::Describe(ClassBuilder<AutoStartTimer>& c)
{
    using Self = AutoStartTimer;
    c.Name(kAppNamespace, "AutoStartTimer")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(titleScreen)
        .RI2VAR_FIELD(delay)
        .RI2VAR_FIELD(elapsed)
        .RI2VAR_FIELD(started, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(ResetTimer)
        .RI2VAR_METHOD(Update);
}

// ---- ProjectSettingsHolder ----

bool ProjectSettingsHolder::FindInScene(Zurad::CustomProjectSetting** found)
{
    auto holder = RovedEngine::Object::FindObjectOfType<ProjectSettingsHolder>();
    // On false the caller's pointer is left untouched. A holder with no settings assigned still
    // gives true, with a null pointer stored.
    if (!RovedEngine::Object::op_Implicit(holder))
        return false;
    *found = holder->settings;
    return true;
}

void ProjectSettingsHolder::Describe(ClassBuilder<ProjectSettingsHolder>& c)
{
    using Self = ProjectSettingsHolder;
    // The framework asks for a holder whenever it has no settings; a holder can
    // exist only once this class is described, so this is early enough.
    Zurad::CustomProjectSetting::SetSceneHolderLookup(&Self::FindInScene);
    c.Name(kAppNamespace, "ProjectSettingsHolder")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(settings)
        .RI2VAR_METHOD(get_Settings)
        .RI2VAR_METHOD(set_Settings);
}

// ---- SceneLoadButton, PanelHider ----

void SceneLoadButton::LoadScene(System::String* sceneName)
{
    // This only loads the scene; ending a running scenario first is done by SceneChangeButton.
    RovedEngine::Application::LoadSceneByName(sceneName);
}

void SceneLoadButton::Describe(ClassBuilder<SceneLoadButton>& c)
{
    using Self = SceneLoadButton;
    c.Name(kAppNamespace, "SceneLoadButton").Parent<RovedEngine::MonoBehaviour>().RI2VAR_METHOD(LoadScene);
}

void PanelHider::HidePanel()
{
    get_gameObject()->SetActive(false);
}

void PanelHider::Describe(ClassBuilder<PanelHider>& c)
{
    using Self = PanelHider;
    c.Name(kAppNamespace, "PanelHider")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_METHOD(HidePanel)
        .RI2VAR_METHOD(OnPanelShown);
}

// ---- EmptyGraphic ----

void EmptyGraphic::OnPopulateMesh(RovedEngine::UI::VertexHelper* vh)
{
    // The base fills the helper first and Clear then empties it. In the opposite order the base's
    // shape would remain and be drawn.
    RovedEngine::UI::Graphic::OnPopulateMesh(vh);
    vh->Clear();
}

void EmptyGraphic::Describe(ClassBuilder<EmptyGraphic>& c)
{
    using Self = EmptyGraphic;
    c.Name(kAppNamespace, "EmptyGraphic")
        .Parent<RovedEngine::UI::Graphic>()
        .Override<Overload<Self, void(RovedEngine::UI::VertexHelper*)>(&Self::OnPopulateMesh)>("OnPopulateMesh",
                                                                                               kMethodFamily);
}

// ---- ScreenTransition ----

void ScreenTransition::Play()
{
    Log("screen transition");
    // This has to precede StartCoroutine: with a duration of zero the fade reaches its end without
    // yielding and clears the flag, which would then be set again for good.
    playing = true;
    StartCoroutine(Fade(get_gameObject()->GetComponent<RovedEngine::CanvasGroup>()));
}

Coroutine ScreenTransition::Fade(RovedEngine::CanvasGroup* group)
{
    const float start = RovedEngine::Time::get_time();
    for (;;)
    {
        // Leaving the loop here keeps the alpha below from going negative and avoids a division by
        // a zero duration. With 0.28 seconds, an elapsed 0.07 gives alpha 0.75.
        const float elapsed = RovedEngine::Time::get_time() - start;
        if (elapsed >= duration)
            break;
        if (RovedEngine::Object::op_Implicit(group))
            group->set_alpha(1.0f - elapsed / duration);
        co_yield nullptr;
    }
    // The last pass of the loop leaves some alpha above zero, so the end value is set explicitly.
    // Nothing here raises it again afterwards.
    if (RovedEngine::Object::op_Implicit(group))
        group->set_alpha(0.0f);
    playing = false;
}

void ScreenTransition::Describe(ClassBuilder<ScreenTransition>& c)
{
    using Self = ScreenTransition;
    c.Name(kAppNamespace, "ScreenTransition")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(duration)
        .RI2VAR_FIELD(playing, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Play)
        .RI2VAR_METHOD(get_IsPlaying)
        .RI2VAR_METHOD(Fade, kMethodPrivate);
}

// ---- SceneChangeButton ----

System::String* SceneChangeButton::get_SceneName()
{
    return AppSceneNames::ForLinkType(type);
}

void SceneChangeButton::LoadTheScene()
{
    // The name is empty when the type is outside the range of scenes.
    System::String* name = get_SceneName();
    // The engine is optional; when there is one, its scenario is ended before the scene that may
    // hold it is replaced.
    if (RovedEngine::Object::op_Implicit(engine))
        engine->ClearOnEndScenario();
    RovedEngine::Application::LoadSceneByName(name);
}

void SceneChangeButton::ChangeScene(bool withTransition)
{
    if (!withTransition)
    {
        LoadTheScene();
        return;
    }
    // The transition is looked for on the topmost object only, not on the objects between it and
    // this button.
    RovedEngine::Transform* root = get_transform()->get_root();
    ScreenTransition* transition = root->GetComponent<ScreenTransition>();
    if (!RovedEngine::Object::op_Implicit(transition))
        return;
    transition->Play();
    StartCoroutine(ChangeAfterTransition());
}

Coroutine SceneChangeButton::ChangeAfterTransition()
{
    // The wait is a constant and does not follow the transition's duration field. The two match
    // while that field keeps its default of 0.28; a longer fade would be cut off by the scene
    // change.
    co_yield New<RovedEngine::WaitForSeconds>(kTransitionSeconds);
    LoadTheScene();
}

void SceneChangeButton::Describe(ClassBuilder<SceneChangeButton>& c)
{
    using Self = SceneChangeButton;
    c.Name(kAppNamespace, "SceneChangeButton")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(type)
        .RI2VAR_FIELD(engine)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(ChangeScene)
        .RI2VAR_METHOD(get_SceneName)
        .RI2VAR_METHOD(ChangeAfterTransition, kMethodPrivate);
}
} // namespace App
