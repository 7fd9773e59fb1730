/*
 * Turns the text of the NovelText on the same object into character records, lines, vertices,
 * sprite objects and click areas. dirtyState decides whether Refresh and CreateVertexList run
 * Build afresh or go on with the last layout. Build parses the text, makes records, gets their
 * glyphs and then places them, and later steps read what earlier ones left in the records. The
 * reveal is separate from the layout: MarkVisible turns a character count into isVisible flags and
 * endPosition, which ruby, strokes and sprite objects follow. Records are kept from one build to
 * the next and made over, so pointers to them describe a character just until the next build.
 */
#include "Game/ADV/NovelText/NovelTextGenerator.h"

#include "Game/ADV/AdvText.h"
#include "Game/ADV/NovelText/NovelTextEventTrigger.h"
#include "Managed/Engine/Player/Application.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Core/Debug.h"
#include "Game/ADV/Data/ObjectPool.h"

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
        .Field<&NovelTextSpriteObject::rectTransform>("rectTransform", kFieldPrivate);
}

void NovelTextGenerator::Ctor()
{
    spaceWidth = -1;
    letterSpacing = 1;
    wordWrap = kLatinWordWrap | kLineBreakRules;
    // Negative means no limit: get_CurrentLengthOfView then gives the length of the whole text.
    lengthOfView = -1;
    rubySizeScale = 0.5f;
    supOrSubSizeScale = 0.5f;
    dashChar = kDefaultDashChar;
    bmpFontSize = 1;
    // These lists exist from the start because the code below walks them without a null check,
    // even before the first build. textData, extras and spriteObjects stay null until needed and
    // are tested where they are used.
    this->lines = New<NovelTextLineList>();
    clickAreas = New<NovelTextClickAreaList>();
    this->chars = New<NovelTextCharList>();
    spareRecords = New<NovelTextCharList>();
    MonoBehaviour::Ctor();
}

// ---- Settings ----

NovelText* NovelTextGenerator::get_NovelText()
{
    if (novelText == nullptr)
        novelText = GetComponent<NovelText>();
    return novelText;
}

ri2var::Ref<RectTransform> NovelTextGenerator::get_CachedRectTransform()
{
    // The component is looked up again whenever op_Implicit turns the cached reference into false.
    if (!RovedEngine::Object::op_Implicit(rectTransform))
        rectTransform = GetComponent<RectTransform>();
    return rectTransform;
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
    SetAndChangeAll(spaceWidth, value);
}
void NovelTextGenerator::set_LetterSpacing(float value)
{
    SetAndChangeAll(letterSpacing, value);
}
void NovelTextGenerator::set_WordWrap(int32_t value)
{
    SetAndChangeAll(wordWrap, value);
}
void NovelTextGenerator::set_LineBreakRules(LineBreakRules* value)
{
    SetAndChangeAll(lineBreakRules, value);
}
void NovelTextGenerator::set_RubySizeScale(float value)
{
    SetAndChangeAll(rubySizeScale, value);
}
void NovelTextGenerator::set_SupOrSubSizeScale(float value)
{
    SetAndChangeAll(supOrSubSizeScale, value);
}
void NovelTextGenerator::set_InlineSprites(InlineSpriteSet* value)
{
    SetAndChangeAll(inlineSprites, value);
}

int32_t NovelTextGenerator::get_CurrentLengthOfView()
{
    // Zero is a real limit and shows nothing. Before the first build there is no parsed text and
    // the length is 0.
    if (lengthOfView >= 0)
        return lengthOfView;
    return textData != nullptr ? textData->get_Length() : 0;
}

int32_t NovelTextGenerator::get_BmpFontSize()
{
    // A dynamic font gets the stored value even if it is not positive. For a bitmap font such a
    // value is replaced by 1 in the result while the field stays as set, so the error is logged at
    // each call.
    if (bmpFontSize > 0 || IsDynamicFont())
        return bmpFontSize;
    RovedEngine::Debug::LogErrorWithContext(
        Str("Novel text: the bitmap font size must be positive for a font that is not dynamic; 1 is used"), this);
    return 1;
}

void NovelTextGenerator::LogDebugError(const char* message)
{
    // Silent unless the serialized debugLog flag is on.
    if (debugLog)
        RovedEngine::Debug::LogErrorWithContext(Str(message), this);
}

