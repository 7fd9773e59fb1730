// The UI library's layout: align groups in both directions with margins, space,
// scale and auto-resize; the carousel scale effect; the size fitter; the
// layout-state check that keeps an unchanged group from asking for a pass every
// frame; the letter-box camera on wide, tall and flexible screens with its
// anchors; the canvas scaler; and the toolkit's child operations.

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/UILib/LetterBox.h"
#include "Game/ADV/UILib/UiLayout.h"
#include "Managed/UI/Layout/LayoutRebuilder.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/UI/Canvas.h"
#include "Tests/Game/ADV/UILib/UiLibTestSupport.h"
#include "Tests/Runtime/UI/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zurad;
using RovedEngine::RectTransform;

namespace
{
// Fixture for the align groups, the size fitter and the toolkit. It runs one frame up front so
// that later frames have a clock to advance.
class UiLayoutTest : public UiLibTest
{
protected:
    void SetUp() override
    {
        UiLibTest::SetUp();
        RunFrame();
    }
    // Builds the children before adding the group component, so the group finds them all when it
    // is enabled. The object itself starts at 0 by 0, which makes any size it takes on visible.
    template <typename Group> Group* MakeGroup(int children, float childWidth = 100, float childHeight = 40)
    {
        RovedEngine::GameObject* object = SizedRect("Group", CodeCanvas()->get_gameObject(), 0, 0)->get_gameObject();
        for (int i = 0; i < children; ++i)
            SizedRect("Child", object, childWidth, childHeight);
        return object->AddComponent<Group>();
    }
    // Collects anchored x positions in child order. SizedRect gives the children a centred pivot,
    // so each value is a child's middle, measured from the anchor the group has set.
    static std::vector<float> ChildX(AlignGroup* group)
    {
        std::vector<float> x;
        RectTransform* rect = group->get_RectTransform();
        for (int i = 0; i < rect->get_childCount(); ++i)
            x.push_back(ri2var::Cast<RectTransform>(rect->GetChild(i))->get_anchoredPosition().x);
        return x;
    }
    static std::vector<float> ChildY(AlignGroup* group)
    {
        std::vector<float> y;
        RectTransform* rect = group->get_RectTransform();
        for (int i = 0; i < rect->get_childCount(); ++i)
            y.push_back(ri2var::Cast<RectTransform>(rect->GetChild(i))->get_anchoredPosition().y);
        return y;
    }
    static RectTransform* Child(AlignGroup* group, int index)
    {
        return ri2var::Cast<RectTransform>(group->get_RectTransform()->GetChild(index));
    }
};

TEST_F(UiLayoutTest, AHorizontalGroupLinesChildrenUpInEitherDirectionAndTakesTheTotalLength)
{
    struct Case
    {
        int32_t direction;
        std::vector<float> x;
        float anchor;
    };
    // Direction 0 starts at the left: margin 5 plus half of 100 gives 55, and each step adds 100 +
    // 10. Direction 1 mirrors this from the right edge, hence the negative values and the anchor
    // at 1.
    for (const Case& c : {Case{0, {55, 165, 275}, 0.0f}, Case{1, {-55, -165, -275}, 1.0f}})
    {
        auto* group = MakeGroup<HorizontalAlignGroup>(3);
        group->set_Space(10);
        group->set_LeftMargin(5);
        group->set_RightMargin(5);
        group->set_Direction(c.direction);
        group->set_IsAutoResize(true);
        group->SetLayoutHorizontal();
        EXPECT_EQ(ChildX(group), c.x) << c.direction;
        EXPECT_FLOAT_EQ(Child(group, 0)->get_anchorMin().x, c.anchor);
        EXPECT_FLOAT_EQ(Child(group, 0)->get_anchorMax().x, c.anchor);
        // Both margins, three children and two gaps: 5 + 300 + 20 + 5 = 330. The length is the
        // same in either direction.
        EXPECT_FLOAT_EQ(group->get_RectTransform()->get_sizeDelta().x, 330.0f) << c.direction;
    }
}

TEST_F(UiLayoutTest, ChildrenAreMeasuredAtTheirAbsoluteScaleAndAnEmptyGroupKeepsItsSize)
{
    auto* group = MakeGroup<HorizontalAlignGroup>(2);
    // A mirrored child still takes up its full 100 units. The half-scale one takes 50, so its
    // middle lies at 100 + 25 = 125 and the total is 150.
    Child(group, 0)->set_localScale({-1, 1, 1});
    Child(group, 1)->set_localScale({0.5f, 1, 1});
    group->set_IsAutoResize(true);
    group->SetLayoutHorizontal();
    EXPECT_EQ(ChildX(group), (std::vector<float>{50, 125}));
    EXPECT_FLOAT_EQ(group->get_RectTransform()->get_sizeDelta().x, 150.0f);

    auto* empty = MakeGroup<HorizontalAlignGroup>(0);
    // With no children there is no length to take over, so auto-resize must leave the 77 alone
    // instead of collapsing the group.
    empty->get_RectTransform()->set_sizeDelta({77, 20});
    empty->set_IsAutoResize(true);
    empty->SetLayoutHorizontal();
    EXPECT_FLOAT_EQ(empty->get_RectTransform()->get_sizeDelta().x, 77.0f);
}

TEST_F(UiLayoutTest, AVerticalGroupRunsTopToBottomUnlessAskedBottomToTop)
{
    auto* group = MakeGroup<VerticalAlignGroup>(3, 100, 40);
    group->set_Space(10);
    group->set_TopMargin(5);
    group->set_BottomMargin(5);
    group->set_IsAutoResize(true);
    group->SetLayoutVertical();
    // Top to bottom counts down from the top anchor: -(5 + 20) = -25, then 40 + 10 further for
    // each child. The height is 5 + 120 + 20 + 5 = 150.
    EXPECT_EQ(ChildY(group), (std::vector<float>{-25, -75, -125}));
    EXPECT_FLOAT_EQ(Child(group, 0)->get_anchorMin().y, 1.0f);
    EXPECT_FLOAT_EQ(group->get_RectTransform()->get_sizeDelta().y, 150.0f);
    group->set_Direction(1);
    group->SetLayoutVertical();
    // The same distances counted up from the bottom edge. The second layout must fully replace the
    // positions of the first.
    EXPECT_EQ(ChildY(group), (std::vector<float>{25, 75, 125}));
}

TEST_F(UiLayoutTest, TheScaleEffectPeaksMidwayInItsWindowAndKeepsTheMinimumOutside)
{
    auto* group = MakeGroup<HorizontalAlignGroupScaleEffect>(1);
    group->set_UseParentSpace(false);
    RectTransform* child = Child(group, 0);
    struct Case
    {
        float position;
        float scale;
    };
    // The peak of 0.75 lies at -25 and falls to 0.5 over 125 units on either side, so the window
    // runs from -150 to 100. Halfway down, at -87.5, the scale is 0.75 - 0.125 = 0.625; at 250 the
    // minimum holds.
    for (const Case& c : {Case{-25, 0.75f}, Case{100, 0.5f}, Case{250, 0.5f}, Case{-150, 0.5f}, Case{-87.5f, 0.625f}})
    {
        group->OnAlignChild(child, c.position);
        EXPECT_NEAR(child->get_localScale().x, c.scale, 1e-5f) << c.position;
        EXPECT_NEAR(child->get_localScale().z, c.scale, 1e-5f) << c.position;
    }
    group->SetLayoutHorizontal();
    EXPECT_FLOAT_EQ(group->get_RectTransform()->get_pivot().x, 0.0f) << "the group's pivot follows the direction";
}

TEST_F(UiLayoutTest, AGroupAsksForALayoutPassOnlyWhenItOrAChildChangedSinceTheLastOne)
{
    auto* group = MakeGroup<HorizontalAlignGroup>(2);
    group->set_Space(10);
    RunFrame();
    // Layout happens while the canvases render, so a frame alone would leave the children where
    // they were. Afterwards the middles are at 50 and 100 + 10 + 50 = 160.
    RenderCanvases(); // the pass the enable asked for
    EXPECT_EQ(ChildX(group), (std::vector<float>{50, 160}));
    // LayoutState describes the group as it is now, and lastLayoutState is the value kept from the
    // last pass. While the two agree, no pass is requested.
    const uint64_t settled = group->LayoutState();
    RunFrame();
    RenderCanvases();
    EXPECT_EQ(group->LayoutState(), settled);
    EXPECT_EQ(group->lastLayoutState, settled) << "nothing moved: no new pass is due";

    // Only a child changes here, not the group, yet the computed state must differ from the stored
    // one.
    Child(group, 0)->set_sizeDelta({60, 40});
    EXPECT_NE(group->LayoutState(), group->lastLayoutState);
    RunFrame(); // the frame's check asks for a pass
    RenderCanvases();
    // The narrower first child has its middle at 30, and the second moves up to 60 + 10 + 50 =
    // 120.
    EXPECT_EQ(ChildX(group), (std::vector<float>{30, 120}));
}

TEST_F(UiLayoutTest, TheSizeFitterCopiesItsTargetsSize)
{
    RectTransform* target = SizedRect("Target", CodeCanvas()->get_gameObject(), 120, 80);
    RectTransform* fitted = SizedRect("Fitted", CodeCanvas()->get_gameObject(), 10, 10);
    auto* fitter = fitted->get_gameObject()->AddComponent<SizeFitter>();
    fitter->SetLayoutHorizontal();
    EXPECT_FLOAT_EQ(fitted->get_sizeDelta().x, 10.0f) << "no target, nothing copied";
    // From here the fitter works through the normal frame and render pass, which must bring over
    // both width and height.
    fitter->set_Target(target);
    RunFrame();
    RenderCanvases();
    EXPECT_FLOAT_EQ(fitted->get_sizeDelta().x, 120.0f);
    EXPECT_FLOAT_EQ(fitted->get_sizeDelta().y, 80.0f);
}

// ---- Letter box ----

class LetterBoxTest : public UiLibTest
{
protected:
    // The Camera goes on first, so the letter box component has one on its own object when it
    // starts.
    LetterBoxCamera* MakeCamera()
    {
        auto* object = ri2var::New<RovedEngine::GameObject>(Str("Camera"));
        object->AddComponent<RovedEngine::Camera>();
        return object->AddComponent<LetterBoxCamera>();
    }
    // Reaches the native canvas behind the managed wrapper, so a test can set its render mode and
    // camera directly.
    static UI::Canvas& NativeCanvas(RovedEngine::Canvas* canvas)
    {
        return *static_cast<UI::Canvas*>(ScriptingWrapperGetNativeSelf(reinterpret_cast<ScriptingObjectPtr>(canvas)));
    }
};

TEST_F(LetterBoxTest, BarsAppearBeyondTheAllowedAspectsAndTheAreaGrowsInside)
{
    struct Case
    {
        int32_t screenWidth, screenHeight;
        bool flexible;
        LetterBoxAnchor anchor;
        float x, y, width, height;
        int32_t currentWidth, currentHeight;
    };
    // At 1136x640 the aspect is 1.775, and 800/600 fills 1.3333 / 1.775 = 0.7512 of the width;
    // centring leaves 0.1244 on each side. At 768x1024 the height is 0.75 / 1.3333 = 0.5625. Since
    // y counts from the bottom, an upper anchor gives 1 - 0.5625 = 0.4375. The flexible case
    // widens to 600 * 1.775 = 1065, still within 1136, and needs no bars.
    const Case cases[] = {
        {1136, 640, false, LetterBoxAnchor::MiddleCenter, 0.1244f, 0, 0.7512f, 1, 800, 600},
        {768, 1024, false, LetterBoxAnchor::MiddleCenter, 0, 0.21875f, 1, 0.5625f, 800, 600},
        {1136, 640, true, LetterBoxAnchor::MiddleCenter, 0, 0, 1, 1, 1065, 600},
        {1600, 1200, false, LetterBoxAnchor::MiddleCenter, 0, 0, 1, 1, 800, 600},
        {1136, 640, false, LetterBoxAnchor::UpperLeft, 0, 0, 0.7512f, 1, 800, 600},
        {1136, 640, false, LetterBoxAnchor::LowerRight, 0.2488f, 0, 0.7512f, 1, 800, 600},
        {768, 1024, false, LetterBoxAnchor::UpperLeft, 0, 0.4375f, 1, 0.5625f, 800, 600},
    };
    for (const Case& c : cases)
    {
        UseCanvasTestScreen(c.screenWidth, c.screenHeight);
        LetterBoxCamera* camera = MakeCamera();
        camera->set_IsFlexible(c.flexible);
        // Set in the fixed cases too, where the flexible limits must have no effect and the area
        // stays 800x600.
        camera->set_FlexibleWidth(1136);
        camera->set_FlexibleHeight(600);
        camera->set_Anchor(c.anchor);
        RunFrame();
        const RovedEngine::Rect rect = camera->get_CameraRect();
        const std::string what = std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight);
        EXPECT_NEAR(rect.x, c.x, 1e-4f) << what;
        EXPECT_NEAR(rect.y, c.y, 1e-4f) << what;
        EXPECT_NEAR(rect.width, c.width, 1e-4f) << what;
        EXPECT_NEAR(rect.height, c.height, 1e-4f) << what;
        EXPECT_EQ(camera->get_CurrentWidth(), c.currentWidth) << what;
        EXPECT_EQ(camera->get_CurrentHeight(), c.currentHeight) << what;
        // The orthographic size is half the visible height: 600 pixels at 100 per unit are 6
        // units, so 3.
        EXPECT_FLOAT_EQ(camera->get_CachedCamera()->get_orthographicSize(), c.currentHeight / 200.0f) << what;
    }
}

