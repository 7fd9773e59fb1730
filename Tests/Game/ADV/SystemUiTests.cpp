// The system UI: dialogs by button count, the latest Open's callbacks only, the
// quit confirmation on Escape (not while it shows, not during a movie), the
// counted indicator, one instance per scene.

#include "Game/ADV/Data/UiInputHelper.h"
#include "Game/ADV/Data/WrapperMoviePlayer.h"
#include "Game/ADV/UILib/SystemUi.h"
#include "Managed/Engine/Input.h"
#include "Tests/Game/ADV/UiLibTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zurad;
using RovedEngine::EventCallback;

namespace
{
// Runs a SystemUi with four dialogs and an indicator built in code, and checks what its calls and
// the Escape key show, hide and call back. SetUp builds the objects anew for each test, and
// TearDown clears the statics that would otherwise outlive them. Button callbacks append a word to
// gTaps, so a test reads from that list which callback ran and how often. Key input comes from
// gKeyDown through FakeKeyDown, and a press takes effect when RunFrame lets the components poll
// it.
std::vector<std::string> gTaps;
void First()
{
    gTaps.push_back("first");
}
void Second()
{
    gTaps.push_back("second");
}
void Third()
{
    gTaps.push_back("third");
}
// The one key reported as down; -1 stands for no key.
int32_t gKeyDown = -1;
bool FakeKeyDown(int32_t key)
{
    return key == gKeyDown;
}

class SystemUiTest : public UiLibTest
{
protected:
    void SetUp() override
    {
        UiLibTest::SetUp();
        gTaps.clear();
        // Key polling is routed to the fake before the first frame runs, so no real keyboard state
        // reaches the tests.
        RovedEngine::InputCalls::GetKeyDownInt.cell = &FakeKeyDown;
        // Must be cleared before the component is added: a SystemUi that finds another instance in
        // charge removes itself.
        SystemUi::s_Instance = nullptr;
        RovedEngine::GameObject* root = RectObject("SystemUi", CodeCanvas()->get_gameObject());
        m_Quit = MakeDialog<Dialog2Button>("Quit", root);
        m_One = MakeDialog<Dialog1Button>("One", root);
        m_Two = MakeDialog<Dialog2Button>("Two", root);
        m_Three = MakeDialog<Dialog3Button>("Three", root);
        m_Ui = root->AddComponent<SystemUi>();
        m_Ui->set_Dialogs(m_Quit, m_One, m_Two, m_Three);
        RovedEngine::GameObject* indicator = RectObject("Indicator", root);
        m_Indicator = indicator->AddComponent<IndicatorIcon>();
        m_Indicator->set_Icon(RectObject("Icon", indicator));
        // Starts hidden, so an indicator seen as showing was switched on by StartIndicator.
        indicator->SetActive(false);
        m_Ui->set_Indicator(m_Indicator);
        RunFrame();
    }
    void TearDown() override
    {
        // The statics hold objects of this test's scene, so they are dropped before the base class
        // tears down.
        SystemUi::s_Instance = nullptr;
        AdvSystemDialogs::Install(nullptr);
        RovedEngine::InputCalls::GetKeyDownInt.cell = nullptr;
        UiLibTest::TearDown();
    }
    RovedEngine::UI::Text* Label(const char* name, RovedEngine::GameObject* parent)
    {
        return RectObject(name, parent)->AddComponent<RovedEngine::UI::Text>();
    }
    // Builds a dialog with as many captions as its type has buttons. A type counts as its own base
    // in is_base_of_v, so Dialog2Button gets Caption2, while for Dialog1Button that branch is
    // discarded and set_Caption2 need not exist.
    template <typename Dialog> Dialog* MakeDialog(const char* name, RovedEngine::GameObject* parent)
    {
        RovedEngine::GameObject* object = RectObject(name, parent);
        auto* dialog = object->AddComponent<Dialog>();
        dialog->set_Message(Label("Message", object));
        dialog->set_Caption1(Label("Caption1", object));
        if constexpr (std::is_base_of_v<Dialog2Button, Dialog>)
            dialog->set_Caption2(Label("Caption2", object));
        if constexpr (std::is_base_of_v<Dialog3Button, Dialog>)
            dialog->set_Caption3(Label("Caption3", object));
        object->SetActive(false);
        return dialog;
    }
    // MakeDelegate takes the function as a template argument, which must be known at compile time,
    // so the runtime pointer is matched against the known functions. Whatever is neither First nor
    // Second becomes Third; a new tap function needs its own branch here.
    static EventCallback* Callback(void (*fn)())
    {
        if (fn == &First)
            return ri2var::MakeDelegate<EventCallback, &First>();
        if (fn == &Second)
            return ri2var::MakeDelegate<EventCallback, &Second>();
        return ri2var::MakeDelegate<EventCallback, &Third>();
    }
    // Reads the object's own active flag, which ignores whether its parents are active.
    static bool Shown(RovedEngine::MonoBehaviour* dialog) { return dialog->get_gameObject()->get_activeSelf(); }
    // One frame with the key down and one with it up, so each call counts as a single press and
    // leaves no key held for the next step.
    void PressEscape()
    {
        gKeyDown = UiInputHelper::kEscapeKey;
        RunFrame();
        gKeyDown = -1;
        RunFrame();
    }

