/*
 * Keeps an animation clip's curves and events, moves them to and from storage, and compiles the
 * float curves into the constant used for playback. Storage goes through plain stored structs,
 * which are turned back into engine curves on reading. The Add methods, SetLoopPoseBlend and
 * AwakeAfterLoad all end in NotifyChanged, which first drops the compiled constant and the cached
 * time range and then tells the users. GetClipConstant compiles on demand and keeps its result, or
 * the fact that it failed, until the next drop. Playing states are held as plain pointers and are
 * detached before the clip goes away.
 */
#include "Runtime/Animation/AnimationClip.h"

#include "Runtime/Animation/AnimationState.h"

#include "Runtime/Animation/vuzezuz/clip/ClipCompiler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

ROVED_IMPLEMENT_OBJECT_CLASS(AnimationClip, "AnimationClip", false)

namespace
{
// Stays null until SetClipUsersCallback installs something, so NotifyChanged tests it before each
// call.
ClipUsersCallback gClipUsersCallback = nullptr;

// The stored form of one curve: its destination and its keys. The engine curve
// is rebuilt from the keys on read (sorted, non-finite keys dropped).
template <typename T> struct StoredCurve
{
    std::string path;
    std::string attribute;
    int32_t classID = 0;
    PPtr<MonoScript> script;
    std::vector<StoredKeyframe<T>> keys;

    static const char* GetTypeString() { return "AnimationClipCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(path, "path");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
        transfer.Transfer(keys, "m_Curve");
    }
};

struct StoredPPtrCurve
{
    std::string path;
    std::string attribute;
    int32_t classID = 0;
    PPtr<MonoScript> script;
    std::vector<PPtrKeyframe> keys;

