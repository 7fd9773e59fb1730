/*
 * Checks the arguments of key and mouse-button queries and forwards valid ones to an InputManager
 * getter. Each public function chooses the getter as a member pointer, and the two helpers share
 * the range check and the call.
 */
#include "Runtime/Input/InputScripting.h"

#include "Runtime/Input/InputManager.h"

namespace
{
using KeyQuery = bool (InputManager::*)(int32_t) const;

std::optional<bool> QueryKeyCode(const InputManager& input, int32_t key, KeyQuery query)
{
    if (!IsValidKeyCode(key))
        return std::nullopt;
    // Key 0 is a valid code, so it answers false instead of the empty result that marks a bad
    // argument.
    if (key == kNoKey)
        return false;
    return (input.*query)(key);
}

// Button 2 asks for key kFirstMouseButtonKey + 2. Without the range check a larger index would
// query keys that are not mouse buttons.
std::optional<bool> QueryMouseButton(const InputManager& input, int32_t button, KeyQuery query)
{
    if (button < 0 || button >= kMouseButtonKeyCount)
        return std::nullopt;
    return (input.*query)(kFirstMouseButtonKey + button);
}
} // namespace

namespace InputScripting
{
std::optional<bool> GetKeyInt(const InputManager& input, int32_t key)
{
    return QueryKeyCode(input, key, &InputManager::GetKey);
}

std::optional<bool> GetKeyDownInt(const InputManager& input, int32_t key)
{
    return QueryKeyCode(input, key, &InputManager::GetKeyDown);
}

std::optional<bool> GetMouseButton(const InputManager& input, int32_t button)
{
    return QueryMouseButton(input, button, &InputManager::GetKey);
}

std::optional<bool> GetMouseButtonDown(const InputManager& input, int32_t button)
{
    return QueryMouseButton(input, button, &InputManager::GetKeyDown);
}

std::optional<bool> GetMouseButtonUp(const InputManager& input, int32_t button)
{
    return QueryMouseButton(input, button, &InputManager::GetKeyUp);
}
} // namespace InputScripting
