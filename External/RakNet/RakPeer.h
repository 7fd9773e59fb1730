#pragma once

// The peer of the legacy multiplayer layer, over ENet: connections with a password,
// sends by reliability and ordering channel, GUIDs, remote procedure calls by name
// and a millisecond clock. Connection events reach the receiver as packets whose
// first byte is the peer kit's id (RakNetTypes.h), the way every message does.
//
// The handshake after ENet's own connect: the connecting side sends its GUID, the
// password and the address it connected to; the listening side answers with its
// GUID and the address it sees the connecting side at (accepted, 14), or with the
// refusal (no free slots 18, wrong password 23) and closes. Each side keeps the
// address the other reported as its external address. ENet has no packet
// priorities and no connection security. A send takes its place in its
// channel's sequence at once, so the reliability and ordering of every channel
// follow the order of the calls whatever the priority; the priority decides only
// when the packet leaves: IMMEDIATE_PRIORITY at once, the others with the
// datagrams of the peer's next update (Receive, or a shutdown or close, which
// send what is queued before their goodbye).
//
// Datagrams outside ENet's protocol go through ENet's intercept hook: they start
// with the bytes FF FF 'R' 'K' 'N' 'T', then a kind byte:
//   1 ping (u64 sender's clock): every running peer answers with a pong;
//   2 pong (u64 the ping's clock): delivered as packet 28 (ID_PONG) from the
//     answering address, the u64 after the id;
//   3 punch (u64 the sender's GUID): handed to the attached plugins (the NAT
//     punch-through client opens a route with them).
// Multi-byte fields are most-significant byte first, as in the bit stream.

#include "External/RakNet/BitStream.h"
#include "External/RakNet/RakNetTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct _ENetPeer;

namespace RakNet
{
enum PacketPriority
{
    IMMEDIATE_PRIORITY,
    HIGH_PRIORITY,
    MEDIUM_PRIORITY,
    LOW_PRIORITY,
};

enum PacketReliability
{
    UNRELIABLE,
    UNRELIABLE_SEQUENCED,
    RELIABLE,
    RELIABLE_ORDERED,
    RELIABLE_SEQUENCED,
};

// Milliseconds of the system's monotonic clock: one clock for every process of a machine.
using Time = uint64_t;
Time GetTime();
// Gives up the thread for at least the milliseconds (0: only yields).
void RakSleep(unsigned milliseconds);

struct Packet
{
    SystemAddress systemAddress;
    RakNetGUID guid;
    std::vector<uint8_t> bytes;

    const uint8_t* data() const { return bytes.data(); }
    size_t length() const { return bytes.size(); }
};

// What a procedure registered by name receives.
struct RPCParameters
{
    const uint8_t* input = nullptr;
    size_t numberOfBitsOfData = 0;
    SystemAddress sender;
    // The caller's clock when the call carried one, else 0.
    Time remoteTimestamp = 0;
    class RakPeer* recipient = nullptr;
};
using RPCHandler = std::function<void(RPCParameters&)>;

// Something attached to a peer that sees its traffic first: it may take a packet
// before the application does, answer raw datagrams, and make packets of its own
// (PushPacket) when its Update finds something due. A plugin is attached to one
// peer at a time, and whichever of the two goes first ends the attachment, so
// neither calls through the other after it is gone.
class PluginInterface
{
public:
    PluginInterface() = default;
    PluginInterface(const PluginInterface&) = delete;
    PluginInterface& operator=(const PluginInterface&) = delete;
    virtual ~PluginInterface();
    virtual void OnAttach(RakPeer& peer) { m_Peer = &peer; }
    virtual void OnDetach() { m_Peer = nullptr; }
    // True when the plugin took the packet (the application never sees it).
    virtual bool OnReceive(Packet&) { return false; }
    // A punch datagram from the address (see above); true when taken.
    virtual bool OnPunch(const SystemAddress&, RakNetGUID) { return false; }
    // Once each time the peer is asked for packets.
    virtual void Update() {}
    RakPeer* GetPeer() const { return m_Peer; }

protected:
    RakPeer* m_Peer = nullptr;
};

class RakPeer
{
public:
    static constexpr uint8_t kChannelCount = 32;
    static constexpr unsigned kConnectionAttempts = 12;
    static constexpr unsigned kAttemptIntervalMs = 500;

    RakPeer();
    ~RakPeer();
    RakPeer(const RakPeer&) = delete;
    RakPeer& operator=(const RakPeer&) = delete;

