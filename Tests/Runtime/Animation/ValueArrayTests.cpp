#include "Runtime/Animation/vuzezuz/values/BuiltinValueNames.h"
#include "Runtime/Animation/vuzezuz/values/ValueBlending.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <iterator>
#include <thread>
#include <vector>

using namespace vuzezuz;

namespace
{
// A table of one value of each bound kind (int, float, position, quaternion,
// scale) and the arrays made for it, freed with it.
struct BoundValues
{
    CountingAllocator allocator;
    ParameterTable* table;
    std::vector<ParameterValueArray*> arrays;
    std::vector<ValueMask*> masks;
    ValueWeights* weights;
    ParameterValueArray* accumulated;
    ValueMask* touched;

    BoundValues()
    {
        table = CreateParameterTable(kParameterInt, 5, allocator);
        const uint32_t types[5] = {kParameterInt, kParameterFloat, kParameterPosition, kParameterQuaternion,
                                   kParameterScale};
        for (uint32_t i = 0; i < 5; ++i)
            table->entries[i] = ParameterEntry{i + 1, 0, types[i], 0};
        weights = CreateValueWeights(table, allocator);
        accumulated = Values(0, 0.0f, {}, {});
        touched = Mask(0);
    }
    ~BoundValues()
    {
        for (ParameterValueArray* values : arrays)
            DestroyParameterValueArray(values, allocator);
        for (ValueMask* mask : masks)
            DestroyValueMask(mask, allocator);
        DestroyValueWeights(weights, allocator);
        DestroyParameterTable(table, allocator);
        EXPECT_EQ(0u, allocator.LiveBlocks());
    }
    ParameterValueArray* Values(int32_t i, float f, float4 p, float4 q)
    {
        ParameterValueArray* values = CreateParameterValueArray(table, allocator);
        values->m_IntValues[0] = i;
        values->m_FloatValues[0] = f;
        values->m_PositionValues[0] = p;
        values->m_QuaternionValues[0] = q;
        arrays.push_back(values);
        return values;
    }
    ValueMask* Mask(uint8_t value)
    {
        ValueMask* mask = CreateValueMask(table, allocator);
        SetValueMask(*mask, value);
        masks.push_back(mask);
        return mask;
    }
    // Into the accumulator (accumulated, weights, touched), under a full mask.
    void Accumulate(const ParameterValueArray& input, float weight)
    {
        AccumulateWeightedValues(*accumulated, *weights, *touched, input, *Mask(1), weight);
    }
};
} // namespace

TEST(ParameterTableTest, LookupFindsTheFirstOfEqualIdsAndNothingInEmptyTables)
{
    CountingAllocator allocator;
    ParameterTable* table = CreateParameterTable(kParameterFloat, 3, allocator);
    table->entries[0].id = 7;
    table->entries[1].id = 9;
    table->entries[2].id = 9;
    EXPECT_EQ(1, FindParameterIndex(table, 9));
    EXPECT_EQ(-1, FindParameterIndex(table, 8));
    EXPECT_EQ(-1, FindParameterIndex(nullptr, 9));
    ParameterTable* empty = CopyParameterTable(*table, 0, allocator);
    EXPECT_TRUE(empty->entries.data.IsNull());
    EXPECT_EQ(-1, FindParameterIndex(empty, 0));
    DestroyParameterTable(empty, allocator);
    DestroyParameterTable(table, allocator);
    EXPECT_EQ(0u, allocator.LiveBlocks());
}

