/*
 * Each table-driven follow normalises the table, reads the object's current value, works out a
 * goal, damps one step toward it and writes the result back at once. The overloads taking plain
 * values only pack them into a table and forward to the table version. TravelFollow may call
 * AimFollow on the same table, and the aim and opacity paths store extra keys in it. Objects with
 * a Rigidbody are moved or turned through the body rather than by the transform. The plain value
 * steps at the end use neither table nor object and scale by frame time.
 */
#include "Game/Tween/TweenArgs.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Managed/Engine/Camera/Renderer.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/IMGUI/GUIElement.h"
#include "Managed/Engine/Lighting/Light.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Physics/Collider.h"
#include "Managed/Engine/Shaders/Material.h"

using namespace ri2var;
using RovedEngine::Mathf;
using RovedEngine::Quaternion;
using RovedEngine::Transform;
using System::String;

// Follow calls are made every frame: each is one damped step from rest toward
// the target, with no component and no state kept between calls. They work on the
// caller's table (normalising converts its numbers only).

namespace Zurad
{
using namespace TweenArgs;
using namespace TweenKeys;

namespace TweenerFollowDetail
{
// The velocity SmoothDamp hands back is dropped, so a step depends only on the arguments and the
// frame, not on earlier calls.
float Damp(float current, float target, float smoothing)
{
    float velocity = 0.0f;
    return Mathf::SmoothDamp(current, target, velocity, smoothing);
}

// Works in degrees and takes the short way round: from 350 toward 10 the gap is +20, not -340.
float DampAngle(float current, float target, float smoothing)
{
    float velocity = 0.0f;
    return Mathf::SmoothDampAngle(current, target, velocity, smoothing);
}

Vector3 DampVector(Vector3 current, Vector3 target, float smoothing)
{
    return Vector3{Damp(current.x, target.x, smoothing), Damp(current.y, target.y, smoothing),
                   Damp(current.z, target.z, smoothing)};
}

Vector3 DampAngles(Vector3 current, Vector3 target, float smoothing)
{
    return Vector3{DampAngle(current.x, target.x, smoothing), DampAngle(current.y, target.y, smoothing),
                   DampAngle(current.z, target.z, smoothing)};
}

} // namespace TweenerFollowDetail

using namespace TweenerFollowDetail;

// Only a duration given in the table is scaled by followFraction; the default followSeconds is
// used as it stands.
float Tweener::FollowSmoothing(ArgTable* table)
{
    return Has(table, Key<kSeconds>()) ? Read<float>(table, Key<kSeconds>()) * TweenerDefaults::followFraction
                                       : TweenerDefaults::followSeconds;
}

// ---- Colour ----

void Tweener::TintFollow(GameObject* target, ArgTable* table)
{
    // Normalising comes first because the typed reads below depend on converted values.
    NormalizeArguments(table);
    // A missing key means yes: children are included unless the table says false.
    if (!Has(table, Key<kWithChildren>()) || Read<bool>(table, Key<kWithChildren>()))
    {
        // Children are handled before the object itself, depth first, with the same table. Each
        // one damps from its own current colour, so siblings that start differently approach the
        // goal from different places.
        Transform* transform = target->get_transform();
        for (int32_t i = 0; i < transform->get_childCount(); ++i)
            TintFollow(transform->GetChild(i)->get_gameObject(), table);
    }
    float smoothing = FollowSmoothing(table);
    auto texture = target->GetComponent<RovedEngine::GUITexture>();
    auto text = target->GetComponent<RovedEngine::GUIText>();
    auto renderer = target->GetComponent<RovedEngine::Renderer>();
    auto light = target->GetComponent<RovedEngine::Light>();
    // One colour source is chosen, in the order GUITexture, GUIText, Renderer, Light. A GUITexture
    // has its own colour, so no material is looked up for it even if a Renderer is present.
    RovedEngine::Material* material = texture.Get() != nullptr ? nullptr
                                      : text.Get() != nullptr  ? text->get_material()
                                      : renderer.Get() != nullptr ? renderer->get_material()
                                                                  : nullptr;
    // With no colour source this stays zero, and the writes at the end are all skipped.
    Color current{0.0f, 0.0f, 0.0f, 0.0f};
    if (texture.Get() != nullptr)
        current = texture->get_color();
    else if (material != nullptr)
        current = material->get_color();
    else if (light.Get() != nullptr)
        current = light->get_color();
    // The goal starts as the current colour, so a channel that ChannelsInto leaves alone has no
    // gap to close and stays put.
    Color goal = current;
    if (Has(table, Key<kTint>()))
        goal = Read<Color>(table, Key<kTint>());
    else
        ChannelsInto(table, goal);
    Color next{Damp(current.r, goal.r, smoothing), Damp(current.g, goal.g, smoothing), Damp(current.b, goal.b, smoothing),
               Damp(current.a, goal.a, smoothing)};
    // The write goes through the same order as the read, so the colour lands on the component it
    // came from.
    if (texture.Get() != nullptr)
        texture->set_color(next);
    else if (material != nullptr)
        material->set_color(next);
    else if (light.Get() != nullptr)
        light->set_color(next);
}

void Tweener::TintFollow(GameObject* target, Color color, float seconds)
{
    TintFollow(target, TableOf(kTint, Box(color), seconds));
}

// Passes the opacity to TintFollow under the alpha key, before that method normalises the table.
// The key stays in the caller's table afterwards. If the table also holds a tint, TintFollow takes
// the whole colour from it, alpha included.
void Tweener::FadeFollow(GameObject* target, ArgTable* table)
{
    if (Has(table, Key<kOpacity>()))
        Set(table, Key<kAlphaPart>(), Get(table, Key<kOpacity>()));
    TintFollow(target, table);
}

void Tweener::FadeFollow(GameObject* target, float alpha, float seconds)
{
    FadeFollow(target, TableOf(kOpacity, Box(alpha), seconds));
}

// ---- Transform ----

void Tweener::SpinFollow(GameObject* target, ArgTable* table)
{
    NormalizeArguments(table);
    Transform* transform = target->get_transform();
    // World angles are kept even in local mode, because the Rigidbody branch has to restore them.
    Vector3 before = transform->get_eulerAngles();
    float smoothing = FollowSmoothing(table);
    bool local = LocalMode(table);
    Vector3 current = local ? transform->get_localEulerAngles() : before;
    // If the table has no angles, or a value that is neither a Transform nor a Vector3, the goal
    // stays zero and the step heads for zero rotation.
    Vector3 goal{0.0f, 0.0f, 0.0f};
    System::Object* value = Has(table, Key<kAngles>()) ? Get(table, Key<kAngles>()) : nullptr;
    if (Transform* other = AsTransform(value))
        goal = other->get_eulerAngles();
    else if (IsBoxed<Vector3>(value))
        goal = Unbox<Vector3>(value);
    Vector3 next = DampAngles(current, goal, smoothing);
    if (local)
        transform->set_localEulerAngles(next);
    else
        transform->set_eulerAngles(next);
    // With a Rigidbody the turn is left to physics: the new angles are read back in world space,
    // the transform is put back, and the body is asked to rotate. Reading them back also turns a
    // local result into the world rotation MoveRotation takes.
    if (auto body = target->GetComponent<RovedEngine::Rigidbody>(); body.Get() != nullptr)
    {
        Vector3 after = transform->get_eulerAngles();
        transform->set_eulerAngles(before);
        body->MoveRotation(Quaternion::Euler(after));
    }
}

void Tweener::SpinFollow(GameObject* target, Vector3 angles, float seconds)
{
    SpinFollow(target, TableOf(kAngles, Box(angles), seconds));
}

void Tweener::ResizeFollow(GameObject* target, ArgTable* table)
{
    NormalizeArguments(table);
    Transform* transform = target->get_transform();
    float smoothing = FollowSmoothing(table);
    Vector3 current = transform->get_localScale();
    // Starting from the current scale makes an unusable scaling value harmless: the gap is zero
    // and the scale is kept.
    Vector3 goal = current;
    if (Has(table, Key<kScaling>()))
    {
        System::Object* value = Get(table, Key<kScaling>());
        if (Transform* other = AsTransform(value))
            goal = other->get_localScale();
        else if (IsBoxed<Vector3>(value))
            goal = Unbox<Vector3>(value);
    }
    else
        AxesInto(table, goal, &Replace);
    transform->set_localScale(DampVector(current, goal, smoothing));
}

void Tweener::ResizeFollow(GameObject* target, Vector3 scale, float seconds)
{
    ResizeFollow(target, TableOf(kScaling, Box(scale), seconds));
}

void Tweener::TravelFollow(GameObject* target, ArgTable* table)
{
    NormalizeArguments(table);
    Transform* transform = target->get_transform();
    // The world position is needed for the Rigidbody restore below, whichever space the step
    // itself uses.
    Vector3 before = transform->get_position();
    float smoothing = FollowSmoothing(table);
    bool local = LocalMode(table);
    Vector3 current = local ? transform->get_localPosition() : before;
    Vector3 goal = current;
    if (Has(table, Key<kLocation>()))
        goal = PointOr(Get(table, Key<kLocation>()), goal);
    else
        AxesInto(table, goal, &Replace);
    Vector3 next = DampVector(current, goal, smoothing);
    // Facing along the way means looking at the point of this step, not at the final goal. This
    // replaces an aim target the caller put in the table, and the new one stays there.
    if (Has(table, Key<kFaceAlong>()) && Read<bool>(table, Key<kFaceAlong>()))
        Write(table, Key<kAimAt>(), next);
    // Aiming must come before the move. Once moved, the object would stand on the point it is to
    // look at and have no direction to it.
    if (Has(table, Key<kAimAt>()))
        AimFollow(target, table);
    if (local)
        transform->set_localPosition(next);
    else
        transform->set_position(next);
    // As in SpinFollow, the transform goes back to its old place and the body makes the move to
    // the world position.
    if (auto body = target->GetComponent<RovedEngine::Rigidbody>(); body.Get() != nullptr)
    {
        Vector3 after = transform->get_position();
        transform->set_position(before);
        body->MovePosition(after);
    }
}

void Tweener::TravelFollow(GameObject* target, Vector3 position, float seconds)
{
    TravelFollow(target, TableOf(kLocation, Box(position), seconds));
}

void Tweener::AimFollow(GameObject* target, ArgTable* table)
{
    NormalizeArguments(table);
    // The aim has its own duration if one is given. Otherwise it takes 0.15 of the general one: 2
    // seconds gives 0.3, which followFraction then scales.
    float smoothing = Has(table, Key<kAimSeconds>())
                          ? Read<float>(table, Key<kAimSeconds>()) * TweenerDefaults::followFraction
                      : Has(table, Key<kSeconds>())
                          ? Read<float>(table, Key<kSeconds>()) * 0.15f * TweenerDefaults::followFraction
                          : TweenerDefaults::followSeconds;
    Transform* transform = target->get_transform();
    Vector3 before = transform->get_eulerAngles();
    // This check precedes every change to the transform, so a call without a target leaves the
    // rotation as it was.
    if (!Has(table, Key<kAimAt>()))
    {
        RovedEngine::Debug::LogError(
            reinterpret_cast<System::Object*>(StringNew("Tweener: a look follow needs a look target; nothing turns.")));
        return;
    }
    Vector3 up = Has(table, Key<kUpward>()) ? Read<Vector3>(table, Key<kUpward>()) : TweenerDefaults::upward;
    System::Object* aim = Get(table, Key<kAimAt>());
    // LookAt is used as a calculator: it really turns the transform, the resulting angles are read
    // as the goal, and the old angles are restored before the damped step. An aim value of another
    // type turns nothing, so the goal equals the start.
    if (Transform* other = AsTransform(aim))
        transform->LookAt(other, up);
    else if (IsBoxed<Vector3>(aim))
        transform->LookAt(Unbox<Vector3>(aim), up);
    Vector3 goal = transform->get_eulerAngles();
    transform->set_eulerAngles(before);
    transform->set_eulerAngles(DampAngles(before, goal, smoothing));
    // The axis limit is applied after damping: the two other axes return to their angles from
    // before the call.
    if (Has(table, Key<kOnlyAxis>()))
        transform->set_eulerAngles(KeepAxis(ReadText(table, Key<kOnlyAxis>()), transform->get_eulerAngles(), before));
}

void Tweener::AimFollow(GameObject* target, Vector3 point, float seconds)
{
    AimFollow(target, TableOf(kAimAt, Box(point), seconds));
}

// ---- Plain value steps ----

float Tweener::FloatFollowStep(float current, float target, float speed)
{
    return current + (target - current) * speed * RovedEngine::Time::get_deltaTime();
}

// Both components close the same share of their gap, so the point moves on a straight line to the
// target.
Vector2 Tweener::Vector2FollowStep(Vector2 current, Vector2 target, float speed)
{
    return Vector2{FloatFollowStep(current.x, target.x, speed), FloatFollowStep(current.y, target.y, speed)};
}

Vector3 Tweener::Vector3FollowStep(Vector3 current, Vector3 target, float speed)
{
    return Vector3{FloatFollowStep(current.x, target.x, speed), FloatFollowStep(current.y, target.y, speed),
                   FloatFollowStep(current.z, target.z, speed)};
}

// Position and size are stepped alike, so the rectangle slides and resizes together.
RovedEngine::Rect Tweener::RectFollowStep(RovedEngine::Rect current, RovedEngine::Rect target, float speed)
{
    return RovedEngine::Rect{FloatFollowStep(current.x, target.x, speed), FloatFollowStep(current.y, target.y, speed),
                             FloatFollowStep(current.width, target.width, speed),
                             FloatFollowStep(current.height, target.height, speed)};
}
} // namespace Zurad
