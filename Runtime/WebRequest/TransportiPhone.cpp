/*
 * Sends one HTTP exchange through the shell's WebConnection functions and turns what comes back
 * into handler calls, a status record and an engine error code. Send publishes the handlers, makes
 * the connection, reads the whole upload body and starts the transfer; the free functions then
 * route each shell callback to the transport it belongs to. The connection pointer is used under
 * m_Mutex, while the callbacks reach their handlers through atomics. Abort is final for the
 * object, since m_Aborted is set there and reset nowhere; Cancel only stops the current
 * connection.
 */
#include "Runtime/WebRequest/TransportiPhone.h"

#include "Classes/WWWConnection/WWWConnection.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"

#include <mutex>
#include <vector>

namespace
{
void TransportOnResponse(void* udata, int32_t status, uint64_t expectedLength, const char* headerText)
{
    static_cast<TransportiPhone*>(udata)->OnResponse(status, expectedLength, headerText);
}

void TransportOnReceiveData(void* udata, const void* bytes, size_t length, uint64_t expectedLength)
{
    static_cast<TransportiPhone*>(udata)->OnReceiveData(bytes, length, expectedLength);
}

int32_t TransportOnError(void* udata, int32_t code, const char* text)
{
    return int32_t(static_cast<TransportiPhone*>(udata)->OnError(code, text));
}

void TransportOnFinished(void* udata)
{
    static_cast<TransportiPhone*>(udata)->OnComplete();
}

void TransportOnBytesSent(void* udata, uint64_t totalWritten)
{
    static_cast<TransportiPhone*>(udata)->OnBytesSent(totalWritten);
}

// The shell holds one set of callbacks for the whole process, so the first send from whichever
// thread installs them. The transports are told apart by udata, which is the pointer Send gives to
// WebConnectionCreate.
void InstallTransportCallbacks()
{
    static std::once_flag installed;
    std::call_once(installed,
                   []
                   {
                       WebConnectionCallbacks callbacks;
                       callbacks.onResponse = &TransportOnResponse;
                       callbacks.onReceiveData = &TransportOnReceiveData;
                       callbacks.onError = &TransportOnError;
                       callbacks.onFinished = &TransportOnFinished;
                       callbacks.onBytesSent = &TransportOnBytesSent;
                       WebConnectionSetCallbacks(callbacks);
                   });
}
} // namespace

TransportiPhone::~TransportiPhone()
{
    Cleanup();
}

const char* TransportiPhone::GetMethodText(uint32_t method, const std::string& customMethod)
{
    switch (method)
    {
    case kWebMethodGet:
        return "GET";
    case kWebMethodPost:
        return "POST";
    case kWebMethodPut:
        return "PUT";
    case kWebMethodHead:
        return "HEAD";
    // The text is borrowed from customMethod, so that string has to outlive the returned pointer.
    case kWebMethodCustom:
        return customMethod.c_str();
    default:
        return "unknown";
    }
}

