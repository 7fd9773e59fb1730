// Internal calls of RovedEngine.AudioClip and RovedEngine.AudioSource, and the
// managed methods the engine calls back: the PCM reader and position callbacks of
// script-made clips and the configuration-change notice.

#include "Managed/Engine/Audio/AudioClip.h"
#include "Managed/Engine/Audio/AudioSource.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptCalls.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/ScriptAudioFilter.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace
{
using FloatArray = ri2var::Array<float>;

// ---- Managed methods the engine calls --------------------------------------------------------------

struct ManagedAudioMethods
{
    // These pointers stay null until the lookup succeeds, so code that uses them has to test for
    // null first.
    ScriptingMethodPtr pcmReader = nullptr;
    ScriptingMethodPtr pcmSetPosition = nullptr;
    ScriptingMethodPtr configurationChanged = nullptr;
};

// Looked up on the main thread when the calls are registered or first used there;
// kit threads read only what each clip bound when it was made.
ManagedAudioMethods gMethods;
std::atomic<bool> gMethodsFound{false};

// Does the lookup once. Off the main thread, or while either class can't be found, it returns
// without setting the flag, so a later call on the main thread tries again. After the flag is set
// nothing is looked up again, even if one of the methods came back null.
void FindManagedAudioMethods()
{
    if (gMethodsFound.load() || !CurrentThreadIsMainThread())
        return;
    ScriptingClassPtr clip = ScriptingFindClassByName("RovedEngine.dll", "RovedEngine", "AudioClip");
    ScriptingClassPtr settings = ScriptingFindClassByName("RovedEngine.dll", "RovedEngine", "AudioSettings");
    if (clip == nullptr || settings == nullptr)
        return;
    gMethods.pcmReader = ScriptingClassGetMethod(clip, "InvokePCMReaderCallback_Internal", 1);
    gMethods.pcmSetPosition = ScriptingClassGetMethod(clip, "InvokePCMSetPositionCallback_Internal", 1);
    gMethods.configurationChanged = ScriptingClassGetMethod(settings, "InvokeOnAudioConfigurationChanged", 1);
    // Set last, so that the flag is not seen as true before the pointers are written.
    gMethodsFound = true;
}

// Calls a managed method on the clip's wrapper with one argument: the array when there is one,
// otherwise the position. A caller that means to pass an array must therefore rule out null
// itself, or the method would receive an integer. Returns false when the managed code threw.
bool InvokeOnClip(AudioClip& clip, ScriptingMethodPtr method, ScriptingArrayPtr array, int32_t position)
{
    ScriptingInvocation invocation(GetOrCreateScriptingWrapper(&clip), method);
    if (array != nullptr)
        invocation.arguments.AddArray(array);
    else
        invocation.arguments.AddInt(position);
    invocation.contextInstanceID = clip.GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return exception == nullptr;
}

// Runs as the hook that RegisterAudioInternalCalls gives to AudioManager. The lookup is done here
// because registration itself does not do it. An exception from the script ends in the local
// variable and is not passed on to the caller.
void NotifyScriptsOfConfigurationChange(bool deviceWasChanged)
{
    FindManagedAudioMethods();
    if (gMethods.configurationChanged == nullptr)
        return;
    ScriptingInvocation invocation(gMethods.configurationChanged);
    invocation.arguments.AddBoolean(deviceWasChanged);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

// ---- Objects of the calls ---------------------------------------------------------------------------

template <typename T> T& Self(ScriptingObjectPtr self)
{
    // The cast is unchecked: T has to be the native class behind the wrapper, which holds as long
    // as each call is registered under its own managed class.
    return *static_cast<T*>(ScriptingWrapperGetNativeSelf(self));
}

int32_t InstanceIDOf(ScriptingObjectPtr wrapper)
{
    return ScriptingGetInstanceIDOrZero(wrapper);
}

// ---- RovedEngine.AudioClip ---------------------------------------------------------------------------

float AudioClip_get_length(ScriptingObjectPtr self)
{
    return Self<AudioClip>(self).GetLengthSeconds();
}
int32_t AudioClip_get_samples(ScriptingObjectPtr self)
{
    return Self<AudioClip>(self).GetSampleCount();
}
int32_t AudioClip_get_channels(ScriptingObjectPtr self)
{
    return Self<AudioClip>(self).GetChannelCount();
}
int32_t AudioClip_get_frequency(ScriptingObjectPtr self)
{
    return Self<AudioClip>(self).GetFrequency();
}
int32_t AudioClip_get_loadState(ScriptingObjectPtr self)
{
    AudioClip& clip = Self<AudioClip>(self);
    // A clip with legacy data has no stages in between: it reports 2 when ready to play and 0
    // otherwise. For other clips the sound's states are renumbered, with 1 and 2 merged into 1, 3
    // becoming 2, 4 becoming 3 and the rest 0.
    if (clip.GetLegacyData() != nullptr)
        return clip.IsReadyToPlay() ? 2 : 0;
    switch (clip.GetSoundLoadState())
    {
    case 1:
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        return 3;
    default:
        return 0;
    }
}

bool AudioClip_GetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int32_t offsetSamples)
{
    AudioClip& clip = Self<AudioClip>(self);
    const int32_t channels = clip.GetChannelCount();
    // Checked before the division below, which needs a channel count above zero. A clip without
    // channels logs an error and returns false instead of raising an exception.
    if (channels <= 0)
    {
        ErrorString(Format("AudioClip.GetData failed; AudioClip %s contains no data", clip.GetName()),
                    clip.GetInstanceID());
        return false;
    }
    if (data == nullptr)
        RaiseArgumentNullException("data");
    // Nothing is read outside the sound: a negative offset or one past its end is refused.
    if (offsetSamples < 0 || offsetSamples >= clip.GetSampleCount())
        return false;
    // The array length counts floats, while the clip counts frames of one float per channel. 1001
    // floats on a stereo clip give 500 frames, and the odd float is left out.
    const uint32_t frames = uint32_t(ScriptingArrayLength(data) / uintptr_t(channels));
    return clip.GetSampleData(ManagedFloats(data), frames, uint32_t(offsetSamples));
}

bool AudioClip_SetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int32_t offsetSamples)
{
    AudioClip& clip = Self<AudioClip>(self);
    const int32_t channels = clip.GetChannelCount();
    if (channels <= 0)
    {
        ErrorString(Format("AudioClip.SetData failed; AudioClip %s contains no data", clip.GetName()),
                    clip.GetInstanceID());
        return false;
    }
    // Unlike in GetData, a bad offset raises an exception here instead of returning false, and an
    // empty array is refused as well as a null one. On a clip of 1000 samples the offsets 0 to 999
    // are accepted.
    if (offsetSamples < 0 || offsetSamples >= clip.GetSampleCount())
        RaiseArgumentException("AudioClip.SetData failed; invalid offsetSamples");
    if (data == nullptr || ScriptingArrayLength(data) == 0)
        RaiseArgumentException("AudioClip.SetData failed; invalid data");
    const uint32_t frames = uint32_t(ScriptingArrayLength(data) / uintptr_t(channels));
    return clip.SetSampleData(ManagedFloats(data), frames, uint32_t(offsetSamples));
}

