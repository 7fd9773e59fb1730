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

struct GUIContent;
struct GUIDisplayState;
struct Rectf;
struct ColorRGBA8;
class TextMeshGenerator;
namespace TextRenderingPrivate
{
class Font;
}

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
    int32_t alignment = 0; // TextAnchor 0..8
    bool wordWrap = false;
    bool richText = true;
    int32_t textClipping = 0;  // 0 overflow, 1 clip
    int32_t imagePosition = 0; // 0 image left, 1 image above, 2 image only, 3 text only
    Vector2f contentOffset{0.0f, 0.0f};
    // Set by text fields while they scroll their text; never stored.
    Vector2f clipOffset{0.0f, 0.0f};
    float fixedWidth = 0.0f;
    float fixedHeight = 0.0f;
    int32_t fontSize = 0;
    int32_t fontStyle = 0;
    bool stretchWidth = true;
    bool stretchHeight = false;

    // Drawing and measuring belong to the immediate-mode GUI module
    // (Runtime/IMGUI/GUIStyle.cpp); they work for the given display's state.
    void Draw(GUIDisplayState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive,
              bool on, bool hasKeyboardFocus) const;
    void DrawWithTextSelection(GUIDisplayState& state, const Rectf& rect, const GUIContent& content, bool isHover,
                               bool isActive, bool on, bool hasKeyboardFocus, bool drawSelectionAsComposition,
                               int32_t first, int32_t last, const ColorRGBAf& cursorColor,
                               const ColorRGBAf& selectionColor) const;
    void DrawCursor(GUIDisplayState& state, const Rectf& rect, const GUIContent& content, int32_t index,
                    const ColorRGBAf& color) const;
    const GUIStyleState& GetStyleState(const GUIDisplayState& state, bool isHover, bool isActive, bool on,
                                       bool hasKeyboardFocus) const;
    // The cached text layout of the content in the rect, drawn with the colour;
    // null without text-rendering module or when nothing is to be laid out.
    TextMeshGenerator* GetGenerator(const GUIDisplayState& state, const Rectf& rect, const GUIContent& content,
                                    const ColorRGBA8& color) const;
    // The same with the colour measuring uses.
    TextMeshGenerator* GetGenerator(const GUIDisplayState& state, const Rectf& rect,
                                    const GUIContent& content) const;
    TextRenderingPrivate::Font* GetCurrentFont() const;
    float GetLineHeight() const;
    Vector2f CalcSize(const GUIDisplayState& state, const GUIContent& content) const;
    Vector2f CalcSizeWithConstraints(const GUIDisplayState& state, const GUIContent& content,
                                     const Vector2f& maximum) const;
    float CalcHeight(const GUIDisplayState& state, const GUIContent& content, float width) const;
    float CalcMinMaxWidth(const GUIDisplayState& state, const GUIContent& content, float& minimum,
                          float& maximum) const;
    Vector2f GetCursorPixelPosition(const GUIDisplayState& state, const Rectf& rect, const GUIContent& content,
                                    int32_t index) const;
    int32_t GetCursorStringIndex(const GUIDisplayState& state, const Rectf& rect, const GUIContent& content,
                                 const Vector2f& point) const;
    int32_t GetNumCharactersThatFitWithinWidth(const uint16_t* text, int32_t length, float width) const;
    // The font of styles without their own (instance ID, 0 = none).
    static void SetDefaultFont(int32_t fontInstanceID);
};
