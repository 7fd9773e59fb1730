/*
 * Turns a sprite reference, a colour and two flips into render nodes for the callbacks that draw
 * sprites. Any change of sprite passes through three steps: the bounds, the material state and the
 * cached sprite pointer. Node preparation reads that cached pointer, so a renderer without one
 * yields no node. Each prepared node carries a record from the frame's page memory holding a
 * counted reference to the sprite's mesh, which the node's cleanup callback gives back. Both run
 * preparers share one loop and pass renderers that need more work to the generic path.
 */
#include "Runtime/Sprites/SpriteRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Sprites/SpriteDrawing.h"
#include "Runtime/Sprites/SpriteRendererAnimationBinding.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

#include <cstring>

ROVED_IMPLEMENT_OBJECT_CLASS(SpriteRenderer, "SpriteRenderer", false)

namespace spriterenderer_detail
{
constexpr const char* kExternalAlphaKeyword = "ETC1_EXTERNAL_ALPHA";
constexpr int32_t kTextureDimension2D = 2;
// The shader that draws a sprite as its texture times its colours.
constexpr const char* kSpritesDefaultShaderName = "Sprites/Default";

struct SpriteProperties
{
    FastPropertyName mainTexture = FastPropertyName::GetID("_MainTex");
    FastPropertyName alphaTexture = FastPropertyName::GetID("_AlphaTex");
    FastPropertyName mainTextureTexelSize = FastPropertyName::GetID("_MainTex_TexelSize");
    FastPropertyName tint = FastPropertyName::GetID("_Color");
};

// The property names are looked up once, on the first call. A function-local static is initialised
// by one thread while others wait, so preparation jobs may enter here at the same time.
const SpriteProperties& Properties()
{
    static const SpriteProperties properties;
    return properties;
}
} // namespace spriterenderer_detail

using namespace spriterenderer_detail;

// ---- Construction ----

SpriteRenderer::SpriteRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(kRendererTypeSprite, label, mode)
{
    // Sprites neither cast nor receive shadows and sample no probes.
    SetFlagField(kRendererCastShadowsMask, kRendererCastShadowsShift, 0);
    SetFlagField(kRendererReceiveShadows, 8, 0);
    SetFlagField(kRendererLightProbeUsageMask, kRendererLightProbeUsageShift, 0);
    SetFlagField(kRendererReflectionProbeUsageMask, kRendererReflectionProbeUsageShift, 0);
    // The node sits in the sprite's user list and leads back to this renderer, which is how a
    // sprite being deleted reaches ClearCachedSprite.
    m_SpriteUser.owner = this;
}

SpriteRenderer::~SpriteRenderer()
{
    // CleanupBeforeDelete removes the same node, so the removal has to accept a node that is no
    // longer in a list. Without it a sprite that outlives the renderer would keep a pointer into
    // freed memory.
    Sprite::RemoveUser(m_SpriteUser);
}

void SpriteRenderer::ResetToDefaults()
{
    Super::ResetToDefaults();
    // The slot has to exist before SetMaterial fills it. Without graphics settings it holds
    // instance ID 0, meaning no material.
    SetMaterialCount(1);
    const GraphicsSettings* settings = GetGraphicsSettings();
    SetMaterial(0, settings != nullptr ? settings->GetSpritesDefaultMaterial(0) : 0);
}

void SpriteRenderer::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // Called here as well as in UpdateCachedSprite, which returns early when the sprite is the
    // same: loaded flips alone can change the bounds.
    BoundsChanged();
    UpdateSpriteMaterialState();
    UpdateCachedSprite();
}

void SpriteRenderer::CleanupBeforeDelete()
{
    Sprite::RemoveUser(m_SpriteUser);
    m_CachedSprite = nullptr;
    Super::CleanupBeforeDelete();
}

// ---- Sprite ----

void SpriteRenderer::SetSprite(int32_t spriteInstanceID)
{
    // Compares IDs, not objects, so setting the ID already held costs nothing and refreshes
    // nothing.
    if (m_Sprite.GetInstanceID() == spriteInstanceID)
        return;
    m_Sprite.SetInstanceID(spriteInstanceID);
    BoundsChanged();
    UpdateSpriteMaterialState();
    UpdateCachedSprite();
}

