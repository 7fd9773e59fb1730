#include "External/ManagedRuntime/Encoding.h"

#include <string>

using namespace ri2var;

namespace System::Text
{
namespace
{
constexpr int32_t kUTF8CodePage = 65001;
constexpr int32_t kASCIICodePage = 20127;

Encoding* NewEncoding(int32_t codePage)
{
    auto* encoding = New<Encoding>();
    encoding->_codePage = codePage;
    return encoding;
}

std::string LowerAscii(std::string text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}
} // namespace

Encoding* Encoding::get_UTF8()
{
    return NewEncoding(kUTF8CodePage);
}

Encoding* Encoding::get_ASCII()
{
    return NewEncoding(kASCIICodePage);
}

Encoding* Encoding::GetEncoding(String* name)
{
    if (name == nullptr)
        Throw<ArgumentNullException>("name");
    const std::string key = LowerAscii(StringToUTF8(name));
    if (key == "utf-8" || key == "utf8")
        return get_UTF8();
    if (key == "us-ascii" || key == "ascii")
        return get_ASCII();
    Throw<ArgumentException>(("'" + StringToUTF8(name) + "' is not a supported encoding name.").c_str());
}

String* Encoding::get_WebName()
{
    return StringNew(_codePage == kUTF8CodePage ? "utf-8" : "us-ascii");
}

ri2var::Array<uint8_t>* Encoding::GetBytes(String* text)
{
    if (text == nullptr)
        Throw<ArgumentNullException>("s");
    std::string bytes;
    if (_codePage == kUTF8CodePage)
        bytes = StringToUTF8(text);
    else
    {
        for (int32_t i = 0; i < text->get_Length(); ++i)
        {
            const char16_t c = text->Chars()[i];
            bytes.push_back(c < 128 ? char(c) : '?');
        }
    }
    auto* array = NewArray<uint8_t>(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        array->Data()[i] = uint8_t(bytes[i]);
    return array;
}

String* Encoding::GetString(ri2var::Array<uint8_t>* bytes)
{
    if (bytes == nullptr)
        Throw<ArgumentNullException>("bytes");
    std::string text(reinterpret_cast<const char*>(bytes->Data()), bytes->Length());
    if (_codePage != kUTF8CodePage)
    {
        for (char& c : text)
        {
            if (static_cast<unsigned char>(c) > 127)
                c = '?';
        }
    }
    return StringNewWithLength(text.data(), text.size());
}

void Encoding::Describe(ClassBuilder<Encoding>& c)
{
    using Self = Encoding;
    c.Name("System.Text", "Encoding")
        .Serializable()
        .RI2VAR_FIELD(_codePage, kFieldPrivate)
        .RI2VAR_METHOD(get_UTF8)
        .RI2VAR_METHOD(get_ASCII)
        .RI2VAR_METHOD(GetEncoding)
        .RI2VAR_METHOD(get_CodePage)
        .RI2VAR_METHOD(get_WebName)
        .RI2VAR_METHOD(GetBytes)
        .RI2VAR_METHOD(GetString);
}
} // namespace System::Text
