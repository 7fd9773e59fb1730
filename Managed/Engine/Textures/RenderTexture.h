/*
 * Wraps the engine's render textures, either constructed by script or borrowed as temporaries.
 * Members forward to the bindings in RenderTextureCalls, with the object as first argument where
 * the call concerns one texture. The active target is state shared by all code that draws or reads
 * back, so whoever changes it affects the others. The colour space query at the end serves the
 * constructor.
 */
#pragma once

// RovedEngine.RenderTexture: a texture the cameras and scripts draw into (the
// character runtime draws its models into temporary ones), and
// RovedEngine.QualitySettings, the colour space the textures are drawn in.

#include "Managed/Engine/Graphics/DeviceQueries.h"
#include "Managed/Engine/Textures/Texture.h"

#include <cstdint>

namespace RovedEngine
{
// The colour format of a render texture (0 ARGB32, 1 depth, 2 ARGBHalf, ...).
enum class RenderTextureFormat : int32_t
{
    ARGB32 = 0,
    Depth = 1,
    ARGBHalf = 2,
    // The value is passed to the engine unchanged, so the gap after 2 must not be closed by
    // renumbering.
    Default = 7,
};
void Describe(ri2var::ClassBuilder<RenderTextureFormat>& c);

// Whether a render texture reads and writes as sRGB: by the colour space, never or always.
enum class RenderTextureReadWrite : int32_t
{
    Default = 0,
    Linear = 1,
    sRGB = 2,
};
void Describe(ri2var::ClassBuilder<RenderTextureReadWrite>& c);

// Declared ahead because the bindings name the type in their signatures, while the inline members
// of the full type call the bindings.
struct RenderTexture;
namespace RenderTextureCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.RenderTexture::Internal_CreateRenderTexture(RovedEngine.RenderTexture)",
                              void(RenderTexture*)>
    Internal_CreateRenderTexture;
inline constexpr InternalCall<"RovedEngine.RenderTexture::GetTemporary(System.Int32,System.Int32,System.Int32,"
                              "RovedEngine.RenderTextureFormat,RovedEngine.RenderTextureReadWrite,System.Int32)",
                              RenderTexture*(int32_t, int32_t, int32_t, RenderTextureFormat, RenderTextureReadWrite,
                                             int32_t)>
    GetTemporary;
inline constexpr InternalCall<"RovedEngine.RenderTexture::ReleaseTemporary(RovedEngine.RenderTexture)",
                              void(RenderTexture*)>
    ReleaseTemporary;
inline constexpr InternalCall<"RovedEngine.RenderTexture::Internal_GetWidth(RovedEngine.RenderTexture)",
                              int32_t(RenderTexture*)>
    Internal_GetWidth;
inline constexpr InternalCall<"RovedEngine.RenderTexture::Internal_SetWidth(RovedEngine.RenderTexture,System.Int32)",
                              void(RenderTexture*, int32_t)>
    Internal_SetWidth;
inline constexpr InternalCall<"RovedEngine.RenderTexture::Internal_GetHeight(RovedEngine.RenderTexture)",
                              int32_t(RenderTexture*)>
    Internal_GetHeight;
inline constexpr InternalCall<"RovedEngine.RenderTexture::Internal_SetHeight(RovedEngine.RenderTexture,System.Int32)",
                              void(RenderTexture*, int32_t)>
    Internal_SetHeight;
inline constexpr InternalCall<"RovedEngine.RenderTexture::Internal_SetSRGBReadWrite(RovedEngine.RenderTexture,"
                              "System.Boolean)",
                              void(RenderTexture*, bool)>
    Internal_SetSRGBReadWrite;
// The managed signature lists only the depth, since the method belongs to an instance there. The
// C++ type still takes that instance first.
inline constexpr InternalCall<"RovedEngine.RenderTexture::set_depth(System.Int32)", void(RenderTexture*, int32_t)>
    set_depth;
inline constexpr InternalCall<"RovedEngine.RenderTexture::set_format(RovedEngine.RenderTextureFormat)",
                              void(RenderTexture*, RenderTextureFormat)>
    set_format;
inline constexpr InternalCall<"RovedEngine.RenderTexture::INTERNAL_CALL_Create(RovedEngine.RenderTexture)",
                              bool(RenderTexture*)>
    INTERNAL_CALL_Create;
inline constexpr InternalCall<"RovedEngine.RenderTexture::DiscardContents(System.Boolean,System.Boolean)",
                              void(RenderTexture*, bool, bool)>
    DiscardContents;
// Static in managed code, so neither this call nor set_active has an instance argument;
// set_active's texture is the new value.
inline constexpr InternalCall<"RovedEngine.RenderTexture::get_active()", RenderTexture*()> get_active;
inline constexpr InternalCall<"RovedEngine.RenderTexture::set_active(RovedEngine.RenderTexture)", void(RenderTexture*)>
    set_active;
} // namespace RenderTextureCalls

