#pragma once

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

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
    // The distance term of the far plane before a distance is added: the camera
    // position's depth along its forward axis.
    float depthOrigin = 0.0f;
    // The camera's per-layer cull distances (0: none), radii when spherical.
    float layerCullDistances[32] = {};
    bool sphericalLayerCulling = false;
    const void* replacementShader = nullptr;
    int32_t replacementTag = -1;
};
