/*
 * Gives managed code access to native style records through tables of internal calls, with thin
 * inline accessors on top. Plain properties are not cached: each read or write goes to the native
 * side. What the managed objects do keep is the state and offset handles, a font reference and
 * each state's background. The named state and offset accessors reduce to an index into GetState,
 * SetState, GetOffset or SetOffset. Drawing and measuring pass the raw m_Ptr in place of the
 * object, so a style must have been constructed or loaded before either is used.
 */
#pragma once

// RovedEngine.GUIStyle and its parts: a style is a handle on a native style
// record of the immediate-mode GUI (eight visual states, four offsets, font,
// alignment, wrapping, clipping, fixed sizes, stretch flags); GUIStyleState is
// one state inside a style (or an own record), GUIContent the text, image and
// tooltip handed to drawing and measuring.

#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Math/RectOffset.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Mono/HandleHolder.h"
#include "Managed/Engine/TextRendering/Font.h"
#include "Managed/Engine/TextRendering/TextGenerator.h"
#include "Managed/Engine/Textures/Texture2D.h"

namespace RovedEngine
{
// Crosses to the native side as a plain 32-bit integer, so the numeric values are part of the
// interface and cannot be renumbered here alone.
enum class ImagePosition : int32_t
{
    ImageLeft = 0,
    ImageAbove = 1,
    // The one value get_heightDependsOnWidth singles out: with no text shown there is nothing to
    // wrap.
    ImageOnly = 2,
    TextOnly = 3,
};
void Describe(ri2var::ClassBuilder<ImagePosition>& c);

// Cast to and from a 32-bit integer at the internal calls, so these values are fixed as well.
enum class TextClipping : int32_t
{
    Overflow = 0,
    Clip = 1,
};
void Describe(ri2var::ClassBuilder<TextClipping>& c);

// A reference object with plain setters, so whoever holds the same instance sees a change. That
// matters for the static instances, which many draws share.
struct GUIContent : System::Object
{
    // Can be null: the setter stores what it is given, and ResetTemporaries puts null in the
    // temporaries.
    System::String* m_Text;
    Texture* m_Image;
    System::String* m_TipText;

    // Holds the text of the latest TempText call. It must not be stored by callers, since the next
    // call changes it in place.
    static inline GUIContent* s_TempText;
    static inline GUIContent* s_TempImage;
    static inline GUIContent* s_TempTextImage;
    // Has a second role as the marker that all the statics have been created, so it must not be
    // set on its own.
    static inline GUIContent* s_Empty;

    void Ctor();
    void Ctor(System::String* text);
    System::String* get_text() { return m_Text; }
    void set_text(System::String* text) { m_Text = text; }
    Texture* get_image() { return m_Image; }
    void set_image(Texture* image) { m_Image = image; }
    System::String* get_tooltip() { return m_TipText; }
    void set_tooltip(System::String* tooltip) { m_TipText = tooltip; }

    static GUIContent* get_none();
    static GUIContent* TempText(System::String* text);
    static GUIContent* TempImage(Texture* image);
    static void ResetTemporaries();