struct RenderTexture : Texture
{
    // Made and bound at once; sRGB read-write only under the linear colour space.
    void Ctor(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format);

    // A texture obtained here is handed back through ReleaseTemporary.
    static RenderTexture* GetTemporary(int32_t width, int32_t height, int32_t depthBuffer, RenderTextureFormat format,
                                       RenderTextureReadWrite readWrite, int32_t antiAliasing)
    {
        // The namespace must be spelled out. A bare GetTemporary with six arguments would find
        // this same member and recurse without end.
        return RenderTextureCalls::GetTemporary(width, height, depthBuffer, format, readWrite, antiAliasing);
    }
    static RenderTexture* GetTemporary(int32_t width, int32_t height, int32_t depthBuffer, RenderTextureFormat format,
                                       RenderTextureReadWrite readWrite)
    {
        // Fixes antiAliasing at 1. A request for 256, 256, 24, ARGB32, Linear becomes the
        // six-argument call with 1 at the end.
        return GetTemporary(width, height, depthBuffer, format, readWrite, 1);
    }
    // Takes the pointer by value, so the caller's variable still points at the texture afterwards
    // and must not be used for drawing any more.
    static void ReleaseTemporary(RenderTexture* texture) { RenderTextureCalls::ReleaseTemporary(texture); }

    // Hides the getter of Texture rather than overriding it in the C++ sense. Code that holds a
    // Texture pointer needs CallVirtual to arrive here; a plain call would use the base binding.
    int32_t get_width() { return RenderTextureCalls::Internal_GetWidth(this); }
    // Hides Texture::set_width, which throws. The static type decides: through a RenderTexture
    // pointer the width is set, through a Texture pointer the same call throws. The same goes for
    // set_height.
    void set_width(int32_t value) { RenderTextureCalls::Internal_SetWidth(this, value); }
    int32_t get_height() { return RenderTextureCalls::Internal_GetHeight(this); }
    void set_height(int32_t value) { RenderTextureCalls::Internal_SetHeight(this, value); }
    // Bits of the depth buffer: 0 or less none, up to 16 a 16-bit one, more a 24-bit one with stencil.
    void set_depth(int32_t bits) { RenderTextureCalls::set_depth(this, bits); }
    void set_format(RenderTextureFormat value) { RenderTextureCalls::set_format(this, value); }
    // Passes on the engine's success flag, which the caller has to check.
    bool Create() { return RenderTextureCalls::INTERNAL_CALL_Create(this); }
    // Two flags of the same type side by side: (true, false) names the colour contents alone,
    // (false, true) the depth alone.
    void DiscardContents(bool color, bool depth) { RenderTextureCalls::DiscardContents(this, color, depth); }
    // The texture drawn into; null is the screen.
    static RenderTexture* get_active() { return RenderTextureCalls::get_active(); }
    // Texture2D::ReadPixels copies from the active target, so the texture to be read is set here
    // beforehand. Keep the value of get_active first and set it again afterwards, or later drawing
    // goes to the wrong target.
    static void set_active(RenderTexture* value) { RenderTextureCalls::set_active(value); }

    static void Describe(ri2var::ClassBuilder<RenderTexture>& c);
};

// Defined after RenderTexture, so a member that uses it, such as the constructor, needs its body
// outside that class.
struct QualitySettings : System::Object
{
    // 0 gamma, 1 linear.
    static int32_t get_activeColorSpace() { return QualitySettingsCalls::get_activeColorSpace(); }

    static void Describe(ri2var::ClassBuilder<QualitySettings>& c);
};
} // namespace RovedEngine
