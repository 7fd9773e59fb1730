// roved-fetch: fetches URLs the way the engine does, and shows what came back.
//
//   roved-fetch [options] <url>...
//
// A plain fetch runs a web request and prints its state, response code, error,
// response headers and byte count. With --cached <version> each URL is an asset
// bundle fetched through the download cache: the first time it is downloaded and
// written into the cache, afterwards it is loaded from there without a request.
//
// Exit status 0 when every fetch succeeded, 1 when one failed, 2 on wrong usage.
#include "External/Foundation/NSURLConnection.h"
#include "External/Platform/PlatformFolders.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Player/EngineClassList.h"
#include "Runtime/Utilities/URLForLog.h"
#include "Runtime/WebRequest/RovedWebRequest.h"
#include "Runtime/WebRequest/WWW.h"
#include "Runtime/WebRequest/WWWBundleStream.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
int Usage(FILE* out, int status)
{
    std::fprintf(out, "usage: roved-fetch [options] <url>...\n"
                      "\n"
                      "Fetches each URL (http, https or file) with the engine's web request and prints\n"
                      "its state, response code, error, response headers and byte count.\n"
                      "\n"
                      "options:\n"
                      "  --cached <version>   fetch asset bundles through the download cache under that\n"
                      "                       version: downloaded and cached the first time, then\n"
                      "                       loaded from the cache\n"
                      "  --library <folder>   the Library folder holding the cache (RovedCache)\n"
                      "  --timeout <seconds>  give up on a server that stays silent that long (60)\n"
                      "  --trust <pem file>   also trust this certificate authority for https\n"
                      "  --help               this text\n");
    return status;
}

// The order matters: the file system comes before the managers that read through it, and classes
// are registered before their registrations and initializers run. StopEngine is its counterpart.
void StartEngine(char* program)
{
    StartEngineForTool(program);
    CreateFileSystem();
    CreateAsyncReadManager();
    CreatePathNamePersistentManager();
    RegisterAllClasses();
    RunClassRegistrations();
    RunClassInitializers();
    InitializeWebRequestModule();
    CreateWebRequestJobQueue();
    // Made here, on the main thread, before any worker can ask for it.
    GetPreloadManager();
}

// Web requests stop first, while the managers and the file system that their jobs may use still
// exist. The file system goes after its users, and the main thread's temporary allocator last of
// all, when no teardown step can need it any more.
void StopEngine()
{
    ShutdownWebRequestModule();
    StopPreloadManager();
    DestroyPreloadManager();
    DestroyCachingManager();
    DestroyPersistentManager();
    DestroyAsyncReadManager();
    DestroyFileSystem();
    ExecuteCleanup();
    MemoryManager::ReleaseMainThreadTempAllocator();
}

const char* StateName(RovedWebRequest::State state)
{
    switch (state)
    {
    case RovedWebRequest::kStateDone:
        return "done";
    case RovedWebRequest::kStateFailed:
        return "failed";
    case RovedWebRequest::kStateInFlight:
        return "in flight";
    // Covers every state not named above, so a request that never began prints as "created".
    default:
        return "created";
    }
}

// Runs one request to its end and blocks meanwhile. The result says whether this URL succeeded;
// main combines it with the others.
bool FetchPlain(const std::string& url)
{
    RovedWebRequest* request = RovedWebRequest::Create();
    if (request == nullptr)
        return false;
    request->SetURL(url);
    DownloadHandlerBuffer* buffer = new DownloadHandlerBuffer();
    request->SetDownloadHandler(buffer);
    // Gives up this function's own reference. The request keeps the handler, which is read again
    // below for the byte count, so the handler lives as long as the request.
    buffer->Release();
    request->Begin();
    // State, code, headers and size are read only after this returns, when the job no longer
    // changes them.
    request->WaitForJob();
    // The code's text alone reads "Unknown Error" for a cut body, a bad chunk and a
    // reset alike: the tool adds what the platform said went wrong.
    std::string message = request->GetErrorMessage();
    if (const std::string detail = request->GetFailureDetail(); !detail.empty())
        message += ": " + detail;
    std::printf("%s\n  state: %s\n  code: %lld\n  error: %s\n", URLForLog(url).c_str(), StateName(request->GetState()),
                static_cast<long long>(request->GetResponseCode()), message.empty() ? "none" : message.c_str());
    // Null when no response arrived at all, for example when the connection failed; the headers
    // are then left out.
    if (const StatusHelper* response = request->GetLastResponse())
    {
        std::printf("  headers:\n");
        for (const auto& [name, value] : response->GetHeaders().GetHeaders())
            std::printf("    %s: %s\n", name.c_str(), value.c_str());
    }
    std::printf("  bytes: %llu\n", static_cast<unsigned long long>(request->GetDownloadHandler()->GetDataSize()));
    // Taken before Release, after which the request may no longer exist. The state alone decides;
    // the response code is only printed.
    const bool ok = request->GetState() == RovedWebRequest::kStateDone;
    request->Release();
    return ok;
}

