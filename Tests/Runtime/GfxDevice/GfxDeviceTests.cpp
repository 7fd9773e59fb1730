/*
 * Most tests here run the base device's shared behaviour on a RecordingGfxDevice, which keeps its
 * buffers in host memory and logs calls as text, so results can be read back and compared. They go
 * from IDs, the texture map and matrices through default answers, geometry jobs and plug-in events
 * to values, statistics and asynchronous commands. A second stub device, with empty bodies, shows
 * what the threadable base does by itself. Several tests change process-wide state such as the
 * current device, the plug-in list or the resource reloaders, and put it back before they end.
 */
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/SharedGfxBuffer.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/GfxDeviceState.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/PluginEvents.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Loading/LoadingServices.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProcessOfItsOwn.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace
{
// ---- IDs ----
// The counters are the process's: the first IDs are looked at in a process of
// their own, where no other test took any.
TEST(GfxDeviceIDs, TextureIDsStartAt11AndStayUniqueAcrossThreads)
{
    // The function runs in the other process and its result must be zero. The IDs are printed
    // there on a mismatch, since this process sees nothing but the outcome.
    ExpectZeroFromProcessOfItsOwn(
        []
        {
            RecordingGfxDevice device;
            const uint32_t first = device.AllocTextureID().id, second = device.AllocTextureID().id;
            const uint32_t buffer = device.CreateComputeBufferID();
            if (first == 11u && second == 12u && buffer == 1u)
                return 0;
            std::fprintf(stderr, "texture IDs %u, %u and compute buffer ID %u\n", first, second, buffer);
            return 1;
        });

    RecordingGfxDevice device;
    // Marks where the counter stands now, whatever earlier tests took from it.
    const uint32_t before = device.AllocTextureID().id;

    constexpr int kThreads = 8;
    constexpr int kPerThread = 5000;
    // The outer vector gets its full size before a thread starts, and each thread appends to its
    // own inner list, so the test needs no lock of its own.
    std::vector<std::vector<uint32_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kPerThread; ++i)
                    ids[size_t(t)].push_back(device.AllocTextureID().id);
            });
    for (std::thread& thread : threads)
        thread.join();
    // A set drops duplicates, so an ID given out twice makes it smaller than 8 x 5000 = 40000.
    std::set<uint32_t> all;
    for (const auto& list : ids)
        all.insert(list.begin(), list.end());
    ASSERT_EQ(all.size(), size_t(kThreads * kPerThread)) << "an ID was handed out twice";
    // Together with the size check, the two ends prove that no ID was skipped: if before is 13,
    // the threads must have received exactly 14 to 40013.
    EXPECT_EQ(*all.begin(), before + 1);
    EXPECT_EQ(*all.rbegin(), before + kThreads * kPerThread);
}

// ---- TextureID map ----
TEST(TextureIdMap, FollowsAReferenceMapThroughManyInsertsAndErases)
{
    TextureIdMap map;
    // The same operations go into a standard map, which supplies the right answer for each lookup
    // and erase.
    std::unordered_map<uint32_t, void*> reference;
    // A fixed seed makes the sequence of erases the same on each run, so a failure can be
    // repeated.
    uint32_t state = 12345;
    auto next = [&]
    {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    auto checkLoad = [&]
    {
        // The bucket count must be a power of two, at most half full, and above the minimum size
        // at least a fifth full. A table grown to 64 buckets may thus hold 13 to 32 entries: 13 x
        // 5 = 65 reaches 64, and 32 x 2 does not pass it.
        const uint32_t buckets = map.GetBucketCount();
        ASSERT_GE(buckets, TextureIdMap::kMinBucketCount);
        ASSERT_EQ(buckets & (buckets - 1), 0u);
        ASSERT_LE(map.GetCount() * 2, buckets) << "the table grows at half load";
        if (buckets > TextureIdMap::kMinBucketCount)
        {
            ASSERT_GE(map.GetCount() * 5, buckets) << "a table under a fifth full shrinks";
        }
    };

    // Grow to 10,000 entries, erasing now and then, then erase everything.
    for (uint32_t i = 0; i < 10000; ++i)
    {
        // Keys run 11, 18, 25 and so on, so they are distinct and any of them can be computed
        // again from its index.
        const uint32_t key = 11 + i * 7;
        // A made-up pointer that differs for each key and is never null, so it cannot be confused
        // with a failed lookup. Nothing reads through it.
        void* value = reinterpret_cast<void*>(uintptr_t(key) * 16);
        map.Insert(key, value);
        reference[key] = value;
        if (next() % 4 == 0)
        {
            // The modulus picks among the keys inserted so far, including the one just added. The
            // victim may have been erased earlier, in which case both maps must report that
            // nothing was removed.
            const uint32_t victim = 11 + (next() % (i + 1)) * 7;
            EXPECT_EQ(map.Erase(victim), reference.erase(victim) == 1);
        }
        // An ASSERT inside the lambda leaves only the lambda. This wrapper carries the failure out
        // and ends the test.
        ASSERT_NO_FATAL_FAILURE(checkLoad());
    }
    EXPECT_EQ(map.GetCount(), reference.size());
    for (uint32_t i = 0; i < 10000; ++i)
    {
        const uint32_t key = 11 + i * 7;
        const auto it = reference.find(key);
        // Erased keys are looked up as well and must answer null.
        ASSERT_EQ(map.Find(key), it == reference.end() ? nullptr : it->second) << key;
    }
    std::vector<uint32_t> keys;
    for (const auto& [key, value] : reference)
        keys.push_back(key);
    for (uint32_t key : keys)
    {
        ASSERT_TRUE(map.Erase(key));
        // Checked after each erase, because the table has to shrink along the way and not just at
        // the end.
        ASSERT_NO_FATAL_FAILURE(checkLoad());
    }
    EXPECT_EQ(map.GetCount(), 0u);
    EXPECT_EQ(map.GetBucketCount(), TextureIdMap::kMinBucketCount);
    EXPECT_FALSE(map.Erase(11));
    EXPECT_EQ(map.Find(11), nullptr);
}

// Keys whose hashes pick the same bucket spill past a full group; lookups, erases
// and re-inserts must follow them there and past erased buckets.
TEST(TextureIdMap, KeysCollidingInOneGroupStayReachable)
{
    TextureIdMap map;
    // With a power-of-two bucket count, masking the hash gives the bucket index.
    const uint32_t mask = TextureIdMap::kMinBucketCount - 1;
    // Clearing the two low bits rounds the index down to the first bucket of its group of four, so
    // indices 8 to 11 all give 8.
    const uint32_t home = TextureIdMap::Hash(11) & mask & ~3u;
    std::vector<uint32_t> colliding;
    // Tries keys upward until ten of them start in that group. Four fit there, so the others must
    // be stored in further groups.
    for (uint32_t key = 11; colliding.size() < 10; ++key)
    {
        if ((TextureIdMap::Hash(key) & mask & ~3u) == home)
            colliding.push_back(key);
    }
    // The value encodes both the key and the round, so a lookup that returns another key's value
    // or one from before a replacement is noticed.
    auto valueOf = [](uint32_t key, uint32_t round) { return reinterpret_cast<void*>(uintptr_t(key) * 8 + round); };
    for (uint32_t key : colliding)
        map.Insert(key, valueOf(key, 0));
    // The table must not have grown, because a larger mask could spread the keys over different
    // groups and the collisions would be gone.
    ASSERT_EQ(map.GetBucketCount(), TextureIdMap::kMinBucketCount);

    // Erase the first and the fifth: the rest, stored after them, stay found.
    EXPECT_TRUE(map.Erase(colliding[0]));
    EXPECT_TRUE(map.Erase(colliding[4]));
    // Erasing the same key twice must fail the second time: the bucket left behind no longer
    // counts as a match.
    EXPECT_FALSE(map.Erase(colliding[4]));
    for (size_t i = 0; i < colliding.size(); ++i)
    {
        const bool erased = i == 0 || i == 4;
        EXPECT_EQ(map.Find(colliding[i]), erased ? nullptr : valueOf(colliding[i], 0)) << colliding[i];
    }
    // Inserting again (into the erased buckets) and replacing the last one.
    map.Insert(colliding[4], valueOf(colliding[4], 1));
    map.Insert(colliding[0], valueOf(colliding[0], 1));
    map.Insert(colliding[9], valueOf(colliding[9], 1));
    // Two keys came back and one was replaced, so the count is ten again. Eleven would mean that
    // the replaced key was stored twice.
    EXPECT_EQ(map.GetCount(), colliding.size());
    for (size_t i = 0; i < colliding.size(); ++i)
    {
        const uint32_t round = (i == 0 || i == 4 || i == 9) ? 1 : 0;
        EXPECT_EQ(map.Find(colliding[i]), valueOf(colliding[i], round)) << colliding[i];
    }
}

TEST(TextureIdMap, ReplacesTheValueOfAPresentKey)
{
    TextureIdMap map;
    int a = 0, b = 0;
    map.Insert(42, &a);
    // The second insert must overwrite in place and leave the count at one.
    map.Insert(42, &b);
    EXPECT_EQ(map.GetCount(), 1u);
    EXPECT_EQ(map.Find(42), &b);
}

// ---- Matrices ----
class GfxDeviceMatrices : public testing::Test
{
protected:
    RecordingGfxDevice device;
    Matrix4x4f perspective;
    // The near plane is at 0.3 and the far plane at 100, the two distances whose depth is checked
    // below.
    void SetUp() override { perspective.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f); }
};

