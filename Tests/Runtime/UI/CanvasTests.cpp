// The canvas component: how screen-space canvases drive their rect transforms, the
// script setters, root and nested canvases, and the stored form.

#include "Runtime/Serialize/BinaryTransfer.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Transform/RectTransform.h"
#include "Tests/Runtime/UI/CanvasTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/SerializedFile/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace
{
class CanvasComponentTest : public CanvasTest
{
protected:
    // Makes a canvas without a game object, for tests of its fields alone. It is noted in m_Assets
    // like the fixture's other assets.
    UI::Canvas& NewLooseCanvas()
    {
        auto* canvas =
            static_cast<UI::Canvas*>(Object::CreateByClassID(ClassID::Canvas, 0, kMemBaseObject, kCreateObjectDefault));
        m_Assets.push_back(canvas->GetInstanceID());
        return *canvas;
    }

    // Succeeds only if the cursor has not failed and stops exactly at the end of the bytes, so a
    // field that is skipped or read at the wrong size shows up even when the values before it are
    // right. The branch is chosen at compile time, because each reader type goes with its own
    // transfer method.
    template <class Reader> bool Read(const std::vector<uint8_t>& bytes, UI::Canvas& canvas)
    {
        MemoryCacheReader source(bytes.data(), bytes.size(), 64);
        Reader transfer(0);
        transfer.GetCursor().Init(source, 0, bytes.size());
        if constexpr (Reader::kSwapsBytes)
            canvas.TransferSwappedRead(transfer);
        else
            canvas.TransferRead(transfer);
        return !transfer.GetCursor().HasFailed() && transfer.GetCursor().End() == bytes.size();
    }
};

// The names of a tree node's children, in order, separated by spaces.
std::string ChildNames(TypeTreeIterator node)
{
    std::string names;
    for (TypeTreeIterator child = node.FirstChild(); child; child = child.NextSibling())
        names += std::string(names.empty() ? "" : " ") + child.GetName();
    return names;
}

// Turns a vector into a list of floats, so that EXPECT_EQ compares every component exactly and
// prints them all on failure.
std::vector<float> V(const Vector2f& v)
{
    return {v.x, v.y};
}
std::vector<float> V(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}

// Answers the walk's references with a replacement, recording what it was shown.
class ReplacingRemap : public GenerateIDFunctor
{
public:
    // The ID is recorded before it is replaced, so seen holds what the object referred to before
    // the walk. An ID other than from is handed back unchanged.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t flags) override
    {
        seen.emplace_back(instanceID, flags);
        return instanceID == from ? to : instanceID;
    }
    int32_t from = 0;
    int32_t to = 0;
    std::vector<std::pair<int32_t, uint32_t>> seen;
};
} // namespace

TEST_F(CanvasComponentTest, OverlayCanvasCoversTheScreenAtItsScaleFactor)
{
    SetScreenSize(1024, 768);
    UI::Canvas& canvas = MakeCanvas("Overlay", UI::Canvas::kScreenOverlay);
    UI::RectTransform& rect = R(G(canvas));
    // This position and the turn below are there to be overwritten: the layout must reset both, as
    // the last two checks show.
    rect.SetLocalPosition(Vector3f{3, 4, 5});
    rect.SetRotation(Quaternionf{0.0f, 0.6f, 0.0f, 0.8f});
    canvas.SetScaleFactor(2.0f);

    // The size is the screen divided by the scale: 1024 / 2 = 512 and 768 / 2 = 384. The anchored
    // position has the same numbers for another reason: it is the middle of the screen in pixels,
    // which the scale does not change. No explicit layout call is made, so setting the scale
    // factor must itself update the rect transform.
    EXPECT_EQ(V(rect.GetSizeDelta()), (std::vector<float>{512, 384}));
    EXPECT_EQ(V(rect.GetAnchoredPosition()), (std::vector<float>{512, 384}));
    EXPECT_EQ(V(rect.GetLocalScale()), (std::vector<float>{2, 2, 1}));
    EXPECT_EQ(V(rect.GetAnchorMin()), (std::vector<float>{0, 0}));
    EXPECT_EQ(V(rect.GetAnchorMax()), (std::vector<float>{0, 0}));
    EXPECT_EQ(V(rect.GetPivot()), (std::vector<float>{0.5f, 0.5f}));
    EXPECT_EQ(rect.GetRotation(), Quaternionf{});
    EXPECT_EQ(rect.GetLocalPosition().z, 0.0f);
}

