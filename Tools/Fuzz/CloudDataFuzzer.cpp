#include "Runtime/CloudServices/ConnectSettingsObjects.h"
#include "Runtime/CloudServices/JsonValue.h"
#include "Runtime/CloudServices/RestClient.h"
#include "Runtime/CloudServices/SessionContainer.h"
#include "Runtime/Files/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// libFuzzer target over what the cloud services read from outside: JSON texts
// (configuration and stored values), an archived session's event file loaded
// through pieces of several sizes, response heads with error texts, and a
// legacy user-id file. The first byte chooses the reader.

namespace
{
std::string gArchive;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CreateFileSystem();
    char pattern[] = "/tmp/roved-cloud-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    gArchive = pattern;
    return CreatePathDirectory((gArchive + "/170000000000001.00000000").c_str()) ? 0 : 1;
}

namespace
{
void ReadJson(const std::string& text)
{
    JsonDocumentHolder holder;
    if (!Parse(holder, text.c_str()))
        return;
    JsonValueRef root(holder);
    std::string compact;
    ToString(root, compact);
    // What was written reads back to the same text.
    JsonDocumentHolder again;
    JsonValueRef reread(again);
    if (!Parse(again, compact.c_str()))
        std::abort();
    std::string twice;
    ToString(reread, twice);
    if (twice != compact)
        std::abort();
}

void LoadArchive(const std::string& events, size_t pieceSize)
{
    using RovedEngine::CloudWebService::SessionContainer;
    const std::string name = "170000000000001.00000000";
    WritePathBytes(events.data(), events.size(), (gArchive + "/" + name + "/e").c_str());
    SessionContainer container;
    container.archiveRoot = gArchive;
    std::string buffer(pieceSize, '\0');
    container.Load(name, buffer.data(), buffer.size());
    // Every loaded event was a whole line of the file.
    for (const auto* event : container.GetEvents())
    {
        if (event->text.find('\n') != std::string::npos || event->text.size() > events.size())
            std::abort();
    }
}

void ReadResponse(const std::string& text)
{
    const size_t split = text.find('\0');
    const std::string head = text.substr(0, split);
    const std::string error = split == std::string::npos ? std::string() : text.substr(split + 1);
    RovedEngine::CloudWebService::WWWRestHeaderMap headers;
    RovedEngine::CloudWebService::WWWRestClient::ParseResponse(head, error, headers);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4)
    {
    case 0:
        ReadJson(text);
        break;
    case 1:
        LoadArchive(text, 1 + data[0] / 4 % 16);
        LoadArchive(text, 2048);
        break;
    case 2:
        ReadResponse(text);
        break;
    default:
        if (LegacyUserIdFromText(text).size() > text.size())
            std::abort();
        break;
    }
    return 0;
}
