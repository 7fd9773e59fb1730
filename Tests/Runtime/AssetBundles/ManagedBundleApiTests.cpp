// The managed face of bundles, resources, text assets and the cache query, called
// the way scripts call them.

#include "Managed/Engine/AssetBundles/AssetBundle.h"
#include "Managed/Engine/Mono/TextAsset.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Loading/AsyncOperationBindings.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Tests/Runtime/AssetBundles/BundleTestSupport.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptingTestSupport.h"

namespace
{
RovedEngine::AssetBundle* ManagedBundle(AssetBundle& bundle)
{
    // The cast only changes the static type: the wrapper's managed class comes from the class
    // mapping made in SetUp.
    return reinterpret_cast<RovedEngine::AssetBundle*>(GetOrCreateScriptingWrapper(&bundle));
}

System::Type* TypeOf(ri2var::Class* klass)
{
    return reinterpret_cast<System::Type*>(ri2var::ClassGetSystemType(klass));
}

std::vector<std::string> ManagedTexts(ri2var::Array<RovedEngine::Object*>* assets)
{
    std::vector<std::string> texts;
    // Each element is read as a TextAsset without a check, so callers pass only arrays that hold
    // text assets.
    for (uintptr_t i = 0; i < assets->Length(); ++i)
    {
        auto* text = reinterpret_cast<RovedEngine::TextAsset*>(assets->Data()[i]);
        texts.push_back(ri2var::StringToUTF8(text->get_text()));
    }
    return texts;
}

// Runs a managed call and gives the text of the managed exception it raised.
template <typename Call> std::string RaisedMessage(Call call)
{
    // Only managed exceptions are turned into text; another C++ exception passes through and fails
    // the test. A call that raises nothing returns a marker, so a missing exception shows up as a
    // readable mismatch.
    try
    {
        call();
    }
    catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
    {
        return ri2var::ExceptionGetMessage(wrapper.GetException());
    }
    return "(nothing raised)";
}

// Adds a running scripting runtime and the managed class mappings to the bundle fixture, so native
// objects can be given wrappers.
class ManagedBundleApiTest : public BundleTest
{
protected:
    void SetUp() override
    {
        // The runtime starts first because the ClassOf lookups below need it. The mappings are in
        // place before a test body creates its first wrapper.
        StartScriptingRuntimeForTests();
        BundleTest::SetUp();
        // The script manager maps engine classes to their managed classes by name.
        SetScriptingClassForClassID(ClassID::Object, ri2var::ClassOf<RovedEngine::Object>());
        SetScriptingClassForClassID(ClassID::TextAsset, ri2var::ClassOf<RovedEngine::TextAsset>());
        SetScriptingClassForClassID(ClassID::AssetBundle, ri2var::ClassOf<RovedEngine::AssetBundle>());
        SetScriptingClassForClassID(ClassID::AssetBundleManifest, ri2var::ClassOf<RovedEngine::AssetBundleManifest>());
    }
};
} // namespace

