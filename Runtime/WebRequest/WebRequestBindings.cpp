// Internal calls of RovedEngine.Networking: the web request and its handlers.
// Each managed object holds its native object in its first field; the create
// calls fill it, the destroy calls clear it. Engine error codes come back as
// InvalidOperationException with the code's message.

#include "Managed/Engine/Loading/AsyncOperation.h"
#include "Managed/Engine/WebRequest/WebRequest.h"
#include "Runtime/AssetBundles/AssetBundleLoadOperation.h"
#include "Runtime/Loading/AsyncOperationBindings.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingValueLayouts.h"
#include "Runtime/WebRequest/RovedWebRequest.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"

#include <string>

namespace
{
// A null managed string comes out as an empty one, so the setters below cannot tell null from ""
// and the engine receives an empty string for both.
std::string WebStringArgument(ScriptingStringPtr text)
{
    return ICallStringIsNull(&text) ? std::string() : ICallStringToUTF8(&text);
}

// The length is passed along with the bytes, so the text is not cut at an embedded zero byte. An
// empty string gives an empty managed string, not null; callers that want null for "nothing there"
// test for it themselves.
ScriptingStringPtr WebString(const std::string& text)
{
    return ScriptingStringNewWithLength(text.data(), text.size());
}

// Turns an engine error code into a managed exception. Call it last: cleanup placed after it would
// not run, since raising leaves the function.
void RaiseWebRequestError(uint32_t code)
{
    // A code without a message of its own still raises, with a general text.
    const char* message = GetWebRequestErrorMessage(code);
    // The message goes in as an argument and not as the format, so a percent sign in it is printed
    // as it stands.
    RaiseInvalidOperationException("%s", message != nullptr ? message : "Unknown Error");
}

// ---- Handlers ----

template <typename Handler> Handler* HandlerOf(ScriptingObjectPtr self)
{
    // Null covers two cases, a null managed object and one whose native handler was already
    // destroyed. The template argument has to match the family of the wrapper, as the cast from
    // the stored pointer checks nothing.
    return self != nullptr ? static_cast<Handler*>(ScriptingWrapperGetNativePtr(self)) : nullptr;
}

// Ties a new handler to its managed wrapper in both directions: the wrapper stores the native
// pointer, the handler a handle on the wrapper. The reference the handler was created with now
// belongs to the wrapper, and UnbindHandler gives it back.
template <typename Handler> void BindHandler(ScriptingObjectPtr self, Handler* handler)
{
    ScriptingWrapperSetNativePtr(self, handler);
    // This handle keeps the wrapper from being collected until UnbindHandler frees it, so a
    // handler that is never destroyed keeps its managed object alive too.
    handler->SetScriptHandle(ScriptingGCHandleNew(self));
    // Told last, when the native pointer and the handle are both in place.
    handler->DidAttachScriptObject();
}

// Undoes BindHandler and drops the wrapper's reference. The handler itself lives on if something
// else still holds one, then with script handle 0, which ManagedHandler reports as destroyed.
template <typename Handler> void UnbindHandler(ScriptingObjectPtr self)
{
    Handler* handler = HandlerOf<Handler>(self);
    // A second destroy finds the pointer cleared and does nothing, so the handle is not freed
    // twice.
    if (handler == nullptr)
        return;
    // Runs while the script handle is still valid, so an override can still reach the managed
    // object.
    handler->WillDetachScriptObject();
    if (handler->GetScriptHandle() != 0)
        ScriptingGCHandleFree(handler->GetScriptHandle());
    // Zeroed after the free, because the handler may outlive its wrapper and a stale handle would
    // later be resolved by ManagedHandler.
    handler->SetScriptHandle(0);
    ScriptingWrapperSetNativePtr(self, nullptr);
    // Comes last, since this may delete the handler.
    handler->Release();
}

// Null and empty arrays differ here: null makes a handler with no body, while an array of length 0
// is refused with an argument exception.
void UploadHandler_InternalCreateRaw(ScriptingObjectPtr self, ScriptingArrayPtr data)
{
    if (data != nullptr && ScriptingArrayLength(data) == 0)
        RaiseArgumentException("Cannot create a data handler without payload data");
    // The element size is 1, so the array length is also the byte count. The constructor copies
    // the bytes, so the managed array need not outlive this call.
    UploadHandlerRaw* handler = data != nullptr
                                    ? new UploadHandlerRaw(ScriptingArrayElementPtr(data, 0, 1), ScriptingArrayLength(data))
                                    : new UploadHandlerRaw();
    BindHandler(self, handler);
}

void UploadHandler_InternalDestroy(ScriptingObjectPtr self)
{
    UnbindHandler<UploadHandler>(self);
}

void UploadHandlerRaw_InternalSetContentType(ScriptingObjectPtr self, ScriptingStringPtr type)
{
    UploadHandler* handler = HandlerOf<UploadHandler>(self);
    // Unlike destroying twice, setting the type on a destroyed handler is an error the script gets
    // to see.
    if (handler == nullptr)
        RaiseNullReferenceException("UploadHandlerRaw has already been destroyed");
    handler->SetContentType(WebStringArgument(type));
}

void DownloadHandler_InternalCreateBuffer(ScriptingObjectPtr self)
{
    // The template argument is spelled out so that the wrapper stores a DownloadHandler pointer,
    // the type HandlerOf reads back when a request is given this handler or the handler is
    // destroyed.
    BindHandler<DownloadHandler>(self, new DownloadHandlerBuffer());
}

void DownloadHandler_InternalCreateTexture(ScriptingObjectPtr self, bool readable)
{
    // The flag is stored inverted: readable true becomes "mark non-readable" false in the handler.
    BindHandler<DownloadHandler>(self, new DownloadHandlerTexture(readable));
}

// The variant without a version hash: this constructor sets the expected checksum but no cache
// name, and CheckBeforeSend tries the cache only when there is a name.
void DownloadHandler_InternalCreateAssetBundle(ScriptingObjectPtr self, ScriptingStringPtr url, uint32_t crc)
{
    BindHandler<DownloadHandler>(self, new DownloadHandlerAssetBundle(WebStringArgument(url), crc));
}

// The variant with a version hash, which together with the URL names the cache folder. The hash
// arrives by pointer and is dereferenced unconditionally, so it must not be null.
void DownloadHandler_INTERNAL_CALL_InternalCreateAssetBundle(ScriptingObjectPtr self, ScriptingStringPtr url,
                                                             ::Hash128* hash, uint32_t crc)
{
    BindHandler<DownloadHandler>(self, new DownloadHandlerAssetBundle(WebStringArgument(url), *hash, crc));
}

void DownloadHandler_InternalCreateAudioClip(ScriptingObjectPtr self, ScriptingStringPtr url, int32_t type)
{
    // The type number is handed through unchanged for the audio module to read from the handler.
    BindHandler<DownloadHandler>(self, new DownloadHandlerAudioClip(WebStringArgument(url), type));
}

void DownloadHandler_InternalDestroy(ScriptingObjectPtr self)
{
    UnbindHandler<DownloadHandler>(self);
}

// ---- Requests ----

RovedWebRequest& RequestOf(ScriptingObjectPtr self)
{
    RovedWebRequest* request = self != nullptr ? static_cast<RovedWebRequest*>(ScriptingWrapperGetNativePtr(self))
                                               : nullptr;
    // Covers a null object, a destroyed request and one whose creation failed. The dereference
    // below depends on the raise not returning.
    if (request == nullptr)
        RaiseNullReferenceException("RovedWebRequest has already been destroyed");
    return *request;
}

// The request, refused with the message once it has been sent.
RovedWebRequest& ModifiableRequestOf(ScriptingObjectPtr self, const char* refusal)
{
    // Looked up first, so a destroyed request raises a null reference exception and not the
    // refusal text.
    RovedWebRequest& request = RequestOf(self);
    // Any state other than created is refused, so a request that has finished or failed does not
    // become modifiable again.
    if (request.GetState() != RovedWebRequest::kStateCreated)
        RaiseInvalidOperationException("%s", refusal);
    return request;
}

void RovedWebRequest_InternalCreate(ScriptingObjectPtr self)
{
    RovedWebRequest* request = RovedWebRequest::Create();
    if (request == nullptr)
    {
        // Logged as fatal, which reports but does not end the process: the
        // request stays null.
        LogMessage("Unable to initialize RovedWebRequest", kLogModeFatalError);
        // The native pointer stays unset, so later calls through RequestOf raise, while
        // InternalDestroy returns quietly.
        return;
    }
    ScriptingWrapperSetNativePtr(self, request);
}

// Ends the managed object's hold on its request. It reads the pointer itself instead of using
// RequestOf, so destroying twice, or after a failed creation, is no error.
void RovedWebRequest_InternalDestroy(ScriptingObjectPtr self)
{
    RovedWebRequest* request = self != nullptr ? static_cast<RovedWebRequest*>(ScriptingWrapperGetNativePtr(self))
                                               : nullptr;
    if (request == nullptr)
        return;
    // Cleared before the abort, so a call that comes in through the managed object meanwhile finds
    // it destroyed.
    ScriptingWrapperSetNativePtr(self, nullptr);
    // The abort comes before the release, because the pointer may no longer be valid once the
    // reference is dropped.
    request->Abort();
    request->Release();
}

// Starts the transfer and returns the managed operation that a script can wait on. A request can
// be begun once; the state check comes before the allocation, so a refused second call creates no
// operation.
ScriptingObjectPtr RovedWebRequest_InternalBegin(ScriptingObjectPtr self)
{
    RovedWebRequest& request =
        ModifiableRequestOf(self, "RovedWebRequest has already been sent; cannot begin sending the request again");
    auto* operation = new RovedWebRequestAsyncOperation(request);
    // A second reference beside the one the operation was made with. The failure path below drops
    // both.
    operation->AddRef();
    // Attached before Begin, so the request already has its operation when the sending starts.
    request.SetAsyncOperation(operation);
    const uint32_t error = request.Begin();
    if (error != 0)
    {
        // The request lets go of the operation before the two releases, so it is not left with a
        // pointer to a deleted object. All of this has to happen before the raise, which does not
        // come back.
        request.SetAsyncOperation(nullptr);
        operation->Release();
        operation->Release();
        RaiseWebRequestError(error);
    }
    // Reached only when Begin returned 0; the native operation is then handed to a new managed
    // AsyncOperation.
    return CreateManagedAsyncOperation(ri2var::ClassOf<RovedEngine::AsyncOperation>(), operation);
}

void RovedWebRequest_InternalAbort(ScriptingObjectPtr self)
{
    // Allowed in any state, but not on a destroyed request. The wrapper keeps its native object,
    // so state and error can still be read afterwards.
    RequestOf(self).Abort();
}

void RovedWebRequest_InternalSetMethod(ScriptingObjectPtr self, int32_t method)
{
    // The managed side passes a signed number and the engine takes it unsigned; values from 0 up
    // keep their meaning.
    ModifiableRequestOf(self, "RovedWebRequest has already been sent and its request method can no longer be altered")
        .SetMethod(uint32_t(method));
}

void RovedWebRequest_InternalSetCustomMethod(ScriptingObjectPtr self, ScriptingStringPtr method)
{
    ModifiableRequestOf(self, "RovedWebRequest has already been sent and its request method can no longer be altered")
        .SetCustomMethod(WebStringArgument(method));
}

int32_t RovedWebRequest_InternalGetMethod(ScriptingObjectPtr self)
{
    return int32_t(RequestOf(self).GetMethod());
}

ScriptingStringPtr RovedWebRequest_InternalGetCustomMethod(ScriptingObjectPtr self)
{
    return WebString(RequestOf(self).GetCustomMethod());
}

// The stored code is reported only in the failed state. In any other state the answer is 0,
// whatever code the request holds.
int32_t RovedWebRequest_InternalGetError(ScriptingObjectPtr self)
{
    RovedWebRequest& request = RequestOf(self);
    return request.GetState() == RovedWebRequest::kStateFailed ? int32_t(request.GetErrorCode()) : 0;
}

ScriptingStringPtr RovedWebRequest_get_error(ScriptingObjectPtr self)
{
    const std::string message = RequestOf(self).GetErrorMessage();
    // No message becomes null, so a script can test the error against null.
    return message.empty() ? nullptr : WebString(message);
}

bool RovedWebRequest_get_useHttpContinue(ScriptingObjectPtr self)
{
    return RequestOf(self).GetUseHttpContinue();
}

void RovedWebRequest_set_useHttpContinue(ScriptingObjectPtr self, bool on)
{
    ModifiableRequestOf(self, "RovedWebRequest has already been sent and its 100-Continue setting cannot be altered")
        .SetUseHttpContinue(on);
}

ScriptingStringPtr RovedWebRequest_InternalGetUrl(ScriptingObjectPtr self)
{
    return WebString(RequestOf(self).GetURL());
}

void RovedWebRequest_InternalSetUrl(ScriptingObjectPtr self, ScriptingStringPtr url)
{
    ModifiableRequestOf(self, "RovedWebRequest has already been sent and its URL cannot be altered")
        .SetURL(WebStringArgument(url));
}

int64_t RovedWebRequest_get_responseCode(ScriptingObjectPtr self)
{
    return RequestOf(self).GetResponseCode();
}

float RovedWebRequest_get_uploadProgress(ScriptingObjectPtr self)
{
    return RequestOf(self).GetUploadProgress();
}

bool RovedWebRequest_get_isModifiable(ScriptingObjectPtr self)
{
    // The same test as in ModifiableRequestOf: true means the setters will not refuse with their
    // "already been sent" message.
    return RequestOf(self).GetState() == RovedWebRequest::kStateCreated;
}

bool RovedWebRequest_get_isDone(ScriptingObjectPtr self)
{
    return RequestOf(self).IsDone();
}

// Only the failed state counts. An HTTP status is not looked at here; scripts read it through the
// response code.
bool RovedWebRequest_get_isError(ScriptingObjectPtr self)
{
    return RequestOf(self).GetState() == RovedWebRequest::kStateFailed;
}

float RovedWebRequest_get_downloadProgress(ScriptingObjectPtr self)
{
    return RequestOf(self).GetDownloadProgress();
}

uint64_t RovedWebRequest_get_uploadedBytes(ScriptingObjectPtr self)
{
    // Without an upload handler there is no body, so 0. For a raw handler the count is its read
    // position, which goes back to 0 when the handler is rewound.
    UploadHandler* upload = RequestOf(self).GetUploadHandler();
    return upload != nullptr ? upload->GetBytesSent() : 0;
}

uint64_t RovedWebRequest_get_downloadedBytes(ScriptingObjectPtr self)
{
    // Counts the bytes the handler accepted, so 0 without a handler and also for a bundle that
    // came from the cache without a transfer.
    DownloadHandler* download = RequestOf(self).GetDownloadHandler();
    return download != nullptr ? download->GetReceivedBytes() : 0;
}

int32_t RovedWebRequest_get_redirectLimit(ScriptingObjectPtr self)
{
    return RequestOf(self).GetRedirectLimit();
}

void RovedWebRequest_set_redirectLimit(ScriptingObjectPtr self, int32_t limit)
{
    RovedWebRequest& request =
        ModifiableRequestOf(self, "RovedWebRequest has already been sent and its redirect limit cannot be altered");
    // The maximum itself is accepted. Limits the engine refuses for another reason come back as an
    // error code from SetRedirectLimit and raise below.
    if (limit > RedirectHelper::kMaximumRedirectLimit)
        RaiseArgumentException("Cannot set a redirect limit higher than 128 redirects");
    if (const uint32_t error = request.SetRedirectLimit(limit))
        RaiseWebRequestError(error);
}

bool RovedWebRequest_get_chunkedTransfer(ScriptingObjectPtr self)
{
    return RequestOf(self).GetChunkedTransfer();
}

void RovedWebRequest_set_chunkedTransfer(ScriptingObjectPtr self, bool on)
{
    ModifiableRequestOf(self,
                        "RovedWebRequest has already been sent and its chunked transfer encoding setting cannot be "
                        "altered")
        .SetChunkedTransfer(on);
}

ScriptingStringPtr RovedWebRequest_GetRequestHeader(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    const std::string* value = RequestOf(self).GetRequestHeader(WebStringArgument(name));
    // Null means the header was not set; a header set to an empty value gives an empty string.
    return value != nullptr ? WebString(*value) : nullptr;
}

void RovedWebRequest_InternalSetRequestHeader(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingStringPtr value)
{
    RovedWebRequest& request =
        ModifiableRequestOf(self, "RovedWebRequest has already been sent and its request headers cannot be altered");
    // The request judges name and value; a non-zero code means the header was refused and becomes
    // an exception. Null for either arrives as an empty string.
    if (const uint32_t error = request.SetRequestHeader(WebStringArgument(name), WebStringArgument(value)))
        RaiseWebRequestError(error);
}

ScriptingStringPtr RovedWebRequest_GetResponseHeader(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    // Unlike the key list below, this does not wait for the request to be done: it answers from
    // the last response there is, and gives null when there is none or the header is missing.
    const StatusHelper* response = RequestOf(self).GetLastResponse();
    const std::string* value = response != nullptr ? response->GetHeaders().GetHeader(WebStringArgument(name)) : nullptr;
    return value != nullptr ? WebString(*value) : nullptr;
}

ScriptingArrayPtr RovedWebRequest_InternalGetResponseHeaderKeys(ScriptingObjectPtr self)
{
    RovedWebRequest& request = RequestOf(self);
    // The keys are listed only once the request is done; before that the result is null, the same
    // as for a response without headers.
    const StatusHelper* response = request.IsDone() ? request.GetLastResponse() : nullptr;
    if (response == nullptr || response->GetHeaders().GetCount() == 0)
        return nullptr;
    const HeaderMap& headers = response->GetHeaders().GetHeaders();
    // Sized from the same map the loop walks, so the index stays inside the array: three headers
    // give slots 0 to 2.
    ScriptingArrayPtr keys = ScriptingArrayNew(ri2var::ClassOf<System::String>(), headers.size());
    uintptr_t index = 0;
    for (const auto& field : headers)
        ScriptingArraySetRef(keys, index++, WebString(field.first));
    return keys;
}

// Finds the managed object of a native handler through its script handle, so a script gets back
// the very object it assigned and not a new wrapper.
template <typename Handler> ScriptingObjectPtr ManagedHandler(Handler* handler, const char* destroyedMessage)
{
    // No handler assigned is a normal answer and gives null, whereas a handler whose wrapper is
    // gone raises below.
    if (handler == nullptr)
        return nullptr;
    // The handle is 0 after UnbindHandler, and 0 must not be resolved.
    ScriptingObjectPtr object =
        handler->GetScriptHandle() != 0 ? ScriptingGCHandleGetTarget(handler->GetScriptHandle()) : nullptr;
    if (object == nullptr)
        RaiseNullReferenceException("%s", destroyedMessage);
    return object;
}

ScriptingObjectPtr RovedWebRequest_get_uploadHandler(ScriptingObjectPtr self)
{
    return ManagedHandler(RequestOf(self).GetUploadHandler(), "UploadHandler has already been destroyed");
}

void RovedWebRequest_set_uploadHandler(ScriptingObjectPtr self, ScriptingObjectPtr handler)
{
    RovedWebRequest& request =
        ModifiableRequestOf(self, "RovedWebRequest has already been sent; cannot modify the upload handler");
    // HandlerOf gives null for a null object and for a destroyed handler alike, so assigning
    // either passes a null handler to the request.
    if (const uint32_t error = request.SetUploadHandler(HandlerOf<UploadHandler>(handler)))
        RaiseWebRequestError(error);
}

ScriptingObjectPtr RovedWebRequest_get_downloadHandler(ScriptingObjectPtr self)
{
    return ManagedHandler(RequestOf(self).GetDownloadHandler(), "DownloadHandler has already been destroyed");
}

void RovedWebRequest_set_downloadHandler(ScriptingObjectPtr self, ScriptingObjectPtr handler)
{
    RovedWebRequest& request =
        ModifiableRequestOf(self, "RovedWebRequest has already been sent; cannot modify the download handler");
    // As with the upload handler, a destroyed wrapper counts as null here. A handler the request
    // refuses raises with the message of its code.
    if (const uint32_t error = request.SetDownloadHandler(HandlerOf<DownloadHandler>(handler)))
        RaiseWebRequestError(error);
}
} // namespace

