// RovedEngine.Resources over the project's resource table: paths with either
// slash, the requested type, and the argument checks with their managed exceptions.

#include "Managed/Engine/Loading/Resources.h"
#include "Managed/Engine/Mono/TextAsset.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Loading/LoadingServices.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
namespace RE = RovedEngine;

System::Type* TypeOfClass(ri2var::Class* klass)
{
    return reinterpret_cast<System::Type*>(ri2var::ClassGetSystemType(klass));
}

// A resource table holding one text asset under "texts/intro".
class ResourcesBindingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureLoadingTestSetup();
        // The runtime must be running before ClassOf is asked for a managed class on the next
        // line.
        StartScriptingRuntimeForTests();
        SetScriptingClassForClassID(ClassID::TextAsset, ri2var::ClassOf<RE::TextAsset>());
        // The context is opened before SetManagerBySlot fills the resource manager's slot.
        m_Context.emplace();
        m_Resources = static_cast<ResourceManager*>(
            Object::CreateByClassID(ClassID::ResourceManager, 0, kMemBaseObject, kCreateObjectDefault));
        m_Text = Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault);
        m_Resources->GetContainer().emplace("texts/intro", PPtr<Object>(m_Text));
        SetManagerBySlot(kResourceManagerSlot, m_Resources);
    }
    void TearDown() override
    {
        // Both objects were created by SetUp and are deleted here, before the manager context is
        // closed.
        DeleteObject(m_Text);
        DeleteObject(m_Resources);
        m_Context.reset();
    }

    // Optional, so that SetUp can open the context after the runtime has started and TearDown can
    // close it at a chosen point.
    std::optional<ScopedManagerContext> m_Context;
    ResourceManager* m_Resources = nullptr;
    Object* m_Text = nullptr;
};
} // namespace

TEST_F(ResourcesBindingsTest, PathsFindTheAssetOfTheRequestedType)
{
    System::Type* textType = TypeOfClass(ri2var::ClassOf<RE::TextAsset>());
    System::Type* behaviourType = TypeOfClass(ri2var::ClassOf<RE::MonoBehaviour>());
    // Backslashes and capitals still find the asset. The right path with the behaviour type gives
    // null, because a text asset is not a MonoBehaviour, and no exception is raised.
    const struct
    {
        const char* path;
        System::Type* type;
        bool found;
    } cases[] = {
        {"texts/intro", textType, true},       {"Texts\\Intro", textType, true}, {"TEXTS/INTRO", textType, true},
        {"texts/intro", behaviourType, false}, {"texts/outro", textType, false}, {"", textType, false},
    };
    for (const auto& c : cases)
    {
        RE::Object* found = RE::Resources::Load(ri2var::StringNew(c.path), c.type);
        EXPECT_EQ(c.found, found != nullptr) << c.path;
        if (found != nullptr)
        {
            // The result is a managed object and m_Text a native one, so they are compared by
            // instance ID.
            EXPECT_EQ(m_Text->GetInstanceID(),
                      ScriptingGetInstanceIDOrZero(reinterpret_cast<ScriptingObjectPtr>(found)));
        }
    }
    // Without a type: any engine object.
    EXPECT_NE(nullptr, RE::Resources::Load(ri2var::StringNew("texts/intro")));
}

TEST_F(ResourcesBindingsTest, MissingTypesAndPathsRaise)
{
    System::Type* textType = TypeOfClass(ri2var::ClassOf<RE::TextAsset>());
    // The path is valid here, so the exception is due to the null type alone.
    EXPECT_EQ("System.NullReferenceException: (null)",
              ManagedExceptionOf([] { RE::Resources::Load(ri2var::StringNew("texts/intro"), nullptr); }));
    EXPECT_EQ("System.NullReferenceException: (null)",
              ManagedExceptionOf([] { RE::Resources::GetBuiltinResource(nullptr, ri2var::StringNew("x")); }));
    EXPECT_EQ("System.ArgumentException: Invalid path",
              ManagedExceptionOf([&] { RE::Resources::GetBuiltinResource(textType, ri2var::StringNew("")); }));
    // An unknown name is not an argument error: the call returns null without raising.
    EXPECT_EQ(nullptr, RE::Resources::GetBuiltinResource(textType, ri2var::StringNew("No Such Resource")));
}

namespace
{
// A procedural-material system that counts the times it is asked to integrate.
struct CountingSubstances final : ISubstanceSystem
{
    int32_t integrations = 0;
    bool IsBusy() override { return false; }
    // Counts calls only and ignores the argument.
    void Integrate(int32_t) override { ++integrations; }
};
} // namespace

TEST_F(ResourcesBindingsTest, EveryLoadLetsTheProceduralMaterialsIntegrateTheirWork)
{
    System::Type* textType = TypeOfClass(ri2var::ClassOf<RE::TextAsset>());
    CountingSubstances substances;
    ISubstanceSystem* previous = GetSubstanceSystem();
    // The system is global and the replacement lives on this stack frame, so the previous one must
    // be put back before the test returns. The checks in between use EXPECT, which lets the test
    // run on to that line after a failure.
    SetSubstanceSystem(&substances);
    EXPECT_NE(nullptr, RE::Resources::Load(ri2var::StringNew("texts/intro"), textType));
    EXPECT_EQ(nullptr, RE::Resources::Load(ri2var::StringNew("texts/outro"), textType));
    SetSubstanceSystem(previous);
    // Two loads give two integrations, so the load that found nothing counts as well.
    EXPECT_EQ(substances.integrations, 2);
}
