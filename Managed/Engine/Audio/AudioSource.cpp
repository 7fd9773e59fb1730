#include "Managed/Engine/Audio/AudioSource.h"

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Managed/Engine/Transform/Transform.h"

#include <algorithm>

using namespace ri2var;

namespace RovedEngine
{
void AudioSource::PlayClipAtPosition(AudioClip* clip, Vector3 position)
{
    PlayClipAtPosition(clip, position, 1.0f);
}

void AudioSource::PlayClipAtPosition(AudioClip* clip, Vector3 position, float volume)
{
    // Checked before anything is made: a null clip leaves no playing object behind.
    if (Object::op_Equality(clip, nullptr))
        Throw<System::NullReferenceException>();
    GameObject* gameObject = New<GameObject>(StringNew("One shot audio"));
    gameObject->get_transform()->set_position(position);
    AudioSource* source = gameObject->AddComponent<AudioSource>();
    source->set_clip(clip);
    source->set_spatialBlend(1.0f);
    source->set_volume(volume);
    source->Play();
    Object::Destroy(gameObject, clip->get_length() * std::max(Time::get_timeScale(), 0.01f));
}

void AudioSource::Describe(ClassBuilder<AudioSource>& c)
{
    using Self = AudioSource;
    c.Name("RovedEngine", "AudioSource")
        .Parent<Behaviour>()
        .Sealed()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_volume)
        .RI2VAR_METHOD(set_volume)
        .RI2VAR_METHOD(get_pitch)
        .RI2VAR_METHOD(set_pitch)
        .RI2VAR_METHOD(get_clip)
        .RI2VAR_METHOD(set_clip)
        .RI2VAR_OVERLOAD(Play, void(uint64_t))
        .RI2VAR_OVERLOAD(Play, void())
        .RI2VAR_METHOD(Stop)
        .RI2VAR_METHOD(get_isPlaying)
        .RI2VAR_OVERLOAD(PlayOneShot, void(AudioClip*, float))
        .RI2VAR_OVERLOAD(PlayOneShot, void(AudioClip*))
        .RI2VAR_METHOD(set_spatialBlend)
        .RI2VAR_METHOD(set_loop)
        .RI2VAR_METHOD(set_playOnAwake)
        .RI2VAR_METHOD(GetOutputDataHelper)
        .RI2VAR_METHOD(GetOutputData)
        .RI2VAR_OVERLOAD(PlayClipAtPosition, void(AudioClip*, Vector3))
        .RI2VAR_OVERLOAD(PlayClipAtPosition, void(AudioClip*, Vector3, float));
}
} // namespace RovedEngine
