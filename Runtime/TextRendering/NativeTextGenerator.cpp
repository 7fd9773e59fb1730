/*
 * Lays out a text for a rect and keeps the vertices, character positions and lines in y-up space
 * relative to the rect's pivot. Populate either reuses the previous results, when text, request
 * and font state all match, or hands over to Generate. Generate converts the text, runs one layout
 * pass, or several when searching for the largest size that fits, then moves the block to its
 * anchor. The inputs of a generation are remembered last, and only if its result can be reused.
 */
#include "Runtime/TextRendering/NativeTextGenerator.h"

#include "Runtime/TextRendering/Font.h"
#include "Runtime/Utilities/UTF16String.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <optional>

using TextRenderingPrivate::Font;

namespace
{
// Equal as bits: 0 and -0 move -0 differently.
bool SameBits(const Vector3f& a, const Vector3f& b)
{
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}
} // namespace

// The anchor first places the block in the rect, with y running down, then the pivot point is
// moved to the origin. For a 200 by 100 rect, a block at y 0 of height 20, anchor 4 and pivot
// (0.5, 0.5), x is 100 - 100 = 0 and y is 40 - 50 = -10. An anchor outside 0 to 8 skips the first
// step.
Vector3f ComputeTextPivotOffset(float width, float height, const Rectf& block, int32_t anchor, const Vector2f& pivot,
                                bool round)
{
    float x = 0.0f, y = 0.0f;
    if (anchor >= 0 && anchor <= 8)
    {
        const int32_t column = anchor % 3, row = anchor / 3;
        x = column == 0 ? 0.0f : column == 1 ? width * 0.5f : width;
        if (row == 0)
            y = -block.y;
        else if (row == 1)
            y = (height - block.height) * 0.5f - block.y;
        else
            y = height - (block.y + block.height);
    }
    x -= pivot.x * width;
    // The pivot counts from the bottom while y runs down here, hence the complement.
    y -= (1.0f - pivot.y) * height;
    if (round)
    {
        // Halves round upwards for both signs: 2.5 becomes 3 and -2.5 becomes -2.
        x = std::floor(x + 0.5f);
        y = std::floor(y + 0.5f);
    }
    return Vector3f{x, y, 0.0f};
}

void NativeTextGenerator::Populate(std::string_view utf8, Font* font, const TextGenerationRequest& request)
{
    // With a null font the old results stay in the vectors, but IsPopulated reports false.
    m_Populated = false;
    if (font == nullptr)
        return;
    if (IsRepeat(utf8, *font, request))
    {
        // When the glyph texture fills up, the font carries over only the wanted glyphs and those
        // used in the current frame, so a reused text must still mark its own.
        font->MarkCharactersUsed(m_UsedGlyphs);
        m_Populated = true;
        return;
    }
    Generate(utf8, *font, request);
}

bool NativeTextGenerator::IsRepeat(std::string_view utf8, const Font& font, const TextGenerationRequest& request) const
{
    return m_Repeatable && font.GetInstanceID() == m_LastFontID && request == m_LastRequest && utf8 == m_LastText &&
           font.GetLayoutState() == m_LastFontState;
}

