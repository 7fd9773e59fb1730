#include "Game/ADV/NovelText/NovelTextCharLayout.h"

#include "Game/ADV/NovelText/NovelText.h"
#include "Managed/Engine/Mathf.h"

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

bool IsUnicodeWhiteSpace(char16_t c)
{
    return IsUnicodeSeparator(c) || (c >= u'\u0009' && c <= u'\u000D') || c == u'\u0085';
}

// ---- Construction ----

void NovelTextCharLayout::Ctor(TextCharData* charData, NovelTextGenerator* generator)
{
    _effectColor = Color{1, 1, 1, 1};
    _index = -1;
    const TextCharAttributes& attributes = charData->_attributes;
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
        _fontSize = RovedEngine::Mathf::FloorToInt(generator->get_SupOrSubSizeScale() * float(_fontSize));
        if (!font->get_dynamic())
            _bitmapScale = float(_fontSize) / float(bmpFontSize);
    }
    if (attributes.isSpace)
    {
        _width = float(attributes.spaceSize);
        _isFixedSpace = true;
    }
    InlineSpriteSet* sprites = generator->get_InlineSprites();
    if (sprites != nullptr && (attributes.isEmoji || sprites->Contains(get_Char())))
        InitSprite(generator);
}

void NovelTextCharLayout::Ctor(TextCharData* charData, Font* font, int32_t size, int32_t bmpFontSize,
                               FontStyle style)
{
    _effectColor = Color{1, 1, 1, 1};
    _index = -1;
    Init(charData, font, size, bmpFontSize, style, -1);
}

void NovelTextCharLayout::Init(TextCharData* charData, Font* font, int32_t size, int32_t bmpFontSize,
                               FontStyle style, float spaceWidth)
{
    _charData = charData;
    const TextCharAttributes& attributes = charData->_attributes;
    _fontSize = _defaultFontSize = attributes.isSize ? attributes.size : size;
    if (attributes.isBold && attributes.isItalic)
        _fontStyle = FontStyle::BoldAndItalic;
    else if (attributes.isItalic)
        _fontStyle = FontStyle::Italic;
    else if (attributes.isBold)
        _fontStyle = FontStyle::Bold;
    else
        _fontStyle = style;
    if (IsLineBreak())
        _width = 0;
    else if (spaceWidth >= 0 && IsUnicodeWhiteSpace(get_Char()))
    {
        _isFixedSpace = true;
        _width = spaceWidth;
    }
    _bitmapScale = font->get_dynamic() ? 1.0f : float(_fontSize) / float(bmpFontSize);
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
    const bool found = font->get_dynamic() ? font->GetCharacterInfo(get_Char(), &_charInfo, _fontSize, _fontStyle)
                                           : font->GetCharacterInfo(get_Char(), &_charInfo, 0, FontStyle::Normal);
    if (!found)
        return false;
    _width = float(_charInfo.get_advance()) * _bitmapScale;
    if (Attributes().isDash)
        _width *= float(Attributes().dashSize);
    return true;
}

void NovelTextCharLayout::SetCharacterInfoOrFallback(Font* font)
{
    if (TrySetCharacterInfo(font))
        return;
    _isNoGlyph = true;
    _width = float(_fontSize);
}

// ---- Vertices ----

