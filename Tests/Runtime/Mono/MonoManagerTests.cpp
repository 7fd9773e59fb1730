// The script manager: its stored fields, the wake-up that opens the script
// assemblies, the class-ID tables and the set of script assets.

#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Mono/TextAsset.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Runtime/Mono/MonoTestClasses.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace BehaviourTests;

namespace
{
// Adds spare managers to the script fixture, for tests that fill or wake one without disturbing
// the manager the fixture works with.
class MonoManagerTest : public ScriptTest
{
protected:
    // A second manager; the fixture's stays in slot 5.
    MonoManager& MakeManager()
    {
        auto* manager = static_cast<MonoManager*>(
            Object::CreateByClassID(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
        // Creating a manager puts it into the slot, so the fixture's own is put back at once.
        // Otherwise code that looks the manager up there would get the spare.
        SetManagerBySlot(kMonoManagerSlot, m_Mono);
        m_Extra.push_back(manager);
        return *manager;
    }
    void TearDown() override
    {
        // The spares are deleted before the base fixture takes down what they were created in.
        for (MonoManager* manager : m_Extra)
            DeleteObject(manager);
        ScriptTest::TearDown();
    }
    // Keeps the order in which the manager stores its scripts, so tests can check the sorting as
    // well as the contents.
    std::vector<int32_t> ScriptIDs(const MonoManager& manager) const
    {
        std::vector<int32_t> ids;
        for (const PPtr<MonoScript>& script : manager.GetScripts())
            ids.push_back(script.GetInstanceID());
        return ids;
    }
    std::vector<MonoManager*> m_Extra;
};

// Copies the value's memory as it lies, in the machine's byte order and without padding. Callers
// name the type, because it decides how many bytes are added.
template <typename T> void Append(std::vector<uint8_t>& bytes, T value)
{
    const auto* raw = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof value);
}

class ShiftIDs : public GenerateIDFunctor
{
public:
    // Negating reverses the order of the IDs, so a set that was merely rewritten in place would
    // end up unsorted. Zero stays zero, as the reference to nothing.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override { return instanceID == 0 ? 0 : -instanceID; }
};
} // namespace

TEST_F(MonoManagerTest, StoredScriptsAreWrittenInIDOrderAndReadBackWithDuplicatesCollapsed)
{
    MonoManager& manager = MakeManager();
    std::vector<uint8_t> stored;
    // The count covers the stored entries with the repeated -8 included, four references of 4 + 8
    // bytes each.
    Append<int32_t>(stored, 4);
    for (int32_t id : {-8, -40, -8, -22})
    {
        Append<int32_t>(stored, id);
        Append<int64_t>(stored, 0);
    }
    Append<int32_t>(stored, 2);
    Append<int32_t>(stored, 5);
    // "A.dll" has five characters, so three zero bytes fill it up to the next multiple of four.
    // The second name is just a length of zero.
    stored.insert(stored.end(), {'A', '.', 'd', 'l', 'l', 0, 0, 0});
    Append<int32_t>(stored, 0);

    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(stored, manager));
    // The second -8 has vanished, and the rest are in ascending order although they were stored
    // unsorted.
    EXPECT_EQ(ScriptIDs(manager), (std::vector<int32_t>{-40, -22, -8}));
    ASSERT_EQ(manager.GetAssemblyNames().size(), 2u);
    EXPECT_STREQ(manager.GetAssemblyNames()[0].c_str(), "A.dll");
    // An empty name is kept, since an assembly's place in the list is its index.
    EXPECT_TRUE(manager.GetAssemblyNames()[1].empty());

    // Written back: the set in ascending order, each reference twelve bytes.
    std::vector<uint8_t> written = WriteStructBytes(manager);
    std::vector<uint8_t> expected;
    Append<int32_t>(expected, 3);
    for (int32_t id : {-40, -22, -8})
    {
        Append<int32_t>(expected, id);
        Append<int64_t>(expected, 0);
    }
    // Skips the old count and its four references, 4 + 4 * 12 = 52 bytes. What follows, the
    // assembly names, has to come back unchanged.
    expected.insert(expected.end(), stored.begin() + 4 + 4 * 12, stored.end());
    EXPECT_EQ(written, expected);

    // The converting read of the same layout gives the same set.
    TypeTree tree;
    GenerateTypeTree(manager, tree, 0);
    MonoManager& converted = MakeManager();
    // Reads the bytes just written, guided by the type tree instead of by the fixed layout, into a
    // manager that starts out empty.
    ConvertStructBytes(written, tree, converted, "MonoManager");
    EXPECT_EQ(ScriptIDs(converted), (std::vector<int32_t>{-40, -22, -8}));
    EXPECT_EQ(converted.GetAssemblyNames().size(), 2u);

