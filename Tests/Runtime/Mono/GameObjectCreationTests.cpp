// Game objects created and components added by managed type.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/GameObjectCreation.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Tests/Runtime/SceneManager/SceneTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptingTestSupport.h"

namespace
{
// A managed class named like the engine's test component, and one that names no engine class.
struct TestMessageRecorder : System::Object
{
    static void Describe(ri2var::ClassBuilder<TestMessageRecorder>& c)
    {
        c.Name("CreationTests", "TestMessageRecorder");
    }
};
struct Unknown : System::Object
{
    static void Describe(ri2var::ClassBuilder<Unknown>& c) { c.Name("CreationTests", "Unknown"); }
};
// A script: its engine class is MonoBehaviour, whatever its name.
struct Walker : RovedEngine::MonoBehaviour
{
    static void Describe(ri2var::ClassBuilder<Walker>& c)
    {
        // The parent is what makes this a script; the name "Walker" itself matches no engine
        // class.
        c.Name("CreationTests", "Walker").Parent<RovedEngine::MonoBehaviour>();
    }
};
void DescribeAssembly(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<TestMessageRecorder>().Add<Unknown>().Add<Walker>();
}
const ri2var::AssemblyDefinition kAssembly{"CreationTests.dll", &DescribeAssembly};

class GameObjectCreationTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        StartScriptingRuntimeForTests();
        // SetUp runs for each test but the static is initialized once, so the assembly is
        // registered a single time. The comma expression merely turns the call into a value to
        // initialize with.
        static const bool registered = (ri2var::RegisterAssembly(kAssembly), true);
        (void)registered;
    }

    // The lookup goes by assembly file name, namespace and class name, so it depends on the
    // registration in SetUp and on the names given in Describe.
    static ScriptingSystemTypeObjectPtr TypeOf(const char* name)
    {
        return ScriptingClassGetSystemType(
            ScriptingClassFromName(ScriptingGetImageByFileName("CreationTests.dll"), "CreationTests", name));
    }
};
} // namespace

TEST_F(GameObjectCreationTest, AGameObjectFromCodeIsNamedAsAskedOrNewGameObject)
{
    CreateGameObjectWithTransform("Player");
    // A null name is accepted and stands for the default one.
    CreateGameObjectWithTransform(nullptr);
    EXPECT_EQ((std::vector<std::string>{"Player", "New Game Object"}), createdNames);
}

TEST_F(GameObjectCreationTest, ComponentsAreAddedByTheEngineClassOfTheTypesName)
{
    GameObject& target = MakeObject("Target");
    AddComponentOfScriptingType(target, TypeOf("TestMessageRecorder"));
    ASSERT_EQ(1u, addedComponents.size());
    // The match is by the bare class name: the managed type lives in the namespace CreationTests
    // and has no engine parent, yet the engine's component is added.
    EXPECT_EQ(MessageRecorder::kClassID, addedComponents[0].second);
    EXPECT_NE(nullptr, target.QueryComponentExactClassID(MessageRecorder::kClassID));

    struct Case
    {
        ScriptingSystemTypeObjectPtr type;
        const char* refusal;
        const char* logged;
    };
    // The cases fail at successive stages: no type at all, a type whose name matches no engine
    // class, and a match whose adding is refused with a given text. An empty refusal lets the
    // adding go ahead.
    const Case cases[] = {
        {nullptr, "", "AddComponent asking for invalid type"},
        {TypeOf("Unknown"), "", "AddComponent asking for \"Unknown\" which is not a Roved engine type."},
        {TypeOf("TestMessageRecorder"), "Can't add the component here.", "Can't add the component here."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.logged);
        // Set anew on each pass, so that one case's refusal does not carry over into the next.
        refuseToAddWith = c.refusal;
        // A capture per case lets the count of one prove that each failure is logged once.
        LogCapture log;
        EXPECT_EQ(nullptr, AddComponentOfScriptingType(target, c.type));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(c.logged, log.Entries()[0].message);
    }
}

// A tool or a script may add a script before anything has looked up the core
// classes (the player builds them when its script manager wakes, a tool may not).
TEST_F(GameObjectCreationTest, AScriptIsAddedAsAMonoBehaviourBeforeTheCoreClassesAreBuilt)
{
    GameObject& target = MakeObject("Target");
    // An earlier test may have built the core classes, so they are dropped to make the starting
    // state certain.
    FreeCoreScriptingClasses();
    ASSERT_EQ(nullptr, GetCoreScriptingClassesIfBuilt());
    LogCapture log;
    AddComponentOfScriptingType(target, TypeOf("Walker"));
    EXPECT_EQ(0u, log.Count()) << (log.Count() != 0 ? log.Entries()[0].message : "");
    ASSERT_EQ(1u, addedComponents.size());
    EXPECT_EQ(ClassID::MonoBehaviour, addedComponents[0].second);
    // Adding the script has built the core classes on demand, which recognising a MonoBehaviour
    // child needs.
    EXPECT_NE(nullptr, GetCoreScriptingClassesIfBuilt());
}
