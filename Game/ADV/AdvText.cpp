#include "Game/ADV/AdvText.h"

#include <algorithm>

namespace Zurad
{
String* Concat(std::initializer_list<String*> pieces)
{
    // Paths and messages are short: joined on the stack, copied once into the result.
    constexpr size_t kStackUnits = 512;
    size_t length = 0;
    for (String* piece : pieces)
        length += View(piece).size();
    char16_t stackUnits[kStackUnits];
    std::u16string heapUnits;
    char16_t* out = stackUnits;
    if (length > kStackUnits)
    {
        heapUnits.resize(length);
        out = heapUnits.data();
    }
    size_t at = 0;
    for (String* piece : pieces)
    {
        std::u16string_view text = View(piece);
        std::copy(text.begin(), text.end(), out + at);
        at += text.size();
    }
    return Str(std::u16string_view(out, length));
}
} // namespace Zurad
