// The shell's view of the engine's console, in this process: what reaches the
// terminal (standard output, redirected to a file here) and what only the log
// file keeps.

#include "Classes/Shell/ShellConsole.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace
{
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Standard output goes to a file while it lives.
class TerminalCapture
{
public:
    explicit TerminalCapture(const std::string& path) : m_Path(path)
    {
        std::fflush(stdout);
        m_Saved = dup(STDOUT_FILENO);
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(file, STDOUT_FILENO);
        close(file);
    }
    ~TerminalCapture() { Restore(); }
    std::string Text()
    {
        Restore();
        return ReadFile(m_Path);
    }

private:
    void Restore()
    {
        if (m_Saved < 0)
            return;
        std::fflush(stdout);
        dup2(m_Saved, STDOUT_FILENO);
        close(m_Saved);
        m_Saved = -1;
    }
    std::string m_Path;
    int m_Saved = -1;
};

// What the engine and the shell print in one run, a bit of each kind.
void PrintOneOfEach()
{
    PrintConsole("Renderer: %s\n", "a software rasteriser");
    PrintConsole("%s\n", "GL_EXT_one GL_EXT_two GL_OES_three GL_OES_fo");
    PrintConsole("%s\n", "ur GL_KHR_five");
    ShellConsole::Trace("-> applicationDidBecomeActive()");
    for (const char* type : {"A", "B", "C"})
        ErrorString(std::string("Unable to find type [RovedEngine.dll]RovedEngine.") + type);
    LogString("[Start 0] Student: Good morning.");
    ErrorString("The file is damaged");
    ErrorString("The file is damaged");
    WarningString("A warning\n");
    WarningString("A warning\n");
    LogString("[gfx] clear");
    LogString("[gfx] clear");
    ShellConsole::Report("The first scene could not be loaded.\n");
    ShellConsole::ReportQuit(1);
    ShellConsole::ReportQuit(1);
}
} // namespace

TEST(ShellConsole, TheTerminalReadsLikeTheStoryAndTheLogFileKeepsEverything)
{
    TemporaryFolder folder;
    const std::string logFile = folder / "Player.log";
    EXPECT_EQ(ShellConsole::DefaultLogFilePath(folder.Path()), logFile);
    TerminalCapture terminal(folder / "terminal.txt");
    EXPECT_EQ(ShellConsole::Start(ShellConsoleOptions{logFile, false, {}}), "Log file: " + logFile);
    PrintOneOfEach();
    ShellConsole::Stop();

    // Each line once but what scripts log; the lines "Unable to find ..." counted
    // before the next line; no extension names, life-cycle lines or stack parts.
    EXPECT_EQ(terminal.Text(), "Renderer: a software rasteriser\n"
                               "3 lines \"Unable to find ...\" (managed classes and methods not built yet) are in "
                               "the log file\n"
                               "[Start 0] Student: Good morning.\n"
                               "The file is damaged\n"
                               "A warning\n"
                               "[gfx] clear\n"
                               "[gfx] clear\n"
                               "The first scene could not be loaded.\n"
                               "The player quit with status 1.\n");
    const std::string log = ReadFile(logFile);
    for (const char* kept :
         {"GL_EXT_one GL_EXT_two", "-> applicationDidBecomeActive()\n",
          "Unable to find type [RovedEngine.dll]RovedEngine.B", "The first scene could not be loaded.\n"})
        EXPECT_NE(log.find(kept), std::string::npos) << kept << "\n" << log;
    // The engine's console format: errors and warnings with their source file.
    EXPECT_NE(log.find("The file is damaged\n \n(Filename: "), std::string::npos) << log;
    size_t damaged = 0;
    for (size_t at = log.find("The file is damaged"); at != std::string::npos;
         at = log.find("The file is damaged", at + 1))
        ++damaged;
    EXPECT_EQ(damaged, 2u);
}

TEST(ShellConsole, VerboseOrWithoutAWritableLogTheTerminalShowsTheWholeLog)
{
    TemporaryFolder folder;
    {
        const std::string logFile = folder / "Player.log";
        TerminalCapture terminal(folder / "verbose.txt");
        EXPECT_EQ(ShellConsole::Start(ShellConsoleOptions{logFile, true, {}}), "Log file: " + logFile);
        PrintOneOfEach();
        ShellConsole::Stop();
        const std::string shown = terminal.Text();
        // Everything the log keeps, and the shell's reports once.
        EXPECT_EQ(shown, ReadFile(logFile));
        EXPECT_NE(shown.find("GL_KHR_five"), std::string::npos) << shown;
    }
    {
        const std::string unwritable = folder / "missing/folder/Player.log";
        TerminalCapture terminal(folder / "fallback.txt");
        const std::string first = ShellConsole::Start(ShellConsoleOptions{unwritable, false, {}});
        EXPECT_EQ(first.rfind("Log file: cannot write " + unwritable + " (", 0), 0u) << first;
        EXPECT_NE(first.find("): the terminal shows the whole log"), std::string::npos) << first;
        PrintOneOfEach();
        ShellConsole::Stop();
        const std::string shown = terminal.Text();
        EXPECT_NE(shown.find("Unable to find type [RovedEngine.dll]RovedEngine.C"), std::string::npos) << shown;
        EXPECT_NE(shown.find("-> applicationDidBecomeActive()"), std::string::npos) << shown;
    }
}

