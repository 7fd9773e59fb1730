// The lock order of loading: the loading thread reads files (manager mutex, then
// the pending table's mutex, then the registry lock) while the main thread
// integrates with try-locks, dereferences objects that are not loaded yet (which
// waits for the manager), asks for objects without reading them and deletes
// loaded ones, some of them in batches freed on the deletion thread. Run under
// ThreadSanitizer by Tools/run-stress.sh.

#include "Runtime/BaseClasses/AwakeOrderQueue.h"
#include "Runtime/BaseClasses/SerializedReferences.h"
#include "Runtime/Loading/BatchDelete.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"

#include <gtest/gtest.h>

#include <random>

TEST(LoadingLockOrderStress, TheLoadingThreadReadsWhileTheMainThreadDereferencesAndDeletes)
{
    EnsureLoadingTestSetup();
    ScopedPersistentManager manager;
    TemporaryFolder folder;
    constexpr int kFiles = 4;
    constexpr int kObjectsPerFile = 200;

    // Each recorder links to the next one of its file and refers to one of the next file.
    std::vector<std::string> paths;
    for (int file = 0; file < kFiles; ++file)
        paths.push_back(folder / ("assets" + std::to_string(file)));
    for (int file = 0; file < kFiles; ++file)
    {
        FixtureFileBuilder builder;
        const int32_t next = builder.AddExternal(paths[size_t((file + 1) % kFiles)]);
        std::vector<LoadRecorder*> recorders;
        for (int i = 1; i <= kObjectsPerFile; ++i)
            recorders.push_back(builder.Add<LoadRecorder>(i));
        for (int i = 0; i < kObjectsPerFile; ++i)
        {
            recorders[size_t(i)]->m_Reference = PPtr<Object>(recorders[size_t((i + 1) % kObjectsPerFile)]);
            recorders[size_t(i)]->m_WeakReference = PPtr<Object>(builder.ExternalReference(next, i + 1));
        }
        ASSERT_TRUE(builder.Write(paths[size_t(file)]));
    }

    std::vector<int32_t> all;
    PreloadManager preload;
    std::vector<PreloadManagerOperation*> operations;
    for (int file = 0; file < kFiles; ++file)
    {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        for (int i = 1; i <= kObjectsPerFile; ++i)
            ids.push_back(manager->GetInstanceIDForPath(paths[size_t(file)].c_str(), i));
        all.insert(all.end(), ids.begin(), ids.end());
        auto* operation = new LoadOperation(ids);
        operation->SetPriority(file % 2);
        preload.AddToQueue(operation);
        operations.push_back(operation);
    }

    const bool deletionThreadWasRunning = IsBatchDeleteThreadRunning();
    StartBatchDeleteThread();
    std::mt19937 random(12345);
    const int kMaxDeletions = kFiles * kObjectsPerFile / 4;
    int deleted = 0;
    int dereferenced = 0;
    // A few rounds at least, so a loading thread that wins the race still leaves work for the main thread.
    for (int round = 0; preload.IsLoadingOrQueued() || round < 64; ++round)
    {
        preload.UpdatePreloading();
        for (int k = 0; k < 8; ++k)
        {
            const int32_t id = all[random() % all.size()];
            switch (random() % 4)
            {
            case 0:
                ResolveReadReference(id, true); // a placeholder at most
                break;
            case 1:
                // Bounded, so a slow loading thread cannot leave the main thread deleting everything.
                if (Object* object = deleted < kMaxDeletions ? GetInstanceIDMap().Find(id) : nullptr)
                {
                    // Dropped from its file, or unloaded in a batch (and readable again).
                    if (deleted % 2 == 0)
                        DeleteObject(object);
                    else
                        BatchDeleteObjects(&id, 1);
                    ++deleted;
                }
                break;
            default:
                if (DereferenceInstanceID(id) != nullptr)
                    ++dereferenced;
                break;
            }
        }
    }
    manager->IntegrateAllQueuedObjects();
    if (!deletionThreadWasRunning)
        StopBatchDeleteThread();

    for (PreloadManagerOperation* operation : operations)
    {
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(1.0f, operation->GetProgress());
        operation->Release();
    }
    preload.Stop();
    EXPECT_EQ(0u, manager->GetPendingCount());
    EXPECT_GT(dereferenced, 0);
    EXPECT_GT(deleted, 0);
    // Every object is either live and awoken once (read again after a batch
    // unloaded it, at most), or was dropped from its file and cannot load again.
    int live = 0;
    for (int32_t id : all)
    {
        if (auto* recorder = static_cast<LoadRecorder*>(GetInstanceIDMap().Find(id)))
        {
            ++live;
            EXPECT_EQ(std::vector<int32_t>{kAwakeFromLoad}, recorder->awakeModes);
        }
    }
    EXPECT_GT(live, 0);
}
