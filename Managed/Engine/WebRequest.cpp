#include "Managed/Engine/WebRequest.h"

#include <string>

using namespace ri2var;

namespace RovedEngine::Networking
{
namespace
{
// The 20 names scripts may not set, compared with the lower-cased name.
const char* const kForbiddenRequestHeaders[] = {
    "accept-charset",
    "accept-encoding",
    "access-control-request-headers",
    "access-control-request-method",
    "connection",
    "content-length",
    "date",
    "dnt",
    "expect",
    "host",
    "keep-alive",
    "origin",
    "referer",
    "te",
    "trailer",
    "transfer-encoding",
    "upgrade",
    "user-agent",
    "via",
    "x-roved-version",
};
const char* const kStandardVerbs[] = {"GET", "POST", "PUT", "HEAD"};

bool HasDisallowedCharacters(System::String* text, char16_t lowest)
{
    for (int32_t i = 0; i < text->get_Length(); ++i)
    {
        const char16_t c = text->Chars()[i];
        if (c == 127 || c < lowest)
            return true;
    }
    return false;
}

std::string AsciiCase(System::String* text, bool upper)
{
    std::string out = StringToUTF8(text);
    for (char& c : out)
    {
        if (upper && c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        else if (!upper && c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return out;
}

[[noreturn]] void RaiseArgument(const char* message)
{
    Throw<System::ArgumentException>(message);
}
} // namespace

// ---- Handlers ----

void DownloadHandler::Dispose()
{
    DownloadHandlerCalls::InternalDestroy(this);
    System::GC::SuppressFinalize(this);
}

void DownloadHandler::Finalize()
{
    FinalizeAfterRelease(this, [this] { DownloadHandlerCalls::InternalDestroy(this); });
}

void UploadHandler::Dispose()
{
    UploadHandlerCalls::InternalDestroy(this);
    System::GC::SuppressFinalize(this);
}

void UploadHandler::Finalize()
{
    FinalizeAfterRelease(this, [this] { UploadHandlerCalls::InternalDestroy(this); });
}

void UploadHandler::set_contentType(System::String* type)
{
    CallVirtual<&UploadHandler::SetContentType>(this, type);
}

void DownloadHandler::Describe(ClassBuilder<DownloadHandler>& c)
{
    using Self = DownloadHandler;
    c.Name("RovedEngine.Networking", "DownloadHandler")
        .Implements<System::IDisposable>()
        .RI2VAR_FIELD(m_Ptr, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>(kMethodFamily)
        .RI2VAR_METHOD(Dispose)
        .RI2VAR_OVERRIDE(Finalize, kMethodFamily);
}

void DownloadHandlerBuffer::Describe(ClassBuilder<DownloadHandlerBuffer>& c)
{
    c.Name("RovedEngine.Networking", "DownloadHandlerBuffer")
        .Parent<DownloadHandler>()
        .Sealed()
        .Constructor<&DownloadHandlerBuffer::Ctor>();
}

void DownloadHandlerTexture::Describe(ClassBuilder<DownloadHandlerTexture>& c)
{
    c.Name("RovedEngine.Networking", "DownloadHandlerTexture")
        .Parent<DownloadHandler>()
        .Sealed()
        .Constructor<&DownloadHandlerTexture::Ctor>();
}

void DownloadHandlerAssetBundle::Describe(ClassBuilder<DownloadHandlerAssetBundle>& c)
{
    using Self = DownloadHandlerAssetBundle;
    c.Name("RovedEngine.Networking", "DownloadHandlerAssetBundle")
        .Parent<DownloadHandler>()
        .Sealed()
        .Constructor<Overload<Self, void(System::String*, uint32_t)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(System::String*, uint32_t, uint32_t)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(System::String*, Hash128, uint32_t)>(&Self::Ctor)>();
}

void DownloadHandlerAudioClip::Describe(ClassBuilder<DownloadHandlerAudioClip>& c)
{
    c.Name("RovedEngine.Networking", "DownloadHandlerAudioClip")
        .Parent<DownloadHandler>()
        .Sealed()
        .Constructor<&DownloadHandlerAudioClip::Ctor>();
}

void UploadHandler::Describe(ClassBuilder<UploadHandler>& c)
{
    using Self = UploadHandler;
    c.Name("RovedEngine.Networking", "UploadHandler")
        .Implements<System::IDisposable>()
        .RI2VAR_FIELD(m_Ptr, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>(kMethodFamily)
        .RI2VAR_METHOD(Dispose)
        .RI2VAR_OVERRIDE(Finalize, kMethodFamily)
        .RI2VAR_VIRTUAL(SetContentType, kMethodFamily)
        .RI2VAR_METHOD(set_contentType);
}

void UploadHandlerRaw::Describe(ClassBuilder<UploadHandlerRaw>& c)
{
    using Self = UploadHandlerRaw;
    c.Name("RovedEngine.Networking", "UploadHandlerRaw")
        .Parent<UploadHandler>()
        .Sealed()
        .Constructor<&Self::Ctor>()
        .RI2VAR_OVERRIDE(SetContentType, kMethodFamily);
}

// ---- Request ----

void RovedWebRequest::Ctor()
{
    RovedWebRequestCalls::InternalCreate(this);
    ownsDownloadHandler = true;
    ownsUploadHandler = true;
}

void RovedWebRequest::Ctor(System::String* url)
{
    Ctor();
    set_url(url);
}

void RovedWebRequest::Ctor(System::String* url, System::String* method)
{
    Ctor(url);
    set_method(method);
}

void RovedWebRequest::Ctor(System::String* url, System::String* method, DownloadHandler* download,
                           UploadHandler* upload)
{
    Ctor(url, method);
    set_downloadHandler(download);
    set_uploadHandler(upload);
}

void RovedWebRequest::Dispose()
{
    if (ownsDownloadHandler)
    {
        if (DownloadHandler* download = get_downloadHandler())
            download->Dispose();
    }
    if (ownsUploadHandler)
    {
        if (UploadHandler* upload = get_uploadHandler())
            upload->Dispose();
    }
    RovedWebRequestCalls::InternalDestroy(this);
    System::GC::SuppressFinalize(this);
}

void RovedWebRequest::Finalize()
{
    FinalizeAfterRelease(this, [this] { RovedWebRequestCalls::InternalDestroy(this); });
}

void RovedWebRequest::set_url(System::String* url)
{
    if (url == nullptr)
        RaiseNullReference();
    RovedWebRequestCalls::InternalSetUrl(this, url);
}

System::String* RovedWebRequest::get_method()
{
    const int32_t code = RovedWebRequestCalls::InternalGetMethod(this);
    if (code >= 0 && code < 4)
        return StringNew(kStandardVerbs[code]);
    return RovedWebRequestCalls::InternalGetCustomMethod(this);
}

void RovedWebRequest::set_method(System::String* verb)
{
    if (System::String::IsNullOrEmpty(verb))
        RaiseArgument("Cannot set a null or empty HTTP method");
    const std::string upper = AsciiCase(verb, true);
    for (int32_t code = 0; code < 4; ++code)
    {
        if (upper == kStandardVerbs[code])
        {
            RovedWebRequestCalls::InternalSetMethod(this, code);
            return;
        }
    }
    RovedWebRequestCalls::InternalSetCustomMethod(this, StringNew(upper.c_str()));
}

bool RovedWebRequest::IsAllowedHeaderName(System::String* name)
{
    if (System::String::IsNullOrEmpty(name) || HasDisallowedCharacters(name, 33))
        return false;
    const std::string lower = AsciiCase(name, false);
    if (lower.rfind("proxy-", 0) == 0 || lower.rfind("sec-", 0) == 0)
        return false;
    for (const char* forbidden : kForbiddenRequestHeaders)
    {
        if (lower == forbidden)
            return false;
    }
    return true;
}

bool RovedWebRequest::IsAllowedHeaderValue(System::String* value)
{
    return !System::String::IsNullOrEmpty(value) && !HasDisallowedCharacters(value, 32);
}

void RovedWebRequest::SetRequestHeader(System::String* name, System::String* value)
{
    if (System::String::IsNullOrEmpty(name))
        RaiseArgument("Cannot set a Request Header with a null or empty name");
    if (System::String::IsNullOrEmpty(value))
        RaiseArgument("Cannot set a Request header with a null or empty value");
    if (!IsAllowedHeaderName(name))
        RaiseArgument(("Cannot set Request Header " + StringToUTF8(name) +
                       " - name contains illegal characters or is "
                       "not user-overridable")
                          .c_str());
    if (!IsAllowedHeaderValue(value))
        RaiseArgument("Cannot set Request Header - value contains illegal characters");
    RovedWebRequestCalls::InternalSetRequestHeader(this, name, value);
}

System::Collections::Generic::Dictionary<System::String*, System::String*>* RovedWebRequest::GetResponseHeaders()
{
    ri2var::Array<System::String*>* keys = RovedWebRequestCalls::InternalGetResponseHeaderKeys(this);
    if (keys == nullptr)
        return nullptr;
    auto* headers =
        New<System::Collections::Generic::Dictionary<System::String*, System::String*>>(int32_t(keys->Length()));
    for (System::String* key : *keys)
        headers->Add(key, GetResponseHeader(key));
    return headers;
}

namespace
{
RovedWebRequest* NewRequest(System::String* url, const char* method)
{
    auto* request = New<RovedWebRequest>(url, StringNew(method));
    return request;
}

DownloadHandler* NewBuffer()
{
    auto* buffer = New<DownloadHandlerBuffer>();
    return buffer;
}

UploadHandler* NewRawUpload(ri2var::Array<uint8_t>* body)
{
    auto* upload = New<UploadHandlerRaw>(body);
    return upload;
}

RovedWebRequest* WithBundle(System::String* url, DownloadHandlerAssetBundle* bundle)
{
    RovedWebRequest* request = NewRequest(url, "GET");
    request->set_downloadHandler(bundle);
    return request;
}
} // namespace

RovedWebRequest* RovedWebRequest::NewGetRequest(System::String* url)
{
    RovedWebRequest* request = NewRequest(url, "GET");
    request->set_downloadHandler(NewBuffer());
    return request;
}

RovedWebRequest* RovedWebRequest::NewDeleteRequest(System::String* url)
{
    return NewRequest(url, "DELETE");
}

RovedWebRequest* RovedWebRequest::NewHeadRequest(System::String* url)
{
    return NewRequest(url, "HEAD");
}

RovedWebRequest* RovedWebRequest::NewTextureRequest(System::String* url, bool readable)
{
    RovedWebRequest* request = NewRequest(url, "GET");
    auto* texture = New<DownloadHandlerTexture>(readable);
    request->set_downloadHandler(texture);
    return request;
}

RovedWebRequest* RovedWebRequest::NewAudioClipRequest(System::String* url, AudioType type)
{
    RovedWebRequest* request = NewRequest(url, "GET");
    auto* clip = New<DownloadHandlerAudioClip>(url, type);
    request->set_downloadHandler(clip);
    return request;
}

RovedWebRequest* RovedWebRequest::NewBundleRequest(System::String* url, uint32_t crc)
{
    auto* bundle = New<DownloadHandlerAssetBundle>(url, crc);
    return WithBundle(url, bundle);
}

RovedWebRequest* RovedWebRequest::NewBundleRequest(System::String* url, uint32_t version, uint32_t crc)
{
    auto* bundle = New<DownloadHandlerAssetBundle>(url, version, crc);
    return WithBundle(url, bundle);
}

RovedWebRequest* RovedWebRequest::NewBundleRequest(System::String* url, Hash128 hash, uint32_t crc)
{
    auto* bundle = New<DownloadHandlerAssetBundle>(url, hash, crc);
    return WithBundle(url, bundle);
}

RovedWebRequest* RovedWebRequest::NewPutRequest(System::String* url, ri2var::Array<uint8_t>* body)
{
    RovedWebRequest* request = NewRequest(url, "PUT");
    request->set_downloadHandler(NewBuffer());
    request->set_uploadHandler(NewRawUpload(body));
    return request;
}

RovedWebRequest* RovedWebRequest::NewPutRequest(System::String* url, System::String* body)
{
    return NewPutRequest(url, System::Text::Encoding::get_UTF8()->GetBytes(body));
}

RovedWebRequest* RovedWebRequest::NewPostRequest(System::String* url, System::String* body)
{
    RovedWebRequest* request = NewRequest(url, "POST");
    System::Text::Encoding* utf8 = System::Text::Encoding::get_UTF8();
    request->set_uploadHandler(NewRawUpload(utf8->GetBytes(WebCodec::UrlEncode(body, utf8))));
    request->get_uploadHandler()->set_contentType(StringNew("application/x-www-form-urlencoded"));
    request->set_downloadHandler(NewBuffer());
    return request;
}

RovedWebRequest* RovedWebRequest::NewPostRequest(System::String* url, WebForm* form)
{
    RovedWebRequest* request = NewRequest(url, "POST");
    request->set_uploadHandler(NewRawUpload(form->get_data()));
    request->set_downloadHandler(NewBuffer());
    auto* headers = form->get_headers();
    System::String* type = nullptr;
    if (headers->TryGetValue(StringNew("Content-Type"), type))
        request->SetRequestHeader(StringNew("Content-Type"), type);
    return request;
}

void RovedWebRequest::Describe(ClassBuilder<RovedWebRequest>& c)
{
    using Self = RovedWebRequest;
    c.Name("RovedEngine.Networking", "RovedWebRequest")
        .Sealed()
        .Implements<System::IDisposable>()
        .RI2VAR_FIELD(m_Ptr, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(ownsDownloadHandler, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(ownsUploadHandler, kFieldPrivate | kFieldNotSerialized)
        .Constructor<Overload<Self, void()>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(System::String*)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(System::String*, System::String*)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(System::String*, System::String*, DownloadHandler*, UploadHandler*)>(
            &Self::Ctor)>()
        .RI2VAR_METHOD(Dispose)
        .RI2VAR_OVERRIDE(Finalize, kMethodFamily)
        .RI2VAR_METHOD(get_url)
        .RI2VAR_METHOD(set_url)
        .RI2VAR_METHOD(get_method)
        .RI2VAR_METHOD(set_method)
        .RI2VAR_METHOD(SendRequest)
        .RI2VAR_METHOD(AbortRequest)
        .RI2VAR_METHOD(get_error)
        .RI2VAR_METHOD(get_responseCode)
        .RI2VAR_METHOD(get_isDone)
        .RI2VAR_METHOD(get_isError)
        .RI2VAR_METHOD(get_isModifiable)
        .RI2VAR_METHOD(get_downloadProgress)
        .RI2VAR_METHOD(get_uploadProgress)
        .RI2VAR_METHOD(get_downloadedBytes)
        .RI2VAR_METHOD(get_uploadedBytes)
        .RI2VAR_METHOD(get_redirectLimit)
        .RI2VAR_METHOD(set_redirectLimit)
        .RI2VAR_METHOD(GetRequestHeader)
        .RI2VAR_METHOD(SetRequestHeader)
        .RI2VAR_METHOD(GetResponseHeader)
        .RI2VAR_METHOD(get_downloadHandler)
        .RI2VAR_METHOD(set_downloadHandler)
        .RI2VAR_METHOD(get_uploadHandler)
        .RI2VAR_METHOD(set_uploadHandler)
        .RI2VAR_METHOD(GetResponseHeaders)
        .RI2VAR_METHOD(NewGetRequest)
        .RI2VAR_METHOD(NewDeleteRequest)
        .RI2VAR_METHOD(NewHeadRequest)
        .RI2VAR_OVERLOAD(NewTextureRequest, RovedWebRequest * (System::String*))
        .RI2VAR_OVERLOAD(NewTextureRequest, RovedWebRequest * (System::String*, bool))
        .RI2VAR_METHOD(NewAudioClipRequest)
        .RI2VAR_OVERLOAD(NewBundleRequest, RovedWebRequest * (System::String*))
        .RI2VAR_OVERLOAD(NewBundleRequest, RovedWebRequest * (System::String*, uint32_t))
        .RI2VAR_OVERLOAD(NewBundleRequest, RovedWebRequest * (System::String*, uint32_t, uint32_t))
        .RI2VAR_OVERLOAD(NewBundleRequest, RovedWebRequest * (System::String*, Hash128, uint32_t))
        .RI2VAR_OVERLOAD(NewPutRequest, RovedWebRequest * (System::String*, ri2var::Array<uint8_t>*))
        .RI2VAR_OVERLOAD(NewPutRequest, RovedWebRequest * (System::String*, System::String*))
        .RI2VAR_OVERLOAD(NewPostRequest, RovedWebRequest * (System::String*, System::String*))
        .RI2VAR_OVERLOAD(NewPostRequest, RovedWebRequest * (System::String*, WebForm*))
        .RI2VAR_METHOD(IsAllowedHeaderName, kMethodPrivate)
        .RI2VAR_METHOD(IsAllowedHeaderValue, kMethodPrivate);
}
} // namespace RovedEngine::Networking
