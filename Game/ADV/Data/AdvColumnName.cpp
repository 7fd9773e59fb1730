#include "Game/ADV/Data/AdvColumnName.h"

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
    if (index < 0 || index >= kColumnCount)
        return System::EnumToString(column);
    if (s_Names[index] == nullptr)
        s_Names[index] = System::EnumToString(column);
    return s_Names[index];
}

void AdvParser::Describe(ri2var::ClassBuilder<AdvParser>& c)
{
    c.Name("Zurad", "AdvParser");
}
} // namespace Zurad
