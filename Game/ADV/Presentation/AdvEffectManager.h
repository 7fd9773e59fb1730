#pragma once

// The tweens the scenario plays on scene objects. A command's effect data names
// its target (by kind and name), the tween request and how the scenario waits
// for it: wait kind 0 holds the command, 2 holds the page, others hold nothing.
// The manager keeps every running effect until it completes. Animating stands
// behind the presentation sink: a played effect is reported there and runs for
// its tween's delay and time (a second when the request names no time; an
// endless loop until the page clears it).

#include "Game/ADV/Data/TweenerData.h"
#include "Managed/Engine/MonoBehaviour.h"

namespace Zurad
{
enum class AdvEffectTargetType : int32_t
{
    // A graphic object of that name, else a child of that name under the UI manager.
    Default = 0,
    Camera = 1,
    Graphics = 2,
    MessageWindow = 3,
};
std::span<const System::EnumMember> EnumMembers(AdvEffectTargetType);
void Describe(ri2var::ClassBuilder<AdvEffectTargetType>& c);

enum class AdvEffectWaitType : int32_t
{
    Wait = 0,
    NoWait = 1,
    PageWait = 2,
};
std::span<const System::EnumMember> EnumMembers(AdvEffectWaitType);
void Describe(ri2var::ClassBuilder<AdvEffectWaitType>& c);

struct AdvEffectData : System::Object
{
    AdvEffectTargetType _targetType;
    String* _targetName;
    AdvEffectWaitType _waitType;
    TweenerData* _tweenData;

    static constexpr float kDefaultTweenTime = 1.0f;

    void Ctor(AdvEffectTargetType targetType, String* targetName, AdvEffectWaitType waitType, TweenerData* tweenData);
    AdvEffectTargetType get_TargetType() { return _targetType; }
    String* get_TargetName() { return _targetName; }
    AdvEffectWaitType get_WaitType() { return _waitType; }
    void set_WaitType(AdvEffectWaitType type) { _waitType = type; }
    TweenerData* get_TweenData() { return _tweenData; }
    // Seconds from the start to the end of the tween; negative for an endless loop.
    float get_Duration();

    static void Describe(ri2var::ClassBuilder<AdvEffectData>& c);
};

// One effect being played and the time it has run.
struct AdvRunningEffect : System::Object
{
    AdvEffectData* _data;
    float _elapsed;

    void Ctor(AdvEffectData* data) { _data = data; }
    AdvEffectData* get_Data() { return _data; }
    bool get_IsEnd();
    static void Describe(ri2var::ClassBuilder<AdvRunningEffect>& c);
};

using AdvRunningEffectList = System::Collections::Generic::List<AdvRunningEffect*>;

struct AdvEffectManager : RovedEngine::MonoBehaviour
{
    AdvRunningEffectList* _runningEffects;

    void Ctor();
    // Reports the effect and keeps it running until its time is up.
    void Play(AdvEffectData* data);
    // False for an effect that does not hold its command; else true while a
    // running effect still holds the scenario.
    bool IsWaiting(AdvEffectData* data);
    // True while an effect that holds the page runs.
    bool IsPageWaiting();
    int32_t get_RunningCount() { return _runningEffects->get_Count(); }
    // Advances the running effects by the frame's time and drops finished ones.
    void Update();
    // Stops every effect at once.
    void Clear() { _runningEffects->Clear(); }

    static void Describe(ri2var::ClassBuilder<AdvEffectManager>& c);

private:
    void Step(float deltaTime);
};
} // namespace Zurad
