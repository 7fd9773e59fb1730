#include "Game/ADV/NovelText/NovelTextCharLayout.h"

#include "Game/ADV/NovelText/NovelText.h"
#include "Managed/Engine/Math/Mathf.h"

#include <algorithm>

namespace Zurad
{
using namespace ri2var;
using RovedEngine::Color;
using RovedEngine::Color32;
using RovedEngine::Font;
using RovedEngine::FontStyle;
using RovedEngine::UIVertex;
using RovedEngine::Vector2;

bool IsUnicodeSeparator(char16_t c)
{
    switch (c)
    {
    case u'\u0020':
    case u'\u00A0':
    case u'\u1680':
    case u'\u202F':
    case u'\u205F':
    case u'\u3000':
    case u'\u2028':
    case u'\u2029': return true;
    default: return c >= u'\u2000' && c <= u'\u200A';
    }
}

// ---- Construction ----

void NovelTextCharLayout::Ctor(TextCharData* charData, NovelTextGenerator* generator)
{
    effectColor = Color{1, 1, 1, 1};
    index = -1;
    const TextCharAttributes& attributes = charData->attributes;
    if (attributes.isDash)
    {
        // The record gets its own copy: the parsed text keeps its character.
        charData = New<TextCharData>(generator->get_DashChar(), attributes);
    }
    NovelText* text = generator->get_NovelText();
    Font* font = text->get_font();
    const int32_t bmpFontSize = generator->get_BmpFontSize();
    Init(charData, font, text->get_fontSize(), bmpFontSize, text->get_fontStyle(), generator->get_SpaceWidth());
    if (attributes.IsSuperOrSubscript())
    {
        this->fontSize = RovedEngine::Mathf::FloorToInt(generator->get_SupOrSubSizeScale() * float(this->fontSize));
        if (!font->get_dynamic())
            bitmapScale = float(this->fontSize) / float(bmpFontSize);
    }
    if (attributes.isSpace)
    {
        width = float(attributes.spaceSize);
        isFixedSpace = true;
    }
    InlineSpriteSet* sprites = generator->get_InlineSprites();
    if (sprites != nullptr && (attributes.isEmoji || sprites->Contains(get_Char())))
        InitSprite(generator);
}

void NovelTextCharLayout::Ctor(TextCharData* charData, Font* font, int32_t size, int32_t bmpFontSize,
                               FontStyle style)
{
    effectColor = Color{1, 1, 1, 1};
    index = -1;
    Init(charData, font, size, bmpFontSize, style, -1);
}

void NovelTextCharLayout::Init(TextCharData* charData, Font* font, int32_t size, int32_t bmpFontSize,
                               FontStyle style, float spaceWidth)
{
    this->charData = charData;
    const TextCharAttributes& attributes = charData->attributes;
    this->fontSize = defaultFontSize = attributes.isSize ? attributes.size : size;
    if (attributes.isBold && attributes.isItalic)
        this->fontStyle = FontStyle::BoldAndItalic;
    else if (attributes.isItalic)
        this->fontStyle = FontStyle::Italic;
    else if (attributes.isBold)
        this->fontStyle = FontStyle::Bold;
    else
        this->fontStyle = style;
    if (IsLineBreak())
        width = 0;
    else if (spaceWidth >= 0 && String::IsWhiteSpace(get_Char()))
    {
        isFixedSpace = true;
        width = spaceWidth;
    }
    bitmapScale = font->get_dynamic() ? 1.0f : float(this->fontSize) / float(bmpFontSize);
}

void NovelTextCharLayout::Recycle()
{
    if (verts != nullptr)
        keptVerts = verts;
    ri2var::Array<UIVertex>* kept = keptVerts;
    isAutoLineBreak = false;
    charData = nullptr;
    charInfo = RovedEngine::CharacterInfo{};
    width = 0;
    fontSize = defaultFontSize = 0;
    fontStyle = FontStyle::Normal;
    verts = nullptr;
    x = y = 0;
    isNoGlyph = isSprite = isFixedSpace = isVisible = false;
    effectColor = Color{};
    rubySpacing = 0;
    bitmapScale = 0;
    index = 0;
    keptVerts = kept;
}

bool NovelTextCharLayout::CannotBreakBefore()
{
    const TextCharAttributes& attributes = Attributes();
    return (attributes.isRuby && !attributes.isRubyTop) || (attributes.isGroup && !attributes.isGroupTop);
}

// ---- Glyph metrics ----

bool NovelTextCharLayout::TrySetCharacterInfo(Font* font)
{
    if (IsNotDrawnAsGlyph())
        return true;
    const bool found = font->get_dynamic() ? font->GetCharacterInfo(get_Char(), &charInfo, this->fontSize, this->fontStyle)
                                           : font->GetCharacterInfo(get_Char(), &charInfo, 0, FontStyle::Normal);
    if (!found)
        return false;
    width = float(charInfo.get_advance()) * bitmapScale;
    if (Attributes().isDash)
        width *= float(Attributes().dashSize);
    return true;
}

void NovelTextCharLayout::SetCharacterInfoOrFallback(Font* font)
{
    if (TrySetCharacterInfo(font))
        return;
    isNoGlyph = true;
    width = float(this->fontSize);
}

// ---- Vertices ----

namespace
{
// Channel for channel: the colour's own equality is approximate, and a colour
// changed by less than it tells still changes the vertices' bytes.
bool SameColor(const Color& a, const Color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
} // namespace

void NovelTextCharLayout::MakeVertices(NovelTextGenerator* generator, Color defaultColor)
{
    // Asked before anything of the parsed character is read: a reveal step finds
    // nearly every record unchanged.
    const int32_t build = generator->get_BuildCount();
    const bool keptBaseline = generator->get_KeepBitmapFontBaseline();
    if (verts != nullptr && vertsBuild == build && vertsX == x && vertsY == y && vertsWidth == width &&
        SameColor(vertsDefaultColor, defaultColor) && SameColor(vertsEffectColor, effectColor) &&
        vertsKeptBaseline == keptBaseline)
        return;
    if (IsNotDrawnAsGlyph())
        return;
    vertsBuild = build;
    vertsKeptBaseline = keptBaseline;
    vertsX = x;
    vertsY = y;
    vertsWidth = width;
    vertsDefaultColor = defaultColor;
    vertsEffectColor = effectColor;
    const TextCharAttributes& attributes = Attributes();
    const Color base = attributes.isColor ? attributes.color : defaultColor;
    const Color32 color = ToColor32(
        Color{base.r * effectColor.r, base.g * effectColor.g, base.b * effectColor.b, base.a * effectColor.a});
    // A glyph's quad is made where it is kept; a dash's quad is the pattern of its
    // three slices.
    UIVertex dashQuad[4];
    UIVertex* quad = attributes.isDash ? dashQuad : VertsOfLength(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        quad[i] = UIVertex::simpleVertex;
        quad[i].color = color;
    }
    const bool dynamicFont = generator->IsDynamicFont();
    SetQuadFromCharInfo(dynamicFont, quad);
    if (attributes.isDash)
    {
        MakeDashVertices(quad);
        return;
    }
    float raise = 0;
    if (!dynamicFont && !generator->get_KeepBitmapFontBaseline())
        raise += float(this->fontSize);
    if (attributes.isSuperscript)
        raise += (1 - generator->get_SupOrSubSizeScale()) * float(defaultFontSize);
    for (int32_t i = 0; i < 4; ++i)
        quad[i].position.y += raise;
}

void NovelTextCharLayout::AppendVertsTo(System::Collections::Generic::List<UIVertex>* list)
{
    if (verts == nullptr)
        return;
    const int32_t count = int32_t(verts->Length());
    std::copy_n(verts->Data(), count, list->AddSlots(count));
}

// The array is kept between vertex builds (a reveal step allocates nothing) and
// across builds by recycled records.
UIVertex* NovelTextCharLayout::VertsOfLength(uintptr_t length)
{
    if (verts == nullptr && keptVerts != nullptr && keptVerts->Length() == length)
        verts = keptVerts;
    if (verts == nullptr || verts->Length() != length)
        verts = NewArray<UIVertex>(length);
    keptVerts = nullptr;
    return verts->Data();
}

void NovelTextCharLayout::SetQuadFromCharInfo(bool dynamicFont, UIVertex* quad)
{
    const RovedEngine::Rect& vert = charInfo.vert;
    float minX = float(int32_t(vert.x));
    float maxX = float(int32_t(vert.x + vert.width));
    float minY = float(int32_t(vert.y + vert.height));
    float maxY = float(int32_t(vert.y));
    if (!dynamicFont)
    {
        minX *= bitmapScale;
        maxX *= bitmapScale;
        minY *= bitmapScale;
        maxY *= bitmapScale;
    }
    const float b = 0.1f * float(this->fontSize);
    quad[0].position = {x + minX, y + minY + b, 0};
    quad[1].position = {x + maxX, y + minY + b, 0};
    quad[2].position = {x + maxX, y + maxY + b, 0};
    quad[3].position = {x + minX, y + maxY + b, 0};
    quad[0].texCoord0 = charInfo.get_uvBottomLeft();
    quad[1].texCoord0 = charInfo.get_uvBottomRight();
    quad[2].texCoord0 = charInfo.get_uvTopRight();
    quad[3].texCoord0 = charInfo.get_uvTopLeft();
}

// Three slices: the outer thirds of the glyph keep their size, the middle third
// stretches over the rest of the width.
void NovelTextCharLayout::MakeDashVertices(UIVertex* quad)
{
    const float centre = y + float(this->fontSize / 2);
    const float half = std::fabs(quad[2].position.y - quad[0].position.y) * 0.5f;
    quad[0].position.y = quad[1].position.y = centre - half;
    quad[2].position.y = quad[3].position.y = centre + half;

    const float x0 = quad[0].position.x;
    const float t = (quad[1].position.x - quad[0].position.x) / 3;
    const float x1 = x0 + width;
    const float edges[4] = {x0, x0 + t, x1 - t, x1};

    const Vector2 a = quad[0].texCoord0, b = quad[1].texCoord0, c = quad[2].texCoord0, d = quad[3].texCoord0;
    auto lerp = [](Vector2 from, Vector2 to, float k) {
        return Vector2{from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k};
    };
    const Vector2 p1 = lerp(a, b, 1.0f / 3), p2 = lerp(a, b, 2.0f / 3);
    const Vector2 q1 = lerp(d, c, 1.0f / 3), q2 = lerp(d, c, 2.0f / 3);
    const Vector2 uvs[3][4] = {{a, p1, q1, d}, {p1, p2, q2, q1}, {p2, b, c, q2}};

    UIVertex* out = VertsOfLength(12);
    for (int32_t k = 0; k < 12; ++k)
    {
        const int32_t slice = k / 4, corner = k % 4;
        out[k] = quad[corner];
        const bool left = corner == 0 || corner == 3;
        out[k].position.x = left ? edges[slice] : edges[slice + 1];
        out[k].texCoord0 = uvs[slice][corner];
    }
}

void NovelTextCharLayout::Describe(ClassBuilder<NovelTextCharLayout>& c)
{
    using Self = NovelTextCharLayout;
    c.Name("Zurad", "NovelTextCharLayout")
        .RI2VAR_FIELD(isAutoLineBreak, kFieldPrivate)
        .RI2VAR_FIELD(charData, kFieldPrivate)
        .RI2VAR_FIELD(charInfo, kFieldPrivate)
        .RI2VAR_FIELD(width, kFieldPrivate)
        .RI2VAR_FIELD(fontSize, kFieldPrivate)
        .RI2VAR_FIELD(defaultFontSize, kFieldPrivate)
        .RI2VAR_FIELD(fontStyle, kFieldPrivate)
        .RI2VAR_FIELD(verts, kFieldPrivate)
        .RI2VAR_FIELD(x, kFieldPrivate)
        .RI2VAR_FIELD(y, kFieldPrivate)
        .RI2VAR_FIELD(isNoGlyph, kFieldPrivate)
        .RI2VAR_FIELD(isSprite, kFieldPrivate)
        .RI2VAR_FIELD(effectColor, kFieldPrivate)
        .RI2VAR_FIELD(isFixedSpace, kFieldPrivate)
        .RI2VAR_FIELD(rubySpacing, kFieldPrivate)
        .RI2VAR_FIELD(isVisible, kFieldPrivate)
        .RI2VAR_FIELD(bitmapScale, kFieldPrivate)
        .RI2VAR_FIELD(index, kFieldPrivate)
        .RI2VAR_FIELD(keptVerts, kFieldPrivate | kFieldNotSerialized)
        .Constructor<Overload<Self, void(TextCharData*, NovelTextGenerator*)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(TextCharData*, Font*, int32_t, int32_t, FontStyle)>(&Self::Ctor)>()
        .RI2VAR_METHOD(IsLineBreak)
        .RI2VAR_METHOD(IsLineEnd)
        .RI2VAR_METHOD(NeedsNoGlyph)
        .RI2VAR_METHOD(IsBlank)
        .RI2VAR_METHOD(CannotBreakBefore)
        .RI2VAR_METHOD(TrySetCharacterInfo)
        .RI2VAR_METHOD(SetCharacterInfoOrFallback)
        .RI2VAR_METHOD(MakeVertices)
        .RI2VAR_METHOD(GetSprite)
        .RI2VAR_METHOD(CreateSpriteObject)
        .RI2VAR_METHOD(get_X)
        .RI2VAR_METHOD(set_X)
        .RI2VAR_METHOD(get_Y)
        .RI2VAR_METHOD(set_Y)
        .RI2VAR_METHOD(get_Width)
        .RI2VAR_METHOD(get_FontSize)
        .RI2VAR_METHOD(get_DefaultFontSize)
        .RI2VAR_METHOD(get_FontStyle)
        .RI2VAR_METHOD(get_IsVisible)
        .RI2VAR_METHOD(SetEffectColor)
        .RI2VAR_METHOD(ResetEffectColor)
        .RI2VAR_METHOD(get_RubySpacing)
        .RI2VAR_METHOD(get_IsSprite)
        .RI2VAR_METHOD(get_IsFixedSpace)
        .RI2VAR_METHOD(get_BitmapScale);
}

// ---- GlyphRequest ----

void GlyphRequest::Ctor(NovelTextCharLayout* record)
{
    Ctor(nullptr, record->fontSize, record->fontStyle);
    this->text->Append(record->get_Char());
}

void GlyphRequest::Ctor(String* text, int32_t fontSize, FontStyle fontStyle)
{
    this->text = New<System::Text::StringBuilder>();
    this->text->Append(text);
    this->fontSize = fontSize;
    this->fontStyle = fontStyle;
}

bool GlyphRequest::TryAdd(NovelTextCharLayout* record)
{
    if (record->fontSize != this->fontSize || record->fontStyle != this->fontStyle)
        return false;
    this->text->Append(record->get_Char());
    return true;
}

void GlyphRequest::Describe(ClassBuilder<GlyphRequest>& c)
{
    using Self = GlyphRequest;
    c.Name("Zurad", "GlyphRequest")
        .RI2VAR_FIELD(text, kFieldPrivate)
        .RI2VAR_FIELD(fontSize, kFieldPrivate)
        .RI2VAR_FIELD(fontStyle, kFieldPrivate)
        .Constructor<Overload<Self, void(NovelTextCharLayout*)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(String*, int32_t, FontStyle)>(&Self::Ctor)>()
        .RI2VAR_METHOD(TryAdd)
        .RI2VAR_METHOD(get_Text);
}
} // namespace Zurad
