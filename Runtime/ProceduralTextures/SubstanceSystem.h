#pragma once

#include "External/Platform/Semaphore.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Loading/LoadingServices.h"
#include "Runtime/ProceduralTextures/SubstanceTypes.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ProceduralKit
{
struct EngineContext;
struct ImageDescription;
struct OutputImage;
} // namespace ProceduralKit
class ProceduralMaterial;

// Message kinds of the queues.
enum SubstanceMessageKind : int32_t
{
    kSubstanceMessageHandleMaterial = 0,
    kSubstanceMessageReleaseState = 1,
    kSubstanceMessageError = 2,
    kSubstanceMessageLinkPending = 3,
    kSubstanceMessageNothing = 4,
    kSubstanceMessageEnableGeneration = 5,
    kSubstanceMessageGenerate = 6,
    kSubstanceMessageQueueMaterial = 7,
    kSubstanceMessageAddToLinkList = 8,
    kSubstanceMessageApplyAndQueue = 9,
    kSubstanceMessageReleaseHandle = 10,
    kSubstanceMessageApplyState = 11,
    kSubstanceMessageOutputReady = 12,
    kSubstanceMessageWaitFence = 13,
    kSubstanceMessageGenerationSkipped = 14,
};

struct SubstanceMessage
{
    int32_t kind = kSubstanceMessageNothing;
    ProceduralMaterialState* state = nullptr;
    ProceduralKit::EngineHandle* engineHandle = nullptr;
    int32_t materialID = 0;
    int32_t textureID = 0;
    uint32_t code = 0;
    std::string text;
    SubstanceOutputImage image;
    uint32_t fence = 0;
    bool restored = false; // an output read back from the cache, not computed
};

// Progress of SubstanceSystem::WaitForQueue.
struct SubstanceProgress
{
    float* output = nullptr;
    float scale = 1;
    float done = 0;
    float total = 0;
};

// The process-wide queue of procedural work: materials hand copies of their state
// to it; a processing thread links packages and runs generation passes with the
// kit's engine; finished outputs come back to the main thread and are uploaded
// into their textures, at most 40 materials per frame.
//
// The player never creates one (GetSubstanceSystem stays null there); tools and
// tests create it, install it and start its processing thread.
class SubstanceSystem : public ISubstanceSystem
{
public:
    static constexpr size_t kMaxMaterialsPerUpdate = 40;

    SubstanceSystem();
    ~SubstanceSystem() override;
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    // ISubstanceSystem (the loading operations' view).
    bool IsBusy() override { return IsProcessing(); }
    void Integrate(int32_t flags) override { Update(flags != 0); }

    // The thread that consumes request batches: waits on the wake semaphore,
    // handles the batch and clears the busy flag.
    void StartProcessingThread();
    void StopProcessingThread();

    // ---- Main thread ----
    void QueueSubstance(ProceduralMaterial& material, bool release);
    bool QueueLink(ProceduralMaterial& material);
    void Update(bool skipAnimation);
    bool IsProcessing() const;
    void WaitForQueue(SubstanceProgress* progress);
    void AddAnimatedMaterial(ProceduralMaterial& material);
    void RemoveAnimatedMaterial(int32_t materialID);
    void NotifyMaterialDestroyed(ProceduralKit::EngineHandle* handle, int32_t materialID);
    void SetInputValue(ProceduralMaterial& material, SubstanceInput& input, const SubstanceValue& value);
    // Posts a message to the main thread (kind 0 and 5 are the queue owner's).
    void PostRequest(SubstanceMessage message);

    // ---- Either thread ----
    void ReportError(const std::string& text, int32_t materialID, uint32_t code);
    void MakeLinkedDataCurrent(SubstanceLinkedData* linked);
    void ForgetLinkedData(SubstanceLinkedData* linked);
    void ReleaseEngineHandle(ProceduralKit::EngineHandle* handle);
    void TakeRestoredOutputs(SubstanceOutputMap& restored);
    static void* OnMalloc(size_t size, size_t alignment);
    void ProcessMessages(std::vector<SubstanceMessage>& queue);
    // Processing side: asks the main thread for a texture input's pixels and waits
    // until its Update served them (false when the queue stops meanwhile).
    bool RequestTextureInput(int32_t materialID, int32_t textureID, Image& destination);

    ProceduralKit::EngineContext* GetEngineContext() const { return m_EngineContext; }
    // Linked UID -> output of the current pass (the engine's deliveries are matched to it).
    std::map<uint32_t, ProceduralOutputInfo>& GetPendingOutputs() { return m_PendingOutputs; }
    SubstanceOutputMap& GetGeneratedOutputs() { return m_GeneratedOutputs; }
    ProceduralMaterialState* GetCurrentState() const { return m_CurrentState; }