    // Remapping rewrites the IDs and keeps the set ordered.
    ShiftIDs shift;
    PPtrRemapTransfer remap(0, true);
    // The transfer is given the functor's address, so the functor has to outlive the remapping
    // below.
    remap.SetGenerateIDFunctor(&shift);
    manager.Transfer(remap);
    // -40, -22, -8 become 40, 22, 8 and are sorted again to 8, 22, 40.
    EXPECT_EQ(ScriptIDs(manager), (std::vector<int32_t>{8, 22, 40}));
}

TEST_F(MonoManagerTest, TheTypeTreeDescribesTheSetAndTheNames)
{
    TypeTree tree;
    GenerateTypeTree(*m_Mono, tree, 0);
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.GetType(), "MonoManager");
    EXPECT_EQ(root.GetNode().m_Version, 2);
    TypeTreeIterator scripts = root.FirstChild();
    EXPECT_STREQ(scripts.GetName(), "m_Scripts");
    EXPECT_STREQ(scripts.GetType(), "set");
    // Steps down from the set to its array node and there to the second child, which describes one
    // element.
    TypeTreeIterator element = scripts.FirstChild().FirstChild().NextSibling();
    EXPECT_STREQ(element.GetType(), "PPtr<MonoScript>");
    EXPECT_STREQ(element.FirstChild().GetName(), "m_FileID");
    // A four-byte file ID followed by an eight-byte integer accounts for the twelve bytes of a
    // stored reference.
    EXPECT_STREQ(element.FirstChild().NextSibling().GetType(), "SInt64");
    TypeTreeIterator names = scripts.NextSibling();
    EXPECT_STREQ(names.GetName(), "m_AssemblyNames");
    EXPECT_STREQ(names.GetType(), "vector");
    // The names are reached by the same steps as the set's elements, since both containers wrap an
    // array node.
    EXPECT_STREQ(names.FirstChild().FirstChild().NextSibling().GetType(), "string");
}

TEST_F(MonoManagerTest, WakingUpOpensTheNamedAssembliesInPlaceAndLooksInTheClassLibraryFirst)
{
    MonoTests::EnsureRuntime();
    MonoManager& manager = MakeManager();
    // One name is empty and one belongs to no assembly, to show that neither shifts the places of
    // the names after it.
    manager.SetAssemblyNames({"BehaviourTests.dll", "", "MonoTests.dll", "Missing.dll"});
    manager.AwakeAfterLoad(kAwakeFromCode);
    // Names that cannot be opened still take up a place, so the count stays at four and their
    // images are null.
    ASSERT_EQ(manager.GetAssemblyCount(), 4u);
    ScriptingImagePtr tests = ScriptingGetImageByFileName("BehaviourTests.dll");
    ScriptingImagePtr monoTests = ScriptingGetImageByFileName("MonoTests.dll");
    EXPECT_EQ(manager.GetAssemblyImage(0), tests);
    EXPECT_EQ(manager.GetAssemblyImage(1), nullptr);
    EXPECT_EQ(manager.GetAssemblyImage(2), monoTests);
    EXPECT_EQ(manager.GetAssemblyImage(3), nullptr);
    EXPECT_EQ(manager.GetAssemblyIndex(monoTests), 2u);
    // An image that is not in the list gives the largest 32-bit value instead of an index, so
    // callers must test for it before indexing.
    EXPECT_EQ(manager.GetAssemblyIndex(ScriptingGetCorlibImage()), 0xFFFFFFFFu);

    // The common int32 is found and not the tests' own FakeInt32, so the class library is searched
    // ahead of the named assemblies.
    EXPECT_EQ(manager.FindClassInImages("", "System", "Int32"), GetCommonScriptingClasses().int32);
    EXPECT_NE(manager.FindClassInImages("", "System", "Int32"), ri2var::ClassOf<FakeInt32>());
    EXPECT_EQ(manager.FindClassInImages("", "BehaviourTests", "LifecycleScript"), ri2var::ClassOf<LifecycleScript>());
    EXPECT_EQ(manager.FindClassInImages("", "Nowhere", "Nothing"), nullptr);
    // The manager's table of common classes is also filled by the time the wake-up is over.
    EXPECT_NE(manager.GetCommonClasses().iEnumeratorMoveNext, nullptr);
}

