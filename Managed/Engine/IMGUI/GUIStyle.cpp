/*
 * Implements styles as managed handles over native records: most calls pass the style or its m_Ptr
 * to an internal call and return what that writes back. State and offset handles are created on
 * first use, kept in the style and bound to addresses obtained from its native record, so the
 * style remains the owner of that memory. The Draw overloads that take explicit state flags wrap
 * their input in a GUIContent, often a shared temporary, and meet in DrawWithArguments. Cursor and
 * selection drawing also read the current event, the skin's settings and the clock. The Describe
 * functions register the types and their members with the managed runtime.
 */
#include "Managed/Engine/IMGUI/GUIStyle.h"

#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/IMGUI/Event.h"
#include "Managed/Engine/IMGUI/GUI.h"
#include "Managed/Engine/IMGUI/GUISkin.h"
#include "Managed/Engine/Math/Mathf.h"

#include <cmath>

using namespace ri2var;

namespace RovedEngine
{
void Describe(ClassBuilder<ImagePosition>& c)
{
    c.Name("RovedEngine", "ImagePosition");
}

void Describe(ClassBuilder<TextClipping>& c)
{
    c.Name("RovedEngine", "TextClipping");
}

// ---- GUIContent ----

void GUIContent::Ctor()
{
    // Text and tooltip start as the empty string and not as null, so a new content can be read
    // without a null test on either.
    m_Text = StringEmpty();
    m_TipText = StringEmpty();
    m_Image = nullptr;
}

// Runs the default constructor first so that the tooltip and image are set too. The text is stored
// as given, including null.
void GUIContent::Ctor(System::String* text)
{
    Ctor();
    m_Text = text;
}

void GUIContent::EnsureStatics()
{
    // s_Empty serves as the flag for all four statics because it is assigned last: once it is set,
    // the three temporaries exist as well. Moving its assignment up would break that.
    if (s_Empty != nullptr)
        return;
    s_TempText = New<GUIContent>();
    s_TempImage = New<GUIContent>();
    s_TempTextImage = New<GUIContent>();
    s_Empty = New<GUIContent>(StringEmpty());
}

// Returns one shared object, so a caller must not modify it: the Draw overload without content
// passes this same instance.
GUIContent* GUIContent::get_none()
{
    EnsureStatics();
    return s_Empty;
}

// Reuses one object to avoid an allocation per draw. The result is good only until the next call:
// after TempText of A and then TempText of B, both returned pointers are the same object and hold
// B. The tooltip is cleared because an earlier user may have set one.
GUIContent* GUIContent::TempText(System::String* text)
{
    EnsureStatics();
    s_TempText->m_Text = text;
    s_TempText->m_TipText = StringEmpty();
    return s_TempText;
}

// Uses a different object from TempText, so a text temporary and an image temporary can be in use
// at the same time. Two images cannot.
GUIContent* GUIContent::TempImage(Texture* image)
{
    EnsureStatics();
    s_TempImage->m_Image = image;
    s_TempImage->m_TipText = StringEmpty();
    return s_TempImage;
}

// Drops the references to the last text and image so that these statics do not keep them
// reachable. The text becomes null here, not empty; the next TempText overwrites it.
void GUIContent::ResetTemporaries()
{
    EnsureStatics();
    s_TempText->m_Text = nullptr;
    s_TempText->m_TipText = StringEmpty();
    s_TempImage->m_Image = nullptr;
    s_TempImage->m_TipText = StringEmpty();
    s_TempTextImage->m_Text = nullptr;
    s_TempTextImage->m_Image = nullptr;
}

void GUIContent::Describe(ClassBuilder<GUIContent>& c)
{
    using Self = GUIContent;
    // Ctor is overloaded, so each constructor is picked by its full signature; the bare name would
    // be ambiguous.
    c.Name("RovedEngine", "GUIContent")
        .Serializable()
        .RI2VAR_FIELD(m_Text, kFieldPrivate)
        .RI2VAR_FIELD(m_Image, kFieldPrivate)
        .RI2VAR_FIELD(m_TipText, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_TempText, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_TempImage, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_TempTextImage, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_Empty, kFieldPrivate)
        .Constructor<Overload<Self, void()>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(System::String*)>(&Self::Ctor)>()
        .RI2VAR_METHOD(get_text)
        .RI2VAR_METHOD(set_text)
        .RI2VAR_METHOD(get_image)
        .RI2VAR_METHOD(set_image)
        .RI2VAR_METHOD(get_tooltip)
        .RI2VAR_METHOD(set_tooltip)
        .RI2VAR_METHOD(get_none)
        .RI2VAR_METHOD(TempText)
        .RI2VAR_METHOD(TempImage)
        .RI2VAR_METHOD(ResetTemporaries);
}

void Internal_DrawArguments::Describe(ClassBuilder<Internal_DrawArguments>& c)
{
    using Self = Internal_DrawArguments;
    c.Name("RovedEngine", "Internal_DrawArguments")
        .RI2VAR_FIELD(target)
        .RI2VAR_FIELD(position)
        .RI2VAR_FIELD(isHover)
        .RI2VAR_FIELD(isActive)
        .RI2VAR_FIELD(on)
        .RI2VAR_FIELD(hasKeyboardFocus);
}

void Internal_DrawWithTextSelectionArguments::Describe(ClassBuilder<Internal_DrawWithTextSelectionArguments>& c)
{
    using Self = Internal_DrawWithTextSelectionArguments;
    c.Name("RovedEngine", "Internal_DrawWithTextSelectionArguments")
        .RI2VAR_FIELD(target)
        .RI2VAR_FIELD(position)
        .RI2VAR_FIELD(firstPos)
        .RI2VAR_FIELD(lastPos)
        .RI2VAR_FIELD(cursorColor)
        .RI2VAR_FIELD(selectionColor)
        .RI2VAR_FIELD(isHover)
        .RI2VAR_FIELD(isActive)
        .RI2VAR_FIELD(on)
        .RI2VAR_FIELD(hasKeyboardFocus)
        .RI2VAR_FIELD(drawSelectionAsComposition);
}

// ---- GUIStyleState ----

void GUIStyleState::Ctor()
{
    // m_SourceStyle is not assigned here, and Finalize relies on that: a null source style marks a
    // record this object has to clean up itself.
    GUIStyleStateCalls::Init(this);
}

// Binds to an existing record instead of creating one, so Init is not called. The style passed
// here is what later stops Finalize from cleaning up the address.
void GUIStyleState::Ctor(GUIStyle* sourceStyle, void* source)
{
    m_SourceStyle = sourceStyle;
    m_Ptr = source;
}

void GUIStyleState::Finalize()
{
    // Only a state made by the parameterless constructor reaches Cleanup. One made by BoundState
    // points at memory of its style, and cleaning it up here would release something the style
    // still uses.
    FinalizeAfterRelease(this,
                         [this]
                         {
                             // A style's state belongs to the style.
                             if (m_SourceStyle == nullptr)
                                 GUIStyleStateCalls::Cleanup(this);
                         });
}

// The address has to be stored in the state before the background is asked for, since the internal
// call receives only the state object. The background is read this once and then served from the
// field.
GUIStyleState* GUIStyleState::BoundState(GUIStyle* style, void* address)
{
    auto* state = New<GUIStyleState>(style, address);
    state->m_Background = GUIStyleStateCalls::GetBackgroundInternal(state);
    return state;
}

// Differs from BoundState only in the internal call that fetches the background; this is the
// variant used while a style is being loaded.
GUIStyleState* GUIStyleState::BoundStateAfterLoad(GUIStyle* style, void* address)
{
    auto* state = New<GUIStyleState>(style, address);
    state->m_Background = GUIStyleStateCalls::GetBackgroundInternalFromDeserialization(state);
    return state;
}

void GUIStyleState::Describe(ClassBuilder<GUIStyleState>& c)
{
    using Self = GUIStyleState;
    c.Name("RovedEngine", "GUIStyleState")
        .Serializable()
        .RI2VAR_FIELD(m_Ptr, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_SourceStyle, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Background, kFieldPrivate | kFieldNotSerialized)
        .Constructor<Overload<Self, void()>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(GUIStyle*, void*)>(&Self::Ctor)>()
        .RI2VAR_OVERRIDE(Finalize, kMethodFamily)
        .RI2VAR_METHOD(BoundState)
        .RI2VAR_METHOD(BoundStateAfterLoad)
        .RI2VAR_METHOD(get_background)
        .RI2VAR_METHOD(set_textColor);
}

// ---- GUIStyle: lifetime ----

void GUIStyle::Finalize()
{
    // Runs without a condition, unlike the state's finalizer: both constructors, Init and
    // InitCopy, give the style a record of its own.
    FinalizeAfterRelease(this, [this] { GUIStyleCalls::Cleanup(this); });
}

// Rebuilds what is not serialized: the font reference and all eight state handles. It fills the
// slots at once, without testing them, where GetState waits for the first request. A handle taken
// before this call is therefore no longer the one GetState returns. The offsets are left to
// GetOffset.
void GUIStyle::InternalOnAfterDeserialize()
{
    m_FontInternal = GUIStyleCalls::GetFontInternalDuringLoadingThread(this);
    for (int32_t i = 0; i < kStateCount; ++i)
    {
        void* address = nullptr;
        GUIStyleCalls::INTERNAL_CALL_GetStyleStatePtr(this, i, &address);
        StateSlot(i) = GUIStyleState::BoundStateAfterLoad(this, address);
    }
}

// Created on first use and then shared, so changing the returned style affects everyone who holds
// it. After ForgetNone the next call makes a fresh one.
GUIStyle* GUIStyle::get_none()
{
    if (s_None == nullptr)
        s_None = New<GUIStyle>();
    return s_None;
}

GUIStyle* GUIStyle::FromName(System::String* name)
{
    GUISkin* skin = GUISkin::currentSkin;
    // Uses the engine's own validity test on the skin instead of comparing the pointer with null.
    if (!RovedEngine::Object::op_Implicit(skin))
    {
        Debug::LogError(StringNew("Unable to use a named GUIStyle without a current skin. Most likely you need to "
                                  "move your GUIStyle initialization code to OnGUI"));
        // A missing skin is reported in the log and answered with the error style, so the caller
        // does not get an exception from this path.
        return GUISkin::get_errorStyle();
    }
    return skin->StyleByName(name);
}

// ---- GUIStyle: states and offsets ----

GUIStyleState* GUIStyle::GetState(int32_t index)
{
    // The slot is a reference to the style's own field, so the assignment below also stores the
    // handle, and later calls return the same object. The index must be 0 to 7.
    GUIStyleState*& slot = StateSlot(index);
    if (slot == nullptr)
    {
        void* address = nullptr;
        GUIStyleCalls::INTERNAL_CALL_GetStyleStatePtr(this, index, &address);
        slot = GUIStyleState::BoundState(this, address);
    }
    return slot;
}

void GUIStyle::SetState(int32_t index, GUIStyleState* state)
{
    // The null test has to come first because m_Ptr is read from the state. It raises the managed
    // exception in place of a native fault.
    if (state == nullptr)
        RaiseNullReference();
    // Only the native address is passed on. The managed state object is not put in the slot, so
    // GetState keeps returning the handle bound to this style's own record.
    GUIStyleCalls::AssignStyleState(this, index, state->m_Ptr);
}

RectOffset*& GUIStyle::OffsetSlot(int32_t index)
{
    // The handles are kept in the order border, padding, margin, overflow.
    static constexpr int32_t kSlotOfIndex[kOffsetCount] = {0, 2, 1, 3};
    // The native index order is border, margin, padding, overflow, so the two middle entries swap.
    // Index 1, margin, gives position 2, m_Margin; index 2, padding, gives position 1, m_Padding.
    // Reordering the fields means changing this table too.
    return (&m_Border)[kSlotOfIndex[index]];
}

RectOffset* GUIStyle::GetOffset(int32_t index)
{
    RectOffset*& slot = OffsetSlot(index);
    if (slot == nullptr)
    {
        void* address = nullptr;
        GUIStyleCalls::INTERNAL_CALL_GetRectOffsetPtr(this, index, &address);
        // The style goes in as the first argument together with the address, the same pairing that
        // BoundState uses for states.
        slot = New<RectOffset>(static_cast<System::Object*>(this), address);
    }
    return slot;
}

// Follows the pattern of SetState: null raises, then the native offsets pointer is assigned by
// native index, without the reordering OffsetSlot does for the managed fields.
void GUIStyle::SetOffset(int32_t index, RectOffset* offset)
{
    if (offset == nullptr)
        RaiseNullReference();
    GUIStyleCalls::AssignRectOffset(this, index, offset->m_NativeOffsets);
}

// ---- GUIStyle: properties ----

Vector2 GUIStyle::get_contentOffset()
{
    Vector2 value{};
    GUIStyleCalls::INTERNAL_get_contentOffset(this, &value);
    return value;
}

Vector2 GUIStyle::get_Internal_clipOffset()
{
    Vector2 value{};
    GUIStyleCalls::INTERNAL_get_Internal_clipOffset(this, &value);
    return value;
}

// Updates the native record first and then the managed reference. get_font asks the native side,
// so setting the field alone would not change the font in use.
void GUIStyle::set_font(Font* value)
{
    GUIStyleCalls::SetFontInternal(this, value);
    m_FontInternal = value;
}

float GUIStyle::get_lineHeight()
{
    // Rounds to a whole number. In the default rounding mode a half goes to the even neighbour:
    // 13.4 gives 13, 13.5 gives 14 and 12.5 gives 12.
    return std::nearbyint(GUIStyleCalls::Internal_GetLineHeight(m_Ptr));
}

// ---- GUIStyle: drawing ----

void GUIStyle::DrawWithArguments(Rect position, GUIContent* content, bool isHover, bool isActive, bool on,
                                 bool hasKeyboardFocus)
{
    // The initializer is positional, so its order must match the struct's fields. The flags become
    // 1 or 0 because the record stores them as 32-bit integers.
    Internal_DrawArguments arguments{m_Ptr, position, isHover ? 1 : 0, isActive ? 1 : 0, on ? 1 : 0,
                                     hasKeyboardFocus ? 1 : 0};
    GUIStyleCalls::Internal_Draw(content, &arguments);
}

void GUIStyle::Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    DrawWithArguments(position, GUIContent::get_none(), isHover, isActive, on, hasKeyboardFocus);
}

