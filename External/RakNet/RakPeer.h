#pragma once

// The peer of the legacy multiplayer layer, over ENet: connections with a password,
// sends by reliability and ordering channel, GUIDs, remote procedure calls by name
// and a millisecond clock. Connection events reach the receiver as packets whose
// first byte is the peer kit's id (RakNetTypes.h), the way every message does.
//
// The handshake after ENet's own connect: the connecting side sends its GUID and
// the password; the listening side answers with its GUID (accepted, 14), or with
// the refusal (no free slots 18, wrong password 23) and closes. ENet has no packet
// priorities: every priority is sent as it comes.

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

    // Starts a connect (a dotted IPv4 host only: names are not looked up); the
    // outcome arrives as packet 14, 15, 18 or 23. False when it could not start.
    bool Connect(const char* host, uint16_t port, const std::string& password, unsigned attempts = kConnectionAttempts,
                 unsigned attemptIntervalMs = kAttemptIntervalMs);
    void SetIncomingPassword(const std::string& password) { m_IncomingPassword = password; }
    const std::string& GetIncomingPassword() const { return m_IncomingPassword; }
    void CloseConnection(const SystemAddress& address, bool notify);

    bool Send(const BitStream& stream, PacketPriority priority, PacketReliability reliability, uint8_t channel,
              const SystemAddress& address, bool broadcast);
    bool Send(const uint8_t* data, size_t length, PacketPriority priority, PacketReliability reliability,
              uint8_t channel, const SystemAddress& address, bool broadcast);
    // Services the connections and answers the next packet, or null.
    Packet* Receive();
    void DeallocatePacket(Packet* packet);

    SystemAddress GetInternalID() const { return m_BoundAddress; }
    RakNetGUID GetMyGUID() const { return m_GUID; }
    RakNetGUID GetGuidFromSystemAddress(const SystemAddress& address) const;
    bool IsConnected(const SystemAddress& address) const;
    unsigned GetNumberOfConnections() const;
    unsigned GetMaximumNumberOfPeers() const { return m_MaxConnections; }

    // ---- Procedures by name. The call frame: id 11, the name (StringCompressor), a
    // timestamp flag byte (1: a 64-bit time follows), a 32-bit count of argument
    // bits, the bits; every field starts on a byte.
    void RegisterAsRemoteProcedureCall(const std::string& name, RPCHandler handler);
    bool RPC(const std::string& name, const BitStream* arguments, PacketPriority priority,
             PacketReliability reliability, uint8_t channel, const SystemAddress& address, bool broadcast,
             const Time* timestamp);
    // Runs the call in a received frame; the error text, or "" when it ran.
    std::string HandleRPCPacket(const uint8_t* data, size_t length, const SystemAddress& sender);

private:
    void SendHello(_ENetPeer& peer);
    void SendHandshakeAnswer(_ENetPeer& peer, uint8_t refusal);
    void HandleHandshake(_ENetPeer& peer, BitStream& frame);
    void HandleReceived(_ENetPeer& peer, const uint8_t* data, size_t length);
    void HandleDisconnect(_ENetPeer& peer, uint32_t data);

    struct Impl;
    std::unique_ptr<Impl> m_Impl;
    std::map<std::string, RPCHandler> m_Procedures;
    std::string m_IncomingPassword;
    SystemAddress m_BoundAddress;
    RakNetGUID m_GUID;
    unsigned m_MaxConnections = 0;
};
} // namespace RakNet