// Damaged scene data: the letter box's object lost its camera. The update that
// applies the rectangle raises NullReferenceException, which is logged, and the
// frames go on.
TEST_F(LetterBoxTest, ALetterBoxWhoseCameraIsMissingRaisesNullReferenceAndTheFramesGoOn)
{
    UseCanvasTestScreen(1136, 640);
    auto* object = ri2var::New<RovedEngine::GameObject>(Str("No camera"));
    LetterBoxCamera* letterBox = object->AddComponent<LetterBoxCamera>();
    RunFrame();
    RunFrame();
    // Two frames ran but the exception is logged once, so it must not repeat every frame.
    EXPECT_EQ(m_Log.CountContaining("NullReferenceException"), 1u);
    EXPECT_EQ(letterBox->get_CurrentHeight(), 600) << "the rectangle was worked out before the camera was needed";
}

TEST_F(LetterBoxTest, AScreenWithoutHeightKeepsTheLastRefresh)
{
    UseCanvasTestScreen(1136, 640);
    LetterBoxCamera* camera = MakeCamera();
    RunFrame();
    // A height of 0 gives no usable aspect ratio. Both the frame's own update and the direct
    // Refresh must keep the values worked out for 1136x640.
    UseCanvasTestScreen(1136, 0);
    RunFrame();
    camera->Refresh();
    EXPECT_NEAR(camera->get_CameraRect().width, 0.7512f, 1e-4f);
    EXPECT_EQ(camera->get_CurrentHeight(), 600);
}

