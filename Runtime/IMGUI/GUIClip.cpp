/*
 * Keeps a stack of nested clip areas and re-expresses the current GUI event in the coordinates of
 * the innermost one. Begin saves the absolute mouse position and pushes a root entry, Push and Pop
 * change the top, and End gives the event its absolute values back. Changes of the top entry or of
 * the matrix run through Apply, which recomputes the position, the delta and the visible rectangle
 * from the saved absolute values, so errors do not build up over nested areas. On repaint Apply
 * also loads the matching device transform.
 */
#include "Runtime/IMGUI/GUIClip.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/IMGUIUtils.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>
#include <cmath>

namespace
{
// The root entry reaches far beyond any screen, so that with an identity matrix
// clipping and unclipping change nothing.
constexpr float kRootExtent = 10000.0f;
// Origin and scroll cancel: clipping x = 130 gives 130 - (-10000) - 10000 = 130. The area reaches
// from -10000 to 30000 on both axes.
const GUIClipEntry kRootEntry{{-kRootExtent, -kRootExtent, 4 * kRootExtent, 4 * kRootExtent},
                              {-kRootExtent, -kRootExtent, 4 * kRootExtent, 4 * kRootExtent},
                              {kRootExtent, kRootExtent},
                              {0.0f, 0.0f},
                              {0.0f, 0.0f}};

// Half-open test: the left and top edges belong to the rectangle, the right and bottom ones do
// not, so a point on the edge shared by two neighbours is inside just one of them.
bool Inside(const Rectf& rect, const Vector2f& p)
{
    return rect.x <= p.x && p.x < rect.x + rect.width && rect.y <= p.y && p.y < rect.y + rect.height;
}
} // namespace

Vector2f GUITransformPoint(const Matrix4x4f& m, const Vector2f& p)
{
    // The point has z = 0, so the matrix's third column plays no part.
    const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3);
    const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3);
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return Vector2f{0.0f, 0.0f};
    return Vector2f{x / w, y / w};
}

// Undoes the matrix first, because the physical rectangles are kept in the space before the
// matrix. With an identity matrix, an area at (100, 50) and no scroll, the point (130, 70) becomes
// (30, 20).
Vector2f GUIClipStack::Clip(const Vector2f& point) const
{
    if (m_Entries.empty())
        return Vector2f{0.0f, 0.0f};
    const GUIClipEntry& top = m_Entries.back();
    return GUITransformPoint(m_InverseMatrix, point) - Vector2f{top.physicalRect.x, top.physicalRect.y} -
           top.scrollOffset;
}

Vector2f GUIClipStack::Unclip(const Vector2f& point) const
{
    if (m_Entries.empty())
        return Vector2f{0.0f, 0.0f};
    const GUIClipEntry& top = m_Entries.back();
    return GUITransformPoint(m_Matrix, point) + top.scrollOffset + Vector2f{top.physicalRect.x, top.physicalRect.y};
}

void GUIClipStack::Begin(GUIEventRecord& event)
{
    m_AbsoluteMousePosition = event.position;
    // The previous position is kept instead of the delta, so that Apply can convert both ends of
    // the movement and subtract them in local coordinates.
    m_AbsoluteLastMousePosition = event.position - event.delta;
    m_Matrix = Matrix4x4f();
    m_InverseMatrix = Matrix4x4f();
    m_Entries.clear();
    m_Entries.push_back(kRootEntry);
    Apply(event);
}

void GUIClipStack::End(GUIEventRecord& event)
{
    // A used or ignored event may end a stack that is already empty (emptied
    // after an exception): there is nothing to remove then.
    if (event.type == kGUIEventIgnore || event.type == kGUIEventUsed || m_Entries.size() == 1)
    {
        if (!m_Entries.empty())
            m_Entries.pop_back();
    }
    else if (m_Entries.empty())
    {
        ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
        return;
    }
    else
    {
        ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
        m_Entries.pop_back();
    }
    // Undoes what Apply wrote into the event. The delta comes out as it was at Begin, for scroll
    // wheel events too.
    event.position = m_AbsoluteMousePosition;
    event.delta = m_AbsoluteMousePosition - m_AbsoluteLastMousePosition;
}

