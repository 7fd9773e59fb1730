/*
 * Draws a texture, or the part of it chosen by a UV rectangle, as one quad over the element's
 * rectangle. The setters only mark the mesh or material as stale; the quad is made when
 * OnPopulateMesh runs. Drawing and native size both ask get_mainTexture, so they agree on the
 * fallback when no texture is assigned.
 */
#include "Managed/UI/Graphics/RawImage.h"

#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Mono/Attributes.h"

namespace RovedEngine::UI
{
using namespace ri2var;

void RawImage::Ctor()
{
    m_UVRect = Rect{0, 0, 1, 1};
    MaskableGraphic::Ctor();
    set_useLegacyMeshGeneration(false);
}

void RawImage::set_texture(Texture* value)
{
    if (Object::op_Equality(m_Texture, value))
        return;
    m_Texture = value;
    // The mesh depends on the texture too: its UVs are scaled by the texture's width, height and
    // texel size.
    Virtual().SetVerticesDirty();
    Virtual().SetMaterialDirty();
}

void RawImage::set_uvRect(Rect value)
{
    if (m_UVRect.x == value.x && m_UVRect.y == value.y && m_UVRect.width == value.width &&
        m_UVRect.height == value.height)
        return;
    m_UVRect = value;
    // The rectangle affects only the vertex UVs, so the material stays as it is.
    Virtual().SetVerticesDirty();
}

Texture* RawImage::get_mainTexture()
{
    // A destroyed texture counts as none, so the image falls back instead of
    // failing each rebuild on it.
    if (Alive(m_Texture))
        return m_Texture;
    Material* material = Virtual().get_material();
    if (Alive(material))
        if (Texture* texture = material->get_mainTexture(); Alive(texture))
            return texture;
    return s_WhiteTexture;
}

void RawImage::SetNativeSize()
{
    Texture* texture = Virtual().get_mainTexture();
    if (!Alive(texture))
        return;
    // Sizes the part shown, not the whole texture: 256 × 128 with a UV width of 0.5 and height of
    // 1 gives 128 × 128.
    const int32_t width = Mathf::RoundToInt(float(texture->get_width()) * m_UVRect.width);
    const int32_t height = Mathf::RoundToInt(float(texture->get_height()) * m_UVRect.height);
    ri2var::Ref<RectTransform> rectTransform = get_rectTransform();
    // The size delta is relative to the span of the anchors, so they must coincide for it to be
    // the real size.
    rectTransform->set_anchorMax(rectTransform->get_anchorMin());
    rectTransform->set_sizeDelta(Vector2{float(width), float(height)});
}

void RawImage::OnPopulateMesh(VertexHelper* vh)
{
    // Cleared before the texture test, so a missing texture leaves an empty mesh.
    vh->Clear();
    Texture* texture = Virtual().get_mainTexture();
    if (!Alive(texture))
        return;
    const Rect r = GetPixelAdjustedRect();
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    // A texture drawn from a larger padded copy on the device (a baked lightmap of
    // odd size) covers only part of it: the rectangle shrinks by size × texel size.
    const Vector2 texelSize = texture->get_texelSize();
    // Normally 1. A texture 100 wide in a copy 128 wide has a texel size of 1/128, so su is
    // 0.78125 and a full UV width ends there.
    const float su = float(texture->get_width()) * texelSize.x;
    const float sv = float(texture->get_height()) * texelSize.y;
    const float u0 = m_UVRect.get_xMin() * su, v0 = m_UVRect.get_yMin() * sv;
    const float u1 = m_UVRect.get_xMax() * su, v1 = m_UVRect.get_yMax() * sv;
    const Color32 color = Color32::op_ImplicitFromColor(get_color());
    vh->AddVert(Vector3{x0, y0, 0}, color, Vector2{u0, v0});
    vh->AddVert(Vector3{x0, y1, 0}, color, Vector2{u0, v1});
    vh->AddVert(Vector3{x1, y1, 0}, color, Vector2{u1, v1});
    vh->AddVert(Vector3{x1, y0, 0}, color, Vector2{u1, v0});
    // Vertices run bottom left, top left, top right, bottom right; the triangles share the
    // diagonal from 0 to 2.
    vh->AddTriangle(0, 1, 2);
    vh->AddTriangle(2, 3, 0);
}

void RawImage::Describe(ClassBuilder<RawImage>& c)
{
    using Self = RawImage;
    // Data saved under m_Tex still loads into m_Texture.
    c.Name("RovedEngine.UI", "RawImage")
        .ClassAttribute<ComponentMenuAttribute>("UI/Raw Image")
        .Parent<MaskableGraphic>()
        .RI2VAR_FIELD(m_Texture, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("m_Tex")
        .RI2VAR_FIELD(m_UVRect, kFieldPrivate)
        .Attribute<SerializeField>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_texture)
        .RI2VAR_METHOD(set_texture)
        .RI2VAR_METHOD(get_uvRect)
        .RI2VAR_METHOD(set_uvRect)
        .RI2VAR_OVERRIDE(get_mainTexture)
        .RI2VAR_OVERRIDE(SetNativeSize)
        .Override<Overload<Self, void(VertexHelper*)>(&Self::OnPopulateMesh)>("OnPopulateMesh", kMethodFamily);
}
} // namespace RovedEngine::UI
