/*
 * Sends notification data across the border between managed objects and the platform's
 * notification and checks what arrives on the other side. User information starts as a managed
 * Hashtable, becomes a PropertyDictionary on the platform notification and is read back as a new
 * Hashtable, while push payloads go one way, through the parser into a record. The fixture makes a
 * fresh wrapper for each test and clears the received notifications afterwards, because those are
 * kept outside the wrapper. The last test works from the managed LocalNotification class and looks
 * at the same native object from both sides.
 */
#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/Foundation/NSClassRegistry.h"
#include "Managed/Engine/iPhone/Notifications.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/iPhone/Notifications.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ri2var;
using System::Collections::ArrayList;
using System::Collections::Hashtable;

namespace
{
// Ticks are 100 nanoseconds long, so this is 730485 days of 864,000,000,000 ticks. It is the
// moment that the platform stores as 0.0 seconds.
constexpr int64_t kTicks2001 = 631139040000000000;
// The whole text is compared, exception type and message together. Writing a refused table and
// reading a refused dictionary both have to give exactly this.
const std::string kInvalid = "RovedEngine.RovedException: Invalid key/value type.";

class NotificationsTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Runs once, ahead of the first SetUp, because the tests create managed strings, tables
        // and boxed values and need a running runtime for that.
        StartScriptingRuntimeForTests();
        RegisterNotificationInternalCalls();
    }
    void SetUp() override { m_Wrapper = LocalNotificationWrapper::Create(); }
    void TearDown() override
    {
        // Destroy takes the pointer by reference and sets it to null, so m_Wrapper does not dangle
        // after this.
        LocalNotificationWrapper::Destroy(m_Wrapper);
        ClearReceivedNotifications();
    }

    // A managed string is already an object, so the cast replaces boxing. The helper serves for
    // string values as well as for keys.
    static System::Object* Key(const char* text) { return reinterpret_cast<System::Object*>(StringNew(text)); }
    // A null string becomes "(null)", which keeps "no text" apart from an empty text in the
    // comparisons.
    static std::string Text(ScriptingStringPtr text) { return text ? ScriptingStringToUTF8(text) : "(null)"; }
    // A Hashtable nesting `levels` dictionaries in all (the outer one is level 1).
    static Hashtable* Nested(int levels)
    {
        auto* outer = New<Hashtable>();
        Hashtable* inner = outer;
        // Starts at 2 because the outer table is already level 1: Nested(1) is one empty table and
        // Nested(2) holds one further table under "in". The innermost table is always empty.
        for (int level = 2; level <= levels; ++level)
        {
            auto* next = New<Hashtable>();
            inner->Add(Key("in"), reinterpret_cast<System::Object*>(next));
            inner = next;
        }
        return outer;
    }

    // Owned by the fixture: created in SetUp and destroyed in TearDown.
    LocalNotificationWrapper* m_Wrapper = nullptr;
};
} // namespace

