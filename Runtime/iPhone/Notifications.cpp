/*
 * Converts notification data between platform and managed values and keeps the notifications
 * received by the app. User information goes through two recursive walks, one per direction, which
 * share a depth count starting at 1 and raise the same exception for anything they cannot convert.
 * Local notifications are read and written in place through a wrapper, while a push payload is
 * parsed once into a record that scripts then only read. Received notifications of both kinds are
 * held in two process-wide lists until they are cleared. Nothing here takes a lock, so all of it
 * must stay on the main thread.
 */
#include "Runtime/iPhone/Notifications.h"

#include "External/Foundation/NSClassRegistry.h"

#include "External/Foundation/NSCalendar.h"
#include "External/ManagedRuntime/ClassLibrary.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Mono/ScriptingRuntime.h"

#include <algorithm>
#include <cmath>

namespace
{
// The comma expression runs the registration while statics are initialized and then yields true.
// The variable exists only to cause that call, hence maybe_unused.
[[maybe_unused]] const bool gNotificationCallsAdded =
    (AddModuleInternalCalls(&RegisterNotificationInternalCalls), true);
using System::Collections::ArrayList;
using System::Collections::Hashtable;
using System::Collections::IDictionary;
using System::Collections::IEnumerable;
using System::Collections::IEnumerator;
using System::Collections::IList;

// Managed ticks count 100 ns from 0001-01-01, platform dates count seconds from 2001-01-01. The
// 730485 days between them, at 864000000000 ticks a day, give this offset.
constexpr int64_t kTicksAtReferenceDate = 631139040000000000;
constexpr double kTicksPerSecond = 10000000.0;
// The tick count of DateTime.MaxValue.
constexpr int64_t kMaxDateTimeTicks = 3155378975999999999;

// Being noreturn, it can end a function that must return a value, as in FromManagedValue.
[[noreturn]] void RaiseInvalidKeyOrValue()
{
    RaiseRovedException("Invalid key/value type.");
}

// Level 32 still passes and level 33 raises. This also ends the walk over a managed list or table
// that contains itself.
void CheckDepth(int depth)
{
    if (depth > kMaxUserInfoDepth)
        RaiseInvalidKeyOrValue();
}

// ---- Platform to managed ----

System::Object* ToManagedValue(const PropertyValue& value, int depth);

// Checks the level before creating the table, so a refused level allocates nothing.
System::Object* ToManagedDictionary(const PropertyDictionary& entries, int depth)
{
    CheckDepth(depth);
    auto* table = ri2var::New<Hashtable>();
    for (const auto& [key, value] : entries)
    {
        System::Object* converted = ToManagedValue(value, depth + 1);
        // ToManagedNumber answers null for a type code it has no case for. Such an entry is
        // dropped with its key.
        if (converted != nullptr)
            table->Add(reinterpret_cast<System::Object*>(ri2var::StringNewWithLength(key.data(), key.size())),
                       converted);
    }
    return reinterpret_cast<System::Object*>(table);
}

System::Object* ToManagedDate(double secondsSinceReferenceDate)
{
    // For example, 1.5 seconds is 15000000 ticks and ends up as 631139040015000000. The test below
    // is written as a negated "inside" so that NaN, which fails every comparison, raises too. Its
    // upper bound must stay strict: 2524239935999999999 becomes 2524239936000000000 as a double,
    // one tick past the last valid one.
    const double ticks = secondsSinceReferenceDate * kTicksPerSecond;
    // A moment the managed date cannot hold is no value it can take.
    if (!(ticks > double(-kTicksAtReferenceDate) && ticks < double(kMaxDateTimeTicks - kTicksAtReferenceDate)))
        RaiseInvalidKeyOrValue();
    // The offset is added as an integer, because a double cannot hold every tick count of this
    // size exactly.
    return ri2var::Box(System::DateTime::FromTicks(int64_t(ticks) + kTicksAtReferenceDate));
}

// The codes are the Objective-C type encodings of the stored number. Boxing by code gives the
// script the type that was stored, so a cast to int works for 'i' but fails for 'q', which is
// boxed as Int64.
System::Object* ToManagedNumber(const PropertyValue& value)
{
    switch (value.NumberTypeCode())
    {
    case 'c':
        return ri2var::Box(value.BoolValue());
    case 'd':
        return ri2var::Box(value.DoubleValue());
    case 'f':
        return ri2var::Box(float(value.DoubleValue()));
    case 'i':
        return ri2var::Box(value.IntValue());
    case 'q':
        return ri2var::Box(value.IntegerValue());
    default:
        return nullptr;
    }
}

// The depth is the level a container at this point would have. The callers have already added one,
// so it is passed on unchanged, and plain values ignore it.
System::Object* ToManagedValue(const PropertyValue& value, int depth)
{
    switch (value.GetKind())
    {
    case PropertyValue::Kind::Dictionary:
        return ToManagedDictionary(value.DictionaryValue(), depth);
    case PropertyValue::Kind::Array:
    {
        CheckDepth(depth);
        auto* list = ri2var::New<ArrayList>();
        // Items without a managed form are skipped and later ones move up, so the list can be
        // shorter than the array and indexes can differ.
        for (const PropertyValue& item : value.ArrayValue())
            if (System::Object* converted = ToManagedValue(item, depth + 1))
                list->Add(converted);
        return reinterpret_cast<System::Object*>(list);
    }
    case PropertyValue::Kind::String:
        return reinterpret_cast<System::Object*>(
            ri2var::StringNewWithLength(value.StringValue().data(), value.StringValue().size()));
    case PropertyValue::Kind::Data:
    {
        // Bytes cannot nest, so no level is checked. Each byte is boxed singly because
        // FromManagedList recognizes data by a boxed byte in first place.
        auto* list = ri2var::New<ArrayList>();
        for (uint8_t byte : value.DataValue())
            list->Add(ri2var::Box(byte));
        return reinterpret_cast<System::Object*>(list);
    }
    case PropertyValue::Kind::Date:
        return ToManagedDate(value.DateValue());
    // Reached by numbers and by every kind without a case above. ToManagedNumber sorts them by
    // type code.
    default:
        return ToManagedNumber(value);
    }
}

// ---- Managed to platform ----

std::optional<PropertyValue> FromManagedValue(System::Object* value, int depth);

PropertyDictionary FromManagedDictionary(IDictionary* dictionary, int depth)
{
    CheckDepth(depth);
    PropertyDictionary entries;
    auto* walk = dictionary->GetEnumerator();
    while (walk->MoveNext())
    {
        // The cast yields null for a key of another type, so a table with an integer key is
        // refused as a whole, not just that entry.
        auto* key = ri2var::As<System::String>(walk->get_Key());
        if (key == nullptr)
            RaiseInvalidKeyOrValue();
        // Empty only for a null value, whose key is then left out. A value of an unsupported type
        // raises instead of returning.
        if (std::optional<PropertyValue> converted = FromManagedValue(walk->get_Value(), depth + 1))
            entries.insert_or_assign(ri2var::StringToUTF8(key), std::move(*converted));
    }
    return entries;
}

PropertyValue FromManagedList(IList* list, int depth)
{
    CheckDepth(depth);
    const int32_t count = list->get_Count();
    // The first item decides for the whole list. Bytes 1 and 2 become data of two bytes, while
    // byte 1 followed by int 2 raises. Int 2 followed by byte 1 takes the array path and raises
    // there, since FromManagedValue has no case for a single byte. An empty list has no first item
    // and becomes an empty array.
    if (count > 0 && ri2var::IsInstance<uint8_t>(list->get_Item(0)))
    {
        std::vector<uint8_t> bytes;
        bytes.reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i)
        {
            System::Object* item = list->get_Item(i);
            if (!ri2var::IsInstance<uint8_t>(item))
                RaiseInvalidKeyOrValue();
            bytes.push_back(ri2var::Unbox<uint8_t>(item));
        }
        return PropertyValue::Data(std::move(bytes));
    }
    std::vector<PropertyValue> items;
    IEnumerator* walk = reinterpret_cast<IEnumerable*>(list)->GetEnumerator();
    // Null items are skipped, so the array can be shorter than the list.
    while (walk->MoveNext())
        if (std::optional<PropertyValue> converted = FromManagedValue(walk->get_Current(), depth + 1))
            items.push_back(std::move(*converted));
    return PropertyValue::Array(std::move(items));
}

