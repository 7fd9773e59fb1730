/*
 * Runs a URL request on the calling thread and reports its progress to a delegate. File URLs are
 * read from disk; http and https go through libcurl, one exchange at a time. During a transfer the
 * curl callbacks record what happened in an HTTPExchange and call the delegate; afterwards
 * RunHTTPOnce reports the outcome or asks for another round with a new request or credential.
 * Operation queues supply threads and track the transfers running on them, so that destroying a
 * queue can cancel them. Loading settings are process-wide, guarded by their own mutex and copied
 * for each exchange.
 */
#include "External/Foundation/NSURLConnection.h"

#include "External/Foundation/HTTPResponseHead.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace
{
std::mutex gURLSettingsMutex;
NSURLLoadingSettings gURLSettings;

// libcurl's process-wide set-up must happen once before any thread uses it.
bool EnsureCurlGlobalInit()
{
    // A function-local static is initialised once even when threads race for it; later calls just
    // return the stored result.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return initialised;
}

// It runs as the program loads, on its only thread. Left to the first transfer,
// it ran on a connection queue's thread, and the crypto library it starts then
// registered its clean-up at exit after the queues were made: at exit the
// clean-up ran first, under the transfers the queues had yet to cancel and join.
const bool gCurlReadyAtLoad = EnsureCurlGlobalInit();

// Changes A to Z only and ignores the locale, so header names and schemes compare the same way
// everywhere.
std::string LowerASCII(std::string text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    return LowerASCII(a) == LowerASCII(b);
}

void RemoveHeader(std::vector<std::pair<std::string, std::string>>& headers, const char* name)
{
    headers.erase(std::remove_if(headers.begin(), headers.end(),
                                 [&](const auto& field) { return EqualsIgnoringCase(field.first, name); }),
                  headers.end());
}

const std::string kBadResponse = "The server returned a bad response: ";

// The slowest transfer that counts as alive, in bytes a second (see the low-speed limit below).
constexpr long kMinimumBytesPerSecond = 64;
// Challenges one connection answers before it gives up on the server.
constexpr int32_t kMaxChallengesAnswered = 16;

// A curl failure as the platform's error code and a description that names what
// went wrong (curl's own detail after the platform's wording).
std::pair<int32_t, std::string> TranslateCurlError(CURLcode code, bool timedOut, const char* detail)
{
    // curl leaves the detail empty when it has nothing to add; its general text for the code is
    // used then.
    std::string text = detail != nullptr && detail[0] != '\0' ? detail : curl_easy_strerror(code);
    // The flag is needed beside the code: when HTTPProgress stops an idle transfer, curl reports
    // an abort by callback, not a timeout.
    if (timedOut || code == CURLE_OPERATION_TIMEDOUT)
        return {NSURLErrorTimedOut, "The request timed out."};
    switch (code)
    {
    case CURLE_UNSUPPORTED_PROTOCOL:
        // The scheme was checked before the transfer: this is the server's
        // reply in a form that is no HTTP (no status line, an unknown version).
        return {NSURLErrorBadServerResponse, kBadResponse + text};
    case CURLE_URL_MALFORMAT:
        return {NSURLErrorBadURL, "bad URL: " + text};
    case CURLE_COULDNT_RESOLVE_PROXY:
        return {NSURLErrorCannotResolveProxy, text};
    case CURLE_COULDNT_RESOLVE_HOST:
        return {NSURLErrorCannotFindHost, "A server with the specified hostname could not be found: " + text};
    case CURLE_COULDNT_CONNECT:
        return {NSURLErrorCannotConnectToHost, "Could not connect to the server: " + text};
    case CURLE_TOO_MANY_REDIRECTS:
        return {NSURLErrorHTTPTooManyRedirects, "too many HTTP redirects"};
    case CURLE_SSL_CONNECT_ERROR:
        return {NSURLErrorSecureConnectionFailed, "An SSL error has occurred: " + text};
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return {NSURLErrorServerCertificateUntrusted, "The certificate for this server is invalid: " + text};
    // curl also gives this code when a header or body callback refuses its data. RunHTTPOnce deals
    // with cancellation, cancelled challenges and refused heads before it translates a code.
    case CURLE_WRITE_ERROR:
        return {NSURLErrorCannotWriteToFile, text};
    case CURLE_BAD_CONTENT_ENCODING:
        return {NSURLErrorCannotDecodeContentData, text};
    case CURLE_LOGIN_DENIED:
        return {NSURLErrorUserAuthenticationRequired, text};
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
        return {NSURLErrorBadServerResponse, kBadResponse + text};
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR:
        return {NSURLErrorNetworkConnectionLost, "The network connection was lost: " + text};
    case CURLE_RECV_ERROR:
        // A reset, and also a response curl refused while reading it (a bad
        // chunk, a head too large): the detail tells which.
        return {NSURLErrorNetworkConnectionLost, "The response could not be read: " + text};
    default:
        return {NSURLErrorUnknown, text};
    }
}

// ---- One HTTP exchange over curl ----

struct HTTPExchange
{
    // Borrowed pointers: the exchange lives on RunHTTPOnce's stack, and the connection and
    // delegate outlast it.
    NSURLConnection* connection = nullptr;
    NSURLConnectionDelegate* delegate = nullptr;
    CURL* curl = nullptr;
    HTTPResponseHead head;
    NSURLResponse response;
    // DeliverHead ends with exactly one of four flags set: this one, redirectPending,
    // challengeAnswered or challengeCancelled. The body callback and RunHTTPOnce choose their path
    // by them.
    bool headDelivered = false;
    bool redirectPending = false;
    // A 401 challenge the delegate answered (the request goes again with the
    // credential) or cancelled (the transfer stops and fails).
    bool challengeAnswered = false;
    bool challengeCancelled = false;
    // How many challenges the connection answered in earlier exchanges; the delegate sees it as
    // the failure count.
    int32_t previousChallenges = 0;
    NSURLCredential credential;
    // The server sent more than the body its head announced (curl stops at the
    // announced length and says so only in its informational text).
    bool bodyOverrun = false;
    std::string location;
    double timeoutSeconds = 60.0;
    bool timedOut = false;
    std::chrono::steady_clock::time_point lastActivity;
    // The byte counts at the last progress call. A change in either one restarts the inactivity
    // clock.
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;
    // The upload count last reported to the delegate, so that it hears of growth only.
    curl_off_t reportedUp = 0;

    // Called when the head becomes complete. Redirects are tested first, then challenges; a
    // response that is neither goes to the delegate.
    void DeliverHead()
    {
        response = NSURLResponse();
        response.isHTTP = true;
        response.statusCode = head.GetStatusCode();
        response.headers = head.GetHeaders();
        // The head's own reading of the length: it refused every form that does not parse.
        response.expectedContentLength = head.GetContentLength();
        char* effective = nullptr;
        // The text belongs to the curl handle, so it is copied into the response and not freed.
        curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
        response.url = effective != nullptr ? effective : "";
        for (const auto& field : response.headers)
        {
            if (EqualsIgnoringCase(field.first, "location"))
                location = field.second;
        }
        // A redirect status without a Location is delivered as an ordinary response.
        if (NSURLIsRedirectStatusCode(response.statusCode) && !location.empty())
        {
            redirectPending = true;
            return;
        }
        if (response.statusCode == 401 && OfferChallenge())
            return;
        headDelivered = true;
        delegate->DidReceiveResponse(response);
    }

    // True when the delegate answered or cancelled the challenge of a 401 that
    // names its scheme; the response is then not delivered.
    bool OfferChallenge()
    {
        NSURLAuthenticationChallenge challenge;
        for (const auto& field : response.headers)
        {
            if (EqualsIgnoringCase(field.first, "www-authenticate"))
            {
                challenge.authenticateField = field.second;
                break;
            }
        }
        // A 401 that names no scheme cannot be answered, so it is delivered like any other
        // response.
        if (challenge.authenticateField.empty())
            return false;
        // The scheme is the text before the first space: "Basic realm=..." gives "Basic". Without
        // a space, find returns npos and substr takes the whole field.
        const std::string scheme = challenge.authenticateField.substr(0, challenge.authenticateField.find(' '));
        challenge.authenticationMethod = EqualsIgnoringCase(scheme, "basic")    ? NSURLAuthenticationMethodHTTPBasic
                                         : EqualsIgnoringCase(scheme, "digest") ? NSURLAuthenticationMethodHTTPDigest
                                                                                : NSURLAuthenticationMethodDefault;
        challenge.previousFailureCount = previousChallenges;
        challenge.failureResponse = response;
        switch (delegate->WillSendRequestForAuthenticationChallenge(challenge, credential))
        {
        case NSURLAuthChallengeDisposition::UseCredential:
            challengeAnswered = true;
            return true;
        case NSURLAuthChallengeDisposition::CancelAuthenticationChallenge:
            challengeCancelled = true;
            return true;
        // Leaves the switch and returns false, so the delegate then receives the 401 itself as the
        // response.
        case NSURLAuthChallengeDisposition::PerformDefaultHandling:
            break;
        }
        return false;
    }
};

// curl calls this once for each header line, including the status line and the blank line that
// ends the head. Returning anything but the full length makes curl stop the transfer.
size_t HTTPHeaderLine(char* data, size_t size, size_t count, void* user)
{
    HTTPExchange& exchange = *static_cast<HTTPExchange*>(user);
    const size_t length = size * count;
    if (exchange.connection->IsCancelled())
        return 0;
    // curl's data has no terminating zero, so the length bounds the view.
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    // Noted before the line is added, so that only the step from incomplete to complete delivers
    // the head. A line that finds it already complete, such as a trailer after a chunked body,
    // delivers nothing.
    const bool wasComplete = exchange.head.IsComplete();
    // A head that cannot be trusted ends the transfer; the reason is reported after it.
    if (!exchange.head.AddLine(line))
        return 0;
    if (!wasComplete && exchange.head.IsComplete())
    {
        exchange.DeliverHead();
        // A cancelled challenge ends the transfer here; the reason follows it.
        if (exchange.challengeCancelled)
            return 0;
    }
    return length;
}

size_t HTTPBodyChunk(char* data, size_t size, size_t count, void* user)
{
    HTTPExchange& exchange = *static_cast<HTTPExchange*>(user);
    const size_t length = size * count;
    if (exchange.connection->IsCancelled())
        return 0;
    // The body of a redirect or an answered 401 is dropped. Claiming the full length lets curl
    // finish the transfer normally instead of failing it.
    if (exchange.redirectPending || exchange.challengeAnswered)
        return length;
    // Bytes before a complete head frame nothing; the end reports the missing head.
    if (!exchange.headDelivered)
        return length;
    exchange.delegate->DidReceiveData(data, length);
    return length;
}

// curl's informational lines, watched for the ones that tell of bytes after the
// announced body: it drops them and reports the transfer complete.
int HTTPDebugText(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    // The return value must be 0 in each case. Header and body data also come through this
    // callback, and only the text kind matters here.
    if (type != CURLINFO_TEXT)
        return 0;
    const std::string_view text(data, size);
    // Depends on curl's own wording: if these messages change, bodyOverrun stays false and an
    // overlong body passes as complete.
    if (text.starts_with("Excess found") || text.starts_with("Leftovers after chunking"))
        static_cast<HTTPExchange*>(user)->bodyOverrun = true;
    return 0;
}

// curl calls this about once a second even when no bytes move, which is how a cancellation or a
// silent server gets noticed. A non-zero return aborts the transfer.
int HTTPProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t uploadTotal, curl_off_t uploaded)
{
    HTTPExchange& exchange = *static_cast<HTTPExchange*>(user);
    if (exchange.connection->IsCancelled())
        return 1;
    const auto now = std::chrono::steady_clock::now();
    if (downloaded != exchange.lastDown || uploaded != exchange.lastUp)
    {
        exchange.lastDown = downloaded;
        exchange.lastUp = uploaded;
        exchange.lastActivity = now;
    }
    else if (std::chrono::duration<double>(now - exchange.lastActivity).count() > exchange.timeoutSeconds)
    {
        // With a 60-second timeout and the last byte seen at second 10, the first call after
        // second 70 ends the transfer.
        exchange.timedOut = true;
        return 1;
    }
    if (uploaded > exchange.reportedUp)
    {
        exchange.reportedUp = uploaded;
        exchange.delegate->DidSendBodyData(uint64_t(uploaded), uint64_t(uploadTotal));
    }
    return 0;
}

