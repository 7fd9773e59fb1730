/*
 * Works out what a draw needs beyond the material's own values: whether a pass may be used, which
 * sub-shader a replacement shader supplies, which lightmaps are bound and which keywords a
 * renderer's state selects. Results go to the device's built-in texture values, the pass context's
 * global properties or a keyword set that the caller passes in. Such a set may carry over from one
 * renderer to the next, so the Set functions turn off what they do not choose.
 * AddRendererShaderKeywords only adds.
 */
#include "Runtime/ShaderAssets/RendererShaderInputs.h"

#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace RendererInputState
{
// Built-in texture slots of the lightmaps.
enum LightmapTextureSlot : int32_t
{
    kSlotLightmap = 10,
    kSlotLightmapIndirect = 11,
    kSlotDynamicLightmap = 12,
    kSlotDynamicDirectionality = 13,
    kSlotDynamicNormal = 14,
};
// Keyword indices of the lightmap modes.
enum LightmapKeyword : int32_t
{
    kLightmapOff = 11,
    kLightmapOn = 12,
    kDirLightmapCombined = 13,
    kDirLightmapSeparate = 14,
    kDynamicLightmapOff = 15,
    kDynamicLightmapOn = 16,
};
constexpr uint16_t kNoLightmap = 0xFFFF;
// Counts as no lightmap for the static index, just as 0xFFFF does. The dynamic index is compared
// with 0xFFFF alone.
constexpr uint16_t kNoStaticLightmapBound = 0xFFFE;
constexpr int32_t kTextureDimension2D = 2;
// The first requirement bit of a pass: "SOFTVEGETATION".
constexpr uint32_t kRequiresSoftVegetation = 1;

FastPropertyName gLightmapDecodeName;
FastPropertyName gDynamicLightmapDecodeName;

// The slot is used as an array index without a range test, so callers pass the slot constants
// above. The dimension is written with the texture because a slot holds both.
void AssignBuiltinTexture(int32_t slot, TextureID texture)
{
    BuiltinTexEnvValue& value = GetGfxDevice().GetBuiltinValues().textures[slot];
    value.texture = texture;
    value.dimension = kTextureDimension2D;
}

// Both keywords are turned off first, so exactly one of the pair is on afterwards, whatever the
// set held before.
void SelectKeyword(ShaderKeywordSet& keywords, int32_t off, int32_t on, bool enabled)
{
    keywords.Disable(off);
    keywords.Disable(on);
    keywords.Enable(enabled ? on : off);
}
} // namespace RendererInputState

using namespace RendererInputState;

void SetDeviceWorldMatrixAndWinding(const Matrix4x4f& matrix, uint32_t transformType)
{
    GetGfxDevice().SetWorldMatrixAndType(matrix, transformType);
}

bool IsSoftVegetationEnabled()
{
    // The level count is tested before GetCurrent, which needs a level to return. Without settings
    // or levels the feature counts as off.
    const QualitySettings* settings = GetQualitySettings();
    return settings != nullptr && settings->GetLevelCount() > 0 && settings->GetCurrent().softVegetation;
}

// Answers false only for a pass that is found and needs a feature that is off. With no runtime
// shader, no active sub-shader or an index out of range it answers true, so a caller must test the
// range itself, as Material.SetPass does.
bool IsMaterialPassUsable(int32_t passIndex, const Material& material)
{
    const Shader* shader = material.GetShader();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
        return true;
    const Shading::Shader& runtimeShader = *shader->GetRuntimeShader();
    const int32_t active = runtimeShader.activeSubShader;
    if (active < 0 || size_t(active) >= runtimeShader.subShaders.size())
        return true;
    const Shading::SubShader& subShader = *runtimeShader.subShaders[size_t(active)];
    if (passIndex < 0 || passIndex >= subShader.GetValidPassCount())
        return true;
    // Only the lowest requirement bit is looked at: requirements of 3 need soft vegetation,
    // requirements of 2 do not.
    const bool needsSoftVegetation = (subShader.GetPass(passIndex)->GetRequirements() & kRequiresSoftVegetation) != 0;
    return !needsSoftVegetation || IsSoftVegetationEnabled();
}

