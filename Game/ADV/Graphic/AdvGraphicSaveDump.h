#pragma once

// The graphic save buffer as text, read without an engine: for each object its
// name, layer, graphic, transform, colours, endless tweens and kind state (the
// current layout), or the layers and sprites of the two older layouts. A buffer
// that ends early, holds a record of an unknown kind or bytes after its last
// object ends the text with an "error:" line; reading never goes past the end.
//
// The buffer does not say which kind each object is (the game knows it from the
// graphic's settings): each object's kind state is read as the sprite and model
// kinds write it (a version alone) or as a layout added below, and the reading
// taken is the one under which the whole buffer reads to its end. Where none
// does, the text is the reading that read the most objects whole (and of those
// the one that got furthest).

#include "Game/ADV/File/BinaryUtil.h"

#include <string>
#include <vector>

namespace Zurad::AdvGraphicSaveDump
{
// The fields a kind writes after its kind-state version (an int 0), in order.
struct KindStateField
{
    enum class Type
    {
        kInt,
        kText,
    };
    Type type;
    const char* name;
};
struct KindStateLayout
{
    const char* kind;
    std::vector<KindStateField> fields;
};
// A kind whose state carries fields; its module adds it (once) before dumping.
void AddKindStateLayout(const KindStateLayout& layout);

std::string Describe(ByteArray* buffer);
} // namespace Zurad::AdvGraphicSaveDump
