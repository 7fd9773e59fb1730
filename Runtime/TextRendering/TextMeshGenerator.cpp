/*
 * Builds and caches finished text meshes, so that asking again for the same text under the same
 * settings costs a search instead of a layout. A request settles its font, size, style and
 * alignment, then searches the one shared list; a miss runs TextLayout, copies the vertices into a
 * mesh and keeps the block rect and cursor positions. The positioning functions read such a
 * finished entry, moving its layout origin into a rect. Each request stamps its entry with the
 * current frame, and the release of unused entries goes by that stamp.
 */
#include "Runtime/TextRendering/TextMeshGenerator.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using TextRenderingPrivate::Font;

namespace
{
// An entry goes only when its age exceeds this: last used in frame 10, it survives a release in
// frame 15 and is freed by one in frame 16.
constexpr int32_t kMaxIdleFrames = 5;
// A multiple of four, so that capping never cuts a quad: 65532 / 4 = 16383 quads, and the highest
// vertex number, 65531, still fits a 16-bit index.
constexpr uint32_t kMaxMeshVertices = 65532;
// Hidden, not saved, not unloaded.
constexpr uint32_t kGeneratorMeshHideFlags = 61;

// The list owns its entries through raw pointers, so removing one takes a delete as well as an
// erase.
std::vector<TextMeshGenerator*>& Cache()
{
    static std::vector<TextMeshGenerator*> cache;
    return cache;
}

int32_t GeneratorFrame()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// Looked up once and kept by reference, so that a default font unloaded since
// is looked up again rather than used.
Font* DefaultFont()
{
    static PPtr<Font> font;
    Font* live = font.Get();
    if (live == nullptr)
    {
        live = TextRenderingPrivate::GetBuiltinDefaultFont();
        font = PPtr<Font>(live);
    }
    return live;
}

bool SameColor(const ColorRGBA8& a, const ColorRGBA8& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
} // namespace

// The cache's access to the entries' settings.
class TextMeshGeneratorCache
{
public:
    // Anchor 9 matches an entry of whatever anchor and alignment. Everything else must be equal,
    // floats exactly. The text comes last: memcmp runs only once the lengths are known to be
    // equal, and not for an empty text, whose pointer may be null.
    static bool Matches(const TextMeshGenerator& entry, int32_t fontID, int32_t anchor, int32_t alignment,
                        bool richText, bool pixelCorrect, const ColorRGBA8& color, int32_t size, int32_t style,
                        float wrapWidth, float tabSize, float lineSpacing, float pixelScale, const uint16_t* text,
                        size_t length)
    {
        return entry.m_FontID == fontID &&
               (anchor == 9 || (entry.m_Anchor == anchor && entry.m_Alignment == alignment)) &&
               entry.m_WrapWidth == wrapWidth && entry.m_TabSize == tabSize && entry.m_LineSpacing == lineSpacing &&
               entry.m_Size == size && entry.m_PixelScale == pixelScale && entry.m_Style == style &&
               entry.m_RichText == richText && entry.m_PixelCorrect == pixelCorrect &&
               SameColor(entry.m_Color, color) && entry.m_Text.size() == length &&
               (length == 0 || std::memcmp(entry.m_Text.data(), text, length * sizeof(uint16_t)) == 0);
    }

    // Every setting must be in place before Generate reads it. A new setting that changes the
    // result belongs both here and in Matches, or two different requests would share one entry.
    static TextMeshGenerator* Create(const uint16_t* text, size_t length, int32_t fontID, int32_t anchor,
                                     int32_t alignment, bool richText, bool pixelCorrect, const ColorRGBA8& color,
                                     int32_t size, int32_t style, float wrapWidth, float tabSize, float lineSpacing,
                                     float pixelScale)
    {
        auto* entry = new TextMeshGenerator();
        entry->m_FontID = fontID;
        entry->m_Anchor = anchor == 9 ? 0 : anchor;
        entry->m_Alignment = alignment;
        entry->m_RichText = richText;
        entry->m_PixelCorrect = pixelCorrect;
        entry->m_Color = color;
        entry->m_Size = size;
        entry->m_Style = style;
        entry->m_WrapWidth = wrapWidth;
        entry->m_TabSize = tabSize;
        entry->m_LineSpacing = lineSpacing;
        entry->m_PixelScale = pixelScale;
        entry->m_Text.assign(text, text + length);
        entry->Generate();
        entry->m_LastUsedFrame = GeneratorFrame();
        return entry;
    }

