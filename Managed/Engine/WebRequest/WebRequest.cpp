#include "Managed/Engine/WebRequest/WebRequest.h"

#include "External/ManagedRuntime/Regex.h"
#include "External/ManagedRuntime/Text.h"
#include "Managed/Engine/Utilities/Random.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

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
// Addresses without a scheme are completed from this base.
constexpr const char* kDefaultBaseScheme = "http";
constexpr const char* kDefaultBaseHost = "localhost";
// A host name and no scheme: one with at least one dot and an optional port, or a
// dotless one ("localhost") with a port, which would otherwise read as a scheme;
// then an optional path.
constexpr const char* kBareHostPattern =
    "^[A-Za-z0-9][A-Za-z0-9-]*((\\.[A-Za-z0-9-]+)+(:[0-9]+)?|:[0-9]+)(/.*)?$";
constexpr const char* kFormContentType = "application/x-www-form-urlencoded";
constexpr const char* kMultipartContentType = "multipart/form-data; boundary=";

// The texts of the engine's request error codes 0-27.
const char* const kErrorTexts[] = {
    "No Error",
    "Unknown Error",
    "Cannot modify request at this time",
    "Unsupported Protocol",
    "Destination host has an erroneous SSL certificate",
    "Unable to complete SSL connection",
    "Malformed URL",
    "Cannot resolve proxy",
    "Cannot resolve destination host",
    "Cannot connect to destination host",
    "Access denied",
    "Generic/unknown HTTP error",
    "Unable to write data",
    "Unable to read data",
    "Out of memory",
    "Timeout",
    "Error during HTTP POST transmission",
    "Unable to complete SSL connection",
    "Redirect limit exceeded",
    "Received no data in response",
    "Destination host does not support SSL",
    "Failed to transmit data",
    "Failed to receive data",
    "Login failed",
    "SSL shutdown failed",
    "Redirect limit is invalid",
    "Not implemented",
    "Data Processing Error, see Download Handler error",
};
constexpr const char* kUnknownErrorText = "Unknown error";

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
    SetOwnershipDefaults();
}

