#include "External/RakNet/RakPeer.h"

#include "External/RakNet/StringCompressor.h"

#include <chrono>
#include <deque>
#include <enet/enet.h>
#include <mutex>
#include <random>

namespace RakNet
{
namespace
{
// Internal frames start with ID_INTERNAL and one of these.
enum HandshakeFrame : uint8_t
{
    kHello = 1,
    kAccept = 2,
    kRefuse = 3,
};
// The disconnect data of a goodbye; a time-out carries 0.
constexpr enet_uint32 kGoodbye = 1;

struct Connection
{
    bool outgoing = false;
    bool handshaken = false;
    // Closed or refused on purpose: its disconnect is no news.
    bool silent = false;
    RakNetGUID guid;
    // The connecting side's password, sent with its hello and then forgotten.
    std::string password;
};

void InitializeENetOnce()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       enet_initialize();
                       std::atexit(enet_deinitialize);
                   });
}

SystemAddress AddressOf(const ENetPeer& peer)
{
    return SystemAddress{peer.address.host, peer.address.port};
}

Connection* ConnectionOf(const ENetPeer& peer)
{
    return static_cast<Connection*>(peer.data);
}

enet_uint32 PacketFlags(PacketReliability reliability)
{
    switch (reliability)
    {
    case UNRELIABLE:
        return ENET_PACKET_FLAG_UNSEQUENCED;
    case UNRELIABLE_SEQUENCED:
        return 0;
    default:
        return ENET_PACKET_FLAG_RELIABLE;
    }
}

bool PasswordsMatch(const std::string& expected, const std::string& given)
{
    // Compares every byte whatever the first difference, so the time taken tells nothing.
    unsigned difference = expected.size() == given.size() ? 0u : 1u;
    for (size_t i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned>(given[i] ^ (i < expected.size() ? expected[i] : 0));
    return difference == 0;
}
} // namespace

Time GetTime()
{
    return static_cast<Time>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

struct RakPeer::Impl
{
    ENetHost* host = nullptr;
    std::deque<Packet*> incoming;

    void Queue(uint8_t id, const ENetPeer& peer, RakNetGUID guid)
    {
        auto* packet = new Packet{AddressOf(peer), guid, {id}};
        incoming.push_back(packet);
    }

    template <typename Visit> void ForEachPeer(Visit visit) const
    {
        if (host == nullptr)
            return;
        for (size_t i = 0; i < host->peerCount; ++i)
            if (host->peers[i].state == ENET_PEER_STATE_CONNECTED && host->peers[i].data != nullptr)
                visit(host->peers[i]);
    }

    ENetPeer* FindPeer(const SystemAddress& address) const
    {
        ENetPeer* found = nullptr;
        ForEachPeer(
            [&](ENetPeer& peer)
            {
                if (found == nullptr && AddressOf(peer) == address)
                    found = &peer;
            });
        return found;
    }
};

RakPeer::RakPeer() : m_Impl(std::make_unique<Impl>())
{
    std::random_device random;
    while (m_GUID.g == 0)
        m_GUID.g = (static_cast<uint64_t>(random()) << 32) | random();
}

RakPeer::~RakPeer()
{
    Shutdown(0);
}

// ---- Life
bool RakPeer::Startup(unsigned maxConnections, uint16_t port, const char* bindAddress)
{
    InitializeENetOnce();
    if (m_Impl->host != nullptr)
        return false;
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, bindAddress) != 0)
        return false;
    address.port = port;
    // One slot more than asked, so a joiner beyond the limit can still be told so.
    m_Impl->host = enet_host_create(&address, maxConnections + 1, kChannelCount, 0, 0);
    if (m_Impl->host == nullptr)
        return false;
    m_MaxConnections = maxConnections;
    m_BoundAddress = SystemAddress{m_Impl->host->address.host, m_Impl->host->address.port};
    return true;
}

