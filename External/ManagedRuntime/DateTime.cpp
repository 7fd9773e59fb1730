/*
 * Implements dates, durations and a fixed culture on 64-bit tick counts. A DateTime holds its
 * ticks in the low 62 bits and its kind in the top two; year, month and day are computed from the
 * ticks on request, and arithmetic goes through WithKindOf, which checks the range and keeps the
 * kind. Formatting and parsing share one pattern language: FindPattern resolves the format, Format
 * writes by it, and ReadByPattern collects fields that FieldsToDate validates and turns into
 * ticks. The process-wide host clock offset shifts the current time that get_Now and get_UtcNow
 * report.
 */
#include "External/ManagedRuntime/DateTime.h"

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/IO.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <sys/time.h>

namespace System
{
using namespace ri2var;

namespace
{
// ---- Civil dates ----
//
// Day numbers since 0001-01-01 (day 0), reckoned in 400-year eras of the
// proleptic Gregorian calendar from 0000-03-01.

constexpr int64_t kDaysFrom0000March1To0001January1 = 306;

// Counts the year from March, so that the leap day falls at its end and month lengths follow one
// formula. 2000-03-01 gives era 5, day of era 0, and 5 * 146097 - 306 = 730179. Valid years start
// at 1, so the year stays at or above 0 after the step below and plain division is enough.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    year -= month <= 2 ? 1 : 0;
    const int64_t era = year / 400;
    const int64_t yearOfEra = year - era * 400;
    // The days before a month, counted from March, are (153 * m + 2) / 5, since five months in a
    // row from March have 153 days. January is m = 10: 1532 / 5 = 306.
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + dayOfEra - kDaysFrom0000March1To0001January1;
}

struct CivilDate
{
    int32_t year, month, day;
};

// The inverse of DaysFromCivil, for day numbers of 0 or more. Day 0 becomes 306: era 0, year of
// era 0, month 10 from March, day 1, which is January of year 1 after the carry at the end.
CivilDate CivilFromDays(int64_t days)
{
    days += kDaysFrom0000March1To0001January1;
    const int64_t era = days / 146'097;
    const int64_t dayOfEra = days - era * 146'097;
    // Takes out the leap days before dividing by 365. Day 1460 is the leap day that ends the
    // fourth year: 1460 - 1 = 1459 gives year 3, where a plain division would give 4.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1'460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    // January and February were counted with the year before, so they get 1 added back.
    return CivilDate{int32_t(yearOfEra + era * 400 + (month <= 2 ? 1 : 0)), int32_t(month), int32_t(day)};
}

CivilDate CivilOf(const DateTime& date)
{
    return CivilFromDays(date.get_Ticks() / TimeSpan::kTicksPerDay);
}

[[noreturn]] void RaiseUnrepresentable(const char* parameter)
{
    RaiseArgumentOutOfRange(parameter);
}

// The ticks of a valid civil date and time, or -1.
int64_t TicksOf(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                int32_t millisecond)
{
    // The order matters: DaysInMonth raises on a bad month or year, so both must be checked before
    // it is called for this function to report -1 instead of raising.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DateTime::DaysInMonth(year, month))
        return -1;
    if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 || millisecond < 0 ||
        millisecond >= 1000)
        return -1;
    return DaysFromCivil(year, month, day) * TimeSpan::kTicksPerDay + hour * TimeSpan::kTicksPerHour +
           minute * TimeSpan::kTicksPerMinute + second * TimeSpan::kTicksPerSecond +
           millisecond * TimeSpan::kTicksPerMillisecond;
}

// Utc sets bit 62 and Local sets bit 63; other kinds leave both clear. The result can be combined
// by OR with a tick count, which stays below bit 62.
uint64_t KindBits(DateTimeKind kind)
{
    return uint64_t(kind == DateTimeKind::Utc ? 1 : kind == DateTimeKind::Local ? 2 : 0) << 62;
}

// Range check shared by the date arithmetic. The mask takes only the top two bits of the source,
// so a UTC date stays UTC after an addition.
DateTime WithKindOf(const DateTime& source, int64_t ticks)
{
    if (ticks < 0 || ticks > DateTime::kMaxTicks)
        RaiseArgumentOutOfRange("value");
    return DateTime{uint64_t(ticks) | (source.dateData & ~0x3FFFFFFFFFFFFFFFull)};
}

// A double number of a unit as ticks, rounded to the millisecond as the class
// library does; NaN and overflow refused.
int64_t ScaledTicks(double value, int64_t ticksPerUnit)
{
    // Has to come first: comparisons with NaN are false, so it would pass the range test below and
    // reach the integer conversion.
    if (std::isnan(value))
        Throw<ArgumentException>("TimeSpan does not accept floating point Not-a-Number values.");
    // Adding half a unit away from zero and then truncating rounds to the nearest millisecond: 1.5
    // seconds gives 1500.5, then 1500 ms, while 0.0004 seconds gives 0.9, then 0.
    const double milliseconds = value * double(ticksPerUnit / TimeSpan::kTicksPerMillisecond) + (value >= 0 ? 0.5 : -0.5);
    // The limit is the largest 64-bit integer divided by 10000, so the multiplication by the ticks
    // of a millisecond cannot overflow.
    if (milliseconds > 922'337'203'685'477.0 || milliseconds < -922'337'203'685'477.0)
        Throw<OverflowException>("TimeSpan overflowed because the duration is too long.");
    return int64_t(milliseconds) * TimeSpan::kTicksPerMillisecond;
}

// ---- The invariant culture's names ----

constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
// Same order as the full names; Format indexes both with month - 1, and ReadField adds the 1 back.
constexpr const char* kMonthAbbreviations[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Starts with Sunday because Format uses the numeric value of get_DayOfWeek as the index.
constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kDayAbbreviations[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The custom pattern of a standard one-letter format; null for an unknown letter.
const char* StandardPattern(char16_t letter)
{
    switch (letter)
    {
    case u'd':
        return "MM/dd/yyyy";
    case u'D':
        return "dddd, dd MMMM yyyy";
    case u'f':
        return "dddd, dd MMMM yyyy HH:mm";
    case u'F':
        return "dddd, dd MMMM yyyy HH:mm:ss";
    case u'g':
        return "MM/dd/yyyy HH:mm";
    case u'G':
        return "MM/dd/yyyy HH:mm:ss";
    case u'm':
    case u'M':
        return "MMMM dd";
    case u'o':
    case u'O':
        return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
    case u'r':
    case u'R':
        // The quotes keep GMT from being read as pattern letters. The date is written as it
        // stands, without conversion to UTC; the same goes for the Z of the u format.
        return "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
    case u's':
        return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
    case u't':
        return "HH:mm";
    case u'T':
        return "HH:mm:ss";
    case u'u':
        return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
    case u'y':
    case u'Y':
        return "yyyy MMMM";
    default:
        return nullptr;
    }
}

// Converts character by character, which is right for the ASCII names, patterns and digits passed
// to it.
std::u16string Widen(const char* text)
{
    std::u16string wide;
    for (; *text != '\0'; ++text)
        wide.push_back(char16_t(*text));
    return wide;
}

// A null or empty format is "G"; one letter is a standard format; longer ones
// are custom patterns. False for an unknown standard letter.
bool FindPattern(String* format, std::u16string& pattern)
{
    std::u16string_view text = format != nullptr ? std::u16string_view(format->Chars(), size_t(format->get_Length()))
                                                 : std::u16string_view();
    if (text.size() > 1)
    {
        pattern = std::u16string(text);
        return true;
    }
    // An empty format stands for G here, so callers that must refuse an empty format, such as
    // TryParseExact, test for it beforehand.
    const char* standard = StandardPattern(text.empty() ? u'G' : text[0]);
    if (standard != nullptr)
        pattern = Widen(standard);
    return standard != nullptr;
}

// The raising form of FindPattern. It rejects unknown standard letters only; custom patterns pass
// unchecked.
std::u16string PatternOf(String* format)
{
    std::u16string pattern;
    if (!FindPattern(format, pattern))
        Throw<FormatException>("Input string was not in a correct format.");
    return pattern;
}

// Length of the run of equal characters starting at the given position, at least 1. The caller
// guarantees that the position lies inside the pattern.
size_t RepeatCount(std::u16string_view pattern, size_t at)
{
    size_t count = 1;
    while (at + count < pattern.size() && pattern[at + count] == pattern[at])
        ++count;
    return count;
}

// Pads with zeros up to the given width but does not cut longer numbers: 7 with width 2 gives 07,
// and 2005 with width 3 stays 2005.
void AppendNumber(std::u16string& out, int64_t value, size_t digits)
{
    char text[32];
    std::snprintf(text, sizeof text, "%0*lld", int(digits), static_cast<long long>(value));
    out += Widen(text);
}

// A quoted literal from just after its opening quote to just after its closing
// one; an unclosed quote raises FormatException.
std::u16string QuotedLiteral(std::u16string_view pattern, size_t& at)
{
    const char16_t quote = pattern[at++];
    std::u16string literal;
    while (at < pattern.size() && pattern[at] != quote)
    {
        // A backslash takes the next character literally, so a quote can stand inside a literal.
        // QuotesClose follows the same rule and has to stay in step with this loop.
        if (pattern[at] == u'\\' && at + 1 < pattern.size())
            ++at;
        literal.push_back(pattern[at++]);
    }
    if (at >= pattern.size())
        Throw<FormatException>(quote == u'"' ? "Cannot find a matching quote character for the character '\"'."
                                             : "Cannot find a matching quote character for the character '''.");
    ++at;
    return literal;
}

std::u16string Format(const DateTime& date, std::u16string_view pattern)
{
    const CivilDate civil = CivilOf(date);
    std::u16string out;
    // The step is left to the body because the tokens differ in length: runs advance by count at
    // the bottom, while quotes, backslash and percent set the position themselves and continue
    // past that.
    for (size_t at = 0; at < pattern.size();)
    {
        const char16_t c = pattern[at];
        const size_t count = RepeatCount(pattern, at);
        switch (c)
        {
        case u'y':
            // For the year 2005, y gives 5, yy gives 05, yyy gives 2005 and yyyyy gives 02005.
            AppendNumber(out, count <= 2 ? civil.year % 100 : civil.year, count == 1 ? 1 : count);
            break;
        case u'M':
            if (count >= 4)
                out += Widen(kMonthNames[civil.month - 1]);
            else if (count == 3)
                out += Widen(kMonthAbbreviations[civil.month - 1]);
            else
                AppendNumber(out, civil.month, count);
            break;
        case u'd':
            if (count >= 4)
                out += Widen(kDayNames[int32_t(date.get_DayOfWeek())]);
            else if (count == 3)
                out += Widen(kDayAbbreviations[int32_t(date.get_DayOfWeek())]);
            else
                AppendNumber(out, civil.day, count);
            break;
        case u'H':
            // Longer runs of hour, minute and second letters still give two digits.
            AppendNumber(out, date.get_Hour(), std::min<size_t>(count, 2));
            break;
        case u'h':
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            AppendNumber(out, date.get_Hour() % 12 == 0 ? 12 : date.get_Hour() % 12, std::min<size_t>(count, 2));
            break;
        case u'm':
            AppendNumber(out, date.get_Minute(), std::min<size_t>(count, 2));
            break;
        case u's':
            AppendNumber(out, date.get_Second(), std::min<size_t>(count, 2));
            break;
        case u'f':
        case u'F':
        {
            if (count > 7)
                Throw<FormatException>("Input string was not in a correct format.");
            // Ticks within the second, seven digits when padded. Dropping digits truncates and
            // does not round: 1234567 with fff gives 123.
            int64_t fraction = date.get_Ticks() % TimeSpan::kTicksPerSecond;
            for (size_t drop = count; drop < 7; ++drop)
                fraction /= 10;
            std::u16string digits;
            AppendNumber(digits, fraction, count);
            // F leaves out trailing zeros, down to an empty string for a whole second.
            if (c == u'F')
                while (!digits.empty() && digits.back() == u'0')
                    digits.pop_back();
            out += digits;
            break;
        }
        case u't':
            out += date.get_Hour() < 12 ? (count == 1 ? u"A" : u"AM") : (count == 1 ? u"P" : u"PM");
            break;
        case u'K':
            out += date.get_Kind() == 1 ? u"Z" : u"";
            break;
        case u'\'':
        case u'"':
            // QuotedLiteral moves the position past the closing quote itself, so adding count as
            // well would skip pattern text.
            out += QuotedLiteral(pattern, at);
            continue;
        case u'\\':
            if (at + 1 < pattern.size())
                out.push_back(pattern[at + 1]);
            // A backslash at the very end writes nothing, and the position then passes the
            // pattern's size, which ends the loop.
            at += 2;
            continue;
        case u'%':
            // A custom specifier standing alone.
            at += 1;
            continue;
        default:
            out.append(count, c);
            break;
        }
        at += count;
    }
    return out;
}

// ---- Reading by a pattern ----

struct ParsedFields
{
    // Fields that the pattern does not mention keep these defaults, so a pattern with only a time
    // gives a moment on 0001-01-01. TryParse puts in today's date for its time forms.
    int32_t year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int64_t fractionTicks = 0;
    // Stays -1 when no AM or PM was read, which lets FieldsToDate tell a missing marker from AM.
    int32_t meridiem = -1; // 0 AM, 1 PM
    bool hourOfTwelve = false;
    bool utc = false;
};

// Cursor over the text being parsed. Its reading methods advance only on success and leave the
// position alone on failure. It holds a view, so the text has to outlive it.
class PatternReader
{
public:
    explicit PatternReader(std::u16string_view text) : m_Text(text) {}

    // Greedy: takes up to most digits and fails with fewer than least. With 1 and 2 as limits, 123
    // yields 12 and leaves the 3 for the next part of the pattern.
    bool Digits(size_t least, size_t most, int32_t& value)
    {
        size_t read = 0;
        int64_t number = 0;
        while (read < most && m_At + read < m_Text.size() && m_Text[m_At + read] >= u'0' &&
               m_Text[m_At + read] <= u'9')
        {
            number = number * 10 + (m_Text[m_At + read] - u'0');
            ++read;
        }
        if (read < least)
            return false;
        m_At += read;
        value = int32_t(number);
        return true;
    }
    // One of the names (ASCII case ignored); its index.
    bool Name(const char* const* names, size_t count, int32_t& index)
    {
        for (size_t i = 0; i < count; ++i)
        {
            const std::string_view name = names[i];
            if (m_At + name.size() > m_Text.size())
                continue;
            bool same = true;
            for (size_t k = 0; k < name.size() && same; ++k)
            {
                const char16_t a = m_Text[m_At + k];
                // The test for ASCII comes first because tolower is defined only for values that
                // fit an unsigned char.
                same = a < 128 && std::tolower(int(a)) == std::tolower(int(name[k]));
            }
            if (same)
            {
                m_At += name.size();
                index = int32_t(i);
                return true;
            }
        }
        return false;
    }
    bool Literal(std::u16string_view literal)
    {
        // Near the end of the text substr returns a shorter piece, which then compares unequal, so
        // no separate length check is needed. The position never exceeds the text's size, which
        // substr would answer with an exception.
        if (m_Text.substr(m_At, literal.size()) != literal)
            return false;
        m_At += literal.size();
        return true;
    }
    // Distinguishes a full match from one that leaves text over; ReadByPattern asks it last.
    bool AtEnd() const { return m_At == m_Text.size(); }

private:
    std::u16string_view m_Text;
    size_t m_At = 0;
};

// Reads the text for one run of a pattern letter into its field. Values are checked for digits and
// length only; FieldsToDate decides whether they form a real date.
bool ReadField(PatternReader& reader, char16_t c, size_t count, ParsedFields& fields)
{
    int32_t index = 0;
    switch (c)
    {
    case u'y':
        if (count <= 2)
        {
            int32_t twoDigits = 0;
            if (!reader.Digits(count, 2, twoDigits))
                return false;
            // The invariant culture's two-digit year window ends at 2029.
            fields.year = twoDigits + (twoDigits <= 29 ? 2000 : 1900);
            return true;
        }
        // yyyy takes exactly four digits, while yyy takes three or four.
        return reader.Digits(count, std::max<size_t>(count, 4), fields.year);
    case u'M':
        // The comma expression stores the month and then yields true, so the assignment happens
        // only after a name has matched. The index is 0-based, hence the 1 added.
        if (count >= 4)
            return reader.Name(kMonthNames, 12, index) && (fields.month = index + 1, true);
        if (count == 3)
            return reader.Name(kMonthAbbreviations, 12, index) && (fields.month = index + 1, true);
        return reader.Digits(count, 2, fields.month);
    case u'd':
        if (count >= 4)
            return reader.Name(kDayNames, 7, index);
        if (count == 3)
            return reader.Name(kDayAbbreviations, 7, index);
        return reader.Digits(count, 2, fields.day);
    case u'H':
        return reader.Digits(std::min<size_t>(count, 2), 2, fields.hour);
    case u'h':
        // Remembered so that FieldsToDate applies the 1 to 12 range even when the text has no AM
        // or PM.
        fields.hourOfTwelve = true;
        return reader.Digits(std::min<size_t>(count, 2), 2, fields.hour);
    case u'm':
        return reader.Digits(std::min<size_t>(count, 2), 2, fields.minute);
    case u's':
        return reader.Digits(std::min<size_t>(count, 2), 2, fields.second);
    case u'f':
    case u'F':
    {
        int32_t digits = 0;
        if (count > 7 || !reader.Digits(c == u'f' ? count : 0, count, digits))
            return false;
        int64_t ticks = digits;
        for (size_t scale = count; scale < 7; ++scale)
            ticks *= 10;
        fields.fractionTicks = ticks;
        return true;
    }
    case u't':
    {
        static const char* const kLong[] = {"AM", "PM"};
        static const char* const kShort[] = {"A", "P"};
        return reader.Name(count == 1 ? kShort : kLong, 2, fields.meridiem);
    }
    case u'K':
        // The Z is optional: without it the date stays without a kind. Other zone text is not
        // consumed here and makes the match fail later on.
        fields.utc = reader.Literal(u"Z");
        return true;
    default:
        return false;
    }
}

// Every quoted literal of the pattern ends: a reader never raises.
bool QuotesClose(std::u16string_view pattern)
{
    // An escaped character outside quotes is skipped as well, so a backslash before a quote does
    // not open a literal.
    for (size_t at = 0; at < pattern.size(); ++at)
    {
        if (pattern[at] == u'\\')
            ++at;
        else if (pattern[at] == u'\'' || pattern[at] == u'"')
        {
            const char16_t quote = pattern[at];
            for (++at; at < pattern.size() && pattern[at] != quote; ++at)
                if (pattern[at] == u'\\')
                    ++at;
            if (at >= pattern.size())
                return false;
        }
    }
    return true;
}

bool IsSpecifier(char16_t c)
{
    // Must list exactly the letters that ReadField handles: one missing here would be matched as
    // literal text, and an extra one would make the match fail.
    return std::u16string_view(u"yMdHhmsfFtK").find(c) != std::u16string_view::npos;
}

// Walks pattern and text side by side and stops at the first mismatch. The fields may be partly
// filled when it returns false, so callers use fresh ones for each attempt. The caller also
// ensures that quotes in the pattern are closed.
bool ReadByPattern(std::u16string_view text, std::u16string_view pattern, ParsedFields& fields)
{
    PatternReader reader(text);
    for (size_t at = 0; at < pattern.size();)
    {
        const char16_t c = pattern[at];
        if (c == u'\'' || c == u'"')
        {
            if (!reader.Literal(QuotedLiteral(pattern, at)))
                return false;
            continue;
        }
        if (c == u'\\' || c == u'%')
        {
            // An escaped character must appear in the text as it is; a backslash with nothing
            // after it matches no text. A percent sign is stepped over.
            if (c == u'\\' && (at + 1 >= pattern.size() || !reader.Literal(pattern.substr(at + 1, 1))))
                return false;
            at += c == u'\\' ? 2 : 1;
            continue;
        }
        const size_t count = RepeatCount(pattern, at);
        if (IsSpecifier(c))
        {
            if (!ReadField(reader, c, count, fields))
                return false;
        }
        else if (!reader.Literal(pattern.substr(at, count)))
            return false;
        at += count;
    }
    // Leftover text is a mismatch. This is what allows short forms such as H:m to be tried on
    // longer text without accepting only its beginning.
    return reader.AtEnd();
}

// Writes the result only on success, so the caller's default survives a failure.
bool FieldsToDate(const ParsedFields& fields, DateTime& result)
{
    int32_t hour = fields.hour;
    if (fields.meridiem >= 0 || fields.hourOfTwelve)
    {
        if (hour < 1 || hour > 12)
            return false;
        // 12 AM becomes 0, 12 PM becomes 12 and 1 PM becomes 13. Without a marker a twelve-hour
        // reading counts as morning.
        hour = hour % 12 + (fields.meridiem == 1 ? 12 : 0);
    }
    // Returns -1 for impossible dates such as 30 February, which turns into false here instead of
    // an exception.
    const int64_t ticks = TicksOf(fields.year, fields.month, fields.day, hour, fields.minute, fields.second, 0);
    if (ticks < 0)
        return false;
    result = DateTime{uint64_t(ticks + fields.fractionTicks) | (fields.utc ? 1ull << 62 : 0)};
    return true;
}

// Strips spaces and tabs only. The view points into the managed string, which has to stay alive
// while it is used.
std::u16string_view Trimmed(String* text)
{
    std::u16string_view view(text->Chars(), size_t(text->get_Length()));
    while (!view.empty() && (view.front() == u' ' || view.front() == u'\t'))
        view.remove_prefix(1);
    while (!view.empty() && (view.back() == u' ' || view.back() == u'\t'))
        view.remove_suffix(1);
    return view;
}

[[noreturn]] void RaiseNotADate()
{
    Throw<FormatException>("String was not recognized as a valid DateTime.");
}

// The forms the general parser reads, date first.
constexpr const char16_t* kGeneralForms[] = {
    u"yyyy-M-d H:m:s.FFFFFFFK", u"yyyy-M-d'T'H:m:s.FFFFFFFK", u"yyyy-M-d H:m:sK", u"yyyy-M-d'T'H:m:sK",
    u"yyyy-M-d H:m", u"yyyy-M-d'T'H:m", u"yyyy-M-d", u"yyyy/M/d H:m:s", u"yyyy/M/d H:m", u"yyyy/M/d",
    u"M/d/yyyy H:m:s", u"M/d/yyyy h:m:s tt", u"M/d/yyyy H:m", u"M/d/yyyy h:m tt", u"M/d/yyyy",
    u"dddd, d MMMM yyyy H:m:s", u"dddd, d MMMM yyyy H:m", u"dddd, d MMMM yyyy", u"d MMMM yyyy", u"MMMM d, yyyy",
};
// Tried after the date forms. For 3:30 PM the H:m form stops with text left over, and h:m tt then
// reads it as 15:30.
constexpr const char16_t* kTimeForms[] = {u"H:m:s", u"H:m", u"h:m:s tt", u"h:m tt"};

// Added to the clock readings, in ticks. It is atomic because the setter and the clock readers may
// run on different threads.
std::atomic<int64_t> gHostClockOffset{0};
} // namespace

// ---- Host clock ----

void SetHostClockOffset(int64_t ticks)
{
    // Relaxed order is enough because the offset is a value on its own and no other data is
    // published along with it.
    gHostClockOffset.store(ticks, std::memory_order_relaxed);
}

int64_t GetHostClockOffset()
{
    return gHostClockOffset.load(std::memory_order_relaxed);
}

// The unshifted local time: the host offset is not applied here but in get_Now. Microseconds are
// multiplied by 1000 to pass nanoseconds.
DateTime SystemLocalNow()
{
    struct timeval now;
    ::gettimeofday(&now, nullptr);
    return LocalDateTimeFromUnix(int64_t(now.tv_sec), int64_t(now.tv_usec) * 1000);
}

// ---- CultureInfo ----

namespace Globalization
{
CultureInfo* CultureInfo::get_InvariantCulture()
{
    // The initializer of a function-local static runs once, even when several threads arrive
    // together, so callers share one culture object.
    static CultureInfo* invariant = [] {
        static auto* keep = NewArray<Object*>(1); // static storage: seen by the collector
        auto* culture = New<CultureInfo>();
        culture->_name = StringNew("");
        keep->Data()[0] = culture;
        return culture;
    }();
    return invariant;
}

CultureInfo* CultureInfo::get_CurrentCulture()
{
    // The current culture is the invariant one, so results do not depend on the device's locale.
    return get_InvariantCulture();
}

void CultureInfo::Describe(ClassBuilder<CultureInfo>& c)
{
    using Self = CultureInfo;
    c.Name("System.Globalization", "CultureInfo")
        .RI2VAR_FIELD(_name, kFieldPrivate)
        .RI2VAR_METHOD(get_Name)
        .RI2VAR_METHOD(get_InvariantCulture)
        .RI2VAR_METHOD(get_CurrentCulture);
}
} // namespace Globalization

// ---- TimeSpan ----

void TimeSpan::Ctor(int32_t hours, int32_t minutes, int32_t seconds)
{
    Ctor(0, hours, minutes, seconds);
}

void TimeSpan::Ctor(int32_t days, int32_t hours, int32_t minutes, int32_t seconds)
{
    // Widening before the multiplications matters: 30000 days in seconds already exceed 32 bits.
    // Parts may be negative or beyond their usual range, as only the total is checked.
    const int64_t totalSeconds = (int64_t(days) * 3600 * 24 + int64_t(hours) * 3600 + int64_t(minutes) * 60) + seconds;
    // Dividing the limits instead of multiplying the total finds an overflow without causing one.
    if (totalSeconds > INT64_MAX / kTicksPerSecond || totalSeconds < INT64_MIN / kTicksPerSecond)
        RaiseArgumentOutOfRange("seconds");
    _ticks = totalSeconds * kTicksPerSecond;
}

TimeSpan TimeSpan::FromDays(double value)
{
    return TimeSpan{ScaledTicks(value, kTicksPerDay)};
}

TimeSpan TimeSpan::FromHours(double value)
{
    return TimeSpan{ScaledTicks(value, kTicksPerHour)};
}

TimeSpan TimeSpan::FromMinutes(double value)
{
    return TimeSpan{ScaledTicks(value, kTicksPerMinute)};
}

TimeSpan TimeSpan::FromSeconds(double value)
{
    return TimeSpan{ScaledTicks(value, kTicksPerSecond)};
}

TimeSpan TimeSpan::FromMilliseconds(double value)
{
    return TimeSpan{ScaledTicks(value, kTicksPerMillisecond)};
}

TimeSpan TimeSpan::Add(TimeSpan other) const
{
    int64_t sum = 0;
    // The builtin reports signed overflow instead of running into undefined behaviour; Subtract
    // does the same.
    if (__builtin_add_overflow(_ticks, other._ticks, &sum))
        Throw<OverflowException>("TimeSpan overflowed because the duration is too long.");
    return TimeSpan{sum};
}

TimeSpan TimeSpan::Subtract(TimeSpan other) const
{
    int64_t difference = 0;
    if (__builtin_sub_overflow(_ticks, other._ticks, &difference))
        Throw<OverflowException>("TimeSpan overflowed because the duration is too long.");
    return TimeSpan{difference};
}

TimeSpan TimeSpan::Negate() const
{
    // The smallest 64-bit value has no positive counterpart, so negating it would overflow.
    if (_ticks == INT64_MIN)
        Throw<OverflowException>("Negating the minimum value of a twos complement number is invalid.");
    return TimeSpan{-_ticks};
}

// Writes an optional sign, days and fraction around hh:mm:ss. One and a half days give 1.12:00:00,
// and minus half a second gives -00:00:00.5000000.
String* TimeSpan::ToString() const
{
    // Negated as an unsigned number, so even the smallest tick count has a magnitude that can be
    // printed.
    const uint64_t magnitude = _ticks < 0 ? uint64_t(0) - uint64_t(_ticks) : uint64_t(_ticks);
    const uint64_t days = magnitude / uint64_t(kTicksPerDay);
    const uint64_t rest = magnitude % uint64_t(kTicksPerDay);
    char text[64];
    int length = std::snprintf(text, sizeof text, "%s", _ticks < 0 ? "-" : "");
    if (days != 0)
        length += std::snprintf(text + length, sizeof text - size_t(length), "%llu.", static_cast<unsigned long long>(days));
    length += std::snprintf(text + length, sizeof text - size_t(length), "%02llu:%02llu:%02llu",
                            static_cast<unsigned long long>(rest / uint64_t(kTicksPerHour)),
                            static_cast<unsigned long long>(rest / uint64_t(kTicksPerMinute) % 60),
                            static_cast<unsigned long long>(rest / uint64_t(kTicksPerSecond) % 60));
    // The fraction is padded to seven digits because it counts ticks; a whole number of seconds
    // has none.
    if (const uint64_t fraction = rest % uint64_t(kTicksPerSecond); fraction != 0)
        std::snprintf(text + length, sizeof text - size_t(length), ".%07llu", static_cast<unsigned long long>(fraction));
    return StringNew(text);
}

void TimeSpan::Describe(ClassBuilder<TimeSpan>& c)
{
    using Self = TimeSpan;
    c.Name("System", "TimeSpan")
        .Serializable()
        .RI2VAR_FIELD(_ticks, kFieldPrivate)
        .Constructor<Overload<Self, void(int64_t)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(int32_t, int32_t, int32_t)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(int32_t, int32_t, int32_t, int32_t)>(&Self::Ctor)>()
        .RI2VAR_METHOD(FromTicks)
        .RI2VAR_METHOD(FromDays)
        .RI2VAR_METHOD(FromHours)
        .RI2VAR_METHOD(FromMinutes)
        .RI2VAR_METHOD(FromSeconds)
        .RI2VAR_METHOD(FromMilliseconds)
        .RI2VAR_METHOD(get_Ticks)
        .RI2VAR_METHOD(get_Days)
        .RI2VAR_METHOD(get_Hours)
        .RI2VAR_METHOD(get_Minutes)
        .RI2VAR_METHOD(get_Seconds)
        .RI2VAR_METHOD(get_Milliseconds)
        .RI2VAR_METHOD(get_TotalDays)
        .RI2VAR_METHOD(get_TotalHours)
        .RI2VAR_METHOD(get_TotalMinutes)
        .RI2VAR_METHOD(get_TotalSeconds)
        .RI2VAR_METHOD(get_TotalMilliseconds)
        .RI2VAR_METHOD(Add)
        .RI2VAR_METHOD(Subtract)
        .RI2VAR_METHOD(Negate)
        .RI2VAR_METHOD(Duration)
        .RI2VAR_METHOD(CompareTo)
        .RI2VAR_METHOD(ToString)
        .RI2VAR_METHOD(op_Addition)
        .RI2VAR_METHOD(op_Subtraction)
        .RI2VAR_METHOD(op_UnaryNegation)
        .RI2VAR_METHOD(op_Equality)
        .RI2VAR_METHOD(op_Inequality)
        .RI2VAR_METHOD(op_LessThan)
        .RI2VAR_METHOD(op_GreaterThan)
        .RI2VAR_METHOD(op_LessThanOrEqual)
        .RI2VAR_METHOD(op_GreaterThanOrEqual);
}

// ---- DateTime ----

void DateTime::Ctor(int64_t ticks)
{
    if (ticks < 0 || ticks > kMaxTicks)
        RaiseArgumentOutOfRange("ticks");
    dateData = uint64_t(ticks);
}

void DateTime::Ctor(int64_t ticks, DateTimeKind kind)
{
    // Checks the range and stores the bare ticks with the kind bits clear, which is why a simple
    // OR can add the kind afterwards.
    Ctor(ticks);
    dateData |= KindBits(kind);
}

void DateTime::Ctor(int32_t year, int32_t month, int32_t day)
{
    // The last 0 is an integer, so overload resolution picks the millisecond constructor and not
    // the one that takes a DateTimeKind.
    Ctor(year, month, day, 0, 0, 0, 0);
}

void DateTime::Ctor(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    Ctor(year, month, day, hour, minute, second, 0);
}

void DateTime::Ctor(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                    DateTimeKind kind)
{
    Ctor(year, month, day, hour, minute, second, 0);
    dateData |= KindBits(kind);
}

// The other calendar constructors end up here. Checks run from year to millisecond, so with
// several bad arguments the exception names the first of them.
void DateTime::Ctor(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                    int32_t millisecond)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        RaiseUnrepresentable(year < 1 || year > 9999 ? "year" : "month");
    if (day < 1 || day > DaysInMonth(year, month))
        RaiseUnrepresentable("day");
    if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60)
        RaiseUnrepresentable(hour < 0 || hour >= 24 ? "hour" : minute < 0 || minute >= 60 ? "minute" : "second");
    if (millisecond < 0 || millisecond >= 1000)
        RaiseUnrepresentable("millisecond");
    // The arguments have passed the same checks that TicksOf makes, so it cannot return -1 here.
    dateData = uint64_t(TicksOf(year, month, day, hour, minute, second, millisecond));
}