// Cuts the new area to its parent's. The caller's scroll is changed in place: it takes up what was
// cut at the left and top, or is replaced altogether when resetOffset is set.
void GUIClipStack::Push(GUIEventRecord& event, const Rectf& rect, Vector2f& scroll, const Vector2f& renderOffset,
                        bool resetOffset)
{
    ROVED_CHECK_VOID(!m_Entries.empty(), "GUIClip pushing empty stack not allowed.");
    const GUIClipEntry parent = m_Entries.back();
    const Rectf& pp = parent.physicalRect;
    float x0 = rect.x + pp.x + parent.scrollOffset.x;
    // What is cut off at the left moves into the scroll, so the content stays where it was. With
    // the parent at 100 and unscrolled, rect.x = -20 and width 50, x0 goes from 80 to 100,
    // scroll.x drops by 20 and the width left is 130 - 100 = 30.
    if (x0 < pp.x)
    {
        scroll.x += x0 - pp.x;
        x0 = pp.x;
    }
    float y0 = rect.y + pp.y + parent.scrollOffset.y;
    if (y0 < pp.y)
    {
        scroll.y += y0 - pp.y;
        y0 = pp.y;
    }
    const float right = std::min(parent.scrollOffset.x + pp.x + rect.x + rect.width, pp.x + pp.width);
    const float bottom = std::min(parent.scrollOffset.y + pp.y + rect.y + rect.height, pp.y + pp.height);
    // An area wholly outside its parent gets size zero, never a negative one.
    const float width = std::max(x0, right) - x0;
    const float height = std::max(y0, bottom) - y0;

    GUIClipEntry entry;
    entry.screenRect = rect;
    if (!resetOffset)
    {
        entry.physicalRect = Rectf{x0, y0, width, height};
        entry.scrollOffset = scroll;
        entry.globalScrollOffset = parent.globalScrollOffset + scroll;
        entry.renderOffset = parent.renderOffset + renderOffset;
    }
    else
    {
        // The matrix's translation over its scale becomes the scroll.
        const float sx = 1.0f / (m_Matrix.Get(0, 0) + 1e-6f);
        // The small addend keeps a scale of exactly 0 from dividing by zero. At scale 2 the factor
        // is about 0.5: the area shrinks to half its size around its centre, and a translation of
        // 100 becomes a scroll of about 50.
        const float sy = 1.0f / (m_Matrix.Get(1, 1) + 1e-6f);
        scroll = Vector2f{m_Matrix.Get(0, 3) * sx, m_Matrix.Get(1, 3) * sy};
        entry.physicalRect = Rectf{x0 + width * (1.0f - sx) * 0.5f, y0 + height * (1.0f - sy) * 0.5f, width * sx,
                                   height * sy};
        entry.scrollOffset = scroll;
        entry.globalScrollOffset = scroll + parent.globalScrollOffset;
        entry.renderOffset =
            Vector2f{entry.physicalRect.x, entry.physicalRect.y} + scroll + renderOffset;
    }
    m_Entries.push_back(entry);
    Apply(event);
}

void GUIClipStack::Pop(GUIEventRecord& event)
{
    // The root entry may not be popped here; only End or Clear removes it.
    ROVED_CHECK_VOID(m_Entries.size() >= 2, "Invalid GUIClip stack popping");
    m_Entries.pop_back();
    Apply(event);
}

void GUIClipStack::SetMatrix(GUIEventRecord& event, const Matrix4x4f& matrix)
{
    // Inverted into a local first, so a matrix without an inverse leaves both members as they were
    // and they stay a matching pair.
    Matrix4x4f inverse;
    ROVED_CHECK_VOID(InvertMatrixGaussJordan(matrix, inverse),
                     "Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you "
                     "scale by 0 on Z-axis?");
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    if (!m_Entries.empty())
        Apply(event);
}

void GUIClipStack::Apply(GUIEventRecord& event)
{
    if (m_Entries.empty())
        return;
    const GUIClipEntry& top = m_Entries.back();
    event.position = Clip(m_AbsoluteMousePosition);
    // Tested in the space of the physical rectangles, so the matrix is undone but origin and
    // scroll are not subtracted.
    m_MouseInsideTopmostClip = Inside(top.physicalRect, GUITransformPoint(m_InverseMatrix, m_AbsoluteMousePosition));
    // For a scroll wheel event the delta holds the wheel movement, not a mouse movement, and must
    // not be recomputed.
    if (event.type != kGUIEventScrollWheel)
        event.delta = event.position - Clip(m_AbsoluteLastMousePosition);
    // The visible part in local coordinates: a scroll of -20 and a width of 30 show x from 20 to
    // 50.
    m_VisibleRect = Rectf{-top.scrollOffset.x, -top.scrollOffset.y, top.physicalRect.width, top.physicalRect.height};
    if (event.type == kGUIEventRepaint)
        LoadDeviceTransform(top);
}

void GUIClipStack::LoadDeviceTransform(const GUIClipEntry& top)
{
    GfxDevice* device = FindGfxDevice();
    if (device == nullptr)
        return;
    const float w = std::max(top.physicalRect.width, 0.0f);
    const float h = std::max(top.physicalRect.height, 0.0f);
    float sw = 0.0f, sh = 0.0f;
    if (RenderTexture* target = RenderTexture::GetActive())
    {
        sw = float(target->GetDataWidth());
        sh = float(target->GetDataHeight());
    }
    else if (ScreenManager* screen = GetScreenManager())
    {
        sw = float(screen->GetWidth());
        sh = float(screen->GetHeight());
    }
    if (sw <= 0.0f || sh <= 0.0f)
        return;
    // The viewport covers the whole target while the projection spans only the clip's size, and
    // this scale cancels the difference. A clip 200 wide on a target 800 wide gives 4 pixels per
    // unit, times 0.25 makes 1; with 2 pixels per point the span halves and the result is 2.
    const Vector3f scale{w / sw, h / sh, 1.0f};
    const Vector2f o = GUITransformPoint(
        m_Matrix, Vector2f{top.physicalRect.x - top.renderOffset.x, top.physicalRect.y - top.renderOffset.y});
    Matrix4x4f trs;
    trs.SetTranslate(Vector3f{scale.x * o.x, scale.y * o.y, 0.0f});
    trs.Scale(scale);
    device->SetViewport(RoundRectToPixels(Rectf{0.0f, 0.0f, sw, sh}));
    const Vector2f u = GUITransformPoint(m_Matrix, Vector2f{-top.scrollOffset.x, -top.scrollOffset.y});
    const Vector2f v{scale.x * u.x, scale.y * u.y};
    const float p = m_PixelsPerPoint != nullptr && *m_PixelsPerPoint > 0.0f ? *m_PixelsPerPoint : 1.0f;
    Matrix4x4f projection;
    // The larger y is passed as the bottom, which makes y run downwards.
    projection.SetOrtho(v.x, v.x + w / p, v.y + h / p, v.y, -1.0f, 100.0f);
    projection *= trs;
    projection *= m_Matrix;
    ApplyHalfTexelOffset(false, projection, false);
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(Matrix4x4f());
    SetGUIClipRect(m_VisibleRect);
}
