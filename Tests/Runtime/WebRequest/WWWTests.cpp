#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/WebRequest/WWW.h"
#include "Runtime/WebRequest/WWWBundleStream.h"
#include "Tests/Runtime/AssetBundles/BundleTestSupport.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Runtime/WebRequest/WebRequestTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sys/wait.h>
#include <fstream>
#include <iterator>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

struct WWWRelease
{
    void operator()(WWW* download) const { download->Release(); }
};
using WWWPtr = std::unique_ptr<WWW, WWWRelease>;

AssetBundle* BundleOfInstanceIDForTest(int32_t instanceID)
{
    Object* object = instanceID != 0 ? DereferenceInstanceID(instanceID) : nullptr;
    return object != nullptr && object->GetClassIDFromFlags() == ClassID::AssetBundle ? static_cast<AssetBundle*>(object)
                                                                                      : nullptr;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream input(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
}

// Answers with a length, then the body in three pieces with pauses between them.
HttpHandler InThreePieces(const std::string& body)
{
    return [body](HttpExchange& exchange)
    {
        exchange.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                       "\r\nConnection: close\r\n\r\n");
        const size_t third = body.size() / 3;
        exchange.Write(body.substr(0, third));
        exchange.Stall(0.05);
        exchange.Write(body.substr(third, third));
        exchange.Stall(0.05);
        exchange.Write(body.substr(2 * third));
    };
}

class WWWTest : public BundleTest
{
protected:
    void SetUp() override
    {
        // The engine's texture classes before the bundle fixture's stand-ins (see ManagedWWWTest).
        EnsureEngineClassesRegistered();
        BundleTest::SetUp();
    }
    void TearDown() override
    {
        m_Server.Stop();
        SetURLLoadingSettings(NSURLLoadingSettings());
        BundleTest::TearDown();
    }

    static WWWPtr Download(const std::string& url, const WWWHeaderMap& headers = WWWHeaderMap())
    {
        return WWWPtr(WWW::Create(url.c_str(), nullptr, 0, headers));
    }

