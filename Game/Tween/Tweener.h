#pragma once

// Zurad.Tweener: one script component per running tween, on the object it
// animates, with the library's static entry points. An entry point normalises an
// argument table (text keys to boxed values, TweenKeys.h), stores the tween's
// kind and mode and launches it: the table goes to the front of the registry and
// a new component is added, which finds the newest table naming its object when
// it wakes. The tween waits its delay, prepares its start and end values, steps
// once per frame (per fixed step with a rigid body), repeats, calls back by
// message and disposes itself.

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Coroutine.h"
#include "Game/Tween/TweenKeys.h"
#include "Game/Tween/TweenerDefaults.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"

namespace RovedEngine
{
struct AudioSource;
struct AudioClip;
struct Texture2D;
} // namespace RovedEngine

namespace Zurad
{
using ArgTable = System::Collections::Hashtable;
using TweenRegistry = System::Collections::Generic::List<ArgTable*>;
using RovedEngine::Color;
using RovedEngine::GameObject;
using RovedEngine::Vector2;
using RovedEngine::Vector3;

// The key's text as one managed string for the process (looked up every step, so
// made once).
template <const char* Text> System::String* Key()
{
    static System::String* text = ri2var::StringNew(Text); // static storage: seen by the collector
    return text;
}

// A uniform Catmull-Rom curve over control points (a copy of the given array).
struct TweenerSpline : System::Object
{
    ri2var::Array<Vector3>* points;

    void Ctor(ri2var::Array<Vector3>* controlPoints);
    Vector3 PointAt(float fraction) const;

    static void Describe(ri2var::ClassBuilder<TweenerSpline>& c);
};

struct Tweener : RovedEngine::MonoBehaviour
{
    using TweenApplyProc = void (Tweener::*)();

    // ---- Fields ----
    System::String* uid;
    System::String* kind;
    System::String* mode;
    int32_t easeId;
    float duration;
    float startDelay;
    TweenRepeat repeatMode;
    bool running;
    bool paused;
    System::String* label;
    float elapsed;
    float progress;
    float delayBegan;
    bool useLocal;
    bool isRepeat;
    bool backwards;
    bool resumePending;
    bool usePhysics;
    ArgTable* args;
    RovedEngine::Space coordSpace;
    TweenEaseProc easeProc;
    TweenApplyProc applyProc;
    RovedEngine::AudioSource* soundSource;
    ri2var::Array<Vector3>* vec3Slots;
    ri2var::Array<Vector2>* vec2Slots;
    // Rows of three: start, end, current.
    ri2var::Array<Color>* colorSlots;
    ri2var::Array<float>* floatSlots;
    ri2var::Array<RovedEngine::Rect>* rectSlots;
    TweenerSpline* spline;
    Vector3 beforeStep;
    Vector3 afterStep;
    TweenColorSlot colorSlot;
    float prevRealClock;
    bool useUnscaledClock;
    RovedEngine::Transform* cachedTransform;
    // Looked up once per step otherwise: which callbacks the table names (read at
    // wake-up; the library adds none later) and whether it holds a look target
    // (set when the preparation or a path step stores one).
    bool hasBeginCallback;
    bool hasStepCallback;
    bool hasEndCallback;
    bool hasAimTarget;

    static inline TweenRegistry* registry = nullptr; // static storage: seen by the collector
    static inline GameObject* overlay = nullptr;

    // Coroutine names (started and stopped by name).
    static constexpr const char kWaitDelay[] = "WaitDelay";
    static constexpr const char kRestartAfterDelay[] = "RestartAfterDelay";
    static constexpr const char kOverlayName[] = "Tweener Overlay";

    void Ctor(ArgTable* table);
    void Ctor() { MonoBehaviour::Ctor(); }

    // ---- Tables and launch ----
    static ArgTable* Hash(ri2var::Array<System::Object*>* pairs);
    template <typename... Values> static ArgTable* Hash(Values... values)
    {
        System::Object* items[] = {ToArgument(values)...};
        return Hash(ri2var::NewArrayCopy(items, sizeof...(Values)));
    }
    static ArgTable* NormalizeArguments(ArgTable* table);
    static void Launch(GameObject* target, ArgTable* table);
    void DisposeTween();
    static System::String* NewUid();
    static TweenRegistry* Registry();