TEST(ParameterTableTest, ValueArraysCountBoolsAndTriggersTogetherAndStartAtRest)
{
    CountingAllocator allocator;
    ParameterTable* table = CreateParameterTable(kParameterBool, 6, allocator);
    const uint32_t types[6] = {kParameterBool, kParameterTrigger, 2, 5, kParameterQuaternion, kParameterScale};
    for (uint32_t i = 0; i < 6; ++i)
        table->entries[i].type = types[i];
    ParameterValueArray* values = CreateParameterValueArray(table, allocator);
    EXPECT_EQ(2u, values->m_BoolValues.count);
    EXPECT_EQ(0u, values->m_IntValues.count) << "codes 2 and 5 take no slot";
    EXPECT_EQ(0u, values->m_FloatValues.count);
    ExpectNear4({0, 0, 0, 1}, values->m_QuaternionValues[0], 0.0f);
    ExpectNear4({1, 1, 1, 1}, values->m_ScaleValues[0], 0.0f);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(values->m_ScaleValues.begin()) % 16);

    ParameterTable* shorter = CopyParameterTable(*table, 1, allocator);
    ParameterValueArray* fewer = CreateParameterValueArray(shorter, allocator);
    values->m_BoolValues[0] = values->m_BoolValues[1] = 1;
    CopyParameterValues(*values, *fewer);
    EXPECT_EQ(1u, fewer->m_BoolValues.count) << "the destination keeps its count";
    EXPECT_EQ(1, fewer->m_BoolValues[0]);
    DestroyParameterValueArray(fewer, allocator);
    DestroyParameterTable(shorter, allocator);
    DestroyParameterValueArray(values, allocator);
    DestroyParameterTable(table, allocator);
    EXPECT_EQ(0u, allocator.LiveBlocks());
}

TEST(ParameterTableTest, AnArrayMasksAndWeightsAreEachOneBlockWhoseRunsDoNotOverlap)
{
    CountingAllocator allocator;
    // Counts that end runs off 16 bytes: 3 bools, 5 ints, 3 floats, 2 of each vector.
    const uint32_t types[] = {kParameterBool,     kParameterTrigger,    kParameterBool,  kParameterInt,
                              kParameterInt,      kParameterInt,        kParameterInt,   kParameterInt,
                              kParameterFloat,    kParameterFloat,      kParameterFloat, kParameterPosition,
                              kParameterPosition, kParameterQuaternion, kParameterQuaternion, kParameterScale,
                              kParameterScale};
    const uint32_t count = uint32_t(std::size(types));
    ParameterTable* table = CreateParameterTable(kParameterBool, count, allocator);
    for (uint32_t i = 0; i < count; ++i)
        table->entries[i].type = types[i];

    ParameterValueArray* values = CreateParameterValueArray(table, allocator);
    EXPECT_EQ(3u, allocator.LiveBlocks()) << "the table's record and entries, then the array";
    ValueMask* mask = CreateValueMask(table, allocator);
    ValueWeights* weights = CreateValueWeights(table, allocator);
    EXPECT_EQ(5u, allocator.LiveBlocks());
    EXPECT_EQ(0u, mask->m_BoolValues.count);
    EXPECT_EQ(5u, weights->m_IntValues.count);

    // Every element written with its own number; reading them all back finds none
    // overwritten by a neighbouring run.
    float next = 1.0f;
    const auto fill = [&next](auto& run, auto value)
    {
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(run.begin()) % 16);
        for (auto& element : run)
            element = value(next++);
    };
    const auto scalar = [](float n) { return n; };
    const auto vector = [](float n) { return float4{n, n, n, n}; };
    fill(values->m_BoolValues, [](float n) { return uint8_t(n); });
    fill(values->m_IntValues, [](float n) { return int32_t(n); });
    fill(values->m_FloatValues, scalar);
    fill(values->m_PositionValues, vector);
    fill(values->m_QuaternionValues, vector);
    fill(values->m_ScaleValues, vector);
    fill(weights->m_IntValues, scalar);
    fill(weights->m_ScaleValues, scalar);
    SetValueMask(*mask, 1);
    float expected = 1.0f;
    for (uint8_t b : values->m_BoolValues)
        EXPECT_EQ(uint8_t(expected++), b);
    for (int32_t i : values->m_IntValues)
        EXPECT_EQ(int32_t(expected++), i);
    for (float f : values->m_FloatValues)
        EXPECT_EQ(expected++, f);
    for (const BlobArray<float4>* run : {&values->m_PositionValues, &values->m_QuaternionValues, &values->m_ScaleValues})
        for (const float4& v : *run)
            ExpectNear4({expected, expected, expected, expected}, v, 0.0f), ++expected;
    for (const BlobArray<float>* run : {&weights->m_IntValues, &weights->m_ScaleValues})
        for (float w : *run)
            EXPECT_EQ(expected++, w);

    DestroyValueWeights(weights, allocator);
    DestroyValueMask(mask, allocator);
    DestroyParameterValueArray(values, allocator);
    DestroyParameterTable(table, allocator);
    EXPECT_EQ(0u, allocator.LiveBlocks());
}

