#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Tests/Runtime/GfxDeviceGLES/LoggedGL.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
class BufferPoolGLESTest : public testing::Test
{
protected:
    BufferPoolGLESTest() : pool(&gl.gl, false)
    {
        gl.gl.ResetState();
        console.Clear();
    }

    // A buffer of the size, with storage, used in the current frame and released.
    DataBufferGLES* ReleasedAfterUse(size_t size)
    {
        DataBufferGLES* buffer = pool.AcquireBuffer(size, 1, false);
        buffer->Upload(0, size, nullptr);
        buffer->RecordUse();
        buffer->Release();
        return buffer;
    }
    void Advance(int frames)
    {
        for (int i = 0; i < frames; ++i)
            pool.AdvanceFrame();
    }

    ConsoleCapture console;
    LoggedGL gl;
    BufferPoolGLES pool;
};
} // namespace

TEST_F(BufferPoolGLESTest, ReusesFreeBuffersUpToHalfAsLargeAgain)
{
    DataBufferGLES* small = pool.AcquireBuffer(1400, 1, false);
    DataBufferGLES* large = pool.AcquireBuffer(1500, 4, false);
    small->Release();
    large->Release();
    EXPECT_EQ(pool.AcquireBuffer(1000, 1, false), small);
    EXPECT_EQ(small->GetSize(), 1400u);

    // 1,500 is not below 1,000 * 3 / 2: a new buffer.
    DataBufferGLES* index = pool.AcquireBuffer(1000, 4, false);
    EXPECT_NE(index, large);
    index->Release();
    small->Release();
}

TEST_F(BufferPoolGLESTest, WithoutFencesABufferReturnsFourFramesAfterItsUse)
{
    DataBufferGLES* used = ReleasedAfterUse(256);
    EXPECT_EQ(pool.PendingCount(), 1u);
    std::vector<DataBufferGLES*> others;
    for (int frame = 1; frame <= 3; ++frame)
    {
        pool.AdvanceFrame();
        others.push_back(pool.AcquireBuffer(256, 1, false));
        EXPECT_NE(others.back(), used) << "after " << frame << " frames";
    }
    pool.AdvanceFrame();
    EXPECT_EQ(pool.AcquireBuffer(256, 1, false), used);
    used->Release();
    for (DataBufferGLES* other : others)
        other->Release();
}

TEST_F(BufferPoolGLESTest, FencesDecideWhenFramesAreComplete)
{
    BufferPoolGLES fenced(&gl.gl, true);
    DataBufferGLES* buffer = fenced.AcquireBuffer(64, 8, false);
    buffer->Upload(0, 64, nullptr);
    buffer->RecordUse();
    buffer->Release();
    gl.log.clientWaitResult = GL_TIMEOUT_EXPIRED;
    fenced.AdvanceFrame();
    fenced.AdvanceFrame();
    EXPECT_EQ(fenced.PendingCount(), 1u);
    gl.log.clientWaitResult = GL_ALREADY_SIGNALED;
    fenced.AdvanceFrame();
    EXPECT_EQ(fenced.PendingCount(), 0u);
    // The oldest fence was asked twice, the next one once; none was waited for,
    // and each ask flushes, or a fence still queued might never signal.
    EXPECT_EQ(gl.log.Count("glClientWaitSync"), 3u);
    for (const auto& call : gl.log.CallsOf("glClientWaitSync"))
    {
        EXPECT_EQ(call.Int(1), GL_SYNC_FLUSH_COMMANDS_BIT);
        EXPECT_EQ(call.Int(2), 0);
    }
}

