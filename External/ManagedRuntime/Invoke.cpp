/*
 * Runs managed methods on behalf of native callers and keeps a per-thread record of the methods
 * being run. RuntimeInvoke and RuntimeInvokeConverting both end in Call, which settles on a method
 * that has an invoker, opens a ManagedFrameScope for it and runs it. The same record feeds
 * FrameCount, FrameMethod and FormatFrames. Failures travel as C++ exceptions until an entry point
 * that was given an exception slot stores the managed exception there and returns null.
 */
#include "External/ManagedRuntime/ClassLibrary.h"

#include <string>
#include <vector>

namespace ri2var
{
// ---- Managed frames ---------------------------------------------------------------

namespace
{
// The depth counts every open scope, while the array keeps just the outermost kMaxRecordedFrames
// methods. Each thread has its own copy, so no lock is needed.
struct RecordedFrames
{
    const Method* methods[kMaxRecordedFrames];
    int32_t depth;
};
thread_local RecordedFrames tFrames;

// A method Use of Shop.Item taking an Int32 and a String gives "  at Shop.Item:Use(Int32,String)",
// followed by the source position when one is known.
void AppendFrameLine(std::string& text, const Method* method)
{
    text += "  at ";
    if (!method->klass->nameSpace.empty())
        text += method->klass->nameSpace + ".";
    text += method->klass->name + ":" + method->name + "(";
    for (size_t i = 0; i < method->parameters.size(); ++i)
    {
        if (i > 0)
            text += ",";
        text += method->parameters[i]->klass->name;
    }
    text += ")";
    if (method->sourceFile != nullptr)
        text += std::string(" [0x00000] in: ") + method->sourceFile + ":" + std::to_string(method->sourceLine);
    text += "\n";
}
} // namespace

// The dispatched method is recorded for as long as its call runs, also when it throws.
ManagedFrameScope::ManagedFrameScope(const Method* method)
{
    if (tFrames.depth < kMaxRecordedFrames)
        tFrames.methods[tFrames.depth] = method;
    // Raised even when the array is full, so that each destructor's decrement has its match.
    ++tFrames.depth;
}

ManagedFrameScope::~ManagedFrameScope()
{
    --tFrames.depth;
}

int32_t FrameCount()
{
    return tFrames.depth;
}

const Method* FrameMethod(int32_t index)
{
    // Index 0 is the innermost frame. With room for 4 methods and a depth of 6, index 0 maps to
    // position 5 and gives null, while index 2 maps to position 3, the last one recorded.
    const int32_t position = tFrames.depth - 1 - index;
    if (index < 0 || position < 0 || position >= kMaxRecordedFrames)
        return nullptr;
    return tFrames.methods[position];
}

std::string FormatFrames(int32_t skip)
{
    std::string text;
    // A negative skip counts as 0, and frames too deep to have been recorded add no line.
    for (int32_t index = skip < 0 ? 0 : skip; index < FrameCount(); ++index)
    {
        if (const Method* method = FrameMethod(index))
            AppendFrameLine(text, method);
    }
    return text;
}

// ---- Dispatch ---------------------------------------------------------------------

namespace
{
// The implementation run for a method without its own invoker (abstract and
// interface methods run the target's), or the exception when there is none.
// Out of line: every per-frame message of every behaviour passes through Call,
// and only this rare path needs the message text.
[[gnu::noinline]] const Method* ResolveInvocable(const Method* method, void* target)
{
    if (method == nullptr)
        Throw<System::NullReferenceException>("Cannot invoke a null method.");
    if (target != nullptr && method->IsVirtual())
    {
        const Method* implementation = ObjectGetVirtualMethod(static_cast<System::Object*>(target), method);
        if (implementation != nullptr && implementation->invoker != nullptr)
            return implementation;
    }
    std::string message = "Method cannot be invoked: " + ClassGetFullName(method->klass) + "::" + method->name;
    Throw<System::MissingMethodException>(message.c_str());
}

inline System::Object* Call(const Method* method, void* target, void** arguments)
{
    // A method with its own invoker runs as given, without a search for an override in the
    // target's class. Resolution comes before the scope opens, so a failed one records no frame.
    const Method* callee = method != nullptr && method->invoker != nullptr ? method : ResolveInvocable(method, target);
    ManagedFrameScope frame(callee);
    return callee->invoker(callee, target, arguments);
}
} // namespace

System::Object* RuntimeInvoke(const Method* method, void* target, void** arguments, System::Object** exception)
{
    // Without an exception slot the C++ exception passes through to the caller.
    if (exception == nullptr)
        return Call(method, target, arguments);
    *exception = nullptr;
    try
    {
        return Call(method, target, arguments);
    }
    catch (...)
    {
        *exception = reinterpret_cast<System::Object*>(ExceptionFromCurrent());
        return nullptr;
    }
}

System::Object* RuntimeInvokeConverting(const Method* method, void* target, void** arguments, int32_t count,
                                        System::Object** exception)
{
    auto convertAndCall = [&]() -> System::Object*
    {
        // Thrown inside the lambda, so a mismatch reaches the exception slot in the same way as a
        // failure of the method itself.
        if (count < 0 || size_t(count) != method->parameters.size())
            Throw<System::ArgumentException>("Parameter count mismatch.");
        std::vector<void*> converted(static_cast<size_t>(count), nullptr);
        std::vector<uint64_t> zeroes;
        for (int32_t i = 0; i < count; ++i)
        {
            const Type* parameter = method->parameters[size_t(i)];
            auto* argument = static_cast<System::Object*>(arguments[i]);
            // A reference parameter takes the object pointer itself, a value parameter a pointer
            // to the value's bytes.
            if (!parameter->klass->isValueType)
                converted[size_t(i)] = argument;
            else if (argument != nullptr)
            {
                // The class must fit without conversion: a boxed Int32 given for an Int64
                // parameter raises the cast exception and is not widened.
                if (!ObjectIsInstanceOf(argument, parameter->klass))
                    RaiseInvalidCast(argument, parameter->klass);
                converted[size_t(i)] = ValueUnbox(argument);
            }
            else
            {
                // A null value-type argument is the type's default value.
                zeroes.assign(size_t(parameter->klass->valueSize + 7) / 8 + 1, 0);
                converted[size_t(i)] = zeroes.data();
            }
        }
        return Call(method, target, converted.data());
    };
    if (exception == nullptr)
        return convertAndCall();
    *exception = nullptr;
    try
    {
        return convertAndCall();
    }
    catch (...)
    {
        *exception = reinterpret_cast<System::Object*>(ExceptionFromCurrent());
        return nullptr;
    }
}

} // namespace ri2var
