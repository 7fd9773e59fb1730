/*
 * Turns a sprite into the mesh, material and layout sizes of a UI graphic, and can test hits
 * against the sprite's alpha. Setters store a value and mark the graphic dirty if it changed;
 * OnPopulateMesh then picks a builder by m_Type, which writes vertices to the VertexHelper. The
 * drawn sprite comes from get_effectiveSprite and may be null or dead. The sliced and filled
 * builders work in static arrays shared by all images, so their contents must not be relied on
 * between builds. MapToSpritePixel reverses the mesh layout, so changes to a builder's layout have
 * to be matched there.
 */
#include "Managed/UI/Graphics/Image.h"

#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Serialize/SerializationCallbackReceiver.h"
#include "Managed/Engine/UI/RectTransformUtility.h"
#include "Managed/UI/Core/UIText.h"

namespace RovedEngine::UI
{
using namespace ri2var;
using Sprites::DataUtility;

void Describe(ClassBuilder<Image::Type>& c)
{
    c.Name("RovedEngine.UI", "Image/Type");
}
void Describe(ClassBuilder<Image::FillMethod>& c)
{
    c.Name("RovedEngine.UI", "Image/FillMethod");
}

namespace
{
// Divides by factor, despite the name. Borders and padding come in sprite pixels, and dividing by
// get_pixelsPerUnit gives rectangle units: with a factor of 2, a border of 8 becomes 4.
Vector4 Scaled(Vector4 v, float factor)
{
    return Vector4{v.x / factor, v.y / factor, v.z / factor, v.w / factor};
}
// Borders hold left, bottom, right and top in x, y, z and w, so for axis i the low side is index i
// and the high side is i + 2.
float Axis(Vector4 v, int32_t i)
{
    return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w;
}
// Returns a reference, so that MapToSpritePixel can change a coordinate in place.
float& Axis(Vector2& v, int32_t i)
{
    return i == 0 ? v.x : v.y;
}
float Size(Rect r, int32_t axis)
{
    return axis == 0 ? r.width : r.height;
}
} // namespace

// ---- Properties ----

void Image::Ctor()
{
    // These defaults are set before the base constructor runs, the order in which C# runs field
    // initializers.
    m_FillCenter = true;
    m_FillMethod = FillMethod::Radial360;
    m_FillAmount = 1.0f;
    m_FillClockwise = true;
    MaskableGraphic::Ctor();
    set_useLegacyMeshGeneration(false);
    EnsureScratch();
}

void Image::EnsureScratch()
{
    // The first array stands for all four. They are allocated together, so a further scratch array
    // belongs below this check.
    if (s_SlicePositions != nullptr)
        return;
    s_SlicePositions = NewArray<Vector2>(4);
    s_SliceUVs = NewArray<Vector2>(4);
    s_QuadPositions = NewArray<Vector3>(4);
    s_QuadUVs = NewArray<Vector3>(4);
}

void Image::set_sprite(Sprite* value)
{
    // A new sprite can change the texture, material and size as well as the mesh, so everything is
    // marked dirty. The setters from set_type down affect the mesh and mark just the vertices.
    if (SetPropertyUtility::SetClass(m_Sprite, value))
        Virtual().SetAllDirty();
}

void Image::set_overrideSprite(Sprite* value)
{
    // The override hides m_Sprite without replacing it, so setting it back to null brings the
    // first sprite back.
    if (SetPropertyUtility::SetClass(m_OverrideSprite, value))
        Virtual().SetAllDirty();
}

void Image::set_type(Type value)
{
    if (SetPropertyUtility::SetStruct(m_Type, value))
        Virtual().SetVerticesDirty();
}

void Image::set_preserveAspect(bool value)
{
    if (SetPropertyUtility::SetStruct(m_PreserveAspect, value))
        Virtual().SetVerticesDirty();
}

void Image::set_fillCenter(bool value)
{
    if (SetPropertyUtility::SetStruct(m_FillCenter, value))
        Virtual().SetVerticesDirty();
}

void Image::set_fillMethod(FillMethod value)
{
    if (!SetPropertyUtility::SetStruct(m_FillMethod, value))
        return;
    Virtual().SetVerticesDirty();
    // What an origin means depends on the method: 0 or 1 for Horizontal and Vertical, 0 to 3 for
    // the radial ones. The old origin is dropped, so callers must set the method first and the
    // origin after it. Setting the same method again returns above and keeps the origin.
    m_FillOrigin = 0;
}

void Image::set_fillAmount(float value)
{
    // The clamp comes before the comparison, so setting 1.5 on an image already at 1 counts as no
    // change.
    if (SetPropertyUtility::SetStruct(m_FillAmount, Mathf::Clamp01(value)))
        Virtual().SetVerticesDirty();
}

void Image::set_fillClockwise(bool value)
{
    if (SetPropertyUtility::SetStruct(m_FillClockwise, value))
        Virtual().SetVerticesDirty();
}

void Image::set_fillOrigin(int32_t value)
{
    if (SetPropertyUtility::SetStruct(m_FillOrigin, value))
        Virtual().SetVerticesDirty();
}

Sprite* Image::get_effectiveSprite()
{
    // Testing with Alive makes a destroyed override fall back to m_Sprite. m_Sprite itself is
    // returned untested, so callers must check the result.
    return Alive(m_OverrideSprite) ? m_OverrideSprite : m_Sprite;
}

Material* Image::get_defaultEtc1Material()
{
    // Fetched on first use and shared by all images. The Alive test also fetches it again if the
    // cached material was destroyed.
    if (!Alive(s_Etc1DefaultMaterial))
        s_Etc1DefaultMaterial = Canvas::GetETC1SupportedCanvasMaterial();
    return s_Etc1DefaultMaterial;
}

bool Image::get_hasBorder()
{
    Sprite* sprite = get_effectiveSprite();
    // A border on a single side is enough, as its square alone lifts the sum above zero.
    return Alive(sprite) && sprite->get_border().get_sqrMagnitude() > 0;
}

// Gives sprite pixels per rectangle unit, with 100 used for a missing sprite or canvas. A sprite
// at 200 on a canvas at 100 gives 2, so 64 sprite pixels cover 32 units.
float Image::get_pixelsPerUnit()
{
    Sprite* sprite = get_effectiveSprite();
    const float spritePixelsPerUnit = Alive(sprite) ? sprite->get_pixelsPerUnit() : 100;
    Canvas* canvas = get_canvas();
    const float referencePixelsPerUnit = Alive(canvas) ? canvas->get_referencePixelsPerUnit() : 100;
    return spritePixelsPerUnit / referencePixelsPerUnit;
}

Texture* Image::get_mainTexture()
{
    Sprite* sprite = get_effectiveSprite();
    if (Alive(sprite))
        return sprite->get_texture();
    Material* material = Virtual().get_material();
    if (Alive(material))
        if (Texture* texture = material->get_mainTexture(); Alive(texture))
            return texture;
    return s_WhiteTexture;
}

Material* Image::get_material()
{
    if (Alive(m_Material))
        return m_Material;
    Sprite* sprite = get_effectiveSprite();
    // A sprite whose alpha sits in a separate texture needs the material that reads it.
    // UpdateMaterial hands that texture to the renderer, so the two methods must go by the same
    // property.
    if (Alive(sprite) && sprite->get_associatedAlphaSplitTexture() != nullptr)
        return get_defaultEtc1Material();
    return CallVirtual<&Graphic::get_defaultMaterial>(this);
}

void Image::UpdateMaterial()
{
    Graphic::UpdateMaterial();
    Sprite* sprite = get_effectiveSprite();
    if (!Alive(sprite))
    {
        get_canvasRenderer()->SetAlphaTexture(nullptr);
        return;
    }
    if (Texture2D* alpha = sprite->get_associatedAlphaSplitTexture(); alpha != nullptr)
        get_canvasRenderer()->SetAlphaTexture(alpha);
}

void Image::SetNativeSize()
{
    Sprite* sprite = get_effectiveSprite();
    if (!Alive(sprite))
        return;
    const Rect spriteRect = sprite->get_rect();
    const float w = spriteRect.width / get_pixelsPerUnit();
    const float h = spriteRect.height / get_pixelsPerUnit();
    ri2var::Ref<RectTransform> rectTransform = get_rectTransform();
    // The anchors are brought together first, because sizeDelta equals the size just when they
    // coincide. With the anchors apart it would be added to the span between them.
    rectTransform->set_anchorMax(rectTransform->get_anchorMin());
    rectTransform->set_sizeDelta(Vector2{w, h});
    Virtual().SetAllDirty();
}

float Image::get_preferredWidth()
{
    Sprite* sprite = get_effectiveSprite();
    if (!Alive(sprite))
        return 0;
    // Sliced and tiled images can stretch or repeat their middle, so they ask for the sprite's
    // minimum size; the others ask for its full rectangle. get_preferredHeight must choose by the
    // same types.
    if (m_Type == Type::Sliced || m_Type == Type::Tiled)
        return DataUtility::GetMinSize(sprite).x / get_pixelsPerUnit();
    return sprite->get_rect().width / get_pixelsPerUnit();
}

float Image::get_preferredHeight()
{
    Sprite* sprite = get_effectiveSprite();
    if (!Alive(sprite))
        return 0;
    if (m_Type == Type::Sliced || m_Type == Type::Tiled)
        return DataUtility::GetMinSize(sprite).y / get_pixelsPerUnit();
    return sprite->get_rect().height / get_pixelsPerUnit();
}

// Corrects loaded data, which reaches the fields without passing the setters. A stored origin of 2
// becomes 0 for Horizontal and Vertical but stays for the radial methods, which go up to 3.
void Image::OnAfterDeserialize()
{
    if (m_FillOrigin < 0)
        m_FillOrigin = 0;
    else if (((m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical) && m_FillOrigin > 1) ||
             m_FillOrigin > 3)
        m_FillOrigin = 0;
    m_FillAmount = Mathf::Clamp(m_FillAmount, 0, 1);
}

// ---- Mesh population ----

void Image::OnPopulateMesh(VertexHelper* vh)
{
    // BuildTiledMesh uses the sprite untested and relies on this check.
    if (!Alive(get_effectiveSprite()))
    {
        Graphic::OnPopulateMesh(vh);
        return;
    }
    switch (m_Type)
    {
    case Type::Simple: BuildSimpleMesh(vh, m_PreserveAspect); break;
    case Type::Sliced: BuildSlicedMesh(vh); break;
    case Type::Tiled: BuildTiledMesh(vh); break;
    case Type::Filled: BuildFilledMesh(vh, m_PreserveAspect); break;
    }
}

void Image::AddQuad(VertexHelper* vh, Vector2 posMin, Vector2 posMax, Color32 color, Vector2 uvMin, Vector2 uvMax)
{
    // Indices count on from the vertices already present, so quads can be appended one after
    // another. Corners go bottom left, top left, top right, bottom right, and the triangles share
    // the diagonal from the first to the third.
    const int32_t start = vh->get_currentVertCount();
    vh->AddVert(Vector3{posMin.x, posMin.y, 0}, color, Vector2{uvMin.x, uvMin.y});
    vh->AddVert(Vector3{posMin.x, posMax.y, 0}, color, Vector2{uvMin.x, uvMax.y});
    vh->AddVert(Vector3{posMax.x, posMax.y, 0}, color, Vector2{uvMax.x, uvMax.y});
    vh->AddVert(Vector3{posMax.x, posMin.y, 0}, color, Vector2{uvMax.x, uvMin.y});
    vh->AddTriangle(start, start + 1, start + 2);
    vh->AddTriangle(start + 2, start + 3, start);
}

// Takes the corners in array order, as SetQuadCorners writes them. A radial cut may have moved two
// corners onto each other; one triangle then has no area and the quad shows as a single triangle.
void Image::AddQuad(VertexHelper* vh, Array<Vector3>* positions, Color32 color, Array<Vector3>* uvs)
{
    const int32_t start = vh->get_currentVertCount();
    for (int32_t i = 0; i < 4; ++i)
        vh->AddVert(positions->Data()[i], color, Vector2{uvs->Data()[i].x, uvs->Data()[i].y});
    vh->AddTriangle(start, start + 1, start + 2);
    vh->AddTriangle(start + 2, start + 3, start);
}

// Returns the left, bottom, right and top edges of the area to draw, in the space of the
// pixel-adjusted rectangle.
Vector4 Image::GetDrawingRect(bool preserveAspect)
{
    Sprite* sprite = get_effectiveSprite();
    const Vector4 padding = Alive(sprite) ? DataUtility::GetPadding(sprite) : Vector4{};
    Vector2 size = Alive(sprite) ? Vector2{sprite->get_rect().width, sprite->get_rect().height} : Vector2{};
    Rect r = GetPixelAdjustedRect();
    const float w = float(Mathf::RoundToInt(size.x));
    const float h = float(Mathf::RoundToInt(size.y));
    // Padding as fractions of the sprite size, with z and w taken from the far edges. A sprite 100
    // wide with 10 empty pixels left and 5 right gives 0.1 and 0.95, so a rectangle from 0 to 200
    // is drawn from 20 to 190.
    const Vector4 f{padding.x / w, padding.y / h, (w - padding.z) / w, (h - padding.w) / h};
    if (preserveAspect && size.get_sqrMagnitude() > 0)
    {
        const float spriteRatio = size.x / size.y;
        const float rectRatio = r.width / r.height;
        const Vector2 pivot = get_rectTransform()->get_pivot();
        // The relatively wider side keeps its length and the other shrinks, with the freed space
        // shared out by the pivot. A 200 by 100 sprite in a 100 by 100 rectangle becomes 50 high,
        // and a pivot of 0.5 moves it up by 25.
        if (spriteRatio > rectRatio)
        {
            const float oldHeight = r.height;
            r.height = r.width * (1.0f / spriteRatio);
            r.y += (oldHeight - r.height) * pivot.y;
        }
        else
        {
            const float oldWidth = r.width;
            r.width = r.height * spriteRatio;
            r.x += (oldWidth - r.width) * pivot.x;
        }
    }
    return Vector4{r.x + r.width * f.x, r.y + r.height * f.y, r.x + r.width * f.z, r.y + r.height * f.w};
}

void Image::BuildSimpleMesh(VertexHelper* vh, bool preserveAspect)
{
    const Vector4 v = GetDrawingRect(preserveAspect);
    Sprite* sprite = get_effectiveSprite();
    const Vector4 uv = Alive(sprite) ? DataUtility::GetOuterUV(sprite) : Vector4{};
    const Color32 color = Color32::op_ImplicitFromColor(get_color());
    vh->Clear();
    vh->AddVert(Vector3{v.x, v.y, 0}, color, Vector2{uv.x, uv.y});
    vh->AddVert(Vector3{v.x, v.w, 0}, color, Vector2{uv.x, uv.w});
    vh->AddVert(Vector3{v.z, v.w, 0}, color, Vector2{uv.z, uv.w});
    vh->AddVert(Vector3{v.z, v.y, 0}, color, Vector2{uv.z, uv.y});
    // The fixed indices hold because Clear emptied the helper first.
    vh->AddTriangle(0, 1, 2);
    vh->AddTriangle(2, 3, 0);
}

// Each axis is fitted by itself, so a narrow rectangle shrinks the left and right borders and
// leaves the other two. The hit test calls this as well, so that it sees the same borders as the
// mesh.
Vector4 Image::FitBordersToRect(Vector4 border, Rect rect)
{
    const auto fit = [](float& low, float& high, float size) {
        // The sum is taken before either side changes, so both shrink by the same factor: borders
        // of 30 and 10 on a width of 20 become 15 and 5. Testing for a zero sum keeps a negative
        // size from causing a division by zero.
        const float sum = low + high;
        if (sum != 0 && size < sum)
        {
            low *= size / sum;
            high *= size / sum;
        }
    };
    fit(border.x, border.z, rect.width);
    fit(border.y, border.w, rect.height);
    return border;
}

void Image::BuildSlicedMesh(VertexHelper* vh)
{
    // Passing this check also means that the sprite is alive. The simple mesh is built with the
    // aspect option off, so m_PreserveAspect has no effect on sliced images.
    if (!get_hasBorder())
    {
        BuildSimpleMesh(vh, false);
        return;
    }
    Sprite* sprite = get_effectiveSprite();
    const Vector4 outer = DataUtility::GetOuterUV(sprite);
    const Vector4 inner = DataUtility::GetInnerUV(sprite);
    const float pixelsPerUnit = get_pixelsPerUnit();
    const Vector4 padding = Scaled(DataUtility::GetPadding(sprite), pixelsPerUnit);
    const Rect rect = GetPixelAdjustedRect();
    const Vector4 border = FitBordersToRect(Scaled(sprite->get_border(), pixelsPerUnit), rect);

    Vector2* slice = s_SlicePositions->Data();
    // The entries are the grid lines of the nine slices, x for columns and y for rows. A rectangle
    // 200 wide with borders of 8 and no padding gives x values of 0, 8, 192 and 200, before the
    // rectangle's origin is added.
    slice[0] = Vector2{padding.x, padding.y};
    slice[3] = Vector2{rect.width - padding.z, rect.height - padding.w};
    slice[1] = Vector2{border.x, border.y};
    slice[2] = Vector2{rect.width - border.z, rect.height - border.w};
    for (int32_t i = 0; i < 4; ++i)
        slice[i] = Vector2{slice[i].x + rect.x, slice[i].y + rect.y};
    Vector2* uv = s_SliceUVs->Data();
    // These must match the slice entries index for index, since the loop below reads both with the
    // same x and y.
    uv[0] = Vector2{outer.x, outer.y};
    uv[1] = Vector2{inner.x, inner.y};
    uv[2] = Vector2{inner.z, inner.w};
    uv[3] = Vector2{outer.z, outer.w};

    const Color32 color = Color32::op_ImplicitFromColor(get_color());
    vh->Clear();
    for (int32_t x = 0; x < 3; ++x)
        for (int32_t y = 0; y < 3; ++y)
        {
            // Cell (1, 1) is the centre; without it a frame of eight quads is left.
            if (!m_FillCenter && x == 1 && y == 1)
                continue;
            AddQuad(vh, Vector2{slice[x].x, slice[y].y}, Vector2{slice[x + 1].x, slice[y + 1].y}, color,
                    Vector2{uv[x].x, uv[y].y}, Vector2{uv[x + 1].x, uv[y + 1].y});
        }
}

namespace
{
// Steps a tile edge from start towards end, cutting the last tile at end with an
// interpolated texture coordinate. A step that would leave the vertex budget or
// no longer moves the edge (a tile tiny against the coordinate) ends the run.
struct TileRun
{
    // One axis of the tiling: start and end are relative to the rectangle's origin, and uvMin to
    // uvMax spans one whole tile.
    float start, end, tile, uvMin, uvMax;

