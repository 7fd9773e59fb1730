// The threaded servers of Tests/Support under traffic: each must stop serving
// before its own part is destroyed, or its thread calls into a half-destroyed
// server ("pure virtual method called", or a read of freed tables).

#include "Tests/Support/LegacyNetServers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using RakNet::BitStream;

namespace
{
// Clients on threads of their own that keep a server's receive loop busy: together
// they send faster than it handles, so it is always inside a batch.
class Flood
{
public:
    static constexpr int kClients = 3;

    explicit Flood(const LegacyNetServer& server)
    {
        for (int i = 0; i < kClients; ++i)
        {
            m_Clients[i] = std::make_unique<ScriptedPeer>();
            EXPECT_TRUE(m_Clients[i]->Connect(server.GetPort()));
            EXPECT_TRUE(m_Clients[i]->Await(RakNet::ID_CONNECTION_REQUEST_ACCEPTED, nullptr).has_value());
        }
        for (int i = 0; i < kClients; ++i)
            m_Threads[i] = std::thread(&Flood::Send, this, std::ref(*m_Clients[i]), server.GetAddress());
    }
    ~Flood()
    {
        m_Running = false;
        for (std::thread& thread : m_Threads)
            thread.join();
    }

private:
    void Send(ScriptedPeer& client, RakNet::SystemAddress to)
    {
        BitStream message;
        message.Write(static_cast<uint8_t>(RakNet::ID_USER_PACKET_ENUM));
        while (m_Running)
        {
            for (int i = 0; i < 16; ++i)
                client.Peer().Send(message, RakNet::HIGH_PRIORITY, RakNet::UNRELIABLE_SEQUENCED, 0, to, false);
            // Acknowledgements and pings keep the connection up.
            while (RakNet::Packet* packet = client.Peer().Receive())
                client.Peer().DeallocatePacket(packet);
        }
    }

    std::unique_ptr<ScriptedPeer> m_Clients[kClients];
    std::thread m_Threads[kClients];
    std::atomic<bool> m_Running{true};
};

template <class Server> std::unique_ptr<LegacyNetServer> Make()
{
    return std::make_unique<Server>();
}
} // namespace

TEST(LegacyNetServers, AServerDestroyedWhilePacketsArriveStopsServingFirst)
{
    using Factory = std::unique_ptr<LegacyNetServer> (*)();
    const Factory servers[] = {&Make<TestMasterServer>, &Make<TestRelayProxy>, &Make<TestConnectionTester>,
                               &Make<TestFacilitator>};
    for (const Factory make : servers)
        for (int round = 0; round < 2; ++round)
        {
            std::unique_ptr<LegacyNetServer> server = make();
            ASSERT_TRUE(server->Start());
            const Flood flood(*server);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // The stop also ends the batch it interrupts, however much keeps arriving.
            server.reset();
        }
}
