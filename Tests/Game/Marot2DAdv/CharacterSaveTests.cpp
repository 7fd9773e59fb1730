// A Marot2D character in the story's layer: its draw arguments (an unknown
// motion logged with the command row, the motion restarted while skipping), and
// saved with the screen: its kind
// state (version 0, motion, play type, expression) in the graphic manager's
// buffer, and the character the buffer brings back playing them again once its
// files are in. Its files come from the game's load manager, loaded, with the
// description's files beside it as the hook would register them.

#include "Game/ADV/AdvAssembly.h"
#include "Game/ADV/File/StringGrid.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/Asset/CustomLoadManager.h"
#include "Game/ADV/Asset/StaticAssets.h"
#include "Game/ADV/Graphic/AdvGraphicInfo.h"
#include "Game/ADV/Graphic/AdvGraphicManager.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Game/ADV/Setting/AdvCharacterSetting.h"
#include "Game/Marot2DAdv/AdvAssembly.h"
#include "Game/Marot2DAdv/Marot2DObject.h"
#include "Game/Marot2DCore/Marot2DAssembly.h"
#include "Game/Marot2DFramework/FrameworkAssembly.h"
#include "Game/Marot2DCore/Marot2DVocabulary.h"
#include "Tests/Game/ADV/EngineHarness.h"
#include "Tests/Game/Marot2DAdv/CharacterTestSupport.h"
#include "Tests/Support/ManagedTestSupport.h"

#include <map>
#include <string>

using namespace Marot2D;
using Marot2DTests::S;

namespace
{
constexpr const char* kCharacters = "Character\tPattern\tNameText\tFileName\tFileType\n"
                                    "Student\t\tStudent\tstudent/student.model.json\tMarot2D\n";
constexpr const char* kLayers = "LayerName\tType\tOrder\n"
                                "Left\tCharacter\t100\n";
constexpr const char* kScenario = "Command\tArg1\tArg2\tArg3\tPageCtrl\tText\n"
                                  "*Main\n"
                                  "\t\t\t\t\tHello.\n";
constexpr const char* kDescription = R"({"model": "model", "textures": [],
  "motions": {"Idle": [{"file": "idle"}], "Wave": [{"file": "wave"}]},
  "expressions": [{"name": "smile", "file": "smile.exp.json"}]})";

// The game's files: loaded ones made in memory for the paths it knows.
struct PreparedFiles : System::Object
{
    Dictionary<String*, Zurad::AssetFile*>* _files;

    void Ctor() { _files = ri2var::New<Dictionary<String*, Zurad::AssetFile*>>(); }
    void Make(String* path, Zurad::AssetFileManagerSettings*, Zurad::StringGridRow*, Zurad::AssetFile*& file)
    {
        _files->TryGetValue(path, file);
    }
    static void Describe(ri2var::ClassBuilder<PreparedFiles>& c)
    {
        using Self = PreparedFiles;
        c.Name("CharacterSaveTests", "PreparedFiles").RI2VAR_FIELD(_files).Constructor<&Self::Ctor>().RI2VAR_METHOD(Make);
    }
};

const ri2var::AssemblyDefinition kSaveTestAssembly{
    "CharacterSaveTests.dll", [](ri2var::AssemblyBuilder& assembly) { assembly.Add<PreparedFiles>(); }};

class CharacterSaveTest : public EngineHarness::AdvEngineScene
{
protected:
    CharacterSaveTest()
    {
        m_ExtraAssemblies = {Zurad::kAdvAssemblyName, kMarot2DAssemblyName, kMarot2DFrameworkAssemblyName,
                             kMarot2DAdvAssemblyName};
    }
    void SetUp() override
    {
        AdvEngineScene::SetUp();
        Marot2DTests::CharacterTest::SetUpTestSuite();
        ri2var::RegisterAssembly(kSaveTestAssembly);
        Marot2DForZurad::s_Instance = nullptr;
        ri2var::New<RovedEngine::GameObject>(S("Marot2D"))->AddComponent<Marot2DForZurad>();
        // The description under the hook's folder, its files beside it.
        const std::string folder = m_Folder.Path() + "/" + Vocabulary::kFileType + "/student";
        const std::string idle = "$fps=30\nP=0,0.1,0.2,0.1\n";
        const std::string wave = "$fps=30\nP=0.5,0.6,0.7,0.8\n";
        const char* smile = R"({"params": [{"id": "MouthOpen", "value": 1, "calc": "set"}]})";
        Zurad::DirectAssetFile* description =
            Marot2DTests::CharacterTest::Description(folder + "/student.model.json", kDescription,
                                                     {{"idle.moc", idle}, {"wave.moc", wave}, {"smile.exp.json", smile}},
                                                     Marot2DTests::CharacterTest::SmallModel());
        auto* prepared = ri2var::New<PreparedFiles>();
        prepared->_files->Add(description->get_FileName(), description);
        Zurad::AssetFileManager::GetInstance()->GetCustomLoadManager()->set_FindCallback(
            ri2var::MakeDelegate<Zurad::FindAssetFileCallback, &PreparedFiles::Make>(prepared));
        Boot({{"Character", kCharacters}, {"Layer", kLayers}, {"Main", kScenario}});
        m_Graphics = m_Engine->get_GraphicManager();
    }
    void TearDown() override
    {
        Marot2DForZurad::s_Instance = nullptr;
        AdvEngineScene::TearDown();
    }