    // Passes emit the tile's start, its end and the texture coordinate at that end. Returns false
    // when the limits or emit stopped the run; an empty range counts as complete.
    template <typename Emit> bool Run(VertexHelper* vh, Emit emit) const
    {
        for (float a = start; a < end;)
        {
            float b = a + tile;
            float uvEnd = uvMax;
            if (b > end)
            {
                // Must be worked out before b is cut, while b - a is still the full tile. With
                // tiles of 48 from 8 to 192, the fourth would run from 152 to 200, so it shows 40
                // / 48 of the texture span.
                uvEnd = uvMin + (uvMax - uvMin) * (end - a) / (b - a);
                b = end;
            }
            // Written with a negation so that a NaN tile size also stops the run.
            if (!(a + tile > a) || vh->get_currentVertCount() >= Image::kTiledVertexBudget)
                return false;
            if (!emit(a, b, uvEnd))
                return false;
            a += tile;
        }
        return true;
    }
};
} // namespace

void Image::BuildTiledMesh(VertexHelper* vh)
{
    Sprite* sprite = get_effectiveSprite();
    const Vector4 outer = DataUtility::GetOuterUV(sprite);
    const Vector4 inner = DataUtility::GetInnerUV(sprite);
    const Vector4 rawBorder = sprite->get_border();
    const Rect spriteRect = sprite->get_rect();
    const float pixelsPerUnit = get_pixelsPerUnit();
    const Rect rect = GetPixelAdjustedRect();
    // A tile is the sprite without its borders: 64 pixels less 8 on each side, at a ratio of 1,
    // make 48. The raw borders are used because the fitted ones may have shrunk with the
    // rectangle.
    float tileWidth = (spriteRect.width - rawBorder.x - rawBorder.z) / pixelsPerUnit;
    float tileHeight = (spriteRect.height - rawBorder.y - rawBorder.w) / pixelsPerUnit;
    const Vector4 border = FitBordersToRect(Scaled(rawBorder, pixelsPerUnit), rect);
    const Vector2 uvMin{inner.x, inner.y};
    const Vector2 uvMax{inner.z, inner.w};
    const float xMin = border.x, yMin = border.y;
    const float xMax = rect.width - border.z, yMax = rect.height - border.w;
    const Vector2 origin{rect.x, rect.y};
    const Color32 color = Color32::op_ImplicitFromColor(get_color());
    // Adds the rectangle's origin, so that the runs and borders can count from 0.
    const auto quad = [&](float x1, float y1, float x2, float y2, Vector2 uv0, Vector2 uv1) {
        AddQuad(vh, Vector2{x1 + origin.x, y1 + origin.y}, Vector2{x2 + origin.x, y2 + origin.y}, color, uv0, uv1);
    };

    vh->Clear();
    // A sprite that is all border has no middle to repeat. A single tile then covers the whole
    // span, as a run with a tile size of zero could not advance.
    if (tileWidth <= 0)
        tileWidth = xMax - xMin;
    if (tileHeight <= 0)
        tileHeight = yMax - yMin;
    const TileRun columns{xMin, xMax, tileWidth, uvMin.x, uvMax.x};
    const TileRun rows{yMin, yMax, tileHeight, uvMin.y, uvMax.y};
    bool complete = true;

    if (m_FillCenter)
        complete = rows.Run(vh, [&](float y1, float y2, float v) {
            // Each row is a full run of columns. Its result goes back through emit, so a row
            // stopped by the limit ends the rows as well.
            return columns.Run(vh, [&](float x1, float x2, float u) {
                quad(x1, y1, x2, y2, uvMin, Vector2{u, v});
                return true;
            });
        });
    if (get_hasBorder())
    {
        // The && keeps a new run from starting once an earlier one was cut short. The side borders
        // use the same rows as the centre, so their seams line up with it.
        complete = complete && rows.Run(vh, [&](float y1, float y2, float v) {
            quad(0, y1, xMin, y2, Vector2{outer.x, uvMin.y}, Vector2{uvMin.x, v});
            quad(xMax, y1, rect.width, y2, Vector2{uvMax.x, uvMin.y}, Vector2{outer.z, v});
            return true;
        });
        complete = complete && columns.Run(vh, [&](float x1, float x2, float u) {
            quad(x1, 0, x2, yMin, Vector2{uvMin.x, outer.y}, Vector2{u, uvMin.y});
            quad(x1, yMax, x2, rect.height, Vector2{uvMin.x, uvMax.y}, Vector2{u, outer.w});
            return true;
        });
        // The corners are not repeated, and they are added even if a run stopped early.
        quad(0, 0, xMin, yMin, Vector2{outer.x, outer.y}, Vector2{uvMin.x, uvMin.y});
        quad(xMax, 0, rect.width, yMin, Vector2{uvMax.x, outer.y}, Vector2{outer.z, uvMin.y});
        quad(0, yMax, xMin, rect.height, Vector2{outer.x, uvMax.y}, Vector2{uvMin.x, outer.w});
        quad(xMax, yMax, rect.width, rect.height, Vector2{uvMax.x, uvMax.y}, Vector2{outer.z, outer.w});
    }
    if (!complete && !m_TileLimitLogged)
    {
        // Keeps repeated mesh builds from logging the same warning again.
        m_TileLimitLogged = true;
        Debug::LogWarningWithContext(
            Str("The tiles of this image are too small for its rectangle; only part of it is tiled."), this);
    }
}

// ---- Filled mesh ----

void Image::SetQuadCorners(Vector4 v, Vector4 uv, float fx0, float fx1, float fy0, float fy1)
{
    // Writes the part of v between the given fractions and the same part of uv, so a cut-out piece
    // keeps its place in the picture. The radial code relies on the corner numbers: 0 bottom left,
    // 1 top left, 2 top right, 3 bottom right.
    Vector3* p = s_QuadPositions->Data();
    Vector3* t = s_QuadUVs->Data();
    const float px0 = Mathf::Lerp(v.x, v.z, fx0), px1 = Mathf::Lerp(v.x, v.z, fx1);
    const float py0 = Mathf::Lerp(v.y, v.w, fy0), py1 = Mathf::Lerp(v.y, v.w, fy1);
    const float tx0 = Mathf::Lerp(uv.x, uv.z, fx0), tx1 = Mathf::Lerp(uv.x, uv.z, fx1);
    const float ty0 = Mathf::Lerp(uv.y, uv.w, fy0), ty1 = Mathf::Lerp(uv.y, uv.w, fy1);
    p[0] = Vector3{px0, py0, 0};
    p[1] = Vector3{px0, py1, 0};
    p[2] = Vector3{px1, py1, 0};
    p[3] = Vector3{px1, py0, 0};
    t[0] = Vector3{tx0, ty0, 0};
    t[1] = Vector3{tx0, ty1, 0};
    t[2] = Vector3{tx1, ty1, 0};
    t[3] = Vector3{tx1, ty0, 0};
}

void Image::BuildFilledMesh(VertexHelper* vh, bool preserveAspect)
{
    // Clearing comes before the test, so an amount near zero leaves an empty mesh rather than
    // earlier vertices.
    vh->Clear();
    if (m_FillAmount < 0.001f)
        return;
    Vector4 v = GetDrawingRect(preserveAspect);
    Sprite* sprite = get_effectiveSprite();
    Vector4 uv = Alive(sprite) ? DataUtility::GetOuterUV(sprite) : Vector4{};
    const Color32 color = Color32::op_ImplicitFromColor(get_color());
    const float amount = m_FillAmount;

    // Shortens one axis and its texture coordinates by the same share, which crops the sprite
    // instead of squeezing it. With edges 0 and 200 and an amount of 0.25, origin 1 keeps 150 to
    // 200 and other origins keep 0 to 50.
    const auto cut = [&](float& low, float& high, float& tLow, float& tHigh) {
        if (m_FillOrigin == 1)
        {
            low = high - (high - low) * amount;
            tLow = tHigh - (tHigh - tLow) * amount;
        }
        else
        {
            high = low + (high - low) * amount;
            tHigh = tLow + (tHigh - tLow) * amount;
        }
    };
    if (m_FillMethod == FillMethod::Horizontal)
        cut(v.x, v.z, uv.x, uv.z);
    else if (m_FillMethod == FillMethod::Vertical)
        cut(v.y, v.w, uv.y, uv.w);
    SetQuadCorners(v, uv, 0, 1, 0, 1);

    const bool radial = m_FillMethod == FillMethod::Radial90 || m_FillMethod == FillMethod::Radial180 ||
                        m_FillMethod == FillMethod::Radial360;
    // A full radial fill needs no cut and falls through to the whole quad. Below that, Radial90
    // cuts the quad prepared above, while the other two overwrite the scratch arrays piece by
    // piece.
    if (amount < 1 && m_FillMethod != FillMethod::Horizontal && m_FillMethod != FillMethod::Vertical)
    {
        if (m_FillMethod == FillMethod::Radial90)
        {
            if (ApplyRadialCut(s_QuadPositions, s_QuadUVs, amount, m_FillClockwise, m_FillOrigin))
                AddQuad(vh, s_QuadPositions, color, s_QuadUVs);
        }
        else if (m_FillMethod == FillMethod::Radial180)
            AddRadial180(vh, v, uv, color);
        else if (radial)
            AddRadial360(vh, v, uv, color);
        return;
    }
    AddQuad(vh, s_QuadPositions, color, s_QuadUVs);
}

// Splits the quad into two halves that meet at the middle of one edge and cuts each around that
// point. Origins 0 and 2 pivot on the bottom and top edge, 1 and 3 on the left and right.
void Image::AddRadial180(VertexHelper* vh, Vector4 v, Vector4 uv, Color32 color)
{
    const int32_t origin = m_FillOrigin;
    // Swaps the halves for origins 2 and 3, so that side 0 is the half a clockwise fill covers
    // first: left, top, right and bottom for origins 0 to 3.
    const int32_t even = origin > 1 ? 1 : 0;
    for (int32_t side = 0; side < 2; ++side)
    {
        float fx0 = 0, fx1 = 1, fy0 = 0, fy1 = 1;
        if (origin == 0 || origin == 2)
        {
            fx0 = side == even ? 0 : 0.5f;
            fx1 = side == even ? 0.5f : 1;
        }
        else
        {
            fy0 = side == even ? 0.5f : 0;
            fy1 = side == even ? 1 : 0.5f;
        }
        SetQuadCorners(v, uv, fx0, fx1, fy0, fy1);
        // Each half takes one quarter turn. At 0.75 clockwise, side 0 gets 1.5, clamped to 1, and
        // side 1 gets 0.5. With origin 0 the pivot is corner 3 of the left half and corner 0 of
        // the right half, which are the same point.
        const float value = m_FillClockwise ? m_FillAmount * 2 - float(side) : m_FillAmount * 2 - float(1 - side);
        if (ApplyRadialCut(s_QuadPositions, s_QuadUVs, Mathf::Clamp01(value), m_FillClockwise, (side + origin + 3) % 4))
            AddQuad(vh, s_QuadPositions, color, s_QuadUVs);
    }
}

void Image::AddRadial360(VertexHelper* vh, Vector4 v, Vector4 uv, Color32 color)
{
    // The remainders keep the dividend's sign: a negative origin shifts every
    // quadrant's share instead of picking another start.
    const int32_t origin = m_FillOrigin;
    for (int32_t corner = 0; corner < 4; ++corner)
    {
        const bool left = corner < 2;
        const bool bottom = corner == 0 || corner == 3;
        // Corners run clockwise from the bottom left quadrant, in the numbering of SetQuadCorners.
        SetQuadCorners(v, uv, left ? 0 : 0.5f, left ? 0.5f : 1, bottom ? 0 : 0.5f, bottom ? 0.5f : 1);
        const int32_t k = (corner + origin) % 4;
        // At 0.625 clockwise from origin 0, the quadrants get 2.5, 1.5, 0.5 and -0.5, clamped to
        // 1, 1, 0.5 and 0, so the last is not drawn. Each pivots on the corner opposite its own
        // number, which is the centre of the image.
        const float value = m_FillClockwise ? m_FillAmount * 4 - float(k) : m_FillAmount * 4 - float(3 - k);
        if (ApplyRadialCut(s_QuadPositions, s_QuadUVs, Mathf::Clamp01(value), m_FillClockwise, (corner + 2) % 4))
            AddQuad(vh, s_QuadPositions, color, s_QuadUVs);
    }
}

// Cuts the quad in place to a wedge with its tip at the given corner, and returns false if there
// is nothing to draw. Callers pass the clockwise flag as invert.
bool Image::ApplyRadialCut(Array<Vector3>* positions, Array<Vector3>* uvs, float fill, bool invert, int32_t corner)
{
    if (fill < 0.001f)
        return false;
    // The two axes swap roles from one corner to the next, so corners 1 and 3 need the opposite
    // flag to turn the same way.
    if ((corner & 1) == 1)
        invert = !invert;
    // With invert set, a fill of 1 needs no shortcut: its angle becomes 0, and the cut leaves the
    // corners where they are.
    if (!invert && fill > 0.999f)
        return true;
    float angle = Mathf::Clamp01(fill);
    // An inverted wedge lies beyond the angle rather than below it, so a third filled is cut at
    // two thirds of the quarter turn.
    if (invert)
        angle = 1 - angle;
    angle *= 1.5707964f;
    const float c = Mathf::Cos(angle);
    const float s = Mathf::Sin(angle);
    // Both arrays get the same cut, so the texture stays in place on the shape.
    RadialCutArray(positions, c, s, invert, corner);
    RadialCutArray(uvs, c, s, invert, corner);
    return true;
}

void Image::RadialCutArray(Array<Vector3>* points, float c, float s, bool invert, int32_t corner)
{
    // A corner outside the four (an origin the setter let through) fails the
    // mesh population as any read past the array would.
    if (corner < 0 || corner > 3)
        Throw<System::IndexOutOfRangeException>("Index was outside the bounds of the array.");
    Vector3* xy = points->Data();
    // i0 is the tip and stays put, i2 is the opposite corner. Dividing the smaller of c and s by
    // the larger stretches the ray to the far edge: the larger becomes 1, and the smaller tells
    // how far along that edge the ray lands.
    const int32_t i0 = corner, i1 = (corner + 1) % 4, i2 = (corner + 2) % 4, i3 = (corner + 3) % 4;
    // From an odd corner the next one lies along x, from an even one along y, hence two mirrored
    // branches.
    if ((corner & 1) == 1)
    {
        if (s > c)
        {
            c /= s;
            s = 1;
            if (invert)
            {
                xy[i1].x = Mathf::Lerp(xy[i0].x, xy[i2].x, c);
                xy[i2].x = xy[i1].x;
            }
        }
        else if (c > s)
        {
            s /= c;
            c = 1;
            if (!invert)
            {
                xy[i2].y = Mathf::Lerp(xy[i0].y, xy[i2].y, s);
                xy[i3].y = xy[i2].y;
            }
        }
        else
            c = s = 1;
        if (!invert)
            xy[i3].x = Mathf::Lerp(xy[i0].x, xy[i2].x, c);
        else
            xy[i1].y = Mathf::Lerp(xy[i0].y, xy[i2].y, s);
        return;
    }
    if (c > s)
    {
        // On a unit quad with corner 0 and a third filled, c is 0.866 and s is 0.5, so s becomes
        // 0.577. Corners 1 and 2 drop to that height, and the last step moves corner 1 to x = 1.
        // The triangle (0, 0), (1, 0.577), (1, 0) is left.
        s /= c;
        c = 1;
        if (!invert)
        {
            xy[i1].y = Mathf::Lerp(xy[i0].y, xy[i2].y, s);
            xy[i2].y = xy[i1].y;
        }
    }
    else if (s > c)
    {
        c /= s;
        s = 1;
        if (invert)
        {
            xy[i2].x = Mathf::Lerp(xy[i0].x, xy[i2].x, c);
            xy[i3].x = xy[i2].x;
        }
    }
    else
        c = s = 1;
    // Reads the rescaled c and s, so it must follow the branches above.
    if (invert)
        xy[i3].y = Mathf::Lerp(xy[i0].y, xy[i2].y, s);
    else
        xy[i1].x = Mathf::Lerp(xy[i0].x, xy[i2].x, c);
}

// ---- Alpha hit test ----

bool Image::IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera)
{
    const float threshold = m_AlphaHitTestMinimumThreshold;
    // Zero or less accepts the hit without reading the texture; above 1 no alpha could reach the
    // threshold.
    if (threshold <= 0)
        return true;
    if (threshold > 1)
        return false;
    Sprite* sprite = get_effectiveSprite();
    if (!Alive(sprite))
        return true;
    Vector2 local{};
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(get_rectTransform(), screenPoint, eventCamera, local))
        return false;
    const Rect rect = GetPixelAdjustedRect();
    const Vector2 pivot = get_rectTransform()->get_pivot();
    // The local point counts from the pivot, and this makes it count from the bottom left corner.
    // With a width of 200 and a pivot of 0.5, -100 becomes 0.
    local.x += pivot.x * rect.width;
    local.y += pivot.y * rect.height;
    local = MapToSpritePixel(local, rect);
    const Rect tr = sprite->get_textureRect();
    Texture2D* texture = sprite->get_texture();
    // The sprite may fill just a part of its texture, so the point is placed within tr and then
    // divided by the size of the whole texture.
    const float u = Mathf::Lerp(tr.x, tr.x + tr.width, local.x / tr.width) / float(texture->get_width());
    const float v = Mathf::Lerp(tr.y, tr.y + tr.height, local.y / tr.height) / float(texture->get_height());
    try
    {
        return texture->GetPixelBilinear(u, v).a >= threshold;
    }
    catch (const Ri2VarExceptionWrapper& error)
    {
        // Engine exceptions are logged and the hit is accepted; other exceptions go on to the
        // caller.
        if (As<RovedException>(error.GetException()) == nullptr)
            throw;
        Debug::LogErrorWithContext(Str("Using the alpha hit test needs a readable texture: " +
                                       Utf8(error.GetException()->get_Message()) +
                                       " The hit is accepted without the test."),
                                   this);
        return true;
    }
}

