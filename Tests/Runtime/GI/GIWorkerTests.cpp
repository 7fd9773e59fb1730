/*
 * Tests the threads and commands around the solver, and the textures that receive its output.
 * Small fakes stand in for real solving: one worker counts its pieces by thread index, one manager
 * counts copies, one command holds the worker thread busy. The tests read those counters only
 * after a call that waits, such as ExecuteTasks, FlushAndWait or Release. The texture tests at the
 * end check ownership through the live allocation count and the settings chosen for each texture
 * type.
 */
#include "External/GIKit/GeoCore.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GI/Enlighten/EnlightenCommands.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/GI/Enlighten/RovedGPUTexture.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Runtime/GI/GITestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

namespace
{
// A worker whose step records the thread index and the thread that ran it; it has
// `steps` pieces of work for each index.
class RecordingWorker : public Enlighten::MultithreadCpuWorker
{
public:
    // Both lists are sized here once and never grow, as atomics cannot be moved and the tasks
    // write to their slots concurrently.
    RecordingWorker(int threads, int steps) : Enlighten::MultithreadCpuWorker(nullptr, false), m_Steps(steps), m_Runs(size_t(threads))
    {
        m_Threads.resize(size_t(threads));
    }
    // True means more work is left for this index. With one step the first run returns 1 < 1, so
    // the task ends after a single piece, and a later batch again runs just one.
    bool ExecuteTaskStep(int32_t threadIndex) override
    {
        // The pause makes a caller that returned too early visible: it would still find a count of
        // 0.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const int run = ++m_Runs[size_t(threadIndex)];
        // The slot is not atomic. That works because each index writes only its own, and the test
        // reads them after ExecuteTasks has returned.
        m_Threads[size_t(threadIndex)] = std::this_thread::get_id();
        return run < m_Steps;
    }
    int m_Steps;
    std::vector<std::atomic<int>> m_Runs;
    std::vector<std::thread::id> m_Threads;
};

// Watches a counter owned by someone else, which must outlive the query.
class StopAfter : public Enlighten::TaskStopQuery
{
public:
    explicit StopAfter(const std::atomic<int>& runs, int limit) : m_Runs(runs), m_Limit(limit) {}
    bool ShouldStop() const override { return m_Runs.load() >= m_Limit; }

private:
    const std::atomic<int>& m_Runs;
    int m_Limit;
};
} // namespace

TEST(GIThreadGroup, EachIndexRunsOnItsOwnThreadWhileTheCallerWaits)
{
    for (int threads : {1, 4})
    {
        SCOPED_TRACE(threads);
        HLRTThreadGroup* group = HLRTThreadGroup::Create(threads);
        group->StopThreads(); // never started: nothing to stop
        ConsoleCapture console;
        group->StartThreads();

        RecordingWorker worker(threads, 1);
        // ExecuteTasks receives no count, so the array holds one record for each thread of the
        // group.
        std::vector<Enlighten::TaskRecord> tasks(static_cast<size_t>(threads));
        for (int t = 0; t < threads; ++t)
            tasks[size_t(t)] = Enlighten::TaskRecord{&worker, nullptr, t, 0};
        group->ExecuteTasks(tasks.data());
        for (int t = 0; t < threads; ++t)
        {
            EXPECT_EQ(worker.m_Runs[size_t(t)].load(), 1) << "index " << t << " ran once before the call returned";
            EXPECT_NE(worker.m_Threads[size_t(t)], std::this_thread::get_id());
            // Comparing with all earlier indices proves that every pair of threads differs.
            for (int u = 0; u < t; ++u)
                EXPECT_NE(worker.m_Threads[size_t(t)], worker.m_Threads[size_t(u)]);
        }
        // A second batch reuses the same threads.
        const std::thread::id first = worker.m_Threads[0];
        group->ExecuteTasks(tasks.data());
        EXPECT_EQ(worker.m_Runs[0].load(), 2);
        EXPECT_EQ(worker.m_Threads[0], first);
        group->Release(); // joins the running threads: the console is read after them
        EXPECT_NE(console.Text().find("Setting up " + std::to_string(threads) + " worker threads for Enlighten.\n"),
                  std::string::npos);
        EXPECT_NE(console.Text().find("  Thread -> id: "), std::string::npos);
    }
}

TEST(GIThreadGroup, AStopQueryEndsTheTaskAfterTheCurrentPiece)
{
    HLRTThreadGroup* group = HLRTThreadGroup::Create(1);
    group->StartThreads();
    RecordingWorker worker(1, 1000);
    // The worker would go on to 1000 pieces, so only the query can end it. It reads the worker's
    // own count: after pieces 1 and 2 it lets the task continue, after piece 3 it stops it.
    StopAfter stop(worker.m_Runs[0], 3);
    Enlighten::TaskRecord task{&worker, &stop, 0, 0};
    group->ExecuteTasks(&task);
    EXPECT_EQ(worker.m_Runs[0].load(), 3);
    group->Release();
}

