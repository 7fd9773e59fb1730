/*
 * Drives the event pipeline end to end against a test collector: events given to the producer are
 * batched and posted by the dispatcher, and the tests compare the requests received with what is
 * left in the archive folder. A test sets its configuration and answers, starts the services and
 * queues events. The wait helpers then pump frames until a condition holds, while retry waits pass
 * when the test advances the clock. A delivered or refused batch leaves the archive empty, whereas
 * a failed one stays on disk until a later attempt succeeds.
 */
#include "Runtime/CloudServices/CloudJobScheduler.h"
#include "Runtime/CloudServices/DataDispatcher.h"
#include "Runtime/Utilities/Hash/Hash128.h"
#include "Runtime/Utilities/Hash/SpookyHash.h"
#include "Tests/Runtime/CloudServices/CloudTestSupport.h"

#include <rapidjson/document.h>

#include <atomic>
#include <filesystem>
#include <fstream>

using namespace RovedEngine::CloudWebService;

namespace
{
// Counts direct entries, files as well as folders, without descending into them. The path must
// exist, because directory_iterator throws for a missing one.
size_t FolderCount(const std::string& path)
{
    size_t count = 0;
    for (auto it = std::filesystem::directory_iterator(path); it != std::filesystem::directory_iterator(); ++it)
        ++count;
    return count;
}

// A producer and a dispatcher on one scheduler, sending to the collector's
// "/events", with statuses scripted per request (200 once the script runs out).
class DispatcherTest : public CloudCollectorTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the folder, the server and its URL are used below.
        CloudCollectorTest::SetUp();
        archive = folder / "ArchivedEvents";
        std::filesystem::create_directories(archive);
        server.Route("/events", [this](HttpExchange& exchange) {
            // Each request takes the next index atomically, so the script runs across the whole
            // test and does not restart with a new batch. The vector itself has no lock, so a test
            // replaces it only before the services start or while they are idle.
            const size_t index = answered++;
            exchange.Respond(index < statuses.size() ? statuses[index] : 200, "");
        });
        config.eventsURL = server.URL("/events");
        config.maxEventsPerRequest = 30;
        // The tests expect a wait of 2 after a first failure and 30 after a second, which are
        // entries 1 and 2 counted from zero.
        config.retrySchedule = {1, 2, 30, 60, 120, 300};
        ASSERT_TRUE(scheduler.Start());
    }
    void TearDown() override
    {
        // Users stop before what they use: the dispatcher and the producer were both given the
        // scheduler's address, so the scheduler stops after them, and the server goes last with
        // the base.
        dispatcher.Stop();
        producer.Stop();
        scheduler.Stop();
        CloudCollectorTest::TearDown();
    }
    // Separate from SetUp so that a test can first change the configuration or put sessions into
    // the archive. A failed ASSERT in here returns from this helper alone, and the test body
    // carries on.
    void StartServices()
    {
        ASSERT_TRUE(producer.Initialize(archive, &scheduler));
        producer.SetListener(&dispatcher);
        ASSERT_TRUE(dispatcher.Initialize(archive, readBuffer, sizeof(readBuffer), &scheduler, &client));
        ASSERT_TRUE(producer.Start(R"({"appid":"demo"})", 300, 60));
        ASSERT_TRUE(dispatcher.Start(&config));
    }
    // With finishLast, the last event alone carries the flag that closes the container: Queue(3)
    // sends n = 0 and 1 with flags 0 and n = 2 with kFinishContainer. Numbering restarts at 0 with
    // each call, and a count of 0 closes nothing.
    void Queue(int count, bool finishLast = true)
    {
        for (int i = 0; i < count; ++i)
        {
            const uint32_t flags = finishLast && i + 1 == count ? DataEvent::kFinishContainer : 0;
            DataEvent* event = new DataEvent("{\"n\":" + std::to_string(i) + "}", "", flags);
            producer.AddEvent(event);
            // Gives up the reference held since the new; from here on the event must not be used.
            event->Release();
        }
    }
    void Frame()
    {
        producer.Update();
        dispatcher.Update();
    }
    // The count is the total since the server started, not the number of new requests. More than
    // the asked number also passes, so tests that forbid extra requests compare GetRequestCount
    // themselves.
    bool WaitForRequests(size_t count)
    {
        return PumpUntil([&] { return server.GetRequestCount() >= count; }, [&] { Frame(); });
    }
    // A batch waiting for its retry does not count as idle, since GetWait must be zero too. Tests
    // wait for a request first, because services that have not begun to send could meet the
    // condition at once.
    bool WaitUntilIdle()
    {
        return PumpUntil([&] { return dispatcher.IsIdle() && dispatcher.GetWait() == 0 && !client.NeedsPolling(); },
                         [&] { Frame(); });
    }
    // Tests for equality, so call it before advancing the clock past the expected value.
    bool WaitForWait(uint32_t seconds)
    {
        return PumpUntil([&] { return dispatcher.GetWait() == seconds; }, [&] { Frame(); });
    }
    HttpRequestRecord Request(size_t index) { return server.GetRequests().at(index); }

    std::string archive;
    std::vector<int> statuses;
    std::atomic<size_t> answered{0};
    // Whether the collector misbehaves (as a test's route says how). Kept here, not
    // in the test: a request may still reach the route after the test returned,
    // until the server stops at the tear-down.
    std::atomic<bool> misbehaving{true};
    DispatchConfig config;
    CloudJobScheduler scheduler;
    DataProducer producer;
    WWWRestClient client;
    // The handler's read buffer: archived event files come in pieces of its size.
    char readBuffer[2048];
    // Declared last and therefore destroyed first, while the configuration, scheduler, client and
    // read buffer it was given pointers to still exist.
    DataDispatcher dispatcher;
};

