/*
 * Draws textures to render targets as quads through material passes, and runs a camera's ordered
 * image effects over the rendered scene. Prepare takes two temporaries from the pool; Render then
 * passes each effect a source and a destination, swapping textures between steps until the last
 * effect writes the output. Effects usually draw by calling the blits here, and both sides share
 * gChain: Render fills it in, and the blits read it to learn whether they are writing the chain's
 * final target. Opaque effects run as a separate chain, whose result may wait in the second
 * temporary for the ordinary one.
 */
#include "Runtime/Rendering/ImageFilters.h"
#include "Runtime/Rendering/RenderLoop.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderTexturePool.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/ScriptMapper.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/Shaders/RovedPropertySheet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>

// ---- Blit --------------------------------------------------------------------------------------------

namespace image_filters
{
constexpr uint32_t kBlitCopyHideFlags = 61;
constexpr int32_t kLightmapFormatWithPadding = 6;
constexpr float kQuadDepth = 0.1f;
constexpr float kOrthoFar = 100.0f;

// The blit-copy material, by identity: a destroyed one is made again.
int32_t gBlitCopyMaterialID = 0;

// What a running chain tells the blits its callbacks make.
struct ChainState
{
    bool inImageEffect = false;
    RenderTexture* source = nullptr;
    RenderTexture* finalTarget = nullptr;
};
ChainState gChain;

bool SameSize(const RenderTexture& a, const RenderTexture& b)
{
    return a.GetGPUWidth() == b.GetGPUWidth() && a.GetGPUHeight() == b.GetGPUHeight();
}

// Makes the destination the render target; false when it cannot be created. The
// chain's final target draws with the depth of the chain's source when their
// sizes agree, so effects can depth-test against the scene.
bool SetBlitTarget(RenderTexture* destination, int32_t cubeFace, uint32_t flags)
{
    if (destination == nullptr)
        return RenderTexture::SetActive(nullptr, 0, cubeFace, 0, flags);
    if (!destination->IsCreated() && !destination->Create())
        return false;
    RenderTexture* source = gChain.source;
    // Only the chain's own output borrows the source depth; a blit to another texture within an
    // effect keeps that texture's depth. Sizes must match because colour and depth are bound
    // together here.
    if (destination == gChain.finalTarget && source != nullptr && source->GetDepthSurface() != nullptr &&
        SameSize(*destination, *source))
    {
        RenderSurfaceBase* color = destination->GetColorSurface();
        RenderTexture::SetActiveSurfaces(1, &color, source->GetDepthSurface(), destination, 0, cubeFace, 0, flags);
        return true;
    }
    return RenderTexture::SetActive(destination, 0, cubeFace, 0, flags);
}

// The quad over the 0..1 projection, white, reading the rectangle of the texture
// coordinates (upside down for a flipped source).
void DrawQuad(GfxDevice& device, const ChannelAssigns& channels, const Rectf& uv, bool flipped)
{
    // Flipping swaps the two v values and leaves the positions alone: for the full rectangle the
    // vertices at y = 0 read v = 1 and those at y = 1 read v = 0.
    const float v0 = flipped ? uv.y + uv.height : uv.y;
    const float v1 = flipped ? uv.y : uv.y + uv.height;
    device.ImmediateBegin(kPrimitiveQuads, &channels);
    // Colour and texture coordinates are current state picked up by the next vertex, so each
    // coordinate call has to come before its vertex.
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateTexCoordAll(uv.x, v0, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, kQuadDepth);
    device.ImmediateTexCoordAll(uv.x, v1, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, kQuadDepth);
    device.ImmediateTexCoordAll(uv.x + uv.width, v1, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, kQuadDepth);
    device.ImmediateTexCoordAll(uv.x + uv.width, v0, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, kQuadDepth);
    device.ImmediateEnd();
}

// Padded lightmaps use only their data's part of the texture.
Rectf SourceRect(const Texture* source)
{
    // Other textures, and sizes that would divide by zero, get the full rectangle. A padded
    // lightmap with 1000 texels of data in a width of 1024 reads u from 0 to about 0.977.
    if (source == nullptr || source->GetLightmapFormat() != kLightmapFormatWithPadding || source->GetGPUWidth() <= 0 ||
        source->GetGPUHeight() <= 0)
        return Rectf{0.0f, 0.0f, 1.0f, 1.0f};
    return Rectf{0.0f, 0.0f, float(source->GetDataWidth()) / float(source->GetGPUWidth()),
                 float(source->GetDataHeight()) / float(source->GetGPUHeight())};
}

FastPropertyName MainTexName()
{
    static const FastPropertyName name = FastPropertyName::GetID("_MainTex");
    return name;
}

int32_t ActiveSubShader(const Material& material)
{
    const Shader* shader = material.GetShader();
    return shader != nullptr && shader->GetRuntimeShader() != nullptr ? shader->GetRuntimeShader()->activeSubShader : 0;
}
} // namespace image_filters

