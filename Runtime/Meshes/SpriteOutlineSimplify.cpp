// Simplification of traced outlines: the cheapest vertex goes first, where a
// vertex on a convex bend costs the area it cuts off and one on a concave bend
// costs the area its neighbours sweep when they are pushed out to keep every
// solid pixel covered. Removals that would make the outline cross itself are
// refused.

#include "Runtime/Meshes/SpriteOutline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace outlinesimplify_detail
{
// Positive when b points counter-clockwise from a (y up). Its size is twice the area of the
// triangle the two vectors span, so the costs below are doubled areas.
float Cross(float ax, float ay, float bx, float by)
{
    return ax * by - ay * bx;
}

// Whether two floats lie within a few representable steps of each other.
bool WithinUlps(float a, float b, int32_t ulps)
{
    // The bits of a float with its sign set grow as its value falls. Remapping them puts both
    // signs on one ascending integer scale, where -0.0 (0x80000000) becomes 0 and equals +0.0.
    int32_t ia, ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    if (ia < 0)
        ia = int32_t(0x80000000u - uint32_t(ia));
    if (ib < 0)
        ib = int32_t(0x80000000u - uint32_t(ib));
    // The difference is taken in 64 bits because two floats of opposite sign can lie further apart
    // than an int32_t holds.
    return std::llabs(int64_t(ia) - int64_t(ib)) <= ulps;
}

struct Moved
{
    float prevX, prevY, nextX, nextY;
};

// Only computes positions. ComputeExtrudeCost prices a removal with them and RemoveCheapestVertex
// carries it out with them, so the neighbours' positions and normals must not change between the
// two.
Moved MoveNeighbours(const OutlineVertex& prev, const OutlineVertex& next, float distance)
{
    return {prev.x + distance * prev.normalX, prev.y + distance * prev.normalY, next.x + distance * next.normalX,
            next.y + distance * next.normalY};
}
} // namespace outlinesimplify_detail

using namespace outlinesimplify_detail;

void OutlineContour::ComputeSide(int32_t i)
{
    if (m_Vertices.size() < 3)
        return;
    const OutlineVertex& prev = m_Vertices[Wrap(i - 1)];
    const OutlineVertex& next = m_Vertices[Wrap(i + 1)];
    OutlineVertex& cur = m_Vertices[Wrap(i)];
    const float d1 = prev.y - next.y;
    const float d2 = next.x - prev.x;
    const float c = (-(prev.x * d1) - prev.y * d2) + (cur.y * d2 + cur.x * d1);
    // c is the cross product of prev->next and prev->cur: positive when cur lies left of that
    // line. For prev (0,0), cur (1,1), next (2,0) it is 2, so side is 1. A vertex exactly on the
    // line takes its side from the line's direction, so side is 1 or -1 and not 0.
    cur.side = (c > 0.0f || (c == 0.0f && (d1 < 0.0f || (d1 == 0.0f && d2 < 0.0f)))) ? 1 : -1;
}

void OutlineContour::ComputeFillCost(int32_t i)
{
    if (m_Vertices.size() < 3)
        return;
    const OutlineVertex& prev = m_Vertices[Wrap(i - 1)];
    const OutlineVertex& next = m_Vertices[Wrap(i + 1)];
    OutlineVertex& cur = m_Vertices[Wrap(i)];
    // The same cross product as in ComputeSide: twice the area of the triangle prev, cur, next. A
    // vertex on the line between its neighbours costs 0 and is among the first to go.
    const float c = (next.x - prev.x) * (cur.y - prev.y) - (prev.y - next.y) * (prev.x - cur.x);
    cur.cost = c >= 0.0f ? c : -1.0f;
    cur.extrusion = 0.0f;
}

