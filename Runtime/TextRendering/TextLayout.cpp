/*
 * Lays a text out as one quad a character, with index lists by material, cursor positions,
 * advances and line records. Prepare parses the markup, requests the glyphs and sizes the buffers,
 * so it must run before Generate, which walks the characters with a pen. Each step writes quad
 * edges at the pen, and when a line ends or wraps, AlignLine shifts it sideways and FinishLine
 * moves it down and copies the edges into the vertices. Layout y grows downwards, and a line in
 * progress sits at the previous baseline until its largest size is known.
 */
#include "Runtime/TextRendering/TextLayout.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture.h"

#include <algorithm>
#include <cmath>

using TextRenderingPrivate::Font;

namespace
{
constexpr uint16_t kSpace = ' ';

// Objects must not be destroyed while a font may rebuild its texture.
class DisallowImmediateDestroyScope
{
public:
    // The earlier setting is kept and put back, so a scope opened inside another does not end the
    // outer one.
    DisallowImmediateDestroyScope() : m_Previous(GetDisallowImmediateDestroy()) { SetDisallowImmediateDestroy(true); }
    ~DisallowImmediateDestroyScope() { SetDisallowImmediateDestroy(m_Previous); }

private:
    bool m_Previous;
};
// floor for every float, without the library call: values from 2^23 on (and
// NaN) are already whole.
float Floor(float value)
{
    // Written as a negated comparison so that NaN, which compares false, also returns here and
    // never reaches the integer conversion, which is undefined for it.
    if (!(std::fabs(value) < 8388608.0f))
        return value;
    const float truncated = float(int32_t(value));
    if (truncated == value)
        return value; // whole already, -0 included
    // The conversion cuts towards zero: -1.5 gives -1, which lies above the value and becomes -2,
    // while 1.5 gives 1 and stays.
    return truncated > value ? truncated - 1.0f : truncated;
}
} // namespace

TextLayout::TextLayout(std::vector<UIVertex>& output, const uint16_t* text, size_t length, Font& font,
                       const TextLayoutSettings& settings)
    : TextLayout(output, text, length, font, settings, std::make_unique<TextLayoutBuffers>())
{
}

TextLayout::TextLayout(std::vector<UIVertex>& output, const uint16_t* text, size_t length, Font& font,
                       const TextLayoutSettings& settings, std::unique_ptr<TextLayoutBuffers> ownBuffers)
    : TextLayout(output, text, length, font, settings, *ownBuffers)
{
    // Moving the pointer does not move the buffers it owns, so the reference members bound by the
    // delegated constructor stay valid.
    m_OwnBuffers = std::move(ownBuffers);
}

TextLayout::~TextLayout() = default;

TextLayout::TextLayout(std::vector<UIVertex>& output, const uint16_t* text, size_t length, Font& font,
                       const TextLayoutSettings& settings, TextLayoutBuffers& buffers)
    : m_Output(output), m_Buffers(buffers), m_Text(buffers.text), m_Quads(buffers.quads), m_Font(font),
      m_Settings(settings),
      m_PixelSize(
          int32_t(std::floor(float(settings.size == 0 ? font.m_FontSize : settings.size) * settings.sizeRatio + 0.5f))),
      m_FormatChanges(buffers.formatChanges), m_Stack(settings.style, settings.color, m_PixelSize, buffers.formatStack),
      m_Indices(buffers.indices), m_CursorPositions(buffers.cursorPositions), m_Advances(buffers.advances),
      m_Sizes(buffers.sizes), m_Lines(buffers.lines)
{
    m_Text.assign(text, text + length);
    m_FormatChanges.clear();
    // AppendQuadIndices only appends, so indices left from an earlier text would draw again.
    for (int32_t material = 0; material < kMaxTextMaterials; ++material)
        m_Indices[material].clear();
    m_Lines.clear();
}

// ---- Helpers ----

float TextLayout::Round(float value) const
{
    if (!m_Settings.pixelCorrect)
        return value;
    const float s = m_Settings.pixelScale;
    // The common grid of whole pixels, without the division (the same result).
    if (s == 1.0f)
        return Floor(value + 0.5f);
    // Snaps to the grid of device pixels: at scale 2, 3.3 becomes floor(6.6 + 0.5) / 2 = 3.5.
    return Floor(value * s + 0.5f) / s;
}

