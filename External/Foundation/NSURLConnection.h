#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The platform's URL loading: one request (method, URL, header fields, body) run
// from start to end on the calling thread, reporting to a delegate in the order
// the platform does: redirect decisions, the response head, body chunks, bytes
// sent, then either a failure or the finish. http and https go over libcurl with
// peer and host verification always on; file URLs are read from disk. Redirects
// are never followed by the transfer itself: the delegate decides, and the
// connection either stops or sends the follow-up request.

// Failures carry the platform's error codes.
enum NSURLErrorCode : int32_t
{
    NSURLErrorUnknown = -1,
    NSURLErrorCancelled = -999,
    NSURLErrorBadURL = -1000,
    NSURLErrorUnsupportedURL = -1002,
    NSURLErrorCannotFindHost = -1003,
    NSURLErrorCannotConnectToHost = -1004,
    NSURLErrorNetworkConnectionLost = -1005,
    NSURLErrorHTTPTooManyRedirects = -1007,
    NSURLErrorRedirectToNonExistentLocation = -1010,
    NSURLErrorBadServerResponse = -1011,
    NSURLErrorUserCancelledAuthentication = -1012,
    NSURLErrorCannotDecodeContentData = -1016,
    NSURLErrorFileDoesNotExist = -1100,
    NSURLErrorNoPermissionsToReadFile = -1102,
    NSURLErrorSecureConnectionFailed = -1200,
    NSURLErrorServerCertificateUntrusted = -1202,
    NSURLErrorCannotWriteToFile = -3003,
    NSURLErrorTimedOut = -72007,
    NSURLErrorCannotResolveProxy = 306,
    NSURLErrorUserAuthenticationRequired = 122,
};

struct NSURLRequest
{
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

struct NSURLResponse
{
    bool isHTTP = false;
    int64_t statusCode = 200;
    // -1 when the server announced no length.
    int64_t expectedContentLength = -1;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string url;
};

// A server asking who calls: its 401 response with a "WWW-Authenticate" field.
// The method names the scheme asked for ("NSURLAuthenticationMethodHTTPBasic",
// "NSURLAuthenticationMethodHTTPDigest", else "NSURLAuthenticationMethodDefault");
// the previous failure count is how many challenges this connection answered
// already (each answer that meets another challenge failed).
struct NSURLAuthenticationChallenge
{
    std::string authenticationMethod;
    std::string authenticateField;
    int32_t previousFailureCount = 0;
    NSURLResponse failureResponse;
};
inline constexpr const char* NSURLAuthenticationMethodHTTPBasic = "NSURLAuthenticationMethodHTTPBasic";
inline constexpr const char* NSURLAuthenticationMethodHTTPDigest = "NSURLAuthenticationMethodHTTPDigest";
inline constexpr const char* NSURLAuthenticationMethodDefault = "NSURLAuthenticationMethodDefault";

// How a delegate settles a challenge: answer with a credential (the request is
// sent again with it, by basic authentication, and it stays with the connection
// while it keeps to that host), cancel (the connection fails with
// NSURLErrorUserCancelledAuthentication), or let the platform handle it (the 401
// is delivered as the response). Server certificates are verified by the transfer
// itself, so no server-trust challenge reaches a delegate.
enum class NSURLAuthChallengeDisposition
{
    UseCredential,
    PerformDefaultHandling,
    CancelAuthenticationChallenge,
};
struct NSURLCredential
{
    std::string user;
    std::string password;
};

class NSURLConnectionDelegate
{
public:
    virtual ~NSURLConnectionDelegate() = default;
    // A redirect response arrived; location is the absolute target. Returning a
    // request follows it; returning false stops the transfer (no finish follows).
    virtual bool WillSendRequest(NSURLRequest& next, const NSURLResponse& redirect) = 0;
    virtual void DidReceiveResponse(const NSURLResponse& response) = 0;
    virtual void DidReceiveData(const char* bytes, size_t length) = 0;
    virtual void DidSendBodyData(uint64_t totalWritten, uint64_t totalExpected) = 0;
    virtual void DidFail(int32_t code, const std::string& description) = 0;
    virtual void DidFinishLoading() = 0;
    // Fills the credential when it answers with one.
    virtual NSURLAuthChallengeDisposition WillSendRequestForAuthenticationChallenge(const NSURLAuthenticationChallenge&,
                                                                                    NSURLCredential&)
    {
        return NSURLAuthChallengeDisposition::PerformDefaultHandling;
    }
};

// Settings of every later transfer. Verification of the peer and of the host
// name cannot be turned off; an extra certificate authority (a PEM file) can be
// trusted beside the system's.
struct NSURLLoadingSettings
{
    double timeoutSeconds = 60.0;
    std::string extraTrustedCAFile;
};
void SetURLLoadingSettings(const NSURLLoadingSettings& settings);
NSURLLoadingSettings GetURLLoadingSettings();

// The platform's reason phrase of an HTTP status ("not found" for 404).
std::string NSHTTPURLResponseLocalizedStringForStatusCode(int64_t status);

// The statuses the connection treats as redirects (300-307 but 304 and 306): with
// a Location they go to WillSendRequest, without one to DidReceiveResponse.
bool NSURLIsRedirectStatusCode(int64_t status);

// The absolute form of a reference relative to a base URL; empty when either
// cannot be parsed.
std::string NSURLResolve(const std::string& base, const std::string& reference);
// The URL's origin, "scheme://host:port" (lower-cased, the scheme's default port
// filled in); empty when it cannot be parsed. Credentials belong to one origin.
std::string NSURLOrigin(const std::string& url);
bool NSURLIsFileURL(const std::string& url);
// The path a file URL names (percent escapes decoded), and the file URL of a path.
std::string NSURLFilePath(const std::string& fileURL);
std::string NSURLFileURLWithPath(const std::string& path);
// Why a redirect from one URL to another is not followed; empty when it is. A
// redirect goes only to http and https (never to a file or any other scheme,
// which would hand a local resource to whoever controls the server) and never
// from https down to http.
std::string NSURLRedirectRefusal(const std::string& from, const std::string& to);

class NSURLConnection
{
public:
    NSURLConnection(NSURLRequest request, NSURLConnectionDelegate& delegate);
    NSURLConnection(const NSURLConnection&) = delete;
    NSURLConnection& operator=(const NSURLConnection&) = delete;