ScriptingObjectPtr AudioClip_Construct_Internal()
{
    // Creates the native clip first and the managed wrapper last, so the wrapper is bound to an
    // object that already has its defaults and has been awakened.
    auto* clip =
        static_cast<AudioClip*>(Object::CreateByClassID(ClassID::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->ResetToDefaults();
    clip->AwakeAfterLoad(kAwakeFromCode);
    return GetOrCreateScriptingWrapper(clip);
}

void AudioClip_Init_Internal(ScriptingObjectPtr self, ScriptingStringPtr name, int32_t lengthSamples,
                             int32_t channels, int32_t frequency, bool stream)
{
    AudioClip& clip = Self<AudioClip>(self);
    clip.CreateUserSound(ScriptingStringToUTF8(name).c_str(), lengthSamples, int16_t(channels), frequency, stream);
}

// ---- RovedEngine.AudioSource -----------------------------------------------------------------------

float AudioSource_get_volume(ScriptingObjectPtr self)
{
    return Self<AudioSource>(self).GetVolume();
}
void AudioSource_set_volume(ScriptingObjectPtr self, float value)
{
    Self<AudioSource>(self).SetVolume(value);
}
float AudioSource_get_pitch(ScriptingObjectPtr self)
{
    return Self<AudioSource>(self).GetPitch();
}
void AudioSource_set_pitch(ScriptingObjectPtr self, float value)
{
    AudioSource& source = Self<AudioSource>(self);
    // Both tests come before the source is changed, so a refused value leaves the old pitch in
    // place. SetPitch repeats them with its own wording for native callers.
    ROVED_CHECK_WARNING_OBJECT_VOID(!std::isinf(value), source.GetInstanceID(),
                                    "Attempt to set pitch to infinite value from script ignored!");
    ROVED_CHECK_WARNING_OBJECT_VOID(!std::isnan(value), source.GetInstanceID(),
                                    "Attempt to set pitch to NaN value from script ignored!");
    source.SetPitch(value);
}
ScriptingObjectPtr AudioSource_get_clip(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(Self<AudioSource>(self).GetClip());
}
void AudioSource_set_clip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    // The wrapper is turned into an instance ID and the clip is looked up by that ID, instead of
    // taking the native pointer from the wrapper as Self does.
    Self<AudioSource>(self).SetClip(PPtr<AudioClip>::Dereference(InstanceIDOf(clip)));
}
// A negative time tells the source to count from now. A delay of 22050 becomes -0.5, half a
// second; a delay of 0 becomes -0.0, which compares equal to 0.0 and so sets no delay.
void AudioSource_Play(ScriptingObjectPtr self, uint64_t delay)
{
    AudioSource& source = Self<AudioSource>(self);
    if (delay != 0)
        WarningString("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
                      source.GetInstanceID());
    // The delay counts samples at 44.1 kHz whatever the output rate.
    source.Play(-double(delay) / 44100.0);
}
void AudioSource_Stop(ScriptingObjectPtr self)
{
    Self<AudioSource>(self).Stop(true);
}
bool AudioSource_get_isPlaying(ScriptingObjectPtr self)
{
    return Self<AudioSource>(self).IsPlaying();
}
void AudioSource_PlayOneShot(ScriptingObjectPtr self, ScriptingObjectPtr clip, float volumeScale)
{
    AudioSource& source = Self<AudioSource>(self);
    // Without a clip the call does nothing and logs nothing.
    if (AudioClip* played = PPtr<AudioClip>::Dereference(InstanceIDOf(clip)))
        source.PlayOneShot(*played, volumeScale);
}
void AudioSource_set_spatialBlend(ScriptingObjectPtr self, float value)
{
    Self<AudioSource>(self).SetSpatialBlend(value);
}
void AudioSource_set_loop(ScriptingObjectPtr self, bool value)
{
    Self<AudioSource>(self).SetLoop(value);
}
void AudioSource_set_playOnAwake(ScriptingObjectPtr self, bool value)
{
    Self<AudioSource>(self).SetPlayOnAwake(value);
}
void AudioSource_GetOutputDataHelper(ScriptingObjectPtr self, ScriptingArrayPtr samples, int32_t channel)
{
    AudioSource& source = Self<AudioSource>(self);
    if (samples == nullptr)
        RaiseArgumentNullException("samples");
    source.GetOutputData(ManagedFloats(samples), int32_t(ScriptingArrayLength(samples)), channel);
}
} // namespace

