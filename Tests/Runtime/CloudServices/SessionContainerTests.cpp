#include "Runtime/CloudServices/CloudClock.h"
#include "Runtime/CloudServices/CloudJobScheduler.h"
#include "Runtime/CloudServices/DataProducer.h"
#include "Runtime/Files/FileSystem.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace RovedEngine::CloudWebService;

namespace
{
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

std::vector<std::string> Folders(const std::string& root)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateFileSystem();
        SetCloudClock(&clock);
        container.archiveRoot = folder.Path();
    }
    void TearDown() override
    {
        container.Reset();
        SetCloudClock(nullptr);
        DestroyFileSystem();
    }
    void Add(const std::string& text, uint32_t flags = 0)
    {
        DataEvent* event = new DataEvent(text, "", flags);
        container.AddEvent(event);
        event->Release();
    }

    TemporaryFolder folder;
    ManualCloudClock clock{1700000000123ull};
    SessionContainer container;
};

TEST_F(ArchiveTest, SavesFolderNamedBySessionNumberWithFlaggedLines)
{
    container.header = R"({"h":1})";
    container.group = "g1";
    Add(R"({"a":1})", 2);
    Add(R"({"b":2})");
    ASSERT_TRUE(container.Save());
    EXPECT_FALSE(container.dirty);

    const std::string prefix = std::to_string(uint64_t(1700000000) * 100000 + container.sequence) + ".";
    ASSERT_EQ(0u, container.folderName.rfind(prefix, 0)) << container.folderName;
    EXPECT_EQ(prefix.size() + 8, container.folderName.size());
    EXPECT_EQ(container.folderName, SessionContainer::MakeFolderName(container.sessionNumber, container.header));
    const std::string path = folder / container.folderName;
    EXPECT_EQ("(2){\"a\":1}\n{\"b\":2}\n", ReadFile(path + "/e"));
    EXPECT_EQ(R"({"h":1})", ReadFile(path + "/s"));
    EXPECT_EQ("g1", ReadFile(path + "/g"));

    // A shorter list replaces the whole file.
    container.RemoveFirst(1);
    EXPECT_TRUE(container.dirty);
    ASSERT_TRUE(container.Save());
    EXPECT_EQ("{\"b\":2}\n", ReadFile(path + "/e"));
}

TEST_F(ArchiveTest, SequenceSevenGivesItsNumberInTheFolderName)
{
    container.sessionNumber = uint64_t(1700000000) * 100000 + 7;
    container.header = "{}";
    Add("{}");
    ASSERT_TRUE(container.Save());
    EXPECT_EQ(0u, container.folderName.rfind("170000000000007.", 0)) << container.folderName;
}

TEST_F(ArchiveTest, LoadRejoinsLinesAcrossPiecesAndParsesFlags)
{
    const std::string name = "170000000000003.0badf00d";
    std::filesystem::create_directory(folder / name);
    std::string lines;
    std::vector<std::string> texts;
    for (int i = 0; i < 60; ++i)
        texts.push_back("{\"event\":" + std::to_string(i) + ",\"pad\":\"" + std::string(size_t(i * 7), 'x') + "\"}");
    texts.push_back("{\"long\":\"" + std::string(6000, 'y') + "\"}"); // longer than a piece
    for (const std::string& text : texts)
        lines += "(1)" + text + "\n";
    lines += "(5)\n(x)plain\n()empty\n\n(2)cut at the end";
    WriteFile(folder / name + "/e", lines);
    WriteFile(folder / name + "/s", "{\"h\":2}");

    char buffer[2048];
    ASSERT_TRUE(container.Load(name, buffer, sizeof(buffer)));
    EXPECT_EQ(uint64_t(170000000000003), container.sessionNumber);
    EXPECT_EQ(1700000000u, container.creationTime);
    EXPECT_EQ(3u, container.sequence);
    EXPECT_EQ("{\"h\":2}", container.header);
    const auto& events = container.GetEvents();
    ASSERT_EQ(texts.size() + 3, events.size());
    for (size_t i = 0; i < texts.size(); ++i)
    {
        EXPECT_EQ(texts[i], events[i]->text);
        EXPECT_EQ(1u, events[i]->flags);
    }
    struct Expected
    {
        const char* text;
        uint32_t flags;
    } tail[] = {{"", 5}, {"(x)plain", 0}, {"()empty", 0}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(tail[i].text, events[texts.size() + i]->text);
        EXPECT_EQ(tail[i].flags, events[texts.size() + i]->flags);
    }
}

TEST_F(ArchiveTest, LoadFailsWithoutFilesAndSentMarksAreSeen)
{
    char buffer[2048];
    const std::string name = "170000000000001.00000000";
    EXPECT_FALSE(container.Load(name, buffer, sizeof(buffer)));
    std::filesystem::create_directory(folder / name);
    WriteFile(folder / name + "/e", "");
    EXPECT_FALSE(container.Load(name, buffer, sizeof(buffer)));

    EXPECT_FALSE(container.IsMarkedSent(name));
    EXPECT_TRUE(container.MarkSent(name));
    EXPECT_TRUE(container.IsMarkedSent(name));
    EXPECT_TRUE(container.DeleteFolder(name));
    EXPECT_FALSE(std::filesystem::exists(folder / name));
}

