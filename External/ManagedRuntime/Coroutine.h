#pragma once

// Managed iterators written as C++20 coroutines. A method returning
// ri2var::Coroutine is seen by managed code and the engine as a method returning
// System.Collections.IEnumerator: the body runs up to its first co_yield on the
// first MoveNext, each co_yield makes the yielded value Current, and the end of the
// body ends the enumeration. An exception leaving the body leaves MoveNext.
//
//     ri2var::Coroutine Fader::FadeOut(float seconds)
//     {
//         for (float t = 0; t < seconds; t += Time::get_deltaTime())
//             co_yield nullptr;                           // wait one frame
//         co_yield ri2var::New<WaitForSeconds>(0.5f);     // any managed object
//     }
//
// The frame lives on the collected heap, so its managed locals are seen by the
// collector; it is released when the enumeration ends or is disposed. Each step
// runs in the managed frame of the method that made the coroutine (the innermost
// dispatched one then), so that what a step logs names where it came from. A frame
// dropped unfinished is collected without running the destructors of its locals:
// keep managed values (not C++ resources) in coroutine locals.

#include "External/ManagedRuntime/ClassLibrary.h"

#include <coroutine>
#include <exception>

namespace ri2var
{
struct CoroutineEnumerator : System::Object
{
    enum State : int32_t
    {
        kRunning = 0,
        kFinished = 1,
    };

    void* m_Frame;
    System::Object* m_Current;
    int32_t m_State;
    // The runtime's const Method* of the method that made it; null when none ran.
    void* m_Origin;

    bool MoveNext();
    System::Object* get_Current() { return m_Current; }
    void Reset();
    void Dispose();

    static void Describe(ClassBuilder<CoroutineEnumerator>& c);
};

class Coroutine
{
public:
    using ManagedType = System::Collections::IEnumerator;

    struct promise_type
    {
        CoroutineEnumerator* enumerator = nullptr;
        std::exception_ptr exception;

        static void* operator new(size_t size) { return AllocateScanned(size); }
        static void operator delete(void* frame) noexcept { FreeScanned(frame); }

        Coroutine get_return_object()
        {
            enumerator = New<CoroutineEnumerator>();
            enumerator->m_Frame = std::coroutine_handle<promise_type>::from_promise(*this).address();
            enumerator->m_Origin = const_cast<Method*>(FrameMethod(0));
            return Coroutine(enumerator);
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }

        std::suspend_always yield_value(std::nullptr_t) noexcept
        {
            enumerator->m_Current = nullptr;
            return {};
        }
        template <typename T>
        requires ManagedReferenceType<T> std::suspend_always yield_value(T* value)
        noexcept
        {
            enumerator->m_Current = reinterpret_cast<System::Object*>(value);
            return {};
        }
        // Values are boxed (an int 0 is the boxed integer 0).
        template <typename T>
        requires(!std::is_pointer_v<T>) std::suspend_always yield_value(const T& value)
        {
            enumerator->m_Current = Box(value);
            return {};
        }
    };

    explicit Coroutine(CoroutineEnumerator* enumerator) : m_Enumerator(enumerator) {}

    System::Object* ToManaged() const { return m_Enumerator; }
    System::Collections::IEnumerator* Get() const
    {
        return reinterpret_cast<System::Collections::IEnumerator*>(m_Enumerator);
    }
    operator System::Collections::IEnumerator*() const { return Get(); }

private:
    CoroutineEnumerator* m_Enumerator;
};
} // namespace ri2var
