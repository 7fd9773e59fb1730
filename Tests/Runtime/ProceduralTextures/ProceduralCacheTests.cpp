/*
 * Checks the disk cache of generated texture outputs by storing one small image, reading or
 * altering its file, and restoring it. Store and Restore work on the fixture's state, whose
 * loading mode and flags decide whether the cache is used at all. The flag that a store sets makes
 * a later store do nothing, so tests that need a second file clear it first. The store leaves
 * images to its caller to free, and restored ones are freed in TearDown.
 */
#include "Runtime/Files/Compression.h"
#include "Runtime/ProceduralTextures/ProceduralCache.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/ProceduralTextures/ProceduralTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
std::vector<uint8_t> ReadFile(const std::string& path)
{
    // A missing file gives an empty vector, which is why the tests that read header fields first
    // check for 20 bytes.
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

template <class T> void Put(std::vector<uint8_t>& bytes, size_t offset, T value)
{
    // memcpy allows any offset, aligned or not, but does not grow the vector: offset + sizeof(T)
    // must lie within it.
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

// An RGBA image of w x h with the full chain and a recognisable pattern.
SubstanceOutputImage MakeImage(uint16_t width, uint16_t height, uint8_t mips)
{
    SubstanceOutputImage image;
    image.width = width;
    image.height = height;
    image.mipCount = mips;
    image.auxiliary = 7;
    const uint32_t size = GetSubstanceOutputChainSize(width, height, 0, mips);
    image.data = SubstanceSystem::OnMalloc(size, 16);
    // The pattern depends on the index alone, so a second call with the same size gives the same
    // bytes to compare against. Byte 13 is 91 + 1 = 92.
    for (uint32_t i = 0; i < size; ++i)
        static_cast<uint8_t*>(image.data)[i] = uint8_t(i * 7 + i / 13);
    return image;
}

class ProceduralCacheTest : public ProceduralTest
{
protected:
    void SetUp() override
    {
        ProceduralTest::SetUp();
        state.loadingMode = kSubstanceLoadCached;
        state.hash = Hash128(0x0102030405060708ull, 0x1112131415161718ull);
        ProceduralOutputInfo output;
        output.instanceID = 42;
        // The upper half, 1234, names the cache file; the 42 above keys the output maps.
        output.substanceTextureUID = uint64_t(1234) << 32 | 99;
        output.requestedFormat = kTexFormatRGBA32;
        state.outputs.push_back(output);
        folder = GetSubstanceCacheFolder(state);
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override
    {
        for (auto& [id, image] : restored)
            FreeSubstanceOutputImage(image);
        ProceduralTest::TearDown();
    }

    // Stores one 8 x 4 image with the full chain through the batch store.
    std::string Store()
    {
        SubstanceOutputMap generated{{42, MakeImage(8, 4, 0)}};
        SaveOutputsToSubstanceCache(state, generated, {});
        FreeSubstanceOutputImage(generated[42]);
        return folder + "/1234.cache";
    }
    bool Restore()
    {
        std::set<uint32_t> uids;
        return LoadOutputsFromSubstanceCache(state, uids, restored);
    }

    ProceduralMaterialState state;
    std::string folder;
    SubstanceOutputMap restored;
};
} // namespace

TEST(ProceduralCacheNames, FolderNamesWriteEveryByteAsThreeDigits)
{
    Hash128 zero;
    // 16 bytes at three digits each make 48.
    EXPECT_EQ(GetSubstanceCacheFolderName(zero), std::string(48, '0'));
    Hash128 full;
    std::memset(full.bytes, 255, 16);
    EXPECT_EQ(GetSubstanceCacheFolderName(full).size(), 48u);
    // Bytes 1, 23 and 12, 3 once met in "123..."; they no longer share a folder.
    Hash128 a, b;
    a.bytes[0] = 1, a.bytes[1] = 23;
    b.bytes[0] = 12, b.bytes[1] = 3;
    EXPECT_NE(GetSubstanceCacheFolderName(a), GetSubstanceCacheFolderName(b));
    EXPECT_EQ(GetSubstanceCacheFolderName(a).substr(0, 6), "001023");
    ProceduralOutputInfo output;
    // Beyond the signed 32-bit range, so a signed conversion would print a negative name.
    output.substanceTextureUID = uint64_t(4000000000u) << 32 | 5;
    EXPECT_EQ(GetSubstanceCacheFileName(output), "4000000000.cache");
}

TEST_F(ProceduralCacheTest, StoredOutputIsRestoredByteForByte)
{
    const std::string path = Store();
    EXPECT_TRUE(state.flags & kSubstanceOutputsCached);
    const std::vector<uint8_t> file = ReadFile(path);
    ASSERT_GE(file.size(), 20u);
    uint32_t magic, compressed, size;
    // The header as used here: magic at 0, mip count at byte 10, compressed size C at 12,
    // uncompressed size U at 16, data from 20. The 8 x 4 chain is 32 + 8 + 2 + 1 = 43 pixels, so U
    // is 172 bytes.
    std::memcpy(&magic, file.data(), 4);
    std::memcpy(&compressed, file.data() + 12, 4);
    std::memcpy(&size, file.data() + 16, 4);
    EXPECT_EQ(magic, 0xF0000D01u);
    EXPECT_EQ(file[10], 0) << "a mip count of 0 is stored as delivered";
    EXPECT_EQ(size, (32u + 8u + 2u + 1u) * 4u) << "U covers the full chain";
    EXPECT_EQ(file.size(), compressed + 20u);

    ASSERT_TRUE(Restore());
    SubstanceOutputImage expected = MakeImage(8, 4, 0);
    ASSERT_EQ(restored.count(42), 1u);
    const SubstanceOutputImage& image = restored[42];
    EXPECT_EQ(image.width, 8);
    EXPECT_EQ(image.height, 4);
    EXPECT_EQ(image.auxiliary, 7);
    EXPECT_EQ(image.mipCount, 0);
    EXPECT_EQ(std::memcmp(image.data, expected.data, size), 0);
    FreeSubstanceOutputImage(expected);
}

TEST_F(ProceduralCacheTest, DamagedFilesAreDroppedAndLeaveNoEntry)
{
    // Each case starts from a freshly stored file. Some damage keeps the other fields consistent,
    // to reach one particular check: 20 bytes with C = 0 still satisfies size = C + 20, so it is
    // the zero that must be refused. A mip count of 1 needs U = 128, while the file says 172.
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"compressed size 0 at exactly 20 bytes", [](std::vector<uint8_t>& f) { f.resize(20); Put<uint32_t>(f, 12, 0); }},
        {"one byte beyond C + 20", [](std::vector<uint8_t>& f) { f.push_back(0); }},
        {"wrong magic", [](std::vector<uint8_t>& f) { f[0] ^= 1; }},
        {"U not the chain of the stored size", [](std::vector<uint8_t>& f) { Put<uint32_t>(f, 16, 0x7FFFFFF0u); }},
        {"U of another mip count", [](std::vector<uint8_t>& f) { f[10] = 1; }},
        {"more mips than 8 x 4 has", [](std::vector<uint8_t>& f) { f[10] = 40; }},
        {"65535 x 65535, whose chain passes 32 bits", [](std::vector<uint8_t>& f) {
             // The true size, 17179344900 bytes, does not fit in 32 bits. U gets the wrapped value
             // 4294443012, which a 32-bit calculation would match, so the file is refused only if
             // the size is worked out without wrapping.
             Put<uint16_t>(f, 4, 65535);
             Put<uint16_t>(f, 6, 65535);
             f[10] = 1;
             Put<uint32_t>(f, 16, 65535u * 65535u * 4u);
         }},
        {"unknown pixel format", [](std::vector<uint8_t>& f) { f[8] = 3; }},
        {"the header's zero byte set", [](std::vector<uint8_t>& f) { f[11] = 1; }},
        {"LZ4 block cut short", [](std::vector<uint8_t>& f) {
             // C is lowered along with the file, so size = C + 20 still holds and the cut has to
             // be noticed in the compressed data.
             f.resize(f.size() - 3);
             Put<uint32_t>(f, 12, uint32_t(f.size() - 20));
         }},
    };
    for (const Case& c : cases)
    {
        // Without this the second round would store nothing and have no file to damage.
        state.flags &= ~uint32_t(kSubstanceOutputsCached);
        const std::string path = Store();
        std::vector<uint8_t> file = ReadFile(path);
        c.damage(file);
        WriteFile(path, file);
        LogCapture log;
        EXPECT_FALSE(Restore()) << c.what;
        EXPECT_EQ(restored.count(42), 0u) << c.what;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
        EXPECT_EQ(log.CountContaining("The procedural cache file '" + path + "' is damaged"), 1u) << c.what;
        // The only file is gone, so the folder goes too.
        EXPECT_FALSE(std::filesystem::exists(folder)) << c.what;
        // The folder went with its last file, so it is asked for again before the next Store.
        folder = GetSubstanceCacheFolder(state);
    }
}

