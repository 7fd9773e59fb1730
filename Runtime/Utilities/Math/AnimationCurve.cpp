/*
 * Evaluates keyframed curves of floats, vectors and quaternions as cubic segments between
 * neighbouring keys. Evaluate and EvaluateClamp each keep their last segment as polynomial
 * coefficients with the time span they cover, so nearby samples skip the key search; on a miss
 * FindSegment locates the keys and CalculateCacheData refills the cache. EvaluateWithoutCache
 * wraps the time and computes the segment directly, storing nothing. The search needs keys in
 * rising time order, and the methods that change keys reset both caches, since a kept segment
 * would still follow the old curve.
 */
#include "Runtime/Utilities/Math/AnimationCurve.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// In CalculateCacheData shorter segments count as this long, which avoids a division by zero when
// two keys share a time.
constexpr float kMinimumSegmentLength = 0.0001f;
// The constant cache before the first key reaches this far back from the time
// that filled it.
constexpr float kClampCacheReach = 1000.0f;

// A value seen as its float components. A stepped tangent (+infinity) holds a
// component constant over its segment; quaternion components only make sense
// together, so there one stepped component holds all four.
template <typename T> struct CurveValue
{
    // The generic form reads T as packed floats through bit_cast, so it fits only types made up of
    // floats with no padding.
    static constexpr int kCount = int(sizeof(T) / sizeof(float));
    static constexpr bool kStepTogether = false;

    static std::array<float, kCount> Split(const T& value) { return std::bit_cast<std::array<float, kCount>>(value); }
    static T Join(const std::array<float, kCount>& components) { return std::bit_cast<T>(components); }
};

template <> struct CurveValue<Quaternionf>
{
    static constexpr int kCount = 4;
    static constexpr bool kStepTogether = true;

    static std::array<float, 4> Split(const Quaternionf& q) { return {q.x, q.y, q.z, q.w}; }
    static Quaternionf Join(const std::array<float, 4>& c) { return Quaternionf{c[0], c[1], c[2], c[3]}; }
};

template <typename T> T ZeroValue()
{
    // For a quaternion this is (0, 0, 0, 0), not the identity rotation.
    std::array<float, CurveValue<T>::kCount> zero{};
    return CurveValue<T>::Join(zero);
}

// Which components are stepped between the two slopes.
template <typename T> std::array<bool, CurveValue<T>::kCount> SteppedComponents(const T& outSlope, const T& inSlope)
{
    auto m1 = CurveValue<T>::Split(outSlope);
    auto m2 = CurveValue<T>::Split(inSlope);
    std::array<bool, CurveValue<T>::kCount> stepped{};
    bool any = false;
    for (int i = 0; i < CurveValue<T>::kCount; ++i)
    {
        stepped[i] = m1[i] == kInfinity || m2[i] == kInfinity;
        any = any || stepped[i];
    }
    // If only the x slope of a quaternion is infinite, y, z and w hold their values too.
    if (CurveValue<T>::kStepTogether && any)
        stepped.fill(true);
    return stepped;
}

template <typename T> T EvaluateCache(const CurveSegmentCache<T>& cache, float t)
{
    using V = CurveValue<T>;
    const float u = t - cache.time;
    auto a = V::Split(cache.a), b = V::Split(cache.b), c = V::Split(cache.c), d = V::Split(cache.d);
    std::array<float, V::kCount> result;
    for (int i = 0; i < V::kCount; ++i)
        result[i] = d[i] + u * (c[i] + u * (b[i] + u * a[i]));
    return V::Join(result);
}

template <typename T> void SetConstantCache(CurveSegmentCache<T>& cache, float start, float end, const T& value)
{
    // With a, b and c zero, the value is d at any finite time in the span.
    cache.index = 0;
    cache.time = start;
    cache.timeEnd = end;
    cache.a = cache.b = cache.c = ZeroValue<T>();
    cache.d = value;
}

template <typename T> bool IsFiniteValue(const T& value)
{
    for (float component : CurveValue<T>::Split(value))
    {
        if (!std::isfinite(component))
            return false;
    }
    return true;
}
} // namespace

