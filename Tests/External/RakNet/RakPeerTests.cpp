#include "External/RakNet/RakPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

using namespace RakNet;

namespace
{
// Services both peers until done says so, for at most eight seconds (false then);
// what either peer delivers meanwhile is kept for later waits.
std::map<const RakPeer*, std::deque<Packet>> gDelivered;

bool PumpUntil(RakPeer& receiver, RakPeer& other, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (true)
    {
        for (RakPeer* peer : {&receiver, &other})
            while (Packet* packet = peer->Receive())
            {
                gDelivered[peer].push_back(*packet);
                peer->DeallocatePacket(packet);
            }
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The first packet the receiver delivered whose id is wanted, taken from the kept
// ones; an empty packet after eight seconds.
Packet Await(RakPeer& receiver, RakPeer& other, uint8_t wanted)
{
    Packet found;
    PumpUntil(receiver, other,
              [&]
              {
                  auto& delivered = gDelivered[&receiver];
                  for (auto it = delivered.begin(); it != delivered.end(); ++it)
                      if (it->length() > 0 && it->data()[0] == wanted)
                      {
                          found = *it;
                          delivered.erase(it);
                          return true;
                      }
                  return false;
              });
    return found;
}

uint8_t IdOf(const Packet& packet)
{
    return packet.length() > 0 ? packet.data()[0] : 0;
}

struct ServerAndClient
{
    RakPeer server;
    RakPeer client;

    explicit ServerAndClient(unsigned slots = 4, const std::string& password = "")
    {
        gDelivered.clear();
        EXPECT_TRUE(server.Startup(slots, 0));
        server.SetIncomingPassword(password);
        EXPECT_TRUE(client.Startup(1, 0));
    }
    bool Connect(const std::string& password = "")
    {
        return client.Connect("127.0.0.1", server.GetInternalID().port, password);
    }
};
} // namespace

TEST(RakPeer, ConnectsWithThePasswordAndCarriesMessagesBothWays)
{
    ServerAndClient peers(4, "secret");
    ASSERT_NE(peers.server.GetInternalID().port, 0);
    ASSERT_TRUE(peers.Connect("secret"));
    const Packet accepted = Await(peers.client, peers.server, ID_CONNECTION_REQUEST_ACCEPTED);
    ASSERT_EQ(IdOf(accepted), ID_CONNECTION_REQUEST_ACCEPTED);
    EXPECT_EQ(accepted.guid, peers.server.GetMyGUID());
    const Packet incoming = Await(peers.server, peers.client, ID_NEW_INCOMING_CONNECTION);
    ASSERT_EQ(IdOf(incoming), ID_NEW_INCOMING_CONNECTION);
    EXPECT_EQ(peers.server.GetGuidFromSystemAddress(incoming.systemAddress), peers.client.GetMyGUID());
    EXPECT_EQ(peers.server.GetNumberOfConnections(), 1u);

    BitStream message;
    message.Write(static_cast<uint8_t>(ID_USER_PACKET_ENUM));
    message.Write(static_cast<int32_t>(42));
    ASSERT_TRUE(peers.client.Send(message, HIGH_PRIORITY, RELIABLE_ORDERED, 0, accepted.systemAddress, false));
    const Packet received = Await(peers.server, peers.client, ID_USER_PACKET_ENUM);
    ASSERT_EQ(received.length(), 5u);
    EXPECT_EQ(received.data()[4], 42);

    peers.client.Shutdown(100);
    EXPECT_EQ(IdOf(Await(peers.server, peers.client, ID_DISCONNECTION_NOTIFICATION)), ID_DISCONNECTION_NOTIFICATION);
}

namespace
{
// Services only the receiver until done says so or the time is up.
bool PumpAlone(RakPeer& receiver, std::chrono::milliseconds limit, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true)
    {
        while (Packet* packet = receiver.Receive())
        {
            gDelivered[&receiver].push_back(*packet);
            receiver.DeallocatePacket(packet);
        }
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
} // namespace

TEST(RakPeer, OnlyImmediateSendsLeaveBeforeTheNextUpdateAndEveryChannelKeepsTheCallOrder)
{
    ServerAndClient peers;
    ASSERT_TRUE(peers.Connect());
    const Packet accepted = Await(peers.client, peers.server, ID_CONNECTION_REQUEST_ACCEPTED);
    ASSERT_EQ(IdOf(accepted), ID_CONNECTION_REQUEST_ACCEPTED);
    ASSERT_EQ(IdOf(Await(peers.server, peers.client, ID_NEW_INCOMING_CONNECTION)), ID_NEW_INCOMING_CONNECTION);
    const auto send = [&](uint8_t value, PacketPriority priority)
    {
        BitStream message;
        message.Write(static_cast<uint8_t>(ID_USER_PACKET_ENUM));
        message.Write(value);
        return peers.client.Send(message, priority, RELIABLE_ORDERED, 0, accepted.systemAddress, false);
    };
    const auto values = [&]
    {
        std::vector<int> seen;
        for (const Packet& packet : gDelivered[&peers.server])
            if (IdOf(packet) == ID_USER_PACKET_ENUM && packet.length() == 2)
                seen.push_back(packet.data()[1]);
        return seen;
    };

    // A high-priority send waits in the client until it services its connections.
    ASSERT_TRUE(send(1, HIGH_PRIORITY));
    EXPECT_FALSE(PumpAlone(peers.server, std::chrono::milliseconds(150), [&] { return !values().empty(); }));
    peers.client.Receive();
    EXPECT_TRUE(PumpAlone(peers.server, std::chrono::seconds(8), [&] { return values().size() == 1; }));

    // An immediate send leaves at once, and takes the low-priority one queued
    // before it along in the order of the calls.
    ASSERT_TRUE(send(2, LOW_PRIORITY));
    ASSERT_TRUE(send(3, IMMEDIATE_PRIORITY));
    EXPECT_TRUE(PumpAlone(peers.server, std::chrono::seconds(8), [&] { return values().size() == 3; }));
    EXPECT_EQ(values(), (std::vector<int>{1, 2, 3}));
}

TEST(RakPeer, RefusalsArriveAsTheirIds)
{
    {
        ServerAndClient peers(4, "secret");
        ASSERT_TRUE(peers.Connect("wrong"));
        EXPECT_EQ(IdOf(Await(peers.client, peers.server, ID_INVALID_PASSWORD)), ID_INVALID_PASSWORD);
        EXPECT_EQ(peers.server.GetNumberOfConnections(), 0u);
    }
    {
        ServerAndClient peers(0);
        ASSERT_TRUE(peers.Connect());
        EXPECT_EQ(IdOf(Await(peers.client, peers.server, ID_NO_FREE_INCOMING_CONNECTIONS)),
                  ID_NO_FREE_INCOMING_CONNECTIONS);
    }
    {
        // Nobody listens on the port of a peer that has shut down.
        RakPeer gone;
        ASSERT_TRUE(gone.Startup(1, 0));
        const uint16_t port = gone.GetInternalID().port;
        gone.Shutdown(0);
        RakPeer client;
        ASSERT_TRUE(client.Startup(1, 0));
        ASSERT_TRUE(client.Connect("127.0.0.1", port, "", 2, 100));
        EXPECT_EQ(IdOf(Await(client, gone, ID_CONNECTION_ATTEMPT_FAILED)), ID_CONNECTION_ATTEMPT_FAILED);
        EXPECT_FALSE(client.Connect("localhost", port, ""));
    }
}

TEST(RakPeer, ProceduresRunByNameWithTheirBitsAndTimestamp)
{
    ServerAndClient peers;
    ASSERT_TRUE(peers.Connect());
    const Packet accepted = Await(peers.client, peers.server, ID_CONNECTION_REQUEST_ACCEPTED);
    ASSERT_EQ(IdOf(accepted), ID_CONNECTION_REQUEST_ACCEPTED);

    std::vector<bool> bits;
    Time stamp = 0;
    peers.server.RegisterAsRemoteProcedureCall("Greet",
                                               [&](RPCParameters& call)
                                               {
                                                   BitStream in(call.input, (call.numberOfBitsOfData + 7) / 8);
                                                   for (size_t i = 0; i < call.numberOfBitsOfData; ++i)
                                                   {
                                                       bool bit = false;
                                                       in.Read(bit);
                                                       bits.push_back(bit);
                                                   }
                                                   stamp = call.remoteTimestamp;
                                               });
    BitStream arguments;
    arguments.Write1();
    arguments.Write0();
    arguments.Write1();
    const Time now = 123456;
    ASSERT_TRUE(
        peers.client.RPC("Greet", &arguments, HIGH_PRIORITY, RELIABLE_ORDERED, 0, accepted.systemAddress, false, &now));
    ASSERT_TRUE(peers.client.RPC("Nobody", nullptr, HIGH_PRIORITY, RELIABLE_ORDERED, 0, accepted.systemAddress, false,
                                 nullptr));
    const Packet call = Await(peers.server, peers.client, ID_RPC);
    EXPECT_EQ(peers.server.HandleRPCPacket(call.data(), call.length(), call.systemAddress), "");
    EXPECT_EQ(bits, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(stamp, now);
    const Packet unknown = Await(peers.server, peers.client, ID_RPC);
    EXPECT_EQ(peers.server.HandleRPCPacket(unknown.data(), unknown.length(), unknown.systemAddress),
              "Remote procedure Nobody is not registered");
    const uint8_t truncated[] = {ID_RPC, 0, 0};
    EXPECT_EQ(peers.server.HandleRPCPacket(truncated, sizeof truncated, call.systemAddress),
              "Malformed remote procedure call");
}

TEST(RakPeer, EachSideLearnsTheAddressTheOtherSeesItAt)
{
    ServerAndClient peers;
    ASSERT_TRUE(peers.Connect());
    ASSERT_EQ(IdOf(Await(peers.client, peers.server, ID_CONNECTION_REQUEST_ACCEPTED)), ID_CONNECTION_REQUEST_ACCEPTED);
    ASSERT_EQ(IdOf(Await(peers.server, peers.client, ID_NEW_INCOMING_CONNECTION)), ID_NEW_INCOMING_CONNECTION);
    EXPECT_EQ(peers.client.GetExternalID(), peers.client.GetInternalID());
    EXPECT_EQ(peers.server.GetExternalID(), peers.server.GetInternalID());
}

TEST(RakPeer, APingOutsideAnyConnectionIsAnsweredWithAPong)
{
    RakPeer answering;
    RakPeer pinging;
    ASSERT_TRUE(answering.Startup(1, 0));
    ASSERT_TRUE(pinging.Startup(1, 0));
    gDelivered.clear();
    ASSERT_TRUE(pinging.Ping("127.0.0.1", answering.GetInternalID().port));
    EXPECT_FALSE(pinging.Ping("localhost", answering.GetInternalID().port)) << "names are not looked up";
    const Packet pong = Await(pinging, answering, ID_PONG);
    ASSERT_EQ(IdOf(pong), ID_PONG);
    EXPECT_EQ(pong.systemAddress, answering.GetInternalID());
    EXPECT_EQ(pong.length(), 9u);
    EXPECT_EQ(answering.GetNumberOfConnections(), 0u);
}

TEST(RakPeer, PluginsSeePacketsFirstAndMayQueueTheirOwn)
{
    struct Taker : PluginInterface
    {
        int seen = 0;
        int taken = 0;
        bool OnReceive(Packet& packet) override
        {
            ++seen;
            const bool take = packet.data()[0] == ID_USER_PACKET_ENUM;
            taken += take ? 1 : 0;
            return take;
        }
    } taker;
    ServerAndClient peers;
    peers.server.AttachPlugin(taker);
    peers.server.AttachPlugin(taker);
    EXPECT_TRUE(peers.server.IsAttached(taker));
    ASSERT_TRUE(peers.Connect());
    const Packet accepted = Await(peers.client, peers.server, ID_CONNECTION_REQUEST_ACCEPTED);
    BitStream message;
    message.Write(static_cast<uint8_t>(ID_USER_PACKET_ENUM));
    peers.client.Send(message, HIGH_PRIORITY, RELIABLE_ORDERED, 0, accepted.systemAddress, false);
    peers.server.PushPacket(new Packet{peers.client.GetInternalID(), {}, {ID_USER_PACKET_ENUM + 1}});
    EXPECT_EQ(IdOf(Await(peers.server, peers.client, ID_USER_PACKET_ENUM + 1)), ID_USER_PACKET_ENUM + 1);
    // The receive that showed the plugin the client's packet would have delivered
    // it in the same call: once the plugin took it, the kept packets tell.
    ASSERT_TRUE(PumpUntil(peers.server, peers.client, [&] { return taker.taken > 0; }))
        << "the client's packet never reached the plugin";
    for (const Packet& packet : gDelivered[&peers.server])
        EXPECT_NE(IdOf(packet), ID_USER_PACKET_ENUM) << "the plugin took it";
    EXPECT_GE(taker.seen, 2);
    peers.server.DetachPlugin(taker);
    EXPECT_FALSE(peers.server.IsAttached(taker));
    EXPECT_EQ(taker.GetPeer(), nullptr);
}

TEST(RakPeer, APluginAndItsPeerLetGoOfEachOtherWhicheverGoesFirst)
{
    struct Counter : PluginInterface
    {
        int& updates;
        explicit Counter(int& count) : updates(count) {}
        void Update() override { ++updates; }
    };
    int updates = 0;
    Counter survivor(updates);
    {
        RakPeer gone;
        ASSERT_TRUE(gone.Startup(1, 0));
        gone.AttachPlugin(survivor);
    }
    EXPECT_EQ(survivor.GetPeer(), nullptr) << "the peer went first";

    RakPeer peer;
    ASSERT_TRUE(peer.Startup(1, 0));
    auto plugin = std::make_unique<Counter>(updates);
    peer.AttachPlugin(*plugin);
    peer.Receive();
    EXPECT_EQ(updates, 1);
    plugin.reset();
    peer.Receive();
    EXPECT_EQ(updates, 1) << "the plugin went first";

    RakPeer other;
    ASSERT_TRUE(other.Startup(1, 0));
    peer.AttachPlugin(survivor);
    other.AttachPlugin(survivor);
    EXPECT_FALSE(peer.IsAttached(survivor)) << "a plugin moved to another peer leaves the first";
    EXPECT_EQ(survivor.GetPeer(), &other);
}

TEST(RakPeer, ACallForAProxiedClientCarriesTheRelayHeader)
{
    ServerAndClient peers;
    ASSERT_TRUE(peers.Connect());
    const Packet accepted = Await(peers.client, peers.server, ID_CONNECTION_REQUEST_ACCEPTED);
    const SystemAddress client = SystemAddress::FromText("10.1.2.3", 4567);
    BitStream arguments;
    arguments.Write(int32_t(7));
    ASSERT_TRUE(peers.client.RPCThroughProxy("Call", &arguments, HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                                             accepted.systemAddress, client, nullptr));
    const Packet relayed = Await(peers.server, peers.client, 134);
    ASSERT_GT(relayed.length(), 7u);
    BitStream header(relayed.data(), relayed.length());
    header.IgnoreBytes(1);
    uint32_t complemented = 0;
    uint16_t port = 0;
    header.Read(complemented);
    header.Read(port);
    EXPECT_EQ(~complemented, client.binaryAddress);
    EXPECT_EQ(port, 4567);
    int32_t argument = 0;
    peers.server.RegisterAsRemoteProcedureCall("Call",
                                               [&](RPCParameters& call)
                                               {
                                                   BitStream in = BitStream::FromBits(call.input,
                                                                                      call.numberOfBitsOfData);
                                                   in.Read(argument);
                                                   EXPECT_EQ(call.sender, client);
                                               });
    EXPECT_EQ(peers.server.HandleRPCPacket(relayed.data() + 7, relayed.length() - 7, client), "");
    EXPECT_EQ(argument, 7);
}

TEST(RakPeer, PasswordsCompareWhole)
{
    EXPECT_TRUE(PasswordsMatch("", ""));
    EXPECT_TRUE(PasswordsMatch("secret", "secret"));
    EXPECT_FALSE(PasswordsMatch("secret", "secre"));
    EXPECT_FALSE(PasswordsMatch("secret", "secrets"));
    EXPECT_FALSE(PasswordsMatch("secret", "Secret"));
}
