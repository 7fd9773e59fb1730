/*
 * Turns column names into text and reads scenario labels from grid cells. Labels are checked for
 * their leading mark, stripped of it, and given the sheet name when the mark is doubled; the
 * column texts are cached for reuse by later reads.
 */
#include "Game/ADV/Data/AdvColumnName.h"

#include "Game/ADV/AdvVocabulary.h"
#include "Game/ADV/File/Language.h"
#include "Managed/Engine/Debug.h"

namespace Zurad
{
namespace
{
constexpr System::EnumMember kAdvColumnNames[] = {
#define ZURAD_ADV_COLUMN_ENTRY(name, value) {u"" #name, value},
    ZURAD_ADV_COLUMN_NAMES(ZURAD_ADV_COLUMN_ENTRY)
#undef ZURAD_ADV_COLUMN_ENTRY
};
} // namespace

std::span<const System::EnumMember> EnumMembers(AdvColumnName)
{
    return kAdvColumnNames;
}

void Describe(ri2var::ClassBuilder<AdvColumnName>& c)
{
    c.Name("Zurad", "AdvColumnName");
}

String* AdvParser::ToColumnName(AdvColumnName column)
{
    // Every cell read names its column: one text per column, not one per read.
    constexpr int32_t kColumnCount = 64;
    static String* s_Names[kColumnCount] = {}; // static storage: seen by the collector
    int32_t index = int32_t(column);
    // Values outside 0 to 63 skip the cache and get their text built on every call.
    if (index < 0 || index >= kColumnCount)
        return System::EnumToString(column);
    if (s_Names[index] == nullptr)
        s_Names[index] = System::EnumToString(column);
    return s_Names[index];
}

// A mark alone is no label: at least one character must follow it.
bool AdvParser::IsScenarioLabel(String* text)
{
    return text != nullptr && text->get_Length() > 1 && text->Chars()[0] == AdvVocabulary::kLabelMark;
}

bool AdvParser::TryParseScenarioLabel(StringGridRow* row, AdvColumnName column, String*& label)
{
    String* cell = AdvParser::ParseCell<String*>(row, column);
    // Set before the check, so on failure the caller still holds the raw cell text for its error
    // message.
    label = cell;
    if (!IsScenarioLabel(cell))
        return false;
    std::u16string_view text = View(cell);
    // One mark before End gives End. Two marks before End on sheet Main give Main*End. Two marks
    // with nothing after them take this branch and leave the second mark as the label.
    if (text.size() <= 2 || text[1] != AdvVocabulary::kLabelMark)
    {
        label = Str(text.substr(1));
        return true;
    }
    StringGrid* grid = row->get_Grid();
    label = Concat({grid != nullptr ? grid->get_SheetName() : nullptr, Str(u"*"), Str(text.substr(2))});
    return true;
}

String* AdvParser::ParseScenarioLabel(StringGridRow* row, AdvColumnName column)
{
    String* label = nullptr;
    if (!TryParseScenarioLabel(row, column, label))
        RovedEngine::Debug::LogError(
            row->ToErrorString(LanguageAdvMessages::Format(LanguageAdvMessage::NotScenarioLabel, {label})));
    // After a logged error this is still the raw cell text, which may be null.
    return label;
}

void AdvParser::Describe(ri2var::ClassBuilder<AdvParser>& c)
{
    c.Name("Zurad", "AdvParser");
}
} // namespace Zurad
