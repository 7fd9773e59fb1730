/*
 * Plays graphs of playables for the engine's update phases. A runner binds roots to players and is
 * listed by the manager, which first moves the runners' clocks and then, in RunPhase, walks each
 * graph, tells players whose topology changed and calls the grouped update callbacks. Graphs
 * without script callbacks are walked in jobs, the others on the calling thread. Removals,
 * destructions and adds made during a phase wait in lock-free queues that are drained at the start
 * of the next phase, so the lists stay still while they are walked. Runners and playables are
 * freed only in that drain.
 */
#include "Runtime/Director/DirectorManager.h"

#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Director/DirectorPlayer.h"
#include "Runtime/Director/Playable.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Mono/ScriptingApi.h"

#include <algorithm>
#include <bit>

namespace
{
DirectorManager* gManager = nullptr;

void CreateManager(void*)
{
    gManager = new DirectorManager();
}

void DestroyManager(void*)
{
    // The pointer is cleared after the delete, so code the destructor reaches through
    // GetDirectorManager still finds this manager instead of creating another.
    delete gManager;
    gManager = nullptr;
}

[[maybe_unused]] const bool gManagerRegistered = (RegisterStaticInitAndCleanup(&CreateManager, &DestroyManager, 0), true);

void ExitCleanupHook()
{
    // Tests the pointer rather than calling GetDirectorManager, which would create a manager just
    // to clean it up.
    if (gManager != nullptr)
        gManager->ExitCleanup();
}

// ---- Traversal ----

constexpr uint64_t kHashMultiplier = 0x106689d45497fdb5ull;

// One depth-first walk, each playable before its inputs. It calls the frame function and, on the
// way, gathers the topology hash and whether the visited graph can run in a job.
struct Visitor
{
    const FrameData& frame;
    ScriptingObjectPtr playerData;
    bool prepare; // prepare visits paused inputs too; process only weighted ones
    GraphVisit result;

    void Visit(Playable* playable, Playable* parent, float weight)
    {
        if (playable == nullptr)
            return;
        // Only the root comes without a parent, so a reused visitor starts each walk from a fresh
        // result.
        if (parent == nullptr)
            result = GraphVisit{};
        // One visited playable with script callbacks makes the whole graph unfit for a job.
        if (result.jobSafe && !playable->HasNoScriptCallbacks())
            result.jobSafe = false;
        // The weight is the product along the path from the root: inputs of 0.5 under 0.5 arrive
        // with 0.25. It only decides whether the call is made and is not passed on to the
        // playable.
        if (weight > 0.0f)
        {
            if (prepare)
                playable->PrepareFrame(frame);
            else
                playable->ProcessFrame(frame, playerData);
        }
        for (int32_t i = 0; i < playable->GetInputCount(); ++i)
        {
            Playable* input = playable->GetInput(i);
            if (input == nullptr)
                continue;
            // The rotation depends on the port, so swapping the inputs of ports 0 and 1 (rotated
            // by 1 and 2) changes the hash. The root itself and the weights are not mixed in.
            result.hash ^= std::rotl(uint64_t(reinterpret_cast<uintptr_t>(input)) * kHashMultiplier, i + 1);
            // The marker counts in the hash, but it is compared before any call on it and never
            // entered.
            if (input == kPlayerMarker)
                continue;
            const float inputWeight = playable->GetInputWeight(i);
            // In a prepare walk an input in play state 1 is entered even at weight 0: its
            // PrepareFrame is skipped, yet its own inputs and script callbacks still count in the
            // result.
            if ((input->GetPlayState() == 1 && prepare) || inputWeight > 0.0f)
                Visit(input, playable, weight * inputWeight);
        }
    }
};

// Prepares one graph and calls its player only when the hash differs from the last one seen. The
// flag set here stays on the runner until its next Advance clears it.
void RunEntry(DirectorJobEntry& entry)
{
    PlayableGraphRunner& runner = *entry.runner;
    const GraphVisit visit = PrepareGraph(entry.root, runner.frame);
    if (visit.hash == entry.lastHash)
        return;
    runner.frameFlags |= 1;
    entry.player->PrepareUpdate(runner.frame, entry.root, entry.outputPort);
    entry.lastHash = visit.hash;
}

void RunEntryJob(void* data, uint32_t index)
{
    // The data is the entry list itself, so the list must not grow or shrink until the fence has
    // been waited for.
    RunEntry((*static_cast<std::vector<DirectorJobEntry>*>(data))[index]);
}

struct AdvanceJob
{
    std::vector<PlayableGraphRunner*>* runners;
    float delta;
    float unscaledDelta;
};

void AdvanceJobFunction(void* data, uint32_t index)
{
    auto& job = *static_cast<AdvanceJob*>(data);
    PlayableGraphRunner& runner = *(*job.runners)[index];
    switch (runner.timeMode)
    {
    case 0:
    case 1: runner.Advance(job.delta); break;
    case 2: runner.Advance(job.unscaledDelta); break;
    // Other modes stand still, but Advance still runs to count the frame and clear the flags.
    default: runner.Advance(0.0f); break;
    }
}

// Fills the gap with the last element, so order is not kept: removing A from [A, B, C] leaves [C,
// B]. The flag is only ever set, which lets one flag cover several lists.
template <typename T> void EraseSwap(std::vector<T>& list, const T& value, bool& found)
{
    auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end())
        return;
    *it = list.back();
    list.pop_back();
    found = true;
}
} // namespace

