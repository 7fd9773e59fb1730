#pragma once

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Serialize/BinaryTransfer.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Runtime/Files/FileTestSupport.h"
#include "Tools/SerializedFile/SerializeFixtures.h"
#include "Tools/SerializedFile/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Engine classes, the fixture classes, the basic conversions and the file layer.
inline void EnsureSerializeTestSetup()
{
    EnsureEngineClassesRegistered();
    RegisterSerializeFixtureClasses();
    static const bool conversions = (RegisterBasicTypeConversions(), true);
    (void)conversions;
    EnsureFileLayer();
}

// The native-order bytes a plain structure's walk writes.
template <class T> std::vector<uint8_t> WriteStructBytes(T& data, uint32_t options = 0)
{
    dynamic_array<uint8_t> output;
    MemoryCacheWriter sink(output);
    BinaryWriteTransfer transfer(options);
    transfer.GetCursor().Init(sink);
    data.Transfer(transfer);
    transfer.GetCursor().Complete();
    return std::vector<uint8_t>(output.begin(), output.end());
}

// The tree of a plain structure's walk under a root "Base" of the given type name.
template <class T> TypeTree StructTypeTree(T& data, const char* typeName)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &data, int32_t(sizeof(T)));
    transfer.BeginField("Base", typeName, &data, 0);
    data.Transfer(transfer);
    transfer.EndField();
    return tree;
}

// Reads bytes into a plain structure with one of the binary readers.
template <class Reader, class T> bool ReadStructBytes(const std::vector<uint8_t>& bytes, T& data, uint32_t options = 0)
{
    MemoryCacheReader source(bytes.data(), bytes.size(), 64);
    Reader transfer(options);
    transfer.GetCursor().Init(source, 0, bytes.size());
    data.Transfer(transfer);
    const uint64_t end = transfer.GetCursor().End();
    return !transfer.GetCursor().HasFailed() && end == bytes.size();
}

// Reads bytes described by a stored tree into a plain structure with the
// converting read; returns the bytes consumed.
template <class T>
uint64_t ConvertStructBytes(const std::vector<uint8_t>& bytes, const TypeTree& stored, T& data, const char* typeName,
                            uint32_t options = 0)
{
    MemoryCacheReader source(bytes.data(), bytes.size(), 64);
    ConvertingReadTransfer transfer;
    transfer.SetupRead(stored.Root(), 0, bytes.size(), options, kMemBaseObject).Init(source, 0, bytes.size());
    if (transfer.BeginField("Base", typeName, nullptr, true) != ConvertingReadTransfer::kFieldAbsent)
    {
        data.Transfer(transfer);
        transfer.EndField();
    }
    return transfer.GetCursor().End();
}

// Opens a serialized file held in memory (the bytes must outlive the file).
inline SerializedFile* OpenSerializedBytes(const std::vector<uint8_t>& bytes, uint32_t options = 0,
                                           int32_t* result = nullptr)
{
    SerializedFile* file = SerializedFile::Create();
    CacheReaderBase* source = NewWithLabel<MemoryCacheReader>(kMemFile, bytes.data(), uint64_t(bytes.size()),
                                                              SerializedFile::kDefaultCacheSize);
    const int32_t status = file->InitializeRead(source, ResourceFileGroup(), options);
    if (result != nullptr)
        *result = status;
    if (status != SerializedFile::kInitializeSucceeded)
    {
        file->Release();
        return nullptr;
    }
    return file;
}

struct SerializedFileReleaser
{
    void operator()(SerializedFile* file) const
    {
        if (file != nullptr)
            file->Release();
    }
};
using SerializedFilePtr = std::unique_ptr<SerializedFile, SerializedFileReleaser>;

// Writes the stored object into a serialized file at the path as an object of the
// class (big-endian when asked), then reads it into loaded (reset first) the way
// loading reads a global manager.
inline void WriteAndReadAs(Object& stored, int32_t classID, const std::string& path, Object& loaded,
                           bool bigEndian = false)
{
    SerializedFileWriteSettings settings;
    settings.bigEndian = bigEndian;
    SerializedFileWriter writer(settings);
    writer.AddObject(1, stored, classID);
    EXPECT_TRUE(writer.WriteFile(path));
    SerializedFilePtr file(SerializedFile::Create());
    EXPECT_EQ(SerializedFile::kInitializeSucceeded,
              file->InitializeRead(path, ResourceFileGroup(), SerializedFile::kDefaultCacheSize, 0));
    loaded.ResetToDefaults();
    const TypeTree* tree = nullptr;
    bool converted = false;
    file->ReadObject(1, 0, true, &tree, &converted, loaded);
}

// The names of a type-tree node's children, in order, separated by spaces.
inline std::string TypeTreeChildNames(TypeTreeIterator node)
{
    std::string names;
    for (TypeTreeIterator child = node.FirstChild(); child; child = child.NextSibling())
        names += std::string(names.empty() ? "" : " ") + child.GetName();
    return names;
}

template <class T> T* CreateTestObject(int32_t classID)
{
    return static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
}

// The serialization tests' fixture: the setup above, and objects made with New
// (reset to their defaults) are deleted when the test ends.
class SerializeTest : public testing::Test
{
protected:
    void SetUp() override { EnsureSerializeTestSetup(); }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DeleteObject(object);
    }

    template <class T> T* New(int32_t classID)
    {
        T* object = CreateTestObject<T>(classID);
        object->ResetToDefaults();
        m_Objects.push_back(object);
        return object;
    }

    std::vector<Object*> m_Objects;
};
