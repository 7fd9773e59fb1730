// The asset-file manager driven frame by frame with scripted files: the queue
// and its priorities, retries of failing loads, one load per file at a time,
// and unloading unused files past the memory ceiling.

#include "Game/ADV/AdvAssembly.h"
#include "Game/ADV/File/AdvSystemDialog.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Asset/AssetFileMembers.h"
#include "Game/ADV/Asset/AssetFileReference.h"
#include "Game/ADV/File/Language.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/SerializationCommands.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Tests/Game/ADV/AdvTestSupport.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Support/TemporaryFolder.h"

#include <algorithm>
#include <climits>
#include <set>

using namespace Zurad;
using AdvTests::FakePlatform;

namespace ManagerTests
{
using ObjectList = System::Collections::Generic::List<System::Object*>;

// A file whose load takes a set number of frames and fails when told to.
struct ScriptedAssetFile : AssetFile
{
    String* _name;
    int32_t _framesToLoad;
    bool _alwaysFails;
    bool _loaded;
    bool _error;
    int32_t _priority;
    int32_t _memorySize;
    int32_t _unloadOrder;
    AssetFileType _type;
    int32_t _retryCount;
    int32_t _attempts;
    int32_t _running;
    int32_t _mostRunning;
    int32_t _failedCalls;
    ObjectList* _users;

    void Ctor(String* name, int32_t framesToLoad)
    {
        _name = name;
        _framesToLoad = framesToLoad;
        _priority = 3;
        _type = AssetFileType::Texture;
        _users = ri2var::New<ObjectList>();
    }
    String* get_FileName() { return _name; }
    bool get_IsLoadEnd() { return _loaded; }
    bool get_IsLoadEndOwn() { return _loaded; }
    bool get_IsLoadError() { return _error; }
    String* get_LoadErrorMsg() { return Str("404 Not Found"); }
    String* get_Text() { return nullptr; }
    ByteArray* get_Bytes() { return nullptr; }
    IAdvTexture* get_Texture() { return nullptr; }
    RovedEngine::Sprite* GetSprite(GraphicInfo*, float) { return nullptr; }
    IAdvAudioClip* get_Sound() { return nullptr; }
    StringGrid* get_Csv() { return nullptr; }
    RovedEngine::Object* get_RovedObject() { return nullptr; }
    int32_t get_Version() { return 0; }
    void set_Version(int32_t) {}
    int32_t get_CacheVersion() { return -1; }
    AssetFileLoadFlags get_LoadFlags() { return AssetFileLoadFlags::None; }
    void AddLoadFlags(AssetFileLoadFlags) {}
    void Use(System::Object* user) { _users->Add(user); }
    void Unuse(System::Object* user) { _users->Remove(user); }
    void AddReferenceComponent(RovedEngine::GameObject* gameObject) { AssetFileReference::Attach(this, gameObject); }
    AssetFileEvent* get_LoadCallbackFirst() { return nullptr; }
    void set_LoadCallbackFirst(AssetFileEvent*) {}
    AssetFileEvent* get_LoadCallbackSecond() { return nullptr; }
    void set_LoadCallbackSecond(AssetFileEvent*) {}
    int32_t get_Priority() { return _priority; }
    void ReadyToLoad(int32_t priority, System::Object* user)
    {
        _priority = std::min(_priority, priority);
        if (user != nullptr)
            Use(user);
    }
    int32_t get_MemorySize() { return _memorySize; }
    int32_t get_UnloadOrder() { return _users->get_Count() > 0 ? INT_MAX : _unloadOrder; }
    void Unload()
    {
        _loaded = false;
        _memorySize = 0;
    }
    int32_t get_RetryCount() { return _retryCount; }
    void set_RetryCount(int32_t count) { _retryCount = count; }
    bool get_IsReloadNeeded() { return false; }
    ri2var::Coroutine Load()
    {
        ++_attempts;
        _mostRunning = std::max(_mostRunning, ++_running);
        for (int32_t i = 0; i < _framesToLoad; ++i)
            co_yield nullptr;
        --_running;
        _error = _alwaysFails;
        _loaded = !_alwaysFails;
    }
    System::Collections::IEnumerator* LoadAsync(float) { return Load(); }
    void OnLoadEnd() {}
    void OnLoadFailed(AssetFileAction* onError, AssetFileAction*)
    {
        ++_failedCalls;
        onError->Invoke(this);
    }
    bool CheckUnused() { return _users->get_Count() == 0; }
    AssetFileType get_FileType() { return _type; }
    bool get_IsNeedDownload() { return true; }
    AssetFileTableByPath* get_SubFiles() { return nullptr; }
    void AddSubFile(String*) {}

