/*
 * Implements what an event does beyond reading single fields: sorting types into key and mouse,
 * comparing, hashing, printing, and making the shared master event current. Comparison, hash and
 * text first read the type, which decides whether the key code, the mouse position or neither
 * counts. The data comes from the native record through the accessors in the header, so each call
 * sees the record as it is at that moment.
 */
#include "Managed/Engine/IMGUI/Event.h"

#include "External/ManagedRuntime/Declare.h"

#include <iterator>
#include <string>

using namespace ri2var;

namespace RovedEngine
{
namespace
{
// Equals masks this bit out of the modifiers, so values 33 and 1 count as the same there.
constexpr int32_t kIgnoredModifier = 32;

bool IsKeyType(int32_t type)
{
    return type == int32_t(EventType::KeyDown) || type == int32_t(EventType::KeyUp);
}
bool IsMouseType(int32_t type)
{
    // The cast turns negative types into large numbers, so one comparison accepts just 0 to 3,
    // MouseDown to MouseDrag.
    return uint32_t(type) < 4u;
}
} // namespace

void Describe(ClassBuilder<EventType>& c)
{
    // Registers the type's name without its enumerators; EventTypeText keeps its own table of
    // names.
    c.Name("RovedEngine", "EventType");
}

void Event::Finalize()
{
    // Cleanup is the counterpart of the Init call in Ctor.
    FinalizeAfterRelease(this, [this] { EventCalls::Cleanup(this); });
}

bool Event::get_isKey()
{
    return IsKeyType(get_type());
}

bool Event::get_isMouse()
{
    return IsMouseType(get_type());
}

void Event::Internal_MakeMasterEventCurrent(int32_t displayIndex)
{
    // The first call creates the master event; later calls reuse the same object and its record.
    if (masterEvent == nullptr)
        masterEvent = New<Event>(displayIndex);
    // A reused master still carries the display of the previous call, so the index is set each
    // time.
    masterEvent->set_displayIndex(displayIndex);
    current = masterEvent;
    Internal_SetNativeEvent(masterEvent->m_Ptr);
}

int32_t Event::GetHashCode()
{
    // Types that are neither key nor mouse keep 1, so without modifiers they hash to 37.
    int32_t hash = 1;
    const int32_t type = get_type();
    if (IsKeyType(type))
        hash = int32_t(uint16_t(get_keyCode()));
    else if (IsMouseType(type))
        hash = get_mousePosition().GetHashCode();
    return (hash * 37) | get_modifiers();
}

bool Event::Equals(System::Object* other)
{
    if (other == nullptr)
        return false;
    if (other == this)
        return true;
    if (ObjectGetClass(other) != ObjectGetClass(this))
        return false;
    auto* event = static_cast<Event*>(other);
    const int32_t type = get_type();
    if (type != event->get_type())
        return false;
    if (((get_modifiers() ^ event->get_modifiers()) & ~kIgnoredModifier) != 0)
        return false;
    if (IsKeyType(type))
        return get_keyCode() == event->get_keyCode();
    if (IsMouseType(type))
        return Vector2::op_Equality(get_mousePosition(), event->get_mousePosition());
    // Two separate events of another type, such as two Repaint events, are unequal; the identity
    // test above is their one way to match.
    return false;
}

namespace
{
// The type as its name, as a type prints; a number of no name as the number.
std::string EventTypeText(int32_t type)
{
    // Indexed by the type's number: the two null entries fill 9 and 10, so that 11 still finds
    // "Ignore".
    static const char* const kNames[] = {"MouseDown", "MouseUp", "MouseMove", "MouseDrag",       "KeyDown",
                                         "KeyUp",     "ScrollWheel", "Repaint", "Layout",         nullptr,
                                         nullptr,     "Ignore",  "Used",      "ValidateCommand", "ExecuteCommand"};
    if (type >= 0 && type < int32_t(std::size(kNames)) && kNames[type] != nullptr)
        return kNames[type];
    return std::to_string(type);
}
} // namespace

System::String* Event::ToString()
{
    const int32_t type = get_type();
    const std::string typeText = EventTypeText(type);
    std::string text;
    if (IsKeyType(type))
    {
        // Cut to the low 16 bits, as in GetHashCode.
        const std::string keyCode = std::to_string(uint16_t(get_keyCode()));
        // Character 0 prints as a backslash and a zero, any other as its numeric code, so 'a'
        // shows as 97.
        if (get_character() == 0)
            text = "Event:" + typeText + "   Character:\\0   Modifiers:" + std::to_string(get_modifiers()) +
                   "   KeyCode:" + keyCode;
        else
            text = "Event:" + typeText + "   Character:" + std::to_string(int32_t(get_character())) +
                   "   Modifiers:" + std::to_string(get_modifiers()) + "   KeyCode:" + keyCode;
    }
    else if (IsMouseType(type))
    {
        const Vector2 p = get_mousePosition();
        text = "Event: " + typeText + "   Position: (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
               ") Modifiers: " + std::to_string(get_modifiers());
    }
    else if (type == int32_t(EventType::ValidateCommand) || type == int32_t(EventType::ExecuteCommand))
        text = "Event: " + typeText + "  \"" + StringToUTF8(get_commandName()) + "\"";
    else
        text = typeText;
    return StringNew(text.c_str());
}

void Event::Describe(ClassBuilder<Event>& c)
{
    using Self = Event;
    c.Name("RovedEngine", "Event")
        .Sealed()
        .RI2VAR_FIELD(m_Ptr, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_STATIC_FIELD(current, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(masterEvent, kFieldPrivate)
        .Constructor<Overload<Self, void()>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(int32_t)>(&Self::Ctor)>()
        .RI2VAR_OVERRIDE(Finalize, kMethodFamily)
        .RI2VAR_METHOD(get_rawType)
        .RI2VAR_METHOD(get_type)
        .RI2VAR_METHOD(get_mousePosition)
        .RI2VAR_METHOD(get_modifiers)
        .RI2VAR_METHOD(get_character)
        .RI2VAR_METHOD(get_commandName)
        .RI2VAR_METHOD(get_keyCode)
        .RI2VAR_METHOD(set_displayIndex)
        .RI2VAR_METHOD(get_isKey)
        .RI2VAR_METHOD(get_isMouse)
        .RI2VAR_METHOD(get_current)
        .RI2VAR_METHOD(Internal_MakeMasterEventCurrent)
        .RI2VAR_METHOD(Internal_SetNativeEvent)
        .RI2VAR_METHOD(PopEvent)
        .RI2VAR_OVERRIDE(GetHashCode)
        .RI2VAR_OVERRIDE(Equals)
        .RI2VAR_OVERRIDE(ToString);
}
} // namespace RovedEngine
