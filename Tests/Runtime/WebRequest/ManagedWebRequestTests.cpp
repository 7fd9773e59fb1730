// The managed web request and its handlers, called the way scripts call them.

#include "Managed/Engine/WebRequest/WWW.h"
#include "Managed/Engine/WebRequest/WebRequest.h"
#include "Runtime/WebRequest/RovedWebRequest.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptingTestSupport.h"
#include "Tests/Support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <span>
#include <thread>

namespace WebRequestTests
{
// A multipart section with fixed parts.
struct FixedSection : System::Object
{
    System::String* m_Name;
    ri2var::Array<uint8_t>* m_Data;
    System::String* m_File;
    System::String* m_Type;

    System::String* get_sectionName() { return m_Name; }
    ri2var::Array<uint8_t>* get_sectionData() { return m_Data; }
    System::String* get_fileName() { return m_File; }
    System::String* get_contentType() { return m_Type; }
    static void Describe(ri2var::ClassBuilder<FixedSection>& c)
    {
        using Self = FixedSection;
        c.Name("WebRequestTests", "FixedSection")
            .Implements<RovedEngine::Networking::IFormSection>()
            .RI2VAR_FIELD(m_Name)
            .RI2VAR_FIELD(m_Data)
            .RI2VAR_FIELD(m_File)
            .RI2VAR_FIELD(m_Type)
            .RI2VAR_METHOD(get_sectionName)
            .RI2VAR_METHOD(get_sectionData)
            .RI2VAR_METHOD(get_fileName)
            .RI2VAR_METHOD(get_contentType);
    }
};
void DescribeAssembly(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<FixedSection>();
}
const ri2var::AssemblyDefinition kAssembly{"WebRequestTests.dll", &DescribeAssembly};
} // namespace WebRequestTests

