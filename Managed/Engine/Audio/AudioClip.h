#pragma once

// RovedEngine.AudioClip: the managed handle of an engine audio clip, with the clip
// factory whose samples come from managed readers, and the kinds of audio file a
// download can hold. RovedEngine.AudioSettings tells scripts that the audio output
// configuration changed.

#include "Managed/Engine/BaseClasses/Object.h"

#include "External/ManagedRuntime/Delegates.h"

namespace RovedEngine
{
enum class AudioType : int32_t
{
};
void Describe(ri2var::ClassBuilder<AudioType>& c);

struct AudioClip;
namespace AudioClipCalls
{
using ri2var::InternalCall;
using FloatArray = ri2var::Array<float>;
inline constexpr InternalCall<"RovedEngine.AudioClip::get_length()", float(AudioClip*)> get_length;
inline constexpr InternalCall<"RovedEngine.AudioClip::get_samples()", int32_t(AudioClip*)> get_samples;
inline constexpr InternalCall<"RovedEngine.AudioClip::get_channels()", int32_t(AudioClip*)> get_channels;
inline constexpr InternalCall<"RovedEngine.AudioClip::get_frequency()", int32_t(AudioClip*)> get_frequency;
inline constexpr InternalCall<"RovedEngine.AudioClip::get_loadState()", int32_t(AudioClip*)> get_loadState;
inline constexpr InternalCall<"RovedEngine.AudioClip::GetData(System.Single[],System.Int32)",
                              bool(AudioClip*, FloatArray*, int32_t)>
    GetData;
inline constexpr InternalCall<"RovedEngine.AudioClip::SetData(System.Single[],System.Int32)",
                              bool(AudioClip*, FloatArray*, int32_t)>
    SetData;
inline constexpr InternalCall<"RovedEngine.AudioClip::Construct_Internal()", AudioClip*()> Construct_Internal;
inline constexpr InternalCall<"RovedEngine.AudioClip::Init_Internal(System.String,System.Int32,System.Int32,"
                              "System.Int32,System.Boolean)",
                              void(AudioClip*, System::String*, int32_t, int32_t, int32_t, bool)>
    Init_Internal;
} // namespace AudioClipCalls

struct AudioClip : Object
{
    // Fills the whole array with interleaved samples.
    struct PCMReaderCallback : System::MulticastDelegate
    {
        void Invoke(ri2var::Array<float>* data) { ri2var::InvokeDelegate<void>(this, data); }
        static void Describe(ri2var::ClassBuilder<PCMReaderCallback>& c);
    };
    // The new read position, in sample frames.
    struct PCMSetPositionCallback : System::MulticastDelegate
    {
        void Invoke(int32_t position) { ri2var::InvokeDelegate<void>(this, position); }
        static void Describe(ri2var::ClassBuilder<PCMSetPositionCallback>& c);
    };

    PCMReaderCallback* m_PCMReaderCallback;
    PCMSetPositionCallback* m_PCMSetPositionCallback;

    float get_length() { return AudioClipCalls::get_length(this); }
    int32_t get_samples() { return AudioClipCalls::get_samples(this); }
    int32_t get_channels() { return AudioClipCalls::get_channels(this); }
    int32_t get_frequency() { return AudioClipCalls::get_frequency(this); }
    int32_t get_loadState() { return AudioClipCalls::get_loadState(this); }
    bool GetData(ri2var::Array<float>* data, int32_t offsetSamples)
    {
        return AudioClipCalls::GetData(this, data, offsetSamples);
    }
    bool SetData(ri2var::Array<float>* data, int32_t offsetSamples)
    {
        return AudioClipCalls::SetData(this, data, offsetSamples);
    }
    static AudioClip* Construct_Internal() { return AudioClipCalls::Construct_Internal(); }
    void Init_Internal(System::String* name, int32_t lengthSamples, int32_t channels, int32_t frequency, bool stream)
    {
        AudioClipCalls::Init_Internal(this, name, lengthSamples, channels, frequency, stream);
    }

    static AudioClip* Create(System::String* name, int32_t lengthSamples, int32_t channels, int32_t frequency,
                             bool stream);
    // A sample clip (stream false) is filled by the reader before this returns, on
    // the calling thread; a stream is read on the audio kit's stream thread.
    static AudioClip* Create(System::String* name, int32_t lengthSamples, int32_t channels, int32_t frequency,
                             bool stream, PCMReaderCallback* pcmreadercallback,
                             PCMSetPositionCallback* pcmsetpositioncallback);
    // Called by the engine while the audio kit pulls or repositions samples.
    void InvokePCMReaderCallback_Internal(ri2var::Array<float>* data);
    void InvokePCMSetPositionCallback_Internal(int32_t newPosition);

    static void Describe(ri2var::ClassBuilder<AudioClip>& c);
};

struct AudioSettings : System::Object
{
    struct ConfigurationChangeCallback : System::MulticastDelegate
    {
        void Invoke(bool deviceWasChanged) { ri2var::InvokeDelegate<void>(this, deviceWasChanged); }
        static void Describe(ri2var::ClassBuilder<ConfigurationChangeCallback>& c);
    };

    static inline ConfigurationChangeCallback* OnAudioConfigurationChanged; // static storage: seen by the collector

    static void add_OnAudioConfigurationChanged(ConfigurationChangeCallback* value);
    static void remove_OnAudioConfigurationChanged(ConfigurationChangeCallback* value);
    // Called by the engine's frame update after the output configuration changed.
    static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged);

    static void Describe(ri2var::ClassBuilder<AudioSettings>& c);
};
} // namespace RovedEngine
