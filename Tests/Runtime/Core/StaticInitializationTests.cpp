#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
std::string gTrace;

void Append(void* text)
{
    gTrace += static_cast<const char*>(text);
}

void FillTheTable(void*)
{
    for (;;)
        RegisterStaticInitAndCleanup(nullptr, nullptr, 0);
}

// The table is process-wide and its cleanups tear down engine singletons, so the
// sequence runs in a child process; the child exits 0 only when the order holds.
// The child is a fresh process (threadsafe death-test style): a forked copy would
// tear down the worker threads earlier tests started, which it does not have.
void RunInitialisationAndCleanupOrder()
{
    gTrace.clear();
    RegisterStaticInitAndCleanup(&Append, &Append, 30, const_cast<char*>("c"));
    RegisterStaticInitAndCleanup(&Append, &Append, -1, const_cast<char*>("a"));
    RegisterStaticInitAndCleanup(&Append, &Append, 0, const_cast<char*>("b"));
    ExecuteInitializations();
    bool initOrder = gTrace == "abc";
    gTrace.clear();
    ExecuteInitializations(); // already done: nothing runs again
    bool ranOnce = gTrace.empty();
    ExecuteCleanup();
    bool cleanupOrder = gTrace == "cba";
    std::fprintf(stderr, "init %d once %d cleanup %d\n", initOrder, ranOnce, cleanupOrder);
    std::_Exit(initOrder && ranOnce && cleanupOrder ? 0 : 1);
}
} // namespace

TEST(StaticInitializationDeathTest, InitialisersRunByOrderAndCleanupsInReverse)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunInitialisationAndCleanupOrder(), ::testing::ExitedWithCode(0), "init 1 once 1 cleanup 1");
}

TEST(StaticInitializationDeathTest, TheFourHundredFirstRegistrationIsReportedAndEndsTheProcess)
{
    EXPECT_EXIT(FillTheTable(nullptr), ::testing::ExitedWithCode(255), "Static initialisation table is full");
}

TEST(EngineModulesTest, ModulesRegisterOnceInOrder)
{
    static std::string order;
    order.clear();
    SetEngineModuleRegistration(EngineModule::Audio, [](EngineModuleCallbacks& block) {
        order += "audio;";
        block.moduleCreate.Register(+[] { order += "create audio;"; });
    });
    EngineModuleCallbacks block;
    InitializeEngineModules(block);
    InitializeEngineModules(block); // a second call does nothing
    EXPECT_EQ("audio;", order);
    EXPECT_EQ(int(EngineModule::Count), int(block.moduleCreate.GetCount()));
    block.moduleCreate.Invoke();
    EXPECT_EQ("audio;create audio;", order);
    SetEngineModuleRegistration(EngineModule::Audio, nullptr);
}
