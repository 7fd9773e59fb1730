#pragma once

// The renderer component that draws one sprite with a tint colour and optional
// mirroring. It caches the sprite it draws and is listed among the sprite's
// users, so that a deleted sprite clears the cache.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Meshes/Sprite.h"

class RenderNodePreparationRun;

#include <cstdint>

// The render-node type of sprite renderers.
inline constexpr int32_t kRendererTypeSprite = 3;

// What a sprite node draws in its frame.
struct SpriteDrawRecord
{
    SharedSpriteRenderData* renderData; // counted, or null
    uint8_t flipX;
    uint8_t flipY;
    ColorRGBAf color;
    // Every fragment has alpha 1 (an opaque texture, an opaque colour, the
    // default sprite shader): the device may draw it without blending.
    uint8_t opaque;
};

class SpriteRenderer : public Renderer, public SpriteUser
{
    ROVED_DECLARE_OBJECT_CLASS(SpriteRenderer, Renderer, ClassID::SpriteRenderer)
    ROVED_DECLARE_TRANSFER()
public:
    SpriteRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~SpriteRenderer() override;

    // ---- Object and renderer ----
    void ResetToDefaults() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    void CleanupBeforeDelete() override;
    void UpdateLocalBounds() override;
    void UpdateTransformInfo() override;
    int32_t PrepareRenderNode(RenderNode* nodes, const RenderNodePreparationEntry& entry) override;
    bool PrepareRenderNodeInJob(RenderNode* nodes, const RenderNodePreparationEntry& entry) override;

    // ---- Sprite ----
    // The script setter and animation swaps: a new ID re-links the cache, the
    // bounds and the material state.
    void SetSprite(int32_t spriteInstanceID);
    int32_t GetSpriteInstanceID() const { return m_Sprite.GetInstanceID(); }
    Sprite* GetCachedSprite() const { return m_CachedSprite; }
    // The sprite is going away: the renderer draws nothing until it is given one.
    void ClearCachedSprite() override { m_CachedSprite = nullptr; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetFlipX(bool flip);
    void SetFlipY(bool flip);
    bool GetFlipX() const { return m_FlipX; }
    bool GetFlipY() const { return m_FlipY; }

    void UpdateCachedSprite();
    // The renderer's sheet gets the sprite's textures; its materials get the
    // external-alpha keyword when the sprite has an alpha texture.
    void UpdateSpriteMaterialState();
    // The sprite's mesh with one more reference; null without a drawable mesh.
    SharedSpriteRenderData* GetSharedRenderData() const;

    // Render-node callback: drops the node's reference to the sprite's mesh.
    static void ReleaseNode(RenderNodeQueue& queue, int32_t nodeIndex);

    // Node preparation of the sprite renderer type, for a run of renderers: both
    // stop at the first renderer of another type and skip those without a sprite.
    // PrepareNodesInJob (the main-thread preparer) brings a renderer's transform
    // up to date first when it is flagged dirty; PrepareNodesInJobFast (the job
    // preparer) hands such a renderer, one whose sprite data is dirty, and one
    // whose base node cannot be filled there (its material list draws nothing) to
    // the generic path.
    static int32_t PrepareNodesInJob(RenderNodePreparationRun& run);
    static int32_t PrepareNodesInJobFast(RenderNodePreparationRun& run);
    // Class initialisation: registers the node preparation above.
    static void InitializeClass();

private:
    // Walks the run as both preparers do; the fast one leaves a renderer with a
    // dirty transform to the generic path, the other refreshes it.
    static int32_t PrepareRun(RenderNodePreparationRun& run, bool fast);
    bool NeedsTransformUpdate() const { return m_TransformDirty != 0 || m_BoundsDirty != 0; }
    bool NeedsGenericPreparation() const;
    // The tint of the node's one material when it is the default sprite shader's
    // (white when the material leaves it to the shader); false for another shader.
    bool FindDefaultShaderTint(const RenderNode& node, Vector4f& tint) const;
    bool DrawsOpaque(const RenderNode& node) const;
    bool DrawsUntinted(const RenderNode& node) const;
    void AttachDrawRecord(RenderNode& node, const RenderNodePreparationEntry& entry);

    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_FlipX = false;
    bool m_FlipY = false;
    Sprite* m_CachedSprite = nullptr;
    // The sprite's texture has no alpha channel (and no separate alpha texture).
    bool m_TextureOpaque = false;
    SpriteUserNode m_SpriteUser;
};

// Sets the "_MainTex", "_MainTex_TexelSize" and (when named) "_AlphaTex"
// properties of a sprite's textures.
void SetSpriteProperties(ShaderPropertySheet& sheet, const SpriteRenderData& renderData);

// The sprite colour as a vertex colour: gamma to linear first in linear colour space.
float SpriteGammaToLinear(float value);
ColorRGBA8 SpriteVertexColor(const ColorRGBAf& color, bool linearColorSpace);