Material* GetBlitCopyMaterial()
{
    using namespace image_filters;
    if (Material* cached = PPtr<Material>::Dereference(gBlitCopyMaterialID))
        return cached;
    const ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(kBlitCopyShaderName) : nullptr;
    ROVED_CHECK(shader != nullptr, nullptr, "Unable to use Blit. Shader is not yet initialized!");
    Material* material = Material::CreateMaterial(shader, kBlitCopyHideFlags);
    // Zero is stored when creation fails, so the next call does not find a cached material and
    // tries again.
    gBlitCopyMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

void Blit(ShaderPassContext& context, Texture* source, RenderTexture* destination)
{
    // Only a null source with a real destination skips the material: that case copies from the
    // active target into the destination. Both being null still goes through the blit-copy
    // material.
    if (source != nullptr || destination == nullptr)
    {
        if (Material* material = GetBlitCopyMaterial())
            BlitWithMaterial(context, source, destination, *material, -1, true);
        return;
    }
    Rectf rect{0.0f, 0.0f, float(destination->GetGPUWidth()), float(destination->GetGPUHeight())};
    // While a camera is rendering, its pixel rectangle is the part grabbed; otherwise a rectangle
    // of the destination's size, starting at 0, 0, is used.
    if (const Camera* camera = GetRenderManager().GetCurrentCamera())
        rect = camera->GetPixelRect();
    const RectInt pixels = RoundRectToPixels(rect);
    destination->GrabFromActiveTarget(pixels.x, pixels.y, pixels.width, pixels.height);
}

namespace image_filters
{
// Steps 2-7 of both blits: the target, the 0..1 projection, then for each pass of
// [first, end) the pass applied, the sheet set and the quad drawn.
template <class ApplyPass>
void DrawBlitPasses(GfxDevice& device, Texture* source, RenderTexture* destination, bool setTarget, int32_t cubeFace,
                    const ShaderPropertySheet& sheet, int32_t first, int32_t end, ApplyPass&& applyPass)
{
    // Read before the target changes, because the decision depends on what is bound now. An
    // anti-aliased active target forces the switch even when the caller passed setTarget as false,
    // and adds the resolve flag to it.
    const RenderTexture* active = RenderTexture::GetActive();
    const bool activeAntiAliased = active != nullptr && active->GetAntiAliasing() > 1;
    // (No device of this program needs the target set for every blit.)
    if ((activeAntiAliased || setTarget) &&
        !SetBlitTarget(destination, cubeFace, activeAntiAliased ? kRTActivateResolveBound : 0u))
        return;
    // Declared ahead of the two matrix calls so that the scope covers both. The quad's corners at
    // 0 and 1 then fall exactly on the edges of the target, and its depth of 0.1 lies inside the
    // -1 to 100 range.
    DeviceMatrixScope savedMatrices(device);
    device.SetViewMatrix(Matrix4x4f().SetIdentity());
    device.SetProjectionMatrix(Matrix4x4f().SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, kOrthoFar));
    // A negative vertical texel size marks an upside-down source. The effect chain adjusts that
    // sign with CorrectVerticalTexelSize on its temporaries and sources.
    const bool flipped = source != nullptr && source->GetTexelSizeY() < 0.0f;
    const Rectf uv = SourceRect(source);
    for (int32_t p = first; p < end; ++p)
    {
        const ChannelAssigns* channels = applyPass(p);
        // A pass that yields no channels is skipped, and the passes after it still run.
        if (channels == nullptr)
            continue;
        device.SetShaderPropertiesCopied(sheet);
        DrawQuad(device, *channels, uv, flipped);
    }
}
} // namespace image_filters

