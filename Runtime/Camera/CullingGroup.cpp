/*
 * Tests groups of bounding spheres against a camera's culling planes and distance limits in jobs,
 * then reports changed states to managed code. A group keeps two state arrays of equal length:
 * jobs write the current one, and sending events copies changed entries into the previous one. A
 * culling call first destroys queued groups, then records each usable group for the jobs, cuts the
 * spheres into ranges, waits for the jobs and lastly sends events. Sphere and state arrays must
 * stay in place until that wait ends, since the jobs hold raw pointers into them.
 */
#include "Runtime/Camera/CullingGroup.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/JobBatchQueue.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>

// ---- Group -------------------------------------------------------------------------------------

CullingGroup::CullingGroup() = default;

// Leaves the manager's list first, so no later culling pass finds a dangling pointer there, then
// frees the handle. The list has no lock, so a registered group must be destroyed on the thread
// that culls.
CullingGroup::~CullingGroup()
{
    if (m_ManagerIndex != -1)
        CullingGroupManager::Get().Remove(*this);
    HoldSpheresArray(0);
}

// The group takes over the handle and frees it on the next call or in the destructor. The old
// handle goes before the new one is stored, so the two must differ.
void CullingGroup::HoldSpheresArray(ScriptingGCHandle handle)
{
    if (m_SpheresHandle != 0)
        ScriptingGCHandleFree(m_SpheresHandle);
    m_SpheresHandle = handle;
}

void CullingGroup::SetBoundingSpheres(const Vector4f* spheres, int32_t count)
{
    m_Spheres = spheres;
    // Set before the count, which is checked against it. A null array gives capacity 0 whatever
    // count says.
    m_SphereCapacity = spheres != nullptr ? std::max(0, count) : 0;
    SetBoundingSphereCount(m_SphereCapacity);
}

bool CullingGroup::SetBoundingSphereCount(int32_t count)
{
    if (count > m_SphereCapacity)
        return false;
    // With a capacity of 100, a count of 101 was refused above, while -5 ends up as 0.
    m_SphereCount = std::max(0, count);
    m_States.resize(size_t(m_SphereCount), 0);
    m_PreviousStates.resize(size_t(m_SphereCount), 0);
    return true;
}

// Copies the limits, so the caller's array may go afterwards. An empty list turns the distance
// test off for this group.
void CullingGroup::SetDistanceThresholds(const float* thresholds, int32_t count)
{
    m_Thresholds.assign(thresholds, thresholds + std::max(0, count));
}

Vector3f CullingGroup::GetReferencePosition() const
{
    // A reference transform that resolves wins over the fixed point; without one, the point is
    // used.
    if (const Transform* transform = PPtr<Transform>::Dereference(m_ReferenceTransform))
        return transform->GetPosition();
    return m_ReferencePoint;
}

// Collects one of two batches: changed spheres that are now visible, or changed spheres that are
// now invisible. A sphere that stays visible but moves from band 1 to 2 (0x81 to 0x82) belongs to
// the first, one that drops out of view (0x81 to 0x01) to the second.
void CullingGroup::SendEvents(bool visibleChanges, dynamic_array<CullingGroupEvent>& scratch)
{
    scratch.clear();
    for (int32_t i = 0; i < m_SphereCount; ++i)
    {
        const uint8_t now = m_States[size_t(i)];
        const uint8_t before = m_PreviousStates[size_t(i)];
        if (now == before || ((now & kVisibleBit) != 0) != visibleChanges)
            continue;
        scratch.push_back(CullingGroupEvent{i, before, now, {0, 0}});
        // Marks the change as reported before the managed group is looked up, so changes seen
        // while there is no listener are not sent later.
        m_PreviousStates[size_t(i)] = now;
    }
    // Each batch is delivered, also an empty one.
    ScriptingObjectPtr managed = GetManagedGroup();
    if (managed == nullptr)
        return;
    ScriptingMethodPtr sendEvents = GetCoreScriptingClasses().cullingGroupSendEvents;
    if (sendEvents == nullptr)
        return;
    ScriptingInvocation invocation(sendEvents);
    invocation.arguments.AddObject(managed);
    invocation.arguments.AddIntPtr(reinterpret_cast<intptr_t>(scratch.data()));
    invocation.arguments.AddInt(int32_t(scratch.size()));
    invocation.Invoke(nullptr);
}

// ---- Manager -----------------------------------------------------------------------------------

CullingGroupManager& CullingGroupManager::Get()
{
    static CullingGroupManager manager;
    return manager;
}

void CullingGroupManager::Add(CullingGroup& group)
{
    if (group.m_ManagerIndex != -1)
        return;
    group.m_ManagerIndex = int32_t(m_Groups.size());
    m_Groups.push_back(&group);
}

