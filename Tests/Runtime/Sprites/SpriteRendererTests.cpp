// The sprite renderer: its cached sprite and the sprite's users list, bounds with
// mirroring, the external-alpha keyword on its materials, its render nodes and
// their records, vertex colours, its stored form, the renderer listing and the
// animation curve that swaps its sprite.

#include "Managed/Engine/Sprites/SpriteRenderer.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/RendererCollection.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Meshes/RegisterMeshesClasses.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Serialize/BinaryTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/RegisterShaderAssetClasses.h"
#include "Runtime/ShaderAssets/RenderingMaterials.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Sprites/RegisterSpritesClasses.h"
#include "Runtime/Sprites/SpriteRenderer.h"
#include "Runtime/Sprites/SpriteRendererAnimationBinding.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/ScriptingTestSupport.h"
#include "Tools/SerializedFile/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
// Adds sprites, textures and materials to the rendering fixture. Objects from Make are deleted in
// TearDown; renderers from MakeSpriteRenderer are components of objects made by the base fixture
// and are not in m_Made.
class SpriteRendererTest : public RenderingTest
{
protected:
    void SetUp() override
    {
        RenderingTest::SetUp();
        // The class registry outlives a single test, so registration runs once. The inner checks
        // let another fixture have registered some of the classes already; one class stands for
        // its whole group.
        if (Object::GetRTTIByClassID(ClassID::SpriteRenderer) == nullptr)
        {
            if (Object::GetRTTIByClassID(ClassID::Texture2D) == nullptr)
                RegisterRuntimeTexturesClasses();
            if (Object::GetRTTIByClassID(ClassID::Sprite) == nullptr)
                RegisterRuntimeMeshesClasses();
            if (Object::GetRTTIByClassID(ClassID::Material) == nullptr)
                RegisterShaderAssetClasses();
            RegisterRuntimeSpritesClasses();
            RunClassRegistrations();
        }
    }
    void TearDown() override
    {
        // Newest first, so a sprite goes before the texture made for it. IDs are kept instead of
        // pointers because some tests delete a sprite themselves; its ID then finds nothing and is
        // passed over.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (DereferenceInstanceID(*it) != nullptr)
                DeleteObject(DereferenceInstanceID(*it));
        RenderingTest::TearDown();
    }

    template <class T> T& Make(int32_t classID)
    {
        // The cast is unchecked, so T must be the class that classID names.
        auto* object = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
        object->ResetToDefaults();
        m_Made.push_back(object->GetInstanceID());
        return *object;
    }

    // Makes a sprite with its pivot in the centre, on a new 256 by 128 texture. At 100 pixels to
    // the unit, a rect of 200 by 100 becomes 2 by 1 units, with extents of 1 and 0.5.
    Sprite& MakeQuadSprite(const Rectf& rect, Texture2D* alphaTexture = nullptr)
    {
        auto& texture = Make<Texture2D>(ClassID::Texture2D);
        EXPECT_TRUE(texture.InitTexture(256, 128, kTexFormatRGBA32, 0, 1, -1));
        auto& sprite = Make<Sprite>(ClassID::Sprite);
        sprite.Initialize(&texture, rect, Vector2f{0.5f, 0.5f}, 0, kSpriteMeshFullRect, Vector4f{}, 100, -1);
        // Set between Initialize and AwakeAfterLoad, so the sprite already has its alpha texture
        // when it awakes. With the default argument the reference is empty.
        sprite.GetRenderData().alphaTexture = PPtr<Texture2D>(alphaTexture);
        sprite.AwakeAfterLoad(4);
        return sprite;
    }

    SpriteRenderer& MakeSpriteRenderer(const char* name)
    {
        GameObject& gameObject = MakeObject(name);
        SpriteRenderer& renderer = AddComponent<SpriteRenderer>(gameObject);
        renderer.AwakeAfterLoad(0);
        // A renderer's entry into the scene is held pending; applying it here means the test
        // starts with the renderer in place.
        Renderer::ApplyPendingSceneMembership(true);
        return renderer;
    }

    Material& MakeMaterial() { return Make<Material>(ClassID::Material); }

    std::vector<int32_t> m_Made;
};

// The references held on the material's built data.
int32_t ReferencesTo(Material& material)
{
    SharedMaterialData* data = material.AcquireSharedMaterialData();
    // The acquire above took a reference of its own, which is not counted here and is given back
    // below, so asking leaves the count unchanged.
    const int32_t count = data->GetRefCount() - 1;
    data->Release(kMemMaterial);
    return count;
}

