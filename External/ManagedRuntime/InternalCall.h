#pragma once

// Internal calls: how managed code calls the engine. Each call is declared once, as
// a constant that carries the full managed signature and the managed C++ type of
// the call; the managed forwarder calls it and the engine registers its
// implementation against it (Runtime/Mono/ScriptingInternalCalls.h), which fails
// to compile when the implementation's type does not match:
//
//     namespace RovedEngine::ObjectCalls
//     {
//     inline constexpr ri2var::InternalCall<"RovedEngine.Object::get_name()", System::String*(Object*)> get_name;
//     }
//     System::String* RovedEngine::Object::get_name() { return ObjectCalls::get_name(this); }
//
// The first call resolves the implementation the engine registered (by the full
// signature, then by the text before '('), keeps it in a cell of its own, and
// every later call costs one load, one compare and the call. An unregistered
// implementation raises MissingMethodException with the signature, on the first
// call and on every call after it. Every call that compiled code makes through a
// declaration is listed at start-up (InternalCallsInUse), so a test can check
// that the engine registers each of them.

#include "External/ManagedRuntime/ManagedObject.h"
#include "External/ManagedRuntime/Runtime.h"

#include <atomic>
#include <cstddef>
#include <vector>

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

// Adds a signature to the list of calls in use; always true (it initialises a flag).
bool ListInternalCallInUse(const char* signature);
// The full signatures of every call that code linked into this program makes.
std::vector<const char*> InternalCallsInUse();

// The one static cell per wrapper that holds its resolved implementation: empty
// until the first successful resolution, never reset by the runtime afterwards.
template <typename Function> using InternalCallCell = std::atomic<Function>;

template <SignatureText Signature, typename ManagedFunction> struct InternalCall;

template <SignatureText Signature, typename R, typename... A> struct InternalCall<Signature, R(A...)>
{
    using ManagedSignature = R(A...);
    using Function = R (*)(A...);

    static constexpr const char* Text() { return Signature.text; }

    [[gnu::always_inline]] R operator()(A... arguments) const { return Get()(arguments...); }

    [[gnu::always_inline]] static Function Get()
    {
        (void)&s_InUse;
        Function function = cell.load(std::memory_order_relaxed);
        if (function == nullptr) [[unlikely]]
            function = Resolve();
        return function;
    }

    // The resolved implementation; written once, by whichever thread resolves first
    // (a test that runs twice clears it to start unresolved).
    static inline InternalCallCell<Function> cell{nullptr};

private:
    [[gnu::noinline, gnu::cold]] static Function Resolve()
    {
        auto function = reinterpret_cast<Function>(const_cast<void*>(ResolveInternalCall(Signature.text)));
        cell.store(function, std::memory_order_relaxed);
        return function;
    }

    static inline const bool s_InUse = ListInternalCallInUse(Signature.text);
};

} // namespace ri2var
