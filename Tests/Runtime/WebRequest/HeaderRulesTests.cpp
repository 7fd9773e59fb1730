#include "Runtime/WebRequest/HeaderHelper.h"
#include "Runtime/WebRequest/TransportiPhone.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
struct HeaderCase
{
    const char* name;
    std::string value;
    uint32_t expected;
};

TEST(HeaderRules, SetHeaderChecksNameThenValueThenForbiddenNames)
{
    const HeaderCase cases[] = {
        {"X-Custom", "a b", 0},
        {"Content-Type", "text/plain", 0},
        {"Cookie", "a=1", 0},
        {"X-Empty", "", 0},
        {"X-Folded", "a\r\n b", 0},
        {"X-Quoted", "\"a \\\" (b)\"", 0},
        {"Bad Name", "x", 32},
        {"", "x", 32},
        {"Tab\tName", "x", 32},
        {"Semi;colon", "x", 32},
        {"Caf\xc3\xa9", "x", 32},
        {"X-Value", "line\nbreak", 33},
        {"X-Value", "\"unterminated", 33},
        {"X-Value", "(comment)", 33},
        {"X-Value", "close)", 33},
        {"X-Value", "bare\rreturn", 33},
        {"X-Value", "back\\slash", 33},
        {"X-Value", "del\x7f", 33},
        {"X-Value", "high\xc3\xa9", 33},
        {"HOST", "x", 34},
        {"host", "x", 34},
        {"Host", "x", 34},
        {"x-roved-version", "1", 34},
        {"Transfer-Encoding", "chunked", 34},
        // The name rule runs first: a forbidden name with a bad value is a bad value.
        {"Host", "a\nb", 33},
    };
    for (const HeaderCase& c : cases)
    {
        HeaderHelper headers;
        EXPECT_EQ(headers.SetHeader(c.name, c.value), c.expected) << "'" << c.name << "' = '" << c.value << "'";
        EXPECT_EQ(headers.GetCount(), c.expected == 0 ? 1u : 0u) << c.name;
    }
}

TEST(HeaderRules, NamesMatchWithoutCaseAndKeepTheirFirstSpelling)
{
    HeaderHelper headers;
    ASSERT_EQ(headers.SetHeader("Accept", "text/html"), 0u);
    ASSERT_EQ(headers.SetHeader("accept", "image/png"), 0u);
    ASSERT_EQ(headers.GetCount(), 1u);
    EXPECT_EQ(headers.GetHeaders().begin()->first, "Accept");
    ASSERT_NE(headers.GetHeader("ACCEPT"), nullptr);
    EXPECT_EQ(*headers.GetHeader("ACCEPT"), "image/png");
}

TEST(HeaderRules, HeaderTextPrintsInCaseInsensitiveOrder)
{
    HeaderHelper headers;
    headers.SetHeaderUnchecked("b", "2");
    headers.SetHeaderUnchecked("A", "1");
    EXPECT_EQ(headers.GetHeaderString(), "A: 1\r\nb: 2\r\n");
    EXPECT_EQ(HeaderHelper().GetHeaderString(), "");
}

TEST(HeaderRules, ParsingKeepsWellFormedLinesAndSkipsTheRest)
{
    HeaderHelper headers;
    headers.ParseHeaders("Status: HTTP/1.1 200 OK\nContent-Type: text/plain\nbroken line\nX-Empty:   \n");
    ASSERT_EQ(headers.GetCount(), 3u);
    EXPECT_EQ(*headers.GetHeader("Status"), "HTTP/1.1 200 OK");
    EXPECT_EQ(*headers.GetHeader("Content-Type"), "text/plain");
    EXPECT_EQ(*headers.GetHeader("X-Empty"), "");

    const char* const nothing[] = {"", "   \r\n\t", "no colon at all", "\n\n\n"};
    for (const char* text : nothing)
    {
        HeaderHelper empty;
        empty.ParseHeaders(text);
        EXPECT_EQ(empty.GetCount(), 0u) << "'" << text << "'";
    }

    HeaderHelper crlf;
    crlf.ParseHeaders("A: 1\r\nA: 2\r\nB:3");
    EXPECT_EQ(*crlf.GetHeader("a"), "2");
    EXPECT_EQ(*crlf.GetHeader("B"), "3");
}

TEST(StatusRules, RedirectAndFinalStatuses)
{
    struct StatusCase
    {
        int64_t code;
        bool redirect;
        bool final;
    };
    const StatusCase cases[] = {{100, false, false}, {101, false, false}, {200, false, true}, {300, true, false},
                                {301, true, false},  {302, true, false},  {303, true, false}, {304, false, true},
                                {305, true, false},  {306, false, true},  {307, true, false}, {308, false, true},
                                {404, false, true},  {-1, false, true},   {-1004, false, true}};
    for (const StatusCase& c : cases)
    {
        StatusHelper status;
        status.SetStatusCode(c.code);
        EXPECT_EQ(status.IsRedirectStatus(), c.redirect) << c.code;
        EXPECT_EQ(status.IsFinalStatus(), c.final) << c.code;
        EXPECT_EQ(status.IsErrorStatus(), c.code >= 400) << c.code;
    }
}