    void SetProcessorUsage(int32_t usage) { m_ProcessorUsage = usage; }
    // The engine's 120-byte resource record for a budget (exposed for checks).
    void BuildResourceRecord(uint64_t budget, uint8_t record[120]) const;
    // The CPU count the record is built for (GetCPUCount unless set).
    void SetProcessorCountForRecord(int32_t count) { m_ProcessorCount = count; }

    // Counters, for tools and tests.
    int32_t GetQueuedMessageCount() const { return m_QueuedMessages.load(); }
    int32_t GetOutputsPending() const { return m_OutputsPending.load(); }
    size_t GetReadyMaterialCount() const { return m_ReadyOutputs.size(); }
    const std::vector<SubstanceMessage>& GetRequestQueue() const { return m_RequestQueue; }
    // Lets tests play the processing side of a result without a computation.
    void PostOutputReady(int32_t materialID, int32_t textureID, const SubstanceOutputImage& image);
    // Called for every message handled on the main thread (tools print them).
    void SetMessageListener(void (*listener)(void* user, const SubstanceMessage& message), void* user)
    {
        m_Listener = listener;
        m_ListenerUser = user;
    }

private:
    void ProcessingThreadMain();
    void PostToRequestQueue(SubstanceMessage message);
    void PostToResultQueue(SubstanceMessage message);
    void AcquireResultLock();
    void ReleaseResultLock();
    void ServeTextureInputRequest();
    void IntegrateReadyOutputs();
    void UpdateAnimatedMaterials();

    void LinkPendingMaterials();
    void GenerateState(ProceduralMaterialState* state);
    void ReleaseState(ProceduralMaterialState* state);
    ProceduralMaterial* ApplyStateToMaterial(ProceduralMaterialState* state);
    void ApplyMemoryBudget(SubstanceLinkedData* linked, bool large);
    void DestroyState(ProceduralMaterialState* state);
    ProceduralMaterialState* CopyMaterialState(ProceduralMaterial& material);

    // Kit callbacks.
    static void* OnEngineAllocate(void* user, size_t size, size_t alignment);
    static void OnEngineDeliver(void* user, ProceduralKit::EngineHandle* handle, uint32_t uid,
                                const ProceduralKit::OutputImage& image);
    static bool OnEngineRequestImage(void* user, ProceduralKit::EngineHandle* handle,
                                     ProceduralKit::ImageDescription& description);

    ProceduralKit::EngineContext* m_EngineContext = nullptr;
    ThreadID m_MainThread;
    std::atomic<bool> m_ProcessingThreadRuns{false};
    std::thread m_ProcessingThread;
    std::atomic<bool> m_StopRequested{false};
    std::atomic<int32_t> m_LoadCounter{0};
    std::map<uint32_t, ProceduralOutputInfo> m_PendingOutputs;
    Semaphore m_WakeSemaphore;
    Semaphore m_LockSemaphore;
    std::atomic<int32_t> m_QueuedMessages{0};
    std::atomic<int32_t> m_ProcessingBusy{0};
    std::vector<SubstanceMessage> m_RequestQueue;
    std::vector<SubstanceMessage> m_BatchQueue;
    std::vector<SubstanceMessage> m_ResultQueue;
    std::atomic<int32_t> m_ResultLock{0};
    std::atomic<int32_t> m_LockWaiter{0};
    std::atomic<int32_t> m_LinkRequests{0};
    std::vector<ProceduralMaterialState*> m_LinkList; // processing thread
    std::atomic<int32_t> m_LinkListLength{0};         // read by WaitForQueue
    ProceduralMaterialState* m_CurrentState = nullptr;
    SubstanceOutputMap m_GeneratedOutputs;
    std::set<int32_t> m_RestoredTextures; // of the current pass
    struct ReadyOutput
    {
        int32_t textureID;
        SubstanceOutputImage image;
    };
    std::map<int32_t, std::vector<ReadyOutput>> m_ReadyOutputs; // by material ID, ascending
    std::atomic<int32_t> m_OutputsPending{0};
    std::atomic<int32_t> m_FencesPending{0};
    std::atomic<int32_t> m_GenerationEnabled{0};
    // The texture-input request: raised by the processing thread, served on the main thread.
    int32_t m_RequestMaterialID = 0;
    int32_t m_RequestTextureID = 0;
    Image* m_RequestImage = nullptr;
    std::atomic<int32_t> m_RequestFlag{0};
    std::vector<int32_t> m_AnimatedMaterials;
    std::atomic<SubstanceLinkedData*> m_BudgetOwner{nullptr};
    int32_t m_ProcessorUsage = 0;
    int32_t m_ProcessorCount = 0;
    std::atomic<bool> m_Waiting{false};
    std::mutex m_HandleMaterialsMutex; // a linked record may go on either thread
    std::map<ProceduralKit::EngineHandle*, std::set<int32_t>> m_HandleMaterials;
    void (*m_Listener)(void*, const SubstanceMessage&) = nullptr;
    void* m_ListenerUser = nullptr;
};

// The installed system when it is this queue; null otherwise (always in the player).
SubstanceSystem* GetProceduralSubstanceSystem();
