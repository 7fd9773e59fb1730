#pragma once

#include "Runtime/Animation/vuzezuz/memory/Allocator.h"
#include "Runtime/Animation/vuzezuz/values/ValueArrays.h"

#include <cstdint>

// The bindings of an animation set (the clips of a controller and the values
// they drive), built by the animation binding code and owned by the controller
// asset. Not a blob: its links are plain pointers.
namespace vuzezuz
{
constexpr int kClipBindingDataCount = 7;

// One clip of the set: its binding data, indexed by the blend trees' leaf clip
// index. Every binding pointer is owned and freed with the set.
struct AnimationSetClip
{
    const void* clip = nullptr;
    int32_t curveCount = 0;
    void* bindingData[kClipBindingDataCount] = {};
};

struct AnimationSetBindings
{
    uint32_t layerCount = 0;
    uint32_t clipCount = 0;
    AnimationSetClip* clips = nullptr;
    uint32_t parameterCount = 0;
    int32_t* parameterCurveMap = nullptr; // per controller parameter: the bound value driving it, -1 = none
    ParameterTable* valueTable = nullptr; // the bound values
    ValueMask** layerValueMasks = nullptr;
    int32_t firstIndex = -1;
    int32_t secondIndex = -1;
    uint8_t flag = 0;
};

AnimationSetBindings* CreateAnimationSetBindings(uint32_t clipCount, uint32_t layerCount, uint32_t parameterCount,
                                                 memory::Allocator& allocator);
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, memory::Allocator& allocator);
} // namespace vuzezuz
