#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Tools/SerializedFile/SerializedFileDump.h"
#include "Tools/SerializedFile/ToolStartup.h"

#include <cstddef>
#include <cstdint>

// libFuzzer target over the serialized-file reader: every input is opened as a
// serialized file; when it opens, it is described and every object whose class
// exists is created and read (plain, swapped or converting, as the file asks).

namespace
{
// The reader reports damaged data through the log; the fuzzer's output stays
// readable without it.
bool SwallowConsole(int, const char*, va_list)
{
    return false;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartSerializedFileTool("SerializedFileFuzzer", false);
    RegisterBasicTypeConversions();
    SetConsoleOutputHook(&SwallowConsole);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SerializedFile* file = SerializedFile::Create();
    CacheReaderBase* source =
        NewWithLabel<MemoryCacheReader>(kMemFile, data, uint64_t(size), SerializedFile::kDefaultCacheSize);
    if (file->InitializeRead(source, ResourceFileGroup(), 0) == SerializedFile::kInitializeSucceeded)
    {
        (void)DescribeSerializedFile(*file);
        for (const ObjectInfo& info : file->GetObjects())
        {
            const RTTI* type = Object::GetRTTIByClassID(info.classID);
            if (type == nullptr || type->isAbstract)
                continue;
            Object* object = Object::CreateByClassID(info.classID, 0, kMemBaseObject, kCreateObjectDefault);
            const TypeTree* stored = nullptr;
            bool converted = false;
            file->ReadObject(info.localID, 0, false, &stored, &converted, *object);
            DeleteObject(object);
        }
    }
    file->Release();
    return 0;
}
