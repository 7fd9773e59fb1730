#pragma once

// Sample.GILamp: the script on the GI sample's point light. It carries the lamp
// across the room from the blue wall to the red one and back, and once a second
// logs how often the GI textures were updated and the ambient light the probes
// give the quad.

#include "Managed/Engine/Mono/MonoBehaviour.h"

#include <cstdint>

namespace Sample
{
struct GILamp : RovedEngine::MonoBehaviour
{
    int32_t m_Updates;

    void Update();

    static void Describe(ri2var::ClassBuilder<GILamp>& c);
};

constexpr const char kGILampClassName[] = "GILamp";
// The lamp reaches the red wall after this many updates (six seconds at 30 a
// second) and is back at the blue one after twice as many.
constexpr int32_t kGILampCrossingUpdates = 180;
// Where the lamp swings: x from +reach to -reach, in front of the quad.
constexpr float kGILampReach = 2.7f;
constexpr float kGILampHeight = 0.0f;
constexpr float kGILampDepth = -1.5f;
} // namespace Sample
