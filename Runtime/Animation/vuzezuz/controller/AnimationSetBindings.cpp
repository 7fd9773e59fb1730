/*
 * Allocates and frees an animation set's bindings and the curve bindings of its clips. Creation
 * sizes the arrays and leaves the clips, layer masks and value table for the caller to fill in;
 * destruction frees those parts too. The same allocator therefore has to serve creation, filling
 * and destruction.
 */
#include "Runtime/Animation/vuzezuz/controller/AnimationSetBindings.h"

#include "Runtime/Animation/vuzezuz/values/BoundValues.h"

#include <algorithm>

namespace vuzezuz
{
AnimationSetBindings* CreateAnimationSetBindings(uint32_t clipCount, uint32_t layerCount, uint32_t parameterCount,
                                                 memory::Allocator& allocator)
{
    AnimationSetBindings* bindings = memory::NewRecord<AnimationSetBindings>(allocator);
    bindings->layerCount = layerCount;
    bindings->clipCount = clipCount;
    bindings->clips = memory::NewArray<AnimationClipBinding>(allocator, clipCount, 8);
    bindings->parameterCount = parameterCount;
    bindings->parameterCurveMap = memory::NewArray<int32_t>(allocator, parameterCount, 4);
    // A zero would mean that bound value 0 drives the parameter, and setting it would then be
    // refused as driven by a curve.
    std::fill_n(bindings->parameterCurveMap, parameterCount, -1);
    bindings->layerValueMasks = memory::NewArray<ValueMask*>(allocator, layerCount, 8);
    return bindings;
}

void DestroyAnimationSetBindings(AnimationSetBindings* bindings, memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    // Both loops read their pointers out of the arrays, so they must come before the arrays are
    // freed, and the counts must still match the allocations.
    for (uint32_t i = 0; i < bindings->layerCount; ++i)
        DestroyValueMask(bindings->layerValueMasks[i], allocator);
    for (uint32_t i = 0; i < bindings->clipCount; ++i)
        DestroyClipCurveBindings(bindings->clips[i].curves, allocator);
    allocator.Deallocate(bindings->clips);
    allocator.Deallocate(bindings->parameterCurveMap);
    allocator.Deallocate(bindings->layerValueMasks);
    DestroyParameterTable(bindings->valueTable, allocator);
    allocator.Deallocate(bindings);
}

void DestroyClipCurveBindings(const ClipCurveBindings* curves, memory::Allocator& allocator)
{
    if (curves == nullptr)
        return;
    const void* arrays[] = {curves->positionCurves, curves->quaternionCurves, curves->eulerCurves,
                            curves->rotationOrders,  curves->scaleCurves,      curves->floatCurves,
                            curves->intCurves,       curves->references,       curves->positionComponents,
                            curves->quaternionComponents, curves->eulerComponents, curves->scaleComponents};
    // Each array is an allocation of its own, so a new array member must join the list above or it
    // leaks. The const is cast away only to free what the set owns.
    for (const void* array : arrays)
        allocator.Deallocate(const_cast<void*>(array));
    allocator.Deallocate(const_cast<ClipCurveBindings*>(curves));
}
} // namespace vuzezuz
