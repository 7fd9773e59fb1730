// roved-scenario: the scenario engine's data as the engine reads it.
//
//   roved-scenario params <sheet.tsv>...
//   roved-scenario expr <expression> [--params <sheet.tsv>]... [--bool]
//   roved-scenario scenario <sheet.tsv> [--params <sheet.tsv>]... [--macros <sheet.tsv>]...

#include "External/ManagedRuntime/IO.h"
#include "Game/ADV/AdvVocabulary.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/Scenario/AdvMacroManager.h"
#include "Game/ADV/Scenario/AdvScenarioData.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Tools/Adv/AdvToolStartup.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace Zurad;

namespace
{
constexpr const char kUsage[] =
    "usage: roved-scenario params <sheet.tsv>...\n"
    "       roved-scenario expr <expression> [--params <sheet.tsv>]... [--bool]\n"
    "       roved-scenario scenario <sheet.tsv> [--params <sheet.tsv>]... [--macros <sheet.tsv>]...\n"
    "\n"
    "params    reads parameter sheets (the sheet name is the file name: Param, or Name{} for\n"
    "          a table of structures) and prints every parameter and the save buffers.\n"
    "expr      parses an expression, prints its postfix tokens, evaluates it once against the\n"
    "          parameters (assignments change them) and prints the result, the error text and\n"
    "          the parameters afterwards; --bool evaluates it as a condition.\n"
    "scenario  reads a scenario sheet (with macro sheets and the parameters its entities\n"
    "          use) and prints its labels, pages, commands and jump targets, with the\n"
    "          commands the engine inserts after runs of choices and of random jumps.\n"
    "Every error logged while reading is printed at the end.\n";

// main hands the address of this list to StartAdvTool, and PrintErrors prints it as the last part
// of a report. Entries here do not change the exit status: a report that ran to its end returns 0
// however many errors were logged.
std::vector<std::string> gErrors;

// The commands that shape a sheet (choices, jumps, subroutine calls, if blocks,
// page controls and the commands they insert) are the engine's own, so a page is
// listed as the engine holds it. Every other keyword makes a stand-in: the real
// ones look their labels up in setting tables this tool does not read.
bool IsShapingCommand(int32_t index)
{
    // Both ends of the range count, so index 30 is a shaping command and 29 is not. Widening the
    // set hands more keywords back to the parser, because ShownCommandCreator declines whatever
    // this accepts.
    return (index >= 30 && index <= AdvVocabulary::kEndIfCommandIndex) || index == 55 || index == 57;
}

// A stand-in keeps its row and, for a text row, the page end its page control sets.
struct ShownCommand : AdvCommand
{
    void DoCommand(AdvEngine*) {}
    bool IsTypePageEnd()
    {
        int32_t index = get_CommandIndex();
        // Only these two commands can end a page here, and only with a row to read the page
        // control from. A temporary text data object made from this command lets the engine
        // interpret the row, so the rule is not repeated in the tool.
        if ((index == AdvVocabulary::kCharacterCommandIndex || index == AdvVocabulary::kTextCommandIndex) &&
            get_RowData() != nullptr)
            return ri2var::New<AdvScenarioTextDataInPage>(this)->get_IsNextPage();
        return false;
    }
    static void Describe(ri2var::ClassBuilder<ShownCommand>& c)
    {
        using Self = ShownCommand;
        c.Name("RovedScenarioTool", "ShownCommand")
            .Parent<AdvCommand>()
            .RI2VAR_OVERRIDE(DoCommand)
            .RI2VAR_OVERRIDE(IsTypePageEnd);
    }
};

struct ShownCommandCreator : System::Object
{
    void Create(String* keyword, StringGridRow* row, AdvSettingDataManager*, AdvCommand*& command)
    {
        // The command is replaced only for a known keyword that is neither the label nor a shaping
        // command. In the other cases, a negative index among them, the reference keeps the value
        // it came with.
        int32_t index = AdvCommandParser::FindCommandIndex(keyword);
        if (index >= 0 && index != AdvVocabulary::kLabelCommandIndex && !IsShapingCommand(index))
            command = ri2var::New<ShownCommand>(row);
    }
    static void Describe(ri2var::ClassBuilder<ShownCommandCreator>& c)
    {
        using Self = ShownCommandCreator;
        c.Name("RovedScenarioTool", "ShownCommandCreator").RI2VAR_METHOD(Create);
    }
};

// The count comes first, then one line for each error. The loop works on a copy of each string, so
// turning line breaks into spaces keeps an error on one line and leaves gErrors as it was.
void PrintErrors()
{
    std::printf("logged: %zu\n", gErrors.size());
    for (std::string error : gErrors)
    {
        for (char& c : error)
            if (c == '\n')
                c = ' ';
        std::printf("  %s\n", error.c_str());
    }
}

// Returns null, with a message already on standard error, when the file does not exist; callers
// turn that into exit status 2. The grid is made with the path as its name, and the bytes are
// decoded as UTF-8 and split as tab-separated text.
StringGrid* ReadGrid(const std::string& path)
{
    String* file = Str(path);
    if (!System::IO::File::Exists(file))
    {
        std::fprintf(stderr, "roved-scenario: no file %s\n", path.c_str());
        return nullptr;
    }
    String* text = System::Text::Encoding::get_UTF8()->GetString(System::IO::File::ReadAllBytes(file));
    return ri2var::New<StringGrid>(file, StringGridType::Tsv, text);
}

// The sheets go into the one manager in the order given. The first missing file stops the reading,
// with the earlier sheets already parsed; an empty list succeeds, so expressions and scenarios can
// be shown without parameters.
bool ReadParams(AdvParamManager* manager, const std::vector<std::string>& sheets)
{
    for (const std::string& path : sheets)
    {
        StringGrid* grid = ReadGrid(path);
        if (grid == nullptr)
            return false;
        manager->ParseGrid(grid, nullptr);
    }
    return true;
}

std::string ValueText(ExpressionValue value)
{
    switch (value.kind)
    {
    case ExpressionValueKind::Empty:
        return "(nothing)";
    case ExpressionValueKind::String:
        // The quotes keep an empty string, printed as String "", apart from a value of kind Empty,
        // printed as (nothing).
        return "String \"" + Utf8(value.ToText()) + "\"";
    default:
        // Drops the first seven characters of the type name, the length of "System.", so a name
        // like System.Int32 would print as Int32. A name shorter than seven characters would make
        // substr throw.
        return std::string(value.TypeName()).substr(7) + " " + Utf8(value.ToText());
    }
}

// Walks three nested tables: the structure tables by name, the entries of each by key, and the
// parameters of each entry. The innermost key is ignored because the data carries its own.
// ShowExpression calls this after evaluating, so the values include what assignments changed.
void PrintParams(AdvParamManager* manager)
{
    manager->get_StructTbl()->ForEach(
        [](String* table, AdvParamStructTbl* tbl)
        {
            std::printf("table %s\n", Utf8(table).c_str());
            tbl->get_Tbl()->ForEach(
                [](String* key, AdvParamStruct* entry)
                {
                    std::printf("  entry \"%s\"\n", Utf8(key).c_str());
                    entry->get_Tbl()->ForEach(
                        [](String*, AdvParamData* data)
                        {
                            std::printf("    %s %s = %s (%s)\n", Utf8(System::EnumToString(data->get_Type())).c_str(),
                                        Utf8(data->get_Key()).c_str(), Utf8(data->get_ParameterString()).c_str(),
                                        Utf8(System::EnumToString(data->get_FileType())).c_str());
                        });
                });
        });
}

void PrintHex(const char* name, ByteArray* bytes)
{
    std::printf("%s (%zu bytes):", name, size_t(bytes->Length()));
    // Bytes are grouped in fours with a space before each group: the five bytes 1 to 5 print as "
    // 01020304 05". An empty array leaves just the name and "(0 bytes):".
    for (uintptr_t i = 0; i < bytes->Length(); ++i)
        std::printf("%s%02X", i % 4 == 0 ? " " : "", (*bytes)[i]);
    std::printf("\n");
}

int ShowParams(const std::vector<std::string>& sheets)
{
    auto* manager = ri2var::New<AdvParamManager>();
    if (!ReadParams(manager, sheets))
        return 2;
    PrintParams(manager);
    PrintHex("save slot buffer", manager->ToSaveBuffer());
    // WriteSystemData needs a writer, so ToBuffer supplies one and returns what was written as
    // bytes. The lambda runs within this call, which is why it can capture manager by reference.
    PrintHex("system data", BinaryBufferUtil::ToBuffer([&](BinaryWriter* w) { manager->WriteSystemData(w); }));
    PrintErrors();
    return 0;
}

int ShowExpression(const std::string& text, const std::vector<std::string>& sheets, bool condition)
{
    auto* manager = ri2var::New<AdvParamManager>();
    if (!ReadParams(manager, sheets))
        return 2;
    // The condition flag chooses the kind of expression here and the matching calculation below;
    // the two choices have to stay in step.
    ExpressionParser* expression =
        condition ? manager->CreateExpressionBoolean(Str(text)) : manager->CreateExpression(Str(text));
    std::printf("postfix:");
    // The tokens are printed before the evaluation, in the order the parser left them. In postfix
    // an operator follows its operands, so a + b * 2 has the order a b 2 * +.
    for (ExpressionToken* token : *expression->get_Tokens())
        std::printf(" %s", Utf8(token->get_Name()).c_str());
    std::printf("\n");
    if (condition)
        std::printf("result: Boolean %s\n", manager->CalcExpressionBoolean(expression) ? "True" : "False");
    else
        std::printf("result: %s\n", ValueText(manager->CalcExpression(expression)).c_str());
    // Read only after the evaluation, so it shows the text the expression holds by then and not
    // just what parsing left.
    std::printf("errors: %s\n", Utf8(expression->get_ErrorMsg()).c_str());
    PrintParams(manager);
    PrintErrors();
    return 0;
}

int ShowScenario(const std::string& path, const std::vector<std::string>& params,
                 const std::vector<std::string>& macros)
{
    auto* settings = ri2var::New<AdvSettingDataManager>();
    auto* macroManager = ri2var::New<AdvMacroManager>();
    // The parameters go into the settings' own default manager, since those settings are what Init
    // receives below.
    if (!ReadParams(settings->get_DefaultParam(), params))
        return 2;
    for (const std::string& macroPath : macros)
    {
        StringGrid* grid = ReadGrid(macroPath);
        if (grid == nullptr)
            return 2;
        // A sheet whose name the macro manager refuses is reported and left out, and the scenario
        // is still shown. A macro file that does not exist ends the command with status 2 instead.
        if (!macroManager->TryAddMacroSheet(grid->get_SheetName(), grid))
            std::fprintf(stderr, "roved-scenario: %s is no macro sheet name\n", Utf8(grid->get_SheetName()).c_str());
    }
    StringGrid* grid = ReadGrid(path);
    if (grid == nullptr)
        return 2;
    auto* creator = ri2var::New<ShownCommandCreator>();
    AdvCommandParser::AddCustomCommandCreator(
        ri2var::MakeDelegate<AdvCreateCustomCommand, &ShownCommandCreator::Create>(creator));
    auto* scenario = ri2var::New<AdvScenarioData>(grid->get_SheetName(), grid);
    // Settings and macros must both be filled by now, because Init is given them here; the labels,
    // pages and jumps are read from the scenario only afterwards.
    scenario->Init(settings, macroManager);
    for (AdvScenarioLabelData* label : *scenario->get_ScenarioLabels())
    {
        std::printf("label %s%s%s\n", Utf8(label->get_ScenarioLabel()).c_str(),
                    label->get_IsTypeOne() ? " (auto save)" : "", label->IsEndFlow() ? " (ends its flow)" : "");
        for (AdvScenarioPageData* page : *label->get_PageDataList())
        {
            std::printf("  page %d\n", page->get_PageNo());
            for (AdvCommand* command : *page->get_CommandList())
            {
                std::string cells;
                // A command may have no row, and then its keyword is printed alone. With a row,
                // each cell follows after a bar, so cells a and b print as " | a | b".
                if (StringGridRow* row = command->get_RowData())
                    for (String* cell : *row->get_Strings())
                        cells += " | " + Utf8(cell);
                std::printf("    %s%s%s\n", Utf8(AdvCommandParser::GetKeyword(command->get_CommandIndex())).c_str(),
                            command->get_IsEntityType() ? " (entity)" : "", cells.c_str());
            }
        }
    }
    for (AdvScenarioJumpData* jump : *scenario->get_JumpDataList())
        std::printf("jump %s\n", Utf8(jump->get_JumpLabel()).c_str());
    PrintErrors();
    return 0;
}
} // namespace

