#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"
#include "Tools/UI/UIDemoScene.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// libFuzzer target over damaged canvas components: every canvas, canvas group and
// canvas renderer stored in a serialized file is read into a new component on a
// game object of its own (placed in a tree the file's local IDs choose), checked,
// awoken and activated; renderers get a quad mesh and a material, and the canvases go
// through two frames of their passes (rebuild, geometry on the job system, the
// hand-off to a camera, the overlays) on a recording device, the second after the
// first canvas was switched off and on. With ROVED_UI_CANVAS_SEEDS set to a folder
// it writes its seeds there and stops.

namespace
{
constexpr size_t kMaxComponents = 48;

bool SwallowConsole(int, const char*, va_list)
{
    return false;
}

RecordingGfxDevice* gDevice = nullptr;
Mesh* gQuad = nullptr;
Material* gMaterial = nullptr;
GameObject* gCameraObject = nullptr;

Mesh* MakeQuadMesh()
{
    auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->ResetToDefaults();
    const Vector3f positions[] = {{0, 0, 0}, {0, 40, 0}, {60, 40, 0}, {60, 0, 0}};
    const uint16_t indices[] = {0, 1, 2, 2, 3, 0};
    mesh->SetVertices(positions, 4);
    mesh->SetSubMeshCount(1, false);
    mesh->SetIndices(indices, 6, 0, kMeshTopologyTriangles, Mesh::kIndicesAre16Bit);
    mesh->RecalculateBounds();
    return mesh;
}

// A canvas, a group and two renderers (one nested canvas among them), as a player
// file stores them.
void WriteSeeds(const std::string& folder)
{
    FixtureFileBuilder file;
    auto* overlay = file.Add<UI::Canvas>(1);
    overlay->SetRenderMode(UI::Canvas::kScreenOverlay);
    auto* group = file.Add<UI::CanvasGroup>(2);
    group->SetAlpha(0.5f);
    file.Add<UI::CanvasRenderer>(3);
    auto* nested = file.Add<UI::Canvas>(4);
    nested->SetRenderMode(UI::Canvas::kWorld);
    nested->SetOverrideSorting(true);
    nested->SetSortingOrder(3);
    file.Add<UI::CanvasRenderer>(5);
    file.Write(folder + "/canvas-group-renderers");
}

void RunFrame()
{
    UI::CanvasUpdateRectTransformsHook();
    UI::CanvasAlignCameraCanvasesHook();
    UI::CanvasWillRenderHook();
    UI::CanvasAddWorldCanvasesHook();
    UI::CanvasAddCameraCanvasesHook();
    UI::CanvasRenderOverlaysHook(0);
    if (gCameraObject != nullptr)
        static_cast<Camera*>(gCameraObject->QueryComponentExactClassID(ClassID::Camera))->ClearIntermediateRenderers();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartEngineForTool("UICanvasFuzzer");
    SetConsoleOutputHook(&SwallowConsole);
    PrepareUIDemoEngine(320, 180);
    gDevice = new RecordingGfxDevice();
    SetGfxDevice(gDevice);
    StartUIDemoGraphics();
    if (const char* seeds = std::getenv("ROVED_UI_CANVAS_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }
    gQuad = MakeQuadMesh();
    gMaterial = static_cast<Material*>(Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
    gMaterial->ResetToDefaults();
    const char* cameraComponents[] = {"Transform", "Camera", nullptr};
    gCameraObject = CreateGameObjectWithHideFlags("Camera", true, 0, cameraComponents);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SerializedFile* file = SerializedFile::Create();
    CacheReaderBase* source = NewWithLabel<MemoryCacheReader>(kMemFile, data, uint64_t(size),
                                                              SerializedFile::kDefaultCacheSize);
    std::vector<GameObject*> objects;
    std::vector<Roved::Component*> components;
    if (file->InitializeRead(source, ResourceFileGroup(), 0) == SerializedFile::kInitializeSucceeded)
    {
        for (const ObjectInfo& info : file->GetObjects())
        {
            if (info.classID != ClassID::Canvas && info.classID != ClassID::CanvasGroup &&
                info.classID != ClassID::CanvasRenderer)
                continue;
            if (components.size() == kMaxComponents)
                break;
            const char* kinds[] = {"RectTransform", nullptr};
            GameObject* gameObject = CreateGameObjectWithHideFlags("Element", false, 0, kinds);
            // The local ID picks the parent among the game objects made so far (or none).
            const size_t parent = size_t(uint64_t(info.localID) % (objects.size() + 1));
            if (parent != 0)
                gameObject->GetTransform()->SetParent(objects[parent - 1]->GetTransform(), Transform::kLocalPositionStays);
            auto* component = static_cast<Roved::Component*>(
                Object::CreateByClassID(info.classID, 0, kMemBaseObject, kCreateObjectDefault));
            component->ResetToDefaults();
            const TypeTree* stored = nullptr;
            bool converted = false;
            file->ReadObject(info.localID, 0, false, &stored, &converted, *component);
            gameObject->AddComponentInternal(component);
            objects.push_back(gameObject);
            components.push_back(component);
        }
    }
    file->Release();

    // As the loader does: the check of what was read, then the awake.
    for (Roved::Component* component : components)
        component->CheckConsistency();
    for (Roved::Component* component : components)
        component->AwakeAfterLoad(kAwakeDefault);
    for (GameObject* gameObject : objects)
        gameObject->Activate();
    for (Roved::Component* component : components)
        if (component->GetClassIDFromFlags() == ClassID::CanvasRenderer)
        {
            auto* renderer = static_cast<UI::CanvasRenderer*>(component);
            renderer->SetMesh(gQuad);
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(gMaterial, 0);
        }
    RunFrame();
    for (Roved::Component* component : components)
        if (component->GetClassIDFromFlags() == ClassID::Canvas)
        {
            auto* canvas = static_cast<UI::Canvas*>(component);
            canvas->SetEnabled(false);
            canvas->SetEnabled(true);
            break;
        }
    RunFrame();

    // The roots, found before any is destroyed (each takes its children with it).
    std::vector<GameObject*> roots;
    for (GameObject* gameObject : objects)
        if (gameObject->GetTransform()->GetParent() == nullptr)
            roots.push_back(gameObject);
    for (GameObject* root : roots)
        DestroyGameObjectHierarchy(*root);
    gDevice->calls.clear(); // the device's record would grow from input to input
    return 0;
}
