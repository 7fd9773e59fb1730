// The classes of the graph as they read themselves: mesh options by format
// version, clip lists, the process-wide draw-order range, warp grids and rotation
// keyforms of older files.

#include "Game/Marot2DCore/DrawData.h"
#include "Tests/Game/Marot2DCore/Marot2DTestSupport.h"

using namespace Marot2D;
using namespace Marot2DTests;

namespace
{
// Models are written, loaded and then looked into through their root, because these tests check
// the fields the classes filled while reading.
class ModelDataTest : public Marot2DTest
{
protected:
    // The index picks any drawable of the first part, which is enough because OnePart builds no
    // second one. The list's elements are turned into plain object pointers first, so that
    // ri2var::Cast can check the real class.
    static MeshDrawData* FirstMesh(Marot2DRovedModel* model, int32_t index = 0)
    {
        return ri2var::Cast<MeshDrawData>(
            reinterpret_cast<System::Object*>(model->get_ModelRoot()->_parts->get_Item(0)->_drawData->Data()[index]));
    }
};
} // namespace

TEST_F(ModelDataTest, MeshOptionsDependOnTheVersionAndTheFlags)
{
    struct Case
    {
        int32_t version;
        int32_t flags;
        int32_t composition;
        bool variant;
        int32_t optionValue;
    };
    // The bit worth 1 announces the extra value, the next four hold the composition and 0x20 turns
    // the variant off. For 0x22 that gives (0x22 >> 1) & 15 = 1 with the variant off; for 0x1F it
    // gives 15, the variant on and the extra value read.
    const Case cases[] = {
        {7, 0x22, 0, true, -1}, // version 7 has no flags
        {8, 0x22, 1, false, -1},
        {8, 0x1F, 15, true, 77}, // bit 1 reads the extra value
        {8, 0x04, 2, true, -1},
    };
    for (const Case& c : cases)
    {
        marot2d::MeshShape mesh = Square("M", 0, 0, 1);
        mesh.optionFlags = c.flags;
        // Set in every case, so an expected -1 means that the value was not taken and not that it
        // was never given.
        mesh.optionValue = 77;
        // The second square is read after the options. If the reader took one field too many or
        // too few for the version, "After" would start at the wrong byte.
        MeshDrawData* read = FirstMesh(Load(OnePart({mesh, Square("After", 5, 5, 1)}), c.version));
        EXPECT_EQ(read->_colorCompositionType, c.composition) << c.version << " " << c.flags;
        EXPECT_EQ(read->_shaderVariant, c.variant) << c.version << " " << c.flags;
        EXPECT_EQ(read->_optionValue, c.optionValue) << c.version << " " << c.flags;
        EXPECT_EQ(read->_optionData != nullptr, c.optionValue >= 0);
    }
}

TEST_F(ModelDataTest, ClipListsSplitAtCommas)
{
    marot2d::MeshShape two = Square("Two", 0, 0, 1);
    two.clip = "A,B";
    marot2d::MeshShape one = Square("One", 0, 0, 1);
    one.clip = "A";
    Marot2DRovedModel* model = Load(OnePart({Square("A", 0, 0, 1), Square("B", 0, 0, 1), two, one}));
    // The file's order gives the indices: A is 0, B is 1, Two is 2 and One is 3.
    ri2var::Array<DrawDataID*>* pair = FirstMesh(model, 2)->_clipIds;
    ASSERT_NE(pair, nullptr);
    ASSERT_EQ(pair->Length(), 2u);
    EXPECT_EQ(pair->Data()[0], DrawDataID::GetInstance(S("A")));
    EXPECT_EQ(pair->Data()[1], DrawDataID::GetInstance(S("B")));
    ri2var::Array<DrawDataID*>* single = FirstMesh(model, 3)->_clipIds;
    ASSERT_NE(single, nullptr);
    ASSERT_EQ(single->Length(), 1u);
    // A clip list holds the very identifier object of the drawable it names, so the two can be
    // matched by address.
    EXPECT_EQ(single->Data()[0], FirstMesh(model, 0)->GetDrawDataID());
    // No clip text gives a null and not an empty array; code that walks the list has to test for
    // it.
    EXPECT_EQ(FirstMesh(model, 0)->_clipIds, nullptr);
}