    static const char* GetTypeString() { return "PPtrCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(path, "path");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
        // The keys are stored under "curve" here but under "m_Curve" in StoredCurve. The two names
        // belong to different stored layouts and cannot be exchanged.
        transfer.Transfer(keys, "curve");
    }
};

void CopyDestination(const CurveDestination& from, CurveDestination& to)
{
    to.path = from.path;
    to.attribute = from.attribute;
    to.classID = from.classID;
    to.script = from.script;
    // A list resized on reading keeps its old elements, so a hash from an earlier destination
    // could survive here. Clearing it keeps it from being taken for the hash of the new path.
    to.hash = 0;
}

template <typename T> void CopyDestinationToStored(const CurveDestination& from, StoredCurve<T>& to)
{
    to.path = from.path;
    to.attribute = from.attribute;
    to.classID = from.classID;
    to.script = from.script;
}

// Carries over the time, value and two slopes of each key, and nothing else of it. StoredToCurve
// is the reverse and must be kept in step.
template <typename T> void CurveToStored(const TypedCurve<T>& curve, StoredCurve<T>& stored)
{
    CopyDestinationToStored(curve, stored);
    stored.keys.resize(size_t(curve.curve.GetKeyCount()));
    for (int i = 0; i < curve.curve.GetKeyCount(); ++i)
    {
        const KeyframeTpl<T>& key = curve.curve.GetKey(i);
        stored.keys[size_t(i)] = StoredKeyframe<T>{key.time, key.value, key.inSlope, key.outSlope};
    }
}

template <typename T> void StoredToCurve(const StoredCurve<T>& stored, TypedCurve<T>& curve)
{
    CurveDestination destination;
    destination.path = stored.path;
    destination.attribute = stored.attribute;
    destination.classID = stored.classID;
    destination.script = stored.script;
    CopyDestination(destination, curve);
    dynamic_array<KeyframeTpl<T>> keys(kMemTempAlloc);
    keys.reserve(stored.keys.size());
    for (const StoredKeyframe<T>& key : stored.keys)
    {
        KeyframeTpl<T> copy(key.time, key.value);
        copy.inSlope = key.inSlope;
        copy.outSlope = key.outSlope;
        keys.push_back(copy);
    }
    curve.curve.Assign(keys.begin(), keys.end());
    // Has to come before the sort: a NaN time compares false with everything and would leave the
    // order undefined.
    curve.curve.DropNonFiniteKeys();
    curve.curve.SortKeysByTime();
}

// Walks one curve list through its stored form.
template <class TransferFunction, typename T>
void TransferCurves(TransferFunction& transfer, std::vector<TypedCurve<T>>& curves, const char* name)
{
    std::vector<StoredCurve<T>> stored;
    // Remapping passes are not reading either, so they too start from a filled copy of the clip's
    // curves.
    if constexpr (!TransferFunction::kIsReading)
    {
        stored.resize(curves.size());
        for (size_t i = 0; i < curves.size(); ++i)
            CurveToStored(curves[i], stored[i]);
    }
    // On false the clip's own list is left exactly as it was, not emptied.
    if (!TransferReportingPresence(transfer, stored, name, 0))
        return;
    // Remapping may change the script references, but only in the stored copy, so the result must
    // be copied back or it would be lost. That round trip also filters and sorts the keys again.
    if constexpr (TransferFunction::kIsReading || TransferFunction::kIsRemapping)
    {
        curves.resize(stored.size());
        for (size_t i = 0; i < stored.size(); ++i)
            StoredToCurve(stored[i], curves[i]);
    }
}

// Follows the same steps as TransferCurves, but the keys are already in their stored type and are
// copied as they are, without filtering or sorting.
template <class TransferFunction>
void TransferPPtrCurves(TransferFunction& transfer, std::vector<PPtrCurve>& curves, const char* name)
{
    std::vector<StoredPPtrCurve> stored;
    if constexpr (!TransferFunction::kIsReading)
    {
        stored.resize(curves.size());
        for (size_t i = 0; i < curves.size(); ++i)
        {
            stored[i].path = curves[i].path;
            stored[i].attribute = curves[i].attribute;
            stored[i].classID = curves[i].classID;
            stored[i].script = curves[i].script;
            stored[i].keys = curves[i].keys;
        }
    }
    if (!TransferReportingPresence(transfer, stored, name, 0))
        return;
    if constexpr (TransferFunction::kIsReading || TransferFunction::kIsRemapping)
    {
        curves.resize(stored.size());
        for (size_t i = 0; i < stored.size(); ++i)
        {
            CurveDestination destination;
            destination.path = stored[i].path;
            destination.attribute = stored[i].attribute;
            destination.classID = stored[i].classID;
            destination.script = stored[i].script;
            CopyDestination(destination, curves[i]);
            curves[i].keys = stored[i].keys;
        }
    }
}
} // namespace

void SetClipUsersCallback(ClipUsersCallback callback)
{
    gClipUsersCallback = callback;
}

// ---- Stored forms ----

template <class TransferFunction> void AnimationEvent::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(time, "time");
    transfer.Transfer(functionName, "functionName");
    // The stored name differs from the member's. Renaming it would change the stored format, not
    // just this code.
    transfer.Transfer(stringParameter, "data");
    transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
    transfer.Transfer(floatParameter, "floatParameter");
    transfer.Transfer(intParameter, "intParameter");
    transfer.Transfer(messageOptions, "messageOptions");
}

template <typename T> template <class TransferFunction> void StoredKeyframe<T>::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(time, "time");
    transfer.Transfer(value, "value");
    transfer.Transfer(inSlope, "inSlope");
    transfer.Transfer(outSlope, "outSlope");
}

template <class TransferFunction> void PPtrKeyframe::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(time, "time");
    transfer.Transfer(value, "value");
}

// Looks at the first and last key only, which is enough to find an infinite time when the keys are
// sorted. The count is tested first because an empty curve has no key 0 or -1 to read.
template <typename T> bool TypedCurve<T>::IsValid() const
{
    const int count = curve.GetKeyCount();
    return count > 0 && std::isfinite(curve.GetKey(0).time) && std::isfinite(curve.GetKey(count - 1).time);
}

