// The character gray-out controller: which displayed characters keep the main
// colour when a text is shown, by mask; how the tint fades over frames of a known
// length; and the controller listening to the engine's pages as a scene component.

#include "Game/ADV/Extra/AdvCharacterGrayOutController.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Graphic/AdvGraphicManager.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Tests/Game/ADV/EngineHarness.h"
#include "Tests/Game/ADV/PresentationSinkFake.h"

#include <cmath>
#include <cstdio>

using namespace Zurad;
using namespace EngineHarness;

namespace GrayOutTests
{
using RovedEngine::Color;

constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kGray{0.5f, 0.5f, 0.5f, 1.0f};
constexpr int32_t kSlot = AdvCharacterGrayOutController::kColorSlot;

constexpr const char* kCharacters = "Character\tPattern\tNameText\tFileName\n"
                                    "Student\t\tThe student\tstudent\n"
                                    "Friend\t\tThe friend\tfriend\n";
// A layer shows one character at a time: each one-letter character has its own.
constexpr const char* kLayers = "LayerName\tType\tOrder\n"
                                "Front\tCharacter\t100\n"
                                "LayerA\tCharacter\t101\n"
                                "LayerB\tCharacter\t102\n"
                                "LayerC\tCharacter\t103\n"
                                "LayerD\tCharacter\t104\n";
// Columns: Command Arg1 Arg2 Arg3 Arg4 Arg5 Arg6 WindowType PageCtrl Text; each row is a page.
constexpr const char* kScenario = "Command\tArg1\tArg2\tArg3\tArg4\tArg5\tArg6\tWindowType\tPageCtrl\tText\n"
                                  "*Talk\n"
                                  "\tStudent\t\tLayerA\t\t\t\t\t\tGood morning.\n"
                                  "\tFriend\t\tLayerB\t\t\t\t\t\tMorning.\n"
                                  "\tStudent\t\tLayerA\t\t\t\t\t\tShall we go?\n"
                                  "\t\t\t\t\t\t\t\t\tThey left.\n";

// "white", "gray", or the channels of any other colour.
std::string TintText(Color color)
{
    auto near = [](Color a, Color b)
    {
        return std::fabs(a.r - b.r) < 1e-5f && std::fabs(a.g - b.g) < 1e-5f && std::fabs(a.b - b.b) < 1e-5f &&
               std::fabs(a.a - b.a) < 1e-5f;
    };
    if (near(color, kWhite))
        return "white";
    if (near(color, kGray))
        return "gray";
    char text[64];
    std::snprintf(text, sizeof text, "%.4f %.4f %.4f %.4f", color.r, color.g, color.b, color.a);
    return text;
}

class GrayOutTest : public AdvEngineScene
{
protected:
    void SetUp() override
    {
        AdvEngineScene::SetUp();
        // Character pictures reach the headless scene only as downloads: a failed
        // load takes the manager's dummy, so that the character rows end loading.
        AssetFileDummySettings* dummies = AssetFileManager::GetInstance()->get_DummySettings();
        dummies->_isUseDummy = true;
        dummies->_isOutPutErrorLog = false;
        Boot({{"Character", kCharacters}, {"Layer", kLayers}, {"Main", kScenario}});
        m_Controller = NewController();
        // The clock's first frames take a nominal step; from then on a frame's delta
        // time is the length it is run with.
        while (RovedEngine::Time::get_frameCount() < 3)
            Frame();
        m_Characters = m_Engine->get_GraphicManager()->get_CharacterManager();
    }

