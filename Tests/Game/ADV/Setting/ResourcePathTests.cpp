// Sheet file names made into load paths: default folders and extensions, URIs,
// the sound encoding of the platform, voices by language, names that climb out.

#include "Game/ADV/Asset/ExtensionUtil.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Setting/AdvBootSetting.h"
#include "Tests/Game/ADV/AdvTestSupport.h"

using namespace Zurad;
using namespace AdvTests;

namespace
{
class ResourcePathTest : public AdvFileTest
{
protected:
    void SetUp() override
    {
        AdvFileTest::SetUp();
        m_Boot = ri2var::New<AdvBootSetting>();
        // The root is given with a backslash while the expected paths start with "Res/Game", so
        // separators have to be unified on the way.
        m_Boot->BootInit(Str("Res\\Game"));
    }
    // The platform is read when a name is converted, so after this call the same sound name can
    // get another ending.
    void RunAs(int32_t platform)
    {
        auto* fake = ri2var::New<FakePlatform>(Str(m_Folder.Path()));
        fake->_platform = platform;
        AdvPlatform::Install(fake);
    }

    AdvBootSetting* m_Boot = nullptr;
};

TEST_F(ResourcePathTest, FileNamesBecomePathsUnderTheirFolder)
{
    struct Case
    {
        const char* name;
        const char* path;
    };
    // Steps up are resolved by depth below the default folder: "up/../a" returns to depth 0 and is
    // kept, while "a/../../b" goes 1, 0, -1 and yields an empty path.
    const Case cases[] = {
        {"a", "Res/Game/Texture/Character/a.png"},
        {"sub/a.jpg", "Res/Game/Texture/Character/sub/a.jpg"},
        {"http://host/x.png", "http://host/x.png"},
        {"", ""},
        {"up/../a", "Res/Game/Texture/Character/a.png"},
        {"./sub//b", "Res/Game/Texture/Character/sub/b.png"},
        {"/etc/passwd", ""},
        {"..\\..\\secret", ""},
        {"../../secret", ""},
        {"a/../../b", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8(m_Boot->get_CharacterDirInfo()->FileNameToPath(Str(c.name))), c.path);
    }
    // The rooted name and the three that climb out are reported; the empty name gives an empty
    // path silently.
    EXPECT_EQ(ErrorsContaining("leads outside"), 4u);
    EXPECT_EQ(Utf8(m_Boot->get_BgDirInfo()->FileNameToPath(Str("room"))), "Res/Game/Texture/BG/room.jpg");
}

TEST_F(ResourcePathTest, SoundsTakeTheEncodingThePlatformPlays)
{
    // iOS (the fake platform's default) plays MPEG.
    EXPECT_EQ(Utf8(m_Boot->get_BgmDirInfo()->FileNameToPath(Str("theme"))), "Res/Game/Sound/BGM/theme.mp3");
    // The dot in the folder name must not be taken for the extension, and "OGG" matches in
    // capitals.
    EXPECT_EQ(Utf8(ExtensionUtil::ChangeSoundExtension(Str("Dir.v/Song.OGG"))), "Dir.v/Song.mp3");
    EXPECT_EQ(Utf8(ExtensionUtil::ChangeSoundExtension(Str("Song.mp3"))), "Song.mp3");
    // An address gets no folder in front, but its ending is still exchanged.
    EXPECT_EQ(Utf8(m_Boot->get_SeDirInfo()->FileNameToPath(Str("http://h/s.ogg"))), "http://h/s.mp3");
    RunAs(13); // a desktop player plays Ogg
    EXPECT_EQ(Utf8(ExtensionUtil::ChangeSoundExtension(Str("Song.MP3"))), "Song.ogg");
    EXPECT_EQ(Utf8(ExtensionUtil::ChangeSoundExtension(Str("Song.wav"))), "Song.wav");
    EXPECT_EQ(Utf8(ExtensionUtil::ChangeSoundExtension(Str("Song"))), "Song");

    // The type follows the extension of the last path part, so "dir.ogg/a" counts as having none,
    // just like "a".
    EXPECT_EQ(ExtensionUtil::GetAudioType(Str("a.MP3")), 13);
    EXPECT_EQ(ExtensionUtil::GetAudioType(Str("a.ogg")), 14);
    EXPECT_EQ(ExtensionUtil::GetAudioType(Str("a")), 20);
    EXPECT_EQ(ExtensionUtil::GetAudioType(Str("dir.ogg/a")), 20);
}

TEST_F(ResourcePathTest, VoicesLiveInTheFolderOfTheirLanguage)
{
    EXPECT_EQ(Utf8(m_Boot->GetLocalizeVoiceFilePath(Str("v1"))), "Res/Game/Sound/Voice/v1.mp3");
    auto* language = ri2var::New<LanguageManager>();
    language->AddLanguageSheet(Str("sheet"), Str("Key\tEnglish\nHello\tHello"));
    language->set_LanguageSetting(Str("English"));
    language->set_IgnoreLocalizeVoice(false);
    LanguageManager::set_Instance(language);
    language->Init();
    EXPECT_EQ(Utf8(m_Boot->GetLocalizeVoiceFilePath(Str("v1"))), "Res/Game/Sound/VoiceEnglish/v1.mp3");
    // One step up would still lie inside Res/Game, but the limit is the voice folder itself.
    EXPECT_EQ(Utf8(m_Boot->GetLocalizeVoiceFilePath(Str("../v1"))), "");
}
} // namespace
