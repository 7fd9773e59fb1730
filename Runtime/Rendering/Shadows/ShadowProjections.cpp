/*
 * Turns a light and the camera's cull data into the matrices that draw its shadow map and look it
 * up. CalculateShadowProjections branches on the light type: a point light gets six cube faces, a
 * directional light one fitted box per cascade, which ApplyAtlas then moves into its tile, and
 * other lights a single perspective view. ComputeCasterCascadeMasks has to run after it, since it
 * reads the spheres, split distances and valid flags that the fit left in the cascades. A cascade
 * that can't be fitted stays in its slot, marked invalid, so index k means the same cascade
 * throughout.
 */
#include "Runtime/Rendering/Shadows/ShadowProjections.h"

#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Geometry/FrustumGeometry.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <algorithm>
#include <cmath>
#include <limits>

float LocalLightShadowNearPlane(float range, float shadowNearPlane)
{
    // One percent of the range, at most 0.1, but never nearer than the light's own setting: range
    // 5 with setting 0.02 gives 0.05, range 50 with setting 0.2 gives 0.2.
    return std::max(shadowNearPlane, std::min(range * 0.01f, 0.1f));
}

// Maps clip coordinates from -1..1 to 0..1. The 0.5 offsets sit in the last column and so scale
// with w, which keeps the mapping right after a perspective divide.
Matrix4x4f ShadowBiasMatrix()
{
    Matrix4x4f bias;
    bias.SetIdentity();
    for (int i = 0; i < 3; ++i)
    {
        bias.Get(i, i) = 0.5f;
        bias.Get(i, 3) = 0.5f;
    }
    return bias;
}

namespace shadow_projection
{
// Callers must test this before using a box's centre: adding the infinite ends of an empty box
// gives NaN.
bool IsEmpty(const MinMaxAABB& box)
{
    const float inf = std::numeric_limits<float>::infinity();
    return (box.m_Min.x == inf && box.m_Min.y == inf && box.m_Min.z == inf) ||
           (box.m_Max.x == -inf && box.m_Max.y == -inf && box.m_Max.z == -inf);
}

Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(a, b, out);
    return out;
}

// ---- Spot and point lights ----

void CalculateSpot(const ShadowProjectionInput& input, ShadowProjections& out)
{
    const float nearPlane = LocalLightShadowNearPlane(input.range, input.shadowNearPlane);
    const float farPlane = input.range;
    Matrix4x4f flip;
    // The light looks along its local +z, while the projection below expects the view to look
    // along -z.
    flip.SetScale(Vector3f{1.0f, 1.0f, -1.0f});
    out.lightView = Multiply(flip, input.lightWorldToLocal);
    Matrix4x4f& p = out.lightProjection;
    std::fill(p.m_Data, p.m_Data + 16, 0.0f);
    p.Get(0, 0) = input.spotCotangent;
    p.Get(1, 1) = input.spotCotangent;
    // Together with the -1 that copies -z into w, this sends z = -nearPlane to depth -1 and z =
    // -farPlane to 1. For 0.1 and 10 the two terms are about -1.0202 and -0.2020.
    p.Get(2, 2) = (nearPlane + farPlane) / (nearPlane - farPlane);
    p.Get(3, 2) = -1.0f;
    p.Get(2, 3) = 2.0f * nearPlane * farPlane / (nearPlane - farPlane);
    out.worldToShadow[0] = Multiply(ShadowBiasMatrix(), Multiply(out.lightProjection, out.lightView));
}

struct CubeFaceRows
{
    Vector3f x, y, z;
};
// Rows of each face's rotation, in the order +x, -x, +y, -y, +z, -z. The z row points backwards
// from the face, which is why CalculatePoint negates it for the face direction.
constexpr CubeFaceRows kCubeFaces[6] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

void CalculatePoint(const ShadowProjectionInput& input, ShadowProjections& out)
{
    const float nearPlane = LocalLightShadowNearPlane(input.range, input.shadowNearPlane);
    Matrix4x4f translate;
    translate.SetTranslate(-input.lightPosition);
    for (int k = 0; k < 6; ++k)
    {
        Matrix4x4f rotation;
        rotation.SetRowsFromAxes(kCubeFaces[k].x, kCubeFaces[k].y, kCubeFaces[k].z);
        // The translation applies first, so the light sits at the origin before the face's
        // rotation.
        out.faceViews[k] = Multiply(rotation, translate);
        out.faceDirections[k] = -kCubeFaces[k].z;
        // Six square 90 degree views meet edge to edge around the light. The far plane lies 1%
        // past the range, so casters right at its end aren't clipped.
        out.faceProjections[k].SetPerspective(90.0f, 1.0f, nearPlane, input.range * 1.01f);
    }
}

