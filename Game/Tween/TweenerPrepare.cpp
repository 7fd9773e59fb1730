/*
 * Sets up a tween before it runs: the kind and mode texts select one prepare method, and the
 * matching step is stored in applyProc. Prepare methods read args and the object's present state
 * into slot arrays, usually with the start in slot 0 and the end or amount in slot 1. Those that
 * can measure a distance pass it to ApplySpeed, which may replace the duration. Angles are handled
 * apart, since an end angle may have to be shifted by a full turn to give the short way round.
 */
#include "Game/Tween/TweenArgs.h"
#include "Managed/Engine/Camera/Renderer.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/IMGUI/GUIElement.h"
#include "Managed/Engine/Lighting/Light.h"
#include "Managed/Engine/Shaders/Material.h"

#include <cmath>
#include <string>

using namespace ri2var;
using System::String;

namespace Zurad
{
using namespace TweenArgs;

namespace TweenerPrepareDetail
{
bool Is(String* text, String* fixed)
{
    return String::op_Equality(text, fixed);
}

// At t = 1 WrapAngleLerp returns the end itself, shifted by a turn where needed. The result may
// leave 0 to 360: from 350 to 10 it is 370, so plain interpolation then goes forward by 20.
Vector3 ShortestWay(Vector3 start, Vector3 end)
{
    return Vector3{Tweener::WrapAngleLerp(start.x, end.x, 1.0f), Tweener::WrapAngleLerp(start.y, end.y, 1.0f),
                   Tweener::WrapAngleLerp(start.z, end.z, 1.0f)};
}

} // namespace TweenerPrepareDetail

using namespace TweenerPrepareDetail;

// Interpolates degrees over the short side. From 350 to 10, d is -340 and the result is 350 + 20 *
// t, so 360 at the half; from 10 to 350 it is 10 - 20 * t. Just one turn is corrected: a
// difference of 720 still leaves 360 to travel. A difference of exactly 180 is taken as it is.
float Tweener::WrapAngleLerp(float start, float end, float t)
{
    float d = end - start;
    if (d < -180.0f)
        return start + (360.0f + d) * t;
    if (d > 180.0f)
        return start - (360.0f - d) * t;
    return start + d * t;
}

// ---- Dispatch ----

void Tweener::PrepareTargets()
{
    using namespace TweenKeys;
    // Has to precede the null check on mode, which would otherwise return before a clip shot is
    // prepared.
    if (kind != nullptr && Is(kind, Key<kKindClipShot>()))
    {
        // A clip shot has no mode.
        PrepareClipShot();
        applyProc = &Tweener::StepClipShot;
        return;
    }
    // Without both texts nothing is prepared and applyProc keeps its value.
    if (kind == nullptr || mode == nullptr)
        return;
    // One row of the dispatch table: the two texts to match, the method that fills the slots, and
    // the step that reads them. Prepare and step must agree on the slot layout.
    struct Entry
    {
        String* kind;
        String* mode;
        void (Tweener::*prepare)();
        TweenApplyProc apply;
    };
    // Each kind and mode pair occurs once, so row order does not matter. Several rows share a
    // step, such as the three scaling modes: their prepare methods have already reduced the mode
    // to a start and an end.
    const Entry entries[] = {
        {Key<kKindAnyValue>(), Key<kModeFloatValue>(), &Tweener::PrepareFloatValue, &Tweener::StepFloatValue},
        {Key<kKindAnyValue>(), Key<kModeVector2Value>(), &Tweener::PrepareVector2Value, &Tweener::StepVector2Value},
        {Key<kKindAnyValue>(), Key<kModeVector3Value>(), &Tweener::PrepareVector3Value, &Tweener::StepVector3Value},
        {Key<kKindAnyValue>(), Key<kModeTint>(), &Tweener::PrepareColorValue, &Tweener::StepColorValue},
        {Key<kKindAnyValue>(), Key<kModeRectValue>(), &Tweener::PrepareRectValue, &Tweener::StepRectValue},
        {Key<kKindTint>(), Key<kModeToward>(), &Tweener::PrepareTint, &Tweener::StepTint},
        {Key<kKindSoundLevel>(), Key<kModeToward>(), &Tweener::PrepareSoundLevel, &Tweener::StepSoundLevel},
        {Key<kKindTravel>(), Key<kModeRelative>(), &Tweener::PrepareTravelRelative, &Tweener::StepTravelRelative},
        {Key<kKindTravel>(), Key<kModeOffset>(), &Tweener::PrepareTravelRelative, &Tweener::StepTravelRelative},
        {Key<kKindScaling>(), Key<kModeToward>(), &Tweener::PrepareResizeToward, &Tweener::StepResize},
        {Key<kKindScaling>(), Key<kModeRelative>(), &Tweener::PrepareResizeRelative, &Tweener::StepResize},
        {Key<kKindScaling>(), Key<kModeOffset>(), &Tweener::PrepareResizeOffset, &Tweener::StepResize},
        {Key<kKindSpin>(), Key<kModeToward>(), &Tweener::PrepareSpinToward, &Tweener::StepSpinToward},
        {Key<kKindSpin>(), Key<kModeOffset>(), &Tweener::PrepareSpinOffset, &Tweener::StepSpinRelative},
        {Key<kKindSpin>(), Key<kModeRelative>(), &Tweener::PrepareSpinRelative, &Tweener::StepSpinRelative},
        {Key<kKindTremor>(), Key<kModeLocation>(), &Tweener::PrepareTremorLocation, &Tweener::StepTremorLocation},
        {Key<kKindTremor>(), Key<kModeScaling>(), &Tweener::PrepareTremorScaling, &Tweener::StepTremorScaling},
        {Key<kKindTremor>(), Key<kModeAngles>(), &Tweener::PrepareTremorAngles, &Tweener::StepTremorAngles},
        {Key<kKindJolt>(), Key<kModeLocation>(), &Tweener::PrepareJoltLocation, &Tweener::StepJoltLocation},
        {Key<kKindJolt>(), Key<kModeAngles>(), &Tweener::PrepareJoltAngles, &Tweener::StepJoltAngles},
        {Key<kKindJolt>(), Key<kModeScaling>(), &Tweener::PrepareJoltScaling, &Tweener::StepJoltScaling},
        {Key<kKindAim>(), Key<kModeToward>(), &Tweener::PrepareAim, &Tweener::StepAim},
    };
    // This pair is not in the table because its methods depend on whether args holds waypoints.
    if (Is(kind, Key<kKindTravel>()) && Is(mode, Key<kModeToward>()))
    {
        bool path = Has(args, Key<kWaypoints>());
        path ? PreparePathTravel() : PrepareTravelToward();
        // Assigned after the prepare call, and also when that call has disposed the tween.
        applyProc = path ? &Tweener::StepPathTravel : &Tweener::StepTravelToward;
        return;
    }
    // A pair that matches no row leaves the slots and applyProc untouched.
    for (const Entry& entry : entries)
        if (Is(kind, entry.kind) && Is(mode, entry.mode))
        {
            (this->*entry.prepare)();
            applyProc = entry.apply;
            return;
        }
}

void Tweener::ApplySpeed(float distance)
{
    using TweenKeys::kUnitsPerSec;
    if (!Has(args, Key<kUnitsPerSec>()))
        return;
    float speed = Read<float>(args, Key<kUnitsPerSec>());
    // A speed of zero (or below, or not a number) would never end the tween.
    if (!(speed > 0.0f) || !std::isfinite(speed))
    {
        RovedEngine::Debug::LogWarning(reinterpret_cast<System::Object*>(
            StringNew(("Tweener: the speed " + std::to_string(speed) + " is not positive; the duration stands.").c_str())));
        return;
    }
    // PrepareFloatValue passes a signed difference, so 5 down to 2 arrives as -3; the absolute
    // value keeps the duration from going negative.
    duration = std::fabs(distance) / speed;
}

// Merges the requested amount into value, with combine deciding how: it gets the present component
// and the requested part. A whole delta vector takes precedence over single axes and passes
// through combine on all three, zeros included.
void Tweener::AmountInto(Vector3& value, float (*combine)(float current, float part))
{
    if (Has(args, Key<TweenKeys::kDelta>()))
    {
        Vector3 amount = Read<Vector3>(args, Key<TweenKeys::kDelta>());
        value = Vector3{combine(value.x, amount.x), combine(value.y, amount.y), combine(value.z, amount.z)};
        return;
    }
    AxesInto(args, value, combine);
}

// ---- Values ----

void Tweener::PrepareFloatValue()
{
    // Slot 0 is the start and slot 1 the end; slot 2 is not filled here. Both values are read
    // without a Has check, so args must contain them.
    floatSlots = NewArray<float>(3);
    floatSlots->Data()[0] = Read<float>(args, Key<TweenKeys::kOutset>());
    floatSlots->Data()[1] = Read<float>(args, Key<TweenKeys::kToward>());
    ApplySpeed(floatSlots->Data()[1] - floatSlots->Data()[0]);
}

void Tweener::PrepareVector2Value()
{
    vec2Slots = NewArray<Vector2>(3);
    Vector2 from = Read<Vector2>(args, Key<TweenKeys::kOutset>());
    Vector2 to = Read<Vector2>(args, Key<TweenKeys::kToward>());
    vec2Slots->Data()[0] = from;
    vec2Slots->Data()[1] = to;
    // Vector3::Distance is reused with z set to 0: from (0, 0) to (3, 4) is 5, which at speed 2
    // gives 2.5 seconds.
    ApplySpeed(Vector3::Distance(Vector3{from.x, from.y, 0.0f}, Vector3{to.x, to.y, 0.0f}));
}

void Tweener::PrepareVector3Value()
{
    vec3Slots = NewArray<Vector3>(3);
    vec3Slots->Data()[0] = Read<Vector3>(args, Key<TweenKeys::kOutset>());
    vec3Slots->Data()[1] = Read<Vector3>(args, Key<TweenKeys::kToward>());
    ApplySpeed(Vector3::Distance(vec3Slots->Data()[0], vec3Slots->Data()[1]));
}

// No distance is passed to ApplySpeed for colours, so a speed in args does not change the duration
// here. PrepareRectValue does the same.
void Tweener::PrepareColorValue()
{
    colorSlots = NewArray<Color>(3);
    colorSlots->Data()[0] = Read<Color>(args, Key<TweenKeys::kOutset>());
    colorSlots->Data()[1] = Read<Color>(args, Key<TweenKeys::kToward>());
}

void Tweener::PrepareRectValue()
{
    rectSlots = NewArray<RovedEngine::Rect>(3);
    rectSlots->Data()[0] = Read<RovedEngine::Rect>(args, Key<TweenKeys::kOutset>());
    rectSlots->Data()[1] = Read<RovedEngine::Rect>(args, Key<TweenKeys::kToward>());
}

// ---- Tint ----

void Tweener::PrepareTint()
{
    GameObject* self = get_gameObject().Get();
    auto renderer = self->GetComponent<RovedEngine::Renderer>();
    // GUI elements, and objects without a Renderer, get a single row with the colour from
    // ColorSourceOf, even if a GUI element also has a Renderer.
    bool single = self->GetComponent<RovedEngine::GUITexture>().Get() != nullptr ||
                  self->GetComponent<RovedEngine::GUIText>().Get() != nullptr || renderer.Get() == nullptr;
    if (single)
    {
        colorSlots = NewArray<Color>(3);
        colorSlots->Data()[0] = colorSlots->Data()[1] = ColorSourceOf(self);
    }
    else
    {
        Array<RovedEngine::Material*>* materials = renderer->get_materials();
        // The shader property to read is the name of the colorSlot enum value, so each material is
        // asked for that same property.
        String* property = System::EnumToString(colorSlot);
        colorSlots = NewArray<Color>(materials->Length() * 3);
        for (uintptr_t i = 0; i < materials->Length(); ++i)
            colorSlots->Data()[i * 3] = colorSlots->Data()[i * 3 + 1] = materials->Data()[i]->GetColor(property);
    }
    const uintptr_t rows = colorSlots->Length() / 3;
    for (uintptr_t i = 0; i < rows; ++i)
    {
        // The end already holds the start colour, so channels that ChannelsInto does not set
        // remain unchanged.
        Color& end = colorSlots->Data()[i * 3 + 1];
        if (Has(args, Key<TweenKeys::kTint>()))
            end = Read<Color>(args, Key<TweenKeys::kTint>());
        else
            ChannelsInto(args, end);
        // Alpha is settled last and so overrides the alpha of a tint. A delta wins over an
        // opacity, and here it is read as a single float, not as the vector AmountInto expects.
        if (Has(args, Key<TweenKeys::kDelta>()))
            end.a = Read<float>(args, Key<TweenKeys::kDelta>());
        else if (Has(args, Key<TweenKeys::kOpacity>()))
            end.a = Read<float>(args, Key<TweenKeys::kOpacity>());
    }
}

// ---- Travel ----

void Tweener::PrepareTravelToward()
{
    vec3Slots = NewArray<Vector3>(3);
    Vector3* slots = vec3Slots->Data();
    // Start and end begin equal, so an axis that is not given does not move.
    slots[0] = slots[1] = useLocal ? cachedTransform->get_localPosition() : cachedTransform->get_position();
    if (Has(args, Key<TweenKeys::kLocation>()))
        slots[1] = PointOr(Get(args, Key<TweenKeys::kLocation>()), slots[1]);
    else
        AxesInto(args, slots[1], &Replace);
    // Facing along the way aims at the end point, replacing an aim target already in args.
    if (Has(args, Key<TweenKeys::kFaceAlong>()) && Read<bool>(args, Key<TweenKeys::kFaceAlong>()))
        Write(args, Key<TweenKeys::kAimAt>(), slots[1]);
    ApplySpeed(Vector3::Distance(slots[0], slots[1]));
}

// Builds the control points for a path tween, if wanted with the object's present position as an
// extra first point, and makes the spline from them. Its length then feeds ApplySpeed.
void Tweener::PreparePathTravel()
{
    System::Object* value = Get(args, Key<TweenKeys::kWaypoints>());
    Array<Vector3>* points = IsInstance<Array<Vector3>>(value)
                                 ? reinterpret_cast<Array<Vector3>*>(value)
                                 : PositionsOf(Cast<Array<RovedEngine::Transform*>>(value));
    // One point gives no direction to mirror, so the tween is disposed before slots or spline are
    // made.
    if (points->Length() == 1)
    {
        LogError("Tweener: a path needs at least two points; the tween ends.");
        DisposeTween();
        return;
    }
    const uintptr_t n = points->Length();
    // An empty path has no first point to compare the position with.
    if (n == 0)
        Throw<System::IndexOutOfRangeException>("Index was outside the bounds of the array.");
    Vector3 here = cachedTransform->get_position();
    // Joining the path from the present position is the default; it takes an explicit false to
    // start at the first path point instead.
    bool enter = !Has(args, Key<TweenKeys::kEnterPath>()) || Read<bool>(args, Key<TweenKeys::kEnterPath>());
    bool offPath = !Vector3::op_Equality(here, points->Data()[0]);
    // Index of the first path point in the slots. For 3 points, an object joining from elsewhere
    // gets 6 slots: 0 extra, 1 its position, 2 to 4 the path, 5 extra. Otherwise there are 5 and
    // the path starts at 1.
    uintptr_t first = 1;
    if (offPath && enter)
    {
        vec3Slots = NewArray<Vector3>(n + 3);
        vec3Slots->Data()[1] = here;
        first = 2;
    }
    else
        vec3Slots = NewArray<Vector3>(n + 2);
    Vector3* slots = vec3Slots->Data();
    for (uintptr_t i = 0; i < n; ++i)
        slots[first + i] = points->Data()[i];
    const uintptr_t last = vec3Slots->Length() - 1;
    // The outer slots mirror their neighbours, as in BuildControlPoints, and can only be computed
    // once the inner ones are filled.
    slots[0] = slots[1] + (slots[1] - slots[2]);
    slots[last] = slots[last - 1] + (slots[last - 1] - slots[last - 2]);
    Array<Vector3>* curve = vec3Slots;
    // Compares the first real slot, which is the object's position when it joins from elsewhere. A
    // looped path entered that way is therefore not treated as closed.
    if (Vector3::op_Equality(slots[1], slots[last - 1]))
    {
        // The seam neighbours go into a copy, so vec3Slots keeps the mirrored ends while the
        // spline gets the looped ones.
        curve = NewArrayCopy(slots, vec3Slots->Length());
        curve->Data()[0] = curve->Data()[last - 2];
        curve->Data()[last] = curve->Data()[2];
    }
    spline = New<TweenerSpline>(curve);
    // The path's own length, as the path calls measure it.
    float length = 0.0f;
    // Measured on the finished spline, so a stretch from the object's position to the path counts
    // toward the duration.
    Vector3 previous = spline->PointAt(0.0f);
    const int32_t steps = int32_t(vec3Slots->Length()) * 20;
    for (int32_t k = 1; k <= steps; ++k)
    {
        Vector3 current = spline->PointAt(float(k) / float(steps));
        length += Vector3::Distance(previous, current);
        previous = current;
    }
    ApplySpeed(length);
}

// Slot 0 is the start, slot 1 the start plus the amount, slot 3 a second copy of the start
// position and slot 4 the world angles. Slots 2 and 5 are not filled here.
void Tweener::PrepareTravelRelative()
{
    vec3Slots = NewArray<Vector3>(6);
    Vector3* slots = vec3Slots->Data();
    slots[4] = cachedTransform->get_eulerAngles();
    slots[0] = slots[1] = slots[3] = cachedTransform->get_position();
    AmountInto(slots[1], &Add);
    if (Has(args, Key<TweenKeys::kFaceAlong>()) && Read<bool>(args, Key<TweenKeys::kFaceAlong>()))
        Write(args, Key<TweenKeys::kAimAt>(), slots[1]);
    ApplySpeed(Vector3::Distance(slots[0], slots[1]));
}

// ---- Resize ----

void Tweener::PrepareResizeToward()
{
    vec3Slots = NewArray<Vector3>(3);
    Vector3* slots = vec3Slots->Data();
    slots[0] = slots[1] = cachedTransform->get_localScale();
    // A Transform gives its local scale. A value of another type leaves the end equal to the
    // start, so the distance is zero.
    if (Has(args, Key<TweenKeys::kScaling>()))
    {
        System::Object* value = Get(args, Key<TweenKeys::kScaling>());
        if (RovedEngine::Transform* other = AsTransform(value))
            slots[1] = other->get_localScale();
        else if (IsBoxed<Vector3>(value))
            slots[1] = Unbox<Vector3>(value);
    }
    else
        AxesInto(args, slots[1], &Replace);
    ApplySpeed(Vector3::Distance(slots[0], slots[1]));
}

void Tweener::PrepareResizeRelative()
{
    vec3Slots = NewArray<Vector3>(3);
    Vector3* slots = vec3Slots->Data();
    slots[0] = slots[1] = cachedTransform->get_localScale();
    // The amount is a factor for the present scale here, while PrepareResizeOffset adds it.
    AmountInto(slots[1], &Multiply);
    ApplySpeed(Vector3::Distance(slots[0], slots[1]));
}

void Tweener::PrepareResizeOffset()
{
    vec3Slots = NewArray<Vector3>(3);
    Vector3* slots = vec3Slots->Data();
    slots[0] = slots[1] = cachedTransform->get_localScale();
    AmountInto(slots[1], &Add);
    ApplySpeed(Vector3::Distance(slots[0], slots[1]));
}

// ---- Spin ----

void Tweener::PrepareSpinToward()
{
    vec3Slots = NewArray<Vector3>(3);
    Vector3* slots = vec3Slots->Data();
    slots[0] = slots[1] = useLocal ? cachedTransform->get_localEulerAngles() : cachedTransform->get_eulerAngles();
    if (Has(args, Key<TweenKeys::kAngles>()))
    {
        System::Object* value = Get(args, Key<TweenKeys::kAngles>());
        if (RovedEngine::Transform* other = AsTransform(value))
            slots[1] = other->get_eulerAngles();
        else if (IsBoxed<Vector3>(value))
            slots[1] = Unbox<Vector3>(value);
    }
    else
        AxesInto(args, slots[1], &Replace);
    // Must run before ApplySpeed, so that 350 to 10 is timed as 20 degrees and not 340.
    slots[1] = ShortestWay(slots[0], slots[1]);
    ApplySpeed(Vector3::Distance(slots[0], slots[1]));
}

void Tweener::PrepareSpinOffset()
{
    vec3Slots = NewArray<Vector3>(5);
    Vector3* slots = vec3Slots->Data();
    slots[0] = slots[1] = slots[3] = cachedTransform->get_eulerAngles();
    // ShortestWay is left out on purpose of the result: an added 270 degrees turns the full 270
    // forward instead of 90 back.
    AmountInto(slots[1], &Add);
    ApplySpeed(Vector3::Distance(slots[0], slots[1]));
}

void Tweener::PrepareSpinRelative()
{
    vec3Slots = NewArray<Vector3>(4);
    Vector3* slots = vec3Slots->Data();
    slots[0] = slots[1] = slots[3] = cachedTransform->get_eulerAngles();
    // The amount counts whole turns: at 90 degrees, 0.5 gives 90 + 0.5 * 360 = 270. Turns beyond
    // one are kept, as the end is not wrapped.
    AmountInto(slots[1], [](float current, float turns) { return current + turns * 360.0f; });
    ApplySpeed(Vector3::Distance(slots[0], slots[1]));
}

// ---- Tremor and jolt ----

void Tweener::PrepareTremorLocation()
{
    vec3Slots = NewArray<Vector3>(4);
    Vector3* slots = vec3Slots->Data();
    // The rest pose in the space the step writes it in.
    slots[0] = useLocal ? cachedTransform->get_localPosition() : cachedTransform->get_position();
    slots[3] = cachedTransform->get_eulerAngles();
    // Slot 1 holds the strength of the tremor, not an end position, so it is not seeded from slot
    // 0 and no speed is applied. The other tremor and jolt methods do the same.
    AmountInto(slots[1], &Replace);
}

void Tweener::PrepareTremorScaling()
{
    vec3Slots = NewArray<Vector3>(3);
    vec3Slots->Data()[0] = cachedTransform->get_localScale();
    AmountInto(vec3Slots->Data()[1], &Replace);
}

void Tweener::PrepareTremorAngles()
{
    vec3Slots = NewArray<Vector3>(3);
    vec3Slots->Data()[0] = cachedTransform->get_eulerAngles();
    AmountInto(vec3Slots->Data()[1], &Replace);
}

// The angles go into slot 4 here, whereas PrepareTremorLocation puts them into slot 3; each
// prepare method has its own layout to match its step.
void Tweener::PrepareJoltLocation()
{
    vec3Slots = NewArray<Vector3>(5);
    Vector3* slots = vec3Slots->Data();
    slots[0] = cachedTransform->get_position();
    slots[4] = cachedTransform->get_eulerAngles();
    AmountInto(slots[1], &Replace);
}

void Tweener::PrepareJoltAngles()
{
    vec3Slots = NewArray<Vector3>(4);
    vec3Slots->Data()[0] = cachedTransform->get_eulerAngles();
    AmountInto(vec3Slots->Data()[1], &Replace);
}

void Tweener::PrepareJoltScaling()
{
    vec3Slots = NewArray<Vector3>(3);
    vec3Slots->Data()[0] = cachedTransform->get_localScale();
    AmountInto(vec3Slots->Data()[1], &Replace);
}

// ---- Aim ----

void Tweener::PrepareAim()
{
    vec3Slots = NewArray<Vector3>(3);
    Vector3* slots = vec3Slots->Data();
    // Saved before LookAt changes the transform, both as the start and for the restore below.
    slots[0] = cachedTransform->get_eulerAngles();
    // Without a target the tween is logged and disposed, with slot 1 left unset.
    if (!Has(args, Key<TweenKeys::kAimAt>()))
    {
        LogError("Tweener: a look tween needs a look target; the tween ends.");
        DisposeTween();
        return;
    }
    Vector3 up = Has(args, Key<TweenKeys::kUpward>()) ? Read<Vector3>(args, Key<TweenKeys::kUpward>())
                                                      : TweenerDefaults::upward;
    System::Object* aim = Get(args, Key<TweenKeys::kAimAt>());
    // The transform is really turned to find the end angles and then put back. A Transform target
    // is sampled here once, so its later movement does not change slot 1.
    if (RovedEngine::Transform* other = AsTransform(aim))
        cachedTransform->LookAt(other, up);
    else if (IsBoxed<Vector3>(aim))
        cachedTransform->LookAt(Unbox<Vector3>(aim), up);
    slots[1] = cachedTransform->get_eulerAngles();
    cachedTransform->set_eulerAngles(slots[0]);
    // The limit comes before ShortestWay and the distance, so the held axes add nothing to the
    // turn or to its duration.
    if (Has(args, Key<TweenKeys::kOnlyAxis>()))
        slots[1] = KeepAxis(ReadText(args, Key<TweenKeys::kOnlyAxis>()), slots[1], slots[0]);
    slots[1] = ShortestWay(slots[0], slots[1]);
    ApplySpeed(Vector3::Distance(slots[0], slots[1]));
}

// Keeps one axis of the turn and takes the others from before: with turned (10, 90, 5) and before
// (0, 20, 0), the y axis gives (0, 90, 0). Text that names none of the three axes returns the
// whole turn. AimFollow uses this too.
Vector3 Tweener::KeepAxis(String* axis, Vector3 turned, Vector3 before)
{
    if (String::op_Equality(axis, Key<TweenKeys::kXPart>()))
        return Vector3{turned.x, before.y, before.z};
    if (String::op_Equality(axis, Key<TweenKeys::kYPart>()))
        return Vector3{before.x, turned.y, before.z};
    if (String::op_Equality(axis, Key<TweenKeys::kZPart>()))
        return Vector3{before.x, before.y, turned.z};
    return turned;
}
} // namespace Zurad
