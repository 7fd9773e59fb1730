// The game-object utility with script components: binding the script, refusing
// scripts that cannot be components, finding and describing script components.

#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using GameObjectUtilityScriptTest = ScriptTest;
} // namespace

TEST_F(GameObjectUtilityScriptTest, AScriptComponentIsBoundToItsScript)
{
    ScriptingClassPtr klass = ri2var::ClassOf<BehaviourTests::BaseScript>();
    MonoScript* script = CreateMonoScriptForClass(klass);
    GameObject& gameObject = MakeObject("Scripted");

    std::string error;
    auto* behaviour = static_cast<MonoBehaviour*>(::AddComponent(gameObject, ClassID::MonoBehaviour, klass, &error));
    ASSERT_NE(nullptr, behaviour) << error;
    EXPECT_EQ(script, behaviour->GetScript().Get());
    EXPECT_EQ(klass, behaviour->GetScriptClass());
    EXPECT_TRUE(behaviour->HasInstance());
    EXPECT_EQ(behaviour, FindComponentByClassOrScript(gameObject, ClassID::MonoBehaviour, script));
    EXPECT_EQ("Scripted (BehaviourTests.BaseScript)", DescribeObjectForLog(behaviour));

    // By the script's class name too, and as often as wanted.
    auto* second = static_cast<MonoBehaviour*>(AddComponentByName(gameObject, "BaseScript", &error));
    ASSERT_NE(nullptr, second) << error;
    EXPECT_EQ(klass, second->GetScriptClass());
    DeleteObject(script);
}

TEST_F(GameObjectUtilityScriptTest, ScriptsThatCannotBeComponentsAreRefused)
{
    GameObject& gameObject = MakeObject("Host");
    const std::pair<ScriptingClassPtr, std::string> cases[] = {
        {ri2var::ClassOf<BehaviourTests::AbstractScript>(), "The script class can't be abstract!"},
        {ri2var::ClassOf<BehaviourTests::TestSettings>(), "The script needs to derive from MonoBehaviour!"},
    };
    for (const auto& [klass, text] : cases)
    {
        MonoScript* script = CreateMonoScriptForClass(klass);
        ASSERT_NE(nullptr, script);
        std::string error;
        EXPECT_EQ(nullptr, ::AddComponent(gameObject, ClassID::MonoBehaviour, klass, &error));
        EXPECT_EQ("Can't add script behaviour " + std::string(script->GetName()) + ". " + text, error);
        DeleteObject(script);
    }
    EXPECT_EQ(1u, gameObject.GetComponentCount());
}

// The engine asks the managed attribute helpers: a single-instance script (or one
// derived from it) is refused beside another, and a required script comes first.
TEST_F(GameObjectUtilityScriptTest, ScriptAttributesDecideWhatIsAddedBeside)
{
    ScriptingClassPtr once = ri2var::ClassOf<BehaviourTests::OncePerObjectScript>();
    ScriptingClassPtr derived = ri2var::ClassOf<BehaviourTests::DerivedOncePerObjectScript>();
    ScriptingClassPtr required = ri2var::ClassOf<BehaviourTests::BaseScript>();
    MonoScript* onceScript = CreateMonoScriptForClass(once);
    MonoScript* derivedScript = CreateMonoScriptForClass(derived);
    MonoScript* requiredScript = CreateMonoScriptForClass(required);
    GameObject& gameObject = MakeObject("Host");

    std::string error;
    ASSERT_NE(nullptr, ::AddComponent(gameObject, ClassID::MonoBehaviour, once, &error)) << error;
    ASSERT_EQ(3u, gameObject.GetComponentCount());
    EXPECT_EQ(required, static_cast<MonoBehaviour&>(gameObject.GetComponentAtIndex(1)).GetScriptClass());

    EXPECT_EQ(nullptr, ::AddComponent(gameObject, ClassID::MonoBehaviour, derived, &error));
    EXPECT_EQ("Can't add 'DerivedOncePerObjectScript' to Host because a 'OncePerObjectScript' is already added to the "
              "game object!",
              error);
    EXPECT_EQ(3u, gameObject.GetComponentCount());
    DeleteObject(onceScript);
    DeleteObject(derivedScript);
    DeleteObject(requiredScript);
}
