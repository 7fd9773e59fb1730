// Mesh effects (shadow, outline, position as uv1) on a graphic's mesh, and the
// canvas scaler's policies against the screen.

#include "Managed/Engine/Mono/AttributeHelperEngine.h"
#include "Managed/Engine/Mono/DataOnlyAttributes.h"
#include "Managed/UI/Controls/Toggle.h"
#include "Managed/UI/Core/MeshEffects.h"
#include "Managed/UI/EventSystems/Raycasters.h"
#include "Managed/UI/Graphics/RawImage.h"
#include "Managed/UI/Layout/CanvasScaler.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/UI/Canvas.h"
#include "Tests/Managed/UI/UITestSupport.h"

#include <gtest/gtest.h>

using namespace RovedEngine::UI;
namespace RE = RovedEngine;

namespace
{
// Runs mesh effects over a small hand-built quad and the canvas scaler against a chosen screen,
// then compares vertex counts, positions, colours and scale factors. The effect tests fill a
// VertexHelper, call ModifyMesh themselves and read the helper's streams, and one sends a real
// graphic through rendering instead. The scaler tests set the screen first, because the scaler
// computes from it, and mostly call Update by hand. A last test reads the tooltips of serialized
// fields from class metadata.
class UIEffectTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        m_Canvas = &MakeCanvasObject("Canvas");
        m_Object = &MakeRectObject("Graphic", *m_Canvas, 0, 0, 10, 10);
        m_Helper = ri2var::New<VertexHelper>();
    }
    // One quad with the vertex alpha, expanded by the effect.
    void Quad(uint8_t alpha)
    {
        // Effects change the helper in place, so each use starts again from an empty one.
        m_Helper->Clear();
        const RE::Color32 color{255, 255, 255, alpha};
        // Every corner has the same position and uv, which makes the expected numbers easy to read
        // off: vertex 2 is (1, 1) in both.
        m_Helper->AddVert(RE::Vector3{0, 0, 0}, color, RE::Vector2{0, 0});
        m_Helper->AddVert(RE::Vector3{0, 1, 0}, color, RE::Vector2{0, 1});
        m_Helper->AddVert(RE::Vector3{1, 1, 0}, color, RE::Vector2{1, 1});
        m_Helper->AddVert(RE::Vector3{1, 0, 0}, color, RE::Vector2{1, 0});
        // Two triangles share the four vertices. Written out without sharing they take six, the
        // unit in which the effects' vertex counts grow.
        m_Helper->AddTriangle(0, 1, 2);
        m_Helper->AddTriangle(2, 3, 0);
    }

    GameObject* m_Canvas = nullptr;
    GameObject* m_Object = nullptr;
    VertexHelper* m_Helper = nullptr;
};

TEST_F(UIEffectTest, ShadowAndOutlineMultiplyTheExpandedQuad)
{
    auto* shadow = Add<Shadow>(*m_Object);
    Quad(255);
    shadow->ModifyMesh(m_Helper);
    // Six vertices for the shadow and six for the quad itself.
    ASSERT_EQ(m_Helper->get_currentVertCount(), 12);
    // The copies come first, the unshifted vertices last (drawn on top).
    EXPECT_FLOAT_EQ(m_Helper->m_Positions->get_Item(0).x, 1);
    // Vertex 0 of the quad is at (0, 0), so its copy shows the default distance itself, (1, -1).
    EXPECT_FLOAT_EQ(m_Helper->m_Positions->get_Item(0).y, -1);
    // Index 6 is the first vertex after the six copies, back at its own place.
    EXPECT_FLOAT_EQ(m_Helper->m_Positions->get_Item(6).x, 0);

    GameObject& other = MakeRectObject("Outlined", *m_Canvas, 0, 0, 10, 10);
    auto* outline = Add<Outline>(other);
    Quad(255);
    outline->ModifyMesh(m_Helper);
    // Four shifted copies and the quad itself: 5 x 6 = 30.
    EXPECT_EQ(m_Helper->get_currentVertCount(), 30);
}