// ---- Directional cascades ----

void InvalidateCascade(ShadowCascadeInfo& cascade)
{
    // FitCascade returns false only before it writes matrices, so a failed cascade keeps these
    // finite, invertible placeholders.
    cascade.valid = false;
    cascade.lightFrame.SetIdentity();
    cascade.view.SetIdentity();
    cascade.projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
    cascade.nearPlane = 0.1f;
    cascade.farPlane = 10.0f;
}

// How much farther than the shadow distance a stable-fit view must reach so that
// the sphere of the last slice covers the shadow distance.
float StableDistanceScale(const ShadowCullData& cull)
{
    Matrix4x4f inverse;
    InvertMatrixGaussJordan(cull.cameraProjection, inverse);
    // The sum of the four columns is the inverse projection applied to (1, 1, 1, 1), a corner of
    // the far plane in camera space.
    const Vector4f corner{inverse[0] + inverse[4] + inverse[8] + inverse[12],
                          inverse[1] + inverse[5] + inverse[9] + inverse[13],
                          inverse[2] + inverse[6] + inverse[10] + inverse[14],
                          inverse[3] + inverse[7] + inverse[11] + inverse[15]};
    // No finite corner can be had from such a w; a scale of 1 keeps the plain shadow distance.
    if (std::fabs(corner.w) <= 1e-7f)
        return 1.0f;
    const Vector3f point{corner.x / corner.w, corner.y / corner.w, corner.z / corner.w};
    const float q = Magnitude(point) / cull.farClip;
    const float c = ShadowSphereOffsetFactor(cull.orthographic, cull.fieldOfView);
    // The larger root s of q*q*s*s - 2*c*s - (1 - 2*c) = 0. With q = 1 and c = 0.5 it is 1, so the
    // distance stays as it is.
    return (c + std::sqrt(c * c + q * q * (1.0f - 2.0f * c))) / (q * q);
}

struct LightAxes
{
    Vector3f right, up, direction;
};

struct Extent
{
    // The limits start inside out, so the first point added sets both ends.
    float xMin = std::numeric_limits<float>::infinity();
    float xMax = -std::numeric_limits<float>::infinity();
    float yMin = std::numeric_limits<float>::infinity();
    float yMax = -std::numeric_limits<float>::infinity();

    void Add(const LightAxes& axes, const Vector3f& origin, const Vector3f& p)
    {
        // Only the offsets across the light are kept; FitCascade takes the depth from the caster
        // and receiver boxes instead.
        const Vector3f d = p - origin;
        const float x = Dot(d, axes.right);
        const float y = Dot(d, axes.up);
        xMin = std::min(xMin, x);
        xMax = std::max(xMax, x);
        yMin = std::min(yMin, y);
        yMax = std::max(yMax, y);
    }
};

MinMaxAABB Union(const MinMaxAABB& a, const MinMaxAABB& b)
{
    MinMaxAABB out;
    // Empty boxes are skipped, as their infinite corners would stretch the result without limit.
    if (!IsEmpty(a))
    {
        out.Encapsulate(a.m_Min);
        out.Encapsulate(a.m_Max);
    }
    if (!IsEmpty(b))
    {
        out.Encapsulate(b.m_Min);
        out.Encapsulate(b.m_Max);
    }
    return out;
}

