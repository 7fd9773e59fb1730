/*
 * Turns the alpha of a texture region into polygon outlines, a triangle mesh and bounds.
 * OutlineMask marks the corners of solid pixels; SpriteOutlineBuilder traces one contour at a time
 * from a work copy of it, erasing each so that holes, and islands inside them, surface in turn.
 * OutlineContour straightens a traced staircase and pushes it outward before it is simplified and
 * snapped to whole pixels. GenerateSpriteOutlineAndMesh drives these steps, and BuildContours must
 * run before Tessellate, which reads the stored contours. ExtractMeshOutline goes the other way
 * and recovers the border of a finished mesh.
 */
#include "Runtime/Meshes/SpriteOutline.h"
#include "Runtime/Meshes/Polygon2D.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Meshes/PolygonTessellation.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Textures/Texture2D.h"


#include <algorithm>
#include <cmath>
#include <cstring>
#include <array>
#include <deque>
#include <unordered_map>

namespace spriteoutline_detail
{
// The eight neighbour directions in tracing order.
constexpr int32_t kDirectionX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// Neighbouring indices are 45 degrees apart and opposite ones differ by 4, so code can turn by
// adding and masking with 7. Even indices are straight steps, odd ones diagonals.
constexpr int32_t kDirectionY[8] = {0, -1, -1, -1, 0, 1, 1, 1};
// Indices are 16-bit: 65535 vertices use 0 to 65534, which all fit.
constexpr uint16_t kMaxTightMeshVertices = 65535;
constexpr float kAutomaticDetailScale = 0.00040690103f;

int32_t DirectionOf(int32_t dx, int32_t dy)
{
    for (int32_t d = 0; d < 8; ++d)
        if (kDirectionX[d] == dx && kDirectionY[d] == dy)
            return d;
    return -1;
}

struct GridPoint
{
    int32_t x = 0, y = 0;
    bool operator==(const GridPoint&) const = default;
};

// Follows the border by turning round current, starting one direction past the point it came from.
// That point is itself tried last, at step 8, so a line one corner wide is walked back along its
// own length. Arriving from the left, toPrevious is 0 and the order is 1 to 7, then 0. False means
// current has no set neighbour.
bool NextContourPoint(const OutlineMask& mask, const GridPoint& previous, const GridPoint& current, GridPoint& next)
{
    const int32_t toPrevious = DirectionOf(previous.x - current.x, previous.y - current.y);
    for (int32_t step = 1; step <= 8; ++step)
    {
        const int32_t d = (toPrevious + step) & 7;
        const GridPoint candidate{current.x + kDirectionX[d], current.y + kDirectionY[d]};
        if (mask.Get(candidate.x, candidate.y))
        {
            next = candidate;
            return true;
        }
    }
    return false;
}

// Toggles the work mask inside the contour, row by row from the start point's
// column, so that the traced region vanishes and its holes appear.
void EraseContour(const std::vector<GridPoint>& contour, OutlineMask& mask)
{
    if (contour.empty())
        return;
    // Each row toggles the columns between this reference and the contour, in half-open ranges.
    // Where two borders cross a row, the part common to both ranges flips twice and is unchanged,
    // so what stays flipped is the span between them.
    const int32_t ref = contour.front().x;
    int32_t previousY = contour.back().y;
    const auto toggleRow = [&](int32_t y, int32_t x) {
        for (int32_t column = std::min(ref, x); column < std::max(ref, x); ++column)
            mask.Toggle(column, y);
    };
    size_t i = 0;
    while (i < contour.size())
    {
        int32_t cx = contour[i].x;
        const int32_t cy = contour[i].y;
        size_t j = i + 1;
        for (; j < contour.size() && contour[j].y == cy; ++j)
        {
            const int32_t x = contour[j].x;
            // A run of points in one row counts as one crossing, at its largest x when the walk
            // came from a smaller y and at its smallest when it came from a larger one.
            if ((x > cx && previousY < cy) || (x < cx && previousY > cy))
                cx = x;
        }
        toggleRow(cy, cx);
        // When the walk returns to the row it came from, this row is a turning point and not a
        // crossing, so the second toggle cancels the first.
        if (j < contour.size() && previousY != cy && contour[j].y == previousY)
            toggleRow(cy, cx);
        previousY = cy;
        i = j;
    }
    // The half-open ranges can leave border points set; uncleared, they would be found as new
    // contours.
    for (const GridPoint& point : contour)
        mask.Set(point.x, point.y, false);
}

// The L1 distance of every pixel to the nearest solid one (solid: 0).
std::vector<int32_t> ComputeDistanceField(const std::vector<uint8_t>& solid, int32_t width, int32_t height)
{
    std::vector<int32_t> distance(solid.size());
    // The start value width + height exceeds the largest distance within the image, so a real one
    // replaces it. In a row of four with the second pixel solid, the start is 5, 0, 5, 5; the
    // first pass, from above and left, gives 5, 0, 1, 2, and the second, from below and right, 1,
    // 0, 1, 2.
    for (size_t i = 0; i < solid.size(); ++i)
        distance[i] = solid[i] ? 0 : width + height;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            int32_t& d = distance[size_t(y) * width + x];
            if (y > 0)
                d = std::min(d, distance[size_t(y - 1) * width + x] + 1);
            if (x > 0)
                d = std::min(d, distance[size_t(y) * width + x - 1] + 1);
        }
    for (int32_t y = height - 1; y >= 0; --y)
        for (int32_t x = width - 1; x >= 0; --x)
        {
            int32_t& d = distance[size_t(y) * width + x];
            if (y + 1 < height)
                d = std::min(d, distance[size_t(y + 1) * width + x] + 1);
            if (x + 1 < width)
                d = std::min(d, distance[size_t(y) * width + x + 1] + 1);
        }
    return distance;
}

