/*
 * Writes GI data files into a temporary folder and checks what the loaders make of them: the
 * object they return, or the refusal and its log message. The bytes come either from small
 * builders, which put a file together word by word, or from one tiny scene baked once for the
 * whole damage suite. Each file lies under a path made from its hash and extension, and the
 * loaders find it again by the same two values. The damage tests copy a baked file, change a few
 * bytes at offsets worked out from the file's own sizes, and expect the load to fail. Loaded
 * objects are handed back through the release function of their kind.
 */
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/MemoryFileSystem.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Tests/Runtime/GI/GITestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <span>

namespace
{
// The first two hex digits also name the folder, which is why the expected paths below start with
// 0a/.
const Hash128 kHash = StringToHash128("0a1b2c3d4e5f60718293a4b5c6d7e8f9");

// Lays 32-bit words out as file bytes in the machine's own byte order. Floats are passed as their
// bit patterns: 0x3f800000 is 1.0 and 0x40000000 is 2.0.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.begin(), bytes.size());
    return bytes;
}

// A radiosity core of clusters grey clusters without form factors, a 1 x clusters
// output whose texels each show their own cluster, and the bake info.
std::vector<uint8_t> CoreFile(int32_t clusters, uint32_t version = Enlighten::kRadSystemCoreVersion)
{
    Enlighten::RadSystemCore core;
    Enlighten::RadSystemHeader header;
    // With no clusters the output is 0 x 0, so the header promises no texels either.
    header.outputWidth = clusters > 0 ? 1 : 0;
    header.outputHeight = clusters;
    header.clusterCount = clusters;
    std::memcpy(core.m_Header, &header, sizeof(header));
    std::vector<Enlighten::Cluster> cells(size_t(clusters), Enlighten::Cluster{{0, 0, 0}, 1, {0, 1, 0}, 0,
                                                                                {0.5f, 0.5f, 0.5f}, 0, {0, 0, 0}, 0});
    // The clusters are followed by clusters + 1 row offsets. They stay 0, so each row starts and
    // ends at 0 and holds no form factor. Two clusters take 2 * 64 + 3 * 4 = 140 bytes.
    std::vector<uint8_t> block(cells.size() * sizeof(Enlighten::Cluster) + (cells.size() + 1) * 4, 0);
    if (!cells.empty()) // a core of no clusters has no cells to copy (and no pointer to them)
        std::memcpy(block.data(), cells.data(), cells.size() * sizeof(Enlighten::Cluster));
    std::vector<Enlighten::TexelWeights> texels(static_cast<size_t>(clusters));
    std::vector<uint32_t> bakeInfo(size_t(clusters), 0);
    // Texel i puts its whole weight on cluster i. The three other slots name no cluster and weigh
    // 0, so the weights sum to 1.
    for (int32_t i = 0; i < clusters; ++i)
        texels[size_t(i)] = Enlighten::TexelWeights{{uint32_t(i), Enlighten::kNoCluster, Enlighten::kNoCluster,
                                                     Enlighten::kNoCluster},
                                                    {1, 0, 0, 0}};
    Enlighten::SetBlockData(core.m_Blocks[0], 1, block.data(), int32_t(block.size()));
    Enlighten::SetBlockData(core.m_Blocks[1], 2, texels.data(), int32_t(texels.size() * sizeof(texels[0])));
    Enlighten::SetBlockData(core.m_Blocks[2], 3, bakeInfo.data(), int32_t(bakeInfo.size() * 4));
    std::vector<uint8_t> bytes = StreamBytes([&](Geo::IGeoStream& s) { Enlighten::WriteRadSystemCore(core, s); });
    // The version is patched in the finished bytes, right behind the 4-byte magic, so a test can
    // ask for a version the writer would not produce.
    std::memcpy(bytes.data() + 4, &version, 4);
    // The blocks are emptied only now, after the core has been written out to bytes.
    for (auto& each : core.m_Blocks)
        Enlighten::SetBlockData(each, 0, nullptr, 0);
    return bytes;
}

