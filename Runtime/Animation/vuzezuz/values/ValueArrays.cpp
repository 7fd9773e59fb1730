/*
 * Creates, copies and combines the storage for animated values: tables that describe parameters,
 * arrays holding their values in one run per type, and masks and weights with one element per
 * value. A table comes first, since counting its entries by type sizes the runs of the other
 * records. Each of those records shares a single allocation with its runs, while a table keeps its
 * entries in a separate one. An entry's type and index lead from the table to an element of a run,
 * which is how values are copied between differently laid out tables. Copies are limited to what
 * both sides hold, so arrays of different sizes can be combined.
 */
#include "Runtime/Animation/vuzezuz/values/ValueArrays.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vuzezuz
{
namespace
{
struct TableValueCounts
{
    uint32_t bools = 0, ints = 0, floats = 0, positions = 0, quaternions = 0, scales = 0;
};

// A null table counts as empty, which makes the create functions return a record with empty runs.
// Triggers are counted with the bools because they share that run, and an entry of an unknown type
// gets no storage.
TableValueCounts CountTableValues(const ParameterTable* table)
{
    TableValueCounts counts;
    if (table == nullptr)
        return counts;
    for (const ParameterEntry& entry : table->entries)
    {
        switch (entry.type)
        {
            case kParameterBool:
            case kParameterTrigger: ++counts.bools; break;
            case kParameterInt: ++counts.ints; break;
            case kParameterFloat: ++counts.floats; break;
            case kParameterPosition: ++counts.positions; break;
            case kParameterQuaternion: ++counts.quaternions; break;
            case kParameterScale: ++counts.scales; break;
            default: break;
        }
    }
    return counts;
}

// The record and its runs in one block, the record first, each run at 16 bytes:
// every evaluation reads a record with its runs, and apart they were that many
// more scattered cache lines in each frame of each instance. Freed as the record.
template <class Runs> class RunBlock
{
public:
    // The probe's contents are never read; its members only tell RunBytes the element type of each
    // run. The sum must match what Create lays out, rounding included, or the last runs would pass
    // the end of the block.
    RunBlock(const TableValueCounts& counts, const Runs& probe)
        : m_Counts(counts),
          m_Bytes(RoundUp(sizeof(Runs)) + RunBytes(probe.m_BoolValues, counts.bools) +
                  RunBytes(probe.m_IntValues, counts.ints) + RunBytes(probe.m_FloatValues, counts.floats) +
                  RunBytes(probe.m_PositionValues, counts.positions) +
                  RunBytes(probe.m_QuaternionValues, counts.quaternions) + RunBytes(probe.m_ScaleValues, counts.scales))
    {
    }

    // Runs of the counts, every element of a run at its initial value.
    template <class B, class I, class F, class V>
    Runs* Create(memory::Allocator& allocator, const B& bools, const I& ints, const F& floats, const V& positions,
                 const V& quaternions, const V& scales) const
    {
        auto* block = static_cast<uint8_t*>(allocator.Allocate(m_Bytes, kRunAlignment));
        // Clears the gaps between runs too, so the block has no indeterminate bytes. It has to
        // precede the placement new, which sets the record's own defaults.
        std::memset(block, 0, m_Bytes);
        // The record sits at the start of the block, so its address is also the one to deallocate.
        Runs* runs = new (block) Runs();
        // The first run starts behind the rounded record. From here on Place moves the offset
        // along, so the runs follow each other in the order of the calls.
        uint64_t offset = RoundUp(sizeof(Runs));
        Place(runs->m_BoolValues, m_Counts.bools, bools, block, offset);
        Place(runs->m_IntValues, m_Counts.ints, ints, block, offset);
        Place(runs->m_FloatValues, m_Counts.floats, floats, block, offset);
        Place(runs->m_PositionValues, m_Counts.positions, positions, block, offset);
        Place(runs->m_QuaternionValues, m_Counts.quaternions, quaternions, block, offset);
        Place(runs->m_ScaleValues, m_Counts.scales, scales, block, offset);
        return runs;
    }

private:
    static constexpr uint64_t kRunAlignment = 16;
    // Rounds up to a multiple of 16: 20 bytes, five floats, become (20 + 15) / 16 * 16 = 32, while
    // 32 stays 32.
    static uint64_t RoundUp(uint64_t bytes) { return (bytes + kRunAlignment - 1) / kRunAlignment * kRunAlignment; }
    template <class T> static uint64_t RunBytes(const BlobArray<T>&, uint32_t count)
    {
        // Widened before the multiplication, so a large count can't overflow 32 bits.
        return RoundUp(uint64_t(count) * sizeof(T));
    }
    template <class T>
    static void Place(BlobArray<T>& run, uint32_t count, const T& initial, uint8_t* block, uint64_t& offset)
    {
        run.count = count;
        // An empty run takes no space and keeps the data member its constructor gave it.
        if (count == 0)
            return;
        T* elements = reinterpret_cast<T*>(block + offset);
        std::fill(elements, elements + count, initial);
        run.data = elements;
        offset += RunBytes(run, count);
    }

    TableValueCounts m_Counts;
    uint64_t m_Bytes;
};

// One deallocation releases the record and its runs together; pointers into the runs end with it.
// Null is accepted.
template <class Runs> void DestroyValueRuns(Runs* runs, memory::Allocator& allocator)
{
    if (runs != nullptr)
        allocator.Deallocate(runs);
}

// Runs of one element per int, float, position, quaternion and scale, all zero.
template <class Runs, class T> Runs* CreatePerValueRuns(const ParameterTable* table, memory::Allocator& allocator)
{
    TableValueCounts counts = CountTableValues(table);
    // Masks and weights do not cover bools. The record type still needs an m_BoolValues member,
    // because RunBlock names it, but that run stays empty.
    counts.bools = 0;
    const Runs probe;
    const T zero = T();
    return RunBlock<Runs>(counts, probe).Create(allocator, zero, zero, zero, zero, zero, zero);
}

// Visits the runs that masks and weights use and leaves out the bools. The operation is called
// with each run in turn, so it must accept all their element types.
template <class Runs, class Operation> void ForEachPerValueRun(Runs& runs, Operation operation)
{
    operation(runs.m_IntValues);
    operation(runs.m_FloatValues);
    operation(runs.m_PositionValues);
    operation(runs.m_QuaternionValues);
    operation(runs.m_ScaleValues);
}

template <class T> void CopyValueRun(const BlobArray<T>& source, BlobArray<T>& destination)
{
    // The shorter run decides: copying 5 elements into a run of 3 writes 3, and copying 3 into 5
    // leaves the last two as they were.
    std::copy_n(source.begin(), std::min(source.count, destination.count), destination.begin());
}

template <class T> void CopyMaskedRun(const BlobArray<T>& source, BlobArray<T>& destination, const BlobArray<uint8_t>& mask)
{
    const uint32_t count = std::min({source.count, destination.count, mask.count});
    for (uint32_t i = 0; i < count; ++i)
    {
        // Any nonzero mark selects the element, unlike ReadClipBoundaryValues, which asks for
        // exactly 1.
        if (mask[i] != 0)
            destination[i] = source[i];
    }
}

// Both indices are checked against their runs, since they come from table entries that may not fit
// the arrays passed with them. CopyEntryValue ignores the result, so such an entry is simply
// skipped.
template <class T> bool CopyRunElement(const BlobArray<T>& source, uint32_t from, BlobArray<T>& destination, uint32_t to)
{
    if (from >= source.count || to >= destination.count)
        return false;
    destination[to] = source[from];
    return true;
}

// Copies the value of one entry into another of the same type.
void CopyEntryValue(const ParameterEntry& from, const ParameterValueArray& source, const ParameterEntry& to,
                    ParameterValueArray& destination)
{
    // Types must match exactly: a bool is not copied to a trigger although both live in the bool
    // run.
    if (from.type != to.type)
        return;
    switch (from.type)
    {
        case kParameterBool:
        case kParameterTrigger: CopyRunElement(source.m_BoolValues, from.index, destination.m_BoolValues, to.index); break;
        case kParameterInt: CopyRunElement(source.m_IntValues, from.index, destination.m_IntValues, to.index); break;
        case kParameterFloat: CopyRunElement(source.m_FloatValues, from.index, destination.m_FloatValues, to.index); break;
        case kParameterPosition:
            CopyRunElement(source.m_PositionValues, from.index, destination.m_PositionValues, to.index);
            break;
        case kParameterQuaternion:
            CopyRunElement(source.m_QuaternionValues, from.index, destination.m_QuaternionValues, to.index);
            break;
        case kParameterScale: CopyRunElement(source.m_ScaleValues, from.index, destination.m_ScaleValues, to.index); break;
        default: break;
    }
}
// The map has one entry per source entry (bySource) or per destination entry,
// naming the entry of the other table, or -1.
void CopyMappedValues(const ParameterTable& sourceTable, const ParameterValueArray& source,
                      const ParameterTable& destinationTable, ParameterValueArray& destination, const int32_t* map,
                      bool bySource)
{
    // With the map {2, -1, 0} by source, source entry 0 goes to destination entry 2, entry 1 is
    // skipped and entry 2 goes to 0. Read by destination, the same map fills destination 0 from
    // source 2 and destination 2 from source 0, and leaves 1 as it was. By source, several entries
    // may name one destination, and the last one wins.
    const uint32_t count = bySource ? sourceTable.entries.count : destinationTable.entries.count;
    const uint32_t otherCount = bySource ? destinationTable.entries.count : sourceTable.entries.count;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The sign is tested before the cast, which would turn -1 into a huge unsigned number.
        if (map[i] < 0 || uint32_t(map[i]) >= otherCount)
            continue;
        const uint32_t other = uint32_t(map[i]);
        const uint32_t from = bySource ? i : other;
        const uint32_t to = bySource ? other : i;
        CopyEntryValue(sourceTable.entries[from], source, destinationTable.entries[to], destination);
    }
}
} // namespace

