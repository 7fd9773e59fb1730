/*
 * Enters the audio manager, the clip classes and the audio behaviours in the class registry, each
 * by its class ID and its registration function.
 */
#include "Runtime/Audio/RegisterAudioClasses.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ClassRegistry.h"

void RegisterRuntimeAudioClasses()
{
    RegisterClassCallback(AudioManager::kClassID, &AudioManager::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallback(SampleClip::kClassID, &SampleClip::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallback(AudioClip::kClassID, &AudioClip::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallback(AudioBehaviour::kClassID, &AudioBehaviour::RegisterClass, nullptr, nullptr, nullptr);
    // Of the classes here, the source and the listener also hand over a class initializer; the
    // source's is where it arranges to take up script filters added to its object.
    RegisterClassCallback(AudioSource::kClassID, &AudioSource::RegisterClass, &AudioSource::InitializeClass, nullptr,
                          nullptr);
    RegisterClassCallback(AudioListener::kClassID, &AudioListener::RegisterClass, &AudioListener::InitializeClass,
                          nullptr, nullptr);
}
