/*
 * Runs URL transfers behind WebConnection handles. WebConnectionCreate makes a delegate and a
 * request through the configured classes, and Start puts the delegate on a queue, where a thread
 * runs an NSURLConnection. That connection calls back into the delegate, which forwards to the
 * callbacks it copied at construction. m_DeliveryMutex covers those callbacks and the abort flag,
 * m_StateMutex covers m_Done and m_Connection, and where both are held the delivery lock is taken
 * first. A delegate serves one transfer, because m_Done is never cleared.
 */
#include "Classes/WWWConnection/WWWConnection.h"

#include "Classes/WWWConnection/RovedWWWConnectionDelegate.h"
#include "Runtime/Core/Logging/LogAssert.h"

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

// Returns a copy, so the lock is not held while callbacks run, and a delegate keeps the set it was
// built with even if another is installed during its transfer.
WebConnectionCallbacks GetCallbacks()
{
    std::lock_guard<std::mutex> lock(gCallbacksMutex);
    return gCallbacks;
}

NSOperationQueue& WebOperationQueue()
{
    // Built on first use and shared from then on. With 4 CPUs the number passed is 20 here and 4
    // for the file queue.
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
    // Text that curl cannot parse comes back unchanged with user and password untouched. The two
    // outputs are written only when the URL has the part, so callers pass in empty strings.
    std::string result = text;
    if (curl_url_set(url, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK)
    {
        char* part = nullptr;
        // Percent escapes are decoded, so a password written p%40ss is stored as p@ss. Code that
        // puts it back into a URL has to encode it again.
        if (curl_url_get(url, CURLUPART_USER, &part, CURLU_URLDECODE) == CURLUE_OK)
            user = part;
        curl_free(part);
        // Reset after the free, so that a lookup that yields nothing leaves a null for curl_free
        // and not the pointer already released.
        part = nullptr;
        if (curl_url_get(url, CURLUPART_PASSWORD, &part, CURLU_URLDECODE) == CURLUE_OK)
            password = part;
        curl_free(part);
        part = nullptr;
        // The URL is rebuilt only when there was something to take off; otherwise the caller gets
        // its own text back and not curl's rewritten form.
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

// ---- Class lookup ----

namespace
{
std::mutex gClassNamesMutex;
WebConnectionClassNames gClassNames;

// Gives the class registry a plain function to create a T by name. The caller owns the new object.
template <class T> NSObject* AllocObject()
{
    return new T();
}
} // namespace

void WebConnectionSetClassNames(const WebConnectionClassNames& names)
{
    std::lock_guard<std::mutex> lock(gClassNamesMutex);
    gClassNames = names;
}

// A copy, so the lookup by name that follows runs without the lock.
WebConnectionClassNames WebConnectionGetClassNames()
{
    std::lock_guard<std::mutex> lock(gClassNamesMutex);
    return gClassNames;
}

const NSClassRecord* RovedWWWRequestDefaultProvider::Class()
{
    // The static registers the class once, on the first call, even when several threads arrive
    // together. Until then the name cannot be found through this registration, which is why the
    // factory methods call Class() before they look a name up.
    static const NSClassRecord* record =
        NSRegisterClass(NSClassRecord{"RovedWWWRequestDefaultProvider", NSClassFromString("NSObject"),
                                      {RovedWWWRequestProvider::kProtocolName},
                                      &AllocObject<RovedWWWRequestDefaultProvider>});
    return record;
}

NSURLRequest* RovedWWWRequestDefaultProvider::AllocRequestForHTTPMethod(const std::string& method,
                                                                        const std::string& url,
                                                                        const HeaderDictionary& headers)
{
    auto* request = new NSURLRequest();
    request->method = method;
    request->url = url;
    request->headers = headers;
    return request;
}

const NSClassRecord* RovedWWWConnectionDelegate::Class()
{
    static const NSClassRecord* record = NSRegisterClass(NSClassRecord{
        "RovedWWWConnectionDelegate", NSClassFromString("NSObject"),
        {"NSURLConnectionDataDelegate", "NSURLConnectionDelegate"}, &AllocObject<RovedWWWConnectionDelegate>});
    return record;
}

void NSURLConnectionExtended::CustomSendAsynchronousRequest(const NSURLRequest& request, NSOperationQueue& queue,
                                                            CompletionHandler handler)
{
    // The request is copied and the handler moved into the operation, since the caller's own
    // objects may be gone when a queue thread gets to it. An empty handler still sends the
    // request.
    queue.AddOperation(
        [request, handler = std::move(handler)]
        {
            const NSURLSynchronousResponse response = NSURLConnectionSendSynchronousRequest(request);
            if (handler)
                handler(response, response.body, response.failure);
        });
}

// ---- Creation ----

RovedWWWConnectionDelegate::RovedWWWConnectionDelegate() : m_Callbacks(GetCallbacks()) {}

std::shared_ptr<RovedWWWConnectionDelegate> RovedWWWConnectionDelegate::NewDelegateWithURL(const std::string& url,
                                                                                           void* udata)
{
    // Both default classes are registered before the configured name is looked up, so the defaults
    // can be found even in the first transfer.
    const NSClassRecord* base = Class();
    RovedWWWRequestDefaultProvider::Class();
    const NSClassRecord* cls = NSClassFromString(WebConnectionGetClassNames().delegateClass);
    ROVED_VERIFY(NSClassIsSubclassOfClass(cls, base) && cls->alloc != nullptr,
                 "You MUST subclass RovedWWWConnectionDelegate");
    // The unique_ptr owns the object until the cast has shown its type; only then does ownership
    // pass to the shared_ptr. The cast checks what alloc really made, which the class record alone
    // cannot prove.
    std::unique_ptr<NSObject> object(cls->alloc());
    auto* delegate = dynamic_cast<RovedWWWConnectionDelegate*>(object.get());
    ROVED_VERIFY(delegate != nullptr, "You MUST subclass RovedWWWConnectionDelegate");
    object.release();
    std::shared_ptr<RovedWWWConnectionDelegate> shared(delegate);
    // Start locks this weak reference to keep the delegate alive on the queue, so it must be set
    // before a transfer begins. Being weak, it does not make the delegate own itself.
    shared->SetSelf(shared);
    shared->InitWithURL(url, udata);
    return shared;
}

std::shared_ptr<RovedWWWConnectionDelegate> RovedWWWConnectionDelegate::NewDelegateWithCStringURL(const char* url,
                                                                                                  void* udata)
{
    return NewDelegateWithURL(url != nullptr ? url : "", udata);
}

NSURLRequest* RovedWWWConnectionDelegate::NewRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                                  const HeaderDictionary& headers)
{
    RovedWWWRequestDefaultProvider::Class();
    const NSClassRecord* cls = NSClassFromString(WebConnectionGetClassNames().requestProvider);
    ROVED_VERIFY(NSClassConformsToProtocol(cls, RovedWWWRequestProvider::kProtocolName) && cls->alloc != nullptr,
                 "You MUST implement RovedWWWRequestProvider protocol");
    // The provider lives only for this call, so the request it returns must not depend on it
    // afterwards.
    std::unique_ptr<NSObject> object(cls->alloc());
    auto* provider = dynamic_cast<RovedWWWRequestProvider*>(object.get());
    ROVED_VERIFY(provider != nullptr, "You MUST implement RovedWWWRequestProvider protocol");
    return provider->AllocRequestForHTTPMethod(method, url, headers);
}

void RovedWWWConnectionDelegate::InitWithURL(const std::string& url, void* udata)
{
    m_RetryCount = 0;
    m_Url = ExtractUserPassFromUrl(url);
    m_UData = udata;
    // A prefix test on the lower-cased URL: HTTP: in capitals matches too, while https: does not,
    // because its fifth letter is not a colon.
    if (LowerText(m_Url).rfind("http:", 0) == 0)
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
}

std::string RovedWWWConnectionDelegate::ExtractUserPassFromUrl(const std::string& url)
{
    // Cleared first because ExtractUserPassword leaves them alone when the URL has no such part;
    // values from an earlier URL would otherwise answer challenges for this one.
    m_User.clear();
    m_Password.clear();
    std::string bare = ExtractUserPassword(url, m_User, m_Password);
    m_CredentialOrigin = NSURLOrigin(bare);
    return bare;
}

void RovedWWWConnectionDelegate::SetRequest(NSURLRequest request)
{
    m_Request = std::move(request);
}

// ---- Engine side ----

void RovedWWWConnectionDelegate::Start(const void* body, size_t length, bool manualRedirect)
{
    // An empty or null body leaves the request's own body as the provider made it. The bytes are
    // copied, so the caller may release its buffer after Start.
    if (body != nullptr && length != 0)
        m_Request.body.assign(static_cast<const char*>(body), length);
    m_ManuallyHandleRedirect = manualRedirect;
    // The queued operation holds a strong reference, so the delegate outlives WebConnectionDestroy
    // until RunOnQueue has returned. This needs the self reference that NewDelegateWithURL sets.
    std::shared_ptr<RovedWWWConnectionDelegate> self = m_Self.lock();
    NSOperationQueue& queue = NSURLIsFileURL(m_Request.url) ? FileOperationQueue() : WebOperationQueue();
    queue.AddOperation([self] { self->RunOnQueue(); });
    // With manual redirects Start blocks until the transfer is marked done, be it by a redirect,
    // an end, a failure or an abort.
    if (manualRedirect)
        Wait();
}

void RovedWWWConnectionDelegate::Wait()
{
    std::unique_lock<std::mutex> lock(m_StateMutex);
    // The predicate covers a transfer that ended before the wait began, as well as wake-ups
    // without cause.
    m_DoneChanged.wait(lock, [&] { return m_Done; });
}

bool RovedWWWConnectionDelegate::IsDone()
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    return m_Done;
}

void RovedWWWConnectionDelegate::Abort()
{
    {
        // Taking the lock waits for a callback in progress on another thread, and the flag stops
        // later ones. The mutex is recursive, so a callback may itself abort its transfer without
        // blocking on its own lock.
        std::lock_guard<std::recursive_mutex> delivery(m_DeliveryMutex);
        m_ShouldAbort = true;
    }
    // Both calls take m_StateMutex, after the delivery lock has been let go. Waiters wake at once
    // and do not wait for the queue thread; an operation that has not started yet finds m_Done set
    // and returns.
    CancelConnection();
    MarkDone();
}

void RovedWWWConnectionDelegate::Cleanup()
{
    Abort();
}

// ---- Connection side (queue thread) ----

bool RovedWWWConnectionDelegate::HandleAuthenticationChallenge(const NSURLAuthenticationChallenge&,
                                                               NSURLAuthChallengeDisposition&, NSURLCredential&)
{
    return false;
}

NSURLAuthChallengeDisposition RovedWWWConnectionDelegate::WillSendRequestForAuthenticationChallenge(
    const NSURLAuthenticationChallenge& challenge, NSURLCredential& credential)
{
    // Cancelling is the starting value, so a subclass that returns true without choosing a
    // disposition cancels the challenge.
    NSURLAuthChallengeDisposition disposition = NSURLAuthChallengeDisposition::CancelAuthenticationChallenge;
    if (HandleAuthenticationChallenge(challenge, disposition, credential))
        return disposition;
    // The URL's credentials are tried once: a second challenge means they were
    // refused. They answer only their own origin's challenges, never those of a
    // server a redirect led to.
    const bool ownOrigin =
        !m_CredentialOrigin.empty() && NSURLOrigin(challenge.failureResponse.url) == m_CredentialOrigin;
    // The origin is tested first, so a challenge from another origin does not raise m_RetryCount
    // or use up the single try. A URL with a user name but no password never answers.
    if (ownOrigin && m_RetryCount++ == 0 && !m_User.empty() && !m_Password.empty())
    {
        credential = NSURLCredential{m_User, m_Password};
        return NSURLAuthChallengeDisposition::UseCredential;
    }
    return NSURLAuthChallengeDisposition::CancelAuthenticationChallenge;
}

bool RovedWWWConnectionDelegate::WillSendRequest(NSURLRequest&, const NSURLResponse& redirect)
{
    // Returning true lets the connection follow the redirect. In manual mode the redirect itself
    // is reported as the response, waiters are released, and false stops the connection there.
    if (!m_ManuallyHandleRedirect)
        return true;
    HandleResponse(redirect);
    MarkDone();
    return false;
}

void RovedWWWConnectionDelegate::DidReceiveData(const char* bytes, size_t length)
{
    std::lock_guard<std::recursive_mutex> delivery(m_DeliveryMutex);
    if (StopWhenAborted() || m_Ended)
        return;
    m_ReceivedLength += length;
    // The sign is tested before the cast, as -1 would turn into a huge unsigned length. With 100
    // bytes announced, chunks of 60 and 50 make 110: the first is delivered, the second is dropped
    // and the transfer fails.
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

void RovedWWWConnectionDelegate::DidSendBodyData(uint64_t totalWritten, uint64_t)
{
    std::lock_guard<std::recursive_mutex> delivery(m_DeliveryMutex);
    if (StopWhenAborted() || m_Ended)
        return;
    if (m_Callbacks.onBytesSent != nullptr)
        m_Callbacks.onBytesSent(m_UData, totalWritten);
}

void RovedWWWConnectionDelegate::DidFail(int32_t code, const std::string& description)
{
    {
        std::lock_guard<std::recursive_mutex> delivery(m_DeliveryMutex);
        // Checked under the lock, so the engine hears of one end at most. A failure calls onError
        // and then onFinished, so onFinished marks the end of failed and successful transfers
        // alike.
        if (!m_ShouldAbort && !m_Ended)
        {
            m_Ended = true;
            if (m_Callbacks.onError != nullptr)
                m_Callbacks.onError(m_UData, code, description.c_str());
            if (m_Callbacks.onFinished != nullptr)
                m_Callbacks.onFinished(m_UData);
        }
    }
    // Outside the condition, so an aborted or already ended transfer still releases its waiters.
    // On a normal failure they wake after the callbacks have run.
    MarkDone();
}

void RovedWWWConnectionDelegate::DidFinishLoading()
{
    {
        std::lock_guard<std::recursive_mutex> delivery(m_DeliveryMutex);
        // An end that comes too early is a failure: 60 bytes received of 100 announced gives the
        // connection-lost error. DidFail takes the delivery lock again, which the recursive mutex
        // allows, and does the marking itself.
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

void RovedWWWConnectionDelegate::RunOnQueue()
{
    NSURLConnection connection(m_Request, *this);
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        // An abort that came before this thread got here has already set m_Done, so nothing is
        // sent. Testing it and publishing m_Connection under one lock leaves no gap in which an
        // abort could miss the connection.
        if (m_Done)
            return;
        m_Connection = &connection;
    }
    connection.Run();
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        // The connection is a local, so its pointer is withdrawn under the lock before it is
        // destroyed; CancelConnection then finds either a live object or null.
        m_Connection = nullptr;
    }
    // A transfer that ended without a callback (cancelled) still ends.
    MarkDone();
}

void RovedWWWConnectionDelegate::HandleResponse(const NSURLResponse& response)
{
    std::lock_guard<std::recursive_mutex> delivery(m_DeliveryMutex);
    if (StopWhenAborted())
        return;
    // A response that is not HTTP, such as one for a file, is reported as status 200.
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
        // The estimate handed to the callbacks is 0 when no length is known, when it is zero, and
        // for a 3xx status.
        const bool announced = response.expectedContentLength >= 1 && !(status >= 300 && status <= 399);
        m_EstimatedLength = announced ? uint64_t(response.expectedContentLength) : 0;
        // An HTTP error status is reported without setting m_Ended, so the body still follows: a
        // 404 calls onError, then onResponse, then onReceiveData for its page, and onFinished at
        // the end.
        if (status >= 400 && m_Callbacks.onError != nullptr)
            m_Callbacks.onError(m_UData, int32_t(status), phrase.c_str());
    }
    // Counting starts afresh with each response, so bytes from an earlier one do not count against
    // the new length.
    m_ReceivedLength = 0;
    m_BodyLength = HasBody(response, status) ? response.expectedContentLength : -1;
    // The header text points into m_ResponseHeader, which the next HTTP response replaces, so a
    // callback that wants to keep it has to copy it.
    if (m_Callbacks.onResponse != nullptr)
        m_Callbacks.onResponse(m_UData, int32_t(status), m_EstimatedLength,
                               m_HasResponseHeader ? m_ResponseHeader.c_str() : nullptr);
    // A redirect the connection follows itself arrives here only without a
    // target: it is no answer (its empty body is not the file asked for).
    if (response.isHTTP && !m_ManuallyHandleRedirect && NSURLIsRedirectStatusCode(status))
    {
        // Runs with the delivery lock still held. DidFail sets m_Ended, so data arriving after
        // this is ignored.
        CancelConnection();
        DidFail(NSURLErrorRedirectToNonExistentLocation,
                "The server sent a redirect (" + std::to_string(status) + ") without a Location.");
    }
}

// Whether the response is followed by a body of its announced length: not
// after a HEAD, nor with a status that never has one.
bool RovedWWWConnectionDelegate::HasBody(const NSURLResponse& response, int64_t status) const
{
    // A HEAD answer announcing 500 bytes keeps 500 as its estimate but gets -1 as m_BodyLength, so
    // ending with no bytes does not count as a lost connection. An announced length of 0 is
    // checked like any other.
    const bool bodiless = m_Request.method == "HEAD" || (status >= 100 && status <= 199) || status == 204 ||
                          (status >= 300 && status <= 399);
    return response.expectedContentLength >= 0 && !bodiless;
}

// Under the delivery lock.
bool RovedWWWConnectionDelegate::StopWhenAborted()
{
    if (!m_ShouldAbort)
        return false;
    // The queue thread notices an abort here when its next event arrives, and cancels from its own
    // side.
    CancelConnection();
    MarkDone();
    return true;
}

void RovedWWWConnectionDelegate::CancelConnection()
{
    // Holding the lock during Cancel keeps RunOnQueue from withdrawing and destroying the
    // connection meanwhile. The mutex is not recursive, so callers must not hold it.
    std::lock_guard<std::mutex> lock(m_StateMutex);
    if (m_Connection != nullptr)
        m_Connection->Cancel();
}

void RovedWWWConnectionDelegate::MarkDone()
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    // Changed under the lock, so a thread between its test and its sleep in Wait cannot miss the
    // signal. Repeated calls do no harm, and several paths do end here more than once.
    m_Done = true;
    m_DoneChanged.notify_all();
}

