// The URL-loading stand-in against servers that misbehave: answers that are no
// body of the length they announce, a server that keeps a transfer alive with a
// trickle, and a queue that goes while its transfers are still in flight.

#include "External/Foundation/NSURLConnection.h"
#include "Tests/Support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// What one transfer reported: how it ended, and the body.
struct Outcome : NSURLConnectionDelegate
{
    std::string body;
    std::string failure;
    int32_t code = 0;
    std::atomic<bool> finished{false};
    std::atomic<bool> failed{false};

    bool WillSendRequest(NSURLRequest&, const NSURLResponse&) override { return true; }
    void DidReceiveResponse(const NSURLResponse&) override {}
    void DidReceiveData(const char* bytes, size_t length) override { body.append(bytes, length); }
    void DidSendBodyData(uint64_t, uint64_t) override {}
    void DidFail(int32_t failureCode, const std::string& description) override
    {
        code = failureCode;
        failure = description;
        failed = true;
    }
    void DidFinishLoading() override { finished = true; }
};

// Writes the bytes, then a byte every tenth of a second until the server stops
// or the count is reached.
HttpHandler Trickle(std::string head, int bytes)
{
    return [head, bytes](HttpExchange& exchange)
    {
        exchange.Write(head);
        for (int i = 0; i < bytes && !exchange.Stopping(); ++i)
        {
            if (!exchange.Write("x"))
                return;
            exchange.Stall(0.1);
        }
    };
}

class NSURLConnectionTest : public testing::Test
{
protected:
    void TearDown() override
    {
        m_Server.Stop();
        SetURLLoadingSettings(NSURLLoadingSettings());
    }

    TestHttpServer m_Server;
};
} // namespace

// curl reads a body up to its announced length and calls the transfer complete,
// whatever follows in the same answer: the connection fails it instead.
TEST_F(NSURLConnectionTest, ABodyThatGoesOnPastItsAnnouncedEndFails)
{
    const struct
    {
        const char* path;
        std::string response;
        const char* failure; // empty: the transfer finishes
    } cases[] = {
        {"/exact", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", ""},
        {"/longer", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello world",
         "The server returned a bad response: the body is longer than the 5 bytes its response announced"},
        {"/after-chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\nmore bytes",
         "The server returned a bad response: bytes followed the body's last chunk"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        m_Server.Route(c.path, [response = c.response](HttpExchange& exchange) { exchange.Write(response); });
        Outcome outcome;
        NSURLConnection connection(NSURLRequest{"GET", m_Server.URL(c.path), {}, {}}, outcome);
        connection.Run();
        EXPECT_EQ(outcome.body, "hello");
        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_EQ(outcome.finished.load(), std::string(c.failure).empty());
        if (outcome.failed)
            EXPECT_EQ(outcome.code, NSURLErrorBadServerResponse);
    }
}

// A byte a tenth of a second is activity, so the inactivity timeout never trips:
// below the minimum speed for as long as that timeout, the transfer fails.
TEST_F(NSURLConnectionTest, ATransferThatOnlyTricklesTimesOut)
{
    NSURLLoadingSettings settings;
    settings.timeoutSeconds = 1.0;
    SetURLLoadingSettings(settings);
    m_Server.Route("/trickle", Trickle("HTTP/1.1 200 OK\r\nContent-Length: 600\r\n\r\n", 600));
    Outcome outcome;
    NSURLConnection connection(NSURLRequest{"GET", m_Server.URL("/trickle"), {}, {}}, outcome);
    connection.Run();
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.code, NSURLErrorTimedOut);
    EXPECT_EQ(outcome.failure, "The request timed out.");
    EXPECT_LT(outcome.body.size(), 600u);
}

// A queue that goes (as the static ones do at the process's exit) cancels its
// transfers in flight instead of joining threads that wait for the server: the
// trickle would last a minute, and the transfer reports nothing more.
TEST_F(NSURLConnectionTest, AQueueThatGoesCancelsItsTransfersInFlight)
{
    m_Server.Route("/trickle", Trickle("HTTP/1.1 200 OK\r\nContent-Length: 600\r\n\r\n", 600));
    Outcome outcome;
    std::atomic<bool> ran{false};
    {
        NSOperationQueue queue("transfers", 2);
        queue.AddOperation(
            [&]
            {
                NSURLConnection connection(NSURLRequest{"GET", m_Server.URL("/trickle"), {}, {}}, outcome);
                connection.Run();
                ran = true;
            });
        while (m_Server.GetRequestCount() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(ran);
    EXPECT_FALSE(outcome.finished);
    EXPECT_FALSE(outcome.failed);
}
