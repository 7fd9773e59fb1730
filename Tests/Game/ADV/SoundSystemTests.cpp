// The default sound system on the no-sound output, mixing in step with game
// time: a group's replacing sound waits for the old one to go, music drops under
// a voice, the voice level read from the mix, and the per-label rules of sound
// effects (one start per clip a frame, skip, replace, silent requests).

#include "Game/ADV/Presentation/SoundManager.h"
#include "Managed/Engine/AudioClip.h"
#include "Managed/Engine/AudioSource.h"
#include "Runtime/Audio/AudioScriptCalls.h"
#include "Tests/Game/ADV/AudioFakes.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Zurad;

namespace
{
constexpr int32_t kRate = 44100;
constexpr double kFrame = 1.0 / 60.0;

class SoundSystemTest : public ScriptTest
{
protected:
    static void SetUpTestSuite()
    {
        ScriptTest::SetUpTestSuite();
        RegisterAudioInternalCalls();
    }
    void SetUp() override
    {
        ScriptTest::SetUp();
        m_Audio = std::make_unique<AdvTests::HeadlessAudio>();
        m_Manager = ri2var::New<RovedEngine::GameObject>(Str("Sound"))->AddComponent<SoundManager>();
        m_System = reinterpret_cast<DefaultSoundSystem*>(m_Manager->get_System());
    }
    void TearDown() override
    {
        SoundManager::s_Instance = nullptr;
        ScriptTest::TearDown();
        m_Audio.reset();
    }

