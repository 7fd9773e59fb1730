// The canvas classes as scripts reach them: canvas settings and the will-render
// event, canvas renderers' materials, depth and vertex streams, and the screen
// point conversions of the rect-transform utility.

#include "Managed/Engine/Shaders/Material.h"
#include "Managed/Engine/UI/Canvas.h"
#include "Managed/Engine/UI/RectTransformUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Transform/RectTransform.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Runtime/UI/CanvasTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagedTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using RovedEngine::Vector2;
using RovedEngine::Vector3;
// The tests build lists of the managed runtime and pass them where scripts would, so this alias
// stands for the runtime's own list type and not a native container.
template <typename T> using ManagedList = System::Collections::Generic::List<T>;

namespace
{
// Runs the canvas code against a recording device and a two-worker job system, so geometry jobs
// really run while nothing reaches a screen. SetUp and TearDown swap process-wide state, which is
// why a test that skips either one would disturb its neighbours.
class UIBindingsTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        // Class registration comes before the base SetUp, and the device, the job system and the
        // screen are in place before a test body makes its first canvas.
        EnsureEngineClassesRegistered();
        EnsureCanvasClassesReady();
        ScriptTest::SetUp();
        SetGfxDevice(&m_Device);
        CreateJobSystem(2);
        UseCanvasTestScreen();
    }
    void TearDown() override
    {
        // The event is a static field and outlives the test. Left set, its listeners would run in
        // the next test's updates and write through s_Heard, which is null by then.
        RovedEngine::Canvas::willRenderCanvases = nullptr;
        ScriptTest::TearDown();
        // Meshes and materials belong to no game object, so the fixture deletes them itself. This
        // happens after the base teardown but while the job system and the device still exist.
        for (Object* asset : m_Assets)
            DeleteObject(asset);
        DestroyJobSystem();
        SetGfxDevice(nullptr);
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
    }

    // The cast is unchecked: T has to be the managed class that matches the native object. Asking
    // twice for the same object gives the same wrapper, so tests can compare wrappers by pointer.
    template <typename T> static T* Wrap(Object& object)
    {
        return reinterpret_cast<T*>(GetOrCreateScriptingWrapper(&object));
    }
    UI::Canvas& MakeOverlayCanvas()
    {
        // The object stays inactive until the canvas component is on it, so the canvas is switched
        // on together with its object in one step. No render mode is set here; tests that need
        // another one set it afterwards.
        GameObject& gameObject = MakeInactiveObject("Canvas", nullptr, true);
        auto& canvas = AddComponent<UI::Canvas>(gameObject);
        gameObject.SetActive(true);
        return canvas;
    }
    // An element under the canvas drawing one quad with a fresh material.
    UI::CanvasRenderer& MakeElement(UI::Canvas& canvas)
    {
        // Being a child of the canvas's transform is what ties the element to that canvas; no
        // other link is made here.
        GameObject& gameObject = MakeObject("Image", canvas.GetGameObject().GetTransform(), true);
        auto& renderer = AddComponent<UI::CanvasRenderer>(gameObject);
        auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->ResetToDefaults();
        // A 10 by 10 square with its corners listed clockwise from the origin. The two triangles
        // 0-1-2 and 2-3-0 share the diagonal between corners 0 and 2.
        const Vector3f positions[] = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
        const uint16_t indices[] = {0, 1, 2, 2, 3, 0};
        mesh->SetVertices(positions, 4);
        mesh->SetSubMeshCount(1, false);
        mesh->SetIndices(indices, 6, 0, kMeshTopologyTriangles, Mesh::kIndicesAre16Bit);
        mesh->RecalculateBounds();
        // Recorded for TearDown, since the renderer is merely handed the mesh and the test still
        // has to delete it.
        m_Assets.push_back(mesh);
        renderer.SetMesh(mesh);
        // The slot has to exist before index 0 can be filled: an index outside the material count
        // is refused with an error, as the SetMaterial test below shows.
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(&MakeMaterial(), 0);
        return renderer;
    }
    // Gives a default material whose lifetime is the fixture's. Callers may drop the reference,
    // but must not delete the material, because TearDown deletes what m_Assets lists.
    Material& MakeMaterial()
    {
        auto* material =
            static_cast<Material*>(Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
        material->ResetToDefaults();
        m_Assets.push_back(material);
        return *material;
    }
    // Updates the canvases and then waits for the geometry of the root canvases. Without the wait,
    // a depth read straight afterwards could depend on how far the worker jobs had come.
    static void UpdateCanvases()
    {
        UI::GetCanvasManagerPtr()->UpdateCanvases();
        for (UI::Canvas* root : UI::GetCanvasManagerPtr()->GetRoots())
            root->WaitForGeometry();
    }

    // Installed by address as the global device, so TearDown has to clear that pointer before this
    // member is destroyed.
    RecordingGfxDevice m_Device;
    // Objects made outside the scene, deleted in TearDown in the order they were made.
    std::vector<Object*> m_Assets;
};