// Measures to the nearest point of the segment, not of its endless line: from (0, 0) to (4, 0),
// the point (6, 0) has t 1.5, clamped to 1, and distance 2. A segment of zero length uses t 0 and
// gives the distance to a.
float DistanceToSegment(const OutlinePoint& p, const OutlinePoint& a, const OutlinePoint& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float lengthSquared = dx * dx + dy * dy;
    float t = lengthSquared > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

// Kept points of the span s..e (indices into the cyclic point list, e > s),
// splitting where a point strays more than half a step from the line.
void SubdivideSpan(const std::vector<OutlinePoint>& points, size_t s, size_t e, std::vector<OutlinePoint>& kept)
{
    const size_t n = points.size();
    // An explicit stack takes the place of recursion. A finished piece adds just its end point, so
    // neighbouring spans do not repeat the point they share.
    std::vector<std::pair<size_t, size_t>> pending{{s, e}};
    while (!pending.empty())
    {
        const auto [from, to] = pending.back();
        pending.pop_back();
        if (to > from + 1)
        {
            const OutlinePoint& a = points[from % n];
            const OutlinePoint& b = points[to % n];
            const float dx = b.x - a.x, dy = b.y - a.y;
            size_t split = from + 1;
            float largest = -1.0f;
            for (size_t k = from + 1; k <= to; ++k)
            {
                const OutlinePoint& p = points[k % n];
                const float deviation = std::fabs(dy * (p.x - a.x) - dx * (p.y - a.y));
                if (deviation > largest)
                {
                    largest = deviation;
                    split = k;
                }
            }
            // The deviation is a cross product; divided by the longer axis it is the offset along
            // the shorter one. With a (0, 0), b (10, 4) and p (5, 4) it is |20 - 40| = 20, above
            // 10 / 2, so the span splits at p, two steps off the line.
            if (largest > std::max(std::fabs(dx), std::fabs(dy)) / 2.0f && split != to)
            {
                // The later half goes on the stack first, so that the earlier one is taken next
                // and kept stays in contour order.
                pending.push_back({split, to});
                pending.push_back({from, split});
                continue;
            }
        }
        kept.push_back(points[to % n]);
    }
}
} // namespace spriteoutline_detail

using namespace spriteoutline_detail;

// ---- Masks ----

void OutlineMask::Set(int32_t x, int32_t y, bool value)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    m_Bits.Set(size_t(x) + size_t(y) * size_t(m_Width), value);
}

void OutlineMask::Toggle(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    m_Bits.Flip(size_t(x) + size_t(y) * size_t(m_Width));
}

