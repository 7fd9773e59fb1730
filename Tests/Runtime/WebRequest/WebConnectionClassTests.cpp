#include "Classes/WWWConnection/RovedWWWConnectionDelegate.h"

#include <gtest/gtest.h>

#include <atomic>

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

void RegisterTestClasses()
{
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
