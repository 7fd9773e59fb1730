// The gallery over the booted engine with texture, scene-gallery and sound
// tables: a CG entry shows how many of its pictures were seen and the viewer
// walks the seen ones in row order, a drag never counting as a tap; the sound
// room plays a track as music and fades everything when left after playing,
// leaving the title's music alone otherwise; Back from any tab returns to the
// title; a tab index out of range on either side is logged and changes nothing.

#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Save/AdvGallerySaveData.h"
#include "Game/ADV/Scenario/AdvDataManager.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Game/ADV/Screens/UiGallery.h"
#include "Game/ADV/Screens/UiMainGame.h"
#include "Game/ADV/Screens/UiSoundRoom.h"
#include "Game/ADV/Sound/SoundManager.h"
#include "Game/ADV/Sound/SoundSystem.h"
#include "Managed/UI/Graphics/RawImage.h"
#include "Managed/UI/Layout/LayoutGroups.h"
#include "Tests/Game/ADV/TemplateScreenScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GalleryScreenTests
{
using namespace Zurad;
using MGameObject = RovedEngine::GameObject;
using RovedEngine::UI::Toggle;

// Records what the sound manager asks of it; nothing sounds.
struct RecordingSoundSystem : SoundSystem
{
    // The calls in the order they came, one text each. It is a managed list and is declared as a
    // field in Describe.
    System::Collections::Generic::List<String*>* _calls;

    // Registered as the managed constructor, so the list exists before the first call is recorded.
    void Ctor() { _calls = ri2var::New<System::Collections::Generic::List<String*>>(); }
    void Record(const std::string& call) { _calls->Add(Str(call)); }
    void Init(SoundManager*, StringList*) {}
    // The two Play overloads have separate C++ names, which lets Describe take the address of each
    // and register both as Play. The group and file name are recorded; the null result means no
    // player was started.
    SoundPlayer* PlayFile(String* group, AssetFile* file, bool, bool, SoundVolumeGetter*, float, float, float)
    {
        Record("play " + Utf8(group) + " " + Utf8(file->get_FileName()));
        return nullptr;
    }
    SoundPlayer* PlayClip(String* group, IAdvAudioClip*, bool, bool, bool, SoundVolumeGetter*, float, float, float)
    {
        Record("play clip " + Utf8(group));
        return nullptr;
    }
    // Records the group but not the fade time, unlike StopAll.
    void Stop(String* group, float) { Record("stop " + Utf8(group)); }
    bool IsPlaying(String*) { return false; }
    float GetSamplesVolume(String*) { return 0.0f; }
    // Turns seconds into whole milliseconds, so a fade of 0.2 is recorded as 200 ms.
    void StopAll(float fadeTime) { Record("stop all " + std::to_string(int(fadeTime * 1000)) + " ms"); }
    SePlayer* PlaySeClip(IAdvAudioClip*, String*, SePlayMode, float) { return nullptr; }
    SePlayer* PlaySeFile(AssetFile*, String*, SePlayMode, float) { return nullptr; }
    void StopSe(String*, float) {}
    void Update() {}
    void WriteSaveData(BinaryWriter* writer)
    {
        writer->Write(int32_t(1));
        writer->Write(int32_t(0));
    }
    void ReadSaveData(BinaryReader*) {}
    bool IsLoading() { return false; }
    void SetGroupVolume(String*, float) {}
    // Copies the managed texts into plain strings, so the tests can compare the whole sequence at
    // once.
    std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        for (String* call : *_calls)
            calls.push_back(Utf8(call));
        return calls;
    }
    // The sound manager reaches this object through the SoundSystem interface, so each method has
    // to be registered under its interface name. Methods whose C++ name differs, such as PlayFile,
    // are given that name by hand.
    static void Describe(ri2var::ClassBuilder<RecordingSoundSystem>& c)
    {
        using Self = RecordingSoundSystem;
        c.Name("GalleryScreenTests", "RecordingSoundSystem")
            .Implements<SoundSystem>()
            .RI2VAR_FIELD(_calls, ri2var::kFieldPrivate)
            .Constructor<&Self::Ctor>()
            .RI2VAR_METHOD(Init)
            .Method<&Self::PlayFile>("Play")
            .Method<&Self::PlayClip>("Play")
            .RI2VAR_METHOD(Stop)
            .RI2VAR_METHOD(IsPlaying)
            .RI2VAR_METHOD(GetSamplesVolume)
            .RI2VAR_METHOD(StopAll)
            .Method<&Self::PlaySeClip>("PlaySe")
            .Method<&Self::PlaySeFile>("PlaySe")
            .RI2VAR_METHOD(StopSe)
            .RI2VAR_METHOD(Update)
            .RI2VAR_METHOD(WriteSaveData)
            .RI2VAR_METHOD(ReadSaveData)
            .RI2VAR_METHOD(IsLoading)
            .RI2VAR_METHOD(SetGroupVolume);
    }
};

