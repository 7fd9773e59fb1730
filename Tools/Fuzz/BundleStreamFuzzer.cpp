#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadOperation.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Player/EngineClassList.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// libFuzzer target over a bundle download: the input's first byte chooses the
// size of the pieces the rest is fed in (1 to 4,096 bytes), the way a download
// hands over what arrived; the stream operation converts it into a folder in
// memory and, when it loads, every asset is read and the bundle unloaded.

namespace
{
bool SwallowConsole(int, const char*, va_list)
{
    return false;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    StartEngineForTool(1, const_cast<const char**>(*argv));
    CreateFileSystem();
    CreateAsyncReadManager();
    CreatePathNamePersistentManager();
    RegisterAllClasses();
    RunClassRegistrations();
    SetConsoleOutputHook(&SwallowConsole);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t piece = 1 + size_t(data[0]) * 16;
    auto* operation = new AssetBundleLoadFromStreamAsyncOperation("fuzz.bundle");
    for (size_t offset = 1; offset < size; offset += piece)
    {
        if (!operation->FeedData(data + offset, std::min(piece, size - offset)))
            break;
    }
    operation->FinishData();
    // The operation starts with the owner's reference and the one integration
    // drops: completing it here drops the second, the release below the first.
    operation->CompleteNow();
    if (Object* object = DereferenceInstanceID(operation->GetAssetBundleID()))
    {
        auto* bundle = static_cast<AssetBundle*>(object);
        bundle->LoadAssetsWithSubAssets("", ClassID::Object);
        UnloadAssetBundle(*bundle, true);
    }
    operation->Release();
    return 0;
}
