// RovedEngine.Object: the engine-null rule, identity, instance IDs, and the checks
// and defaults of its instantiation and lookup members.

#include "Managed/Engine/Object.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tests/Support/FakeObjectModel.h"

#include <gtest/gtest.h>

#include <string>

using RovedEngine::Object;
using RovedEngine::Quaternion;
using RovedEngine::Transform;
using RovedEngine::Vector3;

namespace
{
// These IDs tie three things together: the class defined in the fake model, the managed class
// mapped to it, and the native objects created by the tests.
constexpr int32_t kComponentClassID = 2;
constexpr int32_t kTransformClassID = 4;

// The engine calls the instantiation and lookup members reach, recorded.
std::string gEngineCalls;
// What the FindObjectsOfType below returns. SetUp does not reset it, so a test that reads it must
// assign it first.
ScriptingArrayPtr gFoundObjects;

ScriptingObjectPtr CloneSingle(ScriptingObjectPtr source)
{
    // Recorded before the source is looked at, so the call shows in gEngineCalls even when the
    // next line raises.
    gEngineCalls += "clone ";
    // Called only for its check, which raises NullReferenceException for a null or destroyed
    // source. The pointer it returns is not needed.
    ScriptingWrapperGetNativeSelf(source);
    return source;
}
ScriptingObjectPtr CloneSingleWithParent(ScriptingObjectPtr source, ScriptingObjectPtr, bool worldPositionStays)
{
    // The flag goes into the record so that a test can see which value the managed overload passed
    // on.
    gEngineCalls += worldPositionStays ? "cloneUnderParent(world) " : "cloneUnderParent(local) ";
    return source;
}
ScriptingObjectPtr InstantiateSingle(ScriptingObjectPtr source, Vector3* position, Quaternion*)
{
    // The x coordinate serves as a tag for the call: a position of {2, 0, 0} is recorded as
    // "instantiate(2) ".
    gEngineCalls += "instantiate(" + std::to_string(int(position->x)) + ") ";
    ScriptingWrapperGetNativeSelf(source);
    return source;
}
ScriptingObjectPtr InstantiateSingleWithParent(ScriptingObjectPtr source, ScriptingObjectPtr, Vector3*, Quaternion*)
{
    gEngineCalls += "instantiateUnderParent ";
    return source;
}
// The requested type is ignored, which lets a test pass null for it.
ScriptingArrayPtr FindObjectsOfType(ScriptingObjectPtr)
{
    return gFoundObjects;
}

class ManagedObjectTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        FakeObjectModel& model = StartScriptingRuntimeForTests();
        model.DefineClass(kComponentClassID, "Component", 0);
        model.DefineClass(kTransformClassID, "Transform", kComponentClassID);
        // Without this mapping a wrapper would not get the right managed class. The text "Cube
        // (RovedEngine.Transform)" expected further down depends on it.
        SetScriptingClassForClassID(kComponentClassID, ri2var::ClassOf<RovedEngine::Component>());
        SetScriptingClassForClassID(kTransformClassID, ri2var::ClassOf<Transform>());
        // The names must match exactly what the managed members look up. get_hideFlags is not
        // among them and has to stay out, because a test below expects its lookup to fail.
        auto add = [](const char* name, auto function)
        { ScriptingAddInternalCall(name, reinterpret_cast<const void*>(function)); };
        add("RovedEngine.Object::Internal_CloneSingle", &CloneSingle);
        add("RovedEngine.Object::Internal_CloneSingleWithParent", &CloneSingleWithParent);
        add("RovedEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle", &InstantiateSingle);
        add("RovedEngine.Object::INTERNAL_CALL_Internal_InstantiateSingleWithParent", &InstantiateSingleWithParent);
        add("RovedEngine.Object::FindObjectsOfType", &FindObjectsOfType);
    }
    void SetUp() override { gEngineCalls.clear(); }

    // Relies on repeated calls returning the model that SetUpTestSuite filled with classes.
    static FakeObjectModel& Model() { return StartScriptingRuntimeForTests(); }

    // The wrapper of a new native object of the class.
    static Object* Wrap(FakeNativeObject* native)
    {
        return reinterpret_cast<Object*>(ToManaged(GetOrCreateScriptingWrapper(native)));
    }
    static Object* NewLive(int32_t classID = kComponentClassID, const char* name = "thing")
    {
        return Wrap(Model().Create(classID, name));
    }
    // The wrapper is fetched while the native object still exists and then outlives it. That is
    // the state in which a reference is not null but compares equal to null.
    static Object* NewDead()
    {
        FakeNativeObject* native = Model().Create(kComponentClassID, "gone");
        Object* wrapper = Wrap(native);
        Model().Destroy(native);
        return wrapper;
    }
    static std::string Text(System::String* string) { return ri2var::StringToUTF8(string); }

    // True only if the action raises a managed exception of type E; no exception or one of another
    // type gives false. The action is a plain function pointer, so the lambdas passed in cannot
    // capture.
    template <typename E> static bool Raises(void (*action)())
    {
        try
        {
            action();
        }
        catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
        {
            return ri2var::IsInstance<E>(reinterpret_cast<System::Object*>(wrapper.GetException()));
        }
        return false;
    }
};
} // namespace

