#pragma once

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class Camera;

// ---- The camera's shadow-culling record ---------------------------------------------------
// What shadow casters are culled against and shadow maps are fitted to, taken from
// the camera once per cull and copied into every light's shadow job.
struct ShadowCullData
{
    Matrix4x4f cameraToWorld;
    Matrix4x4f shadowClipToWorld;
    Matrix4x4f shadowWorldToClip;
    Matrix4x4f cameraWorldToClip;
    Matrix4x4f cameraProjection;
    uint32_t cullingMask = 0xFFFFFFFFu;
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f forward{0.0f, 0.0f, 1.0f};
    float pixelWidth = 0.0f;
    float pixelHeight = 0.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
    // Six planes, inward normals: left, right, bottom, top, near, far. A ends at the
    // camera's far clip, B at the shadow distance.
    Plane planesA[6];
    Plane planesB[6];
    Vector3f shadowSphereCentre{0.0f, 0.0f, 0.0f};
    float shadowSphereRadius = 0.0f;
    float shadowSphereSqRadius = 0.0f;
    bool shadowSphereValid = false;
    float shadowDistance = 0.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float fieldOfView = 60.0f;
    float aspect = 1.0f;
    float shadowDistanceFraction = 1.0f; // shadow distance / far
    const void* replacementShader = nullptr;
    int32_t replacementTag = -1;
};

// Planes A and B from the shadow world-to-clip matrix, the position, the forward
// axis and the near, far and shadow distances.
void SetupShadowCullPlanes(ShadowCullData& data);
// Fills the record from the camera; stableFit is the quality level's shadow projection 1.
void SetupShadowCullData(const Camera& camera, float shadowDistance, bool stableFit, ShadowCullData& out);

// ---- Shadow sphere ---------------------------------------------------------------------------
// How far along the view the stable-fit sphere sits, as a fraction of the shadow distance.
float ShadowSphereOffsetFactor(bool orthographic, float fieldOfView);
void CalculateShadowSphere(const Vector3f& position, const Vector3f& forward, bool orthographic, float fieldOfView,
                           float shadowDistance, Vector3f& centre, float& radius);

// ---- Caster culling planes -------------------------------------------------------------------
// Planes that bound what can throw a shadow into the frustum: the frustum planes
// that face the light and silhouette planes through the frustum edges between a
// plane facing the light and one facing away.
struct ShadowCasterPlanes
{
    static constexpr int32_t kMaxPlanes = 10;
    Plane planes[kMaxPlanes];
    int32_t count = 0;
};

struct ShadowCasterPlaneInput
{
    bool orthographic = false;
    const Plane* cameraPlanes = nullptr; // six
    Matrix4x4f clipToWorld;
    Vector3f cameraPosition{0.0f, 0.0f, 0.0f};
    int32_t lightType = 1;
    // The direction for directional lights, the position for the others.
    Vector3f lightVector{0.0f, 0.0f, 1.0f};
    bool exclude[6] = {};
    float nearFraction = 1.0f;
    float farFraction = 1.0f;
};

void CalculateShadowCasterCullPlanes(const ShadowCasterPlaneInput& input, ShadowCasterPlanes& out);
// The plane through the common edge of planes a and b (c picks the edge's ends);
// false when the edge runs along a directional light.
bool MakeShadowSilhouettePlane(const ShadowCasterPlaneInput& input, int32_t a, int32_t b, int32_t c, Plane& out);
