/*
 * Builds archive bytes by hand for reader tests and makes repeatable test data. Tables,
 * directories and headers go through BigEndian, whose chained calls give the field order.
 * BuildRovedFS packs the blocks first, because the table needs their packed sizes, then builds the
 * table, then the header, which needs the size of both. The legacy format takes two steps:
 * LegacyDirectoryBytes lays the files out behind their directory, and BuildLegacyStream wraps such
 * bytes in a header.
 */
#pragma once

#include "External/Compression/LzmaSdk.h"
#include "Runtime/Files/Archive/ArchiveFormat.h"
#include "Runtime/Files/Compression.h"
#include "Tests/Runtime/Files/FileTestSupport.h"

#include <cstdlib>
#include <lz4.h>
#include <random>
#include <string>
#include <vector>

// Builders of archive bytes written independently of the engine's writer, so that
// reader tests do not depend on the code they check.
namespace archive_test
{
// The standard fixes the sequence of mt19937, so a seed gives the same bytes on every platform.
// The cast keeps the low 8 bits of each number.
inline std::string RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = char(random());
    return bytes;
}

// Text-like data that compresses well but not trivially.
inline std::string CompressibleBytes(size_t size, uint32_t seed)
{
    // The modulus in the loop below must match the number of entries.
    static const char* const kWords[] = {"archive ", "block ", "node ", "stream ", "window ", "reader ", "\n"};
    std::mt19937 random(seed);
    std::string bytes;
    // Whole words are appended, so the text can overshoot by up to seven bytes before resize cuts
    // it, possibly inside a word.
    while (bytes.size() < size)
        bytes += kWords[random() % 7];
    bytes.resize(size);
    return bytes;
}

class BigEndian
{
public:
    BigEndian& U16(uint16_t v) { return Number(v, 2); }
    BigEndian& U32(uint32_t v) { return Number(v, 4); }
    BigEndian& U64(uint64_t v) { return Number(v, 8); }
    BigEndian& Text(const std::string& text)
    {
        bytes += text;
        bytes.push_back('\0');
        return *this;
    }
    // Adds no terminator, unlike Text, so fixed-size fields and ready-made bytes go in unchanged.
    BigEndian& Raw(const std::string& raw)
    {
        bytes += raw;
        return *this;
    }
    std::string bytes;

private:
    // Writes the most significant byte first whatever the host's byte order: Number(0x1234, 2)
    // appends 0x12, then 0x34.
    BigEndian& Number(uint64_t value, int size)
    {
        for (int i = size - 1; i >= 0; --i)
            bytes.push_back(char(value >> (8 * i)));
        return *this;
    }
};

inline void* SdkAlloc(void*, size_t size)
{
    return malloc(size);
}
inline void SdkFree(void*, void* address)
{
    free(address);
}

// 5 property bytes followed by the raw LZMA stream.
inline std::string EncodeLzma(const std::string& data, bool endMark = false, uint32_t dictionary = 1u << 20)
{
    ISzAlloc alloc = {SdkAlloc, SdkFree};
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 5;
    props.dictSize = dictionary;
    props.numThreads = 1;
    // LzmaEncode cannot grow its buffer, so input that does not shrink gets half as much again
    // plus 4096 bytes. outSize goes in as this capacity and comes out as the written length.
    std::string out(data.size() + data.size() / 2 + 4096, '\0');
    SizeT outSize = out.size();
    unsigned char encodedProps[LZMA_PROPS_SIZE];
    SizeT propsSize = LZMA_PROPS_SIZE;
    int result = LzmaEncode(reinterpret_cast<Byte*>(out.data()), &outSize, reinterpret_cast<const Byte*>(data.data()),
                            data.size(), &props, encodedProps, &propsSize, endMark ? 1 : 0, nullptr, &alloc, &alloc);
    // The returned string has no way to carry an error, so a failed encode ends the process
    // instead of passing on a broken fixture.
    if (result != SZ_OK)
        abort();
    out.resize(outSize);
    return std::string(reinterpret_cast<char*>(encodedProps), LZMA_PROPS_SIZE) + out;
}

// LZ4 takes int sizes, so the data must fit an int. A buffer of the bound's size rules out failure
// for lack of room.
inline std::string EncodeLz4(const std::string& data)
{
    std::string out(size_t(LZ4_compressBound(int(data.size()))), '\0');
    int size = LZ4_compress_default(data.data(), out.data(), int(data.size()), int(out.size()));
    out.resize(size_t(size));
    return out;
}

struct FixtureBlock
{
    std::string data; // uncompressed
    // A value other than LZMA or LZ4 leaves the data unpacked in BuildRovedFS but still lands in
    // the block's flags.
    uint32_t method = kCompressionNone;
    bool streamed = false;
};

struct FixtureOptions
{
    bool blocksInfoAtEnd = false;
    bool lz4BlocksInfo = false;
    bool oldWebSignature = false; // "RovedWeb" with format version 6
    bool withDirectory = true;
    uint32_t version = 6;
};

// Writes 16 zero bytes, the block count and 10 bytes per block, then the node count and 21 bytes
// plus the path per node. Without the directory even the node count is left out. Two empty lists
// with the directory give 16 + 4 + 4 = 24 bytes.
inline std::string BlocksInfoBytes(const std::vector<StorageBlock>& blocks, const std::vector<ArchiveNode>& nodes,
                                   bool withDirectory)
{
    BigEndian info;
    info.Raw(std::string(16, '\0')).U32(uint32_t(blocks.size()));
    for (const StorageBlock& block : blocks)
        info.U32(block.uncompressedSize).U32(block.compressedSize).U16(block.flags);
    if (withDirectory)
    {
        info.U32(uint32_t(nodes.size()));
        for (const ArchiveNode& node : nodes)
            info.U64(node.offset).U64(node.size).U32(node.flags).Text(node.path);
    }
    return info.bytes;
}

