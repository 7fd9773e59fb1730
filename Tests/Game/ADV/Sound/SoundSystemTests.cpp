// The default sound system on the no-sound output, mixing in step with game
// time: a group's replacing sound waits for the old one to go, music drops under
// a voice, the voice level read from the mix, and the per-label rules of sound
// effects (one start per clip a frame, skip, replace, silent requests), and the
// saved sound: what a slot keeps and how it comes back.

#include "Game/ADV/File/AdvPlatform.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Asset/AssetFileReference.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Asset/StaticAssets.h"
#include "Game/ADV/Sound/SoundManager.h"
#include "Managed/Engine/Audio/AudioClip.h"
#include "Managed/Engine/Audio/AudioSource.h"
#include "Runtime/Audio/AudioScriptCalls.h"
#include "Tests/Game/ADV/AdvTestSupport.h"
#include "Tests/Game/ADV/AudioFakes.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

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

// ---- Saved sound ----

// Sound files in memory, loaded (or, when told, still loading) under the
// asset-file manager, so restored records find them by path.
class SoundRecordTest : public SoundSystemTest
{
protected:
    void SetUp() override
    {
        SoundSystemTest::SetUp();
        AdvPlatform::Install(ri2var::New<AdvTests::FakePlatform>(Str(m_Folder.Path())));
        AssetFileManager::s_Instance = nullptr;
        m_Files = AssetFileManager::GetInstance();
    }
    void TearDown() override
    {
        AssetFileManager::s_Instance = nullptr;
        AdvPlatform::Install(nullptr);
        SoundSystemTest::TearDown();
    }
    DirectAssetFile* File(const char* path, bool loaded = true, bool withSound = true)
    {
        auto* file = ri2var::New<DirectAssetFile>(Str(path), m_Files->get_Settings()->FindSettingByPath(Str(path)),
                                                  nullptr);
        const std::string name = std::filesystem::path(path).stem().string();
        file->_sound = withSound ? Clip(name.c_str()) : nullptr;
        file->_loaded = loaded;
        m_Files->AddFile(file->get_FileName(), file);
        return file;
    }
    static std::string ClipOf(SoundPlayer* player)
    {
        return player != nullptr ? Utf8(player->get_Clip()->get_name()) : "none";
    }
    SoundGroup* Group(String* name) { return m_System->GetGroup(name); }
    // The records of the music and ambience groups as the save writes them.
    static std::vector<uint8_t> Record(int32_t version, std::initializer_list<const char*> fileNames, float volume)
    {
        std::vector<uint8_t> bytes;
        auto int32 = [&bytes](int32_t v) {
            for (int i = 0; i < 4; ++i)
                bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        };
        int32(version);
        for (const char* name : fileNames)
        {
            int32(0);
            bytes.push_back(uint8_t(std::strlen(name)));
            bytes.insert(bytes.end(), name, name + std::strlen(name));
            uint32_t bits = 0;
            std::memcpy(&bits, &volume, 4);
            int32(int32_t(bits));
            bytes.push_back(1); // loop
            bytes.push_back(0); // not streamed
        }
        return bytes;
    }

    TemporaryFolder m_Folder;
    AssetFileManager* m_Files = nullptr;
    LogCapture m_Log;
};

TEST_F(SoundRecordTest, MusicAndAmbienceRestartFromTheirFilesAfterTheGroupsFadeOut)
{
    m_Manager->PlayBgm(File("Sound/theme.wav"), 0, 0.2f);
    m_Manager->PlayAmbience(File("Sound/rain.wav"), true, 0, 0.2f);
    Frame();
    ByteArray* saved = m_Manager->ToSaveBuffer();
    SoundPlayer* oldBgm = Group(SoundManager::BgmGroupName())->get_CurrentPlayer();

    m_Manager->PlayBgm(File("Sound/battle.wav"), 0, 0.2f);
    Frames(20);
    m_Manager->ReadSaveBuffer(saved);
    EXPECT_FALSE(m_Manager->IsLoading()); // the files are loaded already
    // The sounds of the moment fade out over 0.1 s; the saved ones begin after.
    Frames(3);
    EXPECT_FALSE(m_Manager->IsPlayingVoice());
    EXPECT_EQ("battle", ClipOf(Group(SoundManager::BgmGroupName())->get_PreviousPlayer()));
    EXPECT_TRUE(Group(SoundManager::BgmGroupName())->get_CurrentPlayer()->IsReady());
    Frames(6);
    for (String* group : {SoundManager::BgmGroupName(), SoundManager::AmbienceGroupName()})
        EXPECT_TRUE(m_System->IsPlaying(group)) << Utf8(group);
    EXPECT_EQ("theme", ClipOf(Group(SoundManager::BgmGroupName())->get_CurrentPlayer()));
    EXPECT_EQ("rain", ClipOf(Group(SoundManager::AmbienceGroupName())->get_CurrentPlayer()));
    EXPECT_NE(oldBgm, Group(SoundManager::BgmGroupName())->get_CurrentPlayer());
    // Restored, the groups save what was saved.
    EXPECT_EQ(AdvTests::ToVector(saved), AdvTests::ToVector(m_Manager->ToSaveBuffer()));
}

