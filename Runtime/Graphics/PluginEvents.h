#pragma once

#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

// Native plug-ins hear about the graphics device here: its creation and shutdown,
// render events issued by scripts, and the audio effects they offer.

// The audio module's description of one audio effect.
struct AudioEffectDefinition;

enum PluginDeviceEventType : int32_t
{
    kPluginDeviceEventInitialize = 0,
    kPluginDeviceEventShutdown = 1,
};

// One plug-in's entry points; any of them may be null.
struct PluginCallbacks
{
    void* reserved = nullptr;
    void (*deviceEventCallback)(void* device, int32_t rendererCode, int32_t eventType) = nullptr;
    void (*renderEventCallback)(int32_t eventID) = nullptr;
    // Stores a pointer to the plug-in's array of definitions and returns their count.
    int32_t (*getAudioEffectDefinitions)(AudioEffectDefinition*** definitions) = nullptr;
    void (*unreadCallbacks[2])() = {nullptr, nullptr};
};

// Every plug-in's record, in registration order. Records change only while no
// device or render event can run.
struct PluginCallbacksList : dynamic_array<PluginCallbacks>
{
    PluginCallbacksList();
};

PluginCallbacksList& GetPluginCallbacksList();

// Announces a device event to the pluginDeviceEvent listeners and to every
// plug-in record. Event type 0 (created) also records the renderer code.
void SendPluginDeviceEvent(void* device, int32_t rendererCode, int32_t eventType);
// The renderer code of the current device as last announced at its creation; 4
// (no renderer) before any device was created. Render events go through the
// device (GfxDevice::IssuePluginEvent, SendPluginRenderEvent), between its
// plug-in event hooks.
int32_t GetPluginRendererCode();

int32_t GetPluginCount();
// The plug-in's audio-effect definitions and their count; 0, with definitions
// untouched, for an index outside the list or a plug-in that offers none.
int32_t GetPluginAudioEffectDefinitions(int32_t index, AudioEffectDefinition*** definitions);
