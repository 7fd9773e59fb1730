// Internal calls of the managed local and remote notifications, forwarded to the
// records their first field points at.

#include "External/Platform/PlatformFolders.h"
#include "Managed/Engine/iPhone/Notifications.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHandleRecords.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/iPhone/Notifications.h"

namespace
{
namespace iOS = RovedEngine::iOS;

// Only the pointer's type changes here. The handle record templates take a ScriptingObjectPtr,
// while the calls receive the typed managed class.
ScriptingObjectPtr NotificationHolder(void* managed)
{
    return reinterpret_cast<ScriptingObjectPtr>(managed);
}

// The result is a reference to the record the managed object holds, so the calls below use it
// without a null test and must not free it.
LocalNotificationWrapper& LocalRecord(iOS::LocalNotification* self)
{
    return GetHandleRecordOrRaise<LocalNotificationWrapper>(NotificationHolder(self));
}

// Const because scripts only read a remote notification: the calls registered below for it are
// getters and a destroy.
const RemoteNotificationRecord& RemoteRecord(iOS::RemoteNotification* self)
{
    return GetHandleRecordOrRaise<RemoteNotificationRecord>(NotificationHolder(self));
}

// A cast without conversion. Null stays null, which the wrapper's text setters take as an absent
// value.
ScriptingStringPtr NotificationTextIn(System::String* text)
{
    return reinterpret_cast<ScriptingStringPtr>(text);
}

// The way back: a null from a getter reaches the script as a null string, distinct from an empty
// one.
System::String* NotificationTextOut(ScriptingStringPtr text)
{
    return reinterpret_cast<System::String*>(text);
}

// ---- Local notifications ----

void CreateLocalRecord(iOS::LocalNotification* self)
{
    // From here the managed object owns the wrapper, until DestroyLocalRecord takes it back.
    // Create answers a wrapper even on a system without the notification class, so the pointer is
    // set there too.
    self->m_Ptr = LocalNotificationWrapper::Create();
}

// Releasing a notification already released is nothing to do.
void DestroyLocalRecord(iOS::LocalNotification* self)
{
    // Destroy resets only this local variable, so the managed field depends on TakeHandleRecord. A
    // null wrapper passes through, since deleting null does nothing.
    LocalNotificationWrapper* wrapper = TakeHandleRecord<LocalNotificationWrapper>(NotificationHolder(self));
    LocalNotificationWrapper::Destroy(wrapper);
}

// Same two steps as for a local notification: take the record out of the managed object, then free
// it.
void DestroyRemoteRecord(iOS::RemoteNotification* self)
{
    RemoteNotificationRecord* record = TakeHandleRecord<RemoteNotificationRecord>(NotificationHolder(self));
    RemoteNotificationRecord::Destroy(record);
}
} // namespace

