#pragma once

// The class library's view of the calling thread's managed frames
// (System.Diagnostics.StackTrace and StackFrame) and the reflection records a
// frame or a delegate names (System.Reflection.MethodBase, MethodInfo and
// ParameterInfo). The frames are the
// methods the runtime dispatched (Runtime.h, "Managed frames"). Beside them the
// interval timer System.Diagnostics.Stopwatch, on the monotonic clock.

#include "External/ManagedRuntime/ClassLibrary.h"

namespace System::Reflection
{
struct ParameterInfo : Object
{
    Type* _parameterType;
    void* _method; // the runtime's const ri2var::Method* the parameter belongs to
    int32_t _position;

    Type* get_ParameterType() { return _parameterType; }
    int32_t get_Position() { return _position; }
    // New instances of the parameter's attributes of that type (or derived).
    ri2var::Array<Object*>* GetCustomAttributes(Type* attributeType, bool inherit);
    static void Describe(ri2var::ClassBuilder<ParameterInfo>& c);
};

struct MethodBase : Object
{
    void* _method; // the runtime's const ri2var::Method*

    String* get_Name();
    // The class that declares the method.
    Type* get_DeclaringType();
    // A new array on every call, as the class library makes it.
    ri2var::Array<ParameterInfo*>* GetParameters();
    static void Describe(ri2var::ClassBuilder<MethodBase>& c);
};

// A method as reflection hands it out: the record delegates are made from.
struct MethodInfo : MethodBase
{
    // Null for no method.
    static MethodInfo* ForMethod(const ri2var::Method* method);
    static void Describe(ri2var::ClassBuilder<MethodInfo>& c);
};
} // namespace System::Reflection

namespace System::Diagnostics
{
struct StackFrame : Object
{
    Reflection::MethodBase* _method;
    String* _fileName;
    int32_t _lineNumber;

    Reflection::MethodBase* GetMethod() { return _method; }
    // Null when the frame has no file information (or none was asked for).
    String* GetFileName() { return _fileName; }
    int32_t GetFileLineNumber() { return _lineNumber; }
    static void Describe(ri2var::ClassBuilder<StackFrame>& c);
};

struct StackTrace : Object
{
    ri2var::Array<StackFrame*>* _frames;

    // The calling thread's frames, innermost first, without the `skipFrames`
    // innermost; file names and lines only when `needFileInfo` is set.
    void Ctor(int32_t skipFrames, bool needFileInfo);
    void Ctor() { Ctor(0, false); }
    int32_t get_FrameCount() { return _frames != nullptr ? _frames->get_Length() : 0; }
    StackFrame* GetFrame(int32_t index);
    static void Describe(ri2var::ClassBuilder<StackTrace>& c);
};

// Measures elapsed time on the monotonic clock: the intervals while running, summed.
struct Stopwatch : Object
{
    int64_t _elapsedNanoseconds; // of the intervals already stopped
    int64_t _startNanoseconds;   // of the running interval
    bool _isRunning;

    static Stopwatch* StartNew();
    void Start();
    void Stop();
    void Reset();
    bool get_IsRunning() { return _isRunning; }
    int64_t get_ElapsedMilliseconds() { return ElapsedNanoseconds() / 1'000'000; }
    static void Describe(ri2var::ClassBuilder<Stopwatch>& c);

private:
    int64_t ElapsedNanoseconds();
};
} // namespace System::Diagnostics