// The listeners are plain functions used as template arguments and cannot capture anything, so
// they reach the running test's local vector through this pointer. It must be set before a
// listener runs.
std::vector<std::string>* s_Heard = nullptr;
// A one-shot switch: EarlyListener clears it when it adds LateListener.
bool s_SubscribeLate = false;
void LateListener()
{
    s_Heard->push_back("late");
}
void EarlyListener()
{
    s_Heard->push_back("early");
    if (s_SubscribeLate)
    {
        // Cleared before subscribing, so later frames do not add LateListener again. Otherwise
        // "late" would be heard twice in the third round.
        s_SubscribeLate = false;
        RovedEngine::Canvas::add_willRenderCanvases(
            ri2var::MakeDelegate<RovedEngine::WillRenderCanvases, &LateListener>());
    }
}
// Its signature differs from the will-render listeners' (it takes a rect transform), which makes
// it fit for a delegate of the wrong class.
void OtherKindOfListener(RovedEngine::RectTransform*) {}

bool StartsWith(const std::string& text, const std::string& start)
{
    // Searching backwards from position 0 can match at the very start and nowhere else, so the
    // rest of the text is not scanned. An empty start matches every text.
    return text.rfind(start, 0) == 0;
}

RovedEngine::UIVertex Vertex(float x, uint8_t red)
{
    // Starting from simpleVertex supplies the normal and tangent that the split test later reads
    // back as -1 in z and w. The fields set below vary with x: Vertex(3, 30) lies at (3, 6, 0)
    // with texture coordinate (3, 0.5).
    RovedEngine::UIVertex vertex = RovedEngine::UIVertex::simpleVertex;
    vertex.position = Vector3{x, 2 * x, 0};
    vertex.color = RovedEngine::Color32{red, 0, 0, 255};
    vertex.texCoord0 = Vector2{x, 0.5f};
    return vertex;
}
} // namespace

TEST_F(UIBindingsTest, SortingOrderKeepsSixteenBitsAndADisabledCanvasDrawsNothing)
{
    UI::Canvas& canvas = MakeOverlayCanvas();
    auto* managed = Wrap<RovedEngine::Canvas>(canvas);
    managed->set_sortingOrder(40000);
    // The order is kept as a signed 16-bit number, so 40000 wraps round to 40000 - 65536 = -25536.
    EXPECT_EQ(managed->get_sortingOrder(), -25536);
    EXPECT_EQ(managed->get_rootCanvas(), managed);

    UI::CanvasRenderer& renderer = MakeElement(canvas);
    auto* element = Wrap<RovedEngine::CanvasRenderer>(renderer);
    // An element gets its depth from an update of the canvases; this one is the first under its
    // canvas and so gets depth 0.
    UpdateCanvases();
    EXPECT_EQ(element->get_absoluteDepth(), 0);
    // No update follows, so the -1 shows that disabling the canvas takes its elements out of the
    // drawing order at once.
    managed->set_enabled(false);
    EXPECT_EQ(element->get_absoluteDepth(), -1);

    // A destroyed canvas refuses every call, and the element left behind no longer
    // names it (under a sanitizer a later change of the element would read freed memory).
    DestroyNow(canvas);
    // The managed wrapper outlives the native canvas. Calls through it must end in a managed
    // exception, for a getter and a setter alike, and not reach the destroyed object.
    EXPECT_TRUE(StartsWith(ManagedExceptionOf([&] { managed->get_sortingOrder(); }), "System.NullReferenceException"));
    EXPECT_TRUE(StartsWith(ManagedExceptionOf([&] { managed->set_scaleFactor(2.0f); }), "System.NullReferenceException"));
    EXPECT_EQ(renderer.GetCanvas(), nullptr);
    element->SetColor(RovedEngine::Color{1, 0, 0, 1});
}

