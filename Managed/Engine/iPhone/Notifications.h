/*
 * Wraps the engine's notification records in managed classes whose properties forward straight to
 * typed call constants, with no values cached on the managed side. Control runs from a property
 * method to its constant in NotificationCalls and into the engine, which receives the managed
 * object and not the native pointer. A LocalNotification obtains its record in Ctor, before any
 * property is used, and both notification classes give theirs up in Finalize. Device is separate
 * and only forwards a file path.
 */
#pragma once

// The managed iOS notifications: a local notification the app schedules and a
// remote one it received, each a thin object over its native record (the first
// field). Fire dates cross as seconds since the platform's reference date,
// 2001-01-01 00:00:00 UTC.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"

namespace RovedEngine::iOS
{
// Calendar units, as bits (the repeat interval of a local notification).
enum class CalendarUnit : int32_t
{
    // Each unit is the next power of two, from 2 (bit 1) for Era to 2048 (bit 11) for Quarter; bit
    // 0 is not used. As a scoped enum with no operators defined here, combining units would need
    // explicit casts.
    Era = 2,
    Year = 4,
    Month = 8,
    Day = 16,
    Hour = 32,
    Minute = 64,
    Second = 128,
    Week = 256,
    Weekday = 512,
    WeekdayOrdinal = 1024,
    Quarter = 2048,
};
// A free function because an enum cannot have member functions, unlike the classes below, which
// declare Describe as a static member.
void Describe(ri2var::ClassBuilder<CalendarUnit>& c);

// The calendars a repeating notification can follow, by the engine's codes.
enum class CalendarIdentifier : int32_t
{
    // These are consecutive codes from 0 to 10, not bits, so they must not be combined. They cross
    // to the engine as they stand, which makes the numbers part of the contract.
    GregorianCalendar = 0,
    BuddhistCalendar = 1,
    ChineseCalendar = 2,
    HebrewCalendar = 3,
    IslamicCalendar = 4,
    IslamicCivilCalendar = 5,
    JapaneseCalendar = 6,
    RepublicOfChinaCalendar = 7,
    PersianCalendar = 8,
    IndianCalendar = 9,
    ISO8601Calendar = 10,
};
void Describe(ri2var::ClassBuilder<CalendarIdentifier>& c);

// Both classes are named by the call constants before they are defined, since their inline bodies
// need those constants to exist first.
struct LocalNotification;
struct RemoteNotification;

namespace NotificationCalls
{
using ri2var::InternalCall;
// Prefixes joined to the literals that follow them, giving names such as
// "RovedEngine.iOS.LocalNotification::Destroy()". Both are undefined at the end of the namespace.
#define ROVED_LN "RovedEngine.iOS.LocalNotification::"
#define ROVED_RN "RovedEngine.iOS.RemoteNotification::"
// Returns nothing and receives the object itself, so the engine has to attach the new record
// through that object.
inline constexpr InternalCall<ROVED_LN "InitWrapper()", void(LocalNotification*)> InitWrapper;
inline constexpr InternalCall<ROVED_LN "GetFireDate()", double(LocalNotification*)> GetFireDate;
inline constexpr InternalCall<ROVED_LN "SetFireDate(System.Double)", void(LocalNotification*, double)> SetFireDate;
inline constexpr InternalCall<ROVED_LN "get_timeZone()", System::String*(LocalNotification*)> get_timeZone;
inline constexpr InternalCall<ROVED_LN "set_timeZone(System.String)", void(LocalNotification*, System::String*)>
    set_timeZone;
inline constexpr InternalCall<ROVED_LN "get_repeatInterval()", CalendarUnit(LocalNotification*)> get_repeatInterval;
// The parameter is spelled with the enum's full managed name, which has to agree with the
// namespace and name given in its Describe.
inline constexpr InternalCall<ROVED_LN "set_repeatInterval(RovedEngine.iOS.CalendarUnit)",
                              void(LocalNotification*, CalendarUnit)>
    set_repeatInterval;
inline constexpr InternalCall<ROVED_LN "get_repeatCalendar()", CalendarIdentifier(LocalNotification*)>
    get_repeatCalendar;
inline constexpr InternalCall<ROVED_LN "set_repeatCalendar(RovedEngine.iOS.CalendarIdentifier)",
                              void(LocalNotification*, CalendarIdentifier)>
    set_repeatCalendar;
inline constexpr InternalCall<ROVED_LN "get_alertBody()", System::String*(LocalNotification*)> get_alertBody;
inline constexpr InternalCall<ROVED_LN "set_alertBody(System.String)", void(LocalNotification*, System::String*)>
    set_alertBody;
inline constexpr InternalCall<ROVED_LN "get_alertAction()", System::String*(LocalNotification*)> get_alertAction;
inline constexpr InternalCall<ROVED_LN "set_alertAction(System.String)", void(LocalNotification*, System::String*)>
    set_alertAction;
inline constexpr InternalCall<ROVED_LN "get_hasAction()", bool(LocalNotification*)> get_hasAction;
inline constexpr InternalCall<ROVED_LN "set_hasAction(System.Boolean)", void(LocalNotification*, bool)> set_hasAction;
inline constexpr InternalCall<ROVED_LN "get_alertLaunchImage()", System::String*(LocalNotification*)>
    get_alertLaunchImage;
inline constexpr InternalCall<ROVED_LN "set_alertLaunchImage(System.String)", void(LocalNotification*, System::String*)>
    set_alertLaunchImage;
inline constexpr InternalCall<ROVED_LN "get_applicationIconBadgeNumber()", int32_t(LocalNotification*)>
    get_applicationIconBadgeNumber;
inline constexpr InternalCall<ROVED_LN "set_applicationIconBadgeNumber(System.Int32)",
                              void(LocalNotification*, int32_t)>
    set_applicationIconBadgeNumber;
inline constexpr InternalCall<ROVED_LN "get_soundName()", System::String*(LocalNotification*)> get_soundName;
inline constexpr InternalCall<ROVED_LN "set_soundName(System.String)", void(LocalNotification*, System::String*)>
    set_soundName;
// The one LocalNotification call without an object parameter, because the managed method is
// static.
inline constexpr InternalCall<ROVED_LN "get_defaultSoundName()", System::String*()> get_defaultSoundName;
inline constexpr InternalCall<ROVED_LN "get_userInfo()", System::Object*(LocalNotification*)> get_userInfo;
// The managed parameter is an IDictionary, but the C++ type is a plain Object pointer, so the
// compiler will not catch a caller that passes some other kind of object.
inline constexpr InternalCall<ROVED_LN "set_userInfo(System.Collections.IDictionary)",
                              void(LocalNotification*, System::Object*)>
    set_userInfo;
inline constexpr InternalCall<ROVED_LN "Destroy()", void(LocalNotification*)> Destroy;

// The remote_ prefix is needed because both classes have methods such as get_alertBody, and one
// namespace cannot hold two variables of the same name.
inline constexpr InternalCall<ROVED_RN "get_alertBody()", System::String*(RemoteNotification*)> remote_get_alertBody;
inline constexpr InternalCall<ROVED_RN "get_hasAction()", bool(RemoteNotification*)> remote_get_hasAction;
inline constexpr InternalCall<ROVED_RN "get_applicationIconBadgeNumber()", int32_t(RemoteNotification*)>
    remote_get_applicationIconBadgeNumber;
inline constexpr InternalCall<ROVED_RN "get_soundName()", System::String*(RemoteNotification*)> remote_get_soundName;
inline constexpr InternalCall<ROVED_RN "get_userInfo()", System::Object*(RemoteNotification*)> remote_get_userInfo;
inline constexpr InternalCall<ROVED_RN "Destroy()", void(RemoteNotification*)> remote_Destroy;
#undef ROVED_LN
#undef ROVED_RN
} // namespace NotificationCalls

// Adds only one instance field to its base. The notification's content stays in the native record,
// so a property read reflects what the engine holds at that moment.
struct LocalNotification : System::Object
{
    // Its place as the first field is part of the layout shared with the engine, so new fields
    // must not go in front of it. No code in this class assigns it directly.
    void* m_Ptr;

