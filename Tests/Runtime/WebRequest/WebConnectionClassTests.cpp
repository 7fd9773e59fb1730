#include "Classes/WWWConnection/RovedWWWConnectionDelegate.h"
#include "Tests/Runtime/WebRequest/WebRequestTestSupport.h"
#include "Tests/Support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A build's own delegate: counts the instances the transfer functions make.
class CountingDelegate : public RovedWWWConnectionDelegate
{
public:
    CountingDelegate() { ++made; }
    static std::atomic<int> made;
};
std::atomic<int> CountingDelegate::made{0};

// A build's own request provider: every request goes to a mirror and says who made it.
class MirrorProvider : public NSObject, public RovedWWWRequestProvider
{
public:
    NSURLRequest* AllocRequestForHTTPMethod(const std::string& method, const std::string& url,
                                            const HeaderDictionary& headers) override
    {
        auto* request = new NSURLRequest();
        request->method = method;
        request->url = url + "?mirror=1";
        request->headers = headers;
        request->headers.emplace_back("X-Provider", "mirror");
        return request;
    }
};

// A build's own delegate that signs every challenge in with a key of its own,
// before the URL's credentials are considered.
class KeyringDelegate : public RovedWWWConnectionDelegate
{
protected:
    bool HandleAuthenticationChallenge(const NSURLAuthenticationChallenge& challenge,
                                       NSURLAuthChallengeDisposition& disposition, NSURLCredential& credential) override
    {
        if (challenge.authenticationMethod != NSURLAuthenticationMethodHTTPBasic || challenge.previousFailureCount > 0)
            return false;
        credential = NSURLCredential{"keyring", "k3y"};
        disposition = NSURLAuthChallengeDisposition::UseCredential;
        return true;
    }
};

void RegisterTestClasses()
{
    NSRegisterClass(NSClassRecord{"KeyringDelegate", RovedWWWConnectionDelegate::Class(), {},
                                  [] { return static_cast<NSObject*>(new KeyringDelegate()); }});
    NSRegisterClass(NSClassRecord{"CountingDelegate", RovedWWWConnectionDelegate::Class(), {},
                                  [] { return static_cast<NSObject*>(new CountingDelegate()); }});
    NSRegisterClass(NSClassRecord{"MirrorProvider", NSClassFromString("NSObject"), {RovedWWWRequestProvider::kProtocolName},
                                  [] { return static_cast<NSObject*>(new MirrorProvider()); }});
}

class WebConnectionClassTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterTestClasses(); }
    void TearDown() override { WebConnectionSetClassNames(WebConnectionClassNames()); }
};
using WebConnectionClassDeathTest = WebConnectionClassTest;
} // namespace

TEST_F(WebConnectionClassTest, TheConfiguredClassesMakeTheDelegateAndTheRequest)
{
    HeaderDictionary headers{{"Accept", "text/plain"}};
    WebConnection* plain = WebConnectionCreate(nullptr, "PUT", &headers, "https://user:pw@example.test/a/b");
    EXPECT_EQ("https://example.test/a/b", WebConnectionGetRequestURL(plain)) << "the default provider";
    WebConnectionDestroy(plain);

    WebConnectionSetClassNames(WebConnectionClassNames{"CountingDelegate", "MirrorProvider"});
    const int before = CountingDelegate::made;
    WebConnection* custom = WebConnectionCreate(nullptr, "PUT", &headers, "https://user:pw@example.test/a/b");
    EXPECT_EQ(before + 1, CountingDelegate::made);
    EXPECT_EQ("https://example.test/a/b?mirror=1", WebConnectionGetRequestURL(custom))
        << "the provider is given the URL without its credentials";
    WebConnectionDestroy(custom);
}

class WebConnectionChallengeTest : public WebRequestTest
{
protected:
    void SetUp() override { RegisterTestClasses(); }
    void TearDown() override
    {
        WebConnectionSetClassNames(WebConnectionClassNames());
        WebRequestTest::TearDown();
    }
};

TEST_F(WebConnectionChallengeTest, ADelegateSubclassSettlesAChallengeBeforeTheURLsCredentials)
{
    m_Server.Route("/guarded", RequiringAuthentication([](HttpExchange& exchange) { exchange.Respond(200, "in"); }));
    WebConnectionClassNames names;
    names.delegateClass = "KeyringDelegate";
    WebConnectionSetClassNames(names);
    const std::string url = "http://agent:pw@127.0.0.1:" + std::to_string(m_Server.GetPort()) + "/guarded";
    WebRequestPtr request = Fetch(url);
    EXPECT_EQ(request->GetState(), RovedWebRequest::kStateDone);
    const std::vector<HttpRequestRecord> sent = m_Server.GetRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_FALSE(sent[0].HasHeader("Authorization"));
    EXPECT_EQ(sent[1].Header("Authorization"), "Basic a2V5cmluZzprM3k=") << "keyring:k3y, not agent:pw";
}

TEST_F(WebConnectionClassDeathTest, AClassThatIsNotADelegateOrProviderStopsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct
    {
        WebConnectionClassNames names;
        const char* message;
    } cases[] = {
        {{"NSObject", "RovedWWWRequestDefaultProvider"}, "You MUST subclass RovedWWWConnectionDelegate"},
        {{"NoSuchDelegate", "RovedWWWRequestDefaultProvider"}, "You MUST subclass RovedWWWConnectionDelegate"},
        {{"RovedWWWConnectionDelegate", "RovedWWWConnectionDelegate"},
         "You MUST implement RovedWWWRequestProvider protocol"},
        {{"RovedWWWConnectionDelegate", "NoSuchProvider"}, "You MUST implement RovedWWWRequestProvider protocol"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.names.delegateClass + " / " + c.names.requestProvider);
        EXPECT_DEATH(
            {
                WebConnectionSetClassNames(c.names);
                WebConnectionCreate(nullptr, "GET", nullptr, "https://example.test/");
            },
            c.message);
    }
}

TEST(NSURLConnectionExtendedTest, APlugInsRequestIsSentOnItsQueueAndAnsweredThere)
{
    TestHttpServer server;
    server.RouteBytes("/hello", "hi there");
    NSOperationQueue queue("test.customSend", 1);
    std::mutex mutex;
    std::vector<std::string> answers;
    std::thread::id caller = std::this_thread::get_id(), answeredOn;
    for (const char* path : {"/hello", "/missing"})
    {
        NSURLRequest request;
        request.url = server.URL(path);
        NSURLConnectionExtended::CustomSendAsynchronousRequest(
            request, queue,
            [&](const NSURLSynchronousResponse& response, const std::string& data, const std::string& error)
            {
                std::lock_guard<std::mutex> lock(mutex);
                answeredOn = std::this_thread::get_id();
                answers.push_back(std::to_string(response.statusCode) + " " + data + "|" + error);
            });
    }
    queue.WaitUntilAllOperationsAreFinished();
    ASSERT_EQ(2u, answers.size());
    EXPECT_EQ("200 hi there|", answers[0]);
    EXPECT_EQ("404", answers[1].substr(0, 3)) << answers[1];
    EXPECT_NE(caller, answeredOn) << "on the queue's thread";
}
