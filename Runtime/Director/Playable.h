#pragma once

// A node of a playable graph: numbered input ports (each a playable and a
// weight) and output ports naming the playables it feeds. A playable may be
// backed by a managed script object whose frame callbacks run as the graph
// plays. Managed code holds playables through versioned handles, so that a
// deleted playable is detected instead of touched.

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Core/Threads/LockFree.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class AnimationPlayable;

class Playable;
struct FrameData;

// Stands for a binding to a player: never dereferenced, never replaced as an
// input, and counted as free as an output.
inline Playable* const kPlayerMarker = reinterpret_cast<Playable*>(uintptr_t(2));

struct PlayablePort
{
    float weight = 1.0f;
    Playable* playable = nullptr;
};

// One pooled block per playable: the header with the output port, then the input
// ports in place. Graph walks read a playable's input count, weights and inputs
// in every frame; in one block they are neighbouring cache lines, where
// a header with separately allocated port arrays was three scattered ones. Inputs
// past the largest size class move to a heap array the node owns.
struct PlayablePortNode
{
    LockFreeNode link;
    PlayablePort* inputs = nullptr;
    int32_t inputCount = 0;
    int32_t inputCapacity = 0;
    int32_t sizeClass = 0;
    int32_t outputCount = 0;
    // A playable feeds through one output port.
    PlayablePort outputs[1];

    PlayablePort* InPlaceInputs() { return reinterpret_cast<PlayablePort*>(this + 1); }
};

struct PlayableHandleNode
{
    LockFreeNode link;
    int32_t version = 0;
    Playable* playable = nullptr;
};

// What managed code holds: the node and the version it was handed out with.
struct PlayableHandle
{
    PlayableHandleNode* node = nullptr;
    int32_t version = 0;
    bool IsValid() const { return node != nullptr && node->version == version; }
};

// ---- Script callbacks ----

// The managed frame callbacks of one playable class, null where the class has
// none: "PrepareFrame", "ProcessFrame", "OnSetTime", "OnSetPlayState",
// "OnDestroy", in that order. The director manager owns the table of these.
struct PlayableScriptCallbacks
{
    enum Method : int32_t
    {
        kPrepareFrame = 0,
        kProcessFrame = 1,
        kOnSetTime = 2,
        kOnSetPlayState = 3,
        kOnDestroy = 4,
        kMethodCount = 5,
    };
    ScriptingMethodPtr methods[kMethodCount] = {};
};

// ---- Pools ----

inline constexpr int32_t kPortSizeClassCount = 5;
inline constexpr int32_t kInitialHandleNodes = 128;

void CreatePlayablePools();
void DestroyPlayablePools();
// Once per frame: a size class that ran dry during the frame is doubled.
void TrimPlayablePortPool();
int32_t GetPortNodesCreated(int32_t sizeClass);

// ---- Playable ----

class Playable
{
public:
    enum Locks : uint32_t
    {
        kLockInputs = 1,
        kLockInputWeights = 2,
        kLockDestroy = 4,
    };
    enum GraphFlags : uint16_t
    {
        kVisitedByDestroy = 1,
        kDestroyWhenDisconnected = 2,
    };

    // With a script object, or a managed class to instantiate, or neither.
    Playable(ScriptingClassPtr klass, ScriptingObjectPtr scriptObject, int32_t kind);
    virtual ~Playable();
    Playable(const Playable&) = delete;
    Playable& operator=(const Playable&) = delete;

    virtual bool HasNoScriptCallbacks() const { return m_CallbackIndex == -1; }
    virtual void PrepareFrame(const FrameData& frame);
    virtual void SetDuration(double duration) { m_Duration = duration; }
    virtual double GetDuration() const { return m_Duration; }
    virtual void SetTime(double time);
    virtual double GetTime() const { return 0.0; }
    virtual void SetPlayState(int32_t state);
    virtual int32_t GetPlayState() const { return m_PlayState; }
    virtual void ProcessFrame(const FrameData& frame, ScriptingObjectPtr playerData);
    virtual ScriptingClassPtr GetManagedClass() const;
    virtual bool IsManagedClassOf(ScriptingClassPtr klass) const { return klass == GetManagedClass(); }
    virtual void ReleaseScriptObject();
    virtual bool ConnectInput(Playable* playable, int32_t index);
    virtual bool ConnectOutput(Playable* playable, int32_t index);
    // Something at or below this playable changed what its input tree holds: graph
    // walks that keep results from frame to frame (the animation bind) hear of it.
    // A playable of no such kind passes the news on to the playables it feeds.
    virtual void OnInputTreeEdited(int32_t depth);
    // The animation playable this is, or null: graph walks ask it of every node
    // every frame, where a dynamic cast costs more than the walk itself.
    virtual AnimationPlayable* AsAnimationPlayable() { return nullptr; }
    // Non-zero for an animation playable (its kind, numbered by the animation
    // module): read from the object's first cache line, without the virtual call
    // that has to wait for it.
    uint8_t GetAnimationKind() const { return m_AnimationKind; }