const TextRenderingPrivate::CharacterInfo* TextLayout::FindGlyph(uint16_t code, int32_t size, int32_t style)
{
    // Lookups on static fonts may warn about overrides: each is made as asked.
    if (!m_Font.IsDynamic())
        return m_Font.FindCharacter(code, size, style, m_Settings.pixelScale);
    // Each key has a single slot and a collision overwrites it, so all three parts are compared
    // before reuse. The mask needs kGlyphSlots to be a power of two. A null result is kept as
    // well, and stored pointers must stay valid until the layout ends: characters are requested in
    // Prepare, before the first lookup here.
    GlyphSlot& slot = m_GlyphSlots[size_t(code ^ (size << 3) ^ (style << 7)) & (kGlyphSlots - 1)];
    if (slot.code != code || slot.size != size || slot.style != style)
        slot = GlyphSlot{code, size, style, m_Font.FindCharacter(code, size, style, m_Settings.pixelScale)};
    return slot.info;
}

float TextLayout::AdvanceOf(const TextRenderingPrivate::CharacterInfo* info) const
{
    // A character without glyph information takes no room. Tracking is a factor on the advance,
    // not an added distance.
    return info != nullptr ? info->advance * m_Font.m_Tracking : 0.0f;
}

float TextLayout::LineAscent(int32_t size)
{
    // LayOut asks for this at each character, so the last result is kept and recomputed when the
    // size changes.
    if (size != m_AscentSize)
    {
        m_AscentSize = size;
        m_Ascent = Round(ScaledMetric(size, m_Font.m_Ascent));
    }
    return m_Ascent;
}

float TextLayout::ScaledMetric(int32_t size, float value) const
{
    // Metrics are stored for m_FontSize: an ascent of 18 at font size 20 becomes 9 at size 10. A
    // size of 0 returns the stored value unscaled, which is what FinishLine gets for an empty
    // range.
    if (size != 0 && m_Font.m_FontSize != 0)
        return float(std::min(size, TextRenderingPrivate::kMaxFontSize)) * value / float(m_Font.m_FontSize);
    return value;
}

// The edges are kept apart from the vertices until the line is done: moving
// a line then touches 16 bytes a quad instead of four 60-byte vertices, and the
// vertices get their final positions once, while the line is still cached.
void TextLayout::WriteQuad(int32_t index, float left, float right, float top, float bottom)
{
    m_Quads[size_t(index)] = QuadEdges{left, right, top, bottom};
    // The count follows the index just written, so quads have to be written in ascending order:
    // index 4 gives 20 vertices.
    m_VertexCount = index * 4 + 4;
}

// Each position is stored straight into its vertex: corners gathered in an array
// first were written to the stack as wide pairs and read back in pieces that
// straddled them, which the processor cannot forward from the stores.
void TextLayout::PlaceQuads(int32_t first, int32_t last)
{
    const Vector3f offset = m_YUpOffset;
    for (int32_t i = first; i < last; ++i)
    {
        const QuadEdges& edges = m_Quads[size_t(i)];
        float left = edges.left, right = edges.right, top = edges.top, bottom = edges.bottom, z = m_Pen.z;
        // The offset is added in layout space before the flip: a top of 10 with offset.y 5 lands
        // at -15.
        if (m_YUp)
        {
            left += offset.x;
            right += offset.x;
            top = -(top + offset.y);
            bottom = -(bottom + offset.y);
            z += offset.z;
        }
        UIVertex* quad = &m_Output[size_t(i) * 4];
        quad[0].position = Vector3f{left, top, z};
        quad[1].position = Vector3f{right, top, z};
        quad[2].position = Vector3f{right, bottom, z};
        quad[3].position = Vector3f{left, bottom, z};
    }
    // Records how far the vertices are final, so that Generate places just the remainder.
    m_PlacedQuads = std::max(m_PlacedQuads, last);
}

