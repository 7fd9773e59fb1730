#pragma once

// The bridge between native audio effect plug-ins and the kit: a plug-in's effect
// definition becomes a kit DSP description whose callbacks call the plug-in with
// an effect state. The engine's own master unit is built the same way.

#include "External/SoundSystem/SoundSystem.h"
#include "Runtime/Audio/AudioTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

struct AudioEffectState;
struct AudioSpatializerData;

using AudioEffectCallback = int32_t (*)(AudioEffectState* state);
using AudioEffectProcessCallback = int32_t (*)(AudioEffectState* state, float* in, float* out, uint32_t length,
                                               int32_t inChannels, int32_t outChannels);
using AudioEffectSetPositionCallback = int32_t (*)(AudioEffectState* state, uint32_t position);
using AudioEffectSetFloatParameterCallback = int32_t (*)(AudioEffectState* state, int32_t index, float value);
using AudioEffectGetFloatParameterCallback = int32_t (*)(AudioEffectState* state, int32_t index, float* value,
                                                         char* valueText);
using AudioEffectDistanceAttenuationCallback = int32_t (*)(AudioEffectState* state, float distanceIn,
                                                           float attenuationIn, float* attenuationOut);

// The layouts plug-ins are built against (little-endian, 8-byte pointers).
struct AudioEffectParameterDefinition
{
    char name[16];
    char unit[16];
    const char* description;
    float min;
    float max;
    float defaultValue;
    uint8_t unread[12];
};
static_assert(sizeof(AudioEffectParameterDefinition) == 64 && offsetof(AudioEffectParameterDefinition, min) == 40);

struct AudioEffectDefinition
{
    enum : uint64_t
    {
        kFlagSideChainTarget = 1u << 0,
        kFlagSpatializer = 1u << 1,
    };

    uint32_t structSize;
    uint32_t paramStructSize;
    uint32_t unread[3];
    int32_t numParameters;
    uint64_t flags;
    char name[32];
    AudioEffectCallback create;
    AudioEffectCallback release;
    AudioEffectCallback reset;
    AudioEffectProcessCallback process;
    AudioEffectSetPositionCallback setPosition;
    AudioEffectParameterDefinition* parameterDefinitions;
    AudioEffectSetFloatParameterCallback setFloatParameter;
    AudioEffectGetFloatParameterCallback getFloatParameter;
    void* unreadCallback;
};
static_assert(sizeof(AudioEffectDefinition) == 136 && offsetof(AudioEffectDefinition, name) == 32 &&
              offsetof(AudioEffectDefinition, parameterDefinitions) == 104);

struct AudioSpatializerData
{
    float listenerMatrix[16];
    float sourceMatrix[16];
    float spatialBlend;
    float reverbZoneMix;
    float spread;
    float stereoPan;
    AudioEffectDistanceAttenuationCallback distanceAttenuationCallback;
};
static_assert(sizeof(AudioSpatializerData) == 152);

struct AudioEffectState
{
    enum : uint32_t
    {
        kFlagMuted = 4, // the mixer group the effect sits in is muted
        kFlagSideChainTarget = 8,
    };
    static constexpr uint32_t kHostVersion = 0x10300;

    uint32_t structSize;
    uint32_t sampleRate;
    uint64_t currentDSPTick;
    uint64_t previousDSPTick;
    float* sideChainBuffer;
    void* effectData;
    uint32_t flags;
    uint32_t unused;
    AudioHostState* host;
    AudioSpatializerData* spatializerData;
    uint32_t dspBufferSize;
    uint32_t hostVersion;
    uint64_t zero;
};
static_assert(sizeof(AudioEffectState) == 80 && offsetof(AudioEffectState, host) == 48 &&
              offsetof(AudioEffectState, hostVersion) == 68);

// One definition turned into a kit description, kept alive by a count of the
// list entry and the units made from it.
struct ConvertedEffect
{
    SoundSystem::DSPDescription description;
    AudioEffectDefinition definition;
    AudioEffectParameterDefinition* parameters = nullptr;
    SoundSystem::DSPParameterDesc* kitParameters = nullptr;
    std::atomic<int32_t> references{1};

    void AddReference() { references.fetch_add(1); }
    // The last one frees the texts, both arrays and the record.
    void Release();
};

// An entry of the manager's list of registered effects (16 bytes).
struct EffectDefinitionRef
{
    ConvertedEffect* effect = nullptr;
    bool failed = false;
    bool seen = false;
    int32_t pluginHandle = 0;
};
static_assert(sizeof(EffectDefinitionRef) == 16);

// A counted conversion of the definition (failed entries have no effect).
EffectDefinitionRef* ConvertEffectDefinition(const AudioEffectDefinition& definition);
void ReleaseEffectDefinition(EffectDefinitionRef* ref);
// A kit unit of the effect, with its state; null when the kit refuses it.
SoundSystem::DSP* InstantiateEffect(EffectDefinitionRef& ref, SoundSystem::System* system, void* effectData,
                                    float* sideChainBuffer, AudioSpatializerData** spatializerData);

// Tells a unit made by InstantiateEffect whether its mixer group is muted (the
// state's flag 4; the host's refresh keeps it).
void SetEffectMuted(SoundSystem::DSP* unit, bool muted);
// The state the plug-in of a unit made by InstantiateEffect sees.
const AudioEffectState* GetEffectState(SoundSystem::DSP* unit);

// The registered list brought up to date with the plug-ins (entries in plug-in
// order, one per name, the first plug-in's); none (and count 0) with audio disabled.
EffectDefinitionRef** RefreshEffectDefinitions(dynamic_array<EffectDefinitionRef*>& list, bool audioDisabled,
                                               int32_t& count);
void CollectSpatializerEffects(dynamic_array<EffectDefinitionRef*>& list, dynamic_array<EffectDefinitionRef*>& out);

// The master unit's process step: in to out, and the host's tick moves on.
int32_t MasterDSPProcess(AudioEffectState* state, float* in, float* out, uint32_t length, int32_t inChannels,
                         int32_t outChannels);