TEST_F(ManagedObjectTest, TheNullRuleComparesReferencesAndLiveness)
{
    Object* live = NewLive();
    Object* otherLive = NewLive();
    Object* dead = NewDead();
    Object* otherDead = NewDead();
    // Never had a native object, unlike the dead ones, which lost theirs. The null rule treats
    // both alike.
    Object* unbound = ri2var::New<Object>();
    struct Case
    {
        Object* x;
        Object* y;
        bool equal;
    };
    // The rule is not transitive: dead equals null and null equals otherDead, yet dead and
    // otherDead differ. Two non-null arguments are compared by reference, and liveness counts only
    // against null.
    const Case cases[] = {
        {nullptr, nullptr, true}, {live, nullptr, false},   {nullptr, live, false}, {dead, nullptr, true},
        {nullptr, dead, true},    {unbound, nullptr, true}, {dead, dead, true},     {dead, otherDead, false},
        {live, live, true},       {live, otherLive, false}, {dead, live, false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Object::op_Equality(cases[i].x, cases[i].y), cases[i].equal);
        EXPECT_EQ(Object::op_Inequality(cases[i].x, cases[i].y), !cases[i].equal);
    }
    // The conversion to bool gives the same answer as comparing with null: true only for a live
    // object.
    EXPECT_TRUE(Object::op_Implicit(live));
    EXPECT_FALSE(Object::op_Implicit(dead));
    EXPECT_FALSE(Object::op_Implicit(unbound));
    EXPECT_FALSE(Object::op_Implicit(nullptr));
}

TEST_F(ManagedObjectTest, ADestroyedObjectLooksNullToEverythingButAPlainReferenceTest)
{
    FakeNativeObject* native = Model().Create(kTransformClassID, "Cube");
    Object* wrapper = Wrap(native);
    const int32_t liveID = native->m_InstanceID;
    // Taken while the native object exists, to be compared again after its destruction.
    const int32_t hash = wrapper->GetHashCode();
    EXPECT_EQ(wrapper->GetInstanceID(), liveID);
    // Dispatched through the object's class, so the engine's override runs although the method is
    // named on System::Object.
    EXPECT_EQ(Text(ri2var::CallVirtual<&System::Object::ToString>(wrapper)), "Cube (RovedEngine.Transform)");
    EXPECT_FALSE(wrapper->Equals(nullptr));

    Model().Destroy(native);
    EXPECT_TRUE(Object::op_Equality(wrapper, nullptr));
    EXPECT_FALSE(Object::op_Inequality(wrapper, nullptr));
    EXPECT_FALSE(Object::op_Implicit(wrapper));
    // The cast gives the null a type, which the call needs to match Equals' parameter.
    EXPECT_TRUE(ri2var::CallVirtual<&System::Object::Equals>(wrapper, static_cast<System::Object*>(nullptr)));
    EXPECT_NE(static_cast<System::Object*>(wrapper), nullptr); // the reference itself is still there
    EXPECT_EQ(wrapper->GetInstanceID(), 0);
    EXPECT_EQ(Text(ri2var::CallVirtual<&System::Object::ToString>(wrapper)), "null");
    // The ID drops to 0 but the hash stays. A hash that changed on destruction would make an
    // object used as a key impossible to find again.
    EXPECT_EQ(ri2var::CallVirtual<&System::Object::GetHashCode>(wrapper), hash);
}