TEST_F(ManagedBundleApiTest, LoadAllAssetsAndNamedLookupsThroughTheManagedBundle)
{
    BundleOperationPtr operation = LoadStreamed(Build(HeroBundle()));
    AssetBundle* bundle = BundleOf(*operation);
    ASSERT_NE(bundle, nullptr);
    RovedEngine::AssetBundle* managed = ManagedBundle(*bundle);

    // The expected order is that of the assets in HeroBundle. Asking with no type and asking with
    // the base type Object must give the same four.
    const std::vector<std::string> all = {"pixels", "text", "why", "other"};
    EXPECT_EQ(ManagedTexts(managed->LoadAllAssets()), all);
    EXPECT_EQ(ManagedTexts(managed->LoadAllAssets(TypeOf(ri2var::ClassOf<RovedEngine::Object>()))), all);
    // The name differs from hero/x.txt in case and in its slash, yet must find it. The extension
    // keeps hero/x.png out, so just "text" comes back.
    EXPECT_EQ(ManagedTexts(managed->LoadAssetWithSubAssets_Internal(ri2var::StringNew("HERO\\x.txt"),
                                                                    TypeOf(ri2var::ClassOf<RovedEngine::TextAsset>()))),
              std::vector<std::string>{"text"});
    EXPECT_EQ(RaisedMessage([&] { managed->LoadAllAssets(nullptr); }), "Value cannot be null.\nParameter name: type");
    // An unknown name gives an empty array and not null, so its length can be read directly.
    EXPECT_EQ(
        managed
            ->LoadAssetWithSubAssets_Internal(ri2var::StringNew("none"), TypeOf(ri2var::ClassOf<RovedEngine::Object>()))
            ->Length(),
        0u);

    // Unload(false) leaves the loaded asset usable through its wrapper.
    ri2var::Array<RovedEngine::Object*>* loaded = managed->LoadAllAssets();
    managed->Unload(false);
    // Index 1 is hero/x.txt, the second asset in the description. Its text is read after the
    // unload, through the array obtained before it.
    auto* kept = reinterpret_cast<RovedEngine::TextAsset*>(loaded->Data()[1]);
    EXPECT_EQ(ri2var::StringToUTF8(kept->get_text()), "text");
}

TEST_F(ManagedBundleApiTest, SceneBundlesRefuseAssetLoads)
{
    BundleDescription scenes = HeroBundle("managed-scenes");
    // HeroBundle fills in four assets, which are removed so that the bundle holds only a scene.
    scenes.assets.clear();
    scenes.scene = true;
    scenes.scenes = {"Stage"};
    BundleOperationPtr operation = LoadStreamed(Build(scenes));
    AssetBundle* bundle = BundleOf(*operation);
    ASSERT_NE(bundle, nullptr) << operation->GetResultText();
    // The bundle itself loads; the refusal comes from the asset call and reaches the script as an
    // exception.
    EXPECT_EQ(RaisedMessage([&] { ManagedBundle(*bundle)->LoadAllAssets(); }),
              "This method cannot be used on a streamed scene AssetBundle.");
}