// ---- Tables ----
ParameterTable* CreateParameterTable(uint32_t type, uint32_t count, memory::Allocator& allocator)
{
    ParameterTable* table = memory::NewRecord<ParameterTable>(allocator);
    FillParameterTable(*table, type, count, allocator);
    return table;
}

// The entries pointer is replaced without freeing an earlier array, so the table should arrive
// without one.
void FillParameterTable(ParameterTable& table, uint32_t type, uint32_t count, memory::Allocator& allocator)
{
    table.entries.count = count;
    table.entries.data = memory::NewArray<ParameterEntry>(allocator, count);
    // With all entries of one type, entry i owns element i of that type's run. A builder that
    // mixes types must renumber index so that it counts within each type.
    for (uint32_t i = 0; i < count; ++i)
        table.entries[i] = ParameterEntry{0, 0, type, i};
}

// Copies a prefix of the entries: asking for 10 of 6 gives 6. The copy has its own entry array and
// is released with DestroyParameterTable.
ParameterTable* CopyParameterTable(const ParameterTable& table, uint32_t count, memory::Allocator& allocator)
{
    count = std::min(count, table.entries.count);
    ParameterTable* copy = memory::NewRecord<ParameterTable>(allocator);
    copy->entries.count = count;
    copy->entries.data = memory::NewArray<ParameterEntry>(allocator, count);
    std::copy_n(table.entries.begin(), count, copy->entries.begin());
    return copy;
}

