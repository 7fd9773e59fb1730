// Quitting while the loading thread is busy: the quit's cleanup deletes every
// object and takes the managers out of their files while the preload thread reads
// (the manager mutex, then the registry lock). Run under ThreadSanitizer by
// Tools/run-stress.sh, which reports any lock taken against that order.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Player/Player.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/ProcessOfItsOwn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kManagerSlots[] = {2, 7, 10};
constexpr int kRecorders = 2000;

// Runs in a process of its own: the cleanup deletes every object there is.
int QuitWhileTheLoadingThreadReads()
{
    EnsurePlayerTestClassesReady();
    EnsureLoadingTestSetup();
    TemporaryFolder folder;
    ScopedPersistentManager files;
    const std::string managersPath = folder / "managers";
    const std::string assetsPath = folder / "assets";
    {
        FixtureFileBuilder managers;
        for (int slot : kManagerSlots)
            managers.Add<NetworkStandIn>(slot + 1);
        FixtureFileBuilder assets;
        std::vector<LoadRecorder*> recorders;
        for (int i = 1; i <= kRecorders; ++i)
            recorders.push_back(assets.Add<LoadRecorder>(i));
        for (int i = 0; i < kRecorders; ++i)
            recorders[size_t(i)]->m_Reference = PPtr<Object>(recorders[size_t((i + 1) % kRecorders)]);
        if (!managers.Write(managersPath) || !assets.Write(assetsPath))
            return 2;
    }
    for (int slot : kManagerSlots)
    {
        Object* manager = files->LoadObject(files->GetInstanceIDForPath(managersPath.c_str(), slot + 1));
        if (manager == nullptr)
            return 3;
        SetManagerBySlot(slot, static_cast<GameManager*>(manager));
    }

    dynamic_array<int32_t> ids(kMemTempAlloc);
    for (int i = 1; i <= kRecorders; ++i)
        ids.push_back(files->GetInstanceIDForPath(assetsPath.c_str(), i));
    PreloadManager preload;
    auto* operation = new LoadOperation(ids);
    preload.AddToQueue(operation);
    while (operation->GetProgress() == 0.0f && !operation->IsDone())
        preload.UpdatePreloading();

    CleanupAllObjects();

    preload.Stop();
    operation->Release();
    int failures = 0;
    for (int slot : kManagerSlots)
    {
        if (GetManagerPtrBySlot(slot) != nullptr)
        {
            dprintf(STDERR_FILENO, "slot %d still holds its manager\n", slot);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
} // namespace

TEST(PlayerQuitStressDeathTest, QuittingWhileTheLoadingThreadReadsKeepsTheLockOrder)
{
    ExpectZeroFromProcessOfItsOwn(&QuitWhileTheLoadingThreadReads);
}
