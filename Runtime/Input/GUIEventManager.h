#pragma once

#include "Runtime/Input/InputManager.h"

#include <cstdint>
#include <vector>

// Event type values that occur in the queue and in the GUI.
enum GUIEventType : int64_t
{
    kGUIEventPointerDown = 0,
    kGUIEventPointerUp = 1,
    kGUIEventPointerMove = 2, // moved with no button held
    kGUIEventPointerDrag = 3, // moved with a button held
    kGUIEventKeyDown = 4,
    kGUIEventKeyUp = 5,
    kGUIEventScrollWheel = 6,
    kGUIEventRepaint = 7, // made by the GUI module itself
    kGUIEventLayout = 8,  // the layout pass of the GUI module
    kGUIEventIgnore = 11,     // a newly constructed record
    kGUIEventUsed = 12,       // consumed by GUI code
    kGUIEventNeverQueued = 16,
};

// One pending GUI input event. The record owns its command name (NUL-terminated,
// may be null): copies duplicate it.
struct GUIEventRecord
{
    explicit GUIEventRecord(int32_t display = 0);
    GUIEventRecord(const GUIEventRecord& other);
    GUIEventRecord(GUIEventRecord&& other) noexcept;
    GUIEventRecord& operator=(const GUIEventRecord& other);
    GUIEventRecord& operator=(GUIEventRecord&& other) noexcept;
    ~GUIEventRecord();

    const char* GetCommandName() const { return commandName; }
    // Stores a copy of name (null clears it).
    void SetCommandName(const char* name);

    int64_t type = kGUIEventIgnore;
    Vector2f position; // pixels, origin at the top-left corner of the display
    Vector2f delta;
    int32_t button = 0;
    int32_t modifiers = 0;
    float pressure = 0.0f;
    int32_t clickCount = 0;
    uint16_t character = 0;
    uint16_t keyCode = 0;
    int32_t displayIndex = 0;

private:
    void CopyNumbersFrom(const GUIEventRecord& other);

    char* commandName = nullptr;
};

// The process-wide first-in, first-out queue of pending GUI input events. The
// platform layer appends pointer events, the GUI module walks the queue once per
// frame and removes what it used, and the player loop empties it at the end of
// every frame. Main thread only.
class GUIEventManager
{
public:
    // Copies the event to the back; records that are never queued (ignore, 16)
    // are dropped.
    void QueueEvent(const GUIEventRecord& event);
    // Moves the front event into out and removes it; false (out untouched) when
    // the queue is empty.
    bool PopEvent(GUIEventRecord& out);
    int32_t GetEventCount() const { return int32_t(m_Events.size() - m_Front); }
    // The record at index from the front; null outside the queue.
    GUIEventRecord* GetEventAt(int32_t index);
    // Removes that record (an index outside the queue is ignored); the others keep
    // their order.
    void RemoveEventAt(int32_t index);
    // The most recently queued record of that display, or null.
    GUIEventRecord* FindLatestEventForDisplay(int32_t display);
    void Clear();

private:
    // The queue is m_Events from m_Front on: a pop only moves the front, and the
    // storage empties whole (keeping its capacity) when the last record leaves, so
    // frames allocate nothing once the queue has grown to what a frame holds. (A
    // double-ended queue frees and allocates blocks as its front wanders through
    // them, so whether a frame allocated depended on the pops of frames long gone.)
    std::vector<GUIEventRecord> m_Events;
    size_t m_Front = 0;
};

GUIEventManager& GetGUIEventManager();
