#pragma once

#include "Runtime/Networking/NetworkViewID.h"

#include <cstdint>
#include <utility>
#include <vector>

// Allocated view IDs come in batches of consecutive IDs that the server hands to
// players, so any peer can tell by arithmetic who owns an ID: batch b covers
// b * batch size to b * batch size + batch size - 1.
class NetworkViewIDAllocator
{
public:
    NetworkViewIDAllocator() { Reset(50, 100, 0, -1); }

    void Reset(uint32_t batchSize, int32_t minimumIDs, int32_t serverPlayerID, int32_t ownPlayerID);
    // Server: gives the next batch to the player; its index.
    uint32_t AllocateBatch(int32_t playerID);
    // Client: takes a batch the server handed out.
    void AddBatch(uint32_t batchIndex);
    // Server: a batch of its own, whose IDs it allocates without counting as a
    // client's batch.
    void AllocateOwnBatch();
    // Server: how many batches the player received.
    size_t CountBatchesOf(int32_t playerID) const;
    void OnBatchRequested() { ++m_OutstandingRequests; }
    void OnBatchReceived()
    {
        if (m_OutstandingRequests > 0)
            --m_OutstandingRequests;
    }
    int32_t GetOutstandingRequests() const { return m_OutstandingRequests; }
    // Client: the next free allocated ID (zero ID when none is left).
    NetworkViewID AllocateViewID();
    // The owner: the server for scene IDs; for allocated IDs the player of the batch
    // (the server's view) or this player for its own batches (a client's view);
    // -1 for a batch the server never handed out.
    int32_t Owner(const NetworkViewID& id) const;

    uint32_t GetBatchSize() const { return m_BatchSize; }
    int32_t GetMinimumIDs() const { return m_MinimumIDs; }
    // Batches a new player must receive: (minimum - 1) / size + 1.
    uint32_t BatchesForNewPlayer() const;
    const std::vector<uint32_t>& GetMyBatches() const { return m_MyBatches; }
    size_t GetFreeIDCount() const;

private:
    std::vector<int32_t> m_BatchOwners;
    std::vector<uint32_t> m_MyBatches;
    std::vector<std::pair<uint32_t, uint32_t>> m_FreeRanges;
    uint32_t m_BatchSize = 50;
    int32_t m_MinimumIDs = 100;
    int32_t m_OwnPlayerID = -1;
    int32_t m_ServerPlayerID = 0;
    int32_t m_OutstandingRequests = 0;
};
