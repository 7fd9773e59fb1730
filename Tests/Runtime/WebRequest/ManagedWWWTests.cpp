// The managed download and codec, called the way scripts call them.

#include "Managed/Engine/Mono/TextAsset.h"
#include "Managed/Engine/WebRequest/WWW.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/WebRequest/WWWBundleStream.h"
#include "Tests/Runtime/AssetBundles/BundleTestSupport.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptingTestSupport.h"
#include "Tests/Support/TestHttpServer.h"

#include <cctype>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace
{
using RovedEngine::WebCodec;

System::String* ManagedText(const std::string& text)
{
    return ri2var::StringNew(text.c_str());
}

ri2var::Array<uint8_t>* ManagedBytes(const std::vector<uint8_t>& bytes)
{
    auto* array = ri2var::NewArray<uint8_t>(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        array->Data()[i] = bytes[i];
    return array;
}

std::string TextOf(ri2var::Array<uint8_t>* bytes)
{
    return bytes == nullptr ? std::string("(null)")
                            : std::string(reinterpret_cast<const char*>(bytes->Data()), bytes->Length());
}

template <typename Call> std::string RaisedMessage(Call call)
{
    try
    {
        call();
    }
    catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
    {
        return ri2var::ExceptionGetMessage(wrapper.GetException());
    }
    return "(nothing raised)";
}

class ManagedWWWTest : public BundleTest
{
protected:
    void SetUp() override
    {
        // The engine's texture classes first: the bundle fixture would otherwise give the
        // texture class IDs to its recording stand-ins, and a texture download later in
        // this process would be made as one of those.
        EnsureEngineClassesRegistered();
        StartScriptingRuntimeForTests();
        BundleTest::SetUp();
        // The script manager maps engine classes to their managed classes by name.
        SetScriptingClassForClassID(ClassID::Object, ri2var::ClassOf<RovedEngine::Object>());
        SetScriptingClassForClassID(ClassID::TextAsset, ri2var::ClassOf<RovedEngine::TextAsset>());
        SetScriptingClassForClassID(ClassID::AssetBundle, ri2var::ClassOf<RovedEngine::AssetBundle>());
    }
    void TearDown() override
    {
        m_Server.Stop();
        BundleTest::TearDown();
    }

    static void WaitUntilDone(RovedEngine::WWW* download)
    {
        for (int i = 0; i < 10000 && !download->get_isDone(); ++i)
        {
            WWWBundleStream::UpdateAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(download->get_isDone());
    }

    RovedEngine::WWW* NewDownload(const std::string& url, ri2var::Array<System::String*>* headers = nullptr)
    {
        auto* download = ri2var::New<RovedEngine::WWW>(ManagedText(url), nullptr, headers);
        return download;
    }

    TestHttpServer m_Server;
};

TEST_F(ManagedWWWTest, HeaderPairsAndTheVersionHeaderReachTheServer)
{
    m_Server.RouteBytes("/echo", "body bytes");
    auto* headers = ri2var::NewArray<System::String*>(7);
    const char* const items[] = {"A", "1", "B", "2", "A", "3", "C"};
    for (int i = 0; i < 7; ++i)
        headers->Data()[i] = ManagedText(items[i]);
    RovedEngine::WWW* download = NewDownload(m_Server.URL("/echo"), headers);
    WaitUntilDone(download);
    EXPECT_EQ(TextOf(download->get_bytes()), "body bytes");
    EXPECT_EQ(download->get_error(), nullptr);
    EXPECT_FLOAT_EQ(download->get_progress(), 1.0f);

    std::string upper = m_Server.URL("/echo");
    upper.replace(0, 4, "HTTP");
    RovedEngine::WWW* shouting = NewDownload(upper);
    WaitUntilDone(shouting);

    const std::vector<HttpRequestRecord> sent = m_Server.GetRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].Header("A"), "3");
    EXPECT_EQ(sent[0].Header("B"), "2");
    EXPECT_FALSE(sent[0].HasHeader("C"));
    EXPECT_EQ(sent[0].Header("X-Roved-Version"), "5.4.1f1");
    EXPECT_FALSE(sent[1].HasHeader("X-Roved-Version"));

    download->Dispose();
    EXPECT_EQ(RaisedMessage([&] { download->get_isDone(); }), "WWW class has already been disposed.");
    download->Dispose();
    shouting->Dispose();
}

TEST_F(ManagedWWWTest, ABundleDownloadGivesItsManagedBundle)
{
    std::ifstream input(Build(HeroBundle()), std::ios::binary);
    m_Server.RouteBytes("/hero.bundle",
                        std::string((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>()));
    RovedEngine::WWW* download = NewDownload(m_Server.URL("/hero.bundle"));
    WaitUntilDone(download);
    RovedEngine::AssetBundle* bundle = download->get_assetBundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->LoadAllAssets()->Length(), 4u);
    download->Dispose();
}

namespace
{
std::vector<uint32_t> gCachedRequest; // the hash's four words, then the crc

void RecordCachedRequest(RovedEngine::WWW*, System::String*, RovedEngine::Hash128* hash, uint32_t crc)
{
    gCachedRequest = {hash->word0, hash->word1, hash->word2, hash->word3, crc};
}
} // namespace

TEST_F(ManagedWWWTest, AVersionNumberIsTheLastWordOfTheCacheHashAndTheCrcDefaultsToZero)
{
    auto* previous = RovedEngine::WWWCalls::INTERNAL_CALL_WWW.cell.load();
    RovedEngine::WWWCalls::INTERNAL_CALL_WWW.cell = &RecordCachedRequest;
    RovedEngine::WWW::OpenCached(ManagedText("http://127.0.0.1/a.bundle"), 5);
    EXPECT_EQ(gCachedRequest, (std::vector<uint32_t>{0, 0, 0, 5, 0}));
    RovedEngine::WWW::OpenCached(ManagedText("http://127.0.0.1/a.bundle"), 7, 99u);
    EXPECT_EQ(gCachedRequest, (std::vector<uint32_t>{0, 0, 0, 7, 99}));
    RovedEngine::WWWCalls::INTERNAL_CALL_WWW.cell = previous;
}

TEST_F(ManagedWWWTest, CachedDownloadsRefuseRawData)
{
    RovedEngine::WWW* cached =
        RovedEngine::WWW::OpenCached(ManagedText(m_Server.URL("/absent.bundle")), RovedEngine::Hash128{0, 0, 0, 5}, 0);
    LogCapture log;
    EXPECT_EQ(cached->get_bytes(), nullptr);
    EXPECT_TRUE(log.Contains("WWWCached data can only be accessed using the assetBundle property!"));
    log.Clear();
    EXPECT_EQ(cached->get_texture(), nullptr);
    EXPECT_TRUE(log.Contains("WWWCached data can only be accessed using the assetBundle property!"));
    cached->Dispose();
}

TEST_F(ManagedWWWTest, TextFollowsTheContentTypesCharset)
{
    const std::string body = "caf\xc3\xa9";
    m_Server.Route(
        "/ascii",
        [body](HttpExchange& exchange) {
            exchange.Respond(200, body, {{"Content-Type", "text/plain; charset=\"us-ascii\"; format=flowed"}});
        });
    m_Server.Route("/klingon",
                   [body](HttpExchange& exchange) {
                       exchange.Respond(200, body, {{"Content-Type", "text/plain; CHARSET = 'klingon' "}});
                   });
    m_Server.Route("/lower",
                   [body](HttpExchange& exchange) {
                       exchange.Respond(200, body, {{"content-type", "text/plain; charset=us-ascii"}});
                   });
    m_Server.Route("/plain", [body](HttpExchange& exchange) { exchange.Respond(200, body); });
    m_Server.Route("/slow", [](HttpExchange& exchange) { exchange.Stall(5.0); });

    RovedEngine::WWW* ascii = NewDownload(m_Server.URL("/ascii"));
    WaitUntilDone(ascii);
    EXPECT_EQ(ri2var::StringToUTF8(ascii->get_text()), "caf??");

    // A header's name matches whatever its case.
    RovedEngine::WWW* lower = NewDownload(m_Server.URL("/lower"));
    WaitUntilDone(lower);
    EXPECT_EQ(ri2var::StringToUTF8(lower->get_text()), "caf??");

    RovedEngine::WWW* unknown = NewDownload(m_Server.URL("/klingon"));
    WaitUntilDone(unknown);
    {
        LogCapture log;
        EXPECT_EQ(ri2var::StringToUTF8(unknown->get_text()), body);
        EXPECT_EQ(log.CountContaining("Unsupported encoding: 'klingon'"), 1u);
    }

    RovedEngine::WWW* plain = NewDownload(m_Server.URL("/plain"));
    WaitUntilDone(plain);
    EXPECT_EQ(ri2var::StringToUTF8(plain->get_text()), body);
    System::String* status = nullptr;
    ASSERT_TRUE(plain->get_responseHeaders()->TryGetValue(ManagedText("STATUS"), status));
    EXPECT_EQ(ri2var::StringToUTF8(status), "HTTP/1.1 200 no error");
    // The server's "content-type" is found in any case.
    System::String* type = nullptr;
    for (const char* name : {"Content-Type", "content-type", "CONTENT-TYPE"})
    {
        ASSERT_TRUE(lower->get_responseHeaders()->TryGetValue(ManagedText(name), type)) << name;
        EXPECT_EQ(ri2var::StringToUTF8(type), "text/plain; charset=us-ascii");
    }

    RovedEngine::WWW* slow = NewDownload(m_Server.URL("/slow"));
    EXPECT_EQ(RaisedMessage([&] { slow->get_text(); }), "WWW is not finished downloading yet");
    EXPECT_EQ(RaisedMessage([&] { slow->get_responseHeaders(); }), "WWW is not ready downloading yet");
    for (RovedEngine::WWW* download : {ascii, lower, unknown, plain, slow})
        download->Dispose();
}

TEST(ManagedHeaderText, ParsesStatusAndFieldsLastOneWinning)
{
    StartScriptingRuntimeForTests();
    auto* headers = RovedEngine::WWW::ParseHeaderText(ManagedText(
        "HTTP/1.1 200 OK\r\nContent-Type: a/b\r\nHTTP/1.1 x: y\nno separator\rx-a: 1\nX-A: 2\nEmpty: \nTight:no"));
    const std::pair<const char*, const char*> expected[] = {
        {"STATUS", "HTTP/1.1 200 OK"}, {"CONTENT-TYPE", "a/b"}, {"HTTP/1.1 X", "y"}, {"X-A", "2"}, {"EMPTY", ""}};
    EXPECT_EQ(headers->get_Count(), 5);
    for (const auto& [name, value] : expected)
    {
        System::String* found = nullptr;
        ASSERT_TRUE(headers->TryGetValue(ManagedText(name), found)) << name;
        EXPECT_EQ(ri2var::StringToUTF8(found), value) << name;
    }
    System::String* type = nullptr;
    ASSERT_TRUE(headers->TryGetValue(ManagedText("content-Type"), type));
    EXPECT_EQ(ri2var::StringToUTF8(type), "a/b");
    EXPECT_EQ(RaisedMessage([] { RovedEngine::WWW::ParseHeaderText(nullptr); }), "input");
}

TEST(ManagedWebForm, EncodesFieldsAsUrlOrMultipartData)
{
    StartScriptingRuntimeForTests();
    auto* empty = ri2var::New<RovedEngine::WebForm>();
    EXPECT_EQ(TextOf(empty->get_data()), "");
    System::String* type = nullptr;
    ASSERT_TRUE(empty->get_headers()->TryGetValue(ManagedText("Content-Type"), type));
    EXPECT_EQ(ri2var::StringToUTF8(type), "application/x-www-form-urlencoded");

    auto* form = ri2var::New<RovedEngine::WebForm>();
    form->AddField(ManagedText("name"), ManagedText("a b&c"));
    form->AddField(ManagedText("caf\xc3\xa9"), ManagedText("x=y"));
    EXPECT_EQ(TextOf(form->get_data()), "name=a+b%26c&caf%c3%a9=x%3dy");

    const std::string boundary = TextOf(form->boundary);
    ASSERT_EQ(boundary.size(), 40u);
    for (char c : boundary)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
    form->AddBinaryData(ManagedText("upload"), ManagedBytes({1, 2}), ManagedText("r\xc3\xa9sum\xc3\xa9.bin"), nullptr);
    const std::string data = TextOf(form->get_data());
    EXPECT_EQ(data.rfind("\r\n--" + boundary + "\r\nContent-Type: text/plain", 0), 0u) << data;
    EXPECT_NE(data.find("name=\"=?utf-8?Q?caf=C3=A9?=\""), std::string::npos) << data;
    EXPECT_NE(data.find("filename=\"=?utf-8?Q?r=C3=A9sum=C3=A9.bin?=\""), std::string::npos) << data;
    EXPECT_NE(data.find("name=\"upload\""), std::string::npos) << data;
    EXPECT_EQ(data.substr(data.size() - boundary.size() - 8), "\r\n--" + boundary + "--\r\n");
    ASSERT_TRUE(form->get_headers()->TryGetValue(ManagedText("Content-Type"), type));
    EXPECT_EQ(ri2var::StringToUTF8(type), "multipart/form-data; boundary=\"" + boundary + "\"");
}

TEST(ManagedWebCodec, EscapesAndUnescapesBytes)
{
    StartScriptingRuntimeForTests();
    auto* input = ManagedBytes({32, 10, 200});
    EXPECT_EQ(TextOf(WebCodec::UrlEncode(input)), "+%0a%c8");
    EXPECT_EQ(TextOf(WebCodec::QEncode(input)), "_=0A=C8");
    EXPECT_EQ(TextOf(WebCodec::EscapeBytes(input, 37, 43, ManagedBytes({}), true)), "+%0A%C8");
    EXPECT_EQ(TextOf(WebCodec::UrlDecode(ManagedBytes({'%', '4', '1', '+', '%', 'G', '1', '%'}))), "A ?%");
    EXPECT_EQ(WebCodec::HexPairToByte(ManagedBytes({'c', '8'}), 0), 200);
    EXPECT_NE(RaisedMessage([] { WebCodec::HexPairToByte(ManagedBytes({'c'}), 0); }), "(nothing raised)");
    EXPECT_TRUE(WebCodec::IsPrintableAscii(ManagedBytes({})));
    EXPECT_FALSE(WebCodec::IsPrintableAscii(ManagedBytes({127})));

    System::Text::Encoding* utf8 = System::Text::Encoding::get_UTF8();
    System::String* text = ManagedText("caf\xc3\xa9 & co");
    EXPECT_EQ(ri2var::StringToUTF8(WebCodec::UrlEncode(text, utf8)), "caf%c3%a9+%26+co");
    EXPECT_EQ(ri2var::StringToUTF8(WebCodec::UrlDecode(WebCodec::UrlEncode(text, utf8), utf8)), "caf\xc3\xa9 & co");
    EXPECT_EQ(ri2var::StringToUTF8(WebCodec::QEncode(text, utf8)), "caf=C3=A9_&_co");
    EXPECT_FALSE(WebCodec::IsPrintableAscii(text, utf8));

    // The escape of 0xA5 with either table of digits.
    WebCodec::UrlEncode(ManagedBytes({0}));
    EXPECT_EQ(TextOf(WebCodec::ByteToHexPair(0xA5, WebCodec::upperHexDigits)), "A5");
    EXPECT_EQ(TextOf(WebCodec::ByteToHexPair(0xA5, WebCodec::lowerHexDigits)), "a5");

    System::String* plain = ManagedText("no escapes here");
    EXPECT_EQ(RovedEngine::WWW::DecodeUrl(plain), plain);
    EXPECT_EQ(RovedEngine::WWW::DecodeUrl(nullptr), nullptr);
    EXPECT_EQ(ri2var::StringToUTF8(RovedEngine::WWW::DecodeUrl(ManagedText("a+b%21"))), "a b!");
    EXPECT_EQ(ri2var::StringToUTF8(RovedEngine::WWW::DecodeUrl(ManagedText("caf%c3%a9"), utf8)), "caf\xc3\xa9");
}
} // namespace
