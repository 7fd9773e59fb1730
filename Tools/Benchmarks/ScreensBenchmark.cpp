// The template screens over an engine booted without a window. Opening the save
// and load screen over 100 numbered slots, each saved with a 256 x 256
// thumbnail: the processor time of its open coroutine (reading every slot file
// again, listing the slots, building the page of six items and decoding their
// thumbnails) beside AdvSaveManager::ReadAllSaveData alone. Goal: within 1.3x. Then
// the heap blocks of a steady frame in the main game, the page waiting at its
// end, beside the same frame with the screen switched off, and of one with the
// title open (goal: none).

#include "External/Platform/PlatformTime.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvEngineLauncher.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/Engine/AdvScenarioPlayer.h"
#include "Game/ADV/Engine/AdvSystemSaveData.h"
#include "Game/ADV/File/AdvPlatform.h"
#include "Game/ADV/File/StringGrid.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Game/ADV/Scenario/AdvChapterData.h"
#include "Game/ADV/Scenario/AdvDataManager.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Game/ADV/Screens/UiMainGame.h"
#include "Game/ADV/Screens/UiSaveLoad.h"
#include "Game/ADV/Screens/UiTitle.h"
#include "Game/ADV/UILib/ListView.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "Managed/UI/Layout/LayoutGroups.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/Adv/AdvToolFrames.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace ScreensBenchmark
{
using namespace Zurad;
using RovedEngine::GameObject;

constexpr int kSlots = 100;
constexpr int kRuns = 20;
constexpr int kThumbnailSize = 256;

struct BenchmarkPlatform : IAdvPlatform
{
    // The three folder getters return this one path, so what the engine saves or caches through
    // the platform lands in the temporary folder that Run makes.
    String* _root;
    void Ctor(String* root) { _root = root; }
    String* get_persistentDataPath() { return _root; }
    String* get_temporaryCachePath() { return _root; }
    String* get_streamingAssetsPath() { return _root; }
    int32_t get_platform() { return 8; }
    bool get_isEditor() { return false; }
    static void Describe(ri2var::ClassBuilder<BenchmarkPlatform>& c)
    {
        using Self = BenchmarkPlatform;
        c.Name("ScreensBenchmark", "BenchmarkPlatform")
            .Implements<IAdvPlatform>()
            .RI2VAR_METHOD(get_persistentDataPath)
            .RI2VAR_METHOD(get_temporaryCachePath)
            .RI2VAR_METHOD(get_streamingAssetsPath)
            .RI2VAR_METHOD(get_platform)
            .RI2VAR_METHOD(get_isEditor);
    }
};

// Static storage: the collector sees the roots.
AdvEngine* g_Engine = nullptr;
// BuildScreens sets the three screens, and they are null before that. The timed lambdas in Run
// reach them as globals and so need no captures for them.
UiMainGame* g_Main = nullptr;
UiSaveLoad* g_SaveLoad = nullptr;
UiTitle* g_Title = nullptr;

// Makes an object with a RectTransform and hangs it under the parent. A null parent leaves it at
// the root, as for the views and the slot prefab.
GameObject* Child(const char* name, GameObject* parent)
{
    auto* object = ri2var::New<GameObject>(Str(name));
    object->AddComponent<RovedEngine::RectTransform>();
    if (parent != nullptr)
        object->get_transform()->SetParent(parent->get_transform(), false);
    return object;
}

template <typename T> T* View(const char* name)
{
    GameObject* object = Child(name, nullptr);
    object->AddComponent<RovedEngine::CanvasGroup>();
    T* view = object->AddComponent<T>();
    // A view starts switched off. Run opens the ones it needs later, so building them puts no
    // screen into the frames.
    object->SetActive(false);
    return view;
}

// Puts the engine and its managers on one object, makes a one-chapter story in memory and boots
// from it. The boot may end in failure or not end at all, so the caller has to check the engine's
// state afterwards.
void BuildEngine(const std::string& root)
{
    GameObject* files = ri2var::New<GameObject>(Str("Files"));
    // Marked as loaded by hand, since no file list is loaded here.
    files->AddComponent<AssetFileManager>()->get_ConvertFileListManager()->set_IsLoadEnd(true);
    GameObject* object = ri2var::New<GameObject>(Str("Engine"));
    g_Engine = object->AddComponent<AdvEngine>();
    AdvDataManager* data = object->AddComponent<AdvDataManager>();
    object->AddComponent<AdvScenarioPlayer>();
    object->AddComponent<AdvPageController>();
    object->AddComponent<AdvConfig>();
    object->AddComponent<AdvSelectionManager>();
    object->AddComponent<AdvBacklogManager>();
    object->AddComponent<AdvSystemSaveData>()->set_DontUseSystemSaveData(true);
    // Gives the save manager its 100 slots, before the boot.
    object->AddComponent<AdvSaveManager>()->get_Setting()->set_SaveMax(kSlots);
    ri2var::New<GameObject>(Str("Ui"))->AddComponent<AdvUiManager>();

    auto* book = RovedEngine::ScriptableObject::CreateInstance<AdvSheetBookAsset>();
    // The first row names six columns, the second is the label *Start, and the other two have five
    // tabs each, which leaves their first five cells empty and puts the sentence under Text.
    book->get_Sheets()->Add(ri2var::New<StringGrid>(Str("bench:Main"), StringGridType::Tsv,
                                                    Str("Command\tArg1\tArg2\tArg3\tPageCtrl\tText\n"
                                                        "*Start\n"
                                                        "\t\t\t\t\tThe rain had not stopped since morning.\n"
                                                        "\t\t\t\t\tThe station was nearly empty.\n")));
    auto* books = ri2var::New<AdvSheetBookList>();
    books->Add(book);
    auto* chapter = ri2var::New<AdvChapterData>(Str("bench"));
    chapter->SetImportBooks(books);
    auto* asset = RovedEngine::ScriptableObject::CreateInstance<AdvScenarioBooksAsset>();
    asset->get_Chapters()->Add(chapter);
    data->get_SettingDataManager()->get_BootSetting()->BootInit(Str(root));
    data->get_SettingDataManager()->ImportChapterSettings(chapter);
    auto* launcher = ri2var::New<GameObject>(Str("Launcher"))->AddComponent<AdvEngineLauncher>();
    // The launcher must not boot by itself: the scenario and the resource folder are set first,
    // then Boot is called.
    launcher->set_IsAutomaticBoot(false);
    launcher->set_ScenarioDataProject(asset);
    launcher->set_RootResourceDir(Str(root));
    launcher->Boot();
    // Booting goes on over several frames, so frames are run until it is done, 100 at most so that
    // a boot that hangs can't hold the program up.
    for (int frame = 0; frame < 100 && g_Engine->get_IsBooting(); ++frame)
        RunAdvFrame();
}

// Builds the save and load screen, the main game and the title with the bare parts they need. The
// main game has to exist before the save screen's set_Parts, and the title before the main game's
// set_Views, as each is passed on there.
void BuildScreens()
{
    g_SaveLoad = View<UiSaveLoad>("SaveLoad");
    GameObject* grid = Child("Grid", g_SaveLoad->get_gameObject());
    auto* pages = g_SaveLoad->get_gameObject()->AddComponent<GridPages>();
    pages->set_Grid(grid->AddComponent<RovedEngine::UI::GridLayoutGroup>());
    // With six items a page, the 100 slots make 17 pages, the last holding four.
    pages->maxItemPerPage = 6;
    // The pattern for one slot of the list: four children for title, number, date and thumbnail,
    // handed to the item in that order, and a button on the object itself.
    GameObject* prefab = Child("Slot", nullptr);
    auto* item = prefab->AddComponent<UiSaveLoadItem>();
    item->set_Parts(Child("Title", prefab)->AddComponent<RovedEngine::UI::Text>(),
                    Child("No", prefab)->AddComponent<RovedEngine::UI::Text>(),
                    Child("Date", prefab)->AddComponent<RovedEngine::UI::Text>(),
                    Child("Thumbnail", prefab)->AddComponent<RovedEngine::UI::RawImage>());
    prefab->AddComponent<RovedEngine::UI::Button>();
    pages->set_ItemPrefab(prefab);
    g_Main = View<UiMainGame>("MainGame");
    g_SaveLoad->set_Parts(pages, g_Main, Child("SaveHeading", g_SaveLoad->get_gameObject()),
                          Child("LoadHeading", g_SaveLoad->get_gameObject()));
    g_Title = View<UiTitle>("Title");
    g_Main->set_Views(g_Title, View<UiView>("Config"), g_SaveLoad, View<UiView>("Gallery"));
    g_Main->set_MenuRoot(Child("Menu", g_Main->get_gameObject()));
}

// A thumbnail of noise, so that its PNG is of a screenshot's size.
RovedEngine::Texture2D* Thumbnail()
{
    auto* texture =
        ri2var::New<RovedEngine::Texture2D>(kThumbnailSize, kThumbnailSize, RovedEngine::TextureFormat::RGB24, false);
    auto* colours = ri2var::NewArray<RovedEngine::Color>(kThumbnailSize * kThumbnailSize);
    // A fixed seed gives the same picture on each run. Red is taken from the top 8 bits of the
    // state and green from the next 8, each divided by 255 to lie between 0 and 1; blue stays at
    // 0.5. Neighbouring pixels have little in common, so PNG can't shrink them much.
    uint32_t state = 0x2468ACE1u;
    for (RovedEngine::Color& colour : *colours)
    {
        state = state * 1664525u + 1013904223u;
        colour = RovedEngine::Color{float(state >> 24) / 255.0f, float((state >> 16) & 0xFF) / 255.0f, 0.5f, 1.0f};
    }
    texture->SetPixels(colours);
    texture->Apply();
    return texture;
}

// The best of three runs, in processor seconds per call; the untimed step runs
// after every call.
double Time(const std::function<void()>& work, const std::function<void()>& after)
{
    double best = 0.0;
    for (int run = 0; run < 3; ++run)
    {
        double total = 0.0;
        for (int i = 0; i < kRuns; ++i)
        {
            // The clock is read close around work alone, so after can close a screen or run a
            // frame without adding to the total.
            const double before = GetThreadCpuSeconds();
            work();
            total += GetThreadCpuSeconds() - before;
            after();
        }
        const double seconds = total / kRuns;
        // The first run sets the value outright, as the starting 0.0 would otherwise win every
        // comparison. The least of the three is the one least disturbed by other things.
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

// Boots the engine, plays to the first page, fills the slots, counts heap blocks and then takes
// the times. The order matters: the screens need a booted engine, the thumbnails have to be on
// disk before the load screen reads them, and the counts come before the repeated opening of that
// screen.
int Run()
{
    StartAdvFrames("ScreensBenchmark");
    TemporaryFolder folder;
    // The platform goes in before the engine is built, so that the engine finds the temporary
    // folder from the start.
    AdvPlatform::Install(ri2var::New<BenchmarkPlatform>(Str(folder.Path())));
    BuildEngine(folder.Path());
    if (g_Engine->get_IsBooting() || g_Engine->get_IsBootFailed())
    {
        std::fprintf(stderr, "ScreensBenchmark: the engine did not boot\n");
        return EXIT_FAILURE;
    }
    BuildScreens();
    // Frames run on the real clock, far quicker than a reader's: the page shows whole.
    g_Engine->get_Config()->set_TextSpeed(1.0f);
    g_Main->OpenStartGame();
    AdvPageController* page = g_Engine->get_PageController();
    // The page may come to wait at its end or in the middle; either will do. 200 frames are the
    // limit, and the check below tells a page that arrived from a loop that ran out.
    for (int frame = 0; frame < 200 && !page->get_IsWaitInputPageEnd() && !page->get_IsWaitInputInPage(); ++frame)
        RunAdvFrame();
    if (!g_Main->get_IsReady() || !(page->get_IsWaitInputPageEnd() || page->get_IsWaitInputInPage()))
    {
        std::fprintf(stderr, "ScreensBenchmark: the story did not reach its first page (ready %d, status %d)\n",
                     int(g_Main->get_IsReady()), int(page->get_Status()));
        return EXIT_FAILURE;
    }
    AdvSaveManager* saves = g_Engine->get_SaveManager();
    // The capture has to be set before the slots are written, for it is what they are saved with.
    // It is cleared once the last slot is done.
    saves->SetCaptureTexture(Thumbnail());
    for (AdvSaveData* slot : *saves->get_SaveDataList())
        g_Engine->WriteSaveData(slot);
    saves->ClearCaptureTexture();

    // The heap figures first, while the story is all the scene runs.
    const int64_t steadyBlocks = AdvBlocksPerSteadyFrame();
    // With the main game's component disabled the same frame is counted again, so the difference
    // between the two figures is the share of the screen. It is enabled again before the title
    // opens.
    g_Main->set_enabled(false);
    const int64_t withoutScreen = AdvBlocksPerSteadyFrame();
    g_Main->set_enabled(true);
    // The title open over the story, its fade-in over.
    ri2var::CallVirtual<&UiView::Open>(g_Title);
    for (int frame = 0; frame < 60; ++frame)
        RunAdvFrame();
    // Only a message: the run goes on and the exit code stays the same, so the title's figure has
    // to be read together with this line.
    if (g_Title->status != UiViewStatus::Opened || !g_Title->get_gameObject()->get_activeInHierarchy())
        std::fprintf(stderr, "ScreensBenchmark: the title did not open\n");
    const int64_t titleBlocks = AdvBlocksPerSteadyFrame();
    // The title is closed and given 60 frames to go, so that it takes no part in the timed opens.
    ri2var::CallVirtual<&UiView::Close>(g_Title);
    for (int frame = 0; frame < 60; ++frame)
        RunAdvFrame();

    // Only what OpenLoad does before it returns is timed. The open coroutine therefore has to
    // finish within the call, and the untimed step says so if the screen isn't ready by then.
    // Going back and running a frame lets the next open start from a closed screen with its old
    // items gone.
    const double open = Time([] { g_SaveLoad->OpenLoad(g_Main); },
                             []
                             {
                                 if (!g_SaveLoad->get_IsReady())
                                     std::fprintf(stderr, "ScreensBenchmark: the screen did not open at once\n");
                                 g_SaveLoad->Back();
                                 RunAdvFrame(); // the page's items go at the end of the frame
                             });
    // The baseline needs no clearing up, so its untimed step is empty. It reads the same files
    // through the same manager as the opens before it.
    const double reload = Time([saves] { saves->ReadAllSaveData(); }, [] {});

    std::printf("save and load screen over %d numbered slots (%dx%d thumbnails), %d opens a run, best of 3\n", kSlots,
                kThumbnailSize, kThumbnailSize, kRuns);
    std::printf("%-44s %10.1f us\n", "UiSaveLoad open (its open coroutine)", open * 1e6);
    std::printf("%-44s %10.1f us (baseline)\n", "AdvSaveManager::ReadAllSaveData alone", reload * 1e6);
    // Open time over baseline time: 12 ms against 10 ms reads 1.20x and is within the goal. A
    // baseline of zero prints 0.00x instead of dividing by it.
    std::printf("ratio %.2fx (goal: within 1.3x)\n", reload > 0 ? open / reload : 0.0);
    PrintBaselineDoes("AdvSaveManager::ReadAllSaveData alone over the same 100 slots, the reading of every slot file "
                      "the screen's open coroutine also does");
    // The figures were counted before the timed opens; printing them last keeps the times and
    // their baseline together.
    std::printf("heap blocks in a steady main-game frame: %lld (goal: 0); with the screen off: %lld\n",
                static_cast<long long>(steadyBlocks), static_cast<long long>(withoutScreen));
    std::printf("heap blocks in a steady frame of the title: %lld (goal: 0)\n", static_cast<long long>(titleBlocks));
    return EXIT_SUCCESS;
}
} // namespace ScreensBenchmark

int main()
{
    return ScreensBenchmark::Run();
}