TEST_F(ManagedBundleApiTest, TextAssetsReadUpToTheirFirstNulAsTextAndWholeAsBytes)
{
    auto* text =
        static_cast<TextAsset*>(Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
    // The explicit length keeps the embedded nul and the c after it: a, b, nul, c makes 4 bytes.
    // Without it the literal would be read as a C string and end after ab.
    text->SetScriptText(EngineString("ab\0c", 4));
    auto* managed = reinterpret_cast<RovedEngine::TextAsset*>(GetOrCreateScriptingWrapper(text));
    EXPECT_EQ(ri2var::StringToUTF8(managed->get_text()), "ab");
    ri2var::Array<uint8_t>* bytes = managed->get_bytes();
    ASSERT_EQ(bytes->Length(), 4u);
    // Both strings are built with a length of 4, so the comparison covers the nul and the byte
    // behind it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->Data()), 4), std::string("ab\0c", 4));
    // The asset was created by hand and belongs to no bundle, so the fixture's TearDown would not
    // remove it.
    DeleteObject(text);
}

TEST_F(ManagedBundleApiTest, ResourcesLoadReadsBackslashesAsSlashes)
{
    ScopedManagerContext context;
    auto* text =
        static_cast<TextAsset*>(Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
    text->SetScriptText(EngineString("dialogue"));
    auto* resources = static_cast<ResourceManager*>(
        Object::CreateByClassID(ClassID::ResourceManager, 0, kMemBaseObject, kCreateObjectDefault));
    // The container key is lower case with forward slashes. The paths tried below differ in case
    // and slash, so the match depends on the lookup converting the path it is given.
    resources->GetContainer().emplace("story/chapter1", PPtr<Object>(text));
    SetManagerBySlot(12, resources);

    System::Type* textType = TypeOf(ri2var::ClassOf<RovedEngine::TextAsset>());
    for (const char* path : {"story/chapter1", "Story\\Chapter1", "STORY/CHAPTER1"})
    {
        SCOPED_TRACE(path);
        RovedEngine::Object* found = RovedEngine::Resources::Load(ri2var::StringNew(path), textType);
        ASSERT_NE(found, nullptr);
        // Comparing native pointers proves that the very same object was found, not another with
        // equal content.
        EXPECT_EQ(ScriptingWrapperGetNativePtr(reinterpret_cast<ScriptingObjectPtr>(found)), text);
    }
    EXPECT_EQ(RovedEngine::Resources::Load(ri2var::StringNew("story/chapter2"), textType), nullptr);
    // The path exists here but its asset is no AssetBundle, so a type mismatch gives null just as
    // the unknown path above does.
    EXPECT_EQ(RovedEngine::Resources::Load(ri2var::StringNew("story/chapter1"),
                                           TypeOf(ri2var::ClassOf<RovedEngine::AssetBundle>())),
              nullptr);
    // A null type raises an exception whose message reads "(null)", unlike LoadAllAssets, which
    // names the parameter.
    EXPECT_EQ(RaisedMessage([&] { RovedEngine::Resources::Load(ri2var::StringNew("story/chapter1"), nullptr); }),
              "(null)");
    // The slot is cleared before the manager is deleted, so it never points at a destroyed object.
    SetManagerBySlot(12, nullptr);
    DeleteObject(resources);
    DeleteObject(text);
}

TEST_F(ManagedBundleApiTest, TheCacheQueryAsksForTheVersionInTheLastWord)
{
    const std::string url = "http://host.test/cached.bundle";
    // Loading with a URL is what stores the bundle in the cache, here under version 7.
    BundleOperationPtr operation = LoadStreamed(Build(HeroBundle("cached")), url, 7);
    ASSERT_NE(BundleOf(*operation), nullptr);
    EXPECT_TRUE(RovedEngine::Caching::IsVersionCached(ri2var::StringNew(url.c_str()), 7));
    // Same URL, other version: an entry for 7 must not answer for 8.
    EXPECT_FALSE(RovedEngine::Caching::IsVersionCached(ri2var::StringNew(url.c_str()), 8));
    // The integer 7 and the hash {0, 0, 0, 7} must name the same entry, matching how LoadStreamed
    // fills the hash.
    EXPECT_TRUE(
        RovedEngine::Caching::IsVersionCached(ri2var::StringNew(url.c_str()), RovedEngine::Hash128{0, 0, 0, 7}));
}

TEST_F(ManagedBundleApiTest, AnAssetRequestCompletesWhenItsResultsAreRead)
{
    BundleOperationPtr operation = LoadStreamed(Build(HeroBundle("requested")));
    AssetBundle* bundle = BundleOf(*operation);
    ASSERT_NE(bundle, nullptr);
    // The bare name x matches both hero/x.png and hero/x.txt. Both were built as text assets, so
    // the filter keeps the two of them.
    auto* load = new AssetBundleLoadAssetOperation(
        *bundle, "x", [](Object& asset) { return asset.IsDerivedFrom(ClassID::TextAsset); });
    // Creating the operation does not run it, so the completion seen below comes from reading the
    // results.
    EXPECT_FALSE(load->IsDone());
    auto* request = reinterpret_cast<RovedEngine::AssetBundleRequest*>(
        CreateManagedAsyncOperation(GetCoreScriptingClasses().assetBundleRequest, load));
    ASSERT_NE(request, nullptr);
    // Reading the asset finishes the load at once, with no frame or wait in between. It returns
    // the first match, hero/x.png, whose text is "pixels".
    auto* first = reinterpret_cast<RovedEngine::TextAsset*>(request->get_asset());
    ASSERT_NE(first, nullptr);
    // This must come after get_asset, since that read is what is expected to complete the request.
    EXPECT_TRUE(request->get_isDone());
    EXPECT_EQ(ri2var::StringToUTF8(first->get_text()), "pixels");
    EXPECT_EQ(ManagedTexts(request->get_allAssets()), (std::vector<std::string>{"pixels", "text"}));
}