// Tests the types in turn. Boxed values must match exactly, so a short or an unsigned int is
// refused, not widened. An empty result means null and nothing else.
std::optional<PropertyValue> FromManagedValue(System::Object* value, int depth)
{
    if (value == nullptr)
        return std::nullopt;
    // Tested before the list, so an object implementing both interfaces is stored as a dictionary.
    if (auto* dictionary = ri2var::As<IDictionary>(value))
        return PropertyValue::Dictionary(FromManagedDictionary(dictionary, depth));
    if (auto* list = ri2var::As<IList>(value))
        return FromManagedList(list, depth);
    if (auto* text = ri2var::As<System::String>(value))
        return PropertyValue(ri2var::StringToUTF8(text));
    if (ri2var::IsInstance<System::DateTime>(value))
    {
        // Converted to universal time first, because the reference date is in UTC. The offset is
        // subtracted as integers, and only the smaller difference becomes a double:
        // 631139040015000000 ticks give 1.5 seconds.
        const int64_t ticks = ri2var::Unbox<System::DateTime>(value).ToUniversalTime().get_Ticks();
        return PropertyValue::Date(double(ticks - kTicksAtReferenceDate) / kTicksPerSecond);
    }
    if (ri2var::IsInstance<int32_t>(value))
        return PropertyValue::Integer32(ri2var::Unbox<int32_t>(value));
    if (ri2var::IsInstance<int64_t>(value))
        return PropertyValue::Integer(ri2var::Unbox<int64_t>(value));
    if (ri2var::IsInstance<float>(value))
        return PropertyValue::Real32(ri2var::Unbox<float>(value));
    if (ri2var::IsInstance<double>(value))
        return PropertyValue::Real(ri2var::Unbox<double>(value));
    if (ri2var::IsInstance<bool>(value))
        return PropertyValue::Boolean(ri2var::Unbox<bool>(value));
    RaiseInvalidKeyOrValue();
}

