#include "Classes/WWWConnection/WWWConnection.h"

#include "External/Foundation/NSStringFormat.h"
#include "External/Foundation/NSURLConnection.h"
#include "External/Platform/SystemInfo.h"

#include <curl/curl.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
std::mutex gCallbacksMutex;
WebConnectionCallbacks gCallbacks;

WebConnectionCallbacks GetCallbacks()
{
    std::lock_guard<std::mutex> lock(gCallbacksMutex);
    return gCallbacks;
}

NSOperationQueue& WebOperationQueue()
{
    static NSOperationQueue queue("com.roved.WWWConnection.webOperationQueue", 5 * GetCPUCount());
    return queue;
}

NSOperationQueue& FileOperationQueue()
{
    static NSOperationQueue queue("com.roved.WWWConnection.fileOperationQueue", GetCPUCount());
    return queue;
}

std::string LowerText(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Splits the user name and password off a URL; the query and fragment stay.
std::string ExtractUserPassword(const std::string& text, std::string& user, std::string& password)
{
    CURLU* url = curl_url();
    std::string result = text;
    if (curl_url_set(url, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK)
    {
        char* part = nullptr;
        if (curl_url_get(url, CURLUPART_USER, &part, CURLU_URLDECODE) == CURLUE_OK)
            user = part;
        curl_free(part);
        part = nullptr;
        if (curl_url_get(url, CURLUPART_PASSWORD, &part, CURLU_URLDECODE) == CURLUE_OK)
            password = part;
        curl_free(part);
        part = nullptr;
        if (!user.empty() || !password.empty())
        {
            curl_url_set(url, CURLUPART_USER, nullptr, 0);
            curl_url_set(url, CURLUPART_PASSWORD, nullptr, 0);
            if (curl_url_get(url, CURLUPART_URL, &part, 0) == CURLUE_OK)
                result = part;
            curl_free(part);
        }
    }
    curl_url_cleanup(url);
    return result;
}
} // namespace

// The delegate of one transfer. Engine callbacks run under the delivery lock and
// only while the transfer is not aborted, so an abort that returned guarantees
// that the engine's record is no longer touched.
class RovedWWWConnectionDelegate final : public NSURLConnectionDelegate
{
public:
    RovedWWWConnectionDelegate(void* udata, NSURLRequest request)
        : m_UData(udata), m_Request(std::move(request)), m_Callbacks(GetCallbacks())
    {
    }

    // ---- Engine side ----
    void Start(const void* body, size_t length, bool manualRedirect)
    {
        if (body != nullptr && length != 0)
            m_Request.body.assign(static_cast<const char*>(body), length);
        m_ManuallyHandleRedirect = manualRedirect;
        std::shared_ptr<RovedWWWConnectionDelegate> self = m_Self.lock();
        NSOperationQueue& queue = NSURLIsFileURL(m_Request.url) ? FileOperationQueue() : WebOperationQueue();
        queue.AddOperation([self] { self->RunOnQueue(); });
        if (manualRedirect)
            Wait();
    }

    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_StateMutex);
        m_DoneChanged.wait(lock, [&] { return m_Done; });
    }

    bool IsDone()
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        return m_Done;
    }

    void Abort()
    {
        {
            std::lock_guard<std::recursive_mutex> delivery(m_DeliveryMutex);
            m_ShouldAbort = true;
        }
        CancelConnection();
        MarkDone();
    }

    void SetSelf(const std::shared_ptr<RovedWWWConnectionDelegate>& self) { m_Self = self; }
    const std::string& GetURL() const { return m_Request.url; }

    // ---- Connection side (queue thread) ----
    bool WillSendRequest(NSURLRequest&, const NSURLResponse& redirect) override
    {
        if (!m_ManuallyHandleRedirect)
            return true;
        HandleResponse(redirect);
        MarkDone();
        return false;
    }

    void DidReceiveResponse(const NSURLResponse& response) override { HandleResponse(response); }

    void DidReceiveData(const char* bytes, size_t length) override
    {
        std::lock_guard<std::recursive_mutex> delivery(m_DeliveryMutex);
        if (StopWhenAborted() || m_Ended)
            return;
        m_ReceivedLength += length;
        if (m_BodyLength >= 0 && m_ReceivedLength > uint64_t(m_BodyLength))
        {
            // Whatever the bytes are, they are not the body the response announced.
            CancelConnection();
            DidFail(NSURLErrorBadServerResponse, "The server returned a bad response: the body is longer than the " +
                                                     std::to_string(m_BodyLength) + " bytes its response announced");
            return;
        }
        if (m_Callbacks.onReceiveData != nullptr)
            m_Callbacks.onReceiveData(m_UData, bytes, length, m_EstimatedLength);
    }

    void DidSendBodyData(uint64_t totalWritten, uint64_t) override
    {
        std::lock_guard<std::recursive_mutex> delivery(m_DeliveryMutex);
        if (StopWhenAborted() || m_Ended)
            return;
        if (m_Callbacks.onBytesSent != nullptr)
            m_Callbacks.onBytesSent(m_UData, totalWritten);
    }

    void DidFail(int32_t code, const std::string& description) override
    {
        {
            std::lock_guard<std::recursive_mutex> delivery(m_DeliveryMutex);
            if (!m_ShouldAbort && !m_Ended)
            {
                m_Ended = true;
                if (m_Callbacks.onError != nullptr)
                    m_Callbacks.onError(m_UData, code, description.c_str());
                if (m_Callbacks.onFinished != nullptr)
                    m_Callbacks.onFinished(m_UData);
            }
        }
        MarkDone();
    }

    void DidFinishLoading() override
    {
        {
            std::lock_guard<std::recursive_mutex> delivery(m_DeliveryMutex);
            if (m_BodyLength >= 0 && m_ReceivedLength < uint64_t(m_BodyLength))
            {
                DidFail(NSURLErrorNetworkConnectionLost,
                        "The network connection was lost: the body ended after " + std::to_string(m_ReceivedLength) +
                            " of the " + std::to_string(m_BodyLength) + " bytes its response announced");
                return;
            }
            if (!m_ShouldAbort && !m_Ended)
            {
                m_Ended = true;
                if (m_Callbacks.onFinished != nullptr)
                    m_Callbacks.onFinished(m_UData);
            }
        }
        MarkDone();
    }

