#pragma once

#include "Runtime/Camera/HaloAndFlareRecords.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Math/Color.h"

#include <cstdint>

struct ShaderPassContext;

// ---- Halos ---------------------------------------------------------------------------------------
// Every camera draws the lights' halos after its scene: camera-facing discs built
// 64 at a time into the device's dynamic vertex buffer as one triangle strip and
// drawn additively with the graphics settings' halo shader in one call.

struct HaloVertex
{
    Vector3f position;
    ColorRGBA8 color;
    float u, v;
};
static_assert(sizeof(HaloVertex) == 24);

inline constexpr int32_t kHaloVerticesPerHalo = 21;
inline constexpr int32_t kHalosPerChunk = 64;

// The halo's colour at view depth z (negative in front): faded toward black while
// the disc is less than two radii in front of the camera, converted to linear in
// linear colour space.
ColorRGBA8 HaloColorAtDepth(const ColorRGBA8& color, float size, float z, bool linear);
// The 21 strip vertices of one halo facing the camera position.
void BuildHaloVertices(const HaloManager::Halo& halo, const Vector3f& cameraPosition, float z, bool linear,
                       HaloVertex out[kHaloVerticesPerHalo]);
// Whether the halo is drawn: wholly in front of the camera and in its culling mask.
bool IsHaloVisible(const HaloManager::Halo& halo, float z, uint32_t cullingMask);

// Draws the halos in the culling mask in front of the view in one call; returns
// how many were drawn.
int32_t RenderHalos(uint32_t cullingMask, ShaderPassContext& context, const Matrix4x4f& worldToCamera);
