/*
 * Probe commands take the place of the engine's real ones, so that scenario parsing and paging can
 * be watched through the custom-command hook. InstallProbeCreator gives the parser a delegate to
 * ProbeCreator::Create, which makes a ProbeCommand for a keyword it takes and leaves the reference
 * alone for the others. The probe then answers the page-end, if, jump and extra-command questions
 * from its stored keyword, and reads Arg1 from its row. The list of creators belongs to the parser
 * and not to a test, so installing clears it first.
 */
#include "Tests/Game/ADV/ScenarioFakes.h"

#include "Game/ADV/AdvVocabulary.h"
#include "Game/ADV/Data/AdvColumnName.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"

using namespace Zurad;

namespace ScenarioFakes
{
namespace
{
StringArray* Words(std::initializer_list<const char*> words)
{
    auto* array = ri2var::NewArray<String*>(words.size());
    size_t i = 0;
    for (const char* word : words)
        (*array)[i++] = Str(word);
    return array;
}
} // namespace

void ProbeCommand::Ctor(String* keyword, StringGridRow* row)
{
    AdvCommand::Ctor(row);
    _keyword = keyword;
}

std::string ProbeCommand::Argument()
{
    // A command made without a row has no cell to read, so this test must come before the parse.
    if (get_RowData() == nullptr)
        return "";
    return Utf8(ParseCellOptional<String*>(AdvColumnName::Arg1, ri2var::StringEmpty()));
}

bool ProbeCommand::IsTypePageEnd()
{
    return Keyword() == "End" || Keyword() == "JumpSubroutine";
}

bool ProbeCommand::IsIfCommand()
{
    std::string keyword = Keyword();
    return keyword == "If" || keyword == "ElseIf" || keyword == "Else" || keyword == "EndIf";
}

StringArray* ProbeCommand::GetJumpLabels()
{
    // JumpSubroutine is listed here and in IsTypePageEnd, so it both gives a label and ends its
    // page. The other keywords give null, not an empty array.
    if (Keyword() != "Go" && Keyword() != "Jump" && Keyword() != "JumpSubroutine")
        return nullptr;
    auto* labels = ri2var::NewArray<String*>(1);
    (*labels)[0] = ParseScenarioLabel(AdvColumnName::Arg1);
    return labels;
}

StringArray* ProbeCommand::GetExtraCommandIdsFromCommand(AdvCommand*)
{
    return Keyword() == "Pair" ? Words({"Say", "Say"}) : nullptr;
}

void ProbeCommand::InitFromPageData(AdvScenarioPageData* page)
{
    if (Keyword() == "Say" && get_RowData() != nullptr)
        set_TextDataInPage(page->AddTextData(this));
}

void ProbeCommand::Describe(ri2var::ClassBuilder<ProbeCommand>& c)
{
    using Self = ProbeCommand;
    c.Name("ScenarioFakes", "ProbeCommand")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_keyword)
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_OVERRIDE(IsTypePageEnd)
        .RI2VAR_OVERRIDE(IsIfCommand)
        .RI2VAR_OVERRIDE(GetJumpLabels)
        .RI2VAR_OVERRIDE(GetExtraCommandIdsFromCommand)
        .RI2VAR_OVERRIDE(InitFromPageData);
}

void ProbeCreator::Create(String* keyword, StringGridRow* row, AdvSettingDataManager*, AdvCommand*& command)
{
    // Counts every call, including those for keywords turned down below.
    ++_calls;
    std::string word = Utf8(keyword);
    int32_t index = AdvCommandParser::FindCommandIndex(keyword);
    // A negative index means the table does not have the keyword. The label's keyword is shut out
    // by its index, so for it the reference keeps what the caller passed in.
    bool builtin = index >= 0 && index != AdvVocabulary::kLabelCommandIndex;
    if (builtin || word == "Say" || word == "End" || word == "Go" || word == "Pair")
        command = ri2var::New<ProbeCommand>(keyword, row);
}

void ProbeCreator::Describe(ri2var::ClassBuilder<ProbeCreator>& c)
{
    using Self = ProbeCreator;
    c.Name("ScenarioFakes", "ProbeCreator").RI2VAR_FIELD(_calls).RI2VAR_METHOD(Create);
}

ProbeCreator* InstallProbeCreator()
{
    AdvCommandParser::ClearCustomCommandCreators();
    auto* creator = ri2var::New<ProbeCreator>();
    AdvCommandParser::AddCustomCommandCreator(
        ri2var::MakeDelegate<AdvCreateCustomCommand, &ProbeCreator::Create>(creator));
    return creator;
}
} // namespace ScenarioFakes
