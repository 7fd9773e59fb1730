/*
 * Turns script text into a list of events ordered by frame. Add cuts the text into statements,
 * ParseStatement makes an event of each, and CheckTouchOrder replays the touches of the sorted
 * whole before the new list replaces the old one. Keywords outside the built-in table are looked
 * up in a process-wide list of plug-in statements. Events keep plain pointers into that list, so
 * its entries must stay where they are.
 */
#include "External/UIKit/UIInputScript.h"

#include "External/Foundation/NSJSONSerialization.h"
#include "External/UIKit/UIScreen.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <map>

namespace
{
// Strips '\r' as well, so text with Windows line ends parses the same. The result is a view into
// the given text.
std::string_view Trim(std::string_view text)
{
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return std::string_view();
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The words are views into the text, not copies; ParseStatement relies on this to find where the
// text after the command starts.
std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    size_t position = 0;
    while (position < text.size())
    {
        size_t start = text.find_first_not_of(" \t", position);
        if (start == std::string_view::npos)
            break;
        size_t end = text.find_first_of(" \t", start);
        if (end == std::string_view::npos)
            end = text.size();
        words.push_back(text.substr(start, end - start));
        position = end;
    }
    return words;
}

std::string Quoted(std::string_view word)
{
    std::string text;
    text += '\'';
    text += word;
    text += '\'';
    return text;
}

template <typename Number> bool ReadNumber(std::string_view word, Number& value)
{
    auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be used up: "12" is read, "12x" is refused. A number outside the type's
    // range fails too, as does a minus sign for an unsigned frame.
    return result.ec == std::errc() && result.ptr == word.data() + word.size();
}

// A built-in keyword and the event it makes. isTouch tells which of phase and system counts; the
// other is only a filler.
struct Command
{
    const char* name;
    bool isTouch;
    UITouchPhase phase;
    UISystemEvent system;
};

// Searched before the plug-ins, so a plug-in registered under one of these keywords is not
// reached.
const Command kCommands[] = {
    {"began", true, UITouchPhaseBegan, UISystemEvent::Terminate},
    {"moved", true, UITouchPhaseMoved, UISystemEvent::Terminate},
    {"ended", true, UITouchPhaseEnded, UISystemEvent::Terminate},
    {"cancelled", true, UITouchPhaseCancelled, UISystemEvent::Terminate},
    {"resign", false, UITouchPhaseBegan, UISystemEvent::ResignActive},
    {"activate", false, UITouchPhaseBegan, UISystemEvent::BecomeActive},
    {"background", false, UITouchPhaseBegan, UISystemEvent::EnterBackground},
    {"foreground", false, UITouchPhaseBegan, UISystemEvent::EnterForeground},
    {"memory-warning", false, UITouchPhaseBegan, UISystemEvent::MemoryWarning},
    {"open-url", false, UITouchPhaseBegan, UISystemEvent::OpenURL},
    {"quit", false, UITouchPhaseBegan, UISystemEvent::Terminate},
    {"type", false, UITouchPhaseBegan, UISystemEvent::KeyboardType},
    {"keyboard-done", false, UITouchPhaseBegan, UISystemEvent::KeyboardDone},
    {"keyboard-cancel", false, UITouchPhaseBegan, UISystemEvent::KeyboardCancel},
    {"orient", false, UITouchPhaseBegan, UISystemEvent::Orient},
    {"screen-connect", false, UITouchPhaseBegan, UISystemEvent::ScreenConnect},
    {"screen-disconnect", false, UITouchPhaseBegan, UISystemEvent::ScreenDisconnect},
    {"local-notification", false, UITouchPhaseBegan, UISystemEvent::LocalNotification},
    {"remote-notification", false, UITouchPhaseBegan, UISystemEvent::RemoteNotification},
};

// "%3B" stands for ';', which would end the statement.
std::string DecodeSemicolons(std::string_view text)
{
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text.substr(i, 3) == "%3B" || text.substr(i, 3) == "%3b")
        {
            decoded += ';';
            // Skips two characters and the loop's own step the third: "a%3Bb" becomes "a;b".
            i += 2;
            continue;
        }
        decoded += text[i];
    }
    return decoded;
}

// The registered plug-in statements; a deque keeps the events' pointers valid.
std::deque<UIInputAccessory>& Accessories()
{
    static std::deque<UIInputAccessory> accessories;
    return accessories;
}

