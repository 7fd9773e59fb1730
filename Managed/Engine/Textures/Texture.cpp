/*
 * Registers the texture types with the runtime and holds the texture code that is more than a
 * forwarded call. The base size setters refuse every value, and the whole-level SetPixels works
 * out the block size that its engine call needs.
 */
#include "Managed/Engine/Textures/Texture.h"

#include "Managed/Engine/Textures/Texture2D.h"

#include <algorithm>

using namespace ri2var;

namespace RovedEngine
{
void Texture::Describe(ClassBuilder<Texture>& c)
{
    using Self = Texture;
    // The size getters are virtual so that a derived texture can answer with its own size;
    // SetPixels below relies on that dispatch.
    c.Name("RovedEngine", "Texture")
        .Parent<Object>()
        .RI2VAR_VIRTUAL(get_width)
        .RI2VAR_METHOD(set_width)
        .RI2VAR_VIRTUAL(get_height)
        .RI2VAR_METHOD(set_height)
        .RI2VAR_METHOD(set_filterMode)
        .RI2VAR_METHOD(set_anisoLevel)
        .RI2VAR_METHOD(get_wrapMode)
        .RI2VAR_METHOD(set_wrapMode)
        .RI2VAR_METHOD(get_texelSize);
}

namespace
{
constexpr char kReadOnlySizeMessage[] = "A texture's width and height are those of its data and cannot be assigned";
}

// The parameter is unnamed because the value plays no part: even assigning the current width
// throws.
void Texture::set_width(int32_t)
{
    ri2var::Throw<System::Exception>(kReadOnlySizeMessage);
}

void Texture::set_height(int32_t)
{
    ri2var::Throw<System::Exception>(kReadOnlySizeMessage);
}

void Describe(ClassBuilder<TextureWrapMode>& c)
{
    c.Name("RovedEngine", "TextureWrapMode");
}

void Describe(ClassBuilder<FilterMode>& c)
{
    c.Name("RovedEngine", "FilterMode");
}

void Describe(ClassBuilder<TextureFormat>& c)
{
    c.Name("RovedEngine", "TextureFormat");
}

void Texture2D::SetPixels(ri2var::Array<Color>* colors, int32_t miplevel)
{
    // The shift count wraps at 32, as the managed shift operator's does.
    const int32_t shift = miplevel & 31;
    // Each level halves the size, and no side drops below 1. For 256 x 64 at level 7, 256 >> 7
    // gives 2, while 64 >> 7 gives 0 and is raised to 1.
    const int32_t width = std::max(CallVirtual<&Texture::get_width>(this) >> shift, 1);
    const int32_t height = std::max(CallVirtual<&Texture::get_height>(this) >> shift, 1);
    // The block starts at (0, 0) and covers the level. The engine gets miplevel itself, not the
    // wrapped shift.
    Texture2DCalls::SetPixels(this, 0, 0, width, height, colors, miplevel);
}

void Texture2D::Describe(ClassBuilder<Texture2D>& c)
{
    using Self = Texture2D;
    // Overloaded members are listed with their full signatures, since the name alone would not
    // tell which one is meant.
    c.Name("RovedEngine", "Texture2D")
        .Parent<Texture>()
        .Constructor<Overload<Self, void(int32_t, int32_t)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(int32_t, int32_t, TextureFormat, bool)>(&Self::Ctor)>()
        .RI2VAR_OVERLOAD(LoadImage, bool(ri2var::Array<uint8_t>*))
        .RI2VAR_OVERLOAD(LoadImage, bool(ri2var::Array<uint8_t>*, bool))
        .RI2VAR_OVERLOAD(SetPixels, void(ri2var::Array<Color>*))
        .RI2VAR_OVERLOAD(SetPixels, void(ri2var::Array<Color>*, int32_t))
        .RI2VAR_OVERLOAD(SetPixels, void(int32_t, int32_t, int32_t, int32_t, ri2var::Array<Color>*, int32_t))
        .RI2VAR_OVERLOAD(Apply, void())
        .RI2VAR_OVERLOAD(Apply, void(bool, bool))
        .RI2VAR_METHOD(get_mipmapCount)
        .RI2VAR_METHOD(get_format)
        .RI2VAR_METHOD(ReadPixels)
        .RI2VAR_METHOD(EncodeToPNG)
        .RI2VAR_METHOD(get_whiteTexture)
        .RI2VAR_METHOD(GetPixelBilinear);
}
} // namespace RovedEngine
