// Asset-file records: which type, source and conversion the settings give a
// path, version merging, load paths, the cached copy's path and its binary
// record, and the bundle target of a platform.

#include "Game/ADV/Asset/AssetFileInfo.h"
#include "Game/ADV/Asset/AssetFileSettings.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Tests/Game/ADV/AdvTestSupport.h"

#include <filesystem>
#include <fstream>

using namespace Zurad;
using namespace AdvTests;

namespace
{
class AssetFileRecordTest : public AdvFileTest
{
protected:
    AssetFileInfo* MakeInfo(const char* path, AssetFileLoadType loadType)
    {
        auto* settings = ri2var::New<AssetFileManagerSettings>();
        settings->set_LoadType(loadType);
        return ri2var::New<AssetFileInfo>(Str(path), settings, static_cast<ConvertFileListManager*>(nullptr));
    }
    std::string CacheFolder() { return m_Folder / "cache"; }
};

struct SourceRuleCase
{
    const char* path;
    AssetFileLoadType loadType;
    AssetFileType type;
    AssetFileSource source;
    AssetFileConversion conversion;
};

TEST_F(AssetFileRecordTest, LoadTypeAndExtensionDecideTypeSourceAndConversion)
{
    using T = AssetFileType;
    using L = AssetFileLoadType;
    using S = AssetFileSource;
    using C = AssetFileConversion;
    const SourceRuleCase cases[] = {
        {"bg/room.png", L::LocalCompressed, T::Texture, S::StreamingAssets, C::Converted},
        {"bgm/title.ogg", L::LocalCompressed, T::Sound, S::Resources, C::None},
        {"http://example.test/s/a.txt", L::Server, T::Text, S::Server, C::Converted},
        {"http://example.test/s/a.ogg", L::Server, T::Sound, S::Server, C::AssetBundle},
        {"http://example.test/s/a.ogg", L::ServerPure, T::Sound, S::Server, C::None},
        {"http://example.test/s/a.txt", L::ServerPure, T::Text, S::Server, C::Plain},
        {"http://example.test/s/prefab", L::ServerPure, T::RovedObject, S::Server, C::AssetBundle},
        {"scenario/a.txt", L::Server, T::Text, S::Resources, C::None},
        {"scenario/a.txt", L::Local, T::Text, S::Resources, C::None},
        {"x/model.unknownext", L::Local, T::RovedObject, S::Resources, C::None},
        {"x/prefab", L::Local, T::RovedObject, S::Resources, C::None},
        {"x/LOUD.PNG", L::Local, T::RovedObject, S::Resources, C::None}, // extensions compare exactly
        {"x/face.png.zrdc", L::LocalCompressed, T::Texture, S::StreamingAssets, C::Converted},
        {"x/table.tsv.ZRDC", L::Local, T::Csv, S::Resources, C::None},
    };
    for (const SourceRuleCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + " load type " + std::to_string(int(c.loadType)));
        AssetFileInfo* info = MakeInfo(c.path, c.loadType);
        EXPECT_EQ(info->get_FileType(), c.type);
        EXPECT_EQ(info->get_Source(), c.source);
        EXPECT_EQ(info->get_Conversion(), c.conversion);
    }
    EXPECT_TRUE(MakeInfo("x/table.tsv.ZRDC", L::Local)->get_IsTsv());
    EXPECT_FALSE(MakeInfo("x/table.csv", L::Local)->get_IsTsv());
}

TEST_F(AssetFileRecordTest, TheAudioTypeFollowsTheFileNamesExtension)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"bgm/title.mp3", 13}, {"bgm/title.ogg", 14}, {"se/click.wav", 20}, {"http://example.test/v/a.ogg", 14}};
    for (const auto& [path, audioType] : cases)
        EXPECT_EQ(MakeInfo(path, AssetFileLoadType::Local)->get_AudioType(), audioType) << path;
}

