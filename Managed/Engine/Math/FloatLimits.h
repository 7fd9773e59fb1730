#pragma once

// RovedEngine.FloatLimits: the float limits the float-math facade takes its epsilon
// from, and RovedEngine.StringFormatting, the composite formatting of the engine
// interface's text output.

#include "External/ManagedRuntime/ClassLibrary.h"

namespace RovedEngine
{
struct FloatLimits : System::Object
{
    // The smallest positive normal float (bit pattern 0x00800000).
    static inline volatile float minNormal;
    // The smallest positive denormal float (bit pattern 0x00000001).
    static inline volatile float minDenormal;
    // Denormals flush to zero on the devices: epsilon is minNormal.
    static inline bool flushToZeroEnabled;

    // The class initialiser: runs once, before the first read.
    static void EnsureInitialized();
    static float Epsilon()
    {
        EnsureInitialized();
        return flushToZeroEnabled ? minNormal : minDenormal;
    }

    static void Describe(ri2var::ClassBuilder<FloatLimits>& c);
};

struct StringFormatting : System::Object
{
    // The class library's composite formatting; its format exceptions pass through.
    static System::String* Format(System::String* format, ri2var::Array<System::Object*>* args)
    {
        return System::String::Format(format, args);
    }
    static void Describe(ri2var::ClassBuilder<StringFormatting>& c);
};
} // namespace RovedEngine