    SystemUi* m_Ui = nullptr;
    Dialog2Button* m_Quit = nullptr;
    Dialog1Button* m_One = nullptr;
    Dialog2Button* m_Two = nullptr;
    Dialog3Button* m_Three = nullptr;
    IndicatorIcon* m_Indicator = nullptr;
};

TEST_F(SystemUiTest, DialogsOpenByButtonCountAndTheirButtonsCallTheLatestOpensCallbacksOnly)
{
    auto* buttons = ri2var::New<DialogButtonList>();
    buttons->Add(ri2var::New<DialogButtonInfo>(Str("A"), Callback(&First)));
    m_Ui->OpenDialog(Str("one"), buttons);
    EXPECT_TRUE(Shown(m_One));
    m_One->OnTapButton1();
    EXPECT_FALSE(Shown(m_One));
    EXPECT_EQ(gTaps, std::vector<std::string>{"first"});

    gTaps.clear();
    m_Ui->OpenDialog2Button(Str("twice"), Str("A"), Str("B"), Callback(&First), Callback(&Second));
    // Opened again before any tap: the single "third" below shows that the first pair of callbacks
    // was replaced, not queued.
    m_Ui->OpenDialog2Button(Str("twice"), Str("A"), Str("B"), Callback(&Third), Callback(&Third));
    m_Two->OnTapButton1();
    EXPECT_EQ(gTaps, std::vector<std::string>{"third"});

    // The list still holds its entry from the first dialog, so three more make four, a count that
    // has no dialog.
    for (int i = 0; i < 3; ++i)
        buttons->Add(ri2var::New<DialogButtonInfo>(Str("B"), Callback(&Second)));
    m_Ui->OpenDialog(Str("four"), buttons);
    EXPECT_FALSE(Shown(m_One) || Shown(m_Two) || Shown(m_Three));
    EXPECT_TRUE(m_Log.Contains("not 4"));
}

TEST_F(SystemUiTest, EscapeAsksOnceWhileTheQuestionShowsAndNeverDuringAMovie)
{
    PressEscape();
    EXPECT_TRUE(Shown(m_Quit));
    EXPECT_FALSE(m_Ui->get_EnableEscapeQuit());
    // Hides the object without answering the question. Escape must stay blocked, which shows that
    // the block hangs on the enable flag and not on the dialog being visible.
    m_Quit->get_gameObject()->SetActive(false);
    PressEscape();
    EXPECT_FALSE(Shown(m_Quit)) << "no second question while one is open";
    m_Ui->OnQuitCancelled();
    PressEscape();
    EXPECT_TRUE(Shown(m_Quit)) << "after cancel Escape asks again";
    // The second button is the cancelling one: tapping it turns Escape back on, as the direct
    // OnQuitCancelled call did.
    m_Quit->OnTapButton2();
    EXPECT_TRUE(m_Ui->get_EnableEscapeQuit());

    RovedEngine::GameObject* movie = ri2var::New<RovedEngine::GameObject>(Str("Movie"));
    movie->AddComponent<WrapperMoviePlayer>();
    // Set by hand, so the player counts as playing without a movie being loaded.
    WrapperMoviePlayer::s_IsPlaying = true;
    PressEscape();
    EXPECT_FALSE(Shown(m_Quit)) << "a movie is never interrupted";
    WrapperMoviePlayer::Cancel();
    EXPECT_FALSE(WrapperMoviePlayer::get_IsPlaying()) << "cancel stops the movie";
    PressEscape();
    EXPECT_TRUE(Shown(m_Quit));
    WrapperMoviePlayer::s_Instance = nullptr;
}

TEST_F(SystemUiTest, TheIndicatorStaysOnUntilItsLastRequesterStopsIt)
{
    System::Object* first = ri2var::New<System::Object>();
    System::Object* second = ri2var::New<System::Object>();
    m_Ui->StartIndicator(first);
    // Requesters are counted, not calls: first, first, second makes two. Stopping first leaves
    // one, the stranger's stop still leaves one, and stopping second leaves none, which hides the
    // icon.
    m_Ui->StartIndicator(first);
    m_Ui->StartIndicator(second);
    EXPECT_TRUE(m_Indicator->get_IsShowing());
    m_Ui->StopIndicator(first);
    EXPECT_TRUE(m_Indicator->get_IsShowing()) << "one stop ends the twice-started request";
    m_Ui->StopIndicator(ri2var::New<System::Object>());
    EXPECT_TRUE(m_Indicator->get_IsShowing()) << "a stranger's stop changes nothing";
    m_Ui->StopIndicator(second);
    EXPECT_FALSE(m_Indicator->get_IsShowing());
    EXPECT_FALSE(m_Indicator->get_gameObject()->get_activeSelf());
    m_Ui->StopIndicator(second); // harmless
}

TEST_F(SystemUiTest, ASecondSystemUiRemovesItselfAndTheFirstStaysInCharge)
{
    // This one is given no dialogs, unlike the fixture's, and is added while m_Ui is already the
    // instance.
    auto* second = ri2var::New<RovedEngine::GameObject>(Str("Second"))->AddComponent<SystemUi>();
    (void)second;
    RunFrame();
    EXPECT_EQ(SystemUi::get_Instance(), m_Ui);
    EXPECT_EQ(m_Log.CountContaining("SystemDialogMissing"), 1u);
    ASSERT_NE(AdvSystemDialogs::get_Instance(), nullptr) << "the asset files reach the dialogs";
}
} // namespace
