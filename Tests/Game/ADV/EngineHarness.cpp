/*
 * Builds an engine scene in memory, boots it from tab-separated sheet text, steps it frame by
 * frame and reads the outcome back from the log and a recording view. Sheet text passes through
 * Chapter, ProjectAsset and Launcher to the engine, while TestCommandManager registers the creator
 * that turns keyword cells into the small commands defined here. PlayUntilStarted and PlayToEnd
 * then drive the player through RunUntil, and Transcript picks its progress out of the log. The
 * creator list, the file manager and several callbacks are process-wide, so SetUp has to run
 * before the other helpers and TearDown has to clear them.
 */
#include "Tests/Game/ADV/EngineHarness.h"

#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Asset/GraphicInfo.h"
#include "Game/ADV/Asset/LoadableAssetFile.h"
#include "Game/ADV/Engine/AdvEngineLauncher.h"
#include "Game/ADV/Engine/AdvSystemSaveData.h"
#include "Game/ADV/File/AdvPlatform.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Game/ADV/Scenario/AdvScenarioData.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Game/ADV/Text/TextData.h"
#include "Tests/Game/ADV/AdvTestSupport.h"

using namespace Zurad;

namespace EngineHarness
{
// ---- Test commands ----

void SayCommand::InitFromPageData(AdvScenarioPageData* page)
{
    // The command keeps the text data the page returns, because DoCommand and IsTypePageEnd read
    // it later; this step has to come before them.
    set_TextDataInPage(page->AddTextData(this));
}

void SayCommand::DoCommand(AdvEngine* engine)
{
    engine->get_PageController()->SetTextCommand(get_TextDataInPage());
}

// Keeps no state of its own: the answer comes from the page controller that DoCommand gave the
// text to, so whatever ends the page's wait there also releases this command.
bool SayCommand::Wait(AdvEngine* engine)
{
    return engine->get_PageController()->IsWaitPage();
}

bool SayCommand::IsTypePageEnd()
{
    // Without text data, as before InitFromPageData has run, the answer is false instead of a read
    // through null.
    return get_TextDataInPage() != nullptr && get_TextDataInPage()->get_IsPageEnd();
}

void SayCommand::Describe(ri2var::ClassBuilder<SayCommand>& c)
{
    using Self = SayCommand;
    // The struct declares these methods without the C++ override keyword, so this list is what
    // marks them as overrides; one added to the struct needs an entry here too.
    c.Name("EngineHarness", "SayCommand")
        .Parent<AdvCommand>()
        .RI2VAR_OVERRIDE(InitFromPageData)
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_OVERRIDE(Wait)
        .RI2VAR_OVERRIDE(IsTypePageEnd);
}

void BoomCommand::DoCommand(AdvEngine*)
{
    // The constructor just passes the row on, so the command is created like the others and fails
    // at the moment it runs.
    ri2var::Throw<System::InvalidOperationException>("boom");
}

void BoomCommand::Describe(ri2var::ClassBuilder<BoomCommand>& c)
{
    using Self = BoomCommand;
    c.Name("EngineHarness", "BoomCommand").Parent<AdvCommand>().RI2VAR_OVERRIDE(DoCommand);
}

void NoteCommand::Describe(ri2var::ClassBuilder<NoteCommand>& c)
{
    using Self = NoteCommand;
    c.Name("EngineHarness", "NoteCommand").Parent<AdvCommand>().RI2VAR_OVERRIDE(DoCommand);
}

// The keyword must match exactly, including case. command is assigned just in a matching branch,
// so for an unknown word the caller's value stays as it was. A Note row is also judged by its
// Arg1: "none" leaves command alone, like an unknown word, while other text makes a NoteCommand.
void TestCommandCreator::Create(String* keyword, StringGridRow* row, AdvSettingDataManager*, AdvCommand*& command)
{
    std::string word = Utf8(keyword);
    if (word == "Say")
        command = ri2var::New<SayCommand>(row);
    else if (word == "Boom")
        command = ri2var::New<BoomCommand>(row);
    else if (word == "Note" && Utf8(AdvParser::ParseCellOptional<String*>(row, AdvColumnName::Arg1, nullptr)) != "none")
        command = ri2var::New<NoteCommand>(row);
    else if (word == "File")
        command = ri2var::New<FileCommand>(row);
}

void TestCommandCreator::Describe(ri2var::ClassBuilder<TestCommandCreator>& c)
{
    using Self = TestCommandCreator;
    c.Name("EngineHarness", "TestCommandCreator").RI2VAR_METHOD(Create);
}

void FileCommand::Ctor(StringGridRow* row)
{
    AdvCommand::Ctor(row);
    // The base constructor has to come first, since ParseCell is given a column but no row and
    // reads the one the command holds. The file is named at creation, so DoCommand has nothing
    // left to do.
    AddLoadFile(ParseCell<String*>(AdvColumnName::Arg1));
}

void FileCommand::Describe(ri2var::ClassBuilder<FileCommand>& c)
{
    using Self = FileCommand;
    c.Name("EngineHarness", "FileCommand")
        .Parent<AdvCommand>()
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_OVERRIDE(IsTypePageEnd);
}

void PageEventCounter::Listen(AdvPageEvent* pageEvent)
{
    // The delegate is bound to this counter, so one counter listening to two events adds both into
    // the same _count.
    pageEvent->AddListener(
        ri2var::MakeDelegate<RovedEngine::EventCallback1<AdvPageController*>, &PageEventCounter::On>(this));
}

void PageEventCounter::Describe(ri2var::ClassBuilder<PageEventCounter>& c)
{
    using Self = PageEventCounter;
    c.Name("EngineHarness", "PageEventCounter").RI2VAR_FIELD(_count).RI2VAR_METHOD(On);
}

void FailingCommandManager::OnBootInit()
{
    // Throws without registering a creator, so the test keywords are not made known by this
    // component.
    ri2var::Throw<System::InvalidOperationException>("a boot step failed");
}

void FailingCommandManager::Describe(ri2var::ClassBuilder<FailingCommandManager>& c)
{
    using Self = FailingCommandManager;
    c.Name("EngineHarness", "FailingCommandManager").Parent<AdvCustomCommandManager>().RI2VAR_OVERRIDE(OnBootInit);
}

void TestCommandManager::OnBootInit()
{
    // The parser's list is static and outlives the scene, which is why SetUp and TearDown both
    // clear it. A new creator is made per call, so the delegate of a second boot has a different
    // target from that of the first.
    AdvCommandParser::AddCustomCommandCreator(
        ri2var::MakeDelegate<AdvCreateCustomCommand, &TestCommandCreator::Create>(ri2var::New<TestCommandCreator>()));
}

void TestCommandManager::Describe(ri2var::ClassBuilder<TestCommandManager>& c)
{
    using Self = TestCommandManager;
    c.Name("EngineHarness", "TestCommandManager")
        .Parent<AdvCustomCommandManager>()
        .RI2VAR_FIELD(_clearCount)
        .RI2VAR_OVERRIDE(OnBootInit)
        .RI2VAR_OVERRIDE(OnClear);
}

// ---- Recording window ----

void RecordingWindow::OnTextChanged(AdvMessageWindow* window)
{
    // The prefix tells texts from the other recorded calls: a source text of "Hi" becomes "text
    // Hi".
    Record("text " + Utf8(window->get_Text()->get_SourceText()));
}

std::vector<std::string> RecordingWindow::Calls()
{
    // The strings are copied out, so the result is a snapshot; calls recorded afterwards need a
    // new Calls().
    std::vector<std::string> calls;
    for (String* call : *_calls)
        calls.push_back(Utf8(call));
    return calls;
}

void RecordingWindow::Describe(ri2var::ClassBuilder<RecordingWindow>& c)
{
    using Self = RecordingWindow;
    // Ctor is named here because it creates _calls, and Record adds to that list with no null
    // check, so it has to have run before the first callback.
    c.Name("EngineHarness", "RecordingWindow")
        .Parent<RovedEngine::MonoBehaviour>()
        .Implements<IAdvMessageWindow>()
        .RI2VAR_FIELD(_calls)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_gameObject)
        .RI2VAR_METHOD(OnInit)
        .RI2VAR_METHOD(OnReset)
        .RI2VAR_METHOD(OnChangeCurrent)
        .RI2VAR_METHOD(OnChangeActive)
        .RI2VAR_METHOD(OnTextChanged);
}

