#include "Runtime/Animation/vuzezuz/controller/AnimationSetBindings.h"

#include <algorithm>

namespace vuzezuz
{
AnimationSetBindings* CreateAnimationSetBindings(uint32_t clipCount, uint32_t layerCount, uint32_t parameterCount,
                                                 memory::Allocator& allocator)
{
    AnimationSetBindings* bindings = memory::NewRecord<AnimationSetBindings>(allocator);
    bindings->layerCount = layerCount;
    bindings->clipCount = clipCount;
    bindings->clips = memory::NewArray<AnimationSetClip>(allocator, clipCount, 8);
    bindings->parameterCount = parameterCount;
    bindings->parameterCurveMap = memory::NewArray<int32_t>(allocator, parameterCount, 4);
    std::fill_n(bindings->parameterCurveMap, parameterCount, -1);
    bindings->layerValueMasks = memory::NewArray<ValueMask*>(allocator, layerCount, 8);
    return bindings;
}

void DestroyAnimationSetBindings(AnimationSetBindings* bindings, memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    for (uint32_t i = 0; i < bindings->layerCount; ++i)
        DestroyValueMask(bindings->layerValueMasks[i], allocator);
    for (uint32_t i = 0; i < bindings->clipCount; ++i)
    {
        for (void* data : bindings->clips[i].bindingData)
            allocator.Deallocate(data);
    }
    allocator.Deallocate(bindings->clips);
    allocator.Deallocate(bindings->parameterCurveMap);
    allocator.Deallocate(bindings->layerValueMasks);
    DestroyParameterTable(bindings->valueTable, allocator);
    allocator.Deallocate(bindings);
}
} // namespace vuzezuz