TEST_F(GfxDeviceMatrices, WithoutOpenGLConventionsDepthMapsToZeroOne)
{
    device.SetProjectionMatrix(perspective);
    const Matrix4x4f& adjusted = device.GetDeviceProjectionMatrix();
    // Elements are stored by column, so column * 4 + 2 is the z row and + 3 the w row. Replacing z
    // with half of z plus half of w moves the range from -w..w to 0..w: z = -w becomes 0, and z =
    // w stays w.
    for (int column = 0; column < 4; ++column)
        EXPECT_FLOAT_EQ(adjusted[column * 4 + 2],
                        0.5f * perspective[column * 4 + 2] + 0.5f * perspective[column * 4 + 3])
            << "column " << column;
    // The near plane lands on 0 and the far plane on 1.
    auto depthAt = [&](float z)
    {
        // Follows the point (0, 0, z, 1) through the z and w rows; dividing the two gives its
        // depth. Points in front of the camera have negative z.
        const float clipZ = adjusted[2] * 0 + adjusted[10] * z + adjusted[14];
        const float clipW = adjusted[11] * z + adjusted[15];
        return clipZ / clipW;
    };
    EXPECT_NEAR(depthAt(-0.3f), 0.0f, 1e-5f);
    EXPECT_NEAR(depthAt(-100.0f), 1.0f, 1e-4f);
    // The projection as it was set must stay readable unchanged next to the adjusted one.
    EXPECT_EQ(std::memcmp(&device.GetProjectionMatrix(), &perspective, sizeof(perspective)), 0);
    EXPECT_NE(device.GetMatrixChanges() & kProjectionMatrixChanged, 0u);

    RecordingGfxDevice gl;
    // With OpenGL clip space the depth range needs no adjustment, so the device matrix must equal
    // the given one bit for bit.
    gl.SetOpenGLClipSpace(true);
    gl.SetProjectionMatrix(perspective);
    EXPECT_EQ(std::memcmp(&gl.GetDeviceProjectionMatrix(), &perspective, sizeof(perspective)), 0);
}

TEST_F(GfxDeviceMatrices, InvertingTheProjectionFlipsOnceAndRestores)
{
    device.SetProjectionMatrix(perspective);
    // A copy, because the getter returns a reference whose contents change with the calls below.
    // The next line keeps a reference on purpose, to read the current value after each change.
    const Matrix4x4f original = device.GetDeviceProjectionMatrix();
    const float& paramsX = device.GetBuiltinValues().vectors[kBuiltinVectorProjectionParams].x;

    device.SetInvertProjectionMatrix(true);
    // Setting the same state again must do nothing; a second negation would undo the first.
    device.SetInvertProjectionMatrix(true);
    // Elements 5 and 13 belong to the y row, which is the one negated to turn the picture upside
    // down.
    EXPECT_FLOAT_EQ(device.GetDeviceProjectionMatrix()[5], -original[5]);
    EXPECT_FLOAT_EQ(device.GetDeviceProjectionMatrix()[13], -original[13]);
    EXPECT_FLOAT_EQ(paramsX, -1.0f);

    device.SetInvertProjectionMatrix(false);
    EXPECT_FLOAT_EQ(device.GetDeviceProjectionMatrix()[5], original[5]);
    EXPECT_FLOAT_EQ(device.GetDeviceProjectionMatrix()[13], original[13]);
    EXPECT_FLOAT_EQ(paramsX, 1.0f);
}

