#pragma once

// RovedEngine.NativeRefBase: the base of managed references to records the engine
// owns. Two references are equal when they point at the same record, and one whose
// record is gone (pointer zero) equals null.

#include "External/ManagedRuntime/ClassLibrary.h"

namespace RovedEngine
{
struct NativeRefBase : System::Object
{
    void* nativePtr;

    static bool op_Equality(NativeRefBase* x, NativeRefBase* y);
    static bool op_Inequality(NativeRefBase* x, NativeRefBase* y) { return !op_Equality(x, y); }
    // An object of another type counts as null.
    bool Equals(System::Object* other);
    // The low 32 bits of the pointer.
    int32_t GetHashCode() { return int32_t(uint32_t(reinterpret_cast<uintptr_t>(nativePtr))); }

    static void Describe(ri2var::ClassBuilder<NativeRefBase>& c);
};
} // namespace RovedEngine