bool FetchCached(const std::string& url, uint32_t version)
{
    Hash128 hash;
    // The version takes the last of the hash's four 32-bit words. The hash goes into the download
    // with the URL, so asking with another version asks for a different cached bundle.
    hash.u32[3] = version;
    std::printf("%s (version %u)\n", URLForLog(url).c_str(), version);
    std::fflush(stdout);
    WWWCached* download = new WWWCached(url, hash, 0);
    // The download advances only while someone pumps it: this loop stands in for the engine's
    // frame, updating the bundle streams and the preloading on the main thread. The 1 ms sleep
    // keeps it from spinning.
    while (!download->IsDone())
    {
        WWWBundleStream::UpdateAll();
        GetPreloadManager().UpdatePreloading();
        ThreadSleep(0.001);
    }
    const std::string error = download->GetError();
    // Null in two cases, told apart in the message below: the download reported an error, or it
    // succeeded but its data held no bundle.
    AssetBundle* bundle = error.empty() ? GetAssetBundleOfDownload(*download) : nullptr;
    if (bundle == nullptr)
        std::printf("  error: %s\n", error.empty() ? "no asset bundle in the data" : error.c_str());
    else
    {
        // Still false once the download is done means the bundle came out of the cache, since a
        // request would have set it.
        if (!download->HasStartedDownload())
            std::printf("  from the download cache, no request sent\n");
        const std::vector<Object*> assets = bundle->LoadAssetsWithSubAssets("", ClassID::Object);
        std::printf("  bundle '%s': %zu assets\n", bundle->GetAssetBundleName().c_str(), assets.size());
        for (Object* asset : assets)
            std::printf("    %s (%s)\n", asset->GetName(), Object::GetClassNameOfObject(asset));
        // Comes after the names are printed, because unloading the bundle may take the loaded
        // assets with it.
        UnloadAssetBundle(*bundle, true);
    }
    download->Release();
    return bundle != nullptr;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> urls;
    std::string library;
    NSURLLoadingSettings settings;
    bool cached = false;
    uint32_t version = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        // A value option given last finds this false, matches none of the value branches and ends
        // at the test for a leading "--", which reports wrong usage instead of taking it for a
        // URL.
        const bool hasValue = i + 1 < argc;
        if (argument == "--help" || argument == "-h")
            return Usage(stdout, 0);
        if (argument == "--cached" && hasValue)
        {
            cached = true;
            version = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        }
        else if (argument == "--library" && hasValue)
            library = argv[++i];
        else if (argument == "--timeout" && hasValue)
            settings.timeoutSeconds = std::strtod(argv[++i], nullptr);
        else if (argument == "--trust" && hasValue)
            settings.extraTrustedCAFile = argv[++i];
        else if (argument.rfind("--", 0) == 0)
            return Usage(stderr, 2);
        else
            urls.push_back(argument);
    }
    // Written as a negated comparison so that NaN is refused as well. Text that is no number reads
    // as 0, so "--timeout abc" also ends here. All wrong usage returns before the engine starts,
    // so there is nothing to shut down.
    if (urls.empty() || !(settings.timeoutSeconds > 0.0))
        return Usage(stderr, 2);

    StartEngine(argv[0]);
    SetURLLoadingSettings(settings);
    // Made absolute against the current directory and normalized, so "../Library" names one fixed
    // folder whatever happens later.
    if (!library.empty())
        SetLibraryDirectory(std::filesystem::absolute(library).lexically_normal().string());
    // Without this wait the first lookup could run before the index is loaded and miss a bundle
    // that is already stored.
    if (cached)
        GetCachingManager().GetCurrentCache().WaitForIndex();
    bool ok = true;
    // The fetch stands left of &&, so every URL is fetched even after one has failed; the other
    // way round, the first failure would skip the rest.
    for (const std::string& url : urls)
        ok = (cached ? FetchCached(url, version) : FetchPlain(url)) && ok;
    std::fflush(stdout);
    StopEngine();
    return ok ? 0 : 1;
}
