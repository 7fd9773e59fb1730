#pragma once

#include <cstdint>

// The published MurmurHash2A (multiplier 0x5BD1E995, shift 24): the tail and the
// length are mixed like blocks, which keeps the hash incremental-friendly.
// Seeds the engine uses for its hash tables:
constexpr uint32_t kMurmurSeedShaderProperties = 0x9747B28Cu;   // property sheets and keyword sets
constexpr uint32_t kMurmurSeedScriptingNames = 0xD00DD00Du;     // class and method names of the scripting cache
constexpr uint32_t kMurmurSeedScriptingCacheKeys = 0x1A21CAC4u; // 16-byte keys of that cache's map

uint32_t MurmurHash2A(const void* data, int32_t length, uint32_t seed);
