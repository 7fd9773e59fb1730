/*
 * Holds the twenty built-in styles as separate pointer fields that can also be reached by slot
 * number, with a name-keyed dictionary beside them for lookup by string. Each named setter passes
 * its fixed slot number to SetBuiltinStyle, so replacing a built-in style has one common path,
 * while the getters return the stored pointers directly. Enabling a skin runs Refresh. The static
 * currentSkin is shared state: GUIStyle::FromName reads it to turn a string into a style, so a
 * named style can be resolved only after a skin has been made current.
 */
#pragma once

// RovedEngine.GUISkin: a stored set of GUI styles (twenty built-in slots, any
// number of custom ones), a font and the text-editing settings; the active skin
// of a GUI pass supplies the styles controls draw with. GUISettings is the
// settings record each skin holds.

#include "Managed/Engine/IMGUI/GUIStyle.h"
#include "Managed/Engine/Mono/ScriptableObject.h"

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
    // Shown during the visible half of the blink; in the hidden half the drawing code uses a
    // transparent colour in its place.
    Color cursorColor;
    // Length of one full blink, shown and hidden halves together, in the unit of
    // Time::get_realtimeSinceStartup. Zero gives a cursor that does not blink, so zero and
    // negative values have different meanings.
    float cursorFlashSpeed;
    // Taken from the skin for each text selection draw, so it applies whichever style is drawing
    // the text.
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

    // Carries no arguments, so a subscriber that needs to know which skin is in use has to read it
    // from currentSkin.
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
    // Second view of the same style objects, keyed by name. It can be missing, so code that reads
    // it has to build it first, as GetEnumerator does.
    System::Collections::Generic::Dictionary<System::String*, GUIStyle*>* styleTable;

    static inline GUIStyle* errorStyle;
    static inline SkinChangedCallback* skinChanged;
    // GUIStyle::FromName tests this before use and falls back to the error style, with a logged
    // error, when no usable skin is set.
    static inline GUISkin* currentSkin;

    void Ctor();
    // Goes through the same Refresh as a programmatic change, so an enabled skin does not depend
    // on a setter having been called first.
    void HandleEnable() { Refresh(); }
    void Refresh();

    Font* get_font() { return m_Font; }
    void set_font(Font* value);
    // Takes the 1-based slot number, not an array index: 4 returns m_label.
    GUIStyle* GetBuiltinStyle(int32_t slot) { return Slot(slot); }
    void SetBuiltinStyle(int32_t slot, GUIStyle* style);
    // One getter and setter per built-in slot; every setter refreshes the table.
    GUIStyle* get_box() { return m_box; }
    void set_box(GUIStyle* value) { SetBuiltinStyle(1, value); }
    GUIStyle* get_button() { return m_button; }
    void set_button(GUIStyle* value) { SetBuiltinStyle(2, value); }
    GUIStyle* get_toggle() { return m_toggle; }
    void set_toggle(GUIStyle* value) { SetBuiltinStyle(3, value); }
    GUIStyle* get_label() { return m_label; }
    void set_label(GUIStyle* value) { SetBuiltinStyle(4, value); }
    GUIStyle* get_textField() { return m_textField; }
    void set_textField(GUIStyle* value) { SetBuiltinStyle(5, value); }
    GUIStyle* get_textArea() { return m_textArea; }
    void set_textArea(GUIStyle* value) { SetBuiltinStyle(6, value); }
    GUIStyle* get_window() { return m_window; }
    void set_window(GUIStyle* value) { SetBuiltinStyle(7, value); }
    GUIStyle* get_horizontalSlider() { return m_horizontalSlider; }
    void set_horizontalSlider(GUIStyle* value) { SetBuiltinStyle(8, value); }
    GUIStyle* get_horizontalSliderThumb() { return m_horizontalSliderThumb; }
    void set_horizontalSliderThumb(GUIStyle* value) { SetBuiltinStyle(9, value); }
    GUIStyle* get_verticalSlider() { return m_verticalSlider; }
    void set_verticalSlider(GUIStyle* value) { SetBuiltinStyle(10, value); }
    GUIStyle* get_verticalSliderThumb() { return m_verticalSliderThumb; }
    void set_verticalSliderThumb(GUIStyle* value) { SetBuiltinStyle(11, value); }
    GUIStyle* get_horizontalScrollbar() { return m_horizontalScrollbar; }
    void set_horizontalScrollbar(GUIStyle* value) { SetBuiltinStyle(12, value); }
    GUIStyle* get_horizontalScrollbarThumb() { return m_horizontalScrollbarThumb; }
    void set_horizontalScrollbarThumb(GUIStyle* value) { SetBuiltinStyle(13, value); }
    GUIStyle* get_horizontalScrollbarLeftButton() { return m_horizontalScrollbarLeftButton; }
    void set_horizontalScrollbarLeftButton(GUIStyle* value) { SetBuiltinStyle(14, value); }
    GUIStyle* get_horizontalScrollbarRightButton() { return m_horizontalScrollbarRightButton; }
    void set_horizontalScrollbarRightButton(GUIStyle* value) { SetBuiltinStyle(15, value); }
    GUIStyle* get_verticalScrollbar() { return m_verticalScrollbar; }
    void set_verticalScrollbar(GUIStyle* value) { SetBuiltinStyle(16, value); }
    GUIStyle* get_verticalScrollbarThumb() { return m_verticalScrollbarThumb; }
    void set_verticalScrollbarThumb(GUIStyle* value) { SetBuiltinStyle(17, value); }
    GUIStyle* get_verticalScrollbarUpButton() { return m_verticalScrollbarUpButton; }
    void set_verticalScrollbarUpButton(GUIStyle* value) { SetBuiltinStyle(18, value); }
    GUIStyle* get_verticalScrollbarDownButton() { return m_verticalScrollbarDownButton; }
    void set_verticalScrollbarDownButton(GUIStyle* value) { SetBuiltinStyle(19, value); }
    GUIStyle* get_scrollView() { return m_ScrollView; }
    void set_scrollView(GUIStyle* value) { SetBuiltinStyle(20, value); }
    ri2var::Array<GUIStyle*>* get_customStyles() { return m_CustomStyles; }
    void set_customStyles(ri2var::Array<GUIStyle*>* value);
    // Returns the record itself and not a copy, so a change made through the pointer is seen by
    // the next cursor or selection draw that uses this skin.
    GUISettings* get_settings() { return m_Settings; }

    static GUIStyle* get_errorStyle();
    static void ResetStatics();
    void Activate();
    GUIStyle* StyleByName(System::String* name);
    GUIStyle* LookUpStyle(System::String* name);

    // Walks the style table's values in table order (the built-in styles, then the
    // custom ones under names no built-in style has).
    struct StyleEnumerator : System::Object
    {
        System::Collections::Generic::Dictionary<System::String*, GUIStyle*>* m_Table;
        int32_t m_Index;

        void Ctor(System::Collections::Generic::Dictionary<System::String*, GUIStyle*>* table);
        System::Object* get_Current();
        bool MoveNext();
        // Minus one stands before the first entry, so the enumerator has to be advanced once
        // before there is a current style.
        void Reset() { m_Index = -1; }

        static void Describe(ri2var::ClassBuilder<StyleEnumerator>& c);
    };
    // Builds the style table when it is missing.
    System::Collections::IEnumerator* GetEnumerator();

    static void add_skinChanged(SkinChangedCallback* callback);
    static void remove_skinChanged(SkinChangedCallback* callback);

    static void Describe(ri2var::ClassBuilder<GUISkin>& c);

private:
    // Treats the fields from m_box to m_ScrollView as one array, so they must stay adjacent and in
    // slot order. Slot 1 is m_box, slot 2 is element 1, m_button, and slot 20 is element 19,
    // m_ScrollView. The slot has to be in 1..20: 0 would land on m_Font and 21 on m_CustomStyles.
    // The result is a reference, so assigning to it changes the field.
    GUIStyle*& Slot(int32_t slot) { return (&m_box)[slot - 1]; }
    void BuildStyleTable();
};

// The fixed style name of a built-in slot (1..20).
const char* GUISkinSlotName(int32_t slot);
} // namespace RovedEngine
