#pragma once

// The layout engine of a novel text, a component beside it: the settings, the
// build (parse, character records, glyph supply, line layout, ruby and strokes,
// click areas) and the vertex build that the text's mesh fill turns into quads.
// A change of the reveal length costs a vertex build only, never a layout.

#include "Game/ADV/NovelText/InlineSpriteSet.h"
#include "Game/ADV/NovelText/LineBreakRules.h"
#include "Game/ADV/NovelText/NovelTextExtras.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/TextRendering/TextGenerator.h"
#include "Managed/Engine/Transform/RectTransform.h"

namespace Zurad
{
struct NovelText;
struct NovelTextClickArea;
using NovelTextClickAreaList = System::Collections::Generic::List<NovelTextClickArea*>;

enum class GeneratorDirtyState : int32_t
{
    None = 0,
    Vertices = 1,
    All = 2,
};
void Describe(ri2var::ClassBuilder<GeneratorDirtyState>& c);

// An inline sprite's image object and the character it stands for.
struct NovelTextSpriteObject : System::Object
{
    NovelTextCharLayout* _char;
    RovedEngine::RectTransform* rectTransform;

    void Ctor(NovelTextCharLayout* record, RovedEngine::RectTransform* rectTransform)
    {
        _char = record;
        this->rectTransform = rectTransform;
    }
    static void Describe(ri2var::ClassBuilder<NovelTextSpriteObject>& c);
};
using NovelTextSpriteObjectList = System::Collections::Generic::List<NovelTextSpriteObject*>;
using GlyphRequestList = System::Collections::Generic::List<GlyphRequest*>;

struct NovelTextGenerator : RovedEngine::MonoBehaviour
{
    enum WordWrapFlags : int32_t
    {
        kLatinWordWrap = 1,
        kLineBreakRules = 2,
    };
    static constexpr char16_t kDefaultDashChar = u'\u2014';
    static constexpr int32_t kSupplyRounds = 5;

    NovelText* novelText;
    TextData* textData;
    float width;
    float height;
    float totalHeight;
    float heightInRect;
    float spaceWidth;
    float letterSpacing;
    int32_t wordWrap;
    int32_t lengthOfView;
    LineBreakRules* lineBreakRules;
    float rubySizeScale;
    float supOrSubSizeScale;
    InlineSpriteSet* inlineSprites;
    char16_t dashChar;
    int32_t bmpFontSize;
    bool keepBitmapFontBaseline;
    RovedEngine::RectTransform* rectTransform;
    NovelTextLineList* lines;
    RovedEngine::Vector3 endPosition;
    NovelTextExtras* extras;
    NovelTextSpriteObjectList* spriteObjects;
    bool spriteObjectsMade;
    NovelTextClickAreaList* clickAreas;
    bool debugLog;
    bool isRequestingCharacters;
    GeneratorDirtyState dirtyState;
    bool forceRebuild;
    System::Action<RovedEngine::Font*>* rebuiltHandler;
    // The character records of the last build.
    NovelTextCharList* chars;
    // Full layouts run so far: lets callers see that a reveal did not lay out again.
    int32_t buildCount;
    // The records of the build before (its characters, ruby and dashes), made over
    // in order for the characters of this one, and how many are taken: a page's
    // records and their vertex arrays are most of what a build would allocate.
    NovelTextCharList* spareRecords;
    int32_t spareRecordsTaken;
    // The vertices the page's glyphs, ruby and strokes list when all are shown and
    // the first of them, counted by the last vertex build as it made them.
    int32_t pageVertexCount;
    RovedEngine::UIVertex firstPageVertex;

    void Ctor();

    // ---- Settings ----
    NovelText* get_NovelText();
    ri2var::Ref<RovedEngine::RectTransform> get_CachedRectTransform();
    TextData* get_TextData() { return textData; }
    float get_Width() { return width; }
    float get_Height() { return height; }
    float get_HeightInRect() { return heightInRect; }
    float get_TotalHeight() { return totalHeight; }
    float get_SpaceWidth() { return spaceWidth; }
    void set_SpaceWidth(float value);
    float get_LetterSpacing() { return letterSpacing; }
    void set_LetterSpacing(float value);
    int32_t get_WordWrap() { return wordWrap; }
    void set_WordWrap(int32_t value);
    int32_t get_LengthOfView() { return lengthOfView; }
    void set_LengthOfViewField(int32_t value) { lengthOfView = value; }
    int32_t get_CurrentLengthOfView();
    LineBreakRules* get_LineBreakRules() { return lineBreakRules; }
    void set_LineBreakRules(LineBreakRules* value);
    float get_RubySizeScale() { return rubySizeScale; }
    void set_RubySizeScale(float value);
    float get_SupOrSubSizeScale() { return supOrSubSizeScale; }
    void set_SupOrSubSizeScale(float value);
    InlineSpriteSet* get_InlineSprites() { return inlineSprites; }
    void set_InlineSprites(InlineSpriteSet* value);
    char16_t get_DashChar() { return dashChar == 0 ? kDefaultDashChar : dashChar; }
    void set_DashChar(char16_t value) { dashChar = value; }
    int32_t get_BmpFontSize();
    void set_BmpFontSize(int32_t value) { bmpFontSize = value; }
    bool get_KeepBitmapFontBaseline() { return keepBitmapFontBaseline; }
    void set_KeepBitmapFontBaseline(bool value) { keepBitmapFontBaseline = value; }
    NovelTextLineList* get_Lines() { return lines; }
    NovelTextCharList* get_Chars() { return chars; }
    RovedEngine::Vector3 get_EndPosition() { return endPosition; }
    NovelTextExtras* get_Extras() { return extras; }
    NovelTextClickAreaList* get_ClickAreas() { return clickAreas; }
    NovelTextSpriteObjectList* get_SpriteObjects() { return spriteObjects; }
    bool get_DebugLog() { return debugLog; }
    void set_DebugLog(bool value) { debugLog = value; }
    bool get_IsRequestingCharacters() { return isRequestingCharacters; }
    GeneratorDirtyState get_DirtyState() { return dirtyState; }
    bool get_ForceRebuild() { return forceRebuild; }
    void set_ForceRebuild(bool value) { forceRebuild = value; }
    int32_t get_BuildCount() { return buildCount; }
    // The component's font, size and style, the settings every record starts from.
    RovedEngine::Font* get_Font();
    bool IsDynamicFont();

