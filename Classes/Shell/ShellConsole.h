#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the terminal shows of the engine's console, and the log file that keeps
// all of it. The whole console, in the engine's own format (stack traces,
// "(Filename: ... Line: ...)"), goes to the log file; the terminal reads like
// the story: the engine's start lines, what scripts log (one line each, no stack
// trace), each distinct warning and error once, the shell's own reports and the
// quit. Lines "Unable to find ..." (managed classes and methods the engine looks
// for and that are not built) go to the log file with one terminal line counting
// them, and so do lists of OpenGL extension names and the shell's life-cycle
// lines, and the lines of the scripts the bundle names as their debugging (the
// script whose call logged a line is the first of its stack trace outside the
// engine's own managed code). Verbose: the terminal shows the whole log as well.
struct ShellConsoleOptions
{
    // Empty: no log file, the terminal shows everything.
    std::string logFilePath;
    bool verbose = false;
    // Scripts whose lines stay in the log file: "Namespace.Class" (any of its
    // methods) or "Namespace.Class:Method" (the bundle's Info.txt lists them,
    // kLogFileOnlyScriptsInfoKey).
    std::vector<std::string> logFileOnlyScripts;
};

namespace ShellConsole
{
// The log file beside a bundle's "Data" folder.
std::string DefaultLogFilePath(const std::string& bundlePath);

// Opens the log file and takes over the engine's console. Returns the first
// terminal line (where the log goes), for the process entry to print; a log
// file that cannot be written is said there and the terminal shows everything.
std::string Start(const ShellConsoleOptions& options);
// Copies each console text to the system log too (no console attached).
void CopyToSystemLog(bool copy);
bool IsStarted();

// A report of the shell: on the terminal and in the log file.
void Report(const std::string& line);
// A life-cycle line of the shell: in the log file (and on a verbose terminal).
void Trace(const std::string& line);
// The last terminal line: the quit with the process's status. Once, and only
// while the view runs.
void ReportQuit(int status);

// Console texts so far, every kind (the frame measurements tell frames that
// logged from quiet ones).
uint64_t TextCount();

// Back to no view, the engine's console untouched (tests).
void Stop();
} // namespace ShellConsole
