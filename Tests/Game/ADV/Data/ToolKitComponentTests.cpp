// The toolkit's game-object helpers on real engine objects: children added under
// a parent, found by name, and components found or made; time read scaled or
// unscaled.

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Data/WrapperMoviePlayer.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagedTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

using namespace BehaviourTests;
using RovedEngine::Vector3;
using Zurad::Str;
using Zurad::ToolKit;
using ManagedTransform = RovedEngine::Transform;

namespace
{
// Exercises helpers that search, add and change game objects, together with texture resizing, the
// storing of transforms as bytes, the choice of clock and the movie player. Objects made natively
// with MakeObject get their managed side through TransformOf, and the helpers then work on that.
// Tests that find or create usually call the helper twice or check the child count, to show that
// the second call makes nothing new. The movie player keeps one static instance, so its fixture
// resets that around each test.
class ToolKitComponentTest : public ScriptTest
{
protected:
    // Makes the managed wrapper if the native transform has none yet. The cast checks nothing, so
    // the result must really be of the type asked for.
    static ManagedTransform* TransformOf(::GameObject& gameObject)
    {
        return reinterpret_cast<ManagedTransform*>(ToManaged(GetOrCreateScriptingWrapper(gameObject.GetTransform())));
    }
};

TEST_F(ToolKitComponentTest, FindChildAllSearchesDepthFirst)
{
    ::GameObject& root = MakeObject("Root");
    ::GameObject& first = MakeObject("First", root.GetTransform());
    ::GameObject& deep = MakeObject("Target", first.GetTransform());
    // A direct child of the root with the same name. A search level by level would find this one
    // first; going down First finds the deeper one.
    MakeObject("Target", root.GetTransform());
    ManagedTransform* found = ToolKit::FindChildAll(TransformOf(root), Str("Target"));
    ASSERT_NE(found, nullptr);
    // Compares the native objects, as "deep" is held here as a native reference.
    EXPECT_EQ(found->GetNativePtr(), deep.GetTransform()); // the first child's grandchild comes first
    EXPECT_EQ(ToolKit::FindChildAll(TransformOf(root), Str("Root")), nullptr); // not itself
}

TEST_F(ToolKitComponentTest, AResizedTextureSamplesTheOriginalFromEdgeToEdge)
{
    using RovedEngine::Color;
    // Red and green over blue and white, resized to 3 x 3: the samples run from
    // one edge to the other, so the far corners keep their own colours (sampled
    // clamped, though the texture repeats: wrapped, they would take the near ones').
    auto* original = ri2var::New<RovedEngine::Texture2D>(2, 2, RovedEngine::TextureFormat::RGBA32, false);
    auto* colors = ri2var::NewArray<Color>(4);
    // Stored row by row, so index = y * 2 + x: red and green are row 0, blue and white row 1.
    const Color corners[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    std::copy(std::begin(corners), std::end(corners), colors->Data());
    original->SetPixels(colors);
    // Hands the pixels that were set over to the texture that gets sampled.
    original->Apply();
    // Set to Repeat on purpose: the helper has to clamp while it samples and then restore this
    // mode.
    original->set_wrapMode(RovedEngine::TextureWrapMode::Repeat);

    RovedEngine::Texture2D* resized = ToolKit::CreateResizedTexture(original, 3, 3);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->get_width(), 3);
    EXPECT_EQ(resized->get_height(), 3);
    EXPECT_EQ(resized->get_format(), RovedEngine::TextureFormat::RGBA32);
    EXPECT_EQ(original->get_wrapMode(), RovedEngine::TextureWrapMode::Repeat) << "the wrap mode is given back";
    // The sampler's texel x starts at u = x / width.
    auto pixel = [&](int32_t x, int32_t y) { return resized->GetPixelBilinear(x / 3.0f, y / 3.0f); };
    // For three pixels the samples lie at u = 0, 0.5 and 1. In a texture two wide, 0.5 is the
    // start of texel 1, so the middle pixel takes the green corner and no blend. At 1 the clamp
    // gives texel 1 again, where wrapping would give texel 0.
    const struct
    {
        int32_t x, y;
        Color expected;
    } cases[] = {{0, 0, corners[0]}, {2, 0, corners[1]}, {0, 2, corners[2]}, {2, 2, corners[3]},
                 {1, 0, corners[1]}, {0, 1, corners[2]}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const Color got = pixel(c.x, c.y);
        // Allows one step of an 8-bit channel.
        EXPECT_NEAR(got.r, c.expected.r, 1.0f / 255);
        EXPECT_NEAR(got.g, c.expected.g, 1.0f / 255);
        EXPECT_NEAR(got.b, c.expected.b, 1.0f / 255);
    }

    LogCapture log;
    // Samples from edge to edge are spaced by 1 / (side - 1), which a side of 1 does not have.
    EXPECT_EQ(ToolKit::CreateResizedTexture(original, 1, 3), nullptr);
    EXPECT_TRUE(log.Contains("Cannot resize a texture to 1 x 3")) << "a side of one pixel has no second sample";
    EXPECT_EQ(ToolKit::CreateResizedTexture(nullptr, 3, 3), nullptr);
}

TEST_F(ToolKitComponentTest, ComponentsAreFoundBeforeTheyAreMade)
{
    ::GameObject& parent = MakeObject("Parent");
    ManagedTransform* parentTransform = TransformOf(parent);
    // Nothing is found, so a child object is created for the component and named after the
    // component's full type name.
    auto* made = ToolKit::GetComponentInChildrenCreateIfMissing<BaseScript>(parentTransform);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(parentTransform->get_childCount(), 1);
    EXPECT_EQ(Zurad::Utf8(made->get_gameObject()->get_name()), "BehaviourTests.BaseScript");
    // The second call returns the child just made, and the count of children stays at 1.
    EXPECT_EQ(ToolKit::GetComponentInChildrenCreateIfMissing<BaseScript>(parentTransform), made);
    EXPECT_EQ(parentTransform->get_childCount(), 1);

    ManagedTransform* childTransform = made->get_transform();
    // The child carries a BaseScript itself, but the search begins at its parent, which has none
    // yet.
    EXPECT_EQ(ToolKit::GetComponentInAncestors<BaseScript>(childTransform), nullptr); // itself not examined
    auto* onParent = ToolKit::GetComponentCreateIfMissing<BaseScript>(parentTransform->get_gameObject());
    EXPECT_EQ(ToolKit::GetComponentCreateIfMissing<BaseScript>(parentTransform->get_gameObject()), onParent);
    EXPECT_EQ(ToolKit::GetComponentInAncestors<BaseScript>(childTransform), onParent);

    // Without a parent or an object (a component whose object has gone) the call
    // raises NullReferenceException, as managed code does, instead of calling through null.
    const std::function<void()> missing[] = {
        [] { ToolKit::GetComponentInChildrenCreateIfMissing<BaseScript>(nullptr); },
        [] { ToolKit::GetComponentCreateIfMissing<BaseScript>(nullptr); },
    };
    for (const auto& call : missing)
    {
        // One C++ type wraps managed exceptions of every class, so catching it is not enough; the
        // class name of the exception inside is compared as well.
        try
        {
            call();
            ADD_FAILURE() << "a component found or made without an object";
        }
        catch (const ri2var::Ri2VarExceptionWrapper& failure)
        {
            EXPECT_EQ(ri2var::ClassGetFullName(ri2var::ObjectGetClass(failure.GetException())),
                      "System.NullReferenceException");
        }
    }
}

TEST_F(ToolKitComponentTest, AddedChildrenTakeTheGivenLocalValues)
{
    ::GameObject& parent = MakeObject("Parent");
    ManagedTransform* parentTransform = TransformOf(parent);
    // Scale and offset make local and world values differ. Had (1, 2, 3) been taken as a world
    // position, the local x would be (1 - 10) / 2 = -4.5 and not 1.
    parentTransform->set_localScale(Vector3{2, 2, 2});
    parentTransform->set_localPosition(Vector3{10, 0, 0});
    auto* script = ToolKit::AddChildGameObjectComponent<BaseScript>(parentTransform, Str("Child"),
                                                                            Vector3{1, 2, 3}, Vector3{1, 1, 1});
    ManagedTransform* child = script->get_transform();
    EXPECT_EQ(child->get_parent(), parentTransform);
    Vector3 position = child->get_localPosition();
    EXPECT_EQ(position.x, 1);
    EXPECT_EQ(position.z, 3);
    EXPECT_EQ(child->get_localScale().y, 1);
}
// A child takes the parent's layer; a prefab's copy hands it to its whole
// hierarchy; changing the layer of all children leaves the transform's own.
TEST_F(ToolKitComponentTest, LayersPassToTheChildAndToACopiedHierarchy)
{
    auto* parent = ri2var::New<RovedEngine::GameObject>(Str("Parent"));
    parent->set_layer(5);
    auto* prefab = ri2var::New<RovedEngine::GameObject>(Str("Prefab"));
    auto* inner = ri2var::New<RovedEngine::GameObject>(Str("Inner"));
    inner->get_transform()->SetParent(prefab->get_transform());
    // Copies the prefab and gives the parent's layer to the whole copy, so "Inner" in the copy has
    // layer 5 too.
    RovedEngine::GameObject* copy = ToolKit::AddChildPrefab(parent->get_transform(), prefab);
    EXPECT_EQ(copy->get_layer(), 5);
    EXPECT_EQ(copy->get_transform()->GetChild(0)->get_gameObject()->get_layer(), 5);
    EXPECT_EQ(inner->get_layer(), 0); // the prefab itself is untouched

    auto* plain = ri2var::New<RovedEngine::GameObject>(Str("Plain"));
    auto* grandchild = ri2var::New<RovedEngine::GameObject>(Str("Grandchild"));
    grandchild->get_transform()->SetParent(plain->get_transform());
    // An existing object is attached without a copy, and the layer goes to that object alone: its
    // own child stays on layer 0.
    ToolKit::AddChild(parent->get_transform(), plain);
    EXPECT_EQ(plain->get_layer(), 5);
    EXPECT_EQ(grandchild->get_layer(), 0);
    // Reaches all levels below the parent but leaves the parent itself on layer 5.
    ToolKit::ChangeLayerAllChildren(parent->get_transform(), 7);
    EXPECT_EQ(parent->get_layer(), 5);
    EXPECT_EQ(plain->get_layer(), 7);
    EXPECT_EQ(grandchild->get_layer(), 7);
}

TEST_F(ToolKitComponentTest, ComponentsAsTypeSkipInactiveObjects)
{
    ::GameObject& holder = MakeObject("Holder");
    auto managed = TransformOf(holder)->get_gameObject();
    auto* script = managed->AddComponent<DerivedScript>();
    // The component is a DerivedScript, so a search by base type finds it.
    EXPECT_EQ(ToolKit::GetComponentAsType<BaseScript>(managed), script);
    EXPECT_EQ(ToolKit::GetComponentsAsType<RovedEngine::MonoBehaviour>(managed)->Length(), 1u);
    managed->SetActive(false);
    EXPECT_EQ(ToolKit::GetComponentAsType<BaseScript>(managed), nullptr);
    EXPECT_EQ(ToolKit::GetComponentsAsType<BaseScript>(managed)->Length(), 0u);
    // A null object gives an empty array, not a null one, so callers can loop over the result
    // directly.
    EXPECT_EQ(ToolKit::GetComponentsAsType<BaseScript>(nullptr)->Length(), 0u);

    // An empty name does nothing, not even the activation.
    ToolKit::SendMessage(managed, Str(""), true);
    EXPECT_FALSE(managed->get_activeSelf());
    // A method that does not exist raises nothing here, and the object is activated all the same
    // because the last argument asks for it.
    ToolKit::SendMessage(managed, Str("NoSuchMethod"), true);
    EXPECT_TRUE(managed->get_activeSelf());
}

TEST_F(ToolKitComponentTest, TransformRecordsRestoreEveryLocalValue)
{
    ::GameObject& panel = MakeObject("Panel", nullptr, true);
    // The cast is unchecked, so the transform must already be a RectTransform.
    auto* source = reinterpret_cast<RovedEngine::RectTransform*>(TransformOf(panel));
    source->set_localPosition(Vector3{1, 2, 3});
    source->set_localEulerAngles(Vector3{0, 90, 0});
    source->set_localScale(Vector3{1, 1, 2});
    source->set_anchorMin(RovedEngine::Vector2{0, 0.5f});
    source->set_anchorMax(RovedEngine::Vector2{1, 0.5f});
    source->set_sizeDelta(RovedEngine::Vector2{100, 50});
    source->set_pivot(RovedEngine::Vector2{0.5f, 0});
    // Set last because it is measured from the anchors and the pivot and moves the local x and y.
    // For that reason the local position is checked by its z alone further down.
    source->set_anchoredPosition(RovedEngine::Vector2{5, 6});
    Zurad::ByteArray* bytes = Zurad::BinaryBufferUtil::ToBuffer(
        [source](Zurad::BinaryWriter* w) { Zurad::BinaryUtil::WriteRectTransform(w, source); });
    // 9 + 3 + 8 are 20 floats of 4 bytes, 80 bytes in all. The record is read back in the order it
    // was written, so a value added to the writer needs its match in the reader.
    EXPECT_EQ(bytes->Length(), size_t(4 * (9 + 3 + 8)));

    ::GameObject& other = MakeObject("Other", nullptr, true);
    auto* copy = reinterpret_cast<RovedEngine::RectTransform*>(TransformOf(other));
    Zurad::BinaryBufferUtil::ReadBuffer(
        bytes, [copy](Zurad::BinaryReader* r) { Zurad::BinaryUtil::ReadRectTransform(r, copy); });
    EXPECT_EQ(copy->get_localPosition().z, 3);
    // The angles pass through a rotation on their way in and out, which costs a little precision.
    EXPECT_NEAR(copy->get_localEulerAngles().y, 90, 1e-3);
    EXPECT_EQ(copy->get_localScale().z, 2);
    EXPECT_EQ(copy->get_anchoredPosition().y, 6);
    EXPECT_EQ(copy->get_anchorMax().x, 1);
    EXPECT_EQ(copy->get_sizeDelta().x, 100);
    EXPECT_EQ(copy->get_pivot().x, 0.5f);
}
} // namespace

