/*
 * Stands in for a display and its input: it decides when a refresh happens, replays the scripted
 * events, and reads the command line that configures both. The run loop passes its frame count to
 * DeliverEvents, then calls WaitForRefresh, whose answer decides whether display links fire. With
 * clock pacing the wait sleeps on a condition variable that Wake can interrupt from another
 * thread; with free running it never sleeps and moves a simulated clock instead.
 */
#include "External/UIKit/HeadlessBackend.h"

#include "External/Foundation/AtomicFile.h"
#include "External/Platform/PlatformLog.h"
#include "External/Platform/PlatformTime.h"
#include "External/UIKit/UIApplication.h"
#include "External/UIKit/UIScreen.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>

// The members are initialised in the order they are declared, so the period is read from the
// configuration already moved into the member, and the first refresh falls one period after
// construction. The refresh rate must not be zero.
HeadlessBackend::HeadlessBackend(HeadlessConfiguration configuration)
    : m_Configuration(std::move(configuration)), m_Period(1.0 / m_Configuration.screen.refreshRate),
      m_SimulatedTime(GetTimeSinceStartup()), m_NextRefresh(GetTimeSinceStartup() + m_Period)
{
}

double HeadlessBackend::MediaTime() const
{
    // While free running, time stands still between refreshes, so everything done within one turn
    // sees the same time.
    return m_Configuration.pacing == HeadlessPacing::FreeRunning ? m_SimulatedTime.load() : GetTimeSinceStartup();
}

bool HeadlessBackend::WaitForRefresh(double deadline, double& refreshTime)
{
    if (m_Configuration.pacing == HeadlessPacing::FreeRunning)
    {
        // The deadline plays no part here: a delayed block comes due because each turn moves the
        // clock on. At 60 refreshes a second, a delay of 0.1 s takes about six turns.
        refreshTime = m_SimulatedTime.load() + m_Period;
        m_SimulatedTime = refreshTime;
        return true;
    }

    double now = GetTimeSinceStartup();
    // A deadline already past, such as the minus infinity the run loop passes when it is stopping,
    // skips the sleep altogether.
    double wakeAt = std::min(m_NextRefresh, deadline);
    if (wakeAt > now)
    {
        std::unique_lock<std::mutex> lock(m_WakeMutex);
        // The predicate also sees a Wake that came before the wait began, so that wait returns at
        // once instead of sleeping through it.
        m_WakeCondition.wait_for(lock, std::chrono::duration<double>(wakeAt - now), [this] { return m_WakeRequested; });
        m_WakeRequested = false;
        now = GetTimeSinceStartup();
    }
    // Woken early, by Wake or for a due block: no refresh is reported and the run loop takes
    // another turn.
    if (now < m_NextRefresh)
        return false;
    // Refreshes missed by a long frame are skipped, not made up.
    refreshTime = m_NextRefresh + m_Period * std::floor((now - m_NextRefresh) / m_Period);
    // Refreshes stay on the grid of whole periods. With a period of 0.02, a refresh due at 10.00
    // and the time now 10.05, two whole periods have passed: this refresh is stamped 10.04 and the
    // next is due at 10.06.
    m_NextRefresh = refreshTime + m_Period;
    return true;
}

void HeadlessBackend::Wake()
{
    {
        // Setting the flag under the mutex keeps it from slipping in between the waiter's check of
        // the predicate and its sleep, where the notification would be lost.
        std::lock_guard<std::mutex> lock(m_WakeMutex);
        m_WakeRequested = true;
    }
    m_WakeCondition.notify_one();
}

void HeadlessBackend::DeliverEvents(uint64_t frame, UIApplication& application)
{
    const std::vector<UIInputScript::Event>& events = m_Configuration.script.Events();
    std::vector<UITouchReport> batch;
    auto flush = [&]
    {
        if (!batch.empty())
            application.HandleTouches(batch);
        batch.clear();
    };
    // The position in the script is kept between calls, so an event is delivered once. Events of
    // earlier frames still pending are caught up, and the loop stops at the first event of a later
    // frame.
    while (m_NextEvent < events.size() && events[m_NextEvent].frame <= frame)
    {
        // The position moves on before delivery, so a handler that makes the run loop accept input
        // again continues with the next event.
        const UIInputScript::Event& event = events[m_NextEvent++];
        if (event.isTouch)
        {
            // One batch holds at most one report per finger. If finger 1 both begins and ends on
            // frame 10, the application gets two calls, in that order.
            for (const UITouchReport& pending : batch)
                if (pending.identifier == event.touch.identifier)
                {
                    flush();
                    break;
                }
            batch.push_back(event.touch);
            continue;
        }
        // Touches scripted before this event must reach the application before it does.
        flush();
        if (event.accessory != nullptr)
            event.accessory->deliver(event.url);
        else
            application.HandleSystemEvent(event.system, event.url);
    }
    flush();
}