TEST_F(DispatcherTest, ABatchCarriesItsCountBlockIdAndAttempt)
{
    StartServices();
    Queue(3);
    ASSERT_TRUE(WaitForRequests(1));
    ASSERT_TRUE(WaitUntilIdle());
    const HttpRequestRecord request = Request(0);
    EXPECT_EQ("POST", request.method);
    EXPECT_EQ("3", request.Header("event_count"));
    EXPECT_EQ("1", request.Header("data_retry_count"));
    EXPECT_EQ("1", request.Header("continuous_request"));
    EXPECT_EQ("0", request.Header("expired_session_dropped"));
    EXPECT_EQ("*/*", request.Header("Accept"));
    EXPECT_EQ("application/json", request.Header("Content-Type"));
    // The expected id is computed from the body exactly as received, starting from zero in both
    // halves. Any change in how the batch is serialized, even in spacing, changes the id.
    uint64_t hash1 = 0, hash2 = 0;
    SpookyHash128(request.body.data(), request.body.size(), &hash1, &hash2);
    EXPECT_EQ(Hash128ToString(Hash128(hash1, hash2)), request.Header("data_block_id"));
    EXPECT_EQ(R"({"header":{"appid":"demo"},"events":[{"n":0},{"n":1},{"n":2}]})", request.body);
    EXPECT_EQ(0u, FolderCount(archive)) << "a delivered container leaves nothing on disk";
}

// A 404 ends a batch for good and its archive is removed, while a 500 keeps the archive and starts
// the retry waits.
TEST_F(DispatcherTest, RefusedBatchesAreDroppedFailedOnesRetriedOnTheSchedule)
{
    statuses = {404};
    StartServices();
    Queue(2);
    ASSERT_TRUE(WaitForRequests(1));
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(0u, FolderCount(archive));

    // One request was already answered, so index 0 is used up and the leading 404 just fills its
    // place. The next two requests get the 500s, and the fourth lies past the end and gets 200.
    statuses = {404, 500, 500};
    Queue(2);
    ASSERT_TRUE(WaitForRequests(2));
    ASSERT_TRUE(WaitForWait(2));
    EXPECT_EQ(1u, FolderCount(archive)) << "the undelivered session stays in the archive";
    // One of the two seconds has passed, so this frame must not send; the next second makes the
    // retry due.
    clock.AdvanceSeconds(1);
    Frame();
    EXPECT_EQ(2u, server.GetRequestCount());
    clock.AdvanceSeconds(1);
    ASSERT_TRUE(WaitForRequests(3));
    ASSERT_TRUE(WaitForWait(30));
    EXPECT_EQ("2", Request(2).Header("data_retry_count"));
    // A retry sends the same bytes again; only the attempt count goes up.
    EXPECT_EQ(Request(1).body, Request(2).body);
    clock.AdvanceSeconds(30);
    ASSERT_TRUE(WaitForRequests(4));
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ("3", Request(3).Header("data_retry_count"));
    EXPECT_EQ(0u, FolderCount(archive));
}

// A collector that takes the request and never answers: the send times out, and
// its events stay archived for the retry, as after a refused connection or a 500.
TEST_F(DispatcherTest, ATimedOutSendKeepsItsEventsForTheRetry)
{
    NSURLLoadingSettings settings = GetURLLoadingSettings();
    // Shorter than the 5 second stall below, so the client gives up before the collector lets go
    // of the request.
    settings.timeoutSeconds = 1.0;
    SetURLLoadingSettings(settings);
    server.Route("/events", [this](HttpExchange& exchange) {
        if (misbehaving)
            exchange.Stall(5.0);
        else
            exchange.Respond(200, "");
    });
    StartServices();
    Queue(2);
    ASSERT_TRUE(WaitForRequests(1));
    ASSERT_TRUE(WaitForWait(2));
    EXPECT_EQ(1u, FolderCount(archive)) << "the undelivered session stays in the archive";

    // Switched before the clock moves, so that the retry already meets the good answer.
    misbehaving = false;
    clock.AdvanceSeconds(2);
    ASSERT_TRUE(WaitForRequests(2));
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(Request(0).body, Request(1).body);
    EXPECT_EQ("2", Request(1).Header("data_retry_count"));
    EXPECT_EQ(0u, FolderCount(archive));
}

