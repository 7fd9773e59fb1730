#pragma once

// RovedEngine.GUISkin: a stored set of GUI styles (twenty built-in slots, any
// number of custom ones), a font and the text-editing settings; the active skin
// of a GUI pass supplies the styles controls draw with. GUISettings is the
// settings record each skin holds.

#include "Managed/Engine/GUIStyle.h"
#include "Managed/Engine/ScriptableObject.h"

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Delegates.h"

namespace RovedEngine
{
namespace GUISettingsCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.GUISettings::Internal_GetCursorFlashSpeed()", float()>
    Internal_GetCursorFlashSpeed;
} // namespace GUISettingsCalls

struct GUISettings : System::Object
{
    bool selectWordOnDoubleClick;
    bool selectLineOnTripleClick;
    Color cursorColor;
    float cursorFlashSpeed;
    Color selectionColor;

    void Ctor();
    bool get_doubleClickSelectsWord() { return selectWordOnDoubleClick; }
    bool get_tripleClickSelectsLine() { return selectLineOnTripleClick; }
    Color get_cursorColor() { return cursorColor; }
    // The engine's blink period when the stored one is negative.
    float get_cursorFlashSpeed();
    Color get_selectionColor() { return selectionColor; }

    static void Describe(ri2var::ClassBuilder<GUISettings>& c);
};

struct GUISkin : ScriptableObject
{
    static constexpr int32_t kBuiltinStyleCount = 20;

    struct SkinChangedCallback : System::MulticastDelegate
    {
        void Invoke() { ri2var::InvokeDelegate<void>(this); }
        static void Describe(ri2var::ClassBuilder<SkinChangedCallback>& c);
    };

    Font* m_Font;
    // Slots 1 to 20, in this order; slot 2 is the button style.
    GUIStyle* m_box;
    GUIStyle* m_button;
    GUIStyle* m_toggle;
    GUIStyle* m_label;
    GUIStyle* m_textField;
    GUIStyle* m_textArea;
    GUIStyle* m_window;
    GUIStyle* m_horizontalSlider;
    GUIStyle* m_horizontalSliderThumb;
    GUIStyle* m_verticalSlider;
    GUIStyle* m_verticalSliderThumb;
    GUIStyle* m_horizontalScrollbar;
    GUIStyle* m_horizontalScrollbarThumb;
    GUIStyle* m_horizontalScrollbarLeftButton;
    GUIStyle* m_horizontalScrollbarRightButton;
    GUIStyle* m_verticalScrollbar;
    GUIStyle* m_verticalScrollbarThumb;
    GUIStyle* m_verticalScrollbarUpButton;
    GUIStyle* m_verticalScrollbarDownButton;
    GUIStyle* m_ScrollView;
    ri2var::Array<GUIStyle*>* m_CustomStyles;
    GUISettings* m_Settings;
    System::Collections::Generic::Dictionary<System::String*, GUIStyle*>* styleTable;

    static inline GUIStyle* errorStyle;
    static inline SkinChangedCallback* skinChanged;
    static inline GUISkin* currentSkin;

    void Ctor();
    void HandleEnable() { Refresh(); }
    void Refresh();

    Font* get_font() { return m_Font; }
    void set_font(Font* value);
    GUIStyle* GetBuiltinStyle(int32_t slot) { return Slot(slot); }
    void SetBuiltinStyle(int32_t slot, GUIStyle* style);
    GUIStyle* get_box() { return m_box; }
    void set_box(GUIStyle* value) { SetBuiltinStyle(1, value); }
    GUIStyle* get_button() { return m_button; }
    void set_button(GUIStyle* value) { SetBuiltinStyle(2, value); }
    GUIStyle* get_label() { return m_label; }
    GUIStyle* get_window() { return m_window; }
    void set_label(GUIStyle* value) { SetBuiltinStyle(4, value); }
    ri2var::Array<GUIStyle*>* get_customStyles() { return m_CustomStyles; }
    void set_customStyles(ri2var::Array<GUIStyle*>* value);
    GUISettings* get_settings() { return m_Settings; }

    static GUIStyle* get_errorStyle();
    static void ResetStatics();
    void Activate();
    GUIStyle* StyleByName(System::String* name);
    GUIStyle* LookUpStyle(System::String* name);

    static void add_skinChanged(SkinChangedCallback* callback);
    static void remove_skinChanged(SkinChangedCallback* callback);

    static void Describe(ri2var::ClassBuilder<GUISkin>& c);

private:
    GUIStyle*& Slot(int32_t slot) { return (&m_box)[slot - 1]; }
    void BuildStyleTable();
};

// The fixed style name of a built-in slot (1..20).
const char* GUISkinSlotName(int32_t slot);
} // namespace RovedEngine
