// The story's hooks into the app, played by the engine from scenario sheets: the
// send-message receiver's log lines, its timed hold of the scenario and its flag
// in the save slots, the scene switch, and the chat log that keeps an item per
// recent page.

#include "External/ManagedRuntime/IO.h"
#include "Game/App/Story/ChatLog.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/UILib/SystemUi.h"
#include "Game/App/Story/ScenarioHooks.h"
#include "Managed/UI/Graphics/Text.h"
#include "Tests/Game/ADV/EngineHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

using Strings = std::vector<std::string>;

namespace
{
constexpr const char* kHeader = "Command\tArg1\tArg2\tArg3\tPageCtrl\tText\n";

class StoryHookTest : public EngineHarness::AdvEngineScene
{
protected:
    void SetUp() override
    {
        AdvEngineScene::SetUp();
        auto* story = ri2var::New<RovedEngine::GameObject>(Zurad::Str("Story"));
        m_Hooks = story->AddComponent<App::SendMessageByName>();
        m_Player->set_SendMessageTarget(story);
    }
    // The lines the receiver logged, in order.
    Strings Logged(const std::string& prefix) const
    {
        Strings lines;
        for (const LogCapture::Entry& entry : m_Log.Entries())
            if (entry.message.starts_with(prefix))
                lines.push_back(entry.message.substr(0, entry.message.find('\n')));
        return lines;
    }
    bool Said(const std::string& text) const
    {
        for (const std::string& line : Transcript())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    App::SendMessageByName* m_Hooks = nullptr;
};
} // namespace

TEST_F(StoryHookTest, AWaitHoldsTheScenarioForItsSecondsAndAnEmptyOneOnlyLogsZero)
{
    Boot({{"Main", std::string(kHeader) + "*Hold\n"
                                          "SendMessageByName\tStory\tLogFixedText\n"
                                          "SendMessageByName\tStory\tWaitForArgument\t2.5\n"
                                          "Say\t\t\t\t\tAfter\n"
                                          "*Empty\n"
                                          "SendMessageByName\tStory\tWaitForArgument\n"
                                          "Say\t\t\t\t\tAfter\n"}});
    m_Engine->StartGame(Zurad::Str("Hold"));
    double held = 0;
    while (!Said("run SayCommand Hold") && held < 5.0)
    {
        Frame(0.1);
        held += 0.1;
    }
    EXPECT_EQ(Logged("Hello from the story").size(), 1u);
    const Strings waits = Logged("waiting ");
    ASSERT_GE(waits.size(), 25u);
    EXPECT_EQ(waits.front(), "waiting 2.50");
    EXPECT_GE(held, 2.4) << "held about two and a half seconds";
    EXPECT_LT(held, 3.0);

    m_Log.Clear();
    m_Engine->StartGame(Zurad::Str("Empty"));
    ASSERT_TRUE(RunUntil([&] { return Said("run SayCommand Empty"); }, 3)) << "on at once";
    EXPECT_EQ(Logged("waiting "), Strings{"waiting 0.00"}) << "logged once, the scenario not held";
}

TEST_F(StoryHookTest, TheFlagTravelsInTheSaveRecordAndAnUnknownVersionKeepsIt)
{
    Boot({{"Main", std::string(kHeader) + "*Set\nSendMessageByName\tStory\tSetFlagFromArgument\ttrue\n"}});
    m_Engine->StartGame(Zurad::Str("Set"));
    ASSERT_TRUE(RunUntil([&] { return m_Hooks->get_Flag(); }, 20));

    auto* stream = ri2var::New<System::IO::MemoryStream>();
    m_Hooks->WriteSaveData(ri2var::New<System::IO::BinaryWriter>(stream));
    ri2var::Array<uint8_t>* bytes = stream->ToArray();
    EXPECT_EQ(std::vector<uint8_t>(bytes->Data(), bytes->Data() + bytes->get_Length()),
              (std::vector<uint8_t>{0, 0, 0, 0, 1}));
    EXPECT_EQ(ri2var::StringToUTF8(m_Hooks->get_SaveKey()), "SendMessageByName");

    m_Hooks->ClearSaveData();
    EXPECT_FALSE(m_Hooks->get_Flag());
    m_Hooks->ReadSaveData(ri2var::New<System::IO::BinaryReader>(ri2var::New<System::IO::MemoryStream>(bytes)));
    EXPECT_TRUE(m_Hooks->get_Flag()) << "restored by the load";

    m_Log.Clear();
    m_Hooks->ClearSaveData();
    auto* newer = ri2var::NewArray<uint8_t>(5);
    const uint8_t version1[] = {1, 0, 0, 0, 1};
    std::copy(std::begin(version1), std::end(version1), newer->Data());
    m_Hooks->ReadSaveData(ri2var::New<System::IO::BinaryReader>(ri2var::New<System::IO::MemoryStream>(newer)));
    EXPECT_FALSE(m_Hooks->get_Flag()) << "kept as it was";
    EXPECT_EQ(ErrorsContaining("UnknownVersion"), 1u) << "the library's message 2, as an error";

    // The save manager reaches the same record through its custom save-data interface.
    Zurad::IAdvSaveData* asSaveData = ri2var::As<Zurad::IAdvSaveData>(m_Hooks);
    ASSERT_NE(asSaveData, nullptr);
    m_Hooks->flag = true;
    auto* viaInterface = ri2var::New<System::IO::MemoryStream>();
    asSaveData->OnWrite(ri2var::New<System::IO::BinaryWriter>(viaInterface));
    ri2var::Array<uint8_t>* written = viaInterface->ToArray();
    EXPECT_EQ(std::vector<uint8_t>(written->Data(), written->Data() + written->get_Length()),
              (std::vector<uint8_t>{0, 0, 0, 0, 1}));
    asSaveData->OnClear();
    EXPECT_FALSE(m_Hooks->get_Flag());
    asSaveData->OnRead(ri2var::New<System::IO::BinaryReader>(ri2var::New<System::IO::MemoryStream>(written)));
    EXPECT_TRUE(m_Hooks->get_Flag());
}

TEST_F(StoryHookTest, TheChatLogKeepsTheNewestPagesUpToItsLimitAndAVoicelessItemHidesItsButton)
{
    // The item prefab: its own button, a text, a name and a voice icon.
    auto* prefab = ri2var::New<RovedEngine::GameObject>(Zurad::Str("ItemPrefab"));
    prefab->AddComponent<RovedEngine::RectTransform>();
    prefab->AddComponent<RovedEngine::UI::Button>();
    auto* item = prefab->AddComponent<App::ChatLogItem>();
    auto child = [&](const char* name)
    {
        auto* object = ri2var::New<RovedEngine::GameObject>(Zurad::Str(name));
        object->AddComponent<RovedEngine::RectTransform>();
        object->get_transform()->SetParent(prefab->get_transform(), false);
        return object;
    };
    item->text = child("Text")->AddComponent<Zurad::NovelText>();
    item->nameText = child("Name")->AddComponent<RovedEngine::UI::Text>();
    item->voiceIcon = child("VoiceIcon");
    auto* list = ri2var::New<RovedEngine::GameObject>(Zurad::Str("ChatList"));
    list->AddComponent<RovedEngine::RectTransform>();
    child("Header")->get_transform()->SetParent(list->get_transform(), false);
    auto* chat = ri2var::New<RovedEngine::GameObject>(Zurad::Str("Chat"))->AddComponent<App::ChatLog>();
    chat->itemPrefab = prefab;
    chat->itemParent = list;

    std::string sheet = std::string(kHeader) + "*Pages\n";
    for (int32_t page = 1; page <= 11; ++page)
        sheet += "Say\t\t\t\t\tLine " + std::to_string(page) + "\n";
    Boot({{"Main", sheet}});
    m_Engine->StartGame(Zurad::Str("Pages"));
    ASSERT_TRUE(PlayToEnd());

    ASSERT_EQ(chat->items->get_Count(), 10) << "the eleventh page's item pushed out the first";
    App::ChatLogItem* newest = chat->items->get_Item(9)->GetComponent<App::ChatLogItem>();
    EXPECT_EQ(ri2var::StringToUTF8(newest->get_Data()->get_Text()), "Line 11");
    EXPECT_EQ(ri2var::StringToUTF8(chat->items->get_Item(0)->GetComponent<App::ChatLogItem>()->get_Data()->get_Text()),
              "Line 2");
    EXPECT_EQ(list->get_transform()->GetChild(1)->get_gameObject().Get(), chat->items->get_Item(9))
        << "the newest right after the list's first child";
    EXPECT_FALSE(newest->voiceIcon->get_activeSelf()) << "no voice: the icon hidden";
    EXPECT_FALSE(newest->get_Button()->get_interactable()) << "and the button off";
}

TEST_F(StoryHookTest, AFileThatFailsIsTriedAgainAFewTimesWithoutASystemUiAndOnEachPressWithOne)
{
    Boot({{"Main", std::string(kHeader) + "*Start\n"}});
    auto* loader = ri2var::New<RovedEngine::GameObject>(Zurad::Str("Loader"));
    loader->AddComponent<App::SampleLoadError>();
    Frame();
    Zurad::AssetFileManager::LoadByPath(Zurad::Str("missing/first.png"), m_Engine);
    RunUntil([&] { return ErrorsContaining("gave up") > 0; }, 100);
    const size_t failures = ErrorsContaining("Load failed missing/first.png");
    RunUntil([] { return false; }, 20);
    EXPECT_EQ(ErrorsContaining("gave up loading missing/first.png after 3 retries"), 1u);
    EXPECT_EQ(ErrorsContaining("Load failed missing/first.png"), failures) << "no more tries once given up";

    // A system UI's one-button dialog: its message, the system text of its button.
    auto* root = ri2var::New<RovedEngine::GameObject>(Zurad::Str("SystemUi"));
    auto* dialogObject = ri2var::New<RovedEngine::GameObject>(Zurad::Str("Dialog"));
    auto* dialog = dialogObject->AddComponent<Zurad::Dialog1Button>();
    auto label = [&](const char* name)
    {
        auto* object = ri2var::New<RovedEngine::GameObject>(Zurad::Str(name));
        object->AddComponent<RovedEngine::RectTransform>();
        return object->AddComponent<RovedEngine::UI::Text>();
    };
    dialog->set_Message(label("Message"));
    dialog->set_Caption1(label("Caption"));
    dialogObject->SetActive(false);
    auto* systemUi = root->AddComponent<Zurad::SystemUi>();
    systemUi->set_Dialogs(nullptr, dialog, nullptr, nullptr);

    m_Log.Clear();
    Zurad::AssetFileManager::LoadByPath(Zurad::Str("missing/second.png"), m_Engine);
    ASSERT_TRUE(RunUntil([&] { return dialogObject->get_activeSelf(); }, 100));
    EXPECT_EQ(ri2var::StringToUTF8(dialog->message->get_text()), App::SampleLoadError::kDialogMessage);
    EXPECT_FALSE(loader->get_activeSelf()) << "the component's object steps aside for the dialog";
    EXPECT_EQ(ri2var::StringToUTF8(dialog->caption1->get_text()),
              ri2var::StringToUTF8(Zurad::LanguageSystemTexts::GetText(Zurad::LanguageSystemText::Ok)));
    const size_t failures2 = ErrorsContaining("Load failed missing/second.png");
    RunUntil([] { return false; }, 20);
    EXPECT_EQ(ErrorsContaining("Load failed missing/second.png"), failures2) << "nothing tried while it asks";
    EXPECT_EQ(ErrorsContaining("gave up"), 0u);

    dialog->OnTapButton1();
    EXPECT_FALSE(dialogObject->get_activeSelf());
    ASSERT_TRUE(RunUntil([&] { return dialogObject->get_activeSelf(); }, 100)) << "tried again, failed, asked again";
    EXPECT_GT(ErrorsContaining("Load failed missing/second.png"), failures2);
    RovedEngine::Object::DestroyImmediate(root, false);
}

// The scene switch logs the scene's name, gives the engine the clean-up of a
// scenario's end (the graphics cleared, among the rest) and asks for the
// scene; without an engine it only asks for the scene. A name not in the build
// is the scene manager's error.
TEST_F(StoryHookTest, TheSceneSwitchEndsTheScenarioAndAsksForTheNamedScene)
{
    const struct
    {
        const char* what;
        bool withEngine;
        size_t graphicsClears; // the game's start clears them once
    } cases[] = {
        {"with its engine", true, 2},
        {"with its engine field empty", false, 1},
    };
    Boot({{"Main", std::string(kHeader) + "*Switch\n"
                                          "SendMessageByName\tSwitch\tChangeScene\tNowhere\n"
                                          "Say\t\t\t\t\tA page that waits, so the scenario does not end\n"}});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Log.Clear();
        // Messages go to the story's receiver and the objects under it.
        auto* object = ri2var::New<RovedEngine::GameObject>(Zurad::Str("Switch"));
        object->get_transform()->SetParent(m_Hooks->get_transform());
        auto* sceneSwitch = object->AddComponent<App::ScenarioSceneSwitch>();
        sceneSwitch->engine = c.withEngine ? m_Engine : nullptr;
        m_Engine->StartGame(Zurad::Str("Switch"));
        ASSERT_TRUE(RunUntil([&] { return ErrorsContaining("Scene 'Nowhere'") > 0; }, 20));
        RunUntil([] { return false; }, 10);
        EXPECT_EQ(Logged("Nowhere"), Strings{"Nowhere"});
        EXPECT_EQ(ErrorsContaining("couldn't be loaded because it has not been added to the build settings"), 1u);
        EXPECT_EQ(Logged("[gfx] clear").size(), c.graphicsClears);
        RovedEngine::Object::DestroyImmediate(object, false);
    }
}