// Each test gets its own folder and log, because a new fixture object is made for every test.
// Counts of log messages therefore start at zero.
class GIDataFilesTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureGIFileSystem(); }
    // The file is stored under kHash, so a second call with the same extension replaces what the
    // next load reads.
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
    // -1 stands for the default and gives the same name as 5; the numbers without a name of their
    // own give nil.
    const std::pair<int32_t, const char*> platforms[] = {{-1, "neo"}, {0, "ref"}, {1, "sse"}, {2, "nil"},
                                                         {4, "nil"}, {5, "neo"}, {6, "nil"}};
    for (const auto& [platform, name] : platforms)
        EXPECT_STREQ(GetGIPlatformName(platform), name) << platform;
    EXPECT_STREQ(GetRadSystemCorePlatformName(nullptr), "ref");
    Enlighten::RadSystemCore core;
    // The name follows the platform of the first block; the other blocks are not set here.
    core.m_Blocks[0].m_Platform = 1;
    EXPECT_STREQ(GetRadSystemCorePlatformName(&core), "sse");
    core.m_Blocks[0].m_Platform = 9;
    EXPECT_STREQ(GetRadSystemCorePlatformName(&core), "nil");
}

TEST_F(GIDataFilesTest, MissingFileLogsTheRelativePath)
{
    // The value 1 is a marker that is compared but never dereferenced. It shows that a file that
    // cannot be opened leaves the caller's pointer alone, whereas a file that opens but is refused
    // sets it to null, as the version case in the next test expects.
    Enlighten::RadSystemCore* core = reinterpret_cast<Enlighten::RadSystemCore*>(uintptr_t(1));
    EXPECT_FALSE(LoadRadSystemCoreFile(core, m_Folder.Path(), kHash));
    EXPECT_EQ(core, reinterpret_cast<Enlighten::RadSystemCore*>(uintptr_t(1))) << "left untouched";
    EXPECT_TRUE(m_Log.Contains("Failed opening GI file: '0a/0a1b2c3d4e5f60718293a4b5c6d7e8f9.rsc.neo'."));
}

TEST_F(GIDataFilesTest, ContainerHeaderFaultsAndTheSkippedLastBlock)
{
    // The engine reads mask 4: block 2 is skipped by its length, block 1 kept.
    Put(GetGIPlatformExtension("rsc"), CoreFile(2));
    Enlighten::RadSystemCore* core = nullptr;
    ASSERT_TRUE(LoadRadSystemCoreFile(core, m_Folder.Path(), kHash));
    // Two clusters and three row offsets make 140 bytes; two texels of 32 bytes make 64.
    EXPECT_EQ(core->m_Blocks[0].m_Length, 2 * 64 + 3 * 4);
    EXPECT_EQ(core->m_Blocks[1].m_Length, 2 * 32);
    EXPECT_EQ(core->m_Blocks[2].m_DataStart, nullptr);
    EXPECT_EQ(core->m_Blocks[2].m_Length, 0);
    Enlighten::FreeRadSystemCore(core);

    // A zero-length block has no data.
    Put(GetGIPlatformExtension("rsc"), CoreFile(0));
    ASSERT_TRUE(LoadRadSystemCoreFile(core, m_Folder.Path(), kHash));
    EXPECT_EQ(core->m_Blocks[1].m_DataStart, nullptr);
    Enlighten::FreeRadSystemCore(core);
    // Neither the skipped block nor the empty core may log anything. This has to be checked before
    // the cases below add their messages.
    EXPECT_EQ(m_Log.Count(), 0u);

    // Wrong version: no object, no reader message, the loader's warning.
    Put(GetGIPlatformExtension("rsc"), CoreFile(1, 36));
    EXPECT_FALSE(LoadRadSystemCoreFile(core, m_Folder.Path(), kHash));
    EXPECT_EQ(core, nullptr);
    EXPECT_FALSE(m_Log.Contains("invalid data format"));
    EXPECT_TRUE(m_Log.Contains("Failed reading from: '0a/0a1b2c3d4e5f60718293a4b5c6d7e8f9.rsc.neo'."));

    // Wrong magic.
    m_Log.Clear();
    std::vector<uint8_t> bytes = CoreFile(1);
    // Flipping all bits of the byte makes it differ from the right one, whatever that is.
    bytes[0] ^= 0xff;
    Put(GetGIPlatformExtension("rsc"), bytes);
    EXPECT_FALSE(LoadRadSystemCoreFile(core, m_Folder.Path(), kHash));
    EXPECT_TRUE(m_Log.Contains("ReadRadSystemCore failed : invalid data format"));
}

