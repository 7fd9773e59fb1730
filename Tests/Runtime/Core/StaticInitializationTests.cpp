#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"

#include <gtest/gtest.h>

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
} // namespace

// The process-wide table is shared with the engine's own entries, so each test
// appends and checks only its own markers.
TEST(StaticInitializationTest, InitialisersRunByOrderAndCleanupsInReverse)
{
    gTrace.clear();
    RegisterStaticInitAndCleanup(&Append, &Append, 30, const_cast<char*>("c"));
    RegisterStaticInitAndCleanup(&Append, &Append, -1, const_cast<char*>("a"));
    RegisterStaticInitAndCleanup(&Append, &Append, 0, const_cast<char*>("b"));
    ExecuteInitializations();
    EXPECT_EQ("abc", gTrace);

    gTrace.clear();
    ExecuteInitializations(); // already done: nothing runs again
    EXPECT_EQ("", gTrace);

    ExecuteCleanup();
    EXPECT_EQ("cba", gTrace);
}

TEST(StaticInitializationDeathTest, TheFourHundredFirstRegistrationIsReportedAndEndsTheProcess)
{
    EXPECT_EXIT(FillTheTable(nullptr), ::testing::ExitedWithCode(255), "Static initialisation table is full");
}

TEST(EngineModulesTest, ModulesRegisterOnceInOrder)
{
    static std::string order;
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