// The scheme of a URL, lower-cased; empty when it cannot be parsed.
std::string URLScheme(const std::string& text, CURLUcode* parseResult = nullptr)
{
    CURLU* url = curl_url();
    std::string result;
    char* scheme = nullptr;
    // With no flags curl does not guess a scheme: "example.com/x" fails to parse, and so does a
    // scheme this curl does not support.
    const CURLUcode parsed = curl_url_set(url, CURLUPART_URL, text.c_str(), 0);
    if (parsed == CURLUE_OK && curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK)
        result = LowerASCII(scheme);
    // curl allocated this text; freeing a null pointer is allowed, so the failure path needs no
    // branch of its own.
    curl_free(scheme);
    curl_url_cleanup(url);
    if (parseResult != nullptr)
        *parseResult = parsed;
    return result;
}

std::string DecodeFilePath(const std::string& url)
{
    std::string rest = url.substr(std::strlen("file://"));
    // "file://localhost/x" and "file:///x" name the same file.
    if (rest.rfind("localhost/", 0) == 0)
        rest = rest.substr(std::strlen("localhost"));
    // Query and fragment are cut before decoding, so an escaped "%3F" remains a question mark in
    // the file name.
    const size_t end = rest.find_first_of("?#");
    if (end != std::string::npos)
        rest.resize(end);
    int length = 0;
    char* decoded = curl_easy_unescape(nullptr, rest.c_str(), int(rest.size()), &length);
    std::string path = decoded != nullptr ? std::string(decoded, size_t(length)) : std::string();
    curl_free(decoded);
    return path;
}
} // namespace

