#include "Runtime/WebRequest/RovedWebRequest.h"

#include "Classes/WWWConnection/WWWConnection.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Utilities/URLForLog.h"
#include "Runtime/WebRequest/WWWBundleStream.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"

#include <algorithm>
#include <mutex>

const char* const kRovedVersionHeader = "X-Roved-Version";
const char* const kRovedVersionValue = "5.4.1f1";

void RegisterWebRequestInternalCalls();

namespace
{
// The script calls of web requests come wherever web requests are linked.
[[maybe_unused]] const bool gWebRequestInternalCallsAdded =
    (AddModuleInternalCalls(&RegisterWebRequestInternalCalls), true);

constexpr int32_t kWebRequestWorkerCount = 16;
constexpr uint64_t kWebRequestWorkerTempSize = 32768;

std::atomic<bool> gWebRequestInitialized{false};
std::atomic<JobSystemQueue*> gWebRequestJobs{nullptr};
std::recursive_mutex gLiveRequestsMutex;
std::list<RovedWebRequest*> gLiveRequests;

void CompleteWebRequestOperation(void* userData)
{
    auto* operation = static_cast<AsyncOperation*>(userData);
    operation->InvokeCoroutine();
    operation->Release();
}
} // namespace

// ---- Module ----

void CreateWebRequestJobQueue()
{
    if (gWebRequestJobs.load() != nullptr)
        return;
    // Finished requests post their completion there from the workers: it must
    // exist before the first one does.
    GetBackgroundJobQueue();
    auto* queue = new JobSystemQueue(kWebRequestWorkerCount, kWebRequestWorkerTempSize, -1, 0, "RovedWebRequestJobs",
                                     "Worker Thread");
    JobSystemQueue* expected = nullptr;
    if (!gWebRequestJobs.compare_exchange_strong(expected, queue))
    {
        queue->Shutdown();
        delete queue;
    }
}

JobSystemQueue* GetWebRequestJobQueue()
{
    return gWebRequestJobs.load();
}

void InitializeWebRequestModule()
{
    if (gWebRequestInitialized.exchange(true))
        return;
    GetGlobalCallbacks().initializedEngineGraphics.Register(&CreateWebRequestJobQueue);
}

void ShutdownWebRequestModule()
{
    if (!gWebRequestInitialized.load())
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(gLiveRequestsMutex);
        for (RovedWebRequest* request : gLiveRequests)
        {
            if (request->GetState() == RovedWebRequest::kStateInFlight)
                request->Abort();
        }
    }
    // The transfers' threads still end what the aborts (and the last finishes) left.
    WebConnectionWaitForTransfers();
    GetGlobalCallbacks().initializedEngineGraphics.Unregister(&CreateWebRequestJobQueue);
    WWWBundleStream::CleanupAll();
    if (JobSystemQueue* queue = gWebRequestJobs.exchange(nullptr))
    {
        queue->Shutdown();
        delete queue;
    }
    gWebRequestInitialized.store(false);
}

bool IsWebRequestModuleInitialized()
{
    return gWebRequestInitialized.load();
}

namespace
{
void RegisterWebRequestCallbacks(EngineModuleCallbacks& block)
{
    block.moduleCreate.Register(&InitializeWebRequestModule);
    block.moduleShutdown.Register(&ShutdownWebRequestModule);
}
} // namespace

void RegisterWebRequestModule()
{
    SetEngineModuleRegistration(EngineModule::WebRequest, &RegisterWebRequestCallbacks);
}

// ---- Request ----

RovedWebRequest* RovedWebRequest::Create()
{
    if (!gWebRequestInitialized.load())
    {
        // Logged as fatal, which reports but does not end the process: the caller
        // gets no request.
        LogMessage("Cannot create web request without initializing the system", kLogModeFatalError);
        return nullptr;
    }
    auto* request = new RovedWebRequest();
    std::lock_guard<std::recursive_mutex> lock(gLiveRequestsMutex);
    gLiveRequests.push_back(request);
    request->m_LiveEntry = std::prev(gLiveRequests.end());
    return request;
}

RovedWebRequest::RovedWebRequest() = default;

void RovedWebRequest::SetAsyncOperation(RovedWebRequestAsyncOperation* operation)
{
    m_AsyncOperation = operation;
}

