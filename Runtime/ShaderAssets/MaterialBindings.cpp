// Internal calls of RovedEngine.Material: creation, property values, keywords and
// the pass set for immediate drawing.

#include "Runtime/ShaderAssets/MaterialBindings.h"

#include "Managed/Engine/Shaders/Material.h"
#include "Managed/Engine/Textures/Texture.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHandleRecords.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingValueLayouts.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/RovedPropertySheet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/RendererShaderInputs.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/PassState.h"

#include <cstring>
#include <string>

// ToColor and GetColor copy colours between the managed and the native type as raw bytes. Equal
// sizes keep those copies inside both objects; the order of the four components has to match as
// well, which this line does not test.
static_assert(sizeof(RovedEngine::Color) == sizeof(ColorRGBAf));

namespace MaterialBindings
{
// One state for the process. SetPass writes it, GetSetPassChannels reads it and the two clear
// functions reset it. The shader ID stands guard over the channel pointer, so the two fields must
// change together.
SetPassState gSetPass;

// The cast is static and tests no type, so only calls whose self is a managed Material may go
// through here.
Material& SelfMaterial(ScriptingObjectPtr self)
{
    return *static_cast<Material*>(ScriptingWrapperGetNativeSelf(self));
}

ColorRGBAf ToColor(const RovedEngine::Color& value)
{
    ColorRGBAf color;
    std::memcpy(&color, &value, sizeof(color));
    return color;
}

// ---- Creation ----

void CreateWithShader(ScriptingObjectPtr self, ScriptingObjectPtr shader)
{
    // A null argument and a wrapper without a native object both end as a null pointer here, so
    // one test below covers both. It comes before the creation because CreateMaterial needs a
    // shader, and nothing is bound to self when it raises.
    Shader* native = shader != nullptr ? static_cast<Shader*>(ScriptingWrapperGetNativeSelf(shader)) : nullptr;
    if (native == nullptr)
        RaiseNullReferenceForNullPointer();
    ScriptingBindWrapper(self, Material::CreateMaterial(native, 0));
}

void CreateWithMaterial(ScriptingObjectPtr self, ScriptingObjectPtr source)
{
    Material* native = source != nullptr ? static_cast<Material*>(ScriptingWrapperGetNativeSelf(source)) : nullptr;
    // CreateMaterialCopy takes a reference, so a missing source has to raise before the pointer is
    // dereferenced.
    if (native == nullptr)
        RaiseNullReferenceForNullPointer();
    ScriptingBindWrapper(self, Material::CreateMaterialCopy(*native, 0));
}

// ---- Properties ----

void SetColor(ScriptingObjectPtr self, int32_t id, RovedEngine::Color* value)
{
    // The ID is already that of a property name, so it is wrapped as it is, with no lookup by
    // string. The other property calls do the same.
    SelfMaterial(self).SetColor(FastPropertyName(id), ToColor(*value));
}

// A property the material does not have reads as transparent black (0, 0, 0, 0). HasProperty is
// asked first so that Material::GetColor only runs for a name that exists. The result goes back
// through the pointer.
void GetColor(ScriptingObjectPtr self, int32_t id, RovedEngine::Color* value)
{
    Material& material = SelfMaterial(self);
    const FastPropertyName name(id);
    const ColorRGBAf color = material.HasProperty(name) ? material.GetColor(name) : ColorRGBAf{0.0f, 0.0f, 0.0f, 0.0f};
    std::memcpy(value, &color, sizeof(color));
}

// A null texture is passed on as null, which clears the property instead of raising. The block's
// SetTexture further down differs: it raises for null.
void SetTexture(ScriptingObjectPtr self, int32_t id, ScriptingObjectPtr texture)
{
    Object* native = texture != nullptr ? ScriptingWrapperGetNativeSelf(texture) : nullptr;
    SelfMaterial(self).SetTexture(FastPropertyName(id), native);
}

// Reads the saved entry and not the built sheet, so the caller gets back the texture object that
// was assigned, whatever the resolver made of it for binding.
ScriptingObjectPtr GetTexture(ScriptingObjectPtr self, int32_t id)
{
    return GetOrCreateScriptingWrapper(SelfMaterial(self).GetTexture(FastPropertyName(id)));
}

void SetMatrix(ScriptingObjectPtr self, int32_t id, Matrix4x4f* value)
{
    SelfMaterial(self).SetMatrix(FastPropertyName(id), *value);
}

void SetFloat(ScriptingObjectPtr self, int32_t id, float value)
{
    SelfMaterial(self).SetFloat(FastPropertyName(id), value);
}

bool HasProperty(ScriptingObjectPtr self, int32_t id)
{
    return SelfMaterial(self).HasProperty(FastPropertyName(id));
}

void EnableKeyword(ScriptingObjectPtr self, ScriptingStringPtr keyword)
{
    // The converted string is a temporary that lives until the end of this statement, so the
    // pointer from c_str is valid during the call and must not be kept after it.
    SelfMaterial(self).EnableKeyword(ScriptingStringToUTF8(keyword).c_str());
}

void DisableKeyword(ScriptingObjectPtr self, ScriptingStringPtr keyword)
{
    SelfMaterial(self).DisableKeyword(ScriptingStringToUTF8(keyword).c_str());
}

// ---- Immediate drawing ----

bool SetPass(ScriptingObjectPtr self, int32_t pass)
{
    // The pass index is tested against the material's own count: with 2 passes, 0 and 1 go on,
    // while 2 and -1 log the message and return false. Both early returns leave gSetPass as it
    // was, so the pass set before stays the current one.
    Material& material = SelfMaterial(self);
    const int32_t passCount = material.GetPassCount();
    ROVED_CHECK(pass >= 0 && pass < passCount, false,
                "Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.", pass,
                material.GetName(), passCount);
    // A pass the quality settings leave unusable (soft vegetation off) is not set.
    if (!IsMaterialPassUsable(pass, material))
        return false;
    // GetShader falls back to the error shader, so the recorded ID is that of the shader in use,
    // which need not be the one assigned. An ID of 0 makes GetSetPassChannels return null.
    Shader* shader = material.GetShader();
    gSetPass.shaderInstanceID = shader != nullptr ? shader->GetInstanceID() : 0;
    // The result is stored even when it is null. A pass that could not be applied therefore
    // replaces the earlier one, and later readers find no channels instead of old ones.
    gSetPass.channels = material.SetPass(pass, GetDefaultPassContext(), 0);
    return gSetPass.channels != nullptr;
}
} // namespace MaterialBindings

