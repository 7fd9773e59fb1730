/*
 * Measures how many pixels one requested frame clears, draws and copies. InspectNextFrame raises a
 * request, FrameBegins consumes it and resets the shared record, and the recording calls that
 * follow add to the newest pass until FrameEnds marks the result done. Outside a recorded frame
 * those calls return at once. Separately, TriangleCoverage projects triangles, cuts them to the
 * viewport and clip rectangle, and sums their window area as a pixel count.
 */
#include "Runtime/GfxDevice/FramePixels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
FramePixels gInspectedFrame;
// What the render loop last said it draws, for the draws that follow.
char gDrawing[FrameDraw::kWhatSize] = {};
} // namespace

std::atomic<bool> FramePixels::s_Requested{false};
std::atomic<bool> FramePixels::s_Recording{false};
std::atomic<bool> FramePixels::s_Done{false};

// ---- Totals ----
uint64_t FramePixels::ClearedPixels() const
{
    // Colour and depth are added separately, so a pixel cleared in both counts twice.
    uint64_t total = 0;
    for (int32_t i = 0; i < passCount; ++i)
        total += passes[i].clearedColour + passes[i].clearedDepth;
    return total;
}

uint64_t FramePixels::DrawnPixels() const
{
    uint64_t total = 0;
    for (int32_t i = 0; i < passCount; ++i)
        total += passes[i].drawn;
    return total;
}

int32_t FramePixels::DrawCalls() const
{
    int32_t total = 0;
    for (int32_t i = 0; i < passCount; ++i)
        total += passes[i].drawCalls;
    return total;
}

// ---- Asking for a frame ----
void FramePixels::InspectNextFrame()
{
    // Done is lowered before the request is raised, so that a caller polling afterwards does not
    // take the previous frame's result for the new one.
    s_Done.store(false, std::memory_order_release);
    s_Requested.store(true, std::memory_order_release);
}

bool FramePixels::Done()
{
    return s_Done.load(std::memory_order_acquire);
}

const FramePixels& FramePixels::Inspected()
{
    return gInspectedFrame;
}

// ---- Recording ----
bool FramePixels::FrameBegins()
{
    // A frame still being recorded is finished here, so the next frame's start closes it even
    // without a FrameEnds call.
    FrameEnds();
    // The exchange takes the request as it reads it: one request records one frame.
    if (!s_Requested.exchange(false, std::memory_order_acq_rel))
        return false;
    gInspectedFrame = FramePixels();
    gDrawing[0] = '\0';
    s_Recording.store(true, std::memory_order_relaxed);
    return true;
}

void FramePixels::FrameEnds()
{
    if (!Recording())
        return;
    s_Recording.store(false, std::memory_order_relaxed);
    // Pairs with the acquire load in Done(): a thread that sees true also sees what was recorded
    // before this store.
    s_Done.store(true, std::memory_order_release);
}

FramePass& FramePixels::CurrentPass()
{
    // Work that arrives before the first BeginPass gets a default pass. Once the pass list is
    // full, later work lands in the last listed pass, so the frame's totals still include it.
    if (passCount == 0)
        passCount = 1;
    return passes[passCount - 1];
}

void FramePixels::BeginPass(const char* target, int32_t width, int32_t height, int32_t samples)
{
    if (!Recording())
        return;
    FramePixels& frame = gInspectedFrame;
    // A target bound and left without any work is no pass.
    if (frame.passCount > 0)
    {
        const FramePass& last = frame.passes[frame.passCount - 1];
        if (last.drawCalls == 0 && last.clearedColour == 0 && last.clearedDepth == 0)
            --frame.passCount;
    }
    // Checked after an idle last pass was dropped, since that frees a place in a full list.
    if (frame.passCount == kMaxPasses)
    {
        ++frame.passesNotListed;
        return;
    }
    // The previous pass's label must not stick to draws here that come without a Drawing call.
    gDrawing[0] = '\0';
    FramePass& pass = frame.passes[frame.passCount++];
    pass = FramePass();
    pass.target = target;
    pass.width = width;
    pass.height = height;
    pass.samples = std::max(samples, 1);
}

