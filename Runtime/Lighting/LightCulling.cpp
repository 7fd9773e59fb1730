/*
 * Decides which real-time lights matter to one camera and writes an ActiveLight record for each.
 * CullLightsForCamera converts the camera, then CullCameraLights gathers the lights, records the
 * directional ones and tests the bounding spheres of spot and point lights in parallel ranges.
 * Once the lists' fence is passed, BuildLocalActiveLights turns the index lists into records,
 * on-screen groups before off-screen ones, with a count per group. A local light's index in the
 * gathered list identifies it throughout: spheres, rectangles and records all refer to it.
 * FindMainLight searches the whole light list with the same brightness score.
 */
#include "Runtime/Lighting/LightCulling.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Jobs/JobBatchQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightShaderValues.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Shadow-casting directional lights dominate the choice of the main light.
constexpr float kShadowCasterWeight = 16.0f;

// The weights add up to 1, so white at full value gives 1 and pure green 0.59.
float Luminance(const ColorRGBAf& color)
{
    return 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
}
} // namespace

// ---- Light list queries ----------------------------------------------------------------

bool IsLightRangeValid(const SharedLightData& light)
{
    if (light.m_Type == kLightPoint)
        return light.m_Range >= 1e-8f;
    if (light.m_Type == kLightSpot)
        return light.m_Range >= 0.001f && light.m_SpotAngle >= 0.001f;
    return true;
}

bool IsLightRealtimeForCamera(const SharedLightData& light, uint32_t cameraCullingMask)
{
    if (light.m_Type == kLightArea)
        return false;
    // A light with a baked index is left to its bake, except a mixed one, which continues to the
    // remaining tests.
    if (light.m_BakedIndex >= 0 && light.m_Lightmapping != kLightmappingMixed)
        return false;
    if ((light.m_CullingMask & cameraCullingMask) == 0)
        return false;
    if (light.m_Intensity < 0.001f)
        return false;
    return IsLightRangeValid(light);
}

