#pragma once

#include "Runtime/Animation/vuzezuz/clip/ClipConstant.h"
#include "Runtime/Utilities/Math/AnimationCurve.h"

#include <cstdint>

// Builds a clip's curve constant from float curves with Hermite keys: each curve
// that varies becomes a run of streamed cubics (one per segment, exactly the
// curve's own), or samples at a fixed rate on request; a curve that never changes
// becomes a constant. Curves whose names are motion-curve names ("RootT.x",
// "Left Arm Down-Up", ...) fill the constant's motionCurveIndex. Outside its keys
// a curve holds its first and last values.
namespace vuzezuz
{
// groupSize > 1 on the first of that many sources that make one value (the x, y,
// z (and w) of a vector): they take adjacent curve indices, and all vary when one
// does, so a reader finds the whole value at its first curve.
struct ClipCurveSource
{
    const char* name;
    const AnimationCurve* curve;
    uint32_t groupSize = 1;
};

struct ClipCompileSettings
{
    float startTime = 0.0f;
    float stopTime = 1.0f;
    float sampleRate = 0.0f; // > 0: curves that vary are sampled at this rate instead of streamed
    bool cyclic = false;     // the clip loops
    bool loopPoseBlend = false;
    bool mirror = false;
    bool bakeRotation = false;
    bool bakePositionY = false;
    bool bakePositionXZ = false;
    bool rotationFromStart = false;
    bool positionYFromStart = false;
    bool positionXZFromStart = false;
    bool heightFromFeet = false;
    float orientationOffsetY = 0.0f; // degrees
    float level = 0.0f;
    float cycleOffset = 0.0f;
};

// The constant as one block of the allocator (free it with DestroyClipConstant),
// checked like a constant read from a file; null, with an error naming the clip,
// for settings or curves it cannot hold. size receives the block's length;
// globalIndexOfCurve (count entries, may be null) each source curve's global
// curve index.
ClipConstant* CompileClip(const char* clipName, const ClipCurveSource* curves, uint32_t count,
                          const ClipCompileSettings& settings, memory::Allocator& allocator, uint64_t* size,
                          int32_t* globalIndexOfCurve);
void DestroyClipConstant(ClipConstant* constant, memory::Allocator& allocator);
} // namespace vuzezuz