void CullingGroupManager::Remove(CullingGroup& group)
{
    const int32_t index = group.m_ManagerIndex;
    if (index < 0 || index >= int32_t(m_Groups.size()))
        return;
    // The last group fills the gap, so removal needs no search but changes the order: removing A
    // from A, B, C leaves C, B. When the group is itself the last one, these lines act on it too,
    // which is why its index becomes -1 only at the end.
    m_Groups[size_t(index)] = m_Groups.back();
    m_Groups[size_t(index)]->m_ManagerIndex = index;
    m_Groups.pop_back();
    group.m_ManagerIndex = -1;
}

void CullingGroupManager::QueueFinalizedGroup(CullingGroup* group)
{
    std::lock_guard<std::mutex> lock(m_FinalizedMutex);
    m_Finalized.push_back(group);
}

void CullingGroupManager::DestroyFinalizedGroups()
{
    std::vector<CullingGroup*> finalized;
    {
        std::lock_guard<std::mutex> lock(m_FinalizedMutex);
        // Taking the whole list under the lock lets the destructors run without it, so finalizers
        // can go on queuing meanwhile.
        finalized.swap(m_Finalized);
    }
    for (CullingGroup* group : finalized)
        DeleteWithLabel(group, kMemCulling);
}

void CullingGroupFinalizerFailure(CullingGroup* group)
{
    ErrorString("Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will "
                "likely result in a crash.");
    if (group == nullptr)
        return;
    // The managed group is going: culling until the main thread destroys the
    // native one must not hand it events.
    group->SetManagedGroup(nullptr);
    // Comes last, because the main thread may delete the group as soon as it is queued.
    CullingGroupManager::Get().QueueFinalizedGroup(group);
}

// ---- Culling -------------------------------------------------------------------------------------

namespace
{
constexpr int32_t kSpheresPerJob = 256;

// Bit 0 asks for the plane test and bit 1 for the distance test, so 3 runs both; CullSpheres tests
// the bits, not the names.
enum CullingGroupJobKind : int32_t
{
    kCullingGroupClearVisibility = 0,
    kCullingGroupVisibility = 1,
    kCullingGroupDistance = 2,
    kCullingGroupVisibilityAndDistance = 3,
};

// What the update does to one group's spheres.
struct CullingGroupJob
{
    const Vector4f* spheres;
    uint8_t* states;
    int32_t kind;
    Vector3f reference;
    const float* thresholds;
    int32_t thresholdCount;
    bool keepVisible;
};

// Lives on the stack of CullAndSendEvents and is shared by its jobs, which only read it. They
// write states through the group pointers, and as no two ranges overlap, they need no lock.
struct CullingGroupJobSet
{
    const CullingParameters* culling;
    dynamic_array<CullingGroupJob> groups{kMemTempJobAlloc};
    dynamic_array<CullingGroupRange> ranges{kMemTempJobAlloc};
    // Job j updates ranges [jobFirstRange[j], jobFirstRange[j + 1]).
    dynamic_array<int32_t> jobFirstRange{kMemTempJobAlloc};
};

void CullSpheres(const CullingParameters& culling, const CullingGroupJob& job, int32_t start, int32_t count)
{
    for (int32_t i = start; i < start + count; ++i)
    {
        uint8_t state = job.states[i];
        const Vector4f& sphere = job.spheres[i];
        if (job.kind == kCullingGroupClearVisibility)
            state &= uint8_t(~CullingGroup::kVisibleBit);
        if ((job.kind & kCullingGroupVisibility) != 0)
        {
            const bool visible = SphereIntersectsPackedPlanes(sphere, culling.packedPlanes, 8);
            state = visible ? uint8_t(state | CullingGroup::kVisibleBit) : uint8_t(state & ~CullingGroup::kVisibleBit);
        }
        if ((job.kind & kCullingGroupDistance) != 0)
        {
            const Vector3f centre{sphere.x, sphere.y, sphere.z};
            // With the centre 5 away and radius 3, t is 25 - 9 = 16; limits 10 and 20 then give
            // band 1, as only 10 is below t.
            const float t = SqrMagnitude(centre - job.reference) - sphere.w * sphere.w;
            int32_t band = 0;
            while (band < job.thresholdCount && job.thresholds[band] < t)
                ++band;
            state = uint8_t((state & CullingGroup::kVisibleBit) | (band & CullingGroup::kBandMask));
            // A band equal to the number of limits lies past the last one: with limits 10 and 20,
            // t = 30 gives band 2 and the sphere loses its visible bit unless the group keeps it.
            if (!job.keepVisible && band == job.thresholdCount)
                state &= uint8_t(~CullingGroup::kVisibleBit);
        }
        job.states[i] = state;
    }
}

void CullSphereRanges(void* userData, uint32_t jobIndex)
{
    CullingGroupJobSet& set = *static_cast<CullingGroupJobSet*>(userData);
    for (int32_t r = set.jobFirstRange[jobIndex]; r < set.jobFirstRange[jobIndex + 1]; ++r)
    {
        const CullingGroupRange& range = set.ranges[size_t(r)];
        CullSpheres(*set.culling, set.groups[size_t(range.group)], range.start, range.count);
    }
}
} // namespace

