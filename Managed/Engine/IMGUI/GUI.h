#pragma once

// The managed side of one immediate-mode GUI pass: GUIUtility (begin and end of a
// pass, its exception path, the checks that a pass runs, pixels per point, hot
// and keyboard control, the copy buffer), GUI (the active skin, label and button,
// the changed flag, the window call-back), GUIClip (unclipping points) and
// GUITargetAttribute (the displays a GUI method runs on).

#include "Managed/Engine/IMGUI/GUISkin.h"
#include "Managed/Engine/IMGUI/GUIStyle.h"

#include "External/ManagedRuntime/Delegates.h"

namespace RovedEngine
{
// Thrown by GUI code to leave the pass at once; the pass then ends silently (only
// for this exact class, not for subclasses).
struct GUIExitException : System::Exception
{
    void Ctor() { System::Exception::Ctor(nullptr, nullptr); }
    static void Describe(ri2var::ClassBuilder<GUIExitException>& c);
};

struct GUITargetAttribute : System::Attribute
{
    int32_t displayMask;

    void Ctor() { displayMask = -1; }
    void Ctor(int32_t displayIndex) { displayMask = 1 << displayIndex; }
    // A method for two displays.
    void Ctor(int32_t displayIndex, int32_t displayIndex1) { displayMask = (1 << displayIndex) | (1 << displayIndex1); }
    // The mask of the named instance method's attribute, its own or one on a base
    // method it overrides; -1 without either.
    static int32_t GetGUITargetAttrValue(System::Type* type, System::String* methodName);
    static void Describe(ri2var::ClassBuilder<GUITargetAttribute>& c);
};

// The drag state of a slider control (its record is looked up by the engine).
struct SliderState : System::Object
{
    float dragStartPos;
    float dragStartValue;
    bool isDragging;

    void Ctor() {}
    static void Describe(ri2var::ClassBuilder<SliderState>& c);
};

// What a text field being edited keeps between events: the style it is drawn
// with, how far its text is scrolled, and its content. No control owns the state
// until one starts editing, hence the id of -1.
struct GuiTextEditState : System::Object
{
    static constexpr int32_t kNoControl = -1;

    GUIStyle* style;
    Vector2 scrollOffset;
    GUIContent* content;
    int32_t controlID;

    void Ctor()
    {
        style = GUIStyle::get_none();
        scrollOffset = Vector2{0, 0};
        content = ri2var::New<GUIContent>();
        controlID = kNoControl;
    }
    static void Describe(ri2var::ClassBuilder<GuiTextEditState>& c);
};

namespace GUIUtilityCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.GUIUtility::Internal_GetPixelsPerPoint()", float()>
    Internal_GetPixelsPerPoint;
inline constexpr InternalCall<"RovedEngine.GUIUtility::Internal_GetHotControl()", int32_t()> Internal_GetHotControl;
inline constexpr InternalCall<"RovedEngine.GUIUtility::get_keyboardControl()", int32_t()> get_keyboardControl;
inline constexpr InternalCall<"RovedEngine.GUIUtility::get_systemCopyBuffer()", System::String*()>
    get_systemCopyBuffer;
inline constexpr InternalCall<"RovedEngine.GUIUtility::set_systemCopyBuffer(System.String)", void(System::String*)>
    set_systemCopyBuffer;
inline constexpr InternalCall<"RovedEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)", GUISkin*(int32_t)>
    Internal_GetDefaultSkin;
inline constexpr InternalCall<"RovedEngine.GUIUtility::Internal_ExitGUI()", void()> Internal_ExitGUI;
inline constexpr InternalCall<"RovedEngine.GUIUtility::Internal_GetGUIDepth()", int32_t()> Internal_GetGUIDepth;
} // namespace GUIUtilityCalls

struct GUIUtility : System::Object
{
    static inline int32_t skinMode;
    static inline int32_t passOwnerId;
    static inline Vector2 screenPointOffset;

    static void BeginGUI(int32_t mode, int32_t ownerId, int32_t layoutType);
    static void EndGUI(int32_t layoutType);
    static bool EndGUIFromException(System::Exception* exception);
    static void CheckInsideGUIPass();
    static GUISkin* DefaultSkin() { return GUIUtilityCalls::Internal_GetDefaultSkin(skinMode); }
    static float PixelsPerPoint() { return GUIUtilityCalls::Internal_GetPixelsPerPoint(); }
    static int32_t HotControl() { return GUIUtilityCalls::Internal_GetHotControl(); }
    static int32_t get_keyboardControl() { return GUIUtilityCalls::get_keyboardControl(); }
    static System::String* get_systemCopyBuffer() { return GUIUtilityCalls::get_systemCopyBuffer(); }
    static void set_systemCopyBuffer(System::String* value) { GUIUtilityCalls::set_systemCopyBuffer(value); }
    static Vector2 GUIPointToScreen(Vector2 guiPoint);
    static void Internal_ExitGUI() { GUIUtilityCalls::Internal_ExitGUI(); }
    static int32_t Internal_GetGUIDepth() { return GUIUtilityCalls::Internal_GetGUIDepth(); }