// Another running player holds the log file (its lock, as the view takes it):
// this one neither empties nor writes it, and takes the next free name, saying so.
TEST(ShellConsole, ALogFileAnotherPlayerHoldsIsLeftAloneAndTheNextFreeNameTaken)
{
    TemporaryFolder folder;
    const std::string logFile = folder / "Player.log";
    const std::string second = folder / "Player-2.log";
    std::ofstream(logFile) << "the first player's lines\n";
    std::ofstream(second) << "an earlier run's lines\n";
    const int held = open(logFile.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    {
        TerminalCapture terminal(folder / "terminal.txt");
        EXPECT_EQ(ShellConsole::Start(ShellConsoleOptions{logFile, false, {}}),
                  "Log file: " + second + " (" + logFile + " is the log of another running player)");
        ShellConsole::Report("the second player's report");
        ShellConsole::Stop();
    }
    EXPECT_EQ(ReadFile(logFile), "the first player's lines\n");
    EXPECT_EQ(ReadFile(second), "the second player's report\n");

    // Once the first player is gone its name is free again, and emptied for the new run.
    close(held);
    {
        TerminalCapture terminal(folder / "terminal.txt");
        EXPECT_EQ(ShellConsole::Start(ShellConsoleOptions{logFile, false, {}}), "Log file: " + logFile);
        ShellConsole::Report("a later run");
        ShellConsole::Stop();
    }
    EXPECT_EQ(ReadFile(logFile), "a later run\n");
    // A device is shared as it is, never renamed.
    {
        TerminalCapture terminal(folder / "terminal.txt");
        EXPECT_EQ(ShellConsole::Start(ShellConsoleOptions{"/dev/null", false, {}}), "Log file: /dev/null");
        ShellConsole::Stop();
    }
}

namespace
{
// The log modes of a script's plain line and warning (RovedEngine.Debug's).
constexpr uint32_t kScriptLogMode = 0x4400;
constexpr uint32_t kScriptWarningMode = 0x4200;

// A line a script logged, with the managed stack trace the scripting layer gives it.
void LogFromScript(const char* message, const char* stackTrace, uint32_t mode = kScriptLogMode)
{
    LogRecord record;
    record.message = message;
    record.listenerStackTrace = stackTrace;
    record.consoleStackTrace = stackTrace;
    record.mode = mode;
    DispatchLogRecord(record);
}
} // namespace

TEST(ShellConsole, TheLinesOfTheScriptsNamedAsTheirDebuggingStayInTheLogFile)
{
    TemporaryFolder folder;
    const std::string logFile = folder / "Player.log";
    TerminalCapture terminal(folder / "terminal.txt");
    ShellConsoleOptions options{logFile, false, {}};
    options.logFileOnlyScripts = {"App.Hooks:Wait", "App.Printer"};
    ShellConsole::Start(options);
    // The script that logged a line is the first frame outside the engine's
    // managed code: a coroutine's step runs under the engine's own frames.
    LogFromScript("waiting 2.50", "RovedEngine.SetupCoroutine:InvokeMoveNext(IEnumerator,IntPtr)\n"
                                  "App.Hooks:Wait(Command)\n");
    LogFromScript("Hello from the story", "App.Hooks:LogFixedText()\n");
    LogFromScript("chat: 1 page", "App.Printer:LateUpdate()\n");
    LogFromScript("a class of another name", "App.PrinterOfPages:LateUpdate()\n");
    LogFromScript("a method of another name", "App.Hooks:WaitLonger()\n");
    LogFromScript("a problem shows whoever logs it", "App.Printer:LateUpdate()\n", kScriptWarningMode);
    LogFromScript("no script", "");
    ShellConsole::Stop();

    EXPECT_EQ(terminal.Text(), "Hello from the story\n"
                               "a class of another name\n"
                               "a method of another name\n"
                               "a problem shows whoever logs it\n"
                               "no script\n");
    const std::string log = ReadFile(logFile);
    for (const char* kept : {"waiting 2.50\n", "chat: 1 page\n", "Hello from the story\n"})
        EXPECT_NE(log.find(kept), std::string::npos) << kept << "\n" << log;
}