struct WebConnection
{
    // One of two owners while a transfer runs; the queued operation is the other.
    std::shared_ptr<RovedWWWConnectionDelegate> delegate;
};

void WebConnectionSetCallbacks(const WebConnectionCallbacks& callbacks)
{
    // Reaches only delegates created afterwards, so install the callbacks before the first
    // WebConnectionCreate.
    std::lock_guard<std::mutex> lock(gCallbacksMutex);
    gCallbacks = callbacks;
}

HeaderDictionary* HeaderDictionaryCreate(size_t capacity)
{
    // The caller owns the dictionary and hands it back to HeaderDictionaryRelease;
    // WebConnectionCreate does not take it over.
    auto* dictionary = new HeaderDictionary();
    dictionary->reserve(capacity);
    return dictionary;
}

void HeaderDictionarySet(HeaderDictionary* dictionary, const char* name, const char* value)
{
    for (auto& field : *dictionary)
    {
        // Names are compared exactly, so Accept and accept become two fields. A repeated name
        // keeps its place and takes the new value. Neither name nor value may be null.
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
    auto* connection = new WebConnection();
    connection->delegate = RovedWWWConnectionDelegate::NewDelegateWithCStringURL(url, udata);
    // The request is built from the delegate's URL, which has had its user name and password
    // removed; those are used only to answer a challenge.
    const std::unique_ptr<NSURLRequest> request(RovedWWWConnectionDelegate::NewRequestForHTTPMethod(
        method != nullptr ? method : "GET", connection->delegate->GetURL(),
        headers != nullptr ? *headers : HeaderDictionary()));
    // The delegate keeps its own copy, and the provider's object is freed on return. Only the
    // NSURLRequest part survives if a provider returned a derived type.
    connection->delegate->SetRequest(*request);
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
    // The abort comes first: once it returns, no further callback uses the udata pointer, and the
    // caller may free what it points to. The delegate itself may live on until its queue operation
    // ends.
    connection->delegate->Cleanup();
    delete connection;
}

void WebConnectionWaitForTransfers()
{
    // The queues are drained one after the other, so a web transfer started while the file queue
    // is being waited for is not covered.
    WebOperationQueue().WaitUntilAllOperationsAreFinished();
    FileOperationQueue().WaitUntilAllOperationsAreFinished();
}

std::string WebConnectionGetRequestURL(const WebConnection* connection)
{
    // This is the URL the provider put into the request, which may differ from the delegate's own
    // if a custom provider changed it.
    return connection->delegate->GetRequest().url;
}

bool WebConnectionSameOrigin(const std::string& a, const std::string& b)
{
    const std::string origin = NSURLOrigin(a);
    // An empty origin matches nothing, so two URLs without an origin do not count as the same.
    return !origin.empty() && origin == NSURLOrigin(b);
}

std::string WebConnectionRedirectURL(const std::string& from, const std::string& to)
{
    std::string fromUser, fromPassword, toUser, toPassword;
    ExtractUserPassword(from, fromUser, fromPassword);
    const std::string bare = ExtractUserPassword(to, toUser, toPassword);
    // Credentials stay within one origin: a target elsewhere loses even those written in its own
    // URL.
    if (!WebConnectionSameOrigin(from, to))
        return bare;
    // A same-origin target with its own credentials keeps them, and with none on either side there
    // is nothing to carry over.
    if (!toUser.empty() || !toPassword.empty() || (fromUser.empty() && fromPassword.empty()))
        return to;
    CURLU* url = curl_url();
    std::string result = to;
    if (curl_url_set(url, CURLUPART_URL, to.c_str(), 0) == CURLUE_OK)
    {
        // The parts were decoded when they were split off, so they are encoded again here: p@ss
        // goes back in as p%40ss. If curl cannot build the URL, the target is returned as given.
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