TEST_F(BufferPoolGLESTest, APresentWaitsForTheFrameFourBackWhileTheGPUHoldsIt)
{
    BufferPoolGLES fenced(&gl.gl, true);
    gl.log.clientWaitResult = GL_TIMEOUT_EXPIRED;
    // A GPU that finishes a frame only when waited for: each of the first five
    // frames makes a buffer; from the fifth present on, each waits for the frame
    // four back, whose buffer the next frame takes again.
    std::vector<DataBufferGLES*> used;
    for (int frame = 0; frame < 8; ++frame)
    {
        DataBufferGLES* buffer = fenced.AcquireBuffer(256, 1, false);
        buffer->Upload(0, 256, nullptr);
        buffer->RecordUse();
        buffer->Release();
        used.push_back(buffer);
        fenced.AdvanceFrame();
    }
    EXPECT_EQ(fenced.PendingCount(), 4u);
    for (size_t frame = 0; frame < 5; ++frame)
        EXPECT_EQ(std::count(used.begin(), used.begin() + 5, used[frame]), 1) << frame;
    for (size_t frame = 5; frame < 8; ++frame)
        EXPECT_EQ(used[frame], used[frame - 5]) << frame;
    size_t blocking = 0;
    for (const auto& call : gl.log.CallsOf("glClientWaitSync"))
        blocking += call.Int(2) > 0 ? 1 : 0;
    EXPECT_EQ(blocking, 4u); // presents 5 to 8

    // A wait that gives up leaves the frame to go on, its buffers pending.
    gl.log.blockingClientWaitResult = GL_TIMEOUT_EXPIRED;
    fenced.AdvanceFrame();
    fenced.AdvanceFrame();
    EXPECT_EQ(fenced.PendingCount(), 4u);
}

TEST_F(BufferPoolGLESTest, PruningRunsOnMultiplesOfTenAndSparesSmallBuffersLonger)
{
    struct Case
    {
        size_t size;
        int idleFramesKept;   // still there after this many idle frames
        int idleFramesPruned; // gone at the first pruning pass from this many
    };
    const Case cases[] = {{600000, 8, 9}, {600, 58, 59}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        BufferPoolGLES local(&gl.gl, false);
        // Use it on a frame that makes the given idle counts land on passes.
        while ((local.CurrentFrame() + c.idleFramesPruned) % 10 != 0)
            local.AdvanceFrame();
        DataBufferGLES* buffer = local.AcquireBuffer(c.size, 0, false);
        buffer->Upload(0, c.size, nullptr);
        buffer->RecordUse();
        const uint32_t used = local.CurrentFrame();
        buffer->Release();
        while (local.CurrentFrame() < used + uint32_t(c.idleFramesPruned) - 10)
            local.AdvanceFrame();
        EXPECT_EQ(local.FreeCount() + local.PendingCount(), 1u);
        while (local.CurrentFrame() < used + uint32_t(c.idleFramesPruned))
            local.AdvanceFrame();
        EXPECT_EQ(local.FreeCount() + local.PendingCount(), 0u);
    }
    // A pass on a kept count: 8 idle frames of the large buffer are not enough.
    BufferPoolGLES kept(&gl.gl, false);
    while ((kept.CurrentFrame() + 8) % 10 != 0)
        kept.AdvanceFrame();
    DataBufferGLES* buffer = kept.AcquireBuffer(600000, 0, false);
    buffer->Upload(0, 600000, nullptr);
    buffer->RecordUse();
    buffer->Release();
    for (int i = 0; i < 8; ++i)
        kept.AdvanceFrame();
    EXPECT_EQ(kept.FreeCount(), 1u);
}

// A buffer written every frame takes back one of its own earlier storages; one
// outgrown (a canvas's geometry doubling as a text is revealed) takes new ones of
// its new size until those come back, while the outgrown ones wait as free
// buffers until pruned. After the first frames none of it takes a heap block.
TEST_F(BufferPoolGLESTest, ABufferOutgrownInSteadyFramesTakesNoHeapBlock)
{
    auto frames = [this](size_t vertexBytes, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            DataBufferGLES* vertices = pool.AcquireBuffer(vertexBytes, 1, false);
            DataBufferGLES* indices = pool.AcquireBuffer(vertexBytes / 4, 5, false);
            vertices->RecordUse();
            indices->RecordUse();
            indices->Release();
            vertices->Release();
            pool.AdvanceFrame();
        }
    };
    frames(4096, 10);
    const size_t steadyBuffers = pool.FreeCount() + pool.PendingCount();
    const uint64_t before = MemoryManager::GetThreadAllocationCount();
    for (size_t bytes : {8192u, 16384u, 32768u})
        frames(bytes, 70);
    EXPECT_EQ(MemoryManager::GetThreadAllocationCount() - before, 0u);
    EXPECT_EQ(pool.FreeCount() + pool.PendingCount(), steadyBuffers) << "the outgrown storages pruned";
}

