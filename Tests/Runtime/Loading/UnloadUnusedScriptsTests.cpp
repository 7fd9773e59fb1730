// Unused-asset collection of script components: a scriptable object nothing
// uses goes, after its last script call; one a scene object's script refers to stays.

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Loading/UnloadUnusedAssets.h"
#include "Runtime/Mono/MonoScript.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class UnloadUnusedScriptsTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        // The recording stand-ins take their class IDs before the script fixture
        // registers the engine's classes, whichever suite runs first.
        EnsureLoadingTestSetup();
        ScriptTest::SetUp();
        // Objects other tests left alive are none of this test's business.
        GetInstanceIDMap().ForEach([&](int32_t instanceID, Object*) { m_Earlier.push_back(instanceID); });
        GetGlobalCallbacks().collectUnloadRoots.Register(&MarkEveryObjectOf, &m_Earlier);
    }
    void TearDown() override
    {
        GetGlobalCallbacks().collectUnloadRoots.Unregister(&MarkEveryObjectOf);
        ScriptTest::TearDown();
    }

    MonoBehaviour& NewSettings()
    {
        auto* settings = static_cast<MonoBehaviour*>(
            Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
        settings->SetScriptClass(ri2var::ClassOf<BehaviourTests::TestSettings>());
        return *settings;
    }

    std::vector<int32_t> m_Earlier;
};
} // namespace

TEST_F(UnloadUnusedScriptsTest, AScriptableObjectNothingUsesGoesAfterItsLastCall)
{
    MonoScript* script = CreateMonoScriptForClass(ri2var::ClassOf<BehaviourTests::TestSettings>());
    const int32_t unused = NewSettings().GetInstanceID();
    MonoBehaviour& kept = NewSettings();
    kept.SetHideFlags(32);
    // A script component of the scene is a root whatever refers to it.
    GameObject& gameObject = MakeObject("Scene");
    MonoBehaviour& sceneScript = AddScript<BehaviourTests::BaseScript>(gameObject);
    ClearCalls();

    UnloadUnusedAssets(true);
    EXPECT_EQ(nullptr, GetInstanceIDMap().Find(unused));
    EXPECT_EQ(&kept, GetInstanceIDMap().Find(kept.GetInstanceID()));
    EXPECT_EQ(&sceneScript, GetInstanceIDMap().Find(sceneScript.GetInstanceID()));
    EXPECT_EQ(std::vector<std::string>{"Settings.OnDisable"}, AllCalls());
    EXPECT_EQ(script, GetInstanceIDMap().Find(script->GetInstanceID())) << "the kept object's script";
    DeleteObject(&kept);
    DeleteObject(script);
}
