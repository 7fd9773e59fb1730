/*
 * Runs one multiplayer peer over an ENet host: it opens and closes connections, passes them
 * through a password handshake, and exchanges messages, raw datagrams and named procedure calls.
 * Receive drives everything inbound: it lets the plugins update, flushes, services ENet, turns
 * events into packets on one shared queue, and offers each packet to the plugins before handing it
 * out. A Connection record hangs on each ENet peer's data pointer from connect to disconnect, and
 * its handshaken flag decides whether messages pass in either direction. Startup must succeed
 * before anything can be sent or received, and Shutdown returns the peer to its unstarted state.
 * The queue and the host have no lock, so calls on one peer must not overlap between threads.
 */
#include "External/RakNet/RakPeer.h"

#include "External/RakNet/StringCompressor.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <enet/enet.h>
#include <mutex>
#include <random>
#include <thread>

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

// Datagrams outside ENet's protocol (see the header).
constexpr uint8_t kDatagramMagic[6] = {0xFF, 0xFF, 'R', 'K', 'N', 'T'};
enum DatagramKind : uint8_t
{
    kPing = 1,
    kPong = 2,
    kPunch = 3,
};
// The prefix, the kind byte and a 64-bit value: 6 + 1 + 8 = 15 bytes. HandleDatagram accepts this
// length only.
constexpr size_t kDatagramSize = sizeof kDatagramMagic + 1 + 8;

// The relay proxy's header of a message to one of its clients (the engine's 134).
constexpr uint8_t kRelayToClient = 134;

// The peer whose host is being serviced on this thread: ENet's intercept hook has
// no user data of its own.
thread_local RakPeer* tServicing = nullptr;

// Names the peer for Intercept while a host is serviced. Restoring the previous value rather than
// null keeps nesting right: a plugin that shuts a peer down from inside Receive opens a second
// scope, and the outer one is valid again when that ends.
struct ServicingScope
{
    RakPeer* previous;
    explicit ServicingScope(RakPeer* peer) : previous(tServicing) { tServicing = peer; }
    ~ServicingScope() { tServicing = previous; }
};

// ENet calls this for each datagram before parsing it. Answering 0 lets ENet go on with the
// datagram; 1 tells it the datagram has been consumed.
int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent*)
{
    if (host->receivedDataLength < sizeof kDatagramMagic ||
        std::memcmp(host->receivedData, kDatagramMagic, sizeof kDatagramMagic) != 0)
        return 0;
    // With no peer set, as during Shutdown, a datagram with the prefix is still consumed but has
    // no effect.
    if (tServicing != nullptr)
        tServicing->HandleDatagram(SystemAddress{host->receivedAddress.host, host->receivedAddress.port},
                                   host->receivedData, host->receivedDataLength);
    // The result of HandleDatagram is ignored on purpose of the prefix alone: even a datagram of
    // unknown kind or wrong length must not reach ENet's own parser.
    return 1;
}

// What this layer keeps for one ENet peer. Connect creates it for an outgoing connection, and
// Receive creates it for an incoming one at the connect event. It is freed by HandleDisconnect, by
// CloseConnection without notice, or by Shutdown.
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

// ENet's start-up is global to the process, so it runs once however many peers start, and its
// clean-up waits for process exit. Shutting one peer down therefore leaves ENet usable for the
// others.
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

// Maps the five reliabilities onto ENet's three behaviours. Unsequenced packets may arrive in any
// order; flag 0 makes ENet discard packets that arrive late. The default covers all three reliable
// kinds, so each of them is delivered in order within its channel, RELIABLE_SEQUENCED included.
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
} // namespace