template <typename T> void CurveSegmentCache<T>::Reset()
{
    // A span that starts at infinity and ends at 0 contains no time, so the next lookup misses and
    // the cache is refilled.
    index = 0;
    time = kInfinity;
    timeEnd = 0.0f;
    a = b = c = d = ZeroValue<T>();
}

template <typename T> std::pair<int, int> AnimationCurveTpl<T>::FindSegment(int cacheIndex, float t) const
{
    const int count = int(m_Curve.size());
    const int last = count - 1;
    // The hinted segment and two more on the side of t are tried before the binary search. With
    // keys at 0, 1, 2, 3 and hint 1, t = 2.5 is not below key 2 but is below key 3, so the result
    // is {2, 3}.
    if (cacheIndex != -1 && cacheIndex < count)
    {
        const int i = cacheIndex;
        if (t > m_Curve[size_t(i)].time)
        {
            for (int k = 0; k < 3; ++k)
            {
                if (i + k + 1 < count && t < m_Curve[size_t(i + k + 1)].time)
                    return {i + k, std::min(i + k + 1, last)};
            }
        }
        else
        {
            for (int k = 0; k < 3; ++k)
            {
                if (i - k >= 0 && t >= m_Curve[size_t(i - k)].time)
                    return {i - k, std::min(i - k + 1, last)};
            }
        }
    }
    const auto* found = std::upper_bound(m_Curve.begin(), m_Curve.end(), t,
                                         [](float time, const Keyframe& key) { return time < key.time; });
    // A wrapped time can round to just below the first key; it belongs to the
    // first segment rather than to a key before the array.
    const int position = std::max(int(found - m_Curve.begin()), 1);
    return {position - 1, std::min(position, last)};
}

template <typename T>
void AnimationCurveTpl<T>::CalculateCacheData(CurveSegmentCache<T>& cache, int lhs, int rhs, float offset) const
{
    using V = CurveValue<T>;
    const Keyframe& left = m_Curve[size_t(lhs)];
    const Keyframe& right = m_Curve[size_t(rhs)];
    cache.index = lhs;
    // The offset moves the span into the caller's time, so later samples in the same repeat hit
    // the cache without wrapping.
    cache.time = left.time + offset;
    cache.timeEnd = right.time + offset;

    float dx = right.time - left.time;
    if (dx < kMinimumSegmentLength)
        dx = kMinimumSegmentLength;
    const float dx2 = dx * dx;
    const float dx3 = dx2 * dx;

    const auto p0 = V::Split(left.value), p1 = V::Split(right.value);
    const auto m1 = V::Split(left.outSlope), m2 = V::Split(right.inSlope);
    const auto stepped = SteppedComponents(left.outSlope, right.inSlope);
    std::array<float, V::kCount> a, b, c, d;
    for (int i = 0; i < V::kCount; ++i)
    {
        d[i] = p0[i];
        if (stepped[i])
        {
            a[i] = b[i] = c[i] = 0.0f;
            continue;
        }
        // Turns the Hermite form, two values and two slopes, into powers of the time since the
        // left key. For values 0 and 4, zero slopes and dx = 2: a = -1, b = 3, c = d = 0, which
        // gives 2 at time 1 and 4 at time 2.
        const float dy = p1[i] - p0[i];
        a[i] = (m1[i] * dx + m2[i] * dx - 2.0f * dy) / dx3;
        b[i] = (3.0f * dy - 2.0f * m1[i] * dx - m2[i] * dx) / dx2;
        c[i] = m1[i];
    }
    cache.a = V::Join(a);
    cache.b = V::Join(b);
    cache.c = V::Join(c);
    cache.d = V::Join(d);
}

template <typename T> float AnimationCurveTpl<T>::RepeatTime(float t, float begin, float end) const
{
    const float length = end - begin;
    // Keys that all share one time leave no period to wrap into.
    if (length <= 0.0f)
        return begin;
    // floor also carries times before begin forward: with keys from 0 to 2, t = -1 gives -1 + 2 =
    // 1, and t = 5 gives 5 - 4 = 1.
    return begin + ((t - begin) - length * std::floor((t - begin) / length));
}