DateTime DateTime::get_Now()
{
    const DateTime local = SystemLocalNow();
    // Takes the ticks without their kind bits before adding the offset, then marks the sum as
    // local.
    return DateTime{uint64_t(local.get_Ticks() + GetHostClockOffset()) | KindBits(DateTimeKind::Local)};
}

DateTime DateTime::get_UtcNow()
{
    struct timeval now;
    ::gettimeofday(&now, nullptr);
    // One microsecond is ten ticks. The Unix time is moved to the tick scale, which starts at
    // 0001-01-01, by adding the epoch's ticks.
    const int64_t ticks = kUnixEpochTicks + int64_t(now.tv_sec) * TimeSpan::kTicksPerSecond + int64_t(now.tv_usec) * 10;
    return FromTicksUtc(ticks + GetHostClockOffset());
}

DateTime DateTime::get_Today()
{
    return get_Now().get_Date();
}

DateTime DateTime::ToUniversalTime() const
{
    // Only dates already marked UTC are returned unchanged; dates without a kind are treated as
    // local time.
    if (get_Kind() == 1)
        return *this;
    // Reads the local clock time as if it were Unix seconds. That is off by the zone's offset,
    // which the two steps below work out.
    const int64_t localSeconds = (get_Ticks() - kUnixEpochTicks) / TimeSpan::kTicksPerSecond;
    // The zone's offset at the moment itself: guessed from the local reading, then
    // taken again at the universal moment that guess gives (right across a change).
    auto offsetAt = [](int64_t seconds)
    {
        time_t moment = time_t(seconds);
        struct tm local;
        // tm_gmtoff is the number of seconds east of UTC. If the conversion fails, the offset
        // counts as zero.
        return ::localtime_r(&moment, &local) != nullptr ? int64_t(local.tm_gmtoff) : 0;
    };
    // In a zone two hours ahead, 12:00 local first gives an offset of 2 hours, so the offset is
    // looked up again for 10:00 UTC and that one is subtracted.
    const int64_t offset = offsetAt(localSeconds - offsetAt(localSeconds));
    return FromTicksUtc(get_Ticks() - offset * TimeSpan::kTicksPerSecond);
}

