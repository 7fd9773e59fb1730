#include "Tests/Runtime/Animation/AnimationTestSupport.h"

#include "Runtime/Animation/vuzezuz/math/Quaternion.h"

#include <cmath>

CountingAllocator::~CountingAllocator()
{
    for (const auto& [pointer, size] : m_Live)
        m_Memory.Deallocate(pointer);
}

void* CountingAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    void* pointer = m_Memory.Allocate(size, alignment);
    m_Live[pointer] = size;
    ++m_Allocations;
    return pointer;
}

void CountingAllocator::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    if (m_Live.erase(pointer) == 0)
    {
        ++m_ForeignFrees;
        return;
    }
    m_Memory.Deallocate(pointer);
}

vuzezuz::float4 AxisAngle(float x, float y, float z, float angle)
{
    const float s = std::sin(angle / 2);
    return {x * s, y * s, z * s, std::cos(angle / 2)};
}

void ExpectNear4(const vuzezuz::float4& expected, const vuzezuz::float4& actual, float tolerance)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(expected[c], actual[c], tolerance) << "component " << c;
}

void ExpectSameRotation(const vuzezuz::float4& expected, const vuzezuz::float4& actual, float tolerance)
{
    ExpectNear4(expected, vuzezuz::QuatAlign(expected, actual), tolerance);
}

AnimationCurve MakeCurve(const std::vector<std::vector<float>>& keys)
{
    std::vector<Keyframe> frames;
    for (const std::vector<float>& key : keys)
    {
        Keyframe frame(key[0], key[1]);
        frame.inSlope = key.size() > 2 ? key[2] : 0.0f;
        frame.outSlope = key.size() > 3 ? key[3] : 0.0f;
        frames.push_back(frame);
    }
    AnimationCurve curve;
    curve.Assign(frames.data(), frames.data() + frames.size());
    return curve;
}

void CompiledClipFixture::Compile(const vuzezuz::ClipCompileSettings& settings)
{
    std::vector<vuzezuz::ClipCurveSource> sources;
    for (size_t i = 0; i < curves.size(); ++i)
        sources.push_back({names[i].c_str(), &curves[i]});
    globalIndex.assign(curves.size(), -1);
    constant = vuzezuz::CompileClip("Test", sources.data(), uint32_t(sources.size()), settings, allocator, &size,
                                    globalIndex.data());
    ASSERT_NE(nullptr, constant);
}

CompiledClipFixture::~CompiledClipFixture()
{
    vuzezuz::DestroyClipConstant(constant, allocator);
}

ClipEvaluation::ClipEvaluation(CompiledClipFixture& clip, uint32_t needed)
    : allocator(clip.allocator), cache(vuzezuz::CreateClipSampleCache(clip.Data(), needed, clip.allocator)),
      buffer(vuzezuz::CreateClipValueBuffer(clip.Data(), clip.allocator))
{
}

ClipEvaluation::ClipEvaluation(CompiledClipFixture& clip) : ClipEvaluation(clip, GetClipCurveCount(*clip.constant)) {}

ClipEvaluation::~ClipEvaluation()
{
    vuzezuz::DestroyClipValueBuffer(buffer, allocator);
    vuzezuz::DestroyClipSampleCache(cache, allocator);
}

std::vector<float> ClipEvaluation::At(const vuzezuz::ClipCurveData& data, float time)
{
    vuzezuz::EvaluateClip(data, time, *cache, *buffer);
    return std::vector<float>(buffer->values, buffer->values + buffer->count);
}
