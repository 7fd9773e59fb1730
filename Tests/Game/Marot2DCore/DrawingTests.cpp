// Drawing a model through the engine on the recording device: batches and draws,
// what is skipped, depths of submitted meshes, vertex colours, the material each
// batch draws with and the properties each pass carries, and the clipping masks
// (groups, layout, matrices and the texture pool over frames).

#include "Game/Marot2DCore/ClipManager.h"
#include "Game/Marot2DCore/Marot2DVocabulary.h"
#include "Managed/Engine/Textures/RenderTexture.h"
#include "Managed/Engine/Shaders/Shader.h"
#include "Managed/Engine/Textures/Texture2D.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/CameraRenderTargets.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture.h"
#include "Tests/Game/Marot2DCore/Marot2DEngineScope.h"
#include "Tests/Game/Marot2DCore/Marot2DTestSupport.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Runtime/ShaderRuntime/ShaderTestDevice.h"
#include "Tools/Marot2D/Marot2DShaders.h"

#include <cstring>
#include <memory>

using namespace Marot2D;
using namespace Marot2DTests;

namespace Marot2DTests
{
// Draws a model from inside runtime-dispatched methods, the way a behaviour's
// callbacks reach it: one rendering callback and one that is not.
struct DrawProbe : System::Object
{
    // The callbacks take no arguments, so the model reaches them through this static. It must be
    // set before either method is invoked, and it holds the last model given until the next test
    // sets it.
    static inline Marot2D::Marot2DRovedModel* s_Model;
    static void OnRenderObject() { s_Model->Draw(); }
    static void LateUpdate() { s_Model->Draw(); }
    static void Describe(ri2var::ClassBuilder<DrawProbe>& c)
    {
        using Self = DrawProbe;
        // Both methods are registered by name so that a test can look them up with MethodOf and
        // run them through the runtime, which makes them callers the immediate drawing check can
        // tell apart.
        c.Name("Marot2DTests", "DrawProbe").RI2VAR_METHOD(OnRenderObject).RI2VAR_METHOD(LateUpdate);
    }
};
} // namespace Marot2DTests

namespace
{
// The engine's drawing around each test.
class DrawingTest : public Marot2DTest
{
protected:
    void SetUp() override
    {
        // The engine scope is built on top of the base fixture, so the base comes first here and
        // last in TearDown. A fatal assertion in SetUp keeps the test body from running, so no
        // test draws on an engine that failed to start.
        Marot2DTest::SetUp();
        m_Engine = std::make_unique<Marot2DEngineScope>();
        ASSERT_TRUE(m_Engine->Error().empty()) << m_Engine->Error();
    }

    void TearDown() override
    {
        m_Engine.reset();
        Marot2DTest::TearDown();
    }

    // Two 4 x 4 textures, numbers 0 and 1.
    static void GiveTextures(Marot2DRovedModel* model)
    {
        for (int32_t number = 0; number < 2; ++number)
            model->SetTexture(number, ri2var::New<RovedEngine::Texture2D>(4, 4));
    }

    // Loads, updates and draws one frame; the model.
    Marot2DRovedModel* DrawFrame(const marot2d::ModelShape& shape, int32_t drawMode = 0)
    {
        // The draw mode and textures are in place before the first Update, and Draw comes last
        // because it works on the points and opacities that Update leaves. Mode 0 draws
        // immediately, so its draws appear in the device's record; mode 1 submits meshes to the
        // scene's intermediate renderers instead.
        Marot2DRovedModel* model = Load(shape);
        model->SetDrawMode(drawMode);
        GiveTextures(model);
        model->Update();
        model->Draw();
        return model;
    }

    void NextFrame() { m_Engine->NextFrame(); }

    // Describes the batches in list order, which is the order they are drawn in. A batch in the
    // list may hold no entries; it is left out, so the result can be compared with what really
    // reaches the device.
    static std::vector<std::string> BatchContents(RovedDrawParam* param)
    {
        std::vector<std::string> batches;
        for (DrawBatch* batch : *param->_batches)
        {
            if (batch->_entries->get_Count() == 0)
                continue;
            batches.push_back("texture " + std::to_string(batch->_textureNo) + " meshes " +
                              std::to_string(batch->_entries->get_Count()));
        }
        return batches;
    }