    static void Describe(ri2var::ClassBuilder<GUIContent>& c);

private:
    // Has to run before the statics are used; the public static methods of this type each call it,
    // directly and first.
    static void EnsureStatics();
};

struct GUIStyle;
struct GUIStyleState;
// Passed by address to Internal_Draw, so the order and width of the fields are a layout shared
// with native code. Adding or moving a field here would shift what the other side reads.
struct Internal_DrawArguments
{
    // The style's m_Ptr. Internal_Draw has no style parameter, so this is how it learns which
    // style to draw.
    void* target;
    Rect position;
    // A 32-bit integer holding 0 or 1, as are the other flags; a one-byte bool would change the
    // layout.
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
    static void Describe(ri2var::ClassBuilder<Internal_DrawArguments>& c);
};
// The same kind of shared layout for text with a selection, with the character range and two
// colours placed between the position and the flags.
struct Internal_DrawWithTextSelectionArguments
{
    void* target;
    Rect position;
    int32_t firstPos;
    int32_t lastPos;
    // Already adjusted for the blink: it is the skin's cursor colour or a fully transparent one,
    // depending on the moment of the draw.
    Color cursorColor;
    Color selectionColor;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
    // Comes straight from the caller; the shorter DrawWithTextSelection overload sends false.
    int32_t drawSelectionAsComposition;
    static void Describe(ri2var::ClassBuilder<Internal_DrawWithTextSelectionArguments>& c);
};

namespace GUIStyleStateCalls
{
using ri2var::InternalCall;
// The string names the managed signature and the second template argument gives the C++ types used
// for the call, so the two must be kept in step. For an instance method the object is an explicit
// first C++ parameter that the string does not list.
inline constexpr InternalCall<"RovedEngine.GUIStyleState::Init()", void(GUIStyleState*)> Init;
inline constexpr InternalCall<"RovedEngine.GUIStyleState::Cleanup()", void(GUIStyleState*)> Cleanup;
inline constexpr InternalCall<"RovedEngine.GUIStyleState::GetBackgroundInternal()", Texture2D*(GUIStyleState*)>
    GetBackgroundInternal;
// Counterpart of GetBackgroundInternal for the load path, used by BoundStateAfterLoad.
inline constexpr InternalCall<"RovedEngine.GUIStyleState::GetBackgroundInternalFromDeserialization()",
                              Texture2D*(GUIStyleState*)>
    GetBackgroundInternalFromDeserialization;
// A managed reference such as Color& appears as a pointer on the C++ side, here and in the calls
// below.
inline constexpr InternalCall<"RovedEngine.GUIStyleState::INTERNAL_set_textColor(RovedEngine.Color&)",
                              void(GUIStyleState*, Color*)>
    INTERNAL_set_textColor;
} // namespace GUIStyleStateCalls

// Comes in two kinds told apart by m_SourceStyle: null for a state that owns its record, non-null
// for one that points into a style. Changing the second kind changes that style directly.
struct GUIStyleState : System::Object
{
    // Address of the native state record. In a bound state it was obtained from the style's record
    // and must not be released through this object.
    void* m_Ptr;
    GUIStyle* m_SourceStyle;
    // A copy of the reference taken when BoundState or BoundStateAfterLoad makes the handle. The
    // parameterless constructor does not assign it.
    Texture2D* m_Background;

    void Ctor();
    void Ctor(GUIStyle* sourceStyle, void* source);
    void Finalize();

    static GUIStyleState* BoundState(GUIStyle* style, void* address);
    static GUIStyleState* BoundStateAfterLoad(GUIStyle* style, void* address);

    // As read when the handle was made.
    Texture2D* get_background() { return m_Background; }
    // Writes through to the native record and keeps no managed copy. The address is that of the
    // parameter, which lives until the call returns.
    void set_textColor(Color value) { GUIStyleStateCalls::INTERNAL_set_textColor(this, &value); }

