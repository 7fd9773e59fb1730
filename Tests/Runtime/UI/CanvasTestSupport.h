#pragma once

// Canvases on the recording device: the UI classes with their message handlers and
// the registry, a job system, materials and quad meshes to hand canvas renderers.

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <memory>
#include <vector>

// The UI classes registered, their handlers in the dispatch table and the registry made.
void EnsureCanvasClassesReady();
// A screen manager of the size (1000 x 500 in every test unless it resizes it).
void UseCanvasTestScreen(int32_t width = 1000, int32_t height = 500, float dpi = 160.0f);

class CanvasTest : public RenderingTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A screen of another size than the 1000 x 500 one of every test.
    void SetScreenSize(int32_t width, int32_t height);
    // An active game object with a rect transform and an enabled canvas of the mode.
    UI::Canvas& MakeCanvas(const char* name, int32_t renderMode, Transform* parent = nullptr);
    // An active game object with a rect transform and a canvas renderer drawing the
    // quad (canvas units, lower-left corner and size) with the material and colour.
    UI::CanvasRenderer& MakeQuadElement(const char* name, Transform* parent, const Rectf& quad, Material* material,
                                        const ColorRGBAf& color = ColorRGBAf{1.0f, 1.0f, 1.0f, 1.0f});
    UI::CanvasGroup& AddGroup(GameObject& gameObject, float alpha);
    Material& MakeMaterial();
    // A mesh of quads (four vertices, six indices each) in one submesh each when
    // splitSubMeshes, else in one submesh.
    Mesh& MakeQuadMesh(const std::vector<Rectf>& quads, bool splitSubMeshes = false);
    // Every root updated (without the managed event) and its geometry written.
    void UpdateCanvases();
    UI::CanvasManager& Manager() { return *UI::GetCanvasManagerPtr(); }
    static GameObject& G(Roved::Component& component) { return component.GetGameObject(); }

    std::unique_ptr<RecordingGfxDevice> m_Device;
};
