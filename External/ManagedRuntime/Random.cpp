// System.Random: the subtractive generator of the class library, seeded the way
// it seeds, so a seed gives the sequence the class library gives.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/Collections.h"

#include <chrono>
#include <cstdlib>

using namespace ri2var;

namespace System
{
namespace
{
constexpr int32_t kModulus = 2147483647; // int.MaxValue
constexpr int32_t kSeedBase = 161803398;
constexpr int32_t kTableSize = 56;
} // namespace

void Random::Ctor()
{
    // Two generators made within the same millisecond get the same seed and so give the same
    // sequence.
    const auto ticks =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    // The cast keeps the low 32 bits, so the seed may be negative; the seeded overload accepts
    // that.
    Ctor(int32_t(ticks.count()));
}

void Random::Ctor(int32_t seed)
{
    _seedArray = NewArray<int32_t>(kTableSize);
    int32_t* table = _seedArray->Data();
    // The absolute value of INT32_MIN does not fit in an int32_t, so that seed is mapped to
    // kModulus. Seeds 5 and -5 give the same sequence.
    const int32_t subtraction = seed == INT32_MIN ? kModulus : std::abs(seed);
    int32_t mj = kSeedBase - subtraction;
    table[55] = mj;
    int32_t mk = 1;
    for (int32_t i = 1; i < 55; ++i)
    {
        // 21 and 55 share no factor, so the steps visit each slot from 1 to 54 once: 21, 42, 8 and
        // so on. Slot 55 is filled above and slot 0 takes no part.
        const int32_t ii = (21 * i) % 55;
        table[ii] = mk;
        mk = mj - mk;
        if (mk < 0)
            mk += kModulus;
        mj = table[ii];
    }
    for (int32_t k = 1; k < 5; ++k)
        for (int32_t i = 1; i < kTableSize; ++i)
        {
            table[i] -= table[1 + (i + 30) % 55];
            if (table[i] < 0)
                table[i] += kModulus;
        }
    // InternalSample advances both indexes before reading, so the first draw uses slots 1 and 22.
    // The sequence depends on this gap of 21.
    _inext = 0;
    _inextp = 21;
}

int32_t Random::InternalSample()
{
    // Wraps to 1, not 0, because slot 0 is outside the generator's state.
    if (++_inext >= kTableSize)
        _inext = 1;
    if (++_inextp >= kTableSize)
        _inextp = 1;
    int32_t* table = _seedArray->Data();
    int32_t value = table[_inext] - table[_inextp];
    // Together with the next test this keeps results from 0 to kModulus - 1: a difference of -5
    // becomes 2147483642.
    if (value == kModulus)
        --value;
    if (value < 0)
        value += kModulus;
    // The result replaces the slot it came from and feeds later draws, so every call changes the
    // state.
    table[_inext] = value;
    return value;
}

int32_t Random::Next()
{
    return InternalSample();
}

int32_t Random::Next(int32_t maxValue)
{
    if (maxValue < 0)
        RaiseArgumentOutOfRange("maxValue");
    return int32_t(Sample() * maxValue);
}

int32_t Random::Next(int32_t minValue, int32_t maxValue)
{
    if (minValue > maxValue)
        RaiseArgumentOutOfRange("minValue");
    // Widened first, because the span from INT32_MIN to INT32_MAX is 4294967295, too large for an
    // int32_t.
    const int64_t range = int64_t(maxValue) - minValue;
    // The fraction is dropped before minValue is added. For -3 to 4 and a sample of 0.1, 0.7 is
    // cut to 0 and gives -3; adding first would cut -2.3 to -2.
    return int32_t(int64_t(Sample() * double(range)) + minValue);
}

void Random::Describe(ClassBuilder<Random>& c)
{
    using Self = Random;
    c.Name("System", "Random")
        .Serializable()
        .RI2VAR_FIELD(_seedArray, kFieldPrivate)
        .RI2VAR_FIELD(_inext, kFieldPrivate)
        .RI2VAR_FIELD(_inextp, kFieldPrivate)
        .Constructor<Overload<Random, void()>(&Random::Ctor)>()
        .Constructor<Overload<Random, void(int32_t)>(&Random::Ctor)>()
        .RI2VAR_OVERLOAD(Next, int32_t())
        .RI2VAR_OVERLOAD(Next, int32_t(int32_t))
        .RI2VAR_OVERLOAD(Next, int32_t(int32_t, int32_t))
        .RI2VAR_METHOD(NextDouble);
}
} // namespace System
