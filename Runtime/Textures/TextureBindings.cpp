// Internal calls of RovedEngine.Texture and RovedEngine.Texture2D: the size and
// sampling of a texture, textures made from script and image bytes loaded into them,
// the shared white texture.

#include "Runtime/Textures/TextureBindings.h"
#include "Managed/Engine/Textures/Texture2D.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <cstring>

namespace
{
// Cleared for the rest of the run once a download filled a texture without the
// site's permission: from then on scripts may not read the screen back.
bool ScreenReadAllowed = true;

// For calls that receive the texture as an argument rather than as self, so null is reported as a
// missing argument called tex. The property calls below resolve self directly instead.
const Texture& TextureArgument(ScriptingObjectPtr texture)
{
    if (texture == nullptr)
        RaiseArgumentNullException("tex");
    // Raises NullReferenceException for a destroyed texture.
    return *static_cast<Texture*>(ScriptingWrapperGetNativeSelf(texture));
}

int32_t Texture_Internal_GetWidth(ScriptingObjectPtr texture)
{
    return TextureArgument(texture).GetDataWidth();
}

int32_t Texture_Internal_GetHeight(ScriptingObjectPtr texture)
{
    return TextureArgument(texture).GetDataHeight();
}

void Texture_set_filterMode(ScriptingObjectPtr self, RovedEngine::FilterMode mode)
{
    // The managed enum is passed on as a plain number, so its values have to agree with the
    // engine's filter modes. The same holds for the wrap mode, in both directions.
    static_cast<Texture*>(ScriptingWrapperGetNativeSelf(self))->SetFilterMode(int32_t(mode));
}

void Texture_set_anisoLevel(ScriptingObjectPtr self, int32_t level)
{
    // The level is handed over as the script gave it; no range is applied here.
    static_cast<Texture*>(ScriptingWrapperGetNativeSelf(self))->SetAnisoLevel(level);
}

void Texture_set_wrapMode(ScriptingObjectPtr self, RovedEngine::TextureWrapMode mode)
{
    static_cast<Texture*>(ScriptingWrapperGetNativeSelf(self))->SetWrapMode(int32_t(mode));
}

RovedEngine::TextureWrapMode Texture_get_wrapMode(ScriptingObjectPtr self)
{
    return RovedEngine::TextureWrapMode(
        static_cast<Texture*>(ScriptingWrapperGetNativeSelf(self))->GetSettings().m_WrapMode);
}

void Texture_INTERNAL_get_texelSize(ScriptingObjectPtr self, RovedEngine::Vector2* size)
{
    // The size is collected in locals and stored through the pointer at the end, so an exception
    // for a destroyed texture leaves the script's value untouched.
    float x = 0.0f;
    float y = 0.0f;
    static_cast<Texture*>(ScriptingWrapperGetNativeSelf(self))->GetScriptTexelSize(x, y);
    *size = RovedEngine::Vector2{x, y};
}

// Calls that touch pixels need the texture to keep them.
Texture2D& ReadableTexture(ScriptingObjectPtr self)
{
    auto& texture = *static_cast<Texture2D*>(ScriptingWrapperGetNativeSelf(self));
    // This tests the readable flag, while Texture2D::CheckReadable tests the pixels, so passing
    // here does not prove that pixels exist. The raise leaves the function; callers get a
    // reference only to a texture whose flag is set.
    if (!texture.IsReadable())
        RaiseRovedException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You "
                            "can make the texture readable in the Texture Import Settings.",
                            texture.GetName());
    return texture;
}

// The engine object is made, given its storage and bound to the new managed
// object; a size or format the texture refuses leaves the managed object unbound.
void Texture2D_Internal_Create(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t format, bool mipmap,
                               bool linear, void* nativeTexture)
{
    auto* texture =
        static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    texture->ResetToDefaults();
    // With a native texture the pixels already live on the device, so no storage is asked for.
    const int32_t options =
        (mipmap ? kTextureCreateMipmaps : 0) | (nativeTexture != nullptr ? kTextureCreateNoStorage : 0);
    if (!texture->InitTexture(width, height, format, options, 1, -1, nativeTexture))
    {
        // Raising does not come back here, so the object has to be deleted first or it would leak.
        DeleteObject(texture);
        RaiseRovedException("Failed to create texture because of invalid parameters.");
    }
    // A linear texture gets colour space 0, any other 1. It is set, like the binding below, before
    // the awake, so that the awake sees the finished object.
    texture->SetColorSpace(linear ? 0 : 1);
    ScriptingBindWrapper(self, texture);
    texture->AwakeAfterLoad(kAwakeFromCode);
}