Color32 NovelTextCharLayout::ToColor32(Color color)
{
    auto channel = [](float value) { return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f); };
    return Color32{channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

void NovelTextCharLayout::MakeVertices(NovelTextGenerator* generator, Color defaultColor)
{
    if (IsNotDrawnAsGlyph())
        return;
    const TextCharAttributes& attributes = Attributes();
    const Color base = attributes.isColor ? attributes.color : defaultColor;
    const Color32 color = ToColor32(
        Color{base.r * _effectColor.r, base.g * _effectColor.g, base.b * _effectColor.b, base.a * _effectColor.a});
    UIVertex quad[4];
    for (UIVertex& vertex : quad)
    {
        vertex = UIVertex::simpleVertex;
        vertex.color = color;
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
        raise += float(_fontSize);
    if (attributes.isSuperscript)
        raise += (1 - generator->get_SupOrSubSizeScale()) * float(_defaultFontSize);
    for (UIVertex& vertex : quad)
        vertex.position.y += raise;
    // The array is kept between vertex builds: a reveal step allocates nothing.
    if (_verts == nullptr || _verts->Length() != 4)
        _verts = NewArray<UIVertex>(4);
    std::copy(quad, quad + 4, _verts->Data());
}

void NovelTextCharLayout::SetQuadFromCharInfo(bool dynamicFont, UIVertex* quad)
{
    const RovedEngine::Rect& vert = _charInfo.vert;
    float minX = float(int32_t(vert.x));
    float maxX = float(int32_t(vert.x + vert.width));
    float minY = float(int32_t(vert.y + vert.height));
    float maxY = float(int32_t(vert.y));
    if (!dynamicFont)
    {
        minX *= _bitmapScale;
        maxX *= _bitmapScale;
        minY *= _bitmapScale;
        maxY *= _bitmapScale;
    }
    const float b = 0.1f * float(_fontSize);
    quad[0].position = {_x + minX, _y + minY + b, 0};
    quad[1].position = {_x + maxX, _y + minY + b, 0};
    quad[2].position = {_x + maxX, _y + maxY + b, 0};
    quad[3].position = {_x + minX, _y + maxY + b, 0};
    quad[0].texCoord0 = _charInfo.get_uvBottomLeft();
    quad[1].texCoord0 = _charInfo.get_uvBottomRight();
    quad[2].texCoord0 = _charInfo.get_uvTopRight();
    quad[3].texCoord0 = _charInfo.get_uvTopLeft();
}

// Three slices: the outer thirds of the glyph keep their size, the middle third
// stretches over the rest of the width.
void NovelTextCharLayout::MakeDashVertices(UIVertex* quad)
{
    const float centre = _y + float(_fontSize / 2);
    const float half = std::fabs(quad[2].position.y - quad[0].position.y) * 0.5f;
    quad[0].position.y = quad[1].position.y = centre - half;
    quad[2].position.y = quad[3].position.y = centre + half;

    const float x0 = quad[0].position.x;
    const float t = (quad[1].position.x - quad[0].position.x) / 3;
    const float x1 = x0 + _width;
    const float edges[4] = {x0, x0 + t, x1 - t, x1};

    const Vector2 a = quad[0].texCoord0, b = quad[1].texCoord0, c = quad[2].texCoord0, d = quad[3].texCoord0;
    auto lerp = [](Vector2 from, Vector2 to, float k) {
        return Vector2{from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k};
    };
    const Vector2 p1 = lerp(a, b, 1.0f / 3), p2 = lerp(a, b, 2.0f / 3);
    const Vector2 q1 = lerp(d, c, 1.0f / 3), q2 = lerp(d, c, 2.0f / 3);
    const Vector2 uvs[3][4] = {{a, p1, q1, d}, {p1, p2, q2, q1}, {p2, b, c, q2}};

    if (_verts == nullptr || _verts->Length() != 12)
        _verts = NewArray<UIVertex>(12);
    UIVertex* out = _verts->Data();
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
        .RI2VAR_FIELD(_isAutoLineBreak, kFieldPrivate)
        .RI2VAR_FIELD(_charData, kFieldPrivate)
        .RI2VAR_FIELD(_charInfo, kFieldPrivate)
        .RI2VAR_FIELD(_width, kFieldPrivate)
        .RI2VAR_FIELD(_fontSize, kFieldPrivate)
        .RI2VAR_FIELD(_defaultFontSize, kFieldPrivate)
        .RI2VAR_FIELD(_fontStyle, kFieldPrivate)
        .RI2VAR_FIELD(_verts, kFieldPrivate)
        .RI2VAR_FIELD(_x, kFieldPrivate)
        .RI2VAR_FIELD(_y, kFieldPrivate)
        .RI2VAR_FIELD(_isNoGlyph, kFieldPrivate)
        .RI2VAR_FIELD(_isSprite, kFieldPrivate)
        .RI2VAR_FIELD(_effectColor, kFieldPrivate)
        .RI2VAR_FIELD(_isFixedSpace, kFieldPrivate)
        .RI2VAR_FIELD(_rubySpacing, kFieldPrivate)
        .RI2VAR_FIELD(_isVisible, kFieldPrivate)
        .RI2VAR_FIELD(_bitmapScale, kFieldPrivate)
        .RI2VAR_FIELD(_index, kFieldPrivate)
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
    Ctor(nullptr, record->_fontSize, record->_fontStyle);
    _text->Append(record->get_Char());
}

void GlyphRequest::Ctor(String* text, int32_t fontSize, FontStyle fontStyle)
{
    _text = New<System::Text::StringBuilder>();
    _text->Append(text);
    _fontSize = fontSize;
    _fontStyle = fontStyle;
}

bool GlyphRequest::TryAdd(NovelTextCharLayout* record)
{
    if (record->_fontSize != _fontSize || record->_fontStyle != _fontStyle)
        return false;
    _text->Append(record->get_Char());
    return true;
}

void GlyphRequest::Describe(ClassBuilder<GlyphRequest>& c)
{
    using Self = GlyphRequest;
    c.Name("Zurad", "GlyphRequest")
        .RI2VAR_FIELD(_text, kFieldPrivate)
        .RI2VAR_FIELD(_fontSize, kFieldPrivate)
        .RI2VAR_FIELD(_fontStyle, kFieldPrivate)
        .Constructor<Overload<Self, void(NovelTextCharLayout*)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(String*, int32_t, FontStyle)>(&Self::Ctor)>()
        .RI2VAR_METHOD(TryAdd)
        .RI2VAR_METHOD(get_Text);
}
} // namespace Zurad
