#include "Tools/SampleData/SampleBundle.h"

#include "Game/ADV/AdvAssembly.h"
#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/Asset/ConvertFileList.h"
#include "Game/ADV/File/FileIOManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/Bundle/BundleBuilder.h"

#include <filesystem>
#include <fstream>
#include <vector>

// The visual-novel framework's files of every source, under Data/Raw/adv (the
// streaming assets): a folder that serves as a server (plain and encoded
// copies, with a list of paths for roved-adv assets), a table and an encoded
// texture read from the streaming assets themselves, and an asset bundle with
// the convert-file list that names it. The resource texts are stored with the
// global managers (SampleResourceTexts).

namespace
{
constexpr const char kConvertedSuffix[] = ".zrdc";

struct SampleText
{
    const char* path;
    const char* text;
};

constexpr SampleText kServerTexts[] = {
    {"story/prologue.txt", "The rain had not stopped for three days when the letter came."},
    {"tables/cast.csv", "Name,Color,Voice\nAki,#d04040,aki01\nRen,#4060d0,ren01"},
};

bool WriteBytes(const std::filesystem::path& path, const void* bytes, size_t size, std::string& error)
{
    std::error_code failure;
    std::filesystem::create_directories(path.parent_path(), failure);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), std::streamsize(size));
    if (!out.flush())
    {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool WriteManaged(const std::filesystem::path& path, Zurad::ByteArray* bytes, std::string& error)
{
    return WriteBytes(path, bytes->Data(), size_t(bytes->Length()), error);
}

Zurad::ByteArray* ToManaged(const void* bytes, size_t size)
{
    Zurad::ByteArray* array = ri2var::NewArray<uint8_t>(int32_t(size));
    std::memcpy(array->Data(), bytes, size);
    return array;
}

// A small picture: a dark sky over a lit window.
std::vector<uint8_t> SamplePng(int32_t width, int32_t height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            bool window = x > width / 3 && x < 2 * width / 3 && y > height / 3 && y < 2 * height / 3;
            p[0] = window ? 240 : 20;
            p[1] = window ? 200 : 24;
            p[2] = window ? 90 : uint8_t(60 + y * 120 / height);
            p[3] = 255;
        }
    dynamic_array<uint8_t> png(kMemTempAlloc);
    EncodePNG(pixels.data(), width, height, width * 4, kTexFormatRGBA32, png);
    return std::vector<uint8_t>(png.begin(), png.end());
}

// The files of the server folder, each plain and encoded, with the paths list.
bool WriteServerFolder(const std::filesystem::path& folder, Zurad::FileIOManager* files, std::string& error)
{
    bool written = true;
    std::string paths = "# roved-adv assets --server file://" + folder.string() + " " + (folder / "paths.txt").string() +
                        "\n";
    for (const SampleText& text : kServerTexts)
    {
        Zurad::ByteArray* bytes = ToManaged(text.text, std::strlen(text.text));
        written = written && WriteManaged(folder / text.path, bytes, error) &&
                  WriteManaged(folder / (std::string(text.path) + kConvertedSuffix), files->Encode(bytes), error);
        paths += std::string(text.path) + "\n";
    }
    std::vector<uint8_t> png = SamplePng(64, 48);
    Zurad::ByteArray* picture = ToManaged(png.data(), png.size());
    written = written && WriteManaged(folder / "bg/room.png", picture, error) &&
              WriteManaged(folder / "bg/room.png.zrdc", files->EncodeNoCompress(ToManaged(png.data(), png.size())),
                           error);
    paths += "bg/room.png\n# no such file: tried six times, then reported\nstory/missing.txt\n";
    return written && WriteBytes(folder / "paths.txt", paths.data(), paths.size(), error);
}

// A bundle holding one text and the convert-file list that names it for iOS.
// With --server-converted roved-adv assets loads it as the object "epilogue"
// (a path without extension) through --convert-list <bundles folder>/list.bytes.
bool WriteBundleAndList(const std::filesystem::path& folder, Zurad::FileIOManager* files, std::string& error)
{
    BundleDescription story;
    story.name = "epilogue";
    story.assets = {{"adv/story/epilogue.txt", "When the lanterns went out, the hall was empty again."}};
    const bool ownFileSystem = GetFileSystem() == nullptr;
    if (ownFileSystem)
        CreateFileSystem();
    uint32_t crc = 0;
    std::filesystem::create_directories(folder);
    bool built = BuildBundle(story, (folder / story.name).string(), crc, error);
    if (ownFileSystem)
        DestroyFileSystem();
    if (!built)
        return false;

    auto* list = ri2var::New<Zurad::ConvertFileList>(Zurad::Str((folder / "list.bytes").string()));
    auto* iOS = ri2var::New<Zurad::ConvertFileInfoDictionary>(list, Zurad::Str("iOS"));
    auto* entry = ri2var::New<Zurad::ConvertFileInfo>(Zurad::Str(story.name), iOS);
    entry->set_Version(1);
    iOS->Add(entry);
    list->AddDictionary(iOS);
    Zurad::ByteArray* bytes =
        Zurad::BinaryBufferUtil::ToBuffer([list](Zurad::BinaryWriter* writer) { list->Write(writer); });
    // Lists are byte files: plain, and encoded for a server whose files are converted.
    return WriteManaged(folder / "list.bytes", bytes, error) &&
           WriteManaged(folder / (std::string("list.bytes") + kConvertedSuffix), files->Encode(bytes), error);
}
} // namespace

const std::vector<std::pair<std::string, std::string>>& SampleResourceTexts()
{
    static const std::vector<std::pair<std::string, std::string>> texts = {
        {"adv/story/opening", "Nobody in the hall remembered the stranger's name."},
        {"adv/tables/places", "Name,Background\nHall,bg/room\nGarden,bg/garden"},
    };
    return texts;
}

bool WriteSampleAdvAssets(const std::string& dataFolder, std::string& error)
{
    static const char* const kArguments[] = {"roved-sample-data"};
    if (!IsScriptingRuntimeRunning())
    {
        ri2var::RegisterAssembly(Zurad::kAdvAssembly);
        StartScriptingRuntime("", "", 1, kArguments);
    }
    auto* files = ri2var::New<Zurad::FileIOManager>();
    files->InitCryptKeyBytes();
    const std::filesystem::path adv = std::filesystem::absolute(dataFolder) / "Raw" / "adv";

    const char kTable[] = "Name\tRole\nAki\tnarrator\nRen\tguest";
    std::vector<uint8_t> title = SamplePng(32, 32);
    return WriteServerFolder(adv / "server", files, error) &&
           WriteBytes(adv / "tables/chars.tsv", kTable, sizeof kTable - 1, error) &&
           WriteManaged(adv / "bg/title.png.zrdc", files->EncodeNoCompress(ToManaged(title.data(), title.size())),
                        error) &&
           WriteBundleAndList(adv / "bundles", files, error);
}
