#include "Game/ADV/AdvText.h"

namespace Zurad
{
String* Concat(std::initializer_list<String*> pieces)
{
    std::u16string joined;
    for (String* piece : pieces)
        joined += View(piece);
    return Str(std::u16string_view(joined));
}
} // namespace Zurad