// Connects the managed declarations to the functions above. Those have internal linkage, so a new
// binding cannot be reached from scripts until it is listed here, and this must run before a
// script makes one of the calls.
void RegisterWebRequestInternalCalls()
{
    namespace Up = RovedEngine::Networking::UploadHandlerCalls;
    namespace Down = RovedEngine::Networking::DownloadHandlerCalls;
    namespace Request = RovedEngine::Networking::RovedWebRequestCalls;
    RegisterInternalCall(Up::InternalCreateRaw, &UploadHandler_InternalCreateRaw);
    RegisterInternalCall(Up::InternalDestroy, &UploadHandler_InternalDestroy);
    RegisterInternalCall(Up::InternalSetContentType, &UploadHandlerRaw_InternalSetContentType);
    RegisterInternalCall(Down::InternalCreateBuffer, &DownloadHandler_InternalCreateBuffer);
    RegisterInternalCall(Down::InternalCreateTexture, &DownloadHandler_InternalCreateTexture);
    RegisterInternalCall(Down::InternalCreateAssetBundle, &DownloadHandler_InternalCreateAssetBundle);
    // The hash variant has an entry of its own, because its native function takes the hash by
    // pointer.
    RegisterInternalCall(Down::INTERNAL_CALL_InternalCreateAssetBundle,
                         &DownloadHandler_INTERNAL_CALL_InternalCreateAssetBundle);
    RegisterInternalCall(Down::InternalCreateAudioClip, &DownloadHandler_InternalCreateAudioClip);
    RegisterInternalCall(Down::InternalDestroy, &DownloadHandler_InternalDestroy);
    RegisterInternalCall(Request::InternalCreate, &RovedWebRequest_InternalCreate);
    RegisterInternalCall(Request::InternalDestroy, &RovedWebRequest_InternalDestroy);
    RegisterInternalCall(Request::InternalBegin, &RovedWebRequest_InternalBegin);
    RegisterInternalCall(Request::InternalAbort, &RovedWebRequest_InternalAbort);
    RegisterInternalCall(Request::InternalSetMethod, &RovedWebRequest_InternalSetMethod);
    RegisterInternalCall(Request::InternalSetCustomMethod, &RovedWebRequest_InternalSetCustomMethod);
    RegisterInternalCall(Request::InternalGetMethod, &RovedWebRequest_InternalGetMethod);
    RegisterInternalCall(Request::InternalGetCustomMethod, &RovedWebRequest_InternalGetCustomMethod);
    RegisterInternalCall(Request::InternalGetError, &RovedWebRequest_InternalGetError);
    RegisterInternalCall(Request::get_error, &RovedWebRequest_get_error);
    RegisterInternalCall(Request::get_useHttpContinue, &RovedWebRequest_get_useHttpContinue);
    RegisterInternalCall(Request::set_useHttpContinue, &RovedWebRequest_set_useHttpContinue);
    RegisterInternalCall(Request::InternalGetUrl, &RovedWebRequest_InternalGetUrl);
    RegisterInternalCall(Request::InternalSetUrl, &RovedWebRequest_InternalSetUrl);
    RegisterInternalCall(Request::get_responseCode, &RovedWebRequest_get_responseCode);
    RegisterInternalCall(Request::get_uploadProgress, &RovedWebRequest_get_uploadProgress);
    RegisterInternalCall(Request::get_isModifiable, &RovedWebRequest_get_isModifiable);
    RegisterInternalCall(Request::get_isDone, &RovedWebRequest_get_isDone);
    RegisterInternalCall(Request::get_isError, &RovedWebRequest_get_isError);
    RegisterInternalCall(Request::get_downloadProgress, &RovedWebRequest_get_downloadProgress);
    RegisterInternalCall(Request::get_uploadedBytes, &RovedWebRequest_get_uploadedBytes);
    RegisterInternalCall(Request::get_downloadedBytes, &RovedWebRequest_get_downloadedBytes);
    RegisterInternalCall(Request::get_redirectLimit, &RovedWebRequest_get_redirectLimit);
    RegisterInternalCall(Request::set_redirectLimit, &RovedWebRequest_set_redirectLimit);
    RegisterInternalCall(Request::get_chunkedTransfer, &RovedWebRequest_get_chunkedTransfer);
    RegisterInternalCall(Request::set_chunkedTransfer, &RovedWebRequest_set_chunkedTransfer);
    RegisterInternalCall(Request::GetRequestHeader, &RovedWebRequest_GetRequestHeader);
    RegisterInternalCall(Request::InternalSetRequestHeader, &RovedWebRequest_InternalSetRequestHeader);
    RegisterInternalCall(Request::GetResponseHeader, &RovedWebRequest_GetResponseHeader);
    RegisterInternalCall(Request::InternalGetResponseHeaderKeys, &RovedWebRequest_InternalGetResponseHeaderKeys);
    RegisterInternalCall(Request::get_uploadHandler, &RovedWebRequest_get_uploadHandler);
    RegisterInternalCall(Request::set_uploadHandler, &RovedWebRequest_set_uploadHandler);
    RegisterInternalCall(Request::get_downloadHandler, &RovedWebRequest_get_downloadHandler);
    RegisterInternalCall(Request::set_downloadHandler, &RovedWebRequest_set_downloadHandler);
}