// ---- Rebuild requests ----

void NovelTextGenerator::Refresh()
{
    // A text without a font has no glyphs to lay out: like its mesh, the layout
    // waits for one (and stays dirty until then).
    if (!RovedEngine::Object::op_Implicit(get_Font()))
        return;
    // Just a full change leads to a build here. A state of Vertices is left standing for
    // CreateVertexList, which makes the vertices.
    if (dirtyState == GeneratorDirtyState::All)
    {
        // The sprite entries point at records that Build is about to make over for other
        // characters, so the objects go first.
        ClearSpriteObjects();
        Build();
        dirtyState = GeneratorDirtyState::None;
    }
    // Runs without a build too, because the reveal may have moved and sprites are switched on and
    // off here.
    UpdateSpriteObjects(this->lines);
}

float NovelTextGenerator::get_PreferredHeight()
{
    // Brings the layout up to date before the height is read. While the font is missing, this is
    // the height of the last layout.
    Refresh();
    return totalHeight;
}

void NovelTextGenerator::SetVerticesDirty()
{
    // The state from before the call decides: a pending full rebuild must not be lowered to
    // Vertices, or the changed text would keep its old layout.
    const GeneratorDirtyState before = dirtyState;
    CallVirtual<&RovedEngine::UI::Graphic::SetVerticesDirty>(get_NovelText());
    if (before != GeneratorDirtyState::All)
        dirtyState = GeneratorDirtyState::Vertices;
}

void NovelTextGenerator::ChangeAll()
{
    // Goes through the text's virtual SetAllDirty, so a derived class's override takes part.
    // Without a text there is nothing to notify.
    if (NovelText* text = get_NovelText())
        CallVirtual<&RovedEngine::UI::Graphic::SetAllDirty>(text);
}

UIVertexList* NovelTextGenerator::CreateVertexList()
{
    // Called for a mesh fill. A full change or a forced rebuild lays the text out again; otherwise
    // the lines are reused and just the vertices are made.
    if (dirtyState == GeneratorDirtyState::All || forceRebuild)
    {
        if (forceRebuild)
            LogDebugError("Novel text: a rebuild was forced by a mesh fill without a vertex notification");
        // Build resets spriteObjectsMade, so on this path the sprite objects are replaced at the
        // next UpdateSpriteObjects.
        Build();
    }
    else
        UpdateSpriteObjects(this->lines);
    dirtyState = GeneratorDirtyState::None;

    const Color color = get_NovelText()->get_color();
    // Counts the page as if fully revealed, so the number depends on the layout and not on how far
    // the reveal has come.
    pageVertexCount = 0;
    bool onPage = true; // above the first line marked over
    for (int32_t l = 0; l < this->lines->get_Count(); ++l)
    {
        NovelTextLineLayout* line = this->lines->get_Item(l);
        // Once false it stays false: lines after the first one marked over are not counted, even
        // if their own flag is off. Their vertices are still made.
        onPage = onPage && !line->isOver;
        NovelTextCharList* chars = line->chars;
        NovelTextCharLayout* const* records = chars->begin();
        const int32_t count = chars->get_Count();
        for (int32_t i = 0; i < count; ++i)
        {
            // Each record, its parsed character and its vertex array are objects of
            // their own: ask for those a few records ahead.
            if (i + 8 < count)
                __builtin_prefetch(records[i + 8]);
            if (i + 4 < count)
            {
                __builtin_prefetch(records[i + 4]->charData);
                __builtin_prefetch(records[i + 4]->verts, 1);
            }
            // Vertices are made for hidden characters as well; which of them enter the list is
            // decided later by MarkVisible.
            records[i]->MakeVertices(this, color);
            if (onPage)
                CountPageVertices(records[i]);
        }
    }
    if (extras != nullptr)
    {
        // Has to come before the count, which skips records without vertices.
        extras->MakeVertices(this, color);
        CountPageExtrasVertices();
    }
    // Sets the reveal flags and rebuilds the strokes at their revealed width, so it follows the
    // count of the full page.
    UIVertexList* list = MakeVertexList(this->lines, get_CurrentLengthOfView());
    // Last, because the rectangles cover revealed characters and MakeVertexList has just marked
    // those.
    RefreshClickAreas();
    return list;
}

