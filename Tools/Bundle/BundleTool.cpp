// roved-bundle: builds asset bundles from a description and loads them the way a
// download does, through the stream operation and the bundle cache.
//
//   roved-bundle build <description> <out>
//   roved-bundle load <file> --url <url> --version <n> [--crc <hex>] [--library <folder>]
//
// Exit status 0 on success, 1 on a failure (reported on stderr), 2 on wrong usage.

#include "External/Platform/PlatformFolders.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadOperation.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Player/EngineClassList.h"
#include "Tools/Bundle/BundleBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr uint64_t kFeedPieceSize = 65536;

// Returns the given status so that callers can print and leave in one statement.
int Usage(FILE* out, int status)
{
    std::fprintf(out, "usage: roved-bundle build <description> <out>\n"
                      "       roved-bundle load <file> --url <url> --version <n> [--crc <hex>] [--library <folder>]\n"
                      "\n"
                      "build: writes the bundle a description names and prints its CRC. Description lines:\n"
                      "  name <bundle name>          compression stored|lz4|lzma|streamed\n"
                      "  file <first file name>      scene [<scene name>]      dependency <bundle name>\n"
                      "  classversion <id> <n>       compatibility <n>         nobundleobject\n"
                      "  noserializedfile            notypetrees               text <path> <content>\n"
                      "  texture <path> <width> <height>                (an RGBA32 2D texture)\n"
                      "  audio <path> <channels> <frequency>            (an audio clip without samples)\n"
                      "  manifest\n"
                      "  bundle <name> <hash|-> <dependency,...>   (entries of a manifest bundle)\n"
                      "load: feeds the file to a bundle load as a download would, caching it under the URL\n"
                      "and version in <folder>/RovedCache (the platform's Library folder by default); a\n"
                      "second load of the same URL and version is a cache hit.\n");
    return status;
}

// StopEngine takes the file system, the read manager and the persistent manager down in the
// reverse of this order. Keep the two functions matched when adding a subsystem.
void StartEngine(char* program)
{
    StartEngineForTool(program);
    CreateFileSystem();
    CreateAsyncReadManager();
    CreatePathNamePersistentManager();
    RegisterAllClasses();
    RunClassRegistrations();
    RunClassInitializers();
}

void StopEngine()
{
    // The caching manager goes first, while the file system and the other managers still exist. It
    // is not created in StartEngine; Load reaches it through GetCachingManager.
    DestroyCachingManager();
    DestroyPersistentManager();
    DestroyAsyncReadManager();
    DestroyFileSystem();
    ExecuteCleanup();
    MemoryManager::ReleaseMainThreadTempAllocator();
}

// Relative paths are made absolute against the working directory before the engine's file
// functions see them.
int Build(const char* descriptionPath, const char* outPath)
{
    std::string text;
    if (!ReadPathText(text, std::filesystem::absolute(descriptionPath).string().c_str()))
    {
        std::fprintf(stderr, "roved-bundle: cannot read %s\n", descriptionPath);
        return 1;
    }
    BundleDescription description;
    std::string error;
    uint32_t crc = 0;
    // Building is tried only after parsing succeeds, so error holds the message of the step that
    // failed.
    if (!ParseBundleDescription(text, description, error) ||
        !BuildBundle(description, std::filesystem::absolute(outPath).string(), crc, error))
    {
        std::fprintf(stderr, "roved-bundle: %s: %s\n", descriptionPath, error.c_str());
        return 1;
    }
    // The hexadecimal form can be passed to load's --crc as printed, since that option is read in
    // base 16, where a 0x prefix is allowed.
    std::printf("%s crc %u (0x%08x)\n", outPath, crc, crc);
    return 0;
}