void SpriteRenderer::SetFlipX(bool flip)
{
    // UpdateLocalBounds hands the flips to the sprite's GetBounds, so a changed flip makes the
    // stored bounds stale.
    m_FlipX = flip;
    BoundsChanged();
}

void SpriteRenderer::SetFlipY(bool flip)
{
    m_FlipY = flip;
    BoundsChanged();
}

void SpriteRenderer::UpdateCachedSprite()
{
    // Resolves the reference and moves the renderer from the old sprite's user list to the new
    // one's. When both pointers are equal, including both null, the registration already matches
    // and nothing is done.
    Sprite* sprite = m_Sprite.Get();
    if (sprite == m_CachedSprite)
        return;
    m_CachedSprite = sprite;
    SetTransformDirty();
    BoundsChanged();
    // There is a single list node per renderer, so it has to leave the old sprite's list before it
    // can join another. The removal also runs when the new sprite is null.
    Sprite::RemoveUser(m_SpriteUser);
    if (sprite != nullptr)
        sprite->AddUser(m_SpriteUser);
}

SharedSpriteRenderData* SpriteRenderer::GetSharedRenderData() const
{
    if (m_CachedSprite == nullptr)
        return nullptr;
    SpriteRenderData& renderData = m_CachedSprite->GetRenderData();
    // The mesh is inspected without taking a reference. Only a mesh with both vertices and indices
    // reaches AcquireSharedData, so the null returns leave no count to give back.
    const SharedSpriteRenderData* shared = renderData.GetSharedData();
    if (shared == nullptr || shared->vertices.empty() || shared->indices.empty())
        return nullptr;
    return renderData.AcquireSharedData();
}

// ---- Materials ----

void SetSpriteProperties(ShaderPropertySheet& sheet, const SpriteRenderData& renderData)
{
    const SpriteProperties& names = Properties();
    // Room for the main texture, its texel size and the alpha texture.
    sheet.ReservePropertyCount(3);
    const Texture2D* texture = renderData.texture;
    if (texture != nullptr)
        sheet.SetTextureIDWithTexelSize(names.mainTexture, int32_t(texture->GetTextureID().id), texture->GetDataWidth(),
                                        texture->GetDataHeight(), texture->GetTexelSizeX(), texture->GetTexelSizeY());
    else
    {
        // Without a texture both properties are still written, so the sheet does not go on showing
        // the values of the previous sprite.
        sheet.SetTextureID(names.mainTexture, 0, kTextureDimension2D);
        sheet.SetVector(names.mainTextureTexelSize, Vector4f{}, 0);
    }
    // Tests the reference, not its target: an alpha texture that is named but cannot be resolved
    // still sets the property, with texture ID 0.
    if (!renderData.alphaTexture.IsNull())
    {
        const Texture2D* alpha = renderData.alphaTexture;
        sheet.SetTextureID(names.alphaTexture, alpha != nullptr ? int32_t(alpha->GetTextureID().id) : 0,
                           kTextureDimension2D);
    }
}

void SpriteRenderer::UpdateSpriteMaterialState()
{
    Sprite* sprite = m_Sprite.Get();
    // Without a sprite the sheet and the opaque flag keep their old values. Nothing reads them for
    // drawing then, as preparation stops at the null cached sprite.
    if (sprite == nullptr)
        return;
    ShaderPropertySheet& sheet = GetOrCreatePropertySheet();
    SetSpriteProperties(sheet, sprite->GetRenderData());
    // The hash covers the sheet's contents, so it is computed after the last property has been
    // written.
    sheet.ComputeHash();
    const bool externalAlpha = sprite->GetRenderData().alphaTexture.Get() != nullptr;
    const Texture2D* texture = sprite->GetRenderData().texture;
    // A missing texture counts as not opaque. A separate alpha texture rules opacity out even when
    // the main format has no alpha channel.
    m_TextureOpaque = texture != nullptr && !externalAlpha && !HasAlphaTextureFormat(texture->GetTextureFormat());
    for (int32_t i = 0; i < GetMaterialCount(); ++i)
    {
        Material* material = PPtr<Material>::Dereference(GetMaterial(i));
        if (material == nullptr)
            continue;
        if (externalAlpha)
            material->EnableKeyword(kExternalAlphaKeyword);
        else
            material->DisableKeyword(kExternalAlphaKeyword);
    }
}