TEST(ParameterTableTest, MapsCopyOnlyBetweenEntriesOfOneType)
{
    CountingAllocator allocator;
    // Two floats and an int.
    ParameterTable* table = CreateParameterTable(kParameterFloat, 3, allocator);
    table->entries[2] = ParameterEntry{12, 0, kParameterInt, 0};
    ParameterValueArray* source = CreateParameterValueArray(table, allocator);
    source->m_FloatValues[0] = 1.5f;
    source->m_FloatValues[1] = 2.5f;
    source->m_IntValues[0] = 7;

    ParameterValueArray* byDestination = CreateParameterValueArray(table, allocator);
    const int32_t destinationMap[3] = {1, 0, 0}; // per destination entry; the last is a float into an int
    CopyValuesByDestinationMap(*table, *source, *table, *byDestination, destinationMap);
    EXPECT_EQ(2.5f, byDestination->m_FloatValues[0]);
    EXPECT_EQ(1.5f, byDestination->m_FloatValues[1]);
    EXPECT_EQ(0, byDestination->m_IntValues[0]) << "types differ: nothing copied";

    ParameterValueArray* bySource = CreateParameterValueArray(table, allocator);
    const int32_t sourceMap[3] = {-1, 0, 2}; // per source entry
    CopyValuesBySourceMap(*table, *source, *table, *bySource, sourceMap);
    EXPECT_EQ(2.5f, bySource->m_FloatValues[0]);
    EXPECT_EQ(0.0f, bySource->m_FloatValues[1]) << "unmapped";
    EXPECT_EQ(7, bySource->m_IntValues[0]);

    for (ParameterValueArray* values : {bySource, byDestination, source})
        DestroyParameterValueArray(values, allocator);
    DestroyParameterTable(table, allocator);
    EXPECT_EQ(0u, allocator.LiveBlocks());
}

TEST(ValueMaskTest, MasksCombineInvertAndSelectWhatIsCopied)
{
    BoundValues bound;
    ValueMask* some = bound.Mask(1);
    some->m_FloatValues[0] = 0;
    ValueMask* others = bound.Mask(1);
    others->m_PositionValues[0] = 0;
    AndValueMask(*some, *others);
    EXPECT_EQ(0, some->m_FloatValues[0]);
    EXPECT_EQ(0, some->m_PositionValues[0]);
    EXPECT_EQ(1, some->m_IntValues[0]);
    EXPECT_EQ(1, some->m_ScaleValues[0]);
    EXPECT_EQ(0u, some->m_BoolValues.count) << "masks have no bools";
    InvertValueMask(*some);
    EXPECT_EQ(1, some->m_FloatValues[0]);
    EXPECT_EQ(1, some->m_PositionValues[0]);
    EXPECT_EQ(0, some->m_IntValues[0]);
    EXPECT_EQ(0, some->m_QuaternionValues[0]);

    const ParameterValueArray* source = bound.Values(5, 6.0f, {7, 0, 0, 0}, {1, 0, 0, 0});
    ParameterValueArray* destination = bound.Values(1, 2.0f, {3, 0, 0, 0}, {0, 0, 0, 1});
    CopyMaskedValues(*source, *destination, *some);
    EXPECT_EQ(6.0f, destination->m_FloatValues[0]);
    EXPECT_EQ(7.0f, destination->m_PositionValues[0].x);
    EXPECT_EQ(1, destination->m_IntValues[0]);
    ExpectNear4({0, 0, 0, 1}, destination->m_QuaternionValues[0], 0.0f);
}

