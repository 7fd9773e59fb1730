/*
 * Turns a list of culled render objects into sorted shader passes and draws them, one list for
 * opaque queues and one for transparent ones. RenderForwardList sets a loop object up in a fixed
 * order: subshaders, lights per object, passes, shadow receivers, sort. Execute then renders the
 * shadow maps, restores the camera's target and matrices, splits the passes into slices and hands
 * the slices to ForwardRenderJob. The jobs read the loop object in common and keep their own
 * cursor, batcher and keyword state in a scratch. The arrays point into one another (light blocks,
 * objects, passes), so they must not be resized once the step that follows has taken pointers to
 * them.
 */
#include "Runtime/Rendering/ForwardRenderLoop.h"

#include "Runtime/Lighting/LightProbeProxyVolume.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/GfxDevice/FramePixels.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lighting/LightProbeProxyVolume.h"
#include "Runtime/Lighting/LightShaderValues.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Rendering/CanvasBatchIntermediateRenderer.h"
#include "Runtime/Rendering/DeferredShading.h"
#include "Runtime/Rendering/DynamicBatchingSetting.h"
#include "Runtime/Rendering/ForwardShadows.h"
#include "Runtime/Rendering/PerObjectShaderData.h"
#include "Runtime/Rendering/Shadows/ShadowCasterCulling.h"
#include "Runtime/Rendering/Shadows/ShadowShaderParams.h"
#include "Runtime/Rendering/RenderLoopSort.h"
#include "Runtime/Rendering/RenderNodeBatcher.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/RendererShaderInputs.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <bit>
#include <cstring>

// ---- Per-object lights ----------------------------------------------------------------------------

namespace forward_loop
{
// Equals kNoStaticLightmap further down. The subshader choice and the light settings test against
// this one and the pass list against the other, so the two must change together, or an object's
// flags and its passes would disagree on whether it is lightmapped.
constexpr uint16_t kFirstUnsetLightmapIndex = 0xFFFE;

// The index comes from pointer subtraction, so the light has to be an element of this very array
// and the array must not have moved since the pointer was taken. No light gives -1, which
// SetupPassShadows treats as having no shadow.
int32_t IndexOf(const ActiveLights& lights, const ActiveLight* light)
{
    return light != nullptr ? int32_t(light - lights.lights.data()) : -1;
}
} // namespace forward_loop

// Must run before AssignForwardObjectLights, which reads both the settings word and the probe data
// from the frame.
void InitForwardLightingFrame(ForwardLightingFrame& frame, int32_t pixelLightLimit, bool vertexLitMode)
{
    // Renderers take probe lighting only when the scene has probes; else the ambient.
    const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    const bool sceneHasProbes = lightmapSettings != nullptr && lightmapSettings->HasLightProbes();
    // ForwardRenderJob tests the probe bit again later to decide whether nodes get their proxy
    // volume set.
    const uint32_t flags = (sceneHasProbes ? kForwardProbeUsage : 0u) | (vertexLitMode ? kForwardVertexLit : 0u);
    // The limit is clamped before the cast to unsigned: -1 would otherwise become 4294967295 pixel
    // lights instead of none.
    frame.passSettings = MakeForwardLightSettings(flags, uint32_t(std::max(pixelLightLimit, 0)));
    frame.probes.Init(lightmapSettings, GetRenderSettings());
}

// Works in two passes over the objects: the first appends one variable-length light block per
// object to the byte buffer, the second turns the offsets into pointers and light pointers into
// indices. The results point into the buffer, so it has to outlive them and must not grow
// afterwards. Unlike the buffer, the list of additional lights is not cleared but appended to.
// With it empty at first, objects with 2 and 3 pixel lights get the ranges starting at 0 and 2.
void AssignForwardObjectLights(const ForwardLightLists& lists, const ActiveLights& lights,
                               const RenderNodeQueue& queue, const RenderObjectEntry* objects, size_t objectCount,
                               const ForwardLightingFrame& frame, dynamic_array<uint8_t>& blocks,
                               dynamic_array<int32_t>& additionalLights, ForwardObjectLights* out,
                               const uint8_t* objectFlags)
{
    using namespace forward_loop;
    blocks.clear();
    // Offsets first: the buffer moves while it grows.
    dynamic_array<size_t> offsets(objectCount, size_t(0), kMemTempAlloc);
    for (size_t i = 0; i < objectCount; ++i)
    {
        const int32_t nodeIndex = int32_t(objects[i].nodeIndex);
        const RenderNode& node = queue.GetNode(nodeIndex);
        const ForwardNodeLights nodeLights = GetForwardNodeLights(lists, nodeIndex);
        uint64_t settings = frame.passSettings;
        if (node.lightmapIndex < kFirstUnsetLightmapIndex)
            settings |= kForwardRealtimeOnlyLights;
        // The flag byte also carries kForwardObjectSkipped, which is meant for the pass list; the
        // mask picks out the bits that the light computation takes.
        if (objectFlags != nullptr)
            settings |= objectFlags[i] & kForwardObjectLightFlagsMask;
        offsets[i] = ComputeForwardLights(blocks, nodeLights.entries, nodeLights.count, lights, node,
                                          nodeLights.hasOffscreenLights, settings, frame.probes);
    }
    for (size_t i = 0; i < objectCount; ++i)
    {
        // Taking this pointer is valid only now that the last block has been appended and the
        // buffer stays where it is.
        const auto* block = reinterpret_cast<const ForwardLightsBlock*>(blocks.data() + offsets[i]);
        ForwardObjectLights& object = out[i];
        object = ForwardObjectLights{};
        object.block = block;
        object.mainLight = IndexOf(lights, block->mainLight);
        object.firstAdditional = uint32_t(additionalLights.size());
        // The block's light array holds the pixel lights first and the vertex lights behind them,
        // so the first pixelCount entries are the additional lights.
        for (int32_t k = 0; k < block->pixelCount; ++k)
            additionalLights.push_back(IndexOf(lights, block->GetLights()[k]));
        object.additionalCount = uint32_t(block->pixelCount);
    }
}

// ---- Pass list ---------------------------------------------------------------------------------

namespace forward_loop
{
// The pass list only asks whether an object has more than one usable pass, so counting can stop at
// two.
constexpr int32_t kMaxCountedPasses = 2;
// Lightmap indices from here up mean no baked lightmap.
constexpr uint16_t kNoStaticLightmap = 0xFFFE;

// Without lights the object counts as having no additional pixel lights, which drops its additive
// passes.
bool IsPassUsable(const Shading::Pass& pass, const ForwardObjectLights* lights, const ForwardPassChoice& choice,
                  bool lightmapped)
{
    return IsForwardPassUsable(choice.softVegetation, pass.GetRequirements(), pass.GetPassType(), lightmapped,
                               choice.rgbmLightmaps, choice.vertexLitMode,
                               lights != nullptr && lights->additionalCount > 0);
}
} // namespace forward_loop