    int32_t GetInputCount() const { return m_Ports->inputCount; }
    int32_t GetOutputCount() const { return m_Ports->outputCount; }
    Playable* GetInput(int32_t index) const { return m_Ports->inputs[index].playable; }
    Playable* GetOutput(int32_t index) const { return m_Ports->outputs[index].playable; }
    int32_t GetInputCapacity() const { return m_Ports->inputCapacity; }
    // Graph walks read and set weights at every input of every frame: inline.
    void SetInputWeight(int32_t index, float weight)
    {
        if (weight < 0.0f || index < 0 || index >= GetInputCount())
            return;
        m_Ports->inputs[index].weight = weight;
    }
    float GetInputWeight(int32_t index) const
    {
        if (index < 0 || index >= GetInputCount())
            return -1.0f;
        return m_Ports->inputs[index].weight;
    }
    void ClearFirstOutput();
    // Takes the playable at the input off it; a source that asked to go with its
    // connection is destroyed. An input port past the count is refused.
    void DisconnectInput(int32_t input);
    // Tells every playable this one feeds that its input tree was edited.
    void NotifyOutputsOfEdit(int32_t depth);

    PlayableHandle GetHandle();
    // Makes every handle to the playable stale (destruction through managed code).
    void InvalidateHandle();
    // A new managed object of the class bound to this playable's handle, or null.
    ScriptingObjectPtr CreateScriptPlayableObject(ScriptingClassPtr klass);

    ScriptingObjectPtr GetScriptObject() const { return m_ScriptObject; }
    int32_t GetKind() const { return m_Kind; }
    uint32_t GetLocks() const { return m_Locks; }
    void SetLocks(uint32_t locks) { m_Locks = uint16_t(locks); }
    uint16_t& GraphFlags() { return m_GraphFlags; }
    int16_t GetCallbackIndex() const { return m_CallbackIndex; }

protected:
    void SetAnimationKind(uint8_t kind) { m_AnimationKind = kind; }

private:
    void GrowInputs();
    // Runs the operation on every input that holds a playable, in port order.
    template <typename Argument> void ForwardToInputs(void (Playable::*operation)(Argument), Argument argument);
    bool CallScript(int32_t method, const FrameData* frame, ScriptingObjectPtr playerData, int32_t intArgument,
                    float floatArgument);

    // What graph walks read in every frame first, then what managed calls use.
    PlayablePortNode* m_Ports = nullptr;
    int16_t m_CallbackIndex = 0;
    uint16_t m_GraphFlags = 0;
    uint16_t m_Locks = 0; // bits of Locks
    uint8_t m_AnimationKind = 0;
    int32_t m_PlayState = 1;
    int32_t m_Kind = 0;
    ScriptingObjectPtr m_ScriptObject = nullptr;
    PlayableHandleNode* m_HandleNode = nullptr;
    ScriptingGCHandle m_ScriptHandle = 0;
    uint64_t m_Reserved = 0;
    double m_Duration = 0.0;
};

bool ConnectPlayables(Playable* source, Playable* target, int32_t sourceOutput, int32_t targetInput);
// Disconnects and destroys the playable and everything reachable through its
// inputs, each once; they are deleted at the director's next phase.
void DestroyPlayable(Playable* playable);

// The index of the class's script callbacks in the director manager's table,
// looked up once per managed class (-1: none).
int16_t LookUpScriptCallbacks(ScriptingClassPtr klass);

// The internal calls of the managed playable API (registered with the director's classes).
void RegisterPlayableInternalCalls();

// Handle checks of managed calls: raise the managed exception and return false.
bool ValidatePlayableHandle(const PlayableHandle& handle);
bool ValidatePlayableArgument(const PlayableHandle& handle, bool nullAllowed);