// ---- Script-made clips -------------------------------------------------------------------------------

ScriptingMethodPtr ManagedPCMReaderMethod()
{
    FindManagedAudioMethods();
    return gMethods.pcmReader;
}

ScriptingMethodPtr ManagedPCMSetPositionMethod()
{
    FindManagedAudioMethods();
    return gMethods.pcmSetPosition;
}

// Lets the script fill an array from the manager's buffer cache and copies the samples out once
// the managed call has succeeded.
bool InvokeScriptPCMReader(AudioClip& clip, float* samples, uint32_t count)
{
    const AudioClipLegacyData* legacy = clip.GetLegacyData();
    AudioManager* manager = FindAudioManager();
    if (legacy == nullptr || legacy->pcmReaderMethod == nullptr || manager == nullptr)
        return false;
    // The calling thread must be attached before it touches managed arrays or methods. Declared
    // before the lock, the scope is also destroyed after it, so the mutex is already free when the
    // attachment ends.
    ScriptingThreadAttachScope attach(legacy->scriptingDomain);
    ScriptAudioBuffers& buffers = manager->GetScriptBufferCache();
    // Held until the copy is finished: the array belongs to the cache, and another thread's reader
    // could otherwise overwrite the samples before they are copied.
    std::lock_guard<std::mutex> guard(buffers.readerMutex);
    ScriptingArrayPtr array = buffers.ReaderArray(count);
    // The null test must come first, because InvokeOnClip would take a null array as a request to
    // pass the position.
    if (array == nullptr || !InvokeOnClip(clip, legacy->pcmReaderMethod, array, 0))
        return false;
    std::memcpy(samples, ManagedFloats(array), size_t(count) * sizeof(float));
    return true;
}

