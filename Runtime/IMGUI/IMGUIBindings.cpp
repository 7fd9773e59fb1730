// Internal calls of the managed immediate-mode GUI and of the legacy GUI
// elements. Every call without a display argument works on the current display's
// GUI state. Records a managed object owns (events, styles, states) are released
// on the main thread: finalizers run on the collector's thread.

#include "Runtime/IMGUI/IMGUIBindings.h"

#include "Managed/Engine/IMGUI/Event.h"
#include "Managed/Engine/IMGUI/GUI.h"
#include "Managed/Engine/IMGUI/GUIElement.h"
#include "Managed/Engine/IMGUI/GUILayout.h"
#include "Managed/Engine/IMGUI/GUIStyle.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/IMGUI/GUIElement.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIText.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/IMGUIUtils.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHandleRecords.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/CopyBuffer.h"
#include "Runtime/Utilities/UTF16String.h"

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{
using TextRenderingPrivate::Font;

// ---- Live records ----

// Never destroyed: finalizers may still release records while the process ends,
// and the records still held stay reachable through the set rather than lost with
// it.
std::unordered_set<const void*>& LiveEvents()
{
    // Made on first use and left allocated on purpose: the set object itself is never deleted,
    // only its entries come and go. It has no lock, which is one reason finalizers hand their
    // release to the main thread instead of erasing here themselves.
    static auto* records = new std::unordered_set<const void*>();
    return *records;
}
// Holds the addresses of the styles made by GUIStyle_Init and GUIStyle_InitCopy. IsLiveGUIStyle
// answers from this set alone, so a new way of making styles for managed code must insert here
// too, or StylePointer will refuse its pointers.
std::unordered_set<const void*>& LiveStyles()
{
    static auto* records = new std::unordered_set<const void*>();
    return *records;
}

// Matches the plain function shape that ScriptingReleaseOnMainThread takes, hence the untyped
// parameter. The record must come from Event_Init, since it is freed with delete as a
// GUIEventRecord.
void ReleaseEventRecord(void* record)
{
    // The address leaves the set before the memory is freed, so the set never names a deleted
    // record. Left in, it would let Event_Internal_SetNativeEvent accept a pointer to freed
    // memory.
    LiveEvents().erase(record);
    delete static_cast<GUIEventRecord*>(record);
}
// Until this runs on the main thread, a finalized style still counts as live, and its raw pointer
// still passes StylePointer. The record does exist for that whole time, so the two agree.
void ReleaseStyleRecord(void* record)
{
    LiveStyles().erase(record);
    delete static_cast<GUIStyle*>(record);
}
// State records are entered in no live set, so there is nothing to erase first. It serves only
// records made by GUIStyleState_Init; a state inside a style belongs to that style and must not
// come here.
void ReleaseStateRecord(void* record)
{
    delete static_cast<GUIStyleState*>(record);
}

// ---- Arguments ----

template <typename T> T* Argument(ScriptingObjectPtr wrapper)
{
    // Goes from wrapper to instance ID to object, so a null wrapper turns into ID zero instead of
    // being read. The type T is the caller's choice and should be the class the managed signature
    // declares.
    return PPtr<T>::Dereference(ScriptingGetInstanceIDOrZero(wrapper));
}

ScriptingObjectPtr Wrap(Object* object)
{
    // A null object becomes a null managed reference, so getters can pass on an unset or
    // unresolved font, texture or hit result without a test of their own.
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

// Raises a managed exception when the wrapper holds no record, so callers use the reference
// without a check. The reference is to the wrapper's own record: writes through it are seen by
// later calls on the same object.
GUIEventRecord& EventOf(ScriptingObjectPtr self)
{
    return GetHandleRecordOrRaise<GUIEventRecord>(self);
}

// The way in for calls that get the managed style object. Calls that get only the style's native
// pointer go through StylePointer, which has to check the address against the live set instead.
GUIStyle& StyleOf(ScriptingObjectPtr self)
{
    return GetHandleRecordOrRaise<GUIStyle>(self);
}

// A style handed over as a raw pointer: it must be one the module made.
GUIStyle& StylePointer(void* style)
{
    // The pointer is compared as an address and not read until it is found in the set, so a stale
    // pointer raises a managed exception here instead of being dereferenced. The null test comes
    // first and gives the same exception.
    if (style == nullptr || !IsLiveGUIStyle(static_cast<GUIStyle*>(style)))
        RaiseNullReferenceException("GetRef");
    return *static_cast<GUIStyle*>(style);
}

GUIStyleState& StateOf(ScriptingObjectPtr self)
{
    return GetHandleRecordOrRaise<GUIStyleState>(self);
}

// Looked up on every call and not kept between calls, because the current display can differ from
// one call to the next.
GUIDisplayState& State()
{
    return GetCurrentGUIState();
}

// The native form of a managed content; its strings are borrowed for the call.
GUIContent ContentOf(RovedEngine::GUIContent* managed)
{
    // A field whose managed value is null keeps the default of GUIContent. Lengths count UTF-16
    // units, not bytes or visible characters: a character outside the basic plane counts as 2.
    GUIContent content;
    // A null content is not an exception: a warning is logged and the empty content is answered,
    // so the calling draw or measure goes on with no text and no image.
    ROVED_CHECK_WARNING(managed != nullptr, content, "GUIContent is null. Use GUIContent.none.");
    if (System::String* text = managed->m_Text)
    {
        // Points straight into the managed string without a copy. Code that needs the text after
        // the call has to copy it, as the window record does by keeping its title in a string of
        // its own.
        content.text = reinterpret_cast<const uint16_t*>(text->Chars());
        content.textLength = text->get_Length();
    }
    if (System::String* tooltip = managed->m_TipText)
    {
        content.tooltip = reinterpret_cast<const uint16_t*>(tooltip->Chars());
        content.tooltipLength = tooltip->get_Length();
    }
    // The image travels as an instance ID, zero for none, so the content holds no pointer to a
    // texture.
    content.image = ScriptingGetInstanceIDOrZero(reinterpret_cast<ScriptingObjectPtr>(managed->m_Image));
    return content;
}

Rectf ToRect(const RovedEngine::Rect& r)
{
    return Rectf{r.x, r.y, r.width, r.height};
}

ColorRGBAf ToColor(const RovedEngine::Color& c)
{
    return ColorRGBAf{c.r, c.g, c.b, c.a};
}

// ---- Event ----

void Event_Init(ScriptingObjectPtr self, int32_t display)
{
    auto* record = new GUIEventRecord(display);
    // Entered in the set before the managed object learns the address, so a pointer read from the
    // object is already known as live.
    LiveEvents().insert(record);
    ScriptingWrapperSetNativePtr(self, record);
}

// May run on the finalizer thread, so it only detaches the record here; erasing it from the live
// set and deleting it are left to ReleaseEventRecord on the main thread. Without a record to take,
// nothing is queued.
void Event_Cleanup(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    if (GUIEventRecord* record = TakeHandleRecord<GUIEventRecord>(self))
        ScriptingReleaseOnMainThread(&ReleaseEventRecord, record);
}

// The type as stored in the record, without the filtering by GUI state that Event_get_type
// applies. The two can therefore differ for the same event.
int32_t Event_get_rawType(ScriptingObjectPtr self)
{
    return int32_t(EventOf(self).type);
}

int32_t Event_get_type(ScriptingObjectPtr self)
{
    GUIEventRecord& record = EventOf(self);
    // Uses the state of the record's own display, not the current one, so an event for display 1
    // is filtered by display 1's state even while display 0 is being dispatched.
    GUIDisplayState& state = GetGUIState(record.displayIndex);
    // The state's filtering reads its own current event: look at this record.
    GUIEventRecord* previous = state.currentEvent;
    state.currentEvent = &record;
    const int32_t type = state.GetTypeForState();
    // The swap must be undone before returning: the dispatch that is running reads the same field,
    // and the event asked about need not be the one it is handling.
    state.currentEvent = previous;
    return type;
}

void Event_Internal_GetMousePosition(ScriptingObjectPtr self, RovedEngine::Vector2* position)
{
    const GUIEventRecord& record = EventOf(self);
    *position = RovedEngine::Vector2{record.position.x, record.position.y};
}

int32_t Event_get_modifiers(ScriptingObjectPtr self)
{
    return EventOf(self).modifiers;
}

char16_t Event_get_character(ScriptingObjectPtr self)
{
    // Narrowed to a single UTF-16 unit, the size of a managed char.
    return char16_t(EventOf(self).character);
}

ScriptingStringPtr Event_get_commandName(ScriptingObjectPtr self)
{
    const char* name = EventOf(self).GetCommandName();
    // An event without a command gives an empty string, not null, so managed code can compare the
    // name without a null test.
    return ScriptingStringNew(name != nullptr ? name : "");
}

int32_t Event_get_keyCode(ScriptingObjectPtr self)
{
    return EventOf(self).keyCode;
}

// Makes a record current through its raw pointer. The pointer may belong to a managed event or to
// an event a display state owns; IsLiveGUIEventRecord accepts both kinds.
void Event_Internal_SetNativeEvent(void* pointer)
{
    auto* record = static_cast<GUIEventRecord*>(pointer);
    if (record == nullptr || !IsLiveGUIEventRecord(record))
        RaiseNullReferenceException("GetRef");
    // The display index is read from the record, so this line must stay after the live check. The
    // event becomes current on its own display, whichever display is current now.
    GetGUIState(record->displayIndex).SetCurrentEvent(record);
}

// Changes only the index in the record. It decides which display's state Event_get_type and
// Event_Internal_SetNativeEvent use from then on; an event already current on another display is
// not moved.
void Event_set_displayIndex(ScriptingObjectPtr self, int32_t display)
{
    EventOf(self).displayIndex = display;
}

// The caller's own record is handed to the event manager to receive the event, so no new record is
// made for each pop. The result is the manager's own answer.
bool Event_PopEvent(ScriptingObjectPtr event)
{
    GUIEventRecord& record = EventOf(event);
    return GetGUIEventManager().PopEvent(record);
}

// ---- GUIStyle ----

void GUIStyle_Init(ScriptingObjectPtr self)
{
    auto* style = new GUIStyle();
    LiveStyles().insert(style);
    ScriptingWrapperSetNativePtr(self, style);
}

// The new record is a separate copy, so later changes to either style do not reach the other. If
// the source holds no record, StyleOf raises before the set or the new object has been touched.
void GUIStyle_InitCopy(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    auto* style = new GUIStyle(StyleOf(other));
    LiveStyles().insert(style);
    ScriptingWrapperSetNativePtr(self, style);
}

// Detaches the record on the calling thread, which can be the collector's, and leaves set and
// memory to ReleaseStyleRecord on the main thread. A null object or one without a record is left
// alone.
void GUIStyle_Cleanup(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    if (GUIStyle* style = TakeHandleRecord<GUIStyle>(self))
        ScriptingReleaseOnMainThread(&ReleaseStyleRecord, style);
}

ScriptingStringPtr GUIStyle_get_name(ScriptingObjectPtr self)
{
    return ScriptingStringNew(StyleOf(self).name.c_str());
}

void GUIStyle_set_name(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    // Assigning through c_str ends the name at its first zero character: \"ab\", a zero and \"cd\"
    // would be stored as \"ab\". The converted temporary lives until the end of the statement,
    // long enough for the copy.
    StyleOf(self).name = ScriptingStringToUTF8(name).c_str();
}

// Hands out the address of a state inside the style record, not a copy. Writes through it change
// the style, the pointer is good only as long as the style lives, and it must never be freed by
// itself. Valid indexes run from 0 to kStateCount - 1.
void GUIStyle_GetStyleStatePtr(ScriptingObjectPtr self, int32_t index, void** out)
{
    GUIStyle& style = StyleOf(self);
    if (index < 0 || index >= GUIStyle::kStateCount)
        RaiseNullReferenceException("GetRef");
    *out = &style.states[index];
}

void GUIStyle_AssignStyleState(ScriptingObjectPtr self, int32_t index, void* state)
{
    GUIStyle& style = StyleOf(self);
    if (state == nullptr || index < 0 || index >= GUIStyle::kStateCount)
        RaiseNullReferenceException("GetRef");
    // Copies the state's values into the style. The style keeps no link to the source, which stays
    // with its owner, and later changes to the source do not show here.
    style.states[index] = *static_cast<const GUIStyleState*>(state);
}

RectOffset* OffsetAt(GUIStyle& style, int32_t index)
{
    // The order of this table is the meaning of the index managed code passes: 0 border, 1 margin,
    // 2 padding, 3 overflow. Changing the order, or the limit of 4 below, without the managed side
    // would make its calls reach the wrong offset.
    RectOffset* offsets[] = {&style.border, &style.margin, &style.padding, &style.overflow};
    if (index < 0 || index >= 4)
        RaiseNullReferenceException("GetRef");
    return offsets[index];
}

// As with the states, the pointer leads into the style itself: an edit through it takes effect on
// the style directly, and it ends with the style's record.
void GUIStyle_GetRectOffsetPtr(ScriptingObjectPtr self, int32_t index, void** out)
{
    *out = OffsetAt(StyleOf(self), index);
}

void GUIStyle_AssignRectOffset(ScriptingObjectPtr self, int32_t index, void* offset)
{
    // Tested before the style and index are looked up. The offset is then copied by value, so the
    // caller keeps its own and may free it after the call.
    if (offset == nullptr)
        RaiseNullReferenceException("GetRef");
    *OffsetAt(StyleOf(self), index) = *static_cast<const RectOffset*>(offset);
}

// The plain fields, read and written through one accessor each.
template <auto Member> auto GetField(ScriptingObjectPtr self)
{
    // The return type is the type of the member itself, returned by value. Changing a field's type
    // in GUIStyle therefore also changes the signature of its registered getter, which must still
    // fit the managed declaration.
    return StyleOf(self).*Member;
}
// V is the type managed code passes and is converted to the member's type by the assignment. It is
// named at registration because taking the function's address leaves nothing to deduce it from.
template <auto Member, typename V> void SetField(ScriptingObjectPtr self, V value)
{
    StyleOf(self).*Member = value;
}

// Vectors go through a pointer instead of a return value, so these accessors cannot use the
// GetField and SetField templates.
void GUIStyle_INTERNAL_get_contentOffset(ScriptingObjectPtr self, RovedEngine::Vector2* out)
{
    const Vector2f& v = StyleOf(self).contentOffset;
    *out = RovedEngine::Vector2{v.x, v.y};
}
void GUIStyle_INTERNAL_set_contentOffset(ScriptingObjectPtr self, RovedEngine::Vector2* value)
{
    StyleOf(self).contentOffset = Vector2f{value->x, value->y};
}
void GUIStyle_INTERNAL_get_clipOffset(ScriptingObjectPtr self, RovedEngine::Vector2* out)
{
    const Vector2f& v = StyleOf(self).clipOffset;
    *out = RovedEngine::Vector2{v.x, v.y};
}
void GUIStyle_INTERNAL_set_clipOffset(ScriptingObjectPtr self, RovedEngine::Vector2* value)
{
    StyleOf(self).clipOffset = Vector2f{value->x, value->y};
}

float GUIStyle_Internal_GetLineHeight(void* style)
{
    return StylePointer(style).GetLineHeight();
}

void GUIStyle_SetFontInternal(ScriptingObjectPtr self, ScriptingObjectPtr font)
{
    // Keeps the font's instance ID, zero for none, and not a pointer. The font is resolved again
    // each time it is needed.
    StyleOf(self).font = ScriptingGetInstanceIDOrZero(font);
}

ScriptingObjectPtr GUIStyle_GetFontInternal(ScriptingObjectPtr self)
{
    return Wrap(PPtr<Font>(StyleOf(self).font).Get());
}

ScriptingObjectPtr GUIStyle_GetFontInternalDuringLoadingThread(ScriptingObjectPtr self)
{
    // Passes the flag against loading, unlike GUIStyle_GetFontInternal, which resolves the
    // reference to an object. That makes it the variant for use while a load is in progress.
    return GetScriptingWrapperForInstanceIDWithFlags(StyleOf(self).font, kScriptingWrapperDoNotLoad);
}

void GUIStyle_SetDefaultFont(ScriptingObjectPtr font)
{
    // Static on GUIStyle: it concerns every style, not one, and so takes no style object.
    GUIStyle::SetDefaultFont(ScriptingGetInstanceIDOrZero(font));
}

// The arguments come packed in one managed struct whose flags are integers, so each is compared
// with zero: any value but 0 counts as true. The target style is checked before the content is
// read.
void GUIStyle_Internal_Draw(RovedEngine::GUIContent* managed, RovedEngine::Internal_DrawArguments* arguments)
{
    GUIStyle& style = StylePointer(arguments->target);
    const GUIContent content = ContentOf(managed);
    style.Draw(State(), ToRect(arguments->position), content, arguments->isHover != 0, arguments->isActive != 0,
               arguments->on != 0, arguments->hasKeyboardFocus != 0);
}

void GUIStyle_Internal_Draw2(void* style, RovedEngine::Rect* position, RovedEngine::GUIContent* managed, int32_t id,
                             bool on)
{
    GUIStyle& native = StylePointer(style);
    // Passes the control's ID instead of the hover, active and focus flags that
    // GUIStyle_Internal_Draw gets from its caller.
    DrawWithControlID(State(), native, ToRect(*position), ContentOf(managed), id, on);
}

void GUIStyle_Internal_DrawCursor(void* style, RovedEngine::Rect* position, RovedEngine::GUIContent* managed,
                                  int32_t index, RovedEngine::Color* color)
{
    StylePointer(style).DrawCursor(State(), ToRect(*position), ContentOf(managed), index, ToColor(*color));
}

void GUIStyle_Internal_DrawWithTextSelection(RovedEngine::GUIContent* managed,
                                             RovedEngine::Internal_DrawWithTextSelectionArguments* a)
{
    StylePointer(a->target)
        .DrawWithTextSelection(State(), ToRect(a->position), ContentOf(managed), a->isHover != 0, a->isActive != 0,
                               a->on != 0, a->hasKeyboardFocus != 0, a->drawSelectionAsComposition != 0, a->firstPos,
                               a->lastPos, ToColor(a->cursorColor), ToColor(a->selectionColor));
}

float GUIStyle_Internal_GetCursorFlashOffset()
{
    // The offset is the time of the last GUI input on the current display, so it stays the same
    // between inputs and moves on with each new one.
    return GetLastGUIInputTime(GetCurrentGUIDisplay());
}

void GUIStyle_Internal_GetCursorPixelPosition(void* style, RovedEngine::Rect* position,
                                              RovedEngine::GUIContent* managed, int32_t index,
                                              RovedEngine::Vector2* out)
{
    const Vector2f p = StylePointer(style).GetCursorPixelPosition(State(), ToRect(*position), ContentOf(managed), index);
    *out = RovedEngine::Vector2{p.x, p.y};
}

int32_t GUIStyle_Internal_GetCursorStringIndex(void* style, RovedEngine::Rect* position,
                                               RovedEngine::GUIContent* managed, RovedEngine::Vector2* point)
{
    // The inverse question to GUIStyle_Internal_GetCursorPixelPosition: from a point to an index
    // in the text. Both need the same rectangle and content for their answers to match.
    return StylePointer(style).GetCursorStringIndex(State(), ToRect(*position), ContentOf(managed),
                                                    Vector2f{point->x, point->y});
}

int32_t GUIStyle_Internal_GetNumCharactersThatFitWithinWidth(void* style, ScriptingStringPtr text, float width)
{
    GUIStyle& native = StylePointer(style);
    const std::string utf8 = ScriptingStringToUTF8(text);
    // UTF-16 never needs more units than UTF-8 needs bytes, so the byte count is room enough: a
    // 2-byte character becomes 1 unit and a 4-byte one becomes 2. The extra unit keeps the buffer
    // from being empty when the text is.
    std::vector<uint16_t> units(utf8.size() + 1);
    // Cut down to the number of units really written, so the size passed on is the length of the
    // text. For one 4-byte character the buffer starts with 5 units and ends with 2.
    units.resize(ConvertUTF8ToUTF16(utf8, units.data()));
    return native.GetNumCharactersThatFitWithinWidth(units.data(), int32_t(units.size()), width);
}

void GUIStyle_Internal_CalcSize(void* style, RovedEngine::GUIContent* managed, RovedEngine::Vector2* out)
{
    const Vector2f size = StylePointer(style).CalcSize(State(), ContentOf(managed));
    *out = RovedEngine::Vector2{size.x, size.y};
}

void GUIStyle_Internal_CalcSizeWithConstraints(void* style, RovedEngine::GUIContent* managed,
                                               RovedEngine::Vector2* maximum, RovedEngine::Vector2* out)
{
    const Vector2f size =
        StylePointer(style).CalcSizeWithConstraints(State(), ContentOf(managed), Vector2f{maximum->x, maximum->y});
    *out = RovedEngine::Vector2{size.x, size.y};
}

float GUIStyle_Internal_CalcHeight(void* style, RovedEngine::GUIContent* managed, float width)
{
    return StylePointer(style).CalcHeight(State(), ContentOf(managed), width);
}

void GUIStyle_Internal_CalcMinMaxWidth(void* style, RovedEngine::GUIContent* managed, float* minimum, float* maximum)
{
    // The two widths are passed by reference, so the style writes straight into the caller's
    // variables.
    StylePointer(style).CalcMinMaxWidth(State(), ContentOf(managed), *minimum, *maximum);
}

// ---- GUIStyleState ----

void GUIStyleState_Init(ScriptingObjectPtr self)
{
    // Makes a free-standing state owned by the managed object. It reaches a style only when
    // GUIStyle_AssignStyleState copies its values there.
    ScriptingWrapperSetNativePtr(self, new GUIStyleState());
}

void GUIStyleState_Cleanup(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    // Only a record taken from the wrapper is queued for deletion, on the main thread as for
    // events and styles.
    if (GUIStyleState* state = TakeHandleRecord<GUIStyleState>(self))
        ScriptingReleaseOnMainThread(&ReleaseStateRecord, state);
}

ScriptingObjectPtr GUIStyleState_GetBackgroundInternal(ScriptingObjectPtr self)
{
    // The background is kept as an instance ID and resolved at each call, so a texture that no
    // longer resolves comes back as null.
    return Wrap(PPtr<Texture2D>(StateOf(self).background).Get());
}

ScriptingObjectPtr GUIStyleState_GetBackgroundInternalFromDeserialization(ScriptingObjectPtr self)
{
    // Asks for the wrapper with the flag against loading, as the font getter for the loading
    // thread does, where GUIStyleState_GetBackgroundInternal resolves the texture itself.
    return GetScriptingWrapperForInstanceIDWithFlags(StateOf(self).background, kScriptingWrapperDoNotLoad);
}

void GUIStyleState_INTERNAL_set_textColor(ScriptingObjectPtr self, RovedEngine::Color* color)
{
    StateOf(self).textColor = ToColor(*color);
}

// ---- GUI, GUIUtility, GUIClip, GUILayoutUtility, GUISettings ----

void GUI_set_changed(bool value)
{
    State().changed = value ? 1 : 0;
}

void GUI_DoLabel(RovedEngine::Rect* position, RovedEngine::GUIContent* managed, void* style)
{
    DoLabel(State(), ToRect(*position), ContentOf(managed), StylePointer(style));
}

bool GUI_DoButton(RovedEngine::Rect* position, RovedEngine::GUIContent* managed, void* style)
{
    return DoButton(State(), ToRect(*position), ContentOf(managed), StylePointer(style));
}

void GUI_DoWindow(int32_t id, RovedEngine::Rect* clientRect, ScriptingObjectPtr callback,
                  RovedEngine::GUIContent* title, ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRect,
                  RovedEngine::Rect* result)
{
    // Comes before the style is looked up, so a call missing both the call-back and the style
    // reports the missing call-back.
    if (callback == nullptr)
        RaiseArgumentNullException("func");
    // The native style is read from the managed style's pointer. A null style gives a null
    // pointer, which StylePointer turns into a managed exception, so DoWindow can take a plain
    // reference.
    const GUIStyle& nativeStyle =
        StylePointer(style != nullptr ? reinterpret_cast<RovedEngine::GUIStyle*>(style)->m_Ptr : nullptr);
    // Both forms of the style are passed on: the window record keeps a handle to the managed one,
    // which owns the native one the record points to. Passing only the native style would leave
    // nothing to keep it alive until the window is drawn.
    const Rectf rect =
        DoWindow(State(), id, ToRect(*clientRect), callback, ContentOf(title), style, nativeStyle, skin, forceRect);
    *result = RovedEngine::Rect{rect.x, rect.y, rect.width, rect.height};
}

void GUI_DragWindow(RovedEngine::Rect* area)
{
    DragWindow(State(), ToRect(*area));
}

void GUI_FocusWindow(int32_t id)
{
    FocusWindow(State(), id);
}

void GUI_BringWindowToFront(int32_t id)
{
    BringWindowToFront(State(), id);
}

void GUILayoutUtility_GetWindowRect(int32_t id, RovedEngine::Rect* out)
{
    const Rectf rect = GetWindowRect(State(), id);
    *out = RovedEngine::Rect{rect.x, rect.y, rect.width, rect.height};
}

void GUILayoutUtility_MoveWindow(int32_t id, RovedEngine::Rect* rect)
{
    MoveWindow(State(), id, ToRect(*rect));
}

float GUISettings_Internal_GetCursorFlashSpeed()
{
    // A fixed value, the same for every project and display.
    return 2.0f;
}

float GUIUtility_Internal_GetPixelsPerPoint()
{
    return State().pixelsPerPoint;
}

int32_t GUIUtility_Internal_GetHotControl()
{
    // The hot control comes from the IDs shared by all displays, while the keyboard control below
    // belongs to one display's state. A control holding the mouse is therefore seen from whichever
    // display is current.
    return GetSharedControlIDs().hotControl;
}

int32_t GUIUtility_get_keyboardControl()
{
    return State().keyboardControl;
}

ScriptingStringPtr GUIUtility_get_systemCopyBuffer()
{
    // Passed as a C string, so text after a zero character in the buffer does not reach managed
    // code.
    return ScriptingStringNew(GetCopyBuffer().c_str());
}

void GUIUtility_set_systemCopyBuffer(ScriptingStringPtr value)
{
    SetCopyBuffer(ScriptingStringToUTF8(value));
}

// The argument has no name because it is not used: every value gives the same default skin.
ScriptingObjectPtr GUIUtility_Internal_GetDefaultSkin(int32_t)
{
    return Wrap(GetDefaultSkin());
}

void GUIUtility_Internal_ExitGUI() {}

int32_t GUIUtility_Internal_GetGUIDepth()
{
    return State().nestingDepth;
}

void GUIClip_Unclip_Vector2(RovedEngine::Vector2* point)
{
    // The point is both input and output. The result goes into a local first and then replaces the
    // caller's coordinates.
    const Vector2f p = State().clipStack.Unclip(Vector2f{point->x, point->y});
    *point = RovedEngine::Vector2{p.x, p.y};
}

// ---- Legacy GUI elements ----

template <typename T> T& Self(ScriptingObjectPtr self)
{
    // The cast is not checked, so T must be the class whose managed type declares the call. A
    // wrong T would compile and then read the object as something it is not.
    return *static_cast<T*>(ScriptingWrapperGetNativeSelf(self));
}

ScriptingObjectPtr GUIText_get_material(ScriptingObjectPtr self)
{
    return Wrap(Self<TextRenderingPrivate::GUIText>(self).GetOwnMaterial());
}

void GUITexture_INTERNAL_get_color(ScriptingObjectPtr self, RovedEngine::Color* out)
{
    const ColorRGBAf& c = Self<GUITexture>(self).GetColor();
    *out = RovedEngine::Color{c.r, c.g, c.b, c.a};
}

void GUITexture_INTERNAL_set_color(ScriptingObjectPtr self, RovedEngine::Color* color)
{
    Self<GUITexture>(self).SetColor(ToColor(*color));
}

void GUITexture_set_texture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    // A null texture is turned into instance ID zero on the way, so managed code can pass null
    // without the wrapper being read.
    Self<GUITexture>(self).SetTexture(Argument<Texture>(texture));
}

ScriptingObjectPtr GUILayer_HitTest(ScriptingObjectPtr self, RovedEngine::Vector3* position)
{
    // Only x and y take part in the test; the z of the managed position is dropped.
    return Wrap(Self<GUILayer>(self).HitTest(Vector2f{position->x, position->y}));
}
} // namespace