void NovelTextGenerator::UpdateVisibility()
{
    // With a null list this moves the flags and endPosition to the current reveal without making a
    // vertex list.
    MarkVisible(this->lines, get_CurrentLengthOfView(), nullptr);
}

// ---- Build ----

void NovelTextGenerator::Build()
{
    // Guards against re-entry. Asking the font for glyphs can set off callbacks that lead back
    // here while the records are half filled; the build already running goes on and this one is
    // dropped.
    if (isRequestingCharacters)
    {
        LogDebugError("Novel text: a build was asked for during a font request");
        return;
    }
    ++buildCount;
    NovelText* text = get_NovelText();
    // The last build's parsed characters are made over for this one, as its records are.
    TextCharList* spareChars = textData != nullptr ? textData->get_CharList() : nullptr;
    textData = New<TextData>(CallVirtual<&RovedEngine::UI::Text::get_text>(text), spareChars);
    if (debugLog)
        RovedEngine::Debug::Log(textData->get_SourceText());
    const RovedEngine::Rect rect = get_CachedRectTransform()->get_rect();
    // A rect with negative extent is laid out by its absolute size, so -300 counts as 300.
    width = std::fabs(rect.width);
    height = std::fabs(rect.height);
    // Must come before chars and extras are replaced, since it collects the old records from both.
    // The steps below that make records draw on this stock.
    KeepRecordsAsSpares();
    this->chars = CreateCharList(textData->get_CharList());
    // Made before the glyph supply, so that ruby and dash glyphs are requested together with those
    // of the text.
    extras = New<NovelTextExtras>(this->chars, this);
    SetFontCharacters(text->get_font(), this->chars);
    // Sums glyph widths, so it waits for the supply, and spreads base characters under a wide ruby
    // before LayoutX places them.
    extras->InitAfterCharacterInfo(this);
    LayoutX(this->chars);
    this->lines = CreateLines(this->chars);
    ApplyAlignment(this->lines, text->get_alignment());
    ApplyPivotOffset(this->lines);
    // Copies positions from the characters, so it follows alignment and pivot; placed earlier,
    // ruby and strokes would stay behind when their characters move.
    extras->Layout(this);
    MakeClickAreas(this->chars);
    // Spares a shorter text left over go to the collector.
    spareRecords->Clear();
    spriteObjectsMade = false;
    forceRebuild = false;
}

NovelTextCharList* NovelTextGenerator::CreateCharList(TextCharList* charList)
{
    auto* records = New<NovelTextCharList>(charList->get_Count());
    for (int32_t i = 0; i < charList->get_Count(); ++i)
    {
        NovelTextCharLayout* record = MakeRecord(charList->get_Item(i));
        // The index equals the position in the list. NovelTextStroke::SplitByLines relies on these
        // numbers having no gaps.
        record->index = i;
        records->Add(record);
    }
    return records;
}

// ---- Records kept from build to build ----

void NovelTextGenerator::KeepRecordsAsSpares()
{
    // Gathers the characters first, then ruby, then dashes, but a spare may take on another role,
    // as its constructor is run again. A text of 40 characters with 6 ruby marks and one underline
    // leaves 47 spares. If the next build needs 30, it allocates nothing and drops 17.
    spareRecords->Clear();
    spareRecordsTaken = 0;
    for (int32_t i = 0; i < this->chars->get_Count(); ++i)
        spareRecords->Add(this->chars->get_Item(i));
    // Before the first build there are no extras and chars is empty, so the stock is empty too.
    if (extras == nullptr)
        return;
    for (int32_t g = 0; g < extras->rubyGroups->get_Count(); ++g)
    {
        NovelTextCharList* rubyChars = extras->rubyGroups->get_Item(g)->rubyChars;
        for (int32_t i = 0; i < rubyChars->get_Count(); ++i)
            spareRecords->Add(rubyChars->get_Item(i));
    }
    for (int32_t i = 0; i < extras->strokes->get_Count(); ++i)
        spareRecords->Add(extras->strokes->get_Item(i)->strokeChar);
}

