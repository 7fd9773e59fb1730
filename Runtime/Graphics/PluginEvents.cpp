/*
 * Holds the plug-in records and passes device events on to them. SendPluginDeviceEvent first
 * stores the renderer code of a creation event, then notifies the engine's own listeners, then the
 * plug-ins in list order. The audio query reads the same list, which has no lock here.
 */
#include "Runtime/Graphics/PluginEvents.h"

#include "Runtime/Core/Allocator/StaticObjectHolder.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

namespace
{
StaticObjectHolder<PluginCallbacksList> gPluginCallbacksList(kMemManager, "PluginCallbacksList", "Graphics",
                                                             StaticObjectCreation::InStaticInitialization);
constexpr int32_t kNoRenderer = 4;
int32_t gPluginRendererCode = kNoRenderer;
} // namespace

PluginCallbacksList::PluginCallbacksList() : dynamic_array<PluginCallbacks>(kMemManager) {}

PluginCallbacksList& GetPluginCallbacksList()
{
    return *gPluginCallbacksList.Get();
}

void SendPluginDeviceEvent(void* device, int32_t rendererCode, int32_t eventType)
{
    // Shutdown leaves the stored code alone. Storing comes first so that callbacks asking
    // GetPluginRendererCode get the new one.
    if (eventType == kPluginDeviceEventInitialize)
        gPluginRendererCode = rendererCode;
    GetGlobalCallbacks().pluginDeviceEvent.Invoke(eventType);

    // By index and by copy: a callback may add records, which can move the array.
    const PluginCallbacksList& plugins = GetPluginCallbacksList();
    // The size is read again on each pass, so a record appended by a callback gets this event too.
    for (size_t i = 0; i < plugins.size(); ++i)
    {
        const PluginCallbacks record = plugins[i];
        if (record.deviceEventCallback != nullptr)
            record.deviceEventCallback(device, rendererCode, eventType);
    }
}

int32_t GetPluginRendererCode()
{
    return gPluginRendererCode;
}

int32_t GetPluginCount()
{
    return int32_t(GetPluginCallbacksList().size());
}

int32_t GetPluginAudioEffectDefinitions(int32_t index, AudioEffectDefinition*** definitions)
{
    const PluginCallbacksList& plugins = GetPluginCallbacksList();
    if (index < 0 || size_t(index) >= plugins.size())
        return 0;
    const PluginCallbacks& record = plugins[size_t(index)];
    if (record.getAudioEffectDefinitions == nullptr)
        return 0;
    return record.getAudioEffectDefinitions(definitions);
}
