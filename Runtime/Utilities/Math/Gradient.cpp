/*
 * Sets up the default gradient and repairs key counts after a read, so that both counts end up
 * between two and eight.
 */
#include "Runtime/Utilities/Math/Gradient.h"

namespace
{
constexpr uint16_t kEndTime = 65535;
}

Gradient::Gradient()
{
    keys[0] = keys[1] = ColorRGBA8(255, 255, 255, 255);
    colorTimes[1] = kEndTime;
    alphaTimes[1] = kEndTime;
}

void Gradient::FixupAfterRead()
{
    // Counts come from files; more keys than slots would index past the arrays.
    if (numColorKeys > kMaxKeys)
        numColorKeys = kMaxKeys;
    if (numAlphaKeys > kMaxKeys)
        numAlphaKeys = kMaxKeys;
    if (numColorKeys < 2)
    {
        numColorKeys = 2;
        // Channels are copied one by one because the alpha of slot 1 belongs to the alpha keys,
        // which may be valid when the colour keys are not.
        keys[1].r = keys[0].r;
        keys[1].g = keys[0].g;
        keys[1].b = keys[0].b;
        colorTimes[0] = 0;
        colorTimes[1] = kEndTime;
    }
    if (numAlphaKeys < 2)
    {
        numAlphaKeys = 2;
        keys[1].a = keys[0].a;
        alphaTimes[0] = 0;
        alphaTimes[1] = kEndTime;
    }
}