// ---- Bounds and transform ----

void SpriteRenderer::UpdateLocalBounds()
{
    const Sprite* sprite = m_Sprite.Get();
    m_TransformInfo.localBounds = sprite != nullptr ? sprite->GetBounds(Vector2f{}, m_FlipX, m_FlipY) : AABB{};
}

void SpriteRenderer::UpdateTransformInfo()
{
    // The base class fills the transform type first; the mask below then clears two of its bits,
    // so the order matters.
    Renderer::UpdateTransformInfo();
    // Sprites batch with baked world matrices: of the scale classes only a
    // non-uniform scale is recorded.
    m_TransformInfo.transformType &= ~uint32_t(UniformScale | OddNegativeScale);
}

// ---- Render nodes ----

int32_t SpriteRenderer::PrepareRenderNode(RenderNode* nodes, const RenderNodePreparationEntry& entry)
{
    // This only warns: a renderer with several materials is still prepared below.
    ROVED_CHECK_WARNING_OBJECT(GetMaterialCount() <= 1, GetInstanceID(), -1,
                               "%s has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to "
                               "reset the SpriteRenderer's material list.",
                               GetGameObjectPtr() != nullptr ? GetGameObject().GetName() : "");
    if (m_CachedSprite == nullptr)
        return -1;
    const int32_t index = Renderer::PrepareRenderNode(nodes, entry);
    // A negative index means the base class made no node, so there is nothing to attach a record
    // to.
    if (index >= 0)
        AttachDrawRecord(nodes[index], entry);
    return index;
}

// What would warn or draw nothing is the main thread's to decide.
bool SpriteRenderer::PrepareRenderNodeInJob(RenderNode* nodes, const RenderNodePreparationEntry& entry)
{
    if (GetMaterialCount() > 1 || m_CachedSprite == nullptr ||
        !Renderer::PrepareRenderNodeInJob(nodes, entry))
        return false;
    AttachDrawRecord(nodes[entry.nodeIndex], entry);
    return true;
}

void SpriteRenderer::AttachDrawRecord(RenderNode& node, const RenderNodePreparationEntry& entry)
{
    // The record lives in the frame's pages and is not freed one by one. Its mesh reference is
    // counted and needs ReleaseNode; the reference may be null when the sprite has no drawable
    // mesh.
    auto* record = static_cast<SpriteDrawRecord*>(entry.pages->Allocate(*entry.cursor, sizeof(SpriteDrawRecord)));
    *record = SpriteDrawRecord{GetSharedRenderData(), uint8_t(m_FlipX), uint8_t(m_FlipY), m_Color,
                               uint8_t(DrawsOpaque(node))};
    // Set on top of the flags the base preparation stored in the node, which are kept.
    if (DrawsUntinted(node))
        node.flags |= kRendererUntintedSprite;
    node.customData = record;
    node.renderCallback = &DrawSpriteNode;
    node.batchCallback = &DrawSpriteBatch;
    node.cleanupCallback = &SpriteRenderer::ReleaseNode;
    node.kind = kRenderNodeMayBatch;
}

// Recognises the default shader by name and only for a node with exactly one material. The tint is
// written only when the result is true, so callers test the result before reading it.
bool SpriteRenderer::FindDefaultShaderTint(const RenderNode& node, Vector4f& tint) const
{
    if (node.materialCount != 1)
        return false;
    const auto* material = static_cast<const SharedMaterialData*>(node.materials[0].sharedMaterialData);
    if (material == nullptr || material->shader == nullptr ||
        std::strcmp(material->shader->GetName(), kSpritesDefaultShaderName) != 0)
        return false;
    const int32_t index = material->properties.FindPropertyIndex(Properties().tint, kShaderPropertyVector);
    tint = index < 0 ? Vector4f{1.0f, 1.0f, 1.0f, 1.0f} : material->properties.GetVector(index);
    return true;
}

// The default sprite shader writes the texture times the vertex colour times the
// material's tint: with all three opaque its fragments have alpha 1.
bool SpriteRenderer::DrawsOpaque(const RenderNode& node) const
{
    // The colour reaches the shader as the vertex colour's bytes.
    Vector4f tint;
    // The test is made on the alpha byte, so a float alpha slightly below 1 that converts to 255
    // counts as opaque. The cheap tests come first and the shader name comparison runs only when
    // they pass.
    return m_TextureOpaque && SpriteVertexColor(m_Color, false).a == 255 && FindDefaultShaderTint(node, tint) &&
           tint.w >= 1.0f;
}