void BlitWithMaterial(ShaderPassContext& context, Texture* source, RenderTexture* destination, Material& material,
                      int32_t pass, bool setTarget, int32_t cubeFace, Vector2f scale, Vector2f offset)
{
    using namespace image_filters;
    GfxDevice* device = FindGfxDevice();
    if (device == nullptr)
        return;
    const int32_t passCount = material.GetPassCount();
    // A pass of -1 stands for all passes. Any other value must be an existing index, since it is
    // turned into the half-open range [pass, pass + 1): with three passes, -1 draws 0 to 2 and 1
    // draws just pass 1.
    if (pass != -1 && (pass < 0 || pass >= passCount))
    {
        LogMessageOnce(Format("Invalid pass number (%d) for Graphics.Blit (Material \"%s\" with %d passes)", pass,
                              material.GetName(), passCount),
                       kLogModeError, material.GetInstanceID());
        return;
    }
    ShaderPropertySheet sheet(kMemTempAlloc);
    ShaderTextureSource texture;
    // The source goes into a temporary sheet and not into the material, so the material's own
    // saved texture is unchanged after the blit. Without a "_MainTex" property, or when the
    // texture cannot be resolved, the quad is still drawn, with an empty sheet.
    if (source != nullptr && material.HasProperty(MainTexName()) && ResolveSavedTexture(source->GetInstanceID(), texture))
    {
        sheet.SetTexture(MainTexName(), &texture);
        // A scale of 1 and an offset of 0 add no entry to the sheet.
        if (scale.x != 1.0f || scale.y != 1.0f || offset.x != 0.0f || offset.y != 0.0f)
            sheet.SetTextureScaleOffset(MainTexName(), scale.x, scale.y, offset.x, offset.y);
    }
    const int32_t subShader = ActiveSubShader(material);
    DrawBlitPasses(*device, source, destination, setTarget, cubeFace, sheet, pass == -1 ? 0 : pass,
                   pass == -1 ? passCount : pass + 1,
                   [&](int32_t p) { return material.SetPass(p, context, subShader); });
}

void BlitWithSharedMaterial(ShaderPassContext& context, Texture* source, RenderTexture* destination,
                            const SharedMaterialData& material, const Shader& shader, int32_t pass, bool setTarget,
                            int32_t cubeFace)
{
    using namespace image_filters;
    GfxDevice* device = FindGfxDevice();
    const Shading::Shader* runtime = shader.GetRuntimeShader();
    if (device == nullptr || runtime == nullptr || runtime->subShaders.empty())
        return;
    // Clamping needs at least one subshader, which the check above guarantees; with none, the
    // upper bound would be -1. With three subshaders, an active index of 5 becomes 2 and -1
    // becomes 0.
    const size_t active = size_t(std::clamp<int32_t>(runtime->activeSubShader, 0, int32_t(runtime->subShaders.size()) - 1));
    Shading::SubShader& subShader = *runtime->subShaders[active];
    const int32_t passCount = subShader.GetValidPassCount();
    if (pass != -1 && (pass < 0 || pass >= passCount))
    {
        // The owner is looked up by ID just for the message and may no longer exist, in which case
        // the name is left empty.
        const Object* owner = DereferenceInstanceID(material.owner);
        LogMessageOnce(Format("Invalid pass number (%d) for Graphics.Blit. Material=%s, npasses=%d", pass,
                              owner != nullptr ? owner->GetName() : "", passCount),
                       kLogModeError, material.owner);
        return;
    }
    // The material was given its source when the command was prepared: no "_MainTex" here.
    const ShaderPropertySheet sheet(kMemTempAlloc);
    DrawBlitPasses(*device, source, destination, setTarget, cubeFace, sheet, pass == -1 ? 0 : pass,
                   pass == -1 ? passCount : pass + 1, [&](int32_t p) {
                       return SharedMaterialData::ApplyPass(material, context, &shader, subShader.GetPass(p));
                   });
}

// Unlike BlitWithMaterial, this changes the material itself. Scale and offset are reset as well,
// so values left from an earlier texture do not apply to the new one. A material without the
// property is left alone.
void SetMainTextureOnMaterial(Material& material, Texture* texture)
{
    using namespace image_filters;
    if (!material.HasProperty(MainTexName()))
        return;
    material.SetTexture(MainTexName(), texture);
    material.SetTextureScaleAndOffset(MainTexName(), 1.0f, 1.0f, 0.0f, 0.0f);
}

// ---- Image filters -----------------------------------------------------------------------------------

namespace image_filters
{
// Gives the component's place on its game object, which sets the order of the effects. A missing
// component or game object gives -1 and so sorts ahead of the rest.
int32_t ComponentIndex(const Roved::Component* component)
{
    const GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->GetComponentIndex(component) : -1;
}

// Both component and callback must match, so one component can hold several filters with different
// callbacks.
void RemoveMatching(dynamic_array<ImageFilter>& list, const Roved::Component* component, ImageFilterCallback callback)
{
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const ImageFilter& entry)
                              { return entry.component == component && entry.callback == callback; }),
               list.end());
}

