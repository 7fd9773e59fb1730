#include "Game/ADV/Effect/AdvTransitionManager.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"

using namespace ri2var;

namespace Zurad
{
void AdvTransitionManager::Ctor()
{
    MonoBehaviour::Ctor();
    _fade = New<LinearValue>();
}

ri2var::Ref<Node2D> AdvTransitionManager::get_Fader()
{
    if (!RovedEngine::Object::op_Implicit(_fader))
        _fader = GetComponent<Node2D>();
    return _fader;
}

void AdvTransitionManager::FadeIn(float time, RovedEngine::Color color)
{
    StartFade(time, color, 0.0f);
}

void AdvTransitionManager::FadeOut(float time, RovedEngine::Color color)
{
    StartFade(time, color, color.a);
}

void AdvTransitionManager::StartFade(float time, RovedEngine::Color color, float end)
{
    _fade->Init(time, _fade->get_Value(), end);
    // The new colour at once, at the transparency the overlay has now. The node
    // draws its colour times its local colour, whose alpha is the one the fade
    // moves: the colour itself is opaque (with the fade's value as its alpha too,
    // the overlay would multiply it in and stay transparent).
    ri2var::Ref<Node2D> fader = get_Fader();
    fader->set_Color(RovedEngine::Color{color.r, color.g, color.b, 1.0f});
    fader->set_Alpha(_fade->get_Value());
}

void AdvTransitionManager::Start()
{
    get_Fader()->set_Alpha(0.0f);
    ShowOnlyWhileVisible(false);
}

void AdvTransitionManager::Update()
{
    _fade->Update();
    ri2var::Ref<Node2D> fader = get_Fader();
    if (fader->get_Alpha() != _fade->get_Value())
    {
        fader->set_Alpha(_fade->get_Value());
        ShowOnlyWhileVisible(_fade->get_Value() > 0.0f);
    }
}

// A transparent overlay over the whole screen would still be blended every frame.
void AdvTransitionManager::ShowOnlyWhileVisible(bool visible)
{
    RovedEngine::Renderer* renderer = GetComponent<RovedEngine::Renderer>();
    if (RovedEngine::Object::op_Implicit(renderer) && renderer->get_enabled() != visible)
        renderer->set_enabled(visible);
}

void AdvTransitionManager::Describe(ClassBuilder<AdvTransitionManager>& c)
{
    AdvManagerCalls::ClearTransition = [](AdvTransitionManager* transition) { transition->Clear(); };
    using Self = AdvTransitionManager;
    c.Name("Zurad", "AdvTransitionManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/TransitionManager")
        .RI2VAR_FIELD(_fade, kFieldPrivate)
        .RI2VAR_FIELD(_fader, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Fader)
        .RI2VAR_METHOD(get_IsWait)
        .RI2VAR_METHOD(FadeIn)
        .RI2VAR_METHOD(FadeOut)
        .RI2VAR_METHOD(Clear)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate);
}
} // namespace Zurad
