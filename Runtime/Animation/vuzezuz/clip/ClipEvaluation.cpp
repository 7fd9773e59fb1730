#include "Runtime/Animation/vuzezuz/clip/ClipConstant.h"

#include "Runtime/Core/Logging/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace vuzezuz
{
namespace
{
// ---- Key stream ----
// Applies the frames up to time to the cache's segments. Going back in time
// starts again from the first frame; forward playback applies only the frames
// crossed since the last seek. The stream's frames were checked when the
// constant was compiled or read; its end still bounds the walk, so that no time
// (+infinity included) reads past it.
void SeekKeyStream(const KeyStreamStorage& keyStream, float time, ClipSampleCache& cache)
{
    if (time == cache.lastTime)
        return;
    if (time < cache.lastTime)
    {
        cache.lastTime = -std::numeric_limits<float>::infinity();
        cache.cursor = 0;
    }
    const uint32_t* words = keyStream.words.begin();
    const uint32_t wordCount = keyStream.words.count;
    uint32_t cursor = uint32_t(cache.cursor) / 4;
    while (cursor + kKeyFrameHeaderWords <= wordCount)
    {
        float frameTime;
        int32_t keyCount;
        std::memcpy(&frameTime, words + cursor, 4);
        std::memcpy(&keyCount, words + cursor + 1, 4);
        if (!(frameTime <= time))
            break;
        const auto* keys = reinterpret_cast<const StreamedKey*>(words + cursor + kKeyFrameHeaderWords);
        for (int32_t i = 0; i < keyCount; ++i)
        {
            const StreamedKey& key = keys[i];
            cache.keyCache[key.curve] = KeyCacheEntry{frameTime, key.a, key.b, key.c, key.d};
        }
        cursor += kKeyFrameHeaderWords + kStreamedKeyWords * uint32_t(keyCount);
        __builtin_prefetch(words + cursor + 64);
    }
    cache.lastTime = time;
    cache.cursor = int32_t(cursor * 4);
}

inline float EvaluateSegment(const KeyCacheEntry& entry, float time)
{
    const float dt = time - entry.time;
    return ((entry.a * dt + entry.b) * dt + entry.c) * dt + entry.d;
}

// Four curves at a time while four remain, with the same operations in the same
// order as EvaluateSegment, so both give the same bits.
void SampleKeyStream(const ClipSampleCache& cache, float time, float* out)
{
    const uint32_t count = cache.streamedCount;
    const KeyCacheEntry* entries = cache.keyCache;
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128 t = _mm_set1_ps(time);
    for (; i + 4 <= count; i += 4)
    {
        const KeyCacheEntry* e = entries + i;
        __m128 times = _mm_loadu_ps(&e[0].time);
        __m128 a = _mm_loadu_ps(&e[1].time);
        __m128 b = _mm_loadu_ps(&e[2].time);
        __m128 c = _mm_loadu_ps(&e[3].time);
        _MM_TRANSPOSE4_PS(times, a, b, c);
        const __m128 d = _mm_set_ps(e[3].d, e[2].d, e[1].d, e[0].d);
        const __m128 dt = _mm_sub_ps(t, times);
        __m128 value = _mm_add_ps(_mm_mul_ps(a, dt), b);
        value = _mm_add_ps(_mm_mul_ps(value, dt), c);
        value = _mm_add_ps(_mm_mul_ps(value, dt), d);
        _mm_storeu_ps(out + i, value);
    }
#endif
    for (; i < count; ++i)
        out[i] = EvaluateSegment(entries[i], time);
}

// ---- Sampled storage ----
struct SampledFrames
{
    const float* first;
    const float* second;
    float fraction;
};

// Less than a frame before the begin time frames 0 and 1 extrapolate; a frame or
// more before it gives frame 0; from the last frame on, the last frame.
SampledFrames FindSampledFrames(const SampledStorage& storage, float time)
{
    const int32_t lastFrame = storage.frameCount - 1;
    const float position = (time - storage.beginTime) * storage.sampleRate;
    const float* samples = storage.samples.begin();
    const uint32_t stride = storage.curveCount;
    if (!(position > -1.0f)) // NaN included
        return {samples, samples, 0.0f};
    if (position >= float(lastFrame))
        return {samples + size_t(lastFrame) * stride, samples + size_t(lastFrame) * stride, 0.0f};
    const int32_t whole = int32_t(position);
    const int32_t first = std::max(whole, 0);
    const int32_t second = std::min(whole + 1, lastFrame);
    return {samples + size_t(first) * stride, samples + size_t(second) * stride, position - float(whole)};
}

float InterpolateSample(const SampledFrames& frames, uint32_t curve)
{
    return frames.first[curve] + frames.fraction * (frames.second[curve] - frames.first[curve]);
}
} // namespace

uint32_t GetClipCurveCount(const ClipConstant& constant)
{
    const ClipCurveData& data = *constant.curveData;
    return data.keyStream.curveCount + data.sampled.curveCount + data.constants.values.count;
}

namespace
{
// A record with its array right behind it, in one block: every evaluation reads
// both, and as two blocks they were two more scattered cache lines per playing
// clip. Freed as the record. 16-byte alignment keeps the block in the small-block
// heap; a wider one sends it to the general heap, away from the rest of the graph.
template <class Record, class Element>
Record* NewRecordWithArray(memory::Allocator& allocator, uint32_t count, Element*& elements)
{
    constexpr uint64_t kAlignment = 16;
    constexpr uint64_t offset = (sizeof(Record) + kAlignment - 1) / kAlignment * kAlignment;
    const uint64_t size = offset + uint64_t(count) * sizeof(Element);
    auto* block = static_cast<uint8_t*>(allocator.Allocate(size, kAlignment));
    std::memset(block, 0, size);
    elements = count == 0 ? nullptr : reinterpret_cast<Element*>(block + offset);
    return new (block) Record();
}
} // namespace

ClipSampleCache* CreateClipSampleCache(const ClipCurveData& curveData, uint32_t neededCount,
                                       memory::Allocator& allocator)
{
    const uint64_t required = uint64_t(curveData.keyStream.curveCount) + curveData.sampled.curveCount;
    ROVED_CHECK(neededCount >= required && neededCount <= required + curveData.constants.values.count, nullptr,
                "A clip's sample cache cannot serve %u curves: the clip has %llu curves, %u of them constant",
                neededCount, static_cast<unsigned long long>(required + curveData.constants.values.count),
                curveData.constants.values.count);
    KeyCacheEntry* entries = nullptr;
    auto* cache = NewRecordWithArray<ClipSampleCache>(allocator, curveData.keyStream.curveCount, entries);
    cache->keyCache = entries;
    cache->streamedCount = curveData.keyStream.curveCount;
    cache->lastTime = -std::numeric_limits<float>::infinity();
    cache->cursor = 0;
    cache->constantCount = uint32_t(neededCount - required);
    return cache;
}

void DestroyClipSampleCache(ClipSampleCache* cache, memory::Allocator& allocator)
{
    if (cache == nullptr)
        return;
    allocator.Deallocate(cache);
}

ClipValueBuffer* CreateClipValueBuffer(const ClipCurveData& curveData, memory::Allocator& allocator)
{
    const uint32_t count =
        curveData.keyStream.curveCount + curveData.sampled.curveCount + curveData.constants.values.count;
    float* values = nullptr;
    auto* buffer = NewRecordWithArray<ClipValueBuffer>(allocator, count, values);
    buffer->count = count;
    buffer->values = values;
    return buffer;
}

void DestroyClipValueBuffer(ClipValueBuffer* buffer, memory::Allocator& allocator)
{
    if (buffer == nullptr)
        return;
    allocator.Deallocate(buffer);
}

void EvaluateClip(const ClipCurveData& curveData, float time, ClipSampleCache& cache, ClipValueBuffer& buffer)
{
    float* out = buffer.values;
    const uint32_t streamed = curveData.keyStream.curveCount;
    if (streamed != 0)
    {
        SeekKeyStream(curveData.keyStream, time, cache);
        SampleKeyStream(cache, time, out);
    }
    const uint32_t sampled = curveData.sampled.curveCount;
    if (sampled != 0)
    {
        const SampledFrames frames = FindSampledFrames(curveData.sampled, time);
        for (uint32_t j = 0; j < sampled; ++j)
            out[streamed + j] = InterpolateSample(frames, j);
    }
    std::copy_n(curveData.constants.values.begin(), std::min(cache.constantCount, curveData.constants.values.count),
                out + streamed + sampled);
}

float EvaluateClipCurve(const ClipCurveData& curveData, float time, ClipSampleCache& cache, uint32_t index)
{
    const uint32_t streamed = curveData.keyStream.curveCount;
    const uint32_t sampled = curveData.sampled.curveCount;
    if (index < streamed)
    {
        SeekKeyStream(curveData.keyStream, time, cache);
        return EvaluateSegment(cache.keyCache[index], time);
    }
    if (index - streamed < sampled)
        return InterpolateSample(FindSampledFrames(curveData.sampled, time), index - streamed);
    ROVED_CHECK(index - streamed - sampled < curveData.constants.values.count, 0.0f, "A clip has no curve %u", index);
    return curveData.constants.values[index - streamed - sampled];
}

ClipTime ComputeClipTime(bool cyclic, float& normalized, float& wholePart, bool timeNegative, float normalizedTime,
                         float startTime, float stopTime, float cycleOffset, float speed)
{
    float u;
    if (cyclic)
    {
        u = std::modf(normalizedTime + cycleOffset, &wholePart);
        if (timeNegative)
            u += 1.0f;
    }
    else
    {
        u = std::clamp(normalizedTime, 0.0f, 1.0f);
        wholePart = 0.0f;
    }
    if (std::signbit(speed))
        u = 1.0f - u;
    normalized = u;
    const float duration = stopTime - startTime;
    return {startTime + duration * u, duration};
}
} // namespace vuzezuz
