#pragma once

#include <cstdint>
#include <optional>

class InputManager;

// The engine side of the managed RovedEngine.Input calls that check their
// argument. Each returns the answer, or nothing when the argument is out of range;
// the managed binding then raises System.ArgumentException with the text named
// beside the call. The other Input calls map directly onto InputManager: GetAxis,
// GetAxisRaw, GetButtonDown, the pointer position (with z = 0), the scroll delta,
// the IME composition mode, string and cursor position; the application's quit
// call sets the quit request.
namespace InputScripting
{
inline constexpr const char* kInvalidKeyCodeMessage = "Invalid KeyCode enum.";
inline constexpr const char* kInvalidMouseButtonMessage = "Invalid mouse button index.";
inline constexpr bool kTouchSupported = true;

// Key 0 answers false; keys 1-569 ask the manager; others: kInvalidKeyCodeMessage.
std::optional<bool> GetKeyInt(const InputManager& input, int32_t key);
std::optional<bool> GetKeyDownInt(const InputManager& input, int32_t key);

// Buttons 0-6 (keys "mouse 0" to "mouse 6"); others: kInvalidMouseButtonMessage.
std::optional<bool> GetMouseButton(const InputManager& input, int32_t button);
std::optional<bool> GetMouseButtonDown(const InputManager& input, int32_t button);
std::optional<bool> GetMouseButtonUp(const InputManager& input, int32_t button);
} // namespace InputScripting