TEST_F(GfxDeviceMatrices, ViewResetsTheWorldAndFeedsViewProjection)
{
    Matrix4x4f world;
    world.SetTranslate(Vector3f{5, 6, 7});
    // Set before the view so that there is a world matrix to lose: the world-view matrix can equal
    // the view alone only if the world went back to identity.
    device.SetWorldMatrix(world);
    Matrix4x4f view;
    view.SetTranslate(Vector3f{1, 2, 3});
    device.SetProjectionMatrix(perspective);
    device.SetViewMatrix(view);

    EXPECT_EQ(std::memcmp(&device.GetWorldViewMatrix(), &view, sizeof(view)), 0);
    // After setting the view, neither the world nor the view is marked as changed, although both
    // matrices are different now.
    EXPECT_EQ(device.GetMatrixChanges() & (kWorldMatrixChanged | kViewMatrixChanged), 0u);
    Matrix4x4f expected = device.GetDeviceProjectionMatrix();
    // The comparison is on bytes, so the expected product is formed in the same order as the
    // device's, projection times view. Another order or rounding would fail.
    expected *= view;
    EXPECT_EQ(
        std::memcmp(&device.GetBuiltinValues().matrices[kBuiltinMatrixViewProjection], &expected, sizeof(expected)), 0);
    // The view moves by (1, 2, 3), so its inverse moves by -1 in x, which is stored at index 12,
    // the start of the last column.
    EXPECT_FLOAT_EQ(device.GetBuiltinValues().matrices[kBuiltinMatrixInverseView][12], -1.0f);

    // A mirroring transform type flips the winding.
    device.SetWorldMatrixAndType(world, 4);
    EXPECT_EQ(device.calls.back(), "SetWorldWinding(1)");
}

// ---- Default operations ----
TEST(GfxDeviceDefaults, ConstantAnswers)
{
    RecordingGfxDevice device;
    EXPECT_EQ(device.InsertCPUFence(), 0u);
    EXPECT_EQ(device.GetNextCPUFence(), 0u);
    device.WaitOnCPUFence(0); // returns at once
    EXPECT_EQ(device.GetNativeContext(), nullptr);
    EXPECT_EQ(device.CreateGPUSkinningPoseBuffer(), nullptr);
    // The base has no state that can be lost, so it reports the state as handled.
    EXPECT_TRUE(device.HandleInvalidState());
    EXPECT_EQ(device.GetDefaultRTFormat(), 0);
    EXPECT_EQ(device.GetDefaultHDRRTFormat(), 2);
    EXPECT_FALSE(device.HasActiveRandomWriteTarget());
    EXPECT_FALSE(device.CreateComputeProgram(nullptr, 0).IsValid());
    EXPECT_TRUE(device.IsVRAvailable());
    EXPECT_EQ(device.GetFrameQueueDepth(), 0);
    EXPECT_FALSE(device.NeedsPendingJobWait());
    EXPECT_TRUE(device.CanPresentFrame());
    EXPECT_EQ(device.GetDeviceValue200(), 0);
    // Without sparse textures the answer is a tile of 1 by 1, not 0, so a caller may divide by it.
    const SparseTextureInfo tile = device.CreateSparseTexture(TextureID{5}, 256, 256, 4, 1);
    EXPECT_EQ(tile.tileWidth, 1);
    EXPECT_EQ(tile.tileHeight, 1);

    RenderSurfaceBase surface;
    EXPECT_EQ(device.GetRealRenderSurface(&surface), &surface);
    EXPECT_EQ(device.GetRealRenderSurface(nullptr), nullptr);

    // A default that does nothing leaves outputs alone.
    uint8_t untouched[4] = {1, 2, 3, 4};
    device.GetComputeBufferData(1, untouched, sizeof(untouched));
    EXPECT_EQ(untouched[0], 1);
    // An arbitrary non-null value, there to show whether the call overwrites the handle. It is
    // compared and never followed.
    ConstantBufferHandle handles[1] = {{reinterpret_cast<void*>(0x10)}};
    const uint32_t sizes[1] = {16};
    device.CreateComputeConstantBuffers(1, sizes, handles);
    EXPECT_EQ(handles[0].object, reinterpret_cast<void*>(0x10));
}

TEST(GfxDeviceDefaults, StoredParameters)
{
    RecordingGfxDevice device;
    device.SetCapsOverrideValue(3);
    EXPECT_EQ(GetGraphicsCapabilities().hardwareTier, 3);
    // The capabilities belong to the process and outlive this device, so the 3 written through it
    // is replaced before other tests run.
    GetGraphicsCapabilities().hardwareTier = 2;
    device.SetDeviceDescriptionValue(9);
    EXPECT_EQ(device.GetDeviceParameter(), 9);
    device.SetUserStencilBits(0x30);
    EXPECT_EQ(device.GetUserStencilBits(), 0x30);
    device.SetGlobalDepthBias(1.5f, 2.5f);
    EXPECT_FLOAT_EQ(device.GetDepthBias(), 1.5f);
    EXPECT_FLOAT_EQ(device.GetSlopeDepthBias(), 2.5f);

    device.SetUserBackfaceMode(true);
    device.SetForceCullMode(1);
    // Invalidating drops the stored cull settings: the user's backface mode goes back to false and
    // the forced cull mode to -1, its value for none forced.
    device.InvalidateState();
    EXPECT_FALSE(device.GetUserBackfaceMode());
    EXPECT_EQ(device.GetForceCullMode(), -1);
}

TEST(GfxDeviceDefaults, RenderTargetConfigIsCheckedAgainstTheMaximumSize)
{
    RecordingGfxDevice device;
    // The limit is read from the capabilities, so the cases hold on whatever value is set there.
    // The limit itself is still allowed, and either side alone can make a size invalid.
    const int32_t limit = GetGraphicsCapabilities().maxRenderBufferSize;
    struct Case
    {
        int32_t width;
        int32_t height;
        bool valid;
    };
    const Case cases[] = {
        {limit, limit, true}, {limit + 1, 1, false}, {1, limit + 1, false}, {limit + 1, limit + 1, false}, {1, 1, true},
    };
    for (const Case& test : cases)
        EXPECT_EQ(device.IsValidRenderTargetSize(test.width, test.height), test.valid)
            << test.width << " x " << test.height;
}