// The root starts at weight 1, so its PrepareFrame always runs. Calling this is therefore not a
// mere query of the hash.
GraphVisit PrepareGraph(Playable* root, const FrameData& frame)
{
    Visitor visitor{frame, nullptr, true, {}};
    visitor.Visit(root, nullptr, 1.0f);
    return visitor.result;
}

void ProcessGraph(Playable* root, const FrameData& frame, ScriptingObjectPtr playerData)
{
    Visitor visitor{frame, playerData, false, {}};
    visitor.Visit(root, nullptr, 1.0f);
}

// ---- Runner ----

void PlayableGraphRunner::Bind(Playable* root, DirectorPlayer* player, int32_t outputPort, ScriptingObjectPtr data)
{
    ROVED_CHECK_VOID(root != nullptr, "The playable you are trying to bind is null.");
    ROVED_CHECK_VOID(player != nullptr, "The player you are trying to bind is null.");
    // players, outputPorts, roots and topologyHashes are parallel: index i in each describes the
    // same binding, so every push here needs the others.
    players.push_back(player);
    // A negative port means the last output: a root with 3 outputs gets port 2.
    outputPorts.push_back(outputPort < 0 ? root->GetOutputCount() - 1 : outputPort);
    roots.push_back(root);
    frame.frameID = 0;
    if (data != nullptr)
        playerDataHandle = ScriptingGCHandleNew(data);
    // This walk already calls PrepareFrame, with frame ID 0. Its hash becomes the entry's starting
    // hash, so an unchanged graph does not trigger PrepareUpdate in its first phase.
    const GraphVisit visit = PrepareGraph(root, frame);
    jobSafe = visit.jobSafe;
    topologyHashes.push_back(visit.hash);
}

void PlayableGraphRunner::Start()
{
    if (registered)
        return;
    // The handle keeps the managed object; its target is fetched again at each start.
    playerData = playerDataHandle != 0 ? ScriptingGCHandleGetTarget(playerDataHandle) : nullptr;
    // Mode 3 is the manual clock: the runner counts as registered but the manager never lists it.
    if (timeMode != 3)
        GetDirectorManager().AddRunner(this);
    registered = true;
}

void PlayableGraphRunner::Stop()
{
    if (!registered)
        return;
    // Only queued: the runner stays in the manager's lists until the next drain.
    GetDirectorManager().RemoveRunner(this);
    registered = false;
}

