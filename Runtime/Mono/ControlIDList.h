#pragma once

// The control IDs one script behaviour's OnGUI handed out, kept from one call to
// the next so that controls asking in the same order keep their IDs. The behaviour
// owns the list; the immediate-mode GUI module fills and reads it.

#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

struct ControlIDEntry
{
    int32_t hint = 0;
    int32_t id = 0;
    bool keyboardFocusable = false;
    Rectf rect{-1.0f, -1.0f, -1.0f, -1.0f};
};

struct ControlIDList
{
    // Keyboard-navigation search: 1 before the keyboard control was met, 2 just
    // after it, 3 once the next control was found.
    int32_t tabSearchState = 1;
    int32_t firstFocusableID = -1;
    int32_t lastFocusableID = -1;
    int32_t previousID = -1; // the focusable control before the keyboard control
    int32_t nextID = -1;     // the focusable control after it
    bool containsKeyboardControl = false;
    dynamic_array<ControlIDEntry> entries;
    size_t cursor = 0; // the next entry to match

    // The start of every OnGUI call: the entries stay.
    void Reset()
    {
        cursor = 0;
        firstFocusableID = lastFocusableID = previousID = nextID = -1;
        containsKeyboardControl = false;
        tabSearchState = 1;
    }
};
