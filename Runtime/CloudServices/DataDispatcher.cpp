#include "Runtime/CloudServices/DataDispatcher.h"

#include "Runtime/CloudServices/CloudClock.h"
#include "Runtime/CloudServices/CloudJobScheduler.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/PathUtility.h"
#include "Runtime/Utilities/Hash/Hash128.h"
#include "Runtime/Utilities/Hash/SpookyHash.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace RovedEngine::CloudWebService
{
namespace
{
constexpr uint32_t kRetryWithoutSchedule = 60;

int64_t Now()
{
    return GetCloudClock().WallSeconds();
}

std::string BlockId(const std::string& body)
{
    uint64_t hash1 = 0, hash2 = 0;
    SpookyHash128(body.data(), body.size(), &hash1, &hash2);
    return Hash128ToString(Hash128(hash1, hash2));
}
} // namespace

DataDispatcher::~DataDispatcher()
{
    Shutdown();
    ReleaseInFlight();
}

// ---- Main thread ----

bool DataDispatcher::Initialize(const std::string& archiveFolder, char* buffer, size_t bufferSize,
                                ICloudJobScheduler* scheduler, IRestClient* client)
{
    if (m_State.load() != kNotInitialized)
        return false;
    m_ArchiveFolder = archiveFolder;
    m_ReadBuffer = buffer;
    m_ReadBufferSize = bufferSize;
    m_Scheduler = scheduler;
    m_Client = client;
    m_InFlight = nullptr;
    m_Archived.Reset();
    m_Archived.archiveRoot = archiveFolder;
    m_OpenContainerName.clear();
    m_Client->SetDownloader(&m_Downloader);
    m_State.store(kStopped, std::memory_order_release);
    return true;
}

bool DataDispatcher::Start(const DispatchConfig* config)
{
    const uint32_t state = m_State.load();
    if (state == kNotInitialized)
        return false;
    if (state == kRunning)
        return true;
    m_Config = config;
    m_Client->SetURL(config->eventsURL);
    m_Client->SetRequestHeader("Accept", "*/*");
    m_Client->SetRequestHeader("Content-Type", "application/json");
    m_State.store(kRunning, std::memory_order_release);
    if (m_InFlight == nullptr)
        m_Scheduler->Schedule(DispatchNextJob, this);
    return true;
}

bool DataDispatcher::Stop()
{
    uint32_t running = kRunning;
    return m_State.compare_exchange_strong(running, kStopped);
}

bool DataDispatcher::Shutdown()
{
    return m_State.exchange(kNotInitialized) != kNotInitialized;
}

void DataDispatcher::ResetRetry()
{
    m_RetryIndex.store(0);
    if (m_Wait.load() != 0 && m_Config != nullptr && !m_Config->retrySchedule.empty())
        m_Wait.store(uint32_t(m_Config->retrySchedule[0]));
}

void DataDispatcher::Update()
{
    if (!IsRunning())
        return;
    if (m_SendRequested.exchange(false, std::memory_order_acq_rel))
        m_Client->Post();
    if (m_Client->NeedsPolling())
        m_Client->Poll();
    const uint32_t wait = m_Wait.load();
    if (wait != 0 && Now() - m_FailureTime.load() >= int64_t(wait))
    {
        m_Wait.store(0);
        m_Scheduler->Schedule(OnRetryTimerJob, this);
    }
}

void DataDispatcher::OnDownloadDone(RestDownloader& downloader)
{
    if (!IsRunning())
        return;
    const uint32_t status = m_Client->GetStatusCode();
    if (downloader.HasError() && (status < 400 || status > 499))
    {
        const std::vector<int32_t>& schedule = m_Config->retrySchedule;
        uint64_t index = m_RetryIndex.load();
        if (!schedule.empty() && index + 1 < schedule.size())
            m_RetryIndex.store(++index);
        m_FailureTime.store(Now());
        m_Wait.store(schedule.empty() ? kRetryWithoutSchedule : uint32_t(schedule[size_t(index)]));
        return;
    }
    // Delivered, or refused for good (4xx): the batch is done either way.
    m_Wait.store(0);
    m_RetryIndex.store(0);
    m_Scheduler->Schedule(OnBatchSentJob, this);
}

// ---- Scheduler thread: the producer's hand-over ----

void DataDispatcher::OnContainerOpened(SessionContainer& container)
{
    m_OpenContainerName = container.folderName;
}

void DataDispatcher::OnContainerReady(SessionContainer& container)
{
    m_OpenContainerName.clear();
    if (m_Idle.load() && !SendContainer(container))
        m_Idle.store(true);
}

// ---- Scheduler thread: batches ----

bool DataDispatcher::SendContainer(SessionContainer& container)
{
    if (!IsRunning())
        return false;
    m_Idle.store(false);
    container.inUse = true;
    container.heldByDispatcher = true;
    m_InFlight = &container;
    if (BuildBatch(container) != 0)
        return true;
    container.DeleteFolder(container.folderName);
    ReleaseInFlight();
    return false;
}

size_t DataDispatcher::BuildBatch(SessionContainer& container)
{
    size_t count = container.GetEvents().size();
    if (m_Config->maxEventsPerRequest != 0 && m_Config->maxEventsPerRequest < count)
        count = m_Config->maxEventsPerRequest;
    m_BatchCount = count;
    if (count == 0)
        return 0;
    if (!m_Config->eventsKey.empty())
    {
        m_Body = m_Config->jsonObjectForm ? container.BuildJsonObject(count, m_Config->headerKey, m_Config->eventsKey)
                                          : container.BuildLines(count, m_Config->headerKey);
    }
    else
    {
        m_Client->SetURL(container.group.empty() ? m_Config->eventsURL : m_Config->eventsURL + "/" + container.group);
        m_Body = container.GetEvents().front()->text;
        m_BatchCount = 1;
    }
    SetBatchHeaders();
    if (++m_ContinuousCount > m_Config->maxContinuousRequests && m_Config->maxContinuousRequests != 0 &&
        m_Config->continuousPause != 0)
    {
        m_ContinuousCount = 1;
        m_FailureTime.store(Now());
        m_Wait.store(m_Config->continuousPause);
    }
    else
    {
        SendRequest();
    }
    return size_t(m_BatchCount);
}

void DataDispatcher::SetHeaderNumber(const char* name, uint64_t value)
{
    m_Client->SetRequestHeader(name, Format("%lu", static_cast<unsigned long>(value)));
}

void DataDispatcher::SetBatchHeaders()
{
    m_Attempts = 0;
    SetHeaderNumber("event_count", m_BatchCount);
    m_Client->SetBody(m_Body.data(), m_Body.size());
    m_Client->SetRequestHeader("data_block_id", BlockId(m_Body));
    SetHeaderNumber("expired_session_dropped", m_ExpiredDropped);
    m_ExpiredDropped = 0;
}

void DataDispatcher::SendRequest()
{
    SetHeaderNumber("data_retry_count", ++m_Attempts);
    SetHeaderNumber("continuous_request", m_ContinuousCount);
    m_SendRequested.store(true, std::memory_order_release);
}

// Idle is only reported once nothing is left to send (DispatchNext), never
// between one container finishing and the next one being picked: a watcher
// of IsIdle would otherwise see the archive half processed.
void DataDispatcher::ReleaseInFlight()
{
    if (m_InFlight != nullptr)
        m_InFlight->Reset();
    m_InFlight = nullptr;
}

bool DataDispatcher::FinishInFlight()
{
    SessionContainer& container = *m_InFlight;
    if (container.DeleteFolder(container.folderName))
    {
        ReleaseInFlight();
        return true;
    }
    container.MarkSent(container.folderName);
    m_FailedDeletes[container.folderName] = 1;
    ReportDeleteFailed(container);
    return false;
}

void DataDispatcher::ReportDeleteFailed(SessionContainer& container)
{
    m_Body = container.BuildDeleteFailed(m_Config->headerKey, m_Config->eventsKey);
    m_BatchCount = 1;
    ReleaseInFlight();
    SetBatchHeaders();
    SendRequest();
}

void DataDispatcher::OnBatchSent()
{
    if (m_InFlight == nullptr)
    {
        DispatchNext();
        return;
    }
    SessionContainer& container = *m_InFlight;
    container.RemoveFirst(size_t(m_BatchCount));
    if (!IsRunning())
    {
        if (!container.GetEvents().empty())
            container.Save();
        else
            container.DeleteFolder(container.folderName);
        ReleaseInFlight();
        m_Idle.store(true);
        return;
    }
    if (BuildBatch(container) != 0)
        return;
    if (FinishInFlight())
        DispatchNext();
}

void DataDispatcher::OnRetryTimer()
{
    if (m_InFlight == nullptr || !IsRunning())
        return;
    if (IsExpired(m_InFlight->creationTime))
    {
        ++m_ExpiredDropped;
        if (FinishInFlight())
            DispatchNext();
        return;
    }
    SendRequest();
}

// ---- Scheduler thread: the archive ----

bool DataDispatcher::IsExpired(uint64_t creationTime) const
{
    const uint64_t now = uint64_t(Now());
    return creationTime > 0 && creationTime <= now &&
           now - creationTime > uint64_t(uint32_t(m_Config->archiveExpiry - 1));
}

bool DataDispatcher::DeleteArchived(const std::string& name)
{
    if (m_Archived.DeleteFolder(name))
    {
        m_FailedDeletes.erase(name);
        return true;
    }
    ++m_FailedDeletes[name];
    return false;
}

SessionContainer* DataDispatcher::FindArchivedContainer()
{
    for (int pass = 0; pass < 2; ++pass)
    {
        std::set<std::string> entries;
        ListPathChildren(m_ArchiveFolder.c_str(), 0, entries);
        if (entries.empty())
            return nullptr;
        for (const std::string& path : entries)
        {
            const std::string name = GetLastPathComponent(path);
            if (name == m_OpenContainerName)
                return nullptr;
            bool remove = m_FailedDeletes.count(name) != 0;
            if (!remove && IsExpired(strtoull(name.c_str(), nullptr, 10) / 100000))
            {
                ++m_ExpiredDropped;
                remove = true;
            }
            if (!remove && m_Archived.IsMarkedSent(name))
                remove = true;
            if (!remove)
            {
                m_Archived.Reset();
                if (m_Archived.Load(name, m_ReadBuffer, m_ReadBufferSize))
                    return &m_Archived;
                remove = true;
            }
            DeleteArchived(name);
        }
    }
    return nullptr;
}

void DataDispatcher::DispatchNext()
{
    while (m_InFlight == nullptr && IsRunning())
    {
        SessionContainer* archived = FindArchivedContainer();
        if (archived == nullptr)
            break;
        SendContainer(*archived);
    }
    if (m_InFlight == nullptr)
    {
        m_Idle.store(true);
        m_ContinuousCount = 0;
    }
}

void DataDispatcher::DispatchNextJob(void* self)
{
    static_cast<DataDispatcher*>(self)->DispatchNext();
}

void DataDispatcher::OnBatchSentJob(void* self)
{
    static_cast<DataDispatcher*>(self)->OnBatchSent();
}

void DataDispatcher::OnRetryTimerJob(void* self)
{
    static_cast<DataDispatcher*>(self)->OnRetryTimer();
}
} // namespace RovedEngine::CloudWebService