    static void Describe(ri2var::ClassBuilder<GUIStyleState>& c);
};

namespace GUIStyleCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.GUIStyle::Init()", void(GUIStyle*)> Init;
// Takes the new style first and the one to copy from second.
inline constexpr InternalCall<"RovedEngine.GUIStyle::InitCopy(RovedEngine.GUIStyle)", void(GUIStyle*, GUIStyle*)>
    InitCopy;
inline constexpr InternalCall<"RovedEngine.GUIStyle::Cleanup()", void(GUIStyle*)> Cleanup;
inline constexpr InternalCall<"RovedEngine.GUIStyle::get_name()", System::String*(GUIStyle*)> get_name;
inline constexpr InternalCall<"RovedEngine.GUIStyle::set_name(System.String)", void(GUIStyle*, System::String*)>
    set_name;
// Here the style is listed in the signature string itself, and the address comes back through the
// last parameter, an IntPtr& that becomes void**.
inline constexpr InternalCall<"RovedEngine.GUIStyle::INTERNAL_CALL_GetStyleStatePtr(RovedEngine.GUIStyle,"
                              "System.Int32,System.IntPtr&)",
                              void(GUIStyle*, int32_t, void**)>
    INTERNAL_CALL_GetStyleStatePtr;
// An instance method, so the style is missing from the string but still comes first in the C++
// types. The last argument is a native state address, not a managed state.
inline constexpr InternalCall<"RovedEngine.GUIStyle::AssignStyleState(System.Int32,System.IntPtr)",
                              void(GUIStyle*, int32_t, void*)>
    AssignStyleState;
// Expects the native offset index, where 1 is margin and 2 is padding, and not the position of the
// managed field.
inline constexpr InternalCall<"RovedEngine.GUIStyle::INTERNAL_CALL_GetRectOffsetPtr(RovedEngine.GUIStyle,"
                              "System.Int32,System.IntPtr&)",
                              void(GUIStyle*, int32_t, void**)>
    INTERNAL_CALL_GetRectOffsetPtr;
inline constexpr InternalCall<"RovedEngine.GUIStyle::AssignRectOffset(System.Int32,System.IntPtr)",
                              void(GUIStyle*, int32_t, void*)>
    AssignRectOffset;
// Enums are declared as int32_t on the C++ side, and the accessors in GUIStyle do the casts.
inline constexpr InternalCall<"RovedEngine.GUIStyle::get_imagePosition()", int32_t(GUIStyle*)> get_imagePosition;
inline constexpr InternalCall<"RovedEngine.GUIStyle::set_imagePosition(RovedEngine.ImagePosition)",
                              void(GUIStyle*, int32_t)>
    set_imagePosition;
inline constexpr InternalCall<"RovedEngine.GUIStyle::get_alignment()", int32_t(GUIStyle*)> get_alignment;
inline constexpr InternalCall<"RovedEngine.GUIStyle::set_alignment(RovedEngine.TextAnchor)", void(GUIStyle*, int32_t)>
    set_alignment;
inline constexpr InternalCall<"RovedEngine.GUIStyle::get_wordWrap()", bool(GUIStyle*)> get_wordWrap;
inline constexpr InternalCall<"RovedEngine.GUIStyle::set_wordWrap(System.Boolean)", void(GUIStyle*, bool)>
    set_wordWrap;
inline constexpr InternalCall<"RovedEngine.GUIStyle::get_clipping()", int32_t(GUIStyle*)> get_clipping;
inline constexpr InternalCall<"RovedEngine.GUIStyle::set_clipping(RovedEngine.TextClipping)",
                              void(GUIStyle*, int32_t)>
    set_clipping;
// Structs are returned through a pointer, so the getter that wraps this has to supply a local
// variable to be filled.
inline constexpr InternalCall<"RovedEngine.GUIStyle::INTERNAL_get_contentOffset(RovedEngine.Vector2&)",
                              void(GUIStyle*, Vector2*)>
    INTERNAL_get_contentOffset;
inline constexpr InternalCall<"RovedEngine.GUIStyle::INTERNAL_set_contentOffset(RovedEngine.Vector2&)",
                              void(GUIStyle*, Vector2*)>
    INTERNAL_set_contentOffset;
inline constexpr InternalCall<"RovedEngine.GUIStyle::INTERNAL_get_Internal_clipOffset(RovedEngine.Vector2&)",
                              void(GUIStyle*, Vector2*)>
    INTERNAL_get_Internal_clipOffset;
inline constexpr InternalCall<"RovedEngine.GUIStyle::INTERNAL_set_Internal_clipOffset(RovedEngine.Vector2&)",
                              void(GUIStyle*, Vector2*)>
    INTERNAL_set_Internal_clipOffset;
inline constexpr InternalCall<"RovedEngine.GUIStyle::get_fixedWidth()", float(GUIStyle*)> get_fixedWidth;
inline constexpr InternalCall<"RovedEngine.GUIStyle::set_fixedWidth(System.Single)", void(GUIStyle*, float)>
    set_fixedWidth;
inline constexpr InternalCall<"RovedEngine.GUIStyle::get_fixedHeight()", float(GUIStyle*)> get_fixedHeight;
inline constexpr InternalCall<"RovedEngine.GUIStyle::set_fixedHeight(System.Single)", void(GUIStyle*, float)>
    set_fixedHeight;
inline constexpr InternalCall<"RovedEngine.GUIStyle::get_stretchWidth()", bool(GUIStyle*)> get_stretchWidth;
inline constexpr InternalCall<"RovedEngine.GUIStyle::set_stretchWidth(System.Boolean)", void(GUIStyle*, bool)>
    set_stretchWidth;
inline constexpr InternalCall<"RovedEngine.GUIStyle::get_stretchHeight()", bool(GUIStyle*)> get_stretchHeight;
inline constexpr InternalCall<"RovedEngine.GUIStyle::set_stretchHeight(System.Boolean)", void(GUIStyle*, bool)>
    set_stretchHeight;
inline constexpr InternalCall<"RovedEngine.GUIStyle::get_fontSize()", int32_t(GUIStyle*)> get_fontSize;
inline constexpr InternalCall<"RovedEngine.GUIStyle::set_fontSize(System.Int32)", void(GUIStyle*, int32_t)>
    set_fontSize;
inline constexpr InternalCall<"RovedEngine.GUIStyle::get_fontStyle()", int32_t(GUIStyle*)> get_fontStyle;
inline constexpr InternalCall<"RovedEngine.GUIStyle::set_fontStyle(RovedEngine.FontStyle)", void(GUIStyle*, int32_t)>
    set_fontStyle;
inline constexpr InternalCall<"RovedEngine.GUIStyle::get_richText()", bool(GUIStyle*)> get_richText;
inline constexpr InternalCall<"RovedEngine.GUIStyle::set_richText(System.Boolean)", void(GUIStyle*, bool)>
    set_richText;
inline constexpr InternalCall<"RovedEngine.GUIStyle::GetFontInternal()", Font*(GUIStyle*)> GetFontInternal;
// Used in place of GetFontInternal while a style is being deserialized.
inline constexpr InternalCall<"RovedEngine.GUIStyle::GetFontInternalDuringLoadingThread()", Font*(GUIStyle*)>
    GetFontInternalDuringLoadingThread;
inline constexpr InternalCall<"RovedEngine.GUIStyle::SetFontInternal(RovedEngine.Font)", void(GUIStyle*, Font*)>
    SetFontInternal;
// Takes the native address as IntPtr, as the drawing and measuring calls below do, so callers pass
// m_Ptr and not the style.
inline constexpr InternalCall<"RovedEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)", float(void*)>
    Internal_GetLineHeight;
// Has no style parameter: the setting is not tied to a single style.
inline constexpr InternalCall<"RovedEngine.GUIStyle::SetDefaultFont(RovedEngine.Font)", void(Font*)> SetDefaultFont;
// The style is found through the target field of the argument record, which is why only the
// content and the record are passed.
inline constexpr InternalCall<"RovedEngine.GUIStyle::Internal_Draw(RovedEngine.GUIContent,"
                              "RovedEngine.Internal_DrawArguments&)",
                              void(GUIContent*, Internal_DrawArguments*)>
    Internal_Draw;
inline constexpr InternalCall<"RovedEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr,RovedEngine.Rect&,"
                              "RovedEngine.GUIContent,System.Int32,System.Boolean)",
                              void(void*, Rect*, GUIContent*, int32_t, bool)>
    INTERNAL_CALL_Internal_Draw2;
inline constexpr InternalCall<"RovedEngine.GUIStyle::INTERNAL_CALL_Internal_DrawPrefixLabel(System.IntPtr,"
                              "RovedEngine.Rect&,RovedEngine.GUIContent,System.Int32,System.Boolean)",
                              void(void*, Rect*, GUIContent*, int32_t, bool)>
    INTERNAL_CALL_Internal_DrawPrefixLabel;
inline constexpr InternalCall<"RovedEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor(System.IntPtr,"
                              "RovedEngine.Rect&,RovedEngine.GUIContent,System.Int32,RovedEngine.Color&)",
                              void(void*, Rect*, GUIContent*, int32_t, Color*)>
    INTERNAL_CALL_Internal_DrawCursor;
inline constexpr InternalCall<"RovedEngine.GUIStyle::Internal_DrawWithTextSelection(RovedEngine.GUIContent,"
                              "RovedEngine.Internal_DrawWithTextSelectionArguments&)",
                              void(GUIContent*, Internal_DrawWithTextSelectionArguments*)>
    Internal_DrawWithTextSelection;
// A point on the same clock as Time::get_realtimeSinceStartup; the blink phase is the difference
// between the two.
inline constexpr InternalCall<"RovedEngine.GUIStyle::Internal_GetCursorFlashOffset()", float()>
    Internal_GetCursorFlashOffset;
inline constexpr InternalCall<"RovedEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition(System.IntPtr,"
                              "RovedEngine.Rect&,RovedEngine.GUIContent,System.Int32,RovedEngine.Vector2&)",
                              void(void*, Rect*, GUIContent*, int32_t, Vector2*)>
    INTERNAL_CALL_Internal_GetCursorPixelPosition;
inline constexpr InternalCall<"RovedEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorStringIndex(System.IntPtr,"
                              "RovedEngine.Rect&,RovedEngine.GUIContent,RovedEngine.Vector2&)",
                              int32_t(void*, Rect*, GUIContent*, Vector2*)>
    INTERNAL_CALL_Internal_GetCursorStringIndex;
inline constexpr InternalCall<"RovedEngine.GUIStyle::Internal_GetNumCharactersThatFitWithinWidth(System.IntPtr,"
                              "System.String,System.Single)",
                              int32_t(void*, System::String*, float)>
    Internal_GetNumCharactersThatFitWithinWidth;
inline constexpr InternalCall<"RovedEngine.GUIStyle::Internal_CalcSize(System.IntPtr,RovedEngine.GUIContent,"
                              "RovedEngine.Vector2&)",
                              void(void*, GUIContent*, Vector2*)>
    Internal_CalcSize;
// The first Vector2 is the input constraint and the second receives the size. Both have the same
// type, so swapping them would still compile.
inline constexpr InternalCall<"RovedEngine.GUIStyle::INTERNAL_CALL_Internal_CalcSizeWithConstraints(System.IntPtr,"
                              "RovedEngine.GUIContent,RovedEngine.Vector2&,RovedEngine.Vector2&)",
                              void(void*, GUIContent*, Vector2*, Vector2*)>
    INTERNAL_CALL_Internal_CalcSizeWithConstraints;
inline constexpr InternalCall<"RovedEngine.GUIStyle::Internal_CalcHeight(System.IntPtr,RovedEngine.GUIContent,"
                              "System.Single)",
                              float(void*, GUIContent*, float)>
    Internal_CalcHeight;
// Two results through pointers, minimum first.
inline constexpr InternalCall<"RovedEngine.GUIStyle::Internal_CalcMinMaxWidth(System.IntPtr,RovedEngine.GUIContent,"
                              "System.Single&,System.Single&)",
                              void(void*, GUIContent*, float*, float*)>
    Internal_CalcMinMaxWidth;
} // namespace GUIStyleCalls