TEST_F(UIBindingsTest, ANestedCanvasAnswersWithItsRootsCameraAndModeAndIsNeverARoot)
{
    UI::Canvas& root = MakeOverlayCanvas();
    GameObject& eye = MakeObject("Eye");
    Camera& camera = AddComponent<Camera>(eye);
    // Mode and camera are given to the root and not to the nested canvas, so what the nested one
    // answers below can come from nowhere but its root.
    root.SetRenderMode(UI::Canvas::kScreenCamera);
    root.SetCamera(&camera);
    // Inactive until its canvas is added, as in MakeOverlayCanvas, but parented under the root's
    // transform.
    GameObject& inner = MakeInactiveObject("Inner", root.GetGameObject().GetTransform(), true);
    UI::Canvas& nested = AddComponent<UI::Canvas>(inner);
    inner.SetActive(true);
    nested.UpdateParentCanvas(); // what the hierarchy message would make it do
    // The remaining checks mean nothing without this link, so the test stops here if it is absent.
    ASSERT_EQ(nested.GetParentCanvas(), &root);

    auto* managedRoot = Wrap<RovedEngine::Canvas>(root);
    auto* managed = Wrap<RovedEngine::Canvas>(nested);
    // Both sides are wrappers of the same native camera, and the comparison is of pointers, so it
    // relies on one wrapper per object.
    EXPECT_EQ(managed->get_worldCamera(), Wrap<RovedEngine::Camera>(camera));
    EXPECT_EQ(managed->get_renderMode(), UI::Canvas::kScreenCamera);
    EXPECT_EQ(managed->get_rootCanvas(), managedRoot);
    EXPECT_TRUE(managedRoot->get_isRootCanvas());
    EXPECT_FALSE(managed->get_isRootCanvas());
    // Overriding the sorting lets the nested canvas order itself separately, but does not detach
    // it: the parent canvas remains and it still does not count as a root.
    managed->set_overrideSorting(true);
    EXPECT_TRUE(managed->get_overrideSorting());
    EXPECT_FALSE(managed->get_isRootCanvas()) << "a sorting root still has its parent canvas";
}

TEST_F(UIBindingsTest, AListenerAddedDuringTheWillRenderEventRunsFromTheNextFrame)
{
    std::vector<std::string> heard;
    // From here on EarlyListener may run. The pointer refers to a local vector and is cleared
    // again at the end of the test.
    s_Heard = &heard;
    s_SubscribeLate = true;
    using RovedEngine::Canvas;
    UI::CanvasWillRenderHook(); // no listeners: nothing
    Canvas::add_willRenderCanvases(ri2var::MakeDelegate<RovedEngine::WillRenderCanvases, &EarlyListener>());
    // EarlyListener adds LateListener while the event is being raised. The call in progress keeps
    // the list of listeners it began with, so this round hears "early" alone.
    UI::CanvasWillRenderHook();
    // The bars part the rounds, so the expected list shows in which round a listener was first
    // heard and not just the order of the calls.
    heard.push_back("|");
    UI::CanvasWillRenderHook();
    heard.push_back("|");
    // Forcing an update raises the same event as the frame hook, hence a third round with both
    // listeners in the order they subscribed.
    Canvas::ForceCanvasUpdate();
    EXPECT_EQ(heard, (std::vector<std::string>{"early", "|", "early", "late", "|", "early", "late"}));

    // A delegate of another kind is refused and leaves the event as it was.
    auto* other = ri2var::MakeDelegate<RovedEngine::RectTransform::ReapplyDrivenPropertiesHandler, &OtherKindOfListener>();
    // Emptied first, so the null check after the refused call proves that nothing was stored in
    // the event.
    Canvas::willRenderCanvases = nullptr;
    // The C++ cast silences the compiler, so the refusal has to come from the type check at run
    // time, which looks at the delegate's real class.
    EXPECT_TRUE(StartsWith(
        ManagedExceptionOf([&] { Canvas::add_willRenderCanvases(reinterpret_cast<RovedEngine::WillRenderCanvases*>(other)); }),
        "System.InvalidCastException"));
    EXPECT_EQ(Canvas::willRenderCanvases, nullptr);
    s_Heard = nullptr;
}