bool HasKeyword(const Material& material, const char* keyword)
{
    // A plain substring search: a longer keyword that contains this one would match too.
    return std::string(material.GetShaderKeywords().c_str()).find(keyword) != std::string::npos;
}

TEST_F(SpriteRendererTest, CachesItsSpriteAndForgetsItWhenTheSpriteGoes)
{
    SpriteRenderer& renderer = MakeSpriteRenderer("hero");
    Sprite& sprite = MakeQuadSprite(Rectf{0, 0, 200, 100});
    renderer.SetSprite(sprite.GetInstanceID());
    EXPECT_EQ(renderer.GetCachedSprite(), &sprite);
    renderer.UpdateLocalBounds();
    // Half of 200 pixels at 100 to the unit.
    EXPECT_FLOAT_EQ(renderer.GetTransformInfo().localBounds.m_Extent.x, 1.0f);

    // The same sprite again does nothing, not even the bounds.
    renderer.SetFlipX(true);
    renderer.UpdateLocalBounds();
    renderer.SetSprite(sprite.GetInstanceID());
    EXPECT_EQ(renderer.GetCachedSprite(), &sprite);

    // The renderer is not told by the test. The sprite's end has to reach it through the users
    // list, or the cached pointer would dangle.
    DeleteObject(&sprite);
    EXPECT_EQ(renderer.GetCachedSprite(), nullptr);
    SharedSpriteRenderData* none = renderer.GetSharedRenderData();
    EXPECT_EQ(none, nullptr);
}

TEST_F(SpriteRendererTest, AnObjectReferenceCurveOnItsSpriteSwapsTheSprite)
{
    SpriteRenderer& renderer = MakeSpriteRenderer("animated");
    Sprite& first = MakeQuadSprite(Rectf{0, 0, 200, 100});
    Sprite& second = MakeQuadSprite(Rectf{0, 0, 100, 100});
    renderer.SetSprite(first.GetInstanceID());
    SpriteRendererAnimationBinding binding;
    CurveBindingKey key;
    // The flag is set by hand, as the key of an object reference curve would carry it.
    key.isObjectReference = 1;
    // A member of the sprite reference, another property and the name without its prefix. The
    // second argument is true for these, so it is the name that gets them refused.
    for (const char* refused : {"m_Sprite.x", "m_Color", "sprite"})
        EXPECT_FALSE(binding.GenerateBinding(refused, true, key)) << refused;
    EXPECT_FALSE(binding.GenerateBinding("m_Sprite", false, key)) << "a float curve";
    ASSERT_TRUE(binding.GenerateBinding("m_Sprite", true, key));
    CurveTarget target;
    // The accessors below work on the target alone, so it needs no more than the renderer.
    target.targetObject = &renderer;
    EXPECT_EQ(binding.GetBindingType(renderer, key, target), ClassID::Sprite) << "the references are sprites";

    EXPECT_EQ(binding.GetObjectReference(target), first.GetInstanceID());
    // Goes the way of SetSprite: the cached sprite changes along with the stored ID, with no
    // further call.
    binding.SetObjectReference(target, second.GetInstanceID());
    EXPECT_EQ(renderer.GetCachedSprite(), &second);
    EXPECT_EQ(binding.GetObjectReference(target), second.GetInstanceID());
}

TEST_F(SpriteRendererTest, MirroringMirrorsTheBoundsAroundThePivot)
{
    SpriteRenderer& renderer = MakeSpriteRenderer("mirrored");
    auto& texture = Make<Texture2D>(ClassID::Texture2D);
    ASSERT_TRUE(texture.InitTexture(256, 128, kTexFormatRGBA32, 0, 1, -1));
    auto& sprite = Make<Sprite>(ClassID::Sprite);
    // The pivot is the lower left corner, so the bounds' centre is at (1, 0.5) and mirroring in x
    // moves it to (-1, 0.5). MakeQuadSprite would not do here: its centred pivot leaves the centre
    // at 0 either way.
    sprite.Initialize(&texture, Rectf{0, 0, 200, 100}, Vector2f{0, 0}, 0, kSpriteMeshFullRect, Vector4f{}, 100, -1);
    renderer.SetSprite(sprite.GetInstanceID());
    renderer.UpdateLocalBounds();
    EXPECT_FLOAT_EQ(renderer.GetTransformInfo().localBounds.m_Center.x, 1.0f);
    renderer.SetFlipX(true);
    renderer.UpdateLocalBounds();
    EXPECT_FLOAT_EQ(renderer.GetTransformInfo().localBounds.m_Center.x, -1.0f);
    EXPECT_FLOAT_EQ(renderer.GetTransformInfo().localBounds.m_Center.y, 0.5f);
}

