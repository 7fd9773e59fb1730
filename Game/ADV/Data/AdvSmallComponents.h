#pragma once

// Small pieces of the framework without a larger home: a value moving linearly
// over time, the base of a project's custom-command components with the engine's
// boot and clear hooks, and the inspector attribute naming the enumeration values
// for which a field is shown.

#include "Game/ADV/File/ConvertFileList.h"
#include "Managed/Engine/Attributes.h"
#include "Managed/Engine/MonoBehaviour.h"

namespace Zurad
{
// From a start to an end value over a duration, advanced once per frame by the
// frame's time.
struct LinearValue : System::Object
{
    float _duration;
    float _elapsed;
    float _start;
    float _end;
    float _value;

    void Init(float duration, float start, float end);
    // A frame's worth of time (the engine's delta time).
    void Update();
    void Advance(float deltaTime);
    bool get_IsEnd() { return _duration <= _elapsed; }
    float get_Value() { return _value; }
    void Clear();

    static void Describe(ri2var::ClassBuilder<LinearValue>& c);
};

// A project's commands: the engine calls the boot hook of every such component
// among its children when it starts (a creator registers its command factory
// there) and the clear hook when it clears its state.
struct EnumNameListAttribute : RovedEngine::InspectorPropertyAttribute
{
    StringArray* _names;

    void Ctor(StringArray* names) { _names = names; }
    StringArray* get_Names() { return _names; }
    void set_Names(StringArray* names) { _names = names; }
    static void Describe(ri2var::ClassBuilder<EnumNameListAttribute>& c);
};
} // namespace Zurad
