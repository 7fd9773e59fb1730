#pragma once

// Audio clips as the file I/O manager reads and writes them: sample frames,
// channels, frequency and the interleaved float samples. The engine's audio clip
// is reached through these interfaces (installed by the engine side; tests
// install their own).

#include "Game/ADV/AdvText.h"
#include "Managed/Engine/Audio/AudioClip.h"

namespace Zurad
{
using FloatArray = ri2var::Array<float>;

struct IAdvAudioClip : System::Object
{
    String* get_name();
    int32_t get_samples(); // sample frames per channel
    int32_t get_channels();
    int32_t get_frequency();
    // Interleaved samples from the frame on, as many as the buffer holds.
    bool GetData(FloatArray* data, int32_t offsetFrames);
    bool SetData(FloatArray* data, int32_t offsetFrames);
    static void Describe(ri2var::ClassBuilder<IAdvAudioClip>& c);
};

struct IAdvAudioClipFactory : System::Object
{
    // Raises ArgumentException for a frame count, channel count or frequency of 0 or less.
    IAdvAudioClip* Create(String* name, int32_t frames, int32_t channels, int32_t frequency, bool stream);
    static void Describe(ri2var::ClassBuilder<IAdvAudioClipFactory>& c);
};

// The engine's audio clip behind the framework's clip interface.
struct EngineAudioClip : IAdvAudioClip
{
    RovedEngine::AudioClip* _clip;

    void Ctor(RovedEngine::AudioClip* clip) { _clip = clip; }
    RovedEngine::AudioClip* get_Clip() { return _clip; }
    String* get_name() { return _clip->get_name(); }
    int32_t get_samples() { return _clip->get_samples(); }
    int32_t get_channels() { return _clip->get_channels(); }
    int32_t get_frequency() { return _clip->get_frequency(); }
    bool GetData(FloatArray* data, int32_t offsetFrames) { return _clip->GetData(data, offsetFrames); }
    bool SetData(FloatArray* data, int32_t offsetFrames) { return _clip->SetData(data, offsetFrames); }
    static void Describe(ri2var::ClassBuilder<EngineAudioClip>& c);
};

// Clips made by the engine's clip factory (silent until their samples are set).
struct EngineAudioClipFactory : IAdvAudioClipFactory
{
    IAdvAudioClip* Create(String* name, int32_t frames, int32_t channels, int32_t frequency, bool stream);
    static void Describe(ri2var::ClassBuilder<EngineAudioClipFactory>& c);
};
} // namespace Zurad
