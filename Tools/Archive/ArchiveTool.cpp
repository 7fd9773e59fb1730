// roved-archive: test tooling for the block-compressed archives.
//
//   roved-archive list <archive>                    the header, blocks and directory
//   roved-archive extract <archive> <node> [<file>] one node's bytes (to stdout without a file)
//   roved-archive pack <folder> <archive> [--block-size N] [--stored] [--blocks-info-first]
//                                                   every file below the folder, one node each
//
// Exit status 0 on success, 1 on a failure (reported on stderr), 2 on wrong usage.

#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/Archive/LegacyArchive.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/PathUtility.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The method number is the index into the table, so the order of the names matters: 2 gives "lz4".
// Numbers from 4 up have no entry and give "unknown".
const char* MethodName(uint32_t method)
{
    static const char* const kNames[] = {"stored", "lzma", "lz4", "lz4hc"};
    return method < 4 ? kNames[method] : "unknown";
}

// The default block size quoted here repeats the starting value of blockSize in main; change the
// two together.
constexpr const char kUsage[] =
    "usage: roved-archive list <archive>\n"
    "       roved-archive extract <archive> <node> [<output file>]\n"
    "       roved-archive pack <folder> <archive> [--block-size N] [--stored] [--blocks-info-first]\n"
    "list     prints the archive's nodes and blocks\n"
    "extract  writes one node's bytes to the file (default: standard output)\n"
    "pack     packs every file of the folder into a new archive:\n"
    "  --block-size N       bytes of uncompressed data an LZ4 block holds (default 131072)\n"
    "  --stored             the files in one uncompressed block instead of LZ4 blocks\n"
    "  --blocks-info-first  the table of blocks and nodes before the blocks, not after them\n"
    "Exit status 0 on success, 1 on a failure, 2 on wrong usage.\n";

// Writes to stderr, so that wrong usage puts nothing into output that is being piped; an explicit
// --help prints the same text to stdout from main.
int Usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// Returns a reader with its header read, which the caller must hand back with Release(kMemFile),
// or null once the failure has been reported and the reader released.
ArchiveStorageReader* OpenArchive(const char* path)
{
    std::string absolute = MakePathAbsolute(path);
    ArchiveStorageReader* reader = NewWithLabel<ArchiveStorageReader>(kMemFile);
    int result = reader->ReadHeader(absolute.c_str());
    // Zero is success; a positive result means the file ended too early, and a negative one covers
    // the other refusals.
    if (result != 0)
    {
        std::fprintf(stderr, "%s: %s\n", path,
                     result > 0 ? "the file ends before the archive's header and directory" : "not a readable archive");
        reader->Release(kMemFile);
        return nullptr;
    }
    return reader;
}

// A web archive's directory is part of its compressed data: read until it is known.
bool EnsureDirectory(ArchiveStorageReader& reader)
{
    // The bytes read are thrown away: what counts is that reading makes the reader take in the
    // directory. If the directory is already known, the loop does not run at all.
    std::vector<char> buffer(ArchiveStorageReader::kStreamWindowSize);
    for (uint64_t offset = 0; !reader.IsDirectoryRead() && offset < reader.GetUncompressedSize();)
    {
        uint64_t count = 0;
        // A read that succeeds but gives no bytes must also end the loop, as the offset would
        // otherwise stand still.
        if (!reader.Read(offset, buffer.size(), buffer.data(), &count) || count == 0)
            break;
        offset += count;
    }
    return reader.IsDirectoryRead();
}