// ---- Scene ----

void AdvEngineScene::SetUp()
{
    ScriptTest::SetUp();
    AdvTests::StartAdvRuntime();
    AdvPlatform::Install(ri2var::New<AdvTests::FakePlatform>(Str(m_Folder.Path())));
    // The instance is static, so one left from before is dropped ahead of creating this scene's
    // manager. The convert file list is then marked as loaded by hand, since the scene does not
    // load one.
    AssetFileManager::s_Instance = nullptr;
    AssetFileManager* files = ri2var::New<RovedEngine::GameObject>(Str("Files"))->AddComponent<AssetFileManager>();
    files->get_ConvertFileListManager()->set_IsLoadEnd(true);
    AdvCommandParser::ClearCustomCommandCreators();

    m_EngineObject = ri2var::New<RovedEngine::GameObject>(Str("Engine"));
    m_Engine = m_EngineObject->AddComponent<AdvEngine>();
    m_Data = m_EngineObject->AddComponent<AdvDataManager>();
    m_Player = m_EngineObject->AddComponent<AdvScenarioPlayer>();
    m_Page = m_EngineObject->AddComponent<AdvPageController>();
    m_Config = m_EngineObject->AddComponent<AdvConfig>();
    m_EngineObject->AddComponent<AdvSelectionManager>();
    m_EngineObject->AddComponent<AdvBacklogManager>();
    m_EngineObject->AddComponent<AdvSystemSaveData>()->set_DontUseSystemSaveData(true);
    m_SaveManager = m_EngineObject->AddComponent<AdvSaveManager>();
    auto* window = ri2var::New<RovedEngine::GameObject>(Str("MessageWindow"));
    // The view and the command component hang below the engine object, whereas the Ui and Sound
    // objects stand on their own.
    window->get_transform()->SetParent(m_EngineObject->get_transform());
    m_Window = window->AddComponent<RecordingWindow>();
    // The message window manager joins the backlog on the engine's object, where
    // the save manager finds both as its save parts.
    m_Engine->get_MessageWindowManager();
    m_Ui = ri2var::New<RovedEngine::GameObject>(Str("Ui"))->AddComponent<AdvUiManager>();
    m_Sound = ri2var::New<RovedEngine::GameObject>(Str("Sound"))->AddComponent<SoundManager>();
    m_SoundSystem = ri2var::New<AdvTests::FakeSoundSystem>();
    m_Sound->set_System(m_SoundSystem);
    auto* commands = ri2var::New<RovedEngine::GameObject>(Str("Commands"));
    commands->get_transform()->SetParent(m_EngineObject->get_transform());
    m_Commands = commands->AddComponent<TestCommandManager>();
    // Transcript depends on this: without the player's debug lines in the log, PlayUntilStarted
    // would find no start line and run to its frame limit.
    m_Player->set_DebugOutput(int32_t(AdvScenarioPlayerDebug::Log));
}