TEST(GfxDeviceDefaults, CurrentTargetSizeIsZeroWithoutAColourSurface)
{
    RecordingGfxDevice device;
    device.SetFramebufferSize(320, 200);
    EXPECT_EQ(device.GetActiveRenderTargetWidth(), 320);
    EXPECT_EQ(device.GetActiveRenderTargetHeight(), 200);
    // The frame buffer keeps its 320 by 200, but with no colour surface bound the active size must
    // be zero in both directions.
    device.SetColorTargetBound(false);
    EXPECT_EQ(device.GetActiveRenderTargetWidth(), 0);
    EXPECT_EQ(device.GetActiveRenderTargetHeight(), 0);
}

TEST(GfxDeviceDefaults, DefaultVertexBufferGrowsByPowersOfTwoOnly)
{
    RecordingGfxDevice device;
    // The cast to the host buffer gives access to the bytes the device wrote.
    auto* buffer = static_cast<RecordingGfxDevice::HostBuffer*>(device.GetDefaultVertexBuffer(1, 5));
    ASSERT_NE(buffer, nullptr);
    // Five vertices are rounded up to eight, at eight bytes each: 64 bytes. The room beyond the
    // request is filled too, as the loop over all eight shows.
    ASSERT_EQ(buffer->bytes.size(), 8u * 8u);
    for (int i = 0; i < 8; ++i)
    {
        uint32_t entry[2];
        std::memcpy(entry, buffer->bytes.data() + i * 8, 8);
        EXPECT_EQ(entry[0], 0x00FF0000u);
        EXPECT_EQ(entry[1], 0x000000FFu);
    }
    const size_t updates = device.CallsStartingWith("UpdateBuffer").size();
    // Three vertices fit into the eight already there, so the same buffer comes back and no new
    // update is logged.
    EXPECT_EQ(device.GetDefaultVertexBuffer(1, 3), buffer);
    EXPECT_EQ(device.CallsStartingWith("UpdateBuffer").size(), updates) << "a smaller request keeps the buffer";

    // The first argument selects another buffer with its own contents. A request for zero vertices
    // still gives room for one, eight bytes.
    auto* white = static_cast<RecordingGfxDevice::HostBuffer*>(device.GetDefaultVertexBuffer(0, 0));
    ASSERT_EQ(white->bytes.size(), 8u);
    uint32_t entry[2];
    std::memcpy(entry, white->bytes.data(), 8);
    EXPECT_EQ(entry[0], 0xFFFFFFFFu);
    EXPECT_EQ(entry[1], 0u);
}

TEST(GfxDeviceDefaults, RenderSurfacesAreCreatedFlaggedAndDestroyed)
{
    RecordingGfxDevice device;
    RenderSurfaceBase* color = device.CreateRenderColorSurface(TextureID{20}, 64, 32, 1, 1, 2, 0, 0);
    EXPECT_EQ(color->flags & kRenderSurfaceFlagCreationFailed, 0u);
    EXPECT_EQ(color->isColor, 1);
    // Apart from the texture ID, this differs from the call above in the -1, which makes the
    // creation fail. The caller must look at the flag, since the pointer is not null.
    RenderSurfaceBase* failed = device.CreateRenderColorSurface(TextureID{21}, 64, 32, 1, 1, 2, -1, 0);
    ASSERT_NE(failed, nullptr) << "a failed creation still answers the record";
    EXPECT_NE(failed->flags & kRenderSurfaceFlagCreationFailed, 0u);
    RenderSurfaceBase* depth = device.CreateRenderDepthSurface(TextureID{22}, 64, 32, 1, 2, 1, 0);
    EXPECT_EQ(depth->depth, 1);
    EXPECT_EQ(depth->isColor, 0);

    device.SetBackBufferColorDepthSurface(color, depth);
    RenderSurfaceBase* backBuffer = device.GetBackBufferColorSurface();
    ASSERT_NE(backBuffer, nullptr);
    EXPECT_EQ(backBuffer->width, 64);
    // DestroyRenderSurface takes its argument by reference and clears it on success. For a
    // back-buffer record it must leave the caller's pointer as it was.
    device.DestroyRenderSurface(backBuffer);
    EXPECT_EQ(backBuffer, device.GetBackBufferColorSurface()) << "back-buffer records are never destroyed";
    RenderSurfaceBase* none = nullptr;
    // A null surface is accepted and ignored.
    device.DestroyRenderSurface(none);

    for (RenderSurfaceBase* surface : {color, failed, depth})
    {
        // A separate variable receives the null, because the loop variable is needed just to name
        // the surface.
        RenderSurfaceBase* handle = surface;
        device.DestroyRenderSurface(handle);
        EXPECT_EQ(handle, nullptr);
    }
    // The failed surface goes through the platform's destroy as well, while the back buffer and
    // the null one add no call: three in total.
    EXPECT_EQ(device.CallsStartingWith("DestroyRenderSurfacePlatform").size(), 3u);
}

// ---- Geometry jobs ----
void FillJob(GeometryJobData* data)
{
    // A job may have no vertices. The byte 0xAB differs from the zeros of a fresh buffer, so the
    // tests can tell which range was written.
    if (data->vertexData != nullptr)
        std::memset(data->vertexData, 0xAB, data->vertexSize);
    for (uint32_t i = 0; i < data->indexCount; ++i)
        static_cast<uint16_t*>(data->indexData)[i] = uint16_t(i);
}

class GfxDeviceGeometryJobs : public testing::Test
{
protected:
    // Scheduling a geometry job needs a running job system, so it is created for each test and
    // torn down after it.
    void SetUp() override { CreateJobSystem(); }
    void TearDown() override { DestroyJobSystem(); }
};