void TextLayout::SetYUpOffset(const Vector3f& offset)
{
    // Takes effect for quads placed from now on; those placed earlier need PlaceYUp.
    m_YUp = true;
    m_YUpOffset = offset;
}

void TextLayout::PlaceYUp(const Vector3f& offset)
{
    // The stored edges keep their layout coordinates, so placing all quads again replaces the
    // earlier offset instead of adding to it.
    SetYUpOffset(offset);
    PlaceQuads(0, m_VertexCount / 4);
}

// The quad's two triangles: 1, 2, 0 and 2, 3, 0.
void TextLayout::AppendQuadIndices(int32_t material, int32_t index)
{
    // Appended as one block: a resize would first zero the six and then write them.
    const uint16_t base = uint16_t(index * 4);
    // Index 3 gives base 12 and the indices 13, 14, 12, 14, 15, 12. Sixteen bits are enough
    // because Prepare limits the character count.
    const uint16_t quad[6] = {uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3),
                              base};
    std::vector<uint16_t>& indices = m_Indices[material];
    indices.insert(indices.end(), quad, quad + 6);
}

// Spaces, tabs, line breaks and tag characters get a quad of zero height and no indices. They draw
// nothing, but the quad index stays equal to the character index.
void TextLayout::WriteDegenerateQuad(int32_t index, float x0, float x1)
{
    WriteQuad(index, x0, x1, m_Pen.y, m_Pen.y);
}

// Both ends are included, unlike in PlaceQuads, and last = first - 1 moves nothing. Cursor
// positions move along, so they stay with their quads.
void TextLayout::MoveCharacters(int32_t first, int32_t last, float dx, float dy)
{
    for (int32_t i = first; i <= last; ++i)
    {
        QuadEdges& edges = m_Quads[size_t(i)];
        edges.left += dx;
        edges.right += dx;
        edges.top += dy;
        edges.bottom += dy;
        m_CursorPositions[size_t(i)].x += dx;
        m_CursorPositions[size_t(i)].y += dy;
    }
}

// ---- Preparation ----

