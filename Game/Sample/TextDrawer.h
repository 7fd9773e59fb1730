#pragma once

// Sample.TextDrawer: lays a line of rich text out with a TextGenerator and draws
// it through Graphics.DrawMesh with its font's material, one screen pixel per
// layout pixel of the camera it finds at Start.

#include "Managed/Engine/Camera/Camera.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Meshes/Mesh.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/TextRendering/Font.h"
#include "Managed/Engine/TextRendering/TextGenerator.h"

namespace Sample
{
struct TextDrawer : RovedEngine::MonoBehaviour
{
    template <typename T> using List = System::Collections::Generic::List<T>;

    // Stored with the scene.
    RovedEngine::Font* m_Font;
    System::String* m_Text;
    int32_t m_FontSize;
    // The box the text is centred in, and the box's centre from the screen's
    // centre, both in pixels.
    RovedEngine::Vector2 m_Extents;
    RovedEngine::Vector2 m_PixelOffset;

    // Made at Start.
    RovedEngine::Camera* m_Camera;
    RovedEngine::TextGenerator* m_Generator;
    RovedEngine::Mesh* m_Mesh;
    List<RovedEngine::Vector3>* m_Positions;
    List<RovedEngine::Color32>* m_Colors;
    List<RovedEngine::Vector2>* m_UVs;
    List<int32_t>* m_Triangles;
    System::Action<RovedEngine::Font*>* m_OnFontRebuilt;
    // Set when the font's texture was rebuilt: the glyphs moved, so the mesh is
    // built again before the next draw.
    bool m_MeshOutdated;

    void Start();
    void Update();
    void OnDestroy();
    void OnFontTextureRebuilt(RovedEngine::Font* font);

    static void Describe(ri2var::ClassBuilder<TextDrawer>& c);

private:
    RovedEngine::TextGenerationSettings Settings();
    void BuildMesh();
    RovedEngine::Matrix4x4 PixelsToWorld();
};

constexpr const char kTextDrawerClassName[] = "TextDrawer";
} // namespace Sample
