#pragma once

// A short typing sound while a page's text is revealed: at most once per time
// interval or once per a number of shown characters, with the speaking
// character's sound (or the default one).

#include "External/ManagedRuntime/Text.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/File/AdvAudio.h"

#include <span>

namespace Zurad
{
struct AdvEngine;

enum class AdvTextSoundPlayType : int32_t
{
    Time = 0,
    Count = 1,
};
std::span<const System::EnumMember> EnumMembers(AdvTextSoundPlayType);
void Describe(ri2var::ClassBuilder<AdvTextSoundPlayType>& c);

struct AdvTextSoundInfo : System::Object
{
    String* _key;
    IAdvAudioClip* _sound;

    void Ctor(String* key, IAdvAudioClip* sound)
    {
        _key = key;
        _sound = sound;
    }
    String* get_Key() { return _key; }
    IAdvAudioClip* get_Sound() { return _sound; }
    static void Describe(ri2var::ClassBuilder<AdvTextSoundInfo>& c);
};

using AdvTextSoundInfoList = System::Collections::Generic::List<AdvTextSoundInfo*>;

struct AdvTextSound : RovedEngine::MonoBehaviour
{
    using PlayType = AdvTextSoundPlayType; // the managed nested enumeration
    bool _disable;
    AdvEngine* _engine;
    AdvTextSoundPlayType _type;
    IAdvAudioClip* _defaultSound;
    AdvTextSoundInfoList* _soundInfoList;
    int32_t _intervalCount;
    float _intervalTime;
    float _lastTime;
    int32_t _lastLength;

    void Ctor();
    bool get_Disable() { return _disable; }
    void set_Disable(bool value) { _disable = value; }
    // The scene's engine, looked up on first use.
    AdvEngine* get_Engine();
    void set_Type(AdvTextSoundPlayType type) { _type = type; }
    void set_DefaultSound(IAdvAudioClip* sound) { _defaultSound = sound; }
    AdvTextSoundInfoList* get_SoundInfoList() { return _soundInfoList; }
    void set_IntervalCount(int32_t count) { _intervalCount = count; }
    void set_IntervalTime(float seconds) { _intervalTime = seconds; }

    // Listens to the page controller found under the engine.
    void Start();
    void OnBeginPage(AdvPageController* page);
    void OnUpdatePageText(AdvPageController* page);
    bool CheckPlay(AdvPageController* page);
    IAdvAudioClip* GetSound(AdvPageController* page);

    static void Describe(ri2var::ClassBuilder<AdvTextSound>& c);
};
} // namespace Zurad