// IsValid is defined in this source file, so other files can link to it only for the types
// instantiated here.
template struct TypedCurve<Quaternionf>;
template struct TypedCurve<Vector3f>;
template struct TypedCurve<float>;

template <class TransferFunction> void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Legacy, "m_Legacy");
    transfer.Align();
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    TransferCurves(transfer, m_RotationCurves, "m_RotationCurves");
    TransferCurves(transfer, m_EulerCurves, "m_EulerCurves");
    TransferCurves(transfer, m_PositionCurves, "m_PositionCurves");
    TransferCurves(transfer, m_ScaleCurves, "m_ScaleCurves");
    TransferCurves(transfer, m_FloatCurves, "m_FloatCurves");
    TransferPPtrCurves(transfer, m_PPtrCurves, "m_PPtrCurves");
    transfer.Transfer(m_Events, "m_Events");
    TransferReportingPresence(transfer, m_LoopPoseBlend, "m_LoopPoseBlend", 0);
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
    {
        // Playback relies on the order, and bad data must not make the range NaN.
        std::erase_if(m_Events, [](const AnimationEvent& event) { return !std::isfinite(event.time); });
        // NaN times were removed above because this comparison cannot order them. The stable sort
        // keeps events of equal time in stored order, which matches how AddEvent places them.
        std::stable_sort(m_Events.begin(), m_Events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        // The rate must be finite and above zero: 0, -30 and NaN all become 60, while 24 is kept.
        if (!std::isfinite(m_SampleRate) || m_SampleRate <= 0.0f)
            m_SampleRate = 60.0f;
        // A start above the stop marks the range as not yet worked out. It is also the neutral
        // beginning for a minimum and maximum taken over key times.
        m_CachedRange[0] = std::numeric_limits<float>::infinity();
        m_CachedRange[1] = -std::numeric_limits<float>::infinity();
    }
}

ROVED_IMPLEMENT_TRANSFER(AnimationClip)

// ---- Life cycle ----

AnimationClip::AnimationClip(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    m_CachedRange[0] = std::numeric_limits<float>::infinity();
    m_CachedRange[1] = -std::numeric_limits<float>::infinity();
}

AnimationClip::~AnimationClip()
{
    // Destroying the constant needs the allocator that made it, so it cannot be left to the
    // member's own destruction. ForgetUsers finds an empty list if CleanupBeforeDelete has already
    // run, and otherwise detaches the states here.
    DropClipConstant();
    ForgetUsers();
}

void AnimationClip::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // Loading replaces the curves without telling anyone, so a constant compiled from the earlier
    // contents is dropped at this point.
    NotifyChanged();
}

void AnimationClip::CleanupBeforeDelete()
{
    // Sent while the clip is still whole, before the states are detached and the base class cleans
    // up.
    m_AnimatorUsers.Notify(kOnDidDeleteMotion);
    ForgetUsers();
    Super::CleanupBeforeDelete();
}

// The states playing a clip that goes away must not keep its address, whether or
// not the animation module has installed its change notification: the tools that
// write clips and animations run without it and delete their objects in any order.
void AnimationClip::ForgetUsers()
{
    std::vector<AnimationState*> users;
    // The list is moved out before it is walked. A state that calls RemoveUser from OnClipChanged
    // then changes the emptied member and not the vector under the loop.
    users.swap(m_Users);
    for (AnimationState* state : users)
        state->OnClipChanged(nullptr);
}

void AnimationClip::SetLoopPoseBlend(bool blend)
{
    // Setting the same value again costs nothing: the constant stays and no user is told.
    if (blend == m_LoopPoseBlend)
        return;
    m_LoopPoseBlend = blend;
    // The compiled constant carries the setting: it and its bindings are rebuilt.
    NotifyChanged();
}