// All three rows share the thumbnail t1 and the category A, which makes them one gallery entry
// with three pictures.
constexpr const char* kTextures = "Label\tType\tFileName\tConditional\tPivot\tScale\tThumbnail\tCgCategory\tFileType\n"
                                  "E1\tEvent\te1\t\t\t\tt1\tA\n"
                                  "E2\tEvent\te2\t\t\t\tt1\tA\n"
                                  "E3\tEvent\te3\t\t\t\tt1\tA\n";
// The click row has no title, and the sound room lists titled tracks only.
constexpr const char* kSounds = "Label\tType\tFileName\tStreaming\tTitle\n"
                                "morning\tBgm\tmorning\t\tmorning\n"
                                "click\tSe\tclick\t\t\n";
// The label matches the *Story scenario that SetUp boots, so the scene can really be replayed.
constexpr const char* kScenes = "ScenarioLabel\tTitle\tThumbnail\tGalleryCategory\n"
                                "*Story\tThe story\ts1\t\n";

// Builds the gallery by hand: a title to return to, three tabs below the gallery and a viewer
// beside it. Tests open a tab with OpenGallery and then act through buttons and pointer events.
class GalleryScreenTest : public TemplateScreenScene
{
protected:
    void SetUp() override
    {
        TemplateScreenScene::SetUp();
        m_Sounds = ri2var::New<RecordingSoundSystem>();
        // Put in place before Boot, so the engine starts with the recorder and not with a system
        // that plays sounds.
        m_Sound->set_System(m_Sounds);
        UseDownloadDummies();
        Boot({{"Main", std::string(EngineHarness::kSheetHeader) + "*Story\nSay\t\t\t\t\tA page\n"},
              {"Texture", kTextures},
              {"Sound", kSounds},
              {"SceneGallery", kScenes}});
        // Forgets what booting asked for, so that an empty list later means that the test itself
        // caused no sound.
        m_Sounds->_calls->Clear();

        m_Title = MakeView<UiView>("Title");
        m_Gallery = MakeView<UiGallery>("Gallery");
        MGameObject* galleryObject = m_Gallery->get_gameObject();
        m_Cg = MakeView<UiCgGallery>("CgGallery");
        m_Cg->set_CategoryGridPage(MakePages("CgPages", m_Cg->get_gameObject(), CgItemPrefab()));
        m_Scenes = MakeView<UiSceneGallery>("SceneGallery");
        m_Scenes->set_CategoryGridPage(MakePages("ScenePages", m_Scenes->get_gameObject(), PlainItemPrefab()));
        m_Room = MakeView<UiSoundRoom>("SoundRoom");
        m_Room->set_ListView(MakeList(m_Room->get_gameObject()));
        // The position in this array is the tab index that OpenGallery and OpenView take: 0 for
        // pictures, 1 for scenes, 2 for the sound room.
        auto* views = ri2var::NewArray<UiView*>(3);
        views->Data()[0] = m_Cg;
        views->Data()[1] = m_Scenes;
        views->Data()[2] = m_Room;
        // As children of the gallery, the tabs are hidden with it and shown with it.
        for (UiView* view : *views)
            view->get_transform()->SetParent(galleryObject->get_transform());
        m_Gallery->set_Views(views);

        // The viewer lies beside the gallery (the gallery sleeps while it shows);
        // its picture is set before it first wakes, as a scene's would be.
        MGameObject* viewerObject = MakeObject("Viewer");
        // Components added to an inactive object do not wake yet, which leaves time to set the
        // texture further down.
        viewerObject->SetActive(false);
        viewerObject->AddComponent<RovedEngine::CanvasGroup>();
        MGameObject* picture = MakeObject("Picture", viewerObject);
        picture->AddComponent<RovedEngine::UI::RawImage>();
        m_Picture = picture->AddComponent<LoadRawImage>();
        m_Viewer = viewerObject->AddComponent<UiCgGalleryViewer>();
        m_Viewer->set_Texture(m_Picture);
        m_Cg->set_Viewer(m_Viewer);
    }
    void TearDown() override
    {
        // The pointer is dropped before the base class takes the engine down.
        m_Sounds = nullptr;
        TemplateScreenScene::TearDown();
    }
    // A grid of 2 × 2 cells with its page and category buttons.
    CategoryGridPage* MakePages(const char* name, MGameObject* parent, MGameObject* itemPrefab)
    {
        MGameObject* object = MakeObject(name, parent);
        auto* rect = object->GetComponent<RovedEngine::RectTransform>().Get();
        // Two cells and one gap take 100 + 10 + 100 = 210 of the 220 units. A third cell would
        // need 320, so each side holds two.
        rect->set_sizeDelta({220, 220});
        auto* grid = object->AddComponent<RovedEngine::UI::GridLayoutGroup>();
        grid->set_cellSize({100, 100});
        grid->set_spacing({10, 10});
        auto* pages = object->AddComponent<GridPages>();
        pages->set_Grid(grid);
        pages->set_ItemPrefab(itemPrefab);
        pages->set_PageToggles(MakeObject("PageToggles", parent)->AddComponent<ToggledGroupIndexed>());
        pages->set_PageButtonGroup(MakeObject("PageButtons", parent)->AddComponent<HorizontalAlignGroup>());
        pages->set_PageButtonPrefab(TogglePrefab());
        auto* category = object->AddComponent<CategoryGridPage>();
        category->set_GridPages(pages);
        category->set_CategoryToggles(MakeObject("Tabs", parent)->AddComponent<ToggledGroupIndexed>());
        category->set_CategoryButtonGroup(MakeObject("TabButtons", parent)->AddComponent<HorizontalAlignGroup>());
        category->set_CategoryButtonPrefab(TogglePrefab());
        return category;
    }
    // Puts the scroll rect and the list view on one object, with a child as the content that the
    // items line up in.
    ListView* MakeList(MGameObject* parent)
    {
        MGameObject* object = MakeObject("List", parent);
        object->GetComponent<RovedEngine::RectTransform>()->set_sizeDelta({200, 300});
        MGameObject* content = MakeObject("Content", object);
        content->AddComponent<VerticalAlignGroup>();
        auto* scroll = object->AddComponent<RovedEngine::UI::ScrollRect>();
        scroll->set_content(content->GetComponent<RovedEngine::RectTransform>().Get());
        auto* list = object->AddComponent<ListView>();
        list->set_ScrollType(1);
        MGameObject* prefab = PlainItemPrefab();
        // The prefab has a single Text, which the sound room item uses as its title just as the
        // scene item on the same object does.
        prefab->AddComponent<UiSoundRoomItem>()->set_Title(prefab->GetComponent<RovedEngine::UI::Text>().Get());
        list->set_ItemPrefab(prefab);
        return list;
    }
    MGameObject* TogglePrefab()
    {
        MGameObject* prefab = MakeObject("TogglePrefab");
        prefab->AddComponent<Toggle>();
        // Unlike the item prefabs, the toggle template is switched off.
        prefab->SetActive(false);
        return prefab;
    }
    // A button with its text and a scene-gallery item. Prefabs stay active, as
    // an asset's are: their copies are made active.
    MGameObject* PlainItemPrefab()
    {
        MGameObject* prefab = MakeObject("ItemPrefab");
        prefab->GetComponent<RovedEngine::RectTransform>()->set_sizeDelta({100, 100});
        prefab->AddComponent<RovedEngine::UI::Text>();
        prefab->AddComponent<RovedEngine::UI::Button>();
        auto* scene = prefab->AddComponent<UiSceneGalleryItem>();
        scene->set_Title(prefab->GetComponent<RovedEngine::UI::Text>().Get());
        return prefab;
    }
    // The count text and the button sit on the item itself and the thumbnail on a child. The
    // picture can therefore be switched off alone while the entry stays in the grid.
    MGameObject* CgItemPrefab()
    {
        MGameObject* prefab = MakeObject("CgItemPrefab");
        prefab->GetComponent<RovedEngine::RectTransform>()->set_sizeDelta({100, 100});
        auto* count = prefab->AddComponent<RovedEngine::UI::Text>();
        prefab->AddComponent<RovedEngine::UI::Button>();
        MGameObject* thumbnail = MakeObject("Thumbnail", prefab);
        thumbnail->AddComponent<RovedEngine::UI::RawImage>();
        auto* item = prefab->AddComponent<UiCgGalleryItem>();
        item->set_Texture(thumbnail->AddComponent<LoadRawImage>());
        item->set_Count(count);
        return prefab;
    }
    // Reads the items the page holds at this moment, so call it again after the gallery has been
    // reopened.
    template <typename T> std::vector<T*> Items(CategoryGridPage* page)
    {
        std::vector<T*> items;
        for (MGameObject* item : *page->gridPages->get_Items())
            items.push_back(item->GetComponent<T>().Get());
        return items;
    }
    // Follows the path of a player: the title opens first, the gallery is opened from it, and the
    // title closes. Opening from the title is what gives Back a place to return to. The final step
    // lets a frame pass before the test looks at the tab.
    void OpenGallery(int32_t tab)
    {
        m_Title->OpenFrom(nullptr);
        m_Gallery->OpenFrom(m_Title);
        m_Title->Close();
        m_Gallery->OpenView(tab);
        Step();
    }
    // Asks the engine's own texture settings for the file name, so the tests do not repeat how a
    // label becomes a path.
    std::string FileOf(const char* label)
    {
        AdvTextureSetting* textures = m_Engine->get_DataManager()->get_SettingDataManager()->get_TextureSetting();
        return Utf8(textures->LabelToGraphic(Str(label))->get_Main()->get_File()->get_FileName());
    }
    // An empty text means that no picture is set.
    std::string Shown() { return m_Picture->get_Path() != nullptr ? Utf8(m_Picture->get_Path()) : ""; }
    // Pictures load over several frames, and the viewer ignores taps until its load flag is set.
    // Tests wait here before each tap that should count.
    bool RunUntilShown()
    {
        return RunUntil([this] { return m_Viewer->_isLoadEnd; });
    }
    // A press and a click with no drag between them. The viewer gets no event data, so these
    // handlers have to manage with null.
    void Tap()
    {
        m_Viewer->OnPointerDown(nullptr);
        m_Viewer->OnPointerClick(nullptr);
    }
    // Looks at the object's own switch and not at its parents, so a tab can count as open while
    // the gallery around it is off.
    static bool IsOpen(UiView* view) { return view->get_gameObject()->get_activeSelf(); }