    // ---- Engine messages ----
    void Awake();
    ri2var::Coroutine Start();
    void Update();
    void FixedUpdate();
    void LateUpdate();
    void OnEnable();
    void OnDisable() {}
    ri2var::Coroutine WaitDelay();
    ri2var::Coroutine RestartAfterDelay();
    void RestartDelayWait();

    // ---- Argument reading and eases ----
    void ReadArguments();
    // ---- The ease curves, in the order of TweenEase: (start, end, progress) to value ----
    static float EaseLinear(float start, float end, float t);
    static float EaseSpring(float start, float end, float t);
    static float EasePow2In(float start, float end, float t);
    static float EasePow2Out(float start, float end, float t);
    static float EasePow2InOut(float start, float end, float t);
    static float EasePow3In(float start, float end, float t);
    static float EasePow3Out(float start, float end, float t);
    static float EasePow3InOut(float start, float end, float t);
    static float EasePow4In(float start, float end, float t);
    static float EasePow4Out(float start, float end, float t);
    static float EasePow4InOut(float start, float end, float t);
    static float EasePow5In(float start, float end, float t);
    static float EasePow5Out(float start, float end, float t);
    static float EasePow5InOut(float start, float end, float t);
    static float EaseSineIn(float start, float end, float t);
    static float EaseSineOut(float start, float end, float t);
    static float EaseSineInOut(float start, float end, float t);
    static float EaseExpIn(float start, float end, float t);
    static float EaseExpOut(float start, float end, float t);
    static float EaseExpInOut(float start, float end, float t);
    static float EaseCircleIn(float start, float end, float t);
    static float EaseCircleOut(float start, float end, float t);
    static float EaseCircleInOut(float start, float end, float t);
    static float EaseBounceIn(float start, float end, float t);
    static float EaseBounceOut(float start, float end, float t);
    static float EaseBounceInOut(float start, float end, float t);
    static float EaseOvershootIn(float start, float end, float t);
    static float EaseOvershootOut(float start, float end, float t);
    static float EaseOvershootInOut(float start, float end, float t);
    static float EaseWobbleIn(float start, float end, float t);
    static float EaseWobbleOut(float start, float end, float t);
    static float EaseWobbleInOut(float start, float end, float t);
    // The decaying oscillation of jolts: 0 at t 0 and 1, first zero crossing at 0.15.
    static float JoltCurve(float amplitude, float t);
    void SelectEase();
    static float WrapAngleLerp(float start, float end, float t);

    // ---- Preparation ----
    void PrepareTargets();

    // ---- Transform entry points ----
    static void TravelToward(GameObject* target, ArgTable* table);
    static void TravelToward(GameObject* target, Vector3 position, float seconds);
    static void TravelBack(GameObject* target, ArgTable* table);
    static void TravelBack(GameObject* target, Vector3 position, float seconds);
    static void TravelOffset(GameObject* target, ArgTable* table);
    static void TravelOffset(GameObject* target, Vector3 amount, float seconds);
    static void TravelRelative(GameObject* target, ArgTable* table);
    static void TravelRelative(GameObject* target, Vector3 amount, float seconds);
    static void ResizeToward(GameObject* target, ArgTable* table);
    static void ResizeToward(GameObject* target, Vector3 scale, float seconds);
    static void ResizeBack(GameObject* target, ArgTable* table);
    static void ResizeBack(GameObject* target, Vector3 scale, float seconds);
    static void ResizeOffset(GameObject* target, ArgTable* table);
    static void ResizeOffset(GameObject* target, Vector3 amount, float seconds);
    static void ResizeRelative(GameObject* target, ArgTable* table);
    static void ResizeRelative(GameObject* target, Vector3 amount, float seconds);
    static void SpinToward(GameObject* target, ArgTable* table);
    static void SpinToward(GameObject* target, Vector3 angles, float seconds);
    static void SpinBack(GameObject* target, ArgTable* table);
    static void SpinBack(GameObject* target, Vector3 angles, float seconds);
    static void SpinOffset(GameObject* target, ArgTable* table);
    static void SpinOffset(GameObject* target, Vector3 amount, float seconds);
    static void SpinRelative(GameObject* target, ArgTable* table);
    static void SpinRelative(GameObject* target, Vector3 amount, float seconds);
    static void AimToward(GameObject* target, ArgTable* table);
    static void AimToward(GameObject* target, Vector3 point, float seconds);
    static void AimBack(GameObject* target, ArgTable* table);
    static void AimBack(GameObject* target, Vector3 point, float seconds);
    static void JoltLocation(GameObject* target, ArgTable* table);
    static void JoltLocation(GameObject* target, Vector3 amount, float seconds);
    static void JoltAngles(GameObject* target, ArgTable* table);
    static void JoltAngles(GameObject* target, Vector3 amount, float seconds);
    static void JoltScaling(GameObject* target, ArgTable* table);
    static void JoltScaling(GameObject* target, Vector3 amount, float seconds);
    static void TremorLocation(GameObject* target, ArgTable* table);
    static void TremorLocation(GameObject* target, Vector3 amount, float seconds);
    static void TremorAngles(GameObject* target, ArgTable* table);
    static void TremorAngles(GameObject* target, Vector3 amount, float seconds);
    static void TremorScaling(GameObject* target, ArgTable* table);
    static void TremorScaling(GameObject* target, Vector3 amount, float seconds);
    static void WarmUp(GameObject* target);

