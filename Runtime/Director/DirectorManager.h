#pragma once

// The process-wide owner of every running playable graph: it advances the graphs'
// clocks from the time manager and drives them from seven phases of the player
// loop, fanning graphs without script callbacks out to the job system.

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Core/Threads/LockFree.h"
#include "Runtime/Director/Playable.h"
#include "Runtime/Jobs/JobSystem.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class DirectorPlayer;
class Playable;

// The per-frame record every playable of a graph receives.
struct FrameData
{
    int32_t frameID = 0;
    double time = 0.0;
    double previousTime = 0.0;
    float timeScale = 1.0f;
};

inline constexpr int32_t kDirectorPhaseCount = 7;

// Binds a root playable to a player and keeps the graph's clock.
struct PlayableGraphRunner
{
    int32_t timeMode = 0; // 0, 1 frame delta; 2 unscaled delta; 3 manual
    std::vector<DirectorPlayer*> players;
    std::vector<Playable*> roots;
    std::vector<uint64_t> topologyHashes;
    std::vector<int32_t> outputPorts;
    FrameData frame;
    bool jobSafe = true;
    int32_t frameFlags = 0;
    ScriptingObjectPtr playerData = nullptr;
    int32_t updatePhase = 2;
    bool registered = false;
    bool destroyRequested = false;
    ScriptingGCHandle playerDataHandle = 0;

    void Bind(Playable* root, DirectorPlayer* player, int32_t outputPort, ScriptingObjectPtr data);
    void Start();
    void Stop();
    // Frees the handle and leaves the manager, which frees the runner.
    void Release();
    void SetTimeMode(int32_t mode);
    void SetUpdatePhase(int32_t phase);
    void Advance(float delta);
};

// One graph a phase runs: the runner, its player, the root and its last topology hash.
struct DirectorJobEntry
{
    PlayableGraphRunner* runner;
    DirectorPlayer* player;
    int32_t outputPort;
    Playable* root;
    uint64_t lastHash;
};
using DirectorJobCallback = void (*)(std::vector<DirectorJobEntry>* entries);

struct DirectorUpdateJob
{
    DirectorJobCallback callback;
    int32_t phase;
};

// Walks the graph from the root; returns the topology hash and whether it is job safe.
struct GraphVisit
{
    bool jobSafe = true;
    uint64_t hash = 0;
};
GraphVisit PrepareGraph(Playable* root, const FrameData& frame);

// One job per index on the job system, or in order on this thread when there is
// none (tools and tests that never start it); wait for the fence afterwards.
void ForEachJob(JobForEachFunction function, void* data, int32_t count, JobGroupFence& fence);
void ProcessGraph(Playable* root, const FrameData& frame, ScriptingObjectPtr playerData);

class DirectorManager
{
public:
    DirectorManager();
    ~DirectorManager();

    void AddRunner(PlayableGraphRunner* runner);
    void RemoveRunner(PlayableGraphRunner* runner);
    void QueueDestroy(Playable* playable);
    // The runners whose only player is this one leave at once.
    void RemovePlayer(DirectorPlayer* player);

    void FrameTimeUpdate();
    void FixedTimeUpdate();
    void RunPhase(int32_t phase);
    void ExitCleanup();

    bool IsRegistered(const PlayableGraphRunner* runner) const;

    // The script callbacks of each managed playable class, found once
    // (LookUpScriptCallbacks): the class's index into the table counts from 1.
    std::map<ScriptingClassPtr, int16_t>& GetScriptCallbackCache() { return m_ScriptCallbackCache; }
    int16_t AddScriptCallbacks(const PlayableScriptCallbacks& callbacks);
    const PlayableScriptCallbacks& GetScriptCallbacks(int16_t index) const
    {
        return m_ScriptCallbackTable[size_t(index - 1)];
    }
    void ClearScriptCallbacks();
    size_t GetFrameRunnerCount() const { return m_FrameRunners.size(); }
    size_t GetFixedRunnerCount() const { return m_FixedRunners.size(); }

private:
    struct Request
    {
        LockFreeNode link;
        void* payload;
    };
    void Post(LockFreeStack* queue, void* payload);
    void DrainQueues();
    void DrainRemovalsAndDestructions();
    // Takes the released runners' pending additions out of the queue.
    void DropQueuedAdds(const std::vector<PlayableGraphRunner*>& released);
    std::vector<Playable*> TakeQueuedDestructions();
    // The runners whose root is among these leave at once; their players are told.
    void UnbindDestroyedRoots(const std::vector<Playable*>& destroyed);
    void AddNow(PlayableGraphRunner* runner);
    void RemoveNow(PlayableGraphRunner* runner);
    void AdvanceRunners(std::vector<PlayableGraphRunner*>& runners, float delta, float unscaledDelta);

    std::vector<DirectorJobEntry> m_JobSafe[kDirectorPhaseCount];
    std::vector<DirectorJobEntry> m_MainThread[kDirectorPhaseCount];
    struct DirectorJobGroup
    {
        DirectorJobCallback callback;
        std::vector<DirectorJobEntry> entries;
    };
    std::vector<DirectorJobGroup> m_Groups[kDirectorPhaseCount];
    std::vector<PlayableGraphRunner*> m_FrameRunners;
    std::vector<PlayableGraphRunner*> m_FixedRunners;
    std::map<ScriptingClassPtr, int16_t> m_ScriptCallbackCache;
    std::vector<PlayableScriptCallbacks> m_ScriptCallbackTable;
    LockFreeStack* m_AddQueue;
    LockFreeStack* m_RemoveQueue;
    LockFreeStack* m_DestroyQueue;
    bool m_InUpdate = false;
};

DirectorManager& GetDirectorManager();
// The player loop's nine director hooks (installed by the player loop's owner).
void DirectorFrameTimeHook();
void DirectorFixedTimeHook();
void DirectorPhase0Hook();
void DirectorPhase1Hook();
void DirectorPhase2Hook();
void DirectorPhase3Hook();
void DirectorPhase4Hook();
void DirectorPhase5Hook();
void DirectorPhase6Hook();