TEST_F(SpriteRendererTest, AnAlphaTextureTurnsTheExternalAlphaKeywordOnForEveryMaterial)
{
    SpriteRenderer& renderer = MakeSpriteRenderer("etc");
    Material& first = MakeMaterial();
    Material& second = MakeMaterial();
    // The slots have to exist before SetMaterial can fill slot 1.
    renderer.SetMaterialCount(2);
    renderer.SetMaterial(0, first.GetInstanceID());
    renderer.SetMaterial(1, second.GetInstanceID());

    auto& alpha = Make<Texture2D>(ClassID::Texture2D);
    ASSERT_TRUE(alpha.InitTexture(4, 4, kTexFormatAlpha8, 0, 1, -1));
    Sprite& split = MakeQuadSprite(Rectf{0, 0, 16, 16}, &alpha);
    // Setting the sprite is enough to switch the keyword. It is read back from the material
    // objects, so the renderer changes the materials themselves and not copies of its own.
    renderer.SetSprite(split.GetInstanceID());
    EXPECT_TRUE(HasKeyword(first, "ETC1_EXTERNAL_ALPHA"));
    EXPECT_TRUE(HasKeyword(second, "ETC1_EXTERNAL_ALPHA"));

    // Without an alpha texture the keyword has to go again, or the materials would keep the state
    // the earlier sprite left.
    Sprite& plain = MakeQuadSprite(Rectf{0, 0, 16, 16});
    renderer.SetSprite(plain.GetInstanceID());
    EXPECT_FALSE(HasKeyword(first, "ETC1_EXTERNAL_ALPHA"));
    EXPECT_FALSE(HasKeyword(second, "ETC1_EXTERNAL_ALPHA"));
}

TEST_F(SpriteRendererTest, NodesHoldTheSpriteMeshUntilReleasedAndTwoMaterialsDrawNothing)
{
    SpriteRenderer& renderer = MakeSpriteRenderer("drawn");
    Sprite& sprite = MakeQuadSprite(Rectf{0, 0, 32, 32});
    renderer.SetSprite(sprite.GetInstanceID());
    renderer.SetColor(ColorRGBAf{1, 0.5f, 0, 1});

    RenderNodeQueue queue;
    queue.ResizeZeroed(1);
    RenderNodePageAllocator::Cursor cursor;
    RenderNodePreparationEntry entry;
    // The entry carries what preparing one node needs: the renderer, the queue's page allocator,
    // which must be that of the queue being filled, and a cursor into its pages.
    entry.renderer = &renderer;
    entry.pages = &queue.GetPageAllocator();
    entry.cursor = &cursor;
    // The result is the node's index, 0 for the first, or -1 if no node was made, as with two
    // materials below.
    ASSERT_EQ(renderer.PrepareRenderNode(queue.GetNodeArray(), entry), 0);
    const auto* record = static_cast<const SpriteDrawRecord*>(queue.GetNode(0).customData);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->renderData, sprite.GetRenderData().GetSharedData());
    // One reference is the sprite's and one the node's, so the mesh outlives a change of the
    // sprite while the node waits to be drawn. Clearing the queue gives the node's back, and the
    // count returns to 1.
    EXPECT_EQ(record->renderData->GetRefCount(), 2);
    EXPECT_EQ(record->color.g, 0.5f);
    queue.Clear();
    EXPECT_EQ(sprite.GetRenderData().GetSharedData()->GetRefCount(), 1);

    renderer.SetMaterialCount(2);
    queue.ResizeZeroed(1);
    // Created just before the call that has to warn, so it holds nothing from the preparation
    // above. The message starts with the object's name, "drawn".
    LogCapture log;
    EXPECT_EQ(renderer.PrepareRenderNode(queue.GetNodeArray(), entry), -1);
    EXPECT_TRUE(log.Contains("drawn has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to "
                             "reset the SpriteRenderer's material list."));
    queue.Clear();
}

