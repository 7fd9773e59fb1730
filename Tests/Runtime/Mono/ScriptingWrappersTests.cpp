// One managed wrapper per native engine object.

#include "Managed/Engine/Transform/Transform.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Runtime/Mono/MonoTestClasses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
class ScriptingWrappersTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        MonoTests::EnsureRuntime();
        SetScriptingClassForClassID(ScriptingTestClassID::kComponent, ri2var::ClassOf<RovedEngine::Component>());
        SetScriptingClassForClassID(ScriptingTestClassID::kTransform, ri2var::ClassOf<RovedEngine::Transform>());
        EnsureEngineClassesRegistered();
    }
};
} // namespace

TEST_F(ScriptingWrappersTest, AnObjectGetsOneWrapperOfItsOwnOrNearestManagedClass)
{
    Object* transform = CreateTestObject(ScriptingTestClassID::kTransform, "t");
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(transform);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(GetOrCreateScriptingWrapper(transform), wrapper);
    EXPECT_EQ(transform->GetCachedScriptingObject(), wrapper);
    EXPECT_EQ(ScriptingWrapperGetNativePtr(wrapper), transform);
    EXPECT_EQ(ScriptingObjectGetClass(wrapper), ri2var::ClassOf<RovedEngine::Transform>());
    EXPECT_EQ(ScriptingGetInstanceIDOrZero(wrapper), transform->GetInstanceID());
    EXPECT_EQ(GetScriptingWrapperForInstanceID(transform->GetInstanceID()), wrapper);

    Object* nativeOnly = CreateTestObject(ScriptingTestClassID::kNativeOnly, "n");
    EXPECT_EQ(ScriptingObjectGetClass(GetOrCreateScriptingWrapper(nativeOnly)),
              ri2var::ClassOf<RovedEngine::Transform>());
    // A behaviour's wrapper is its script instance; none is made here.
    Object* behaviour = Object::CreateByClassID(kClassIDMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(GetOrCreateScriptingWrapper(behaviour), nullptr);
    EXPECT_EQ(GetOrCreateScriptingWrapper(nullptr), nullptr);
    DeleteObject(transform);
    DeleteObject(nativeOnly);
    DeleteObject(behaviour);
}

TEST_F(ScriptingWrappersTest, TwoThreadsAskingAtOnceGetTheSameWrapper)
{
    for (int round = 0; round < 50; ++round)
    {
        Object* object = CreateTestObject(ScriptingTestClassID::kTransform, "shared");
        std::atomic<int> ready{0};
        ScriptingObjectPtr seen[2] = {};
        auto ask = [&](int index)
        {
            ASSERT_NE(ScriptingAttachCurrentThread(ScriptingDomainGet()), nullptr);
            ++ready;
            while (ready.load() < 2)
            {
            }
            seen[index] = GetOrCreateScriptingWrapper(object);
            ScriptingDetachCurrentThread();
        };
        std::thread first(ask, 0);
        std::thread second(ask, 1);
        first.join();
        second.join();
        ASSERT_NE(seen[0], nullptr);
        EXPECT_EQ(seen[0], seen[1]);
        EXPECT_EQ(object->GetCachedScriptingObject(), seen[0]);
        DeleteObject(object);
    }
}

TEST_F(ScriptingWrappersTest, DestroyingTheNativeObjectReleasesItsWrapper)
{
    Object* object = CreateTestObject(ScriptingTestClassID::kComponent, "c");
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(object);
    const int32_t instanceID = object->GetInstanceID();
    DeleteObject(object);
    EXPECT_EQ(ScriptingWrapperGetNativePtr(wrapper), nullptr);
    EXPECT_EQ(ScriptingGetInstanceIDOrZero(wrapper), 0);
    EXPECT_EQ(ScriptingGetInstanceIDOrZero(nullptr), 0);
    EXPECT_EQ(GetScriptingWrapperForInstanceID(instanceID), nullptr);
    EXPECT_THROW(ScriptingWrapperGetNativeSelf(wrapper), ri2var::Ri2VarExceptionWrapper);
}

TEST_F(ScriptingWrappersTest, BindingKeepsAWrapperAlreadyBound)
{
    Object* object = CreateTestObject(ScriptingTestClassID::kComponent, "c");
    ScriptingObjectPtr first = ScriptingObjectNewForNative(ri2var::ClassOf<RovedEngine::Component>(), object);
    ScriptingObjectPtr other = ScriptingObjectNew(ri2var::ClassOf<RovedEngine::Component>());
    EXPECT_EQ(ScriptingBindWrapper(other, object), first);
    EXPECT_EQ(ScriptingWrapperGetNativePtr(other), nullptr);
    DeleteObject(object);
}

TEST_F(ScriptingWrappersTest, LookupWithoutLoadingNeverLoads)
{
    EnsureLoadingTestSetup();
    ScopedPersistentManager manager;
    TemporaryFolder folder;
    const std::string path = folder / "assets";
    const int32_t storedID = StoreSingleObject(path, ScriptingTestClassID::kComponent, "stored");
    ASSERT_NE(0, storedID);
    EXPECT_EQ(GetScriptingWrapperForInstanceIDWithFlags(storedID + 2, kScriptingWrapperDoNotLoad), nullptr);
    EXPECT_EQ(GetScriptingWrapperForInstanceIDWithFlags(0, kScriptingWrapperDoNotLoad), nullptr);

    // A stored object that nothing is loading stays unloaded and unqueued.
    EXPECT_EQ(GetScriptingWrapperForInstanceIDWithFlags(storedID, kScriptingWrapperDoNotLoad), nullptr);
    EXPECT_EQ(manager->FindObjectInQueue(storedID), nullptr);

    // Once it is being loaded (queued, not read yet), that object is wrapped.
    Object* pending = manager->GetObjectNoRead(storedID);
    ASSERT_NE(pending, nullptr);
    ScriptingObjectPtr wrapper = GetScriptingWrapperForInstanceIDWithFlags(storedID, kScriptingWrapperDoNotLoad);
    EXPECT_EQ(ScriptingWrapperGetNativePtr(wrapper), pending);
    EXPECT_EQ(GetInstanceIDMap().Find(storedID), nullptr);
    EXPECT_STREQ(pending->GetName(), "");

    // The plain lookup reads and integrates that same object and keeps its wrapper.
    EXPECT_EQ(GetScriptingWrapperForInstanceIDWithFlags(storedID, 0), wrapper);
    EXPECT_EQ(GetInstanceIDMap().Find(storedID), pending);
    EXPECT_STREQ(pending->GetName(), "stored");
    DeleteObject(pending);
}

TEST_F(ScriptingWrappersTest, ACompanionIsMadeOnceForItsRecord)
{
    int record = 0;
    ScriptingGCHandle slot = 0;
    ScriptingObjectPtr first = GetOrCreateManagedCompanion(&record, slot, ri2var::ClassOf<RovedEngine::Object>());
    ASSERT_NE(first, nullptr);
    EXPECT_NE(slot, 0u);
    EXPECT_EQ(GetOrCreateManagedCompanion(&record, slot, ri2var::ClassOf<RovedEngine::Object>()), first);
    EXPECT_EQ(ScriptingWrapperGetNativePtr(first), &record);
    EXPECT_EQ(GetOrCreateManagedCompanion(nullptr, slot, ri2var::ClassOf<RovedEngine::Object>()), nullptr);
    ScriptingGCHandleFree(slot);
}
