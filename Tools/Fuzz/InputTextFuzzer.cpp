#include "Classes/Shell/UI/KeyboardDelegate.h"
#include "External/UIKit/UIInputScript.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// libFuzzer target over the text the player takes from outside while it runs:
// the headless input script (statements, numbers, typed text) and the typed text
// the keyboard tests for emoji, which arrives as arbitrary bytes.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    UIInputScript script;
    std::string error;
    if (script.Add(text, error))
    {
        for (const UIInputScript::Event& event : script.Events())
            if (event.system == UISystemEvent::KeyboardType)
                ContainsEmoji(event.url);
    }
    ContainsEmoji(text);
    return 0;
}
