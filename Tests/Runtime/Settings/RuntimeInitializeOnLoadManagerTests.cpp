// The build's start-up methods around the player's first scene: lists in order,
// phases around the awakening of the scene's objects, failures that do not stop
// the list, and entries from data that cannot be run.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "Runtime/BaseClasses/AwakeOrderQueue.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The hooks and AwakeRecorder append to this one list, so its order shows how managed start-up
// methods and native awakening interleave. It is a function-local static and outlives a test, so
// SetUp empties it and tests that activate several scenes empty it in between.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

namespace StartupTests
{
struct Hooks : System::Object
{
    static void First() { Calls().push_back("First"); }
    static void Second() { Calls().push_back("Second"); }
    static void Third() { Calls().push_back("Third"); }
    static void Fourth() { Calls().push_back("Fourth"); }
    static void Fifth() { Calls().push_back("Fifth"); }
    static void Throws()
    {
        // Recorded before the throw, so the list proves that the method was entered even though it
        // never returns normally.
        Calls().push_back("Throws");
        ri2var::Throw<System::InvalidOperationException>("start-up failure");
    }
    // Like OnInstance, this records a call that must not happen: if the manager ran it, an extra
    // entry would break the exact comparison of the list.
    static void WithParameter(int32_t) { Calls().push_back("WithParameter"); }
    void OnInstance() { Calls().push_back("OnInstance"); }

    static void Describe(ri2var::ClassBuilder<Hooks>& c)
    {
        using Self = Hooks;
        // SetUp stores the same namespace and class name as strings in the manager, and AddMethod
        // stores method names. A name changed here has to change there too, or the entry is
        // skipped without a message, as the tests expect for "NoSuchMethod".
        c.Name("StartupTests", "Hooks")
            .RI2VAR_METHOD(First)
            .RI2VAR_METHOD(Second)
            .RI2VAR_METHOD(Third)
            .RI2VAR_METHOD(Fourth)
            .RI2VAR_METHOD(Fifth)
            .RI2VAR_METHOD(Throws)
            .RI2VAR_METHOD(WithParameter)
            .RI2VAR_METHOD(OnInstance);
    }
};

void DescribeAssembly(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<Hooks>();
}
// The file name has to equal the assembly name that SetUp stores in the manager.
const ri2var::AssemblyDefinition kAssembly{"StartupTests.dll", &DescribeAssembly};
} // namespace StartupTests

// A scene object whose awakening is recorded among the calls.
class AwakeRecorder : public NamedObject
{
    ROVED_DECLARE_OBJECT_CLASS(AwakeRecorder, NamedObject, 323)
public:
    AwakeRecorder(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    void AwakeAfterLoad(int32_t awakeMode) override
    {
        // The base class finishes first, so "awake" is recorded only after its part of the
        // awakening.
        Super::AwakeAfterLoad(awakeMode);
        Calls().push_back("awake");
    }
};
ROVED_IMPLEMENT_OBJECT_CLASS(AwakeRecorder, "AwakeRecorder", false)

using Manager = RuntimeInitializeOnLoadManager;

class RuntimeInitializeOnLoadTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartScriptingRuntimeForTests();
        // The static's initialiser runs once per process, so a repeated run of the suite does not
        // register the assembly again. The comma expression turns the call into a value that can
        // initialise it.
        static const bool registered = (ri2var::RegisterAssembly(StartupTests::kAssembly), true);
        (void)registered;
        EnsureSerializeTestSetup();
        // Guards against registering the same class ID twice when the suite is set up again in one
        // process.
        if (Object::GetRTTIByClassID(AwakeRecorder::kClassID) == nullptr)
        {
            RegisterClassCallback(AwakeRecorder::kClassID, &AwakeRecorder::RegisterClass, nullptr, nullptr, nullptr);
            RunClassRegistrations();
        }
        Manager::InitializeClass();
    }
    static void TearDownTestSuite() { Manager::CleanupClass(); }

    // Gives each test a fresh manager whose tables hold one assembly, one namespace and the class
    // Hooks, all at index 0. The default arguments of AddClass and AddMethod rely on those zeros.
    void SetUp() override
    {
        Calls().clear();
        m_Manager = CreateTestObject<Manager>(ClassID::RuntimeInitializeOnLoadManager);
        SetManagerBySlot(kRuntimeInitializeOnLoadManagerSlot, m_Manager);
        m_Manager->m_AssemblyNames.push_back(EngineString("StartupTests.dll"));
        m_Manager->m_NamespaceNames.push_back(EngineString("StartupTests"));
        AddClass("Hooks");
    }
    void TearDown() override
    {
        // The slot is emptied before the manager is deleted, so it never holds a pointer to a
        // deleted object.
        SetManagerBySlot(kRuntimeInitializeOnLoadManagerSlot, nullptr);
        DeleteObject(m_Manager);
    }

    // Stores the indices unchecked, which lets a test plant an entry that points outside the
    // tables. Hooks from SetUp is class 0, so the next calls make classes 1, 2 and 3.
    void AddClass(const char* name, int32_t assemblyIndex = 0, int32_t namespaceIndex = 0)
    {
        Manager::ClassInfo info;
        info.assemblyNameIndex = assemblyIndex;
        info.namespaceIndex = namespaceIndex;
        info.className = name;
        m_Manager->m_ClassInfos.push_back(info);
    }
    // The index of the new method entry.
    int32_t AddMethod(const char* name, int32_t classIndex = 0)
    {
        Manager::ClassMethodInfo info;
        info.classIndex = classIndex;
        info.methodName = name;
        m_Manager->m_ClassMethodInfos.push_back(info);
        return int32_t(m_Manager->m_ClassMethodInfos.size()) - 1;
    }

    // What the scene loader does when it activates a scene: the loaded objects are
    // reported, awoken, and reported again.
    void ActivateScene(int32_t loadMode)
    {
        auto* recorder = CreateTestObject<AwakeRecorder>(AwakeRecorder::kClassID);
        AwakeOrderQueue loaded(kMemTempAlloc);
        loaded.Add(*recorder);
        GlobalCallbacks& callbacks = GetGlobalCallbacks();
        // The manager is never called directly here; what it runs, it runs in answer to these two
        // reports. "awake" is recorded between them, which separates the before lists from the
        // after lists.
        callbacks.sceneObjectsLoaded.Invoke(-2, loaded, loadMode);
        loaded.AwakeAllLoaded();
        callbacks.sceneObjectsAwoken.Invoke(-2, loaded, loadMode);
        // The recorder is in the queue that both reports receive, so it has to live until the
        // second one has returned.
        DeleteObject(recorder);
    }

    Manager* m_Manager = nullptr;
};
} // namespace

