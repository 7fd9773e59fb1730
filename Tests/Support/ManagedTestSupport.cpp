/*
 * Runs test code against the managed runtime: on a short-lived attached thread, under repeated
 * collection, or with a managed exception turned into text.
 */
#include "Tests/Support/ManagedTestSupport.h"

#include "External/ManagedRuntime/ClassLibrary.h"

#include "Runtime/Core/Threads/ThreadUtility.h"

#include <thread>

void RunOnAttachedThread(const std::function<void()>& function)
{
    std::thread thread(
        [&]
        {
            ri2var::RuntimeThread* attached = ri2var::ThreadAttach(ri2var::GetRootDomain());
            function();
            ri2var::ThreadDetach(attached);
        });
    thread.join();
}

bool CollectUntil(const std::function<bool()>& predicate)
{
    // Up to 300 rounds with a 10 ms sleep after each failed one: about 3 seconds plus the time
    // spent collecting.
    for (int attempt = 0; attempt < 300; ++attempt)
    {
        ri2var::ClearDeadStack();
        ri2var::GCCollect();
        ri2var::WaitForPendingFinalizers();
        if (predicate())
            return true;
        ThreadSleep(0.01);
    }
    return false;
}

std::string ManagedExceptionOf(const std::function<void()>& function)
{
    try
    {
        function();
    }
    catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
    {
        // Only the managed wrapper is caught; another C++ exception passes through to the caller.
        System::Exception* exception = wrapper.GetException();
        return ri2var::ClassGetFullName(ri2var::ObjectGetClass(exception)) + ": " +
               ri2var::ExceptionGetMessage(exception);
    }
    return "no exception";
}