// The exit status is 0 for a report or requested help, 1 for wrong usage and 2 when a sheet file
// does not exist.
int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h")
    {
        std::fputs(kUsage, args.empty() ? stderr : stdout);
        return args.empty() ? 1 : 0;
    }
    std::vector<std::string> params;
    std::vector<std::string> macros;
    std::vector<std::string> plain;
    bool condition = false;
    for (size_t i = 1; i < args.size(); ++i)
    {
        // The option takes the next argument whatever it looks like. As the last argument it has
        // no value, fails this test and ends up reported as an unknown option. An argument with a
        // single dash counts as plain, so an expression such as -1 can be given.
        if (args[i] == "--params" && i + 1 < args.size())
            params.push_back(args[++i]);
        else if (args[i] == "--macros" && i + 1 < args.size())
            macros.push_back(args[++i]);
        else if (args[i] == "--bool")
            condition = true;
        else if (args[i].starts_with("--"))
        {
            std::fprintf(stderr, "roved-scenario: unknown option %s\n%s", args[i].c_str(), kUsage);
            return 1;
        }
        else
            plain.push_back(args[i]);
    }
    // Started once the options are read and before any managed object is made; the Show functions
    // create such objects straight away.
    StartAdvTool("roved-scenario", &gErrors);
    if (args[0] == "params" && !plain.empty())
        return ShowParams(plain);
    if (args[0] == "expr" && plain.size() == 1)
        return ShowExpression(plain[0], params, condition);
    if (args[0] == "scenario" && plain.size() == 1)
        return ShowScenario(plain[0], params, macros);
    // Reached by an unknown command or a wrong number of plain arguments: params needs at least
    // one, expr and scenario exactly one.
    std::fprintf(stderr, "%s", kUsage);
    return 1;
}
