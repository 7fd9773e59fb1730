/*
 * Holds the state that changes while a controller plays, the jump requests per layer, and the
 * templates that walk the state field by field. The walker is a template parameter, so the blob
 * writer, the size counter and the field printer share one list of names in one order. The walk
 * starts at the controller memory and goes down through callbacks into the state machines and the
 * parameter values. A member added to a struct stays out of the blob and the printout until its
 * walk names it.
 */
#pragma once

#include "Runtime/Animation/vuzezuz/blob/BlobWalk.h"
#include "Runtime/Animation/vuzezuz/controller/ControllerConstant.h"

#include <cstdint>

// The mutable state of one animator's controller: the state of every state
// machine, the layer weights and the current parameter values. One relative-
// pointer graph, so the whole state is snapshotted and restored as one blob.
namespace vuzezuz
{
// Progress of one state machine. The state indices start at 0, which is also the index of the
// first state, so a 0 in the next or exit index doesn't tell by itself whether such a state is in
// use.
struct StateMachineMemory
{
    // One weight per motion set of the state machine, with set 0 for the owning layer. The length
    // is fixed at creation from the constant's motionSetCount.
    BlobArray<float> m_MotionSetAutoWeightArray; // count: "m_MotionSetCount"
    // Replaced at creation by the constant's defaultState. Values from kSelectorStateBase (30000)
    // up address selector states, so check the range before indexing the states array.
    int32_t m_CurrentStateIndex = 0;
    int32_t m_NextStateIndex = 0;
    int32_t m_ExitStateIndex = 0;
    // Unlike the state indices above, the two transition indices start at -1, which means none.
    int32_t m_TransitionIndex = -1;
    int32_t m_TransitionSourceStateIndex = -1;
    // Test it with a mask rather than by equality: a value of 5 holds the bits 1 and 4 at once.
    int32_t m_TransitionType = 1; // bit set
    float m_CurrentStatePreviousTime = 0.0f;
    float m_NextStatePreviousTime = 0.0f;
    float m_CurrentStateDuration = 0.0f;
    float m_NextStateDuration = 0.0f;
    float m_ExitStateDuration = 0.0f;
    float m_CurrentStateSpeedModifier = 0.0f;
    float m_NextStateSpeedModifier = 0.0f;
    float m_ExitStateSpeedModifier = 0.0f;
    float m_TransitionStartTime = 0.0f;
    float m_TransitionTime = 0.0f;
    float m_TransitionDuration = 0.0f;
    float m_TransitionOffset = 0.0f;
    // The flags are uint8_t, which is one byte wide, while the size of bool is left to the
    // compiler.
    uint8_t m_InInterruptedTransition = 0;
    uint8_t m_InTransition = 0;
    uint8_t m_InDynamicTransition = 0;
    uint8_t m_ActiveGotoState = 0;
    uint8_t m_FixedTransition = 0;
    uint8_t m_CleanAfterTransition = 0;
    uint8_t m_ResetPlayableGraph = 0;
};

// The two arrays are indexed differently: m_StateMachineMemory like the constant's stateMachines,
// m_LayerWeights like its layers. If layers 0 and 1 both have stateMachineIndex 0, there are two
// weights but one state machine memory, so go from layer to machine through stateMachineIndex and
// not by the layer's own index.
struct ControllerMemory
{
    RelativePointerArray<StateMachineMemory> m_StateMachineMemory; // count: "m_StateMachineCount"
    BlobArray<float> m_LayerWeights;                               // count: "m_LayerCount"
    // A parameter's value sits in the run of its type, at the index its entry in the constant's
    // parameter table gives. The memory therefore has to be used with the constant it was created
    // from.
    RelativePointer<ParameterValueArray> m_Values;
    // 0 until the first evaluation with a non-zero delta (1), which the animator's
    // post-update turns into 2.
    int32_t m_FirstEval = 0;
    uint8_t m_InPlayback = 0; // a recorded memory is playing back
};

// One per layer: a requested jump or cross-fade.
struct GotoRequest
{
    uint32_t stateId = 0;
    float normalizedTime = 0.0f;
    float transitionDuration = 0.0f;
    float transitionTime = 0.0f;
    float timeOffset = 0.0f;
    uint8_t fixedDuration = 0;
};

// Kept apart from ControllerMemory, so neither the speed nor a pending request is saved or
// restored with the blob.
struct ControllerGotoTable
{
    float speed = 1.0f; // the animator's speed, written every frame
    // Owned by the table and freed by DestroyGotoTable. The length isn't stored here; it is the
    // layer count of the constant the table was created from.
    GotoRequest* requests = nullptr;
};

// The records don't remember their allocator, so pass the same one to the matching Destroy
// function.
ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator);
void DestroyControllerMemory(ControllerMemory* controllerMemory, memory::Allocator& allocator);
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* stateMachineMemory, memory::Allocator& allocator);
ControllerGotoTable* CreateGotoTable(const ControllerConstant& constant, memory::Allocator& allocator);
void DestroyGotoTable(ControllerGotoTable* table, memory::Allocator& allocator);