TEST_F(CanvasComponentTest, CameraCanvasStandsItsPlaneDistanceInFrontOfItsCamera)
{
    SetScreenSize(1024, 768);
    Camera& camera = MakeCamera("Camera");
    camera.SetFieldOfView(60.0f);
    const Quaternionf turned{0.0f, 0.70710677f, 0.0f, 0.70710677f}; // forward is +x
    T(G(camera)).SetPosition(Vector3f{1, 2, 3});
    T(G(camera)).SetRotation(turned);
    UI::Canvas& canvas = MakeCanvas("World UI", UI::Canvas::kScreenCamera);
    canvas.SetCamera(&camera);
    canvas.UpdateCanvasRectTransform(true);

    // The scale makes 768 canvas units fill the camera's view at the plane distance. At distance
    // 100 with a 60 degree field of view, the view is 2 * 100 * tan(30 degrees), about 115.47
    // units high, and dividing by 768 gives about 0.1504.
    const float k = float(200.0 * std::tan(std::numbers::pi / 6.0) / 768.0);
    UI::RectTransform& rect = R(G(canvas));
    EXPECT_EQ(V(rect.GetLocalScale()), (std::vector<float>{k, k, k}));
    EXPECT_EQ(V(rect.GetSizeDelta()), (std::vector<float>{1024, 768}));
    const Vector3f position = rect.GetPosition();
    // The camera stands at x = 1 and looks along +x, so a plane distance of 100 puts the canvas at
    // x = 101 with y and z unchanged. The tolerance absorbs the rounding of the quaternion.
    EXPECT_NEAR(position.x, 101.0f, 1e-4f);
    EXPECT_NEAR(position.y, 2.0f, 1e-4f);
    EXPECT_NEAR(position.z, 3.0f, 1e-4f);
    EXPECT_EQ(rect.GetRotation(), T(G(camera)).GetRotation());

    // Without its camera the canvas lays out as an overlay.
    canvas.SetCamera(nullptr);
    EXPECT_EQ(canvas.GetRenderMode(), UI::Canvas::kScreenOverlay);
    canvas.UpdateCanvasRectTransform(true);
    EXPECT_EQ(V(rect.GetLocalScale()), (std::vector<float>{1, 1, 1}));
}

TEST_F(CanvasComponentTest, ACameraCanvasHoldingItsOwnCameraStaysWhereItIs)
{
    Camera& camera = MakeCamera("Camera");
    UI::Canvas& canvas = MakeCanvas("Rig", UI::Canvas::kScreenCamera);
    canvas.SetCamera(&camera);
    // With the camera below the canvas, placing the canvas in front of it would carry the camera
    // along, and each further update would push both farther away. The layout therefore has to
    // leave the position alone.
    T(G(camera)).SetParent(&T(G(canvas)));
    T(G(camera)).SetLocalPosition(Vector3f{0, 0, -10});
    T(G(canvas)).SetPosition(Vector3f{5, 6, 7});
    canvas.UpdateCanvasRectTransform(true);
    const Vector3f position = T(G(canvas)).GetPosition();
    EXPECT_EQ(V(position), (std::vector<float>{5, 6, 7}));

    // Loose, the same canvas moves in front of the camera.
    T(G(camera)).SetParent(nullptr);
    canvas.UpdateCanvasRectTransform(true);
    EXPECT_NE(V(T(G(canvas)).GetPosition()), (std::vector<float>{5, 6, 7}));
}

TEST_F(CanvasComponentTest, TreeBoundsGrowByTheNestedCanvasesAndAreKeptUntilMarked)
{
    UI::Canvas& root = MakeCanvas("Root", UI::Canvas::kWorld);
    UI::Canvas& nested = MakeCanvas("Nested", UI::Canvas::kWorld, &T(G(root)));
    ASSERT_EQ(nested.GetParentCanvas(), &root);
    root.GetBatchData().bounds = MinMaxAABB{Vector3f{0, 0, 0}, Vector3f{1, 1, 1}};
    nested.GetBatchData().bounds = MinMaxAABB{Vector3f{-2, 0.5f, 0}, Vector3f{0.5f, 3, 0}};
    // The union takes its smallest x, -2, and its largest y, 3, from the nested canvas, and the
    // other limits from the root's unit box.
    MinMaxAABB bounds = root.GetTreeBounds();
    EXPECT_EQ(V(bounds.m_Min), (std::vector<float>{-2, 0, 0}));
    EXPECT_EQ(V(bounds.m_Max), (std::vector<float>{1, 3, 1}));

    // New geometry in the nested canvas counts once it marks itself and those above.
    nested.GetBatchData().bounds = MinMaxAABB{Vector3f{0, 0, -4}, Vector3f{0, 0, 0}};
    // Writing the bounds directly marks nothing, so the root still answers with the union it kept.
    EXPECT_EQ(V(root.GetTreeBounds().m_Min), (std::vector<float>{-2, 0, 0}));
    nested.MarkTreeBoundsDirty();
    bounds = root.GetTreeBounds();
    // The smallest x returns to 0, which shows that the union is computed afresh from the current
    // boxes and not merely grown from the old one.
    EXPECT_EQ(V(bounds.m_Min), (std::vector<float>{0, 0, -4}));
    EXPECT_EQ(V(bounds.m_Max), (std::vector<float>{1, 1, 1}));
}