TEST(GIThreadGroup, WorkerCountFromProcessorsAndUsage)
{
    struct Case
    {
        int processors;
        float usage;
        int expected;
    };
    // Usage is a percentage of the processors, rounded down and kept between 1 and the processor
    // count: 3 at 50 percent is 1.5 and gives 1, 8 at 150 percent gives 8, and -5 gives 1.
    const Case cases[] = {{4, 25, 1}, {8, 25, 2}, {8, 0, 1}, {8, 100, 8}, {8, 150, 8}, {8, -5, 1}, {3, 50, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ComputeGIWorkerThreadCount(c.processors, c.usage), c.expected) << c.processors << " " << c.usage;
}

TEST(GIWorkerCommands, ThreadlessCommandsActBeforeTheSendReturnsThreadedOnesAfterAFlush)
{
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded);
        BakedScene baked;
        ASSERT_TRUE(BakeSceneText("density 1\nrays 16\nquad origin 0 0 0 u 1 0 0 v 0 1 0\n", baked));
        Enlighten::RadSystemCore core;
        Enlighten::RadSystemHeader header;
        header.systemId = Geo::GeoGuid{5, 6};
        std::memcpy(core.m_Header, &header, sizeof(header));
        Enlighten::SetBlockData(core.m_Blocks[0], 1, "\0\0\0\0", 4); // no clusters: the row start only

        Enlighten::UpdateManagerProperties properties;
        properties.m_UseWorkerThread = threaded;
        HLRTManager* manager = HLRTManager::Create(properties);
        Enlighten::SystemDescription description;
        description.id = header.systemId;
        description.core = &core;
        manager->EnqueueAddSystem(description);
        const Enlighten::SetParameterCommand<Enlighten::BaseSystem, Geo::GeoGuid> command(
            description.id, Geo::GeoGuid{7, 8}, &Enlighten::BaseSystem::SetEnvironmentGuid);
        Enlighten::SendWorkerCommand(*manager, command);
        // Without a worker thread there is no wait here, so the checks below fail if the send did
        // not carry out the command itself.
        if (threaded)
            manager->FlushAndWait();
        Enlighten::BaseSystem* system = manager->FindSystem(description.id);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->GetEnvironmentGuid(), (Geo::GeoGuid{7, 8}));
        EXPECT_NE(system->m_UpdateFlags & Enlighten::eUpdateEnvironment, 0u);
        // Clearing the flags first makes the second, identical command the only thing that could
        // set them again.
        system->m_UpdateFlags = 0;
        Enlighten::SendWorkerCommand(*manager, command);
        manager->FlushAndWait();
        EXPECT_EQ(system->m_UpdateFlags, 0u) << "an unchanged GUID sets nothing";

        // The input-lighting copy lands in the pointer named by the parameter.
        void* copied = reinterpret_cast<void*>(uintptr_t(1));
        Enlighten::SendWorkerCommand(*manager,
                                     Enlighten::WorkerFunctionParameterCommand<Enlighten::CopyInputLightingBufferInfo>(
                                         &Enlighten::MultithreadCpuWorker::CopyInputLighting,
                                         Enlighten::CopyInputLightingBufferInfo{Geo::GeoGuid{9, 9}, &copied}));
        // The command writes through the address of a local variable, so it must be done before
        // that variable is read or goes away.
        manager->FlushAndWait();
        EXPECT_EQ(copied, nullptr) << "an unknown system copies nothing";
        manager->Release();
        // The block is emptied only after the release, because the manager's system points at this
        // core.
        Enlighten::SetBlockData(core.m_Blocks[0], 0, nullptr, 0);
    }
}

namespace
{
// A manager whose input-lighting copies are its own: it counts them.
class CountingManager : public Enlighten::MultithreadCpuUpdateManager
{
public:
    CountingManager(const Enlighten::UpdateManagerProperties& properties, std::atomic<int>& copies)
        : Enlighten::MultithreadCpuUpdateManager(properties), m_Copies(copies)
    {
    }
    void CopyInputLighting(Enlighten::CopyInputLightingBufferInfo* /*info*/) override { ++m_Copies; }

private:
    std::atomic<int>& m_Copies;
};

// Holds the worker thread a while after it started, then asks the worker for a copy.
class HeldCopyCommand : public Enlighten::Command
{
public:
    explicit HeldCopyCommand(std::atomic<bool>& started) : m_Started(started) {}
    void Execute(Enlighten::MultithreadCpuWorker* worker) const override
    {
        // Set before the pause, so the main thread can call Release while this command is still in
        // progress.
        m_Started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Enlighten::CopyInputLightingBufferInfo info;
        worker->CopyInputLighting(&info);
    }

private:
    std::atomic<bool>& m_Started;
};
} // namespace