    static void Describe(ri2var::ClassBuilder<GUIUtility>& c);
};

namespace GUICalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.GUI::set_changed(System.Boolean)", void(bool)> set_changed;
inline constexpr InternalCall<"RovedEngine.GUI::INTERNAL_CALL_DoLabel(RovedEngine.Rect&,RovedEngine.GUIContent,"
                              "System.IntPtr)",
                              void(Rect*, GUIContent*, void*)>
    INTERNAL_CALL_DoLabel;
inline constexpr InternalCall<"RovedEngine.GUI::INTERNAL_CALL_DoButton(RovedEngine.Rect&,RovedEngine.GUIContent,"
                              "System.IntPtr)",
                              bool(Rect*, GUIContent*, void*)>
    INTERNAL_CALL_DoButton;
inline constexpr InternalCall<"RovedEngine.GUI::INTERNAL_CALL_DoWindow(System.Int32,RovedEngine.Rect&,"
                              "RovedEngine.GUI/WindowCallback,RovedEngine.GUIContent,RovedEngine.GUIStyle,"
                              "RovedEngine.GUISkin,System.Boolean,RovedEngine.Rect&)",
                              void(int32_t, Rect*, System::Object*, GUIContent*, GUIStyle*, GUISkin*, bool, Rect*)>
    INTERNAL_CALL_DoWindow;
inline constexpr InternalCall<"RovedEngine.GUI::INTERNAL_CALL_DragWindow(RovedEngine.Rect&)", void(Rect*)>
    INTERNAL_CALL_DragWindow;
inline constexpr InternalCall<"RovedEngine.GUI::FocusWindow(System.Int32)", void(int32_t)> FocusWindow;
inline constexpr InternalCall<"RovedEngine.GUI::BringWindowToFront(System.Int32)", void(int32_t)> BringWindowToFront;
} // namespace GUICalls

struct GUI : System::Object
{
    struct WindowCallback : System::MulticastDelegate
    {
        void Invoke(int32_t id) { ri2var::InvokeDelegate<void>(this, id); }
        static void Describe(ri2var::ClassBuilder<WindowCallback>& c);
    };

    static inline GUISkin* activeSkin;

    static GUISkin* GetSkin();
    static void SetSkin(GUISkin* skin);
    static void ApplySkin(GUISkin* skin);
    static void DrawLabel(Rect position, System::String* text, GUIStyle* style);
    static void DrawLabel(Rect position, GUIContent* content, GUIStyle* style);
    static bool DrawButton(Rect position, System::String* text);
    static void set_changed(bool value) { GUICalls::set_changed(value); }
    static void CallWindowDelegate(WindowCallback* function, int32_t id, GUISkin* skin, int32_t forceRect,
                                   float width, float height, GUIStyle* style);
    // A window of the display, drawn with the skin's window style and the text as
    // its title; func draws its contents (window coordinates). Answers the window's
    // rectangle, moved when the player dragged it since the last call.
    static Rect Window(int32_t id, Rect clientRect, WindowCallback* func, System::String* text);
    // In a window's func: pressing in the area (window coordinates) drags the window.
    static void DragWindow(Rect position);
    // Gives the window the keyboard and brings it to the front.
    static void FocusWindow(int32_t windowID);
    static void BringWindowToFront(int32_t windowID);

    static void Describe(ri2var::ClassBuilder<GUI>& c);
};

namespace GUIClipCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.GUIClip::INTERNAL_CALL_Unclip_Vector2(RovedEngine.Vector2&)",
                              void(Vector2*)>
    INTERNAL_CALL_Unclip_Vector2;
} // namespace GUIClipCalls

struct GUIClip : System::Object
{
    static void Unclip_Vector2(Vector2* point) { GUIClipCalls::INTERNAL_CALL_Unclip_Vector2(point); }
    static Vector2 UnclipPoint(Vector2 point)
    {
        Unclip_Vector2(&point);
        return point;
    }
    static void Describe(ri2var::ClassBuilder<GUIClip>& c);
};
} // namespace RovedEngine
