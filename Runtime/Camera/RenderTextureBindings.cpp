// Internal calls of RovedEngine.RenderTexture: textures made by scripts, the
// temporary pool and the active render target.
#include "Runtime/Camera/CameraBindings.h"

#include "Managed/Engine/Textures/RenderTexture.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderTexturePool.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Textures/RenderTexture.h"

namespace RenderTextureBindings
{
using RovedEngine::RenderTextureFormat;
using RovedEngine::RenderTextureReadWrite;

// For calls made on a texture itself: self must be a wrapper already bound to a native texture,
// because the pointer is dereferenced as it comes.
RenderTexture& SelfTexture(ScriptingObjectPtr self)
{
    return *static_cast<RenderTexture*>(ScriptingWrapperGetNativeSelf(self));
}

// For calls whose texture argument may be null. The null passes through, so ReleaseTemporary does
// nothing with it and SetActive hands it on.
RenderTexture* NativeOrNull(ScriptingObjectPtr texture)
{
    return texture != nullptr ? static_cast<RenderTexture*>(ScriptingWrapperGetNativeSelf(texture)) : nullptr;
}

void CreateRenderTexture(ScriptingObjectPtr self)
{
    auto* texture = static_cast<RenderTexture*>(
        Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    // Defaults come first, then the awake step, and the wrapper is bound last, so self refers to a
    // native texture only once that texture has been set up.
    texture->ResetToDefaults();
    texture->AwakeAfterLoad(kAwakeFromCode);
    ScriptingBindWrapper(self, texture);
}

ScriptingObjectPtr GetTemporary(int32_t width, int32_t height, int32_t depthBits, RenderTextureFormat format,
                                RenderTextureReadWrite readWrite, int32_t antiAliasing)
{
    // Format and read-write mode are cast, not mapped, so the script enumerations must keep the
    // numbers the pool tests for: 7 and 9 for the default formats, 1 for linear. Flags of 0 ask
    // for a 2D texture whose surfaces are made at once if the pool has to create it.
    const int32_t id = GetRenderTexturePool().GetTemporary(width, height, uint32_t(DepthFormatFromBits(depthBits)),
                                                           uint32_t(format), 0, int32_t(readWrite), 0,
                                                           uint32_t(antiAliasing));
    return GetOrCreateScriptingWrapper(PPtr<RenderTexture>::Dereference(id));
}

void ReleaseTemporary(ScriptingObjectPtr texture)
{
    // The pool knows its textures by instance ID, so a texture made with CreateRenderTexture is
    // not in its taken list and fails the check there.
    if (RenderTexture* native = NativeOrNull(texture))
        GetRenderTexturePool().ReleaseTemporary(native->GetInstanceID());
}

int32_t GetWidth(ScriptingObjectPtr self)
{
    return SelfTexture(self).GetDataWidth();
}

void SetWidth(ScriptingObjectPtr self, int32_t width)
{
    SelfTexture(self).SetWidth(width);
}

int32_t GetHeight(ScriptingObjectPtr self)
{
    return SelfTexture(self).GetDataHeight();
}

void SetHeight(ScriptingObjectPtr self, int32_t height)
{
    SelfTexture(self).SetHeight(height);
}

void SetSRGBReadWrite(ScriptingObjectPtr self, bool srgb)
{
    SelfTexture(self).SetSRGBReadWrite(srgb);
}

void SetDepth(ScriptingObjectPtr self, int32_t bits)
{
    // Scripts speak of depth in bits, the native texture in formats, so the setter shares its
    // conversion with GetTemporary.
    SelfTexture(self).SetDepthFormat(DepthFormatFromBits(bits));
}

void SetFormat(ScriptingObjectPtr self, RenderTextureFormat format)
{
    SelfTexture(self).SetColorFormat(int32_t(format));
}

bool Create(ScriptingObjectPtr self)
{
    return SelfTexture(self).Create();
}

void DiscardContents(ScriptingObjectPtr self, bool color, bool depth)
{
    SelfTexture(self).DiscardContents(color, depth);
}

ScriptingObjectPtr GetActive()
{
    return GetOrCreateScriptingWrapper(RenderTexture::GetActive());
}

// Null draws into the screen again.
void SetActive(ScriptingObjectPtr texture)
{
    RenderTexture::SetActive(NativeOrNull(texture));
}
} // namespace RenderTextureBindings

// Rounds a bit count up to a format that exists: 0 or less gives none, 1 to 16 give the 16-bit
// format, and everything above, such as 24 or 32, gives the 24-bit one.
int32_t DepthFormatFromBits(int32_t bits)
{
    if (bits <= 0)
        return kDepthFormatNone;
    return bits <= 16 ? kDepthFormat16 : kDepthFormat24;
}

void RegisterRenderTextureInternalCalls()
{
    using namespace RenderTextureBindings;
    namespace Calls = RovedEngine::RenderTextureCalls;
    // Each managed name is paired with the function that serves it. The parameters and return type
    // of that function must agree with the managed declaration, so a change to one side has to be
    // made on the other too.
    RegisterInternalCall(Calls::Internal_CreateRenderTexture, &CreateRenderTexture);
    RegisterInternalCall(Calls::GetTemporary, &GetTemporary);
    RegisterInternalCall(Calls::ReleaseTemporary, &ReleaseTemporary);
    RegisterInternalCall(Calls::Internal_GetWidth, &GetWidth);
    RegisterInternalCall(Calls::Internal_SetWidth, &SetWidth);
    RegisterInternalCall(Calls::Internal_GetHeight, &GetHeight);
    RegisterInternalCall(Calls::Internal_SetHeight, &SetHeight);
    RegisterInternalCall(Calls::Internal_SetSRGBReadWrite, &SetSRGBReadWrite);
    RegisterInternalCall(Calls::set_depth, &SetDepth);
    RegisterInternalCall(Calls::set_format, &SetFormat);
    RegisterInternalCall(Calls::INTERNAL_CALL_Create, &Create);
    RegisterInternalCall(Calls::DiscardContents, &DiscardContents);
    RegisterInternalCall(Calls::get_active, &GetActive);
    RegisterInternalCall(Calls::set_active, &SetActive);
}
