#pragma once

#include <optional>
#include <string>
#include <string_view>

// Calendar identifiers, time zones by name, and the platform's reference date.

// Identifiers of the platform's calendars.
extern const char* const NSGregorianCalendar;
extern const char* const NSBuddhistCalendar;
extern const char* const NSChineseCalendar;
extern const char* const NSHebrewCalendar;
extern const char* const NSIslamicCalendar;
extern const char* const NSIslamicCivilCalendar;
extern const char* const NSJapaneseCalendar;
extern const char* const NSRepublicOfChinaCalendar;
extern const char* const NSPersianCalendar;
extern const char* const NSIndianCalendar;
extern const char* const NSISO8601Calendar;

// The identifier of the user's current calendar: Gregorian on this platform.
const char* NSCalendarCurrentIdentifier();

// The name of the time zone made from a name, or nothing when the system knows
// no zone of that name ("UTC", "GMT" and the zones of the system's zone
// database, such as "Asia/Tokyo"; names cannot lead outside the database).
std::optional<std::string> NSTimeZoneWithName(std::string_view name);

// Seconds from the Unix epoch to the reference date, 2001-01-01 00:00 UTC.
constexpr double kNSTimeIntervalSince1970 = 978307200.0;
