/*
 * Exercises the engine's script callbacks and reports each through the log. Start prints the
 * values stored with the scene, subscribes to display changes and then invokes the stored event.
 * The three update callbacks keep separate counters, and Update also drives the touch and keyboard
 * handling, whose only state between frames is m_Keyboard.
 */
#include "Game/Sample/SampleScripts.h"

#include "External/ManagedRuntime/Declare.h"
#include "External/ManagedRuntime/Delegates.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Input/Input.h"
#include "Managed/Engine/Input/TouchScreenKeyboard.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/iPhone/Display.h"

#include <cstdio>

#include <string>

using namespace ri2var;

namespace Sample
{
namespace
{
void Log(const std::string& text)
{
    RovedEngine::Debug::Log(StringNew(text.c_str()));
}

// Up to three decimals, without trailing zeros.
std::string FormatNumber(float value)
{
    // Three decimals are written first and then trimmed: 1.5 goes from "1.500" to "1.5", and 100
    // from "100.000" to "100". The decimal point stops the loop, which is why the zeros of a whole
    // number survive.
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", double(value));
    std::string result = text;
    while (!result.empty() && result.back() == '0')
        result.pop_back();
    if (!result.empty() && result.back() == '.')
        result.pop_back();
    return result;
}

// Takes the caller's counter by reference and advances it on each call, so the lines show 60, 120,
// 180 and so on for that phase alone.
void LogEverySixtieth(const char* phase, int32_t& count)
{
    if (++count % 60 == 0)
        Log(std::string("SampleBehaviour: ") + phase + " " + std::to_string(count));
}
} // namespace

void SampleBehaviour::Start()
{
    Log("SampleBehaviour: Start");
    LogStoredFields();
    using RovedEngine::Display;
    using RovedEngine::DisplaysUpdatedCallback;
    // Combine returns the joined delegate instead of changing its argument, so the result is
    // stored back; earlier subscribers stay in it.
    Display::displaysUpdated = reinterpret_cast<DisplaysUpdatedCallback*>(System::Delegate::Combine(
        Display::displaysUpdated, MakeDelegate<DisplaysUpdatedCallback, &SampleBehaviour::OnDisplaysUpdated>()));
    // Invoked last, so a listener's line comes after the stored fields in the log.
    if (m_OnStarted != nullptr)
        m_OnStarted->Invoke();
}

void SampleBehaviour::OnStartedListener()
{
    Log("SampleBehaviour: stored listener called");
}

void SampleBehaviour::LogStoredFields()
{
    // A null list is caught by the loop condition and prints as "[]"; the words "a" and "b" print
    // as "[a, b]".
    std::string words;
    for (int32_t i = 0; m_Words != nullptr && i < m_Words->get_Count(); ++i)
        words += (i > 0 ? ", " : "") + StringToUTF8(m_Words->get_Item(i));
    const std::string self = m_Self != nullptr ? StringToUTF8(m_Self->get_name()) : "none";
    // Prints, for example: stored 3 "Hi" (1.5, 0, -2) [a, b] on Sky. A null greeting leaves the
    // quotes empty.
    Log("SampleBehaviour: stored " + std::to_string(m_Count) + " \"" +
        (m_Greeting != nullptr ? StringToUTF8(m_Greeting) : "") + "\" (" + FormatNumber(m_Offset.x) + ", " +
        FormatNumber(m_Offset.y) + ", " + FormatNumber(m_Offset.z) + ") [" + words + "] on " + self);
}

void SampleBehaviour::FixedUpdate()
{
    LogEverySixtieth("FixedUpdate", m_FixedUpdates);
}

void SampleBehaviour::Update()
{
    LogEverySixtieth("Update", m_Updates);
    ReportTouchesAndTyping();
}

// A finger that touches down is logged and opens the keyboard, one that lifts is
// logged; what is typed is logged once the keyboard closes.
void SampleBehaviour::ReportTouchesAndTyping()
{
    using RovedEngine::TouchScreenKeyboard;
    for (int32_t i = 0; i < RovedEngine::Input::get_touchCount(); ++i)
    {
        RovedEngine::Touch touch = RovedEngine::Input::GetTouch(i);
        const int32_t phase = touch.get_phase();
        // Phase 0 is logged as a touch beginning and 3 as one ending; touches in other phases are
        // passed over without a line.
        if (phase != 0 && phase != 3)
            continue;
        const RovedEngine::Vector2 at = touch.get_position();
        Log("SampleBehaviour: touch " + std::to_string(touch.get_touchId()) + (phase == 0 ? " began" : " ended") +
            " at (" + std::to_string(int(at.x)) + ", " + std::to_string(int(at.y)) + ")");
        if (phase != 0)
            continue;
        // One keyboard at a time: a touch made while m_Keyboard is set is still logged but opens
        // nothing.
        if (m_Keyboard == nullptr)
            m_Keyboard =
                TouchScreenKeyboard::Open(StringNew(""), RovedEngine::TouchScreenKeyboardType::Default, false, false);
    }
    // Polled in each update, so this is where the method ends as long as the keyboard is open.
    if (m_Keyboard == nullptr || !m_Keyboard->get_done())
        return;
    // The text and the cancelled state are read before Destroy gives the keyboard up.
    const std::string text = StringToUTF8(m_Keyboard->get_text());
    Log(m_Keyboard->get_wasCanceled() ? "SampleBehaviour: typing cancelled"
                                      : "SampleBehaviour: typed \"" + text + "\"");
    m_Keyboard->Destroy();
    // Without this reset the same text would be handled again in the next update, and no later
    // touch could open a keyboard.
    m_Keyboard = nullptr;
}

void SampleBehaviour::OnDisplaysUpdated()
{
    // The static displays array is read next, so the class's statics have to be set up first.
    RovedEngine::Display::EnsureStaticsInitialized();
    Log("SampleBehaviour: displays updated, " + std::to_string(RovedEngine::Display::displays->Length()) + " listed");
}

void SampleBehaviour::LateUpdate()
{
    LogEverySixtieth("LateUpdate", m_LateUpdates);
}

void SampleBehaviour::OnApplicationPause(bool paused)
{
    // Both lines show the same counter, so equal numbers mean that no update ran between pausing
    // and resuming.
    Log(paused ? "SampleBehaviour: paused after " + std::to_string(m_Updates) + " updates"
               : "SampleBehaviour: resumed after " + std::to_string(m_Updates) + " updates");
}

void SampleBehaviour::Describe(ClassBuilder<SampleBehaviour>& c)
{
    using Self = SampleBehaviour;
    c.Name(kSampleNamespace, kSampleBehaviourClassName)
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(m_FixedUpdates, kFieldPrivate)
        .RI2VAR_FIELD(m_Updates, kFieldPrivate)
        .RI2VAR_FIELD(m_LateUpdates, kFieldPrivate)
        .RI2VAR_FIELD(m_Keyboard, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Count, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(m_Greeting, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(m_Offset, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(m_Words, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(m_Self, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(m_OnStarted)
        .RI2VAR_METHOD(OnStartedListener)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(FixedUpdate, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(LateUpdate, kMethodPrivate)
        .RI2VAR_METHOD(OnApplicationPause, kMethodPrivate)
        .RI2VAR_METHOD(OnDisplaysUpdated, kMethodPrivate);
}
} // namespace Sample