bool OutlineMask::FindFirstSet(int32_t& x, int32_t& y)
{
    size_t bit = 0;
    if (!m_Bits.FindFirstSet(m_ScanStart, bit))
        return false;
    // The next search starts at this 32-bit word. That holds as long as no bit before the found
    // one is set later, which EraseContour respects: the contour starts at the first set bit, so
    // its region lies at or after it in row order.
    m_ScanStart = bit >> 5;
    x = int32_t(bit % size_t(m_Width));
    y = int32_t(bit / size_t(m_Width));
    return true;
}

// Marks pixel corners, not pixels, so the mask is one wider and higher than the image and an
// outline encloses whole pixels. A lone solid pixel sets a 2 by 2 block. Solid pixels 0 and 2 of a
// row set corners 0 to 3, so a gap one pixel wide closes.
void OutlineMask::Build(const ColorRGBA8* pixels, int32_t width, int32_t height, uint8_t tolerance, int32_t extrude)
{
    std::vector<uint8_t> solid(size_t(width) * size_t(height));
    for (size_t i = 0; i < solid.size(); ++i)
        solid[i] = pixels[i].a > tolerance;
    if (extrude > 0)
    {
        const std::vector<int32_t> distance = ComputeDistanceField(solid, width, height);
        for (size_t i = 0; i < solid.size(); ++i)
            solid[i] = distance[i] <= extrude;
    }
    m_Width = width + 1;
    m_Height = height + 1;
    m_Bits.Reset(size_t(m_Width) * size_t(m_Height));
    // A mask can be built again, and an old scan position would skip its first rows.
    m_ScanStart = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (solid[size_t(y) * width + x])
            {
                Set(x, y, true);
                Set(x + 1, y + 1, true);
                Set(x, y + 1, true);
                Set(x + 1, y, true);
            }
}

// ---- Contours ----

OutlineContour::OutlineContour(const std::vector<OutlinePoint>& points, int32_t width, int32_t height, int32_t kind,
                               float area, float normalOffset)
    : m_Width(width), m_Height(height), m_Kind(kind), m_Area(area)
{
    m_Vertices.reserve(points.size());
    for (const OutlinePoint& point : points)
    {
        OutlineVertex vertex;
        vertex.x = point.x;
        vertex.y = point.y;
        m_Vertices.push_back(vertex);
    }
    // The bounds and the saved copy are taken after straightening, so both describe the points
    // already moved outward.
    Straighten(normalOffset);
    ComputeBounds();
    m_SavedVertices = m_Vertices;
}

// Keeps the corners where the traced staircase changes course and the points
// needed to stay within half a pixel of it, then moves every point out along
// its normal.
void OutlineContour::Straighten(float normalOffset)
{
    const size_t n = m_Vertices.size();
    if (n < 3)
        return;
    std::vector<OutlinePoint> points(n);
    for (size_t i = 0; i < n; ++i)
        points[i] = {m_Vertices[i].x, m_Vertices[i].y};

    std::vector<size_t> corners{0};
    bool inRun = false;
    int32_t runStart = 0;
    uint32_t used = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const OutlinePoint& a = points[i];
        const OutlinePoint& b = points[(i + 1) % n];
        const int32_t dx = int32_t(b.x - a.x), dy = int32_t(b.y - a.y);
        if (dx == 0 && dy == 0)
            continue;
        const int32_t direction = DirectionOf(std::clamp(dx, -1, 1), std::clamp(dy, -1, 1));
        if (!inRun)
        {
            inRun = true;
            runStart = direction;
            used = 1u << direction;
            continue;
        }
        // A straight line drawn on a grid uses at most two neighbouring directions. A run
        // therefore lasts while its steps stay within one turn of the first and no third direction
        // appears: 4, 4, 5, 4 is one run, and a following 6 ends it at that step's first point.
        const bool near = direction == runStart || direction == ((runStart + 1) & 7) || direction == ((runStart + 7) & 7);
        const uint32_t withThis = used | (1u << direction);
        if (near && __builtin_popcount(withThis) < 3)
        {
            used = withThis;
            continue;
        }
        if (i != 0)
            corners.push_back(i);
        inRun = false;
    }

    std::vector<OutlinePoint> kept;
    for (size_t c = 0; c < corners.size(); ++c)
    {
        const size_t from = corners[c];
        // The last span closes the loop. With n 10 and corners 0, 4 and 7, the spans are 0 to 4, 4
        // to 7 and 7 to 10; index 10 wraps to point 0, which is thus kept last.
        const size_t to = c + 1 < corners.size() ? corners[c + 1] : corners.front() + n;
        SubdivideSpan(points, from, to, kept);
    }
    m_Vertices.clear();
    for (const OutlinePoint& point : kept)
    {
        OutlineVertex vertex;
        vertex.x = point.x;
        vertex.y = point.y;
        m_Vertices.push_back(vertex);
    }
    // All normals are computed before a point moves, since each depends on the positions of both
    // neighbours.
    for (size_t i = 0; i < m_Vertices.size(); ++i)
        ComputeNormal(int32_t(i));
    for (OutlineVertex& vertex : m_Vertices)
    {
        vertex.x += vertex.normalX * normalOffset;
        vertex.y += vertex.normalY * normalOffset;
    }
}

