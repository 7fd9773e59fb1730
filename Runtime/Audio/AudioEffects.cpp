/*
 * Bridges native audio plug-in effects to the sound system's DSP units. A plug-in's definition is
 * copied into a reference-counted effect whose kit description points at the callbacks here.
 * Creating a unit attaches a state block as its user data, and each callback finds that block
 * again, forwards to the plug-in's function and turns its result into a kit result. A plug-in
 * function that is not set counts as success. The list code at the end matches the registered
 * plug-ins against the effects already converted, and the master process function advances the
 * tick that the effects read.
 */
#include "Runtime/Audio/AudioEffects.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Plugins/NativePluginRegistry.h"

#include <cstring>

using namespace SoundSystem;

namespace
{
// The engine's block around a plug-in's state: the 80 bytes the plug-in sees,
// then what the bridge keeps (the converted effect and the unit).
struct EffectStateBlock
{
    AudioEffectState state;
    // Holds one reference, given back by the release callback or, when creation fails, by
    // InstantiateEffect.
    ConvertedEffect* effect;
    // Set only after createDSP has returned, so it is still null while the create callback runs.
    DSP* unit;
    uint8_t spare[32];
};
// With 8-byte pointers this is 80 + 8 + 8 + 32 = 128.
static_assert(sizeof(EffectStateBlock) == 128);

// Always returns a block of its own, a single zero byte for empty text, so
// ConvertedEffect::Release can free each description without asking where it came from.
char* CopyText(const char* text)
{
    // A parameter whose description is missing reads as empty.
    const char* source = text != nullptr ? text : "";
    const size_t length = std::strlen(source);
    auto* copy = static_cast<char*>(ROVED_MALLOC(kMemAudio, length + 1));
    std::memcpy(copy, source, length + 1);
    return copy;
}

// Brings the plug-in's view of the host up to date. Only the two lowest flag bits come from the
// host; the higher bits belong to the unit and are kept, so unit flags 8 and host flags 1 give 9.
void RefreshFromHost(AudioEffectState& state)
{
    const AudioHostState& host = GetAudioHostState();
    state.flags = (state.flags & ~3u) | (host.flags.load() & 3u);
    state.currentDSPTick = host.dspTick.load();
    state.sampleRate = host.sampleRate.load();
    state.dspBufferSize = host.dspBufferLength.load();
}

// The engine block a kit callback is for, from the unit's user data.
Result BlockOf(DSPState* kitState, EffectStateBlock** block)
{
    // A kit error is passed on as it is, while null user data, as left by the release callback,
    // becomes kErrInvalidHandle. Callers may use the block only after kOK.
    void* userData = nullptr;
    const Result result = kitState->instance->getUserData(&userData);
    if (result != kOK)
        return result;
    *block = static_cast<EffectStateBlock*>(userData);
    return *block != nullptr ? kOK : kErrInvalidHandle;
}

// Plug-ins report success as 0. Any other value becomes the same kit error, so the plug-in's own
// code does not reach the kit.
Result PluginResult(int32_t result)
{
    return result == 0 ? kOK : kErrUnsupported;
}

// ---- Kit callbacks -------------------------------------------------------------------------

Result EffectCreateCallback(DSPState* kitState)
{
    EffectStateBlock* block = nullptr;
    if (const Result read = BlockOf(kitState, &block); read != kOK)
        return read;
    // The plug-in's create function may read the sample rate and buffer size, so they are filled
    // in before it is called.
    RefreshFromHost(block->state);
    const AudioEffectDefinition& definition = block->effect->definition;
    if (definition.flags & AudioEffectDefinition::kFlagSpatializer)
    {
        auto* data = static_cast<AudioSpatializerData*>(ROVED_MALLOC(kMemAudio, sizeof(AudioSpatializerData)));
        std::memset(data, 0, sizeof(*data));
        // Indices 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, so both matrices start as
        // identity.
        for (int i = 0; i < 4; ++i)
            data->listenerMatrix[i * 5] = data->sourceMatrix[i * 5] = 1.0f;
        block->state.spatializerData = data;
    }
    kitState->pluginData = &block->state;
    return definition.create != nullptr ? PluginResult(definition.create(&block->state)) : kOK;
}

// Takes apart what InstantiateEffect and the create callback built. The block is gone afterwards,
// so a pointer from GetEffectState or to the spatializer data must not outlive the unit.
Result EffectReleaseCallback(DSPState* kitState)
{
    EffectStateBlock* block = nullptr;
    if (const Result read = BlockOf(kitState, &block); read != kOK)
        return read;
    // Cleared first, so that a later lookup through this unit finds null and not the freed block.
    kitState->instance->setUserData(nullptr);
    const AudioEffectDefinition& definition = block->effect->definition;
    // The plug-in goes first, while its state and spatializer data still exist. The definition
    // lies inside the effect, so it must not be read once the effect's reference is dropped, which
    // may free it.
    const Result result = definition.release != nullptr ? PluginResult(definition.release(&block->state)) : kOK;
    if (definition.flags & AudioEffectDefinition::kFlagSpatializer)
        ROVED_FREE(kMemAudio, block->state.spatializerData);
    block->effect->Release();
    DeleteWithLabel(block, kMemAudio);
    return result;
}

Result EffectResetCallback(DSPState* kitState)
{
    EffectStateBlock* block = nullptr;
    if (const Result read = BlockOf(kitState, &block); read != kOK)
        return read;
    AudioEffectCallback reset = block->effect->definition.reset;
    return reset != nullptr ? PluginResult(reset(&block->state)) : kOK;
}

Result EffectProcessCallback(DSPState* kitState, float* in, float* out, uint32_t length, int32_t inChannels,
                             int32_t outChannels)
{
    EffectStateBlock* block = nullptr;
    if (const Result read = BlockOf(kitState, &block); read != kOK)
        return read;
    AudioEffectState& state = block->state;
    RefreshFromHost(state);
    // A side-chain target's buffer is cleared before a block that does not follow
    // the last one, and after every other.
    const bool sideChain = state.sideChainBuffer != nullptr && (state.flags & AudioEffectState::kFlagSideChainTarget);
    // The tick must have moved by exactly one block. With length 1024 and a previous tick of 2048,
    // a current tick of 3072 follows on, while 4096 means that a block was missed.
    const bool skipped = state.currentDSPTick - state.previousDSPTick != length;
    // The side-chain buffer must hold at least this many floats: 1024 frames of 2 channels make
    // 2048 floats, or 8192 bytes.
    const size_t sideChainFloats = size_t(length) * size_t(inChannels);
    if (sideChain && skipped)
        std::memset(state.sideChainBuffer, 0, sideChainFloats * sizeof(float));
    AudioEffectProcessCallback process = block->effect->definition.process;
    const Result result =
        process != nullptr ? PluginResult(process(&state, in, out, length, inChannels, outChannels)) : kOK;
    if (sideChain && !skipped)
        std::memset(state.sideChainBuffer, 0, sideChainFloats * sizeof(float));
    // Updated after the plug-in has run, so during its call it can still compare the two ticks.
    // This happens on a plug-in error too, which keeps the next block's test correct.
    state.previousDSPTick = state.currentDSPTick;
    return result;
}

Result EffectSetPositionCallback(DSPState* kitState, uint32_t position)
{
    EffectStateBlock* block = nullptr;
    if (const Result read = BlockOf(kitState, &block); read != kOK)
        return read;
    AudioEffectSetPositionCallback setPosition = block->effect->definition.setPosition;
    return setPosition != nullptr ? PluginResult(setPosition(&block->state, position)) : kOK;
}

Result EffectSetParameterCallback(DSPState* kitState, int32_t index, float value)
{
    EffectStateBlock* block = nullptr;
    if (const Result read = BlockOf(kitState, &block); read != kOK)
        return read;
    AudioEffectSetFloatParameterCallback set = block->effect->definition.setFloatParameter;
    return set != nullptr ? PluginResult(set(&block->state, index, value)) : kOK;
}

Result EffectGetParameterCallback(DSPState* kitState, int32_t index, float* value, char* valueText)
{
    EffectStateBlock* block = nullptr;
    if (const Result read = BlockOf(kitState, &block); read != kOK)
        return read;
    AudioEffectGetFloatParameterCallback get = block->effect->definition.getFloatParameter;
    return get != nullptr ? PluginResult(get(&block->state, index, value, valueText)) : kOK;
}
} // namespace

