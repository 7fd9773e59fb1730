#pragma once

// Components beside a graphic that edit its mesh after it was built: a tinted
// offset copy behind it (shadow), four such copies (outline), or the position
// copied into the second texture coordinate.

#include "Managed/UI/Core/Graphic.h"

namespace RovedEngine::UI
{
struct BaseMeshEffect : UIBehaviour
{
    Graphic* m_Graphic;

    Graphic* get_graphic();
    void OnEnable();
    void OnDisable();
    void OnDidApplyAnimationProperties();
    // The legacy form: the mesh is read into a scratch vertex helper, modified and
    // written back.
    void ModifyMesh(Mesh* mesh);
    // Each effect replaces this; the base leaves the mesh as it is.
    void ModifyMesh(VertexHelper*) {}

    static void Describe(ri2var::ClassBuilder<BaseMeshEffect>& c);

protected:
    void DirtyGraphic();
};

// Declarations older scenes' code was written against; they do nothing and
// compiling a use of them fails.
struct BaseVertexEffect : UIBehaviour
{
    void ModifyVertices(List<UIVertex>*) {}
    static void Describe(ri2var::ClassBuilder<BaseVertexEffect>& c);
};

struct IVertexModifier : System::Object
{
    void ModifyVertices(List<UIVertex>* verts);
    static void Describe(ri2var::ClassBuilder<IVertexModifier>& c);
};

struct Shadow : BaseMeshEffect
{
    Color m_EffectColor;
    Vector2 m_EffectDistance;
    bool m_UseGraphicAlpha;

    static constexpr float kMaxEffectDistance = 600;

    void Ctor();
    Color get_effectColor() { return m_EffectColor; }
    void set_effectColor(Color value);
    Vector2 get_effectDistance() { return m_EffectDistance; }
    void set_effectDistance(Vector2 value);
    bool get_useGraphicAlpha() { return m_UseGraphicAlpha; }
    void set_useGraphicAlpha(bool value);
    void AppendShadowCopy(List<UIVertex>* verts, Color32 color, int32_t start, int32_t end, float x, float y);
    void ApplyShadow(List<UIVertex>* verts, Color32 color, int32_t start, int32_t end, float x, float y)
    {
        AppendShadowCopy(verts, color, start, end, x, y);
    }
    void ModifyMesh(VertexHelper* vh);

    static void Describe(ri2var::ClassBuilder<Shadow>& c);
};

struct Outline : Shadow
{
    void ModifyMesh(VertexHelper* vh);
    static void Describe(ri2var::ClassBuilder<Outline>& c);
};

struct PositionAsUV1 : BaseMeshEffect
{
    void ModifyMesh(VertexHelper* vh);
    static void Describe(ri2var::ClassBuilder<PositionAsUV1>& c);
};
} // namespace RovedEngine::UI