    // ---- Colour, sound, value and clip-shot entry points ----
    static void TintBack(GameObject* target, ArgTable* table);
    static void TintBack(GameObject* target, Color color, float seconds);
    static void TintToward(GameObject* target, ArgTable* table);
    static void TintToward(GameObject* target, Color color, float seconds);
    static void FadeBack(GameObject* target, ArgTable* table) { TintBack(target, table); }
    static void FadeBack(GameObject* target, float alpha, float seconds);
    static void FadeToward(GameObject* target, ArgTable* table) { TintToward(target, table); }
    static void FadeToward(GameObject* target, float alpha, float seconds);
    static void OverlayFadeBack(ArgTable* table);
    static void OverlayFadeBack(float alpha, float seconds);
    static void OverlayFadeToward(ArgTable* table);
    static void OverlayFadeToward(float alpha, float seconds);
    static void SweepValue(GameObject* target, ArgTable* table);
    static void SoundBack(GameObject* target, ArgTable* table);
    static void SoundBack(GameObject* target, float volume, float pitch, float seconds);
    static void SoundToward(GameObject* target, ArgTable* table);
    static void SoundToward(GameObject* target, float volume, float pitch, float seconds);
    static void PlayClipShot(GameObject* target, ArgTable* table);
    static void PlayClipShot(GameObject* target, RovedEngine::AudioClip* clip, float delay);

    // ---- Paths ----
    static ri2var::Array<Vector3>* BuildControlPoints(ri2var::Array<Vector3>* path);
    static Vector3 SplinePoint(ri2var::Array<Vector3>* controlPoints, float fraction);
    static float PathLength(ri2var::Array<Vector3>* path);
    static float PathLength(ri2var::Array<RovedEngine::Transform*>* path);
    static Vector3 PathPoint(ri2var::Array<Vector3>* path, float fraction);
    static Vector3 PathPoint(ri2var::Array<RovedEngine::Transform*>* path, float fraction);
    static void PlaceOnPath(GameObject* target, ri2var::Array<Vector3>* path, float fraction);
    static void PlaceOnPath(RovedEngine::Transform* target, ri2var::Array<Vector3>* path, float fraction);
    static void PlaceOnPath(GameObject* target, ri2var::Array<RovedEngine::Transform*>* path, float fraction);
    static void PlaceOnPath(RovedEngine::Transform* target, ri2var::Array<RovedEngine::Transform*>* path,
                            float fraction);
    static ri2var::Array<Vector3>* PositionsOf(ri2var::Array<RovedEngine::Transform*>* path);

