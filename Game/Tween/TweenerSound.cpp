/*
 * Tweens the volume and pitch of an audio source and plays single clips. The entry points
 * normalize an argument table and hand it to LaunchAs with a kind; on the launched component
 * PrepareSoundLevel fills the slots that StepSoundLevel blends, while PrepareClipShot readies the
 * source for PlayClipShotSound. Each slot holds volume in x and pitch in y. SoundFollow launches
 * nothing and moves the source directly by one damped step per call.
 */
#include "Game/Tween/TweenArgs.h"
#include "Managed/Engine/Audio/AudioClip.h"
#include "Managed/Engine/Audio/AudioSource.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Math/Mathf.h"

using namespace ri2var;
using RovedEngine::AudioClip;
using RovedEngine::AudioSource;
using System::String;

// Sound tweens: the volume and pitch of an audio source, and one clip played once
// (a clip shot), with their follow call.

namespace Zurad
{
using namespace TweenArgs;
using namespace TweenKeys;

namespace TweenerSoundDetail
{
// The source under the table's source key, else the object's own, else null.
AudioSource* SourceOf(GameObject* target, ArgTable* table)
{
    if (Has(table, Key<kSoundSource>()))
        return Cast<AudioSource>(Get(table, Key<kSoundSource>()));
    return target->GetComponent<AudioSource>().Get();
}

ArgTable* LevelTable(float volume, float pitch, float seconds)
{
    ArgTable* table = TableOf(kLoudness, Box(volume), seconds);
    Write(table, Key<kTone>(), pitch);
    return table;
}
} // namespace TweenerSoundDetail

using namespace TweenerSoundDetail;

// ---- Entry points ----

void Tweener::SoundBack(GameObject* target, ArgTable* table)
{
    table = NormalizeArguments(table);
    AudioSource* source = SourceOf(target, table);
    if (!RovedEngine::Object::op_Implicit(source))
    {
        LogError("Tweener: a sound tween needs an AudioSource; nothing is started.");
        return;
    }
    const float volume = source->get_volume();
    const float pitch = source->get_pitch();
    // Swaps the roles of source and table. With a source at volume 0.8 and a table asking for 0.2,
    // the source jumps to 0.2 and the table receives 0.8, so an ordinary toward tween leads back
    // to where the sound was.
    source->set_volume(Has(table, Key<kLoudness>()) ? Read<float>(table, Key<kLoudness>()) : volume);
    source->set_pitch(Has(table, Key<kTone>()) ? Read<float>(table, Key<kTone>()) : pitch);
    Write(table, Key<kLoudness>(), volume);
    Write(table, Key<kTone>(), pitch);
    AddSoftEase(table);
    LaunchAs(target, table, Key<kKindSoundLevel>(), Key<kModeToward>());
}

void Tweener::SoundBack(GameObject* target, float volume, float pitch, float seconds)
{
    SoundBack(target, LevelTable(volume, pitch, seconds));
}

void Tweener::SoundToward(GameObject* target, ArgTable* table)
{
    table = NormalizeArguments(table);
    // Adds an ease only where the table names none.
    AddSoftEase(table);
    LaunchAs(target, table, Key<kKindSoundLevel>(), Key<kModeToward>());
}

void Tweener::SoundToward(GameObject* target, float volume, float pitch, float seconds)
{
    SoundToward(target, LevelTable(volume, pitch, seconds));
}

void Tweener::PlayClipShot(GameObject* target, ArgTable* table)
{
    // The null mode leaves any mode already in the table as it is.
    LaunchAs(target, NormalizeArguments(table), Key<kKindClipShot>(), nullptr);
}

void Tweener::PlayClipShot(GameObject* target, AudioClip* clip, float delay)
{
    ArgTable* table = New<ArgTable>();
    Set(table, Key<kSoundClip>(), reinterpret_cast<System::Object*>(clip));
    Write(table, Key<kStartDelay>(), delay);
    PlayClipShot(target, table);
}

// ---- Preparation and steps ----

void Tweener::PrepareSoundLevel()
{
    vec2Slots = NewArray<Vector2>(3);
    AudioSource* source = SourceOf(get_gameObject().Get(), args);
    if (!RovedEngine::Object::op_Implicit(source))
    {
        LogError("Tweener: a sound tween needs an AudioSource; the tween ends.");
        DisposeTween();
        return;
    }
    soundSource = source;
    Vector2* slots = vec2Slots->Data();
    // Slot 0 is the start, slot 1 the end and slot 2 the current value. Start and end begin equal,
    // so a part missing from the table stays still: a source at (0.5, 1) with only a volume of 0.9
    // in the table runs to (0.9, 1).
    slots[0] = slots[1] = Vector2{source->get_volume(), source->get_pitch()};
    if (Has(args, Key<kLoudness>()))
        slots[1].x = Read<float>(args, Key<kLoudness>());
    if (Has(args, Key<kTone>()))
        slots[1].y = Read<float>(args, Key<kTone>());
}

void Tweener::PrepareClipShot()
{
    GameObject* self = get_gameObject().Get();
    AudioSource* source = SourceOf(self, args);
    if (!RovedEngine::Object::op_Implicit(source))
    {
        // Unlike a level tween, a clip shot makes its own source when there is none, and that
        // source stays on the object. Play on awake is turned off, since PlayClipShotSound does
        // the playing.
        source = self->AddComponent<AudioSource>();
        source->set_playOnAwake(false);
    }
    soundSource = source;
    auto* clip = Has(args, Key<kSoundClip>()) ? Cast<AudioClip>(Get(args, Key<kSoundClip>())) : nullptr;
    source->set_clip(clip);
    if (Has(args, Key<kTone>()))
        source->set_pitch(Read<float>(args, Key<kTone>()));
    if (Has(args, Key<kLoudness>()))
        source->set_volume(Read<float>(args, Key<kLoudness>()));
    // No clip (or one of no length) gives no duration.
    const float pitch = source->get_pitch();
    // Replaces the duration read from the table. A clip of 3 seconds at pitch 1.5 lasts 2 seconds;
    // the pitch is read after the table's value is set, and the test for zero avoids the division.
    duration = RovedEngine::Object::op_Implicit(clip) && pitch != 0.0f ? clip->get_length() / pitch : 0.0f;
}

void Tweener::PlayClipShotSound()
{
    if (RovedEngine::Object::op_Implicit(soundSource))
        soundSource->PlayOneShot(soundSource->get_clip(), 1.0f);
}

void Tweener::StepSoundLevel()
{
    Vector2* slots = vec2Slots->Data();
    slots[2] = Vector2{easeProc(slots[0].x, slots[1].x, progress), easeProc(slots[0].y, slots[1].y, progress)};
    soundSource->set_volume(slots[2].x);
    soundSource->set_pitch(slots[2].y);
    // Writes the stored end values themselves, free of any rounding in the curve. FinishTween
    // makes progress exactly 1 at the end of a forward run; a backward run ends at 0 and keeps the
    // eased result.
    if (progress == 1.0f)
    {
        soundSource->set_volume(slots[1].x);
        soundSource->set_pitch(slots[1].y);
    }
}

// ---- Follow ----

void Tweener::SoundFollow(GameObject* target, ArgTable* table)
{
    NormalizeArguments(table);
    float smoothing = FollowSmoothing(table);
    AudioSource* source = SourceOf(target, table);
    if (!RovedEngine::Object::op_Implicit(source))
    {
        LogError("Tweener: a sound follow needs an AudioSource; nothing changes.");
        return;
    }
    float volume = source->get_volume();
    float pitch = source->get_pitch();
    // A part missing from the table takes the current value as its goal.
    float goalVolume = Has(table, Key<kLoudness>()) ? Read<float>(table, Key<kLoudness>()) : volume;
    float goalPitch = Has(table, Key<kTone>()) ? Read<float>(table, Key<kTone>()) : pitch;
    float velocity = 0.0f;
    source->set_volume(RovedEngine::Mathf::SmoothDampAngle(volume, goalVolume, velocity, smoothing));
    // The damping writes to velocity, so it is cleared to keep the volume's speed out of the
    // pitch.
    velocity = 0.0f;
    source->set_pitch(RovedEngine::Mathf::SmoothDampAngle(pitch, goalPitch, velocity, smoothing));
}

void Tweener::SoundFollow(GameObject* target, float volume, float pitch, float seconds)
{
    SoundFollow(target, LevelTable(volume, pitch, seconds));
}
} // namespace Zurad
