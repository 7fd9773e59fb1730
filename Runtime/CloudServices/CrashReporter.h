#pragma once

#include "Runtime/Core/Logging/LogAssert.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

// What a crash report says about the app and the device.
struct CrashReportFacts
{
    std::string version; // the app's bundle version
    std::string os;      // system name and version
    std::string cpu;     // processor architecture, "UNKNOWN" when unknown
    std::string gfx;     // the graphics renderer's name
};

// The facts of this process: the player settings' version, uname and the graphics capabilities.
CrashReportFacts GatherCrashReportFacts();

// One posted report; its fields are written in this order.
struct CrashReport
{
    std::string projectId;
    std::string message;
    std::string stackTrace;
    std::string version;
    std::string os;
    std::string cpu;
    std::string gfx;
    uint32_t counter = 0;

    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(projectId, "project_id");
        transfer.Transfer(message, "message");
        transfer.Transfer(stackTrace, "stack_trace");
        transfer.Transfer(version, "version");
        transfer.Transfer(os, "os");
        transfer.Transfer(cpu, "cpu");
        transfer.Transfer(gfx, "gfx");
        transfer.Transfer(counter, "counter");
    }
};

// Listens to every logged message and reports managed exceptions: the first of
// each distinct exception at once, repeats counted and posted as one summary at
// the next flush (pause, quit, teardown). More than 100 distinct exceptions or
// 10000 repeats of one switch it off for the rest of its life. Posts are made on
// the main thread: a logging thread only queues them.
// A report's identity: the first hash words of its message (first 255 bytes) and
// of its stack trace (first 4096 bytes), ordered by the first, then the second.
using CrashReportKey = std::pair<uint64_t, uint64_t>;

class CrashReporter
{
public:
    static constexpr size_t kMaxMessageBytes = 255;
    static constexpr size_t kMaxStackTraceBytes = 65535;
    static constexpr size_t kKeyStackTraceBytes = 4096;
    static constexpr size_t kMaxDistinct = 100;
    static constexpr uint32_t kMaxRepeats = 10000;

    CrashReporter(const std::string& eventURL, const std::string& projectId, CrashReportFacts facts);
    ~CrashReporter();
    CrashReporter(const CrashReporter&) = delete;
    CrashReporter& operator=(const CrashReporter&) = delete;

    void OnLogMessage(const std::string& message, const std::string& stackTrace, LogType type);
    // Posts the counted repeats; returns how many reports were posted.
    size_t Flush();
    void Disable();
    bool IsEnabled() const;
    const std::string& GetURL() const { return m_URL; }

    // The compact JSON of one report.
    static std::string WriteReport(const CrashReport& report);

private:
    static CrashReportKey MakeKey(const std::string& message, const std::string& stackTrace);
    void Post(CrashReport report) const;
    static void LogListener(void* self, const std::string& message, const std::string& stackTrace, LogType type,
                            bool mainThread);
    static void FlushListener(void* self);
    // After the first delete pass of the engine's tear-down the reporter listens to
    // the log once more (a second entry: the late tear-down's exceptions still count).
    static void RelistenListener(void* self);

    bool m_Enabled = true;
    std::string m_URL;
    std::string m_ProjectId;
    CrashReportFacts m_Facts;
    mutable std::recursive_mutex m_Mutex;
    std::map<CrashReportKey, CrashReport> m_Reports;
};
