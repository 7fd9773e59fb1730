/*
 * Sorts one renderer's lights into a main light, per-pixel, per-vertex and spherical-harmonics
 * lights, and later hands the result to the shaders. ComputeForwardLights appends a
 * ForwardLightsBlock plus trailing light pointers to a byte buffer, with SplitLights choosing the
 * places and LightProbeContext supplying ambient or probe lighting. The pointers refer into the
 * ActiveLights array, so that array must stay in place while a block is in use.
 * SetupBasePassLights reads such a block back and sets device vectors and keywords, while the two
 * vertex-lit functions work from a plain list of up to eight lights.
 */
#include "Runtime/Lighting/ForwardLights.h"

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightShaderValues.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Four lights fill one Vector4f per coordinate in SetupBasePassLights, so a larger limit would
// need more shader vectors as well as larger arrays.
constexpr int32_t kMaxVertexLights = 4;
constexpr int32_t kMaxVertexLitLights = 8;
constexpr int32_t kVertexLightKeyword = 21;
// Falloff is 1 / (1 + 25 * d² / r²), which leaves 1/26 of the light at the edge of its range.
constexpr float kAttenuationScale = 25.0f;
// Lights whose weights differ by this much never cross-fade: the gap is a
// render-mode bias, not brightness.
constexpr float kFadeGapLimit = 1000.0f;

const ActiveLight& LightOf(const ActiveLights& active, const ForwardLightEntry& entry)
{
    return active.lights[size_t(entry.lightIndex)];
}

// Gives 0 when the light is no more important than the next one and nears 1 as it reaches the one
// before. Importances 10, 6, 2 give 4 / 8.001, about 0.5. The 0.001 keeps three equal importances
// from dividing zero by zero. Reads both neighbours, so CanCrossFade must have accepted the index
// first.
float CrossFade(const ForwardLightEntry* list, int32_t at)
{
    const float before = list[at - 1].importance, here = list[at].importance, after = list[at + 1].importance;
    return std::clamp((here - after) / (before - after + 0.001f), 0.0f, 1.0f);
}

// Rejects the first and last entries, which lack a neighbour on one side, and also the index -1
// that SplitLights uses for "no light to fade".
bool CanCrossFade(const ForwardLightEntry* list, int32_t at, int32_t count)
{
    return at > 0 && at < count - 1 && list[at - 1].importance - list[at + 1].importance < kFadeGapLimit;
}

Vector4f ScaledColor(const ColorRGBAf& c, float f)
{
    return Vector4f{c.r * f, c.g * f, c.b * f, c.a * f};
}
} // namespace

void LightProbeContext::Init(const LightmapSettings* lightmapSettings, const RenderSettings* settings)
{
    // Either argument may be null: a default ambient, a scale of 1 and no probes then stand in.
    // The probe pointer is borrowed, so the context must not outlive the asset.
    ambientSH = settings != nullptr ? settings->GetAmbientProbeInUse() : SphericalHarmonicsL2();
    indirectOutputScale = lightmapSettings != nullptr ? lightmapSettings->GetGISettings().m_IndirectOutputScale : 1.0f;
    probes = lightmapSettings != nullptr && lightmapSettings->HasLightProbes() ? lightmapSettings->GetLightProbes()
                                                                               : nullptr;
}

LightProbeCoordinates LightProbeContext::NodeCoordinates(const RenderNode& node) const
{
    LightProbeCoordinates coordinates;
    // A node that already carries a cell skips the search. Otherwise the result of LocateProbe can
    // be ignored, because a failed search leaves cell -1, which the readers below treat as no
    // cell.
    if (node.lightProbeTetrahedron >= 0)
    {
        std::copy(node.lightProbeWeights, node.lightProbeWeights + 4, coordinates.weights);
        coordinates.t = node.lightProbeExtra;
        coordinates.cellIndex = node.lightProbeTetrahedron;
    }
    else
        LocateProbe(node.worldBounds.m_Center, node.lightProbeHint, coordinates);
    return coordinates;
}

