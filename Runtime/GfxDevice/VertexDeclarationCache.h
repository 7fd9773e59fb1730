#pragma once

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <atomic>
#include <map>
#include <vector>

// Maps vertex layouts to a device's declarations so that each layout is created
// once per device. Each renderer derives its cache and supplies creation and
// deletion.
//
// Lookups come from the main thread and the render thread at once. Published
// declarations live in an immutable sorted snapshot that readers reach through
// one atomic pointer (acquire) without a lock; new declarations wait in the
// pending map under the mutex until a merge publishes a new snapshot (release).
// Replaced snapshots stay alive until the cache is cleared, since a reader may
// still be searching one.
class VertexDeclarationCache
{
public:
    VertexDeclarationCache();
    virtual ~VertexDeclarationCache();
    VertexDeclarationCache(const VertexDeclarationCache&) = delete;
    VertexDeclarationCache& operator=(const VertexDeclarationCache&) = delete;

    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout);

    // Publishes every pending declaration.
    void MergePendingDeclarations();
    // Merges, then deletes every declaration. No lookup may run at the same time.
    void ClearDeclarations();

    size_t GetPublishedCount() const;
    size_t GetPendingCount();

protected:
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexChannelsLayout& layout) = 0;
    virtual void DeleteVertexDeclaration(VertexDeclaration* declaration) = 0;

private:
    struct Entry
    {
        VertexChannelsLayout layout;
        VertexDeclaration* declaration;
    };
    using Snapshot = std::vector<Entry>;

    static VertexDeclaration* FindIn(const Snapshot& snapshot, const VertexChannelsLayout& layout);
    void FreeRetiredSnapshots();

    std::atomic<const Snapshot*> m_Published;
    std::vector<const Snapshot*> m_Retired;
    std::map<VertexChannelsLayout, VertexDeclaration*> m_Pending;
    Mutex m_Mutex;
};