void DestroyParameterTable(ParameterTable* table, memory::Allocator& allocator)
{
    if (table == nullptr)
        return;
    // The entries go first, because their address is read from the record freed next.
    allocator.Deallocate(table->entries.begin());
    allocator.Deallocate(table);
}

// A linear scan in which the first of several equal IDs wins. The result is the position in the
// table; to reach the value, use that entry's type and index.
int32_t FindParameterIndex(const ParameterTable* table, uint32_t id)
{
    if (table == nullptr)
        return -1;
    for (uint32_t i = 0; i < table->entries.count; ++i)
    {
        if (table->entries[i].id == id)
            return int32_t(i);
    }
    return -1;
}

// ---- Value arrays ----
ParameterValueArray* CreateParameterValueArray(const ParameterTable* table, memory::Allocator& allocator)
{
    // Fresh values are neutral: zero positions, identity rotations and unit scales, so a value
    // that nothing writes still forms a valid transform.
    const ParameterValueArray probe;
    return RunBlock<ParameterValueArray>(CountTableValues(table), probe)
        .Create(allocator, uint8_t(0), int32_t(0), 0.0f, float4{0, 0, 0, 0}, float4{0, 0, 0, 1}, float4{1, 1, 1, 1});
}

void DestroyParameterValueArray(ParameterValueArray* values, memory::Allocator& allocator)
{
    DestroyValueRuns(values, allocator);
}

// Copies by run position and consults no table, so it suits arrays created from the same table;
// for different layouts use the map functions below.
void CopyParameterValues(const ParameterValueArray& source, ParameterValueArray& destination)
{
    CopyValueRun(source.m_BoolValues, destination.m_BoolValues);
    CopyValueRun(source.m_IntValues, destination.m_IntValues);
    CopyValueRun(source.m_FloatValues, destination.m_FloatValues);
    CopyValueRun(source.m_PositionValues, destination.m_PositionValues);
    CopyValueRun(source.m_QuaternionValues, destination.m_QuaternionValues);
    CopyValueRun(source.m_ScaleValues, destination.m_ScaleValues);
}