// The text travels in the shared temporary, which the draw call reads before returning here; the
// next text draw overwrites it.
void GUIStyle::Draw(Rect position, System::String* text, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    DrawWithArguments(position, GUIContent::TempText(text), isHover, isActive, on, hasKeyboardFocus);
}

void GUIStyle::Draw(Rect position, Texture* image, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    DrawWithArguments(position, GUIContent::TempImage(image), isHover, isActive, on, hasKeyboardFocus);
}

void GUIStyle::Draw(Rect position, GUIContent* content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    DrawWithArguments(position, content, isHover, isActive, on, hasKeyboardFocus);
}

// Takes a control ID in place of the hover, active and focus flags, which are not passed at all.
// Null content is logged and nothing is drawn.
void GUIStyle::Draw(Rect position, GUIContent* content, int32_t controlID, bool on)
{
    if (content == nullptr)
    {
        Debug::LogError(StringNew("Style.Draw may not be called with GUIContent that is null."));
        return;
    }
    GUIStyleCalls::INTERNAL_CALL_Internal_Draw2(m_Ptr, &position, content, controlID, on);
}

namespace
{
// The colour of the text cursor at this moment: the skin's while the blink shows it.
Color CursorColorNow()
{
    GUISettings* settings = GUI::GetSkin()->get_settings();
    const float speed = settings->get_cursorFlashSpeed();
    // Time since the flash offset, so moving that offset to the present starts a new blink with
    // the cursor visible.
    const float elapsed = Time::get_realtimeSinceStartup() - GUIStyleCalls::Internal_GetCursorFlashOffset();
    // Shown in the first half of each period. With a period of 1.0, an elapsed 3.25 leaves 0.25
    // and shows the cursor, while 3.75 leaves 0.75 and hides it. Zero is tested first because the
    // remainder and the division have no usable result for it.
    if (speed == 0.0f || std::fmod(elapsed, speed) / speed < 0.5f)
        return settings->get_cursorColor();
    // The hidden half is a colour with zero alpha, so callers still make the same native call and
    // need no separate case.
    return Color{0.0f, 0.0f, 0.0f, 0.0f};
}
} // namespace