// Counts 300, 0, 200 split over two jobs of 250 give ranges (group 0, 0, 250), (group 0, 250, 50)
// and (group 2, 0, 200), with jobFirstRange 0, 1, 3.
int32_t SplitCullingGroupRanges(const int32_t* sphereCounts, int32_t groupCount, int32_t jobCount,
                                dynamic_array<CullingGroupRange>& ranges, dynamic_array<int32_t>& jobFirstRange)
{
    ranges.clear();
    jobFirstRange.clear();
    int32_t total = 0;
    for (int32_t g = 0; g < groupCount; ++g)
        total += sphereCounts[g];
    JobRange jobs[kMaxCullingGroupJobs];
    const int32_t count = total > 0 ? FillJobRanges(jobs, total, std::clamp(jobCount, 1, kMaxCullingGroupJobs)) : 0;
    // Each job's stretch of all spheres in turn, cut where one group ends.
    int32_t group = 0, groupStart = 0;
    for (int32_t j = 0; j < count; ++j)
    {
        jobFirstRange.push_back(int32_t(ranges.size()));
        int32_t at = int32_t(jobs[j].start);
        const int32_t end = at + int32_t(jobs[j].count);
        while (at < end)
        {
            // A loop rather than a single step, so that groups without spheres are passed over.
            // Group and groupStart carry on from job to job because the stretches follow each
            // other.
            while (at >= groupStart + sphereCounts[group])
                groupStart += sphereCounts[group++];
            const int32_t stop = std::min(end, groupStart + sphereCounts[group]);
            ranges.push_back(CullingGroupRange{group, at - groupStart, stop - at});
            at = stop;
        }
    }
    // The closing entry gives the last job its end, so the array holds one more entry than there
    // are jobs.
    jobFirstRange.push_back(int32_t(ranges.size()));
    return count;
}

void CullingGroupManager::CullAndSendEvents(const SceneCullingParameters& parameters, int32_t cameraInstanceID)
{
    DestroyFinalizedGroups();
    if (m_Groups.empty())
        return;
    CullingGroupJobSet set;
    set.culling = &parameters.culling;
    dynamic_array<int32_t> sphereCounts(kMemTempJobAlloc);
    int32_t total = 0;
    for (CullingGroup* group : m_Groups)
    {
        if (group->m_SphereCount == 0 || group->m_Spheres == nullptr)
            continue;
        const bool hasThresholds = !group->m_Thresholds.empty();
        int32_t kind = hasThresholds ? kCullingGroupVisibilityAndDistance : kCullingGroupVisibility;
        // For a camera that is not the group's target, bands are still updated but the plane test
        // is left out; without limits the visible bit is cleared instead.
        if (group->m_TargetCamera != cameraInstanceID)
            kind = hasThresholds ? kCullingGroupDistance : kCullingGroupClearVisibility;
        set.groups.push_back(CullingGroupJob{group->m_Spheres, group->m_States.data(), kind,
                                             group->GetReferencePosition(), group->m_Thresholds.data(),
                                             int32_t(group->m_Thresholds.size()), group->m_KeepVisibleBeyondLastBand});
        sphereCounts.push_back(group->m_SphereCount);
        total += group->m_SphereCount;
    }
    // Without spheres in any group the call ends here, and not even empty batches are sent.
    if (total == 0)
        return;
    const int32_t jobCount =
        SplitCullingGroupRanges(sphereCounts.data(), int32_t(sphereCounts.size()),
                                CalculateJobRangeCount(total, kSpheresPerJob), set.ranges, set.jobFirstRange);
    JobGroupFence fence;
    QueueJobForEachOrRun(fence, &CullSphereRanges, &set, jobCount, nullptr);
    // The jobs point into set, a local, so nothing may return before this.
    WaitForJobGroupFence(fence);

    dynamic_array<CullingGroupEvent> scratch(kMemTempJobAlloc);
    // Copy: an event sink may dispose of groups.
    const std::vector<CullingGroup*> groups = m_Groups;
    for (CullingGroup* group : groups)
    {
        // Looks the pointer up in the live list before reading through it, since an earlier
        // group's handler may have destroyed this one.
        if (std::find(m_Groups.begin(), m_Groups.end(), group) == m_Groups.end() ||
            group->m_TargetCamera != cameraInstanceID)
            continue;
        group->SendEvents(true, scratch);
        if (group->m_ManagerIndex != -1)
            group->SendEvents(false, scratch);
    }
}