    // Runs the frame's parts a download needs until it is done.
    static bool PumpUntilDone(WWW& download, double seconds = 10.0)
    {
        const Clock::time_point start = Clock::now();
        while (!download.IsDone())
        {
            if (SecondsSince(start) > seconds)
                return false;
            WWWBundleStream::UpdateAll();
            GetPreloadManager().UpdatePreloading();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    static std::string DataOf(WWW& download)
    {
        return std::string(reinterpret_cast<const char*>(download.GetData()), download.GetSize());
    }

    TestHttpServer m_Server;
};

TEST_F(WWWTest, AChunkedBodyArrivesWholeWithProgressZeroUntilDone)
{
    m_Server.Route("/chunked", [](HttpExchange& exchange)
                   {
                       exchange.Write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
                       for (const char* piece : {"first ", "second ", "third"})
                       {
                           char size[32];
                           std::snprintf(size, sizeof(size), "%zx\r\n", std::strlen(piece));
                           exchange.Write(std::string(size) + piece + "\r\n");
                           exchange.Stall(0.03);
                       }
                       exchange.Write("0\r\n\r\n");
                   });
    WWWPtr download = Download(m_Server.URL("/chunked"));
    // With no length to measure against, progress jumps from 0 straight to 1 when the body is whole;
    // the body can be whole a moment before the download reports done, so 1 may be seen first.
    bool progressOnlyZeroOrOne = true;
    bool sawZero = false;
    while (!download->IsDone())
    {
        const float progress = download->GetProgress();
        sawZero = sawZero || progress == 0.0f;
        progressOnlyZeroOrOne = progressOnlyZeroOrOne && (progress == 0.0f || progress == 1.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(progressOnlyZeroOrOne);
    EXPECT_TRUE(sawZero);
    EXPECT_FLOAT_EQ(download->GetProgress(), 1.0f);
    EXPECT_EQ(DataOf(*download), "first second third");
    EXPECT_EQ(download->GetError(), "");
    EXPECT_TRUE(download->IsDownloadComplete());
    EXPECT_EQ(download->GetStream(), nullptr);
    EXPECT_NE(download->GetResponseHeaders().find("Transfer-Encoding: chunked\r\n"), std::string::npos);
}

TEST_F(WWWTest, HeadersPairUpAndTheVersionHeaderGoesOnlyToLowerCaseHttp)
{
    m_Server.RouteBytes("/echo", "ok");
    const WWWHeaderMap headers = WWWHeadersFromPairs({"A", "1", "B", "2", "A", "3", "C"});
    EXPECT_EQ(headers, (WWWHeaderMap{{"A", "3"}, {"B", "2"}}));

    WWWPtr lower = Download(m_Server.URL("/echo"), headers);
    ASSERT_TRUE(PumpUntilDone(*lower));
    std::string upperURL = m_Server.URL("/echo");
    upperURL.replace(0, 4, "HTTP");
    WWWPtr upper = Download(upperURL, {{"X-Roved-Version", "mine"}});
    ASSERT_TRUE(PumpUntilDone(*upper));
    WWWPtr replaced = Download(m_Server.URL("/echo"), {{"X-Roved-Version", "mine"}});
    ASSERT_TRUE(PumpUntilDone(*replaced));

    const std::vector<HttpRequestRecord> sent = m_Server.GetRequests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].Header("A"), "3");
    EXPECT_EQ(sent[0].Header("B"), "2");
    EXPECT_FALSE(sent[0].HasHeader("C"));
    EXPECT_EQ(sent[0].Header("X-Roved-Version"), "5.4.1f1");
    EXPECT_EQ(sent[1].Header("X-Roved-Version"), "mine");
    EXPECT_EQ(sent[2].Header("X-Roved-Version"), "5.4.1f1");
}

TEST_F(WWWTest, PostsTheBodyAndFollowsRedirectsItself)
{
    m_Server.Route("/moved", [](HttpExchange& exchange) { exchange.Respond(301, "", {{"Location", "/target"}}); });
    m_Server.Route("/target", [](HttpExchange& exchange)
                   { exchange.Respond(200, "got " + exchange.request.method + " " + exchange.request.body); });
    WWWPtr moved = Download(m_Server.URL("/moved"));
    ASSERT_TRUE(PumpUntilDone(*moved));
    EXPECT_EQ(DataOf(*moved), "got GET ");

    WWWPtr post(WWW::Create(m_Server.URL("/target").c_str(), "payload", 7, WWWHeaderMap()));
    ASSERT_TRUE(PumpUntilDone(*post));
    EXPECT_EQ(DataOf(*post), "got POST payload");
    EXPECT_FLOAT_EQ(post->GetUploadProgress(), 1.0f);
}

// The redirects it follows itself never carry the URL's credentials to another
// origin's challenge: another host name or the same host on another port.
TEST_F(WWWTest, ARedirectToAnotherOriginNeverHearsTheURLsCredentials)
{
    TestHttpServer other;
    ASSERT_TRUE(other.IsRunning());
    const std::string otherPort = std::to_string(other.GetPort());
    other.Route("/guarded", RequiringAuthentication([](HttpExchange& exchange) { exchange.Respond(200, "other"); }));
    m_Server.Route("/guarded", RequiringAuthentication([](HttpExchange& exchange) { exchange.Respond(200, "in"); }));
    for (const std::string host : {"localhost", "127.0.0.1"})
    {
        SCOPED_TRACE(host);
        m_Server.Route("/away", [host, otherPort](HttpExchange& exchange)
                       { exchange.Respond(302, "", {{"Location", "http://" + host + ":" + otherPort + "/guarded"}}); });
        const size_t before = other.GetRequestCount();
        WWWPtr away = Download("http://alice:secret@127.0.0.1:" + std::to_string(m_Server.GetPort()) + "/away");
        ASSERT_TRUE(PumpUntilDone(*away));
        const std::vector<HttpRequestRecord> sent = other.GetRequests();
        ASSERT_GT(sent.size(), before);
        for (size_t i = before; i < sent.size(); ++i)
            EXPECT_FALSE(sent[i].HasHeader("Authorization")) << "request " << i;
        EXPECT_NE(DataOf(*away), "other");
    }
    m_Server.Route("/near", [](HttpExchange& exchange) { exchange.Respond(302, "", {{"Location", "/guarded"}}); });
    WWWPtr near = Download("http://alice:secret@127.0.0.1:" + std::to_string(m_Server.GetPort()) + "/near");
    ASSERT_TRUE(PumpUntilDone(*near));
    EXPECT_EQ(DataOf(*near), "in") << "within its origin the URL's credentials still answer";
}

// With a known length the estimate is the time left at the rate so far: half the
// body after t seconds leaves t more (t taken as at least 0.1). Done, it reads 0;
// without a length it reads 0 throughout.
TEST_F(WWWTest, TheEstimatedTimeFollowsTheRateSoFarAndEndsAtZero)
{
    std::atomic<bool> release{false};
    m_Server.Route("/half", [&release](HttpExchange& exchange)
                   {
                       exchange.Write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nfirst");
                       while (!release.load())
                           exchange.Stall(0.01);
                       exchange.Write("-half");
                   });
    m_Server.Route("/unsized", [](HttpExchange& exchange)
                   {
                       exchange.Write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
                       exchange.Write("5\r\nfirst\r\n");
                       exchange.Stall(0.05);
                       exchange.Write("0\r\n\r\n");
                   });
    const Clock::time_point start = Clock::now();
    WWWPtr download = Download(m_Server.URL("/half"));
    double estimate = 0.0;
    while ((estimate = download->GetETA()) == 0.0 && SecondsSince(start) < 10.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Usually all five bytes come at once (estimate = elapsed); at worst one came
    // first, leaving nine for one.
    EXPECT_GE(estimate, 0.1 - 1e-9) << "the elapsed time is at least 0.1 s";
    EXPECT_LE(estimate, 9.0 * std::max(SecondsSince(start), 0.1) + 1e-3);
    release.store(true);
    ASSERT_TRUE(PumpUntilDone(*download));
    EXPECT_EQ(DataOf(*download), "first-half");
    EXPECT_EQ(download->GetETA(), 0.0);

    WWWPtr unsized = Download(m_Server.URL("/unsized"));
    while (!unsized->IsDone())
    {
        EXPECT_EQ(unsized->GetETA(), 0.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST_F(WWWTest, AStallingServerFailsTheDownloadNamingTheTimeOut)
{
    NSURLLoadingSettings settings;
    settings.timeoutSeconds = 1.0;
    SetURLLoadingSettings(settings);
    m_Server.Route("/stall", [](HttpExchange& exchange) { exchange.Stall(10.0); });
    WWWPtr download = Download(m_Server.URL("/stall"));
    ASSERT_TRUE(PumpUntilDone(*download, 5.0));
    EXPECT_NE(download->GetError().find("timed out"), std::string::npos) << download->GetError();
}

TEST_F(WWWTest, CancelEndsTheDownloadAndKeepsNoMoreData)
{
    m_Server.Route("/stall", [](HttpExchange& exchange)
                   {
                       exchange.Write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nsome");
                       exchange.Stall(10.0);
                   });
    WWWPtr download = Download(m_Server.URL("/stall"));
    while (download->GetSize() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    download->Cancel();
    EXPECT_TRUE(download->IsDone());
    EXPECT_EQ(download->GetError(), "Request aborted");
    EXPECT_EQ(DataOf(*download), "some");
}

TEST_F(WWWTest, TheSelfSignedServerIsRefusedUntilTrusted)
{
    TestHttpServer secure(true);
    ASSERT_TRUE(secure.IsRunning());
    secure.RouteBytes("/secret", "trusted now");
    WWWPtr refused = Download(secure.URL("/secret"));
    ASSERT_TRUE(PumpUntilDone(*refused));
    EXPECT_NE(refused->GetError(), "");
    EXPECT_EQ(static_cast<iPhoneWWW&>(*refused).GetTransportError(), 23u) << refused->GetError();

    NSURLLoadingSettings settings;
    settings.extraTrustedCAFile = secure.GetCertificatePath();
    SetURLLoadingSettings(settings);
    WWWPtr trusted = Download(secure.URL("/secret"));
    ASSERT_TRUE(PumpUntilDone(*trusted));
    EXPECT_EQ(trusted->GetError(), "");
    EXPECT_EQ(DataOf(*trusted), "trusted now");
    ASSERT_EQ(secure.GetRequestCount(), 1u);
    EXPECT_EQ(secure.GetRequests()[0].Header("X-Roved-Version"), "5.4.1f1");
}

TEST_F(WWWTest, AFileURLGetsNoVersionHeaderAndReportsNoHeaders)
{
    {
        std::ofstream file(m_Folder / "local.txt", std::ios::binary);
        file << "on disk";
    }
    WWWPtr download = Download("file://" + m_Folder.Path() + "/local.txt");
    ASSERT_TRUE(PumpUntilDone(*download));
    EXPECT_EQ(DataOf(*download), "on disk");
    EXPECT_EQ(static_cast<iPhoneWWW&>(*download).GetStatusCode(), 200);
    EXPECT_EQ(download->GetResponseHeaders(), "");
}

TEST_F(WWWTest, BadURLsAndResponsesEndWithAnErrorText)
{
    m_Server.Route("/no-status", [](HttpExchange& exchange) { exchange.Write("nonsense\r\n\r\n"); });
    m_Server.Route("/short", [](HttpExchange& exchange)
                   { exchange.Write("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\ntoo short"); });
    for (const std::string& url : {std::string("http://exa mple/"), std::string("http://[::1"), std::string(""),
                                   m_Server.URL("/no-status"), m_Server.URL("/short")})
    {
        WWWPtr download = Download(url);
        ASSERT_TRUE(PumpUntilDone(*download)) << url;
        EXPECT_NE(download->GetError(), "") << "'" << url << "'";
    }
}

// ---- Bundles ----

TEST_F(WWWTest, ABundleServedInPiecesLoadsThroughTheDownload)
{
    const std::string file = Build(HeroBundle());
    m_Server.Route("/hero.bundle", InThreePieces(ReadFile(file)));
    WWWPtr download = Download(m_Server.URL("/hero.bundle"));
    ASSERT_TRUE(PumpUntilDone(*download));
    ASSERT_NE(download->GetStream(), nullptr);
    EXPECT_EQ(download->GetStream()->GetBytesFed(), ReadFile(file).size());
    EXPECT_EQ(download->GetError(), "");
    AssetBundle* bundle = GetAssetBundleOfDownload(*download);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(TextsOf(bundle->LoadAssetsWithSubAssets("", ClassID::Object)),
              (std::vector<std::string>{"pixels", "text", "why", "other"}));
    // Taking it again gives the same bundle.
    EXPECT_EQ(GetAssetBundleOfDownload(*download), bundle);
    EXPECT_EQ(WWWBundleStream::GetLiveCount(), 0u);
}

// The URL carries a password and a token: the error and every line logged or
// printed about the failed download name it without either.
TEST_F(WWWTest, ACorruptBundleReportsTheStreamErrorWithTheURLButNoSecret)
{
    std::string bytes = ReadFile(Build(HeroBundle()));
    for (size_t i = 40; i < bytes.size(); i += 7)
        bytes[i] = char(bytes[i] ^ 0x5a);
    m_Server.Route("/broken.bundle", RequiringAuthentication(InThreePieces(bytes)));
    const std::string port = std::to_string(m_Server.GetPort());
    const std::string url = "http://agent7:hunter2@127.0.0.1:" + port + "/broken.bundle?token=s3cr3t#part";
    const std::string shown = "http://127.0.0.1:" + port + "/broken.bundle";
    LogCapture log;
    ConsoleCapture console;
    WWWPtr download = Download(url);
    ASSERT_TRUE(PumpUntilDone(*download));
    ASSERT_NE(download->GetStream(), nullptr);
    ASSERT_TRUE(download->GetStream()->HasFailed());
    const std::string expected = download->GetStream()->GetError() + " URL: " + shown;
    EXPECT_GT(expected.size(), (" URL: " + shown).size());
    EXPECT_EQ(download->GetError(), expected);
    EXPECT_EQ(download->GetError(), expected);
    EXPECT_EQ(GetAssetBundleOfDownload(*download), nullptr);
    // The credentials answer the server's challenge; they never go unasked.
    ASSERT_EQ(m_Server.GetRequestCount(), 2u);
    EXPECT_FALSE(m_Server.GetRequests()[0].HasHeader("Authorization"));
    EXPECT_EQ(m_Server.GetRequests()[1].Header("Authorization").rfind("Basic ", 0), 0u);

    // The same through the download cache, which prints what it starts and logs the error.
    Hash128 version;
    version.u32[3] = 9;
    GetCachingManager().GetCurrentCache().WaitForIndex();
    WWWPtr cached(new WWWCached(url, version, 0));
    ASSERT_TRUE(PumpUntilDone(*cached));
    EXPECT_FALSE(cached->IsDownloadComplete());
    EXPECT_NE(console.Text().find("starting www download: " + shown + "\n"), std::string::npos) << console.Text();
    EXPECT_TRUE(log.Contains("had the following error when downloading"));
    std::string everything = console.Text() + cached->GetError();
    for (const LogCapture::Entry& entry : log.Entries())
        everything += entry.message + "\n";
    for (const char* secret : {"hunter2", "s3cr3t", "agent7", "#part"})
        EXPECT_EQ(everything.find(secret), std::string::npos) << secret << " in:\n" << everything;
}

TEST_F(WWWTest, AStreamStillReceivingAtShutdownIsOnlyUnlinked)
{
    const std::string bytes = ReadFile(Build(HeroBundle()));
    m_Server.Route("/slow.bundle", [bytes](HttpExchange& exchange)
                   {
                       exchange.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bytes.size()) + "\r\n\r\n");
                       exchange.Write(bytes.substr(0, 64));
                       exchange.Stall(10.0);
                   });
    WWWPtr download = Download(m_Server.URL("/slow.bundle"));
    while (download->GetStream() == nullptr)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(WWWBundleStream::GetLiveCount(), 1u);
    WWWBundleStream::CleanupAll();
    EXPECT_EQ(WWWBundleStream::GetLiveCount(), 0u);
    // The download still holds its stream and releases it once, when it goes.
    download->Cancel();
    download.reset();
}

TEST_F(WWWTest, ACachedDownloadIsLoadedFromTheCacheAfterwards)
{
    uint32_t crc = 0;
    const std::string file = Build(HeroBundle(), &crc);
    m_Server.Route("/cached.bundle", InThreePieces(ReadFile(file)));
    const std::string url = m_Server.URL("/cached.bundle");
    Hash128 version;
    version.u32[3] = 4;
    GetCachingManager().GetCurrentCache().WaitForIndex();

    ConsoleCapture console;
    WWWPtr first(new WWWCached(url, version, crc));
    ASSERT_TRUE(PumpUntilDone(*first));
    EXPECT_EQ(first->GetError(), "");
    EXPECT_EQ(console.Text(), "starting www download: " + url + "\nloading from cache: " + url + "\n");
    EXPECT_FLOAT_EQ(first->GetProgress(), 1.0f);
    AssetBundle* bundle = GetAssetBundleOfDownload(*first);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->LoadAssetsWithSubAssets("hero/y.txt", ClassID::TextAsset).size(), 1u);
    EXPECT_TRUE(GetCachingManager().GetCurrentCache().IsVersionCached(url, version));
    EXPECT_EQ(m_Server.GetRequestCount(), 1u);
    {
        LogCapture log;
        EXPECT_EQ(first->GetData(), nullptr);
        EXPECT_TRUE(log.Contains("WWWCached data can only be accessed using the assetBundle property!"));
    }
    UnloadAssetBundle(*bundle, true);

    // Again in this process: straight from the cache, no request.
    console.Clear();
    WWWPtr second(new WWWCached(url, version, crc));
    ASSERT_TRUE(PumpUntilDone(*second));
    EXPECT_EQ(console.Text(), "");
    AssetBundle* again = GetAssetBundleOfDownload(*second);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(m_Server.GetRequestCount(), 1u);
    UnloadAssetBundle(*again, true);

    // Another process on the same Library folder: from the cache, no request either.
    const std::string command = std::string(ROVED_FETCH_TOOL) + " --cached 4 --library '" + m_Folder.Path() +
                                "/Library' '" + url + "' 2>&1";
    FILE* tool = ::popen(command.c_str(), "r");
    ASSERT_NE(tool, nullptr);
    std::string output;
    char line[512];
    while (std::fgets(line, sizeof(line), tool) != nullptr)
        output += line;
    EXPECT_EQ(::pclose(tool), 0) << output;
    EXPECT_NE(output.find("from the download cache, no request sent"), std::string::npos) << output;
    EXPECT_NE(output.find("bundle 'hero': 4 assets"), std::string::npos) << output;
    EXPECT_EQ(output.find("starting www download"), std::string::npos) << output;
    EXPECT_EQ(m_Server.GetRequestCount(), 1u);
}
TEST_F(WWWTest, ABundleRequestStreamsIntoTheCacheAndThenNeedsNoTransfer)
{
    InitializeWebRequestModule();
    CreateWebRequestJobQueue();
    const std::string file = Build(HeroBundle());
    m_Server.Route("/req.bundle", InThreePieces(ReadFile(file)));
    const std::string url = m_Server.URL("/req.bundle");
    Hash128 version;
    version.u32[3] = 7;
    GetCachingManager().GetCurrentCache().WaitForIndex();
    auto fetch = [&]
    {
        WebRequestPtr request(RovedWebRequest::Create());
        request->SetURL(url);
        auto* handler = new DownloadHandlerAssetBundle(url, version, 0);
        request->SetDownloadHandler(handler);
        handler->Release();
        EXPECT_EQ(request->Begin(), 0u);
        request->WaitForJob();
        return request;
    };
    WebRequestPtr first = fetch();
    EXPECT_EQ(first->GetState(), RovedWebRequest::kStateDone);
    EXPECT_EQ(first->GetResponseCode(), 200);
    auto* firstHandler = static_cast<DownloadHandlerAssetBundle*>(first->GetDownloadHandler());
    EXPECT_TRUE(firstHandler->IsDone());
    AssetBundle* bundle = BundleOfInstanceIDForTest(firstHandler->GetAssetBundleID());
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->LoadAssetsWithSubAssets("hero/x.txt", ClassID::TextAsset).size(), 1u);
    UnloadAssetBundle(*bundle, true);

    WebRequestPtr second = fetch();
    EXPECT_EQ(second->GetState(), RovedWebRequest::kStateDone);
    EXPECT_EQ(second->GetErrorCode(), 1u);
    EXPECT_EQ(second->GetResponseCode(), 0);
    EXPECT_EQ(m_Server.GetRequestCount(), 1u);
    auto* secondHandler = static_cast<DownloadHandlerAssetBundle*>(second->GetDownloadHandler());
    AssetBundle* cached = BundleOfInstanceIDForTest(secondHandler->GetAssetBundleID());
    ASSERT_NE(cached, nullptr);
}
} // namespace

// ---- roved-fetch against bad answers ----

namespace
{
struct FetchRun
{
    int exitStatus = -1;
    std::string output;
};

FetchRun RunFetchTool(const std::string& arguments)
{
    // The time limit turns a transfer that never ends into a failed run (status 124).
    const std::string command = "timeout 60 " + std::string(ROVED_FETCH_TOOL) + " " + arguments + " 2>&1";
    FetchRun run;
    FILE* tool = ::popen(command.c_str(), "r");
    if (tool == nullptr)
        return run;
    char line[512];
    while (std::fgets(line, sizeof(line), tool) != nullptr)
        run.output += line;
    const int status = ::pclose(tool);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
} // namespace

// Answers that are no file, whatever their status says: the tool reports each as a
// failure and ends with status 1.
TEST_F(WWWTest, RovedFetchFailsEveryAnswerThatIsNoFile)
{
    const struct
    {
        const char* path;
        std::string answer;
        const char* error;
    } cases[] = {
        {"/longer", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello world",
         "the body is longer than the 5 bytes its response announced"},
        {"/after-chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\nmore",
         "bytes followed the body's last chunk"},
        {"/no-location", "HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n",
         "Encountered invalid redirect (missing Location header?)"},
        {"/empty-location", "HTTP/1.1 301 Moved Permanently\r\nLocation: \r\nContent-Length: 0\r\n\r\n",
         "Encountered invalid redirect (missing Location header?)"},
        {"/unusable-location", "HTTP/1.1 302 Found\r\nLocation: http://[::1\r\nContent-Length: 0\r\n\r\n",
         "invalid location"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        m_Server.Route(c.path, [answer = c.answer](HttpExchange& exchange) { exchange.Write(answer); });
        const FetchRun run = RunFetchTool("'" + m_Server.URL(c.path) + "'");
        EXPECT_EQ(run.exitStatus, 1) << run.output;
        EXPECT_NE(run.output.find("state: failed"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.error), std::string::npos) << run.output;
    }
}

// A bundle whose whole bytes come with more after them (its length announced as
// the bundle's own) or after a redirect without a target: the cached fetch fails
// and keeps nothing, so the next run asks the server again and caches the bundle.
TEST_F(WWWTest, RovedFetchCachesNothingOfAFailedTransfer)
{
    const std::string bundle = ReadFile(Build(HeroBundle()));
    const std::string library = m_Folder.Path() + "/Library";
    const struct
    {
        const char* path;
        std::string answer;
    } cases[] = {
        {"/longer.bundle",
         "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bundle.size()) + "\r\n\r\n" + bundle + "and more"},
        {"/no-location.bundle", "HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        m_Server.Route(c.path, [answer = c.answer](HttpExchange& exchange) { exchange.Write(answer); });
        const std::string arguments = "--cached 4 --library '" + library + "' '" + m_Server.URL(c.path) + "'";
        const FetchRun failed = RunFetchTool(arguments);
        EXPECT_EQ(failed.exitStatus, 1) << failed.output;
        EXPECT_NE(failed.output.find("error: "), std::string::npos) << failed.output;
        EXPECT_EQ(failed.output.find("bundle 'hero'"), std::string::npos) << failed.output;

        const size_t requests = m_Server.GetRequestCount();
        m_Server.Route(c.path, InThreePieces(bundle));
        const FetchRun fetched = RunFetchTool(arguments);
        EXPECT_EQ(fetched.exitStatus, 0) << fetched.output;
        EXPECT_NE(fetched.output.find("bundle 'hero': 4 assets"), std::string::npos) << fetched.output;
        EXPECT_EQ(m_Server.GetRequestCount(), requests + 1);
    }
}
