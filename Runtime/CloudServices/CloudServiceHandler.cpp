#include "Runtime/CloudServices/CloudServiceHandler.h"

#include "Runtime/CloudServices/CloudWebServicesManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Folders.h"
#include "Runtime/Files/PathUtility.h"

namespace RovedEngine::CloudWebService
{
namespace
{
constexpr const char* kServiceNames[kServiceKindCount] = {"UnknownType", "Analytics", "EditorAnalytics"};
constexpr size_t kReadBufferSize = 2048;
} // namespace

const char* GetServiceName(int32_t kind)
{
    return kind >= 0 && kind < kServiceKindCount ? kServiceNames[kind] : nullptr;
}

CloudServiceHandler::CloudServiceHandler() = default;

CloudServiceHandler::~CloudServiceHandler()
{
    Stop();
    if (CloudWebServicesManager* manager = GetCloudWebServicesManager())
        manager->Forget(*this);
}

void CloudServiceHandler::SetKind(int32_t kind)
{
    m_Kind = kind;
    const char* name = CloudWebService::GetServiceName(kind);
    m_ServiceName = name != nullptr ? name : "";
}

// ---------------------------------------------------------------------------
// Start and stop

void CloudServiceHandler::BuildFolders()
{
    std::string root = GetPersistentDataPath();
    if (root.empty())
        root = GetTemporaryCachePath();
    m_ServiceFolder =
        Format("%s%c%s%c%s%c%s", root.c_str(), '/', "Roved", '/', m_ProjectId.c_str(), '/', m_ServiceName.c_str());
    m_ArchiveFolder = JoinPath(m_ServiceFolder, "ArchivedEvents");
    if (!IsPathDirectory(m_ArchiveFolder.c_str()))
        CreateDirectoryRecursive(m_ArchiveFolder);
}

bool CloudServiceHandler::Start(const std::string& projectId)
{
    if (m_Running)
        return false;
    m_ProjectId = projectId;
    BuildFolders();
    m_Scheduler.Start();
    m_ReadBuffer.assign(kReadBufferSize, '\0');
    m_Producer.Initialize(m_ArchiveFolder, &m_Scheduler);
    m_Dispatcher.Initialize(m_ArchiveFolder, m_ReadBuffer.data(), m_ReadBuffer.size(), &m_Scheduler, &m_Client);
    m_Producer.SetListener(&m_Dispatcher);
    if (CloudWebServicesManager* manager = GetCloudWebServicesManager())
        manager->AddToUpdates(*this);
    m_Running = true;
    return true;
}

bool CloudServiceHandler::Stop()
{
    if (!m_Running)
        return false;
    m_Running = false;
    if (CloudWebServicesManager* manager = GetCloudWebServicesManager())
        manager->RemoveFromUpdates(*this);
    m_Producer.Shutdown();
    m_Dispatcher.Shutdown();
    // Jobs still queued run here and find the producer and dispatcher shut down.
    m_Scheduler.Stop();
    m_ReadBuffer.clear();
    m_ReadBuffer.shrink_to_fit();
    m_Downloads.clear();
    return true;
}

void CloudServiceHandler::Release()
{
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    Stop();
    delete this;
}

// ---------------------------------------------------------------------------
// Sessions and dispatching

bool CloudServiceHandler::StartSession(const std::string& header, uint32_t maxEvents, uint32_t flushTimeoutSeconds)
{
    return m_Producer.Start(header, maxEvents, flushTimeoutSeconds);
}

bool CloudServiceHandler::PauseSession(bool finishCurrent)
{
    return m_Producer.Pause(finishCurrent);
}

bool CloudServiceHandler::StopSession()
{
    return m_Producer.Stop();
}

bool CloudServiceHandler::QueueEvent(DataEvent* event)
{
    return m_Producer.AddEvent(event);
}

bool CloudServiceHandler::StartDispatcher(const DispatchConfig& config, const WWWRestHeaderMap& headers)
{
    // A running dispatcher keeps its configuration (its start changes nothing),
    // and the scheduler's thread reads it meanwhile: it is replaced only while
    // the dispatcher is stopped.
    if (m_Dispatcher.IsRunning())
        return true;
    m_DispatchConfig = config;
    m_Client.ReplaceRequestHeaders(headers);
    return m_Dispatcher.Start(&m_DispatchConfig);
}

bool CloudServiceHandler::StopDispatcher()
{
    return m_Dispatcher.Stop();
}

void CloudServiceHandler::ResetRetry()
{
    m_Dispatcher.ResetRetry();
}

// ---------------------------------------------------------------------------
// Downloads

bool CloudServiceHandler::DownloadFile(const std::string& name, const std::string& url, const WWWRestHeaderMap* headers)
{
    if (!m_Running)
        return false;
    auto download = std::make_unique<WebFileDownloader>();
    download->GetClient().SetURL(url);
    download->SetName(name);
    if (!download->RestFileDownloader::SetFilePath(m_ServiceFolder + "/" + name))
        return false;
    if (headers != nullptr)
        download->GetClient().ReplaceRequestHeaders(*headers);
    m_Downloads.push_back(std::move(download));
    if (m_Downloads.size() == 1)
        m_Downloads.front()->GetClient().Get();
    return true;
}

void CloudServiceHandler::PollDownloads()
{
    if (m_Downloads.empty())
        return;
    WebFileDownloader& download = *m_Downloads.front();
    WWWRestClient& client = download.GetClient();
    client.Poll();
    if (!download.IsDone())
        return;
    const std::string* etag = client.GetResponseHeader("ETag");
    const std::string* asked = client.GetRequestHeader("If-None-Match");
    download.SetEtag(etag != nullptr ? *etag : std::string(), asked == nullptr || etag == nullptr || *asked != *etag);
    if (m_Listener != nullptr)
        m_Listener->OnConfigDownloaded(download.GetName(), download.GetEtag(), download.IsChanged(),
                                       client.GetStatusCode());
    // The listener may have stopped the handler (the list is then empty).
    if (m_Downloads.empty())
        return;
    m_Downloads.erase(m_Downloads.begin());
    if (!m_Downloads.empty())
        m_Downloads.front()->GetClient().Get();
}

// ---------------------------------------------------------------------------
// Files

bool CloudServiceHandler::SaveFile(const std::string& name, const void* data, size_t size)
{
    if (!m_Running)
        return false;
    RestFileDownloader writer;
    if (!writer.SetFilePath(m_ServiceFolder + "/" + name))
        return false;
    writer.OnData(data, size);
    writer.OnSuccess();
    return writer.GetBytesWritten() == size;
}

bool CloudServiceHandler::LoadFile(const std::string& name, std::string& content)
{
    if (!m_Running)
        return false;
    return ReadServiceFile(name, content);
}

bool CloudServiceHandler::ReadServiceFile(const std::string& name, std::string& content) const
{
    content.clear();
    return ReadPathText(content, (m_ServiceFolder + "/" + name).c_str()) && !content.empty();
}

bool CloudServiceHandler::LoadFileAsync(const std::string& name)
{
    if (!m_Running)
        return false;
    auto* request = new FileLoadRequest;
    request->name = name;
    request->handler = this;
    return m_Scheduler.Schedule(&LoadFileJob, request);
}

void CloudServiceHandler::LoadFileJob(void* data)
{
    auto* request = static_cast<FileLoadRequest*>(data);
    CloudServiceHandler& handler = *request->handler;
    std::string content;
    // A job left at Stop runs on the stopping thread and still reads.
    const bool ok = handler.ReadServiceFile(request->name, content);
    if (handler.m_Listener != nullptr)
        handler.m_Listener->OnFileLoaded(*request, content, ok);
    if (request->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete request;
}

// ---------------------------------------------------------------------------
// Frames

bool CloudServiceHandler::Update()
{
    if (!m_Running || m_Kind == kServiceEditorAnalytics)
        return true;
    PollDownloads();
    m_Producer.Update();
    m_Dispatcher.Update();
    return false;
}
} // namespace RovedEngine::CloudWebService
