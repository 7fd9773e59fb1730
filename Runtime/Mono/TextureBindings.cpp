// Internal calls of RovedEngine.Texture and RovedEngine.Texture2D: the size and
// sampling of a texture, textures made from script and image bytes loaded into them,
// the shared white texture.

#include "Managed/Engine/Texture2D.h"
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

namespace
{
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
    static_cast<Texture*>(ScriptingWrapperGetNativeSelf(self))->SetFilterMode(int32_t(mode));
}

void Texture_set_anisoLevel(ScriptingObjectPtr self, int32_t level)
{
    static_cast<Texture*>(ScriptingWrapperGetNativeSelf(self))->SetAnisoLevel(level);
}

// The engine object is made, given its storage and bound to the new managed
// object; a size or format the texture refuses leaves the managed object unbound.
void Texture2D_Internal_Create(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t format, bool mipmap,
                               bool /*linear*/, void* nativeTexture)
{
    auto* texture =
        static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    texture->ResetToDefaults();
    const int32_t options = (mipmap ? kTextureCreateMipmaps : 0) | (nativeTexture != nullptr ? kTextureCreateNoStorage : 0);
    if (!texture->InitTexture(width, height, format, options, 1, -1, nativeTexture))
    {
        ErrorString("Failed to create texture because of invalid parameters.");
        DeleteObject(texture);
        return;
    }
    ScriptingBindWrapper(self, texture);
    texture->AwakeAfterLoad(kAwakeFromCode);
}

bool Texture2D_LoadImage(ScriptingObjectPtr self, ScriptingArrayPtr data, bool markNonReadable)
{
    auto& texture = *static_cast<Texture2D*>(ScriptingWrapperGetNativeSelf(self));
    if (data == nullptr)
        RaiseArgumentNullException("data");
    const uintptr_t length = ScriptingArrayLength(data);
    return LoadImageData(texture, length > 0 ? ScriptingArrayElementPtr(data, 0, 1) : nullptr, size_t(length), false,
                         markNonReadable);
}
// Colours into a block of a mip level: a null array, or one shorter than the
// block, raises ArgumentException (the texture checks the rest).
void Texture2D_SetPixels(ScriptingObjectPtr self, int32_t x, int32_t y, int32_t width, int32_t height,
                         ScriptingArrayPtr colors, int32_t mip)
{
    auto& texture = *static_cast<Texture2D*>(ScriptingWrapperGetNativeSelf(self));
    if (colors == nullptr)
        RaiseArgumentNullException("colors");
    const uintptr_t count = ScriptingArrayLength(colors);
    if (width < 0 || height < 0 || count < uintptr_t(width) * uintptr_t(height))
        RaiseArgumentException("Array size must be at least width*height");
    texture.SetPixels(x, y, width, height, size_t(count),
                      count > 0 ? static_cast<const ColorRGBAf*>(ScriptingArrayElementPtr(colors, 0, sizeof(ColorRGBAf)))
                                : nullptr,
                      mip);
}

void Texture2D_Apply(ScriptingObjectPtr self, bool updateMipmaps, bool makeNoLongerReadable)
{
    static_cast<Texture2D*>(ScriptingWrapperGetNativeSelf(self))->Apply(updateMipmaps, makeNoLongerReadable);
}

// A texture without CPU pixels raises instead of sampling (scripts rely on the exception).
void Texture2D_GetPixelBilinear(ScriptingObjectPtr self, float u, float v, RovedEngine::Color* color)
{
    auto& texture = *static_cast<Texture2D*>(ScriptingWrapperGetNativeSelf(self));
    if (!texture.IsReadable() || texture.GetTextureData() == nullptr || !texture.GetTextureData()->HasPixels())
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
    return texture != nullptr ? GetOrCreateScriptingWrapper(texture) : nullptr;
}
} // namespace

void RegisterTextureInternalCalls()
{
    RegisterInternalCall(RovedEngine::TextureCalls::Internal_GetWidth, &Texture_Internal_GetWidth);
    RegisterInternalCall(RovedEngine::TextureCalls::Internal_GetHeight, &Texture_Internal_GetHeight);
    RegisterInternalCall(RovedEngine::TextureCalls::set_filterMode, &Texture_set_filterMode);
    RegisterInternalCall(RovedEngine::TextureCalls::set_anisoLevel, &Texture_set_anisoLevel);
    RegisterInternalCall(RovedEngine::Texture2DCalls::Internal_Create, &Texture2D_Internal_Create);
    RegisterInternalCall(RovedEngine::Texture2DCalls::LoadImage, &Texture2D_LoadImage);
    RegisterInternalCall(RovedEngine::Texture2DCalls::get_whiteTexture, &Texture2D_get_whiteTexture);
    RegisterInternalCall(RovedEngine::Texture2DCalls::SetPixels, &Texture2D_SetPixels);
    RegisterInternalCall(RovedEngine::Texture2DCalls::Apply, &Texture2D_Apply);
    RegisterInternalCall(RovedEngine::Texture2DCalls::INTERNAL_CALL_GetPixelBilinear, &Texture2D_GetPixelBilinear);
}
