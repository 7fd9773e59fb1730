#pragma once

#include "Runtime/Animation/vuzezuz/blob/RelativePointer.h"
#include "Runtime/Animation/vuzezuz/human/HumanPose.h"
#include "Runtime/Animation/vuzezuz/memory/Allocator.h"
#include "Runtime/Animation/vuzezuz/values/ValueArrays.h"

#include <cstdint>

// The read-only description of an animator controller: layers, state machines
// with their states and transitions, the parameter table and the default
// parameter values. Fields are in their stored order; index -1 (all ones) means
// none.
namespace vuzezuz
{
struct BlendTreeData;

constexpr uint32_t kNoIndex = 0xFFFFFFFFu;
constexpr uint32_t kSelectorStateBase = 30000; // state indices from here address selector states

struct ConditionConstant
{
    uint32_t mode = 0; // 1 true, 2 false, 3 greater, 4 less, 6 equal, 7 not equal
    uint32_t parameterId = 0;
    float threshold = 0.0f;
};

struct TransitionConstant
{
    RelativePointerArray<ConditionConstant> conditions; // all must hold
    uint32_t destinationState = 0;                       // may be a selector state
    float duration = 0.0f;                               // normalized, or seconds when fixed
    float offset = 0.0f;                                 // normalized start in the destination
    float exitTime = 0.0f;
    uint8_t hasExitTime = 0;
    uint8_t hasFixedDuration = 0;
    int32_t interruptionSource = 0; // 0 none, 1 source, 2 destination, 3 source then destination, 4 the reverse
    uint8_t orderedInterruption = 0;
    uint8_t canTransitionToSelf = 0;
};

struct StateConstant
{
    RelativePointerArray<TransitionConstant> transitions; // in priority order
    BlobArray<int32_t> blendTreeIndices;                  // per motion set, -1 = no motion
    RelativePointerArray<BlendTreeData> blendTrees;
    uint32_t nameHash = 0;
    uint32_t pathHash = 0; // stored as "m_PathID" (formerly "m_ID")
    uint32_t fullPathHash = 0;
    uint32_t tagHash = 0;
    uint32_t speedParameterId = 0; // 0 = none
    uint32_t mirrorParameterId = 0;
    uint32_t cycleOffsetParameterId = 0;
    float speed = 1.0f;
    float cycleOffset = 0.0f;
    uint8_t ikOnFeet = 0;
    uint8_t writeDefaultValues = 0;
    uint8_t loop = 0;
    uint8_t mirror = 0;
};

struct SelectorTransitionConstant
{
    uint32_t destination = 0;
    RelativePointerArray<ConditionConstant> conditions;
};

// The entry or exit pseudo-state of a sub-state machine.
struct SelectorStateConstant
{
    RelativePointerArray<SelectorTransitionConstant> transitions;
    uint32_t fullPathHash = 0;
    uint8_t isEntry = 0;
};

struct StateMachineConstant
{
    RelativePointerArray<StateConstant> states;
    RelativePointerArray<TransitionConstant> anyStateTransitions;
    RelativePointerArray<SelectorStateConstant> selectorStates;
    uint32_t defaultState = 0;
    uint32_t motionSetCount = 0; // set 0 belongs to the owning layer
};

struct LayerConstant
{
    uint32_t stateMachineIndex = kNoIndex;
    uint32_t motionSetIndex = 0; // 0: the layer owns its state machine; k: synchronized, plays motion set k
    HumanPoseMask bodyMask;
    uint32_t blendingMode = 0; // 0 override, 1 additive
    float defaultWeight = 0.0f;
    uint8_t animatorFlag = 0;
    uint8_t syncAffectsTiming = 0;
};

// The counts of m_LayerArray and stateMachines are the stored "m_LayerCount" and
// the state machine count.
struct ControllerConstant
{
    RelativePointerArray<LayerConstant> m_LayerArray;
    RelativePointerArray<StateMachineConstant> stateMachines;
    RelativePointer<ParameterTable> parameters;
    RelativePointer<ParameterValueArray> defaultValues;
};

// Stored names of former versions, registered with the serialization's renames
// while the animation module starts: ControllerConstant's "m_HumanLayerCount" and
// "m_HumanLayerArray", StateConstant's "m_ID".
void RegisterControllerConstantFieldRenames();
void RegisterStateConstantFieldRenames();

// A record with its pointer and index arrays allocated (zeroed) for the builder
// to fill; the records they point to belong to the builder, which also frees them
// before the Destroy...Record of their owner.
ControllerConstant* CreateControllerConstantRecord(uint32_t layerCount, uint32_t stateMachineCount,
                                                   memory::Allocator& allocator);
StateMachineConstant* CreateStateMachineConstantRecord(uint32_t stateCount, uint32_t anyStateTransitionCount,
                                                       uint32_t selectorStateCount, uint32_t motionSetCount,
                                                       memory::Allocator& allocator);
StateConstant* CreateStateConstantRecord(uint32_t transitionCount, uint32_t motionSetCount,
                                         memory::Allocator& allocator);
void DestroyControllerConstantRecord(ControllerConstant* constant, memory::Allocator& allocator);
void DestroyStateMachineConstantRecord(StateMachineConstant* constant, memory::Allocator& allocator);
void DestroyStateConstantRecord(StateConstant* constant, memory::Allocator& allocator);
} // namespace vuzezuz
