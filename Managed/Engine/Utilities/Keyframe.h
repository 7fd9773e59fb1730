#pragma once

// RovedEngine.Keyframe: one key of an animation curve. Its layout is the engine's
// curve key (time, value, in tangent, out tangent, four floats), so key arrays
// cross to the engine as they are.

#include "External/ManagedRuntime/ClassLibrary.h"

namespace RovedEngine
{
struct Keyframe
{
    float m_Time;
    float m_Value;
    float m_InTangent;
    float m_OutTangent;

    void Ctor(float time, float value) { Ctor(time, value, 0.0f, 0.0f); }
    void Ctor(float time, float value, float inTangent, float outTangent)
    {
        m_Time = time;
        m_Value = value;
        m_InTangent = inTangent;
        m_OutTangent = outTangent;
    }

    float get_time() { return m_Time; }
    void set_time(float value) { m_Time = value; }
    float get_value() { return m_Value; }
    void set_value(float value) { m_Value = value; }
    float get_inTangent() { return m_InTangent; }
    void set_inTangent(float value) { m_InTangent = value; }
    float get_outTangent() { return m_OutTangent; }
    void set_outTangent(float value) { m_OutTangent = value; }
    // Keys store no tangent mode: it reads as 0 and writes are dropped.
    int32_t get_tangentMode() { return 0; }
    void set_tangentMode(int32_t) {}

    static void Describe(ri2var::ClassBuilder<Keyframe>& c);
};
static_assert(sizeof(Keyframe) == 16, "a key crosses to the engine as four floats");
} // namespace RovedEngine
