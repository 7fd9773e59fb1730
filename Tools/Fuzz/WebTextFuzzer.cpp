#include "Managed/Engine/WebCodecBytes.h"
#include "Runtime/WebRequest/HeaderHelper.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// libFuzzer target over what a server sends and what the codec is handed: the
// response header text as the transport parses it, the header checks on every
// field it yields, and the URL and Q escaping, which must restore its input.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace Codec = RovedEngine::WebCodecBytes;
    const std::string text(reinterpret_cast<const char*>(data), size);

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