bool HeadlessBackend::OpenURL(const std::string& url)
{
    m_OpenedURLs.push_back(url);
    PlatformLogLine("Headless: no application to open \"" + url + "\"");
    return false;
}

const char* const kHeadlessArgumentsHelp =
    "  --frames N          run N frames, then quit (headless frames free-run unless --pacing\n"
    "                      clock; a window's follow its display unless --pacing free)\n"
    "  --pacing MODE       clock: frames at the display's rate; free: as fast as they run\n"
    "  --input SCRIPT      scripted input, statements separated by ';'\n"
    "                      (e.g. \"10 began 1 100 50; 12 ended 1 100 50; 30 resign; 40 activate\");\n"
    "                      statements: began|moved|ended|cancelled ID X Y, resign, activate,\n"
    "                      background, foreground, memory-warning, open-url URL, quit,\n"
    "                      type TEXT, keyboard-done, keyboard-cancel, orient 1-4,\n"
    "                      screen-connect WxH[@S], screen-disconnect\n"
    "  --input-file PATH   scripted input from a file, one statement per line\n"
    "  --screen WxH[@S]    main screen size in points and scale (default 667x375@2)\n";

namespace
{
// Accepts the text only if all of it is one number that fits the type: "12" passes, while "12x",
// an empty text and an overflowing value fail.
template <typename Number> bool ReadWhole(std::string_view text, Number& value)
{
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}
} // namespace

bool ParseHeadlessArguments(int argc, const char* const* argv, HeadlessConfiguration& configuration, std::string& error)
{
    bool pacingGiven = false;
    bool framesGiven = false;
    uint64_t frames = 0;
    // Input is gathered in a copy, so a failure leaves the configuration's script as it was.
    // Pacing and screen are written as soon as they are read.
    UIInputScript script = configuration.script;
    for (int i = 1; i < argc; ++i)
    {
        std::string_view name = argv[i];
        bool known = name == "--frames" || name == "--pacing" || name == "--input" || name == "--input-file" ||
                     name == "--screen";
        if (!known)
            continue;
        if (i + 1 >= argc)
        {
            error = std::string(name) + " needs a value";
            return false;
        }
        // The next argument is taken as the value whatever it looks like, and is not examined as
        // an option itself.
        std::string_view value = argv[++i];
        if (name == "--frames")
        {
            if (!ReadWhole(value, frames))
            {
                error = "--frames needs a whole number of frames, not '" + std::string(value) + "'";
                return false;
            }
            framesGiven = true;
        }
        else if (name == "--pacing")
        {
            if (value != "clock" && value != "free")
            {
                error = "--pacing is clock or free, not '" + std::string(value) + "'";
                return false;
            }
            configuration.pacing = value == "clock" ? HeadlessPacing::Clock : HeadlessPacing::FreeRunning;
            pacingGiven = true;
            configuration.pacingChosen = true;
        }
        else if (name == "--screen")
        {
            if (!ParseScreenConfiguration(value, configuration.screen))
            {
                error = "--screen needs WIDTHxHEIGHT or WIDTHxHEIGHT@SCALE, not '" + std::string(value) + "'";
                return false;
            }
        }
        else
        {
            std::string text, readError;
            if (name == "--input-file")
            {
                if (ReadWholeFile(std::string(value), text, readError) != FileReadResult::Read)
                {
                    error =
                        "--input-file: " + (readError.empty() ? "no file \"" + std::string(value) + "\"" : readError);
                    return false;
                }
            }
            else
            {
                text = value;
            }
            // Every --input and --input-file goes into the same script, in command-line order.
            if (!script.Add(text, readError))
            {
                error = std::string(name) + ": " + readError;
                return false;
            }
        }
    }
    if (framesGiven)
    {
        // Done after the loop so that the order of --frames and --pacing does not matter, and a
        // repeated --frames counts with its last value. pacingChosen stays false here, which lets
        // a window keep its display's pace.
        script.AddQuitAtFrame(frames);
        if (!pacingGiven)
            configuration.pacing = HeadlessPacing::FreeRunning;
    }
    configuration.script = std::move(script);
    return true;
}
