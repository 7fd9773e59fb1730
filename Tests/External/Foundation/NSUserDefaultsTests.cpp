/*
 * Runs the defaults store against real files: values are set in memory, Synchronize writes them,
 * and a second NSUserDefaults on the same path or a plain read of the file shows what was kept.
 * Lookups see two layers, stored values over registered ones, and only the first reaches the disk.
 * Several tests damage or block the file or interrupt a write, then check what survives. Some
 * change state of the whole process (library folder, file-size limit, signal handler, environment)
 * and put it back at the end.
 */
#include "External/Foundation/AtomicFile.h"
#include "External/Foundation/NSSearchPath.h"
#include "External/Foundation/NSUserDefaults.h"
#include "External/Foundation/PropertyText.h"
#include "External/Platform/PlatformFolders.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
std::string ReadText(const std::string& path)
{
    std::string text, error;
    ReadWholeFile(path, text, error);
    return text;
}

// Counts direct entries only, subfolders included but not what they hold; a missing folder makes
// the iterator throw.
size_t FilesIn(const std::string& folder)
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}
} // namespace

TEST(NSUserDefaults, ValuesSurviveSynchronizeAndReopenExactly)
{
    TemporaryFolder folder;
    const std::string path = folder / "Preferences/UserDefaults.txt";
    {
        // The first store lives in its own scope, so what the reopened one answers can only come
        // from the file.
        NSUserDefaults defaults(path);
        defaults.SetString("roved.cloud_userid", "3f2a\nline two \"quoted\" \xE6\x97\xA5\xE6\x9C\xAC");
        defaults.SetString("key\nwith newline \xF0\x9F\x98\x80", "v");
        defaults.SetInteger("RovedGraphicsQuality", 3);
        defaults.SetDouble("volume", 0.1);
        defaults.SetBool("muted", true);
        defaults.SetObject("list", PropertyValue::Array({"a", PropertyValue::Integer(2)}));
        defaults.SetString("removed later", "x");
        ASSERT_TRUE(defaults.Synchronize());
        // The second save has to carry a removal and a replacement, which a file that only gained
        // entries would miss.
        defaults.RemoveObjectForKey("removed later");
        defaults.SetInteger("RovedGraphicsQuality", 4);
        ASSERT_TRUE(defaults.Synchronize());
    }

    NSUserDefaults reopened(path);
    EXPECT_EQ(reopened.StringForKey("roved.cloud_userid"), "3f2a\nline two \"quoted\" \xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(reopened.StringForKey("key\nwith newline \xF0\x9F\x98\x80"), "v");
    EXPECT_EQ(reopened.ObjectForKey("RovedGraphicsQuality"), PropertyValue::Integer(4));
    EXPECT_EQ(reopened.ObjectForKey("volume"), PropertyValue::Real(0.1));
    // A boolean reports 'c' and an integer 'q', so this shows that the kind survived and not just
    // the truth value.
    EXPECT_EQ(reopened.ObjectForKey("muted")->NumberTypeCode(), 'c');
    EXPECT_EQ(reopened.ObjectForKey("list"), PropertyValue::Array({"a", PropertyValue::Integer(2)}));
    EXPECT_FALSE(reopened.ObjectForKey("removed later").has_value());
    EXPECT_EQ(reopened.DictionaryRepresentation().size(), 6u);
    // No temporary file is left beside the store.
    EXPECT_EQ(FilesIn(folder / "Preferences"), 1u);
}

TEST(NSUserDefaults, RegisteredValuesAnswerLookupsButAreNeverSaved)
{
    TemporaryFolder folder;
    const std::string path = folder / "defaults.txt";
    NSUserDefaults defaults(path);
    defaults.RegisterDefaults({{"AppleLanguages", PropertyValue::Array({"ja", "en"})}, {"shared", "registered"}});
    defaults.SetString("shared", "stored");

    EXPECT_EQ(defaults.StringArrayForKey("AppleLanguages"), (std::vector<std::string>{"ja", "en"}));
    EXPECT_EQ(defaults.StringForKey("shared"), "stored");
    // The two layers are merged and a key in both counts once: "AppleLanguages" and "shared".
    EXPECT_EQ(defaults.DictionaryRepresentation().size(), 2u);
    // Removing takes away the stored value only, which uncovers the registered one beneath it; a
    // key that is only registered keeps answering after a removal.
    defaults.RemoveObjectForKey("shared");
    EXPECT_EQ(defaults.StringForKey("shared"), "registered");
    defaults.RemoveObjectForKey("AppleLanguages");
    EXPECT_EQ(defaults.StringArrayForKey("AppleLanguages").size(), 2u);

    ASSERT_TRUE(defaults.Synchronize());
    EXPECT_EQ(ReadText(path).find("AppleLanguages"), std::string::npos);
}

TEST(NSUserDefaults, TypedGettersAnswerZeroOrNothingForOtherKinds)
{
    TemporaryFolder folder;
    NSUserDefaults defaults(folder / "defaults.txt");
    defaults.SetString("text", "12");
    defaults.SetDouble("real", 2.75);
    defaults.SetObject("mixed", PropertyValue::Array({"a", PropertyValue::Integer(1)}));

    // A string is not parsed as a number, so "12" gives 0, the same answer as an absent key.
    EXPECT_EQ(defaults.IntegerForKey("text"), 0);
    EXPECT_EQ(defaults.IntegerForKey("real"), 2);
    EXPECT_EQ(defaults.IntegerForKey("absent"), 0);
    EXPECT_FALSE(defaults.StringForKey("real").has_value());
    // One element that is not a string empties the whole answer; the "a" is not returned alone.
    EXPECT_TRUE(defaults.StringArrayForKey("mixed").empty());
    EXPECT_TRUE(defaults.BoolForKey("real"));
    EXPECT_FALSE(defaults.BoolForKey("text"));
}

// A kill during a write leaves its temporary file: the next run's first read
// removes the ones an earlier process left, and nothing else.
TEST(NSUserDefaults, TemporaryFilesOfAnEarlierRunsWritesAreRemovedAtTheFirstRead)
{
    TemporaryFolder folder;
    const std::string path = folder / "Preferences/UserDefaults.txt";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, "\"kept\" = integer 1\n", error)) << error;
    const auto earlier = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    // A file goes only if its name is the store's own plus ".tmp." and six characters and it is
    // old enough. The third entry fails on age, the fourth on its seven-character ending, the
    // fifth because it belongs to another file.
    const struct
    {
        const char* name;
        bool earlierRun;
        bool removed;
    } files[] = {
        {"UserDefaults.txt.tmp.a1B2c3", true, true},
        {"UserDefaults.txt.tmp.Zz9Yy8", true, true},
        {"UserDefaults.txt.tmp.q1w2e3", false, false}, // a live writer's
        {"UserDefaults.txt.tmp.toolong", true, false},
        {"Other.txt.tmp.a1B2c3", true, false},
    };
    for (const auto& file : files)
    {
        ASSERT_TRUE(WriteFileAtomically(folder / ("Preferences/" + std::string(file.name)), "partial", error)) << error;
        if (file.earlierRun)
            std::filesystem::last_write_time(folder / ("Preferences/" + std::string(file.name)), earlier);
    }

    NSUserDefaults defaults(path);
    // This lookup is the first read and so brings on the clean-up; the existence checks have to
    // follow it.
    EXPECT_EQ(defaults.IntegerForKey("kept"), 1);
    for (const auto& file : files)
        EXPECT_EQ(std::filesystem::exists(folder / ("Preferences/" + std::string(file.name))), !file.removed) << file.name;
}

