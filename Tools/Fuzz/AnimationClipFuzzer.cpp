#include "Runtime/Animation/vuzezuz/clip/ClipConstant.h"
#include "Runtime/Animation/vuzezuz/motion/HumanClip.h"
#include "Runtime/Core/Utility/ToolStartup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// libFuzzer target over clip constants as read from a file: an input is four
// float times, a byte choosing how many constant curves the cache serves, then
// the constant's bytes. What ValidateClipConstant accepts is evaluated at the
// times, with root motion and the humanoid evaluation between them.

namespace
{
using namespace vuzezuz;

constexpr size_t kPrefix = 17;

// The engine's heaps hide reads and writes past a block from AddressSanitizer;
// the C library's blocks it guards. Everything the evaluation touches comes from
// here.
class GuardedAllocator : public memory::Allocator
{
public:
    void* Allocate(uint64_t size, uint64_t alignment) override
    {
        void* block = nullptr;
        if (posix_memalign(&block, alignment < sizeof(void*) ? sizeof(void*) : alignment, size == 0 ? 1 : size) != 0)
            std::abort();
        return block;
    }
    void Deallocate(void* pointer) override { std::free(pointer); }
};

void StartOnce()
{
    static const bool started = []
    {
        StartEngineForTool("AnimationClipFuzzer");
        return true;
    }();
    (void)started;
}

void EvaluateAccepted(const ClipConstant& constant, const float (&times)[4], uint8_t constantChoice)
{
    GuardedAllocator allocator;
    const ClipCurveData& data = *constant.curveData;
    const uint32_t required = data.keyStream.curveCount + data.sampled.curveCount;
    const uint32_t needed = required + (constantChoice % 2 == 0 ? data.constants.values.count : 0);
    ClipSampleCache* cache = CreateClipSampleCache(data, needed, allocator);
    ClipValueBuffer* buffer = CreateClipValueBuffer(data, allocator);
    for (float time : times)
        EvaluateClip(data, time, *cache, *buffer);

    ClipInput input;
    input.previousNormalized = times[0];
    input.currentNormalized = times[1];
    input.targetNormalized = times[2];
    input.speed = times[3];
    input.targetBodyPart = constantChoice % 6;
    input.mirror = constantChoice & 8;
    MotionState state;
    ExtractGenericRootMotion(constant, input, state, *cache);
    CapturePreviousHumanMotion(constant, input, state, *cache);
    EvaluateClip(data, ComputeClipTimes(constant, input).currentTime, *cache, *buffer);
    HumanPose pose;
    EvaluateHumanClip(constant, input, buffer->values, state, pose, *cache);
    GetReferenceHumanPose(constant, pose);

    DestroyClipValueBuffer(buffer, allocator);
    DestroyClipSampleCache(cache, allocator);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartOnce();
    if (size < kPrefix)
        return 0;
    float times[4];
    std::memcpy(times, data, sizeof(times));
    const uint8_t constantChoice = data[16];
    // The constant where a reader puts it: a 16-aligned block of its own.
    const size_t blobSize = size - kPrefix;
    GuardedAllocator allocator;
    void* block = allocator.Allocate(blobSize, 16);
    std::memcpy(block, data + kPrefix, blobSize);
    const auto* constant = static_cast<const ClipConstant*>(block);
    if (ValidateClipConstant(constant, blobSize, "fuzzed"))
        EvaluateAccepted(*constant, times, constantChoice);
    allocator.Deallocate(block);
    return 0;
}
