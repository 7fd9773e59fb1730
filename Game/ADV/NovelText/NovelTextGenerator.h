#pragma once

// The layout engine of a novel text, a component beside it: the settings, the
// build (parse, character records, glyph supply, line layout, ruby and strokes,
// click areas) and the vertex build that the text's mesh fill turns into quads.
// A change of the reveal length costs a vertex build only, never a layout.

#include "Game/ADV/NovelText/InlineSpriteSet.h"
#include "Game/ADV/NovelText/LineBreakRules.h"
#include "Game/ADV/NovelText/NovelTextExtras.h"
#include "Managed/Engine/MonoBehaviour.h"
#include "Managed/Engine/RectTransform.h"
#include "Managed/Engine/TextGenerator.h"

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
    RovedEngine::RectTransform* _rectTransform;

    void Ctor(NovelTextCharLayout* record, RovedEngine::RectTransform* rectTransform)
    {
        _char = record;
        _rectTransform = rectTransform;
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

    NovelText* _novelText;
    TextData* _textData;
    float _width;
    float _height;
    float _totalHeight;
    float _heightInRect;
    float _spaceWidth;
    float _letterSpacing;
    int32_t _wordWrap;
    int32_t _lengthOfView;
    LineBreakRules* _lineBreakRules;
    float _rubySizeScale;
    float _supOrSubSizeScale;
    InlineSpriteSet* _inlineSprites;
    char16_t _dashChar;
    int32_t _bmpFontSize;
    bool _keepBitmapFontBaseline;
    RovedEngine::RectTransform* _rectTransform;
    NovelTextLineList* _lines;
    RovedEngine::Vector3 _endPosition;
    NovelTextExtras* _extras;
    NovelTextSpriteObjectList* _spriteObjects;
    bool _spriteObjectsMade;
    NovelTextClickAreaList* _clickAreas;
    bool _debugLog;
    bool _isRequestingCharacters;
    GeneratorDirtyState _dirtyState;
    bool _forceRebuild;
    System::Action<RovedEngine::Font*>* _rebuiltHandler;
    // The character records of the last build.
    NovelTextCharList* _chars;
    // Full layouts run so far: lets callers see that a reveal did not lay out again.
    int32_t _buildCount;

    void Ctor();

    // ---- Settings ----
    NovelText* get_NovelText();
    ri2var::Ref<RovedEngine::RectTransform> get_CachedRectTransform();
    TextData* get_TextData() { return _textData; }
    float get_Width() { return _width; }
    float get_Height() { return _height; }
    float get_HeightInRect() { return _heightInRect; }
    float get_TotalHeight() { return _totalHeight; }
    float get_SpaceWidth() { return _spaceWidth; }
    void set_SpaceWidth(float value);
    float get_LetterSpacing() { return _letterSpacing; }
    void set_LetterSpacing(float value);
    int32_t get_WordWrap() { return _wordWrap; }
    void set_WordWrap(int32_t value);
    int32_t get_LengthOfView() { return _lengthOfView; }
    void set_LengthOfViewField(int32_t value) { _lengthOfView = value; }
    int32_t get_CurrentLengthOfView();
    LineBreakRules* get_LineBreakRules() { return _lineBreakRules; }
    void set_LineBreakRules(LineBreakRules* value);
    float get_RubySizeScale() { return _rubySizeScale; }
    void set_RubySizeScale(float value);
    float get_SupOrSubSizeScale() { return _supOrSubSizeScale; }
    void set_SupOrSubSizeScale(float value);
    InlineSpriteSet* get_InlineSprites() { return _inlineSprites; }
    void set_InlineSprites(InlineSpriteSet* value);
    char16_t get_DashChar() { return _dashChar == 0 ? kDefaultDashChar : _dashChar; }
    void set_DashChar(char16_t value) { _dashChar = value; }
    int32_t get_BmpFontSize();
    void set_BmpFontSize(int32_t value) { _bmpFontSize = value; }
    bool get_KeepBitmapFontBaseline() { return _keepBitmapFontBaseline; }
    void set_KeepBitmapFontBaseline(bool value) { _keepBitmapFontBaseline = value; }
    NovelTextLineList* get_Lines() { return _lines; }
    NovelTextCharList* get_Chars() { return _chars; }
    RovedEngine::Vector3 get_EndPosition() { return _endPosition; }
    NovelTextExtras* get_Extras() { return _extras; }
    NovelTextClickAreaList* get_ClickAreas() { return _clickAreas; }
    NovelTextSpriteObjectList* get_SpriteObjects() { return _spriteObjects; }
    bool get_DebugLog() { return _debugLog; }
    void set_DebugLog(bool value) { _debugLog = value; }
    bool get_IsRequestingCharacters() { return _isRequestingCharacters; }
    GeneratorDirtyState get_DirtyState() { return _dirtyState; }
    bool get_ForceRebuild() { return _forceRebuild; }
    void set_ForceRebuild(bool value) { _forceRebuild = value; }
    int32_t get_BuildCount() { return _buildCount; }
    // The component's font, size and style, the settings every record starts from.
    RovedEngine::Font* get_Font();
    bool IsDynamicFont();

    // ---- Rebuild requests ----
    void Refresh();
    float get_PreferredHeight();
    UIVertexList* CreateVertexList();
    void SetVerticesDirty();
    void SetAllDirty() { _dirtyState = GeneratorDirtyState::All; }
    void ChangeAll();
    void UpdateVisibility();
    // The two parameterless update entry points: they only refresh.
    void LateUpdate() { Refresh(); }
    void OnValidate() { Refresh(); }

    // ---- Build ----
    void Build();
    NovelTextCharList* CreateCharList(TextCharList* charList);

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
    // The visibility pass; appends the visible characters' vertices when list is given.
    void MarkVisible(NovelTextLineList* lines, int32_t length, UIVertexList* list);
    void LogDebugError(const char* message);
};
} // namespace Zurad