    RecordingSoundSystem* m_Sounds = nullptr;
    UiView* m_Title = nullptr;
    UiGallery* m_Gallery = nullptr;
    UiCgGallery* m_Cg = nullptr;
    UiSceneGallery* m_Scenes = nullptr;
    UiSoundRoom* m_Room = nullptr;
    UiCgGalleryViewer* m_Viewer = nullptr;
    LoadRawImage* m_Picture = nullptr;
};

TEST_F(GalleryScreenTest, ACgEntryCountsItsSeenPicturesAndTheViewerShowsThemInRowOrderThenGoesBack)
{
    // E3 is marked before E1 so that the order of seeing differs from the order of the rows. The
    // viewer must still begin with E1.
    m_Engine->get_SystemSaveData()->get_GalleryData()->AddCgLabel(Str("E3"));
    m_Engine->get_SystemSaveData()->get_GalleryData()->AddCgLabel(Str("E1"));
    OpenGallery(0);
    std::vector<UiCgGalleryItem*> items = Items<UiCgGalleryItem>(m_Cg->_categoryGridPage);
    ASSERT_EQ(items.size(), 1u) << "the three pictures of one thumbnail are one entry";
    UiCgGalleryItem* item = items[0];
    // Seen pictures out of all pictures of the entry: E1 and E3 out of three.
    EXPECT_EQ(Utf8(item->_count->get_text()), "2/3");
    EXPECT_TRUE(item->GetComponent<RovedEngine::UI::Button>()->get_interactable());

    item->GetComponent<RovedEngine::UI::Button>()->get_onClick()->Invoke(); // the tap on the entry
    EXPECT_TRUE(IsOpen(m_Viewer));
    EXPECT_FALSE(IsOpen(m_Gallery)) << "the gallery sleeps while the viewer shows";
    EXPECT_EQ(Shown(), FileOf("E1"));
    Tap();
    EXPECT_EQ(Shown(), FileOf("E1")) << "a tap before the picture has loaded is ignored";

    ASSERT_TRUE(RunUntilShown());
    Tap();
    EXPECT_EQ(Shown(), FileOf("E3")) << "the unseen E2 is passed over";
    ASSERT_TRUE(RunUntilShown());
    Tap();
    // Going back takes a frame, so the views are checked only after a step.
    Step();
    EXPECT_FALSE(IsOpen(m_Viewer)) << "after the last seen picture the viewer goes back";
    EXPECT_TRUE(IsOpen(m_Gallery));
    EXPECT_EQ(m_Picture->get_File(), nullptr) << "closing lets the picture go";
}

