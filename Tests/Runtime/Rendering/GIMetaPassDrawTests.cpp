// The meta pass drawing each material of a system's renderers. This program has no
// mesh renderer class; a test-only class of that ID stands in and records what it
// is asked to draw.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/CameraRenderTargets.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/GI/Enlighten/GIMetaPass.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/GI/Enlighten/GIObjectLookups.h"
#include "Tests/Runtime/ShaderAssets/ShaderAssetTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
class MetaTestMeshRenderer : public Renderer
{
    ROVED_DECLARE_OBJECT_CLASS(MetaTestMeshRenderer, Renderer, 23)
public:
    MetaTestMeshRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(0, label, mode) {}
};

// A global because the hook is a plain function and carries no state of its own. Entries pile up
// over several Render calls, so a test clears it between images.
std::vector<std::pair<int32_t, int32_t>> gMetaDrawn; // (renderer, subset)

// Returns true so that the caller takes the subset as drawn; the device and the channels play no
// part in the record.
bool RecordMetaDraw(Renderer& renderer, GfxDevice&, const ChannelAssigns&, int32_t subset)
{
    gMetaDrawn.emplace_back(renderer.GetInstanceID(), subset);
    return true;
}

// The argument must be a string literal, since it is joined to its neighbours by literal
// concatenation. An empty one gives a pass without tags.
#define GI_DRAW_PASS(tags) "Pass { " tags " Program \"vp\" { SubProgram \"gles3 \" { \"v\" } } Program \"fp\" { SubProgram \"gles3 \" { \"f\" } } } "
// The untagged pass comes first, so the meta pass has index 1 and must be found by its LightMode
// tag, not by position.
const char kDrawMeta[] = "Shader \"Test/DrawMeta\" { SubShader { " GI_DRAW_PASS("") GI_DRAW_PASS("Tags { \"LightMode\"=\"Meta\" }") "} }";
const char kDrawNoMeta[] = "Shader \"Test/DrawNoMeta\" { SubShader { " GI_DRAW_PASS("") "} }";

class GIMetaPassDrawTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        // The registration lasts beyond one test, so only the first test to run finds the class
        // absent and registers it.
        if (Object::GetRTTIByClassID(MetaTestMeshRenderer::kClassID) == nullptr)
        {
            RegisterClassCallback(MetaTestMeshRenderer::kClassID, &MetaTestMeshRenderer::RegisterClass, nullptr,
                                  nullptr, nullptr);
            RunClassRegistrations();
        }
        SetMetaPassMeshDraw(&RecordMetaDraw);
        gMetaDrawn.clear();
        // A copy of the shared capabilities, taken before the reference below changes them;
        // TearDown writes it back.
        m_Caps = GetGraphicsCapabilities();
        GraphicsCaps& caps = GetGraphicsCapabilities();
        caps.supportsRenderTextures = true;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
        InstallCameraRenderTargetHooks();
    }
    void TearDown() override
    {
        RemoveCameraRenderTargetHooks();
        GetGraphicsCapabilities() = m_Caps;
        SetMetaPassMeshDraw(nullptr);
        ShaderAssetTest::TearDown();
    }
    GraphicsCaps m_Caps;
    // Fills the slots in list order, so a material's place in the list is the subset number the
    // hook sees. A null entry becomes instance ID 0, a slot without a material.
    MetaTestMeshRenderer* NewRenderer(std::initializer_list<Material*> materials)
    {
        auto* renderer = Track(static_cast<MetaTestMeshRenderer*>(
            Object::CreateByClassID(MetaTestMeshRenderer::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
        renderer->SetMaterialCount(int32_t(materials.size()));
        int32_t slot = 0;
        for (Material* material : materials)
            renderer->SetMaterial(slot++, material != nullptr ? material->GetInstanceID() : 0);
        return renderer;
    }
    // Renders a 2 x 2 image, for which the 16 bytes allow 4 per pixel. Any kind other than albedo
    // renders emission.
    bool Render(int32_t kind, const std::vector<MetaPassObject>& objects, int32_t flags)
    {
        uint8_t image[16];
        // The shaders were made for the recording device's own renderer; the albedo
        // needs one that is not the null device.
        m_Device.SetRenderer(kGfxRendererOpenGLES3x);
        const bool rendered = kind == kGIImageAlbedo
                   ? RenderGIAlbedo(2, 2, objects.data(), objects.size(), image, sizeof(image), 0, 0, flags, false,
                                    nullptr)
                   : RenderGIEmission(2, 2, objects.data(), objects.size(), image, sizeof(image), 0, 0, flags, false,
                                      nullptr);
        // Switched back before returning, because a test may make more shaders after this call and
        // those are made for the recording device's own renderer.
        m_Device.SetRenderer(4);
        return rendered;
    }
};

// Takes any Object, not just a renderer, so that a test can also put something unsuitable in the
// list.
MetaPassObject MetaObjectOf(const Object& renderer)
{
    MetaPassObject object;
    object.rendererInstanceID = renderer.GetInstanceID();
    return object;
}
} // namespace

ROVED_IMPLEMENT_OBJECT_CLASS(MetaTestMeshRenderer, "MetaTestMeshRenderer", false)

TEST_F(GIMetaPassDrawTest, EveryMaterialOfAMeshRendererTwiceAndEmissionByItsFlags)
{
    Material* realtime = Track(Material::CreateMaterial(NewShader(kDrawMeta), 0));
    realtime->SetLightmapFlags(1);
    Material* bakedOnly = Track(Material::CreateMaterial(NewShader(kDrawMeta), 0));
    bakedOnly->SetLightmapFlags(2);
    // Flag 1 is realtime and 2 is baked; 5 is 4 + 1, and the 4 rules emission out despite the
    // realtime bit.
    Material* black = Track(Material::CreateMaterial(NewShader(kDrawMeta), 0));
    black->SetLightmapFlags(5);
    MetaTestMeshRenderer* renderer = NewRenderer({realtime, bakedOnly, black});
    Material* other = Track(Material::CreateMaterial(NewShader(kDrawMeta), 0));
    std::vector<MetaPassObject> objects = {MetaObjectOf(*renderer), MetaObjectOf(*other) /* not a renderer */};

    // Albedo draws every slot, once filled and once as wireframe.
    Render(kGIImageAlbedo, objects, 1);
    const int32_t id = renderer->GetInstanceID();
    // Three slots in two full rounds, filled first and wireframe second, rather than each slot
    // twice in a row. The second object in the list, a material, leaves no entry.
    EXPECT_EQ(gMetaDrawn, (std::vector<std::pair<int32_t, int32_t>>{{id, 0}, {id, 1}, {id, 2}, {id, 0}, {id, 1}, {id, 2}}));

    // Realtime emission skips baked-only and black materials; 6 adds baked.
    gMetaDrawn.clear();
    Render(kGIImageEmission, objects, 2);
    EXPECT_EQ(gMetaDrawn, (std::vector<std::pair<int32_t, int32_t>>{{id, 0}, {id, 0}}));
    gMetaDrawn.clear();
    Render(kGIImageEmission, objects, 6);
    // The black material in slot 2 stays out even when both kinds of emission are asked for.
    EXPECT_EQ(gMetaDrawn, (std::vector<std::pair<int32_t, int32_t>>{{id, 0}, {id, 1}, {id, 0}, {id, 1}}));
}

TEST_F(GIMetaPassDrawTest, MaterialsWithoutAMetaPassAndNoFallback)
{
    // The built-in resources of the test have no "Standard" shader with a META pass.
    Material* plain = Track(Material::CreateMaterial(NewShader(kDrawNoMeta), 0));
    // One slot has a material without a meta pass and the other has no material at all; neither
    // may reach the hook.
    MetaTestMeshRenderer* renderer = NewRenderer({plain, nullptr});
    ConsoleCapture console;
    Render(kGIImageAlbedo, {MetaObjectOf(*renderer)}, 1);
    EXPECT_TRUE(gMetaDrawn.empty());
    EXPECT_NE(console.Text().find("GI: material does not have Meta pass, and could not find default material. Object "
                                  "will not be affecting GI.\n"),
              std::string::npos);

    // Without the drawing of a mesh-renderer class the renderer has no mesh.
    SetMetaPassMeshDraw(nullptr);
    // This material does have a meta pass, so the empty list comes from the missing hook alone.
    Material* meta = Track(Material::CreateMaterial(NewShader(kDrawMeta), 0));
    Render(kGIImageAlbedo, {MetaObjectOf(*NewRenderer({meta}))}, 1);
    EXPECT_TRUE(gMetaDrawn.empty());
}