void OutlineContour::ComputeBounds()
{
    if (m_Vertices.empty())
        return;
    m_MinX = m_MaxX = m_Vertices[0].x;
    m_MinY = m_MaxY = m_Vertices[0].y;
    for (const OutlineVertex& v : m_Vertices)
    {
        m_MinX = std::min(m_MinX, v.x);
        m_MaxX = std::max(m_MaxX, v.x);
        m_MinY = std::min(m_MinY, v.y);
        m_MaxY = std::max(m_MaxY, v.y);
    }
    m_MinX = std::clamp(m_MinX, 0.0f, float(m_Width));
    m_MaxX = std::clamp(m_MaxX, 0.0f, float(m_Width));
    m_MinY = std::clamp(m_MinY, 0.0f, float(m_Height));
    m_MaxY = std::clamp(m_MaxY, 0.0f, float(m_Height));
}

// Averages the unit normals of the two edges that meet at i. Outer contours and holes arrive from
// TraceNextContour running opposite ways, so both get normals that point away from the solid side.
// For (3, 3), (3, 2), (4, 2) on an outer contour the edges give (-1, 0) and (0, -1), hence about
// (-0.71, -0.71). Edges that double back cancel to a zero normal, which leaves the point in place.
void OutlineContour::ComputeNormal(int32_t i)
{
    if (m_Vertices.size() < 3)
        return;
    const OutlineVertex& prev = m_Vertices[Wrap(i - 1)];
    const OutlineVertex& next = m_Vertices[Wrap(i + 1)];
    OutlineVertex& cur = m_Vertices[Wrap(i)];
    const auto turned = [](float ax, float ay, float bx, float by) {
        const float nx = -(ay - by), ny = ax - bx;
        const float length = std::sqrt(nx * nx + ny * ny);
        return length <= 1e-5f ? Vector2f{} : Vector2f{nx / length, ny / length};
    };
    const Vector2f sum = turned(prev.x, prev.y, cur.x, cur.y) + turned(cur.x, cur.y, next.x, next.y);
    const float length = std::sqrt(sum.x * sum.x + sum.y * sum.y);
    cur.normalX = length <= 1e-5f ? 0.0f : sum.x / length;
    cur.normalY = length <= 1e-5f ? 0.0f : sum.y / length;
}

void OutlineContour::Snap()
{
    for (OutlineVertex& v : m_Vertices)
    {
        v.x = std::floor(v.x + 0.5f);
        v.y = std::floor(v.y + 0.5f);
    }
}

// Drops points that lie on the segment between their neighbours, duplicates included. The tip of a
// spike stays, because its distance is measured to the segment's end.
std::vector<OutlinePoint> RemoveDegenerateVertices(const std::vector<OutlineVertex>& vertices)
{
    constexpr float kOnSegment = 1e-4f;
    std::vector<OutlinePoint> points;
    points.reserve(vertices.size());
    for (const OutlineVertex& v : vertices)
        points.push_back({v.x, v.y});
    size_t i = 1;
    while (points.size() >= 3 && i + 1 < points.size())
    {
        if (DistanceToSegment(points[i], points[i - 1], points[i + 1]) <= kOnSegment)
        {
            points.erase(points.begin() + std::ptrdiff_t(i));
            // Removing a point changes the segment its predecessor is judged by, so that one is
            // tested again.
            i = std::max<size_t>(1, i - 1);
        }
        else
            ++i;
    }
    if (points.size() >= 3 && DistanceToSegment(points.front(), points.back(), points[1]) <= kOnSegment)
        points.erase(points.begin());
    if (points.size() >= 3 &&
        DistanceToSegment(points.back(), points[points.size() - 2], points.front()) <= kOnSegment)
        points.pop_back();
    return points;
}

