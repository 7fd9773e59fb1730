#include "Tests/Runtime/WebRequest/WebRequestTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

TEST_F(WebRequestTest, GetEndsDoneWithTheBodyAndTheVersionHeader)
{
    m_Server.RouteBytes("/hello", "hello world");
    WebRequestPtr request = Fetch(m_Server.URL("/hello"));
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->GetState(), RovedWebRequest::kStateDone);
    EXPECT_EQ(request->GetErrorCode(), 0u);
    EXPECT_EQ(request->GetResponseCode(), 200);
    EXPECT_EQ(BodyOf(*request), "hello world");
    EXPECT_FLOAT_EQ(request->GetDownloadProgress(), 1.0f);
    ASSERT_EQ(m_Server.GetRequestCount(), 1u);
    const HttpRequestRecord sent = m_Server.GetRequests()[0];
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.Header("X-Roved-Version"), "5.4.1f1");
    const StatusHelper* response = request->GetLastResponse();
    ASSERT_NE(response, nullptr);
    ASSERT_NE(response->GetHeaders().GetHeader("content-type"), nullptr);
    EXPECT_EQ(*response->GetHeaders().GetHeader("Content-Type"), "text/plain");
    ASSERT_NE(response->GetHeaders().GetHeader("Status"), nullptr);
    EXPECT_EQ(*response->GetHeaders().GetHeader("Status"), "HTTP/1.1 200 no error");
}

TEST_F(WebRequestTest, AnErrorStatusFailsButKeepsStatusHeadersAndBody)
{
    m_Server.Route("/missing", [](HttpExchange& exchange)
                   { exchange.Respond(404, "nothing here", {{"X-Reason", "gone"}}); });
    WebRequestPtr request = Fetch(m_Server.URL("/missing"));
    EXPECT_EQ(request->GetState(), RovedWebRequest::kStateFailed);
    EXPECT_EQ(request->GetErrorCode(), 2u);
    EXPECT_STREQ(GetWebRequestErrorMessage(request->GetErrorCode()), "Unknown Error");
    EXPECT_EQ(request->GetResponseCode(), 404);
    EXPECT_EQ(BodyOf(*request), "nothing here");
    EXPECT_EQ(*request->GetLastResponse()->GetHeaders().GetHeader("X-Reason"), "gone");
}

TEST_F(WebRequestTest, RedirectsAreFollowedUpToTheLimit)
{
    std::atomic<int> served{0};
    m_Server.Route("/hop", [&](HttpExchange& exchange)
                   {
                       const int n = ++served;
                       exchange.Respond(302, "", {{"Location", "/hop?" + std::to_string(n)}});
                   });
    m_Server.RouteBytes("/end", "arrived");
    m_Server.Route("/once", [](HttpExchange& exchange) { exchange.Respond(301, "", {{"Location", "/end"}}); });

    WebRequestPtr endless = Fetch(m_Server.URL("/hop"));
    EXPECT_EQ(endless->GetErrorCode(), 18u);
    EXPECT_EQ(endless->GetState(), RovedWebRequest::kStateFailed);
    EXPECT_EQ(endless->GetResponseCode(), 302);
    EXPECT_EQ(served.load(), 33);

    WebRequestPtr followed = Fetch(m_Server.URL("/once"));
    EXPECT_EQ(followed->GetState(), RovedWebRequest::kStateDone);
    EXPECT_EQ(BodyOf(*followed), "arrived");
    EXPECT_EQ(followed->GetURL(), m_Server.URL("/end"));
    EXPECT_EQ(followed->GetResponseCount(), 2u);

    WebRequestPtr none = Fetch(m_Server.URL("/once"), [](RovedWebRequest& r) { r.SetRedirectLimit(0); });
    EXPECT_EQ(none->GetErrorCode(), 18u);

    m_Server.Route("/nowhere", [](HttpExchange& exchange) { exchange.Respond(302, ""); });
    WebRequestPtr noLocation = Fetch(m_Server.URL("/nowhere"));
    // Without a Location the redirect is a final answer, not an invalid redirect.
    EXPECT_EQ(noLocation->GetResponseCode(), 302);
}

