#pragma once

#include "Runtime/CloudServices/DataProducer.h"
#include "Runtime/CloudServices/RestClient.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace RovedEngine::CloudWebService
{
// How the events of one service are cut into requests and retried.
struct DispatchConfig
{
    bool jsonObjectForm = true;
    // 0: no limit.
    uint32_t maxEventsPerRequest = 1;
    // Seconds; 0: archived sessions never expire.
    uint32_t archiveExpiry = 2592000;
    // 0: no limit.
    uint32_t maxContinuousRequests = 20;
    // Seconds; 0: no pause.
    uint32_t continuousPause = 60;
    std::string headerKey = "header";
    // Empty: each event goes alone to "<events URL>/<group>".
    std::string eventsKey = "events";
    std::string eventsURL;
    std::vector<int32_t> retrySchedule;
};

// Sends finished session containers as batches to the events endpoint, removes
// what was delivered, retries failures on a schedule, throttles long runs, and
// when idle sends or expires the sessions left in the archive. Container and
// archive work runs on the scheduler's thread; Update and the request's
// completion on the main thread.
class DataDispatcher final : public IDataProducerListener, public IRestDownloaderListener
{
public:
    DataDispatcher() : m_Downloader(this) {}
    ~DataDispatcher() override;
    DataDispatcher(const DataDispatcher&) = delete;
    DataDispatcher& operator=(const DataDispatcher&) = delete;

    // The buffer (its owner's, kept alive while this runs) takes archived event
    // files piece by piece.
    bool Initialize(const std::string& archiveFolder, char* buffer, size_t bufferSize, ICloudJobScheduler* scheduler,
                    IRestClient* client);
    bool Start(const DispatchConfig* config);
    bool Stop();
    bool Shutdown();
    void ResetRetry();
    // Main thread, each frame: polls the request and fires the retry timer.
    void Update();

    void OnContainerOpened(SessionContainer& container) override;
    void OnContainerReady(SessionContainer& container) override;
    void OnDownloadDone(RestDownloader& downloader) override;

    bool IsIdle() const { return m_Idle.load(std::memory_order_acquire); }
    uint32_t GetWait() const { return m_Wait.load(std::memory_order_acquire); }
    bool IsRunning() const { return m_State.load(std::memory_order_acquire) == kRunning; }

private:
    enum State : uint32_t
    {
        kNotInitialized = 0,
        kRunning = 1,
        kStopped = 3,
    };

    bool SendContainer(SessionContainer& container);
    size_t BuildBatch(SessionContainer& container);
    void SetBatchHeaders();
    void SendRequest();
    void ReleaseInFlight();
    // Deletes the finished container's folder; false (and a report sent) when it stays.
    bool FinishInFlight();
    void ReportDeleteFailed(SessionContainer& container);
    bool IsExpired(uint64_t creationTime) const;
    bool DeleteArchived(const std::string& name);
    SessionContainer* FindArchivedContainer();
    void DispatchNext();
    void OnBatchSent();
    void OnRetryTimer();
    void SetHeaderNumber(const char* name, uint64_t value);

    static void DispatchNextJob(void* self);
    static void OnBatchSentJob(void* self);
    static void OnRetryTimerJob(void* self);

    // Written on the main thread, read by the scheduler's jobs.
    std::atomic<uint32_t> m_State{kNotInitialized};
    const DispatchConfig* m_Config = nullptr;
    std::string m_ArchiveFolder;
    ICloudJobScheduler* m_Scheduler = nullptr;
    std::string m_OpenContainerName;
    std::atomic<bool> m_Idle{true};
    char* m_ReadBuffer = nullptr;
    size_t m_ReadBufferSize = 0;
    uint64_t m_BatchCount = 0;
    uint32_t m_Attempts = 0;
    // The retry fields are shared by the main thread and the scheduler's thread.
    std::atomic<uint64_t> m_RetryIndex{0};
    std::atomic<int64_t> m_FailureTime{0};
    std::atomic<uint32_t> m_Wait{0};
    // The scheduler's thread prepares a request, the main thread starts it: the
    // client is only touched by one thread at a time.
    std::atomic<bool> m_SendRequested{false};
    uint32_t m_ContinuousCount = 0;
    uint32_t m_ExpiredDropped = 0;
    IRestClient* m_Client = nullptr;
    RestDownloader m_Downloader;
    std::string m_Body;
    SessionContainer* m_InFlight = nullptr;
    SessionContainer m_Archived;
    std::map<std::string, int32_t> m_FailedDeletes;
};
} // namespace RovedEngine::CloudWebService
