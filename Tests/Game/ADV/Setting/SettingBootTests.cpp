// The setting tables booted from sheets: row rules of the keyed tables, pictures
// of the texture sheet with their paths, conditions and gallery pages, sounds
// and scene galleries, and the setting data manager's routing of a chapter's
// sheets and its preload.

#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Scenario/AdvDataManager.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Game/ADV/Setting/AdvCharacterSetting.h"
#include "Runtime/Files/FileSystem.h"
#include "Tests/Game/ADV/ParamTestSupport.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/TestHttpServer.h"

#include <set>

using namespace Zurad;
using AdvTests::FakePlatform;
using AdvTests::SheetGrid;

namespace SettingBootTests
{
// Answers a condition text "true" as true and every other text as false.
struct TextCondition : System::Object
{
    int32_t _calls;
    bool Evaluate(String* condition)
    {
        ++_calls;
        return Utf8(condition) == "true";
    }
    static void Describe(ri2var::ClassBuilder<TextCondition>& c)
    {
        using Self = TextCondition;
        c.Name("SettingBootTests", "TextCondition").RI2VAR_FIELD(_calls).RI2VAR_METHOD(Evaluate);
    }
};

// Puts the files of data type "model" into the folder "models".
struct ModelFolder : System::Object
{
    // The directory comes in by reference and is left untouched for other data types, so the
    // caller goes on with the folder it had chosen: a "Bg" picture stays in Texture/BG.
    void Answer(String* dataType, String*& directory)
    {
        if (Utf8(dataType) == "model")
            directory = Str("models");
    }
    static void Describe(ri2var::ClassBuilder<ModelFolder>& c)
    {
        using Self = ModelFolder;
        c.Name("SettingBootTests", "ModelFolder").RI2VAR_METHOD(Answer);
    }
};

// Hands out one load callback (counting its calls) for every data type.
struct LoadCounter : System::Object
{
    int32_t _loads;
    void OnLoad(AssetFile*) { ++_loads; }
    // The signature serves both graphic hooks and the character loader hook. Each call binds a new
    // delegate to the same counter, so a file that got its callback twice would show a count that
    // is too high.
    void Hook(String*, AssetFileEvent*& callback)
    {
        callback = ri2var::MakeDelegate<AssetFileEvent, &LoadCounter::OnLoad>(this);
    }
    static void Describe(ri2var::ClassBuilder<LoadCounter>& c)
    {
        using Self = LoadCounter;
        c.Name("SettingBootTests", "LoadCounter").RI2VAR_FIELD(_loads).RI2VAR_METHOD(OnLoad).RI2VAR_METHOD(Hook);
    }
};

// Test rows are written by column position, so the number of tabs matters:
// "bg\tBg\ta\t\tnowhere\t2" leaves Conditional empty and fills Pivot and Scale. Inserting a column
// here shifts the cells of every row built on this header. A row may stop early; its remaining
// cells then count as empty.
const std::string kTextureHeader = "Label\tType\tFileName\tConditional\tPivot\tScale\tThumbnail\tCgCategory\tFileType\n";
const std::string kSoundHeader = "Label\tType\tFileName\tStreaming\tTitle\n";
const std::string kGalleryHeader = "ScenarioLabel\tTitle\tThumbnail\tGalleryCategory\n";

// Keys come in list order, so comparing with a vector checks the order of the entries as well as
// their number.
std::vector<std::string> Keys(AdvSettingDictionaryCore* table)
{
    std::vector<std::string> keys;
    for (AdvSettingDictionaryItem* item : *table->get_List())
        keys.push_back(Utf8(item->get_Key()));
    return keys;
}

// These are the names as written in the sheet, without folder or added extension; PathOf gives the
// resolved path instead.
std::vector<std::string> FileNames(GraphicInfoList* graphic)
{
    std::vector<std::string> names;
    for (GraphicInfo* info : *graphic->get_InfoList())
        names.push_back(Utf8(info->get_FileName()));
    return names;
}

std::vector<std::string> Texts(StringList* list)
{
    std::vector<std::string> texts;
    for (String* text : *list)
        texts.push_back(Utf8(text));
    return texts;
}

// Boots a setting data manager with the root "Res" on a fake platform and a new file manager.
// Tests either parse grids straight into one of its tables or make a table of their own and borrow
// its boot setting.
class SettingsTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        AdvPlatform::Install(ri2var::New<FakePlatform>(Str(m_Folder.Path())));
        // The old instance pointer is dropped before a new manager component is added, so no files
        // or queues of an earlier test are met again.
        AssetFileManager::s_Instance = nullptr;
        ri2var::New<RovedEngine::GameObject>(Str("Files"))->AddComponent<AssetFileManager>();
        m_Settings = ri2var::New<AdvSettingDataManager>();
        m_Settings->BootInit(Str("Res"));
        // Messages logged while booting must not count, since tests compare exact numbers of
        // errors.
        m_Log.Clear();
    }
    void TearDown() override
    {
        // The hooks are static and outlive the fixture. A test may install one and simply end;
        // left in place, it would act on the sheets of the next test, where its counter or folder
        // object no longer belongs.
        GraphicInfo::ConditionEvaluator = nullptr;
        GraphicInfoList::FileTypeHook = nullptr;
        GraphicInfoList::FileTypeHook2 = nullptr;
        AdvTextureSettingData::DirectoryHook = nullptr;
        AdvCharacterSettingData::CallbackGetFileDir = nullptr;
        AdvCharacterSettingData::CallbackGetFileLoader = nullptr;
        AssetFileManager::s_Instance = nullptr;
        AdvPlatform::Install(nullptr);
        ScriptTest::TearDown();
    }
    AdvTextureSetting* Textures(std::initializer_list<std::string> sheets)
    {
        for (const std::string& rows : sheets)
            m_Settings->get_TextureSetting()->ParseGrid(SheetGrid("Texture", kTextureHeader + rows),
                                                        m_Settings->get_BootSetting());
        return m_Settings->get_TextureSetting();
    }
    // The label must exist and have a picture at the index, as nothing is checked for null on the
    // way.
    std::string PathOf(AdvTextureSetting* textures, const char* label, int index = 0)
    {
        GraphicInfo* info = textures->FindData(Str(label))->get_Graphic()->get_InfoList()->get_Item(index);
        return Utf8(info->get_File()->get_FileName());
    }
    // Counts errors, not warnings. An empty text is found in every message, so Errors("") gives
    // the number of all errors.
    size_t Errors(const std::string& text) const
    {
        size_t count = 0;
        for (const LogCapture::Entry& entry : m_Log.Entries())
            if (entry.type == kLogTypeError && entry.message.find(text) != std::string::npos)
                ++count;
        return count;
    }
    // The result is a position in the log, so two results can be compared to see which message
    // came first; -1 means there was none.
    int FirstError(const std::string& text) const
    {
        for (size_t i = 0; i < m_Log.Entries().size(); ++i)
            if (m_Log.Entries()[i].type == kLogTypeError && m_Log.Entries()[i].message.find(text) != std::string::npos)
                return int(i);
        return -1;
    }

    TemporaryFolder m_Folder;
    LogCapture m_Log;
    AdvSettingDataManager* m_Settings = nullptr;
};

