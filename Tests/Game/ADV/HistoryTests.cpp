// The read history, the selected-choice history and the gallery record of the
// system save data.

#include "Game/ADV/Engine/AdvHistorySaveData.h"
#include "Game/ADV/Engine/AdvSelectionManager.h"
#include "Game/ADV/Save/AdvGallerySaveData.h"
#include "Tests/Game/ADV/ParamTestSupport.h"

using namespace Zurad;
using namespace AdvTests;

namespace
{
class HistoryTest : public AdvTest
{
};

// Note the order: the constructor takes the label before the text, the reverse of this helper's
// parameters. The key is set afterwards, and an empty one makes an unkeyed choice.
AdvSelection* Choice(const char* key, const char* text, const char* label)
{
    auto* choice = ri2var::New<AdvSelection>(Str(label), Str(text), nullptr, ri2var::StringEmpty(), System::Nullable<float>{},
                                             System::Nullable<float>{}, nullptr);
    choice->set_HistoryKey(Str(key));
    return choice;
}

TEST_F(HistoryTest, ReadHistoryKeepsTheHighestPage)
{
    auto* history = ri2var::New<AdvReadHistorySaveData>();
    history->AddReadPage(Str("a"), 5);
    // A lower page after a higher one must not lower the record, so page 5 still counts as read
    // below.
    history->AddReadPage(Str("a"), 3);
    EXPECT_TRUE(history->CheckReadPage(Str("a"), 4));
    EXPECT_TRUE(history->CheckReadPage(Str("a"), 5));
    EXPECT_FALSE(history->CheckReadPage(Str("a"), 6));
    // A label with no entry has nothing read, not even page 0.
    EXPECT_FALSE(history->CheckReadPage(Str("b"), 0));

    ByteArray* saved = BinaryBufferUtil::ToBuffer([&](BinaryWriter* w) { history->Write(w); });
    // Four-byte little-endian numbers: version 0, then one entry, made of the length-prefixed
    // label "a" and its highest page, 5.
    EXPECT_EQ(ToVector(saved), (std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 0, 1, 'a', 5, 0, 0, 0}));
    auto* loaded = ri2var::New<AdvReadHistorySaveData>();
    loaded->AddReadPage(Str("kept"), 1);
    // A buffer that opens with version 1 is refused with one logged error, and the entries already
    // held stay as they were.
    BinaryBufferUtil::ReadBuffer(Bytes(std::vector<uint8_t>{1, 0, 0, 0}), [&](BinaryReader* r) { loaded->Read(r); });
    EXPECT_EQ(ErrorsContaining(MessageText(2)), 1u);
    EXPECT_TRUE(loaded->CheckReadPage(Str("kept"), 1));
    // A successful read replaces the entries instead of merging them, so "kept" is gone
    // afterwards.
    BinaryBufferUtil::ReadBuffer(saved, [&](BinaryReader* r) { loaded->Read(r); });
    EXPECT_TRUE(loaded->CheckReadPage(Str("a"), 5));
    EXPECT_FALSE(loaded->CheckReadPage(Str("kept"), 1));
}

TEST_F(HistoryTest, ChoicesMatchByKeyElseByTextAndLabel)
{
    auto* history = ri2var::New<AdvSelectedHistorySaveData>();
    history->AddData(Choice("", "Go left", "left"));
    history->AddData(Choice("", "Go left", "left"));
    history->AddData(Choice("k1", "Go right", "right"));
    history->AddData(Choice(AdvSelectedHistorySaveData::kReservedKey, "x", "y"));
    // Four additions leave two entries: the repeated unkeyed choice is stored once, "k1" is
    // stored, and the reserved key is never recorded.
    EXPECT_EQ(history->get_DataList()->get_Count(), 2);

    struct Case
    {
        const char* key;
        const char* text;
        const char* label;
        bool taken;
    };
    // When both sides have a key, the key alone decides, so "k1" matches even with changed text
    // and label. Without a key, text and label must both agree.
    const Case cases[] = {
        {"", "Go left", "left", true},
        {"", "Go left", "elsewhere", false},
        {"other", "Go left", "left", false}, // a keyed choice never matches an unkeyed entry
        {"k1", "changed text", "changed", true},
        {"", "Go right", "right", false}, // an unkeyed choice never matches a keyed entry
        {AdvSelectedHistorySaveData::kReservedKey, "x", "y", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(history->Check(Choice(c.key, c.text, c.label)), c.taken) << c.key << "/" << c.label;

    ByteArray* saved = BinaryBufferUtil::ToBuffer([&](BinaryWriter* w) { history->Write(w); });
    auto* loaded = ri2var::New<AdvSelectedHistorySaveData>();
    BinaryBufferUtil::ReadBuffer(saved, [&](BinaryReader* r) { loaded->Read(r); });
    // The empty text and label show that the key itself survived the round trip, since nothing
    // else here could match.
    EXPECT_TRUE(loaded->Check(Choice("k1", "", "")));
    BinaryBufferUtil::ReadBuffer(Bytes(std::vector<uint8_t>{1, 0, 0, 0}), [&](BinaryReader* r) { loaded->Read(r); });
    EXPECT_EQ(ErrorsContaining(MessageText(2)), 1u);
    // The refused version leaves both loaded entries in place.
    EXPECT_EQ(loaded->get_DataList()->get_Count(), 2);
}
TEST_F(HistoryTest, GalleryRecordKeepsEachLabelOnceAndReadingReplacesTheLists)
{
    auto* gallery = ri2var::New<AdvGallerySaveData>();
    ByteArray* fresh = BinaryBufferUtil::ToBuffer([&](BinaryWriter* w) { gallery->Write(w); });
    // An empty record is three four-byte zeros: the version and the counts of the two lists.
    EXPECT_EQ(ToVector(fresh), std::vector<uint8_t>(12, 0));

    gallery->AddCgLabel(Str("cg1"));
    gallery->AddCgLabel(Str("cg1"));
    gallery->AddSceneLabel(Str("s"));
    ByteArray* saved = BinaryBufferUtil::ToBuffer([&](BinaryWriter* w) { gallery->Write(w); });
    // The scene list is written before the CG list, whatever order the labels were added in. The
    // repeated "cg1" appears once, so both counts are 1.
    EXPECT_EQ(ToVector(saved), (std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 0, 1, 's', 1, 0, 0, 0, 3, 'c', 'g', '1'}));

    auto* loaded = ri2var::New<AdvGallerySaveData>();
    loaded->AddCgLabel(Str("kept"));
    // The unknown version must be rejected before either list is cleared, which the surviving
    // "kept" label proves.
    BinaryBufferUtil::ReadBuffer(Bytes(std::vector<uint8_t>{1, 0, 0, 0}), [&](BinaryReader* r) { loaded->Read(r); });
    EXPECT_EQ(ErrorsContaining(MessageText(2)), 1u);
    EXPECT_TRUE(loaded->CheckCgLabel(Str("kept")));

    // With version 0 the lists are replaced as a whole: the saved labels appear and the earlier
    // "kept" disappears.
    BinaryBufferUtil::ReadBuffer(saved, [&](BinaryReader* r) { loaded->Read(r); });
    EXPECT_TRUE(loaded->CheckCgLabel(Str("cg1")));
    EXPECT_TRUE(loaded->CheckSceneLabel(Str("s")));
    EXPECT_FALSE(loaded->CheckCgLabel(Str("kept")));
}
} // namespace