// ---- Conversion ----------------------------------------------------------------------------

void ConvertedEffect::Release()
{
    // fetch_sub returns the count before the subtraction, so only the caller that sees 1 held the
    // last reference and goes on to free.
    if (references.fetch_sub(1) != 1)
        return;
    // An effect given up before its kit table was made has a parameter count but no table; the
    // null test ends the loop at once.
    for (int32_t i = 0; i < definition.numParameters && kitParameters != nullptr; ++i)
        ROVED_FREE(kMemAudio, const_cast<char*>(kitParameters[i].description));
    ROVED_FREE(kMemAudio, kitParameters);
    ROVED_FREE(kMemAudio, parameters);
    DeleteWithLabel(this, kMemAudio);
}

// Builds the effect from copies of the definition and its parameter table, so the kit's
// description points at memory the effect owns. The caller owns the returned ref and gives it to
// ReleaseEffectDefinition. A definition that announces parameters without a table yields a ref
// marked failed, with no effect.
EffectDefinitionRef* ConvertEffectDefinition(const AudioEffectDefinition& definition)
{
    auto* ref = NewWithLabel<EffectDefinitionRef>(kMemAudio);
    auto* effect = NewWithLabel<ConvertedEffect>(kMemAudio);
    std::memset(&effect->description, 0, sizeof(effect->description));
    effect->definition = definition;
    std::memcpy(effect->description.name, definition.name, sizeof(effect->description.name) - 1);
    effect->description.name[sizeof(effect->description.name) - 1] = '\0';
    // A negative count is treated as none. The corrected value is stored in both the definition
    // and the description, because Release and the kit each go by their own copy.
    const int32_t count = definition.numParameters > 0 ? definition.numParameters : 0;
    effect->definition.numParameters = count;
    effect->description.numParameters = count;
    if (count > 0)
    {
        if (definition.parameterDefinitions == nullptr)
        {
            effect->Release();
            ref->failed = true;
            return ref;
        }
        effect->parameters = static_cast<AudioEffectParameterDefinition*>(
            ROVED_MALLOC(kMemAudio, sizeof(AudioEffectParameterDefinition) * size_t(count)));
        std::memcpy(effect->parameters, definition.parameterDefinitions,
                    sizeof(AudioEffectParameterDefinition) * size_t(count));
        effect->definition.parameterDefinitions = effect->parameters;
        effect->kitParameters =
            static_cast<DSPParameterDesc*>(ROVED_MALLOC(kMemAudio, sizeof(DSPParameterDesc) * size_t(count)));
        std::memset(effect->kitParameters, 0, sizeof(DSPParameterDesc) * size_t(count));
        for (int32_t i = 0; i < count; ++i)
        {
            const AudioEffectParameterDefinition& source = effect->parameters[i];
            DSPParameterDesc& target = effect->kitParameters[i];
            target.min = source.min;
            target.max = source.max;
            target.defaultValue = source.defaultValue;
            std::memcpy(target.name, source.name, sizeof(target.name));
            // Text that fills the whole field loses its last character to the terminator.
            target.name[sizeof(target.name) - 1] = '\0';
            std::memcpy(target.label, source.unit, sizeof(target.label));
            target.label[sizeof(target.label) - 1] = '\0';
            target.description = CopyText(source.description);
        }
    }
    effect->description.paramDesc = effect->kitParameters;
    effect->description.create = &EffectCreateCallback;
    effect->description.release = &EffectReleaseCallback;
    effect->description.reset = &EffectResetCallback;
    effect->description.read = &EffectProcessCallback;
    effect->description.setPosition = &EffectSetPositionCallback;
    effect->description.setParameter = &EffectSetParameterCallback;
    effect->description.getParameter = &EffectGetParameterCallback;
    ref->effect = effect;
    return ref;
}

