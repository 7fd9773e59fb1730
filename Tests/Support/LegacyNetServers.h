#pragma once

// Servers of the legacy multiplayer layer's outside services, each on 127.0.0.1 at
// a port the system picks: a scripted peer a test drives by hand, and a master
// server, a relay proxy, a connection tester and a NAT facilitator that serve on a
// thread of their own. They never trust what they read: every count and length is
// bounded by the bytes present.

#include "External/RakNet/BitStream.h"
#include "External/RakNet/DataStructuresTable.h"
#include "External/RakNet/RakPeer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A peer on 127.0.0.1 that a test drives itself: it listens, connects, sends what
// the test writes and hands back what arrives, stepping whatever else the test must
// keep running (a manager's update) while it waits.
class ScriptedPeer
{
public:
    explicit ScriptedPeer(unsigned slots = 8, const std::string& password = "");

    RakNet::RakPeer& Peer() { return m_Peer; }
    uint16_t GetPort() const { return m_Peer.GetInternalID().port; }
    RakNet::SystemAddress GetAddress() const { return m_Peer.GetInternalID(); }
    bool Connect(uint16_t port, const std::string& password = "");
    bool Send(const RakNet::BitStream& message, const RakNet::SystemAddress& to);
    bool Call(const std::string& name, const RakNet::BitStream& arguments, const RakNet::SystemAddress& to,
              const RakNet::Time* timestamp = nullptr);

    // The first packet (kept ones first) whose dispatched id (behind a timestamp) is
    // the one wanted, servicing the peer and calling step between tries; none after
    // the seconds.
    std::optional<RakNet::Packet> Await(uint8_t id, const std::function<void()>& step, double seconds = 8.0);
    // Everything that arrives while step runs for the seconds, kept for later waits.
    void Pump(const std::function<void()>& step, double seconds);
    // The packets of the id that arrived so far (taken out of the kept ones).
    std::vector<RakNet::Packet> Take(uint8_t id);

private:
    void ReceiveAll();

    RakNet::RakPeer m_Peer;
    std::vector<RakNet::Packet> m_Kept;
};

// The name, timestamp and argument bits of a procedure frame (id 11).
struct DecodedCall
{
    std::string name;
    RakNet::Time timestamp = 0;
    RakNet::BitStream arguments;
};
std::optional<DecodedCall> DecodeCall(const RakNet::Packet& packet);

// The base of the threaded servers: a peer that serves until the server is destroyed.
class LegacyNetServer
{
public:
    virtual ~LegacyNetServer();
    LegacyNetServer(const LegacyNetServer&) = delete;
    LegacyNetServer& operator=(const LegacyNetServer&) = delete;

    // Binds 127.0.0.1 at a free port and starts serving; false when it cannot.
    bool Start(unsigned slots = 32, const std::string& password = "");
    void Stop();
    uint16_t GetPort() const { return m_Address.port; }
    RakNet::SystemAddress GetAddress() const { return m_Address; }

protected:
    LegacyNetServer() = default;
    // On the server's thread, under its lock.
    virtual void Handle(const RakNet::Packet& packet) = 0;
    virtual void Update() {}
    bool Reply(const RakNet::BitStream& message, const RakNet::SystemAddress& to,
               RakNet::PacketReliability reliability = RakNet::RELIABLE_ORDERED);

    RakNet::RakPeer m_Peer;
    mutable std::mutex m_Mutex;

private:
    void Serve();

    RakNet::SystemAddress m_Address;
    std::thread m_Thread;
    std::atomic<bool> m_Running{false};
};

// The master server: one table per game type, a row per registered host, the four
// columns of its own in front ("Row", "Host address", "Host port", "Updated") and
// the host's GUID after the host's cells. A new row's identifier goes back to the
// host as 200; a host that leaves loses its rows. Rows change and go only by their
// own host.
class TestMasterServer : public LegacyNetServer
{
public:
    size_t CountRows(const std::string& table) const;
    // Requests with another password are answered 80.
    void SetRequiredPassword(const std::string& password);

protected:
    void Handle(const RakNet::Packet& packet) override;

private:
    void HandleUpdate(RakNet::BitStream& stream, const RakNet::Packet& packet, const std::string& table);
    void HandleRemove(RakNet::BitStream& stream, const RakNet::Packet& packet, const std::string& table);
    void HandleQuery(const RakNet::Packet& packet, const std::string& table);
    void RemoveRowsOf(const RakNet::SystemAddress& host);

    struct RowOwner
    {
        std::string table;
        RakNet::SystemAddress host;
    };
    std::map<std::string, DataStructures::Table> m_Tables;
    std::map<uint32_t, RowOwner> m_Owners;
    std::string m_Password;
    uint32_t m_NextRowID = 1;
};

// The relay proxy: a host says hello (136) and gets a relay port back; a client asks
// to join a host (132), and from then on everything the client sends reaches the
// host wrapped in 135 with the client's address (a leading 133 taken off), and what
// the host sends wrapped in 134 reaches the client unwrapped. The join the host gets
// carries the password the client gave (after the version), for the host to check.
class TestRelayProxy : public LegacyNetServer
{
public:
    // Hosts said hello get port 0 (no relay port free) when false.
    void SetRelayPortsAvailable(bool available);
    size_t CountClients() const;

protected:
    void Handle(const RakNet::Packet& packet) override;

private:
    void HandleJoin(RakNet::BitStream& stream, const RakNet::Packet& packet);
    void PassToHost(const RakNet::Packet& packet);
    void PassToClient(const RakNet::Packet& packet);

    std::map<uint64_t, RakNet::SystemAddress> m_ClientHosts;
    std::vector<RakNet::SystemAddress> m_Hosts;
    std::map<uint16_t, RakNet::SystemAddress> m_RelayPorts;
    bool m_PortsAvailable = true;
};

// The connection tester: a router-type request (107) is answered with the router
// type set (108); a reachability request (253 with a port) connects back to the
// asking address at that port, or answers 254 when set unreachable. A silent tester
// answers nothing.
class TestConnectionTester : public LegacyNetServer
{
public:
    void SetRouterType(uint8_t type);
    void SetReachable(bool reachable);
    void SetSilent(bool silent);

protected:
    void Handle(const RakNet::Packet& packet) override;

private:
    uint8_t m_RouterType = 0;
    bool m_Reachable = true;
    bool m_Silent = false;
};

// The NAT facilitator: keeps its connections by GUID; a punch-through request (66)
// for a connected target tells both sides to begin (67), else answers 69.
class TestFacilitator : public LegacyNetServer
{
protected:
    void Handle(const RakNet::Packet& packet) override;

private:
    std::map<uint64_t, RakNet::SystemAddress> m_Connected;
};