TEST_F(LetterBoxTest, TheCanvasScalerCoversTheGameAreaAtOneOverPixelsPerUnit)
{
    UseCanvasTestScreen(1136, 640);
    LetterBoxCamera* camera = MakeCamera();
    camera->set_IsFlexible(true);
    camera->set_FlexibleWidth(1136);
    RunFrame();
    RovedEngine::GameObject* canvasObject = RectObject("WorldCanvas");
    auto* canvas = canvasObject->AddComponent<RovedEngine::Canvas>();
    UI::Canvas& native = NativeCanvas(canvas);
    // Mode 2 is world space, which the scaler requires; the switch to mode 0 further down makes it
    // log an error.
    native.SetRenderMode(2);
    native.SetCamera(static_cast<Camera*>(
        ScriptingWrapperGetNativeSelf(reinterpret_cast<ScriptingObjectPtr>(camera->get_CachedCamera().Get()))));
    auto* scaler = canvasObject->AddComponent<LetterBoxCanvasScaler>();
    scaler->SetLayoutHorizontal();
    RectTransform* rect = scaler->get_RectTransform();
    EXPECT_FLOAT_EQ(rect->get_sizeDelta().x, 1065.0f);
    EXPECT_FLOAT_EQ(rect->get_sizeDelta().y, 600.0f);
    // At 0.01 the 1065x600 canvas measures 10.65 by 6 world units, and 6 is the height the camera
    // shows at an orthographic size of 3.
    EXPECT_FLOAT_EQ(rect->get_localScale().x, 0.01f);
    EXPECT_FLOAT_EQ(rect->get_localScale().z, 0.01f);

    native.SetRenderMode(0);
    scaler->SetLayoutHorizontal();
    EXPECT_TRUE(m_Log.Contains("must be in world space"));
}

