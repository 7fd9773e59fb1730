#include "Managed/Engine/WebRequest/WWW.h"

#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Mono/AttributeHelperEngine.h"
#include "Managed/Engine/WebRequest/WebCodecBytes.h"

#include <random>
#include <string>

#include <string_view>
#include <vector>

using namespace ri2var;

namespace RovedEngine
{
namespace
{
Array<uint8_t>* ByteArrayOf(const std::vector<uint8_t>& bytes)
{
    auto* array = NewArray<uint8_t>(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        array->Data()[i] = bytes[i];
    return array;
}

Array<uint8_t>* CheckedBytes(Array<uint8_t>* bytes)
{
    if (bytes == nullptr)
        RaiseNullReference();
    return bytes;
}

using HeaderDictionary = System::Collections::Generic::Dictionary<System::String*, System::String*>;

constexpr const char* kNotDoneMessage = "WWW is not ready downloading yet";
constexpr const char* kNotDoneTextMessage = "WWW is not finished downloading yet";

[[noreturn]] void RaiseNotDone(const char* message)
{
    auto* exception = New<RovedException>(StringNew(message));
    Raise(exception);
}

System::String* StringOf(std::u16string_view text)
{
    return StringNewUTF16(text.data(), int32_t(text.size()));
}

bool IsWhiteSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

std::u16string Trimmed(const std::u16string& text, const std::u16string& extra = std::u16string())
{
    size_t begin = 0;
    size_t end = text.size();
    auto strip = [&](char16_t c) { return IsWhiteSpace(c) || extra.find(c) != std::u16string::npos; };
    while (begin < end && strip(text[begin]))
        ++begin;
    while (end > begin && strip(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

char16_t ToAsciiUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

std::u16string UpperCased(std::u16string_view text)
{
    std::u16string upper(text);
    for (char16_t& c : upper)
        c = ToAsciiUpper(c);
    return upper;
}

// Whether the header name is the given one in capitals, whatever its own case.
bool IsHeaderName(std::u16string_view name, std::u16string_view capitals)
{
    if (name.size() != capitals.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (ToAsciiUpper(name[i]) != capitals[i])
            return false;
    return true;
}

// Calls found(name, value) for each header line, the name as the line has it,
// in order (a later line of a name overrides an earlier one for callers keeping
// one value; names match whatever their case). Lines end at CR, LF or CR LF; a
// first line "HTTP/..." is the status line, reported under "STATUS"; lines
// without ": " are skipped.
template <class Found> void ForEachHeaderLine(const char16_t* chars, size_t length, Found found)
{
    const std::u16string_view all(chars, length);
    size_t position = 0;
    bool first = true;
    while (position < all.size())
    {
        size_t end = position;
        while (end < all.size() && all[end] != u'\r' && all[end] != u'\n')
            ++end;
        const std::u16string_view line = all.substr(position, end - position);
        position = end;
        if (position < all.size() && all[position] == u'\r')
            ++position;
        if (position < all.size() && all[position] == u'\n')
            ++position;
        if (first)
        {
            first = false;
            if (line.starts_with(u"HTTP/"))
            {
                found(u"STATUS", line);
                continue;
            }
        }
        const size_t separator = line.find(u": ");
        if (separator == std::u16string_view::npos)
            continue;
        found(line.substr(0, separator), line.substr(separator + 2));
    }
}

std::string_view ViewOf(Array<uint8_t>* bytes)
{
    return std::string_view(reinterpret_cast<const char*>(bytes->Data()), bytes->Length());
}
} // namespace

void Describe(ClassBuilder<ThreadPriority>& c)
{
    c.Name("RovedEngine", "ThreadPriority");
}

// ---- WWW ----

WWW* WWW::OpenCached(System::String* url, int32_t version, uint32_t crc)
{
    return OpenCached(url, Hash128{0, 0, 0, uint32_t(version)}, crc);
}

WWW* WWW::OpenCached(System::String* url, Hash128 hash, uint32_t crc)
{
    auto* download = New<WWW>(url, hash, crc);
    return download;
}

void WWW::Finalize()
{
    FinalizeAfterRelease(this, [this] { WWWCalls::DestroyWWW(this, false); });
}

HeaderDictionary* WWW::ParseHeaderText(System::String* text)
{
    if (text == nullptr)
        Throw<System::ArgumentException>("input");
    auto* headers = New<HeaderDictionary>(Cast<System::Collections::Generic::IEqualityComparer<System::String*>>(
        System::StringComparer::get_OrdinalIgnoreCase()));
    ForEachHeaderLine(text->Chars(), size_t(text->get_Length()),
                      [headers](std::u16string_view name, std::u16string_view value) {
                          headers->set_Item(StringOf(UpperCased(name)), StringOf(value));
                      });
    return headers;
}

HeaderDictionary* WWW::get_responseHeaders()
{
    if (!get_isDone())
        RaiseNotDone(kNotDoneMessage);
    return ParseHeaderText(get_responseHeadersString());
}

System::Text::Encoding* WWW::ChooseTextEncoding()
{
    // Only the content type matters here (get_text has checked the download is
    // done): the header text is walked without building the dictionary.
    System::String* headers = get_responseHeadersString();
    if (headers == nullptr)
        Throw<System::ArgumentException>("input");
    std::u16string value;
    bool hasContentType = false;
    ForEachHeaderLine(headers->Chars(), size_t(headers->get_Length()),
                      [&](std::u16string_view name, std::u16string_view text) {
                          if (IsHeaderName(name, u"CONTENT-TYPE"))
                          {
                              value.assign(text);
                              hasContentType = true;
                          }
                      });
    if (!hasContentType)
        return System::Text::Encoding::get_UTF8();
    std::u16string lower = value;
    for (char16_t& c : lower)
    {
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    }
    const size_t keyword = lower.find(u"charset");
    if (keyword == std::u16string::npos)
        return System::Text::Encoding::get_UTF8();
    const size_t equals = value.find(u'=', keyword);
    if (equals == std::u16string::npos)
        return System::Text::Encoding::get_UTF8();
    // The parameter ends at a semicolon; the quotes around it go after that, so
    // a quoted name followed by another parameter is found too.
    std::u16string name = value.substr(equals + 1);
    const size_t semicolon = name.find(u';');
    if (semicolon != std::u16string::npos)
        name.resize(semicolon);
    name = Trimmed(Trimmed(name), u"'\"");
    System::String* managedName = StringOf(name);
    try
    {
        return System::Text::Encoding::GetEncoding(managedName);
    }
    catch (const Ri2VarExceptionWrapper&)
    {
        Debug::Log(System::String::Concat(StringNew("Unsupported encoding: '"),
                                          System::String::Concat(managedName, StringNew("'"))));
        return System::Text::Encoding::get_UTF8();
    }
}

System::String* WWW::get_text()
{
    if (!get_isDone())
        RaiseNotDone(kNotDoneTextMessage);
    ri2var::Array<uint8_t>* bytes = get_bytes();
    return ChooseTextEncoding()->GetString(bytes != nullptr ? bytes : NewArray<uint8_t>(0));
}

System::String* WWW::DecodeUrl(System::String* text)
{
    return DecodeUrl(text, System::Text::Encoding::get_UTF8());
}

System::String* WWW::DecodeUrl(System::String* text, System::Text::Encoding* encoding)
{
    if (text == nullptr)
        return nullptr;
    bool escaped = false;
    for (int32_t i = 0; i < text->get_Length() && !escaped; ++i)
        escaped = text->Chars()[i] == u'%' || text->Chars()[i] == u'+';
    if (!escaped)
        return text;
    return WebCodec::UrlDecode(text, encoding);
}

System::String* WWW::EscapeText(System::String* text, System::Text::Encoding* encoding)
{
    return WebCodec::UrlEncode(text, encoding);
}

System::String* WWW::UnEscapeURL(System::String* text)
{
    if (text == nullptr)
        return nullptr;
    const std::string utf8 = StringToUTF8(text);
    const std::vector<uint8_t> decoded =
        WebCodecBytes::UnescapeBytes(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size(),
                                     WebCodecBytes::kUrlEscapeByte, WebCodecBytes::kUrlSpaceByte);
    return StringNewWithLength(reinterpret_cast<const char*>(decoded.data()), decoded.size());
}

void WWW::Describe(ClassBuilder<WWW>& c)
{
    using Self = WWW;
    c.Name("RovedEngine", "WWW")
        .Sealed()
        .RI2VAR_FIELD(nativeRequest, kFieldPrivate | kFieldNotSerialized)
        .Constructor<Overload<Self, void(System::String*)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(System::String*, Array<uint8_t>*, Array<System::String*>*)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(System::String*, Hash128, uint32_t)>(&Self::Ctor)>()
        .RI2VAR_OVERLOAD(OpenCached, WWW * (System::String*, int32_t))
        .RI2VAR_OVERLOAD(OpenCached, WWW * (System::String*, int32_t, uint32_t))
        .RI2VAR_OVERLOAD(OpenCached, WWW * (System::String*, Hash128, uint32_t))
        .RI2VAR_METHOD(Dispose)
        .RI2VAR_OVERRIDE(Finalize, kMethodFamily)
        .RI2VAR_METHOD(get_isDone)
        .RI2VAR_METHOD(get_progress)
        .RI2VAR_METHOD(get_error)
        .RI2VAR_METHOD(get_bytes)
        .RI2VAR_METHOD(get_responseHeadersString)
        .RI2VAR_METHOD(get_assetBundle)
        .RI2VAR_METHOD(GetAudioClip)
        .RI2VAR_METHOD(get_texture)
        .RI2VAR_METHOD(GetTexture)
        .RI2VAR_METHOD(set_threadPriority)
        .RI2VAR_METHOD(get_responseHeaders)
        .RI2VAR_METHOD(get_text)
        .RI2VAR_METHOD(ChooseTextEncoding, kMethodPrivate)
        .RI2VAR_METHOD(ParseHeaderText, kMethodPrivate)
        .RI2VAR_METHOD(get_codecEncoding, kMethodPrivate)
        .RI2VAR_OVERLOAD(DecodeUrl, System::String * (System::String*))
        .RI2VAR_OVERLOAD(DecodeUrl, System::String * (System::String*, System::Text::Encoding*))
        .ParameterAttribute<DefaultArgumentTextAttribute>(1, "System.Text.Encoding.UTF8")
        .RI2VAR_METHOD(EscapeText)
        .RI2VAR_METHOD(UnEscapeURL);
}

// ---- WebCodec ----

namespace
{
Array<uint8_t>* CodecBytes(std::string_view text)
{
    return System::Text::Encoding::get_ASCII()->GetBytes(StringNewWithLength(text.data(), text.size()));
}

void EnsureCodecTables()
{
    if (WebCodec::upperHexDigits != nullptr)
        return;
    WebCodec::lowerHexDigits = CodecBytes(WebCodecBytes::kLowerHexDigits);
    WebCodec::urlReservedBytes = CodecBytes(WebCodecBytes::kUrlReserved);
    WebCodec::qReservedBytes = CodecBytes(WebCodecBytes::kQReserved);
    WebCodec::upperHexDigits = CodecBytes(WebCodecBytes::kUpperHexDigits);
}
} // namespace

Array<uint8_t>* WebCodec::ByteToHexPair(uint8_t value, Array<uint8_t>* digits)
{
    CheckedBytes(digits);
    if (digits->Length() < 16)
        RaiseIndexOutOfRange();
    auto* pair = NewArray<uint8_t>(2);
    pair->Data()[0] = digits->Data()[value >> 4];
    pair->Data()[1] = digits->Data()[value & 15];
    return pair;
}

Array<uint8_t>* WebCodec::EscapeBytes(Array<uint8_t>* input, uint8_t escape, uint8_t space, Array<uint8_t>* reserved,
                                      bool upper)
{
    CheckedBytes(input);
    CheckedBytes(reserved);
    return ByteArrayOf(
        WebCodecBytes::EscapeBytes(input->Data(), input->Length(), escape, space, ViewOf(reserved), upper));
}

Array<uint8_t>* WebCodec::UnescapeBytes(Array<uint8_t>* input, uint8_t escape, uint8_t space)
{
    CheckedBytes(input);
    return ByteArrayOf(WebCodecBytes::UnescapeBytes(input->Data(), input->Length(), escape, space));
}

Array<uint8_t>* WebCodec::UrlEncode(Array<uint8_t>* bytes)
{
    EnsureCodecTables();
    return EscapeBytes(bytes, urlEscapeByte, urlSpaceByte, urlReservedBytes, false);
}

Array<uint8_t>* WebCodec::UrlDecode(Array<uint8_t>* bytes)
{
    return UnescapeBytes(bytes, urlEscapeByte, urlSpaceByte);
}

Array<uint8_t>* WebCodec::QEncode(Array<uint8_t>* bytes)
{
    EnsureCodecTables();
    return EscapeBytes(bytes, qEscapeByte, qSpaceByte, qReservedBytes, true);
}

uint8_t WebCodec::HexPairToByte(Array<uint8_t>* bytes, int32_t offset)
{
    CheckedBytes(bytes);
    if (offset < 0 || uintptr_t(offset) + 2 > bytes->Length())
        RaiseIndexOutOfRange();
    return WebCodecBytes::HexPairToByte(bytes->Data() + offset);
}

bool WebCodec::ContainsByte(Array<uint8_t>* bytes, uint8_t value)
{
    return WebCodecBytes::ContainsByte(ViewOf(CheckedBytes(bytes)), value);
}

bool WebCodec::IsPrintableAscii(Array<uint8_t>* bytes)
{
    CheckedBytes(bytes);
    return WebCodecBytes::IsPrintableAscii(bytes->Data(), bytes->Length());
}

System::String* WebCodec::UrlEncode(System::String* text, System::Text::Encoding* encoding)
{
    return System::Text::Encoding::get_ASCII()->GetString(UrlEncode(encoding->GetBytes(text)));
}

System::String* WebCodec::UrlDecode(System::String* text, System::Text::Encoding* encoding)
{
    return encoding->GetString(UrlDecode(System::Text::Encoding::get_ASCII()->GetBytes(text)));
}

System::String* WebCodec::QEncode(System::String* text, System::Text::Encoding* encoding)
{
    return System::Text::Encoding::get_ASCII()->GetString(QEncode(encoding->GetBytes(text)));
}

bool WebCodec::IsPrintableAscii(System::String* text, System::Text::Encoding* encoding)
{
    return IsPrintableAscii(encoding->GetBytes(text));
}

void WebCodec::Describe(ClassBuilder<WebCodec>& c)
{
    using Self = WebCodec;
    c.Name("RovedEngine", "WebCodec")
        .Sealed()
        .Abstract()
        .RI2VAR_STATIC_FIELD(upperHexDigits, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(lowerHexDigits, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(urlEscapeByte, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(urlSpaceByte, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(urlReservedBytes, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(qEscapeByte, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(qSpaceByte, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(qReservedBytes, kFieldPrivate)
        .RI2VAR_METHOD(ByteToHexPair)
        .RI2VAR_OVERLOAD(UrlEncode, System::String * (System::String*, System::Text::Encoding*))
        .ParameterAttribute<DefaultArgumentTextAttribute>(1, "Encoding.UTF8")
        .RI2VAR_OVERLOAD(UrlDecode, System::String * (System::String*, System::Text::Encoding*))
        .ParameterAttribute<DefaultArgumentTextAttribute>(1, "Encoding.UTF8")
        .RI2VAR_OVERLOAD(QEncode, System::String * (System::String*, System::Text::Encoding*))
        .ParameterAttribute<DefaultArgumentTextAttribute>(1, "Encoding.UTF8")
        .RI2VAR_OVERLOAD(IsPrintableAscii, bool(System::String*, System::Text::Encoding*))
        .ParameterAttribute<DefaultArgumentTextAttribute>(1, "Encoding.UTF8")
        .RI2VAR_OVERLOAD(UrlEncode, Array<uint8_t> * (Array<uint8_t>*))
        .RI2VAR_OVERLOAD(UrlDecode, Array<uint8_t> * (Array<uint8_t>*))
        .RI2VAR_OVERLOAD(QEncode, Array<uint8_t> * (Array<uint8_t>*))
        .RI2VAR_METHOD(EscapeBytes)
        .RI2VAR_METHOD(UnescapeBytes)
        .RI2VAR_METHOD(HexPairToByte)
        .RI2VAR_METHOD(ContainsByte)
        .RI2VAR_OVERLOAD(IsPrintableAscii, bool(Array<uint8_t>*));
}

// ---- WebForm ----

namespace
{
void AppendBytes(std::vector<uint8_t>& out, std::string_view text)
{
    out.insert(out.end(), text.begin(), text.end());
}

void AppendArray(std::vector<uint8_t>& out, Array<uint8_t>* bytes)
{
    if (bytes != nullptr)
        out.insert(out.end(), bytes->Data(), bytes->Data() + bytes->Length());
}

// A name as a multipart header carries it: plain printable ASCII as it is, any
// other text as an encoded word.
std::string EncodedName(System::String* text)
{
    System::Text::Encoding* utf8 = System::Text::Encoding::get_UTF8();
    const std::string plain = StringToUTF8(text);
    if (WebCodec::IsPrintableAscii(text, utf8) && plain.find("=?") == std::string::npos)
        return plain;
    return "=?utf-8?Q?" + StringToUTF8(WebCodec::QEncode(text, utf8)) + "?=";
}

template <typename T> System::Collections::Generic::List<T>* NewList()
{
    return New<System::Collections::Generic::List<T>>();
}
} // namespace

void WebForm::Ctor()
{
    fieldValues = NewList<Array<uint8_t>*>();
    fieldNames = NewList<System::String*>();
    fileNames = NewList<System::String*>();
    contentTypes = NewList<System::String*>();
    static thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, 61);
    static constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    boundary = NewArray<uint8_t>(40);
    for (int i = 0; i < 40; ++i)
        boundary->Data()[i] = uint8_t(kDigits[size_t(pick(generator))]);
    hasFiles = false;
}

void WebForm::AddField(System::String* name, System::String* value)
{
    fieldNames->Add(name);
    fieldValues->Add(System::Text::Encoding::get_UTF8()->GetBytes(value));
    fileNames->Add(nullptr);
    contentTypes->Add(StringNew("text/plain; charset=\"utf-8\""));
}

void WebForm::AddBinaryData(System::String* fieldName, Array<uint8_t>* contents, System::String* fileName,
                            System::String* mimeType)
{
    hasFiles = true;
    fieldNames->Add(fieldName);
    fieldValues->Add(contents != nullptr ? contents : NewArray<uint8_t>(0));
    fileNames->Add(fileName != nullptr ? fileName : StringNew("file.dat"));
    contentTypes->Add(mimeType != nullptr ? mimeType : StringNew("application/octet-stream"));
}

System::Collections::Generic::Dictionary<System::String*, System::String*>* WebForm::get_headers()
{
    auto* headers = New<System::Collections::Generic::Dictionary<System::String*, System::String*>>();
    const std::string value =
        hasFiles ? "multipart/form-data; boundary=\"" +
                       std::string(reinterpret_cast<const char*>(boundary->Data()), boundary->Length()) + "\""
                 : "application/x-www-form-urlencoded";
    headers->set_Item(StringNew("Content-Type"), StringNew(value.c_str()));
    return headers;
}

Array<uint8_t>* WebForm::get_data()
{
    std::vector<uint8_t> out;
    out.reserve(1024);
    if (!hasFiles)
    {
        for (int32_t i = 0; i < fieldNames->get_Count(); ++i)
        {
            if (i > 0)
                out.push_back('&');
            AppendArray(out,
                        WebCodec::UrlEncode(System::Text::Encoding::get_UTF8()->GetBytes(fieldNames->get_Item(i))));
            out.push_back('=');
            AppendArray(out, WebCodec::UrlEncode(fieldValues->get_Item(i)));
        }
        return ByteArrayOf(out);
    }
    for (int32_t i = 0; i < fieldNames->get_Count(); ++i)
    {
        AppendBytes(out, "\r\n--");
        AppendArray(out, boundary);
        AppendBytes(out, "\r\nContent-Type: ");
        AppendBytes(out, StringToUTF8(contentTypes->get_Item(i)));
        AppendBytes(out, "\r\nContent-disposition: form-data; name=\"");
        AppendBytes(out, EncodedName(fieldNames->get_Item(i)));
        AppendBytes(out, "\"");
        if (System::String* fileName = fileNames->get_Item(i))
        {
            AppendBytes(out, "; filename=\"");
            AppendBytes(out, EncodedName(fileName));
            AppendBytes(out, "\"");
        }
        AppendBytes(out, "\r\n\r\n");
        AppendArray(out, fieldValues->get_Item(i));
    }
    AppendBytes(out, "\r\n--");
    AppendArray(out, boundary);
    AppendBytes(out, "--\r\n");
    return ByteArrayOf(out);
}

void WebForm::Describe(ClassBuilder<WebForm>& c)
{
    using Self = WebForm;
    c.Name("RovedEngine", "WebForm")
        .Sealed()
        .RI2VAR_FIELD(fieldValues, kFieldPrivate)
        .RI2VAR_FIELD(fieldNames, kFieldPrivate)
        .RI2VAR_FIELD(fileNames, kFieldPrivate)
        .RI2VAR_FIELD(contentTypes, kFieldPrivate)
        .RI2VAR_FIELD(boundary, kFieldPrivate)
        .RI2VAR_FIELD(hasFiles, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(AddField)
        .RI2VAR_METHOD(AddBinaryData)
        .RI2VAR_METHOD(get_headers)
        .RI2VAR_METHOD(get_data);
}
} // namespace RovedEngine
