#include "External/Foundation/NSStringFormat.h"

#include <gtest/gtest.h>

#include <string>

TEST(NSStringFormat, ConversionsTakeTheArgumentsInOrder)
{
    const std::string error = "The service is down";
    struct Case
    {
        std::string formatted;
        std::string expected;
    } cases[] = {
        {NSStringWithFormat("Failed to load scores %@\n", {error}), "Failed to load scores The service is down\n"},
        {NSStringWithFormat("Nr %d: %@ - %d - %@\n", {3, "first.win", true, "2026-01-02 03:04:05 +0000"}),
         "Nr 3: first.win - 1 - 2026-01-02 03:04:05 +0000\n"},
        {NSStringWithFormat("%@://%@%s%s%@%s%s", {"http", "example.org", ":", "8080", "/a", "#", "top"}),
         "http://example.org:8080/a#top"},
        {NSStringWithFormat("Status: HTTP/1.1 %d %@\n", {int64_t(404), "not found"}),
         "Status: HTTP/1.1 404 not found\n"},
        // A literal percent, an unknown sequence and a format ending in "%" stay as written.
        {NSStringWithFormat("100%% %x %", {}), "100% %x %"},
        // Missing arguments write nothing; extra ones are ignored; a null text reads "(null)".
        {NSStringWithFormat("[%@][%d]", {static_cast<const char*>(nullptr)}), "[(null)][]"},
        {NSStringWithFormat("%d", {-7, 9}), "-7"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.expected, test.formatted);
}
