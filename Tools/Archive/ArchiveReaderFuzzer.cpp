// libFuzzer target over the archive reader: the input is taken as a whole archive
// file. Its header, block table and directory are read, then the uncompressed data
// (at most 8 MiB of it) and every node are read back. Crafted sizes must end in a
// refusal, never in a crash, a hang or an oversized allocation.
// Built and run by Tools/Archive/fuzz-archive-reader.sh.

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/MemoryFile.h"

#include <algorithm>
#include <cstdint>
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

void ReadRange(ArchiveStorageReader& reader, uint64_t offset, uint64_t size, std::vector<uint8_t>& buffer,
               uint64_t& budget)
{
    while (size > 0 && budget > 0)
    {
        uint64_t count = 0;
        uint64_t wanted = std::min({size, kPiece, budget});
        if (!reader.Read(offset, wanted, buffer.data(), &count) || count == 0)
            return;
        offset += count;
        size -= std::min(size, count);
        budget -= std::min(budget, count);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetCurrentThreadAsMainThread();
    static const char* const kArguments[] = {"archive-reader-fuzzer"};
    SetCommandLine(1, kArguments);
    MemoryManager::SetupMainThreadTempAllocator();
    ExecuteInitializations();
    CreateFileSystem();
    SetConsoleOutputHook(&DropConsoleOutput);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FileSystemEntry entry;
    CreateMemoryFileEntry(entry, kMemTempAlloc, kFileReadMode, const_cast<uint8_t*>(data), size, false);
    ArchiveStorageReader* reader = NewWithLabel<ArchiveStorageReader>(kMemFile);
    if (reader->ReadHeader(entry, 0) == 0)
    {
        std::vector<uint8_t> buffer(kPiece);
        uint64_t budget = kMaxBytesRead;
        ReadRange(*reader, 0, reader->GetUncompressedSize(), buffer, budget);
        budget = kMaxBytesRead;
        for (const ArchiveNode& node : reader->GetNodes())
            ReadRange(*reader, node.offset, node.size, buffer, budget);
        reader->HasCompressedStreamedBlocks();
        reader->CloseFile();
    }
    else
    {
        // A failed header read closed the file already; the adapter is gone with it.
    }
    reader->Release(kMemFile);
    return 0;
}
