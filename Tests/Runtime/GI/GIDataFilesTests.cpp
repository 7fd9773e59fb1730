#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/MemoryFileSystem.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Tests/Runtime/GI/GITestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
const Hash128 kHash = StringToHash128("0a1b2c3d4e5f60718293a4b5c6d7e8f9");

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.begin(), bytes.size());
    return bytes;
}

// A radiosity core with three blocks of the given lengths.
std::vector<uint8_t> CoreFile(int32_t a, int32_t b, int32_t c, uint32_t version = Enlighten::kRadSystemCoreVersion)
{
    Enlighten::RadSystemCore core;
    const std::vector<uint8_t> fill(size_t(std::max({a, b, c, 1})), 0x5a);
    Enlighten::SetBlockData(core.m_Blocks[0], 1, fill.data(), a);
    Enlighten::SetBlockData(core.m_Blocks[1], 2, fill.data(), b);
    Enlighten::SetBlockData(core.m_Blocks[2], 3, fill.data(), c);
    std::vector<uint8_t> bytes = StreamBytes([&](Geo::IGeoStream& s) { Enlighten::WriteRadSystemCore(core, s); });
    std::memcpy(bytes.data() + 4, &version, 4);
    for (auto& block : core.m_Blocks)
        Enlighten::SetBlockData(block, 0, nullptr, 0);
    return bytes;
}

class GIDataFilesTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureGIFileSystem(); }
    void Put(const std::string& extension, const std::vector<uint8_t>& bytes)
    {
        WriteBytesFile(m_Folder.Path() + "/" + GetGIFileRelativePath(kHash, extension), bytes);
    }

    TemporaryFolder m_Folder;
    LogCapture m_Log;
};
} // namespace

TEST(GIDataFileNames, HashFolderAndPlatformExtensions)
{
    EXPECT_EQ(GetGIFileRelativePath(kHash, GetGIPlatformExtension("iws")),
              "0a/0a1b2c3d4e5f60718293a4b5c6d7e8f9.iws.neo");
    EXPECT_EQ(GetGIFileRelativePath(kHash, "ecm"), "0a/0a1b2c3d4e5f60718293a4b5c6d7e8f9.ecm");
    const std::pair<int32_t, const char*> platforms[] = {{-1, "neo"}, {0, "ref"}, {1, "sse"}, {2, "nil"},
                                                         {4, "nil"}, {5, "neo"}, {6, "nil"}};
    for (const auto& [platform, name] : platforms)
        EXPECT_STREQ(GetGIPlatformName(platform), name) << platform;
    EXPECT_STREQ(GetRadSystemCorePlatformName(nullptr), "ref");
    Enlighten::RadSystemCore core;
    core.m_Blocks[0].m_Platform = 1;
    EXPECT_STREQ(GetRadSystemCorePlatformName(&core), "sse");
    core.m_Blocks[0].m_Platform = 9;
    EXPECT_STREQ(GetRadSystemCorePlatformName(&core), "nil");
}

TEST_F(GIDataFilesTest, MissingFileLogsTheRelativePath)
{
    Enlighten::RadSystemCore* core = reinterpret_cast<Enlighten::RadSystemCore*>(uintptr_t(1));
    EXPECT_FALSE(LoadRadSystemCoreFile(core, m_Folder.Path(), kHash));
    EXPECT_EQ(core, reinterpret_cast<Enlighten::RadSystemCore*>(uintptr_t(1))) << "left untouched";
    EXPECT_TRUE(m_Log.Contains("Failed opening GI file: '0a/0a1b2c3d4e5f60718293a4b5c6d7e8f9.rsc.neo'."));
}

TEST_F(GIDataFilesTest, ContainerHeaderFaultsAndTheSkippedLastBlock)
{
    // The engine reads mask 4: block 2 is skipped by its length, block 1 kept.
    Put(GetGIPlatformExtension("rsc"), CoreFile(8, 12, 20));
    Enlighten::RadSystemCore* core = nullptr;
    ASSERT_TRUE(LoadRadSystemCoreFile(core, m_Folder.Path(), kHash));
    EXPECT_EQ(core->m_Blocks[0].m_Length, 8);
    EXPECT_EQ(core->m_Blocks[1].m_Length, 12);
    EXPECT_EQ(core->m_Blocks[2].m_DataStart, nullptr);
    EXPECT_EQ(core->m_Blocks[2].m_Length, 0);
    Enlighten::FreeRadSystemCore(core);

    // A zero-length block has no data.
    Put(GetGIPlatformExtension("rsc"), CoreFile(0, 4, 0));
    ASSERT_TRUE(LoadRadSystemCoreFile(core, m_Folder.Path(), kHash));
    EXPECT_EQ(core->m_Blocks[0].m_DataStart, nullptr);
    Enlighten::FreeRadSystemCore(core);
    EXPECT_EQ(m_Log.Count(), 0u);

    // Wrong version: no object, no reader message, the loader's warning.
    Put(GetGIPlatformExtension("rsc"), CoreFile(8, 8, 8, 36));
    EXPECT_FALSE(LoadRadSystemCoreFile(core, m_Folder.Path(), kHash));
    EXPECT_EQ(core, nullptr);
    EXPECT_FALSE(m_Log.Contains("invalid data format"));
    EXPECT_TRUE(m_Log.Contains("Failed reading from: '0a/0a1b2c3d4e5f60718293a4b5c6d7e8f9.rsc.neo'."));

    // Wrong magic.
    m_Log.Clear();
    std::vector<uint8_t> bytes = CoreFile(8, 8, 8);
    bytes[0] ^= 0xff;
    Put(GetGIPlatformExtension("rsc"), bytes);
    EXPECT_FALSE(LoadRadSystemCoreFile(core, m_Folder.Path(), kHash));
    EXPECT_TRUE(m_Log.Contains("ReadRadSystemCore failed : invalid data format"));
}

