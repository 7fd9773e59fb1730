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

void AdvParser::Describe(ri2var::ClassBuilder<AdvParser>& c)
{
    c.Name("Zurad", "AdvParser");
}
} // namespace Zurad
