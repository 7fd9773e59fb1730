/*
 * Turns each public request into an argument table and starts a tween from it. The table forms
 * normalise their arguments, adjust the values and call LaunchAs with a kind and a mode; the short
 * forms build a table and call the table form. Back forms put the object at the start value at
 * once, store its former value as the goal and launch an ordinary toward tween. Colour forms first
 * repeat themselves on the children with copied tables. Value tweens choose their mode from the
 * type of the start value.
 */
#include "Game/Tween/TweenArgs.h"
#include "Managed/Engine/Camera/Renderer.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/IMGUI/GUIElement.h"
#include "Managed/Engine/Lighting/Light.h"
#include "Managed/Engine/Shaders/Material.h"

using namespace ri2var;
using System::String;

namespace Zurad
{
using namespace TweenArgs;
using RovedEngine::Transform;

namespace TweenerEntriesDetail
{
// The toward forms take a snapshot of an object named as their target value.
void Snapshot(ArgTable* table, String* valueKey, bool withScale)
{
    // A value that isn't an object leaves the table as it is. Otherwise its pose is copied now, so
    // a travel, resize or spin goes to where the other object was at launch and doesn't follow it
    // later.
    Transform* other = AsTransform(Get(table, valueKey));
    if (other == nullptr)
        return;
    Write(table, Key<TweenKeys::kLocation>(), other->get_position());
    Write(table, Key<TweenKeys::kAngles>(), other->get_eulerAngles());
    if (withScale)
        Write(table, Key<TweenKeys::kScaling>(), other->get_localScale());
}

// The start value of a back form: the key's object or vector, else the current
// value with the axis keys replacing components.
Vector3 BackStart(ArgTable* table, String* valueKey, Vector3 current, Vector3 (*ofTransform)(Transform*))
{
    if (!Has(table, valueKey))
    {
        // Axis keys replace single components: a current value of (1, 2, 3) with 5 given for y
        // starts at (1, 5, 3). With no axis keys the start equals the current value.
        Vector3 start = current;
        AxesInto(table, start, &Replace);
        return start;
    }
    System::Object* value = Get(table, valueKey);
    if (Transform* other = AsTransform(value))
        return ofTransform(other);
    // A value of any other type falls back to the current one, so the tween then starts where it
    // ends.
    return IsBoxed<Vector3>(value) ? Unbox<Vector3>(value) : current;
}

// Colour tweens run on every child first (a copy of the table each), unless the
// table says otherwise.
void TintChildren(GameObject* target, ArgTable* table, void (*form)(GameObject*, ArgTable*))
{
    // Children are included by default; only an explicit false under this key keeps them out.
    if (Has(table, Key<TweenKeys::kWithChildren>()) && !Read<bool>(table, Key<TweenKeys::kWithChildren>()))
        return;
    Transform* transform = target->get_transform();
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
    {
        // Each child needs its own table, because the colour forms write to theirs and TintBack
        // also removes keys. Sharing one would pass a child's changes on to its siblings and
        // parent.
        ArgTable* copy = New<ArgTable>();
        for (auto* entries = table->GetEnumerator(); entries->MoveNext();)
            copy->Add(entries->get_Key(), entries->get_Value());
        // Marks the table as made for a child. From the second level down the copied entries
        // already include this key.
        Write(copy, Key<TweenKeys::kChildCopy>(), true);
        // The form calls TintChildren again for the child, and so the whole subtree is covered.
        form(transform->GetChild(i)->get_gameObject(), copy);
    }
}
} // namespace TweenerEntriesDetail

using namespace TweenerEntriesDetail;
using namespace TweenKeys;

// ---- Travel ----

void Tweener::TravelToward(GameObject* target, ArgTable* table)
{
    // The returned table replaces the argument, and the steps below must work on that one.
    table = NormalizeArguments(table);
    Snapshot(table, Key<kLocation>(), true);
    LaunchAs(target, table, Key<kKindTravel>(), Key<kModeToward>());
}

void Tweener::TravelBack(GameObject* target, ArgTable* table)
{
    table = NormalizeArguments(table);
    bool local = LocalMode(table);
    Transform* transform = target->get_transform();
    if (Has(table, Key<kWaypoints>()))
    {
        System::Object* value = Get(table, Key<kWaypoints>());
        // Waypoints may come as vectors or as transforms; transforms are reduced to their
        // positions here, so later movement of those objects doesn't bend the path.
        Array<Vector3>* given = IsInstance<Array<Vector3>>(value) ? reinterpret_cast<Array<Vector3>*>(value)
                                                                  : PositionsOf(Cast<Array<Transform*>>(value));
        // Raised before the object is moved, so an empty path leaves it in place.
        if (given->Length() == 0)
            RaiseIndexOutOfRange();
        bool atEnd = Vector3::op_Equality(given->Data()[given->Length() - 1], transform->get_position());
        // The path must end where the object stands now. Three given points become four with the
        // current position appended, unless the last one already matches. The new array keeps the
        // caller's own unchanged.
        Array<Vector3>* points = NewArray<Vector3>(given->Length() + (atEnd ? 0 : 1));
        std::copy(given->Data(), given->Data() + given->Length(), points->Data());
        // Read before the jump to the first point below; afterwards the former position would be
        // lost.
        if (!atEnd)
            points->Data()[given->Length()] = local ? transform->get_localPosition() : transform->get_position();
        if (local)
            transform->set_localPosition(points->Data()[0]);
        else
            transform->set_position(points->Data()[0]);
        Set(table, Key<kWaypoints>(), reinterpret_cast<System::Object*>(points));
    }
    else
    {
        // An object at (5, 0, 0) with a start of (0, 0, 0) jumps to the origin and then travels to
        // (5, 0, 0). The current position must be read before the jump, since it becomes the goal.
        Vector3 current = local ? transform->get_localPosition() : transform->get_position();
        Vector3 start = BackStart(table, Key<kLocation>(), current, [](Transform* t) { return t->get_position(); });
        if (local)
            transform->set_localPosition(start);
        else
            transform->set_position(start);
        Write(table, Key<kLocation>(), current);
    }
    LaunchAs(target, table, Key<kKindTravel>(), Key<kModeToward>());
}

void Tweener::TravelOffset(GameObject* target, ArgTable* table)
{
    LaunchAs(target, NormalizeArguments(table), Key<kKindTravel>(), Key<kModeOffset>());
}

void Tweener::TravelRelative(GameObject* target, ArgTable* table)
{
    LaunchAs(target, NormalizeArguments(table), Key<kKindTravel>(), Key<kModeRelative>());
}

// ---- Resize ----

void Tweener::ResizeToward(GameObject* target, ArgTable* table)
{
    table = NormalizeArguments(table);
    // If the value names an object, its scale takes the object's place under the same key.
    Snapshot(table, Key<kScaling>(), true);
    LaunchAs(target, table, Key<kKindScaling>(), Key<kModeToward>());
}

void Tweener::ResizeBack(GameObject* target, ArgTable* table)
{
    table = NormalizeArguments(table);
    Transform* transform = target->get_transform();
    // Kept as the goal, so it has to be read before the start scale is applied.
    Vector3 current = transform->get_localScale();
    Vector3 start = BackStart(table, Key<kScaling>(), current, [](Transform* t) { return t->get_localScale(); });
    transform->set_localScale(start);
    Write(table, Key<kScaling>(), current);
    LaunchAs(target, table, Key<kKindScaling>(), Key<kModeToward>());
}

void Tweener::ResizeOffset(GameObject* target, ArgTable* table)
{
    LaunchAs(target, NormalizeArguments(table), Key<kKindScaling>(), Key<kModeOffset>());
}

void Tweener::ResizeRelative(GameObject* target, ArgTable* table)
{
    LaunchAs(target, NormalizeArguments(table), Key<kKindScaling>(), Key<kModeRelative>());
}

// ---- Spin ----

void Tweener::SpinToward(GameObject* target, ArgTable* table)
{
    table = NormalizeArguments(table);
    Snapshot(table, Key<kAngles>(), true);
    LaunchAs(target, table, Key<kKindSpin>(), Key<kModeToward>());
}

void Tweener::SpinBack(GameObject* target, ArgTable* table)
{
    table = NormalizeArguments(table);
    bool local = LocalMode(table);
    Transform* transform = target->get_transform();
    // Angles are read and written back in the same space, local or world, so the spin ends on the
    // orientation it had before.
    Vector3 current = local ? transform->get_localEulerAngles() : transform->get_eulerAngles();
    Vector3 start = BackStart(table, Key<kAngles>(), current, [](Transform* t) { return t->get_eulerAngles(); });
    if (local)
        transform->set_localEulerAngles(start);
    else
        transform->set_eulerAngles(start);
    Write(table, Key<kAngles>(), current);
    LaunchAs(target, table, Key<kKindSpin>(), Key<kModeToward>());
}

void Tweener::SpinOffset(GameObject* target, ArgTable* table)
{
    LaunchAs(target, NormalizeArguments(table), Key<kKindSpin>(), Key<kModeOffset>());
}

void Tweener::SpinRelative(GameObject* target, ArgTable* table)
{
    LaunchAs(target, NormalizeArguments(table), Key<kKindSpin>(), Key<kModeRelative>());
}

// ---- Aim ----

void Tweener::AimToward(GameObject* target, ArgTable* table)
{
    table = NormalizeArguments(table);
    // The aim key keeps the object itself, as Snapshot writes only its position and angles, under
    // other keys, and skips the scale.
    Snapshot(table, Key<kAimAt>(), false);
    LaunchAs(target, table, Key<kKindAim>(), Key<kModeToward>());
}

void Tweener::AimBack(GameObject* target, ArgTable* table)
{
    table = NormalizeArguments(table);
    Transform* transform = target->get_transform();
    // The turn to the target happens at once; these angles are where the tween leads back to. As
    // the goal is a set of angles and not a point, the launch below uses the spin kind.
    Vector3 before = transform->get_eulerAngles();
    Vector3 up = Has(table, Key<kUpward>()) ? Read<Vector3>(table, Key<kUpward>()) : TweenerDefaults::upward;
    System::Object* aim = Has(table, Key<kAimAt>()) ? Get(table, Key<kAimAt>()) : nullptr;
    // With neither an object nor a vector to look at, the orientation stays as it is.
    if (Transform* other = AsTransform(aim))
        transform->LookAt(other, up);
    else if (IsBoxed<Vector3>(aim))
        transform->LookAt(Unbox<Vector3>(aim), up);
    // Receives both the aimed angles and those from before the turn, so this has to run after
    // LookAt.
    if (Has(table, Key<kOnlyAxis>()))
        transform->set_eulerAngles(KeepAxis(ReadText(table, Key<kOnlyAxis>()), transform->get_eulerAngles(), before));
    Write(table, Key<kAngles>(), before);
    LaunchAs(target, table, Key<kKindSpin>(), Key<kModeToward>());
}

// ---- Jolt and tremor ----

void Tweener::JoltLocation(GameObject* target, ArgTable* table)
{
    table = NormalizeArguments(table);
    // Replaces any ease the caller gave. The number 32 lies one past the last curve, and
    // EaseByNumber has no curve for it; the jolt steps shape their motion with JoltCurve instead.
    Write(table, Key<kEasing>(), TweenEase(kJoltEase));
    LaunchAs(target, table, Key<kKindJolt>(), Key<kModeLocation>());
}

void Tweener::JoltAngles(GameObject* target, ArgTable* table)
{
    table = NormalizeArguments(table);
    Write(table, Key<kEasing>(), TweenEase(kJoltEase));
    LaunchAs(target, table, Key<kKindJolt>(), Key<kModeAngles>());
}

void Tweener::JoltScaling(GameObject* target, ArgTable* table)
{
    table = NormalizeArguments(table);
    Write(table, Key<kEasing>(), TweenEase(kJoltEase));
    LaunchAs(target, table, Key<kKindJolt>(), Key<kModeScaling>());
}

void Tweener::TremorLocation(GameObject* target, ArgTable* table)
{
    LaunchAs(target, NormalizeArguments(table), Key<kKindTremor>(), Key<kModeLocation>());
}

void Tweener::TremorAngles(GameObject* target, ArgTable* table)
{
    LaunchAs(target, NormalizeArguments(table), Key<kKindTremor>(), Key<kModeAngles>());
}

void Tweener::TremorScaling(GameObject* target, ArgTable* table)
{
    LaunchAs(target, NormalizeArguments(table), Key<kKindTremor>(), Key<kModeScaling>());
}

// ---- Convenience forms ----

#define ROVED_TWEEN_VECTOR_FORM(Form, ValueKey)                                                                        \
    void Tweener::Form(GameObject* target, Vector3 value, float seconds)                                               \
    {                                                                                                                  \
        Form(target, TableOf(ValueKey, Box(value), seconds));                                                           \
    }
// Each line defines an overload that boxes the vector under the given key and passes the table to
// the form of the same name. Toward and back forms use the key of an absolute value, while offset,
// relative, jolt and tremor forms use kDelta. Pairing a form with the other sort of key would
// leave its value unread.
ROVED_TWEEN_VECTOR_FORM(TravelToward, kLocation)
ROVED_TWEEN_VECTOR_FORM(TravelBack, kLocation)
ROVED_TWEEN_VECTOR_FORM(TravelOffset, kDelta)
ROVED_TWEEN_VECTOR_FORM(TravelRelative, kDelta)
ROVED_TWEEN_VECTOR_FORM(ResizeToward, kScaling)
ROVED_TWEEN_VECTOR_FORM(ResizeBack, kScaling)
ROVED_TWEEN_VECTOR_FORM(ResizeOffset, kDelta)
ROVED_TWEEN_VECTOR_FORM(ResizeRelative, kDelta)
ROVED_TWEEN_VECTOR_FORM(SpinToward, kAngles)
ROVED_TWEEN_VECTOR_FORM(SpinBack, kAngles)
ROVED_TWEEN_VECTOR_FORM(SpinOffset, kDelta)
ROVED_TWEEN_VECTOR_FORM(SpinRelative, kDelta)
ROVED_TWEEN_VECTOR_FORM(AimToward, kAimAt)
ROVED_TWEEN_VECTOR_FORM(AimBack, kAimAt)
ROVED_TWEEN_VECTOR_FORM(JoltLocation, kDelta)
ROVED_TWEEN_VECTOR_FORM(JoltAngles, kDelta)
ROVED_TWEEN_VECTOR_FORM(JoltScaling, kDelta)
ROVED_TWEEN_VECTOR_FORM(TremorLocation, kDelta)
ROVED_TWEEN_VECTOR_FORM(TremorAngles, kDelta)
ROVED_TWEEN_VECTOR_FORM(TremorScaling, kDelta)
#undef ROVED_TWEEN_VECTOR_FORM

void Tweener::WarmUp(GameObject* target)
{
    // A move by zero over zero seconds goes through the normal launch without shifting the object.
    TravelRelative(target, Vector3{0.0f, 0.0f, 0.0f}, 0.0f);
}

// ---- Colour ----

void Tweener::TintToward(GameObject* target, ArgTable* table)
{
    table = NormalizeArguments(table);
    // Runs before the ease is added, so the children copy the table without it and add their own.
    // Their tweens are launched before the parent's.
    TintChildren(target, table, &Tweener::TintToward);
    AddSoftEase(table);
    LaunchAs(target, table, Key<kKindTint>(), Key<kModeToward>());
}

void Tweener::TintBack(GameObject* target, ArgTable* table)
{
    table = NormalizeArguments(table);
    TintChildren(target, table, &Tweener::TintBack);
    AddSoftEase(table);
    // Read before the start colour is applied, as it becomes the goal of the tween.
    Color current = ColorSourceOf(target);
    Color start = current;
    // A full colour replaces the start outright; otherwise single channels replace parts of the
    // current colour.
    if (Has(table, Key<kTint>()))
        start = Read<Color>(table, Key<kTint>());
    else
        ChannelsInto(table, start);
    // Here kDelta is an alpha, not an offset, and it wins over kOpacity when both are given. With
    // a current alpha of 1 and a value of 0, the object starts transparent and returns to 1.
    if (Has(table, Key<kDelta>()))
    {
        start.a = Read<float>(table, Key<kDelta>());
        // The key described the start, so it is taken out; the launched tween should find its goal
        // in kTint alone.
        table->Remove(reinterpret_cast<System::Object*>(Key<kDelta>()));
    }
    else if (Has(table, Key<kOpacity>()))
    {
        start.a = Read<float>(table, Key<kOpacity>());
        table->Remove(reinterpret_cast<System::Object*>(Key<kOpacity>()));
    }
    SetColorSource(target, start);
    Write(table, Key<kTint>(), current);
    LaunchAs(target, table, Key<kKindTint>(), Key<kModeToward>());
}

namespace TweenerEntriesDetail
{
bool OverlayExists()
{
    // Guards the overlay forms: without an overlay object they log an error and start nothing.
    if (RovedEngine::Object::op_Implicit(Tweener::overlay))
        return true;
    LogError("Tweener: there is no overlay fade object; create it first.");
    return false;
}
} // namespace TweenerEntriesDetail

void Tweener::TintBack(GameObject* target, Color color, float seconds)
{
    TintBack(target, TableOf(kTint, Box(color), seconds));
}

void Tweener::TintToward(GameObject* target, Color color, float seconds)
{
    TintToward(target, TableOf(kTint, Box(color), seconds));
}

void Tweener::FadeBack(GameObject* target, float alpha, float seconds)
{
    // Only the alpha is given, so TintBack takes red, green and blue from the object's current
    // colour.
    TintBack(target, TableOf(kOpacity, Box(alpha), seconds));
}

void Tweener::FadeToward(GameObject* target, float alpha, float seconds)
{
    TintToward(target, TableOf(kOpacity, Box(alpha), seconds));
}

void Tweener::OverlayFadeBack(ArgTable* table)
{
    if (OverlayExists())
        TintBack(overlay, table);
}

void Tweener::OverlayFadeToward(ArgTable* table)
{
    if (OverlayExists())
        TintToward(overlay, table);
}

void Tweener::OverlayFadeBack(float alpha, float seconds)
{
    // The test comes first, so no table is built when there is no overlay. The alpha travels under
    // kDelta, which TintBack reads ahead of kOpacity.
    if (OverlayExists())
        TintBack(overlay, TableOf(kDelta, Box(alpha), seconds));
}

void Tweener::OverlayFadeToward(float alpha, float seconds)
{
    if (OverlayExists())
        TintToward(overlay, TableOf(kDelta, Box(alpha), seconds));
}

// ---- Values ----

void Tweener::SweepValue(GameObject* target, ArgTable* table)
{
    table = NormalizeArguments(table);
    // The callback is required because a value tween changes no object by itself; its steps only
    // place the value in the callback's arguments.
    if (!Has(table, Key<kOnStep>()) || !Has(table, Key<kOutset>()) || !Has(table, Key<kToward>()))
    {
        LogError("Tweener: a value tween needs the keys \"onstep\", \"from\" and \"to\"; nothing is started.");
        return;
    }
    System::Object* from = Get(table, Key<kOutset>());
    // The start value's type alone selects the mode; the end value isn't checked here, so the
    // caller must give both the same type. The match is exact: a boxed int isn't a float and ends
    // in the error below.
    String* mode = nullptr;
    if (IsBoxed<Vector2>(from))
        mode = Key<kModeVector2Value>();
    else if (IsBoxed<Vector3>(from))
        mode = Key<kModeVector3Value>();
    else if (IsBoxed<RovedEngine::Rect>(from))
        mode = Key<kModeRectValue>();
    else if (IsBoxed<float>(from))
        mode = Key<kModeFloatValue>();
    else if (IsBoxed<Color>(from))
        mode = Key<kModeTint>();
    else
    {
        LogError("Tweener: a value tween runs from a number, a vector, a rect or a colour; nothing is started.");
        return;
    }
    AddSoftEase(table);
    LaunchAs(target, table, Key<kKindAnyValue>(), mode);
}
} // namespace Zurad
