/*
 * Turns a string into a mesh of glyph quads and draws that mesh in each update. Start creates the
 * generator, the mesh and reusable lists, subscribes to font texture rebuilds and builds the mesh
 * for the first time. A rebuild only sets m_MeshOutdated, and the next Update lays the text out
 * again before drawing. OnDestroy ends the subscription and disposes of the generator.
 */
#include "Game/Sample/TextDrawer.h"

#include "External/ManagedRuntime/Declare.h"
#include "External/ManagedRuntime/Delegates.h"
#include "Game/Sample/SampleScripts.h"
#include "Managed/Engine/Graphics/Screen.h"
#include "Managed/Engine/Math/Matrix4x4.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Rendering/Graphics.h"

using namespace ri2var;

namespace Sample
{
void TextDrawer::Start()
{
    // The first camera listed is used; with none, m_Camera is left alone and PixelsToWorld has a
    // fallback scale.
    if (RovedEngine::Camera::get_allCamerasCount() > 0)
    {
        auto* cameras = NewArray<RovedEngine::Camera*>(RovedEngine::Camera::get_allCamerasCount());
        RovedEngine::Camera::GetAllCameras(cameras);
        m_Camera = (*cameras)[0];
    }
    m_Generator = New<RovedEngine::TextGenerator>();
    m_Mesh = New<RovedEngine::Mesh>();
    m_Positions = New<List<RovedEngine::Vector3>>();
    m_Colors = New<List<RovedEngine::Color32>>();
    m_UVs = New<List<RovedEngine::Vector2>>();
    m_Triangles = New<List<int32_t>>();
    // Kept in a field so that OnDestroy can remove the same delegate.
    m_OnFontRebuilt = MakeDelegate<System::Action<RovedEngine::Font*>, &TextDrawer::OnFontTextureRebuilt>(this);
    // Subscribed before the first layout, because that layout may itself make the font rebuild its
    // texture.
    RovedEngine::Font::add_fontTextureRebuilt(m_OnFontRebuilt);
    BuildMesh();
}

void TextDrawer::Update()
{
    if (!RovedEngine::Object::op_Implicit(m_Font) || m_Mesh == nullptr)
        return;
    if (m_MeshOutdated)
        BuildMesh();
    // The matrix is worked out for each draw, so a change of screen height or camera size takes
    // effect without a new mesh.
    RovedEngine::Graphics::DrawMesh(m_Mesh, PixelsToWorld(), m_Font->get_material(), 0);
}

void TextDrawer::OnDestroy()
{
    // Left subscribed, the font would go on calling a destroyed component.
    if (m_OnFontRebuilt != nullptr)
        RovedEngine::Font::remove_fontTextureRebuilt(m_OnFontRebuilt);
    if (m_Generator != nullptr)
        m_Generator->Dispose();
}

// The rebuild may be announced while a layout is under way: only mark the mesh.
void TextDrawer::OnFontTextureRebuilt(RovedEngine::Font* font)
{
    // The event reports rebuilds of any font, so those of others are ignored.
    if (font == m_Font)
        m_MeshOutdated = true;
}

RovedEngine::TextGenerationSettings TextDrawer::Settings()
{
    RovedEngine::TextGenerationSettings settings{};
    settings.font = m_Font;
    settings.color = RovedEngine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    settings.fontSize = m_FontSize;
    settings.lineSpacing = 1.0f;
    settings.richText = true;
    // A scale of 1 keeps the layout in pixels, the unit PixelsToWorld expects.
    settings.scaleFactor = 1.0f;
    settings.anchor = RovedEngine::TextAnchor::MiddleCenter;
    settings.verticalMode = RovedEngine::VerticalWrapMode::Overflow;
    settings.extents = m_Extents;
    settings.pivot = RovedEngine::Vector2{0.5f, 0.5f};
    return settings;
}

// Every glyph a quad of two triangles; the generator's positions are pixels
// around the box's centre, y up.
void TextDrawer::BuildMesh()
{
    // Cleared before the layout, not after it: a rebuild set off by Populate marks the mesh again,
    // and that mark has to last until the next Update.
    m_MeshOutdated = false;
    if (!RovedEngine::Object::op_Implicit(m_Font))
        return;
    // The generator may reuse its last result when text and settings are unchanged, which would
    // keep the glyphs' old texture coordinates after a rebuild.
    m_Generator->Invalidate();
    m_Generator->Populate(m_Text, Settings());
    List<RovedEngine::UIVertex>* vertices = m_Generator->get_vertices();
    m_Positions->Clear();
    m_Colors->Clear();
    m_UVs->Clear();
    m_Triangles->Clear();
    for (int32_t i = 0; i < vertices->get_Count(); ++i)
    {
        const RovedEngine::UIVertex vertex = vertices->get_Item(i);
        m_Positions->Add(vertex.position);
        m_Colors->Add(vertex.color);
        m_UVs->Add(vertex.texCoord0);
    }
    // The second quad gets the indices 4, 5, 6, 6, 7, 4. A last group of fewer than four vertices
    // gets no triangles.
    for (int32_t quad = 0; quad + 4 <= vertices->get_Count(); quad += 4)
        for (int32_t corner : {0, 1, 2, 2, 3, 0})
            m_Triangles->Add(quad + corner);
    // Emptied first, so that triangles of a longer earlier text never refer to vertices that are
    // gone.
    m_Mesh->Clear();
    m_Mesh->SetVertices(m_Positions);
    m_Mesh->SetColors(m_Colors);
    m_Mesh->SetUVs(0, m_UVs);
    m_Mesh->SetTriangles(m_Triangles, 0);
}

// One pixel of layout to one pixel of the camera's orthographic view, moved by
// the pixel offset.
RovedEngine::Matrix4x4 TextDrawer::PixelsToWorld()
{
    const int32_t screenHeight = RovedEngine::Screen::get_height();
    // The orthographic size is half the view's height, hence the 2: size 5 on a screen 1000 pixels
    // high gives 0.01 units a pixel. Without a camera or a height, one pixel counts as one unit.
    const float unitsPerPixel = RovedEngine::Object::op_Implicit(m_Camera) && screenHeight > 0
                                    ? 2.0f * m_Camera->get_orthographicSize() / float(screenHeight)
                                    : 1.0f;
    RovedEngine::Matrix4x4 matrix = RovedEngine::Matrix4x4::get_identity();
    matrix.m00 = unitsPerPixel;
    matrix.m11 = unitsPerPixel;
    // At 0.01 units a pixel, an offset of 200 pixels moves the text 2 units. The object's own
    // transform takes no part.
    matrix.m03 = m_PixelOffset.x * unitsPerPixel;
    matrix.m13 = m_PixelOffset.y * unitsPerPixel;
    return matrix;
}

void TextDrawer::Describe(ClassBuilder<TextDrawer>& c)
{
    using Self = TextDrawer;
    c.Name(kSampleNamespace, kTextDrawerClassName)
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(m_Font, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(m_Text, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(m_FontSize, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(m_Extents, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(m_PixelOffset, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(m_Camera, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Generator, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Mesh, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Positions, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Colors, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_UVs, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Triangles, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_OnFontRebuilt, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_MeshOutdated, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(OnDestroy, kMethodPrivate)
        .RI2VAR_METHOD(OnFontTextureRebuilt, kMethodPrivate);
}
} // namespace Sample
