#pragma once

#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

// ---- Lights of one camera render -------------------------------------------------------------

// How much of a light its bake left to run time: all of it (not baked), the
// part a lightmapped renderer does not already hold (mixed), or nothing but what
// the renderer's lightmap or probes give it (baked, and every area light).
enum LightBakeState : int32_t
{
    kLightBakeRealtimeOnly = 0,
    kLightBakeMixed = 1,
    kLightBakeBakedOrArea = 2,
};

inline LightBakeState GetLightBakeState(const SharedLightData& light)
{
    if (light.m_Type == kLightArea)
        return kLightBakeBakedOrArea;
    if (light.m_BakedIndex < 0)
        return kLightBakeRealtimeOnly;
    return light.m_Lightmapping == kLightmappingMixed ? kLightBakeMixed : kLightBakeBakedOrArea;
}

// What a light's cookie binds: the device texture (0: no cookie, the rest unset),
// its dimension, texel size (texel width, height, then width, height) and HDR
// decode values.
struct CookieTextureInfo
{
    uint32_t textureID = 0;
    int32_t dimension = 0;
    Vector4f texelSize;
    Vector4f hdrDecode;
};

// One light that reaches a camera's view this frame.
struct ActiveLight
{
    // Culling takes a reference (ReleaseActiveLights gives it back); records
    // filled by hand may point at data they do not hold.
    const SharedLightData* light = nullptr;
    int32_t shadowIndex = -1;
    bool shadowsVisible = false;
    bool visible = true;
    int32_t bakeState = kLightBakeRealtimeOnly;
    uint32_t cullingMask = 0xFFFFFFFFu;
    bool touchesNear = false;
    bool touchesFar = false;
    AABB boundingBox;
    // Per eye, in viewport units.
    Rectf screenRects[2];
    bool twoEyes = false;
    bool hasCookie = false;
    CookieTextureInfo cookie;
    int32_t renderMode = kLightRenderAuto;
    int32_t type = kLightPoint;
    int32_t sphereIndex = -1;
    // Copies of the light's world position, reach (range, or the area range) and
    // linear colour: the per-renderer assignment reads them from this record
    // instead of following the pointer to the shared data.
    Vector3f position{0.0f, 0.0f, 0.0f};
    float range = 0.0f;
    ColorRGBAf linearColor{1.0f, 1.0f, 1.0f, 1.0f};
    float luminance = 0.0f; // intensity × (0.3 r + 0.59 g + 0.11 b)
    bool offScreen = false;
    float fade = 1.0f;
    Vector3f sphereCentre{0.0f, 0.0f, 0.0f};
    float sphereRadius = 0.0f;
    bool holdsReference = false;
};

// Copies the light values that the per-renderer assignment reads into the record.
inline void CopyAssignmentValues(const SharedLightData& light, ActiveLight& record)
{
    record.position = light.GetWorldPosition();
    record.range = light.GetReach();
    record.linearColor = light.m_LinearColor;
}

// The lights come grouped by category, in this order, each group counted.
enum ActiveLightCategory : int32_t
{
    kActiveLightDirectional = 0,
    kActiveLightOnscreenSpot = 1,
    kActiveLightOnscreenPoint = 2,
    kActiveLightOffscreenSpot = 3,
    kActiveLightOffscreenPoint = 4,
    kActiveLightCategoryCount = 5,
};

struct ActiveLights
{
    dynamic_array<ActiveLight> lights{kMemTempJobAlloc};
    int32_t counts[kActiveLightCategoryCount] = {};
    // The first record is the main directional light.
    bool hasMainLight = false;
    bool directionalShadows = false;
    // The camera's local lights' spheres (x, y, z, radius) in local-light order.
    dynamic_array<Vector4f> spheres{kMemTempJobAlloc};
};

// Gives back the light references the records hold (culling takes them).
void ReleaseActiveLights(ActiveLights& lights);

// ---- Per-node forward light lists ---------------------------------------------------------------

struct ForwardLightEntry
{
    int32_t lightIndex; // into the active lights
    float importance;
};

// Every node's lights, most important first, filled by jobs. A node's entries run
// from its offset (bit 31 masked off) to the next node's; bit 31 marks a list with
// off-screen spot or point lights. Empty until the lists were started; readers wait
// on the fence first.
struct ForwardLightLists
{
    static constexpr uint32_t kOffscreenLightsBit = 0x80000000u;

    JobGroupFence fence;
    dynamic_array<ForwardLightEntry> entries{kMemTempJobAlloc};
    dynamic_array<uint32_t> offsets{kMemTempJobAlloc}; // node count + 1 when filled
    bool started = false;
};
