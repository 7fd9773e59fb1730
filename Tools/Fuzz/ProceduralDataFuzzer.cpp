#include "External/Platform/PlatformFolders.h"
#include "External/ProceduralKit/ProceduralKit.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Textures/Procedural/ProceduralCache.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// The readers of procedural data (the first byte chooses):
//   0  a package text: parsed, linked with every output kept and evaluated at a
//      small size (its "$outputsize" is capped)
//   1  an output cache file, read back as a restored output
namespace
{
void FuzzPackage(const uint8_t* data, size_t size)
{
    if (!ProceduralKit::ValidatePackage(data, size, nullptr, 0))
        return;
    using namespace ProceduralKit;
    LinkerContext* context = nullptr;
    LinkerHandle* handle = nullptr;
    if (LinkerContextCreate(&context, kLinkerVersion, kLinkerMode) != 0)
        return;
    if (LinkerHandleCreate(&handle, context) == 0 && LinkerHandlePushPackage(handle, data, uint32_t(size)) == 0)
    {
        std::vector<uint32_t> outputs;
        ListPackageOutputs(data, size, [](void* user, const char*, const char*, uint32_t uid) {
            static_cast<std::vector<uint32_t>*>(user)->push_back(uid);
        }, &outputs);
        for (uint32_t uid : outputs)
            LinkerHandleSelectOutputs(handle, kSelectAdd, uid);
        const void* blob = nullptr;
        uint32_t blobSize = 0;
        EngineCallbacks callbacks;
        callbacks.allocate = [](void*, size_t bytes, size_t) { return std::malloc(bytes); };
        callbacks.deliver = [](void*, EngineHandle*, uint32_t, const OutputImage& image) { std::free(image.data); };
        EngineContext* engine = nullptr;
        EngineHandle* program = nullptr;
        if (LinkerHandleLink(handle, &blob, &blobSize) == 0 && EngineContextCreate(&engine, callbacks) == 0 &&
            EngineHandleCreate(&program, engine, blob, blobSize, nullptr) == 0)
        {
            InputDescriptor descriptor{};
            for (uint32_t i = 0; EngineGetInputDescriptor(program, i, &descriptor) == 0; ++i)
                if (std::string(descriptor.name) == "$outputsize")
                {
                    const int32_t small[4] = {3, 3, 0, 0};
                    EnginePushInput(program, 0, i, descriptor.type, small, nullptr);
                }
            EnginePushOutputs(program, 2, outputs.data(), uint32_t(outputs.size()), 0);
            EngineCompute(program, 0);
        }
        if (program)
            EngineHandleRelease(program);
        if (engine)
            EngineContextRelease(engine);
    }
    if (handle)
        LinkerHandleRelease(handle);
    LinkerContextRelease(context);
}

void FuzzCacheFile(const uint8_t* data, size_t size, const std::string& folder)
{
    ProceduralOutputInfo output;
    output.instanceID = 1;
    output.substanceTextureUID = uint64_t(7) << 32;
    const std::string path = folder + "/7.cache";
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    ProceduralMaterialState state;
    SubstanceOutputMap restored;
    std::string read;
    ReadSubstanceCacheFile(state, read, restored, folder, output, false);
    for (auto& [id, image] : restored)
        FreeSubstanceOutputImage(image);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = [] {
        StartEngineForTool("ProceduralDataFuzzer");
        CreateFileSystem();
        char pattern[] = "/tmp/roved-procedural-fuzz-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    if (size < 1)
        return 0;
    if (data[0] % 2 == 0)
        FuzzPackage(data + 1, size - 1);
    else
        FuzzCacheFile(data + 1, size - 1, folder);
    return 0;
}
