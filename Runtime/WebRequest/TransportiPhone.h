#pragma once

#include "Runtime/WebRequest/HeaderHelper.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class DownloadHandler;
class UploadHandler;
struct WebConnection;

// Request methods by code; any other code is sent as "unknown".
enum WebRequestMethod : uint32_t
{
    kWebMethodGet = 0,
    kWebMethodPost = 1,
    kWebMethodPut = 2,
    kWebMethodHead = 3,
    kWebMethodCustom = 4,
};

// One HTTP exchange at a time over the shell's connection. Send runs on the
// sender's thread; the callbacks arrive on the shell's delivery thread while the
// main thread may abort and query. Everything the threads share is atomic or
// under a lock: the shell ends the exchange by waking the sender, but an abort
// or a query can come at any time.
class TransportiPhone
{
public:
    TransportiPhone() = default;
    ~TransportiPhone();
    TransportiPhone(const TransportiPhone&) = delete;
    TransportiPhone& operator=(const TransportiPhone&) = delete;

    // transferHint -1 with a download handler lets the shell's finish complete the handler.
    uint32_t Send(const std::string& url, int64_t transferHint, uint32_t method, const std::string& customMethod,
                  bool chunked, bool useContinue, const HeaderHelper* headers, UploadHandler* upload,
                  DownloadHandler* download, StatusHelper* status, bool wait);
    // The request job's send: redirects come back to the caller, the call blocks.
    uint32_t SendAndWait(const std::string& url, int64_t transferHint, uint32_t method, const std::string& customMethod,
                         const HeaderHelper* headers, UploadHandler* upload, DownloadHandler* download,
                         StatusHelper* status)
    {
        return Send(url, transferHint, method, customMethod, false, false, headers, upload, download, status, true);
    }

    void Abort();
    void Cancel();
    void Cleanup();
    void Wait();
    uint32_t WaitForCompletion()
    {
        Wait();
        return GetErrorCode();
    }
    bool IsDone();
    int64_t GetStatusCode() const;
    std::string GetErrorText();
    uint32_t GetErrorCode() const { return m_ErrorCode.load(std::memory_order_acquire); }
    bool IsAborted() const { return m_Aborted.load(std::memory_order_acquire); }

    static uint32_t TranslateErrorCode(int32_t platformCode);
    static const char* GetMethodText(uint32_t method, const std::string& customMethod);

    // ---- Shell callbacks (delivery thread) ----
    void OnResponse(int32_t status, uint64_t expectedLength, const char* headerText);
    void OnReceiveData(const void* bytes, size_t length, uint64_t expectedLength);
    uint32_t OnError(int32_t platformCode, const char* text);
    void OnComplete();
    void OnBytesSent(uint64_t totalWritten);

private:
    std::atomic<UploadHandler*> m_Upload{nullptr};
    std::atomic<DownloadHandler*> m_Download{nullptr};
    std::atomic<StatusHelper*> m_Status{nullptr};
    // The connection pointer. Callbacks never take it: an abort holds it while it
    // waits for the shell's delivery to stop.
    std::mutex m_Mutex;
    std::mutex m_ErrorTextMutex;
    std::string m_ErrorText;
    WebConnection* m_Connection = nullptr;
    std::atomic<bool> m_Aborted{false};
    std::atomic<bool> m_CompleteInCallback{false};
    std::atomic<uint32_t> m_ErrorCode{0};
};
