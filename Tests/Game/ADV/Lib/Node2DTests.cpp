// Sprite nodes as scene components: colour and order handed down a tree of
// nodes, the size modes of the 2D sprite, and alpha fades that end by removing
// their object; box colliders fitted to the sprites under an object.

#include "Game/ADV/Lib/Sprite2D.h"
#include "Game/ADV/UILib/LetterBox.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Camera/Camera.h"
#include "Managed/Engine/Textures/Texture2D.h"
#include "Runtime/Physics2D/Physics2DBindings.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"

#include <cmath>

using namespace Zurad;
using RovedEngine::Color;
using RovedEngine::Vector3;

namespace
{
// Fixture for tests that need live components and running frames. Its helpers build nodes, sprites
// and a screen camera. RunSeconds advances time in fixed steps, and the fade test depends on the
// 0.1 second step that SetUp has already established.
class Node2DTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // Steady frames first, so the engine's frame time settles at the step.
        RunSeconds(1.0);
    }
    // The scene's letter-box camera with a game screen of 1280 x 720.
    LetterBoxCamera* AddScreen()
    {
        // The object stays in the scene until destroyed, so a test that needs a scene without a
        // screen afterwards must remove it itself.
        auto* object = ri2var::New<RovedEngine::GameObject>(Str("Screen camera"));
        object->AddComponent<RovedEngine::Camera>();
        auto* camera = object->AddComponent<LetterBoxCamera>();
        camera->set_Width(1280);
        camera->set_Height(720);
        return camera;
    }

    // The parent and the sprite renderer are put in place before T is added, so the component
    // starts on an object that already has both. Without a parent the node is a root.
    template <typename T> T* AddNode(const char* name, RovedEngine::GameObject* parent = nullptr)
    {
        auto* object = ri2var::New<RovedEngine::GameObject>(Str(name));
        if (parent != nullptr)
            object->get_transform()->SetParent(parent->get_transform());
        object->AddComponent<RovedEngine::SpriteRenderer>();
        return object->AddComponent<T>();
    }
    // The pivot is the centre and 100 pixels make one unit, so a 200 x 100 sprite measures 2 x 1
    // units around its origin.
    static RovedEngine::Sprite* SpriteOfSize(int32_t width, int32_t height)
    {
        auto* texture = ri2var::New<RovedEngine::Texture2D>(width, height);
        return RovedEngine::Sprite::Create(texture, RovedEngine::Rect{0, 0, float(width), float(height)},
                                           RovedEngine::Vector2{0.5f, 0.5f}, 100.0f);
    }
    // The frame count is rounded, not truncated, because a quotient such as 0.3 / 0.1 falls just
    // under a whole number and would lose a frame.
    void RunSeconds(double seconds, double frame = 0.1)
    {
        for (int i = 0, n = int(std::lround(seconds / frame)); i < n; ++i)
            RunFrame(frame);
    }
};

// Compares each channel with gtest's float tolerance of four units in the last place, so a failure
// names the channel that differs.
void ExpectColor(Color actual, Color expected)
{
    EXPECT_FLOAT_EQ(actual.r, expected.r);
    EXPECT_FLOAT_EQ(actual.g, expected.g);
    EXPECT_FLOAT_EQ(actual.b, expected.b);
    EXPECT_FLOAT_EQ(actual.a, expected.a);
}