// Owns one native record and hands out handles into it. The handle fields may be null until they
// are first asked for, so code must go through the getters and not read the fields directly.
struct GUIStyle : System::Object
{
    // Must equal the number of fields from m_Normal to m_OnFocused, because the load path walks
    // exactly that many slots.
    static constexpr int32_t kStateCount = 8;
    // Sizes the index table in OffsetSlot, so it has to match the four offset fields below.
    static constexpr int32_t kOffsetCount = 4;

    // Passed directly to drawing and measuring calls. The states and offsets of this style point
    // into memory it leads to.
    void* m_Ptr;
    // First of eight adjacent fields that StateSlot addresses as an array. Their order is the
    // native state index, 0 to 7, so inserting or moving a field here would bind handles to the
    // wrong state.
    GUIStyleState* m_Normal;
    GUIStyleState* m_Hover;
    GUIStyleState* m_Active;
    GUIStyleState* m_Focused;
    GUIStyleState* m_OnNormal;
    GUIStyleState* m_OnHover;
    GUIStyleState* m_OnActive;
    GUIStyleState* m_OnFocused;
    // In the order border, padding, margin, overflow.
    RectOffset* m_Border;
    RectOffset* m_Padding;
    RectOffset* m_Margin;
    RectOffset* m_Overflow;
    // Managed reference to the font, written by set_font and on load. get_font does not read it.
    Font* m_FontInternal;

