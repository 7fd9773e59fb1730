// Parameter sheets, lookup and assignment, copies from the default manager, and
// the save buffers (byte-exact).

#include "Game/ADV/Param/AdvParamManager.h"
#include "Tests/Game/ADV/ParamTestSupport.h"

#include <sstream>

using namespace Zurad;
using namespace AdvTests;

namespace
{
// Adds nothing to AdvTest; a class of its own gives these tests one suite name, and gtest builds a
// new fixture object for each test.
class ParamManagerTest : public AdvTest
{
};

// Turns spaced hex text into bytes by keeping only the hex digits and pairing them, so the
// expected buffers can be grouped by field. "0133 00" gives 01, 33 and 00. The loop needs two
// digits for a byte, so an odd digit at the end is dropped.
std::vector<uint8_t> Hex(const std::string& text)
{
    std::vector<uint8_t> bytes;
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// ---- Sheets ----

TEST_F(ParamManagerTest, DefaultSheetRowsAreCheckedOneByOne)
{
    // Each row tries one rule: a repeated label, a String and an Int without a value, a type name
    // that is no type with two different values, a scope, and a row without a label. A refused row
    // leaves the others in place.
    AdvParamManager* manager = ManagerFromSheets({{"Param", "Label\tType\tValue\tFileType\n"
                                                            "a\tInt\t1\t\n"
                                                            "a\tInt\t2\t\n"
                                                            "empty\tString\t\t\n"
                                                            "badInt\tInt\t\t\n"
                                                            "guess\tNumber\ttrue\t\n"
                                                            "guessFails\tNumber\t5\t\n"
                                                            "scoped\tFloat\t1.5\tSystem\n"
                                                            "\tInt\t4\t\n"}});
    // The first of the two rows named a wins; the second is logged and its 2 is ignored.
    EXPECT_EQ(ParamText(manager, "a"), "1");
    EXPECT_EQ(ErrorsContaining("declared twice"), 1u);
    // An empty cell is a valid String but not a valid Int, so "empty" is declared with no text and
    // "badInt" is not declared.
    EXPECT_EQ(ParamText(manager, "empty"), "");
    EXPECT_EQ(ParamText(manager, "badInt"), "<undeclared>");
    AdvParamData* guess = nullptr;
    ASSERT_TRUE(manager->TryGetParamData(Str("guess"), guess));
    // Number names no type, so the type is taken from the value, and true makes a Bool. The 5 of
    // the next row gives no type this way, so that row is refused and not made an Int.
    EXPECT_EQ(guess->get_Type(), AdvParamType::Bool);
    EXPECT_EQ(ParamText(manager, "guessFails"), "<undeclared>");
    AdvParamData* scoped = nullptr;
    ASSERT_TRUE(manager->TryGetParamData(Str("scoped"), scoped));
    EXPECT_EQ(scoped->get_FileType(), AdvParamFileType::System);
    EXPECT_EQ(ErrorsContaining("could not be read"), 3u); // badInt, guessFails, the empty name
}

TEST_F(ParamManagerTest, TheTypeAndScopeEnumsAreNestedInTheParameterRecord)
{
    // The C++ names differ from the names in the class records, which are ParamType and FileType
    // inside AdvParamData. A lookup by reflected name has to use the latter.
    for (const ri2var::Class* nested : {ri2var::ClassOf<AdvParamType>(), ri2var::ClassOf<AdvParamFileType>()})
        EXPECT_EQ(nested->nestingClass, ri2var::ClassOf<AdvParamData>()) << nested->name;
    EXPECT_EQ(ri2var::ClassOf<AdvParamType>()->name, "ParamType");
    EXPECT_EQ(ri2var::ClassOf<AdvParamFileType>()->name, "FileType");
}

TEST_F(ParamManagerTest, StructureSheetsTakeCellsByAcceptedColumn)
{
    // The first three rows give the members' names, types and scopes. Entries start at the fourth
    // row, with the entry's key in the first cell.
    AdvParamManager* manager = ManagerFromSheets({{"Item{}", "\tname\tweight\tcount\tprice\n"
                                                             "\tString\tNoType\tInt\tFloat\n"
                                                             "\t\t\tSystem\n"
                                                             "sword\tSword\t7\t2.5\n"
                                                             "shield\tShield\tx\t4.5\n"
                                                             "sword\tAgain\t1\t1\n"
                                                             "stub\tStub\n"},
                                                  {"Short{}", "\ta\n\tInt"}});
    // "weight" is refused, so "count" and "price" read one column to the left.
    EXPECT_EQ(ParamText(manager, "Item[sword].name"), "Sword");
    // With weight dropped the members are name, count and price, and they take cells 1, 2 and 3.
    // For sword these are Sword, 7 and 2.5, although count and price stand in columns 3 and 4 of
    // the header.
    EXPECT_EQ(ParamText(manager, "Item[sword].count"), "7");
    EXPECT_EQ(ParamText(manager, "Item[sword].price"), "2.5");
    EXPECT_EQ(ParamText(manager, "Item[sword].weight"), "<undeclared>");
    // A cell that does not parse drops that member of that entry only.
    EXPECT_EQ(ParamText(manager, "Item[shield].count"), "<undeclared>");
    EXPECT_EQ(ParamText(manager, "Item[shield].price"), "4.5");
    EXPECT_EQ(ParamText(manager, "Item[stub].name"), "Stub");
    // The stub row ends after its name, so count has no cell to read; the name that was there is
    // kept.
    EXPECT_EQ(ParamText(manager, "Item[stub].count"), "<undeclared>");
    // The error gives the column of the header, counting the empty first cell as 0, so weight is
    // column 2.
    EXPECT_EQ(ErrorsContaining("column 2"), 1u);
    EXPECT_EQ(ErrorsContaining("declared twice"), 1u);
    // Scope of the third row.
    AdvParamData* count = nullptr;
    // Scopes go by header column and do not shift as the values do: System stands in column 3,
    // under count in the name row, while count's value comes from cell 2.
    ASSERT_TRUE(manager->TryGetParamData(Str("Item[sword].count"), count));
    EXPECT_EQ(count->get_FileType(), AdvParamFileType::System);
    // Two rows: the table exists, empty, with one error.
    ASSERT_TRUE(manager->get_StructTbl()->ContainsKey(Str("Short{}")));
    EXPECT_EQ(manager->get_StructTbl()->get_Item(Str("Short{}"))->get_Tbl()->get_Count(), 0);
    EXPECT_EQ(ErrorsContaining("Short"), 1u);
    // Missing table, entry or member.
    EXPECT_EQ(ParamText(manager, "Weapon[sword].name"), "<undeclared>");
    EXPECT_EQ(ParamText(manager, "Item[axe].name"), "<undeclared>");

    EXPECT_TRUE(AdvParamManager::IsParamSheetName(Str("Param")));
    EXPECT_TRUE(AdvParamManager::IsParamSheetName(Str("Item{}")));
    EXPECT_FALSE(AdvParamManager::IsParamSheetName(Str("Items")));
}

// ---- Assignment ----

TEST_F(ParamManagerTest, TheTypeRuleDecidesWhatAParameterTakes)
{
    // The cases run in order on one manager, so a refused value must leave the text of the case
    // before: n stays at -2 when a String is offered. A Float given to an Int is cut toward zero,
    // 2.9 to 2 and -2.9 to -2, where rounding down would give -3. A Float parameter takes an Int
    // but no Bool.
    AdvParamManager* manager = ManagerFromSheets({{"Param", kParamSheet}});
    struct Case
    {
        const char* name;
        ExpressionValue value;
        bool accepted;
        const char* text;
    };
    const Case cases[] = {
        {"n", ExpressionValue::FromFloat(2.9f), true, "2"},
        {"n", ExpressionValue::FromFloat(-2.9f), true, "-2"},
        {"n", ExpressionValue::FromString(Str("4")), false, "-2"},
        {"f", ExpressionValue::FromBool(true), false, "1.5"},
        {"f", ExpressionValue::FromInt(3), true, "3"},
        {"f", ExpressionValue::FromFloat(1e20f), true, "1E+20"},
        {"s", ExpressionValue::FromString(Str("x")), true, "x"},
        {"seen", ExpressionValue::FromBool(true), true, "True"},
        {"missing", ExpressionValue::FromInt(1), false, "<undeclared>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(manager->TrySetParameter(Str(c.name), c.value), c.accepted);
        EXPECT_EQ(ParamText(manager, c.name), c.text);
    }
    EXPECT_TRUE(manager->GetParameter(Str("missing")).IsEmpty());
    // Set by the case that assigned seen, the one System parameter of the sheet.
    EXPECT_TRUE(manager->get_HasChangedSystemParam());

    // The flag of the first manager is already set, so a second one is needed to show that
    // assigning the normal parameter n leaves it false.
    AdvParamManager* fresh = ManagerFromSheets({{"Param", kParamSheet}});
    fresh->TrySetParameter(Str("n"), ExpressionValue::FromInt(1));
    EXPECT_FALSE(fresh->get_HasChangedSystemParam());
}

TEST_F(ParamManagerTest, CopiesAreDeepAndANewGameKeepsSystemValues)
{
    AdvParamManager* defaults = ManagerFromSheets({{"Param", kParamSheet}});
    auto* live = ri2var::New<AdvParamManager>();
    live->InitDefaultAll(defaults);
    EXPECT_TRUE(live->get_IsInit());
    live->TrySetParameter(Str("n"), ExpressionValue::FromInt(9));
    live->TrySetParameter(Str("seen"), ExpressionValue::FromBool(true));
    // live holds 9 by now, so a 3 here shows that InitDefaultAll copied the parameter records and
    // does not share them with the defaults.
    EXPECT_EQ(ParamText(defaults, "n"), "3");

    live->InitDefaultNormal(defaults);
    EXPECT_EQ(ParamText(live, "n"), "3");
    EXPECT_EQ(ParamText(live, "seen"), "True");

    // A table the live manager lacks is logged and skipped.
    AdvParamManager* more = ManagerFromSheets({{"Param", kParamSheet}, {"Item{}", "\ta\n\tInt\n\t\nk\t1\n"}});
    live->InitDefaultNormal(more);
    EXPECT_EQ(ErrorsContaining("Item{}"), 1u);
}

// ---- Save buffers ----

TEST_F(ParamManagerTest, SaveBuffersAreByteExact)
{
    AdvParamManager* manager = ManagerFromSheets({{"Param", kParamSheet}});
    // seen is a System parameter and stays out of this buffer, which carries n, s and f in sheet
    // order. Another default in kParamSheet, a new field or another order changes the expected
    // bytes.
    EXPECT_EQ(ToVector(manager->ToSaveBuffer()),
              Hex("02000000 01000000 05506172616D 3C000000"
                  "00000000 01000000 00 2F000000"
                  "01000000 03000000 016E 02000000 0133 00000000 0173 03000000 026162 00000000"
                  "0166 01000000 03312E35 00000000"));
    // The other half of the save: the same layout, holding seen alone.
    ByteArray* system = BinaryBufferUtil::ToBuffer([&](BinaryWriter* writer) { manager->WriteSystemData(writer); });
    EXPECT_EQ(ToVector(system), Hex("02000000 01000000 05506172616D 28000000"
                                    "00000000 01000000 00 1B000000"
                                    "01000000 01000000 047365656E 00000000 0566616C7365 01000000"));
}

TEST_F(ParamManagerTest, SaveBuffersReadBackByName)
{
    AdvParamManager* saved = ManagerFromSheets({{"Param", kParamSheet}});
    saved->TrySetParameter(Str("n"), ExpressionValue::FromInt(8));
    saved->TrySetParameter(Str("seen"), ExpressionValue::FromBool(true));
    ByteArray* buffer = saved->ToSaveBuffer();

    // A later sheet: s is gone, "extra" is new, f became a String.
    AdvParamManager* loaded = ManagerFromSheets({{"Param", "Label\tType\tValue\tFileType\n"
                                                           "n\tInt\t0\t\n"
                                                           "f\tString\tz\t\n"
                                                           "extra\tInt\t5\t\n"
                                                           "seen\tBool\tfalse\tSystem\n"}});
    loaded->ReadSaveBuffer(buffer);
    EXPECT_EQ(ParamText(loaded, "n"), "8");
    // The sheet's type wins over the saved one. f was written as a Float with the text 1.5, and
    // that text is taken into the String parameter; the difference is logged once and does not
    // stop the read.
    EXPECT_EQ(ParamText(loaded, "f"), "1.5");
    EXPECT_TRUE(loaded->GetParameter(Str("f")).IsString());
    EXPECT_EQ(ParamText(loaded, "extra"), "5");
    EXPECT_EQ(ParamText(loaded, "seen"), "false"); // System values are not in a slot's buffer
    EXPECT_EQ(ErrorsContaining("saved type differs"), 1u);
    // Reading a slot is not an assignment, so it leaves no change to the system parameters to be
    // noted.
    EXPECT_FALSE(loaded->get_HasChangedSystemParam());
}

TEST_F(ParamManagerTest, ValuesNoDigitsSpellSurviveASaveAndKeepTheOthers)
{
    // An expression may leave a Float parameter infinite or NaN; its saved text
    // reads back, and the parameters saved beside it are not lost.
    const std::string sheet = std::string(kParamSheet) + "sf\tFloat\t0\tSystem\n";
    struct Case
    {
        const char* division;
        const char* text;
    };
    const Case cases[] = {{"5.0/0", "Infinity"}, {"-5.0/0", "-Infinity"}, {"0.0/0", "NaN"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.division);
        AdvParamManager* saved = ManagerFromSheets({{"Param", sheet}});
        // n and seen are the ordinary neighbours. If the special text did not read back, its whole
        // buffer would be refused and they would keep the sheet's 3 and false.
        for (const std::string& assignment : {std::string("f = ") + c.division, std::string("sf = ") + c.division,
                                             std::string("n = 9"), std::string("seen = true")})
            saved->CalcExpression(saved->CreateExpression(Str(assignment)));
        ASSERT_EQ(ParamText(saved, "f"), c.text);
        ASSERT_EQ(ParamText(saved, "sf"), c.text);

        AdvParamManager* slot = ManagerFromSheets({{"Param", sheet}});
        slot->ReadSaveBuffer(saved->ToSaveBuffer());
        EXPECT_EQ(ParamText(slot, "f"), c.text);
        // ParamText gives the stored text and GetParameter the value; both are checked, since the
        // right text alone would not show that the number was read from it.
        EXPECT_EQ(Utf8(slot->GetParameter(Str("f")).ToText()), c.text);
        EXPECT_EQ(ParamText(slot, "n"), "9");

        AdvParamManager* system = ManagerFromSheets({{"Param", sheet}});
        ByteArray* systemData = BinaryBufferUtil::ToBuffer([&](BinaryWriter* writer) { saved->WriteSystemData(writer); });
        BinaryBufferUtil::ReadBuffer(systemData, [&](BinaryReader* reader) { system->Read(reader); });
        EXPECT_EQ(Utf8(system->GetParameter(Str("sf")).ToText()), c.text);
        EXPECT_EQ(ParamText(system, "seen"), "True");
        EXPECT_EQ(ErrorsContaining(""), 0u);
    }
}

TEST_F(ParamManagerTest, OlderAndNewerBuffers)
{
    // One manager takes the three buffers in turn. The first holds name, type, text and scope for
    // n; in the second a parameter ends after its text. The second names only s, so n keeps the 11
    // read before.
    AdvParamManager* manager = ManagerFromSheets({{"Param", kParamSheet}});
    // A first int of 1 is an old single structure buffer; 0 is one without scopes.
    manager->ReadSaveBuffer(BinaryBufferUtil::ToBuffer(
        [](BinaryWriter* w)
        {
            w->Write(int32_t(1));
            w->Write(int32_t(1));
            w->Write(Str("n"));
            w->Write(int32_t(2));
            w->Write(Str("11"));
            w->Write(int32_t(0));
        }));
    EXPECT_EQ(ParamText(manager, "n"), "11");
    manager->ReadSaveBuffer(BinaryBufferUtil::ToBuffer(
        [](BinaryWriter* w)
        {
            w->Write(int32_t(0));
            w->Write(int32_t(1));
            w->Write(Str("s"));
            w->Write(int32_t(3));
            w->Write(Str("old"));
        }));
    EXPECT_EQ(ParamText(manager, "s"), "old");

    // 7 is no known version, so the read logs one error and leaves the values of the earlier
    // buffers alone.
    manager->ReadSaveBuffer(BinaryBufferUtil::ToBuffer([](BinaryWriter* w) { w->Write(int32_t(7)); }));
    EXPECT_EQ(ErrorsContaining(MessageText(2)), 1u);
    EXPECT_EQ(ParamText(manager, "n"), "11");
}

TEST_F(ParamManagerTest, ABufferWithABadTextChangesNothing)
{
    // The buffer's 5 is a valid Int for n, so a reader that assigned values as it went would leave
    // 5 behind. The whole buffer has to be parsed before the first value is assigned.
    AdvParamManager* manager = ManagerFromSheets({{"Param", kParamSheet}});
    // n reads, then f's text is no number: neither is taken.
    manager->ReadSaveBuffer(BinaryBufferUtil::ToBuffer(
        [](BinaryWriter* w)
        {
            w->Write(int32_t(1));
            w->Write(int32_t(2));
            w->Write(Str("n"));
            w->Write(int32_t(2));
            w->Write(Str("5"));
            w->Write(int32_t(0));
            w->Write(Str("f"));
            w->Write(int32_t(1));
            w->Write(Str("abc"));
            w->Write(int32_t(0));
        }));
    EXPECT_EQ(ParamText(manager, "n"), "3");
    EXPECT_EQ(ParamText(manager, "f"), "1.5");
    EXPECT_EQ(ErrorsContaining("none is changed"), 1u);

    // A truncated buffer likewise.
    ByteArray* whole = ManagerFromSheets({{"Param", kParamSheet}})->ToSaveBuffer();
    std::vector<uint8_t> bytes = ToVector(whole);
    // Three bytes off the end cut into the last four-byte int, so the buffer stops inside a field.
    // The count below is 2 because the log still holds the error of the first buffer.
    bytes.resize(bytes.size() - 3);
    manager->ReadSaveBuffer(Bytes(bytes));
    EXPECT_EQ(ErrorsContaining("none is changed"), 2u);
}
} // namespace
