// RovedEngine.Debug.isDebugBuild: the answer of the query the player installs,
// "not a debug build" while none is installed.

#include "Managed/Engine/Core/Debug.h"
#include "Runtime/CoreBindings/DebugBuildQuery.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

TEST(DebugBindingTest, IsDebugBuildAsksTheInstalledQueryAndIsFalseWithoutOne)
{
    StartScriptingRuntimeForTests();
    SetDebugBuildQuery([] { return true; });
    EXPECT_TRUE(RovedEngine::Debug::get_isDebugBuild());
    SetDebugBuildQuery([] { return false; });
    EXPECT_FALSE(RovedEngine::Debug::get_isDebugBuild());
    SetDebugBuildQuery(nullptr);
    EXPECT_FALSE(RovedEngine::Debug::get_isDebugBuild());
}
