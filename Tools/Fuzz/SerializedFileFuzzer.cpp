#include "External/ManagedRuntime/Runtime.h"
#include "Game/App/AppAssembly.h"
#include "Game/Sample/SampleScripts.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/SerializationCommands.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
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
// Script components are read a second time bound to the sample's script class,
// so that their stored fields go through the managed-field readers.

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
    static const char* const kArguments[] = {"SerializedFileFuzzer"};
    ri2var::RegisterAssembly(App::kAppAssembly);
    StartScriptingRuntime("", "", 1, kArguments);
    InstallScriptFieldSerializer();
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
            if (info.classID == ClassID::MonoBehaviour)
            {
                // Bound after the first read, so that the stored script reference
                // (now the behaviour's own) keeps the instance on the second.
                auto* behaviour = static_cast<MonoBehaviour*>(object);
                behaviour->RebuildScriptInstance(ri2var::ClassOf<Sample::SampleBehaviour>(), nullptr, nullptr);
                file->ReadObject(info.localID, 0, false, &stored, &converted, *object);
            }
            DeleteObject(object);
        }
    }
    file->Release();
    return 0;
}