// ---- Row rules of the keyed tables ----

TEST_F(SettingsTest, ADuplicateKeyKeepsTheFirstRowAcrossRowsAndSheets)
{
    // Two rows repeat bg01: the second of the first sheet and the first of the second sheet. That
    // makes the two errors expected below, and neither rejected row may add its picture to the
    // entry that was kept.
    AdvTextureSetting* textures = Textures({"bg01\tBg\ta\nbg01\tBg\tsecond\n", "bg01\tBg\tthird\nbg02\tBg\td\n"});
    EXPECT_EQ(Keys(textures), (std::vector<std::string>{"bg01", "bg02"}));
    EXPECT_EQ(FileNames(textures->FindData(Str("bg01"))->get_Graphic()), std::vector<std::string>{"a"});
    EXPECT_EQ(Errors("already declared"), 2u);
    // The first error names the second row of the first sheet.
    int first = FirstError("already declared");
    ASSERT_GE(first, 0);
    EXPECT_NE(m_Log.Entries()[size_t(first)].message.find("second"), std::string::npos);
    EXPECT_NE(m_Log.Entries()[size_t(first)].message.find("line 3"), std::string::npos);
    EXPECT_EQ(textures->FindData(Str("nothing")), nullptr);
}

TEST_F(SettingsTest, RowsAboveTheHeaderAndHeaderOnlyGridsGiveNoEntries)
{
    AdvTextureSetting* textures = m_Settings->get_TextureSetting();
    // The last argument is the index of the header row, counted from 0: "top" and "notes" are rows
    // 0 and 1. The "top" row is a complete texture row, so it would show up as an entry if reading
    // began too early.
    textures->ParseGrid(ri2var::New<StringGrid>(Str("book:Texture"), StringGridType::Tsv,
                                                Str("top\tBg\tx\nnotes\n" + kTextureHeader + "bg\tBg\tb\n"), 2),
                        m_Settings->get_BootSetting());
    textures->ParseGrid(SheetGrid("Texture", kTextureHeader), m_Settings->get_BootSetting());
    EXPECT_EQ(Keys(textures), std::vector<std::string>{"bg"});
    // A grid with nothing but a header is still kept by the table, although it adds no entry.
    EXPECT_EQ(textures->get_GridList()->get_Count(), 2);
    EXPECT_EQ(Errors(""), 0u);
}

TEST_F(SettingsTest, ContinuationRowsPassCommentsAndJoinTheLastAcceptedEntry)
{
    // The comment row and the row of empty cells do not end the entry above them, so "b" still
    // joins bg1 after both. A row counts as a continuation when its label cell is empty but
    // another cell is filled.
    AdvTextureSetting* textures = Textures({"bg1\tBg\ta\n"
                                            "//\tcomment\n"
                                            "\t\t\t\n"
                                            "\t\tb\n"
                                            "bg2\tBg\tc\n"
                                            "bg1\tBg\trejected\n"
                                            "\t\td\n"});
    EXPECT_EQ(FileNames(textures->FindData(Str("bg1"))->get_Graphic()), (std::vector<std::string>{"a", "b"}));
    // The duplicate row is dropped; the row after it continues bg2.
    EXPECT_EQ(FileNames(textures->FindData(Str("bg2"))->get_Graphic()), (std::vector<std::string>{"c", "d"}));
}