// With the vertex colour's bytes all 255 and a white tint the product is the
// texture itself, which the shader's untinted variant writes directly.
bool SpriteRenderer::DrawsUntinted(const RenderNode& node) const
{
    // Unlike the opacity test this one compares red, green and blue too, so the colour has to be
    // converted for the active colour space, exactly as the vertices will carry it.
    const ColorRGBA8 vertex = SpriteVertexColor(m_Color, GetActiveColorSpace() == kLinearColorSpace);
    Vector4f tint;
    return vertex.r == 255 && vertex.g == 255 && vertex.b == 255 && vertex.a == 255 &&
           FindDefaultShaderTint(node, tint) && tint.x == 1.0f && tint.y == 1.0f && tint.z == 1.0f && tint.w == 1.0f;
}

bool SpriteRenderer::NeedsGenericPreparation() const
{
    // Several materials call for the warning that only PrepareRenderNode gives. Callers check for
    // a null sprite first, but the test here keeps the method valid without that.
    return GetMaterialCount() > 1 || (m_CachedSprite != nullptr && m_CachedSprite->GetRenderData().IsDirty());
}

// Returns the index of the first renderer of another type, where the caller can continue with that
// type's preparer, or the end of the run. With sprites at 4 and 5 and another type at 6, the
// result is 6.
int32_t SpriteRenderer::PrepareRun(RenderNodePreparationRun& run, bool fast)
{
    for (int32_t i = run.GetFirst(); i < run.GetEnd(); ++i)
    {
        BaseRenderer& renderer = run.GetRenderer(i);
        if (renderer.GetRendererType() != kRendererTypeSprite)
            return i;
        auto& sprite = static_cast<SpriteRenderer&>(renderer);
        if (sprite.GetCachedSprite() == nullptr)
            continue;
        // The deferral is decided before the refresh below. In the fast variant a dirty transform
        // has already been deferred, so the refresh finds nothing flagged.
        if (sprite.NeedsGenericPreparation() || (fast && sprite.NeedsTransformUpdate()))
        {
            run.DeferToGenericPath(i);
            continue;
        }
        sprite.RefreshTransformInfoIfDirty();
        run.PrepareRenderNode(i);
    }
    return run.GetEnd();
}

int32_t SpriteRenderer::PrepareNodesInJob(RenderNodePreparationRun& run)
{
    return PrepareRun(run, false);
}

int32_t SpriteRenderer::PrepareNodesInJobFast(RenderNodePreparationRun& run)
{
    return PrepareRun(run, true);
}

void SpriteRenderer::InitializeClass()
{
    RegisterRenderNodePreparation(kRendererTypeSprite, &PrepareNodesInJob, &PrepareNodesInJobFast, nullptr, nullptr);
    InitializeSpriteRendererAnimationBinding();
}

void SpriteRenderer::ReleaseNode(RenderNodeQueue& queue, int32_t nodeIndex)
{
    auto* record = static_cast<SpriteDrawRecord*>(queue.GetNode(nodeIndex).customData);
    if (record != nullptr && record->renderData != nullptr)
    {
        // Gives back the reference taken in GetSharedRenderData. Clearing the pointer makes a
        // second call for the same node harmless.
        record->renderData->Release(kMemSprites);
        record->renderData = nullptr;
    }
}

// ---- Vertex colours ----

float SpriteGammaToLinear(float value)
{
    return GammaToLinearSpace(value);
}

ColorRGBA8 SpriteVertexColor(const ColorRGBAf& color, bool linearColorSpace)
{
    return ConvertColorToRGBA8(linearColorSpace ? GammaToLinearSpace(color) : color);
}

// ---- Stored form ----

template <class TransferFunction> void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored layout. The two flags take a byte each, so the stream
    // is aligned again after them. The cached sprite is not stored; AwakeAfterLoad finds it again.
    Super::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Align();
    transfer.Transfer(m_FlipX, "m_FlipX");
    transfer.Transfer(m_FlipY, "m_FlipY");
    transfer.Align();
}

ROVED_IMPLEMENT_TRANSFER(SpriteRenderer)