TEST_F(NotificationsTest, UserInformationGoesToThePlatformAndBackKindForKind)
{
    auto* bytes = New<ArrayList>();
    // A list made up only of boxed bytes is stored as binary data, not as an array. The value 255
    // would come back wrong if bytes were treated as signed.
    for (uint8_t byte : {uint8_t(1), uint8_t(255)})
        bytes->Add(Box(byte));
    auto* mixed = New<ArrayList>();
    mixed->Add(Key("a"));
    // A null element is dropped rather than refused, so three additions give a stored array of
    // two.
    mixed->Add(nullptr);
    mixed->Add(Box(int64_t(1) << 40));
    auto* info = New<Hashtable>();
    info->Add(Key("text"), Key("hi"));
    info->Add(Key("int"), Box(int32_t(-3)));
    // 2 to the power of 40 does not fit in 32 bits, so a conversion by way of int would lose it.
    info->Add(Key("long"), Box(int64_t(1) << 40));
    info->Add(Key("single"), Box(1.5f));
    info->Add(Key("double"), Box(0.25));
    info->Add(Key("bool"), Box(true));
    info->Add(Key("date"), Box(System::DateTime::FromTicksUtc(kTicks2001)));
    info->Add(Key("bytes"), reinterpret_cast<System::Object*>(bytes));
    info->Add(Key("list"), reinterpret_cast<System::Object*>(mixed));
    // A null value leaves its key out altogether: of the eleven entries added here, ten are stored
    // and read back.
    info->Add(Key("none"), nullptr);
    info->Add(Key("inner"), reinterpret_cast<System::Object*>(Nested(2)));
    m_Wrapper->SetUserInfo(ToScripting(info));

    const PropertyDictionary& stored = *m_Wrapper->Notification()->userInfo;
    EXPECT_EQ(stored.count("none"), 0u);
    // The type codes record which managed type a number came from: 'i' for int, 'q' for long, 'f'
    // for float, 'd' for double and 'c' for bool. Reading back relies on this difference to box
    // the same type again, which the Unbox calls below require.
    EXPECT_EQ(stored.at("int").NumberTypeCode(), 'i');
    EXPECT_EQ(stored.at("long").NumberTypeCode(), 'q');
    EXPECT_EQ(stored.at("single").NumberTypeCode(), 'f');
    EXPECT_EQ(stored.at("double").NumberTypeCode(), 'd');
    EXPECT_EQ(stored.at("bool").NumberTypeCode(), 'c');
    EXPECT_EQ(stored.at("date"), PropertyValue::Date(0.0)); // the reference date itself
    EXPECT_EQ(stored.at("bytes"), PropertyValue::Data({1, 255}));
    EXPECT_EQ(stored.at("list").ArrayValue().size(), 2u);

    auto* back = reinterpret_cast<Hashtable*>(m_Wrapper->GetUserInfo());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->get_Count(), 10);
    // Binary data returns as an ArrayList of boxed bytes, the same shape that was sent.
    auto* readBytes = As<ArrayList>(back->get_Item(Key("bytes")));
    ASSERT_NE(readBytes, nullptr);
    ASSERT_EQ(readBytes->get_Count(), 2);
    EXPECT_EQ(Unbox<uint8_t>(readBytes->get_Item(1)), 255);
    EXPECT_EQ(Unbox<System::DateTime>(back->get_Item(Key("date"))).get_Ticks(), kTicks2001);
    EXPECT_EQ(Unbox<int32_t>(back->get_Item(Key("int"))), -3);
    EXPECT_EQ(Unbox<float>(back->get_Item(Key("single"))), 1.5f);
    EXPECT_EQ(Unbox<int64_t>(back->get_Item(Key("long"))), int64_t(1) << 40);
    EXPECT_TRUE(Unbox<bool>(back->get_Item(Key("bool"))));
    EXPECT_NE(As<Hashtable>(back->get_Item(Key("inner"))), nullptr);
}

TEST_F(NotificationsTest, RefusedKeysValuesAndDepthsRaiseAndStoreNothing)
{
    // A valid table is stored first so that a refusal can be seen to leave the earlier information
    // untouched, and not merely to store nothing new.
    auto* before = New<Hashtable>();
    before->Add(Key("kept"), Key("yes"));
    m_Wrapper->SetUserInfo(ToScripting(before));

    auto* numberKey = New<Hashtable>();
    numberKey->Add(Box(int32_t(1)), Key("x"));
    auto* objectValue = New<Hashtable>();
    objectValue->Add(Key("k"), New<System::Object>());
    // A byte and an int are both acceptable values, but a list that begins with bytes must hold
    // nothing else. The list of the previous test, which begins with a string, may mix its kinds.
    auto* byteThenInt = New<ArrayList>();
    byteThenInt->Add(Box(uint8_t(1)));
    byteThenInt->Add(Box(int32_t(2)));
    auto* badBytes = New<Hashtable>();
    badBytes->Add(Key("k"), reinterpret_cast<System::Object*>(byteThenInt));
    // The last table is one level deeper than the limit; the table with exactly the limit is
    // accepted further down.
    for (Hashtable* refused : {numberKey, objectValue, badBytes, Nested(kMaxUserInfoDepth + 1)})
        EXPECT_EQ(ManagedExceptionOf([&] { m_Wrapper->SetUserInfo(ToScripting(refused)); }), kInvalid);
    // Has to be checked before the next call, whose accepted table replaces the one holding
    // "kept".
    EXPECT_EQ(m_Wrapper->Notification()->userInfo->at("kept"), PropertyValue("yes"));

    EXPECT_EQ(ManagedExceptionOf([&] { m_Wrapper->SetUserInfo(ToScripting(Nested(kMaxUserInfoDepth))); }),
              "no exception");
    // Read the other way: a platform dictionary nested too deeply.
    PropertyValue deep = PropertyValue::Dictionary({});
    // Wraps the empty dictionary kMaxUserInfoDepth times, which makes kMaxUserInfoDepth + 1 levels
    // with the innermost one counted.
    for (int level = 1; level < kMaxUserInfoDepth + 1; ++level)
        deep = PropertyValue::Dictionary({{"in", deep}});
    // Set directly on the notification, because SetUserInfo would already refuse such a depth and
    // the reading side would never be reached.
    m_Wrapper->Notification()->userInfo = deep.DictionaryValue();
    EXPECT_EQ(ManagedExceptionOf([&] { m_Wrapper->GetUserInfo(); }), kInvalid);
}

