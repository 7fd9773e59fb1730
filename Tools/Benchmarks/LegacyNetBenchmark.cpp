/*
 * Times two pairs of workloads and then counts heap blocks. In the delta pair, Move nudges some
 * views and Send encodes each view once into the first player's stream and copies the bytes to the
 * others; nothing goes onto a network. In the loopback pair, a client sends a burst of reliable
 * messages while the same thread services both ends, and an iteration ends when the server has
 * received them all. Connections and buffers are set up before the timed loops.
 */
#include "External/RakNet/BitStream.h"
#include "External/RakNet/RakPeer.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Networking/NetworkStatePacker.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

// The legacy multiplayer layer's state packing and procedure calls beside their
// baselines: delta updates of 200 transform states sent to 8 players, 10,000 sends,
// beside a hand-written loop comparing the same floats with the previous ones and
// writing the same bits; 10,000 reliable 256-byte procedure calls between two peers
// on 127.0.0.1 beside ENet alone sending the same bytes. Then the heap blocks of an
// update in which no view moved.

using RakNet::BitStream;

namespace
{
constexpr int kViews = 200;
constexpr int kPlayers = 8;
constexpr int kSends = 10000;
constexpr int kCalls = 10000;
constexpr size_t kCallBytes = 256;

// Ten floats in all: three of position, four of rotation and three of scale. HandSide flattens
// them in this order.
struct TransformState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale{1, 1, 1};
};

// Views move now and then: every 8th view each send, a different 8th each time.
void Move(std::vector<TransformState>& views, int send)
{
    // Send 9 starts at view 1 and moves views 1, 9, 17 and so on up to 193, 25 of the 200. The
    // step of 0.01 is far above the 1e-5 threshold, so a moved view has a change to send.
    for (int v = send % 8; v < kViews; v += 8)
        views[v].position.x += 0.01f;
}

// previous holds for each view the state record of its last send, which the packer compares
// against, and next is the scratch buffer for the record being written.
struct PackerSide
{
    // Written with = and a full type because a default member initializer cannot use parentheses,
    // and braces could be read as a list of elements.
    std::vector<TransformState> views = std::vector<TransformState>(kViews);
    std::vector<std::vector<uint8_t>> previous = std::vector<std::vector<uint8_t>>(kViews);
    std::vector<uint8_t> next;
    std::array<BitStream, kPlayers> streams;

    void Send()
    {
        for (int v = 0; v < kViews; ++v)
        {
            BitStream& stream = streams[0];
            stream.Reset();
            next.clear();
            // On the first send previous[v] is empty, so the packer gets a size of 0 and has no
            // earlier state to compare with.
            NetworkStatePacker packer(stream, &next, previous[v].data(), int32_t(previous[v].size()), false);
            packer.Serialize(views[v].position, 1e-5f);
            packer.Serialize(views[v].rotation, 1e-4f);
            packer.Serialize(views[v].scale, 1e-5f);
            // The new record becomes the one to compare with next time, and the old buffer becomes
            // the scratch space for the next view. clear() keeps its capacity, so buffers
            // circulate without new allocations once they have grown.
            previous[v].swap(next);
            // The state is the same for all players, so it is compared once and the other seven
            // streams get a copy of the finished bytes.
            for (int p = 1; p < kPlayers; ++p)
            {
                streams[p].Reset();
                streams[p].Write(stream.GetData(), stream.GetNumberOfBytesUsed());
            }
        }
    }
};

// The same comparison and bits written by hand, no state record.
struct HandSide
{
    std::vector<TransformState> views = std::vector<TransformState>(kViews);
    // The arrays start as zeros, so the first send writes just the values that differ from zero,
    // such as the scale of 1.
    std::vector<std::array<float, 10>> previous = std::vector<std::array<float, 10>>(kViews);
    std::array<BitStream, kPlayers> streams;