TEST_F(GIDataFilesTest, LengthsThatClaimMoreThanTheFileFailTheReader)
{
    // A block length past the end of the file, a negative one, a "vis" length, an
    // "ecm" size whose product overflows 32 bits, a "pos" count.
    std::vector<uint8_t> core = CoreFile(8, 8, 8);
    const size_t firstLength = 8 + 48 + 4;
    const int32_t huge = 0x7ffffff0, negative = -4;
    std::memcpy(core.data() + firstLength, &huge, 4);
    Put(GetGIPlatformExtension("rsc"), core);
    Enlighten::RadSystemCore* loaded = nullptr;
    EXPECT_FALSE(LoadRadSystemCoreFile(loaded, m_Folder.Path(), kHash));
    EXPECT_TRUE(m_Log.Contains("ReadRadSystemCore failed : corrupt data"));
    std::memcpy(core.data() + firstLength, &negative, 4);
    Put(GetGIPlatformExtension("rsc"), core);
    EXPECT_FALSE(LoadRadSystemCoreFile(loaded, m_Folder.Path(), kHash));

    Put("vis", Words({1000, 1, 2}));
    void* visibility = nullptr;
    EXPECT_FALSE(LoadVisibilityFile(visibility, m_Folder.Path(), kHash));

    Put("ecm", Words({0x10000, 0x10001, 7}));
    TexelIdMap* map = nullptr;
    EXPECT_FALSE(LoadTexelIdMapFile(map, m_Folder.Path(), kHash));

    Put("pos", Words({0x40000000, 0, 0, 0, 0}));
    ProbeSetPositions* positions = nullptr;
    EXPECT_FALSE(LoadProbeSetPositionsFile(positions, m_Folder.Path(), kHash));
    EXPECT_EQ(m_Log.CountContaining("Failed reading from:"), 5u);
}

TEST_F(GIDataFilesTest, EngineKindsRead)
{
    Put("ecm", Words({0, 5}));
    TexelIdMap* map = nullptr;
    ASSERT_TRUE(LoadTexelIdMapFile(map, m_Folder.Path(), kHash)) << "width 0 is an empty map";
    EXPECT_EQ(map->data, nullptr);
    ReleaseTexelIdMap(map);

    Put("ecm", Words({2, 1, 7, 9}));
    ASSERT_TRUE(LoadTexelIdMapFile(map, m_Folder.Path(), kHash));
    EXPECT_EQ(map->data[1], 9u);
    ReleaseTexelIdMap(map);

    Put("pos", Words({2, 0x3f800000, 0, 0, 0x3f800000, 0, 0x40000000, 0, 0x3f800000}));
    ProbeSetPositions* positions = nullptr;
    ASSERT_TRUE(LoadProbeSetPositionsFile(positions, m_Folder.Path(), kHash));
    ASSERT_EQ(positions->positions.size(), 2u);
    EXPECT_FLOAT_EQ(positions->positions[1].y, 2.0f);
    ReleaseProbeSetPositions(positions);
    Put("pos", Words({3, 0, 0, 0, 0}));
    EXPECT_FALSE(LoadProbeSetPositionsFile(positions, m_Folder.Path(), kHash)) << "fewer entries than the count";
}

TEST_F(GIDataFilesTest, BundleScenesFallBackToTheirLightmapsFolder)
{
    MemoryFileSystem archive("archive:/");
    GetFileSystem()->Mount(&archive);
    const std::string relative = GetGIFileRelativePath(kHash, "vis");
    const std::vector<uint8_t> bytes = Words({4, 0x01020304});
    {
        FileAccessor writer;
        ASSERT_TRUE(writer.OpenPath(("archive:/CAB-1/Scenes/Lightmaps/" + relative).c_str(), kFileWriteMode));
        uint64_t written = 0;
        ASSERT_TRUE(writer.Write(bytes.size(), bytes.data(), &written));
    }
    void* visibility = nullptr;
    EXPECT_TRUE(LoadVisibilityFile(visibility, "archive:/CAB-1/Scenes/GI/Level", kHash));
    ASSERT_NE(visibility, nullptr);
    EXPECT_EQ(Enlighten::GetVisibilityDataLength(visibility), 4u);
    Enlighten::FreeVisibilityData(visibility);
    // A folder on the local disk has no such fallback.
    EXPECT_FALSE(LoadVisibilityFile(visibility, m_Folder.Path() + "/GI/Level", kHash));
    GetFileSystem()->Unmount(&archive);
}
