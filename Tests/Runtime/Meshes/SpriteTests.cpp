// Sprites: their quad and tight meshes, UVs, bounds, UV rectangles for slicing,
// the shared mesh copied before writes, and renderers' cached pointers.

#include "Tests/Runtime/Meshes/SpriteTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Vertex 0 is the upper left corner and vertex 3 the lower right. The rectangle spans x 10 to 40
// and y 20 to 60, which gives (10, 60) and (40, 20) before the division by the texture's size.
TEST_F(SpriteTest, QuadUVsMapTheRectangleIntoTheTexture)
{
    Texture2D* texture = NewTexture(128, 64);
    Sprite* sprite = MakeSprite(texture, Rectf{10, 20, 30, 40}, 0);
    const SharedSpriteRenderData& mesh = MeshOf(*sprite);
    ASSERT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(std::vector<uint16_t>(mesh.indices.begin(), mesh.indices.end()), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_FLOAT_EQ(mesh.vertices[0].uv.x, 10.0f / 128);
    EXPECT_FLOAT_EQ(mesh.vertices[0].uv.y, 60.0f / 64);
    EXPECT_FLOAT_EQ(mesh.vertices[3].uv.x, 40.0f / 128);
    EXPECT_FLOAT_EQ(mesh.vertices[3].uv.y, 20.0f / 64);
    EXPECT_FALSE(sprite->GetRenderData().IsDirty());
    // Positions in world units around the pivot.
    EXPECT_FLOAT_EQ(mesh.vertices[0].pos.x, -0.15f);
    // The centred pivot lies 15 pixels from the left edge and 20 from the top; at 100 pixels per
    // unit that is -0.15 and 0.2.
    EXPECT_FLOAT_EQ(mesh.vertices[0].pos.y, 0.2f);
}

// Rotation 1 mirrors x within the rectangle, 2 mirrors y and 3 does both, so vertex 0 moves from
// (10, 60) to (40, 60), (10, 20) and (40, 20). An unknown value leaves the UVs alone yet still
// clears the dirty flag.
TEST_F(SpriteTest, PackingRotationsMirrorWithinTheTextureRectangle)
{
    struct Case
    {
        uint32_t rotation;
        Vector2f vertex0; // in pixels of the 128 x 64 texture
    };
    const Case cases[] = {
        {0, {10, 60}}, {1, {40, 60}}, {2, {10, 20}}, {3, {40, 20}},
        {4, {45, 25}}, // x and y exchanged: (-15, 20) reads as (20, -15) around the centre (25, 40)
        {7, {0, 0}},   // unknown: the UVs stay as they were (zero here)
    };
    Texture2D* texture = NewTexture(128, 64);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.rotation);
        Sprite* sprite = NewSprite();
        sprite->Initialize(texture, Rectf{10, 20, 30, 40}, Vector2f{0.5f, 0.5f}, 0, kSpriteMeshFullRect, Vector4f{}, 100, -1);
        // Set after Initialize and before the awake, because the awake works out the UVs from
        // these bits. The OR relies on the rotation field still being zero.
        sprite->GetRenderData().settingsRaw |= test.rotation << kSpritePackingRotationShift;
        sprite->AwakeAfterLoad(4);
        EXPECT_FALSE(sprite->GetRenderData().IsDirty());
        const Vector2f uv = MeshOf(*sprite).vertices[0].uv;
        EXPECT_FLOAT_EQ(uv.x * 128, test.vertex0.x);
        EXPECT_FLOAT_EQ(uv.y * 64, test.vertex0.y);
    }
}

