/*
 * Keeps callbacks in a queue sorted by due time and runs those that are due when Update is called
 * with a matching pass. AddDelayedCall works out the due time and the earliest frame, and Update
 * runs one-shot calls once and queues repeating ones again. Targets are held by instance ID and
 * looked up when the call is due, so a call whose object is gone is dropped. Callbacks and
 * cleanups may change the queue, so entries are copied and unlinked before user code runs, and
 * m_Next is kept off erased entries.
 */
#include "Runtime/BaseClasses/DelayedCallManager.h"

#include "Runtime/BaseClasses/GameObjectUtilityInterface.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TimeManager.h"

#include <algorithm>
#include <limits>

ROVED_IMPLEMENT_OBJECT_CLASS(DelayedCallManager, "DelayedCallManager", false)

DelayedCallManager::DelayedCallManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Next(m_Calls.end())
{
}

DelayedCallManager::~DelayedCallManager()
{
    ClearQueue();
}

DelayedCallManager* GetDelayedCallManager()
{
    return static_cast<DelayedCallManager*>(GetManagerPtrBySlot(kDelayedCallManagerSlot));
}

void DelayedCallManager::AddDelayedCall(DelayedCallback callback, int32_t instanceID, void* userData,
                                        DelayedCallCleanup cleanup, int32_t mode, float delay, float repeatRate)
{
    TimeManager* time = GetTimeManager();
    // Starting from the largest value lets the minimum below pick the earlier clock when both
    // passes are asked for. With fixed time 9.98, frame time 10.0 and a delay of 2, the call is
    // due at 11.98.
    double base = std::numeric_limits<double>::max();
    if (mode & DelayedCallMode::FixedStepPass)
        base = time != nullptr ? time->GetFixedTime() : 0.0;
    if (mode & DelayedCallMode::UpdatePass)
        base = std::min(base, time != nullptr ? time->GetFrameTime() : 0.0);
    if ((mode & (DelayedCallMode::FixedStepPass | DelayedCallMode::UpdatePass)) == 0)
        base = time != nullptr ? time->GetCurTime() : 0.0;

    DelayedCall call;
    call.time = base + delay;
    // A frame of -1 never holds a call back, since Update only skips calls whose frame is later
    // than the current one.
    call.frame = (mode & DelayedCallMode::NotBeforeNextFrame) ? (time != nullptr ? time->GetFrameCount() : 0) + 1 : -1;
    call.repeatRate = repeatRate;
    call.repeat = repeatRate != 0.0f;
    call.userData = userData;
    call.callback = callback;
    call.cleanup = cleanup;
    call.instanceID = instanceID;
    call.mode = mode;
    // Update raises the stamp before it starts, so a call added by a running callback carries the
    // current stamp and waits for a later pass, even with no delay.
    call.timeStamp = m_UpdateStamp;
    InsertCall(call);
}

void DelayedCallManager::InsertCall(const DelayedCall& call)
{
    // A multimap inserts after the entries with an equal key, a node handle too.
    if (m_SpareNodes.empty())
    {
        m_Calls.emplace(call.time, call);
        return;
    }
    // A spare node is reused with a new key and value, which saves an allocation for each call
    // queued.
    CallQueue::node_type node = std::move(m_SpareNodes.back());
    m_SpareNodes.pop_back();
    node.key() = call.time;
    node.mapped() = call;
    m_Calls.insert(std::move(node));
}

void DelayedCallManager::EraseCall(CallQueue::iterator call)
{
    constexpr size_t kMaximumSpareNodes = 256;
    // Update continues from m_Next, so if that entry is the one being removed it must move on
    // first.
    if (m_InUpdate && call == m_Next)
        ++m_Next;
    if (m_SpareNodes.size() < kMaximumSpareNodes)
        m_SpareNodes.push_back(m_Calls.extract(call));
    else
        m_Calls.erase(call);
}

template <typename Predicate> void DelayedCallManager::RemoveCallsIf(Predicate&& remove)
{
    for (auto it = m_Calls.begin(); it != m_Calls.end();)
    {
        if (!remove(it->second))
        {
            ++it;
            continue;
        }
        // The copy is needed because erasing frees the node or hands it to the spare list, while
        // the cleanup still has to be called.
        const DelayedCall removed = it->second;
        auto next = std::next(it);
        EraseCall(it);
        it = next;
        // The cleanup may add or remove calls, so the walk restarts from the
        // next entry as it stands now.
        if (removed.cleanup != nullptr)
        {
            removed.cleanup(removed.userData);
            // The cleanup may have erased the saved next entry as well, so the scan goes back to
            // the front and tests the kept entries again.
            it = m_Calls.begin();
        }
    }
}

void DelayedCallManager::RemoveDelayedCalls(int32_t instanceID, DelayedCallback callback, DelayedCallMatch match,
                                            void* matchData)
{
    RemoveCallsIf(
        [&](const DelayedCall& call)
        {
            // A null match function accepts any user data.
            return call.instanceID == instanceID && call.callback == callback &&
                   (match == nullptr || match(call.userData, matchData));
        });
}

