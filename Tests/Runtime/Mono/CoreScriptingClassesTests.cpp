#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Tests/Runtime/Mono/MonoTestClasses.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
class CoreScriptingClassesTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { MonoTests::EnsureRuntime(); }
};
} // namespace

TEST_F(CoreScriptingClassesTest, EveryEntryIsFoundInTheEngineAssemblyAndNothingIsReported)
{
    LogCapture capture;
    BuildCoreScriptingClasses();
    const CoreScriptingClasses* core = GetCoreScriptingClassesIfBuilt();
    ASSERT_NE(core, nullptr);
    // This build's engine assembly holds every class the engine looks up, so
    // the record is complete and the log holds no lookup failure.
    EXPECT_NE(core->object, nullptr);
    EXPECT_NE(core->bitStream, nullptr);
    EXPECT_NE(core->localNotification, nullptr);
    EXPECT_NE(core->animator, nullptr);
    EXPECT_FALSE(capture.Contains("Unable to find"));
}

TEST_F(CoreScriptingClassesTest, TheRecordIsBuiltOnceAndFollowsTheRebuildAndClearLists)
{
    FreeCoreScriptingClasses();
    ScriptingClassCacheCallbacks& callbacks = GetScriptingClassCacheCallbacks();
    LogCapture capture;
    const CoreScriptingClasses& first = GetCoreScriptingClasses();
    const uint32_t rebuildCount = callbacks.rebuild.GetCount();
    EXPECT_EQ(&GetCoreScriptingClasses(), &first);
    EXPECT_EQ(callbacks.rebuild.GetCount(), rebuildCount);

    RunScriptingClassCacheRebuildCallbacks();
    EXPECT_NE(GetCoreScriptingClassesIfBuilt(), nullptr);
    RunScriptingClassCacheClearCallbacks();
    EXPECT_EQ(GetCoreScriptingClassesIfBuilt(), nullptr);
    GetCoreScriptingClasses();
    EXPECT_EQ(callbacks.rebuild.GetCount(), rebuildCount);
}

TEST_F(CoreScriptingClassesTest, ARebuildLeavesTheRecordAReaderHoldsReadableStress)
{
    // The preload thread reads the record while the main thread awakes a script
    // manager, whose awake rebuilds it (a damaged bundle can hold a second one).
    LogCapture capture;
    const CoreScriptingClasses& held = GetCoreScriptingClasses();
    const ScriptingClassPtr object = held.object;
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::thread reader(
        [&]
        {
            while (!done.load())
            {
                const CoreScriptingClasses& core = GetCoreScriptingClasses();
                EXPECT_EQ(core.object, object);
                EXPECT_EQ(core.component, held.component);
                reads.fetch_add(1);
            }
        });
    for (int i = 0; i < 200 || reads.load() < 200; ++i)
        RunScriptingClassCacheRebuildCallbacks();
    done = true;
    reader.join();
    EXPECT_EQ(held.object, object);
    EXPECT_EQ(&GetCoreScriptingClasses(), &held); // the same lookups change nothing
}

TEST_F(CoreScriptingClassesTest, CommonClassesComeFromTheClassLibrary)
{
    LogCapture capture;
    CommonScriptingClasses common;
    BuildCommonScriptingClasses(common);
    EXPECT_EQ(common.string, ScriptingFindClassByName("", "System", "String"));
    EXPECT_EQ(common.engineAssembly, ScriptingGetImageByFileName("RovedEngine.dll"));
    ASSERT_NE(common.iEnumeratorMoveNext, nullptr);
    EXPECT_STREQ(ScriptingMethodGetName(common.iEnumeratorCurrent), "get_Current");
    EXPECT_NE(common.iDisposableDispose, nullptr);
    EXPECT_EQ(common.floatSingleArray, ScriptingArrayClassGet(common.floatSingle, 1));
    EXPECT_FALSE(capture.Contains("mscorlib.dll"));
}

TEST_F(CoreScriptingClassesTest, CommonClassesWithoutAScriptManagerLeaveTheCoreRecordInPlace)
{
    // Callers hold the core record across lookups of the common classes (a script
    // cache holds it across its coroutine checks): when no script manager answers
    // them, the lookup must not rebuild the record under those callers.
    ASSERT_EQ(GetManagerPtrBySlot(kMonoManagerSlot), nullptr);
    LogCapture capture;
    const CoreScriptingClasses* core = &GetCoreScriptingClasses();
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    EXPECT_EQ(GetCoreScriptingClassesIfBuilt(), core);
    EXPECT_EQ(common.iEnumerator, ScriptingFindClassByName("", "System.Collections", "IEnumerator"));
}
