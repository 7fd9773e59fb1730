// RovedEngine.Object: the engine-null rule, identity, instance IDs, and the checks
// and defaults of its instantiation and lookup members.

#include "Managed/Engine/Transform/Transform.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using RovedObject = RovedEngine::Object;
using RovedEngine::Quaternion;
using RovedEngine::Transform;
using RovedEngine::Vector3;

namespace
{
constexpr int32_t kComponentClassID = ScriptingTestClassID::kComponent;
constexpr int32_t kTransformClassID = ScriptingTestClassID::kTransform;

// The engine calls the instantiation and lookup members reach, recorded.
std::string gEngineCalls;
ScriptingArrayPtr gFoundObjects;

ScriptingObjectPtr CloneSingle(ScriptingObjectPtr source)
{
    gEngineCalls += "clone ";
    ScriptingWrapperGetNativeSelf(source);
    return source;
}
ScriptingObjectPtr CloneSingleWithParent(ScriptingObjectPtr source, ScriptingObjectPtr, bool worldPositionStays)
{
    gEngineCalls += worldPositionStays ? "cloneUnderParent(world) " : "cloneUnderParent(local) ";
    return source;
}
ScriptingObjectPtr InstantiateSingle(ScriptingObjectPtr source, Vector3* position, Quaternion*)
{
    gEngineCalls += "instantiate(" + std::to_string(int(position->x)) + ") ";
    ScriptingWrapperGetNativeSelf(source);
    return source;
}
ScriptingObjectPtr InstantiateSingleWithParent(ScriptingObjectPtr source, ScriptingObjectPtr, Vector3*, Quaternion*)
{
    gEngineCalls += "instantiateUnderParent ";
    return source;
}
ScriptingArrayPtr FindObjectsOfType(ScriptingObjectPtr)
{
    return gFoundObjects;
}
// What the engine answers to AddComponent by type, whatever was asked.
ScriptingObjectPtr gAddedComponent;
ScriptingObjectPtr AddComponentWithType(ScriptingObjectPtr, ScriptingObjectPtr)
{
    return gAddedComponent;
}

class ManagedObjectTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartScriptingRuntimeForTests();
        SetScriptingClassForClassID(kComponentClassID, ri2var::ClassOf<RovedEngine::Component>());
        SetScriptingClassForClassID(kTransformClassID, ri2var::ClassOf<Transform>());
        namespace Calls = RovedEngine::ObjectCalls;
        RegisterInternalCall(Calls::Internal_CloneSingle, &CloneSingle);
        RegisterInternalCall(Calls::Internal_CloneSingleWithParent, &CloneSingleWithParent);
        RegisterInternalCall(Calls::Internal_InstantiateSingle, &InstantiateSingle);
        RegisterInternalCall(Calls::Internal_InstantiateSingleWithParent, &InstantiateSingleWithParent);
        RegisterInternalCall(Calls::FindObjectsOfType, &FindObjectsOfType);
        RegisterInternalCall(RovedEngine::GameObjectCalls::Internal_AddComponentWithType, &AddComponentWithType);
    }
    void SetUp() override { gEngineCalls.clear(); }

    // The wrapper of a native object.
    static RovedObject* Wrap(::Object* native)
    {
        return reinterpret_cast<RovedObject*>(ToManaged(GetOrCreateScriptingWrapper(native)));
    }
    static RovedObject* NewLive(int32_t classID = kComponentClassID, const char* name = "thing")
    {
        return Wrap(CreateTestObject(classID, name));
    }
    static RovedObject* NewDead()
    {
        ::Object* native = CreateTestObject(kComponentClassID, "gone");
        RovedObject* wrapper = Wrap(native);
        DeleteObject(native);
        return wrapper;
    }
    static std::string Text(System::String* string) { return ri2var::StringToUTF8(string); }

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
    RovedObject* live = NewLive();
    RovedObject* otherLive = NewLive();
    RovedObject* dead = NewDead();
    RovedObject* otherDead = NewDead();
    RovedObject* unbound = ri2var::New<RovedObject>();
    struct Case
    {
        RovedObject* x;
        RovedObject* y;
        bool equal;
    };
    const Case cases[] = {
        {nullptr, nullptr, true}, {live, nullptr, false},   {nullptr, live, false}, {dead, nullptr, true},
        {nullptr, dead, true},    {unbound, nullptr, true}, {dead, dead, true},     {dead, otherDead, false},
        {live, live, true},       {live, otherLive, false}, {dead, live, false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(RovedObject::op_Equality(cases[i].x, cases[i].y), cases[i].equal);
        EXPECT_EQ(RovedObject::op_Inequality(cases[i].x, cases[i].y), !cases[i].equal);
    }
    EXPECT_TRUE(RovedObject::op_Implicit(live));
    EXPECT_FALSE(RovedObject::op_Implicit(dead));
    EXPECT_FALSE(RovedObject::op_Implicit(unbound));
    EXPECT_FALSE(RovedObject::op_Implicit(nullptr));
}