RovedWebRequest::~RovedWebRequest()
{
    {
        std::lock_guard<std::recursive_mutex> lock(gLiveRequestsMutex);
        gLiveRequests.erase(m_LiveEntry);
    }
    if (m_Upload != nullptr)
        m_Upload->Release();
    if (m_Download != nullptr)
        m_Download->Release();
}

void RovedWebRequest::Release()
{
    if (!m_RefCount.Release())
        return;
    m_Transport.Abort();
    delete this;
}

uint32_t RovedWebRequest::SetUploadHandler(UploadHandler* handler)
{
    if (GetState() != kStateCreated)
        return kWebErrorCannotModifyRequest;
    if (handler != nullptr)
        handler->Retain();
    if (m_Upload != nullptr)
        m_Upload->Release();
    m_Upload = handler;
    return kWebErrorOK;
}

uint32_t RovedWebRequest::SetDownloadHandler(DownloadHandler* handler)
{
    if (GetState() != kStateCreated)
        return kWebErrorCannotModifyRequest;
    if (handler != nullptr)
        handler->Retain();
    if (m_Download != nullptr)
        m_Download->Release();
    m_Download = handler;
    return kWebErrorOK;
}

uint32_t RovedWebRequest::Begin()
{
    if (GetState() != kStateCreated)
        return kWebErrorAlreadyTransmitted;
    JobSystemQueue* queue = gWebRequestJobs.load();
    if (queue == nullptr)
    {
        // Before the engine's graphics start there is nowhere to run: the request
        // fails rather than waiting forever.
        m_ErrorCode.store(kWebErrorUnknown);
        m_State.store(kStateFailed, std::memory_order_release);
        ErrorString("Cannot begin a web request before the web request jobs exist");
        return kWebErrorOK;
    }
    m_State.store(kStateInFlight, std::memory_order_release);
    Retain();
    queue->QueueJob(m_JobFence, &RovedWebRequest::ExecuteJob, this, kJobQueueImmediate);
    return kWebErrorOK;
}

void RovedWebRequest::WaitForJob()
{
    while (GetState() == kStateInFlight)
        ThreadSleep(0.001);
}

int64_t RovedWebRequest::GetResponseCode() const
{
    if (!IsDone())
        return -1;
    const StatusHelper* last = GetLastResponse();
    return last != nullptr ? last->GetStatusCode() : 0;
}

std::string RovedWebRequest::GetErrorMessage() const
{
    if (GetState() != kStateFailed)
        return std::string();
    const char* message = GetWebRequestErrorMessage(GetErrorCode());
    return message != nullptr ? std::string(message) : std::string();
}

std::string RovedWebRequest::GetFailureDetail() const
{
    return GetState() == kStateFailed ? m_FailureDetail : std::string();
}

const StatusHelper* RovedWebRequest::GetLastResponse() const
{
    // The job only appends, and publishes the count after the record exists.
    const size_t count = GetResponseCount();
    if (count == 0)
        return nullptr;
    auto it = m_Responses.begin();
    std::advance(it, count - 1);
    return &*it;
}

float RovedWebRequest::GetUploadProgress() const
{
    switch (GetState())
    {
    case kStateCreated:
        return -1.0f;
    case kStateInFlight:
        return m_Upload != nullptr ? m_Upload->GetProgress() : 0.0f;
    default:
        return 1.0f;
    }
}

float RovedWebRequest::GetDownloadProgress() const
{
    switch (GetState())
    {
    case kStateCreated:
        return -1.0f;
    case kStateInFlight:
        return m_Download != nullptr ? m_Download->GetProgress() : 0.0f;
    default:
        return 1.0f;
    }
}

// ---- The job ----

void RovedWebRequest::ExecuteJob(void* self)
{
    auto* request = static_cast<RovedWebRequest*>(self);
    request->Execute();
    request->Release();
}

void RovedWebRequest::Execute()
{
    uint32_t result = Prepare();
    for (;;)
    {
        m_ErrorCode.store(result, std::memory_order_release);
        if (result != kWebErrorOK)
            break;
        const StatusHelper* last = GetLastResponse();
        if (last != nullptr && last->IsFinalStatus())
            break;
        result = SendOnce();
        m_ErrorCode.store(result, std::memory_order_release);
        if (result > kWebErrorNoTransferNeeded)
            break;
        result = ProcessResponse();
    }
    Finish();
}