TEST_F(RuntimeInitializeOnLoadTest, EngineListsRunBeforeGameListsAroundTheAwakeningOfTheFirstScene)
{
    const int32_t first = AddMethod("First");
    const int32_t second = AddMethod("Second");
    const int32_t third = AddMethod("Third");
    const int32_t fourth = AddMethod("Fourth");
    const int32_t fifth = AddMethod("Fifth");
    // The indices here are 3 and 1, so the expected "Fourth", "Second" shows that the list's own
    // order counts, not the order of the method table.
    m_Manager->m_BeforeRovedMethodExecutionOrders = {fourth, second};
    m_Manager->m_BeforeMethodExecutionOrders = {first};
    m_Manager->m_AfterRovedMethodExecutionOrders = {fifth};
    // A method listed twice is run twice; the manager does not drop duplicates.
    m_Manager->m_AfterMethodExecutionOrders = {third, third};

    ActivateScene(kSceneLoadFirstScene);
    EXPECT_EQ((std::vector<std::string>{"Fourth", "Second", "First", "awake", "Fifth", "Third", "Third"}), Calls());

    // Scenes that scripts load run nothing.
    for (int32_t mode : {kSceneLoadSingle, kSceneLoadAdditive})
    {
        // The four lists are still filled, so the load mode alone keeps them from running.
        Calls().clear();
        ActivateScene(mode);
        EXPECT_EQ((std::vector<std::string>{"awake"}), Calls()) << "mode " << mode;
    }
}

TEST_F(RuntimeInitializeOnLoadTest, AThrowingMethodIsLoggedAndTheNextOneRuns)
{
    // Braced initialisers are evaluated from left to right, so "Throws" gets index 0 and "First"
    // index 1.
    m_Manager->m_BeforeMethodExecutionOrders = {AddMethod("Throws"), AddMethod("First")};
    LogCapture log;
    ActivateScene(kSceneLoadFirstScene);
    // "awake" at the end shows that the exception stops neither the rest of the list nor the
    // activation of the scene.
    EXPECT_EQ((std::vector<std::string>{"Throws", "First", "awake"}), Calls());
    EXPECT_TRUE(log.Contains("start-up failure"));
}

