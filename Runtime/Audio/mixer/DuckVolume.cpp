/*
 * Compresses a group's signal by a detector that follows the signal itself, its side chain or a
 * blend of both. Process turns the parameters into a Curve once per block, runs one envelope over
 * the interleaved samples of all channels and multiplies each sample by the curve's gain.
 * Parameters come in, and the last envelope and gain go out, through atomics; the running envelope
 * belongs to Process alone.
 */
#include "Runtime/Audio/mixer/DuckVolume.h"

#include "External/SoundSystem/SoundSystem.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

#include <algorithm>
#include <cmath>

namespace
{
// Rows follow the order of the Parameter enum, which indexes them for the defaults and the limits.
const SoundSystem::DSPParameterDesc kDescriptions[DuckVolume::kParameterCount] = {
    {-80.0f, 0.0f, -10.0f, "Threshold", "dB", nullptr},
    {0.2f, 10.0f, 2.0f, "Ratio", "%", nullptr},
    {0.0f, 10.0f, 0.1f, "Attack Time", "s", nullptr},
    {0.0f, 10.0f, 0.3f, "Release Time", "s", nullptr},
    {-80.0f, 40.0f, 0.0f, "Make-up Gain", "dB", nullptr},
    {0.0f, 50.0f, 10.0f, "Knee", "dB", nullptr},
    {0.0f, 1.0f, 1.0f, "Sidechain Mix", "%", nullptr},
};
} // namespace

const SoundSystem::DSPParameterDesc* DuckVolume::ParameterDescriptions()
{
    return kDescriptions;
}

DuckVolume::DuckVolume(int32_t sampleRate, float* sidechain) : m_SampleRate(sampleRate), m_Sidechain(sidechain)
{
    for (int32_t p = 0; p < kParameterCount; ++p)
        m_Parameters[p].store(kDescriptions[p].defaultValue);
}

bool DuckVolume::SetParameter(int32_t index, float value)
{
    // NaN is turned away here because std::clamp would let it through; a threshold of 5 dB is
    // stored as 0.
    if (index < 0 || index >= kParameterCount || std::isnan(value))
        return false;
    m_Parameters[index].store(std::clamp(value, kDescriptions[index].min, kDescriptions[index].max));
    return true;
}

float DuckVolume::GetParameter(int32_t index) const
{
    return index >= 0 && index < kParameterCount ? m_Parameters[index].load() : 0.0f;
}

DuckVolume::Curve DuckVolume::CurrentCurve() const
{
    Curve curve;
    const float knee = m_Parameters[kKnee].load();
    curve.thresholdScale = std::pow(10.0f, -m_Parameters[kThreshold].load() / 10.0f);
    curve.kneeStart = std::pow(10.0f, -knee / 10.0f);
    curve.kneeEnd = std::pow(10.0f, knee / 10.0f);
    curve.knee = knee;
    // Negative for ratios over 1: a ratio of 2 gives -0.5, while 0.5 gives 1 and raises loud
    // signals instead.
    curve.slope = 1.0f / m_Parameters[kRatio].load() - 1.0f;
    curve.makeUp = std::pow(10.0f, m_Parameters[kMakeUpGain].load() / 20.0f);
    return curve;
}

float DuckVolume::Curve::GainFor(float envelope) const
{
    const float level = envelope * thresholdScale;
    if (level < kneeStart)
        return makeUp;
    if (level < kneeEnd)
    {
        // Inside the knee the curve bends quadratically from no reduction to the
        // full ratio, meeting both sides at the knee's edges.
        const float x = 10.0f * std::log10(level) + knee;
        return makeUp * std::pow(10.0f, x * x * slope * 0.0125f / std::max(knee, 1.0f));
    }
    // The level is a power ratio, hence the halved slope: at ratio 2 a level of 100 (20 dB over)
    // gives 100^-0.25 = 0.316, 10 dB down.
    return makeUp * std::pow(level, slope / 2.0f);
}

void DuckVolume::Process(const float* in, float* out, uint32_t frames, int32_t channels)
{
    // The envelope steps once per interleaved sample, so times count the samples of all channels.
    // About 1% of a jump is left after the attack time; a time of 0 follows at once.
    const float perSecond = float(channels) * float(m_SampleRate);
    const float attack = MixerMeterCoefficient(0.00999999f, perSecond * m_Parameters[kAttackTime].load());
    const float release = MixerMeterCoefficient(0.00999999f, perSecond * m_Parameters[kReleaseTime].load());
    const float mix = m_Parameters[kSidechainMix].load();
    const size_t count = size_t(frames) * size_t(std::max(channels, 0));
    const Curve curve = CurrentCurve();
    // Starting from the last gain keeps the published value when a block has no samples.
    float gain = m_LastGain.load();
    for (size_t i = 0; i < count; ++i)
    {
        const float x = in[i];
        const float sidechain = m_Sidechain != nullptr ? m_Sidechain[i] : 0.0f;
        if (m_Sidechain != nullptr)
            m_Sidechain[i] = 0.0f;
        const float detector = x + (sidechain - x) * mix;
        const float target = detector * detector + 1e-11f;
        m_Envelope += (target - m_Envelope) * (m_Envelope < target ? attack : release) + 1e-16f;
        gain = curve.GainFor(m_Envelope);
        out[i] = x * gain;
    }
    m_LastEnvelope.store(m_Envelope);
    m_LastGain.store(gain);
}

float DuckVolume::EnvelopeDecibels() const
{
    return 10.0f * std::log10(std::max(m_LastEnvelope.load(), 1e-30f));
}

float DuckVolume::GainDecibels() const
{
    return 20.0f * std::log10(std::max(m_LastGain.load(), 1e-30f));
}