TEST_F(UIBindingsTest, ForcingAnUpdateRunsOnlyTheListenersAndTheFrameHookUpdatesTheCanvasesWithoutAny)
{
    UI::Canvas& canvas = MakeOverlayCanvas();
    MakeElement(canvas);
    // Places the first element at depth 0. The second is made after this update, so the batcher
    // has not seen it yet.
    UpdateCanvases();
    auto* second = Wrap<RovedEngine::CanvasRenderer>(MakeElement(canvas));
    const int32_t unsorted = second->get_absoluteDepth();
    // The last check expects 1. If the new element already had that depth, the test could not tell
    // an update from no update.
    ASSERT_NE(unsorted, 1);

    // No listener: forcing runs nothing, and the batcher has not placed the new element.
    RovedEngine::Canvas::ForceCanvasUpdate();
    // Comparing with the value read before, and not with a fixed number, leaves open what depth an
    // unplaced element reports.
    EXPECT_EQ(second->get_absoluteDepth(), unsorted);

    // The frame's hook updates the canvases even with no listener to call.
    UI::CanvasWillRenderHook();
    // The hook starts the update, and the depth is read after its geometry is finished. The second
    // element then follows the first, so 0 is taken and it gets 1.
    canvas.WaitForGeometry();
    EXPECT_EQ(second->get_absoluteDepth(), 1);
}

TEST_F(UIBindingsTest, SetMaterialWithATextureMakesRoomForTheMaterial)
{
    UI::Canvas& canvas = MakeOverlayCanvas();
    UI::CanvasRenderer& renderer = MakeElement(canvas);
    // Takes away the slot that MakeElement made, so there is no room for a material when
    // SetMaterial is called.
    renderer.SetMaterialCount(0);
    auto* element = Wrap<RovedEngine::CanvasRenderer>(renderer);
    Material& material = MakeMaterial();
    // The null pointer picks the overload that takes a texture. That overload raises the count to
    // 1 by itself, whereas the one taking an index, used below, leaves the count alone.
    element->SetMaterial(Wrap<RovedEngine::Material>(material), nullptr);
    EXPECT_EQ(element->get_materialCount(), 1);

    // Out of range the renderer keeps its materials.
    LogCapture log;
    // With one material, 0 is the sole valid index. Index 3 logs an error and neither grows the
    // list nor replaces the material in it.
    element->SetMaterial(Wrap<RovedEngine::Material>(material), 3);
    EXPECT_EQ(element->get_materialCount(), 1);
    EXPECT_TRUE(log.Contains("Failed setting material. Index is out of bounds."));
}