TEST_F(GfxDeviceGeometryJobs, DynamicVBOJobsShareTheLeastCommonMultipleStride)
{
    RecordingGfxDevice device;
    GeometryJobData outputs[2];
    GeometryJobInstruction jobs[2];
    // The handle is taken before scheduling and is what the job is ended by later.
    jobs[0].handle = device.AllocateGeometryJobHandle();
    jobs[0].stride = 12;
    jobs[0].vertexCount = 5;
    jobs[0].indexCount = 3;
    jobs[0].output = &outputs[0];
    jobs[1].handle = device.AllocateGeometryJobHandle();
    jobs[1].stride = 16;
    jobs[1].vertexCount = 2;
    jobs[1].indexCount = 6;
    jobs[1].output = &outputs[1];
    DynamicVBOChunkHandle chunk;
    // Both jobs are packed into a single chunk, and the pointers into it are delivered through
    // their output records.
    device.ScheduleDynamicVBOGeometryJobs(&FillJob, jobs, 2, kPrimitiveTriangles, &chunk);

    const auto& requests = device.GetHostDynamicVBO()->requests;
    ASSERT_EQ(requests.size(), 1u);
    // 48 is the least common multiple of 12 and 16. An offset that is a whole number of 48-byte
    // steps is also a whole number of vertices for either job.
    EXPECT_EQ(requests[0].stride, 48u);
    // 60 bytes, then the 16-byte block from offset 64 to 96: two 48-byte vertices.
    EXPECT_EQ(requests[0].maxVertices, 2u);
    // The indices are simply added, 3 + 6.
    EXPECT_EQ(requests[0].maxIndices, 9u);
    // The first block ends at byte 60, but the second must start on a multiple of its own stride
    // of 16, so it begins at 64.
    EXPECT_EQ(static_cast<uint8_t*>(outputs[1].vertexData) - static_cast<uint8_t*>(outputs[0].vertexData), 64);
    EXPECT_EQ(static_cast<uint16_t*>(outputs[1].indexData) - static_cast<uint16_t*>(outputs[0].indexData), 3);

    // Ending the first handle releases the shared chunk as a whole, with the 2 vertices and 9
    // indices that were requested.
    device.EndGeometryJob(jobs[0].handle);
    const auto& releases = device.GetHostDynamicVBO()->releases;
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0], (std::pair<uint32_t, uint32_t>{2, 9}));
    // Byte 59 is the last of the first job's 5 x 12 = 60, so finding the pattern there means the
    // whole block was filled.
    EXPECT_EQ(static_cast<uint8_t*>(outputs[0].vertexData)[59], 0xAB) << "the job ran before the chunk was released";
    device.EndGeometryJob(jobs[0].handle); // a finished handle is ignored
    EXPECT_EQ(releases.size(), 1u);
}

TEST_F(GfxDeviceGeometryJobs, NoHandleIsZeroSoZeroCanMeanNone)
{
    RecordingGfxDevice device;
    // Slot 0 handed out and ended through every generation, twice round.
    for (int i = 0; i < 600; ++i)
    {
        // Each handle is ended before the next is taken, so slot 0 is used again each time.
        const uint32_t handle = device.AllocateGeometryJobHandle();
        ASSERT_NE(handle, 0u) << i;
        // The low 24 bits hold the slot, which stays 0, and the top 8 bits the generation. The
        // handle is therefore non-zero only if the generation skips 0 when it wraps, and 600
        // rounds pass that point twice.
        ASSERT_EQ(handle & 0xFFFFFFu, 0u);
        device.EndGeometryJob(handle);
    }
}

TEST(SharedGfxBuffer, WritingWhileAnotherHolderDrawsGivesTheWriterAFreshBuffer)
{
    RecordingGfxDevice device;
    // Create returns the buffer with one reference, held by the owner.
    SharedGfxBuffer* owner = SharedGfxBuffer::Create(device, kGfxBufferKindVertex);
    owner->Reserve(64);
    owner->Reserve(16); // never shrinks
    EXPECT_EQ(owner->GetSize(), 64u);
    EXPECT_EQ(SharedGfxBuffer::Unshare(owner), owner) << "the only holder writes in place";

    // A drawer of the last frame still holds it: the owner moves on to a new buffer,
    // empty and of the same kind, and the drawer keeps what it holds.
    SharedGfxBuffer* drawn = owner;
    // The second reference stands for a draw still in flight, and it is what makes the next
    // Unshare give out another buffer.
    drawn->AddRef();
    // The writer must carry on with the returned pointer: its reference to the old buffer has been
    // given up, which is why the drawer's count is back to 1.
    owner = SharedGfxBuffer::Unshare(owner);
    ASSERT_NE(owner, drawn);
    EXPECT_NE(owner->GetBuffer(), drawn->GetBuffer());
    EXPECT_EQ(owner->GetKind(), kGfxBufferKindVertex);
    // The size starts again at zero, so the writer has to reserve before it writes.
    EXPECT_EQ(owner->GetSize(), 0u);
    EXPECT_EQ(drawn->GetRefCount(), 1);
    EXPECT_EQ(drawn->GetSize(), 64u);
    // The old and the new buffer exist side by side until the drawer lets go.
    EXPECT_EQ(device.GetLiveBufferCount(), 2u);

    // The last release of each deletes its device buffer.
    drawn->Release();
    EXPECT_EQ(device.GetLiveBufferCount(), 1u);
    owner->Release();
    EXPECT_EQ(device.GetLiveBufferCount(), 0u);
}

TEST_F(GfxDeviceGeometryJobs, BufferJobsWriteIntoMappedBuffersUntilEnded)
{
    RecordingGfxDevice device;
    GfxBuffer* vertices = device.CreateVertexBuffer();
    // Null data gives the buffer its 64 bytes without contents to copy; the checks below expect
    // zeros wherever the job did not write.
    device.UpdateBuffer(vertices, 0, 1, 64, nullptr, 0);
    GeometryJobData output;
    GeometryJobInstruction job;
    job.handle = device.AllocateGeometryJobHandle();
    job.vertexBuffer = vertices;
    job.vertexOffset = 16;
    job.vertexSize = 32;
    job.output = &output;
    device.ScheduleGeometryJobs(&FillJob, &job, 1);
    // The buffer stays mapped after scheduling, because the job writes straight into it.
    EXPECT_TRUE(static_cast<RecordingGfxDevice::HostBuffer*>(vertices)->mapped);
    // Ends the job and unmaps the buffer. The bytes are read after this, when the job can no
    // longer be writing.
    device.EndAllGeometryJobs();
    const auto& bytes = static_cast<RecordingGfxDevice::HostBuffer*>(vertices)->bytes;
    EXPECT_FALSE(static_cast<RecordingGfxDevice::HostBuffer*>(vertices)->mapped);
    // Offset 16 and size 32 cover bytes 16 to 47. The neighbours on both sides, 15 and 48, must be
    // untouched.
    EXPECT_EQ(bytes[15], 0);
    EXPECT_EQ(bytes[16], 0xAB);
    EXPECT_EQ(bytes[47], 0xAB);
    EXPECT_EQ(bytes[48], 0);
    device.DeleteBuffer(vertices);
}

// ---- Plug-in rendering ----
std::vector<std::string>* gPluginTrace;

void TracedRenderEvent(int32_t eventID)
{
    // Writes into the device's own call log, so the events and the device's hooks end up in one
    // list that shows their order.
    gPluginTrace->push_back("render " + std::to_string(eventID));
}

