/*
 * Implements the parts of the iOS notification classes that do more than forward a call: fire-date
 * conversion, finalization and registration with the managed runtime. Fire dates go through
 * s_ReferenceDateTicks, which turns the engine's seconds into managed ticks and back. Both
 * finalizers hand the engine's destroy call to a common helper.
 */
#include "Managed/Engine/iPhone/Notifications.h"

#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Mono/HandleHolder.h"

using namespace ri2var;

namespace RovedEngine::iOS
{
namespace
{
// A managed tick is 100 nanoseconds, hence ten million in a second.
constexpr double kTicksPerSecond = 10'000'000.0;

int64_t ReferenceDateTicks()
{
    System::DateTime reference;
    // The managed constructor is an ordinary method here, so it must be called explicitly before
    // the ticks are read.
    reference.Ctor(2001, 1, 1, 0, 0, 0, System::DateTimeKind::Utc);
    return reference.get_Ticks();
}
} // namespace

// Set by a function call during static initialization, so static initializers in other source
// files should not rely on it being ready.
int64_t LocalNotification::s_ReferenceDateTicks = ReferenceDateTicks();

void Describe(ClassBuilder<CalendarUnit>& c)
{
    // Only the type's name is registered here, not its enumerators.
    c.Name("RovedEngine.iOS", "CalendarUnit");
}

void Describe(ClassBuilder<CalendarIdentifier>& c)
{
    c.Name("RovedEngine.iOS", "CalendarIdentifier");
}

// ---- Local notifications ----

void LocalNotification::Finalize()
{
    // Destroy is passed as a callable, which leaves its timing to FinalizeAfterRelease. It takes
    // the managed object, not m_Ptr.
    FinalizeAfterRelease(this, [this] { NotificationCalls::Destroy(this); });
}

System::DateTime LocalNotification::get_fireDate()
{
    const double seconds = NotificationCalls::GetFireDate(this);
    // For 1.5 seconds this adds 15,000,000 ticks, giving 2001-01-01 00:00:01.5. The cast drops any
    // fraction of a tick.
    return System::DateTime::FromTicks(s_ReferenceDateTicks + int64_t(seconds * kTicksPerSecond));
}

void LocalNotification::set_fireDate(System::DateTime value)
{
    const System::DateTime universal = value.ToUniversalTime();
    // Subtracts as integers before converting: full tick counts near 6.3e17 exceed 2^53, beyond
    // which a double cannot hold every integer. For 2001-01-02 00:00 UTC the difference is
    // 864,000,000,000 ticks, or 86400 seconds; earlier dates than the reference give negative
    // seconds.
    NotificationCalls::SetFireDate(this, double(universal.get_Ticks() - s_ReferenceDateTicks) / kTicksPerSecond);
}

void LocalNotification::Describe(ClassBuilder<LocalNotification>& c)
{
    using Self = LocalNotification;
    // Managed properties are registered as their get_ and set_ methods. The default sound name has
    // a getter only.
    c.Name("RovedEngine.iOS", "LocalNotification")
        .Sealed()
        .RI2VAR_FIELD(m_Ptr, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_ReferenceDateTicks, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_OVERRIDE(Finalize, kMethodFamily)
        .RI2VAR_METHOD(get_fireDate)
        .RI2VAR_METHOD(set_fireDate)
        .RI2VAR_METHOD(get_timeZone)
        .RI2VAR_METHOD(set_timeZone)
        .RI2VAR_METHOD(get_repeatInterval)
        .RI2VAR_METHOD(set_repeatInterval)
        .RI2VAR_METHOD(get_repeatCalendar)
        .RI2VAR_METHOD(set_repeatCalendar)
        .RI2VAR_METHOD(get_alertBody)
        .RI2VAR_METHOD(set_alertBody)
        .RI2VAR_METHOD(get_alertAction)
        .RI2VAR_METHOD(set_alertAction)
        .RI2VAR_METHOD(get_hasAction)
        .RI2VAR_METHOD(set_hasAction)
        .RI2VAR_METHOD(get_alertLaunchImage)
        .RI2VAR_METHOD(set_alertLaunchImage)
        .RI2VAR_METHOD(get_applicationIconBadgeNumber)
        .RI2VAR_METHOD(set_applicationIconBadgeNumber)
        .RI2VAR_METHOD(get_soundName)
        .RI2VAR_METHOD(set_soundName)
        .RI2VAR_METHOD(get_defaultSoundName)
        .RI2VAR_METHOD(get_userInfo)
        .RI2VAR_METHOD(set_userInfo);
}

// ---- Remote notifications ----

void RemoteNotification::Finalize()
{
    // Uses the remote_ constant because Destroy is typed for LocalNotification.
    FinalizeAfterRelease(this, [this] { NotificationCalls::remote_Destroy(this); });
}

void Device::Describe(ClassBuilder<Device>& c)
{
    using Self = Device;
    c.Name("RovedEngine.iOS", "Device").Sealed().RI2VAR_METHOD(SetNoBackupFlag);
}

void RemoteNotification::Describe(ClassBuilder<RemoteNotification>& c)
{
    using Self = RemoteNotification;
    // Getters only: a received notification exposes no way to change its content.
    c.Name("RovedEngine.iOS", "RemoteNotification")
        .Sealed()
        .RI2VAR_FIELD(m_Ptr, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_OVERRIDE(Finalize, kMethodFamily)
        .RI2VAR_METHOD(get_alertBody)
        .RI2VAR_METHOD(get_hasAction)
        .RI2VAR_METHOD(get_applicationIconBadgeNumber)
        .RI2VAR_METHOD(get_soundName)
        .RI2VAR_METHOD(get_userInfo);
}
} // namespace RovedEngine::iOS