// A release while the worker thread runs a command waits for that command before
// anything of the manager goes: the command still reaches the derived manager.
TEST(GIUpdateManager, AReleaseLetsTheRunningCommandFinishOnTheWholeManager)
{
    std::atomic<int> copies{0};
    std::atomic<bool> started{false};
    Enlighten::UpdateManagerProperties properties;
    properties.m_UseWorkerThread = true;
    // Nothing in the test destroys or frees the manager apart from Release, so it is built in
    // memory from the kit's own allocator.
    void* memory = Geo::GeoAlignedMalloc(sizeof(CountingManager), 16, "CountingManager");
    auto* manager = new (memory) CountingManager(properties, copies);
    manager->SendCopy(HeldCopyCommand(started));
    // Without this wait, Release could come before the command has begun, and the test would not
    // cover a running one.
    while (!started)
        std::this_thread::yield();
    manager->Release();
    // A count of 0 would mean the call no longer reached the override in CountingManager.
    EXPECT_EQ(copies.load(), 1) << "the running command reached the derived manager";
}

TEST(GITextureUpdaters, OwnershipAndKinds)
{
    const int64_t before = Geo::GetLiveAllocationCount();
    EXPECT_EQ(RovedGPUTexture::Create(nullptr), nullptr);
    EXPECT_EQ(Geo::GetLiveAllocationCount(), before);
    uint8_t pixels[64] = {};
    // The 2 x 2 image starts 8 bytes in with rows 32 bytes apart. At four bytes a texel the second
    // row covers bytes 40 to 47, inside the 64.
    RovedGPUTextureUpdater* updater = RovedGPUTextureUpdater::Create(3, 32, pixels + 8, 2, 2, 1, 5, 1);
    EXPECT_TRUE(updater->IsKind(3));
    EXPECT_FALSE(updater->IsKind(2));
    EXPECT_EQ(updater->GetTextureData(), pixels + 8);
    EXPECT_EQ(updater->GetRowPitch(), 32);
    EXPECT_EQ(updater->GetSlicePitch(), 0);
    EXPECT_TRUE(updater->IsWriteCombined());
    RovedGPUTexture* texture = RovedGPUTexture::Create(updater);
    EXPECT_EQ(texture->GetUpdater(), updater);
    // The two live allocations are the updater and the texture that took it over. Releasing the
    // texture must give back both.
    EXPECT_EQ(Geo::GetLiveAllocationCount(), before + 2);
    texture->Release();
    EXPECT_EQ(Geo::GetLiveAllocationCount(), before) << "the updater was released once, with its texture";
}

TEST(GITextures, CreateGITextureKinds)
{
    EnsureEngineClassesRegistered();
    RecordingGfxDevice device;
    GfxDevice* previous = FindGfxDevice();
    SetGfxDevice(&device);
    struct Case
    {
        int32_t type;
        int32_t lightmapFormat, colorSpace, filterMode;
    };
    // Types 2 and 3 get lightmap format 2 and colour space 0, the others 0 and 1. Only types 3 and
    // 4 use filter mode 1.
    const Case cases[] = {{3, 2, 0, 1}, {2, 2, 0, 0}, {1, 0, 1, 0}, {4, 0, 1, 1}, {7, 0, 1, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        Texture2D* texture = CreateGITexture(4, 2, c.type, "Roved GI SystemTex RGBM");
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetLightmapFormat(), c.lightmapFormat);
        EXPECT_EQ(texture->GetStoredColorSpace(), c.colorSpace);
        EXPECT_EQ(texture->GetSettings().m_FilterMode, c.filterMode);
        EXPECT_EQ(texture->GetHideFlags(), 61u);
        EXPECT_STREQ(texture->GetName(), "Roved GI SystemTex RGBM");
        EXPECT_EQ(texture->GetTextureFormat(), 4);
        const uint8_t* pixels = texture->GetTextureData()->GetPixels();
        // 4 x 2 texels of four bytes make 32 bytes, all of which must start as zero.
        EXPECT_EQ(std::count(pixels, pixels + 32, 0), 32);
        EXPECT_TRUE(texture->IsUploaded());
        DeleteObject(texture);
    }
    // The recording device is a local variable, so the earlier one goes back in place before it
    // ends, after the textures are deleted.
    SetGfxDevice(previous);
}