TEST_F(UIBindingsTest, VertexStreamsSplitAndAssembleAgain)
{
    // Vertex i lies at (i, 2i, 0) with red 10i and u equal to i, so a value read back from a
    // stream tells which vertex it came from.
    auto* vertices = ri2var::New<ManagedList<RovedEngine::UIVertex>>();
    for (int32_t i = 0; i < 4; ++i)
        vertices->Add(Vertex(float(i), uint8_t(10 * i)));
    auto* positions = ri2var::New<ManagedList<Vector3>>();
    auto* colors = ri2var::New<ManagedList<RovedEngine::Color32>>();
    auto* uv0 = ri2var::New<ManagedList<Vector2>>();
    auto* uv1 = ri2var::New<ManagedList<Vector2>>();
    auto* normals = ri2var::New<ManagedList<Vector3>>();
    auto* tangents = ri2var::New<ManagedList<RovedEngine::Vector4>>();
    auto* indices = ri2var::New<ManagedList<int32_t>>();
    positions->Add(Vector3{9, 9, 9}); // more than there are vertices: cut to their count
    for (int32_t i = 0; i < 6; ++i)
        positions->Add(Vector3{9, 9, 9});
    // The list's change counter, which enumerators compare to notice that the list was altered
    // under them. Split must advance it even though it reuses the list.
    const int32_t versionBefore = positions->_version;

    RovedEngine::CanvasRenderer::SplitUIVertexStreams(vertices, positions, colors, uv0, uv1, normals, tangents, indices);
    EXPECT_EQ(positions->get_Count(), 4);
    EXPECT_NE(positions->_version, versionBefore) << "enumerators in progress fail";
    // Vertex 3 has y = 2 * 3 = 6. The old filler was 9, so this also shows that the entries were
    // overwritten and not just cut short.
    EXPECT_EQ(positions->get_Item(3).y, 6.0f);
    EXPECT_EQ(colors->get_Item(2).r, 20);
    EXPECT_EQ(uv0->get_Item(1).x, 1.0f);
    EXPECT_EQ(normals->get_Item(0).z, -1.0f);
    EXPECT_EQ(tangents->get_Item(0).w, -1.0f);
    std::vector<int32_t> split;
    for (int32_t i = 0; i < indices->get_Count(); ++i)
        split.push_back(indices->get_Item(i));
    // Splitting gives one index per vertex in the original order; it does not build triangles.
    EXPECT_EQ(split, (std::vector<int32_t>{0, 1, 2, 3}));

    // Two triangles over the four vertices: one vertex per index.
    ManagedList<RovedEngine::UIVertex>* assembled = ri2var::New<ManagedList<RovedEngine::UIVertex>>();
    // The other streams are kept from the split and only the indices are replaced, so assembling
    // is tested on what splitting made.
    indices->Clear();
    for (int32_t index : {0, 1, 2, 2, 3, 0})
        indices->Add(index);
    RovedEngine::CanvasRenderer::CreateUIVertexStream(assembled, positions, colors, uv0, uv1, normals, tangents,
                                                      indices);
    ASSERT_EQ(assembled->get_Count(), 6);
    // Output 4 comes from index 3, hence x = 3 and red 30. Output 5 comes from index 0, hence u =
    // 0.
    EXPECT_EQ(assembled->get_Item(4).position.x, 3.0f);
    EXPECT_EQ(assembled->get_Item(4).color.r, 30);
    EXPECT_EQ(assembled->get_Item(5).texCoord0.x, 0.0f);

    // An index past a stream raises before anything is written.
    indices->Add(4);
    EXPECT_TRUE(StartsWith(ManagedExceptionOf([&] {
                               RovedEngine::CanvasRenderer::CreateUIVertexStream(assembled, positions, colors, uv0, uv1,
                                                                                 normals, tangents, indices);
                           }),
                           "System.ArgumentOutOfRangeException"));
    // The output list still holds the six vertices of the previous call, neither cleared nor
    // partly rewritten.
    EXPECT_EQ(assembled->get_Count(), 6);
    EXPECT_EQ(assembled->get_Item(4).position.x, 3.0f);
}

TEST_F(UIBindingsTest, ScreenPointsMeetARectangleOnlyWhenTheRayCrossesItsPlane)
{
    GameObject& gameObject = MakeObject("Panel", nullptr, true);
    auto* rect = Wrap<RovedEngine::RectTransform>(*gameObject.GetTransform());
    rect->set_sizeDelta(Vector2{100, 100});
    // The panel lies in the plane z = 0 with its pivot at (200, 100), so local points are measured
    // from there.
    rect->set_position(Vector3{200, 100, 0});
    // Filled with a value that neither outcome produces, so the checks show that the call wrote it
    // on success and on failure alike.
    Vector2 local{7, 7};
    // With no camera the screen point is taken as a world position and the ray runs along z. The
    // result is (230 - 200, 90 - 100) = (30, -10).
    EXPECT_TRUE(RovedEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, Vector2{230, 90}, nullptr,
                                                                                       local));
    EXPECT_EQ(local.x, 30.0f);
    EXPECT_EQ(local.y, -10.0f);

    // Turned a third about (1, 1, 1) (exact in floats) it faces along x: the screen's
    // rays run in its plane.
    rect->set_rotation(RovedEngine::Quaternion{0.5f, 0.5f, 0.5f, 0.5f});
    local = Vector2{7, 7};
    EXPECT_FALSE(RovedEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, Vector2{230, 90}, nullptr,
                                                                                        local));
    // On failure the output is set to zero and does not keep the 7s. A caller that needs the old
    // point has to save it and test the return value.
    EXPECT_EQ(local.x, 0.0f);
    EXPECT_EQ(local.y, 0.0f);
}