// ---- Settings and URL helpers ----

void SetURLLoadingSettings(const NSURLLoadingSettings& settings)
{
    std::lock_guard<std::mutex> lock(gURLSettingsMutex);
    gURLSettings = settings;
}

NSURLLoadingSettings GetURLLoadingSettings()
{
    // Returns a copy, so an exchange keeps the settings it began with while another thread changes
    // them.
    std::lock_guard<std::mutex> lock(gURLSettingsMutex);
    return gURLSettings;
}

std::string NSHTTPURLResponseLocalizedStringForStatusCode(int64_t status)
{
    static const std::pair<int64_t, const char*> kPhrases[] = {
        {100, "continue"}, {101, "switching protocols"}, {200, "no error"}, {201, "created"}, {202, "accepted"},
        {204, "no content"}, {206, "partial content"}, {300, "multiple choices"}, {301, "moved permanently"},
        {302, "found"}, {303, "see other"}, {304, "not modified"}, {305, "use proxy"}, {307, "temporarily redirected"},
        {400, "bad request"}, {401, "unauthorized"}, {403, "forbidden"}, {404, "not found"},
        {405, "method not allowed"}, {408, "request timed out"}, {410, "no longer exists"}, {500, "internal server error"},
        {501, "unimplemented"}, {502, "bad gateway"}, {503, "service unavailable"}, {504, "gateway timed out"}};
    // An exact phrase comes first, then the one for the hundreds: 404 gives "not found", 418 gives
    // "client error". Anything under 200 without an entry is "informational".
    for (const auto& [code, phrase] : kPhrases)
    {
        if (code == status)
            return phrase;
    }
    if (status >= 500)
        return "server error";
    if (status >= 400)
        return "client error";
    if (status >= 300)
        return "redirected";
    if (status >= 200)
        return "success";
    return "informational";
}