// Drops only the ref's own reference. Units still running hold theirs, so the effect and its
// tables stay until the last unit is released.
void ReleaseEffectDefinition(EffectDefinitionRef* ref)
{
    if (ref == nullptr)
        return;
    if (ref->effect != nullptr)
        ref->effect->Release();
    DeleteWithLabel(ref, kMemAudio);
}

// Creates one unit of the effect, or returns null with everything undone. All units share one
// description, so its user data has to be set right before createDSP, and two creations from the
// same ref must not overlap. After success the unit's release callback owns the block.
DSP* InstantiateEffect(EffectDefinitionRef& ref, SoundSystem::System* system, void* effectData, float* sideChainBuffer,
                       AudioSpatializerData** spatializerData)
{
    if (ref.effect == nullptr || system == nullptr)
        return nullptr;
    auto* block = NewWithLabel<EffectStateBlock>(kMemAudio, EffectStateBlock{});
    AudioEffectState& state = block->state;
    state.structSize = sizeof(AudioEffectState);
    state.effectData = effectData;
    state.sideChainBuffer = sideChainBuffer;
    state.host = &GetAudioHostState();
    state.hostVersion = AudioEffectState::kHostVersion;
    if (ref.effect->definition.flags & AudioEffectDefinition::kFlagSideChainTarget)
        state.flags |= AudioEffectState::kFlagSideChainTarget;
    // Taken before createDSP, since the block refers to the effect from then on; the failure path
    // below gives it back.
    ref.effect->AddReference();
    block->effect = ref.effect;
    // Each unit keeps as its user data the state the description holds at its creation.
    ref.effect->description.userData = block;
    DSP* unit = nullptr;
    if (system->createDSP(&ref.effect->description, &unit) != kOK || unit == nullptr)
    {
        ref.effect->Release();
        DeleteWithLabel(block, kMemAudio);
        return nullptr;
    }
    block->unit = unit;
    // The create callback allocates this data, so it can be handed out only now. For an effect
    // without the spatializer flag the caller's variable is left unchanged.
    if (spatializerData != nullptr && state.spatializerData != nullptr)
        *spatializerData = state.spatializerData;
    return unit;
}