    static AdvCharacterGrayOutController* NewController()
    {
        return ri2var::New<RovedEngine::GameObject>(Str("GrayOut"))->AddComponent<AdvCharacterGrayOutController>();
    }
    // Draws the characters (names of one letter each) as the character rows do.
    void Show(const std::string& names)
    {
        for (char name : names)
            {
            String* label = Str(std::string(1, name));
            m_Characters->DrawToLayer(Str("Layer" + std::string(1, name)), label, ri2var::New<AdvGraphicDrawArg>(nullptr, ri2var::New<GraphicInfoList>(label), false, 0.0f));
        }
    }
    void BeginPage() { m_Controller->OnBeginPage(m_Page); }
    // A text as the page controller announces it, spoken by the label ("" for none).
    void ShowText(const char* speaker)
    {
        m_Page->set_CharacterLabel(Str(speaker));
        m_Controller->OnShowText(m_Page);
    }
    EffectColor* Effect(const std::string& name) { return m_Characters->FindObject(Str(name))->get_EffectColor(); }
    std::string Tint(const std::string& name) { return TintText(Effect(name)->GetColor(kSlot)); }
    void SetTint(const std::string& name, Color color) { Effect(name)->SetColor(kSlot, color); }
    // The tints of the one-letter characters, space-separated.
    std::string Tints(const std::string& names)
    {
        std::string text;
        for (char name : names)
            text += (text.empty() ? "" : " ") + Tint(std::string(1, name));
        return text;
    }