    // Global switch for all styles. In this code it takes effect in DrawWithTextSelection; the
    // other draws pass on the focus flag or control ID unchanged.
    static inline bool drawKeyboardFocus = true;
    // Shared instance behind get_none, null until the first request.
    static inline GUIStyle* s_None;

    // Leaves the state and offset handles to be made later by the getters.
    void Ctor() { GUIStyleCalls::Init(this); }
    // The copy is made by the native side from the other style. The other style's managed handles
    // are not carried over, so the new style makes its own on demand.
    void Ctor(GUIStyle* other) { GUIStyleCalls::InitCopy(this, other); }
    void Finalize();
    void InternalOnAfterDeserialize();

    static GUIStyle* get_none();
    // Only drops the shared reference; a caller that still holds the old style keeps it, and the
    // next get_none creates another.
    static void ForgetNone() { s_None = nullptr; }
    static GUIStyle* FromName(System::String* name);
    // Lets a style name be used where a style is expected. The lookup runs on each conversion and
    // needs a current skin.
    static GUIStyle* op_Implicit(System::String* name) { return FromName(name); }

    // ---- States and offsets ----
    GUIStyleState* GetState(int32_t index);
    // A null state raises a null reference instead of resetting the state.
    void SetState(int32_t index, GUIStyleState* state);
    RectOffset* GetOffset(int32_t index);
    void SetOffset(int32_t index, RectOffset* offset);
    // The on variants sit four places above their plain counterparts: hover is 1 and onHover is 5,
    // focused is 3 and onFocused is 7.
    GUIStyleState* get_normal() { return GetState(0); }
    void set_normal(GUIStyleState* value) { SetState(0, value); }
    GUIStyleState* get_hover() { return GetState(1); }
    void set_hover(GUIStyleState* value) { SetState(1, value); }
    GUIStyleState* get_active() { return GetState(2); }
    void set_active(GUIStyleState* value) { SetState(2, value); }
    GUIStyleState* get_focused() { return GetState(3); }
    void set_focused(GUIStyleState* value) { SetState(3, value); }
    GUIStyleState* get_onNormal() { return GetState(4); }
    void set_onNormal(GUIStyleState* value) { SetState(4, value); }
    GUIStyleState* get_onHover() { return GetState(5); }
    void set_onHover(GUIStyleState* value) { SetState(5, value); }
    GUIStyleState* get_onActive() { return GetState(6); }
    void set_onActive(GUIStyleState* value) { SetState(6, value); }
    GUIStyleState* get_onFocused() { return GetState(7); }
    void set_onFocused(GUIStyleState* value) { SetState(7, value); }
    // These numbers are native indices: border 0, margin 1, padding 2, overflow 3. They differ
    // from the field order, and OffsetSlot translates between the two.
    RectOffset* get_border() { return GetOffset(0); }
    void set_border(RectOffset* value) { SetOffset(0, value); }
    RectOffset* get_margin() { return GetOffset(1); }
    void set_margin(RectOffset* value) { SetOffset(1, value); }
    RectOffset* get_padding() { return GetOffset(2); }
    void set_padding(RectOffset* value) { SetOffset(2, value); }
    RectOffset* get_overflow() { return GetOffset(3); }
    void set_overflow(RectOffset* value) { SetOffset(3, value); }