TEST_F(UIEffectTest, ShadowDistanceIsClampedAndAlphaFollowsTheGraphicWhenAsked)
{
    auto* shadow = Add<Shadow>(*m_Object);
    shadow->set_effectDistance(RE::Vector2{1000, -1000});
    // Each axis is limited to 600 in either direction and keeps its sign.
    EXPECT_FLOAT_EQ(shadow->get_effectDistance().x, 600);
    EXPECT_FLOAT_EQ(shadow->get_effectDistance().y, -600);

    shadow->set_effectColor(RE::Color{0, 0, 0, 128.0f / 255.0f});
    struct Case
    {
        bool useGraphicAlpha;
        uint8_t vertexAlpha;
        uint8_t shadowAlpha;
    };
    // With the graphic's alpha in use the two multiply: 128 x 255 / 255 = 128, and 128 x 0 = 0.
    // Without it the shadow keeps 128 even over a vertex that is fully transparent.
    for (const Case c : {Case{true, 255, 128}, Case{true, 0, 0}, Case{false, 0, 128}, Case{false, 255, 128}})
    {
        shadow->set_useGraphicAlpha(c.useGraphicAlpha);
        // Rebuilt for each case, because the previous call left an expanded mesh with the shadow's
        // colours in it.
        Quad(c.vertexAlpha);
        shadow->ModifyMesh(m_Helper);
        // Index 0 belongs to the shadow copy, which comes before the quad.
        EXPECT_EQ(m_Helper->m_Colors->get_Item(0).a, c.shadowAlpha)
            << "graphic alpha " << c.useGraphicAlpha << " over " << int(c.vertexAlpha);
    }
}

TEST_F(UIEffectTest, DisabledEffectsLeaveTheMeshButPositionAsUV1AlwaysWrites)
{
    auto* shadow = Add<Shadow>(*m_Object);
    shadow->set_enabled(false);
    Quad(255);
    shadow->ModifyMesh(m_Helper);
    // Still the four shared vertices: a disabled shadow does not even expand the triangles.
    EXPECT_EQ(m_Helper->get_currentVertCount(), 4);

    auto* uv1 = Add<PositionAsUV1>(*m_Object);
    uv1->set_enabled(false);
    // Runs on the untouched quad, so index 2 is still the corner at (1, 1). Being disabled does
    // not stop this effect from writing.
    uv1->ModifyMesh(m_Helper);
    EXPECT_FLOAT_EQ(m_Helper->m_Uv1S->get_Item(2).x, 1);
    EXPECT_FLOAT_EQ(m_Helper->m_Uv1S->get_Item(2).y, 1);
}

TEST_F(UIEffectTest, AnOutlinedGraphicReachesItsRendererWithTheCopies)
{
    auto* image = Add<RawImage>(*m_Object);
    image->set_texture(ri2var::New<RE::Texture2D>(4, 4));
    Add<Outline>(*m_Object);
    // Here the canvas pass calls the effect, not the test.
    RenderCanvases();
    // Goes from the managed wrapper to the native renderer, so the count is what was really handed
    // over for drawing.
    auto& renderer = *static_cast<UI::CanvasRenderer*>(
        ScriptingWrapperGetNativeSelf(reinterpret_cast<ScriptingObjectPtr>(image->get_canvasRenderer().Get())));
    // The image is one quad, so the outline again gives 5 x 6.
    EXPECT_EQ(renderer.GetCountedVertices(), 30);
}

// ---- Canvas scaler ----

class UIScalerTest : public UITest
{
protected:
    CanvasScaler* MakeScaler(int32_t width, int32_t height, float dpi = 160)
    {
        // Set before the scaler exists, so its first computation already sees this screen.
        UseCanvasTestScreen(width, height, dpi);
        // Created inactive so that the render mode is in place before the canvas becomes active.
        GameObject& canvas = MakeInactiveObject("Canvas", nullptr, true);
        AddComponent<UI::Canvas>(canvas).SetRenderMode(UI::Canvas::kScreenOverlay);
        canvas.SetActive(true);
        return Add<CanvasScaler>(canvas);
    }
    // Reads the canvas the scaler found for itself, the one it writes its results to.
    RE::Canvas* ManagedCanvas(CanvasScaler* scaler) { return scaler->m_Canvas; }
};

// The scaler and the graphic raycaster work on the canvas of their own object:
// both name it as the component they need, which the engine adds with them.
TEST_F(UIScalerTest, TheScalerAndTheGraphicRaycasterRequireACanvas)
{
    auto typeOf = [](ri2var::Class* klass) { return static_cast<System::Type*>(ri2var::ClassGetSystemType(klass)); };
    for (ri2var::Class* klass : {ri2var::ClassOf<CanvasScaler>(), ri2var::ClassOf<GraphicRaycaster>()})
    {
        auto* required = RE::AttributeHelperEngine::GetRequiredComponents(typeOf(klass));
        // Checked before the length, since a class without required components may yield null.
        ASSERT_NE(required, nullptr) << klass->name;
        ASSERT_EQ(required->get_Length(), 1) << klass->name;
        EXPECT_EQ(required->Data()[0], typeOf(ri2var::ClassOf<RE::Canvas>())) << klass->name;
    }
}

