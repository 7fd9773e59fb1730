/*
 * Builds a mixer's groups, effects and sends as units of the sound system, blends its snapshots
 * over time and pushes the resulting values into those units. EnsureInitialized builds it on first
 * use, and FrameUpdate then drives Update, which computes the current values, compares them with
 * the previous ones and passes on just the changed ones. The read callbacks at the top do the
 * per-block sample work and reach the mixer's state through raw user-data pointers, so that state
 * must stay in place until the units are released. A mixer can play into a group of another mixer,
 * so routing and waking follow the chain of output mixers. Release takes the units down before it
 * frees the memory they read.
 */
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

#include "Runtime/Audio/AudioEffects.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Plugins/NativePluginRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <limits>

using namespace SoundSystem;

namespace
{
// Marks an exposed value without an override and a previous value not yet pushed. Infinity
// compares exactly, so plain != tests are enough.
constexpr float kNotSet = -std::numeric_limits<float>::infinity();
constexpr float kSilentDecibels = -80.0f;

// Kit failures inside the runtime are printed; the build or update goes on.
void PrintKitFailure(Result result, int line)
{
    if (result == kOK)
        return;
    // The console call takes a va_list, so this variadic lambda exists to turn the arguments into
    // one.
    auto print = [](const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        PrintConsoleWithLevel(0, format, args);
        va_end(args);
    };
    print("FMOD error in %s line %d: code=%s (%d)\n", "Runtime/Audio/mixer/AudioMixerRuntime", line,
          ErrorString(result), int(result));
}
// A macro rather than a function, so that __LINE__ is the line of the kit call that failed.
#define MIXER_KIT(call) PrintKitFailure((call), __LINE__)

// 2^x for x ≥ −127 by the exponent bits and a quadratic of the fraction.
float FastPow2(float x)
{
    x = std::max(x, -127.0f);
    // Floor, not truncation, keeps the fraction in 0..1 for negative x: -0.25 splits into -1 and
    // 0.75. The quadratic is 1 at f = 0 and about 2 at f = 1, so neighbouring octaves meet without
    // a step.
    const float whole = std::floor(x);
    const float f = x - whole;
    const float mantissa = 1.0f + 0.6822701f * f + 0.31772992f * f * f;
    return std::ldexp(mantissa, int(whole));
}

// log2 by the binary exponent and a cubic of the mantissa's excess.
float FastLog2(float x)
{
    int exponent = 0;
    // frexp returns 0.5..1, so the doubling here is paid back by the -1 on the exponent. For 8 it
    // gives 0.5 and 4: the mantissa is 1, d is 0 and the result is 3.
    const float mantissa = std::frexp(x, &exponent) * 2.0f; // 1..2
    const float d = mantissa - 1.0f;
    return float(exponent - 1) + 1.4379071f * d - 0.6322882f * d * d + 0.19438113f * d * d * d;
}

// Null unless a manager exists, audio is enabled and the sound system is up, so one null test
// covers all three.
AudioManager* RunningManager()
{
    AudioManager* manager = FindAudioManager();
    return manager != nullptr && !manager->IsAudioDisabled() && manager->GetFMODSystem() != nullptr ? manager : nullptr;
}

// ---- Units ----------------------------------------------------------------------------------

Result FaderRead(DSPState* state, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    void* userData = nullptr;
    state->instance->getUserData(&userData);
    auto* fader = static_cast<AudioMixer::Fader*>(userData);
    const size_t count = size_t(length) * size_t(inChannels);
    const float target = fader != nullptr ? fader->targetGain.load() : 1.0f;
    // A target within 0.001 of unity takes the plain copy below, as does a fader that is not
    // active but still serves as a meter.
    if (fader != nullptr && fader->active && std::fabs(target - 1.0f) >= 0.001f)
    {
        const float start = fader->currentGain;
        // The last frame stops one step short of the target and the next block starts on it, so
        // blocks join evenly. From 1.0 to 0.5 over 4 frames the gains are 1, 0.875, 0.75 and
        // 0.625, then 0.5 opens the next block.
        const float step = length > 0 ? (target - start) / float(length) : 0.0f;
        for (uint32_t frame = 0; frame < length; ++frame)
        {
            const float gain = start + step * float(frame);
            for (int32_t c = 0; c < inChannels; ++c)
                out[frame * inChannels + c] = in[frame * inChannels + c] * gain;
        }
        fader->currentGain = target;
    }
    else
    {
        std::memcpy(out, in, count * sizeof(float));
        // The copy path records the gain too, so a later ramp starts from the present target and
        // not from an old one.
        if (fader != nullptr)
            fader->currentGain = target;
    }
    if (fader == nullptr)
        return kOK;
    // Meters cover the first 8 channels at most; further channels still pass through with their
    // gain.
    const int32_t metered = std::min(inChannels, 8);
    if (fader->metering)
    {
        for (int32_t c = 0; c < metered; ++c)
        {
            float rmsMax = 0.0f;
            float peakMax = 0.0f;
            for (uint32_t frame = 0; frame < length; ++frame)
            {
                const float x = out[frame * inChannels + c];
                // Holds a running mean of the squared samples; no root is taken, so readers get
                // power, not amplitude. The tiny constant keeps the value from sinking into
                // denormal numbers in silence.
                fader->rms[c] += (x * x - fader->rms[c]) * fader->rmsCoefficient + 1e-16f;
                const float magnitude = std::fabs(x);
                fader->peak[c] = magnitude >= fader->peak[c] ? magnitude : fader->peak[c] * fader->peakDecay + 1e-16f;
                rmsMax = std::max(rmsMax, fader->rms[c]);
                peakMax = std::max(peakMax, fader->peak[c]);
            }
            fader->rmsBlockMax[c] = rmsMax;
            fader->peakBlockMax[c] = peakMax;
            // A new or equal peak restarts the hold. After that the hold counts down by whole
            // blocks, and once it is used up the held peak falls by releaseFactor per sample,
            // raised to the block length to apply it in one go.
            if (peakMax >= fader->heldPeak[c])
            {
                fader->heldPeak[c] = peakMax;
                fader->heldPeakHold[c] = fader->holdLength;
            }
            else if (fader->heldPeakHold[c] > 0)
                fader->heldPeakHold[c] = std::max(0, fader->heldPeakHold[c] - int32_t(length));
            else
                fader->heldPeak[c] *= std::pow(fader->releaseFactor, float(length));
        }
    }
    if (fader->groupMetering)
    {
        // Follows the power of the loudest channel in each frame, so a sound in one channel alone
        // still keeps the mixer awake. Update compares this level with the suspend threshold.
        for (uint32_t frame = 0; frame < length; ++frame)
        {
            float loudest = 0.0f;
            for (int32_t c = 0; c < metered; ++c)
                loudest = std::max(loudest, out[frame * inChannels + c] * out[frame * inChannels + c]);
            fader->groupLevel += (loudest - fader->groupLevel) * fader->rmsCoefficient + 1e-16f;
        }
    }
    const int32_t hold = fader->holdSamples.load();
    // Just positive counts run down, and they stop at 0. Update suspends at exactly 0, and the -1
    // it stores afterwards must survive here untouched.
    if (hold > 0)
        fader->holdSamples.store(std::max(0, hold - int32_t(length)));
    return kOK;
}

// Receive: output = input + the buffer its sends filled (then emptied).
Result ReceiveRead(DSPState* state, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    void* userData = nullptr;
    state->instance->getUserData(&userData);
    auto* buffer = static_cast<float*>(userData);
    const size_t count = size_t(length) * size_t(inChannels);
    for (size_t i = 0; i < count; ++i)
    {
        // Emptying each slot right after reading it matters because sends add to the buffer;
        // leftover samples would be heard again in the next block.
        out[i] = in[i] + (buffer != nullptr ? buffer[i] : 0.0f);
        if (buffer != nullptr)
            buffer[i] = 0.0f;
    }
    return kOK;
}

// Send: the input passes, and input × the send's gain joins its receive's buffer,
// the gain ramping across the block from the last block's to the new one.
Result SendRead(DSPState* state, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    void* userData = nullptr;
    state->instance->getUserData(&userData);
    auto* send = static_cast<AudioMixer::SendTarget*>(userData);
    std::memcpy(out, in, size_t(length) * size_t(inChannels) * sizeof(float));
    if (send != nullptr && send->buffer != nullptr)
    {
        const float start = send->previousGain;
        const float target = send->gain.load();
        const float step = length > 0 ? (target - start) / float(length) : 0.0f;
        for (uint32_t frame = 0; frame < length; ++frame)
        {
            const float gain = start + step * float(frame);
            // Adds rather than assigns, since several sends may share one receive's buffer. The
            // samples are interleaved by channel, in the layout the receiving unit reads.
            for (int32_t c = 0; c < inChannels; ++c)
                send->buffer[frame * inChannels + c] += in[frame * inChannels + c] * gain;
        }
        send->previousGain = target;
    }
    return kOK;
}

// The ducking itself is in DuckVolume::Process; this callback just finds the object behind the
// unit.
Result DuckRead(DSPState* state, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    void* userData = nullptr;
    state->instance->getUserData(&userData);
    auto* duck = static_cast<DuckVolume*>(userData);
    if (duck != nullptr)
        duck->Process(in, out, length, inChannels);
    return kOK;
}

// The path by which Update's setParameter calls reach the DuckVolume. An index or value the object
// refuses is returned as an invalid parameter.
Result DuckSetParameter(DSPState* state, int32_t index, float value)
{
    void* userData = nullptr;
    state->instance->getUserData(&userData);
    auto* duck = static_cast<DuckVolume*>(userData);
    return duck != nullptr && duck->SetParameter(index, value) ? kOK : kErrInvalidParam;
}

// Checks the index here before it is used for the lookup; the text argument is left unused.
Result DuckGetParameter(DSPState* state, int32_t index, float* value, char*)
{
    void* userData = nullptr;
    state->instance->getUserData(&userData);
    const auto* duck = static_cast<const DuckVolume*>(userData);
    if (duck == nullptr || index < 0 || index >= DuckVolume::kParameterCount)
        return kErrInvalidParam;
    *value = duck->GetParameter(index);
    return kOK;
}

DSP* CreateUnit(DSPDescription& description)
{
    // Starts as null so that a creation which yields no unit is reported and then seen as null by
    // the callers, which test for it and go on without the unit.
    DSP* dsp = nullptr;
    MIXER_KIT(GetAudioManager().GetFMODSystem()->createDSP(&description, &dsp));
    return dsp;
}

DSP* CreateUnit(const char* name, DSPReadCallback read, void* userData)
{
    DSPDescription description{};
    // The description is zeroed and one byte is held back, so a name that is too long is cut and
    // still terminated.
    std::strncpy(description.name, name, sizeof(description.name) - 1);
    description.read = read;
    description.userData = userData;
    return CreateUnit(description);
}

// The duck's parameters are the kit's, so the mixer's changed values reach it by index.
DSP* CreateDuckUnit(DuckVolume& duck)
{
    DSPDescription description{};
    std::strncpy(description.name, "Duck Volume", sizeof(description.name) - 1);
    description.read = &DuckRead;
    description.numParameters = DuckVolume::kParameterCount;
    description.paramDesc = const_cast<DSPParameterDesc*>(DuckVolume::ParameterDescriptions());
    description.setParameter = &DuckSetParameter;
    description.getParameter = &DuckGetParameter;
    description.userData = &duck;
    return CreateUnit(description);
}

// The first registered plug-in effect of the name, or null.
const AudioEffectDefinition* FindPluginDefinition(const std::string& name)
{
    for (int32_t plugin = 0; plugin < NativePluginRegistry::Count(); ++plugin)
    {
        AudioEffectDefinition** definitions = nullptr;
        const int32_t count = NativePluginRegistry::GetAudioEffectDefinitions(plugin, &definitions);
        for (int32_t i = 0; i < count; ++i)
        {
            if (definitions[i] != nullptr && name == definitions[i]->name)
                return definitions[i];
        }
    }
    return nullptr;
}

// Kinds 1 to 999 are the built-in effect types; from 1000 up, or with the dedicated plug-in kind,
// an effect is looked up by its plug-in name.
bool IsPluginKind(int32_t kind)
{
    return kind == AudioMixerConstant::kPlugin || kind >= 1000;
}
} // namespace