    // ---- Plain properties ----
    System::String* get_name() { return GUIStyleCalls::get_name(this); }
    void set_name(System::String* value) { GUIStyleCalls::set_name(this, value); }
    // The integer is cast without a range check, so the result is whatever value the native record
    // holds.
    ImagePosition get_imagePosition() { return ImagePosition(GUIStyleCalls::get_imagePosition(this)); }
    void set_imagePosition(ImagePosition value) { GUIStyleCalls::set_imagePosition(this, int32_t(value)); }
    TextAnchor get_alignment() { return TextAnchor(GUIStyleCalls::get_alignment(this)); }
    void set_alignment(TextAnchor value) { GUIStyleCalls::set_alignment(this, int32_t(value)); }
    bool get_wordWrap() { return GUIStyleCalls::get_wordWrap(this); }
    void set_wordWrap(bool value) { GUIStyleCalls::set_wordWrap(this, value); }
    TextClipping get_clipping() { return TextClipping(GUIStyleCalls::get_clipping(this)); }
    void set_clipping(TextClipping value) { GUIStyleCalls::set_clipping(this, int32_t(value)); }
    Vector2 get_contentOffset();
    // The value is a parameter copy, so its address can be taken for the duration of the call
    // without touching the caller's vector.
    void set_contentOffset(Vector2 value) { GUIStyleCalls::INTERNAL_set_contentOffset(this, &value); }
    Vector2 get_Internal_clipOffset();
    void set_Internal_clipOffset(Vector2 value) { GUIStyleCalls::INTERNAL_set_Internal_clipOffset(this, &value); }
    // The same offset under its public name.
    Vector2 get_clipOffset() { return get_Internal_clipOffset(); }
    void set_clipOffset(Vector2 value) { set_Internal_clipOffset(value); }
    // Zero means no fixed width: CalcPaddedSize then computes the width from content and padding.
    float get_fixedWidth() { return GUIStyleCalls::get_fixedWidth(this); }
    void set_fixedWidth(float value) { GUIStyleCalls::set_fixedWidth(this, value); }
    // Zero means no fixed height, and it is also a condition for the height to depend on the
    // width.
    float get_fixedHeight() { return GUIStyleCalls::get_fixedHeight(this); }
    void set_fixedHeight(float value) { GUIStyleCalls::set_fixedHeight(this, value); }
    bool get_stretchWidth() { return GUIStyleCalls::get_stretchWidth(this); }
    void set_stretchWidth(bool value) { GUIStyleCalls::set_stretchWidth(this, value); }
    bool get_stretchHeight() { return GUIStyleCalls::get_stretchHeight(this); }
    void set_stretchHeight(bool value) { GUIStyleCalls::set_stretchHeight(this, value); }
    int32_t get_fontSize() { return GUIStyleCalls::get_fontSize(this); }
    void set_fontSize(int32_t value) { GUIStyleCalls::set_fontSize(this, value); }
    FontStyle get_fontStyle() { return FontStyle(GUIStyleCalls::get_fontStyle(this)); }
    void set_fontStyle(FontStyle value) { GUIStyleCalls::set_fontStyle(this, int32_t(value)); }
    bool get_richText() { return GUIStyleCalls::get_richText(this); }
    void set_richText(bool value) { GUIStyleCalls::set_richText(this, value); }
    // Reads the native record each time, so it does not depend on m_FontInternal being up to date.
    Font* get_font() { return GUIStyleCalls::GetFontInternal(this); }
    void set_font(Font* value);
    float get_lineHeight();
    static void SetDefaultFont(Font* font) { GUIStyleCalls::SetDefaultFont(font); }