void OutlineContour::ComputeExtrudeCost(int32_t i)
{
    // The two neighbours on either side must be distinct vertices, which takes five. With fewer,
    // the old cost stays.
    if (m_Vertices.size() < 5)
        return;
    const OutlineVertex& prev = m_Vertices[Wrap(i - 1)];
    const OutlineVertex& next = m_Vertices[Wrap(i + 1)];
    OutlineVertex& cur = m_Vertices[Wrap(i)];
    // Set first, so that each early return below leaves the vertex marked as not removable.
    cur.cost = -1.0f;
    cur.extrusion = 0.0f;

    const float w = prev.x, A = prev.y, g = prev.normalX, h = prev.normalY;
    const float B = next.x, C = next.y, t = next.normalX, u = next.normalY;
    const float D = cur.x, E = cur.y;
    const float dot = g * t + h * u;
    // Neighbour normals at a right angle or further apart are refused, and so are unit normals
    // pointing the same way.
    if (dot < 0.0f || WithinUlps(dot, 0.0f, 10) || WithinUlps(dot, 1.0f, 10))
        return;

    // The distance J both neighbours move along their normals so that the new
    // edge between them passes through this vertex.
    const float F = h * t - u * g;
    // Requiring moved prev, cur and moved next to be collinear gives F*J*J - Gq*J + Hq = 0. With
    // prev (0,0), normal (-0.6,-0.8), next (4,0), normal (0.6,-0.8) and cur (2,-1), F is -0.96, Gq
    // 2 and Hq 4. The roots are -3.33 and 1.25, and moving by 1.25 gives (-0.75,-1) and (4.75,-1),
    // whose edge runs through cur.
    const float Gq = h * (w - B) - (A - C) * g + (t - g) * (E - A) - (u - h) * (D - w);
    const float Hq = (w - B) * (E - A) - (A - C) * (D - w);
    float J;
    if (std::fabs(F) < 1e-5f)
    {
        // With F near zero the equation is linear, J = Hq / Gq. With Gq near zero too, no usable
        // distance exists.
        if (std::fabs(Gq) <= 1e-5f)
            return;
        J = Hq / Gq > -1.0f ? Hq / Gq : -1.0f;
    }
    else
    {
        const float disc = Gq * Gq - 4.0f * F * Hq;
        if (disc < 0.0f)
            return;
        const float root = std::sqrt(disc);
        const float r1 = (Gq + root) * 0.5f / F;
        const float r2 = (Gq - root) * 0.5f / F;
        // Two positive roots: the shorter push is enough. Otherwise the larger root is the only
        // one that can be non-negative.
        J = (r1 > 0.0f && r2 > 0.0f) ? std::min(r1, r2) : std::max(r1, r2);
    }
    // Written as a negation so that a NaN distance is refused together with the negative ones.
    if (!(J >= 0.0f))
        return;

    const Moved m = MoveNeighbours(prev, next, J);
    const OutlineVertex& K = m_Vertices[Wrap(i - 2)];
    const OutlineVertex& Z = m_Vertices[Wrap(i + 2)];
    // Sums the doubled areas of four triangles: two between the old and new edges at cur, two
    // where the edges to K and Z swing with the moved neighbours. In the example above, with K
    // (0,4) and Z (4,4), that is 2.75 + 2.75 + 3 + 3 = 11.5. The scale matches ComputeFillCost, so
    // both kinds of cost can be compared.
    cur.cost = Cross(m.nextX - D, m.nextY - E, B - D, C - E) + Cross(D - m.prevX, E - m.prevY, w - m.prevX, A - m.prevY) +
               Cross(m.prevX - K.x, m.prevY - K.y, w - K.x, A - K.y) +
               Cross(Z.x - m.nextX, Z.y - m.nextY, B - m.nextX, C - m.nextY);
    cur.extrusion = J;
}

