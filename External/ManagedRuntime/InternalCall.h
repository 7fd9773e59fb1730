#pragma once

// Internal-call wrappers: how managed code calls the engine. Each wrapper names
// the full managed signature of its call and the C++ type of the native function;
// the first call resolves the implementation the engine registered (by the full
// signature, then by the text before '('), keeps it in a cell of its own, and
// every later call costs one load, one compare and the call:
//
//     System::String* RovedEngine::Object::get_name()
//     {
//         return ICALL("RovedEngine.Object::get_name()", System::String*(Object*))(this);
//     }
//
// An unregistered implementation raises MissingMethodException with the signature,
// on the first call and on every call after it.

#include "External/ManagedRuntime/Runtime.h"

#include <atomic>
#include <cstddef>

namespace ri2var
{
// A string literal usable as a template argument.
template <size_t N> struct SignatureText
{
    char text[N];
    constexpr SignatureText(const char (&literal)[N])
    {
        for (size_t i = 0; i < N; ++i)
            text[i] = literal[i];
    }
};

template <SignatureText Signature, typename Function> struct InternalCall;

template <SignatureText Signature, typename R, typename... A> struct InternalCall<Signature, R(A...)>
{
    using Function = R (*)(A...);

    // The resolved implementation; written once, by whichever thread resolves first.
    static inline std::atomic<Function> cell{nullptr};

    [[gnu::always_inline]] static inline Function Get()
    {
        Function function = cell.load(std::memory_order_relaxed);
        if (function == nullptr) [[unlikely]]
            function = Resolve();
        return function;
    }

    [[gnu::noinline, gnu::cold]] static Function Resolve()
    {
        auto function = reinterpret_cast<Function>(const_cast<void*>(ResolveInternalCall(Signature.text)));
        cell.store(function, std::memory_order_relaxed);
        return function;
    }
};

} // namespace ri2var

// The native function behind a managed signature, ready to call with the arguments.
#define ICALL(signature, functionType) ::ri2var::InternalCall<signature, functionType>::Get()
