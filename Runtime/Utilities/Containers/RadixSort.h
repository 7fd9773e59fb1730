#pragma once

// A least-significant-byte-first radix sort of trivially copyable items by an
// unsigned key of up to 16 bytes. Stable, so with distinct keys its order is
// std::sort's; one counting pass over all the key's bytes finds the bytes in which
// every key agrees (most of a pointer's, most of a packed sort key's), and those
// bytes cost no pass.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Below this many items a comparison sort is faster.
inline constexpr size_t kRadixSortMinimumCount = 256;

// Sorts items[0, count) ascending by the key whose byte b (0 the least significant)
// is byteOf(item, b), for b below keyBytes (at most 16). scratch holds count items;
// its contents are left unspecified.
template <typename T, typename ByteOf>
void RadixSort(T* items, T* scratch, size_t count, int32_t keyBytes, ByteOf byteOf)
{
    static_assert(std::is_trivially_copyable_v<T>);
    constexpr int32_t kMaxKeyBytes = 16;
    keyBytes = std::clamp(keyBytes, 0, kMaxKeyBytes);
    uint32_t counts[kMaxKeyBytes][256] = {};
    for (size_t i = 0; i < count; ++i)
        for (int32_t b = 0; b < keyBytes; ++b)
            ++counts[b][byteOf(items[i], b)];
    T* source = items;
    T* target = scratch;
    for (int32_t b = 0; b < keyBytes; ++b)
    {
        uint32_t* histogram = counts[b];
        if (std::find(histogram, histogram + 256, uint32_t(count)) != histogram + 256)
            continue; // every key has the same byte here
        uint32_t start = 0;
        for (int32_t digit = 0; digit < 256; ++digit)
        {
            const uint32_t n = histogram[digit];
            histogram[digit] = start;
            start += n;
        }
        for (size_t i = 0; i < count; ++i)
            target[histogram[byteOf(source[i], b)]++] = source[i];
        std::swap(source, target);
    }
    if (source != items && count > 0)
        std::memcpy(static_cast<void*>(items), source, count * sizeof(T));
}
