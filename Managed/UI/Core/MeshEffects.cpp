/*
 * Rewrites a graphic's vertices after it has been populated, to add shadows, outlines or a second
 * UV set. Effects ask for a rebuild by marking the graphic's vertices dirty; during that rebuild
 * the graphic calls ModifyMesh on each of them in component order, so one effect works on the
 * output of the one before. Shadow and Outline expand the mesh into a flat list of triangle
 * vertices, multiply it there and write it back, whereas PositionAsUV1 edits vertices in place.
 */
#include "Managed/UI/Core/MeshEffects.h"

#include "Managed/Engine/BaseClasses/ComponentAttributes.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Mono/Attributes.h"

namespace RovedEngine::UI
{
using namespace ri2var;

// ---- BaseMeshEffect ----

Graphic* BaseMeshEffect::get_graphic()
{
    if (!Alive(m_Graphic))
        m_Graphic = GetComponent<Graphic>();
    return m_Graphic;
}

// Does nothing when the object has no graphic. The call is virtual, so a graphic's own override of
// SetVerticesDirty is honoured.
void BaseMeshEffect::DirtyGraphic()
{
    if (Graphic* graphic = get_graphic(); Alive(graphic))
        CallVirtual<&Graphic::SetVerticesDirty>(graphic);
}

void BaseMeshEffect::OnEnable()
{
    DirtyGraphic();
}

void BaseMeshEffect::OnDisable()
{
    // Disabling needs a rebuild too: the copies are baked into the graphic's mesh and stay visible
    // until it is generated again without this effect.
    DirtyGraphic();
}

void BaseMeshEffect::OnDidApplyAnimationProperties()
{
    DirtyGraphic();
}

// Adapter for graphics on the legacy path: loads the mesh into a temporary helper, runs the
// VertexHelper overload on it and writes the result back. Effects therefore need to implement just
// that overload.
void BaseMeshEffect::ModifyMesh(Mesh* mesh)
{
    VertexHelper* vh = New<VertexHelper>(mesh);
    // Ties Dispose to the scope, so the helper is released even if the override or FillMesh
    // throws.
    struct DisposeOnExit
    {
        VertexHelper* vh;
        ~DisposeOnExit() { vh->Dispose(); }
    } disposeOnExit{vh};
    CallVirtual<Overload<BaseMeshEffect, void(VertexHelper*)>(&BaseMeshEffect::ModifyMesh)>(this, vh);
    vh->FillMesh(mesh);
}

void BaseMeshEffect::Describe(ClassBuilder<BaseMeshEffect>& c)
{
    using Self = BaseMeshEffect;
    c.Name("RovedEngine.UI", "BaseMeshEffect")
        .Parent<UIBehaviour>()
        .Abstract()
        .ClassAttribute<RunsInEditModeAttribute>()
        .Implements<IMeshModifier>()
        .RI2VAR_FIELD(m_Graphic, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(get_graphic, kMethodFamily)
        .RI2VAR_OVERRIDE(OnEnable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDisable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDidApplyAnimationProperties, kMethodFamily)
        .Virtual<Overload<Self, void(Mesh*)>(&Self::ModifyMesh)>("ModifyMesh")
        .Virtual<Overload<Self, void(VertexHelper*)>(&Self::ModifyMesh)>("ModifyMesh");
}

// ---- Obsolete vertex effects ----

void BaseVertexEffect::Describe(ClassBuilder<BaseVertexEffect>& c)
{
    using Self = BaseVertexEffect;
    // Passing true to ObsoleteAttribute makes managed code that uses the type fail to compile;
    // false, as on IMeshModifier's Mesh overload, gives a warning.
    c.Name("RovedEngine.UI", "BaseVertexEffect")
        .Parent<UIBehaviour>()
        .Abstract()
        .ClassAttribute<System::ObsoleteAttribute>("Use BaseMeshEffect instead", true)
        .RI2VAR_VIRTUAL(ModifyVertices)
        .Attribute<System::ObsoleteAttribute>("Use BaseMeshEffect.ModifyMeshes instead", true);
}

void IVertexModifier::ModifyVertices(List<UIVertex>* verts)
{
    CallVirtual<&IVertexModifier::ModifyVertices>(this, verts);
}

void IVertexModifier::Describe(ClassBuilder<IVertexModifier>& c)
{
    using Self = IVertexModifier;
    c.Name("RovedEngine.UI", "IVertexModifier")
        .Interface()
        .ClassAttribute<System::ObsoleteAttribute>("Use IMeshModifier instead", true)
        .RI2VAR_METHOD(ModifyVertices)
        .Attribute<System::ObsoleteAttribute>("use IMeshModifier.ModifyMesh (VertexHelper verts)  instead", true);
}

// ---- Shadow ----

void Shadow::Ctor()
{
    m_EffectColor = Color{0, 0, 0, 0.5f};
    m_EffectDistance = Vector2{1, -1};
    m_UseGraphicAlpha = true;
    BaseMeshEffect::Ctor();
}

void Shadow::set_effectColor(Color value)
{
    m_EffectColor = value;
    DirtyGraphic();
}

void Shadow::set_effectDistance(Vector2 value)
{
    // Clamping comes before the comparison, so a value beyond the limit that clamps to the current
    // distance causes no rebuild.
    value.x = Mathf::Clamp(value.x, -kMaxEffectDistance, kMaxEffectDistance);
    value.y = Mathf::Clamp(value.y, -kMaxEffectDistance, kMaxEffectDistance);
    if (Vector2::op_Equality(m_EffectDistance, value))
        return;
    m_EffectDistance = value;
    DirtyGraphic();
}

void Shadow::set_useGraphicAlpha(bool value)
{
    m_UseGraphicAlpha = value;
    DirtyGraphic();
}

// The copies take the range start..end; the unshifted vertices move to the end so
// that they draw over the copies.
void Shadow::AppendShadowCopy(List<UIVertex>* verts, Color32 color, int32_t start, int32_t end, float x, float y)
{
    // Reserves room for the added vertices up front. With 6 vertices and the range 0..6, 12 are
    // needed.
    const int32_t needed = verts->get_Count() + end - start;
    if (verts->get_Capacity() < needed)
        verts->set_Capacity(needed);
    for (int32_t i = start; i < end; ++i)
    {
        // The vertex is appended unchanged first, then shifted, recoloured and written back to its
        // old slot. For the range 0..6 of a 6-vertex list, slots 0..5 end up as the shadow and
        // 6..11 as the original.
        UIVertex vertex = verts->get_Item(i);
        verts->Add(vertex);
        vertex.position.x += x;
        vertex.position.y += y;
        Color32 shadowColor = color;
        // Scales the effect's alpha by the vertex's own, so the shadow fades with the graphic. For
        // 128 and 128 this is 16384 / 255 = 64, rounded down; an opaque vertex leaves the effect's
        // alpha as it is.
        if (m_UseGraphicAlpha)
            shadowColor.a = uint8_t((int32_t(color.a) * int32_t(vertex.color.a)) / 255);
        vertex.color = shadowColor;
        verts->set_Item(i, vertex);
    }
}

void Shadow::ModifyMesh(VertexHelper* vh)
{
    if (!IsActive())
        return;
    PooledList<UIVertex> stream;
    // The stream lists three vertices per triangle without indices, so a quad gives 6. Its order
    // is the drawing order, which is what puts the copies behind the original.
    vh->GetUIVertexStream(stream.get());
    AppendShadowCopy(stream.get(), Color32::op_ImplicitFromColor(m_EffectColor), 0, stream->get_Count(),
                     m_EffectDistance.x, m_EffectDistance.y);
    vh->Clear();
    vh->AddUIVertexTriangleStream(stream.get());
}

void Shadow::Describe(ClassBuilder<Shadow>& c)
{
    using Self = Shadow;
    c.Name("RovedEngine.UI", "Shadow")
        .ClassAttribute<ComponentMenuAttribute>("UI/Effects/Shadow", 14)
        .Parent<BaseMeshEffect>()
        .RI2VAR_FIELD(m_EffectColor, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_EffectDistance, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_UseGraphicAlpha, kFieldPrivate)
        .Attribute<SerializeField>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_effectColor)
        .RI2VAR_METHOD(set_effectColor)
        .RI2VAR_METHOD(get_effectDistance)
        .RI2VAR_METHOD(set_effectDistance)
        .RI2VAR_METHOD(get_useGraphicAlpha)
        .RI2VAR_METHOD(set_useGraphicAlpha)
        .RI2VAR_METHOD(AppendShadowCopy, kMethodFamily)
        .RI2VAR_METHOD(ApplyShadow, kMethodFamily)
        .RI2VAR_OVERRIDE(ModifyMesh);
}

// ---- Outline ----

void Outline::ModifyMesh(VertexHelper* vh)
{
    if (!IsActive())
        return;
    PooledList<UIVertex> stream;
    vh->GetUIVertexStream(stream.get());
    const int32_t count = stream->get_Count();
    // Four copies plus the original make five times the vertices, so reserving that once spares
    // the growth step in each AppendShadowCopy call.
    if (stream->get_Capacity() < count * 5)
        stream->set_Capacity(count * 5);
    const Color32 color = Color32::op_ImplicitFromColor(m_EffectColor);
    const float x = m_EffectDistance.x, y = m_EffectDistance.y;
    const float offsets[4][2] = {{x, y}, {x, -y}, {-x, y}, {-x, -y}};
    // Each pass turns the originals left at the end by the previous pass into a copy and appends
    // them afresh. With 6 vertices the ranges are 0..6, 6..12, 12..18 and 18..24, and the
    // originals finish at 24..30. Because the source is the untouched vertex each time, neither
    // offsets nor alpha accumulate.
    for (int32_t copy = 0; copy < 4; ++copy)
        AppendShadowCopy(stream.get(), color, copy * count, (copy + 1) * count, offsets[copy][0], offsets[copy][1]);
    vh->Clear();
    vh->AddUIVertexTriangleStream(stream.get());
}

void Outline::Describe(ClassBuilder<Outline>& c)
{
    using Self = Outline;
    c.Name("RovedEngine.UI", "Outline")
        .ClassAttribute<ComponentMenuAttribute>("UI/Effects/Outline", 15)
        .Parent<Shadow>()
        .RI2VAR_OVERRIDE(ModifyMesh);
}

// ---- PositionAsUV1 ----

void PositionAsUV1::ModifyMesh(VertexHelper* vh)
{
    UIVertex vertex{};
    for (int32_t i = 0; i < vh->get_currentVertCount(); ++i)
    {
        vh->PopulateUIVertex(vertex, i);
        // Stores the position as it stands when this effect runs, so effects earlier in component
        // order influence the value and later ones do not. The vertex is read in full first, so
        // its other attributes survive the write-back.
        vertex.texCoord1 = Vector2{vertex.position.x, vertex.position.y};
        vh->SetUIVertex(vertex, i);
    }
}

void PositionAsUV1::Describe(ClassBuilder<PositionAsUV1>& c)
{
    using Self = PositionAsUV1;
    c.Name("RovedEngine.UI", "PositionAsUV1")
        .ClassAttribute<ComponentMenuAttribute>("UI/Effects/Position As UV1", 16)
        .Parent<BaseMeshEffect>()
        .RI2VAR_OVERRIDE(ModifyMesh);
}
} // namespace RovedEngine::UI
