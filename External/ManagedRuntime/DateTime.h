#pragma once

// The class library's dates and times: System.DateTime (ticks of 100 ns since
// 0001-01-01 and a kind), System.TimeSpan, the day of the week and the one culture
// the system knows, the invariant one (its month and day names, "AM"/"PM", '/' and
// ':' separators). Formatting takes the standard one-letter formats and custom
// patterns; ParseExact reads a pattern strictly, Parse the forms the invariant
// culture writes and the ISO ones. Out-of-range fields raise
// ArgumentOutOfRangeException, text that does not read FormatException, as the
// class library does.

#include "External/ManagedRuntime/Declare.h"

#include <cstdint>

namespace System
{
enum class DayOfWeek : int32_t
{
    Sunday = 0,
    Monday = 1,
    Tuesday = 2,
    Wednesday = 3,
    Thursday = 4,
    Friday = 5,
    Saturday = 6,
};
void Describe(ri2var::ClassBuilder<DayOfWeek>& c);

enum class DateTimeKind : int32_t
{
    Unspecified = 0,
    Utc = 1,
    Local = 2,
};
void Describe(ri2var::ClassBuilder<DateTimeKind>& c);

namespace Globalization
{
// The culture a format or parse is asked for: this system formats and parses in
// the invariant culture whichever one is given.
struct CultureInfo : Object
{
    String* _name;

    String* get_Name() { return _name; }
    static CultureInfo* get_InvariantCulture();
    // The invariant culture: the system keeps no other.
    static CultureInfo* get_CurrentCulture();
    static void Describe(ri2var::ClassBuilder<CultureInfo>& c);
};
} // namespace Globalization

struct TimeSpan
{
    int64_t _ticks;

    static constexpr int64_t kTicksPerMillisecond = 10'000;
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    static constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
    static constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;

    void Ctor(int64_t ticks) { _ticks = ticks; }
    void Ctor(int32_t hours, int32_t minutes, int32_t seconds);
    void Ctor(int32_t days, int32_t hours, int32_t minutes, int32_t seconds);
    static TimeSpan FromTicks(int64_t ticks) { return TimeSpan{ticks}; }
    // Rounded to the nearest millisecond, as the class library does; beyond the
    // range OverflowException, NaN ArgumentException.
    static TimeSpan FromDays(double value);
    static TimeSpan FromHours(double value);
    static TimeSpan FromMinutes(double value);
    static TimeSpan FromSeconds(double value);
    static TimeSpan FromMilliseconds(double value);

    int64_t get_Ticks() const { return _ticks; }
    int32_t get_Days() const { return int32_t(_ticks / kTicksPerDay); }
    int32_t get_Hours() const { return int32_t(_ticks / kTicksPerHour % 24); }
    int32_t get_Minutes() const { return int32_t(_ticks / kTicksPerMinute % 60); }
    int32_t get_Seconds() const { return int32_t(_ticks / kTicksPerSecond % 60); }
    int32_t get_Milliseconds() const { return int32_t(_ticks / kTicksPerMillisecond % 1000); }
    double get_TotalDays() const { return double(_ticks) / double(kTicksPerDay); }
    double get_TotalHours() const { return double(_ticks) / double(kTicksPerHour); }
    double get_TotalMinutes() const { return double(_ticks) / double(kTicksPerMinute); }
    double get_TotalSeconds() const { return double(_ticks) / double(kTicksPerSecond); }
    double get_TotalMilliseconds() const { return double(_ticks) / double(kTicksPerMillisecond); }

    TimeSpan Add(TimeSpan other) const;
    TimeSpan Subtract(TimeSpan other) const;
    TimeSpan Negate() const;
    TimeSpan Duration() const { return _ticks < 0 ? Negate() : *this; }
    int32_t CompareTo(TimeSpan other) const { return _ticks < other._ticks ? -1 : _ticks > other._ticks ? 1 : 0; }
    // "[-][d.]hh:mm:ss[.fffffff]"
    String* ToString() const;