namespace MaterialPropertyBlockBindings
{
// The sheet is allocated under kMemShader, and DestroyBlock has to release it with that same
// label.
void InitBlock(ScriptingObjectPtr self)
{
    ScriptingWrapperSetNativePtr(self, NewWithLabel<ShaderPropertySheet>(kMemShader, kMemRenderer));
}

void DestroyBlock(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    // A block that yields no sheet has nothing to release. Taking the sheet from the block comes
    // before the release, since the block is needed to find it.
    if (ShaderPropertySheet* sheet = TakeHandleRecord<ShaderPropertySheet>(self))
        sheet->Release(kMemShader);
}

void SetFloat(ScriptingObjectPtr self, int32_t id, float value)
{
    // The block setters go through GetHandleRecordOrRaise, so a block without a sheet raises
    // before any value is written.
    GetHandleRecordOrRaise<ShaderPropertySheet>(self).SetFloat(FastPropertyName(id), kShaderPropertyFlagNone, value);
}

void SetColor(ScriptingObjectPtr self, int32_t id, RovedEngine::Color* value)
{
    ShaderPropertySheet& sheet = GetHandleRecordOrRaise<ShaderPropertySheet>(self);
    // The colour is stored as a plain vector, and the flag is what tells it apart from other
    // vectors in the sheet. Dropping the flag would make it an ordinary vector.
    sheet.SetVector(FastPropertyName(id), Vector4f{value->r, value->g, value->b, value->a}, kShaderPropertyFlagColor);
}

void SetMatrix(ScriptingObjectPtr self, int32_t id, Matrix4x4f* value)
{
    GetHandleRecordOrRaise<ShaderPropertySheet>(self).SetMatrix(FastPropertyName(id), *value, kShaderPropertyFlagNone);
}

// The entry is added when missing, taking a texture of any dimension. It gets
// no tiling of its own: the material's "_ST" still applies to the block's texture.
void SetTexture(ScriptingObjectPtr self, int32_t id, ScriptingObjectPtr texture)
{
    ShaderPropertySheet& sheet = GetHandleRecordOrRaise<ShaderPropertySheet>(self);
    const int32_t instanceID = ScriptingGetInstanceIDOrZero(texture);
    ShaderTextureSource source;
    // The ID is tested first, so the resolver is not asked about 0. A null texture and one that
    // does not resolve raise the same exception, before the sheet is touched.
    if (instanceID == 0 || !ResolveSavedTexture(instanceID, source))
        RaiseArgumentException("texture is null");
    sheet.SetTextureWithoutScaleOffset(FastPropertyName(id), &source);
}
} // namespace MaterialPropertyBlockBindings