    // ---- Drawing paths as gizmo lines (shown in an editor's scene view only) ----
    // Straight segments between the points, or the spline through them, in the
    // colour (white by default); nothing for an empty array. The Gizmos forms are
    // the same calls; the Handles forms draw nothing and log an error per segment.
    using TransformPath = ri2var::Array<RovedEngine::Transform*>;
    static void DrawPolyline(ri2var::Array<Vector3>* points, Color color = TweenerDefaults::drawColor);
    static void DrawPolyline(TransformPath* points, Color color = TweenerDefaults::drawColor);
    static void DrawPolylineGizmos(ri2var::Array<Vector3>* points, Color color = TweenerDefaults::drawColor);
    static void DrawPolylineGizmos(TransformPath* points, Color color = TweenerDefaults::drawColor);
    static void DrawPolylineHandles(ri2var::Array<Vector3>* points, Color color = TweenerDefaults::drawColor);
    static void DrawPolylineHandles(TransformPath* points, Color color = TweenerDefaults::drawColor);
    static void DrawSplinePath(ri2var::Array<Vector3>* path, Color color = TweenerDefaults::drawColor);
    static void DrawSplinePath(TransformPath* path, Color color = TweenerDefaults::drawColor);
    static void DrawSplinePathGizmos(ri2var::Array<Vector3>* path, Color color = TweenerDefaults::drawColor);
    static void DrawSplinePathGizmos(TransformPath* path, Color color = TweenerDefaults::drawColor);
    static void DrawSplinePathHandles(ri2var::Array<Vector3>* path, Color color = TweenerDefaults::drawColor);
    static void DrawSplinePathHandles(TransformPath* path, Color color = TweenerDefaults::drawColor);

    // ---- Control calls ----
    static void Stop();
    static void Stop(GameObject* target);
    static void Stop(GameObject* target, bool withChildren);
    static void Stop(System::String* kindPrefix);
    static void Stop(GameObject* target, System::String* kindPrefix);
    static void Stop(GameObject* target, System::String* kindPrefix, bool withChildren);
    static void StopByLabel(System::String* label);
    static void StopByLabel(GameObject* target, System::String* label);
    static void StopByLabel(GameObject* target, System::String* label, bool withChildren);
    static void Freeze();
    static void Freeze(GameObject* target);
    static void Freeze(GameObject* target, bool withChildren);
    static void Freeze(System::String* kindPrefix);
    static void Freeze(GameObject* target, System::String* kindPrefix);
    static void Freeze(GameObject* target, System::String* kindPrefix, bool withChildren);
    static void Thaw();
    static void Thaw(GameObject* target);
    static void Thaw(GameObject* target, bool withChildren);
    static void Thaw(System::String* kindPrefix);
    static void Thaw(GameObject* target, System::String* kindPrefix);
    static void Thaw(GameObject* target, System::String* kindPrefix, bool withChildren);
    static int32_t Tally();
    static int32_t Tally(System::String* kindPrefix);
    static int32_t Tally(GameObject* target);
    static int32_t Tally(GameObject* target, System::String* kindPrefix);

    // ---- Follow calls ----
    static void TintFollow(GameObject* target, ArgTable* table);
    static void TintFollow(GameObject* target, Color color, float seconds);
    static void FadeFollow(GameObject* target, ArgTable* table);
    static void FadeFollow(GameObject* target, float alpha, float seconds);
    static void SpinFollow(GameObject* target, ArgTable* table);
    static void SpinFollow(GameObject* target, Vector3 angles, float seconds);
    static void ResizeFollow(GameObject* target, ArgTable* table);
    static void ResizeFollow(GameObject* target, Vector3 scale, float seconds);
    static void TravelFollow(GameObject* target, ArgTable* table);
    static void TravelFollow(GameObject* target, Vector3 position, float seconds);
    static void SoundFollow(GameObject* target, ArgTable* table);
    static void SoundFollow(GameObject* target, float volume, float pitch, float seconds);
    static void AimFollow(GameObject* target, ArgTable* table);
    static void AimFollow(GameObject* target, Vector3 point, float seconds);
    static float FloatFollowStep(float current, float target, float speed);
    static Vector2 Vector2FollowStep(Vector2 current, Vector2 target, float speed);
    static Vector3 Vector3FollowStep(Vector3 current, Vector3 target, float speed);
    static RovedEngine::Rect RectFollowStep(RovedEngine::Rect current, RovedEngine::Rect target, float speed);
    // The smoothing time of a follow call's table.
    static float FollowSmoothing(ArgTable* table);

