#pragma once

// A sprite drawn inside the element's rectangle: one quad, a nine-cell grid that
// keeps the sprite's border unstretched, repeated tiles with border strips, or a
// part of the quad cut along an axis or swept around a pivot by a fill amount.
// It reports layout sizes from the sprite and can refuse hits on clear pixels.

#include "Managed/Engine/Sprites/Sprite.h"
#include "Managed/UI/Graphics/Masking.h"
#include "Managed/UI/Layout/LayoutRebuilder.h"

namespace RovedEngine::UI
{
struct Image : MaskableGraphic
{
    enum class Type : int32_t
    {
        Simple = 0,
        Sliced = 1,
        Tiled = 2,
        Filled = 3,
    };
    enum class FillMethod : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
        Radial90 = 2,
        Radial180 = 3,
        Radial360 = 4,
    };

    Sprite* m_Sprite;
    Sprite* m_OverrideSprite;
    Type m_Type;
    bool m_PreserveAspect;
    bool m_FillCenter;
    FillMethod m_FillMethod;
    float m_FillAmount;
    bool m_FillClockwise;
    int32_t m_FillOrigin;
    float m_AlphaHitTestMinimumThreshold;
    bool m_TileLimitLogged;

    // Scratch shared by every image, used only while a mesh is populated (main thread).
    static inline ri2var::Array<Vector2>* s_SlicePositions; // static storage: seen by the collector
    static inline ri2var::Array<Vector2>* s_SliceUVs;
    static inline ri2var::Array<Vector3>* s_QuadPositions;
    static inline ri2var::Array<Vector3>* s_QuadUVs;
    static inline Material* s_Etc1DefaultMaterial;
    // A tiled mesh stops tiling at this many vertices: one more strip step (8) and the
    // four corners (16) still keep it under the 65,000 a mesh may hold.
    static constexpr int32_t kTiledVertexBudget = 65000 - 1 - 8 - 16;

    void Ctor();

    Sprite* get_sprite() { return m_Sprite; }
    void set_sprite(Sprite* value);
    Sprite* get_overrideSprite() { return get_effectiveSprite(); }
    void set_overrideSprite(Sprite* value);
    Type get_type() { return m_Type; }
    void set_type(Type value);
    bool get_preserveAspect() { return m_PreserveAspect; }
    void set_preserveAspect(bool value);
    bool get_fillCenter() { return m_FillCenter; }
    void set_fillCenter(bool value);
    FillMethod get_fillMethod() { return m_FillMethod; }
    void set_fillMethod(FillMethod value);
    float get_fillAmount() { return m_FillAmount; }
    void set_fillAmount(float value);
    bool get_fillClockwise() { return m_FillClockwise; }
    void set_fillClockwise(bool value);
    int32_t get_fillOrigin() { return m_FillOrigin; }
    void set_fillOrigin(int32_t value);
    float get_alphaHitTestMinimumThreshold() { return m_AlphaHitTestMinimumThreshold; }
    void set_alphaHitTestMinimumThreshold(float value) { m_AlphaHitTestMinimumThreshold = value; }
    float get_eventAlphaThreshold() { return 1 - m_AlphaHitTestMinimumThreshold; }
    void set_eventAlphaThreshold(float value) { m_AlphaHitTestMinimumThreshold = 1 - value; }

    static Material* get_defaultEtc1Material();
    bool get_hasBorder();
    float get_pixelsPerUnit();
    Texture* get_mainTexture();
    Material* get_material();
    void UpdateMaterial();
    void OnPopulateMesh(VertexHelper* vh);
    void SetNativeSize();

    // ---- Layout element ----
    void CalculateLayoutInputHorizontal() {}
    void CalculateLayoutInputVertical() {}
    float get_minWidth() { return 0; }
    float get_preferredWidth();
    float get_flexibleWidth() { return -1; }
    float get_minHeight() { return 0; }
    float get_preferredHeight();
    float get_flexibleHeight() { return -1; }
    int32_t get_layoutPriority() { return 0; }

    // ---- Serialization ----
    void OnBeforeSerialize() {}
    void OnAfterDeserialize();

    // ---- Alpha hit test ----
    bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera);
    Vector2 MapToSpritePixel(Vector2 local, Rect rect);

    static bool ApplyRadialCut(ri2var::Array<Vector3>* positions, ri2var::Array<Vector3>* uvs, float fill, bool invert,
                               int32_t corner);
    static void RadialCutArray(ri2var::Array<Vector3>* points, float cos, float sin, bool invert, int32_t corner);
    static Vector4 FitBordersToRect(Vector4 border, Rect rect);

    static void Describe(ri2var::ClassBuilder<Image>& c);

private:
    Sprite* get_effectiveSprite();
    Vector4 GetDrawingRect(bool preserveAspect);
    void BuildSimpleMesh(VertexHelper* vh, bool preserveAspect);
    void BuildSlicedMesh(VertexHelper* vh);
    void BuildTiledMesh(VertexHelper* vh);
    void BuildFilledMesh(VertexHelper* vh, bool preserveAspect);
    void AddRadial180(VertexHelper* vh, Vector4 v, Vector4 uv, Color32 color);
    void AddRadial360(VertexHelper* vh, Vector4 v, Vector4 uv, Color32 color);
    static void SetQuadCorners(Vector4 v, Vector4 uv, float fx0, float fx1, float fy0, float fy1);
    static void AddQuad(VertexHelper* vh, Vector2 posMin, Vector2 posMax, Color32 color, Vector2 uvMin, Vector2 uvMax);
    static void AddQuad(VertexHelper* vh, ri2var::Array<Vector3>* positions, Color32 color,
                        ri2var::Array<Vector3>* uvs);
    static void EnsureScratch();
};
void Describe(ri2var::ClassBuilder<Image::Type>& c);
void Describe(ri2var::ClassBuilder<Image::FillMethod>& c);
} // namespace RovedEngine::UI
