// The ADV views on a canvas over an engine that is not booted: the screen's UI
// manager (status changes, presses on its input area, skip, its save record),
// the message window view (current window only, frozen while the UI is not in
// its default status, icons, read colour), the backlog list newest first and its
// voice wiring, and the selection view (placed choices, the input gate, an
// unknown prefab name).

#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/Engine/AdvSystemSaveData.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Sound/SoundManager.h"
#include "Game/ADV/Views/AdvViews.h"
#include "Managed/Engine/Player/Application.h"
#include "Managed/UI/Controls/Scrollbar.h"
#include "Tests/Game/ADV/AdvTestSupport.h"
#include "Tests/Game/ADV/AudioFakes.h"
#include "Tests/Game/ADV/NovelText/NovelTextTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Zurad;
using MGameObject = RovedEngine::GameObject;
using RovedEngine::Color;
using RovedEngine::RectTransform;
using RovedEngine::UI::PointerEventData;

namespace
{
// The input that the fake calls below report. A button of -1 matches none, so both values at rest
// mean no input.
int32_t gButtonDown = -1;
float gWheel = 0;
bool FakeMouseButtonDown(int32_t button)
{
    return button == gButtonDown;
}
// The axis name is ignored: whichever axis the view asks for gives the wheel value.
float FakeAxis(System::String*)
{
    return gWheel;
}
// Stands in for the platform call, so the view takes its desktop path on whatever machine runs the
// test.
int32_t DesktopPlayer()
{
    return 13;
}

// Puts the engine's parts on one object and the UI on another below the canvas, and boots nothing.
// Tests drive the engine's side by hand: they set the page's status and text length, fill the
// backlog or the selections, and raise the managers' events themselves.
class AdvViewTest : public NovelTextTest
{
protected:
    void SetUp() override
    {
        NovelTextTest::SetUp();
        m_EngineObject = ri2var::New<MGameObject>(Str("Engine"));
        m_Engine = m_EngineObject->AddComponent<AdvEngine>();
        m_Page = m_EngineObject->AddComponent<AdvPageController>();
        m_Config = m_EngineObject->AddComponent<AdvConfig>();
        m_Selection = m_EngineObject->AddComponent<AdvSelectionManager>();
        m_Backlog = m_EngineObject->AddComponent<AdvBacklogManager>();
        // Set before the first frame, so that the engine object starts with its system save data
        // already turned off.
        m_EngineObject->AddComponent<AdvSystemSaveData>()->set_DontUseSystemSaveData(true);

        m_UiObject = Rect("Ui", nullptr);
        m_Ui = m_UiObject->AddComponent<AdvUiViewManager>();
        m_Window = MakeWindow("Window");
        // Lets the components start, which is also when the window view moves under the manager's
        // root. A view that a test adds later needs a frame of its own if the test relies on its
        // start.
        RunFrame();
    }
    // Without a parent the object goes under the canvas root, not the scene root. The item prefabs
    // made this way are therefore live objects of the scene.
    MGameObject* Rect(const char* name, MGameObject* parent)
    {
        auto* object = ri2var::New<MGameObject>(Str(name));
        object->AddComponent<RectTransform>();
        // The false keeps the local position and scale as they are instead of adjusting them to
        // hold the world position.
        object->get_transform()->SetParent(parent != nullptr ? parent->get_transform() : m_CodeRoot()->get_transform(),
                                           false);
        return object;
    }
    // A method despite its prefix. It makes the managed wrapper of the native canvas object on
    // first use and keeps it in m_Root, so that each parentless Rect goes under the same object.
    MGameObject* m_CodeRoot()
    {
        if (m_Root == nullptr)
            m_Root = reinterpret_cast<MGameObject*>(GetOrCreateScriptingWrapper(m_CanvasObject));
        return m_Root;
    }
    // Builds the parts first and hands them over together at the end. The inner Root is what the
    // view is given as its root, apart from the object that carries the view itself.
    AdvMessageWindowView* MakeWindow(const char* name)
    {
        MGameObject* object = Rect(name, m_UiObject);
        MGameObject* root = Rect("Root", object);
        auto* group = root->AddComponent<RovedEngine::CanvasGroup>();
        MGameObject* textObject = Rect("Text", root);
        // The generator is added before the text that works with it; the backlog item below keeps
        // the same order.
        textObject->AddComponent<NovelTextGenerator>();
        auto* text = textObject->AddComponent<NovelText>();
        // The window tests write their texts from the letters a and b alone, the ones this font is
        // made with.
        text->set_font(StaticFont(u"ab"));
        // The trailing underscore keeps the variable apart from the parameter that names the
        // window.
        auto* name_ = Rect("Name", root)->AddComponent<RovedEngine::UI::Text>();
        auto* view = object->AddComponent<AdvMessageWindowView>();
        view->set_Parts(text, name_, root, group);
        return view;
    }
    // A backlog view with its list, item prefab and scroll rect, set as the manager's.
    AdvBacklogView* MakeBacklogView()
    {
        MGameObject* viewObject = Rect("Backlog", m_UiObject);
        MGameObject* content = Rect("Content", viewObject);
        content->AddComponent<VerticalAlignGroup>();
        auto* scroll = viewObject->AddComponent<RovedEngine::UI::ScrollRect>();
        // An object's transform comes back as the base type, while the scroll rect's content has
        // to be a rect transform.
        scroll->set_content(ri2var::Cast<RectTransform>(content->get_transform()));
        auto* list = viewObject->AddComponent<ListView>();
        list->set_ScrollType(1);
        MGameObject* prefab = Rect("Item", nullptr);
        MGameObject* itemText = Rect("Text", prefab);
        itemText->AddComponent<NovelTextGenerator>();
        auto* item = prefab->AddComponent<AdvBacklogItemView>();
        item->set_Parts(itemText->AddComponent<NovelText>(),
                        Rect("Name", prefab)->AddComponent<RovedEngine::UI::Text>(), Rect("Icon", prefab));
        // The button sits on the item's own object; the voice test clicks it through the item
        // view's get_Button.
        prefab->AddComponent<RovedEngine::UI::Button>();
        list->set_ItemPrefab(prefab);
        auto* backlog = viewObject->AddComponent<AdvBacklogView>();
        backlog->set_ListView(list);
        // Until this call the manager has no backlog view and refuses the backlog status, so tests
        // that open the backlog call this helper first.
        m_Ui->set_BacklogView(backlog);
        return backlog;
    }
    PointerEventData* Press(PointerEventData::InputButton button = PointerEventData::InputButton::Left)
    {
        // No event system is passed, as the handlers are called directly; the tests vary nothing
        // but the button.
        auto* data = ri2var::New<PointerEventData>(static_cast<RovedEngine::UI::EventSystem*>(nullptr));
        data->button = button;
        return data;
    }