namespace
{
// The cell of valid coordinates, null otherwise.
const Tetrahedron* CoordinatesCell(const LightProbes* probes, const LightProbeCoordinates& coordinates)
{
    if (probes == nullptr || coordinates.cellIndex < 0)
        return nullptr;
    const auto& cells = probes->m_Data.m_Tetrahedralization.m_Tetrahedra;
    // The upper bound is checked too, so an index kept from a larger set of cells gives null
    // instead of reading past the end.
    return static_cast<size_t>(coordinates.cellIndex) < cells.size() ? &cells[size_t(coordinates.cellIndex)] : nullptr;
}
} // namespace

bool LightProbeContext::LocateProbe(const Vector3f& position, int32_t hint, LightProbeCoordinates& coordinates) const
{
    if (probes == nullptr || probes->m_Data.m_Tetrahedralization.m_Tetrahedra.empty())
    {
        coordinates.cellIndex = -1;
        return false;
    }
    // The hint is both the start of the walk and, afterwards, the cell found. It is a by-value
    // parameter, so the node's own hint does not change.
    LightProbeData::LocateTetrahedron(probes->m_Data, position, hint, coordinates.weights, coordinates.t);
    coordinates.cellIndex = hint;
    return true;
}

void LightProbeContext::GetProbeSH(int32_t probe, SphericalHarmonicsL2& result) const
{
    if (probes == nullptr)
        ClearSHL2Coefficients(result);
    else
        probes->GetProbeLighting(probe, indirectOutputScale, result);
}

void LightProbeContext::InterpolateSH(const LightProbeCoordinates& coordinates, SphericalHarmonicsL2& result) const
{
    // Cleared before the cell is checked, so an invalid cell yields zero lighting and the weighted
    // sum starts from zero.
    ClearSHL2Coefficients(result);
    const Tetrahedron* cell = CoordinatesCell(probes, coordinates);
    if (cell == nullptr)
        return;
    SphericalHarmonicsL2 probe;
    // Outer cells have only three probes as corners, so their fourth index must not be read as a
    // probe.
    for (int k = 0; k < (cell->IsOuter() ? 3 : 4); ++k)
    {
        GetProbeSH(cell->indices[k], probe);
        result.AddWeighted(probe, coordinates.weights[k]);
    }
}

float LightProbeContext::GetProbeOcclusion(int32_t probe, int32_t bakedLightIndex) const
{
    if (probes == nullptr || probe < 0 || static_cast<size_t>(probe) >= probes->m_BakedLightOcclusion.size())
        return 1.0f;
    const LightProbeOcclusion& entry = probes->m_BakedLightOcclusion[static_cast<size_t>(probe)];
    // A probe stores the occlusion of a single light. Asking about another light finds no match
    // and counts as unoccluded.
    return entry.m_BakedLightIndex.value == bakedLightIndex ? entry.m_Occlusion.value : 1.0f;
}

float LightProbeContext::GetOcclusion(const LightProbeCoordinates& coordinates, int32_t bakedLightIndex) const
{
    const Tetrahedron* cell = CoordinatesCell(probes, coordinates);
    if (cell == nullptr || probes->m_BakedLightOcclusion.empty())
        return 1.0f;
    // Corners without data for this light still contribute their full weight. With four weights of
    // 0.25 and one corner at 0.2, the result is 0.05 + 0.75 = 0.8.
    float occlusion = 0.0f;
    for (int k = 0; k < (cell->IsOuter() ? 3 : 4); ++k)
        occlusion += coordinates.weights[k] * GetProbeOcclusion(cell->indices[k], bakedLightIndex);
    return occlusion;
}

// ---- Assignment ----------------------------------------------------------------------------

