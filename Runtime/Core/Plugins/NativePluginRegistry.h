#pragma once

#include <cstdint>

struct AudioEffectDefinition;

// The native plug-ins linked into the app, each an entry registered by the
// plug-in's own code; an entry may offer audio effects.
class NativePluginRegistry
{
public:
    // Fills the entry's array of effect definitions and answers how many it holds.
    using AudioEffectDefinitionsFunction = int32_t (*)(AudioEffectDefinition*** definitions);

    // Appends an entry (a function registered twice is one entry).
    static void Register(AudioEffectDefinitionsFunction getAudioEffectDefinitions);
    static void Unregister(AudioEffectDefinitionsFunction getAudioEffectDefinitions);
    static int32_t Count();
    // The entry's audio effects: the count, 0 when it offers none (or has no such index).
    static int32_t GetAudioEffectDefinitions(int32_t index, AudioEffectDefinition*** definitions);
};
