#pragma once

#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class Camera;
struct SceneCullingParameters;

// ---- The camera's shadow-culling record (declared with the culling results) -------------
// Planes A and B from the shadow world-to-clip matrix, the position, the forward
// axis and the near, far and shadow distances.
void SetupShadowCullPlanes(ShadowCullData& data);
// Fills the record from the camera and its scene-culling parameters (kept by
// pointer); stableFit is the quality level's shadow projection 1.
void SetupShadowCullData(const Camera& camera, const SceneCullingParameters& sceneParameters, float shadowDistance,
                         bool stableFit, ShadowCullData& out);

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