private:
    void RunOnQueue()
    {
        NSURLConnection connection(m_Request, *this);
        {
            std::lock_guard<std::mutex> lock(m_StateMutex);
            if (m_Done)
                return;
            m_Connection = &connection;
        }
        connection.Run();
        {
            std::lock_guard<std::mutex> lock(m_StateMutex);
            m_Connection = nullptr;
        }
        // A transfer that ended without a callback (cancelled) still ends.
        MarkDone();
    }

    void HandleResponse(const NSURLResponse& response)
    {
        std::lock_guard<std::recursive_mutex> delivery(m_DeliveryMutex);
        if (StopWhenAborted())
            return;
        int64_t status = 200;
        if (response.isHTTP)
        {
            status = response.statusCode;
            const std::string phrase = NSHTTPURLResponseLocalizedStringForStatusCode(status);
            std::string text;
            text.reserve(1024);
            text += NSStringWithFormat("Status: HTTP/1.1 %d %@\n", {status, phrase});
            for (const auto& [name, value] : response.headers)
                text += NSStringWithFormat("%@: %@\n", {name, value});
            m_ResponseHeader = std::move(text);
            m_HasResponseHeader = true;
            const bool announced = response.expectedContentLength >= 1 && !(status >= 300 && status <= 399);
            m_EstimatedLength = announced ? uint64_t(response.expectedContentLength) : 0;
            if (status >= 400 && m_Callbacks.onError != nullptr)
                m_Callbacks.onError(m_UData, int32_t(status), phrase.c_str());
        }
        m_ReceivedLength = 0;
        m_BodyLength = HasBody(response, status) ? response.expectedContentLength : -1;
        if (m_Callbacks.onResponse != nullptr)
            m_Callbacks.onResponse(m_UData, int32_t(status), m_EstimatedLength,
                                   m_HasResponseHeader ? m_ResponseHeader.c_str() : nullptr);
        // A redirect the connection follows itself arrives here only without a
        // target: it is no answer (its empty body is not the file asked for).
        if (response.isHTTP && !m_ManuallyHandleRedirect && NSURLIsRedirectStatusCode(status))
        {
            CancelConnection();
            DidFail(NSURLErrorRedirectToNonExistentLocation,
                    "The server sent a redirect (" + std::to_string(status) + ") without a Location.");
        }
    }

    // Whether the response is followed by a body of its announced length: not
    // after a HEAD, nor with a status that never has one.
    bool HasBody(const NSURLResponse& response, int64_t status) const
    {
        const bool bodiless = m_Request.method == "HEAD" || (status >= 100 && status <= 199) || status == 204 ||
                              (status >= 300 && status <= 399);
        return response.expectedContentLength >= 0 && !bodiless;
    }

    // Under the delivery lock.
    bool StopWhenAborted()
    {
        if (!m_ShouldAbort)
            return false;
        CancelConnection();
        MarkDone();
        return true;
    }

    void CancelConnection()
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        if (m_Connection != nullptr)
            m_Connection->Cancel();
    }

    void MarkDone()
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        m_Done = true;
        m_DoneChanged.notify_all();
    }

    void* m_UData;
    NSURLRequest m_Request;
    WebConnectionCallbacks m_Callbacks;
    std::weak_ptr<RovedWWWConnectionDelegate> m_Self;
    std::string m_ResponseHeader;
    bool m_HasResponseHeader = false;
    uint64_t m_EstimatedLength = 0;
    // The length the body must have (-1: not announced) and what came of it.
    int64_t m_BodyLength = -1;
    uint64_t m_ReceivedLength = 0;
    // A failure or finish was reported: nothing follows it.
    bool m_Ended = false;
    bool m_ManuallyHandleRedirect = false;
    bool m_ShouldAbort = false;
    std::recursive_mutex m_DeliveryMutex;
    std::mutex m_StateMutex;
    std::condition_variable m_DoneChanged;
    bool m_Done = false;
    NSURLConnection* m_Connection = nullptr;
};