int32_t DateTime::get_Year() const
{
    return CivilOf(*this).year;
}

int32_t DateTime::get_Month() const
{
    return CivilOf(*this).month;
}

int32_t DateTime::get_Day() const
{
    return CivilOf(*this).day;
}

int32_t DateTime::get_DayOfYear() const
{
    const int32_t year = get_Year();
    // The difference to 1 January is 0-based, hence the 1 added: 1 February is 31 + 1 = 32.
    return int32_t(get_Ticks() / TimeSpan::kTicksPerDay - DaysFromCivil(year, 1, 1)) + 1;
}

DateTime DateTime::get_Date() const
{
    // Removes the ticks since midnight and keeps the kind.
    return WithKindOf(*this, get_Ticks() - get_Ticks() % TimeSpan::kTicksPerDay);
}

bool DateTime::IsLeapYear(int32_t year)
{
    if (year < 1 || year > 9999)
        RaiseArgumentOutOfRange("year");
    // 2024 and 2000 are leap years; 1900 is not, being divisible by 100 but not by 400.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int32_t DateTime::DaysInMonth(int32_t year, int32_t month)
{
    if (month < 1 || month > 12)
        RaiseArgumentOutOfRange("month");
    static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The year is looked at for February only, so a year out of range raises there and goes
    // unnoticed for other months.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

DateTime DateTime::AddTicks(int64_t value) const
{
    int64_t ticks = 0;
    // Catches sums beyond 64 bits; WithKindOf then checks the narrower range of valid dates. Both
    // report the same parameter name. The other Add methods that take a double convert it with
    // ScaledTicks and come through here.
    if (__builtin_add_overflow(get_Ticks(), value, &ticks))
        RaiseArgumentOutOfRange("value");
    return WithKindOf(*this, ticks);
}

DateTime DateTime::AddMilliseconds(double value) const
{
    return AddTicks(ScaledTicks(value, TimeSpan::kTicksPerMillisecond));
}

DateTime DateTime::AddSeconds(double value) const
{
    return AddTicks(ScaledTicks(value, TimeSpan::kTicksPerSecond));
}

DateTime DateTime::AddMinutes(double value) const
{
    return AddTicks(ScaledTicks(value, TimeSpan::kTicksPerMinute));
}

DateTime DateTime::AddHours(double value) const
{
    return AddTicks(ScaledTicks(value, TimeSpan::kTicksPerHour));
}

DateTime DateTime::AddDays(double value) const
{
    return AddTicks(ScaledTicks(value, TimeSpan::kTicksPerDay));
}

DateTime DateTime::AddMonths(int32_t months) const
{
    if (months < -120'000 || months > 120'000)
        RaiseArgumentOutOfRange("months");
    const CivilDate civil = CivilOf(*this);
    // Counts months from year 0 so that year changes come out of the division. January 2024 plus
    // one month is 24289: year 2024, remainder 1, so February.
    const int64_t monthIndex = int64_t(civil.year) * 12 + (civil.month - 1) + months;
    const int64_t year = monthIndex / 12;
    const int32_t month = int32_t(monthIndex % 12) + 1;
    // Must come before DaysInMonth: a negative month index gives a year below 1 and possibly a
    // month below 1 as well, and is refused here.
    if (year < 1 || year > 9999)
        RaiseArgumentOutOfRange("months");
    // The day is cut to the length of the target month: 31 January 2024 plus one month is 29
    // February.
    const int32_t day = std::min(civil.day, DaysInMonth(int32_t(year), month));
    // The time of day is carried over unchanged.
    return WithKindOf(*this, DaysFromCivil(year, month, day) * TimeSpan::kTicksPerDay +
                                 get_Ticks() % TimeSpan::kTicksPerDay);
}

DateTime DateTime::AddYears(int32_t years) const
{
    if (years < -10'000 || years > 10'000)
        RaiseArgumentOutOfRange("years");
    // The limit of 10000 years matches the 120000 months that AddMonths accepts. 29 February plus
    // one year becomes 28 February.
    return AddMonths(years * 12);
}

// Compares the ticks alone, so two dates that differ only in kind count as equal and no zone
// conversion takes place.
int32_t DateTime::CompareTo(DateTime other) const
{
    return get_Ticks() < other.get_Ticks() ? -1 : get_Ticks() > other.get_Ticks() ? 1 : 0;
}

String* DateTime::ToString() const
{
    return ToString(nullptr, nullptr);
}

String* DateTime::ToString(String* format) const
{
    return ToString(format, nullptr);
}

// The culture is ignored: names and separators are the invariant ones. A null format gives the G
// pattern.
String* DateTime::ToString(String* format, Globalization::CultureInfo*) const
{
    const std::u16string text = Format(*this, PatternOf(format));
    return StringNewUTF16(text.data(), int32_t(text.size()));
}

bool DateTime::TryParseExact(String* text, String* format, Globalization::CultureInfo*, DateTime& result)
{
    // Set first, so the caller gets a defined value on the failure paths too.
    result = DateTime{0};
    // FindPattern would read an empty format as G, so it is refused here.
    if (text == nullptr || format == nullptr || format->get_Length() == 0)
        return false;
    std::u16string pattern;
    if (!FindPattern(format, pattern) || !QuotesClose(pattern))
        return false;
    ParsedFields fields;
    return ReadByPattern(std::u16string_view(text->Chars(), size_t(text->get_Length())), pattern, fields) &&
           FieldsToDate(fields, result);
}

DateTime DateTime::ParseExact(String* text, String* format, Globalization::CultureInfo* provider)
{
    if (text == nullptr)
        Throw<ArgumentNullException>("Value cannot be null.");
    if (format == nullptr)
        Throw<ArgumentNullException>("Value cannot be null.");
    if (format->get_Length() == 0)
        Throw<FormatException>("Format specifier was invalid.");
    PatternOf(format); // an unknown standard letter raises its own error
    // With the arguments and the standard letter checked, what can still fail is an unclosed quote
    // or text that does not match; both end in the not-a-date exception.
    DateTime result{};
    if (!TryParseExact(text, format, provider, result))
        RaiseNotADate();
    return result;
}

bool DateTime::TryParse(String* text, DateTime& result)
{
    result = DateTime{0};
    if (text == nullptr)
        return false;
    const std::u16string_view view = Trimmed(text);
    // The first form that matches the whole text and gives a valid date wins, so the order decides
    // between forms that could both fit.
    for (const char16_t* form : kGeneralForms)
    {
        // Declared inside the loop so that fields set by a failed form do not leak into the next.
        ParsedFields fields;
        if (ReadByPattern(view, form, fields) && FieldsToDate(fields, result))
            return true;
    }
    for (const char16_t* form : kTimeForms)
    {
        ParsedFields fields;
        // Text with only a time is placed on the current local date, the host clock offset
        // included. The result itself carries no local kind.
        const DateTime today = get_Today();
        fields.year = today.get_Year();
        fields.month = today.get_Month();
        fields.day = today.get_Day();
        if (ReadByPattern(view, form, fields) && FieldsToDate(fields, result))
            return true;
    }
    return false;
}

// The raising form of TryParse: null has its own exception, and unreadable text raises
// FormatException.
DateTime DateTime::Parse(String* text)
{
    if (text == nullptr)
        Throw<ArgumentNullException>("Value cannot be null.");
    DateTime result{};
    if (!TryParse(text, result))
        RaiseNotADate();
    return result;
}

// Subtract, ToString, Parse and op_Subtraction are registered with explicit signatures because a
// name alone does not tell their overloads apart.
void DateTime::Describe(ClassBuilder<DateTime>& c)
{
    using Self = DateTime;
    c.Name("System", "DateTime")
        .Serializable()
        .RI2VAR_FIELD(dateData, kFieldPrivate)
        .Constructor<Overload<Self, void(int64_t)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(int64_t, DateTimeKind)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(int32_t, int32_t, int32_t)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)>(&Self::Ctor)>()
        .Constructor<
            Overload<Self, void(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, DateTimeKind)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)>(&Self::Ctor)>()
        .RI2VAR_METHOD(get_Ticks)
        .RI2VAR_METHOD(get_Kind)
        .RI2VAR_METHOD(get_Now)
        .RI2VAR_METHOD(get_UtcNow)
        .RI2VAR_METHOD(get_Today)
        .RI2VAR_METHOD(get_MinValue)
        .RI2VAR_METHOD(get_MaxValue)
        .RI2VAR_METHOD(ToUniversalTime)
        .RI2VAR_METHOD(get_Year)
        .RI2VAR_METHOD(get_Month)
        .RI2VAR_METHOD(get_Day)
        .RI2VAR_METHOD(get_Hour)
        .RI2VAR_METHOD(get_Minute)
        .RI2VAR_METHOD(get_Second)
        .RI2VAR_METHOD(get_Millisecond)
        .RI2VAR_METHOD(get_DayOfWeek)
        .RI2VAR_METHOD(get_DayOfYear)
        .RI2VAR_METHOD(get_Date)
        .RI2VAR_METHOD(get_TimeOfDay)
        .RI2VAR_METHOD(IsLeapYear)
        .RI2VAR_METHOD(DaysInMonth)
        .RI2VAR_METHOD(AddTicks)
        .RI2VAR_METHOD(AddMilliseconds)
        .RI2VAR_METHOD(AddSeconds)
        .RI2VAR_METHOD(AddMinutes)
        .RI2VAR_METHOD(AddHours)
        .RI2VAR_METHOD(AddDays)
        .RI2VAR_METHOD(AddMonths)
        .RI2VAR_METHOD(AddYears)
        .RI2VAR_METHOD(Add)
        .RI2VAR_OVERLOAD(Subtract, TimeSpan(DateTime) const)
        .RI2VAR_OVERLOAD(Subtract, DateTime(TimeSpan) const)
        .RI2VAR_METHOD(CompareTo)
        .RI2VAR_OVERLOAD(ToString, String*() const)
        .RI2VAR_OVERLOAD(ToString, String*(String*) const)
        .RI2VAR_OVERLOAD(ToString, String*(String*, Globalization::CultureInfo*) const)
        .RI2VAR_METHOD(ParseExact)
        .RI2VAR_OVERLOAD(Parse, DateTime(String*))
        .RI2VAR_OVERLOAD(Parse, DateTime(String*, Globalization::CultureInfo*))
        .RI2VAR_OVERLOAD(op_Subtraction, TimeSpan(DateTime, DateTime))
        .RI2VAR_OVERLOAD(op_Subtraction, DateTime(DateTime, TimeSpan))
        .RI2VAR_METHOD(op_Addition)
        .RI2VAR_METHOD(op_Equality)
        .RI2VAR_METHOD(op_Inequality)
        .RI2VAR_METHOD(op_LessThan)
        .RI2VAR_METHOD(op_GreaterThan)
        .RI2VAR_METHOD(op_LessThanOrEqual)
        .RI2VAR_METHOD(op_GreaterThanOrEqual);
}

void Describe(ClassBuilder<DayOfWeek>& c)
{
    c.Name("System", "DayOfWeek");
}

void Describe(ClassBuilder<DateTimeKind>& c)
{
    c.Name("System", "DateTimeKind");
}
} // namespace System