TEST_F(NotificationsTest, PropertiesReadAndWriteThePlatformNotification)
{
    // A new notification has no body at all, which reads as a null string and not as an empty one.
    EXPECT_EQ(Text(m_Wrapper->GetAlertBody()), "(null)");
    m_Wrapper->SetAlertBody(ScriptingStringNew("Wake up"));
    m_Wrapper->SetSoundName(ScriptingStringNew("bell.caf"));
    m_Wrapper->SetApplicationIconBadgeNumber(-2);
    // Fire dates are seconds relative to the reference date, so a negative value is a valid moment
    // before it, here half a second earlier.
    m_Wrapper->SetFireDate(-0.5);
    EXPECT_EQ(m_Wrapper->Notification()->alertBody, "Wake up");
    EXPECT_EQ(m_Wrapper->GetApplicationIconBadgeNumber(), -2);
    EXPECT_EQ(m_Wrapper->GetFireDate(), -0.5);
    // Null removes the text: the optional on the platform side becomes empty instead of holding
    // "".
    m_Wrapper->SetAlertBody(nullptr);
    EXPECT_FALSE(m_Wrapper->Notification()->alertBody.has_value());
    EXPECT_TRUE(m_Wrapper->GetHasAction());
    EXPECT_EQ(Text(LocalNotificationWrapper::GetDefaultSoundName()), "UILocalNotificationDefaultSoundName");

    // Without a calendar the current one answers; codes outside the table change nothing.
    EXPECT_EQ(m_Wrapper->GetRepeatCalendar(), 0);
    // A known code is set first so that the ignored ones can be noticed. After 11 and -1 the
    // getter still answers 6, whereas the 0 read above is also the answer when no calendar is set.
    m_Wrapper->SetRepeatCalendar(6);
    m_Wrapper->SetRepeatCalendar(11);
    m_Wrapper->SetRepeatCalendar(-1);
    EXPECT_EQ(m_Wrapper->GetRepeatCalendar(), 6);
    EXPECT_EQ(m_Wrapper->Notification()->repeatCalendar, "japanese");

    // The zones are set one after another on the same wrapper. "Nowhere/City" follows "UTC" and
    // must read as "(null)", so an unknown name clears the zone instead of leaving the previous
    // one. Paths count as unknown names too.
    struct Zone
    {
        const char* name;
        const char* kept;
    } zones[] = {{"Asia/Tokyo", "Asia/Tokyo"}, {"UTC", "UTC"}, {"Nowhere/City", "(null)"},
                 {"../../etc/passwd", "(null)"}, {"/etc/passwd", "(null)"}};
    for (const Zone& zone : zones)
    {
        m_Wrapper->SetTimeZone(ScriptingStringNew(zone.name));
        EXPECT_EQ(Text(m_Wrapper->GetTimeZone()), zone.kept) << zone.name;
    }

    // A system without the notification class: every operation is inert.
    SetNSClassAvailable("UILocalNotification", false);
    // The class is looked for when the wrapper is created, so it can be made available again
    // straight away. This wrapper keeps its null notification regardless, and other tests are not
    // affected.
    LocalNotificationWrapper* inert = LocalNotificationWrapper::Create();
    SetNSClassAvailable("UILocalNotification", true);
    EXPECT_EQ(inert->Notification(), nullptr);
    inert->SetAlertBody(ScriptingStringNew("x"));
    EXPECT_EQ(inert->GetAlertBody(), nullptr);
    // False here, although a real notification answers true by default.
    EXPECT_FALSE(inert->GetHasAction());
    LocalNotificationWrapper::Destroy(inert);
    EXPECT_EQ(inert, nullptr);
    LocalNotificationWrapper::Destroy(inert); // already cleared: nothing happens
}