int List(const char* path)
{
    ArchiveStorageReader* reader = OpenArchive(path);
    if (reader == nullptr)
        return 1;
    // The header belongs to the reader, so this reference is good only until the Release at the
    // end.
    const ArchiveStorageHeader& header = reader->GetHeader();
    std::printf("signature %s, version %u, player %s, engine %s\n", header.signature.c_str(), header.formatVersion,
                header.playerVersion.c_str(), header.engineVersion.c_str());
    std::printf("archive size %llu, blocks info %u stored / %u bytes, flags 0x%X\n",
                (unsigned long long)header.archiveSize, header.compressedBlocksInfoSize,
                header.uncompressedBlocksInfoSize, header.flags);
    std::printf("%zu blocks, %llu bytes uncompressed\n", reader->GetBlocks().size(),
                (unsigned long long)reader->GetUncompressedSize());
    for (size_t i = 0; i < reader->GetBlocks().size(); ++i)
    {
        const StorageBlock& block = reader->GetBlocks()[i];
        std::printf("  block %zu: %u -> %u bytes, %s%s\n", i, block.compressedSize, block.uncompressedSize,
                    MethodName(block.Method()), block.IsStreamed() ? ", streamed" : "");
    }
    // This has to come before the nodes are counted and printed, since they may not be known until
    // data has been read. With an incomplete directory the nodes found so far are still listed,
    // but the exit status is 1.
    bool complete = EnsureDirectory(*reader);
    std::printf("%zu nodes%s\n", reader->GetNodes().size(), complete ? "" : " (directory incomplete)");
    for (const ArchiveNode& node : reader->GetNodes())
    {
        std::printf("  %12llu %12llu  %c%c  %s\n", (unsigned long long)node.offset, (unsigned long long)node.size,
                    (node.flags & kArchiveNodeDirectory) ? 'd' : '-',
                    (node.flags & kArchiveNodeSerializedFile) ? 's' : '-', node.path.c_str());
    }
    reader->Release(kMemFile);
    return complete ? 0 : 1;
}

// Copies one node in pieces of up to 1 MiB. The path must match the node's exactly, as list prints
// it.
int Extract(const char* path, const char* nodePath, const char* outputPath)
{
    ArchiveStorageReader* reader = OpenArchive(path);
    if (reader == nullptr)
        return 1;
    // The result is not needed: if the directory stayed incomplete, the node may still be among
    // those found, and if it is not, the search below reports it.
    EnsureDirectory(*reader);
    const std::vector<ArchiveNode>& nodes = reader->GetNodes();
    auto node = std::find_if(nodes.begin(), nodes.end(), [&](const ArchiveNode& n) { return n.path == nodePath; });
    if (node == nodes.end())
    {
        std::fprintf(stderr, "%s: no node '%s'\n", path, nodePath);
        reader->Release(kMemFile);
        return 1;
    }
    // When the bytes go to stdout, messages must keep to stderr or they would end up inside the
    // node's data.
    FILE* output = outputPath != nullptr ? std::fopen(outputPath, "wb") : stdout;
    if (output == nullptr)
    {
        std::fprintf(stderr, "%s: cannot be written\n", outputPath);
        reader->Release(kMemFile);
        return 1;
    }
    std::vector<char> buffer(1 << 20);
    uint64_t done = 0;
    bool ok = true;
    while (ok && done < node->size)
    {
        uint64_t count = 0;
        // A node of 2.5 MiB is read as 1, 1 and 0.5 MiB. An empty node skips the loop and yields
        // an empty file and success.
        uint64_t wanted = std::min<uint64_t>(buffer.size(), node->size - done);
        // A short read counts as a failure, and so does a short write; either one ends the copy.
        ok = reader->Read(node->offset + done, wanted, buffer.data(), &count) && count == wanted &&
             std::fwrite(buffer.data(), 1, count, output) == count;
        done += count;
    }
    if (outputPath != nullptr)
        ok = std::fclose(output) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "%s: node '%s' could not be read whole\n", path, nodePath);
    reader->Release(kMemFile);
    return ok ? 0 : 1;
}