void FramePixels::Drawing(const char* shader, const char* object)
{
    if (!Recording())
        return;
    // "Sky" with "Dome" gives "Sky, Dome"; a null or empty object leaves out the comma. Longer
    // text is cut to the buffer and stays terminated.
    std::snprintf(gDrawing, sizeof(gDrawing), "%s%s%s", shader ? shader : "", object && *object ? ", " : "",
                  object ? object : "");
}

void FramePixels::AddDraw(uint64_t pixels, bool blended, bool counted)
{
    // Only the list of draws stops here; the callers have already added this draw to its pass.
    if (drawCount == kMaxDraws)
        return;
    FrameDraw& draw = draws[drawCount++];
    // Callers go through CurrentPass first, so passCount is at least 1 and the number stored
    // counts from 1: passes[draw.pass - 1] is the draw's pass.
    draw.pass = passCount;
    std::memcpy(draw.what, gDrawing, sizeof(draw.what));
    draw.pixels = pixels;
    draw.blended = blended;
    draw.counted = counted;
}

void FramePixels::Cleared(uint64_t colourPixels, uint64_t depthPixels)
{
    if (!Recording())
        return;
    FramePass& pass = gInspectedFrame.CurrentPass();
    pass.clearedColour += colourPixels;
    pass.clearedDepth += depthPixels;
}

void FramePixels::Drew(uint64_t pixels, bool blended)
{
    if (!Recording())
        return;
    FramePass& pass = gInspectedFrame.CurrentPass();
    ++pass.drawCalls;
    pass.drawn += pixels;
    if (blended)
        pass.blended += pixels;
    gInspectedFrame.AddDraw(pixels, blended, true);
}

void FramePixels::DrewUncounted()
{
    if (!Recording())
        return;
    FramePass& pass = gInspectedFrame.CurrentPass();
    ++pass.drawCalls;
    ++pass.uncountedDrawCalls;
    // The false counted flag tells this zero apart from a draw that was measured and covered
    // nothing.
    gInspectedFrame.AddDraw(0, false, false);
}

void FramePixels::Copied(const char* what, int32_t width, int32_t height)
{
    if (!Recording())
        return;
    FramePixels& frame = gInspectedFrame;
    if (frame.copyCount < kMaxCopies)
        frame.copies[frame.copyCount++] = FrameCopy{what, width, height};
    // Copies beyond the list's end still count here, and a negative size adds nothing.
    frame.copiedPixels += uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0));
}

// ---- Covered pixels ----
RectInt IntersectRects(const RectInt& a, const RectInt& b)
{
    const int32_t left = std::max(a.x, b.x);
    const int32_t bottom = std::max(a.y, b.y);
    const int32_t right = std::min(a.x + a.width, b.x + b.width);
    const int32_t top = std::min(a.y + a.height, b.y + b.height);
    // {0, 0, 10, 10} and {6, 4, 10, 10} give {6, 4, 4, 6}. Rectangles that do not meet get a zero
    // size instead of a negative one, which Add tests for.
    return RectInt{left, bottom, std::max(right - left, 0), std::max(top - bottom, 0)};
}

namespace
{
struct WindowPoint
{
    double x, y;
};

// A point in clip space; depth plays no part in the covered area.
struct ClipPoint
{
    double x, y, w;
};

// At most a triangle cut by one plane (4 points), then by four edges (8 points).
constexpr int kMaxClippedPoints = 12;

ClipPoint ToClipSpace(const Matrix4x4f& m, const Vector4f& v)
{
    auto row = [&](int r)
    {
        return double(m.Get(r, 0)) * v.x + double(m.Get(r, 1)) * v.y + double(m.Get(r, 2)) * v.z +
               double(m.Get(r, 3)) * v.w;
    };
    return ClipPoint{row(0), row(1), row(3)};
}

// Keeps the part of the polygon where inside(point) >= 0 (a linear function).
template <class Point, class Inside, class Mix>
int ClipPolygon(const Point* in, int count, Point* out, Inside inside, Mix mix)
{
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        const Point& a = in[i];
        const Point& b = in[(i + 1) % count];
        const double da = inside(a), db = inside(b);
        if (da >= 0)
            out[kept++] = a;
        // The edge crosses the boundary, so the crossing point is added: distances 3 and -1 give t
        // = 3 / 4, three quarters of the way from a to b. Since in is still being read, out must
        // be another array.
        if ((da >= 0) != (db >= 0))
            out[kept++] = mix(a, b, da / (da - db));
    }
    return kept;
}

