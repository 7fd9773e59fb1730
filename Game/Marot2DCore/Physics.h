#pragma once

// Pendulum physics: one rod hangs from an anchor that follows some model
// parameters (the sources); each update integrates the bob one step and writes
// the rod's angle or angular speed into other parameters (the targets). Times
// are Marot2D milliseconds; the first update only takes the start time and the
// rod length, motion starts with the second.

#include "Game/Marot2DCore/Model.h"

namespace Marot2D
{
struct PhysicsPoint : System::Object
{
    float _mass;
    float _x, _y;
    float _vx, _vy;
    float _ax, _ay;
    float _fx, _fy;
    float _lastX, _lastY;
    float _lastVX, _lastVY;

    void Ctor() { _mass = 1.0f; }
    static void Describe(ri2var::ClassBuilder<PhysicsPoint>& c);
};

// One source or target: the parameter, its scale and weight, and its kind.
struct PhysicsLink : System::Object
{
    String* _paramId;
    float _scale;
    float _weight;
    int32_t _kind;

    void Ctor(int32_t kind, String* paramId, float scale, float weight);
    static void Describe(ri2var::ClassBuilder<PhysicsLink>& c);
};

// A parameter that moves the anchor (kind: x, y or gravity angle).
struct PhysicsSource : PhysicsLink
{
    void Ctor(int32_t kind, String* paramId, float scale, float weight)
    {
        PhysicsLink::Ctor(kind, paramId, scale, weight);
    }
    static void Describe(ri2var::ClassBuilder<PhysicsSource>& c);
};

// A parameter the rod writes (kind: angle or angular speed).
struct PhysicsTarget : PhysicsLink
{
    void Ctor(int32_t kind, String* paramId, float scale, float weight)
    {
        PhysicsLink::Ctor(kind, paramId, scale, weight);
    }
    static void Describe(ri2var::ClassBuilder<PhysicsTarget>& c);
};

struct Marot2DPendulumPhysics : System::Object
{
    // Source kinds; any other value acts as kSourceX.
    static constexpr int32_t kSourceX = 0;
    static constexpr int32_t kSourceY = 1;
    static constexpr int32_t kSourceGravityAngle = 2;
    // Target kinds; any other value acts as kTargetAngle.
    static constexpr int32_t kTargetAngle = 0;
    static constexpr int32_t kTargetAngularSpeed = 1;

    PhysicsPoint* _anchor;
    PhysicsPoint* _bob;
    float _length;
    float _gravityAngle;
    float _airResistance;
    float _angle;
    float _lastAngle;
    float _angularSpeed;
    int64_t _startTime;
    int64_t _lastTime;
    List<PhysicsSource*>* _sources;
    List<PhysicsTarget*>* _targets;

    void Ctor();
    void Setup(float length, float airResistance, float mass);
    void AddSource(int32_t kind, String* paramId, float scale, float weight);
    void AddTarget(int32_t kind, String* paramId, float scale, float weight);
    void SetGravityAngle(float degrees) { _gravityAngle = degrees; }
    float GetAngle() { return _angle; }
    float GetAngularSpeed() { return _angularSpeed; }
    PhysicsPoint* GetAnchor() { return _anchor; }
    PhysicsPoint* GetBob() { return _bob; }
    void Update(Marot2DModelBase* model, int64_t timeMSec);

    static void Describe(ri2var::ClassBuilder<Marot2DPendulumPhysics>& c);

private:
    float RodAngle();
    void ApplySources(Marot2DModelBase* model);
    void ApplyTargets(Marot2DModelBase* model);
    void Integrate(float dt);
    bool IsFinite();
    void ResetToRest();
};
} // namespace Marot2D