TEST_F(GIDataFilesTest, LengthsThatClaimMoreThanTheFileFailTheReader)
{
    // A block length past the end of the file, a negative one, a "vis" length, an
    // "ecm" size whose product overflows 32 bits, a "pos" count.
    std::vector<uint8_t> core = CoreFile(1);
    // Magic and version take 8 bytes and the header 48. The first block's type and platform share
    // the next 4, which puts its length at offset 60.
    const size_t firstLength = 8 + 48 + 4;
    const int32_t huge = 0x7ffffff0, negative = -4;
    std::memcpy(core.data() + firstLength, &huge, 4);
    Put(GetGIPlatformExtension("rsc"), core);
    Enlighten::RadSystemCore* loaded = nullptr;
    EXPECT_FALSE(LoadRadSystemCoreFile(loaded, m_Folder.Path(), kHash));
    EXPECT_TRUE(m_Log.Contains("ReadRadSystemCore failed : corrupt data"));
    // This overwrites the same four bytes, so the negative length is again the only damage.
    std::memcpy(core.data() + firstLength, &negative, 4);
    Put(GetGIPlatformExtension("rsc"), core);
    EXPECT_FALSE(LoadRadSystemCoreFile(loaded, m_Folder.Path(), kHash));

    // The length claims 1000 bytes, but only 8 follow.
    Put("vis", Words({1000, 1, 2}));
    void* visibility = nullptr;
    EXPECT_FALSE(LoadVisibilityFile(visibility, m_Folder.Path(), kHash));

    // 0x10000 * 0x10001 is 2^32 + 0x10000, which 32 bits would cut down to 0x10000. Only one
    // identifier follows.
    Put("ecm", Words({0x10000, 0x10001, 7}));
    TexelIdMap* map = nullptr;
    EXPECT_FALSE(LoadTexelIdMapFile(map, m_Folder.Path(), kHash));

    // 0x40000000 entries of 16 bytes are 2^34 bytes, which is 0 in 32 bits, so a size worked out
    // that way would seem to fit the single entry that follows.
    Put("pos", Words({0x40000000, 0, 0, 0, 0}));
    ProbeSetPositions* positions = nullptr;
    EXPECT_FALSE(LoadProbeSetPositionsFile(positions, m_Folder.Path(), kHash));
    // Two core files and one each of vis, ecm and pos.
    EXPECT_EQ(m_Log.CountContaining("Failed reading from:"), 5u);
}

