#pragma once

#include "External/Foundation/PropertyValue.h"

#include <cstdint>
#include <optional>
#include <string>

// A notification the app schedules for itself, or the one the system hands the
// app when it fires. This platform keeps the properties and schedules nothing.
// Absent values stand for the platform's nil. Copies are independent.
struct UILocalNotification
{
    // Seconds since the reference date (NSCalendar.h).
    std::optional<double> fireDate;
    std::optional<std::string> timeZone;
    // Calendar unit bits.
    uint32_t repeatInterval = 0;
    // A calendar identifier (NSCalendar.h).
    std::optional<std::string> repeatCalendar;
    std::optional<std::string> alertBody;
    std::optional<std::string> alertAction;
    bool hasAction = true;
    std::optional<std::string> alertLaunchImage;
    int64_t applicationIconBadgeNumber = 0;
    std::optional<std::string> soundName;
    std::optional<PropertyDictionary> userInfo;
};

// The sound name that asks for the system's default sound.
extern const char* const UILocalNotificationDefaultSoundName;