TEST(RedirectRules, LimitsAndCounting)
{
    RedirectHelper redirects;
    EXPECT_EQ(redirects.SetRedirectLimit(128), 0u);
    EXPECT_EQ(redirects.SetRedirectLimit(129), 29u);
    EXPECT_EQ(redirects.GetRedirectLimit(), 128);
    EXPECT_EQ(redirects.SetRedirectLimit(-5), 0u);
    EXPECT_EQ(redirects.GetRedirectLimit(), -1);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(redirects.OnRedirectStatus(302), 0u);

    RedirectHelper none;
    ASSERT_EQ(none.SetRedirectLimit(0), 0u);
    EXPECT_EQ(none.OnRedirectStatus(304), 0u);
    EXPECT_EQ(none.OnRedirectStatus(200), 0u);
    EXPECT_EQ(none.OnRedirectStatus(301), 18u);
    // Lowering the limit below what was already followed is refused.
    EXPECT_EQ(none.SetRedirectLimit(0), 29u);
}

TEST(TransportRules, PlatformCodesTranslateToRequestErrors)
{
    const std::pair<int32_t, uint32_t> cases[] = {
        {300, 20}, {303, 32},    {305, 5},     {306, 6},     {404, 2},     {500, 2},     {122, 27},
        {-999, 17}, {-1003, 7},  {-1004, 8},   {-1007, 18},  {-1009, 38},  {-1010, 30},  {-1015, 26},
        {-1016, 26}, {-1102, 12}, {-1200, 16}, {-1201, 23},  {-1202, 23},  {-1206, 23},  {-1207, 2},
        {-3003, 11}, {-72007, 14}, {-1001, 2}, {-1, 2},      {0, 2}};
    for (const auto& [platform, expected] : cases)
        EXPECT_EQ(TransportiPhone::TranslateErrorCode(platform), expected) << platform;
    EXPECT_STREQ(GetWebRequestErrorMessage(2), "Unknown Error");
    EXPECT_STREQ(GetWebRequestErrorMessage(38), "No Internet Connection");
    EXPECT_EQ(GetWebRequestErrorMessage(1), nullptr);
    EXPECT_EQ(GetWebRequestErrorMessage(39), nullptr);
}

// Handlers are reference counted; the tests drop the creator's reference.
template <typename Handler>
struct Releaser
{
    void operator()(Handler* handler) const { handler->Release(); }
};

TEST(UploadHandlerRaw, ReadsInPiecesUntilEmpty)
{
    const char bytes[] = "0123456789";
    std::unique_ptr<UploadHandlerRaw, Releaser<UploadHandler>> handler(new UploadHandlerRaw(bytes, 10));
    char out[4];
    const uint64_t expectedCounts[] = {4, 4, 2, 0};
    const float expectedProgress[] = {0.4f, 0.8f, 1.0f, 1.0f};
    std::string read;
    for (int i = 0; i < 4; ++i)
    {
        const uint64_t count = handler->Read(out, 1, 4);
        EXPECT_EQ(count, expectedCounts[i]) << i;
        read.append(out, count);
        EXPECT_FLOAT_EQ(handler->GetProgress(), expectedProgress[i]) << i;
    }
    EXPECT_EQ(read, "0123456789");
    EXPECT_EQ(handler->GetRemainingSize(), 0u);
    handler->Rewind();
    EXPECT_EQ(handler->GetRemainingSize(), 10u);

    std::unique_ptr<UploadHandlerRaw, Releaser<UploadHandler>> empty(new UploadHandlerRaw());
    EXPECT_EQ(empty->Read(out, 1, 4), UploadHandler::kCannotRead);
    EXPECT_FLOAT_EQ(empty->GetProgress(), 1.0f);
    EXPECT_EQ(empty->GetRemainingSize(), 0u);
}

TEST(DownloadHandlerBuffer, ProgressFollowsTheAnnouncedOrGrownCapacity)
{
    std::unique_ptr<DownloadHandlerBuffer, Releaser<DownloadHandler>> announced(new DownloadHandlerBuffer());
    std::string bytes(50, 'x');
    announced->OnReceiveContentLength(200);
    announced->OnReceiveData(bytes.data(), 50);
    EXPECT_FLOAT_EQ(announced->GetProgress(), 0.25f);
    EXPECT_EQ(announced->GetReceivedBytes(), 50u);
    announced->OnCompleteContent();
    EXPECT_FLOAT_EQ(announced->GetProgress(), 1.0f);

    std::unique_ptr<DownloadHandlerBuffer, Releaser<DownloadHandler>> grown(new DownloadHandlerBuffer());
    EXPECT_FLOAT_EQ(grown->GetProgress(), 0.0f);
    grown->OnReceiveData(bytes.data(), 40);
    grown->OnReceiveData(bytes.data(), 10);
    EXPECT_EQ(grown->GetDataSize(), 50u);
    EXPECT_EQ(grown->GetCapacity(), 80u);
    EXPECT_FLOAT_EQ(grown->GetProgress(), 0.625f);
    EXPECT_EQ(std::memcmp(grown->GetData(), bytes.data(), 50), 0);
}

TEST(DownloadHandlerTexture, AnEmptyBodyLeavesItNotDone)
{
    std::unique_ptr<DownloadHandlerTexture, Releaser<DownloadHandler>> empty(new DownloadHandlerTexture(true));
    empty->OnCompleteContent();
    EXPECT_FALSE(empty->IsDone());
    EXPECT_EQ(empty->GetTexture(), nullptr);
    EXPECT_FALSE(empty->GetMarkNonReadable());
}
} // namespace