// ---- Texts ----

ScriptingStringPtr ManagedText(const std::optional<std::string>& text)
{
    // Present but empty text becomes an empty string; only absent text becomes null.
    return text ? ScriptingStringNewWithLength(text->data(), text->size()) : nullptr;
}

std::optional<std::string> TextFromManaged(ScriptingStringPtr text)
{
    if (text == nullptr)
        return std::nullopt;
    return ScriptingStringToUTF8(text);
}

// The position is the managed calendar code, 0 for the first entry to 10 for the last. Reordering
// or inserting entries would change the meaning of codes that scripts use.
const char* const kCalendarIdentifiers[] = {
    NSGregorianCalendar,       NSBuddhistCalendar, NSChineseCalendar, NSHebrewCalendar,
    NSIslamicCalendar,         NSIslamicCivilCalendar, NSJapaneseCalendar, NSRepublicOfChinaCalendar,
    NSPersianCalendar,         NSIndianCalendar,   NSISO8601Calendar,
};

// Created on first use. The elements are held by pointer, so a wrapper keeps its address when the
// vector grows.
std::vector<std::unique_ptr<LocalNotificationWrapper>>& ReceivedLocal()
{
    static std::vector<std::unique_ptr<LocalNotificationWrapper>> notifications;
    return notifications;
}

std::vector<std::unique_ptr<RemoteNotificationRecord>>& ReceivedRemote()
{
    static std::vector<std::unique_ptr<RemoteNotificationRecord>> notifications;
    return notifications;
}
} // namespace

ScriptingObjectPtr UserInfoToManaged(const PropertyDictionary& userInfo)
{
    return ToScripting(ToManagedDictionary(userInfo, 1));
}

PropertyDictionary UserInfoFromManaged(ScriptingObjectPtr dictionary)
{
    // An object that is no dictionary raises the same exception as a bad entry. SetUserInfo
    // handles null before it calls this.
    auto* asDictionary = ri2var::As<IDictionary>(ToManaged(dictionary));
    if (asDictionary == nullptr)
        RaiseInvalidKeyOrValue();
    return FromManagedDictionary(asDictionary, 1);
}

int32_t CalendarCodeForIdentifier(std::string_view identifier)
{
    for (int32_t code = 0; code < int32_t(std::size(kCalendarIdentifiers)); ++code)
        if (identifier == kCalendarIdentifiers[code])
            return code;
    // The same code as the first table entry, so a result of 0 does not prove that the identifier
    // was found.
    return 0;
}

// Codes -1 and 11 both give null, which SetRepeatCalendar uses to recognize a code to ignore.
const char* CalendarIdentifierForCode(int32_t code)
{
    return code >= 0 && code < int32_t(std::size(kCalendarIdentifiers)) ? kCalendarIdentifiers[code] : nullptr;
}

// ---- LocalNotificationWrapper ----

LocalNotificationWrapper* LocalNotificationWrapper::Create()
{
    // A system without the class gets an inert wrapper.
    if (NSClassFromString("UILocalNotification") == nullptr)
        return new LocalNotificationWrapper(nullptr);
    // The caller owns the returned wrapper and must give it back through Destroy.
    return new LocalNotificationWrapper(std::make_unique<UILocalNotification>());
}