    // Runs the transfer to its end on the calling thread.
    void Run();
    // Any thread: makes Run return soon, with no further delegate calls.
    void Cancel() { m_Cancelled.store(true, std::memory_order_release); }
    bool IsCancelled() const { return m_Cancelled.load(std::memory_order_acquire); }

private:
    void RunFile();
    // One HTTP exchange; true when it ended in a redirect that is to be followed,
    // or in a challenge answered with a credential (the request goes again).
    bool RunHTTPOnce();

    NSURLRequest m_Request;
    NSURLConnectionDelegate& m_Delegate;
    std::atomic<bool> m_Cancelled;
    int m_RedirectsFollowed;
    // The credential the delegate answered the last challenge with (none: empty user).
    NSURLCredential m_Credential;
    int32_t m_ChallengesAnswered = 0;
};

// A whole exchange run on the calling thread, redirects not followed: the
// status and the body, or why the transfer failed.
struct NSURLSynchronousResponse
{
    int64_t statusCode = 0;
    std::string body;
    std::string failure;
};
NSURLSynchronousResponse NSURLConnectionSendSynchronousRequest(const NSURLRequest& request);

// A queue of operations run in submission order by at most a given number of
// threads at once. Threads are started on demand and stay for the process.
// Connections that run inside its operations are its transfers in flight: when
// the queue goes (at the process's exit for the static ones), they are cancelled
// rather than waited for, and so is every connection its remaining operations start.
class NSOperationQueue
{
public:
    NSOperationQueue(std::string name, int maxConcurrentOperations);
    // Cancels the transfers in flight, then joins the threads once the
    // operations have returned.
    ~NSOperationQueue();
    NSOperationQueue(const NSOperationQueue&) = delete;
    NSOperationQueue& operator=(const NSOperationQueue&) = delete;

    void AddOperation(std::function<void()> operation);
    // Returns once every operation added so far has run and been released, so that
    // what the operations touch can be torn down after it.
    void WaitUntilAllOperationsAreFinished();
    const std::string& GetName() const { return m_Name; }

private:
    friend class NSURLConnection;
    void ThreadMain();
    // The queue whose operation the calling thread runs, or null.
    static NSOperationQueue* Current();
    // A connection of one of the queue's operations starts or ends; a queue
    // that is going cancels it at once.
    void AddTransfer(NSURLConnection& connection);
    void RemoveTransfer(NSURLConnection& connection);

    std::string m_Name;
    int m_MaxConcurrent;
    std::mutex m_Mutex;
    std::condition_variable m_Ready;
    std::condition_variable m_Finished; // a thread went idle
    std::deque<std::function<void()>> m_Pending;
    std::vector<std::thread> m_Threads;
    std::vector<NSURLConnection*> m_Transfers;
    int m_Idle;
    bool m_Stopping;
};