namespace
{
namespace Net = RovedEngine::Networking;

RovedEngine::Networking::IFormSection* Section(const char* name, const char* data, const char* file,
                                              const char* type)
{
    auto* section = ri2var::New<WebRequestTests::FixedSection>();
    section->m_Name = ri2var::StringNew(name);
    section->m_Data = System::Text::Encoding::get_UTF8()->GetBytes(ri2var::StringNew(data));
    section->m_File = ri2var::StringNew(file);
    section->m_Type = ri2var::StringNew(type);
    return reinterpret_cast<RovedEngine::Networking::IFormSection*>(section);
}

System::String* NetText(const char* text)
{
    return ri2var::StringNew(text);
}

std::string NetUtf8(System::String* text)
{
    return text == nullptr ? std::string("(null)") : ri2var::StringToUTF8(text);
}

template <typename Call> std::string RequestRaisedMessage(Call call)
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

class ManagedWebRequestTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartScriptingRuntimeForTests();
        ri2var::RegisterAssembly(WebRequestTests::kAssembly);
        InitializeWebRequestModule();
        CreateWebRequestJobQueue();
    }
    void TearDown() override { m_Server.Stop(); }

    static void WaitUntilDone(Net::RovedWebRequest* request)
    {
        for (int i = 0; i < 10000 && !request->get_isDone(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(request->get_isDone());
    }

    TestHttpServer m_Server;
};

TEST_F(ManagedWebRequestTest, AGetRequestRunsAndReportsItsResponse)
{
    m_Server.Route("/data", [](HttpExchange& exchange) { exchange.Respond(200, "0123456789", {{"X-Answer", "42"}}); });
    Net::RovedWebRequest* request = Net::RovedWebRequest::NewGetRequest(NetText(m_Server.URL("/data").c_str()));
    EXPECT_FLOAT_EQ(request->get_uploadProgress(), -1.0f);
    EXPECT_EQ(request->get_responseCode(), -1);
    EXPECT_TRUE(request->get_isModifiable());
    request->SetRequestHeader(NetText("X-Spaced"), NetText("a value with spaces"));
    RovedEngine::AsyncOperation* operation = request->SendRequest();
    ASSERT_NE(operation, nullptr);
    WaitUntilDone(request);
    EXPECT_TRUE(operation->get_isDone());
    EXPECT_FLOAT_EQ(operation->get_progress(), 1.0f);
    EXPECT_EQ(request->get_responseCode(), 200);
    EXPECT_EQ(request->get_error(), nullptr);
    EXPECT_FALSE(request->get_isError());
    EXPECT_EQ(request->get_downloadedBytes(), 10u);
    EXPECT_EQ(NetUtf8(request->GetResponseHeader(NetText("x-answer"))), "42");
    EXPECT_EQ(NetUtf8(request->get_method()), "GET");
    EXPECT_NE(request->get_downloadHandler(), nullptr);
    ASSERT_EQ(m_Server.GetRequestCount(), 1u);
    EXPECT_EQ(m_Server.GetRequests()[0].Header("X-Spaced"), "a value with spaces");

    EXPECT_EQ(RequestRaisedMessage([&] { request->set_url(NetText("http://127.0.0.1/")); }),
              "RovedWebRequest has already been sent and its URL cannot be altered");
    EXPECT_EQ(RequestRaisedMessage([&] { request->SendRequest(); }),
              "RovedWebRequest has already been sent; cannot begin sending the request again");
    request->Dispose();
    EXPECT_EQ(RequestRaisedMessage([&] { request->Dispose(); }), "RovedWebRequest has already been destroyed");
}

TEST_F(ManagedWebRequestTest, ChecksRefuseBadInputBeforeAndInTheEngine)
{
    const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedLocalPort()) + "/";
    auto* request = ri2var::New<Net::RovedWebRequest>(NetText(refused.c_str()), NetText("patch"));
    EXPECT_EQ(NetUtf8(request->get_method()), "PATCH");
    request->set_method(NetText("post"));
    EXPECT_EQ(NetUtf8(request->get_method()), "POST");

    const std::pair<const char*, const char*> refusedByScript[] = {{"Host", "x"},     {"hOsT", "x"}, {"Bad Name", "x"},
                                                                   {"X-Tab", "a\tb"}, {"", "x"},     {"X-Empty", ""}};
    for (const auto& [name, value] : refusedByScript)
    {
        const std::string message =
            RequestRaisedMessage([&] { request->SetRequestHeader(NetText(name), NetText(value)); });
        EXPECT_NE(message, "(nothing raised)") << name;
    }
    EXPECT_EQ(RequestRaisedMessage([&] { request->SetRequestHeader(NetText("X-Quote"), NetText("\"unterminated")); }),
              "Header value contains invalid characters");
    EXPECT_EQ(RequestRaisedMessage([&] { request->set_redirectLimit(129); }),
              "Cannot set a redirect limit higher than 128 redirects");
    request->set_redirectLimit(-5);
    EXPECT_EQ(request->get_redirectLimit(), -1);
    EXPECT_EQ(RequestRaisedMessage([&] { request->set_method(NetText("")); }),
              "Cannot set a null or empty HTTP method");
    // The class keeps its pattern, its 20 refused names and its 4 verbs as static
    // data scripts' reflection sees, made once.
    for (const char* name : {"domainRegex", "forbiddenHeaderKeys", "verbCodes"})
    {
        const ri2var::Field* field = ri2var::ClassGetFieldFromName(ri2var::ClassOf<Net::RovedWebRequest>(), name);
        ASSERT_NE(field, nullptr) << name;
    }
    ASSERT_NE(Net::RovedWebRequest::forbiddenHeaderKeys, nullptr);
    EXPECT_EQ(Net::RovedWebRequest::forbiddenHeaderKeys->Length(), 20u);
    ASSERT_NE(Net::RovedWebRequest::verbCodes, nullptr);
    EXPECT_EQ(Net::RovedWebRequest::verbCodes->get_Count(), 4);
    auto* regex = Net::RovedWebRequest::domainRegex;
    ri2var::New<Net::RovedWebRequest>(NetText("example.com/z"))->Dispose();
    EXPECT_EQ(Net::RovedWebRequest::domainRegex, regex);

    auto* empty = ri2var::New<Net::UploadHandlerRaw>();
    EXPECT_EQ(RequestRaisedMessage([&] { empty->Ctor(ri2var::NewArray<uint8_t>(0)); }),
              "Cannot create a data handler without payload data");
    auto* body = ri2var::New<Net::UploadHandlerRaw>(nullptr);
    body->set_contentType(NetText("text/plain"));
    request->set_uploadHandler(body);
    EXPECT_EQ(request->get_uploadHandler(), body);
    request->Dispose();
    EXPECT_EQ(RequestRaisedMessage([&] { body->set_contentType(NetText("x")); }),
              "UploadHandlerRaw has already been destroyed");
}

