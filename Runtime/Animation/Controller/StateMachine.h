#pragma once

#include "Runtime/Animation/vuzezuz/blend/BlendTree.h"
#include "Runtime/Animation/vuzezuz/controller/ControllerMemory.h"

#include <cstdint>
#include <vector>

// The state machines of a controller: each frame one evaluation per state
// machine advances the playing states, starts and ends transitions, follows the
// selector states of sub-state machines and answers jump requests, and writes the
// result straight into the controller's playable sub-graph: per motion set a top
// mixer with inputs current side, next side and a frozen pose, each side a mixer
// of clip playables and a trailing pose playable.

class AnimationClip;
class AnimationMixerPlayable;
struct AnimationClipOverride;

struct StateMachineBehaviourLookup;

// What a state machine knows of the controller it sends StateMachineBehaviour
// messages through: whether the controller is still valid (a callback may have
// changed it), its behaviours and which states carry them.
class IStateMachineBehaviourSender
{
public:
    virtual bool IsValid() const = 0;
    virtual bool HasBehaviours() const = 0;
    virtual const std::vector<int32_t>& GetBehaviours() const = 0;
    virtual const StateMachineBehaviourLookup* GetBehaviourLookup() const = 0;
    virtual void SendSubStateMachineMessage(uint32_t fullPathHash, int32_t layer, int32_t messageId) = 0;

protected:
    ~IStateMachineBehaviourSender() = default;
};

constexpr int32_t kMessageStateMachineEnter = 32;
constexpr int32_t kMessageStateMachineExit = 64;

// The controller's clips by the blend trees' clip index, with their compiled
// curves (null entries allowed).
struct StateMachineClipList
{
    AnimationClip* const* clips = nullptr;
    vuzezuz::BlendClipList constants;
};

struct StateMachineInput
{
    float deltaTime = 0.0f;
    StateMachineClipList clips;
    const std::vector<AnimationClipOverride>* clipOverrides = nullptr;
    float speed = 1.0f;
    vuzezuz::ParameterValueArray* values = nullptr;
    const float* motionSetWeights = nullptr;
    vuzezuz::GotoRequest* gotoRequest = nullptr;
    int32_t firstEvaluation = 0;
    IStateMachineBehaviourSender* sender = nullptr;
    int32_t ownerLayer = 0;
};

struct StateMachineWorkspace
{
    uint32_t motionSetCount = 0;
    vuzezuz::BlendTreeSources** sources = nullptr;
    vuzezuz::BlendTreeResult** results = nullptr;
    vuzezuz::BlendTreeScratch** scratches = nullptr;
    const vuzezuz::ParameterTable* table = nullptr;
    uint8_t* triggerResetFlags = nullptr;
    uint32_t triggerResetCount = 0;
    uint32_t largestNodeCount = 0; // clip playables per state mixer
    // The clip playables behind top-mixer input 1 all hold the unset message mask
    // since the last evaluation reset them, and nothing has written or moved them
    // since: outside a transition the next evaluation need not touch them again.
    bool nextSideMasksUnset = false;
};

struct StateMachineOutput
{
    uint8_t ikOnFeet = 0;
    int32_t currentMessageMask = 128;
    int32_t nextMessageMask = 128;
    AnimationMixerPlayable* const* topMixers = nullptr; // one per motion set
    uint8_t interrupted = 0;
};

struct ControllerWorkspace
{
    StateMachineWorkspace** stateMachines = nullptr;
    StateMachineOutput** outputs = nullptr;
    uint8_t* triggerResetFlags = nullptr;
    uint32_t triggerResetCount = 0;
    uint32_t stateMachineCount = 0;
    float* motionSetWeights = nullptr;
};

// Per motion set of a state machine, the blend tree's sources, result (room for
// leafRecords leaves) and scratch.
void CreateBlendTreeWorkspaceSet(StateMachineWorkspace& workspace, uint32_t motionSets, uint32_t leafRecords,
                                 uint32_t scratchSize, vuzezuz::memory::Allocator& allocator);
void DestroyBlendTreeWorkspaceSet(StateMachineWorkspace& workspace, vuzezuz::memory::Allocator& allocator);
ControllerWorkspace* CreateControllerWorkspace(const vuzezuz::ControllerConstant& constant,
                                               vuzezuz::memory::Allocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, vuzezuz::memory::Allocator& allocator);

void EvaluateStateMachine(const vuzezuz::StateMachineConstant& constant, const StateMachineInput& input,
                          StateMachineOutput& output, vuzezuz::StateMachineMemory& memory,
                          StateMachineWorkspace& workspace);
// The first state whose full-path, path or name hash is the id; -1 if none.
int32_t FindStateIndex(const vuzezuz::StateMachineConstant& constant, uint32_t id);
const vuzezuz::TransitionConstant* GetActiveTransition(const vuzezuz::StateMachineConstant& constant,
                                                        const vuzezuz::StateMachineMemory& memory);
bool EvaluateCondition(const vuzezuz::ConditionConstant& condition, const vuzezuz::ParameterTable& table,
                       const vuzezuz::ParameterValueArray& values);

struct TransitionTest
{
    bool passes = false;
    float overshoot = 0.0f;
};
// The exit point and conditions of a transition between the side's previous and
// current normalized times.
TransitionTest EvaluateTransition(const vuzezuz::TransitionConstant& transition, const vuzezuz::ParameterTable& table,
                                  const vuzezuz::ParameterValueArray& values, float previousTime, float time);