const UIInputAccessory* FindAccessory(std::string_view keyword)
{
    for (const UIInputAccessory& accessory : Accessories())
        if (accessory.keyword == keyword)
            return &accessory;
    return nullptr;
}

// Fills the event from one trimmed, non-empty statement. On failure it sets the error with the
// line number and returns false, and the event may be half filled. Arguments are checked here, so
// a bad script fails when it is read and not at the frame concerned.
bool ParseStatement(std::string_view statement, int line, UIInputScript::Event& event, std::string& error)
{
    auto fail = [&](const std::string& message)
    {
        error = "line " + std::to_string(line) + ": " + message;
        return false;
    };
    std::vector<std::string_view> words = Words(statement);
    if (words.size() < 2)
        return fail("expected a frame number and a command");
    if (!ReadNumber(words[0], event.frame))
        return fail(Quoted(words[0]) + " is not a frame number");
    event.line = line;

    const Command* command = nullptr;
    for (const Command& candidate : kCommands)
        if (words[1] == candidate.name)
            command = &candidate;
    if (command == nullptr)
    {
        const UIInputAccessory* accessory = FindAccessory(words[1]);
        if (accessory == nullptr)
            return fail("unknown command " + Quoted(words[1]));
        // The word points into the statement, so the difference of the pointers is an offset. In
        // "12 pick a b" the command starts at 3 and is 4 long, so the arguments start at 7 and
        // trim to "a b", inner spaces kept.
        const size_t start = size_t(words[1].data() + words[1].size() - statement.data());
        // The event's system field keeps its default, Terminate, so a reader of events must look
        // at accessory before system.
        event.accessory = accessory;
        event.url = DecodeSemicolons(Trim(statement.substr(start)));
        std::string reason;
        // The check is optional and sees the decoded text, which may be empty.
        if (accessory->check && !accessory->check(event.url, reason))
            return fail(accessory->keyword + ": " + reason);
        return true;
    }

    if (command->isTouch)
    {
        event.isTouch = true;
        event.touch.phase = command->phase;
        if (words.size() != 5)
            return fail(std::string(command->name) + " needs a touch number and a position: ID X Y");
        if (!ReadNumber(words[2], event.touch.identifier))
            return fail(Quoted(words[2]) + " is not a touch number");
        // The number reader accepts "inf" and "nan", hence the test for finite values.
        if (!ReadNumber(words[3], event.touch.location.x) || !ReadNumber(words[4], event.touch.location.y) ||
            !std::isfinite(event.touch.location.x) || !std::isfinite(event.touch.location.y))
            return fail("the position must be two numbers");
        return true;
    }

    event.system = command->system;
    if (command->system == UISystemEvent::OpenURL)
    {
        if (words.size() != 3)
            return fail("open-url needs one URL");
        // The URL is kept as written: a %3B in it stays encoded, unlike in the typed and
        // notification texts.
        event.url = std::string(words[2]);
        return true;
    }
    if (command->system == UISystemEvent::KeyboardType || command->system == UISystemEvent::LocalNotification ||
        command->system == UISystemEvent::RemoteNotification)
    {
        // The text is everything after the command word, spaces included.
        const size_t start = size_t(words[1].data() + words[1].size() - statement.data());
        std::string_view text = Trim(statement.substr(start));
        if (text.empty())
            return fail(std::string(command->name) + " needs its text");
        event.url = DecodeSemicolons(text);
        // Parsed only to prove that the text is one JSON object; the event carries the text
        // itself. For the other two commands the parser is not run.
        PropertyValue payload;
        std::string jsonError;
        if (command->system == UISystemEvent::RemoteNotification &&
            (!JSONObjectWithData(event.url, payload, jsonError) || !payload.IsDictionary()))
            return fail("remote-notification needs one JSON object" +
                        (jsonError.empty() ? std::string() : " (" + jsonError + ")"));
        return true;
    }
    if (command->system == UISystemEvent::Orient)
    {
        int32_t orientation = 0;
        if (words.size() != 3 || !ReadNumber(words[2], orientation) || orientation < 1 || orientation > 4)
            return fail("orient needs an orientation from 1 to 4");
        event.url = std::string(words[2]);
        return true;
    }
    if (command->system == UISystemEvent::ScreenConnect)
    {
        // Filled only to check the form; the event passes on the text.
        UIScreenConfiguration screen;
        if (words.size() != 3 || !ParseScreenConfiguration(words[2], screen))
            return fail("screen-connect needs a size WxH or WxH@S");
        event.url = std::string(words[2]);
        return true;
    }
    // The commands left here consist of the frame and the keyword alone.
    if (words.size() != 2)
        return fail(std::string(command->name) + " takes no arguments");
    return true;
}