TEST_F(ManagedWebRequestTest, APutSendsItsBodyWithTheHandlersContentType)
{
    m_Server.Route("/put", [](HttpExchange& exchange)
                   { exchange.Respond(200, exchange.request.method + ":" + exchange.request.body); });
    auto* bytes = ri2var::NewArray<uint8_t>(5);
    for (int i = 0; i < 5; ++i)
        bytes->Data()[i] = uint8_t('a' + i);
    Net::RovedWebRequest* request = Net::RovedWebRequest::NewPutRequest(NetText(m_Server.URL("/put").c_str()), bytes);
    request->SendRequest();
    WaitUntilDone(request);
    EXPECT_EQ(request->get_responseCode(), 200);
    EXPECT_EQ(request->get_uploadedBytes(), 5u);
    ASSERT_EQ(m_Server.GetRequestCount(), 1u);
    EXPECT_EQ(m_Server.GetRequests()[0].method, "PUT");
    EXPECT_EQ(m_Server.GetRequests()[0].body, "abcde");
    EXPECT_EQ(m_Server.GetRequests()[0].Header("Content-Type"), "application/octet-stream");
    request->Dispose();
}

TEST_F(ManagedWebRequestTest, APostedFormCarriesItsTypeAndTheResponseHeadersComeBack)
{
    m_Server.Route("/form",
                   [](HttpExchange& exchange) {
                       exchange.Respond(200, "ok", {{"X-Seen", exchange.request.Header("Content-Type")}});
                   });
    auto* form = ri2var::New<RovedEngine::WebForm>();
    form->AddField(NetText("who"), NetText("me & you"));
    Net::RovedWebRequest* request = Net::RovedWebRequest::NewPostRequest(NetText(m_Server.URL("/form").c_str()), form);
    EXPECT_EQ(request->GetResponseHeaders(), nullptr);
    request->SendRequest();
    WaitUntilDone(request);
    ASSERT_EQ(m_Server.GetRequestCount(), 1u);
    EXPECT_EQ(m_Server.GetRequests()[0].body, "who=me+%26+you");
    auto* headers = request->GetResponseHeaders();
    ASSERT_NE(headers, nullptr);
    // Names match whatever their case, as servers spell them as they like.
    for (const char* name : {"X-Seen", "x-seen", "X-SEEN"})
    {
        System::String* seen = nullptr;
        ASSERT_TRUE(headers->TryGetValue(NetText(name), seen)) << name;
        EXPECT_EQ(NetUtf8(seen), "application/x-www-form-urlencoded");
    }
    request->Dispose();

    Net::RovedWebRequest* text =
        Net::RovedWebRequest::NewPostRequest(NetText(m_Server.URL("/form").c_str()), NetText("a b"));
    text->SendRequest();
    WaitUntilDone(text);
    EXPECT_EQ(m_Server.GetRequests()[1].body, "a+b");
    EXPECT_EQ(m_Server.GetRequests()[1].Header("Content-Type"), "application/x-www-form-urlencoded");
    text->Dispose();
}

// The two form encoders as a server receives them: a multipart body with its
// boundary in the content type (a section without name and file name gets a bare
// disposition, one without type no type line), and URL-encoded fields.
TEST_F(ManagedWebRequestTest, MultipartSectionsAndFieldDictionariesArePostedEncoded)
{
    m_Server.Route("/post", [](HttpExchange& exchange) { exchange.Respond(200, "ok"); });
    auto* sections = ri2var::New<Net::FormSectionList>();
    sections->Add(Section("note", "hello", "", "text/plain"));
    sections->Add(Section("", "raw", "", ""));
    sections->Add(Section("upload", "PNG", "a.png", "image/png"));
    auto* boundary = System::Text::Encoding::get_UTF8()->GetBytes(NetText("BOUNDARY"));
    Net::RovedWebRequest* multipart =
        Net::RovedWebRequest::NewPostRequest(NetText(m_Server.URL("/post").c_str()), sections, boundary);
    multipart->SendRequest();
    WaitUntilDone(multipart);

    auto* fields = ri2var::New<Net::FormFieldTable>();
    fields->Add(NetText("who"), NetText("me & you"));
    fields->Add(NetText("caf\xc3\xa9"), NetText("a~b"));
    Net::RovedWebRequest* form = Net::RovedWebRequest::NewPostRequest(NetText(m_Server.URL("/post").c_str()), fields);
    form->SendRequest();
    WaitUntilDone(form);

    const std::vector<HttpRequestRecord> sent = m_Server.GetRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].Header("Content-Type"), "multipart/form-data; boundary=BOUNDARY");
    EXPECT_EQ(sent[0].body, "BOUNDARY\r\nContent-Disposition: form-data; name=\"note\"\r\nContent-Type: text/plain\r\n"
                            "\r\nhello"
                            "BOUNDARY\r\nContent-Disposition: form-data\r\n\r\nraw"
                            "BOUNDARY\r\nContent-Disposition: file; name=\"upload\"; filename=\"a.png\"\r\n"
                            "Content-Type: image/png\r\n\r\nPNG");
    EXPECT_EQ(sent[1].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(sent[1].body, "who=me%20%26%20you&caf%C3%A9=a~b");
    multipart->Dispose();
    form->Dispose();

    for (int round = 0; round < 20; ++round)
    {
        ri2var::Array<uint8_t>* made = Net::RovedWebRequest::MakeBoundary();
        ASSERT_EQ(made->Length(), 40u);
        for (uint8_t c : std::span(made->Data(), made->Length()))
            EXPECT_TRUE(std::isalnum(c)) << int(c);
    }
}

