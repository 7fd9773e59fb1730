/*
 * Tests the REST client from parsing a response head up to whole requests against the test
 * collector. The parse test feeds raw heads and error texts to a static function and needs no
 * network. The other tests go through one helper that sets up the client, sends, and polls until
 * the downloader is done, after which they compare the client's status with the downloader's own
 * verdict. That verdict is separate, because a completed exchange can still count as an error.
 */
#include "Runtime/CloudServices/RestClient.h"
#include "Tests/Runtime/CloudServices/CloudTestSupport.h"

#include <filesystem>
#include <fstream>

using namespace RovedEngine::CloudWebService;

namespace
{
TEST(WWWRestClientParse, StatusAndHeadersOfAResponseHead)
{
    // A blank line starts a new head, so the 200 after 100 Continue wins. A status line that
    // follows a header in the same head is ignored, and headers without one count as 200. With no
    // head at all, the number leading the error text is used, or 0 if there is none.
    struct Case
    {
        const char* head;
        const char* error;
        uint32_t status;
    } cases[] = {
        {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nETag: \"a: b\"\r\n", "", 200},
        {"Content-Type: text/plain\r\n", "", 200},
        {"HTTP/1.1 204 No Content\r\n", "", 204},
        {"ETag: x\r\nHTTP/1.1 500 Late\r\n", "", 200},
        {"", "404 Not Found", 404},
        {"", "Cannot connect to destination host", 0},
    };
    for (const Case& c : cases)
    {
        WWWRestHeaderMap headers;
        EXPECT_EQ(c.status, WWWRestClient::ParseResponse(c.head, c.error, headers)) << c.head << c.error;
    }
    WWWRestHeaderMap headers;
    // Lines may end in a bare line feed. The name ends at the first colon, so the quoted value
    // keeps its own, and a line without a colon is dropped. Names ignore case, and the later of
    // two equal ones wins.
    WWWRestClient::ParseResponse("HTTP/1.1 200 OK\nETag: \"a: b\"\nbroken line\nx-Thing: 1\nX-THING: 2\n", "", headers);
    EXPECT_EQ("\"a: b\"", headers["ETAG"]);
    EXPECT_EQ("2", headers["X-THING"]);
    // Indexing could have added missing names, so a size of 2 also confirms that both lookups
    // found existing entries.
    EXPECT_EQ(2u, headers.size());
}

class RestClientTest : public CloudCollectorTest
{
protected:
    // Runs one request to the path; the client's status afterwards.
    uint32_t Run(WWWRestClient& client, RestDownloader& downloader, const std::string& path, const std::string& body)
    {
        // An empty body means GET, any other POST. The helper returns after the downloader is
        // done, so the caller's body and downloader normally outlive the request.
        client.SetURL(server.URL(path));
        client.SetBody(body.data(), body.size());
        client.SetDownloader(&downloader);
        EXPECT_TRUE(body.empty() ? client.Get() : client.Post());
        EXPECT_TRUE(PumpUntil([&] { return downloader.IsDone(); }, [&] { client.Poll(); }));
        return client.GetStatusCode();
    }
};

TEST_F(RestClientTest, SuccessIsTwoHundredToTwoHundredFour)
{
    // The status is captured by value because the handlers run after the loop has ended. 204 and
    // 304 get no body, since HTTP does not allow one there.
    for (int status : {200, 204, 205, 304, 404, 500})
        server.Route("/" + std::to_string(status), [status](HttpExchange& exchange) {
            exchange.Respond(status, status == 204 || status == 304 ? "" : "body", {{"ETag", "\"v1\""}});
        });
    // The limit is narrower than the whole 2xx range: 204 is still a success, but 205 already
    // counts as an error, as does 304.
    struct Case
    {
        int status;
        bool error;
    } cases[] = {{200, false}, {204, false}, {205, true}, {304, true}, {404, true}, {500, true}};
    for (const Case& c : cases)
    {
        WWWRestClient client;
        RestDownloader downloader;
        client.SetRequestHeader("Accept", "*/*");
        EXPECT_EQ(uint32_t(c.status), Run(client, downloader, "/" + std::to_string(c.status), ""));
        EXPECT_EQ(c.error, downloader.HasError()) << c.status;
        if (!c.error)
        {
            // Found under both spellings, so the lookup must ignore case.
            ASSERT_NE(nullptr, client.GetResponseHeader("etag"));
            EXPECT_EQ("\"v1\"", *client.GetResponseHeader("ETag"));
        }
    }
    const auto requests = server.GetRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ("GET", requests[0].method);
    EXPECT_EQ("*/*", requests[0].Header("Accept"));
}

TEST_F(RestClientTest, FileDownloadsWriteTheBodyOrFailWithoutTouchingTheOldFile)
{
    server.RouteBytes("/config", "{\"fresh\":true}", "application/json");
    WWWRestClient client;
    RestFileDownloader downloader;
    const std::string target = folder / "cache/config.json";
    // The test does not create the cache folder itself, yet setting the path has to succeed.
    ASSERT_TRUE(downloader.SetFilePath(target));
    Run(client, downloader, "/config", "");
    EXPECT_FALSE(downloader.HasError());
    // The downloader is still alive here, so the file must be complete once the download is done
    // and not just when the object is destroyed.
    std::ifstream written(target);
    EXPECT_EQ("{\"fresh\":true}", std::string(std::istreambuf_iterator<char>(written), {}));

    // A folder in the file's place cannot be opened: the body is dropped and the
    // download still ends as its status says.
    const std::string blocked = folder / "blocked";
    std::filesystem::create_directories(blocked);
    RestFileDownloader unwritable;
    EXPECT_FALSE(unwritable.SetFilePath(blocked));
    Run(client, unwritable, "/config", "");
    EXPECT_TRUE(unwritable.IsDone());
    EXPECT_FALSE(unwritable.HasError());
    // Without an open file, data is refused with 0 bytes taken, even when handed over directly,
    // and the written count stays at 0.
    EXPECT_EQ(0u, unwritable.OnData("x", 1));
    EXPECT_EQ(0u, unwritable.GetBytesWritten());
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
}

TEST_F(RestClientTest, PostsTheBodyWithItsHeaders)
{
    server.Route("/events", [](HttpExchange& exchange) { exchange.Respond(200, "ok"); });
    WWWRestClient client;
    RestDownloader downloader;
    client.SetRequestHeader("Content-Type", "application/json");
    // The non-empty body makes the helper post. The content type is set by the caller beforehand
    // and has to arrive unchanged.
    EXPECT_EQ(200u, Run(client, downloader, "/events", "{\"a\":1}"));
    const auto requests = server.GetRequests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("{\"a\":1}", requests[0].body);
    EXPECT_EQ("application/json", requests[0].Header("Content-Type"));
}
} // namespace