// At or below -80 dB the result is exactly 0, which the fast power alone would not give and which
// UpdateEffectBypass tests for. Above that it is 10^(dB/20) written as a power of two: -6 dB
// becomes 2^-0.997, about 0.501.
float MixerDecibelsToGain(float decibels)
{
    if (decibels <= kSilentDecibels)
        return 0.0f;
    return FastPow2(0.05f * decibels * 3.32192809f); // log2(10)
}

// Maps transition progress 0..1 to the share of the way from start to target. At p = 0.25 smooth
// step gives 0.156, squared 0.0625 and square root 0.5. The two brickwall curves jump, one as soon
// as p leaves 0 and the other when it reaches 1. An unknown kind gives 0, so the value stays at
// its start.
float MixerInterpolate(int32_t curveKind, float p)
{
    switch (curveKind)
    {
    case AudioMixerConstant::kCurveLinear:
        return p;
    case AudioMixerConstant::kCurveSmoothStep:
        return 3.0f * p * p - 2.0f * p * p * p;
    case AudioMixerConstant::kCurveSquared:
        return p * p;
    case AudioMixerConstant::kCurveSquareRoot:
        return std::sqrt(p);
    case AudioMixerConstant::kCurveBrickwallStart:
        return p > 1e-9f ? 1.0f : 0.0f;
    case AudioMixerConstant::kCurveBrickwallEnd:
        return p >= 1.0f ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

// Computes 1 - base^(1/b), the per-sample coefficient that leaves about the fraction base of a
// step after b samples. With 0.01 and 0.3 s at 48000 Hz, b is 14400 and the result about 0.0003. A
// b of 0 or less gives 1, meaning no smoothing.
float MixerMeterCoefficient(float base, float b)
{
    if (b <= 0.0f)
        return 1.0f;
    return 1.0f - FastPow2(std::max(FastLog2(base) * (1.0f / b), -127.0f));
}

// ---- The mixer ----------------------------------------------------------------------------------

AudioMixer::AudioMixer(const AudioMixerSettings& settings) : m_Settings(settings) {}

// Release does nothing on a mixer that is not built, so destruction after an explicit Release is
// fine.
AudioMixer::~AudioMixer()
{
    Release();
}

// Called at the start of the entry points that need a live mixer. The running check comes before
// the built check, so even a built mixer reports false while audio is not running.
bool AudioMixer::EnsureInitialized()
{
    if (RunningManager() == nullptr || m_Settings.constant == nullptr)
        return false;
    if (m_Initialized)
        return true;
    // Set before Build because Build ends in Update, which may reach ActivateChain and from there
    // this method again; the flag makes that inner call return at once.
    m_Initialized = true;
    Build();
    ApplyMuteStates();
    // Returns at once if the output mixer is not built yet. In that case this mixer's own
    // RouteOutput builds it, through FindGroup.
    if (m_Settings.outputMixer != nullptr)
        m_Settings.outputMixer->RouteOutput();
    RouteOutput();
    // Update refreshes the bypass state just for effects whose wet level changed, so this pass
    // covers those that have no wet level at all. It needs the units and gains that Build set up.
    for (size_t effect = 0; effect < m_Effects.size(); ++effect)
        UpdateEffectBypass(int32_t(effect));
    return true;
}

// The steps depend on each other: side buffers before effects, effects before group faders, and
// the dry connections after both. The snapshot must be loaded before the closing Update pushes its
// values out.
void AudioMixer::Build()
{
    const AudioMixerConstant& constant = *m_Settings.constant;
    SoundSystem::System* system = GetAudioManager().GetFMODSystem();
    const size_t values = size_t(constant.valueCount);
    m_Start.assign(values, 0.0f);
    m_Current.assign(values, 0.0f);
    // Differs from any finite value, so the first Update counts them all as changed and sends the
    // full state to the new units.
    m_Previous.assign(values, kNotSet);
    m_Target.assign(values, 0.0f);
    m_Exposed.assign(constant.exposedValues.size(), kNotSet);
    m_Changed.assign(values, false);
    // Sized once here and not resized until Release. The units created below keep addresses of
    // faders and sends inside these elements, and a reallocation would leave them dangling.
    m_Groups = std::vector<GroupState>(constant.groups.size());
    m_Effects = std::vector<EffectState>(constant.effects.size());
    m_GroupMuted.assign(constant.groups.size(), false);

    MIXER_KIT(system->createChannelGroup("MuteGroup", &m_MuteGroup));
    if (m_MuteGroup != nullptr)
        MIXER_KIT(m_MuteGroup->setMute(true));
    if (system->getSoftwareFormat(&m_SampleRate, nullptr, nullptr, nullptr, nullptr, nullptr) != kOK)
        m_SampleRate = 48000;
    // 8 is the fallback if the channel query fails. The send buffers hold one block for this many
    // channels: 1024 frames by 8 channels make 8192 floats. That is enough as long as the units
    // run with no more frames or channels than that.
    int32_t outputChannels = 8;
    system->getSoftwareFormat(nullptr, nullptr, &outputChannels, nullptr, nullptr, nullptr);
    uint32_t bufferLength = 0;
    system->getDSPBufferSize(&bufferLength, nullptr);

    for (size_t g = 0; g < constant.groups.size(); ++g)
    {
        GroupState& group = m_Groups[g];
        MIXER_KIT(system->createChannelGroup(constant.groups[g].name.c_str(), &group.channelGroup));
        group.fader.active = true;
        // Group 0 is the master and the one group that is metered. At 48000 Hz its held peak stays
        // for 96000 samples, two seconds, and then falls by 10 dB per second.
        if (g == 0)
        {
            group.fader.metering = true;
            group.fader.rmsCoefficient = MixerMeterCoefficient(0.01f, 0.3f * float(m_SampleRate));
            group.fader.peakDecay = FastPow2(FastLog2(0.1f) / (1.7f * float(m_SampleRate)));
            // Exactly: the fast power is 5% off this close to 1, which a meter falling
            // over seconds would show.
            group.fader.releaseFactor = std::pow(10.0f, -0.5f / float(m_SampleRate));
            group.fader.holdLength = 2 * m_SampleRate;
        }
        // A child looks up its parent's channel group here, so parents must come before their
        // children in the list. The master hangs under the mute group, and so is silent, until
        // RouteOutput moves it.
        ChannelGroup* parent = g == 0 ? m_MuteGroup : m_Groups[size_t(constant.groups[g].parent)].channelGroup;
        if (parent != nullptr && group.channelGroup != nullptr)
            MIXER_KIT(parent->addGroup(group.channelGroup));
    }
    for (size_t e = 0; e < constant.effects.size(); ++e)
    {
        const int32_t kind = constant.effects[e].kind;
        const AudioEffectDefinition* plugin =
            IsPluginKind(kind) ? FindPluginDefinition(constant.effects[e].pluginName) : nullptr;
        const bool takesSideChain =
            plugin != nullptr && (plugin->flags & AudioEffectDefinition::kFlagSideChainTarget) != 0;
        // Allocated for all effects before any unit is created, since a send may point to an
        // effect later in the list. The buffer starts zeroed because its reader may run before a
        // send has written. The effect that gets it here owns it; sends just borrow the pointer.
        if (kind == AudioMixerConstant::kDuckVolume || kind == AudioMixerConstant::kReceive || takesSideChain)
            m_Effects[e].sendBuffer = new float[size_t(bufferLength) * size_t(outputChannels)]();
    }
    for (size_t e = 0; e < constant.effects.size(); ++e)
    {
        EffectState& effect = m_Effects[e];
        effect.dsp = CreateEffectDSP(int32_t(e));
        ChannelGroup* group = m_Groups[size_t(constant.effects[e].group)].channelGroup;
        if (effect.dsp != nullptr && group != nullptr)
            MIXER_KIT(group->addDSP(effect.dsp, nullptr));
    }
    for (GroupState& group : m_Groups)
    {
        // Runs after the effects because creating an embedded fader clears the group's
        // fader.active, and a group with both units active would apply its gain twice. A master
        // with an embedded fader still gets this unit, for metering alone.
        if ((group.fader.active || group.fader.metering) && group.channelGroup != nullptr)
        {
            group.faderDSP = CreateFaderDSP(group.fader);
            if (group.faderDSP != nullptr)
                MIXER_KIT(group.channelGroup->addDSP(group.faderDSP, nullptr));
        }
    }
    ConnectDrySignals();
    m_Progress = 1.0f;
    m_TransitionTime = 0.0f;
    if (!constant.snapshots.empty())
    {
        // The index may have been set before the build, so it is clamped to the snapshots that
        // exist. Start and target are made equal, so the mixer opens on the snapshot without a
        // blend.
        m_Settings.snapshotIndex = std::clamp(m_Settings.snapshotIndex, 0, int32_t(constant.snapshots.size()) - 1);
        const std::vector<float>& snapshot = constant.snapshots[size_t(m_Settings.snapshotIndex)].values;
        for (size_t v = 0; v < values && v < snapshot.size(); ++v)
            m_Start[v] = m_Target[v] = snapshot[v];
    }
    for (EffectState& effect : m_Effects)
    {
        if (effect.dsp != nullptr)
            MIXER_KIT(effect.dsp->setBypass(false));
    }
    for (GroupState& group : m_Groups)
    {
        if (group.faderDSP != nullptr)
            MIXER_KIT(group.faderDSP->setBypass(false));
    }
    if (m_Settings.suspendOnSilence && !m_Groups.empty())
        m_Groups[0].fader.groupMetering = true;
    // Pushes the initial values with no time passing. The threshold is far above any normal level,
    // so a mixer that suspends on silence can go to sleep at once if nothing plays and no hold is
    // running.
    Update(0.0f, 10000.0f);
}

// An effect with a wet level gets a second way from its input to the unit after
// it: its own output then carries the wet signal, the new connection the dry one.
void AudioMixer::ConnectDrySignals()
{
    const AudioMixerConstant& constant = *m_Settings.constant;
    for (size_t e = 0; e < constant.effects.size(); ++e)
    {
        EffectState& effect = m_Effects[e];
        if (constant.effects[e].kind < AudioMixerConstant::kEmbeddedFader || effect.dsp == nullptr ||
            constant.effects[e].wetLevelValue < 0)
            continue;
        DSP* input = nullptr;
        DSP* after = nullptr;
        // Reads the neighbours from the finished chain, and keeps the connection to the unit after
        // the effect as the wet path. An effect lacking either neighbour is left without a dry
        // path.
        if (effect.dsp->getInput(0, &input, nullptr) != kOK || input == nullptr ||
            effect.dsp->getOutput(0, &after, &effect.wet) != kOK || after == nullptr)
            continue;
        MIXER_KIT(after->addInput(input, &effect.dry));
    }
}

DSP* AudioMixer::CreateEffectDSP(int32_t index)
{
    const AudioMixerConstant::Effect& effect = m_Settings.constant->effects[size_t(index)];
    EffectState& state = m_Effects[size_t(index)];
    switch (effect.kind)
    {
    case AudioMixerConstant::kReceive:
        return CreateUnit("Receive", &ReceiveRead, state.sendBuffer);
    case AudioMixerConstant::kDuckVolume:
        state.duck = std::make_unique<DuckVolume>(m_SampleRate, state.sendBuffer);
        return CreateDuckUnit(*state.duck);
    case AudioMixerConstant::kSend:
        // A send without a target, or whose target has no side buffer, gets no unit; the rest of
        // the chain is built without it.
        if (effect.sendTarget < 0 || m_Effects[size_t(effect.sendTarget)].sendBuffer == nullptr)
            return nullptr;
        state.sendBuffer = m_Effects[size_t(effect.sendTarget)].sendBuffer;
        state.send.buffer = state.sendBuffer;
        return CreateUnit("Send", &SendRead, &state.send);
    case AudioMixerConstant::kEmbeddedFader:
    {
        GroupState& group = m_Groups[size_t(effect.group)];
        // The embedded fader takes over the group's gain at its own place in the chain, so the
        // group's general fader is switched off.
        group.effectFader.active = true;
        group.fader.active = false;
        return CreateUnit("EmbeddedFader", &FaderRead, &group.effectFader);
    }
    default:
        break;
    }
    DSP* dsp = nullptr;
    if (effect.kind >= 1 && effect.kind <= 999)
    {
        // The kit offers no built-in unit types.
        ErrorString("Could not initialise internal audio effect");
    }
    else
    {
        if (const AudioEffectDefinition* definition = FindPluginDefinition(effect.pluginName))
        {
            EffectDefinitionRef* ref = ConvertEffectDefinition(*definition);
            // The converted definition is needed just to create the unit and is released on both
            // outcomes. The side buffer is null unless Build found the plug-in's side-chain flag.
            if (ref->effect != nullptr)
                dsp = InstantiateEffect(*ref, GetAudioManager().GetFMODSystem(), nullptr, state.sendBuffer, nullptr);
            ReleaseEffectDefinition(ref);
        }
        if (dsp == nullptr)
            ErrorString(Format("Audio effect %s could not be found. Check that the project contains the correct "
                               "native audio plugin libraries and that the importer settings are set up correctly.",
                               effect.pluginName.c_str()));
    }
    if (dsp == nullptr)
        ErrorString(Format("AudioMixer: Instantiation of DSP effect of type %d failed. The target platform does "
                           "not seem to support it.\n",
                           effect.kind));
    return dsp;
}

DSP* AudioMixer::CreateFaderDSP(Fader& fader)
{
    return CreateUnit("VUFader", &FaderRead, &fader);
}

// Works out which groups are silent. If any group is soloed, mute flags are ignored and a group
// sounds only if it or an ancestor is soloed: with group 1 soloed, its child plays while its
// sibling is silent. Without a solo, a mute on a group or an ancestor silences it.
void AudioMixer::ApplyMuteStates()
{
    const AudioMixerConstant& constant = *m_Settings.constant;
    bool anySolo = false;
    for (const AudioMixerConstant::Group& group : constant.groups)
        anySolo = anySolo || group.solo;
    for (size_t g = 0; g < constant.groups.size(); ++g)
    {
        bool soloed = false;
        bool muted = false;
        for (int32_t at = int32_t(g); at >= 0; at = constant.groups[size_t(at)].parent)
        {
            soloed = soloed || constant.groups[size_t(at)].solo;
            muted = muted || constant.groups[size_t(at)].mute;
            // Group 0 ends the climb whatever parent it stores.
            if (at == 0)
                break;
        }
        m_GroupMuted[g] = anySolo ? !soloed : muted;
    }
    for (size_t e = 0; e < constant.effects.size(); ++e)
    {
        if (IsPluginKind(constant.effects[e].kind) && m_Effects[e].dsp != nullptr)
            SetEffectMuted(m_Effects[e].dsp, m_GroupMuted[size_t(constant.effects[e].group)]);
    }
}

void AudioMixer::UpdateEffectBypass(int32_t index)
{
    const AudioMixerConstant& constant = *m_Settings.constant;
    const AudioMixerConstant::Effect& effect = constant.effects[size_t(index)];
    EffectState& state = m_Effects[size_t(index)];
    if (state.dsp == nullptr)
        return;
    const bool builtInOrPlugin = effect.kind >= 0;
    const bool silentSend = effect.kind == AudioMixerConstant::kSend && state.gain == 0.0f;
    if (!builtInOrPlugin && !silentSend)
        return;
    // Any one of three causes is enough: a wet gain of exactly 0, the group's bypass flag or the
    // effect's own. The kit is called just when the outcome differs from the stored one.
    const bool bypass = state.gain == 0.0f || constant.groups[size_t(effect.group)].bypassEffects || effect.bypass;
    if (bypass != state.bypassed)
    {
        state.bypassed = bypass;
        MIXER_KIT(state.dsp->setBypass(bypass));
    }
}

// A muted group is answered with the mute group, so whatever is routed by this result goes silent
// without its caller knowing. Builds the mixer if needed, and returns null when no group has the
// id.
SoundSystem::ChannelGroup* AudioMixer::FindGroup(const uint32_t guid[4])
{
    ROVED_CHECK(EnsureInitialized(), nullptr, "Mixer is not initialized");
    const AudioMixerConstant& constant = *m_Settings.constant;
    for (size_t g = 0; g < constant.groups.size(); ++g)
    {
        if (std::memcmp(constant.groups[g].guid, guid, sizeof(uint32_t) * 4) == 0)
            return m_GroupMuted[g] ? m_MuteGroup : m_Groups[g].channelGroup;
    }
    return nullptr;
}

// Moves the master under its final parent: the output mixer's group if one is set and found, else
// the manager's effects group. Returns at once on a mixer that is not built. Sources are rerouted
// last, once the new parent is in place.
void AudioMixer::RouteOutput()
{
    if (!m_Initialized || m_Groups.empty() || m_Groups[0].channelGroup == nullptr)
        return;
    ChannelGroup* target = GetAudioManager().GetChannelGroup_FX_UseVolume();
    if (m_Settings.outputMixer != nullptr)
    {
        ChannelGroup* output = m_Settings.outputMixer->FindGroup(m_Settings.outputGroupGuid);
        if (output != nullptr)
            target = output;
        else
            ErrorString(Format("Invalid AudioMixerGroup output for mixer: %s, routing directly to device output.",
                               m_Settings.name.c_str()));
    }
    if (target != nullptr)
        MIXER_KIT(target->addGroup(m_Groups[0].channelGroup));
    GetAudioManager().RerouteSourcesOfMixerGroup(this);
}

// Wakes this mixer and each one it plays into, since a sleeping mixer further along would silence
// the sound as well. The walk ends at a mixer without an output mixer, so these links must not
// form a loop.
void AudioMixer::ActivateChain()
{
    for (AudioMixer* mixer = this; mixer != nullptr; mixer = mixer->m_Settings.outputMixer)
    {
        ROVED_CHECK_VOID(mixer->EnsureInitialized(), "Mixer is not initialized");
        GroupState& master = mixer->m_Groups[0];
        DSP* head = nullptr;
        if (master.channelGroup == nullptr || master.channelGroup->getDSPHead(&head) != kOK || head == nullptr)
            continue;
        bool active = false;
        head->getActive(&active);
        // Gives the mixer one second of samples before it may suspend again. A head that was
        // asleep is just woken here; the next call that finds it active sets the hold.
        if (active)
            master.fader.holdSamples = mixer->m_SampleRate;
        MIXER_KIT(head->setActive(true));
    }
}

void AudioMixer::FrameUpdate(float scaledStep, float unscaledStep)
{
    if (!EnsureInitialized())
        return;
    const float step = m_Settings.useUnscaledTime ? unscaledStep : scaledStep;
    // Converts with dB/10, not dB/20, because groupLevel is a mean of squares: -80 dB is 1e-8, the
    // square of amplitude 0.0001.
    const float suspendPower =
        m_Settings.suspendOnSilence ? std::pow(10.0f, m_Settings.suspendThresholdDecibels / 10.0f) : 0.0f;
    Update(step, suspendPower);
}

// Starts a blend from the values as they are now, overrides included. Before the mixer is built
// the value lists are empty, so just the index is kept, and Build opens on that snapshot. An index
// out of range changes nothing.
void AudioMixer::TransitionToSnapshot(int32_t index, float seconds)
{
    const AudioMixerConstant& constant = *m_Settings.constant;
    if (index < 0 || size_t(index) >= constant.snapshots.size())
        return;
    // Must be read before the progress is reset. A blend that interrupts another starts from
    // in-between values, and Update then uses straight lines instead of the snapshot's curves.
    m_BlendFromCapture = m_Progress < 1.0f;
    m_Settings.snapshotIndex = index;
    m_Start = m_Current;
    const std::vector<float>& values = constant.snapshots[size_t(index)].values;
    for (size_t v = 0; v < m_Target.size() && v < values.size(); ++v)
        m_Target[v] = values[v];
    m_Progress = 0.0f;
    m_TransitionTime = seconds;
}

// Stores an override that Update lays over the blend until it is replaced; storing kNotSet hands
// the value back to the snapshots. Before the build the list is empty and the call is ignored.
void AudioMixer::SetExposedValue(int32_t exposedIndex, float value)
{
    if (exposedIndex >= 0 && size_t(exposedIndex) < m_Exposed.size())
        m_Exposed[size_t(exposedIndex)] = value;
}

void AudioMixer::Update(float timeStep, float suspendPower)
{
    const AudioMixerConstant& constant = *m_Settings.constant;
    // With a 2 second transition, each 0.5 second step adds 0.25. A time of 0 or less lands on the
    // target in this very update.
    m_Progress = m_TransitionTime > 0.0f ? std::min(1.0f, m_Progress + timeStep / m_TransitionTime) : 1.0f;
    const AudioMixerConstant::Snapshot* snapshot =
        constant.snapshots.empty() ? nullptr : &constant.snapshots[size_t(m_Settings.snapshotIndex)];
    for (size_t v = 0; v < m_Current.size(); ++v)
    {
        const int32_t kind = snapshot != nullptr && !m_BlendFromCapture && v < snapshot->curveKinds.size()
                                 ? snapshot->curveKinds[v]
                                 : int32_t(AudioMixerConstant::kCurveLinear);
        m_Current[v] = m_Start[v] + (m_Target[v] - m_Start[v]) * MixerInterpolate(kind, m_Progress);
    }
    // Comes after the blend so that an override wins, and before the comparison below so that its
    // change is noticed.
    for (size_t e = 0; e < m_Exposed.size(); ++e)
    {
        if (m_Exposed[e] != kNotSet)
            m_Current[size_t(constant.exposedValues[e])] = m_Exposed[e];
    }
    for (size_t v = 0; v < m_Current.size(); ++v)
        m_Changed[v] = m_Current[v] != m_Previous[v];

    for (size_t g = 0; g < constant.groups.size(); ++g)
    {
        const AudioMixerConstant::Group& group = constant.groups[g];
        GroupState& state = m_Groups[g];
        if (group.volumeValue >= 0 && m_Changed[size_t(group.volumeValue)])
        {
            // The group's fader units carry its gain, ramped over each block at their
            // place in the chain; the channel group's own volume stays at 1, or the
            // gain would be applied twice (a group at -6 dB would sound at -12 dB).
            const float gain = MixerDecibelsToGain(m_Current[size_t(group.volumeValue)]);
            if (state.fader.active)
                state.fader.targetGain = gain;
            if (state.effectFader.active)
                state.effectFader.targetGain = gain;
        }
        if (group.pitchValue >= 0 && m_Changed[size_t(group.pitchValue)] && state.channelGroup != nullptr)
            MIXER_KIT(state.channelGroup->setPitch(m_Current[size_t(group.pitchValue)]));
    }
    for (size_t e = 0; e < constant.effects.size(); ++e)
    {
        const AudioMixerConstant::Effect& effect = constant.effects[e];
        EffectState& state = m_Effects[e];
        if (effect.wetLevelValue >= 0 && m_Changed[size_t(effect.wetLevelValue)])
        {
            state.gain = MixerDecibelsToGain(m_Current[size_t(effect.wetLevelValue)]);
            state.send.gain = state.gain;
            if (state.wet != nullptr)
                MIXER_KIT(state.wet->setMix(state.gain));
            if (state.dry != nullptr)
            {
                // The dry path gets what the wet path leaves: a wet level of -6 dB gives about 0.5
                // to each. A paired level, if there is one, scales the dry share alone.
                const float paired = effect.pairedLevelValue >= 0
                                         ? MixerDecibelsToGain(m_Current[size_t(effect.pairedLevelValue)])
                                         : 1.0f;
                MIXER_KIT(state.dry->setMix((1.0f - state.gain) * paired));
            }
            UpdateEffectBypass(int32_t(e));
        }
        for (size_t p = 0; p < effect.parameterValues.size() && state.dsp != nullptr; ++p)
        {
            // The position in the list is the unit's own parameter index; a negative entry means
            // that no mixer value drives that parameter.
            const int32_t value = effect.parameterValues[p];
            if (value >= 0 && m_Changed[size_t(value)])
                MIXER_KIT(state.dsp->setParameter(int32_t(p), m_Current[size_t(value)]));
        }
    }
    m_Previous = m_Current;

    if (m_Groups.empty())
        return;
    // A playing channel keeps the whole chain awake. Otherwise the master is suspended once its
    // hold has run down to 0 and its measured level is below the threshold.
    if (AnyChannelPlaying())
        ActivateChain();
    else if (m_Groups[0].fader.groupMetering && m_Groups[0].fader.holdSamples.load() == 0)
    {
        DSP* head = nullptr;
        if (suspendPower > m_Groups[0].fader.groupLevel && m_Groups[0].channelGroup != nullptr &&
            m_Groups[0].channelGroup->getDSPHead(&head) == kOK && head != nullptr)
        {
            // -1 marks the mixer as suspended, so the test for 0 above fails and the head is not
            // switched off again on each update.
            m_Groups[0].fader.holdSamples = -1;
            MIXER_KIT(head->setActive(false));
        }
    }
}

// Asks each group, not the master alone. Other mixers that play into this one are not looked at
// here; they keep it awake through their own ActivateChain.
bool AudioMixer::AnyChannelPlaying() const
{
    for (const GroupState& group : m_Groups)
    {
        int32_t channels = 0;
        if (group.channelGroup != nullptr && group.channelGroup->getNumChannels(&channels) == kOK && channels > 0)
            return true;
    }
    return false;
}

// The index is not checked, and the group list is empty before the build and after Release, so
// callers need a built mixer and a valid index.
SoundSystem::ChannelGroup* AudioMixer::GetGroupChannelGroup(int32_t group) const
{
    return m_Groups[size_t(group)].channelGroup;
}

// Gives the general fader, which holds the master's meters even where an embedded fader carries
// the gain.
const AudioMixer::Fader& AudioMixer::GetGroupFader(int32_t group) const
{
    return m_Groups[size_t(group)].fader;
}

// Reads whichever fader carries the group's gain. This is the target, which the audio callback may
// still be ramping towards.
float AudioMixer::GetGroupGain(int32_t group) const
{
    const GroupState& state = m_Groups[size_t(group)];
    return (state.effectFader.active ? state.effectFader : state.fader).targetGain.load();
}

// Units go first, then the groups, then one system update; the memory the units point to is freed
// last. The mixer's constant must still be alive, because the effect kinds in it tell which
// buffers are owned. Clearing the flag first lets a later EnsureInitialized build the mixer anew.
void AudioMixer::Release()
{
    if (!m_Initialized)
        return;
    m_Initialized = false;
    AudioManager* manager = FindAudioManager();
    for (EffectState& effect : m_Effects)
    {
        if (effect.dsp != nullptr)
            MIXER_KIT(effect.dsp->release());
        effect.dsp = nullptr;
    }
    for (GroupState& group : m_Groups)
    {
        if (group.faderDSP != nullptr)
            MIXER_KIT(group.faderDSP->release());
        if (group.channelGroup != nullptr)
            MIXER_KIT(group.channelGroup->release());
    }
    if (m_MuteGroup != nullptr)
        MIXER_KIT(m_MuteGroup->release());
    m_MuteGroup = nullptr;
    if (manager != nullptr && manager->GetFMODSystem() != nullptr)
        MIXER_KIT(manager->GetFMODSystem()->update());
    const AudioMixerConstant* constant = m_Settings.constant;
    for (size_t e = 0; e < m_Effects.size(); ++e)
    {
        // Sends share their target's buffer.
        if (constant->effects[e].kind != AudioMixerConstant::kSend)
            delete[] m_Effects[e].sendBuffer;
    }
    // Destroys the ducks, sends and faders whose addresses the units held, so it has to stay
    // behind the releases above.
    m_Effects.clear();
    m_Groups.clear();
}
