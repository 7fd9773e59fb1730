// The frame-driven components on the test clock: the whole-screen fade, the
// typing sound by count and by time, and the linear value under them.

#include "Game/ADV/Data/AdvSmallComponents.h"
#include "Game/ADV/Data/WrapperMoviePlayer.h"
#include "Game/ADV/Effect/AdvTransitionManager.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvEngineLauncher.h"
#include "Game/ADV/Engine/AdvEngineParts.h"
#include "Game/ADV/Engine/AdvSystemSaveData.h"
#include "Game/ADV/Engine/AdvTextSound.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Asset/AssetFileReference.h"
#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/Asset/ConvertFileList.h"
#include "Game/ADV/Asset/CustomLoadManager.h"
#include "Game/ADV/File/CustomProjectSetting.h"
#include "Game/ADV/File/FileIOManager.h"
#include "Game/ADV/Asset/StaticAssets.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Tests/Game/ADV/AudioFakes.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <cmath>

using namespace Zurad;

namespace ComponentTests
{
class AdvComponentTest : public ScriptTest
{
protected:
    void TearDown() override
    {
        SoundManager::s_Instance = nullptr;
        ScriptTest::TearDown();
    }
    void SetUp() override
    {
        ScriptTest::SetUp();
        // Steady frames first, so the engine's frame time settles at the step.
        RunSeconds(1.0);
    }
    // Frames of the given length until the seconds have passed.
    void RunSeconds(double seconds, double frame = 0.1)
    {
        for (int i = 0, n = int(std::lround(seconds / frame)); i < n; ++i)
            RunFrame(frame);
    }
};

TEST_F(AdvComponentTest, AFadeInStartsFromTheAlphaTheFadeOutReached)
{
    auto* overlay = ri2var::New<RovedEngine::GameObject>(Str("Fade"));
    Node2D* node = overlay->AddComponent<Node2D>();
    auto* fade = overlay->AddComponent<AdvTransitionManager>();
    RunFrame();
    EXPECT_EQ(node->get_Alpha(), 0.0f);

    fade->FadeOut(1.0f, RovedEngine::Color{0, 0, 0, 1});
    EXPECT_EQ(node->get_Color().r, 0.0f); // the colour at once, still transparent
    EXPECT_EQ(node->get_EffectiveColor().a, 0.0f);
    RunSeconds(0.5);
    float reached = node->get_Alpha();
    EXPECT_NEAR(reached, 0.5f, 1e-4f);
    EXPECT_TRUE(fade->get_IsWait());
    // What the overlay draws: the fade's colour at the fade's alpha.
    const RovedEngine::Color drawn = node->get_EffectiveColor();
    EXPECT_EQ(drawn.r, 0.0f);
    EXPECT_NEAR(drawn.a, 0.5f, 1e-4f);

    fade->FadeIn(1.0f, RovedEngine::Color{1, 1, 1, 1});
    EXPECT_EQ(node->get_Color().r, 1.0f);
    EXPECT_EQ(node->get_Alpha(), reached);
    EXPECT_NEAR(node->get_EffectiveColor().a, reached, 1e-4f);
    RunSeconds(0.5);
    EXPECT_NEAR(node->get_Alpha(), reached / 2, 1e-4f);
    EXPECT_NEAR(node->get_EffectiveColor().a, reached / 2, 1e-4f);
    RunSeconds(0.5);
    EXPECT_EQ(node->get_Alpha(), 0.0f);
    EXPECT_FALSE(fade->get_IsWait());

    fade->FadeOut(2.0f, RovedEngine::Color{0, 0, 0, 0.8f});
    RunSeconds(1.0);
    fade->Clear();
    RunFrame();
    EXPECT_EQ(node->get_Alpha(), 0.0f);
    EXPECT_FALSE(fade->get_IsWait());
}

TEST_F(AdvComponentTest, TheFadeFindsANewNodeAfterItsNodeIsDestroyed)
{
    auto* overlay = ri2var::New<RovedEngine::GameObject>(Str("Fade"));
    Node2D* first = overlay->AddComponent<Node2D>();
    auto* fade = overlay->AddComponent<AdvTransitionManager>();
    EXPECT_EQ(fade->get_Fader(), first);
    DestroyNow(Native(first));
    Node2D* second = overlay->AddComponent<Node2D>();
    EXPECT_EQ(fade->get_Fader(), second);
}

// Damaged data can leave the fade without its node: its start and its update
// raise NullReferenceException instead of calling through null.
TEST_F(AdvComponentTest, AFadeWithoutItsNodeFailsToStartWithNullReferenceException)
{
    auto* overlay = ri2var::New<RovedEngine::GameObject>(Str("Fade"));
    auto* fade = overlay->AddComponent<AdvTransitionManager>();
    EXPECT_EQ(nullptr, fade->get_Fader().Get());
    LogCapture log;
    RunFrame();
    EXPECT_EQ(log.CountContaining("NullReferenceException"), 2u);
}

TEST_F(AdvComponentTest, ALinearValueOfNoDurationEndsAtOnce)
{
    auto* value = ri2var::New<LinearValue>();
    value->Init(0.0f, 3.0f, 5.0f);
    EXPECT_TRUE(value->get_IsEnd());
    value->Advance(1.0f);
    EXPECT_EQ(value->get_Value(), 3.0f);
}

TEST_F(AdvComponentTest, AGlyphIsCentredOnItsInkAndLoweredForVerticalWriting)
{
    RovedEngine::CharacterInfo info{};
    info.vert = RovedEngine::Rect{1, 12, 7, -14}; // minX 1, maxX 8, maxY 12, height 14
    info.width = 10;
    auto* glyph = ri2var::New<GlyphRenderInfo>(u'A', info, nullptr, 2.0f, 20.0f);
    EXPECT_EQ(glyph->GetOffsetX(false), 4.0f); // 1 + 7 / 2 in whole numbers
    EXPECT_EQ(glyph->get_OffsetY(), 1.0f);     // 12 - (14 + 20) / 2 + 2 + 20 / 5
    EXPECT_EQ(glyph->GetWidth(false), 7.0f);
    EXPECT_EQ(glyph->GetWidth(true), 14.0f);
    EXPECT_EQ(glyph->GetOffsetX(true), 7.0f);

    RovedEngine::CharacterInfo space{};
    space.vert = RovedEngine::Rect{0, 0, 6, 0};
    auto* blank = ri2var::New<GlyphRenderInfo>(u' ', space, nullptr, 0.0f, 20.0f);
    EXPECT_EQ(blank->GetWidth(true), 6.0f); // no ink height: the width stands in
    EXPECT_EQ(blank->GetOffsetX(true), 3.0f);
}

class TextSoundTest : public AdvComponentTest
{
protected:
    void SetUp() override
    {
        AdvComponentTest::SetUp();
        auto* engineObject = ri2var::New<RovedEngine::GameObject>(Str("Engine"));
        engineObject->AddComponent<AdvEngine>();
        m_Page = engineObject->AddComponent<AdvPageController>();
        m_Sounds = ri2var::New<RovedEngine::GameObject>(Str("Sound"))->AddComponent<SoundManager>();
        m_Sounds->set_System(ri2var::New<AdvTests::FakeSoundSystem>()); // counted, not played
        m_Sound = ri2var::New<RovedEngine::GameObject>(Str("TextSound"))->AddComponent<AdvTextSound>();
        m_Click = ri2var::New<AdvTests::FakeAudioClip>(Str("click"), 10, 1, 44100);
        m_Sound->set_DefaultSound(m_Click);
        RunFrame(); // Start: the listeners join the page
    }
    // The shown counts at which a sound plays while the page shows the counts in turn.
    std::vector<int> PlayedAt(std::initializer_list<int> counts, double secondsApart = 0.0)
    {
        std::vector<int> played;
        m_Page->get_OnBeginPage()->Invoke(m_Page);
        for (int count : counts)
        {
            if (secondsApart > 0)
                RunFrame(secondsApart);
            int before = m_Sounds->get_SePlayCount();
            m_Page->set_CurrentTextLength(count);
            m_Page->get_OnUpdateSendChar()->Invoke(m_Page);
            if (m_Sounds->get_SePlayCount() != before)
                played.push_back(count);
        }
        return played;
    }

