/*
 * Sends the bytes after the first to one of four routines: package evaluation, cache-file reading,
 * or the stored form of a material or a texture. There is no separate startup hook; the first
 * input starts the engine, registers the classes and makes the scratch folder. The material and
 * the texture are created once and reset before each read, while linker, engine and image memory
 * is freed within the input that made it.
 */
#include "External/Platform/PlatformFolders.h"
#include "External/ProceduralKit/ProceduralKit.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Serialize/BinaryTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/ShaderAssets/RegisterShaderAssetClasses.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/ProceduralTextures/ProceduralMaterial.h"
#include "Runtime/ProceduralTextures/ProceduralTexture.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/ProceduralTextures/ProceduralCache.h"
#include "Runtime/ProceduralTextures/SubstanceSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// The readers of procedural data (the first byte chooses, modulo 6):
//   0  a package text: parsed, linked with every output kept and evaluated at a
//      small size (its "$outputsize" is capped)
//   1  an output cache file, read back as a restored output
//   2, 3  a ProceduralMaterial's stored form, in native and the other byte order
//   4, 5  a ProceduralTexture's stored form, then its pixel read-back
namespace
{
// Takes a package through its whole life: validate, link, load into an engine, compute. Each step
// runs only if the one before it returned 0, so a refused package can stop anywhere and the
// releases at the end have to cope with that.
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
        // A lambda passed as a plain callback cannot capture, so the vector travels through the
        // user pointer.
        ListPackageOutputs(data, size, [](void* user, const char*, const char*, uint32_t uid) {
            static_cast<std::vector<uint32_t>*>(user)->push_back(uid);
        }, &outputs);
        // Outputs are selected before linking, because the linked blob is built from the
        // selection.
        for (uint32_t uid : outputs)
            LinkerHandleSelectOutputs(handle, kSelectAdd, uid);
        const void* blob = nullptr;
        uint32_t blobSize = 0;
        EngineCallbacks callbacks;
        // These two belong together: pixels come from malloc and are freed on delivery, so both
        // must change if the allocator does. No image outlives its delivery.
        callbacks.allocate = [](void*, size_t bytes, size_t) { return std::malloc(bytes); };
        callbacks.deliver = [](void*, EngineHandle*, uint32_t, const OutputImage& image) { std::free(image.data); };
        EngineContext* engine = nullptr;
        EngineHandle* program = nullptr;
        if (LinkerHandleLink(handle, &blob, &blobSize) == 0 && EngineContextCreate(&engine, callbacks) == 0 &&
            EngineHandleCreate(&program, engine, blob, blobSize, nullptr) == 0)
        {
            InputDescriptor descriptor{};
            // The number of inputs is not asked for; the loop ends at the first index the engine
            // refuses.
            for (uint32_t i = 0; EngineGetInputDescriptor(program, i, &descriptor) == 0; ++i)
                if (std::string(descriptor.name) == "$outputsize")
                {
                    const int32_t small[4] = {3, 3, 0, 0};
                    EnginePushInput(program, 0, i, descriptor.type, small, nullptr);
                }
            EnginePushOutputs(program, 2, outputs.data(), uint32_t(outputs.size()), 0);
            EngineCompute(program, 0);
        }
        // Users are released before what they use: the program before its engine, and both before
        // the linker handle that supplied the blob. The null checks cover a chain that stopped
        // early.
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
    // The upper 32 bits of this UID are 7, the same number as in the file name below.
    output.substanceTextureUID = uint64_t(7) << 32;
    const std::string path = folder + "/7.cache";
    // The reader takes a folder, not a buffer, so the bytes go to disk first. Mode "wb" empties
    // the file, so nothing of a longer earlier input remains.
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    ProceduralMaterialState state;
    SubstanceOutputMap restored;
    std::string read;
    ReadSubstanceCacheFile(state, read, restored, folder, output, false);
    // The restored images are owned here and must be freed one by one; the map does not do it.
    for (auto& [id, image] : restored)
        FreeSubstanceOutputImage(image);
}
template <class T> void ReadObject(T& object, const uint8_t* data, size_t size, bool swapped)
{
    // The small cache size of 64 makes even modest inputs cross block boundaries: 200 bytes span
    // four blocks.
    MemoryCacheReader source(data, size, 64);
    if (swapped)
    {
        SwappedBinaryReadTransfer transfer(0);
        transfer.GetCursor().Init(source, 0, size);
        object.Transfer(transfer);
        transfer.GetCursor().End();
    }
    else
    {
        BinaryReadTransfer transfer(0);
        transfer.GetCursor().Init(source, 0, size);
        object.Transfer(transfer);
        transfer.GetCursor().End();
    }
}

void FuzzMaterial(const uint8_t* data, size_t size, bool swapped)
{
    static ProceduralMaterial* material = ProceduralMaterial::Create(0, kMemBaseObject);
    // The object is reused, so without the reset, fields that a short or refused read leaves alone
    // would still hold the previous input's values.
    material->ResetToDefaults();
    ReadObject(*material, data, size, swapped);
    // What a read material then does with its inputs.
    for (SubstanceInput& input : material->GetState().inputs)
    {
        SubstanceValue value;
        value.scalar[0] = 2.6f;
        material->SetInputValue(input, value);
    }
}

void FuzzTexture(const uint8_t* data, size_t size, bool swapped)
{
    static ProceduralTexture* texture = ProceduralTexture::Create(0, kMemBaseObject);
    texture->ResetToDefaults();
    ReadObject(*texture, data, size, swapped);
    texture->PrepareAfterRead();
    const TextureParameters& baked = texture->GetBakedParameters();
    // The size comes from the input, so it is bounded before an image is made: at most 64 x 64
    // pixels of 4 bytes, 16384 bytes in all.
    if (baked.width > 0 && baked.height > 0 && baked.width <= 64 && baked.height <= 64)
    {
        Image image(baked.width, baked.height, kTexFormatRGBA32);
        texture->ExtractImage(image, 0, false, 0);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static initialiser runs on the first call only. The two Register calls must precede
    // RunClassRegistrations, and all of it must precede the first Create of a material or texture.
    static const std::string folder = [] {
        StartEngineForTool("ProceduralDataFuzzer");
        CreateFileSystem();
        RegisterShaderAssetClasses();
        RegisterRuntimeTexturesClasses();
        RunClassRegistrations();
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal. If it fails, the cache file goes straight into /tmp.
        char pattern[] = "/tmp/roved-procedural-fuzz-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    if (size < 1)
        return 0;
    // The higher number of each pair selects the swapped byte order: a first byte of 9 gives 3, a
    // swapped material, and 10 gives 4, a native texture.
    switch (data[0] % 6)
    {
    case 0: FuzzPackage(data + 1, size - 1); break;
    case 1: FuzzCacheFile(data + 1, size - 1, folder); break;
    case 2:
    case 3: FuzzMaterial(data + 1, size - 1, data[0] % 6 == 3); break;
    default: FuzzTexture(data + 1, size - 1, data[0] % 6 == 5); break;
    }
    // Without this, a message logged once for one input would stay silent for later ones, and the
    // set would grow over the run.
    ClearLogMessageOnceSet();
    return 0;
}
