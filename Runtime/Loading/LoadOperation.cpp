/*
 * Reads objects on the loading thread and integrates them on the main thread within a time budget.
 * Perform runs the read, whose callback puts an object into the upload queue or the ID queue as it
 * arrives; the IDs still held by the persistent manager follow when the read returns. CanIntegrate
 * drains both queues and holds the operation back until they are empty and the substance system is
 * not busy, and IntegrateMainThread then frees their chunks. Unloading unused assets is split the
 * same way: idle streams first, then the collection.
 */
#include "Runtime/Loading/LoadOperation.h"

#include "External/Platform/PlatformTime.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Loading/LoadingServices.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/UnloadUnusedAssets.h"

namespace
{
// Assets that reach the main thread as soon as they are read.
constexpr int32_t kClassID74 = 74;

void ReportProgress(void* operation, float progress)
{
    static_cast<PreloadManagerOperation*>(operation)->SetProgress(progress);
}

class Stopwatch
{
public:
    Stopwatch() : m_Start(GetMonotonicTicks()) {}
    // Whole milliseconds since the start.
    int64_t ElapsedMilliseconds() const
    {
        // The division drops fractions: 1.9 ms counts as 1, so a budget of 1.5 lets work start
        // until 2 ms have passed, and a budget of 0 lets none start.
        return int64_t(MachTimeToNanoseconds(GetMonotonicTicks() - m_Start) / 1000000);
    }

private:
    uint64_t m_Start;
};
} // namespace

LoadOperation::LoadOperation()
    : m_InstanceIDs(kMemThread), m_IDQueue(sizeof(int32_t), kIDQueueChunkSize, kMemSerialization),
      m_UploadQueue(sizeof(UploadRecord), kUploadQueueChunkSize, kMemSerialization)
{
}

LoadOperation::LoadOperation(const dynamic_array<int32_t>& instanceIDs) : LoadOperation()
{
    m_InstanceIDs.assign(instanceIDs.begin(), instanceIDs.end());
}

LoadOperation::~LoadOperation() = default;

void LoadOperation::Perform()
{
    if (ISubstanceSystem* substances = GetSubstanceSystem())
        substances->loadOperationCount.fetch_add(1);
    LoadProgress progress;
    progress.output = &ReportProgress;
    progress.outputTarget = this;
    progress.scale = 0.9f;
    progress.total = float(m_InstanceIDs.size());
    progress.callbacks.push_back({&QueueObjectForIntegration, this});
    PersistentManager& manager = GetPersistentManager();
    manager.LoadObjectsThreaded(m_InstanceIDs.data(), int32_t(m_InstanceIDs.size()), progress);
    manager.PushQueuedInstanceIDs(m_IDQueue);
    m_InstanceIDs = dynamic_array<int32_t>(kMemThread);
    SetProgress(1.0f);
}

void LoadOperation::QueueObjectForIntegration(Object& object, void* operation)
{
    auto* self = static_cast<LoadOperation*>(operation);
    AsyncUploadRequest upload;
    IAsyncUploadService* uploads = GetAsyncUploadService();
    if (uploads != nullptr && uploads->RequestUpload(object, upload))
    {
        const UploadRecord record{upload.request, upload.ticket, object.GetInstanceID()};
        // The result can be ignored because both queues are built without a byte limit, the one
        // case in which Push refuses a record.
        self->m_UploadQueue.Push(&record);
        return;
    }
    if (self->IsStreamedClass(object.GetClassIDFromFlags()))
    {
        const int32_t instanceID = object.GetInstanceID();
        self->m_IDQueue.Push(&instanceID);
    }
}

bool LoadOperation::IsStreamedClass(int32_t classID)
{
    const auto classify = [classID]
    {
        return Object::IsDerivedFromClassID(classID, ClassID::Texture) ||
               Object::IsDerivedFromClassID(classID, ClassID::Mesh) ||
               Object::IsDerivedFromClassID(classID, kClassID74);
    };
    // The unsigned comparison also catches negative IDs (-1 becomes 4294967295). Such classes have
    // no place in the table and are classified on every call.
    if (uint32_t(classID) >= uint32_t(ClassID::kClassIDCount))
        return classify();
    StreamedClass& known = m_StreamedClasses[size_t(classID)];
    if (known == StreamedClass::kUnknown)
        known = classify() ? StreamedClass::kStreamed : StreamedClass::kNotStreamed;
    return known == StreamedClass::kStreamed;
}

bool LoadOperation::DrainIntegrationQueues(float budgetMilliseconds)
{
    if (m_IDQueue.IsEmpty() && m_UploadQueue.IsEmpty())
        return true;
    PersistentManager& manager = GetPersistentManager();
    Mutex& integration = manager.GetIntegrationMutex();
    const Stopwatch stopwatch;
    // Time is checked before each object, not during it, so one slow object can overrun the
    // budget. The upload loop below shares this stopwatch: if the IDs take 3 of 4 ms, about 1 ms
    // is left for uploads.
    while (float(stopwatch.ElapsedMilliseconds()) < budgetMilliseconds)
    {
        const void* record = m_IDQueue.Peek();
        if (record == nullptr)
            break;
        // Never wait for the loading thread: it holds the mutex during a read.
        if (!integration.TryLock())
            return false;
        manager.IntegrateQueuedObject(*static_cast<const int32_t*>(record));
        // Popped only after the ID has been used, because the record lies in the queue's own
        // memory. When the lock is not obtained the record stays at the front for the next call.
        m_IDQueue.Pop();
    }
    IAsyncUploadService* uploads = GetAsyncUploadService();
    while (float(stopwatch.ElapsedMilliseconds()) < budgetMilliseconds)
    {
        const auto* record = static_cast<const UploadRecord*>(m_UploadQueue.Peek());
        // The ID queue is checked again because the loading thread may have pushed to it since the
        // first loop ended.
        if (record == nullptr)
            return m_IDQueue.IsEmpty() && m_UploadQueue.IsEmpty();
        const AsyncUploadRequest request{record->request, record->ticket};
        // Uploads are integrated in queue order, so one still pending holds back those behind it.
        // It is tested first so that the mutex is not taken for an upload that is not ready.
        if ((uploads != nullptr && uploads->IsRequestPending(request)) || !integration.TryLock())
            return false;
        manager.IntegrateQueuedObject(record->instanceID);
        m_UploadQueue.Pop();
    }
    return m_IDQueue.IsEmpty() && m_UploadQueue.IsEmpty();
}

bool LoadOperation::CanIntegrate(float budgetMilliseconds)
{
    if (!DrainIntegrationQueues(budgetMilliseconds))
        return false;
    ISubstanceSystem* substances = GetSubstanceSystem();
    return substances == nullptr || !substances->IsBusy();
}

void LoadOperation::IntegrateMainThread()
{
    // Anything still queued would be dropped here, so the queues must be drained and the loading
    // thread done pushing.
    m_IDQueue.FreeChunks();
    m_UploadQueue.FreeChunks();
}

UnloadUnusedAssetsOperation* UnloadUnusedAssetsOperation::Create(bool includeManagedReferences)
{
    auto* operation = new UnloadUnusedAssetsOperation(includeManagedReferences);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void UnloadUnusedAssetsOperation::Perform()
{
    GetPersistentManager().UnloadIdleStreams();
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    UnloadUnusedAssets(m_IncludeManagedReferences);
    SetProgress(1.0f);
}