TEST_F(GalleryScreenTest, ADragOnThePictureIsNoTap)
{
    m_Engine->get_SystemSaveData()->get_GalleryData()->AddCgLabel(Str("E1"));
    m_Engine->get_SystemSaveData()->get_GalleryData()->AddCgLabel(Str("E2"));
    OpenGallery(0);
    // Opens the viewer with the entry's data directly, without the button, because only the
    // viewer's own input matters here.
    m_Viewer->Open(Items<UiCgGalleryItem>(m_Cg->_categoryGridPage)[0]->get_Data());
    ASSERT_TRUE(RunUntilShown());
    EXPECT_TRUE(m_Viewer->get_ScrollRect()->get_enabled()) << "the loaded picture may be dragged";

    m_Viewer->OnPointerDown(nullptr);
    m_Viewer->OnBeginDrag(nullptr);
    // Unity can send a click when a drag ends on the object it began on, so the viewer itself has
    // to tell the two apart.
    m_Viewer->OnPointerClick(nullptr); // the release after the drag
    EXPECT_EQ(Shown(), FileOf("E1"));
    EXPECT_EQ(m_Viewer->get_CurrentIndex(), 0);

    // A new press forgets the earlier drag, so this click counts again and moves on to E2.
    Tap();
    EXPECT_EQ(Shown(), FileOf("E2"));
    EXPECT_FALSE(m_Viewer->get_ScrollRect()->get_enabled()) << "no drag while the next picture loads";
}