TEST_F(AssetFileRecordTest, PerFileTypeUsesEachSettingsOwnOptionsWithSoundAndObjectsClamped)
{
    auto* settings = ri2var::New<AssetFileManagerSettings>();
    settings->set_LoadType(AssetFileLoadType::PerFileType);
    AssetFileSetting* sound = settings->FindSettingByType(AssetFileType::Sound);
    sound->set_DefaultConversion(AssetFileConversion::Converted);
    EXPECT_EQ(sound->get_DefaultConversion(), AssetFileConversion::AssetBundle);
    sound->set_DefaultConversion(AssetFileConversion::None);
    EXPECT_EQ(sound->get_DefaultConversion(), AssetFileConversion::None);
    AssetFileSetting* object = settings->FindSettingByType(AssetFileType::RovedObject);
    object->set_DefaultConversion(AssetFileConversion::None);
    EXPECT_EQ(object->get_DefaultConversion(), AssetFileConversion::AssetBundle);

    AssetFileSetting* text = settings->FindSettingByType(AssetFileType::Text);
    text->set_DefaultConversion(AssetFileConversion::Converted);
    text->set_UseStreamingAssetsFlag(true);
    auto* info =
        ri2var::New<AssetFileInfo>(Str("story/a.txt"), settings, static_cast<ConvertFileListManager*>(nullptr));
    EXPECT_EQ(info->get_Source(), AssetFileSource::StreamingAssets);
    EXPECT_EQ(info->get_Conversion(), AssetFileConversion::Converted);

    String* added[] = {Str(".model")};
    settings->AddExtensions(AssetFileType::Bytes, added);
    EXPECT_EQ(settings->FindSettingByPath(Str("m/hero.model"))->get_FileType(), AssetFileType::Bytes);
    // A component that adds its extensions at every boot lists them once.
    StringList* bytes = settings->FindSettingByType(AssetFileType::Bytes)->get_Extensions();
    const int32_t listed = bytes->get_Count();
    settings->AddExtensions(AssetFileType::Bytes, added);
    EXPECT_EQ(bytes->get_Count(), listed);
}

TEST_F(AssetFileRecordTest, VersionsMergeUpwardAndANegativeVersionSticks)
{
    const struct
    {
        int32_t first, second, merged;
    } cases[] = {{0, 3, 3}, {3, 1, 3}, {3, -1, -1}, {-1, 5, -1}, {-1, -3, -3}};
    for (const auto& c : cases)
    {
        AssetFileInfo* info = MakeInfo("http://example.test/a.txt", AssetFileLoadType::ServerPure);
        info->MergeVersion(c.first);
        info->MergeVersion(c.second);
        EXPECT_EQ(info->get_Version(), c.merged) << c.first << " + " << c.second;
    }
}

TEST_F(AssetFileRecordTest, BundleTargetFollowsThePlatformAndUnknownOnesLogAnError)
{
    const struct
    {
        int32_t platform;
        AssetBundleTargetFlags target;
    } cases[] = {{1, AssetBundleTargetFlags::OSX},       {2, AssetBundleTargetFlags::Windows},
                 {3, AssetBundleTargetFlags::WebPlayer}, {5, AssetBundleTargetFlags::WebPlayer},
                 {8, AssetBundleTargetFlags::iOS},       {11, AssetBundleTargetFlags::Android},
                 {17, AssetBundleTargetFlags::WebGL},    {7, AssetBundleTargetFlags::None}};
    for (const auto& c : cases)
        EXPECT_EQ(AssetBundleHelper::GetTarget(c.platform), c.target) << c.platform;
    EXPECT_EQ(m_Log.Entries().size(), 1u);
    EXPECT_EQ(AssetBundleHelper::GetCurrentTarget(), AssetBundleTargetFlags::iOS);
    EXPECT_EQ(Utf8(AssetBundleHelper::GetTargetName(AssetBundleTargetFlags::iOS)), "iOS");
}

