/*
 * Gives canvas tests a runtime that needs no window: registered classes, message handlers, a
 * canvas manager, a recording device, a job system and a screen of chosen size. SetUp builds these
 * in that order after the base fixture, and TearDown takes down the job system and the device once
 * the base fixture is done. The screen size lives in file-level variables, so it outlasts a single
 * test and has to be put back. The Make functions build canvases, elements, materials and meshes,
 * noting the assets in m_Assets. UpdateCanvases then runs a whole update and waits for its
 * geometry.
 */
#include "Tests/Runtime/UI/CanvasTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/ShaderAssets/RegisterShaderAssetClasses.h"
#include "Runtime/UI/RegisterUIClasses.h"
#include "Tests/Runtime/Transform/SceneObjectTestSupport.h"

namespace
{
void AddCanvasMessageHandlers()
{
    UI::Canvas::InitializeClass();
    UI::CanvasRenderer::InitializeClass();
    UI::CanvasGroup::InitializeClass();
}

// The factory is a plain function that receives only a memory label, so the size reaches the
// screen manager through these variables.
int32_t gScreenWidth = 1000;
int32_t gScreenHeight = 500;
float gScreenDpi = 160.0f;

class SizedScreenManager : public ScreenManager
{
public:
    int32_t GetWidth() const override { return gScreenWidth; }
    int32_t GetHeight() const override { return gScreenHeight; }
    float GetDPI() const override { return gScreenDpi; }
    bool IsFullscreen() const override { return true; }
};

ScreenManager* MakeSizedScreenManager(MemoryLabel label)
{
    return NewWithLabel<SizedScreenManager>(label);
}
} // namespace

void EnsureCanvasClassesReady()
{
    if (Object::GetRTTIByClassID(ClassID::Canvas) == nullptr)
    {
        RegisterRuntimeUIClasses();
        RunClassRegistrations();
    }
    if (Object::GetRTTIByClassID(ClassID::Material) == nullptr)
    {
        RegisterShaderAssetClasses();
        RunClassRegistrations();
    }
    // One message of one class stands for the handlers of all three, so the table is rebuilt only
    // when the canvas handler is absent.
    if (!GetMessageDispatchTable().IsSupported(ClassID::Canvas, kOnCanvasHierarchyChanged.messageID))
        RebuildSceneMessageDispatchTable(&AddCanvasMessageHandlers);
    UI::CreateCanvasManager();
}

void CanvasTest::SetUp()
{
    RenderingTest::SetUp();
    EnsureCanvasClassesReady();
    m_Device = std::make_unique<RecordingGfxDevice>();
    SetGfxDevice(m_Device.get());
    CreateJobSystem(2);
}

// The base teardown runs first, so a canvas that is still a root afterwards fails the test here.
// The device is unset before it is destroyed, which keeps the global pointer from dangling.
void CanvasTest::TearDown()
{
    RenderingTest::TearDown();
    EXPECT_TRUE(Manager().GetRoots().empty());
    DestroyJobSystem();
    SetGfxDevice(nullptr);
    m_Device.reset();
    if (gScreenWidth != 1000 || gScreenHeight != 500)
        SetScreenSize(1000, 500);
}

void CanvasTest::SetScreenSize(int32_t width, int32_t height)
{
    UseCanvasTestScreen(width, height);
}

// The size and the factory are set before CreateScreenManager, and the old manager is released
// first so that a new one is made.
void UseCanvasTestScreen(int32_t width, int32_t height, float dpi)
{
    gScreenWidth = width;
    gScreenHeight = height;
    gScreenDpi = dpi;
    ReleaseScreenManager();
    SetScreenManagerFactory(&MakeSizedScreenManager);
    CreateScreenManager();
}

UI::Canvas& CanvasTest::MakeCanvas(const char* name, int32_t renderMode, Transform* parent)
{
    // Given its mode before it joins the registry, which places it by its mode.
    GameObject& gameObject = MakeInactiveObject(name, parent, true);
    auto& canvas = AddComponent<UI::Canvas>(gameObject);
    canvas.SetRenderMode(renderMode);
    gameObject.SetActive(true);
    canvas.AwakeAfterLoad(kAwakeFromCode);
    return canvas;
}

UI::CanvasRenderer& CanvasTest::MakeQuadElement(const char* name, Transform* parent, const Rectf& quad,
                                                Material* material, const ColorRGBAf& color)
{
    GameObject& gameObject = MakeObject(name, parent, true);
    auto& renderer = AddComponent<UI::CanvasRenderer>(gameObject);
    renderer.SetMesh(&MakeQuadMesh({quad}));
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(material, 0);
    renderer.SetColor(color);
    return renderer;
}

UI::CanvasGroup& CanvasTest::AddGroup(GameObject& gameObject, float alpha)
{
    auto& group = AddComponent<UI::CanvasGroup>(gameObject);
    group.SetAlpha(alpha);
    return group;
}

Material& CanvasTest::MakeMaterial()
{
    auto* material = static_cast<Material*>(Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
    material->ResetToDefaults();
    m_Assets.push_back(material->GetInstanceID());
    return *material;
}

Mesh& CanvasTest::MakeQuadMesh(const std::vector<Rectf>& quads, bool splitSubMeshes)
{
    auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->ResetToDefaults();
    m_Assets.push_back(mesh->GetInstanceID());
    std::vector<Vector3f> positions;
    std::vector<ColorRGBA8> colors;
    std::vector<uint16_t> indices;
    for (const Rectf& q : quads)
    {
        // Corners run lower-left, upper-left, upper-right, lower-right. The second quad starts at
        // vertex 4 and gets indices 4, 5, 6, 6, 7, 4. With 16-bit indices a mesh holds at most
        // 16384 quads, since the next one would start at 65536 and wrap to 0.
        const uint16_t first = uint16_t(positions.size());
        positions.insert(positions.end(), {Vector3f{q.x, q.y, 0.0f}, Vector3f{q.x, q.y + q.height, 0.0f},
                                           Vector3f{q.x + q.width, q.y + q.height, 0.0f}, Vector3f{q.x + q.width, q.y, 0.0f}});
        colors.insert(colors.end(), 4, ColorRGBA8(255, 255, 255, 255));
        for (uint16_t i : {0, 1, 2, 2, 3, 0})
            indices.push_back(uint16_t(first + i));
    }
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetColors(colors.data(), colors.size());
    if (splitSubMeshes)
    {
        mesh->SetSubMeshCount(uint32_t(quads.size()), false);
        // Submeshes share one vertex array, so the indices stay absolute: quad 1 takes the six
        // from offset 6, which name vertices 4 to 7.
        for (size_t q = 0; q < quads.size(); ++q)
            mesh->SetIndices(indices.data() + q * 6, 6, uint32_t(q), kMeshTopologyTriangles, Mesh::kIndicesAre16Bit);
    }
    else
    {
        mesh->SetSubMeshCount(1, false);
        mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kMeshTopologyTriangles, Mesh::kIndicesAre16Bit);
    }
    mesh->RecalculateBounds();
    return *mesh;
}

void CanvasTest::UpdateCanvases()
{
    Manager().UpdateCanvases();
    // A test may read geometry only after this wait.
    for (UI::Canvas* root : Manager().GetRoots())
        root->WaitForGeometry();
}