TEST_F(NotificationsTest, PushPayloadsFillTheRecordAndKeepTheRestAsUserInformation)
{
    // One payload and the record expected from it. Missing or wrongly typed entries fall back to
    // "", true and 0 instead of raising.
    struct Case
    {
        PropertyDictionary payload;
        // The alert may be the text itself or a dictionary with the text under "body"; a number
        // such as 3 gives an empty body.
        const char* body;
        // Only the payload with "show-view" set to false turns this off.
        bool hasAction;
        // Larger badge numbers are limited to the 32-bit range: 2 to the power of 40 becomes
        // INT32_MAX instead of its low bits, which would be 0.
        int32_t badge;
        const char* sound;
        // Counts the entries beside "aps". The third payload keeps "story" and "ids", so 2; an
        // "aps" that is no dictionary is not kept either, so 0.
        size_t userInfoEntries;
    } cases[] = {
        {{}, "", true, 0, "", 0},
        {{{"aps", PropertyValue::Dictionary({{"alert", "Hello"}, {"badge", PropertyValue::Integer(4)},
                                              {"sound", "ping"}})}},
         "Hello", true, 4, "ping", 0},
        {{{"aps", PropertyValue::Dictionary({{"alert", PropertyValue::Dictionary({{"body", "Inside"}})}})},
          {"story", "ch2"},
          {"ids", PropertyValue::Array({PropertyValue::Integer(1)})}},
         "Inside", true, 0, "", 2},
        {{{"aps", PropertyValue::Dictionary({{"alert", PropertyValue::Dictionary(
                                                            {{"show-view", PropertyValue::Boolean(false)}})}})}},
         "", false, 0, "", 0},
        {{{"aps", PropertyValue::Dictionary({{"alert", PropertyValue::Integer(3)},
                                              {"badge", PropertyValue::Integer(int64_t(1) << 40)},
                                              {"sound", PropertyValue::Boolean(true)}})}},
         "", true, INT32_MAX, "", 0},
        {{{"aps", "not a dictionary"}}, "", true, 0, "", 0},
    };
    for (const Case& c : cases)
    {
        const RemoteNotificationRecord record = ParseRemoteNotificationPayload(c.payload);
        EXPECT_EQ(record.alertBody, c.body);
        EXPECT_EQ(record.hasAction, c.hasAction);
        EXPECT_EQ(record.badge, c.badge);
        EXPECT_EQ(record.soundName, c.sound);
        EXPECT_EQ(record.userInfo ? record.userInfo->size() : 0u, c.userInfoEntries);
        // With nothing left over, managed code gets null and not an empty table.
        EXPECT_EQ(record.GetUserInfo() == nullptr, c.userInfoEntries == 0);
    }
}

TEST_F(NotificationsTest, HandedOverNotificationsAreKeptAsCopies)
{
    UILocalNotification notification;
    notification.alertBody = "first";
    StoreReceivedLocalNotification(notification);
    // Changed after it was stored: a list keeping a reference to the caller's object would now
    // show this text.
    notification.alertBody = "changed afterwards";
    StoreReceivedRemoteNotification({{"aps", PropertyValue::Dictionary({{"alert", "push"}})}});
    // Stops the test before index 0 is read from an empty list.
    ASSERT_EQ(GetReceivedLocalNotifications().size(), 1u);
    EXPECT_EQ(Text(GetReceivedLocalNotifications()[0]->GetAlertBody()), "first");
    ASSERT_EQ(GetReceivedRemoteNotifications().size(), 1u);
    EXPECT_EQ(Text(GetReceivedRemoteNotifications()[0]->GetAlertBody()), "push");
}

TEST_F(NotificationsTest, ManagedFireDatesCrossAsSecondsSinceTheReferenceDate)
{
    auto* notification = New<RovedEngine::iOS::LocalNotification>();
    ASSERT_NE(notification->m_Ptr, nullptr);
    // Refers to the very object the managed notification points to, so each write can be checked
    // on the native side. The reference is valid only until Finalize.
    auto& record = *static_cast<LocalNotificationWrapper*>(notification->m_Ptr);
    EXPECT_EQ(notification->get_fireDate().get_Ticks(), kTicks2001) << "no date reads as the reference date";

    notification->set_fireDate(System::DateTime::FromTicksUtc(kTicks2001));
    EXPECT_EQ(record.GetFireDate(), 0.0);
    // One day and 0.1234567 seconds later. As a double, 86400.1234567 seconds is not exact, which
    // is why the check below allows a difference of one tick.
    const int64_t later = kTicks2001 + 86'400LL * 10'000'000 + 1'234'567;
    notification->set_fireDate(System::DateTime::FromTicksUtc(later));
    const System::DateTime read = notification->get_fireDate();
    EXPECT_LE(std::llabs(read.get_Ticks() - later), 1);
    // The date went in as UTC but only seconds are stored, so its kind is not kept.
    EXPECT_EQ(read.get_Kind(), 0) << "unspecified";

    notification->set_alertBody(StringNew("Wake up"));
    EXPECT_EQ(StringToUTF8(notification->get_alertBody()), "Wake up");
    // Released twice: the second release finds nothing to free.
    notification->Finalize();
    notification->Finalize();
    EXPECT_EQ(notification->m_Ptr, nullptr);
    // A property used after the release raises a managed exception, because the null m_Ptr is
    // noticed before it is used.
    EXPECT_EQ(ManagedExceptionOf([&] { notification->get_alertBody(); }), "System.NullReferenceException: GetRef");
}
