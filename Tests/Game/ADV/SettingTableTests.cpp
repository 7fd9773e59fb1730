// Setting tables: the keyed row walk and the layer table's default layers.

#include "Game/ADV/File/Language.h"
#include "Game/ADV/Setting/AdvCharacterSetting.h"
#include "Game/ADV/Setting/AdvLayerSetting.h"
#include "Tests/Game/ADV/ParamTestSupport.h"

using namespace Zurad;
using namespace AdvTests;

namespace
{
// Feeds small tab-separated sheets through ParseGrid and checks the rows, defaults and logged
// errors that result. Each sheet's first line names its columns, and an empty cell is meaningful:
// it can inherit a value, select a default or leave a setting unset. The layer, parameter and
// localisation tests build their own tables, while the character tests share one sheet that is
// parsed again before each test. Lookups then go by layer name, by parameter label, by character
// name and pattern, or by text key.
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
    // One grid is kept however many of its rows are rejected.
    EXPECT_EQ(layers->get_GridList()->get_Count(), 1);
    // The first background in sheet order is the default; a duplicate name keeps the first.
    EXPECT_TRUE(layers->Find(Str("far"))->get_IsDefault());
    EXPECT_FALSE(layers->Find(Str("near"))->get_IsDefault());
    EXPECT_EQ(layers->Find(Str("near"))->get_Z(), -1.0f);
    EXPECT_EQ(layers->Find(Str("near"))->get_CenterX(), 0.5f);
    // An empty Z cell reads as the most negative float, so an unset Z stays distinct from a
    // written 0 or -1.
    EXPECT_EQ(layers->Find(Str("far"))->get_Z(), std::numeric_limits<float>::lowest());
    EXPECT_EQ(ErrorsContaining("already declared"), 1u);
    // Two Sprite rows come earlier, but one has no name and the other reuses "far", so neither is
    // stored and "pict" is the first Sprite layer left.
    EXPECT_TRUE(layers->Find(Str("pict"))->get_IsDefault());
    // No character layer on the sheet: one is made.
    AdvLayerSettingData* character = layers->Find(Str("CharacterDefault"));
    // The assertion ends the test here on null, before the pointer is dereferenced below.
    ASSERT_NE(character, nullptr);
    EXPECT_TRUE(character->get_IsDefault());
    EXPECT_EQ(character->get_Order(), 100);
    EXPECT_FLOAT_EQ(character->get_Z(), -0.1f);
    EXPECT_EQ(layers->get_Count(), 4); // far, near, pict, CharacterDefault

    EXPECT_TRUE(layers->Contains(Str("near"), AdvLayerType::Bg));
    // Name and type must both match: "near" exists, but as a Bg layer.
    EXPECT_FALSE(layers->Contains(Str("near"), AdvLayerType::Sprite));
    EXPECT_FALSE(layers->Contains(Str("none"), AdvLayerType::Bg));
}

TEST_F(SettingTableTest, ParameterSheetsKeepTheirGrids)
{
    AdvParamManager* manager = ManagerFromSheets({{"Param", kParamSheet}, {"Param", "Label\tType\tValue\nm\tInt\t1"}});
    EXPECT_EQ(manager->get_GridList()->get_Count(), 2);
    // Two grids of one sheet name add into one table.
    EXPECT_EQ(ParamText(manager, "m"), "1");
    // The second sheet has only "m", so "n" must still come from the first.
    EXPECT_EQ(ParamText(manager, "n"), "3");
}
} // namespace

