/*
 * Serves allocations from one malloc'd block used as a stack and passes what does not fit to the
 * overflow label's allocator, keeping count of the bytes there and their peak. Once stack and
 * overflow are both empty, PerFrameMaintenance turns that peak into a larger block. TLSAllocator
 * forwards allocations and frees to the stack attached to the calling thread, and adds up the
 * stacks in its table for the totals. A thread gets memory through it only between AttachThread
 * and DetachThread, which deletes the stack.
 */
#include "Runtime/Core/Allocator/StackAllocator.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace
{
// Counts the live TLSAllocator instances. A second one is reported but still constructed; it then
// finds its stacks through its own key on threads whose cache belongs to the first.
std::atomic<int> gTLSAllocatorInstances{0};
} // namespace

StackAllocator::StackAllocator(uint64_t blockSize, MemoryLabel overflowLabel, const char* name)
    : BaseAllocator(name), m_Block(static_cast<char*>(std::malloc(blockSize))), m_BlockSize(blockSize),
      m_OverflowLabel(overflowLabel)
{
    m_ReservedBytes = blockSize;
}

StackAllocator::~StackAllocator()
{
    std::free(m_Block);
}

BaseAllocator* StackAllocator::OverflowAllocator() const
{
    return GetMemoryManager().GetAllocator(m_OverflowLabel);
}



void* StackAllocator::AllocateOverflow(uint64_t size, int alignment)
{
    BaseAllocator* overflow = OverflowAllocator();
    void* result = overflow->Allocate(size, RoundAlignment(alignment));
    if (result != nullptr)
    {
        // Counts the size the overflow allocator reports, not the one requested, because
        // DeallocateOverflow can ask only for the former when it subtracts.
        m_OverflowBytes += int64_t(overflow->GetBlockSize(result));
        m_OverflowPeak = std::max(m_OverflowPeak, m_OverflowBytes);
    }
    return result;
}

bool StackAllocator::DeallocateOverflow(void* pointer)
{
    BaseAllocator* overflow = OverflowAllocator();
    // The size must be read while the block is still allocated, so before the Deallocate.
    m_OverflowBytes -= int64_t(overflow->GetBlockSize(pointer));
    overflow->Deallocate(pointer);
    return true;
}




// Null allocates. An overflow block stays with the overflow allocator, even if the stack has room
// again. A stack block is resized in place if it can be, and otherwise goes through
// ReallocateByCopy.
void* StackAllocator::Reallocate(void* pointer, uint64_t size, int alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    if (!InBlock(pointer))
    {
        BaseAllocator* overflow = OverflowAllocator();
        // Read first, since the old pointer may no longer be valid after the call. When the resize
        // fails, the counts stay as they were.
        int64_t oldBytes = int64_t(overflow->GetBlockSize(pointer));
        void* resized = overflow->Reallocate(pointer, size, RoundAlignment(alignment));
        if (resized != nullptr)
        {
            m_OverflowBytes += int64_t(overflow->GetBlockSize(resized)) - oldBytes;
            m_OverflowPeak = std::max(m_OverflowPeak, m_OverflowBytes);
        }
        return resized;
    }

    uint64_t oldSize = HeaderOf(pointer)->sizeWord >> 1;
    bool aligned = (reinterpret_cast<uintptr_t>(pointer) & uintptr_t(alignment - 1)) == 0;
    uint64_t spaceAfterTop = uint64_t(m_Block + m_BlockSize - FreePosition());
    // Any block may shrink in place, but only the top one may grow, as another block's header
    // follows the rest. The comparison is strict: a top block of 100 bytes with 50 free after it
    // grows in place to 149 bytes, while 150 takes the copying path.
    if ((size <= oldSize || pointer == m_Top) && aligned && spaceAfterTop + oldSize > size)
    {
        Header* header = HeaderOf(pointer);
        // m_Top needs no update: it points at the block's start, and FreePosition derives the end
        // of the stack from this size.
        header->sizeWord = uint32_t(size * 2) | (header->sizeWord & kFreedBit);
        m_AllocatedBytes = m_AllocatedBytes - oldSize + size;
        m_PeakAllocatedBytes = std::max(m_PeakAllocatedBytes, m_AllocatedBytes);
        return pointer;
    }
    return ReallocateByCopy(pointer, size, alignment);
}

bool StackAllocator::Contains(const void* pointer)
{
    if (pointer == m_Top && pointer != nullptr)
        return true;
    // With an empty stack no address in the block is in use, so the question goes on to the
    // overflow allocator.
    if (m_Top != nullptr && InBlock(pointer))
        return true;
    return OverflowAllocator()->Contains(pointer);
}

uint64_t StackAllocator::GetBlockSize(const void* pointer)
{
    return InBlock(pointer) ? HeaderOf(pointer)->sizeWord >> 1 : OverflowAllocator()->GetBlockSize(pointer);
}

