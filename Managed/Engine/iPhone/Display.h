#pragma once

// RovedEngine.Display: the screens the app can render to, as the engine lists
// them. The engine replaces the list when a screen is plugged in or out
// (RecreateDisplayList) and fires displaysUpdated in the next frame
// (FireDisplaysUpdated), so a listener always sees the new list.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/Delegates.h"

namespace RovedEngine
{
// A listener without arguments; combined listeners run in the order they were added.
struct DisplaysUpdatedCallback : System::MulticastDelegate
{
    void Invoke() { ri2var::InvokeDelegate<void>(this); }
    static void Describe(ri2var::ClassBuilder<DisplaysUpdatedCallback>& c);
};

struct Display : System::Object
{
    // The platform's screen handle; 0 for the display listed before the engine
    // reported any screen.
    void* nativeDisplay;

    void Ctor() { nativeDisplay = nullptr; }
    void Ctor(void* handle) { nativeDisplay = handle; }

    // Index 0 is the main screen. Static storage: seen by the collector.
    static inline ri2var::Array<Display*>* displays;
    static inline Display* mainDisplay;
    static inline DisplaysUpdatedCallback* displaysUpdated;

    // The class's static constructor: one placeholder display, no listener.
    // Runs once; code reading displays or mainDisplay calls it first, as the
    // runtime's class-initialisation check would.
    static void EnsureStaticsInitialized();

    // A new display per handle, in order; mainDisplay becomes the first. A null
    // array raises NullReferenceException before anything changes; an empty one
    // leaves the list empty and raises IndexOutOfRangeException, mainDisplay
    // keeping the previous display.
    static void RecreateDisplayList(ri2var::Array<void*>* nativeDisplays);
    // Runs the listeners, when there are any; their exceptions propagate.
    static void FireDisplaysUpdated();

    static void Describe(ri2var::ClassBuilder<Display>& c);
};
} // namespace RovedEngine
