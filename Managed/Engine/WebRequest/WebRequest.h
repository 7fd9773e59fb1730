/*
 * Declares what scripts use to build, send and read a web request, and binds each operation to an
 * engine function by its managed name. The three Calls namespaces hold those bindings as typed
 * constants; the inline members pass the object to them, so values such as the url, progress and
 * headers are read from the engine on demand and not cached here. A request gets its handlers and
 * headers, is started with SendRequest and is then read through its getters. Handlers are separate
 * objects with their own Dispose, and two flags in the request say whether its Dispose covers
 * them.
 */
#pragma once

// RovedEngine.Networking: the managed web request with its download and upload
// handlers. Each is a thin object over a native one of the engine's web-request
// module; transport, redirects, header storage and decoding happen there.

#include "External/ManagedRuntime/Regex.h"
#include "Managed/Engine/Loading/AsyncOperation.h"
#include "Managed/Engine/Mono/HandleHolder.h"
#include "Managed/Engine/Utilities/Hash128.h"
#include "Managed/Engine/WebRequest/WWW.h"

namespace RovedEngine::Networking
{
// Pointers to these types are needed before their definitions: the call constants name them as
// parameters, and those constants have to come first because the inline members further down use
// them.
struct RovedWebRequest;
struct DownloadHandler;
struct UploadHandler;

// One section of a multipart form body: its name, its bytes, the file name it is
// sent as (empty for a plain field) and its content type (empty for none).
struct IFormSection : System::Object
{
    // The interface holds no data of its own, so code that encodes a form has to read each section
    // through these getters.
    System::String* get_sectionName();
    ri2var::Array<uint8_t>* get_sectionData();
    System::String* get_fileName();
    System::String* get_contentType();
    static void Describe(ri2var::ClassBuilder<IFormSection>& c);
};
using FormSectionList = System::Collections::Generic::List<IFormSection*>;
using FormFieldTable = System::Collections::Generic::Dictionary<System::String*, System::String*>;

namespace DownloadHandlerCalls
{
using ri2var::InternalCall;
using System::String;
// The string names the engine function by its managed signature, which leaves out the object
// itself; the C++ type beside it adds the object as first parameter. The two describe one call and
// have to be changed together.
inline constexpr InternalCall<"RovedEngine.Networking.DownloadHandler::InternalCreateBuffer()", void(DownloadHandler*)>
    InternalCreateBuffer;
inline constexpr InternalCall<"RovedEngine.Networking.DownloadHandler::InternalCreateTexture(System.Boolean)",
                              void(DownloadHandler*, bool)>
    InternalCreateTexture;
// Adjacent literals join into one name, so a break inside the parameter list must add no space:
// this one ends in (System.String,System.UInt32).
inline constexpr InternalCall<"RovedEngine.Networking.DownloadHandler::InternalCreateAssetBundle(System.String,"
                              "System.UInt32)",
                              void(DownloadHandler*, String*, uint32_t)>
    InternalCreateAssetBundle;
// Unlike the other names in this namespace, this one lists the handler among the parameters. The
// managed Hash128& is a pointer here and must point at a live value for the length of the call.
inline constexpr InternalCall<"RovedEngine.Networking.DownloadHandler::INTERNAL_CALL_InternalCreateAssetBundle("
                              "RovedEngine.Networking.DownloadHandler,System.String,RovedEngine.Hash128&,System.UInt32)",
                              void(DownloadHandler*, String*, Hash128*, uint32_t)>
    INTERNAL_CALL_InternalCreateAssetBundle;
inline constexpr InternalCall<"RovedEngine.Networking.DownloadHandler::InternalCreateAudioClip(System.String,"
                              "RovedEngine.AudioType)",
                              void(DownloadHandler*, String*, AudioType)>
    InternalCreateAudioClip;
// The parameter is the base type, so one destroy call serves the derived handlers as well.
inline constexpr InternalCall<"RovedEngine.Networking.DownloadHandler::InternalDestroy()", void(DownloadHandler*)>
    InternalDestroy;
} // namespace DownloadHandlerCalls

namespace UploadHandlerCalls
{
using ri2var::Array;
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.Networking.UploadHandler::InternalCreateRaw(System.Byte[])",
                              void(UploadHandler*, Array<uint8_t>*)>
    InternalCreateRaw;
inline constexpr InternalCall<"RovedEngine.Networking.UploadHandler::InternalDestroy()", void(UploadHandler*)>
    InternalDestroy;
// Named under UploadHandlerRaw although the pointer is of the base type. Of the inline methods
// here, just the raw handler's SetContentType uses it.
inline constexpr InternalCall<"RovedEngine.Networking.UploadHandlerRaw::InternalSetContentType(System.String)",
                              void(UploadHandler*, System::String*)>
    InternalSetContentType;
} // namespace UploadHandlerCalls

// Base of the download handlers. It holds the native pointer and the release methods; the derived
// types below add no fields and differ in which native handler their Ctor asks for.
struct DownloadHandler : System::Object
{
    // No Ctor in this header assigns it: the creating calls are handed the managed object and
    // return nothing.
    void* m_Ptr;

