#pragma once

#include "Classes/WWWConnection/WWWConnection.h"
#include "External/Foundation/NSClassRegistry.h"
#include "External/Foundation/NSURLConnection.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// The classes behind the transfer functions of WWWConnection.h. A build that
// needs another request (cache policy, time-out) registers a class adopting
// RovedWWWRequestProvider; one that needs another delegate registers a subclass
// of RovedWWWConnectionDelegate; either is chosen with WebConnectionSetClassNames.

// For native plug-ins (the system itself sends through the transfer functions):
// the request is sent on a thread of the queue, synchronously, and the handler
// then runs there with the response, the data and the error (empty when none),
// in that order.
struct NSURLConnectionExtended
{
    using CompletionHandler =
        std::function<void(const NSURLSynchronousResponse& response, const std::string& data, const std::string& error)>;
    static void CustomSendAsynchronousRequest(const NSURLRequest& request, NSOperationQueue& queue,
                                              CompletionHandler handler);
};

// Makes the request a transfer sends.
class RovedWWWRequestProvider
{
public:
    static constexpr const char* kProtocolName = "RovedWWWRequestProvider";
    virtual ~RovedWWWRequestProvider() = default;
    // A new request, owned by the caller.
    virtual NSURLRequest* AllocRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                    const HeaderDictionary& headers) = 0;
};

// The URL, the method and every header field; the platform's cache policy and time-out.
class RovedWWWRequestDefaultProvider : public NSObject, public RovedWWWRequestProvider
{
public:
    NSURLRequest* AllocRequestForHTTPMethod(const std::string& method, const std::string& url,
                                            const HeaderDictionary& headers) override;
    static const NSClassRecord* Class();
};

// The delegate of one transfer. Engine callbacks run under the delivery lock and
// only while the transfer is not aborted, so an abort that returned guarantees
// that the engine's record is no longer touched.
class RovedWWWConnectionDelegate : public NSObject, public NSURLConnectionDelegate
{
public:
    RovedWWWConnectionDelegate();
    // The class record subclasses name as their superclass.
    static const NSClassRecord* Class();

    // A delegate of the configured class for the URL, its credentials taken off.
    static std::shared_ptr<RovedWWWConnectionDelegate> NewDelegateWithURL(const std::string& url, void* udata);
    static std::shared_ptr<RovedWWWConnectionDelegate> NewDelegateWithCStringURL(const char* url, void* udata);
    // A request from the configured provider class, owned by the caller.
    static NSURLRequest* NewRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                 const HeaderDictionary& headers);
    void InitWithURL(const std::string& url, void* udata);
    // Keeps the URL's user name and password; the URL without them.
    std::string ExtractUserPassFromUrl(const std::string& url);

    // ---- Engine side ----
    void SetRequest(NSURLRequest request);
    void Start(const void* body, size_t length, bool manualRedirect);
    void Wait();
    bool IsDone();
    void Abort();
    // Cancels what still runs and drops the request.
    void Cleanup();
    void SetSelf(const std::shared_ptr<RovedWWWConnectionDelegate>& self) { m_Self = self; }
    // The URL without its credentials, and the request made for it.
    const std::string& GetURL() const { return m_Url; }
    const NSURLRequest& GetRequest() const { return m_Request; }

    // ---- Connection side (queue thread) ----
    bool WillSendRequest(NSURLRequest& next, const NSURLResponse& redirect) override;
    void DidReceiveResponse(const NSURLResponse& response) override { HandleResponse(response); }
    void DidReceiveData(const char* bytes, size_t length) override;
    void DidSendBodyData(uint64_t totalWritten, uint64_t totalExpected) override;
    void DidFail(int32_t code, const std::string& description) override;
    void DidFinishLoading() override;
    // The URL's user name and password answer the first challenge, when both are
    // there; a subclass may settle a challenge first (HandleAuthenticationChallenge).
    NSURLAuthChallengeDisposition WillSendRequestForAuthenticationChallenge(
        const NSURLAuthenticationChallenge& challenge, NSURLCredential& credential) override;
    // Challenges met so far (answered or not).
    int32_t GetRetryCount() const { return m_RetryCount; }

protected:
    void HandleResponse(const NSURLResponse& response);
    // A subclass's own answer to a challenge: true when it settled it (the
    // disposition and, for an answer, the credential filled). The base settles none.
    virtual bool HandleAuthenticationChallenge(const NSURLAuthenticationChallenge& challenge,
                                               NSURLAuthChallengeDisposition& disposition, NSURLCredential& credential);

private:
    void RunOnQueue();
    bool HasBody(const NSURLResponse& response, int64_t status) const;
    bool StopWhenAborted();
    void CancelConnection();
    void MarkDone();

    void* m_UData = nullptr;
    NSURLRequest m_Request;
    std::string m_Url;
    std::string m_User;
    std::string m_Password;
    // The origin the URL's credentials belong to: they answer only its challenges.
    std::string m_CredentialOrigin;
    int32_t m_RetryCount = 0;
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
