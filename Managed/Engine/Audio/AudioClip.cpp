#include "Managed/Engine/Audio/AudioClip.h"

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/Declare.h"

using namespace ri2var;

namespace RovedEngine
{
void Describe(ClassBuilder<AudioType>& c)
{
    c.Name("RovedEngine", "AudioType");
}

AudioClip* AudioClip::Create(System::String* name, int32_t lengthSamples, int32_t channels, int32_t frequency,
                             bool stream)
{
    return Create(name, lengthSamples, channels, frequency, stream, nullptr, nullptr);
}

AudioClip* AudioClip::Create(System::String* name, int32_t lengthSamples, int32_t channels, int32_t frequency,
                             bool stream, PCMReaderCallback* pcmreadercallback,
                             PCMSetPositionCallback* pcmsetpositioncallback)
{
    if (name == nullptr)
        Throw<System::NullReferenceException>();
    if (lengthSamples <= 0)
        Throw<System::ArgumentException>("Length of created clip must be larger than 0");
    if (channels <= 0)
        Throw<System::ArgumentException>("Number of channels in created clip must be greater than 0");
    if (frequency <= 0)
        Throw<System::ArgumentException>("Frequency in created clip must be greater than 0");
    AudioClip* clip = Construct_Internal();
    // The callbacks come first: a sample clip is read while it is initialised.
    if (pcmreadercallback != nullptr)
        clip->m_PCMReaderCallback = reinterpret_cast<PCMReaderCallback*>(
            System::Delegate::Combine(clip->m_PCMReaderCallback, pcmreadercallback));
    if (pcmsetpositioncallback != nullptr)
        clip->m_PCMSetPositionCallback = reinterpret_cast<PCMSetPositionCallback*>(
            System::Delegate::Combine(clip->m_PCMSetPositionCallback, pcmsetpositioncallback));
    clip->Init_Internal(name, lengthSamples, channels, frequency, stream);
    return clip;
}

void AudioClip::InvokePCMReaderCallback_Internal(Array<float>* data)
{
    if (m_PCMReaderCallback != nullptr)
        m_PCMReaderCallback->Invoke(data);
}

void AudioClip::InvokePCMSetPositionCallback_Internal(int32_t newPosition)
{
    if (m_PCMSetPositionCallback != nullptr)
        m_PCMSetPositionCallback->Invoke(newPosition);
}

void AudioClip::PCMReaderCallback::Describe(ClassBuilder<PCMReaderCallback>& c)
{
    c.Name("RovedEngine", "PCMReaderCallback")
        .Parent<System::MulticastDelegate>()
        .Sealed()
        .Method<&PCMReaderCallback::Invoke>("Invoke");
}

void AudioClip::PCMSetPositionCallback::Describe(ClassBuilder<PCMSetPositionCallback>& c)
{
    c.Name("RovedEngine", "PCMSetPositionCallback")
        .Parent<System::MulticastDelegate>()
        .Sealed()
        .Method<&PCMSetPositionCallback::Invoke>("Invoke");
}

void AudioClip::Describe(ClassBuilder<AudioClip>& c)
{
    using Self = AudioClip;
    c.Name("RovedEngine", "AudioClip")
        .Sealed()
        .Parent<Object>()
        .Nested<PCMReaderCallback>()
        .Nested<PCMSetPositionCallback>()
        .RI2VAR_FIELD(m_PCMReaderCallback, kFieldPrivate)
        .RI2VAR_FIELD(m_PCMSetPositionCallback, kFieldPrivate)
        .RI2VAR_METHOD(get_length)
        .RI2VAR_METHOD(get_samples)
        .RI2VAR_METHOD(get_channels)
        .RI2VAR_METHOD(get_frequency)
        .RI2VAR_METHOD(get_loadState)
        .RI2VAR_METHOD(GetData)
        .RI2VAR_METHOD(SetData)
        .RI2VAR_METHOD(Construct_Internal)
        .RI2VAR_METHOD(Init_Internal)
        .RI2VAR_OVERLOAD(Create, AudioClip*(System::String*, int32_t, int32_t, int32_t, bool))
        .RI2VAR_OVERLOAD(Create, AudioClip*(System::String*, int32_t, int32_t, int32_t, bool, PCMReaderCallback*,
                                             PCMSetPositionCallback*))
        .RI2VAR_METHOD(InvokePCMReaderCallback_Internal)
        .RI2VAR_METHOD(InvokePCMSetPositionCallback_Internal);
}

void AudioSettings::add_OnAudioConfigurationChanged(ConfigurationChangeCallback* value)
{
    OnAudioConfigurationChanged = reinterpret_cast<ConfigurationChangeCallback*>(
        System::Delegate::Combine(OnAudioConfigurationChanged, value));
}

void AudioSettings::remove_OnAudioConfigurationChanged(ConfigurationChangeCallback* value)
{
    OnAudioConfigurationChanged = reinterpret_cast<ConfigurationChangeCallback*>(
        System::Delegate::Remove(OnAudioConfigurationChanged, value));
}

void AudioSettings::InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
{
    if (ConfigurationChangeCallback* listeners = OnAudioConfigurationChanged)
        listeners->Invoke(deviceWasChanged);
}

void AudioSettings::ConfigurationChangeCallback::Describe(ClassBuilder<ConfigurationChangeCallback>& c)
{
    c.Name("RovedEngine", "ConfigurationChangeCallback")
        .Parent<System::MulticastDelegate>()
        .Sealed()
        .Method<&ConfigurationChangeCallback::Invoke>("Invoke");
}

void AudioSettings::Describe(ClassBuilder<AudioSettings>& c)
{
    using Self = AudioSettings;
    c.Name("RovedEngine", "AudioSettings")
        .Abstract()
        .Sealed()
        .Nested<ConfigurationChangeCallback>()
        .RI2VAR_STATIC_FIELD(OnAudioConfigurationChanged, kFieldPrivate)
        .RI2VAR_METHOD(add_OnAudioConfigurationChanged)
        .RI2VAR_METHOD(remove_OnAudioConfigurationChanged)
        .RI2VAR_METHOD(InvokeOnAudioConfigurationChanged);
}
} // namespace RovedEngine
