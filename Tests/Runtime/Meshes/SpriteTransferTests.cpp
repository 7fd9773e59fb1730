// The stored sprite: its byte layout, both byte orders, the first stored vertex
// form, references, and stored meshes that do not hold together.

#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Tests/Runtime/Meshes/SpriteTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// True only when the reader did not fail and ended exactly at the last byte, so a layout that
// reads too little also counts as a failure.
template <class Reader> bool ReadSpriteBytes(const std::vector<uint8_t>& bytes, Sprite& sprite)
{
    MemoryCacheReader source(bytes.data(), bytes.size(), 64);
    Reader transfer(0);
    transfer.GetCursor().Init(source, 0, bytes.size());
    if constexpr (Reader::kSwapsBytes)
        sprite.TransferSwappedRead(transfer);
    else
        sprite.TransferRead(transfer);
    return !transfer.GetCursor().HasFailed() && transfer.GetCursor().End() == bytes.size();
}

template <class T> T ReadAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    // Copied out because the offset need not suit the alignment of T.
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Offsets in the stream of a sprite with an empty name.
constexpr size_t kRenderDataOffset = 56, kVerticesOffset = kRenderDataOffset + 24;
} // namespace

class SpriteTransferTest : public SpriteTest
{
protected:
    // Gives a quad of four vertices whose indices are replaced by the given ones. No awake
    // follows, so index lists that an awake would refuse can be stored too. The rectangles and the
    // border hold different numbers, which makes a field read from the wrong place stand out.
    Sprite* NewTriangleSprite(std::vector<uint16_t> indices)
    {
        Sprite* sprite = NewSprite();
        sprite->Initialize(nullptr, Rectf{1, 2, 3, 4}, Vector2f{0.5f, 0.5f}, 0, kSpriteMeshFullRect, Vector4f{5, 6, 7, 8}, 50, -1);
        SharedSpriteRenderData& shared = *sprite->GetRenderData().GetSharedData();
        shared.indices.assign(indices.begin(), indices.end());
        sprite->GetRenderData().textureRect = Rectf{9, 10, 11, 12};
        return sprite;
    }
};

TEST_F(SpriteTransferTest, IndicesArePaddedToFourBytes)
{
    struct Case
    {
        std::vector<uint16_t> indices;
        size_t padding;
    };
    const Case cases[] = {{{0, 1, 2}, 2}, {{0, 1, 2, 2, 1, 3}, 0}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.indices.size());
        const std::vector<uint8_t> bytes = WriteObjectBytes(*NewTriangleSprite(test.indices), 0);
        // An array is its length in four bytes and then its elements. Past the length of the
        // vertices come four positions of 12 bytes, which puts the index count at 80 + 4 + 48 =
        // 132.
        const size_t indicesAt = kVerticesOffset + 4 + 4 * 12;
        EXPECT_EQ(ReadAt<int32_t>(bytes, indicesAt), int32_t(test.indices.size()));
        // Three indices take 6 bytes and need 2 more to end on a multiple of four: 132 + 4 + 6 + 2
        // = 144. Six take 12 and need none, giving 148.
        const size_t textureRectAt = indicesAt + 4 + test.indices.size() * 2 + test.padding;
        EXPECT_EQ(ReadAt<float>(bytes, textureRectAt), 9.0f);
        EXPECT_EQ(bytes.size(), textureRectAt + 44);
    }
}

TEST_F(SpriteTransferTest, RoundTripsInBothByteOrders)
{
    Texture2D* texture = NewTexture(8, 8);
    Sprite* written = MakeSprite(texture, Rectf{1, 2, 6, 4}, 0, {0.25f, 0.75f}, 40, Vector4f{1, 2, 3, 4});
    // Non-zero settings, so that losing them on the way would be noticed.
    written->GetRenderData().settingsRaw |= kSpritePacked | kSpritePackingModeRectangle;
    const std::vector<uint8_t> native = WriteObjectBytes(*written, 0);
    // Without file references the texture is stored by its instance ID, path 0.
    EXPECT_EQ(ReadAt<int32_t>(native, kRenderDataOffset), texture->GetInstanceID());
    EXPECT_EQ(ReadAt<int64_t>(native, kRenderDataOffset + 4), 0);

    std::vector<uint8_t> swapped = native;
    TypeTree tree;
    // The swap needs the type tree to know where each value lies and how many bytes to reverse.
    GenerateTypeTree(*written, tree, 0);
    ASSERT_TRUE(SwapObjectBytes(tree, swapped));
    ASSERT_NE(swapped, native);

    for (bool swap : {false, true})
    {
        SCOPED_TRACE(swap);
        Sprite* read = NewSprite();
        ASSERT_TRUE(swap ? ReadSpriteBytes<SwappedBinaryReadTransfer>(swapped, *read)
                         : ReadSpriteBytes<BinaryReadTransfer>(native, *read));
        EXPECT_EQ(read->GetRect(), written->GetRect());
        EXPECT_EQ(read->GetOffset(), written->GetOffset());
        EXPECT_EQ(read->GetBorder(), written->GetBorder());
        EXPECT_EQ(read->GetPixelsToUnits(), 40.0f);
        const SpriteRenderData& a = written->GetRenderData();
        const SpriteRenderData& b = read->GetRenderData();
        // The reference resolves by instance ID, which works because the texture is still alive in
        // this process.
        EXPECT_EQ(b.texture, a.texture);
        EXPECT_EQ(b.textureRect, a.textureRect);
        EXPECT_EQ(b.settingsRaw, a.settingsRaw);
        EXPECT_EQ(b.uvTransform, a.uvTransform);
        ASSERT_EQ(MeshOf(*read).vertices.size(), 4u);
        EXPECT_EQ(std::vector<uint16_t>(MeshOf(*read).indices.begin(), MeshOf(*read).indices.end()),
                  std::vector<uint16_t>(MeshOf(*written).indices.begin(), MeshOf(*written).indices.end()));
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(MeshOf(*read).vertices[i].pos, MeshOf(*written).vertices[i].pos);
            // Only positions are stored: the UVs come at awake.
            EXPECT_EQ(MeshOf(*read).vertices[i].uv, Vector2f{});
        }
        read->AwakeAfterLoad(0);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(MeshOf(*read).vertices[i].uv, MeshOf(*written).vertices[i].uv);
    }
}

