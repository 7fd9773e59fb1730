#pragma once

#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/FullScreenProjection.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class GfxDevice;
struct ChannelAssigns;

// ---- Projections -----------------------------------------------------------------
// Orthographic projection over the rect (near -1, far 100).
Matrix4x4f SetOrthoFromRect(const Rectf& rect);
// Shifts a projection by half a texel on devices that sample texel corners.
void ApplyHalfTexelOffset(bool negateY, Matrix4x4f& matrix, bool targetFlipped);
// A pixel-exact projection over the rect, set on the device.
void SetupPixelCorrectOrtho(const Rectf& rect, GfxDevice& device, bool setViewIdentity, bool negateY);

// ---- Rectangles and planes -------------------------------------------------------
// Rounds half up, keeping the far edges where they round to.
RectInt RoundRectToPixels(const Rectf& rect);
void SetViewportFromRect(GfxDevice& device, const Rectf& rect);
// Left, right, bottom, top, near, far from the rows of a view-projection matrix,
// normalised by the length of their normals.
void ExtractFrustumPlanes(const Matrix4x4f& viewProjection, Plane planes[6]);
// Writes the planes of the device's current projection × view into the six
// "roved_CameraWorldClipPlanes" built-in vectors.
void UpdateCameraClipPlanes(GfxDevice& device);

// ---- Scoped device matrices -------------------------------------------------------
// Saves world, view and projection; restores projection, view, world in that order.
class DeviceMatrixScope
{
public:
    explicit DeviceMatrixScope(GfxDevice& device);
    ~DeviceMatrixScope();
    DeviceMatrixScope(const DeviceMatrixScope&) = delete;
    DeviceMatrixScope& operator=(const DeviceMatrixScope&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// Saves view and projection; restores projection, then view.
class DeviceViewProjectionScope
{
public:
    explicit DeviceViewProjectionScope(GfxDevice& device);
    ~DeviceViewProjectionScope();
    DeviceViewProjectionScope(const DeviceViewProjectionScope&) = delete;
    DeviceViewProjectionScope& operator=(const DeviceViewProjectionScope&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// ---- Point conversions -----------------------------------------------------------
// Screen position in pixels and the distance in front of the camera; false (and
// zero) for a point in the camera plane.
bool WorldToScreenPointWithMatrices(const Vector3f& point, const Matrix4x4f& cameraToWorld,
                                    const Matrix4x4f& worldToClip, const Rectf& viewport, Vector3f& out);
// The world point at distance screen.z in front of the camera; false (and zero)
// when the unprojection degenerates.
bool ScreenToWorldPointWithMatrices(const Vector3f& screen, const Matrix4x4f& cameraToWorld,
                                    const Matrix4x4f& clipToWorld, const Rectf& viewport, Vector3f& out);

// A quad over the viewport rectangle (0..1 units) in the full-screen projection,
// each corner's normal the camera-space point at the given view depth: the view ray
// deferred passes read. Drawn with the applied pass's channels.
void DrawFullScreenQuadAtDepth(GfxDevice& device, const Camera& camera, const ChannelAssigns* appliedPass,
                               const Rectf& viewport, float depth);

// ---- Light volumes on screen -------------------------------------------------------
// Clips convex polygons (vertexCounts[i] points each, back to back) against the
// kept side of the plane, projects what is kept and widens the bounds (min x, min y,
// max x, max y in normalized device coordinates, to be started at +inf, +inf, -inf,
// -inf) by it.
void ClipAndProjectPolygons(const Vector3f* points, const int32_t* vertexCounts, int32_t polygonCount,
                            const Plane& clipPlane, const Matrix4x4f& viewProjection, float bounds[4]);
// The apex (the light's position) and the four far corners of a spot light's
// pyramid: 5 points.
void CalculateSpotLightCorners(const Matrix4x4f& localToWorld, Vector3f points[5], float range, float spotCotangent);