    AdvPageController* m_Page = nullptr;
    SoundManager* m_Sounds = nullptr;
    AdvTextSound* m_Sound = nullptr;
    IAdvAudioClip* m_Click = nullptr;
};

TEST_F(TextSoundTest, CountModePlaysOncePerIntervalOfShownCharacters)
{
    m_Sound->set_Type(AdvTextSoundPlayType::Count);
    EXPECT_EQ(PlayedAt({1, 2, 3, 4, 5, 6, 7, 7, 8}), (std::vector<int>{1, 4, 7}));
    EXPECT_EQ(PlayedAt({2, 5, 9}), (std::vector<int>{2, 5, 9}));
    // A new page plays its first character whatever the count before.
    EXPECT_EQ(PlayedAt({0, 1}), (std::vector<int>{0}));
}

TEST_F(TextSoundTest, TimeModePlaysWhenMoreThanTheIntervalHasPassed)
{
    ASSERT_GT(RovedEngine::Time::get_time(), 0.5f); // past the interval since the clock started
    m_Sound->set_Type(AdvTextSoundPlayType::Time);
    EXPECT_EQ(PlayedAt({1, 2, 3, 4, 5, 6}, 0.06), (std::vector<int>{1, 3, 5}));
}

TEST_F(TextSoundTest, TheSpeakersSoundOrTheDefaultAndSilenceRecordsNothing)
{
    m_Sound->set_Type(AdvTextSoundPlayType::Count);
    auto* ayaVoice = ri2var::New<AdvTests::FakeAudioClip>(Str("aya"), 10, 1, 44100);
    m_Sound->get_SoundInfoList()->Add(ri2var::New<AdvTextSoundInfo>(Str("Aya"), ayaVoice));
    m_Page->set_CharacterLabel(Str("Aya"));
    PlayedAt({1});
    EXPECT_EQ(m_Sounds->get_LastSe(), ayaVoice);
    m_Page->set_CharacterLabel(Str("Ben"));
    PlayedAt({1});
    EXPECT_EQ(m_Sounds->get_LastSe(), m_Click);

    // No sound at all: nothing plays and the counters stay, so the next sound
    // is measured from the last one that played.
    m_Sound->set_DefaultSound(nullptr);
    EXPECT_EQ(PlayedAt({1, 2}), std::vector<int>{});
    m_Sound->set_DefaultSound(m_Click);
    m_Sound->set_Disable(true);
    EXPECT_EQ(PlayedAt({1, 4}), std::vector<int>{});
}

// The add-component menu files each framework component under its own path; a
// class without the attribute, or with two, shows up nowhere or twice.
template <typename T> std::string MenuPathOf()
{
    auto* attributeType =
        static_cast<System::Type*>(ri2var::ClassGetSystemType(ri2var::ClassOf<RovedEngine::ComponentMenuAttribute>()));
    auto* type = static_cast<System::Type*>(ri2var::ClassGetSystemType(ri2var::ClassOf<T>()));
    auto* attributes = type->GetCustomAttributes(attributeType, false);
    if (attributes->get_Length() != 1)
        return "<" + std::to_string(attributes->get_Length()) + " menu entries>";
    auto* menu = static_cast<RovedEngine::ComponentMenuAttribute*>(attributes->Data()[0]);
    return ri2var::StringToUTF8(menu->get_componentMenu());
}

TEST(AdvComponentMenu, EachFrameworkComponentHasItsMenuPath)
{
    // Class metadata looked up before the runtime started (this test first in its
    // process) came out without its fields, the class library's List among them,
    // and every later GetComponents into a list failed.
    StartScriptingRuntimeForTests();
    const std::pair<std::string, std::string> cases[] = {
        {MenuPathOf<AdvTransitionManager>(), "Zurad/ADV/TransitionManager"},
        {MenuPathOf<AdvTextSound>(), "Zurad/ADV/Extra/TextSound"},
        {MenuPathOf<AdvSaveManager>(), "Zurad/ADV/Internal/SaveManager"},
        {MenuPathOf<AdvSystemSaveData>(), "Zurad/ADV/Internal/SystemSaveData"},
        {MenuPathOf<AdvConfig>(), "Zurad/ADV/Internal/Config"},
        {MenuPathOf<AssetFileManager>(), "Zurad/Lib/File/AssetFileManager"},
        {MenuPathOf<AssetFileReference>(), "Zurad/Lib/File/AssetFileReference"},
        {MenuPathOf<CustomLoadManager>(), "Zurad/Lib/File/CustomLoadManager"},
        {MenuPathOf<StaticAssetManager>(), "Zurad/Lib/File/StaticAssetManager"},
        {MenuPathOf<ConvertFileListManager>(), "Zurad/Lib/File/ConvertFileListManager"},
        {MenuPathOf<FileIOManager>(), "Zurad/Lib/File/FileIOManager"},
        {MenuPathOf<BootCustomProjectSetting>(), "Zurad/Lib/Other/BootCustomProjectSetting"},
        {MenuPathOf<DontDestroyOnLoadComponent>(), "Zurad/Lib/Other/DontDestoryOnLoad"},
        {MenuPathOf<WrapperMoviePlayer>(), "Zurad/Lib/Wrapper/MoviePlayer"},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

// The names a field's enumeration-name attribute lists, joined by spaces;
// "<none>" without one.
std::string EnumNamesOf(ri2var::Class* klass, const char* fieldName)
{
    for (const ri2var::Field* field : klass->fields)
    {
        if (field->name != fieldName)
            continue;
        for (const ri2var::CustomAttribute& attribute : field->attributes)
        {
            if (attribute.klass != ri2var::ClassOf<EnumNameListAttribute>())
                continue;
            StringArray* names = ri2var::Cast<EnumNameListAttribute>(ri2var::CreateAttributeInstance(attribute))
                                     ->get_Names();
            if (names == nullptr)
                return "<no names>";
            std::string joined;
            for (String* name : *names)
                joined += (joined.empty() ? "" : " ") + ri2var::StringToUTF8(name);
            return joined;
        }
        return "<none>";
    }
    return "<no field " + std::string(fieldName) + ">";
}

TEST(AdvComponentMenu, EachLocationsLoadTypeOffersOnlyItsOwnTypes)
{
    StartScriptingRuntimeForTests();
    ri2var::Class* launcher = ri2var::ClassOf<AdvEngineLauncher>();
    EXPECT_EQ(EnumNamesOf(launcher, "_localLoadType"), "Local LocalCompressed");
    EXPECT_EQ(EnumNamesOf(launcher, "_serverLoadType"), "Server ServerPure");
    EXPECT_EQ(EnumNamesOf(launcher, "_applyLoadType"), "<none>");
}
} // namespace ComponentTests