    static void Touch(TextMeshGenerator& entry) { entry.m_LastUsedFrame = GeneratorFrame(); }
};

// The quit's sweep deletes every object left, the generators' meshes among them,
// before the text module lets its generators go: a mesh no longer live is not
// deleted twice.
TextMeshGenerator::~TextMeshGenerator()
{
    if (m_Mesh != nullptr && GetInstanceIDMap().Find(m_MeshID) == m_Mesh)
        DeleteObject(m_Mesh);
}

Font* TextMeshGenerator::GetFont() const
{
    return PPtr<Font>(m_FontID).Get();
}

// Runs the layout and keeps what must outlive it. When the font is gone it returns early, leaving
// no mesh and no cursor positions.
void TextMeshGenerator::Generate()
{
    Font* font = GetFont();
    if (font == nullptr)
        return;
    // Four vertices per character and one quad to spare: 5 characters get 24 vertices. TextLayout
    // takes its character limit from this size, so a shorter list would cut the text.
    std::vector<UIVertex> vertices(m_Text.size() * 4 + 4);
    TextLayoutSettings settings;
    settings.color = m_Color;
    settings.size = m_Size;
    settings.width = m_WrapWidth;
    settings.height = FLT_MAX;
    settings.richText = m_RichText;
    settings.style = m_Style;
    settings.lineSpacing = m_LineSpacing;
    settings.pixelScale = m_PixelScale;
    settings.alignment = m_Alignment;
    settings.tabSize = int32_t(m_TabSize);
    settings.pixelCorrect = m_PixelCorrect;
    TextLayout layout(vertices, m_Text.data(), m_Text.size(), *font, settings);
    layout.Prepare();
    layout.Generate();
    // Must come before BuildMesh, which takes the mesh bounds from m_BlockRect.
    m_BlockRect = layout.GetBlockRect();
    BuildMesh(vertices, layout.GetVertexCount(), layout);
    m_CursorPositions = layout.GetCursorPositions();
}

void TextMeshGenerator::BuildMesh(const std::vector<UIVertex>& vertices, int32_t vertexCount, const TextLayout& layout)
{
    if (m_Mesh == nullptr)
    {
        m_Mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        if (m_Mesh == nullptr)
            return;
        // The ID is kept beside the pointer because the destructor can tell only by it whether the
        // mesh is still alive.
        m_MeshID = m_Mesh->GetInstanceID();
        m_Mesh->ResetToDefaults();
        m_Mesh->SetHideFlags(kGeneratorMeshHideFlags);
        m_Mesh->MarkDynamic();
    }
    else
    {
        m_Mesh->Clear(true);
    }
    const uint32_t count = std::min<uint32_t>(uint32_t(std::max(vertexCount, 0)), kMaxMeshVertices);
    std::vector<Vector3f> positions(count);
    std::vector<ColorRGBA8> colors(count);
    std::vector<float> uvs(size_t(count) * 2);
    for (uint32_t i = 0; i < count; ++i)
    {
        positions[i] = vertices[i].position;
        colors[i] = vertices[i].color;
        uvs[i * 2] = vertices[i].uv0.x;
        uvs[i * 2 + 1] = vertices[i].uv0.y;
    }
    m_Mesh->SetVertices(positions.data(), count);
    m_Mesh->SetColors(colors.data(), count);
    m_Mesh->SetUV(0, uvs.data(), 2, count);
    m_Mesh->SetSubMeshCount(uint32_t(layout.GetMaterialCount()), false);
    for (int32_t material = 0; material < layout.GetMaterialCount(); ++material)
    {
        const std::vector<uint16_t>& indices = layout.GetIndices(material);
        if (!indices.empty())
            m_Mesh->SetIndices(indices.data(), uint32_t(indices.size()), uint32_t(material), kMeshTopologyTriangles,
                               Mesh::kIndicesAre16Bit);
    }
    AABB bounds;
    bounds.m_Center = Vector3f{m_BlockRect.x + m_BlockRect.width / 2, m_BlockRect.y + m_BlockRect.height / 2, 0.0f};
    bounds.m_Extent = Vector3f{m_BlockRect.width / 2, m_BlockRect.height / 2, 0.0f};
    m_Mesh->SetLocalAABB(bounds);
    m_Mesh->SetChannelsDirty(true, false);
}

// ---- Cache ----

TextMeshGenerator* GetTextMeshGenerator(const uint16_t* text, size_t length, Font* font, int32_t anchor,
                                        int32_t alignment, bool richText, bool pixelCorrect, const ColorRGBA8& color,
                                        int32_t size, int32_t style, float wrapWidth, float tabSize, float lineSpacing,
                                        float pixelScale)
{
    if (font == nullptr)
        font = DefaultFont();
    if (font == nullptr)
        return nullptr;
    bool warn = false;
    // Size and style are zeroed before the search, so requests that differ only in overrides this
    // font ignores share one entry. The warning waits until the search has failed and is thus
    // logged once per new entry.
    if (!font->IsDynamic())
    {
        warn = size != 0 || style != 0;
        size = 0;
        style = 0;
    }
    else
    {
        size = std::min(size, TextRenderingPrivate::kMaxFontSize);
    }
    // Alignment 3 follows the anchor's column: anchor 5 gives 5 % 3 = 2, right. Done before the
    // search, so that it shares an entry with an explicit 2.
    if (alignment == 3 && anchor >= 0 && anchor <= 8)
        alignment = anchor % 3;
    const int32_t fontID = font->GetInstanceID();
    for (TextMeshGenerator* entry : Cache())
    {
        if (TextMeshGeneratorCache::Matches(*entry, fontID, anchor, alignment, richText, pixelCorrect, color, size,
                                            style, wrapWidth, tabSize, lineSpacing, pixelScale, text, length))
        {
            TextMeshGeneratorCache::Touch(*entry);
            return entry;
        }
    }
    if (warn)
        WarningString("Font size and style overrides are only supported for dynamic fonts.", fontID);
    TextMeshGenerator* entry =
        TextMeshGeneratorCache::Create(text, length, fontID, anchor, alignment, richText, pixelCorrect, color, size,
                                       style, wrapWidth, tabSize, lineSpacing, pixelScale);
    Cache().push_back(entry);
    return entry;
}

// Anchors 0 to 8 number a 3 by 3 grid row by row: 5 is column 2, row 1. Only y uses the block's
// size: in a rect at y 10 with height 100, a block 20 high starts at 10, 50 or 90. In x the origin
// goes on the rect's left edge, centre or right edge.
Vector2f GetTextOffset(const TextMeshGenerator& generator, const Rectf& rect)
{
    const int32_t anchor = generator.GetAnchor();
    if (anchor < 0 || anchor > 8)
        return Vector2f{0.0f, 0.0f};
    const float blockHeight = generator.GetBlockRect().height;
    const int32_t column = anchor % 3, row = anchor / 3;
    float x = column == 0 ? rect.x : column == 1 ? rect.x + rect.width * 0.5f : rect.x + rect.width;
    float y = row == 0   ? rect.y
              : row == 1 ? (2 * rect.y + rect.height - blockHeight) * 0.5f
                         : rect.y + rect.height - blockHeight;
    if (generator.IsPixelCorrect())
    {
        x = std::floor(x + 0.5f);
        y = std::floor(y + 0.5f);
    }
    return Vector2f{x, y};
}

Vector2f GetTextCursorPosition(const TextMeshGenerator& generator, const Rectf& rect, int32_t index)
{
    const std::vector<Vector2f>& cursors = generator.GetCursorPositions();
    if (cursors.empty())
        return GetTextOffset(generator, rect);
    int64_t i = index < 0 ? 0 : std::min<int64_t>(index, int64_t(generator.GetText().size()));
    // The first index refused is 16383, as 16383 * 4 + 4 = 65536; it drops to 16382, the layout's
    // character limit.
    if (i * 4 + 4 > 65535)
        i = TextLayout::kMaxCharacters;
    i = std::min<int64_t>(i, int64_t(cursors.size()) - 1);
    const Vector2f offset = GetTextOffset(generator, rect);
    return Vector2f{cursors[size_t(i)].x + offset.x, cursors[size_t(i)].y + offset.y};
}

// Binary search over the cursors, which must run line by line downwards and left to right within a
// line. A character owns the band from its cursor's y to one line height below, and in x reaches
// halfway to its neighbours: with cursors at 0, 10 and 30, x 12 gives index 1 (5 to 20) and x 22
// gives index 2. An empty list gives 0.
int32_t GetTextCursorIndex(const TextMeshGenerator& generator, const Rectf& rect, const Vector2f& point)
{
    const std::vector<Vector2f>& c = generator.GetCursorPositions();
    const Vector2f offset = GetTextOffset(generator, rect);
    const Vector2f p{point.x - offset.x, point.y - offset.y};
    float lineHeight = 0.0f;
    if (const Font* font = generator.GetFont())
    {
        // The line height follows the size laid out: a spacing of 18 at font size 16 becomes 36 at
        // size 32. Size 0 keeps the font's own spacing.
        lineHeight = font->m_LineSpacing;
        if (generator.GetSize() != 0 && font->m_FontSize != 0)
            lineHeight = float(std::min(generator.GetSize(), TextRenderingPrivate::kMaxFontSize)) *
                         font->m_LineSpacing / float(font->m_FontSize);
        if (generator.IsPixelCorrect())
            lineHeight = std::floor(lineHeight + 0.5f);
    }
    int32_t lo = 0, hi = int32_t(c.size()) - 1;
    const int32_t last = hi;
    while (lo <= hi)
    {
        const int32_t mid = (lo + hi) / 2;
        if (c[size_t(mid)].y <= p.y - lineHeight)
        {
            lo = mid + 1;
            continue;
        }
        if (p.y < c[size_t(mid)].y)
        {
            hi = mid - 1;
            continue;
        }
        // At a line's end the next cursor sits on another line, so x 10000 stands in for it and
        // points right of the line still hit its last character. The final cursor is its own
        // neighbour; a point beyond it ends the loop with hi on it.
        const Vector2f& next = c[size_t(mid < last ? mid + 1 : mid)];
        const float right =
            next.y == c[size_t(mid)].y ? (c[size_t(mid)].x + next.x) / 2 : (c[size_t(mid)].x + 10000.0f) / 2;
        if (p.x > right)
        {
            lo = mid + 1;
            continue;
        }
        const Vector2f& previous = c[size_t(mid > 0 ? mid - 1 : 0)];
        const float left =
            previous.y == c[size_t(mid)].y ? (c[size_t(mid)].x + previous.x) / 2 : (c[size_t(mid)].x - 10000.0f) / 2;
        if (p.x >= left)
            return mid;
        hi = mid - 1;
    }
    return std::max(hi, 0);
}

void ReleaseUnusedTextMeshGenerators()
{
    std::vector<TextMeshGenerator*>& cache = Cache();
    const int32_t frame = GeneratorFrame();
    // Runs backwards, so erasing an entry shifts only those already checked.
    for (size_t i = cache.size(); i-- > 0;)
    {
        if (frame - cache[i]->GetLastUsedFrame() > kMaxIdleFrames)
        {
            delete cache[i];
            cache.erase(cache.begin() + std::ptrdiff_t(i));
        }
    }
}

// Every pointer handed out earlier dangles after this. The cache itself stays usable and fills
// again at the next request.
void ReleaseAllTextMeshGenerators()
{
    std::vector<TextMeshGenerator*>& cache = Cache();
    while (!cache.empty())
    {
        delete cache.back();
        cache.pop_back();
    }
}

size_t GetTextMeshGeneratorCount()
{
    return Cache().size();
}
