/*
 * Checks how view IDs map to players through batches of consecutive IDs, on a server, on a client
 * and with a batch size of zero.
 */
#include "Runtime/Networking/NetworkViewIDAllocator.h"

#include <gtest/gtest.h>

TEST(NetworkViewIDAllocator, OwnersFollowFromBatchArithmetic)
{
    NetworkViewIDAllocator server;
    server.Reset(50, 100, 0, 0);
    // 100 IDs in batches of 50 make 2 batches.
    EXPECT_EQ(server.BatchesForNewPlayer(), 2u);
    EXPECT_EQ(server.AllocateBatch(1), 0u);
    EXPECT_EQ(server.AllocateBatch(1), 1u);
    EXPECT_EQ(server.AllocateBatch(2), 2u);
    // 120 / 50 is batch 2, held by player 2; 150 falls in batch 3, which nobody holds.
    EXPECT_EQ(server.Owner(NetworkViewID::Allocated(120)), 2);
    EXPECT_EQ(server.Owner(NetworkViewID::Allocated(49)), 1);
    EXPECT_EQ(server.Owner(NetworkViewID::Allocated(150)), -1);
    EXPECT_EQ(server.Owner(NetworkViewID::Scene(3, 0)), 0);

    NetworkViewIDAllocator client;
    client.Reset(50, 100, 0, 7);
    client.AddBatch(4);
    client.AddBatch(5);
    // 230 / 50 is batch 4, its own; 120 lies in a foreign batch, which a client ascribes to player
    // 0.
    EXPECT_EQ(client.Owner(NetworkViewID::Allocated(230)), 7);
    EXPECT_EQ(client.Owner(NetworkViewID::Allocated(120)), 0);
    EXPECT_EQ(client.GetFreeIDCount(), 100u);
    EXPECT_EQ(client.AllocateViewID(), NetworkViewID::Allocated(200));

    NetworkViewIDAllocator zeroSize;
    zeroSize.Reset(0, 100, 0, 0);
    // A zero size must not be divided by: one batch is still granted, and no allocated ID has an
    // owner.
    EXPECT_EQ(zeroSize.BatchesForNewPlayer(), 1u);
    EXPECT_EQ(zeroSize.Owner(NetworkViewID::Allocated(77)), -1);
}
