#pragma once

#include <cstdint>

// The runtime's own value names (blend-tree inputs, state-machine values,
// "GravityWeight" at 43, ...), each with its CRC-32 as ID.
namespace vuzezuz
{
constexpr int kBuiltinValueNameCount = 103;
constexpr int kBuiltinValueGravityWeight = 43;

struct BuiltinValueName
{
    uint32_t id;
    const char* name;
};

// Built on the first call (once, also under concurrent first calls), then
// read-only for the life of the process.
const BuiltinValueName* GetBuiltinValueNameTable();
uint32_t GetBuiltinValueNameId(int index);
} // namespace vuzezuz