    std::unique_ptr<Marot2DEngineScope> m_Engine;
};

// A square of side 10 at (x, 0) that is masked by the drawables named in clip, a comma-separated
// list of ids such as "A,B".
marot2d::MeshShape Clipped(const std::string& id, const std::string& clip, float x)
{
    marot2d::MeshShape mesh = Square(id, x, 0, 10);
    mesh.clip = clip;
    return mesh;
}
} // namespace

TEST_F(DrawingTest, ConsecutiveDrawablesOfOneMaterialStateShareABatchAndADraw)
{
    struct Case
    {
        std::vector<int32_t> textures;
        std::vector<std::string> batches;
    };
    // A batch grows only while neighbours in draw order agree. For textures 0, 1, 0 the last
    // square cannot join the first batch, because it would then be drawn before the square with
    // texture 1 that belongs beneath it.
    const Case cases[] = {
        {{0, 0}, {"texture 0 meshes 2"}},
        {{0, 0, 1}, {"texture 0 meshes 2", "texture 1 meshes 1"}},
        {{0, 1, 0}, {"texture 0 meshes 1", "texture 1 meshes 1", "texture 0 meshes 1"}},
        {{-1, 0}, {"texture 0 meshes 2"}}, // texture -1 draws with texture 0
    };
    for (const Case& c : cases)
    {
        std::vector<marot2d::MeshShape> meshes;
        for (size_t i = 0; i < c.textures.size(); ++i)
            meshes.push_back(Square("M" + std::to_string(i), float(i) * 20, 0, 10, c.textures[i]));
        // The device keeps its record from one case to the next, so without this the draw count
        // would include the draws of earlier cases.
        m_Engine->device.draws.clear();
        Marot2DRovedModel* model = DrawFrame(OnePart(meshes));
        EXPECT_EQ(BatchContents(model->GetDrawParam()), c.batches);
        EXPECT_EQ(m_Engine->device.draws.size(), c.batches.size()) << "one draw per batch";
    }
}

TEST_F(DrawingTest, NearlyTransparentDrawablesAreSkippedButStillClip)
{
    marot2d::MeshShape faint = Square("Faint", 0, 0, 10);
    // Small but not zero, so the case shows that drawables are skipped below a threshold and not
    // just at full transparency.
    faint.opacities = {0.005f};
    Marot2DRovedModel* model = DrawFrame(OnePart({faint, Clipped("Shown", "Faint", 0)}));
    EXPECT_EQ(BatchContents(model->GetDrawParam()), std::vector<std::string>{"texture 0 meshes 1"});
    // The clip manager collects mask shapes in drawing parameters of its own. The model's batches
    // therefore hold just "Shown", while the mask's batches hold just "Faint".
    ClipManager* clips = model->get_ModelContext()->_clipManager;
    EXPECT_EQ(BatchContents(clips->_drawParam), std::vector<std::string>{"texture 0 meshes 1"})
        << "the faint shape is in the mask";
    EXPECT_EQ(ClipManager::s_TexturesInUse, 1);
}

TEST_F(DrawingTest, SubmittedMeshesStepTheirDepthInDrawOrder)
{
    // "Near" is listed first but has the higher draw order, 510 against 500. It still gets the
    // second depth, 0.01, which shows that depth follows the draw order and not the position in
    // the part.
    Marot2DRovedModel* model = DrawFrame(OnePart({Square("Near", 0, 0, 1, 0, 510), Square("Far", 0, 0, 1, 0, 500)}), 1);
    RovedDrawParam* param = model->GetDrawParam();
    MeshCacheEntry* far = nullptr;
    MeshCacheEntry* nearer = nullptr;
    ASSERT_TRUE(param->_meshCache->TryGetValue(S("Far"), far));
    ASSERT_TRUE(param->_meshCache->TryGetValue(S("Near"), nearer));
    EXPECT_EQ(far->_vertices->Data()[0].z, 0.0f) << "drawn first";
    EXPECT_EQ(nearer->_vertices->Data()[0].z, 0.01f);
    // A second draw without an update. If the depth ran on from the previous frame, "Far" would
    // now be at 0.02 and not at 0.
    model->Draw();
    EXPECT_EQ(far->_vertices->Data()[0].z, 0.0f) << "every frame starts at 0";
}

