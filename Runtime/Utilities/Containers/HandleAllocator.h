#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

// 32-bit handles made of a 24-bit slot index and an 8-bit generation. A slot in
// use stores its own handle, so validity is one load and one compare; a free slot
// stores the index of the next free slot. Handle 0 is never valid.
//
// Each reuse of a slot raises its generation. After a slot has handed out all 256
// generations it is retired instead of being reused, so a handle that was freed
// never becomes valid again. Not locked: one owner per table.
class HandleAllocator
{
public:
    static constexpr uint32_t kInvalidHandle = 0;
    static constexpr uint32_t kIndexMask = 0x00FFFFFF;
    static constexpr int kGenerationShift = 24;
    // Largest table: index 0x00FFFFFF stays unused so that it can mark retired slots.
    static constexpr uint32_t kMaxSlots = kIndexMask;

    explicit HandleAllocator(MemoryLabel label);
    ~HandleAllocator();
    HandleAllocator(const HandleAllocator&) = delete;
    HandleAllocator& operator=(const HandleAllocator&) = delete;

    // kInvalidHandle (logged) when all 16,777,214 slots are taken.
    uint32_t Allocate();
    // The index of a new handle (0 when none can be had).
    uint32_t AllocateIndex() { return Allocate() & kIndexMask; }
    // Handles that are not valid (already freed, never issued) are ignored.
    void Free(uint32_t handle);
    void FreeIndex(uint32_t index);
    bool IsValid(uint32_t handle) const;
    // Frees every handle in use.
    void FreeAll();

    static uint32_t IndexOf(uint32_t handle) { return handle & kIndexMask; }
    static uint32_t GenerationOf(uint32_t handle) { return handle >> kGenerationShift; }
    size_t GetSlotCount() const { return m_Slots.size(); }

private:
    void ReleaseSlot(uint32_t index);

    dynamic_array<uint32_t> m_Slots;
    uint32_t m_FreeHead;
};
