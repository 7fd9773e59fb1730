/*
 * Keeps a skin's styles in numbered built-in slots and an array of custom styles, and finds them
 * by name through a dictionary with case-folded keys. Changing the font, a slot through
 * SetBuiltinStyle or the custom array runs Refresh, which rebuilds the dictionary; lookups and
 * enumeration build it just when it is absent. The active skin, the error style and the
 * skin-changed delegate are static and shared by all skins. Activate switches the active skin and
 * its font first and then notifies the subscribers.
 */
#include "Managed/Engine/IMGUI/GUISkin.h"

#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/IMGUI/Event.h"

#include <cctype>
#include <string>

using namespace ri2var;

namespace RovedEngine
{
namespace
{
// Entry i names slot i + 1, so the order here must match the slot numbers: slot 1 is "box", slot 7
// "window" and slot 20 "scrollview". The names are already lower case, so TableKey leaves them
// unchanged.
constexpr const char* kSlotNames[GUISkin::kBuiltinStyleCount] = {
    "box",
    "button",
    "toggle",
    "label",
    "textfield",
    "textarea",
    "window",
    "horizontalslider",
    "horizontalsliderthumb",
    "verticalslider",
    "verticalsliderthumb",
    "horizontalscrollbar",
    "horizontalscrollbarthumb",
    "horizontalscrollbarleftbutton",
    "horizontalscrollbarrightbutton",
    "verticalscrollbar",
    "verticalscrollbarthumb",
    "verticalscrollbarupbutton",
    "verticalscrollbardownbutton",
    "scrollview",
};
// The window's styles come after the text styles when the table is built.
constexpr int32_t kSlotOrder[GUISkin::kBuiltinStyleCount] = {1,  2,  3,  4,  7,  5,  6,  8,  9,  10,
                                                            11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

// Style names compare without regard to letter case: the table keys are folded.
System::String* TableKey(System::String* name)
{
    std::string text = StringToUTF8(name);
    // Folding goes byte by byte over the UTF-8 text, so "Button" and "BUTTON" both become
    // "button". The cast to unsigned char is needed because tolower has undefined behaviour for
    // negative values, which bytes of non-ASCII characters can be where char is signed.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return StringNew(text.c_str());
}
} // namespace

// Slots count from 1, so the argument must lie between 1 and kBuiltinStyleCount; it is not checked
// here.
const char* GUISkinSlotName(int32_t slot)
{
    return kSlotNames[slot - 1];
}

// ---- GUISettings ----

void GUISettings::Ctor()
{
    selectWordOnDoubleClick = true;
    selectLineOnTripleClick = true;
    cursorColor = Color{1.0f, 1.0f, 1.0f, 1.0f};
    // A negative speed means that none was chosen; get_cursorFlashSpeed then asks the engine.
    cursorFlashSpeed = -1.0f;
    selectionColor = Color{0.5f, 0.5f, 1.0f, 1.0f};
}

// Zero counts as a chosen speed: 0 returns 0, while -1 returns the engine's value. The field keeps
// its negative value, so the engine is asked again on each read.
float GUISettings::get_cursorFlashSpeed()
{
    return cursorFlashSpeed >= 0.0f ? cursorFlashSpeed : GUISettingsCalls::Internal_GetCursorFlashSpeed();
}

void GUISettings::Describe(ClassBuilder<GUISettings>& c)
{
    using Self = GUISettings;
    c.Name("RovedEngine", "GUISettings")
        .Sealed()
        .Serializable()
        .RI2VAR_FIELD(selectWordOnDoubleClick)
        .RI2VAR_FIELD(selectLineOnTripleClick)
        .RI2VAR_FIELD(cursorColor)
        .RI2VAR_FIELD(cursorFlashSpeed)
        .RI2VAR_FIELD(selectionColor)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_doubleClickSelectsWord)
        .RI2VAR_METHOD(get_tripleClickSelectsLine)
        .RI2VAR_METHOD(get_cursorColor)
        .RI2VAR_METHOD(get_cursorFlashSpeed)
        .RI2VAR_METHOD(get_selectionColor);
}

// ---- GUISkin ----

void GUISkin::Ctor()
{
    m_Settings = New<GUISettings>();
    ScriptableObject::Ctor();
    // The one element starts as null, which is why BuildStyleTable has to skip null entries. The
    // built-in slots are not filled here either; that also waits for the table build.
    m_CustomStyles = NewArray<GUIStyle*>(1);
}

void GUISkin::Refresh()
{
    // A null array is allowed: this just logs, and BuildStyleTable tests the array again and
    // leaves out the custom part.
    if (m_CustomStyles == nullptr)
        Debug::Log(StringNew("The skin has no custom styles: only its built-in styles are found by name."));
    BuildStyleTable();
}

void GUISkin::set_font(Font* value)
{
    m_Font = value;
    // Another skin's font must not replace the default while this skin is inactive; Activate hands
    // over m_Font when its turn comes.
    if (currentSkin == this)
        GUIStyle::SetDefaultFont(m_Font);
    Refresh();
}

// The rebuild renames the style after its slot, so a style called "Fancy" put into slot 2 becomes
// "button". A null style empties the slot just until the rebuild, which puts a new GUIStyle there.
void GUISkin::SetBuiltinStyle(int32_t slot, GUIStyle* style)
{
    Slot(slot) = style;
    Refresh();
}

void GUISkin::set_customStyles(Array<GUIStyle*>* value)
{
    // The array is kept by reference, not copied. Replacing an element later does not change what
    // lookups find until the table is built again.
    m_CustomStyles = value;
    Refresh();
}

void GUISkin::BuildStyleTable()
{
    // Fill every empty slot first, because the naming loop below dereferences each one.
    for (const int32_t slot : kSlotOrder)
        if (Slot(slot) == nullptr)
            Slot(slot) = New<GUIStyle>();
    // Starting from a new dictionary drops names that no longer belong to a style. An enumerator
    // made earlier keeps walking the old one.
    styleTable = New<System::Collections::Generic::Dictionary<System::String*, GUIStyle*>>();
    for (const int32_t slot : kSlotOrder)
    {
        System::String* name = StringNew(GUISkinSlotName(slot));
        styleTable->set_Item(TableKey(name), Slot(slot));
        Slot(slot)->set_name(name);
    }
    // Custom styles go in after the built-in ones, and set_Item overwrites an existing key. A
    // custom style named "Button" therefore wins the lookup of "button", though slot 2 still holds
    // the built-in style; among custom styles with the same folded name, the last one wins.
    if (m_CustomStyles != nullptr)
        for (int32_t i = 0; i < int32_t(m_CustomStyles->Length()); ++i)
            if (GUIStyle* style = m_CustomStyles->Data()[i])
                styleTable->set_Item(TableKey(style->get_name()), style);
    // The error style is shared, so each skin's table build applies the same stretch and opaque
    // red text to it; get_errorStyle itself just creates the object.
    GUIStyle* error = get_errorStyle();
    error->set_stretchHeight(true);
    error->get_normal()->set_textColor(Color{1.0f, 0.0f, 0.0f, 1.0f});
}

GUIStyle* GUISkin::get_errorStyle()
{
    if (errorStyle == nullptr)
        errorStyle = New<GUIStyle>();
    return errorStyle;
}

// Subscribers in skinChanged stay registered. With no current skin, set_font stops changing the
// default font until a skin is activated again.
void GUISkin::ResetStatics()
{
    currentSkin = nullptr;
    errorStyle = nullptr;
}

void GUISkin::Activate()
{
    currentSkin = this;
    GUIStyle::SetDefaultFont(m_Font);
    // The delegate is null while nobody is subscribed. It runs last, so subscribers already see
    // the new skin and default font.
    if (skinChanged != nullptr)
        skinChanged->Invoke();
}

// The quiet lookup: an unknown name gives null without a message, and the caller decides what to
// do. StyleByName adds the warning and the fallback.
GUIStyle* GUISkin::LookUpStyle(System::String* name)
{
    if (!RovedEngine::Object::op_Implicit(this))
    {
        Debug::LogError(StringNew("GUISkin is NULL"));
        return nullptr;
    }
    // styleTable is registered as not serialized, so a skin can arrive here without one.
    if (styleTable == nullptr)
        BuildStyleTable();
    GUIStyle* style = nullptr;
    styleTable->TryGetValue(TableKey(name), style);
    return style;
}

// Falls back to the shared error style, so callers get a style even for an unknown name. Each
// failed lookup logs its own warning.
GUIStyle* GUISkin::StyleByName(System::String* name)
{
    if (GUIStyle* style = LookUpStyle(name))
        return style;
    // There may be no current event, in which case the message ends in "<null>"; otherwise it ends
    // in the event type as a number.
    Event* current = Event::get_current();
    const std::string message = "Unable to find style '" + StringToUTF8(name) + "' in skin '" +
                                StringToUTF8(get_name()) + "' " +
                                (current != nullptr ? std::to_string(current->get_type()) : std::string("<null>"));
    Debug::LogWarning(StringNew(message.c_str()));
    return get_errorStyle();
}

void GUISkin::StyleEnumerator::Ctor(System::Collections::Generic::Dictionary<System::String*, GUIStyle*>* table)
{
    m_Table = table;
    // One before the first entry, so MoveNext must be called before get_Current.
    m_Index = -1;
}

System::Object* GUISkin::StyleEnumerator::get_Current()
{
    // Covers both ends: index -1 before the first MoveNext, and _count after the last entry.
    if (m_Index < 0 || m_Index >= m_Table->_count)
        Throw<System::InvalidOperationException>("The enumeration is not on a style.");
    return reinterpret_cast<System::Object*>(m_Table->_values->Data()[m_Index]);
}

bool GUISkin::StyleEnumerator::MoveNext()
{
    // Removed entries keep their place with a negative hash code.
    while (++m_Index < m_Table->_count)
        if (m_Table->_hashCodes->Data()[m_Index] >= 0)
            return true;
    // A call past the end has already raised the index above _count; setting it back keeps
    // repeated calls from moving it further.
    m_Index = m_Table->_count;
    return false;
}

// Yields the styles, not their names. A custom style that took over a built-in name appears in
// place of the built-in one, since the table holds one value per key.
System::Collections::IEnumerator* GUISkin::GetEnumerator()
{
    if (styleTable == nullptr)
        BuildStyleTable();
    return reinterpret_cast<System::Collections::IEnumerator*>(New<StyleEnumerator>(styleTable));
}

void GUISkin::StyleEnumerator::Describe(ClassBuilder<StyleEnumerator>& c)
{
    using Self = StyleEnumerator;
    // The Implements entry is what tells the runtime about the interface; GetEnumerator merely
    // reinterprets the pointer.
    c.Name("", "StyleEnumerator")
        .Implements<System::Collections::IEnumerator>()
        .RI2VAR_FIELD(m_Table, kFieldPrivate)
        .RI2VAR_FIELD(m_Index, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Current)
        .RI2VAR_METHOD(MoveNext)
        .RI2VAR_METHOD(Reset);
}

void GUISkin::add_skinChanged(SkinChangedCallback* callback)
{
    // Combine returns the joined delegate instead of changing its arguments, so the result must be
    // stored. It accepts null for the first subscriber, and a callback added twice is called
    // twice.
    skinChanged = static_cast<SkinChangedCallback*>(System::Delegate::Combine(skinChanged, callback));
}

void GUISkin::remove_skinChanged(SkinChangedCallback* callback)
{
    // Removing the last subscriber gives null, which Activate tests for; a callback that is not in
    // the list leaves it unchanged.
    skinChanged = static_cast<SkinChangedCallback*>(System::Delegate::Remove(skinChanged, callback));
}

void GUISkin::SkinChangedCallback::Describe(ClassBuilder<SkinChangedCallback>& c)
{
    // Managed code knows this type as SkinChangedDelegate, unlike its C++ name.
    c.Name("RovedEngine", "SkinChangedDelegate")
        .Parent<System::MulticastDelegate>()
        .Sealed()
        .Method<&SkinChangedCallback::Invoke>("Invoke");
}

void GUISkin::Describe(ClassBuilder<GUISkin>& c)
{
    using Self = GUISkin;
    // HandleEnable is registered under the name OnEnable, so a search by its C++ name does not
    // find it on the managed side. The style table is left out of serialization because it can be
    // rebuilt from the slots and the custom array.
    c.Name("RovedEngine", "GUISkin")
        .Parent<ScriptableObject>()
        .Implements<System::Collections::IEnumerable>()
        .Sealed()
        .Serializable()
        .Nested<SkinChangedCallback>()
        .Nested<StyleEnumerator>()
        .RI2VAR_FIELD(m_Font)
        .RI2VAR_FIELD(m_box)
        .RI2VAR_FIELD(m_button)
        .RI2VAR_FIELD(m_toggle)
        .RI2VAR_FIELD(m_label)
        .RI2VAR_FIELD(m_textField)
        .RI2VAR_FIELD(m_textArea)
        .RI2VAR_FIELD(m_window)
        .RI2VAR_FIELD(m_horizontalSlider)
        .RI2VAR_FIELD(m_horizontalSliderThumb)
        .RI2VAR_FIELD(m_verticalSlider)
        .RI2VAR_FIELD(m_verticalSliderThumb)
        .RI2VAR_FIELD(m_horizontalScrollbar)
        .RI2VAR_FIELD(m_horizontalScrollbarThumb)
        .RI2VAR_FIELD(m_horizontalScrollbarLeftButton)
        .RI2VAR_FIELD(m_horizontalScrollbarRightButton)
        .RI2VAR_FIELD(m_verticalScrollbar)
        .RI2VAR_FIELD(m_verticalScrollbarThumb)
        .RI2VAR_FIELD(m_verticalScrollbarUpButton)
        .RI2VAR_FIELD(m_verticalScrollbarDownButton)
        .RI2VAR_FIELD(m_ScrollView)
        .RI2VAR_FIELD(m_CustomStyles)
        .RI2VAR_FIELD(m_Settings)
        .RI2VAR_FIELD(styleTable, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_STATIC_FIELD(errorStyle, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(skinChanged, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(currentSkin, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .Method<&Self::HandleEnable>("OnEnable", kMethodPrivate)
        .RI2VAR_METHOD(Refresh, kMethodPrivate)
        .RI2VAR_METHOD(get_font)
        .RI2VAR_METHOD(set_font)
        .RI2VAR_METHOD(get_box)
        .RI2VAR_METHOD(set_box)
        .RI2VAR_METHOD(get_button)
        .RI2VAR_METHOD(set_button)
        .RI2VAR_METHOD(get_toggle)
        .RI2VAR_METHOD(set_toggle)
        .RI2VAR_METHOD(get_label)
        .RI2VAR_METHOD(set_label)
        .RI2VAR_METHOD(get_textField)
        .RI2VAR_METHOD(set_textField)
        .RI2VAR_METHOD(get_textArea)
        .RI2VAR_METHOD(set_textArea)
        .RI2VAR_METHOD(get_window)
        .RI2VAR_METHOD(set_window)
        .RI2VAR_METHOD(get_horizontalSlider)
        .RI2VAR_METHOD(set_horizontalSlider)
        .RI2VAR_METHOD(get_horizontalSliderThumb)
        .RI2VAR_METHOD(set_horizontalSliderThumb)
        .RI2VAR_METHOD(get_verticalSlider)
        .RI2VAR_METHOD(set_verticalSlider)
        .RI2VAR_METHOD(get_verticalSliderThumb)
        .RI2VAR_METHOD(set_verticalSliderThumb)
        .RI2VAR_METHOD(get_horizontalScrollbar)
        .RI2VAR_METHOD(set_horizontalScrollbar)
        .RI2VAR_METHOD(get_horizontalScrollbarThumb)
        .RI2VAR_METHOD(set_horizontalScrollbarThumb)
        .RI2VAR_METHOD(get_horizontalScrollbarLeftButton)
        .RI2VAR_METHOD(set_horizontalScrollbarLeftButton)
        .RI2VAR_METHOD(get_horizontalScrollbarRightButton)
        .RI2VAR_METHOD(set_horizontalScrollbarRightButton)
        .RI2VAR_METHOD(get_verticalScrollbar)
        .RI2VAR_METHOD(set_verticalScrollbar)
        .RI2VAR_METHOD(get_verticalScrollbarThumb)
        .RI2VAR_METHOD(set_verticalScrollbarThumb)
        .RI2VAR_METHOD(get_verticalScrollbarUpButton)
        .RI2VAR_METHOD(set_verticalScrollbarUpButton)
        .RI2VAR_METHOD(get_verticalScrollbarDownButton)
        .RI2VAR_METHOD(set_verticalScrollbarDownButton)
        .RI2VAR_METHOD(get_scrollView)
        .RI2VAR_METHOD(set_scrollView)
        .RI2VAR_METHOD(get_customStyles)
        .RI2VAR_METHOD(set_customStyles)
        .RI2VAR_METHOD(get_settings)
        .RI2VAR_METHOD(get_errorStyle)
        .RI2VAR_METHOD(ResetStatics)
        .RI2VAR_METHOD(Activate)
        .RI2VAR_METHOD(StyleByName)
        .RI2VAR_METHOD(LookUpStyle)
        .RI2VAR_METHOD(GetEnumerator)
        .RI2VAR_METHOD(add_skinChanged)
        .RI2VAR_METHOD(remove_skinChanged);
}
} // namespace RovedEngine