TEST(NSUserDefaults, DamagedFileIsMovedAsideNotOverwritten)
{
    TemporaryFolder folder;
    const std::string path = folder / "defaults.txt";
    // Only the second line is bad, yet the whole file is refused: "good" is not answered either.
    const std::string damaged = "\"good\" = integer 1\n\"bad\" = integer one\n";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, damaged, error));
    // The plain ".unreadable" name is taken beforehand, so the store has to pick ".unreadable.1"
    // and leave the older damaged copy alone.
    ASSERT_TRUE(WriteFileAtomically(path + ".unreadable", "older damage", error));

    LogCapture log;
    NSUserDefaults defaults(path);
    EXPECT_FALSE(defaults.ObjectForKey("good").has_value());
    EXPECT_TRUE(log.Contains("line 2: not a 64-bit integer"));
    EXPECT_TRUE(log.Contains(path + ".unreadable.1"));
    EXPECT_EQ(ReadText(path + ".unreadable.1"), damaged);
    EXPECT_EQ(ReadText(path + ".unreadable"), "older damage");

    defaults.SetInteger("fresh", 5);
    ASSERT_TRUE(defaults.Synchronize());
    EXPECT_EQ(NSUserDefaults(path).IntegerForKey("fresh"), 5);
}

TEST(NSUserDefaults, StoreThatCannotBeReadIsNeverReplaced)
{
    TemporaryFolder folder;
    const std::string path = folder / "defaults.txt";
    // A folder at the store's path makes reading fail in a way that differs from a missing file,
    // which would just mean an empty store. The entry inside shows whether anything replaced it.
    std::filesystem::create_directories(path + "/keep-me");

    LogCapture log;
    NSUserDefaults defaults(path);
    defaults.SetString("k", "v");
    EXPECT_FALSE(defaults.Synchronize());
    EXPECT_TRUE(log.Contains("cannot read"));
    EXPECT_TRUE(std::filesystem::exists(path + "/keep-me"));
    EXPECT_EQ(defaults.StringForKey("k"), "v");
}