TEST_F(RuntimeInitializeOnLoadTest, EntriesThatCannotBeRunAreSkippedAndTheRestRuns)
{
    AddClass("Hooks", 5, 0); // class 1: assembly index out of range
    AddClass("Hooks", 0, 3); // class 2: namespace index out of range
    AddClass("Missing");     // class 3: no such class
    struct Case
    {
        const char* method;
        int32_t classIndex;
        const char* logged; // null: skipped without a message
    };
    // There are four classes, 0 to 3, so 9 and -1 miss the range on both sides. A class or method
    // name that is not found is passed over silently, while a bad index or an unsuitable method is
    // logged.
    const Case cases[] = {
        {"First", 1, "assembly index 5"},
        {"First", 2, "namespace index 3"},
        {"First", 9, "class index 9, out of range"},
        {"First", -1, "class index -1, out of range"},
        {"WithParameter", 0, "StartupTests.Hooks.WithParameter takes parameters"},
        {"OnInstance", 0, "StartupTests.Hooks.OnInstance is not static"},
        {"First", 3, nullptr},
        {"NoSuchMethod", 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method + std::string(" of class ") + std::to_string(c.classIndex));
        Calls().clear();
        // The list is replaced in each round while the method table keeps growing: the first round
        // uses indices 0 and 1, the second 2 and 3. Entries of earlier rounds stay in the table
        // but are no longer listed, so they cannot run or log again.
        m_Manager->m_BeforeRovedMethodExecutionOrders = {AddMethod(c.method, c.classIndex), AddMethod("Second")};
        // A new capture in each round makes the counts below belong to this case alone.
        LogCapture log;
        ActivateScene(kSceneLoadFirstScene);
        EXPECT_EQ((std::vector<std::string>{"Second", "awake"}), Calls());
        if (c.logged != nullptr)
            EXPECT_EQ(1u, log.CountContaining(c.logged));
        else
            EXPECT_EQ(0u, log.Count());
    }

    // Method indices of the lists are checked too.
    Calls().clear();
    // The eight cases left 16 entries, so "Third" gets index 16; 1000 lies above the table and -3
    // below it.
    m_Manager->m_BeforeRovedMethodExecutionOrders = {1000, -3, AddMethod("Third")};
    LogCapture log;
    ActivateScene(kSceneLoadFirstScene);
    EXPECT_EQ((std::vector<std::string>{"Third", "awake"}), Calls());
    EXPECT_EQ(1u, log.CountContaining("method index 1000 is out of range"));
    EXPECT_EQ(1u, log.CountContaining("method index -3 is out of range"));
}

TEST_F(RuntimeInitializeOnLoadTest, TheListsSurviveAFileRoundTrip)
{
    // No class of this name is registered. That does not matter here, since the test only stores
    // and reads data and runs nothing.
    AddClass("Other", 0, 0);
    m_Manager->m_ClassInfos[1].numOfMethods = 2;
    m_Manager->m_ClassInfos[1].isRovedClass = true;
    AddMethod("First", 1);
    // A negative value shows that the sign survives the round trip.
    m_Manager->m_ClassMethodInfos[0].orderNumber = -7;
    m_Manager->m_BeforeRovedMethodExecutionOrders = {0};
    m_Manager->m_AfterMethodExecutionOrders = {0, 0, 0};

    // One of the two byte orders differs from the machine's own, so a read with swapped bytes is
    // covered on either kind of host.
    for (bool bigEndian : {false, true})
    {
        SerializedFileWriteSettings settings;
        settings.bigEndian = bigEndian;
        SerializedFileWriter writer(settings);
        writer.AddObject(1, *m_Manager);
        const std::vector<uint8_t> bytes = writer.Build();
        SerializedFile* file = OpenSerializedBytes(bytes);
        ASSERT_NE(nullptr, file);
        auto* read = CreateTestObject<Manager>(ClassID::RuntimeInitializeOnLoadManager);
        const TypeTree* tree = nullptr;
        bool converted = false;
        file->ReadObject(1, 0, true, &tree, &converted, *read);
        // The file is let go before the checks, so the strings and lists must stand on their own
        // without it.
        file->Release();

        ASSERT_EQ(1u, read->m_AssemblyNames.size());
        EXPECT_EQ("StartupTests.dll", read->m_AssemblyNames[0]);
        ASSERT_EQ(2u, read->m_ClassInfos.size());
        EXPECT_EQ("Other", read->m_ClassInfos[1].className);
        EXPECT_EQ(2, read->m_ClassInfos[1].numOfMethods);
        EXPECT_TRUE(read->m_ClassInfos[1].isRovedClass);
        ASSERT_EQ(1u, read->m_ClassMethodInfos.size());
        EXPECT_EQ("First", read->m_ClassMethodInfos[0].methodName);
        EXPECT_EQ(1, read->m_ClassMethodInfos[0].classIndex);
        EXPECT_EQ(-7, read->m_ClassMethodInfos[0].orderNumber);
        EXPECT_EQ(1u, read->m_BeforeRovedMethodExecutionOrders.size());
        EXPECT_EQ(3u, read->m_AfterMethodExecutionOrders.size());
        EXPECT_TRUE(read->m_BeforeMethodExecutionOrders.empty());
        DeleteObject(read);
    }
}