TEST(GfxDevicePlugins, RenderEventsRunBetweenTheRealDevicesHooksOfEachRenderingPlugin)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    // Must be set before an event is sent, since the callback follows this pointer unchecked.
    gPluginTrace = &device.calls;
    GetPluginCallbacksList().clear();
    GetPluginCallbacksList().push_back(PluginCallbacks{});
    GetPluginCallbacksList().back().renderEventCallback = &TracedRenderEvent;
    GetPluginCallbacksList().push_back(PluginCallbacks{}); // no render callback: no hooks
    GetPluginCallbacksList().push_back(PluginCallbacks{});
    GetPluginCallbacksList().back().renderEventCallback = &TracedRenderEvent;

    // Before any graphics device is created the plug-ins are not called.
    const bool created = IsGfxDeviceCreated();
    // The created flag is global, so its old value was saved and is put back once the events are
    // sent.
    SetGfxDeviceCreated(false);
    SendPluginRenderEvent(5);
    EXPECT_TRUE(device.calls.empty());
    SetGfxDeviceCreated(true);

    // The event goes to both plug-ins that have a render callback, with a pair of hooks around
    // each: six entries. The next call names its callback directly and adds three, whatever the
    // list holds.
    device.IssuePluginEvent(7);
    device.IssuePluginEventWithCallback(&TracedRenderEvent, 9);
    SetGfxDeviceCreated(created);
    const std::vector<std::string> expected = {
        "BeforePluginEvent", "render 7",          "AfterPluginEvent", "BeforePluginEvent", "render 7",
        "AfterPluginEvent",  "BeforePluginEvent", "render 9",         "AfterPluginEvent",
    };
    EXPECT_EQ(device.calls, expected);
    // The registered callbacks write through a pointer to this device's log, so they are removed
    // before the device goes away.
    GetPluginCallbacksList().clear();
    SetGfxDevice(nullptr);
}

// ---- Built-in values and statistics ----
TEST(GfxDeviceValues, BuiltinValuesStartAtZeroExceptTheLightPositions)
{
    RecordingGfxDevice device;
    const BuiltinShaderParamValues& values = device.GetBuiltinValues();
    // Vectors 8 to 15 are the eight light positions, which start with x = 1; the others start with
    // 0.
    for (int i = 0; i < kBuiltinVectorParamCount; ++i)
        EXPECT_EQ(values.vectors[i].x, i >= 8 && i < 16 ? 1.0f : 0.0f) << "vector " << i;
    for (const Matrix4x4f& matrix : values.matrices)
        EXPECT_EQ(matrix[0], 0.0f);
    // An unset texture is marked by the dimension 6 and the sampler -1, so zero does not mean
    // empty here.
    EXPECT_EQ(values.textures[0].dimension, 6);
    EXPECT_EQ(values.textures[0].sampler, -1);
}

// Names are matched exactly: two spellings of the colour have indices of their own, and a capital
// letter finds nothing. A number at the end selects an array element, so _World2Shadow2 is 6 + 2 =
// 8, inside the array of four that starts at 6.
TEST(GfxDeviceValues, BuiltinNamesAndArraysResolve)
{
    struct Case
    {
        const char* name;
        bool (*lookup)(const char*, int32_t*);
        int32_t index;
    };
    const Case cases[] = {
        {"roved_LightColor", &IsBuiltinVectorParam, 0},
        {"_World2Shadow2", &IsBuiltinMatrixParam, 8},
        {"roved_World2Shadow", &IsBuiltinMatrixParam, 6},
        {"grey", &IsBuiltinTexEnvParam, 4},
        {"gray", &IsBuiltinTexEnvParam, 3},
        {"Grey", &IsBuiltinTexEnvParam, -1},
    };
    for (const Case& test : cases)
    {
        // The index is compared only when a match is expected, so a failed lookup may leave it as
        // it likes.
        int32_t index = -1;
        EXPECT_EQ(test.lookup(test.name, &index), test.index >= 0) << test.name;
        if (test.index >= 0)
        {
            EXPECT_EQ(index, test.index) << test.name;
        }
    }
    EXPECT_EQ(GetBuiltinVectorParamArraySize(0), 8);
    EXPECT_EQ(GetBuiltinMatrixParamArraySize(6), 4);
}

// The estimate is width x height x (fourth argument + samples x (third + fifth)), with the sixth
// as samples and 0 counted as 1. For four bytes each this gives 4 + 1 x 8 = 12 bytes a pixel
// without samples and 4 + 4 x 8 = 36 with four.
TEST(GfxDeviceStatsTests, ScreenMemoryEstimate)
{
    // One object serves all the cases in order: the row of negatives takes its values from the row
    // before it, so the two must stay together.
    GfxDeviceStats stats;
    EXPECT_EQ(stats.screen.memoryEstimate, 49152);
    struct Case
    {
        int32_t args[6];
        int32_t estimate;
    };
    const Case cases[] = {
        {{1024, 768, 4, 4, 4, 0}, 9437184},
        {{1024, 768, 4, 4, 4, 4}, 1024 * 768 * 36},
        {{1024, 768, -1, -1, -1, -1}, 1024 * 768 * 36}, // negatives keep the previous values
        {{10, 10, 2, 1, 2, 1}, 10 * 10 * (1 + 1 * (2 + 2))},
    };
    for (const Case& test : cases)
    {
        stats.SetScreenParams(test.args[0], test.args[1], test.args[2], test.args[3], test.args[4], test.args[5]);
        EXPECT_EQ(stats.screen.memoryEstimate, test.estimate) << test.args[0] << " x " << test.args[1];
    }
}

TEST(GfxDeviceStatsTests, SaveAndRestoreKeepTheCountersButNotTheScreen)
{
    RecordingGfxDevice device;
    device.AddSetPassCall();
    device.AddSetPassCall();
    device.SaveStats();
    // This third call comes after the save, so restoring must bring the count back to 2.
    device.AddSetPassCall();
    // Also set after the save, but the screen is not part of what is restored, so the width of 100
    // must survive.
    device.GetFrameStats().SetScreenParams(100, 100, 4, 4, 4, 0);
    device.RestoreStats();
    EXPECT_EQ(device.GetFrameStats().draws.setPassCalls, 2);
    EXPECT_EQ(device.GetFrameStats().screen.width, 100);
    device.ResetFrameStats();
    EXPECT_EQ(device.GetFrameStats().draws.setPassCalls, 0);
}
} // namespace

