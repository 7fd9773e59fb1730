/*
 * Compiles a set of source animation curves into one contiguous block headed by a ClipConstant,
 * which can be copied or freed as a whole. CompileClip checks its input, sorts the curves into
 * varying and constant ones, and numbers them so that varying curves come first. Varying curves
 * become either a time-sorted stream of cubic segments or a table of samples, depending on the
 * sample rate. ClipBlobLayout then fixes the offset of each part, and the arrays are placed and
 * filled inside the zeroed block. Start and stop values and the cycle poses come last, because
 * they need the numbering and the arrays in place.
 */
#include "Runtime/Animation/vuzezuz/clip/ClipCompiler.h"

#include "Runtime/Animation/vuzezuz/human/HumanPoseBlend.h"
#include "Runtime/Animation/vuzezuz/motion/HumanClip.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash/CRC32.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace vuzezuz
{
namespace
{
// 2^26 samples of 4 bytes are 256 MiB. The limit is tested on a double, before the frame count is
// converted to an integer and multiplied into the block size.
constexpr uint64_t kMaximumSampleCount = uint64_t(1) << 26;

// One clip never mixes streamed and sampled curves: the sample rate picks one of them for all its
// varying curves.
enum class CurveStorage
{
    kStreamed,
    kSampled,
    kConstant,
};

// One source curve as it will be stored.
struct CompiledCurve
{
    const AnimationCurve* curve;
    CurveStorage storage;
    float constantValue;
    // Varying curves take 0 to varying - 1 and constants follow, so this stays 0 until the
    // grouping passes in CompileClip have run.
    uint32_t globalIndex;
};

// Pairs a segment with its start time for sorting; in the finished stream the time is written once
// per frame, not per key.
struct TimedKey
{
    float time;
    StreamedKey key;
};

// A curve that holds one value everywhere: every segment's cubic is flat at the
// first key's value (no keys: 0).
bool IsConstantCurve(const AnimationCurve& curve, float& value)
{
    const int count = curve.GetKeyCount();
    value = count == 0 ? 0.0f : curve.GetKey(0).value;
    for (int k = 0; k + 1 < count; ++k)
    {
        // Comparing key values alone would miss a curve whose equal keys have sloped tangents and
        // bulge in between, so the cubic's coefficients are tested.
        CurveSegmentCache<float> segment;
        curve.CalculateCacheData(segment, k, k + 1, 0.0f);
        if (segment.a != 0.0f || segment.b != 0.0f || segment.c != 0.0f || segment.d != value)
            return false;
    }
    // A segment's d covers only its left key, so the last key needs its own test.
    return count == 0 || curve.GetKey(count - 1).value == value;
}

// BuildKeyStream depends on this: a NaN time does not equal itself, so its grouping loop would
// never advance, and an infinite time would collide with the closing frame.
bool HasFiniteKeyTimes(const AnimationCurve& curve)
{
    for (int k = 0; k < curve.GetKeyCount(); ++k)
    {
        if (!std::isfinite(curve.GetKey(k).time))
            return false;
    }
    return true;
}

// The clamped evaluation, on a copy (evaluation keeps a cache in the curve).
class ClampedCurve
{
public:
    explicit ClampedCurve(const AnimationCurve& source)
    {
        // An empty source has no key 0 to take the address of, so the copy is then left empty.
        if (source.GetKeyCount() > 0)
            m_Curve.Assign(&source.GetKey(0), &source.GetKey(0) + source.GetKeyCount());
    }
    float operator()(float time) { return m_Curve.EvaluateClamp(time); }

private:
    AnimationCurve m_Curve;
};

// A segment per pair of keys with room between them, a held first value from the
// clip's start when the keys begin later, and the held last value after them.
void AddStreamedKeys(const AnimationCurve& curve, uint32_t globalIndex, float startTime, dynamic_array<TimedKey>& keys)
{
    const int count = curve.GetKeyCount();
    const auto hold = [&](float time, float value)
    { keys.push_back(TimedKey{time, StreamedKey{int32_t(globalIndex), 0.0f, 0.0f, 0.0f, value}}); };
    if (count == 0) // a keyless member of a varying group holds 0, as a constant would
    {
        hold(startTime, 0.0f);
        return;
    }
    // With a clip start of 0 and a first key of value 2 at 0.5, this adds a flat segment of 2 at
    // time 0; without it the curve would have no segment before 0.5.
    if (startTime < curve.GetKey(0).time)
        hold(startTime, curve.GetKey(0).value);
    for (int k = 0; k + 1 < count; ++k)
    {
        // Coincident keys form a step, not a segment. Keys at 0, 1, 1, 2 give segments starting at
        // 0 and 1 plus the final hold at 2, and the segment at 1 starts from the second of the two
        // coincident keys.
        if (!(curve.GetKey(k + 1).time > curve.GetKey(k).time))
            continue;
        CurveSegmentCache<float> segment;
        curve.CalculateCacheData(segment, k, k + 1, 0.0f);
        keys.push_back(
            TimedKey{curve.GetKey(k).time, StreamedKey{int32_t(globalIndex), segment.a, segment.b, segment.c, segment.d}});
    }
    hold(curve.GetKey(count - 1).time, curve.GetKey(count - 1).value);
}

// Copies the float's bits unchanged, so that times, counts, curve indices and coefficients can
// share one word array.
void AppendWord(dynamic_array<uint32_t>& words, float value)
{
    uint32_t word;
    std::memcpy(&word, &value, 4);
    words.push_back(word);
}

// Frames of the keys in ascending time, closed by a frame at +infinity.
dynamic_array<uint32_t> BuildKeyStream(dynamic_array<TimedKey>& keys)
{
    // Stability keeps keys of equal time in the order they were added, which is ascending curve
    // index.
    std::stable_sort(keys.begin(), keys.end(), [](const TimedKey& a, const TimedKey& b) { return a.time < b.time; });
    dynamic_array<uint32_t> words(kMemAnimation);
    for (size_t first = 0; first < keys.size();)
    {
        // Grouping uses exact equality, so times that differ by a single bit become separate
        // frames.
        size_t last = first;
        while (last < keys.size() && keys[last].time == keys[first].time)
            ++last;
        // A frame is its time, its key count and five words per key: three curves starting
        // together take 2 + 3 * 5 = 17 words.
        AppendWord(words, keys[first].time);
        words.push_back(uint32_t(last - first));
        for (size_t i = first; i < last; ++i)
        {
            const StreamedKey& key = keys[i].key;
            words.push_back(uint32_t(key.curve));
            for (float coefficient : {key.a, key.b, key.c, key.d})
                AppendWord(words, coefficient);
        }
        first = last;
    }
    // This frame is written even when there are no keys, so the stream is at least two words long.
    // Its time is later than any finite time, which bounds a forward search.
    AppendWord(words, std::numeric_limits<float>::infinity());
    words.push_back(0);
    return words;
}

uint64_t RoundUp(uint64_t value, uint64_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Where each part of the blob goes.
struct ClipBlobLayout
{
    // Byte offsets from the start of the block, except size, which is its total length.
    uint64_t curveData, keyStream, samples, constants, startStop, size;

    ClipBlobLayout(uint64_t words, uint64_t samples, uint64_t constants, uint64_t curves)
    {
        curveData = RoundUp(sizeof(ClipConstant), 8);
        keyStream = RoundUp(curveData + sizeof(ClipCurveData), 4);
        // From the key stream on, the parts follow each other without padding. An empty part takes
        // no room and shares its offset with the next one.
        this->samples = keyStream + 4 * words;
        this->constants = this->samples + 4 * samples;
        startStop = this->constants + 4 * constants;
        size = RoundUp(startStop + sizeof(StartStopValue) * curves, 16);
    }
};

// The array must already sit at its final address inside the block, since its pointer stores a
// distance from itself. The count must match the one given to ClipBlobLayout, or the parts would
// overlap.
template <class T> void PlaceArray(BlobArray<T>& array, uint8_t* base, uint64_t offset, uint64_t count)
{
    array.count = uint32_t(count);
    array.data = count == 0 ? nullptr : reinterpret_cast<T*>(base + offset);
}

// The options are only recorded here; the curves are not altered by them. This runs before
// SetCycleTransforms, which passes the whole constant to the pose functions.
void SetClipOptions(ClipConstant& constant, const ClipCompileSettings& settings)
{
    constant.startTime = settings.startTime;
    constant.stopTime = settings.stopTime;
    constant.orientationOffsetY = settings.orientationOffsetY;
    constant.level = settings.level;
    constant.cycleOffset = settings.cycleOffset;
    constant.mirror = settings.mirror;
    constant.cyclic = settings.cyclic;
    constant.loopPoseBlend = settings.loopPoseBlend;
    constant.bakeRotation = settings.bakeRotation;
    constant.bakePositionY = settings.bakePositionY;
    constant.bakePositionXZ = settings.bakePositionXZ;
    constant.rotationFromStart = settings.rotationFromStart;
    constant.positionYFromStart = settings.positionYFromStart;
    constant.positionXZFromStart = settings.positionXZFromStart;
    constant.heightFromFeet = settings.heightFromFeet;
}

// The start pose, and one cycle's difference from the stop pose back to it.
void SetCycleTransforms(ClipConstant& constant)
{
    // Both poses are built from startStopValues, so the curve loop in CompileClip must have filled
    // them first.
    HumanPose start, stop;
    FillHumanPoseFromStartValues(constant, constant.startStopValues.begin(), start);
    FillHumanPoseFromStopValues(constant, constant.startStopValues.begin(), stop);
    HumanPoseSub(constant.cycleDeltaPose, start, stop);
    constant.startRootX = start.rootX;
    constant.leftFootStartX = start.goals[kGoalLeftFoot].x;
    constant.rightFootStartX = start.goals[kGoalRightFoot].x;
}
} // namespace

// The caller owns the result and releases it with DestroyClipConstant and the same allocator. The
// size is written only on success, whereas globalIndexOfCurve is already filled when the final
// validation fails.
ClipConstant* CompileClip(const char* clipName, const ClipCurveSource* curves, uint32_t count,
                          const ClipCompileSettings& settings, memory::Allocator& allocator, uint64_t* size,
                          int32_t* globalIndexOfCurve)
{
    const char* name = clipName != nullptr ? clipName : "";
    ROVED_CHECK(std::isfinite(settings.startTime) && std::isfinite(settings.stopTime) &&
                    settings.startTime <= settings.stopTime,
                nullptr, "The animation clip \"%s\" cannot be compiled: its times run from %g to %g", name,
                settings.startTime, settings.stopTime);
    ROVED_CHECK(std::isfinite(settings.sampleRate) && settings.sampleRate >= 0.0f, nullptr,
                "The animation clip \"%s\" cannot be compiled: sample rate %g", name, settings.sampleRate);

    // Streamed (or sampled) curves first, constants last, each in source order;
    // a group of sources varies as a whole.
    dynamic_array<CompiledCurve> compiled(kMemAnimation);
    for (uint32_t i = 0; i < count; ++i)
    {
        ROVED_CHECK(curves[i].curve != nullptr && HasFiniteKeyTimes(*curves[i].curve), nullptr,
                    "The animation clip \"%s\" cannot be compiled: curve \"%s\" has keys at times that are not finite",
                    name, curves[i].name != nullptr ? curves[i].name : "");
        // Each curve's group size is checked, though only that of a group's first curve is used
        // below. With 6 curves, a group of 3 at index 4 fails because only 2 remain.
        ROVED_CHECK(curves[i].groupSize >= 1 && curves[i].groupSize <= count - i, nullptr,
                    "The animation clip \"%s\" cannot be compiled: curve \"%s\" starts a group of %u past the last curve",
                    name, curves[i].name != nullptr ? curves[i].name : "", curves[i].groupSize);
        CompiledCurve entry{curves[i].curve, CurveStorage::kConstant, 0.0f, 0};
        // The call also writes constantValue for a varying curve, but the value is read only for
        // those that end up constant.
        if (!IsConstantCurve(*entry.curve, entry.constantValue))
            entry.storage = settings.sampleRate > 0.0f ? CurveStorage::kSampled : CurveStorage::kStreamed;
        compiled.push_back(entry);
    }
    uint32_t varying = 0;
    for (uint32_t first = 0; first < count;)
    {
        const uint32_t end = first + std::max(curves[first].groupSize, 1u);
        const auto varies = [](const CompiledCurve& entry) { return entry.storage != CurveStorage::kConstant; };
        // One varying member makes its whole group varying, which keeps the group's indices
        // consecutive. For a constant curve, a group of three with one moving member and a varying
        // curve, the group gets 0 to 2, the last curve 3 and the constant 4.
        if (std::any_of(compiled.begin() + first, compiled.begin() + end, varies))
        {
            for (uint32_t i = first; i < end; ++i)
            {
                compiled[i].storage = settings.sampleRate > 0.0f ? CurveStorage::kSampled : CurveStorage::kStreamed;
                compiled[i].globalIndex = varying++;
            }
        }
        first = end;
    }
    uint32_t constants = 0;
    // A separate pass, because the first constant's index is the final number of varying curves.
    for (CompiledCurve& entry : compiled)
    {
        if (entry.storage == CurveStorage::kConstant)
            entry.globalIndex = varying + constants++;
    }
    // A clip with only constants is not treated as sampled, even with a sample rate set; it gets
    // no frames and a stored rate of 0.
    const bool sampled = settings.sampleRate > 0.0f && varying > 0;
    const uint32_t streamedCount = sampled ? 0 : varying;
    const uint32_t sampledCount = sampled ? varying : 0;

    dynamic_array<TimedKey> keys(kMemAnimation);
    for (const CompiledCurve& entry : compiled)
    {
        if (entry.storage == CurveStorage::kStreamed)
            AddStreamedKeys(*entry.curve, entry.globalIndex, settings.startTime, keys);
    }
    const dynamic_array<uint32_t> words = BuildKeyStream(keys);

    uint64_t frameCount = 0;
    if (sampled)
    {
        // The 1e-3 keeps rounding noise from adding a frame: one second at 30 gives ceil(29.999) =
        // 30 intervals and, with the extra one below, 31 frames. A clip of 1.01 seconds gets 32,
        // the last lying past the stop time.
        const double frames = std::ceil(double(settings.stopTime - settings.startTime) * settings.sampleRate - 1e-3);
        ROVED_CHECK(frames * double(sampledCount) < double(kMaximumSampleCount), nullptr,
                    "The animation clip \"%s\" cannot be compiled: %g frames of %u curves are too many samples", name,
                    frames, sampledCount);
        // The added frame closes the last interval and gives a clip of zero length its single
        // sample.
        frameCount = uint64_t(std::max(frames, 0.0)) + 1;
    }

    const uint32_t total = varying + constants;
    const ClipBlobLayout layout(words.size(), frameCount * sampledCount, constants, total);
    auto* base = static_cast<uint8_t*>(allocator.Allocate(layout.size, 16));
    // Zeroing first gives padding bytes a fixed value, so they carry no leftover memory contents.
    std::memset(base, 0, layout.size);
    ClipConstant* constant = new (base) ClipConstant();
    ClipCurveData* data = new (base + layout.curveData) ClipCurveData();
    constant->curveData = data;
    SetClipOptions(*constant, settings);

    PlaceArray(data->keyStream.words, base, layout.keyStream, words.size());
    std::copy(words.begin(), words.end(), data->keyStream.words.begin());
    data->keyStream.curveCount = streamedCount;
    data->sampled.curveCount = sampledCount;
    data->sampled.frameCount = int32_t(frameCount);
    data->sampled.sampleRate = sampled ? settings.sampleRate : 0.0f;
    data->sampled.beginTime = settings.startTime;
    PlaceArray(data->sampled.samples, base, layout.samples, frameCount * sampledCount);
    PlaceArray(data->constants.values, base, layout.constants, constants);
    PlaceArray(constant->startStopValues, base, layout.startStop, total);

    // -1 marks a motion slot that no curve of this clip drives.
    std::fill(std::begin(constant->motionCurveIndex), std::end(constant->motionCurveIndex), -1);
    for (uint32_t i = 0; i < count; ++i)
    {
        const CompiledCurve& entry = compiled[i];
        ClampedCurve evaluate(*entry.curve);
        // Stored for constants too, so this array is indexed by global index directly, unlike the
        // constant values, which start at varying.
        constant->startStopValues[entry.globalIndex] =
            StartStopValue{evaluate(settings.startTime), evaluate(settings.stopTime)};
        if (entry.storage == CurveStorage::kConstant)
            data->constants.values[entry.globalIndex - varying] = entry.constantValue;
        else if (entry.storage == CurveStorage::kSampled)
        {
            // Samples are stored frame by frame: with 4 sampled curves, curve 3 of frame 2 is at 2
            // * 4 + 3 = 11. Each time is computed from the frame number, so rounding errors do not
            // accumulate.
            for (uint64_t frame = 0; frame < frameCount; ++frame)
                data->sampled.samples[frame * sampledCount + entry.globalIndex] =
                    evaluate(settings.startTime + float(frame) / settings.sampleRate);
        }
        const char* curveName = curves[i].name != nullptr ? curves[i].name : "";
        const int32_t slot = FindMotionCurveIndex(CRCDone(CRCFeed(CRCBegin(), curveName, std::strlen(curveName))));
        // When several curves have the same motion name, the first in source order keeps the slot.
        if (slot != -1 && constant->motionCurveIndex[slot] == -1)
            constant->motionCurveIndex[slot] = int32_t(entry.globalIndex);
        if (globalIndexOfCurve != nullptr)
            globalIndexOfCurve[i] = int32_t(entry.globalIndex);
    }
    SetCycleTransforms(*constant);

    // Checks the finished block as a whole; this is the one failure that has memory to give back.
    if (!ValidateClipConstant(constant, layout.size, name))
    {
        allocator.Deallocate(base);
        return nullptr;
    }
    if (size != nullptr)
        *size = layout.size;
    return constant;
}

// The constant lies at the very start of the block, so this one call frees the curve data and all
// arrays with it.
void DestroyClipConstant(ClipConstant* constant, memory::Allocator& allocator)
{
    allocator.Deallocate(constant);
}
} // namespace vuzezuz
