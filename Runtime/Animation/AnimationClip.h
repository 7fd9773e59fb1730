#pragma once

// A stored animation clip of the legacy animation path: its playback settings,
// its events in time order and six kinds of curves over the engine's keyframed
// curves (rotation, Euler, position and scale curves of transforms, float curves
// of any field and object-reference curves). The states that play the clip stay
// listed with it, and the installed clip-users callback hears of every change.

#include "Runtime/Animation/AnimationAssetUsers.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/Math/AnimationCurve.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ClassID
{
inline constexpr int32_t AnimationClip = 74;
}

class AnimationState;
class AnimationClip;
class MonoScript;
namespace vuzezuz
{
struct ClipConstant;
}

// ---- Events ----

// One point in clip time at which playback calls a named script method.
struct AnimationEvent
{
    float time = 0.0f;
    std::string functionName;
    std::string stringParameter;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;
    // Set only while the event is dispatched.
    AnimationState* state = nullptr;
    const void* stateInfo = nullptr;
    const void* clipInfo = nullptr;

    static const char* GetTypeString() { return "AnimationEvent"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// ---- Curves ----

// The stored form of one key (the engine curve keeps its own copy).
template <typename T> struct StoredKeyframe
{
    float time = 0.0f;
    T value{};
    T inSlope{};
    T outSlope{};

    static const char* GetTypeString() { return "Keyframe"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The fields every curve shares: where its value goes. The hash is the legacy
// binder's key hash, computed once (0: not yet).
struct CurveDestination
{
    std::string path;
    std::string attribute;
    int32_t classID = 0;
    PPtr<MonoScript> script;
    mutable uint32_t hash = 0;
};

// The name a float curve is bound by: "path/attribute", or the attribute alone.
std::string GetCurveBindingName(const CurveDestination& curve);

// What a float curve drives on a transform: one component of its local position,
// Euler angles (degrees), scale or rotation ("m_LocalPosition.y",
// "localEulerAngles.z", "m_LocalRotation.w" ...); kNone for any other curve.
enum class TransformCurveKind : int8_t
{
    kNone = -1,
    kPosition,
    kEuler,
    kScale,
    kQuaternion,
};
TransformCurveKind ParseTransformCurve(const CurveDestination& curve, int32_t& component);
// 4 for a rotation, 3 for the vectors.
inline int32_t TransformCurveComponentCount(TransformCurveKind kind)
{
    return kind == TransformCurveKind::kQuaternion ? 4 : 3;
}

template <typename T> struct TypedCurve : CurveDestination
{
    AnimationCurveTpl<T> curve;

    // At least one key, and finite first and last key times.
    bool IsValid() const;
};

using QuaternionCurve = TypedCurve<Quaternionf>;
using Vector3Curve = TypedCurve<Vector3f>;
using FloatCurve = TypedCurve<float>;

struct PPtrKeyframe
{
    float time = 0.0f;
    PPtr<Object> value;

    static const char* GetTypeString() { return "PPtrKeyframe"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct PPtrCurve : CurveDestination
{
    std::vector<PPtrKeyframe> keys;
};

// Called with the clip when it changed and with null when it is being destroyed
// (then the clip's user list is passed too).
using ClipUsersCallback = void (*)(AnimationClip* clip, std::vector<AnimationState*>& users);
void SetClipUsersCallback(ClipUsersCallback callback);

// ---- The clip ----

class AnimationClip : public NamedObject
{
    ROVED_DECLARE_OBJECT_CLASS(AnimationClip, NamedObject, ClassID::AnimationClip)
    ROVED_DECLARE_TRANSFER()
public:
    AnimationClip(MemoryLabel label, ObjectCreationMode mode);
    ~AnimationClip() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void CleanupBeforeDelete() override;

    bool IsLegacy() const { return m_Legacy; }
    void SetLegacy(bool legacy) { m_Legacy = legacy; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    // A looping clip whose pose is blended over each cycle so that its end meets
    // its start (the Animator's playback; the legacy path ignores it).
    bool GetLoopPoseBlend() const { return m_LoopPoseBlend; }
    void SetLoopPoseBlend(bool blend);

    const std::vector<AnimationEvent>& GetEvents() const { return m_Events; }
    std::vector<AnimationEvent>& GetEventsForFiring() { return m_Events; }
    // Keeps the events sorted by time.
    void AddEvent(const AnimationEvent& event);

    std::vector<QuaternionCurve>& GetRotationCurves() { return m_RotationCurves; }
    std::vector<Vector3Curve>& GetEulerCurves() { return m_EulerCurves; }
    std::vector<Vector3Curve>& GetPositionCurves() { return m_PositionCurves; }
    std::vector<Vector3Curve>& GetScaleCurves() { return m_ScaleCurves; }
    std::vector<FloatCurve>& GetFloatCurves() { return m_FloatCurves; }
    std::vector<PPtrCurve>& GetPPtrCurves() { return m_PPtrCurves; }

    void AddRotationCurve(const char* path, const AnimationCurveQuat& curve);
    void AddEulerCurve(const char* path, const AnimationCurveVec3& curve);
    void AddPositionCurve(const char* path, const AnimationCurveVec3& curve);
    void AddScaleCurve(const char* path, const AnimationCurveVec3& curve);
    void AddFloatCurve(const char* path, int32_t classID, const char* attribute, const AnimationCurve& curve,
                       int32_t scriptInstanceID = 0);

    // The time range cache: (+infinity, −infinity) while not computed.
    float* GetRangeCache() { return m_CachedRange; }
    // The clip's length: the end of its range minus its start.
    float GetLength();
    bool IsLooping() const { return m_WrapMode == 2 || m_WrapMode == 4; }

    // The compiled Animator clip once GetClipConstant made it; null before, and
    // always for a legacy clip (the legacy path evaluates the curves themselves).
    const vuzezuz::ClipConstant* GetCompiledClip() const { return m_ClipConstant; }
    // The compiled float curves of a non-legacy clip (null for a legacy clip, or
    // curves that cannot be compiled): made on first use, dropped on change.
    const vuzezuz::ClipConstant* GetClipConstant();
    // Grows whenever the constant is dropped: a holder of (clip, version) knows
    // whether what it made for the constant still fits.
    uint32_t GetClipConstantVersion() const { return m_ClipConstantVersion; }
    // Grows whenever any clip's constant is dropped (a clip changed or went): a
    // bind walk that skips unchanged graphs binds them all again after it grew.
    static uint32_t GetClipConstantDropCount();
    // Per float curve, its curve index in the clip constant (after GetClipConstant);
    // -1 for a second curve on a transform component already driven. The
    // components of one transform value take adjacent indices (x first), those
    // the clip lacks standing in as constants for the binding to fill.
    const std::vector<int32_t>& GetClipCurveIndices() const { return m_ClipCurveIndices; }

    // The states that play this clip.
    std::vector<AnimationState*>& GetUsers() { return m_Users; }
    // The Animators binding the clip outside a controller: they hear
    // "OnDidModifyMotion" on a change and "OnDidDeleteMotion" before it goes.
    AnimationAssetUsers& GetAnimatorUsers() { return m_AnimatorUsers; }
    void AddUser(AnimationState* state);
    void RemoveUser(AnimationState* state);
    // Forgets the range and tells the users (after curves or events changed).
    void NotifyChanged();

private:
    bool m_Legacy = true;
    int32_t m_WrapMode = 0;
    float m_SampleRate = 60.0f;
    bool m_LoopPoseBlend = false;
    std::vector<QuaternionCurve> m_RotationCurves;
    std::vector<Vector3Curve> m_EulerCurves;
    std::vector<Vector3Curve> m_PositionCurves;
    std::vector<Vector3Curve> m_ScaleCurves;
    std::vector<FloatCurve> m_FloatCurves;
    std::vector<PPtrCurve> m_PPtrCurves;
    std::vector<AnimationEvent> m_Events;
    float m_CachedRange[2];
    std::vector<AnimationState*> m_Users;
    AnimationAssetUsers m_AnimatorUsers;
    vuzezuz::ClipConstant* m_ClipConstant = nullptr;
    std::vector<int32_t> m_ClipCurveIndices;
    bool m_ClipConstantFailed = false; // until the next change
    uint32_t m_ClipConstantVersion = 0;
    void DropClipConstant();
    void ForgetUsers();
};
