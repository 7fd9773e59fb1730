#pragma once

// RovedEngine.Texture: the base of the engine's textures; its size and sampling.

#include "Managed/Engine/BaseClasses/Object.h"
#include "Managed/Engine/Math/Vector2.h"

namespace RovedEngine
{
struct Texture;

// How a texture is sampled between texels.
enum class FilterMode : int32_t
{
    Point = 0,
    Bilinear = 1,
    Trilinear = 2,
};
void Describe(ri2var::ClassBuilder<FilterMode>& c);

// What sampling does beyond the texture's edges.
enum class TextureWrapMode : int32_t
{
    Repeat = 0,
    Clamp = 1,
};
void Describe(ri2var::ClassBuilder<TextureWrapMode>& c);

namespace TextureCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.Texture::Internal_GetWidth(RovedEngine.Texture)", int32_t(Texture*)>
    Internal_GetWidth;
inline constexpr InternalCall<"RovedEngine.Texture::Internal_GetHeight(RovedEngine.Texture)", int32_t(Texture*)>
    Internal_GetHeight;
inline constexpr InternalCall<"RovedEngine.Texture::set_filterMode(RovedEngine.FilterMode)", void(Texture*, FilterMode)>
    set_filterMode;
inline constexpr InternalCall<"RovedEngine.Texture::set_anisoLevel(System.Int32)", void(Texture*, int32_t)>
    set_anisoLevel;
inline constexpr InternalCall<"RovedEngine.Texture::get_wrapMode()", TextureWrapMode(Texture*)> get_wrapMode;
inline constexpr InternalCall<"RovedEngine.Texture::set_wrapMode(RovedEngine.TextureWrapMode)",
                              void(Texture*, TextureWrapMode)>
    set_wrapMode;
inline constexpr InternalCall<"RovedEngine.Texture::INTERNAL_get_texelSize(RovedEngine.Vector2&)",
                              void(Texture*, Vector2*)>
    INTERNAL_get_texelSize;
} // namespace TextureCalls

struct Texture : Object
{
    // The data's size in pixels.
    int32_t get_width() { return TextureCalls::Internal_GetWidth(this); }
    int32_t get_height() { return TextureCalls::Internal_GetHeight(this); }
    // The size is the data's: assigning it always throws.
    void set_width(int32_t value);
    void set_height(int32_t value);
    void set_filterMode(FilterMode value) { TextureCalls::set_filterMode(this, value); }
    // 0 to 16; 0 and 1 turn anisotropic filtering off.
    void set_anisoLevel(int32_t value) { TextureCalls::set_anisoLevel(this, value); }
    TextureWrapMode get_wrapMode() { return TextureCalls::get_wrapMode(this); }
    void set_wrapMode(TextureWrapMode value) { TextureCalls::set_wrapMode(this, value); }
    // 1 / width and 1 / height in texture coordinates.
    Vector2 get_texelSize()
    {
        Vector2 size{};
        TextureCalls::INTERNAL_get_texelSize(this, &size);
        return size;
    }

    static void Describe(ri2var::ClassBuilder<Texture>& c);
};
} // namespace RovedEngine