RenderTexture* TemporaryByID(int32_t instanceID)
{
    return instanceID != 0 ? PPtr<RenderTexture>::Dereference(instanceID) : nullptr;
}
} // namespace image_filters

// Returns a pooled texture that the caller has to give back, or null when the pool supplies none.
// Width and height are passed as codes, not pixels: 0 for the camera's size and -2 for half of it,
// chosen separately for each axis. Sample counts below 1 are raised to 1.
RenderTexture* GetImageEffectTemporary(bool depth, bool hdr, int32_t antiAliasing, bool halfWidth, bool halfHeight)
{
    constexpr int32_t kCameraSize = 0;
    constexpr int32_t kHalfCameraSize = -2;
    constexpr uint32_t kDepthWithStencil = 2;
    RenderTexturePool& pool = GetRenderTexturePool();
    const int32_t id =
        pool.GetTemporary(halfWidth ? kHalfCameraSize : kCameraSize, halfHeight ? kHalfCameraSize : kCameraSize,
                          depth ? kDepthWithStencil : 0u,
                          hdr ? RenderTexturePool::kColorFormatDefaultHDR : RenderTexturePool::kColorFormatDefault, 0,
                          0, pool.GetVRUsage(), uint32_t(std::max(antiAliasing, 1)));
    RenderTexture* texture = image_filters::TemporaryByID(id);
    if (texture == nullptr)
        return nullptr;
    texture->CorrectVerticalTexelSize(true);
    texture->SetName("ImageEffects Temp");
    return texture;
}

ImageFilters::~ImageFilters()
{
    ReleaseTemporaries();
}

void ImageFilters::AddFilter(const ImageFilter& filter)
{
    using namespace image_filters;
    ROVED_CHECK_VOID(filter.component != nullptr && filter.callback != nullptr,
                     "An image filter needs a component and a callback");
    // Removing the same pair from both lists first means a filter added twice appears once, and
    // one whose opaque flag changed moves to the other list.
    RemoveFilter(*filter.component, filter.callback);
    dynamic_array<ImageFilter>& list = filter.opaque ? m_OpaqueFilters : m_Filters;
    const int32_t index = ComponentIndex(filter.component);
    ImageFilter* position = list.end();
    // Walks back from the end past entries with a higher component index, so the list stays sorted
    // and equal indices keep the order in which they were added. Adding index 3 to 1, 3, 5 places
    // it after the existing 3.
    while (position != list.begin() && ComponentIndex((position - 1)->component) > index)
        --position;
    list.insert(position, filter);
}

void ImageFilters::RemoveFilter(const Roved::Component& component, ImageFilterCallback callback)
{
    image_filters::RemoveMatching(m_OpaqueFilters, &component, callback);
    image_filters::RemoveMatching(m_Filters, &component, callback);
}

void ImageFilters::Prepare(bool force, bool hdr, int32_t antiAliasing)
{
    // With no filters and no force the call changes nothing, not even temporaries still held from
    // before.
    if (!HasFilters() && !force)
        return;
    if (!GetGraphicsCapabilities().supportsRenderTextures)
    {
        LogMessageOnce("can't use image filters (npot-RT are not supported or RT are disabled completely)",
                       kLogModeError, 0);
        m_FirstTemporary = m_SecondTemporary = nullptr;
        return;
    }
    const bool opaqueMakesLDR = std::any_of(m_OpaqueFilters.begin(), m_OpaqueFilters.end(),
                                            [](const ImageFilter& filter) { return filter.transformsToLDR; });
    // The previous pair goes back to the pool before the pointers are overwritten, or those
    // textures could no longer be released from here.
    ReleaseTemporaries();
    // The first temporary carries depth with stencil and so can supply the chain's source depth;
    // the second has colour alone. The second also drops to LDR when an opaque effect already
    // converts its output.
    m_FirstTemporary = GetImageEffectTemporary(true, hdr, antiAliasing, false, false);
    m_SecondTemporary = GetImageEffectTemporary(false, hdr && !opaqueMakesLDR, antiAliasing, false, false);
}

