// System.DateTime and TimeSpan as the class library gives them in the invariant
// culture: checked constructors, calendar arithmetic, patterns, exact and general
// parsing, and the host clock's offset.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/Text.h"
#include "Tests/External/ManagedRuntime/TestClasses.h"
#include "Tests/Support/ManagedTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using System::DateTime;
using System::TimeSpan;

namespace
{
class DateTimeTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RuntimeTests::EnsureRuntime(); }
    // The offset outlives the test that sets it; left in place it would shift the clock for
    // whatever runs next.
    void TearDown() override { System::SetHostClockOffset(0); }

    // Goes through the checked constructor, so a field out of range raises from here; the range
    // cases depend on that.
    static DateTime Make(int32_t y, int32_t mo, int32_t d, int32_t h = 0, int32_t mi = 0, int32_t s = 0)
    {
        DateTime date{};
        date.Ctor(y, mo, d, h, mi, s);
        return date;
    }
    static std::string Text(const DateTime& date, const char* format)
    {
        // A null format stays a null managed string, which ToString takes as a request for the
        // default pattern.
        return ri2var::StringToUTF8(date.ToString(format == nullptr ? nullptr : ri2var::StringNew(format)));
    }
    // Matches the full class name exactly, so a derived exception class does not count. The result
    // is false when the call returns normally or raises another managed exception; other C++
    // exceptions pass through.
    template <typename F> static bool Raises(const char* exceptionClass, F&& call)
    {
        try
        {
            call();
        }
        catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
        {
            return ri2var::ClassGetFullName(ri2var::ObjectGetClass(wrapper.GetException())) == exceptionClass;
        }
        return false;
    }
};
} // namespace

TEST_F(DateTimeTest, ConstructorsCheckEveryFieldAndTheMonthsLength)
{
    EXPECT_EQ(Make(1970, 1, 1).get_Ticks(), DateTime::kUnixEpochTicks);
    // January's 31 days plus 29 make 60.
    EXPECT_EQ(Make(2016, 2, 29).get_DayOfYear(), 60);
    struct Case
    {
        int32_t y, mo, d, h, mi, s;
    };
    // Each row has a single field out of range. 2015-02-29 and 2016-04-31 would pass a plain 1 to
    // 31 check and fail only on the length of their month; hour 24, minute 60 and second 60 are
    // the first values past their limits.
    for (const Case& c : {Case{0, 1, 1, 0, 0, 0}, Case{10000, 1, 1, 0, 0, 0}, Case{2016, 13, 1, 0, 0, 0},
                          Case{2015, 2, 29, 0, 0, 0}, Case{2016, 4, 31, 0, 0, 0}, Case{2016, 1, 1, 24, 0, 0},
                          Case{2016, 1, 1, 0, 60, 0}, Case{2016, 1, 1, 0, 0, 60}})
        EXPECT_TRUE(Raises("System.ArgumentOutOfRangeException", [&] { Make(c.y, c.mo, c.d, c.h, c.mi, c.s); }))
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
    // The cast selects the constructor from ticks; -1 lies just before the first instant of year
    // 1.
    EXPECT_TRUE(Raises("System.ArgumentOutOfRangeException", [] { DateTime{}.Ctor(int64_t(-1)); }));
}