TEST_F(SettingsTest, ARowWithoutItsKeyCellIsReportedAndMakesNoEntry)
{
    struct Case
    {
        const char* name;
        std::function<AdvSettingDictionaryCore*()> read;
    };
    const Case cases[] = {
        {"texture before any label",
         [&] { return Textures({"\tBg\tlonely\nbg\tBg\ta\n"}); }},
        {"scene gallery without a scenario label",
         [&]
         {
             m_Settings->get_SceneGallerySetting()->ParseGrid(
                 SheetGrid("SceneGallery", kGalleryHeader + "\tTitle\tthumb\t\n*s1\tOne\tt1\t\n"),
                 m_Settings->get_BootSetting());
             return m_Settings->get_SceneGallerySetting();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The table is read after this, inside the loop, so the errors counted below belong to the
        // current case.
        m_Log.Clear();
        AdvSettingDictionaryCore* table = c.read();
        ASSERT_EQ(table->get_List()->get_Count(), 1);
        EXPECT_NE(table->get_List()->get_Item(0)->get_Key(), nullptr);
        // The list and the dictionary are filled side by side, and a rejected row must appear in
        // neither of them.
        EXPECT_EQ(table->get_Dictionary()->get_Count(), 1);
        EXPECT_GE(Errors("line 2"), 1u);
    }
}

// ---- Graphic info ----

TEST_F(SettingsTest, TheMainPictureIsTheFirstTrueConditionElseTheFirstUnconditional)
{
    auto* condition = ri2var::New<TextCondition>();
    GraphicInfo::ConditionEvaluator =
        ri2var::MakeDelegate<GraphicInfoConditionEvaluator, &TextCondition::Evaluate>(condition);
    struct Case
    {
        std::vector<std::string> conditions;
        int main; // index of the main picture, -1 for none
    };
    // A true condition beats a picture without one even when it comes later: {"", "true"} gives 1.
    // Without a true condition the first empty one is taken: {"false", ""} gives 1 and {"", ""}
    // gives 0. With neither, or with no pictures at all, there is no main picture.
    const Case cases[] = {
        {{"", "true"}, 1}, {{"false", ""}, 1}, {{"", ""}, 0}, {{"false"}, -1}, {{}, -1}, {{"false", "true", "true"}, 1},
    };
    for (const Case& c : cases)
    {
        std::string rows = "FileName\tConditional\n";
        for (size_t i = 0; i < c.conditions.size(); ++i)
            rows += "f" + std::to_string(i) + "\t" + c.conditions[i] + "\n";
        StringGrid* grid = SheetGrid("Texture", rows);
        auto* list = ri2var::New<GraphicInfoList>(Str("Texture"), Str("k"), Str(""));
        // The rows are fed in by hand, so the header has to be passed over here through the data
        // top index, and empty rows as well.
        for (StringGridRow* row : *grid->get_Rows())
            if (row->get_RowIndex() >= grid->get_DataTopIndex() && !row->get_IsEmpty())
                list->AddFromRow(row);
        GraphicInfo* main = list->get_Main();
        // The file names carry their row number, so "f1" without its first letter gives index 1,
        // which can be compared with the expected one; a missing main picture is mapped to -1.
        EXPECT_EQ(main == nullptr ? -1 : std::stoi(Utf8(main->get_FileName()).substr(1)), c.main)
            << "conditions: " << c.conditions.size();
    }
}

TEST_F(SettingsTest, ABadPivotIsLoggedOnceAndKeepsTheDefaultWhileTheScaleReads)
{
    // The cells after the file name are an empty condition, the pivot "nowhere" and the scale "2".
    // One number sets the scale on both axes, and the unreadable pivot beside it does not stop it
    // from being read.
    AdvTextureSetting* textures = Textures({"bg\tBg\ta\t\tnowhere\t2\n"});
    GraphicInfo* info = textures->FindData(Str("bg"))->get_Graphic()->get_Main();
    EXPECT_EQ(info->get_Pivot().x, 0.5f);
    EXPECT_EQ(info->get_Pivot().y, 0.5f);
    EXPECT_EQ(info->get_Scale().x, 2.0f);
    EXPECT_EQ(info->get_Scale().y, 2.0f);
    // The pivot has been asked for twice by now, yet a single error is expected, so the message
    // must not be repeated with every read.
    EXPECT_EQ(Errors("nowhere"), 1u);
}

TEST_F(SettingsTest, WithoutAnEvaluatorAConditionIsFalseAndLogged)
{
    // Even the text "true" does not count without an evaluator. The label bg has no unconditional
    // picture to fall back on, so its main picture is null.
    AdvTextureSetting* textures = Textures({"bg\tBg\ta\ttrue\nbg2\tBg\tb\n"});
    EXPECT_EQ(textures->FindData(Str("bg"))->get_Graphic()->get_Main(), nullptr);
    EXPECT_EQ(Errors("condition evaluator"), 1u);
    // A label no row defines is taken as a path, a new list each time.
    GraphicInfoList* bare = textures->LabelToGraphic(Str("img/title"));
    // Two calls with the same unknown label give different objects, so such a list cannot be
    // recognised by its pointer.
    EXPECT_NE(bare, textures->LabelToGraphic(Str("img/title")));
    // The label is used as the path exactly as it stands, with no root, type folder or extension
    // added.
    EXPECT_EQ(Utf8(bare->get_Main()->get_File()->get_FileName()), "img/title");
    EXPECT_FALSE(bare->get_IsDefaultFileType());
}

// ---- Textures ----

TEST_F(SettingsTest, ALabelCollectsItsPicturesWithPathsAndConditions)
{
    // The row after bg1 has empty label and type cells, so "b" with the condition "x" becomes the
    // second picture of bg1 and takes over its type, which shows in the Texture/BG path below.
    AdvTextureSetting* textures = Textures({"bg1\tBg\ta\n\t\tb\tx\nbg2\tBg\tc\nev\tEvent\te\nsp\tSprite\ts.jpg\n"});
    GraphicInfoList* bg1 = textures->FindData(Str("bg1"))->get_Graphic();
    EXPECT_EQ(FileNames(bg1), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Utf8(bg1->get_InfoList()->get_Item(1)->get_Condition()), "x");
    EXPECT_EQ(FileNames(textures->FindData(Str("bg2"))->get_Graphic()), std::vector<std::string>{"c"});
    EXPECT_EQ(PathOf(textures, "bg1", 1), "Res/Texture/BG/b.jpg");
    EXPECT_EQ(PathOf(textures, "ev"), "Res/Texture/Event/e.jpg");
    // The sprite's name already has an extension and keeps it, while the names above get ".jpg"
    // appended.
    EXPECT_EQ(PathOf(textures, "sp"), "Res/Texture/Sprite/s.jpg");
    // The path of the second picture leads back to the same list object the label has, so the
    // reverse lookup covers all pictures of a label and not just the first.
    EXPECT_EQ(textures->FindGraphicFromPath(Str("Res/Texture/BG/b.jpg")), bg1);
    // A full address needs no row in the table to count as contained, but a plain label does.
    EXPECT_TRUE(textures->Contains(Str("https://example.com/x.png")));
    EXPECT_FALSE(textures->Contains(Str("bg3")));
}

TEST_F(SettingsTest, GalleryPagesGroupConsecutivePicturesOfOneThumbnail)
{
    // Walked from the top: E1 and E2 share t1 and form one page although their categories differ.
    // The Bg row is no gallery picture. E3 changes to t2 and starts a page; E4 returns to t1, but
    // a page once left is not taken up again, so it starts another. E5 has no thumbnail and gets
    // no page.
    AdvTextureSetting* textures = Textures({"E1\tEvent\te1\t\t\t\tt1\tA\n"
                                            "E2\tEvent\te2\t\t\t\tt1\tB\n"
                                            "bg\tBg\tb\t\t\t\tt1\tC\n"
                                            "E3\tEvent\te3\t\t\t\tt2\tA\n"
                                            "E4\tEvent\te4\t\t\t\tt1\tA\n"
                                            "E5\tEvent\te5\t\t\t\t\tD\n"});
    auto* seen = ri2var::New<AdvGallerySaveData>();
    seen->AddCgLabel(Str("E2"));
    AdvCgGalleryDataList* pages = textures->CreateCgGalleryList(seen);
    std::vector<std::vector<std::string>> groups;
    for (AdvCgGalleryData* page : *pages)
    {
        groups.emplace_back();
        for (AdvTextureSettingData* data : *page->get_List())
            groups.back().push_back(Utf8(data->get_Key()));
    }
    EXPECT_EQ(groups, (std::vector<std::vector<std::string>>{{"E1", "E2"}, {"E3"}, {"E4"}}));
    EXPECT_EQ(pages->get_Item(0)->get_NumOpen(), 1);
    // The index counts opened pictures, not places on the page: E2 is second on its page but
    // opened picture 0. Index 1 is past the end and gives null.
    EXPECT_EQ(Utf8(pages->get_Item(0)->GetDataOpened(0)->get_Key()), "E2");
    EXPECT_EQ(pages->get_Item(0)->GetDataOpened(1), nullptr);
    // One category: E1, E3 and E4 are pages of their own then.
    EXPECT_EQ(textures->CreateCgGalleryList(seen, Str("A"))->get_Count(), 3);
    // The categories come from pictures that reach a page, each named once: C belongs to the Bg
    // row and D to the row without a thumbnail, so both are left out.
    EXPECT_EQ(Texts(textures->CreateCgGalleryCategoryList()), (std::vector<std::string>{"A", "B"}));
}

TEST_F(SettingsTest, ADirectoryHookPlacesTheFilesOfItsDataType)
{
    // With a file type of its own and no hook installed, the file lies directly under the root: no
    // type folder and no default extension.
    Textures({"hero\tBg\thero\t\t\t\t\t\tmodel\n"});
    EXPECT_EQ(PathOf(m_Settings->get_TextureSetting(), "hero"), "Res/hero");

    AdvTextureSettingData::DirectoryHook = ri2var::MakeDelegate<AdvTextureDirectoryHook, &ModelFolder::Answer>(
        ri2var::New<ModelFolder>());
    // A new table is needed because a second "hero" row in the first one would be dropped as a
    // duplicate.
    auto* hooked = ri2var::New<AdvTextureSetting>();
    hooked->ParseGrid(SheetGrid("Texture", kTextureHeader + "hero\tBg\thero\t\t\t\t\t\tmodel\n"
                                                            "bg\tBg\tplain\n"),
                      m_Settings->get_BootSetting());
    EXPECT_EQ(PathOf(hooked, "hero"), "Res/models/hero");
    // The hook was asked for no change here, so the row keeps its type folder and default
    // extension.
    EXPECT_EQ(PathOf(hooked, "bg"), "Res/Texture/BG/plain.jpg");

    // The characters ask their own hook: a model in its folder, a picture in the character folder.
    AdvCharacterSettingData::CallbackGetFileDir = ri2var::MakeDelegate<AdvTextureDirectoryHook, &ModelFolder::Answer>(
        ri2var::New<ModelFolder>());
    auto* characters = ri2var::New<AdvCharacterSetting>();
    // The three rows show a name below the hooked folder, a plain picture the hook does not move,
    // and a name that climbs out: from "models" the first step up reaches the root and the second
    // leaves it.
    characters->ParseGrid(SheetGrid("Character", "Character\tPattern\tFileName\tFileType\n"
                                                 "Hero\t\thero/hero.model.json\tmodel\n"
                                                 "Pal\t\tpal\t\n"
                                                 "Up\t\t../../etc/passwd\tmodel\n"),
                          m_Settings->get_BootSetting());
    // An entry's key is the character and the pattern joined by a comma, so an empty pattern
    // leaves the comma at the end, as in "Hero,".
    auto characterPath = [&](const char* key)
    { return Utf8(characters->FindData(Str(key))->get_Graphic()->get_InfoList()->get_Item(0)->get_File()->get_FileName()); };
    EXPECT_EQ(characterPath("Hero,"), "Res/models/hero/hero.model.json");
    EXPECT_EQ(characterPath("Pal,"), "Res/Texture/Character/pal.png");
    EXPECT_EQ(Errors("leads outside"), 1u);
}

TEST_F(SettingsTest, AFileNameLeadingOutOfTheResourceFolderGetsNoPath)
{
    AdvTextureSetting* textures = Textures({"up\tBg\t../../etc/passwd\t\t\t\t\t\tmodel\n"});
    // The row still makes its entry and its picture still has a file object; the refusal shows as
    // an empty file name, so code that follows the chain meets no null.
    EXPECT_EQ(PathOf(textures, "up"), "");
    EXPECT_EQ(Errors("leads outside"), 1u);
}

TEST_F(SettingsTest, FileTypeHooksAttachTheirCallbackOncePerFile)
{
    auto* counter = ri2var::New<LoadCounter>();
    GraphicInfoList::FileTypeHook = ri2var::MakeDelegate<GraphicInfoFileTypeHook, &LoadCounter::Hook>(counter);
    GraphicInfoList::FileTypeHook2 = ri2var::MakeDelegate<GraphicInfoFileTypeHook2, &LoadCounter::Hook>(counter);
    // Three pictures of one label (each continuation boots the label again) and
    // a second label sharing the first picture's file.
    AdvTextureSetting* textures = Textures({"m\tBg\ta\t\t\t\t\t\tmodel\n\t\tb\n\t\tc\nn\tBg\ta\t\t\t\t\t\tmodel\n"});
    // Four pictures share three files, because "a" under m and under n is the same file object;
    // the set removes the repeat.
    std::set<AssetFile*> files;
    for (const char* label : {"m", "n"})
        for (GraphicInfo* info : *textures->FindData(Str(label))->get_Graphic()->get_InfoList())
            files.insert(info->get_File());
    ASSERT_EQ(files.size(), 3u);
    for (AssetFile* file : files)
    {
        counter->_loads = 0;
        file->get_LoadCallbackFirst()->Invoke(file);
        file->get_LoadCallbackSecond()->Invoke(file);
        // One call comes from the first callback and one from the second. A callback chained again
        // on a later boot would raise the sum above 2.
        EXPECT_EQ(counter->_loads, 2) << Utf8(file->get_FileName());
    }
}

TEST_F(SettingsTest, TheCharacterFileLoaderHookAttachesToEveryGraphicFileOfItsEntries)
{
    auto* counter = ri2var::New<LoadCounter>();
    AdvCharacterSettingData::CallbackGetFileLoader =
        ri2var::MakeDelegate<GraphicInfoFileTypeHook, &LoadCounter::Hook>(counter);
    auto* characters = ri2var::New<AdvCharacterSetting>();
    // Aya has two pictures (the second a continuation row, booting her entry again).
    characters->ParseGrid(SheetGrid("Character", "Character\tPattern\tFileName\n"
                                                 "Aya\t\taya\n\t\taya2\nBen\t\tben\n"),
                          m_Settings->get_BootSetting());
    for (const char* key : {"Aya,", "Ben,"})
        for (GraphicInfo* info : *characters->FindData(Str(key))->get_Graphic()->get_InfoList())
        {
            counter->_loads = 0;
            AssetFile* file = info->get_File();
            // The callback is checked before it is invoked, since a file the hook missed would end
            // the test in a null call.
            ASSERT_NE(file->get_LoadCallbackFirst(), nullptr) << Utf8(file->get_FileName());
            file->get_LoadCallbackFirst()->Invoke(file);
            EXPECT_EQ(counter->_loads, 1) << Utf8(file->get_FileName());
        }
    // Counts warnings that name the hook; each comparison yields 0 or 1 and is added to the sum.
    const auto warnings = [&]
    {
        size_t count = 0;
        for (const LogCapture::Entry& entry : m_Log.Entries())
            count += entry.type == kLogTypeWarning && entry.message.find("CallbackGetFileLoader") != std::string::npos;
        return count;
    };
    // Two boots for Aya, by her row and its continuation, and one for Ben make three.
    EXPECT_EQ(warnings(), 3u); // once per boot of an entry

    // The editor's check-only pass makes no files and asks no hook.
    AssetFileManager::set_IsEditorErrorCheck(true);
    ri2var::New<AdvCharacterSetting>()->ParseGrid(SheetGrid("Character", "Character\tPattern\tFileName\nCal\t\tcal\n"),
                                                  m_Settings->get_BootSetting());
    // The switch is static, so it is turned back as soon as the table is read; otherwise later
    // tests would get no files.
    AssetFileManager::set_IsEditorErrorCheck(false);
    EXPECT_EQ(warnings(), 3u);
}

TEST_F(SettingsTest, AnUnknownPatternIsAFileOnlyForCharactersOfPlainPictures)
{
    auto* characters = ri2var::New<AdvCharacterSetting>();
    // Aya's file type cell is empty, which makes her a character of plain pictures; Rig has the
    // type "model". The same kind of unknown pattern is therefore treated in two ways below.
    characters->ParseGrid(SheetGrid("Character", "Character\tPattern\tFileName\tFileType\n"
                                                 "Aya\tnormal\taya1.png\t\n"
                                                 "Rig\tidle\trig.json\tmodel\n"),
                          m_Settings->get_BootSetting());
    String* error = nullptr;
    // A plain-picture character: the pattern is reported and tried as a file.
    AdvCharacterInfo* plain = characters->ParseCharacterInfo(Str("Aya"), Str("cry.png"), error);
    // The problem is reported in the character info, not in the error argument, which stays empty
    // through all three calls.
    EXPECT_NE(Utf8(plain->get_ErrorMsg()).find("cry.png"), std::string::npos);
    ASSERT_NE(plain->get_Graphic(), nullptr);
    // The pattern becomes the file name unchanged: the character folder is not put in front.
    EXPECT_EQ(Utf8(plain->get_Graphic()->get_InfoList()->get_Item(0)->get_File()->get_FileName()), "cry.png");
    // Any other data type keeps its default graphics and reports nothing.
    AdvCharacterInfo* rig = characters->ParseCharacterInfo(Str("Rig"), Str("wave"), error);
    EXPECT_EQ(rig->get_ErrorMsg(), nullptr);
    // The comparison is by pointer: Rig gets the very list of its "idle" entry and not a copy or a
    // new list.
    EXPECT_EQ(rig->get_Graphic(), characters->FindData(Str("Rig,idle"))->get_Graphic());
    // A full address is the picture itself, without an error.
    AdvCharacterInfo* remote = characters->ParseCharacterInfo(Str("Aya"), Str("http://127.0.0.1/a.png"), error);
    EXPECT_EQ(remote->get_ErrorMsg(), nullptr);
    EXPECT_EQ(Utf8(remote->get_Graphic()->get_InfoList()->get_Item(0)->get_File()->get_FileName()),
              "http://127.0.0.1/a.png");
    EXPECT_EQ(Utf8(error), "");
}


TEST_F(SettingsTest, CharacterGraphicsAreFoundByKeyAndByFilePath)
{
    auto* characters = ri2var::New<AdvCharacterSetting>();
    // The second row leaves the character cell empty but names a pattern, so it starts the entry
    // "Aya,smile" under the character above. The third leaves both empty and therefore adds its
    // picture to that entry.
    characters->ParseGrid(SheetGrid("Character", "Character\tPattern\tFileName\n"
                                                 "Aya\t\taya\n\tsmile\taya_smile\n\t\taya_smile2\n"),
                          m_Settings->get_BootSetting());
    GraphicInfoList* smile = characters->FindData(Str("Aya,smile"))->get_Graphic();
    EXPECT_EQ(characters->KeyToGraphicInfo(Str("Aya,smile")), smile);
    // A key no entry has, and a full address, are file paths of their own.
    for (const char* key : {"Nobody,", "http://127.0.0.1/Aya,smile"})
    {
        GraphicInfoList* graphic = characters->KeyToGraphicInfo(Str(key));
        ASSERT_EQ(graphic->get_InfoList()->get_Count(), 1) << key;
        EXPECT_EQ(Utf8(graphic->get_InfoList()->get_Item(0)->get_File()->get_FileName()), key);
    }
    // Any picture of an entry leads back to its list; a file of no entry to none.
    EXPECT_EQ(characters->FindGraphicInfoByFilePath(Str("Res/Texture/Character/aya_smile2.png")), smile);
    // Unlike KeyToGraphicInfo, this lookup makes nothing new: it takes the full path with root,
    // folder and extension, and an unknown path gives null.
    EXPECT_EQ(characters->FindGraphicInfoByFilePath(Str("Res/Texture/Character/aya.png")),
              characters->FindData(Str("Aya,"))->get_Graphic());
    EXPECT_EQ(characters->FindGraphicInfoByFilePath(Str("Res/Texture/Character/ben.png")), nullptr);
}

// ---- Sounds and scene galleries ----

TEST_F(SettingsTest, SoundsLieInTheFolderOfTheirTypeAndStreamingMarksTheFile)
{
    AdvSoundSetting* sounds = m_Settings->get_SoundSetting();
    // The type cell "7" names no type and ends up in the BGM folder, as the path of "odd" shows
    // below. The row without a label makes no entry.
    sounds->ParseGrid(SheetGrid("Sound", kSoundHeader + "click\tSe\tclick\t\t\n"
                                                        "odd\t7\todd\t\tOdd one\n"
                                                        "rain\tAmbience\train\ttrue\tRain\n"
                                                        "\tSe\tnolabel\t\t\n"),
                      m_Settings->get_BootSetting());
    EXPECT_EQ(Keys(sounds), (std::vector<std::string>{"click", "odd", "rain"}));
    auto path = [&](const char* label) { return Utf8(sounds->LabelToFilePath(Str(label))); };
    // Searching backwards from position 0 can match at the start alone, so this is a prefix check.
    // The extension is left open because it depends on the encoding the platform plays.
    EXPECT_EQ(path("click").rfind("Res/Sound/SE/click.", 0), 0u) << path("click");
    EXPECT_EQ(path("odd").rfind("Res/Sound/BGM/odd.", 0), 0u) << path("odd");
    EXPECT_EQ(path("rain").rfind("Res/Sound/Ambience/rain.", 0), 0u) << path("rain");
    // A label no row defines comes back unchanged as its own path, while asking for its row data
    // gives null. Callers can tell the two situations apart only through the row data.
    EXPECT_EQ(path("se_door"), "se_door");
    EXPECT_EQ(sounds->LabelToRowData(Str("se_door")), nullptr);

    // The file is fetched from the file manager by its path, to see that the Streaming cell of the
    // row has reached the file itself.
    auto flags = [&](const char* label)
    { return int32_t(AssetFileManager::GetFileCreateIfMissing(sounds->LabelToFilePath(Str(label)))->get_LoadFlags()); };
    EXPECT_EQ(flags("rain") & int32_t(AssetFileLoadFlags::Streaming), int32_t(AssetFileLoadFlags::Streaming));
    EXPECT_EQ(flags("click") & int32_t(AssetFileLoadFlags::Streaming), 0);

    std::vector<std::string> room;
    for (AdvSoundSettingData* data : *sounds->GetSoundRoomList())
        room.push_back(Utf8(data->get_Key()));
    // The sound room lists the sounds that have a title: "click" has none and is left out, and
    // "odd" appears in spite of its type cell.
    EXPECT_EQ(room, (std::vector<std::string>{"odd", "rain"}));
}

TEST_F(SettingsTest, SceneGalleryCategoriesListOnceInFirstAppearanceOrder)
{
    AdvSceneGallerySetting* scenes = m_Settings->get_SceneGallerySetting();
    scenes->ParseGrid(SheetGrid("SceneGallery", kGalleryHeader + "*s1\tOne\tt1\tA\n"
                                                                 "*s2\tTwo\tt2\t\n"
                                                                 "*s3\tThree\tt3\tA\n"
                                                                 "*s4\tFour\tt4\tB\n"),
                      m_Settings->get_BootSetting());
    // The empty category of *s2 counts as a category and keeps its place between A and B, and the
    // second A adds nothing.
    EXPECT_EQ(Texts(scenes->CreateCategoryList()), (std::vector<std::string>{"A", "", "B"}));
    // The empty text selects the scenes without a category; it does not mean all scenes.
    EXPECT_EQ(scenes->CreateGalleryList(Str(""))->get_Count(), 1);
    EXPECT_EQ(scenes->CreateGalleryList(Str("A"))->get_Count(), 2);
    // The sheet writes the scenario label with an asterisk, but the key is stored without it, so
    // lookups use "s3" rather than "*s3".
    EXPECT_TRUE(scenes->Contains(Str("s3")));
    EXPECT_EQ(Utf8(scenes->get_List()->get_Item(0)->get_Key()), "s1");
}

// ---- The setting data manager ----

class SettingBootTest : public SettingsTest
{
protected:
    // Puts the named sheets into one chapter in the order given and hands it to the manager. Tests
    // boot the manager again afterwards, which is when they expect the sheets in the tables.
    AdvChapterData* Chapter(std::initializer_list<std::pair<std::string, std::string>> sheets)
    {
        auto* chapter = ri2var::New<AdvChapterData>(Str("chapter"));
        for (const auto& [sheet, rows] : sheets)
            chapter->get_DataGridList()->Add(SheetGrid(sheet, rows));
        m_Settings->AddChapter(chapter);
        return chapter;
    }
};

TEST_F(SettingBootTest, SheetsReachTheirTablesInBookOrder)
{
    // The rows snd_bad and tex_bad have no type and each cause an error containing their label.
    // The positions of those errors in the log tell in which order the sheets were read.
    AdvChapterData* chapter = Chapter({{"Sound", kSoundHeader + "snd_bad\t\tx\t\t\nbgm\tBgm\tbgm\t\t\n"},
                                       {"Texture", kTextureHeader + "tex_bad\t\tx\nbg\tBg\tb\n"},
                                       {"Scenario", "Command\n"},
                                       {"Setting", "Command\n"},
                                       {"Chapter1", "Command\tArg1\n"}});
    m_Settings->BootInit(Str("Res"));
    // The sound sheet is read before the texture sheet.
    int sound = FirstError("snd_bad");
    int texture = FirstError("tex_bad");
    ASSERT_GE(sound, 0);
    ASSERT_GE(texture, 0);
    EXPECT_LT(sound, texture);
    EXPECT_NE(m_Settings->get_SoundSetting()->FindData(Str("bgm")), nullptr);
    EXPECT_NE(m_Settings->get_TextureSetting()->FindData(Str("bg")), nullptr);
    // Reserved sheets are logged and reach no table; the unknown sheet is the
    // chapter's scenario sheet, silently.
    EXPECT_EQ(Errors("reserved sheet name"), 2u);
    // The expected text is built from the message table itself, so the check does not depend on
    // its wording.
    EXPECT_EQ(Errors(Utf8(LanguageAdvMessages::Format(LanguageAdvMessage::UnknownSettingSheet, {Str("Chapter1")}))),
              0u);
    size_t grids = 0;
    for (IAdvSetting* setting : *m_Settings->get_AllSettings())
        grids += size_t(setting->get_GridList()->get_Count());
    // The sum over all tables shows that Sound and Texture each took one grid and that none of the
    // other three sheets slipped into a table.
    EXPECT_EQ(grids, 2u);
    EXPECT_EQ(chapter->get_ScenarioList()->get_Count(), 1);
    EXPECT_TRUE(AdvSettingDataManager::IsScenarioSheetName(Str("")));
    // "Setting" is a reserved name, so it is neither a table nor a scenario.
    EXPECT_FALSE(AdvSettingDataManager::IsScenarioSheetName(Str("Setting")));
}

// Books: the project's (the setting data asset) are read before the imported
// ones, each sheet by its name; a book read again hands its sheets over again.
TEST_F(SettingBootTest, BooksOfTheProjectAreReadBeforeImportedOnes)
{
    EXPECT_EQ(m_Settings->FindImportedBook(Str("extra")), nullptr);
    auto* builtIn = ri2var::New<AdvImportBook>(Str("project"));
    // Both books define bg, so the file name that survives tells which was read first. The
    // reserved sheet sits among the sources and the scenario sheet among the extra grids, so both
    // collections of a book are sorted by sheet name.
    builtIn->get_Sources()->Add(SheetGrid("Texture", kTextureHeader + "bg\tBg\tfirst\n"));
    builtIn->get_Sources()->Add(SheetGrid("Scenario", "Command\n"));
    builtIn->get_ExtraGrids()->Add(SheetGrid("Start", "Command\tArg1\n"));
    auto* asset = RovedEngine::ScriptableObject::CreateInstance<AdvSettingDataAsset>();
    asset->get_ImportBooks()->Add(builtIn);
    m_Settings->set_SettingData(asset);
    auto* imported = ri2var::New<AdvImportBook>(Str("extra"));
    imported->get_Sources()->Add(SheetGrid("Texture", kTextureHeader + "bg\tBg\tsecond\nev\tEvent\te\n"));
    m_Settings->get_ImportedBooks()->Add(imported);

    m_Settings->BootInit(Str("Res"));
    EXPECT_TRUE(builtIn->get_IsInited() && imported->get_IsInited());
    EXPECT_EQ(m_Settings->FindImportedBook(Str("extra")), imported);
    EXPECT_EQ(m_Settings->FindImportedBook(Str("project")), nullptr); // built in, not imported
    // The project's book keeps the key; the reserved sheet is dropped, the
    // unknown one is a scenario sheet.
    EXPECT_EQ(Utf8(m_Settings->get_TextureSetting()->FindData(Str("bg"))->get_RowData()->get_Strings()->Data()[2]),
              "first");
    EXPECT_NE(m_Settings->get_TextureSetting()->FindData(Str("ev")), nullptr);
    EXPECT_EQ(Errors("reserved sheet name"), 1u);
    EXPECT_EQ(builtIn->get_SettingSheets()->get_Count(), 1);
    EXPECT_EQ(builtIn->get_ScenarioSheets()->get_Count(), 1);
    // The first boot has already logged the clash over bg, so the count is taken as a starting
    // point. On the second import both rows of the book, bg and ev, meet their existing keys,
    // which adds two.
    const size_t duplicates = Errors("already");
    m_Settings->ImportBook(imported);
    EXPECT_EQ(Errors("already"), duplicates + 2);

    EXPECT_TRUE(AdvSettingDataManager::IsFirstReservedSheetName(Str("Scenario")));
    // "Setting" is reserved too, as its error in the test above shows, but it does not belong to
    // this first group. A null name is accepted and answered with false.
    EXPECT_FALSE(AdvSettingDataManager::IsFirstReservedSheetName(Str("Setting")));
    EXPECT_FALSE(AdvSettingDataManager::IsFirstReservedSheetName(nullptr));
}

TEST_F(SettingBootTest, AnUnknownTableNameIsLoggedWithItsName)
{
    EXPECT_EQ(m_Settings->FindSettingFromSheetName(Str("Nope")), nullptr);
    EXPECT_EQ(Errors(Utf8(LanguageAdvMessages::Format(LanguageAdvMessage::UnknownSettingSheet, {Str("Nope")}))), 1u);
    EXPECT_EQ(m_Settings->FindSettingFromSheetName(Str("Texture")), m_Settings->get_TextureSetting());
    EXPECT_EQ(m_Settings->FindSettingFromSheetName(Str("Param")), m_Settings->get_DefaultParam());
    // The fixed order of all tables.
    AdvSettingList* all = m_Settings->get_AllSettings();
    ASSERT_EQ(all->get_Count(), 7);
    // Three places stand for the order: first, middle and last. AsSetting gives the pointer in the
    // form the list holds, so the two can be compared.
    EXPECT_EQ(all->get_Item(0), m_Settings->get_LayerSetting()->AsSetting());
    EXPECT_EQ(all->get_Item(4), m_Settings->get_DefaultParam()->AsSetting());
    EXPECT_EQ(all->get_Item(6), m_Settings->get_LocalizeSetting()->AsSetting());
}

TEST_F(SettingBootTest, DownloadAllQueuesEveryNamedFileOnce)
{
    // Files from a server are the ones a preload fetches (no frame runs, so
    // nothing is ever requested from it; were it, the port refuses).
    const std::string root = "http://127.0.0.1:" + std::to_string(ClosedLocalPort()) + "/Res";
    // Version 1 of every file is newer than anything cached.
    Chapter({{"Texture", "Label\tType\tFileName\tVersion\tThumbnail\tThumbnailVersion\n"
                         "bg\tBg\ta\t1\tthumb\t1\nev\tEvent\ta\t1\tthumb\t1\n\t\tb\t1\n"},
             {"Character", "Character\tPattern\tFileName\tVersion\nAya\t\taya\t1\n"},
             {"Sound", "Label\tType\tFileName\tVersion\nbgm\tBgm\tm\t1\n"},
             {"SceneGallery", "ScenarioLabel\tThumbnail\tThumbnailVersion\n*s\tthumb\t1\n"}});
    // Booting again with the address as root turns every path of the tables into a file on the
    // server.
    m_Settings->BootInit(Str(root));
    AssetFileManager* files = AssetFileManager::GetInstance();
    // No load may start (the test runs no frames and reaches no server): every
    // file asked for waits.
    files->_loadFileMax = 0;
    m_Settings->DownloadAll();
    // A multiset keeps repeats, so a file queued twice would make the comparison fail; a plain set
    // would hide it.
    std::multiset<std::string> queued;
    // Both lists are read so that a file counts wherever it was put.
    for (AssetFileList* list : {files->get_LoadingList(), files->get_WaitingList()})
        for (AssetFile* file : *list)
            queued.insert(Utf8(file->get_FileName()));
    std::multiset<std::string> expected;
    for (const char* path : {"/Texture/BG/a.jpg", "/Texture/Event/a.jpg", "/Texture/Event/b.jpg",
                             "/Texture/Thumbnail/thumb.jpg", "/Texture/Character/aya.png"})
        expected.insert(root + path);
    // The sound's path is asked from its table because the extension depends on the platform.
    expected.insert(Utf8(m_Settings->get_SoundSetting()->LabelToFilePath(Str("bgm"))));
    EXPECT_EQ(queued, expected);

    // A file asked for again while it loads keeps its one load and does not wait as well.
    AssetFile* loading = AssetFileManager::GetFileCreateIfMissing(Str(root + "/extra.png"));
    loading->set_Version(1);
    // The file is placed among the loading ones by hand, since no load can start here. It has a
    // version newer than the cache, so it would be queued if the loading list were not looked at.
    files->get_LoadingList()->Add(loading);
    int32_t waiting = files->get_WaitingList()->get_Count();
    AssetFileManager::PreloadFile(loading);
    EXPECT_EQ(files->get_WaitingList()->get_Count(), waiting);
    EXPECT_EQ(files->get_LoadingList()->get_Count(), 1);
}

// The background download asks for the tables' files beside the scenarios' own,
// and only while it is switched on.
TEST_F(SettingBootTest, TheBackgroundDownloadAlsoQueuesTheTablesFiles)
{
    const std::string root = "http://127.0.0.1:" + std::to_string(ClosedLocalPort()) + "/Res";
    // Each pass builds a data manager and chapter of its own, so what the switched-off pass did
    // cannot supply the file the second one expects.
    for (bool enabled : {false, true})
    {
        auto* data = ri2var::New<RovedEngine::GameObject>(Str("Data"))->AddComponent<AdvDataManager>();
        data->set_IsBackGroundDownload(enabled);
        auto* chapter = ri2var::New<AdvChapterData>(Str("chapter"));
        chapter->get_DataGridList()->Add(
            SheetGrid("Texture", "Label\tType\tFileName\tVersion\nbg\tBg\ta\t1\n"));
        // The scenario has a label to start from and no command that names a file, so whatever is
        // queued comes from the texture table.
        chapter->get_DataGridList()->Add(SheetGrid("Main", "Command\n*start\n"));
        data->get_SettingDataManager()->AddChapter(chapter);
        data->BootInit(Str(root));
        data->BootInitScenario();
        AssetFileManager* files = AssetFileManager::GetInstance();
        files->_loadFileMax = 0;
        // Both passes share one file manager, so whatever is waiting already is removed just
        // before the call under test.
        files->get_WaitingList()->Clear();
        data->StartBackGroundDownload(Str("*start"));
        std::vector<std::string> queued;
        for (AssetFile* file : *files->get_WaitingList())
            queued.push_back(Utf8(file->get_FileName()));
        EXPECT_EQ(queued, enabled ? std::vector<std::string>{root + "/Texture/BG/a.jpg"} : std::vector<std::string>{})
            << "enabled " << enabled;
    }
}

// A bare scene, as a tool or a plain script test has it: no platform folders
// installed and no engine file system started. A label no setting knows still
// becomes a graphic whose file the file manager makes; the folders that cannot
// be named are reported, where they used to crash the process.
class BareSceneTest : public ScriptTest
{
protected:
    // Suites that load files start the engine's file system for the rest of the
    // process: it is taken away for this test and a fresh one is back afterwards.
    void SetUp() override
    {
        ScriptTest::SetUp();
        // The state is remembered so that TearDown restores what was there: a process that never
        // started the file system must not be left with one.
        m_HadFileSystem = GetFileSystem() != nullptr;
        if (m_HadFileSystem)
            DestroyFileSystem();
    }
    void TearDown() override
    {
        // The file manager that the graphic brought about belongs to this scene, so the static
        // pointer is cleared before the base class tears down.
        AssetFileManager::s_Instance = nullptr;
        ScriptTest::TearDown();
        if (m_HadFileSystem)
            CreateFileSystem();
    }
    bool m_HadFileSystem = false;
};

TEST_F(BareSceneTest, AGraphicOfABareLabelReportsTheFoldersItCannotNameInsteadOfCrashing)
{
    // This is the condition the whole test rests on; with a file system running, the folders could
    // be named and no message would be expected.
    ASSERT_EQ(GetFileSystem(), nullptr);
    AssetFileManager::s_Instance = nullptr;
    // The capture has to exist before the graphic is made, because the report comes up while its
    // file is being created.
    LogCapture log;
    auto* graphic = ri2var::New<GraphicInfoList>(Str("room"));
    ASSERT_NE(graphic->get_Main(), nullptr);
    ASSERT_NE(graphic->get_Main()->get_File(), nullptr);
    EXPECT_EQ(Utf8(graphic->get_Main()->get_File()->get_FileName()), "room");
    EXPECT_TRUE(log.Contains("The engine's file system has not started")) << "the missing folders are named";
}
} // namespace SettingBootTests
