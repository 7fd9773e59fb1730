#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/Math/Color.h"

#include <cstdint>
#include <vector>

class Mesh;
namespace TextRenderingPrivate
{
class Font;
}

// A cached, finished layout of one text under one set of settings: the glyph
// quads as a mesh, the text's block rect and every character's cursor position.
// Entries are owned by the cache; a pointer handed out stays valid within the frame.
class TextMeshGenerator
{
public:
    ~TextMeshGenerator();

    Mesh* GetMesh() const { return m_Mesh; }
    const Rectf& GetBlockRect() const { return m_BlockRect; }
    const std::vector<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    TextRenderingPrivate::Font* GetFont() const;
    int32_t GetSize() const { return m_Size; }
    int32_t GetAnchor() const { return m_Anchor; }
    bool IsPixelCorrect() const { return m_PixelCorrect; }
    int32_t GetLastUsedFrame() const { return m_LastUsedFrame; }
    const std::vector<uint16_t>& GetText() const { return m_Text; }

private:
    friend class TextMeshGeneratorCache;
    void Generate();
    void BuildMesh(const std::vector<struct UIVertex>& vertices, int32_t vertexCount, const class TextLayout& layout);

    Mesh* m_Mesh = nullptr;
    int32_t m_MeshID = 0;
    int32_t m_FontID = 0;
    Rectf m_BlockRect;
    int32_t m_Anchor = 0;
    bool m_PixelCorrect = false;
    float m_WrapWidth = 0.0f;
    int32_t m_Alignment = 0;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    bool m_RichText = false;
    int32_t m_Size = 0;
    float m_PixelScale = 1.0f;
    int32_t m_Style = 0;
    ColorRGBA8 m_Color;
    std::vector<uint16_t> m_Text;
    std::vector<Vector2f> m_CursorPositions;
    int32_t m_LastUsedFrame = 0;
};

// Where the layout origin goes inside a rect for the generator's anchor.
Vector2f GetTextOffset(const TextMeshGenerator& generator, const Rectf& rect);

// The cache behind GUI text and the immediate-mode GUI styles.
TextMeshGenerator* GetTextMeshGenerator(const uint16_t* text, size_t length, TextRenderingPrivate::Font* font,
                                        int32_t anchor, int32_t alignment, bool richText, bool pixelCorrect,
                                        const ColorRGBA8& color, int32_t size, int32_t style, float wrapWidth,
                                        float tabSize, float lineSpacing, float pixelScale);
Vector2f GetTextCursorPosition(const TextMeshGenerator& generator, const Rectf& rect, int32_t index);
int32_t GetTextCursorIndex(const TextMeshGenerator& generator, const Rectf& rect, const Vector2f& point);
// Destroys the entries not asked for during more than 5 frames.
void ReleaseUnusedTextMeshGenerators();
void ReleaseAllTextMeshGenerators();
size_t GetTextMeshGeneratorCount();