TEST_F(CanvasComponentTest, ScaleFactorIsTheRootsAndNeverBelowItsFloor)
{
    UI::Canvas& root = MakeCanvas("Root", UI::Canvas::kScreenOverlay);
    UI::Canvas& nested = MakeCanvas("Nested", UI::Canvas::kWorld, &T(G(root)));
    ASSERT_EQ(nested.GetParentCanvas(), &root);

    // Set through the nested canvas, the factor lands on the root, and both then report it.
    nested.SetScaleFactor(3.0f);
    EXPECT_EQ(root.GetScaleFactor(), 3.0f);
    EXPECT_EQ(nested.GetScaleFactor(), 3.0f);
    root.SetScaleFactor(0.0f);
    EXPECT_EQ(root.GetScaleFactor(), 1e-4f);
    root.SetScaleFactor(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(root.GetScaleFactor(), 1e-4f) << "not a number is refused";
    // The nested canvas takes the root's mode, whatever it stores.
    EXPECT_EQ(nested.GetRenderMode(), UI::Canvas::kScreenOverlay);
}

TEST_F(CanvasComponentTest, OverrideSortingMovesANestedCanvasBetweenItsParentAndTheRoots)
{
    UI::Canvas& root = MakeCanvas("Root", UI::Canvas::kScreenOverlay);
    UI::Canvas& nested = MakeCanvas("Nested", UI::Canvas::kScreenOverlay, &T(G(root)));
    // Both helpers search the live lists at each call, because switching override sorting moves
    // the canvas from one list to the other. It must be in exactly one of them at a time.
    auto inRoots = [this](UI::Canvas& canvas)
    { return std::count(Manager().GetRoots().begin(), Manager().GetRoots().end(), &canvas); };
    auto inParent = [&] { return std::count(root.GetNestedCanvases().begin(), root.GetNestedCanvases().end(), &nested); };
    EXPECT_EQ(inRoots(nested), 0);
    EXPECT_EQ(inParent(), 1);
    // Without override, a nested canvas's own sorting is ignored.
    nested.SetSortingOrder(7);
    EXPECT_EQ(nested.GetSortingOrder(), 0);

    nested.SetOverrideSorting(true);
    EXPECT_EQ(inRoots(nested), 1);
    EXPECT_EQ(inParent(), 0);
    nested.SetSortingOrder(7);
    EXPECT_EQ(nested.GetSortingOrder(), 7);
    // The roots are now the root canvas with order 0 and the nested one with order 7, so the
    // nested one comes second, at index 1. Once override is off again, only one root is left at
    // index 0, and the nested canvas gets 1 as the first number past it.
    EXPECT_EQ(Manager().GetRenderOrder(nested), 1);

    nested.SetOverrideSorting(false);
    EXPECT_EQ(inRoots(nested), 0);
    EXPECT_EQ(inParent(), 1);
    EXPECT_EQ(Manager().GetRenderOrder(nested), 1) << "a nested canvas is past the roots";
}

TEST_F(CanvasComponentTest, ACanvasBelowADisabledCanvasTakesTheNextEnabledOneAbove)
{
    UI::Canvas& top = MakeCanvas("Top", UI::Canvas::kScreenOverlay);
    UI::Canvas& middle = MakeCanvas("Middle", UI::Canvas::kScreenOverlay, &T(G(top)));
    UI::Canvas& bottom = MakeCanvas("Bottom", UI::Canvas::kScreenOverlay, &T(G(middle)));
    EXPECT_EQ(bottom.GetParentCanvas(), &middle);
    // Only the enabled state changes here, not the transform hierarchy. Bottom must be given a new
    // parent canvas when Middle goes, and be handed back when Middle returns.
    middle.SetEnabled(false);
    EXPECT_EQ(bottom.GetParentCanvas(), &top);
    middle.SetEnabled(true);
    EXPECT_EQ(bottom.GetParentCanvas(), &middle);
}

// A writer frees what it wrote one object at a time, the game object before its
// components: the canvas, deleted last, must not walk from the freed game object.
TEST_F(CanvasComponentTest, ACanvasDeletedAfterItsGameObjectDoesNotReachIt)
{
    GameObject& gameObject = MakeInactiveObject("Written", nullptr, true);
    // The object just made is the last entry, so this has to come before anything else is created.
    // Left in the list, it would be deleted a second time at teardown.
    m_Objects.pop_back(); // freed here, not by the fixture
    auto& canvas = AddComponent<UI::Canvas>(gameObject);
    // Fetched while the game object still exists, since the lookup goes through it.
    UI::RectTransform& rect = R(gameObject);
    DeleteObject(&gameObject);
    // Deleting the game object by itself leaves its components alive, but their pointers back to
    // it must be cleared. Otherwise the two deletions below would follow a dangling pointer.
    EXPECT_EQ(nullptr, canvas.GetGameObjectPtr());
    EXPECT_EQ(nullptr, rect.GetGameObjectPtr());
    DeleteObject(&rect);
    DeleteObject(&canvas);
}

TEST_F(CanvasComponentTest, AVectorCloserThanTheToleranceIsNotWritten)
{
    UI::Canvas& canvas = MakeCanvas("Overlay", UI::Canvas::kScreenOverlay);
    MessageRecorder& recorder = AddRecorder(G(canvas));
    (void)recorder;
    UI::RectTransform& rect = R(G(canvas));
    const Vector2f stored = rect.GetSizeDelta();
    // The recorder counts by message and object name, and creating the canvas may already have
    // sent some, so the checks compare with this starting count.
    const int before = MessageRecorder::Count("OnRectTransformDimensionsChange", "Overlay");
    // The stored width is 1000, where neighbouring floats lie about 6.1e-05 apart. Adding 7e-05
    // therefore gives a different float, and it is the tolerance, not rounding, that keeps the old
    // value and sends no message. The step of 1e-2 further down is large enough to be written.
    rect.SetSizeDelta(Vector2f{stored.x + 7e-05f, stored.y});
    EXPECT_EQ(rect.GetSizeDelta().x, stored.x);
    EXPECT_EQ(MessageRecorder::Count("OnRectTransformDimensionsChange", "Overlay"), before);
    rect.SetSizeDelta(Vector2f{stored.x + 1e-2f, stored.y});
    EXPECT_GT(MessageRecorder::Count("OnRectTransformDimensionsChange", "Overlay"), before);
}

TEST_F(CanvasComponentTest, StoredFormRoundTripsInEveryTransferKind)
{
    Camera& camera = MakeCamera("Camera");
    UI::Canvas& written = NewLooseCanvas();
    written.SetRenderMode(UI::Canvas::kScreenCamera);
    written.SetCamera(&camera);
    written.SetPlaneDistance(42.5f);
    written.SetPixelPerfect(true);
    written.SetOverridePixelPerfect(true);
    written.SetSortingBucketNormalizedSize(0.25f);
    written.SetTargetDisplay(3);

    TypeTree tree;
    GenerateTypeTree(written, tree, 0);
    // The order of the names is the order of the fields in the stored bytes, so moving a field in
    // the transfer function fails here.
    EXPECT_EQ(ChildNames(tree.Root()),
              "m_GameObject m_Enabled m_RenderMode m_Camera m_PlaneDistance m_PixelPerfect m_ReceivesEvents "
              "m_OverrideSorting m_OverridePixelPerfect m_SortingBucketNormalizedSize m_SortingLayerID "
              "m_SortingOrder m_TargetDisplay");
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);

    const std::vector<uint8_t> native = WriteObjectBytes(written, 0);
    std::vector<uint8_t> swapped = native;
    // The swapped bytes are derived from the native ones by walking the type tree, so a tree that
    // does not match the written layout would spoil the second read.
    ASSERT_TRUE(SwapObjectBytes(tree, swapped));
    // Kind 0 reads native bytes, kind 1 swapped bytes, and kind 2 native bytes through the
    // converting reader, which is guided by the type tree. Each starts from a new canvas, so no
    // value can be left over from the read before.
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        UI::Canvas& read = NewLooseCanvas();
        if (kind == 0)
            ASSERT_TRUE(Read<BinaryReadTransfer>(native, read));
        else if (kind == 1)
            ASSERT_TRUE(Read<SwappedBinaryReadTransfer>(swapped, read));
        else
        {
            MemoryCacheReader source(native.data(), native.size(), 64);
            ConvertingReadTransfer transfer;
            transfer.SetupRead(tree.Root(), 0, native.size(), 0, kMemBaseObject).Init(source, 0, native.size());
            read.TransferConvertingRead(transfer);
            ASSERT_EQ(transfer.GetCursor().End(), native.size());
        }
        // The stored mode is checked because GetRenderMode gives the effective one, which can
        // differ: a camera canvas without its camera reports overlay.
        EXPECT_EQ(read.GetStoredRenderMode(), UI::Canvas::kScreenCamera);
        EXPECT_EQ(read.GetCamera(), &camera);
        EXPECT_EQ(read.GetPlaneDistance(), 42.5f);
        EXPECT_TRUE(read.GetPixelPerfect());
        EXPECT_EQ(read.GetSortingBucketNormalizedSize(), 0.25f);
        EXPECT_EQ(read.GetTargetDisplay(), 3);
    }

    // The camera is the only reference, walked with its flags.
    Camera& other = MakeCamera("Other");
    ReplacingRemap functor;
    functor.from = camera.GetInstanceID();
    functor.to = other.GetInstanceID();
    PPtrRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    written.TransferRemapPPtrs(remap);
    EXPECT_EQ(written.GetCamera(), &other);
    // The loose canvas has no game object, yet the walk shows that reference too, which puts the
    // camera at index 1.
    ASSERT_EQ(functor.seen.size(), 2u) << "the game object, then the camera";
    EXPECT_EQ(functor.seen[1].second & 0x800u, 0x800u);
}

