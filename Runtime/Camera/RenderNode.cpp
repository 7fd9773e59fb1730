/*
 * Stores one frame's render nodes and the side memory allocated for them. The queue owns the node
 * array and the counted references in it, while the page allocator serves raw blocks through a
 * cursor kept by the caller, so the mutex is taken only when a page is added. Clear drops nodes
 * and references but leaves the pages, which go with the destructor or FreeAllPages.
 */
#include "Runtime/Camera/RenderNode.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>

// ---- Per-frame pages ---------------------------------------------------------------

void* RenderNodePageAllocator::Allocate(Cursor& cursor, size_t size)
{
    // Rounding up keeps the cursor 8-byte aligned for the next block: 13 becomes 16, and 16 stays
    // 16.
    size = (size + 7) & ~size_t(7);
    if (cursor.remaining < size)
        AcquirePage(cursor, size);
    void* result = cursor.current;
    cursor.current += size;
    cursor.remaining -= size;
    return result;
}

void RenderNodePageAllocator::AcquirePage(Cursor& cursor, size_t size)
{
    // A request above the minimum gets a page of exactly its size. The unused tail of the cursor's
    // former page is abandoned until all pages are freed.
    const size_t pageSize = std::max(size, kMinimumPageSize);
    void* page = ROVED_MALLOC(m_Label, pageSize);
    {
        std::lock_guard<std::mutex> lock(m_PagesMutex);
        m_Pages.push_back(page);
    }
    cursor.current = static_cast<uint8_t*>(page);
    cursor.remaining = pageSize;
}

void RenderNodePageAllocator::FreeAllPages()
{
    for (void* page : m_Pages)
        ROVED_FREE(m_Label, page);
    m_Pages.clear();
}

// ---- Render-node queue -----------------------------------------------------------------

RenderNodeQueue::RenderNodeQueue(MemoryLabel label) : m_Label(label), m_Nodes(label), m_Pages(label) {}

RenderNodeQueue::~RenderNodeQueue()
{
    // Clear still reads the nodes' material arrays, which may lie in the pages, so the pages go
    // last.
    Clear();
    m_Pages.FreeAllPages();
}

void RenderNodeQueue::Clear()
{
    for (int32_t i = 0; i < int32_t(m_Nodes.size()); ++i)
    {
        RenderNode& node = m_Nodes[size_t(i)];
        // The callback runs before the releases below, while the node still holds its references.
        if (node.cleanupCallback != nullptr)
            node.cleanupCallback(*this, i);
        if (node.customProperties != nullptr)
            node.customProperties->Release(node.customProperties->GetMemoryLabel());
        for (int32_t m = 0; m < node.materialCount && node.materials != nullptr; ++m)
            if (node.materials[m].sharedMaterialData != nullptr)
                node.materials[m].sharedMaterialData->Release(kMemMaterial);
    }
    dynamic_array<RenderNode> empty(m_Label);
    m_Nodes.swap(empty);
    m_PreparedCount = 0;
    m_ExtraCount = 0;
}

void RenderNodeQueue::ResizeZeroed(int32_t count)
{
    const size_t oldSize = m_Nodes.size();
    m_Nodes.resize(size_t(count));
    // Value-initialised nodes are already zero; make it explicit for the padding
    // too, so nothing ever reads garbage.
    if (size_t(count) > oldSize)
        std::memset(static_cast<void*>(m_Nodes.data() + oldSize), 0, (size_t(count) - oldSize) * sizeof(RenderNode));
}

void RenderNodeQueue::SetCounts(int32_t prepared, int32_t extra)
{
    m_PreparedCount = prepared;
    m_ExtraCount = extra;
}