// ---- Builder ----

bool SpriteOutlineBuilder::TraceNextContour(std::vector<OutlinePoint>& contour, int32_t& kind, float& area)
{
    std::vector<GridPoint> points;
    for (;;)
    {
        GridPoint start;
        if (!m_Work.FindFirstSet(start.x, start.y))
            return false;
        // Holes show as set bits in the work mask once their surroundings are erased, so the
        // untouched reference decides: set there means solid, clear means a hole.
        kind = m_Reference.Get(start.x, start.y) ? OutlineContour::kOuter : OutlineContour::kHole;
        points.clear();
        double traced = 0.0;
        GridPoint previous{start.x - 1, start.y};
        GridPoint current = start;
        // A boundary visits each corner at most a few times; the cap only guards
        // against a walk that never comes home.
        const size_t limit = 8 * size_t(m_Work.GetWidth()) * size_t(m_Work.GetHeight()) + 8;
        while (points.size() < limit)
        {
            points.push_back(current);
            GridPoint next;
            if (!NextContourPoint(m_Work, previous, current, next))
                break;
            traced += (double(current.x) * next.y - double(current.y) * next.x) / 2.0;
            if (next == start)
                break;
            previous = current;
            current = next;
        }
        // Erasing comes before the size test, or a contour too small to keep would be found again
        // without end.
        EraseContour(points, m_Work);
        // Contours of less than four square pixels are dropped: a row of three pixels encloses 3
        // and goes, a 2 by 2 block encloses 4 and stays.
        if (std::fabs(traced) < 4.0)
            continue;
        // Outer contours end up with positive signed area and holes with negative, which
        // ComputeNormal and the non-zero winding rule in Tessellate depend on.
        if ((kind == OutlineContour::kOuter && traced < 0) || (kind == OutlineContour::kHole && traced > 0))
            std::reverse(points.begin(), points.end());
        area = float(std::fabs(traced));
        contour.clear();
        for (const GridPoint& p : points)
            contour.push_back({float(p.x), float(p.y)});
        return true;
    }
}

void SpriteOutlineBuilder::BuildContours(const ColorRGBA8* pixels, int32_t width, int32_t height,
                                         uint8_t alphaTolerance, bool keepHoles, int32_t extrude, float detail,
                                         float normalOffset)
{
    m_Contours.clear();
    m_Reference.Build(pixels, width, height, alphaTolerance, extrude);
    m_Work = m_Reference;

    const bool automatic = detail < 0.0f;
    const float smallHole = float(width) * float(height) / 4.0f;
    float netArea = 0.0f;
    std::vector<OutlinePoint> points;
    int32_t kind = 0;
    float area = 0.0f;
    while (TraceNextContour(points, kind, area))
    {
        // A skipped hole has already been erased from the work mask, so it ends up filled, and its
        // area is not taken from netArea. In automatic mode on a 64 by 64 region, holes under 1024
        // are skipped.
        if (kind == OutlineContour::kHole && (!keepHoles || (automatic && area < smallHole)))
            continue;
        m_Contours.emplace_back(points, width, height, kind, area, normalOffset);
        netArea += kind == OutlineContour::kOuter ? area : -area;
    }

    if (automatic)
    {
        // A polygon of v points splits into v - 2 triangles, so share is roughly a triangle count,
        // with a flat 2 for a hole. More area per triangle lowers the detail value: a net area of
        // 1000 over a share of 10 gives about 0.96.
        float share = 0.0f;
        for (const OutlineContour& contour : m_Contours)
            share += contour.GetKind() == OutlineContour::kHole ? 2.0f : float(contour.GetVertices().size()) - 2.0f;
        detail = std::clamp(1.0f - kAutomaticDetailScale * netArea / share, 0.0f, 1.0f);
        // With no contours the division is 0 / 0. The clamp passes the NaN through, and the
        // negated comparison catches it where a plain test for less than zero would not.
        if (!(detail >= 0.0f)) // no contour, or nothing to share the area with
            detail = 0.0f;
    }
    for (OutlineContour& contour : m_Contours)
    {
        contour.Simplify(detail);
        contour.Snap();
    }
}