// Takes the pointer by reference to null it after the delete, so a second call with the same
// variable does nothing.
void LocalNotificationWrapper::Destroy(LocalNotificationWrapper*& wrapper)
{
    delete wrapper;
    wrapper = nullptr;
}

double LocalNotificationWrapper::GetFireDate() const
{
    // Zero is also the valid moment 2001-01-01 00:00 UTC, so callers cannot tell it from a missing
    // date.
    return m_Notification && m_Notification->fireDate ? *m_Notification->fireDate : 0.0;
}

void LocalNotificationWrapper::SetFireDate(double secondsSinceReferenceDate)
{
    if (m_Notification)
        m_Notification->fireDate = secondsSinceReferenceDate;
}

ScriptingStringPtr LocalNotificationWrapper::GetTimeZone() const
{
    return m_Notification ? ManagedText(m_Notification->timeZone) : nullptr;
}

void LocalNotificationWrapper::SetTimeZone(ScriptingStringPtr name)
{
    if (!m_Notification)
        return;
    const std::optional<std::string> text = TextFromManaged(name);
    // Both a null name and a failed lookup leave the zone absent.
    m_Notification->timeZone = text ? NSTimeZoneWithName(*text) : std::nullopt;
}

uint32_t LocalNotificationWrapper::GetRepeatInterval() const
{
    return m_Notification ? m_Notification->repeatInterval : 0;
}

void LocalNotificationWrapper::SetRepeatInterval(uint32_t units)
{
    if (m_Notification)
        m_Notification->repeatInterval = units;
}

int32_t LocalNotificationWrapper::GetRepeatCalendar() const
{
    if (!m_Notification)
        return 0;
    // A current calendar outside the table reads as code 0, as does a wrapper without a
    // notification.
    return CalendarCodeForIdentifier(m_Notification->repeatCalendar.value_or(NSCalendarCurrentIdentifier()));
}

void LocalNotificationWrapper::SetRepeatCalendar(int32_t code)
{
    if (const char* identifier = CalendarIdentifierForCode(code); identifier != nullptr && m_Notification)
        m_Notification->repeatCalendar = identifier;
}

ScriptingStringPtr LocalNotificationWrapper::GetAlertBody() const
{
    return m_Notification ? ManagedText(m_Notification->alertBody) : nullptr;
}

void LocalNotificationWrapper::SetAlertBody(ScriptingStringPtr text)
{
    if (m_Notification)
        m_Notification->alertBody = TextFromManaged(text);
}

ScriptingStringPtr LocalNotificationWrapper::GetAlertAction() const
{
    return m_Notification ? ManagedText(m_Notification->alertAction) : nullptr;
}

void LocalNotificationWrapper::SetAlertAction(ScriptingStringPtr text)
{
    if (m_Notification)
        m_Notification->alertAction = TextFromManaged(text);
}

bool LocalNotificationWrapper::GetHasAction() const
{
    return m_Notification && m_Notification->hasAction;
}

void LocalNotificationWrapper::SetHasAction(bool hasAction)
{
    if (m_Notification)
        m_Notification->hasAction = hasAction;
}

ScriptingStringPtr LocalNotificationWrapper::GetAlertLaunchImage() const
{
    return m_Notification ? ManagedText(m_Notification->alertLaunchImage) : nullptr;
}

void LocalNotificationWrapper::SetAlertLaunchImage(ScriptingStringPtr text)
{
    if (m_Notification)
        m_Notification->alertLaunchImage = TextFromManaged(text);
}

int32_t LocalNotificationWrapper::GetApplicationIconBadgeNumber() const
{
    return m_Notification ? int32_t(m_Notification->applicationIconBadgeNumber) : 0;
}

void LocalNotificationWrapper::SetApplicationIconBadgeNumber(int32_t number)
{
    if (m_Notification)
        m_Notification->applicationIconBadgeNumber = number;
}

ScriptingStringPtr LocalNotificationWrapper::GetSoundName() const
{
    return m_Notification ? ManagedText(m_Notification->soundName) : nullptr;
}

void LocalNotificationWrapper::SetSoundName(ScriptingStringPtr text)
{
    if (m_Notification)
        m_Notification->soundName = TextFromManaged(text);
}

ScriptingStringPtr LocalNotificationWrapper::GetDefaultSoundName()
{
    return ScriptingStringNew(UILocalNotificationDefaultSoundName);
}

