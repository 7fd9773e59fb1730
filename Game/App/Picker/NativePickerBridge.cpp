/*
 * Opens the phone's native picker and routes its answer back to managed callbacks. The public show
 * methods differ in mode and starting value: dates pass through ShowDateMode, item lists go
 * straight to Show, and Show makes the single native call. The bridge holds one pair of callbacks,
 * so a second show before an answer arrives redirects that answer to the newer caller. On other
 * platforms shows and hides return early and leave the callbacks as they were. Awake has to run
 * before get_Instance can hand out the bridge.
 */
#include "Game/App/Picker/NativePickerBridge.h"

#include "External/ManagedRuntime/Text.h"
#include "Game/App/AppText.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Player/Application.h"

#include <string>
#include <vector>

using namespace ri2var;

namespace App
{
namespace
{
constexpr int32_t kIPhonePlatform = 8;
constexpr int32_t kAndroidPlatform = 11;
constexpr const char kPickedLogPrefix[] = "native picker answered ";
constexpr const char kCanceledLog[] = "native picker canceled";
constexpr const char kUnsupportedWarning[] = "The native picker works on the phone and tablet players only: "
                                             "its shows and hides do nothing here.";

System::DateTime UnixEpoch()
{
    return System::DateTime::FromTicks(System::DateTime::kUnixEpochTicks);
}
} // namespace

void Describe(ClassBuilder<PickerMode>& c)
{
    c.Name(kAppNamespace, "PickerMode");
}

bool NativePickerBridge::get_IsSupported()
{
    const int32_t platform = RovedEngine::Application::get_platform();
    return platform == kIPhonePlatform || platform == kAndroidPlatform;
}

bool NativePickerBridge::IsIphone()
{
    return NativePickerImports::NativePickerIsIphone();
}

// The meaning of selected depends on the mode: seconds since 1970 for dates and times, an index
// for items, -1 for items with no preference. Callers have to test get_IsSupported first, as this
// method goes to the plug-in without asking.
void NativePickerBridge::Show(PickerMode mode, Array<System::String*>* items, int64_t selected, RovedEngine::Rect rect,
                              PickedCallback* picked, CanceledCallback* canceled)
{
    onPicked = picked;
    onCanceled = canceled;
    std::vector<std::string> texts;
    if (items != nullptr)
        for (int32_t i = 0; i < items->get_Length(); ++i)
            texts.push_back(Utf8(items->Data()[i]));
    std::vector<const char*> pointers;
    // A second loop, run once texts is complete: a push_back that grows the vector moves its
    // strings, and pointers to short texts, which are commonly stored inside the string object,
    // would then dangle. The pointers hold only until this method returns.
    for (const std::string& text : texts)
        pointers.push_back(text.c_str());
    // With null items, as in the date modes, the count is 0. The casts drop the fractions of the
    // rectangle: 187.5 becomes 187.
    NativePickerImports::NativePickerShow(int32_t(mode), pointers.data(), int32_t(pointers.size()), selected,
                                          int32_t(rect.x), int32_t(rect.y), int32_t(rect.width), int32_t(rect.height),
                                          kNativePickerReceiverName);
}

void NativePickerBridge::ShowDateMode(PickerMode mode, System::DateTime date, RovedEngine::Rect rect,
                                      PickedCallback* picked, CanceledCallback* canceled)
{
    if (!get_IsSupported())
        return;
    Show(mode, nullptr, ToUnixSeconds(date), rect, picked, canceled);
}

// Without a date argument the picker starts at the current local time, read at the moment of the
// call.
void NativePickerBridge::ShowDatePicker(RovedEngine::Rect rect, PickedCallback* picked, CanceledCallback* canceled)
{
    ShowDateMode(PickerMode::Date, System::DateTime::get_Now(), rect, picked, canceled);
}

void NativePickerBridge::ShowDatePicker(System::DateTime date, RovedEngine::Rect rect, PickedCallback* picked,
                                        CanceledCallback* canceled)
{
    ShowDateMode(PickerMode::Date, date, rect, picked, canceled);
}

void NativePickerBridge::ShowTimePicker(RovedEngine::Rect rect, PickedCallback* picked, CanceledCallback* canceled)
{
    ShowDateMode(PickerMode::Time, System::DateTime::get_Now(), rect, picked, canceled);
}

void NativePickerBridge::ShowTimePicker(System::DateTime date, RovedEngine::Rect rect, PickedCallback* picked,
                                        CanceledCallback* canceled)
{
    ShowDateMode(PickerMode::Time, date, rect, picked, canceled);
}

void NativePickerBridge::ShowDateTimePicker(RovedEngine::Rect rect, PickedCallback* picked,
                                            CanceledCallback* canceled)
{
    ShowDateMode(PickerMode::DateTime, System::DateTime::get_Now(), rect, picked, canceled);
}

void NativePickerBridge::ShowDateTimePicker(System::DateTime date, RovedEngine::Rect rect, PickedCallback* picked,
                                            CanceledCallback* canceled)
{
    ShowDateMode(PickerMode::DateTime, date, rect, picked, canceled);
}

void NativePickerBridge::ShowItemPicker(Array<System::String*>* items, RovedEngine::Rect rect, PickedCallback* picked,
                                        CanceledCallback* canceled)
{
    constexpr int64_t kNoPreference = -1;
    if (!get_IsSupported())
        return;
    onPicked = picked;
    onCanceled = canceled;
    // The null test comes after the platform test, so null items raise only where the picker is
    // supported.
    if (items == nullptr)
        RaiseNullReference();
    Show(PickerMode::Items, items, kNoPreference, rect, picked, canceled);
}

void NativePickerBridge::ShowItemPicker(Array<System::String*>* items, int32_t selectedIndex, RovedEngine::Rect rect,
                                        PickedCallback* picked, CanceledCallback* canceled)
{
    if (!get_IsSupported())
        return;
    onPicked = picked;
    onCanceled = canceled;
    if (items == nullptr)
        RaiseNullReference();
    Show(PickerMode::Items, items, int64_t(selectedIndex), rect, picked, canceled);
}

void NativePickerBridge::HidePicker()
{
    if (get_IsSupported())
        NativePickerImports::NativePickerHide();
}

void NativePickerBridge::ItemPicked(System::String* text)
{
    Log(kPickedLogPrefix + Utf8(text));
    // Parse raises on text that is not a whole number, and the callback is then not reached; the
    // log line above still shows what arrived. The value is an index in item mode and seconds in
    // the date modes.
    const int64_t value = System::Int64::Parse(text);
    // The callback stays stored after the call, so a further answer from the same picker invokes
    // it again.
    if (onPicked != nullptr)
        onPicked->Invoke(value);
}

void NativePickerBridge::PickerCanceled(System::String*)
{
    Log(kCanceledLog);
    if (onCanceled != nullptr)
        onCanceled->Invoke();
}

void NativePickerBridge::Awake()
{
    // The last bridge to wake becomes the instance. It is set on unsupported platforms too, so
    // callers there still get a bridge, one whose shows do nothing.
    s_Instance = this;
    if (!get_IsSupported())
        RovedEngine::Debug::LogWarning(Str(kUnsupportedWarning));
}

int64_t NativePickerBridge::ToUnixSeconds(System::DateTime date)
{
    // A tick is 100 nanoseconds, so 10,000,000 make a second: 1970-01-02 00:00 lies
    // 864,000,000,000 ticks after the epoch and gives 86,400. A moment 1.5 seconds before the
    // epoch gives -1.
    const double seconds = double(date.get_Ticks() - UnixEpoch().get_Ticks()) / 10'000'000.0;
    return int64_t(seconds); // toward zero
}

// Undoes ToUnixSeconds for whole seconds; a fraction dropped there does not come back.
System::DateTime NativePickerBridge::FromUnixSeconds(int64_t seconds)
{
    return UnixEpoch().AddSeconds(double(seconds));
}

// The time of day is midnight, so 2012-12-23 becomes 1,356,220,800 in ToUnixSeconds.
System::DateTime NativePickerBridge::MakeDate(int32_t year, int32_t month, int32_t day)
{
    System::DateTime date{};
    date.Ctor(year, month, day);
    return date;
}

// The epoch's own day is used so that the seconds count from midnight: 14:45:00 gives 14 * 3600 +
// 45 * 60 = 53,100.
System::DateTime NativePickerBridge::MakeTime(int32_t hour, int32_t minute, int32_t second)
{
    return MakeDateTime(1970, 1, 1, hour, minute, second);
}

System::DateTime NativePickerBridge::MakeDateTime(int32_t year, int32_t month, int32_t day, int32_t hour,
                                                  int32_t minute, int32_t second)
{
    System::DateTime date{};
    date.Ctor(year, month, day, hour, minute, second);
    return date;
}

// Overloaded names need their signature spelled out, since the name alone does not say which
// method is meant. The helpers Show and ShowDateMode are not registered and are reached from C++
// only.
void NativePickerBridge::Describe(ClassBuilder<NativePickerBridge>& c)
{
    using Self = NativePickerBridge;
    using Rect = RovedEngine::Rect;
    using Date = System::DateTime;
    using Items = Array<System::String*>;
    c.Name(kAppNamespace, "NativePickerBridge")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(onPicked, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(onCanceled, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_STATIC_FIELD(s_Instance, kFieldPrivate)
        .RI2VAR_METHOD(get_IsSupported)
        .RI2VAR_METHOD(get_Instance)
        .RI2VAR_METHOD(IsIphone)
        .RI2VAR_OVERLOAD(ShowDatePicker, void(Rect, PickedCallback*, CanceledCallback*))
        .RI2VAR_OVERLOAD(ShowDatePicker, void(Date, Rect, PickedCallback*, CanceledCallback*))
        .RI2VAR_OVERLOAD(ShowTimePicker, void(Rect, PickedCallback*, CanceledCallback*))
        .RI2VAR_OVERLOAD(ShowTimePicker, void(Date, Rect, PickedCallback*, CanceledCallback*))
        .RI2VAR_OVERLOAD(ShowDateTimePicker, void(Rect, PickedCallback*, CanceledCallback*))
        .RI2VAR_OVERLOAD(ShowDateTimePicker, void(Date, Rect, PickedCallback*, CanceledCallback*))
        .RI2VAR_OVERLOAD(ShowItemPicker, void(Items*, Rect, PickedCallback*, CanceledCallback*))
        .RI2VAR_OVERLOAD(ShowItemPicker, void(Items*, int32_t, Rect, PickedCallback*, CanceledCallback*))
        .RI2VAR_METHOD(HidePicker)
        .RI2VAR_METHOD(ItemPicked)
        .RI2VAR_METHOD(PickerCanceled)
        .RI2VAR_METHOD(Awake, kMethodPrivate)
        .RI2VAR_METHOD(ToUnixSeconds)
        .RI2VAR_METHOD(FromUnixSeconds)
        .RI2VAR_METHOD(MakeDate)
        .RI2VAR_METHOD(MakeTime)
        .RI2VAR_METHOD(MakeDateTime);
}
} // namespace App
