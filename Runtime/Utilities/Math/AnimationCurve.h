#pragma once

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>
#include <utility>

// Keyframed curves: float values, and the Vector3 and quaternion variants that
// evaluate one cubic per component. Segments are cubic Hermite splines between
// neighbouring keys.
template <typename T> struct KeyframeTpl
{
    float time = 0.0f;
    T value{};
    T inSlope{};
    T outSlope{};

    KeyframeTpl() = default;
    KeyframeTpl(float keyTime, const T& keyValue) : time(keyTime), value(keyValue) {}
};

enum CurveWrapMode : int32_t
{
    kCurveWrapPingPong = 0,
    kCurveWrapRepeat = 1, // also any unknown value
    kCurveWrapClamp = 2,
};

// The cubic of one segment: value = d + u·(c + u·(b + u·a)) with u = t − time,
// valid for time ≤ t < timeEnd. Per value component.
template <typename T> struct CurveSegmentCache
{
    int32_t index;
    float time;
    float timeEnd;
    T a, b, c, d;

    CurveSegmentCache() { Reset(); }
    // Index 0 and start time +infinity: no time falls inside.
    void Reset();
};

// Curves are evaluated many times per frame at slowly moving times, so each keeps
// the cubic of the segment it last evaluated and tries the next few segments
// before searching. The caches are written during evaluation: a curve must not be
// evaluated from two threads at once.
template <typename T> class AnimationCurveTpl
{
public:
    using Keyframe = KeyframeTpl<T>;

    AnimationCurveTpl() : m_Curve(kMemAnimation) {}
    // Keys in memory of the given label.
    explicit AnimationCurveTpl(MemoryLabel keyLabel) : m_Curve(keyLabel) {}

    // With the wrap modes before the first and after the last key.
    T Evaluate(float t);
    // Holds the end values outside the keys.
    T EvaluateClamp(float t);
    // Evaluates the wrapped time without touching the cache.
    T EvaluateWithoutCache(float t) const;
    float WrapTime(float t) const;
    // (first key time, last key time); (+infinity, −infinity) without keys.
    std::pair<float, float> GetRange() const;

    // The index of the new key, or −1 when a key already has that time.
    int AddKey(const Keyframe& key);
    // Removes the keys [first, last).
    void RemoveKeys(int first, int last);
    // Replaces all keys (sorted by time).
    void Assign(const Keyframe* begin, const Keyframe* end);
    void DropNonFiniteKeys();
    // Orders the keys by time; keys of equal time may change places.
    void SortKeysByTime();
    void ScaleTime(float factor);
    void ResetEvaluationCache();

    // The cubic of the segment from key lhs to key rhs, shifted by offset in time;
    // clip compilation stores these cubics as they are.
    void CalculateCacheData(CurveSegmentCache<T>& cache, int lhs, int rhs, float offset) const;

    int GetKeyCount() const { return int(m_Curve.size()); }
    const Keyframe& GetKey(int index) const { return m_Curve[size_t(index)]; }

    int32_t GetPreInfinity() const { return m_PreInfinity; }
    int32_t GetPostInfinity() const { return m_PostInfinity; }
    void SetPreInfinity(int32_t mode) { m_PreInfinity = mode; }
    void SetPostInfinity(int32_t mode) { m_PostInfinity = mode; }
    int32_t GetRotationOrder() const { return m_RotationOrder; }
    void SetRotationOrder(int32_t order) { m_RotationOrder = order; }

private:
    std::pair<int, int> FindSegment(int cacheIndex, float t) const;
    float RepeatTime(float t, float begin, float end) const;

    CurveSegmentCache<T> m_Cache;
    CurveSegmentCache<T> m_ClampCache;
    dynamic_array<Keyframe> m_Curve;
    int32_t m_PreInfinity = kCurveWrapClamp;
    int32_t m_PostInfinity = kCurveWrapClamp;
    int32_t m_RotationOrder = 0;
};

using Keyframe = KeyframeTpl<float>;
using AnimationCurve = AnimationCurveTpl<float>;
using AnimationCurveVec3 = AnimationCurveTpl<Vector3f>;
using AnimationCurveQuat = AnimationCurveTpl<Quaternionf>;

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