TEST_F(DateTimeTest, FieldsWeekdaysAndMonthArithmeticFollowTheCalendar)
{
    const DateTime halloween = Make(2016, 10, 31, 9, 5, 30);
    EXPECT_EQ(halloween.get_Year(), 2016);
    EXPECT_EQ(halloween.get_Month(), 10);
    EXPECT_EQ(halloween.get_Day(), 31);
    EXPECT_EQ(halloween.get_Hour(), 9);
    EXPECT_EQ(halloween.get_Minute(), 5);
    EXPECT_EQ(halloween.get_Second(), 30);
    EXPECT_EQ(halloween.get_DayOfWeek(), System::DayOfWeek::Monday);
    EXPECT_EQ(Make(2016, 10, 1).get_DayOfWeek(), System::DayOfWeek::Saturday);
    // The calendar's first day is a Monday, which pins the start of the weekday count.
    EXPECT_EQ(Make(1, 1, 1).get_DayOfWeek(), System::DayOfWeek::Monday);

    struct Case
    {
        DateTime from;
        int32_t months;
        DateTime to;
    };
    // A day missing in the target month is clamped to its last day: January 31 plus one month is
    // February 28 in 2017 and February 29 in 2016. Minus 13 months from January 2016 crosses two
    // year ends, to December 2014. Adding 0 months keeps the time of day.
    const Case cases[] = {{Make(2016, 12, 15), 1, Make(2017, 1, 15)}, {Make(2017, 1, 31), 1, Make(2017, 2, 28)},
                          {Make(2016, 1, 31), 1, Make(2016, 2, 29)},  {Make(2016, 3, 31), -1, Make(2016, 2, 29)},
                          {Make(2016, 1, 10), -13, Make(2014, 12, 10)}, {Make(2016, 10, 31, 9, 5), 0, Make(2016, 10, 31, 9, 5)}};
    for (const Case& c : cases)
        EXPECT_EQ(c.from.AddMonths(c.months).get_Ticks(), c.to.get_Ticks()) << Text(c.from, "s") << " + " << c.months;
    EXPECT_EQ(Make(2016, 10, 31).AddMonths(1).AddDays(-1).get_Day(), 29) << "the last day of November, less one";
    // Both results would leave the range of years 1 to 9999, one at each end.
    EXPECT_TRUE(Raises("System.ArgumentOutOfRangeException", [] { Make(9999, 12, 1).AddMonths(1); }));
    EXPECT_TRUE(Raises("System.ArgumentOutOfRangeException", [] { Make(1, 1, 1).AddSeconds(-1); }));

    const TimeSpan between = DateTime::op_Subtraction(Make(1970, 1, 1), Make(1969, 12, 31, 23, 59, 59));
    EXPECT_EQ(between.get_TotalSeconds(), 1.0);
    // A tick is 100 ns, so 2.5 seconds are 2.5 * 10,000,000 ticks.
    EXPECT_EQ(TimeSpan::FromSeconds(2.5).get_Ticks(), 25'000'000);
    // 93784.5 seconds are 86400 (1 day) + 7200 (2 hours) + 180 (3 minutes) + 4.5. The sign is
    // written once in front, and the fraction has seven digits, one tick being the last.
    EXPECT_EQ(ri2var::StringToUTF8(TimeSpan::FromSeconds(-93784.5).ToString()), "-1.02:03:04.5000000");
    EXPECT_EQ(Make(2016, 10, 31, 9, 5).get_Date().get_Ticks(), Make(2016, 10, 31).get_Ticks());
}

