/*
 * Gathers log records and console text in memory so that tests can inspect them. A log capture
 * registers a static listener with its own address, and the listener files each record in that
 * object. Console text has no owning object: the hook appends to one string shared by the whole
 * process. A single mutex guards both stores.
 */
#include "Tests/Support/LogCapture.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <cstdarg>

namespace
{
std::string gConsoleText;
Mutex gCaptureMutex;

bool CaptureConsole(int, const char* format, va_list args)
{
    // Formatted before the lock is taken, so other threads wait only for the append.
    std::string text = FormatVA(format, args);
    MutexLock lock(gCaptureMutex);
    gConsoleText += text;
    // False keeps the text from going on to standard output.
    return false;
}
} // namespace

LogCapture::LogCapture()
{
    RegisterLogListener(&LogCapture::Listener, this);
}

LogCapture::~LogCapture()
{
    UnregisterLogListener(&LogCapture::Listener);
}

void LogCapture::Listener(void* self, const std::string& message, const std::string& stackTrace, LogType type,
                          bool mainThread)
{
    MutexLock lock(gCaptureMutex);
    static_cast<LogCapture*>(self)->m_Entries.push_back(Entry{message, stackTrace, type, mainThread});
}

size_t LogCapture::Count() const
{
    MutexLock lock(gCaptureMutex);
    return m_Entries.size();
}

void LogCapture::Clear()
{
    MutexLock lock(gCaptureMutex);
    m_Entries.clear();
}

size_t LogCapture::CountContaining(const std::string& text) const
{
    MutexLock lock(gCaptureMutex);
    size_t count = 0;
    for (const Entry& entry : m_Entries)
        count += entry.message.find(text) != std::string::npos ? 1 : 0;
    return count;
}

ConsoleCapture::ConsoleCapture()
{
    // Emptied before the hook goes in; clearing afterwards could drop text another thread had just
    // printed.
    Clear();
    SetConsoleOutputHook(&CaptureConsole);
}

ConsoleCapture::~ConsoleCapture()
{
    SetConsoleOutputHook(nullptr);
}

std::string ConsoleCapture::Text() const
{
    // A copy taken under the lock: another thread may be printing into the text.
    MutexLock lock(gCaptureMutex);
    return gConsoleText;
}

void ConsoleCapture::Clear()
{
    // Another thread may still be inside the hook it read before a capture ended.
    MutexLock lock(gCaptureMutex);
    gConsoleText.clear();
}
