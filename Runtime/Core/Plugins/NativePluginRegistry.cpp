/*
 * Holds the plug-ins' entry functions in registration order in a fixed array, with one mutex
 * guarding both array and count. Indices run from 0 to Count() - 1 but hold only until the next
 * Unregister, which moves later entries down. A caller that walks them while others unregister may
 * therefore skip one or get 0.
 */
#include "Runtime/Core/Plugins/NativePluginRegistry.h"

#include <mutex>

namespace
{
constexpr int32_t kMaxPlugins = 64;

struct Registry
{
    std::mutex mutex;
    NativePluginRegistry::AudioEffectDefinitionsFunction entries[kMaxPlugins] = {};
    int32_t count = 0;
};

Registry& GetRegistry()
{
    // Built on first use, so a plug-in can register from its own static initialiser whatever the
    // construction order.
    static Registry registry;
    return registry;
}
} // namespace

void NativePluginRegistry::Register(AudioEffectDefinitionsFunction getAudioEffectDefinitions)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    for (int32_t i = 0; i < registry.count; ++i)
    {
        if (registry.entries[i] == getAudioEffectDefinitions)
            return;
    }
    // Once 64 entries are held, a further function is ignored without a report.
    if (registry.count < kMaxPlugins)
        registry.entries[registry.count++] = getAudioEffectDefinitions;
}

void NativePluginRegistry::Unregister(AudioEffectDefinitionsFunction getAudioEffectDefinitions)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    for (int32_t i = 0; i < registry.count; ++i)
    {
        if (registry.entries[i] != getAudioEffectDefinitions)
            continue;
        // Closes the gap and keeps the order: removing A from A, B, C leaves B, C.
        for (int32_t j = i + 1; j < registry.count; ++j)
            registry.entries[j - 1] = registry.entries[j];
        --registry.count;
        return;
    }
}

int32_t NativePluginRegistry::Count()
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    return registry.count;
}

int32_t NativePluginRegistry::GetAudioEffectDefinitions(int32_t index, AudioEffectDefinition*** definitions)
{
    // The function is copied under the lock but called after its release, so an entry may use the
    // registry itself without deadlock.
    AudioEffectDefinitionsFunction entry = nullptr;
    {
        Registry& registry = GetRegistry();
        std::lock_guard<std::mutex> guard(registry.mutex);
        if (index >= 0 && index < registry.count)
            entry = registry.entries[index];
    }
    *definitions = nullptr;
    return entry != nullptr ? entry(definitions) : 0;
}
