#pragma once

#include "Runtime/Animation/vuzezuz/memory/Allocator.h"
#include "Runtime/Animation/vuzezuz/values/ValueArrays.h"

#include <cstdint>

class AnimationClip;
namespace vuzezuz
{
struct ClipCurveBindings;
}

// One clip the bound values know: its curves' bindings (per bound value, the
// clip's curve driving it) and how many curves it has (0: all of its constant's).
// The one record of a clip's binding, read by the clip playables; in a set below,
// the curve bindings and their arrays are owned by the set.
struct AnimationClipBinding
{
    const AnimationClip* clip = nullptr;
    uint32_t curveCount = 0;
    const vuzezuz::ClipCurveBindings* curves = nullptr;
};

// The bindings of an animation set (the clips of a controller and the values
// they drive), built by the animation binding code and owned by the controller
// asset. Not a blob: its links are plain pointers.
namespace vuzezuz
{
struct AnimationSetBindings
{
    uint32_t layerCount = 0;
    uint32_t clipCount = 0;
    AnimationClipBinding* clips = nullptr; // by the blend trees' leaf clip index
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
// A clip's curve bindings with their arrays, as a set owns them (null is ignored).
void DestroyClipCurveBindings(const ClipCurveBindings* curves, memory::Allocator& allocator);
} // namespace vuzezuz