    AdvGraphicObjectMarot2D* Student()
    {
        Zurad::AdvGraphicLayer* layer = m_Graphics->FindLayer(S("Left"));
        return layer != nullptr ? ri2var::As<AdvGraphicObjectMarot2D>(layer->FindObject(S("Student"))) : nullptr;
    }
    void Settle()
    {
        ASSERT_TRUE(RunUntil([this] { return !m_Graphics->get_IsLoading(); }));
        Frame();
    }

    Zurad::AdvGraphicManager* m_Graphics = nullptr;
};
} // namespace

TEST_F(CharacterSaveTest, TheKindStateRoundTripsThroughTheSaveBufferAndTheRestoredCharacterReplaysIt)
{
    Zurad::GraphicInfoList* graphic =
        m_Data->get_SettingDataManager()->get_CharacterSetting()->FindData(S("Student,"))->get_Graphic();
    auto* arg = ri2var::New<Zurad::AdvGraphicDrawArg>(nullptr, graphic, false, 0.0f);
    arg->set_Arg2(S("wave"));
    arg->set_Arg5Value(int32_t(Zurad::MotionPlayType::Loop));
    arg->set_Arg4(S("smile"));
    m_Graphics->FindLayer(S("Left"))->Draw(S("Student"), arg);
    Settle();
    AdvGraphicObjectMarot2D* shown = Student();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->get_Marot2D(), nullptr);
    ASSERT_NE(shown->get_Marot2D()->get_Model(), nullptr) << "the description's files came with it";

    // The kind's own record: version 0, the motion, its play type, the expression.
    auto* stream = ri2var::New<System::IO::MemoryStream>();
    ri2var::CallVirtual<&Zurad::AdvGraphicObject::WriteKindState>(shown, ri2var::New<Zurad::BinaryWriter>(stream));
    auto* reader = ri2var::New<Zurad::BinaryReader>(ri2var::New<System::IO::MemoryStream>(stream->ToArray()));
    EXPECT_EQ(reader->ReadInt32(), 0);
    EXPECT_EQ(Utf8(reader->ReadString()), "wave");
    EXPECT_EQ(reader->ReadInt32(), int32_t(Zurad::MotionPlayType::Loop));
    EXPECT_EQ(Utf8(reader->ReadString()), "smile");

    ByteArray* saved = m_Graphics->ToSaveBuffer();
    m_Graphics->Clear();
    Frame();
    EXPECT_EQ(Student(), nullptr);
    m_Graphics->ReadSaveBuffer(saved);
    Settle();
    AdvGraphicObjectMarot2D* restored = Student();
    ASSERT_NE(restored, nullptr);
    EXPECT_NE(restored, shown);
    EXPECT_EQ(Utf8(restored->get_MotionName()), "wave");
    EXPECT_EQ(restored->_playType, int32_t(Zurad::MotionPlayType::Loop));
    EXPECT_EQ(Utf8(restored->get_ExpressionName()), "smile");
    // The restored character plays them: the wave's playback by its type, the smile begun.
    ASSERT_NE(restored->get_Marot2D(), nullptr);
    Marot2DCharacterModel* model = restored->get_Marot2D()->get_Model();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->get_CurrentPlayback(), nullptr);
    EXPECT_EQ(Utf8(model->get_CurrentPlayback()->_entry->_name), "wave");
    EXPECT_EQ(model->get_CurrentPlayback()->_playType, int32_t(Zurad::MotionPlayType::Loop));
    EXPECT_EQ(Utf8(model->get_ExpressionName()), "smile");
}

// A clear made in a frame's update takes the character out of that frame's
// picture: it draws itself in its late update, which an inactive object skips.
TEST_F(CharacterSaveTest, AClearedCharacterIsOutOfThePictureInTheFrameOfTheClear)
{
    Zurad::GraphicInfoList* graphic =
        m_Data->get_SettingDataManager()->get_CharacterSetting()->FindData(S("Student,"))->get_Graphic();
    m_Graphics->FindLayer(S("Left"))->Draw(S("Student"), ri2var::New<Zurad::AdvGraphicDrawArg>(nullptr, graphic, false, 0.0f));
    Settle();
    AdvGraphicObjectMarot2D* shown = Student();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->get_Marot2D(), nullptr);
    RovedEngine::GameObject* character = shown->get_Marot2D()->get_gameObject();
    ASSERT_TRUE(character->get_activeInHierarchy());
    m_Graphics->Clear();
    EXPECT_FALSE(character->get_activeInHierarchy());
    Frame();
    EXPECT_EQ(Student(), nullptr);
}