Vector2 Image::MapToSpritePixel(Vector2 local, Rect rect)
{
    Sprite* sprite = get_effectiveSprite();
    const Rect spriteRect = sprite->get_rect();
    // These types stretch the whole sprite, so one scale per axis is enough.
    if (m_Type == Type::Simple || m_Type == Type::Filled)
        return Vector2{local.x * spriteRect.width / rect.width, local.y * spriteRect.height / rect.height};
    const Vector4 border = sprite->get_border();
    const Vector4 adjusted = FitBordersToRect(Scaled(border, get_pixelsPerUnit()), rect);
    for (int32_t i = 0; i < 2; ++i)
    {
        const float size = Size(rect, i);
        const float spriteSize = Size(spriteRect, i);
        float& value = Axis(local, i);
        const float low = Axis(adjusted, i), high = Axis(adjusted, i + 2);
        const float borderLow = Axis(border, i), borderHigh = Axis(border, i + 2);
        // The low border counts from the same edge in both spaces, so the value stays as it is.
        if (value <= low)
            continue;
        // Take a rectangle 200 wide, a sprite 64 wide and borders of 8. In the high border, 196
        // becomes 60, again 4 from the edge. In the middle, 100 becomes 32 when sliced, halfway
        // between the borders, and 52 when tiled, as 92 leaves 44 after a tile of 48.
        if (size - value <= high)
            value -= size - spriteSize;
        else if (m_Type == Type::Sliced)
            value = Mathf::Lerp(borderLow, spriteSize - borderHigh, Mathf::InverseLerp(low, size - high, value));
        else
            value = Mathf::Repeat(value - low, spriteSize - borderLow - borderHigh) + borderLow;
    }
    return local;
}

