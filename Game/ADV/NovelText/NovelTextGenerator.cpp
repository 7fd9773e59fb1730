#include "Game/ADV/NovelText/NovelTextGenerator.h"

#include "Game/ADV/AdvText.h"
#include "Game/ADV/NovelText/NovelTextEventTrigger.h"
#include "Managed/Engine/Application.h"
#include "Managed/Engine/Attributes.h"
#include "Managed/Engine/ComponentMenuAttribute.h"
#include "Managed/Engine/Debug.h"
#include "Managed/UI/Core/Pools.h"

namespace Zurad
{
using namespace ri2var;
using RovedEngine::Color;
using RovedEngine::Font;
using RovedEngine::RectTransform;
using RovedEngine::UIVertex;
using RovedEngine::Vector2;
using RovedEngine::Vector3;

void Describe(ClassBuilder<GeneratorDirtyState>& c)
{
    c.Name("Zurad", "GeneratorDirtyState");
}

void NovelTextSpriteObject::Describe(ClassBuilder<NovelTextSpriteObject>& c)
{
    c.Name("Zurad", "NovelTextSpriteObject")
        .Field<&NovelTextSpriteObject::_char>("_char", kFieldPrivate)
        .Field<&NovelTextSpriteObject::_rectTransform>("_rectTransform", kFieldPrivate);
}

void NovelTextGenerator::Ctor()
{
    _spaceWidth = -1;
    _letterSpacing = 1;
    _wordWrap = kLatinWordWrap | kLineBreakRules;
    _lengthOfView = -1;
    _rubySizeScale = 0.5f;
    _supOrSubSizeScale = 0.5f;
    _dashChar = kDefaultDashChar;
    _bmpFontSize = 1;
    _lines = New<NovelTextLineList>();
    _clickAreas = New<NovelTextClickAreaList>();
    _chars = New<NovelTextCharList>();
    MonoBehaviour::Ctor();
}

// ---- Settings ----

NovelText* NovelTextGenerator::get_NovelText()
{
    if (_novelText == nullptr)
        _novelText = GetComponent<NovelText>();
    return _novelText;
}

ri2var::Ref<RectTransform> NovelTextGenerator::get_CachedRectTransform()
{
    if (!RovedEngine::Object::op_Implicit(_rectTransform))
        _rectTransform = GetComponent<RectTransform>();
    return _rectTransform;
}

Font* NovelTextGenerator::get_Font()
{
    return get_NovelText()->get_font();
}

bool NovelTextGenerator::IsDynamicFont()
{
    return get_Font()->get_dynamic();
}

void NovelTextGenerator::set_SpaceWidth(float value)
{
    SetAndChangeAll(_spaceWidth, value);
}
void NovelTextGenerator::set_LetterSpacing(float value)
{
    SetAndChangeAll(_letterSpacing, value);
}
void NovelTextGenerator::set_WordWrap(int32_t value)
{
    SetAndChangeAll(_wordWrap, value);
}
void NovelTextGenerator::set_LineBreakRules(LineBreakRules* value)
{
    SetAndChangeAll(_lineBreakRules, value);
}
void NovelTextGenerator::set_RubySizeScale(float value)
{
    SetAndChangeAll(_rubySizeScale, value);
}
void NovelTextGenerator::set_SupOrSubSizeScale(float value)
{
    SetAndChangeAll(_supOrSubSizeScale, value);
}
void NovelTextGenerator::set_InlineSprites(InlineSpriteSet* value)
{
    SetAndChangeAll(_inlineSprites, value);
}

int32_t NovelTextGenerator::get_CurrentLengthOfView()
{
    if (_lengthOfView >= 0)
        return _lengthOfView;
    return _textData != nullptr ? _textData->get_Length() : 0;
}

int32_t NovelTextGenerator::get_BmpFontSize()
{
    if (_bmpFontSize > 0 || IsDynamicFont())
        return _bmpFontSize;
    RovedEngine::Debug::LogErrorWithContext(
        Str("Novel text: the bitmap font size must be positive for a font that is not dynamic; 1 is used"), this);
    return 1;
}

void NovelTextGenerator::LogDebugError(const char* message)
{
    if (_debugLog)
        RovedEngine::Debug::LogErrorWithContext(Str(message), this);
}

// ---- Rebuild requests ----

void NovelTextGenerator::Refresh()
{
    // A text without a font has no glyphs to lay out: like its mesh, the layout
    // waits for one (and stays dirty until then).
    if (!RovedEngine::Object::op_Implicit(get_Font()))
        return;
    if (_dirtyState == GeneratorDirtyState::All)
    {
        ClearSpriteObjects();
        Build();
        _dirtyState = GeneratorDirtyState::None;
    }
    UpdateSpriteObjects(_lines);
}

float NovelTextGenerator::get_PreferredHeight()
{
    Refresh();
    return _totalHeight;
}

void NovelTextGenerator::SetVerticesDirty()
{
    const GeneratorDirtyState before = _dirtyState;
    CallVirtual<&RovedEngine::UI::Graphic::SetVerticesDirty>(get_NovelText());
    if (before != GeneratorDirtyState::All)
        _dirtyState = GeneratorDirtyState::Vertices;
}

void NovelTextGenerator::ChangeAll()
{
    if (NovelText* text = get_NovelText())
        CallVirtual<&RovedEngine::UI::Graphic::SetAllDirty>(text);
}

UIVertexList* NovelTextGenerator::CreateVertexList()
{
    if (_dirtyState == GeneratorDirtyState::All || _forceRebuild)
    {
        if (_forceRebuild)
            LogDebugError("Novel text: a rebuild was forced by a mesh fill without a vertex notification");
        Build();
    }
    else
        UpdateSpriteObjects(_lines);
    _dirtyState = GeneratorDirtyState::None;

    const Color color = get_NovelText()->get_color();
    for (int32_t l = 0; l < _lines->get_Count(); ++l)
    {
        NovelTextCharList* chars = _lines->get_Item(l)->_chars;
        for (int32_t i = 0; i < chars->get_Count(); ++i)
            chars->get_Item(i)->MakeVertices(this, color);
    }
    if (_extras != nullptr)
        _extras->MakeVertices(this, color);
    UIVertexList* list = MakeVertexList(_lines, get_CurrentLengthOfView());
    RefreshClickAreas();
    return list;
}

void NovelTextGenerator::UpdateVisibility()
{
    MarkVisible(_lines, get_CurrentLengthOfView(), nullptr);
}

// ---- Build ----

void NovelTextGenerator::Build()
{
    if (_isRequestingCharacters)
    {
        LogDebugError("Novel text: a build was asked for during a font request");
        return;
    }
    ++_buildCount;
    NovelText* text = get_NovelText();
    _textData = New<TextData>(CallVirtual<&RovedEngine::UI::Text::get_text>(text));
    if (_debugLog)
        RovedEngine::Debug::Log(_textData->get_SourceText());
    const RovedEngine::Rect rect = get_CachedRectTransform()->get_rect();
    _width = std::fabs(rect.width);
    _height = std::fabs(rect.height);
    _chars = CreateCharList(_textData->get_CharList());
    _extras = New<NovelTextExtras>(_chars, this);
    SetFontCharacters(text->get_font(), _chars);
    _extras->InitAfterCharacterInfo(this);
    LayoutX(_chars);
    _lines = CreateLines(_chars);
    ApplyAlignment(_lines, text->get_alignment());
    ApplyPivotOffset(_lines);
    _extras->Layout(this);
    MakeClickAreas(_chars);
    _spriteObjectsMade = false;
    _forceRebuild = false;
}

NovelTextCharList* NovelTextGenerator::CreateCharList(TextCharList* charList)
{
    auto* records = New<NovelTextCharList>(charList->get_Count());
    for (int32_t i = 0; i < charList->get_Count(); ++i)
    {
        auto* record = New<NovelTextCharLayout>(charList->get_Item(i), this);
        record->_index = i;
        records->Add(record);
    }
    return records;
}

// ---- Glyph supply ----

void NovelTextGenerator::SetFontCharacters(Font* font, NovelTextCharList* records)
{
    for (int32_t round = 0; round < kSupplyRounds; ++round)
    {
        if (TrySetAllCharacterInfo(font, records))
            return;
        RequestCharacters(font, records);
    }
    SetCharacterInfoFallback(font, records);
    SetExtraCharactersFallback();
    if (_debugLog)
    {
        LogDebugError("Novel text: glyphs still missing after the font requests; they are left out");
        TrySetAllCharacterInfo(font, records);
    }
}

bool NovelTextGenerator::TrySetAllCharacterInfo(Font* font, NovelTextCharList* records)
{
    for (int32_t i = 0; i < records->get_Count(); ++i)
        if (!records->get_Item(i)->TrySetCharacterInfo(font))
            return false;
    if (_extras == nullptr)
        return true;
    NovelTextStrokeList* strokes = _extras->_strokes;
    for (int32_t i = 0; i < strokes->get_Count(); ++i)
        if (!strokes->get_Item(i)->_strokeChar->TrySetCharacterInfo(font))
            return false;
    NovelTextRubyGroupList* groups = _extras->_rubyGroups;
    for (int32_t g = 0; g < groups->get_Count(); ++g)
    {
        NovelTextCharList* rubyChars = groups->get_Item(g)->_rubyChars;
        for (int32_t i = 0; i < rubyChars->get_Count(); ++i)
            if (!rubyChars->get_Item(i)->TrySetCharacterInfo(font))
                return false;
    }
    return true;
}

void NovelTextGenerator::RequestCharacters(Font* font, NovelTextCharList* records)
{
    GlyphRequestList* list = MakeRequestList(records);
    _isRequestingCharacters = true;
    if (_rebuiltHandler == nullptr)
        _rebuiltHandler = MakeDelegate<System::Action<Font*>, &NovelTextGenerator::OnFontTextureRebuilt>(this);
    Font::add_fontTextureRebuilt(_rebuiltHandler);
    try
    {
        for (int32_t i = 0; i < list->get_Count(); ++i)
        {
            GlyphRequest* request = list->get_Item(i);
            font->RequestCharactersInTexture(request->get_Text(), request->_fontSize, request->_fontStyle);
        }
    }
    catch (...)
    {
        Font::remove_fontTextureRebuilt(_rebuiltHandler);
        _isRequestingCharacters = false;
        throw;
    }
    Font::remove_fontTextureRebuilt(_rebuiltHandler);
    _isRequestingCharacters = false;
}

GlyphRequestList* NovelTextGenerator::MakeRequestList(NovelTextCharList* records)
{
    auto* list = New<GlyphRequestList>();
    for (int32_t i = 0; i < records->get_Count(); ++i)
        AddToRequestList(records->get_Item(i), list);
    if (_extras == nullptr)
        return list;
    for (int32_t i = 0; i < _extras->_strokes->get_Count(); ++i)
        AddToRequestList(_extras->_strokes->get_Item(i)->_strokeChar, list);
    for (int32_t g = 0; g < _extras->_rubyGroups->get_Count(); ++g)
    {
        NovelTextCharList* rubyChars = _extras->_rubyGroups->get_Item(g)->_rubyChars;
        for (int32_t i = 0; i < rubyChars->get_Count(); ++i)
            AddToRequestList(rubyChars->get_Item(i), list);
    }
    return list;
}

void NovelTextGenerator::AddToRequestList(NovelTextCharLayout* record, GlyphRequestList* list)
{
    if (record->IsNotDrawnAsGlyph())
        return;
    for (int32_t i = 0; i < list->get_Count(); ++i)
        if (list->get_Item(i)->TryAdd(record))
            return;
    list->Add(New<GlyphRequest>(record));
}

void NovelTextGenerator::SetCharacterInfoFallback(Font* font, NovelTextCharList* records)
{
    for (int32_t i = 0; i < records->get_Count(); ++i)
        records->get_Item(i)->SetCharacterInfoOrFallback(font);
}

// Ruby and dash glyphs that stay missing are left out (width 0, not drawn) rather
// than drawn with whatever the failed query left in their metrics.
void NovelTextGenerator::SetExtraCharactersFallback()
{
    auto leaveOut = [this](NovelTextCharLayout* record) {
        if (record->TrySetCharacterInfo(get_Font()))
            return;
        record->_isNoGlyph = true;
        record->_width = 0;
    };
    for (int32_t i = 0; i < _extras->_strokes->get_Count(); ++i)
        leaveOut(_extras->_strokes->get_Item(i)->_strokeChar);
    for (int32_t g = 0; g < _extras->_rubyGroups->get_Count(); ++g)
    {
        NovelTextCharList* rubyChars = _extras->_rubyGroups->get_Item(g)->_rubyChars;
        for (int32_t i = 0; i < rubyChars->get_Count(); ++i)
            leaveOut(rubyChars->get_Item(i));
    }
}

void NovelTextGenerator::OnFontTextureRebuilt(Font*)
{
    LogDebugError("Novel text: the font texture was rebuilt during a font request");
}

// ---- Vertices ----

void NovelTextGenerator::MarkVisible(NovelTextLineList* lines, int32_t length, UIVertexList* list)
{
    if (length <= 0 && lines->get_Count() == 0)
        return;
    int32_t shown = 0;
    for (int32_t l = 0; l < lines->get_Count(); ++l)
    {
        NovelTextLineLayout* line = lines->get_Item(l);
        if (line->_isOver)
            break;
        NovelTextCharList* chars = line->_chars;
        for (int32_t i = 0; i < chars->get_Count(); ++i)
        {
            NovelTextCharLayout* c = chars->get_Item(i);
            c->_isVisible = shown + i < length;
            if (c->IsLineBreak() || !c->_isVisible)
                continue;
            if (list != nullptr && !c->NeedsNoGlyph() && !c->_isSprite && c->_verts != nullptr)
                for (uintptr_t v = 0; v < c->_verts->Length(); ++v)
                    list->Add(c->_verts->Data()[v]);
            _endPosition = Vector3{c->get_EndX(), line->_y, 0};
        }
        shown += chars->get_Count();
    }
}

UIVertexList* NovelTextGenerator::MakeVertexList(NovelTextLineList* lines, int32_t length)
{
    UIVertexList* list = RovedEngine::UI::ListPool<UIVertex>::Get();
    if (length <= 0 && lines->get_Count() == 0)
        return list;
    MarkVisible(lines, length, list);
    if (_extras != nullptr)
        _extras->MakeVertexList(list, _endPosition, this);
    return list;
}

// ---- Inline sprites ----

void NovelTextGenerator::UpdateSpriteObjects(NovelTextLineList* lines)
{
    if (!_spriteObjectsMade)
    {
        ClearSpriteObjects();
        _spriteObjects = New<NovelTextSpriteObjectList>();
        RectTransform* parent = get_CachedRectTransform();
        for (int32_t l = 0; l < lines->get_Count(); ++l)
        {
            NovelTextCharList* chars = lines->get_Item(l)->_chars;
            for (int32_t i = 0; i < chars->get_Count(); ++i)
                if (RectTransform* object = chars->get_Item(i)->CreateSpriteObject(parent, this))
                    _spriteObjects->Add(New<NovelTextSpriteObject>(chars->get_Item(i), object));
        }
        _spriteObjectsMade = true;
    }
    for (int32_t i = 0; i < _spriteObjects->get_Count(); ++i)
    {
        NovelTextSpriteObject* entry = _spriteObjects->get_Item(i);
        RovedEngine::GameObject* object = entry->_rectTransform->get_gameObject();
        if (object->get_activeSelf() != entry->_char->_isVisible)
            object->SetActive(entry->_char->_isVisible);
    }
}

void NovelTextGenerator::ClearSpriteObjects()
{
    if (_spriteObjects == nullptr)
        return;
    for (int32_t i = 0; i < _spriteObjects->get_Count(); ++i)
    {
        RovedEngine::GameObject* object = _spriteObjects->get_Item(i)->_rectTransform->get_gameObject();
        if (RovedEngine::Application::get_isPlaying())
            RovedEngine::Object::Destroy(object);
        else
            RovedEngine::Object::DestroyImmediate(object, false);
    }
    _spriteObjects->Clear();
    _spriteObjects = nullptr;
    _spriteObjectsMade = false;
}

// ---- Click areas ----

void NovelTextGenerator::MakeClickAreas(NovelTextCharList* records)
{
    _clickAreas = New<NovelTextClickAreaList>();
    const int32_t n = records->get_Count();
    int32_t i = 0;
    while (i < n)
    {
        const TextCharAttributes& top = records->get_Item(i)->Attributes();
        if (!top.isEventTop)
        {
            ++i;
            continue;
        }
        auto* span = New<NovelTextCharList>();
        do
        {
            span->Add(records->get_Item(i));
            ++i;
        } while (i < n && records->get_Item(i)->Attributes().isEvent && !records->get_Item(i)->Attributes().isEventTop);
        _clickAreas->Add(New<NovelTextClickArea>(get_NovelText(), int32_t(top.eventType), top.eventArg, span));
    }
}

void NovelTextGenerator::RefreshClickAreas()
{
    for (int32_t i = 0; i < _clickAreas->get_Count(); ++i)
        _clickAreas->get_Item(i)->RefreshRects();
}

void NovelTextGenerator::Describe(ClassBuilder<NovelTextGenerator>& c)
{
    using Self = NovelTextGenerator;
    using RovedEngine::SerializeField;
    c.Name("Zurad", "NovelTextGenerator")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/Internal/NovelTextGenerator")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_novelText, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_textData, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_width, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_height, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_totalHeight, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_heightInRect, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_spaceWidth, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_letterSpacing, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_wordWrap, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_lengthOfView, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_lineBreakRules, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_rubySizeScale, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_supOrSubSizeScale, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_inlineSprites, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_dashChar, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_bmpFontSize, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_keepBitmapFontBaseline, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_rectTransform, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_lines, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_endPosition, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_extras, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_spriteObjects, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_spriteObjectsMade, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_clickAreas, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_debugLog, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_isRequestingCharacters, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_dirtyState, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_forceRebuild, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_rebuiltHandler, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_chars, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_buildCount, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_TextData)
        .RI2VAR_METHOD(get_Width)
        .RI2VAR_METHOD(get_Height)
        .RI2VAR_METHOD(get_HeightInRect)
        .RI2VAR_METHOD(get_SpaceWidth)
        .RI2VAR_METHOD(set_SpaceWidth)
        .RI2VAR_METHOD(get_LetterSpacing)
        .RI2VAR_METHOD(set_LetterSpacing)
        .RI2VAR_METHOD(get_WordWrap)
        .RI2VAR_METHOD(set_WordWrap)
        .RI2VAR_METHOD(get_LengthOfView)
        .RI2VAR_METHOD(get_CurrentLengthOfView)
        .RI2VAR_METHOD(get_LineBreakRules)
        .RI2VAR_METHOD(set_LineBreakRules)
        .RI2VAR_METHOD(get_RubySizeScale)
        .RI2VAR_METHOD(set_RubySizeScale)
        .RI2VAR_METHOD(get_SupOrSubSizeScale)
        .RI2VAR_METHOD(set_SupOrSubSizeScale)
        .RI2VAR_METHOD(get_InlineSprites)
        .RI2VAR_METHOD(set_InlineSprites)
        .RI2VAR_METHOD(get_DashChar)
        .RI2VAR_METHOD(get_BmpFontSize)
        .RI2VAR_METHOD(get_Lines)
        .RI2VAR_METHOD(get_EndPosition)
        .RI2VAR_METHOD(get_Extras)
        .RI2VAR_METHOD(get_ClickAreas)
        .RI2VAR_METHOD(get_IsRequestingCharacters)
        .RI2VAR_METHOD(get_ForceRebuild)
        .RI2VAR_METHOD(set_ForceRebuild)
        .RI2VAR_METHOD(Refresh)
        .RI2VAR_METHOD(get_PreferredHeight)
        .RI2VAR_METHOD(CreateVertexList)
        .RI2VAR_METHOD(SetVerticesDirty)
        .RI2VAR_METHOD(SetAllDirty)
        .RI2VAR_METHOD(ChangeAll)
        .RI2VAR_METHOD(UpdateVisibility)
        .RI2VAR_METHOD(LateUpdate, kMethodPrivate)
        .RI2VAR_METHOD(OnValidate, kMethodPrivate)
        .RI2VAR_METHOD(Build)
        .RI2VAR_METHOD(CreateCharList)
        .RI2VAR_METHOD(SetFontCharacters)
        .RI2VAR_METHOD(TrySetAllCharacterInfo)
        .RI2VAR_METHOD(RequestCharacters)
        .RI2VAR_METHOD(MakeRequestList)
        .RI2VAR_METHOD(AddToRequestList)
        .RI2VAR_METHOD(SetCharacterInfoFallback)
        .RI2VAR_METHOD(OnFontTextureRebuilt)
        .RI2VAR_METHOD(CannotBreakBetween)
        .RI2VAR_METHOD(LayoutX)
        .RI2VAR_METHOD(GetAutoLineBreakIndex)
        .RI2VAR_METHOD(SearchBreakIndex)
        .RI2VAR_METHOD(CreateLines)
        .RI2VAR_METHOD(ApplyAlignment)
        .RI2VAR_METHOD(ApplyPivotOffset)
        .RI2VAR_METHOD(MakeVertexList)
        .RI2VAR_METHOD(UpdateSpriteObjects)
        .RI2VAR_METHOD(ClearSpriteObjects)
        .RI2VAR_METHOD(MakeClickAreas)
        .RI2VAR_METHOD(RefreshClickAreas);
}
} // namespace Zurad
