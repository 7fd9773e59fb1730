#pragma once

// The native side of the managed local and remote notifications: a wrapper
// around the platform's local notification whose members read and write it
// directly, the record parsed from a push payload, the conversions of their
// user information between platform and managed values, and the notifications
// the app controller hands over. Main thread only.

#include "External/UIKit/UILocalNotification.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---- User information ----

// Dictionaries and lists nested deeper than this (the user information itself
// is level 1) are refused: payloads come from outside, and each level is a
// native stack frame.
constexpr int kMaxUserInfoDepth = 32;

// A new managed Hashtable of the dictionary: dictionaries become Hashtables,
// arrays ArrayLists, text strings, data ArrayLists of boxed bytes, dates
// DateTimes, numbers boxed Boolean, Double, Single, Int32 or Int64 by their type
// code; null values are left out. Nesting beyond kMaxUserInfoDepth raises
// RovedException "Invalid key/value type.".
ScriptingObjectPtr UserInfoToManaged(const PropertyDictionary& userInfo);
// A managed dictionary back to the platform's: text keys only; lists whose
// first item is a byte become data (every item must be one), other lists
// arrays, DateTimes dates in universal time, Int32, Int64, Single, Double and
// Boolean numbers of their kind; null values are left out. Any other key or
// value, or nesting beyond kMaxUserInfoDepth, raises RovedException
// "Invalid key/value type.".
PropertyDictionary UserInfoFromManaged(ScriptingObjectPtr dictionary);

// ---- Calendars ----

// The managed calendar code (0-10) of a calendar identifier; 0 for one outside the table.
int32_t CalendarCodeForIdentifier(std::string_view identifier);
// The identifier of a code; null for a code outside 0-10.
const char* CalendarIdentifierForCode(int32_t code);

// ---- Local notifications ----

// What a managed LocalNotification holds (its first field points at it). Text
// getters answer new managed strings, null for an absent value; text setters
// take null as absent. A wrapper without a notification answers 0, false or
// null and ignores every setter.
class LocalNotificationWrapper
{
public:
    // InitWrapper: a wrapper around a new notification.
    static LocalNotificationWrapper* Create();
    // Destroy: frees the wrapper and clears the managed object's pointer; a
    // cleared pointer is left alone.
    static void Destroy(LocalNotificationWrapper*& wrapper);

    explicit LocalNotificationWrapper(std::unique_ptr<UILocalNotification> notification)
        : m_Notification(std::move(notification))
    {
    }
    UILocalNotification* Notification() const { return m_Notification.get(); }

    // Seconds since 2001-01-01 00:00 UTC; 0 without a date.
    double GetFireDate() const;
    void SetFireDate(double secondsSinceReferenceDate);
    ScriptingStringPtr GetTimeZone() const;
    // Null clears the zone; a name the system does not know clears it too.
    void SetTimeZone(ScriptingStringPtr name);
    uint32_t GetRepeatInterval() const;
    void SetRepeatInterval(uint32_t units);
    // The notification's calendar, or the current one when it has none.
    int32_t GetRepeatCalendar() const;
    // Codes outside the table are ignored.
    void SetRepeatCalendar(int32_t code);
    ScriptingStringPtr GetAlertBody() const;
    void SetAlertBody(ScriptingStringPtr text);
    ScriptingStringPtr GetAlertAction() const;
    void SetAlertAction(ScriptingStringPtr text);
    bool GetHasAction() const;
    void SetHasAction(bool hasAction);
    ScriptingStringPtr GetAlertLaunchImage() const;
    void SetAlertLaunchImage(ScriptingStringPtr text);
    int32_t GetApplicationIconBadgeNumber() const;
    void SetApplicationIconBadgeNumber(int32_t number);
    ScriptingStringPtr GetSoundName() const;
    void SetSoundName(ScriptingStringPtr text);
    static ScriptingStringPtr GetDefaultSoundName();
    // A new Hashtable, or null without user information.
    ScriptingObjectPtr GetUserInfo() const;
    // Converts first: on a refused value nothing is stored.
    void SetUserInfo(ScriptingObjectPtr dictionary);

private:
    std::unique_ptr<UILocalNotification> m_Notification;
};

// ---- Remote notifications ----

// A push payload as the managed RemoteNotification reads it.
struct RemoteNotificationRecord
{
    std::string alertBody;
    bool hasAction = true;
    int32_t badge = 0;
    std::string soundName;
    std::optional<PropertyDictionary> userInfo;

    ScriptingStringPtr GetAlertBody() const;
    bool GetHasAction() const { return hasAction; }
    int32_t GetApplicationIconBadgeNumber() const { return badge; }
    ScriptingStringPtr GetSoundName() const;
    ScriptingObjectPtr GetUserInfo() const;
    // Destroy: frees the record and clears the managed object's pointer.
    static void Destroy(RemoteNotificationRecord*& record);
};

// "aps" supplies the alert ("alert" as text, or a dictionary with "body" and
// "show-view"), "badge" and "sound"; every other top-level entry goes to the
// user information unchanged. Values of the wrong kind are left at their defaults.
RemoteNotificationRecord ParseRemoteNotificationPayload(const PropertyDictionary& payload);

// ---- Hand-over from the app controller ----

// A copy of the notification, kept for the process.
void StoreReceivedLocalNotification(const UILocalNotification& notification);
// The payload parsed into a record, kept for the process.
void StoreReceivedRemoteNotification(const PropertyDictionary& payload);
const std::vector<std::unique_ptr<LocalNotificationWrapper>>& GetReceivedLocalNotifications();
const std::vector<std::unique_ptr<RemoteNotificationRecord>>& GetReceivedRemoteNotifications();
void ClearReceivedNotifications();

// The internal calls of the managed LocalNotification and RemoteNotification.
void RegisterNotificationInternalCalls();
