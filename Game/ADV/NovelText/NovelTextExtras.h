#pragma once

// What a novel text draws besides its characters: ruby (or emphasis marks) over
// runs of base characters, and underline and strike-through strokes, each drawn
// as one dash stretched over its run. Both are revealed with their characters.

#include "Game/ADV/NovelText/NovelTextLineLayout.h"

namespace Zurad
{
using UIVertexList = System::Collections::Generic::List<RovedEngine::UIVertex>;

struct NovelTextRubyGroup : System::Object
{
    NovelTextCharList* rubyChars;
    NovelTextCharList* baseChars;
    float rubyWidth;
    float baseWidth;
    NovelTextLineLayout* line;

    void Ctor(NovelTextCharList* records, int32_t start, NovelTextGenerator* generator);
    NovelTextCharLayout* get_TopChar() { return baseChars->get_Item(0); }
    NovelTextCharList* get_RubyChars() { return rubyChars; }
    NovelTextCharList* get_BaseChars() { return baseChars; }
    float get_RubyWidth() { return rubyWidth; }
    float get_BaseWidth() { return baseWidth; }
    // Widths after the glyph supply; a wider ruby spreads its base characters.
    void InitWidth(NovelTextGenerator* generator);
    void Layout(NovelTextGenerator* generator);
    void MakeVertexList(UIVertexList* list, RovedEngine::Vector3 endPosition);

    static void Describe(ri2var::ClassBuilder<NovelTextRubyGroup>& c);
};
using NovelTextRubyGroupList = System::Collections::Generic::List<NovelTextRubyGroup*>;

enum class StrokeKind : int32_t
{
    Underline = 0,
    Strike = 1,
};
void Describe(ri2var::ClassBuilder<StrokeKind>& c);

struct NovelTextStroke : System::Object
{
    StrokeKind kind;
    NovelTextCharLayout* strokeChar;
    NovelTextCharList* chars;
    NovelTextLineLayout* line;

    void Ctor(StrokeKind kind, NovelTextCharList* records, int32_t start, NovelTextGenerator* generator);
    // A stroke of the source's kind over count of its characters from first.
    void Ctor(NovelTextStroke* source, int32_t first, int32_t count, NovelTextGenerator* generator);
    StrokeKind get_Kind() { return kind; }
    NovelTextCharLayout* get_StrokeChar() { return strokeChar; }
    NovelTextCharList* get_Chars() { return chars; }
    // Cuts this stroke at its line's end; the parts on later lines are appended to newStrokes.
    void SplitByLines(NovelTextGenerator* generator, System::Collections::Generic::List<NovelTextStroke*>* newStrokes);
    void Layout();
    void MakeVertexList(UIVertexList* list, NovelTextGenerator* generator);

    static void Describe(ri2var::ClassBuilder<NovelTextStroke>& c);

private:
    void MakeDashChar(NovelTextGenerator* generator);
};
using NovelTextStrokeList = System::Collections::Generic::List<NovelTextStroke*>;

struct NovelTextExtras : System::Object
{
    NovelTextRubyGroupList* rubyGroups;
    NovelTextStrokeList* strokes;

    void Ctor(NovelTextCharList* records, NovelTextGenerator* generator);
    NovelTextRubyGroupList* get_RubyGroups() { return rubyGroups; }
    NovelTextStrokeList* get_Strokes() { return strokes; }

    void InitAfterCharacterInfo(NovelTextGenerator* generator);
    // The lead-in before c at a line start and the width c's group claims.
    float GetTopLetterSpace(NovelTextCharLayout* c, NovelTextGenerator* generator);
    float GetGroupWidth(NovelTextCharLayout* c);
    void Layout(NovelTextGenerator* generator);
    void MakeVertices(NovelTextGenerator* generator, RovedEngine::Color color);
    void MakeVertexList(UIVertexList* list, RovedEngine::Vector3 endPosition, NovelTextGenerator* generator);

    static void Describe(ri2var::ClassBuilder<NovelTextExtras>& c);

private:
    NovelTextRubyGroup* FindRubyGroup(NovelTextCharLayout* top);
};
} // namespace Zurad
