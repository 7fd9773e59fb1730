// A script's OnRenderImage as the image filter of the camera on its game object
// and its OnAudioFilterRead as a custom audio filter, through the hooks the
// rendering and audio modules install.

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"

#include <gtest/gtest.h>

using namespace BehaviourTests;
using Calls = std::vector<std::string>;

namespace
{
// The engine's camera as far as filters care: a component of class ID 20.
class TestCamera : public Roved::Component
{
    ROVED_DECLARE_OBJECT_CLASS(TestCamera, Roved::Component, ClassID::Camera)
public:
    TestCamera(MemoryLabel label, ObjectCreationMode mode) : Roved::Component(label, mode) {}
};
} // namespace

ROVED_IMPLEMENT_OBJECT_CLASS(TestCamera, "Camera", false)

namespace
{
// What the module hooks were asked, as texts.
Calls gHookCalls;
ScriptAudioFilter* const kFilter = reinterpret_cast<ScriptAudioFilter*>(0x40);

const ScriptImageFilterHooks kImageHooks{
    [](Roved::Component& camera, MonoBehaviour& behaviour, bool opaque, bool toLDR)
    {
        gHookCalls.push_back(std::string("add ") + camera.GetGameObject().GetName() + (opaque ? " opaque" : "") +
                             (toLDR ? " toLDR" : "") + (behaviour.HasInstance() ? "" : " unbound"));
    },
    [](Roved::Component& camera, MonoBehaviour&)
    { gHookCalls.push_back(std::string("remove ") + camera.GetGameObject().GetName()); },
};
const ScriptAudioFilterHooks kAudioHooks{
    [](MonoBehaviour& behaviour)
    {
        gHookCalls.push_back(std::string("create ") + behaviour.GetName());
        return kFilter;
    },
    [](ScriptAudioFilter* filter, bool bypass)
    { gHookCalls.push_back(std::string(bypass ? "bypass" : "enable") + (filter == kFilter ? "" : " unknown")); },
    [](ScriptAudioFilter* filter) { gHookCalls.push_back(filter == kFilter ? "release" : "release unknown"); },
};

class ScriptFilterTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        if (Object::GetRTTIByClassID(ClassID::Camera) == nullptr)
        {
            RegisterClassCallback(TestCamera::kClassID, &TestCamera::RegisterClass, nullptr, nullptr, nullptr);
            RunClassRegistrations();
        }
        gHookCalls.clear();
        SetScriptImageFilterHooks(&kImageHooks);
        SetScriptAudioFilterHooks(&kAudioHooks);
    }
    // A component of the camera class: the engine's own camera when it is
    // registered, else the stand-in above.
    void AddCamera(GameObject& gameObject)
    {
        auto* camera = static_cast<Roved::Component*>(
            Object::CreateByClassID(ClassID::Camera, 0, kMemBaseObject, kCreateObjectDefault));
        camera->ResetToDefaults();
        gameObject.AddComponentInternal(camera);
    }
    void TearDown() override
    {
        SetScriptImageFilterHooks(nullptr);
        SetScriptAudioFilterHooks(nullptr);
        ScriptTest::TearDown();
    }
};
} // namespace

TEST_F(ScriptFilterTest, OnRenderImageBecomesAFilterOfTheCameraWhileTheBehaviourIsEnabled)
{
    SetScriptAudioFilterHooks(nullptr); // as without an audio module
    GameObject& withCamera = MakeObject("Eye");
    AddCamera(withCamera);
    MonoBehaviour& filter = AddScript<ObjectRenderImage>(withCamera);
    EXPECT_EQ(gHookCalls, (Calls{"add Eye"}));

    // The camera's callback runs Start first, then the method with both textures.
    filter.RenderImageFilter(&withCamera, &withCamera);
    EXPECT_EQ(CallsOf(filter), (Calls{"Start", "OnRenderImage with both textures"}));

    gHookCalls.clear();
    filter.SetEnabled(false);
    filter.SetEnabled(true);
    EXPECT_EQ(gHookCalls, (Calls{"remove Eye", "add Eye"}));

    // Without a camera the behaviour still joins its managers, without a filter.
    gHookCalls.clear();
    GameObject& plain = MakeObject("Plain");
    MonoBehaviour& unfiltered = AddScript<ObjectRenderImage>(plain);
    EXPECT_EQ(gHookCalls, Calls{});
    RunFrame();
    EXPECT_EQ(CallsOf(unfiltered), (Calls{"Start"}));
}

TEST_F(ScriptFilterTest, OnAudioFilterReadGetsAFilterThatIsBypassedWhileDisabledAndReleasedWithTheBehaviour)
{
    SetScriptImageFilterHooks(nullptr); // as without a rendering module
    GameObject& source = MakeObject("Speaker");
    MonoBehaviour& filter = AddScript<ObjectRenderImage>(source);
    EXPECT_EQ(gHookCalls, (Calls{"create Speaker", "enable"}));
    EXPECT_NE(filter.GetAudioFilter(), nullptr);

    gHookCalls.clear();
    filter.SetEnabled(false);
    filter.SetEnabled(true);
    EXPECT_EQ(gHookCalls, (Calls{"bypass", "enable"}));

    gHookCalls.clear();
    DestroyNow(filter);
    EXPECT_EQ(gHookCalls, (Calls{"bypass", "release"}));

    // A script without the method gets no filter.
    gHookCalls.clear();
    AddScript<LifecycleScript>(MakeObject("Quiet"));
    EXPECT_EQ(gHookCalls, Calls{});
}