void RakPeer::Shutdown(unsigned blockMs)
{
    ENetHost* host = m_Impl->host;
    if (host == nullptr)
        return;
    m_Impl->ForEachPeer([](ENetPeer& peer) { enet_peer_disconnect(&peer, kGoodbye); });
    const Time end = GetTime() + blockMs;
    ENetEvent event;
    while (GetTime() < end && enet_host_service(host, &event, 1) >= 0)
    {
        if (event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
    }
    enet_host_flush(host);
    for (size_t i = 0; i < host->peerCount; ++i)
    {
        delete ConnectionOf(host->peers[i]);
        host->peers[i].data = nullptr;
    }
    enet_host_destroy(host);
    m_Impl->host = nullptr;
    m_BoundAddress = SystemAddress();
    for (Packet* packet : m_Impl->incoming)
        delete packet;
    m_Impl->incoming.clear();
}

bool RakPeer::IsActive() const
{
    return m_Impl->host != nullptr;
}

// ---- Connections
bool RakPeer::Connect(const char* host, uint16_t port, const std::string& password, unsigned attempts,
                      unsigned attemptIntervalMs)
{
    if (m_Impl->host == nullptr || host == nullptr)
        return false;
    SystemAddress target;
    if (!target.SetBinaryAddress(host))
        return false;
    target.port = port;
    ENetAddress address{target.binaryAddress, port};
    ENetPeer* peer = enet_host_connect(m_Impl->host, &address, kChannelCount, 0);
    if (peer == nullptr)
        return false;
    const enet_uint32 limit = attempts * attemptIntervalMs;
    enet_peer_timeout(peer, 0, limit, limit);
    peer->data = new Connection{true, false, false, {}, password};
    return true;
}

void RakPeer::CloseConnection(const SystemAddress& address, bool notify)
{
    ENetPeer* peer = m_Impl->FindPeer(address);
    if (peer == nullptr)
        return;
    ConnectionOf(*peer)->silent = true;
    if (notify)
        enet_peer_disconnect(peer, kGoodbye);
    else
    {
        delete ConnectionOf(*peer);
        peer->data = nullptr;
        enet_peer_reset(peer);
    }
}

RakNetGUID RakPeer::GetGuidFromSystemAddress(const SystemAddress& address) const
{
    const ENetPeer* peer = m_Impl->FindPeer(address);
    return peer != nullptr ? ConnectionOf(*peer)->guid : RakNetGUID();
}

bool RakPeer::IsConnected(const SystemAddress& address) const
{
    const ENetPeer* peer = m_Impl->FindPeer(address);
    return peer != nullptr && ConnectionOf(*peer)->handshaken;
}

unsigned RakPeer::GetNumberOfConnections() const
{
    unsigned count = 0;
    m_Impl->ForEachPeer([&](ENetPeer& peer) { count += ConnectionOf(peer)->handshaken ? 1 : 0; });
    return count;
}

// ---- Sending
bool RakPeer::Send(const BitStream& stream, PacketPriority priority, PacketReliability reliability, uint8_t channel,
                   const SystemAddress& address, bool broadcast)
{
    return Send(stream.GetData(), stream.GetNumberOfBytesUsed(), priority, reliability, channel, address, broadcast);
}

bool RakPeer::Send(const uint8_t* data, size_t length, PacketPriority, PacketReliability reliability, uint8_t channel,
                   const SystemAddress& address, bool broadcast)
{
    if (m_Impl->host == nullptr || length == 0 || channel >= kChannelCount)
        return false;
    bool sent = false;
    m_Impl->ForEachPeer(
        [&](ENetPeer& peer)
        {
            const bool target = broadcast ? !(AddressOf(peer) == address) : AddressOf(peer) == address;
            if (!target || !ConnectionOf(peer)->handshaken)
                return;
            ENetPacket* packet = enet_packet_create(data, length, PacketFlags(reliability));
            if (enet_peer_send(&peer, channel, packet) == 0)
                sent = true;
            else
                enet_packet_destroy(packet);
        });
    enet_host_flush(m_Impl->host);
    return sent || (broadcast && m_Impl->host != nullptr);
}

// ---- Receiving
Packet* RakPeer::Receive()
{
    ENetHost* host = m_Impl->host;
    if (host == nullptr)
        return nullptr;
    ENetEvent event;
    while (m_Impl->incoming.empty() && enet_host_service(host, &event, 0) > 0)
    {
        ENetPeer& peer = *event.peer;
        switch (event.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
            if (peer.data == nullptr)
                peer.data = new Connection{};
            if (ConnectionOf(peer)->outgoing)
                SendHello(peer);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            HandleReceived(peer, event.packet->data, event.packet->dataLength);
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            HandleDisconnect(peer, event.data);
            break;
        default:
            break;
        }
    }
    if (m_Impl->incoming.empty())
        return nullptr;
    Packet* packet = m_Impl->incoming.front();
    m_Impl->incoming.pop_front();
    return packet;
}

void RakPeer::DeallocatePacket(Packet* packet)
{
    delete packet;
}

void RakPeer::SendHello(ENetPeer& peer)
{
    BitStream hello;
    hello.Write(static_cast<uint8_t>(ID_INTERNAL));
    hello.Write(static_cast<uint8_t>(kHello));
    hello.Write(m_GUID.g);
    Connection& connection = *ConnectionOf(peer);
    StringCompressor::EncodeString(connection.password, hello);
    connection.password.clear();
    enet_peer_send(&peer, 0,
                   enet_packet_create(hello.GetData(), hello.GetNumberOfBytesUsed(), ENET_PACKET_FLAG_RELIABLE));
}

void RakPeer::SendHandshakeAnswer(ENetPeer& peer, uint8_t refusal)
{
    BitStream answer;
    answer.Write(static_cast<uint8_t>(ID_INTERNAL));
    answer.Write(static_cast<uint8_t>(refusal == 0 ? kAccept : kRefuse));
    if (refusal == 0)
        answer.Write(m_GUID.g);
    else
        answer.Write(refusal);
    enet_peer_send(&peer, 0,
                   enet_packet_create(answer.GetData(), answer.GetNumberOfBytesUsed(), ENET_PACKET_FLAG_RELIABLE));
}

void RakPeer::HandleHandshake(ENetPeer& peer, BitStream& frame)
{
    Connection& connection = *ConnectionOf(peer);
    uint8_t kind = 0;
    frame.Read(kind);
    if (kind == kHello && !connection.outgoing && !connection.handshaken)
    {
        std::string password;
        if (!frame.Read(connection.guid.g) || !StringCompressor::DecodeString(password, frame))
            return;
        uint8_t refusal = 0;
        if (GetNumberOfConnections() >= m_MaxConnections)
            refusal = ID_NO_FREE_INCOMING_CONNECTIONS;
        else if (!PasswordsMatch(m_IncomingPassword, password))
            refusal = ID_INVALID_PASSWORD;
        SendHandshakeAnswer(peer, refusal);
        if (refusal != 0)
        {
            connection.silent = true;
            enet_peer_disconnect_later(&peer, kGoodbye);
            return;
        }
        connection.handshaken = true;
        m_Impl->Queue(ID_NEW_INCOMING_CONNECTION, peer, connection.guid);
    }
    else if (kind == kAccept && connection.outgoing && !connection.handshaken)
    {
        if (!frame.Read(connection.guid.g))
            return;
        connection.handshaken = true;
        m_Impl->Queue(ID_CONNECTION_REQUEST_ACCEPTED, peer, connection.guid);
    }
    else if (kind == kRefuse && connection.outgoing && !connection.handshaken)
    {
        uint8_t reason = 0;
        if (!frame.Read(reason) || (reason != ID_NO_FREE_INCOMING_CONNECTIONS && reason != ID_INVALID_PASSWORD))
            return;
        connection.silent = true;
        m_Impl->Queue(reason, peer, {});
    }
}

void RakPeer::HandleReceived(ENetPeer& peer, const uint8_t* data, size_t length)
{
    Connection* connection = ConnectionOf(peer);
    if (connection == nullptr || length == 0)
        return;
    if (data[0] == ID_INTERNAL)
    {
        BitStream frame(data + 1, length - 1);
        HandleHandshake(peer, frame);
        return;
    }
    // Nothing but the handshake is taken from a peer that has not passed it.
    if (!connection->handshaken)
        return;
    m_Impl->incoming.push_back(
        new Packet{AddressOf(peer), connection->guid, std::vector<uint8_t>(data, data + length)});
}

void RakPeer::HandleDisconnect(ENetPeer& peer, uint32_t data)
{
    Connection* connection = ConnectionOf(peer);
    if (connection != nullptr && !connection->silent)
    {
        if (connection->handshaken)
            m_Impl->Queue(data == kGoodbye ? ID_DISCONNECTION_NOTIFICATION : ID_CONNECTION_LOST, peer,
                          connection->guid);
        else if (connection->outgoing)
            m_Impl->Queue(ID_CONNECTION_ATTEMPT_FAILED, peer, {});
    }
    delete connection;
    peer.data = nullptr;
}

// ---- Procedures by name
void RakPeer::RegisterAsRemoteProcedureCall(const std::string& name, RPCHandler handler)
{
    m_Procedures[name] = std::move(handler);
}

bool RakPeer::RPC(const std::string& name, const BitStream* arguments, PacketPriority priority,
                  PacketReliability reliability, uint8_t channel, const SystemAddress& address, bool broadcast,
                  const Time* timestamp)
{
    BitStream frame;
    frame.Write(static_cast<uint8_t>(ID_RPC));
    StringCompressor::EncodeString(name, frame);
    frame.Write(static_cast<uint8_t>(timestamp != nullptr ? 1 : 0));
    if (timestamp != nullptr)
        frame.Write(static_cast<uint64_t>(*timestamp));
    const uint32_t bits = arguments != nullptr ? static_cast<uint32_t>(arguments->GetNumberOfBitsUsed()) : 0;
    frame.Write(bits);
    if (bits != 0)
        frame.WriteBits(arguments->GetData(), bits, false);
    return Send(frame, priority, reliability, channel, address, broadcast);
}

std::string RakPeer::HandleRPCPacket(const uint8_t* data, size_t length, const SystemAddress& sender)
{
    BitStream frame(data, length);
    uint8_t id = 0;
    std::string name;
    uint8_t hasTimestamp = 0;
    uint64_t timestamp = 0;
    uint32_t bits = 0;
    if (!frame.Read(id) || id != ID_RPC || !StringCompressor::DecodeString(name, frame) || !frame.Read(hasTimestamp) ||
        (hasTimestamp != 0 && !frame.Read(timestamp)) || !frame.Read(bits) || bits > frame.GetNumberOfUnreadBits())
        return "Malformed remote procedure call";
    const auto procedure = m_Procedures.find(name);
    if (procedure == m_Procedures.end())
        return "Remote procedure " + name + " is not registered";
    std::vector<uint8_t> arguments((bits + 7) / 8);
    frame.ReadBits(arguments.data(), bits, false);
    RPCParameters parameters{arguments.data(), bits, sender, hasTimestamp != 0 ? timestamp : 0, this};
    procedure->second(parameters);
    return {};
}
} // namespace RakNet
