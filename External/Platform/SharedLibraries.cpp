/*
 * Wraps the dynamic loader so that handles opened by one object are closed with it unless Keep has
 * emptied the list.
 */
#include "External/Platform/SharedLibraries.h"

#include <dlfcn.h>

LibrariesBeingOpened::~LibrariesBeingOpened()
{
    for (void* handle : m_Handles)
        dlclose(handle);
}

std::string LibrariesBeingOpened::Missing() const
{
    return std::string(m_Missing) + ": ";
}

void* LibrariesBeingOpened::Open(const char* name, std::string& error)
{
    // RTLD_NOW makes unresolved functions fail here, not at a later call; RTLD_LOCAL keeps the
    // symbols out of other libraries' lookups.
    void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* why = dlerror();
        error = Missing() + name + " cannot be loaded (" + (why != nullptr ? why : "no reason given") + ")";
        return nullptr;
    }
    m_Handles.push_back(handle);
    return handle;
}

void* LibrariesBeingOpened::FindSymbol(void* library, const char* name, const char* symbol, std::string& error)
{
    void* found = dlsym(library, symbol);
    if (found == nullptr)
        error = Missing() + name + " has no " + symbol;
    return found;
}
