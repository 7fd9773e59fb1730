#pragma once

#include "Runtime/ProceduralTextures/SubstanceTypes.h"

#include <cstdint>
#include <set>
#include <string>

// The on-disk cache of generated outputs, inside the current download cache: one
// folder per material (named by its hash) holding one "<package UID>.cache" file
// per output and the cache's "__info" index of those files.
//
// A file is the 20-byte header (magic 0xF0000D01, u16 width, u16 height, u8 pixel
// format, u8 auxiliary byte, u8 mip count as delivered, u8 0, u32 compressed size
// C, u32 uncompressed size U), then the mip chain as one LZ4 block of C bytes.

constexpr uint32_t kSubstanceCacheMagic = 0xF0000D01;
constexpr uint32_t kSubstanceCacheHeaderSize = 20;

// The folder name of a hash: each byte as three decimal digits, so that no two
// hashes share a folder.
std::string GetSubstanceCacheFolderName(const Hash128& hash);
// The material's folder in the current cache, created when absent; empty when the
// cache cannot create it.
std::string GetSubstanceCacheFolder(const ProceduralMaterialState& state);
std::string GetSubstanceCacheFileName(const ProceduralOutputInfo& output);
// Bytes of the mip chain a cached or delivered image holds (the full chain for a
// mip count of 0); 0 for an unknown pixel format.
uint32_t GetSubstanceOutputChainSize(uint32_t width, uint32_t height, int32_t pixelFormat, int32_t mipCount);

// Reads one file; with checkOnly only its validity. A restored image enters the
// map under the output's texture instance ID only when the whole file was good.
bool ReadSubstanceCacheFile(const ProceduralMaterialState& state, std::string& path, SubstanceOutputMap& restored,
                            const std::string& folder, const ProceduralOutputInfo& output, bool checkOnly);
bool WriteSubstanceCacheFile(const ProceduralMaterialState& state, std::string& path, const std::string& folder,
                             const ProceduralOutputInfo& output, const SubstanceOutputImage& image);

// Restores every output of the state into restoredOutputs (their package UIDs into
// restoredUIDs); true only when all were restored. Bad files are deleted.
bool LoadOutputsFromSubstanceCache(ProceduralMaterialState& state, std::set<uint32_t>& restoredUIDs,
                                   SubstanceOutputMap& restoredOutputs);
// Stores the generated outputs that were not restored; sets the state's
// kSubstanceOutputsCached bit.
void SaveOutputsToSubstanceCache(ProceduralMaterialState& state, const SubstanceOutputMap& generated,
                                 const std::set<uint32_t>& restoredUIDs);