TEST_F(CanvasComponentTest, LoadedValuesThatWouldBreakTheCanvasBecomeTheDefaults)
{
    struct Case
    {
        int32_t renderMode;
        float bucket;
        int32_t expectedMode;
        float expectedBucket;
        int warnings;
    };
    // The rows hold mode, bucket size, expected mode, expected bucket size and number of warnings.
    // Each bad value is replaced and reported separately: mode -1 with bucket 3 becomes mode 2
    // with bucket 0 and gives two warnings, while mode 5 with a valid bucket gives one. Not a
    // number needs its own row because every ordered comparison with it is false, so a plain range
    // test could let it through.
    const Case cases[] = {
        {1, 0.5f, 1, 0.5f, 0},
        {5, 0.5f, 2, 0.5f, 1},
        {-1, 3.0f, 2, 0.0f, 2},
        {0, std::numeric_limits<float>::quiet_NaN(), 0, 0.0f, 1},
        {0, -0.5f, 0, 0.0f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.renderMode);
        UI::Canvas& canvas = NewLooseCanvas();
        canvas.SetRenderMode(c.renderMode);
        canvas.SetSortingBucketNormalizedSize(c.bucket);
        // Created after the setters and anew for each case, so only the messages of this one check
        // are counted.
        LogCapture log;
        canvas.CheckConsistency();
        EXPECT_EQ(canvas.GetStoredRenderMode(), c.expectedMode);
        EXPECT_EQ(canvas.GetSortingBucketNormalizedSize(), c.expectedBucket);
        EXPECT_EQ(int(log.Entries().size()), c.warnings);
    }
}