TEST_F(ManagedObjectTest, EqualsTreatsANonEngineArgumentAsNull)
{
    System::Object* text = ri2var::StringNew("text");
    // The string counts as null here. A live object therefore differs from it, while the dead one
    // in the next line equals it.
    EXPECT_FALSE(NewLive()->Equals(text));
    EXPECT_TRUE(NewDead()->Equals(text));
    Object* live = NewLive();
    EXPECT_TRUE(live->Equals(live));
}

TEST_F(ManagedObjectTest, InstanceIDIsReadFromTheNativeObjectEachTime)
{
    FakeNativeObject* native = Model().Create(kComponentClassID, "id");
    Object* wrapper = Wrap(native);
    EXPECT_EQ(wrapper->GetInstanceID(), native->m_InstanceID);
    // GetInstanceID reads at this offset inside the native object, so it has to agree with where
    // m_InstanceID lies, or the read would return other bytes.
    EXPECT_EQ(Object::s_InstanceIDOffset, 8);
    // Changes the native field behind the wrapper's back. A wrapper that kept a copy of the ID
    // would still return the old one.
    native->m_InstanceID = 777;
    EXPECT_EQ(wrapper->GetInstanceID(), 777);
    // Without a native object there is nothing to read, and the result is 0.
    EXPECT_EQ(ri2var::New<Object>()->GetInstanceID(), 0);
}

TEST_F(ManagedObjectTest, InstantiateChecksTheSourceOnlyWhereItShould)
{
    // No parent: a null source is refused before the engine is asked.
    EXPECT_TRUE(Raises<System::ArgumentException>([] { Object::Instantiate(nullptr); }));
    EXPECT_TRUE(Raises<System::ArgumentException>(
        [] {
            Object::Instantiate(nullptr, Vector3{1, 0, 0}, Quaternion{0, 0, 0, 1});
        }));
    EXPECT_EQ(gEngineCalls, "");
    // Four arguments with a null parent: no check; the engine gets the null source.
    EXPECT_TRUE(Raises<System::NullReferenceException>(
        [] {
            // The null parent leads to the engine call without a parent, as the record below
            // shows, and the exception comes from that call's look at the source.
            Object::Instantiate(nullptr, Vector3{2, 0, 0}, Quaternion{0, 0, 0, 1}, nullptr);
        }));
    EXPECT_EQ(gEngineCalls, "instantiate(2) ");
    // A dead source passes the check and the engine raises.
    gEngineCalls.clear();
    // A destroyed wrapper is still a non-null reference, which is all that the check asks for.
    EXPECT_TRUE(Raises<System::NullReferenceException>([] { Object::Instantiate(NewDead()); }));
    EXPECT_EQ(gEngineCalls, "clone ");
}

