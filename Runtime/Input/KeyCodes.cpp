/*
 * Translates between key codes and key names. A fixed table indexed by code is built on first use
 * and serves KeyToString directly; BuildKeyNameMap derives the reverse map from it. StringToKey
 * uses that map while it exists and otherwise scans the table, so lookups work before the map is
 * built and after it is freed.
 */
#include "Runtime/Input/KeyCodes.h"

#include "Runtime/Core/Allocator/LabelledStlAllocator.h"
#include "Runtime/Core/Allocator/Memory.h"

#include <array>
#include <cstdio>
#include <map>

namespace
{
using KeyNameTable = std::array<std::string, kKeyCodeCount>;

// List order decides the codes: starting at 32, "space" gets 32, "!" 33 and "$" 36. Inserting a
// name shifts all those after it.
void NameRange(KeyNameTable& table, int32_t first, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        table[first++] = name;
}

void NameSingleCharacters(KeyNameTable& table, int32_t first, int32_t last)
{
    for (int32_t code = first; code <= last; ++code)
        table[code] = std::string(1, char(code));
}

std::string Formatted(const char* format, int32_t a, int32_t b = 0)
{
    char text[32];
    std::snprintf(text, sizeof(text), format, a, b);
    return text;
}

// Codes given no name here keep an empty string, which KeyToString returns and BuildKeyNameMap
// skips.
KeyNameTable MakeKeyNameTable()
{
    KeyNameTable table;
    table[8] = "backspace";
    table[9] = "tab";
    table[12] = "clear";
    table[13] = "return";
    table[19] = "pause";
    table[27] = "escape";
    NameRange(table, 32, {"space", "!", "\"", "#", "$"});
    NameSingleCharacters(table, 38, 64); // "&" through the digits to "@"
    NameSingleCharacters(table, 91, 96); // "[" "\" "]" "^" "_" "`"
    NameSingleCharacters(table, 97, 122);
    table[127] = "delete";
    for (int32_t i = 0; i < 96; ++i)
        table[160 + i] = Formatted("world %d", i);
    for (int32_t i = 0; i < 10; ++i)
        table[256 + i] = Formatted("[%d]", i);
    NameRange(table, 266, {"[.]", "[/]", "[*]", "[-]", "[+]"});
    NameRange(table, 271,
              {"enter", "equals", "up", "down", "right", "left", "insert", "home", "end", "page up", "page down"});
    // Codes 282 to 296 become "f1" to "f15".
    for (int32_t i = 0; i < 15; ++i)
        table[282 + i] = Formatted("f%d", i + 1);
    NameRange(table, 300, {"numlock",     "caps lock", "scroll lock", "right shift", "left shift",   "right ctrl",
                           "left ctrl",   "right alt", "left alt",    "right cmd",   "left cmd",     "left super",
                           "right super", "alt gr",    "compose",     "help",        "print screen", "sys req",
                           "break",       "menu",      "power",       "euro",        "undo"});
    for (int32_t i = 0; i < kMouseButtonKeyCount; ++i)
        table[kFirstMouseButtonKey + i] = Formatted("mouse %d", i);
    for (int32_t i = 0; i < kButtonsPerJoystick; ++i)
        table[kFirstAnyJoystickButtonKey + i] = Formatted("joystick button %d", i);
    for (int32_t joystick = 1; joystick <= 11; ++joystick)
    {
        // Joysticks count from 1 but their blocks from 0: joystick 2, button 3 is
        // kFirstJoystickButtonKey + kButtonsPerJoystick + 3.
        for (int32_t button = 0; button < kButtonsPerJoystick; ++button)
            table[kFirstJoystickButtonKey + kButtonsPerJoystick * (joystick - 1) + button] =
                Formatted("joystick %d button %d", joystick, button);
    }
    return table;
}

const KeyNameTable& GetKeyNameTable()
{
    // A function-local static is ready for callers that run during program start, whatever the
    // order of static initialisation.
    static const KeyNameTable table = MakeKeyNameTable();
    return table;
}

using KeyNameMap =
    std::map<std::string, int32_t, std::less<>, LabelledStlAllocator<std::pair<const std::string, int32_t>>>;

// Null is a valid state and means that no map is built.
KeyNameMap* gKeyNameMap;
} // namespace

std::string KeyToString(int32_t key)
{
    if (!IsValidKeyCode(key))
        return std::string();
    return GetKeyNameTable()[key];
}

// An unknown name gives the same result as an empty one, kNoKey, so callers cannot tell the two
// apart.
int32_t StringToKey(const std::string& name)
{
    if (name.empty())
        return kNoKey;
    if (gKeyNameMap != nullptr)
    {
        auto found = gKeyNameMap->find(name);
        return found != gKeyNameMap->end() ? found->second : kNoKey;
    }
    const KeyNameTable& table = GetKeyNameTable();
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
    {
        if (table[code] == name)
            return code;
    }
    return kNoKey;
}

void BuildKeyNameMap()
{
    if (gKeyNameMap != nullptr)
        return;
    gKeyNameMap = NewWithLabel<KeyNameMap>(kMemResource, KeyNameMap::allocator_type(kMemResource));
    const KeyNameTable& table = GetKeyNameTable();
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
    {
        // Codes go in ascending and emplace keeps an existing entry, so a repeated name would map
        // to its lowest code, just as the scan in StringToKey finds it.
        if (!table[code].empty())
            gKeyNameMap->emplace(table[code], code);
    }
}

void FreeKeyNameMap()
{
    DeleteWithLabel(gKeyNameMap, kMemResource);
    // Without this StringToKey would search the freed map, and BuildKeyNameMap would return early
    // instead of building a new one.
    gKeyNameMap = nullptr;
}

bool IsKeyNameMapBuilt()
{
    return gKeyNameMap != nullptr;
}