    MGameObject* m_Root = nullptr;
    MGameObject* m_EngineObject = nullptr;
    AdvEngine* m_Engine = nullptr;
    AdvPageController* m_Page = nullptr;
    AdvConfig* m_Config = nullptr;
    AdvSelectionManager* m_Selection = nullptr;
    AdvBacklogManager* m_Backlog = nullptr;
    MGameObject* m_UiObject = nullptr;
    AdvUiViewManager* m_Ui = nullptr;
    AdvMessageWindowView* m_Window = nullptr;
    LogCapture m_Log;
};

// ---- UI manager ----

TEST_F(AdvViewTest, SettingTheCurrentStatusReopensNothingButOpenDoes)
{
    AdvMessageWindowViewManager* windows = m_Ui->get_MessageWindowViewManager();
    // MakeWindow put the view under the UI object, so this parent shows that the manager took it
    // over during the frame in SetUp.
    EXPECT_EQ(m_Window->get_transform()->get_parent(), windows->get_transform()) << "the views moved under the root";
    windows->Close();
    // The status is Default already, so the setter has no change to act on and leaves the closed
    // windows closed. Open has no such check.
    m_Ui->set_Status(AdvUiStatus::Default);
    EXPECT_FALSE(windows->get_gameObject()->get_activeSelf());
    m_Ui->Open();
    EXPECT_TRUE(windows->get_gameObject()->get_activeSelf());
    // The fixture made no backlog view. Entering the status anyway would leave the screen in a
    // state with nothing to close it.
    m_Ui->set_Status(AdvUiStatus::Backlog);
    EXPECT_EQ(m_Ui->get_Status(), AdvUiStatus::Default) << "no backlog view, no backlog status";
}

TEST_F(AdvViewTest, APressBringsAHiddenWindowBackAndEndsSkippingWithoutAdvancing)
{
    m_Ui->Open();
    m_Ui->set_Status(AdvUiStatus::HideMessageWindow);
    EXPECT_FALSE(m_Ui->get_MessageWindowViewManager()->get_gameObject()->get_activeSelf());
    m_Ui->OnPointerDown(Press(PointerEventData::InputButton::Right));
    EXPECT_EQ(m_Ui->get_Status(), AdvUiStatus::HideMessageWindow) << "only the left button counts";
    // One press does one thing. This one is used up by bringing the window back, so the player
    // does not skip text that was hidden.
    m_Ui->OnPointerDown(Press());
    EXPECT_EQ(m_Ui->get_Status(), AdvUiStatus::Default);
    EXPECT_FALSE(m_Ui->get_IsInputPressed()) << "the text does not advance";

    // Again the press is used up, this time by ending the skip. Only the next one, with nothing
    // left to undo, counts as input for the text.
    m_Config->set_IsSkip(true);
    m_Ui->OnPointerDown(Press());
    EXPECT_FALSE(m_Config->get_IsSkip());
    EXPECT_FALSE(m_Ui->get_IsInputPressed());
    m_Ui->OnPointerDown(Press());
    EXPECT_TRUE(m_Ui->get_IsInputPressed());
    EXPECT_NE(m_Ui->get_PointerDownData(), nullptr);
}

TEST_F(AdvViewTest, TheSaveRecordIsVersionZeroThenTheTwoFlagsAndAnotherVersionKeepsThem)
{
    // Turns both saved flags on, so that the record ends in 1, 1 after its four version bytes.
    m_Ui->HideMenuButton();
    m_Ui->ShowMessageWindow();
    EXPECT_EQ(AdvTests::ToVector(BinaryBufferUtil::ToBuffer([&](BinaryWriter* w) { m_Ui->OnWrite(w); })),
              (std::vector<uint8_t>{0, 0, 0, 0, 1, 1}));
    m_Ui->OnClear();
    EXPECT_FALSE(m_Ui->get_IsHideMenuButton());
    // The flags differ here, which fixes their order: the first byte is the hidden menu button,
    // the second the active page text.
    BinaryBufferUtil::ReadBuffer(AdvTests::Bytes(std::vector<uint8_t>{0, 0, 0, 0, 0, 1}),
                                 [&](BinaryReader* r) { m_Ui->OnRead(r); });
    EXPECT_FALSE(m_Ui->get_IsHideMenuButton());
    EXPECT_TRUE(m_Ui->get_IsPageTextActive());
    // Version 1, with the lowest byte first, and both flags the opposite of the current ones.
    // Reading on past the unknown version would turn the two checks below around.
    BinaryBufferUtil::ReadBuffer(AdvTests::Bytes(std::vector<uint8_t>{1, 0, 0, 0, 1, 0}),
                                 [&](BinaryReader* r) { m_Ui->OnRead(r); });
    EXPECT_TRUE(m_Log.Contains("UnknownVersion"));
    EXPECT_FALSE(m_Ui->get_IsHideMenuButton()) << "the flags keep their values";
    EXPECT_TRUE(m_Ui->get_IsPageTextActive());
}

// ---- Message window ----

TEST_F(AdvViewTest, OnlyTheCurrentWindowFollowsThePageAndOnlyInTheDefaultStatus)
{
    m_Ui->Open();
    m_Ui->ShowMessageWindow();
    m_Window->get_Text()->set_text(Str("abababab"));
    m_Page->set_CurrentTextLength(3);
    RunFrame();
    // The page is at 3 and the status is right, so being not current is all that holds the view at
    // 0.
    EXPECT_EQ(m_Window->get_Text()->get_LengthOfView(), 0) << "not current";
    m_Window->OnChangeCurrent(true);
    RunFrame();
    EXPECT_EQ(m_Window->get_Text()->get_LengthOfView(), 3);

    m_Ui->HideMessageWindow();
    m_Ui->set_Status(AdvUiStatus::HideMessageWindow);
    // The page moves on to 6 while the window is hidden. The view has to stay at the 3 it last
    // showed rather than follow unseen.
    m_Page->set_CurrentTextLength(6);
    RunFrame();
    EXPECT_EQ(m_Window->get_Text()->get_LengthOfView(), 3) << "frozen while hidden";
}

TEST_F(AdvViewTest, ALonePageEndIconAlsoShowsInsideThePageAndSitsAtTheTextEnd)
{
    m_Ui->Open();
    m_Ui->ShowMessageWindow();
    m_Window->OnChangeCurrent(true);
    m_Window->get_Text()->set_text(Str("abab"));
    // The icon is a child of the text, so its local position and the text's end position are in
    // the same space and can be compared directly.
    MGameObject* icon = Rect("PageEnd", m_Window->get_Text()->get_gameObject());
    // The first argument is the icon for a wait inside the page, the second the one for the page
    // end. With the first missing, the second stands in for it.
    m_Window->set_Icons(nullptr, icon);
    m_Page->set_CurrentTextLength(2);
    m_Page->SetStatus(AdvPageStatus::WaitInputInPage);
    RunFrame();
    RenderCanvases(); // the text's layout, which the next frame's icon follows
    // The first frame passes on the length and status, but the end position is known only after
    // the layout. This second frame moves the icon there.
    RunFrame();
    EXPECT_TRUE(icon->get_activeSelf());
    const RovedEngine::Vector3 at = icon->get_transform()->get_localPosition();
    const RovedEngine::Vector3 end = m_Window->get_Text()->get_CurrentEndPosition();
    EXPECT_TRUE(RovedEngine::Vector3::op_Equality(at, end)) << at.x << "," << at.y << " vs " << end.x << "," << end.y;
    // While characters are still being sent there is nothing to wait for, so the icon goes away
    // again.
    m_Page->SetStatus(AdvPageStatus::SendChar);
    RunFrame();
    EXPECT_FALSE(icon->get_activeSelf());

    // The same wait as before, now with both icons set: the next icon takes over and the page-end
    // icon no longer stands in.
    MGameObject* next = Rect("Next", m_Window->get_Text()->get_gameObject());
    m_Window->set_Icons(next, icon);
    m_Page->SetStatus(AdvPageStatus::WaitInputInPage);
    RunFrame();
    EXPECT_TRUE(next->get_activeSelf());
    EXPECT_FALSE(icon->get_activeSelf()) << "with a next icon the page-end icon waits for the page end";
}

TEST_F(AdvViewTest, ReadColourModeZeroKeepsTheScenesColour)
{
    // Red tells a kept colour from a replaced one: white, for example, would give a green of 1
    // where 0 is expected.
    m_Window->get_Text()->set_color(Color{1, 0, 0, 1});
    RunFrame();
    auto* window = ri2var::New<AdvMessageWindow>(ri2var::As<IAdvMessageWindow>(m_Window));
    // Called directly, with the window object wrapped around the view, so no page has to be run to
    // change the text.
    m_Window->OnTextChanged(window);
    const Color color = m_Window->get_Text()->get_color();
    EXPECT_FLOAT_EQ(color.g, 0.0f);
    EXPECT_FLOAT_EQ(color.r, 1.0f);
}

// ---- Backlog and selection ----

TEST_F(AdvViewTest, TheBacklogShowsTheNewestEntryFirst)
{
    AdvBacklogView* backlog = MakeBacklogView();
    ListView* list = backlog->listView.Get();
    MGameObject* viewObject = backlog->get_gameObject();
    // The entries are empty, as the test compares them by identity alone.
    for (int i = 0; i < 3; ++i)
        m_Backlog->get_Backlogs()->Add(ri2var::New<AdvBacklogEntry>());

    // Changing the status is what opens the view and builds its list, so the entries have to be in
    // the manager before it.
    m_Ui->set_Status(AdvUiStatus::Backlog);
    EXPECT_EQ(m_Ui->get_Status(), AdvUiStatus::Backlog);
    ASSERT_EQ(list->get_Items()->get_Count(), 3);
    auto first = list->get_Items()->get_Item(0)->GetComponent<AdvBacklogItemView>();
    // With three entries, list item 0 shows entry 2: the list runs from the end of the backlog to
    // its start.
    EXPECT_EQ(first->get_Data(), m_Backlog->get_Backlogs()->get_Item(2));
    // Back is called on the view, yet the manager's status has to follow. Otherwise the screen
    // would stay in the backlog status with the view already hidden.
    backlog->Back();
    EXPECT_EQ(m_Ui->get_Status(), AdvUiStatus::Default);
    EXPECT_FALSE(viewObject->get_activeSelf());
}

// A single voice replays from the item's button; with two, each voiced passage
// replays its own file as its own speaker's voice, and the button does nothing.
TEST_F(AdvViewTest, BacklogVoicesReplayFromTheButtonOrTheirOwnSoundSpan)
{
    auto* sounds = ri2var::New<MGameObject>(Str("Sound"))->AddComponent<SoundManager>();
    auto* system = ri2var::New<AdvTests::FakeSoundSystem>();
    sounds->set_System(system);
    // The voices are not in any folder: a failed load takes the dummy sound at once.
    AssetFileDummySettings* dummies = AssetFileManager::GetInstance()->get_DummySettings();
    // The failed load is expected in this test, so the dummy is switched on and its error log off.
    dummies->_isUseDummy = true;
    dummies->_isOutPutErrorLog = false;
    dummies->_sound = ri2var::New<AdvTests::FakeAudioClip>(Str("dummy"), 10, 1, 44100);
    AdvBacklogView* backlog = MakeBacklogView();
    // Makes one backlog entry with a passage for each pair of speaker and voice file. The
    // speaker's name serves as both label and shown name, so a replay can be matched to it.
    auto entry = [](std::vector<std::pair<const char*, const char*>> speakersAndVoices)
    {
        auto* made = ri2var::New<AdvBacklogEntry>();
        for (const auto& [speaker, voice] : speakersAndVoices)
        {
            auto* data = ri2var::New<AdvBacklogDataInPage>();
            data->set_LogText(Str("Words"));
            data->set_CharacterLabel(Str(speaker));
            data->set_CharacterNameText(Str(speaker));
            data->set_VoiceFileName(Str(voice));
            made->get_DataList()->Add(data);
        }
        return made;
    };
    // This entry has two passages but one voice, since the crowd's has no file. What counts for
    // the button is the number of voices, not of passages.
    m_Backlog->get_Backlogs()->Add(entry({{"Hero", "voice/one"}, {"Crowd", ""}}));
    m_Backlog->get_Backlogs()->Add(entry({{"Hero", "voice/a"}, {"Heroine", "voice/b"}}));
    m_Ui->set_Status(AdvUiStatus::Backlog);
    ListView* list = backlog->listView.Get();
    ASSERT_EQ(list->get_Items()->get_Count(), 2);
    // The newest entry comes first, so the two-voice entry, added last, is item 0.
    auto twoVoices = list->get_Items()->get_Item(0)->GetComponent<AdvBacklogItemView>();
    auto oneVoice = list->get_Items()->get_Item(1)->GetComponent<AdvBacklogItemView>();

    // The replay waits for its file to load: what played after a few frames.
    auto played = [&]
    {
        // Stops at the first frame in which the fake system was given a file. When nothing plays,
        // all twenty frames run before the answer is "nothing".
        for (int frame = 0; frame < 20 && system->_playedFile == nullptr; ++frame)
            RunFrame();
        std::string what = system->_playedFile == nullptr
                               ? "nothing"
                               : Utf8(system->_playedFile->get_FileName()) + " as " +
                                     Utf8(sounds->get_VoiceCharacterLabel()) + " in " + Utf8(system->_playedGroup);
        // Cleared so that the next call reports a new play and not this one again.
        system->_playedFile = nullptr;
        return what;
    };
    oneVoice->get_Button()->get_onClick()->Invoke();
    EXPECT_EQ(played(), "voice/one as Hero in " + Utf8(SoundManager::VoiceGroupName()));
    EXPECT_EQ(oneVoice->get_Text()->get_gameObject()->GetComponent<NovelTextEventTrigger>().Get(), nullptr)
        << "its passages are not clickable";

    twoVoices->get_Button()->get_onClick()->Invoke();
    // With two voices the button could not tell which one is meant, so it leaves the replay to the
    // passages.
    EXPECT_EQ(played(), "nothing");
    // The prefab was made without this trigger, so finding it shows that the item view added it
    // for an entry with several voices.
    auto trigger = twoVoices->get_Text()->get_gameObject()->GetComponent<NovelTextEventTrigger>();
    ASSERT_NE(trigger.Get(), nullptr);
    // A click area made by hand in place of a real click on the laid-out text. The kind and the
    // argument, here the voice file, are what the cases vary.
    auto span = [&](TextEventType kind, const char* argument)
    { return ri2var::New<NovelTextClickArea>(twoVoices->get_Text(), int32_t(kind), Str(argument), nullptr); };
    // The file is a valid one of this entry, so its kind alone keeps it from playing.
    trigger->get_OnClick()->Invoke(span(TextEventType::CustomA, "voice/a"));
    EXPECT_EQ(played(), "nothing") << "only sound spans replay";
    // The second passage goes first: taking the entry's first speaker for every voice would report
    // Hero here.
    trigger->get_OnClick()->Invoke(span(TextEventType::Sound, "voice/b"));
    EXPECT_EQ(played(), "voice/b as Heroine in " + Utf8(SoundManager::VoiceGroupName()));
    trigger->get_OnClick()->Invoke(span(TextEventType::Sound, "voice/a"));
    EXPECT_EQ(played(), "voice/a as Hero in " + Utf8(SoundManager::VoiceGroupName()));
    // The managers register themselves in statics. These are cleared so that the next test does
    // not pick up objects that belonged to this one.
    SoundManager::s_Instance = nullptr;
    AssetFileManager::s_Instance = nullptr;
}

// On a desktop a right click closes the open backlog; a wheel turned down closes
// it only when the view is set to, and only with its scrollbar at the bottom.
TEST_F(AdvViewTest, ARightClickOrAWheelDownAtTheBottomClosesTheBacklog)
{
    AdvBacklogView* backlog = MakeBacklogView();
    auto* bar = Rect("Scrollbar", backlog->get_gameObject())->AddComponent<RovedEngine::UI::Scrollbar>();
    backlog->listView->get_ScrollRect()->set_verticalScrollbar(bar);
    // The input and platform calls go through replaceable cells. They are process-wide, so the end
    // of the test sets them back to null.
    RovedEngine::InputCalls::GetMouseButtonDown.cell = &FakeMouseButtonDown;
    RovedEngine::InputCalls::GetAxis.cell = &FakeAxis;
    RovedEngine::ApplicationCalls::get_platform.cell = &DesktopPlayer;
    // The input lasts for exactly one frame and then goes back to rest, so that the status changes
    // between the cases see no click or wheel.
    const auto frameWith = [&](int32_t button, float wheel) {
        gButtonDown = button;
        gWheel = wheel;
        RunFrame();
        gButtonDown = -1;
        gWheel = 0;
    };
    struct Case
    {
        const char* what;
        bool closeOnWheel;
        float barValue;
        int32_t button;
        float wheel;
        bool closes;
    };
    // Button 1 is the right one, 0 the left and -1 none; a wheel of -1 is downward. The bar is at
    // the bottom at 0, so 0.5 is still above it. The right click closes with the bar at 1, as it
    // does not depend on the scroll position.
    for (const Case& c : {Case{"right click", false, 1, 1, 0, true}, Case{"left click", false, 1, 0, 0, false},
                          Case{"wheel down, not set to", false, 0, -1, -1, false},
                          Case{"wheel down above the bottom", true, 0.5f, -1, -1, false},
                          Case{"wheel down at the bottom", true, 0, -1, -1, true},
                          Case{"wheel up at the bottom", true, 0, -1, 1, false}})
    {
        SCOPED_TRACE(c.what);
        backlog->closeOnWheelDownAtBottom = c.closeOnWheel;
        m_Ui->set_Status(AdvUiStatus::Backlog);
        // Set once the backlog is open, directly before the frame that reads it, so that building
        // the list cannot change the value in between.
        bar->set_value(c.barValue);
        frameWith(c.button, c.wheel);
        EXPECT_EQ(m_Ui->get_Status(), c.closes ? AdvUiStatus::Default : AdvUiStatus::Backlog);
        // Also closes the backlog after the cases that leave it open, so each case starts with a
        // real change into the backlog status.
        m_Ui->set_Status(AdvUiStatus::Default);
    }
    RovedEngine::InputCalls::GetMouseButtonDown.cell = nullptr;
    RovedEngine::InputCalls::GetAxis.cell = nullptr;
    RovedEngine::ApplicationCalls::get_platform.cell = nullptr;
}

// Damaged data can leave the backlog view without its list, or a message window
// view without its text: closing the one and starting the other raise
// NullReferenceException instead of calling through null.
TEST_F(AdvViewTest, ViewsWithoutTheirListOrTextFailWithNullReferenceException)
{
    auto* backlog = Rect("Backlog", m_UiObject)->AddComponent<AdvBacklogView>();
    EXPECT_THROW(backlog->Close(), ri2var::Ri2VarExceptionWrapper);
    auto* window = Rect("Bare window", m_UiObject)->AddComponent<AdvMessageWindowView>();
    // Start is called by hand so that the exception reaches the check instead of being raised
    // somewhere inside a frame.
    EXPECT_THROW(window->Start(), ri2var::Ri2VarExceptionWrapper);
}

// Damaged data can leave a list without its scroll rect, or a novel text on an
// object whose rect transform is gone: what reaches them raises
// NullReferenceException instead of calling through null.
TEST_F(AdvViewTest, AListWithoutItsScrollRectOrATextWithoutItsRectRaisesNullReferenceException)
{
    auto* list = Rect("List", m_UiObject)->AddComponent<ListView>();
    // The list's object has no scroll rect, and clearing reaches for it even though there are no
    // items to remove.
    EXPECT_THROW(list->ClearItems(), ri2var::Ri2VarExceptionWrapper);

    // Attached as a loaded file holds them: adding the text from code would bring
    // the rect transform it requires.
    GameObject& plain = MakeObject("Plain");
    auto* generator = Add<NovelTextGenerator>(plain);
    auto* text = Add<NovelText>(plain);
    text->set_font(DynamicFont());
    // Marks everything as changed, so that Refresh has work to do and gets as far as the missing
    // rect transform.
    generator->SetAllDirty();
    EXPECT_THROW(generator->Refresh(), ri2var::Ri2VarExceptionWrapper);
}

TEST_F(AdvViewTest, ChoicesArePlacedOrListedGatedUntilTheWaitAndAnUnknownPrefabFallsBack)
{
    MGameObject* viewObject = Rect("Selection", m_UiObject);
    auto* view = viewObject->AddComponent<AdvSelectionView>();
    MGameObject* prefab = Rect("Button", nullptr);
    auto* item = prefab->AddComponent<AdvSelectionItemView>();
    item->set_Text(Rect("Label", prefab)->AddComponent<RovedEngine::UI::Text>());
    prefab->AddComponent<RovedEngine::UI::Button>();
    // The only prefab, and its name is "Button". A choice that asks for another name therefore has
    // nothing to match.
    view->get_PrefabList()->Add(prefab);
    RunFrame(); // the view subscribes as it starts
    // Asks for a prefab that is not in the list and gives no position, so it takes the fallback
    // button and is listed.
    m_Selection->get_Selections()->Add(ri2var::New<AdvSelection>(Str("*A"), Str("First"), nullptr, Str("Missing"),
                                                                 System::Nullable<float>{}, System::Nullable<float>{},
                                                                 nullptr));
    // Names no prefab but has both coordinates, so it is placed at (40, -20) instead of being
    // listed.
    m_Selection->get_Selections()->Add(ri2var::New<AdvSelection>(Str("*B"), Str("Second"), nullptr, nullptr,
                                                                 System::Nullable<float>{true, 40.0f},
                                                                 System::Nullable<float>{true, -20.0f}, nullptr));
    m_Selection->get_OnBeginShow()->Invoke(m_Selection);
    // Both choices got a button. Dropping the one with the unknown prefab name would leave the
    // player without one of the answers, so the name is just logged.
    ASSERT_EQ(view->get_Items()->get_Count(), 2);
    EXPECT_TRUE(m_Log.Contains("no button prefab is named Missing"));
    MGameObject* placed = view->get_Items()->get_Item(1);
    // A placed choice hangs directly under the view, so its coordinates are the view's own.
    EXPECT_EQ(placed->get_transform()->get_parent(), view->get_transform());
    EXPECT_FLOAT_EQ(placed->get_transform()->get_localPosition().x, 40.0f);
    EXPECT_FLOAT_EQ(placed->get_transform()->get_localPosition().y, -20.0f);
    EXPECT_EQ(Utf8(view->get_Items()->get_Item(0)->GetComponent<AdvSelectionItemView>()->get_Text()->get_text()),
              "First");
    EXPECT_FALSE(view->get_CanvasGroup()->get_interactable()) << "a click before the wait reaches nothing";
    // The buttons exist from the start of the show, but the canvas group lets clicks through only
    // from this event on.
    m_Selection->get_OnBeginWaitInput()->Invoke(m_Selection);
    EXPECT_TRUE(view->get_CanvasGroup()->get_interactable());
    m_Selection->get_OnClear()->Invoke(m_Selection);
    // Clearing removes the listed and the placed button alike, so the next selection starts from
    // an empty view.
    EXPECT_EQ(view->get_Items()->get_Count(), 0);
}
} // namespace
