#pragma once

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/TextRendering/RichText.h"
#include "Runtime/Utilities/Math/Color.h"

#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

namespace TextRenderingPrivate
{
class Font;
struct CharacterInfo;
} // namespace TextRenderingPrivate

// The output vertex of generated text (the managed UIVertex layout, 60 bytes).
struct UIVertex
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f normal{0.0f, 0.0f, -1.0f};
    ColorRGBA8 color{255, 255, 255, 255};
    Vector2f uv0{0.0f, 0.0f};
    Vector2f uv1{0.0f, 0.0f};
    Vector4f tangent{1.0f, 0.0f, 0.0f, -1.0f};
};
static_assert(sizeof(UIVertex) == 60);

// One laid-out line: its first character, height and top (y down).
struct TextLineInfo
{
    int32_t firstCharacter = 0;
    int32_t height = 0;
    float top = 0.0f;
};

struct TextLayoutSettings
{
    ColorRGBA8 color{255, 255, 255, 255};
    int32_t size = 0; // 0: the font's own size
    float scaleFactor = 1.0f;
    float sizeRatio = 1.0f;
    float lineSpacing = 1.0f;
    int32_t style = 0;
    bool richText = false;
    float width = FLT_MAX; // <= 0: no wrapping
    float height = FLT_MAX;
    int32_t alignment = 0; // 0 left, 1 centre, 2 right
    int32_t tabSize = 4;
    bool pixelCorrect = false;
    float pixelScale = 1.0f;
    bool keepOutOfBoundsLines = false;
    bool alignByGeometry = false;
};

// The working arrays of a layout. A caller that lays text out again and again
// keeps one and hands it to each layout, so that a layout of a text no longer
// than the last allocates nothing.
struct TextLayoutBuffers
{
    // A laid quad's edges (y down, before any placement): a quad only ever moves
    // as a whole, so four numbers hold its four corners.
    struct QuadEdges
    {
        float left = 0.0f;
        float right = 0.0f;
        float top = 0.0f;
        float bottom = 0.0f;
    };

    std::vector<uint16_t> text;
    std::vector<QuadEdges> quads;
    std::vector<TextFormatChange> formatChanges;
    std::vector<TextFormatStack::Entry> formatStack;
    std::vector<uint16_t> indices[kMaxTextMaterials];
    std::vector<Vector2f> cursorPositions;
    std::vector<float> advances;
    std::vector<float> sizes;
    std::vector<TextLineInfo> lines;
};

// Lays one UTF-16 text out into four vertices per character (y down, the pen on
// the baseline), triangle lists per material, a cursor position per character
// and a record per line. Built, prepared, generated and read by one caller.
class TextLayout
{
public:
    static constexpr int32_t kMaxCharacters = 16382;

    // The output list's size bounds the number of characters laid out.
    TextLayout(std::vector<UIVertex>& output, const uint16_t* text, size_t length, TextRenderingPrivate::Font& font,
               const TextLayoutSettings& settings);
    // The same, working in the caller's buffers (whose previous content goes).
    TextLayout(std::vector<UIVertex>& output, const uint16_t* text, size_t length, TextRenderingPrivate::Font& font,
               const TextLayoutSettings& settings, TextLayoutBuffers& buffers);
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;
    ~TextLayout();

    bool Prepare();
    // Before Generate: the vertices are written moved by the offset and with y
    // flipped (y up) instead of as laid out. Each line's vertices are placed as
    // the line is finished, while they are still in the cache.
    void SetYUpOffset(const Vector3f& offset);
    // True when every line fitted and no word had to be broken.
    bool Generate();
    // After Generate: every vertex placed again, moved by this offset, y up.
    void PlaceYUp(const Vector3f& offset);
    Rectf GetBlockRect() const;

    int32_t GetVertexCount() const { return m_VertexCount; }
    int32_t GetCharacterCount() const { return m_CharacterCount; }
    int32_t GetPixelSize() const { return m_PixelSize; }
    int32_t GetMaterialCount() const { return m_MaterialCount; }
    const std::vector<uint16_t>& GetIndices(int32_t material) const { return m_Indices[material]; }
    const std::vector<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    const std::vector<float>& GetAdvances() const { return m_Advances; }
    const std::vector<TextLineInfo>& GetLines() const { return m_Lines; }
    const std::vector<TextFormatChange>& GetFormatChanges() const { return m_FormatChanges; }
    // True when laying the same text out again over an unchanged dynamic font
    // would give the same results and log nothing: every character was found
    // or rendered, and nothing was cut or refused.
    bool IsRepeatable() const { return m_Repeatable; }

private:
    TextLayout(std::vector<UIVertex>& output, const uint16_t* text, size_t length, TextRenderingPrivate::Font& font,
               const TextLayoutSettings& settings, std::unique_ptr<TextLayoutBuffers> ownBuffers);
    // A glyph record met during one generation, by character, size and style:
    // the font's cache does not change while a layout generates.
    struct GlyphSlot
    {
        int32_t code = -1;
        int32_t size = 0;
        int32_t style = 0;
        const TextRenderingPrivate::CharacterInfo* info = nullptr;
    };
    static constexpr int32_t kGlyphSlots = 256;

