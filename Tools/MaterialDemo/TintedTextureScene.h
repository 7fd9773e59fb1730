#pragma once

#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Math/Color.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One frame drawn the way the engine draws with a material: a shader made from
// text with GLSL programs, a material holding a colour and a texture decoded from
// PNG or JPEG bytes, a full-screen quad in immediate mode into a render texture,
// read back into a texture and encoded as PNG. Each output pixel is the texel
// times the colour.

// The shader: `_MainTex` sampled at the quad's texture coordinates, times `_Color`.
const char* GetTintedTextureShaderText();

struct TintedTextureFrame
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<ColorRGBA8> pixels; // rows bottom first
    dynamic_array<uint8_t> png;
};

// Needs the texture and shader classes registered and an OpenGL ES device as the
// current device. A size of 0 takes the image's. False, with the reason in error,
// when the image does not decode, the shader does not build or the frame cannot
// be drawn or read.
bool DrawTintedTexture(const void* imageBytes, size_t imageSize, const ColorRGBAf& tint, int32_t width, int32_t height,
                       TintedTextureFrame& frame, std::string& error);