template <typename T> T AnimationCurveTpl<T>::Evaluate(float t)
{
    const size_t count = m_Curve.size();
    if (count == 1)
        return m_Curve[0].value;
    if (m_Cache.time <= t && t < m_Cache.timeEnd)
        return EvaluateCache(m_Cache, t);
    if (count == 0)
        return ZeroValue<T>();
    const float begin = m_Curve[0].time;
    const float end = m_Curve[count - 1].time;
    if (!std::isfinite(begin) || !std::isfinite(end))
        return ZeroValue<T>();

    if (begin <= t && t < end)
    {
        auto [lhs, rhs] = FindSegment(m_Cache.index, t);
        CalculateCacheData(m_Cache, lhs, rhs, 0.0f);
        return EvaluateCache(m_Cache, t);
    }

    const bool before = t < begin;
    // The last key's time already counts as after, so in repeat mode it maps to the first key.
    const bool after = t >= end;
    if (!before && !after) // NaN
        return EvaluateWithoutCache(t);
    const int32_t mode = before ? m_PreInfinity : m_PostInfinity;
    if (mode == kCurveWrapRepeat)
    {
        float wrapped = RepeatTime(t, begin, end);
        if (after)
            wrapped = std::clamp(wrapped, begin, end);
        auto [lhs, rhs] = FindSegment(m_Cache.index, wrapped);
        // For keys at 0 and 2 and t = 5, wrapped is 1 and the offset 4, so the cache covers times
        // 4 to 6.
        CalculateCacheData(m_Cache, lhs, rhs, t - wrapped);
        return EvaluateCache(m_Cache, t);
    }
    if (mode == kCurveWrapClamp)
    {
        if (before)
            SetConstantCache(m_Cache, t - kClampCacheReach, begin, m_Curve[0].value);
        else
            SetConstantCache(m_Cache, end, kInfinity, m_Curve[count - 1].value);
        return EvaluateCache(m_Cache, t);
    }
    // Ping-pong runs every other stretch backwards, which a segment shifted in time cannot
    // represent, so it goes uncached.
    return EvaluateWithoutCache(t);
}

template <typename T> T AnimationCurveTpl<T>::EvaluateClamp(float t)
{
    const size_t count = m_Curve.size();
    if (count == 0)
        return ZeroValue<T>();
    if (count == 1)
        return m_Curve[0].value;
    if (m_ClampCache.time <= t && t < m_ClampCache.timeEnd)
        return EvaluateCache(m_ClampCache, t);
    const float begin = m_Curve[0].time;
    const float end = m_Curve[count - 1].time;
    // The wrap modes are ignored here, which is why this method needs a cache of its own: outside
    // the keys it and Evaluate can give different values for the same t.
    if (t >= end)
        SetConstantCache(m_ClampCache, end, kInfinity, m_Curve[count - 1].value);
    else if (t < begin)
        SetConstantCache(m_ClampCache, t - kClampCacheReach, begin, m_Curve[0].value);
    else
    {
        auto [lhs, rhs] = FindSegment(m_ClampCache.index, t);
        CalculateCacheData(m_ClampCache, lhs, rhs, 0.0f);
    }
    return EvaluateCache(m_ClampCache, t);
}

template <typename T> float AnimationCurveTpl<T>::WrapTime(float t) const
{
    if (m_Curve.empty())
        return t;
    const float begin = m_Curve[0].time;
    const float end = m_Curve[m_Curve.size() - 1].time;
    int32_t mode;
    if (t < begin)
        mode = m_PreInfinity;
    else if (t > end)
        mode = m_PostInfinity;
    else
        return t;

    if (mode == kCurveWrapClamp)
        return t < begin ? begin : end;
    if (mode == kCurveWrapPingPong && end > begin)
    {
        const float length = end - begin;
        // r runs from -length to length over a period of twice the length. With keys from 0 to 2,
        // t = 3 gives r = 1 and time 1, and t = 5 gives r = -1 and time 1 again.
        const float r = (t - begin) - 2.0f * length * std::floor((t - begin) / (2.0f * length)) - length;
        return begin + length - std::fabs(r);
    }
    return RepeatTime(t, begin, end);
}

