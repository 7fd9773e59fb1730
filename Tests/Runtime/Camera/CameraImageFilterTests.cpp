// A camera made from code or cloned takes the image filters of the enabled script
// behaviours beside it again.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace BehaviourTests;

namespace
{
// The add hook below appends here in call order. The hooks are plain functions without state of
// their own, so the record has to be a global.
std::vector<const MonoBehaviour*> gAdded;

const ScriptImageFilterHooks kRecordingHooks{
    [](Roved::Component&, MonoBehaviour& behaviour, bool, bool) { gAdded.push_back(&behaviour); },
    [](Roved::Component&, MonoBehaviour&) {},
};

class CameraImageFilterTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // Class registration outlives a single test, so it runs only when the Camera class is
        // still unknown.
        if (Object::GetRTTIByClassID(ClassID::Camera) == nullptr)
        {
            RegisterRuntimeCameraClasses();
            RunClassRegistrations();
        }
        SetScriptImageFilterHooks(&kRecordingHooks);
        gAdded.clear();
    }
    void TearDown() override
    {
        // The hooks go before the base class tears the scene down, so nothing that happens there
        // reaches gAdded.
        SetScriptImageFilterHooks(nullptr);
        ScriptTest::TearDown();
    }
};
} // namespace

TEST_F(CameraImageFilterTest, ACameraMadeFromCodeTakesTheEnabledFiltersBesideIt)
{
    GameObject& eye = MakeObject("Eye");
    auto& camera = AddComponent<Camera>(eye);
    MonoBehaviour& filter = AddScript<ObjectRenderImage>(eye);
    MonoBehaviour& disabled = AddScript<ObjectRenderImage>(eye);
    disabled.SetEnabled(false);
    MonoBehaviour& plain = AddScript<MainStartScript>(eye);
    // Building the scene may already have reported filters; from here on only what AwakeAfterLoad
    // adds counts.
    gAdded.clear();

    camera.AwakeAfterLoad(kAwakeDefault);
    EXPECT_TRUE(gAdded.empty()) << "a loaded camera's filters joined with their behaviours";
    camera.AwakeAfterLoad(kAwakeFromCode);
    // Of the three scripts one qualifies: the second is disabled and the third is of another
    // class.
    EXPECT_EQ(gAdded, std::vector<const MonoBehaviour*>{&filter}) << "enabled and with OnRenderImage";
    (void)plain;
}