// Tries the cache first and feeds the file only on a miss. The file is read in full before that,
// so it must exist and be non-empty even when the bundle is already cached.
int Load(const char* filePath, const std::string& url, uint32_t version, uint32_t crc)
{
    std::string bytes;
    const std::string absolute = std::filesystem::absolute(filePath).string();
    const uint64_t length = GetPathLength(absolute.c_str());
    bytes.resize(size_t(length));
    if (length == 0 || !ReadPathRange(absolute.c_str(), bytes.data(), 0, length))
    {
        std::fprintf(stderr, "roved-bundle: cannot read %s\n", filePath);
        return 1;
    }
    // The version takes the last 32-bit word of the hash. Together with the URL it picks the cache
    // folder, so the same URL under another version is looked up separately.
    Hash128 hash;
    hash.u32[3] = version;
    Cache& cache = GetCachingManager().GetCurrentCache();
    // Waits for the cache's index before the lookup below, which could otherwise run before the
    // index is ready.
    cache.WaitForIndex();

    auto* operation = new AssetBundleLoadFromStreamAsyncOperation(url);
    // The expected CRC and the cache name are set before TryLoadFromCache, which needs the name to
    // find the entry.
    operation->SetExpectedCRC(crc);
    operation->SetCacheName(Cache::GetCacheFolderName(url, hash));
    const bool hit = operation->TryLoadFromCache();
    if (hit)
    {
        std::printf("cache hit: %s\n", operation->GetDataFolder().c_str());
    }
    else
    {
        // The last piece is whatever remains: a file of 150,000 bytes is fed as 65,536, 65,536 and
        // 18,928.
        for (uint64_t offset = 0; offset < length; offset += kFeedPieceSize)
        {
            // A refused piece ends the feeding, but FinishData and CompleteNow still run, and the
            // failure is reported from the operation's result below.
            if (!operation->FeedData(bytes.data() + offset, std::min(kFeedPieceSize, length - offset)))
                break;
        }
        if (operation->FinishData())
            std::printf("converted and cached: %s\n", operation->GetDataFolder().c_str());
    }
    // The operation starts with the owner's reference and the one integration
    // drops: completing it here drops the second.
    operation->CompleteNow();
    const int32_t code = operation->GetResultCode();
    const int32_t bundleID = operation->GetAssetBundleID();
    // An ID of 0 means that no bundle came out of the load. This path also drops the owner's
    // reference before leaving, after the result text has been printed.
    if (bundleID == 0)
    {
        std::fprintf(stderr, "roved-bundle: load failed with code %d: %s\n", code, operation->GetResultText().c_str());
        operation->Release();
        return 1;
    }
    auto* bundle = static_cast<AssetBundle*>(DereferenceInstanceID(bundleID));
    const std::vector<Object*> assets = bundle->LoadAssetsWithSubAssets("", ClassID::Object);
    std::printf("bundle '%s': %zu assets\n", bundle->GetAssetBundleName().c_str(), assets.size());
    for (Object* asset : assets)
    {
        std::printf("  %s (%s)", asset->GetName(), Object::GetClassNameOfObject(asset));
        // The type check guards the cast; other kinds are listed by name and class alone.
        if (asset->IsDerivedFrom(ClassID::TextAsset))
            std::printf(": %zu bytes", static_cast<TextAsset*>(asset)->GetScriptText().size());
        std::printf("\n");
    }
    // Comes after the listing because the loop above still uses the asset pointers.
    UnloadAssetBundle(*bundle, true);
    operation->Release();
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // Checked before the argument count, since "--help" alone would otherwise fail the check below
    // and exit with 2.
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
        return Usage(stdout, 0);
    if (argc < 3)
        return Usage(stderr, 2);
    const std::string command = argv[1];
    std::string url;
    std::string library;
    uint32_t version = 0;
    uint32_t crc = 0;
    // Options start after the command and its file and are read in pairs. A valid build has
    // exactly four arguments, so the loop does not run and the output path is not taken for an
    // option.
    for (int i = 3; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        if (option == "--url")
            url = argv[i + 1];
        else if (option == "--version")
            version = uint32_t(std::strtoul(argv[i + 1], nullptr, 10));
        else if (option == "--crc")
            crc = uint32_t(std::strtoul(argv[i + 1], nullptr, 16));
        else if (option == "--library")
            library = argv[i + 1];
        else
            return Usage(stderr, 2);
    }
    // Usage is settled before the engine starts, so these exits need no StopEngine. Load insists
    // on a URL, while a version left out counts as 0.
    if ((command == "build" && argc != 4) || (command == "load" && url.empty()) ||
        (command != "build" && command != "load"))
        return Usage(stderr, 2);

    StartEngine(argv[0]);
    // Must come before Load, which asks for the current cache and so depends on the folder chosen
    // here.
    if (!library.empty())
        SetLibraryDirectory(std::filesystem::absolute(library).lexically_normal().string());
    // The status is kept so that StopEngine runs after a failed command as well.
    const int status = command == "build" ? Build(argv[2], argv[3]) : Load(argv[2], url, version, crc);
    StopEngine();
    return status;
}