template <typename T> T AnimationCurveTpl<T>::EvaluateWithoutCache(float t) const
{
    using V = CurveValue<T>;
    if (m_Curve.empty())
        return ZeroValue<T>();
    if (m_Curve.size() == 1)
        return m_Curve[0].value;
    const float wrapped = WrapTime(t);
    auto [lhs, rhs] = FindSegment(m_Cache.index, wrapped);
    const Keyframe& left = m_Curve[size_t(lhs)];
    const Keyframe& right = m_Curve[size_t(rhs)];
    const float dx = right.time - left.time;
    // This also covers t exactly on the last key: WrapTime leaves it alone and FindSegment returns
    // that key for both sides.
    if (dx == 0.0f)
        return left.value;

    const float s = (wrapped - left.time) / dx;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Hermite weights for s from 0 to 1. Slopes are per unit of time, so they are multiplied by dx
    // below. At s = 0.5 the weights are 0.5, 0.125, 0.5 and -0.125.
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = 3.0f * s2 - 2.0f * s3;
    const float h11 = s3 - s2;
    const auto p0 = V::Split(left.value), p1 = V::Split(right.value);
    const auto m1 = V::Split(left.outSlope), m2 = V::Split(right.inSlope);
    const auto stepped = SteppedComponents(left.outSlope, right.inSlope);
    std::array<float, V::kCount> result;
    for (int i = 0; i < V::kCount; ++i)
        result[i] = stepped[i] ? p0[i] : p0[i] * h00 + dx * m1[i] * h10 + p1[i] * h01 + dx * m2[i] * h11;
    return V::Join(result);
}

template <typename T> std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    if (m_Curve.empty())
        return {kInfinity, -kInfinity};
    return {m_Curve[0].time, m_Curve[m_Curve.size() - 1].time};
}

template <typename T> int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    ResetEvaluationCache();
    auto* position = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                                      [](const Keyframe& existing, float time) { return existing.time < time; });
    if (position != m_Curve.end() && position->time == key.time)
        return -1;
    const int index = int(position - m_Curve.begin());
    m_Curve.insert(position, key);
    return index;
}

template <typename T> void AnimationCurveTpl<T>::RemoveKeys(int first, int last)
{
    ResetEvaluationCache();
    // The range is half open: with 4 keys, (2, 9) removes keys 2 and 3, and (3, 1) removes none.
    first = std::clamp(first, 0, GetKeyCount());
    last = std::clamp(last, first, GetKeyCount());
    m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
}

template <typename T> void AnimationCurveTpl<T>::Assign(const Keyframe* begin, const Keyframe* end)
{
    ResetEvaluationCache();
    // Keys are stored in the order given; unsorted ones need SortKeysByTime before evaluation.
    m_Curve.assign(begin, end);
}

template <typename T> void AnimationCurveTpl<T>::DropNonFiniteKeys()
{
    ResetEvaluationCache();
    // Slopes are not tested, because +infinity there marks a stepped segment.
    auto* kept =
        std::remove_if(m_Curve.begin(), m_Curve.end(),
                       [](const Keyframe& key) { return !std::isfinite(key.time) || !IsFiniteValue(key.value); });
    m_Curve.erase(kept, m_Curve.end());
}

template <typename T> void AnimationCurveTpl<T>::SortKeysByTime()
{
    ResetEvaluationCache();
    std::sort(m_Curve.begin(), m_Curve.end(),
              [](const Keyframe& lhs, const Keyframe& rhs) { return lhs.time < rhs.time; });
}

template <typename T> void AnimationCurveTpl<T>::ScaleTime(float factor)
{
    using V = CurveValue<T>;
    for (Keyframe& key : m_Curve)
    {
        key.time *= factor;
        auto in = V::Split(key.inSlope), out = V::Split(key.outSlope);
        for (int i = 0; i < V::kCount; ++i)
        {
            // Slopes are value per time: doubling the times turns a slope of 4 into 2, while
            // +infinity stays infinite under a positive finite factor.
            in[i] /= factor;
            out[i] /= factor;
        }
        key.inSlope = V::Join(in);
        key.outSlope = V::Join(out);
    }
    ResetEvaluationCache();
}

template <typename T> void AnimationCurveTpl<T>::ResetEvaluationCache()
{
    m_Cache.Reset();
    m_ClampCache.Reset();
}

// The template bodies live in this source file, so other sources can link only against the types
// listed here; a further type needs a line in both groups.
template struct CurveSegmentCache<float>;
template struct CurveSegmentCache<Vector3f>;
template struct CurveSegmentCache<Quaternionf>;
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
