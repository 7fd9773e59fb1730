#pragma once

// RovedEngine.Texture: the base of the engine's textures; its size.

#include "Managed/Engine/Object.h"

namespace RovedEngine
{
struct Texture;
namespace TextureCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.Texture::Internal_GetWidth(RovedEngine.Texture)", int32_t(Texture*)>
    Internal_GetWidth;
inline constexpr InternalCall<"RovedEngine.Texture::Internal_GetHeight(RovedEngine.Texture)", int32_t(Texture*)>
    Internal_GetHeight;
} // namespace TextureCalls

struct Texture : Object
{
    // The data's size in pixels.
    int32_t get_width() { return TextureCalls::Internal_GetWidth(this); }
    int32_t get_height() { return TextureCalls::Internal_GetHeight(this); }

    static void Describe(ri2var::ClassBuilder<Texture>& c);
};
} // namespace RovedEngine