TEST_F(WebRequestTest, AGetRedirectDropsTheBodyAndItsTypeAndCredentialsStayOnTheirHost)
{
    m_Server.Route("/form", [](HttpExchange& exchange) { exchange.Respond(303, "", {{"Location", "/landing"}}); });
    m_Server.Route("/keep", [](HttpExchange& exchange) { exchange.Respond(307, "", {{"Location", "/landing"}}); });
    m_Server.RouteBytes("/landing", "landed");
    auto post = [](RovedWebRequest& request)
    {
        request.SetMethod(kWebMethodPost);
        UploadHandlerRaw* body = new UploadHandlerRaw("a=1&b=2", 7);
        body->SetContentType("application/x-www-form-urlencoded");
        request.SetUploadHandler(body);
        body->Release();
    };
    WebRequestPtr seeOther = Fetch(m_Server.URL("/form"), post);
    EXPECT_EQ(seeOther->GetState(), RovedWebRequest::kStateDone);
    WebRequestPtr temporary = Fetch(m_Server.URL("/keep"), post);
    EXPECT_EQ(temporary->GetState(), RovedWebRequest::kStateDone);

    const std::vector<HttpRequestRecord> sent = m_Server.GetRequests();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].body, "a=1&b=2");
    EXPECT_EQ(sent[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(sent[1].method, "GET");
    EXPECT_EQ(sent[1].body, "");
    EXPECT_FALSE(sent[1].HasHeader("Content-Type"));
    EXPECT_FALSE(sent[1].HasHeader("Content-Length"));
    EXPECT_EQ(sent[3].method, "POST");
    EXPECT_EQ(sent[3].body, "a=1&b=2");

    // Same host keeps the URL's credentials; another host name never sees them.
    const std::string port = std::to_string(m_Server.GetPort());
    m_Server.Route("/private", [port](HttpExchange& exchange)
                   { exchange.Respond(302, "", {{"Location", "http://localhost:" + port + "/landing"}}); });
    m_Server.Route("/nearby", [](HttpExchange& exchange) { exchange.Respond(302, "", {{"Location", "/landing"}}); });
    const std::string withUser = "http://user:secret@127.0.0.1:" + port;
    WebRequestPtr away = Fetch(withUser + "/private", [](RovedWebRequest& r)
                               { r.SetRequestHeader("Authorization", "Bearer token"); });
    WebRequestPtr near = Fetch(withUser + "/nearby");
    const std::vector<HttpRequestRecord> all = m_Server.GetRequests();
    ASSERT_EQ(all.size(), 8u);
    EXPECT_EQ(all[4].Header("Authorization"), "Bearer token");
    EXPECT_FALSE(all[5].HasHeader("Authorization"));
    EXPECT_EQ(all[6].Header("Authorization").rfind("Basic ", 0), 0u);
    EXPECT_EQ(all[7].Header("Authorization"), all[6].Header("Authorization"));
}

TEST_F(WebRequestTest, AbortBeforeBeginSendsNothing)
{
    m_Server.RouteBytes("/never", "x");
    WebRequestPtr request(RovedWebRequest::Create());
    request->SetURL(m_Server.URL("/never"));
    request->Abort();
    ASSERT_EQ(request->Begin(), 0u);
    request->WaitForJob();
    EXPECT_EQ(request->GetState(), RovedWebRequest::kStateFailed);
    EXPECT_EQ(request->GetErrorCode(), 17u);
    EXPECT_EQ(request->GetResponseCode(), 0);
    EXPECT_EQ(m_Server.GetRequestCount(), 0u);
    // A request runs once.
    EXPECT_EQ(request->Begin(), 35u);
    EXPECT_EQ(request->SetDownloadHandler(nullptr), 31u);
}

TEST_F(WebRequestTest, AbortWhileWaitingEndsTheRequestAtOnce)
{
    m_Server.Route("/stall", [](HttpExchange& exchange) { exchange.Stall(30.0); });
    WebRequestPtr request = Begin(m_Server.URL("/stall"));
    while (m_Server.GetActiveHandlers() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const Clock::time_point start = Clock::now();
    request->Abort();
    request->WaitForJob();
    EXPECT_LT(SecondsSince(start), 0.5);
    EXPECT_EQ(request->GetState(), RovedWebRequest::kStateFailed);
    EXPECT_EQ(request->GetErrorCode(), 17u);
}

TEST_F(WebRequestTest, SixteenRequestsRunAtOnceAndTheRestWait)
{
    std::atomic<bool> release{false};
    m_Server.Route("/gate", [&](HttpExchange& exchange)
                   {
                       while (!release.load() && !exchange.Stopping())
                           std::this_thread::sleep_for(std::chrono::milliseconds(2));
                       exchange.Respond(200, "open");
                   });
    std::vector<WebRequestPtr> requests;
    for (int i = 0; i < 17; ++i)
        requests.push_back(Begin(m_Server.URL("/gate")));
    const Clock::time_point start = Clock::now();
    while (m_Server.GetActiveHandlers() < 16 && SecondsSince(start) < 10.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(m_Server.GetActiveHandlers(), 16);
    EXPECT_EQ(m_Server.GetRequestCount(), 16u);
    release = true;
    for (WebRequestPtr& request : requests)
    {
        request->WaitForJob();
        EXPECT_EQ(BodyOf(*request), "open");
    }
    EXPECT_EQ(m_Server.GetRequestCount(), 17u);
    EXPECT_EQ(m_Server.GetMostActiveHandlers(), 16);
}

TEST_F(WebRequestTest, AStallingServerTimesOut)
{
    SetTimeout(1.0);
    m_Server.Route("/stall", [](HttpExchange& exchange) { exchange.Stall(10.0); });
    const Clock::time_point start = Clock::now();
    WebRequestPtr request = Fetch(m_Server.URL("/stall"));
    EXPECT_LT(SecondsSince(start), 5.0);
    EXPECT_EQ(request->GetState(), RovedWebRequest::kStateFailed);
    EXPECT_EQ(request->GetErrorCode(), 14u);
}

TEST_F(WebRequestTest, FileURLsAreReadFromDisk)
{
    TemporaryFolder folder;
    {
        std::ofstream file(folder / "data file.txt", std::ios::binary);
        file << "local bytes";
    }
    WebRequestPtr request = Fetch("file://" + folder.Path() + "/data%20file.txt");
    EXPECT_EQ(request->GetState(), RovedWebRequest::kStateDone);
    EXPECT_EQ(request->GetResponseCode(), 200);
    EXPECT_EQ(BodyOf(*request), "local bytes");
    // A file has no HTTP head: no header came back.
    EXPECT_EQ(request->GetLastResponse()->GetHeaders().GetCount(), 0u);

    WebRequestPtr missing = Fetch("file://" + folder.Path() + "/absent");
    EXPECT_EQ(missing->GetState(), RovedWebRequest::kStateFailed);
    EXPECT_NE(missing->GetErrorCode(), 0u);
}

TEST_F(WebRequestTest, BadURLsAndBadResponsesFailWithAnErrorText)
{
    const std::string big(1024 * 1024, 'a');
    const std::pair<const char*, std::string> responses[] = {
        {"/no-status", "garbage without a status line\r\n\r\nbody"},
        {"/no-colon", "HTTP/1.1 200 OK\r\nNoColonHere\r\nContent-Length: 2\r\n\r\nok"},
        {"/huge-header", "HTTP/1.1 200 OK\r\nX-Big: " + big + "\r\nContent-Length: 2\r\n\r\nok"},
        {"/short-body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b"},
    };
    for (const auto& [path, raw] : responses)
    {
        const std::string bytes = raw;
        m_Server.Route(path, [bytes](HttpExchange& exchange) { exchange.Write(bytes); });
    }
    std::vector<std::string> urls = {"http://exa mple/", "http://[::1", "", "gopher://127.0.0.1/"};
    for (const auto& response : responses)
        urls.push_back(m_Server.URL(response.first));
    for (const std::string& url : urls)
    {
        WebRequestPtr request = Fetch(url);
        EXPECT_EQ(request->GetState(), RovedWebRequest::kStateFailed) << "'" << url << "'";
        EXPECT_GE(request->GetErrorCode(), 2u) << "'" << url << "'";
        EXPECT_LT(request->GetResponseCode(), 0) << "'" << url << "'";
    }
}

TEST(WebRequestModule, CreateBeforeStartUpIsRefusedWithALog)
{
    ShutdownWebRequestModule();
    {
        LogCapture log;
        EXPECT_EQ(RovedWebRequest::Create(), nullptr);
        EXPECT_TRUE(log.Contains("Cannot create web request without initializing the system"));
    }
    InitializeWebRequestModule();
    CreateWebRequestJobQueue();
    WebRequestPtr request(RovedWebRequest::Create());
    EXPECT_NE(request, nullptr);
}
} // namespace
