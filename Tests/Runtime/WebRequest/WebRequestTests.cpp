#include "External/Foundation/NSURLConnection.h"
#include "External/Platform/SystemInfo.h"
#include "Tests/Runtime/WebRequest/WebRequestTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

namespace
{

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
    // A redirect without a Location is no answer: the request fails as an invalid
    // redirect, and the redirect's status stays the response code seen.
    EXPECT_EQ(noLocation->GetState(), RovedWebRequest::kStateFailed);
    EXPECT_EQ(noLocation->GetErrorCode(), kWebErrorInvalidRedirect);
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
    m_Server.Route("/private", RequiringAuthentication(
                                   [port](HttpExchange& exchange)
                                   { exchange.Respond(302, "", {{"Location", "http://localhost:" + port + "/landing"}}); }));
    m_Server.Route("/nearby", RequiringAuthentication([](HttpExchange& exchange)
                                                      { exchange.Respond(302, "", {{"Location", "/inner"}}); }));
    m_Server.Route("/inner", RequiringAuthentication([](HttpExchange& exchange) { exchange.Respond(200, "inside"); }));
    const std::string withUser = "http://user:secret@127.0.0.1:" + port;
    WebRequestPtr away = Fetch(withUser + "/private", [](RovedWebRequest& r)
                               { r.SetRequestHeader("Authorization", "Bearer token"); });
    WebRequestPtr near = Fetch(withUser + "/nearby");
    const std::vector<HttpRequestRecord> all = m_Server.GetRequests();
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(all[4].Header("Authorization"), "Bearer token");
    EXPECT_FALSE(all[5].HasHeader("Authorization"));
    // The URL's credentials answer the challenge, and the next one on the same host.
    EXPECT_FALSE(all[6].HasHeader("Authorization"));
    EXPECT_EQ(all[7].Header("Authorization").rfind("Basic ", 0), 0u);
    EXPECT_FALSE(all[8].HasHeader("Authorization"));
    EXPECT_EQ(all[9].Header("Authorization"), all[7].Header("Authorization"));
    EXPECT_EQ(near->GetState(), RovedWebRequest::kStateDone);
}

