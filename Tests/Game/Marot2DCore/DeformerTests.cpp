// Points carried through deformers: the warp grid inside, on its bands and far
// outside; rotations with scale and reflection; a rotation placed through the
// warp it is attached to, or with the last direction found when that warp
// collapses every point; targets that are missing.

#include "Game/Marot2DCore/Deformers.h"
#include "Tests/Game/Marot2DCore/Marot2DTestSupport.h"
#include "Tools/Marot2D/SampleCharacter.h"

using namespace Marot2D;
using namespace Marot2DTests;

namespace
{
class DeformerTest : public Marot2DTest
{
protected:
    // The mesh "M" with the points (x, y pairs) attached to the target, drawn by
    // a model with the deformers; its points after one update.
    std::vector<float> Transformed(const std::vector<float>& points, const std::string& target,
                                   std::vector<marot2d::DeformerShape> deformers)
    {
        marot2d::MeshShape mesh;
        mesh.id = "M";
        mesh.target = target;
        mesh.pointCount = int32_t(points.size() / 2);
        for (int32_t i = 0; i + 2 < mesh.pointCount; ++i)
            mesh.indices.insert(mesh.indices.end(), {0, i + 1, i + 2});
        mesh.keyforms = {points};
        mesh.uvs.assign(points.size(), 0.0f);
        mesh.drawOrders = {500};
        mesh.opacities = {1.0f};
        Marot2DRovedModel* model = Load(OnePart({mesh}, std::move(deformers)));
        model->Update();
        FloatArray* out = model->GetTransformedPoints(0);
        return std::vector<float>(out->begin(), out->end());
    }

    static marot2d::DeformerShape Rotation(const char* id, const char* target, marot2d::FormShape form)
    {
        marot2d::DeformerShape rotation;
        rotation.id = id;
        rotation.target = target;
        rotation.forms = {form};
        return rotation;
    }

    static void ExpectPoints(const std::vector<float>& actual, const std::vector<float>& expected, const char* what)
    {
        ASSERT_EQ(actual.size(), expected.size()) << what;
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-4f) << what << " element " << i;
    }
};
} // namespace

TEST_F(DeformerTest, AWarpGridMapsInsideOnItsBandsAndFarOutside)
{
    FloatArray* grid = ri2var::NewArray<float>(8);
    const float corners[] = {0, 0, 10, 0, 0, 10, 10, 10};
    std::copy(std::begin(corners), std::end(corners), grid->Data());
    struct Case
    {
        float u, v;
        float x, y;
        const char* where;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 5, 5, "inside, lower triangle"},
        {0.25f, 0.75f, 2.5f, 7.5f, "inside, upper triangle"},
        {-1.0f, 0.5f, -10, 5, "left band"},
        {-5.0f, 0.5f, -50, 5, "far outside: the affine ring"},
        {1.0f, 0.5f, 10, 5, "on the right edge: the right band with s = 0"},
        {0.5f, -1.0f, 5, -10, "top band"},
        {2.0f, 2.0f, 20, 20, "lower right corner band"},
        {-1.0f, -1.0f, -10, -10, "upper left corner band"},
    };
    for (const Case& c : cases)
    {
        FloatArray* point = ri2var::NewArray<float>(2);
        point->Data()[0] = c.u;
        point->Data()[1] = c.v;
        WarpDeformer::TransformGrid(point, point, 1, 0, 2, grid, 1, 1);
        EXPECT_NEAR(point->Data()[0], c.x, 1e-4f) << c.where;
        EXPECT_NEAR(point->Data()[1], c.y, 1e-4f) << c.where;
    }
}

TEST_F(DeformerTest, AGridWithoutCellsLogsAPointBetweenItsEdgesAndLeavesItAsItWas)
{
    // No columns: every point is outside, and one with 0 < u < 1 and 0 < v < 1
    // lies in no band.
    FloatArray* grid = ri2var::NewArray<float>(4);
    const float edge[] = {0, 0, 0, 10};
    std::copy(std::begin(edge), std::end(edge), grid->Data());
    FloatArray* points = ri2var::NewArray<float>(4);
    const float given[] = {0.5f, 0.25f, -5.0f, 0.5f};
    std::copy(std::begin(given), std::end(given), points->Data());
    FloatArray* placed = ri2var::NewArray<float>(4);
    std::fill(placed->begin(), placed->end(), 7.0f);
    WarpDeformer::TransformGrid(points, placed, 2, 0, 2, grid, 0, 1);
    EXPECT_EQ(placed->Data()[0], 7.0f);
    EXPECT_EQ(placed->Data()[1], 7.0f);
    EXPECT_EQ(Logged("warp point (0.5, 0.25) falls outside a grid without cells"), 1u);
    EXPECT_NE(placed->Data()[2], 7.0f) << "a point far outside still takes the affine ring";
}

