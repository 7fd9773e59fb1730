/*
 * Feeds response heads to HTTPResponseHead line by line, without line endings, and checks what it
 * makes of them. A head ends up still incomplete, complete with its status, fields and length, or
 * stopped by a problem that keeps it incomplete. The static length parser is also tested alone,
 * where -1 stands for text it refuses.
 */
#include "External/Foundation/HTTPResponseHead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
HTTPResponseHead Read(const std::vector<std::string>& lines)
{
    HTTPResponseHead head;
    for (const std::string& line : lines)
        head.AddLine(line);
    return head;
}

TEST(HTTPResponseHeadTest, ContentLengthIsOneNonNegative64BitNumber)
{
    // 4294967306 is 2^32 + 10, so a length cut to 32 bits would read 10. 18446744073709551617 is
    // 2^64 + 1 and would wrap to 1 if the overflow went unnoticed.
    const std::pair<const char*, int64_t> cases[] = {
        {"0", 0},
        {"42", 42},
        {"9223372036854775807", 9223372036854775807},
        {"4294967306", 4294967306},
        {"7, 7 ,7", 7}, // a list of one value repeated
        {"9223372036854775808", -1},
        {"18446744073709551617", -1},
        {"7, 8", -1},
        {"", -1},
        {"+5", -1},
        {"-1", -1},
        {"0x10", -1},
        {"5 5", -1},
        {"5,", -1},
    };
    for (const auto& [text, length] : cases)
        EXPECT_EQ(HTTPResponseHead::ParseContentLength(text), length) << "'" << text << "'";
}

TEST(HTTPResponseHeadTest, AnInterimHeadIsReplacedAndTheFinalOneCompletes)
{
    // The 100 head leaves no trace: status and fields are those of the 200 head, with the spaces
    // and the tab around the values trimmed.
    const HTTPResponseHead head =
        Read({"HTTP/1.1 100 Continue", "", "HTTP/1.1 200 OK", "Content-Length:  12 ", "X-Tab:\tvalue", ""});
    EXPECT_TRUE(head.IsComplete());
    EXPECT_EQ(head.Problem(), "");
    EXPECT_EQ(head.GetStatusCode(), 200);
    EXPECT_EQ(head.GetContentLength(), 12);
    const std::vector<std::pair<std::string, std::string>> fields = {{"Content-Length", "12"}, {"X-Tab", "value"}};
    EXPECT_EQ(head.GetHeaders(), fields);

    EXPECT_FALSE(Read({"HTTP/1.1 200 OK", "Content-Len"}).IsComplete());
    EXPECT_FALSE(Read({"HTTP/1.1 100 Continue", ""}).IsComplete());
}

TEST(HTTPResponseHeadTest, AnUntrustworthyLineStopsTheHeadForGood)
{
    // Field names match whatever their letter case, so the lengths 4 and 9 are compared although
    // the second name is in lower case.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"HTTP/1.1 200 OK", "Content-Length: 18446744073709551617", ""},
         "the Content-Length \"18446744073709551617\" is not a length"},
        {{"HTTP/1.1 200 OK", "Content-Length: 4", "content-length: 9", ""},
         "the Content-Length fields disagree (4 and 9)"},
        {{"HTTP/1.1 200 OK", ": no name", ""}, "a header line is malformed"},
    };
    for (const auto& [lines, problem] : cases)
    {
        const HTTPResponseHead head = Read(lines);
        EXPECT_EQ(head.Problem(), problem);
        EXPECT_FALSE(head.IsComplete()) << problem;
    }
    // The same length twice frames the body one way: accepted.
    EXPECT_EQ(Read({"HTTP/1.1 200 OK", "Content-Length: 4", "Content-Length: 4", ""}).GetContentLength(), 4);
}
} // namespace
