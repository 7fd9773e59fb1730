#pragma once

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <cstdint>

class ShaderPropertySheet;

// What every pass application gets: the keywords to apply, the global sheet and
// two flags. It lives beside the keywords and the property sheets it is made of,
// so that the camera and the lighting code can reach it without building on the
// shader runtime (which itself builds on them).
struct ShaderPassContext
{
    ShaderKeywordSet keywords;
    ShaderPropertySheet* globalProperties = nullptr;
    bool passStencil = true;
    bool jobifiedRendering = false;

    // The texture (by instance ID) in the global sheet, tiling (1, 1) and offset
    // (0, 0), with its texel-size companions. Defined with the grab passes in the
    // shader runtime, which resolves textures; only code on that runtime calls it.
    void SetTextureProperty(FastPropertyName name, int32_t textureInstanceID);
};
// The process's context (graphics initialisation to shutdown).
ShaderPassContext& GetDefaultPassContext();
