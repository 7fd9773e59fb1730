#include "Managed/Engine/WWW.h"

#include "Managed/Engine/WebCodecBytes.h"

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
    auto* download = New<WWW>();
    download->Ctor(url, hash, crc);
    return download;
}

void WWW::Finalize()
{
    FinalizeAfterRelease(this, [this] { WWWCalls::DestroyWWW(this, false); });
}

System::String* WWW::DecodeUrl(System::String* text)
{
    if (text == nullptr)
        return nullptr;
    bool escaped = false;
    for (int32_t i = 0; i < text->get_Length() && !escaped; ++i)
        escaped = text->Chars()[i] == u'%' || text->Chars()[i] == u'+';
    if (!escaped)
        return text;
    // The codec works on ASCII bytes: any other character becomes '?'.
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < text->get_Length(); ++i)
    {
        const char16_t c = text->Chars()[i];
        bytes.push_back(c < 128 ? uint8_t(c) : uint8_t('?'));
    }
    const std::vector<uint8_t> decoded = WebCodecBytes::UnescapeBytes(bytes.data(), bytes.size(),
                                                                      WebCodecBytes::kUrlEscapeByte,
                                                                      WebCodecBytes::kUrlSpaceByte);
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
        .RI2VAR_OVERLOAD(OpenCached, WWW*(System::String*, int32_t))
        .RI2VAR_OVERLOAD(OpenCached, WWW*(System::String*, int32_t, uint32_t))
        .RI2VAR_OVERLOAD(OpenCached, WWW*(System::String*, Hash128, uint32_t))
        .RI2VAR_METHOD(Dispose)
        .RI2VAR_OVERRIDE(Finalize, kMethodFamily)
        .RI2VAR_METHOD(get_isDone)
        .RI2VAR_METHOD(get_progress)
        .RI2VAR_METHOD(get_error)
        .RI2VAR_METHOD(get_bytes)
        .RI2VAR_METHOD(get_responseHeadersString)
        .RI2VAR_METHOD(get_assetBundle)
        .RI2VAR_METHOD(set_threadPriority)
        .RI2VAR_METHOD(DecodeUrl);
}

// ---- WebCodec ----

Array<uint8_t>* WebCodec::EscapeBytes(Array<uint8_t>* input, uint8_t escape, uint8_t space, Array<uint8_t>* reserved,
                                      bool upper)
{
    CheckedBytes(input);
    CheckedBytes(reserved);
    return ByteArrayOf(WebCodecBytes::EscapeBytes(input->Data(), input->Length(), escape, space, ViewOf(reserved), upper));
}

Array<uint8_t>* WebCodec::UnescapeBytes(Array<uint8_t>* input, uint8_t escape, uint8_t space)
{
    CheckedBytes(input);
    return ByteArrayOf(WebCodecBytes::UnescapeBytes(input->Data(), input->Length(), escape, space));
}

Array<uint8_t>* WebCodec::UrlEncode(Array<uint8_t>* bytes)
{
    CheckedBytes(bytes);
    return ByteArrayOf(WebCodecBytes::EscapeBytes(bytes->Data(), bytes->Length(), WebCodecBytes::kUrlEscapeByte,
                                                  WebCodecBytes::kUrlSpaceByte, WebCodecBytes::kUrlReserved, false));
}

Array<uint8_t>* WebCodec::UrlDecode(Array<uint8_t>* bytes)
{
    return UnescapeBytes(bytes, WebCodecBytes::kUrlEscapeByte, WebCodecBytes::kUrlSpaceByte);
}

Array<uint8_t>* WebCodec::QEncode(Array<uint8_t>* bytes)
{
    CheckedBytes(bytes);
    return ByteArrayOf(WebCodecBytes::EscapeBytes(bytes->Data(), bytes->Length(), WebCodecBytes::kQEscapeByte,
                                                  WebCodecBytes::kQSpaceByte, WebCodecBytes::kQReserved, true));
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

void WebCodec::Describe(ClassBuilder<WebCodec>& c)
{
    using Self = WebCodec;
    c.Name("RovedEngine", "WebCodec")
        .Sealed()
        .Abstract()
        .RI2VAR_METHOD(UrlEncode)
        .RI2VAR_METHOD(UrlDecode)
        .RI2VAR_METHOD(QEncode)
        .RI2VAR_METHOD(EscapeBytes)
        .RI2VAR_METHOD(UnescapeBytes)
        .RI2VAR_METHOD(HexPairToByte)
        .RI2VAR_METHOD(ContainsByte)
        .RI2VAR_METHOD(IsPrintableAscii);
}
} // namespace RovedEngine
