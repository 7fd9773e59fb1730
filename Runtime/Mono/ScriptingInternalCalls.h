#pragma once

// Registering the engine's implementations of the internal calls that managed code
// declares (External/ManagedRuntime/InternalCall.h):
//
//     RegisterInternalCall(RovedEngine::ObjectCalls::get_name, &Object_get_name);
//
// registers Object_get_name under the call's name (the signature's text before
// '(') and fails to compile when its type does not match the declaration. A
// managed type and the engine's type count as the same when they are the same
// type or when the pointers are the same underneath:
// - a managed class pointer and ScriptingObjectPtr; System::String* and
//   ScriptingStringPtr; a managed array and ScriptingArrayPtr;
// - a managed enumeration and its underlying integer;
// - a pointer to a managed value type and a pointer to an engine value type
//   declared to have its layout (kSameLayout; const on the engine side is fine).

#include "External/ManagedRuntime/InternalCall.h"
#include "Runtime/Mono/ScriptingApi.h"

#include <type_traits>

// Specialised to true, next to a static_assert of sizes and offsets, for each pair
// of a managed value type and an engine value type that share their layout.
template <typename Managed, typename Engine> inline constexpr bool kSameLayout = false;

namespace scripting_internal
{
template <typename M> inline constexpr bool kIsManagedReference = false;
template <typename M> inline constexpr bool kIsManagedReference<M*> = std::is_base_of_v<System::Object, M>;

template <typename M, typename E> constexpr bool SameAtTheBoundary()
{
    if constexpr (std::is_same_v<M, E>)
        return true;
    else if constexpr (kIsManagedReference<M>)
    {
        using Class = std::remove_pointer_t<M>;
        if constexpr (std::is_same_v<E, ScriptingObjectPtr>)
            return true;
        else if constexpr (std::is_same_v<E, ScriptingStringPtr>)
            return std::is_same_v<Class, System::String>;
        else if constexpr (std::is_same_v<E, ScriptingArrayPtr>)
            return std::is_base_of_v<System::Array, Class>;
        else
            return false;
    }
    else if constexpr (std::is_enum_v<M>)
        return std::is_same_v<std::underlying_type_t<M>, E>;
    else if constexpr (std::is_pointer_v<M> && std::is_pointer_v<E>)
        return kSameLayout<std::remove_cv_t<std::remove_pointer_t<M>>, std::remove_cv_t<std::remove_pointer_t<E>>>;
    else
        return false;
}

template <typename Managed, typename Engine> struct SignaturesMatch : std::false_type
{
};
template <typename MR, typename... MA, typename ER, typename... EA>
requires(sizeof...(MA) == sizeof...(EA)) struct SignaturesMatch<MR(MA...), ER(EA...)>
    : std::bool_constant<SameAtTheBoundary<MR, ER>() && (SameAtTheBoundary<MA, EA>() && ...)>
{
};

void RegisterDeclaredInternalCall(const char* signature, const void* implementation);
} // namespace scripting_internal

// True when the engine function can implement the declared call.
template <typename Declaration, typename Function>
concept ImplementsInternalCall = std::is_pointer_v<Function> && std::is_function_v<std::remove_pointer_t<Function>> &&
    scripting_internal::SignaturesMatch<typename Declaration::ManagedSignature, std::remove_pointer_t<Function>>::value;

template <typename Declaration, typename Function>
requires ImplementsInternalCall<Declaration, Function>
void RegisterInternalCall(Declaration, Function implementation)
{
    scripting_internal::RegisterDeclaredInternalCall(Declaration::Text(),
                                                     reinterpret_cast<const void*>(implementation));
}