TEST_F(DrawingTest, VertexColoursComeFromTheBaseAndTextureColourAndAreWrittenOnlyWhenTheyChange)
{
    Marot2DRovedModel* model = Load(OnePart({Square("M", 0, 0, 1)}));
    GiveTextures(model);
    // The base colour is given alpha first: alpha 0.5, red 0.25, green 0.75, blue 1. The texture
    // colour is indexed red first, so its element 1 is green and the vertex green becomes 0.75 *
    // 0.5 = 0.375, while the other three come through unscaled.
    model->GetDrawParam()->SetBaseColor(0.5f, 0.25f, 0.75f, 1.0f);
    model->GetDrawParam()->GetTextureColor(0)->Data()[1] = 0.5f;
    model->Update();
    model->Draw();
    // Drawing creates the cache entry, so it can be looked up only after the first Draw. The same
    // entry serves the later frames, which is why the pointer is kept and read again below.
    MeshCacheEntry* entry = nullptr;
    ASSERT_TRUE(model->GetDrawParam()->_meshCache->TryGetValue(S("M"), entry));
    const RovedEngine::Color first = entry->_colors->Data()[0];
    EXPECT_EQ(first.r, 0.25f) << "red, not alpha";
    EXPECT_EQ(first.g, 0.375f) << "times the texture colour";
    EXPECT_EQ(first.b, 1.0f);
    EXPECT_EQ(first.a, 0.5f);

    // The colour change is still pending for the next update of a mesh, which
    // rewrites and clears it; after that a mark in the array stays while the
    // colour does not change.
    model->Draw();
    entry->_colors->Data()[0].r = 9.0f;
    model->Draw();
    EXPECT_EQ(entry->_colors->Data()[0].r, 9.0f);
    // Only red differs from the earlier base colour, 1 in place of 0.25. That is enough to have
    // the colours written again, which replaces the mark of 9.
    model->GetDrawParam()->SetBaseColor(0.5f, 1.0f, 0.75f, 1.0f);
    model->Draw();
    EXPECT_EQ(entry->_colors->Data()[0].r, 1.0f);
}

TEST_F(DrawingTest, DrawablesWithTheSameClipsInAnyOrderShareAGroup)
{
    // Groups are formed while the model loads, so no update is needed. X and Y name the same two
    // shapes in a different order and share the first group; Z names A alone, and a subset of
    // another group's clips still makes a group of its own.
    Marot2DRovedModel* model = Load(OnePart({Square("A", 0, 0, 10), Square("B", 0, 0, 10), Clipped("X", "A,B", 0),
                                             Clipped("Y", "B,A", 5), Clipped("Z", "A", 10)}));
    List<ClipContext*>* groups = model->get_ModelContext()->_clipManager->_clipContexts;
    ASSERT_EQ(groups->get_Count(), 2);
    EXPECT_EQ(groups->get_Item(0)->_clippedDrawData->get_Count(), 2);
    EXPECT_EQ(groups->get_Item(1)->_clippedDrawData->get_Count(), 1);
}

TEST_F(DrawingTest, GroupsSpreadOverTheFourChannelsThenSplitThem)
{
    // Lays out the given number of groups, all marked in use, and returns a row of channel, x, y,
    // width and height for each, in fractions of the mask texture. The count passed to Layout has
    // to match the groups that are marked.
    auto layout = [](int32_t count)
    {
        auto* groups = ri2var::New<List<ClipContext*>>();
        for (int32_t i = 0; i < count; ++i)
        {
            auto* group = ri2var::New<ClipContext>();
            group->_inUse = 1;
            groups->Add(group);
        }
        ClipManager::Layout(groups, count);
        std::vector<std::vector<float>> cells;
        for (ClipContext* group : *groups)
            cells.push_back({float(group->_layoutChannel), group->_layoutX, group->_layoutY, group->_layoutWidth,
                             group->_layoutHeight});
        return cells;
    };
    // Groups are dealt evenly over the four channels and the remainder goes to the first ones.
    // Five groups give channel 0 two, side by side in halves, and the others one. Thirty-six give
    // nine a channel in a 3 x 3 grid, where index 4 is the middle cell. Thirty-seven would put ten
    // on channel 0, one more than a channel can be split into.
    EXPECT_EQ(layout(3), (std::vector<std::vector<float>>{{0, 0, 0, 1, 1}, {1, 0, 0, 1, 1}, {2, 0, 0, 1, 1}}));
    EXPECT_EQ(layout(5),
              (std::vector<std::vector<float>>{
                  {0, 0, 0, 0.5f, 1}, {0, 0.5f, 0, 0.5f, 1}, {1, 0, 0, 1, 1}, {2, 0, 0, 1, 1}, {3, 0, 0, 1, 1}}));
    const std::vector<std::vector<float>> thirds = layout(36);
    EXPECT_EQ(thirds[4], (std::vector<float>{0, 1.0f / 3, 1.0f / 3, 1.0f / 3, 1.0f / 3}));
    layout(37);
    EXPECT_EQ(Logged("10 clip groups on one mask channel, at most 9"), 1u);
}