// ---- Time ----

TEST_F(ToolKitComponentTest, TimeIsReadScaledOrUnscaledAsAsked)
{
    // At half speed a frame of 0.1 seconds moves the scaled clock by 0.05 and the unscaled one by
    // 0.1.
    m_Time->SetTimeScale(0.5f);
    RunFrame(0.1);
    RunFrame(0.1);
    const float scaled[] = {RovedEngine::Time::get_time(), RovedEngine::Time::get_deltaTime()};
    const float unscaled[] = {RovedEngine::Time::get_unscaledTime(), RovedEngine::Time::get_unscaledDeltaTime()};
    ASSERT_NE(scaled[1], unscaled[1]) << "the scale tells the two apart";
    // The flag asks for the unscaled clock, so false means scaled time.
    EXPECT_EQ(Zurad::TimeUtil::GetTime(false), scaled[0]);
    EXPECT_EQ(Zurad::TimeUtil::GetDeltaTime(false), scaled[1]);
    EXPECT_EQ(Zurad::TimeUtil::GetTime(true), unscaled[0]);
    EXPECT_EQ(Zurad::TimeUtil::GetDeltaTime(true), unscaled[1]);
    m_Time->SetTimeScale(1.0f);
}

// ---- Movie player ----

namespace
{
class WrapperMoviePlayerTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // The static outlives the objects of a test. A player left in it would make the next one
        // count as a second player, and a second player removes its own object.
        Zurad::WrapperMoviePlayer::s_Instance = nullptr;
    }
    void TearDown() override
    {
        Zurad::WrapperMoviePlayer::s_Instance = nullptr;
        ScriptTest::TearDown();
    }
};

