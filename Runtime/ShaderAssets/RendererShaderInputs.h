#pragma once

#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>
#include <vector>

class Material;
class Shader;
class SharedMaterialData;
struct RenderNode;
struct ShaderKeywordSet;
struct ShaderPassContext;

// The shader inputs that depend on a renderer rather than on its material: the
// world matrix, the lightmaps with their keywords and decode values, the
// subshader under a replacement shader, and whether a pass may be used.

// The render copy of the scene's lightmap settings: the lightmaps mode and the
// texture IDs of the baked lightmaps and of the realtime atlases. Render loops
// hold a reference while they draw; the main thread changes only a copy nobody
// else holds, so a frame in flight keeps a consistent snapshot without locks.
class SharedLightmapSettingsData : public ThreadSharedObject
{
public:
    struct StaticLightmap
    {
        TextureID lightmap;
        TextureID indirect;
    };
    struct DynamicLightmap
    {
        TextureID lightmap;
        TextureID directionality;
        TextureID normal;
    };

    SharedLightmapSettingsData() = default;
    SharedLightmapSettingsData(const SharedLightmapSettingsData& source)
        : ThreadSharedObject(), lightmapsMode(source.lightmapsMode), m_LightmapsMode(source.m_LightmapsMode),
          lightmapTextureIDs(source.lightmapTextureIDs), realtimeLightmapTextureIDs(source.realtimeLightmapTextureIDs)
    {
    }
    SharedLightmapSettingsData& operator=(const SharedLightmapSettingsData&) = delete;

    // The stored lightmaps mode; data stored with 2 by older versions reads as 1.
    int32_t lightmapsMode = 1;
    // The directional keyword selection: 0 non-directional, 1 combined, 2 separate.
    int32_t m_LightmapsMode = 0;
    // One pair per baked lightmap, one triple per realtime atlas.
    std::vector<StaticLightmap> lightmapTextureIDs;
    std::vector<DynamicLightmap> realtimeLightmapTextureIDs;
};

// 0xFFFF means none; a static index of 0xFFFE binds no static lightmap either.
struct RendererLightmapIndices
{
    uint16_t staticIndex = 0xFFFF;
    uint16_t dynamicIndex = 0xFFFF;
};

void SetDeviceWorldMatrixAndWinding(const Matrix4x4f& matrix, uint32_t transformType);
bool IsSoftVegetationEnabled();
bool IsMaterialPassUsable(int32_t passIndex, const Material& material);
// The subshader of `shader` to draw with under a replacement shader (null: none)
// and tag; -1 when the renderer is not drawn with the replacement.
int32_t GetReplacementSubShaderIndex(const Shader& shader, const Shader* replacement, int32_t replacementTag,
                                     const SharedMaterialData* data);
int32_t FindReplacementSubShader(const Shader& shader, const Shader* replacement, int32_t tagID, int32_t valueID);
void SetupLightmapTextures(const SharedLightmapSettingsData& data, RendererLightmapIndices indices,
                           ShaderPassContext& context);
void SetLightmapDecodeValues(const Vector4f& staticDecode, const Vector4f& dynamicDecode, ShaderPassContext& context);

// ---- Keywords a renderer's own state selects -------------------------------------------------

// The UI shader's keyword for a batch none of whose draw calls clips to its
// rectangle: that variant leaves out the clip-rect test, which costs every
// fragment of a software rasteriser. Without it (any other way of drawing a
// canvas) the test stays, and "_UseClipRect" decides.
inline constexpr const char kUnclippedCanvasKeyword[] = "UI_UNCLIPPED";
int32_t GetUnclippedCanvasKeyword();
// Enables the keyword in the set for a batch that does not clip, else disables it.
void SetUnclippedCanvasKeyword(ShaderKeywordSet& keywords, bool unclipped);
// The UI shader's keywords for a canvas batch whose draw calls all sample one kind
// of texture. kColourTextureCanvasKeyword: none is alpha-only, "_TextureSampleAdd"
// is 0, and the variant leaves the add out. kAlphaTextureCanvasKeyword: all are
// alpha-only, the add is white, and the variant takes the colour from the
// vertices and only the alpha from the texture. Each costs every fragment of a
// software rasteriser. Without either (mixed batches, any other way of drawing a
// canvas) the texel and "_TextureSampleAdd" are added.
inline constexpr const char kColourTextureCanvasKeyword[] = "UI_COLOUR_TEXTURE";
inline constexpr const char kAlphaTextureCanvasKeyword[] = "UI_ALPHA_TEXTURE";
enum class CanvasTextureKind : uint8_t
{
    kAny,
    kColour,
    kAlphaOnly,
};
// Enables the kind's keyword in the set and disables the other (both for kAny).
void SetCanvasTextureKeywords(ShaderKeywordSet& keywords, CanvasTextureKind kind);
// The default sprite shader's keyword for a sprite drawn with white (vertex
// colour and tint): that variant writes the texture as it is, without the colour
// product that costs every fragment of a software rasteriser.
inline constexpr const char kUntintedSpriteKeyword[] = "SPRITE_UNTINTED";
int32_t GetUntintedSpriteKeyword();
// Enables the keyword in the set for an untinted sprite, else disables it. The
// flag speaks of the sprite's own material, so another material drawn over the
// renderer (a projector's) does not take it.
void SetUntintedSpriteKeyword(ShaderKeywordSet& keywords, bool untinted);
// The cross-fade keyword of a LOD fade value: LOD_FADE_CROSSFADE for a positive
// one, LOD_FADE_PERCENTAGE for a negative one, neither for 0.
void SetLODFadeKeywords(ShaderKeywordSet& keywords, float fade);
// Adds the keywords the node's own state selects, whatever material draws it: its
// LOD fade's (when it fades) and the unclipped canvas variant (when flagged). A
// pass another material draws over the renderer (a projector's) takes them too.
void AddRendererShaderKeywords(const RenderNode& node, ShaderKeywordSet& keywords);