TEST_F(BufferPoolGLESTest, InvalidUsageIsReportedAndDynamic)
{
    EXPECT_EQ(DataBufferGLES::UsageHint(11), uint32_t(GL_DYNAMIC_DRAW));
    EXPECT_EQ(console.Text(), "ERROR: Invalid DataBufferGLES usage: 11");
}

TEST_F(BufferPoolGLESTest, ConstantBuffersUploadOnlyChangesAndOrphanBuffersInFlight)
{
    ConstantBufferCacheGLES cache(pool);
    const float initial[4] = {1, 2, 3, 4};
    cache.Register(7, sizeof(initial), initial);
    const int32_t entry = cache.Find(7, 2, sizeof(initial));
    ASSERT_EQ(entry, 0);
    cache.UpdateAndBind();
    EXPECT_EQ(gl.log.Count("glBufferData"), 1u);
    const uint32_t firstBuffer = cache.GetEntry(entry).buffer->GetName();
    EXPECT_EQ(gl.gl.GetUniformBufferBinding(2), firstBuffer);

    // The same bytes: nothing to upload.
    cache.SetData(entry, 0, initial, sizeof(initial));
    cache.SetData(entry, 4, &initial[1], 4);
    EXPECT_FALSE(cache.GetEntry(entry).dirty);
    cache.UpdateAndBind();
    EXPECT_EQ(gl.log.Count("glBufferData") + gl.log.Count("glBufferSubData"), 1u);

    // Changed while the GPU reads the buffer: another GL buffer takes the data.
    cache.RecordUse();
    const float changed = 9;
    cache.SetData(entry, 8, &changed, 4);
    EXPECT_TRUE(cache.GetEntry(entry).dirty);
    cache.UpdateAndBind();
    EXPECT_NE(cache.GetEntry(entry).buffer->GetName(), firstBuffer);
    EXPECT_EQ(pool.PendingCount(), 1u);
}

TEST_F(BufferPoolGLESTest, PartialWritesKeepTheWholeStorage)
{
    // The shared counter buffer: words written one by one stay in one storage of
    // its whole size, each a write of its own place.
    DataBufferGLES* counters = pool.AcquireBuffer(1024, 10, true);
    gl.log.ClearCalls();
    const uint32_t value = 7;
    counters->Upload(0, 4, &value);
    counters->Upload(4, 4, &value);
    EXPECT_EQ(counters->GetSize(), 1024u);
    EXPECT_EQ(gl.log.Count("glBufferData"), 0u);
    const auto writes = gl.log.CallsOf("glBufferSubData");
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].Int(1), 0);
    EXPECT_EQ(writes[1].Int(1), 4);
    counters->Release();

    // A pooled storage taken for less than it holds is written in part too...
    DataBufferGLES* large = pool.AcquireBuffer(1400, 9, false);
    large->Upload(0, 1400, nullptr);
    large->Release();
    DataBufferGLES* compute = pool.AcquireBuffer(1000, 9, false);
    ASSERT_EQ(compute, large);
    std::vector<uint8_t> bytes(1000, 1);
    gl.log.ClearCalls();
    compute->Upload(0, bytes.size(), bytes.data());
    EXPECT_EQ(compute->GetSize(), 1400u);
    EXPECT_EQ(gl.log.Count("glBufferSubData"), 1u);

    // ...unless its data becomes all it holds: then the storage is made anew at
    // the data's size.
    gl.log.ClearCalls();
    compute->Replace(bytes.size(), bytes.data());
    EXPECT_EQ(compute->GetSize(), 1000u);
    EXPECT_EQ(gl.log.Count("glBufferData"), 1u);
    EXPECT_EQ(gl.log.Count("glBufferSubData"), 0u);
    compute->Release();
}
