// Setting tables: the keyed row walk and the layer table's default layers.

#include "Game/ADV/Setting/AdvLayerSetting.h"
#include "Tests/Game/ADV/ParamTestSupport.h"

using namespace Zurad;
using namespace AdvTests;

namespace
{
class SettingTableTest : public AdvTest
{
};

TEST_F(SettingTableTest, EveryLayerKindGetsADefaultLayer)
{
    auto* layers = ri2var::New<AdvLayerSetting>();
    layers->ParseGrid(SheetGrid("Layer", "LayerName\tType\tOrder\tZ\tCenterX\n"
                                         "far\tBg\t5\t\t\n"
                                         "near\tBg\t6\t-1\t0.5\n"
                                         "\tSprite\t7\t\t\n"
                                         "far\tSprite\t8\t\t\n"
                                         "pict\tSprite\t9\t\t\n"),
                      nullptr);
    EXPECT_EQ(layers->get_GridList()->get_Count(), 1);
    // The first background in sheet order is the default; a duplicate name keeps the first.
    EXPECT_TRUE(layers->Find(Str("far"))->get_IsDefault());
    EXPECT_FALSE(layers->Find(Str("near"))->get_IsDefault());
    EXPECT_EQ(layers->Find(Str("near"))->get_Z(), -1.0f);
    EXPECT_EQ(layers->Find(Str("near"))->get_CenterX(), 0.5f);
    EXPECT_EQ(layers->Find(Str("far"))->get_Z(), std::numeric_limits<float>::lowest());
    EXPECT_EQ(ErrorsContaining("already declared"), 1u);
    EXPECT_TRUE(layers->Find(Str("pict"))->get_IsDefault());
    // No character layer on the sheet: one is made.
    AdvLayerSettingData* character = layers->Find(Str("CharacterDefault"));
    ASSERT_NE(character, nullptr);
    EXPECT_TRUE(character->get_IsDefault());
    EXPECT_EQ(character->get_Order(), 100);
    EXPECT_FLOAT_EQ(character->get_Z(), -0.1f);
    EXPECT_EQ(layers->get_Count(), 4); // far, near, pict, CharacterDefault

    EXPECT_TRUE(layers->Contains(Str("near"), AdvLayerType::Bg));
    EXPECT_FALSE(layers->Contains(Str("near"), AdvLayerType::Sprite));
    EXPECT_FALSE(layers->Contains(Str("none"), AdvLayerType::Bg));
}

TEST_F(SettingTableTest, ParameterSheetsKeepTheirGrids)
{
    AdvParamManager* manager = ManagerFromSheets({{"Param", kParamSheet}, {"Param", "Label\tType\tValue\nm\tInt\t1"}});
    EXPECT_EQ(manager->get_GridList()->get_Count(), 2);
    // Two grids of one sheet name add into one table.
    EXPECT_EQ(ParamText(manager, "m"), "1");
    EXPECT_EQ(ParamText(manager, "n"), "3");
}
} // namespace