void PlayableGraphRunner::Release()
{
    // Set before the removal is queued, since the drain reads it to decide whether to delete the
    // runner. After this call the runner must not be used, as the next drain frees it.
    destroyRequested = true;
    if (playerDataHandle != 0)
        ScriptingGCHandleFree(playerDataHandle);
    playerDataHandle = 0;
    // Both branches queue a removal, even for a runner that was never started, because the removal
    // drain is what frees it.
    if (registered)
        Stop();
    else
        GetDirectorManager().RemoveRunner(this);
}

void PlayableGraphRunner::SetTimeMode(int32_t mode)
{
    // The registered flag stays set, so a later Stop queues a second removal, which finds nothing
    // to take out.
    if (mode == 3 && registered)
        GetDirectorManager().RemoveRunner(this);
    timeMode = mode;
}

void PlayableGraphRunner::SetUpdatePhase(int32_t phase)
{
    // Fixed while registered: RemoveNow finds the runner's entries by its current phase and would
    // miss those filed under an older one.
    if (!registered && phase != updatePhase)
        updatePhase = phase;
}

void PlayableGraphRunner::Advance(float delta)
{
    frameFlags = 0;
    TimeManager* time = GetTimeManager();
    frame.timeScale = time != nullptr ? time->GetTimeScale() : 1.0f;
    frame.frameID += 1;
    // Saved before the time moves: from 1.0 with a delta of 0.25, previousTime is 1.0 and time
    // 1.25.
    frame.previousTime = frame.time;
    frame.time += double(delta);
}

// ---- Jobs ----

void ForEachJob(JobForEachFunction function, void* data, int32_t count, JobGroupFence& fence)
{
    // Without a job queue the work runs here, in index order, and the fence is left untouched.
    // Callers therefore test whether the fence is empty before waiting.
    if (GetJobSystemQueue() == nullptr)
    {
        for (int32_t i = 0; i < count; ++i)
            function(data, uint32_t(i));
        return;
    }
    QueueJobForEach(fence, function, data, count);
}

// ---- Manager ----

DirectorManager::DirectorManager()
    : m_AddQueue(CreateLockFreeStack()), m_RemoveQueue(CreateLockFreeStack()), m_DestroyQueue(CreateLockFreeStack())
{
    CreatePlayablePools();
    GetGlobalCallbacks().exitPlayMode.Register(&ExitCleanupHook);
}

DirectorManager::~DirectorManager()
{
    GetGlobalCallbacks().exitPlayMode.Unregister(&ExitCleanupHook);
    // Pending requests are finished while the queues and the playable pools still exist; both are
    // destroyed only afterwards.
    DrainQueues();
    DestroyLockFreeStack(m_AddQueue);
    DestroyLockFreeStack(m_RemoveQueue);
    DestroyLockFreeStack(m_DestroyQueue);
    DestroyPlayablePools();
}

void DirectorManager::Post(LockFreeStack* queue, void* payload)
{
    // The link is the request's first member, which is what lets the drains cast a popped node
    // back to its request. Whoever pops a request deletes it.
    auto* request = new Request{{nullptr}, payload};
    LockFreeStack::Push(queue, &request->link);
}

void DirectorManager::AddRunner(PlayableGraphRunner* runner)
{
    // During a phase the entry lists are being walked, possibly by jobs, and a push could move
    // their storage.
    if (m_InUpdate)
        Post(m_AddQueue, runner);
    else
        AddNow(runner);
}

void DirectorManager::RemoveRunner(PlayableGraphRunner* runner)
{
    // Queued even outside a phase, so removal and freeing happen in one place.
    Post(m_RemoveQueue, runner);
}

// Queue a playable only once: the drain deletes whatever it pops and does not look for duplicates.
void DirectorManager::QueueDestroy(Playable* playable)
{
    Post(m_DestroyQueue, playable);
}

// Looks at the lists, not at the runner's own flag. The two differ for a runner on the manual
// clock or one whose add or removal is still queued.
bool DirectorManager::IsRegistered(const PlayableGraphRunner* runner) const
{
    auto listed = [&](const std::vector<PlayableGraphRunner*>& list) {
        return std::find(list.begin(), list.end(), runner) != list.end();
    };
    return listed(m_FrameRunners) || listed(m_FixedRunners);
}

