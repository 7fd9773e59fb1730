// Localisation: merging language sheets, the current and default languages, and
// message texts formatted without ever failing.

#include "Game/ADV/File/StringGrid.h"
#include "Game/ADV/File/Language.h"
#include "Runtime/PlatformServices/PlatformServices.h"
#include "Tests/Game/ADV/AdvTestSupport.h"

using namespace Zurad;
using namespace AdvTests;

namespace
{
// Each test writes its sheets inline as tab-separated text: the first line names the languages,
// and each later line starts with its key.
class LanguageTest : public AdvTest
{
protected:
    // Names the sheets sheet0, sheet1 and so on, in the order given, which decides whose texts win
    // for a shared key. Sheets and language setting go in before Init, and the manager is made the
    // shared instance that LanguageErrorMessages looks up.
    LanguageManager* MakeManager(std::initializer_list<const char*> sheets, const char* language)
    {
        auto* manager = ri2var::New<LanguageManager>();
        int index = 0;
        for (const char* sheet : sheets)
            manager->AddLanguageSheet(Str("sheet" + std::to_string(index++)), Str(sheet));
        manager->set_LanguageSetting(Str(language));
        LanguageManager::set_Instance(manager);
        manager->Init();
        return manager;
    }

    std::string Text(LanguageManager* manager, const char* key) { return Utf8(manager->LocalizeText(Str(key))); }
};

TEST_F(LanguageTest, ALaterSheetReplacesAllTextsOfASharedKey)
{
    // Hello is in both sheets and the second one knows English only, so its row drops the earlier
    // Bonjour instead of merging with it. Bye is in the first sheet alone and keeps Salut.
    LanguageManager* manager = MakeManager({"Key\tEnglish\tFrench\nHello\tHello\tBonjour\nBye\tBye\tSalut",
                                            "Key\tEnglish\nHello\tHi there"},
                                           "French");
    EXPECT_EQ(Text(manager, "Hello"), ""); // the second sheet has no French column
    EXPECT_EQ(Text(manager, "Bye"), "Salut");
    manager->set_CurrentLanguage(Str("English"));
    EXPECT_EQ(Text(manager, "Hello"), "Hi there");
}

TEST_F(LanguageTest, MissingCurrentLanguageFallsBackToTheDefault)
{
    // No sheet has a Japanese column, so the text comes from the default language, which is
    // English until the test changes it.
    LanguageManager* manager = MakeManager({"Key\tEnglish\tGerman\nHello\tHello\tHallo"}, "Japanese");
    EXPECT_EQ(Text(manager, "Hello"), "Hello");
    manager->set_DefaultLanguage(Str("German"));
    EXPECT_EQ(Text(manager, "Hello"), "Hallo");
    // Now neither the current nor the default language has a column, which leaves the key as the
    // answer and one logged error.
    manager->set_DefaultLanguage(Str("Korean"));
    EXPECT_EQ(Utf8(manager->LocalizeText(Str("Data"), Str("Hello"))), "Hello"); // the key itself
    EXPECT_EQ(ErrorsContaining("Hello"), 1u);
}

TEST_F(LanguageTest, SheetRulesSkipCommentsAndKeepTheFirstOfTwinColumns)
{
    // The doubled backslash puts a backslash and an n into the sheet, and the read text has a line
    // feed there. The row that starts with a tab has an empty key, and Short has no cell after its
    // key.
    LanguageManager* manager =
        MakeManager({"Key\tEnglish\tEnglish\n//Hello\tx\ty\n\tno key\nLine\tone\\ntwo\tother\nShort"}, "English");
    EXPECT_EQ(ErrorsContaining("English appears twice"), 1u);
    EXPECT_EQ(Text(manager, "Line"), "one\ntwo");
    String* text = nullptr;
    EXPECT_FALSE(manager->TryLocalizeText(Str("//Hello"), text));
    EXPECT_TRUE(manager->TryLocalizeText(Str("Short"), text));
    EXPECT_EQ(Utf8(text), ""); // a short row gives empty texts
}

TEST_F(LanguageTest, MessagesWithoutAManagerAreTheirKeysWithTheirArguments)
{
    String* text = LanguageErrorMessages::Format(LanguageErrorMessage::FileWriteFailed, {Str("p"), Str("why")});
    EXPECT_EQ(Utf8(text), "FileWriteFailed: p: why");
    // Counted before GetText is called, so the single entry belongs to Format.
    EXPECT_EQ(m_Log.CountContaining("No language manager"), 1u);
    EXPECT_EQ(Utf8(LanguageErrorMessages::GetText(LanguageErrorMessage::FileWriteFailed)), "FileWriteFailed");
}

TEST_F(LanguageTest, MessageTextsAreFormattedSafely)
{
    // With the one argument 4, {5} has no argument and stays as written, {{x}} becomes {x}, and
    // both {0,3} and {0:x} give a plain 4 without padding or conversion.
    MakeManager({"Key\tEnglish\n"
                 "FileReadFailed\tCannot read {0}: {1}\n"
                 "UnknownVersion\tVersion {5} {0} { lone {{x}} {0,3} {0:x} {}\n"
                 "ColorParseError\t%s%s%n {0"},
                "English");
    EXPECT_EQ(Utf8(LanguageErrorMessages::Format(LanguageErrorMessage::FileReadFailed, {Str("a.sav"), Str("eof")})),
              "Cannot read a.sav: eof");
    EXPECT_EQ(Utf8(LanguageErrorMessages::Format(LanguageErrorMessage::UnknownVersion, {Str("4")})),
              "Version {5} 4 { lone {x} 4 4 {}");
    // Texts come from sheets: printf directives are plain text and an open brace is kept.
    EXPECT_EQ(Utf8(LanguageErrorMessages::Format(LanguageErrorMessage::ColorParseError, {Str("z")})), "%s%s%n {0");
}

TEST_F(LanguageTest, AutomaticLanguageFollowsTheDevice)
{
    struct Device : IPlatformServices
    {
        int32_t language = 0;
        // Registers itself for the length of the test; the destructor takes the pointer back
        // before the local object is gone.
        Device() { SetPlatformServices(this); }
        ~Device() override { SetPlatformServices(nullptr); }
        int32_t GetSystemLanguage() override { return language; }
    } device;
    // Set before MakeManager, because Init is where the automatic setting asks the device.
    device.language = 15; // German
    LanguageManager* manager = MakeManager({"Key\tEnglish\tGerman\nHello\tHello\tHallo"}, LanguageManager::kAutoLanguage);
    EXPECT_EQ(Utf8(manager->get_CurrentLanguage()), "German");
    EXPECT_EQ(Text(manager, "Hello"), "Hallo");

    // A language the sheets lack, or none the device knows: the default's texts.
    for (int32_t language : {22, IPlatformServices::kUnknownSystemLanguage})
    {
        // The manager keeps its language until Init runs again, so each new device answer needs
        // another Init.
        device.language = language;
        manager->Init();
        EXPECT_EQ(Text(manager, "Hello"), "Hello") << Utf8(manager->get_CurrentLanguage());
    }
    // The last pass left the device without a known language: the name says so, while the texts
    // came from the default.
    EXPECT_EQ(Utf8(manager->get_CurrentLanguage()), "Unknown");
    manager->set_LanguageSetting(Str("German"));
    manager->Init();
    EXPECT_EQ(Utf8(manager->get_CurrentLanguage()), "German") << "a language set is kept";
}
} // namespace