const AudioEffectState* GetEffectState(DSP* unit)
{
    void* userData = nullptr;
    if (unit == nullptr || unit->getUserData(&userData) != kOK || userData == nullptr)
        return nullptr;
    auto* block = static_cast<EffectStateBlock*>(userData);
    // A block that does not name this unit is refused, which includes the time before
    // InstantiateEffect has recorded it.
    return block->unit == unit ? &block->state : nullptr;
}

void SetEffectMuted(DSP* unit, bool muted)
{
    auto* state = const_cast<AudioEffectState*>(GetEffectState(unit));
    if (state == nullptr)
        return;
    if (muted)
        state->flags |= AudioEffectState::kFlagMuted;
    else
        state->flags &= ~uint32_t(AudioEffectState::kFlagMuted);
}

// ---- The registered list -------------------------------------------------------------------

EffectDefinitionRef** RefreshEffectDefinitions(dynamic_array<EffectDefinitionRef*>& list, bool audioDisabled,
                                               int32_t& count)
{
    // Brings the list in line with the plug-ins in three passes: unmark, mark or add, then remove
    // what stayed unmarked. The result points into the list's own storage, so it is valid only
    // until the list next changes. With audio disabled the list is left as it was.
    count = 0;
    if (audioDisabled)
        return nullptr;
    if (list.capacity() < 1024)
        list.reserve(1024);
    for (EffectDefinitionRef* ref : list)
    {
        // Entries with a nonzero plug-in handle take no part in the marking, and the last pass
        // keeps them whether seen or not.
        if (ref->pluginHandle == 0)
            ref->seen = false;
    }
    for (int32_t plugin = 0; plugin < NativePluginRegistry::Count(); ++plugin)
    {
        AudioEffectDefinition** definitions = nullptr;
        const int32_t offered = NativePluginRegistry::GetAudioEffectDefinitions(plugin, &definitions);
        for (int32_t i = 0; i < offered && definitions != nullptr; ++i)
        {
            const AudioEffectDefinition* definition = definitions[i];
            if (definition == nullptr)
                continue;
            EffectDefinitionRef* known = nullptr;
            for (EffectDefinitionRef* ref : list)
            {
                // Names are compared over 31 characters, so two that differ only after that count
                // as one effect. Entries added earlier in this pass are found too, so the first
                // plug-in to offer a name wins.
                if (ref->effect != nullptr && std::strncmp(ref->effect->description.name, definition->name, 31) == 0)
                    known = ref;
            }
            if (known != nullptr)
            {
                known->seen = true;
                continue;
            }
            EffectDefinitionRef* added = ConvertEffectDefinition(*definition);
            if (added->failed)
            {
                ReleaseEffectDefinition(added);
                continue;
            }
            added->seen = true;
            list.push_back(added);
        }
    }
    for (size_t i = 0; i < list.size();)
    {
        if (list[i]->seen || list[i]->pluginHandle != 0)
        {
            ++i;
            continue;
        }
        ReleaseEffectDefinition(list[i]);
        // The last entry fills the gap and i stays put, so that the moved entry is tested as well:
        // removing A from A, B, C gives C, B, and C comes next. Order is not kept.
        list[i] = list.back();
        list.pop_back();
    }
    count = int32_t(list.size());
    return list.data();
}

// Appends to out without clearing it. The refs still belong to the list and gain no reference
// here, so a later refresh may free them.
void CollectSpatializerEffects(dynamic_array<EffectDefinitionRef*>& list, dynamic_array<EffectDefinitionRef*>& out)
{
    int32_t count = 0;
    EffectDefinitionRef** refs = RefreshEffectDefinitions(list, false, count);
    for (int32_t i = 0; i < count; ++i)
    {
        if (refs[i]->effect != nullptr && (refs[i]->effect->definition.flags & AudioEffectDefinition::kFlagSpatializer))
            out.push_back(refs[i]);
    }
}

int32_t MasterDSPProcess(AudioEffectState*, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    std::memcpy(out, in, sizeof(float) * size_t(length) * size_t(inChannels));
    // The tick counts frames, not single samples: a stereo block of 1024 frames moves it from 2048
    // to 3072. EffectProcessCallback relies on this step to recognise consecutive blocks.
    GetAudioHostState().dspTick.fetch_add(length);
    return 0;
}
