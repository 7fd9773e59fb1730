#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Runtime/Serialize/BinaryTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/ShaderAssets/RegisterShaderAssetClasses.h"
#include "Runtime/ShaderAssets/Shader.h"

#include <cstddef>
#include <cstdint>

// The Shader reader over arbitrary object bytes (text, the LZ4 program block and
// its table, dependencies), then the parse that loads programs from the block.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = []
    {
        // The object registry frees the map blocks it replaces at once only for
        // the main thread: each input makes and deletes a shader.
        StartEngineForTool("ShaderAssetReaderFuzzer");
        RegisterRuntimeMonoClasses();
        RegisterShaderAssetClasses();
        RunClassRegistrations();
        return true;
    }();
    (void)registered;
    auto* shader =
        static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    if (shader == nullptr)
        return 0;
    MemoryCacheReader source(data, size, 64);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(source, 0, size);
    shader->TransferRead(transfer);
    const bool complete = !transfer.GetCursor().HasFailed();
    transfer.GetCursor().End();
    // Every entry the reader accepted must lie inside the block.
    for (int32_t index = 0; complete && shader->HasSubProgramBlock(); ++index)
    {
        const uint8_t* program = nullptr;
        uint32_t programSize = 0;
        if (!shader->GetSubProgramData(index, &program, &programSize))
            break;
        volatile uint8_t sum = 0;
        for (uint32_t i = 0; i < programSize; ++i)
            sum = uint8_t(sum + program[i]);
    }
    if (complete)
    {
        shader->PrepareAfterRead();
        shader->AwakeAfterLoad(0);
    }
    DeleteObject(shader);
    return 0;
}
