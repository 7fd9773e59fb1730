/*
 * Keeps one process-wide table from entry point names to native addresses, guarded by a mutex.
 * Plug-ins write to it, and a PluginImport reads it on its first call, raising the exception built
 * here when the lookup gives null.
 */
#include "External/ManagedRuntime/PluginImport.h"

#include "External/ManagedRuntime/ClassLibrary.h"

#include <map>
#include <mutex>
#include <string>

namespace ri2var
{
namespace
{
struct EntryPoints
{
    std::mutex mutex;
    std::map<std::string, const void*> byName;
};

EntryPoints& Registry()
{
    // Built on first use, so a registration made from another file's static initializer still
    // finds a constructed table.
    static EntryPoints registry;
    return registry;
}
} // namespace

void RegisterPluginEntryPoint(const char* name, const void* function)
{
    EntryPoints& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // The key is a copy of the name, so the caller's buffer need not outlive the call. An import
    // that has already resolved keeps the old address in its cell after a replacement.
    registry.byName[name] = function;
}

const void* FindPluginEntryPoint(const char* name)
{
    EntryPoints& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.byName.find(name);
    return found == registry.byName.end() ? nullptr : found->second;
}

void RaiseEntryPointNotFound(const char* name)
{
    const std::string message = std::string("Unable to find an entry point named '") + name + "' in DLL '__Internal'.";
    Throw<System::EntryPointNotFoundException>(message.c_str());
}
} // namespace ri2var