TEST(ValueBlendingTest, TheHeaviestInputsIntWinsAndTheEarlierOneOnATie)
{
    struct Case
    {
        float first, second;
        int32_t expected;
    };
    for (const Case& c : {Case{0.3f, 0.7f, 20}, Case{0.5f, 0.5f, 10}, Case{0.7f, 0.3f, 10}})
    {
        BoundValues bound;
        bound.Accumulate(*bound.Values(10, 1.0f, {2, 0, 0, 0}, {0, 0, 0, 1}), c.first);
        bound.Accumulate(*bound.Values(20, 3.0f, {4, 0, 0, 0}, {0, 0, 0, -1}), c.second);
        CompleteWeightedValues(*bound.accumulated, *bound.touched, *bound.weights, nullptr);
        EXPECT_EQ(c.expected, bound.accumulated->m_IntValues[0]) << c.first << " then " << c.second;
        EXPECT_FLOAT_EQ(c.first * 1.0f + c.second * 3.0f, bound.accumulated->m_FloatValues[0]);
        ExpectNear4({0, 0, 0, 1}, bound.accumulated->m_QuaternionValues[0], 1e-6f);
    }
}

TEST(ValueBlendingTest, ALightAccumulationIsCompletedByTheDefaultsShare)
{
    BoundValues bound;
    const float half = std::sqrt(0.5f);
    bound.Accumulate(*bound.Values(1, 4.0f, {8, 0, 0, 0}, {half, 0, 0, half}), 0.25f);
    const ParameterValueArray* defaults = bound.Values(2, 2.0f, {0, 4, 0, 0}, {0, 0, 0, 1});
    CompleteWeightedValues(*bound.accumulated, *bound.touched, *bound.weights, defaults);
    ExpectNear4({2, 3, 0, 0}, bound.accumulated->m_PositionValues[0], 1e-6f);
    EXPECT_FLOAT_EQ(0.25f * 4.0f + 0.75f * 2.0f, bound.accumulated->m_FloatValues[0]);
    const float4 expected = QuatNormalize(float4{half, 0, 0, half} * 0.25f + float4{0, 0, 0, 0.75f});
    ExpectNear4(expected, bound.accumulated->m_QuaternionValues[0], 1e-6f);
    EXPECT_EQ(1, bound.accumulated->m_IntValues[0]) << "ints are not completed";
}

TEST(ValueBlendingTest, AZeroAccumulatedRotationCompletesToTheIdentity)
{
    BoundValues bound;
    bound.Accumulate(*bound.Values(0, 0.0f, {}, {0, 0, 1, 0}), 0.0f);
    CompleteWeightedValues(*bound.accumulated, *bound.touched, *bound.weights, nullptr);
    ExpectNear4({0, 0, 0, 1}, bound.accumulated->m_QuaternionValues[0], 0.0f);
}

TEST(ValueBlendingTest, LayerBlendsTakeTheLowerValueFromTheBaseWhilePending)
{
    BoundValues bound;
    ParameterValueArray* base = bound.Values(1, 2.0f, {2, 0, 0, 0}, {0, 0, 0, 1});
    const float half = std::sqrt(0.5f);
    ParameterValueArray* layer = bound.Values(5, 6.0f, {6, 0, 0, 0}, {0, half, 0, half});
    ParameterValueArray* output = bound.Values(9, 9.0f, {9, 9, 9, 0}, {1, 0, 0, 0});
    const ValueMask* mask = bound.Mask(1);
    ValueMask* pending = bound.Mask(1);

    BlendLayerValues(*base, *layer, *mask, false, *output, *pending, 0.5f);
    EXPECT_EQ(1, output->m_IntValues[0]) << "at exactly 0.5 the lower int stays";
    EXPECT_FLOAT_EQ(4.0f, output->m_FloatValues[0]);
    ExpectNear4({4, 0, 0, 0}, output->m_PositionValues[0], 1e-6f);
    ExpectNear4(QuatNormalize({0, half * 0.5f, 0, 1.0f - 0.5f + half * 0.5f}), output->m_QuaternionValues[0], 1e-6f);
    EXPECT_EQ(0, pending->m_IntValues[0]) << "no longer pending";

    // Not pending: the lower value is the output's own; additive adds the weighted layer.
    BlendLayerValues(*base, *layer, *mask, true, *output, *pending, 0.5f);
    EXPECT_FLOAT_EQ(4.0f + 3.0f, output->m_FloatValues[0]);
    EXPECT_EQ(1, output->m_IntValues[0]);
    BlendLayerValues(*base, *layer, *mask, false, *output, *pending, 1.0f);
    EXPECT_EQ(5, output->m_IntValues[0]);
    EXPECT_FLOAT_EQ(6.0f, output->m_FloatValues[0]);
    ExpectNear4({0, half, 0, half}, output->m_QuaternionValues[0], 0.0f);
}