bool TextLayout::Prepare()
{
    if (m_Settings.richText)
        ParseRichText(m_Text.data(), m_Text.size(), m_FormatChanges);
    m_MaterialCount = 1;
    // Remains true only if the font is dynamic, both character requests succeed and neither
    // message below is raised.
    m_Repeatable = m_Font.IsDynamic();
    for (TextFormatChange& change : m_FormatChanges)
    {
        // Sizes are scaled before the characters are requested, because the request reads this
        // list. Size 10 with scaleFactor 2 and sizeRatio 1.5 becomes 30; a size of 0 falls back to
        // the base pixel size.
        if ((change.flags & kFormatSize) != 0)
            change.size = change.size != 0 ? int32_t(float(change.size) * m_Settings.scaleFactor * m_Settings.sizeRatio)
                                           : int32_t(float(m_PixelSize) * m_Settings.scaleFactor);
        if ((change.flags & (kFormatMaterial | kFormatImage)) != 0)
        {
            // The material selects an index list, so a value out of range must not get through.
            // Material 3 raises the count to 4, as the lists before it count too.
            if (change.material < 0 || change.material >= kMaxTextMaterials)
            {
                WarningString(Format("Only %d materials are allowed per TextMesh.", kMaxTextMaterials));
                change.material = 0;
                m_Repeatable = false;
            }
            m_MaterialCount = std::max(m_MaterialCount, change.material + 1);
        }
    }
    {
        DisallowImmediateDestroyScope noDestroy;
        // Requested on its own because the tab width below needs the advance of a space even when
        // the text contains none.
        const bool space =
            m_Font.RequestCharacters(&kSpace, 1, m_PixelSize, m_Settings.style, nullptr, m_Settings.pixelScale);
        const bool text = m_Font.RequestCharacters(m_Text.data(), m_Text.size(), m_PixelSize, m_Settings.style,
                                                   &m_FormatChanges, m_Settings.pixelScale);
        m_Repeatable = m_Repeatable && space && text;
    }
    const Texture* texture = m_Font.m_CharacterPadding == 0 ? m_Font.GetTextureObject() : nullptr;
    // The fields take the whole texture size in texels, which GlyphStep divides by. For a font
    // with padding they are not set here, and GlyphStep grows quads only while the width is above
    // 0.
    if (texture != nullptr && texture->GetDataWidth() > 0 && texture->GetDataHeight() > 0)
    {
        m_HalfTexelWidth = float(texture->GetDataWidth());
        m_HalfTexelHeight = float(texture->GetDataHeight());
    }
    const float spaceAdvance = m_Font.GetCharacterAdvance(kSpace, m_PixelSize, m_Settings.style, m_Settings.pixelScale);
    // A space without an advance counts as 4 units, so a tabSize of 4 gives stops every 16. The
    // product is cut to a whole number.
    m_TabWidth = int32_t(float(m_Settings.tabSize) * (spaceAdvance != 0.0f ? spaceAdvance : 4.0f));
    m_PreviousDescent = 0.0f;
    m_Bottom = 0.0f;
    // Starts at the largest float so that the first finished line replaces it.
    m_Top = FLT_MAX;
    m_Pen = Vector3f{0.0f, 0.0f, 0.0f};

    int64_t count = int64_t(m_Text.size());
    // The caller must size the output beforehand, since it bounds the count and four vertices are
    // kept for the final line break: 44 vertices allow (44 - 4) / 4 = 10 characters. Signed
    // arithmetic keeps an output of fewer than four from wrapping round.
    count = std::min<int64_t>(count, std::max<int64_t>((int64_t(m_Output.size()) - 4) / 4, 0));
    // Indices have 16 bits: 16383 characters and the final break would need 65536 vertices, so
    // such a text is already cut.
    if (count * 4 + 4 >= 65536)
    {
        ErrorString("String too long for TextMeshGenerator. Cutting off characters.");
        count = kMaxCharacters;
        m_Repeatable = false;
    }
    m_CharacterCount = int32_t(count);
    // One element more than there are characters, for the line break that LayOut adds at the end.
    m_Quads.resize(size_t(count) + 1);
    m_PlacedQuads = 0;
    m_Indices[0].reserve(size_t(count + 1) * 6);
    m_CursorPositions.assign(size_t(count) + 1, Vector2f{0.0f, 0.0f});
    m_Advances.assign(size_t(count) + 1, 0.0f);
    m_Sizes.assign(size_t(count) + 1, 0.0f);
    m_Fits = true;
    return true;
}

// ---- Generation ----

bool TextLayout::Generate()
{
    const bool fits = LayOut();
    // What no finished line placed: the quad kept from a line cut at the height.
    PlaceQuads(m_PlacedQuads, m_VertexCount / 4);
    return fits;
}

bool TextLayout::LayOut()
{
    // The extra step at m_CharacterCount acts as a '\n', so the last line, even of an empty text,
    // is finished like the others.
    for (int32_t i = 0; i <= m_CharacterCount; ++i)
    {
        // Takes i by reference and moves it past tags and images, so the character may be read
        // only afterwards. A text ending in a tag still arrives at the final line break.
        if (!ApplyFormatChanges(i))
            return false;
        if (i > m_CharacterCount)
            break;
        const uint16_t c = i == m_CharacterCount ? uint16_t('\n') : m_Text[size_t(i)];
        const int32_t size = m_Stack.Top().size;
        // The cursor stands one ascent above the pen, at the top of the character's size;
        // FinishLine later moves it down with the quad.
        m_CursorPositions[size_t(i)] = Vector2f{m_Pen.x, m_Pen.y - LineAscent(size)};
        switch (c)
        {
        case '\t':
            if (!TabStep(i))
                return false;
            break;
        case ' ':
            SpaceStep(i);
            break;
        case '\n':
            if (!LineBreakStep(i))
                return false;
            break;
        default:
            if (!GlyphStep(i, c))
                return false;
            break;
        }
    }
    // Can be false after a complete walk too: Wrap clears the flag when it breaks a word, and
    // FinishLine when it keeps a line below the height.
    return m_Fits;
}

