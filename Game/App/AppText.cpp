/*
 * Gives the app's scripts their logging, scene lookup and date text helpers over the managed
 * runtime. Lookups come in two strengths: FindObject answers null for a missing object, while the
 * others go through Required and raise.
 */
#include "Game/App/AppText.h"

#include "Managed/Engine/Core/Debug.h"

namespace App
{
void Log(const std::string& line)
{
    RovedEngine::Debug::Log(Str(line));
}

void LogError(const std::string& line)
{
    RovedEngine::Debug::LogError(Str(line));
}

RovedEngine::GameObject* FindObject(const std::string& name)
{
    RovedEngine::GameObject* found = RovedEngine::GameObject::Find(Str(name));
    // Goes by the engine's own validity test, not the bare pointer, so callers can rely on a plain
    // nullptr comparison.
    return RovedEngine::Object::op_Implicit(found) ? found : nullptr;
}

RovedEngine::GameObject* FindRequiredObject(const std::string& name)
{
    return Required(FindObject(name));
}

RovedEngine::GameObject* Required(RovedEngine::GameObject* object)
{
    if (!RovedEngine::Object::op_Implicit(object))
        ri2var::RaiseNullReference();
    return object;
}

RovedEngine::RectTransform* RectTransformOf(RovedEngine::GameObject* object)
{
    // A missing object and an object without a RectTransform both end in the same
    // NullReferenceException.
    RovedEngine::RectTransform* rect = Required(object)->GetComponent<RovedEngine::RectTransform>();
    if (rect == nullptr)
        ri2var::RaiseNullReference();
    return rect;
}

System::String* FormatDateTime(System::DateTime date, const char* pattern)
{
    // The invariant culture keeps digits, separators and calendar the same on every device, which
    // ParseDisplayedDateTime depends on. The default pattern drops seconds: 09:07:45 is shown as
    // 09:07 and reads back as 09:07:00.
    return date.ToString(Str(pattern), System::Globalization::CultureInfo::get_InvariantCulture());
}

System::DateTime ParseDisplayedDateTime(System::String* text)
{
    return System::DateTime::ParseExact(text, Str(DateTimeDisplayPattern),
                                        System::Globalization::CultureInfo::get_InvariantCulture());
}
} // namespace App