TEST_F(AssetFileRecordTest, LoadPathsBySourceConversionAndCache)
{
    AssetFileInfo* resource = MakeInfo("scenario/a.txt", AssetFileLoadType::Server);
    EXPECT_EQ(Utf8(resource->get_LoadPath()), "scenario/a.txt");

    AssetFileInfo* streaming = MakeInfo("bg/room.png", AssetFileLoadType::LocalCompressed);
    EXPECT_EQ(Utf8(streaming->get_LoadPath()), "file://" + m_Folder.Path() + "/StreamingAssets/bg/room.png.zrdc");

    AssetFileInfo* text = MakeInfo("http://example.test/s/a.txt", AssetFileLoadType::Server);
    std::string textPath = Utf8(text->get_LoadPath());
    EXPECT_EQ(textPath.rfind("http://example.test/s/a.txt.zrdc?datetime=", 0), 0u) << textPath;
    EXPECT_TRUE(text->get_IsNeedDownload());
    EXPECT_FALSE(text->get_UseCache());

    AssetFileInfo* sound = MakeInfo("http://example.test/s/a.ogg", AssetFileLoadType::ServerPure);
    EXPECT_EQ(Utf8(sound->get_LoadPath()), "http://example.test/s/a.ogg"); // sounds carry no time stamp

    text->MergeVersion(2);
    text->SetCachePath(7, Str(CacheFolder()), false);
    EXPECT_EQ(text->get_CacheVersion(), 2);
    EXPECT_TRUE(text->get_UseCache());
    EXPECT_FALSE(text->get_IsNeedDownload());
    EXPECT_FALSE(text->get_IsNeedCacheWrite());
    EXPECT_EQ(Utf8(text->get_LoadPath()), "file://" + CacheFolder() + "/7");

    text->MergeVersion(3); // a newer version outdates the copy
    EXPECT_FALSE(text->get_UseCache());
    EXPECT_TRUE(text->get_IsNeedDownload());
    EXPECT_TRUE(text->get_IsNeedCacheWrite());
}