namespace
{
// Inlined into the split, where it runs for most lights of a long list.
[[gnu::always_inline]] inline void AddLightToBlockSH(const AABB& rendererBounds, const ActiveLight& light,
                                                     ForwardLightsBlock& block, float weight)
{
    Vector3f direction;
    ColorRGBAf color = light.linearColor;
    if (light.type == kLightDirectional)
    {
        // The SH term wants the direction towards the light, hence the negated forward vector.
        direction = light.light->GetForward() * -1.0f;
    }
    else
    {
        // From here on t is the squared range and d the squared length of the bounds'
        // half-diagonal, so the falloff needs no further square root.
        const float t = light.range * light.range;
        const Vector3f toLight = light.position - rendererBounds.m_Center;
        const float distanceSquared = Dot(toLight, toLight);
        // A light at the centre of the bounds has no direction. The zero vector avoids dividing by
        // a length near zero.
        direction = distanceSquared > 0.00001f ? toLight * (1.0f / std::sqrt(distanceSquared)) : Vector3f{};
        // Big renderers take the light as spread over their volume.
        const float d = Dot(rendererBounds.m_Extent, rendererBounds.m_Extent);
        // With range 10, distance 5 and extents (1, 1, 1), t is 100 and d is 3, so a = 1 / (25 *
        // 25 / 100 + 1), about 0.138. Using at least d as the squared distance keeps a light
        // inside a big renderer from lighting it at full strength.
        float a = 1.0f / (std::max(distanceSquared, d) * kAttenuationScale / t + 1.0f);
        // A light smaller than the renderer is dimmed further by the ratio of the squares: range 2
        // against d = 16 leaves a quarter.
        if (t < d)
            a *= t / d;
        color = ColorRGBAf{color.r * a, color.g * a, color.b * a, color.a * a};
    }
    // The weight is 1 for a light that lives wholly in SH, and the remaining share for a
    // directional light fading out of the per-pixel set.
    block.sh.AddDirectionalLight(direction,
                                 ColorRGBAf{color.r * weight, color.g * weight, color.b * weight, color.a * weight});
}

} // namespace

void AddLightToSH(const AABB& rendererBounds, const ActiveLight& light, ForwardLightsBlock& block, float weight)
{
    AddLightToBlockSH(rendererBounds, light, block, weight);
}