TEST_F(GalleryScreenTest, AnEntryWithNothingSeenShowsNoPictureAndTakesNoTap)
{
    // No label was marked as seen, so the entry is still listed, but without count, picture or
    // working button.
    OpenGallery(0);
    UiCgGalleryItem* item = Items<UiCgGalleryItem>(m_Cg->_categoryGridPage)[0];
    EXPECT_FALSE(item->GetComponent<RovedEngine::UI::Button>()->get_interactable());
    EXPECT_EQ(Utf8(item->_count->get_text()), "");
    EXPECT_FALSE(item->_texture->get_gameObject()->get_activeSelf());
}

TEST_F(GalleryScreenTest, LeavingTheSoundRoomAfterATrackFadesEverythingAndWithoutOneKeepsTheTitleMusic)
{
    OpenGallery(2);
    GameObjectList* items = m_Room->_listView->get_Items();
    ASSERT_EQ(items->get_Count(), 1) << "only the titled track is listed";
    UiSoundRoomItem* track = items->get_Item(0)->GetComponent<UiSoundRoomItem>().Get();
    EXPECT_EQ(Utf8(track->_title->get_text()), "morning");

    // Leaves through the gallery and not through the room, so the room has to notice by itself
    // that it is being closed.
    m_Gallery->Back(); // nothing played
    Step();
    EXPECT_TRUE(IsOpen(m_Title));
    EXPECT_TRUE(m_Sounds->Calls().empty()) << "the title's music is left alone";

    OpenGallery(2);
    // Looked up again after reopening, so the test does not rely on the earlier item still being
    // in the list.
    track = m_Room->_listView->get_Items()->get_Item(0)->GetComponent<UiSoundRoomItem>().Get();
    track->GetComponent<RovedEngine::UI::Button>()->get_onClick()->Invoke();
    // The track is not asked for at once after the tap, so frames run until the recorder has its
    // first call.
    ASSERT_TRUE(RunUntil([this] { return !m_Sounds->Calls().empty(); }));
    const std::string path = Utf8(
        m_Engine->get_DataManager()->get_SettingDataManager()->get_SoundSetting()->LabelToFilePath(Str("morning")));
    // Comparing the whole list also proves that the tap started nothing else and stopped nothing
    // yet.
    EXPECT_EQ(m_Sounds->Calls(), std::vector<std::string>{"play " + Utf8(SoundManager::BgmGroupName()) + " " + path});

    m_Gallery->Back();
    Step();
    // Only the last call is compared. Fading everything covers the track just played, whichever
    // group it belongs to.
    EXPECT_EQ(m_Sounds->Calls().back(), "stop all 200 ms");
    EXPECT_TRUE(IsOpen(m_Title));
}