TEST_F(ManagedObjectTest, ADestroyedObjectLooksNullToEverythingButAPlainReferenceTest)
{
    ::Object* native = CreateTestObject(kTransformClassID, "Cube");
    RovedObject* wrapper = Wrap(native);
    const int32_t liveID = native->GetInstanceID();
    const int32_t hash = wrapper->GetHashCode();
    EXPECT_EQ(wrapper->GetInstanceID(), liveID);
    EXPECT_EQ(Text(ri2var::CallVirtual<&System::Object::ToString>(wrapper)),
              "Cube (RovedEngine.ScriptingTestTransform)");
    EXPECT_FALSE(wrapper->Equals(nullptr));

    DeleteObject(native);
    EXPECT_TRUE(RovedObject::op_Equality(wrapper, nullptr));
    EXPECT_FALSE(RovedObject::op_Inequality(wrapper, nullptr));
    EXPECT_FALSE(RovedObject::op_Implicit(wrapper));
    EXPECT_TRUE(ri2var::CallVirtual<&System::Object::Equals>(wrapper, static_cast<System::Object*>(nullptr)));
    EXPECT_NE(static_cast<System::Object*>(wrapper), nullptr); // the reference itself is still there
    EXPECT_EQ(wrapper->GetInstanceID(), 0);
    EXPECT_EQ(Text(ri2var::CallVirtual<&System::Object::ToString>(wrapper)), "null");
    EXPECT_EQ(ri2var::CallVirtual<&System::Object::GetHashCode>(wrapper), hash);
}

TEST_F(ManagedObjectTest, EqualsTreatsANonEngineArgumentAsNull)
{
    System::Object* text = ri2var::StringNew("text");
    EXPECT_FALSE(NewLive()->Equals(text));
    EXPECT_TRUE(NewDead()->Equals(text));
    RovedObject* live = NewLive();
    EXPECT_TRUE(live->Equals(live));
}

TEST_F(ManagedObjectTest, InstanceIDIsReadFromTheNativeObjectEachTime)
{
    ::Object* native = CreateTestObject(kComponentClassID, "id");
    RovedObject* wrapper = Wrap(native);
    EXPECT_EQ(wrapper->GetInstanceID(), native->GetInstanceID());
    EXPECT_EQ(RovedObject::s_InstanceIDOffset, 8);
    const int32_t registeredID = native->GetInstanceID();
    native->SetInstanceID(777);
    EXPECT_EQ(wrapper->GetInstanceID(), 777);
    native->SetInstanceID(registeredID);
    DeleteObject(native);
    EXPECT_EQ(ri2var::New<RovedObject>()->GetInstanceID(), 0);
}

TEST_F(ManagedObjectTest, InstantiateChecksTheSourceOnlyWhereItShould)
{
    // No parent: a null source is refused before the engine is asked.
    EXPECT_TRUE(Raises<System::ArgumentException>([] { RovedObject::Instantiate(nullptr); }));
    EXPECT_TRUE(Raises<System::ArgumentException>(
        [] {
            RovedObject::Instantiate(nullptr, Vector3{1, 0, 0}, Quaternion{0, 0, 0, 1});
        }));
    EXPECT_EQ(gEngineCalls, "");
    // Four arguments with a null parent: no check; the engine gets the null source.
    EXPECT_TRUE(Raises<System::NullReferenceException>(
        [] {
            RovedObject::Instantiate(nullptr, Vector3{2, 0, 0}, Quaternion{0, 0, 0, 1}, nullptr);
        }));
    EXPECT_EQ(gEngineCalls, "instantiate(2) ");
    // A dead source passes the check and the engine raises.
    gEngineCalls.clear();
    EXPECT_TRUE(Raises<System::NullReferenceException>([] { RovedObject::Instantiate(NewDead()); }));
    EXPECT_EQ(gEngineCalls, "clone ");
}

