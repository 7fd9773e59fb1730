#pragma once

#include "Runtime/Files/Archive/ArchiveFormat.h"

// The older containers the archive reader still accepts. "RovedWeb": the whole
// content is one LZMA stream (5 property bytes, an 8-byte size, the stream);
// "RovedRaw": the same layout stored; both start their uncompressed data with the
// legacy directory. "RovedArchive": a block-table format of its own. Nothing writes
// them any more.

// Whether the accessor, at the start of a file, holds one of the four signatures.
bool IsArchiveSignature(FileAccessor& file);
// The "RovedWeb" or "RovedRaw" header after the signature, mapped onto one streamed
// block.
int ReadLegacyHeader(FileAccessor& file, ArchiveStorageHeader& header, ArchiveBlocksTable& table);
// A whole "RovedArchive" (header, directory and blocks), or the header and directory
// of a "RovedRaw" archive starting at archiveOffset.
int ReadRovedArchive(FileAccessor& file, ArchiveStorageHeader& header, ArchiveBlocksTable& table,
                     std::vector<ArchiveNode>& nodes, uint64_t archiveOffset);
// Node count, then per node the path, a u32 offset and a u32 size.
int ReadLegacyDirectory(FileAccessor& file, std::vector<ArchiveNode>& nodes);
// Serialized-file flag for paths without extension or with "assets" or "sharedAssets".
uint32_t GetLegacyNodeFlags(const std::string& path);
