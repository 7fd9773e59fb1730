#pragma once

// The layout record of one character of a novel text: its size, style and width
// from the character's attributes, the glyph metrics read from the font, the
// position the line layout gives it and the vertices it builds from them. Beside
// it the batch of characters asked of a dynamic font in one request.

#include "Game/ADV/Text/TextData.h"
#include "External/ManagedRuntime/StringBuilder.h"
#include "Managed/Engine/Font.h"
#include "Managed/Engine/RectTransform.h"
#include "Managed/Engine/Sprite.h"
#include "Managed/Engine/UIRecords.h"

namespace Zurad
{
struct NovelTextGenerator;

// The character classes of the class library's white-space and separator tests.
bool IsUnicodeSeparator(char16_t c);
bool IsUnicodeWhiteSpace(char16_t c);

struct NovelTextCharLayout : System::Object
{
    bool _isAutoLineBreak;
    TextCharData* _charData;
    RovedEngine::CharacterInfo _charInfo;
    float _width;
    int32_t _fontSize;
    int32_t _defaultFontSize;
    RovedEngine::FontStyle _fontStyle;
    ri2var::Array<RovedEngine::UIVertex>* _verts;
    float _x;
    float _y;
    bool _isNoGlyph;
    bool _isSprite;
    RovedEngine::Color _effectColor;
    bool _isFixedSpace;
    float _rubySpacing;
    bool _isVisible;
    float _bitmapScale;
    // The record's place in its build's character list (-1 for ruby and dash
    // characters): lines and strokes find their characters by it.
    int32_t _index;

    // A parsed character (or a stroke's dash) with the generator's font and settings.
    void Ctor(TextCharData* charData, NovelTextGenerator* generator);
    // A ruby character: explicit font, size and style, no fixed spaces.
    void Ctor(TextCharData* charData, RovedEngine::Font* font, int32_t size, int32_t bmpFontSize,
              RovedEngine::FontStyle style);

    char16_t get_Char() { return _charData->_character; }
    const TextCharAttributes& Attributes() { return _charData->_attributes; }

    bool IsLineBreak() { return _charData->IsLineBreak(); }
    bool IsLineEnd() { return _isAutoLineBreak || IsLineBreak(); }
    bool NeedsNoGlyph() { return _isNoGlyph || _isFixedSpace || IsLineBreak(); }
    bool IsBlank() { return NeedsNoGlyph() || IsUnicodeWhiteSpace(get_Char()); }
    bool IsNotDrawnAsGlyph() { return NeedsNoGlyph() || _isSprite; }
    bool CannotBreakBefore();
    float get_BeginX() { return _x - _rubySpacing; }
    float get_EndX() { return _x + _width + _rubySpacing; }

    bool TrySetCharacterInfo(RovedEngine::Font* font);
    void SetCharacterInfoOrFallback(RovedEngine::Font* font);
    // Builds verts (4, or 12 for a dash) for the generator's font with the default colour.
    void MakeVertices(NovelTextGenerator* generator, RovedEngine::Color defaultColor);

    // ---- Inline sprites ----
    RovedEngine::Sprite* GetSprite(NovelTextGenerator* generator);
    // The image object standing for this character under parent; none when it has no sprite.
    RovedEngine::RectTransform* CreateSpriteObject(RovedEngine::RectTransform* parent, NovelTextGenerator* generator);

    float get_X() { return _x; }
    void set_X(float value) { _x = value; }
    float get_Y() { return _y; }
    void set_Y(float value) { _y = value; }
    void AddX(float dx) { _x += dx; }
    void AddY(float dy) { _y += dy; }
    float get_Width() { return _width; }
    int32_t get_FontSize() { return _fontSize; }
    int32_t get_DefaultFontSize() { return _defaultFontSize; }
    RovedEngine::FontStyle get_FontStyle() { return _fontStyle; }
    ri2var::Array<RovedEngine::UIVertex>* get_Verts() { return _verts; }
    bool get_IsVisible() { return _isVisible; }
    void set_IsVisible(bool value) { _isVisible = value; }
    void SetEffectColor(RovedEngine::Color color) { _effectColor = color; }
    void ResetEffectColor() { _effectColor = RovedEngine::Color{1, 1, 1, 1}; }
    float get_RubySpacing() { return _rubySpacing; }
    bool get_IsSprite() { return _isSprite; }
    bool get_IsFixedSpace() { return _isFixedSpace; }
    float get_BitmapScale() { return _bitmapScale; }

    static RovedEngine::Color32 ToColor32(RovedEngine::Color color);

    static void Describe(ri2var::ClassBuilder<NovelTextCharLayout>& c);

private:
    void Init(TextCharData* charData, RovedEngine::Font* font, int32_t size, int32_t bmpFontSize,
              RovedEngine::FontStyle style, float spaceWidth);
    void InitSprite(NovelTextGenerator* generator);
    void SetQuadFromCharInfo(bool dynamicFont, RovedEngine::UIVertex* quad);
    void MakeDashVertices(RovedEngine::UIVertex* quad);
};
using NovelTextCharList = System::Collections::Generic::List<NovelTextCharLayout*>;

// The characters of one font request: one size and one style.
struct GlyphRequest : System::Object
{
    System::Text::StringBuilder* _text;
    int32_t _fontSize;
    RovedEngine::FontStyle _fontStyle;

    void Ctor(NovelTextCharLayout* record);
    void Ctor(String* text, int32_t fontSize, RovedEngine::FontStyle fontStyle);
    bool TryAdd(NovelTextCharLayout* record);
    String* get_Text() { return _text->ToString(); }

    static void Describe(ri2var::ClassBuilder<GlyphRequest>& c);
};
} // namespace Zurad