NovelTextCharLayout* NovelTextGenerator::TakeSpareRecord()
{
    // Null tells the caller that the stock is used up and a new record must be allocated.
    if (spareRecordsTaken >= spareRecords->get_Count())
        return nullptr;
    NovelTextCharLayout* record = spareRecords->get_Item(spareRecordsTaken);
    // The list lets go of it: a record is made over once per build.
    spareRecords->set_Item(spareRecordsTaken++, nullptr);
    // Puts the old object back to a state in which its constructor can be run on it a second time.
    record->Recycle();
    return record;
}

NovelTextCharLayout* NovelTextGenerator::MakeRecord(TextCharData* charData)
{
    NovelTextCharLayout* record = TakeSpareRecord();
    if (record == nullptr)
        return New<NovelTextCharLayout>(charData, this);
    // The constructor is called on the existing object, so it is set up for charData without a new
    // allocation.
    record->Ctor(charData, this);
    return record;
}

NovelTextCharLayout* NovelTextGenerator::MakeRubyRecord(TextCharData* charData, Font* font, int32_t size,
                                                        int32_t bmpFontSize, RovedEngine::FontStyle style)
{
    // Same as MakeRecord, but with font, size and style given by the ruby group instead of taken
    // from the generator.
    NovelTextCharLayout* record = TakeSpareRecord();
    if (record == nullptr)
        return New<NovelTextCharLayout>(charData, font, size, bmpFontSize, style);
    record->Ctor(charData, font, size, bmpFontSize, style);
    return record;
}

// ---- Glyph supply ----

void NovelTextGenerator::SetFontCharacters(Font* font, NovelTextCharList* records)
{
    // Tries first and asks the font just if something is missing, so a text whose glyphs are all
    // there costs no request. A request may rebuild the font texture and move glyphs fetched
    // before, so a round reads the records again from the start.
    for (int32_t round = 0; round < kSupplyRounds; ++round)
    {
        if (TrySetAllCharacterInfo(font, records))
            return;
        RequestCharacters(font, records);
    }
    // Reached when the rounds are used up. Text characters and extras part ways here: the former
    // take their fallback, the latter are left out.
    SetCharacterInfoFallback(font, records);
    SetExtraCharactersFallback();
    if (debugLog)
    {
        LogDebugError("Novel text: glyphs still missing after the font requests; they are left out");
        TrySetAllCharacterInfo(font, records);
    }
}

bool NovelTextGenerator::TrySetAllCharacterInfo(Font* font, NovelTextCharList* records)
{
    // Stops at the first missing glyph, so after a false result the records behind it may not have
    // been filled.
    for (int32_t i = 0; i < records->get_Count(); ++i)
        if (!records->get_Item(i)->TrySetCharacterInfo(font))
            return false;
    if (extras == nullptr)
        return true;
    NovelTextStrokeList* strokes = extras->strokes;
    for (int32_t i = 0; i < strokes->get_Count(); ++i)
        if (!strokes->get_Item(i)->strokeChar->TrySetCharacterInfo(font))
            return false;
    NovelTextRubyGroupList* groups = extras->rubyGroups;
    for (int32_t g = 0; g < groups->get_Count(); ++g)
    {
        NovelTextCharList* rubyChars = groups->get_Item(g)->rubyChars;
        for (int32_t i = 0; i < rubyChars->get_Count(); ++i)
            if (!rubyChars->get_Item(i)->TrySetCharacterInfo(font))
                return false;
    }
    return true;
}

void NovelTextGenerator::RequestCharacters(Font* font, NovelTextCharList* records)
{
    // Puts the records into as few requests as TryAdd allows, and sends them with the rebuilt
    // handler attached for that time.
    GlyphRequestList* list = MakeRequestList(records);
    // While this is set, Build returns at once.
    isRequestingCharacters = true;
    // Made once and kept, so that the same delegate is added and later removed.
    if (rebuiltHandler == nullptr)
        rebuiltHandler = MakeDelegate<System::Action<Font*>, &NovelTextGenerator::OnFontTextureRebuilt>(this);
    Font::add_fontTextureRebuilt(rebuiltHandler);
    try
    {
        for (int32_t i = 0; i < list->get_Count(); ++i)
        {
            GlyphRequest* request = list->get_Item(i);
            font->RequestCharactersInTexture(request->get_Text(), request->fontSize, request->fontStyle);
        }
    }
    catch (...)
    {
        // The event is static and outlives this call. If the request throws, the handler must
        // still come off and the flag must be cleared, or later builds would be refused. The
        // exception then goes on to the caller.
        Font::remove_fontTextureRebuilt(rebuiltHandler);
        isRequestingCharacters = false;
        throw;
    }
    Font::remove_fontTextureRebuilt(rebuiltHandler);
    isRequestingCharacters = false;
}

