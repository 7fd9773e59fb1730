/*
 * Swings a point mass on a rod around a moving anchor, with y growing downwards. Update drives it:
 * the sources move the anchor, the bob is integrated and pulled back to the rod length, and the
 * angle and angular speed read from the two positions go to the targets. Velocities come from the
 * difference between a point's position and its _last values, so moving a point without touching
 * those gives it speed on the next step.
 */
#include "Game/Marot2DCore/Physics.h"

#include <cmath>

using namespace ri2var;

namespace Marot2D
{
namespace
{
constexpr float kGravity = 9.8f;
constexpr float kDefaultLength = 0.3f;
constexpr float kDefaultAirResistance = 0.5f;
constexpr float kDefaultMass = 0.1f;
} // namespace

void PhysicsPoint::Describe(ClassBuilder<PhysicsPoint>& c)
{
    using Self = PhysicsPoint;
    c.Name("Marot2D", "PhysicsPoint")
        .RI2VAR_FIELD(_mass)
        .RI2VAR_FIELD(_x)
        .RI2VAR_FIELD(_y)
        .RI2VAR_FIELD(_vx)
        .RI2VAR_FIELD(_vy)
        .RI2VAR_FIELD(_ax)
        .RI2VAR_FIELD(_ay)
        .RI2VAR_FIELD(_fx)
        .RI2VAR_FIELD(_fy)
        .RI2VAR_FIELD(_lastX)
        .RI2VAR_FIELD(_lastY)
        .RI2VAR_FIELD(_lastVX)
        .RI2VAR_FIELD(_lastVY)
        .Constructor<&Self::Ctor>();
}

void PhysicsLink::Ctor(int32_t kind, String* paramId, float scale, float weight)
{
    _kind = kind;
    _paramId = paramId;
    _scale = scale;
    _weight = weight;
}

void PhysicsLink::Describe(ClassBuilder<PhysicsLink>& c)
{
    using Self = PhysicsLink;
    c.Name("Marot2D", "PhysicsLink")
        .RI2VAR_FIELD(_paramId)
        .RI2VAR_FIELD(_scale)
        .RI2VAR_FIELD(_weight)
        .RI2VAR_FIELD(_kind)
        .Constructor<&Self::Ctor>();
}

void PhysicsSource::Describe(ClassBuilder<PhysicsSource>& c)
{
    using Self = PhysicsSource;
    c.Name("Marot2D", "PhysicsSource").Parent<PhysicsLink>().Constructor<&Self::Ctor>();
}

void PhysicsTarget::Describe(ClassBuilder<PhysicsTarget>& c)
{
    using Self = PhysicsTarget;
    c.Name("Marot2D", "PhysicsTarget").Parent<PhysicsLink>().Constructor<&Self::Ctor>();
}

// ---- Pendulum ----

void Marot2DPendulumPhysics::Ctor()
{
    // Setup writes through both points, so they must exist before it is called.
    _anchor = New<PhysicsPoint>();
    _bob = New<PhysicsPoint>();
    _sources = New<List<PhysicsSource*>>();
    _targets = New<List<PhysicsTarget*>>();
    Setup(kDefaultLength, kDefaultAirResistance, kDefaultMass);
}

void Marot2DPendulumPhysics::Setup(float length, float airResistance, float mass)
{
    // The bob is placed at y = length whatever the anchor's position, so the given length is the
    // real distance only while the anchor is at the origin. The mass must not be 0, since
    // Integrate divides by it.
    _length = length;
    _airResistance = airResistance;
    _anchor->_mass = mass;
    _bob->_mass = mass;
    _bob->_y = length;
    _lastAngle = RodAngle();
    _bob->_lastX = _bob->_x;
    _bob->_lastY = _bob->_y;
    _bob->_lastVX = _bob->_vx;
    _bob->_lastVY = _bob->_vy;
}

void Marot2DPendulumPhysics::AddSource(int32_t kind, String* paramId, float scale, float weight)
{
    _sources->Add(New<PhysicsSource>(kind, paramId, scale, weight));
}

void Marot2DPendulumPhysics::AddTarget(int32_t kind, String* paramId, float scale, float weight)
{
    _targets->Add(New<PhysicsTarget>(kind, paramId, scale, weight));
}

float Marot2DPendulumPhysics::RodAngle()
{
    // Degrees, 0 when the bob is straight below the anchor and positive towards +x. Anchor (0, 0)
    // and bob (0.1, 0.1) give atan2(-0.1, 0.1) = -45 degrees, and the negative factor turns that
    // into 45.
    return float(std::atan2(double(_anchor->_x - _bob->_x), double(-(_anchor->_y - _bob->_y))) * -180.0 /
                 Marot2DMath::kPi);
}

void Marot2DPendulumPhysics::Update(Marot2DModelBase* model, int64_t timeMSec)
{
    // A start time of 0 means not started. The rod length is measured here from the actual
    // positions and replaces the one given to Setup, and no target is written in this call.
    if (_startTime == 0)
    {
        _startTime = timeMSec;
        _lastTime = timeMSec;
        _length = std::hypot(_anchor->_x - _bob->_x, _anchor->_y - _bob->_y);
        return;
    }
    // The subtraction is done in int64 before the cast, because a float of the whole time would
    // lose single milliseconds.
    const float dt = float(timeMSec - _lastTime) / 1000.0f;
    // Two updates in the same millisecond skip the step, as both Integrate and the angular speed
    // divide by dt. The targets still get the last values.
    if (dt != 0.0f)
    {
        // The sources go first: Integrate derives the anchor's velocity from how far they have
        // just moved it.
        ApplySources(model);
        Integrate(dt);
        // A state that went non-finite (a huge step, a source of infinities)
        // would stay so for good: the pendulum starts again at rest.
        if (!IsFinite())
            ResetToRest();
        const float a = RodAngle();
        // Degrees per second: from 10 to 13 degrees in 0.05 s is 60. After a reset _lastAngle
        // already holds the rest angle, so the speed is 0 and not a jump.
        _angularSpeed = (a - _lastAngle) / dt;
        _angle = a;
        _lastAngle = a;
    }
    ApplyTargets(model);
    _lastTime = timeMSec;
}

void Marot2DPendulumPhysics::ApplySources(Marot2DModelBase* model)
{
    // Runs from the last source to the first, so where several move the same quantity the one
    // added first has the final say.
    for (int32_t i = _sources->get_Count() - 1; i >= 0; --i)
    {
        PhysicsSource* source = _sources->get_Item(i);
        const float v = model->GetParameter(source->_paramId) * source->_scale;
        float& q = source->_kind == kSourceY             ? _anchor->_y
                   : source->_kind == kSourceGravityAngle ? _gravityAngle
                                                          : _anchor->_x;
        // Moves part of the way from the current value: q = 0.2, v = 1 and weight 0.5 give 0.6.
        // The result is kept between updates, so a weight between 0 and 1 makes the anchor trail
        // its parameter.
        q = q + (v - q) * source->_weight;
    }
}

void Marot2DPendulumPhysics::ApplyTargets(Marot2DModelBase* model)
{
    for (int32_t i = _targets->get_Count() - 1; i >= 0; --i)
    {
        PhysicsTarget* target = _targets->get_Item(i);
        const float value = target->_kind == kTargetAngularSpeed ? _angularSpeed : _angle;
        model->BlendParameter(target->_paramId, target->_scale * value, target->_weight);
    }
}

void Marot2DPendulumPhysics::Integrate(float dt)
{
    // The anchor is not integrated. Its position is given, and velocity, acceleration and force
    // follow from it: 0 to 0.1 in 0.05 s from rest is velocity 2 and acceleration 40.
    const float i = 1.0f / dt;
    PhysicsPoint& a = *_anchor;
    a._vx = i * (a._x - a._lastX);
    a._vy = i * (a._y - a._lastY);
    a._ax = i * (a._vx - a._lastVX);
    a._ay = i * (a._vy - a._lastVY);
    a._fx = a._ax * a._mass;
    a._fy = a._ay * a._mass;
    a._lastX = a._x;
    a._lastY = a._y;
    a._lastVX = a._vx;
    a._lastVY = a._vy;

    PhysicsPoint& b = *_bob;
    // The direction from bob to anchor. With the bob straight below, theta is -90 degrees, so s is
    // 1 and c and g are about 0: without gravity angle or movement no force acts. A gravity angle
    // of 90 makes g the full weight and pulls towards +x.
    const double theta = std::atan2(double(a._y - b._y), double(a._x - b._x));
    const float s = float(std::sin(-theta));
    const float c = float(std::cos(-theta));
    const float g =
        b._mass * kGravity * float(std::cos(-theta - double(_gravityAngle * Marot2DMath::kDegreesToRadiansF)));
    b._fx = s * g - s * (s * a._fx) - b._vx * _airResistance;
    b._fy = c * g - c * (s * a._fy) - _airResistance * b._vy;
    b._ax = b._fx / b._mass;
    b._ay = b._fy / b._mass;
    // The new speed is used for the move but not stored, because the length correction below still
    // changes how far the bob really goes.
    b._x += (b._vx + b._ax * dt) * dt;
    b._y += (b._vy + b._ay * dt) * dt;
    // Keep the rod length. A bob on the anchor has no direction to keep it in;
    // dividing by its zero distance would poison the state with NaN for good.
    const float d = std::hypot(b._x - a._x, b._y - a._y);
    if (d != 0.0f)
    {
        b._x = a._x + (b._x - a._x) * _length / d;
        b._y = a._y + (b._y - a._y) * _length / d;
    }
    // Taken from the corrected position, so movement that the rod length took back does not live
    // on as speed.
    b._vx = i * (b._x - b._lastX);
    b._vy = i * (b._y - b._lastY);
    b._lastX = b._x;
    b._lastY = b._y;
    b._lastVX = b._vx;
    b._lastVY = b._vy;
}

bool Marot2DPendulumPhysics::IsFinite()
{
    // The _last fields need no check of their own: Integrate has just copied them from values
    // tested here.
    for (const PhysicsPoint* p : {_anchor, _bob})
    {
        for (float v : {p->_x, p->_y, p->_vx, p->_vy, p->_ax, p->_ay, p->_fx, p->_fy})
        {
            if (!std::isfinite(v))
                return false;
        }
    }
    // An infinite source reaches this angle directly, and blending in ApplySources could not bring
    // it back.
    return std::isfinite(_gravityAngle);
}

void Marot2DPendulumPhysics::ResetToRest()
{
    // The length itself can be non-finite, as it is measured from positions.
    const float length = std::isfinite(_length) ? _length : kDefaultLength;
    for (PhysicsPoint* p : {_anchor, _bob})
    {
        p->_x = p->_y = p->_vx = p->_vy = p->_ax = p->_ay = p->_fx = p->_fy = 0.0f;
        p->_lastX = p->_lastY = p->_lastVX = p->_lastVY = 0.0f;
    }
    _gravityAngle = 0.0f;
    _bob->_y = length;
    // Position and last position must agree, or the next step would read the difference as speed.
    _bob->_lastY = length;
    _lastAngle = RodAngle();
}

void Marot2DPendulumPhysics::Describe(ClassBuilder<Marot2DPendulumPhysics>& c)
{
    using Self = Marot2DPendulumPhysics;
    c.Name("Marot2D", "Marot2DPendulumPhysics")
        .RI2VAR_FIELD(_anchor, kFieldPrivate)
        .RI2VAR_FIELD(_bob, kFieldPrivate)
        .RI2VAR_FIELD(_length, kFieldPrivate)
        .RI2VAR_FIELD(_gravityAngle, kFieldPrivate)
        .RI2VAR_FIELD(_airResistance, kFieldPrivate)
        .RI2VAR_FIELD(_angle, kFieldPrivate)
        .RI2VAR_FIELD(_lastAngle, kFieldPrivate)
        .RI2VAR_FIELD(_angularSpeed, kFieldPrivate)
        .RI2VAR_FIELD(_startTime, kFieldPrivate)
        .RI2VAR_FIELD(_lastTime, kFieldPrivate)
        .RI2VAR_FIELD(_sources, kFieldPrivate)
        .RI2VAR_FIELD(_targets, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Setup)
        .RI2VAR_METHOD(AddSource)
        .RI2VAR_METHOD(AddTarget)
        .RI2VAR_METHOD(SetGravityAngle)
        .RI2VAR_METHOD(GetAngle)
        .RI2VAR_METHOD(GetAngularSpeed)
        .RI2VAR_METHOD(GetAnchor)
        .RI2VAR_METHOD(Update);
}
} // namespace Marot2D