// Decides whether a pass of the chosen subshader is drawn for an object. In vertex-lit mode the
// lightmap state selects one vertex light mode: a lightmapped object with RGBM lightmaps keeps
// kLightModeVertexLMRGBM and drops kLightModeVertex and kLightModeVertexLM. Otherwise the base
// pass is kept, and the additive pass only with an additional light to draw. kLightModeAlways
// passes both branches, and light modes not listed are rejected.
bool IsForwardPassUsable(bool softVegetation, uint32_t passFlags, int32_t lightMode, bool lightmapped,
                         bool rgbmLightmaps, bool vertexLitMode, bool hasAdditionalPixelLights)
{
    constexpr uint32_t kRequiresSoftVegetation = 1;
    // Tested before the light mode, so a pass with this requirement is dropped without soft
    // vegetation even when its mode is kLightModeAlways.
    if ((passFlags & kRequiresSoftVegetation) != 0 && !softVegetation)
        return false;
    if (vertexLitMode)
    {
        switch (lightMode)
        {
        case kLightModeAlways: return true;
        case kLightModeVertex: return !lightmapped;
        case kLightModeVertexLM: return lightmapped && !rgbmLightmaps;
        case kLightModeVertexLMRGBM: return lightmapped && rgbmLightmaps;
        default: return false;
        }
    }
    if (lightMode == kLightModeForwardAdd)
        return hasAdditionalPixelLights;
    return lightMode == kLightModeAlways || lightMode == kLightModeForwardBase;
}

// Picks the object's subshader, stores it in the object and returns the flags that steer its
// lights and passes. An index already in range is kept; only a negative or too large one is chosen
// anew. The object's index is left as it was when the result says skipped, so callers must test
// kForwardObjectSkipped before they index the subshaders with it.
uint8_t ChooseForwardSubShader(RenderObjectEntry& object, bool lightmapped, bool vertexLitMode)
{
    using namespace Shading;
    const Shading::Shader* runtime = object.shader != nullptr ? object.shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->subShaders.empty())
        return kForwardObjectSkipped | kForwardNoLights;
    uint8_t flags = lightmapped ? uint8_t(kForwardRealtimeOnlyLights) : uint8_t(0);
    int32_t index = object.subshaderIndex;
    if (index < 0 || size_t(index) >= runtime->subShaders.size())
    {
        const int32_t pixelLit = runtime->renderPathSubShader[kShaderPathForward];
        // The forward subshader is preferred, the vertex-lit one is the fallback. If the shader
        // has no forward entry (-1) and its vertex-lit entry is 2, an object without lightmap gets
        // index 2 and kForwardVertexLit, so that it takes vertex-lit passes although the camera is
        // not in vertex-lit mode.
        if (vertexLitMode || pixelLit < 0)
        {
            index = runtime->renderPathSubShader[lightmapped ? kShaderPathVertexLitLightmapped : kShaderPathVertexLit];
            if (index < 0)
                return kForwardObjectSkipped | kForwardNoLights;
            flags |= kForwardVertexLit;
        }
        else
            index = pixelLit;
        object.subshaderIndex = int16_t(index);
    }
    const SubShader& subShader = *runtime->subShaders[size_t(index)];
    // The subshader's own light restrictions are added only for objects drawn in the forward
    // modes; vertex-lit objects carry the vertex-lit flag instead.
    if (vertexLitMode)
        flags |= kForwardVertexLit;
    else if ((flags & kForwardVertexLit) == 0)
        flags |= (subShader.noPerPixelLighting ? uint8_t(kForwardNoPixelLights) : uint8_t(0)) |
                 (subShader.usesNoLights ? uint8_t(kForwardNoLights) : uint8_t(0));
    if (subShader.forwardAddShadows)
        flags |= kForwardObjectShadowedAdditionalLights;
    return flags;
}

bool UsesRGBMLightmaps(const GraphicsCaps& caps)
{
    return caps.shaderCapabilityLevel >= 30 && caps.hasRGBMLightmaps;
}

// Writes one entry per usable pass, in object order and then in pass order. Objects whose flags
// say skipped get none. When the caller supplies object flags, ChooseForwardSubShader must already
// have stored a valid subshader index in the objects, since it is not called again here. Flags and
// lights, if given, are parallel to the objects.
void BuildForwardPassList(dynamic_array<RenderObjectEntry>& objects, dynamic_array<ForwardPassEntry>& passes,
                          const ForwardObjectLights* objectLights, const ForwardPassChoice& choice)
{
    using namespace forward_loop;
    passes.clear();
    for (size_t objectIndex = 0; objectIndex < objects.size(); ++objectIndex)
    {
        RenderObjectEntry& object = objects[objectIndex];
        const bool lightmapped =
            choice.nodes != nullptr && choice.nodes[object.nodeIndex].lightmapIndex < kNoStaticLightmap;
        const uint8_t flags = choice.objectFlags != nullptr
                                  ? choice.objectFlags[objectIndex]
                                  : ChooseForwardSubShader(object, lightmapped, choice.vertexLitMode);
        if ((flags & kForwardObjectSkipped) != 0)
            continue;
        ForwardPassChoice objectChoice = choice;
        // The mode is decided per object, because a shader without a forward subshader falls back
        // to vertex lighting inside a forward list.
        objectChoice.vertexLitMode = (flags & kForwardVertexLit) != 0;
        const Shading::SubShader& subShader =
            *object.shader->GetRuntimeShader()->subShaders[size_t(object.subshaderIndex)];
        // The pass number shares a word with the light mode and the flags. Passes that do not fit
        // the index mask are left out, as their numbers would spill into the light mode bits.
        const int32_t passCount = std::min(subShader.GetValidPassCount(), int32_t(kForwardPassIndexMask) + 1);
        const ForwardObjectLights* lights = objectLights != nullptr ? &objectLights[objectIndex] : nullptr;
        int32_t usable = 0;
        // Counted ahead of the loop that writes the entries, because the first entry must already
        // know whether others follow. An object with a usable base and additive pass yields two
        // entries that both carry kForwardPassMultiple, and only the base entry carries
        // kForwardPassFirst.
        for (int32_t i = 0; i < passCount && usable < kMaxCountedPasses; ++i)
            usable += IsPassUsable(*subShader.GetPass(i), lights, objectChoice, lightmapped) ? 1 : 0;
        bool first = true;
        for (int32_t i = 0; i < passCount; ++i)
        {
            Shading::Pass* pass = subShader.GetPass(i);
            if (!IsPassUsable(*pass, lights, objectChoice, lightmapped))
                continue;
            const uint32_t info = uint32_t(i) | (uint32_t(pass->GetPassType()) << kForwardPassLightModeShift) |
                                  (first ? kForwardPassFirst : 0u) | (usable > 1 ? kForwardPassMultiple : 0u);
            passes.push_back(ForwardPassEntry{pass, int32_t(objectIndex), info});
            first = false;
        }
    }
}

// ---- Sorting -------------------------------------------------------------------------------------

