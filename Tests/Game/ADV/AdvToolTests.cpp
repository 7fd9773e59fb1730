// roved-adv run as a user would: a sheet's rows, columns and logged errors, a
// save slot decoded with its key, and asset files loaded from a server in two
// runs, the second from the cache; roved-scenario listing a sheet's pages.

#include "Game/ADV/Save/AdvSaveData.h"
#include "Tests/Game/ADV/AdvTestSupport.h"
#include "Tests/Game/ADV/Save/SaveFakes.h"
#include "Tests/Support/TestHttpServer.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <vector>
#include <sys/wait.h>

using namespace Zurad;
using namespace AdvTests;

namespace
{
ToolRun RunTool(const std::string& arguments)
{
    return RunProgram(ROVED_ADV_TOOL, arguments);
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
    EXPECT_NE(wrongKey.output.find("FileReadFailed: " + (m_Folder / "save1") + ": "), std::string::npos)
        << "the file is named\n" << wrongKey.output;
    EXPECT_EQ(wrongKey.output.find("other"), std::string::npos) << "the key must not be printed";
}

TEST_F(AdvToolTest, SaveDecodeSaysWhichFileAndWhatWasWrong)
{
    auto* files = ri2var::New<FileIOManager>();
    files->InitCryptKeyBytes();
    auto write = [&](const char* name, auto&& fill) {
        EXPECT_TRUE(files->WriteEncode(Str(m_Folder / name), fill));
    };
    write("magic", [](BinaryWriter* w) { w->Write(int32_t(0x12345678)); });
    write("version", [](BinaryWriter* w) {
        w->Write(AdvSaveData::MagicID);
        w->Write(int32_t(-3));
    });
    write("short", [](BinaryWriter* w) {
        w->Write(AdvSaveData::MagicID);
        w->Write(int32_t(6));
        w->Write(Str("page"));
    });
    write("system-version", [](BinaryWriter* w) {
        w->Write(AdvSystemSaveData::MagicID);
        w->Write(int32_t(-1517905221));
    });
    write("checksum", [](BinaryWriter* w) {
        w->Write(AdvSystemSaveData::MagicID);
        w->Write(AdvSystemSaveData::kVersion);
        BinaryUtil::WriteBuffer(w, Bytes(std::string("records")));
        w->Write(int32_t(BinaryBufferUtil::Crc32(Bytes(std::string("records")))) ^ 1);
    });
    {
        std::ofstream(m_Folder / "undecodable", std::ios::binary) << "not an encoded file at all";
    }
    const struct
    {
        const char* file;
        const char* reason;
    } cases[] = {
        {"magic", "unknown magic id"},
        {"version", "-3"},
        {"short", "EndOfStreamException"},
        {"system-version", "-1517905221"},
        {"checksum", "do not match their checksum"},
        {"undecodable", "Compressed data"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        ToolRun run = RunTool("save decode " + (m_Folder / c.file));
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find("FileReadFailed: " + (m_Folder / c.file) + ": "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    }
}

size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

TEST_F(AdvToolTest, AssetsLoadFromTheServerThenFromTheCacheInTheNextRun)
{
    TestHttpServer server;
    server.RouteBytes("/s/story.txt", "Once upon a time");
    server.RouteBytes("/s/cast.csv", "Name,Color\nAya,red");
    std::ofstream(m_Folder / "paths.txt") << "# what the scene needs\ns/story.txt\ns/cast.csv\n\ns/missing.txt\n";
    const std::string arguments =
        "assets --server " + server.URL("/") + " " + (m_Folder / "paths.txt") + " --cache " + (m_Folder / "cache");

    ToolRun first = RunTool(arguments);
    EXPECT_EQ(first.exitCode, 2) << first.output; // one file failed
    EXPECT_NE(first.output.find("frame 1: loading 3 [story.txt, cast.csv, missing.txt] waiting 0 []"),
              std::string::npos)
        << first.output;
    EXPECT_NE(first.output.find("\"Once upon a time\""), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("cast.csv (table): loaded from http://"), std::string::npos) << first.output;
    EXPECT_EQ(Occurrences(first.output, "error: Load failed"), 6u) << first.output;
    EXPECT_EQ(Occurrences(first.output, "error callback: "), 1u) << first.output;
    EXPECT_NE(first.output.find("failed after 6 tries"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("cache files: 2"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("version 2, cache number 2, entries 2"), std::string::npos) << first.output;
    size_t requests = server.GetRequestCount();
    EXPECT_EQ(requests, 8u);

    // Another process: the two cached files come from the cache; only the missing one is asked for.
    ToolRun second = RunTool(arguments);
    EXPECT_NE(second.output.find("story.txt (text): loaded from file://"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("cast.csv (table): loaded from file://"), std::string::npos) << second.output;
    EXPECT_EQ(server.GetRequestCount(), requests + 6);

    EXPECT_EQ(RunTool("assets --server " + server.URL("/") + " " + (m_Folder / "none.txt")).exitCode, 1);
    EXPECT_EQ(RunTool("assets " + (m_Folder / "paths.txt")).exitCode, 1);
}

// A server that trickles a byte now and then, and one that takes the request and
// says nothing: at its time limit the tool prints what it has and ends, its exit
// no longer waiting for the transfers still in flight (they would keep it a
// minute, the trickle for as long as the server goes on).
TEST_F(AdvToolTest, AssetsEndAtTheTimeLimitWhateverTheServerStillSends)
{
    TestHttpServer server;
    server.Route("/s/trickle.txt",
                 [](HttpExchange& exchange)
                 {
                     exchange.Write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
                     while (!exchange.Stopping() && exchange.Write("x"))
                         exchange.Stall(0.5);
                 });
    // The manager loads five files at once: the sixth is never asked for.
    std::ofstream paths(m_Folder / "paths.txt");
    paths << "s/trickle.txt\n";
    for (int i = 1; i <= 5; ++i)
    {
        server.Route("/s/silent" + std::to_string(i) + ".txt", [](HttpExchange& exchange) { exchange.Stall(120.0); });
        paths << "s/silent" << i << ".txt\n";
    }
    paths.close();
    // The outer limit makes a tool that never ends a failed run (status 124).
    const ToolRun run = RunProgram("timeout 60 " + std::string(ROVED_ADV_TOOL),
                                   "assets --server " + server.URL("/") + " " + (m_Folder / "paths.txt") +
                                       " --cache " + (m_Folder / "cache") + " --time-limit 1");
    EXPECT_EQ(run.exitCode, 2) << run.output;
    // Each file not loaded says why.
    EXPECT_NE(run.output.find("trickle.txt (text): not loaded: still loading at the 1 s time limit\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("silent4.txt (text): not loaded: still loading at the 1 s time limit\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("silent5.txt (text): not loaded: not asked for before the 1 s time limit\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("cache files: 0"), std::string::npos) << run.output;
    server.Stop();
}

// A server that fails every request, asked for more files than the manager
// loads at once: each file is tried six times (the first load and the five
// retries), reported and given up, and its slot goes to a waiting file, so the
// run ends long before its time limit with every file failed, and the one file
// the server does serve, asked for last, loaded.
TEST_F(AdvToolTest, AssetsGiveUpFilesThatFailEveryTryAndTheRestStillLoad)
{
    TestHttpServer server;
    constexpr int kFailing = 7; // more than the manager's five load slots
    std::string paths;
    for (int i = 0; i < kFailing; ++i)
    {
        const std::string path = "/s/broken" + std::to_string(i) + ".txt";
        server.Route(path, [](HttpExchange& exchange) { exchange.Respond(500, "broken"); });
        paths += path.substr(1) + "\n";
    }
    server.RouteBytes("/s/last.txt", "The end");
    std::ofstream(m_Folder / "paths.txt") << paths << "s/last.txt\n";
    // The outer limit makes a tool that never ends a failed run (status 124); the
    // tool's own limit, had it ended the run, would say "stopped after".
    const ToolRun run = RunProgram("timeout 120 " + std::string(ROVED_ADV_TOOL),
                                   "assets --server " + server.URL("/") + " " + (m_Folder / "paths.txt") +
                                       " --cache " + (m_Folder / "cache") + " --time-limit 100");
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_EQ(run.output.find("stopped after"), std::string::npos) << run.output;
    EXPECT_EQ(Occurrences(run.output, "error callback: "), size_t(kFailing)) << run.output;
    EXPECT_EQ(Occurrences(run.output, "given up after 6 tries"), size_t(kFailing)) << run.output;
    EXPECT_EQ(Occurrences(run.output, "(text): failed after 6 tries"), size_t(kFailing)) << run.output;
    EXPECT_NE(run.output.find("last.txt (text): loaded from http://"), std::string::npos) << run.output;
    EXPECT_EQ(server.GetRequestCount(), size_t(kFailing * 6 + 1));
}

TEST_F(AdvToolTest, SampleFilesLoadPlainEncodedAndFromABundleNamedByTheConvertFileList)
{
    ToolRun sample = RunProgram(ROVED_SAMPLE_DATA_TOOL, m_Folder / "sample");
    ASSERT_EQ(sample.exitCode, 0) << sample.output;
    const std::string adv = m_Folder / "sample/Data/Raw/adv";
    const std::string server = " --server file://" + adv + "/server ";
    const struct
    {
        const char* name;
        std::string arguments;
        std::vector<std::string> expected;
    } runs[] = {
        {"plain", server + adv + "/server/paths.txt --cache " + (m_Folder / "plain"),
         {"prologue.txt (text): loaded from file://", "\"The rain had not stopped", "cast.csv (table): loaded",
          "room.png (texture): loaded", ": 64 x 48", "missing.txt (text): failed after 6 tries", "entries 3"}},
        {"converted", server + adv + "/server/paths.txt --server-converted --cache " + (m_Folder / "converted"),
         {"prologue.txt.zrdc?datetime=", "cast.csv.zrdc?datetime=", "room.png.zrdc?datetime=", ": 64 x 48"}},
    };
    for (const auto& run : runs)
    {
        ToolRun result = RunTool("assets" + run.arguments);
        EXPECT_EQ(result.exitCode, 2) << run.name << "\n" << result.output; // the missing file
        for (const std::string& text : run.expected)
            EXPECT_NE(result.output.find(text), std::string::npos) << run.name << ": " << text << "\n" << result.output;
    }

    std::ofstream(m_Folder / "bundled.txt") << "epilogue\n";
    ToolRun bundled = RunTool("assets" + server + (m_Folder / "bundled.txt") + " --server-converted --convert-list file://" +
                              adv + "/bundles/list.bytes --cache " + (m_Folder / "bundled"));
    EXPECT_EQ(bundled.exitCode, 0) << bundled.output;
    EXPECT_NE(bundled.output.find("convert-file list: read"), std::string::npos) << bundled.output;
    EXPECT_NE(bundled.output.find("epilogue (object): loaded from file://" + adv + "/bundles/epilogue?datetime="),
              std::string::npos)
        << bundled.output;
    EXPECT_NE(bundled.output.find("epilogue version 1"), std::string::npos) << bundled.output;
}
// The listing holds the commands the engine inserts after a run of choices and a
// run of random jumps, and a subroutine call's return label among the jumps.
TEST_F(AdvToolTest, AScenarioListingShowsInsertedCommandsAndEveryJumpTarget)
{
    std::ofstream(m_Folder / "Main.tsv") << "Command\tArg1\tArg2\tArg3\tPageCtrl\tText\n"
                                            "*Start\n"
                                            "Selection\t*A\t\t\t\tGo to A\n"
                                            "Selection\t*B\t\t\t\tGo to B\n"
                                            "*Ask\n"
                                            "Selection\t*A\t\t\tInput\tOnly A\n"
                                            "\t\t\t\t\tWhile the choice shows\n"
                                            "JumpRandom\t*A\n"
                                            "JumpRandom\t*B\t\t3\n"
                                            "JumpSubroutine\t*Sub\t\t*B\n"
                                            "*A\n*B\n*Sub\nEndSubroutine\n";
    ToolRun run = RunProgram(ROVED_SCENARIO_TOOL, "scenario " + (m_Folder / "Main.tsv"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // A run whose last choice keeps the default page control ends its page; one that
    // sets a page control does not.
    EXPECT_NE(run.output.find("label Start\n"
                              "  page 0\n"
                              "    Selection | Selection | *A |  |  |  | Go to A\n"
                              "    Selection | Selection | *B |  |  |  | Go to B\n"
                              "    SelectionEnd\n"
                              "    PageControl\n"
                              "label Ask (ends its flow)\n"
                              "  page 0\n"
                              "    Selection | Selection | *A |  |  | Input | Only A\n"
                              "    SelectionEnd\n"
                              "    Text |  |  |  |  |  | While the choice shows\n"
                              "  page 1\n"
                              "    JumpRandom | JumpRandom | *A\n"
                              "    JumpRandom | JumpRandom | *B |  | 3\n"
                              "    JumpRandomEnd\n"
                              "    JumpSubroutine | JumpSubroutine | *Sub |  | *B\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("jump A\njump B\njump A\njump A\njump B\njump Sub\njump B\nlogged: 0\n"),
              std::string::npos)
        << run.output;
}
} // namespace

