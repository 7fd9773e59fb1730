/*
 * Checks the JSON helpers and the two kinds of settings read from JSON text, the analytics
 * configuration and the values kept between runs. One rule runs through all of it: a read succeeds
 * only if the member exists, has the right kind and fits the target, and otherwise the target
 * keeps its value. That is why defaults and earlier settings survive partial, mistyped or broken
 * documents. The tests therefore check the value after a refused read as well as the returned
 * flag.
 */
#include "Runtime/CloudServices/AnalyticsConfig.h"
#include "Runtime/CloudServices/JsonValue.h"

#include <gtest/gtest.h>

namespace
{
// Builds a JSON array counting up from 1: RetryList(3) gives "[1,2,3]" and RetryList(0) gives
// "[]". Each element equals its position, so a shortened list shows where it was cut.
std::string RetryList(int count)
{
    std::string text = "[";
    for (int step = 1; step <= count; ++step)
        text += (step > 1 ? "," : "") + std::to_string(step);
    return text + "]";
}
} // namespace

TEST(JsonValueOperations, TypedReadsTakeOnlyMatchingKinds)
{
    // The holder owns the parsed document that the references below point into, so it has to
    // outlive them.
    JsonDocumentHolder holder;
    // The numbers sit at the edges of the integer types: 4000000000 is above the int32_t maximum
    // of 2147483647 but fits uint32_t, and 18446744073709551615 is the largest uint64_t.
    ASSERT_TRUE(Parse(holder, R"({"s":"text","b":true,"i":-5,"u":4000000000,"big":18446744073709551615,)"
                              R"("f":7.9,"neg":-1,"huge":1e30,"arr":[3,"x",4]})"));
    const JsonValueRef root(holder);
    std::string text = "default";
    EXPECT_TRUE(ReadString(root, "s", text));
    EXPECT_EQ(text, "text");
    EXPECT_FALSE(ReadString(root, "b", text));
    EXPECT_EQ(text, "text");
    bool flag = false;
    EXPECT_TRUE(ReadBool(root, "b", flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(ReadBool(root, "i", flag));

    int32_t signedValue = 99;
    EXPECT_TRUE(ReadInt(root, "i", signedValue));
    EXPECT_EQ(signedValue, -5);
    EXPECT_TRUE(ReadInt(root, "f", signedValue)); // a fraction is cut off
    EXPECT_EQ(signedValue, 7);
    signedValue = 99;
    EXPECT_FALSE(ReadInt(root, "u", signedValue)); // out of range keeps the default
    EXPECT_FALSE(ReadInt(root, "huge", signedValue));
    EXPECT_FALSE(ReadInt(root, "missing", signedValue));
    EXPECT_EQ(signedValue, 99);

    uint32_t unsignedValue = 1;
    EXPECT_TRUE(ReadUInt(root, "u", unsignedValue));
    EXPECT_EQ(unsignedValue, 4000000000u);
    EXPECT_FALSE(ReadUInt(root, "neg", unsignedValue));
    EXPECT_FALSE(ReadUInt(root, "big", unsignedValue));
    uint64_t wide = 0;
    EXPECT_TRUE(ReadUInt64(root, "big", wide));
    EXPECT_EQ(wide, UINT64_MAX);

    JsonValueRef array(holder);
    ASSERT_TRUE(GetArrayMember(root, "arr", array));
    // The same reference is passed to a lookup that must fail. The element reads below still work,
    // so the failed lookup left it on the array.
    EXPECT_FALSE(GetObjectMember(root, "arr", array));
    int32_t element = 0;
    EXPECT_TRUE(ReadArrayInt(array, 2, element));
    EXPECT_EQ(element, 4);
    // Index 1 holds the string "x" and index 3 is one past the end; both are refused and leave the
    // 4 read before.
    EXPECT_FALSE(ReadArrayInt(array, 1, element));
    EXPECT_FALSE(ReadArrayInt(array, 3, element));
    EXPECT_EQ(element, 4);
    EXPECT_TRUE(AppendString(array, "y"));
    // The root is an object, which has no end to append to. The cast is needed only because
    // AppendString takes a non-const reference.
    EXPECT_FALSE(AppendString(const_cast<JsonValueRef&>(root), "y"));
    std::string compact;
    ToString(array, compact);
    EXPECT_EQ(compact, R"([3,"x",4,"y"])");
}

TEST(JsonValueOperations, TypedAddsKeepTheFirstAndWriteUnsigned)
{
    JsonDocumentHolder holder;
    // The document must be an object before members can be added to it.
    holder.GetDocument().SetObject();
    JsonValueRef root(holder);
    EXPECT_TRUE(AddBool(root, "b", false));
    // A second add under the same name is refused, not merged: the text below still has "b" as
    // false, and only once.
    EXPECT_FALSE(AddBool(root, "b", true));
    // Written as a signed 32-bit number this would come out as -294967296.
    EXPECT_TRUE(AddUInt(root, "u", 4000000000u));
    EXPECT_TRUE(AddInt(root, "i", -3));
    std::string text;
    ToString(root, text);
    EXPECT_EQ(text, R"({"b":false,"u":4000000000,"i":-3})");
}

TEST(AnalyticsConfig, DefaultsAndHostsAreEmptyUnlessSet)
{
    const AnalyticsConfig config;
    EXPECT_TRUE(config.connectEnabled);
    // With no host set the whole address stays empty, instead of becoming a bare "/v1/events".
    EXPECT_EQ(config.eventsUrl, "");
    EXPECT_EQ(config.configUrl, "");
    EXPECT_EQ(config.protocolVersion, -1);
    EXPECT_EQ(config.maxNumInGroup, 30);
    EXPECT_EQ(config.maxNumInQueue, 300);
    EXPECT_EQ(config.archivedSessionExpiryTimeInSec, 2592000);
    EXPECT_EQ(config.dispatchRetryInSec, (std::vector<int32_t>{1, 2, 30, 60, 120, 300}));

    // The hosts are global and read when a configuration is constructed. They are cleared right
    // after that, so other tests see the defaults while this object keeps its addresses.
    GetAnalyticsHosts() = {"https://events.test", "https://config.test"};
    const AnalyticsConfig hosted;
    GetAnalyticsHosts() = {};
    EXPECT_EQ(hosted.eventsUrl, "https://events.test/v1/events");
    EXPECT_EQ(hosted.configUrl, "https://config.test");
}

TEST(AnalyticsConfig, DocumentOverwritesOnlyWhatItCarries)
{
    AnalyticsConfig config;
    // The session object lies inside connect, and the grouping object inside session. The retry
    // list is spliced in as text with 25 entries.
    ASSERT_TRUE(config.Parse(R"({"connect":{"enabled":false,"events_end_point":"https://e/v1","protocol_version":2,)"
                             R"("session":{"dispatch_retry_in_sec":)" +
                             RetryList(25) +
                             R"(,"grouping":{"max_num_in_group":5,"max_timeout_in_sec":"9",)"
                             R"("max_continuous_request":3,"archived_session_expiry_time_in_sec":60}}}})"));
    EXPECT_FALSE(config.connectEnabled);
    EXPECT_EQ(config.eventsUrl, "https://e/v1");
    EXPECT_EQ(config.protocolVersion, 2);
    // At most 20 steps are taken: of 1 to 25 the first 20 stay, so the last one is 20.
    EXPECT_EQ(config.dispatchRetryInSec.size(), 20u);
    EXPECT_EQ(config.dispatchRetryInSec.back(), 20);
    EXPECT_EQ(config.maxNumInGroup, 5);
    EXPECT_EQ(config.maxTimeoutInSec, 300); // a string where a number belongs
    EXPECT_EQ(config.maxContinuousRequest, 3);
    EXPECT_EQ(config.archivedSessionExpiryTimeInSec, 60);

    // A later document that omits keys, a schedule without numbers, a broken text.
    EXPECT_TRUE(config.Parse(R"({"connect":{"session":{"dispatch_retry_in_sec":["a",null]}}})"));
    EXPECT_TRUE(config.Parse(R"({"other":1})"));
    // The closing brace of the outer object is missing. The text fails as a whole, so its
    // "enabled":true is not taken over, as the checks below show.
    EXPECT_FALSE(config.Parse(R"({"connect":{"enabled":true)"));
    EXPECT_FALSE(config.Parse(""));
    EXPECT_FALSE(config.connectEnabled);
    EXPECT_EQ(config.protocolVersion, 2);
    EXPECT_EQ(config.dispatchRetryInSec.size(), 20u);
    EXPECT_EQ(config.maxNumInGroup, 5);

    // One usable number is enough to replace the old schedule of 20 steps. The string is skipped
    // and 2.5 is cut to 2, which leaves 7 and 2.
    EXPECT_TRUE(config.Parse(R"({"connect":{"session":{"dispatch_retry_in_sec":["a",7,2.5]}}})"));
    EXPECT_EQ(config.dispatchRetryInSec, (std::vector<int32_t>{7, 2}));
}

TEST(PersistentValues, TextRoundTripsAndIgnoresUnknownMembers)
{
    PersistentValues values;
    EXPECT_EQ(values.ToText(),
              R"({"config_etag":"","app_info_hash":0,"app_installed":false,"custom_event_time":0,"custom_event_count":0})");
    values.configEtag = "\"tag\"";
    // Has the top bit set and would turn negative as int32_t; the time below needs more than 32
    // bits. Both must come back unchanged.
    values.appInfoHash = 0xfedcba98u;
    values.appInstalled = true;
    values.customEventTime = 1700000000123ull;
    values.customEventCount = 4;
    const std::string text = values.ToText();
    EXPECT_EQ(values.ToText(), text);

    PersistentValues loaded;
    // Cuts off the closing brace and adds one more member with a new brace, as if the text held a
    // member that this code does not know.
    ASSERT_TRUE(loaded.FromText(text.substr(0, text.size() - 1) + R"(,"extra":[1]})"));
    EXPECT_EQ(loaded.ToText(), text);

    // A broken or empty store leaves what is there.
    EXPECT_FALSE(loaded.FromText("{\"config_etag\":"));
    EXPECT_FALSE(loaded.FromText(""));
    // Valid JSON with mistyped members still counts as loaded; each of the two members keeps its
    // earlier value.
    EXPECT_TRUE(loaded.FromText(R"({"app_installed":"yes","config_etag":7})"));
    EXPECT_EQ(loaded.ToText(), text);
}
