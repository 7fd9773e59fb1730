#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Rendering/Shadows/ShadowCulling.h"
#include "Runtime/Rendering/Shadows/ShadowMapSize.h"

#include <cstdint>

// ---- Views of a light's shadow map ------------------------------------------------------------
// Spot lights get one perspective view, point lights six cube faces, directional
// lights one to four orthographic cascades in one atlas. Cascades are snapped to
// whole texels so that shadows do not shimmer while the camera moves.

struct ShadowCascadeInfo
{
    bool valid = false;
    Matrix4x4f lightFrame; // columns: right, up, direction, origin
    Matrix4x4f view;
    Matrix4x4f projection;
    Matrix4x4f viewProjection;
    Matrix4x4f shadowMatrix; // bias × view-projection, before the atlas transform
    Vector3f sphereCentre{0.0f, 0.0f, 0.0f};
    float sphereRadius = -1e9f;
    float texelWidth = 0.0f;
    float texelHeight = 0.0f;
    float splitNear = 0.0f;
    float splitFar = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
};

// One caster render node that has shadow-caster passes: its items and the
// cascades (or cube faces) it is drawn into.
struct ShadowCasterRange
{
    const AABB* bounds = nullptr;
    float lodFade = 0.0f;
    int32_t nodeIndex = 0;
    uint32_t cascadeMask = 1;
    int64_t firstItem = 0;
    int64_t endItem = 0;
};

struct ShadowProjectionInput
{
    int32_t lightType = 1;
    Vector3f lightPosition{0.0f, 0.0f, 0.0f};
    Vector3f lightDirection{0.0f, 0.0f, 1.0f};
    Vector3f lightRight{1.0f, 0.0f, 0.0f};
    Vector3f lightUp{0.0f, 1.0f, 0.0f};
    Matrix4x4f lightWorldToLocal;
    float range = 10.0f; // the area value for area lights
    float spotCotangent = 1.0f;
    float shadowNearPlane = 0.2f;
    int32_t shadowProjection = 1; // 0 close fit, 1 stable fit
    float nearPlaneOffset = 2.0f;
    int32_t width = 0;
    int32_t height = 0;
    ShadowSplits splits;
    MinMaxAABB casterBounds;
    MinMaxAABB receiverBounds;
    const ShadowCullData* cull = nullptr;
};

struct ShadowProjections
{
    ShadowCascadeInfo cascades[4];
    Matrix4x4f worldToShadow[4];
    Vector4f splitSpheres[4];
    float splitDistances[5] = {};
    int32_t columns = 1;
    int32_t rows = 1;
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    Matrix4x4f faceViews[6];
    Matrix4x4f faceProjections[6];
    Vector3f faceDirections[6];
    Matrix4x4f lightView;
    Matrix4x4f lightProjection;
};

// The near plane of spot and point light shadows.
float LocalLightShadowNearPlane(float range, float shadowNearPlane);
// Clip space -1..1 to 0..1 in x, y and z.
Matrix4x4f ShadowBiasMatrix();

void CalculateShadowProjections(const ShadowProjectionInput& input, ShadowProjections& out);

// The cascades each range is drawn into: all bits, less those whose sphere (stable
// fit) or caster planes (two or more cascades) the range's bounds miss.
void ComputeCasterCascadeMasks(ShadowCasterRange* ranges, size_t count, const ShadowProjectionInput& input,
                               const ShadowProjections& projections);
