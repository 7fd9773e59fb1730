/*
 * Checks how a URL is handed to the xdg-open program found on PATH, and what is logged when there
 * is none. ScopedPath puts a temporary folder on PATH, where a small script can stand in for the
 * opener. The script writes its arguments to a file, and ReadWhenWritten polls for that file.
 */
#include "External/UIKit/DesktopOpener.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace
{
// Points PATH at one folder for the test's length, so that the opener found is
// the test's own and nothing is opened for real.
class ScopedPath
{
public:
    explicit ScopedPath(const std::string& path)
    {
        if (const char* previous = std::getenv("PATH"))
            m_Previous = previous;
        setenv("PATH", path.c_str(), 1);
    }
    ~ScopedPath() { setenv("PATH", m_Previous.c_str(), 1); }

private:
    std::string m_Previous;
};

// Tries for about five seconds, then returns an empty string, which fails the caller's comparison.
std::string ReadWhenWritten(const std::string& path)
{
    for (int attempt = 0; attempt < 500; ++attempt)
    {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        if (text.str().find("end\n") != std::string::npos)
            return text.str();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}
} // namespace

// The opener gets the URL as one argument of its own: spaces, quotes and shell
// characters reach it unread.
TEST(DesktopOpener, TheURLReachesTheOpenerAsItsOneArgumentWithoutAShell)
{
    EXPECT_EQ(DesktopOpenerArguments("https://example.org/a b"),
              (std::vector<std::string>{"xdg-open", "https://example.org/a b"}));

    TemporaryFolder folder;
    const std::string seen = folder / "seen";
    {
        std::ofstream opener(folder / "xdg-open");
        // Writes to a side file and renames it last, so the reader does not see half a list.
        opener << "#!/bin/sh\n"
                  "for argument in \"$@\"; do printf '[%s]\\n' \"$argument\"; done > '"
               << seen << ".part'\necho end >> '" << seen << ".part'\nmv '" << seen << ".part' '" << seen << "'\n";
    }
    std::filesystem::permissions(folder / "xdg-open", std::filesystem::perms::owner_all);
    // A shell reading this would create the "shell" file and replace $(id) with output.
    const std::string url = "https://example.org/a b;touch " + (folder / "shell") + " 'q' $(id)";
    {
        // The folder comes first so the script is found before an installed opener; the rest is
        // there for mv.
        ScopedPath path(folder.Path() + ":/usr/bin:/bin");
        ASSERT_TRUE(OpenWithDesktopOpener(url));
    }
    // A single bracketed entry means a single argument.
    EXPECT_EQ(ReadWhenWritten(seen), "[" + url + "]\nend\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "shell"));
}

TEST(DesktopOpener, AMissingOpenerIsReportedAndOpensNothing)
{
    TemporaryFolder folder;
    LogCapture log;
    {
        ScopedPath path(folder.Path());
        EXPECT_FALSE(OpenWithDesktopOpener("https://example.org"));
    }
    EXPECT_EQ(log.CountContaining("OpenURL: the desktop's opener xdg-open could not be started"), 1u);
}