// Phase 0 runners follow the fixed clock and all others the frame clock. Each binding gets one
// entry for the graph walk, plus a copy in every group its player's update jobs ask for.
void DirectorManager::AddNow(PlayableGraphRunner* runner)
{
    (runner->updatePhase == 0 ? m_FixedRunners : m_FrameRunners).push_back(runner);
    const int32_t phase = runner->updatePhase;
    for (size_t i = 0; i < runner->players.size(); ++i)
    {
        DirectorJobEntry entry{runner, runner->players[i], runner->outputPorts[i], runner->roots[i],
                               runner->topologyHashes[i]};
        (runner->jobSafe ? m_JobSafe : m_MainThread)[phase].push_back(entry);
        std::vector<DirectorUpdateJob> jobs;
        runner->players[i]->CollectUpdateJobs(jobs);
        for (const DirectorUpdateJob& job : jobs)
        {
            std::vector<DirectorJobGroup>& groups = m_Groups[job.phase];
            // Entries that share a callback within a phase share a group: two players with the
            // same callback give one call with two entries.
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [&](const DirectorJobGroup& g) { return g.callback == job.callback; });
            if (group == groups.end())
            {
                groups.push_back(DirectorJobGroup{job.callback, {}});
                // The push may have moved the vector's storage, so the iterator is taken anew.
                group = groups.end() - 1;
            }
            group->entries.push_back(entry);
        }
    }
}

void DirectorManager::RemoveNow(PlayableGraphRunner* runner)
{
    bool found = false;
    EraseSwap(m_FrameRunners, runner, found);
    EraseSwap(m_FixedRunners, runner, found);
    // A runner that is not listed has no entries either, which makes repeated removals harmless.
    if (!found)
        return;
    auto ofRunner = [&](const DirectorJobEntry& entry) { return entry.runner == runner; };
    std::erase_if(m_JobSafe[runner->updatePhase], ofRunner);
    std::erase_if(m_MainThread[runner->updatePhase], ofRunner);
    // The update jobs chose their own phases, so every phase is searched. Emptied groups stay, and
    // their callbacks are still called, with an empty list.
    for (std::vector<DirectorJobGroup>& groups : m_Groups)
    {
        for (DirectorJobGroup& group : groups)
            std::erase_if(group.entries, ofRunner);
    }
}

// Acts at once instead of queueing. A runner that also plays for other players stays listed.
void DirectorManager::RemovePlayer(DirectorPlayer* player)
{
    // Collected first, because RemoveNow reorders the list being read.
    std::vector<PlayableGraphRunner*> owned;
    for (PlayableGraphRunner* runner : m_FrameRunners)
    {
        if (runner->players.size() == 1 && runner->players[0] == player)
            owned.push_back(runner);
    }
    for (PlayableGraphRunner* runner : owned)
        RemoveNow(runner);
}

void DirectorManager::DrainQueues()
{
    while (LockFreeNode* node = LockFreeStack::Pop(m_AddQueue))
    {
        auto* request = reinterpret_cast<Request*>(node);
        auto* runner = static_cast<PlayableGraphRunner*>(request->payload);
        // A runner released since it was queued (its player may be gone) never
        // joins; its removal below frees it.
        if (!runner->destroyRequested)
            AddNow(runner);
        delete request;
    }
    // Removals come after adds, so a runner started and then stopped during one phase ends up
    // unlisted.
    DrainRemovalsAndDestructions();
}

