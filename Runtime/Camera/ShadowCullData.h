#pragma once

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

struct SceneCullingParameters;

// ---- The camera's shadow-culling record ---------------------------------------------------
// What shadow casters are culled against and shadow maps are fitted to, taken from
// the camera once per cull and copied into every light's shadow job.
struct ShadowCullData
{
    Matrix4x4f cameraToWorld;
    Matrix4x4f shadowClipToWorld;
    Matrix4x4f shadowWorldToClip;
    Matrix4x4f cameraWorldToClip;
    // The standard projection for the camera's near and far distances, field of
    // view and aspect: what stable-fit cascades are fitted in.
    Matrix4x4f cameraProjection;
    uint32_t cullingMask = 0xFFFFFFFFu;
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f forward{0.0f, 0.0f, 1.0f};
    float pixelWidth = 0.0f;
    float pixelHeight = 0.0f;
    // Culled for both eyes: shadow maps are sized for the larger of the two.
    bool stereo = false;
    bool orthographic = false;
    float orthographicSize = 5.0f;
    // The truncated height of the camera's pixel rectangle, as the LOD tests take it.
    int32_t cameraPixelHeight = 0;
    // Six planes, inward normals: left, right, bottom, top, near, far. A ends at the
    // camera's far clip, B at the shadow distance.
    Plane planesA[6];
    Plane planesB[6];
    Vector3f shadowSphereCentre{0.0f, 0.0f, 0.0f};
    float shadowSphereRadius = 0.0f;
    float shadowSphereSqRadius = 0.0f;
    bool shadowSphereValid = false;
    float shadowDistance = 0.0f;
    // The near and far planes of the camera's projection matrix (its clip planes
    // unless a custom projection moves them).
    float projectionNear = 0.3f;
    float projectionFar = 1000.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float fieldOfView = 60.0f;
    float aspect = 1.0f;
    float shadowDistanceFraction = 1.0f; // shadow distance / projection far
    // The distance term of the far plane before a distance is added: the camera
    // position's depth along its forward axis.
    float depthOrigin = 0.0f;
    // The camera's per-layer cull distances (0: none), radii when spherical.
    float layerCullDistances[32] = {};
    bool sphericalLayerCulling = false;
    const void* replacementShader = nullptr;
    int32_t replacementTag = -1;
    // The camera's scene-culling parameters: each shadowed light starts its own
    // culling parameters from them.
    const SceneCullingParameters* sceneParameters = nullptr;
};
