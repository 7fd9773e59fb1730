#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The shell's HTTP and file transport for the engine's web requests and
// downloads. The engine hands a request over through the plain functions below
// and hears back through the callbacks it installed, all on the transfer's queue
// thread: OnError (status >= 400, before the response; or a failure), OnResponse,
// OnReceiveData, OnBytesSent, OnFinished. Once a transfer is done (finished,
// failed, stopped at a manual redirect or aborted) no callback follows. A body
// that turns out longer or shorter than the length its response announced ends
// the transfer as a failure, never as a finish.

struct WebConnectionCallbacks
{
    // Lengths are 64-bit throughout: a server may announce any length, and one
    // cut to 32 bits would tell the engine a different body than the one coming.
    void (*onResponse)(void* udata, int32_t status, uint64_t expectedLength, const char* headerText) = nullptr;
    void (*onReceiveData)(void* udata, const void* bytes, size_t length, uint64_t expectedLength) = nullptr;
    int32_t (*onError)(void* udata, int32_t code, const char* text) = nullptr;
    void (*onFinished)(void* udata) = nullptr;
    void (*onBytesSent)(void* udata, uint64_t totalWritten) = nullptr;
};
void WebConnectionSetCallbacks(const WebConnectionCallbacks& callbacks);

// The header dictionary: name to value, a later value of the same name replacing
// the earlier one.
using HeaderDictionary = std::vector<std::pair<std::string, std::string>>;
HeaderDictionary* HeaderDictionaryCreate(size_t capacity);
void HeaderDictionarySet(HeaderDictionary* dictionary, const char* name, const char* value);
void HeaderDictionaryRelease(HeaderDictionary* dictionary);

// The classes a transfer is made with, resolved by name at each create: the
// delegate class must be RovedWWWConnectionDelegate or a subclass of it, the
// request provider must adopt RovedWWWRequestProvider (see
// RovedWWWConnectionDelegate.h); anything else stops the process.
struct WebConnectionClassNames
{
    std::string delegateClass = "RovedWWWConnectionDelegate";
    std::string requestProvider = "RovedWWWRequestDefaultProvider";
};
void WebConnectionSetClassNames(const WebConnectionClassNames& names);
WebConnectionClassNames WebConnectionGetClassNames();

// One transfer; owned by the caller from create to destroy.
struct WebConnection;

WebConnection* WebConnectionCreate(void* udata, const char* method, const HeaderDictionary* headers, const char* url);
// Queues the transfer (file URLs on the file queue). With manual redirects the
// first redirect ends the transfer and is reported as a response whose
// "Location" holds the absolute target, and the call blocks until the end.
void WebConnectionStart(WebConnection* connection, const void* body, size_t length, bool manualRedirect);
void WebConnectionWait(WebConnection* connection);
bool WebConnectionIsDone(WebConnection* connection);
// Cancels the transfer and marks it done; when it returns no callback runs any more.
void WebConnectionAbort(WebConnection* connection);
void WebConnectionDestroy(WebConnection* connection);
// Waits until the queues' threads have left every transfer: one that is done (or
// aborted) for the engine still ends on its thread, freeing what it held. After
// this no transfer thread uses the engine's memory, which its shut-down may then
// release.
void WebConnectionWaitForTransfers();

// The request's URL without its user name and password, which the transfer
// answers basic authentication with instead.
std::string WebConnectionGetRequestURL(const WebConnection* connection);

// The URL a redirect goes on to: the target's own user name and password when it
// has some; else the previous URL's when both have the same origin (scheme, host
// and port); never any to another origin.
std::string WebConnectionRedirectURL(const std::string& from, const std::string& to);
// Whether two URLs have the same origin: scheme, host and port.
bool WebConnectionSameOrigin(const std::string& a, const std::string& b);