void DirectorManager::DrainRemovalsAndDestructions()
{
    // A runner may be queued for removal more than once (a switch to the manual
    // clock, then its release): it is freed once, after its last request.
    std::vector<PlayableGraphRunner*> released;
    while (LockFreeNode* node = LockFreeStack::Pop(m_RemoveQueue))
    {
        auto* request = reinterpret_cast<Request*>(node);
        auto* runner = static_cast<PlayableGraphRunner*>(request->payload);
        RemoveNow(runner);
        if (runner->destroyRequested && std::find(released.begin(), released.end(), runner) == released.end())
            released.push_back(runner);
        delete request;
    }
    // ExitCleanup comes here without draining the adds, so a released runner may still wait in
    // that queue, and a later drain would read freed memory.
    if (!released.empty())
        DropQueuedAdds(released);
    for (PlayableGraphRunner* runner : released)
        delete runner;
    // A script's OnDestroy may destroy more: each round takes what is queued by then.
    for (std::vector<Playable*> destroyed = TakeQueuedDestructions(); !destroyed.empty();
         destroyed = TakeQueuedDestructions())
    {
        // The whole batch is unbound before the first delete, so no listed graph keeps a root that
        // is about to go.
        UnbindDestroyedRoots(destroyed);
        for (Playable* playable : destroyed)
        {
            playable->ReleaseScriptObject();
            delete playable;
        }
    }
}

// Empties the queue into a list first, so destructions queued while the batch is being released
// fall into the next round.
std::vector<Playable*> DirectorManager::TakeQueuedDestructions()
{
    std::vector<Playable*> destroyed;
    while (LockFreeNode* node = LockFreeStack::Pop(m_DestroyQueue))
    {
        auto* request = reinterpret_cast<Request*>(node);
        destroyed.push_back(static_cast<Playable*>(request->payload));
        delete request;
    }
    return destroyed;
}

void DirectorManager::UnbindDestroyedRoots(const std::vector<Playable*>& destroyed)
{
    // A script may destroy the root of a graph a player plays (a controller's
    // playable handed to its state behaviours). The graph leaves the manager
    // before the root is freed, or the next phase would walk it, and its player
    // lets go of the root while it is still whole.
    auto isDestroyed = [&](Playable* root)
    { return std::find(destroyed.begin(), destroyed.end(), root) != destroyed.end(); };
    std::vector<PlayableGraphRunner*> bound;
    for (const std::vector<PlayableGraphRunner*>* runners : {&m_FrameRunners, &m_FixedRunners})
    {
        for (PlayableGraphRunner* runner : *runners)
            if (std::any_of(runner->roots.begin(), runner->roots.end(), isDestroyed))
                bound.push_back(runner);
    }
    for (PlayableGraphRunner* runner : bound)
    {
        // The whole runner leaves the lists, even if only one of its roots is destroyed.
        RemoveNow(runner);
        for (size_t i = 0; i < runner->roots.size(); ++i)
        {
            DirectorPlayer* player = runner->players[i];
            // A player that has since moved to another runner is not told, as this root is no
            // longer what it plays.
            if (isDestroyed(runner->roots[i]) && player->GetRunner() == runner)
                player->ForgetDestroyedRoot(runner->roots[i]);
        }
    }
}

void DirectorManager::DropQueuedAdds(const std::vector<PlayableGraphRunner*>& released)
{
    // Popped and pushed back in reverse, so the survivors keep their order.
    std::vector<Request*> kept;
    while (LockFreeNode* node = LockFreeStack::Pop(m_AddQueue))
    {
        auto* request = reinterpret_cast<Request*>(node);
        auto* runner = static_cast<PlayableGraphRunner*>(request->payload);
        if (std::find(released.begin(), released.end(), runner) != released.end())
            delete request;
        else
            kept.push_back(request);
    }
    // If the pops gave C, B, A, the pushes go A, B, C, and C is on top again.
    for (auto request = kept.rbegin(); request != kept.rend(); ++request)
        LockFreeStack::Push(m_AddQueue, &(*request)->link);
}

void DirectorManager::AdvanceRunners(std::vector<PlayableGraphRunner*>& runners, float delta, float unscaledDelta)
{
    if (runners.empty())
        return;
    AdvanceJob job{&runners, delta, unscaledDelta};
    JobGroupFence fence;
    ForEachJob(&AdvanceJobFunction, &job, int32_t(runners.size()), fence);
    // The job data lives on this stack frame and the jobs point at it, so the wait must come
    // before the return.
    if (!fence.IsEmpty())
        WaitForJobGroupFence(fence);
}