bool TextLayout::ApplyFormatChanges(int32_t& index)
{
    // A loop, because tags can touch: for "<b><i>" the changes start at 0 and 3, and the first
    // pass leaves index at 3, where the second applies.
    while (m_NextChange < m_FormatChanges.size() && index >= m_FormatChanges[m_NextChange].start)
    {
        const TextFormatChange& change = m_FormatChanges[m_NextChange++];
        m_Stack.Apply(change);
        if (index >= m_CharacterCount)
            continue; // a tag cut off with the text lays out nothing
        // The image uses the quad of its '<'; the tag's other characters become empty quads below.
        // The closing change that follows has length 0 and adds none.
        if (change.OpensImage() && !LayInlineImage(index++, change))
            return false;
        const int32_t end = std::min(change.start + change.length, m_CharacterCount);
        for (; index < end; ++index)
        {
            WriteDegenerateQuad(index, m_Pen.x, m_Pen.x);
            m_CursorPositions[size_t(index)] = Vector2f{m_Pen.x, m_Pen.y};
            m_Advances[size_t(index)] = 0.0f;
            m_Sizes[size_t(index)] = 0.0f;
        }
    }
    // Set after the changes, so a character gets the size of the tag before it. A line break gets
    // one as well, which gives an empty line its height.
    if (index <= m_CharacterCount)
        m_Sizes[size_t(index)] = float(m_Stack.Top().size);
    return true;
}

bool TextLayout::LayInlineImage(int32_t index, const TextFormatChange& change)
{
    float s = Round(float(m_Stack.Top().size));
    // A size of 0 takes the font's size, or its ascent when the font has no size either.
    if (s == 0.0f)
        s = Round(m_Font.m_FontSize != 0 ? float(m_Font.m_FontSize) : m_Font.m_Ascent);
    // A zero-height uv rect has no aspect: the image is square.
    const float aspect = change.height != 0.0f ? change.width / change.height : 1.0f;
    // The width follows the uv rect: size 20 with width 0.5 and height 1 gives a quad 10 wide,
    // standing on the baseline.
    const float w = Round(s * aspect);
    const float x = m_Pen.x, y = m_Pen.y;
    WriteQuad(index, x, x + w, y - s, y);
    UIVertex* quad = &m_Output[size_t(index) * 4];
    quad[0].uv0 = Vector2f{change.x, change.y + change.height};
    quad[1].uv0 = Vector2f{change.x + change.width, change.y + change.height};
    quad[2].uv0 = Vector2f{change.x + change.width, change.y};
    quad[3].uv0 = Vector2f{change.x, change.y};
    for (int k = 0; k < 4; ++k)
        quad[k].color = m_Stack.Top().color;
    AppendQuadIndices(m_Stack.Top().material, index);
    m_CursorPositions[size_t(index)] = Vector2f{x, y};
    m_Advances[size_t(index)] = w;
    m_Sizes[size_t(index)] = s;
    // The first item after spaces starts a word. This must come before the width test, because
    // Wrap carries everything from m_WordStart on to the next line.
    if (m_SpaceRun > 0)
    {
        m_WordStart = index;
        m_WordStartX = m_Pen.x;
        m_SpaceRun = 0;
    }
    if (m_Settings.width > 0.0f && m_Pen.x + w > m_Settings.width && !Wrap(index))
        return false;
    m_WordWidth += w;
    m_Pen.x += w;
    m_LineWidth += w;
    // Keeps the next glyph from being kerned against the character before the image.
    m_PreviousCharacter = 0;
    return true;
}