void RovedWebRequest::SetOwnershipDefaults()
{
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

// An address without scheme ("//host/..."), a path ("/...") or a bare host
// ("host.domain/...", "host:port/...") is completed from the default base address; what does not
// parse as an absolute address then is taken relative to that base.
void RovedWebRequest::InitializeClass()
{
    if (domainRegex != nullptr)
        return;
    domainRegex = New<System::Text::RegularExpressions::Regex>(StringNew(kBareHostPattern));
    auto* names = NewArray<System::String*>(std::size(kForbiddenRequestHeaders));
    for (size_t i = 0; i < std::size(kForbiddenRequestHeaders); ++i)
        names->Data()[i] = StringNew(kForbiddenRequestHeaders[i]);
    forbiddenHeaderKeys = names;
}

void RovedWebRequest::set_url(System::String* url)
{
    InitializeClass();
    if (url == nullptr)
        RaiseNullReference();
    std::string text = StringToUTF8(url);
    const std::string scheme = kDefaultBaseScheme;
    const std::string host = kDefaultBaseHost;
    if (text.starts_with("//"))
        text = scheme + ":" + text;
    if (text.starts_with("/"))
        text = scheme + "://" + host + text;
    if (domainRegex->IsMatch(StringNew(text.c_str())))
        text = scheme + "://" + text;
    System::Uri* parsed = nullptr;
    if (!System::Uri::TryCreate(StringNew(text.c_str()), System::UriKind::Absolute, parsed))
    {
        if (!System::Uri::TryCreate(StringNew(text.c_str()), System::UriKind::Relative, parsed))
            Throw<System::FormatException>("Invalid URI: The format of the URI could not be determined.");
        System::Uri::TryCreate(StringNew((scheme + "://" + host + "/" + text).c_str()), System::UriKind::Absolute,
                               parsed);
    }
    RovedWebRequestCalls::InternalSetUrl(this, parsed->get_AbsoluteUri());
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
    System::String* upper = StringNew(AsciiCase(verb, true).c_str());
    if (verbCodes == nullptr)
    {
        auto* table = New<System::Collections::Generic::Dictionary<System::String*, int32_t>>(4);
        for (int32_t code = 0; code < 4; ++code)
            table->Add(StringNew(kStandardVerbs[code]), code);
        verbCodes = table;
    }
    int32_t code = 0;
    if (verbCodes->TryGetValue(upper, code))
    {
        RovedWebRequestCalls::InternalSetMethod(this, code);
        return;
    }
    RovedWebRequestCalls::InternalSetCustomMethod(this, upper);
}

bool RovedWebRequest::IsAllowedHeaderName(System::String* name)
{
    if (System::String::IsNullOrEmpty(name) || HasDisallowedCharacters(name, 33))
        return false;
    const std::string lower = AsciiCase(name, false);
    if (lower.rfind("proxy-", 0) == 0 || lower.rfind("sec-", 0) == 0)
        return false;
    InitializeClass();
    System::String* key = StringNew(lower.c_str());
    for (System::String* forbidden : *forbiddenHeaderKeys)
    {
        if (System::String::op_Equality(key, forbidden))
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
    auto* headers = New<System::Collections::Generic::Dictionary<System::String*, System::String*>>(
        int32_t(keys->Length()), Cast<System::Collections::Generic::IEqualityComparer<System::String*>>(
                                     System::StringComparer::get_OrdinalIgnoreCase()));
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
    request->set_uploadHandler(NewRawUpload(utf8->GetBytes(WWW::EscapeText(body, utf8))));
    request->get_uploadHandler()->set_contentType(StringNew(kFormContentType));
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

RovedWebRequest* RovedWebRequest::NewPostRequest(System::String* url, FormSectionList* sections)
{
    return NewPostRequest(url, sections, MakeBoundary());
}

RovedWebRequest* RovedWebRequest::NewPostRequest(System::String* url, FormSectionList* sections,
                                                 ri2var::Array<uint8_t>* boundary)
{
    RovedWebRequest* request = NewRequest(url, "POST");
    UploadHandler* upload = NewRawUpload(EncodeMultipartSections(sections, boundary));
    upload->set_contentType(System::String::Concat(StringNew(kMultipartContentType),
                                                   System::Text::Encoding::get_UTF8()->GetString(boundary)));
    request->set_uploadHandler(upload);
    request->set_downloadHandler(NewBuffer());
    return request;
}

RovedWebRequest* RovedWebRequest::NewPostRequest(System::String* url, FormFieldTable* fields)
{
    RovedWebRequest* request = NewRequest(url, "POST");
    UploadHandler* upload = NewRawUpload(EncodeFormFields(fields));
    upload->set_contentType(StringNew(kFormContentType));
    request->set_uploadHandler(upload);
    request->set_downloadHandler(NewBuffer());
    return request;
}

ri2var::Array<uint8_t>* RovedWebRequest::MakeBoundary()
{
    auto* boundary = NewArray<uint8_t>(40);
    for (int32_t i = 0; i < 40; ++i)
    {
        int32_t c = Random::RandomRangeInt(48, 110);
        if (c >= 58)
            c += 7;
        if (c > 90)
            c += 6;
        boundary->Data()[i] = uint8_t(c);
    }
    return boundary;
}

ri2var::Array<uint8_t>* RovedWebRequest::EncodeFormFields(FormFieldTable* fields)
{
    if (fields == nullptr)
        RaiseNullReference();
    std::string text;
    fields->ForEach(
        [&text](System::String* key, System::String* value)
        {
            if (!text.empty())
                text += "&";
            text += StringToUTF8(System::Uri::EscapeDataString(key));
            text += "=";
            text += StringToUTF8(System::Uri::EscapeDataString(value));
        });
    return System::Text::Encoding::get_UTF8()->GetBytes(StringNew(text.c_str()));
}

ri2var::Array<uint8_t>* RovedWebRequest::EncodeMultipartSections(FormSectionList* sections,
                                                                 ri2var::Array<uint8_t>* boundary)
{
    if (sections == nullptr || boundary == nullptr)
        RaiseNullReference();
    static constexpr char kLineBreak[] = "\r\n";
    std::vector<uint8_t> body;
    const auto append = [&body](const void* bytes, size_t count)
    { body.insert(body.end(), static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + count); };
    for (int32_t i = 0; i < sections->get_Count(); ++i)
    {
        IFormSection* section = sections->get_Item(i);
        const std::string name = StringToUTF8(section->get_sectionName());
        const std::string fileName = StringToUTF8(section->get_fileName());
        const std::string contentType = StringToUTF8(section->get_contentType());
        std::string header = "Content-Disposition: ";
        header += fileName.empty() ? "form-data" : "file";
        if (!name.empty())
            header += "; name=\"" + name + "\"";
        if (!fileName.empty())
            header += "; filename=\"" + fileName + "\"";
        header += kLineBreak;
        if (!contentType.empty())
            header += "Content-Type: " + contentType + kLineBreak;
        append(boundary->Data(), boundary->Length());
        append(kLineBreak, 2);
        append(header.data(), header.size());
        append(kLineBreak, 2);
        if (ri2var::Array<uint8_t>* data = section->get_sectionData())
            append(data->Data(), data->Length());
    }
    auto* bytes = NewArray<uint8_t>(int32_t(body.size()));
    std::copy(body.begin(), body.end(), bytes->Data());
    return bytes;
}

System::String* RovedWebRequest::ErrorCodeToText(int32_t code)
{
    const bool known = code >= 0 && code < int32_t(std::size(kErrorTexts));
    return StringNew(known ? kErrorTexts[code] : kUnknownErrorText);
}

// ---- Form sections ----

System::String* IFormSection::get_sectionName()
{
    return CallVirtual<&IFormSection::get_sectionName>(this);
}
ri2var::Array<uint8_t>* IFormSection::get_sectionData()
{
    return CallVirtual<&IFormSection::get_sectionData>(this);
}
System::String* IFormSection::get_fileName()
{
    return CallVirtual<&IFormSection::get_fileName>(this);
}
System::String* IFormSection::get_contentType()
{
    return CallVirtual<&IFormSection::get_contentType>(this);
}
void IFormSection::Describe(ClassBuilder<IFormSection>& c)
{
    using Self = IFormSection;
    c.Name("RovedEngine.Networking", "IFormSection")
        .Interface()
        .RI2VAR_METHOD(get_sectionName)
        .RI2VAR_METHOD(get_sectionData)
        .RI2VAR_METHOD(get_fileName)
        .RI2VAR_METHOD(get_contentType);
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
        .RI2VAR_STATIC_FIELD(domainRegex, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(forbiddenHeaderKeys, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(verbCodes, kFieldPrivate)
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
        .RI2VAR_METHOD(InternalGetError)
        .RI2VAR_METHOD(get_useHttpContinue)
        .RI2VAR_METHOD(set_useHttpContinue)
        .RI2VAR_METHOD(get_chunkedTransfer)
        .RI2VAR_METHOD(set_chunkedTransfer)
        .RI2VAR_METHOD(get_ownsDownloadHandler)
        .RI2VAR_METHOD(set_ownsDownloadHandler)
        .RI2VAR_METHOD(get_ownsUploadHandler)
        .RI2VAR_METHOD(set_ownsUploadHandler)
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
        .RI2VAR_OVERLOAD(NewPostRequest, RovedWebRequest * (System::String*, FormSectionList*))
        .RI2VAR_OVERLOAD(NewPostRequest, RovedWebRequest * (System::String*, FormSectionList*, Array<uint8_t>*))
        .RI2VAR_OVERLOAD(NewPostRequest, RovedWebRequest * (System::String*, FormFieldTable*))
        .RI2VAR_METHOD(MakeBoundary)
        .RI2VAR_METHOD(EncodeFormFields, kMethodPrivate)
        .RI2VAR_METHOD(EncodeMultipartSections, kMethodPrivate)
        .RI2VAR_METHOD(ErrorCodeToText, kMethodPrivate)
        .RI2VAR_METHOD(SetOwnershipDefaults, kMethodPrivate)
        .RI2VAR_METHOD(IsAllowedHeaderName, kMethodPrivate)
        .RI2VAR_METHOD(IsAllowedHeaderValue, kMethodPrivate);
}
} // namespace RovedEngine::Networking