    static TimeSpan op_Addition(TimeSpan a, TimeSpan b) { return a.Add(b); }
    static TimeSpan op_Subtraction(TimeSpan a, TimeSpan b) { return a.Subtract(b); }
    static TimeSpan op_UnaryNegation(TimeSpan a) { return a.Negate(); }
    static bool op_Equality(TimeSpan a, TimeSpan b) { return a._ticks == b._ticks; }
    static bool op_Inequality(TimeSpan a, TimeSpan b) { return a._ticks != b._ticks; }
    static bool op_LessThan(TimeSpan a, TimeSpan b) { return a._ticks < b._ticks; }
    static bool op_GreaterThan(TimeSpan a, TimeSpan b) { return a._ticks > b._ticks; }
    static bool op_LessThanOrEqual(TimeSpan a, TimeSpan b) { return a._ticks <= b._ticks; }
    static bool op_GreaterThanOrEqual(TimeSpan a, TimeSpan b) { return a._ticks >= b._ticks; }

    static void Describe(ri2var::ClassBuilder<TimeSpan>& c);
};

// Ticks of 100 ns since 0001-01-01 and the kind in the top two bits, as the class
// library keeps them.
struct DateTime
{
    uint64_t dateData;

    static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999; // 9999-12-31 23:59:59.9999999
    static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