void AnimationClip::NotifyChanged()
{
    // The caches are dropped before anyone is told, so a listener that asks for the constant or
    // the length at once gets the new contents. Pointers returned earlier by GetClipConstant are
    // dead from here on.
    DropClipConstant();
    m_CachedRange[0] = std::numeric_limits<float>::infinity();
    m_CachedRange[1] = -std::numeric_limits<float>::infinity();
    if (gClipUsersCallback != nullptr && !m_Users.empty())
        gClipUsersCallback(this, m_Users);
    m_AnimatorUsers.Notify(kOnDidModifyMotion);
}

void AnimationClip::AddUser(AnimationState* state)
{
    // A state is listed at most once however often it is added, so it gets one notice per change.
    // The clip does not own it; the state has to be removed before it is destroyed.
    if (std::find(m_Users.begin(), m_Users.end(), state) == m_Users.end())
        m_Users.push_back(state);
}

void AnimationClip::RemoveUser(AnimationState* state)
{
    std::erase(m_Users, state);
}

// ---- Contents ----

void AnimationClip::AddEvent(const AnimationEvent& event)
{
    // Finds the first event later than the new one, so equal times keep the order of adding. With
    // events at 0.5, 1 and 1, a new one at 1 goes to index 3.
    auto at = std::upper_bound(m_Events.begin(), m_Events.end(), event.time,
                               [](float time, const AnimationEvent& e) { return time < e.time; });
    m_Events.insert(at, event);
    NotifyChanged();
}

namespace
{
template <typename T>
void AppendCurve(std::vector<TypedCurve<T>>& curves, const char* path, int32_t classID, const char* attribute,
                 const AnimationCurveTpl<T>& curve, int32_t script)
{
    // Always appends, without looking for a curve with the same destination. For transform
    // components GroupTransformCurves later keeps the first one. Path and attribute must not be
    // null, as they are assigned to strings.
    TypedCurve<T>& added = curves.emplace_back();
    added.path = path;
    added.attribute = attribute;
    added.classID = classID;
    added.script = PPtr<MonoScript>(script);
    added.curve = curve;
}
} // namespace

void AnimationClip::AddRotationCurve(const char* path, const AnimationCurveQuat& curve)
{
    // Kept as one quaternion curve in its own list. GetClipConstant compiles m_FloatCurves alone,
    // so rotations meant for the constant are added as component curves through AddFloatCurve.
    AppendCurve(m_RotationCurves, path, ClassID::Transform, "m_LocalRotation", curve, 0);
    NotifyChanged();
}

void AnimationClip::AddEulerCurve(const char* path, const AnimationCurveVec3& curve)
{
    AppendCurve(m_EulerCurves, path, ClassID::Transform, "m_LocalEuler", curve, 0);
    NotifyChanged();
}

void AnimationClip::AddPositionCurve(const char* path, const AnimationCurveVec3& curve)
{
    AppendCurve(m_PositionCurves, path, ClassID::Transform, "m_LocalPosition", curve, 0);
    NotifyChanged();
}

void AnimationClip::AddScaleCurve(const char* path, const AnimationCurveVec3& curve)
{
    AppendCurve(m_ScaleCurves, path, ClassID::Transform, "m_LocalScale", curve, 0);
    NotifyChanged();
}

void AnimationClip::AddFloatCurve(const char* path, int32_t classID, const char* attribute,
                                  const AnimationCurve& curve, int32_t scriptInstanceID)
{
    AppendCurve(m_FloatCurves, path, classID, attribute, curve, scriptInstanceID);
    NotifyChanged();
}

// ---- Compiled curves ----

std::string GetCurveBindingName(const CurveDestination& curve)
{
    // A path "Hips/Spine" with attribute "m_LocalPosition.x" gives "Hips/Spine/m_LocalPosition.x";
    // without a path the attribute stands alone. The class is not part of the name, so it does not
    // tell two classes apart.
    return curve.path.empty() ? curve.attribute : curve.path + "/" + curve.attribute;
}