namespace
{
// A threadable device built on the recording one, to see what the base refuses.
class ThreadableDevice : public GfxThreadableDevice
{
public:
    // The macro declares an override for each method a device must have. The bodies below do
    // nothing or give a fixed answer, because the test looks at what the base class does by
    // itself.
    GFX_DEVICE_REQUIRED_METHODS(GFX_DEVICE_OVERRIDE)
    void SetShadersThreadable(GpuProgram* const*, const GpuProgramParameters* const*, const uint8_t* const*) override {}
};

void ThreadableDevice::Clear(uint32_t, const float*, float, int32_t) {}

bool ThreadableDevice::IsShaderActive(int32_t)
{
    return false;
}

const DeviceBlendState* ThreadableDevice::CreateBlendState(const DeviceBlendState&)
{
    // States are never built here; the setters further down ignore the pointer they are given.
    return nullptr;
}

const DeviceDepthState* ThreadableDevice::CreateDepthState(const DeviceDepthState&)
{
    return nullptr;
}

const DeviceStencilState* ThreadableDevice::CreateStencilState(const DeviceStencilState&)
{
    return nullptr;
}

const DeviceRasterState* ThreadableDevice::CreateRasterState(const DeviceRasterState&)
{
    return nullptr;
}

void ThreadableDevice::SetBlendState(const DeviceBlendState*) {}

void ThreadableDevice::SetRasterState(const DeviceRasterState*) {}

void ThreadableDevice::SetDepthState(const DeviceDepthState*) {}

void ThreadableDevice::SetStencilState(const DeviceStencilState*, int32_t) {}

void ThreadableDevice::SetSRGBWrite(bool) {}

bool ThreadableDevice::GetSRGBWrite()
{
    return false;
}

void ThreadableDevice::SetUserBackfaceMode(bool) {}

void ThreadableDevice::SetForceCullMode(int32_t) {}

void ThreadableDevice::SetWireframe(bool) {}

bool ThreadableDevice::GetWireframe()
{
    return false;
}

void ThreadableDevice::SetWorldWinding(bool) {}

bool ThreadableDevice::GetWorldWinding()
{
    return false;
}

void ThreadableDevice::SetViewport(const RectInt&) {}

RectInt ThreadableDevice::GetViewport()
{
    return {};
}

void ThreadableDevice::SetScissorRect(const RectInt&) {}

void ThreadableDevice::DisableScissor() {}

bool ThreadableDevice::IsScissorEnabled()
{
    return false;
}

RectInt ThreadableDevice::GetScissorRect()
{
    return {};
}

void ThreadableDevice::SetTextures(int32_t, int32_t, const TextureBinding*) {}

void ThreadableDevice::SetTextureParams(TextureID, int32_t, int32_t, int32_t, int32_t, bool, int32_t, float, int32_t) {}

void ThreadableDevice::SetShaderPropertiesCopied(const ShaderPropertySheet&) {}

void ThreadableDevice::DestroySubProgram(Shading::SubProgram*) {}

void ThreadableDevice::SetRenderTargets(const RenderTargetSetup&) {}

void ThreadableDevice::ResolveColorSurface(RenderSurfaceBase*, RenderSurfaceBase*) {}

void ThreadableDevice::DiscardContents(RenderSurfaceBase*&) {}

RenderSurfaceBase* ThreadableDevice::GetActiveRenderColorSurface(int32_t)
{
    return nullptr;
}

RenderSurfaceBase* ThreadableDevice::GetActiveRenderDepthSurface()
{
    return nullptr;
}

int32_t ThreadableDevice::GetActiveRenderTargetCount()
{
    return 0;
}

size_t ThreadableDevice::RenderSurfaceStructMemorySize(bool)
{
    // This device adds no fields to the surface record, so the base size holds for colour and
    // depth alike.
    return sizeof(RenderSurfaceBase);
}

bool ThreadableDevice::CreateColorSurfacePlatform(RenderSurfaceBase*, int32_t)
{
    return true;
}

bool ThreadableDevice::CreateDepthSurfacePlatform(RenderSurfaceBase*, int32_t)
{
    return true;
}

void ThreadableDevice::DestroyRenderSurfacePlatform(RenderSurfaceBase*) {}

void ThreadableDevice::SetRenderSurfaceFlags(RenderSurfaceBase*, uint32_t, uint32_t) {}

void ThreadableDevice::UploadTexture2D(TextureID, int32_t, const void*, size_t, int32_t, int32_t, int32_t, int32_t,
                                       uint32_t, int32_t, int32_t)
{
}

void ThreadableDevice::UploadTextureSubData2D(TextureID, const void*, size_t, int32_t, int32_t, int32_t, int32_t,
                                              int32_t, int32_t, int32_t)
{
}

void ThreadableDevice::UploadTextureCube(TextureID, const void*, size_t, int32_t, int32_t, int32_t, int32_t, uint32_t,
                                         int32_t)
{
}

void ThreadableDevice::UploadTexture3D(TextureID, const void*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                       uint32_t)
{
}

void ThreadableDevice::DeleteTexture(TextureID) {}

void ThreadableDevice::BeginFrame() {}

void ThreadableDevice::EndFrame() {}

void ThreadableDevice::PresentFrame() {}

bool ThreadableDevice::IsValidState()
{
    return true;
}

void ThreadableDevice::FinishRendering() {}

bool ThreadableDevice::CaptureScreenshot(int32_t, int32_t, int32_t, int32_t, void*)
{
    return false;
}

bool ThreadableDevice::ReadbackImage(ImageReference&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    return false;
}

void ThreadableDevice::GrabIntoRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*, int32_t, int32_t, int32_t, int32_t)
{
}

void ThreadableDevice::BeforeDrawCall() {}

DynamicVBO* ThreadableDevice::CreateDynamicVBO()
{
    return nullptr;
}

void ThreadableDevice::ReloadResources() {}