    // The base alone makes no native handler.
    void Ctor() {}
    // The derived handlers inherit this and Finalize and declare none of their own, so a change to
    // either affects how each of them is released.
    void Dispose();
    void Finalize();

    // Members are registered by hand in the Describe functions, so a field or method added to a
    // struct needs its own entry there before the runtime knows it.
    static void Describe(ri2var::ClassBuilder<DownloadHandler>& c);
};

struct DownloadHandlerBuffer : DownloadHandler
{
    // Does not call the base Ctor, which makes no difference while that is empty. If the base
    // gains work to do, each derived Ctor has to call it.
    void Ctor() { DownloadHandlerCalls::InternalCreateBuffer(this); }
    static void Describe(ri2var::ClassBuilder<DownloadHandlerBuffer>& c);
};

struct DownloadHandlerTexture : DownloadHandler
{
    void Ctor(bool readable) { DownloadHandlerCalls::InternalCreateTexture(this, readable); }
    static void Describe(ri2var::ClassBuilder<DownloadHandlerTexture>& c);
};

struct DownloadHandlerAssetBundle : DownloadHandler
{
    // With two arguments the number is the crc and not a version: (url, 5) means crc 5, while
    // (url, 5, 0) means version 5 with crc 0.
    void Ctor(System::String* url, uint32_t crc) { DownloadHandlerCalls::InternalCreateAssetBundle(this, url, crc); }
    void Ctor(System::String* url, uint32_t version, uint32_t crc)
    {
        // The version fills the last of the hash's four values: version 7 gives 0, 0, 0, 7, and so
        // the same call as the next overload makes when handed that hash.
        Hash128 hash{0, 0, 0, version};
        DownloadHandlerCalls::INTERNAL_CALL_InternalCreateAssetBundle(this, url, &hash, crc);
    }
    // The hash arrives by value, so the address passed on is that of this call's own copy: it is
    // valid until the call returns, and a write through it would not reach the caller's hash.
    void Ctor(System::String* url, Hash128 hash, uint32_t crc)
    {
        DownloadHandlerCalls::INTERNAL_CALL_InternalCreateAssetBundle(this, url, &hash, crc);
    }
    static void Describe(ri2var::ClassBuilder<DownloadHandlerAssetBundle>& c);
};

struct DownloadHandlerAudioClip : DownloadHandler
{
    void Ctor(System::String* url, AudioType type) { DownloadHandlerCalls::InternalCreateAudioClip(this, url, type); }
    static void Describe(ri2var::ClassBuilder<DownloadHandlerAudioClip>& c);
};

// Has the same pointer and release methods as DownloadHandler but shares no handler base with it,
// so a change to one does not carry over to the other.
struct UploadHandler : System::Object
{
    void* m_Ptr;

    void Ctor() {}
    void Dispose();
    void Finalize();
    // The base has no content type; the raw handler stores it.
    void SetContentType(System::String*) {}
    void set_contentType(System::String* type);

