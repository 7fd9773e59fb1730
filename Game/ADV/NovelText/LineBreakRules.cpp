/*
 * Decides whether a line may end between two neighbouring characters. CannotBreakBetween combines
 * the generator's word-wrap flags with the asset's own switch and asks the small tests for
 * half-width characters, word characters and set membership. The sets are plain strings in which
 * each UTF-16 unit is one member, and their order does not matter.
 */
#include "Game/ADV/NovelText/LineBreakRules.h"

#include "Game/ADV/AdvText.h"
#include "Game/ADV/NovelText/NovelTextGenerator.h"
#include "Managed/Engine/Mono/Attributes.h"

namespace Zurad
{
using namespace ri2var;

void LineBreakRules::Ctor()
{
    // Starting values for a new asset; values saved in an asset replace them when it loads.
    halfWidthBreakAfter = Str(std::u16string_view(kDefaultHalfWidthBreakAfter));
    notAtLineStart = Str(std::u16string_view(kDefaultNotAtLineStart));
    notAtLineEnd = Str(std::u16string_view(kDefaultNotAtLineEnd));
    noSplitRepeats = Str(std::u16string_view(kDefaultNoSplitRepeats));
    hangingIndentChars = Str("");
    RovedEngine::ScriptableObject::Ctor();
}

bool LineBreakRules::Contains(String* set, char16_t c)
{
    // A missing set counts as an empty one, so its rule never applies.
    if (set == nullptr)
        return false;
    const char16_t* chars = set->Chars();
    return std::find(chars, chars + set->get_Length(), c) != chars + set->get_Length();
}

bool LineBreakRules::IsHalfWidth(char16_t c)
{
    // Everything below U+007F, controls and the space included, then the yen sign, the overline
    // and the half-width katakana block. Accented letters such as U+00E9 are not half-width, so
    // the Latin word rule does not cover them.
    return c < u'\u007F' || c == u'\u00A5' || c == u'\u203E' || (c >= u'\uFF61' && c <= u'\uFF9F');
}

// Whether a word runs on after this character. By the default set a hyphen ends it, so
// "well-known" may break after the hyphen.
bool LineBreakRules::IsLatinWordChar(char16_t preceding)
{
    return IsHalfWidth(preceding) && !IsUnicodeSeparator(preceding) && !Contains(halfWidthBreakAfter, preceding);
}

// Leaves out the break-after set on purpose of position: a hyphen still counts here, so
// "well-known" cannot break before its hyphen.
bool LineBreakRules::IsLatinChar(char16_t following)
{
    return IsHalfWidth(following) && !IsUnicodeSeparator(following);
}

// Holds only for two equal characters of the set: a pair of the same dash stays together, a dash
// followed by an ellipsis is not covered.
bool LineBreakRules::IsNoSplitRepeat(NovelTextCharLayout* preceding, NovelTextCharLayout* following)
{
    return preceding != nullptr && following != nullptr && preceding->get_Char() == following->get_Char() &&
           Contains(noSplitRepeats, preceding->get_Char());
}

bool LineBreakRules::CannotBreakBetween(NovelTextGenerator* generator, NovelTextCharLayout* following,
                                        NovelTextCharLayout* preceding)
{
    // Comes before the flags, so repeats stay whole even with every other rule off. This test
    // accepts nulls, but the code after it reads both characters, so neither may be null.
    if (IsNoSplitRepeat(preceding, following))
        return true;
    const int32_t flags = generator->get_WordWrap();
    const bool rulesOn = (flags & NovelTextGenerator::kLineBreakRules) != 0 && !ignoreLineBreakRules;
    const char16_t p = preceding->get_Char(), c = following->get_Char();
    if ((flags & NovelTextGenerator::kLatinWordWrap) != 0)
    {
        // With Latin wrapping alone, a line may break only beside a separator; a run of Japanese
        // text without one stays unbroken.
        if (!rulesOn)
            return !IsUnicodeSeparator(p) && !IsUnicodeSeparator(c);
        // Only forbids: a pair that passes must still satisfy the two sets below.
        if (IsLatinWordChar(p) && IsLatinChar(c))
            return true;
    }
    else if (!rulesOn)
        return false;
    // Reached whenever the rules are on. An opening bracket may not end a line and a full stop may
    // not begin one; without Latin wrapping these sets alone decide, so "cat" may split after any
    // letter.
    return IsNotAtLineEnd(p) || IsNotAtLineStart(c);
}

// Each attribute applies to the field registered just before it, so the order of this chain
// matters. The former names let data saved under the underscored names still load.
void LineBreakRules::Describe(ClassBuilder<LineBreakRules>& c)
{
    using Self = LineBreakRules;
    c.Name("Zurad", "LineBreakRules")
        .Parent<RovedEngine::ScriptableObject>()
        .RI2VAR_FIELD(halfWidthBreakAfter, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_halfWidthBreakAfter")
        .RI2VAR_FIELD(notAtLineStart, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_notAtLineStart")
        .RI2VAR_FIELD(notAtLineEnd, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_notAtLineEnd")
        .RI2VAR_FIELD(noSplitRepeats, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_noSplitRepeats")
        .RI2VAR_FIELD(hangingIndentChars, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_hangingIndentChars")
        .RI2VAR_FIELD(ignoreLineBreakRules, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_ignoreLineBreakRules")
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_HalfWidthBreakAfter)
        .RI2VAR_METHOD(get_NotAtLineStart)
        .RI2VAR_METHOD(get_NotAtLineEnd)
        .RI2VAR_METHOD(get_NoSplitRepeats)
        .RI2VAR_METHOD(get_HangingIndentChars)
        .RI2VAR_METHOD(set_HangingIndentChars)
        .RI2VAR_METHOD(get_IgnoreLineBreakRules)
        .RI2VAR_METHOD(set_IgnoreLineBreakRules)
        .RI2VAR_METHOD(IsHalfWidth)
        .RI2VAR_METHOD(CannotBreakBetween);
}
} // namespace Zurad