bool Texture2D_LoadImage(ScriptingObjectPtr self, ScriptingArrayPtr data, bool markNonReadable)
{
    // ReadableTexture is not used here, as loading replaces the pixels instead of reading them.
    auto& texture = *static_cast<Texture2D*>(ScriptingWrapperGetNativeSelf(self));
    if (data == nullptr)
        RaiseArgumentNullException("data");
    const uintptr_t length = ScriptingArrayLength(data);
    // An empty array has no element 0 to point at, so null is passed instead. The texture then
    // shows the placeholder image and the call still returns true if that could be set up.
    return LoadImageData(texture, length > 0 ? ScriptingArrayElementPtr(data, 0, 1) : nullptr, size_t(length), false,
                         markNonReadable);
}
// Colours into a block of a mip level: a null array, or one shorter than the
// block, raises ArgumentException (the texture checks the rest).
void Texture2D_SetPixels(ScriptingObjectPtr self, int32_t x, int32_t y, int32_t width, int32_t height,
                         ScriptingArrayPtr colors, int32_t mip)
{
    Texture2D& texture = ReadableTexture(self);
    if (colors == nullptr)
        RaiseArgumentNullException("colors");
    const uintptr_t count = ScriptingArrayLength(colors);
    // The signs are tested before the product because the casts are unsigned: -1 x -1 would wrap
    // around to 1, and a single colour would be enough to pass.
    if (width < 0 || height < 0 || count < uintptr_t(width) * uintptr_t(height))
        RaiseArgumentException("Array size must be at least width*height");
    // The full array length is passed, not width x height. A null pointer can go along only with
    // an empty block, for which Texture2D::SetPixels returns before it looks at the colours.
    texture.SetPixels(
        x, y, width, height, size_t(count),
        count > 0 ? static_cast<const ColorRGBAf*>(ScriptingArrayElementPtr(colors, 0, sizeof(ColorRGBAf))) : nullptr,
        mip);
}

// A level the texture refuses (see GetPixels32) gives an empty array.
ScriptingArrayPtr Texture2D_GetPixels32(ScriptingObjectPtr self, int32_t mip)
{
    Texture2D& texture = ReadableTexture(self);
    // Only the shift uses the clamped level, since shifting by a negative number or by 32 and more
    // is undefined. The level as given still goes to GetPixels32, which judges it: for mip -1 a
    // full-size array is made, the texture refuses, and the script receives an empty one.
    const int32_t level = std::clamp(mip, 0, 30);
    const size_t count = size_t(std::max(1, texture.GetDataWidth() >> level)) *
                         size_t(std::max(1, texture.GetDataHeight() >> level));
    ScriptingArrayPtr colors = ScriptingArrayNew(ri2var::ClassOf<RovedEngine::Color32>(), count);
    // The texture writes straight into the managed array, so Color32 must have the same layout as
    // ColorRGBA8. count is passed as the capacity that bounds the write.
    if (!texture.GetPixels32(mip, static_cast<ColorRGBA8*>(ScriptingArrayElementPtr(colors, 0, sizeof(ColorRGBA8))),
                             count))
        return ScriptingArrayNew(ri2var::ClassOf<RovedEngine::Color32>(), 0);
    return colors;
}

void Texture2D_SetPixels32(ScriptingObjectPtr self, ScriptingArrayPtr colors, int32_t mip)
{
    Texture2D& texture = ReadableTexture(self);
    if (colors == nullptr)
        RaiseArgumentNullException("colors");
    // The length is not checked here. A count that does not match the level makes the texture
    // ignore the call, so the script sees no exception, unlike with SetPixels.
    const uintptr_t count = ScriptingArrayLength(colors);
    texture.SetPixels32(
        mip, count > 0 ? static_cast<const ColorRGBA8*>(ScriptingArrayElementPtr(colors, 0, sizeof(ColorRGBA8))) : nullptr,
        size_t(count));
}

void Texture2D_Apply(ScriptingObjectPtr self, bool updateMipmaps, bool makeNoLongerReadable)
{
    // After a call with makeNoLongerReadable set, the next call that goes through ReadableTexture
    // raises.
    ReadableTexture(self).Apply(updateMipmaps, makeNoLongerReadable);
}

int32_t Texture2D_get_mipmapCount(ScriptingObjectPtr self)
{
    // Answered from the texture's description, so it works for unreadable textures as well, as
    // does the format below.
    return static_cast<Texture2D*>(ScriptingWrapperGetNativeSelf(self))->GetMipmapCount();
}

RovedEngine::TextureFormat Texture2D_get_format(ScriptingObjectPtr self)
{
    return RovedEngine::TextureFormat(
        static_cast<Texture2D*>(ScriptingWrapperGetNativeSelf(self))->GetEffectiveFormat());
}

void Texture2D_ReadPixels(ScriptingObjectPtr self, RovedEngine::Rect* source, int32_t destX, int32_t destY,
                          bool recalculateMipMaps)
{
    Texture2D& texture = ReadableTexture(self);
    // Tested before anything is read, so a refused call leaves the texture as it was.
    if (!ScreenReadAllowed)
        RaiseSecurityException("Reading from the screen is not allowed when you have used a downloaded texture "
                               "without proper crossdomain.xml authorization");
    // The casts drop the fraction toward zero, so 10.9 becomes 10 and -0.5 becomes 0. Clipping
    // against the texture is left to Texture2D::ReadPixels. Image 0 is the target and no flip is
    // asked for.
    texture.ReadPixels(0, int32_t(source->x), int32_t(source->y), int32_t(source->width), int32_t(source->height),
                       destX, destY, false, recalculateMipMaps);
}