RenderTexture* ImageFilters::GetTargetTexture(bool hdrPending, bool ldr) const
{
    // Picks where a chain's input is found. With opaque filters, one ordinary filter and nothing
    // pending for HDR, it is the second temporary, or the first if ldr is set. While HDR work is
    // pending, ldr makes no difference.
    const bool second = HasOpaqueFilters() && (m_Filters.size() != 0 || hdrPending) && !(!hdrPending && ldr);
    return second ? m_SecondTemporary : m_FirstTemporary;
}

// The two members are shared by the opaque and the ordinary run, so they are held back here and
// released by ReleaseTemporaries alone.
void ImageFilters::ReleaseUnlessKept(RenderTexture* texture) const
{
    if (texture != nullptr && texture != m_FirstTemporary && texture != m_SecondTemporary)
        GetRenderTexturePool().ReleaseTemporary(texture->GetInstanceID());
}

void ImageFilters::ReleaseTemporaries()
{
    RenderTexturePool& pool = GetRenderTexturePool();
    for (RenderTexture** kept : {&m_FirstTemporary, &m_SecondTemporary})
    {
        if (*kept != nullptr)
            pool.ReleaseTemporary((*kept)->GetInstanceID());
        // The last target must not go on pointing at a texture that is back in the pool, where it
        // may be handed to another user.
        if (m_LastTarget == *kept)
            m_LastTarget = nullptr;
        *kept = nullptr;
    }
}

// What draws after the chain into a final target with a depth buffer of another
// surface keeps depth-testing against the scene: the chain's source depth goes
// back with it, when the two agree in size and sampling.
void ImageFilters::RebindSourceDepth() const
{
    using namespace image_filters;
    RenderTexture* source = gChain.source;
    RenderTexture* finalTarget = gChain.finalTarget;
    GfxDevice* device = FindGfxDevice();
    if (source == nullptr || finalTarget == nullptr || source->GetDepthSurface() == nullptr || device == nullptr)
        return;
    RenderSurfaceBase* depth = source->GetDepthSurface();
    const RenderSurfaceBase* active = device->GetActiveRenderDepthSurface();
    RenderSurfaceBase* color = finalTarget->GetColorSurface();
    // Nothing is rebound when the source's depth is already active, or when size or sample count
    // differ, as colour and depth bound together have to agree in both.
    if (active == nullptr || active == depth || color == nullptr || active->width != depth->width ||
        active->height != depth->height || active->samples != depth->samples)
        return;
    RenderTexture::SetActiveSurfaces(1, &color, depth, finalTarget, 0, -1, 0, 0);
}