// A sprite whose every fragment is opaque under the default sprite shader says
// so in its record, for the device to draw it without blending; anything that
// can let what lies behind show through keeps the blend. A sprite drawn with
// white (its colour's bytes and the material's tint) flags its node for the
// shader's untinted variant; any other colour or tint keeps the product.
TEST_F(SpriteRendererTest, OnlyAnOpaqueTextureOpaqueColourAndTheDefaultShaderMakeAnOpaqueRecord)
{
    // Materials build their pass states on a device; nodes take their data.
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    InstallRenderNodeMaterialSource();
    // Closes one brace more than it opens: the last one ends the Shader block that the two scripts
    // below open in front of it.
    const std::string pass = "SubShader { Pass { Program \"vp\" { SubProgram \"gles3 \" { \"v\" } } "
                             "Program \"fp\" { SubProgram \"gles3 \" { \"f\" } } } } }";
    auto& spritesDefault = Make<Shader>(ClassID::Shader);
    spritesDefault.SetScriptTextDefault(("Shader \"Sprites/Default\" { " + pass).c_str());
    auto& otherShader = Make<Shader>(ClassID::Shader);
    otherShader.SetScriptTextDefault(("Shader \"Sample/Glow\" { " + pass).c_str());
    const ColorRGBAf white{1, 1, 1, 1};
    struct Case
    {
        const char* name;
        int32_t format;
        ColorRGBAf color;
        // Null leaves the material's _Color unset, which is a different case from setting it to
        // white; both must count as untinted.
        const ColorRGBAf* tint; // the material's, or none
        Shader* shader;
        // Judged apart from untinted: a white sprite on a texture with alpha is untinted but not
        // opaque, and an opaque pink one is opaque but tinted.
        bool opaque;
        bool untinted;
    };
    const ColorRGBAf reddish{1, 0.5f, 0.5f, 1}, halfTint{1, 1, 1, 0.5f};
    // The colour counts as bytes. An alpha of 0.999 gives 254.7, which rounds to 255 and is
    // opaque; 0.9 gives about 230 and is not. With another shader both answers are no, even for
    // white on RGB24, since what that shader does with its inputs is not known.
    const Case cases[] = {
        {"RGB24, white, the default shader", kTexFormatRGB24, white, nullptr, &spritesDefault, true, true},
        {"a white tint on the material", kTexFormatRGB24, white, &white, &spritesDefault, true, true},
        {"a colour all but opaque, a byte of 255", kTexFormatRGB24, {1, 1, 1, 0.999f}, nullptr, &spritesDefault, true,
         true},
        {"a texture with alpha", kTexFormatRGBA32, white, nullptr, &spritesDefault, false, true},
        {"a fading colour", kTexFormatRGB24, {1, 1, 1, 0.9f}, nullptr, &spritesDefault, false, false},
        {"an opaque colour that tints", kTexFormatRGB24, {1, 0.9f, 1, 1}, nullptr, &spritesDefault, true, false},
        {"a material tint that tints", kTexFormatRGB24, white, &reddish, &spritesDefault, true, false},
        {"a material tint that fades", kTexFormatRGB24, white, &halfTint, &spritesDefault, false, false},
        {"another shader", kTexFormatRGB24, white, nullptr, &otherShader, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto& texture = Make<Texture2D>(ClassID::Texture2D);
        ASSERT_TRUE(texture.InitTexture(64, 64, c.format, 0, 1, -1));
        auto& sprite = Make<Sprite>(ClassID::Sprite);
        // Built by hand because MakeQuadSprite fixes the texture format at RGBA32, and the format
        // is what some cases vary.
        sprite.Initialize(&texture, Rectf{0, 0, 64, 64}, Vector2f{0.5f, 0.5f}, 0, kSpriteMeshFullRect, Vector4f{}, 100, -1);
        sprite.AwakeAfterLoad(4);
        Material& material = MakeMaterial();
        material.SetShader(c.shader);
        if (c.tint != nullptr)
            material.SetColor(FastPropertyName::GetID("_Color"), *c.tint);
        SpriteRenderer& renderer = MakeSpriteRenderer("room");
        renderer.SetMaterial(0, material.GetInstanceID());
        renderer.SetSprite(sprite.GetInstanceID());
        renderer.SetColor(c.color);

        RenderNodeQueue queue;
        queue.ResizeZeroed(1);
        RenderNodePageAllocator::Cursor cursor;
        RenderNodePreparationEntry entry{&renderer, 0.0f, 0, &queue.GetPageAllocator(), &cursor};
        ASSERT_EQ(renderer.PrepareRenderNode(queue.GetNodeArray(), entry), 0);
        const auto* record = static_cast<const SpriteDrawRecord*>(queue.GetNode(0).customData);
        ASSERT_NE(record, nullptr);
        // The two answers live in different places: opaque in the sprite's own record, untinted in
        // the flags of the render node.
        EXPECT_EQ(record->opaque != 0, c.opaque);
        EXPECT_EQ((queue.GetNode(0).flags & kRendererUntintedSprite) != 0, c.untinted);
        queue.Clear();
    }
    // The device is a local, so it is taken out of use before it is destroyed.
    SetGfxDevice(nullptr);
}

// A run of renderers as the preparation jobs hand it over: the job preparer
// leaves those whose transform or sprite data is stale (and those that must warn)
// to the generic path, and so those whose material is not built, not live or
// stale, since a job neither loads nor builds one; the main-thread preparer
// refreshes the transform and builds the materials itself. Both skip renderers
// without a sprite and stop at a renderer of another type.
TEST_F(SpriteRendererTest, RunsPrepareWhatTheirThreadCanAndStopAtAnotherType)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    InstallRenderNodeMaterialSource();
    auto& shader = Make<Shader>(ClassID::Shader);
    // The pass takes its cull mode from the _Cull property. That is what lets a later SetFloat on
    // it make the material's built state stale.
    shader.SetScriptTextDefault("Shader \"Sample/Culled\" { Properties { _Cull (\"Cull\", Float) = 2 } "
                                "SubShader { Pass { Cull [_Cull] Program \"vp\" { SubProgram \"gles3 \" { \"v\" } } "
                                "Program \"fp\" { SubProgram \"gles3 \" { \"f\" } } } } }");
    Material& built = MakeMaterial();
    Material& unbuilt = MakeMaterial(); // no shader yet: nothing to build from
    Material& stale = MakeMaterial();
    for (Material* material : {&built, &stale})
        material->SetShader(&shader);
    Sprite& sprite = MakeQuadSprite(Rectf{0, 0, 32, 32});
    // A sprite of its own, so that marking its render data dirty does not touch the renderers that
    // share the other one.
    Sprite& staleSprite = MakeQuadSprite(Rectf{0, 0, 16, 16});
    SpriteRenderer& moved = MakeSpriteRenderer("moved");
    SpriteRenderer& empty = MakeSpriteRenderer("empty");
    SpriteRenderer& settled = MakeSpriteRenderer("settled");
    SpriteRenderer& staleData = MakeSpriteRenderer("stale sprite data");
    SpriteRenderer& twoMaterials = MakeSpriteRenderer("two materials");
    SpriteRenderer& unbuiltMaterial = MakeSpriteRenderer("unbuilt material");
    SpriteRenderer& staleMaterial = MakeSpriteRenderer("stale material");
    SpriteRenderer& goneMaterial = MakeSpriteRenderer("material not live");
    TestRenderer& other = MakeRenderer("other", Vector3f{});
    SpriteRenderer& after = MakeSpriteRenderer("after");
    SpriteRenderer* const sprites[] = {&moved,           &empty,         &settled,      &staleData, &twoMaterials,
                                       &unbuiltMaterial, &staleMaterial, &goneMaterial, &after};
    for (SpriteRenderer* renderer : sprites)
    {
        if (renderer != &empty)
            renderer->SetSprite(renderer == &staleData ? staleSprite.GetInstanceID() : sprite.GetInstanceID());
        renderer->SetMaterial(0, built.GetInstanceID());
        // Leaves moved as the one renderer here with a stale transform, so the others are deferred
        // for their own reasons.
        if (renderer != &moved)
            renderer->RefreshTransformInfoIfDirty();
    }
    twoMaterials.SetMaterialCount(2);
    unbuiltMaterial.SetMaterial(0, unbuilt.GetInstanceID());
    staleMaterial.SetMaterial(0, stale.GetInstanceID());
    // No object has this ID, so the slot names a material that cannot be found.
    goneMaterial.SetMaterial(0, 987654); // an ID only a file could give
    // Marked once, before the loop, while the transform and the stale material are marked again
    // for each case. The job case therefore has to come first: the main thread may refresh the
    // sprite's data.
    staleSprite.GetRenderData().SetDirty();
    // The positions matter: the deferred list names 0 to 7 by them, other stands at 8, where both
    // preparers stop, and after, at 9, must not be prepared.
    const BaseRenderer* order[] = {&moved,         &empty,        &settled,      &staleData, &twoMaterials,
                                   &unbuiltMaterial, &staleMaterial, &goneMaterial, &other,    &after};

    struct Case
    {
        const char* what;
        bool inJob;
        std::vector<const BaseRenderer*> prepared;
        std::vector<int32_t> deferred;
    };
    // Position 1, the renderer without a sprite, is missing from both lists: it is skipped, not
    // deferred. The renderer with two materials, position 4, is deferred by the job and gives no
    // node on the main thread either, just a warning.
    const Case cases[] = {
        {"job", true, {&settled}, {0, 3, 4, 5, 6, 7}},
        {"main thread", false, {&moved, &settled, &staleData, &unbuiltMaterial, &staleMaterial, &goneMaterial}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        moved.SetTransformDirty();
        stale.SetFloat(FastPropertyName::GetID("_Cull"), 1.0f); // pass state reads it: the hashes go stale
        const int32_t builtReferences = ReferencesTo(built);
        // Wanted for its address, to compare with the nodes' data below, so the reference is given
        // back at once.
        SharedMaterialData* builtData = built.AcquireSharedMaterialData();
        builtData->Release(kMemMaterial);
        // Sized up front, since positions keeps the addresses of its elements.
        std::vector<SceneNode> nodes(std::size(order));
        std::vector<const SceneNode*> positions;
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            nodes[i].renderer = const_cast<BaseRenderer*>(order[i]);
            positions.push_back(&nodes[i]);
        }
        RenderNodeQueue queue;
        queue.ResizeZeroed(int32_t(nodes.size()));
        RenderNodePageAllocator::Cursor cursor;
        SceneCullingParameters parameters;
        dynamic_array<int32_t> deferred(kMemTempAlloc);
        // The deferred list is passed for the job alone; the main thread has nobody to leave work
        // to, so it gets null and its expected list is empty.
        RenderNodePreparationRun run(queue, parameters, positions.data(), 0, int32_t(nodes.size()), 0, cursor,
                                     c.inJob ? &deferred : nullptr);
        const LogCapture log;
        const int32_t stopped =
            c.inJob ? SpriteRenderer::PrepareNodesInJobFast(run) : SpriteRenderer::PrepareNodesInJob(run);
        EXPECT_EQ(stopped, 8) << "the other renderer's position";
        std::vector<const BaseRenderer*> prepared;
        int32_t builtNodes = 0;
        // Nodes are written without gaps: a skipped or deferred renderer uses no slot, so node 0
        // in the job case is settled, from position 2.
        for (int32_t i = 0; i < run.GetNextNode(); ++i)
        {
            prepared.push_back(queue.GetNode(i).renderer);
            // Adds 1 for a node whose first material is built: settled in the job; moved, settled
            // and staleData on the main thread.
            builtNodes += queue.GetNode(i).materials[0].sharedMaterialData == builtData;
        }
        EXPECT_EQ(prepared, c.prepared);
        EXPECT_EQ(std::vector<int32_t>(deferred.begin(), deferred.end()), c.deferred);
        // Only the nodes made hold the material: a renderer left to the main thread holds nothing.
        EXPECT_EQ(ReferencesTo(built), builtReferences + builtNodes);
        // The renderer with two materials warns where it is prepared: on the main thread.
        EXPECT_EQ(log.Count(), c.inJob ? 0u : 1u);
        // Has to follow the reference check, because clearing the queue gives back what its nodes
        // hold.
        queue.Clear();
    }
    SetGfxDevice(nullptr);
}