// Fits cascade k; false leaves it invalid.
bool FitCascade(const ShadowProjectionInput& input, const ShadowProjections& out, int32_t k, ShadowCascadeInfo& cascade)
{
    const ShadowCullData& cull = *input.cull;
    const bool stable = input.shadowProjection == 1;
    const bool close = input.shadowProjection == 0;
    if (IsEmpty(input.casterBounds))
        return false;
    const float scale = stable ? StableDistanceScale(cull) : 1.0f;
    const float depthRange = cull.farClip - cull.nearClip;
    // The shadow distance as a fraction of the clip range, since the frustum corners are
    // interpolated by fraction. Near 0.3, far 1000 and distance 150 give 149.7 / 999.7, about
    // 0.15.
    const float a = (cull.shadowDistance * scale - cull.nearClip) / depthRange;
    // Rejects a shadow distance that ends at or before the near plane, which would leave no slice
    // to fit.
    if (a <= 1e-5f)
        return false;

    Vector3f corners[8];
    // The stable fit takes its corners in camera space, from the projection alone, so the sphere's
    // radius doesn't change as the camera moves or turns. The other fits use world-space corners
    // directly.
    if (stable)
    {
        Matrix4x4f inverse;
        InvertMatrixGaussJordan(cull.cameraProjection, inverse);
        GetFrustumCornersFromMatrix(inverse, corners);
    }
    else
        GetFrustumCornersFromMatrix(cull.shadowClipToWorld, corners);
    const float t0 = a * input.splits.fractions[k];
    const float t1 = a * input.splits.fractions[k + 1];
    cascade.splitNear = cull.nearClip + depthRange * t0;
    // Follows from the fractions: in the example above a cascade that ends at 0.25 has its far
    // split at 0.3 + 149.7 * 0.25 = 37.725.
    cascade.splitFar = cull.nearClip + depthRange * t1;
    Vector3f slice[8];
    InterpolateFrustumCorners(corners, t0, t1, slice);

    dynamic_array<Vector3f> points(kMemTempAlloc);
    if (close)
    {
        ShadowCasterVolumePoints(slice, input.lightDirection, input.receiverBounds, points);
        // Without points the extent would stay infinite, so the cascade is left invalid.
        if (points.empty())
            return false;
    }

    const LightAxes axes{input.lightRight, input.lightUp, input.lightDirection};
    const Vector3f casterCentre = (input.casterBounds.m_Min + input.casterBounds.m_Max) * 0.5f;
    const float halfDiagonal = Magnitude(input.casterBounds.m_Max - input.casterBounds.m_Min) * 0.5f;
    // No corner of the caster box is farther than halfDiagonal from its centre, so a step back of
    // 1.2 times that puts the whole box in front of this point.
    const Vector3f origin0 = casterCentre - axes.direction * (halfDiagonal * 1.2f);

    Vector3f boxCorners[8];
    // The depth spans receivers as well as casters, so both lie between the near and far planes.
    GetMinMaxAABBCorners(Union(input.casterBounds, input.receiverBounds), boxCorners);
    float zMin = std::numeric_limits<float>::infinity();
    float zMax = -std::numeric_limits<float>::infinity();
    for (const Vector3f& corner : boxCorners)
    {
        const float z = Dot(corner - origin0, axes.direction);
        zMin = std::min(zMin, z);
        zMax = std::max(zMax, z);
    }
    const float zMid = (zMin + zMax) * 0.5f;
    const float halfDepth = (zMax - zMin) * 0.5f;

    Extent extent;
    if (close)
        for (const Vector3f& p : points)
            extent.Add(axes, origin0, p);
    else if (stable)
    {
        Vector3f centre;
        float radius;
        FrustumBoundingSphere(slice, centre, radius);
        // The split now reaches the far end of the sphere, which can lie past the slice, but not
        // past the shadow distance. The centre is still in camera space here, hence the absolute
        // z.
        cascade.splitFar = std::min(std::fabs(centre.z) + radius, cull.shadowDistance);
        cascade.sphereCentre = cull.cameraToWorld.MultiplyPoint3(centre);
        cascade.sphereRadius = radius;
        const Vector3f d = cascade.sphereCentre - origin0;
        // The sphere is 2 * radius wide from every direction, so the texel size stays constant
        // while the camera turns.
        extent.xMin = Dot(d, axes.right) - radius;
        extent.xMax = Dot(d, axes.right) + radius;
        extent.yMin = Dot(d, axes.up) - radius;
        extent.yMax = Dot(d, axes.up) + radius;
    }
    else
        for (const Vector3f& p : slice)
            extent.Add(axes, origin0, p);

    float w = extent.xMax - extent.xMin;
    float h = extent.yMax - extent.yMin;
    // Tiles that share a map get a margin of ten texels per axis, five on each side, which keeps
    // the slice off its neighbours. A width of 20 on a 1024 tile grows by about 0.195.
    if (input.splits.cascadeCount >= 2)
    {
        w += w / float(out.tileWidth) * 10.0f;
        h += h / float(out.tileHeight) * 10.0f;
    }
    cascade.texelWidth = w / float(out.tileWidth);
    cascade.texelHeight = h / float(out.tileHeight);

    const Vector3f centre = origin0 + axes.right * ((extent.xMin + extent.xMax) * 0.5f) +
                            axes.up * ((extent.yMin + extent.yMax) * 0.5f) + axes.direction * zMid;
    // Whole texels along the map's axes: the map slides in texel steps only.
    const double rx = std::fmod(double(Dot(centre, axes.right)), double(cascade.texelWidth));
    // fmod keeps the sign of the centre, so both signs land on a whole texel: with a texel of
    // 0.25, 10.6 moves to 10.5 and -10.6 to -10.5.
    const double ry = std::fmod(double(Dot(centre, axes.up)), double(cascade.texelHeight));
    const Vector3f origin = centre - axes.right * float(rx) - axes.up * float(ry) -
                            axes.direction * (halfDepth * 1.1f);
    cascade.lightFrame.SetBasisTransform(origin, axes.right, axes.up, axes.direction);

    // The origin lies 1.1 half depths before the middle. For halfDepth 10 the content spans 1 to
    // 21, between planes at 1 and 22. A positive offset of 3 pulls the near plane back to -2,
    // which an orthographic projection allows.
    cascade.nearPlane = halfDepth * 0.1f - std::max(input.nearPlaneOffset, 0.0f);
    cascade.farPlane = halfDepth * 2.2f;
    cascade.projection.SetOrtho(-w * 0.5f, w * 0.5f, -h * 0.5f, h * 0.5f, cascade.nearPlane, cascade.farPlane);
    // Elements 8 to 10 are the frame's z axis in column order. The negated copy gives a view that
    // looks along -z, while lightFrame keeps the light's real direction.
    Matrix4x4f frame = cascade.lightFrame;
    for (int i = 8; i < 11; ++i)
        frame[i] = -frame[i];
    InvertMatrixGaussJordan(frame, cascade.view);
    cascade.viewProjection = Multiply(cascade.projection, cascade.view);
    cascade.shadowMatrix = Multiply(ShadowBiasMatrix(), cascade.viewProjection);
    return true;
}