    // ---- Overlay fade object ----
    static GameObject* CreateOverlay(RovedEngine::Texture2D* texture, int32_t depth);
    static GameObject* CreateOverlay(RovedEngine::Texture2D* texture);
    static GameObject* CreateOverlay();
    static void SwapOverlayTexture(RovedEngine::Texture2D* texture);
    static void SetOverlayDepth(int32_t depth);
    static void RemoveOverlay();
    static RovedEngine::Texture2D* MakeScreenTexture(Color color);

    static void Describe(ri2var::ClassBuilder<Tweener>& c);

    // A plain value as the table holds it (boxed; objects as they are).
    static System::Object* ToArgument(System::Object* value) { return value; }
    static System::Object* ToArgument(const char* text) { return ri2var::StringNew(text); }
    template <typename T> static System::Object* ToArgument(T* value)
    {
        return reinterpret_cast<System::Object*>(value);
    }
    template <typename T>
    requires(!std::is_pointer_v<T>) static System::Object* ToArgument(const T& value) { return ri2var::Box(value); }

    // ---- Steps (also used by the tests' tools) ----
    void BeginTween();
    void StepTween();
    void AdvanceClock();
    void FinishTween();
    void RepeatTween();
    void FireCallback(System::String* callbackKey);
    void ResolveConflicts();
    // Pause and resume of this component.
    void PauseTween();
    void ResumeTween();

private:
    // ---- Preparers ----
    void PrepareFloatValue();
    void PrepareVector2Value();
    void PrepareVector3Value();
    void PrepareColorValue();
    void PrepareRectValue();
    void PrepareTint();
    void PrepareSoundLevel();
    void PrepareClipShot();
    void PrepareTravelToward();
    void PreparePathTravel();
    void PrepareTravelRelative();
    void PrepareResizeToward();
    void PrepareResizeRelative();
    void PrepareResizeOffset();
    void PrepareSpinToward();
    void PrepareSpinOffset();
    void PrepareSpinRelative();
    void PrepareTremorLocation();
    void PrepareTremorScaling();
    void PrepareTremorAngles();
    void PrepareJoltLocation();
    void PrepareJoltAngles();
    void PrepareJoltScaling();
    void PrepareAim();
    // duration = |distance| / unitspersec when the table holds a usable speed.
    void ApplySpeed(float distance);
    // [1] from the amount: delta, or the present axis keys (added, multiplied or set).
    void AmountInto(Vector3& value, float (*combine)(float current, float part));
    // The turned angles kept on the named axis only (x, y or z key text); the
    // other axes from before. Another text keeps all three.
    static Vector3 KeepAxis(System::String* axis, Vector3 turned, Vector3 before);

    // ---- Apply procedures ----
    void StepFloatValue();
    void StepVector2Value();
    void StepVector3Value();
    void StepColorValue();
    void StepRectValue();
    void StepTint();
    void StepSoundLevel();
    void StepClipShot() {}
    // The begin step of a clip shot: its source plays the clip once.
    void PlayClipShotSound();
    void StepPathTravel();
    void StepTravelToward();
    void StepTravelRelative();
    void StepResize();
    void StepAim();
    void StepSpinToward();
    void StepSpinRelative();
    void StepJoltLocation();
    void StepJoltAngles();
    void StepJoltScaling();
    void StepTremorLocation();
    void StepTremorAngles();
    void StepTremorScaling();
    Vector3 EaseVector(Vector3 start, Vector3 end) const;
    Color EaseColor(Color start, Color end) const;
    void WriteTint(int32_t column);
    void WritePosition(Vector3 position);
    void NotePoseBefore(bool rotation);
    Vector3 HoldAngles(Vector3 held);
    void ReleaseAngles(Vector3 own);
    void TranslateByIncrement(Vector3 heldAngles);
    void HandOffPosition();
    void HandOffRotation();
    Vector3 JoltOffsets(Vector3 amplitude, Vector3 current) const;
    Vector3 TremorOffsets(Vector3 range) const;
};
} // namespace Zurad
