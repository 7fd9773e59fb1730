#pragma once

// The nested clip areas of one display's GUI: turns the absolute mouse position
// of the current event into the coordinates of the innermost area, keeps the
// rectangle that drawing and culling see, and on repaint loads the device
// transform that maps GUI pixels (origin top-left, y down) onto the target.

#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <vector>

struct GUIClipEntry
{
    Rectf physicalRect; // absolute, cut to the parent's
    Rectf screenRect;   // as pushed, in the parent's coordinates
    Vector2f scrollOffset;
    Vector2f globalScrollOffset;
    Vector2f renderOffset;
};

class GUIClipStack
{
public:
    // pixelsPerPoint: the display state's value, read on every repaint transform.
    explicit GUIClipStack(const float* pixelsPerPoint = nullptr) : m_PixelsPerPoint(pixelsPerPoint) {}

    // Bracket one OnGUI call or GUI pass.
    void Begin(GUIEventRecord& event);
    void End(GUIEventRecord& event);
    // Drops every entry without checks (after an exception).
    void Clear() { m_Entries.clear(); }

    void Push(GUIEventRecord& event, const Rectf& screenRect, Vector2f& scrollOffset, const Vector2f& renderOffset,
              bool resetOffset);
    void Pop(GUIEventRecord& event);
    void SetMatrix(GUIEventRecord& event, const Matrix4x4f& matrix);

    // Absolute -> topmost local, and back; (0, 0) with an empty stack.
    Vector2f Clip(const Vector2f& point) const;
    Vector2f Unclip(const Vector2f& point) const;

    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    bool IsMouseInsideTopmostClip() const { return m_MouseInsideTopmostClip; }
    size_t GetCount() const { return m_Entries.size(); }
    const GUIClipEntry& GetTopmost() const { return m_Entries.back(); }
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }

private:
    void Apply(GUIEventRecord& event);
    void LoadDeviceTransform(const GUIClipEntry& top);

    std::vector<GUIClipEntry> m_Entries;
    Matrix4x4f m_Matrix = Matrix4x4f();
    Matrix4x4f m_InverseMatrix = Matrix4x4f();
    Vector2f m_AbsoluteMousePosition;
    Vector2f m_AbsoluteLastMousePosition;
    Rectf m_VisibleRect;
    bool m_MouseInsideTopmostClip = false;
    const float* m_PixelsPerPoint;
};

// The projective transform of (p.x, p.y, 0, 1); (0, 0) when w vanishes.
Vector2f GUITransformPoint(const Matrix4x4f& matrix, const Vector2f& point);