void CalculateDirectional(const ShadowProjectionInput& input, ShadowProjections& out)
{
    const int32_t count = input.splits.cascadeCount;
    out.columns = count == 4 || count == 2 ? 2 : 1;
    out.rows = count == 4 ? 2 : 1;
    // FitCascade reads the tile sizes for its margin and texel snapping, so they must be set
    // before the loop.
    out.tileWidth = input.width / out.columns;
    out.tileHeight = input.height / out.rows;
    std::copy(input.splits.distances, input.splits.distances + 5, out.splitDistances);
    for (int32_t k = 0; k < count; ++k)
    {
        ShadowCascadeInfo& cascade = out.cascades[k];
        cascade = ShadowCascadeInfo{};
        InvalidateCascade(cascade);
        cascade.valid = FitCascade(input, out, k, cascade);
        if (!cascade.valid)
            continue;
        out.worldToShadow[k] = cascade.shadowMatrix;
        // The w component holds the squared radius, so squared distances can be compared without a
        // root. Fits without a sphere get a radius so large that such a test passes at any
        // ordinary distance.
        out.splitSpheres[k] = input.shadowProjection == 1
                                  ? Vector4f{cascade.sphereCentre.x, cascade.sphereCentre.y, cascade.sphereCentre.z,
                                             cascade.sphereRadius * cascade.sphereRadius}
                                  : Vector4f{0.0f, 0.0f, 0.0f, 1e18f};
    }
}

// Each valid cascade's matrix moves into its atlas tile; invalid slots take the
// first valid cascade's so that receivers never sample garbage.
void ApplyAtlas(ShadowProjections& out, int32_t count)
{
    int32_t firstValid = 3;
    // Counting down leaves firstValid at the lowest valid index. If no cascade is valid it stays
    // 3, and every slot ends up with the zero matrix.
    for (int32_t k = 3; k >= 0; --k)
    {
        const bool valid = k < count && out.cascades[k].valid;
        if (!valid)
        {
            std::fill(out.worldToShadow[k].m_Data, out.worldToShadow[k].m_Data + 16, 0.0f);
            continue;
        }
        firstValid = k;
        Matrix4x4f atlas;
        atlas.SetIdentity();
        // Scales the 0..1 range to one tile and shifts it to the tile's corner. In a 2x2 atlas
        // cascade 2 gets offset (0, 0.5) and cascade 3 (0.5, 0.5). It must follow the bias matrix,
        // which produces that range.
        atlas.Get(0, 0) = 1.0f / float(out.columns);
        atlas.Get(1, 1) = 1.0f / float(out.rows);
        atlas.Get(0, 3) = float(k % out.columns) / float(out.columns);
        atlas.Get(1, 3) = float(k / out.columns) / float(out.rows);
        out.worldToShadow[k] = Multiply(atlas, out.worldToShadow[k]);
    }
    // A second pass, because the first valid index is known only once the loop above has finished.
    for (int32_t k = 0; k < 4; ++k)
        if (!(k < count && out.cascades[k].valid))
            out.worldToShadow[k] = out.worldToShadow[firstValid];
}
} // namespace shadow_projection

