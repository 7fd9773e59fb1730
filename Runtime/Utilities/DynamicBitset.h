#pragma once

#include "Runtime/Utilities/DynamicArray.h"

#include <cstddef>
#include <cstdint>

// A set of bits sized at run time, kept in 32-bit words charged to a memory label
// (freed with it when the set goes). Bits past the end read as clear and ignore
// writes, so grid code may probe a cell beside its edge without a check of its own.
class DynamicBitset
{
public:
    explicit DynamicBitset(MemoryLabel label = kMemDynamicArray) : m_Words(label) {}

    // bitCount bits, all clear.
    void Reset(size_t bitCount)
    {
        m_BitCount = bitCount;
        m_Words.clear();
        m_Words.resize(WordCountFor(bitCount), 0u);
    }
    size_t GetBitCount() const { return m_BitCount; }
    size_t GetWordCount() const { return m_Words.size(); }
    uint32_t GetWord(size_t word) const { return m_Words[word]; }
    MemoryLabel GetLabel() const { return m_Words.get_label(); }

    bool Test(size_t bit) const { return bit < m_BitCount && ((m_Words[bit >> 5] >> (bit & 31)) & 1u) != 0; }
    void Set(size_t bit, bool value)
    {
        if (bit >= m_BitCount)
            return;
        if (value)
            m_Words[bit >> 5] |= Mask(bit);
        else
            m_Words[bit >> 5] &= ~Mask(bit);
    }
    void Flip(size_t bit)
    {
        if (bit < m_BitCount)
            m_Words[bit >> 5] ^= Mask(bit);
    }
    // The first set bit at or after word firstWord; false when none is.
    bool FindFirstSet(size_t firstWord, size_t& bit) const
    {
        for (size_t word = firstWord; word < m_Words.size(); ++word)
            if (m_Words[word] != 0)
            {
                bit = word * 32 + size_t(__builtin_ctz(m_Words[word]));
                return true;
            }
        return false;
    }

private:
    static size_t WordCountFor(size_t bitCount) { return (bitCount + 31) / 32; }
    static uint32_t Mask(size_t bit) { return 1u << (bit & 31); }

    dynamic_array<uint32_t> m_Words;
    size_t m_BitCount = 0;
};
