// Object pools (reuse, refused repeated releases, emptied lists) and the keyed
// tables read from grid rows, handed to them or loaded from grid files.

#include "Game/ADV/Asset/GridReadTables.h"
#include "Game/ADV/Data/ObjectPool.h"
#include "Game/ADV/File/AdvSystemDialog.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Tests/Game/ADV/ParamTestSupport.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace Zurad;
using AdvTests::FakePlatform;
using AdvTests::SheetGrid;

namespace PoolTests
{
// Runs object pools with a bare managed type, and fills two kinds of keyed table from grid rows.
// ScoreEntry goes into a SerializableGridTable and may refuse a row, while ScoreItem goes into
// ScoreTable, which can also join a row to the item before it. Both tables are first given a grid
// directly and later load the same kind of text from files. Loading needs the platform and the
// file manager that GridFileTest installs, and frames have to run until the table reports the end
// of its load.
struct Pooled : System::Object
{
    static void Describe(ri2var::ClassBuilder<Pooled>& c) { c.Name("PoolTests", "Pooled"); }
};

// A row's Key and Value cells; a row with the value "reject" is refused.
struct ScoreEntry : SerializableDictionaryKeyValue
{
    int32_t _value;
    // Returning false keeps the entry out of the table, even though its key has been set by then.
    bool InitFromStringGridRow(StringGridRow* row)
    {
        InitKey(row->ParseCell<String*>(Str("Key")));
        // Compared as text first, because reading "reject" as a number would log an unparsable
        // cell.
        if (Utf8(row->ParseCellOptional<String*>(Str("Value"), ri2var::StringEmpty())) == "reject")
            return false;
        _value = row->ParseCellOptional<int32_t>(Str("Value"), 0);
        return true;
    }
    static void Describe(ri2var::ClassBuilder<ScoreEntry>& c)
    {
        using Self = ScoreEntry;
        c.Name("PoolTests", "ScoreEntry").Parent<SerializableDictionaryKeyValue>().RI2VAR_FIELD(_value);
    }
};

struct ScoreItem : StringGridKeyedItem
{
    // Takes any row, so the "reject" row that ScoreEntry refuses does become an item here.
    bool ParseFromStringGridRow(StringGridRow* row)
    {
        set_Key(row->ParseCell<String*>(Str("Key")));
        return true;
    }
    static void Describe(ri2var::ClassBuilder<ScoreItem>& c)
    {
        using Self = ScoreItem;
        c.Name("PoolTests", "ScoreItem").Parent<StringGridKeyedItem>().RI2VAR_OVERRIDE(ParseFromStringGridRow);
    }
};

// A row with an empty key continues the item before it (it is only counted).
struct ScoreTable : StringGridKeyedTable<ScoreItem>
{
    int32_t _continued;
    // True means that the row is used up and makes no new item. With no item before it (last is
    // null) a row cannot continue anything and is treated as a new one.
    bool TryContinueRow(ScoreItem* last, StringGridRow* row)
    {
        if (last == nullptr || !row->IsEmptyCell(Str("Key")))
            return false;
        ++_continued;
        return true;
    }
    int32_t _updates;
    // Parses as soon as its grids are there (loaded or handed over).
    void OnEndUpdate()
    {
        ++_updates;
        // When ParseGridList was called from outside, this is a second parse inside the first.
        // Hooks are off during it, so this method is not entered again: _updates ends at 1 while
        // _continued reaches 2.
        ParseGridList();
    }
    static void Describe(ri2var::ClassBuilder<ScoreTable>& c)
    {
        using Self = ScoreTable;
        c.Name("PoolTests", "ScoreTable")
            .Parent<StringGridKeyedTable<ScoreItem>>()
            .RI2VAR_FIELD(_continued)
            .RI2VAR_FIELD(_updates)
            .RI2VAR_OVERRIDE(TryContinueRow, ri2var::kMethodFamily)
            .RI2VAR_OVERRIDE(OnEndUpdate, ri2var::kMethodFamily);
    }
};

// Keeps the order of the list, which the tests compare along with the keys.
std::vector<std::string> KeysOf(KeyValueList* list)
{
    std::vector<std::string> keys;
    for (SerializableDictionaryKeyValue* entry : *list)
        keys.push_back(Utf8(entry->get_Key()));
    return keys;
}

class PoolTest : public AdvTests::AdvTest
{
};

TEST_F(PoolTest, ReleasedObjectsAreHandedOutAgainBeforeNewOnes)
{
    auto* pool = ri2var::New<ObjectPool<Pooled*>>(nullptr, nullptr);
    Pooled* first = pool->Get();
    EXPECT_EQ(pool->get_CountAll(), 1);
    pool->Release(first);
    // Objects made are the sum of those handed out and those lying in the pool, here 0 + 1.
    EXPECT_EQ(pool->get_CountInactive(), 1);
    EXPECT_EQ(pool->get_CountActive(), 0);
    EXPECT_EQ(pool->Get(), first);
    EXPECT_EQ(pool->get_CountAll(), 1);
}

TEST_F(PoolTest, ARepeatedReleaseIsRefusedWhereverTheObjectLies)
{
    auto* pool = ri2var::New<ObjectPool<Pooled*>>(nullptr, nullptr);
    Pooled* a = pool->Get();
    Pooled* b = pool->Get();
    pool->Release(a);
    pool->Release(b);
    // By now b was released after a, so a check against the latest release alone would miss this
    // one.
    pool->Release(a);
    EXPECT_EQ(ErrorsContaining("released again"), 1u);
    EXPECT_EQ(pool->get_CountInactive(), 2);
    Pooled* one = pool->Get();
    Pooled* two = pool->Get();
    // If a lay in the pool twice, two callers could be holding the same object.
    EXPECT_NE(one, two);
    EXPECT_EQ(pool->get_CountAll(), 2);
}

TEST_F(PoolTest, AListComesBackFromThePoolEmpty)
{
    using Strings = ListPool<String*>;
    Strings::ElementList* list = Strings::Get();
    list->Add(Str("left over"));
    Strings::Release(list);
    Strings::ElementList* again = Strings::Get();
    EXPECT_EQ(again, list);
    EXPECT_EQ(again->get_Count(), 0);
    // The pool is reached through static calls and outlives the test, so the list is handed back.
    Strings::Release(again);
}

TEST_F(PoolTest, GridRowsFillTheTablesAndTheFirstOfAKeyStays)
{
    // Each row has its own purpose: a plain row, a commented-out row, a refused one, a repeated
    // key, an empty key and a last plain row showing that reading goes on after them.
    StringGrid* grid = SheetGrid("Scores", "Key\tValue\n"
                                           "a\t1\n"
                                           "//a\t9\n"
                                           "b\treject\n"
                                           "a\t2\n"
                                           "\t3\n"
                                           "c\t4\n");
    auto* entries = ri2var::New<SerializableGridTable<ScoreEntry>>();
    entries->ParseGrid(grid);
    EXPECT_EQ(KeysOf(entries->get_List()), (std::vector<std::string>{"a", "c"}));
    // The later row for "a" holds 2 and is dropped with a report.
    EXPECT_EQ(entries->Find(Str("a"))->_value, 1);

    auto* items = ri2var::New<ScoreTable>();
    items->AddGrid(grid);
    items->ParseGridList();
    // "b" is among the items because ScoreItem refuses nothing, and the row with the empty key
    // adds no item of its own.
    ASSERT_EQ(items->get_List()->get_Count(), 3); // a, b, c
    EXPECT_EQ(items->_continued, 2); // the end hook parses the grids once more, without hooks
    EXPECT_EQ(items->_updates, 1);
    EXPECT_TRUE(items->ContainsKey(Str("b")));
    EXPECT_FALSE(items->ContainsKey(nullptr));
    // One duplicate report from each parse; the empty key cell is reported by the read.
    EXPECT_EQ(ErrorsContaining("already declared"), 3u);
}

// ---- Loading grid files ----

class GridFileTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        AdvPlatform::Install(ri2var::New<FakePlatform>(Str(m_Folder.Path())));
        // A failed file retries on its own instead of asking through a dialog.
        AdvSystemDialogs::Install(nullptr);
        // Cleared before the component is added, so that a manager from an earlier test is not
        // taken for the current one.
        AssetFileManager::s_Instance = nullptr;
        m_Files = ri2var::New<RovedEngine::GameObject>(Str("Files"))->AddComponent<AssetFileManager>();
        m_Files->get_Settings()->set_LoadType(AssetFileLoadType::PerFileType);
        // Makes the grid files come from the StreamingAssets folder, where Write puts them.
        m_Files->get_Settings()->FindSettingByType(AssetFileType::Csv)->set_UseStreamingAssetsFlag(true);
    }
    void TearDown() override
    {
        // The statics are reset before the engine objects of the test are torn down, in the
        // reverse order of SetUp.
        AssetFileManager::s_Instance = nullptr;
        AdvPlatform::Install(nullptr);
        ScriptTest::TearDown();
    }
    // "scores/one.tsv" ends up as StreamingAssets/scores/one.tsv in the temporary folder. The
    // stream is a temporary that closes at the end of its statement, so the text is on disk before
    // a load starts.
    void Write(const std::string& path, const std::string& text)
    {
        std::filesystem::path file = std::filesystem::path(m_Folder.Path()) / "StreamingAssets" / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    AssetFilePathInfoList* Files(std::initializer_list<const char*> paths)
    {
        auto* files = ri2var::New<AssetFilePathInfoList>();
        for (const char* path : paths)
            files->Add(ri2var::New<AssetFilePathInfo>(Str(path), 0));
        return files;
    }
    // Runs the load as the engine runs a coroutine, a frame at a time.
    template <typename Done> bool RunLoad(ri2var::Coroutine routine, Done done)
    {
        m_Files->StartCoroutine(static_cast<System::Collections::IEnumerator*>(routine.ToManaged()));
        // The limit turns a load that never ends into a false result, which the caller asserts on,
        // instead of a hanging test.
        for (int frame = 0; frame < 500 && !done(); ++frame)
        {
            RunFrame();
            // Gives work outside this thread some real time, which simulated frames alone do not.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    TemporaryFolder m_Folder;
    LogCapture m_Log;
    AssetFileManager* m_Files = nullptr;
};

TEST_F(GridFileTest, AFileThatFailsIsSkippedAndTheEarlierFileWinsAKey)
{
    Write("scores/one.tsv", "Key\tValue\na\t1\nb\t2\n");
    Write("scores/two.tsv", "Key\tValue\nb\t20\nc\t30\n");
    auto* entries = ri2var::New<SerializableGridTable<ScoreEntry>>();
    // Fills the table beforehand: "old" is gone from the keys afterwards, so a load replaces what
    // was there.
    entries->ParseGrid(SheetGrid("Old", "Key\tValue\nold\t0\n"));
    // The missing file stands in the middle to show that the one after it is still read.
    ASSERT_TRUE(RunLoad(entries->LoadAsync(Files({"scores/one.tsv", "scores/missing.tsv", "scores/two.tsv"})),
                        [&] { return entries->get_IsLoadEnd(); }));
    EXPECT_EQ(KeysOf(entries->get_List()), (std::vector<std::string>{"a", "b", "c"}));
    // Both files have a "b", with 2 and 20; the file listed first decides.
    EXPECT_EQ(entries->Find(Str("b"))->_value, 2);

    auto* items = ri2var::New<ScoreTable>();
    ASSERT_TRUE(RunLoad(items->LoadAsync(Files({"scores/two.tsv", "scores/missing.tsv", "scores/one.tsv"})),
                        [&] { return items->get_IsLoadEnd(); }));
    EXPECT_EQ(items->get_GridList()->get_Count(), 2);
    // The end hook runs once for the whole load, not once per file.
    EXPECT_EQ(items->_updates, 1);
    ASSERT_EQ(items->get_List()->get_Count(), 3);
    // The files are listed the other way round this time, so the items begin with the first row of
    // two.tsv.
    EXPECT_EQ(Utf8(items->get_List()->get_Item(0)->get_Key()), "b");

    // A load list keeps the grids that loaded, in list order, and starts empty
    // at every load.
    auto* grids = ri2var::New<StringGridLoadList>();
    grids->Add(SheetGrid("Old", "Key\tValue\n"));
    ASSERT_TRUE(RunLoad(grids->LoadAsync(Files({"scores/two.tsv", "scores/missing.tsv", "scores/one.tsv"})),
                        [&] { return grids->get_IsLoadEnd(); }));
    // Neither the grid added beforehand nor the missing file has a place in the list.
    ASSERT_EQ(grids->get_Grids()->get_Count(), 2);
    // Row 0 is the header, so item 1 is the first data row, and its first string is the key.
    EXPECT_EQ(Utf8(grids->get_Grids()->get_Item(0)->get_Rows()->get_Item(1)->get_Strings()->Data()[0]), "b");
    EXPECT_EQ(Utf8(grids->get_Grids()->get_Item(1)->get_Rows()->get_Item(1)->get_Strings()->Data()[0]), "a");
}
} // namespace PoolTests