TEST_F(SpriteRendererTest, VertexColoursGoToLinearSpaceFirstWhenRenderingLinear)
{
    // 0.5 is about 0.214 in linear space, which makes 55 of 255; unconverted it is 127.5, rounded
    // up to 128. 0 and 1 are the same in both.
    EXPECT_EQ(SpriteVertexColor(ColorRGBAf{1, 0.5f, 0, 1}, true), (ColorRGBA8{255, 55, 0, 255}));
    EXPECT_EQ(SpriteVertexColor(ColorRGBAf{1, 0.5f, 0, 1}, false), (ColorRGBA8{255, 128, 0, 255}));
    // Alpha is coverage, not light, so it stays at 128 even when the colour is converted.
    EXPECT_EQ(SpriteVertexColor(ColorRGBAf{0.5f, 0.5f, 0.5f, 0.5f}, true).a, 128);
}

TEST_F(SpriteRendererTest, StoredFormRoundTripsAndTheRendererIsListedOnce)
{
    SpriteRenderer& written = MakeSpriteRenderer("stored");
    Sprite& sprite = MakeQuadSprite(Rectf{0, 0, 8, 8});
    written.SetSprite(sprite.GetInstanceID());
    written.SetColor(ColorRGBAf{0.25f, 0.5f, 0.75f, 1});
    written.SetFlipY(true);
    const std::vector<uint8_t> bytes = WriteObjectBytes(written, 0);
    // The sprite reference, the colour, then the two flags padded to four bytes.
    ASSERT_GE(bytes.size(), 36u);
    // The last four bytes are flip x, flip y and two of padding, so flip y, set above, is third
    // from the end and flip x fourth.
    EXPECT_EQ(bytes[bytes.size() - 3], 1);
    EXPECT_EQ(bytes[bytes.size() - 4], 0);

    // A second renderer with default values, so what the checks below find must have come from the
    // bytes.
    auto& read = Make<SpriteRenderer>(ClassID::SpriteRenderer);
    MemoryCacheReader source(bytes.data(), bytes.size(), 64);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(source, 0, bytes.size());
    read.TransferRead(transfer);
    EXPECT_EQ(read.GetSpriteInstanceID(), sprite.GetInstanceID());
    EXPECT_EQ(read.GetColor(), written.GetColor());
    EXPECT_TRUE(read.GetFlipY());
    EXPECT_FALSE(read.GetFlipX());

    dynamic_array<Renderer*> listed(kMemTempAlloc);
    CollectNonPersistentRenderers(listed);
    // Looks for written alone, since the list may hold other renderers as well.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), &written), 1);
}