inline std::string BuildRovedFS(const std::vector<FixtureBlock>& blocks, const std::vector<ArchiveNode>& nodes,
                                const FixtureOptions& options = FixtureOptions())
{
    std::string data;
    std::vector<StorageBlock> table;
    for (const FixtureBlock& block : blocks)
    {
        std::string stored = block.method == kCompressionLzma  ? EncodeLzma(block.data)
                             : block.method == kCompressionLz4 ? EncodeLz4(block.data)
                                                               : block.data;
        data += stored;
        StorageBlock entry;
        entry.uncompressedSize = uint32_t(block.data.size());
        entry.compressedSize = uint32_t(stored.size());
        entry.flags = uint16_t(block.method | (block.streamed ? kBlockStreamed : 0));
        table.push_back(entry);
    }
    std::string info = BlocksInfoBytes(table, nodes, options.withDirectory);
    // Taken before LZ4 may replace info, since the header states both the packed and the unpacked
    // size.
    uint32_t uncompressedInfo = uint32_t(info.size());
    uint32_t flags = options.withDirectory ? uint32_t(kArchiveHasDirectory) : 0u;
    if (options.lz4BlocksInfo)
    {
        info = EncodeLz4(info);
        flags |= kCompressionLz4;
    }
    if (options.blocksInfoAtEnd)
        flags |= kArchiveBlocksInfoAtEnd;

    std::string signature = options.oldWebSignature ? kRovedWebSignature : kRovedFSSignature;
    // The archive size is itself a header field, so the header's length is added up before it is
    // written. The first 8 counts kEngineVersionString with its terminator, so that string must
    // have seven characters. A seven-character signature gives 8 + 4 + 6 + 8 + 8 + 12 = 46.
    uint64_t headerSize = signature.size() + 1 + 4 + 6 + 8 + 8 + 4 + 4 + 4;
    uint64_t archiveSize = headerSize + info.size() + data.size();
    BigEndian header;
    header.Text(signature).U32(options.version).Text("5.x.x").Text(kEngineVersionString).U64(archiveSize);
    header.U32(uint32_t(info.size())).U32(uncompressedInfo).U32(flags);
    return options.blocksInfoAtEnd ? header.bytes + data + info : header.bytes + info + data;
}

inline std::string LegacyDirectoryBytes(const std::vector<std::pair<std::string, std::string>>& files,
                                        std::vector<ArchiveNode>* nodes = nullptr)
{
    // Offsets count from the directory's first byte, so lay the directory out first.
    uint64_t directorySize = 4;
    for (const auto& [path, content] : files)
        directorySize += path.size() + 1 + 8;
    BigEndian directory;
    directory.U32(uint32_t(files.size()));
    std::string payload;
    for (const auto& [path, content] : files)
    {
        // payload holds only the earlier files here, so its size places this file behind the
        // directory. A single file "a" gives 4 + 2 + 8 = 14 as its offset.
        directory.Text(path).U32(uint32_t(directorySize + payload.size())).U32(uint32_t(content.size()));
        if (nodes != nullptr)
            nodes->push_back(ArchiveNode{directorySize + payload.size(), content.size(), 0, path});
        payload += content;
    }
    return directory.bytes + payload;
}

// A "RovedWeb" (LZMA) or "RovedRaw" archive of the given stream version.
inline std::string BuildLegacyStream(bool web, uint32_t streamVersion, const std::string& uncompressed)
{
    std::string stored = uncompressed;
    if (web)
    {
        std::string lzma = EncodeLzma(uncompressed, true);
        BigEndian sizeField; // the LZMA-alone size field is little-endian
        std::string size(8, '\0');
        // A size of 258 becomes 0x02, 0x01 and six zero bytes, placed between the 5 property bytes
        // and the stream.
        for (int i = 0; i < 8; ++i)
            size[size_t(i)] = char(uint64_t(uncompressed.size()) >> (8 * i));
        stored = lzma.substr(0, 5) + size + lzma.substr(5);
    }
    // The version decides which fields exist. With an eight-character signature the header takes
    // 51 bytes for version 1, 55 for 2, 59 for 3 and 79 from 4 on.
    auto header = [&](uint32_t headerSize, uint32_t fileSize)
    {
        BigEndian h;
        h.Text(web ? kRovedWebSignature : kRovedRawSignature).U32(streamVersion).Text("2.x.x").Text("3.5.7f6");
        if (streamVersion >= 4)
            h.Raw(std::string(16, 'h')).U32(0xC0FFEE);
        h.U32(0).U32(headerSize).U32(1).U32(1).U32(uint32_t(stored.size())).U32(uint32_t(uncompressed.size()));
        if (streamVersion >= 2)
            h.U32(fileSize);
        if (streamVersion >= 3)
            h.U32(0);
        return h.bytes;
    };
    // The numbers have fixed widths, so a first call with zeros measures the header that the
    // second call writes with the real sizes.
    uint32_t headerSize = uint32_t(header(0, 0).size());
    return header(headerSize, uint32_t(headerSize + stored.size())) + stored;
}
} // namespace archive_test