namespace
{
// The split of one renderer's lights, written straight into its block: the
// per-pixel pointers follow the header at once; the per-vertex ones (at most
// four, and one the fade moves in) wait on the stack and follow them.
struct LightSplit
{
    ForwardLightsBlock& block;
    // Points into the output buffer just behind the block, so the buffer must not be resized while
    // a split is under way.
    const ActiveLight** pixel;
    // Left uninitialised. Only the first entries, as many as SplitLights returns, hold lights.
    const ActiveLight* vertex[kMaxVertexLights];
};

// Step 9 of the split: the probe term of renderers that blend probes, at the
// renderer's single probe or else at its coordinates (located from its hint at
// the bounds' centre when the node carries none).
void AddProbeLighting(const RenderNode& node, const LightProbeContext& probes, ForwardLightsBlock& block)
{
    const uint32_t usage = (node.flags & kRendererLightProbeUsageMask) >> kRendererLightProbeUsageShift;
    if (usage != 1 || probes.probes == nullptr)
        return;
    // Reads the main light chosen by SplitLights, so this step has to run after it. The index -1
    // stands for having no main light.
    const int32_t bakedIndex = block.mainLight != nullptr ? block.mainLight->light->m_BakedIndex : -1;
    SphericalHarmonicsL2 probe;
    if (node.lightProbeIndex >= 0)
    {
        probes.GetProbeSH(node.lightProbeIndex, probe);
        block.mainLightOcclusion = probes.GetProbeOcclusion(node.lightProbeIndex, bakedIndex);
    }
    else
    {
        const LightProbeCoordinates coordinates = probes.NodeCoordinates(node);
        probes.InterpolateSH(coordinates, probe);
        block.mainLightOcclusion = probes.GetOcclusion(coordinates, bakedIndex);
    }
    // Added on top of the SH lights already in the block. Blocks of probe-using renderers start
    // without the ambient term, so the probe takes its place and is not summed with it.
    block.sh.AddWeighted(probe, 1.0f);
}

// Steps 5 to 8: main light, per-pixel, per-vertex and SH lights, then the fades.
int32_t SplitLights(const ForwardLightEntry* lights, int32_t count, const ActiveLights& active, const RenderNode& node,
                    uint32_t flags, int32_t maxPixelLights, LightSplit& split)
{
    ForwardLightsBlock& block = split.block;
    // The layer must lie in 0 to 31 for the shift to be defined.
    const uint32_t layerBit = 1u << node.layer;
    const ActiveLight* first = active.lights.empty() ? nullptr : &active.lights[0];
    // The frame's main light serves this renderer only if its culling mask includes the layer and
    // it has no cookie. Otherwise the loop below may pick another directional light.
    if (active.hasMainLight && first != nullptr && (first->cullingMask & layerBit) != 0 && !first->hasCookie)
        block.mainLight = first;
    // Comes after the main light is set, so a pass without additional lights still gets its main
    // light.
    if ((flags & kForwardNoLights) != 0)
        return 0;
    const bool noPixel = (flags & kForwardNoPixelLights) != 0;
    const bool realtimeFlag = (flags & kForwardRealtimeOnlyLights) != 0;
    int32_t pixelCount = 0, vertexCount = 0, lastPixel = -1;
    for (int32_t i = 0; i < count; ++i)
    {
        const ActiveLight& light = LightOf(active, lights[i]);
        const int32_t mode = light.renderMode;
        const bool realtimeOnly = realtimeFlag && light.bakeState == kLightBakeRealtimeOnly;
        // The main light is skipped so that it is not added a second time. In a realtime-only
        // pass, a main light that is itself realtime-only goes on to the per-pixel choice as well.
        if (&light == first && block.mainLight != nullptr && !realtimeOnly)
            continue;
        // Without a preset main light, the first suitable directional light in importance order
        // takes the role and uses up none of the per-pixel limit.
        if (block.mainLight == nullptr && light.type == kLightDirectional && mode != kLightRenderNotImportant &&
            !realtimeOnly && !light.hasCookie)
        {
            block.mainLight = &light;
            continue;
        }
        // Important lights ignore the limit but still count towards it. With a limit of 2, one
        // important and two auto lights give two per-pixel lights, and the second auto light goes
        // on to the vertex or SH set.
        const bool perPixel = mode == kLightRenderImportant
                                  ? !noPixel
                                  : mode == kLightRenderAuto && pixelCount < maxPixelLights && !noPixel;
        if (perPixel)
        {
            split.pixel[pixelCount++] = &light;
            // Remembers the list index of the auto light that used up the limit, since that is the
            // one that fades. An important light filling the last place does not fade.
            if (pixelCount == maxPixelLights && mode != kLightRenderImportant)
                lastPixel = i;
        }
        else if (!realtimeFlag)
        {
            // Vertex slots carry a position and a falloff, which a directional light does not
            // have, so it goes to SH. So do local lights once four slots are taken.
            if (light.type == kLightDirectional || vertexCount == kMaxVertexLights)
                AddLightToBlockSH(node.worldBounds, light, block, 1.0f);
            else
                split.vertex[vertexCount++] = &light;
        }
    }

    // Kept from before the fade may insert a vertex light, because the vertex fade below is worked
    // out from these counts.
    const int32_t pixelBefore = pixelCount, vertexBefore = vertexCount;
    bool insertedIntoFull = false;
    if (CanCrossFade(lights, lastPixel, count))
    {
        block.pixelFade = CrossFade(lights, lastPixel);
        if (!realtimeFlag)
        {
            const ActiveLight& faded = LightOf(active, lights[lastPixel]);
            if (faded.type == kLightDirectional)
            {
                // SH receives the share that the per-pixel fade takes away: a fade of 0.7 puts 0.3
                // here.
                AddLightToBlockSH(node.worldBounds, faded, block, 1.0f - block.pixelFade);
            }
            else
            {
                // The fading pixel light also shines per vertex, as the first vertex
                // light; a full list drops its last.
                insertedIntoFull = vertexCount == kMaxVertexLights;
                vertexCount = std::min(vertexCount + 1, kMaxVertexLights);
                // Shifts from the back so that no entry is overwritten before it is copied. A full
                // list A B C D with F fading in becomes F A B C.
                for (int32_t k = vertexCount - 1; k > 0; --k)
                    split.vertex[k] = split.vertex[k - 1];
                split.vertex[0] = split.pixel[pixelCount - 1];
            }
        }
    }
    if (vertexCount > 0)
    {
        const int32_t v = pixelBefore + vertexBefore - 1 - (insertedIntoFull ? 1 : 0);
        if (CanCrossFade(lights, v, count))
            block.vertexFade = CrossFade(lights, v);
    }
    block.pixelCount = pixelCount;
    block.vertexCount = vertexCount;
    return vertexCount;
}
} // namespace