// The URL's credentials go only when the server asks, and only once: a server that
// refuses them, or a URL without a password, ends the request as failed; a 401
// that names no scheme is an ordinary answer.
TEST_F(WebRequestTest, TheURLsCredentialsAnswerTheServersFirstChallengeOnly)
{
    m_Server.Route("/guarded", RequiringAuthentication([](HttpExchange& exchange) { exchange.Respond(200, "in"); }));
    m_Server.Route("/refusing", [](HttpExchange& exchange)
                   { exchange.Respond(401, "no", {{"WWW-Authenticate", "Basic realm=\"test\""}}); });
    m_Server.Route("/plain401", [](HttpExchange& exchange) { exchange.Respond(401, "not you"); });
    const std::string base = "127.0.0.1:" + std::to_string(m_Server.GetPort());
    // A cancelled challenge fails with the platform's code, which the request reports as its response code.
    constexpr int kCancelled = NSURLErrorUserCancelledAuthentication;
    const struct
    {
        const char* what;
        std::string url;
        bool done;
        int responseCode;
        std::vector<std::string> authorizations; // per request sent, "" for none
    } cases[] = {
        {"answered", "http://agent:pw@" + base + "/guarded", true, 200, {"", "Basic YWdlbnQ6cHc="}},
        {"refused credentials are not tried again", "http://agent:pw@" + base + "/refusing", false, kCancelled,
         {"", "Basic YWdlbnQ6cHc="}},
        {"no password: no answer", "http://agent@" + base + "/guarded", false, kCancelled, {""}},
        {"no credentials: no answer", "http://" + base + "/guarded", false, kCancelled, {""}},
        // The server's answer, which fails the request as any status from 400 on does.
        {"a 401 naming no scheme is the response", "http://agent:pw@" + base + "/plain401", false, 401, {""}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const size_t before = m_Server.GetRequestCount();
        WebRequestPtr request = Fetch(c.url);
        EXPECT_EQ(request->GetState(), c.done ? RovedWebRequest::kStateDone : RovedWebRequest::kStateFailed);
        EXPECT_EQ(request->GetResponseCode(), c.responseCode) << request->GetErrorMessage();
        const std::vector<HttpRequestRecord> sent = m_Server.GetRequests();
        ASSERT_EQ(sent.size() - before, c.authorizations.size());
        for (size_t i = 0; i < c.authorizations.size(); ++i)
            EXPECT_EQ(sent[before + i].Header("Authorization"), c.authorizations[i]) << "request " << i;
    }
}

// A redirect to another origin (another host name, or the same host on another
// port) that asks who calls never hears the URL's credentials; a redirect within
// the origin still answers with them.
TEST_F(WebRequestTest, TheURLsCredentialsNeverAnswerAnotherOriginsChallenge)
{
    TestHttpServer other;
    ASSERT_TRUE(other.IsRunning());
    const std::string otherPort = std::to_string(other.GetPort());
    other.Route("/guarded", RequiringAuthentication([](HttpExchange& exchange) { exchange.Respond(200, "other"); }));
    m_Server.Route("/guarded", RequiringAuthentication([](HttpExchange& exchange) { exchange.Respond(200, "in"); }));
    m_Server.Route("/to-other-host", [otherPort](HttpExchange& exchange)
                   { exchange.Respond(302, "", {{"Location", "http://localhost:" + otherPort + "/guarded"}}); });
    m_Server.Route("/to-other-port", [otherPort](HttpExchange& exchange)
                   { exchange.Respond(302, "", {{"Location", "http://127.0.0.1:" + otherPort + "/guarded"}}); });
    m_Server.Route("/to-same-origin", [](HttpExchange& exchange) { exchange.Respond(302, "", {{"Location", "/guarded"}}); });
    const std::string withUser = "http://alice:secret@127.0.0.1:" + std::to_string(m_Server.GetPort());
    const struct
    {
        const char* path;
        TestHttpServer& challenger;
        bool done;
    } cases[] = {
        {"/to-other-host", other, false},
        {"/to-other-port", other, false},
        {"/to-same-origin", m_Server, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const size_t before = c.challenger.GetRequestCount();
        WebRequestPtr request = Fetch(withUser + c.path);
        EXPECT_EQ(request->GetState(), c.done ? RovedWebRequest::kStateDone : RovedWebRequest::kStateFailed);
        const std::vector<HttpRequestRecord> sent = c.challenger.GetRequests();
        ASSERT_GT(sent.size(), before);
        size_t answered = 0;
        for (size_t i = before; i < sent.size(); ++i)
            if (sent[i].Path() == "/guarded" && sent[i].HasHeader("Authorization"))
            {
                ++answered;
                EXPECT_EQ(sent[i].Header("Authorization"), "Basic YWxpY2U6c2VjcmV0"); // alice:secret
            }
        EXPECT_EQ(answered, c.done ? 1u : 0u);
    }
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
    std::atomic<bool> answered{false};
    m_Server.Route("/stall",
                   [&](HttpExchange& exchange)
                   {
                       // Holds the request until the server stops: only the abort can end it.
                       exchange.Stall(600.0);
                       answered = !exchange.Stopping();
                   });
    WebRequestPtr request = Begin(m_Server.URL("/stall"));
    ASSERT_TRUE(WaitFor([&] { return m_Server.GetActiveHandlers() == 1; }));
    request->Abort();
    request->WaitForJob();
    EXPECT_EQ(request->GetState(), RovedWebRequest::kStateFailed);
    EXPECT_EQ(request->GetErrorCode(), 17u);
    EXPECT_EQ(request->GetErrorMessage(), "Request aborted");
    // The server was still holding the request when it ended.
    EXPECT_EQ(m_Server.GetActiveHandlers(), 1);
    m_Server.Stop();
    EXPECT_FALSE(answered.load());
}

// Sixteen request jobs run at once; the platform's transfers of them run five to
// a processor, so a machine of fewer than four processors holds fewer at the server.
TEST_F(WebRequestTest, SixteenRequestsRunAtOnceAndTheRestWait)
{
    const int atOnce = std::min(16, 5 * GetCPUCount());
    std::atomic<bool> release{false};
    std::atomic<int> arrivedBeforeRelease{0};
    m_Server.Route("/gate", [&](HttpExchange& exchange)
                   {
                       arrivedBeforeRelease += release.load() ? 0 : 1;
                       while (!release.load() && !exchange.Stopping())
                           std::this_thread::sleep_for(std::chrono::milliseconds(2));
                       exchange.Respond(200, "open");
                   });
    std::vector<WebRequestPtr> requests;
    for (int i = 0; i < 17; ++i)
        requests.push_back(Begin(m_Server.URL("/gate")));
    // Sixteen jobs hold the workers while the seventeenth stays queued.
    JobSystemQueue* jobs = GetWebRequestJobQueue();
    ASSERT_TRUE(WaitFor([&] { return m_Server.GetActiveHandlers() == atOnce && jobs->GetPendingJobCount() == 1; }))
        << m_Server.GetActiveHandlers() << " at the gate, " << jobs->GetPendingJobCount() << " queued";
    EXPECT_EQ(m_Server.GetRequestCount(), size_t(atOnce));
    release = true;
    for (WebRequestPtr& request : requests)
    {
        request->WaitForJob();
        EXPECT_EQ(BodyOf(*request), "open");
    }
    EXPECT_EQ(m_Server.GetRequestCount(), 17u);
    EXPECT_EQ(m_Server.GetMostActiveHandlers(), atOnce);
    EXPECT_EQ(arrivedBeforeRelease.load(), atOnce);
}

TEST_F(WebRequestTest, AStallingServerTimesOut)
{
    SetTimeout(0.5);
    m_Server.Route("/stall", [](HttpExchange& exchange) { exchange.Stall(600.0); });
    WebRequestPtr request = Fetch(m_Server.URL("/stall"));
    EXPECT_EQ(request->GetState(), RovedWebRequest::kStateFailed);
    EXPECT_EQ(request->GetErrorCode(), 14u);
    // The time-out ended it: the server was still silent.
    EXPECT_EQ(m_Server.GetActiveHandlers(), 1);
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

TEST_F(WebRequestTest, BadURLsFailBeforeAnyTransfer)
{
    const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedLocalPort()) + "/";
    const std::tuple<std::string, uint32_t, const char*> cases[] = {
        {"http://exa mple/", kWebErrorUnknown, "bad URL"},
        {"http://[::1", kWebErrorUnknown, "bad URL"},
        {"", kWebErrorUnknown, "bad URL"},
        {"gopher://127.0.0.1/", kWebErrorUnknown, "unsupported URL"},
        {refused, kWebErrorCannotConnect, "Could not connect"},
    };
    for (const auto& [url, code, reason] : cases)
    {
        WebRequestPtr request = Fetch(url);
        EXPECT_EQ(request->GetState(), RovedWebRequest::kStateFailed) << "'" << url << "'";
        EXPECT_EQ(request->GetErrorCode(), code) << "'" << url << "'";
        EXPECT_LT(request->GetResponseCode(), 0) << "'" << url << "'";
        EXPECT_EQ(request->GetErrorMessage(), GetWebRequestErrorMessage(code)) << "scripts see the table's text";
        EXPECT_NE(request->GetFailureDetail().find(reason), std::string::npos) << request->GetFailureDetail();
    }
}

// Each response breaks HTTP in its own way. Every one ends as a failed request
// whose error keeps the platform's code (2 here, the platform's own negative code
// as the response code) and whose message names what went wrong.
TEST_F(WebRequestTest, BrokenResponsesFailNamingWhatWentWrong)
{
    std::string flood = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; flood.size() < 400 * 1024; ++i)
        flood += "X-Flood-" + std::to_string(i) + ": " + std::string(40, 'v') + "\r\n";
    flood += "Content-Length: 2\r\n\r\nok";
    struct Case
    {
        const char* path;
        std::string response;
        const char* reason;
    };
    const Case cases[] = {
        {"/cut-head", "HTTP/1.1 200 OK\r\nContent-Len", "ended inside its header"},
        {"/huge-length", "HTTP/1.1 200 OK\r\nContent-Length: 18446744073709551617\r\n\r\nread to the close",
         "Content-Length \"18446744073709551617\" is not a length"},
        {"/two-lengths", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nContent-Length: 9\r\n\r\nbodybody!",
         "Content-Length fields disagree (4 and 9)"},
        {"/no-colon", "HTTP/1.1 200 OK\r\nNoColonHere\r\nContent-Length: 2\r\n\r\nok", "without colon"},
        {"/short-body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b", "90 bytes remaining"},
        {"/long-body", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokay", "longer than the 2 bytes"},
        {"/after-chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\nmore",
         "bytes followed the body's last chunk"},
        {"/bad-chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n", "chunk"},
        {"/garbage", "garbage without a status line\r\n\r\nbody", "HTTP/0.9"},
        {"/reset", "", "reset"},
        {"/header-flood", flood, "Too large response headers"},
    };
    for (const Case& c : cases)
    {
        const std::string bytes = c.response;
        const bool reset = bytes.empty();
        m_Server.Route(c.path,
                       [bytes, reset](HttpExchange& exchange)
                       {
                           if (reset)
                           {
                               exchange.Write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nsome");
                               exchange.Reset();
                           }
                           else
                               exchange.Write(bytes);
                       });
    }
    for (const Case& c : cases)
    {
        WebRequestPtr request = Fetch(m_Server.URL(c.path));
        EXPECT_EQ(request->GetState(), RovedWebRequest::kStateFailed) << c.path;
        EXPECT_EQ(request->GetErrorCode(), kWebErrorUnknown) << c.path;
        EXPECT_LT(request->GetResponseCode(), 0) << c.path;
        EXPECT_EQ(request->GetErrorMessage(), "Unknown Error") << c.path;
        const std::string detail = request->GetFailureDetail();
        EXPECT_NE(detail.find(c.reason), std::string::npos) << c.path << ": " << detail;
    }
}

// A server may announce any length: it reaches the handler whole, only a little
// is reserved before the bytes come, and a body that stops short fails.
TEST_F(WebRequestTest, AnnouncedLengthsStay64BitAndReserveOnlyWhatArrives)
{
    const uint64_t k4GiB = uint64_t(1) << 32;
    const std::pair<uint64_t, std::string> cases[] = {
        {k4GiB + 10, "0123456789"}, // cut to 32 bits it would read 10: a complete body
        {k4GiB - 1, ""},            // fits 32 bits: reserving it would take 4 GiB up front
        {k4GiB, ""},
    };
    for (const auto& [declared, sent] : cases)
    {
        // Shared with the handler, which may still be leaving on the server's
        // thread when the request has seen the connection close.
        auto close = std::make_shared<std::atomic<bool>>(false);
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(declared) + "\r\n\r\n";
        m_Server.Route("/large",
                       [close, head, sent = sent](HttpExchange& exchange)
                       {
                           exchange.Write(head + sent);
                           while (!close->load() && !exchange.Stopping())
                               std::this_thread::sleep_for(std::chrono::milliseconds(2));
                       });
        WebRequestPtr request = Begin(m_Server.URL("/large"));
        const auto* buffer = static_cast<const DownloadHandlerBuffer*>(request->GetDownloadHandler());
        const bool arrived =
            WaitFor([&, declared = declared, size = sent.size()]
                    { return buffer->GetExpectedLength() == declared && buffer->GetDataSize() == size; });
        EXPECT_TRUE(arrived) << declared << " announced, " << buffer->GetExpectedLength() << " seen";
        EXPECT_LE(buffer->GetCapacity(), DownloadHandlerBuffer::kMaximumUpFrontReserve) << declared;
        EXPECT_LT(request->GetDownloadProgress(), 1e-6f) << declared;
        close->store(true);
        request->WaitForJob();
        EXPECT_EQ(request->GetState(), RovedWebRequest::kStateFailed) << declared;
        EXPECT_EQ(request->GetErrorCode(), kWebErrorUnknown) << declared;
        const std::string remaining = std::to_string(declared - sent.size()) + " bytes remaining";
        EXPECT_NE(request->GetFailureDetail().find(remaining), std::string::npos) << request->GetFailureDetail();
    }
}

TEST_F(WebRequestTest, RedirectsGoOnlyToHttpAndHttpsAndNeverFromHttpsToHttp)
{
    TemporaryFolder folder;
    {
        std::ofstream file(folder / "local.txt", std::ios::binary);
        file << "local secret";
    }
    TestHttpServer secure(true);
    ASSERT_TRUE(secure.IsRunning());
    NSURLLoadingSettings settings = GetURLLoadingSettings();
    settings.extraTrustedCAFile = secure.GetCertificatePath();
    SetURLLoadingSettings(settings);
    m_Server.RouteBytes("/landing", "landed");
    secure.RouteBytes("/landing", "landed securely");
    auto redirectTo = [](const std::string& target) {
        return [target](HttpExchange& exchange) { exchange.Respond(302, "", {{"Location", target}}); };
    };
    m_Server.Route("/to-file", redirectTo("file://" + folder.Path() + "/local.txt"));
    m_Server.Route("/to-ftp", redirectTo("ftp://127.0.0.1/local.txt"));
    m_Server.Route("/up", redirectTo(secure.URL("/landing")));
    secure.Route("/down", redirectTo(m_Server.URL("/landing")));
    secure.Route("/across", redirectTo("/landing"));

    const std::tuple<std::string, const char*, const char*> refused[] = {
        {m_Server.URL("/to-file"), "scheme \"file\"", "local secret"},
        {m_Server.URL("/to-ftp"), "scheme \"ftp\"", ""},
        {secure.URL("/down"), "from https to http", "landed"},
    };
    for (const auto& [url, reason, unseen] : refused)
    {
        WebRequestPtr request = Fetch(url);
        EXPECT_EQ(request->GetState(), RovedWebRequest::kStateFailed) << url;
        EXPECT_EQ(request->GetErrorCode(), kWebErrorInvalidRedirect) << url;
        EXPECT_NE(request->GetFailureDetail().find(reason), std::string::npos) << request->GetFailureDetail();
        if (*unseen != '\0')
            EXPECT_EQ(BodyOf(*request).find(unseen), std::string::npos) << url;
    }
    EXPECT_EQ(m_Server.GetRequestCount(), 2u); // the redirects only, never the plain landing

    const std::pair<std::string, const char*> followed[] = {{m_Server.URL("/up"), "landed securely"},
                                                            {secure.URL("/across"), "landed securely"}};
    for (const auto& [url, body] : followed)
    {
        WebRequestPtr request = Fetch(url);
        EXPECT_EQ(request->GetState(), RovedWebRequest::kStateDone) << request->GetErrorMessage();
        EXPECT_EQ(BodyOf(*request), body);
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