void DelayedCallManager::RemoveDelayedCallsOfEither(int32_t instanceID, DelayedCallback callbackA,
                                                    DelayedCallback callbackB)
{
    RemoveCallsIf(
        [&](const DelayedCall& call)
        { return call.instanceID == instanceID && (call.callback == callbackA || call.callback == callbackB); });
}

bool DelayedCallManager::HasDelayedCall(int32_t instanceID, DelayedCallback callback, DelayedCallMatch match,
                                        void* matchData) const
{
    // The queue is ordered by time, not by object, so the search has to walk it from the front.
    for (const auto& [time, call] : m_Calls)
    {
        if (call.instanceID == instanceID && call.callback == callback &&
            (match == nullptr || match(call.userData, matchData)))
            return true;
    }
    return false;
}

void DelayedCallManager::Update(int32_t modeMask)
{
    TimeManager* time = GetTimeManager();
    const double now = time != nullptr ? time->GetCurTime() : 0.0;
    const int32_t frameNow = time != nullptr ? time->GetFrameCount() : 0;
    ++m_UpdateStamp;

    const bool wasInUpdate = m_InUpdate;
    const CallQueue::iterator outerNext = m_Next;
    m_InUpdate = true;
    auto it = m_Calls.begin();
    // The queue is sorted by due time, so the first entry that is not yet due ends the pass.
    while (it != m_Calls.end() && it->first <= now)
    {
        m_Next = std::next(it);
        DelayedCall& call = it->second;
        // A skipped call stays queued: it belongs to another pass, was added during this one, or
        // must wait for a later frame.
        if ((call.mode & modeMask) == 0 || call.timeStamp == m_UpdateStamp || call.frame > frameNow)
        {
            it = m_Next;
            continue;
        }
        Object* object = DereferenceInstanceID(call.instanceID);
        // The reference into the queue dies with EraseCall, so the callback and cleanup work from
        // this copy.
        DelayedCall running = call;
        if (object != nullptr && running.repeat)
        {
            DelayedCall again = running;
            // The next time counts from the scheduled time, not from now, so lateness does not add
            // up: a call due at 1.0 with a rate of 0.5 that runs at 1.2 is next due at 1.5.
            again.time += again.repeatRate;
            if (again.mode & DelayedCallMode::NotBeforeNextFrame)
                again.frame = frameNow + 1;
            // The repeat is queued before the callback runs, so the callback can cancel it with
            // RemoveDelayedCalls. The cleanup is not run here, because the queued repeat still
            // uses the same user data.
            InsertCall(again);
            EraseCall(it);
            running.callback(object, running.userData);
        }
        else if (object != nullptr)
        {
            EraseCall(it);
            // For a one-shot call the callback's result decides: the cleanup runs only when it
            // returns true.
            if (running.callback(object, running.userData) && running.cleanup != nullptr)
                running.cleanup(running.userData);
        }
        else
        {
            // With its object gone the call is dropped, a repeating one too, and its user data is
            // still cleaned up.
            EraseCall(it);
            if (running.cleanup != nullptr)
                running.cleanup(running.userData);
        }
        it = m_Next;
    }
    m_InUpdate = wasInUpdate;
    m_Next = outerNext;
}

void DelayedCallManager::CleanupBeforeDelete()
{
    for (auto& [time, call] : m_Calls)
    {
        // Calls marked for shutdown run now, however far off their due time is. ClearQueue then
        // runs the cleanups of all the calls still queued.
        if ((call.mode & DelayedCallMode::RunAtShutdown) == 0)
            continue;
        if (Object* object = DereferenceInstanceID(call.instanceID))
            call.callback(object, call.userData);
    }
    ClearQueue();
    Super::CleanupBeforeDelete();
}

void DelayedCallManager::ClearQueue()
{
    CallQueue calls;
    // The queue is emptied into a local one first, so a cleanup that adds or removes calls does
    // not disturb this walk. Setting m_Next to the end also stops an Update that is in progress.
    calls.swap(m_Calls);
    m_SpareNodes.clear();
    m_Next = m_Calls.end();
    for (auto& [time, call] : calls)
    {
        if (call.cleanup != nullptr)
            call.cleanup(call.userData);
    }
}

namespace
{
// The delayed destroy runs in fixed-step and update passes, and at shutdown.
constexpr int32_t kDelayedDestroyMode = DelayedCallMode::FixedStepPass | DelayedCallMode::UpdatePass | DelayedCallMode::RunAtShutdown;

bool DestroyWhenDue(Object* object, void*)
{
    if (IGameObjectUtility* utility = GetGameObjectUtility())
        utility->DestroyObjectWithChecks(object, false);
    // False means no cleanup is wanted; this call is queued with neither user data nor a cleanup.
    return false;
}
} // namespace

void DestroyObjectDelayed(Object* object, float delaySeconds)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    if (manager == nullptr)
        return;
    // Only the instance ID is queued, so an object destroyed before the delay is over is not
    // touched again.
    manager->AddDelayedCall(&DestroyWhenDue, object != nullptr ? object->GetInstanceID() : 0, nullptr, nullptr,
                            kDelayedDestroyMode, delaySeconds, 0.0f);
}