void ImageFilters::Render(ShaderPassContext& context, RenderTexture* finalTarget, bool hdrInUse, bool opaque,
                          bool imageEffectTargetUsed, bool cameraHDR)
{
    using namespace image_filters;
    // Holds if this run writes nothing; after a write the output replaces it below.
    m_LastTarget = RenderTexture::GetActive();
    // The opaque effects leave their result in the second temporary when the end
    // of the camera still has work to do on it.
    const bool throughSecond = hdrInUse || (m_Filters.size() != 0 && !imageEffectTargetUsed);
    RenderTexture* source = m_FirstTemporary;
    RenderTexture* output = finalTarget;
    if (opaque && throughSecond)
        output = m_SecondTemporary;
    else if (!opaque && HasOpaqueFilters() && throughSecond)
        source = m_SecondTemporary;

    // Saved and put back at the end so that a chain started from inside a callback does not leave
    // its own targets behind for this one.
    const ChainState saved = gChain;
    gChain = ChainState{false, source, output};

    // The loop works on a copy because a callback may add or remove filters, which would shift the
    // member list under it.
    dynamic_array<ImageFilter> filters(kMemTempAlloc);
    const dynamic_array<ImageFilter>& list = opaque ? m_OpaqueFilters : m_Filters;
    filters.assign(list.begin(), list.end());
    // The spares this chain took from the pool; they all go back at its end.
    dynamic_array<RenderTexture*> taken(kMemTempAlloc);
    auto takeSpare = [&](bool hdr)
    {
        RenderTexture* texture = GetImageEffectTemporary(false, hdr, 1, false, false);
        taken.push_back(texture);
        return texture;
    };
    // Only textures in the taken list are released, so the kept temporaries and the output pass
    // through unharmed. Erasing the entry stops the final clean-up from releasing it a second
    // time.
    auto giveBack = [&](RenderTexture* texture)
    {
        RenderTexture** found = std::find(taken.begin(), taken.end(), texture);
        if (texture == nullptr || found == taken.end())
            return;
        taken.erase(found);
        ReleaseUnlessKept(texture);
    };

    bool chainHDR = cameraHDR;
    RenderTexture* spare = nullptr;
    bool wrote = false;
    for (size_t i = 0; i < filters.size(); ++i)
    {
        const ImageFilter& filter = filters[i];
        RenderTexture* destination = output;
        bool madeLDR = false;
        // All filters but the last write to a spare. With A, B and C and no change of format, A
        // goes from the first temporary to T1, B from T1 back to the first, and C from the first
        // to the output: one pooled texture serves three filters.
        if (i + 1 < filters.size())
        {
            if (spare == nullptr)
                spare = takeSpare(chainHDR);
            // From the filter that converts to LDR onwards, new spares are LDR. The HDR spare is
            // exchanged before the callback runs, so the converted result already lands in an LDR
            // texture.
            if (filter.transformsToLDR && chainHDR)
            {
                giveBack(spare);
                spare = takeSpare(false);
                chainHDR = false;
                madeLDR = true;
            }
            destination = spare;
        }
        // The old colour can be dropped since the effect is about to replace it. Depth shared with
        // the source has to survive, because discarding it would also lose the depth the source
        // still offers.
        const bool sharesDepth = destination != nullptr && source != nullptr && source->GetDepthSurface() != nullptr &&
                                 destination->GetDepthSurface() == source->GetDepthSurface();
        if (destination != nullptr)
            destination->DiscardContents(true, !sharesDepth);
        gChain.inImageEffect = true;
        filter.callback(*filter.component, source, destination);
        gChain.inImageEffect = false;
        wrote = true;

        // Ping-pong: the result is the next source, the old source the next spare,
        // unless it was an HDR spare the chain, now LDR, no longer needs.
        RenderTexture* previous = source;
        if (source != nullptr)
            source->CorrectVerticalTexelSize(true);
        // If B is the converting filter in A, B, C, then A wrote HDR T1 and B wrote LDR T2; T1 is
        // given back here and the spare becomes null. The first temporary is not in the taken
        // list, so it stays usable as a spare.
        if (cameraHDR && madeLDR && std::find(taken.begin(), taken.end(), previous) != taken.end())
        {
            giveBack(previous);
            previous = nullptr;
        }
        source = destination;
        spare = previous;
    }

    // With HDR in use the image still has to reach the output when there are no ordinary effects,
    // so a plain copy stands in for the chain. An opaque run without filters makes no such copy.
    if (hdrInUse && !opaque && filters.size() == 0)
    {
        Blit(context, source, output);
        wrote = true;
    }
    // Has to come before gChain is restored, since it reads this chain's source and final target
    // from there.
    RebindSourceDepth();
    if (wrote)
        m_LastTarget = output;
    for (RenderTexture* texture : taken)
        if (texture != output)
            ReleaseUnlessKept(texture);
    // The opaque run keeps both temporaries because the ordinary run still reads from them; the
    // ordinary run is their last user.
    if (!opaque)
        ReleaseTemporaries();
    gChain = saved;
}

// ---- Script filters -----------------------------------------------------------

namespace image_filters
{
// The cast holds because AddScriptFilter, which pairs this callback with a component, takes a
// MonoBehaviour.
void CallScriptFilter(Roved::Component& component, RenderTexture* source, RenderTexture* destination)
{
    static_cast<MonoBehaviour&>(component).RenderImageFilter(source, destination);
}

void AddScriptFilter(Roved::Component& camera, MonoBehaviour& behaviour, bool opaque, bool transformsToLDR)
{
    GetCameraRenderLoopHolder(static_cast<Camera&>(camera))
        .imageFilters.AddFilter(ImageFilter{&behaviour, &CallScriptFilter, transformsToLDR, opaque});
}

void RemoveScriptFilter(Roved::Component& camera, MonoBehaviour& behaviour)
{
    // A camera without a render loop holder has no filters to remove, so the holder is looked up
    // here and a null result ends the call. The callback must be the one used in AddScriptFilter,
    // or the pair would not match.
    if (CameraRenderLoopHolder* holder = static_cast<Camera&>(camera).GetRenderLoopHolder())
        holder->imageFilters.RemoveFilter(behaviour, &CallScriptFilter);
}

const ScriptImageFilterHooks kScriptFilterHooks{&AddScriptFilter, &RemoveScriptFilter};
} // namespace image_filters

// Passes on the address of a constant with static lifetime, so the hooks stay valid after this
// returns. Script filters reach the cameras' lists through these two functions.
void InstallImageFilterHooks()
{
    SetScriptImageFilterHooks(&image_filters::kScriptFilterHooks);
}