// Returns an offset instead of a pointer because appending the next renderer's block may move the
// buffer. Callers should turn it into a pointer only once they have finished appending.
size_t ComputeForwardLights(dynamic_array<uint8_t>& buffer, const ForwardLightEntry* lights, int32_t count,
                            const ActiveLights& active, const RenderNode& node, bool dropOffscreenLights,
                            uint64_t passSettings, const LightProbeContext& probes)
{
    // Undoes MakeForwardLightSettings: flags 0x10 with a limit of 4 arrive as 0x400000010, with
    // the limit above bit 31.
    const uint32_t flags = uint32_t(passSettings & 0xFFu);
    const int32_t maxPixelLights = int32_t(passSettings >> 32);
    const bool vertexLit = (flags & kForwardVertexLit) != 0;

    // Off-screen lights are dropped into a temporary copy only when the
    // renderer's list holds any.
    dynamic_array<ForwardLightEntry> filtered(kMemTempAlloc);
    if (!vertexLit && dropOffscreenLights)
    {
        filtered.reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i)
            if (!LightOf(active, lights[i]).offScreen)
                filtered.push_back(lights[i]);
        lights = filtered.data();
        count = int32_t(filtered.size());
    }

    // Room for the header and every light of the list as a per-pixel pointer
    // (important lights may all be per-pixel); the unused tail is cut off.
    const size_t offset = buffer.size();
    // Each light takes one pointer, except a fading one, which can be both per-pixel and
    // per-vertex. The eight spare places cover that extra pointer, so the split writes without
    // bounds checks.
    buffer.resize_uninitialized(offset + sizeof(ForwardLightsBlock) +
                                size_t(std::max(count, 0) + kMaxVertexLitLights) * sizeof(const ActiveLight*));
    // The ambient term is copied in as the block is made, not cleared first.
    const bool usesProbes = !vertexLit && RendererUsesLightProbes(node, (flags & kForwardProbeUsage) != 0,
                                                                  (flags & kForwardProbeSampling) != 0);
    auto* block = vertexLit || usesProbes ? new (buffer.data() + offset) ForwardLightsBlock{}
                                          : new (buffer.data() + offset) ForwardLightsBlock{probes.ambientSH};
    // The block and this pointer both point into the buffer, so nothing may resize it before the
    // final trim. Block sizes are multiples of the pointer size, so blocks placed one after
    // another stay aligned.
    auto** pointers = reinterpret_cast<const ActiveLight**>(buffer.data() + offset + sizeof(ForwardLightsBlock));

    int32_t vertexCount = 0;
    if (vertexLit)
    {
        // Vertex-lit passes take the first eight lights in list order, with no main light, fades
        // or SH.
        vertexCount = std::min(count, kMaxVertexLitLights);
        for (int32_t i = 0; i < vertexCount; ++i)
            pointers[i] = &LightOf(active, lights[i]);
        block->vertexCount = vertexCount;
    }
    else
    {
        LightSplit split{*block, pointers};
        vertexCount = SplitLights(lights, count, active, node, flags, maxPixelLights, split);
        // The per-vertex pointers can be placed only now, since their start depends on the final
        // per-pixel count.
        for (int32_t k = 0; k < vertexCount; ++k)
            pointers[block->pixelCount + k] = split.vertex[k];
        if (usesProbes)
            AddProbeLighting(node, probes, *block);
    }
    // Both counts are read before the size changes. Two per-pixel lights and one per-vertex light
    // leave 144 + 3 * 8 = 168 bytes.
    buffer.resize_uninitialized(offset + sizeof(ForwardLightsBlock) +
                                size_t(block->pixelCount + block->vertexCount) * sizeof(const ActiveLight*));
    return offset;
}

// ---- Pass set-up ---------------------------------------------------------------------------