bool OutlineContour::SegmentCrossesContour(const OutlinePoint& a, const OutlinePoint& b) const
{
    const size_t n = m_Vertices.size();
    for (size_t e = 0; e < n; ++e)
    {
        const OutlinePoint p{m_Vertices[e].x, m_Vertices[e].y};
        const OutlinePoint q{m_Vertices[(e + 1) % n].x, m_Vertices[(e + 1) % n].y};
        // Edges sharing an end with the candidate meet it there by construction and would
        // otherwise count as crossings. The comparison is exact, so callers pass unrounded vertex
        // positions.
        if (p == a || q == b || p == b || q == a)
            continue;
        const double f = double(q.y - p.y) * double(b.x - a.x) - double(q.x - p.x) * double(b.y - a.y);
        if (std::fabs(f) < 1e-5)
            continue;
        // m is the position of the meeting point along the edge p-q and o along a-b, each 0 at the
        // start and 1 at the end. For a (0,0), b (4,0), p (2,-1), q (2,1), f is 8 and both are
        // 0.5. The ends are included, so touching counts as crossing.
        const double m = (double(a.y - p.y) * double(b.x - a.x) - double(a.x - p.x) * double(b.y - a.y)) / f;
        const double o = (double(q.x - p.x) * double(a.y - p.y) - double(q.y - p.y) * double(a.x - p.x)) / f;
        if (m >= 0.0 && m <= 1.0 && o >= 0.0 && o <= 1.0)
            return true;
    }
    return false;
}

bool OutlineContour::RemoveCheapestVertex()
{
    const int32_t count = int32_t(m_Vertices.size());
    if (count < 5)
        return false;
    // A refused candidate gets cost -1 and the scan starts again without it, so count attempts are
    // enough to try each vertex once.
    for (int32_t attempt = 0; attempt < count; ++attempt)
    {
        int32_t i = -1;
        float cheapest = std::numeric_limits<float>::infinity();
        for (int32_t k = 0; k < count; ++k)
        {
            const OutlineVertex& v = m_Vertices[size_t(k)];
            // Strictly less: of equal costs the lowest index wins. NaN and infinite costs are not
            // picked.
            if (v.cost >= 0.0f && v.cost + v.accumulatedCost < cheapest)
            {
                cheapest = v.cost + v.accumulatedCost;
                i = k;
            }
        }
        if (i < 0)
            return false;

        OutlineVertex& cur = m_Vertices[size_t(i)];
        OutlineVertex& prev = m_Vertices[size_t(Wrap(i - 1))];
        OutlineVertex& next = m_Vertices[size_t(Wrap(i + 1))];
        if (cur.side == -1)
        {
            const Moved m = MoveNeighbours(prev, next, cur.extrusion);
            const OutlineVertex& K = m_Vertices[size_t(Wrap(i - 2))];
            const OutlineVertex& Z = m_Vertices[size_t(Wrap(i + 2))];
            const OutlinePoint movedPrev{m.prevX, m.prevY}, movedNext{m.nextX, m.nextY};
            if (SegmentCrossesContour({K.x, K.y}, movedPrev) || SegmentCrossesContour(movedPrev, movedNext) ||
                SegmentCrossesContour(movedNext, {Z.x, Z.y}))
            {
                cur.cost = -1.0f;
                continue;
            }
            prev.x = m.prevX;
            prev.y = m.prevY;
            next.x = m.nextX;
            next.y = m.nextY;
            // The neighbours inherit the cost, so further removals around the same spot become
            // dearer and the loss spreads along the contour.
            prev.accumulatedCost += cur.cost;
            next.accumulatedCost += cur.cost;
            for (int32_t offset : {-2, -1, 1, 2})
                m_DirtyIndices.push_back(Wrap(i + offset));
        }
        else
        {
            if (SegmentCrossesContour({prev.x, prev.y}, {next.x, next.y}))
            {
                cur.cost = -1.0f;
                continue;
            }
            prev.accumulatedCost += cur.cost;
            next.accumulatedCost += cur.cost;
            m_DirtyIndices.push_back(i);
            m_DirtyIndices.push_back(Wrap(i + 1));
        }

        m_Vertices.erase(m_Vertices.begin() + i);
        const int32_t remaining = int32_t(m_Vertices.size());
        for (int32_t& dirty : m_DirtyIndices)
        {
            // The indices were collected in the numbering before the erase. Removing vertex 2 of 6
            // by extrusion records 0, 1, 3, 4, which become 0, 1, 2, 3.
            if (dirty > i)
                --dirty;
            dirty %= remaining;
        }
        return true;
    }
    return false;
}