TEST_F(ManagedObjectTest, InstantiateUnderAParentKeepsTheWorldPlacementAndADeadParentCountsAsNone)
{
    RovedObject* source = NewLive();
    auto* parent = reinterpret_cast<Transform*>(NewLive(kTransformClassID, "parent"));
    RovedObject::Instantiate(source, parent);
    RovedObject::Instantiate(source, parent, false);
    RovedObject::Instantiate(source, Vector3{3, 0, 0}, Quaternion{0, 0, 0, 1}, parent);
    EXPECT_EQ(gEngineCalls, "cloneUnderParent(world) cloneUnderParent(local) instantiateUnderParent ");

    gEngineCalls.clear();
    auto* deadParent = reinterpret_cast<Transform*>(NewDead());
    RovedObject::Instantiate(source, deadParent, true);
    RovedObject::Instantiate(source, Vector3{4, 0, 0}, Quaternion{0, 0, 0, 1}, deadParent);
    EXPECT_EQ(gEngineCalls, "clone instantiate(4) ");
}

TEST_F(ManagedObjectTest, FindObjectOfTypeTakesTheFirstOrNullAndFailsWithoutAnArray)
{
    auto* type = reinterpret_cast<System::Type*>(ri2var::ClassGetSystemType(ri2var::ClassOf<RovedObject>()));
    gFoundObjects = ScriptingArrayNew(ri2var::ClassOf<RovedObject>(), 0);
    EXPECT_EQ(RovedObject::FindObjectOfType(type), nullptr);
    RovedObject* found = NewLive();
    gFoundObjects = ScriptingArrayNew(ri2var::ClassOf<RovedObject>(), 2);
    ScriptingArraySetRef(gFoundObjects, 0, ToScripting(found));
    EXPECT_EQ(RovedObject::FindObjectOfType(type), found);
    gFoundObjects = nullptr;
    EXPECT_TRUE(Raises<System::NullReferenceException>([] { RovedObject::FindObjectOfType(nullptr); }));
}

TEST_F(ManagedObjectTest, TheGenericFormsCastOrRefuseTheirResults)
{
    // A null source is refused before anything is cloned.
    EXPECT_TRUE(Raises<System::ArgumentException>([] { RovedObject::Instantiate<Transform>(nullptr); }));
    EXPECT_EQ(gEngineCalls, "");
    // A clone that is no T is a cast failure.
    static Transform* notATransform;
    notATransform = reinterpret_cast<Transform*>(NewLive(kComponentClassID));
    EXPECT_TRUE(Raises<System::InvalidCastException>([] { RovedObject::Instantiate<Transform>(notATransform); }));

    // AddComponent<T> turns a component that is no T into null instead.
    auto* gameObject = reinterpret_cast<RovedEngine::GameObject*>(ri2var::ObjectNew(ri2var::ClassOf<RovedEngine::GameObject>()));
    gAddedComponent = ToScripting(NewLive(kComponentClassID));
    EXPECT_EQ(gameObject->AddComponent<Transform>(), nullptr);
    gAddedComponent = ToScripting(NewLive(kTransformClassID));
    EXPECT_EQ(ToScripting(gameObject->AddComponent<Transform>()), gAddedComponent);
    gAddedComponent = nullptr;

    // FindObjectsOfType<T>: no array stays null, an empty one becomes an empty T[].
    gFoundObjects = nullptr;
    EXPECT_EQ(RovedObject::FindObjectsOfType<Transform>(), nullptr);
    gFoundObjects = ScriptingArrayNew(ri2var::ClassOf<RovedObject>(), 0);
    ri2var::Array<Transform*>* none = RovedObject::FindObjectsOfType<Transform>();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Length(), 0u);
    EXPECT_EQ(ri2var::ObjectGetClass(none), ri2var::ArrayClassGet(ri2var::ClassOf<Transform>()));
    gFoundObjects = ScriptingArrayNew(ri2var::ClassOf<RovedObject>(), 1);
    ScriptingArraySetRef(gFoundObjects, 0, ToScripting(NewLive(kComponentClassID)));
    EXPECT_TRUE(Raises<System::InvalidCastException>([] { RovedObject::FindObjectsOfType<Transform>(); }));
    gFoundObjects = nullptr;
}