TEST_F(GIDataFilesTest, EngineKindsRead)
{
    Put("ecm", Words({0, 5}));
    TexelIdMap* map = nullptr;
    ASSERT_TRUE(LoadTexelIdMapFile(map, m_Folder.Path(), kHash)) << "width 0 is an empty map";
    EXPECT_EQ(map->data, nullptr);
    ReleaseTexelIdMap(map);

    // Width 2 and height 1, then the two identifiers.
    Put("ecm", Words({2, 1, 7, 9}));
    ASSERT_TRUE(LoadTexelIdMapFile(map, m_Folder.Path(), kHash));
    EXPECT_EQ(map->data[1], 9u);
    ReleaseTexelIdMap(map);

    // A count of 2, then four words per position: (1, 0, 0) and (0, 2, 0), each followed by 1.0.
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
    // The archive lives on the stack while the file system refers to it, so it is unmounted at the
    // end of the test, before it is destroyed.
    MemoryFileSystem archive("archive:/");
    GetFileSystem()->Mount(&archive);
    const std::string relative = GetGIFileRelativePath(kHash, "vis");
    // One cluster's sky transfer: nine floats.
    const std::vector<uint8_t> bytes = Words({36, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    {
        // The inner scope ends the writer's life before the loader opens the same file.
        FileAccessor writer;
        ASSERT_TRUE(writer.OpenPath(("archive:/CAB-1/Scenes/Lightmaps/" + relative).c_str(), kFileWriteMode));
        uint64_t written = 0;
        ASSERT_TRUE(writer.Write(bytes.size(), bytes.data(), &written));
    }
    // The folder asked for is Scenes/GI/Level, where nothing was written. The file is found in
    // Scenes/Lightmaps, so the last two folder names give way to Lightmaps.
    void* visibility = nullptr;
    EXPECT_TRUE(LoadVisibilityFile(visibility, "archive:/CAB-1/Scenes/GI/Level", kHash));
    ASSERT_NE(visibility, nullptr);
    EXPECT_EQ(Enlighten::GetVisibilityDataLength(visibility), 36u);
    Enlighten::FreeVisibilityData(visibility);
    // A folder on the local disk has no such fallback.
    EXPECT_FALSE(LoadVisibilityFile(visibility, m_Folder.Path() + "/GI/Level", kHash));
    GetFileSystem()->Unmount(&archive);
}

namespace
{
// An open corner (a floor and a wall, the sky above) with two probes: every kind
// of GI file with form factors, sky transfer and probe weights to damage.
constexpr char kCorner[] = "density 2\nrays 16\nprobe-rays 16\n"
                           "quad origin -1 0 -1 u 0 0 2 v 2 0 0 albedo 0.5 0.5 0.5 system 0 atlas 0\n"
                           "quad origin -1 0 -1 u 2 0 0 v 0 2 0 albedo 0.5 0.5 0.5 emission 1 1 1 system 0 atlas 0\n"
                           "probes min -0.5 0.5 0 max 0.5 0.5 0 count 2 1 1\n";

// Copies the bytes instead of casting the pointer, so the offset need not be aligned for T. The
// caller must keep offset + sizeof(T) within the vector, as nothing here checks it.
template <class T> T ReadAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// T comes from the argument, so the argument's type decides how many bytes are overwritten. That
// is why the callers write int32_t(1) or 1.5f to replace exactly one word. The offset must lie
// inside the file, as for ReadAt.
template <class T> void WriteAt(std::vector<uint8_t>& bytes, size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

// Where the parts of the baked files lie (EnlightenData.h and the kit's README):
// a container is magic, version, header, then blocks of type, platform, length, bytes.
constexpr size_t kRscClusters = 8 + 48 + 8;
size_t RscClusterCount(const std::vector<uint8_t>& rsc)
{
    return size_t(ReadAt<int32_t>(rsc, 8 + 24));
}
// The factors follow the 64-byte clusters and the row offsets, of which there is one more than
// there are clusters. With two clusters they start at 64 + 128 + 12 = 204.
size_t RscFactors(const std::vector<uint8_t>& rsc)
{
    return kRscClusters + RscClusterCount(rsc) * 64 + (RscClusterCount(rsc) + 1) * 4;
}
// The first factor of the first row with two or more.
size_t RscRowOfTwo(const std::vector<uint8_t>& rsc)
{
    const size_t rows = kRscClusters + RscClusterCount(rsc) * 64;
    for (size_t r = 0; r < RscClusterCount(rsc); ++r)
    {
        // Row r owns the factors from its own offset up to the next row's. Offsets 3 and 5 mean
        // two factors, the first of them 8 * 3 bytes into the list. Comparing with first + 2
        // avoids an unsigned subtraction.
        const uint32_t first = ReadAt<uint32_t>(rsc, rows + 4 * r), end = ReadAt<uint32_t>(rsc, rows + 4 * r + 4);
        if (end >= first + 2)
            return RscFactors(rsc) + 8 * first;
    }
    // 0 means that no such row exists. It cannot be a real result, since the factors lie behind
    // the header.
    return 0;
}
// Steps over the first block by its stored length, which sits 4 bytes before its data, and then
// over the 8-byte head of the second block.
size_t RscTexels(const std::vector<uint8_t>& rsc)
{
    return kRscClusters + size_t(ReadAt<int32_t>(rsc, kRscClusters - 4)) + 8;
}
// These three sums have the same shape: 8 bytes of magic and version, the file's own header, and
// the 8-byte head of the first block. The block's length is therefore found 4 bytes before the
// result.
constexpr size_t kIwsPoints = 8 + 16 + 8;
constexpr size_t kCawTexels = 8 + 16 + 8;
constexpr size_t kRpcSystems = 8 + 128 + 8;
// The second block opens with probes + 1 row offsets, and the result points behind them, at the
// first weight entry.
size_t RpcWeights(const std::vector<uint8_t>& rpc)
{
    const size_t probes = size_t(ReadAt<int32_t>(rpc, 8 + 16));
    return kRpcSystems + size_t(ReadAt<int32_t>(rpc, kRpcSystems - 4)) + 8 + (probes + 1) * 4;
}
// Goes through two block lengths to reach the third block. Its local weights is the start of the
// second block, row offsets included, and so lies before what RpcWeights returns.
size_t RpcSkyFractions(const std::vector<uint8_t>& rpc)
{
    const size_t weights = kRpcSystems + size_t(ReadAt<int32_t>(rpc, kRpcSystems - 4)) + 8;
    return weights + size_t(ReadAt<int32_t>(rpc, weights - 4)) + 8;
}

// A damage done to one baked file: what it is, the file's extension, whether the
// file is the probe set's (else the system's).
struct GIDamageCase
{
    const char* what;
    // The full extension with its platform suffix where the kind has one, since LoadKind compares
    // the whole string.
    std::string extension;
    bool probeSet;
    // Edits the bytes in place and may also change their number.
    std::function<void(std::vector<uint8_t>&)> damage;
};

// Adds one baked scene that all tests of the suite share. They only read it: each damage is done
// to a copy and written to a folder of its own, so no test sees another's damage.
class GIDataDamageTest : public GIDataFilesTest
{
protected:
    void ExpectEachDamageRefusedNamingTheFile(std::span<const GIDamageCase> cases);
    static void SetUpTestSuite()
    {
        // Runs before any fixture's SetUp, so the file system has to be made ready here as well,
        // ahead of the bake.
        EnsureGIFileSystem();
        s_Baked = new BakedScene;
        ASSERT_TRUE(BakeSceneText(kCorner, *s_Baked));
    }
    static void TearDownTestSuite()
    {
        delete s_Baked;
        s_Baked = nullptr;
    }
    static const Hash128& SystemHash() { return s_Baked->result.systems.at(0).hash; }
    static const Hash128& ProbeSetHash() { return s_Baked->result.probeSetHash; }
    static std::vector<uint8_t> Baked(const Hash128& hash, const std::string& extension)
    {
        return ReadBytesFile(s_Baked->Path() + "/" + GetGIFileRelativePath(hash, extension));
    }

    // A pointer, so that the scene lives from SetUpTestSuite to TearDownTestSuite and not until
    // the program exits.
    static inline BakedScene* s_Baked = nullptr;
};

// Loads the file of the extension as the engine does; whether it was accepted.
bool LoadKind(const std::string& extension, const std::string& folder, const Hash128& hash)
{
    // In each branch the object is released whether or not the load succeeded; only the loader's
    // answer is kept.
    if (extension == GetGIPlatformExtension("rsc"))
    {
        Enlighten::RadSystemCore* core = nullptr;
        const bool loaded = LoadRadSystemCoreFile(core, folder, hash);
        Enlighten::FreeRadSystemCore(core);
        return loaded;
    }
    if (extension == GetGIPlatformExtension("iws"))
    {
        Enlighten::InputWorkspace* workspace = nullptr;
        const bool loaded = LoadInputWorkspaceFile(workspace, folder, hash);
        Enlighten::FreeInputWorkspace(workspace);
        return loaded;
    }
    if (extension == GetGIPlatformExtension("rpc"))
    {
        Enlighten::RadProbeSetCore* core = nullptr;
        const bool loaded = LoadRadProbeSetCoreFile(core, folder, hash);
        Enlighten::FreeRadProbeSetCore(core);
        return loaded;
    }
    if (extension == "caw")
    {
        Enlighten::ClusterAlbedoWorkspaceMaterialData* data = nullptr;
        const bool loaded = LoadMaterialDataFile(data, folder, hash);
        Enlighten::FreeClusterAlbedoWorkspaceMaterialData(data);
        return loaded;
    }
    if (extension == "vis")
    {
        void* visibility = nullptr;
        const bool loaded = LoadVisibilityFile(visibility, folder, hash);
        Enlighten::FreeVisibilityData(visibility);
        return loaded;
    }
    if (extension == "rgb")
    {
        Geo::GeoRGBXTexture* texture = nullptr;
        const bool loaded = LoadRGBXTextureFile(texture, folder, hash);
        // Release is a member call here, so a null texture from a refused load has to be skipped.
        if (texture != nullptr)
            texture->Release();
        return loaded;
    }
    if (extension == "ecm")
    {
        TexelIdMap* map = nullptr;
        const bool loaded = LoadTexelIdMapFile(map, folder, hash);
        ReleaseTexelIdMap(map);
        return loaded;
    }
    // Any extension not matched above ends up here, so a misspelt one would be loaded as probe
    // positions.
    ProbeSetPositions* positions = nullptr;
    const bool loaded = LoadProbeSetPositionsFile(positions, folder, hash);
    ReleaseProbeSetPositions(positions);
    return loaded;
}
} // namespace

// Each case's file is read while whole, then refused once damaged, the engine's
// message naming it.
void GIDataDamageTest::ExpectEachDamageRefusedNamingTheFile(std::span<const GIDamageCase> cases)
{
    for (const GIDamageCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Hash128& hash = c.probeSet ? ProbeSetHash() : SystemHash();
        const std::vector<uint8_t> good = Baked(hash, c.extension);
        // A missing bake ends the whole loop, not just this case, because a fatal assertion
        // returns from the function.
        ASSERT_FALSE(good.empty());
        TemporaryFolder folder;
        const std::string relative = GetGIFileRelativePath(hash, c.extension);
        WriteBytesFile(folder.Path() + "/" + relative, good);
        // Loading the whole file first proves that path, hash and extension are right, so the
        // refusal below can only come from the damage.
        EXPECT_TRUE(LoadKind(c.extension, folder.Path(), hash)) << "the baked file is read";

        std::vector<uint8_t> damaged = good;
        c.damage(damaged);
        WriteBytesFile(folder.Path() + "/" + relative, damaged);
        // Clearing the log makes the count of 1 below belong to the damaged load alone.
        m_Log.Clear();
        EXPECT_FALSE(LoadKind(c.extension, folder.Path(), hash));
        EXPECT_EQ(m_Log.CountContaining("Failed reading from: '" + relative + "'."), 1u);
    }
}

TEST_F(GIDataDamageTest, ValuesNoLightCanHaveAreRefusedNamingTheFile)
{
    // The lambdas hold this by reference, which works because the cases are run before the test
    // returns.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::string rsc = GetGIPlatformExtension("rsc"), iws = GetGIPlatformExtension("iws"),
                      rpc = GetGIPlatformExtension("rpc");
    // Within a 64-byte cluster the position starts at 0, the area at 12, the normal at 16, the
    // albedo at 32 and the emission at 48. kRscClusters + 64 + 36 is thus the second albedo
    // component of the second cluster.
    const GIDamageCase cases[] = {
        {"albedo NaN", rsc, false, [&](auto& b) { WriteAt(b, kRscClusters + 32, nan); }},
        {"albedo above 1", rsc, false, [](auto& b) { WriteAt(b, kRscClusters + 64 + 36, 1.5f); }},
        {"negative emission", rsc, false, [](auto& b) { WriteAt(b, kRscClusters + 48, -1.0f); }},
        {"negative area", rsc, false, [](auto& b) { WriteAt(b, kRscClusters + 12, -2.0f); }},
        {"position infinite", rsc, false,
         [](auto& b) { WriteAt(b, kRscClusters + 4, std::numeric_limits<float>::infinity()); }},
        {"form factor above 1", rsc, false, [](auto& b) { WriteAt(b, RscFactors(b) + 4, 2.0f); }},
        {"form factor NaN", rsc, false, [&](auto& b) { WriteAt(b, RscFactors(b) + 4, nan); }},
        {"a row of factors above 1", rsc, false,
         [](auto& b) {
             // In a lambda this returns from the lambda only. The file would then stay whole, and
             // the refusal expected afterwards would fail too.
             ASSERT_NE(RscRowOfTwo(b), 0u);
             // A factor is 8 bytes with its value in the second word, so + 4 and + 12 are two
             // neighbours. 0.75 is allowed for each, but together they make 1.5, so only a check
             // of the row's sum can refuse them.
             WriteAt(b, RscRowOfTwo(b) + 4, 0.75f);
             WriteAt(b, RscRowOfTwo(b) + 12, 0.75f);
         }},
        {"texel weight NaN", rsc, false, [&](auto& b) { WriteAt(b, RscTexels(b) + 16, nan); }},
        {"texel weights summing to 2", rsc, false,
         [](auto& b) {
             // The weights start behind the texel's four 4-byte cluster numbers.
             WriteAt(b, RscTexels(b) + 16, 1.0f);
             WriteAt(b, RscTexels(b) + 20, 1.0f);
         }},
        {"output wider than 4096", rsc, false, [](auto& b) { WriteAt(b, 8 + 16, int32_t(5000)); }},
        {"input point NaN", iws, false, [&](auto& b) { WriteAt(b, kIwsPoints + 16, nan); }},
        {"input point of no cluster", iws, false, [](auto& b) { WriteAt(b, kIwsPoints + 24, uint32_t(100000)); }},
        {"texel of no cluster", "caw", false, [](auto& b) { WriteAt(b, kCawTexels, int32_t(100000)); }},
        {"cluster texel count off by one", "caw", false,
         [](auto& b) {
             const size_t texels = size_t(ReadAt<int32_t>(b, 8)) * size_t(ReadAt<int32_t>(b, 12));
             // The counts are the second block, behind 4 bytes per texel and an 8-byte block head.
             // Adding 1 to the first makes it disagree with the texels that name that cluster.
             const size_t counts = kCawTexels + texels * 4 + 8;
             WriteAt(b, counts, ReadAt<uint32_t>(b, counts) + 1);
         }},
        {"texel of no material", "caw", false,
         [](auto& b) {
             const size_t texels = size_t(ReadAt<int32_t>(b, 8)) * size_t(ReadAt<int32_t>(b, 12));
             const size_t clusters = size_t(ReadAt<int32_t>(b, 16));
             // Writes the material count itself as a texel's material. With 3 materials the valid
             // numbers are 0 to 2, so 3 is the first one out of range.
             WriteAt(b, kCawTexels + texels * 4 + 8 + clusters * 4 + 8, int32_t(ReadAt<int32_t>(b, 20)));
         }},
        {"more materials than their IDs", "caw", false,
         [](auto& b) { WriteAt(b, 20, ReadAt<int32_t>(b, 20) + 1); }},
        {"sky transfer NaN", "vis", false, [&](auto& b) { WriteAt(b, 4 + 8, nan); }},
        {"sky transfer of 1e9", "vis", false, [](auto& b) { WriteAt(b, 4, 1e9f); }},
        {"sky transfer cut inside a cluster", "vis", false,
         [](auto& b) {
             // The stored length and the file shrink by the same 4 bytes, so they still agree.
             // What gives the damage away is that the length is no longer a multiple of 36, the
             // nine floats of a cluster.
             WriteAt(b, 0, ReadAt<int32_t>(b, 0) - 4);
             b.resize(b.size() - 4);
         }},
        {"probe weight NaN", rpc, true, [&](auto& b) { WriteAt(b, RpcWeights(b) + 8, nan); }},
        {"probe sky fraction 2", rpc, true, [](auto& b) { WriteAt(b, RpcSkyFractions(b), 2.0f); }},
        {"probe position NaN", "pos", true, [&](auto& b) { WriteAt(b, 4 + 16 + 4, nan); }},
    };
    ExpectEachDamageRefusedNamingTheFile(cases);
}

// What the files' own layout fixes besides the values: each file ends where its
// sizes say, reserved words are 0, normals are unit vectors and probe positions
// points. A damaged size or word that would still read is refused.
TEST_F(GIDataDamageTest, SizesAndWordsTheLayoutFixesAreRefusedNamingTheFile)
{
    const std::string rsc = GetGIPlatformExtension("rsc"), iws = GetGIPlatformExtension("iws"),
                      rpc = GetGIPlatformExtension("rpc");
    // The added bytes are zeros behind a file that is otherwise whole, so its length is all that
    // is wrong.
    const auto appendWord = [](std::vector<uint8_t>& b) { b.insert(b.end(), {0, 0, 0, 0}); };
    const GIDamageCase cases[] = {
        {"a word after the core", rsc, false, appendWord},
        {"a word after the input workspace", iws, false, appendWord},
        {"a word after the material data", "caw", false, appendWord},
        {"a word after the sky transfer", "vis", false, appendWord},
        {"a word after the RGBX texture", "rgb", false, appendWord},
        {"a word after the texel identifiers", "ecm", false, appendWord},
        {"a word after the probe-set core", rpc, true, appendWord},
        {"a word after the probe positions", "pos", true, appendWord},
        {"a reserved word of the core", rsc, false, [](auto& b) { WriteAt(b, 8 + 32 + 8, int32_t(1)); }},
        {"a reserved word of the input workspace", iws, false, [](auto& b) { WriteAt(b, 8 + 12, int32_t(-1)); }},
        {"a reserved word of the probe-set core", rpc, true, [](auto& b) { WriteAt(b, 8 + 28 + 40, int32_t(2)); }},
        {"a cluster normal of length 0.6", rsc, false,
         [](auto& b) {
             // Scaling the three components alike keeps the direction and changes only the length,
             // from 1 to 0.6.
             for (int k = 0; k < 3; ++k)
                 WriteAt(b, kRscClusters + 16 + 4 * k, ReadAt<float>(b, kRscClusters + 16 + 4 * k) * 0.6f);
         }},
        {"an input point's normal of length 2", iws, false,
         [](auto& b) {
             // A point's normal takes the bytes from 12 to 23, right before its cluster number at
             // 24.
             for (int k = 0; k < 3; ++k)
                 WriteAt(b, kIwsPoints + 12 + 4 * k, ReadAt<float>(b, kIwsPoints + 12 + 4 * k) * 2.0f);
         }},
        {"a probe position whose fourth word is 0", "pos", true, [](auto& b) { WriteAt(b, 4 + 12, 0.0f); }},
        {"the RGBX form one word longer than the file", "rgb", false,
         [](auto& b) { WriteAt(b, 4, ReadAt<uint32_t>(b, 4) + 4); }},
        {"a reserved word of the RGBX body", "rgb", false, [](auto& b) { WriteAt(b, 40, int32_t(7)); }},
        {"texel identifiers one row short of their size", "ecm", false,
         [](auto& b) { WriteAt(b, 4, ReadAt<int32_t>(b, 4) - 1); }},
    };
    ExpectEachDamageRefusedNamingTheFile(cases);
}

// Material data written before the per-texel materials (two blocks, the header's
// last word unused) still read: the same clusters, no materials.
TEST_F(GIDataDamageTest, MaterialDataOfTheLayoutWithoutMaterialsReadsWithNone)
{
    const Hash128& hash = SystemHash();
    const std::vector<uint8_t> current = Baked(hash, "caw");
    ASSERT_FALSE(current.empty());
    // Without materials in the baked file, the count of 0 expected below would prove nothing.
    ASSERT_GT(ReadAt<int32_t>(current, 20), 0) << "the baked data name materials";
    const size_t texels = size_t(ReadAt<int32_t>(current, 8)) * size_t(ReadAt<int32_t>(current, 12));
    const size_t clusters = size_t(ReadAt<int32_t>(current, 16));
    // The end of the second block: the texel map, the next block's 8-byte head and one count per
    // cluster. Cutting there drops the material blocks.
    const size_t twoBlocks = kCawTexels + texels * 4 + 8 + clusters * 4;

    std::vector<uint8_t> older(current.begin(), current.begin() + ptrdiff_t(twoBlocks));
    WriteAt(older, 4, uint32_t(12));
    WriteAt(older, 20, int32_t(7)); // the unused word, whatever it held
    TemporaryFolder folder;
    WriteBytesFile(folder.Path() + "/" + GetGIFileRelativePath(hash, "caw"), older);
    Enlighten::ClusterAlbedoWorkspaceMaterialData* data = nullptr;
    ASSERT_TRUE(LoadMaterialDataFile(data, folder.Path(), hash));
    Enlighten::AlbedoWorkspaceHeader header;
    std::memcpy(&header, data->m_Header, sizeof(header));
    EXPECT_EQ(header.clusterCount, int32_t(clusters));
    // The 7 written above must not come through as a material count, and the two blocks the file
    // lacks must come out empty.
    EXPECT_EQ(header.materialCount, 0);
    EXPECT_EQ(data->m_Blocks[0].m_Length, int32_t(texels * 4));
    EXPECT_EQ(data->m_Blocks[2].m_DataStart, nullptr);
    EXPECT_EQ(data->m_Blocks[3].m_Length, 0);
    Enlighten::FreeClusterAlbedoWorkspaceMaterialData(data);

    // A version neither layout has is still refused.
    WriteAt(older, 4, uint32_t(11));
    // Only the version differs from the file just accepted, so it alone explains the refusal.
    WriteBytesFile(folder.Path() + "/" + GetGIFileRelativePath(hash, "caw"), older);
    EXPECT_FALSE(LoadKind("caw", folder.Path(), hash));
}
