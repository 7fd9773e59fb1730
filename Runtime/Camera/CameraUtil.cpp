/*
 * Arithmetic between world, clip and pixel space for cameras and light volumes, plus the few
 * device calls that apply it. The helpers take column-vector matrices with w in row 3, and clip
 * space runs from -1 to 1 on x and y. Clip planes are derived from the view and projection the
 * device holds, so UpdateCameraClipPlanes has to run after either of them changes; the two scope
 * types do this themselves when they restore. The point conversions return false where a division
 * by nearly zero would be needed.
 */
#include "Runtime/Camera/CameraUtil.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/BuiltinShaderParamNames.h"

#include <algorithm>
#include <cmath>

// ---- Projections -----------------------------------------------------------------

Matrix4x4f SetOrthoFromRect(const Rectf& rect)
{
    Matrix4x4f matrix;
    // The depth range from -1 to 100 keeps geometry drawn at z = 0 inside the volume and off its
    // near plane.
    matrix.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    return matrix;
}

void ApplyHalfTexelOffset(bool negateY, Matrix4x4f& matrix, bool targetFlipped)
{
    if (!GetGraphicsCapabilities().needsHalfTexelOffset)
        return;
    // The two flips cancel: a negated y on a flipped target moves the same way as neither. With an
    // 800-pixel-wide projection the x scale is 2/800, so the x translation changes by 0.00125,
    // half a pixel in clip space.
    float yShift = targetFlipped ? -0.5f : 0.5f;
    if (negateY)
        yShift = -yShift;
    matrix.Get(0, 3) -= 0.5f * matrix.Get(0, 0);
    matrix.Get(1, 3) -= yShift * matrix.Get(1, 1);
}

void SetupPixelCorrectOrtho(const Rectf& rect, GfxDevice& device, bool setViewIdentity, bool negateY)
{
    Matrix4x4f projection = SetOrthoFromRect(rect);
    // The back buffer and render textures of the devices here are never flipped.
    ApplyHalfTexelOffset(negateY, projection, false);
    device.SetProjectionMatrix(projection);
    if (setViewIdentity)
        device.SetViewMatrix(Matrix4x4f().SetIdentity());
}

// ---- Rectangles and planes -------------------------------------------------------

RectInt RoundRectToPixels(const Rectf& rect)
{
    RectInt out;
    out.x = int32_t(std::floor(rect.x + 0.5f));
    out.y = int32_t(std::floor(rect.y + 0.5f));
    // The far edges are rounded and the size follows from them, so neighbouring rectangles meet
    // without a gap. A width of 100.5 from x = 0 ends at 101, and a rectangle starting at 100.5
    // also begins at 101.
    out.width = int32_t(rect.x + rect.width + 0.5f) - out.x;
    out.height = int32_t(rect.y + rect.height + 0.5f) - out.y;
    return out;
}

void SetViewportFromRect(GfxDevice& device, const Rectf& rect)
{
    device.SetViewport(RoundRectToPixels(rect));
}

namespace
{
// A point is inside one clip limit when w + sign * coordinate is not negative, and that sum is row
// 3 plus or minus the coordinate's row. The normal therefore points into the frustum. Dividing by
// its length makes distances true world units; a zero normal is left undivided.
Plane PlaneFromRowCombination(const Matrix4x4f& m, int row, float sign)
{
    Plane plane;
    plane.normal = Vector3f{m.Get(3, 0) + sign * m.Get(row, 0), m.Get(3, 1) + sign * m.Get(row, 1),
                            m.Get(3, 2) + sign * m.Get(row, 2)};
    plane.distance = m.Get(3, 3) + sign * m.Get(row, 3);
    const float length = Magnitude(plane.normal);
    if (length > 0.0f)
    {
        plane.normal = plane.normal * (1.0f / length);
        plane.distance /= length;
    }
    return plane;
}
} // namespace

// The order is left, right, bottom, top, near, far, since the positive sign tests against -w and
// the negative one against +w.
void ExtractFrustumPlanes(const Matrix4x4f& viewProjection, Plane planes[6])
{
    for (int axis = 0; axis < 3; ++axis)
    {
        planes[axis * 2] = PlaneFromRowCombination(viewProjection, axis, 1.0f);
        planes[axis * 2 + 1] = PlaneFromRowCombination(viewProjection, axis, -1.0f);
    }
}

void UpdateCameraClipPlanes(GfxDevice& device)
{
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(device.GetProjectionMatrix(), device.GetViewMatrix(), viewProjection);
    Plane planes[6];
    ExtractFrustumPlanes(viewProjection, planes);
    // Receives the slot of the first plane; the other five are written to the slots right after
    // it. If the name is unknown, nothing is written.
    int32_t first = -1;
    if (!IsBuiltinVectorParam("roved_CameraWorldClipPlanes0", &first))
        return;
    for (int i = 0; i < 6; ++i)
        device.GetBuiltinValues().vectors[first + i] =
            Vector4f{planes[i].normal.x, planes[i].normal.y, planes[i].normal.z, planes[i].distance};
}

