#pragma once

// An audio clip held in memory, and the factory that makes such clips.

#include "Game/ADV/File/AdvAudio.h"

namespace AdvTests
{
struct FakeAudioClip : Zurad::IAdvAudioClip
{
    Zurad::String* _name;
    int32_t _frames;
    int32_t _channels;
    int32_t _frequency;
    Zurad::FloatArray* _samples;

    void Ctor(Zurad::String* name, int32_t frames, int32_t channels, int32_t frequency);
    Zurad::String* get_name() { return _name; }
    int32_t get_samples() { return _frames; }
    int32_t get_channels() { return _channels; }
    int32_t get_frequency() { return _frequency; }
    bool GetData(Zurad::FloatArray* data, int32_t offsetFrames);
    bool SetData(Zurad::FloatArray* data, int32_t offsetFrames);
    static void Describe(ri2var::ClassBuilder<FakeAudioClip>& c);
};

struct FakeAudioClipFactory : Zurad::IAdvAudioClipFactory
{
    Zurad::IAdvAudioClip* Create(Zurad::String* name, int32_t frames, int32_t channels, int32_t frequency, bool stream);
    static void Describe(ri2var::ClassBuilder<FakeAudioClipFactory>& c);
};
} // namespace AdvTests
