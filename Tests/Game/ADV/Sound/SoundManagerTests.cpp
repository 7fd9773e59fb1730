// The sound manager's side of playing: the effective group volumes (music
// lowered while a voice plays), whose voice is playing, the volume pushes to its
// system, and how the system is made (a listener's, set up like the default).

#include "Game/ADV/Sound/SoundManager.h"
#include "Tests/Game/ADV/AudioFakes.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"

#include <gtest/gtest.h>

using namespace Zurad;

namespace
{
// The creation event's listener: installs a fake system of its own.
struct SystemInstaller : System::Object
{
    // Install is static and has no object to keep the system in, so the test reaches the installed
    // fake through this field. It stays null until the event has run.
    static inline AdvTests::FakeSoundSystem* s_Installed = nullptr;
    static void Install(SoundManager* manager)
    {
        s_Installed = ri2var::New<AdvTests::FakeSoundSystem>();
        manager->set_System(s_Installed);
    }
    static void Describe(ri2var::ClassBuilder<SystemInstaller>& c)
    {
        using Self = SystemInstaller;
        c.Name("AdvTests", "SystemInstaller").RI2VAR_STATIC_FIELD(s_Installed, ri2var::kFieldPrivate).RI2VAR_METHOD(Install);
    }
};

// Each test gets a manager of its own on a new object. Which system it plays through is left to
// the test: a fake put in directly, or one the manager makes when asked.
class SoundManagerTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        m_Manager = ri2var::New<RovedEngine::GameObject>(Str("Sound"))->AddComponent<SoundManager>();
    }
    void TearDown() override
    {
        // Both pointers are static and outlive the fixture, so they are cleared before the base
        // teardown; otherwise the next test would start with this test's objects.
        SystemInstaller::s_Installed = nullptr;
        SoundManager::s_Instance = nullptr;
        ScriptTest::TearDown();
    }
    AdvTests::FakeSoundSystem* InstallFake()
    {
        // Setting the system directly leaves the creation event out of the test; the creation test
        // does not call this helper for that reason.
        auto* system = ri2var::New<AdvTests::FakeSoundSystem>();
        m_Manager->set_System(system);
        return system;
    }
    SoundManager* m_Manager = nullptr;
};

TEST_F(SoundManagerTest, GroupVolumesMultiplyTheMasterVolumeAndMusicDropsWhileAVoicePlays)
{
    AdvTests::FakeSoundSystem* system = InstallFake();
    m_Manager->set_MasterVolume(0.5f);
    m_Manager->set_BgmVolume(0.8f);
    m_Manager->set_AmbienceVolume(0.6f);
    m_Manager->set_VoiceVolume(0.4f);
    m_Manager->set_SeVolume(0.2f);
    m_Manager->set_BgmVolumeDuringVoice(0.5f);
    struct Case
    {
        String* group;
        bool voicePlaying;
        float volume;
    };
    // With master at 0.5, music gives 0.5 * 0.8 = 0.4, and under a voice 0.4 * 0.5 = 0.2. Ambience
    // keeps 0.5 * 0.6 = 0.3 while a voice plays, as the lowering is for music alone. An unknown or
    // null group has no volume of its own and gets the master's 0.5.
    const Case cases[] = {
        {SoundManager::BgmGroupName(), false, 0.4f},  {SoundManager::BgmGroupName(), true, 0.2f},
        {SoundManager::AmbienceGroupName(), true, 0.3f}, {SoundManager::VoiceGroupName(), true, 0.2f},
        {SoundManager::SeGroupName(), false, 0.1f},   {Str("Other"), false, 0.5f},
        {nullptr, true, 0.5f},
    };
    for (const Case& c : cases)
    {
        // The fake's flag stands in for a playing voice, so no clip or audio output is needed.
        system->_voicePlaying = c.voicePlaying;
        EXPECT_FLOAT_EQ(c.volume, m_Manager->GetGroupVolume(c.group))
            << (c.group != nullptr ? Utf8(c.group) : "null") << (c.voicePlaying ? " during a voice" : "");
    }
}

TEST_F(SoundManagerTest, OnlyTheCharacterWhoseVoicePlayedLastIsSpeaking)
{
    AdvTests::FakeSoundSystem* system = InstallFake();
    m_Manager->set_VoiceCharacterLabel(Str("Student"));
    system->_voicePlaying = true;
    // Without a label the question is only whether the voice group plays; with one, the label must
    // match as well.
    EXPECT_TRUE(m_Manager->IsPlayingVoice());
    EXPECT_TRUE(m_Manager->IsPlayingVoice(Str("Student")));
    EXPECT_FALSE(m_Manager->IsPlayingVoice(Str("Friend")));
    // Stopping the voice keeps the label; the voice group no longer plays.
    m_Manager->StopVoice(0.0f);
    // The label still matches, as the next check shows, so the false answer comes from the voice
    // group having stopped.
    EXPECT_FALSE(m_Manager->IsPlayingVoice(Str("Student")));
    EXPECT_EQ("Student", Utf8(m_Manager->get_VoiceCharacterLabel()));
}

TEST_F(SoundManagerTest, VolumeSettersPushTheirGroupsEvenWhenTheValueIsUnchanged)
{
    AdvTests::FakeSoundSystem* system = InstallFake();
    // Writing back the current value still counts as one push: the setter does not skip equal
    // values.
    m_Manager->set_SeVolume(m_Manager->get_SeVolume());
    EXPECT_EQ(1, system->_volumePushes);
    m_Manager->set_MasterVolume(0.3f); // every group: music, ambience, voice, effects
    // The count runs on from the check above: 1 + 4 groups = 5.
    EXPECT_EQ(5, system->_volumePushes);
    m_Manager->set_DefaultFadeTime(1.0f); // a setting, not a volume
    EXPECT_EQ(5, system->_volumePushes);
}

TEST_F(SoundManagerTest, TheCreationEventsSystemIsSetUpWithTheManagerAndTheSavedGroups)
{
    // The event has to be set before the first get_System, because that call is what makes the
    // system.
    m_Manager->set_CreateSystemEvent(ri2var::MakeDelegate<SoundManagerEvent, &SystemInstaller::Install>());
    SoundSystem* system = m_Manager->get_System();
    ASSERT_NE(nullptr, SystemInstaller::s_Installed);
    EXPECT_EQ(reinterpret_cast<SoundSystem*>(SystemInstaller::s_Installed), system);
    EXPECT_EQ(m_Manager, SystemInstaller::s_Installed->_initManager);
    // The asserts on the list and its count stop the test before the items are read from a missing
    // or short list.
    ASSERT_NE(nullptr, SystemInstaller::s_Installed->_initNames);
    ASSERT_EQ(2, SystemInstaller::s_Installed->_initNames->get_Count());
    EXPECT_EQ("Bgm", Utf8(SystemInstaller::s_Installed->_initNames->get_Item(0)));
    EXPECT_EQ("Ambience", Utf8(SystemInstaller::s_Installed->_initNames->get_Item(1)));
    // Asked once: the system stays.
    EXPECT_EQ(system, m_Manager->get_System());

    // A manager with no creation event falls back to the default system; the cast gives null for
    // any other type, which would fail the check.
    auto* plain = ri2var::New<RovedEngine::GameObject>(Str("Plain"))->AddComponent<SoundManager>();
    EXPECT_NE(nullptr, ri2var::As<DefaultSoundSystem>(reinterpret_cast<System::Object*>(plain->get_System())));
}
} // namespace