int32_t GetReplacementSubShaderIndex(const Shader& shader, const Shader* replacement, int32_t replacementTag,
                                     const SharedMaterialData* data)
{
    if (replacement == nullptr)
        return shader.GetActiveSubShaderIndex();
    // Without data the value is -1, the same as for a material that overrides nothing, and the
    // search then falls back on the shader's own tag.
    const int32_t value = data != nullptr ? data->GetTagOverride(replacementTag) : -1;
    return FindReplacementSubShader(shader, replacement, replacementTag, value);
}

// The result is an index into the replacement shader, or into the shader itself when there is no
// replacement. A negative result means that the replacement has nothing for this shader.
int32_t FindReplacementSubShader(const Shader& shader, const Shader* replacement, int32_t tagID, int32_t valueID)
{
    if (replacement == nullptr)
        return shader.GetActiveSubShaderIndex();
    // A replacement without a tag to match applies to everything, using its first sub-shader.
    if (tagID < 0)
        return 0;
    // The material's override wins; the shader's own tag is read only when there is none. For tag
    // 5 with no override and a shader tag value of 9, the search is for (5, 9); an override of 3
    // makes it (5, 3).
    if (valueID < 0 && shader.GetRuntimeShader() != nullptr)
        valueID = shader.GetRuntimeShader()->GetTag(tagID, true);
    if (valueID < 0)
        return -1;
    return replacement->FindSubShaderWithTag(tagID, valueID);
}

void SetupLightmapTextures(const SharedLightmapSettingsData& data, RendererLightmapIndices indices,
                           ShaderPassContext& context)
{
    ShaderKeywordSet& keywords = context.keywords;
    const bool noStatic = indices.staticIndex == kNoStaticLightmapBound || indices.staticIndex == kNoLightmap;
    const bool noDynamic = indices.dynamicIndex == kNoLightmap;

    keywords.Disable(kDirLightmapCombined);
    keywords.Disable(kDirLightmapSeparate);
    if (!(noStatic && noDynamic) && data.lightmapsMode != 2)
    {
        if (data.m_LightmapsMode == 1)
            keywords.Enable(kDirLightmapCombined);
        else if (data.m_LightmapsMode == 2)
            keywords.Enable(kDirLightmapSeparate);
    }

    // With the keyword off the texture slots are not touched, so they may still hold an earlier
    // renderer's lightmaps.
    SelectKeyword(keywords, kLightmapOff, kLightmapOn, !noStatic);
    if (!noStatic)
    {
        // An index past the end takes a default entry and still assigns it: index 5 with 2
        // lightmaps replaces what the last renderer left in the slots. The lightmap keyword stays
        // on in that case.
        const SharedLightmapSettingsData::StaticLightmap lightmap = indices.staticIndex < data.lightmapTextureIDs.size()
                                                                        ? data.lightmapTextureIDs[indices.staticIndex]
                                                                        : SharedLightmapSettingsData::StaticLightmap{};
        AssignBuiltinTexture(kSlotLightmap, lightmap.lightmap);
        AssignBuiltinTexture(kSlotLightmapIndirect, lightmap.indirect);
    }

    SelectKeyword(keywords, kDynamicLightmapOff, kDynamicLightmapOn, !noDynamic);
    if (!noDynamic)
    {
        // The same fallback as for the static lightmap: an index past the end assigns default
        // textures.
        const SharedLightmapSettingsData::DynamicLightmap lightmap =
            indices.dynamicIndex < data.realtimeLightmapTextureIDs.size()
                ? data.realtimeLightmapTextureIDs[indices.dynamicIndex]
                : SharedLightmapSettingsData::DynamicLightmap{};
        AssignBuiltinTexture(kSlotDynamicLightmap, lightmap.lightmap);
        if (data.m_LightmapsMode != 0)
            AssignBuiltinTexture(kSlotDynamicDirectionality, lightmap.directionality);
        if (data.m_LightmapsMode == 2)
            AssignBuiltinTexture(kSlotDynamicNormal, lightmap.normal);
    }
}

