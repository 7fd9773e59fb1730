#pragma once

#include "External/UIKit/UIKitBackend.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Input for a run without a person at the screen: touches and system events,
// each at a display-link frame. Text form, one statement per line or between
// ';', '#' at the start of a statement makes the rest of the line a comment:
//
//   FRAME began ID X Y        a finger touches down at (X, Y) points
//   FRAME moved ID X Y        it moves
//   FRAME ended ID X Y        it lifts
//   FRAME cancelled ID X Y    the system takes it away
//   FRAME resign              the app stops being active (a call comes in)
//   FRAME activate            the app becomes active again
//   FRAME background          the app goes to the background
//   FRAME foreground          the app comes back from the background (inactive)
//   FRAME memory-warning      the system is short of memory
//   FRAME open-url URL        another app asks this one to open the URL
//                             (a ';' inside the URL must be written %3B)
//   FRAME quit                the system terminates the app
//   FRAME type TEXT           the person types TEXT (the rest of the statement;
//                             a ';' inside it must be written %3B)
//   FRAME keyboard-done       the keyboard's return key
//   FRAME keyboard-cancel     the keyboard's Cancel control
//   FRAME orient N            the device turns to orientation N: 1 portrait,
//                             2 upside down, 3 landscape right, 4 landscape left
//   FRAME screen-connect WxH[@S]  an external screen of W x H points (scale S,
//                             default 1) is plugged in
//   FRAME screen-disconnect   the external screen plugged in last is unplugged
//   FRAME local-notification TEXT   a local notification with the alert TEXT
//                             fires while the app runs (';' written %3B)
//   FRAME remote-notification JSON  a push notification with the payload JSON
//                             (one JSON object; ';' written %3B) arrives
//   FRAME KEYWORD ARGUMENTS   a statement of a plug-in registered with
//                             RegisterAccessory (the native picker's "pick", the
//                             web view's "web-message"); ';' written %3B
//
// An event at frame F arrives once F display-link frames have run (frame 0:
// on the first turn of the run loop). Events of one frame arrive in the order
// written; touch changes that follow each other in one frame arrive as one
// touch event, unless the same finger changes twice. A finger must begin
// before it moves or ends and cannot begin again while down.
// A statement that a plug-in adds: its keyword, the check of the text after it
// when the script is read, and what happens at its frame (on the main thread).
struct UIInputAccessory
{
    std::string keyword;
    std::string form; // for --help, e.g. "pick YYYY-MM-DD HH:MM"
    std::function<bool(const std::string& arguments, std::string& error)> check;
    std::function<void(const std::string& arguments)> deliver;
};

class UIInputScript
{
public:
    struct Event
    {
        uint64_t frame = 0;
        bool isTouch = false;
        UITouchReport touch;
        UISystemEvent system = UISystemEvent::Terminate;
        // The URL to open, the typed text, the orientation or the screen; a plug-in
        // statement's arguments.
        std::string url;
        // The plug-in statement; null for the others.
        const UIInputAccessory* accessory = nullptr;
        // Where the statement was written, for messages.
        int line = 0;
    };

    // Adds the statements of the text. On failure returns false, sets `error`
    // (with the line) and leaves the script as it was.
    bool Add(std::string_view text, std::string& error);
    // Adds a quit at the frame.
    void AddQuitAtFrame(uint64_t frame);

    // In frame order (stable).
    const std::vector<Event>& Events() const { return m_Events; }

    // Registers (or replaces) a plug-in statement; before any script is read.
    static void RegisterAccessory(UIInputAccessory accessory);
    // The forms of the registered statements, one line each, for --help.
    static std::string AccessoryForms();

private:
    std::vector<Event> m_Events;
};