    // ---- Rebuild requests ----
    void Refresh();
    float get_PreferredHeight();
    UIVertexList* CreateVertexList();
    void SetVerticesDirty();
    void SetAllDirty() { dirtyState = GeneratorDirtyState::All; }
    void ChangeAll();
    void UpdateVisibility();
    // The two parameterless update entry points: they only refresh.
    void LateUpdate() { Refresh(); }
    void OnValidate() { Refresh(); }

    // ---- Build ----
    void Build();
    NovelTextCharList* CreateCharList(TextCharList* charList);
    // A record of the build for a parsed character (or a stroke's dash), and for a
    // ruby character: a spare one made over when there is one left, else a new one.
    NovelTextCharLayout* MakeRecord(TextCharData* charData);
    NovelTextCharLayout* MakeRubyRecord(TextCharData* charData, RovedEngine::Font* font, int32_t size,
                                        int32_t bmpFontSize, RovedEngine::FontStyle style);

    // ---- Glyph supply ----
    void SetFontCharacters(RovedEngine::Font* font, NovelTextCharList* records);
    bool TrySetAllCharacterInfo(RovedEngine::Font* font, NovelTextCharList* records);
    void RequestCharacters(RovedEngine::Font* font, NovelTextCharList* records);
    GlyphRequestList* MakeRequestList(NovelTextCharList* records);
    static void AddToRequestList(NovelTextCharLayout* record, GlyphRequestList* list);
    static void SetCharacterInfoFallback(RovedEngine::Font* font, NovelTextCharList* records);
    void SetExtraCharactersFallback();
    void OnFontTextureRebuilt(RovedEngine::Font* font);

    // ---- Line breaking and line layout ----
    bool IsHangingIndentChar(NovelTextCharLayout* c);
    bool CannotBreakBetween(NovelTextCharLayout* following, NovelTextCharLayout* preceding);
    bool IsNoSplitRepeat(NovelTextCharLayout* preceding, NovelTextCharLayout* following);
    void LayoutX(NovelTextCharList* records);
    int32_t GetAutoLineBreakIndex(NovelTextCharList* records, int32_t lineStart, int32_t overflowIndex);
    int32_t SearchBreakIndex(NovelTextCharList* records, int32_t lineStart, int32_t index);
    NovelTextLineList* CreateLines(NovelTextCharList* records);
    void ApplyAlignment(NovelTextLineList* lines, RovedEngine::TextAnchor anchor);
    void ApplyPivotOffset(NovelTextLineList* lines);
    NovelTextLineLayout* FindLine(NovelTextCharLayout* c);

    // ---- Vertices ----
    UIVertexList* MakeVertexList(NovelTextLineList* lines, int32_t length);
    // The vertices the page's glyphs, ruby and strokes list when all are shown, as
    // the last vertex build made them, and the first of them in first (left as it is
    // when the page has none).
    int32_t GetPageVertices(RovedEngine::UIVertex& first);

    // ---- Inline sprites ----
    void UpdateSpriteObjects(NovelTextLineList* lines);
    void ClearSpriteObjects();

    // ---- Click areas ----
    void MakeClickAreas(NovelTextCharList* records);
    void RefreshClickAreas();

    static void Describe(ri2var::ClassBuilder<NovelTextGenerator>& c);

private:
    template <typename T> void SetAndChangeAll(T& field, T value)
    {
        field = value;
        ChangeAll();
    }
    // Makes the last build's records the spares of the next one.
    void KeepRecordsAsSpares();
    NovelTextCharLayout* TakeSpareRecord();
    // The visibility pass; appends the visible characters' vertices when list is given.
    void MarkVisible(NovelTextLineList* lines, int32_t length, UIVertexList* list);
    // Counts a record of a line on the page, its vertices just made, into pageVertexCount.
    void CountPageVertices(NovelTextCharLayout* c);
    // Counts the extras' vertices over the page's lines, theirs just made, into pageVertexCount.
    void CountPageExtrasVertices();
    void LogDebugError(const char* message);
};
} // namespace Zurad
