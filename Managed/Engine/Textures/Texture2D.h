#pragma once

// RovedEngine.Texture2D: a 2D texture made from script and filled from PNG or
// JPEG bytes.

#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Textures/Texture.h"

namespace RovedEngine
{
// Pixel formats of textures made from script (the engine's format numbers).
enum class TextureFormat : int32_t
{
    Alpha8 = 1,
    ARGB4444 = 2,
    RGB24 = 3,
    RGBA32 = 4,
    ARGB32 = 5,
};
void Describe(ri2var::ClassBuilder<TextureFormat>& c);

struct Texture2D;
namespace Texture2DCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.Texture2D::Internal_Create(RovedEngine.Texture2D,System.Int32,System.Int32,"
                              "RovedEngine.TextureFormat,System.Boolean,System.Boolean,System.IntPtr)",
                              void(Texture2D*, int32_t, int32_t, TextureFormat, bool, bool, void*)>
    Internal_Create;
inline constexpr InternalCall<"RovedEngine.Texture2D::LoadImage(System.Byte[],System.Boolean)",
                              bool(Texture2D*, ri2var::Array<uint8_t>*, bool)>
    LoadImage;
inline constexpr InternalCall<"RovedEngine.Texture2D::get_whiteTexture()", Texture2D*()> get_whiteTexture;
inline constexpr InternalCall<"RovedEngine.Texture2D::SetPixels(System.Int32,System.Int32,System.Int32,System.Int32,"
                              "RovedEngine.Color[],System.Int32)",
                              void(Texture2D*, int32_t, int32_t, int32_t, int32_t, ri2var::Array<Color>*, int32_t)>
    SetPixels;
inline constexpr InternalCall<"RovedEngine.Texture2D::GetPixels32(System.Int32)",
                              ri2var::Array<Color32>*(Texture2D*, int32_t)>
    GetPixels32;
inline constexpr InternalCall<"RovedEngine.Texture2D::SetPixels32(RovedEngine.Color32[],System.Int32)",
                              void(Texture2D*, ri2var::Array<Color32>*, int32_t)>
    SetPixels32;
inline constexpr InternalCall<"RovedEngine.Texture2D::Apply(System.Boolean,System.Boolean)", void(Texture2D*, bool, bool)>
    Apply;
inline constexpr InternalCall<"RovedEngine.Texture2D::INTERNAL_CALL_GetPixelBilinear(RovedEngine.Texture2D,"
                              "System.Single,System.Single,RovedEngine.Color&)",
                              void(Texture2D*, float, float, Color*)>
    INTERNAL_CALL_GetPixelBilinear;
inline constexpr InternalCall<"RovedEngine.Texture2D::get_mipmapCount()", int32_t(Texture2D*)> get_mipmapCount;
inline constexpr InternalCall<"RovedEngine.Texture2D::get_format()", TextureFormat(Texture2D*)> get_format;
inline constexpr InternalCall<"RovedEngine.Texture2D::INTERNAL_CALL_ReadPixels(RovedEngine.Texture2D,RovedEngine.Rect&,"
                              "System.Int32,System.Int32,System.Boolean)",
                              void(Texture2D*, Rect*, int32_t, int32_t, bool)>
    INTERNAL_CALL_ReadPixels;
inline constexpr InternalCall<"RovedEngine.Texture2D::EncodeToPNG()", ri2var::Array<uint8_t>*(Texture2D*)> EncodeToPNG;
} // namespace Texture2DCalls

struct Texture2D : Texture
{
    // ARGB32 with a mip chain.
    void Ctor(int32_t width, int32_t height)
    {
        Texture2DCalls::Internal_Create(this, width, height, TextureFormat::ARGB32, true, false, nullptr);
    }
    void Ctor(int32_t width, int32_t height, TextureFormat format, bool mipmap)
    {
        Texture2DCalls::Internal_Create(this, width, height, format, mipmap, false, nullptr);
    }
    // Replaces the size, format and pixels with the decoded PNG or JPEG bytes.
    bool LoadImage(ri2var::Array<uint8_t>* data) { return LoadImage(data, false); }
    bool LoadImage(ri2var::Array<uint8_t>* data, bool markNonReadable)
    {
        return Texture2DCalls::LoadImage(this, data, markNonReadable);
    }

    // The colours, row by row from the bottom, into the whole of mip level 0.
    void SetPixels(ri2var::Array<Color>* colors) { SetPixels(colors, 0); }
    void SetPixels(ri2var::Array<Color>* colors, int32_t miplevel);
    // The colours, row by row from the bottom, into the block at (x, y) of the level.
    void SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, ri2var::Array<Color>* colors,
                   int32_t miplevel)
    {
        Texture2DCalls::SetPixels(this, x, y, blockWidth, blockHeight, colors, miplevel);
    }
    // Uploads the pixels set since the last upload.
    // The pixels of a mip level, row 0 at the bottom.
    ri2var::Array<Color32>* GetPixels32(int32_t mip = 0) { return Texture2DCalls::GetPixels32(this, mip); }
    void SetPixels32(ri2var::Array<Color32>* colors, int32_t mip = 0) { Texture2DCalls::SetPixels32(this, colors, mip); }
    void Apply() { Apply(true, false); }
    void Apply(bool updateMipmaps, bool makeNoLongerReadable)
    {
        Texture2DCalls::Apply(this, updateMipmaps, makeNoLongerReadable);
    }

    // The filtered colour at normalised coordinates; RovedException for a texture
    // whose pixels are not kept for scripts.
    Color GetPixelBilinear(float u, float v)
    {
        Color color{};
        Texture2DCalls::INTERNAL_CALL_GetPixelBilinear(this, u, v, &color);
        return color;
    }

    int32_t get_mipmapCount() { return Texture2DCalls::get_mipmapCount(this); }
    TextureFormat get_format() { return Texture2DCalls::get_format(this); }
    // Copies a rectangle of the active render target into the pixels at (destX, destY).
    void ReadPixels(Rect source, int32_t destX, int32_t destY)
    {
        Texture2DCalls::INTERNAL_CALL_ReadPixels(this, &source, destX, destY, true);
    }
    // The pixels as PNG file bytes; null when encoding fails.
    ri2var::Array<uint8_t>* EncodeToPNG() { return Texture2DCalls::EncodeToPNG(this); }

    // The engine's shared opaque white texture.
    static Texture2D* get_whiteTexture() { return Texture2DCalls::get_whiteTexture(); }

    static void Describe(ri2var::ClassBuilder<Texture2D>& c);
};
} // namespace RovedEngine
