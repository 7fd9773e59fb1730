// Assets by name: the Resources paths with their dependencies, and the engine's
// built-in resources.

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/Settings/PlatformIdentity.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// Looks up assets by name in two tables, the project's resource paths and the engine's built-in
// resources, and checks the platform's fixed answers. The fixture gives each test its own
// persistent manager and temporary folder. Tests write small asset files there, turn a file path
// and local ID into an instance ID, and then dereference or preload that ID. The platform tests at
// the end need none of this and run without the fixture.
class ResourceManagerTest : public testing::Test
{
protected:
    void SetUp() override { EnsureLoadingTestSetup(); }

    ScopedPersistentManager m_Manager;
    TemporaryFolder m_Folder;
};
} // namespace

TEST_F(ResourceManagerTest, PathsAreLowerCasedAndEqualPathsKeepTheirStoredOrder)
{
    // Written and read back: the container and the dependency records.
    const std::string path = m_Folder / "globalgamemanagers";
    {
        FixtureFileBuilder builder;
        auto* resources = builder.Add<ResourceManager>(13);
        auto* a = builder.Add<SerializeFixture>(20);
        auto* b = builder.Add<SerializeFixture>(21);
        auto* c = builder.Add<SerializeFixture>(22);
        a->SetName("a");
        b->SetName("b");
        c->SetName("c");
        // Object b goes in before a under the same path, although a has the smaller local ID and
        // name. Reading back b, then a therefore shows insertion order and not some sorting.
        resources->GetContainer().emplace("textures/hero", PPtr<Object>(b));
        resources->GetContainer().emplace("textures/hero", PPtr<Object>(a));
        resources->GetContainer().emplace("sounds/step", PPtr<Object>(c));
        ASSERT_TRUE(builder.Write(path));
    }
    // Local ID 13 is the one the table was written under. Dereferencing its instance ID loads the
    // table from the file.
    auto* resources =
        static_cast<ResourceManager*>(DereferenceInstanceID(m_Manager->GetInstanceIDForPath(path.c_str(), 13)));
    ASSERT_NE(nullptr, resources);
    std::vector<std::string> names;
    // The query is in mixed case while the stored key is lower case, so the lookup has to lower
    // the query itself.
    for (auto [entry, end] = resources->GetPathRange("Textures/HERO"); entry != end; ++entry)
        names.push_back(DereferenceInstanceID(entry->second.GetInstanceID())->GetName());
    EXPECT_EQ((std::vector<std::string>{"b", "a"}), names);
    auto [first, last] = resources->GetPathRange("textures/villain");
    // An unknown path gives an empty range, so a caller's loop simply does not run.
    EXPECT_EQ(first, last);
}

TEST_F(ResourceManagerTest, PreloadingFollowsDependencyCyclesOnce)
{
    // Asset 20 needs 21 and the script 23; 21 needs 22 and 20 again.
    const std::string assets = m_Folder / "resources.assets";
    {
        FixtureFileBuilder builder;
        for (int64_t localID : {20, 21, 22, 23})
            builder.Add<SerializeFixture>(localID);
        ASSERT_TRUE(builder.Write(assets));
    }
    // Turns a local ID in the fixture file into the instance ID that the dependency records and
    // the lookups use.
    auto id = [&](int64_t localID) { return m_Manager->GetInstanceIDForPath(assets.c_str(), localID); };
    auto* resources = static_cast<ResourceManager*>(
        Object::CreateByClassID(ClassID::ResourceManager, 0, kMemBaseObject, kCreateObjectDefault));
    resources->GetDependentAssets() = {
        {PPtr<Object>(id(21)), {PPtr<Object>(id(22)), PPtr<Object>(id(20))}},
        {PPtr<Object>(id(20)), {PPtr<Object>(id(21)), PPtr<Object>(id(23))}},
    };
    // The records were filled in by hand, with asset 21 ahead of 20, so they are sorted before any
    // lookup.
    resources->SortDependentAssets();
    // Asset 20 leads to 21 and 23, and 21 leads to 22 and back to 20. The walk has to notice that
    // 20 was already visited, or it would not end.
    resources->PreloadDependencies(id(20));
    for (int64_t localID : {21, 22, 23})
        EXPECT_NE(nullptr, GetInstanceIDMap().Find(id(localID))) << localID;
    EXPECT_NE(nullptr, GetInstanceIDMap().Find(id(20))) << "reached again through the cycle";
    resources->PreloadDependencies(id(22)); // no record: nothing happens
    // The test created this table directly, so it also deletes it.
    DeleteObject(resources);
}