bool TextLayout::GlyphStep(int32_t index, uint16_t character)
{
    const int32_t n = m_Stack.Top().size;
    const int32_t style = m_Stack.Top().style;
    const float scale = m_Settings.pixelScale;
    // One lookup gives the rectangles and the advance (GetCharacterInfo and
    // GetCharacterAdvance each search the cache).
    const TextRenderingPrivate::CharacterInfo* info = FindGlyph(character, n, style);
    Rectf vert = info != nullptr ? info->vert : Rectf{};
    Rectf uv = info != nullptr ? info->uv : Rectf{};
    const bool flipped = info != nullptr && info->flipped;
    const float advance = Round(AdvanceOf(info));
    m_Advances[size_t(index)] = advance;
    // A glyph without a width gets a flat quad as wide as its advance, so alignment by geometry
    // still sees the room it takes.
    if (vert.width == 0.0f)
    {
        vert.width = advance;
        vert.height = 0.0f;
    }
    float left = Round(vert.x), right = Round(vert.x + vert.width);
    // Glyph rectangles have y upwards and the layout has it downwards, hence the negated values.
    float top = Round(-vert.y), bottom = Round(-(vert.y + vert.height));

    if (!m_Font.m_KerningValues.empty() && m_PreviousCharacter != -1)
    {
        if (const float* kerning = m_Font.FindKerning(uint16_t(m_PreviousCharacter), character))
        {
            float k = *kerning;
            // Kerning values belong to the font's own size: -2 at size 20 becomes -4 at size 40.
            // The pen moves before the quad is written, so the glyph itself shifts.
            if (m_PixelSize != 0 && n != 0 && m_Font.m_FontSize != 0)
                k *= float(n) / float(m_Font.m_FontSize);
            k = Round(k);
            m_Pen.x += k;
            m_LineWidth += k;
            m_WordWidth += k;
        }
    }

    // Without padding in the texture, quads grow by half a texel so that
    // bilinear sampling does not cut the glyph's edge.
    if (m_HalfTexelWidth > 0.0f)
    {
        const float half = 0.5f / scale;
        left -= half;
        top -= half;
        right += half;
        bottom += half;
        // The uv rect may run backwards, so the growth follows its sign: a width of -0.1 in a
        // texture of 100 texels becomes -0.11 and x moves by +0.005, half a texel outwards at each
        // end.
        const float sx = uv.width < 0.0f ? -1.0f : 1.0f;
        const float sy = uv.height < 0.0f ? -1.0f : 1.0f;
        const float texWidth = m_HalfTexelWidth, texHeight = m_HalfTexelHeight;
        uv.width += sx / texWidth;
        uv.x -= 0.5f * sx / texWidth;
        uv.height += sy / texHeight;
        uv.y -= 0.5f * sy / texHeight;
    }

    const float x = m_Pen.x, y = m_Pen.y;
    WriteQuad(index, x + left, x + right, y + top, y + bottom);
    UIVertex* quad = &m_Output[size_t(index) * 4];
    quad[0].uv0 = Vector2f{uv.x, uv.y + uv.height};
    quad[1].uv0 = Vector2f{uv.x + uv.width, uv.y + uv.height};
    quad[2].uv0 = Vector2f{uv.x + uv.width, uv.y};
    quad[3].uv0 = Vector2f{uv.x, uv.y};
    // Exchanging two opposite corners transposes the glyph, which turns its flipped image upright.
    if (flipped)
        std::swap(quad[0].uv0, quad[2].uv0);
    for (int k = 0; k < 4; ++k)
        quad[k].color = m_Stack.Top().color;
    AppendQuadIndices(m_Stack.Top().material, index);

    if (m_SpaceRun > 0)
    {
        m_SpaceRun = 0;
        m_WordStart = index;
        m_WordStartX = m_Pen.x;
    }
    // The advance decides, not the quad's right edge, and a width of 0 or less turns wrapping off.
    // The quad is already written, so Wrap can move it with its word.
    if (m_Settings.width > 0.0f && m_Pen.x + advance > m_Settings.width && !Wrap(index))
        return false;
    // Added after a possible wrap, so the character counts towards the line it ends up on.
    m_WordWidth += advance;
    m_Pen.x += advance;
    m_LineWidth += advance;
    m_PreviousCharacter = character;
    return true;
}

void TextLayout::SpaceStep(int32_t index)
{
    const float advance = Round(AdvanceOf(FindGlyph(kSpace, m_Stack.Top().size, m_Stack.Top().style)));
    WriteDegenerateQuad(index, m_Pen.x, m_Pen.x + advance);
    m_Advances[size_t(index)] = advance;
    // The first space of a run fixes where the last word ended, so a wrapped line is aligned
    // without its trailing spaces. Spaces do not wrap by themselves; they may pass the width, and
    // the next glyph breaks the line.
    if (m_SpaceRun == 0)
        m_LastWordEnd = index - 1;
    ++m_SpaceRun;
    m_LineWidth += advance;
    m_WordWidth = 0.0f;
    m_Pen.x += advance;
}