TEST_F(MonoManagerTest, EngineClassesMapToTheirOwnOrTheirNearestAncestorsManagedClass)
{
    ScriptingClassPtr behaviour = ri2var::ClassOf<RovedEngine::Behaviour>();
    EXPECT_EQ(m_Mono->GetClassForClassID(ClassID::GameObject), ri2var::ClassOf<RovedEngine::GameObject>());
    EXPECT_EQ(m_Mono->GetClassForClassID(ClassID::MonoBehaviour), ri2var::ClassOf<RovedEngine::MonoBehaviour>());
    // A behaviour class without a managed class of its own uses Behaviour's, but
    // has no pair: the managed class answers the ancestor's ID.
    EXPECT_EQ(m_Mono->GetClassForClassID(TestBehaviour::kClassID), behaviour);
    EXPECT_EQ(GetScriptingClassForClassID(TestBehaviour::kClassID), behaviour);
    // The way back leads from the managed class to Behaviour itself, so going from ID to class and
    // back need not return the ID one began with.
    EXPECT_EQ(m_Mono->GetClassIDForClass(behaviour), ClassID::Behaviour);
    // Nothing up the chain but the root: no wrapper class.
    EXPECT_EQ(m_Mono->GetClassForClassID(ClassID::TimeManager), nullptr);
    // A script asset wraps as the text asset it derives from.
    EXPECT_EQ(m_Mono->GetClassForClassID(ClassID::MonoScript), ri2var::ClassOf<RovedEngine::TextAsset>());
    EXPECT_EQ(m_Mono->GetClassForClassID(ClassID::Object), ri2var::ClassOf<RovedEngine::Object>());

    const CommonScriptingClasses& common = m_Mono->GetCommonClasses();
    // The basic value types answer with numbers of their own from 100000 upwards; a class without
    // an entry, such as object below, gives -1.
    EXPECT_EQ(m_Mono->GetClassIDForClass(common.int32), 100000);
    EXPECT_EQ(m_Mono->GetClassIDForClass(common.boolean), 100001);
    EXPECT_EQ(m_Mono->GetClassIDForClass(common.floatSingle), 100002);
    EXPECT_EQ(m_Mono->GetClassIDForClass(common.object), -1);
    EXPECT_EQ(m_Mono->GetClassForClassID(-1), nullptr);
    // These numbers work in one direction only: asked for the class of 100000, the manager gives
    // null, just as it does for -1.
    EXPECT_EQ(m_Mono->GetClassForClassID(100000), nullptr);
}

TEST_F(MonoManagerTest, ScriptSearchesDropScriptsThatNoLongerExist)
{
    MonoScript* lifecycle = CreateMonoScriptForClass(ri2var::ClassOf<LifecycleScript>());
    MonoScript* settings = CreateMonoScriptForClass(ri2var::ClassOf<TestSettings>());
    EXPECT_EQ(m_Mono->FindScriptForClass(ri2var::ClassOf<TestSettings>()), settings);
    EXPECT_EQ(m_Mono->FindScriptForClassName("LifecycleScript"), lifecycle);
    // A null class is a valid question with the answer null, even while scripts are registered.
    EXPECT_EQ(m_Mono->FindScriptForClass(nullptr), nullptr);
    EXPECT_EQ(m_Mono->GetScripts().size(), 2u);

    DeleteObject(lifecycle);
    // The deleted script is not found again, and the set, counted after this search, has shrunk
    // from 2 to 1.
    EXPECT_EQ(m_Mono->FindScriptForClass(ri2var::ClassOf<LifecycleScript>()), nullptr);
    EXPECT_EQ(m_Mono->GetScripts().size(), 1u);
    DeleteObject(settings);
}

TEST_F(MonoManagerTest, WithTheManagerGoneLogCallsGetNoManagedStackTrace)
{
    MonoTests::EnsureRuntime();
    ConsoleCapture console;
    // The message is logged from inside a managed frame, so there is a managed stack for the log
    // call to find and print.
    MonoTests::RunInManagedFrame([] { LogMessage("with the manager", 0, "Native.cpp", 3, kLogModeError); });
    EXPECT_NE(console.Text().find("MonoTests.Frame:Run()"), std::string::npos);

    // Cleared so that the trace of the first message cannot be found again in the second check.
    console.Clear();
    DeleteObject(m_Mono);
    // Reset at once, so that the fixture does not hold a pointer to the deleted manager.
    m_Mono = nullptr;
    MonoTests::RunInManagedFrame([] { LogMessage("without the manager", 0, "Native.cpp", 4, kLogModeError); });
    // The message itself must still come through; losing the manager costs the managed trace and
    // nothing else.
    EXPECT_NE(console.Text().find("without the manager"), std::string::npos);
    EXPECT_EQ(console.Text().find("MonoTests.Frame:Run()"), std::string::npos);
    // The rest of the fixture wants a manager.
    m_Mono = static_cast<MonoManager*>(
        Object::CreateByClassID(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
    // Woken like a loaded manager, so that the fixture's tear-down meets one in working order.
    m_Mono->AwakeAfterLoad(kAwakeFromCode);
}