void Image::Describe(ClassBuilder<Image>& c)
{
    using Self = Image;
    // Each Attribute call belongs to the member named just before it, so new members must not be
    // put between the two. The former name on m_Sprite lets data saved as m_Frame still load.
    // Fields marked kFieldNotSerialized are not saved with the component.
    c.Name("RovedEngine.UI", "Image")
        .ClassAttribute<ComponentMenuAttribute>("UI/Image", 11)
        .Parent<MaskableGraphic>()
        .Implements<ISerializationCallbackReceiver>()
        .Implements<ILayoutElement>()
        .Implements<IRaycastLocationFilter>()
        .RI2VAR_FIELD(m_Sprite, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("m_Frame")
        .RI2VAR_FIELD(m_OverrideSprite, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Type, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_PreserveAspect, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_FillCenter, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_FillMethod, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_FillAmount, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_FillClockwise, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_FillOrigin, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_AlphaHitTestMinimumThreshold, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_TileLimitLogged, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_STATIC_FIELD(s_SlicePositions, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_SliceUVs, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_QuadPositions, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_QuadUVs, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_Etc1DefaultMaterial, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_sprite)
        .RI2VAR_METHOD(set_sprite)
        .RI2VAR_METHOD(get_overrideSprite)
        .RI2VAR_METHOD(set_overrideSprite)
        .RI2VAR_METHOD(get_type)
        .RI2VAR_METHOD(set_type)
        .RI2VAR_METHOD(get_preserveAspect)
        .RI2VAR_METHOD(set_preserveAspect)
        .RI2VAR_METHOD(get_fillCenter)
        .RI2VAR_METHOD(set_fillCenter)
        .RI2VAR_METHOD(get_fillMethod)
        .RI2VAR_METHOD(set_fillMethod)
        .RI2VAR_METHOD(get_fillAmount)
        .RI2VAR_METHOD(set_fillAmount)
        .RI2VAR_METHOD(get_fillClockwise)
        .RI2VAR_METHOD(set_fillClockwise)
        .RI2VAR_METHOD(get_fillOrigin)
        .RI2VAR_METHOD(set_fillOrigin)
        .RI2VAR_METHOD(get_alphaHitTestMinimumThreshold)
        .RI2VAR_METHOD(set_alphaHitTestMinimumThreshold)
        .RI2VAR_METHOD(get_eventAlphaThreshold)
        .Attribute<System::ObsoleteAttribute>("eventAlphaThreshold has been deprecated. Use eventMinimumAlphaThreshold "
                                              "instead (RovedUpgradable) -> alphaHitTestMinimumThreshold")
        .RI2VAR_METHOD(set_eventAlphaThreshold)
        .Attribute<System::ObsoleteAttribute>("eventAlphaThreshold has been deprecated. Use eventMinimumAlphaThreshold "
                                              "instead (RovedUpgradable) -> alphaHitTestMinimumThreshold")
        .RI2VAR_METHOD(get_defaultEtc1Material)
        .RI2VAR_METHOD(get_effectiveSprite, kMethodPrivate)
        .RI2VAR_METHOD(get_hasBorder)
        .RI2VAR_METHOD(get_pixelsPerUnit)
        .RI2VAR_OVERRIDE(get_mainTexture)
        .RI2VAR_OVERRIDE(get_material)
        .RI2VAR_OVERRIDE(UpdateMaterial, kMethodFamily)
        .Override<Overload<Self, void(VertexHelper*)>(&Self::OnPopulateMesh)>("OnPopulateMesh", kMethodFamily)
        .RI2VAR_OVERRIDE(SetNativeSize)
        .RI2VAR_VIRTUAL(CalculateLayoutInputHorizontal)
        .RI2VAR_VIRTUAL(CalculateLayoutInputVertical)
        .RI2VAR_VIRTUAL(get_minWidth)
        .RI2VAR_VIRTUAL(get_preferredWidth)
        .RI2VAR_VIRTUAL(get_flexibleWidth)
        .RI2VAR_VIRTUAL(get_minHeight)
        .RI2VAR_VIRTUAL(get_preferredHeight)
        .RI2VAR_VIRTUAL(get_flexibleHeight)
        .RI2VAR_VIRTUAL(get_layoutPriority)
        .RI2VAR_VIRTUAL(OnBeforeSerialize)
        .RI2VAR_VIRTUAL(OnAfterDeserialize)
        .RI2VAR_VIRTUAL(IsRaycastLocationValid)
        .RI2VAR_METHOD(MapToSpritePixel)
        .RI2VAR_METHOD(ApplyRadialCut)
        .RI2VAR_METHOD(RadialCutArray)
        .RI2VAR_METHOD(FitBordersToRect);
}
} // namespace RovedEngine::UI