Time GetTime()
{
    return static_cast<Time>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void RakSleep(unsigned milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

struct RakPeer::Impl
{
    ENetHost* host = nullptr;
    std::deque<Packet*> incoming;

    // Queues a connection event as a packet of exactly one byte, its id. The inner braces build a
    // one-element vector.
    void Queue(uint8_t id, const ENetPeer& peer, RakNetGUID guid)
    {
        auto* packet = new Packet{AddressOf(peer), guid, {id}};
        incoming.push_back(packet);
    }

    // Visits the peers that ENet reports as connected and that carry a Connection, so visitors may
    // dereference ConnectionOf without a check. Handshaken or not makes no difference here;
    // callers that care test it themselves. Without a host nothing is visited.
    template <typename Visit> void ForEachPeer(Visit visit) const
    {
        if (host == nullptr)
            return;
        for (size_t i = 0; i < host->peerCount; ++i)
            if (host->peers[i].state == ENET_PEER_STATE_CONNECTED && host->peers[i].data != nullptr)
                visit(host->peers[i]);
    }

    // Finds a connected peer by address and port, or null. A connect still in progress or a peer
    // already disconnecting is not found. ForEachPeer cannot stop early, so the null test keeps
    // the first match.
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
    // Draws 64 bits from two 32-bit halves, again if the result is 0, so a peer's own GUID is
    // never 0.
    while (m_GUID.g == 0)
        m_GUID.g = (static_cast<uint64_t>(random()) << 32) | random();
}

RakPeer::~RakPeer()
{
    // The host goes first, while the plugins are still attached. Each DetachPlugin call removes
    // the last entry, which is what ends the loop.
    Shutdown(0);
    while (!m_Plugins.empty())
        DetachPlugin(*m_Plugins.back());
}

// ---- Life
bool RakPeer::Startup(unsigned maxConnections, uint16_t port, const char* bindAddress)
{
    InitializeENetOnce();
    // A running peer has to be shut down before it can start again; the second call fails and
    // changes nothing.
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
    m_Impl->host->intercept = &Intercept;
    m_MaxConnections = maxConnections;
    m_BoundAddress = SystemAddress{m_Impl->host->address.host, m_Impl->host->address.port};
    return true;
}

void RakPeer::Shutdown(unsigned blockMs)
{
    ENetHost* host = m_Impl->host;
    if (host == nullptr)
        return;
    // What was queued for the next update leaves first: a disconnect drops
    // everything still queued for its connection.
    enet_host_flush(host);
    m_Impl->ForEachPeer([](ENetPeer& peer) { enet_peer_disconnect(&peer, kGoodbye); });
    // Goodbyes are given blockMs to go out and be acknowledged. Events are drained without being
    // handled: received packets are destroyed, and disconnects queue nothing.
    const Time end = GetTime() + blockMs;
    ENetEvent event;
    const ServicingScope servicing(nullptr);
    while (GetTime() < end && enet_host_service(host, &event, 1) >= 0)
    {
        if (event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
    }
    // With blockMs 0 the loop above never runs, and this flush is what puts the goodbyes on the
    // wire.
    enet_host_flush(host);
    // Walks every slot, not only the connected ones, since a pending connect owns a Connection
    // too. This must come before the host is destroyed, because the slots belong to it.
    for (size_t i = 0; i < host->peerCount; ++i)
    {
        delete ConnectionOf(host->peers[i]);
        host->peers[i].data = nullptr;
    }
    enet_host_destroy(host);
    m_Impl->host = nullptr;
    m_BoundAddress = SystemAddress();
    m_ExternalAddress = SystemAddress();
    // Packets nobody has taken are lost here; those already handed out by Receive still belong to
    // their holders.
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
    // The connect gives up after this many milliseconds; the defaults make 12 * 500 = 6000. It is
    // passed as both the minimum and the maximum time-out, while the 0 before them keeps ENet's
    // default retry limit. The setting stays on the peer once it is connected.
    const enet_uint32 limit = attempts * attemptIntervalMs;
    enet_peer_timeout(peer, 0, limit, limit);
    // Marks the peer as outgoing before any event for it can be seen, since events only surface
    // when Receive services the host. The mark is what makes Receive send the hello, which uses
    // the password kept here.
    peer->data = new Connection{true, false, false, {}, password};
    return true;
}

bool RakPeer::Ping(const char* host, uint16_t port)
{
    const SystemAddress target = SystemAddress::FromText(host, port);
    return !target.IsUnassigned() && SendDatagram(target, kPing, GetTime());
}

bool RakPeer::SendPunch(const SystemAddress& address)
{
    return SendDatagram(address, kPunch, m_GUID.g);
}

// Sends one datagram through the ENet host's own socket, so the other side sees the same address
// and port as for connections. Nothing is retried, and true means only that the system accepted
// all 15 bytes.
bool RakPeer::SendDatagram(const SystemAddress& address, uint8_t kind, uint64_t value)
{
    if (m_Impl->host == nullptr)
        return false;
    uint8_t datagram[kDatagramSize];
    std::memcpy(datagram, kDatagramMagic, sizeof kDatagramMagic);
    datagram[sizeof kDatagramMagic] = kind;
    // Shifts of 56, 48 and so on down to 0 put the most significant byte first on any machine: the
    // value 0x0102 ends in the bytes 01 02 after six zeros.
    for (int i = 0; i < 8; ++i)
        datagram[sizeof kDatagramMagic + 1 + i] = static_cast<uint8_t>(value >> (56 - 8 * i));
    const ENetAddress to{address.binaryAddress, address.port};
    const ENetBuffer buffer{datagram, sizeof datagram};
    return enet_socket_send(m_Impl->host->socket, &to, &buffer, 1) == static_cast<int>(sizeof datagram);
}

// Relies on Intercept having matched the prefix and checks only the length, the kind and the
// value. It runs inside ENet's servicing, so a pong is queued for Receive rather than returned.
bool RakPeer::HandleDatagram(const SystemAddress& from, const uint8_t* data, size_t length)
{
    if (length != kDatagramSize)
        return false;
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | data[sizeof kDatagramMagic + 1 + i];
    switch (data[sizeof kDatagramMagic])
    {
    // The value goes back unchanged, so the pinging side can subtract it from its own clock to get
    // the round trip.
    case kPing:
        return SendDatagram(from, kPong, value);
    case kPong:
    {
        auto* packet = new Packet{from, {}, {ID_PONG}};
        for (int i = 0; i < 8; ++i)
            packet->bytes.push_back(data[sizeof kDatagramMagic + 1 + i]);
        m_Impl->incoming.push_back(packet);
        return true;
    }
    // Plugins are asked in the order they were attached, and the first to take the punch ends the
    // search.
    case kPunch:
        for (PluginInterface* plugin : m_Plugins)
            if (plugin->OnPunch(from, RakNetGUID{value}))
                return true;
        return false;
    default:
        return false;
    }
}

void RakPeer::CloseConnection(const SystemAddress& address, bool notify)
{
    ENetPeer* peer = m_Impl->FindPeer(address);
    if (peer == nullptr)
        return;
    // Keeps HandleDisconnect from reporting a close the application asked for itself.
    ConnectionOf(*peer)->silent = true;
    enet_host_flush(m_Impl->host);
    if (notify)
        enet_peer_disconnect(peer, kGoodbye);
    else
    {
        // A reset tells the other side nothing and raises no event here, so HandleDisconnect will
        // not run and the Connection must be freed now. After a notified disconnect it is freed
        // when the event arrives.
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

// Counts handshaken connections in both directions, so outgoing ones use up the limit that
// HandleHandshake applies to joiners.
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

bool RakPeer::Send(const uint8_t* data, size_t length, PacketPriority priority, PacketReliability reliability,
                   uint8_t channel, const SystemAddress& address, bool broadcast)
{
    if (m_Impl->host == nullptr || length == 0 || channel >= kChannelCount)
        return false;
    bool sent = false;
    m_Impl->ForEachPeer(
        [&](ENetPeer& peer)
        {
            // For a broadcast the address names the one connection to leave out; otherwise it
            // names the only one to send to.
            const bool target = broadcast ? !(AddressOf(peer) == address) : AddressOf(peer) == address;
            if (!target || !ConnectionOf(peer)->handshaken)
                return;
            // ENet copies the data, so the caller's buffer is free again on return. Each receiver
            // gets its own packet, which ENet owns once enet_peer_send succeeds; on failure it is
            // still ours to destroy.
            ENetPacket* packet = enet_packet_create(data, length, PacketFlags(reliability));
            if (enet_peer_send(&peer, channel, packet) == 0)
                sent = true;
            else
                enet_packet_destroy(packet);
        });
    // The packet has its place in its channel's sequence now; only an immediate
    // one leaves at once, the others with the next update's datagrams.
    if (priority == IMMEDIATE_PRIORITY)
        enet_host_flush(m_Impl->host);
    // A broadcast counts as sent even if no connection was there to receive it; a single send
    // needs its packet accepted.
    return sent || (broadcast && m_Impl->host != nullptr);
}

// ---- Receiving
Packet* RakPeer::Receive()
{
    ENetHost* host = m_Impl->host;
    if (host == nullptr)
        return nullptr;
    // Going by index and reading the size each round lets an Update attach another plugin, which
    // could invalidate an iterator.
    for (size_t i = 0; i < m_Plugins.size(); ++i)
        m_Plugins[i]->Update();
    // The update: what was sent since the last one leaves now, even while
    // packets are still waiting here to be taken (a plugin may have shut the
    // peer down meanwhile).
    if (m_Impl->host == nullptr)
        return nullptr;
    enet_host_flush(m_Impl->host);
    ENetEvent event;
    const ServicingScope servicing(this);
    // Services without waiting, and only until something is queued, so later events stay in ENet
    // for the next call. The host is tested again each round because a handler may have shut the
    // peer down.
    while (m_Impl->incoming.empty() && m_Impl->host != nullptr && enet_host_service(host, &event, 0) > 0)
    {
        ENetPeer& peer = *event.peer;
        switch (event.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
            // A peer without a record was not created by Connect, so it is an incoming one; it
            // waits for the other side's hello.
            if (peer.data == nullptr)
                peer.data = new Connection{};
            if (ConnectionOf(peer)->outgoing)
                SendHello(peer);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            HandleReceived(peer, event.packet->data, event.packet->dataLength);
            // Can be destroyed at once because HandleReceived copies the bytes it keeps.
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            HandleDisconnect(peer, event.data);
            break;
        default:
            break;
        }
    }
    // Runs even when servicing reported no event, since a pong or a plugin may have queued
    // packets. Packets pushed by plugins are offered to the plugins as well. The one returned
    // belongs to the caller until DeallocatePacket.
    while (!m_Impl->incoming.empty())
    {
        Packet* packet = m_Impl->incoming.front();
        m_Impl->incoming.pop_front();
        const bool taken = std::any_of(m_Plugins.begin(), m_Plugins.end(),
                                       [&](PluginInterface* plugin) { return plugin->OnReceive(*packet); });
        if (!taken)
            return packet;
        delete packet;
    }
    return nullptr;
}

void RakPeer::DeallocatePacket(Packet* packet)
{
    delete packet;
}

void RakPeer::PushPacket(Packet* packet)
{
    m_Impl->incoming.push_back(packet);
}

// ---- Plugins
PluginInterface::~PluginInterface()
{
    // The derived part is already gone here, so the OnDetach that DetachPlugin calls is this base
    // class's. A plugin that needs its own OnDetach to run must be detached before it is
    // destroyed.
    if (m_Peer != nullptr)
        m_Peer->DetachPlugin(*this);
}

void RakPeer::AttachPlugin(PluginInterface& plugin)
{
    if (IsAttached(plugin))
        return;
    // Leaves the old peer first, so that its list does not keep a plugin whose GetPeer names
    // another peer.
    if (RakPeer* previous = plugin.GetPeer())
        previous->DetachPlugin(plugin);
    m_Plugins.push_back(&plugin);
    plugin.OnAttach(*this);
}

void RakPeer::DetachPlugin(PluginInterface& plugin)
{
    const auto found = std::find(m_Plugins.begin(), m_Plugins.end(), &plugin);
    if (found == m_Plugins.end())
        return;
    // Removed before OnDetach, so IsAttached already answers false inside it.
    m_Plugins.erase(found);
    plugin.OnDetach();
}

bool RakPeer::IsAttached(const PluginInterface& plugin) const
{
    return std::find(m_Plugins.begin(), m_Plugins.end(), &plugin) != m_Plugins.end();
}

// The first message on an outgoing connection. It is sent straight to ENet because Send skips
// peers that are not handshaken.
void RakPeer::SendHello(ENetPeer& peer)
{
    BitStream hello;
    hello.Write(static_cast<uint8_t>(ID_INTERNAL));
    hello.Write(static_cast<uint8_t>(kHello));
    hello.Write(m_GUID.g);
    Connection& connection = *ConnectionOf(peer);
    StringCompressor::EncodeString(connection.password, hello);
    connection.password.clear();
    const SystemAddress target = AddressOf(peer);
    hello.Write(target.binaryAddress);
    hello.Write(target.port);
    enet_peer_send(&peer, 0,
                   enet_packet_create(hello.GetData(), hello.GetNumberOfBytesUsed(), ENET_PACKET_FLAG_RELIABLE));
}

// A refusal of 0 means accepted; any other value is the packet id the connecting side will report
// as the reason.
void RakPeer::SendHandshakeAnswer(ENetPeer& peer, uint8_t refusal)
{
    BitStream answer;
    answer.Write(static_cast<uint8_t>(ID_INTERNAL));
    answer.Write(static_cast<uint8_t>(refusal == 0 ? kAccept : kRefuse));
    if (refusal == 0)
    {
        answer.Write(m_GUID.g);
        const SystemAddress seen = AddressOf(peer);
        answer.Write(seen.binaryAddress);
        answer.Write(seen.port);
    }
    else
        answer.Write(refusal);
    enet_peer_send(&peer, 0,
                   enet_packet_create(answer.GetData(), answer.GetNumberOfBytesUsed(), ENET_PACKET_FLAG_RELIABLE));
}

// Each frame is valid in one direction and only before the handshake is done, so a repeated hello
// or an accept nobody asked for is ignored. A frame that cannot be read whole gets no answer.
void RakPeer::HandleHandshake(ENetPeer& peer, BitStream& frame)
{
    Connection& connection = *ConnectionOf(peer);
    uint8_t kind = 0;
    frame.Read(kind);
    if (kind == kHello && !connection.outgoing && !connection.handshaken)
    {
        std::string password;
        SystemAddress seen;
        if (!frame.Read(connection.guid.g) || !StringCompressor::DecodeString(password, frame) ||
            !frame.Read(seen.binaryAddress) || !frame.Read(seen.port))
            return;
        // The first report wins; later connections do not change the address until Shutdown clears
        // it.
        if (m_ExternalAddress.IsUnassigned())
            m_ExternalAddress = seen;
        // The joiner is not handshaken yet and so not counted: with a limit of 2 and two
        // connections made, 2 >= 2 refuses the third. The limit is tested before the password, so
        // a full peer reports no free slot whatever password came.
        uint8_t refusal = 0;
        if (GetNumberOfConnections() >= m_MaxConnections)
            refusal = ID_NO_FREE_INCOMING_CONNECTIONS;
        else if (!PasswordsMatch(m_IncomingPassword, password))
            refusal = ID_INVALID_PASSWORD;
        SendHandshakeAnswer(peer, refusal);
        if (refusal != 0)
        {
            connection.silent = true;
            // The later form waits until the queued refusal has been delivered; a plain disconnect
            // would drop it.
            enet_peer_disconnect_later(&peer, kGoodbye);
            return;
        }
        connection.handshaken = true;
        m_Impl->Queue(ID_NEW_INCOMING_CONNECTION, peer, connection.guid);
    }
    else if (kind == kAccept && connection.outgoing && !connection.handshaken)
    {
        SystemAddress seen;
        if (!frame.Read(connection.guid.g) || !frame.Read(seen.binaryAddress) || !frame.Read(seen.port))
            return;
        if (m_ExternalAddress.IsUnassigned())
            m_ExternalAddress = seen;
        connection.handshaken = true;
        m_Impl->Queue(ID_CONNECTION_REQUEST_ACCEPTED, peer, connection.guid);
    }
    else if (kind == kRefuse && connection.outgoing && !connection.handshaken)
    {
        uint8_t reason = 0;
        // The reason becomes the id of a packet for the application, so only the two known
        // refusals are let through.
        if (!frame.Read(reason) || (reason != ID_NO_FREE_INCOMING_CONNECTIONS && reason != ID_INVALID_PASSWORD))
            return;
        // The other side disconnects next, and without this the application would get a failed
        // attempt on top of the refusal.
        connection.silent = true;
        m_Impl->Queue(reason, peer, {});
    }
}

void RakPeer::HandleReceived(ENetPeer& peer, const uint8_t* data, size_t length)
{
    Connection* connection = ConnectionOf(peer);
    if (connection == nullptr || length == 0)
        return;
    // Messages that start with this id end here, handshaken or not, so the application never
    // receives one.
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

// Chooses the event from how far the connection got: a handshaken one was either closed with a
// goodbye or lost, an unfinished outgoing one failed, and an unfinished incoming one was never
// announced, so nothing is said.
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
    // ENet reuses its slots and leaves this pointer alone, so a stale value would be taken for the
    // next connection's record.
    peer.data = nullptr;
}

// ---- Procedures by name
void RakPeer::RegisterAsRemoteProcedureCall(const std::string& name, RPCHandler handler)
{
    m_Procedures[name] = std::move(handler);
}

// Appends to whatever the frame already holds, which lets RPCThroughProxy put its header in front.
// HandleRPCPacket reads the same fields in the same order, so the two must change together.
void RakPeer::BuildRPCFrame(BitStream& frame, const std::string& name, const BitStream* arguments,
                            const Time* timestamp) const
{
    frame.Write(static_cast<uint8_t>(ID_RPC));
    StringCompressor::EncodeString(name, frame);
    frame.Write(static_cast<uint8_t>(timestamp != nullptr ? 1 : 0));
    if (timestamp != nullptr)
        frame.Write(static_cast<uint64_t>(*timestamp));
    const uint32_t bits = arguments != nullptr ? static_cast<uint32_t>(arguments->GetNumberOfBitsUsed()) : 0;
    frame.Write(bits);
    if (bits != 0)
        frame.WriteBits(arguments->GetData(), bits, false);
}

bool RakPeer::RPC(const std::string& name, const BitStream* arguments, PacketPriority priority,
                  PacketReliability reliability, uint8_t channel, const SystemAddress& address, bool broadcast,
                  const Time* timestamp)
{
    BitStream frame;
    BuildRPCFrame(frame, name, arguments, timestamp);
    return Send(frame, priority, reliability, channel, address, broadcast);
}

bool RakPeer::RPCThroughProxy(const std::string& name, const BitStream* arguments, PacketPriority priority,
                              PacketReliability reliability, uint8_t channel, const SystemAddress& proxy,
                              const SystemAddress& client, const Time* timestamp)
{
    BitStream frame;
    frame.Write(static_cast<uint8_t>(kRelayToClient));
    frame.Write(~client.binaryAddress);
    frame.Write(client.port);
    BuildRPCFrame(frame, name, arguments, timestamp);
    return Send(frame, priority, reliability, channel, proxy, false);
}

// Receive does not run calls by itself; whoever takes a packet with the call id passes its bytes
// here. The procedure then runs on the calling thread before this returns.
std::string RakPeer::HandleRPCPacket(const uint8_t* data, size_t length, const SystemAddress& sender)
{
    BitStream frame(data, length);
    uint8_t id = 0;
    std::string name;
    uint8_t hasTimestamp = 0;
    uint64_t timestamp = 0;
    uint32_t bits = 0;
    // The order of the tests is the order of the fields, and the time is read only when its flag
    // is set. The bit count comes from the sender, so it is held against what is left in the frame
    // before it sizes the buffer below.
    if (!frame.Read(id) || id != ID_RPC || !StringCompressor::DecodeString(name, frame) || !frame.Read(hasTimestamp) ||
        (hasTimestamp != 0 && !frame.Read(timestamp)) || !frame.Read(bits) || bits > frame.GetNumberOfUnreadBits())
        return "Malformed remote procedure call";
    const auto procedure = m_Procedures.find(name);
    if (procedure == m_Procedures.end())
        return "Remote procedure " + name + " is not registered";
    // Rounds up to whole bytes: 13 bits need (13 + 7) / 8 = 2, and 0 bits need none. The buffer
    // lives only until this method returns, so a handler must copy any input it wants to keep.
    std::vector<uint8_t> arguments((bits + 7) / 8);
    frame.ReadBits(arguments.data(), bits, false);
    RPCParameters parameters{arguments.data(), bits, sender, hasTimestamp != 0 ? timestamp : 0, this};
    procedure->second(parameters);
    return {};
}
} // namespace RakNet
