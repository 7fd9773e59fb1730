#pragma once

// RovedEngine.AudioSource: the component that plays clips at its game object's
// place. The sound manager plays voice and music through it, the tween library
// fades it, and the voice-level meter reads its output.

#include "Managed/Engine/Audio/AudioClip.h"
#include "Managed/Engine/BaseClasses/Behaviour.h"
#include "Managed/Engine/Math/Vector3.h"

namespace RovedEngine
{
struct AudioSource;
namespace AudioSourceCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.AudioSource::get_volume()", float(AudioSource*)> get_volume;
inline constexpr InternalCall<"RovedEngine.AudioSource::set_volume(System.Single)", void(AudioSource*, float)>
    set_volume;
inline constexpr InternalCall<"RovedEngine.AudioSource::get_pitch()", float(AudioSource*)> get_pitch;
inline constexpr InternalCall<"RovedEngine.AudioSource::set_pitch(System.Single)", void(AudioSource*, float)>
    set_pitch;
inline constexpr InternalCall<"RovedEngine.AudioSource::get_clip()", AudioClip*(AudioSource*)> get_clip;
inline constexpr InternalCall<"RovedEngine.AudioSource::set_clip(RovedEngine.AudioClip)",
                              void(AudioSource*, AudioClip*)>
    set_clip;
inline constexpr InternalCall<"RovedEngine.AudioSource::Play(System.UInt64)", void(AudioSource*, uint64_t)> Play;
inline constexpr InternalCall<"RovedEngine.AudioSource::Stop()", void(AudioSource*)> Stop;
inline constexpr InternalCall<"RovedEngine.AudioSource::get_isPlaying()", bool(AudioSource*)> get_isPlaying;
inline constexpr InternalCall<"RovedEngine.AudioSource::PlayOneShot(RovedEngine.AudioClip,System.Single)",
                              void(AudioSource*, AudioClip*, float)>
    PlayOneShot;
inline constexpr InternalCall<"RovedEngine.AudioSource::set_spatialBlend(System.Single)", void(AudioSource*, float)>
    set_spatialBlend;
inline constexpr InternalCall<"RovedEngine.AudioSource::set_loop(System.Boolean)", void(AudioSource*, bool)>
    set_loop;
inline constexpr InternalCall<"RovedEngine.AudioSource::set_playOnAwake(System.Boolean)", void(AudioSource*, bool)>
    set_playOnAwake;
inline constexpr InternalCall<"RovedEngine.AudioSource::GetOutputDataHelper(System.Single[],System.Int32)",
                              void(AudioSource*, ri2var::Array<float>*, int32_t)>
    GetOutputDataHelper;
} // namespace AudioSourceCalls

struct AudioSource : Behaviour
{
    void Ctor() { Behaviour::Ctor(); }

    float get_volume() { return AudioSourceCalls::get_volume(this); }
    void set_volume(float value) { AudioSourceCalls::set_volume(this, value); }
    float get_pitch() { return AudioSourceCalls::get_pitch(this); }
    void set_pitch(float value) { AudioSourceCalls::set_pitch(this, value); }
    AudioClip* get_clip() { return AudioSourceCalls::get_clip(this); }
    void set_clip(AudioClip* value) { AudioSourceCalls::set_clip(this, value); }
    // The delay counts samples at 44,100 per second, whatever the output rate.
    void Play(uint64_t delay) { AudioSourceCalls::Play(this, delay); }
    void Play() { Play(0); }
    void Stop() { AudioSourceCalls::Stop(this); }
    bool get_isPlaying() { return AudioSourceCalls::get_isPlaying(this); }
    void PlayOneShot(AudioClip* clip, float volumeScale) { AudioSourceCalls::PlayOneShot(this, clip, volumeScale); }
    void PlayOneShot(AudioClip* clip) { PlayOneShot(clip, 1.0f); }
    void set_spatialBlend(float value) { AudioSourceCalls::set_spatialBlend(this, value); }
    void set_loop(bool value) { AudioSourceCalls::set_loop(this, value); }
    void set_playOnAwake(bool value) { AudioSourceCalls::set_playOnAwake(this, value); }
    void GetOutputDataHelper(ri2var::Array<float>* samples, int32_t channel)
    {
        AudioSourceCalls::GetOutputDataHelper(this, samples, channel);
    }
    // The most recent output of one channel (zeros without an output group).
    void GetOutputData(ri2var::Array<float>* samples, int32_t channel) { GetOutputDataHelper(samples, channel); }

    // A new game object at the position plays the clip once and goes when it ended.
    static void PlayClipAtPosition(AudioClip* clip, Vector3 position);
    static void PlayClipAtPosition(AudioClip* clip, Vector3 position, float volume);

    static void Describe(ri2var::ClassBuilder<AudioSource>& c);
};
} // namespace RovedEngine
