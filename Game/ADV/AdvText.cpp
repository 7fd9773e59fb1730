/*
 * Joins managed strings by reading the pieces through View, whose null check makes "ab", null, "c"
 * give "abc".
 */
#include "Game/ADV/AdvText.h"

namespace Zurad
{
String* Concat(std::initializer_list<String*> pieces)
{
    return ri2var::StringNewJoined(pieces, View);
}
} // namespace Zurad