// Compares each axis on its own, with a tolerance for the rounding in scales such as 720 / 100.
void ExpectScale(Vector3 actual, Vector3 expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

TEST_F(Node2DTest, AChildAddsItsOrderAndMultipliesItsColourUnderItsParent)
{
    Node2D* parent = AddNode<Node2D>("Parent");
    Node2D* child = AddNode<Node2D>("Child", parent->get_gameObject());
    parent->SetSorting(Str("Front"), 10);
    parent->set_Color(Color{0.5f, 1, 1, 0.5f});
    child->set_LocalSortingOrder(5);
    child->set_Color(Color{1, 0.5f, 1, 1});

    // No frame has run yet, and the child already reports 10 + 5 = 15 on its parent's layer. Its
    // colour is the product per channel: red 0.5 * 1, green 1 * 0.5, alpha 0.5 * 1.
    EXPECT_EQ(child->get_SortingOrder(), 15);
    EXPECT_EQ(Utf8(child->get_SortingLayer()), "Front");
    ExpectColor(child->get_EffectiveColor(), Color{0.5f, 0.5f, 1, 0.5f});

    // A change above reaches the child on the next refresh of the parent.
    parent->set_LocalSortingOrder(20);
    RunFrame();
    EXPECT_EQ(child->get_SortingOrder(), 25);

    // With inheritance off, the child's own values stand alone: its order falls from 25 to its
    // local 5, without waiting for a frame.
    child->set_IsInheritSorting(false);
    child->set_LocalSortingLayer(Str("Own"));
    EXPECT_EQ(child->get_SortingOrder(), 5);
    EXPECT_EQ(Utf8(child->get_SortingLayer()), "Own");
}

TEST_F(Node2DTest, AnAlphaWithinTheToleranceLeavesTheNodeClean)
{
    Node2D* node = AddNode<Node2D>("Node");
    // Refreshing first clears the dirty mark, so the checks below see only what SetAlpha does.
    node->Refresh();
    node->SetAlpha(1.0f - 1e-9f);
    EXPECT_FALSE(node->get_IsDirty());
    node->SetAlpha(0.5f);
    EXPECT_TRUE(node->get_IsDirty());
}

TEST_F(Node2DTest, AFadeOutReachesZeroAfterItsTimeAndDestroysTheObjectAFrameLater)
{
    Node2D* node = AddNode<Node2D>("Node");
    RovedEngine::GameObject* object = node->get_gameObject();
    // The first step runs at once with the last frame's time, as a fade begun
    // in a frame's update does.
    node->FadeOut(true, 1.0f);
    // Nine frames of 0.1 seconds plus the step taken inside FadeOut make up the full second. The
    // alpha is then zero, but the object is still alive.
    RunSeconds(0.9);
    EXPECT_FLOAT_EQ(node->get_Alpha(), 0.0f);
    EXPECT_TRUE(RovedEngine::Object::op_Implicit(object));
    RunFrame(0.1);
    // The pointer was taken before the fade because the node goes away with its object. The
    // engine's conversion to bool reports whether the object still exists, so it turns false once
    // the object is destroyed.
    EXPECT_FALSE(RovedEngine::Object::op_Implicit(object));
}

TEST_F(Node2DTest, TheSizeModesScaleTheSpriteToItsDisplayedSize)
{
    struct Case
    {
        const char* what;
        int32_t mode;
        float customWidth, customHeight;
        bool hasScreen;
        Vector3 expected;
    };
    // The scale is the displayed size over the 200 x 100 texture. Custom 400 x 100 gives 2 and 1,
    // and the 1280 x 720 screen gives 6.4 and 7.2. Mode 2 takes only the height from the screen
    // and keeps the custom width: 200 / 200 = 1.
    const Case cases[] = {
        {"texture size", 0, 0, 0, false, {1, 1, 1}},
        {"custom size", 1, 400, 100, false, {2, 1, 1}},
        {"screen without a camera keeps the custom size", 4, 400, 200, false, {2, 2, 1}},
        {"screen size", 4, 0, 0, true, {6.4f, 7.2f, 1}},
        {"screen height", 2, 200, 0, true, {1, 7.2f, 1}},
        {"an unknown mode shows the texture size", 9, 400, 400, true, {1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        LetterBoxCamera* screen = c.hasScreen ? AddScreen() : nullptr;
        Sprite2D* sprite = AddNode<Sprite2D>(c.what);
        sprite->set_Sprite(SpriteOfSize(200, 100));
        sprite->SetSize(c.customWidth, c.customHeight);
        // The mode is set last because setting a size can itself change the mode, as the next test
        // shows for SetWidth on a texture-sized sprite.
        sprite->set_SizeMode(c.mode);
        SCOPED_TRACE(c.what);
        ExpectScale(sprite->get_transform()->get_localScale(), c.expected);
        // Removed at once, not at the end of a frame, so that the next case does not find this
        // case's camera.
        if (screen != nullptr)
            RovedEngine::Object::DestroyImmediate(screen->get_gameObject());
    }
}

TEST_F(Node2DTest, SettingOneSideOfATextureSizedSpriteSwitchesToACustomSize)
{
    Sprite2D* sprite = AddNode<Sprite2D>("Sprite");
    sprite->set_Sprite(SpriteOfSize(200, 100));
    // Only the width is given. The height keeps the texture's 100, and the scale becomes 300 / 200
    // = 1.5 by 1.
    sprite->SetWidth(300);
    EXPECT_EQ(sprite->get_SizeMode(), 1);
    EXPECT_FLOAT_EQ(sprite->get_Width(), 300);
    EXPECT_FLOAT_EQ(sprite->get_Height(), 100);
    ExpectScale(sprite->get_transform()->get_localScale(), Vector3{1.5f, 1, 1});

    // Mode 4 on a 1280 x 720 screen with a 640 x 360 sprite doubles it.
    LetterBoxCamera* camera = AddScreen();
    Sprite2D* screen = AddNode<Sprite2D>("Screen");
    // The mode is chosen while there is no sprite yet, so assigning the sprite afterwards has to
    // work out the scale: 1280 / 640 and 720 / 360.
    screen->set_SizeMode(4);
    screen->set_Sprite(SpriteOfSize(640, 360));
    ExpectScale(screen->get_transform()->get_localScale(), Vector3{2, 2, 1});
    EXPECT_EQ(screen->get_ScreenCamera(), camera) << "found by type and kept";

    // No sprite: the renderer is cleared and the scale stays.
    screen->set_Sprite(nullptr);
    EXPECT_EQ(screen->get_SpriteRenderer()->get_sprite(), nullptr);
    ExpectScale(screen->get_transform()->get_localScale(), Vector3{2, 2, 1});
}

TEST_F(Node2DTest, LocalBoundsOfACentredSpriteAreItsSizeAroundTheOrigin)
{
    Sprite2D* sprite = AddNode<Sprite2D>("Sprite");
    sprite->set_Sprite(SpriteOfSize(200, 100));
    // The bounds are in units, not pixels: 200 x 100 at 100 pixels per unit is 2 x 1.
    RovedEngine::Bounds bounds = Sprite2D::GetLocalBounds(sprite->get_gameObject());
    EXPECT_NEAR(bounds.get_center().x, 0, 1e-5);
    EXPECT_NEAR(bounds.get_center().y, 0, 1e-5);
    EXPECT_NEAR(bounds.get_size().x, 2, 1e-5);
    EXPECT_NEAR(bounds.get_size().y, 1, 1e-5);
}

TEST_F(Node2DTest, ABoxColliderFitsTheSpritesUnderItsObjectAndIsAddedOnce)
{
    // The collider needs a physics world and module, which this test creates for itself and takes
    // down again at its end.
    RegisterPhysics2DInternalCalls();
    CreatePhysics2DWorld(Vector2f(0.0f, -9.81f));
    CreatePhysics2DModule();
    // A null object gives null back and no collider.
    EXPECT_EQ(Sprite2D::AddBoxCollider2D(nullptr), nullptr);
    Sprite2D* sprite = AddNode<Sprite2D>("Sprite");
    sprite->set_Sprite(SpriteOfSize(200, 100));
    RovedEngine::BoxCollider2D* box = Sprite2D::AddBoxCollider2D(sprite->get_gameObject());
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->get_offset().x, 0, 1e-5);
    EXPECT_NEAR(box->get_offset().y, 0, 1e-5);
    EXPECT_NEAR(box->get_size().x, 2, 1e-5);
    EXPECT_NEAR(box->get_size().y, 1, 1e-5);

    // A child sprite to the right widens the box, which stays the object's one.
    Sprite2D* child = AddNode<Sprite2D>("Child");
    child->get_transform()->SetParent(sprite->get_transform());
    // The child is 2 units wide and centred at x = 2, so it covers 1 to 3. Together with the
    // parent's -1 to 1 that makes -1 to 3: width 4, centre 1.
    child->get_transform()->set_localPosition(RovedEngine::Vector3{2, 0, 0});
    child->set_Sprite(SpriteOfSize(200, 100));
    // The second call returns the same collider, refitted in place, so a pointer kept from the
    // first call stays valid.
    EXPECT_EQ(Sprite2D::AddBoxCollider2D(sprite->get_gameObject()), box);
    EXPECT_NEAR(box->get_offset().x, 1, 1e-5);
    EXPECT_NEAR(box->get_size().x, 4, 1e-5);
    // The object, its child and the collider go first and immediately, while the physics world
    // still exists. The module and the world then follow in the reverse order of their creation.
    RovedEngine::Object::DestroyImmediate(sprite->get_gameObject());
    DestroyPhysics2DModule();
    DestroyPhysics2DWorld();
}
} // namespace
