/*
 * Captures a camera as the record that shadow fitting and culling read, and builds the planes that
 * bound what can cast into its frustum. SetupShadowCullData copies the camera's values, then
 * settles the matrix pair for the shadow range, then derives planes and sphere from them in that
 * order. CalculateShadowCasterCullPlanes sorts the six frustum planes by which side the light is
 * on and asks MakeShadowSilhouettePlane for a plane through the edges where that side changes.
 * Plane normals point into the frustum, and the order is left, right, bottom, top, near, far.
 */
#include "Runtime/Rendering/Shadows/ShadowCulling.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Geometry/FrustumGeometry.h"

#include <algorithm>
#include <cmath>

// ---- Shadow sphere ---------------------------------------------------------------------------

float ShadowSphereOffsetFactor(bool orthographic, float fieldOfView)
{
    if (orthographic)
        return 0.4f;
    // A wider view pulls the sphere back towards the camera: 60 degrees gives 0.4 * (1 - 60 / 180)
    // = 0.267, and 180 or more gives 0.
    return 0.4f * std::clamp(1.0f - fieldOfView / 180.0f, 0.0f, 1.0f);
}

void CalculateShadowSphere(const Vector3f& position, const Vector3f& forward, bool orthographic, float fieldOfView,
                           float shadowDistance, Vector3f& centre, float& radius)
{
    const float c = ShadowSphereOffsetFactor(orthographic, fieldOfView);
    centre = position + forward * (c * shadowDistance);
    // Offset and radius add up to the shadow distance, so the sphere ends exactly there on the
    // view axis. With c = 0.267 and a distance of 100 the centre lies 26.7 ahead and the radius is
    // 73.3.
    radius = (1.0f - c) * shadowDistance;
}

// ---- The camera's record ---------------------------------------------------------------------

namespace shadow_culling
{
Plane MakePlane(const Vector3f& normal, const Vector3f& point)
{
    return Plane{normal, -Dot(normal, point)};
}

// A non-standard projection (oblique, off-centre) is replaced by the standard one
// for the shadow range: the far corners must lie on the rays through the near ones.
bool IsStandardProjection(const Vector3f corners[8], const Vector3f& position, float nearClip, float farClip)
{
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& n = corners[i];
        const Vector3f& f = corners[i + 4];
        // Scaling a near corner from the camera by far / near lands on its far corner when both
        // lie on one ray. The test below compares squared lengths, so its 0.01 allows a miss of a
        // tenth of the edge.
        const Vector3f projected = position + (n - position) * (farClip / nearClip);
        if (SqrMagnitude(projected - f) > 0.01f * SqrMagnitude(f - n))
            return false;
    }
    return true;
}
} // namespace shadow_culling

void SetupShadowCullPlanes(ShadowCullData& data)
{
    using namespace shadow_culling;
    ExtractFrustumPlanes(data.shadowWorldToClip, data.planesB);
    // Only the four side planes of the matrix survive; near and far are rebuilt along forward.
    // Position, forward, the distances and shadowWorldToClip must therefore be set before the
    // call.
    data.planesB[4] = MakePlane(data.forward, data.position + data.forward * data.nearClip);
    data.planesB[5] = MakePlane(-data.forward, data.position + data.forward * data.shadowDistance);
    // Set A differs from set B only in its far plane: B stops at the shadow distance, A at the
    // camera's far clip.
    std::copy(data.planesB, data.planesB + 6, data.planesA);
    data.planesA[5] = MakePlane(-data.forward, data.position + data.forward * data.farClip);
}

