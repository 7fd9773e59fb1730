/*
 * Builds and frees the bare records of controllers, state machines and states, and registers
 * former names of stored fields. The Create functions allocate a record and its arrays and set the
 * counts, and the builder then links the records in. The Destroy functions free the arrays and the
 * record but not what the slots point to, so those records must be freed first, while the slots
 * can still be read.
 */
#include "Runtime/Animation/vuzezuz/controller/ControllerConstant.h"

#include "Runtime/Serialize/ConvertingReadTransfer.h"

namespace vuzezuz
{
namespace
{
template <class T> void AllocatePointerSlots(RelativePointerArray<T>& array, uint32_t count, memory::Allocator& allocator)
{
    // Count and data are set together, so a loop over the array covers just the allocated slots.
    array.count = count;
    array.data = memory::NewArray<RelativePointer<T>>(allocator, count, 8);
}
} // namespace

void RegisterControllerConstantFieldRenames()
{
    // The layers are stored as two fields, a count and an array, so their rename takes two
    // entries.
    RegisterFieldRename("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterFieldRename("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
}

void RegisterStateConstantFieldRenames()
{
    // The old name comes first. The new one is the stored name of the member pathHash, not a
    // member's name.
    RegisterFieldRename("StateConstant", "m_ID", "m_PathID");
}

ControllerConstant* CreateControllerConstantRecord(uint32_t layerCount, uint32_t stateMachineCount,
                                                   memory::Allocator& allocator)
{
    ControllerConstant* constant = memory::NewRecord<ControllerConstant>(allocator);
    AllocatePointerSlots(constant->m_LayerArray, layerCount, allocator);
    AllocatePointerSlots(constant->stateMachines, stateMachineCount, allocator);
    return constant;
}

StateMachineConstant* CreateStateMachineConstantRecord(uint32_t stateCount, uint32_t anyStateTransitionCount,
                                                       uint32_t selectorStateCount, uint32_t motionSetCount,
                                                       memory::Allocator& allocator)
{
    StateMachineConstant* constant = memory::NewRecord<StateMachineConstant>(allocator);
    AllocatePointerSlots(constant->states, stateCount, allocator);
    AllocatePointerSlots(constant->anyStateTransitions, anyStateTransitionCount, allocator);
    AllocatePointerSlots(constant->selectorStates, selectorStateCount, allocator);
    // Only recorded here, with no array behind it; CreateStateMachineMemory later sizes its
    // weights by it.
    constant->motionSetCount = motionSetCount;
    return constant;
}

StateConstant* CreateStateConstantRecord(uint32_t transitionCount, uint32_t motionSetCount,
                                         memory::Allocator& allocator)
{
    StateConstant* constant = memory::NewRecord<StateConstant>(allocator);
    AllocatePointerSlots(constant->transitions, transitionCount, allocator);
    constant->blendTreeIndices.count = motionSetCount;
    constant->blendTreeIndices.data = memory::NewArray<int32_t>(allocator, motionSetCount, 4);
    // Zero would select blend tree 0, so each motion set starts without a motion: a count of 3
    // gives -1, -1, -1.
    for (int32_t& index : constant->blendTreeIndices)
        index = -1;
    return constant;
}

void DestroyControllerConstantRecord(ControllerConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // The arrays go before the record, since their addresses are read from it. The parameter table
    // and default values are left to the builder.
    allocator.Deallocate(constant->stateMachines.begin());
    allocator.Deallocate(constant->m_LayerArray.begin());
    allocator.Deallocate(constant);
}

void DestroyStateMachineConstantRecord(StateMachineConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    allocator.Deallocate(constant->selectorStates.begin());
    allocator.Deallocate(constant->anyStateTransitions.begin());
    allocator.Deallocate(constant->states.begin());
    allocator.Deallocate(constant);
}

void DestroyStateConstantRecord(StateConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // CreateStateConstantRecord doesn't allocate this array; the builder attaches it and must take
    // it from the same allocator.
    allocator.Deallocate(constant->blendTrees.begin());
    allocator.Deallocate(constant->blendTreeIndices.begin());
    allocator.Deallocate(constant->transitions.begin());
    allocator.Deallocate(constant);
}
} // namespace vuzezuz
