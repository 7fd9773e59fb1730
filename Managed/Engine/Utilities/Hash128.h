#pragma once

// RovedEngine.Hash128: four 32-bit words; as bytes, the four words little-endian.
// Its text form is the engine's (32 lowercase hexadecimal digits).

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"

namespace RovedEngine
{
struct Hash128;

namespace Hash128Calls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.Hash128::Internal_Hash128ToString(System.UInt32,System.UInt32,"
                              "System.UInt32,System.UInt32)",
                              System::String*(uint32_t, uint32_t, uint32_t, uint32_t)>
    Internal_Hash128ToString;
inline constexpr InternalCall<"RovedEngine.Hash128::INTERNAL_CALL_Parse(System.String,RovedEngine.Hash128&)",
                              void(System::String*, Hash128*)>
    INTERNAL_CALL_Parse;
} // namespace Hash128Calls

struct Hash128
{
    uint32_t word0;
    uint32_t word1;
    uint32_t word2;
    uint32_t word3;

    void Ctor(uint32_t u0, uint32_t u1, uint32_t u2, uint32_t u3)
    {
        word0 = u0;
        word1 = u1;
        word2 = u2;
        word3 = u3;
    }

    System::String* ToString() { return Internal_Hash128ToString(word0, word1, word2, word3); }
    static System::String* Internal_Hash128ToString(uint32_t d0, uint32_t d1, uint32_t d2, uint32_t d3)
    {
        return Hash128Calls::Internal_Hash128ToString(d0, d1, d2, d3);
    }
    static Hash128 Parse(System::String* text)
    {
        Hash128 result{};
        Hash128Calls::INTERNAL_CALL_Parse(text, &result);
        return result;
    }
    static bool op_Equality(Hash128 x, Hash128 y)
    {
        return x.word0 == y.word0 && x.word1 == y.word1 && x.word2 == y.word2 && x.word3 == y.word3;
    }
    bool Equals(System::Object* other);
    int32_t GetHashCode() { return int32_t(word0 ^ word1 ^ word2 ^ word3); }

    static void Describe(ri2var::ClassBuilder<Hash128>& c);
};
} // namespace RovedEngine
