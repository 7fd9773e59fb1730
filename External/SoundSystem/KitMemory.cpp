/*
 * Routes the kit's allocations through three replaceable callbacks, which default to malloc,
 * realloc and free. Allocate, Reallocate and Free load the current callback on each call and pass
 * the memory type along, and FloatBlock sits on top of them.
 */
#include "External/SoundSystem/KitMemory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace SoundSystem
{
namespace
{
void* MallocHook(uint32_t size, uint32_t)
{
    return std::malloc(size);
}
void* ReallocHook(void* pointer, uint32_t size, uint32_t)
{
    return std::realloc(pointer, size);
}
void FreeHook(void* pointer, uint32_t)
{
    std::free(pointer);
}

struct Hooks
{
    std::atomic<MemoryAllocCallback> alloc{&MallocHook};
    std::atomic<MemoryReallocCallback> realloc{&ReallocHook};
    std::atomic<MemoryFreeCallback> free{&FreeHook};
};

Hooks& MemoryHooks()
{
    // Built on first use, so an allocation made during static initialisation already finds the
    // default hooks.
    static Hooks hooks;
    return hooks;
}
} // namespace

Result Memory_Initialize(MemoryAllocCallback alloc, MemoryReallocCallback realloc, MemoryFreeCallback free)
{
    if (alloc == nullptr || realloc == nullptr || free == nullptr)
        return kErrInvalidParam;
    Hooks& hooks = MemoryHooks();
    // Each store is atomic but the three together are not, and existing blocks would go to the new
    // free hook, so install hooks before anything is allocated.
    hooks.alloc = alloc;
    hooks.realloc = realloc;
    hooks.free = free;
    return kOK;
}

namespace Kit
{
void* Allocate(size_t size, uint32_t type)
{
    // The hooks take 32-bit sizes; without this limit 0x100000010 would shrink to 16 bytes. Zero
    // becomes 1 below.
    if (size > 0xFFFFFFF0u)
        return nullptr;
    return MemoryHooks().alloc.load()(uint32_t(size == 0 ? 1 : size), type);
}

void* Reallocate(void* pointer, size_t size, uint32_t type)
{
    if (size > 0xFFFFFFF0u)
        return nullptr;
    if (pointer == nullptr)
        return Allocate(size, type);
    return MemoryHooks().realloc.load()(pointer, uint32_t(size == 0 ? 1 : size), type);
}

void Free(void* pointer, uint32_t type)
{
    if (pointer != nullptr)
        MemoryHooks().free.load()(pointer, type);
}

bool FloatBlock::Reset(size_t count, uint32_t type)
{
    // Freed under the type it was allocated with, before m_Type changes.
    Free(m_Data, m_Type);
    m_Data = nullptr;
    m_Count = 0;
    m_Type = type;
    if (count == 0)
        return true;
    m_Data = static_cast<float*>(Allocate(count * sizeof(float), type));
    if (m_Data == nullptr)
        return false;
    std::memset(m_Data, 0, count * sizeof(float));
    m_Count = count;
    return true;
}
} // namespace Kit
} // namespace SoundSystem
