#pragma once

// Delegates: a target and a method, combined into invocation lists that run in
// the order they were added. A delegate type is a struct derived from
// System::MulticastDelegate with an Invoke of its signature that calls
// ri2var::InvokeDelegate; System::Action and System::Func are the class
// library's. Delegates are made from a described method (CreateDelegate) or
// straight from a C++ member function (MakeDelegate).

#include "External/ManagedRuntime/ClassLibrary.h"

namespace System
{
struct Delegate : Object
{
    Object* m_target;
    ri2var::Method* m_method;
    void* m_thunk;                              // the method's typed entry
    ri2var::Array<Delegate*>* m_invocationList; // null for a single delegate

    Object* get_Target() { return m_target; }
    ri2var::Method* GetMethod() { return m_method; }
    bool Equals(Object* other);
    int32_t GetHashCode();

    // The delegates of the list in call order (one for a single delegate).
    int32_t GetInvocationCount() { return m_invocationList != nullptr ? m_invocationList->get_Length() : 1; }
    Delegate* GetInvocationAt(int32_t index)
    {
        return m_invocationList != nullptr ? m_invocationList->Data()[index] : this;
    }

    // a's list, then b's; null when both are null.
    static Delegate* Combine(Delegate* a, Delegate* b);
    // The source without the last occurrence of value's list; null when nothing is left.
    static Delegate* Remove(Delegate* source, Delegate* value);
    static bool op_Equality(Delegate* a, Delegate* b);
    static bool op_Inequality(Delegate* a, Delegate* b) { return !op_Equality(a, b); }

    static void Describe(ri2var::ClassBuilder<Delegate>& c);
};

struct MulticastDelegate : Delegate
{
    static void Describe(ri2var::ClassBuilder<MulticastDelegate>& c);
};
} // namespace System

namespace ri2var
{
// Calls every delegate of the list in order; returns the last result.
template <typename R, typename... A> R InvokeDelegate(System::Delegate* self, A... arguments)
{
    using Thunk = R (*)(System::Object*, A...);
    if (self == nullptr)
        RaiseNullReference();
    if (self->m_invocationList == nullptr)
        return reinterpret_cast<Thunk>(self->m_thunk)(self->m_target, arguments...);
    const int32_t count = self->m_invocationList->get_Length();
    for (int32_t i = 0; i + 1 < count; ++i)
    {
        System::Delegate* entry = self->m_invocationList->Data()[i];
        reinterpret_cast<Thunk>(entry->m_thunk)(entry->m_target, arguments...);
    }
    System::Delegate* last = self->m_invocationList->Data()[count - 1];
    return reinterpret_cast<Thunk>(last->m_thunk)(last->m_target, arguments...);
}

// A delegate of the class bound to the method (and the target for instance
// methods). Raises ArgumentException when the method's parameters or result do not
// match the delegate's Invoke, or when an instance method has no target.
System::Delegate* DelegateCreate(Class* delegateClass, System::Object* target, const Method* method);

enum class DelegateReferenceParameters
{
    kExact, // every parameter of the method's class is the delegate's
    // A reference parameter of the method may be of any reference class: for a
    // caller that only ever passes arguments of the method's own parameter
    // classes (a stored argument checked against them when it was stored).
    kAny,
};
System::Delegate* DelegateCreate(Class* delegateClass, System::Object* target, const Method* method,
                                 DelegateReferenceParameters rule);

template <typename D> D* CreateDelegate(System::Object* target, const Method* method)
{
    return reinterpret_cast<D*>(DelegateCreate(ClassOf<D>(), target, method));
}

// A delegate of type D calling the C++ function Fn (a member function on target,
// or a static function with target null).
template <typename D, auto Fn> D* MakeDelegate(System::Object* target = nullptr)
{
    using Traits = FunctionTraits<decltype(Fn)>;
    if constexpr (Traits::kIsMember)
    {
        if (target == nullptr)
            Throw<System::ArgumentException>("Delegate to an instance method cannot have null 'this'.");
    }
    D* result = reinterpret_cast<D*>(ObjectNew(ClassOf<D>()));
    result->m_target = Traits::kIsMember ? target : nullptr;
    result->m_method = MethodOf<Fn>();
    result->m_thunk = reinterpret_cast<void*>(&MethodGlue<Fn>::Thunk);
    return result;
}

// Class names by argument count.
inline constexpr const char* kActionNames[] = {"Action", "Action`1", "Action`2", "Action`3", "Action`4"};
inline constexpr const char* kFuncNames[] = {"Func`1", "Func`2", "Func`3", "Func`4", "Func`5"};
} // namespace ri2var

namespace System
{
template <typename... A> struct Action : MulticastDelegate
{
    void Invoke(A... arguments) { ri2var::InvokeDelegate<void, A...>(this, arguments...); }

    static void Describe(ri2var::ClassBuilder<Action>& c)
    {
        c.Name("System", ri2var::kActionNames[sizeof...(A)]).template Parent<MulticastDelegate>().Sealed();
        if constexpr (sizeof...(A) > 0)
            c.template GenericInstance<A...>();
        c.template Method<&Action::Invoke>("Invoke");
    }
};

// Orders two values: below zero when x goes first, zero when equal, above zero when y does.
template <typename T> struct Comparison : MulticastDelegate
{
    int32_t Invoke(T x, T y) { return ri2var::InvokeDelegate<int32_t, T, T>(this, x, y); }

    static void Describe(ri2var::ClassBuilder<Comparison>& c)
    {
        c.Name("System", "Comparison`1")
            .template Parent<MulticastDelegate>()
            .Sealed()
            .template GenericInstance<T>()
            .template Method<&Comparison::Invoke>("Invoke");
    }
};

template <typename R, typename... A> struct Func : MulticastDelegate
{
    R Invoke(A... arguments) { return ri2var::InvokeDelegate<R, A...>(this, arguments...); }

    static void Describe(ri2var::ClassBuilder<Func>& c)
    {
        c.Name("System", ri2var::kFuncNames[sizeof...(A)])
            .template Parent<MulticastDelegate>()
            .Sealed()
            .template GenericInstance<A..., R>()
            .template Method<&Func::Invoke>("Invoke");
    }
};
} // namespace System
