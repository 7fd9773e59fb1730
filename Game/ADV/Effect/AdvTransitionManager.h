#pragma once

// The whole-screen fade of the scenario's fade commands: the alpha of the 2D
// node on the same object runs linearly over the requested time, out to the
// colour's alpha or in to transparent, from wherever it stands.

#include "Game/ADV/Data/AdvSmallComponents.h"
#include "Game/ADV/Engine/AdvEngineManagers.h"
#include "Game/ADV/Lib/Node2D.h"
#include "Managed/Engine/Camera/Renderer.h"

namespace Zurad
{
struct AdvTransitionManager : RovedEngine::MonoBehaviour
{
    LinearValue* _fade;
    Node2D* _fader;

    void Ctor();
    // The node of this object, fetched again once the kept one is destroyed.
    ri2var::Ref<Node2D> get_Fader();
    bool get_IsWait() { return !_fade->get_IsEnd(); }
    void FadeIn(float time, RovedEngine::Color color);
    void FadeOut(float time, RovedEngine::Color color);
    // Back to transparent: the next frame clears the overlay.
    void Clear() { _fade->Clear(); }
    void Start();
    void Update();

    static void Describe(ri2var::ClassBuilder<AdvTransitionManager>& c);

private:
    void StartFade(float time, RovedEngine::Color color, float end);
    void ShowOnlyWhileVisible(bool visible);
};
} // namespace Zurad