    static void Describe(ri2var::ClassBuilder<ScriptedAssetFile>& c)
    {
        DescribeAssetFileMembers(c.Name("ManagerTests", "ScriptedAssetFile").Implements<AssetFile>());
    }
};

// Counts the load-error callback's calls.
struct ErrorCounter : System::Object
{
    int32_t _calls;
    void OnError(AssetFile*) { ++_calls; }
    static void Describe(ri2var::ClassBuilder<ErrorCounter>& c)
    {
        using Self = ErrorCounter;
        c.Name("ManagerTests", "ErrorCounter").RI2VAR_METHOD(OnError);
    }
};

// The system dialog: keeps what it was asked to show and the button's callback.
struct RecordingDialog : IAdvSystemDialog
{
    int32_t _opened;
    String* _message;
    String* _buttonText;
    System::Action<>* _onClosed;
    void OpenDialog1Button(String* message, String* buttonText, System::Action<>* onClosed)
    {
        ++_opened;
        _message = message;
        _buttonText = buttonText;
        _onClosed = onClosed;
    }
    static void Describe(ri2var::ClassBuilder<RecordingDialog>& c)
    {
        using Self = RecordingDialog;
        c.Name("ManagerTests", "RecordingDialog").Implements<IAdvSystemDialog>().RI2VAR_METHOD(OpenDialog1Button);
    }
};

constexpr int32_t kMegabyte = 1 << 20;

class AssetFileManagerTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        AdvPlatform::Install(ri2var::New<FakePlatform>(Str(m_Folder.Path())));
        AssetFileManager::s_Instance = nullptr;
        m_Manager = AssetFileManager::GetInstance();
        m_User = ri2var::New<ObjectList>();
        RunFrame();
    }
    void TearDown() override
    {
        // An engine sweep queues its operation on the loading thread; this
        // process has no persistent manager for it to run on, so it is cancelled
        // rather than left for a later test's thread to perform.
        StopPreloadManager();
        DestroyPreloadManager();
        AdvSystemDialogs::Install(nullptr);
        AssetFileManager::s_Instance = nullptr;
        AdvPlatform::Install(nullptr);
        ScriptTest::TearDown();
    }
    ScriptedAssetFile* File(const std::string& name, int32_t frames)
    {
        auto* file = ri2var::New<ScriptedAssetFile>(Str(name), frames);
        m_Manager->AddFile(file->get_FileName(), file);
        return file;
    }
    // A loaded file of the size, released by its user.
    ScriptedAssetFile* UnusedFile(const std::string& name, int32_t bytes, int32_t unloadOrder,
                                  AssetFileType type = AssetFileType::Texture)
    {
        ScriptedAssetFile* file = File(name, 0);
        file->_loaded = true;
        file->_memorySize = bytes;
        file->_unloadOrder = unloadOrder;
        file->_type = type;
        m_Manager->RequestLoad(file, m_User);
        file->Unuse(m_User);
        return file;
    }
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            RunFrame();
    }

    TemporaryFolder m_Folder;
    AssetFileManager* m_Manager = nullptr;
    System::Object* m_User = nullptr;
};

TEST_F(AssetFileManagerTest, FiveLoadAtOnceAndTheLowestPriorityWaitingFileStartsNext)
{
    ScriptedAssetFile* quick = File("quick", 1);
    m_Manager->RequestLoad(quick, m_User);
    for (int i = 0; i < 4; ++i)
        m_Manager->RequestLoad(File("slow" + std::to_string(i), 50), m_User);
    ScriptedAssetFile* background = File("background", 50);
    ScriptedAssetFile* firstLookahead = File("lookahead1", 50);
    ScriptedAssetFile* secondLookahead = File("lookahead2", 50);
    m_Manager->RequestBackground(background, m_User);
    m_Manager->RequestLookahead(firstLookahead, m_User);
    m_Manager->RequestLookahead(secondLookahead, m_User);
    EXPECT_EQ(m_Manager->get_LoadingList()->get_Count(), 5);
    EXPECT_EQ(m_Manager->get_WaitingList()->get_Count(), 3);
    EXPECT_EQ(AssetFileManager::CountLoadingForeground(), 7); // the background file is not counted

    RunFrames(3);
    EXPECT_TRUE(quick->get_IsLoadEnd());
    EXPECT_EQ(firstLookahead->_attempts, 1); // lowest value, earliest among equals
    EXPECT_EQ(secondLookahead->_attempts, 0);
    EXPECT_EQ(background->_attempts, 0);
}

