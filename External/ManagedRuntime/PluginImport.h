#pragma once

// Plug-in imports: how managed code calls a native plug-in's C entry point by its
// name, as a method imported from the app's own binary ("__Internal") would. A
// plug-in in Libraries/ registers each entry point under its exported name when
// the player starts; managed code declares the import once, as a constant that
// carries the name and the C signature:
//
//     inline constexpr ri2var::PluginImport<"NativePickerHide", void()> NativePickerHide;
//     NativePickerHide();
//
// The first call finds the entry point by name and keeps it; a name that no
// plug-in registered raises EntryPointNotFoundException, on that call and every
// later one. Strings cross as UTF-8 C strings that live for the call only.

#include "External/ManagedRuntime/InternalCall.h"

#include <atomic>

namespace ri2var
{
// Registers (or replaces) the entry point of that name. Any thread.
void RegisterPluginEntryPoint(const char* name, const void* function);
// The entry point registered under the name; null when none is.
const void* FindPluginEntryPoint(const char* name);
// Raises EntryPointNotFoundException for the name.
[[noreturn]] void RaiseEntryPointNotFound(const char* name);

template <SignatureText Name, typename Signature> struct PluginImport;

template <SignatureText Name, typename R, typename... A> struct PluginImport<Name, R(A...)>
{
    using Function = R (*)(A...);

    static constexpr const char* EntryPointName() { return Name.text; }

    R operator()(A... arguments) const { return Get()(arguments...); }

    static Function Get()
    {
        Function function = cell.load(std::memory_order_relaxed);
        if (function == nullptr) [[unlikely]]
            function = Resolve();
        return function;
    }

    // The found entry point (a test clears it to find again).
    static inline std::atomic<Function> cell{nullptr};

private:
    [[gnu::noinline, gnu::cold]] static Function Resolve()
    {
        auto function = reinterpret_cast<Function>(const_cast<void*>(FindPluginEntryPoint(Name.text)));
        if (function == nullptr)
            RaiseEntryPointNotFound(Name.text);
        cell.store(function, std::memory_order_relaxed);
        return function;
    }
};
} // namespace ri2var
