#include "Game/ADV/Data/AdvColumnName.h"

namespace Zurad
{
namespace
{
// Values and header names in one table.
constexpr System::EnumMember kAdvColumnNames[] = {
    {u"Pivot", 5},         {u"Scale", 6},            {u"FileName", 7},       {u"Streaming", 8},
    {u"Version", 9},       {u"LayerName", 10},       {u"Type", 11},          {u"Label", 15},
    {u"Title", 30},        {u"Thumbnail", 31},       {u"ThumbnailVersion", 32}, {u"ScenarioLabel", 33},
    {u"CgCategory", 35},   {u"FileType", 36},        {u"GalleryCategory", 38}, {u"Conditional", 40},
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