TEST_F(UIBindingsTest, AnElementInsetFromItsParentsRightEdgeSitsLeftOfIt)
{
    GameObject& parent = MakeObject("Panel", nullptr, true);
    GameObject& child = MakeObject("Button", parent.GetTransform(), true);
    auto* rect = Wrap<RovedEngine::RectTransform>(*child.GetTransform());
    rect->set_pivot(Vector2{0.5f, 0.5f});
    // The inset is 10 and the size 100. With the pivot in the middle, the position measured from
    // the right edge is -(10 + 100 * 0.5) = -60.
    rect->AttachToParentEdge(1, 10, 100); // right edge
    EXPECT_EQ(rect->get_anchoredPosition().x, -60.0f);
    EXPECT_EQ(rect->get_sizeDelta().x, 100.0f);
    // Both anchors sit on the parent's right edge, so the anchors span no width and sizeDelta is
    // the full width of 100.
    EXPECT_EQ(rect->get_anchorMin().x, 1.0f);
    EXPECT_EQ(rect->get_anchorMax().x, 1.0f);
}

TEST_F(UIBindingsTest, CornerOffsetsMoveOneCornerAndCornersRunClockwiseFromTheMinimum)
{
    GameObject& gameObject = MakeObject("Panel", nullptr, true);
    auto* rect = Wrap<RovedEngine::RectTransform>(*gameObject.GetTransform());
    rect->set_pivot(Vector2{0.5f, 0.5f});
    // With a central pivot at (0, 0) the corners are (-50, -25) and (50, 25). The position is then
    // the midpoint of the two corners, which the numbers below follow.
    rect->set_sizeDelta(Vector2{100, 50});
    rect->set_anchoredPosition(Vector2{0, 0});

    // The lower-left corner goes to (10, 20); the upper-right one stays at (50, 25).
    rect->set_minCornerOffset(Vector2{10, 20});
    // From (10, 20) to (50, 25) the size is (40, 5) and the midpoint (30, 22.5).
    EXPECT_EQ(rect->get_sizeDelta(), (Vector2{40, 5}));
    EXPECT_EQ(rect->get_anchoredPosition(), (Vector2{30, 22.5f}));
    // Then the upper-right corner goes to (70, 40), the lower-left one stays.
    rect->set_maxCornerOffset(Vector2{70, 40});
    // From (10, 20) to (70, 40) the size is (60, 20) and the midpoint (40, 30).
    EXPECT_EQ(rect->get_sizeDelta(), (Vector2{60, 20}));
    EXPECT_EQ(rect->get_anchoredPosition(), (Vector2{40, 30}));

    rect->set_position(Vector3{200, 100, 0});
    auto* corners = ri2var::NewArray<Vector3>(4);
    rect->FillLocalCorners(corners);
    // Half the size on either side of the pivot, in the order lower left, upper left, upper right,
    // lower right. Callers index the array by this order.
    const std::vector<Vector3> local{{-30, -10, 0}, {-30, 10, 0}, {30, 10, 0}, {30, -10, 0}};
    EXPECT_EQ(std::vector<Vector3>(corners->Data(), corners->Data() + 4), local);
    rect->FillWorldCorners(corners);
    // The local corners moved by the position (200, 100), as nothing is rotated or scaled.
    const std::vector<Vector3> world{{170, 90, 0}, {170, 110, 0}, {230, 110, 0}, {230, 90, 0}};
    EXPECT_EQ(std::vector<Vector3>(corners->Data(), corners->Data() + 4), world);

    // Too short an array (or none) is refused with an error and left as it is.
    LogCapture log;
    auto* shortArray = ri2var::NewArray<Vector3>(3);
    // A marker in the first element, which a fill that stopped at the array's end would have
    // overwritten.
    shortArray->Data()[0] = Vector3{7, 7, 7};
    rect->FillWorldCorners(shortArray);
    rect->FillLocalCorners(nullptr);
    EXPECT_EQ(shortArray->Data()[0], (Vector3{7, 7, 7}));
    EXPECT_EQ(log.CountContaining("Calling FillWorldCorners with an array that is null or has less than 4 elements."),
              1u);
    EXPECT_EQ(log.CountContaining("Calling FillLocalCorners with an array that is null or has less than 4 elements."),
              1u);
}