bool IsLiveGUIEventRecord(const GUIEventRecord* record)
{
    // Covers the events managed code made. The lookup compares addresses and never reads the
    // record, so it may be asked about any pointer.
    if (LiveEvents().count(record) != 0)
        return true;
    // Events a display state owns were not made by Event_Init and are not in the set, so each
    // display is asked as well. Ownership is part of the test because a current event can also be
    // one the state merely borrows, and for those the set decides.
    for (int32_t d = 0; d < kGUIDisplayCount; ++d)
        if (GetGUIState(d).ownsEvent && GetGUIState(d).currentEvent == record)
            return true;
    return false;
}

bool IsLiveGUIStyle(const GUIStyle* style)
{
    // Knows only styles made through the bindings above. A style built elsewhere in native code,
    // such as one on the stack, is not live by this test.
    return LiveStyles().count(style) != 0;
}

// Binds each managed call's name constant to its function. Parameters and return type must match
// the managed declaration, so a signature changed on one side has to change on the other. The
// alias C is local to each block, which lets every group reuse the short name.
void RegisterIMGUIInternalCalls()
{
    {
        namespace C = RovedEngine::EventCalls;
        RegisterInternalCall(C::Init, &Event_Init);
        RegisterInternalCall(C::Cleanup, &Event_Cleanup);
        RegisterInternalCall(C::get_rawType, &Event_get_rawType);
        RegisterInternalCall(C::get_type, &Event_get_type);
        RegisterInternalCall(C::Internal_GetMousePosition, &Event_Internal_GetMousePosition);
        RegisterInternalCall(C::get_modifiers, &Event_get_modifiers);
        RegisterInternalCall(C::get_character, &Event_get_character);
        RegisterInternalCall(C::get_commandName, &Event_get_commandName);
        RegisterInternalCall(C::get_keyCode, &Event_get_keyCode);
        RegisterInternalCall(C::Internal_SetNativeEvent, &Event_Internal_SetNativeEvent);
        RegisterInternalCall(C::set_displayIndex, &Event_set_displayIndex);
        RegisterInternalCall(C::PopEvent, &Event_PopEvent);
    }
    {
        namespace C = RovedEngine::GUIStyleCalls;
        RegisterInternalCall(C::Init, &GUIStyle_Init);
        RegisterInternalCall(C::InitCopy, &GUIStyle_InitCopy);
        RegisterInternalCall(C::Cleanup, &GUIStyle_Cleanup);
        RegisterInternalCall(C::get_name, &GUIStyle_get_name);
        RegisterInternalCall(C::set_name, &GUIStyle_set_name);
        RegisterInternalCall(C::INTERNAL_CALL_GetStyleStatePtr, &GUIStyle_GetStyleStatePtr);
        RegisterInternalCall(C::AssignStyleState, &GUIStyle_AssignStyleState);
        RegisterInternalCall(C::INTERNAL_CALL_GetRectOffsetPtr, &GUIStyle_GetRectOffsetPtr);
        RegisterInternalCall(C::AssignRectOffset, &GUIStyle_AssignRectOffset);
        // The plain fields need no functions of their own: each line makes one accessor from the
        // member pointer. Enum-like fields such as this one are set as int32_t, the switches as
        // bool and the sizes as float.
        RegisterInternalCall(C::get_imagePosition, &GetField<&GUIStyle::imagePosition>);
        RegisterInternalCall(C::set_imagePosition, &SetField<&GUIStyle::imagePosition, int32_t>);
        RegisterInternalCall(C::get_alignment, &GetField<&GUIStyle::alignment>);
        RegisterInternalCall(C::set_alignment, &SetField<&GUIStyle::alignment, int32_t>);
        RegisterInternalCall(C::get_wordWrap, &GetField<&GUIStyle::wordWrap>);
        RegisterInternalCall(C::set_wordWrap, &SetField<&GUIStyle::wordWrap, bool>);
        RegisterInternalCall(C::get_clipping, &GetField<&GUIStyle::textClipping>);
        RegisterInternalCall(C::set_clipping, &SetField<&GUIStyle::textClipping, int32_t>);
        RegisterInternalCall(C::get_fixedWidth, &GetField<&GUIStyle::fixedWidth>);
        RegisterInternalCall(C::set_fixedWidth, &SetField<&GUIStyle::fixedWidth, float>);
        RegisterInternalCall(C::get_fixedHeight, &GetField<&GUIStyle::fixedHeight>);
        RegisterInternalCall(C::set_fixedHeight, &SetField<&GUIStyle::fixedHeight, float>);
        RegisterInternalCall(C::get_stretchWidth, &GetField<&GUIStyle::stretchWidth>);
        RegisterInternalCall(C::set_stretchWidth, &SetField<&GUIStyle::stretchWidth, bool>);
        RegisterInternalCall(C::get_stretchHeight, &GetField<&GUIStyle::stretchHeight>);
        RegisterInternalCall(C::set_stretchHeight, &SetField<&GUIStyle::stretchHeight, bool>);
        RegisterInternalCall(C::get_fontSize, &GetField<&GUIStyle::fontSize>);
        RegisterInternalCall(C::set_fontSize, &SetField<&GUIStyle::fontSize, int32_t>);
        RegisterInternalCall(C::get_fontStyle, &GetField<&GUIStyle::fontStyle>);
        RegisterInternalCall(C::set_fontStyle, &SetField<&GUIStyle::fontStyle, int32_t>);
        RegisterInternalCall(C::get_richText, &GetField<&GUIStyle::richText>);
        RegisterInternalCall(C::set_richText, &SetField<&GUIStyle::richText, bool>);
        RegisterInternalCall(C::INTERNAL_get_contentOffset, &GUIStyle_INTERNAL_get_contentOffset);
        RegisterInternalCall(C::INTERNAL_set_contentOffset, &GUIStyle_INTERNAL_set_contentOffset);
        RegisterInternalCall(C::INTERNAL_get_Internal_clipOffset, &GUIStyle_INTERNAL_get_clipOffset);
        RegisterInternalCall(C::INTERNAL_set_Internal_clipOffset, &GUIStyle_INTERNAL_set_clipOffset);
        RegisterInternalCall(C::Internal_GetLineHeight, &GUIStyle_Internal_GetLineHeight);
        RegisterInternalCall(C::SetFontInternal, &GUIStyle_SetFontInternal);
        RegisterInternalCall(C::GetFontInternal, &GUIStyle_GetFontInternal);
        RegisterInternalCall(C::GetFontInternalDuringLoadingThread, &GUIStyle_GetFontInternalDuringLoadingThread);
        RegisterInternalCall(C::SetDefaultFont, &GUIStyle_SetDefaultFont);
        RegisterInternalCall(C::Internal_Draw, &GUIStyle_Internal_Draw);
        RegisterInternalCall(C::INTERNAL_CALL_Internal_Draw2, &GUIStyle_Internal_Draw2);
        // Shares the function of Internal_Draw2: a prefix label is drawn like any content with a
        // control ID. A change to GUIStyle_Internal_Draw2 therefore affects both calls.
        RegisterInternalCall(C::INTERNAL_CALL_Internal_DrawPrefixLabel, &GUIStyle_Internal_Draw2);
        RegisterInternalCall(C::INTERNAL_CALL_Internal_DrawCursor, &GUIStyle_Internal_DrawCursor);
        RegisterInternalCall(C::Internal_DrawWithTextSelection, &GUIStyle_Internal_DrawWithTextSelection);
        RegisterInternalCall(C::Internal_GetCursorFlashOffset, &GUIStyle_Internal_GetCursorFlashOffset);
        RegisterInternalCall(C::INTERNAL_CALL_Internal_GetCursorPixelPosition,
                             &GUIStyle_Internal_GetCursorPixelPosition);
        RegisterInternalCall(C::INTERNAL_CALL_Internal_GetCursorStringIndex, &GUIStyle_Internal_GetCursorStringIndex);
        RegisterInternalCall(C::Internal_GetNumCharactersThatFitWithinWidth,
                             &GUIStyle_Internal_GetNumCharactersThatFitWithinWidth);
        RegisterInternalCall(C::Internal_CalcSize, &GUIStyle_Internal_CalcSize);
        RegisterInternalCall(C::INTERNAL_CALL_Internal_CalcSizeWithConstraints,
                             &GUIStyle_Internal_CalcSizeWithConstraints);
        RegisterInternalCall(C::Internal_CalcHeight, &GUIStyle_Internal_CalcHeight);
        RegisterInternalCall(C::Internal_CalcMinMaxWidth, &GUIStyle_Internal_CalcMinMaxWidth);
    }
    {
        namespace C = RovedEngine::GUIStyleStateCalls;
        RegisterInternalCall(C::Init, &GUIStyleState_Init);
        RegisterInternalCall(C::Cleanup, &GUIStyleState_Cleanup);
        RegisterInternalCall(C::GetBackgroundInternal, &GUIStyleState_GetBackgroundInternal);
        RegisterInternalCall(C::GetBackgroundInternalFromDeserialization,
                             &GUIStyleState_GetBackgroundInternalFromDeserialization);
        RegisterInternalCall(C::INTERNAL_set_textColor, &GUIStyleState_INTERNAL_set_textColor);
    }
    RegisterInternalCall(RovedEngine::GUICalls::set_changed, &GUI_set_changed);
    RegisterInternalCall(RovedEngine::GUICalls::INTERNAL_CALL_DoLabel, &GUI_DoLabel);
    RegisterInternalCall(RovedEngine::GUICalls::INTERNAL_CALL_DoButton, &GUI_DoButton);
    RegisterInternalCall(RovedEngine::GUICalls::INTERNAL_CALL_DoWindow, &GUI_DoWindow);
    RegisterInternalCall(RovedEngine::GUICalls::INTERNAL_CALL_DragWindow, &GUI_DragWindow);
    RegisterInternalCall(RovedEngine::GUICalls::FocusWindow, &GUI_FocusWindow);
    RegisterInternalCall(RovedEngine::GUICalls::BringWindowToFront, &GUI_BringWindowToFront);
    RegisterInternalCall(RovedEngine::GUILayoutUtilityCalls::INTERNAL_CALL_Internal_GetWindowRect,
                         &GUILayoutUtility_GetWindowRect);
    RegisterInternalCall(RovedEngine::GUILayoutUtilityCalls::INTERNAL_CALL_Internal_MoveWindow,
                         &GUILayoutUtility_MoveWindow);
    RegisterInternalCall(RovedEngine::GUISettingsCalls::Internal_GetCursorFlashSpeed,
                         &GUISettings_Internal_GetCursorFlashSpeed);
    {
        namespace C = RovedEngine::GUIUtilityCalls;
        RegisterInternalCall(C::Internal_GetPixelsPerPoint, &GUIUtility_Internal_GetPixelsPerPoint);
        RegisterInternalCall(C::Internal_GetHotControl, &GUIUtility_Internal_GetHotControl);
        RegisterInternalCall(C::get_keyboardControl, &GUIUtility_get_keyboardControl);
        RegisterInternalCall(C::get_systemCopyBuffer, &GUIUtility_get_systemCopyBuffer);
        RegisterInternalCall(C::set_systemCopyBuffer, &GUIUtility_set_systemCopyBuffer);
        RegisterInternalCall(C::Internal_GetDefaultSkin, &GUIUtility_Internal_GetDefaultSkin);
        RegisterInternalCall(C::Internal_ExitGUI, &GUIUtility_Internal_ExitGUI);
        RegisterInternalCall(C::Internal_GetGUIDepth, &GUIUtility_Internal_GetGUIDepth);
    }
    RegisterInternalCall(RovedEngine::GUIClipCalls::INTERNAL_CALL_Unclip_Vector2, &GUIClip_Unclip_Vector2);
    RegisterInternalCall(RovedEngine::GUITextCalls::get_material, &GUIText_get_material);
    RegisterInternalCall(RovedEngine::GUITextureCalls::INTERNAL_get_color, &GUITexture_INTERNAL_get_color);
    RegisterInternalCall(RovedEngine::GUITextureCalls::INTERNAL_set_color, &GUITexture_INTERNAL_set_color);
    RegisterInternalCall(RovedEngine::GUITextureCalls::set_texture, &GUITexture_set_texture);
    RegisterInternalCall(RovedEngine::GUILayerCalls::INTERNAL_CALL_HitTest, &GUILayer_HitTest);
}
