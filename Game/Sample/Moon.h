#pragma once

// Sample.Moon: the script on the sample sky's moon. The moon's "Rise" clip calls
// OnMoonRisen at its end; the moon then cross-fades into its glowing clip.

#include "Managed/Engine/Mono/MonoBehaviour.h"

namespace Sample
{
struct Moon : RovedEngine::MonoBehaviour
{
    void OnMoonRisen(System::String* text);

    static void Describe(ri2var::ClassBuilder<Moon>& c);
};

constexpr const char kMoonClassName[] = "Moon";
// The moon's clips, as its Animation lists them.
constexpr const char kMoonRiseClipName[] = "Rise";
constexpr const char kMoonGlowClipName[] = "Glow";
constexpr float kMoonGlowFadeSeconds = 0.5f;
} // namespace Sample