    static void Describe(ri2var::ClassBuilder<UploadHandler>& c);
};

struct UploadHandlerRaw : UploadHandler
{
    // The array is handed on as given, null or empty included; no check is made on this side.
    void Ctor(ri2var::Array<uint8_t>* data) { UploadHandlerCalls::InternalCreateRaw(this, data); }
    // Hides the base version rather than overriding it, as neither is virtual: a direct C++ call
    // through an UploadHandler pointer runs the empty base body.
    void SetContentType(System::String* type) { UploadHandlerCalls::InternalSetContentType(this, type); }
    static void Describe(ri2var::ClassBuilder<UploadHandlerRaw>& c);
};

namespace RovedWebRequestCalls
{
using ri2var::InternalCall;
using System::String;
using Self = RovedWebRequest;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::InternalCreate()", void(Self*)> InternalCreate;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::InternalDestroy()", void(Self*)> InternalDestroy;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::InternalBegin()", AsyncOperation*(Self*)>
    InternalBegin;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::InternalAbort()", void(Self*)> InternalAbort;
// The slash in the name marks a type nested in RovedWebRequest. The enum crosses as its plain
// int32 value, so the codes used on this side have to match the engine's numbering.
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::InternalSetMethod(RovedEngine.Networking."
                              "RovedWebRequest/RovedWebRequestMethod)",
                              void(Self*, int32_t)>
    InternalSetMethod;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::InternalSetCustomMethod(System.String)",
                              void(Self*, String*)>
    InternalSetCustomMethod;
// A verb can be set and read as a code or as text, hence two pairs of calls; get_method and
// set_method present them to scripts as one string.
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::InternalGetMethod()", int32_t(Self*)>
    InternalGetMethod;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::InternalGetCustomMethod()", String*(Self*)>
    InternalGetCustomMethod;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::InternalGetError()", int32_t(Self*)>
    InternalGetError;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::get_error()", String*(Self*)> get_error;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::get_useHttpContinue()", bool(Self*)>
    get_useHttpContinue;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::set_useHttpContinue(System.Boolean)",
                              void(Self*, bool)>
    set_useHttpContinue;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::InternalGetUrl()", String*(Self*)> InternalGetUrl;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::InternalSetUrl(System.String)",
                              void(Self*, String*)>
    InternalSetUrl;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::get_responseCode()", int64_t(Self*)>
    get_responseCode;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::get_uploadProgress()", float(Self*)>
    get_uploadProgress;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::get_isModifiable()", bool(Self*)>
    get_isModifiable;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::get_isDone()", bool(Self*)> get_isDone;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::get_isError()", bool(Self*)> get_isError;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::get_downloadProgress()", float(Self*)>
    get_downloadProgress;
// Counts are unsigned and 64 bits wide, so a transfer above 4,294,967,295 bytes still has an exact
// count, which the float progress values cannot give.
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::get_uploadedBytes()", uint64_t(Self*)>
    get_uploadedBytes;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::get_downloadedBytes()", uint64_t(Self*)>
    get_downloadedBytes;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::get_redirectLimit()", int32_t(Self*)>
    get_redirectLimit;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::set_redirectLimit(System.Int32)",
                              void(Self*, int32_t)>
    set_redirectLimit;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::get_chunkedTransfer()", bool(Self*)>
    get_chunkedTransfer;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::set_chunkedTransfer(System.Boolean)",
                              void(Self*, bool)>
    set_chunkedTransfer;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::GetRequestHeader(System.String)",
                              String*(Self*, String*)>
    GetRequestHeader;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::InternalSetRequestHeader(System.String,"
                              "System.String)",
                              void(Self*, String*, String*)>
    InternalSetRequestHeader;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::GetResponseHeader(System.String)",
                              String*(Self*, String*)>
    GetResponseHeader;
// Returns the names alone; the value for a name is a separate GetResponseHeader call.
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::InternalGetResponseHeaderKeys()",
                              ri2var::Array<String*>*(Self*)>
    InternalGetResponseHeaderKeys;
// RovedWebRequest has no field for its handlers: its getters and setters go through these calls
// each time.
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::get_uploadHandler()", UploadHandler*(Self*)>
    get_uploadHandler;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::set_uploadHandler(RovedEngine.Networking."
                              "UploadHandler)",
                              void(Self*, UploadHandler*)>
    set_uploadHandler;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::get_downloadHandler()", DownloadHandler*(Self*)>
    get_downloadHandler;
inline constexpr InternalCall<"RovedEngine.Networking.RovedWebRequest::set_downloadHandler(RovedEngine.Networking."
                              "DownloadHandler)",
                              void(Self*, DownloadHandler*)>
    set_downloadHandler;
} // namespace RovedWebRequestCalls

// Stores just the native pointer and two ownership flags. Its other properties are forwarded on
// each access, so two reads during a transfer can differ; code that needs one steady value should
// read it once and keep it.
struct RovedWebRequest : System::Object
{
    void* m_Ptr;
    // Both flags stay on the managed side: their setters store the value and tell the engine
    // nothing, so what counts is their state when Dispose runs.
    bool ownsDownloadHandler;
    bool ownsUploadHandler;

    // Made once by the class initialiser: the pattern of a bare host and the
    // header names scripts may not set (lower case); the verb table by the first
    // set_method.
    static inline System::Text::RegularExpressions::Regex* domainRegex;
    static inline ri2var::Array<System::String*>* forbiddenHeaderKeys;
    // Null until set_method has run once, so other code must not assume the table exists.
    static inline System::Collections::Generic::Dictionary<System::String*, int32_t>* verbCodes;
    static void InitializeClass();

    void Ctor();
    void SetOwnershipDefaults();
    void Ctor(System::String* url);
    void Ctor(System::String* url, System::String* method);
    void Ctor(System::String* url, System::String* method, DownloadHandler* download, UploadHandler* upload);
    void Dispose();
    void Finalize();

    System::String* get_url() { return RovedWebRequestCalls::InternalGetUrl(this); }
    // Passed on as given: the engine sends it unchecked.
    void set_url(System::String* url);
    System::String* get_method();
    // The four standard verbs by code, any other verb upper-cased as a custom method.
    void set_method(System::String* verb);
    // The engine's operation object is passed on unchanged. The outcome is read from the request
    // itself, through get_isDone, get_isError and get_responseCode.
    AsyncOperation* SendRequest() { return RovedWebRequestCalls::InternalBegin(this); }
    void AbortRequest() { RovedWebRequestCalls::InternalAbort(this); }
    // The namespace prefix is needed wherever a member and a call share a name: a bare get_error
    // would find this member, which takes no argument, and the line would not compile.
    System::String* get_error() { return RovedWebRequestCalls::get_error(this); }
    int64_t get_responseCode() { return RovedWebRequestCalls::get_responseCode(this); }
    bool get_isDone() { return RovedWebRequestCalls::get_isDone(this); }
    bool get_isError() { return RovedWebRequestCalls::get_isError(this); }
    bool get_isModifiable() { return RovedWebRequestCalls::get_isModifiable(this); }
    float get_downloadProgress() { return RovedWebRequestCalls::get_downloadProgress(this); }
    float get_uploadProgress() { return RovedWebRequestCalls::get_uploadProgress(this); }
    uint64_t get_downloadedBytes() { return RovedWebRequestCalls::get_downloadedBytes(this); }
    uint64_t get_uploadedBytes() { return RovedWebRequestCalls::get_uploadedBytes(this); }
    int32_t InternalGetError() { return RovedWebRequestCalls::InternalGetError(this); }
    bool get_useHttpContinue() { return RovedWebRequestCalls::get_useHttpContinue(this); }
    void set_useHttpContinue(bool value) { RovedWebRequestCalls::set_useHttpContinue(this, value); }
    bool get_chunkedTransfer() { return RovedWebRequestCalls::get_chunkedTransfer(this); }
    void set_chunkedTransfer(bool value) { RovedWebRequestCalls::set_chunkedTransfer(this, value); }
    // Whether Dispose disposes the attached handlers too (both true from construction).
    bool get_ownsDownloadHandler() { return ownsDownloadHandler; }
    void set_ownsDownloadHandler(bool value) { ownsDownloadHandler = value; }
    bool get_ownsUploadHandler() { return ownsUploadHandler; }
    void set_ownsUploadHandler(bool value) { ownsUploadHandler = value; }
    int32_t get_redirectLimit() { return RovedWebRequestCalls::get_redirectLimit(this); }
    void set_redirectLimit(int32_t limit) { RovedWebRequestCalls::set_redirectLimit(this, limit); }
    System::String* GetRequestHeader(System::String* name) { return RovedWebRequestCalls::GetRequestHeader(this, name); }
    // Managed checks first (ArgumentException), then the engine's.
    void SetRequestHeader(System::String* name, System::String* value);
    System::String* GetResponseHeader(System::String* name)
    {
        // Forwarded with no test for completion here, whereas GetResponseHeaders answers null
        // before the request is done.
        return RovedWebRequestCalls::GetResponseHeader(this, name);
    }
    DownloadHandler* get_downloadHandler() { return RovedWebRequestCalls::get_downloadHandler(this); }
    // This wrapper disposes nothing when it replaces a handler, whatever the ownership flag says.
    // Code that swaps handlers and still needs the old one should fetch it with the getter first.
    void set_downloadHandler(DownloadHandler* handler) { RovedWebRequestCalls::set_downloadHandler(this, handler); }
    UploadHandler* get_uploadHandler() { return RovedWebRequestCalls::get_uploadHandler(this); }
    void set_uploadHandler(UploadHandler* handler) { RovedWebRequestCalls::set_uploadHandler(this, handler); }

    // Null before the request is done; keys as the last response has them.
    System::Collections::Generic::Dictionary<System::String*, System::String*>* GetResponseHeaders();

    static RovedWebRequest* NewGetRequest(System::String* url);
    static RovedWebRequest* NewDeleteRequest(System::String* url);
    static RovedWebRequest* NewHeadRequest(System::String* url);
    static RovedWebRequest* NewTextureRequest(System::String* url) { return NewTextureRequest(url, false); }
    static RovedWebRequest* NewTextureRequest(System::String* url, bool readable);
    static RovedWebRequest* NewAudioClipRequest(System::String* url, AudioType type);
    // Stands for a crc of 0. As in the handler's Ctor, a lone number is the crc, and a version
    // needs the form with three arguments.
    static RovedWebRequest* NewBundleRequest(System::String* url) { return NewBundleRequest(url, 0u); }
    static RovedWebRequest* NewBundleRequest(System::String* url, uint32_t crc);
    static RovedWebRequest* NewBundleRequest(System::String* url, uint32_t version, uint32_t crc);
    static RovedWebRequest* NewBundleRequest(System::String* url, Hash128 hash, uint32_t crc);
    // The body's type picks the overload, so a bare nullptr is ambiguous and has to be cast to the
    // pointer type meant. The same holds for the NewPostRequest overloads with two arguments.
    static RovedWebRequest* NewPutRequest(System::String* url, ri2var::Array<uint8_t>* body);
    static RovedWebRequest* NewPutRequest(System::String* url, System::String* body);
    // The body URL-escaped as UTF-8, sent as a URL-encoded form.
    static RovedWebRequest* NewPostRequest(System::String* url, System::String* body);
    static RovedWebRequest* NewPostRequest(System::String* url, WebForm* form);
    // A multipart form of the sections, with a new boundary or the one given.
    static RovedWebRequest* NewPostRequest(System::String* url, FormSectionList* sections);
    // A multipart receiver splits the body wherever the boundary occurs, so the bytes given must
    // not appear inside a section's data.
    static RovedWebRequest* NewPostRequest(System::String* url, FormSectionList* sections,
                                           ri2var::Array<uint8_t>* boundary);
    // A URL-encoded form of the fields, in the dictionary's order.
    static RovedWebRequest* NewPostRequest(System::String* url, FormFieldTable* fields);

    // 40 random letters and digits.
    static ri2var::Array<uint8_t>* MakeBoundary();
    // In a URL-encoded form = parts a name from its value and & parts the pairs, so either
    // character inside a name or value has to be escaped.
    static ri2var::Array<uint8_t>* EncodeFormFields(FormFieldTable* fields);
    // Takes the boundary rather than making one, so that the caller can name the same bytes in the
    // content type; the body can be split only if the two agree.
    static ri2var::Array<uint8_t>* EncodeMultipartSections(FormSectionList* sections,
                                                           ri2var::Array<uint8_t>* boundary);
    // The text of an engine error code (InternalGetError); one text for unknown codes.
    static System::String* ErrorCodeToText(int32_t code);

    static bool IsAllowedHeaderName(System::String* name);
    static bool IsAllowedHeaderValue(System::String* value);

    static void Describe(ri2var::ClassBuilder<RovedWebRequest>& c);
};
} // namespace RovedEngine::Networking