void SetupBasePassLights(const ForwardLightsBlock& block, ShaderPassContext& context,
                         const CookieTextureInfo& defaultSpot, const CookieTextureInfo& defaultPoint)
{
    GfxDevice& device = GetGfxDevice();
    // Vertex lights follow the per-pixel ones in the block, so the per-pixel count is also their
    // starting index.
    const ActiveLight* const* vertexLights = block.GetLights() + block.pixelCount;
    float x[4] = {}, y[4] = {}, z[4] = {}, attenuation[4] = {1, 1, 1, 1};
    Vector4f colors[4];
    const int32_t count = std::min(block.vertexCount, kMaxVertexLights);
    for (int32_t i = 0; i < count; ++i)
    {
        const SharedLightData& light = *vertexLights[i]->light;
        float fade = 1.0f;
        if (i == 0 && block.pixelFade != 1.0f)
            fade = 1.0f - block.pixelFade;
        else if (i == count - 1)
            fade = block.vertexFade;
        const Vector3f position = light.GetWorldPosition();
        x[i] = position.x;
        y[i] = position.y;
        z[i] = position.z;
        const float reach = light.GetReach();
        // The same falloff scale as in the SH path: a reach of 10 gives 0.25.
        attenuation[i] = kAttenuationScale / (reach * reach);
        colors[i] = ScaledColor(light.m_ShaderParams.color, fade);
    }
    if (count > 0)
    {
        // The data is transposed: each vector holds one coordinate of all four lights, not the
        // position of one light.
        SetBuiltinVector(device, "roved_4LightPosX0", Vector4f{x[0], x[1], x[2], x[3]});
        SetBuiltinVector(device, "roved_4LightPosY0", Vector4f{y[0], y[1], y[2], y[3]});
        SetBuiltinVector(device, "roved_4LightPosZ0", Vector4f{z[0], z[1], z[2], z[3]});
        SetBuiltinVector(device, "roved_4LightAtten0",
                         Vector4f{attenuation[0], attenuation[1], attenuation[2], attenuation[3]});
        static const char* const kColorNames[4] = {"roved_LightColor0", "roved_LightColor1", "roved_LightColor2",
                                                   "roved_LightColor3"};
        for (int32_t i = 0; i < 4; ++i)
            SetBuiltinVector(device, kColorNames[i], colors[i]);
        context.keywords.Enable(kVertexLightKeyword);
    }
    else
    {
        // With no vertex lights the vectors keep their old values, so the keyword has to be turned
        // off to stop the shader from using them.
        context.keywords.Disable(kVertexLightKeyword);
    }

    if (block.mainLight == nullptr)
    {
        // Zeroed so that the light of a previously set block does not carry over into this one.
        SetBuiltinVector(device, "_WorldSpaceLightPos0", Vector4f{});
        SetBuiltinVector(device, "_LightColor0", Vector4f{});
        return;
    }
    const ActiveLight& main = *block.mainLight;
    const SharedLightData& light = *main.light;
    const Vector3f forward = light.GetForward();
    // A w of 0 marks a direction, here pointing towards the light, rather than a position.
    SetBuiltinVector(device, "_WorldSpaceLightPos0", Vector4f{-forward.x, -forward.y, -forward.z, 0.0f});
    // Read first and then passed in for writing, so elements that ComputeLightMatrix does not set
    // keep their current values.
    Matrix4x4f worldToLight = GetBuiltinMatrix(device, "roved_WorldToLight");
    ComputeLightMatrix(light, worldToLight);
    SetBuiltinMatrix(device, "roved_WorldToLight", worldToLight);
    SetLightKeywords(light, context);
    SetupLightColorAndCookie(light, context, main.cookie, defaultSpot, defaultPoint, block.mainLightOcclusion);
}

