/*
 * Gives bundle tests a private library folder and persistent manager, and turns a described bundle
 * into a loaded one. Build writes a description to a file; LoadStreamed or LoadFromDisk runs a
 * load of that file to completion on the calling thread; BundleOf then finds the loaded bundle by
 * the operation's instance ID. SetUp redirects the library directory before any load, and TearDown
 * unloads bundles while the manager still exists, then puts the directory back.
 */
#include "Tests/Runtime/AssetBundles/BundleTestSupport.h"

#include "External/Platform/PlatformFolders.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Mono/TextAsset.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

std::vector<std::string> TextsOf(const std::vector<Object*>& assets)
{
    std::vector<std::string> texts;
    // The cast is unchecked, so each entry must be a non-null TextAsset. Going through c_str()
    // cuts a text at its first nul.
    for (Object* asset : assets)
        texts.push_back(static_cast<TextAsset*>(asset)->GetScriptText().c_str());
    return texts;
}

void BundleTest::SetUp()
{
    EnsureLoadingTestSetup();
    m_Manager = std::make_unique<ScopedPersistentManager>();
    m_PreviousLibrary = GetLibraryDirectory();
    SetLibraryDirectory(m_Folder / "Library");
    DestroyCachingManager();
}

void BundleTest::TearDown()
{
    std::vector<AssetBundle*> bundles;
    // Bundles are gathered first and unloaded afterwards, because unloading destroys objects and
    // would change the map during the walk.
    GetInstanceIDMap().ForEach(
        [&](int32_t, Object* object)
        {
            if (object != nullptr && object->GetClassIDFromFlags() == ClassID::AssetBundle)
                bundles.push_back(static_cast<AssetBundle*>(object));
        });
    for (AssetBundle* bundle : bundles)
    {
        if (bundle->GetArchiveReader() != nullptr)
            UnloadAssetBundle(*bundle, true);
    }
    DestroyCachingManager();
    SetLibraryDirectory(m_PreviousLibrary);
    m_Manager.reset();
}

BundleDescription BundleTest::HeroBundle(const std::string& name)
{
    BundleDescription description;
    description.name = name;
    // Two assets share the base name x, so a lookup of "x" can match both while a full path picks
    // one.
    description.assets = {
        {"hero/x.png", "pixels"}, {"hero/x.txt", "text"}, {"hero/y.txt", "why"}, {"other/hero.txt", "other"}};
    return description;
}

std::string BundleTest::Build(const BundleDescription& description, uint32_t* crc)
{
    // The compression is part of the file name, so one description built with two compressions
    // gives two files.
    const std::string path = m_Folder / (description.name + "-" + description.compression + ".bundle");
    uint32_t written = 0;
    std::string error;
    EXPECT_TRUE(BuildBundle(description, path, written, error)) << error;
    if (crc != nullptr)
        *crc = written;
    return path;
}

BundleOperationPtr BundleTest::LoadStreamed(const std::string& file, const std::string& url, uint32_t version,
                                            uint64_t pieceSize, uint32_t crc)
{
    std::ifstream input(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    BundleOperationPtr operation(new AssetBundleLoadFromStreamAsyncOperation(url.empty() ? file : url));
    operation->SetExpectedCRC(crc);
    if (!url.empty())
    {
        Hash128 hash;
        // The version goes in the hash's last word: version 7 matches a cache query for {0, 0, 0,
        // 7}.
        hash.u32[3] = version;
        operation->SetCacheName(Cache::GetCacheFolderName(url, hash));
    }
    // With 2500 bytes and pieces of 1000, the calls carry 1000, 1000 and 500 bytes. pieceSize must
    // be above zero or the offset never advances.
    for (size_t offset = 0; offset < bytes.size(); offset += pieceSize)
    {
        // A refused piece ends the feeding, but the operation is still finished and completed so a
        // test can read its result.
        if (!operation->FeedData(bytes.data() + offset, std::min<uint64_t>(pieceSize, bytes.size() - offset)))
            break;
    }
    operation->FinishData();
    operation->CompleteNow();
    return operation;
}

BundleOperationPtr BundleTest::LoadFromDisk(const std::string& file, uint32_t crc)
{
    BundleOperationPtr operation(new AssetBundleLoadFromStreamAsyncOperation(file));
    operation->SetExpectedCRC(crc);
    operation->OpenArchive(file, 0);
    operation->CompleteNow();
    return operation;
}

AssetBundle* BundleTest::BundleOf(const AssetBundleLoadFromAsyncOperation& operation)
{
    Object* object = DereferenceInstanceID(operation.GetAssetBundleID());
    return object != nullptr && object->GetClassIDFromFlags() == ClassID::AssetBundle
               ? static_cast<AssetBundle*>(object)
               : nullptr;
}

std::string BundleTest::CacheRoot() const
{
    return m_Folder / "Library/RovedCache/Shared";
}
