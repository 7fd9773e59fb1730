#pragma once

// App.NativePickerBridge: the managed door to the native picker plug-in. It turns
// dates into whole seconds since 1970 (their wall-clock fields, no time zone) and a
// GUI rectangle into whole pixels, calls the plug-in's entry points, and hands the
// plug-in's answers, sent to its own game object (which must be named
// kNativePickerReceiverName), to the callbacks of the last show.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/DateTime.h"
#include "External/ManagedRuntime/Delegates.h"
#include "External/ManagedRuntime/PluginImport.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"

namespace App
{
enum class PickerMode : int32_t
{
    Items = 0,
    Date = 1,
    Time = 2,
    DateTime = 3,
};
void Describe(ri2var::ClassBuilder<PickerMode>& c);

namespace NativePickerImports
{
using ri2var::PluginImport;
inline constexpr PluginImport<"NativePickerShow", void(int32_t, const char**, int32_t, int64_t, int32_t, int32_t,
                                                        int32_t, int32_t, const char*)>
    NativePickerShow;
inline constexpr PluginImport<"NativePickerHide", void()> NativePickerHide;
inline constexpr PluginImport<"NativePickerIsIphone", bool()> NativePickerIsIphone;
} // namespace NativePickerImports

constexpr const char kNativePickerReceiverName[] = "NativePickerBridge";

struct NativePickerBridge : RovedEngine::MonoBehaviour
{
    using PickedCallback = System::Action<int64_t>;
    using CanceledCallback = System::Action<>;

    PickedCallback* onPicked;
    CanceledCallback* onCanceled;

    static inline NativePickerBridge* s_Instance; // static storage: seen by the collector

    static bool get_IsSupported();
    static NativePickerBridge* get_Instance() { return s_Instance; }
    bool IsIphone();

    void ShowDatePicker(RovedEngine::Rect rect, PickedCallback* picked, CanceledCallback* canceled);
    void ShowDatePicker(System::DateTime date, RovedEngine::Rect rect, PickedCallback* picked,
                        CanceledCallback* canceled);
    void ShowTimePicker(RovedEngine::Rect rect, PickedCallback* picked, CanceledCallback* canceled);
    void ShowTimePicker(System::DateTime date, RovedEngine::Rect rect, PickedCallback* picked,
                        CanceledCallback* canceled);
    void ShowDateTimePicker(RovedEngine::Rect rect, PickedCallback* picked, CanceledCallback* canceled);
    void ShowDateTimePicker(System::DateTime date, RovedEngine::Rect rect, PickedCallback* picked,
                            CanceledCallback* canceled);
    void ShowItemPicker(ri2var::Array<System::String*>* items, RovedEngine::Rect rect, PickedCallback* picked,
                        CanceledCallback* canceled);
    void ShowItemPicker(ri2var::Array<System::String*>* items, int32_t selectedIndex, RovedEngine::Rect rect,
                        PickedCallback* picked, CanceledCallback* canceled);
    void HidePicker();

    // The plug-in's answers.
    void ItemPicked(System::String* text);
    void PickerCanceled(System::String* text);
    void Awake();

    // Whole seconds since 1970-01-01 00:00 of the date's fields, truncated toward zero.
    static int64_t ToUnixSeconds(System::DateTime date);
    static System::DateTime FromUnixSeconds(int64_t seconds);
    static System::DateTime MakeDate(int32_t year, int32_t month, int32_t day);
    static System::DateTime MakeTime(int32_t hour, int32_t minute, int32_t second);
    static System::DateTime MakeDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                                         int32_t second);

    static void Describe(ri2var::ClassBuilder<NativePickerBridge>& c);

private:
    void Show(PickerMode mode, ri2var::Array<System::String*>* items, int64_t selected, RovedEngine::Rect rect,
              PickedCallback* picked, CanceledCallback* canceled);
    void ShowDateMode(PickerMode mode, System::DateTime date, RovedEngine::Rect rect, PickedCallback* picked,
                      CanceledCallback* canceled);
};
} // namespace App