// ---- Scoped device matrices -------------------------------------------------------

DeviceMatrixScope::DeviceMatrixScope(GfxDevice& device)
    : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
      m_Projection(device.GetProjectionMatrix())
{
}

// The planes are derived from view and projection, so they are rebuilt last; otherwise shaders
// would keep the planes of the matrices used inside the scope.
DeviceMatrixScope::~DeviceMatrixScope()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    m_Device.SetWorldMatrix(m_World);
    UpdateCameraClipPlanes(m_Device);
}

// Leaves the world matrix alone, so a change made to it inside the scope outlives the scope. The
// device is held by reference and must outlive it too.
DeviceViewProjectionScope::DeviceViewProjectionScope(GfxDevice& device)
    : m_Device(device), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
{
}

DeviceViewProjectionScope::~DeviceViewProjectionScope()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    UpdateCameraClipPlanes(m_Device);
}

// ---- Point conversions -----------------------------------------------------------

bool WorldToScreenPointWithMatrices(const Vector3f& point, const Matrix4x4f& cameraToWorld,
                                    const Matrix4x4f& worldToClip, const Rectf& viewport, Vector3f& out)
{
    const float w = worldToClip.Get(3, 0) * point.x + worldToClip.Get(3, 1) * point.y +
                    worldToClip.Get(3, 2) * point.z + worldToClip.Get(3, 3);
    // A w this small means the point lies in the plane through the eye, where it has no place on
    // screen.
    if (std::fabs(w) <= 1e-7f)
    {
        out = Vector3f{0.0f, 0.0f, 0.0f};
        return false;
    }
    const float clipX = worldToClip.Get(0, 0) * point.x + worldToClip.Get(0, 1) * point.y +
                        worldToClip.Get(0, 2) * point.z + worldToClip.Get(0, 3);
    const float clipY = worldToClip.Get(1, 0) * point.x + worldToClip.Get(1, 1) * point.y +
                        worldToClip.Get(1, 2) * point.z + worldToClip.Get(1, 3);
    out.x = viewport.x + (clipX / w + 1.0f) * viewport.width * 0.5f;
    out.y = viewport.y + (clipY / w + 1.0f) * viewport.height * 0.5f;
    // The camera looks along its negative z axis, hence the minus sign. With the camera at the
    // origin and unrotated, a point at (0, 0, -5) gets depth 5. A point behind the camera gets a
    // negative depth and the function still returns true, so callers must check the sign.
    out.z = -Dot(point - cameraToWorld.GetPosition(), cameraToWorld.GetAxisZ());
    return true;
}

bool ScreenToWorldPointWithMatrices(const Vector3f& screen, const Matrix4x4f& cameraToWorld,
                                    const Matrix4x4f& clipToWorld, const Rectf& viewport, Vector3f& out)
{
    out = Vector3f{0.0f, 0.0f, 0.0f};
    const float nx = (screen.x - viewport.x) * 2.0f / viewport.width - 1.0f;
    const float ny = (screen.y - viewport.y) * 2.0f / viewport.height - 1.0f;
    // Any depth inside the volume would do: it only picks a point on the pixel's line of sight,
    // which is moved to the wanted depth below.
    const float nz = 0.95f;
    const float w =
        clipToWorld.Get(3, 0) * nx + clipToWorld.Get(3, 1) * ny + clipToWorld.Get(3, 2) * nz + clipToWorld.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return false;
    const Vector3f unprojected = clipToWorld.MultiplyPoint3(Vector3f{nx, ny, nz}) * (1.0f / w);
    const Vector3f cameraPosition = cameraToWorld.GetPosition();
    const Vector3f viewDirection = -cameraToWorld.GetAxisZ();
    // Depth of the picked point along the view direction. It becomes the divisor for perspective,
    // so nearly zero is refused.
    const float d = Dot(unprojected - cameraPosition, viewDirection);
    if (std::fabs(d) < 1e-6f)
        return false;
    const bool orthographic = clipToWorld.Get(3, 0) == 0.0f && clipToWorld.Get(3, 1) == 0.0f &&
                              clipToWorld.Get(3, 2) == 0.0f && clipToWorld.Get(3, 3) == 1.0f;
    // With d = 50 and a wanted depth of 10, an orthographic camera moves the point back 40 units
    // along the view direction. A perspective one scales the offset from the eye by 0.2, which
    // keeps it on the same ray.
    if (orthographic)
        out = unprojected + viewDirection * (screen.z - d);
    else
        out = cameraPosition + (unprojected - cameraPosition) * (screen.z / d);
    return true;
}

// ---- Full-screen quad -----------------------------------------------------------------

