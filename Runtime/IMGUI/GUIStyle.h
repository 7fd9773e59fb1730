#pragma once

// Drawing and measuring of the native GUI style (the record in GUIStyleValue.h):
// the state to draw, background, image and text, cursors and selections, and the
// sizes the managed layout asks for.

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/GUIStyleValue.h"

// The image and text rectangles of a content laid out in the content rect, and
// their total size (a part without size has width 0).
struct GUIContentLayout
{
    Rectf image;
    Rectf text;
    Vector2f total;
};
GUIContentLayout LayoutGUIContent(const GUIStyle& style, const Rectf& contentRect, Vector2f imageSize,
                                  Vector2f textSize);