bool NSURLIsRedirectStatusCode(int64_t status)
{
    // 304 and 306 are no redirects, and 308 lies outside the range, so a 308 is delivered as an
    // ordinary response.
    return status >= 300 && status <= 307 && status != 304 && status != 306;
}

std::string NSURLResolve(const std::string& base, const std::string& reference)
{
    CURLU* url = curl_url();
    std::string result;
    if (curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_URL, reference.c_str(), 0) == CURLUE_OK)
    {
        char* text = nullptr;
        if (curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK)
            result = text;
        curl_free(text);
    }
    curl_url_cleanup(url);
    return result;
}

std::string NSURLOrigin(const std::string& text)
{
    CURLU* url = curl_url();
    std::string result;
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    if (curl_url_set(url, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
        result = LowerASCII(scheme) + "://" + LowerASCII(host) + ":" + port;
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(url);
    return result;
}

// An empty result means the redirect may be followed; otherwise it is the message for the
// delegate.
std::string NSURLRedirectRefusal(const std::string& from, const std::string& to)
{
    // A target that does not parse has an empty scheme and is refused by the same test.
    const std::string scheme = URLScheme(to);
    if (scheme != "http" && scheme != "https")
        return "The server redirected to a URL with the scheme \"" + scheme +
               "\"; redirects are followed only to http and https.";
    // Only the step down is refused; http to https is allowed.
    if (scheme == "http" && URLScheme(from) == "https")
        return "The server redirected from https to http; a redirect never leaves a secure connection.";
    return std::string();
}

std::string NSURLFilePath(const std::string& fileURL)
{
    return NSURLIsFileURL(fileURL) ? DecodeFilePath(fileURL) : std::string();
}

std::string NSURLFileURLWithPath(const std::string& path)
{
    char* escaped = curl_easy_escape(nullptr, path.c_str(), int(path.size()));
    std::string url = "file://";
    // Escaped as a whole, then the separators given back.
    for (const char* c = escaped; c != nullptr && *c != '\0'; ++c)
    {
        if (std::strncmp(c, "%2F", 3) == 0)
        {
            url += '/';
            c += 2;
        }
        else
            url += *c;
    }
    curl_free(escaped);
    return url;
}

bool NSURLIsFileURL(const std::string& url)
{
    return url.size() >= 7 && EqualsIgnoringCase(url.substr(0, 7), "file://");
}

// ---- NSURLConnection ----

NSURLConnection::NSURLConnection(NSURLRequest request, NSURLConnectionDelegate& delegate)
    : m_Request(std::move(request)), m_Delegate(delegate), m_Cancelled(false), m_RedirectsFollowed(0)
{
}

// Blocks until the request ends. A cancelled run, or one whose redirect the delegate declines,
// stops without DidFail or DidFinishLoading.
void NSURLConnection::Run()
{
    EnsureCurlGlobalInit();
    // Null on a thread that belongs to no queue; then only a direct Cancel can stop the transfer
    // early.
    NSOperationQueue* queue = NSOperationQueue::Current();
    if (queue != nullptr)
        queue->AddTransfer(*this);
    // Each true from RunHTTPOnce means a followed redirect or an answered challenge, and the loop
    // sends the updated request.
    if (NSURLIsFileURL(m_Request.url))
        RunFile();
    else
        while (!IsCancelled() && RunHTTPOnce())
        {
        }
    // The queue holds a bare pointer to this connection, so it must be taken off before Run
    // returns and the connection can be destroyed.
    if (queue != nullptr)
        queue->RemoveTransfer(*this);
}

void NSURLConnection::RunFile()
{
    const std::string path = DecodeFilePath(m_Request.url);
    struct stat info = {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
    {
        m_Delegate.DidFail(NSURLErrorFileDoesNotExist, "The requested URL was not found on this server.");
        return;
    }
    std::ifstream file(path, std::ios::binary);
    // The folder test is separate because opening a folder for reading can succeed on Linux.
    if (!file || S_ISDIR(info.st_mode))
    {
        m_Delegate.DidFail(NSURLErrorNoPermissionsToReadFile, "The file could not be read: " + path);
        return;
    }
    NSURLResponse response;
    response.url = m_Request.url;
    response.expectedContentLength = int64_t(info.st_size);
    m_Delegate.DidReceiveResponse(response);
    std::vector<char> chunk(64 * 1024);
    // The last read comes up short and ends the stream, yet its bytes still count, hence gcount. A
    // 100 KiB file arrives as 65536 and then 36864 bytes; an empty file gives no data call at all.
    while (!IsCancelled() && file)
    {
        file.read(chunk.data(), std::streamsize(chunk.size()));
        const std::streamsize got = file.gcount();
        if (got > 0)
            m_Delegate.DidReceiveData(chunk.data(), size_t(got));
    }
    if (!IsCancelled())
        m_Delegate.DidFinishLoading();
}

// Performs one request and response. True means m_Request or m_Credential was updated and the
// request must go out again; false means the run is over.
bool NSURLConnection::RunHTTPOnce()
{
    const NSURLLoadingSettings settings = GetURLLoadingSettings();
    CURLUcode parseResult = CURLUE_OK;
    const std::string schemeText = URLScheme(m_Request.url, &parseResult);
    // Kept apart from the scheme test below so that the delegate can tell a malformed URL from one
    // that parses but is not served here.
    if (parseResult != CURLUE_OK)
    {
        m_Delegate.DidFail(NSURLErrorBadURL, std::string("bad URL: ") + curl_url_strerror(parseResult));
        return false;
    }
    if (schemeText != "http" && schemeText != "https")
    {
        m_Delegate.DidFail(NSURLErrorUnsupportedURL, "unsupported URL");
        return false;
    }

    CURL* curl = curl_easy_init();
    HTTPExchange exchange;
    exchange.connection = this;
    exchange.delegate = &m_Delegate;
    exchange.curl = curl;
    exchange.timeoutSeconds = settings.timeoutSeconds;
    exchange.lastActivity = std::chrono::steady_clock::now();
    // curl keeps a pointer to this buffer and to the exchange, so both must live until the handle
    // is cleaned up.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, m_Request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed by this function, not by curl; otherwise the refusal rules, the
    // removal of credentials and the delegate's say would be passed over.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Transfers run on several threads, and curl's signal-based timeouts are not fit for that.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes curl require that the certificate names the requested host.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.extraTrustedCAFile.empty())
    {
        // CAINFO replaces curl's default bundle, so the system's certificate folder is given as
        // well; without it only servers vouched for by the extra file would pass.
        curl_easy_setopt(curl, CURLOPT_CAINFO, settings.extraTrustedCAFile.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(settings.timeoutSeconds * 1000.0));
    // A server that keeps the transfer alive with a trickle is as good as gone:
    // below the minimum speed for as long as the inactivity timeout, it fails.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, long(kMinimumBytesPerSecond));
    // Whole seconds, and at least one: a timeout of 0.5 would be cut to 0, which turns curl's
    // speed check off.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, long(settings.timeoutSeconds)));
    // curl calls the debug function only in verbose mode, and the overrun check depends on it.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &HTTPDebugText);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &HTTPHeaderLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HTTPBodyChunk);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
    // Progress calls are off by default; without this, HTTPProgress would not run, and neither
    // cancellation nor the inactivity timeout would work while a server is silent.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &HTTPProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024L);
    exchange.previousChallenges = m_ChallengesAnswered;
    // Credentials go only as the answer to a challenge, never with the first request.
    if (!m_Credential.user.empty())
    {
        // With Basic as the one permitted method, curl sends the credential with this request at
        // once, without waiting for another 401.
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_USERNAME, m_Credential.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, m_Credential.password.c_str());
    }

    const std::string& method = m_Request.method;
    // Tells curl to expect no body; a HEAD sent merely as a custom method would wait for one that
    // never comes.
    if (method == "HEAD")
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    else if (!m_Request.body.empty() || method == "POST" || method == "PUT")
    {
        // The size is given explicitly because a body may contain zero bytes. curl does not copy
        // the body, so m_Request must stay unchanged until the transfer ends. These options make
        // the request a POST, and any other method then replaces only the name.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_Request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, m_Request.body.data());
        if (method != "POST")
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    else if (method != "GET")
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());

    curl_slist* headerList = nullptr;
    bool hasAccept = false;
    for (const auto& [name, value] : m_Request.headers)
    {
        hasAccept = hasAccept || EqualsIgnoringCase(name, "accept");
        // "Name;" is how curl sends a field with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        // curl copies each line, so the temporary string may go; the list itself must last until
        // the transfer is over.
        headerList = curl_slist_append(headerList, line.c_str());
    }
    // The platform never asks for 100-continue and sends no body type of its own.
    headerList = curl_slist_append(headerList, "Expect:");
    if (!hasAccept)
        headerList = curl_slist_append(headerList, "Accept: */*");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);

    // Blocks for the whole transfer; the callbacks above run on this thread from inside the call.
    const CURLcode result = curl_easy_perform(curl);
    curl_slist_free_all(headerList);
    curl_easy_cleanup(curl);

    // The order of the checks from here on matters. A callback that stops the transfer shows up as
    // a curl error, so the recorded reasons are examined before the error code is translated.
    if (IsCancelled())
        return false;
    if (exchange.challengeCancelled)
    {
        m_Delegate.DidFail(NSURLErrorUserCancelledAuthentication,
                           "The server asks for credentials (HTTP 401) and the authentication was cancelled.");
        return false;
    }
    // A 401 body that was cut short does no harm, since it is dropped anyway; other curl errors
    // fall through to the failure path.
    if (exchange.challengeAnswered && (result == CURLE_OK || result == CURLE_PARTIAL_FILE))
    {
        // A delegate that answers every challenge with credentials the server
        // refuses would send the request for ever.
        if (++m_ChallengesAnswered > kMaxChallengesAnswered)
        {
            m_Delegate.DidFail(NSURLErrorUserCancelledAuthentication,
                               "The server refused every credential given (HTTP 401).");
            return false;
        }
        // Kept for the following exchanges too, until a redirect leads to another origin.
        m_Credential = std::move(exchange.credential);
        return true;
    }
    if (exchange.redirectPending && (result == CURLE_OK || result == CURLE_PARTIAL_FILE))
    {
        // Location may be relative, so it is resolved against the URL just requested.
        const std::string target = NSURLResolve(m_Request.url, exchange.location);
        if (target.empty())
        {
            m_Delegate.DidFail(NSURLErrorBadServerResponse, "The server sent a redirect to an invalid location.");
            return false;
        }
        const std::string refusal = NSURLRedirectRefusal(m_Request.url, target);
        if (!refusal.empty())
        {
            m_Delegate.DidFail(NSURLErrorRedirectToNonExistentLocation, refusal);
            return false;
        }
        // The delegate gets a copy of the response in which Location is already absolute.
        NSURLResponse redirect = exchange.response;
        for (auto& field : redirect.headers)
        {
            if (EqualsIgnoringCase(field.first, "location"))
                field.second = target;
        }
        NSURLRequest next = m_Request;
        next.url = target;
        const int64_t status = exchange.response.statusCode;
        // The other redirect codes, 301 and 307 among them, repeat the method and body unchanged.
        if (status == 302 || status == 303)
        {
            // The follow-up of a 302/303 is a GET: its body and the body's type go.
            next.method = "GET";
            next.body.clear();
            RemoveHeader(next.headers, "Content-Type");
        }
        // Moving from http to https on the same host counts as another origin, because scheme and
        // port differ.
        if (NSURLOrigin(target) != NSURLOrigin(m_Request.url))
        {
            // Credentials meant for one origin (scheme, host and port) never travel to another.
            m_Credential = NSURLCredential();
            RemoveHeader(next.headers, "Authorization");
        }
        // Asked after the method, body and headers were adjusted, so the delegate sees the request
        // as it would go out and can still change it.
        if (!m_Delegate.WillSendRequest(next, redirect))
            return false;
        // Sixteen redirects are followed; the 17th fails, after the delegate was asked about it.
        if (++m_RedirectsFollowed > 16)
        {
            m_Delegate.DidFail(NSURLErrorHTTPTooManyRedirects, "too many HTTP redirects");
            return false;
        }
        m_Request = std::move(next);
        return true;
    }
    // Tested before the curl result: refusing a header line makes curl report a write error, which
    // would hide the real problem.
    if (!exchange.head.Problem().empty())
    {
        m_Delegate.DidFail(NSURLErrorBadServerResponse, kBadResponse + exchange.head.Problem());
        return false;
    }
    if (result != CURLE_OK)
    {
        const auto [code, text] = TranslateCurlError(result, exchange.timedOut, errorBuffer);
        m_Delegate.DidFail(code, text);
        return false;
    }
    // Every complete head is delivered or redirects: the connection closed inside it.
    if (!exchange.headDelivered)
    {
        m_Delegate.DidFail(NSURLErrorBadServerResponse,
                           kBadResponse + std::string("the response ended inside its header"));
        return false;
    }
    // The announced part of the body has already gone to the delegate, so DidFail can follow data
    // that looked complete.
    if (exchange.bodyOverrun)
    {
        // A negative length means none was announced, as with a chunked body.
        const int64_t announced = exchange.head.GetContentLength();
        m_Delegate.DidFail(NSURLErrorBadServerResponse,
                           kBadResponse + (announced >= 0 ? "the body is longer than the " + std::to_string(announced) +
                                                                " bytes its response announced"
                                                          : std::string("bytes followed the body's last chunk")));
        return false;
    }
    m_Delegate.DidFinishLoading();
    return false;
}

// ---- NSOperationQueue ----

NSOperationQueue::NSOperationQueue(std::string name, int maxConcurrentOperations)
    : m_Name(std::move(name)), m_MaxConcurrent(std::max(1, maxConcurrentOperations)), m_Idle(0), m_Stopping(false)
{
}

namespace
{
// Set by ThreadMain for the thread's whole life, so code deep inside an operation can find its
// queue without being passed it.
thread_local NSOperationQueue* tCurrentQueue = nullptr;
} // namespace

NSOperationQueue::~NSOperationQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Set under the mutex so that a worker cannot test the flag, miss the change and then
        // sleep through the wake-up below.
        m_Stopping = true;
        // A transfer that trickles along (or waits for a silent server) would
        // hold the join, and the process's exit, until its timeout.
        for (NSURLConnection* connection : m_Transfers)
            connection->Cancel();
    }
    m_Ready.notify_all();
    // Workers leave only when nothing is pending, so queued operations still run before the join
    // returns; AddTransfer cancels any transfer they start.
    for (std::thread& thread : m_Threads)
        thread.join();
}