// Collects the files first, then writes their data one after another into the archive, adding a
// node for each. The writer is called in a fixed order: Open, one Begin call, the data and nodes,
// then Finish.
int Pack(const char* folder, const char* archivePath, uint32_t blockSize, bool stored, bool blocksInfoFirst)
{
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> files;
    // The error_code overloads report a failure instead of throwing. An error also ends the loop,
    // which is why it is checked again afterwards, before anything is written.
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
    {
        // Folders get no node of their own; they live on only in the paths of their files, so an
        // empty folder leaves no trace.
        if (it->is_regular_file())
            files.push_back(it->path());
    }
    if (error)
    {
        std::fprintf(stderr, "%s: %s\n", folder, error.message().c_str());
        return 1;
    }
    // The iteration order of a directory is unspecified; sorting gives the same set of paths the
    // same node order each time.
    std::sort(files.begin(), files.end());

    ArchiveStorageWriter writer;
    std::string absolute = MakePathAbsolute(archivePath);
    if (!writer.Open(absolute.c_str(), blocksInfoFirst))
        return 1;
    // The block size matters only for LZ4 blocks; with --stored it is ignored.
    bool begun =
        stored ? writer.BeginStreamedBlock(kCompressionNone, 0) : writer.BeginBlock(kCompressionLz4, 5, blockSize);
    if (!begun)
        return 1;
    // Where the next file starts in the uncompressed data, all files lying end to end. Files of
    // 10, 0 and 5 bytes get the offsets 0, 10 and 10, and the total is 15.
    uint64_t offset = 0;
    std::vector<char> buffer(1 << 20);
    for (const fs::path& file : files)
    {
        // The name is relative to the folder and uses forward slashes on every platform; this is
        // the path to give to extract.
        std::string name = fs::relative(file, folder).generic_string();
        FILE* input = std::fopen(file.c_str(), "rb");
        if (input == nullptr)
        {
            std::fprintf(stderr, "%s: cannot be read\n", file.c_str());
            return 1;
        }
        // The size is counted from the bytes actually added, not asked from the file system, so
        // that the node and the following offsets agree with the data.
        uint64_t size = 0;
        size_t count;
        while ((count = std::fread(buffer.data(), 1, buffer.size(), input)) > 0)
        {
            if (!writer.AddData(buffer.data(), count))
            {
                std::fclose(input);
                return 1;
            }
            size += count;
        }
        std::fclose(input);
        // Files without extension or with "assets" are serialized files.
        uint32_t flags = GetLegacyNodeFlags(name);
        if (!writer.AddNode(name.c_str(), flags, offset, size))
            return 1;
        offset += size;
    }
    uint32_t crc = 0;
    if (!writer.Finish(&crc))
        return 1;
    std::printf("%zu files, %llu bytes in %zu blocks, crc %08x\n", files.size(), (unsigned long long)offset,
                writer.GetBlocks().size(), crc);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("roved-archive");
    CreateFileSystem();
    // The commands turn their archive paths into absolute ones, so the working directory is handed
    // over before any of them runs.
    FileSystem::SetCurrentDirectory(std::filesystem::current_path().c_str());

    // Starts as wrong usage, so an unknown command, a missing one or a wrong number of arguments
    // needs no branch of its own.
    int status = 2;
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "--help" || command == "-h")
    {
        std::fputs(kUsage, stdout);
        status = 0;
    }
    else if (command == "list" && argc == 3)
        status = List(argv[2]);
    else if (command == "extract" && (argc == 4 || argc == 5))
        status = Extract(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    else if (command == "pack" && argc >= 4)
    {
        uint32_t blockSize = 131072;
        bool stored = false;
        bool blocksInfoFirst = false;
        status = 0;
        // Options may come in any order after the two paths. A --block-size at the very end has no
        // value to take and counts as wrong usage, like an unknown option.
        for (int i = 4; i < argc && status == 0; ++i)
        {
            if (std::strcmp(argv[i], "--stored") == 0)
                stored = true;
            else if (std::strcmp(argv[i], "--blocks-info-first") == 0)
                blocksInfoFirst = true;
            else if (std::strcmp(argv[i], "--block-size") == 0 && i + 1 < argc)
                blockSize = uint32_t(std::strtoul(argv[++i], nullptr, 10));
            else
                status = 2;
        }
        // strtoul gives 0 for text that does not start with a number, so "--block-size abc" is
        // refused here along with a plain 0.
        if (status == 0 && blockSize == 0)
            status = 2;
        if (status == 0)
            status = Pack(argv[2], argv[3], blockSize, stored, blocksInfoFirst);
    }
    // The commands themselves return only 0 or 1, so a 2 at this point can only mean wrong usage.
    if (status == 2)
        Usage();
    DestroyFileSystem();
    return status;
}
