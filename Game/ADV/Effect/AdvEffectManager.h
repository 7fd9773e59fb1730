#pragma once

// The timed effects scenario commands play on the scene: a tween of a graphic
// object, a layer, a part of the UI or the camera. A command hands its effect
// request to the manager, which resolves the target, adds a tween player to it
// and keeps the request until the player is gone. The request's wait mode says
// what it holds while it plays: 0 its command, 1 the page end, 2 both. An
// endless tween and a stop request keep playing (a save slot keeps the endless
// ones) but hold nothing: nothing would ever release them.

#include "Game/ADV/Data/TweenerData.h"
#include "Game/ADV/Engine/AdvEngineManagers.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"

namespace Zurad
{
struct AdvEffectManager;
struct AdvEngine;
struct AdvTweenPlayer;

enum class AdvEffectTargetType : int32_t
{
    // A graphic object of that name, else a layer, else a child of the UI manager.
    Default = 0,
    Camera = 1,
    Graphics = 2,
    MessageWindow = 3,
};
std::span<const System::EnumMember> EnumMembers(AdvEffectTargetType);
void Describe(ri2var::ClassBuilder<AdvEffectTargetType>& c);

// 0 holds the command, 1 holds the page end (the command goes on), 2 holds both.
enum class AdvEffectWaitType : int32_t
{
    Wait = 0,
    NoWait = 1,
    PageWait = 2,
};
std::span<const System::EnumMember> EnumMembers(AdvEffectWaitType);
void Describe(ri2var::ClassBuilder<AdvEffectWaitType>& c);

// One effect request of a scenario command: its target, wait mode and, while it
// plays, the manager it reports its end to. What it plays is its kind's OnStart.
struct AdvEffectData : System::Object
{
    AdvEffectTargetType _targetType;
    String* _targetName;
    AdvEffectWaitType _waitType;
    bool _isPlaying;
    // An endless tween or a stop request: it plays on but holds nothing.
    bool _isHoldFree;
    AdvEffectManager* _manager;

    void Ctor(AdvEffectTargetType targetType, String* targetName, AdvEffectWaitType waitType);
    AdvEffectTargetType get_TargetType() { return _targetType; }
    String* get_TargetName() { return _targetName; }
    AdvEffectWaitType get_WaitType() { return _waitType; }
    void set_WaitType(AdvEffectWaitType type) { _waitType = type; }
    bool get_IsPlaying() { return _isPlaying; }
    bool IsCommandWaiting();
    bool IsPageWaiting();

    // Remembers the manager, then starts the kind's effect.
    void Start(AdvEffectManager* manager);
    void Complete();

    // ---- Overridable (through CallVirtual) ----
    // A request with nothing to play ends at once.
    void OnStart(AdvEffectManager* manager);

    static void Describe(ri2var::ClassBuilder<AdvEffectData>& c);
};

// A tween of the target: one tween player added to it, the request ending when
// the player is gone.
struct AdvTweenEffectRequest : AdvEffectData
{
    TweenerData* _tweenData;

    void Ctor(AdvEffectTargetType targetType, String* targetName, AdvEffectWaitType waitType, TweenerData* tweenData);
    TweenerData* get_TweenData() { return _tweenData; }
    void OnStart(AdvEffectManager* manager);
    // The tween player's completion callback.
    void OnTweenComplete(AdvTweenPlayer* player);

    static void Describe(ri2var::ClassBuilder<AdvTweenEffectRequest>& c);
};

// A shake of the target's position: a tween request whose type is always
// "ShakePosition", from the shake argument text, ease and loop.
struct AdvShakeEffectRequest : AdvTweenEffectRequest
{
    static constexpr const char* kTweenType = "ShakePosition";

    void Ctor(AdvEffectTargetType targetType, String* targetName, AdvEffectWaitType waitType, String* arguments,
              String* ease, String* loop);

    static void Describe(ri2var::ClassBuilder<AdvShakeEffectRequest>& c);
};

using AdvEffectDataList = System::Collections::Generic::List<AdvEffectData*>;

struct AdvEffectManager : RovedEngine::MonoBehaviour
{
    AdvEngine* _engine;
    RovedEngine::GameObject* _cameraRoot;
    // Target kind 3: the engine's message window manager, cached at first use.
    RovedEngine::Component* _specialTarget;
    AdvEffectDataList* _runningEffects;

    void Ctor();
    void Play(AdvEffectData* data);
    void OnEffectComplete(AdvEffectData* data);
    // False for a request that does not hold its command; else true while a
    // running request holds commands.
    bool IsWaiting(AdvEffectData* data);
    bool IsPageWaiting();
    int32_t get_RunningCount() { return _runningEffects->get_Count(); }
    AdvEffectDataList* get_RunningEffects() { return _runningEffects; }
    RovedEngine::GameObject* FindTarget(AdvEffectData* data);
    AdvEngine* get_Engine();
    RovedEngine::GameObject* get_CameraRoot() { return _cameraRoot; }
    RovedEngine::Component* get_SpecialTarget();
    // Forgets every running request (their players play on with their objects).
    void Clear() { _runningEffects->Clear(); }

    static void Describe(ri2var::ClassBuilder<AdvEffectManager>& c);

private:
    RovedEngine::GameObject* FindByName(String* name);
    RovedEngine::GameObject* FindCameraRoot();
};
} // namespace Zurad
