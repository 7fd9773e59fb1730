// The core floor's internal calls join the scripting layer's lists from their own
// module, as the player links it: every group answers scripts, and two scripted
// calls do what scripts expect of them.

#include "External/ManagedRuntime/InternalCall.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/BaseClasses/Object.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Math/RectOffset.h"
#include "Managed/Engine/Utilities/AnimationCurve.h"
#include "Managed/Engine/Utilities/Gradient.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

namespace RE = RovedEngine;

TEST(CoreInternalCalls, EveryGroupIsRegisteredWhenTheScriptingLayerStarts)
{
    StartScriptingRuntimeForTests();
    // One call of each group: the object core, components and game objects, the
    // math values, curves, gradients, rect offsets and the log.
    const char* const kOneCallOfEachGroup[] = {
        RE::ObjectCalls::get_name.Text(),          RE::GameObjectCalls::get_layer.Text(),
        RE::MathfCalls::NextPowerOfTwo.Text(),     RE::AnimationCurveCalls::Evaluate.Text(),
        RE::GradientCalls::Init.Text(),            RE::RectOffsetCalls::get_left.Text(),
        RE::DebugLogHandlerCalls::Internal_Log.Text(),
    };
    for (const char* signature : kOneCallOfEachGroup)
        EXPECT_NE(ri2var::LookupInternalCall(signature), nullptr) << "not registered: " << signature;

    EXPECT_EQ(RE::Mathf::NextPowerOfTwo(5), 8);
    LogCapture log;
    RE::Debug::Log(reinterpret_cast<System::Object*>(ri2var::StringNew("a script's message")));
    EXPECT_TRUE(log.Contains("a script's message"));
}