NSOperationQueue* NSOperationQueue::Current()
{
    return tCurrentQueue;
}

void NSOperationQueue::AddTransfer(NSURLConnection& connection)
{
    // Shares the mutex with the destructor: a transfer is either in the list when the destructor
    // cancels it, or sees m_Stopping here.
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Stopping)
        connection.Cancel();
    m_Transfers.push_back(&connection);
}

void NSOperationQueue::RemoveTransfer(NSURLConnection& connection)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::erase(m_Transfers, &connection);
}

void NSOperationQueue::AddOperation(std::function<void()> operation)
{
    // With two idle threads, one pending operation just wakes one of them; a third pending
    // operation starts a new thread, provided the limit allows it.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Pending.push_back(std::move(operation));
    // Idle threads take pending work first; a new thread only covers the rest.
    if (int(m_Pending.size()) > m_Idle && int(m_Threads.size()) < m_MaxConcurrent)
        m_Threads.emplace_back(&NSOperationQueue::ThreadMain, this);
    else
        m_Ready.notify_one();
}

void NSOperationQueue::WaitUntilAllOperationsAreFinished()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // A busy thread is not idle, so this also waits for operations already taken from the list.
    // Calling it from an operation of the same queue would wait for ever, as that thread cannot
    // become idle.
    m_Finished.wait(lock, [&] { return m_Pending.empty() && m_Idle == int(m_Threads.size()); });
}