void SetupShadowCullData(const Camera& camera, const SceneCullingParameters& sceneParameters, float shadowDistance,
                         bool stableFit, ShadowCullData& out)
{
    using namespace shadow_culling;
    out.sceneParameters = &sceneParameters;
    out.stereo = sceneParameters.stereo;
    out.cameraToWorld = camera.GetCameraToWorldMatrix();
    out.cameraWorldToClip = camera.GetWorldToClipMatrix();
    out.position = camera.GetPosition();
    const Vector3f back = out.cameraToWorld.GetAxisZ();
    const float length = Magnitude(back);
    // The camera looks down its negative Z axis, so forward is that axis flipped, with any scale
    // divided out; a collapsed axis gives a zero vector instead of a division by zero.
    out.forward = length > 1e-5f ? back * (-1.0f / length) : Vector3f{0.0f, 0.0f, 0.0f};
    out.cullingMask = camera.GetCullingMask();
    out.orthographic = camera.GetOrthographic();
    out.orthographicSize = camera.GetOrthographicSize();
    const Rectf pixels = camera.GetPixelRect();
    out.pixelWidth = pixels.width;
    out.pixelHeight = pixels.height;
    out.cameraPixelHeight = int32_t(pixels.height);
    out.nearClip = camera.GetNear();
    out.farClip = camera.GetFar();
    out.projectionNear = camera.GetProjectionNear();
    out.projectionFar = camera.GetProjectionFar();
    out.fieldOfView = camera.GetFieldOfView();
    out.aspect = camera.GetAspect();
    // A custom projection (jittered, oblique, off-centre) is not what cascades are
    // fitted in: the standard one over the same depth range is.
    out.cameraProjection = camera.CalculateProjection(out.projectionNear, out.projectionFar, out.fieldOfView, out.aspect);
    out.shadowDistance = shadowDistance;
    out.shadowDistanceFraction = out.projectionFar > 0.0f ? shadowDistance / out.projectionFar : 1.0f;
    out.depthOrigin = Dot(out.position, out.forward);
    std::copy(camera.GetLayerCullDistances(), camera.GetLayerCullDistances() + 32, out.layerCullDistances);
    out.sphericalLayerCulling = camera.GetLayerCullSpherical();

    Matrix4x4f clipToWorld;
    InvertMatrixGaussJordan(out.cameraWorldToClip, clipToWorld);
    Vector3f corners[8];
    GetFrustumCornersFromMatrix(clipToWorld, corners);
    out.shadowWorldToClip = out.cameraWorldToClip;
    out.shadowClipToWorld = clipToWorld;
    // Orthographic corners do not spread from the camera position, so the ray test is for
    // perspective cameras alone.
    if (!out.orthographic && !IsStandardProjection(corners, out.position, out.nearClip, out.farClip))
    {
        const Matrix4x4f projection =
            camera.CalculateProjection(out.nearClip, out.farClip, out.fieldOfView, out.aspect);
        MultiplyMatrices4x4(projection, camera.GetWorldToCameraMatrix(), out.shadowWorldToClip);
        InvertMatrixGaussJordan(out.shadowWorldToClip, out.shadowClipToWorld);
    }

    SetupShadowCullPlanes(out);
    // Without stable fit the sphere's centre and radius keep whatever out held, so the flag has to
    // be checked before they are read.
    out.shadowSphereValid = stableFit;
    if (stableFit)
    {
        CalculateShadowSphere(out.position, out.forward, out.orthographic, out.fieldOfView, shadowDistance,
                              out.shadowSphereCentre, out.shadowSphereRadius);
        out.shadowSphereSqRadius = out.shadowSphereRadius * out.shadowSphereRadius;
    }
}

// ---- Caster culling planes -------------------------------------------------------------------

namespace shadow_culling
{
// The clip-space normal direction of plane i (left, right, bottom, top, near, far).
Vector3f ClipDirection(int32_t i)
{
    Vector3f d{0.0f, 0.0f, 0.0f};
    const float sign = (i & 1) ? 1.0f : -1.0f;
    if (i < 2)
        d.x = sign;
    else if (i < 4)
        d.y = sign;
    else
        d.z = sign;
    return d;
}

// The side planes form the cycle left → bottom → right → top → left.
constexpr int32_t kSideCycle[4] = {0, 2, 1, 3};

Vector3f ClipToWorld(const Matrix4x4f& m, const Vector3f& p)
{
    const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (w == 0.0f)
        return Vector3f{0.0f, 0.0f, 0.0f};
    return Vector3f{x / w, y / w, z / w};
}

Vector3f EdgeEnd(const ShadowCasterPlaneInput& input, const Vector3f& clipCorner)
{
    const Vector3f world = ClipToWorld(input.clipToWorld, clipCorner);
    if (input.orthographic)
        return world;
    // The sign of clip z tells the near end from the far one. A far corner 100 units from the
    // camera moves to 50 with farFraction 0.5, still on its ray.
    const float fraction = clipCorner.z < 0.0f ? input.nearFraction : input.farFraction;
    return input.cameraPosition + (world - input.cameraPosition) * fraction;
}

Vector3f NormalizeOrZero(const Vector3f& v, float minimumLength)
{
    const float length = Magnitude(v);
    return length > minimumLength ? v / length : Vector3f{0.0f, 0.0f, 0.0f};
}
} // namespace shadow_culling