// ---- Blob form ----
template <class Walker> void WalkStateMachineMemoryFields(Walker& walker, const StateMachineMemory& m)
{
    // The calls follow the order of the struct's members, and a new member needs its call at the
    // matching place. The count has a stored name of its own although the struct keeps it inside
    // the array.
    WalkValueArray(walker, m.m_MotionSetAutoWeightArray, "m_MotionSetCount", "m_MotionSetAutoWeightArray");
    WalkScalar(walker, m.m_CurrentStateIndex, "m_CurrentStateIndex");
    WalkScalar(walker, m.m_NextStateIndex, "m_NextStateIndex");
    WalkScalar(walker, m.m_ExitStateIndex, "m_ExitStateIndex");
    WalkScalar(walker, m.m_TransitionIndex, "m_TransitionIndex");
    WalkScalar(walker, m.m_TransitionSourceStateIndex, "m_TransitionSourceStateIndex");
    WalkScalar(walker, m.m_TransitionType, "m_TransitionType");
    WalkScalar(walker, m.m_CurrentStatePreviousTime, "m_CurrentStatePreviousTime");
    WalkScalar(walker, m.m_NextStatePreviousTime, "m_NextStatePreviousTime");
    WalkScalar(walker, m.m_CurrentStateDuration, "m_CurrentStateDuration");
    WalkScalar(walker, m.m_NextStateDuration, "m_NextStateDuration");
    WalkScalar(walker, m.m_ExitStateDuration, "m_ExitStateDuration");
    WalkScalar(walker, m.m_CurrentStateSpeedModifier, "m_CurrentStateSpeedModifier");
    WalkScalar(walker, m.m_NextStateSpeedModifier, "m_NextStateSpeedModifier");
    WalkScalar(walker, m.m_ExitStateSpeedModifier, "m_ExitStateSpeedModifier");
    WalkScalar(walker, m.m_TransitionStartTime, "m_TransitionStartTime");
    WalkScalar(walker, m.m_TransitionTime, "m_TransitionTime");
    WalkScalar(walker, m.m_TransitionDuration, "m_TransitionDuration");
    WalkScalar(walker, m.m_TransitionOffset, "m_TransitionOffset");
    WalkScalar(walker, m.m_InInterruptedTransition, "m_InInterruptedTransition");
    WalkScalar(walker, m.m_InTransition, "m_InTransition");
    WalkScalar(walker, m.m_InDynamicTransition, "m_InDynamicTransition");
    WalkScalar(walker, m.m_ActiveGotoState, "m_ActiveGotoState");
    WalkScalar(walker, m.m_FixedTransition, "m_FixedTransition");
    WalkScalar(walker, m.m_CleanAfterTransition, "m_CleanAfterTransition");
    WalkScalar(walker, m.m_ResetPlayableGraph, "m_ResetPlayableGraph");
}

// Each of the six runs has its own count, so empty runs are walked too: values with 2 bools and 1
// float give the counts 2, 0, 1, 0, 0, 0.
template <class Walker> void WalkParameterValueArrayFields(Walker& walker, const ParameterValueArray& values)
{
    WalkValueArray(walker, values.m_BoolValues, "m_BoolCount", "m_BoolValues");
    // Despite its name this helper isn't limited to writing: it is called with whichever walker
    // runs, the size counter and the printer included.
    WriteInt32BlobArray(walker, values.m_IntValues, "m_IntCount", "m_IntValues");
    WalkValueArray(walker, values.m_FloatValues, "m_FloatCount", "m_FloatValues");
    WalkValueArray(walker, values.m_PositionValues, "m_PositionCount", "m_PositionValues");
    WalkValueArray(walker, values.m_QuaternionValues, "m_QuaternionCount", "m_QuaternionValues");
    WalkValueArray(walker, values.m_ScaleValues, "m_ScaleCount", "m_ScaleValues");
}

template <class Walker> void WalkControllerMemoryFields(Walker& walker, const ControllerMemory& controllerMemory)
{
    // The lambda is needed because the walk is a function template, and its bare name can't be
    // passed where the callback's type is deduced.
    WalkPointerArray(
        walker, controllerMemory.m_StateMachineMemory,
        [](Walker& w, const StateMachineMemory& m) { WalkStateMachineMemoryFields(w, m); }, "m_StateMachineCount",
        "m_StateMachineMemory");
    WalkValueArray(walker, controllerMemory.m_LayerWeights, "m_LayerCount", "m_LayerWeights");
    WalkRecordPointer(
        walker, controllerMemory.m_Values,
        [](Walker& w, const ParameterValueArray& v) { WalkParameterValueArrayFields(w, v); }, "m_Values");
    WalkScalar(walker, controllerMemory.m_FirstEval, "m_FirstEval");
    WalkScalar(walker, controllerMemory.m_InPlayback, "m_InPlayback");
}

// The walk over the blob writer, whose current block is the memory's record.
void WriteControllerMemoryFields(BlobWriter& writer, const ControllerMemory& controllerMemory);
void SizeControllerMemoryFields(BlobSizeCounter& counter, const ControllerMemory& controllerMemory);
// The whole blob of a memory, and its length.
void WriteControllerMemoryBlob(const ControllerMemory& controllerMemory, dynamic_array<uint8_t>& output);
// Gives the length without producing the bytes. It holds for a later write only if no array of the
// memory changes its size in between.
int64_t SizeControllerMemoryBlob(const ControllerMemory& controllerMemory);
// The memory's fields by their serialized names, one a line (BlobFieldPrinter).
std::string PrintControllerMemoryFields(const ControllerMemory& controllerMemory);
} // namespace vuzezuz