TEST_F(ResourceManagerTest, BuiltinResourcesAreFoundByExactNameAndClass)
{
    const std::string file = m_Folder / "roved default resources";
    {
        FixtureFileBuilder builder;
        // This object is a SerializeFixture, while the built-in table lists local ID 10001 as a
        // Texture2D. The mismatch is used further down.
        builder.Add<SerializeFixture>(10001)->SetName("Soft");
        ASSERT_TRUE(builder.Write(file));
    }
    // Has to come before the first built-in lookup, so that the engine's resource path leads to
    // the fixture file.
    m_Manager->SetPathRemap(kDefaultResourcesPath, file.c_str());
    BuiltinResourceManager builtins;
    {
        LogCapture log;
        // Before registration both requests fail, but only the one for Soft.psd is reported. The
        // font request stays silent.
        EXPECT_EQ(nullptr, builtins.GetResource(ClassID::Font, "Arial.ttf")) << "not registered yet";
        EXPECT_EQ(0u, log.Count());
        EXPECT_EQ(nullptr, builtins.GetResource(ClassID::Texture2D, "Soft.psd"));
        EXPECT_TRUE(log.Contains("The resource Soft.psd could not be loaded from the resource file!"));
    }
    builtins.RegisterResources();
    auto id = [&](int64_t localID)
    { return m_Manager->GetInstanceIDForPath(BuiltinResourceManager::kResourcePath, localID); };
    // Three classes share the name Arial.ttf and each has its own ID, so the class is as much a
    // part of the key as the name.
    EXPECT_EQ(id(10103), builtins.GetResourceInstanceID(ClassID::Texture2D, "Arial.ttf"));
    EXPECT_EQ(id(10102), builtins.GetResourceInstanceID(ClassID::Font, "Arial.ttf"));
    EXPECT_EQ(id(10100), builtins.GetResourceInstanceID(ClassID::Material, "Arial.ttf"));
    EXPECT_EQ(id(10104), builtins.GetResourceInstanceID(ClassID::Material, "Font.mat"));
    // The name is matched exactly as it is spelled here, with the space inside the word.
    EXPECT_EQ(id(11012), builtins.GetResourceInstanceID(ClassID::Texture2D, "GameSkin/slidert humb hover.png"));
    // Unlike the resource paths above, built-in names are case-sensitive, and a miss gives
    // instance ID 0.
    EXPECT_EQ(0, builtins.GetResourceInstanceID(ClassID::Texture2D, "arial.ttf"));
    EXPECT_EQ(0, builtins.GetResourceInstanceID(ClassID::Texture, "Soft.psd")) << "the class must match exactly";
    EXPECT_EQ(id(17), builtins.GetResourceInstanceID(ClassID::Shader, "Internal-ErrorShader.shader"));
    // Guards the size of the table: adding or removing a built-in resource means changing this
    // number.
    EXPECT_EQ(55u, builtins.GetEntries().size());

    LogCapture log;
    EXPECT_EQ(nullptr, builtins.GetResource(ClassID::Texture, "Soft.psd"));
    EXPECT_TRUE(log.Contains("The resource Soft.psd could not be loaded from the resource file!"));
    // Stored as another class than the table says: refused as well.
    EXPECT_EQ(nullptr, builtins.GetResource(ClassID::Texture2D, "Soft.psd"));
    EXPECT_EQ(2u, log.CountContaining("could not be loaded"));
    builtins.UnloadAll();
    EXPECT_TRUE(builtins.GetEntries().empty());
    // Unloading removes the loaded objects as well as the table entries.
    EXPECT_EQ(nullptr, GetInstanceIDMap().Find(id(10001)));
    log.Clear();
    EXPECT_EQ(nullptr, builtins.GetResource(ClassID::Shader, "Internal-ErrorShader.shader"));
    EXPECT_EQ(0u, log.Count()) << "unloaded, the table is not registered any more";
}

TEST(PlatformIdentity, TheLinuxPlayerIsTheIPhonePlayer)
{
    EXPECT_EQ(8, GetRuntimePlatform());
    EXPECT_STREQ("iPhonePlayer", GetRuntimePlatformName());
    EXPECT_FALSE(IsWebPlayerPlatform(GetRuntimePlatform()));
    // Platforms 3 and 5 count as web players, and the current platform 8 does not.
    EXPECT_TRUE(IsWebPlayerPlatform(3));
    EXPECT_TRUE(IsWebPlayerPlatform(5));
    EXPECT_TRUE(PlatformHasAccelerometer());
    EXPECT_TRUE(PlatformHasGyroscope());
}

TEST(PlatformIdentity, LanguageCodes)
{
    // The codes do not follow the alphabet throughout: 22 gives "ja", but 31 gives "hr".
    const std::pair<int32_t, const char*> cases[] = {{0, "af"},  {10, "en"}, {21, "it"}, {22, "ja"}, {31, "hr"},
                                                     {39, "vi"}, {40, ""},   {41, ""},   {42, ""},   {-1, ""}};
    for (const auto& [code, text] : cases)
        EXPECT_STREQ(text, SystemLanguageToISOCode(code)) << code;
}
