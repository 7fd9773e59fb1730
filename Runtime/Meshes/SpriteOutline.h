#pragma once

// Outlines of the opaque pixels of a sprite's texture region: traced on the
// pixel-corner grid, straightened, simplified to a requested detail and either
// handed out as paths or triangulated into the sprite's tight mesh.

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/DynamicBitset.h"
#include "Runtime/Utilities/Math/Color.h"

#include <cstdint>
#include <vector>

struct SpriteVertex;

struct OutlinePoint
{
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const OutlinePoint&) const = default;
};

// A set bit per corner (or per pixel while it is built); bit x + y * width.
class OutlineMask
{
public:
    // Corners of the pixels whose alpha is above the tolerance, after growing the
    // solid region by the extrude distance (4-neighbour steps).
    void Build(const ColorRGBA8* pixels, int32_t width, int32_t height, uint8_t tolerance, int32_t extrude);

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    bool Get(int32_t x, int32_t y) const
    {
        if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
            return false;
        return m_Bits.Test(size_t(x) + size_t(y) * size_t(m_Width));
    }
    void Set(int32_t x, int32_t y, bool value);
    void Toggle(int32_t x, int32_t y);
    // The first set bit in bit order; false when none is set. Tracing never sets
    // a bit before the last one found, so the search resumes where it stopped.
    bool FindFirstSet(int32_t& x, int32_t& y);

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    DynamicBitset m_Bits{kMemDefault};
    size_t m_ScanStart = 0;
};

struct OutlineVertex
{
    float x = 0.0f, y = 0.0f;
    float normalX = 0.0f, normalY = 0.0f;
    int32_t side = 1;
    float accumulatedCost = 0.0f;
    float cost = -1.0f;     // -1: may not be removed
    float extrusion = 0.0f; // how far the neighbours move when this one goes
};

class OutlineContour
{
public:
    static constexpr int32_t kOuter = '+';
    static constexpr int32_t kHole = '-';

    OutlineContour(const std::vector<OutlinePoint>& points, int32_t width, int32_t height, int32_t kind, float area,
                   float normalOffset);

    // Reduces the contour by the fraction 'detail' of its vertices (at least one
    // removal is tried), then clips an outer contour to its bounds.
    void Simplify(float detail);
    void Snap();

    const std::vector<OutlineVertex>& GetVertices() const { return m_Vertices; }
    std::vector<OutlineVertex>& GetVertices() { return m_Vertices; }
    int32_t GetKind() const { return m_Kind; }
    float GetArea() const { return m_Area; }
    float GetMinX() const { return m_MinX; }
    float GetMinY() const { return m_MinY; }
    float GetMaxX() const { return m_MaxX; }
    float GetMaxY() const { return m_MaxY; }

    // ---- Simplification steps, public for their tests ----
    void ComputeNormal(int32_t i);
    void ComputeSide(int32_t i);
    void ComputeFillCost(int32_t i);
    void ComputeExtrudeCost(int32_t i);
    bool RemoveCheapestVertex();
    bool SegmentCrossesContour(const OutlinePoint& a, const OutlinePoint& b) const;
    void ClipToBounds();

private:
    void Straighten(float normalOffset);
    void ComputeBounds();
    int32_t Wrap(int32_t i) const
    {
        const int32_t n = int32_t(m_Vertices.size());
        return ((i % n) + n) % n;
    }

    std::vector<OutlineVertex> m_Vertices;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Kind = kOuter;
    float m_Area = 0.0f;
    float m_MinX = 0.0f, m_MinY = 0.0f, m_MaxX = 0.0f, m_MaxY = 0.0f;
    std::vector<OutlineVertex> m_SavedVertices;
    std::vector<int32_t> m_DirtyIndices;
};

class SpriteOutlineBuilder
{
public:
    // detail: the fraction of vertices to remove, or negative for automatic.
    void BuildContours(const ColorRGBA8* pixels, int32_t width, int32_t height, uint8_t alphaTolerance,
                       bool keepHoles, int32_t extrude, float detail, float normalOffset);
    // Triangles of the contours (nonzero winding); false when there is no contour
    // or the mesh needs more vertices than 16-bit indices reach.
    bool Tessellate(std::vector<Vector2f>& vertices, std::vector<uint16_t>& indices,
                    bool* tooManyVertices = nullptr) const;

    const std::vector<OutlineContour>& GetContours() const { return m_Contours; }

private:
    bool TraceNextContour(std::vector<OutlinePoint>& contour, int32_t& kind, float& area);

    std::vector<OutlineContour> m_Contours;
    OutlineMask m_Reference;
    OutlineMask m_Work;
};

// The contour's points without those lying on the segment of their neighbours.
std::vector<OutlinePoint> RemoveDegenerateVertices(const std::vector<OutlineVertex>& vertices);

// The loops of edges used by one triangle only, chained, as one path.
void ExtractMeshOutline(const uint16_t* indices, size_t indexCount, const SpriteVertex* vertices, size_t vertexCount,
                        dynamic_array<Vector2f>& path);

enum class SpriteOutlineResult
{
    kDone,
    kNoTexture,        // missing texture or rectangle outside it: nothing written
    kUnreadable,       // logged
    kTooManyVertices,  // logged; the mesh outputs were left alone
};

// The whole pixels a sprite rectangle covers: columns x0..x1-1, rows y0..y1-1.
struct TexturePixelRect
{
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int32_t GetWidth() const { return x1 - x0; }
    int32_t GetHeight() const { return y1 - y0; }
};
// The rectangle widened to whole pixels and cut back to the texture; a packed
// rectangle may reach one pixel past it by rounding. False (out untouched) for a
// rectangle starting before the texture, ending further past it, inside out or
// not finite.
bool ClampRectToTexture(const Rectf& rect, int32_t textureWidth, int32_t textureHeight, TexturePixelRect& out);

// Paths in pixels relative to the pivot; mesh vertices in world units. Every
// output may be null. detail in [0, 1] keeps that fraction of vertices; negative
// is automatic.
struct SpriteOutlineOutputs
{
    std::vector<dynamic_array<Vector2f>>* paths = nullptr;
    dynamic_array<SpriteVertex>* vertices = nullptr;
    dynamic_array<uint16_t>* indices = nullptr;
    Rectf* bounds = nullptr;
    Vector4f* uvTransform = nullptr;
};
SpriteOutlineResult GenerateSpriteOutlineAndMesh(int32_t textureInstanceID, const Rectf& rect,
                                                 const Vector2f& pivotOffset, float alphaTolerance, bool keepHoles,
                                                 uint32_t extrude, float pixelsToUnits, float detail,
                                                 const SpriteOutlineOutputs& outputs);
