#pragma once

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadOperation.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/Bundle/BundleBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The texts of text assets, in order.
std::vector<std::string> TextsOf(const std::vector<Object*>& assets);

// Releases the holder's reference of a load operation.
struct BundleOperationRelease
{
    void operator()(AssetBundleLoadFromAsyncOperation* operation) const { operation->Release(); }
};
using BundleOperationPtr = std::unique_ptr<AssetBundleLoadFromStreamAsyncOperation, BundleOperationRelease>;

// A fresh persistent manager and a Library folder of its own (so a fresh bundle
// cache) per test; bundles still loaded at the end are unloaded.
class BundleTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the description's bundle into the test folder; the CRC when asked.
    std::string Build(const BundleDescription& description, uint32_t* crc = nullptr);
    static BundleDescription HeroBundle(const std::string& name = "hero");
    // Feeds the file in pieces of that size as a download would, cached under the
    // URL and version when a URL is given, and completes the load on this thread.
    BundleOperationPtr LoadStreamed(const std::string& file, const std::string& url = std::string(),
                                    uint32_t version = 1, uint64_t pieceSize = 1000, uint32_t crc = 0);
    // Opens the archive from disk and completes the load.
    BundleOperationPtr LoadFromDisk(const std::string& file, uint32_t crc = 0);
    static AssetBundle* BundleOf(const AssetBundleLoadFromAsyncOperation& operation);
    std::string CacheRoot() const;

    TemporaryFolder m_Folder;
    std::unique_ptr<ScopedPersistentManager> m_Manager;
    std::string m_PreviousLibrary;
};
