#include "External/Foundation/HTTPResponseHead.h"
#include "Managed/Engine/WebRequest/WWW.h"
#include "Managed/Engine/WebRequest/WebCodecBytes.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/WebRequest/HeaderHelper.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// libFuzzer target over what a server sends and what the codec is handed: the
// raw response head line by line as the platform's transfer judges it, the
// response header text as the transport parses it and as scripts read it, the
// header checks on every field it yields, and the URL and Q escaping, which must
// restore its input.

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const char* const kArguments[] = {"WebTextFuzzer"};
    return StartScriptingRuntime("Managed", "Managed", 1, kArguments) ? 0 : 1;
}

namespace
{
// Every line yields at most one field, so the fields never outnumber the line ends plus one.
void ParseAsScriptsDo(const std::string& text)
{
    System::String* managed = ri2var::StringNewWithLength(text.data(), text.size());
    const int32_t fields = RovedEngine::WWW::ParseHeaderText(managed)->get_Count();
    int32_t lineEnds = 0;
    for (int32_t i = 0; i < managed->get_Length(); ++i)
        lineEnds += managed->Chars()[i] == u'\r' || managed->Chars()[i] == u'\n';
    if (fields > lineEnds + 1)
        std::abort();
}

// A head it accepts frames its body one way: every Content-Length it kept reads as
// the one length it reports. Once it refused a line it refuses every later one.
void JudgeAsTheTransferDoes(const std::string& text)
{
    HTTPResponseHead head;
    bool refused = false;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const bool accepted = head.AddLine(line);
        if ((refused && accepted) || accepted != head.Problem().empty())
            std::abort();
        refused = !accepted;
        start = end + 1;
    }
    if (refused)
        return;
    for (const auto& [name, value] : head.GetHeaders())
    {
        std::string lower = name;
        for (char& c : lower)
            c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        if (lower == "content-length" && HTTPResponseHead::ParseContentLength(value) != head.GetContentLength())
            std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace Codec = RovedEngine::WebCodecBytes;
    const std::string text(reinterpret_cast<const char*>(data), size);

    JudgeAsTheTransferDoes(text);
    ParseAsScriptsDo(text);
    HeaderHelper parsed;
    parsed.ParseHeaders(text);
    HeaderHelper checked;
    for (const auto& [name, value] : parsed.GetHeaders())
        checked.SetHeader(name, value);
    HeaderHelper reparsed;
    reparsed.ParseHeaders(checked.GetHeaderString());
    // Every checked field survives printing and parsing again.
    for (const auto& [name, value] : checked.GetHeaders())
    {
        if (reparsed.GetHeader(name) == nullptr)
            std::abort();
    }

    const auto url = Codec::EscapeBytes(data, size, Codec::kUrlEscapeByte, Codec::kUrlSpaceByte, Codec::kUrlReserved,
                                        false);
    if (Codec::UnescapeBytes(url.data(), url.size(), Codec::kUrlEscapeByte, Codec::kUrlSpaceByte) !=
        std::vector<uint8_t>(data, data + size))
        std::abort();
    const auto q = Codec::EscapeBytes(data, size, Codec::kQEscapeByte, Codec::kQSpaceByte, Codec::kQReserved, true);
    if (Codec::UnescapeBytes(q.data(), q.size(), Codec::kQEscapeByte, Codec::kQSpaceByte) !=
        std::vector<uint8_t>(data, data + size))
        std::abort();
    Codec::UnescapeBytes(data, size, Codec::kUrlEscapeByte, Codec::kUrlSpaceByte);
    return 0;
}
