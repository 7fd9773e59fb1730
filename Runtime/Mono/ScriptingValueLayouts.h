/*
 * Marks pairs of a managed and an engine value type as having the same layout, through
 * specialisations of kSameLayout. Before each one a static_assert compares the two sizes and the
 * offset of one member past the first, so a layout that drifts on either side stops the build. A
 * new pair needs both lines, and members the assertion does not look at have to be kept in the
 * same order by hand.
 */
#pragma once

// The managed value types that internal calls pass by reference, paired with the
// engine value types of the same layout (see kSameLayout).

#include "Managed/Engine/Geometry/Bounds.h"
#include "Managed/Engine/Utilities/Keyframe.h"
#include "Managed/Engine/Utilities/Hash128.h"
#include "Managed/Engine/Math/Matrix4x4.h"
#include "Managed/Engine/BaseClasses/Object.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Math/Vector4.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Utilities/Math/AnimationCurve.h"
#include "Runtime/Utilities/Hash/Hash128.h"

#include <cstddef>

static_assert(sizeof(RovedEngine::Vector2) == sizeof(Vector2f) && offsetof(RovedEngine::Vector2, y) == 4);
template <> inline constexpr bool kSameLayout<RovedEngine::Vector2, Vector2f> = true;

static_assert(sizeof(RovedEngine::Vector3) == sizeof(Vector3f) && offsetof(RovedEngine::Vector3, z) == 8);
template <> inline constexpr bool kSameLayout<RovedEngine::Vector3, Vector3f> = true;

static_assert(sizeof(RovedEngine::Quaternion) == sizeof(Quaternionf) && offsetof(RovedEngine::Quaternion, w) == 12);
template <> inline constexpr bool kSameLayout<RovedEngine::Quaternion, Quaternionf> = true;

// Offset 60 belongs to the last of sixteen four-byte values, 15 * 4, so nothing may be added in
// front of or between the managed elements.
static_assert(sizeof(RovedEngine::Matrix4x4) == sizeof(Matrix4x4f) && offsetof(RovedEngine::Matrix4x4, m33) == 60);
template <> inline constexpr bool kSameLayout<RovedEngine::Matrix4x4, Matrix4x4f> = true;

static_assert(sizeof(RovedEngine::Rect) == sizeof(Rectf) &&
              offsetof(RovedEngine::Rect, height) == offsetof(Rectf, height));
template <> inline constexpr bool kSameLayout<RovedEngine::Rect, Rectf> = true;

// Both types are called Keyframe, so the leading :: picks the engine's. The compared member is
// named differently on the two sides; only its place has to agree.
static_assert(sizeof(RovedEngine::Keyframe) == sizeof(::Keyframe) &&
              offsetof(RovedEngine::Keyframe, m_OutTangent) == offsetof(::Keyframe, outSlope));
template <> inline constexpr bool kSameLayout<RovedEngine::Keyframe, ::Keyframe> = true;
static_assert(sizeof(RovedEngine::Hash128) == sizeof(::Hash128) && offsetof(RovedEngine::Hash128, word3) == 12);
template <> inline constexpr bool kSameLayout<RovedEngine::Hash128, ::Hash128> = true;

static_assert(sizeof(RovedEngine::Vector4) == sizeof(Vector4f) && offsetof(RovedEngine::Vector4, w) == 12);
template <> inline constexpr bool kSameLayout<RovedEngine::Vector4, Vector4f> = true;
static_assert(sizeof(RovedEngine::Bounds) == sizeof(AABB) && offsetof(RovedEngine::Bounds, extents) == offsetof(AABB, m_Extent));
template <> inline constexpr bool kSameLayout<RovedEngine::Bounds, AABB> = true;
