#pragma once

#include "Runtime/BaseClasses/GameManager.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// The work of a delayed call; its result tells whether the cleanup runs after a
// single (not repeating) call.
using DelayedCallback = bool (*)(Object* object, void* userData);
using DelayedCallCleanup = void (*)(void* userData);
using DelayedCallMatch = bool (*)(void* userData, void* matchData);

// Where and when a delayed call runs (bits of a call's mode).
namespace DelayedCallMode
{
enum Bits : int32_t
{
    FixedStepPass = 1,      // fixed-step passes; the fixed clock is the base time
    UpdatePass = 2,         // update passes; the frame clock is the base time
    EarlyPass = 4,          // the pass after input
    NotBeforeNextFrame = 8, // not in the frame it was added in
    LevelLoadPass = 16,     // the level-load cleanup pass
    EndOfFramePass = 32,    // after rendering
    RunAtShutdown = 64,     // runs when the manager is destroyed
};
} // namespace DelayedCallMode

struct DelayedCall
{
    double time = 0;
    int32_t frame = -1;
    float repeatRate = 0;
    bool repeat = false;
    void* userData = nullptr;
    DelayedCallback callback = nullptr;
    DelayedCallCleanup cleanup = nullptr;
    int32_t instanceID = 0;
    int32_t mode = 0;
    int32_t timeStamp = 0;
};

// The time-ordered queue behind script Start, Invoke, coroutine waits and the
// delayed Destroy, drained by the player loop at fixed points of the frame.
// Equal due times keep insertion order; a call added during a pass never runs in
// that pass. Main thread only.
class DelayedCallManager : public GlobalGameManager
{
    ROVED_DECLARE_OBJECT_CLASS(DelayedCallManager, GlobalGameManager, ClassID::DelayedCallManager)
public:
    DelayedCallManager(MemoryLabel label, ObjectCreationMode mode);
    ~DelayedCallManager() override;

    // Runs the shutdown calls of live objects, then every cleanup, and frees the queue.
    void CleanupBeforeDelete() override;

    void AddDelayedCall(DelayedCallback callback, int32_t instanceID, void* userData, DelayedCallCleanup cleanup,
                        int32_t mode, float delay, float repeatRate);
    // Removes the object's calls of that callback whose user data matches (all of
    // them without a match function), running their cleanups.
    void RemoveDelayedCalls(int32_t instanceID, DelayedCallback callback, DelayedCallMatch match, void* matchData);
    void RemoveDelayedCallsOfEither(int32_t instanceID, DelayedCallback callbackA, DelayedCallback callbackB);
    bool HasDelayedCall(int32_t instanceID, DelayedCallback callback, DelayedCallMatch match, void* matchData) const;
    // Runs the due calls whose mode shares a bit with the mask.
    void Update(int32_t modeMask);

    size_t GetQueuedCallCount() const { return m_Calls.size(); }

private:
    using CallQueue = std::multimap<double, DelayedCall>;
    void InsertCall(const DelayedCall& call);
    void EraseCall(CallQueue::iterator call);
    template <typename Predicate> void RemoveCallsIf(Predicate&& remove);
    void ClearQueue();

    CallQueue m_Calls;
    // Nodes of erased calls, reused by the next insertions: a coroutine waiting a
    // frame at a time then adds and removes its call without a heap block.
    std::vector<CallQueue::node_type> m_SpareNodes;
    CallQueue::iterator m_Next;
    bool m_InUpdate = false;
    int32_t m_UpdateStamp = 0;
};

// The manager in manager-context slot 8, or null.
DelayedCallManager* GetDelayedCallManager();

// Destroys the object, with the checks of an immediate destroy, on the first
// delayed-call pass at least delaySeconds from now.
void DestroyObjectDelayed(Object* object, float delaySeconds);