// Without a texture there is no size to divide by, so the awake leaves the sprite dirty with zero
// UVs, and the slicing rectangles fall back to the full 0 to 1 range.
TEST_F(SpriteTest, UVsWaitForALiveTexture)
{
    Sprite* sprite = NewSprite();
    sprite->Initialize(nullptr, Rectf{0, 0, 16, 16}, Vector2f{0.5f, 0.5f}, 0, kSpriteMeshFullRect, Vector4f{}, 100, -1);
    sprite->AwakeAfterLoad(4);
    EXPECT_TRUE(sprite->GetRenderData().IsDirty());
    EXPECT_EQ(MeshOf(*sprite).vertices[3].uv, Vector2f{});
    EXPECT_EQ(sprite->GetOuterUVs(), (Vector4f{0, 0, 1, 1}));
    EXPECT_EQ(sprite->GetInnerUVs(), (Vector4f{0, 0, 1, 1}));

    // A reload of every texture sends every sprite back for new UVs.
    Sprite::InitializeClass();
    Sprite* clean = MakeSprite(NewTexture(16, 16), Rectf{0, 0, 16, 16}, 0);
    ASSERT_FALSE(clean->GetRenderData().IsDirty());
    Texture::ReloadAll(true, true, false);
    EXPECT_TRUE(clean->GetRenderData().IsDirty());
    // Works the UVs out again; otherwise the flag left by the reload would let the next check pass
    // by itself.
    clean->AwakeAfterLoad(0);
    Texture::SetMasterTextureLimit(1, true);
    EXPECT_TRUE(clean->GetRenderData().IsDirty());
    Texture::SetMasterTextureLimit(0, false);
    Sprite::CleanupClass();
}

TEST_F(SpriteTest, BoundsCoverTheRectangleAroundThePivot)
{
    struct Case
    {
        const char* name;
        Vector2f pivot;
        bool flipX, flipY;
        Vector3f centre, extents;
    };
    // 200 x 100 pixels at 100 per unit make 2 x 1 units, hence half extents 1 and 0.5. With the
    // pivot at the lower left the centre is (1, 0.5); each flip negates its own axis of the centre
    // and leaves the extents alone.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, false, false, {0, 0, 0}, {1, 0.5f, 0.1f}},
        {"pivot at the lower left", {0, 0}, false, false, {1, 0.5f, 0}, {1, 0.5f, 0.1f}},
        {"flipped in x", {0, 0}, true, false, {-1, 0.5f, 0}, {1, 0.5f, 0.1f}},
        {"flipped in both", {0, 0}, true, true, {-1, -0.5f, 0}, {1, 0.5f, 0.1f}},
    };
    Texture2D* texture = NewTexture(256, 128);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Sprite* sprite = MakeSprite(texture, Rectf{0, 0, 200, 100}, 0, test.pivot);
        const AABB bounds = sprite->GetBounds(Vector2f{}, test.flipX, test.flipY);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_FLOAT_EQ(bounds.m_Center[axis], test.centre[axis]) << axis;
            EXPECT_FLOAT_EQ(bounds.m_Extent[axis], test.extents[axis]) << axis;
        }
    }
}

TEST_F(SpriteTest, SlicingRectanglesComeFromTheTextureRectAndBorder)
{
    Texture2D* texture = NewTexture(128, 64);
    Sprite* sprite = MakeSprite(texture, Rectf{10, 20, 30, 40}, 0, {0.5f, 0.5f}, 100, Vector4f{2, 3, 4, 5});
    const Vector4f outer = sprite->GetOuterUVs();
    EXPECT_FLOAT_EQ(outer.x, 10.0f / 128);
    EXPECT_FLOAT_EQ(outer.w, 60.0f / 64);
    // The border is left, bottom, right, top and is measured inwards: 10 + 2 = 12, 20 + 3 = 23, 40
    // - 4 = 36 and 60 - 5 = 55.
    const Vector4f inner = sprite->GetInnerUVs();
    EXPECT_FLOAT_EQ(inner.x, 12.0f / 128);
    EXPECT_FLOAT_EQ(inner.y, 23.0f / 64);
    EXPECT_FLOAT_EQ(inner.z, 36.0f / 128);
    EXPECT_FLOAT_EQ(inner.w, 55.0f / 64);
    EXPECT_EQ(sprite->GetPadding(), (Vector4f{0, 0, 0, 0}));
    EXPECT_EQ(sprite->GetMinSize(), (Vector2f{6, 8}));
}