TEST_F(DeformerTest, RotationsTurnScaleAndReflectAboutTheirOrigin)
{
    marot2d::FormShape turned{1, 1, 2, 2, 90};
    ExpectPoints(Transformed({1, 0, 0, 0, 1, 1}, "R", {Rotation("R", "", turned)}), {1, 3, 1, 1, -1, 3},
                 "angle 90, scale 2, origin (1, 1)");
    marot2d::FormShape mirrored{0, 0, 1, 1, 0, true, false};
    ExpectPoints(Transformed({1, 0, 0, 1, 2, 2}, "R", {Rotation("R", "", mirrored)}), {-1, 0, 0, 1, -2, 2},
                 "reflect x");
}

TEST_F(DeformerTest, ARotationOnAWarpTakesTheWarpsDirectionAndPlace)
{
    // The warp turns the unit square a quarter: u runs along +y, v along -x.
    marot2d::DeformerShape warp;
    warp.id = "W";
    warp.rows = 1;
    warp.columns = 1;
    warp.grids = {{0, 0, 0, 10, -10, 0, -10, 10}};
    // The rotation's origin is the middle of the square, in the warp's space.
    marot2d::FormShape form{0.5f, 0.5f, 1, 1, 0};
    // Its x axis now points along +y: (1, 0) lands one unit below the middle (-5, 5).
    ExpectPoints(Transformed({1, 0, 0, 0, 0, 1}, "R", {warp, Rotation("R", "W", form)}), {-5, 6, -5, 5, -6, 5},
                 "rotation through the warp");
}

TEST_F(DeformerTest, ARotationOnACollapsedWarpKeepsTheDirectionFoundLast)
{
    // An upright warp leaves its direction (straight down) in the shared result;
    // a warp that puts every point on (3, 3) gives no direction in ten tries, so
    // the rotation on it keeps that direction and stays unturned about its
    // collapsed origin (an emptied result would turn it a quarter).
    marot2d::DeformerShape upright;
    upright.id = "W";
    upright.rows = 1;
    upright.columns = 1;
    upright.grids = {{0, 0, 10, 0, 0, 10, 10, 10}};
    marot2d::FormShape form{0.5f, 0.5f, 1, 1, 0};
    ExpectPoints(Transformed({1, 0}, "R", {upright, Rotation("R", "W", form)}), {6, 5}, "rotation on the upright warp");
    marot2d::DeformerShape collapsed = upright;
    collapsed.grids = {{3, 3, 3, 3, 3, 3, 3, 3}};
    ExpectPoints(Transformed({1, 0, 0, 1}, "R", {collapsed, Rotation("R", "W", form)}), {4, 3, 3, 4},
                 "rotation on the collapsed warp");
}

TEST_F(DeformerTest, MissingTargetsLeaveDeformersOutAndDrawablesUntransformed)
{
    // A deformer on an unknown target stays out of the model, which still loads;
    // a mesh on it keeps its points at 0 and logs at every update.
    Marot2DRovedModel* model =
        Load(OnePart({Square("M", 0, 0, 1)}, {Rotation("Lost", "Nowhere", marot2d::FormShape{})}));
    EXPECT_EQ(model->get_ModelContext()->_deformers->get_Count(), 0);

    marot2d::MeshShape mesh = Square("M", 3, 3, 1);
    mesh.target = "Lost";
    model = Load(OnePart({mesh}, {Rotation("Lost", "Nowhere", marot2d::FormShape{})}));
    model->Update();
    model->SetParameter(S("P"), 0.5f);
    model->Update();
    model->Update(); // nothing changed: nothing is done
    EXPECT_EQ(Logged("drawable target deformer Lost not found"), 2u);
    FloatArray* points = model->GetTransformedPoints(0);
    EXPECT_EQ(std::vector<float>(points->begin(), points->end()), std::vector<float>(8, 0.0f));
}

TEST_F(DeformerTest, ATargetThatMovesCarriesWhatHangsOnItAndAStillFrameKeepsEverything)
{
    // The face is keyed on the turn only; it hangs on the head rotation, keyed on the tilt.
    Marot2DRovedModel* model = Load(marot2d::SampleCharacterModel());
    const int32_t face = model->GetDrawDataIndex(S("Face"));
    auto points = [&]
    {
        FloatArray* placed = model->GetTransformedPoints(face);
        return std::vector<float>(placed->begin(), placed->end());
    };
    model->Update();
    const std::vector<float> upright = points();
    model->SetParameter(S("HeadTilt"), 20.0f);
    model->Update();
    const std::vector<float> tilted = points();
    EXPECT_NE(tilted, upright);
    model->Update();
    EXPECT_EQ(points(), tilted) << "nothing changed";
    model->SetParameter(S("HeadTilt"), 0.0f);
    model->Update();
    ExpectPoints(points(), upright, "upright again");
}
