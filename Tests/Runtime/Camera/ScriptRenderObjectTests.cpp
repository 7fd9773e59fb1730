// Script behaviours whose script has OnRenderObject are called by the render
// manager's OnRenderObject walk (after each camera's halos and flares) while they
// are enabled on an active game object, and after their Start.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Camera/RenderManager.h"
#include "Tests/Runtime/Mono/BehaviourTestScripts.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Support/ProcessOfItsOwn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace BehaviourTests;

namespace
{
struct RenderObjectScript : RovedEngine::MonoBehaviour
{
    void Start() { Script::Record(this, "Start"); }
    void Update() { Script::Record(this, "Update"); }
    void OnRenderObject() { Script::Record(this, "OnRenderObject"); }
    static void Describe(ri2var::ClassBuilder<RenderObjectScript>& c)
    {
        using Self = RenderObjectScript;
        c.Name("CameraTests", "RenderObjectScript")
            .Parent<RovedEngine::MonoBehaviour>()
            .RI2VAR_METHOD(Start, ri2var::kMethodPrivate)
            .RI2VAR_METHOD(Update, ri2var::kMethodPrivate)
            .RI2VAR_METHOD(OnRenderObject, ri2var::kMethodPrivate);
    }
};

class ScriptRenderObjectTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        if (Object::GetRTTIByClassID(ClassID::Camera) == nullptr)
        {
            RegisterRuntimeCameraClasses();
            RunClassRegistrations();
        }
        // What the camera class initializer installs at start-up.
        InstallScriptRenderObjectHooks();
    }
    void TearDown() override
    {
        // After the behaviours are gone: they leave the list through the hooks.
        ScriptTest::TearDown();
        RemoveScriptRenderObjectHooks();
    }

    // The instance IDs of the behaviours the walk called, in call order.
    static std::vector<int32_t> RenderObjectCallers()
    {
        std::vector<int32_t> ids;
        for (const Call& call : Script::Calls())
            if (call.what == "OnRenderObject")
                ids.push_back(call.instanceID);
        return ids;
    }

    // In the test's own process, started as the player starts: 0 when the script
    // is called.
    static inline ScriptRenderObjectTest* s_Test = nullptr;
    static int CalledAfterTheClassInitializers()
    {
        RunClassInitializers();
        MonoBehaviour& behaviour = s_Test->AddScript<RenderObjectScript>(s_Test->MakeObject("Thing"));
        GetRenderManager().InvokeOnRenderObject();
        const bool called = RenderObjectCallers() == std::vector<int32_t>{behaviour.GetInstanceID()};
        if (!called)
            std::fprintf(stderr, "OnRenderObject was not called after the class initializers\n");
        return called ? 0 : 1;
    }
};
} // namespace

TEST_F(ScriptRenderObjectTest, TheCameraClassJoinsScriptsToTheListFromStartUp)
{
    RemoveScriptRenderObjectHooks();
    s_Test = this;
    ExpectZeroFromProcessOfItsOwn(&CalledAfterTheClassInitializers);
}

TEST_F(ScriptRenderObjectTest, TheWalkCallsTheScriptAfterItsStartNewestJoinedFirst)
{
    GameObject& thing = MakeObject("Thing");
    MonoBehaviour& first = AddScript<RenderObjectScript>(thing);
    ClearCalls();

    // Reached before the first Update: Start runs first, once.
    GetRenderManager().InvokeOnRenderObject();
    EXPECT_EQ(CallsOf(first), (std::vector<std::string>{"Start", "OnRenderObject"}));
    RunFrame();
    GetRenderManager().InvokeOnRenderObject();
    EXPECT_EQ(CallsOf(first), (std::vector<std::string>{"Start", "OnRenderObject", "Update", "OnRenderObject"}));

    // A behaviour joins at the front; enabling again moves it there once more.
    MonoBehaviour& second = AddScript<RenderObjectScript>(thing);
    RunFrame();
    ClearCalls();
    GetRenderManager().InvokeOnRenderObject();
    EXPECT_EQ(RenderObjectCallers(), (std::vector<int32_t>{second.GetInstanceID(), first.GetInstanceID()}));
    first.SetEnabled(false);
    first.SetEnabled(true);
    ClearCalls();
    GetRenderManager().InvokeOnRenderObject();
    EXPECT_EQ(RenderObjectCallers(), (std::vector<int32_t>{first.GetInstanceID(), second.GetInstanceID()}));
}

TEST_F(ScriptRenderObjectTest, ABehaviourOutOfItsManagersIsNotCalled)
{
    struct Case
    {
        const char* name;
        std::function<void(MonoBehaviour&)> leave;
    };
    const Case cases[] = {
        {"disabled", [](MonoBehaviour& b) { b.SetEnabled(false); }},
        {"game object inactive", [](MonoBehaviour& b) { b.GetGameObjectPtr()->SetActive(false); }},
        {"behaviour destroyed", [this](MonoBehaviour& b) { DestroyNow(b); }},
        {"game object destroyed", [this](MonoBehaviour& b) { DestroyNow(*b.GetGameObjectPtr()); }},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        GameObject& thing = MakeObject("Thing");
        MonoBehaviour& behaviour = AddScript<RenderObjectScript>(thing);
        MonoBehaviour& other = AddScript<RenderObjectScript>(MakeObject("Other"));
        RunFrame();
        entry.leave(behaviour);
        ClearCalls();
        GetRenderManager().InvokeOnRenderObject();
        EXPECT_EQ(RenderObjectCallers(), std::vector<int32_t>{other.GetInstanceID()});
        DestroyNow(*other.GetGameObjectPtr());
    }
}