// Identical sprites on one texture, drawn by a camera through the forward loop
// on the recording device: a frame draws them in one batched draw per 8,191
// quads, whatever their count, and a frame in which nothing changed takes no
// more heap blocks than at a handful of sprites (the device's own records
// aside), but for the frame's node array once it outgrows a job-temp block
// (256 KB, some 640 nodes) and overflows to the heap.
TEST_F(SpriteRendererTest, IdenticalSpritesThroughTheCameraAreDrawnInBatches)
{
    // Batched sprites are written by geometry jobs.
    CreateJobSystem(2);
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    InstallRenderNodeMaterialSource();
    auto& shader = Make<Shader>(ClassID::Shader);
    shader.SetScriptTextDefault("Shader \"Sprites/Default\" { SubShader { Tags { \"Queue\"=\"Transparent\" } Pass { "
                                "Program \"vp\" { SubProgram \"gles3 \" { \"v\" } } "
                                "Program \"fp\" { SubProgram \"gles3 \" { \"f\" } } } } }");
    Material& material = MakeMaterial();
    material.SetShader(&shader);
    Sprite& sprite = MakeQuadSprite(Rectf{0, 0, 32, 32});
    Camera& camera = MakeCamera("camera");
    camera.SetOrthographic(true);
    // The grid below runs from -32 to 31 in x and from -32 up to -0.5 in y, so the view has to
    // take in all of it: a culled sprite would be missing from the vertex count.
    camera.SetOrthographicSize(40.0f);
    T(camera.GetGameObject()).SetPosition(Vector3f{0, 0, -10});

    struct Case
    {
        int32_t sprites;
        size_t draws;
        // Heap blocks expected beyond those of the 16-sprite frame: 0 at 256 sprites, whose node
        // array still fits a job-temp block, and 1 at 1,024 and 4,096, past the 640 or so that
        // fit.
        uint64_t nodeArrayBlocks;
    };
    std::vector<SpriteRenderer*> renderers;
    // Empties the device's records first, so the count returned belongs to this frame alone.
    auto drawFrame = [&]
    {
        device.draws.clear();
        device.GetHostDynamicVBO()->draws.clear();
        device.calls.clear();
        RenderFrame();
        return device.GetHostDynamicVBO()->draws.size();
    };
    // The geometry jobs' pool of job groups grows to the most ever in flight at
    // once, which depends on how the two workers happen to be scheduled: the
    // quiet frame's count is the least of a few, after frames that warm it up.
    auto quietFrameBlocks = [&]
    {
        for (int warm = 0; warm < 8; ++warm)
            drawFrame();
        // Starts at the largest value, so the first measured frame replaces it. Taking the least
        // works because chance growth of the pool can add blocks to a frame but not take them
        // away.
        uint64_t least = UINT64_MAX;
        for (int measured = 0; measured < 3; ++measured)
        {
            const uint64_t before = MemoryManager::GetProcessAllocationCount();
            drawFrame();
            least = std::min(least, MemoryManager::GetProcessAllocationCount() - before);
        }
        return least;
    };
    // Set by the 16-sprite case, which must come first; the later cases are measured against it.
    uint64_t fewSpritesBlocks = 0;
    for (const Case& c : {Case{16, 1, 0}, Case{256, 1, 0}, Case{1024, 1, 1}, Case{4096, 1, 1}})
    {
        SCOPED_TRACE(c.sprites);
        // Adds what is missing to the renderers of the earlier cases, so the counts have to rise
        // from case to case.
        while (int32_t(renderers.size()) < c.sprites)
        {
            const int32_t i = int32_t(renderers.size());
            SpriteRenderer& renderer = MakeSpriteRenderer("sprite");
            renderer.SetMaterial(0, material.GetInstanceID());
            renderer.SetSprite(sprite.GetInstanceID());
            // Rows of 64, half a unit apart: sprite 100 is at column 36 of row 1, which is x = 4,
            // y = -31.5.
            T(renderer.GetGameObject()).SetPosition(Vector3f{float(i % 64) - 32.0f, float(i / 64) * 0.5f - 32.0f, 0});
            renderers.push_back(&renderer);
        }
        EXPECT_EQ(drawFrame(), c.draws);
        uint32_t drawn = 0;
        for (const auto& draw : device.GetHostDynamicVBO()->draws)
            drawn += draw.vertexCount;
        // Four vertices a sprite, 16,384 at 4,096 sprites. This shows that none was culled or
        // drawn twice, which the number of draws alone would not.
        EXPECT_EQ(drawn, uint32_t(c.sprites) * 4);
        const uint64_t blocks = quietFrameBlocks();
        if (c.sprites == 16)
            fewSpritesBlocks = blocks;
        EXPECT_EQ(blocks, fewSpritesBlocks + c.nodeArrayBlocks);
    }
    // Done while the local device still exists; TearDown deletes the sprites and materials later,
    // with no device set.
    SetGfxDevice(nullptr);
    DestroyJobSystem();
}

