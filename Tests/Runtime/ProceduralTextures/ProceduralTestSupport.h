#pragma once

#include "External/Platform/PlatformFolders.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/ProceduralTextures/ProceduralMaterial.h"
#include "Runtime/ProceduralTextures/ProceduralTexture.h"
#include "Runtime/ProceduralTextures/SubstanceSystem.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/Procedural/ProceduralSetup.h"

#include <functional>
#include <memory>

// A recording device, a download cache in a temporary Library folder, the sample
// package registered as package 1, and (when a test asks) a queue with its
// processing thread.
class ProceduralTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        CreateFileSystem();
        m_SavedLibrary = GetLibraryDirectory();
        SetLibraryDirectory(m_Folder.Path());
        DestroyCachingManager();
        m_Package = CreateSubstancePackage(GetSampleProceduralPackage());
        RegisterSubstancePackage(1, m_Package);
    }
    void TearDown() override
    {
        // The thread stops first, so that links the materials drop are released at once.
        if (m_System)
            m_System->StopProcessingThread();
        for (ProceduralMaterial* material : m_Materials)
            DestroyProceduralMaterial(material);
        m_Materials.clear();
        if (m_System)
        {
            SetSubstanceSystem(nullptr);
            m_System.reset();
        }
        RegisterSubstancePackage(1, nullptr);
        m_Package->Release(kMemSubstance);
        for (const auto& [id, package] : m_ExtraPackages)
        {
            RegisterSubstancePackage(id, nullptr);
            package->Release(kMemSubstance);
        }
        m_ExtraPackages.clear();
        DestroyCachingManager();
        SetLibraryDirectory(m_SavedLibrary);
        DestroyFileSystem();
        TextureTest::TearDown();
    }

    // Installs a queue; with the thread, generation is enabled as well.
    SubstanceSystem& StartSystem(bool withThread)
    {
        m_System = std::make_unique<SubstanceSystem>();
        SetSubstanceSystem(m_System.get());
        if (withThread)
        {
            m_System->StartProcessingThread();
            SubstanceMessage enable;
            enable.kind = kSubstanceMessageEnableGeneration;
            m_System->PostRequest(enable);
        }
        return *m_System;
    }

    // Another package, registered under the ID until the test ends.
    void AddPackage(int32_t packageID, const char* text)
    {
        SubstancePackageData* package = CreateSubstancePackage(text);
        RegisterSubstancePackage(packageID, package);
        m_ExtraPackages.emplace_back(packageID, package);
    }

    ProceduralMaterial* MakeMaterial(ProceduralMaterialSetup setup)
    {
        ProceduralMaterial* material = CreateProceduralMaterial(setup);
        if (material)
            m_Materials.push_back(material);
        return material;
    }

    ProceduralTexture* TextureOf(ProceduralMaterial& material, size_t index)
    {
        return dynamic_cast<ProceduralTexture*>(GetInstanceIDMap().Find(material.GetTextures().at(index)));
    }

    TemporaryFolder m_Folder;
    std::string m_SavedLibrary;
    SubstancePackageData* m_Package = nullptr;
    std::unique_ptr<SubstanceSystem> m_System;
    std::vector<ProceduralMaterial*> m_Materials;
    std::vector<std::pair<int32_t, SubstancePackageData*>> m_ExtraPackages;
};
