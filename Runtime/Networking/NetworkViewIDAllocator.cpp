/*
 * Keeps the books on batches of view IDs, for the server that gives them out and for the client
 * that uses them up. The server records one owner per batch, in order, so a batch's index is its
 * position in that list. Ranges of unused IDs are kept apart from ownership and shrink from the
 * front as IDs are taken.
 */
#include "Runtime/Networking/NetworkViewIDAllocator.h"

#include <algorithm>

void NetworkViewIDAllocator::Reset(uint32_t batchSize, int32_t minimumIDs, int32_t serverPlayerID, int32_t ownPlayerID)
{
    m_BatchSize = batchSize;
    m_MinimumIDs = minimumIDs;
    m_ServerPlayerID = serverPlayerID;
    m_OwnPlayerID = ownPlayerID;
    m_BatchOwners.clear();
    m_MyBatches.clear();
    m_FreeRanges.clear();
    m_OutstandingRequests = 0;
}

uint32_t NetworkViewIDAllocator::AllocateBatch(int32_t playerID)
{
    m_BatchOwners.push_back(playerID);
    return static_cast<uint32_t>(m_BatchOwners.size() - 1);
}

void NetworkViewIDAllocator::AddBatch(uint32_t batchIndex)
{
    m_MyBatches.push_back(batchIndex);
    m_FreeRanges.emplace_back(batchIndex * m_BatchSize, m_BatchSize);
}

void NetworkViewIDAllocator::AllocateOwnBatch()
{
    const uint32_t batch = AllocateBatch(m_OwnPlayerID);
    // The batch stays out of m_MyBatches, because a non-empty list there makes Owner answer as a
    // client and ignore the table of owners.
    m_FreeRanges.emplace_back(batch * m_BatchSize, m_BatchSize);
}

size_t NetworkViewIDAllocator::CountBatchesOf(int32_t playerID) const
{
    return static_cast<size_t>(std::count(m_BatchOwners.begin(), m_BatchOwners.end(), playerID));
}

NetworkViewID NetworkViewIDAllocator::AllocateViewID()
{
    // A used-up range is dropped only at the next call, so several empty ones may have to go
    // first.
    while (!m_FreeRanges.empty() && m_FreeRanges.front().second == 0)
        m_FreeRanges.erase(m_FreeRanges.begin());
    if (m_FreeRanges.empty())
        return {};
    auto& range = m_FreeRanges.front();
    const NetworkViewID id = NetworkViewID::Allocated(range.first);
    ++range.first;
    --range.second;
    return id;
}

int32_t NetworkViewIDAllocator::Owner(const NetworkViewID& id) const
{
    if (id.kind == NetworkViewID::kScene)
        return m_ServerPlayerID;
    // With batches of 50, ID 120 lies in batch 2, which covers 100 to 149.
    const uint32_t batch = m_BatchSize == 0 ? 0 : id.id / m_BatchSize;
    // Without received batches the owner table decides. A client knows only its own batches and
    // puts every other ID down to the server.
    if (m_MyBatches.empty())
        return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
    return std::find(m_MyBatches.begin(), m_MyBatches.end(), batch) != m_MyBatches.end() ? m_OwnPlayerID
                                                                                         : m_ServerPlayerID;
}

uint32_t NetworkViewIDAllocator::BatchesForNewPlayer() const
{
    // Rounds up: with batches of 50, a minimum of 100 gives 99 / 50 + 1 = 2 batches, and 101 gives
    // 3.
    const uint32_t quotient = m_BatchSize == 0 ? 0 : static_cast<uint32_t>(m_MinimumIDs - 1) / m_BatchSize;
    return quotient + 1;
}

size_t NetworkViewIDAllocator::GetFreeIDCount() const
{
    size_t count = 0;
    for (const auto& range : m_FreeRanges)
        count += range.second;
    return count;
}