    const TextRenderingPrivate::CharacterInfo* FindGlyph(uint16_t code, int32_t size, int32_t style);
    float AdvanceOf(const TextRenderingPrivate::CharacterInfo* info) const;
    float LineAscent(int32_t size);
    float Round(float value) const;
    float ScaledMetric(int32_t size, float value) const;
    using QuadEdges = TextLayoutBuffers::QuadEdges;

    bool LayOut();
    // The quad of a rectangle: from (left, top) round to (left, bottom). Its
    // vertices get their positions when its line is finished (PlaceQuads).
    void WriteQuad(int32_t index, float left, float right, float top, float bottom);
    // Writes the positions of quads [first, last) into their vertices, as laid
    // out or moved and flipped by the y-up offset.
    void PlaceQuads(int32_t first, int32_t last);
    void WriteDegenerateQuad(int32_t index, float x0, float x1);
    void AppendQuadIndices(int32_t material, int32_t index);
    void MoveCharacters(int32_t first, int32_t last, float dx, float dy);
    void AlignLine(int32_t first, int32_t lastMeasured, int32_t lastMoved);
    bool FinishLine(int32_t first, int32_t last, int32_t current);
    bool Wrap(int32_t index);
    bool ApplyFormatChanges(int32_t& index);
    bool LayInlineImage(int32_t index, const TextFormatChange& change);
    bool GlyphStep(int32_t index, uint16_t character);
    void SpaceStep(int32_t index);
    bool TabStep(int32_t index);
    bool LineBreakStep(int32_t index);

    std::vector<UIVertex>& m_Output;
    std::unique_ptr<TextLayoutBuffers> m_OwnBuffers; // only when the caller gave none
    TextLayoutBuffers& m_Buffers;
    std::vector<uint16_t>& m_Text;
    std::vector<QuadEdges>& m_Quads;
    TextRenderingPrivate::Font& m_Font;
    TextLayoutSettings m_Settings;
    int32_t m_PixelSize = 0;

    std::vector<TextFormatChange>& m_FormatChanges;
    size_t m_NextChange = 0;
    TextFormatStack m_Stack;
    std::vector<uint16_t>* m_Indices;
    int32_t m_MaterialCount = 1;
    std::vector<Vector2f>& m_CursorPositions;
    std::vector<float>& m_Advances;
    std::vector<float>& m_Sizes;
    std::vector<TextLineInfo>& m_Lines;
    int32_t m_CharacterCount = 0;
    int32_t m_VertexCount = 0;

    Vector3f m_Pen{0.0f, 0.0f, 0.0f};
    int32_t m_LineStart = 0;
    int32_t m_WordStart = 0;
    int32_t m_LastWordEnd = 0;
    int32_t m_SpaceRun = 0;
    float m_LineWidth = 0.0f;
    float m_WordWidth = 0.0f;
    float m_WordStartX = 0.0f;
    float m_WidestLine = 0.0f;
    float m_Top = FLT_MAX;
    float m_Bottom = 0.0f;
    float m_PreviousDescent = 0.0f;
    float m_LineAdvance = 0.0f;
    int32_t m_PreviousCharacter = -1;
    int32_t m_TabWidth = 0;
    bool m_Fits = true;
    bool m_Repeatable = false;
    bool m_YUp = false;
    Vector3f m_YUpOffset{0.0f, 0.0f, 0.0f};
    int32_t m_PlacedQuads = 0;

    GlyphSlot m_GlyphSlots[kGlyphSlots];
    // The rounded ascent of the size last asked for.
    int32_t m_AscentSize = -1;
    float m_Ascent = 0.0f;
    // The glyph texture's size when quads grow by half a texel (no padding), else 0.
    float m_HalfTexelWidth = 0.0f;
    float m_HalfTexelHeight = 0.0f;
};