namespace
{
vuzezuz::memory::VuzezuzAllocator& ClipConstantAllocator()
{
    // Created on first use and shared by all clips. CompileClip and DestroyClipConstant must both
    // be given this one, since memory has to return to the allocator it came from.
    static vuzezuz::memory::VuzezuzAllocator allocator(kMemAnimation);
    return allocator;
}
} // namespace

// Splits an attribute into a value name and a component letter. The component may be written even
// when the result is kNone, so callers should use it only for the other kinds.
TransformCurveKind ParseTransformCurve(const CurveDestination& curve, int32_t& component)
{
    // Class 0, meaning none was given, is accepted as a transform.
    if (curve.classID != 0 && curve.classID != ClassID::Transform)
        return TransformCurveKind::kNone;
    std::string attribute = curve.attribute;
    if (attribute.rfind("m_", 0) == 0)
        attribute = attribute.substr(2);
    const size_t dot = attribute.rfind('.');
    // Exactly one character must follow the last dot: in "LocalPosition.x" the dot is at 13 and
    // the size is 15. The npos test comes first because npos + 2 wraps round to 1 and would match
    // a one-letter attribute.
    if (dot == std::string::npos || dot + 2 != attribute.size())
        return TransformCurveKind::kNone;
    const char letter = attribute[dot + 1];
    const std::string name = attribute.substr(0, dot);
    const bool rotation = name == "LocalRotation" || name == "localRotation";
    if (letter == 'w' && rotation)
    {
        component = 3;
        return TransformCurveKind::kQuaternion;
    }
    // Also turns away w on anything but a rotation, because 'w' sorts just below 'x'.
    if (letter < 'x' || letter > 'z')
        return TransformCurveKind::kNone;
    component = letter - 'x';
    if (rotation)
        return TransformCurveKind::kQuaternion;
    if (name == "LocalPosition" || name == "localPosition")
        return TransformCurveKind::kPosition;
    // These spellings give one kind, so curves using different ones on the same path end up in the
    // same group.
    if (name == "LocalEulerAngles" || name == "localEulerAngles" || name == "localEulerAnglesRaw" ||
        name == "LocalEulerAnglesHint")
        return TransformCurveKind::kEuler;
    if (name == "LocalScale" || name == "localScale")
        return TransformCurveKind::kScale;
    return TransformCurveKind::kNone;
}

namespace
{
// One compiled curve: a float curve of the clip, or a stand-in constant for a
// component of a transform value that the clip does not drive.
struct CompiledSource
{
    // Index into the clip's float curves; -1 means that standIn supplies the value.
    int32_t floatCurve = -1;
    // Holds the component count on the first entry of a transform group. The group's other
    // entries, and ungrouped curves, keep 1.
    uint32_t groupSize = 1;
    float standIn = 0.0f;
};

// The float curves in order, each transform value's components grouped where
// its first curve stands: x, y, z (and w), missing ones stood in for. A second
// curve on a component already driven is left out.
std::vector<CompiledSource> GroupTransformCurves(const std::vector<FloatCurve>& curves)
{
    std::vector<CompiledSource> sources;
    // Per (path, kind), the source index of the group's x.
    std::map<std::pair<std::string, TransformCurveKind>, size_t> groups;
    for (size_t i = 0; i < curves.size(); ++i)
    {
        int32_t component = 0;
        const TransformCurveKind kind = ParseTransformCurve(curves[i], component);
        if (kind == TransformCurveKind::kNone)
        {
            sources.push_back(CompiledSource{int32_t(i)});
            continue;
        }
        const auto [group, added] = groups.try_emplace({curves[i].path, kind}, sources.size());
        if (added)
        {
            const int32_t components = TransformCurveComponentCount(kind);
            for (int32_t c = 0; c < components; ++c)
            {
                // Missing components take the neutral value: 1 for scale and for w, 0 otherwise.
                // Zeros throughout would flatten the object or give a rotation of no length.
                const float standIn = kind == TransformCurveKind::kScale || c == 3 ? 1.0f : 0.0f;
                sources.push_back(CompiledSource{-1, 1, standIn});
            }
            sources[group->second].groupSize = uint32_t(components);
        }
        CompiledSource& slot = sources[group->second + size_t(component)];
        if (slot.floatCurve == -1)
            slot.floatCurve = int32_t(i);
    }
    return sources;
}
} // namespace

