#pragma once

#include "Runtime/WebRequest/AtomicRefCounter.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Core/Utility/NonCopyable.h"
#include "Runtime/WebRequest/HeaderHelper.h"
#include "Runtime/WebRequest/TransportiPhone.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <string>

class DownloadHandler;
class UploadHandler;
class RovedWebRequestAsyncOperation;

// The header every engine request carries, and its value.
extern const char* const kRovedVersionHeader;
extern const char* const kRovedVersionValue;

// The request's parts, one per policy: the reference counter, the platform
// transport, redirect counting, the header table, the response records, the two
// handlers and the operation a managed caller waits on; the fields lie in this
// order. The only virtual operation is the destructor.
template <class Transport, class RefCounter, class Redirects, class Responses, class Download, class Upload,
          class Headers, class Operation>
class RovedWebRequestProto : public NonCopyable
{
protected:
    RovedWebRequestProto() = default;
    virtual ~RovedWebRequestProto() = default;

    RefCounter m_RefCount;
    Transport m_Transport;
    Redirects m_Redirects;
    Headers m_Headers;
    Responses m_Responses;
    std::atomic<size_t> m_ResponseCount{0};
    Download* m_Download = nullptr;
    Upload* m_Upload = nullptr;
    bool m_SendBody = true;
    std::string m_URL;
    uint32_t m_Method = kWebMethodGet;
    std::string m_CustomMethod;
    std::atomic<uint32_t> m_ErrorCode{0};
    std::string m_FailureDetail; // written by the job before the state is published
    std::atomic<uint32_t> m_State{1}; // created
    Operation* m_AsyncOperation = nullptr;
    int64_t m_TransferHint = 0;
    bool m_ChunkedTransfer = true;
    bool m_UseHttpContinue = true;
    JobGroupFence m_JobFence;
};

// The engine's policies over a platform transport.
template <class Transport>
class RovedWebRequestDefaultBase
    : public RovedWebRequestProto<Transport, AtomicRefCounter, RedirectHelper, ResponseHelper, DownloadHandler,
                                  UploadHandler, HeaderHelper, AsyncOperation>
{
};

// The request over this platform's transport.
class RovedWebRequestiPhone : public RovedWebRequestDefaultBase<TransportiPhone>
{
};

// One HTTP request: set up on the main thread (state 1), begun (2), then run to
// its end by one job on the "RovedWebRequestJobs" queue, redirects included, and
// left done (3) or failed (4) with an error code. Reference counted; the main
// thread polls it without locks: the state, the error code and the handler
// pointers are atomics written by the job.
class RovedWebRequest : public RovedWebRequestiPhone
{
public:
    enum State : uint32_t
    {
        kStateCreated = 1,
        kStateInFlight = 2,
        kStateDone = 3,
        kStateFailed = 4,
    };

    // Null (with the error logged) before the module is initialised.
    static RovedWebRequest* Create();

    void Retain() { m_RefCount.Retain(); }
    // The last reference aborts the transfer and deletes the request.
    void Release();

    // ---- Set-up (state 1; callers test the state first) ----
    void SetURL(const std::string& url) { m_URL = url; }
    const std::string& GetURL() const { return m_URL; }
    void SetMethod(uint32_t method)
    {
        m_Method = method;
        m_CustomMethod.clear();
    }
    void SetCustomMethod(const std::string& method)
    {
        m_CustomMethod = method;
        m_Method = kWebMethodCustom;
    }
    uint32_t GetMethod() const { return m_Method; }
    const std::string& GetCustomMethod() const { return m_CustomMethod; }
    uint32_t SetRequestHeader(const std::string& name, const std::string& value) { return m_Headers.SetHeader(name, value); }
    const std::string* GetRequestHeader(const std::string& name) const { return m_Headers.GetHeader(name); }
    uint32_t SetRedirectLimit(int32_t limit) { return m_Redirects.SetRedirectLimit(limit); }
    int32_t GetRedirectLimit() const { return m_Redirects.GetRedirectLimit(); }
    bool GetChunkedTransfer() const { return m_ChunkedTransfer; }
    void SetChunkedTransfer(bool on) { m_ChunkedTransfer = on; }
    bool GetUseHttpContinue() const { return m_UseHttpContinue; }
    void SetUseHttpContinue(bool on) { m_UseHttpContinue = on; }
    // 31 once begun.
    uint32_t SetUploadHandler(UploadHandler* handler);
    uint32_t SetDownloadHandler(DownloadHandler* handler);
    UploadHandler* GetUploadHandler() const { return m_Upload; }
    DownloadHandler* GetDownloadHandler() const { return m_Download; }
    void SetAsyncOperation(RovedWebRequestAsyncOperation* operation);

    // 35 when not in state 1; otherwise queues the job.
    uint32_t Begin();
    // Any state, any time: the job ends with 17; before Begin, Begin ends at once with 17.
    void Abort() { m_Transport.Abort(); }

    // ---- Queries (main thread, any time) ----
    State GetState() const { return State(m_State.load(std::memory_order_acquire)); }
    bool IsDone() const { return GetState() == kStateDone || GetState() == kStateFailed; }
    uint32_t GetErrorCode() const { return m_ErrorCode.load(std::memory_order_acquire); }
    // Once failed: the error code's message, exactly as scripts compare it. Empty
    // otherwise, and for a code without a message.
    std::string GetErrorMessage() const;
    // Once failed in the transfer itself: what the platform said went wrong (the
    // code alone reads "Unknown Error" for a cut body, a bad chunk and a reset
    // alike). Empty otherwise.
    std::string GetFailureDetail() const;
    // -1 until done; 0 without responses; else the last response's status.
    int64_t GetResponseCode() const;
    // Null without responses.
    const StatusHelper* GetLastResponse() const;
    size_t GetResponseCount() const { return m_ResponseCount.load(std::memory_order_acquire); }
    float GetUploadProgress() const;
    float GetDownloadProgress() const;
    uint32_t GetRedirectsFollowed() const { return m_Redirects.GetRedirectsFollowed(); }

    // Joins the request's job (tests and tools).
    void WaitForJob();

private:
    RovedWebRequest();
    ~RovedWebRequest() override;

    static void ExecuteJob(void* self);
    void Execute();
    uint32_t Prepare();
    uint32_t SendOnce();
    uint32_t ProcessResponse();
    void Finish();

    std::list<RovedWebRequest*>::iterator m_LiveEntry;
};

// The operation a managed request waits on; done once the request is.
class RovedWebRequestAsyncOperation : public AsyncOperation
{
public:
    explicit RovedWebRequestAsyncOperation(RovedWebRequest& request) : m_Request(&request) { request.Retain(); }
    bool IsDone() override { return m_Request->IsDone(); }
    float GetProgress() override;

protected:
    ~RovedWebRequestAsyncOperation() override { m_Request->Release(); }

private:
    RovedWebRequest* m_Request;
};

// The module: registered with the engine modules; the job queue appears when the
// engine's graphics start (or at once through CreateWebRequestJobQueue).
void RegisterWebRequestModule();
void InitializeWebRequestModule();
void ShutdownWebRequestModule();
bool IsWebRequestModuleInitialized();
void CreateWebRequestJobQueue();
JobSystemQueue* GetWebRequestJobQueue();