bool TextLayout::TabStep(int32_t index)
{
    // Unlike a space, the first tab of a run is itself the last measured character, so its advance
    // counts when a wrapped line is aligned.
    if (m_SpaceRun++ == 0)
        m_LastWordEnd = index;
    // Without a tab width every stop is where the pen already is.
    const float stop = m_TabWidth > 0 ? (std::floor(m_Pen.x / float(m_TabWidth)) + 1.0f) * float(m_TabWidth) : m_Pen.x;
    const float rounded = Round(stop);
    m_Advances[size_t(index)] = rounded - m_Pen.x;
    m_Pen.x = m_LineWidth = rounded;
    WriteDegenerateQuad(index, m_Pen.x, m_Pen.x);
    m_WordWidth = 0.0f;
    if (m_Settings.width > 0.0f && stop > m_Settings.width)
        return Wrap(index);
    return true;
}

bool TextLayout::LineBreakStep(int32_t index)
{
    WriteDegenerateQuad(index, m_Pen.x, m_Pen.x);
    m_Advances[size_t(index)] = 0.0f;
    // Trailing spaces count here, since the measure runs up to the character before the break,
    // which is not so at a wrap. The break's own quad is moved along.
    AlignLine(m_LineStart, index - 1, index);
    m_WidestLine = std::max(m_WidestLine, m_LineWidth);
    // The range includes the break, whose size alone sets the height of an empty line.
    if (!FinishLine(m_LineStart, index + 1, index))
        return false;
    m_Pen.x = 0.0f;
    m_LineWidth = 0.0f;
    m_SpaceRun = 0;
    m_LineStart = m_WordStart = m_LastWordEnd = index + 1;
    return true;
}

// ---- Lines ----

bool TextLayout::Wrap(int32_t index)
{
    // No space has been passed on this line, so there is no earlier place to break.
    if (m_WordStart == m_LineStart)
    {
        // The word began the line: it is broken before this character.
        m_WordStart = index;
        m_WordWidth = 0.0f;
        m_WordStartX = m_Pen.x;
        m_LastWordEnd = index - 1;
        m_Fits = false;
    }
    // Alignment comes before FinishLine, which copies the edges into the vertices. The spaces
    // after the last word are not measured but move with the line.
    AlignLine(m_LineStart, m_LastWordEnd, m_WordStart - 1);
    m_WidestLine = std::max(m_WidestLine, m_WordStartX);
    if (!FinishLine(m_LineStart, m_WordStart, index))
        return false;
    // Runs after FinishLine, which sets m_LineAdvance. With "ab cd", 10 units a character and a
    // width of 45, 'd' would end at 50: "cd" moves left by its start of 30, the pen goes from 40
    // to 10, and the line width becomes 10 for 'c' before 'd' is added.
    MoveCharacters(m_WordStart, index, -m_WordStartX, m_LineAdvance);
    m_Pen.x -= m_WordStartX;
    m_LineWidth = m_WordWidth;
    m_LineStart = m_LastWordEnd = m_WordStart;
    m_WordStartX = 0.0f;
    return true;
}

void TextLayout::AlignLine(int32_t first, int32_t lastMeasured, int32_t lastMoved)
{
    // An empty range has nothing to measure, and an alignment outside 0 to 2 leaves the line where
    // it is.
    if (lastMeasured < first || m_Settings.alignment < 0 || m_Settings.alignment > 2)
        return;
    float start, end;
    if (!m_Settings.alignByGeometry)
    {
        start = m_CursorPositions[size_t(first)].x;
        end = m_CursorPositions[size_t(lastMeasured)].x + m_Advances[size_t(lastMeasured)];
    }
    else
    {
        start = m_Quads[size_t(first)].left;
        end = m_Quads[size_t(lastMeasured)].right;
    }
    float shift = 0.0f;
    // Lines are aligned about x = 0: one from 0 to 30 stays for 0, moves by -15 for 1 and by -30
    // for 2.
    if (m_Settings.alignment == 0)
        shift = -Round(start);
    else if (m_Settings.alignment == 1)
        shift = -Round((start + end) * 0.5f);
    else
        shift = -Round(end);
    if (shift != 0.0f)
        MoveCharacters(first, lastMoved, shift, 0.0f);
}