    // A frame of scripts, then the audio module mixes up to the new time.
    void Frame()
    {
        RunFrame(kFrame);
        m_Audio->Update();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    // A stereo clip of a second (stereo: a mono source is panned down by the mix):
    // a square wave between +level and -level, slow enough that the mix's
    // resampling keeps its magnitude.
    IAdvAudioClip* Clip(const char* name, float level = 0.5f)
    {
        auto* clip = RovedEngine::AudioClip::Create(Str(name), kRate, 2, kRate, false);
        auto* samples = ri2var::NewArray<float>(2 * kRate);
        for (int32_t i = 0; i < 2 * kRate; ++i)
            samples->Data()[i] = (i / 2048) % 2 == 0 ? level : -level;
        clip->SetData(samples, 0);
        return ri2var::New<EngineAudioClip>(clip);
    }
    SoundPlayer* Play(String* group, IAdvAudioClip* clip, bool loop, bool restartIfSame, float fadeIn, float fadeOut)
    {
        SoundVolumeGetter* volume = ri2var::MakeDelegate<SoundVolumeGetter, &SoundGroupVolume::Get>(
            ri2var::New<SoundGroupVolume>(m_Manager, group));
        return m_System->Play(group, clip, loop, false, restartIfSame, volume, 1.0f, fadeIn, fadeOut);
    }
    static bool Alive(RovedEngine::Object* object) { return RovedEngine::Object::op_Implicit(object); }

    std::unique_ptr<AdvTests::HeadlessAudio> m_Audio;
    SoundManager* m_Manager = nullptr;
    DefaultSoundSystem* m_System = nullptr;
};

TEST_F(SoundSystemTest, MusicFollowsTheGroupVolumeAndDropsWhileTheVoicePlays)
{
    m_Manager->set_MasterVolume(0.5f);
    m_Manager->set_BgmVolume(0.8f);
    m_Manager->set_BgmVolumeDuringVoice(0.5f);
    SoundPlayer* bgm = Play(SoundManager::BgmGroupName(), Clip("theme"), true, false, 0, 0.2f);
    Frame();
    EXPECT_FLOAT_EQ(0.4f, bgm->get_AudioSource()->get_volume());
    SoundPlayer* voice = Play(SoundManager::VoiceGroupName(), Clip("line"), false, true, 0, 0.05f);
    Frame();
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_FLOAT_EQ(0.2f, bgm->get_AudioSource()->get_volume());
    // The stopped voice's object goes at the end of the next frame.
    m_Manager->StopVoice(0);
    Frames(2);
    EXPECT_FLOAT_EQ(0.4f, bgm->get_AudioSource()->get_volume());
}

TEST_F(SoundSystemTest, AReplacingSoundWaitsUntilTheOldObjectIsGoneAndTheGroupIsSilentBetween)
{
    String* bgm = SoundManager::BgmGroupName();
    IAdvAudioClip* theme = Clip("theme");
    SoundPlayer* first = Play(bgm, theme, true, false, 0, 0.1f);
    Frame();
    // The clip already playing is left alone.
    EXPECT_EQ(first, Play(bgm, theme, true, false, 0, 0.1f));

    SoundPlayer* second = Play(bgm, Clip("battle"), true, false, 0.1f, 0.1f);
    EXPECT_NE(first, second);
    EXPECT_FALSE(m_System->IsPlaying(bgm));
    int frames = 0;
    while (Alive(first) && frames < 60)
    {
        Frame();
        ++frames;
        EXPECT_TRUE(second->IsReady());
        EXPECT_FALSE(m_System->IsPlaying(bgm));
    }
    EXPECT_FALSE(Alive(first));
    EXPECT_GE(frames, 6); // 0.1 s of fade at 60 frames a second
    EXPECT_LE(frames, 8);
    Frame();
    EXPECT_EQ(SoundPlayerState::FadingIn, second->get_State());
    EXPECT_TRUE(m_System->IsPlaying(bgm));
}

TEST_F(SoundSystemTest, TheVoiceLevelIsTheMeanMagnitudeOfTheMixAndAFadingVoiceGivesNone)
{
    String* voice = SoundManager::VoiceGroupName();
    EXPECT_FLOAT_EQ(0.0f, m_Manager->GetVoiceSamplesVolume());
    Play(voice, Clip("line", 0.5f), true, true, 0, 0.5f);
    Frames(3);
    EXPECT_NEAR(0.5f, m_Manager->GetVoiceSamplesVolume(), 0.01f);
    m_Manager->StopVoice(0.5f);
    Frame();
    EXPECT_FLOAT_EQ(0.0f, m_Manager->GetVoiceSamplesVolume());
}

TEST_F(SoundSystemTest, AClipBeginsOnceAFrameAsASoundEffect)
{
    IAdvAudioClip* chime = Clip("chime");
    SePlayer* first = m_System->PlaySe(chime, nullptr, SePlayMode::Overlap, 1.0f);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("chime", Utf8(first->get_gameObject()->get_name())); // no label: the clip's name
    EXPECT_EQ(nullptr, m_System->PlaySe(chime, Str("other"), SePlayMode::Overlap, 1.0f));
    EXPECT_NE(nullptr, m_System->PlaySe(Clip("knock"), nullptr, SePlayMode::Overlap, 1.0f));
    Frame();
    SePlayer* second = m_System->PlaySe(chime, nullptr, SePlayMode::Overlap, 1.0f);
    ASSERT_NE(nullptr, second);
    EXPECT_TRUE(first->get_AudioSource()->get_isPlaying());
    EXPECT_TRUE(second->get_AudioSource()->get_isPlaying());
}

TEST_F(SoundSystemTest, TheLabelsRulesDecideWhetherAnEffectBegins)
{
    SePlayer* playing = m_System->PlaySe(Clip("door"), Str("door"), SePlayMode::Overlap, 1.0f);
    ASSERT_NE(nullptr, playing);
    Frame();
    EXPECT_EQ(nullptr, m_System->PlaySe(Clip("door2"), Str("door"), SePlayMode::SkipIfPlaying, 1.0f));
    EXPECT_NE(nullptr, m_System->PlaySe(Clip("bell"), Str("bell"), SePlayMode::SkipIfPlaying, 1.0f));
    // Nothing is made for silence.
    EXPECT_EQ(nullptr, m_System->PlaySe(Clip("quiet"), Str("quiet"), SePlayMode::Overlap, 0.0f));
    EXPECT_EQ(nullptr, m_Manager->get_transform()->Find(Str("quiet")));
    m_Manager->set_SeVolume(0);
    m_Manager->PlaySe(Clip("muted"), Str("muted"), int32_t(SePlayMode::Overlap));
    EXPECT_EQ(nullptr, m_Manager->get_transform()->Find(Str("muted")));
}

TEST_F(SoundSystemTest, AReplacingEffectBeginsAtOnceAndSilencesTheOldOneWithinTwoHundredthsOfASecond)
{
    SePlayer* old = m_System->PlaySe(Clip("door"), Str("door"), SePlayMode::Overlap, 1.0f);
    Frame();
    SePlayer* replacing = m_System->PlaySe(Clip("door2"), Str("door"), SePlayMode::Replace, 1.0f);
    ASSERT_NE(nullptr, replacing);
    EXPECT_TRUE(replacing->get_AudioSource()->get_isPlaying());
    Frames(3); // the tween starts a frame after the call and runs 0.02 s
    EXPECT_FLOAT_EQ(0.0f, old->get_AudioSource()->get_volume());
    EXPECT_FLOAT_EQ(1.0f, replacing->get_AudioSource()->get_volume());
}
} // namespace
