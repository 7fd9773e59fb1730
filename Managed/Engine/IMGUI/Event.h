/*
 * Wraps a native event record in a managed object: the constructor has the engine create the
 * record, the accessors read it afresh on each call, and finalization gives it back. Two static
 * references sit beside the instances, the event that GUI code reads as current and the reusable
 * master that Internal_MakeMasterEventCurrent puts there.
 */
#pragma once

// RovedEngine.Event: the managed view of one input or GUI event of the
// immediate-mode GUI. The data lives in a native event record the object owns;
// every field is read through an internal call. The master event is the one the
// engine makes current before a behaviour's GUI code runs.

#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Mono/HandleHolder.h"

namespace RovedEngine
{
struct Event;
namespace EventCalls
{
using ri2var::InternalCall;
// In these declarations the string gives the managed signature and the second argument the native
// one, where an instance method takes its Event as an explicit first parameter. Change both
// together.
inline constexpr InternalCall<"RovedEngine.Event::Init(System.Int32)", void(Event*, int32_t)> Init;
inline constexpr InternalCall<"RovedEngine.Event::Cleanup()", void(Event*)> Cleanup;
inline constexpr InternalCall<"RovedEngine.Event::get_rawType()", int32_t(Event*)> get_rawType;
inline constexpr InternalCall<"RovedEngine.Event::get_type()", int32_t(Event*)> get_type;
inline constexpr InternalCall<"RovedEngine.Event::Internal_GetMousePosition(RovedEngine.Vector2&)",
                              void(Event*, Vector2*)>
    Internal_GetMousePosition;
inline constexpr InternalCall<"RovedEngine.Event::get_modifiers()", int32_t(Event*)> get_modifiers;
inline constexpr InternalCall<"RovedEngine.Event::get_character()", char16_t(Event*)> get_character;
inline constexpr InternalCall<"RovedEngine.Event::get_commandName()", System::String*(Event*)> get_commandName;
inline constexpr InternalCall<"RovedEngine.Event::get_keyCode()", int32_t(Event*)> get_keyCode;
inline constexpr InternalCall<"RovedEngine.Event::Internal_SetNativeEvent(System.IntPtr)", void(void*)>
    Internal_SetNativeEvent;
inline constexpr InternalCall<"RovedEngine.Event::set_displayIndex(System.Int32)", void(Event*, int32_t)>
    set_displayIndex;
inline constexpr InternalCall<"RovedEngine.Event::PopEvent(RovedEngine.Event)", bool(Event*)> PopEvent;
} // namespace EventCalls

// The event types the managed code relies on.
enum class EventType : int32_t
{
    // IsMouseType tests for the range 0 to 3, so these four values have to stay together at the
    // start.
    MouseDown = 0,
    MouseUp = 1,
    MouseMove = 2,
    MouseDrag = 3,
    KeyDown = 4,
    KeyUp = 5,
    ScrollWheel = 6,
    Repaint = 7,
    Layout = 8,
    // 9 and 10 have no enumerator here; ToString prints such a type as its number.
    Ignore = 11,
    Used = 12,
    ValidateCommand = 13,
    ExecuteCommand = 14,
};
// An enum cannot have member functions, so its description is a free function.
void Describe(ri2var::ClassBuilder<EventType>& c);

struct Event : System::Object
{
    // The native record, set up through Init and released through Cleanup.
    void* m_Ptr;

    // Null until something is made current, so readers such as EndGUI test it first.
    static inline Event* current;
    // Created on first use by Internal_MakeMasterEventCurrent and kept for later calls.
    static inline Event* masterEvent;

    void Ctor() { Ctor(0); }
    void Ctor(int32_t displayIndex)
    {
        System::Object::Ctor();
        // The accessors below work on the record, so this has to run before any of them is used.
        EventCalls::Init(this, displayIndex);
    }
    void Finalize();

    int32_t get_rawType() { return EventCalls::get_rawType(this); }
    int32_t get_type() { return EventCalls::get_type(this); }
    Vector2 get_mousePosition()
    {
        // The engine writes the position through this pointer instead of returning it.
        Vector2 position{};
        EventCalls::Internal_GetMousePosition(this, &position);
        return position;
    }
    int32_t get_modifiers() { return EventCalls::get_modifiers(this); }
    char16_t get_character() { return EventCalls::get_character(this); }
    System::String* get_commandName() { return EventCalls::get_commandName(this); }
    int32_t get_keyCode() { return EventCalls::get_keyCode(this); }
    void set_displayIndex(int32_t display) { EventCalls::set_displayIndex(this, display); }
    bool get_isKey();
    bool get_isMouse();

    static Event* get_current() { return current; }
    static void Internal_MakeMasterEventCurrent(int32_t displayIndex);
    static void Internal_SetNativeEvent(void* record) { EventCalls::Internal_SetNativeEvent(record); }
    static bool PopEvent(Event* outEvent) { return EventCalls::PopEvent(outEvent); }

    int32_t GetHashCode();
    bool Equals(System::Object* other);
    System::String* ToString();

    static void Describe(ri2var::ClassBuilder<Event>& c);
};
} // namespace RovedEngine