TEST_F(ManagedObjectTest, NameAndHideFlagsReachTheNativeObjectAndADeadWrapperRaises)
{
    RovedObject* wrapper = NewLive(kComponentClassID, "before");
    EXPECT_EQ(Text(wrapper->get_name()), "before");
    wrapper->set_name(ri2var::StringNew("after"));
    EXPECT_EQ(Text(wrapper->get_name()), "after");
    wrapper->set_name(nullptr);
    EXPECT_EQ(Text(wrapper->get_name()), "");

    wrapper->set_hideFlags(RovedEngine::HideFlags(61));
    EXPECT_EQ(int32_t(wrapper->get_hideFlags()), 61);

    static RovedObject* dead;
    dead = NewDead();
    EXPECT_TRUE(Raises<System::NullReferenceException>([] { dead->get_name(); }));
    EXPECT_TRUE(Raises<System::NullReferenceException>([] { dead->set_hideFlags(RovedEngine::HideFlags(1)); }));
}

TEST_F(ManagedObjectTest, AnInstanceIDExistsWhileItsObjectLives)
{
    ::Object* native = CreateTestObject(kComponentClassID, "alive");
    const int32_t instanceID = native->GetInstanceID();
    EXPECT_FALSE(RovedObject::DoesObjectWithInstanceIDExist(0));
    EXPECT_TRUE(RovedObject::DoesObjectWithInstanceIDExist(instanceID));
    DeleteObject(native);
    EXPECT_FALSE(RovedObject::DoesObjectWithInstanceIDExist(instanceID));
}

TEST_F(ManagedObjectTest, TheMainThreadCheckRaisesOnlyOffTheMainThread)
{
    RovedObject::EnsureRunningOnMainThread();
    std::string message;
    std::thread other(
        [&]
        {
            ScriptingThreadPtr attached = ScriptingThreadAttach(ScriptingDomainGet());
            try
            {
                RovedObject::EnsureRunningOnMainThread();
            }
            catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
            {
                message = ri2var::ExceptionGetMessage(wrapper.GetException());
            }
            ScriptingThreadDetach(attached);
        });
    other.join();
    EXPECT_EQ(message, "EnsureRunningOnMainThread can only be called from the main thread");
}

TEST_F(ManagedObjectTest, TheEngineAssemblyDescribesTheObjectBase)
{
    ri2var::Class* klass =
        ScriptingClassFromName(ScriptingGetImageByFileName("RovedEngine.dll"), "RovedEngine", "Object");
    ASSERT_EQ(klass, ri2var::ClassOf<RovedObject>());
    ScriptingFieldPtr nativePtr = ScriptingClassGetField(klass, "m_NativePtr");
    ASSERT_NE(nativePtr, nullptr);
    EXPECT_EQ(ScriptingFieldGetOffset(nativePtr), kScriptingObjectHeaderSize);
    EXPECT_NE(ScriptingClassFindMethod(klass, "GetInstanceID", 0, kScriptingMethodInstanceOnly), nullptr);
    EXPECT_EQ(ScriptingClassGetMethod(klass, "Instantiate", 5), nullptr);
    EXPECT_NE(ScriptingClassGetMethod(klass, "Instantiate", 4), nullptr);
    ScriptingMethodPtr obsolete = ScriptingClassGetMethod(klass, "FindSceneObjectsOfType", 1);
    EXPECT_TRUE(ScriptingMethodHasAttribute(obsolete, ScriptingFindClassByName("", "System", "ObsoleteAttribute")));
}