    // Binds to the address (dotted IPv4) and port (0: the system picks one).
    bool Startup(unsigned maxConnections, uint16_t port, const char* bindAddress = "127.0.0.1");
    void Shutdown(unsigned blockMs);
    bool IsActive() const;
    void SetOccasionalPing(bool on) { m_OccasionalPing = on; }
    bool GetOccasionalPing() const { return m_OccasionalPing; }

    // Starts a connect (a dotted IPv4 host only: names are not looked up); the
    // outcome arrives as packet 14, 15, 18 or 23. False when it could not start.
    bool Connect(const char* host, uint16_t port, const std::string& password, unsigned attempts = kConnectionAttempts,
                 unsigned attemptIntervalMs = kAttemptIntervalMs);
    void SetIncomingPassword(const std::string& password) { m_IncomingPassword = password; }
    const std::string& GetIncomingPassword() const { return m_IncomingPassword; }
    void CloseConnection(const SystemAddress& address, bool notify);
    // An unconnected ping to a dotted IPv4 address; the answer arrives as packet 28.
    bool Ping(const char* host, uint16_t port);
    // A punch datagram carrying this peer's GUID (see above).
    bool SendPunch(const SystemAddress& address);

    bool Send(const BitStream& stream, PacketPriority priority, PacketReliability reliability, uint8_t channel,
              const SystemAddress& address, bool broadcast);
    bool Send(const uint8_t* data, size_t length, PacketPriority priority, PacketReliability reliability,
              uint8_t channel, const SystemAddress& address, bool broadcast);
    // Services the connections and answers the next packet, or null.
    Packet* Receive();
    void DeallocatePacket(Packet* packet);
    // Queues a packet made by a plugin; the peer owns it.
    void PushPacket(Packet* packet);

    void AttachPlugin(PluginInterface& plugin);
    void DetachPlugin(PluginInterface& plugin);
    bool IsAttached(const PluginInterface& plugin) const;

    SystemAddress GetInternalID() const { return m_BoundAddress; }
    // The address the first system this peer connected with reported for it
    // (unassigned before any connection).
    SystemAddress GetExternalID() const { return m_ExternalAddress; }
    RakNetGUID GetMyGUID() const { return m_GUID; }
    RakNetGUID GetGuidFromSystemAddress(const SystemAddress& address) const;
    bool IsConnected(const SystemAddress& address) const;
    unsigned GetNumberOfConnections() const;
    unsigned GetMaximumNumberOfPeers() const { return m_MaxConnections; }

    // ---- Procedures by name. The call frame: id 11, the name (StringCompressor), a
    // timestamp flag byte (1: a 64-bit time follows), a 32-bit count of argument
    // bits, the bits; every field starts on a byte.
    void RegisterAsRemoteProcedureCall(const std::string& name, RPCHandler handler);
    bool IsRegistered(const std::string& name) const { return m_Procedures.count(name) != 0; }
    bool RPC(const std::string& name, const BitStream* arguments, PacketPriority priority,
             PacketReliability reliability, uint8_t channel, const SystemAddress& address, bool broadcast,
             const Time* timestamp);
    // The call for a client behind the relay proxy: sent to the proxy at address,
    // the frame after the relay header (134, the client's complemented IPv4
    // address and port), which the proxy strips before passing the call on.
    bool RPCThroughProxy(const std::string& name, const BitStream* arguments, PacketPriority priority,
                         PacketReliability reliability, uint8_t channel, const SystemAddress& proxy,
                         const SystemAddress& client, const Time* timestamp);
    // Runs the call in a received frame; the error text, or "" when it ran.
    std::string HandleRPCPacket(const uint8_t* data, size_t length, const SystemAddress& sender);

private:
    void SendHello(_ENetPeer& peer);
    void SendHandshakeAnswer(_ENetPeer& peer, uint8_t refusal);
    void HandleHandshake(_ENetPeer& peer, BitStream& frame);
    void HandleReceived(_ENetPeer& peer, const uint8_t* data, size_t length);
    void HandleDisconnect(_ENetPeer& peer, uint32_t data);
    void BuildRPCFrame(BitStream& frame, const std::string& name, const BitStream* arguments,
                       const Time* timestamp) const;
    bool SendDatagram(const SystemAddress& address, uint8_t kind, uint64_t value);

public:
    // The intercept hook's handling of one raw datagram; true when it was ours.
    bool HandleDatagram(const SystemAddress& from, const uint8_t* data, size_t length);

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
    std::map<std::string, RPCHandler> m_Procedures;
    std::vector<PluginInterface*> m_Plugins;
    std::string m_IncomingPassword;
    SystemAddress m_BoundAddress;
    SystemAddress m_ExternalAddress;
    RakNetGUID m_GUID;
    unsigned m_MaxConnections = 0;
    bool m_OccasionalPing = false;
};
} // namespace RakNet