// ---- Toolkit children ----

TEST_F(UiLayoutTest, DestroyingChildrenEmptiesTheParentInTheSameFrame)
{
    RectTransform* parent = SizedRect("Parent", CodeCanvas()->get_gameObject(), 10, 10);
    // A parent without children is accepted and stays empty.
    ToolKit::DestroyChildren(parent);
    EXPECT_EQ(parent->get_childCount(), 0);
    RovedEngine::GameObject* child = SizedRect("Child", parent->get_gameObject(), 10, 10)->get_gameObject();
    SizedRect("Second", parent->get_gameObject(), 10, 10);
    ToolKit::DestroyChildren(parent);
    // No frame has run since the call, so the children must leave the parent within it; the first
    // one is also switched off.
    EXPECT_EQ(parent->get_childCount(), 0);
    EXPECT_FALSE(child->get_activeSelf());

    RovedEngine::GameObject* prefab = SizedRect("Prefab", nullptr, 10, 10)->get_gameObject();
    RovedEngine::GameObject* copy = ToolKit::AddChildPrefab(parent, prefab);
    EXPECT_EQ(copy->get_transform()->get_parent(), parent);
    // Without a parent the copy is still made and stays at the root of the scene.
    RovedEngine::GameObject* loose = ToolKit::AddChildPrefab(nullptr, prefab);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->get_transform()->get_parent(), nullptr);
}
} // namespace
