#pragma once

// Sample.TextReveal: shows a novel text a few characters at a time, as a
// message window types a page out: after t seconds of the scene, t times the
// rate characters.

#include "Game/ADV/NovelText/NovelText.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"

namespace Sample
{
struct TextReveal : RovedEngine::MonoBehaviour
{
    // Stored with the scene.
    Zurad::NovelText* m_Text;
    float m_CharactersPerSecond;

    void Update();

    static void Describe(ri2var::ClassBuilder<TextReveal>& c);
};

constexpr const char kTextRevealClassName[] = "TextReveal";
} // namespace Sample
