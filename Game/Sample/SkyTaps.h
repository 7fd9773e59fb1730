#pragma once

// Sample.SkyTaps: the script on the sample's sky. Taps on the sky reach it as
// mouse messages through its 2D box collider; it logs each completed tap.

#include "Managed/Engine/Mono/MonoBehaviour.h"

namespace Sample
{
struct SkyTaps : RovedEngine::MonoBehaviour
{
    void OnMouseUpAsButton();

    static void Describe(ri2var::ClassBuilder<SkyTaps>& c);
};

constexpr const char kSkyTapsClassName[] = "SkyTaps";
} // namespace Sample