    // The checked constructors: ticks within 0001-01-01 to 9999-12-31, year
    // 1-9999, month 1-12, day within the month, hour below 24, minute and second
    // below 60, millisecond below 1000.
    void Ctor(int64_t ticks);
    void Ctor(int64_t ticks, DateTimeKind kind);
    void Ctor(int32_t year, int32_t month, int32_t day);
    void Ctor(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
    void Ctor(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
              DateTimeKind kind);
    void Ctor(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
              int32_t millisecond);

    int64_t get_Ticks() const { return int64_t(dateData & 0x3FFFFFFFFFFFFFFFull); }
    // A date of kind Unspecified (the kind bits zero).
    static DateTime FromTicks(int64_t ticks) { return DateTime{uint64_t(ticks) & 0x3FFFFFFFFFFFFFFFull}; }
    static DateTime FromTicksUtc(int64_t ticks) { return DateTime{FromTicks(ticks).dateData | (1ull << 62)}; }
    // The local time and the universal time, moved by the host clock's offset.
    static DateTime get_Now();
    static DateTime get_UtcNow();
    // Now's date at midnight.
    static DateTime get_Today();
    static DateTime get_MinValue() { return FromTicks(0); }
    static DateTime get_MaxValue() { return FromTicks(kMaxTicks); }
    // 100-nanosecond intervals since 1601-01-01, of a date in universal time.
    int64_t ToFileTimeUtc() const { return get_Ticks() - 504'911'232'000'000'000; }
    // 0 unspecified, 1 universal, 2 local.
    int32_t get_Kind() const { return int32_t(dateData >> 62) == 0 ? 0 : int32_t(dateData >> 62) == 1 ? 1 : 2; }
    // The same moment in universal time: a local date moves by the zone's offset
    // at that moment; an unspecified one counts as local, as the class library does.
    DateTime ToUniversalTime() const;

    int32_t get_Year() const;
    int32_t get_Month() const;
    int32_t get_Day() const;
    int32_t get_Hour() const { return int32_t(get_Ticks() / TimeSpan::kTicksPerHour % 24); }
    int32_t get_Minute() const { return int32_t(get_Ticks() / TimeSpan::kTicksPerMinute % 60); }
    int32_t get_Second() const { return int32_t(get_Ticks() / TimeSpan::kTicksPerSecond % 60); }
    int32_t get_Millisecond() const { return int32_t(get_Ticks() / TimeSpan::kTicksPerMillisecond % 1000); }
    DayOfWeek get_DayOfWeek() const { return DayOfWeek((get_Ticks() / TimeSpan::kTicksPerDay + 1) % 7); }
    int32_t get_DayOfYear() const;
    // The same day at midnight, the kind kept.
    DateTime get_Date() const;
    TimeSpan get_TimeOfDay() const { return TimeSpan{get_Ticks() % TimeSpan::kTicksPerDay}; }

    static bool IsLeapYear(int32_t year);
    static int32_t DaysInMonth(int32_t year, int32_t month);

    // Results outside 0001-01-01 to 9999-12-31 raise ArgumentOutOfRangeException;
    // the kind is kept. Fractional amounts round to the nearest millisecond.
    DateTime AddTicks(int64_t value) const;
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddMinutes(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;
    // Calendar months with year carry, the day clamped to the target month's length.
    DateTime AddMonths(int32_t months) const;
    DateTime AddYears(int32_t years) const;
    DateTime Add(TimeSpan value) const { return AddTicks(value._ticks); }
    DateTime Subtract(TimeSpan value) const { return AddTicks(-value._ticks); }
    TimeSpan Subtract(DateTime other) const { return TimeSpan{get_Ticks() - other.get_Ticks()}; }
    int32_t CompareTo(DateTime other) const;

    // The general format ("G", "MM/dd/yyyy HH:mm:ss"), a standard one-letter format
    // or a custom pattern; an unknown standard letter raises FormatException.
    String* ToString() const;
    String* ToString(String* format) const;
    String* ToString(String* format, Globalization::CultureInfo* provider) const;

    // The text read exactly by the pattern (or standard format); anything else,
    // a date that does not exist among them, raises FormatException.
    static DateTime ParseExact(String* text, String* format, Globalization::CultureInfo* provider);
    static bool TryParseExact(String* text, String* format, Globalization::CultureInfo* provider,
                              DateTime& result);
    // The invariant culture's date and time forms ("MM/dd/yyyy[ HH:mm[:ss]]", with
    // "AM"/"PM" allowed), the ISO ones ("yyyy-MM-dd[ HH:mm[:ss[.f...]]]", "T" or a
    // space between, "yyyy/MM/dd ..."), or a time alone (today's date); white
    // space around allowed. Anything else raises FormatException.
    static DateTime Parse(String* text);
    // Every culture reads the invariant forms above.
    static DateTime Parse(String* text, Globalization::CultureInfo* /*provider*/) { return Parse(text); }
    static bool TryParse(String* text, DateTime& result);

    static TimeSpan op_Subtraction(DateTime a, DateTime b) { return a.Subtract(b); }
    static DateTime op_Subtraction(DateTime a, TimeSpan b) { return a.Subtract(b); }
    static DateTime op_Addition(DateTime a, TimeSpan b) { return a.Add(b); }
    static bool op_Equality(DateTime a, DateTime b) { return a.get_Ticks() == b.get_Ticks(); }
    static bool op_Inequality(DateTime a, DateTime b) { return a.get_Ticks() != b.get_Ticks(); }
    static bool op_LessThan(DateTime a, DateTime b) { return a.get_Ticks() < b.get_Ticks(); }
    static bool op_GreaterThan(DateTime a, DateTime b) { return a.get_Ticks() > b.get_Ticks(); }
    static bool op_LessThanOrEqual(DateTime a, DateTime b) { return a.get_Ticks() <= b.get_Ticks(); }
    static bool op_GreaterThanOrEqual(DateTime a, DateTime b) { return a.get_Ticks() >= b.get_Ticks(); }

    static void Describe(ri2var::ClassBuilder<DateTime>& c);
};

// The host's clock as scripts see it: Now and UtcNow move by this many ticks
// from the system's clock (the player's --now sets it; 0 by default). Any thread.
void SetHostClockOffset(int64_t ticks);
int64_t GetHostClockOffset();
// The local wall-clock reading of the system's clock now, without the offset.
DateTime SystemLocalNow();
} // namespace System