    // ---- Drawing ----
    void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    void Draw(Rect position, System::String* text, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    void Draw(Rect position, Texture* image, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    void Draw(Rect position, GUIContent* content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    void Draw(Rect position, GUIContent* content, int32_t controlID, bool on);
    // Same as the full form with the on flag false.
    void Draw(Rect position, GUIContent* content, int32_t controlID) { Draw(position, content, controlID, false); }
    // Static, and takes the native style address instead of a GUIStyle, so the caller supplies
    // some style's m_Ptr.
    static void DrawPrefixLabelInternal(void* style, Rect position, GUIContent* content, int32_t controlID, bool on)
    {
        GUIStyleCalls::INTERNAL_CALL_Internal_DrawPrefixLabel(style, &position, content, controlID, on);
    }
    // Does nothing outside a repaint event, so it can be called in any pass.
    void DrawCursor(Rect position, GUIContent* content, int32_t controlID, int32_t characterIndex);
    // Needs a current event in every case, and raises a null reference without one.
    void DrawWithTextSelection(Rect position, GUIContent* content, int32_t controlID, int32_t firstSelectedCharacter,
                               int32_t lastSelectedCharacter, bool drawSelectionAsComposition);
    void DrawWithTextSelection(Rect position, GUIContent* content, int32_t controlID, int32_t firstSelectedCharacter,
                               int32_t lastSelectedCharacter)
    {
        DrawWithTextSelection(position, content, controlID, firstSelectedCharacter, lastSelectedCharacter, false);
    }

    // ---- Measuring ----
    Vector2 CalcSize(GUIContent* content);
    Vector2 CalcSizeWithConstraints(GUIContent* content, Vector2 constraints);
    // Returns the native result as it is, without the rounding that get_lineHeight applies.
    float CalcHeight(GUIContent* content, float width)
    {
        return GUIStyleCalls::Internal_CalcHeight(m_Ptr, content, width);
    }
    // Both results are written by the native call, so the two pointers must refer to real floats.
    void CalcMinMaxWidth(GUIContent* content, float* minWidth, float* maxWidth)
    {
        GUIStyleCalls::Internal_CalcMinMaxWidth(m_Ptr, content, minWidth, maxWidth);
    }
    // Works on an already measured content size and adds the padding itself, so the padding must
    // not be included in the argument.
    Vector2 CalcPaddedSize(Vector2 contentSize);
    bool get_heightDependsOnWidth();
    Vector2 GetCursorPixelPosition(Rect position, GUIContent* content, int32_t cursorStringIndex);
    // The reverse of GetCursorPixelPosition: a pixel position goes in and a character index comes
    // out, for the same rectangle and content.
    int32_t GetCursorStringIndex(Rect position, GUIContent* content, Vector2 cursorPixelPosition)
    {
        return GUIStyleCalls::INTERNAL_CALL_Internal_GetCursorStringIndex(m_Ptr, &position, content,
                                                                            &cursorPixelPosition);
    }
    // Takes a plain string and not a GUIContent, so image and tooltip play no part.
    int32_t GetNumCharactersThatFitWithinWidth(System::String* text, float width)
    {
        return GUIStyleCalls::Internal_GetNumCharactersThatFitWithinWidth(m_Ptr, text, width);
    }
    System::String* ToString();

    static void Describe(ri2var::ClassBuilder<GUIStyle>& c);

private:
    // Relies on the eight state fields being adjacent: index 0 is m_Normal, 5 is m_OnHover. An
    // index of 8 would land on m_Border, so it must stay below kStateCount. The reference lets
    // callers fill the slot.
    GUIStyleState*& StateSlot(int32_t index) { return (&m_Normal)[index]; }
    RectOffset*& OffsetSlot(int32_t index);
    // Common end of the four Draw overloads with explicit flags; the control ID overloads use
    // another internal call.
    void DrawWithArguments(Rect position, GUIContent* content, bool isHover, bool isActive, bool on,
                           bool hasKeyboardFocus);
};
} // namespace RovedEngine
