#pragma once

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Loading/IntegrationQueue.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <array>
#include <cstdint>

class Object;

// Reads a list of objects on the loading thread and hands them to the main
// thread a few at a time: assets with an asynchronous upload through the upload
// queue once their upload finished, textures and meshes as soon as they are read,
// everything else when the read is over. Each frame's share of integration stays
// within the budget and never blocks on the loading thread.
class LoadOperation : public PreloadManagerOperation
{
public:
    struct UploadRecord
    {
        void* request;
        uint64_t ticket;
        int32_t instanceID;
    };
    static constexpr int32_t kIDQueueChunkSize = 4096;
    static constexpr int32_t kUploadQueueChunkSize = 32768;

    LoadOperation();
    explicit LoadOperation(const dynamic_array<int32_t>& instanceIDs);

    void Perform() override;
    bool CanIntegrate(float budgetMilliseconds) override;
    void IntegrateMainThread() override;

    // Integrates queued objects for up to the budget; true when both queues are empty.
    bool DrainIntegrationQueues(float budgetMilliseconds);
    // The per-object callback of the reads (the operation is the user data).
    static void QueueObjectForIntegration(Object& object, void* operation);

protected:
    ~LoadOperation() override;

    IntegrationQueue& GetIDQueue() { return m_IDQueue; }

private:
    enum class StreamedClass : uint8_t
    {
        kUnknown,
        kStreamed,
        kNotStreamed,
    };

    // Whether objects of the class go to the main thread as soon as they are
    // read. Loading thread only: a read of a million objects asks it a million
    // times for a handful of classes, each answered once.
    bool IsStreamedClass(int32_t classID);

    dynamic_array<int32_t> m_InstanceIDs;
    IntegrationQueue m_IDQueue;
    IntegrationQueue m_UploadQueue;
    std::array<StreamedClass, ClassID::kClassIDCount> m_StreamedClasses{};
};

// Closes idle serialized files on the loading thread, then collects unused
// assets on the main thread while the loading thread waits.
class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    // Queued on the preload manager; the caller keeps the creation reference.
    static UnloadUnusedAssetsOperation* Create(bool includeManagedReferences);

    void Perform() override;
    void IntegrateMainThread() override;
    bool NoIntegrationWait() override { return false; }

private:
    explicit UnloadUnusedAssetsOperation(bool includeManagedReferences)
        : m_IncludeManagedReferences(includeManagedReferences)
    {
    }
    ~UnloadUnusedAssetsOperation() override = default;

    bool m_IncludeManagedReferences;
};
