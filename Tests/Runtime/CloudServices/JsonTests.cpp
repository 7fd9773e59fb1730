/*
 * Pins down the exact JSON text that the transfer writer, the service events and the value helpers
 * produce. Small records with a Transfer method feed the writer, which builds a document from
 * their fields and prints it compact or indented. A sample event shows how a body is filled and
 * wrapped, and the remaining tests change, measure, parse and reprint values held by a document
 * holder. Comparisons are on whole strings, so member order, spacing and number format all count.
 */
#include "Runtime/CloudServices/JSONTransferWriter.h"
#include "Runtime/CloudServices/JsonValue.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace
{
struct TextRecord
{
    std::string first;
    std::string second;
    // Passed on as the flags of second, so a single type can be tested both with that field and
    // with it skipped.
    uint32_t secondFlags = 0;
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second", secondFlags);
    }
};

struct Skipped
{
    std::string text = "x";
    template <class T> void Transfer(T& transfer) { transfer.Transfer(text, "text", kFieldSkipInJSONFlag); }
};

// Two fields share a name on purpose. The count is above 2147483647, so handling it as a signed
// 32-bit number would print -294967296.
struct Twice
{
    std::string a = "1", b = "2";
    uint32_t count = 4000000000u;
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(a, "name");
        transfer.Transfer(b, "name");
        transfer.Transfer(count, "counter");
    }
};

// Takes the record by value because Transfer works on a modifiable object, which lets callers pass
// temporaries.
std::string Compact(TextRecord record)
{
    JSONTransferWriter writer;
    writer.TransferRoot(record);
    std::string out;
    writer.OutputToString(out, 0);
    return out;
}

