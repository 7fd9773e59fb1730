// Binary records: the class library's writer and reader layout, byte blocks,
// Base64, the serializable dictionaries and effect colours.

#include "External/ManagedRuntime/IO.h"
#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/File/FileIOManager.h"
#include "Tests/Game/ADV/AdvTestSupport.h"
#include "Tests/Game/ADV/File/RecordFakes.h"

using namespace Zurad;
using namespace AdvTests;

namespace
{
class BinaryRecordTest : public AdvTest
{
};

TEST_F(BinaryRecordTest, WriterLayoutIsLittleEndianWithSevenBitStringLengths)
{
    EXPECT_EQ(ToVector(BinaryBufferUtil::ToBuffer([](BinaryWriter* w) {
                  w->Write(int32_t(1));
                  w->Write(Str("a"));
              })),
              (std::vector<uint8_t>{1, 0, 0, 0, 1, 0x61}));
    EXPECT_EQ(ToVector(BinaryBufferUtil::ToBuffer(
                  [](BinaryWriter* w) { w->Write(FileIOManager::ToMagicID(u'S', u'a', u'v', u'e')); })),
              (std::vector<uint8_t>{0x53, 0x61, 0x76, 0x65}));
    // 200 bytes of text: the count takes two bytes, low seven bits first.
    std::vector<uint8_t> longString = ToVector(BinaryBufferUtil::ToBuffer(
        [](BinaryWriter* w) { w->Write(Str(std::string(200, 'x'))); }));
    ASSERT_EQ(longString.size(), 202u);
    EXPECT_EQ(longString[0], 0xC8);
    EXPECT_EQ(longString[1], 0x01);
    // UTF-8 counts bytes, not characters.
    EXPECT_EQ(ToVector(BinaryBufferUtil::ToBuffer([](BinaryWriter* w) { w->Write(Str("\xC3\xA9")); })),
              (std::vector<uint8_t>{2, 0xC3, 0xA9}));
}

TEST_F(BinaryRecordTest, EveryValueReadsBackAndShortDataFails)
{
    ByteArray* bytes = BinaryBufferUtil::ToBuffer([](BinaryWriter* w) {
        w->Write(true);
        w->Write(int64_t(-5));
        w->Write(1.5f);
        w->Write(2.25);
        w->Write(Str("text"));
        BinaryUtil::WriteBuffer(w, Bytes(std::vector<uint8_t>{}));
        BinaryUtil::WriteColor(w, RovedEngine::Color{0.1f, 0.2f, 0.3f, 0.4f});
    });
    BinaryBufferUtil::ReadBuffer(bytes, [](BinaryReader* r) {
        EXPECT_TRUE(r->ReadBoolean());
        EXPECT_EQ(r->ReadInt64(), -5);
        EXPECT_EQ(r->ReadSingle(), 1.5f);
        EXPECT_EQ(r->ReadDouble(), 2.25);
        EXPECT_EQ(Utf8(r->ReadString()), "text");
        EXPECT_EQ(BinaryUtil::ReadBuffer(r)->Length(), 0u);
        EXPECT_EQ(BinaryUtil::ReadColor(r).b, 0.3f);
        EXPECT_THROW(r->ReadInt32(), ri2var::Ri2VarExceptionWrapper);
    });
    // A byte block claiming more than is left fails instead of reading short.
    ByteArray* lying = Bytes(std::vector<uint8_t>{10, 0, 0, 0, 1, 2});
    EXPECT_THROW(BinaryBufferUtil::ReadBuffer(lying, [](BinaryReader* r) { BinaryUtil::ReadBuffer(r); }),
                 ri2var::Ri2VarExceptionWrapper);
}

TEST_F(BinaryRecordTest, Base64RoundTripsAndRejectsNonsense)
{
    String* text = BinaryBufferUtil::ToBase64([](BinaryWriter* w) { w->Write(Str("hi")); });
    EXPECT_EQ(Utf8(text), "Amhp");
    BinaryBufferUtil::ReadBase64(text, [](BinaryReader* r) { EXPECT_EQ(Utf8(r->ReadString()), "hi"); });
    EXPECT_EQ(ToVector(System::Convert::FromBase64String(Str("YWI="))), (std::vector<uint8_t>{'a', 'b'}));
    EXPECT_THROW(System::Convert::FromBase64String(Str("Y*I=")), ri2var::Ri2VarExceptionWrapper);
    EXPECT_THROW(System::Convert::FromBase64String(Str("YWI")), ri2var::Ri2VarExceptionWrapper);
    // ASCII keeps seven bits: anything else becomes '?' both ways.
    System::Text::Encoding* ascii = System::Text::Encoding::get_ASCII();
    EXPECT_EQ(ToVector(ascii->GetBytes(Str("a\xC3\xA9"))), (std::vector<uint8_t>{'a', '?'}));
    EXPECT_EQ(Utf8(ascii->GetString(Bytes(std::vector<uint8_t>{'b', 0xE9}))), "b?");
    EXPECT_EQ(Utf8(System::Text::Encoding::get_UTF8()->GetString(Bytes(std::string("\xC3\xA9")))), "\xC3\xA9");
}

TEST_F(BinaryRecordTest, IntDictionaryRecordAndLookupRebuild)
{
    auto* table = ri2var::New<SerializableDictionaryInt>();
    table->Add(Str("x"), 5);
    ByteArray* bytes = BinaryBufferUtil::ToBuffer([table](BinaryWriter* w) { table->Write(w); });
    EXPECT_EQ(ToVector(bytes), (std::vector<uint8_t>{1, 0, 0, 0, 1, 'x', 5, 0, 0, 0}));

    // As the engine restores it: entries in the list, the lookup empty.
    auto* restored = ri2var::New<SerializableDictionaryInt>();
    restored->get_List()->Add(ri2var::New<SerializableDictionaryKeyValueInt>(Str("a"), 1));
    restored->get_List()->Add(ri2var::New<SerializableDictionaryKeyValueInt>(Str("b"), 2));
    int32_t value = 0;
    EXPECT_TRUE(restored->TryGetValue(Str("b"), value));
    EXPECT_EQ(value, 2);

    restored->Swap(0, 2); // out of range: nothing
    EXPECT_EQ(Utf8(restored->get_List()->get_Item(0)->get_Key()), "a");
    restored->Swap(0, 1);
    EXPECT_EQ(Utf8(restored->get_List()->get_Item(0)->get_Key()), "b");
    EXPECT_EQ(restored->Get(Str("a")), 1);
    EXPECT_FALSE(restored->Remove(Str("zz")));
    EXPECT_EQ(restored->get_List()->get_Count(), 2);
    EXPECT_TRUE(restored->Remove(Str("a")));
    EXPECT_EQ(restored->get_Count(), 1);

    restored->Add(Str("b"), 9); // duplicate: logged, not added
    EXPECT_EQ(ErrorsContaining("already in the table"), 1u);
    EXPECT_EQ(restored->Get(Str("b")), 2);
    EXPECT_THROW(restored->Get(Str("nope")), ri2var::Ri2VarExceptionWrapper);

    auto* copy = ri2var::New<SerializableDictionaryInt>();
    BinaryBufferUtil::ReadBuffer(bytes, [copy](BinaryReader* r) { copy->Read(r); });
    EXPECT_EQ(copy->Get(Str("x")), 5);
}

TEST_F(BinaryRecordTest, GridTablesAndKeyedItems)
{
    auto* grid = ri2var::New<StringGrid>(Str("g"), StringGridType::Csv, Str("Key,Value\nk1,1\n,2"));
    auto* grids = ri2var::New<StringGridDictionary>();
    grids->Add(Str("main"), grid);
    grids->Add(Str("main"), grid);
    EXPECT_EQ(ErrorsContaining("already in the table"), 1u);
    StringGrid* found = nullptr;
    EXPECT_TRUE(grids->TryGetGrid(Str("main"), found));
    EXPECT_EQ(found, grid);

    auto* kept = ri2var::New<FakeKeyedItem>();
    EXPECT_TRUE(kept->InitFromStringGridRow(grid->get_Rows()->get_Item(1)));
    EXPECT_EQ(Utf8(kept->get_Key()), "k1");
    auto* dropped = ri2var::New<FakeKeyedItem>();
    EXPECT_FALSE(dropped->InitFromStringGridRow(grid->get_Rows()->get_Item(2)));
    EXPECT_EQ(dropped->get_RowData(), grid->get_Rows()->get_Item(2));
}

TEST_F(BinaryRecordTest, EffectColorRecordIsEightyEightBytes)
{
    auto* effect = ri2var::New<EffectColor>();
    effect->SetColor(1, RovedEngine::Color{0.5f, 1, 1, 1});
    EXPECT_EQ(effect->get_MulColor().r, 0.5f);
    ByteArray* bytes = BinaryBufferUtil::ToBuffer([effect](BinaryWriter* w) { effect->Write(w); });
    EXPECT_EQ(bytes->Length(), 88u);
    auto* copy = ri2var::New<EffectColor>();
    BinaryBufferUtil::ReadBuffer(bytes, [copy](BinaryReader* r) { copy->Read(r); });
    EXPECT_EQ(copy->GetColor(1).r, 0.5f);
    EXPECT_EQ(copy->get_MulColor().r, 0.5f);
    (*bytes)[0] = 7; // unknown version: logged, colours kept
    auto* untouched = ri2var::New<EffectColor>();
    BinaryBufferUtil::ReadBuffer(bytes, [untouched](BinaryReader* r) { untouched->Read(r); });
    EXPECT_EQ(untouched->GetColor(1).r, 1.0f);
    EXPECT_EQ(ErrorsContaining("UnknownVersion"), 1u);
}
} // namespace
