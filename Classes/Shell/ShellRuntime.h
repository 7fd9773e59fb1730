#pragma once

#include "External/Foundation/NSNotificationCenter.h"

#include <atomic>
#include <cstdarg>
#include <string>
#include <string_view>

// Process-wide state of the app shell and the steps of the process entry.

// Operating-system levels the shell's code paths depend on, set once at entry.
extern bool osAtLeast70;
extern bool osAtLeast80;
extern bool osAtLeast81;
extern bool osAtLeast90;
extern bool osAtLeast91;

// The shell's state flags (see RovedAppController).
extern bool renderingReady;
extern bool engineReady;
extern bool pausedBeforeResign;
// Read by the present, which under a threaded device runs on the render thread.
extern std::atomic<bool> suppressPresent;
extern std::atomic<bool> appInactive;
extern bool startRequested;
// Set by the process entry when no window shows the app.
extern bool runsHeadless;

// Features the shell leaves off: no gyroscope or device-motion updates, no
// stylus angles.
extern bool gyroscopeUpdatesEnabled;
extern bool stylusTouchDetailsEnabled;

// The uncaught-exception logger, the OS level flags and, when no console is
// attached, the engine's console copied to the system log. The first terminal
// line is written first (an empty one by default).
void InitShellRuntime(const std::string& firstTerminalLine = "");
void InstallUncaughtExceptionHandler();
// The engine's console hook: the text goes to the system log and on to the console.
bool LogToSystemLog(int level, const char* format, va_list args);
void SetFeatureFlags();
// Posts the notification with the application delegate as object.
void PostAppNotification(std::string_view name, NSUserInfo userInfo = {});
// Writes one line to the system log and to the terminal (standard error before
// the shell's console view starts, which then keeps it in the log file too).
void ShellLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A life-cycle line of the shell ("-> applicationDidBecomeActive()"): in the log
// file once the console view has started, on standard output before.
void ShellTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The shell's flags back to their start (tests).
void ResetShellState();