void AdvEngineScene::TearDown()
{
    LanguageManager::set_Instance(nullptr);
    // The engine's hooks are process-wide: the next test starts without them.
    TextParser::CalcValueCallback = nullptr;
    GraphicInfo::set_ConditionEvaluator(nullptr);
    TweenerData::set_CallbackGetValue(nullptr);
    AdvCommandParser::ClearCustomCommandCreators();
    AssetFileManager::s_Instance = nullptr;
    AdvPlatform::Install(nullptr);
    // The base was set up first and goes last, so the resets above still run with its environment
    // in place.
    ScriptTest::TearDown();
}

AdvChapterData* AdvEngineScene::Chapter(std::initializer_list<std::pair<std::string, std::string>> sheets)
{
    auto* chapter = ri2var::New<AdvChapterData>(Str("fixture"));
    auto* book = RovedEngine::ScriptableObject::CreateInstance<AdvSheetBookAsset>();
    for (const auto& [name, rows] : sheets)
    {
        // Sheets that are not whole get the shared header put in front. Rows of
        // "Say\t\t\t\t\tHello\n" have five tabs, so under the six columns Say lands in Command and
        // Hello in Text. The header check includes the tab, so a first cell that merely begins
        // with "Command" does not pass for a header.
        bool isWhole =
            name == "Param" || rows.starts_with("Command\t") || AdvSettingDataManager::IsSettingSheetName(Str(name));
        std::string text = isWhole ? rows : std::string(kSheetHeader) + rows;
        book->get_Sheets()->Add(ri2var::New<StringGrid>(Str("fixture:" + name), StringGridType::Tsv, Str(text)));
    }
    auto* books = ri2var::New<AdvSheetBookList>();
    books->Add(book);
    chapter->SetImportBooks(books);
    return chapter;
}

AdvScenarioBooksAsset* AdvEngineScene::ProjectAsset(std::initializer_list<std::pair<std::string, std::string>> sheets)
{
    auto* asset = RovedEngine::ScriptableObject::CreateInstance<AdvScenarioBooksAsset>();
    AdvChapterData* chapter = Chapter(sheets);
    asset->get_Chapters()->Add(chapter);
    return asset;
}

