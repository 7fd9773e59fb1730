/*
 * Applies one step of a tween: progress is turned into a value, which goes to the transform, a
 * colour component or the step callback's arguments. The slot arrays carry the state between
 * steps: [0] and [1] hold start and end (amplitude or range for jolts and tremors), [2] this
 * step's value, and in incremental moves [3] the value already applied. The slots, progress and
 * easeProc must be set before a step runs. Steps that may drive a rigid body note the pose first,
 * move the transform, and hand the result over last.
 */
#include "Game/Tween/TweenArgs.h"
#include "Managed/Engine/Camera/Renderer.h"
#include "Managed/Engine/IMGUI/GUIElement.h"
#include "Managed/Engine/Lighting/Light.h"
#include "Managed/Engine/Physics/Collider.h"
#include "Managed/Engine/Shaders/Material.h"
#include "Managed/Engine/Utilities/Random.h"

#include <algorithm>

using namespace ri2var;
using RovedEngine::Quaternion;

namespace Zurad
{
using namespace TweenArgs;

// ---- Helpers ----

Vector3 Tweener::EaseVector(Vector3 start, Vector3 end) const
{
    // The result isn't clamped, so a curve that leaves the start to end range carries the vector
    // past its end for a while.
    return Vector3{easeProc(start.x, end.x, progress), easeProc(start.y, end.y, progress),
                   easeProc(start.z, end.z, progress)};
}

Color Tweener::EaseColor(Color start, Color end) const
{
    return Color{easeProc(start.r, end.r, progress), easeProc(start.g, end.g, progress),
                 easeProc(start.b, end.b, progress), easeProc(start.a, end.a, progress)};
}

void Tweener::WritePosition(Vector3 position)
{
    if (useLocal)
        cachedTransform->set_localPosition(position);
    else
        cachedTransform->set_position(position);
}

// The pose before a step, kept for the rigid body's hand-off (only a tween with a
// body needs it).
void Tweener::NotePoseBefore(bool rotation)
{
    // beforeStep holds either a position or Euler angles, so the flag must match the hand-off that
    // ends the step: false with HandOffPosition, true with HandOffRotation.
    if (usePhysics)
        beforeStep = rotation ? cachedTransform->get_eulerAngles() : cachedTransform->get_position();
}

// With a rigid body the body carries out the move: the transform goes back to
// where it was. A body removed after wake-up leaves the move on the transform.
void Tweener::HandOffPosition()
{
    if (!usePhysics)
        return;
    // The new pose has to be read before the transform is put back; otherwise the body would be
    // told to move to where it already is.
    afterStep = cachedTransform->get_position();
    auto body = get_gameObject()->GetComponent<RovedEngine::Rigidbody>();
    if (body.Get() == nullptr)
        return;
    cachedTransform->set_position(beforeStep);
    body->MovePosition(afterStep);
}

void Tweener::HandOffRotation()
{
    if (!usePhysics)
        return;
    afterStep = cachedTransform->get_eulerAngles();
    auto body = get_gameObject()->GetComponent<RovedEngine::Rigidbody>();
    if (body.Get() == nullptr)
        return;
    cachedTransform->set_eulerAngles(beforeStep);
    body->MoveRotation(Quaternion::Euler(afterStep));
}

// While a look target is set, moves happen along the angles held at preparation;
// the object's own angles come back after the move.
Vector3 Tweener::HoldAngles(Vector3 held)
{
    // The zero vector is only a filler: ReleaseAngles tests the same flag and ignores it.
    // hasAimTarget must therefore not change between the two calls.
    if (!hasAimTarget)
        return Vector3{};
    Vector3 own = cachedTransform->get_eulerAngles();
    cachedTransform->set_eulerAngles(held);
    return own;
}

void Tweener::ReleaseAngles(Vector3 own)
{
    if (hasAimTarget)
        cachedTransform->set_eulerAngles(own);
}

// Moves by this step's increment ([2] - [3]) in the tween's space.
void Tweener::TranslateByIncrement(Vector3 heldAngles)
{
    // Slot [3] remembers how much of the offset is already applied, so it is updated right after
    // the move. With eased offsets 0, 2 and 5 the object moves by 2 and then by 3. Working in
    // increments lets other code move the object meanwhile without being overwritten.
    Vector3* slots = vec3Slots->Data();
    Vector3 own = HoldAngles(heldAngles);
    cachedTransform->Translate(slots[2] - slots[3], coordSpace);
    slots[3] = slots[2];
    ReleaseAngles(own);
}

// ---- Values: seen only through the step callback ----

void Tweener::StepFloatValue()
{
    float* slots = floatSlots->Data();
    slots[2] = easeProc(slots[0], slots[1], progress);
    // At exactly 1 the callback gets the end value itself, not the curve's result, so rounding in
    // the curve can't leave the last value slightly off. Slot [2] still keeps the eased value.
    Write(args, Key<TweenKeys::kOnStepPayload>(), progress == 1.0f ? slots[1] : slots[2]);
}

void Tweener::StepVector2Value()
{
    Vector2* slots = vec2Slots->Data();
    slots[2] = Vector2{easeProc(slots[0].x, slots[1].x, progress), easeProc(slots[0].y, slots[1].y, progress)};
    Write(args, Key<TweenKeys::kOnStepPayload>(), progress == 1.0f ? slots[1] : slots[2]);
}

void Tweener::StepVector3Value()
{
    Vector3* slots = vec3Slots->Data();
    slots[2] = EaseVector(slots[0], slots[1]);
    Write(args, Key<TweenKeys::kOnStepPayload>(), progress == 1.0f ? slots[1] : slots[2]);
}

void Tweener::StepColorValue()
{
    Color* slots = colorSlots->Data();
    slots[2] = EaseColor(slots[0], slots[1]);
    Write(args, Key<TweenKeys::kOnStepPayload>(), progress == 1.0f ? slots[1] : slots[2]);
}

void Tweener::StepRectValue()
{
    RovedEngine::Rect* slots = rectSlots->Data();
    RovedEngine::Rect& now = slots[2];
    now.x = easeProc(slots[0].x, slots[1].x, progress);
    now.y = easeProc(slots[0].y, slots[1].y, progress);
    now.width = easeProc(slots[0].width, slots[1].width, progress);
    now.height = easeProc(slots[0].height, slots[1].height, progress);
    Write(args, Key<TweenKeys::kOnStepPayload>(), progress == 1.0f ? slots[1] : now);
}

// ---- Tint ----

void Tweener::StepTint()
{
    // Colours lie in rows of three: start, end, current. Six entries make two rows, and row 1
    // takes indices 3, 4 and 5. The last step writes column 1 over column 2, so the tint ends on
    // the exact end colours.
    Color* slots = colorSlots->Data();
    const uintptr_t rows = colorSlots->Length() / 3;
    for (uintptr_t i = 0; i < rows; ++i)
        slots[i * 3 + 2] = EaseColor(slots[i * 3], slots[i * 3 + 1]);
    WriteTint(2);
    if (progress == 1.0f)
        WriteTint(1);
}

// Writes one column of the colour rows to the first colour component present.
void Tweener::WriteTint(int32_t column)
{
    GameObject* self = get_gameObject().Get();
    Color* slots = colorSlots->Data();
    // The order of the tests decides which component is tinted when an object has several; each
    // branch returns, so later ones stay untouched. Texture, text and light use row 0 alone, while
    // a renderer gets one row per material.
    if (auto texture = self->GetComponent<RovedEngine::GUITexture>(); texture.Get() != nullptr)
    {
        texture->set_color(slots[column]);
        return;
    }
    if (auto text = self->GetComponent<RovedEngine::GUIText>(); text.Get() != nullptr)
    {
        if (text->get_material() != nullptr)
            text->get_material()->set_color(slots[column]);
        return;
    }
    if (auto renderer = self->GetComponent<RovedEngine::Renderer>(); renderer.Get() != nullptr)
    {
        // The enum member's name doubles as the shader property's name, so renaming a member would
        // change which property is written.
        System::String* property = System::EnumToString(colorSlot);
        const uintptr_t rows = colorSlots->Length() / 3;
        for (uintptr_t i = 0; i < rows; ++i)
        {
            Array<RovedEngine::Material*>* materials = renderer->get_materials();
            // The material count can differ from the row count. Rows without a material are
            // skipped, and materials beyond the last row keep their colour.
            if (i < materials->Length())
                materials->Data()[i]->SetColor(property, slots[i * 3 + uintptr_t(column)]);
        }
        return;
    }
    if (auto light = self->GetComponent<RovedEngine::Light>(); light.Get() != nullptr)
        light->set_color(slots[column]);
}

// ---- Travel ----

void Tweener::StepPathTravel()
{
    NotePoseBefore(false);
    // A curve may swing outside 0 to 1, but the spline is asked only for points between its two
    // ends.
    float t = std::clamp(easeProc(0.0f, 1.0f, progress), 0.0f, 1.0f);
    WritePosition(spline->PointAt(t));
    if (Has(args, Key<TweenKeys::kFaceAlong>()) && Read<bool>(args, Key<TweenKeys::kFaceAlong>()))
    {
        float ahead = Has(args, Key<TweenKeys::kAimAhead>()) ? Read<float>(args, Key<TweenKeys::kAimAhead>())
                                                             : TweenerDefaults::aimAhead;
        // The look-ahead is added to progress before easing and capped at 1. With 0.05 ahead,
        // progress 0.5 aims at the point for 0.55, and progress 0.98 aims at the path's end.
        float t2 = std::clamp(easeProc(0.0f, 1.0f, std::min(1.0f, progress + ahead)), 0.0f, 1.0f);
        Write(args, Key<TweenKeys::kAimAt>(), spline->PointAt(t2));
        hasAimTarget = true;
    }
    HandOffPosition();
}

void Tweener::StepTravelToward()
{
    NotePoseBefore(false);
    Vector3* slots = vec3Slots->Data();
    slots[2] = EaseVector(slots[0], slots[1]);
    WritePosition(slots[2]);
    // Writes the exact end before the hand-off, so that a rigid body is also sent to the end
    // value.
    if (progress == 1.0f)
        WritePosition(slots[1]);
    HandOffPosition();
}

void Tweener::StepTravelRelative()
{
    NotePoseBefore(false);
    Vector3* slots = vec3Slots->Data();
    slots[2] = EaseVector(slots[0], slots[1]);
    // Slot [4] holds the angles to travel along while a look target is set; slot [3] is already
    // taken by the applied offset.
    TranslateByIncrement(slots[4]);
    HandOffPosition();
}

// ---- Resize, aim, spin ----

void Tweener::StepResize()
{
    Vector3* slots = vec3Slots->Data();
    slots[2] = EaseVector(slots[0], slots[1]);
    cachedTransform->set_localScale(slots[2]);
    if (progress == 1.0f)
        cachedTransform->set_localScale(slots[1]);
}

void Tweener::StepAim()
{
    Vector3* slots = vec3Slots->Data();
    slots[2] = EaseVector(slots[0], slots[1]);
    // The rotation goes straight to the transform; a rigid body takes no part in this step.
    if (useLocal)
        cachedTransform->set_localRotation(Quaternion::Euler(slots[2]));
    else
        cachedTransform->set_rotation(Quaternion::Euler(slots[2]));
}

void Tweener::StepSpinToward()
{
    NotePoseBefore(true);
    Vector3* slots = vec3Slots->Data();
    // Angles are eased as plain numbers, with no search for the shorter way round. From 350 to 10
    // a linear curve passes 180 at half way; turning through 360 needs an end of 370 in slot [1].
    slots[2] = EaseVector(slots[0], slots[1]);
    auto turn = [&](Vector3 angles) {
        if (useLocal)
            cachedTransform->set_localRotation(Quaternion::Euler(angles));
        else
            cachedTransform->set_rotation(Quaternion::Euler(angles));
    };
    turn(slots[2]);
    if (progress == 1.0f)
        turn(slots[1]);
    HandOffRotation();
}

void Tweener::StepSpinRelative()
{
    NotePoseBefore(true);
    Vector3* slots = vec3Slots->Data();
    slots[2] = EaseVector(slots[0], slots[1]);
    // Turns by the difference from the last step, so a spin of 720 degrees makes two full turns
    // instead of collapsing into no turn at all.
    cachedTransform->Rotate(slots[2] - slots[3], coordSpace);
    slots[3] = slots[2];
    HandOffRotation();
}

// ---- Jolt ----

Vector3 Tweener::JoltOffsets(Vector3 amplitude, Vector3 current) const
{
    // JoltCurve is given a positive amplitude and the sign is put back afterwards: -3 yields
    // -JoltCurve(3, progress). An axis of zero keeps its current offset, so its increment is zero
    // and the axis doesn't move.
    auto axis = [&](float a, float keep) {
        if (a > 0.0f)
            return JoltCurve(a, progress);
        if (a < 0.0f)
            return -JoltCurve(-a, progress);
        return keep;
    };
    return Vector3{axis(amplitude.x, current.x), axis(amplitude.y, current.y), axis(amplitude.z, current.z)};
}

void Tweener::StepJoltLocation()
{
    NotePoseBefore(false);
    Vector3* slots = vec3Slots->Data();
    slots[2] = JoltOffsets(slots[1], slots[2]);
    TranslateByIncrement(slots[4]);
    HandOffPosition();
}

void Tweener::StepJoltAngles()
{
    NotePoseBefore(true);
    Vector3* slots = vec3Slots->Data();
    slots[2] = JoltOffsets(slots[1], slots[2]);
    cachedTransform->Rotate(slots[2] - slots[3], coordSpace);
    slots[3] = slots[2];
    HandOffRotation();
}

void Tweener::StepJoltScaling()
{
    Vector3* slots = vec3Slots->Data();
    slots[2] = JoltOffsets(slots[1], slots[2]);
    // The offset is added to the start scale afresh at each step, so nothing accumulates and slot
    // [3] isn't needed.
    cachedTransform->set_localScale(slots[0] + slots[2]);
}

// ---- Tremor ----

Vector3 Tweener::TremorOffsets(Vector3 range) const
{
    // The range shrinks as the tween advances: a range of 2 at progress 0.75 gives offsets between
    // -0.5 and 0.5. At progress 1 it is zero, so the object settles on its start pose.
    float f = 1.0f - progress;
    auto axis = [f](float r) { return RovedEngine::Random::Range(-(r * f), r * f); };
    float x = axis(range.x);
    float y = axis(range.y);
    return Vector3{x, y, axis(range.z)};
}

void Tweener::StepTremorLocation()
{
    NotePoseBefore(false);
    Vector3* slots = vec3Slots->Data();
    Vector3 ownAngles = HoldAngles(slots[3]);
    // Going back to the start first keeps the random offsets from adding up: from 10, an offset of
    // 0.4 gives 10.4, and the next step begins at 10 again. Held angles sit in slot [3] here, not
    // in [4] as for travel and jolts.
    WritePosition(slots[0]);
    slots[2] = TremorOffsets(slots[1]);
    WritePosition((useLocal ? cachedTransform->get_localPosition() : cachedTransform->get_position()) + slots[2]);
    ReleaseAngles(ownAngles);
    HandOffPosition();
}

void Tweener::StepTremorAngles()
{
    NotePoseBefore(true);
    Vector3* slots = vec3Slots->Data();
    // Restores the start angles in world space before the random turn, for the same reason as in
    // StepTremorLocation.
    cachedTransform->set_eulerAngles(slots[0]);
    slots[2] = TremorOffsets(slots[1]);
    cachedTransform->Rotate(slots[2], coordSpace);
    HandOffRotation();
}

void Tweener::StepTremorScaling()
{
    Vector3* slots = vec3Slots->Data();
    cachedTransform->set_localScale(slots[0]);
    slots[2] = TremorOffsets(slots[1]);
    cachedTransform->set_localScale(cachedTransform->get_localScale() + slots[2]);
}
} // namespace Zurad
