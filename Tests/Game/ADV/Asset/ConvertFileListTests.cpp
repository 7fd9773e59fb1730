// Convert-file lists: the binary layout, the lookups for bundles and converted
// files, and lists that are refused.

#include "Game/ADV/Asset/AssetFileInfo.h"
#include "Game/ADV/Asset/ConvertFileList.h"
#include "Tests/Game/ADV/AdvTestSupport.h"

#include <fstream>
#include <iterator>

using namespace Zurad;
using namespace AdvTests;

namespace
{
// Builds convert-file lists in memory, turns them into bytes with the list's own writer and feeds
// those bytes to a manager's ReadList, so the tests need no server and only one data file.
// MakeList and ToBytes are the shared start of that path. Lookup tests query a built list
// directly, while the round-trip, record and refusal tests go through the manager. The expected
// results rest on iOS being the running platform. Refusal tests also check the manager afterwards,
// since a failed read must leave no list behind.
class ConvertFileListTest : public AdvFileTest
{
protected:
    // A list at the path with entries (name, version) under each platform.
    static ConvertFileList*
    MakeList(const char* path,
             std::initializer_list<std::pair<const char*, std::vector<std::pair<const char*, int>>>> platforms)
    {
        auto* list = ri2var::New<ConvertFileList>(Str(path));
        for (const auto& [platform, entries] : platforms)
        {
            // The platform's dictionary is filled before it joins the list, and platforms keep the
            // order of the initializer, which the byte comparisons depend on.
            auto* dictionary = ri2var::New<ConvertFileInfoDictionary>(list, Str(platform));
            for (const auto& [name, version] : entries)
            {
                auto* info = ri2var::New<ConvertFileInfo>(Str(name), dictionary);
                info->set_Version(version);
                // The constructor tells the info which dictionary it belongs to; Add is the
                // separate step that makes it findable by name.
                dictionary->Add(info);
            }
            list->AddDictionary(dictionary);
        }
        return list;
    }
    static ByteArray* ToBytes(ConvertFileList* list)
    {
        return BinaryBufferUtil::ToBuffer([list](BinaryWriter* writer) { list->Write(writer); });
    }
};

TEST_F(ConvertFileListTest, OnePlatformWithoutEntriesIsTwentyBytesAndThePlatformString)
{
    std::vector<uint8_t> bytes = ToVector(ToBytes(MakeList("lists/a.cnfl", {{"iOS", {}}})));
    // Tag, version and platform count take 4 bytes each, with the count stored low byte first. The
    // platform follows as a length byte 3 and its text, then eight zero bytes because it has no
    // entries: 12 + 4 + 8 = 24.
    std::vector<uint8_t> expected = {'c', 'n', 'f', 'l', 0, 0, 0, 0, 1, 0, 0, 0,
                                     3,   'i', 'O', 'S', 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(bytes, expected);
}

TEST_F(ConvertFileListTest, EntriesSurviveAWriteAndRead)
{
    ConvertFileList* list = MakeList("http://example.test/lists/a.cnfl", {{"iOS", {{"chara01", 3}, {"bg", 0}}}});
    ConvertFileInfo* entry = nullptr;
    list->FindDictionary(Str("iOS"))->TryGetValue(Str("chara01"), entry);
    // The hash mixes a zero word, an all-ones word and words with distinct bytes, so swapped words
    // or a wrong byte order would show up in the comparisons below.
    entry->set_Hash(RovedEngine::Hash128{0x01020304u, 0xA0B0C0D0u, 0, 0xFFFFFFFFu});
    StringArray* all = ri2var::NewArray<String*>(2);
    all->Data()[0] = Str("shared");
    all->Data()[1] = Str("fonts");
    entry->set_AllDependencies(all);

    ConvertFileListManager* manager = ri2var::New<ConvertFileListManager>();
    // The path is passed in again because the bytes do not contain it.
    ConvertFileList* read = manager->ReadList(Str("http://example.test/lists/a.cnfl"), ToBytes(list));
    EXPECT_EQ(Utf8(read->ToDebugString(true)), Utf8(list->ToDebugString(true)));
    // Writing the read list again compares the whole binary form, which also covers anything the
    // debug text might not print.
    EXPECT_EQ(ToVector(ToBytes(read)), ToVector(ToBytes(list)));
    EXPECT_EQ(Utf8(read->ToDebugString(false)), "[iOS]\nchara01 : 3\nbg : 0\n");
}

TEST_F(ConvertFileListTest, BundlesAreFoundByLowerCaseNameUnderTheRunningPlatform)
{
    // Android comes first and has the same entry name with version 9, so getting version 4 proves
    // that the platform decides and not the order of dictionaries.
    ConvertFileList* list =
        MakeList("http://example.test/b/list.cnfl", {{"Android", {{"chara01", 9}}}, {"iOS", {{"chara01", 4}}}});
    ConvertFileInfo* entry = nullptr;
    // The bundle name is the file name without folder and extension, in lower case:
    // "dir/Chara01.png" becomes "chara01". The entry's path is then the list's folder plus that
    // name.
    ASSERT_TRUE(list->TryGetConvertFileInfo(Str("dir/Chara01.png"), AssetFileConversion::AssetBundle, entry));
    EXPECT_EQ(entry->get_Version(), 4);
    EXPECT_EQ(Utf8(entry->get_FilePath()), "http://example.test/b/chara01");
    EXPECT_FALSE(list->TryGetConvertFileInfo(Str("dir/Chara02.png"), AssetFileConversion::AssetBundle, entry));
    // The entry still held the earlier hit, so this shows that a failed lookup clears the output.
    EXPECT_EQ(entry, nullptr);
    EXPECT_FALSE(list->TryGetConvertFileInfo(Str("dir/Chara01.png"), AssetFileConversion::None, entry));
}

TEST_F(ConvertFileListTest, ConvertedFilesAreLookedUpRelativeToTheListsFolder)
{
    ConvertFileList* list = MakeList("a/b/list.cnfl", {{"Android", {}}, {"iOS", {{"x/y.dat", 2}}}});
    ConvertFileInfo* entry = nullptr;
    // The list's folder "a/b/" is taken off the front, which leaves the entry name "x/y.dat". A
    // path under "a/c/" has no such prefix and is not found, although its tail matches.
    ASSERT_TRUE(list->TryGetConvertFileInfo(Str("a/b/x/y.dat"), AssetFileConversion::Converted, entry));
    EXPECT_EQ(Utf8(entry->get_Name()), "x/y.dat");
    EXPECT_FALSE(list->TryGetConvertFileInfo(Str("a/c/x/y.dat"), AssetFileConversion::Converted, entry));
}

TEST_F(ConvertFileListTest, ARecordOnAServerFileTakesTheVersionAndBundlePathOfItsEntry)
{
    ConvertFileListManager* manager = ri2var::New<ConvertFileListManager>();
    // The list is built with the path "x" but read under a server address, and the bundle path
    // expected below comes from the address given to ReadList.
    manager->ReadList(Str("http://example.test/b/list.cnfl"), ToBytes(MakeList("x", {{"iOS", {{"voice", 6}}}})));
    manager->set_IsLoadEnd(true);
    auto* settings = ri2var::New<AssetFileManagerSettings>();
    settings->set_LoadType(AssetFileLoadType::Server);
    auto* info = ri2var::New<AssetFileInfo>(Str("http://example.test/snd/Voice.ogg"), settings, manager);
    EXPECT_EQ(info->get_Version(), 6);
    // rfind with position 0 returns 0 only when the text starts with the prefix. The value after
    // "datetime=" is left out of the comparison.
    EXPECT_EQ(Utf8(info->get_LoadPath()).rfind("http://example.test/b/voice?datetime=", 0), 0u);

    auto* missing = ri2var::New<AssetFileInfo>(Str("http://example.test/snd/other.ogg"), settings, manager);
    // A file without an entry still yields a record; its entry is null and exactly one error names
    // the file.
    EXPECT_EQ(missing->get_ConvertFileInfo(), nullptr);
    EXPECT_EQ(ErrorsContaining("other.ogg"), 1u);
}

TEST_F(ConvertFileListTest, BrokenListsAreRefusedAndNotKept)
{
    std::vector<uint8_t> good = ToVector(ToBytes(MakeList("l", {{"iOS", {{"a", 1}}}})));
    std::vector<uint8_t> badMagic = good;
    badMagic[0] = 'C';
    std::vector<uint8_t> badVersion = good;
    // Byte 4 is the low byte of the version, directly after the four tag bytes, so this turns
    // version 0 into 1.
    badVersion[4] = 1;
    ConvertFileList* twice = MakeList("l", {{"iOS", {{"a", 1}}}});
    // Adding to the inner collection directly bypasses AddDictionary and gives a list that is well
    // formed except for the repeated platform.
    twice->_dictionaries->Add(twice->_dictionaries->get_Item(0)); // the same platform twice
    const std::vector<uint8_t> cases[] = {badMagic, badVersion, ToVector(ToBytes(twice)),
                                          std::vector<uint8_t>(good.begin(), good.end() - 3)};
    ConvertFileListManager* manager = ri2var::New<ConvertFileListManager>();
    // One manager takes all four cases, so a list kept from any of them would show in the count
    // below.
    for (const std::vector<uint8_t>& bytes : cases)
        EXPECT_ANY_THROW(manager->ReadList(Str("l"), Bytes(bytes)));
    EXPECT_EQ(manager->get_Lists()->get_Count(), 0);
    EXPECT_FALSE(manager->get_IsLoadEnd());
}

TEST_F(ConvertFileListTest, ANameCountBeyondTheDataIsRefusedBeforeAnythingIsMadeFromIt)
{
    // 39 bytes whose dependency count says 2^31 - 1 names.
    std::ifstream file(std::string(ROVED_SOURCE_DIR) + "/Tests/Data/ADV/convert-list-huge-name-count.cnfl",
                       std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that could not be opened gives zero bytes and stops the test here, instead of passing
    // as some other refusal.
    ASSERT_EQ(bytes.size(), 39u);
    ConvertFileListManager* manager = ri2var::New<ConvertFileListManager>();
    try
    {
        manager->ReadList(Str("l"), Bytes(bytes));
        ADD_FAILURE() << "the list was read";
    }
    catch (const ri2var::Ri2VarExceptionWrapper& failure)
    {
        // The message is compared because a failed allocation or a read past the end could throw
        // as well; only this text shows that the count itself was checked.
        EXPECT_EQ(Utf8(failure.GetException()->get_Message()),
                  "A convert-file list has a name count its data cannot hold.");
    }
    EXPECT_EQ(manager->get_Lists()->get_Count(), 0);
}

TEST_F(ConvertFileListTest, PathsSplitIntoAddressesAndLocalListsSkippingEmptyOnes)
{
    ConvertFileListManager* manager = ri2var::New<ConvertFileListManager>();
    String* paths[] = {Str("http://example.test/l.cnfl"), Str(""), nullptr, Str("lists/l.cnfl"),
                       Str("http://example.test/l.cnfl")};
    manager->AddPaths(paths);
    // The repeated address is kept both times, so five paths give two addresses, one local list
    // and two skipped.
    EXPECT_EQ(manager->get_UrlList()->get_Count(), 2);
    EXPECT_EQ(manager->get_LocalList()->get_Count(), 1);
}
} // namespace