TEST(ValueBlendingTest, AReferenceIsTakenOffAndAWeightedDifferenceAddedOn)
{
    BoundValues bound;
    const float half = std::sqrt(0.5f);
    const ParameterValueArray* reference = bound.Values(3, 1.0f, {1, 2, 3, 0}, {half, 0, 0, half}); // 90 deg about x
    ParameterValueArray* values = bound.Values(7, 4.0f, {4, 4, 4, 0}, {1, 0, 0, 0});               // 180 deg about x
    SubtractReferenceValues(*reference, *values, *bound.Mask(0));
    EXPECT_FLOAT_EQ(4.0f, values->m_FloatValues[0]) << "an unmasked value keeps itself";
    SubtractReferenceValues(*reference, *values, *bound.Mask(1));
    EXPECT_EQ(7, values->m_IntValues[0]) << "ints are not differences";
    EXPECT_FLOAT_EQ(3.0f, values->m_FloatValues[0]);
    ExpectNear4({3, 2, 1, 0}, values->m_PositionValues[0], 1e-6f);
    ExpectNear4({0, 0, 0, 0}, values->m_ScaleValues[0], 1e-6f);
    ExpectNear4({half, 0, 0, half}, values->m_QuaternionValues[0], 1e-6f); // 180 less 90 is 90 about x

    // a - b: +3 along x and 90 deg about x; added on top of a destination.
    const ParameterValueArray* a = bound.Values(0, 5.0f, {4, 0, 0, 0}, {half, 0, 0, half});
    const ParameterValueArray* b = bound.Values(0, 1.0f, {1, 0, 0, 0}, {0, 0, 0, 1});
    const struct
    {
        float weight;
        float expectedFloat, expectedX;
        float4 expectedRotation;
    } cases[] = {
        {0.0f, 10.0f, 10.0f, {0, 0, 0, 1}},
        // The weighted rotation halves the half-angle tangent: 2 atan(0.5) about x.
        {0.5f, 12.0f, 11.5f, {0.4472136f, 0, 0, 0.8944272f}},
        {1.0f, 14.0f, 13.0f, {half, 0, 0, half}},
    };
    for (const auto& c : cases)
    {
        ParameterValueArray* destination = bound.Values(0, 10.0f, {10, 0, 0, 0}, {0, 0, 0, 2}); // unnormalised
        AddWeightedDifference(*a, *b, *destination, *bound.Mask(1), c.weight);
        EXPECT_FLOAT_EQ(c.expectedFloat, destination->m_FloatValues[0]) << c.weight;
        EXPECT_FLOAT_EQ(c.expectedX, destination->m_PositionValues[0].x) << c.weight;
        ExpectNear4({1, 1, 1, 1}, destination->m_ScaleValues[0], 0.0f);
        ExpectNear4(c.expectedRotation, destination->m_QuaternionValues[0], 1e-6f);
    }
}

TEST(BuiltinValueNamesTest, IdsAreTheNamesCrcs)
{
    EXPECT_EQ(2105523844u, GetBuiltinValueNameId(kBuiltinValueGravityWeight));
    EXPECT_STREQ("GravityWeight", GetBuiltinValueNameTable()[43].name);
    EXPECT_STREQ("DynamicCurve", GetBuiltinValueNameTable()[kBuiltinValueNameCount - 1].name);
}

// Nothing else in this suite's process touches the table first: the threads race
// for its construction.
TEST(BuiltinValueNamesStressTest, ConcurrentFirstCallsBuildTheTableOnce)
{
    constexpr int kThreads = 8;
    std::atomic<bool> go{false};
    std::vector<const BuiltinValueName*> tables(kThreads);
    std::vector<uint32_t> ids(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
    {
        threads.emplace_back(
            [&, i]
            {
                while (!go.load())
                    std::this_thread::yield();
                ids[size_t(i)] = GetBuiltinValueNameId(kBuiltinValueGravityWeight);
                tables[size_t(i)] = GetBuiltinValueNameTable();
            });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kThreads; ++i)
    {
        EXPECT_EQ(2105523844u, ids[size_t(i)]);
        EXPECT_EQ(tables[0], tables[size_t(i)]);
    }
}
