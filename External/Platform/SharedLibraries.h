#pragma once

#include <mutex>
#include <string>
#include <vector>

// Libraries a process opens when it first needs them, not at start-up, so that
// a run that never uses them never maps them (and their own dependencies): the
// movie decoders, the audio codecs. Each glue layer says what goes missing
// ("the movie decoders are not available"), and a failure adds which library,
// or which entry point, is missing.
class LibrariesBeingOpened
{
public:
    explicit LibrariesBeingOpened(const char* missing) : m_Missing(missing) {}
    // Unless kept, the libraries are closed again (a failed load leaves nothing open).
    ~LibrariesBeingOpened();
    LibrariesBeingOpened(const LibrariesBeingOpened&) = delete;
    LibrariesBeingOpened& operator=(const LibrariesBeingOpened&) = delete;

    // The library's handle, or null with "<missing>: <name> cannot be loaded
    // (<the loader's reason>)".
    void* Open(const char* name, std::string& error);

    // The entry point `symbol` of an opened library into `into`; false with
    // "<missing>: <name> has no <symbol>".
    template <typename Function>
    bool Find(void* library, const char* name, const char* symbol, Function& into, std::string& error)
    {
        into = reinterpret_cast<Function>(FindSymbol(library, name, symbol, error));
        return into != nullptr;
    }

    // Kept open for the rest of the process.
    void Keep() { m_Handles.clear(); }

private:
    void* FindSymbol(void* library, const char* name, const char* symbol, std::string& error);
    std::string Missing() const;

    const char* m_Missing;
    std::vector<void*> m_Handles;
};

// A glue layer's libraries, loaded by the first Get and kept for the process;
// a failed load is not tried again, and each later Get answers its message.
template <typename Libraries>
class LibrariesLoadedOnce
{
public:
    // load(Libraries& into, std::string& error) -> bool runs once, at the first call.
    template <typename Load>
    const Libraries* Get(Load load, std::string& error)
    {
        std::call_once(m_Once, [&] { m_Loaded = load(m_Libraries, m_Failure); });
        if (!m_Loaded)
        {
            error = m_Failure;
            return nullptr;
        }
        return &m_Libraries;
    }

private:
    std::once_flag m_Once;
    bool m_Loaded = false;
    Libraries m_Libraries;
    std::string m_Failure;
};