uint32_t RovedWebRequest::Prepare()
{
    if (m_Upload != nullptr)
    {
        m_Upload->Rewind();
        if (m_Headers.GetHeader("Content-Type") == nullptr)
        {
            const std::string& type = m_Upload->GetContentType();
            m_Headers.SetHeader("Content-Type", type.empty() ? "application/octet-stream" : type);
        }
    }
    m_Headers.SetHeaderUnchecked(kRovedVersionHeader, kRovedVersionValue);
    if (m_Download != nullptr)
    {
        const uint32_t answer = m_Download->CheckBeforeSend();
        if (answer != 0)
            return answer;
    }
    return m_Transport.GetErrorCode();
}

uint32_t RovedWebRequest::SendOnce()
{
    UploadHandler* upload = m_SendBody ? m_Upload : nullptr;
    if (upload != nullptr)
        upload->Rewind();
    m_Responses.emplace_back();
    m_ResponseCount.store(m_Responses.size(), std::memory_order_release);
    return m_Transport.SendAndWait(m_URL, m_TransferHint, m_Method, m_CustomMethod, &m_Headers, upload, m_Download,
                                   &m_Responses.back());
}

uint32_t RovedWebRequest::ProcessResponse()
{
    StatusHelper& last = m_Responses.back();
    last.SetStatusCode(m_Transport.GetStatusCode());
    const int64_t status = last.GetStatusCode();
    if (last.IsRedirectStatus())
    {
        const uint32_t counted = m_Redirects.OnRedirectStatus(status);
        if (counted > kWebErrorNoTransferNeeded)
            return counted;
        // An empty Location names no target, as a missing one does (the
        // connection below reads it the same way).
        const std::string* location = last.GetHeaders().GetHeader("Location");
        if (location == nullptr || location->empty())
            return kWebErrorInvalidRedirect;
        const std::string previous = m_URL;
        m_URL = WebConnectionRedirectURL(previous, *location);
        if (!WebConnectionSameOrigin(previous, m_URL))
            m_Headers.RemoveHeader("Authorization");
        if (RedirectHelper::IsGetRedirect(status))
        {
            // The follow-up is a GET: the body and its type stay behind.
            m_Method = kWebMethodGet;
            m_SendBody = false;
            m_Headers.RemoveHeader("Content-Type");
            if (m_Download == nullptr)
                LogMessage(
                    Format("Redirect to %s expects a GET, but DownloadHandler is not set", URLForLog(m_URL).c_str()),
                    kLogModeWarning);
        }
    }
    return m_Transport.WaitForCompletion();
}

void RovedWebRequest::Finish()
{
    const uint32_t error = GetErrorCode();
    if (error <= kWebErrorNoTransferNeeded)
        m_Transport.Cancel();
    m_Transport.Cleanup();
    if (m_Download != nullptr)
    {
        while (m_Download->IsBusy())
            ThreadSleep(0.01);
        if (error > kWebErrorNoTransferNeeded)
            m_Download->OnAbort();
        else
            m_Download->OnCompleteContent();
    }
    // The platform's description belongs to the failure it reported, not to an abort.
    if (error > kWebErrorNoTransferNeeded && error != kWebErrorAborted)
        m_FailureDetail = m_Transport.GetErrorText();
    m_State.store(error < 2 ? kStateDone : kStateFailed, std::memory_order_release);
    if (m_AsyncOperation != nullptr)
    {
        GetBackgroundJobQueue().ScheduleMainThreadCallback(&CompleteWebRequestOperation, m_AsyncOperation);
        m_AsyncOperation = nullptr;
    }
}

// ---- Operation ----

float RovedWebRequestAsyncOperation::GetProgress()
{
    if (m_Request->IsDone())
        return 1.0f;
    const UploadHandler* upload = m_Request->GetUploadHandler();
    const DownloadHandler* download = m_Request->GetDownloadHandler();
    const int handlers = (upload != nullptr ? 1 : 0) + (download != nullptr ? 1 : 0);
    if (handlers == 0)
        return 0.0f;
    const float uploadPart = upload != nullptr ? upload->GetProgress() : 0.0f;
    const float downloadPart = download != nullptr ? download->GetProgress() : 0.0f;
    return std::clamp((uploadPart + downloadPart) / float(handlers), 0.0f, 1.0f);
}