// The draw arguments of a character in its layer: an unknown motion is logged
// with its command row and the draw goes on; while the page is skipped a draw
// with a motion starts the current motion again, which a repeated looping motion
// otherwise keeps running.
TEST_F(CharacterSaveTest, ADrawLogsAnUnknownMotionWithItsRowAndRestartsTheMotionWhileSkipping)
{
    Zurad::GraphicInfoList* graphic =
        m_Data->get_SettingDataManager()->get_CharacterSetting()->FindData(S("Student,"))->get_Graphic();
    auto* grid = ri2var::New<Zurad::StringGrid>(S("book:Main"), Zurad::StringGridType::Csv,
                                                S("Command,Arg1,Arg2\nStudent,,wave"));
    auto draw = [&](const char* motion) {
        auto* arg = ri2var::New<Zurad::AdvGraphicDrawArg>(nullptr, graphic, false, 0.0f);
        arg->set_Row(grid->get_Rows()->get_Item(1));
        arg->set_Arg2(S(motion));
        arg->set_Arg5Value(int32_t(Zurad::MotionPlayType::Loop));
        m_Graphics->FindLayer(S("Left"))->Draw(S("Student"), arg);
        Settle();
    };
    auto lastSerial = [&] {
        auto* entries = Student()->get_Marot2D()->get_Model()->get_MainQueue()->_entries;
        return entries->get_Item(entries->get_Count() - 1)->_serial;
    };
    draw("wave");
    ASSERT_NE(Student(), nullptr);
    ASSERT_NE(Student()->get_Marot2D()->get_Model(), nullptr);
    const int32_t started = lastSerial();
    draw("wave");
    EXPECT_EQ(lastSerial(), started) << "a looping motion asked again keeps running";

    draw("dance");
    ASSERT_EQ(m_Log.CountContaining("dance: no such Marot2D motion or group"), 1u);
    for (const LogCapture::Entry& entry : m_Log.Entries()) {
        if (entry.message.find("dance: no such") != std::string::npos) {
            EXPECT_NE(entry.message.find("book:Main"), std::string::npos) << "the row's error text: " << entry.message;
        }
    }
    EXPECT_EQ(Utf8(Student()->get_MotionName()), "dance");

    m_Config->set_IsSkip(true);
    m_Config->set_IsSkipUnread(true);
    ASSERT_TRUE(m_Page->CheckSkip());
    draw("wave");
    EXPECT_GT(lastSerial(), started) << "skipping starts the motion again";
    EXPECT_EQ(Utf8(Student()->get_Marot2D()->get_Model()->get_CurrentPlayback()->_entry->_name), "wave");
}

// A character outside a graphic layer has no engine: a draw's motion on it (with
// nothing shown, no motion to find) is logged, and no page is asked whether it
// is skipped through the missing layer; what needs the layer raises.
TEST_F(CharacterSaveTest, ACharacterOutsideALayerHasNoEngineAndADrawsMotionIsLogged)
{
    auto* loose = ri2var::New<RovedEngine::GameObject>(S("Loose"))->AddComponent<AdvGraphicObjectMarot2D>();
    EXPECT_EQ(loose->get_Engine(), nullptr);
    auto* arg = ri2var::New<Zurad::AdvGraphicDrawArg>();
    arg->set_Arg2(S("wave"));
    ri2var::CallVirtual<&Zurad::AdvGraphicObject::ApplyKindArguments>(loose, arg);
    EXPECT_EQ(Utf8(loose->get_MotionName()), "wave");
    EXPECT_EQ(m_Log.CountContaining("wave: no such Marot2D motion or group"), 1u) << "nothing shown: no motion found";
    // What needs the layer itself raises instead of reading through none.
    EXPECT_NE(ManagedExceptionOf([&] { loose->get_PixelsToUnits(); }).find("System.NullReferenceException"),
              std::string::npos);
}

// The hook's answers by file type: either Marot2D name makes a Marot2D graphic
// object found in the hook's folder; only the primary one brings its sub-files.
TEST_F(CharacterSaveTest, EitherMarot2DFileTypeIsACharacterInTheHooksFolderAndOnlyThePrimaryLoadsSubFiles)
{
    Marot2DForZurad::get_Instance()->_folderName = S("characters");
    const struct
    {
        const char* fileType;
        bool character;
        bool subFiles;
    } cases[] = {
        {Vocabulary::kFileType, true, true},
        {Vocabulary::kFileTypeAlternative, true, false},
        {Zurad::AdvGraphicObject::k3DModelFileType, false, false},
        {"", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fileType);
        System::Type* kind = Zurad::AdvGraphicObject::GetKind(S(c.fileType));
        EXPECT_EQ(kind == RovedEngine::TypeOf<AdvGraphicObjectMarot2D>(), c.character);
        String* folder = S("unchanged");
        Marot2DForZurad::GetRootFolder(S(c.fileType), folder);
        EXPECT_EQ(Utf8(folder), c.character ? "characters" : "unchanged");
        Zurad::AssetFileEvent* loader = nullptr;
        Marot2DForZurad::GetSubFileLoader(S(c.fileType), loader);
        EXPECT_EQ(loader != nullptr, c.subFiles);
    }
    EXPECT_EQ(Zurad::AdvGraphicObject::GetKind(S(Zurad::AdvGraphicObject::k3DModelFileType)),
              RovedEngine::TypeOf<Zurad::AdvGraphicObject3DModel>());
}