TEST_F(SoundRecordTest, AnOlderRecordWithoutNamesRestoresMusicThenAmbience)
{
    File("Sound/theme.wav");
    File("Sound/rain.wav");
    m_Manager->ReadSaveBuffer(AdvTests::Bytes(Record(0, {"Sound/theme.wav", "Sound/rain.wav"}, 0.7f)));
    SoundPlayer* bgm = Group(SoundManager::BgmGroupName())->get_CurrentPlayer();
    SoundPlayer* ambience = Group(SoundManager::AmbienceGroupName())->get_CurrentPlayer();
    EXPECT_EQ("theme", ClipOf(bgm));
    EXPECT_EQ("rain", ClipOf(ambience));
    ASSERT_NE(nullptr, bgm);
    EXPECT_FLOAT_EQ(0.7f, bgm->get_Volume());
    EXPECT_TRUE(bgm->get_IsLoop());
}

// The manager's short forms: a screen's music clip plays streamed and loops only
// when asked; ambience without fade times starts at once and fades the one before
// out over the default time; an effect plays at the SE volume times its own, the
// default play volume when it gives none.
TEST_F(SoundRecordTest, TheManagersShortFormsPlayWithTheirGroupsRulesAndDefaults)
{
    String* bgm = SoundManager::BgmGroupName();
    m_Manager->PlayBgm(ri2var::As<EngineAudioClip>(Clip("menu"))->get_Clip(), false);
    SoundPlayer* menu = Group(bgm)->get_CurrentPlayer();
    ASSERT_NE(nullptr, menu);
    EXPECT_FALSE(menu->get_IsLoop());
    EXPECT_TRUE(menu->get_IsStreaming());
    Frames(75); // the clip lasts a second
    EXPECT_FALSE(m_System->IsPlaying(bgm));

    String* ambience = SoundManager::AmbienceGroupName();
    m_Manager->PlayAmbience(File("Sound/rain.wav"), true);
    Frame();
    SoundPlayer* rain = Group(ambience)->get_CurrentPlayer();
    EXPECT_TRUE(rain->get_IsLoop());
    m_Manager->PlayAmbience(File("Sound/wind.wav"), false);
    EXPECT_FALSE(Group(ambience)->get_CurrentPlayer()->get_IsLoop());
    int frames = 0;
    for (; Alive(rain) && frames < 60; ++frames)
        Frame();
    EXPECT_GE(frames, 12); // 0.2 s of fade at 60 frames a second
    EXPECT_LE(frames, 14);

    m_Manager->set_SeVolume(0.25f);
    auto lastSe = [this] { return m_System->_sePlayers->get_Item(m_System->_sePlayers->get_Count() - 1); };
    struct Case
    {
        const char* what;
        std::function<void()> play;
        float volume;
    };
    const Case cases[] = {
        {"file, volume 2",
         [&] { m_Manager->PlaySe(File("Sound/door.wav"), Str("door"), int32_t(SePlayMode::Overlap), 2.0f); }, 0.5f},
        {"clip, volume 2", [&] { m_Manager->PlaySe(Clip("bell"), Str("bell"), int32_t(SePlayMode::Overlap), 2.0f); },
         0.5f},
        {"file, default play volume",
         [&] { m_Manager->PlaySe(File("Sound/knock.wav"), Str("knock"), int32_t(SePlayMode::Overlap)); }, 0.25f},
    };
    for (const Case& c : cases)
    {
        const int32_t before = m_System->_sePlayers->get_Count();
        c.play();
        ASSERT_EQ(before + 1, m_System->_sePlayers->get_Count()) << c.what;
        EXPECT_FLOAT_EQ(c.volume, lastSe()->_volume) << c.what;
        EXPECT_FLOAT_EQ(c.volume, lastSe()->get_AudioSource()->get_volume()) << c.what;
    }
    m_Manager->set_DefaultPlayVolume(2.0f);
    m_Manager->PlaySe(Clip("chime"), Str("chime"), int32_t(SePlayMode::Overlap));
    EXPECT_FLOAT_EQ(0.5f, lastSe()->_volume);
}

