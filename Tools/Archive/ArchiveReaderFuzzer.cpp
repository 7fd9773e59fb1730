// libFuzzer target over the archive reader: the input is taken as a whole archive
// file. Its header, block table and directory are read, then the uncompressed data
// (at most 8 MiB of it) and every node are read back. Crafted sizes must end in a
// refusal, never in a crash, a hang or an oversized allocation. Each input is read
// twice, from a memory file (through the file accessor) and from a local file (which
// the reader maps), and both must read the same.
// Built and run by Tools/Archive/fuzz-archive-reader.sh.

#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/MemoryFile.h"
#include "Runtime/Utilities/Hash/CRC32.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr uint64_t kMaxBytesRead = uint64_t(8) << 20;
constexpr uint64_t kPiece = 65536;

// Refusals are expected by the thousand: keep them off the console.
bool DropConsoleOutput(int, const char*, va_list)
{
    return false;
}

// What one reading of an archive gave: the header's result and a checksum of every
// byte read, in order.
struct ReadOutcome
{
    int header = 0;
    uint32_t crc = CRCBegin();
    uint64_t bytes = 0;
    bool operator==(const ReadOutcome&) const = default;
};

void ReadRange(ArchiveStorageReader& reader, uint64_t offset, uint64_t size, std::vector<uint8_t>& buffer,
               uint64_t& budget, ReadOutcome& outcome)
{
    while (size > 0 && budget > 0)
    {
        uint64_t count = 0;
        uint64_t wanted = std::min({size, kPiece, budget});
        if (!reader.Read(offset, wanted, buffer.data(), &count) || count == 0)
            return;
        outcome.crc = CRCFeed(outcome.crc, buffer.data(), size_t(count));
        outcome.bytes += count;
        offset += count;
        size -= std::min(size, count);
        budget -= std::min(budget, count);
    }
}

ReadOutcome ReadArchive(const FileSystemEntry& entry)
{
    ReadOutcome outcome;
    ArchiveStorageReader* reader = NewWithLabel<ArchiveStorageReader>(kMemFile);
    outcome.header = reader->ReadHeader(entry, 0);
    // A failed header read closed the file already; a memory file's adapter is gone
    // with it.
    if (outcome.header == 0)
    {
        std::vector<uint8_t> buffer(kPiece);
        uint64_t budget = kMaxBytesRead;
        ReadRange(*reader, 0, reader->GetUncompressedSize(), buffer, budget, outcome);
        budget = kMaxBytesRead;
        for (const ArchiveNode& node : reader->GetNodes())
            ReadRange(*reader, node.offset, node.size, buffer, budget, outcome);
        reader->HasCompressedStreamedBlocks();
        reader->CloseFile();
    }
    reader->Release(kMemFile);
    return outcome;
}

// The local file each input is written to (one per fuzzing process), removed again
// once it is read.
std::string gLocalPath;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartEngineForTool("archive-reader-fuzzer");
    CreateFileSystem();
    SetConsoleOutputHook(&DropConsoleOutput);
    gLocalPath =
        (std::filesystem::temp_directory_path() / ("archive-reader-fuzzer-" + std::to_string(getpid()))).string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FileSystemEntry memoryEntry;
    CreateMemoryFileEntry(memoryEntry, kMemTempAlloc, kFileReadMode, const_cast<uint8_t*>(data), size, false);
    ReadOutcome fromMemory = ReadArchive(memoryEntry);

    FILE* file = fopen(gLocalPath.c_str(), "wb");
    if (file == nullptr || fwrite(data, 1, size, file) != size || fclose(file) != 0)
        abort();
    FileSystemEntry localEntry(gLocalPath.c_str());
    ReadOutcome fromLocalFile = ReadArchive(localEntry);
    std::remove(gLocalPath.c_str());
    if (!(fromLocalFile == fromMemory))
    {
        std::fprintf(stderr, "the mapped local file read differently from the memory file\n");
        abort();
    }
    return 0;
}
