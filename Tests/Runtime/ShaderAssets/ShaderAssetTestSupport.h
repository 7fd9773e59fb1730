#pragma once

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Serialize/BinaryTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/ScriptMapper.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/ShaderRuntime.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Runtime/ShaderRuntime/ShaderTestDevice.h"
#include "Tools/SampleData/BuiltinResources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The player's built-in resources (the error and the clear shader) written to a
// temporary folder, the persistent manager that reads them, the recording
// device, and a manager context of the test's own (for the shader table). Process
// state of the shader assets is reset afterwards.
class ShaderAssetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureLoadingTestSetup();
        ASSERT_TRUE(WriteBuiltinResources(m_Folder.Path()));
        const std::string file = m_Folder / "roved default resources";
        m_Manager->SetPathRemap(kDefaultResourcesPath, file.c_str());
        InitializeBuiltinResources();
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DeleteObject(object);
        CleanupBuiltinResources();
        Shader::CleanupAtShutdown();
        Shading::InitializeShaderRuntime();
        Shader::InstallRepairQueue();
    }

    template <class T> T* Track(T* object)
    {
        m_Objects.push_back(object);
        return object;
    }
    Shader* NewShader(const char* text)
    {
        auto* shader = Track(static_cast<Shader*>(
            Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault)));
        shader->SetScriptTextDefault(text);
        return shader;
    }

    ShaderTestDevice m_Device;
    ScopedPersistentManager m_Manager;
    TemporaryFolder m_Folder;
    ScopedManagerContext m_Context;
    std::vector<Object*> m_Objects;
};

// The bytes an object's binary write produces.
inline std::vector<uint8_t> WriteObjectBytes(Object& object, uint32_t options = 0)
{
    dynamic_array<uint8_t> output;
    MemoryCacheWriter sink(output);
    BinaryWriteTransfer transfer(options);
    transfer.GetCursor().Init(sink);
    object.TransferWrite(transfer);
    transfer.GetCursor().Complete();
    return std::vector<uint8_t>(output.begin(), output.end());
}

// Reads bytes into an object; true when every byte was consumed without failure.
inline bool ReadObjectBytes(Object& object, const std::vector<uint8_t>& bytes, uint32_t options = 0)
{
    MemoryCacheReader source(bytes.data(), bytes.size(), 64);
    BinaryReadTransfer transfer(options);
    transfer.GetCursor().Init(source, 0, bytes.size());
    object.TransferRead(transfer);
    const uint64_t end = transfer.GetCursor().End();
    return !transfer.GetCursor().HasFailed() && end == bytes.size();
}