uint32_t TransportiPhone::Send(const std::string& url, int64_t transferHint, uint32_t method,
                               const std::string& customMethod, bool, bool, const HeaderHelper* headers,
                               UploadHandler* upload, DownloadHandler* download, StatusHelper* status, bool wait)
{
    if (IsAborted())
        return kWebErrorAborted;
    InstallTransportCallbacks();

    HeaderDictionary* dictionary = nullptr;
    if (headers != nullptr)
    {
        dictionary = HeaderDictionaryCreate(headers->GetCount());
        for (const auto& [name, value] : headers->GetHeaders())
            HeaderDictionarySet(dictionary, name.c_str(), value.c_str());
    }
    // Published before the connection exists, because the delivery thread reads all three as soon
    // as callbacks arrive.
    m_Upload.store(upload);
    m_Download.store(download);
    m_Status.store(status);
    // With any other hint, OnComplete leaves the handler's completion to the caller.
    m_CompleteInCallback.store(transferHint == -1 && download != nullptr);

    WebConnection* connection = WebConnectionCreate(this, GetMethodText(method, customMethod), dictionary, url.c_str());
    HeaderDictionaryRelease(dictionary);
    {
        // The swap and the abort test share Abort's lock. An abort either finds the new connection
        // here and stops it, or has set the flag before the test below; in both cases the exchange
        // ends. A second Send on the same transport destroys the earlier connection first.
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Connection != nullptr)
            WebConnectionDestroy(m_Connection);
        m_Connection = connection;
        // An abort that came in while the connection was made ends the send here.
        if (IsAborted())
            return kWebErrorAborted;
    }

    std::vector<uint8_t> body;
    if (upload != nullptr)
    {
        const uint64_t wanted = upload->GetRemainingSize();
        body.resize(wanted);
        uint64_t got = 0;
        // Read may give less than asked. With 10 bytes wanted, reads of 6 and 4 fill the body; a
        // read of 6 and then 0 ends the loop with 6. A handler that cannot read ends the send
        // before the connection is started.
        while (got < wanted)
        {
            const uint64_t read = upload->Read(body.data() + got, 1, wanted - got);
            if (read == UploadHandler::kCannotRead)
                return kWebErrorAborted;
            if (read == 0)
                break;
            got += read;
        }
        // Cut to what was really read, so the length handed to the shell matches the bytes.
        body.resize(got);
    }
    WebConnectionStart(connection, body.empty() ? nullptr : body.data(), body.size(), wait);
    // An abort outranks whatever error the callbacks stored. When wait is false, this is only the
    // code known so far, and later errors are seen through GetErrorCode.
    return IsAborted() ? uint32_t(kWebErrorAborted) : GetErrorCode();
}

void TransportiPhone::Abort()
{
    // The code is in place before the sender wakes, so it returns 17.
    m_ErrorCode.store(kWebErrorAborted, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Aborted.store(true, std::memory_order_release);
        if (m_Connection != nullptr)
            WebConnectionAbort(m_Connection);
    }
    // No callback runs any more: the handler can be told without a race.
    if (DownloadHandler* download = m_Download.exchange(nullptr))
        download->OnAbort();
    // Stored again because an error callback still running during the abort may have put its own
    // code over the first one.
    m_ErrorCode.store(kWebErrorAborted, std::memory_order_release);
}

// Unlike Abort, this sets neither the flag nor an error code and does not tell the handler, so a
// later Send can still go out.
void TransportiPhone::Cancel()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Connection != nullptr)
        WebConnectionAbort(m_Connection);
}

// Afterwards IsDone answers true and Wait returns at once. A repeated call finds null and does
// nothing.
void TransportiPhone::Cleanup()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Connection != nullptr)
    {
        WebConnectionDestroy(m_Connection);
        m_Connection = nullptr;
    }
}

void TransportiPhone::Wait()
{
    // The pointer is copied and the lock dropped before blocking; waiting with m_Mutex held would
    // keep Abort from ending the very transfer being waited for.
    WebConnection* connection = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        connection = m_Connection;
    }
    // Only the sender's own thread cleans the connection up, so it stays valid here.
    if (connection != nullptr)
        WebConnectionWait(connection);
}

bool TransportiPhone::IsDone()
{
    // Having no connection counts as done, both before the first Send and after Cleanup.
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Connection == nullptr || WebConnectionIsDone(m_Connection);
}

int64_t TransportiPhone::GetStatusCode() const
{
    // The record belongs to the caller of Send and stays referenced after the exchange, so it must
    // live as long as this can be called. After a failure the value is the platform's error code,
    // not an HTTP status.
    StatusHelper* status = m_Status.load();
    return status != nullptr ? status->GetStatusCode() : -1;
}

std::string TransportiPhone::GetErrorText()
{
    // Returned as a copy, since the delivery thread may replace the text. Send does not clear it,
    // so an earlier error's text remains.
    std::lock_guard<std::mutex> lock(m_ErrorTextMutex);
    return m_ErrorText;
}