TEST_F(WrapperMoviePlayerTest, PlayingLastsUntilTwoFramesAfterTheMovie)
{
    RovedEngine::GameObject* managed = reinterpret_cast<ManagedTransform*>(
                        ToManaged(GetOrCreateScriptingWrapper(MakeObject("Movies").GetTransform())))
                        ->get_gameObject();
    auto* player = managed->AddComponent<Zurad::WrapperMoviePlayer>();
    ASSERT_NE(player, nullptr);
    // Adding the component is enough to make it the instance; nothing else registers it.
    EXPECT_EQ(Zurad::WrapperMoviePlayer::GetInstance(), player);
    // No target was set, so the player falls back to its own object.
    EXPECT_EQ(player->get_Target(), managed);

    // The engine refuses the path here (no data folder): the movie ends at once.
    Zurad::WrapperMoviePlayer::Play(Str("opening.mp4"));
    // True directly after the call, before any frame has run. It stays true through the first
    // frame and turns false with the second.
    EXPECT_TRUE(Zurad::WrapperMoviePlayer::get_IsPlaying());
    RunFrame();
    EXPECT_TRUE(Zurad::WrapperMoviePlayer::get_IsPlaying());
    RunFrame();
    EXPECT_FALSE(Zurad::WrapperMoviePlayer::get_IsPlaying());
}

TEST_F(WrapperMoviePlayerTest, ASecondPlayerRemovesItsOwnObject)
{
    RovedEngine::GameObject* first = reinterpret_cast<ManagedTransform*>(ToManaged(GetOrCreateScriptingWrapper(MakeObject("A").GetTransform())))
                      ->get_gameObject();
    auto* kept = first->AddComponent<Zurad::WrapperMoviePlayer>();
    RovedEngine::GameObject* second = reinterpret_cast<ManagedTransform*>(ToManaged(GetOrCreateScriptingWrapper(MakeObject("B").GetTransform())))
                       ->get_gameObject();
    // An instance exists already, so this one destroys its whole game object, not just the
    // component, and the first player stays the instance.
    second->AddComponent<Zurad::WrapperMoviePlayer>();
    RunFrame(); // destruction takes effect at the end of the frame
    EXPECT_FALSE(RovedEngine::Object::op_Implicit(second));
    EXPECT_EQ(Zurad::WrapperMoviePlayer::GetInstance(), kept);
}
} // namespace