// The map has one entry per destination entry, so a source entry may feed several destinations.
void CopyValuesByDestinationMap(const ParameterTable& sourceTable, const ParameterValueArray& source,
                                const ParameterTable& destinationTable, ParameterValueArray& destination,
                                const int32_t* map)
{
    CopyMappedValues(sourceTable, source, destinationTable, destination, map, false);
}

// The map has one entry per source entry, so each source entry reaches at most one destination.
void CopyValuesBySourceMap(const ParameterTable& sourceTable, const ParameterValueArray& source,
                           const ParameterTable& destinationTable, ParameterValueArray& destination,
                           const int32_t* map)
{
    CopyMappedValues(sourceTable, source, destinationTable, destination, map, true);
}

// Bools are never copied here, since a mask holds no marks for them.
void CopyMaskedValues(const ParameterValueArray& source, ParameterValueArray& destination, const ValueMask& mask)
{
    CopyMaskedRun(source.m_PositionValues, destination.m_PositionValues, mask.m_PositionValues);
    CopyMaskedRun(source.m_QuaternionValues, destination.m_QuaternionValues, mask.m_QuaternionValues);
    CopyMaskedRun(source.m_ScaleValues, destination.m_ScaleValues, mask.m_ScaleValues);
    CopyMaskedRun(source.m_FloatValues, destination.m_FloatValues, mask.m_FloatValues);
    CopyMaskedRun(source.m_IntValues, destination.m_IntValues, mask.m_IntValues);
}

// ---- Masks and weights ----
ValueMask* CreateValueMask(const ParameterTable* table, memory::Allocator& allocator)
{
    // All marks start at 0, so nothing is selected until something sets them.
    return CreatePerValueRuns<ValueMask, uint8_t>(table, allocator);
}

void DestroyValueMask(ValueMask* mask, memory::Allocator& allocator)
{
    DestroyValueRuns(mask, allocator);
}

void SetValueMask(ValueMask& mask, uint8_t value)
{
    ForEachPerValueRun(mask, [value](BlobArray<uint8_t>& run) { std::fill(run.begin(), run.end(), value); });
}

void ClearValueMask(ValueMask& mask)
{
    SetValueMask(mask, 0);
}

// The destination comes first here, the reverse of CopyParameterValues.
void CopyValueMask(ValueMask& destination, const ValueMask& source)
{
    CopyValueRun(source.m_IntValues, destination.m_IntValues);
    CopyValueRun(source.m_FloatValues, destination.m_FloatValues);
    CopyValueRun(source.m_PositionValues, destination.m_PositionValues);
    CopyValueRun(source.m_QuaternionValues, destination.m_QuaternionValues);
    CopyValueRun(source.m_ScaleValues, destination.m_ScaleValues);
}

// The AND is bitwise and so works as a logical one for marks of 0 and 1; marks 1 and 2 would
// combine to 0. Where the source is shorter, the remaining destination marks stay unchanged.
void AndValueMask(ValueMask& destination, const ValueMask& source)
{
    const auto andRun = [](BlobArray<uint8_t>& into, const BlobArray<uint8_t>& from)
    {
        const uint32_t count = std::min(into.count, from.count);
        for (uint32_t i = 0; i < count; ++i)
            into[i] = uint8_t(into[i] & from[i]);
    };
    andRun(destination.m_IntValues, source.m_IntValues);
    andRun(destination.m_FloatValues, source.m_FloatValues);
    andRun(destination.m_PositionValues, source.m_PositionValues);
    andRun(destination.m_QuaternionValues, source.m_QuaternionValues);
    andRun(destination.m_ScaleValues, source.m_ScaleValues);
}

// Meant for marks of 0 and 1, which it swaps; a 2 would become 255, which still counts as set in
// CopyMaskedValues.
void InvertValueMask(ValueMask& mask)
{
    ForEachPerValueRun(mask,
                       [](BlobArray<uint8_t>& run)
                       {
                           for (uint8_t& entry : run)
                               entry = uint8_t(1 - entry);
                       });
}

ValueWeights* CreateValueWeights(const ParameterTable* table, memory::Allocator& allocator)
{
    // Weights start at 0; FillValueWeights gives them another common value.
    return CreatePerValueRuns<ValueWeights, float>(table, allocator);
}

void DestroyValueWeights(ValueWeights* weights, memory::Allocator& allocator)
{
    DestroyValueRuns(weights, allocator);
}

void FillValueWeights(ValueWeights& weights, float value)
{
    ForEachPerValueRun(weights, [value](BlobArray<float>& run) { std::fill(run.begin(), run.end(), value); });
}
} // namespace vuzezuz
