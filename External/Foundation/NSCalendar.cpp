/*
 * Holds the calendar identifier strings and checks time zone names against the system's zone
 * database. A lookup that succeeds returns the name exactly as given; the zone's rules are not
 * loaded.
 */
#include "External/Foundation/NSCalendar.h"

#include "External/Platform/ConfinedPath.h"

#include <cstring>
#include <fstream>

const char* const NSGregorianCalendar = "gregorian";
const char* const NSBuddhistCalendar = "buddhist";
const char* const NSChineseCalendar = "chinese";
const char* const NSHebrewCalendar = "hebrew";
const char* const NSIslamicCalendar = "islamic";
const char* const NSIslamicCivilCalendar = "islamic-civil";
const char* const NSJapaneseCalendar = "japanese";
const char* const NSRepublicOfChinaCalendar = "roc";
const char* const NSPersianCalendar = "persian";
const char* const NSIndianCalendar = "indian";
const char* const NSISO8601Calendar = "iso8601";

const char* NSCalendarCurrentIdentifier()
{
    return NSGregorianCalendar;
}

std::optional<std::string> NSTimeZoneWithName(std::string_view name)
{
    // Answered without touching the disk, so these two names work even where no zone database is
    // installed.
    if (name == "UTC" || name == "GMT")
        return std::string(name);
    if (name.empty())
        return std::nullopt;
    // A zone name is a relative path in the zone database; ConfinePath keeps
    // "../" and absolute names from reading anything else.
    const std::optional<std::string> path = ConfinePath("/usr/share/zoneinfo", name);
    if (!path)
        return std::nullopt;
    std::ifstream file(*path, std::ios::binary);
    // The signature tells compiled zones from whatever else lies in the folder, such as plain-text
    // tables. A file shorter than four bytes fails the read and counts as no zone.
    char magic[4] = {};
    if (!file.read(magic, sizeof magic) || std::memcmp(magic, "TZif", 4) != 0)
        return std::nullopt;
    return std::string(name);
}
