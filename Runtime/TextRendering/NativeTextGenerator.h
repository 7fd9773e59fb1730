#pragma once

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextLayout.h"

#include <string>
#include <string_view>
#include <vector>

// A character of generated text: cursor position (y up) and width.
struct UICharInfo
{
    Vector2f cursorPos{0.0f, 0.0f};
    float charWidth = 0.0f;
};
static_assert(sizeof(UICharInfo) == 12);

// A line of generated text: first character, height and top (y up).
struct UILineInfo
{
    int32_t startCharIdx = 0;
    int32_t height = 0;
    float topY = 0.0f;
};
static_assert(sizeof(UILineInfo) == 12);

struct TextGenerationRequest
{
    ColorRGBA8 color{255, 255, 255, 255};
    int32_t fontSize = 0;
    int32_t fontStyle = 0;
    bool richText = false;
    bool bestFit = false;
    float scaleFactor = 1.0f;
    float lineSpacing = 1.0f;
    int32_t minSize = 0;
    int32_t maxSize = 0;
    int32_t verticalOverflow = 0;   // 1: unlimited height
    int32_t horizontalOverflow = 0; // 1: no wrapping
    bool updateBounds = false;
    int32_t anchor = 0; // 0 upper left .. 8 lower right
    Vector2f extents{0.0f, 0.0f};
    Vector2f pivot{0.0f, 0.0f};
    bool generateOutOfBounds = false;
    bool alignByGeometry = false;

    bool operator==(const TextGenerationRequest&) const = default;
};

// Where the layout origin goes in a rect of the given size so that the block
// sits at the anchor and the rect at its pivot.
Vector3f ComputeTextPivotOffset(float width, float height, const Rectf& block, int32_t anchor, const Vector2f& pivot,
                                bool round);

// The engine state behind a managed text generator: the last generation's
// vertices, characters and lines in the y-up, pivot-relative space of a rect.
// The same text and request over an unchanged dynamic font keep the results of
// the last generation (only its glyphs are marked as used this frame).
class NativeTextGenerator
{
public:
    void Populate(std::string_view utf8, TextRenderingPrivate::Font* font, const TextGenerationRequest& request);

    bool IsPopulated() const { return m_Populated; }
    const std::vector<UIVertex>& GetVertices() const { return m_Vertices; }
    const std::vector<UICharInfo>& GetCharacters() const { return m_Characters; }
    const std::vector<UILineInfo>& GetLines() const { return m_Lines; }
    float GetExtentsWidth() const { return m_ExtentsWidth; }
    float GetExtentsHeight() const { return m_ExtentsHeight; }
    int32_t GetVertexCount() const { return m_VertexCount; }
    int32_t GetBestFitSize() const { return m_BestFitSize; }

private:
    void Generate(std::string_view utf8, TextRenderingPrivate::Font& font, const TextGenerationRequest& request);
    bool IsRepeat(std::string_view utf8, const TextRenderingPrivate::Font& font,
                  const TextGenerationRequest& request) const;

    TextLayoutBuffers m_LayoutBuffers;
    std::vector<uint16_t> m_Text;
    std::vector<UIVertex> m_Vertices;
    std::vector<UICharInfo> m_Characters;
    std::vector<UILineInfo> m_Lines;
    bool m_Populated = false;
    float m_ExtentsWidth = 0.0f;
    float m_ExtentsHeight = 0.0f;
    int32_t m_VertexCount = 0;
    int32_t m_BestFitSize = 0;

    // ---- The last generation's inputs, when it can be repeated ----
    bool m_Repeatable = false;
    std::string m_LastText;
    int32_t m_LastFontID = 0;
    TextRenderingPrivate::Font::LayoutState m_LastFontState;
    TextGenerationRequest m_LastRequest;
    std::vector<TextRenderingPrivate::CharacterKey> m_UsedGlyphs;
};