void DirectorManager::FrameTimeUpdate()
{
    // Runs before the early return, so the pool is trimmed even when no runner is listed.
    TrimPlayablePortPool();
    TimeManager* time = GetTimeManager();
    if (m_FrameRunners.empty() || time == nullptr)
        return;
    AdvanceRunners(m_FrameRunners, time->GetDeltaTime(), float(time->GetUnscaledDeltaTime()));
}

void DirectorManager::FixedTimeUpdate()
{
    TimeManager* time = GetTimeManager();
    if (m_FixedRunners.empty() || time == nullptr)
        return;
    // The fixed step serves as both deltas, so scaled and unscaled runners advance alike here.
    AdvanceRunners(m_FixedRunners, time->GetFixedDeltaTime(), time->GetFixedDeltaTime());
}

void DirectorManager::RunPhase(int32_t phase)
{
    // Drained before the flag is set: from then on the lists hold still, and new runners are
    // queued.
    DrainQueues();
    m_InUpdate = true;
    JobGroupFence fence;
    std::vector<DirectorJobEntry>& jobSafe = m_JobSafe[phase];
    if (!jobSafe.empty())
        ForEachJob(&RunEntryJob, &jobSafe, int32_t(jobSafe.size()), fence);
    // Runs alongside the jobs queued above, on the calling thread, because these graphs have
    // script callbacks.
    for (DirectorJobEntry& entry : m_MainThread[phase])
        RunEntry(entry);
    // All graphs of the phase must be prepared before a group callback reads them, hence the wait
    // ahead of the groups.
    if (!fence.IsEmpty())
        WaitForJobGroupFence(fence);
    for (DirectorJobGroup& group : m_Groups[phase])
        group.callback(&group.entries);
    m_InUpdate = false;
}

void DirectorManager::ExitCleanup()
{
    // Adds are left in their queue for the next phase; only removals and destructions are carried
    // out here.
    DrainRemovalsAndDestructions();
    ClearScriptCallbacks();
}

int16_t DirectorManager::AddScriptCallbacks(const PlayableScriptCallbacks& callbacks)
{
    m_ScriptCallbackTable.push_back(callbacks);
    // The number is one-based: the first entry gets 1 and sits at index 0. It must fit an int16_t,
    // so the table can hold at most 32767 entries.
    return int16_t(m_ScriptCallbackTable.size());
}

void DirectorManager::ClearScriptCallbacks()
{
    // Numbers handed out earlier are void after this, as numbering starts at 1 again.
    m_ScriptCallbackCache.clear();
    m_ScriptCallbackTable.clear();
}

DirectorManager& GetDirectorManager()
{
    // Creates the manager on demand, without a lock, so callers get a reference and need no null
    // test.
    if (gManager == nullptr)
        gManager = new DirectorManager();
    return *gManager;
}

// ---- Player-loop hooks ----

void DirectorFrameTimeHook()
{
    GetDirectorManager().FrameTimeUpdate();
}

void DirectorFixedTimeHook()
{
    GetDirectorManager().FixedTimeUpdate();
}

// This hook and those below differ only in the phase they run, 0 to 6. Phase 0 holds the entries
// of the runners on the fixed clock.
void DirectorPhase0Hook()
{
    GetDirectorManager().RunPhase(0);
}

void DirectorPhase1Hook()
{
    GetDirectorManager().RunPhase(1);
}

void DirectorPhase2Hook()
{
    GetDirectorManager().RunPhase(2);
}

void DirectorPhase3Hook()
{
    GetDirectorManager().RunPhase(3);
}

void DirectorPhase4Hook()
{
    GetDirectorManager().RunPhase(4);
}

void DirectorPhase5Hook()
{
    GetDirectorManager().RunPhase(5);
}

void DirectorPhase6Hook()
{
    GetDirectorManager().RunPhase(6);
}