    void Send()
    {
        // In the order of values below: 1e-5 for position and scale, 1e-4 for rotation, the same
        // limits PackerSide passes to its packer.
        static constexpr float kThresholds[10] = {1e-5f, 1e-5f, 1e-5f, 1e-4f, 1e-4f, 1e-4f, 1e-4f, 1e-5f, 1e-5f, 1e-5f};
        for (int v = 0; v < kViews; ++v)
        {
            BitStream& stream = streams[0];
            stream.Reset();
            const TransformState& s = views[v];
            const float values[10] = {s.position.x, s.position.y, s.position.z, s.rotation.x, s.rotation.y,
                                      s.rotation.z, s.rotation.w, s.scale.x,    s.scale.y,    s.scale.z};
            // An unchanged float costs one bit and a changed one 33. A view that moved along x
            // takes 9 + 33 = 42 bits, which fill 6 bytes.
            for (int i = 0; i < 10; ++i)
            {
                if (std::fabs(values[i] - previous[v][i]) <= kThresholds[i])
                    stream.Write0();
                else
                {
                    stream.Write1();
                    stream.Write(values[i]);
                    // Updated only when the value is sent, so small drifts add up until they pass
                    // the threshold: after two steps of 0.6e-5 the difference is 1.2e-5 and the
                    // value goes out.
                    previous[v][i] = values[i];
                }
            }
            for (int p = 1; p < kPlayers; ++p)
            {
                streams[p].Reset();
                streams[p].Write(stream.GetData(), stream.GetNumberOfBytesUsed());
            }
        }
    }
};

void BM_DeltaPackerSends(benchmark::State& state)
{
    // Created outside the timed loop, so the second iteration continues from the records and
    // positions the first one left.
    PackerSide side;
    for (auto _ : state)
        for (int send = 0; send < kSends; ++send)
        {
            Move(side.views, send);
            side.Send();
        }
}

void BM_HandWrittenDeltaSends(benchmark::State& state)
{
    HandSide side;
    for (auto _ : state)
        for (int send = 0; send < kSends; ++send)
        {
            Move(side.views, send);
            side.Send();
        }
}

// ---- Reliable calls on the loopback
bool Pump(RakNet::RakPeer& peer, int& received)
{
    // Takes packets until none is waiting. Procedure calls are dispatched to their registered
    // function and added to received, which the caller resets; every packet is given back,
    // whatever its kind.
    while (RakNet::Packet* packet = peer.Receive())
    {
        if (packet->length() > 0 && packet->data()[0] == RakNet::ID_RPC)
        {
            peer.HandleRPCPacket(packet->data(), packet->length(), packet->systemAddress);
            ++received;
        }
        peer.DeallocatePacket(packet);
    }
    return true;
}

void BM_PeerProcedureCalls(benchmark::State& state)
{
    RakNet::RakPeer server;
    RakNet::RakPeer client;
    // Port 0 lets the system pick a free port, which is read back through GetInternalID for the
    // connection.
    server.Startup(4, 0);
    client.Startup(1, 0);
    client.Connect("127.0.0.1", server.GetInternalID().port, "");
    int received = 0;
    server.RegisterAsRemoteProcedureCall("Call", [](RakNet::RPCParameters&) {});
    // Connecting needs traffic in both directions, and one thread serves both peers, so each is
    // pumped in turn until both report the connection.
    while (server.GetNumberOfConnections() == 0 || client.GetNumberOfConnections() == 0)
    {
        Pump(server, received);
        Pump(client, received);
    }
    BitStream arguments;
    std::vector<uint8_t> payload(kCallBytes, 0x5A);
    arguments.Write(payload.data(), payload.size());
    const RakNet::SystemAddress target = server.GetInternalID();
    for (auto _ : state)
    {
        received = 0;
        for (int i = 0; i < kCalls; ++i)
        {
            client.RPC("Call", &arguments, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, target, false, nullptr);
            // Serving the server every 64 calls keeps incoming packets from piling up during the
            // burst. The ENet loop drains at the same interval, so the two compare fairly.
            if (i % 64 == 0)
                Pump(server, received);
        }
        // Waits for the whole burst, so no call is left over to be counted in the next iteration.
        while (received < kCalls)
        {
            Pump(client, received);
            Pump(server, received);
        }
    }
}

