// The page controller's reveal and waits, driven by the test text command's
// records in the headless scene, with frames of a fixed length.

#include "Game/ADV/Scenario/AdvScenarioData.h"
#include "Tests/Game/ADV/EngineHarness.h"

using namespace Zurad;
using namespace EngineHarness;

namespace
{
// The sheet has no header row. The text cell follows five tabs and the page control cell four, so
// "2.5" and "InputBr" are page control values. Moving a tab changes which cell a value lands in.
constexpr const char* kPageSheet = "*Plain\n"
                                   "Say\t\t\t\t\tabcdef\n"
                                   "*AllFast\n"
                                   "Say\t\t\t\t\t<speed=0>abcdef</speed>\n"
                                   "*Slow\n"
                                   "Say\t\t\t\t\t<speed=0.5>abcdef</speed>\n"
                                   "*Timed\n"
                                   "Say\t\t\t\t2.5\tWaits by itself\n"
                                   "*TwoTexts\n"
                                   "Say\t\t\t\tInputBr\tabc\n"
                                   "Say\t\t\t\t\tde\n";

class PageControllerTest : public AdvEngineScene
{
protected:
    void SetUp() override
    {
        AdvEngineScene::SetUp();
        Boot({{"Main", kPageSheet}});
    }
    // Begins the label's first page and shows its index-th text.
    void ShowText(const char* label, int32_t index = 0, bool beginPage = true)
    {
        // The label is looked up without its asterisk and the result is used unchecked, so it must
        // name a label in the sheet.
        AdvScenarioPageData* page = m_Data->FindScenarioLabelData(Str(label))->GetPageData(0);
        // Passing false keeps the page and the text already shown, which a second text needs in
        // order to continue from it.
        if (beginPage)
            m_Page->BeginPage(page);
        m_Page->SetTextCommand(page->get_TextDataList()->get_Item(index));
    }
    AdvPageStatus Status() { return m_Page->get_Status(); }
};

TEST_F(PageControllerTest, ATextIsShownAtOnceOnlyWhenNothingAsksForAReveal)
{
    struct Case
    {
        const char* label;
        float messageSpeed; // 1: no time per character
        bool atOnce;
    };
    const Case cases[] = {
        {"Plain", 1.0f, true},   // no time per character
        {"AllFast", 0.0f, true}, // every character at speed 0
        {"Plain", 0.0f, false},  // the configured time
        {"Slow", 1.0f, false},   // a speed tag never takes the zero-time shortcut
    };
    for (const Case& c : cases)
    {
        // Set before the text is shown, because the checks follow with no frame in between.
        m_Config->set_TextSpeed(c.messageSpeed);
        ShowText(c.label);
        // SendChar is the status of a running reveal. A text shown at once has already moved past
        // it and has all six characters.
        EXPECT_EQ(Status() != AdvPageStatus::SendChar, c.atOnce) << c.label << " " << c.messageSpeed;
        EXPECT_EQ(m_Page->get_CurrentTextLength() == 6, c.atOnce) << c.label << " " << c.messageSpeed;
        m_Page->EndPage();
    }
}

TEST_F(PageControllerTest, ATapFinishesTheRevealUnlessTheCharacterHasItsOwnSpeed)
{
    struct Case
    {
        const char* label;
        bool finished;
    };
    for (const Case& c : {Case{"Plain", true}, Case{"Slow", false}})
    {
        // At this speed "Plain" is revealed over time, so there is still a reveal for the tap to
        // finish.
        m_Config->set_TextSpeed(0.0f);
        ShowText(c.label);
        m_Ui->OnTapMessageArea();
        Frame(0.05);
        EXPECT_EQ(Status() == AdvPageStatus::WaitInputPageEnd, c.finished) << c.label;
        EXPECT_EQ(m_Page->get_CurrentTextLength() == 6, c.finished) << c.label;
        m_Page->EndPage();
    }
}

TEST_F(PageControllerTest, AWaitTimeInThePageControlCellAdvancesByItself)
{
    // The text appears at once, so the 2.5 s wait begins straight away. After 20 frames of 0.1 s
    // it has run 2.0 s and the page still stands; ten more make 3.0 s, and the page ends without a
    // tap.
    m_Config->set_TextSpeed(1.0f);
    ShowText("Timed");
    ASSERT_EQ(Status(), AdvPageStatus::WaitInputPageEnd);
    for (int frame = 0; frame < 20; ++frame) // 2 s
        Frame(0.1);
    EXPECT_EQ(Status(), AdvPageStatus::WaitInputPageEnd);
    for (int frame = 0; frame < 10; ++frame)
        Frame(0.1);
    EXPECT_EQ(Status(), AdvPageStatus::None);
}

TEST_F(PageControllerTest, AutoModeHoldsThePageWhileTheVoicePlays)
{
    m_Config->set_TextSpeed(1.0f);
    m_Config->set_IsAuto(true);
    // Ten frames of 0.5 s pass with the voice on and the page stays. Once the voice is off, a
    // single frame ends it, so the voice alone was holding the page.
    m_SoundSystem->_voicePlaying = true;
    ShowText("Plain");
    for (int frame = 0; frame < 10; ++frame)
        Frame(0.5);
    EXPECT_EQ(Status(), AdvPageStatus::WaitInputPageEnd);
    m_SoundSystem->_voicePlaying = false;
    Frame(0.5);
    EXPECT_EQ(Status(), AdvPageStatus::None);
}

TEST_F(PageControllerTest, ASecondTextContinuesWhereTheFirstAndItsLineBreakStopped)
{
    m_Config->set_TextSpeed(1.0f);
    ShowText("TwoTexts");
    // InputBr stops within the page, so the tap leads to TextDone and leaves the page open for its
    // second text.
    ASSERT_EQ(Status(), AdvPageStatus::WaitInputInPage);
    m_Ui->OnTapMessageArea();
    Frame(0.05);
    ASSERT_EQ(Status(), AdvPageStatus::TextDone);
    EXPECT_EQ(m_Page->get_CurrentTextLength(), 4); // "abc" and the line break

    // With time per character again, the second text cannot jump to its end, which makes its
    // starting point visible: 4 characters shown out of 3 + 1 + 2 = 6.
    m_Config->set_TextSpeed(0.0f);
    ShowText("TwoTexts", 1, false);
    EXPECT_EQ(Status(), AdvPageStatus::SendChar);
    EXPECT_EQ(m_Page->get_CurrentTextLength(), 4);
    EXPECT_EQ(m_Page->get_CurrentTextLengthMax(), 6);
    EXPECT_EQ(Utf8(m_Page->get_TextData()->get_PlainText()), "abc\nde");
}

TEST_F(PageControllerTest, TheVoiceStopsAtATapAndAtThePageEndOnlyWhenConfigured)
{
    for (int32_t stopType : {0, 1})
    {
        m_Config->set_VoiceStopType(stopType);
        m_Config->set_TextSpeed(1.0f);
        // The harness counter runs on across both rounds, so the checks compare against its value
        // at the start of the round.
        int32_t stops = m_Sound->get_StopVoiceCount();
        ShowText("TwoTexts");
        m_Ui->OnTapMessageArea();
        Frame(0.05);
        // The tap ends only the wait inside the page, so its stop is counted apart from the page
        // end's. Type 0 gives 0 and then 0, type 1 gives 1 and then 2.
        EXPECT_EQ(m_Sound->get_StopVoiceCount() - stops, stopType) << stopType;
        m_Page->EndPage();
        EXPECT_EQ(m_Sound->get_StopVoiceCount() - stops, 2 * stopType) << stopType;
    }
}

TEST_F(PageControllerTest, EnteringTheCurrentStatusAgainFiresNothing)
{
    auto* counter = ri2var::New<PageEventCounter>();
    counter->Listen(m_Page->get_OnChangeStatus());
    // The first call is a real change and counts 1, the repeat adds nothing, and the move to
    // TextDone brings the count to 2.
    m_Page->SetStatus(AdvPageStatus::WaitInputInPage);
    m_Page->SetStatus(AdvPageStatus::WaitInputInPage);
    EXPECT_EQ(counter->_count, 1);
    m_Page->SetStatus(AdvPageStatus::TextDone);
    EXPECT_EQ(counter->_count, 2);
}
} // namespace
