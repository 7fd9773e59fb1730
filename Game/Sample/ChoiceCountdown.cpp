/*
 * Each frame Update asks SecondsLeft for the number to show, compares it with m_Shown and, when it
 * differs, puts the string from TextOf into m_Text. The value -1 runs through all three methods as
 * "no countdown" and becomes the empty text. The engine and the time limit are looked up on the
 * way and then kept, and the strings are cached in m_Texts.
 */
#include "Game/Sample/ChoiceCountdown.h"

#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvSelectionAutoPlay.h"
#include "Game/ADV/Engine/AdvSelectionManager.h"
#include "Game/Sample/SampleScripts.h"
#include "Managed/Engine/TextRendering/Font.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace ri2var;

namespace Sample
{
void ChoiceCountdown::Ctor()
{
    MonoBehaviour::Ctor();
    // Zero is a real reading ("0 s"), so the start value is -1; from 0, a first reading of 0 would
    // look unchanged and be skipped.
    m_Shown = -1;
}

int32_t ChoiceCountdown::SecondsLeft()
{
    // The search runs again on each call until an engine is found. From then on the limit found
    // with it is kept, even if it is null, so a scene without one isn't searched every frame.
    if (!m_LimitLooked)
    {
        m_Engine = RovedEngine::Object::FindObjectOfType<Zurad::AdvEngine>();
        m_Limit = RovedEngine::Object::FindObjectOfType<Zurad::AdvSelectionTimeLimit>();
        m_LimitLooked = m_Engine != nullptr;
    }
    if (m_Engine == nullptr || !RovedEngine::Object::op_Implicit(m_Limit) || m_Limit->_isTimeUp)
        return -1;
    auto selection = m_Engine->get_SelectionManager();
    const int32_t index = m_Limit->get_Index();
    if (!selection->get_IsWaitInput() || index < 0 || index >= selection->get_Selections()->get_Count())
        return -1;
    // A negative time counts as zero, so the display can't exceed the limit. With a limit of 10
    // and a time of 3.2, 6.8 is left and 7 is shown; 0 appears once the time has reached the
    // limit.
    const float left = m_Limit->get_LimitTime() - std::max(0.0f, m_Limit->get_Time());
    return int32_t(std::ceil(std::max(0.0f, left)));
}

System::String* ChoiceCountdown::TextOf(int32_t seconds)
{
    if (seconds < 0)
        return StringEmpty();
    if (m_Texts == nullptr || seconds >= int32_t(m_Texts->Length()))
    {
        // The table is indexed by the seconds themselves, hence the extra entry: a first reading
        // of 7 makes eight strings, "0 s" to "7 s". Lower readings then reuse them, and a higher
        // one rebuilds the whole table.
        m_Texts = NewArray<System::String*>(seconds + 1);
        for (int32_t i = 0; i <= seconds; ++i)
            m_Texts->Data()[i] = StringNew((std::to_string(i) + " s").c_str());
        // Their glyphs join the font's texture now, not as each second first shows.
        if (RovedEngine::Object::op_Implicit(m_Text->get_font()))
            m_Text->get_font()->RequestCharactersInTexture(StringNew("0123456789 s"), m_Text->get_fontSize(),
                                                           m_Text->get_fontStyle());
    }
    return m_Texts->Data()[seconds];
}

void ChoiceCountdown::Update()
{
    if (!RovedEngine::Object::op_Implicit(m_Text))
        return;
    const int32_t seconds = SecondsLeft();
    // The text changes once a second, not every frame.
    if (seconds == m_Shown)
        return;
    m_Shown = seconds;
    m_Text->set_text(TextOf(seconds));
}

void ChoiceCountdown::Describe(ClassBuilder<ChoiceCountdown>& c)
{
    using Self = ChoiceCountdown;
    c.Name(kSampleNamespace, kChoiceCountdownClassName)
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(m_Text)
        .RI2VAR_FIELD(m_Engine, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Limit, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_LimitLooked, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Shown, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Texts, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Update, kMethodPrivate);
}
} // namespace Sample