TEST_F(DateTimeTest, PatternsAndStandardFormatsWriteTheInvariantCulture)
{
    const DateTime date = Make(2016, 10, 31, 9, 5, 7);
    struct Case
    {
        const char* format;
        const char* text;
    };
    // A single letter is a standard format, so "d" gives the whole short date; the percent sign in
    // "%d" makes it a custom pattern with just the day. Quoted text and a character after a
    // backslash are copied as they are, which keeps the h in "09h" from being read as an hour.
    const Case cases[] = {
        {"yyyy-MM-dd HH:mm", "2016-10-31 09:05"},
        {"yyyy", "2016"},
        {"MM", "10"},
        {"%d", "31"},
        {"d MMM yy, dddd", "31 Oct 16, Monday"},
        {"h:mm tt", "9:05 AM"},
        {"'at' HH\\h mm", "at 09h 05"},
        {nullptr, "10/31/2016 09:05:07"},
        {"d", "10/31/2016"},
        {"t", "09:05"},
        {"s", "2016-10-31T09:05:07"},
        {"D", "Monday, 31 October 2016"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(date, c.format), c.text) << (c.format != nullptr ? c.format : "(none)");
    EXPECT_EQ(Text(Make(2016, 10, 31, 15, 0, 0), "hh tt"), "03 PM");
    EXPECT_TRUE(Raises("System.FormatException", [&] { Text(date, "Q"); }));
    // The quote is never closed, so the pattern itself is malformed whatever the date.
    EXPECT_TRUE(Raises("System.FormatException", [&] { Text(date, "yyyy 'open"); }));
}

TEST_F(DateTimeTest, ParseExactReadsThePatternStrictlyAndParseTheGeneralForms)
{
    auto exact = [](const char* text, const char* pattern)
    {
        return DateTime::ParseExact(ri2var::StringNew(text), ri2var::StringNew(pattern),
                                    System::Globalization::CultureInfo::get_InvariantCulture());
    };
    EXPECT_EQ(exact("2016-10-31 09:05", "yyyy-MM-dd HH:mm").get_Ticks(), Make(2016, 10, 31, 9, 5).get_Ticks());
    EXPECT_EQ(exact("31 Oct 2016", "d MMM yyyy").get_Ticks(), Make(2016, 10, 31).get_Ticks());
    EXPECT_EQ(exact("1:30 PM", "h:mm tt").get_Hour(), 13);
    // In order: one hour digit where HH wants two, a trailing blank, a day February lacks, a
    // missing time, no text, and no date at all.
    for (const char* bad : {"2016-10-31 9:05", "2016-10-31 09:05 ", "2016-02-30 09:05", "2016-10-31", "", "junk"})
        EXPECT_TRUE(Raises("System.FormatException", [&] { exact(bad, "yyyy-MM-dd HH:mm"); })) << bad;

    struct Case
    {
        const char* text;
        DateTime date;
    };
    // The general parser allows what the exact one refuses: blanks around the text, a T before the
    // time, single digits and slashes. An afternoon marker adds 12 hours, so 9:05:07 PM is
    // 21:05:07.
    const Case cases[] = {
        {"2016-10-31 09:05", Make(2016, 10, 31, 9, 5)},     {"  2016-10-31T09:05:07 ", Make(2016, 10, 31, 9, 5, 7)},
        {"2016-10-31", Make(2016, 10, 31)},                 {"10/31/2016 09:05:07", Make(2016, 10, 31, 9, 5, 7)},
        {"10/31/2016 9:05:07 PM", Make(2016, 10, 31, 21, 5, 7)}, {"2016/1/2 3:04", Make(2016, 1, 2, 3, 4)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateTime::Parse(ri2var::StringNew(c.text)).get_Ticks(), c.date.get_Ticks()) << c.text;
    // With slashes and the year last, the month comes first, so 31/10/2016 asks for month 31.
    for (const char* bad : {"31/10/2016", "2016-13-01", "tomorrow", "2016-10-31 25:00", ""})
        EXPECT_TRUE(Raises("System.FormatException", [&] { DateTime::Parse(ri2var::StringNew(bad)); })) << bad;

    // What a label of the display pattern shows, read back by the general parser.
    const DateTime written = Make(2016, 11, 2, 23, 59);
    // The pattern drops seconds; the round trip is exact only because this date has none.
    EXPECT_EQ(DateTime::Parse(written.ToString(ri2var::StringNew("yyyy-MM-dd HH:mm"))).get_Ticks(), written.get_Ticks());
}

TEST_F(DateTimeTest, TheHostClockOffsetMovesNowAndTodayAndIntegersParseWholly)
{
    const DateTime wanted = Make(2016, 10, 31, 9, 5);
    // The offset is the distance from the real local time to the wanted one, so Now starts at
    // 09:05 and runs on from there.
    System::SetHostClockOffset(wanted.get_Ticks() - System::SystemLocalNow().get_Ticks());
    const DateTime now = DateTime::get_Now();
    // The time passed since the offset was set makes Now slightly later than wanted, never
    // earlier; five seconds leave room for a slow machine.
    EXPECT_LT(now.Subtract(wanted).get_TotalSeconds(), 5.0);
    EXPECT_GE(now.Subtract(wanted).get_TotalSeconds(), 0.0);
    EXPECT_EQ(DateTime::get_Today().get_Ticks(), Make(2016, 10, 31).get_Ticks());
    // DateTimeKind.Local has the value 2.
    EXPECT_EQ(now.get_Kind(), 2);

    // Blanks around the number and a leading sign are accepted, while any other character left
    // over, as in "12x", is a format error.
    EXPECT_EQ(System::Int64::Parse(ri2var::StringNew(" -1477904700 ")), -1477904700);
    EXPECT_EQ(System::Int64::Parse(ri2var::StringNew("9223372036854775807")), INT64_MAX);
    EXPECT_TRUE(Raises("System.FormatException", [] { System::Int64::Parse(ri2var::StringNew("12x")); }));
    // One more than INT64_MAX: the digits are well formed, so the error is overflow and not
    // format.
    EXPECT_TRUE(Raises("System.OverflowException", [] { System::Int64::Parse(ri2var::StringNew("9223372036854775808")); }));
    EXPECT_TRUE(Raises("System.OverflowException", [] { System::Int32::Parse(ri2var::StringNew("2147483648")); }));
    // The lowest value must parse although its magnitude, 2147483648, was refused as a positive
    // number just above.
    EXPECT_EQ(System::Int32::Parse(ri2var::StringNew("-2147483648")), INT32_MIN);
}