void CalculateShadowProjections(const ShadowProjectionInput& input, ShadowProjections& out)
{
    using namespace shadow_projection;
    if (input.lightType == kLightPoint)
        CalculatePoint(input, out);
    else if (input.lightType != kLightDirectional)
        CalculateSpot(input, out);
    else
    {
        CalculateDirectional(input, out);
        ApplyAtlas(out, input.splits.cascadeCount);
    }
}

void ComputeCasterCascadeMasks(ShadowCasterRange* ranges, size_t count, const ShadowProjectionInput& input,
                               const ShadowProjections& projections)
{
    using namespace shadow_projection;
    const int32_t cascades = input.splits.cascadeCount;
    const bool stable = input.shadowProjection == 1;
    // A single cascade without the stable fit has nothing to sort out; the masks stay as the
    // caller set them.
    if (cascades == 1 && !stable)
        return;
    // One bit per cascade: 15 for four, 3 for two. The tests below only clear bits, so a caster
    // must pass each test made for a cascade to stay in it.
    const uint32_t all = (1u << cascades) - 1u;
    for (size_t i = 0; i < count; ++i)
        ranges[i].cascadeMask = all;
    const ShadowCullData& cull = *input.cull;
    for (int32_t k = 0; k < cascades; ++k)
    {
        const ShadowCascadeInfo& cascade = projections.cascades[k];
        // The bit of an invalid cascade stays set, so a set bit alone doesn't mean that the
        // cascade can be drawn.
        if (!cascade.valid)
            continue;
        const uint32_t bit = 1u << k;
        if (stable)
        {
            // Compares positions across the light only. A caster far up the light's direction can
            // still throw its shadow into the sphere, so depth must not exclude it.
            const float sx = Dot(cascade.sphereCentre, input.lightRight);
            const float sy = Dot(cascade.sphereCentre, input.lightUp);
            for (size_t i = 0; i < count; ++i)
            {
                const AABB& bounds = *ranges[i].bounds;
                const float dx = Dot(bounds.m_Center, input.lightRight) - sx;
                const float dy = Dot(bounds.m_Center, input.lightUp) - sy;
                const float reach = Magnitude(bounds.m_Extent) + cascade.sphereRadius;
                // With a reach of 7, offsets of 6 and 4 give 52 > 49, and the caster leaves this
                // cascade.
                if (dx * dx + dy * dy > reach * reach)
                    ranges[i].cascadeMask &= ~bit;
            }
        }
        // A single stable cascade needs only the sphere test.
        if (cascades < 2)
            continue;
        Plane planes[6];
        // Copied for each cascade, because the shifts below must start from the camera's own
        // planes.
        std::copy(cull.planesB, cull.planesB + 6, planes);
        // The near plane moves forward to the split's near end, the far plane back to its far end.
        planes[4].distance -= cascade.splitNear - cull.nearClip;
        // For a split from 20 to 40, near clip 0.3 and shadow distance 100, the near plane's
        // distance drops by 19.7 and the far plane's by 60.
        planes[5].distance += cascade.splitFar - cull.shadowDistance;
        ShadowCasterPlaneInput planeInput;
        planeInput.orthographic = cull.orthographic;
        planeInput.cameraPlanes = planes;
        planeInput.clipToWorld = cull.shadowClipToWorld;
        planeInput.cameraPosition = cull.position;
        planeInput.lightType = kLightDirectional;
        planeInput.lightVector = input.lightDirection;
        // Of the six planes, the first four are excluded for every cascade. With four cascades,
        // cascade 0 also excludes plane 4 and cascade 3 plane 5; cascades 1 and 2 keep both split
        // planes.
        std::fill(planeInput.exclude, planeInput.exclude + 4, true);
        planeInput.exclude[4] = k == 0;
        planeInput.exclude[5] = k == cascades - 1;
        planeInput.nearFraction = cascade.splitNear / cull.projectionNear;
        planeInput.farFraction = cascade.splitFar / cull.projectionFar;
        ShadowCasterPlanes casterPlanes;
        CalculateShadowCasterCullPlanes(planeInput, casterPlanes);
        // Runs on casters the sphere test has already dropped too; clearing a bit twice changes
        // nothing.
        for (size_t i = 0; i < count; ++i)
            if (!AABBIntersectsPlanes(*ranges[i].bounds, casterPlanes.planes, casterPlanes.count))
                ranges[i].cascadeMask &= ~bit;
    }
}