AdvEngineLauncher* AdvEngineScene::Launcher(std::initializer_list<std::pair<std::string, std::string>> sheets)
{
    AdvScenarioBooksAsset* asset = ProjectAsset(sheets);
    auto* launcher = ri2var::New<RovedEngine::GameObject>(Str("Launcher"))->AddComponent<AdvEngineLauncher>();
    // With automatic boot off, a test can still change the launcher or the scene before it calls
    // Boot itself.
    launcher->set_IsAutomaticBoot(false);
    launcher->set_ScenarioDataProject(asset);
    launcher->set_RootResourceDir(Str(m_Folder.Path()));
    return launcher;
}

bool AdvEngineScene::PlayUntilStarted(const std::string& label, int maxFrames)
{
    // The trailing " page" closes the label: when waiting for "Part1", a line beginning "start
    // Part10 page" does not match. The whole captured log is searched, so a label started before
    // this call counts too.
    const std::string line = "start " + label + " page";
    auto started = [&]
    {
        for (const std::string& each : Transcript())
            if (each.starts_with(line))
                return true;
        return false;
    };
    return RunUntil(
        [&]
        {
            // The tap comes before the check, so if the label's page is already waiting when its
            // start line is found, it gets a tap as well.
            if (m_Page->get_IsWaitInputInPage() || m_Page->get_IsWaitInputPageEnd())
                m_Ui->OnTapMessageArea();
            return started();
        },
        maxFrames);
}

void AdvEngineScene::Boot(std::initializer_list<std::pair<std::string, std::string>> sheets)
{
    Launcher(sheets)->Boot();
    // A fatal assertion returns from this function alone; the calling test goes on unless it
    // checks for the failure.
    ASSERT_TRUE(RunUntil([this] { return !m_Engine->get_IsBooting(); }));
}

void AdvEngineScene::Frame(double seconds)
{
    RunFrame(seconds);
}

// The condition is checked before each frame and once more after the last, so a limit of 0 still
// checks once without running a frame. The default 400 frames of 0.05 seconds give 20 seconds of
// frame time. Callers may put side effects such as taps in the condition, since it runs once per
// check.
bool AdvEngineScene::RunUntil(const std::function<bool()>& done, int maxFrames)
{
    for (int frame = 0; frame < maxFrames; ++frame)
    {
        if (done())
            return true;
        Frame();
    }
    return done();
}

bool AdvEngineScene::PlayToEnd(int maxFrames)
{
    return RunUntil(
        [this]
        {
            if (m_Page->get_IsWaitInputInPage() || m_Page->get_IsWaitInputPageEnd())
                m_Ui->OnTapMessageArea();
            // The end flag alone does not finish the run; frames go on until the player has also
            // stopped playing.
            return m_Player->get_IsEndScenario() && !m_Player->get_IsPlaying();
        },
        maxFrames);
}

std::vector<std::string> AdvEngineScene::Transcript() const
{
    std::vector<std::string> lines;
    // Lines are chosen by prefix alone, whatever their log type, and the space in each prefix
    // keeps words such as "running" out.
    for (const LogCapture::Entry& entry : m_Log.Entries())
        if (entry.message.starts_with("run ") || entry.message.starts_with("skip ") ||
            entry.message.starts_with("start "))
            lines.push_back(entry.message);
    return lines;
}

size_t AdvEngineScene::ErrorsContaining(const std::string& text) const
{
    size_t count = 0;
    // An empty text is found in every message, so passing "" counts all errors and exceptions.
    for (const LogCapture::Entry& entry : m_Log.Entries())
        if ((entry.type == kLogTypeError || entry.type == kLogTypeException) &&
            entry.message.find(text) != std::string::npos)
            ++count;
    return count;
}
void AdvEngineScene::UseDownloadDummies()
{
    // Although static, this changes the current file manager, so it has to follow SetUp, which
    // creates that instance.
    Zurad::AssetFileDummySettings* dummies = Zurad::AssetFileManager::GetInstance()->get_DummySettings();
    dummies->_isUseDummy = true;
    dummies->_isOutPutErrorLog = false;
    // A picture's dummy is a small texture, as a game gives its failed pictures.
    dummies->_texture = ri2var::New<Zurad::AdvEngineTexture>(
        ri2var::New<RovedEngine::Texture2D>(4, 4, RovedEngine::TextureFormat::ARGB32, false));
}
} // namespace EngineHarness