// ---- Triangulation ----
namespace spriteoutline_detail
{
// Output vertices within 1e-5 of each other are one; buckets of that size with
// their neighbours find the first such vertex without a search of the whole list.
class VertexWelder
{
public:
    // Holds a reference, so the list must outlive the welder. Vertices already in the list are in
    // no bucket and would not be matched, so it has to start empty.
    explicit VertexWelder(std::vector<Vector2f>& vertices) : m_Vertices(vertices) {}

    // The index of the vertex; -1 when a new one would pass the index range.
    int32_t IndexOf(const Vector2f& v)
    {
        const int64_t cx = Cell(v.x), cy = Cell(v.y);
        int32_t found = -1;
        for (int64_t ox = -1; ox <= 1; ++ox)
            for (int64_t oy = -1; oy <= 1; ++oy)
            {
                // Values at most 1e-5 apart fall into the same or adjoining cells, so this 3 by 3
                // block holds the candidates.
                auto it = m_Buckets.find(Key(cx + ox, cy + oy));
                if (it == m_Buckets.end())
                    continue;
                for (int32_t index : it->second)
                {
                    const Vector2f& w = m_Vertices[size_t(index)];
                    if (std::fabs(w.x - v.x) <= 1e-5f && std::fabs(w.y - v.y) <= 1e-5f &&
                        (found < 0 || index < found))
                        found = index;
                }
            }
        if (found >= 0)
            return found;
        if (m_Vertices.size() >= kMaxTightMeshVertices)
            return -1;
        m_Vertices.push_back(v);
        const int32_t index = int32_t(m_Vertices.size() - 1);
        m_Buckets[Key(cx, cy)].push_back(index);
        return index;
    }

private:
    static int64_t Cell(float value) { return int64_t(std::floor(double(value) / 1e-5)); }
    static uint64_t Key(int64_t x, int64_t y) { return uint64_t(x) * 0x9E3779B97F4A7C15ull ^ uint64_t(y); }

    std::vector<Vector2f>& m_Vertices;
    std::unordered_map<uint64_t, std::vector<int32_t>> m_Buckets;
};
} // namespace spriteoutline_detail

bool SpriteOutlineBuilder::Tessellate(std::vector<Vector2f>& vertices, std::vector<uint16_t>& indices,
                                      bool* tooManyVertices) const
{
    if (tooManyVertices != nullptr)
        *tooManyVertices = false;
    // Without contours the outputs stay as they were; a later failure leaves them empty.
    if (m_Contours.empty())
        return false;
    vertices.clear();
    indices.clear();
    std::vector<std::vector<Vector2f>> contours;
    contours.reserve(m_Contours.size());
    for (const OutlineContour& contour : m_Contours)
    {
        const std::vector<OutlinePoint> points = RemoveDegenerateVertices(contour.GetVertices());
        contours.emplace_back();
        for (const OutlinePoint& p : points)
            contours.back().push_back(Vector2f{p.x, p.y});
    }
    std::vector<Vector2f> corners;
    // Holes run against the outer contours, so the winding number inside them is zero and they
    // stay open.
    if (!TessellateContours(contours, TessellationWinding::kNonZero, corners))
        return false;

    VertexWelder welder(vertices);
    indices.reserve(corners.size());
    for (const Vector2f& corner : corners)
    {
        const int32_t index = welder.IndexOf(corner);
        if (index < 0)
        {
            if (tooManyVertices != nullptr)
                *tooManyVertices = true;
            vertices.clear();
            indices.clear();
            return false;
        }
        indices.push_back(uint16_t(index));
    }
    // Rounding follows the welding, so two vertices may reach the same spot and keep separate
    // indices.
    for (Vector2f& v : vertices)
        v = Vector2f{std::floor(v.x + 0.5f), std::floor(v.y + 0.5f)};
    return true;
}

// ---- Mesh boundary ----