// The read brings in a new mesh while the old one is still referenced, so it must go into separate
// data: the holder keeps its 3 indices and the sprite shows the 6 from the stream.
TEST_F(SpriteTransferTest, ReadingNeverChangesAMeshThatARendererHolds)
{
    Sprite* sprite = NewTriangleSprite({0, 1, 2});
    const std::vector<uint8_t> bytes = WriteObjectBytes(*NewTriangleSprite({3, 2, 1, 0, 1, 2}), 0);
    SharedSpriteRenderData* held = sprite->GetRenderData().AcquireSharedData();
    ASSERT_TRUE(ReadSpriteBytes<BinaryReadTransfer>(bytes, *sprite));
    EXPECT_EQ(held->indices.size(), 3u);
    EXPECT_EQ(MeshOf(*sprite).indices.size(), 6u);
    held->Release(kMemSprites);
}

namespace
{
// A sprite vertex of the first stored form: its UV stored beside its position.
struct StoredSpriteVertexV1
{
    Vector3f pos;
    Vector2f uv;
    static const char* GetTypeString() { return "SpriteVertex"; }
    template <class T> void Transfer(T& transfer)
    {
        // The version recorded with the type lets the conversion tell this form, with its stored
        // UVs, from the one that stores positions alone.
        transfer.SetVersion(1);
        transfer.Transfer(pos, "pos");
        transfer.Transfer(uv, "uv");
    }
};

struct StoredRenderDataV1
{
    std::vector<StoredSpriteVertexV1> vertices;
    std::vector<uint16_t> indices;
    static const char* GetTypeString() { return "SpriteRenderData"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(indices, "indices");
        // Three indices of two bytes end off a four-byte boundary, so padding has to follow them
        // here as well.
        transfer.Align();
    }
};

// Fields are matched by name during conversion, so these names must be the ones the sprite uses.
// The fields left out are those expected to keep their defaults.
struct StoredSpriteV1
{
    std::string name = "old";
    Rectf rect{0, 0, 4, 4};
    StoredRenderDataV1 rd;
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(rect, "m_Rect");
        transfer.Transfer(rd, "m_RD");
    }
};
} // namespace

TEST_F(SpriteTransferTest, FirstStoredVertexFormKeepsItsUVs)
{
    StoredSpriteV1 old;
    old.rd.vertices = {{{1, 2, 0}, {0.25f, 0.5f}}, {{3, 4, 0}, {0.75f, 1}}, {{5, 6, 0}, {1, 0}}};
    old.rd.indices = {0, 1, 2};
    const std::vector<uint8_t> bytes = WriteStructBytes(old);
    const TypeTree stored = StructTypeTree(old, "Sprite");
    Sprite* sprite = NewSprite();
    // Goes through the stored type tree, because the direct reader expects the present layout. No
    // awake follows, so the UVs checked below are the ones that came from the stream.
    ConvertStructBytes(bytes, stored, *sprite, "Sprite");
    EXPECT_STREQ(sprite->GetName(), "old");
    EXPECT_EQ(sprite->GetRect(), (Rectf{0, 0, 4, 4}));
    ASSERT_EQ(MeshOf(*sprite).vertices.size(), 3u);
    EXPECT_EQ(MeshOf(*sprite).vertices[1].pos, (Vector3f{3, 4, 0}));
    EXPECT_EQ(MeshOf(*sprite).vertices[1].uv, (Vector2f{0.75f, 1}));
    // Fields the old form lacks keep their defaults.
    EXPECT_EQ(sprite->GetPixelsToUnits(), 100.0f);
}

TEST_F(SpriteTransferTest, StoredIndicesPastTheVerticesAreRefusedAtAwake)
{
    struct Case
    {
        const char* name;
        std::vector<uint16_t> indices;
        bool refused;
    };
    // Four vertices allow indices 0 to 3, so 4 is refused. The last case stays in range, but four
    // indices do not divide into triangles, and it is reported with the same message.
    const Case cases[] = {
        {"in range", {0, 1, 2, 2, 1, 3}, false},
        {"one past", {0, 1, 4}, true},
        {"not whole triangles", {0, 1, 2, 3}, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        const std::vector<uint8_t> bytes = WriteObjectBytes(*NewTriangleSprite(test.indices), 0);
        Sprite* read = NewSprite();
        ASSERT_TRUE(ReadSpriteBytes<BinaryReadTransfer>(bytes, *read));
        // Started after the read, so a captured message is known to come from the awake. The read
        // itself succeeds even for bad indices; the awake then empties the index list.
        LogCapture log;
        read->AwakeAfterLoad(0);
        EXPECT_EQ(log.Contains("has indices past its 4 vertices"), test.refused);
        EXPECT_EQ(MeshOf(*read).indices.size(), test.refused ? 0u : test.indices.size());
    }
}