TEST_F(ProceduralCacheTest, StoringIsOncePerInputStateAndSkipsRestoredOutputs)
{
    const std::string path = Store();
    std::filesystem::remove(path);
    // The flag from the first store is still set.
    Store();
    EXPECT_FALSE(std::filesystem::exists(path)) << "the second store writes nothing";

    state.flags &= ~uint32_t(kSubstanceOutputsCached);
    SubstanceOutputMap generated{{42, MakeImage(8, 4, 0)}};
    // 1234 is listed as already restored, so its output is skipped although the flag is clear.
    SaveOutputsToSubstanceCache(state, generated, {1234});
    FreeSubstanceOutputImage(generated[42]);
    EXPECT_FALSE(std::filesystem::exists(path)) << "a restored output is not stored again";

    // An input change makes the stored files stale: neither read nor written.
    state.flags = kSubstanceInputChangedSinceCache;
    // The assignment also dropped the cached flag, so the stale flag alone holds this store back.
    Store();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(Restore());
    // Loading modes without the cache neither.
    state.flags = 0;
    state.loadingMode = kSubstanceLoadGenerate;
    Store();
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ProceduralCacheTest, SizeFollowsTheDeliveredFormatNotTheRequestedOne)
{
    // The output asks for PVRTC; the engine delivered RGBA (code 0).
    state.outputs[0].requestedFormat = kTexFormatPVRTC_RGBA_4bpp;
    const std::string path = Store();
    const std::vector<uint8_t> file = ReadFile(path);
    ASSERT_GE(file.size(), 20u);
    uint32_t size;
    std::memcpy(&size, file.data() + 16, 4);
    // 43 RGBA pixels again, 172 bytes, whatever format the output asked for.
    EXPECT_EQ(size, CalculateMipChainSize(8, 4, kTexFormatRGBA32, CalculateMipMapCount(8, 4, 1)));
    EXPECT_TRUE(Restore());
}
