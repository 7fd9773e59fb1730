/*
 * Start prepares the canvas renderer and an empty mesh, and BuildBand fills the mesh with a quad
 * sized from the parent canvas. Update compares the canvas rectangle with m_Area, the one last
 * built for, and rebuilds on a difference. A non-null m_Mesh is the sign that Start succeeded.
 */
#include "Game/Sample/MessageBar.h"

#include "External/ManagedRuntime/Declare.h"
#include "Game/Sample/SampleScripts.h"
#include "Managed/Engine/RectTransform.h"
#include "Managed/Engine/Texture2D.h"

using namespace ri2var;

namespace Sample
{
namespace
{
// The rectangle of the canvas the bar lies on, in the bar's own space (both share
// their origin: the bar sits at the canvas's centre, unscaled).
RovedEngine::Rect CanvasArea(RovedEngine::Transform* transform)
{
    // Without a RectTransform as parent the area is an empty rectangle, and the band shrinks to
    // nothing.
    auto* canvas = As<RovedEngine::RectTransform>(transform->get_parent());
    return RovedEngine::Object::op_Implicit(canvas) ? canvas->get_rect() : RovedEngine::Rect{};
}
} // namespace

void MessageBar::Start()
{
    m_Renderer = GetComponent<RovedEngine::CanvasRenderer>();
    // Leaving here keeps m_Mesh null, which also turns Update off.
    if (!RovedEngine::Object::op_Implicit(m_Renderer))
        return;
    m_Mesh = New<RovedEngine::Mesh>();
    m_Renderer->SetMaterial(RovedEngine::Canvas::GetDefaultCanvasMaterial(), RovedEngine::Texture2D::get_whiteTexture());
    m_Renderer->SetColor(RovedEngine::Color{0.0f, 0.0f, 0.0f, 0.5f});
    BuildBand(CanvasArea(get_transform()));
}

void MessageBar::Update()
{
    if (m_Mesh == nullptr)
        return;
    const RovedEngine::Rect area = CanvasArea(get_transform());
    if (!RovedEngine::Rect::op_Equality(area, m_Area))
        BuildBand(area);
}

// One quad over the lower quarter: lower-left, upper-left, upper-right, lower-right.
void MessageBar::BuildBand(RovedEngine::Rect area)
{
    m_Area = area;
    // On a 1920 x 1080 canvas centred on its origin, y is -540 and the band's top is -540 + 270 =
    // -270.
    const float top = area.y + area.height * 0.25f;
    auto* vertices = NewArray<RovedEngine::Vector3>(4);
    (*vertices)[0] = RovedEngine::Vector3{area.x, area.y, 0.0f};
    (*vertices)[1] = RovedEngine::Vector3{area.x, top, 0.0f};
    (*vertices)[2] = RovedEngine::Vector3{area.x + area.width, top, 0.0f};
    (*vertices)[3] = RovedEngine::Vector3{area.x + area.width, area.y, 0.0f};
    auto* triangles = NewArray<int32_t>(6);
    // Two triangles share the diagonal from corner 0 to corner 2.
    const int32_t order[6] = {0, 1, 2, 2, 3, 0};
    for (int32_t i = 0; i < 6; ++i)
        (*triangles)[i] = order[i];
    // The old triangles go first, so that they are not paired with the new vertices.
    m_Mesh->Clear();
    m_Mesh->set_vertices(vertices);
    m_Mesh->set_triangles(triangles);
    m_Renderer->SetMesh(m_Mesh);
}

void MessageBar::Describe(ClassBuilder<MessageBar>& c)
{
    using Self = MessageBar;
    c.Name(kSampleNamespace, kMessageBarClassName)
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(m_Renderer, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Mesh, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Area, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate);
}
} // namespace Sample