const vuzezuz::ClipConstant* AnimationClip::GetClipConstant()
{
    // Legacy clips are never compiled. A failure is remembered as well, so repeated calls do not
    // compile the same bad curves again; DropClipConstant clears it for another try.
    if (m_Legacy || m_ClipConstant != nullptr || m_ClipConstantFailed)
        return m_ClipConstant;
    const std::vector<CompiledSource> grouped = GroupTransformCurves(m_FloatCurves);
    // Both vectors get their full size up front because the sources point into their elements.
    // Growing them in the loop would leave those pointers dangling.
    std::vector<std::string> names(grouped.size());
    std::vector<AnimationCurve> standIns(grouped.size());
    std::vector<vuzezuz::ClipCurveSource> sources;
    for (size_t i = 0; i < grouped.size(); ++i)
    {
        const CompiledSource& source = grouped[i];
        if (source.floatCurve != -1)
        {
            names[i] = GetCurveBindingName(m_FloatCurves[size_t(source.floatCurve)]);
            sources.push_back(
                vuzezuz::ClipCurveSource{names[i].c_str(), &m_FloatCurves[size_t(source.floatCurve)].curve, source.groupSize});
            continue;
        }
        KeyframeTpl<float> key;
        key.value = source.standIn;
        standIns[i].Assign(&key, &key + 1);
        sources.push_back(vuzezuz::ClipCurveSource{"", &standIns[i], source.groupSize});
    }
    vuzezuz::ClipCompileSettings settings;
    const float* range = GetRangeCache();
    // Called for its effect on the cached range, which NotifyChanged may have reset. The bounds
    // must be read after it, or they could still be the infinities.
    GetLength();
    settings.startTime = range[0];
    settings.stopTime = range[1];
    settings.cyclic = IsLooping();
    settings.loopPoseBlend = m_LoopPoseBlend;
    uint64_t size = 0;
    std::vector<int32_t> globalIndices(sources.size(), -1);
    m_ClipConstant = vuzezuz::CompileClip(GetName(), sources.data(), uint32_t(sources.size()), settings,
                                          ClipConstantAllocator(), &size, globalIndices.data());
    m_ClipConstantFailed = m_ClipConstant == nullptr;
    // Maps each float curve to its index in the compiled clip; a curve left out as a duplicate
    // keeps -1. The loop above adds one source per grouped entry, so both lists share their
    // indices. In the example of GroupTransformCurves, curve 0 takes globalIndices[1].
    m_ClipCurveIndices.assign(m_FloatCurves.size(), -1);
    for (size_t i = 0; i < grouped.size(); ++i)
        if (grouped[i].floatCurve != -1)
            m_ClipCurveIndices[size_t(grouped[i].floatCurve)] = globalIndices[i];
    return m_ClipConstant;
}

namespace
{
std::atomic<uint32_t> gClipConstantDrops{0};
} // namespace

uint32_t AnimationClip::GetClipConstantDropCount()
{
    // Relaxed order is enough for a bare counter: it shows that some clip dropped its constant,
    // but does not order access to that clip's data.
    return gClipConstantDrops.load(std::memory_order_relaxed);
}

void AnimationClip::DropClipConstant()
{
    m_ClipConstantFailed = false;
    // The version and the global count move even when there was no constant to free, so code
    // comparing them also notices changes to a clip that was not compiled or failed to compile.
    ++m_ClipConstantVersion;
    gClipConstantDrops.fetch_add(1, std::memory_order_relaxed);
    if (m_ClipConstant == nullptr)
        return;
    vuzezuz::DestroyClipConstant(m_ClipConstant, ClipConstantAllocator());
    m_ClipConstant = nullptr;
    m_ClipCurveIndices.clear();
}