TEST_F(ModelDataTest, TheDrawOrderRangeOnlyWidensAndAlwaysHolds500)
{
    // Both limits are static and shared by all models, so each call starts from what the calls
    // before it left. The order of the checks below matters.
    auto loadOrders = [](int32_t low, int32_t high)
    {
        Load(OnePart({Square("Low", 0, 0, 1, 0, low), Square("High", 0, 0, 1, 0, high)}));
        return std::make_pair(DrawDataBase::GetTotalMinOrder(), DrawDataBase::GetTotalMaxOrder());
    };
    EXPECT_EQ(loadOrders(300, 700), std::make_pair(300, 700));
    // 450..550 lies inside 300..700 and changes nothing.
    EXPECT_EQ(loadOrders(450, 550), std::make_pair(300, 700));
    // Back to the starting range. The next model has no order below 600, yet the minimum stays at
    // 500.
    DrawDataBase::s_TotalMinOrder = DrawDataBase::s_TotalMaxOrder = 500;
    EXPECT_EQ(loadOrders(600, 900), std::make_pair(500, 900));
}

TEST_F(ModelDataTest, WarpGridsHoldColumnsPlusOneByRowsPlusOnePoints)
{
    marot2d::DeformerShape warp;
    warp.id = "W";
    warp.rows = 2;
    warp.columns = 3;
    // Three columns and two rows have (3 + 1) * (2 + 1) = 12 corner points, thus 24 floats. There
    // are no pivots, so one grid is the whole set.
    warp.grids = {std::vector<float>(24, 0.0f)};
    Marot2DRovedModel* model = Load(OnePart({}, {warp}));
    auto* read = ri2var::Cast<WarpDeformer>(
        reinterpret_cast<System::Object*>(model->get_ModelRoot()->_parts->get_Item(0)->_deformers->Data()[0]));
    EXPECT_EQ(read->_row, 2);
    EXPECT_EQ(read->_col, 3);
    EXPECT_EQ(read->GetPointCount(), 12);
    auto* context =
        ri2var::Cast<WarpContext>(reinterpret_cast<System::Object*>(model->get_ModelContext()->GetDeformerContext(0)));
    EXPECT_EQ(context->_interpolatedPoints->Length(), 24u);
    // A warp with no target has no parent to carry its points through, so it gets no second buffer
    // and users must expect the null.
    EXPECT_EQ(context->_transformedPoints, nullptr) << "attached to the canvas";

    // One point short: 22 floats are 11 of the 12 points.
    warp.grids = {std::vector<float>(22, 0.0f)};
    EXPECT_NE(LoadFailure(marot2d::WriteModel(OnePart({}, {warp}))).find("fewer keyform values"), std::string::npos);
}

TEST_F(ModelDataTest, RotationKeyformsOfVersion9HaveNoReflections)
{
    marot2d::DeformerShape rotation;
    rotation.id = "R";
    // The fifth number is the rotation in degrees and the last two are the reflections, both set
    // here so that a false can only mean they were not read.
    rotation.forms = {marot2d::FormShape{1, 2, 3, 4, 5, true, true}};
    marot2d::MeshShape mesh = Square("M", 0, 0, 1);
    // The mesh hangs on the rotation and is read after it, so a keyform of the wrong size for its
    // version would upset the mesh as well.
    mesh.target = "R";
    for (int32_t version : {9, 10})
    {
        Marot2DRovedModel* model = Load(OnePart({mesh}, {rotation}), version);
        auto* read = ri2var::Cast<RotationDeformer>(
            reinterpret_cast<System::Object*>(model->get_ModelRoot()->_parts->get_Item(0)->_deformers->Data()[0]));
        AffineForm* form = read->_affines->Data()[0];
        EXPECT_EQ(form->_rotationDeg, 5.0f);
        // Version 9 leaves both reflections false, and the pivot opacities below are null there;
        // users must allow for that null.
        EXPECT_EQ(form->_reflectX, version >= 10);
        EXPECT_EQ(form->_reflectY, version >= 10);
        EXPECT_EQ(read->_pivotOpacities != nullptr, version >= 10);
        // The mesh after it read from the right place.
        EXPECT_EQ(FirstMesh(model)->_pointCount, 4);
    }
}
