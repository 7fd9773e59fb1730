#pragma once

#include <cstdint>
#include <cstring>

// A pointer and a 64-bit word that are read and replaced together by one 128-bit
// compare-exchange (the lock-free containers' heads, the job groups' states).
struct alignas(16) AtomicPair
{
    void* pointer;
    uint64_t word;
};

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
#endif

namespace AtomicPairDetail
{
using Word128 = unsigned __int128;

// The thread sanitizer keys a 16-byte compare-exchange by the pair's first byte,
// so an acquire load of the word half alone would not be seen to follow it; the
// loads say so themselves.
inline void AnnotateAcquire(const AtomicPair* pair)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<AtomicPair*>(pair));
#else
    (void)pair;
#endif
}

inline Word128 ToWord(AtomicPair value)
{
    Word128 word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

inline AtomicPair FromWord(Word128 word)
{
    AtomicPair value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}
} // namespace AtomicPairDetail

// Reads both halves with acquire ordering. They may be read torn; a
// compare-exchange that follows rejects that.
inline AtomicPair LoadAtomicPair(const AtomicPair* pair)
{
    AtomicPair value;
    value.word = __atomic_load_n(&pair->word, __ATOMIC_ACQUIRE);
    value.pointer = __atomic_load_n(&pair->pointer, __ATOMIC_ACQUIRE);
    AtomicPairDetail::AnnotateAcquire(pair);
    return value;
}

// Full barrier. On failure, expected receives the value found.
inline bool CompareExchangeAtomicPair(AtomicPair* pair, AtomicPair& expected, AtomicPair desired)
{
    using namespace AtomicPairDetail;
    Word128 expectedWord = ToWord(expected);
    Word128 old = __sync_val_compare_and_swap(reinterpret_cast<Word128*>(pair), expectedWord, ToWord(desired));
    if (old == expectedWord)
        return true;
    expected = FromWord(old);
    return false;
}

// Full barrier; returns the previous value.
inline AtomicPair ExchangeAtomicPair(AtomicPair* pair, AtomicPair desired)
{
    AtomicPair current = LoadAtomicPair(pair);
    while (!CompareExchangeAtomicPair(pair, current, desired))
    {
    }
    return current;
}