// Expects the events in frame order and replays which fingers are down. A finger still down at the
// end is accepted, and a number may be used again once its touch has ended or been cancelled.
bool CheckTouchOrder(const std::vector<UIInputScript::Event>& events, std::string& error)
{
    std::map<int64_t, bool> down;
    for (const UIInputScript::Event& event : events)
    {
        if (!event.isTouch)
            continue;
        // A number seen for the first time is entered as not down.
        bool& isDown = down[event.touch.identifier];
        std::string where = "line " + std::to_string(event.line) + ": touch " + std::to_string(event.touch.identifier);
        if (event.touch.phase == UITouchPhaseBegan)
        {
            if (isDown)
            {
                error = where + " begins again while it is down";
                return false;
            }
            isDown = true;
            continue;
        }
        if (!isDown)
        {
            error = where + " changes before it began";
            return false;
        }
        if (event.touch.phase == UITouchPhaseEnded || event.touch.phase == UITouchPhaseCancelled)
            isDown = false;
    }
    return true;
}
} // namespace

bool UIInputScript::Add(std::string_view text, std::string& error)
{
    // All work is done on a copy, so an error at any point leaves the script untouched. Starting
    // from the earlier events lets a touch begun in one Add end in a later one.
    std::vector<Event> events = m_Events;
    int line = 1;
    size_t position = 0;
    // Text that ends without a separator sets end to its size, and position then steps one past
    // it, which stops the loop. Empty text makes one pass and adds nothing.
    while (position <= text.size())
    {
        size_t end = text.find_first_of(";\n", position);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view statement = Trim(text.substr(position, end - position));
        bool newline = end < text.size() && text[end] == '\n';
        if (!statement.empty() && statement[0] == '#')
        {
            // A comment runs to the end of the line.
            end = text.find('\n', position);
            if (end == std::string_view::npos)
                end = text.size();
            // Worked out again, since the first end may have been a ';' within the comment: "# a;
            // b" is skipped as a whole.
            newline = end < text.size();
        }
        else if (!statement.empty())
        {
            Event event;
            if (!ParseStatement(statement, line, event, error))
                return false;
            events.push_back(std::move(event));
        }
        // Only a line break counts; statements parted by ';' share a line number.
        if (newline)
            ++line;
        position = end + 1;
    }

    // Stable, so events of one frame keep the order written, those of earlier Add calls first.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
    // Checked after sorting because frames set the order, not the text: "9 ended 1 0 0; 2 began 1
    // 0 0" is valid.
    if (!CheckTouchOrder(events, error))
        return false;
    m_Events = std::move(events);
    error.clear();
    return true;
}

void UIInputScript::AddQuitAtFrame(uint64_t frame)
{
    Event quit;
    quit.frame = frame;
    quit.system = UISystemEvent::Terminate;
    // Finds the place behind all events of the same frame, so they arrive before the quit: with
    // frames 3, 5, 5, 8, a quit at 5 goes in before the 8. This needs the sorted order that Add
    // leaves.
    auto after = std::upper_bound(m_Events.begin(), m_Events.end(), frame,
                                  [](uint64_t value, const Event& event) { return value < event.frame; });
    m_Events.insert(after, quit);
}

void UIInputScript::RegisterAccessory(UIInputAccessory accessory)
{
    for (UIInputAccessory& known : Accessories())
        if (known.keyword == accessory.keyword)
        {
            // Replaced in place, so events that already point to this entry now use the new
            // plug-in.
            known = std::move(accessory);
            return;
        }
    Accessories().push_back(std::move(accessory));
}

std::string UIInputScript::AccessoryForms()
{
    std::string forms;
    for (const UIInputAccessory& accessory : Accessories())
        forms += accessory.form + "\n";
    return forms;
}
