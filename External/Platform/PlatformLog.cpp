/*
 * Passes each record to the installed handler, or to the stderr writer when there is none. The
 * handler is one atomic pointer, so reporting takes no lock here.
 */
#include "External/Platform/PlatformLog.h"

#include <atomic>
#include <cstdio>

namespace
{
// Installed at start-up while other threads may already report.
constinit std::atomic<PlatformLogHandler> gHandler{nullptr};

const char* LevelName(PlatformLogLevel level)
{
    switch (level)
    {
    case PlatformLogLevel::kError:
        return "error";
    case PlatformLogLevel::kWarning:
        return "warning";
    case PlatformLogLevel::kLog:
        break;
    }
    return "log";
}

void Report(const PlatformLogRecord& record)
{
    // Loaded once, so the null test and the call see the same pointer even if another thread swaps
    // the handler between them.
    const PlatformLogHandler handler = gHandler.load(std::memory_order_acquire);
    (handler != nullptr ? handler : &WritePlatformLogRecordToStderr)(record);
}
} // namespace

void SetPlatformLogHandler(PlatformLogHandler handler)
{
    gHandler.store(handler, std::memory_order_release);
}

void WritePlatformLogRecordToStderr(const PlatformLogRecord& record)
{
    if (record.line > 0)
        std::fprintf(stderr, "%s: %s (%s:%d)\n", LevelName(record.level), record.message, record.file,
                     int(record.line));
    else
        std::fprintf(stderr, "%s: %s\n", LevelName(record.level), record.message);
}

void PlatformLog(PlatformLogLevel level, const std::string& message, const char* file, int32_t line)
{
    // The record borrows the message's characters, which are valid only during the call; a handler
    // that keeps the text must copy it.
    Report(PlatformLogRecord{level, message.c_str(), file, line, false});
}

void PlatformErrorOnce(const std::string& message)
{
    // Nothing is remembered here; the last field tells the handler to do so.
    Report(PlatformLogRecord{PlatformLogLevel::kError, message.c_str(), "", 0, true});
}