TEST_F(UIScalerTest, ScreenSizeModesAgainstTheReference)
{
    struct Case
    {
        CanvasScaler::ScreenMatchMode mode;
        float match;
        float scale;
    };
    // The screen is 1600 x 600, with width ratio 2 and height ratio 1 to the reference. Match 0
    // takes the width, 1 the height, and 0.5 gives the square root of 2 x 1, about 1.414. A match
    // of 1.5 counts as 1. Expand takes the smaller ratio and Shrink the larger.
    const Case cases[] = {
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0, 2},
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1.4142135f},
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1, 1},
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.5f, 1},
        {CanvasScaler::ScreenMatchMode::Expand, 0, 1},
        {CanvasScaler::ScreenMatchMode::Shrink, 0, 2},
    };
    CanvasScaler* scaler = MakeScaler(1600, 600);
    scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    for (const Case& c : cases)
    {
        scaler->set_screenMatchMode(c.mode);
        scaler->set_matchWidthOrHeight(c.match);
        ManagedCanvas(scaler)->set_scaleFactor(3); // someone else's value, replaced on a change only
        // The scaler writes only when its result differs from the last one it remembers. Three
        // cases in a row compute 1, so without this the second and third would write nothing and
        // the canvas would stay at 3.
        scaler->m_PrevScaleFactor = 3;
        scaler->Update();
        EXPECT_FLOAT_EQ(ManagedCanvas(scaler)->get_scaleFactor(), c.scale)
            << "mode " << int(c.mode) << " match " << c.match;
    }
}

TEST_F(UIScalerTest, PhysicalSizeUsesTheScreenDensityOrTheFallback)
{
    CanvasScaler* scaler = MakeScaler(1000, 500, 326);
    scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ConstantPhysicalSize);
    scaler->Update();
    // The default unit has 72 to the inch: 326 / 72 = 4.5278.
    EXPECT_FLOAT_EQ(ManagedCanvas(scaler)->get_scaleFactor(), 4.5277777f);
    EXPECT_FLOAT_EQ(ManagedCanvas(scaler)->get_referencePixelsPerUnit(), 75);

    // A density of 0 stands for an unknown one, so the fallback of 96 is used: 96 / 72 = 1.3333.
    UseCanvasTestScreen(1000, 500, 0);
    scaler->Update();
    EXPECT_FLOAT_EQ(ManagedCanvas(scaler)->get_scaleFactor(), 1.3333334f);
}

TEST_F(UIScalerTest, SettersKeepTheirBoundsAndAComputedOneLeavesTheCanvas)
{
    CanvasScaler* scaler = MakeScaler(1000, 500);
    scaler->set_scaleFactor(0);
    // Zero is raised to the smallest allowed factor.
    EXPECT_FLOAT_EQ(scaler->get_scaleFactor(), 0.01f);
    scaler->set_referenceResolution(RE::Vector2{0, 600});
    // The reference size is divided by, so zero is replaced by a tiny positive number.
    EXPECT_FLOAT_EQ(scaler->get_referenceResolution().x, 0.00001f);
    scaler->set_referenceResolution(RE::Vector2{-0.000001f, 600});
    // A value too close to zero is pushed out to the same limit on its own side, keeping its sign.
    EXPECT_FLOAT_EQ(scaler->get_referenceResolution().x, -0.00001f);

    // A fresh scaler computing 1 writes nothing: a canvas at 3 stays at 3.
    GameObject& canvas = MakeInactiveObject("Other", nullptr, true);
    auto& nativeCanvas = AddComponent<UI::Canvas>(canvas);
    nativeCanvas.SetRenderMode(UI::Canvas::kScreenOverlay);
    canvas.SetActive(true);
    auto* managed = reinterpret_cast<RE::Canvas*>(GetOrCreateScriptingWrapper(&nativeCanvas));
    // Set before the scaler is added, so anything the scaler wrote on being enabled would replace
    // it.
    managed->set_scaleFactor(3);
    Add<CanvasScaler>(canvas);
    EXPECT_FLOAT_EQ(managed->get_scaleFactor(), 3);

    // World canvases take the dynamic pixel density whatever the mode.
    nativeCanvas.SetRenderMode(UI::Canvas::kWorld);
    auto* world = reinterpret_cast<CanvasScaler*>(AddScript<CanvasScaler>(canvas).GetInstance());
    // At the screen's density of 160 this mode would give 160 / 72, about 2.22. The 5 expected
    // below can only come from the dynamic density.
    world->set_uiScaleMode(CanvasScaler::ScaleMode::ConstantPhysicalSize);
    world->set_dynamicPixelsPerUnit(5);
    world->Update();
    EXPECT_FLOAT_EQ(managed->get_scaleFactor(), 5);
}
} // namespace