// A canvas taken off its game object before it is deleted (a tree deleted one
// component at a time, the last first) no longer reaches its renderers through
// the hierarchy: the one on its own object and the one below still forget it,
// and their next change reaches no freed canvas.
TEST_F(CanvasComponentTest, RenderersForgetACanvasDeletedOffItsGameObject)
{
    UI::Canvas& canvas = MakeCanvas("Overlay", UI::Canvas::kScreenOverlay);
    GameObject& owner = G(canvas);
    auto& own = AddComponent<UI::CanvasRenderer>(owner);
    UI::CanvasRenderer& below = MakeQuadElement("Below", &R(owner), Rectf{0, 0, 10, 10}, &MakeMaterial());
    // The update comes first so that both renderers hold a pointer to the canvas, which the two
    // assertions confirm. Without it there would be nothing to forget.
    UpdateCanvases();
    ASSERT_EQ(&canvas, own.GetCanvas());
    ASSERT_EQ(&canvas, below.GetCanvas());

    // This only detaches the canvas, which is still alive and has to be deleted separately.
    owner.RemoveComponentAtIndex(size_t(owner.GetComponentIndex(&canvas)));
    DeleteObject(&canvas);
    EXPECT_EQ(nullptr, own.GetCanvas());
    EXPECT_EQ(nullptr, below.GetCanvas());
    // A new colour makes each renderer report a change to its canvas, so a pointer left behind
    // would be followed here or in the update after it.
    own.SetColor(ColorRGBAf{0.5f, 0.5f, 0.5f, 1.0f});
    below.SetColor(ColorRGBAf{0.5f, 0.5f, 0.5f, 1.0f});
    UpdateCanvases();
}