    AdvCharacterGrayOutController* m_Controller = nullptr;
    AdvGraphicLayerManager* m_Characters = nullptr;
    AdvTests::RecordingPresentationSink m_Sink;
};

TEST_F(GrayOutTest, TheDefaultsTintOthersThanTheSpeakerGrayOverAFifthOfASecond)
{
    EXPECT_EQ(m_Controller->get_Mask(), 1);
    EXPECT_EQ(TintText(m_Controller->get_MainColor()), "white");
    EXPECT_EQ(TintText(m_Controller->get_SubColor()), "gray");
    EXPECT_FLOAT_EQ(m_Controller->get_FadeTime(), 0.2f);

    Show("AB");
    // Another slot's colour belongs to someone else: the tint multiplies with it.
    constexpr Color kBlueless{1.0f, 1.0f, 0.0f, 1.0f};
    Effect("B")->SetColor(2, kBlueless);
    BeginPage();
    ShowText("A");
    // The fade first writes at the end of a frame.
    EXPECT_EQ(Tints("AB"), "white white");
    const char* fadeOfB[] = {"0.8750 0.8750 0.8750 1.0000", "0.7500 0.7500 0.7500 1.0000",
                             "0.6250 0.6250 0.6250 1.0000", "gray", "gray"};
    for (const char* expected : fadeOfB)
    {
        Frame(0.05);
        EXPECT_EQ(Tints("AB"), std::string("white ") + expected);
    }
    EXPECT_EQ(TintText(Effect("B")->GetColor(2)), TintText(kBlueless));
    EXPECT_EQ(TintText(Effect("B")->get_MulColor()), "0.5000 0.5000 0.0000 1.0000");
    EXPECT_EQ(TintText(Effect("A")->get_MulColor()), "white");
}

// Every case starts with A gray and B white; "brought in" characters are drawn
// after the page began.
struct MaskCase
{
    int32_t mask;
    const char* shownAtBegin;
    const char* broughtIn;
    const char* speaker;
    const char* tints; // of A and B
};

TEST_F(GrayOutTest, TheMaskChoosesWhoKeepsTheMainColour)
{
    const MaskCase cases[] = {
        {1, "AB", "", "A", "white gray"},
        // Speaking is the exact label.
        {1, "AB", "", "a", "gray gray"},
        {1, "AB", "", "", "gray gray"},
        {5, "AB", "", "", "gray white"},
        {5, "AB", "", "A", "white gray"},
        // Those present at the page's start turn gray, the speaker too.
        {2, "A", "B", "A", "gray white"},
        {2, "AB", "", "B", "gray gray"},
        {3, "A", "B", "A", "white white"},
        {0, "AB", "", "A", "gray white"},
    };
    // At once, and over a fade of four frames.
    for (float fadeTime : {0.0f, 0.2f})
        for (const MaskCase& c : cases)
        {
            // A controller that has tinted before would restore the colours at a mask of 0.
            m_Controller = NewController();
            m_Engine->get_GraphicManager()->Clear();
            m_Controller->set_Mask(c.mask);
            m_Controller->set_FadeTime(fadeTime);
            Show(c.shownAtBegin);
            BeginPage();
            Show(c.broughtIn);
            SetTint("A", kGray);
            SetTint("B", kWhite);
            ShowText(c.speaker);
            for (int frame = 0; frame < 5; ++frame)
                Frame(0.05);
            EXPECT_EQ(Tints("AB"), c.tints)
                << "mask " << c.mask << ", speaker '" << c.speaker << "', fade " << fadeTime;
        }
}

TEST_F(GrayOutTest, TurningTheMaskOffRestoresTheMainColourAtTheNextPageOnce)
{
    m_Controller->set_FadeTime(0);
    Show("AB");
    BeginPage();
    ShowText("A");
    ASSERT_EQ(Tints("AB"), "white gray");

    m_Controller->set_Mask(0);
    ShowText("B");
    EXPECT_EQ(Tints("AB"), "white gray") << "texts change nothing while the mask is 0";
    BeginPage();
    EXPECT_EQ(Tints("AB"), "white white");
    SetTint("B", kGray);
    BeginPage();
    EXPECT_EQ(Tints("AB"), "white gray") << "restored once only";
}

TEST_F(GrayOutTest, ANewTextDuringAFadeFadesOnFromTheColourReached)
{
    Show("AB");
    BeginPage();
    ShowText("A");
    Frame(0.05);
    Frame(0.05);
    ASSERT_EQ(Tint("B"), "0.7500 0.7500 0.7500 1.0000");

    ShowText("B");
    // Two frames while the first fade of B also still writes, to its own end.
    Frame(0.05);
    Frame(0.05);
    EXPECT_EQ(Tint("A"), "0.7500 0.7500 0.7500 1.0000");
    // Then B's second fade alone: three quarters of the way from 0.75 to white.
    Frame(0.05);
    EXPECT_EQ(Tints("AB"), "0.6250 0.6250 0.6250 1.0000 0.9375 0.9375 0.9375 1.0000");
    Frame(0.05);
    EXPECT_EQ(Tints("AB"), "gray white");
    Frame(0.05);
    EXPECT_EQ(Tints("AB"), "gray white");
}

TEST_F(GrayOutTest, AFadeTimeChangedDuringAFadeLeavesTheRunningFadeItsOwnLength)
{
    Show("AB");
    BeginPage();
    ShowText("A");
    Frame(0.05);
    m_Controller->set_FadeTime(0);
    Frame(0.05);
    EXPECT_EQ(Tint("B"), "0.7500 0.7500 0.7500 1.0000");
    Frame(0.05);
    Frame(0.05);
    EXPECT_EQ(Tints("AB"), "white gray");
}

TEST_F(GrayOutTest, TheControllerTintsTheCharactersOfTheScenarioPages)
{
    std::vector<std::string> pages;
    m_Engine->StartGame(Str("*Talk"));
    ASSERT_TRUE(RunUntil(
        [&]
        {
            if (!m_Page->get_IsWaitInputPageEnd())
                return m_Player->get_IsEndScenario() && !m_Player->get_IsPlaying();
            // Past the fade, then on to the next page.
            for (int frame = 0; frame < 5; ++frame)
                Frame(0.05);
            std::string tints = "page " + std::to_string(m_Page->get_CurrentPageNo()) + ":";
            for (AdvGraphicObject* character : *m_Characters->GetAllObjects())
                tints +=
                    " " + Utf8(character->get_Name()) + " " + TintText(character->get_EffectColor()->GetColor(kSlot));
            pages.push_back(tints);
            m_Ui->OnTapMessageArea();
            return false;
        }));
    EXPECT_EQ(pages, (std::vector<std::string>{
                         "page 0: Student white",
                         "page 1: Student gray Friend white",
                         "page 2: Student white Friend gray",
                         "page 3: Student gray Friend gray",
                     }));
}
} // namespace GrayOutTests
