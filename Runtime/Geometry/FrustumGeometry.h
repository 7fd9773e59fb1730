#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector3.h"

struct Matrix4x4f;
template <typename T> class dynamic_array;

// Frustum corners come as 8 points: the near ones, then the far ones, each going
// round the clip-space (x, y) corners (-1, -1), (1, -1), (1, 1), (-1, 1).

// The corners of the clip cube mapped by a clip-to-world matrix, each divided by its w;
// a corner whose w is 1e-7 or less in magnitude becomes the origin.
void GetFrustumCornersFromMatrix(const Matrix4x4f& clipToWorld, Vector3f corners[8]);
// A slice of a frustum: its near corners t0 and its far corners t1 of the way along
// each edge from near to far.
void InterpolateFrustumCorners(const Vector3f corners[8], float t0, float t1, Vector3f out[8]);
// A spot light's pyramid: the apex (the matrix translation) and the four base
// corners at the range, half-sized range / divisor.
void GetSpotPyramidCorners(const Matrix4x4f& lightMatrix, float range, float divisor, Vector3f out[5]);
// A sphere enclosing the frustum (or slice) corners.
void FrustumBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius);

// Grows bounds by the projection of each polygon clipped to the plane, then clamps the
// result's x and y to the clip square [-1, 1]. counts[i] is the point count of polygon i;
// their points follow each other in points.
void ProjectClippedPolygonsBounds(const Vector3f* points, const int* counts, int polygonCount, const Plane& plane,
                                  const Matrix4x4f& m, MinMaxAABB& bounds);

// The points bounding the shadow casters of a frustum slice: the slice clipped to the
// scene box, each of its points together with the point where the ray from it toward
// the light (against lightDirection) leaves the box. out is cleared first.
void ShadowCasterVolumePoints(const Vector3f corners[8], const Vector3f& lightDirection, const MinMaxAABB& sceneBounds,
                              dynamic_array<Vector3f>& out);