void NSOperationQueue::ThreadMain()
{
    tCurrentQueue = this;
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        // The last operation's function was released above, under the lock.
        ++m_Idle;
        m_Finished.notify_all();
        m_Ready.wait(lock, [&] { return m_Stopping || !m_Pending.empty(); });
        --m_Idle;
        // Woken with nothing pending means the queue is stopping; while work remains, the thread
        // carries on.
        if (m_Pending.empty())
            return;
        std::function<void()> operation = std::move(m_Pending.front());
        m_Pending.pop_front();
        // Released while the operation runs, so that it can add operations and register transfers,
        // and other workers can go on.
        lock.unlock();
        operation();
        lock.lock();
    }
}

namespace
{
// Gathers status, body and failure text into one response. Declining a redirect ends the run
// there.
class SynchronousCollector : public NSURLConnectionDelegate
{
public:
    NSURLSynchronousResponse response;
    bool WillSendRequest(NSURLRequest&, const NSURLResponse&) override { return false; }
    void DidReceiveResponse(const NSURLResponse& head) override { response.statusCode = head.statusCode; }
    void DidReceiveData(const char* bytes, size_t length) override { response.body.append(bytes, length); }
    void DidSendBodyData(uint64_t, uint64_t) override {}
    void DidFail(int32_t, const std::string& description) override { response.failure = description; }
    void DidFinishLoading() override {}
};
} // namespace

// Runs the transfer on the caller's thread and returns when it is over. Called from a queue's
// operation, it is cancelled along with that queue's other transfers.
NSURLSynchronousResponse NSURLConnectionSendSynchronousRequest(const NSURLRequest& request)
{
    SynchronousCollector collector;
    NSURLConnection connection(request, collector);
    connection.Run();
    // The response is a member of the collector, which a plain return would copy; the move avoids
    // copying the whole body.
    return std::move(collector.response);
}