// A write that fails half-way (here: the file-size limit, as on a full disk)
// leaves the previous file whole and no temporary file; the changes stay in
// memory and are written by the next Synchronize.
TEST(NSUserDefaults, WriteFailingHalfWayKeepsThePreviousFile)
{
    TemporaryFolder folder;
    const std::string path = folder / "defaults.txt";
    NSUserDefaults defaults(path);
    defaults.SetString("saved", "before");
    ASSERT_TRUE(defaults.Synchronize());
    const std::string before = ReadText(path);

    // Far more than the 4096 bytes allowed below, so the write starts and then hits the limit.
    defaults.SetString("big", std::string(200000, 'x'));
    rlimit previous;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Only the soft limit is lowered; an unprivileged process may raise that again up to the hard
    // limit.
    rlimit small = previous;
    small.rlim_cur = 4096;
    // Going over the limit sends SIGXFSZ, which ends the process by default. Ignoring it first
    // turns the event into a failed write that Synchronize can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool saved;
    {
        LogCapture log;
        saved = defaults.Synchronize();
        EXPECT_TRUE(log.Contains("User defaults not saved"));
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadText(path), before);
    EXPECT_EQ(FilesIn(folder.Path()), 1u);
    // No value is set again: the failed save must have left "big" waiting to be written.
    ASSERT_TRUE(defaults.Synchronize());
    EXPECT_EQ(NSUserDefaults(path).StringForKey("big")->size(), 200000u);
}

// A process killed at an arbitrary moment while it keeps rewriting its defaults
// leaves a file that reads back whole, from one single write.
TEST(NSUserDefaults, ProcessKilledWhileWritingLeavesOneWholeVersion)
{
    TemporaryFolder folder;
    const std::string path = folder / "defaults.txt";
    const int kKeys = 40;

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        NSUserDefaults defaults(path);
        for (int64_t generation = 1;; ++generation)
        {
            // Each value starts with the generation and is padded with newlines by a length that
            // depends on the key, for example "3" and 2037 newlines for key 1, so mixed or cut
            // versions show up. The padding of one version adds up to 108860 characters, which
            // gives the kill a fair chance to land inside a write.
            for (int key = 0; key < kKeys; ++key)
                defaults.SetString("key " + std::to_string(key),
                                   std::to_string(generation) + std::string(2000 + key * 37, '\n'));
            defaults.SetInteger("generation", generation);
            defaults.Synchronize();
        }
    }

    // Let it write a few versions, then kill it without warning.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A new store for each poll reads the file afresh. The deadline ends the wait if the child
    // writes nothing, and the checks below then fail.
    while (std::chrono::steady_clock::now() < deadline && NSUserDefaults(path).IntegerForKey("generation") < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(7));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);

    // The text is parsed directly because a store would move a damaged file aside and answer as
    // empty, which hides the parse error.
    std::string text = ReadText(path), error;
    PropertyDictionary parsed;
    ASSERT_TRUE(ParsePropertyText(text, parsed, error)) << error;
    int64_t generation = parsed.at("generation").IntegerValue();
    EXPECT_GE(generation, 3);
    for (int key = 0; key < kKeys; ++key)
        EXPECT_EQ(parsed.at("key " + std::to_string(key)).StringValue(),
                  std::to_string(generation) + std::string(2000 + key * 37, '\n'));
}

