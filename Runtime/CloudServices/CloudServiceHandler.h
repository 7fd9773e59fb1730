#pragma once

#include "Runtime/CloudServices/CloudJobScheduler.h"
#include "Runtime/CloudServices/DataDispatcher.h"
#include "Runtime/CloudServices/DataProducer.h"
#include "Runtime/CloudServices/RestClient.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace RovedEngine::CloudWebService
{
enum ServiceKind : int32_t
{
    kServiceUnknown = 0,
    kServiceAnalytics = 1,
    kServiceEditorAnalytics = 2,
    kServiceKindCount = 3,
};
// "UnknownType", "Analytics", "EditorAnalytics"; null outside the table.
const char* GetServiceName(int32_t kind);

class CloudServiceHandler;

// One asynchronous file read; the listener sees it with the file's content.
struct FileLoadRequest
{
    std::string name;
    CloudServiceHandler* handler = nullptr;
    std::atomic<int32_t> references{1};
};

class ICloudServiceHandlerListener
{
public:
    // A queued download finished: etag is the response's "ETag" (empty when none),
    // changed is false only when it equals the request's "If-None-Match".
    virtual void OnConfigDownloaded(const std::string& name, const std::string& etag, bool changed,
                                    uint32_t status) = 0;
    // Arrives on the handler's scheduler thread.
    virtual void OnFileLoaded(const FileLoadRequest& request, const std::string& content, bool ok) = 0;
    virtual ~ICloudServiceHandlerListener() = default;
};

// The engine side of one cloud service: its folders, its job scheduler, the event
// store and dispatcher, and the downloads and files of the service. Main thread,
// except the file-read jobs.
class CloudServiceHandler
{
public:
    CloudServiceHandler();
    ~CloudServiceHandler();
    CloudServiceHandler(const CloudServiceHandler&) = delete;
    CloudServiceHandler& operator=(const CloudServiceHandler&) = delete;

    void SetKind(int32_t kind);
    int32_t GetKind() const { return m_Kind; }
    const std::string& GetServiceName() const { return m_ServiceName; }
    const std::string& GetServiceFolder() const { return m_ServiceFolder; }
    const std::string& GetArchiveFolder() const { return m_ArchiveFolder; }
    bool IsRunning() const { return m_Running; }

    bool Start(const std::string& projectId);
    bool Stop();
    // Drops a reference; the last one stops and destroys the handler.
    void Release();
    void SetListener(ICloudServiceHandlerListener* listener) { m_Listener = listener; }

    bool StartSession(const std::string& header, uint32_t maxEvents, uint32_t flushTimeoutSeconds);
    bool PauseSession(bool finishCurrent);
    bool StopSession();
    bool QueueEvent(DataEvent* event);
    bool StartDispatcher(const DispatchConfig& config, const WWWRestHeaderMap& headers);
    bool StopDispatcher();
    void ResetRetry();

    // Queues a download of the URL into the service's file of that name; downloads
    // run one after the other. False when not running or the file cannot be prepared.
    bool DownloadFile(const std::string& name, const std::string& url, const WWWRestHeaderMap* headers);
    bool SaveFile(const std::string& name, const void* data, size_t size);
    bool LoadFile(const std::string& name, std::string& content);
    bool LoadFileAsync(const std::string& name);
    size_t GetQueuedDownloads() const { return m_Downloads.size(); }
    const DataDispatcher& GetDispatcher() const { return m_Dispatcher; }

    // Per-frame work; true when the handler wants no more frames.
    bool Update();

private:
    void BuildFolders();
    void PollDownloads();
    bool ReadServiceFile(const std::string& name, std::string& content) const;
    static void LoadFileJob(void* data);

    int32_t m_Kind = kServiceUnknown;
    std::string m_ProjectId;
    std::string m_ServiceName;
    std::string m_ServiceFolder;
    std::string m_ArchiveFolder;
    DispatchConfig m_DispatchConfig;
    CloudJobScheduler m_Scheduler;
    DataProducer m_Producer;
    WWWRestClient m_Client;
    DataDispatcher m_Dispatcher;
    std::vector<char> m_ReadBuffer;
    bool m_Running = false;
    std::atomic<int32_t> m_References{1};
    std::vector<std::unique_ptr<WebFileDownloader>> m_Downloads;
    ICloudServiceHandlerListener* m_Listener = nullptr;
};
} // namespace RovedEngine::CloudWebService