TEST(GfxDeviceOwnership, OnlyTheOwnerThreadDrivesTheRealDevice)
{
    EXPECT_TRUE(IsRealGfxDeviceThread()) << "without a real device every thread may";
    RecordingGfxDevice current;
    SetGfxDevice(&current);
    EXPECT_EQ(&GetRealGfxDevice(), &current);

    // From here the real device differs from the current one, and the calling thread becomes its
    // owner. The test does not delete it; DestroyRealGfxDevice ends it below.
    SetRealGfxDevice(NewWithLabel<RecordingGfxDevice>(kMemGfxDevice));
    EXPECT_NE(&GetRealGfxDevice(), &current);
    EXPECT_TRUE(IsRealGfxDeviceThread());
    // Starts as true, so a false result must come from the thread. Joining at once makes the value
    // ready to read on the next line.
    bool otherIsOwner = true;
    std::thread([&] { otherIsOwner = IsRealGfxDeviceThread(); }).join();
    EXPECT_FALSE(otherIsOwner);
    std::thread(
        [&]
        {
            // Ownership goes to the thread that makes this call, so it has to run on the new
            // owner.
            SetRealGfxDeviceThread();
            otherIsOwner = IsRealGfxDeviceThread();
        })
        .join();
    EXPECT_TRUE(otherIsOwner);
    EXPECT_FALSE(IsRealGfxDeviceThread()) << "the device moved to the other thread";

    DestroyRealGfxDevice();
    // Without a real device the lookup falls back to the current one, as it did at the start.
    EXPECT_EQ(&GetRealGfxDevice(), &current);
    // The current device is a local, so the global pointer is cleared before it goes out of scope.
    SetGfxDevice(nullptr);
    EXPECT_EQ(FindRealGfxDevice(), nullptr);
}

// Counters for the two reloaders, which are captureless functions and so need globals to write to.
int gTextureReloads;
int gRenderTextureReloads;

TEST(GfxDeviceResources, ReloadCallsTheReloadersAndReportsShaders)
{
    SetGfxResourceReloaders([] { ++gTextureReloads; }, [] { ++gRenderTextureReloads; });
    struct Case
    {
        uint32_t flags;
        int textures;
        int renderTextures;
        size_t errors;
    };
    // The value 7 sets the shader bit besides the two for textures, so it runs both reloaders and
    // also logs the error. A flag on its own must not trigger the other reloader.
    const Case cases[] = {{7, 1, 1, 1}, {kReloadTextures, 1, 0, 0}, {kReloadRenderTextures, 0, 1, 0}, {0, 0, 0, 0}};
    for (const Case& test : cases)
    {
        gTextureReloads = gRenderTextureReloads = 0;
        // A new capture for each case keeps the messages of earlier cases out of the count.
        LogCapture log;
        ReloadGfxResources(test.flags);
        EXPECT_EQ(gTextureReloads, test.textures) << "flags " << test.flags;
        EXPECT_EQ(gRenderTextureReloads, test.renderTextures) << "flags " << test.flags;
        EXPECT_EQ(log.CountContaining("Cannot reload shaders on this platform"), test.errors) << "flags " << test.flags;
    }
    // The reloaders are global; clearing them keeps later tests from changing these counters.
    SetGfxResourceReloaders(nullptr, nullptr);
}

TEST(GfxThreadableDevice, RefusesShadersFromTheMainThread)
{
    ThreadableDevice device;
    EXPECT_TRUE(device.IsThreadable());
    EXPECT_EQ(device.GetThreadableDevice(), &device);
    LogCapture log;
    // Null arguments are enough, because the base class logs its message and uses none of them.
    device.SetShadersMainThread(nullptr, nullptr, nullptr);
    EXPECT_EQ(log.CountContaining("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"),
              1u);
    EXPECT_FALSE(RecordingGfxDevice().IsThreadable());
}

TEST(GfxDeviceLoading, TheUploadManagerServesTheLoader)
{
    InstallAsyncUploadManagerForLoading();
    IAsyncUploadService* uploads = GetAsyncUploadService();
    ASSERT_NE(uploads, nullptr);
    uploads->Step(); // no device: nothing to do
    // A request that was never issued must count as finished, or a loader would wait for it
    // without end.
    AsyncUploadRequest none;
    EXPECT_FALSE(uploads->IsRequestPending(none));

    AsyncUploadManager::Request* request = AcquireAsyncUploadRequest(GetAsyncUploadManager());
    // The handle pairs the request with its completion number at this moment, and it is pending
    // while that number stands. Raising the number finishes it, so a record used again does not
    // make an old handle look pending.
    AsyncUploadRequest pending{request, request->completion.load()};
    EXPECT_TRUE(uploads->IsRequestPending(pending));
    request->completion.fetch_add(1);
    EXPECT_FALSE(uploads->IsRequestPending(pending));
    // Takes the manager away as the loader's service, so later tests start without one.
    SetAsyncUploadService(nullptr);
}

// ---- Asynchronous commands ----
struct RecordedScratch : public GfxDeviceAsyncCommand::ArgScratch
{
    RecordedScratch(std::vector<std::string>& events, int32_t number)
        : ArgScratch(ShaderPassContext{}), log(events), id(number)
    {
    }
    // Notes the release instead of freeing anything, since the test keeps its scratches on the
    // stack.
    void ReleaseScratch() override { log.push_back("release " + std::to_string(id)); }
    // A reference, so that both scratches write to one list and their order can be compared. The
    // list must outlive them.
    std::vector<std::string>& log;
    int32_t id;
};

struct SharedCommandArg : public GfxDeviceAsyncCommand::Arg
{
    // The device the job expects to find in its scratch.
    GfxDevice* device = nullptr;
    int32_t jobs = 0;
};

void RecordCommandJob(GfxDeviceAsyncCommand::ArgScratch* scratch, GfxDeviceAsyncCommand::Arg* argument)
{
    // The casts are unchecked and rely on the test passing nothing but these two types.
    auto& recorded = static_cast<RecordedScratch&>(*scratch);
    auto& shared = static_cast<SharedCommandArg&>(*argument);
    // The scratch's constructor is not given the device, so the pointer must have been set before
    // the job runs.
    EXPECT_EQ(scratch->device, shared.device) << "the device fills in itself";
    ++shared.jobs;
    recorded.log.push_back("job " + std::to_string(recorded.id));
}

TEST(GfxDeviceAsyncCommandTest, EachScratchIsGivenBackRightAfterItsJob)
{
    RecordingGfxDevice device;
    std::vector<std::string> log;
    RecordedScratch first(log, 0);
    RecordedScratch second(log, 1);
    // The gap in the middle shows that a null slot is skipped without ending the run: the third
    // entry still gets its job and its release.
    GfxDeviceAsyncCommand::ArgScratch* scratches[3] = {&first, nullptr, &second};
    SharedCommandArg shared;
    shared.device = &device;
    // The empty fence leaves nothing to wait for. The log and the counter have no lock and are
    // read straight after, so the test relies on the jobs having finished, one after another, when
    // this call returns.
    device.ExecuteAsync(3, &RecordCommandJob, scratches, &shared, JobGroupFence{});
    EXPECT_EQ(log, (std::vector<std::string>{"job 0", "release 0", "job 1", "release 1"}));
    EXPECT_EQ(shared.jobs, 2) << "an empty slot runs nothing";
}
} // namespace