void GUIStyle::DrawCursor(Rect position, GUIContent* content, int32_t, int32_t characterIndex)
{
    Event* current = Event::get_current();
    // The cursor is drawn only in the repaint pass. Any other event, or no event at all, makes
    // this a silent no-op.
    if (current == nullptr || current->get_type() != int32_t(EventType::Repaint))
        return;
    Color color = CursorColorNow();
    GUIStyleCalls::INTERNAL_CALL_Internal_DrawCursor(m_Ptr, &position, content, characterIndex, &color);
}

void GUIStyle::DrawWithTextSelection(Rect position, GUIContent* content, int32_t controlID, int32_t first,
                                     int32_t last, bool drawSelectionAsComposition)
{
    Event* current = Event::get_current();
    // An event is required here because the mouse position is read from it below; DrawCursor in
    // contrast just returns.
    if (current == nullptr)
        RaiseNullReference();
    Internal_DrawWithTextSelectionArguments arguments{};
    arguments.target = m_Ptr;
    arguments.position = position;
    arguments.firstPos = first;
    arguments.lastPos = last;
    arguments.cursorColor = CursorColorNow();
    arguments.selectionColor = GUI::GetSkin()->get_settings()->get_selectionColor();
    // Hover is worked out from the mouse position of the current event, not taken from the caller.
    arguments.isHover = position.Contains(current->get_mousePosition()) ? 1 : 0;
    arguments.isActive = controlID == GUIUtility::HotControl() ? 1 : 0;
    // Fixed at 0, so this path does not request the on variants of the states.
    arguments.on = 0;
    // Focus needs both conditions: this control holds the keyboard and the global
    // drawKeyboardFocus switch is on. Clearing the switch hides focus here without moving it.
    arguments.hasKeyboardFocus = controlID == GUIUtility::get_keyboardControl() && drawKeyboardFocus ? 1 : 0;
    arguments.drawSelectionAsComposition = drawSelectionAsComposition ? 1 : 0;
    GUIStyleCalls::Internal_DrawWithTextSelection(content, &arguments);
}

