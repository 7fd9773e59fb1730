#pragma once

#include "Runtime/Animation/vuzezuz/blob/RelativePointer.h"
#include "Runtime/Animation/vuzezuz/math/Float4.h"
#include "Runtime/Animation/vuzezuz/memory/Allocator.h"

#include <cstdint>

// Typed value tables and value runs: the parameters of a controller and the
// bound values of an animator (positions, rotations and scales of transforms,
// floats, ints) live in a ParameterValueArray that a ParameterTable describes.
namespace vuzezuz
{
enum ParameterType : uint32_t
{
    kParameterFloat = 1,
    kParameterInt = 3,
    kParameterBool = 4,
    kParameterPosition = 6,
    kParameterQuaternion = 7,
    kParameterScale = 8,
    kParameterTrigger = 9, // stored like a bool
};

struct ParameterEntry
{
    uint32_t id = 0;         // hash of the parameter's name
    uint32_t secondWord = 0; // 0 for entries made here
    uint32_t type = 0;       // ParameterType; 0, 2 and 5 take no slot
    uint32_t index = 0;      // slot in the run of its type
};

struct ParameterTable
{
    BlobArray<ParameterEntry> entries;
};

// The six typed runs, in their stored order. The counts are the serialized
// "m_BoolCount", "m_IntCount", ..., "m_ScaleCount".
template <class Bool, class Int, class Float, class Vector> struct ValueRuns
{
    BlobArray<Bool> m_BoolValues;
    BlobArray<Int> m_IntValues;
    BlobArray<Float> m_FloatValues;
    BlobArray<Vector> m_PositionValues;
    BlobArray<Vector> m_QuaternionValues;
    BlobArray<Vector> m_ScaleValues;
};

// Bools (types 4 and 9), ints, floats, positions, quaternions, scales.
struct ParameterValueArray : ValueRuns<uint8_t, int32_t, float, float4>
{
};
// One byte (0 or 1) per value. Masks go with bound values, which hold no bools:
// their bool run is always empty.
struct ValueMask : ValueRuns<uint8_t, uint8_t, uint8_t, uint8_t>
{
};
// One weight per value; the bool run is likewise empty.
struct ValueWeights : ValueRuns<float, float, float, float>
{
};

// ---- Tables ----
ParameterTable* CreateParameterTable(uint32_t type, uint32_t count, memory::Allocator& allocator);
// count entries: ID 0, the type, index = position; 0 entries leave a null array.
void FillParameterTable(ParameterTable& table, uint32_t type, uint32_t count, memory::Allocator& allocator);
ParameterTable* CopyParameterTable(const ParameterTable& table, uint32_t count, memory::Allocator& allocator);
void DestroyParameterTable(ParameterTable* table, memory::Allocator& allocator);
// The position of the first entry with the ID; -1 when absent, or for a null or
// empty table.
int32_t FindParameterIndex(const ParameterTable* table, uint32_t id);

// ---- Value arrays ----
// Runs sized from the table's entries (a null table gives empty runs), holding
// the initial values: false, 0, 0, (0, 0, 0, 0), (0, 0, 0, 1), (1, 1, 1, 1).
ParameterValueArray* CreateParameterValueArray(const ParameterTable* table, memory::Allocator& allocator);
void DestroyParameterValueArray(ParameterValueArray* values, memory::Allocator& allocator);
// Per run, the first min(source count, destination count) values.
void CopyParameterValues(const ParameterValueArray& source, ParameterValueArray& destination);
// map has one entry per destination entry (source entry or -1).
void CopyValuesByDestinationMap(const ParameterTable& sourceTable, const ParameterValueArray& source,
                                const ParameterTable& destinationTable, ParameterValueArray& destination,
                                const int32_t* map);
// map has one entry per source entry (destination entry or -1).
void CopyValuesBySourceMap(const ParameterTable& sourceTable, const ParameterValueArray& source,
                           const ParameterTable& destinationTable, ParameterValueArray& destination,
                           const int32_t* map);
// Masked ints, floats, positions, quaternions and scales; bools are not copied.
void CopyMaskedValues(const ParameterValueArray& source, ParameterValueArray& destination, const ValueMask& mask);

// ---- Masks and weights ----
ValueMask* CreateValueMask(const ParameterTable* table, memory::Allocator& allocator);
void DestroyValueMask(ValueMask* mask, memory::Allocator& allocator);
void SetValueMask(ValueMask& mask, uint8_t value);
void ClearValueMask(ValueMask& mask);
void CopyValueMask(ValueMask& destination, const ValueMask& source);
void AndValueMask(ValueMask& destination, const ValueMask& source);
void InvertValueMask(ValueMask& mask);
ValueWeights* CreateValueWeights(const ParameterTable* table, memory::Allocator& allocator);
void DestroyValueWeights(ValueWeights* weights, memory::Allocator& allocator);
void FillValueWeights(ValueWeights& weights, float value);
} // namespace vuzezuz