GlyphRequestList* NovelTextGenerator::MakeRequestList(NovelTextCharList* records)
{
    auto* list = New<GlyphRequestList>();
    // Covers the same three groups as TrySetAllCharacterInfo: text, dashes and ruby. A group left
    // out here would stay missing in round after round.
    for (int32_t i = 0; i < records->get_Count(); ++i)
        AddToRequestList(records->get_Item(i), list);
    if (extras == nullptr)
        return list;
    for (int32_t i = 0; i < extras->strokes->get_Count(); ++i)
        AddToRequestList(extras->strokes->get_Item(i)->strokeChar, list);
    for (int32_t g = 0; g < extras->rubyGroups->get_Count(); ++g)
    {
        NovelTextCharList* rubyChars = extras->rubyGroups->get_Item(g)->rubyChars;
        for (int32_t i = 0; i < rubyChars->get_Count(); ++i)
            AddToRequestList(rubyChars->get_Item(i), list);
    }
    return list;
}

void NovelTextGenerator::AddToRequestList(NovelTextCharLayout* record, GlyphRequestList* list)
{
    // Records that draw no glyph ask for none. Others join the first request that accepts them; if
    // none does, the record opens a request that later ones can join.
    if (record->IsNotDrawnAsGlyph())
        return;
    for (int32_t i = 0; i < list->get_Count(); ++i)
        if (list->get_Item(i)->TryAdd(record))
            return;
    list->Add(New<GlyphRequest>(record));
}

void NovelTextGenerator::SetCharacterInfoFallback(Font* font, NovelTextCharList* records)
{
    // Goes through the whole list without stopping at a failure, unlike the attempt in
    // TrySetAllCharacterInfo.
    for (int32_t i = 0; i < records->get_Count(); ++i)
        records->get_Item(i)->SetCharacterInfoOrFallback(font);
}

