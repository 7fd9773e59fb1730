#pragma once

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

struct SceneCullingParameters;
class CullingGroup;

// One change of a sphere's state, as managed code reads it.
struct CullingGroupEvent
{
    int32_t index;
    uint8_t previousState;
    uint8_t currentState;
    uint8_t padding[2];
};
static_assert(sizeof(CullingGroupEvent) == 8);

// A script's own bounding spheres: which of them its target camera sees, and in
// which distance band from a reference point each lies. State byte: bit 7 visible,
// bits 0-6 the band.
class CullingGroup
{
public:
    static constexpr uint8_t kVisibleBit = 0x80;
    static constexpr uint8_t kBandMask = 0x7F;

    CullingGroup();
    ~CullingGroup();
    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

    void SetTargetCamera(int32_t cameraInstanceID) { m_TargetCamera = cameraInstanceID; }
    int32_t GetTargetCamera() const { return m_TargetCamera; }
    // The spheres stay the caller's: (centre xyz, radius w); count is how many
    // the caller's array holds, all of them in use at first.
    void SetBoundingSpheres(const Vector4f* spheres, int32_t count);
    // How many of the spheres are in use; false (nothing changes) for more than
    // the array holds.
    bool SetBoundingSphereCount(int32_t count);
    int32_t GetBoundingSphereCount() const { return m_SphereCount; }
    void SetDistanceReferencePoint(const Vector3f& point) { m_ReferencePoint = point; }
    void SetDistanceReferenceTransform(int32_t transformInstanceID) { m_ReferenceTransform = transformInstanceID; }
    // Ascending limits compared with squared distances.
    void SetDistanceThresholds(const float* thresholds, int32_t count);
    void SetKeepVisibleBeyondLastBand(bool keep) { m_KeepVisibleBeyondLastBand = keep; }
    // The managed group that hears the events (its static "SendEvents"). The group
    // holds no handle on it: one would keep an undisposed group alive for ever, so
    // its finalizer could never report it; the finalizer clears it instead.
    void SetManagedGroup(ScriptingObjectPtr managed) { m_ManagedGroup.store(managed, std::memory_order_release); }
    ScriptingObjectPtr GetManagedGroup() const { return m_ManagedGroup.load(std::memory_order_acquire); }
    // Keeps the managed array that holds the spheres from being collected while the
    // group reads it (0 for none); the previous one is let go.
    void HoldSpheresArray(ScriptingGCHandle handle);

    uint8_t GetState(int32_t index) const { return m_States[size_t(index)]; }
    uint8_t GetPreviousState(int32_t index) const { return m_PreviousStates[size_t(index)]; }
    bool IsVisible(int32_t index) const { return (GetState(index) & kVisibleBit) != 0; }
    int32_t GetDistanceBand(int32_t index) const { return GetState(index) & kBandMask; }

    int32_t GetManagerIndex() const { return m_ManagerIndex; }

private:
    friend class CullingGroupManager;
    Vector3f GetReferencePosition() const;
    void SendEvents(bool visibleChanges, dynamic_array<CullingGroupEvent>& scratch);

    int32_t m_ManagerIndex = -1;
    int32_t m_TargetCamera = 0;
    const Vector4f* m_Spheres = nullptr;
    int32_t m_SphereCapacity = 0;
    int32_t m_SphereCount = 0;
    dynamic_array<uint8_t> m_States{kMemCulling};
    dynamic_array<uint8_t> m_PreviousStates{kMemCulling};
    Vector3f m_ReferencePoint{0.0f, 0.0f, 0.0f};
    int32_t m_ReferenceTransform = 0;
    dynamic_array<float> m_Thresholds{kMemCulling};
    bool m_KeepVisibleBeyondLastBand = false;
    std::atomic<ScriptingObjectPtr> m_ManagedGroup{nullptr};
    ScriptingGCHandle m_SpheresHandle = 0;
};

// One group's spheres [start, start + count) within a culling job.
struct CullingGroupRange
{
    int32_t group;
    int32_t start;
    int32_t count;
};

constexpr int32_t kMaxCullingGroupJobs = 16;

// Splits all groups' spheres, one group after another, into jobCount (1-16) equal
// stretches, cutting a stretch where a group ends so no range mixes two groups.
// Job j owns ranges [jobFirstRange[j], jobFirstRange[j + 1]); returns the job count
// (0 without spheres).
int32_t SplitCullingGroupRanges(const int32_t* sphereCounts, int32_t groupCount, int32_t jobCount,
                                dynamic_array<CullingGroupRange>& ranges, dynamic_array<int32_t>& jobFirstRange);

// Every live culling group; updated for each culled camera.
class CullingGroupManager
{
public:
    static CullingGroupManager& Get();

    void Add(CullingGroup& group);
    void Remove(CullingGroup& group);
    int32_t GetGroupCount() const { return int32_t(m_Groups.size()); }
    // Updates every group for the camera in jobs and sends the target camera's
    // groups their events. Main thread.
    void CullAndSendEvents(const SceneCullingParameters& parameters, int32_t cameraInstanceID);

    // A group the finalizer thread gave up on: it is destroyed on the main thread,
    // never while culling may read it.
    void QueueFinalizedGroup(CullingGroup* group);
    // Destroys the groups queued by finalizers. Main thread.
    void DestroyFinalizedGroups();

private:
    std::vector<CullingGroup*> m_Groups;
    std::mutex m_FinalizedMutex;
    std::vector<CullingGroup*> m_Finalized;
};

// The finalizer of a group that was never disposed: logs and queues its destruction.
void CullingGroupFinalizerFailure(CullingGroup* group);
