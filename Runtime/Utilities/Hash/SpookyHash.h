#pragma once

#include <cstddef>
#include <cstdint>

// SpookyHash V2, 128-bit form. hash1 and hash2 are the seed on input and the hash
// on output, so a record is hashed field by field by calling this repeatedly with
// the same two words: each call's result seeds the next.
void SpookyHash128(const void* data, size_t length, uint64_t* hash1, uint64_t* hash2);