uint32_t TransportiPhone::TranslateErrorCode(int32_t code)
{
    switch (code)
    {
    case 300:
        return kWebErrorSSLNotSupported;
    case 303:
        return kWebErrorHeaderNameInvalid;
    case 305:
        return kWebErrorMalformedURL;
    case 306:
        return kWebErrorCannotResolveProxy;
    case 122:
        return kWebErrorLoginFailed;
    case -999:
        return kWebErrorAborted;
    case -1003:
        return kWebErrorCannotResolveHost;
    case -1004:
        return kWebErrorCannotConnect;
    case -1007:
        return kWebErrorRedirectLimitExceeded;
    case -1009:
        return kWebErrorNoInternet;
    case -1010:
        return kWebErrorInvalidRedirect;
    case -1015:
    case -1016:
        return kWebErrorContentEncoding;
    case -1102:
        return kWebErrorReadError;
    case -1200:
        return kWebErrorSSLConnect;
    case -3003:
        return kWebErrorWriteError;
    case -72007:
        return kWebErrorTimeout;
    default:
        break;
    }
    // The certificate errors form a range, next to -1200, which the switch has already taken as a
    // failed connect. So -1203 gives kWebErrorSSLCertificate, while -1207 falls through to
    // kWebErrorUnknown.
    if (code >= -1206 && code <= -1201)
        return kWebErrorSSLCertificate;
    return kWebErrorUnknown;
}

// ---- Shell callbacks ----

void TransportiPhone::OnResponse(int32_t status, uint64_t expectedLength, const char* headerText)
{
    // The status has to be recorded before data comes, because OnReceiveData uses it to recognise
    // a redirect.
    if (StatusHelper* record = m_Status.load())
    {
        record->SetStatusCode(int64_t(status));
        if (headerText != nullptr)
            record->GetHeaders().ParseHeaders(headerText);
    }
    DownloadHandler* download = m_Download.load();
    if (expectedLength != 0 && download != nullptr)
        download->OnReceiveContentLength(expectedLength);
}

void TransportiPhone::OnReceiveData(const void* bytes, size_t length, uint64_t expectedLength)
{
    // The body of a redirect answer is dropped, so the handler collects only the bytes of the
    // final answer.
    if (IsAborted() || StatusHelper::IsRedirectStatusCode(GetStatusCode()))
        return;
    if (DownloadHandler* download = m_Download.load())
    {
        // Passed on with every block, even when zero, which gives the handler a chance to supply a
        // better length as the data grows.
        download->OnReceiveContentLength(expectedLength);
        download->OnReceiveData(bytes, length);
    }
}

uint32_t TransportiPhone::OnError(int32_t platformCode, const char* text)
{
    if (StatusHelper* record = m_Status.load())
        record->SetStatusCode(int64_t(platformCode));
    if (text != nullptr)
    {
        std::lock_guard<std::mutex> lock(m_ErrorTextMutex);
        m_ErrorText = text;
    }
    const uint32_t code = TranslateErrorCode(platformCode);
    // Stored after the text, so a thread that sees the new code also finds the text that goes with
    // it.
    m_ErrorCode.store(code, std::memory_order_release);
    return code;
}

void TransportiPhone::OnComplete()
{
    // The exchange lets the handler be completed at most once per Send. This runs after failed
    // transfers too, so a handler that cares has to look at the error code itself.
    if (m_CompleteInCallback.exchange(false))
    {
        if (DownloadHandler* download = m_Download.load())
            download->OnCompleteContent();
    }
    // Cleared last, so that a later Abort does not report an abort to a handler that has already
    // finished.
    m_Download.store(nullptr);
}

void TransportiPhone::OnBytesSent(uint64_t totalWritten)
{
    // The count is the running total, not the size of the latest piece. m_Upload is not cleared at
    // the end, so the handler must stay alive until delivery has stopped.
    if (UploadHandler* upload = m_Upload.load())
        upload->OnBytesSent(totalWritten);
}