    // The ticks of 2001-01-01 00:00:00 UTC, the platform's reference date, taken
    // from that date-time value when the class is set up.
    static int64_t s_ReferenceDateTicks;

    // Must run before any property is used, because the property calls work on the record that
    // InitWrapper sets up.
    void Ctor() { NotificationCalls::InitWrapper(this); }
    void Finalize();
    // Read as an unspecified-kind value holding the universal time.
    System::DateTime get_fireDate();
    // Taken in universal time (an unspecified kind counts as local).
    void set_fireDate(System::DateTime value);
    // The time zone crosses as a string, with no conversion or check on this side.
    System::String* get_timeZone() { return NotificationCalls::get_timeZone(this); }
    void set_timeZone(System::String* value) { NotificationCalls::set_timeZone(this, value); }
    CalendarUnit get_repeatInterval() { return NotificationCalls::get_repeatInterval(this); }
    void set_repeatInterval(CalendarUnit value) { NotificationCalls::set_repeatInterval(this, value); }
    CalendarIdentifier get_repeatCalendar() { return NotificationCalls::get_repeatCalendar(this); }
    void set_repeatCalendar(CalendarIdentifier value) { NotificationCalls::set_repeatCalendar(this, value); }
    System::String* get_alertBody() { return NotificationCalls::get_alertBody(this); }
    void set_alertBody(System::String* value) { NotificationCalls::set_alertBody(this, value); }
    System::String* get_alertAction() { return NotificationCalls::get_alertAction(this); }
    void set_alertAction(System::String* value) { NotificationCalls::set_alertAction(this, value); }
    bool get_hasAction() { return NotificationCalls::get_hasAction(this); }
    void set_hasAction(bool value) { NotificationCalls::set_hasAction(this, value); }
    System::String* get_alertLaunchImage() { return NotificationCalls::get_alertLaunchImage(this); }
    void set_alertLaunchImage(System::String* value) { NotificationCalls::set_alertLaunchImage(this, value); }
    int32_t get_applicationIconBadgeNumber() { return NotificationCalls::get_applicationIconBadgeNumber(this); }
    // The value is passed on as given, with no range check, so zero and negative numbers reach the
    // engine too.
    void set_applicationIconBadgeNumber(int32_t value)
    {
        NotificationCalls::set_applicationIconBadgeNumber(this, value);
    }
    System::String* get_soundName() { return NotificationCalls::get_soundName(this); }
    void set_soundName(System::String* value) { NotificationCalls::set_soundName(this, value); }
    // Can be called without creating a notification, and so without creating a native record.
    static System::String* get_defaultSoundName() { return NotificationCalls::get_defaultSoundName(); }
    System::Object* get_userInfo() { return NotificationCalls::get_userInfo(this); }
    // Hands the object over without checking that it is a dictionary, although the managed
    // signature asks for one.
    void set_userInfo(System::Object* value) { NotificationCalls::set_userInfo(this, value); }

