/*
 * Runs managed methods for engine code and turns a managed exception into a stored value plus a
 * null result. Both Invoke forms start the call through the scripting API and pass the outcome to
 * Finish, which stores and logs the exception; the checked, bool, int and static helpers all go
 * through Invoke. Results come back boxed, so InvokeBool and InvokeInt unbox them. The second half
 * counts attachments per thread in one mutex-guarded table, so nested attach and detach pairs on a
 * thread attach it to the runtime just once.
 */
#include "Runtime/Mono/ScriptingInvocation.h"

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <cstring>

// ---- Invocation -----------------------------------------------------------------------

ScriptingObjectPtr ScriptingInvocationNoArgs::Finish(ScriptingObjectPtr result, ScriptingExceptionPtr raised,
                                                     ScriptingExceptionPtr* outException)
{
    if (outException != nullptr)
        *outException = raised;
    // Written on success too, so an invocation used again does not keep the exception of an
    // earlier call.
    exception = raised;
    if (raised == nullptr)
        return result;
    if (logException)
        LogScriptingException(raised, contextInstanceID);
    return nullptr;
}

ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke(ScriptingExceptionPtr* outException)
{
    if (outException != nullptr)
        *outException = nullptr;
    ScriptingExceptionPtr raised = nullptr;
    ScriptingObjectPtr result = ScriptingMethodInvokeNoArgs(method, target, &raised);
    return Finish(result, raised, outException);
}

// Has no arguments to compare, so it passes; CheckAndInvoke calls it virtually and so reaches the
// argument-count test of ScriptingInvocation.
bool ScriptingInvocationNoArgs::Check()
{
    return true;
}

ScriptingObjectPtr ScriptingInvocationNoArgs::CheckAndInvoke()
{
    if (!Check())
        return nullptr;
    // Needs no initial value, because Invoke writes through the pointer before it runs the method.
    // The exception can still be read from the member afterwards.
    ScriptingExceptionPtr dropped;
    return Invoke(&dropped);
}

ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeUnchecked()
{
    ScriptingExceptionPtr dropped;
    return Invoke(&dropped);
}

ScriptingInvocation::ScriptingInvocation(const char* assembly, const char* nameSpace, const char* className,
                                         const char* methodName)
    : ScriptingInvocationNoArgs(FindMethodInAssembly(assembly, nameSpace, className, methodName))
{
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
    : ScriptingInvocationNoArgs(FindMethodByName(klass, methodName))
{
}

ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr* outException, bool convertArguments)
{
    if (outException != nullptr)
        *outException = nullptr;
    ScriptingExceptionPtr raised = nullptr;
    ScriptingObjectPtr result = ScriptingMethodInvoke(method, target, arguments, &raised, convertArguments);
    return Finish(result, raised, outException);
}

bool ScriptingInvocation::Check()
{
    return ScriptingInvocationNoArgs::Check() && arguments.ParameterCountMatches(method);
}

void ScriptingInvocation::AdjustArgumentCount()
{
    arguments.TrackMinParameterCount(method);
}

bool ScriptingInvocation::InvokeBool(ScriptingExceptionPtr* outException)
{
    // A local receives the exception, so it decides the result even when the caller passes null
    // for outException.
    ScriptingExceptionPtr raised = nullptr;
    ScriptingObjectPtr result = Invoke(&raised, false);
    if (outException != nullptr)
        *outException = raised;
    // The order matters: the result is unboxed only once it is known to exist. An exception, a
    // null result and a boxed false all give false.
    return raised == nullptr && result != nullptr && *static_cast<bool*>(ScriptingValueUnbox(result));
}

int32_t ScriptingInvocation::InvokeInt(ScriptingExceptionPtr* outException)
{
    ScriptingExceptionPtr raised = nullptr;
    ScriptingObjectPtr result = Invoke(&raised, false);
    if (outException != nullptr)
        *outException = raised;
    if (raised != nullptr || result == nullptr)
        return 0;
    // Exactly four bytes are copied out of the box, so the method must return an int32 or an
    // enumeration of that size.
    int32_t value;
    std::memcpy(&value, ScriptingValueUnbox(result), sizeof value);
    return value;
}

ScriptingObjectPtr InvokeStaticWithWrappedObject(ScriptingMethodPtr method, Object* engineObject)
{
    // The target stays null, as the method is static. A raised exception is logged under the
    // default settings, and the caller sees only null.
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(GetOrCreateScriptingWrapper(engineObject));
    ScriptingExceptionPtr exception;
    return invocation.Invoke(&exception, false);
}

// ---- Attached threads -----------------------------------------------------------------

namespace
{
struct AttachedThreadEntry
{
    ThreadID thread;
    bool taken;
    ScriptingThreadPtr runtimeThread;
    // Attaches not yet undone by this thread; at least 1 while the entry is taken.
    int32_t count;
};

struct AttachedThreadRegistry
{
    Mutex mutex;
    AttachedThreadEntry entries[kMaxScriptingAttachedThreads] = {};
};

AttachedThreadRegistry& Registry()
{
    // Allocated once and never deleted, so a thread that detaches while static destructors run
    // still finds a live mutex and table.
    static AttachedThreadRegistry* registry = new AttachedThreadRegistry;
    return *registry;
}
} // namespace

ScriptingThreadPtr ScriptingAttachCurrentThread(ScriptingDomainPtr domain)
{
    AttachedThreadRegistry& registry = Registry();
    MutexLock lock(registry.mutex);
    const ThreadID self = CurrentThreadID();
    // The caller's own entry wherever it is, before any free one: an entry freed
    // before the caller's must not give the caller a second entry, whose
    // detach would end the runtime thread while the first still counts.
    for (AttachedThreadEntry& entry : registry.entries)
    {
        if (entry.taken && pthread_equal(entry.thread, self))
        {
            ++entry.count;
            return entry.runtimeThread;
        }
    }
    for (AttachedThreadEntry& entry : registry.entries)
    {
        if (!entry.taken)
        {
            entry.taken = true;
            entry.thread = self;
            entry.runtimeThread = ScriptingThreadAttach(domain);
            entry.count = 1;
            return entry.runtimeThread;
        }
    }
    // All entries belong to other threads. Nothing was counted, so a detach by this thread would
    // return false.
    return nullptr;
}

bool ScriptingDetachCurrentThread()
{
    AttachedThreadRegistry& registry = Registry();
    MutexLock lock(registry.mutex);
    const ThreadID self = CurrentThreadID();
    for (AttachedThreadEntry& entry : registry.entries)
    {
        if (!entry.taken || !pthread_equal(entry.thread, self))
            continue;
        // After two attaches the count is 2: the first detach leaves 1 and the runtime thread
        // stays, the second reaches 0 and ends it.
        if (--entry.count == 0)
        {
            ScriptingThreadDetach(entry.runtimeThread);
            // Resetting clears taken, which lets another thread claim the entry.
            entry = AttachedThreadEntry{};
        }
        return true;
    }
    return false;
}