struct WebConnection
{
    std::shared_ptr<RovedWWWConnectionDelegate> delegate;
};

void WebConnectionSetCallbacks(const WebConnectionCallbacks& callbacks)
{
    std::lock_guard<std::mutex> lock(gCallbacksMutex);
    gCallbacks = callbacks;
}

HeaderDictionary* HeaderDictionaryCreate(size_t capacity)
{
    auto* dictionary = new HeaderDictionary();
    dictionary->reserve(capacity);
    return dictionary;
}

void HeaderDictionarySet(HeaderDictionary* dictionary, const char* name, const char* value)
{
    for (auto& field : *dictionary)
    {
        if (field.first == name)
        {
            field.second = value;
            return;
        }
    }
    dictionary->emplace_back(name, value);
}

void HeaderDictionaryRelease(HeaderDictionary* dictionary)
{
    delete dictionary;
}

WebConnection* WebConnectionCreate(void* udata, const char* method, const HeaderDictionary* headers, const char* url)
{
    NSURLRequest request;
    request.method = method != nullptr ? method : "GET";
    request.url = ExtractUserPassword(url != nullptr ? url : "", request.user, request.password);
    if (headers != nullptr)
        request.headers = *headers;
    if (LowerText(request.url).rfind("http:", 0) == 0)
    {
        // The system log hears this once per run rather than once per download.
        static std::once_flag warned;
        std::call_once(warned,
                       []
                       {
                           std::fprintf(stderr, "You are using download over http. Currently roved adds "
                                                "NSAllowsArbitraryLoads to Info.plist to simplify transition, but "
                                                "it will be removed soon. Please consider updating to https.\n");
                       });
    }
    auto* connection = new WebConnection();
    connection->delegate = std::make_shared<RovedWWWConnectionDelegate>(udata, std::move(request));
    connection->delegate->SetSelf(connection->delegate);
    return connection;
}

void WebConnectionStart(WebConnection* connection, const void* body, size_t length, bool manualRedirect)
{
    connection->delegate->Start(body, length, manualRedirect);
}

void WebConnectionWait(WebConnection* connection)
{
    connection->delegate->Wait();
}

bool WebConnectionIsDone(WebConnection* connection)
{
    return connection->delegate->IsDone();
}

void WebConnectionAbort(WebConnection* connection)
{
    connection->delegate->Abort();
}

void WebConnectionDestroy(WebConnection* connection)
{
    if (connection == nullptr)
        return;
    connection->delegate->Abort();
    delete connection;
}

std::string WebConnectionGetRequestURL(const WebConnection* connection)
{
    return connection->delegate->GetURL();
}

bool WebConnectionSameHost(const std::string& a, const std::string& b)
{
    return NSURLHost(a) == NSURLHost(b);
}

std::string WebConnectionRedirectURL(const std::string& from, const std::string& to)
{
    std::string fromUser, fromPassword, toUser, toPassword;
    ExtractUserPassword(from, fromUser, fromPassword);
    const std::string bare = ExtractUserPassword(to, toUser, toPassword);
    if (!WebConnectionSameHost(from, to))
        return bare;
    if (!toUser.empty() || !toPassword.empty() || (fromUser.empty() && fromPassword.empty()))
        return to;
    CURLU* url = curl_url();
    std::string result = to;
    if (curl_url_set(url, CURLUPART_URL, to.c_str(), 0) == CURLUE_OK)
    {
        curl_url_set(url, CURLUPART_USER, fromUser.c_str(), CURLU_URLENCODE);
        if (!fromPassword.empty())
            curl_url_set(url, CURLUPART_PASSWORD, fromPassword.c_str(), CURLU_URLENCODE);
        char* text = nullptr;
        if (curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK)
            result = text;
        curl_free(text);
    }
    curl_url_cleanup(url);
    return result;
}