// Addresses without a scheme are completed from the default base; error codes
// have their texts.
TEST_F(ManagedWebRequestTest, URLsWithoutSchemeAreCompletedAndErrorCodesHaveTexts)
{
    struct Case
    {
        const char* given;
        const char* sent;
    };
    for (const Case& c : {Case{"http://example.com/a b", "http://example.com/a%20b"},
                          Case{"//example.com/x", "http://example.com/x"}, Case{"/path/file", "http://localhost/path/file"},
                          Case{"example.com:8080/y", "http://example.com:8080/y"},
                          Case{"localhost:8080/x", "http://localhost:8080/x"},
                          Case{"127.0.0.1:81/z", "http://127.0.0.1:81/z"}, Case{"relative", "http://localhost/relative"}})
    {
        auto* request = ri2var::New<Net::RovedWebRequest>(NetText(c.given));
        EXPECT_EQ(NetUtf8(request->get_url()), c.sent) << c.given;
        request->Dispose();
    }
    EXPECT_EQ(NetUtf8(Net::RovedWebRequest::ErrorCodeToText(0)), "No Error");
    EXPECT_EQ(NetUtf8(Net::RovedWebRequest::ErrorCodeToText(15)), "Timeout");
    EXPECT_EQ(NetUtf8(Net::RovedWebRequest::ErrorCodeToText(28)), "Unknown error");
    EXPECT_EQ(NetUtf8(Net::RovedWebRequest::ErrorCodeToText(-1)), "Unknown error");
}

TEST_F(ManagedWebRequestTest, CreatingBeforeStartUpLeavesADestroyedRequest)
{
    ShutdownWebRequestModule();
    LogCapture log;
    auto* request = ri2var::New<Net::RovedWebRequest>();
    EXPECT_TRUE(log.Contains("Cannot create web request without initializing the system"));
    EXPECT_TRUE(log.Contains("Unable to initialize RovedWebRequest"));
    EXPECT_EQ(RequestRaisedMessage([&] { request->get_isDone(); }), "RovedWebRequest has already been destroyed");
    InitializeWebRequestModule();
    CreateWebRequestJobQueue();
}
} // namespace

// Dispose frees the attached handlers only while the request owns them; a second
// Dispose reaches the destroyed request only when it still asks for a handler.
TEST_F(ManagedWebRequestTest, DisposeFreesOnlyTheHandlersTheRequestOwns)
{
    struct Case
    {
        bool ownsHandlers;
        const char* secondDispose;
        const char* handlerAfterwards;
    };
    for (const Case& c : {Case{true, "RovedWebRequest has already been destroyed",
                               "UploadHandlerRaw has already been destroyed"},
                          Case{false, "(nothing raised)", "(nothing raised)"}})
    {
        auto* upload = ri2var::New<Net::UploadHandlerRaw>(System::Text::Encoding::get_UTF8()->GetBytes(NetText("x")));
        auto* request = ri2var::New<Net::RovedWebRequest>(NetText("http://127.0.0.1/"), NetText("PUT"),
                                                          ri2var::New<Net::DownloadHandlerBuffer>(), upload);
        EXPECT_TRUE(request->get_ownsDownloadHandler());
        EXPECT_TRUE(request->get_ownsUploadHandler());
        request->set_ownsDownloadHandler(c.ownsHandlers);
        request->set_ownsUploadHandler(c.ownsHandlers);
        request->set_chunkedTransfer(true);
        request->set_useHttpContinue(false);
        EXPECT_TRUE(request->get_chunkedTransfer());
        EXPECT_FALSE(request->get_useHttpContinue());
        EXPECT_EQ(request->InternalGetError(), 0);

        request->Dispose();
        EXPECT_EQ(RequestRaisedMessage([&] { request->Dispose(); }), c.secondDispose) << c.ownsHandlers;
        EXPECT_EQ(RequestRaisedMessage([&] { upload->set_contentType(NetText("text/plain")); }), c.handlerAfterwards)
            << c.ownsHandlers;
        upload->Dispose();
    }
}
