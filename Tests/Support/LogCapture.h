#pragma once

#include "Runtime/Core/Logging/LogAssert.h"

#include <string>
#include <vector>

// Records every log record dispatched while it lives (as a log listener).
class LogCapture
{
public:
    struct Entry
    {
        std::string message;
        std::string stackTrace;
        ::LogType type;
        bool mainThread;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Once no other thread logs: the records are not copied out under the lock.
    const std::vector<Entry>& Entries() const { return m_Entries; }
    // These may be polled while another thread logs.
    size_t Count() const;
    // Number of records whose message contains the text.
    size_t CountContaining(const std::string& text) const;
    bool Contains(const std::string& text) const { return CountContaining(text) != 0; }
    void Clear();

private:
    static void Listener(void* self, const std::string& message, const std::string& stackTrace, ::LogType type,
                         bool mainThread);
    std::vector<Entry> m_Entries;
};

// Captures what the console prints while it lives (through the console hook),
// without letting it reach standard output.
class ConsoleCapture
{
public:
    ConsoleCapture();
    ~ConsoleCapture();
    std::string Text() const;
    void Clear();
};