// Ruby and dash glyphs that stay missing are left out (width 0, not drawn) rather
// than drawn with whatever the failed query left in their metrics.
void NovelTextGenerator::SetExtraCharactersFallback()
{
    auto leaveOut = [this](NovelTextCharLayout* record) {
        // Tried once more, because the last request of the supply loop has not been followed by a
        // check. Extras must exist here; Build makes them before the supply.
        if (record->TrySetCharacterInfo(get_Font()))
            return;
        record->isNoGlyph = true;
        record->width = 0;
    };
    for (int32_t i = 0; i < extras->strokes->get_Count(); ++i)
        leaveOut(extras->strokes->get_Item(i)->strokeChar);
    for (int32_t g = 0; g < extras->rubyGroups->get_Count(); ++g)
    {
        NovelTextCharList* rubyChars = extras->rubyGroups->get_Item(g)->rubyChars;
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
    // Characters in the lines before the current one. With lines of 10 and 8 and a length of 13,
    // the second line shows i = 0 to 2, since 10 + 2 is below 13 and 10 + 3 is not.
    int32_t shown = 0;
    for (int32_t l = 0; l < lines->get_Count(); ++l)
    {
        NovelTextLineLayout* line = lines->get_Item(l);
        // Lines from the first one marked over are not reached: their flags stay as they are and
        // nothing of them is appended.
        if (line->isOver)
            break;
        NovelTextCharList* chars = line->chars;
        for (int32_t i = 0; i < chars->get_Count(); ++i)
        {
            NovelTextCharLayout* c = chars->get_Item(i);
            c->isVisible = shown + i < length;
            // A line break uses up one step of the reveal but has nothing to draw and does not
            // move endPosition.
            if (c->IsLineBreak() || !c->isVisible)
                continue;
            // Sprites are shown by objects of their own and stay out of the text's vertices.
            if (list != nullptr && !c->NeedsNoGlyph() && !c->isSprite)
                c->AppendVertsTo(list);
            // Ends up at the right edge of the last shown character, with the y of its line. If
            // nothing is shown it keeps its earlier value, so ruby first checks its top
            // character's flag.
            endPosition = Vector3{c->get_EndX(), line->y, 0};
        }
        shown += chars->get_Count();
    }
}

void NovelTextGenerator::CountPageVertices(NovelTextCharLayout* c)
{
    // Leaves out what MarkVisible would not append, apart from the reveal, so the count matches a
    // fully shown page.
    if (c->verts == nullptr || c->isSprite || c->NeedsNoGlyph() || c->verts->Length() == 0)
        return;
    // The first vertex counted is kept for GetPageVertices.
    if (pageVertexCount == 0)
        firstPageVertex = c->verts->Data()[0];
    pageVertexCount += int32_t(c->verts->Length());
}

// Ruby and strokes show with their characters: the page's size counts those over
// its lines, or a page whose reveal reaches them would outgrow it.
void NovelTextGenerator::CountPageExtrasVertices()
{
    // An extra without a line counts as on the page.
    auto onPage = [](NovelTextLineLayout* line) { return line == nullptr || !line->isOver; };
    for (int32_t i = 0; i < extras->strokes->get_Count(); ++i)
    {
        NovelTextStroke* stroke = extras->strokes->get_Item(i);
        if (onPage(stroke->line))
            CountPageVertices(stroke->strokeChar);
    }
    for (int32_t g = 0; g < extras->rubyGroups->get_Count(); ++g)
    {
        NovelTextRubyGroup* group = extras->rubyGroups->get_Item(g);
        if (!onPage(group->line))
            continue;
        for (int32_t i = 0; i < group->rubyChars->get_Count(); ++i)
            CountPageVertices(group->rubyChars->get_Item(i));
    }
}

int32_t NovelTextGenerator::GetPageVertices(RovedEngine::UIVertex& first)
{
    // With a count of 0 the caller's vertex is left untouched, so the count must be checked before
    // it is used.
    if (pageVertexCount > 0)
        first = firstPageVertex;
    return pageVertexCount;
}

UIVertexList* NovelTextGenerator::MakeVertexList(NovelTextLineList* lines, int32_t length)
{
    // The list is taken from a pool and handed to the caller, not kept here. An empty text gives
    // an empty list rather than null.
    UIVertexList* list = ListPool<UIVertex>::Get();
    if (length <= 0 && lines->get_Count() == 0)
        return list;
    // Before the extras, which read the isVisible flags and endPosition set here.
    MarkVisible(lines, length, list);
    if (extras != nullptr)
        extras->MakeVertexList(list, endPosition, this);
    return list;
}

// ---- Inline sprites ----

void NovelTextGenerator::UpdateSpriteObjects(NovelTextLineList* lines)
{
    // The objects are made once per layout; later calls just switch them on and off with the
    // reveal.
    if (!spriteObjectsMade)
    {
        ClearSpriteObjects();
        spriteObjects = New<NovelTextSpriteObjectList>();
        RectTransform* parent = get_CachedRectTransform();
        for (int32_t l = 0; l < lines->get_Count(); ++l)
        {
            NovelTextCharList* chars = lines->get_Item(l)->chars;
            // CreateSpriteObject gives null for a character that needs no object, and such
            // characters get no entry.
            for (int32_t i = 0; i < chars->get_Count(); ++i)
                if (RectTransform* object = chars->get_Item(i)->CreateSpriteObject(parent, this))
                    spriteObjects->Add(New<NovelTextSpriteObject>(chars->get_Item(i), object));
        }
        spriteObjectsMade = true;
    }
    for (int32_t i = 0; i < spriteObjects->get_Count(); ++i)
    {
        NovelTextSpriteObject* entry = spriteObjects->get_Item(i);
        RovedEngine::GameObject* object = entry->rectTransform->get_gameObject();
        // Set just on a change, so that a call with an unchanged reveal does not touch the
        // objects.
        if (object->get_activeSelf() != entry->_char->isVisible)
            object->SetActive(entry->_char->isVisible);
    }
}

void NovelTextGenerator::ClearSpriteObjects()
{
    if (spriteObjects == nullptr)
        return;
    for (int32_t i = 0; i < spriteObjects->get_Count(); ++i)
    {
        RovedEngine::GameObject* object = spriteObjects->get_Item(i)->rectTransform->get_gameObject();
        // Destroy takes effect later, in the running player's frame loop. Outside play mode the
        // object has to go at once.
        if (RovedEngine::Application::get_isPlaying())
            RovedEngine::Object::Destroy(object);
        else
            RovedEngine::Object::DestroyImmediate(object, false);
    }
    spriteObjects->Clear();
    // Null lets a second call return early, and the cleared flag makes the next
    // UpdateSpriteObjects create the objects anew.
    spriteObjects = nullptr;
    spriteObjectsMade = false;
}

// ---- Click areas ----

void NovelTextGenerator::MakeClickAreas(NovelTextCharList* records)
{
    clickAreas = New<NovelTextClickAreaList>();
    const int32_t n = records->get_Count();
    int32_t i = 0;
    // The index moves past a whole span at a time, so a character belongs to at most one area.
    while (i < n)
    {
        const TextCharAttributes& top = records->get_Item(i)->Attributes();
        if (!top.isEventTop)
        {
            ++i;
            continue;
        }
        auto* span = New<NovelTextCharList>();
        // The top character is added before the test. The span then runs to the first character
        // without the event flag or to the next top: with tops at 3 and 6 and event flags on 3 to
        // 7, the areas hold 3 to 5 and 6 to 7.
        do
        {
            span->Add(records->get_Item(i));
            ++i;
        } while (i < n && records->get_Item(i)->Attributes().isEvent && !records->get_Item(i)->Attributes().isEventTop);
        // top still refers to the record that opened the span, although i has moved on, so type
        // and argument are those of the span's start.
        clickAreas->Add(New<NovelTextClickArea>(get_NovelText(), int32_t(top.eventType), top.eventArg, span));
    }
}

void NovelTextGenerator::RefreshClickAreas()
{
    for (int32_t i = 0; i < clickAreas->get_Count(); ++i)
        clickAreas->get_Item(i)->RefreshRects();
}

void NovelTextGenerator::Describe(ClassBuilder<NovelTextGenerator>& c)
{
    using Self = NovelTextGenerator;
    using RovedEngine::SerializeField;
    // Settings are registered with SerializeField, while layout and cache fields are marked as not
    // serialized and are made again at run time. FormerlySerializedAs lets data saved under the
    // underscored names still load, so those strings must stay even if a field is renamed.
    c.Name("Zurad", "NovelTextGenerator")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/Internal/NovelTextGenerator")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(novelText, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(textData, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(width, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(height, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(totalHeight, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(heightInRect, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(spaceWidth, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_spaceWidth")
        .RI2VAR_FIELD(letterSpacing, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_letterSpacing")
        .RI2VAR_FIELD(wordWrap, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_wordWrap")
        .RI2VAR_FIELD(lengthOfView, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_lengthOfView")
        .RI2VAR_FIELD(lineBreakRules, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_lineBreakRules")
        .RI2VAR_FIELD(rubySizeScale, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_rubySizeScale")
        .RI2VAR_FIELD(supOrSubSizeScale, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_supOrSubSizeScale")
        .RI2VAR_FIELD(inlineSprites, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_inlineSprites")
        .RI2VAR_FIELD(dashChar, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_dashChar")
        .RI2VAR_FIELD(bmpFontSize, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_bmpFontSize")
        .RI2VAR_FIELD(keepBitmapFontBaseline, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_keepBitmapFontBaseline")
        .RI2VAR_FIELD(rectTransform, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(lines, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(endPosition, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(extras, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(spriteObjects, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(spriteObjectsMade, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(clickAreas, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(debugLog, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_debugLog")
        .RI2VAR_FIELD(isRequestingCharacters, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(dirtyState, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(forceRebuild, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(rebuiltHandler, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(chars, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(buildCount, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(spareRecords, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(spareRecordsTaken, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(pageVertexCount, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(firstPageVertex, kFieldPrivate | kFieldNotSerialized)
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
        .RI2VAR_METHOD(GetPageVertices)
        .RI2VAR_METHOD(UpdateSpriteObjects)
        .RI2VAR_METHOD(ClearSpriteObjects)
        .RI2VAR_METHOD(MakeClickAreas)
        .RI2VAR_METHOD(RefreshClickAreas);
}
} // namespace Zurad