void NativeTextGenerator::Generate(std::string_view utf8, Font& font, const TextGenerationRequest& request)
{
    // Cleared before any result is overwritten, so that the remembered inputs never describe a
    // half-replaced generation.
    m_Repeatable = false;
    const uint32_t resets = font.GetTextureResetCount();
    bool repeatable = true;
    const int32_t anchor = request.anchor;
    const int32_t alignment = anchor >= 0 && anchor <= 8 ? anchor % 3 : 0;
    const float w = request.extents.x * request.scaleFactor + 0.0001f;
    const float h = request.extents.y * request.scaleFactor + 0.0001f;
    // Overflow lifts the limit for the layout only; w and h still serve the anchor and pivot.
    const float layoutWidth = request.horizontalOverflow == 1 ? FLT_MAX : w;
    const float layoutHeight = request.verticalOverflow == 1 ? FLT_MAX : h;
    int32_t fontSize = request.fontSize;
    if (fontSize == 0 && font.IsDynamic())
        fontSize = font.m_FontSize;
    const bool bestFit = request.bestFit && !(request.horizontalOverflow == 1 && request.verticalOverflow == 1);
    const auto scaled = [&](int32_t value)
    { return std::min(int32_t(std::floor(float(value) * request.scaleFactor)), TextRenderingPrivate::kMaxFontSize); };
    const int32_t s = scaled(fontSize);
    int32_t lo = scaled(request.minSize);
    int32_t hi = scaled(std::max(request.minSize, request.maxSize));
    // The search starts from the requested size, brought into the range from lo to hi.
    const int32_t c = bestFit ? (s < lo ? lo : std::min(s, hi)) : s;

    // UTF-16 never needs more units than UTF-8 has bytes, so the buffer suffices and is then cut
    // to the converted length.
    m_Text.resize(utf8.size() + 1);
    m_Text.resize(ConvertUTF8ToUTF16(utf8, m_Text.data()));
    int32_t d = c;
    TextLayoutSettings settings;
    settings.color = request.color;
    settings.size = c;
    settings.scaleFactor = request.scaleFactor;
    settings.lineSpacing = request.lineSpacing;
    settings.style = request.fontStyle;
    settings.richText = request.richText;
    settings.width = layoutWidth;
    settings.height = layoutHeight;
    settings.alignment = alignment;
    settings.tabSize = 4;
    settings.pixelCorrect = true;
    settings.pixelScale = 1.0f;
    settings.keepOutOfBoundsLines = request.generateOutOfBounds;
    settings.alignByGeometry = request.alignByGeometry;

    // A top-anchored block's first line starts at y 0, and the offset depends on
    // nothing else of the block when the extents are the request's own: the lines
    // are then placed as they are finished, and placed again only where the block
    // came out otherwise (lines above the first, or placed by their geometry).
    const bool boundsFixed = !request.updateBounds || (request.horizontalOverflow != 1 && request.verticalOverflow != 1);
    const bool topAnchored = anchor < 0 || anchor > 8 || anchor / 3 == 0;
    std::optional<Vector3f> expectedOffset;
    if (boundsFixed && topAnchored)
        expectedOffset = ComputeTextPivotOffset(w, h, Rectf{0.0f, 0.0f, 0.0f, 0.0f}, anchor, request.pivot, true);

    std::optional<TextLayout> layout;
    for (;;)
    {
        m_Vertices.resize(utf8.size() * 4 + 4);
        // The base size stays c in every pass and only the ratio changes; a size of 0 must not be
        // divided by.
        settings.sizeRatio = c != 0 ? float(d) / float(c) : 1.0f;
        layout.reset();
        layout.emplace(m_Vertices, m_Text.data(), m_Text.size(), font, settings, m_LayoutBuffers);
        layout->Prepare();
        if (expectedOffset)
            layout->SetYUpOffset(*expectedOffset);
        repeatable = repeatable && layout->IsRepeatable();
        const bool fits = layout->Generate();
        if (!bestFit || lo >= hi)
            break;
        if (fits)
            lo = d;
        else
            hi = d - 1;
        // Rounding up makes d exceed lo while lo < hi, so each pass narrows the range. With lo 10,
        // hi 40 and d 14, a fit gives lo 14 and d 27; a miss there gives hi 26 and d 20. The loop
        // ends only after a pass at the final d, so the layout kept matches the reported size,
        // even if the minimum itself does not fit.
        d = (lo + hi + 1) / 2;
    }

    m_BestFitSize = d;
    const Rectf block = layout->GetBlockRect();
    m_ExtentsWidth = request.updateBounds && request.horizontalOverflow == 1 ? block.width : w;
    m_ExtentsHeight = request.updateBounds && request.verticalOverflow == 1 ? block.height : h;
    const Vector3f offset = ComputeTextPivotOffset(m_ExtentsWidth, m_ExtentsHeight, block, anchor, request.pivot, true);
    if (!expectedOffset || !SameBits(*expectedOffset, offset))
        layout->PlaceYUp(offset);
    m_VertexCount = layout->GetVertexCount();
    m_Vertices.resize(size_t(m_VertexCount));
    const std::vector<Vector2f>& cursors = layout->GetCursorPositions();
    const std::vector<float>& advances = layout->GetAdvances();
    m_Characters.resize(cursors.size());
    // The offset is added while y still runs down, then the sum is negated: cursor y 12 with
    // offset -50 gives 38.
    for (size_t i = 0; i < cursors.size(); ++i)
        m_Characters[i] = UICharInfo{{cursors[i].x + offset.x, -(cursors[i].y + offset.y)}, advances[i]};
    m_Lines.clear();
    for (const TextLineInfo& line : layout->GetLines())
        m_Lines.push_back(UILineInfo{line.firstCharacter, line.height, -(line.top + offset.y)});
    m_Populated = true;

    // A texture reset during the generation may have let other text request
    // glyphs in between: the keys the font holds are then not this text's.
    if (!repeatable || font.GetTextureResetCount() != resets)
        return;
    m_Repeatable = true;
    m_LastText.assign(utf8);
    m_LastFontID = font.GetInstanceID();
    // Read after the layout, since its passes may themselves have added glyphs to the font.
    m_LastFontState = font.GetLayoutState();
    m_LastRequest = request;
    m_UsedGlyphs = font.GetLastRequestedKeys();
}
