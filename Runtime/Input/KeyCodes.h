#pragma once

#include <cstdint>
#include <string>

// Key codes index a fixed table of 570 key names: keyboard keys, mouse buttons
// 323-329, buttons of any joystick 330-349 and buttons 0-19 of joysticks 1-11 from
// 350 on. Code 0 means "no key"; codes without a key have the empty name.
inline constexpr int32_t kKeyCodeCount = 570;
inline constexpr int32_t kNoKey = 0;
inline constexpr int32_t kFirstMouseButtonKey = 323;
inline constexpr int32_t kMouseButtonKeyCount = 7;
inline constexpr int32_t kFirstAnyJoystickButtonKey = 330;
inline constexpr int32_t kFirstJoystickButtonKey = 350;
inline constexpr int32_t kButtonsPerJoystick = 20;

inline bool IsValidKeyCode(int32_t key)
{
    return uint32_t(key) < uint32_t(kKeyCodeCount);
}

// The table name of a code; "" for codes without a key and for codes outside 0-569.
std::string KeyToString(int32_t key);

// The code of an exact (case-sensitive) key name; 0 for the empty name and for
// names not in the table.
int32_t StringToKey(const std::string& name);

// The process-wide map from key names to codes. The input manager's class
// initialiser builds it (once) and its cleanup frees it; lookups made while it is
// absent search the table instead.
void BuildKeyNameMap();
void FreeKeyNameMap();
bool IsKeyNameMapBuilt();
