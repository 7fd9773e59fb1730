#pragma once

// The graphic save buffer as text, read without an engine: for each object its
// name, layer, graphic, transform, colours, endless tweens and kind state (the
// current layout), or the layers and sprites of the two older layouts. A buffer
// that ends early or holds a record of an unknown kind ends the text with an
// "error:" line; reading never goes past the end.

#include "Game/ADV/File/BinaryUtil.h"

#include <string>

namespace Zurad::AdvGraphicSaveDump
{
std::string Describe(ByteArray* buffer);
} // namespace Zurad::AdvGraphicSaveDump