namespace
{
class CharacterSettingTest : public AdvTests::AdvTest
{
protected:
    void SetUp() override
    {
        AdvTest::SetUp();
        m_Characters = ri2var::New<AdvCharacterSetting>();
        // The first row has no name and none above to inherit, so it is an error. Later empty
        // names take the one above: "smile" under Aya becomes "Aya,smile". The row with only a
        // file name adds no entry, and the second "Aya,normal" is refused. Seven rows thus leave
        // four entries.
        m_Characters->ParseGrid(SheetGrid("Character", "Character\tPattern\tNameText\tFileName\n"
                                                       "\tsmile\t\ta.png\n"
                                                       "Aya\tnormal\tAya Sato\taya1.png\n"
                                                       "\t\t\taya1b.png\n"
                                                       "\tsmile\t\taya2.png\n"
                                                       "Aya\tnormal\t\tdup.png\n"
                                                       "Ben\t\t\tben.png\n"
                                                       "Cal\tangry\t\tcal.png\n"),
                                nullptr);
    }
    AdvCharacterSetting* m_Characters = nullptr;
};

TEST_F(CharacterSettingTest, TheFirstPatternOfANameIsItsDefault)
{
    EXPECT_EQ(m_Characters->get_Count(), 4); // Aya normal, Aya smile, Ben, Cal angry
    EXPECT_EQ(ErrorsContaining("needs a name"), 1u);
    EXPECT_EQ(ErrorsContaining("already declared"), 1u);
    // Within one name the display name carries on; a new name shows itself.
    EXPECT_EQ(Utf8(m_Characters->FindData(Str("Aya,smile"))->get_NameText()), "Aya Sato");
    // The key is name, comma, pattern, and the comma stays when the pattern is empty.
    EXPECT_EQ(Utf8(m_Characters->FindData(Str("Ben,"))->get_NameText()), "Ben");
    EXPECT_EQ(Utf8(m_Characters->FindData(Str("Cal,angry"))->get_NameText()), "Cal");

    String* error = nullptr;
    // An empty pattern selects the default row, so the result reports "normal" although no pattern
    // was passed.
    AdvCharacterInfo* aya = m_Characters->ParseCharacterInfo(Str("Aya"), Str(""), error);
    EXPECT_EQ(Utf8(error), "");
    EXPECT_TRUE(aya->get_IsDefaultPattern());
    EXPECT_EQ(Utf8(aya->get_Pattern()), "normal");
    EXPECT_EQ(Utf8(aya->get_NameText()), "Aya Sato");
    EXPECT_EQ(Utf8(m_Characters->ParseCharacterInfo(Str("Aya"), Str("smile"), error)->get_Pattern()), "smile");
}

TEST_F(CharacterSettingTest, PatternTagsHideOrNameTheCharacter)
{
    String* error = nullptr;
    AdvCharacterInfo* hidden = m_Characters->ParseCharacterInfo(Str("Aya"), Str("<Off>"), error);
    EXPECT_TRUE(hidden->get_IsHide());
    EXPECT_EQ(Utf8(error), "");
    // A label names the character; the written name stays the shown one.
    AdvCharacterInfo* masked = m_Characters->ParseCharacterInfo(Str("???"), Str("<Character=Aya>smile"), error);
    // The tag supplies the name to look up, and the text left after it, "smile", is the pattern.
    EXPECT_EQ(Utf8(masked->get_Label()), "Aya");
    EXPECT_EQ(Utf8(masked->get_NameText()), "???");
    EXPECT_EQ(Utf8(masked->get_Pattern()), "smile");
    // Both errors, one per line.
    m_Characters->ParseCharacterInfo(Str("x"), Str("<Character=Nobody><Bad>"), error);
    EXPECT_NE(Utf8(error).find("<Bad>"), std::string::npos);
    // The leading newline shows that this message comes after another one, even though the
    // Character tag is written before the bad tag.
    EXPECT_NE(Utf8(error).find("\nUnknown character Nobody"), std::string::npos);
    // A label that is no character: no error of its own.
    AdvCharacterInfo* stranger = m_Characters->ParseCharacterInfo(Str("Stranger"), Str(""), error);
    EXPECT_EQ(stranger->get_ErrorMsg(), nullptr);
    // The same variable held two messages after the previous call, so each parse must reset it.
    EXPECT_EQ(Utf8(error), "");
}
} // namespace

namespace
{
TEST_F(SettingTableTest, LocalisationSheetsGoToTheLanguageManager)
{
    auto* localize = ri2var::New<AdvLocalizeSetting>();
    // Without a language manager the sheet is only kept.
    localize->ParseGrid(SheetGrid("Localize", "Key\tEnglish\nearly\tEarly"), nullptr);
    EXPECT_EQ(localize->get_GridList()->get_Count(), 1);

    auto* language = ri2var::New<LanguageManager>();
    language->AddLanguageSheet(Str("base"), Str("Key\tEnglish\nHello\tHello"));
    language->set_LanguageSetting(Str("English"));
    // ParseGrid is passed no language manager, so the static instance has to be set before the
    // second sheet is parsed.
    LanguageManager::set_Instance(language);
    language->Init();
    localize->ParseGrid(SheetGrid("Localize", "Key\tEnglish\ngreeting\tGood day"), nullptr);
    // This key is only on the sheet parsed after Init, so its text shows that a late sheet still
    // reaches the manager.
    EXPECT_EQ(Utf8(language->LocalizeText(Str("greeting"))), "Good day");
    EXPECT_EQ(Utf8(language->LocalizeText(Str("Hello"))), "Hello");
}
} // namespace