void OutlineContour::Simplify(float detail)
{
    // Starts from the saved contour, so calls with different details don't build on each other.
    m_Vertices = m_SavedVertices;
    m_DirtyIndices.clear();
    const int32_t count = int32_t(m_Vertices.size());
    if (count >= 5)
    {
        // 40 vertices at detail 0.25 give a target of 30. The floor of 5 matches the smallest
        // contour RemoveCheapestVertex works on.
        const int32_t target = std::max(int32_t(float(count) * (1.0f - std::clamp(detail, 0.0f, 1.0f))), 5);
        for (int32_t i = 0; i < count; ++i)
            m_DirtyIndices.push_back(i);
        for (;;)
        {
            // Normals are brought up to date for all dirty vertices before any cost, because
            // ComputeExtrudeCost reads the normals of both neighbours.
            for (int32_t i : m_DirtyIndices)
            {
                ComputeNormal(i);
                ComputeSide(i);
            }
            for (int32_t i : m_DirtyIndices)
            {
                if (m_Vertices[size_t(i)].side == 1)
                    ComputeFillCost(i);
                else
                    ComputeExtrudeCost(i);
            }
            m_DirtyIndices.clear();
            const int32_t before = int32_t(m_Vertices.size());
            const bool removed = RemoveCheapestVertex();
            // The count is the one before the removal, so a run that isn't refused ends one below
            // the target: 8 vertices with target 5 go 7, 6, 5, 4.
            if (!(before > target && removed))
                break;
        }
        m_DirtyIndices.clear();
    }
    // Extrusion can push vertices past the contour's bounds, so an outer contour is cut back even
    // when it was too small to simplify.
    if (m_Kind == kOuter)
        ClipToBounds();
}

// Sutherland-Hodgman against the four sides of the contour's bounds.
void OutlineContour::ClipToBounds()
{
    enum Side
    {
        kLeft,
        kRight,
        kBottom,
        kTop
    };
    const auto inside = [&](const OutlineVertex& v, Side side) {
        switch (side)
        {
        case kLeft: return v.x >= m_MinX;
        case kRight: return v.x <= m_MaxX;
        case kBottom: return v.y >= m_MinY;
        default: return v.y <= m_MaxY;
        }
    };
    const auto intersect = [&](const OutlineVertex& in, const OutlineVertex& out, Side side) {
        // For the left and right sides the two x differ, since one end is inside and the other is
        // not. A vertical edge can only reach the bottom and top cases, where the infinite slope
        // is caught and in.x is used.
        const double slope = (double(out.y) - in.y) / (double(out.x) - in.x);
        const double intercept = double(in.y) - double(in.x) * slope;
        OutlineVertex v = in;
        if (side == kLeft || side == kRight)
        {
            const double c = side == kLeft ? m_MinX : m_MaxX;
            // The bound is assigned rather than computed, so the new point passes the same side's
            // test exactly. Going from (2,1) to (4,3) with a right bound of 3, slope is 1,
            // intercept -1 and the point (3,2).
            v.x = float(c);
            v.y = float(intercept + slope * c);
        }
        else
        {
            const double c = side == kBottom ? m_MinY : m_MaxY;
            v.y = float(c);
            v.x = std::isfinite(slope) ? float((c - intercept) / slope) : in.x;
        }
        return v;
    };
    for (Side side : {kLeft, kRight, kBottom, kTop})
    {
        const std::vector<OutlineVertex> source = std::move(m_Vertices);
        m_Vertices.clear();
        const size_t n = source.size();
        for (size_t e = 0; e < n; ++e)
        {
            const OutlineVertex& cur = source[e];
            const OutlineVertex& next = source[(e + 1) % n];
            const bool curIn = inside(cur, side), nextIn = inside(next, side);
            // Each edge emits its end, not its start, so even a pass that cuts nothing rotates the
            // list by one vertex. An edge with both ends outside emits nothing, and a contour
            // wholly outside becomes empty.
            if (curIn && nextIn)
                m_Vertices.push_back(next);
            else if (curIn)
                m_Vertices.push_back(intersect(cur, next, side));
            else if (nextIn)
            {
                m_Vertices.push_back(intersect(next, cur, side));
                m_Vertices.push_back(next);
            }
        }
    }
}