double PolygonArea(const WindowPoint* points, int count)
{
    double twice = 0;
    for (int i = 0; i < count; ++i)
    {
        const WindowPoint& a = points[i];
        const WindowPoint& b = points[(i + 1) % count];
        twice += a.x * b.y - b.x * a.y;
    }
    // The sign depends on the winding, so it is dropped and both facings count. For (0,0), (4,0),
    // (0,2) twice is 8 and the area 4.
    return std::fabs(twice) * 0.5;
}
} // namespace

TriangleCoverage::TriangleCoverage(const Matrix4x4f& objectToClip, const RectInt& viewport, const RectInt& clip)
    : m_ObjectToClip(objectToClip), m_Viewport(viewport), m_Clip(IntersectRects(viewport, clip))
{
}

void TriangleCoverage::Add(const Vector4f& a, const Vector4f& b, const Vector4f& c)
{
    if (m_Clip.width == 0 || m_Clip.height == 0)
        return;
    // Behind the eye nothing is drawn: cut at a w just above zero, before dividing.
    static constexpr double kNearestW = 1e-5;
    const ClipPoint clip[3] = {ToClipSpace(m_ObjectToClip, a), ToClipSpace(m_ObjectToClip, b),
                               ToClipSpace(m_ObjectToClip, c)};
    ClipPoint inFront[kMaxClippedPoints];
    const int frontCount = ClipPolygon(
        clip, 3, inFront, [](const ClipPoint& p) { return p.w - kNearestW; },
        [](const ClipPoint& p, const ClipPoint& q, double t) {
            // Rounding could leave the new point's w slightly below the limit; the max keeps the
            // later division away from zero.
            return ClipPoint{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, std::max(p.w + (q.w - p.w) * t, kNearestW)};
        });
    if (frontCount < 3)
        return;

    WindowPoint window[kMaxClippedPoints];
    for (int i = 0; i < frontCount; ++i)
    {
        const double w = inFront[i].w;
        // Maps -1..1 onto the viewport: with x / w = 0.5, a viewport at 0 and 800 wide gives 600.
        window[i] = WindowPoint{m_Viewport.x + (inFront[i].x / w + 1.0) * 0.5 * m_Viewport.width,
                                m_Viewport.y + (inFront[i].y / w + 1.0) * 0.5 * m_Viewport.height};
    }
    auto mix = [](const WindowPoint& p, const WindowPoint& q, double t) {
        return WindowPoint{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
    };
    const double left = m_Clip.x, right = double(m_Clip.x) + m_Clip.width;
    const double bottom = m_Clip.y, top = double(m_Clip.y) + m_Clip.height;
    WindowPoint scratch[kMaxClippedPoints];
    // The four cuts alternate between the two arrays, so the result ends in window, where the area
    // is taken. Adding or removing a cut changes which array holds it.
    int count = ClipPolygon(
        window, frontCount, scratch, [&](const WindowPoint& p) { return p.x - left; }, mix);
    count = ClipPolygon(
        scratch, count, window, [&](const WindowPoint& p) { return right - p.x; }, mix);
    count = ClipPolygon(
        window, count, scratch, [&](const WindowPoint& p) { return p.y - bottom; }, mix);
    count = ClipPolygon(
        scratch, count, window, [&](const WindowPoint& p) { return top - p.y; }, mix);
    // Points that are not numbers (garbage in a buffer) give no area.
    const double area = count >= 3 ? PolygonArea(window, count) : 0.0;
    // One such value added to m_Pixels would spoil the sum for every later triangle.
    if (std::isfinite(area))
        m_Pixels += area;
}

uint64_t TriangleCoverage::Pixels() const
{
    // Rounded once, over the whole sum: two triangles of half a pixel give 1, where rounding each
    // would give 2. Overlapping triangles each add their full area.
    return uint64_t(std::llround(m_Pixels));
}
