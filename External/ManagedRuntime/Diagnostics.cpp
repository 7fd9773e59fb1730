#include "External/ManagedRuntime/Diagnostics.h"

#include <chrono>
#include <vector>

using namespace ri2var;

namespace System::Reflection
{
namespace
{
// A method record made without a method (new MethodBase()) names nothing.
const ri2var::Method* RuntimeMethod(void* handle)
{
    if (handle == nullptr)
        RaiseNullReference();
    return static_cast<const ri2var::Method*>(handle);
}
} // namespace

void ParameterInfo::Describe(ClassBuilder<ParameterInfo>& c)
{
    using Self = ParameterInfo;
    c.Name("System.Reflection", "ParameterInfo")
        .RI2VAR_FIELD(_parameterType, kFieldPrivate)
        .RI2VAR_FIELD(_method, kFieldPrivate)
        .RI2VAR_FIELD(_position, kFieldPrivate)
        .RI2VAR_METHOD(get_ParameterType)
        .RI2VAR_METHOD(get_Position)
        .RI2VAR_METHOD(GetCustomAttributes);
}

ri2var::Array<Object*>* ParameterInfo::GetCustomAttributes(Type* attributeType, bool)
{
    if (attributeType == nullptr)
        RaiseNullReference();
    ri2var::Class* wanted = ClassFromSystemType(attributeType);
    const ri2var::Method* method = RuntimeMethod(_method);
    std::vector<const ri2var::CustomAttribute*> matches;
    if (size_t(_position) < method->parameterAttributes.size())
        for (const ri2var::CustomAttribute& attribute : method->parameterAttributes[size_t(_position)])
            if (ClassInheritsFrom(attribute.klass, wanted))
                matches.push_back(&attribute);
    auto* result = static_cast<ri2var::Array<Object*>*>(ArrayNew(wanted, matches.size()));
    for (size_t i = 0; i < matches.size(); ++i)
        result->Data()[i] = CreateAttributeInstance(*matches[i]);
    return result;
}

String* MethodBase::get_Name()
{
    return StringNew(RuntimeMethod(_method)->name.c_str());
}

Type* MethodBase::get_DeclaringType()
{
    ri2var::Class* declaring = RuntimeMethod(_method)->klass;
    return declaring != nullptr ? reinterpret_cast<Type*>(ClassGetSystemType(declaring)) : nullptr;
}

ri2var::Array<ParameterInfo*>* MethodBase::GetParameters()
{
    const std::vector<ri2var::Type*>& parameters = RuntimeMethod(_method)->parameters;
    auto* result = NewArray<ParameterInfo*>(parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        auto* parameter = New<ParameterInfo>();
        parameter->_parameterType = reinterpret_cast<Type*>(ClassGetSystemType(parameters[i]->klass));
        parameter->_method = _method;
        parameter->_position = int32_t(i);
        result->Data()[i] = parameter;
    }
    return result;
}

void MethodBase::Describe(ClassBuilder<MethodBase>& c)
{
    using Self = MethodBase;
    c.Name("System.Reflection", "MethodBase")
        .RI2VAR_FIELD(_method, kFieldPrivate)
        .RI2VAR_METHOD(get_Name)
        .RI2VAR_METHOD(get_DeclaringType)
        .RI2VAR_METHOD(GetParameters);
}
MethodInfo* MethodInfo::ForMethod(const ri2var::Method* method)
{
    if (method == nullptr)
        return nullptr;
    auto* info = New<MethodInfo>();
    info->_method = const_cast<ri2var::Method*>(method);
    return info;
}

void MethodInfo::Describe(ClassBuilder<MethodInfo>& c)
{
    c.Name("System.Reflection", "MethodInfo").Parent<MethodBase>().Abstract();
}
} // namespace System::Reflection

namespace System::Diagnostics
{
void StackFrame::Describe(ClassBuilder<StackFrame>& c)
{
    using Self = StackFrame;
    c.Name("System.Diagnostics", "StackFrame")
        .RI2VAR_FIELD(_method, kFieldPrivate)
        .RI2VAR_FIELD(_fileName, kFieldPrivate)
        .RI2VAR_FIELD(_lineNumber, kFieldPrivate)
        .RI2VAR_METHOD(GetMethod)
        .RI2VAR_METHOD(GetFileName)
        .RI2VAR_METHOD(GetFileLineNumber);
}

void StackTrace::Ctor(int32_t skipFrames, bool needFileInfo)
{
    const int32_t first = skipFrames < 0 ? 0 : skipFrames;
    const int32_t count = FrameCount() > first ? FrameCount() - first : 0;
    _frames = NewArray<StackFrame*>(uintptr_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        auto* frame = New<StackFrame>();
        // Frames deeper than the runtime records keep no method.
        if (const ri2var::Method* method = FrameMethod(first + i))
        {
            frame->_method = Reflection::MethodInfo::ForMethod(method);
            if (needFileInfo && method->sourceFile != nullptr)
            {
                frame->_fileName = StringNew(method->sourceFile);
                frame->_lineNumber = method->sourceLine;
            }
        }
        _frames->Data()[i] = frame;
    }
}

StackFrame* StackTrace::GetFrame(int32_t index)
{
    if (_frames == nullptr || index < 0 || index >= _frames->get_Length())
        return nullptr;
    return _frames->Data()[index];
}

void StackTrace::Describe(ClassBuilder<StackTrace>& c)
{
    using Self = StackTrace;
    c.Name("System.Diagnostics", "StackTrace")
        .RI2VAR_FIELD(_frames, kFieldPrivate)
        .Constructor<Overload<StackTrace, void(int32_t, bool)>(&StackTrace::Ctor)>()
        .Constructor<Overload<StackTrace, void()>(&StackTrace::Ctor)>()
        .RI2VAR_METHOD(get_FrameCount)
        .RI2VAR_METHOD(GetFrame);
}

// ---- Stopwatch ----

namespace
{
int64_t MonotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

Stopwatch* Stopwatch::StartNew()
{
    Stopwatch* stopwatch = New<Stopwatch>();
    stopwatch->Start();
    return stopwatch;
}

void Stopwatch::Start()
{
    if (_isRunning)
        return;
    _startNanoseconds = MonotonicNanoseconds();
    _isRunning = true;
}

void Stopwatch::Stop()
{
    if (!_isRunning)
        return;
    _elapsedNanoseconds += MonotonicNanoseconds() - _startNanoseconds;
    _isRunning = false;
}

void Stopwatch::Reset()
{
    _elapsedNanoseconds = 0;
    _isRunning = false;
}

int64_t Stopwatch::ElapsedNanoseconds()
{
    return _elapsedNanoseconds + (_isRunning ? MonotonicNanoseconds() - _startNanoseconds : 0);
}

void Stopwatch::Describe(ClassBuilder<Stopwatch>& c)
{
    using Self = Stopwatch;
    c.Name("System.Diagnostics", "Stopwatch")
        .RI2VAR_FIELD(_elapsedNanoseconds, kFieldPrivate)
        .RI2VAR_FIELD(_startNanoseconds, kFieldPrivate)
        .RI2VAR_FIELD(_isRunning, kFieldPrivate)
        .RI2VAR_METHOD(StartNew)
        .RI2VAR_METHOD(Start)
        .RI2VAR_METHOD(Stop)
        .RI2VAR_METHOD(Reset)
        .RI2VAR_METHOD(get_IsRunning)
        .RI2VAR_METHOD(get_ElapsedMilliseconds);
}
} // namespace System::Diagnostics
