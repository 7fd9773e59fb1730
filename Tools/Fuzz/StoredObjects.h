#pragma once

// The fuzz targets' reading of components and managers from serialized-file
// bytes, as loading reads them: every object of the listed classes is created,
// reset to its defaults when asked, read with every read kind the file calls for
// and checked; the visitor sees it before it is deleted.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializedFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

template <typename Visit>
void ReadStoredObjects(const uint8_t* data, size_t size, std::initializer_list<int32_t> classIDs, bool reset,
                       Visit visit)
{
    SerializedFile* file = SerializedFile::Create();
    CacheReaderBase* source =
        NewWithLabel<MemoryCacheReader>(kMemFile, data, uint64_t(size), SerializedFile::kDefaultCacheSize);
    if (file->InitializeRead(source, ResourceFileGroup(), 0) == SerializedFile::kInitializeSucceeded)
    {
        for (const ObjectInfo& info : file->GetObjects())
        {
            if (std::find(classIDs.begin(), classIDs.end(), info.classID) == classIDs.end())
                continue;
            Object* object = Object::CreateByClassID(info.classID, 0, kMemBaseObject, kCreateObjectDefault);
            if (reset)
                object->ResetToDefaults();
            const TypeTree* stored = nullptr;
            bool converted = false;
            file->ReadObject(info.localID, 0, false, &stored, &converted, *object);
            object->CheckConsistency();
            visit(info.classID, *object);
            DeleteObject(object);
        }
    }
    file->Release();
}