TEST_F(UIBindingsTest, MirroringAndSwappingLayoutsReachTheChildrenWhenAsked)
{
    GameObject& parentObject = MakeObject("Panel", nullptr, true);
    GameObject& childObject = MakeObject("Button", parentObject.GetTransform(), true);
    auto* parent = Wrap<RovedEngine::RectTransform>(*parentObject.GetTransform());
    auto* child = Wrap<RovedEngine::RectTransform>(*childObject.GetTransform());
    // Parent and child start with the same layout, so a difference between them afterwards shows
    // which of the two a call has touched.
    for (RovedEngine::RectTransform* rect : {parent, child})
    {
        rect->set_anchorMin(Vector2{0.1f, 0.2f});
        rect->set_anchorMax(Vector2{0.3f, 0.6f});
        rect->set_pivot(Vector2{0.25f, 0.75f});
        rect->set_anchoredPosition(Vector2{5, 7});
        rect->set_sizeDelta(Vector2{20, 30});
    }
    auto values = [](RovedEngine::RectTransform* rect)
    {
        return std::vector<float>{rect->get_anchorMin().x, rect->get_anchorMax().x, rect->get_pivot().x,
                                  rect->get_anchoredPosition().x, rect->get_sizeDelta().x};
    };

    // On x: the anchors and the pivot mirrored, the position negated; the child only
    // when recursive; with the positioning kept only the pivot turns.
    RovedEngine::RectTransformUtility::MirrorLayoutOnAxis(parent, 0, false, false);
    // The mirrored anchors change places to keep the minimum below the maximum: 1 - 0.3 = 0.7 and
    // 1 - 0.1 = 0.9. The pivot becomes 1 - 0.25 = 0.75 and the size stays.
    EXPECT_EQ(values(parent), (std::vector<float>{0.7f, 0.9f, 0.75f, -5, 20}));
    EXPECT_EQ(values(child), (std::vector<float>{0.1f, 0.3f, 0.25f, 5, 20}));
    RovedEngine::RectTransformUtility::MirrorLayoutOnAxis(parent, 0, true, true);
    // The parent was mirrored once already, so its pivot turns back from 0.75 to 0.25 while
    // anchors and position keep the values of the first call.
    EXPECT_EQ(values(parent), (std::vector<float>{0.7f, 0.9f, 0.25f, -5, 20})) << "positioning kept";
    EXPECT_EQ(values(child), (std::vector<float>{0.7f, 0.9f, 0.75f, -5, 20})) << "children are mirrored whole";

    // Swapped, y's values move to x.
    RovedEngine::RectTransformUtility::SwapLayoutAxes(child, false, false);
    // Before the swap the child had y anchors 0.2 and 0.6, y position 7 and height 30, and these
    // now appear on x.
    EXPECT_EQ(values(child), (std::vector<float>{0.2f, 0.6f, 0.75f, 7, 30}));
    EXPECT_EQ(child->get_pivot().y, 0.75f);
    // The -5 is the mirrored x position from the recursive call, now on y. The pivot cannot show
    // the swap, because it was 0.75 on both axes by then.
    EXPECT_EQ(child->get_anchoredPosition().y, -5.0f);
}