// Answers that are no answer, though their status reads as one: the batch is not
// delivered, so its events stay archived and go again on the retry schedule.
TEST_F(DispatcherTest, ABadAnswerIsNoDeliveryAndTheEventsStayForTheRetry)
{
    // The first answer announces 2 bytes and sends 14, the second goes on after its closing zero
    // chunk, and the third redirects without saying where to.
    const struct
    {
        const char* name;
        std::string answer;
    } cases[] = {
        {"a body longer than its Content-Length", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokay, and more"},
        {"bytes after the last chunk",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\nand more"},
        {"a redirect without a Location", "HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n"},
    };
    StartServices();
    // The server's request list is not cleared between cases. Each case adds a failed send and its
    // retry, so the first uses indexes 0 and 1 and the second 2 and 3.
    size_t requests = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        misbehaving = true;
        // The answer is captured by value because the handler can outlive the loop variable.
        server.Route("/events", [this, answer = c.answer](HttpExchange& exchange) {
            if (misbehaving)
                exchange.Write(answer);
            else
                exchange.Respond(200, "");
        });
        Queue(2);
        ASSERT_TRUE(WaitForRequests(requests + 1));
        ASSERT_TRUE(WaitForWait(2));
        EXPECT_EQ(1u, FolderCount(archive)) << "the undelivered session stays in the archive";

        misbehaving = false;
        clock.AdvanceSeconds(2);
        ASSERT_TRUE(WaitForRequests(requests + 2));
        ASSERT_TRUE(WaitUntilIdle());
        EXPECT_EQ(Request(requests).body, Request(requests + 1).body);
        EXPECT_EQ("2", Request(requests + 1).Header("data_retry_count"));
        EXPECT_EQ(0u, FolderCount(archive));
        requests += 2;
    }
}

// With one event per request, 21 events need 21 requests. The counter in continuous_request
// reaches 20, a wait of 60 seconds follows, and the next request starts again at 1 with event n =
// 20.
TEST_F(DispatcherTest, LongRunsPauseBeforeTheTwentyFirstRequest)
{
    config.maxEventsPerRequest = 1;
    StartServices();
    Queue(21);
    ASSERT_TRUE(WaitForRequests(20));
    ASSERT_TRUE(WaitForWait(60));
    EXPECT_EQ(20u, server.GetRequestCount());
    EXPECT_EQ("20", Request(19).Header("continuous_request"));
    clock.AdvanceSeconds(60);
    ASSERT_TRUE(WaitForRequests(21));
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ("1", Request(20).Header("continuous_request"));
    EXPECT_EQ("{\"header\":{\"appid\":\"demo\"},\"events\":[{\"n\":20}]}", Request(20).body);
}

TEST_F(DispatcherTest, ArchivedSessionsAreSentExpiredAndSentOnesDeleted)
{
    const uint64_t now = clock.WallSeconds();
    // Builds a session folder as the dispatcher finds it at start: e holds one event per line, s
    // the header, and an empty d marks the session as sent. The name comes from the time, so 1000
    // seconds gives 100000001.00000000. Each temporary stream closes at the end of its statement,
    // so the files are complete before the services start.
    auto writeSession = [&](uint64_t seconds, const std::string& events, bool sent) {
        const std::string name = std::to_string(seconds * 100000 + 1) + ".00000000";
        std::filesystem::create_directories(archive + "/" + name);
        std::ofstream(archive + "/" + name + "/e") << events;
        std::ofstream(archive + "/" + name + "/s") << R"({"old":true})";
        if (sent)
            std::ofstream(archive + "/" + name + "/d");
        return name;
    };
    // Of the three sessions, the one 31 days old is dropped and counted as expired, and the sent
    // one is deleted without being counted. Just the hour-old one is posted, and the (1) before
    // its first event does not reach the body.
    writeSession(now - 31 * 24 * 3600, "{\"expired\":1}\n", false);
    writeSession(now - 60, "{\"sent\":1}\n", true);
    writeSession(now - 3600, "(1){\"kept\":1}\n{\"kept\":2}\n", false);
    StartServices();
    ASSERT_TRUE(WaitForRequests(1));
    ASSERT_TRUE(WaitUntilIdle());
    ASSERT_EQ(1u, server.GetRequestCount());
    const HttpRequestRecord request = Request(0);
    EXPECT_EQ(R"({"header":{"old":true},"events":[{"kept":1},{"kept":2}]})", request.body);
    EXPECT_EQ("1", request.Header("expired_session_dropped"));
    EXPECT_EQ(0u, FolderCount(archive));
}

TEST_F(DispatcherTest, EachEventAloneWhenThereIsNoEventsKey)
{
    // Without an events key there is no header or array around the event: its text is the whole
    // body, and its second constructor argument, g1, is appended to the URL as a path segment.
    config.eventsKey.clear();
    server.Route("/events/g1", [](HttpExchange& exchange) { exchange.Respond(200, ""); });
    StartServices();
    DataEvent* event = new DataEvent("{\"one\":1}", "g1", DataEvent::kFinishContainer);
    producer.AddEvent(event);
    event->Release();
    ASSERT_TRUE(WaitForRequests(1));
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ("/events/g1", Request(0).Path());
    EXPECT_EQ("{\"one\":1}", Request(0).body);
}
} // namespace
