/*
 * Turns key usages and mouse reports into key states and scroll on the input manager. Keys pass
 * straight through a lookup table built on first use. Mouse reports are compared with the buttons
 * of the previous report, so only changes reach the input manager, while wheel turns add up in a
 * shared pointer state. The frame step then hands over the sum and clears it, so it has to run
 * once per frame after the reports.
 */
#include "Runtime/iPhone/HardwareInput.h"

#include "External/UIKit/UIKitBackend.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"

#include <array>
#include <cstdio>

namespace
{
// ---- Key codes ----
// The keyboard page's usages and the names of their engine keys.
struct UsageName
{
    int32_t usage;
    const char* name;
};

constexpr UsageName kNamedUsages[] = {
    {0x28, "return"},      {0x29, "escape"},      {0x2A, "backspace"},
    {0x2B, "tab"},         {0x2C, "space"},       {0x2D, "-"},
    {0x2E, "="},           {0x2F, "["},           {0x30, "]"},
    {0x31, "\\"},          {0x33, ";"},           {0x34, "'"},
    {0x35, "`"},           {0x36, ","},           {0x37, "."},
    {0x38, "/"},           {0x39, "caps lock"},   {0x46, "print screen"},
    {0x47, "scroll lock"}, {0x48, "pause"},       {0x49, "insert"},
    {0x4A, "home"},        {0x4B, "page up"},     {0x4C, "delete"},
    {0x4D, "end"},         {0x4E, "page down"},   {0x4F, "right"},
    {0x50, "left"},        {0x51, "down"},        {0x52, "up"},
    {0x53, "numlock"},     {0x54, "[/]"},         {0x55, "[*]"},
    {0x56, "[-]"},         {0x57, "[+]"},         {0x58, "enter"},
    {0x62, "[0]"},         {0x63, "[.]"},         {0x65, "menu"},
    {0x66, "power"},       {0x67, "equals"},      {0x75, "help"},
    {0x7A, "undo"},        {0x9A, "sys req"},     {0xE0, "left ctrl"},
    {0xE1, "left shift"},  {0xE2, "left alt"},    {0xE3, "left cmd"},
    {0xE4, "right ctrl"},  {0xE5, "right shift"}, {0xE6, "right alt"},
    {0xE7, "right cmd"},
};

// One past the highest usage in the table, 0xE7 for "right cmd". A named usage at or above this
// would be written outside the array, so raise it together with the list.
constexpr int32_t kUsageCount = 0xE8;

// Built once, at the first key (its names are looked up then).
const std::array<int32_t, kUsageCount>& UsageKeyCodes()
{
    static const std::array<int32_t, kUsageCount> codes = []
    {
        // Starts all zero, so a usage that no line below fills, such as 0x32, stays without a key.
        std::array<int32_t, kUsageCount> table{};
        const auto name = [&](int32_t usage, const char* format, int32_t number)
        {
            // The longest names made here, such as "[0]" and "f15", take three characters and the
            // terminator.
            char key[8];
            std::snprintf(key, sizeof(key), format, number);
            table[size_t(usage)] = StringToKey(key);
        };
        // Letters are consecutive: 0x04 gives "a" and 0x04 + 25 = 0x1D gives "z".
        for (int32_t letter = 0; letter < 26; ++letter)
            name(0x04 + letter, "%c", 'a' + letter);
        // The digit row runs 1 to 9, then 0; so does the keypad's.
        for (int32_t digit = 1; digit <= 10; ++digit)
        {
            // Digit 1 lands on 0x1E as "1"; digit 10 lands on 0x27, where 10 % 10 makes it "0". On
            // the keypad the same steps give 0x59 "[1]" up to 0x62 "[0]".
            name(0x1D + digit, "%d", digit % 10);
            name(0x58 + digit, "[%d]", digit % 10);
        }
        // Two runs, because the usages are not contiguous: f1 to f12 fill 0x3A to 0x45, and f13 to
        // f15 fill 0x68 to 0x6A.
        for (int32_t function = 1; function <= 12; ++function)
            name(0x39 + function, "f%d", function);
        for (int32_t function = 13; function <= 15; ++function)
            name(0x68 + function - 13, "f%d", function);
        for (const UsageName& usage : kNamedUsages)
            table[size_t(usage.usage)] = StringToKey(usage.name);
        return table;
    }();
    return codes;
}

// ---- Mouse ----
struct PointerState
{
    uint32_t buttons = 0;
    float scrollX = 0, scrollY = 0;
};

PointerState gPointer;

// The mouse buttons after the primary one, which is a finger.
constexpr struct
{
    uint32_t mask;
    int32_t button;
} kOtherButtons[] = {{UIEventButtonMaskSecondary, 1}, {UIEventButtonMaskTertiary, 2}};
} // namespace

int32_t KeyCodeForHIDUsage(int32_t hidUsage)
{
    // The range check comes first, so a negative or too large usage never indexes the table.
    return hidUsage >= 0 && hidUsage < kUsageCount ? UsageKeyCodes()[size_t(hidUsage)] : kNoKey;
}

void HandleHardwareKey(int32_t hidUsage, bool down)
{
    const int32_t key = KeyCodeForHIDUsage(hidUsage);
    InputManager* input = GetInputManager();
    if (key != kNoKey && input != nullptr)
        input->SetKeyState(key, down);
}

void HandleHardwarePointer(uint32_t buttonMask, float scrollX, float scrollY)
{
    InputManager* input = GetInputManager();
    for (const auto& other : kOtherButtons)
    {
        // Only a difference from the last report sets a key, so a report that merely turns the
        // wheel leaves held buttons alone.
        const bool held = (buttonMask & other.mask) != 0;
        if (input != nullptr && held != ((gPointer.buttons & other.mask) != 0))
            input->SetKeyState(kFirstMouseButtonKey + other.button, held);
    }
    gPointer.buttons = buttonMask;
    // Several reports can arrive within one frame: turns of 1 and 0.5 leave 1.5 for the frame
    // step.
    gPointer.scrollX += scrollX;
    gPointer.scrollY += scrollY;
}

void UpdateHardwareInputForFrame()
{
    if (gPointer.scrollX == 0 && gPointer.scrollY == 0)
        return;
    if (InputManager* input = GetInputManager())
        input->SetScrollDelta(Vector2f{gPointer.scrollX, gPointer.scrollY});
    // Cleared after the hand-over so that the same turn is not counted again next frame.
    gPointer.scrollX = gPointer.scrollY = 0;
}

void ResetHardwareInput()
{
    // Forgets the state only; no key release is sent to the input manager.
    gPointer = PointerState{};
}