void SetupVertexLights(int32_t count, const LightShaderParams* lights, ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    // Lights are converted with the view matrix current at this moment, so the camera's matrices
    // must be set before the call.
    const Matrix4x4f view = GetBuiltinMatrix(device, "roved_MatrixV");
    const int32_t n = std::clamp(count, 0, kMaxVertexLitLights);
    bool spotSeen = false, localSeen = false;
    char name[32];
    for (int32_t i = 0; i < kMaxVertexLitLights; ++i)
    {
        // All eight slots are visited on each call, so a shorter list also blacks out lights left
        // by a longer one.
        if (i >= n)
        {
            std::snprintf(name, sizeof(name), "roved_LightColor%d", i);
            SetBuiltinVector(device, name, Vector4f{});
            std::snprintf(name, sizeof(name), "roved_LightPosition%d", i);
            SetBuiltinVector(device, name, Vector4f{0.0f, 0.0f, 1.0f, 0.0f});
            continue;
        }
        const LightShaderParams& params = lights[i];
        std::snprintf(name, sizeof(name), "roved_LightColor%d", i);
        SetBuiltinVector(device, name, Vector4f{params.color.r, params.color.g, params.color.b, params.color.a});
        const Vector3f where{params.position.x, params.position.y, params.position.z};
        std::snprintf(name, sizeof(name), "roved_LightPosition%d", i);
        if (params.type == kLightDirectional)
        {
            // For directional lights the position field holds a direction, so it is only rotated,
            // without the view's translation, and negated to point towards the light.
            const Vector3f v = view.MultiplyVector3(where);
            SetBuiltinVector(device, name, Vector4f{-v.x, -v.y, -v.z, 0.0f});
        }
        else
        {
            const Vector3f v = view.MultiplyPoint3(where);
            SetBuiltinVector(device, name, Vector4f{v.x, v.y, v.z, 1.0f});
            localSeen = true;
        }
        // Defaults for lights that are not spots: no cosine is below -1, so no direction falls
        // outside the cone.
        float cone = -1.0f, coneScale = 1.0f;
        Vector4f spotDirection{0.0f, 0.0f, 1.0f, 0.0f};
        if (params.spotAngle > 0.0f)
        {
            const Vector3f d =
                view.MultiplyVector3(Vector3f{params.spotDirection.x, params.spotDirection.y, params.spotDirection.z});
            spotDirection = Vector4f{-d.x, -d.y, -d.z, 0.0f};
            const float angle = params.spotAngle * 3.1415927f / 180.0f;
            // The angle is the full cone. At 60 degrees the outer cosine is cos 30 = 0.866 and the
            // inner one is cos 15 = 0.966, so the scale is about 10. For a tiny angle both cosines
            // round to 1, and the check avoids dividing by zero.
            cone = std::cos(angle * 0.5f);
            const float gap = std::cos(angle * 0.25f) - cone;
            coneScale = gap != 0.0f ? 1.0f / gap : 1.0f;
            spotSeen = true;
        }
        std::snprintf(name, sizeof(name), "roved_SpotDirection%d", i);
        SetBuiltinVector(device, name, spotDirection);
        std::snprintf(name, sizeof(name), "roved_LightAtten%d", i);
        SetBuiltinVector(device, name, Vector4f{cone, coneScale, params.attenuation, params.range * params.range});
    }
    SetBuiltinVector(device, "roved_VertexLightParams", Vector4f{float(n), 0.0f, 1.0f, 0.0f});
    // The five keywords are cleared before at most one is set. A spot light wins over point lights
    // in a mixed list, and directional lights alone leave all five off.
    for (int32_t keyword = 0; keyword < 5; ++keyword)
        context.keywords.Disable(keyword);
    if (spotSeen)
        context.keywords.Enable(kKeywordSpot);
    else if (localSeen)
        context.keywords.Enable(3); // "POINT"
}

void SetupVertexLightsFromActiveLights(int32_t count, const ActiveLight* const* lights, ShaderPassContext& context)
{
    const int32_t n = std::clamp(count, 0, kMaxVertexLitLights);
    LightShaderParams packed[kMaxVertexLitLights];
    for (int32_t i = 0; i < n; ++i)
    {
        const ActiveLight& active = *lights[i];
        // Works on a copy, so the fade never reaches the light's shared data. Entries from n on
        // stay unset, and SetupVertexLights is told to read only n.
        packed[i] = active.light->m_ShaderParams;
        // This reference aliases the colour assigned next, which works because the new colour is
        // fully built before it is stored.
        const ColorRGBAf& color = packed[i].color;
        packed[i].color = ColorRGBAf{color.r * active.fade, color.g * active.fade, color.b * active.fade, 1.0f};
    }
    SetupVertexLights(n, packed, context);
}