namespace forward_loop
{
// The near-to-far bucket: sign and high exponent bits of the distance.
uint32_t DistanceBucket(float distance)
{
    // Dropping 24 bits leaves the sign and the upper seven exponent bits, so one bucket spans a
    // factor of four: 1.0 gives 0x3F, 2.0 and 7.5 give 0x40, 8.0 gives 0x41. Negative values keep
    // the order of their magnitudes: -1.0 gives 0xBF, -2.0 gives 0xC0 and -8.0 gives 0xC1.
    return std::bit_cast<uint32_t>(distance) >> 24;
}

int32_t ShaderID(const Shader* shader)
{
    return shader != nullptr ? shader->GetInstanceID() : 0;
}

// -1, 0 or 1 as a is ordered before, with or after b.
template <class T> int Compare(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The keys both orders share once their own leading keys tie: first passes
// first, then what changes least between draws (lightmap, shader, material,
// pass).
int CompareDrawState(const ForwardPassEntry& a, const ForwardPassEntry& b, const ForwardSortData& data)
{
    const RenderObjectEntry& oa = data.objects[a.objectIndex];
    const RenderObjectEntry& ob = data.objects[b.objectIndex];
    const RenderNode& na = data.nodes[oa.nodeIndex];
    const RenderNode& nb = data.nodes[ob.nodeIndex];
    // The operands are swapped so that the set bit sorts first: if only a is a first pass, this
    // compares 0 with the bit and returns -1.
    int c = Compare(b.passInfo & kForwardPassFirst, a.passInfo & kForwardPassFirst);
    // The coarse bucket outranks the state keys, so depth order wins between buckets while objects
    // within one bucket are still grouped by lightmap, shader and material.
    if (c == 0 && data.distanceSort)
        c = Compare(DistanceBucket(oa.sortDistance), DistanceBucket(ob.sortDistance));
    if (c == 0)
        c = Compare(na.lightmapIndex, nb.lightmapIndex);
    if (c == 0)
        c = Compare(nb.lightmapIgnore, na.lightmapIgnore);
    // Orders by instance ID, with 0 for no shader; the pointers are compared first only to skip
    // the lookup when both passes use the same shader.
    if (c == 0 && oa.shader != ob.shader)
        c = Compare(ShaderID(oa.shader), ShaderID(ob.shader));
    if (c == 0)
        c = Compare(oa.materialKey, ob.materialKey);
    if (c == 0)
        c = Compare(a.passInfo & kForwardPassIndexMask, b.passInfo & kForwardPassIndexMask);
    return c;
}
} // namespace forward_loop

// Strict order for opaque passes: sort key, render queue, draw state, then the finer tie breakers.
// Because the draw state leads with the first-pass bit, the first passes of a queue come before
// the later ones of the same sort key, so additive passes follow the base passes they add to. The
// sort key outranks the queue, so the queue can drop again from one pass to the next; the job's
// queue walk copes by reacting only to increases.
bool ForwardOpaquePassLess::operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const
{
    using namespace forward_loop;
    const RenderObjectEntry& oa = data->objects[a.objectIndex];
    const RenderObjectEntry& ob = data->objects[b.objectIndex];
    const RenderNode& na = data->nodes[oa.nodeIndex];
    const RenderNode& nb = data->nodes[ob.nodeIndex];
    int c = Compare(na.sortKey, nb.sortKey);
    if (c == 0)
        c = Compare(oa.renderQueue, ob.renderQueue);
    if (c == 0)
        c = CompareDrawState(a, b, *data);
    if (c == 0)
        c = Compare(ob.geometryKey, oa.geometryKey);
    // Larger distances first, the reverse of the transparent order. For negative distances this
    // runs the same way as the buckets above: -2.0 comes before -7.5.
    if (c == 0)
        c = Compare(ob.sortDistance, oa.sortDistance);
    if (c == 0)
        c = Compare(nb.canvasOrder, na.canvasOrder);
    // The last key makes the order total: entries of one object already differ in their pass
    // index, and entries of different objects differ here. The result therefore does not depend on
    // how the parallel sort divides its work.
    if (c == 0)
        c = Compare(a.objectIndex, b.objectIndex);
    return c < 0;
}

// Strict order for transparent passes. The exact distance comes right after the queue and before
// any draw state, since blending depends on the order of the draws and batching has to yield to
// it. Objects at different distances thus finish all their passes in this queue before the next
// object begins, unlike in the opaque order.
bool ForwardTransparentPassLess::operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const
{
    using namespace forward_loop;
    const RenderObjectEntry& oa = data->objects[a.objectIndex];
    const RenderObjectEntry& ob = data->objects[b.objectIndex];
    const RenderNode& na = data->nodes[oa.nodeIndex];
    const RenderNode& nb = data->nodes[ob.nodeIndex];
    int c = Compare(na.sortKey, nb.sortKey);
    if (c == 0)
        c = Compare(oa.renderQueue, ob.renderQueue);
    if (c == 0)
        c = Compare(oa.sortDistance, ob.sortDistance);
    if (c == 0)
        c = Compare(na.canvasOrder, nb.canvasOrder);
    // Objects tied in distance and canvas order keep their material order, ahead of any grouping
    // by shader or lightmap.
    if (c == 0)
        c = Compare(oa.materialIndex, ob.materialIndex);
    if (c == 0)
        c = CompareDrawState(a, b, *data);
    if (c == 0)
        c = Compare(a.objectIndex, b.objectIndex);
    return c < 0;
}

void SortForwardPassesOpaque(dynamic_array<ForwardPassEntry>& passes, const ForwardSortData& data,
                             JobSystemQueue* queue)
{
    // The comparator keeps only a pointer to the sort data, so the data and the arrays it points
    // to must stay put until the sort returns.
    ParallelSort(passes.data(), passes.data() + passes.size(), ForwardOpaquePassLess{&data}, queue);
}

void SortForwardPassesTransparent(dynamic_array<ForwardPassEntry>& passes, const ForwardSortData& data,
                                  JobSystemQueue* queue)
{
    ParallelSort(passes.data(), passes.data() + passes.size(), ForwardTransparentPassLess{&data}, queue);
}

// ---- Slices ----------------------------------------------------------------------------------------

int32_t SplitForwardPasses(int32_t passCount, int32_t jobCount, ForwardPassSlice slices[kMaxForwardSlices])
{
    jobCount = std::clamp(jobCount, 1, kMaxForwardSlices);
    // The added 1 makes the slices cover the whole list when the division has a remainder. As long
    // as the minimum is smaller, 1000 passes for 4 jobs give a length of 251 and the slices 0-251,
    // 251-502, 502-753 and 753-1000. The minimum gives short lists fewer slices than there are
    // jobs.
    const int32_t length = std::max(kMinimumForwardSlice, passCount / jobCount + 1);
    int32_t count = 0;
    // The first slice is made even for an empty list: its job is then the last one and still has
    // to draw the extra nodes.
    for (int32_t i = 0; i < jobCount && (count == 0 || i * length < passCount); ++i)
    {
        ForwardPassSlice& slice = slices[count++];
        slice = ForwardPassSlice{};
        slice.first = std::min(passCount, i * length);
        slice.end = std::min(passCount, (i + 1) * length);
    }
    // Exactly one slice is last; its job draws the extra nodes that remain behind the final pass.
    slices[count - 1].last = true;
    return count;
}

namespace forward_loop
{
// For extra nodes the layer field is compared with render queues, so it serves as their queue.
int32_t ExtraNodeQueue(const RenderNode& node)
{
    return node.layer;
}
} // namespace forward_loop

// Replays the queue walk of ForwardRenderJob without drawing, to find where each slice has to
// start. With extra nodes at queues 1000 and 2000, a first slice of passes in queue 1500 and a
// second in queue 2000, the second slice starts at the node of queue 2000 with 1500 as its current
// queue. Without this the jobs would start at the same node and repeat its custom draw. The extra
// nodes must be in ascending queue order, because the walk stops at the first one above the pass.
void AssignExtraNodeCursors(const RenderNodeQueue& queue, const RenderObjectEntry* objects,
                            const ForwardPassEntry* passes, ForwardShaderRenderLoopScratch* const* scratches,
                            int32_t count)
{
    using namespace forward_loop;
    if (count == 0)
        return;
    const uint32_t extraEnd = uint32_t(queue.GetPreparedCount() + queue.GetExtraCount());
    uint32_t cursor = uint32_t(queue.GetPreparedCount());
    int32_t current = scratches[0]->startQueue;
    for (int32_t s = 0; s < count; ++s)
    {
        ForwardShaderRenderLoopScratch& scratch = *scratches[s];
        scratch.extraCursor = cursor;
        scratch.currentQueue = current;
        for (int32_t p = scratch.first; p < scratch.end; ++p)
        {
            const int32_t passQueue = objects[passes[p].objectIndex].renderQueue;
            // Has to match the test in ForwardRenderJob, which moves its cursor only when the
            // queue rises.
            if (passQueue <= current)
                continue;
            while (cursor < extraEnd && ExtraNodeQueue(queue.GetNode(int32_t(cursor))) <= passQueue)
                ++cursor;
            current = passQueue;
        }
    }
}

// ---- Drawing ------------------------------------------------------------------------------------------

bool ForwardNodeReceivesShadows(const ForwardShaderRenderLoop& list, const RenderNode& node)
{
    if ((list.flags & kForwardLoopHasShadows) == 0 || (node.flags & kRendererReceiveShadows) == 0)
        return false;
    const ShadowCullData* cull = list.results != nullptr ? list.results->shadowCullData : nullptr;
    // Without cull data the volume cannot be tested, and the node counts as receiving shadows.
    return cull == nullptr || IntersectsShadowVolume(*cull, node.worldBounds);
}

// Takes the same arguments as the loop's applyPass callback. Null means that no pass was applied:
// the material index is out of range, the entry has no pass, or the material has no shared data.
// In the last case the batcher is also told that it has no pass.
const ChannelAssigns* ApplyForwardPass(RenderNodeBatcher& batcher, const RenderNode& node,
                                       const RenderObjectEntry& object, const ForwardPassEntry& pass,
                                       ShaderPassContext& context)
{
    if (object.materialIndex >= uint32_t(node.materialCount) || pass.pass == nullptr)
        return nullptr;
    const auto* material = static_cast<const SharedMaterialData*>(node.materials[object.materialIndex].sharedMaterialData);
    if (material == nullptr)
    {
        batcher.SetAppliedPass(nullptr, false, false);
        return nullptr;
    }
    return batcher.ApplyPass(*material, object.shader, *pass.pass, context,
                             (pass.passInfo & kForwardPassMultiple) != 0);
}

namespace forward_loop
{
constexpr int32_t kNodeKindCustomDraw = 1;

// What decides whether consecutive passes may share an applied pass and a batch.
struct DrawState
{
    const ThreadSharedObject* material = nullptr;
    const Shader* shader = nullptr;
    const Shading::Pass* pass = nullptr;
    uint32_t flags = 0;
    uint32_t lightmapIndices = 0;
    // Compares all members, so a field added to this struct splits batches with no further code.
    bool operator==(const DrawState&) const = default;
};

// Condenses what the applied pass depends on into a value that is cheap to compare. A state that
// selects a shader variant or a device setting per node needs its bit here, otherwise a later node
// would be drawn with the settings of the one before.
DrawState MakeDrawState(const RenderNode& node, const RenderObjectEntry& object, const ForwardPassEntry& pass)
{
    DrawState state;
    state.material = object.materialIndex < uint32_t(node.materialCount)
                         ? node.materials[object.materialIndex].sharedMaterialData
                         : nullptr;
    state.shader = object.shader;
    state.pass = pass.pass;
    const bool mirrored = (node.transformType & 4u) != 0;
    // The mask keeps the subshader index out of bit 15, which marks mirrored transforms; an index
    // of -1 becomes 0x7FFF. Subshader 2 on a mirrored node that receives shadows gives 0x48002
    // when the fade adds no bits.
    state.flags = (uint32_t(uint16_t(object.subshaderIndex)) & 0x7FFFu) | (mirrored ? 1u << 15 : 0u) |
                  LODFadeDrawStateBits(node.lodFade);
    // Both indices fit in one word: lightmap 3 with a realtime index of 0xFFFF gives 0xFFFF0003.
    state.lightmapIndices = uint32_t(node.lightmapIndex) | (uint32_t(node.realtimeLightmapIndex) << 16);
    if ((node.flags & kRendererReceiveShadows) != 0)
        state.flags |= 1u << 18;
    // Canvas batches with and without a clipped draw take different variants.
    if ((node.flags & kRendererUnclippedCanvas) != 0)
        state.flags |= 1u << 19;
    // So do white sprites and tinted ones.
    if ((node.flags & kRendererUntintedSprite) != 0)
        state.flags |= 1u << 20;
    // And canvas batches of colour textures, of alpha-only ones and of both.
    if ((node.flags & kRendererColourTextureCanvas) != 0)
        state.flags |= 1u << 21;
    if ((node.flags & kRendererAlphaTextureCanvas) != 0)
        state.flags |= 1u << 22;
    return state;
}

// The kind of texture a canvas node's draw calls sample, from its flags.
CanvasTextureKind CanvasTextureKindOfNode(uint32_t flags)
{
    if ((flags & kRendererColourTextureCanvas) != 0)
        return CanvasTextureKind::kColour;
    if ((flags & kRendererAlphaTextureCanvas) != 0)
        return CanvasTextureKind::kAlphaOnly;
    return CanvasTextureKind::kAny;
}

// The shadow of the light a pass draws: its map when the node receives shadows,
// else none. Screen-space maps serve directional lights only.
void SetupPassShadows(const ForwardShaderRenderLoop& list, const RenderNode& node, int32_t lightIndex,
                      ShaderPassContext& context)
{
    // The keywords are cleared rather than left alone, since the context still holds those of the
    // previous draw.
    if (!ForwardNodeReceivesShadows(list, node) || lightIndex < 0 || list.activeLights == nullptr)
    {
        ClearShadowKeywords(context.keywords);
        return;
    }
    const ActiveLight& light = list.activeLights->lights[size_t(lightIndex)];
    SetupShadowForPass(list.shadows, light, lightIndex, *list.camera, light.type == kLightDirectional, context);
}

ForwardObjectLights LightsOf(const ForwardShaderRenderLoop& list, int32_t objectIndex)
{
    // The array is empty when the scene has no active lights; the default then has no block and no
    // additional lights.
    return list.objectLights.size() != 0 ? list.objectLights[size_t(objectIndex)] : ForwardObjectLights{};
}

// Light blocks are equal when they draw the same lights.
size_t BlockSize(const ForwardLightsBlock& block)
{
    // The light pointers lie directly behind the block, pixel lights and vertex lights together: 2
    // and 3 of them add 40 bytes with 8-byte pointers.
    return sizeof(block) + size_t(block.pixelCount + block.vertexCount) * sizeof(const ActiveLight*);
}

bool SameLights(const ForwardShaderRenderLoop& list, const ForwardObjectLights& a, const ForwardObjectLights& b)
{
    if (a.mainLight != b.mainLight || a.additionalCount != b.additionalCount)
        return false;
    // Objects share a batch only with the same vertex lights and SH as well.
    if ((a.block == nullptr) != (b.block == nullptr))
        return false;
    // The sizes are compared first so that memcmp reads within both blocks. The bytes cover the
    // counts, the SH and the light pointers; a difference that does not matter costs only a batch.
    if (a.block != nullptr && a.block != b.block &&
        (BlockSize(*a.block) != BlockSize(*b.block) || std::memcmp(a.block, b.block, BlockSize(*a.block)) != 0))
        return false;
    // Order counts: the lights 4, 7 and 7, 4 are not the same list.
    for (uint32_t i = 0; i < a.additionalCount; ++i)
        if (list.additionalLights[a.firstAdditional + i] != list.additionalLights[b.firstAdditional + i])
            return false;
    return true;
}

// The SH a pass takes: the base pass its block's, every other light mode none.
SphericalHarmonicsL2 PassSH(const ForwardObjectLights& lights, uint32_t lightMode)
{
    SphericalHarmonicsL2 sh{};
    if (lightMode == uint32_t(kLightModeForwardBase) && lights.block != nullptr)
        sh = lights.block->sh;
    return sh;
}

// The lights a pass other than the additive one draws with: the vertex-lit modes
// the block's vertex lights (given in world space, so the world matrix is the
// identity meanwhile), the base pass the main light and its vertex lights, the
// others none.
void SetupBasePass(const ForwardShaderRenderLoop& list, const ForwardObjectLights& lights, uint32_t lightMode,
                   GfxDevice& device, ShaderPassContext& context)
{
    // The ambient is set even for objects without a light block, which is why this comes before
    // the early return.
    if (const RenderSettings* settings = GetRenderSettings())
        settings->SetupAmbient();
    if (lights.block == nullptr)
        return;
    if (lightMode == uint32_t(kLightModeVertex) || lightMode == uint32_t(kLightModeVertexLM) ||
        lightMode == uint32_t(kLightModeVertexLMRGBM))
    {
        device.SetWorldMatrix(Matrix4x4f{});
        // The vertex lights begin where the block's pixel lights end.
        SetupVertexLightsFromActiveLights(lights.block->vertexCount,
                                          lights.block->GetLights() + lights.block->pixelCount, context);
    }
    else if (lightMode == uint32_t(kLightModeForwardBase))
    {
        SetupBasePassLights(*lights.block, context, list.spotCookie, list.attenuation);
    }
}

// The additive pass adds one light at a time: the object is drawn alone once per
// additional light. A local light's draw is cut to the light's screen rectangle,
// outside which it adds nothing; the scissor in force before is restored after.
void DrawAdditiveLights(RenderNodeBatcher& batcher, const ForwardShaderRenderLoop& list, const RenderNode& node,
                        const RenderObjectEntry& object, const ForwardPassEntry& pass,
                        const ForwardObjectLights& lights, ShaderPassContext& context)
{
    GfxDevice& device = batcher.GetDevice();
    for (uint32_t k = 0; k < lights.additionalCount; ++k)
    {
        const ActiveLight* light = nullptr;
        if (list.activeLights != nullptr && lights.block != nullptr)
        {
            light = &list.activeLights->lights[size_t(list.additionalLights[lights.firstAdditional + k])];
            // The last additional light alone takes the block's fade: with three lights the
            // factors are 1, 1 and pixelFade.
            const float fade = k + 1 == lights.additionalCount ? lights.block->pixelFade : 1.0f;
            SetupAddPassLight(*light->light, context, light->cookie, list.spotCookie, list.attenuation,
                              fade);
            SetupPassShadows(list, node, list.additionalLights[lights.firstAdditional + k], context);
        }
        // Applied anew for each light and after the light and shadow setup, since both write into
        // the context that the pass is applied with. If nothing can be applied, the object's
        // remaining lights are skipped too.
        if (list.applyPass(batcher, node, object, pass, context) == nullptr)
            return;
        const bool scissored = light != nullptr && light->type != kLightDirectional;
        const bool hadScissor = scissored && device.IsScissorEnabled();
        const RectInt previous = hadScissor ? device.GetScissorRect() : RectInt{};
        if (scissored)
        {
            const RectInt viewport = device.GetViewport();
            SetLightScissorRect(light->screenRects[0],
                                Rectf{float(viewport.x), float(viewport.y), float(viewport.width),
                                      float(viewport.height)},
                                0, device);
        }
        // Flushed at once, so the draw is issued while this light's pass and scissor are still in
        // force.
        batcher.Add(object.nodeIndex, object.subsetIndex);
        batcher.Flush();
        if (scissored)
            ClearLightScissorRect(hadScissor, previous, device);
    }
}

// Calls the custom draws of extra nodes from the cursor whose queue is at most
// upTo; those below the list's range belong to an earlier list and were drawn there.
void DrawExtraNodesUpTo(RenderNodeBatcher& batcher, const ForwardShaderRenderLoop& list, uint32_t& cursor, int32_t upTo,
                        ShaderPassContext& context)
{
    // The cursor belongs to the caller and only moves forward, so a job visits an extra node at
    // most once. With nodes at queues 1000, 2000 and 2450 and a limit of 2000, the first two are
    // handled and the cursor stays on the third.
    RenderNodeQueue& queue = batcher.GetQueue();
    const uint32_t extraEnd = uint32_t(queue.GetPreparedCount() + queue.GetExtraCount());
    for (; cursor < extraEnd; ++cursor)
    {
        RenderNode& node = queue.GetNode(int32_t(cursor));
        const int32_t nodeQueue = ExtraNodeQueue(node);
        if (nodeQueue > upTo)
            break;
        // Nodes outside the list's range are stepped over without a call, but the cursor still
        // passes them. The transparent list relies on this, as its walk starts at the first extra
        // node again.
        if (nodeQueue >= list.startQueue && nodeQueue < list.endQueue && node.nodeKind == kNodeKindCustomDraw &&
            node.renderCallback != nullptr)
            node.renderCallback(queue, int32_t(cursor), &context, 0);
    }
}
} // namespace forward_loop

namespace forward_loop
{
// Names the draws of an inspected frame after the shader and the renderer's game
// object (intermediate renderers have none).
void NameInspectedDraws(const RenderNode& node, const RenderObjectEntry& object)
{
    if (!FramePixels::Recording())
        return;
    // The pointer is read as a Renderer only when the instance ID is not zero, which sets
    // intermediate renderers apart.
    const char* owner = node.rendererInstanceID != 0 && node.renderer != nullptr
                            ? static_cast<const Renderer*>(node.renderer)->GetName()
                            : "drawn for the frame";
    FramePixels::Drawing(object.shader != nullptr ? object.shader->GetName() : "no shader", owner);
}
} // namespace forward_loop

// Draws one slice of the sorted passes. Neighbouring passes with equal draw state and lights share
// one applied pass and collect in the batcher; any difference flushes first, then changes keywords
// or device state, then applies the new pass. That order must be kept, because pending draws are
// issued with whatever state is set at the flush. Additive passes bypass the sharing and draw
// object by object.
void ForwardRenderJob(ForwardShaderRenderLoopScratch& scratch, const ForwardShaderRenderLoop& list)
{
    using namespace forward_loop;
    GfxDevice& device = *scratch.device;
    RenderNodeQueue& queue = *list.queue;
    ShaderPassContext& context = scratch.passContext;
    const ForwardShaderRenderLoopScratch& slice = scratch;
    RenderNodeBatcher batcher(device, queue, (list.flags & kForwardLoopDynamicBatching) != 0);
    // Grab passes copy the camera's target once per grab name; jobs grab at each
    // application instead (the cache is not shared between them).
    Shading::GrabPassCache grabs;
    if (list.camera != nullptr && !context.jobifiedRendering)
        batcher.SetGrabPassCache(&grabs, list.camera);
    // The batcher is new in each job, so the trackers of per-node values start from a reset state
    // and do not rely on an earlier slice.
    SHState shState;
    ResetSHState(shState, batcher);
    LightmapSTState lightmapState;
    ResetLightmapSTState(lightmapState, batcher);
    LODFadeState lodState;
    ResetLODFadeState(lodState, batcher);
    ProbeVolumeState probeVolumeState;
    ResetProbeVolumeState(probeVolumeState, batcher);
    ReflectionProbeState reflectionState;
    ResetReflectionProbeState(reflectionState, batcher);
    if (list.lightmapSettings != nullptr)
        SetLightmapDecodeValues(list.lightmapDecode, list.dynamicLightmapDecode, context);

    uint32_t cursor = slice.extraCursor;
    int32_t currentQueue = slice.currentQueue;
    DrawState lastState;
    ForwardObjectLights lastLights;
    bool havePass = false;
    bool previousAdditive = false;
    for (int32_t p = slice.first; p < slice.end; ++p)
    {
        const ForwardPassEntry& pass = list.passes[p];
        const RenderObjectEntry& object = list.objects[pass.objectIndex];
        const RenderNode& node = queue.GetNode(int32_t(object.nodeIndex));
        // Pending draws of the lower queue go out first, then the custom draws up to and including
        // the new queue. Extra nodes therefore come before the passes of their own queue.
        if (object.renderQueue > currentQueue)
        {
            batcher.Flush();
            DrawExtraNodesUpTo(batcher, list, cursor, object.renderQueue, context);
            currentQueue = object.renderQueue;
        }

        const DrawState state = MakeDrawState(node, object, pass);
        const ForwardObjectLights lights = LightsOf(list, pass.objectIndex);
        const bool additive =
            (pass.passInfo & kForwardPassLightModeMask) >> kForwardPassLightModeShift == uint32_t(kLightModeForwardAdd);
        // An additive pass sets up its own lights, so both it and the pass after it need a fresh
        // setup, as does a pass whose predecessor could not be applied. Otherwise the pass is kept
        // while draw state and lights stay the same.
        bool applyPass =
            additive || previousAdditive || !havePass || !(state == lastState) || !SameLights(list, lights, lastLights);
        previousAdditive = additive;
        // Nodes with different property sheets cannot share a batch; with nothing pending there is
        // no sheet to compare with.
        if (!applyPass && batcher.GetPendingCount() > 0)
            applyPass = batcher.GetBatchPropertyHash() != node.propertySheetHash[0];
        if (applyPass)
        {
            batcher.Flush();
            lastState = state;
            lastLights = lights;
            SetLODFadeKeywords(context.keywords, node.lodFade);
            SetWorldTransformFlip(device, (node.transformType & 4u) != 0);
        }
        else if (object.shader != nullptr && object.shader->GetRuntimeShader() != nullptr)
        {
            // Mode 1 keeps the shader's objects out of shared batches by flushing before each one,
            // mode 2 only while the node has an LOD fade. The applied pass stays in use.
            const int32_t disable = object.shader->GetRuntimeShader()->batchingMode;
            if (disable == 1 || (disable == 2 && node.lodFade != 0.0f))
                batcher.Flush();
        }

        const uint32_t lightMode = (pass.passInfo & kForwardPassLightModeMask) >> kForwardPassLightModeShift;
        // These values are set for every pass, even when the applied pass is kept, because nodes
        // with equal draw state can still differ in them.
        SetNodeLightmapST(lightmapState, batcher, node);
        SetLODFade(lodState, batcher, node.lodFade);
        SetSH(shState, batcher, PassSH(lights, lightMode));
        if ((list.lighting.passSettings & kForwardProbeUsage) != 0)
            SetNodeProbeVolume(probeVolumeState, batcher, list.probeVolumes, node);
        if (list.reflectionProbes != nullptr)
        {
            ReflectionProbeBlendRecord reflections;
            ComputeReflectionProbeBlend(*list.reflectionProbes, node, reflections, node.reflectionProbeIndices[0]);
            SetReflectionProbes(reflectionState, batcher, reflections);
        }
        if (additive)
        {
            DrawAdditiveLights(batcher, list, node, object, pass, lights, context);
            // The lights loop has already added and flushed its draws; clearing this makes the
            // next pass set itself up again.
            havePass = false;
            continue;
        }
        if (applyPass)
        {
            batcher.Flush();
            NameInspectedDraws(node, object);
            // Lights, shadows, keywords and lightmaps must all be in the context before the pass
            // is applied below.
            SetupBasePass(list, lights, lightMode, device, context);
            if (lightMode == uint32_t(kLightModeForwardBase))
                SetupPassShadows(list, node, lights.mainLight, context);
            else
                ClearShadowKeywords(context.keywords);
            // The node flags behind these keywords are also bits in MakeDrawState. A keyword added
            // here needs its bit there, or nodes that differ in it would share one variant.
            SetUnclippedCanvasKeyword(context.keywords, (node.flags & kRendererUnclippedCanvas) != 0);
            SetUntintedSpriteKeyword(context.keywords, (node.flags & kRendererUntintedSprite) != 0);
            SetCanvasTextureKeywords(context.keywords, CanvasTextureKindOfNode(node.flags));
            if (list.lightmapSettings != nullptr)
                SetupLightmapTextures(*list.lightmapSettings,
                                      RendererLightmapIndices{node.lightmapIndex, node.realtimeLightmapIndex}, context);
            havePass = list.applyPass(batcher, node, object, pass, context) != nullptr;
        }
        batcher.Add(object.nodeIndex, object.subsetIndex);
    }
    // The last batch must go out before the resets below, which would otherwise change the state
    // it is drawn with.
    batcher.Flush();
    FramePixels::Drawing(nullptr, nullptr);
    SetWorldTransformFlip(device, false);
    SetUnclippedCanvasKeyword(context.keywords, false);
    SetUntintedSpriteKeyword(context.keywords, false);
    SetCanvasTextureKeywords(context.keywords, CanvasTextureKind::kAny);
    SetLODFadeKeywords(context.keywords, 0.0f);
    if ((list.flags & kForwardLoopHasShadows) != 0)
        ClearShadowKeywords(context.keywords);
    // Custom draws behind the last pass have no pass to trigger them, so the last job calls them.
    // The limit is inclusive, hence the 1 taken off the exclusive end. A list without passes draws
    // its extra nodes here.
    if (slice.lastJob)
        DrawExtraNodesUpTo(batcher, list, cursor, list.endQueue - 1, context);
}

// ---- The loop ------------------------------------------------------------------------------------------

bool ForwardDistanceSort(int32_t opaqueSortMode, const GraphicsCaps& caps)
{
    // Mode 2 turns the distance buckets off, mode 0 uses them only on devices without hidden
    // surface removal, and the other modes use them on any device.
    return opaqueSortMode != 2 && !(opaqueSortMode == 0 && caps.hasHiddenSurfaceRemoval);
}

namespace forward_loop
{
// Opaque lists receive shadows while cameras have them and the projection is not
// oblique (its depth row has no x and y terms).
bool ListReceivesShadows(const Camera& camera, bool opaque)
{
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    return opaque && CameraShadowsEnabled(false) && projection.Get(2, 0) == 0.0f && projection.Get(2, 1) == 0.0f;
}
} // namespace forward_loop

// Takes a lightmap snapshot that the destructor gives back. The creator does not delete the loop
// itself: Execute ends in Finish, which hands it to the device for release.
ForwardShaderRenderLoop* CreateForwardShaderRenderLoop()
{
    auto* loop = NewWithLabel<ForwardShaderRenderLoop>(kMemTempJobAlloc);
    loop->lightmapSettings = AcquireLightmapSnapshot();
    return loop;
}

ForwardShaderRenderLoop::~ForwardShaderRenderLoop()
{
    ReleaseLightmapSnapshot(lightmapSettings);
}

// Takes a reference on the loop context for the scratch's lifetime; ReleaseScratch returns it.
ForwardShaderRenderLoopScratch::ForwardShaderRenderLoopScratch(const ShaderPassContext& passContext,
                                                               RenderLoopContext* loopContext)
    : ArgScratch(passContext), context(loopContext)
{
    if (context != nullptr)
        context->AddRef();
}

void ForwardShaderRenderLoopScratch::ReleaseScratch()
{
    if (context != nullptr)
        context->Release(kMemTempJobAlloc);
    // Cleared so that a second call does not release the context twice.
    context = nullptr;
}

namespace forward_loop
{
// The casts rely on DispatchForwardRenderJobs passing exactly these two types to the device.
void RunForwardRenderJob(GfxDeviceAsyncCommand::ArgScratch* scratch, GfxDeviceAsyncCommand::Arg* loop)
{
    ForwardRenderJob(*static_cast<ForwardShaderRenderLoopScratch*>(scratch),
                     *static_cast<const ForwardShaderRenderLoop*>(loop));
}
} // namespace forward_loop

// Creates a scratch per slice with its own copy of the pass context, so that jobs can change
// keywords without seeing one another's. The loop itself is shared and the jobs take it as const.
void DispatchForwardRenderJobs(GfxDevice& device, ForwardShaderRenderLoop& loop, const ShaderPassContext& context,
                               int32_t jobCount)
{
    using namespace forward_loop;
    ForwardPassSlice slices[kMaxForwardSlices];
    const int32_t count = SplitForwardPasses(int32_t(loop.passes.size()), jobCount, slices);
    ForwardShaderRenderLoopScratch* scratches[kMaxForwardSlices] = {};
    for (int32_t i = 0; i < count; ++i)
    {
        ForwardShaderRenderLoopScratch* scratch =
            NewWithLabel<ForwardShaderRenderLoopScratch>(kMemTempJobAlloc, context, loop.context);
        scratch->first = slices[i].first;
        scratch->end = slices[i].end;
        scratch->lastJob = slices[i].last;
        scratch->extraCursor = uint32_t(loop.queue->GetPreparedCount());
        scratch->startQueue = scratch->currentQueue = loop.startQueue;
        scratch->endQueue = loop.endQueue;
        scratches[i] = scratch;
    }
    // A single job starts at the first extra node; later jobs start where the
    // passes before them left the cursor. The sort has returned, so the walk needs
    // no fence of its own.
    if (count >= 2 && loop.passes.size() != 0 && loop.queue->GetExtraCount() != 0)
        AssignExtraNodeCursors(*loop.queue, loop.objects.data(), loop.passes.data(), scratches, count);
    GfxDeviceAsyncCommand::ArgScratch* arguments[kMaxForwardSlices] = {};
    // The device expects an array of base class pointers, and an array of derived pointers does
    // not convert to one, so the elements are copied.
    std::copy(scratches, scratches + count, arguments);
    device.ExecuteAsync(count, &RunForwardRenderJob, arguments, &loop, JobGroupFence{});
    // Gives up the reference held here; the scratches must not be used in this function after it.
    for (int32_t i = 0; i < count; ++i)
        scratches[i]->Release(kMemTempJobAlloc);
}

// Draws the prepared loop on the camera's target and then gives the loop up. The flags, cookies
// and lightmap decode values must be complete before the jobs are dispatched, because the jobs
// read them from the loop.
void ForwardShaderRenderLoop::Execute(bool noDynamicBatching, bool clearFirst, bool opaque, int32_t cameraSetupFlags)
{
    using namespace forward_loop;
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context->camera;
    ShaderPassContext& passContext = GetDefaultPassContext();
    if (shadows.entries.size() != 0)
        flags |= kForwardLoopHasShadows;
    // Shadow maps are rendered to their own targets, so the camera's target is set up again if any
    // were drawn. The clear below has to wait for this, or it would hit the wrong target.
    if (RenderForwardShadowMaps(camera, *results, passContext, shadows))
        camera.SetupRender(cameraSetupFlags | kRenderFlagSetRenderTarget);
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    if (clearFirst)
        camera.Clear();
    RunCameraEvent(camera, opaque ? kCameraEventBeforeForwardOpaque : kCameraEventBeforeForwardAlpha);
    // Dynamic batching is limited to rendering without jobs.
    if (IsDynamicBatchingEnabledByBuild() && !noDynamicBatching && !passContext.jobifiedRendering)
        flags |= kForwardLoopDynamicBatching;
    if (const RenderSettings* settings = GetRenderSettings())
        SetupCookieTextureInfo(spotCookie, settings->GetSpotCookie(), true);
    SetupCookieTextureInfo(attenuation, GetAttenuationTexture(), true);
    GetLightmapDecodeValues(lightmapDecode, dynamicLightmapDecode);

    JobSystemQueue* jobs = GetJobSystemQueue();
    const int32_t jobCount = passContext.jobifiedRendering && jobs != nullptr ? jobs->GetWorkerCount() : 1;
    DispatchForwardRenderJobs(device, *this, passContext, jobCount);
    // The matrices are set again because the draws and custom callbacks may have changed them, and
    // the commands of the camera event expect the camera's own.
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    RunCameraEvent(camera, opaque ? kCameraEventAfterForwardOpaque : kCameraEventAfterForwardAlpha);
    // The loop is handed back to the device here, so no member may be touched after this call.
    Finish(device);
}

void ForwardShaderRenderLoop::Finish(GfxDevice& device)
{
    // The shadows are a member of the loop and have to be released while the loop still exists.
    ReleaseLightShadows(shadows);
    device.ReleaseAsyncCommandHeader(this);
}

// Entry point for one list of a camera. It works on a copy of the objects and writes the chosen
// subshaders back to the caller's list. Without a graphics device it returns before anything is
// allocated.
void RenderForwardList(RenderLoopContext& context, dynamic_array<RenderObjectEntry>& list, CullResults& results,
                       bool opaque, bool noDynamicBatching, bool clearFirst, int32_t cameraSetupFlags)
{
    using namespace forward_loop;
    if (FindGfxDevice() == nullptr)
        return;
    Camera& camera = *context.camera;
    ForwardShaderRenderLoop& loop = *CreateForwardShaderRenderLoop();
    loop.context = &context;
    loop.results = &results;
    loop.queue = context.nodeQueue;
    loop.camera = &camera;
    loop.objects = list;
    // The ranges are half open and meet at kLastOpaqueRenderQueue + 1, so an extra node's queue
    // falls into one of the two lists at most and its custom draw is not called by both.
    loop.startQueue = opaque ? 0 : kLastOpaqueRenderQueue + 1;
    loop.endQueue = opaque ? kLastOpaqueRenderQueue + 1 : kTransparentListEndQueue;

    // Subshaders first: their flags decide how each object takes its lights.
    RenderNodeQueue& queue = *context.nodeQueue;
    const bool vertexLitMode = camera.GetRenderingPath() == kRenderPathVertexLit;
    dynamic_array<uint8_t> objectFlags(loop.objects.size(), uint8_t(0), kMemTempAlloc);
    for (size_t i = 0; i < loop.objects.size(); ++i)
    {
        RenderObjectEntry& object = loop.objects[i];
        const bool lightmapped = queue.GetNode(int32_t(object.nodeIndex)).lightmapIndex < kFirstUnsetLightmapIndex;
        objectFlags[i] = ChooseForwardSubShader(object, lightmapped, vertexLitMode);
    }

    // Objects are lit only when the culling found lights; the lists' jobs finish first.
    SharedRendererScene& scene = *context.sharedScene;
    WaitForForwardLightLists(scene.forwardLightLists);
    loop.activeLights = &scene.activeLights;
    const QualitySettings* quality = GetQualitySettings();
    InitForwardLightingFrame(loop.lighting, quality != nullptr ? quality->GetCurrent().pixelLightCount : 0,
                             vertexLitMode);
    // Without active lights the array stays empty. The pass list then gets null, which drops
    // additive passes, and the jobs draw with default lights.
    if (scene.activeLights.lights.size() != 0)
    {
        loop.objectLights.resize(loop.objects.size());
        AssignForwardObjectLights(scene.forwardLightLists, scene.activeLights, queue, loop.objects.data(),
                                  loop.objects.size(), loop.lighting, loop.lightBlocks, loop.additionalLights,
                                  loop.objectLights.data(), objectFlags.data());
    }

    loop.passes.reserve(loop.objects.size());
    ForwardPassChoice choice;
    choice.rgbmLightmaps = UsesRGBMLightmaps(GetGraphicsCapabilities());
    if (quality != nullptr && quality->GetLevelCount() > 0)
        choice.softVegetation = quality->GetCurrent().softVegetation;
    choice.vertexLitMode = vertexLitMode;
    choice.nodes = queue.GetNodeArray();
    choice.objectFlags = objectFlags.data();
    BuildForwardPassList(loop.objects, loop.passes, loop.objectLights.size() != 0 ? loop.objectLights.data() : nullptr,
                         choice);
    // The list's objects' subshader choices are the list's from here on.
    std::copy(loop.objects.begin(), loop.objects.end(), list.begin());

    // Every shadowed light's caster culling starts before the sort, so that they run together.
    if (ListReceivesShadows(camera, opaque) && results.shadowedLights.size() != 0 &&
        results.shadowCullData != nullptr)
    {
        CollectForwardShadowReceivers(queue, loop.objects.data(), loop.objects.size(),
                                      loop.objectLights.size() != 0 ? loop.objectLights.data() : nullptr,
                                      loop.additionalLights.data(), scene.activeLights, *results.shadowCullData,
                                      camera.GetWorldToCameraMatrix(), loop.shadows, objectFlags.data());
        // Only this branch collects shadows. If it is not taken, the entries stay empty, Execute
        // leaves kForwardLoopHasShadows off and no node receives shadows.
        PrepareShadowedLights(camera, results, loop.shadows);
    }
    // Holds pointers into the loop's objects and the node array, so neither may be resized before
    // the sort is done.
    const ForwardSortData sortData{loop.objects.data(), queue.GetNodeArray(), ForwardDistanceSort(camera.GetOpaqueSortMode(), GetGraphicsCapabilities())};
    if (opaque)
        SortForwardPassesOpaque(loop.passes, sortData, GetJobSystemQueue());
    else
        SortForwardPassesTransparent(loop.passes, sortData, GetJobSystemQueue());
    if (const LightProbeProxyVolumeManager* volumes = GetLightProbeProxyVolumeManager())
        loop.probeVolumes = &volumes->GetContext();
    if (const ReflectionProbes* probes = GetReflectionProbes())
        loop.reflectionProbes = &probes->GetRenderData();
    // The loop is released inside this call; the reference must not be used after it.
    loop.Execute(noDynamicBatching, clearFirst, opaque, cameraSetupFlags);
}