void SetLightmapDecodeValues(const Vector4f& staticDecode, const Vector4f& dynamicDecode, ShaderPassContext& context)
{
    if (context.globalProperties == nullptr)
        return;
    // The names are looked up at the first call and kept. Both are assigned together, so testing
    // one of them is enough.
    if (!gLightmapDecodeName.IsValid())
    {
        gLightmapDecodeName = FastPropertyName::GetID("roved_Lightmap_HDR");
        gDynamicLightmapDecodeName = FastPropertyName::GetID("roved_DynamicLightmap_HDR");
    }
    context.globalProperties->SetVector(gLightmapDecodeName, staticDecode, 0);
    context.globalProperties->SetVector(gDynamicLightmapDecodeName, dynamicDecode, 0);
}

// ---- Keywords a renderer's own state selects -------------------------------------------------

int32_t GetUnclippedCanvasKeyword()
{
    // The keyword is created at the first call, and the static keeps its index, so later calls do
    // no lookup by name.
    static const int32_t keyword = ShaderKeyword::Create(kUnclippedCanvasKeyword);
    return keyword;
}

void SetUnclippedCanvasKeyword(ShaderKeywordSet& keywords, bool unclipped)
{
    if (unclipped)
        keywords.Enable(GetUnclippedCanvasKeyword());
    else
        keywords.Disable(GetUnclippedCanvasKeyword());
}

void SetCanvasTextureKeywords(ShaderKeywordSet& keywords, CanvasTextureKind kind)
{
    static const int32_t colour = ShaderKeyword::Create(kColourTextureCanvasKeyword);
    static const int32_t alpha = ShaderKeyword::Create(kAlphaTextureCanvasKeyword);
    // Both are cleared before one is chosen, so a kind that is neither colour nor alpha-only
    // leaves both off.
    keywords.Disable(colour);
    keywords.Disable(alpha);
    if (kind == CanvasTextureKind::kColour)
        keywords.Enable(colour);
    else if (kind == CanvasTextureKind::kAlphaOnly)
        keywords.Enable(alpha);
}

int32_t GetUntintedSpriteKeyword()
{
    static const int32_t keyword = ShaderKeyword::Create(kUntintedSpriteKeyword);
    return keyword;
}

void SetUntintedSpriteKeyword(ShaderKeywordSet& keywords, bool untinted)
{
    if (untinted)
        keywords.Enable(GetUntintedSpriteKeyword());
    else
        keywords.Disable(GetUntintedSpriteKeyword());
}

// The sign picks the mode: 0.4 turns on cross-fading, -0.4 the percentage mode, and 0 leaves both
// off.
void SetLODFadeKeywords(ShaderKeywordSet& keywords, float fade)
{
    keywords.Disable(kKeywordLODFadePercentage);
    keywords.Disable(kKeywordLODFadeCrossfade);
    if (fade > 0.0f)
        keywords.Enable(kKeywordLODFadeCrossfade);
    else if (fade < 0.0f)
        keywords.Enable(kKeywordLODFadePercentage);
}

void AddRendererShaderKeywords(const RenderNode& node, ShaderKeywordSet& keywords)
{
    // A fade of 0 skips the call, so fade keywords already in the set stay there. The canvas flag
    // likewise only ever turns its keyword on. The caller must therefore pass a set free of
    // another renderer's choices.
    if (node.lodFade != 0.0f)
        SetLODFadeKeywords(keywords, node.lodFade);
    if ((node.flags & kRendererUnclippedCanvas) != 0)
        keywords.Enable(GetUnclippedCanvasKeyword());
}