TEST_F(ManagedObjectTest, InstantiateUnderAParentKeepsTheWorldPlacementAndADeadParentCountsAsNone)
{
    Object* source = NewLive();
    auto* parent = reinterpret_cast<Transform*>(NewLive(kTransformClassID, "parent"));
    // The overload without a flag passes true, so the record reads "world", and the next call
    // turns it off explicitly.
    Object::Instantiate(source, parent);
    Object::Instantiate(source, parent, false);
    Object::Instantiate(source, Vector3{3, 0, 0}, Quaternion{0, 0, 0, 1}, parent);
    EXPECT_EQ(gEngineCalls, "cloneUnderParent(world) cloneUnderParent(local) instantiateUnderParent ");

    gEngineCalls.clear();
    // This wrapper belongs to a Component, not a Transform. The test needs only its being
    // destroyed, and the fakes do not look at the parent.
    auto* deadParent = reinterpret_cast<Transform*>(NewDead());
    Object::Instantiate(source, deadParent, true);
    Object::Instantiate(source, Vector3{4, 0, 0}, Quaternion{0, 0, 0, 1}, deadParent);
    // Both calls fall back to the forms without a parent, and the true given for
    // worldPositionStays has no effect any more.
    EXPECT_EQ(gEngineCalls, "clone instantiate(4) ");
}

TEST_F(ManagedObjectTest, FindObjectOfTypeTakesTheFirstOrNullAndFailsWithoutAnArray)
{
    auto* type = reinterpret_cast<System::Type*>(ri2var::ClassGetSystemType(ri2var::ClassOf<Object>()));
    // An empty array is a normal result meaning that nothing was found, so the answer is null and
    // no exception.
    gFoundObjects = ScriptingArrayNew(ri2var::ClassOf<Object>(), 0);
    EXPECT_EQ(Object::FindObjectOfType(type), nullptr);
    Object* found = NewLive();
    // Only the first of the two slots is filled, so the expected object can come from index 0
    // alone.
    gFoundObjects = ScriptingArrayNew(ri2var::ClassOf<Object>(), 2);
    ScriptingArraySetRef(gFoundObjects, 0, ToScripting(found));
    EXPECT_EQ(Object::FindObjectOfType(type), found);
    // A missing array differs from an empty one: reading it raises instead of giving null.
    gFoundObjects = nullptr;
    EXPECT_TRUE(Raises<System::NullReferenceException>([] { Object::FindObjectOfType(nullptr); }));
}

TEST_F(ManagedObjectTest, AMemberWhoseInternalCallIsMissingRaisesMissingMethodExceptionEachTime)
{
    // The second round shows that a failed lookup is not remembered as a success: the member
    // raises again with the same message.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            NewLive()->get_hideFlags();
            // Reached only if the call returns normally. FAIL records the failure and leaves the
            // test at once.
            FAIL() << "resolved";
        }
        catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
        {
            EXPECT_EQ(ri2var::ExceptionGetMessage(wrapper.GetException()), "RovedEngine.Object::get_hideFlags()");
        }
    }
}

TEST_F(ManagedObjectTest, TheEngineAssemblyDescribesTheObjectBase)
{
    // Looks the class up by assembly, namespace and name, and must arrive at the very record that
    // ClassOf gives to C++ code.
    ri2var::Class* klass =
        ScriptingClassFromName(ScriptingGetImageByFileName("RovedEngine.dll"), "RovedEngine", "Object");
    ASSERT_EQ(klass, ri2var::ClassOf<Object>());
    ScriptingFieldPtr nativePtr = ScriptingClassGetField(klass, "m_NativePtr");
    ASSERT_NE(nativePtr, nullptr);
    // The native pointer has to be the first field after the object header. A field placed before
    // it would move it away from this offset.
    EXPECT_EQ(ScriptingFieldGetOffset(nativePtr), kScriptingObjectHeaderSize);
    EXPECT_NE(ScriptingClassFindMethod(klass, "GetInstanceID", 0, kScriptingMethodInstanceOnly), nullptr);
    // Overloads are found by parameter count: none takes five, while the form with position,
    // rotation and parent takes four.
    EXPECT_EQ(ScriptingClassGetMethod(klass, "Instantiate", 5), nullptr);
    EXPECT_NE(ScriptingClassGetMethod(klass, "Instantiate", 4), nullptr);
    ScriptingMethodPtr obsolete = ScriptingClassGetMethod(klass, "FindSceneObjectsOfType", 1);
    EXPECT_TRUE(ScriptingMethodHasAttribute(obsolete, ScriptingFindClassByName("", "System", "ObsoleteAttribute")));
}
