/*
 * Builds parameter managers straight from tab-separated sheet texts and turns lookups and library
 * messages into plain strings that tests can compare.
 */
#include "Tests/Game/ADV/ParamTestSupport.h"

#include "Game/ADV/File/Language.h"

using namespace Zurad;

namespace AdvTests
{
StringGrid* SheetGrid(const std::string& sheet, const std::string& text)
{
    return ri2var::New<StringGrid>(Str("book:" + sheet), StringGridType::Tsv, Str(text));
}

AdvParamManager* ManagerFromSheets(std::initializer_list<std::pair<std::string, std::string>> sheets)
{
    auto* manager = ri2var::New<AdvParamManager>();
    for (const auto& [sheet, text] : sheets)
        manager->ParseGrid(SheetGrid(sheet, text), nullptr);
    return manager;
}

std::string ParamText(AdvParamManager* manager, const std::string& name)
{
    AdvParamData* data = nullptr;
    // A marker, not an empty string, keeps an undeclared parameter apart from a String parameter
    // whose text is empty.
    if (!manager->TryGetParamData(Str(name), data))
        return "<undeclared>";
    return Utf8(data->get_ParameterString());
}

std::string MessageText(int id)
{
    return Utf8(LanguageErrorMessages::GetText(LanguageErrorMessage(id)));
}
} // namespace AdvTests
