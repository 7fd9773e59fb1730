/*
 * Looks a layout up in the published snapshot first, and only on a miss takes the mutex, searches
 * again and falls back to the pending map or a new declaration. Merging moves the pending pointers
 * into a new snapshot without recreating anything, so a pointer handed out earlier stays valid
 * until the declarations are cleared.
 */
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

#include <algorithm>

// Starts with an empty snapshot so that readers never meet a null pointer.
VertexDeclarationCache::VertexDeclarationCache() : m_Published(new Snapshot()) {}

VertexDeclarationCache::~VertexDeclarationCache()
{
    // Derived caches clear their declarations in their own destructors, while
    // DeleteVertexDeclaration still exists; only the snapshots are left here.
    FreeRetiredSnapshots();
    delete m_Published.load(std::memory_order_acquire);
}

VertexDeclaration* VertexDeclarationCache::FindIn(const Snapshot& snapshot, const VertexChannelsLayout& layout)
{
    const auto it =
        std::lower_bound(snapshot.begin(), snapshot.end(), layout,
                         [](const Entry& entry, const VertexChannelsLayout& key) { return entry.layout < key; });
    // lower_bound gives the first entry not less than the layout, which may be a different one,
    // hence the equality test.
    return it != snapshot.end() && it->layout == layout ? it->declaration : nullptr;
}

VertexDeclaration* VertexDeclarationCache::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    if (VertexDeclaration* published = FindIn(*m_Published.load(std::memory_order_acquire), layout))
        return published;

    MutexLock lock(m_Mutex);
    // A merge may have published it since the search above.
    if (VertexDeclaration* published = FindIn(*m_Published.load(std::memory_order_acquire), layout))
        return published;
    const auto pending = m_Pending.find(layout);
    if (pending != m_Pending.end())
        return pending->second;
    // Created with the mutex held, so two threads missing the same layout get one declaration.
    VertexDeclaration* declaration = CreateVertexDeclaration(layout);
    m_Pending.emplace(layout, declaration);
    return declaration;
}

void VertexDeclarationCache::MergePendingDeclarations()
{
    MutexLock lock(m_Mutex);
    // Without this, each call would copy the snapshot and retire the old one for nothing.
    if (m_Pending.empty())
        return;
    const Snapshot* old = m_Published.load(std::memory_order_acquire);
    auto* merged = new Snapshot();
    merged->reserve(old->size() + m_Pending.size());
    auto pending = m_Pending.begin();
    // Merges two sorted sequences: old B, D and pending A, C, E give A, B, C, D, E. No layout is
    // in both, since one becomes pending only after the published search failed.
    for (const Entry& entry : *old)
    {
        for (; pending != m_Pending.end() && pending->first < entry.layout; ++pending)
            merged->push_back(Entry{pending->first, pending->second});
        merged->push_back(entry);
    }
    for (; pending != m_Pending.end(); ++pending)
        merged->push_back(Entry{pending->first, pending->second});
    m_Pending.clear();
    // Stored only once it is complete, as readers may search it from this moment on.
    m_Published.store(merged, std::memory_order_release);
    m_Retired.push_back(old);
}

void VertexDeclarationCache::ClearDeclarations()
{
    // Merging first brings pending declarations into the snapshot, so the loop below deletes them
    // too. It takes the mutex itself and must finish before the lock here.
    MergePendingDeclarations();
    MutexLock lock(m_Mutex);
    // An empty snapshot takes its place, so the cache can be used again.
    const Snapshot* published = m_Published.exchange(new Snapshot(), std::memory_order_acq_rel);
    for (const Entry& entry : *published)
        DeleteVertexDeclaration(entry.declaration);
    delete published;
    FreeRetiredSnapshots();
}

void VertexDeclarationCache::FreeRetiredSnapshots()
{
    for (const Snapshot* snapshot : m_Retired)
        delete snapshot;
    m_Retired.clear();
}

size_t VertexDeclarationCache::GetPublishedCount() const
{
    return m_Published.load(std::memory_order_acquire)->size();
}

size_t VertexDeclarationCache::GetPendingCount()
{
    MutexLock lock(m_Mutex);
    return m_Pending.size();
}
