#pragma once

// The mixer's side-chain compressor: a group's signal is turned down while the
// signal that sends reach it (its side chain) is loud, as music under a voice.

#include <atomic>
#include <cstdint>

namespace SoundSystem
{
struct DSPParameterDesc;
}

struct DuckVolume
{
    enum Parameter : int32_t
    {
        kThreshold = 0,   // dB
        kRatio = 1,       // input dB over the threshold per output dB
        kAttackTime = 2,  // s
        kReleaseTime = 3, // s
        kMakeUpGain = 4,  // dB
        kKnee = 5,        // dB
        kSidechainMix = 6,
        kParameterCount = 7,
    };
    // Name, unit, range and default of each parameter, as the kit lists them.
    static const SoundSystem::DSPParameterDesc* ParameterDescriptions();

    explicit DuckVolume(int32_t sampleRate, float* sidechain);

    // Clamped to the parameter's range; false for an unknown index. The mixer's
    // update calls it on the main thread while the mixer thread processes.
    bool SetParameter(int32_t index, float value);
    float GetParameter(int32_t index) const;

    // out = in × gain per interleaved sample; the side chain buffer is read and
    // emptied, as a receive empties what its sends filled.
    void Process(const float* in, float* out, uint32_t frames, int32_t channels);

    // The envelope's power in dB (10 log10) and the last gain in dB (20 log10).
    float EnvelopeDecibels() const;
    float GainDecibels() const;

private:
    // The parameters turned into the gain curve's constants once per block.
    struct Curve
    {
        float thresholdScale;
        float kneeStart;
        float kneeEnd;
        float knee;
        float slope;
        float makeUp;
        float GainFor(float envelope) const;
    };
    Curve CurrentCurve() const;

    std::atomic<float> m_Parameters[kParameterCount];
    int32_t m_SampleRate;
    float* m_Sidechain;
    float m_Envelope = 0.0f;
    std::atomic<float> m_LastEnvelope{0.0f};
    std::atomic<float> m_LastGain{1.0f};
};
