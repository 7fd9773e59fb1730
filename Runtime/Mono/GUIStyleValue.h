#pragma once

// The native value behind a managed GUIStyle, as script fields store it: the
// style's name, eight states (background texture and text colour), four offsets,
// the font and the layout numbers. The immediate-mode GUI module provides the
// managed class (IIMGUI::GetGUIStyleClass); its objects point at one of these.

#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstdint>

struct GUIStyleState
{
    int32_t background = 0; // instance ID of a Texture2D
    ColorRGBAf textColor{0.0f, 0.0f, 0.0f, 1.0f};
};

struct GUIStyle
{
    static constexpr int kStateCount = 8;

    EngineString name;
    // m_Normal, m_Hover, m_Active, m_Focused, m_OnNormal, m_OnHover, m_OnActive, m_OnFocused.
    GUIStyleState states[kStateCount];
    RectOffset border, margin, padding, overflow;
    int32_t font = 0; // instance ID of a Font
    int32_t fontSize = 0;
    int32_t fontStyle = 0;
    int32_t alignment = 0;
    bool wordWrap = false;
    bool richText = true;
    int32_t textClipping = 0;
    int32_t imagePosition = 0;
    Vector2f contentOffset{0.0f, 0.0f};
    float fixedWidth = 0.0f;
    float fixedHeight = 0.0f;
    bool stretchWidth = true;
    bool stretchHeight = false;
};