bool MakeShadowSilhouettePlane(const ShadowCasterPlaneInput& input, int32_t a, int32_t b, int32_t c, Plane& out)
{
    using namespace shadow_culling;
    // Two plane directions added give the clip-space edge they share: left and bottom make (-1,
    // -1, 0). The third direction gives its ends; with c = 5 these are (-1, -1, -1) and (-1, -1,
    // 1).
    const Vector3f edge = ClipDirection(a) + ClipDirection(b);
    const Vector3f nearEnd = EdgeEnd(input, edge - ClipDirection(c));
    const Vector3f farEnd = EdgeEnd(input, edge + ClipDirection(c));
    const Vector3f e = NormalizeOrZero(farEnd - nearEnd, 1e-5f);
    Vector3f normal;
    if (input.lightType == kLightDirectional)
    {
        // The plane has to hold both the edge and the light's direction, so its normal is their
        // cross product. That shrinks to nothing as the two become parallel, and then no plane is
        // defined.
        const Vector3f n = Cross(e, input.lightVector);
        const float length = Magnitude(n);
        if (length < 0.001f)
            return false;
        normal = n / length;
    }
    else
        normal = NormalizeOrZero(Cross(e, input.lightVector - nearEnd), 0.0f);
    // The cross product's sign depends on the edge's direction, so the normal is turned to the
    // side both frustum planes face, which is inward.
    if (Dot(normal, input.cameraPlanes[a].normal + input.cameraPlanes[b].normal) < 0.0f)
        normal = -normal;
    out = Plane{normal, -Dot(normal, nearEnd)};
    return true;
}

void CalculateShadowCasterCullPlanes(const ShadowCasterPlaneInput& input, ShadowCasterPlanes& out)
{
    using namespace shadow_culling;
    out.count = 0;
    bool facing[6] = {};
    bool usable[6] = {};
    const bool directional = input.lightType == kLightDirectional;
    auto add = [&out](const Plane& plane) {
        // Planes beyond the limit are dropped, which can only enlarge the volume and let more
        // casters through, not fewer.
        if (out.count < ShadowCasterPlanes::kMaxPlanes)
            out.planes[out.count++] = plane;
    };
    for (int32_t i = 0; i < 6; ++i)
    {
        Plane plane = input.cameraPlanes[i];
        usable[i] = true;
        // Moving along lightVector lowers the distance to such a plane, so a caster already
        // outside it cannot throw a shadow back in.
        if (directional)
            facing[i] = Dot(plane.normal, input.lightVector) < 0.0f;
        else
        {
            const float s = plane.GetDistanceToPoint(input.lightVector);
            if (s <= -0.01f)
                continue;
            facing[i] = true;
            // With the light within 0.01 of the plane, a silhouette plane through it would nearly
            // repeat the plane itself, so the plane is kept but takes no part in edges.
            usable[i] = s >= 0.01f;
            // A light just outside the plane: the plane moves back to pass through it.
            if (s < 0.0f)
                plane.distance -= s;
        }
        if (facing[i] && !input.exclude[i])
            add(plane);
    }

    Plane plane;
    for (int32_t k = 0; k < 4; ++k)
    {
        const int32_t p = kSideCycle[k];
        const int32_t q = kSideCycle[(k + 1) % 4];
        // For a light straight down on a level camera only the bottom plane faces it: left-bottom
        // and bottom-right add two planes here, and near and far add one each below, five in all
        // with the bottom plane.
        if (!input.exclude[p] && facing[p] != facing[q] && usable[p] && usable[q] &&
            MakeShadowSilhouettePlane(input, p, q, 5, plane))
            add(plane);
    }
    for (const int32_t m : {4, 5})
    {
        if (input.exclude[m])
            continue;
        for (int32_t k = 0; k < 4; ++k)
        {
            const int32_t p = kSideCycle[k];
            const int32_t q = kSideCycle[(k + 1) % 4];
            if (facing[m] != facing[p] && usable[m] && usable[p] && MakeShadowSilhouettePlane(input, m, p, q, plane))
                add(plane);
        }
    }
}
