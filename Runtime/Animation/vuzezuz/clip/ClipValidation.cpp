/*
 * Walks a clip constant's blob before playback and turns the first fault it meets into one error
 * naming the clip. The entry point tests size and alignment, then the constant's links, counts and
 * indices are tested, and last the key stream. The order matters: each link is proved to lie
 * inside the blob before anything behind it is read. Evaluation relies on these results, since it
 * indexes its arrays without testing them again.
 */
#include "Runtime/Animation/vuzezuz/clip/ClipConstant.h"

#include "Runtime/Core/Logging/LogAssert.h"

#include <cmath>
#include <cstring>
#include <string>

namespace vuzezuz
{
namespace
{
// The blob being checked: every link must land inside it, aligned, with room for
// what it points to.
class ClipBlobBounds
{
public:
    ClipBlobBounds(const void* base, uint64_t size) : m_Base(reinterpret_cast<uintptr_t>(base)), m_Size(size) {}

    // The count is compared by division first, so count * sizeof(T) cannot wrap, and the offset is
    // compared before it is subtracted. With 4096 bytes, 1000 floats at offset 100 fail: 4000 is
    // more than the 3996 left.
    template <class T> bool Holds(const RelativePointer<T>& field, uint64_t count) const
    {
        // An empty array passes whatever its link holds.
        if (count == 0)
            return true;
        const uintptr_t target = reinterpret_cast<uintptr_t>(field.Get());
        if (target < m_Base || target % alignof(T) != 0 || count > m_Size / sizeof(T))
            return false;
        const uint64_t offset = target - m_Base;
        return offset <= m_Size && count * sizeof(T) <= m_Size - offset;
    }
    template <class T> bool Holds(const BlobArray<T>& array) const { return Holds(array.data, array.count); }

private:
    uintptr_t m_Base;
    uint64_t m_Size;
};

// The first fault of a key stream, or empty.
std::string CheckKeyStream(const ClipCurveData& data, float stopTime)
{
    const uint32_t* words = data.keyStream.words.begin();
    const uint32_t wordCount = data.keyStream.words.count;
    uint32_t cursor = 0;
    float previous = -INFINITY;
    while (cursor < wordCount)
    {
        if (wordCount - cursor < kKeyFrameHeaderWords)
            return "a key frame runs past the end of the key data";
        float time;
        int32_t keyCount;
        std::memcpy(&time, words + cursor, 4);
        std::memcpy(&keyCount, words + cursor + 1, 4);
        // Written as a negation so that a NaN time fails too; equal times pass.
        if (!(time >= previous))
            return "the key frames are not in ascending time";
        // Taken in 64 bits so that a huge count cannot wrap into a small one. Three keys take 15
        // words, 17 with the header.
        const uint64_t keyWords = uint64_t(kStreamedKeyWords) * uint64_t(uint32_t(keyCount));
        if (keyCount < 0 || keyWords > wordCount - cursor - kKeyFrameHeaderWords)
            return "a key frame runs past the end of the key data";
        const auto* keys = reinterpret_cast<const StreamedKey*>(words + cursor + kKeyFrameHeaderWords);
        for (int32_t i = 0; i < keyCount; ++i)
        {
            // SeekKeyStream writes to the key cache at this index, and the cache has just
            // curveCount entries.
            if (keys[i].curve < 0 || uint32_t(keys[i].curve) >= data.keyStream.curveCount)
                return "a key names curve " + std::to_string(keys[i].curve) + " of " +
                       std::to_string(data.keyStream.curveCount) + " streamed curves";
        }
        previous = time;
        cursor += kKeyFrameHeaderWords + uint32_t(keyWords);
    }
    // Times ascend, so previous is the last frame's time, or minus infinity for an empty stream,
    // which therefore fails when there are streamed curves.
    if (data.keyStream.curveCount != 0 && !(previous > stopTime))
        return "the key data does not close with a frame after the clip's end";
    return std::string();
}

// The first fault of a constant, or empty.
std::string CheckClipConstant(const ClipConstant& constant, uint64_t size)
{
    const ClipBlobBounds bounds(&constant, size);
    if (!bounds.Holds(constant.curveData, 1))
        return "its curve data lies outside the constant";
    const ClipCurveData& data = *constant.curveData;
    if (!bounds.Holds(data.keyStream.words) || !bounds.Holds(data.sampled.samples) || !bounds.Holds(data.constants.values))
        return "its curve storage lies outside the constant";
    // FindSampledFrames takes frameCount - 1 as its last frame, which must not be -1 when there
    // are curves to sample.
    if (data.sampled.frameCount < 0 || (data.sampled.curveCount != 0 && data.sampled.frameCount == 0))
        return "its sampled curves have no frames";
    if (uint64_t(uint32_t(data.sampled.frameCount)) * data.sampled.curveCount != data.sampled.samples.count)
        return "it has " + std::to_string(data.sampled.samples.count) + " samples for " + std::to_string(data.sampled.frameCount) +
               " frames of " + std::to_string(data.sampled.curveCount) + " curves";
    const uint64_t total = uint64_t(data.keyStream.curveCount) + data.sampled.curveCount + data.constants.values.count;
    // Motion curve indices are int32_t, and GetClipCurveCount adds the same three counts in 32
    // bits.
    if (total > uint64_t(INT32_MAX))
        return "it has too many curves";
    for (int slot = 0; slot < kMotionCurveCount; ++slot)
    {
        const int32_t index = constant.motionCurveIndex[slot];
        if (index < -1 || (index >= 0 && uint64_t(index) >= total))
            return "motion curve " + std::to_string(slot) + " names curve " + std::to_string(index) + " of " +
                   std::to_string(total);
    }
    if (constant.startStopValues.count != total || !bounds.Holds(constant.startStopValues))
        return "its start and stop values do not match its curves";
    // Reference values are optional: none at all, or one for each curve.
    if ((constant.referenceValues.count != 0 && constant.referenceValues.count != total) ||
        !bounds.Holds(constant.referenceValues))
        return "its reference values do not match its curves";
    return CheckKeyStream(data, constant.stopTime);
}
} // namespace

bool ValidateClipConstant(const ClipConstant* constant, uint64_t size, const char* clipName)
{
    std::string fault;
    // Size comes first, because the later checks read the constant's own fields.
    if (constant == nullptr || size < sizeof(ClipConstant))
        fault = "it is missing or shorter than a clip constant";
    else if (reinterpret_cast<uintptr_t>(constant) % alignof(ClipConstant) != 0)
        fault = "it is not aligned to 16 bytes in memory";
    else
        fault = CheckClipConstant(*constant, size);
    ROVED_CHECK(fault.empty(), false, "The animation clip \"%s\" is damaged and will not play: %s",
                clipName != nullptr ? clipName : "", fault.c_str());
    return true;
}
} // namespace vuzezuz