void ExtractMeshOutline(const uint16_t* indices, size_t indexCount, const SpriteVertex* vertices, size_t vertexCount,
                        dynamic_array<Vector2f>& path)
{
    // An edge used by one triangle is border, one shared by two is interior. Edges match by vertex
    // index, not by position. Triangles 0 1 2 and 0 2 3 share edge 0-2, which leaves 0-1, 1-2, 2-3
    // and 3-0, and so the path 0, 1, 2, 3.
    path.clear();
    struct Edge
    {
        uint16_t from, to;
    };
    std::unordered_map<uint32_t, std::pair<Edge, int32_t>> counts;
    std::vector<uint32_t> order; // first sighting of each edge, for a stable listing
    const auto count = [&](uint16_t a, uint16_t b) {
        const uint32_t key = uint32_t(std::min(a, b)) << 16 | std::max(a, b);
        auto [it, inserted] = counts.try_emplace(key, Edge{a, b}, 0);
        if (inserted)
            order.push_back(key);
        ++it->second.second;
    };
    for (size_t t = 0; t + 2 < indexCount; t += 3)
    {
        count(indices[t], indices[t + 1]);
        count(indices[t + 1], indices[t + 2]);
        count(indices[t + 2], indices[t]);
    }
    std::vector<Edge> edges;
    for (uint32_t key : order)
        if (counts[key].second == 1)
            edges.push_back(counts[key].first);
    // Puts the edges in walking order: slot i receives an edge that starts where the one before it
    // ends. Where none does, slot i keeps its edge and another loop begins there.
    for (size_t i = 1; i < edges.size(); ++i)
        for (size_t j = i; j < edges.size(); ++j)
            if (edges[j].from == edges[i - 1].to)
            {
                std::swap(edges[i], edges[j]);
                break;
            }
    for (const Edge& edge : edges)
        if (edge.from < vertexCount)
            Vector2fPathPushBack(path, Vector2f{vertices[edge.from].pos.x, vertices[edge.from].pos.y});
}

// ---- Sprite outlines and meshes ----

bool ClampRectToTexture(const Rectf& rect, int32_t textureWidth, int32_t textureHeight, TexturePixelRect& out)
{
    if (!(std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) && std::isfinite(rect.height)))
        return false;
    const int32_t x0 = int32_t(std::floor(rect.x)), y0 = int32_t(std::floor(rect.y));
    const int32_t x1 = int32_t(std::ceil(rect.x + rect.width)), y1 = int32_t(std::ceil(rect.y + rect.height));
    // One pixel of overhang is let through and cut off below. On a 64 wide texture, x 10.5 with
    // width 54 ends at 64.5, rounds up to 65 and becomes 64.
    if (x0 < 0 || y0 < 0 || x1 > textureWidth + 1 || y1 > textureHeight + 1 || x1 < x0 || y1 < y0)
        return false;
    out = {x0, y0, std::min(x1, textureWidth), std::min(y1, textureHeight)};
    return true;
}