TEST_F(DrawingTest, TheMatricesPlaceTheGrownBoundsInTheCell)
{
    // The origin of the bounds and the y of the cell are not set; the expected numbers rely on
    // them starting at zero. Both matrix arrays must be allocated before CalcMatrices, which
    // writes into them.
    auto* group = ri2var::New<ClipContext>();
    group->_matrixForMask = ri2var::NewArray<float>(16);
    group->_matrixForDraw = ri2var::NewArray<float>(16);
    group->_boundsWidth = 100;
    group->_boundsHeight = 50;
    group->_layoutX = 0.5f;
    group->_layoutWidth = 0.5f;
    group->_layoutHeight = 1.0f;
    group->CalcMatrices();
    auto* draw = ri2var::New<Marot2DMatrix44>();
    draw->CopyFrom(group->_matrixForDraw);
    // The bounds grow 5 % each side: (-5, -2.5, 110, 55) fills the cell.
    EXPECT_NEAR(draw->TransformX(-5, -2.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(draw->TransformY(-5, -2.5f), 0.0f, 1e-6f);
    EXPECT_NEAR(draw->TransformX(105, 52.5f), 1.0f, 1e-6f);
    EXPECT_NEAR(draw->TransformY(105, 52.5f), 1.0f, 1e-6f);
    // The draw matrix yields texture coordinates from 0 to 1, the mask matrix clip space from -1
    // to 1. The cell's left edge at 0.5 is therefore 2 * 0.5 - 1 = 0 for the mask, and its top at
    // 1 stays 1.
    auto* mask = ri2var::New<Marot2DMatrix44>();
    mask->CopyFrom(group->_matrixForMask);
    EXPECT_NEAR(mask->TransformX(-5, -2.5f), 0.0f, 1e-6f) << "the same cell in clip space";
    EXPECT_NEAR(mask->TransformY(105, 52.5f), 1.0f, 1e-6f);
}

TEST_F(DrawingTest, MaskTexturesAreKeptOneFrameAndReleasedAtTheNextUse)
{
    for (int32_t frame = 0; frame < 10; ++frame)
        NextFrame();
    RovedEngine::RenderTexture* tenth = ClipManager::TakeMaskTexture();
    ASSERT_TRUE(RovedEngine::Object::op_Implicit(tenth));
    NextFrame(); // 11: not taken
    NextFrame(); // 12
    // Frame 10's texture has by now gone a whole frame without use, so taking one in frame 12
    // first releases it. The count would be 2 if old textures were kept.
    RovedEngine::RenderTexture* twelfth = ClipManager::TakeMaskTexture();
    EXPECT_EQ(ClipManager::s_TexturesInUse, 1) << "frame 10's texture went back at the first use in 12";
    NextFrame(); // 13: reused from 12
    // Only one frame has passed since the last use, so the texture is still held and the same one
    // is handed out again.
    EXPECT_EQ(ClipManager::TakeMaskTexture(), twelfth);
    // The texture was last used in 13, so the next use in 15 releases it and takes another. The
    // pool still has one entry, because the released entry is filled again and no second one is
    // added.
    for (int32_t frame = 14; frame <= 15; ++frame)
        NextFrame();
    ClipManager::TakeMaskTexture();
    EXPECT_EQ(ClipManager::s_TexturesInUse, 1);
    EXPECT_EQ(ClipManager::s_Pool->get_Count(), 1) << "released entries are taken again";
}

TEST_F(DrawingTest, AFrameWithoutAvailableClippedDrawablesDrawsNoMask)
{
    // The clipped drawable lies outside its only pivot: it is not drawn, nor is a mask.
    marot2d::MeshShape away = Clipped("Away", "A", 0);
    away.pivots = {{"P", {1}}};
    DrawFrame(OnePart({Square("A", 0, 0, 10), away}));
    EXPECT_EQ(ClipManager::s_TexturesInUse, 0);
    // A mask pass would begin by clearing its texture, so an empty list of clear calls shows that
    // no mask was started, beyond the pool count being zero.
    EXPECT_TRUE(m_Engine->device.CallsStartingWith("Clear").empty());
}

TEST_F(DrawingTest, MissingRenderTextureSupportIsReportedOnceAndDrawingGoesOn)
{
    GetGraphicsCapabilities().supportsRenderTextures = false;
    Marot2DRovedModel* model = DrawFrame(OnePart({Square("A", 0, 0, 10), Clipped("B", "A", 0)}));
    EXPECT_EQ(Logged("render textures are not supported"), 1u);
    // B is drawn although its mask could not be made. It also stays in a batch apart from A in
    // spite of their common texture, since the clip is part of what keeps batches separate.
    EXPECT_EQ(BatchContents(model->GetDrawParam()),
              std::vector<std::string>({"texture 0 meshes 1", "texture 0 meshes 1"}));
    DrawFrame(OnePart({Square("A", 0, 0, 10), Clipped("B", "A", 0)}));
    EXPECT_EQ(Logged("render textures are not supported"), 1u) << "once a process";
}

TEST_F(DrawingTest, ImmediateDrawingOutsideARenderingCallbackIsReportedOnceAProcess)
{
    struct Case
    {
        const char* caller;
        const ri2var::Method* method;
        size_t reported;
    };
    ri2var::ClassOf<DrawProbe>(); // static methods are named once their class is described
    const Case cases[] = {
        {"the test", nullptr, 1},
        {"LateUpdate", ri2var::MethodOf<&DrawProbe::LateUpdate>(), 1},
        {"OnRenderObject", ri2var::MethodOf<&DrawProbe::OnRenderObject>(), 0},
    };
    // The same constant the drawing code logs, so a change in the wording cannot make the counts
    // silently drop to zero.
    const std::string error = Vocabulary::kImmediateDrawOutsideRendering;
    for (const Case& c : cases)
    {
        // The check runs once a process, so its flag is reset to give each case a first flush of
        // its own. The log is not reset, which is why the count before the case is subtracted
        // afterwards.
        RovedDrawParamNow::s_CallStackChecked = false;
        const size_t before = Logged(error);
        Marot2DRovedModel* model = Load(OnePart({Square("A", 0, 0, 10)}));
        GiveTextures(model);
        model->Update();
        DrawProbe::s_Model = model;
        for (int32_t frame = 0; frame < 2; ++frame)
        {
            // Comparing with a std::string compares the text; two character pointers would be
            // compared by address. The probes are static and take no parameters, so they are
            // invoked without an instance or arguments.
            if (c.caller != std::string("the test"))
                ri2var::RuntimeInvoke(c.method, nullptr, nullptr, nullptr);
            else
                model->Draw();
        }
        model->Draw(); // outside any callback: the check ran at the first flush only
        EXPECT_EQ(Logged(error) - before, c.reported) << c.caller;
        EXPECT_EQ(BatchContents(model->GetDrawParam()), std::vector<std::string>{"texture 0 meshes 1"})
            << c.caller << ": drawn either way";
    }
}

namespace
{
// What a pass or a submitted draw was given for a property: empty when absent.
std::vector<float> VectorOf(const ShaderPropertySheet* sheet, const char* name)
{
    // A missing sheet and a missing property both give an empty vector, so callers can test for
    // presence without handling null. The value is copied out and does not depend on the sheet
    // afterwards.
    const int32_t offset = sheet == nullptr ? -1 : sheet->FindVectorOffset(FastPropertyName::GetID(name));
    if (offset < 0)
        return {};
    std::vector<float> value(4);
    std::memcpy(value.data(), sheet->GetValueData() + offset, sizeof(float) * 4);
    return value;
}

std::vector<float> MatrixOf(const ShaderPropertySheet* sheet, const char* name)
{
    const int32_t offset = sheet == nullptr ? -1 : sheet->FindMatrixOffset(FastPropertyName::GetID(name));
    if (offset < 0)
        return {};
    std::vector<float> value(16);
    std::memcpy(value.data(), sheet->GetValueData() + offset, sizeof(float) * 16);
    return value;
}

// The device texture of a texture property, 0 when absent.
int32_t TextureOf(const ShaderPropertySheet* sheet, const char* name)
{
    const int32_t offset = sheet == nullptr ? -1 : sheet->FindTextureOffset(FastPropertyName::GetID(name));
    return offset < 0 ? 0 : sheet->TextureEntryAt(offset).textureID;
}

int32_t DeviceTextureOf(RovedEngine::Texture* texture)
{
    // Goes from the managed wrapper to the native texture and its device number, the same number
    // TextureOf reads from a sheet. The cast is unchecked, so the argument must be a live texture.
    auto* native = static_cast<Texture*>(ScriptingWrapperGetNativeSelf(reinterpret_cast<ScriptingObjectPtr>(texture)));
    return int32_t(native->GetTextureID().id);
}

std::vector<float> Elements(FloatArray* array)
{
    return std::vector<float>(array->Data(), array->Data() + array->Length());
}

// In the order red, green, blue, alpha, which is how a colour lies in a vector property, so the
// two can be compared directly.
std::vector<float> Components(RovedEngine::Color color)
{
    return {color.r, color.g, color.b, color.a};
}
} // namespace

TEST_F(DrawingTest, TheMaterialFollowsTheCompositionTheVariantFlagAndTheClip)
{
    struct Case
    {
        const char* name;
        int32_t optionFlags;
        bool clipped;
        bool variantUnlocked; // the model's drawing parameters lock the flag off
        int32_t material;
    };
    // The expected number is composition * 4, plus 2 when clipped, plus 1 for the variant flag:
    // composition 1 with both is 4 + 2 + 1 = 7. The composition is held in bits 0x02 and 0x04 of
    // the option flags, and with both set it counts as 0. Bit 0x20 turns the variant off for one
    // mesh even when the model allows it.
    const Case cases[] = {
        {"composition 0", 0x00, false, false, 0},
        {"composition 1", 0x02, false, false, 4},
        {"composition 2", 0x04, false, false, 8},
        {"composition 3 draws as 0", 0x06, false, false, 0},
        {"clipped", 0x00, true, false, 2},
        {"variant flag", 0x00, false, true, 1},
        {"variant flag cleared by the mesh", 0x20, false, true, 0},
        {"composition 1, clipped, variant flag", 0x02, true, true, 7},
        {"composition 2, clipped", 0x04, true, false, 10},
    };
    for (const Case& c : cases)
    {
        marot2d::MeshShape mesh = c.clipped ? Clipped("M", "Shape", 0) : Square("M", 0, 0, 10);
        mesh.optionFlags = c.optionFlags;
        Marot2DRovedModel* model = Load(OnePart({Square("Shape", 0, 0, 10), mesh}));
        GiveTextures(model);
        model->GetDrawParam()->SetVariantLock(!c.variantUnlocked);
        model->Update();
        model->Draw(); // the mesh is drawn last
        Marot2DMaterialManager* materials = Marot2DMaterialManager::GetInstance();
        // Without this a missing material would pass unnoticed, because the comparison below also
        // holds when both sides are null.
        ASSERT_NE(materials->GetMaterial(c.material), nullptr) << c.name;
        EXPECT_EQ(materials->_lastMaterial, materials->GetMaterial(c.material)) << c.name;
    }
}

TEST_F(DrawingTest, MaskAndClippedPassesCarryTheirGroupsCellMatricesAndChannel)
{
    // Five groups: the first two share channel 0 side by side, the others have a channel each.
    std::vector<marot2d::MeshShape> meshes;
    for (int32_t i = 0; i < 5; ++i)
        meshes.push_back(Square("Shape" + std::to_string(i), float(i) * 20, 0, 10));
    for (int32_t i = 0; i < 5; ++i)
        meshes.push_back(Clipped("Clipped" + std::to_string(i), "Shape" + std::to_string(i), float(i) * 20));
    Marot2DRovedModel* model = DrawFrame(OnePart(meshes));
    ClipManager* clips = model->get_ModelContext()->_clipManager;
    ASSERT_EQ(clips->_clipContexts->get_Count(), 5);

    std::vector<const ShaderPropertySheet*> maskPasses, clippedPasses;
    // Sorts the recorded passes by what they carry: a mask pass has the mask rectangle, a clipped
    // pass the mask texture, and the plain shapes neither. The pointers refer into the device's
    // own record, so nothing may be drawn before they have been read.
    for (const ShaderPropertySheet& sheet : m_Engine->device.passProperties)
    {
        if (!VectorOf(&sheet, Vocabulary::kMaskRectProperty).empty())
            maskPasses.push_back(&sheet);
        else if (TextureOf(&sheet, Vocabulary::kMaskTextureProperty) != 0)
            clippedPasses.push_back(&sheet);
    }
    ASSERT_EQ(maskPasses.size(), 5u) << "one mask batch a group";
    ASSERT_EQ(clippedPasses.size(), 5u);
    // Left, bottom, right and top of each cell in clip space. The first two groups have the halves
    // of channel 0: x from 0 to 0.5 becomes -1 to 0, and from 0.5 to 1 becomes 0 to 1. The other
    // three fill their channels.
    const std::vector<std::vector<float>> rects = {
        {-1, -1, 0, 1}, {0, -1, 1, 1}, {-1, -1, 1, 1}, {-1, -1, 1, 1}, {-1, -1, 1, 1}};
    const int32_t channels[] = {0, 0, 1, 2, 3};
    for (int32_t i = 0; i < 5; ++i)
    {
        ClipContext* group = clips->_clipContexts->get_Item(i);
        const std::vector<float> channel = Components(ClipManager::GetChannelColor(channels[i]));
        EXPECT_EQ(VectorOf(maskPasses[i], Vocabulary::kMaskRectProperty), rects[i]) << "group " << i;
        EXPECT_EQ(VectorOf(maskPasses[i], Vocabulary::kChannelColorProperty), channel) << "group " << i;
        EXPECT_EQ(MatrixOf(maskPasses[i], Vocabulary::kMaskMatrixProperty), Elements(group->_matrixForMask))
            << "group " << i;
        EXPECT_EQ(TextureOf(clippedPasses[i], Vocabulary::kMaskTextureProperty), DeviceTextureOf(clips->GetMaskTexture()))
            << "group " << i;
        EXPECT_EQ(MatrixOf(clippedPasses[i], Vocabulary::kClipMatrixProperty), Elements(group->_matrixForDraw))
            << "group " << i;
        EXPECT_EQ(VectorOf(clippedPasses[i], Vocabulary::kChannelColorProperty), channel) << "group " << i;
    }
}

TEST_F(DrawingTest, EachSubmittedBatchCarriesItsOwnMainTexture)
{
    // The list belongs to the scene and outlives a test. It is cleared first so that the count of
    // two means this frame's batches, and again at the end so that nothing submitted here is left
    // for a later test.
    GetSceneIntermediateRenderers().Clear(0);
    Marot2DRovedModel* model = DrawFrame(OnePart({Square("A", 0, 0, 10, 0), Square("B", 20, 0, 10, 1)}), 1);
    IntermediateRenderers& submitted = GetSceneIntermediateRenderers();
    ASSERT_EQ(submitted.GetCount(), 2);
    // The squares have textures 0 and 1 and are submitted in that order, so i is both the node and
    // the texture number. If the batches shared one set of properties, both nodes would show the
    // same texture.
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(TextureOf(submitted.GetNodes()[i].renderer->GetCustomProperties(), Vocabulary::kMainTextureProperty),
                  DeviceTextureOf(model->GetDrawParam()->GetTexture(i)))
            << "batch " << i;
    submitted.Clear(0);
}
