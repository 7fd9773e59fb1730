// One managed wrapper per native object, against a stand-in object model.

#include "Managed/Engine/Object.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tests/Runtime/Mono/MonoTestClasses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
constexpr int32_t kComponent = 2;
constexpr int32_t kTransform = 4;
constexpr int32_t kNativeOnlyTransform = 9001;

class ScriptingWrappersTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        FakeObjectModel& model = MonoTests::EnsureRuntime();
        model.DefineClass(kComponent, "Component", 0);
        model.DefineClass(kTransform, "Transform", kComponent);
        model.DefineClass(kNativeOnlyTransform, "NativeOnlyTransform", kTransform);
        model.DefineClass(kClassIDBehaviour, "Behaviour", kComponent);
        model.DefineClass(kClassIDMonoBehaviour, "MonoBehaviour", kClassIDBehaviour);
        SetScriptingClassForClassID(kComponent, ri2var::ClassOf<RovedEngine::Component>());
        SetScriptingClassForClassID(kTransform, ri2var::ClassOf<RovedEngine::Transform>());
    }

    static FakeObjectModel& Model() { return MonoTests::EnsureRuntime(); }
};
} // namespace

TEST_F(ScriptingWrappersTest, AnObjectGetsOneWrapperOfItsOwnOrNearestManagedClass)
{
    FakeNativeObject* transform = Model().Create(kTransform, "t");
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(transform);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(GetOrCreateScriptingWrapper(transform), wrapper);
    EXPECT_EQ(ScriptingWrapperGetNativePtr(wrapper), transform);
    EXPECT_EQ(ScriptingObjectGetClass(wrapper), ri2var::ClassOf<RovedEngine::Transform>());
    EXPECT_EQ(ScriptingGetInstanceIDOrZero(wrapper), transform->m_InstanceID);
    EXPECT_EQ(GetScriptingWrapperForInstanceID(transform->m_InstanceID), wrapper);

    FakeNativeObject* nativeOnly = Model().Create(kNativeOnlyTransform, "n");
    EXPECT_EQ(ScriptingObjectGetClass(GetOrCreateScriptingWrapper(nativeOnly)),
              ri2var::ClassOf<RovedEngine::Transform>());
    // A behaviour's wrapper is its script instance; none is made here.
    FakeNativeObject* behaviour = Model().Create(kClassIDMonoBehaviour, "b");
    EXPECT_EQ(GetOrCreateScriptingWrapper(behaviour), nullptr);
    EXPECT_EQ(GetOrCreateScriptingWrapper(nullptr), nullptr);
    Model().Destroy(transform);
    Model().Destroy(nativeOnly);
    Model().Destroy(behaviour);
}

TEST_F(ScriptingWrappersTest, TwoThreadsAskingAtOnceGetTheSameWrapper)
{
    for (int round = 0; round < 50; ++round)
    {
        FakeNativeObject* object = Model().Create(kTransform, "shared");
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
        EXPECT_EQ(object->m_Wrapper, seen[0]);
        Model().Destroy(object);
    }
}

TEST_F(ScriptingWrappersTest, DestroyingTheNativeObjectReleasesItsWrapper)
{
    FakeNativeObject* object = Model().Create(kComponent, "c");
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(object);
    const int32_t instanceID = object->m_InstanceID;
    Model().Destroy(object);
    EXPECT_EQ(ScriptingWrapperGetNativePtr(wrapper), nullptr);
    EXPECT_EQ(ScriptingGetInstanceIDOrZero(wrapper), 0);
    EXPECT_EQ(ScriptingGetInstanceIDOrZero(nullptr), 0);
    EXPECT_EQ(GetScriptingWrapperForInstanceID(instanceID), nullptr);
    EXPECT_THROW(ScriptingWrapperGetNativeSelf(wrapper), ri2var::Ri2VarExceptionWrapper);
}

TEST_F(ScriptingWrappersTest, BindingKeepsAWrapperAlreadyBound)
{
    FakeNativeObject* object = Model().Create(kComponent, "c");
    ScriptingObjectPtr first = ScriptingObjectNewForNative(ri2var::ClassOf<RovedEngine::Component>(), object);
    ScriptingObjectPtr other = ScriptingObjectNew(ri2var::ClassOf<RovedEngine::Component>());
    EXPECT_EQ(ScriptingBindWrapper(other, object), first);
    EXPECT_EQ(ScriptingWrapperGetNativePtr(other), nullptr);
    Model().Destroy(object);
}

TEST_F(ScriptingWrappersTest, LookupWithoutLoadingNeverLoads)
{
    const int32_t requests = Model().GetLoadRequestCount();
    EXPECT_EQ(GetScriptingWrapperForInstanceIDWithFlags(424242, kScriptingWrapperDoNotLoad), nullptr);
    EXPECT_EQ(Model().GetLoadRequestCount(), requests);
    EXPECT_EQ(GetScriptingWrapperForInstanceIDWithFlags(0, kScriptingWrapperDoNotLoad), nullptr);
    // The plain lookup asks the loader.
    EXPECT_EQ(GetScriptingWrapperForInstanceIDWithFlags(424242, 0), nullptr);
    EXPECT_EQ(Model().GetLoadRequestCount(), requests + 1);

    // An object being loaded is found without a load.
    auto* loading = new FakeNativeObject(2000, kComponent, "loading");
    Model().AddObjectBeingLoaded(loading);
    ScriptingObjectPtr wrapper = GetScriptingWrapperForInstanceIDWithFlags(2000, kScriptingWrapperDoNotLoad);
    EXPECT_EQ(ScriptingWrapperGetNativePtr(wrapper), loading);
    EXPECT_EQ(Model().GetLoadRequestCount(), requests + 1);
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
