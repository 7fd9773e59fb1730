#pragma once

// RovedEngine.Texture: the base of the engine's textures; its size and sampling.

#include "Managed/Engine/Object.h"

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
} // namespace TextureCalls

struct Texture : Object
{
    // The data's size in pixels.
    int32_t get_width() { return TextureCalls::Internal_GetWidth(this); }
    int32_t get_height() { return TextureCalls::Internal_GetHeight(this); }
    void set_filterMode(FilterMode value) { TextureCalls::set_filterMode(this, value); }
    // 0 to 16; 0 and 1 turn anisotropic filtering off.
    void set_anisoLevel(int32_t value) { TextureCalls::set_anisoLevel(this, value); }

    static void Describe(ri2var::ClassBuilder<Texture>& c);
};
} // namespace RovedEngine