TEST_F(SoundRecordTest, AFadingSoundIsSavedAsNoneAndSuchARecordRestoresNothing)
{
    m_Manager->PlayBgm(File("Sound/theme.wav"), 0, 0.2f);
    Frame();
    m_Manager->StopBgm(0.5f);
    Frame();
    ByteArray* saved = m_Manager->ToSaveBuffer();
    // Version 1, two groups: the music's entry names no file.
    const std::vector<uint8_t> bgmEntry = {3, 'B', 'g', 'm', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> bytes = AdvTests::ToVector(saved);
    ASSERT_GE(bytes.size(), 8 + bgmEntry.size());
    EXPECT_EQ(bgmEntry, std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 8 + long(bgmEntry.size())));
    m_Manager->ReadSaveBuffer(saved);
    EXPECT_FALSE(m_Manager->IsLoading());
    Frames(40);
    EXPECT_EQ(nullptr, Group(SoundManager::BgmGroupName())->get_CurrentPlayer());
}

TEST_F(SoundRecordTest, SavingWhileASoundIsRestoredWritesTheRecordBeingRestored)
{
    DirectAssetFile* theme = File("Sound/theme.wav", false);
    File("Sound/rain.wav");
    const std::vector<uint8_t> record = Record(0, {"Sound/theme.wav", "Sound/rain.wav"}, 0.7f);
    m_Manager->ReadSaveBuffer(AdvTests::Bytes(record));
    Frame();
    EXPECT_TRUE(m_Manager->IsLoading());
    // Saved now, the slot keeps the music that is still loading.
    const std::vector<uint8_t> whileLoading = AdvTests::ToVector(m_Manager->ToSaveBuffer());
    EXPECT_TRUE(m_Log.Contains("is saved while its sound is still being restored"));
    theme->_loaded = true;
    Frames(2);
    EXPECT_FALSE(m_Manager->IsLoading());
    EXPECT_EQ(whileLoading, AdvTests::ToVector(m_Manager->ToSaveBuffer()));
}

TEST_F(SoundRecordTest, ARestoredFileWithoutSoundIsLoggedAndTheRestoreEnds)
{
    File("Sound/theme.wav", true, false);
    m_Manager->ReadSaveBuffer(AdvTests::Bytes(Record(0, {"Sound/theme.wav", ""}, 1.0f)));
    EXPECT_FALSE(m_Manager->IsLoading());
    EXPECT_TRUE(m_Log.Contains("Sound/theme.wav"));
    EXPECT_EQ(nullptr, Group(SoundManager::BgmGroupName())->get_CurrentPlayer());
}

TEST_F(SoundRecordTest, ShortOrUnknownRecordsRestoreNothingAndNeverReadPastTheirEnd)
{
    m_Manager->PlayBgm(File("Sound/theme.wav"), 0, 0.2f);
    Frame();
    const std::vector<std::vector<uint8_t>> records = {
        {},                     // nothing saved
        {1, 0, 0, 0},           // a bare version
        {1, 0, 0, 0, 1, 0, 0},  // a count cut short
        {1, 0, 0, 0, 1, 0, 0, 0, 3, 'B', 'g', 'm'}, // an entry without its record
        {9, 0, 0, 0, 1, 0, 0, 0}, // an unknown version
    };
    for (const std::vector<uint8_t>& record : records)
    {
        m_Log.Clear();
        m_Manager->ReadSaveBuffer(AdvTests::Bytes(record));
        EXPECT_FALSE(m_Manager->IsLoading()) << record.size();
        Frames(10);
        EXPECT_FALSE(m_System->IsPlaying(SoundManager::BgmGroupName())) << record.size();
        // Empty and bare records are those of older slots: read quietly.
        EXPECT_EQ(record.size() > 4, m_Log.Count() > 0) << record.size();
    }
    EXPECT_TRUE(m_Log.Contains(Utf8(
        LanguageErrorMessages::Format(LanguageErrorMessage::UnknownVersion, {ToText(9)}))));
}

TEST_F(SoundRecordTest, APlayersObjectHoldsItsFileOnceHoweverOftenTheSoundIsAskedFor)
{
    DirectAssetFile* theme = File("Sound/theme.wav");
    m_Manager->PlayBgm(theme, 0, 0.2f);
    Frame();
    m_Manager->PlayBgm(theme, 0, 0.2f); // the running sound is kept
    DirectAssetFile* chime = File("Sound/chime.wav");
    SePlayer* se = m_System->PlaySe(chime, nullptr, SePlayMode::Overlap, 1.0f);
    ASSERT_NE(nullptr, se);
    struct Case
    {
        RovedEngine::GameObject* object;
        AssetFile* file;
    };
    const Case cases[] = {
        {Group(SoundManager::BgmGroupName())->get_CurrentPlayer()->get_gameObject(), theme},
        {se->get_gameObject(), chime},
    };
    for (const Case& c : cases)
    {
        auto* references = c.object->GetComponents<AssetFileReference>();
        ASSERT_EQ(1, references->get_Length()) << Utf8(c.object->get_name());
        EXPECT_EQ(c.file, (*references)[0]->get_File());
    }
}
