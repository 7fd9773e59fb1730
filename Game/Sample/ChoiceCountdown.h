#pragma once

// The choice's countdown, Sample.ChoiceCountdown: while the story waits for a
// choice that its time limit will take, the text shows the whole seconds left
// ("7 s"); otherwise it is empty. A novel without a time limit never shows it,
// nor does a page whose choices the limit cannot take (only clickable pictures).

#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/UI/Graphics/Text.h"

namespace Zurad
{
struct AdvEngine;
struct AdvSelectionTimeLimit;
} // namespace Zurad

namespace Sample
{
struct ChoiceCountdown : RovedEngine::MonoBehaviour
{
    // Stored with the scene.
    RovedEngine::UI::Text* m_Text;
    Zurad::AdvEngine* m_Engine;
    Zurad::AdvSelectionTimeLimit* m_Limit;
    bool m_LimitLooked;
    // The seconds on screen; -1 while nothing is shown.
    int32_t m_Shown;
    // "0 s" to the limit's seconds, made when a countdown first shows, so that
    // the frames of a waiting reader make no new strings.
    ri2var::Array<System::String*>* m_Texts;

    void Ctor();
    void Update();
    // The whole seconds left (rounded up) of the wait the limit will end, or -1.
    int32_t SecondsLeft();
    System::String* TextOf(int32_t seconds);

    static void Describe(ri2var::ClassBuilder<ChoiceCountdown>& c);
};

constexpr const char kChoiceCountdownClassName[] = "ChoiceCountdown";
} // namespace Sample