TEST_F(GalleryScreenTest, ARightClickInAnyTabLeavesTheWholeGalleryForTheTitle)
{
    SetPlatform(2); // the right click is a desktop's
    for (int32_t tab : {0, 1, 2})
    {
        // Each pass ends at the title, so the gallery is opened anew for every tab.
        OpenGallery(tab);
        // Makes sure the tab was open at all; otherwise the checks for a closed gallery would
        // prove nothing.
        ASSERT_TRUE(IsOpen(m_Gallery->get_Views()->Data()[tab])) << "tab " << tab;
        RightClickNextFrame();
        // The click is only arranged for the next frame. The first step is the frame that carries
        // it, and the second gives the change of views time to finish.
        Step();
        Step();
        EXPECT_FALSE(IsOpen(m_Gallery)) << "tab " << tab;
        EXPECT_TRUE(IsOpen(m_Title)) << "tab " << tab;
    }
}

TEST_F(GalleryScreenTest, ATabIndexOutOfRangeOnEitherSideIsLoggedAndChangesNothing)
{
    // Starts on the last tab, so a bad index that was wrongly turned into 0 would show as the
    // picture tab opening.
    OpenGallery(2);
    // Valid indexes are 0 to 2, which makes -1 and 3 the nearest bad values on each side.
    for (int32_t index : {-1, 3, -100})
    {
        // Clears the log in each pass, so the count of one holds for this index alone.
        m_Log.Clear();
        m_Gallery->OpenView(index);
        EXPECT_EQ(ErrorsContaining(UiGallery::kBadViewIndexMessage), 1u) << index;
        EXPECT_TRUE(IsOpen(m_Room)) << index;
        EXPECT_FALSE(IsOpen(m_Cg)) << index;
    }
}

TEST_F(GalleryScreenTest, AFinishedSceneIsShownWithItsTitleAndAnUnfinishedOneTakesNoTap)
{
    OpenGallery(1);
    // Nothing has been finished yet. The scene still has its entry, with an empty title and a
    // button that takes no tap.
    UiSceneGalleryItem* scene = Items<UiSceneGalleryItem>(m_Scenes->_categoryGridPage)[0];
    EXPECT_FALSE(scene->GetComponent<RovedEngine::UI::Button>()->get_interactable());
    EXPECT_EQ(Utf8(scene->_title->get_text()), "");

    m_Gallery->Back();
    Step();
    // Marks the scene while the gallery is closed, under the label its own data carries. The new
    // state is then seen when the tab opens again.
    m_Engine->get_SystemSaveData()->get_GalleryData()->AddSceneLabel(scene->get_Data()->get_ScenarioLabel());
    OpenGallery(1);
    // The items are fetched anew, since the pointer from before belongs to the earlier opening.
    scene = Items<UiSceneGalleryItem>(m_Scenes->_categoryGridPage)[0];
    EXPECT_TRUE(scene->GetComponent<RovedEngine::UI::Button>()->get_interactable());
    EXPECT_EQ(Utf8(scene->_title->get_text()), "The story");
}
TEST_F(GalleryScreenTest, TappingAFinishedSceneClosesTheGalleryAndAsksTheMainGameToReplayIt)
{
    UiMainGame* mainGame = MakeView<UiMainGame>("MainGame");
    // The title and the gallery are the only views this test needs, so the other two are null.
    mainGame->set_Views(m_Title, nullptr, nullptr, m_Gallery);
    // The scene tab hands the replay to this main game, so it has to be set before the tap.
    m_Scenes->set_MainGame(mainGame);
    AdvSceneGallerySetting* scenes = m_Engine->get_DataManager()->get_SettingDataManager()->get_SceneGallerySetting();
    String* label = scenes->get_List()->get_Item(0)->get_Key();
    // Marked as finished before the gallery opens, because an unfinished scene has a button that
    // takes no tap.
    m_Engine->get_SystemSaveData()->get_GalleryData()->AddSceneLabel(label);
    OpenGallery(1);

    Items<UiSceneGalleryItem>(m_Scenes->_categoryGridPage)[0]
        ->GetComponent<RovedEngine::UI::Button>()
        ->get_onClick()
        ->Invoke();
    // The change from the gallery to the main game is checked after a frame has passed.
    Step();
    EXPECT_FALSE(IsOpen(m_Gallery));
    EXPECT_TRUE(mainGame->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(m_Engine->get_IsSceneGallery()) << "the main game replays the scene";
}
} // namespace GalleryScreenTests