TEST(JSONTransferWriter, EscapesTextAsPeersExpect)
{
    struct Case
    {
        std::string text;
        const char* expected;
    } cases[] = {
        {"a\tb\"c", R"({"first":"a\tb\"c","second":""})"},
        {"\b\f\n\r\\", R"({"first":"\b\f\n\r\\","second":""})"},
        {std::string("\x01\x1f", 2), R"({"first":"\u0001\u001F","second":""})"},
        {"a/b", R"({"first":"a/b","second":""})"},
        {"caf\xc3\xa9", "{\"first\":\"caf\xc3\xa9\",\"second\":\"\"}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Compact({c.text, ""})) << c.expected;
}

TEST(JSONTransferWriter, SkippedFieldsLeaveNoMember)
{
    Skipped skipped;
    JSONTransferWriter writer;
    writer.TransferRoot(skipped);
    std::string out;
    writer.OutputToString(out, 0);
    EXPECT_EQ("{}", out);

    // The skipped field disappears completely, without a null or an empty string in its place.
    TextRecord record{"a", "b", kFieldSkipInJSONFlag};
    EXPECT_EQ(R"({"first":"a"})", Compact(record));
}

TEST(JSONTransferWriter, RepeatedNamesAndNumbersAndIndentation)
{
    Twice twice;
    JSONTransferWriter writer;
    writer.TransferRoot(twice);
    std::string compact, indented;
    // Printing does not use up the writer's document, so it can be written twice in different
    // styles. Members with the same name are both kept, in transfer order.
    writer.OutputToString(compact, 0);
    writer.OutputToString(indented, JSONTransferWriter::kIndented);
    EXPECT_EQ(R"({"name":"1","name":"2","counter":4000000000})", compact);
    EXPECT_EQ("{\n    \"name\": \"1\",\n    \"name\": \"2\",\n    \"counter\": 4000000000\n}", indented);
}

// The number rules come from the library's writer: zero keeps its point and
// doubles take their shortest round-trip form.
TEST(JSONTransferWriter, LibraryWritesDoublesInShortestForm)
{
    struct Case
    {
        double value;
        const char* expected;
    } cases[] = {{0.0, "0.0"}, {0.1, "0.1"}, {1e21, "1e21"}, {-2.5, "-2.5"}};
    for (const Case& c : cases)
    {
        // Buffer and writer are made anew for each case, because a rapidjson writer accepts a
        // single root value until it is reset.
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.Double(c.value);
        EXPECT_STREQ(c.expected, buffer.GetString());
    }
}

// ---- Events and value operations ----

class TestEvent : public CloudServiceEvent
{
public:
    TestEvent() : CloudServiceEvent("appStart", kFinishContainer) {}
    int addFieldsCalls = 0;

protected:
    void AddFields() override
    {
        ++addFieldsCalls;
        AddString(GetBody(), "app_ver", "1.2");
    }
};

TEST(CloudServiceEvent, SerializesPlainBodyOrEnvelope)
{
    // Version 0 writes the bare body. A higher version wraps it in msg, under a type joined from
    // prefix, name and version, such as analytics.appStart.v1. Without a prefix its dot goes too,
    // and the inner type keeps the bare name.
    struct Case
    {
        uint32_t version;
        const char* prefix;
        const char* expected;
    } cases[] = {
        {0, nullptr, R"({"type":"appStart","ts":42,"app_ver":"1.2"})"},
        {1, nullptr, R"({"type":"appStart.v1","msg":{"type":"appStart","ts":42,"app_ver":"1.2"}})"},
        {1, "analytics", R"({"type":"analytics.appStart.v1","msg":{"type":"appStart","ts":42,"app_ver":"1.2"}})"},
    };
    for (const Case& c : cases)
    {
        TestEvent event;
        event.SetTimestamp(42);
        event.SetTimestamp(7); // the first timestamp stays
        std::string out;
        event.Serialize(out, c.version, c.prefix);
        EXPECT_EQ(c.expected, out);
        // Body and envelope stay in the document's first chunk: no pool chunk of
        // 64 KiB is taken from the heap for a small event.
        EXPECT_LT(event.GetBody().GetHolder().GetAllocator().Capacity(), 4096u) << c.expected;
    }
}

TEST(JsonValueOperations, AddTakeAndInspect)
{
    JsonDocumentHolder holder;
    ASSERT_TRUE(Parse(holder, R"({"list":[1],"n":3,"o":{}})"));
    JsonValueRef root(holder);
    // An existing name is refused, and n keeps its 3, as the final text shows.
    EXPECT_FALSE(AddString(root, "n", "x"));
    EXPECT_TRUE(AddString(root, "s", "x"));

    JsonValueRef taken(holder, rapidjson::kNullType);
    // Taking moves the value out but leaves the member behind as null, so list is still in the
    // final text. A missing name returns false.
    ASSERT_TRUE(TakeMember(root, "list", taken));
    EXPECT_EQ(1u, ArraySize(taken));
    EXPECT_TRUE(IsValidIndex(taken, 0));
    EXPECT_FALSE(IsValidIndex(taken, 1));
    EXPECT_FALSE(IsEmpty(taken));
    EXPECT_FALSE(TakeMember(root, "missing", taken));

    // Looked up after the last AddString, because adding a member can make rapidjson move the
    // object's members and leave earlier references stale.
    JsonValueRef number(holder, holder.GetDocument()["n"]);
    JsonValueRef object(holder, holder.GetDocument()["o"]);
    // A value that is no container counts as empty and has array size 0, whatever number it holds.
    EXPECT_TRUE(IsEmpty(number));
    EXPECT_TRUE(IsEmpty(object));
    EXPECT_EQ(0u, ArraySize(number));

    std::string text;
    ToString(root, text);
    EXPECT_EQ(R"({"list":null,"n":3,"o":{},"s":"x"})", text);
}

// The first output is compared with the second, not with the input, whose spelling need not
// survive. 123456789012345678901, for example, is too large for 64 bits and is read as a double.
TEST(JsonValueOperations, NumbersWrittenBackReadAsTheSame)
{
    for (const char* number :
         {"4444444444444444444444444", "0.1", "-2.2250738585072014e-308", "123456789012345678901", "0E52", "-0e-5"})
    {
        JsonDocumentHolder first;
        ASSERT_TRUE(Parse(first, number)) << number;
        std::string written;
        ToString(JsonValueRef(first), written);
        JsonDocumentHolder second;
        ASSERT_TRUE(Parse(second, written.c_str())) << number;
        std::string rewritten;
        ToString(JsonValueRef(second), rewritten);
        EXPECT_EQ(written, rewritten) << number;
    }
}

TEST(JsonValueOperations, ParseReportsBrokenText)
{
    JsonDocumentHolder holder;
    // The closing brace is missing. The error stays readable on the holder after Parse has
    // returned false.
    EXPECT_FALSE(Parse(holder, R"({"a":1)"));
    EXPECT_TRUE(holder.HasParseError());
}
} // namespace
