#pragma once

// One call from engine code into managed code, built on the caller's stack. A
// managed exception never unwinds through engine code: the invocation stores it,
// logs it (mode 0x20104, the calling object as context) unless logging is off, and
// returns null.

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Mono/ScriptingArguments.h"

class Object;

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs() = default;
    explicit ScriptingInvocationNoArgs(ScriptingMethodPtr method) : method(method) {}
    ScriptingInvocationNoArgs(ScriptingObjectPtr target, ScriptingMethodPtr method) : method(method), target(target) {}
    virtual ~ScriptingInvocationNoArgs() = default;

    // Runs the method on the target without arguments; on a managed exception the
    // exception goes to *outException and to `exception`, and the result is null.
    virtual ScriptingObjectPtr Invoke(ScriptingExceptionPtr* outException);
    virtual bool Check();

    // Invoke only when Check passes; the exception is logged and dropped.
    ScriptingObjectPtr CheckAndInvoke();
    ScriptingObjectPtr InvokeUnchecked();

    ScriptingMethodPtr method = nullptr;
    ScriptingObjectPtr target = nullptr;
    int32_t contextInstanceID = 0;
    ScriptingClassPtr classContext = nullptr;
    bool logException = true;
    ScriptingExceptionPtr exception = nullptr;

protected:
    // Stores and reports the exception the call raised.
    ScriptingObjectPtr Finish(ScriptingObjectPtr result, ScriptingExceptionPtr raised,
                              ScriptingExceptionPtr* outException);
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation() = default;
    explicit ScriptingInvocation(ScriptingMethodPtr method) : ScriptingInvocationNoArgs(method) {}
    ScriptingInvocation(ScriptingObjectPtr target, ScriptingMethodPtr method)
        : ScriptingInvocationNoArgs(target, method)
    {
    }
    // The method by name (any parameter count) in the class found by assembly,
    // namespace and name, or in its bases; null when either is missing.
    ScriptingInvocation(const char* assembly, const char* nameSpace, const char* className, const char* methodName);
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);

    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* outException) override { return Invoke(outException, false); }
    // With convertArguments, value-type arguments given as objects are unboxed.
    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* outException, bool convertArguments);
    // The base check, and the argument count equals the parameter count.
    bool Check() override;
    // Drops surplus trailing arguments when the method has fewer parameters.
    void AdjustArgumentCount();
    // True only without exception and with a returned boxed true.
    bool InvokeBool(ScriptingExceptionPtr* outException);
    // The returned boxed int32, or 0 after an exception.
    int32_t InvokeInt(ScriptingExceptionPtr* outException);

    ScriptingArguments arguments;
};

// Calls a static method with one argument: the wrapper of the engine object.
ScriptingObjectPtr InvokeStaticWithWrappedObject(ScriptingMethodPtr method, Object* engineObject);

// Threads other than the main thread that run managed code attach first. At most
// four such threads at a time: a fifth gets null and must not run managed code.
// Attaching again on an attached thread only counts; detach undoes one attach.
constexpr int kMaxScriptingAttachedThreads = 4;
ScriptingThreadPtr ScriptingAttachCurrentThread(ScriptingDomainPtr domain);
bool ScriptingDetachCurrentThread();
