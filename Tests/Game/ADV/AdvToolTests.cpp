// roved-adv run as a user would: a sheet's rows, columns and logged errors, and
// a save slot decoded with its key.

#include "Game/ADV/Save/AdvSaveData.h"
#include "Tests/Game/ADV/AdvTestSupport.h"
#include "Tests/Game/ADV/SaveFakes.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>

using namespace Zurad;
using namespace AdvTests;

namespace
{
struct ToolRun
{
    std::string output;
    int exitCode;
};

ToolRun RunTool(const std::string& arguments)
{
    std::string command = std::string(ROVED_ADV_TOOL) + " " + arguments + " 2>&1";
    ToolRun run{{}, -1};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), n);
    int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class AdvToolTest : public AdvFileTest
{
};

TEST_F(AdvToolTest, SheetPrintsRowsColumnsAndErrors)
{
    std::ofstream(m_Folder / "cast.csv") << "Name,Age,Name\n//hidden,1\nAlice,30\n";
    ToolRun run = RunTool("sheet " + (m_Folder / "cast.csv"));
    EXPECT_EQ(run.exitCode, 2) << run.output; // an error was logged
    EXPECT_NE(run.output.find("rows: 4"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("2 comment: \"//hidden\" \"1\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("4 empty: \"\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\"Age\" -> 1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("logged: 1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("already a column name"), std::string::npos) << run.output;

    EXPECT_EQ(RunTool("sheet " + (m_Folder / "missing.csv")).exitCode, 1);
    ToolRun help = RunTool("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("save decode"), std::string::npos);
}

TEST_F(AdvToolTest, SaveDecodePrintsTheSlotWithTheRightKeyOnly)
{
    auto* files = ri2var::New<FileIOManager>();
    files->set_CryptKey(Str("secret-key"));
    files->InitCryptKeyBytes();
    auto* slot = ri2var::New<AdvSaveData>(AdvSaveDataType::Default, Str(m_Folder / "save1"));
    auto* engine = ri2var::New<FakeSaveEngine>(Str("*intro"), 2);
    auto* components = ri2var::New<AdvSaveDataComponentList>();
    components->Add(ri2var::New<FakeSaveComponent>(Str("Score"), 5));
    slot->SaveGameData(engine, nullptr, components, nullptr);
    ASSERT_TRUE(files->WriteEncode(slot->get_Path(), [slot](BinaryWriter* w) { slot->Write(w); }));

    ToolRun run = RunTool("save decode " + (m_Folder / "save1") + " --key secret-key");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* field : {"kind: save slot", "version: 6", "label: \"*intro\"", "page: 2",
                              "page text: \"text of *intro\"", "custom A: 1", "\"Score\": 4 bytes", "if state: 1 bytes"})
        EXPECT_NE(run.output.find(field), std::string::npos) << field << "\n" << run.output;

    ToolRun wrongKey = RunTool("save decode " + (m_Folder / "save1") + " --key other");
    EXPECT_EQ(wrongKey.exitCode, 2) << wrongKey.output;
    EXPECT_NE(wrongKey.output.find("FileReadFailed"), std::string::npos) << wrongKey.output;
    EXPECT_EQ(wrongKey.output.find("other"), std::string::npos) << "the key must not be printed";
}
} // namespace