TEST(NSUserDefaults, StandardDefaultsLiveInTheLibraryPreferencesAndRegisterLanguages)
{
    TemporaryFolder folder;
    std::string originalLibrary = GetLibraryDirectory();
    SetLibraryDirectory(folder / "Library");
    // Drops any standard store made earlier, so that the next call builds one from the folder just
    // set.
    NSUserDefaults::ResetStandardUserDefaults();

    NSUserDefaults& standard = NSUserDefaults::StandardUserDefaults();
    EXPECT_EQ(standard.FilePath(), folder / "Library/Preferences/UserDefaults.txt");
    EXPECT_EQ(standard.StringArrayForKey("AppleLanguages"), PreferredLanguagesFromEnvironment());
    standard.SetString("k", "v");
    // There is no Synchronize before this: finding "k" afterwards shows that the reset saves what
    // is pending.
    NSUserDefaults::ResetStandardUserDefaults();
    EXPECT_EQ(NSUserDefaults::StandardUserDefaults().StringForKey("k"), "v");

    // Without a Library folder the defaults work in memory and say they are not saved.
    SetLibraryDirectory("");
    NSUserDefaults::ResetStandardUserDefaults();
    NSUserDefaults::StandardUserDefaults().SetString("k", "v");
    {
        LogCapture log;
        EXPECT_FALSE(NSUserDefaults::StandardUserDefaults().Synchronize());
        EXPECT_TRUE(log.Contains("no Library folder"));
    }
    EXPECT_EQ(NSUserDefaults::StandardUserDefaults().StringForKey("k"), "v");
    {
        LogCapture quiet;
        // The reset comes before the original folder is put back, so nothing of this test carries
        // over to the next standard store.
        NSUserDefaults::ResetStandardUserDefaults();
    }
    SetLibraryDirectory(originalLibrary);
}

TEST(NSUserDefaults, PreferredLanguagesComeFromTheLocaleVariables)
{
    // Charset and modifier are cut off and '_' becomes '-', so "pt_BR.UTF-8" gives "pt-BR". LC_ALL
    // wins over LANG, the colon-separated LANGUAGE list comes before the locale's own language,
    // "C" gives "en", and empty variables give nothing.
    struct Case
    {
        const char* language;
        const char* lcAll;
        const char* lang;
        std::vector<std::string> expected;
    } cases[] = {
        {nullptr, nullptr, "pt_BR.UTF-8", {"pt-BR"}},
        {nullptr, "ja_JP.UTF-8", "en_US.UTF-8", {"ja-JP"}},
        {"fr:de_DE", nullptr, "fr_FR@euro", {"fr", "de-DE", "fr-FR"}},
        {nullptr, nullptr, "C", {"en"}},
        {"", "", "", {}},
    };
    std::string saved[4];
    const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    // Keeps unset apart from set but empty, which matters when the environment is restored.
    bool had[4];
    for (int i = 0; i < 4; ++i)
    {
        const char* value = std::getenv(names[i]);
        had[i] = value != nullptr;
        saved[i] = value ? value : "";
    }
    for (const Case& c : cases)
    {
        const char* values[] = {c.language, c.lcAll, nullptr, c.lang};
        for (int i = 0; i < 4; ++i)
            values[i] ? ::setenv(names[i], values[i], 1) : ::unsetenv(names[i]);
        EXPECT_EQ(PreferredLanguagesFromEnvironment(), c.expected) << (c.lang ? c.lang : "");
    }
    for (int i = 0; i < 4; ++i)
        had[i] ? ::setenv(names[i], saved[i].c_str(), 1) : ::unsetenv(names[i]);
}
