/*
 * Gives each block its own mapping: slack, a 16-byte header, the user bytes, then a guard page.
 * Allocate notes in the header where the mapping starts and how long it is, and the other methods
 * work from that header alone. MapBlock draws rising address hints from an atomic counter without
 * a lock; m_Mutex covers only the statistics.
 */
#include "Runtime/Core/Allocator/DebugAllocator.h"

#include <sys/mman.h>
#include <unistd.h>

namespace
{
struct DebugHeader
{
    uint64_t size;
    uint16_t offsetInMapping;
    uint16_t mappingSurplus; // mapping size minus requested size
    uint32_t tag;
};
static_assert(sizeof(DebugHeader) == 16);

DebugHeader* DebugHeaderOf(const void* pointer)
{
    return reinterpret_cast<DebugHeader*>(const_cast<char*>(static_cast<const char*>(pointer))) - 1;
}
} // namespace

DebugAllocator::DebugAllocator(const char* name) : BaseAllocator(name), m_PageSize(uint64_t(sysconf(_SC_PAGESIZE)))
{
    // Start the address hint one page above wherever the system maps now.
    void* probe = mmap(nullptr, m_PageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    uint64_t start = probe == MAP_FAILED ? 0 : reinterpret_cast<uint64_t>(probe) + m_PageSize;
    if (probe != MAP_FAILED)
        munmap(probe, m_PageSize);
    m_NextAddress.store(start);
}

void* DebugAllocator::MapBlock(uint64_t mappingSize)
{
    for (int attempt = 0; attempt < 33; ++attempt)
    {
        // The gap doubles with each attempt: with 4096-byte pages the first step is 4096 plus the
        // mapping, the fourth 32768 plus the mapping.
        uint64_t step = (m_PageSize << attempt) + mappingSize;
        uint64_t hint = m_NextAddress.fetch_add(step);
        void* mapping = mmap(reinterpret_cast<void*>(hint), mappingSize, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED)
            return nullptr;
        // Without MAP_FIXED the hint is only a wish. A mapping placed below it is given back,
        // which keeps block addresses growing.
        if (reinterpret_cast<uint64_t>(mapping) >= hint)
            return mapping;
        munmap(mapping, mappingSize);
    }
    return nullptr;
}

void* DebugAllocator::Allocate(uint64_t size, int alignment)
{
    // For 100 bytes at alignment 16 and 4096-byte pages this is 8323 rounded down to 8192. The
    // guard starts at offset 4096, the user bytes at 3984 and the header at 3968.
    uint64_t mappingSize = AlignDown(size + uint64_t(alignment) + 2 * m_PageSize + 15, m_PageSize);
    auto* mapping = static_cast<char*>(MapBlock(mappingSize));
    if (mapping == nullptr)
        return nullptr;
    char* guard = reinterpret_cast<char*>(AlignDown(reinterpret_cast<uintptr_t>(mapping + mappingSize), m_PageSize)) -
                  m_PageSize;
    if (m_GuardMode == 2)
    {
        mprotect(guard, m_PageSize, PROT_NONE);
        madvise(guard, m_PageSize, MADV_DONTNEED);
    }
    else if (m_GuardMode == 1)
    {
        mprotect(guard, m_PageSize, PROT_READ);
    }
    char* user = reinterpret_cast<char*>(AlignDown(reinterpret_cast<uintptr_t>(guard) - size, uint64_t(alignment)));
    *DebugHeaderOf(user) = DebugHeader{size, uint16_t(user - mapping), uint16_t(mappingSize - size), kLiveTag};

    MutexLock lock(m_Mutex);
    AddAllocationStatistics(size, mappingSize - size);
    m_ReservedBytes += mappingSize;
    return user;
}

void DebugAllocator::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    // Copied out because the header goes away with the mapping. Size plus surplus restores the
    // full length: 100 + 8092 = 8192.
    DebugHeader header = *DebugHeaderOf(pointer);
    uint64_t mappingSize = header.size + header.mappingSurplus;
    {
        MutexLock lock(m_Mutex);
        RemoveAllocationStatistics(header.size, mappingSize - header.size);
        m_ReservedBytes -= mappingSize;
    }
    munmap(static_cast<char*>(pointer) - header.offsetInMapping, mappingSize);
}

void* DebugAllocator::Reallocate(void* pointer, uint64_t size, int alignment)
{
    // Every block has pages of its own: a new size is always a new mapping.
    return ReallocateByCopy(pointer, size, alignment);
}

bool DebugAllocator::Contains(const void* pointer)
{
    return pointer != nullptr && DebugHeaderOf(pointer)->tag == kLiveTag;
}

uint64_t DebugAllocator::GetBlockSize(const void* pointer)
{
    return DebugHeaderOf(pointer)->size;
}