TEST_F(ArchiveTest, BodiesKeepEventTextAndEscapeTheirOwnStrings)
{
    container.header = R"({"h":1})";
    Add(R"({"a":1})");
    Add("");
    Add(R"({"b":2})");
    EXPECT_EQ("{\"common\":{\"h\":1}}\n{\"a\":1}\n{\"b\":2}\n", container.BuildLines(3, "common"));
    // Taking no events builds no batch, header line included.
    EXPECT_EQ("", container.BuildLines(0, "common"));
    EXPECT_EQ(R"({"common":{"h":1},"events":[{"a":1},{"b":2}]})", container.BuildJsonObject(3, "common", "events"));
    EXPECT_EQ(R"({"common":{"h":1},"events":[{"a":1}]})", container.BuildJsonObject(1, "common", "events"));
    EXPECT_EQ("", container.BuildJsonObject(0, "common", "events"));

    // Paths with quotes and backslashes still give valid JSON.
    container.archiveRoot = "C:\\odd \"root\"";
    container.folderName = "1.\"x\"";
    container.eventsProbe = {true, false};
    container.headerProbe = {false, true};
    const std::string record = container.BuildDeleteFailed("common", "events");
    rapidjson::Document parsed;
    ASSERT_FALSE(parsed.Parse(record.c_str()).HasParseError()) << record;
    const auto& params = parsed["events"][0]["custom_params"];
    EXPECT_STREQ("delete_failed", parsed["events"][0]["name"].GetString());
    EXPECT_STREQ("C:\\odd \"root\"", params["path"].GetString());
    EXPECT_STREQ("1.\"x\"", params["folder"].GetString());
    EXPECT_EQ(1, params["files"][0]["result"].GetInt());
    EXPECT_EQ(1, params["files"][1]["locked"].GetInt());
    EXPECT_STREQ("s", params["files"][1]["name"].GetString());
}

// ---- Producer ----

class RecordingListener : public IDataProducerListener
{
public:
    void OnContainerOpened(SessionContainer& container) override { opened.push_back(container.folderName); }
    void OnContainerReady(SessionContainer& container) override
    {
        ready.push_back(container.GetEvents().size());
        if (hold)
            container.heldByDispatcher = true;
    }
    std::vector<std::string> opened;
    std::vector<size_t> ready;
    bool hold = false;
};

class ProducerTest : public ArchiveTest
{
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        ASSERT_TRUE(scheduler.Start());
        ASSERT_TRUE(producer.Initialize(folder.Path(), &scheduler));
        producer.SetListener(&listener);
    }
    void TearDown() override
    {
        scheduler.Stop();
        ArchiveTest::TearDown();
    }
    void Queue(const std::string& text, uint32_t flags = 0)
    {
        DataEvent* event = new DataEvent(text, "", flags);
        EXPECT_TRUE(producer.AddEvent(event));
        event->Release();
    }
    // Waits for the queued jobs by restarting the worker.
    void Drain()
    {
        scheduler.Stop();
        scheduler.Start();
    }

    CloudJobScheduler scheduler;
    DataProducer producer;
    RecordingListener listener;
};

TEST_F(ProducerTest, TheMaximumEventFinishesItsContainer)
{
    ASSERT_TRUE(producer.Start("{}", 300, 60));
    for (int i = 0; i < 301; ++i)
        Queue("{\"i\":" + std::to_string(i) + "}");
    Drain();
    ASSERT_EQ(std::vector<size_t>{300}, listener.ready);
    EXPECT_EQ(1u, Folders(folder.Path()).size());
    EXPECT_EQ(0u, producer.GetCurrentSlot()) << "the 301st event opened the first free slot again";
}

TEST_F(ProducerTest, FlagsFinishOrSaveAtOnce)
{
    ASSERT_TRUE(producer.Start("{}", 300, 60));
    Queue("{\"start\":1}", DataEvent::kSaveContainer);
    Drain();
    ASSERT_EQ(1u, listener.opened.size());
    EXPECT_TRUE(std::filesystem::exists(folder / listener.opened[0] + "/e"));
    Queue("{\"stop\":1}", DataEvent::kFinishContainer);
    Drain();
    EXPECT_EQ(std::vector<size_t>{2}, listener.ready);
}

TEST_F(ProducerTest, EventsAreDroppedWhileAllSlotsAreHeld)
{
    listener.hold = true;
    ASSERT_TRUE(producer.Start("{}", 1, 60));
    for (int i = 0; i < 6; ++i)
        Queue("{}");
    Drain();
    EXPECT_EQ(4u, listener.ready.size());
    EXPECT_EQ(DataProducer::kNoSlot, producer.GetCurrentSlot());
    producer.GetContainer(2).Reset();
    Queue("{}");
    Drain();
    EXPECT_EQ(5u, listener.ready.size());
    for (uint32_t i = 0; i < DataProducer::kSlotCount; ++i)
        producer.GetContainer(i).Reset();
}

TEST_F(ProducerTest, FlushTimerFinishesAQuietContainer)
{
    ASSERT_TRUE(producer.Start("{}", 300, 60));
    Queue("{}");
    Drain();
    producer.Update();
    clock.AdvanceSeconds(59);
    producer.Update();
    Drain();
    EXPECT_TRUE(listener.ready.empty());
    clock.AdvanceSeconds(1);
    producer.Update();
    Drain();
    EXPECT_EQ(std::vector<size_t>{1}, listener.ready);
}

TEST_F(ProducerTest, StopFinishesTheCurrentContainerOnDisk)
{
    ASSERT_TRUE(producer.Start("{\"h\":1}", 300, 60));
    Queue("{}");
    Drain();
    EXPECT_TRUE(producer.Stop());
    EXPECT_TRUE(listener.ready.empty()) << "a stopped producer hands nothing on";
    ASSERT_EQ(1u, Folders(folder.Path()).size());
    DataEvent* late = new DataEvent("{}", "", 0);
    EXPECT_FALSE(producer.AddEvent(late));
    late->Release();
}
} // namespace