namespace
{
// The help text a field's tooltip attribute carries, "" without one.
std::string TooltipOf(ri2var::Class* klass, const char* fieldName)
{
    // Looks through the class's field metadata, so no instance of the class is needed.
    for (const ri2var::Field* field : klass->fields)
    {
        if (field->name != fieldName)
            continue;
        // Metadata holds only a description of the attribute. An instance has to be created from
        // it before its text can be read.
        for (const ri2var::CustomAttribute& attribute : field->attributes)
            if (attribute.klass == ri2var::ClassOf<RE::InspectorTooltipAttribute>())
                return ri2var::StringToUTF8(
                    ri2var::Cast<RE::InspectorTooltipAttribute>(ri2var::CreateAttributeInstance(attribute))->text);
        // The field exists but has no tooltip, which is a valid answer and not an error.
        return "";
    }
    // Reported as a failure, so that a misspelt or renamed field cannot pass for one that is
    // expected to have no tooltip.
    ADD_FAILURE() << "no field " << fieldName;
    return "";
}
} // namespace

TEST_F(UIScalerTest, TheSerializedSettingsCarryTheirEditorHelpTexts)
{
    // The m_Canvas row expects an empty text and checks that a field without a tooltip gives none.
    const struct
    {
        ri2var::Class* klass;
        const char* field;
        const char* tooltip;
    } cases[] = {
        {ri2var::ClassOf<CanvasScaler>(), "m_ScaleMode", "Determines how UI elements in the Canvas are scaled."},
        {ri2var::ClassOf<CanvasScaler>(), "m_ReferencePixelsPerUnit",
         "If a sprite has this 'Pixels Per Unit' setting, then one pixel in the sprite will cover one unit in the UI."},
        {ri2var::ClassOf<CanvasScaler>(), "m_ScaleFactor", "Scales all UI elements in the Canvas by this factor."},
        {ri2var::ClassOf<CanvasScaler>(), "m_ReferenceResolution",
         "The resolution the UI layout is designed for. If the screen resolution is larger, the UI will be scaled up, "
         "and if it's smaller, the UI will be scaled down. This is done in accordance with the Screen Match Mode."},
        {ri2var::ClassOf<CanvasScaler>(), "m_ScreenMatchMode",
         "A mode used to scale the canvas area if the aspect ratio of the current resolution doesn't fit the "
         "reference resolution."},
        {ri2var::ClassOf<CanvasScaler>(), "m_MatchWidthOrHeight",
         "Determines if the scaling is using the width or height as reference, or a mix in between."},
        {ri2var::ClassOf<CanvasScaler>(), "m_PhysicalUnit", "The physical unit to specify positions and sizes in."},
        {ri2var::ClassOf<CanvasScaler>(), "m_FallbackScreenDPI", "The DPI to assume if the screen DPI is not known."},
        {ri2var::ClassOf<CanvasScaler>(), "m_DefaultSpriteDPI",
         "The pixels per inch to use for sprites that have a 'Pixels Per Unit' setting that matches the 'Reference "
         "Pixels Per Unit' setting."},
        {ri2var::ClassOf<CanvasScaler>(), "m_DynamicPixelsPerUnit",
         "The amount of pixels per unit to use for dynamically created bitmaps in the UI, such as Text."},
        {ri2var::ClassOf<CanvasScaler>(), "m_Canvas", ""},
        {ri2var::ClassOf<Toggle>(), "m_IsOn", "Is the toggle currently on or off?"},
    };
    // Expectations do not stop the loop, so one run reports every text that differs, each with its
    // field name.
    for (const auto& c : cases)
        EXPECT_EQ(TooltipOf(c.klass, c.field), c.tooltip) << c.field;
}