    static void Describe(ri2var::ClassBuilder<LocalNotification>& c);
};

// A received notification; nothing in the player creates one.
struct RemoteNotification : System::Object
{
    // Left untouched by Ctor, so the record has to be put in place from outside this class.
    void* m_Ptr;

    // Empty, unlike LocalNotification's: it asks the engine for no record, since the content comes
    // from a notification that has already arrived.
    void Ctor() {}
    // Still needed despite the empty Ctor, because the record attached to the object has to be
    // given up through remote_Destroy.
    void Finalize();
    System::String* get_alertBody() { return NotificationCalls::remote_get_alertBody(this); }
    bool get_hasAction() { return NotificationCalls::remote_get_hasAction(this); }
    int32_t get_applicationIconBadgeNumber() { return NotificationCalls::remote_get_applicationIconBadgeNumber(this); }
    System::String* get_soundName() { return NotificationCalls::remote_get_soundName(this); }
    System::Object* get_userInfo() { return NotificationCalls::remote_get_userInfo(this); }

    static void Describe(ri2var::ClassBuilder<RemoteNotification>& c);
};

namespace DeviceCalls
{
// The full name is written out because the prefix macros above are already undefined here, and
// neither of them names Device.
inline constexpr ri2var::InternalCall<"RovedEngine.iOS.Device::SetNoBackupFlag(System.String)", void(System::String*)>
    SetNoBackupFlag;
} // namespace DeviceCalls

// The device's file services: a file can be kept out of the device backup (the
// asset cache's files are downloads that can be fetched again).
struct Device : System::Object
{
    // Static and stateless: the path goes to the engine unchanged, with no test here for null or
    // for whether the file exists, and no result is reported back.
    static void SetNoBackupFlag(System::String* path) { DeviceCalls::SetNoBackupFlag(path); }
    static void Describe(ri2var::ClassBuilder<Device>& c);
};
} // namespace RovedEngine::iOS