// Pairs each managed call with a lambda or function. The lambdas capture nothing, so the unary
// plus can turn them into plain function pointers. Notifications.cpp hands this function to
// AddModuleInternalCalls during static initialization.
void RegisterNotificationInternalCalls()
{
    RegisterInternalCall(
        iOS::DeviceCalls::SetNoBackupFlag, +[](System::String* path)
        {
            // Tested before the conversion below, which needs a string to read.
            if (path == nullptr)
                RaiseArgumentNullException("path");
            SetNoBackupFlag(ri2var::StringToUTF8(path).c_str(), true);
        });
    using namespace iOS::NotificationCalls;
    RegisterInternalCall(InitWrapper, &CreateLocalRecord);
    RegisterInternalCall(
        GetFireDate, +[](iOS::LocalNotification* self) { return LocalRecord(self).GetFireDate(); });
    RegisterInternalCall(
        SetFireDate, +[](iOS::LocalNotification* self, double s) { LocalRecord(self).SetFireDate(s); });
    RegisterInternalCall(
        get_timeZone,
        +[](iOS::LocalNotification* self) { return NotificationTextOut(LocalRecord(self).GetTimeZone()); });
    // The name is looked up when it is set, so reading the zone back after an unknown name gives
    // null, not the name.
    RegisterInternalCall(
        set_timeZone, +[](iOS::LocalNotification* self, System::String* name)
                      { LocalRecord(self).SetTimeZone(NotificationTextIn(name)); });
    RegisterInternalCall(
        get_repeatInterval,
        +[](iOS::LocalNotification* self) { return iOS::CalendarUnit(LocalRecord(self).GetRepeatInterval()); });
    // The unit bits pass as a plain uint32_t in both directions, with no check of which units are
    // set.
    RegisterInternalCall(
        set_repeatInterval, +[](iOS::LocalNotification* self, iOS::CalendarUnit units)
                            { LocalRecord(self).SetRepeatInterval(uint32_t(units)); });
    RegisterInternalCall(
        get_repeatCalendar,
        +[](iOS::LocalNotification* self) { return iOS::CalendarIdentifier(LocalRecord(self).GetRepeatCalendar()); });
    // The code is an index into the calendar table. Code 11, for example, has no entry, so the
    // earlier calendar stays.
    RegisterInternalCall(
        set_repeatCalendar, +[](iOS::LocalNotification* self, iOS::CalendarIdentifier code)
                            { LocalRecord(self).SetRepeatCalendar(int32_t(code)); });
    RegisterInternalCall(
        get_alertBody,
        +[](iOS::LocalNotification* self) { return NotificationTextOut(LocalRecord(self).GetAlertBody()); });
    RegisterInternalCall(
        set_alertBody, +[](iOS::LocalNotification* self, System::String* text)
                       { LocalRecord(self).SetAlertBody(NotificationTextIn(text)); });
    RegisterInternalCall(
        get_alertAction,
        +[](iOS::LocalNotification* self) { return NotificationTextOut(LocalRecord(self).GetAlertAction()); });
    RegisterInternalCall(
        set_alertAction, +[](iOS::LocalNotification* self, System::String* text)
                         { LocalRecord(self).SetAlertAction(NotificationTextIn(text)); });
    RegisterInternalCall(
        get_hasAction, +[](iOS::LocalNotification* self) { return LocalRecord(self).GetHasAction(); });
    RegisterInternalCall(
        set_hasAction, +[](iOS::LocalNotification* self, bool value) { LocalRecord(self).SetHasAction(value); });
    RegisterInternalCall(
        get_alertLaunchImage,
        +[](iOS::LocalNotification* self) { return NotificationTextOut(LocalRecord(self).GetAlertLaunchImage()); });
    RegisterInternalCall(
        set_alertLaunchImage, +[](iOS::LocalNotification* self, System::String* text)
                              { LocalRecord(self).SetAlertLaunchImage(NotificationTextIn(text)); });
    RegisterInternalCall(
        get_applicationIconBadgeNumber,
        +[](iOS::LocalNotification* self) { return LocalRecord(self).GetApplicationIconBadgeNumber(); });
    RegisterInternalCall(
        set_applicationIconBadgeNumber,
        +[](iOS::LocalNotification* self, int32_t number) { LocalRecord(self).SetApplicationIconBadgeNumber(number); });
    RegisterInternalCall(
        get_soundName,
        +[](iOS::LocalNotification* self) { return NotificationTextOut(LocalRecord(self).GetSoundName()); });
    RegisterInternalCall(
        set_soundName, +[](iOS::LocalNotification* self, System::String* text)
                       { LocalRecord(self).SetSoundName(NotificationTextIn(text)); });
    // Takes no object, because the default name belongs to the platform and needs no record.
    RegisterInternalCall(
        get_defaultSoundName, +[] { return NotificationTextOut(LocalNotificationWrapper::GetDefaultSoundName()); });
    // Each read builds a new table. Changes a script makes to it reach the notification only when
    // the table is set again.
    RegisterInternalCall(
        get_userInfo, +[](iOS::LocalNotification* self)
                      { return reinterpret_cast<System::Object*>(LocalRecord(self).GetUserInfo()); });
    // Null clears the user information. A table with an unsupported key or value raises out of
    // this call.
    RegisterInternalCall(
        set_userInfo, +[](iOS::LocalNotification* self, System::Object* dictionary)
                      { LocalRecord(self).SetUserInfo(reinterpret_cast<ScriptingObjectPtr>(dictionary)); });
    RegisterInternalCall(Destroy, &DestroyLocalRecord);

    // The remote_ names keep these calls apart from the local ones in the same namespace. A
    // payload without alert text reads as an empty string here, not as null.
    RegisterInternalCall(
        remote_get_alertBody,
        +[](iOS::RemoteNotification* self) { return NotificationTextOut(RemoteRecord(self).GetAlertBody()); });
    // True unless the payload's "show-view" said otherwise.
    RegisterInternalCall(
        remote_get_hasAction, +[](iOS::RemoteNotification* self) { return RemoteRecord(self).GetHasAction(); });
    RegisterInternalCall(
        remote_get_applicationIconBadgeNumber,
        +[](iOS::RemoteNotification* self) { return RemoteRecord(self).GetApplicationIconBadgeNumber(); });
    RegisterInternalCall(
        remote_get_soundName,
        +[](iOS::RemoteNotification* self) { return NotificationTextOut(RemoteRecord(self).GetSoundName()); });
    // Null when the payload held nothing besides "aps".
    RegisterInternalCall(
        remote_get_userInfo, +[](iOS::RemoteNotification* self)
                             { return reinterpret_cast<System::Object*>(RemoteRecord(self).GetUserInfo()); });
    RegisterInternalCall(remote_Destroy, &DestroyRemoteRecord);
}
