#pragma once

// Template definitions, for the explicit instantiation and for tests that
// supply their own memory source.
#include "Runtime/Core/Allocator/DefaultAllocator.h"

#include "Runtime/Core/Allocator/HeapBlockHeader.h"

#include <algorithm>
#include <cstring>


template <typename LowLevel>
void* RovedDefaultAllocator<LowLevel>::Allocate(uint64_t size, int alignment)
{
    void* raw = LowLevel::Malloc(HeapBlockHeader::RawSizeFor(size, alignment));
    if (raw == nullptr)
        return nullptr;
    void* user = HeapBlockHeader::Write(raw, size, alignment);
    MutexLock lock(m_Mutex);
    AddAllocationStatistics(size, kBlockOverhead);
    m_ReservedBytes += size + kBlockOverhead;
    m_Registry.Register(user);
    return user;
}

template <typename LowLevel>
void RovedDefaultAllocator<LowLevel>::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    uint64_t size = HeapBlockHeader::SizeOf(pointer);
    char* raw = HeapBlockHeader::RawOf(pointer);
    {
        MutexLock lock(m_Mutex);
        RemoveAllocationStatistics(size, kBlockOverhead);
        m_ReservedBytes -= size + kBlockOverhead;
        m_Registry.Unregister(pointer);
    }
    LowLevel::Free(raw);
}

// One lock for the ownership test and the release.
template <typename LowLevel>
bool RovedDefaultAllocator<LowLevel>::TryDeallocate(void* pointer)
{
    if (pointer == nullptr)
        return true;
    uint64_t size;
    {
        MutexLock lock(m_Mutex);
        if (!m_Registry.Unregister(pointer))
            return false;
        size = HeapBlockHeader::SizeOf(pointer);
        RemoveAllocationStatistics(size, kBlockOverhead);
        m_ReservedBytes -= size + kBlockOverhead;
    }
    LowLevel::Free(HeapBlockHeader::RawOf(pointer));
    return true;
}

template <typename LowLevel>
void* RovedDefaultAllocator<LowLevel>::Reallocate(void* pointer, uint64_t size, int alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    uint64_t oldSize = HeapBlockHeader::SizeOf(pointer);
    uint32_t oldGap = HeapBlockHeader::GapOf(pointer);
    char* oldRaw = HeapBlockHeader::RawOf(pointer);
    // Out of the registry before the heap can free the block: another thread's
    // allocation may take the address at once and register it as its own.
    {
        MutexLock lock(m_Mutex);
        m_Registry.Unregister(pointer);
    }
    auto* raw = static_cast<char*>(LowLevel::Realloc(oldRaw, HeapBlockHeader::RawSizeFor(size, alignment)));
    if (raw == nullptr)
    {
        MutexLock lock(m_Mutex);
        m_Registry.Register(pointer);
        return nullptr;
    }

    uint32_t newGap = HeapBlockHeader::GapFor(raw, alignment);
    if (newGap != oldGap)
        std::memmove(raw + newGap + HeapBlockHeader::kHeaderSize, raw + oldGap + HeapBlockHeader::kHeaderSize, std::min(oldSize, size));
    void* user = HeapBlockHeader::Write(raw, size, alignment);

    MutexLock lock(m_Mutex);
    RemoveAllocationStatistics(oldSize, kBlockOverhead);
    m_ReservedBytes -= oldSize + kBlockOverhead;
    AddAllocationStatistics(size, kBlockOverhead);
    m_ReservedBytes += size + kBlockOverhead;
    m_Registry.Register(user);
    return user;
}

template <typename LowLevel>
bool RovedDefaultAllocator<LowLevel>::Contains(const void* pointer)
{
    MutexLock lock(m_Mutex);
    return m_Registry.Contains(pointer);
}

template <typename LowLevel>
uint64_t RovedDefaultAllocator<LowLevel>::GetBlockSize(const void* pointer)
{
    return HeapBlockHeader::SizeOf(pointer);
}