void DrawFullScreenQuadAtDepth(GfxDevice& device, const Camera& camera, const ChannelAssigns* appliedPass,
                               const Rectf& viewport, float depth)
{
    Matrix4x4f inverseProjection;
    InvertMatrixGaussJordan(camera.GetProjectionMatrix(), inverseProjection);
    const float nz = 2.0f * (depth - camera.GetNear()) / camera.GetFar() - 1.0f;
    const float corners[4][2] = {{viewport.x, viewport.y},
                                 {viewport.x, viewport.y + viewport.height},
                                 {viewport.x + viewport.width, viewport.y + viewport.height},
                                 {viewport.x + viewport.width, viewport.y}};
    device.ImmediateBegin(kPrimitiveQuads, appliedPass);
    for (const auto& corner : corners)
    {
        // The viewport is in units of 0 to 1 here, not pixels: a corner at 0.25 becomes -0.5 in
        // clip space.
        const Vector3f clip{2.0f * corner[0] - 1.0f, 2.0f * corner[1] - 1.0f, nz};
        const Vector3f xyz = inverseProjection.MultiplyPoint3(clip);
        const float w = inverseProjection.Get(3, 0) * clip.x + inverseProjection.Get(3, 1) * clip.y +
                        inverseProjection.Get(3, 2) * clip.z + inverseProjection.Get(3, 3);
        const bool degenerate = std::fabs(w) <= 1e-7f;
        // The normal does not hold a surface direction; it carries the corner's unprojected x and
        // y plus the depth, for the shader to interpolate across the quad.
        device.ImmediateNormal(degenerate ? 0.0f : xyz.x / w, degenerate ? 0.0f : xyz.y / w, depth);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}

// ---- Light volumes on screen -------------------------------------------------------

namespace
{
// A convex polygon has at most one more point after one clip.
constexpr int32_t kMaxClippedPoints = 16;

// The bounds hold minimum x and y, then maximum x and y, and are only ever widened, so the caller
// has to start them off empty or with an area to extend. Points with w at or below zero are
// skipped, since dividing by it would mirror them.
void ProjectInto(const Vector3f& point, const Matrix4x4f& m, float bounds[4])
{
    const float x = m.Get(0, 0) * point.x + m.Get(0, 1) * point.y + m.Get(0, 2) * point.z + m.Get(0, 3);
    const float y = m.Get(1, 0) * point.x + m.Get(1, 1) * point.y + m.Get(1, 2) * point.z + m.Get(1, 3);
    const float w = m.Get(3, 0) * point.x + m.Get(3, 1) * point.y + m.Get(3, 2) * point.z + m.Get(3, 3);
    if (w <= 0.0f)
        return;
    bounds[0] = std::min(bounds[0], x / w);
    bounds[1] = std::min(bounds[1], y / w);
    bounds[2] = std::max(bounds[2], x / w);
    bounds[3] = std::max(bounds[3], y / w);
}
} // namespace

void ClipAndProjectPolygons(const Vector3f* points, const int32_t* vertexCounts, int32_t polygonCount,
                            const Plane& clipPlane, const Matrix4x4f& viewProjection, float bounds[4])
{
    for (int32_t polygon = 0; polygon < polygonCount; ++polygon)
    {
        // The cap leaves room for the extra point. The step to the next polygon below still uses
        // the full count, so a longer polygon does not shift the ones after it.
        const int32_t count = std::min(vertexCounts[polygon], kMaxClippedPoints - 1);
        Vector3f kept[kMaxClippedPoints];
        int32_t keptCount = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            const Vector3f& a = points[i];
            const Vector3f& b = points[(i + 1) % count];
            const float da = clipPlane.GetDistanceToPoint(a);
            const float db = clipPlane.GetDistanceToPoint(b);
            if (da >= 0.0f && keptCount < kMaxClippedPoints)
                kept[keptCount++] = a;
            // The edge crosses the plane, so da and db lie on different sides and da - db is not
            // zero. With da = 2 and db = -1 the new point sits 2/3 of the way from a to b.
            if ((da >= 0.0f) != (db >= 0.0f) && keptCount < kMaxClippedPoints)
                kept[keptCount++] = a + (b - a) * (da / (da - db));
        }
        for (int32_t i = 0; i < keptCount; ++i)
            ProjectInto(kept[i], viewProjection, bounds);
        points += vertexCounts[polygon];
    }
}

// Gives the apex first, then the four corners of the square at full range, in order around it. The
// half width is range / spotCotangent: a range of 10 and a cotangent of 2 give 5. The cotangent
// must not be zero.
void CalculateSpotLightCorners(const Matrix4x4f& localToWorld, Vector3f points[5], float range, float spotCotangent)
{
    const Vector3f position = localToWorld.GetPosition();
    const Vector3f forward = localToWorld.GetAxisZ();
    const Vector3f right = localToWorld.GetAxisX() * (range / spotCotangent);
    const Vector3f up = localToWorld.GetAxisY() * (range / spotCotangent);
    const Vector3f far = position + forward * range;
    points[0] = position;
    points[1] = far - right - up;
    points[2] = far + right - up;
    points[3] = far + right + up;
    points[4] = far - right + up;
}