void BM_ENetAloneSends(benchmark::State& state)
{
    enet_initialize();
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = 0;
    ENetHost* server = enet_host_create(&address, 4, 1, 0, 0);
    ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
    // ENet stores the port the system chose in the host's address, so the client can connect to
    // it.
    ENetAddress target{server->address.host, server->address.port};
    ENetPeer* peer = enet_host_connect(client, &target, 1, 0);
    ENetEvent event;
    bool connected = false;
    while (!connected)
    {
        enet_host_service(server, &event, 1);
        if (enet_host_service(client, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
            connected = true;
    }
    std::vector<uint8_t> payload(kCallBytes + 12, 0x5A);
    for (auto _ : state)
    {
        int received = 0;
        auto drain = [&]
        {
            // Other events are taken and ignored, among them the server's own connect event, which
            // can arrive after the client has already seen its one.
            while (enet_host_service(server, &event, 0) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    ++received;
                    enet_packet_destroy(event.packet);
                }
        };
        for (int i = 0; i < kCalls; ++i)
        {
            // ENet copies the payload into the packet, so one buffer serves all sends. A queued
            // packet belongs to ENet, while a received one must be destroyed by the receiver, as
            // drain does.
            enet_peer_send(peer, 0, enet_packet_create(payload.data(), payload.size(), ENET_PACKET_FLAG_RELIABLE));
            enet_host_flush(client);
            if (i % 64 == 0)
                drain();
        }
        while (received < kCalls)
        {
            // The client must be serviced too: that is where it reads acknowledgements, resends
            // lost packets and sends those still queued.
            enet_host_service(client, &event, 0);
            drain();
        }
    }
    enet_host_destroy(client);
    enet_host_destroy(server);
}

// A fixed iteration count becomes part of the benchmark's name, as in "/iterations:2". Changing a
// count here means changing the names passed to PrintComparisons in main.
BENCHMARK(BM_DeltaPackerSends)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_HandWrittenDeltaSends)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PeerProcedureCalls)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ENetAloneSends)->Unit(benchmark::kMillisecond)->Iterations(3);

void PrintUnchangedUpdateAllocations()
{
    PackerSide side;
    // Two sends are needed to warm up. In the first, each swap hands an empty vector back to next,
    // so the second still has to grow one more buffer before they all circulate.
    side.Send();
    side.Send();
    // The count covers the whole process, so nothing else may allocate between the two readings;
    // printing comes after the second.
    const uint64_t before = MemoryManager::GetProcessAllocationCount();
    side.Send();
    const uint64_t blocks = MemoryManager::GetProcessAllocationCount() - before;
    std::printf("\nheap blocks of an update of %d unchanged views to %d players: %llu (goal 0)\n", kViews, kPlayers,
                static_cast<unsigned long long>(blocks));
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons({{"BM_DeltaPackerSends/iterations:2", "BM_HandWrittenDeltaSends/iterations:2"}},
                              "10,000 delta updates at most 2 times the hand-written loop",
                              "the same 200 states' floats compared with the previous ones and the same bits written "
                              "for each of 8 players, as the delta packer does");
    reporter.PrintComparisons({{"BM_PeerProcedureCalls/iterations:3", "BM_ENetAloneSends/iterations:3"}},
                              "10,000 reliable calls at most 1.25 times ENet alone (a rate of at least 0.8)",
                              "ENet alone sending the same reliable 256-byte packets between two peers on 127.0.0.1, "
                              "the transport the procedure calls also go through");
    PrintUnchangedUpdateAllocations();
    benchmark::Shutdown();
    // The goals are printed for the reader and do not affect the exit status.
    return EXIT_SUCCESS;
}