// ---- Scripts ----

class SpriteRendererBindingsTest : public SpriteRendererTest
{
protected:
    void SetUp() override
    {
        StartScriptingRuntimeForTests();
        SpriteRendererTest::SetUp();
        // Comes after the base SetUp, which registers the class IDs that are tied to their script
        // classes here.
        SetScriptingClassForClassID(ClassID::SpriteRenderer, ri2var::ClassOf<RovedEngine::SpriteRenderer>());
        SetScriptingClassForClassID(ClassID::Sprite, ri2var::ClassOf<RovedEngine::Sprite>());
    }
    template <class Managed> static Managed* Wrapper(Object& object)
    {
        // The cast is unchecked: Managed must be the script class tied to the object's class ID.
        // An object keeps its wrapper once made, which is why the test can compare wrappers by
        // pointer.
        return reinterpret_cast<Managed*>(GetOrCreateScriptingWrapper(&object));
    }
};

TEST_F(SpriteRendererBindingsTest, ScriptsSwapTheSpriteAndTint)
{
    SpriteRenderer& renderer = MakeSpriteRenderer("Tinted");
    Sprite& sprite = MakeQuadSprite(Rectf{0, 0, 64, 32});
    auto* managed = Wrapper<RovedEngine::SpriteRenderer>(renderer);
    auto* managedSprite = Wrapper<RovedEngine::Sprite>(sprite);
    EXPECT_EQ(managed->get_sprite(), nullptr);

    managed->set_sprite(managedSprite);
    EXPECT_EQ(renderer.GetSpriteInstanceID(), sprite.GetInstanceID());
    EXPECT_EQ(renderer.GetCachedSprite(), &sprite);
    EXPECT_EQ(managed->get_sprite(), managedSprite);
    renderer.UpdateLocalBounds();
    // Half of 64 pixels at 100 to the unit.
    EXPECT_FLOAT_EQ(renderer.GetTransformInfo().localBounds.m_Extent.x, 0.32f);

    // The colour is stored as given, to be converted when drawn.
    managed->set_color(RovedEngine::Color{1.0f, 0.5f, 0.0f, 2.0f});
    // The alpha of 2 comes back as 2: nothing is clamped on the way in.
    EXPECT_EQ(renderer.GetColor(), (ColorRGBAf{1.0f, 0.5f, 0.0f, 2.0f}));

    // Null from a script clears both the stored ID, which becomes 0, and the cached pointer.
    managed->set_sprite(nullptr);
    EXPECT_EQ(renderer.GetSpriteInstanceID(), 0);
    EXPECT_EQ(renderer.GetCachedSprite(), nullptr);
    EXPECT_EQ(managed->get_sprite(), nullptr);

    // A sprite destroyed after it was set reads back as none.
    managed->set_sprite(managedSprite);
    // The script still holds managedSprite, which is not null as a pointer; the getter has to
    // notice that the native sprite behind it is gone.
    DeleteObject(&sprite);
    EXPECT_EQ(managed->get_sprite(), nullptr);
    EXPECT_EQ(renderer.GetCachedSprite(), nullptr);

    // Destroys the native renderer but not the script object, so the getter can still be called
    // and has to throw instead of reaching the destroyed renderer.
    RovedEngine::Object::DestroyImmediate(managed);
    const std::string destroyed = ManagedExceptionOf([&] { managed->get_sprite(); });
    // Compares the start alone, since a message may follow the exception's type.
    EXPECT_EQ(destroyed.rfind("System.NullReferenceException", 0), 0u) << destroyed;
}
} // namespace