// A texture that is gone encodes to nothing (null), not to an exception.
ScriptingArrayPtr Texture2D_EncodeToPNG(ScriptingObjectPtr self)
{
    if (ScriptingWrapperGetNativePtr(self) == nullptr)
        return nullptr;
    // Reached only by a texture that still exists; one that exists but is not readable does raise.
    Texture2D& texture = ReadableTexture(self);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!texture.EncodeToPNG(bytes))
        return nullptr;
    // The encoded bytes live in a temporary buffer that ends with this function, so they are
    // copied into a managed array of exactly their length.
    ScriptingArrayPtr array = ScriptingArrayNew(ri2var::ClassOf<uint8_t>(), bytes.size());
    if (!bytes.empty())
        std::memcpy(ScriptingArrayElementPtr(array, 0, 1), bytes.data(), bytes.size());
    return array;
}

// A texture without CPU pixels raises instead of sampling (scripts rely on the exception).
void Texture2D_GetPixelBilinear(ScriptingObjectPtr self, float u, float v, RovedEngine::Color* color)
{
    Texture2D& texture = ReadableTexture(self);
    // A texture can be marked readable and still hold no pixels. Without this second test,
    // Texture2D::GetPixelBilinear would log a message and return white, which a script could not
    // tell from a real sample.
    if (texture.GetTextureData() == nullptr || !texture.GetTextureData()->HasPixels())
        RaiseRovedException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You "
                            "can make the texture readable in the Texture Import Settings.",
                            texture.GetName());
    const ColorRGBAf sample = texture.GetPixelBilinear(0, u, v);
    *color = RovedEngine::Color{sample.r, sample.g, sample.b, sample.a};
}

// The engine's shared white texture (null before the built-in textures exist).
ScriptingObjectPtr Texture2D_get_whiteTexture()
{
    Texture2D* texture = GetWhiteTexture();
    // The managed wrapper is made on first demand and not together with the built-in texture.
    return texture != nullptr ? GetOrCreateScriptingWrapper(texture) : nullptr;
}
} // namespace

// Takes effect at the next Texture2D_ReadPixels, the only place that looks at the flag. It affects
// no pixels that were read earlier.
void SetScreenReadAllowed(bool allowed)
{
    ScreenReadAllowed = allowed;
}

// Ties each managed declaration to its function above. Those functions are local to this file, so
// scripts can reach them only through this table, and a new call needs its line here. The
// parameters and return type of each function have to match its managed declaration.
void RegisterTextureInternalCalls()
{
    RegisterInternalCall(RovedEngine::TextureCalls::Internal_GetWidth, &Texture_Internal_GetWidth);
    RegisterInternalCall(RovedEngine::TextureCalls::Internal_GetHeight, &Texture_Internal_GetHeight);
    RegisterInternalCall(RovedEngine::TextureCalls::set_filterMode, &Texture_set_filterMode);
    RegisterInternalCall(RovedEngine::TextureCalls::set_anisoLevel, &Texture_set_anisoLevel);
    RegisterInternalCall(RovedEngine::TextureCalls::get_wrapMode, &Texture_get_wrapMode);
    RegisterInternalCall(RovedEngine::TextureCalls::set_wrapMode, &Texture_set_wrapMode);
    RegisterInternalCall(RovedEngine::TextureCalls::INTERNAL_get_texelSize, &Texture_INTERNAL_get_texelSize);
    RegisterInternalCall(RovedEngine::Texture2DCalls::get_mipmapCount, &Texture2D_get_mipmapCount);
    RegisterInternalCall(RovedEngine::Texture2DCalls::get_format, &Texture2D_get_format);
    RegisterInternalCall(RovedEngine::Texture2DCalls::INTERNAL_CALL_ReadPixels, &Texture2D_ReadPixels);
    RegisterInternalCall(RovedEngine::Texture2DCalls::EncodeToPNG, &Texture2D_EncodeToPNG);
    RegisterInternalCall(RovedEngine::Texture2DCalls::Internal_Create, &Texture2D_Internal_Create);
    RegisterInternalCall(RovedEngine::Texture2DCalls::LoadImage, &Texture2D_LoadImage);
    RegisterInternalCall(RovedEngine::Texture2DCalls::get_whiteTexture, &Texture2D_get_whiteTexture);
    RegisterInternalCall(RovedEngine::Texture2DCalls::SetPixels, &Texture2D_SetPixels);
    RegisterInternalCall(RovedEngine::Texture2DCalls::Apply, &Texture2D_Apply);
    RegisterInternalCall(RovedEngine::Texture2DCalls::GetPixels32, &Texture2D_GetPixels32);
    RegisterInternalCall(RovedEngine::Texture2DCalls::SetPixels32, &Texture2D_SetPixels32);
    RegisterInternalCall(RovedEngine::Texture2DCalls::INTERNAL_CALL_GetPixelBilinear, &Texture2D_GetPixelBilinear);
}