void InvokeScriptPCMSetPosition(AudioClip& clip, uint32_t position)
{
    const AudioClipLegacyData* legacy = clip.GetLegacyData();
    if (legacy == nullptr || legacy->pcmSetPositionMethod == nullptr)
        return;
    ScriptingThreadAttachScope attach(legacy->scriptingDomain);
    // The null array selects the integer argument in InvokeOnClip. The result is dropped, so a
    // script that throws here does not affect the caller.
    InvokeOnClip(clip, legacy->pcmSetPositionMethod, nullptr, int32_t(position));
}

// Binds each managed call name to its function above. Nothing is looked up in the managed classes
// here; that waits until a method is first wanted.
void RegisterAudioInternalCalls()
{
    namespace Clip = RovedEngine::AudioClipCalls;
    namespace Source = RovedEngine::AudioSourceCalls;
    RegisterInternalCall(Clip::get_length, &AudioClip_get_length);
    RegisterInternalCall(Clip::get_samples, &AudioClip_get_samples);
    RegisterInternalCall(Clip::get_channels, &AudioClip_get_channels);
    RegisterInternalCall(Clip::get_frequency, &AudioClip_get_frequency);
    RegisterInternalCall(Clip::get_loadState, &AudioClip_get_loadState);
    RegisterInternalCall(Clip::GetData, &AudioClip_GetData);
    RegisterInternalCall(Clip::SetData, &AudioClip_SetData);
    RegisterInternalCall(Clip::Construct_Internal, &AudioClip_Construct_Internal);
    RegisterInternalCall(Clip::Init_Internal, &AudioClip_Init_Internal);
    RegisterInternalCall(Source::get_volume, &AudioSource_get_volume);
    RegisterInternalCall(Source::set_volume, &AudioSource_set_volume);
    RegisterInternalCall(Source::get_pitch, &AudioSource_get_pitch);
    RegisterInternalCall(Source::set_pitch, &AudioSource_set_pitch);
    RegisterInternalCall(Source::get_clip, &AudioSource_get_clip);
    RegisterInternalCall(Source::set_clip, &AudioSource_set_clip);
    RegisterInternalCall(Source::Play, &AudioSource_Play);
    RegisterInternalCall(Source::Stop, &AudioSource_Stop);
    RegisterInternalCall(Source::get_isPlaying, &AudioSource_get_isPlaying);
    RegisterInternalCall(Source::PlayOneShot, &AudioSource_PlayOneShot);
    RegisterInternalCall(Source::set_spatialBlend, &AudioSource_set_spatialBlend);
    RegisterInternalCall(Source::set_loop, &AudioSource_set_loop);
    RegisterInternalCall(Source::set_playOnAwake, &AudioSource_set_playOnAwake);
    RegisterInternalCall(Source::GetOutputDataHelper, &AudioSource_GetOutputDataHelper);
    AudioManager::SetConfigurationChangedScriptHook(&NotifyScriptsOfConfigurationChange);
}
