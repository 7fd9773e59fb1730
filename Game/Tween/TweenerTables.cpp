/*
 * Manages the argument tables that tweens are launched with and read from. A caller's table is
 * normalized to lower-case text keys and float numbers; Launch then makes sure it has a uid and a
 * subject, puts it at the front of the shared registry and adds a Tweener. That component finds
 * its table by subject, ReadArguments turns the entries into fields, and DisposeTween takes the
 * table out again by uid. The free helpers read or write points, axes and colours, and are used by
 * the other tween code.
 */
#include "Game/Tween/TweenArgs.h"
#include "Managed/Engine/Camera/Renderer.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/IMGUI/GUIElement.h"
#include "Managed/Engine/Lighting/Light.h"
#include "Managed/Engine/Physics/Collider.h"
#include "Managed/Engine/Shaders/Material.h"

#include <cstdio>
#include <random>
#include <string>

using namespace ri2var;
using System::String;

namespace Zurad
{
namespace TweenArgs
{
// The caller's function decides how a part joins the axis: for a current x of 2 and a part of 3,
// an adding function gives 5 and a replacing one gives 3. An axis without a key is left alone.
void AxesInto(ArgTable* table, Vector3& value, float (*combine)(float current, float part))
{
    if (Has(table, Key<TweenKeys::kXPart>()))
        value.x = combine(value.x, Read<float>(table, Key<TweenKeys::kXPart>()));
    if (Has(table, Key<TweenKeys::kYPart>()))
        value.y = combine(value.y, Read<float>(table, Key<TweenKeys::kYPart>()));
    if (Has(table, Key<TweenKeys::kZPart>()))
        value.z = combine(value.z, Read<float>(table, Key<TweenKeys::kZPart>()));
}

void ChannelsInto(ArgTable* table, Color& color)
{
    if (Has(table, Key<TweenKeys::kRedPart>()))
        color.r = Read<float>(table, Key<TweenKeys::kRedPart>());
    if (Has(table, Key<TweenKeys::kGreenPart>()))
        color.g = Read<float>(table, Key<TweenKeys::kGreenPart>());
    if (Has(table, Key<TweenKeys::kBluePart>()))
        color.b = Read<float>(table, Key<TweenKeys::kBluePart>());
    if (Has(table, Key<TweenKeys::kAlphaPart>()))
        color.a = Read<float>(table, Key<TweenKeys::kAlphaPart>());
}

Vector3 PointOr(System::Object* value, Vector3 fallback)
{
    // A transform gives its world position at the time of the call, so later movement is not
    // followed.
    if (RovedEngine::Transform* transform = AsTransform(value))
        return transform->get_position();
    if (IsBoxed<Vector3>(value))
        return Unbox<Vector3>(value);
    return fallback;
}

ArgTable* FindTableOf(GameObject* subject)
{
    TweenRegistry* registry = Tweener::Registry();
    // Launch inserts at the front, so this search meets the newest table of an object first.
    for (int32_t i = 0; i < registry->get_Count(); ++i)
    {
        ArgTable* table = registry->get_Item(i);
        auto* named = Cast<GameObject>(Get(table, Key<TweenKeys::kSubject>()));
        // A destroyed object compares equal to null; the first test keeps such a subject from
        // matching a null or destroyed argument.
        if (RovedEngine::Object::op_Implicit(named) && RovedEngine::Object::op_Equality(named, subject))
            return table;
    }
    return nullptr;
}

void PurgeDeadSubjects(TweenRegistry* registry)
{
    // Runs from the end because RemoveAt moves the later entries down. Going upwards, removing
    // entry 1 would put the old entry 2 in its place and the loop would step over it.
    for (int32_t i = registry->get_Count() - 1; i >= 0; --i)
    {
        auto* subject = As<GameObject>(Get(registry->get_Item(i), Key<TweenKeys::kSubject>()));
        if (!RovedEngine::Object::op_Implicit(subject))
            registry->RemoveAt(i);
    }
}

void LogError(const std::string& text)
{
    RovedEngine::Debug::LogError(reinterpret_cast<System::Object*>(StringNew(text.c_str())));
}

void LogWarning(const std::string& text)
{
    RovedEngine::Debug::LogWarning(reinterpret_cast<System::Object*>(StringNew(text.c_str())));
}

// Stores the kind and mode (over the caller's) and launches.
void LaunchAs(GameObject* target, ArgTable* table, String* kind, String* mode)
{
    Set(table, Key<TweenKeys::kKind>(), reinterpret_cast<System::Object*>(kind));
    if (mode != nullptr)
        Set(table, Key<TweenKeys::kMode>(), reinterpret_cast<System::Object*>(mode));
    Tweener::Launch(target, table);
}

void AddSoftEase(ArgTable* table)
{
    if (!Has(table, Key<TweenKeys::kEasing>()))
        Write(table, Key<TweenKeys::kEasing>(), TweenEase(kSoftEase));
}

bool LocalMode(ArgTable* table)
{
    return Has(table, Key<TweenKeys::kUseLocal>()) ? Read<bool>(table, Key<TweenKeys::kUseLocal>())
                                                   : TweenerDefaults::useLocal;
}

ArgTable* TableOf(const char* valueKey, System::Object* value, float seconds)
{
    ArgTable* table = New<ArgTable>();
    Set(table, StringNew(valueKey), value);
    Write(table, Key<TweenKeys::kSeconds>(), seconds);
    return table;
}

Color ColorSourceOf(GameObject* target)
{
    // The first component found decides: texture, text, renderer, then light. SetColorSource must
    // keep this order, or a colour would be read from one component and written to another. A text
    // without a material ends the search with a default colour.
    if (auto texture = target->GetComponent<RovedEngine::GUITexture>(); texture.Get() != nullptr)
        return texture->get_color();
    if (auto text = target->GetComponent<RovedEngine::GUIText>(); text.Get() != nullptr)
        return text->get_material() != nullptr ? text->get_material()->get_color() : Color{};
    if (auto renderer = target->GetComponent<RovedEngine::Renderer>(); renderer.Get() != nullptr)
        return renderer->get_material()->get_color();
    if (auto light = target->GetComponent<RovedEngine::Light>(); light.Get() != nullptr)
        return light->get_color();
    return Color{0.0f, 0.0f, 0.0f, 0.0f};
}

void SetColorSource(GameObject* target, Color color)
{
    if (auto texture = target->GetComponent<RovedEngine::GUITexture>(); texture.Get() != nullptr)
        texture->set_color(color);
    else if (auto text = target->GetComponent<RovedEngine::GUIText>(); text.Get() != nullptr)
    {
        // A text without a material takes no colour, and the renderer and light are not tried in
        // its place.
        if (text->get_material() != nullptr)
            text->get_material()->set_color(color);
    }
    else if (auto renderer = target->GetComponent<RovedEngine::Renderer>(); renderer.Get() != nullptr)
        renderer->get_material()->set_color(color);
    else if (auto light = target->GetComponent<RovedEngine::Light>(); light.Get() != nullptr)
        light->set_color(color);
}

bool MatchesPrefix(String* kind, String* mode, String* prefix)
{
    // Kind and mode are joined, so a prefix may reach into the mode: kind "ab" with mode "cd"
    // matches "ABC". A null part counts as empty text, and a prefix longer than the joined text
    // never matches.
    String* both = String::Concat(kind != nullptr ? kind : StringNew(""), mode != nullptr ? mode : StringNew(""));
    if (prefix == nullptr || prefix->get_Length() > both->get_Length())
        return false;
    return String::op_Equality(both->Substring(0, prefix->get_Length())->ToLower(), prefix->ToLower());
}
} // namespace TweenArgs

using namespace TweenArgs;

namespace TweenerTablesDetail
{
// The enumeration under the key: a value of E as it is, else its text parsed
// without regard to case; a failed parse warns and gives the fallback.
template <typename E> E ReadEnum(ArgTable* table, String* key, E absent, E fallback, const char* what)
{
    // A missing key is normal and stays silent; only a value that cannot be read warns. The two
    // cases have separate defaults.
    if (!Has(table, key))
        return absent;
    System::Object* value = Get(table, key);
    if (IsBoxed<E>(value))
        return Unbox<E>(value);
    E parsed{};
    auto* text = As<String>(value);
    if (text != nullptr && System::EnumTryParse(text, true, parsed))
        return parsed;
    LogWarning(std::string("Tweener: the ") + what + " \"" +
               (value != nullptr ? StringToUTF8(CallVirtual<&System::Object::ToString>(value)) : std::string("null")) +
               "\" is not supported; the default is used.");
    return fallback;
}
} // namespace TweenerTablesDetail

using namespace TweenerTablesDetail;

// ---- Tables ----

TweenRegistry* Tweener::Registry()
{
    // Created on first use, so callers should go through this method and not read the field.
    if (registry == nullptr)
        registry = New<TweenRegistry>();
    return registry;
}

ArgTable* Tweener::Hash(Array<System::Object*>* pairs)
{
    int32_t length = int32_t(pairs->Length());
    auto* table = New<ArgTable>();
    // Four elements make two entries; an odd number leaves a key without a value, so the result is
    // null and not a partial table.
    if (length % 2 != 0)
    {
        LogError("Tweener: Hash needs key and value pairs, not " + std::to_string(length) + " elements.");
        return nullptr;
    }
    for (int32_t i = 0; i < length - 1; i += 2)
        table->Add(pairs->Data()[i], pairs->Data()[i + 1]);
    return table;
}

ArgTable* Tweener::NormalizeArguments(ArgTable* table)
{
    auto* copy = New<ArgTable>();
    auto* normal = New<ArgTable>();
    // The copy is what gets walked below, because writing to a table while enumerating it would
    // invalidate the enumerator.
    for (auto* entries = table->GetEnumerator(); entries->MoveNext();)
        copy->Add(entries->get_Key(), entries->get_Value());
    for (auto* entries = copy->GetEnumerator(); entries->MoveNext();)
    {
        System::Object* value = entries->get_Value();
        // Changes the caller's own table: a boxed int 3 or double 3.0 is replaced by the float 3.
        // Later reads then meet one number type.
        if (IsBoxed<int32_t>(value))
            table->set_Item(entries->get_Key(), Box(float(Unbox<int32_t>(value))));
        else if (IsBoxed<double>(value))
            table->set_Item(entries->get_Key(), Box(float(Unbox<double>(value))));
    }
    for (auto* entries = table->GetEnumerator(); entries->MoveNext();)
    {
        String* text = CallVirtual<&System::Object::ToString>(entries->get_Key());
        // Only the returned table has lower-case keys, so callers must go on with the result. Keys
        // that differ only in case fall together here.
        normal->Add(reinterpret_cast<System::Object*>(text->ToLower()), entries->get_Value());
    }
    return normal;
}

void Tweener::Launch(GameObject* target, ArgTable* table)
{
    // Also catches a destroyed target, which is not a null pointer but converts to false.
    if (!RovedEngine::Object::op_Implicit(target))
        RaiseNullReference();
    TweenRegistry* tweens = Registry();
    // Clears out tables whose objects were destroyed without disposing their tweens.
    PurgeDeadSubjects(tweens);
    if (!Has(table, Key<TweenKeys::kUid>()))
        Set(table, Key<TweenKeys::kUid>(), reinterpret_cast<System::Object*>(NewUid()));
    if (!Has(table, Key<TweenKeys::kSubject>()))
        Set(table, Key<TweenKeys::kSubject>(), reinterpret_cast<System::Object*>(target));
    // Must come before AddComponent, which runs Awake at once on an active object: Awake looks for
    // this table and removes the component when it finds none.
    tweens->Insert(0, table);
    target->AddComponent<Tweener>();
}

void Tweener::DisposeTween()
{
    TweenRegistry* tweens = Registry();
    for (int32_t i = 0; i < tweens->get_Count(); ++i)
    {
        String* entry = ReadText(tweens->get_Item(i), Key<TweenKeys::kUid>());
        // Matches by uid and not by subject, since one object may carry several tweens. If no
        // table matches, the component is still destroyed.
        if (String::op_Equality(entry, uid))
        {
            tweens->RemoveAt(i);
            break;
        }
    }
    RovedEngine::Object::Destroy(this);
}

String* Tweener::NewUid()
{
    static std::mt19937_64 generator{std::random_device{}()};
    uint64_t high = generator();
    uint64_t low = generator();
    // A version 4 identifier: the version and variant bits set.
    high = (high & ~0xF000ull) | 0x4000ull;
    // Sets the top two bits to 10, so the fourth group starts with 8, 9, a or b. The line above
    // makes the third group start with 4: 1abc becomes 4abc. The text has 36 characters and fits
    // the buffer with its terminator.
    low = (low & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", unsigned(high >> 32), unsigned((high >> 16) & 0xFFFF),
                  unsigned(high & 0xFFFF), unsigned(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return StringNew(text);
}

void Tweener::Ctor(ArgTable* table)
{
    MonoBehaviour::Ctor();
    args = table;
}

// ---- Argument reading ----

void Tweener::ReadArguments()
{
    // Returns the newest table for this object, which is the one Launch has just inserted when
    // Awake runs within AddComponent.
    args = FindTableOf(get_gameObject());
    if (args == nullptr)
    {
        TweenArgs::LogError("Tweener: no tween was launched on this object; the component removes itself.");
        RovedEngine::Object::Destroy(this);
        return;
    }
    uid = ReadText(args, Key<TweenKeys::kUid>());
    kind = ReadText(args, Key<TweenKeys::kKind>());
    label = ReadText(args, Key<TweenKeys::kLabel>());
    mode = ReadText(args, Key<TweenKeys::kMode>());
    duration = Has(args, Key<TweenKeys::kSeconds>()) ? Read<float>(args, Key<TweenKeys::kSeconds>())
                                                      : TweenerDefaults::duration;
    // A Rigidbody moves the tween from Update to FixedUpdate, in line with the physics steps.
    if (RovedEngine::Object::op_Implicit(get_gameObject()->GetComponent<RovedEngine::Rigidbody>().Get()))
        usePhysics = true;
    startDelay = Has(args, Key<TweenKeys::kStartDelay>()) ? Read<float>(args, Key<TweenKeys::kStartDelay>())
                                                          : TweenerDefaults::startDelay;
    // The one setting here whose two defaults are given separately: a missing key takes the
    // configured slot, an unreadable value takes _Color.
    colorSlot = ReadEnum(args, Key<TweenKeys::kColorSlot>(), TweenerDefaults::colorSlot, TweenColorSlot::_Color,
                         "colour property");
    repeatMode = ReadEnum(args, Key<TweenKeys::kRepeatMode>(), TweenRepeat::None, TweenRepeat::None, "repeat mode");
    easeId = int32_t(ReadEnum(args, Key<TweenKeys::kEasing>(), TweenEase(TweenerDefaults::easeId),
                              TweenEase(TweenerDefaults::easeId), "ease"));
    coordSpace = ReadEnum(args, Key<TweenKeys::kCoordSpace>(), TweenerDefaults::coordSpace,
                          TweenerDefaults::coordSpace, "space");
    useLocal = Has(args, Key<TweenKeys::kUseLocal>()) ? Read<bool>(args, Key<TweenKeys::kUseLocal>())
                                                      : TweenerDefaults::useLocal;
    useUnscaledClock = Has(args, Key<TweenKeys::kUnscaledClock>()) ? Read<bool>(args, Key<TweenKeys::kUnscaledClock>())
                                                                  : TweenerDefaults::useUnscaledClock;
    // A table with the child copy key mutes all three callbacks, even where it names them.
    // FireCallback relies on these flags and does not look at the table again.
    const bool copied = Has(args, Key<TweenKeys::kChildCopy>());
    hasBeginCallback = !copied && Has(args, Key<TweenKeys::kOnBegin>());
    hasStepCallback = !copied && Has(args, Key<TweenKeys::kOnStep>());
    hasEndCallback = !copied && Has(args, Key<TweenKeys::kOnEnd>());
    // Comes last because it needs both easeId and kind.
    SelectEase();
}

void Tweener::SelectEase()
{
    // The jolts store a number with no curve on purpose: they never ease.
    if (easeId == kJoltEase && kind != nullptr && String::op_Equality(kind, Key<TweenKeys::kKindJolt>()))
        return;
    // The curve is looked up once here, so each step calls easeProc without another lookup.
    if (TweenEaseProc curve = EaseByNumber(easeId))
    {
        easeProc = curve;
        return;
    }
    // Without a curve the interpolating steps would have nothing to call.
    LogWarning("Tweener: the ease number " + std::to_string(easeId) + " is not supported; the default is used.");
    easeId = TweenerDefaults::easeId;
    // If the default number has no curve either, the curve of number 16 is used, while easeId
    // keeps the default number.
    easeProc = EaseByNumber(easeId) != nullptr ? EaseByNumber(easeId) : EaseByNumber(16);
}
} // namespace Zurad