TEST_F(AssetFileRecordTest, LoadPathsThatLeadOutOfTheirFolderAreRefusedBeforeAnyRead)
{
    const std::string streaming = "file://" + m_Folder.Path() + "/StreamingAssets/";
    const struct
    {
        const char* path;
        AssetFileLoadType loadType;
        std::string loadPath; // empty: refused
    } cases[] = {
        {"bg/../room.png", AssetFileLoadType::LocalCompressed, streaming + "room.png.zrdc"},
        {"bg\\.\\room.png", AssetFileLoadType::LocalCompressed, streaming + "bg/room.png.zrdc"},
        {"../../etc/passwd.png", AssetFileLoadType::LocalCompressed, ""},
        {"bg/../../../x.png", AssetFileLoadType::LocalCompressed, ""},
        // An absolute path was joined from a folder the application was set up
        // with: it stays where it is, but may not climb out of the file system.
        {"/res/bg/room.png", AssetFileLoadType::LocalCompressed, "file:///res/bg/room.png.zrdc"},
        {"/res/../../etc/passwd.png", AssetFileLoadType::LocalCompressed, ""},
        {"scenario/../a.txt", AssetFileLoadType::Local, "a.txt"},
        {"../scenario/a.txt", AssetFileLoadType::Local, ""},
        {"/res/scenario/./a.txt", AssetFileLoadType::Local, "/res/scenario/a.txt"},
        {"/../res/a.txt", AssetFileLoadType::Local, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        m_Log.Clear();
        String* loadPath = MakeInfo(c.path, c.loadType)->get_LoadPath();
        if (c.loadPath.empty())
        {
            EXPECT_EQ(loadPath, nullptr) << Utf8(loadPath);
            EXPECT_EQ(ErrorsContaining("leads outside"), 1u);
        }
        else
            EXPECT_EQ(Utf8(loadPath), c.loadPath);
    }
}

TEST_F(AssetFileRecordTest, ReadableCacheNamesStayInsideTheCacheFolder)
{
    const struct
    {
        const char* address;
        const char* name;
    } cases[] = {
        {"http://example.test/s/a.txt", "example.test/s/a.txt"},
        {"http://example.test/s/../../../../etc/passwd", "example.test/s/etc/passwd"},
        {"http://example.test/%2e%2e/x.txt?v=1", "example.test/_2e_2e/x.txt"},
        {"http://../a.txt", "a.txt"},
        {"http://host:8080/./b/c.txt", "host_8080/b/c.txt"},
    };
    for (const auto& c : cases)
    {
        AssetFileInfo* info = MakeInfo(c.address, AssetFileLoadType::ServerPure);
        info->SetCachePath(3, Str(CacheFolder()), true);
        EXPECT_EQ(Utf8(info->get_CachePath()), CacheFolder() + "/" + c.name) << c.address;
    }
}

TEST_F(AssetFileRecordTest, CachePathOfALocalFileIsRefusedAndOldCopiesAreDeleted)
{
    AssetFileInfo* local = MakeInfo("scenario/a.txt", AssetFileLoadType::Local);
    local->SetCachePath(1, Str(CacheFolder()), false);
    EXPECT_EQ(Utf8(local->get_CachePath()), "");
    EXPECT_EQ(ErrorsContaining("AssetManagerMissing"), 1u);

    std::filesystem::create_directories(CacheFolder());
    AssetFileInfo* info = MakeInfo("http://example.test/a.txt", AssetFileLoadType::ServerPure);
    info->SetCachePath(1, Str(CacheFolder()), false);
    std::ofstream(CacheFolder() + "/1") << "old";
    info->SetCachePath(2, Str(CacheFolder()), false);
    std::ofstream(CacheFolder() + "/2") << "new";
    info->DeleteOldCache();
    EXPECT_FALSE(std::filesystem::exists(CacheFolder() + "/1"));
    info->DeleteCache();
    EXPECT_FALSE(std::filesystem::exists(CacheFolder() + "/2"));
    EXPECT_EQ(info->get_CacheVersion(), -1);
    EXPECT_FALSE(info->get_IsCached());
}

TEST_F(AssetFileRecordTest, RecordsKeepKeyCacheVersionAndPathInBothForms)
{
    auto* settings = ri2var::New<AssetFileManagerSettings>();
    settings->set_LoadType(AssetFileLoadType::Server);
    auto* info = ri2var::New<AssetFileInfo>(Str("http://example.test/a.txt"), settings,
                                            static_cast<ConvertFileListManager*>(nullptr));
    info->MergeVersion(4);
    info->SetCachePath(9, Str(CacheFolder()), false);
    ByteArray* bytes = BinaryBufferUtil::ToBuffer([&](BinaryWriter* writer) { info->Write(writer); });
    AssetFileInfo* read = nullptr;
    BinaryBufferUtil::ReadBuffer(
        bytes, [&](BinaryReader* reader)
        { read = AssetFileInfo::ReadFrom(reader, settings, nullptr); });
    EXPECT_EQ(Utf8(read->get_Key()), "http://example.test/a.txt");
    EXPECT_EQ(read->get_CacheVersion(), 4);
    EXPECT_EQ(Utf8(read->get_CachePath()), CacheFolder() + "/9");
    EXPECT_EQ(read->get_Version(), 0); // not stored
    EXPECT_EQ(read->get_Source(), AssetFileSource::Server);

    ByteArray* old = BinaryBufferUtil::ToBuffer(
        [&](BinaryWriter* writer)
        {
            writer->Write(Str("http://example.test/b.png"));
            writer->Write(int32_t(77));
            writer->Write(int32_t(5));
            writer->Write(Str("/c/5"));
            writer->Write(int32_t(88));
        });
    BinaryBufferUtil::ReadBuffer(
        old,
        [&](BinaryReader* reader)
        {
            read = AssetFileInfo::ReadOld(reader, settings, static_cast<ConvertFileListManager*>(nullptr));
            EXPECT_EQ(reader->get_BaseStream()->get_Position(), reader->get_BaseStream()->get_Length());
        });
    EXPECT_EQ(Utf8(read->get_FileName()), "http://example.test/b.png");
    EXPECT_EQ(read->get_CacheVersion(), 5);
    EXPECT_EQ(Utf8(read->get_CachePath()), "/c/5");
    EXPECT_EQ(read->get_FileType(), AssetFileType::Texture);
}
} // namespace