TEST_F(SpriteTest, MeshTypeChoosesBetweenQuadAndTightMesh)
{
    struct Case
    {
        const char* name;
        int32_t width; // of the square rectangle
        int32_t meshType;
        bool pixelsKept;
        size_t vertices;
        // Tells what was asked for, not what was built: the bit stays set when a tight request
        // falls back to the quad.
        bool tightBit;
    };
    const Case cases[] = {
        {"quad asked", 64, 0, true, 4, false},
        {"tight asked, too narrow", 31, 1, true, 4, true},
        {"tight asked, no pixels", 64, 1, false, 4, true},
        {"tight", 64, 1, true, 0, true}, // 0: a traced mesh, counted below
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // A disc, so that a traced mesh has more than four vertices.
        Texture2D* texture = NewTexture(64, 64, [](int32_t x, int32_t y) {
            return uint8_t((x - 31.5f) * (x - 31.5f) + (y - 31.5f) * (y - 31.5f) < 28 * 28 ? 255 : 0);
        });
        // The second argument drops the readable pixels, leaving nothing to trace. The texture is
        // made anew for each case, so the next one is not affected.
        if (!test.pixelsKept)
            texture->Apply(false, true);
        const Rectf rect{0, 0, float(test.width), float(test.width)};
        Sprite* sprite = MakeSprite(texture, rect, test.meshType);
        const SpriteRenderData& rd = sprite->GetRenderData();
        EXPECT_EQ((rd.settingsRaw & kSpriteMeshTypeTight) != 0, test.tightBit);
        if (test.vertices != 0)
        {
            EXPECT_EQ(MeshOf(*sprite).vertices.size(), test.vertices);
            EXPECT_EQ(rd.textureRect, rect);
        }
        else
        {
            EXPECT_GT(MeshOf(*sprite).vertices.size(), 4u);
            // The traced region: the disc and its one-pixel growth, inside the rectangle.
            EXPECT_GT(rd.textureRect.x, 0.0f);
            // Along its middle rows the disc covers pixels 4 to 59, which lie 27.5 from the
            // centre, while 28.5 is already outside the radius of 28. Grown by one pixel, it still
            // stays clear of the edges at 0 and 64.
            EXPECT_LT(rd.textureRect.x + rd.textureRect.width, 64.0f);
            EXPECT_EQ(rd.textureRectOffset, (Vector2f{rd.textureRect.x, rd.textureRect.y}));
        }
    }
}

TEST_F(SpriteTest, WritersCopyTheMeshThatAReaderHolds)
{
    Texture2D* texture = NewTexture(64, 64);
    Sprite* sprite = MakeSprite(texture, Rectf{0, 0, 64, 64}, 0);
    // This second reference is what makes the next write copy the mesh instead of changing it in
    // place.
    SharedSpriteRenderData* held = sprite->GetRenderData().AcquireSharedData();
    const Vector2f before = held->vertices[0].uv;

    sprite->Initialize(texture, Rectf{0, 0, 32, 32}, Vector2f{0, 0}, 0, kSpriteMeshFullRect, Vector4f{}, 100, -1);
    sprite->AwakeAfterLoad(4);
    EXPECT_NE(sprite->GetRenderData().GetSharedData(), held);
    EXPECT_EQ(held->vertices[0].uv, before);
    // The sprite has let go of the old mesh, so the test holds the last reference and has to
    // release it below.
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(sprite->GetRenderData().GetSharedData()->vertices[3].uv, (Vector2f{0.5f, 0}));
    held->Release(kMemSprites);
}

namespace
{
// A user that notes the order in which it was told to forget the sprite.
struct NotedUser : SpriteUser
{
    std::vector<int>* told = nullptr;
    int id = 0;
    // Its owner must be set before AddUser, since the list links nodes and the sprite reaches the
    // user through them.
    SpriteUserNode node;
    void ClearCachedSprite() override { told->push_back(id); }
};
} // namespace

// Users join at the head of the list; deletion tells each linked one, newest
// first, and unlinks it; one that left is not told.
TEST_F(SpriteTest, DeletionTellsTheLinkedUsersNewestFirst)
{
    Sprite* sprite = NewSprite();
    std::vector<int> told;
    NotedUser users[3];
    for (int i = 0; i < 3; ++i)
    {
        users[i].told = &told;
        users[i].id = i;
        users[i].node.owner = &users[i];
        sprite->AddUser(users[i].node);
    }
    Sprite::RemoveUser(users[1].node);
    // The sprite leaves the fixture's list before it is deleted, so that no dangling pointer stays
    // there. The erase needs a valid iterator and so relies on New having listed the sprite.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), sprite));
    DeleteObject(sprite);
    EXPECT_EQ(told, (std::vector<int>{2, 0}));
    EXPECT_EQ(users[0].node.next, nullptr);
}
