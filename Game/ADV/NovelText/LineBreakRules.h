#pragma once

// The character sets of novel-text line breaking (a data asset the project edits)
// and the one question the line layout asks of them: may a line end between two
// characters?

#include "Game/ADV/NovelText/NovelTextCharLayout.h"
#include "Managed/Engine/Mono/ScriptableObject.h"

namespace Zurad
{
struct LineBreakRules : RovedEngine::ScriptableObject
{
    String* halfWidthBreakAfter;
    String* notAtLineStart;
    String* notAtLineEnd;
    String* noSplitRepeats;
    String* hangingIndentChars;
    bool ignoreLineBreakRules;

    // The default sets, for Japanese and English texts (listed in docs/novel-framework.md).
    static constexpr const char16_t* kDefaultHalfWidthBreakAfter = u"!%),-./:;?]}";
    static constexpr const char16_t* kDefaultNotAtLineStart =
        u")]}.,!?:;%"
        u"、。，．・：；？！゛゜ヽヾゝゞ々ー’”）〕］｝〉》」』】°′″℃"
        u"ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ…‥";
    static constexpr const char16_t* kDefaultNotAtLineEnd = u"([{‘“（〔［｛〈《「『【￥＄";
    static constexpr const char16_t* kDefaultNoSplitRepeats = u"—―…‥";

    void Ctor();

    String* get_HalfWidthBreakAfter() { return halfWidthBreakAfter; }
    String* get_NotAtLineStart() { return notAtLineStart; }
    String* get_NotAtLineEnd() { return notAtLineEnd; }
    String* get_NoSplitRepeats() { return noSplitRepeats; }
    String* get_HangingIndentChars() { return hangingIndentChars; }
    void set_HangingIndentChars(String* value) { hangingIndentChars = value; }
    bool get_IgnoreLineBreakRules() { return ignoreLineBreakRules; }
    void set_IgnoreLineBreakRules(bool value) { ignoreLineBreakRules = value; }

    static bool IsHalfWidth(char16_t c);
    bool IsLatinWordChar(char16_t preceding);
    static bool IsLatinChar(char16_t following);
    bool IsNotAtLineEnd(char16_t preceding) { return Contains(notAtLineEnd, preceding); }
    bool IsNotAtLineStart(char16_t following) { return Contains(notAtLineStart, following); }
    bool IsNoSplitRepeat(NovelTextCharLayout* preceding, NovelTextCharLayout* following);
    bool IsHangingIndentChar(char16_t c) { return Contains(hangingIndentChars, c); }
    // The line would end after preceding and the next line begin with following.
    bool CannotBreakBetween(NovelTextGenerator* generator, NovelTextCharLayout* following,
                            NovelTextCharLayout* preceding);

    static void Describe(ri2var::ClassBuilder<LineBreakRules>& c);

private:
    static bool Contains(String* set, char16_t c);
};
} // namespace Zurad
