#pragma once

// The layout record of one character of a novel text: its size, style and width
// from the character's attributes, the glyph metrics read from the font, the
// position the line layout gives it and the vertices it builds from them. Beside
// it the batch of characters asked of a dynamic font in one request.

#include "Game/ADV/Text/TextData.h"
#include "External/ManagedRuntime/StringBuilder.h"
#include "Managed/Engine/TextRendering/Font.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "Managed/Engine/Sprites/Sprite.h"
#include "Managed/Engine/UI/UIRecords.h"

namespace Zurad
{
struct NovelTextGenerator;

// The class library's separator test (its white-space test is String::IsWhiteSpace).
bool IsUnicodeSeparator(char16_t c);

struct NovelTextCharLayout : System::Object
{
    bool isAutoLineBreak;
    TextCharData* charData;
    RovedEngine::CharacterInfo charInfo;
    float width;
    int32_t fontSize;
    int32_t defaultFontSize;
    RovedEngine::FontStyle fontStyle;
    ri2var::Array<RovedEngine::UIVertex>* verts;
    float x;
    float y;
    bool isNoGlyph;
    bool isSprite;
    RovedEngine::Color effectColor;
    bool isFixedSpace;
    float rubySpacing;
    bool isVisible;
    float bitmapScale;
    // The record's place in its build's character list (-1 for ruby and dash
    // characters): lines and strokes find their characters by it.
    int32_t index;
    // The vertex array of the character this record stood for in an earlier build:
    // the next vertex build of the same length fills it again instead of making one.
    ri2var::Array<RovedEngine::UIVertex>* keptVerts;
    // What verts were made from besides the build's glyph metrics and settings: a
    // reveal step changes none of these, so its vertex build leaves verts as they are.
    int32_t vertsBuild;
    float vertsX;
    float vertsY;
    float vertsWidth;
    RovedEngine::Color vertsDefaultColor;
    RovedEngine::Color vertsEffectColor;
    bool vertsKeptBaseline;

    // A parsed character (or a stroke's dash) with the generator's font and settings.
    void Ctor(TextCharData* charData, NovelTextGenerator* generator);
    // A ruby character: explicit font, size and style, no fixed spaces.
    void Ctor(TextCharData* charData, RovedEngine::Font* font, int32_t size, int32_t bmpFontSize,
              RovedEngine::FontStyle style);
    // Back to the state of a record before its constructor runs (every field
    // zero), its vertex array kept aside for the next vertex build: a generator
    // makes a record of an earlier build over for a character of the next one.
    void Recycle();

    char16_t get_Char() { return charData->character; }
    const TextCharAttributes& Attributes() { return charData->attributes; }

    bool IsLineBreak() { return charData->IsLineBreak(); }
    bool IsLineEnd() { return isAutoLineBreak || IsLineBreak(); }
    bool NeedsNoGlyph() { return isNoGlyph || isFixedSpace || IsLineBreak(); }
    bool IsBlank() { return NeedsNoGlyph() || String::IsWhiteSpace(get_Char()); }
    bool IsNotDrawnAsGlyph() { return NeedsNoGlyph() || isSprite; }
    bool CannotBreakBefore();
    float get_BeginX() { return x - rubySpacing; }
    float get_EndX() { return x + width + rubySpacing; }

    bool TrySetCharacterInfo(RovedEngine::Font* font);
    void SetCharacterInfoOrFallback(RovedEngine::Font* font);
    // Builds verts (4, or 12 for a dash) for the generator's font with the default colour.
    void MakeVertices(NovelTextGenerator* generator, RovedEngine::Color defaultColor);
    // Appends verts, when they are made, to the end of list.
    void AppendVertsTo(System::Collections::Generic::List<RovedEngine::UIVertex>* list);

    // ---- Inline sprites ----
    RovedEngine::Sprite* GetSprite(NovelTextGenerator* generator);
    // The image object standing for this character under parent; none when it has no sprite.
    RovedEngine::RectTransform* CreateSpriteObject(RovedEngine::RectTransform* parent, NovelTextGenerator* generator);

    float get_X() { return x; }
    void set_X(float value) { x = value; }
    float get_Y() { return y; }
    void set_Y(float value) { y = value; }
    void AddX(float dx) { x += dx; }
    void AddY(float dy) { y += dy; }
    float get_Width() { return width; }
    int32_t get_FontSize() { return fontSize; }
    int32_t get_DefaultFontSize() { return defaultFontSize; }
    RovedEngine::FontStyle get_FontStyle() { return fontStyle; }
    ri2var::Array<RovedEngine::UIVertex>* get_Verts() { return verts; }
    bool get_IsVisible() { return isVisible; }
    void set_IsVisible(bool value) { isVisible = value; }
    void SetEffectColor(RovedEngine::Color color) { effectColor = color; }
    void ResetEffectColor() { effectColor = RovedEngine::Color{1, 1, 1, 1}; }
    float get_RubySpacing() { return rubySpacing; }
    bool get_IsSprite() { return isSprite; }
    bool get_IsFixedSpace() { return isFixedSpace; }
    float get_BitmapScale() { return bitmapScale; }

    // Inline: every vertex build converts each character's colour.
    static RovedEngine::Color32 ToColor32(RovedEngine::Color color)
    {
        auto channel = [](float value) { return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f); };
        return RovedEngine::Color32{channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
    }

    static void Describe(ri2var::ClassBuilder<NovelTextCharLayout>& c);

private:
    void Init(TextCharData* charData, RovedEngine::Font* font, int32_t size, int32_t bmpFontSize,
              RovedEngine::FontStyle style, float spaceWidth);
    void InitSprite(NovelTextGenerator* generator);
    void SetQuadFromCharInfo(bool dynamicFont, RovedEngine::UIVertex* quad);
    void MakeDashVertices(RovedEngine::UIVertex* quad);
    // verts at the length, filled again from the kept array when that has it.
    RovedEngine::UIVertex* VertsOfLength(uintptr_t length);
};
using NovelTextCharList = System::Collections::Generic::List<NovelTextCharLayout*>;

// The characters of one font request: one size and one style.
struct GlyphRequest : System::Object
{
    System::Text::StringBuilder* text;
    int32_t fontSize;
    RovedEngine::FontStyle fontStyle;

    void Ctor(NovelTextCharLayout* record);
    void Ctor(String* text, int32_t fontSize, RovedEngine::FontStyle fontStyle);
    bool TryAdd(NovelTextCharLayout* record);
    String* get_Text() { return text->ToString(); }

    static void Describe(ri2var::ClassBuilder<GlyphRequest>& c);
};
} // namespace Zurad