// Does not raise, unlike the setters above: no block simply gives null. The pointer is borrowed,
// as the block keeps its reference until DestroyBlock.
ShaderPropertySheet* GetMaterialPropertyBlockSheet(ScriptingObjectPtr block)
{
    return block != nullptr ? static_cast<ShaderPropertySheet*>(ScriptingWrapperGetNativePtr(block)) : nullptr;
}

// The pointer is handed out only while the recorded ID still leads to a shader, because the
// channels do not outlive it. Callers should ask again for each draw instead of keeping the
// result.
const ChannelAssigns* GetSetPassChannels()
{
    using MaterialBindings::gSetPass;
    if (gSetPass.shaderInstanceID == 0 || PPtr<Shader>::Dereference(gSetPass.shaderInstanceID) == nullptr)
        return nullptr;
    return gSetPass.channels;
}

void ClearSetPassState()
{
    MaterialBindings::gSetPass = SetPassState();
}

// Another shader's pass stays set: with 40 recorded, a call for 52 changes nothing and a call for
// 40 clears both fields.
void ClearSetPassStateOfShader(int32_t shaderInstanceID)
{
    if (MaterialBindings::gSetPass.shaderInstanceID == shaderInstanceID)
        ClearSetPassState();
}

// The using directive is local because names such as SetColor and SetTexture exist in both binding
// namespaces; at file level they would be ambiguous. Each function's parameters must match the
// managed declaration: colours and matrices arrive by pointer in the INTERNAL_CALL_ entries.
void RegisterMaterialInternalCalls()
{
    using namespace MaterialBindings;
    namespace Calls = RovedEngine::MaterialCalls;
    RegisterInternalCall(Calls::Internal_CreateWithShader, &CreateWithShader);
    RegisterInternalCall(Calls::Internal_CreateWithMaterial, &CreateWithMaterial);
    RegisterInternalCall(Calls::INTERNAL_CALL_SetColor, &SetColor);
    RegisterInternalCall(Calls::INTERNAL_CALL_GetColor, &GetColor);
    RegisterInternalCall(Calls::SetTexture, &SetTexture);
    RegisterInternalCall(Calls::GetTexture, &GetTexture);
    RegisterInternalCall(Calls::INTERNAL_CALL_SetMatrix, &SetMatrix);
    RegisterInternalCall(Calls::SetFloat, &SetFloat);
    RegisterInternalCall(Calls::HasProperty, &HasProperty);
    RegisterInternalCall(Calls::SetPass, &SetPass);
    RegisterInternalCall(Calls::EnableKeyword, &EnableKeyword);
    RegisterInternalCall(Calls::DisableKeyword, &DisableKeyword);
}

// The same function names as above resolve to the block versions here, which work on a
// ShaderPropertySheet instead of a Material.
void RegisterMaterialPropertyBlockInternalCalls()
{
    using namespace MaterialPropertyBlockBindings;
    namespace Calls = RovedEngine::MaterialPropertyBlockCalls;
    RegisterInternalCall(Calls::InitBlock, &InitBlock);
    RegisterInternalCall(Calls::DestroyBlock, &DestroyBlock);
    RegisterInternalCall(Calls::SetFloat, &SetFloat);
    RegisterInternalCall(Calls::INTERNAL_CALL_SetColor, &SetColor);
    RegisterInternalCall(Calls::INTERNAL_CALL_SetMatrix, &SetMatrix);
    RegisterInternalCall(Calls::SetTexture, &SetTexture);
}