TEST_F(AssetFileManagerTest, WaitingFilesAreTakenByPriorityThenRequestOrderOverManyFrames)
{
    for (int i = 0; i < 5; ++i)
        m_Manager->RequestLoad(File("blocker" + std::to_string(i), 1), m_User);
    const int32_t priorities[] = {3, 2, 3, 1, 0, 3, 2, 1, 3, 0, 2, 3, 1, 0, 2};
    std::vector<std::pair<int32_t, std::string>> takeOrder; // (priority, name) in request order
    for (size_t i = 0; i < std::size(priorities); ++i)
    {
        ScriptedAssetFile* file = File("file" + std::to_string(i), 1);
        switch (priorities[i])
        {
        case 0: m_Manager->RequestLoad(file, m_User); break;
        case 1: m_Manager->RequestLookahead(file, m_User); break;
        case 2: m_Manager->RequestBackground(file, m_User); break;
        default: m_Manager->RequestPreload(file); break;
        }
        takeOrder.emplace_back(priorities[i], Utf8(file->get_FileName()));
    }
    // Asked again at a lower value, a waiting file keeps its place among its new equals.
    m_Manager->RequestLoad(m_Manager->FindOrCreateFile(Str("file11")), m_User);
    takeOrder[11].first = 0;
    std::stable_sort(takeOrder.begin(), takeOrder.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    // Each frame the five running loads end and the next five waiting files start.
    for (size_t taken = 5; taken < takeOrder.size(); taken += 5)
    {
        RunFrame();
        std::set<std::string> left;
        for (size_t i = taken; i < takeOrder.size(); ++i)
            left.insert(takeOrder[i].second);
        // Counted before the list is looked at, while taken entries may still be in it.
        EXPECT_EQ(AssetFileManager::CountLoadingAll(), int32_t(left.size()) + 5);
        std::vector<std::string> waiting;
        for (AssetFile* file : *m_Manager->get_WaitingList())
            waiting.push_back(Utf8(file->get_FileName()));
        std::vector<std::string> leftInRequestOrder;
        for (size_t i = 0; i < std::size(priorities); ++i)
            if (left.count("file" + std::to_string(i)) != 0)
                leftInRequestOrder.push_back("file" + std::to_string(i));
        EXPECT_EQ(waiting, leftInRequestOrder) << "after " << taken << " taken";
    }
    RunFrames(3);
    EXPECT_TRUE(AssetFileManager::IsLoadEndAll());
    EXPECT_EQ(m_Manager->get_WaitingList()->get_Count(), 0);
}

TEST_F(AssetFileManagerTest, AFailingFileIsTriedSixTimesThenTheErrorCallbackRunsOnce)
{
    auto* counter = ri2var::New<ErrorCounter>();
    AssetFileManager::SetLoadErrorCallback(ri2var::MakeDelegate<AssetFileAction, &ErrorCounter::OnError>(counter));
    ScriptedAssetFile* missing = File("missing.png", 1);
    missing->_alwaysFails = true;
    m_Manager->RequestLoad(missing, m_User);
    RunFrames(30);
    EXPECT_EQ(missing->_attempts, 6);
    EXPECT_EQ(missing->_failedCalls, 1);
    EXPECT_EQ(counter->_calls, 1);
    EXPECT_TRUE(m_Manager->get_LoadingList()->Contains(missing)); // it keeps its slot
}

TEST_F(AssetFileManagerTest, WithoutAnErrorScreenFailedFilesAreRetriedWithAGrowingDelay)
{
    ScriptedAssetFile* missing = File("missing.png", 0);
    missing->_alwaysFails = true;
    m_Manager->RequestLoad(missing, m_User);
    RunFrames(10); // six tries, then the default callback waits before the next
    EXPECT_EQ(missing->_attempts, 6);
    RunFrames(25); // 2.5 s: the 2 s delay has passed once
    EXPECT_EQ(missing->_attempts, 7);
    RunFrames(30); // 3 s more: the next delay is 4 s
    EXPECT_EQ(missing->_attempts, 7);
    RunFrames(15);
    EXPECT_EQ(missing->_attempts, 8);
}

TEST_F(AssetFileManagerTest, AFailureShownInTheSystemDialogPausesEveryLoadUntilItIsClosed)
{
    auto* dialog = ri2var::New<RecordingDialog>();
    AdvSystemDialogs::Install(dialog);
    ScriptedAssetFile* missing = File("missing.png", 0);
    missing->_alwaysFails = true;
    ScriptedAssetFile* slow = File("slow.png", 30);
    m_Manager->RequestLoad(slow, m_User);
    m_Manager->RequestLoad(missing, m_User);
    RunFrames(10);
    ASSERT_EQ(dialog->_opened, 1);
    EXPECT_EQ(Utf8(dialog->_message), "404 Not Found : missing.png");
    EXPECT_EQ(Utf8(dialog->_buttonText), Utf8(LanguageSystemTexts::GetText(LanguageSystemText::Ok)));
    EXPECT_EQ(m_Manager->get_ErrorFile(), missing);
    EXPECT_FALSE(m_Manager->get_gameObject()->get_activeSelf());

    RunFrames(40); // paused: the slow file's load was stopped with the others
    EXPECT_FALSE(slow->get_IsLoadEnd());
    EXPECT_EQ(missing->_attempts, 6);

    missing->_alwaysFails = false; // the network is back
    dialog->_onClosed->Invoke();
    EXPECT_TRUE(m_Manager->get_gameObject()->get_activeSelf());
    RunFrames(40);
    EXPECT_TRUE(missing->get_IsLoadEnd());
    EXPECT_TRUE(slow->get_IsLoadEnd()); // its load started again
    EXPECT_EQ(missing->_attempts, 7);
    EXPECT_EQ(slow->_attempts, 2);
    EXPECT_EQ(m_Manager->get_LoadingList()->get_Count(), 0);
}

TEST_F(AssetFileManagerTest, RetriesAndReloadsNeverRunTwoLoadsOfAFileOrPassTheLimit)
{
    ScriptedAssetFile* loading = File("loading", 5);
    m_Manager->RequestLoad(loading, m_User);
    m_Manager->RetryLoad(loading);
    AssetFileManager::ReloadFile(loading);
    for (int i = 0; i < 4; ++i)
        m_Manager->RequestLoad(File("other" + std::to_string(i), 5), m_User);
    ScriptedAssetFile* extra = File("extra", 1);
    AssetFileManager::ReloadFile(extra);
    EXPECT_EQ(m_Manager->get_LoadingList()->get_Count(), 5);
    EXPECT_TRUE(m_Manager->get_WaitingList()->Contains(extra));
    RunFrames(8);
    EXPECT_EQ(loading->_attempts, 1);
    EXPECT_EQ(loading->_mostRunning, 1);
    EXPECT_TRUE(extra->get_IsLoadEnd());
}

TEST_F(AssetFileManagerTest, PassingTheCeilingUnloadsUnusedFilesInUnloadOrderDownToTheKeepSize)
{
    // 10 x 7 MB = 70 MB: at least 38 MB go, the six files first in unload order.
    std::vector<ScriptedAssetFile*> files;
    for (int i = 0; i < 10; ++i)
        files.push_back(UnusedFile("f" + std::to_string(i), 7 * kMegabyte, (i * 7) % 10));
    m_Manager->UnloadUnusedIfOverBudget();
    for (ScriptedAssetFile* file : files)
        EXPECT_EQ(file->get_MemorySize() == 0, file->_unloadOrder < 6) << Utf8(file->get_FileName());
    EXPECT_EQ(AssetFileManager::GetTotalMemorySize(), 4 * 7 * kMegabyte);
    EXPECT_EQ(m_Manager->get_UnusedList()->get_Count(), 4);
}

TEST_F(AssetFileManagerTest, ExactlyTheCeilingUnloadsNothing)
{
    EXPECT_EQ(AssetFileManager::GetMaxMemorySize(), 67108864);
    EXPECT_EQ(AssetFileManager::GetKeepMemorySize(), 33554432);
    for (int i = 0; i < 8; ++i)
        UnusedFile("f" + std::to_string(i), 8 * kMegabyte, i);
    m_Manager->UnloadUnusedIfOverBudget();
    EXPECT_EQ(AssetFileManager::GetTotalMemorySize(), 67108864);
    m_Manager->UnloadAllUnused();
    EXPECT_EQ(AssetFileManager::GetTotalMemorySize(), 0);
}

// By default the engine sweep follows only an unloaded object file; the unload
// type can make it follow every unloading pass, or none.
TEST_F(AssetFileManagerTest, TheEngineSweepRunsOnlyWhenAnObjectFileWasUnloaded)
{
    EXPECT_EQ(m_Manager->get_UnloadType(), AssetFileUnloadType::WhenObjectUnloaded);
    UnusedFile("texture", kMegabyte, 0);
    UnusedFile("sound", kMegabyte, 1, AssetFileType::Sound);
    m_Manager->UnloadAllUnused();
    EXPECT_EQ(m_Manager->get_EngineSweepCount(), 0);
    UnusedFile("prefab", kMegabyte, 0, AssetFileType::RovedObject);
    m_Manager->UnloadAllUnused();
    EXPECT_EQ(m_Manager->get_EngineSweepCount(), 1);

    const struct
    {
        AssetFileUnloadType type;
        AssetFileType fileType;
        int32_t sweeps;
    } cases[] = {
        {AssetFileUnloadType::Always, AssetFileType::Texture, 1},
        {AssetFileUnloadType::None, AssetFileType::RovedObject, 0},
    };
    for (const auto& c : cases)
    {
        m_Manager->set_UnloadType(c.type);
        const int32_t before = m_Manager->get_EngineSweepCount();
        UnusedFile(c.fileType == AssetFileType::Texture ? "picture" : "model", kMegabyte, 0, c.fileType);
        m_Manager->UnloadAllUnused();
        EXPECT_EQ(m_Manager->get_EngineSweepCount() - before, c.sweeps) << int32_t(c.type);
    }
}

TEST_F(AssetFileManagerTest, ARequestBringsAnUnusedFileBackWithoutReloadingIt)
{
    ScriptedAssetFile* file = UnusedFile("kept", kMegabyte, 0);
    m_Manager->CollectUnusedFiles();
    EXPECT_TRUE(m_Manager->get_UnusedList()->Contains(file));
    m_Manager->RequestLoad(file, m_User);
    EXPECT_TRUE(m_Manager->get_UsingList()->Contains(file));
    EXPECT_FALSE(m_Manager->get_UnusedList()->Contains(file));
    EXPECT_EQ(file->_attempts, 0);
    EXPECT_EQ(AssetFileManager::GetUsingMemorySize(), kMegabyte);
}

TEST_F(AssetFileManagerTest, KeptMemorySumsMatchAFullRecountThroughEveryListChange)
{
    // The sums as they would be counted from scratch over the two lists.
    auto expectSumsRecounted = [&](const char* step)
    {
        int32_t usingSize = 0, total = 0;
        for (AssetFile* file : *m_Manager->get_UsingList())
            usingSize += file->get_MemorySize();
        total = usingSize;
        for (AssetFile* file : *m_Manager->get_UnusedList())
            total += file->get_MemorySize();
        EXPECT_EQ(AssetFileManager::GetUsingMemorySize(), usingSize) << step;
        EXPECT_EQ(AssetFileManager::GetTotalMemorySize(), total) << step;
    };
    ScriptedAssetFile* kept = UnusedFile("kept", 3 * kMegabyte, 0);
    ScriptedAssetFile* released = UnusedFile("released", 5 * kMegabyte, 1);
    kept->Use(m_User);
    expectSumsRecounted("requested loaded files");

    // Loads that end grow the file's size after it was counted at request time.
    ScriptedAssetFile* growing = File("growing", 2);
    m_Manager->RequestLoad(growing, m_User);
    growing->_memorySize = 9 * kMegabyte;
    RunFrames(4);
    expectSumsRecounted("a load ended");

    m_Manager->CollectUnusedFiles();
    EXPECT_TRUE(m_Manager->get_UnusedList()->Contains(released));
    expectSumsRecounted("released file moved to the unused list");

    m_Manager->RequestLoad(released, m_User);
    expectSumsRecounted("released file asked again");

    released->Unuse(m_User);
    growing->Unuse(m_User);
    m_Manager->CollectUnusedFiles();
    m_Manager->UnloadUnusedFiles(0); // exactly one file goes
    EXPECT_EQ(m_Manager->get_UnusedList()->get_Count(), 1);
    expectSumsRecounted("one unused file unloaded");

    m_Manager->UnloadAllUnused();
    expectSumsRecounted("every unused file unloaded");
    EXPECT_EQ(AssetFileManager::GetTotalMemorySize(), 3 * kMegabyte);
    m_Manager->RecalcMemorySize();
    EXPECT_EQ(AssetFileManager::GetTotalMemorySize(), 3 * kMegabyte);
}

// The framework's assembly among the script manager's, as in the player: its
// serializable classes are stored inside the components that hold them.
class StoredAssetFileManagerTest : public AssetFileManagerTest
{
protected:
    StoredAssetFileManagerTest() { m_ExtraAssemblies.push_back(kAdvAssemblyName); }
    void SetUp() override
    {
        static const bool registered = (ri2var::RegisterAssembly(kAdvAssembly), true);
        (void)registered;
        AssetFileManagerTest::SetUp();
    }
};

TEST_F(StoredAssetFileManagerTest, ASceneStoresTheLoadTypeThePerTypeSettingsAndTheDummies)
{
    AssetFileManagerSettings* settings = m_Manager->get_Settings();
    settings->set_LoadType(AssetFileLoadType::PerFileType);
    String* model[] = {Str(".model")};
    settings->AddExtensions(AssetFileType::Bytes, model);
    AssetFileSetting* texture = settings->FindSettingByType(AssetFileType::Texture);
    texture->set_UseStreamingAssetsFlag(true);
    texture->set_DefaultConversion(AssetFileConversion::Converted);
    m_Manager->get_DummySettings()->_isUseDummy = true;
    m_Manager->get_DummySettings()->_text = Str("missing");
    m_Manager->_unloadType = AssetFileUnloadType::Always;
    m_Manager->_loadFileMax = 2;

    dynamic_array<uint8_t> output;
    MemoryCacheWriter sink(output);
    BinaryWriteTransfer writer(0);
    writer.GetCursor().Init(sink);
    auto* stored = reinterpret_cast<ScriptingObjectPtr>(m_Manager);
    TransferScriptFields(writer, stored, ri2var::ClassOf<AssetFileManager>(), nullptr);
    writer.GetCursor().Complete();

    auto* copy = ri2var::New<RovedEngine::GameObject>(Str("Loaded"))->AddComponent<AssetFileManager>();
    MemoryCacheReader source(output.data(), output.size(), 64);
    BinaryReadTransfer reader(0);
    reader.GetCursor().Init(source, 0, output.size());
    TransferScriptFields(reader, reinterpret_cast<ScriptingObjectPtr>(copy), ri2var::ClassOf<AssetFileManager>(),
                         nullptr);
    ASSERT_FALSE(reader.GetCursor().HasFailed());

    EXPECT_EQ(copy->get_UnloadType(), AssetFileUnloadType::Always);
    EXPECT_EQ(copy->_loadFileMax, 2);
    AssetFileManagerSettings* loaded = copy->get_Settings();
    ASSERT_NE(loaded, settings);
    EXPECT_EQ(loaded->get_LoadType(), AssetFileLoadType::PerFileType);
    EXPECT_EQ(loaded->FindSettingByPath(Str("hero.model"))->get_FileType(), AssetFileType::Bytes);
    // The settings read belong to the settings they were read into: the
    // per-type rules see the stored load type.
    AssetFileSetting* loadedTexture = loaded->FindSettingByType(AssetFileType::Texture);
    EXPECT_EQ(loadedTexture->get_Owner(), loaded);
    EXPECT_TRUE(loadedTexture->get_UseStreamingAssets());
    EXPECT_EQ(loadedTexture->GetConversion(false), AssetFileConversion::Converted);
    EXPECT_TRUE(copy->get_DummySettings()->_isUseDummy);
    EXPECT_EQ(Utf8(copy->get_DummySettings()->_text), "missing");
}
} // namespace ManagerTests
