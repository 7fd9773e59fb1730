#pragma once

// The bindings of an animation set: the keys of every clip a controller plays,
// merged into one value set. Each distinct target gets a category (float,
// reference, position, rotation, scale) and an index in the set's value arrays;
// each clip gets seven tables of 16-bit offsets mapping its value stream onto
// those arrays, so that evaluation needs no lookups. Transform values that every
// clip holds constant, and equal, are kept once as constants.

#include "Runtime/Animation/vuzezuz/memory/Allocator.h"
#include "Runtime/Animation/vuzezuz/values/ValueArrays.h"
#include "Runtime/Core/Callbacks/IAnimationBinding.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vuzezuz
{
struct ClipConstant;
}

// What the merge reads of one clip: its keys in the order of its value stream,
// where the stream's constant part begins (streamed plus dense curves) with the
// constant values, and its humanoid curve index table (null when it has none).
struct AnimationSetClipSource
{
    const void* clip = nullptr;
    const CurveBindingKey* keys = nullptr;
    uint32_t keyCount = 0;
    uint32_t constantStart = 0;
    const float* constants = nullptr;
    uint32_t constantCount = 0;
    const int32_t* humanoidCurveIndex = nullptr;
};
// The counts, constants and humanoid table of a compiled clip (null: none).
void ReadCompiledClip(const vuzezuz::ClipConstant* compiled, AnimationSetClipSource& source);

enum AnimationSetCategory : uint32_t
{
    kSetFloat = 1,
    kSetReference = 3,
    kSetPosition = 6,
    kSetRotation = 7,
    kSetScale = 8,
    kSetUnindexed = 10,
};

// A clip's offsets into its value stream, one table per kind of value;
// kSetNoOffset where the clip lacks the value.
enum AnimationSetOffsetTable : int32_t
{
    kSetPositions = 0,
    kSetRotations,
    kSetEulerRotations,
    kSetEulerOrders,
    kSetScales,
    kSetFloats,
    kSetReferences,
    kSetOffsetTableCount,
};
inline constexpr uint16_t kSetNoOffset = 0xFFFF;
// A clip whose stream holds more values than that is refused.
inline constexpr uint32_t kSetMaxClipValues = 0xFFFF;

struct AnimationSetClipTable
{
    const void* clip = nullptr;
    // The leading values of the clip's stream that evaluation must produce.
    uint32_t evaluatedCount = 0;
    uint16_t* offsets[kSetOffsetTableCount] = {};
};

struct AnimationSetTransformKey
{
    uint32_t pathID;
    uint32_t attribute;
};

struct AnimationSetBinding
{
    // Varying transform keys first, then the constant ones.
    AnimationSetTransformKey* transformKeys = nullptr;
    uint32_t transformCount = 0;
    uint32_t varyingTransformCount = 0;
    CurveBindingKey* floatKeys = nullptr;
    uint32_t floatCount = 0;
    CurveBindingKey* referenceKeys = nullptr;
    uint32_t referenceCount = 0;
    // 3 or 4 values per constant transform key, in order.
    float* constantValues = nullptr;
    uint32_t constantValueCount = 0;
    uint32_t positionCount = 0;
    uint32_t rotationCount = 0;
    uint32_t scaleCount = 0;
    AnimationSetClipTable* clips = nullptr;
    uint32_t clipCount = 0;
    // One record per value: the floats, the references, then the transforms.
    vuzezuz::ParameterEntry* values = nullptr;
    uint32_t valueCount = 0;
    // Per controller parameter: the float driving it, -1 for none.
    int32_t* parameterMap = nullptr;
    uint32_t parameterCount = 0;
    int32_t gravityWeightIndex = -1;
    // Some clip animates the humanoid root or its first curves.
    bool hasRootMotionCurves = false;
};

// parameterIDs may be null (count 0) for the set of a single clip.
AnimationSetBinding* CreateAnimationSetBinding(const AnimationSetClipSource* clips, uint32_t clipCount,
                                               const uint32_t* parameterIDs, uint32_t parameterCount,
                                               vuzezuz::memory::Allocator& allocator);
void DestroyAnimationSetBinding(AnimationSetBinding* binding, vuzezuz::memory::Allocator& allocator);

// ---- Humanoid names ----

// The 92 muscle names (the 52 body muscles, then each hand's 20 finger muscles,
// "Left Thumb 1 Stretched" ...) and the 54 bone names (the 24 body bones, then
// each hand's 15 phalanges, "Left Thumb Proximal" ...); empty until built at the
// animation module's start-up.
void BuildHumanNameLists();
void FreeHumanNameLists();
const std::vector<std::string>& GetMuscleNames();
const std::vector<std::string>& GetBoneNames();
