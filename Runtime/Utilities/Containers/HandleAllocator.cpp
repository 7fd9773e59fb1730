#include "Runtime/Utilities/Containers/HandleAllocator.h"

#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// Value of a slot that can never match a handle: its index bits name no slot in
// use. Slot 0 holds it from the start, retired slots once their generations are spent.
constexpr uint32_t kUnusableSlot = HandleAllocator::kIndexMask;
constexpr uint32_t kLastGeneration = 0; // the 256th generation a slot hands out (1, 2, ..., 255, 0)
} // namespace

HandleAllocator::HandleAllocator(MemoryLabel label) : m_Slots(label), m_FreeHead(1)
{
    m_Slots.push_back(kUnusableSlot);
}

HandleAllocator::~HandleAllocator()
{
    m_FreeHead = 0xFFFFFFFFu;
}

uint32_t HandleAllocator::Allocate()
{
    if (m_FreeHead == m_Slots.size())
    {
        ROVED_CHECK(m_Slots.size() < kMaxSlots, kInvalidHandle, "HandleAllocator: every handle slot is in use");
        m_Slots.push_back(uint32_t(m_Slots.size() + 1) & kIndexMask);
    }
    const uint32_t index = m_FreeHead;
    const uint32_t value = m_Slots[index];
    m_FreeHead = value & kIndexMask;
    const uint32_t generation = ((value >> kGenerationShift) + 1) & 0xFF;
    const uint32_t handle = index | (generation << kGenerationShift);
    m_Slots[index] = handle;
    return handle;
}

bool HandleAllocator::IsValid(uint32_t handle) const
{
    const uint32_t index = handle & kIndexMask;
    return index < m_Slots.size() && m_Slots[index] == handle;
}

void HandleAllocator::Free(uint32_t handle)
{
    if (IsValid(handle))
        ReleaseSlot(handle & kIndexMask);
}

void HandleAllocator::FreeIndex(uint32_t index)
{
    if (index != 0 && index < m_Slots.size() && (m_Slots[index] & kIndexMask) == index)
        ReleaseSlot(index);
}

// The slot keeps its generation and joins the free list, unless it has handed out
// its last generation: reusing it would bring an old handle back to life.
void HandleAllocator::ReleaseSlot(uint32_t index)
{
    const uint32_t generationBits = m_Slots[index] & ~kIndexMask;
    if ((generationBits >> kGenerationShift) == kLastGeneration)
    {
        m_Slots[index] = kUnusableSlot;
        return;
    }
    m_Slots[index] = generationBits | m_FreeHead;
    m_FreeHead = index;
}

void HandleAllocator::FreeAll()
{
    for (uint32_t index = 1; index < m_Slots.size(); ++index)
    {
        if ((m_Slots[index] & kIndexMask) == index)
            ReleaseSlot(index);
    }
}