bool TextLayout::FinishLine(int32_t first, int32_t last, int32_t current)
{
    float largest = 0.0f;
    // The largest size on the line sets its metrics, so one big character pushes the whole line
    // down.
    for (int32_t i = first; i < last; ++i)
        largest = std::max(largest, m_Sizes[size_t(i)]);
    const int32_t m = last > first ? int32_t(largest) : 0;
    const float ascent = Round(ScaledMetric(m, m_Font.m_Ascent));
    const float descent = Round(ScaledMetric(m, m_Font.m_Descent));
    const float spacing = Round(ScaledMetric(m, m_Font.m_LineSpacing));
    // The first line drops by its ascent. A later one adds the font's line gap to the distance
    // between the two lines: with ascent 18, descent -4 and spacing 24, (24 - 22) + (18 + 4) = 24
    // at a lineSpacing of 1.
    m_LineAdvance =
        m_Lines.empty()
            ? ascent
            : Round(m_Settings.lineSpacing * ((spacing - (ascent - descent)) + (ascent - m_PreviousDescent)));
    MoveCharacters(first, last - 1, 0.0f, m_LineAdvance);
    m_Pen.y += m_LineAdvance;

    // The descent is negative below the baseline, so subtracting it goes down: baseline 18 and
    // descent -4 end at 22.
    const float lineBottom = m_Pen.y - descent;
    if (lineBottom <= m_Settings.height || m_Settings.keepOutOfBoundsLines)
    {
        if (lineBottom > m_Settings.height)
            m_Fits = false;
        if (!m_Settings.alignByGeometry)
        {
            m_Top = std::min(m_Top, m_Pen.y - ascent);
            m_Bottom = std::max(m_Bottom, m_Pen.y - descent);
        }
        else
        {
            for (int32_t i = first; i < last; ++i)
            {
                const QuadEdges& edges = m_Quads[size_t(i)];
                // Both edges enter both comparisons, so the result does not depend on which of
                // them lies higher.
                m_Top = std::min(std::min(m_Top, edges.top), edges.bottom);
                m_Bottom = std::max(std::max(m_Bottom, edges.top), edges.bottom);
            }
        }
        m_PreviousDescent = descent;
        m_Lines.push_back(TextLineInfo{m_LineStart, int32_t(ScaledMetric(m, m_Font.m_LineSpacing)), m_Pen.y - ascent});
        // Position and alignment are final now, so the vertices can be written; the next line
        // needs the descent stored above.
        PlaceQuads(first, last);
        return true;
    }
    // The line is below the height: everything from its first character goes,
    // but the quad of the character being laid stays written.
    m_Fits = false;
    // With first 3 and current 5 the count goes from 24 to 16: the three quads of the finished
    // lines and one more, which Generate places. The other arrays are cut to the finished lines
    // alone.
    m_VertexCount -= 4 * (current - first);
    m_CursorPositions.resize(size_t(first));
    m_Advances.resize(size_t(first));
    m_Sizes.resize(size_t(first));
    return false;
}

Rectf TextLayout::GetBlockRect() const
{
    const float width = Round(m_WidestLine);
    // With no finished line m_Top still holds its starting value, so no height can be taken from
    // it.
    if (m_Lines.empty())
        return Rectf{0.0f, 0.0f, width, 0.0f};
    const float y = Round(m_Top);
    // Taken between rounded edges, so that the bottom lies on the pixel grid as well as the top.
    const float height = Round(m_Bottom) - y;
    float x = 0.0f;
    // Matches AlignLine: right-aligned lines end at x = 0, and centred ones lie half on each side
    // of it.
    if (m_Settings.alignment == 2)
        x = -width;
    else if (m_Settings.alignment == 1)
        x = -Round(width * 0.5f);
    return Rectf{x, y, width, height};
}