void StackAllocator::PerFrameMaintenance(bool)
{
    // Replacing the block is possible only while nothing lives in it, which a null m_Top tells. A
    // block freed out of order keeps m_Top set until those above it are freed too. Without a peak
    // there is no reason to grow.
    if (m_Top != nullptr || m_OverflowBytes != 0 || m_OverflowPeak == 0)
        return;
    // Grow to cover what overflowed: double up to 1 MB, then 1-MB steps.
    const uint64_t kStep = 0x100000;
    uint64_t wanted = m_BlockSize + uint64_t(m_OverflowPeak);
    uint64_t size = 1;
    // A 1-MB block with a 1.5-MB peak wants 2.5 MB: the size passes 1 MB and 2 MB and ends at 3
    // MB.
    while (size < wanted)
        size = size <= kStep ? size * 2 : size + kStep;
    // The old block is freed only once the new one exists. On failure the peak is kept, so the
    // next maintenance tries again.
    char* grown = static_cast<char*>(std::malloc(size));
    if (grown == nullptr)
        return;
    std::free(m_Block);
    m_Block = grown;
    m_BlockSize = size;
    m_ReservedBytes = size;
    m_OverflowBytes = 0;
    m_OverflowPeak = 0;
}

template <typename T>
TLSAllocator<T>::TLSAllocator(const char* name) : BaseAllocator(name)
{
    if (gTLSAllocatorInstances.fetch_add(1) != 0)
        ErrorString("Only one instance of the TLS allocator is allowed because of TLS implementation");
    pthread_key_create(&m_Key, nullptr);
}

template <typename T>
TLSAllocator<T>::~TLSAllocator()
{
    // Gives up this thread's cache, because AttachThread lets another instance claim it only when
    // it has no owner.
    if (tCache.owner == this)
        tCache = ThreadCache{nullptr, nullptr};
    pthread_key_delete(m_Key);
    gTLSAllocatorInstances.fetch_sub(1);
}

template <typename T>
void* TLSAllocator<T>::Allocate(uint64_t size, int alignment)
{
    T* stack = Current();
    return stack != nullptr ? stack->Allocate(size, alignment) : nullptr;
}

template <typename T>
void* TLSAllocator<T>::Reallocate(void* pointer, uint64_t size, int alignment)
{
    T* stack = Current();
    return stack != nullptr ? stack->Reallocate(pointer, size, alignment) : nullptr;
}

template <typename T>
void TLSAllocator<T>::Deallocate(void* pointer)
{
    if (T* stack = Current())
        stack->TryDeallocate(pointer);
}

template <typename T>
bool TLSAllocator<T>::TryDeallocate(void* pointer)
{
    T* stack = Current();
    return stack != nullptr && stack->TryDeallocate(pointer);
}

template <typename T>
bool TLSAllocator<T>::Contains(const void* pointer)
{
    T* stack = Current();
    return stack != nullptr && stack->Contains(pointer);
}

template <typename T>
uint64_t TLSAllocator<T>::GetBlockSize(const void* pointer)
{
    T* stack = Current();
    return stack != nullptr ? stack->GetBlockSize(pointer) : StackAllocator::BlockSizeFromHeader(pointer);
}

// Covers the stacks of all attached threads, not just the caller's. Entries are null where no
// thread has attached or one has detached.
template <typename T>
uint64_t TLSAllocator<T>::GetAllocatedMemorySize() const
{
    uint64_t sum = 0;
    for (T* stack : m_Table)
        sum += stack != nullptr ? stack->GetAllocatedMemorySize() : 0;
    return sum;
}

template <typename T>
uint64_t TLSAllocator<T>::GetReservedMemorySize() const
{
    uint64_t sum = 0;
    for (T* stack : m_Table)
        sum += stack != nullptr ? stack->GetReservedMemorySize() : 0;
    return sum;
}

template <typename T>
uint64_t TLSAllocator<T>::GetBookkeepingSize() const
{
    uint64_t sum = 0;
    for (T* stack : m_Table)
        sum += stack != nullptr ? stack->GetBookkeepingSize() : 0;
    return sum;
}

// Takes ownership of the allocator, which must be a T created with kMemManager, since the cast is
// unchecked and DetachThread deletes it under that label.
template <typename T>
void TLSAllocator<T>::AttachThread(BaseAllocator* allocator)
{
    auto* stack = static_cast<T*>(allocator);
    pthread_setspecific(m_Key, stack);
    if (tCache.owner == nullptr || tCache.owner == this)
        tCache = ThreadCache{this, stack};
    MutexLock lock(m_TableMutex);
    for (T*& entry : m_Table)
    {
        if (entry == nullptr)
        {
            entry = stack;
            return;
        }
    }
}

template <typename T>
void TLSAllocator<T>::DetachThread()
{
    T* stack = Current();
    if (stack == nullptr)
        return;
    pthread_setspecific(m_Key, nullptr);
    // The owner stays set, so Current answers null from the cache without asking the key.
    if (tCache.owner == this)
        tCache.allocator = nullptr;
    {
        // The entry is cleared before the stack is deleted, because the totals follow every
        // non-null entry.
        MutexLock lock(m_TableMutex);
        for (T*& entry : m_Table)
        {
            if (entry == stack)
            {
                entry = nullptr;
                break;
            }
        }
    }
    DeleteWithLabel(stack, kMemManager);
}

// Reaches the calling thread's stack only, so each thread has to call this for its own stack to
// grow.
template <typename T>
void TLSAllocator<T>::PerFrameMaintenance(bool final)
{
    if (T* stack = Current())
        stack->PerFrameMaintenance(final);
}

template class TLSAllocator<StackAllocator>;