SpriteOutlineResult GenerateSpriteOutlineAndMesh(int32_t textureInstanceID, const Rectf& rect,
                                                 const Vector2f& pivotOffset, float alphaTolerance, bool keepHoles,
                                                 uint32_t extrude, float pixelsToUnits, float detail,
                                                 const SpriteOutlineOutputs& outputs)
{
    Texture2D* texture = PPtr<Texture2D>::Dereference(textureInstanceID);
    if (texture == nullptr)
        return SpriteOutlineResult::kNoTexture;
    const int32_t textureWidth = texture->GetDataWidth(), textureHeight = texture->GetDataHeight();

    TexturePixelRect pixels;
    if (!ClampRectToTexture(rect, textureWidth, textureHeight, pixels))
        return SpriteOutlineResult::kNoTexture;
    const int32_t x0 = pixels.x0, y0 = pixels.y0;
    const int32_t width = pixels.GetWidth(), height = pixels.GetHeight();

    const float pivotX = float(width) / 2.0f + pivotOffset.x - (rect.x - float(x0));
    const float pivotY = float(height) / 2.0f + pivotOffset.y - (rect.y - float(y0));
    // Maps a mesh position back to texture pixels, as position times scale plus offset. For a rect
    // at x 10, 20 wide, with no pivot offset and 100 pixels per unit, pivotX is 10 and the offset
    // 20. The vertex at region x 15 has position 0.05, giving 5 + 20 = 25, which is 10 + 15.
    if (outputs.uvTransform != nullptr)
        *outputs.uvTransform = Vector4f{pixelsToUnits, pivotX + rect.x, pixelsToUnits, pivotY + rect.y};

    std::vector<ColorRGBA8> full(size_t(textureWidth) * size_t(textureHeight));
    ROVED_CHECK(!full.empty() && texture->IsReadable() && texture->GetPixels32(0, full.data(), full.size()),
                SpriteOutlineResult::kUnreadable,
                "Sprite outline generation failed - could not read texture pixel data. Did you forget to make "
                "the texture readable?");
    std::vector<ColorRGBA8> region(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(&region[size_t(y) * width], &full[size_t(y + y0) * textureWidth + x0], size_t(width) * 4);
    full = {};

    // Turns the caller's scale round: 0.25 becomes 0.75. A negative value passes unchanged and
    // selects the automatic mode in BuildContours.
    if (detail >= 0.0f)
        detail = 1.0f - std::clamp(detail, 0.0f, 1.0f);
    const int32_t builderExtrude = extrude == 0 ? 1 : int32_t(std::min<uint32_t>(extrude, 32));
    const uint8_t tolerance = uint8_t(std::clamp(alphaTolerance, 0.0f, 255.0f));
    SpriteOutlineBuilder builder;
    builder.BuildContours(region.data(), width, height, tolerance, keepHoles, builderExtrude, detail, 1.0f);
    const std::vector<OutlineContour>& contours = builder.GetContours();

    if (outputs.paths != nullptr)
    {
        Vector2fPathsResize(*outputs.paths, contours.size());
        for (size_t i = 0; i < contours.size(); ++i)
        {
            dynamic_array<Vector2f>& path = (*outputs.paths)[i];
            path.clear();
            // Paths stay in pixels relative to the pivot, whereas the mesh positions further down
            // are also divided by pixelsToUnits.
            for (const OutlinePoint& p : RemoveDegenerateVertices(contours[i].GetVertices()))
                Vector2fPathPushBack(path, Vector2f{p.x - pivotX, p.y - pivotY});
        }
    }

    SpriteOutlineResult result = SpriteOutlineResult::kDone;
    if (outputs.vertices != nullptr && outputs.indices != nullptr)
    {
        std::vector<Vector2f> meshVertices;
        std::vector<uint16_t> meshIndices;
        bool tooManyVertices = false;
        const bool made = builder.Tessellate(meshVertices, meshIndices, &tooManyVertices);
        if (tooManyVertices)
        {
            // The caller's vertices and indices are not touched in this case, while paths and
            // bounds are still filled in.
            ErrorString(Format("Sprite tight mesh generation needs more than %u vertices; the sprite keeps its "
                               "rectangle mesh",
                               uint32_t(kMaxTightMeshVertices)));
            result = SpriteOutlineResult::kTooManyVertices;
        }
        else if (made && !meshIndices.empty())
        {
            // Copying backwards flips the winding of the triangles: 0 1 2, 0 2 3 becomes 3 2 0, 2
            // 1 0.
            outputs.indices->assign(meshIndices.rbegin(), meshIndices.rend());
            outputs.vertices->resize(meshVertices.size());
            for (size_t i = 0; i < meshVertices.size(); ++i)
            {
                SpriteVertex& v = (*outputs.vertices)[i];
                v.pos = Vector3f{(meshVertices[i].x - pivotX) / pixelsToUnits, (meshVertices[i].y - pivotY) / pixelsToUnits, 0.0f};
                v.uv = Vector2f{};
            }
        }
    }

    if (outputs.bounds != nullptr)
    {
        // Bounds count from the region's corner, not from the pivot; with no contour they cover
        // the whole region.
        if (contours.empty())
            *outputs.bounds = Rectf{0, 0, float(width), float(height)};
        else
        {
            float minX = contours[0].GetMinX(), minY = contours[0].GetMinY();
            float maxX = contours[0].GetMaxX(), maxY = contours[0].GetMaxY();
            for (const OutlineContour& c : contours)
            {
                minX = std::min(minX, c.GetMinX());
                minY = std::min(minY, c.GetMinY());
                maxX = std::max(maxX, c.GetMaxX());
                maxY = std::max(maxY, c.GetMaxY());
            }
            *outputs.bounds = Rectf{minX, minY, maxX - minX, maxY - minY};
        }
    }
    // This is still kDone when there were no contours to make a mesh from, so the result alone
    // does not tell that a mesh was written.
    return result;
}