// ---- GUIStyle: measuring ----

Vector2 GUIStyle::CalcSize(GUIContent* content)
{
    Vector2 size{};
    GUIStyleCalls::Internal_CalcSize(m_Ptr, content, &size);
    return size;
}

// The constraints arrive by value, so the address passed on is that of a local copy and the
// caller's vector cannot change.
Vector2 GUIStyle::CalcSizeWithConstraints(GUIContent* content, Vector2 constraints)
{
    Vector2 size{};
    GUIStyleCalls::INTERNAL_CALL_Internal_CalcSizeWithConstraints(m_Ptr, content, &constraints, &size);
    return size;
}

Vector2 GUIStyle::CalcPaddedSize(Vector2 contentSize)
{
    RectOffset* pad = get_padding();
    const float fixedW = get_fixedWidth(), fixedH = get_fixedHeight();
    // A fixed width wins outright, with no padding or rounding. Otherwise padding is added and the
    // sum rounded up so that no fraction is lost: content 50.2 wide with 4 on each side gives
    // 58.2, then 59. A fixed width of 100 returns 100 for the same content. Height follows the
    // same rule with top and bottom.
    const float w = fixedW != 0.0f ? fixedW : std::ceil(contentSize.x + float(pad->get_left() + pad->get_right()));
    const float h = fixedH != 0.0f ? fixedH : std::ceil(contentSize.y + float(pad->get_top() + pad->get_bottom()));
    return Vector2{w, h};
}