ScriptingObjectPtr LocalNotificationWrapper::GetUserInfo() const
{
    // Absent user information gives null, while a present but empty dictionary gives an empty
    // Hashtable.
    if (!m_Notification || !m_Notification->userInfo)
        return nullptr;
    return UserInfoToManaged(*m_Notification->userInfo);
}

void LocalNotificationWrapper::SetUserInfo(ScriptingObjectPtr dictionary)
{
    if (!m_Notification)
        return;
    // Null must be caught here, as a request to clear, before the conversion that expects a
    // dictionary.
    if (dictionary == nullptr)
    {
        m_Notification->userInfo.reset();
        return;
    }
    m_Notification->userInfo = UserInfoFromManaged(dictionary);
}

// ---- Remote notifications ----

ScriptingStringPtr RemoteNotificationRecord::GetAlertBody() const
{
    // The record's texts are not optional, so a missing alert gives an empty string where a local
    // notification would give null.
    return ScriptingStringNewWithLength(alertBody.data(), alertBody.size());
}

ScriptingStringPtr RemoteNotificationRecord::GetSoundName() const
{
    return ScriptingStringNewWithLength(soundName.data(), soundName.size());
}

ScriptingObjectPtr RemoteNotificationRecord::GetUserInfo() const
{
    return userInfo ? UserInfoToManaged(*userInfo) : nullptr;
}

void RemoteNotificationRecord::Destroy(RemoteNotificationRecord*& record)
{
    delete record;
    record = nullptr;
}

// Starts from the record's defaults and overwrites what the payload supplies. With "aps" holding
// alert "Hi" and badge 3, next to an entry "id" of 7, the record has body "Hi", badge 3, hasAction
// still true, and user information with "id" alone.
RemoteNotificationRecord ParseRemoteNotificationPayload(const PropertyDictionary& payload)
{
    RemoteNotificationRecord record;
    for (const auto& [key, value] : payload)
    {
        if (key != "aps")
        {
            // Created at the first extra entry, so a payload with "aps" alone leaves the user
            // information absent and scripts read null.
            if (!record.userInfo)
                record.userInfo.emplace();
            record.userInfo->emplace(key, value);
            continue;
        }
        const PropertyDictionary& aps = value.DictionaryValue();
        if (auto alert = aps.find("alert"); alert != aps.end())
        {
            // The alert comes in two forms. Only the dictionary form can change hasAction.
            if (alert->second.IsDictionary())
            {
                const PropertyDictionary& fields = alert->second.DictionaryValue();
                if (auto body = fields.find("body"); body != fields.end())
                    record.alertBody = body->second.StringValue();
                if (auto showView = fields.find("show-view"); showView != fields.end() && showView->second.IsNumber())
                    record.hasAction = showView->second.BoolValue();
            }
            else
                record.alertBody = alert->second.StringValue();
        }
        if (auto badge = aps.find("badge"); badge != aps.end() && badge->second.IsNumber())
        {
            const int64_t number = badge->second.IntegerValue();
            // Clamped before narrowing: 5000000000 becomes 2147483647, where a plain cast would
            // give 705032704.
            record.badge = int32_t(std::clamp<int64_t>(number, INT32_MIN, INT32_MAX));
        }
        if (auto sound = aps.find("sound"); sound != aps.end())
            record.soundName = sound->second.StringValue();
    }
    return record;
}

// ---- Hand-over ----

void StoreReceivedLocalNotification(const UILocalNotification& notification)
{
    // The wrapper gets its own copy, so the caller's notification may change or go away
    // afterwards.
    ReceivedLocal().push_back(
        std::make_unique<LocalNotificationWrapper>(std::make_unique<UILocalNotification>(notification)));
}

void StoreReceivedRemoteNotification(const PropertyDictionary& payload)
{
    // Parsed at once, so the list holds finished records and not payloads.
    ReceivedRemote().push_back(std::make_unique<RemoteNotificationRecord>(ParseRemoteNotificationPayload(payload)));
}

// The reference is to the live list, so later stores and clears show through it.
const std::vector<std::unique_ptr<LocalNotificationWrapper>>& GetReceivedLocalNotifications()
{
    return ReceivedLocal();
}

const std::vector<std::unique_ptr<RemoteNotificationRecord>>& GetReceivedRemoteNotifications()
{
    return ReceivedRemote();
}

// Frees the wrappers and records themselves. Pointers taken from either list must not be used
// after this.
void ClearReceivedNotifications()
{
    ReceivedLocal().clear();
    ReceivedRemote().clear();
}
