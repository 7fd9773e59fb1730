#pragma once

// A string drawn through the engine's text generator: the generator lays out the
// glyphs, the text moves its quads into the UI mesh in canvas units, shifted so the
// anchor point sits on the pixel grid. Beside it the font settings record and the
// tracker that re-draws texts when their font's glyph texture was rebuilt.

#include "Managed/Engine/TextRendering/TextGenerator.h"
#include "Managed/UI/Graphics/Masking.h"
#include "Managed/UI/Layout/LayoutRebuilder.h"

namespace RovedEngine::UI
{
struct FontData : System::Object
{
    Font* m_Font;
    int32_t m_FontSize;
    FontStyle m_FontStyle;
    bool m_BestFit;
    int32_t m_MinSize;
    int32_t m_MaxSize;
    TextAnchor m_Alignment;
    bool m_AlignByGeometry;
    bool m_RichText;
    HorizontalWrapMode m_HorizontalOverflow;
    VerticalWrapMode m_VerticalOverflow;
    float m_LineSpacing;

    static constexpr int32_t kMaxFontSize = 300;

    static FontData* CreateDefault();

    Font* get_font() { return m_Font; }
    void set_font(Font* value) { m_Font = value; }
    int32_t get_fontSize() { return m_FontSize; }
    void set_fontSize(int32_t value) { m_FontSize = value; }
    FontStyle get_fontStyle() { return m_FontStyle; }
    void set_fontStyle(FontStyle value) { m_FontStyle = value; }
    bool get_bestFit() { return m_BestFit; }
    void set_bestFit(bool value) { m_BestFit = value; }
    int32_t get_minSize() { return m_MinSize; }
    void set_minSize(int32_t value) { m_MinSize = value; }
    int32_t get_maxSize() { return m_MaxSize; }
    void set_maxSize(int32_t value) { m_MaxSize = value; }
    TextAnchor get_alignment() { return m_Alignment; }
    void set_alignment(TextAnchor value) { m_Alignment = value; }
    bool get_alignByGeometry() { return m_AlignByGeometry; }
    void set_alignByGeometry(bool value) { m_AlignByGeometry = value; }
    bool get_richText() { return m_RichText; }
    void set_richText(bool value) { m_RichText = value; }
    HorizontalWrapMode get_horizontalOverflow() { return m_HorizontalOverflow; }
    void set_horizontalOverflow(HorizontalWrapMode value) { m_HorizontalOverflow = value; }
    VerticalWrapMode get_verticalOverflow() { return m_VerticalOverflow; }
    void set_verticalOverflow(VerticalWrapMode value) { m_VerticalOverflow = value; }
    float get_lineSpacing() { return m_LineSpacing; }
    void set_lineSpacing(float value) { m_LineSpacing = value; }

    void OnBeforeSerialize() {}
    // Sizes stored out of range are brought back into it.
    void OnAfterDeserialize();

    static void Describe(ri2var::ClassBuilder<FontData>& c);
};

struct Text;

// The texts of each font, told when the font's glyph texture was rebuilt. It
// listens to the font event exactly while some font has texts.
struct FontUpdateTracker : System::Object
{
    static inline System::Collections::Generic::Dictionary<Font*, List<Text*>*>* s_TextsByFont; // static storage
    static inline System::Action<Font*>* s_RebuiltHandler;

    static void TrackText(Text* text);
    static void UntrackText(Text* text);
    static void OnFontTextureRebuilt(Font* font);

    static void Describe(ri2var::ClassBuilder<FontUpdateTracker>& c);

private:
    static System::Collections::Generic::Dictionary<Font*, List<Text*>*>* Texts();
    static System::Action<Font*>* Handler();
};

struct Text : MaskableGraphic
{
    FontData* m_FontData;
    System::String* m_Text;
    TextGenerator* m_Generator;
    TextGenerator* m_LayoutGenerator;
    bool m_IgnoreFontTextureChanges;
    ri2var::Array<UIVertex>* m_QuadScratch;

    // The engine's built-in font.
    static constexpr const char* kBuiltinFontName = "Arial.ttf";

    void Ctor();

    TextGenerator* get_generator();
    TextGenerator* get_layoutGenerator();
    Texture* get_mainTexture();
    Font* get_font() { return m_FontData->m_Font; }
    void set_font(Font* value);
    System::String* get_text() { return m_Text; }
    void set_text(System::String* value);

    bool get_richText() { return m_FontData->m_RichText; }
    void set_richText(bool value);
    bool get_bestFit() { return m_FontData->m_BestFit; }
    void set_bestFit(bool value);
    int32_t get_bestFitMinSize() { return m_FontData->m_MinSize; }
    void set_bestFitMinSize(int32_t value);
    int32_t get_bestFitMaxSize() { return m_FontData->m_MaxSize; }
    void set_bestFitMaxSize(int32_t value);
    TextAnchor get_alignment() { return m_FontData->m_Alignment; }
    void set_alignment(TextAnchor value);
    bool get_alignByGeometry() { return m_FontData->m_AlignByGeometry; }
    void set_alignByGeometry(bool value);
    int32_t get_fontSize() { return m_FontData->m_FontSize; }
    void set_fontSize(int32_t value);
    HorizontalWrapMode get_horizontalOverflow() { return m_FontData->m_HorizontalOverflow; }
    void set_horizontalOverflow(HorizontalWrapMode value);
    VerticalWrapMode get_verticalOverflow() { return m_FontData->m_VerticalOverflow; }
    void set_verticalOverflow(VerticalWrapMode value);
    float get_lineSpacing() { return m_FontData->m_LineSpacing; }
    void set_lineSpacing(float value);
    FontStyle get_fontStyle() { return m_FontData->m_FontStyle; }
    void set_fontStyle(FontStyle value);
    float get_pixelsPerUnit();

    void OnFontTextureChanged();
    void OnEnable();
    void OnDisable();
    void UpdateGeometry();
    void AssignBuiltinFont();
    TextGenerationSettings BuildGenerationSettings(Vector2 extents);
    static Vector2 AnchorPivot(TextAnchor anchor);
    void OnPopulateMesh(VertexHelper* vh);

    // ---- Layout element ----
    void CalculateLayoutInputHorizontal() {}
    void CalculateLayoutInputVertical() {}
    float get_minWidth() { return 0; }
    float get_preferredWidth();
    float get_flexibleWidth() { return -1; }
    float get_minHeight() { return 0; }
    float get_preferredHeight();
    float get_flexibleHeight() { return -1; }
    int32_t get_layoutPriority() { return 0; }

    static void Describe(ri2var::ClassBuilder<Text>& c);

private:
    // Stores a changed font setting and dirties vertices and layout.
    template <typename T> void SetFontSetting(T& field, T value);
};
} // namespace RovedEngine::UI