bool GUIStyle::get_heightDependsOnWidth()
{
    // Height follows width only when text can wrap: a fixed height settles it, without word wrap
    // the lines do not change, and ImageOnly shows no text.
    return get_fixedHeight() == 0.0f && get_wordWrap() && get_imagePosition() != ImagePosition::ImageOnly;
}

Vector2 GUIStyle::GetCursorPixelPosition(Rect position, GUIContent* content, int32_t cursorStringIndex)
{
    Vector2 result{};
    GUIStyleCalls::INTERNAL_CALL_Internal_GetCursorPixelPosition(m_Ptr, &position, content, cursorStringIndex,
                                                                  &result);
    return result;
}

// A style named box gives GUIStyle 'box'. The name is read from the native record on each call.
System::String* GUIStyle::ToString()
{
    const std::string text = "GUIStyle '" + StringToUTF8(get_name()) + "'";
    return StringNew(text.c_str());
}

void GUIStyle::Describe(ClassBuilder<GUIStyle>& c)
{
    using Self = GUIStyle;
    // The handle fields are marked not serialized because addresses and the objects bound to them
    // have no meaning in another run; InternalOnAfterDeserialize and the lazy getters restore
    // them. Draw and DrawWithTextSelection are listed once per signature since the name alone is
    // ambiguous. The index-based GetState, SetState, GetOffset and SetOffset are not registered,
    // so the runtime sees the named properties instead.
    c.Name("RovedEngine", "GUIStyle")
        .Serializable()
        .RI2VAR_FIELD(m_Ptr, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Normal, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Hover, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Active, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Focused, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_OnNormal, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_OnHover, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_OnActive, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_OnFocused, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Border, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Padding, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Margin, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Overflow, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_FontInternal, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_STATIC_FIELD(drawKeyboardFocus)
        .RI2VAR_STATIC_FIELD(s_None, kFieldPrivate)
        .Constructor<Overload<Self, void()>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(GUIStyle*)>(&Self::Ctor)>()
        .RI2VAR_OVERRIDE(Finalize, kMethodFamily)
        .RI2VAR_METHOD(InternalOnAfterDeserialize, kMethodPrivate)
        .RI2VAR_METHOD(get_none)
        .RI2VAR_METHOD(ForgetNone)
        .RI2VAR_METHOD(FromName)
        .RI2VAR_METHOD(op_Implicit)
        .RI2VAR_METHOD(get_normal)
        .RI2VAR_METHOD(set_normal)
        .RI2VAR_METHOD(get_hover)
        .RI2VAR_METHOD(set_hover)
        .RI2VAR_METHOD(get_active)
        .RI2VAR_METHOD(set_active)
        .RI2VAR_METHOD(get_focused)
        .RI2VAR_METHOD(set_focused)
        .RI2VAR_METHOD(get_onNormal)
        .RI2VAR_METHOD(set_onNormal)
        .RI2VAR_METHOD(get_onHover)
        .RI2VAR_METHOD(set_onHover)
        .RI2VAR_METHOD(get_onActive)
        .RI2VAR_METHOD(set_onActive)
        .RI2VAR_METHOD(get_onFocused)
        .RI2VAR_METHOD(set_onFocused)
        .RI2VAR_METHOD(get_border)
        .RI2VAR_METHOD(set_border)
        .RI2VAR_METHOD(get_margin)
        .RI2VAR_METHOD(set_margin)
        .RI2VAR_METHOD(get_padding)
        .RI2VAR_METHOD(set_padding)
        .RI2VAR_METHOD(get_overflow)
        .RI2VAR_METHOD(set_overflow)
        .RI2VAR_METHOD(get_name)
        .RI2VAR_METHOD(set_name)
        .RI2VAR_METHOD(get_imagePosition)
        .RI2VAR_METHOD(set_imagePosition)
        .RI2VAR_METHOD(get_alignment)
        .RI2VAR_METHOD(set_alignment)
        .RI2VAR_METHOD(get_wordWrap)
        .RI2VAR_METHOD(set_wordWrap)
        .RI2VAR_METHOD(get_clipping)
        .RI2VAR_METHOD(set_clipping)
        .RI2VAR_METHOD(get_contentOffset)
        .RI2VAR_METHOD(set_contentOffset)
        .RI2VAR_METHOD(get_Internal_clipOffset)
        .RI2VAR_METHOD(set_Internal_clipOffset)
        .RI2VAR_METHOD(get_clipOffset)
        .RI2VAR_METHOD(set_clipOffset)
        .RI2VAR_METHOD(get_fixedWidth)
        .RI2VAR_METHOD(set_fixedWidth)
        .RI2VAR_METHOD(get_fixedHeight)
        .RI2VAR_METHOD(set_fixedHeight)
        .RI2VAR_METHOD(get_stretchWidth)
        .RI2VAR_METHOD(set_stretchWidth)
        .RI2VAR_METHOD(get_stretchHeight)
        .RI2VAR_METHOD(set_stretchHeight)
        .RI2VAR_METHOD(get_fontSize)
        .RI2VAR_METHOD(set_fontSize)
        .RI2VAR_METHOD(get_fontStyle)
        .RI2VAR_METHOD(set_fontStyle)
        .RI2VAR_METHOD(get_richText)
        .RI2VAR_METHOD(set_richText)
        .RI2VAR_METHOD(get_font)
        .RI2VAR_METHOD(set_font)
        .RI2VAR_METHOD(get_lineHeight)
        .RI2VAR_METHOD(SetDefaultFont)
        .RI2VAR_OVERLOAD(Draw, void(Rect, bool, bool, bool, bool))
        .RI2VAR_OVERLOAD(Draw, void(Rect, System::String*, bool, bool, bool, bool))
        .RI2VAR_OVERLOAD(Draw, void(Rect, Texture*, bool, bool, bool, bool))
        .RI2VAR_OVERLOAD(Draw, void(Rect, GUIContent*, bool, bool, bool, bool))
        .RI2VAR_OVERLOAD(Draw, void(Rect, GUIContent*, int32_t, bool))
        .RI2VAR_OVERLOAD(Draw, void(Rect, GUIContent*, int32_t))
        .RI2VAR_METHOD(DrawPrefixLabelInternal)
        .RI2VAR_METHOD(DrawCursor)
        .RI2VAR_OVERLOAD(DrawWithTextSelection, void(Rect, GUIContent*, int32_t, int32_t, int32_t, bool))
        .RI2VAR_OVERLOAD(DrawWithTextSelection, void(Rect, GUIContent*, int32_t, int32_t, int32_t))
        .RI2VAR_METHOD(CalcSize)
        .RI2VAR_METHOD(CalcSizeWithConstraints)
        .RI2VAR_METHOD(CalcHeight)
        .RI2VAR_METHOD(CalcMinMaxWidth)
        .RI2VAR_METHOD(CalcPaddedSize)
        .RI2VAR_METHOD(get_heightDependsOnWidth)
        .RI2VAR_METHOD(GetCursorPixelPosition)
        .RI2VAR_METHOD(GetCursorStringIndex)
        .RI2VAR_METHOD(GetNumCharactersThatFitWithinWidth)
        .RI2VAR_OVERRIDE(ToString);
}
} // namespace RovedEngine