int32_t FindBrightestLight(const SharedLightData* const* lights, int32_t count)
{
    int32_t best = -1;
    // Starting below zero lets a black or zero-intensity light, whose score is 0, still be chosen
    // when nothing brighter is listed.
    float bestScore = -1.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const SharedLightData& light = *lights[i];
        if (light.m_RenderMode == kLightRenderNotImportant)
            continue;
        float score = light.m_Intensity * Luminance(light.m_Color);
        // The weight puts a white shadow caster of intensity 1 at 16, ahead of a white light of
        // intensity 10 without shadows but behind one of intensity 20.
        if (light.m_Shadows.m_Type != 0)
            score *= kShadowCasterWeight;
        if (score > bestScore)
        {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

Light* FindMainLight(bool onlyRealtime)
{
    // Two arrays filled in step: the index found in data selects the owning Light in candidates.
    dynamic_array<Light*> candidates(kMemTempAlloc);
    dynamic_array<const SharedLightData*> data(kMemTempAlloc);
    candidates.reserve(8);
    data.reserve(8);
    LightManager::ForEachLight([&](Light& light) {
        const SharedLightData& shared = light.GetLightData();
        if (shared.m_Type != kLightDirectional)
            return;
        if (onlyRealtime && !IsLightRealtimeForCamera(shared, 0xFFFFFFFFu))
            return;
        candidates.push_back(&light);
        data.push_back(&shared);
    });
    const int32_t index = FindBrightestLight(data.data(), int32_t(data.size()));
    return index >= 0 ? candidates[size_t(index)] : nullptr;
}

// ---- Per-camera culling --------------------------------------------------------------------

namespace
{
constexpr int32_t kMinimumLightsPerRange = 16;
constexpr int32_t kMaximumRanges = 16;
constexpr float kInfinity = std::numeric_limits<float>::infinity();


// The fields every record copies from its light, with a reference taken.
void FillCommon(const SharedLightData& light, ActiveLight& record)
{
    // The record keeps a raw pointer to the light's data, so it takes a reference of its own;
    // holdsReference marks that one is owed back. The cast is needed because counting changes the
    // object.
    const_cast<SharedLightData&>(light).AddRef();
    record.light = &light;
    record.holdsReference = true;
    record.shadowIndex = -1;
    record.bakeState = GetLightBakeState(light);
    record.cullingMask = light.m_CullingMask;
    record.hasCookie = light.m_HasCookie;
    SetupCookieTextureInfo(record.cookie, light.m_Cookie.Get(), true);
    record.renderMode = light.m_RenderMode;
    record.type = light.m_Type;
    record.luminance = light.m_Intensity * Luminance(light.m_Color);
    CopyAssignmentValues(light, record);
}

void SetupDirectionalActiveLight(const SharedLightData& light, ActiveLight& record)
{
    FillCommon(light, record);
    record.shadowsVisible = true;
    record.visible = true;
    record.boundingBox = AABB{Vector3f{0.0f, 0.0f, 0.0f}, Vector3f{kInfinity, kInfinity, kInfinity}};
    record.screenRects[0] = record.screenRects[1] = Rectf{0.0f, 0.0f, 1.0f, 1.0f};
    record.offScreen = false;
    record.fade = 1.0f;
}

// How far the sphere's centre lies outside the view (0 inside every half-space).
float DistanceOutside(const LightCullingCamera& camera, const Vector3f& centre)
{
    float worst = -kInfinity;
    for (int32_t i = 0; i < camera.planeCount; ++i)
    {
        const float e = camera.cullingPlanes[i].GetDistanceToPoint(centre);
        if (e < 0.0f)
            worst = std::max(worst, e);
    }
    return worst == -kInfinity ? 0.0f : -worst;
}

// Shared by the ranges of one culling run and deleted by LightCullingCombine. The inputs are
// borrowed pointers, so camera, lights, spheres and lists must stay in place until the fence is
// passed. A range writes only its own slots, which is why no locking is needed.
struct CullingJob
{
    const LightCullingCamera* camera;
    const SharedLightData* const* lights;
    const Vector4f* spheres;
    LightCullingLists* lists;
    int32_t eyeCount;
    JobRange ranges[kMaximumRanges];
    int32_t rangeCount;
    // Per range, written at the range's start in the scratch arrays.
    int32_t visibleCount[kMaximumRanges];
    int32_t fadingCount[kMaximumRanges];
    dynamic_array<int32_t> visible{kMemTempJobAlloc};
    dynamic_array<int32_t> fading{kMemTempJobAlloc};
    dynamic_array<float> fades{kMemTempJobAlloc};
};

// Tests one range of spheres. Results are packed from range.start on: in a range starting at 16,
// the first two visible lights land in slots 16 and 17 whatever the other ranges find.
void LightCullingJob(void* userData, uint32_t rangeIndex)
{
    CullingJob& job = *static_cast<CullingJob*>(userData);
    const JobRange& range = job.ranges[rangeIndex];
    int32_t visible = 0, fading = 0;
    for (uint64_t i = range.start; i < range.start + range.count; ++i)
    {
        LightScreenRect* rects = &job.lists->rects[size_t(i) * 2];
        rects[0] = rects[1] = LightScreenRect();
        const Vector4f& sphere = job.spheres[i];
        const float d = DistanceOutside(*job.camera, Vector3f{sphere.x, sphere.y, sphere.z});
        const float r = sphere.w;
        if (r > d)
        {
            job.visible[size_t(range.start) + size_t(visible++)] = int32_t(i);
            ComputeLightScreenRects(*job.camera, *job.lights[i], job.eyeCount, rects);
        }
        else if (2.0f * r > d)
        {
            job.fading[size_t(range.start) + size_t(fading)] = int32_t(i);
            // Falls from 1 at distance r towards 0 at twice that: radius 10 at distance 15 gives 1
            // - 5 / 10 = 0.5. A zero radius fails both tests, so it never reaches this division.
            // The increment waits until both arrays have used the slot.
            job.fades[size_t(range.start) + size_t(fading++)] = 1.0f - (d - r) / r;
        }
    }
    job.visibleCount[rangeIndex] = visible;
    job.fadingCount[rangeIndex] = fading;
}

// Runs after the ranges have finished. Joining the slices in range order, not in order of
// completion, makes the result repeatable.
void LightCullingCombine(void* userData)
{
    CullingJob* job = static_cast<CullingJob*>(userData);
    LightCullingLists& lists = *job->lists;
    lists.visible.clear();
    lists.fading.clear();
    lists.fades.clear();
    for (int32_t r = 0; r < job->rangeCount; ++r)
        for (int32_t k = 0; k < job->visibleCount[r]; ++k)
            lists.visible.push_back(job->visible[size_t(job->ranges[r].start) + size_t(k)]);
    for (int32_t r = 0; r < job->rangeCount; ++r)
        for (int32_t k = 0; k < job->fadingCount[r]; ++k)
        {
            const size_t at = size_t(job->ranges[r].start) + size_t(k);
            lists.fading.push_back(job->fading[at]);
            lists.fades.push_back(job->fades[at]);
        }
    // The job has no other owner. This is its last use on both the queued and the direct path, so
    // nothing may touch it afterwards.
    DeleteWithLabel(job, kMemTempJobAlloc);
}

// The camera's forward axis in plane form: Dot(forward, p) + offset is the depth of p in front of
// the camera. For a camera at z = 5 looking along +z the offset is -5, and a point at z = 12 has
// depth 7.
struct CameraAxis
{
    Vector3f forward;
    float offset;
    float farClip;
    bool shadowsEnabled;
};

// The five points of a spot light's pyramid.
void SpotPyramid(const SharedLightData& light, Vector3f points[5])
{
    CalculateSpotLightCorners(light.m_LocalToWorld, points, light.m_Range, light.m_SpotCotangent);
}

// Fills one spot or point record; null rects mean an off-screen light and give empty rectangles.
// The visibility passed in can still be withdrawn here, by depth or by the bake rule at the end,
// yet the caller counts the record in its group either way. Code that walks the on-screen groups
// therefore has to look at visible as well.
void SetupLocalActiveLight(const CameraAxis& axis, const LightCullingCamera& camera, const SharedLightData& light,
                           const Vector4f& sphere, const LightScreenRect* rects, bool twoEyes, bool visible,
                           float fade, int32_t index, ActiveLight& record)
{
    FillCommon(light, record);
    record.visible = visible;
    record.twoEyes = twoEyes;
    record.screenRects[0] = rects != nullptr ? rects[0].rect : Rectf{};
    record.screenRects[1] = rects != nullptr && twoEyes ? rects[1].rect : Rectf{};
    record.fade = fade;
    record.sphereIndex = index;
    record.offScreen = !visible;
    const Vector3f centre{sphere.x, sphere.y, sphere.z};
    const float r = sphere.w;
    record.sphereCentre = centre;
    record.sphereRadius = r;

    const float c = Dot(axis.forward, centre) + axis.offset;
    // The limits sit just inside the clip planes, 0.3003 for a near clip of 0.3 and 999 for a far
    // clip of 1000, so a light within rounding of a plane counts as touching it.
    const float nearLimit = camera.nearClip * 1.001f;
    const float farLimit = axis.farClip * 0.999f;
    float nearest;
    if (light.m_Type == kLightSpot)
    {
        Vector3f points[5];
        SpotPyramid(light, points);
        float low = kInfinity, high = -kInfinity;
        Vector3f boxLow = points[0], boxHigh = points[0];
        for (const Vector3f& p : points)
        {
            const float along = Dot(axis.forward, p) + axis.offset;
            low = std::min(low, along);
            high = std::max(high, along);
            boxLow = Vector3f{std::min(boxLow.x, p.x), std::min(boxLow.y, p.y), std::min(boxLow.z, p.z)};
            boxHigh = Vector3f{std::max(boxHigh.x, p.x), std::max(boxHigh.y, p.y), std::max(boxHigh.z, p.z)};
        }
        record.touchesNear = low <= nearLimit;
        record.touchesFar = farLimit <= high;
        // Both values bound the depth from below, so the larger is the tighter. With the apex at
        // depth 20 facing away and a radius of 11, the sphere says 9 but the pyramid says 20.
        nearest = std::max(c - r, low);
        if (axis.farClip < nearest)
        {
            record.visible = false;
            record.screenRects[0] = record.screenRects[1] = Rectf{};
        }
        record.boundingBox = AABB{(boxLow + boxHigh) * 0.5f, (boxHigh - boxLow) * 0.5f};
    }
    else
    {
        nearest = c - r;
        record.boundingBox = AABB{centre, Vector3f{r, r, r}};
        // The margin is wider than the sphere itself: at depth 5 with radius 4 the test uses 5 -
        // 5.08 = -0.08 and reports contact, although the sphere ends at depth 1.
        record.touchesNear = c - 1.27f * r <= nearLimit;
        record.touchesFar = farLimit <= c + 1.27f * r;
    }

    // A light that begins at or beyond the shadow distance loses its shadows but not its
    // visibility, unless it is mixed, in which case the last step hides it too.
    if (nearest >= camera.shadowDistance)
    {
        record.shadowsVisible = false;
    }
    else
    {
        record.shadowsVisible = axis.shadowsEnabled;
        if (record.shadowsVisible && camera.hasShadowCullingSphere)
        {
            const Vector4f& s = camera.shadowCullingSphere;
            const Vector3f d = Vector3f{s.x, s.y, s.z} - centre;
            const float reach = r + s.w;
            // Compares squared lengths, which avoids a root: the two spheres meet when their
            // centres are no farther apart than the sum of the radii, for example 5 apart with
            // radii 2 and 3.
            const bool containsCentre = Dot(d, d) <= reach * reach;
            const bool casterVisible = camera.isShadowCasterBoxVisible == nullptr ||
                                       camera.isShadowCasterBoxVisible(record.boundingBox, camera.shadowTestUserData);
            record.shadowsVisible = containsCentre && casterVisible;
        }
    }
    // Mixed lights without real-time shadows are already in the bake.
    if (record.bakeState == kLightBakeMixed && !record.shadowsVisible)
    {
        record.visible = false;
        record.screenRects[0] = record.screenRects[1] = Rectf{};
    }
}
} // namespace

// Appends to the arrays without clearing them. local, spheres and shadowFlags grow in step, so one
// index serves all three.
void GatherCameraLights(dynamic_array<const SharedLightData*>& directional,
                        dynamic_array<const SharedLightData*>& local, dynamic_array<Vector4f>& spheres,
                        dynamic_array<uint32_t>& shadowFlags, uint32_t cameraCullingMask)
{
    LightManager::ForEachLight([&](Light& owner) {
        const SharedLightData& light = owner.GetLightData();
        if (!IsLightRealtimeForCamera(light, cameraCullingMask))
            return;
        if (light.m_Type == kLightDirectional)
        {
            directional.push_back(&light);
        }
        else if (light.m_Type == kLightSpot || light.m_Type == kLightPoint)
        {
            const Vector3f centre = light.GetWorldPosition();
            // A spot's slanted edge is longer than its range, so the range is scaled by the
            // secant: range 10 and secant 1.25 give radius 12.5 around the apex.
            const float radius = light.m_Type == kLightSpot ? light.m_Range * light.m_SpotSecant : light.m_Range;
            local.push_back(&light);
            spheres.push_back(Vector4f{centre.x, centre.y, centre.z, radius});
            shadowFlags.push_back(light.m_Shadows.m_Type != 0 ? 1u : 0u);
        }
        else
        {
            ErrorString("Unsupported light type", owner.GetInstanceID());
        }
    });
}

// Expects out.lights to be empty on entry: the directional count is taken from the whole list's
// size, and the local records are appended after these.
void AddDirectionalActiveLights(const SharedLightData* const* lights, int32_t count, ActiveLights& out)
{
    out.directionalShadows = false;
    const int32_t main = FindBrightestLight(lights, count);
    out.hasMainLight = main >= 0;
    const auto add = [&](const SharedLightData& light) {
        SetupDirectionalActiveLight(light, out.lights.emplace_back());
        out.directionalShadows |= light.m_Shadows.m_Type != 0;
    };
    if (main >= 0)
        add(*lights[main]);
    for (int32_t i = 0; i < count; ++i)
        if (i != main)
            add(*lights[i]);
    out.counts[kActiveLightDirectional] = int32_t(out.lights.size());
}

// Sets up the shared job and either queues it or runs it in place. With no lights it returns with
// empty lists and leaves the fence as it was.
void ScheduleLightCullingJobs(LightCullingLists& lists, const JobGroupFence& dependency,
                              const LightCullingCamera& camera, const SharedLightData* const* lights,
                              const Vector4f* spheres, int32_t count, int32_t forcedRangeCount)
{
    lists.visible.clear();
    lists.fading.clear();
    lists.fades.clear();
    lists.rects.clear();
    // Sized before any range runs, because the jobs write rectangles by light index and must not
    // grow the array: light i owns entries 2i and 2i + 1.
    lists.rects.resize(size_t(std::max(count, 0)) * 2, LightScreenRect());
    if (count <= 0)
        return;
    // The job's record lives in the job-temp allocator, as the frame's other
    // culling data: culling a camera's lights takes nothing from the heap.
    auto* job = NewWithLabel<CullingJob>(kMemTempJobAlloc);
    job->camera = &camera;
    job->lights = lights;
    job->spheres = spheres;
    job->lists = &lists;
    job->eyeCount = camera.stereo ? 2 : 1;
    // A forced count is capped at the size of the ranges array, so a request for 40 is passed on
    // as 16.
    job->rangeCount = forcedRangeCount > 0
                          ? FillJobRanges(job->ranges, count, std::min(forcedRangeCount, kMaximumRanges))
                          : SplitIntoJobRanges(job->ranges, count, kMinimumLightsPerRange);
    job->visible.resize_uninitialized(size_t(count));
    job->fading.resize_uninitialized(size_t(count));
    job->fades.resize_uninitialized(size_t(count));
    if (GetJobSystemQueue() != nullptr)
    {
        QueueJobForEachAfter(lists.fence, &LightCullingJob, job, job->rangeCount, dependency, &LightCullingCombine);
        return;
    }
    // Without a job system the ranges run here, in order.
    WaitForJobGroup(dependency);
    for (int32_t range = 0; range < job->rangeCount; ++range)
        LightCullingJob(job, uint32_t(range));
    LightCullingCombine(job);
}

namespace
{
// The visible local lights (spots, then points) and then the fading ones, each
// as an active-light record, with the four counts.
void AddLocalActiveLights(const CameraAxis& axis, const LightCullingCamera& camera,
                          const SharedLightData* const* lights, const Vector4f* spheres, LightCullingLists& lists,
                          ActiveLights& out)
{
    // Lights whose rectangle came out empty only fade in.
    for (const int32_t type : {int32_t(kLightSpot), int32_t(kLightPoint)})
    {
        int32_t added = 0;
        for (const int32_t index : lists.visible)
        {
            if (lights[index]->m_Type != type)
                continue;
            const LightScreenRect* rects = &lists.rects[size_t(index) * 2];
            const bool valid = rects[0].valid || (camera.stereo && rects[1].valid);
            if (!valid)
            {
                // Appending here is why the fading loop comes second: it then picks these lights
                // up as off-screen records at full fade.
                lists.fading.push_back(index);
                lists.fades.push_back(1.0f);
                continue;
            }
            SetupLocalActiveLight(axis, camera, *lights[index], spheres[index], rects, camera.stereo, true, 1.0f,
                                  index, out.lights.emplace_back());
            ++added;
        }
        out.counts[type == kLightSpot ? kActiveLightOnscreenSpot : kActiveLightOnscreenPoint] = added;
    }
    for (const int32_t type : {int32_t(kLightSpot), int32_t(kLightPoint)})
    {
        int32_t added = 0;
        for (size_t i = 0; i < lists.fading.size(); ++i)
        {
            const int32_t index = lists.fading[i];
            if (lights[index]->m_Type != type)
                continue;
            SetupLocalActiveLight(axis, camera, *lights[index], spheres[index], nullptr, false, false,
                                  lists.fades[i], index, out.lights.emplace_back());
            ++added;
        }
        out.counts[type == kLightSpot ? kActiveLightOffscreenSpot : kActiveLightOffscreenPoint] = added;
    }
}
} // namespace

void BuildLocalActiveLights(const LightCullingCamera& camera, const SharedLightData* const* lights,
                            const Vector4f* spheres, LightCullingLists& lists, ActiveLights& out)
{
    // The negated dot product makes depth 0 at the camera position. Local shadows are off
    // altogether when the shadow distance does not reach past the near clip.
    const CameraAxis axis{camera.forward, -Dot(camera.forward, camera.position), camera.farClip,
                          camera.shadowDistance > camera.nearClip};
    AddLocalActiveLights(axis, camera, lights, spheres, lists, out);
}

void CullCameraLights(const LightCullingCamera& camera, ActiveLights& out, int32_t forcedRangeCount)
{
    dynamic_array<const SharedLightData*> directional(kMemTempJobAlloc);
    dynamic_array<const SharedLightData*> local(kMemTempJobAlloc);
    dynamic_array<uint32_t> shadowFlags(kMemTempJobAlloc);
    // The sphereIndex of a record refers to this array, so leftovers from an earlier camera would
    // shift the indices.
    out.spheres.clear();
    GatherCameraLights(directional, local, out.spheres, shadowFlags, camera.cullingMask);
    AddDirectionalActiveLights(directional.data(), int32_t(directional.size()), out);
    LightCullingLists lists;
    ScheduleLightCullingJobs(lists, JobGroupFence(), camera, local.data(), out.spheres.data(),
                             int32_t(local.size()), forcedRangeCount);
    // The job points at camera, local and lists, so the wait must come before the lists are read
    // and before this call's arrays go out of scope.
    WaitForJobGroupFence(lists.fence);
    BuildLocalActiveLights(camera, local.data(), out.spheres.data(), lists, out);
}

void MakeLightCullingCamera(const Camera& camera, const SceneCullingParameters& parameters,
                            LightCullingCamera& out)
{
    const CullingParameters& culling = parameters.culling;
    // Only the pointer is taken, so the planes must stay valid for as long as out is used.
    out.cullingPlanes = culling.planes;
    out.planeCount = culling.planeCount;
    out.position = culling.position;
    const Vector3f forward = camera.GetForward();
    const float length = Magnitude(forward);
    out.forward = length >= 1e-5f ? forward * (1.0f / length) : Vector3f{0.0f, 0.0f, 1.0f};
    out.nearClip = camera.GetNear();
    out.farClip = camera.GetFar();
    out.viewProjection[0] = culling.worldToClip;
    out.viewProjection[1] = culling.worldToClip;
    out.stereo = parameters.stereo;
    out.cullingMask = culling.cullingMask;
    const QualitySettings* quality = GetQualitySettings();
    // Shadows cannot reach past the far clip: 150 with a far clip of 100 becomes 100. Without
    // quality settings the distance is 0, and a camera with a near clip of 0 or more gets no local
    // shadows.
    out.shadowDistance = quality != nullptr ? std::min(quality->GetShadowDistance(), camera.GetFar()) : 0.0f;
}

void CullLightsForCamera(const Camera& camera, const SceneCullingParameters& parameters, ActiveLights& out)
{
    LightCullingCamera lightCamera;
    MakeLightCullingCamera(camera, parameters, lightCamera);
    CullCameraLights(lightCamera, out);
}

// ---- Screen rectangles ---------------------------------------------------------------------

void ComputeLightScreenRects(const LightCullingCamera& camera, const SharedLightData& light, int32_t eyeCount,
                             LightScreenRect rects[2])
{
    // Room for the larger case: a point light's cube takes 6 faces of 4 corners, while a spot's
    // pyramid needs one quad and 4 triangles, 16 points.
    Vector3f points[24];
    int32_t counts[6];
    int32_t polygonCount = 0;
    const Vector3f position = light.GetWorldPosition();
    if (light.m_Type == kLightPoint)
    {
        const float r = light.m_Range;
        // Each bit picks the side on one axis, x for 1, y for 2 and z for 4, so corner 5 is +x,
        // -y, +z.
        const auto corner = [&](int bits) {
            return position + Vector3f{(bits & 1) ? r : -r, (bits & 2) ? r : -r, (bits & 4) ? r : -r};
        };
        static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                             {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
        for (int face = 0; face < 6; ++face)
        {
            for (int k = 0; k < 4; ++k)
                points[face * 4 + k] = corner(kFaces[face][k]);
            counts[polygonCount++] = 4;
        }
    }
    else if (light.m_Type == kLightSpot)
    {
        Vector3f pyramid[5];
        SpotPyramid(light, pyramid);
        int32_t at = 0;
        for (int k = 1; k <= 4; ++k)
            points[at++] = pyramid[k];
        counts[polygonCount++] = 4;
        for (int k = 1; k <= 4; ++k)
        {
            points[at++] = pyramid[0];
            points[at++] = pyramid[k];
            // The remainder wraps the last triangle round to the first base corner: k = 4 gives 4
            // % 4 + 1 = 1.
            points[at++] = pyramid[k % 4 + 1];
            counts[polygonCount++] = 3;
        }
    }
    else
    {
        return;
    }
    const Vector3f nearPoint = camera.position + camera.forward * camera.nearClip;
    Plane clip{camera.forward, -Dot(camera.forward, nearPoint)};
    // Shifts the plane slightly into the view, so that points on the near plane itself measure
    // below zero. The margin grows with the distance and the range: 0.3 and 10 give 0.00103.
    clip.distance -= 0.0001f * (std::fabs(Dot(camera.forward, nearPoint)) + light.m_Range);
    for (int32_t eye = 0; eye < eyeCount && eye < 2; ++eye)
    {
        // Starts inverted, so when clipping leaves nothing the test below fails and the rectangle
        // is reset to invalid.
        float bounds[4] = {kInfinity, kInfinity, -kInfinity, -kInfinity};
        ClipAndProjectPolygons(points, counts, polygonCount, clip, camera.viewProjection[eye], bounds);
        LightScreenRect& out = rects[eye];
        if (bounds[2] > bounds[0] && bounds[3] > bounds[1])
        {
            // Maps projected coordinates from -1..1 to 0..1: bounds of -0.5 and 0.5 on an axis
            // become position 0.25 and size 0.5.
            out.rect = Rectf{(bounds[0] + 1.0f) * 0.5f, (bounds[1] + 1.0f) * 0.5f, (bounds[2] - bounds[0]) * 0.5f,
                             (bounds[3] - bounds[1]) * 0.5f};
            out.valid = true;
        }
        else
        {
            out = LightScreenRect();
        }
    }
}
