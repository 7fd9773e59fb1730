/*
 * Runs one network session on a RakNet peer, as server or as client, and keeps the player table,
 * the view lists and the view ID allocator that go with it. NetworkUpdate is the per-frame entry:
 * it drains received packets through HandlePacket, which picks a handler by message ID, and then
 * sends view states at the configured rate. A client's role is not set by Connect; it follows from
 * a chain of packets: connection accepted, join request sent, welcome received. A server adds a
 * player on a join request, not on the bare connection. Facilitator, proxy and tester share the
 * same peer as the players, so handlers tell them apart by address before treating a sender as a
 * player. Disconnect ends in ResetSession, which returns the shared session state to its starting
 * values.
 */
#include "Runtime/Networking/NetworkManager.h"

#include "External/RakNet/RakPeer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Networking/ConnectionTester.h"
#include "Runtime/Networking/LocalAddress.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Runtime/Networking/NetworkEvents.h"
#include "Runtime/Networking/NetworkMessages.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>
#include <chrono>
#include <cmath>

ROVED_IMPLEMENT_OBJECT_CLASS(NetworkManager, "NetworkManager", false)

using RakNet::BitStream;
using RakNet::Packet;
using RakNet::SystemAddress;

namespace
{
// One bit for each of the 32 groups, all set. InitializeServer and HandleWelcome give this to
// m_SendEnabledGroups, while ResetSession sets it to 0, so no view state goes out before a session
// exists.
constexpr uint32_t kAllGroups = 0xFFFFFFFFu;
// NetworkShutdown pairs these ports with a host part of 0, which leaves the host to be resolved
// again before the service can be reached.
constexpr uint16_t kDefaultFacilitatorPort = 50005;
constexpr uint16_t kDefaultTesterPort = 10737;
constexpr uint16_t kDefaultProxyPort = 10746;
// How long a NAT connect waits for a pong, in whole seconds.
constexpr double kNatConnectWaitSeconds = 5.0;
constexpr const char* kConnectFailedText =
    "Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.";

// Seconds since the system clock's epoch, with a fraction. This clock can jump when the machine's
// time is changed; it is used for the NAT connect wait, while the send rate runs on
// RealtimeSinceStartup.
double SystemWallClock()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

NetworkWallClock gWallClock = &SystemWallClock;

// Falls back to RakNet's millisecond clock when there is no TimeManager, divided by 1000 so that
// both paths return seconds.
double RealtimeSinceStartup()
{
    if (const TimeManager* time = GetTimeManager())
        return time->GetRealtimeSinceStartup();
    return static_cast<double>(RakNet::GetTime()) / 1000.0;
}

// The modulo keeps the shift below 32, since shifting a 32-bit value by 32 or more is undefined.
// Group 5 tests bit 0x20, and group 37 wraps to that same bit. SetSendingEnabled and
// SetReceivingEnabled build their masks with the same modulo and must stay in step with this.
bool GroupBitSet(uint32_t mask, uint32_t group)
{
    return (mask & (1u << (group % 32))) != 0;
}
} // namespace

// Passing null puts the system clock back, so gWallClock can be called without a null check.
void SetNetworkWallClock(NetworkWallClock clock)
{
    gWallClock = clock != nullptr ? clock : &SystemWallClock;
}

double GetNetworkWallClock()
{
    return gWallClock();
}

// ---- Life
NetworkManager::NetworkManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Peer(std::make_unique<RakNet::RakPeer>())
{
    // The list heads have to be valid empty rings before ResetSession below, because that call
    // visits the registered views.
    m_SyncViews.MakeEmptyHead();
    m_PlainViews.MakeEmptyHead();
    m_AllViews.MakeEmptyHead();
    RegisterInternalRPCs();
    m_Peer->SetOccasionalPing(true);
    ResetSession();
}

NetworkManager::~NetworkManager()
{
    // A std::thread that is still joinable when destroyed ends the program, and the ping thread
    // also uses this object through its captured pointer. Both are reasons to wait for it here,
    // even if CleanupBeforeDelete has already done so.
    if (m_PingThread.joinable())
        m_PingThread.join();
    for (PingTime* request : m_PingQueue)
        request->Release();
}

void NetworkManager::CleanupBeforeDelete()
{
    // The punch-through plugin is a member of this object that the peer knows about, so it is
    // detached while the peer still exists. After the reset m_Peer is null, which is why the frame
    // code, Disconnect and GetLocalPort test it.
    m_Peer->DetachPlugin(m_NatPunchthrough);
    m_Peer.reset();
    if (m_PingThread.joinable())
        m_PingThread.join();
    for (PingTime* request : m_PingQueue)
        request->Release();
    // Emptying the queue keeps the destructor from releasing the same requests a second time.
    m_PingQueue.clear();
    // The list nodes belong to views that may outlive the manager, and the heads are part of the
    // manager. Unlinking each node stops a surviving view from pointing into freed memory. Each
    // pass removes the first node, so the loop ends when the head points to itself again.
    for (NetworkView::ViewListNode* head : {&m_SyncViews, &m_PlainViews})
        while (!head->IsEmptyHead())
            head->next->RemoveFromList();
    while (!m_AllViews.IsEmptyHead())
        m_AllViews.next->RemoveFromList();
    Super::CleanupBeforeDelete();
}

// Only the asset-to-prefab direction is stored; AwakeAfterLoad derives the reverse map from it.
// The name strings are part of the stored layout, so renaming one affects data that has already
// been saved.
template <class TransferFunction> void NetworkManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab");
}
ROVED_IMPLEMENT_TRANSFER(NetworkManager)

void NetworkManager::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // Rebuilds the reverse map from nothing, so that a repeated load leaves no stale prefab IDs
    // behind. If two assets refer to the same prefab, the one visited last wins.
    m_PrefabToAsset.clear();
    for (const auto& [guid, prefab] : m_AssetToPrefab)
        m_PrefabToAsset[prefab.GetInstanceID()] = guid;
}

void NetworkManager::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_DebugLevel = 0;
    m_Sendrate = 15.0f;
    m_AssetToPrefab.clear();
    m_PrefabToAsset.clear();
}

// ---- The frame
void NetworkManager::NetworkUpdate()
{
    // Both times are cut to whole seconds and the difference must exceed 5, so the real wait lies
    // between just over 5 and 6 seconds. A start at 10.9 expires at 16.0 (16 - 10 = 6), and so
    // does a start at 10.0; at 15.9 the difference is still 5 and the wait goes on.
    if (m_WaitingForNatConnect &&
        std::floor(GetNetworkWallClock()) - std::floor(m_NatConnectStart) > kNatConnectWaitSeconds)
    {
        // Cleared before packets are read in this frame, so a pong that is received after the
        // deadline no longer starts a connection in HandlePong.
        m_WaitingForNatConnect = false;
        LogError("Unable to connect internally to NAT target(s), no response.");
        BroadcastNetworkEvent(kOnFailedToConnect, -5);
    }
    if (m_Tester != nullptr)
        PollTester();
    StartQueuedPing();
    ReceiveAndDispatch();
    // Handlers run by ReceiveAndDispatch can end the session or remove the peer, so its state is
    // checked again after dispatch and before sending.
    if (m_Peer == nullptr || !m_Peer->IsActive())
        return;
    SendViewStates();
    RakNet::RakSleep(0);
}

void NetworkManager::ReceiveAndDispatch()
{
    MasterServerInterface* master = GetMasterServerInterface();
    // Both conditions are tested again for each packet. A handler that pauses the message queue
    // stops the loop at once, and the remaining packets stay with the peer until a later frame.
    while (m_Peer != nullptr && m_MessageQueueRunning)
    {
        Packet* packet = m_Peer->Receive();
        if (packet == nullptr)
            break;
        // The master server's replies arrive through this same peer. They are picked out by sender
        // address and do not reach HandlePacket.
        if (master != nullptr && packet->systemAddress == master->GetMasterAddress())
            master->HandlePacket(*packet);
        else
            HandlePacket(*packet);
        // The packet belongs to the peer and must be handed back after handling. A handler may
        // have destroyed the peer, in which case there is nothing left to return it to.
        if (m_Peer != nullptr)
            m_Peer->DeallocatePacket(packet);
    }
}

// Answers whether a send is due and also records the time, so it must be called just once per
// frame. At the default rate of 15 the interval is 1/15, about 0.067 seconds. With no players it
// returns false and leaves the time alone, so the first player to arrive does not wait for an
// interval.
bool NetworkManager::SendsStatesThisFrame()
{
    const double now = RealtimeSinceStartup();
    // A send rate of 0 gives an infinite interval: nothing is ever sent.
    if (!(now > m_LastSendTime + 1.0 / static_cast<double>(m_Sendrate)) || m_Players.empty())
        return false;
    // The time of this send is stored rather than the time it was due, so a late frame delays the
    // following sends instead of causing a burst to catch up.
    m_LastSendTime = now;
    return true;
}

void NetworkManager::SendViewStates()
{
    if (!SendsStatesThisFrame())
        return;
    const SystemAddress own = m_Peer->GetInternalID();
    for (NetworkView::ViewListNode* node = m_SyncViews.next; node != &m_SyncViews;)
    {
        NetworkView& view = *node->owner;
        // The next node is taken before anything is sent, so the walk does not depend on the
        // current node's links afterwards.
        node = node->next;
        if (!GroupBitSet(m_SendEnabledGroups, view.GetGroup()))
            continue;
        if (IsClient())
        {
            // A client sends state only for views whose owner address is its own, and only to the
            // server, which then broadcasts to the others. HandleStateMessage on the server
            // rejects updates from anyone but the owner.
            if (view.GetOwnerAddress() == own)
                view.SendState(m_ServerAddress, false);
        }
        else if (IsServer())
            view.BroadcastState();
    }
}

// Does its work only when the input manager reports that a quit was requested; otherwise the
// session is left running. The session is closed first, while the proxy and facilitator settings
// still hold, and the settings are then put back to their defaults.
void NetworkManager::NetworkShutdown()
{
    if (const InputManager* input = GetInputManager(); input == nullptr || !input->GetQuitRequested())
        return;
    Disconnect(100, true);
    m_MinimumViewIDs = 100;
    SetUseNat(false);
    m_FacilitatorAddress = SystemAddress{0, kDefaultFacilitatorPort};
    m_TesterAddress = SystemAddress{0, kDefaultTesterPort};
    m_Tester.reset();
    m_LastTesterStatus = -1;
    m_MaxConnections = 0;
    if (m_PingThread.joinable())
        m_PingThread.join();
    m_ProxyAddress = SystemAddress{0, kDefaultProxyPort};
    m_UseProxy = false;
    m_ProxyPassword.clear();
}

// ---- Sessions
bool NetworkManager::InitializeServer(int32_t connections, uint16_t port, const std::string& password)
{
    if (m_Peer->IsActive() || connections < 0)
        return false;
    if (!m_Peer->Startup(static_cast<unsigned>(connections), port))
    {
        LogError("Failed to initialize network interface. Is the listen port already in use?");
        return false;
    }
    m_Peer->SetIncomingPassword(password);
    m_PeerType = kServer;
    // The server is player 0. HandleJoinRequest increments m_HighestPlayerID before using it, so
    // the first client becomes player 1.
    m_PlayerID = 0;
    m_HighestPlayerID = 0;
    m_MaxConnections = connections;
    m_SendEnabledGroups = kAllGroups;
    m_Allocator.Reset(m_Allocator.GetBatchSize(), m_MinimumViewIDs, 0, 0);
    if (m_UseProxy && ResolveProxyAddress() &&
        !m_Peer->Connect(m_ProxyAddress.ToString(false).c_str(), m_ProxyAddress.port, m_ProxyPassword))
        LogError(Format("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str()));
    if (m_UseNat)
        ConnectToFacilitator();
    return true;
}

// A return of 0 means only that a connection request went out; the outcome arrives as a packet,
// handled by HandleConnectionAccepted or HandleRefusal. -2 stands for a proxy failure and -3 for a
// failure to start the peer or send a direct request.
int32_t NetworkManager::Connect(const std::string& host, uint16_t port, const std::string& password)
{
    m_Connecting = true;
    // A direct connection does without the punch-through plugin. This also matters when
    // HandleConnectionAccepted looks at m_UseNat to decide whether to begin a punch-through.
    SetUseNat(false);
    if (!m_Peer->IsActive() && !m_Peer->Startup(1, 0))
    {
        LogError(kConnectFailedText);
        return -3;
    }
    if (m_UseProxy)
    {
        if (!ResolveProxyAddress() ||
            !m_Peer->Connect(m_ProxyAddress.ToString(false).c_str(), m_ProxyAddress.port, m_ProxyPassword))
        {
            LogError(Format("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str()));
            return -2;
        }
        LogInfo(Format("Sent connect request to proxy at %s\n", m_ProxyAddress.ToString().c_str()));
        // Through a proxy the peer connects to the proxy alone, so the real server's address and
        // password are kept here until HandleConnectionAccepted writes them into the join request.
        // In a direct connection the password goes to the peer at once, and m_ServerAddress is set
        // when the connection is accepted.
        m_ServerAddress = SystemAddress::FromText(host.c_str(), port);
        if (!password.empty())
            m_JoinPassword = password;
    }
    else if (!m_Peer->Connect(host.c_str(), port, password))
    {
        LogError(kConnectFailedText);
        return -3;
    }
    LogInfo("Running as client. No player ID set yet.");
    return 0;
}

// Pings all the hosts and lets HandlePong connect to the first one that answers. The password has
// to be stored, since the connection is made later. If nobody answers, NetworkUpdate ends the wait
// and broadcasts the failure.
int32_t NetworkManager::ConnectToFirstAnswering(const std::vector<std::string>& hosts, uint16_t port,
                                                const std::string& password)
{
    if (!m_Peer->IsActive() && !m_Peer->Startup(1, 0))
    {
        LogError(kConnectFailedText);
        return -3;
    }
    bool pinged = false;
    for (const std::string& host : hosts)
        pinged = m_Peer->Ping(host.c_str(), port) || pinged;
    if (!pinged)
    {
        LogError(kConnectFailedText);
        return -3;
    }
    m_JoinPassword = password;
    m_NatConnectPort = port;
    m_WaitingForNatConnect = true;
    m_NatConnectStart = GetNetworkWallClock();
    return 0;
}

// Ends the session in a fixed order: the host is unregistered, the peer is shut down, the event
// goes out and the state is reset. The full flag additionally clears the incoming password.
void NetworkManager::Disconnect(unsigned timeoutMs, bool full)
{
    if (MasterServerInterface* master = GetMasterServerInterface())
    {
        master->UnregisterHost();
        master->DisconnectQueryPeer();
    }
    if (m_Peer != nullptr)
        m_Peer->Shutdown(timeoutMs);
    // This depends on m_PeerType, so it has to come before ResetSession. Receivers can still see
    // the old role and player table. With neither role set, no event is sent.
    if (m_PeerType == kServer || m_PeerType == kClient)
        BroadcastNetworkEvent(kOnDisconnectedFromServer, RakNet::ID_DISCONNECTION_NOTIFICATION);
    // The peer has no connection security to switch off; only the password goes.
    if (full && m_Peer != nullptr)
        m_Peer->SetIncomingPassword("");
    ResetSession();
}

// Sets up the state for having no session; the constructor and Disconnect both use it. A player ID
// of -1 means that none has been assigned. The proxy, NAT and service address settings are not
// touched, so they carry over to the next session.
void NetworkManager::ResetSession()
{
    m_Players.clear();
    m_PeerType = kDisconnected;
    m_MessageQueueRunning = true;
    m_SendEnabledGroups = 0;
    m_LevelPrefix = 0;
    m_RPCBuffer.clear();
    m_ServerAddress = SystemAddress();
    m_JoinPassword.clear();
    m_PlayerID = -1;
    m_HighestPlayerID = 0;
    // A time before any real clock reading, so the first send of a new session is not held back by
    // the last one.
    m_LastSendTime = -1.0;
    m_WaitingForNatConnect = false;
    m_Connecting = false;
    m_UsedPlayerIndices.clear();
    m_Allocator.Reset(m_Allocator.GetBatchSize(), m_MinimumViewIDs, 0, -1);
    ForEachView([](NetworkView& view) { view.ResetNetworkState(); });
}

uint16_t NetworkManager::GetLocalPort() const
{
    return m_Peer != nullptr && m_Peer->IsActive() ? m_Peer->GetInternalID().port : 0;
}

std::string NetworkManager::GetExternalIP() const
{
    return m_Peer->GetExternalID().ToString(false);
}

int32_t NetworkManager::GetExternalPort() const
{
    const SystemAddress external = m_Peer->GetExternalID();
    // An unassigned address means the peer has not learned its external address, and 0 is reported
    // in place of that address's port.
    return external.IsUnassigned() ? 0 : external.port;
}

// ---- Dispatch
void NetworkManager::HandlePacket(const Packet& packet)
{
    const uint8_t id = GetPacketMessageID(packet.data(), packet.length());
    const std::string sender = packet.systemAddress.ToString();
    BitStream stream(packet.data(), packet.length());
    switch (id)
    {
    case RakNet::ID_INTERNAL:
        break;
    case RakNet::ID_RPC:
        // HandleRPCPacket reports failure as text; an empty string means that the call was
        // handled.
        if (const std::string error = m_Peer->HandleRPCPacket(packet.data(), packet.length(), packet.systemAddress);
            !error.empty())
            LogError(Format("%s", error.c_str()));
        break;
    case RakNet::ID_CONNECTION_REQUEST_ACCEPTED:
        HandleConnectionAccepted(packet);
        break;
    case RakNet::ID_CONNECTION_ATTEMPT_FAILED:
    case RakNet::ID_ALREADY_CONNECTED:
    case RakNet::ID_NO_FREE_INCOMING_CONNECTIONS:
    case RakNet::ID_RSA_PUBLIC_KEY_MISMATCH:
    case RakNet::ID_CONNECTION_BANNED:
    case RakNet::ID_INVALID_PASSWORD:
        HandleRefusal(packet, id);
        break;
    case RakNet::ID_NEW_INCOMING_CONNECTION:
        HandleIncomingConnection(packet);
        break;
    case RakNet::ID_DISCONNECTION_NOTIFICATION:
    case RakNet::ID_CONNECTION_LOST:
        HandlePeerLeft(packet, id);
        break;
    case RakNet::ID_MODIFIED_PACKET:
        LogError("A packet has been tampered with in transit.");
        break;
    case RakNet::ID_PONG:
        HandlePong(packet);
        break;
    case RakNet::ID_NAT_TARGET_NOT_CONNECTED:
    case RakNet::ID_NAT_CONNECTION_TO_TARGET_LOST:
    case RakNet::ID_NAT_PUNCHTHROUGH_FAILED:
    case RakNet::ID_NAT_PUNCHTHROUGH_SUCCEEDED:
        HandleNatPacket(packet, id);
        break;
    case MsgStateDelta:
    case MsgStateFull:
        HandleStateMessage(stream, packet.systemAddress, id);
        break;
    case MsgWelcome:
        stream.IgnoreBytes(1);
        HandleWelcome(stream, packet.systemAddress);
        break;
    case MsgDropBufferedRpcs:
        stream.IgnoreBytes(1);
        HandleDropBufferedRPCs(stream, packet.systemAddress);
        break;
    case MsgJoinRequest:
    {
        int32_t version = 0;
        stream.IgnoreBytes(1);
        stream.Read(version);
        HandleJoinRequest(version, packet.systemAddress, packet.guid, false);
        break;
    }
    case MsgRelayedFromClient:
        HandleRelayedFromClient(packet);
        break;
    case MsgProxyServerHello:
        stream.IgnoreBytes(1);
        HandleProxyServerHello(stream);
        break;
    default:
        LogError(Format("Unhandled message %d from %s", id, sender.c_str()));
        break;
    }
}

// An accepted connection can be to the facilitator, the proxy or a game server, and only the
// address tells which. The service cases return early; what falls through is a client that must
// now ask to join. That client is not yet in the client role, which is why the tests ask for "not
// server" rather than "client".
void NetworkManager::HandleConnectionAccepted(const Packet& packet)
{
    const SystemAddress& from = packet.systemAddress;
    const std::string fromText = from.ToString();
    if (from == m_FacilitatorAddress && m_UseNat && !IsServer())
    {
        LogInfo(Format("Connected to facilitator at %s\n", fromText.c_str()));
        LogInfo(Format("Doing NAT punch through to %s using %s\n", m_NatTarget.ToString().c_str(), fromText.c_str()));
        // The facilitator only introduces the two sides. The join request follows later, once
        // HandleNatPacket has connected to the target and that connection is accepted in turn.
        m_NatPunchthrough.OpenNAT(m_NatTarget, from);
        return;
    }
    if (from == m_FacilitatorAddress && IsServer())
    {
        LogInfo(Format("Connected to facilitator at %s\n", fromText.c_str()));
        return;
    }
    if (from == m_ProxyAddress && IsServer())
    {
        if (!m_UseProxy)
        {
            LogError("Connected to proxy server but proxy support not enabled.");
            return;
        }
        // Asks the proxy to relay for this server. The answer comes back as MsgProxyServerHello
        // and carries the port that HandleProxyServerHello stores.
        m_Scratch.Reset();
        m_Scratch.Write(static_cast<uint8_t>(MsgProxyServerHello));
        m_Scratch.Write(int32_t(1));
        LogInfo(Format("Sending init req. to proxy server at %s", fromText.c_str()));
        if (!m_Peer->Send(m_Scratch, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, from, false))
            LogError("Failed to send server init to proxy server.");
        return;
    }
    m_Scratch.Reset();
    SystemAddress target = from;
    // Through the proxy, the request names the real server and carries the password, because the
    // client's own connection ends at the proxy. The password flag is written in both cases, but
    // the length and bytes only when it is true, so a reader must test the flag first.
    if (m_UseProxy)
    {
        m_Scratch.Write(static_cast<uint8_t>(MsgJoinRequestViaProxy));
        m_Scratch.Write(int32_t(1));
        WritePeerAddress(m_Scratch, m_ServerAddress);
        m_Scratch.Write(!m_JoinPassword.empty());
        if (!m_JoinPassword.empty())
        {
            m_Scratch.Write(static_cast<uint64_t>(m_JoinPassword.size()));
            m_Scratch.Write(m_JoinPassword.data(), m_JoinPassword.size());
        }
        m_Scratch.Write(m_UseNat);
        m_Scratch.Write(int32_t(1));
        LogInfo(Format("Sending init req. to %s, relayed through proxy", m_ServerAddress.ToString().c_str()));
        target = m_ProxyAddress;
    }
    else
    {
        // For a direct connection the accepted sender is the server. HandleStateMessage later
        // compares the senders of state updates with this address.
        m_ServerAddress = from;
        m_Scratch.Write(static_cast<uint8_t>(MsgJoinRequest));
        m_Scratch.Write(kNetworkProtocolVersion);
    }
    if (!m_Peer->Send(m_Scratch, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, target, false))
        LogError("Failed to send client init to server.");
    LogInfo(Format("Connected to %s\n", fromText.c_str()));
}

void NetworkManager::HandleRefusal(const Packet& packet, uint8_t id)
{
    const std::string address = packet.systemAddress.ToString();
    switch (id)
    {
    case RakNet::ID_CONNECTION_ATTEMPT_FAILED:
        LogError(Format("The connection request to %s failed. Are you sure the server can be connected to?",
                        address.c_str()));
        break;
    case RakNet::ID_ALREADY_CONNECTED:
        LogError(Format("Failed to connect to %s because this system is already connected. This can occur when the "
                        "network connection is disconnected too quickly for the remote system to receive the "
                        "disconnect notification, for example when using Network.Disconnect(0).",
                        address.c_str()));
        break;
    case RakNet::ID_NO_FREE_INCOMING_CONNECTIONS:
        LogError("The system we attempted to connect to is not accepting new connections.");
        break;
    case RakNet::ID_RSA_PUBLIC_KEY_MISMATCH:
        LogError("We preset an RSA public key which does not match what the system we connected to is using.");
        break;
    case RakNet::ID_CONNECTION_BANNED:
        LogError("We are banned from the system we attempted to connect to.");
        break;
    // HandlePacket passes six message IDs here and five have their own case, so this branch is the
    // invalid password. The address decides whether the proxy or the server refused it.
    default:
        LogError(packet.systemAddress == m_ProxyAddress
                     ? "The proxy server is using a password and has refused our connection because we did not set it "
                       "correctly."
                     : "The remote system is using a password and has refused our connection because we did not set "
                       "the correct password.");
        break;
    }
    BroadcastNetworkEvent(kOnFailedToConnect, id);
}

// Accepting a connection does not create a player; on a server that waits for the join request. A
// connection from the tester is itself the result, since it shows that this machine can be reached
// from outside.
void NetworkManager::HandleIncomingConnection(const Packet& packet)
{
    if (packet.systemAddress == m_TesterAddress)
    {
        if (m_Tester != nullptr)
        {
            m_LastTesterStatus = ConnectionTester::kDirectlyReachable;
            m_Tester->FinishReachable();
        }
        return;
    }
    if (!IsServer())
    {
        m_Peer->CloseConnection(packet.systemAddress, true);
        LogError("New incoming connection but not a server.");
        return;
    }
    LogInfo(Format("New connection established (%s)", packet.systemAddress.ToString().c_str()));
}

// The service addresses are checked before the roles, so that losing one of them is not taken for
// the server shutting down or for a player leaving. A server ignores the departure of a master or
// facilitator it has moved away from, but reconnects to the current facilitator.
void NetworkManager::HandlePeerLeft(const Packet& packet, uint8_t id)
{
    const SystemAddress& from = packet.systemAddress;
    if ((from == m_OldMasterAddress && IsServer()) || (from == m_PreviousFacilitatorAddress && IsServer()) ||
        from == m_TesterAddress)
        return;
    if (from == m_FacilitatorAddress && IsServer())
    {
        if (m_Peer->Connect(from.ToString(false).c_str(), from.port, ""))
            LogString("Connection lost to NAT facilitator, reconnecting.\n");
        else
            LogError(Format("Failed to reconnect to NAT facilitator at %s\n", from.ToString().c_str()));
        return;
    }
    if (from == m_ProxyAddress)
    {
        LogFull(Format("Lost connection to proxy server at %s", from.ToString().c_str()));
        if (IsClient())
            BroadcastNetworkEvent(kOnDisconnectedFromServer, id);
        return;
    }
    if (IsClient())
    {
        LogString("The server has disconnected from the client. Most likely the server has shut down.");
        // The event goes out while the role and player table are still in place, so receivers can
        // query them; both are cleared straight afterwards.
        BroadcastNetworkEvent(kOnDisconnectedFromServer, id);
        m_PeerType = kDisconnected;
        m_Players.clear();
        return;
    }
    if (IsServer())
    {
        LogInfo(Format("A client has disconnected from this server. Player ID %d, IP %s", PlayerIDOfAddress(from),
                       from.ToString().c_str()));
        RemovePlayer(from);
    }
}

void NetworkManager::HandlePong(const Packet& packet)
{
    LogString(Format("Received pong from %s", packet.systemAddress.ToString().c_str()));
    if (!m_WaitingForNatConnect)
        return;
    // Cleared before connecting so that the first pong wins. Pongs from the other hosts are then
    // logged and nothing more.
    m_WaitingForNatConnect = false;
    Connect(packet.systemAddress.ToString(false), packet.systemAddress.port, m_JoinPassword);
}

// ---- State messages
void NetworkManager::HandleStateMessage(BitStream& stream, const SystemAddress& sender, uint8_t id)
{
    const double time = ReadTimestampPrefix(stream);
    stream.IgnoreBytes(1);
    NetworkViewID viewID;
    viewID.Read(stream);
    NetworkView* view = FindNetworkView(viewID);
    if (view == nullptr)
    {
        LogError(Format("Received state update for view id' %s' but the NetworkView doesn't exist",
                        viewID.ToString().c_str()));
        return;
    }
    // This is also false for a sender with no player record, so updates from connections that have
    // not joined stop here. After this point PlayerIDOfAddress below finds a record.
    if (!IsReceiveEnabled(sender, view->GetGroup()))
    {
        LogInfo(Format("Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
                       viewID.ToString().c_str(), view->GetGroup()),
                view->GetInstanceID());
        return;
    }
    if (IsClient())
    {
        // On a client exactly the views it owns have an owner address with an IPv4
        // part (a view never given an ID has none).
        const SystemAddress& owner = view->GetOwnerAddress();
        if (!owner.IsUnassigned() && owner.binaryAddress != 0)
        {
            LogError("State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        if (!(sender == m_ServerAddress))
        {
            LogError(Format("State update was received from someone else than the server. Packet was ignored. Sender "
                            "was %s",
                            sender.ToString().c_str()));
            return;
        }
    }
    else if (IsServer() && !(view->GetOwnerAddress() == sender))
    {
        // The server relays a view's state to everyone: only its owner may set it.
        LogError(Format("State update for view '%s' was received from %s, who does not own it. Packet was ignored.",
                        viewID.ToString().c_str(), sender.ToString().c_str()));
        return;
    }
    const NetworkMessageInfo info{time, PlayerIDOfAddress(sender), viewID};
    view->ReceiveState(stream, info, id);
}

// ---- Joining
void NetworkManager::HandleWelcome(BitStream& stream, const SystemAddress& sender)
{
    int32_t ignored = 0;
    int32_t serverPlayerID = 0;
    int32_t ownPlayerID = 0;
    uint32_t batchSize = 0;
    uint32_t batchCount = 0;
    if (!stream.Read(ignored) || !stream.Read(serverPlayerID) || !stream.Read(ownPlayerID) || !stream.Read(batchSize) ||
        !stream.Read(batchCount))
    {
        LogError("Received a malformed welcome message; it was ignored.");
        return;
    }
    // Each batch takes 32 bits: a count the message cannot hold is refused before
    // anything is taken from it.
    if (batchCount > stream.GetNumberOfUnreadBits() / 32)
    {
        LogError(Format("Received a welcome message claiming %u view ID batches but holding at most %zu; it was "
                        "ignored.",
                        batchCount, stream.GetNumberOfUnreadBits() / 32));
        return;
    }
    m_PlayerID = ownPlayerID;
    // The allocator is reset before the batches are added, because the reset starts it afresh with
    // the server's batch size and the two player IDs.
    m_Allocator.Reset(batchSize, m_MinimumViewIDs, serverPlayerID, ownPlayerID);
    for (uint32_t i = 0; i < batchCount; ++i)
    {
        uint32_t batch = 0;
        stream.Read(batch);
        m_Allocator.AddBatch(batch);
    }
    NetworkPlayerRecord server;
    server.playerID = serverPlayerID;
    server.address = sender;
    // A client's table holds just the server, as its first entry. FindPlayer relies on that when
    // asked for the server by its special index.
    m_Players.clear();
    m_Players.push_back(server);
    m_PeerType = kClient;
    m_SendEnabledGroups = kAllGroups;
    // Through a proxy, the server's messages arrive with the proxy as sender. Setting the server
    // address to the proxy keeps the sender check in HandleStateMessage true and sends this
    // client's own state updates there.
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    BroadcastNetworkEvent(kOnConnectedToServer);
    LogInfo(Format("Set player ID to %d\n", ownPlayerID));
}

// Returns a small index for per-player data in the views. Slots are reused after a player leaves,
// while player IDs keep rising within a session. With slots {used, free, used} the result is 1;
// with {used, used} a third slot is added and the result is 2.
int32_t NetworkManager::TakeFreePlayerSlot()
{
    for (size_t i = 0; i < m_UsedPlayerIndices.size(); ++i)
        if (!m_UsedPlayerIndices[i])
        {
            m_UsedPlayerIndices[i] = true;
            const auto slot = static_cast<int32_t>(i);
            // The slot's last player left its marks in each view. Clearing "initial state sent"
            // makes the views treat the newcomer as one who has received nothing, and the scope
            // goes back to true.
            ForEachView(
                [&](NetworkView& view)
                {
                    view.SetInitialStateSent(slot, false);
                    view.SetScope(slot, true);
                });
            return slot;
        }
    m_UsedPlayerIndices.push_back(true);
    const auto slot = static_cast<int32_t>(m_UsedPlayerIndices.size() - 1);
    // Each view gains an entry along with m_UsedPlayerIndices, so that the new index is valid in
    // all of them.
    ForEachView([&](NetworkView& view) { view.AddScopeSlot(slot); });
    return slot;
}

// Registers a player and answers with the welcome that HandleWelcome reads. The address may be
// that of a direct client or of one behind the proxy. An address already in the table is refused,
// so one client cannot take two IDs or slots.
void NetworkManager::HandleJoinRequest(int32_t version, const SystemAddress& address, const RakNet::RakNetGUID& guid,
                                       bool relayed)
{
    if (!IsServer())
    {
        LogError(Format("Unhandled message %d from %s", MsgJoinRequest, address.ToString().c_str()));
        return;
    }
    if (FindPlayerRecord(address) != nullptr)
    {
        LogError(Format("A second join request from %s was ignored.", address.ToString().c_str()));
        return;
    }
    const int32_t playerID = ++m_HighestPlayerID;
    LogFull(Format("Network protocol version %d connected", version));
    m_Scratch.Reset();
    NetworkPlayerRecord player;
    player.playerID = playerID;
    player.initIndex = TakeFreePlayerSlot();
    player.address = address;
    player.relayed = relayed;
    player.guid = guid.ToString();
    // For a proxied client, the relay header and the client's address go in front of the welcome
    // in the same message. It is then sent to the proxy, which needs the address to know whom it
    // is for.
    if (relayed)
    {
        LogInfo(Format("Registering new proxied client %s", address.ToString().c_str()));
        m_Scratch.Write(static_cast<uint8_t>(MsgRelayToClient));
        WritePeerAddress(m_Scratch, address);
    }
    m_Players.push_back(player);

    const uint32_t count = m_Allocator.BatchesForNewPlayer();
    // The order and widths here are a contract with HandleWelcome: ID, a 32-bit value it skips
    // over, server ID, own ID, batch size, batch count, and then one 32-bit value per batch.
    m_Scratch.Write(static_cast<uint8_t>(MsgWelcome));
    m_Scratch.Write(static_cast<int32_t>(1));
    m_Scratch.Write(m_PlayerID);
    m_Scratch.Write(playerID);
    m_Scratch.Write(m_Allocator.GetBatchSize());
    m_Scratch.Write(count);
    for (uint32_t i = 0; i < count; ++i)
        m_Scratch.Write(m_Allocator.AllocateBatch(playerID));
    LogFull(Format("Allocated %d batches of size %d for player %d", count, m_Allocator.GetBatchSize(), playerID));
    const SystemAddress target = relayed ? m_ProxyAddress : address;
    if (m_Peer->Send(m_Scratch, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, target, false))
        LogInfo(Format("Sent initalization to player %d", playerID));
    else
        LogError("Failed to send initialization message to new client");
    // Buffered calls are replayed after the welcome has been sent, since the client learns its
    // player ID and view ID batches from that. The event comes last, when the player is in the
    // table and has been sent its setup.
    ReplayBuffer(player);
    BroadcastNetworkEvent(kOnPlayerConnected, playerID);
}

// Called for direct and relayed clients alike. The record stays in the table while the event runs,
// so receivers can still look the player up by ID; it is marked as disconnected meanwhile.
void NetworkManager::RemovePlayer(const SystemAddress& address)
{
    const int32_t playerID = PlayerIDOfAddress(address);
    if (playerID == -1)
    {
        LogError("A client which was not in the connected player list disconnected. ???");
        return;
    }
    auto record = std::find_if(m_Players.begin(), m_Players.end(),
                               [&](const NetworkPlayerRecord& player) { return player.address == address; });
    record->disconnected = true;
    BroadcastNetworkEvent(kOnPlayerDisconnected, playerID);
    // The event's receivers may have changed the table: look the record up again.
    record = std::find_if(m_Players.begin(), m_Players.end(),
                          [&](const NetworkPlayerRecord& player) { return player.address == address; });
    if (record == m_Players.end())
        return;
    // Frees the slot for TakeFreePlayerSlot. The range is checked because the slot list can have
    // been emptied by an event receiver, as ResetSession does.
    if (record->initIndex >= 0 && static_cast<size_t>(record->initIndex) < m_UsedPlayerIndices.size())
        m_UsedPlayerIndices[record->initIndex] = false;
    m_Players.erase(record);
}

// ---- Through the relay proxy
namespace
{
// A relayed join carries the password the client gave the proxy (a flag, then a
// 64-bit length and the bytes), which the proxy passes on after the version.
bool ReadRelayedPassword(BitStream& stream, std::string& password)
{
    bool present = false;
    // A missing flag or a false one counts as an empty password and is not an error. The caller
    // still compares it with the server's password.
    if (!stream.Read(present) || !present)
        return true;
    uint64_t length = 0;
    // The length is compared with what the message holds before any memory is reserved. With 80
    // unread bits, at most 10 bytes are accepted, so a huge claimed length fails here and not in
    // resize.
    if (!stream.Read(length) || length > stream.GetNumberOfUnreadBits() / 8)
        return false;
    password.resize(static_cast<size_t>(length));
    return stream.Read(password.data(), password.size());
}
} // namespace

// Unpacks a client message that the proxy has wrapped and handles it much as if the client had
// sent it directly. The wrapped address becomes the sender, which is what identifies a relayed
// player in the table. Only a server accepts such messages, and only from the proxy's address.
void NetworkManager::HandleRelayedFromClient(const Packet& packet)
{
    if (!IsServer() || !(packet.systemAddress == m_ProxyAddress))
    {
        LogError(Format("Unhandled message %d from %s", MsgRelayedFromClient, packet.systemAddress.ToString().c_str()));
        return;
    }
    BitStream stream(packet.data(), packet.length());
    SystemAddress client;
    stream.IgnoreBytes(1);
    // The wrapper is 7 bytes, 1 for the message ID and 6 for the client's address. More than 7 are
    // needed so that the inner message has at least its own ID byte: a length of 8 leaves an inner
    // message of 1 byte.
    if (!ReadPeerAddress(stream, client) || packet.length() <= 7)
    {
        LogError(Format("Unhandled relayed message %d from %s", 0, packet.systemAddress.ToString().c_str()));
        return;
    }
    const uint8_t* inner = packet.data() + 7;
    const size_t innerLength = packet.length() - 7;
    const uint8_t innerID = GetPacketMessageID(inner, innerLength);
    BitStream innerStream(inner, innerLength);
    switch (innerID)
    {
    case MsgStateDelta:
    case MsgStateFull:
        LogFull(Format("State update from client %s, through proxy", client.ToString().c_str()));
        HandleStateMessage(innerStream, client, innerID);
        break;
    case MsgJoinRequest:
    {
        int32_t version = 0;
        std::string password;
        innerStream.IgnoreBytes(1);
        innerStream.Read(version);
        LogFull(Format("Proxy version %d", version));
        // The peer checks passwords when a connection is made, but a relayed client has no
        // connection to this peer. Its password therefore has to be compared here, before the join
        // is handled.
        if (!ReadRelayedPassword(innerStream, password) ||
            !RakNet::PasswordsMatch(m_Peer->GetIncomingPassword(), password))
        {
            LogError(Format("A client relayed by the proxy server (%s) gave a wrong password; its join was refused.",
                            client.ToString().c_str()));
            break;
        }
        HandleJoinRequest(version, client, packet.guid, true);
        break;
    }
    case RakNet::ID_DISCONNECTION_NOTIFICATION:
        LogInfo(Format("A proxied client has disconnected from this server. Player ID %d, IP %s",
                       PlayerIDOfAddress(client), client.ToString().c_str()));
        RemovePlayer(client);
        break;
    case RakNet::ID_RPC:
        if (const std::string error = m_Peer->HandleRPCPacket(inner, innerLength, client); !error.empty())
            LogError(Format("Error receiving proxy RPC: %s", error.c_str()));
        break;
    default:
        LogError(Format("Unhandled relayed message %d from %s", innerID, packet.systemAddress.ToString().c_str()));
        break;
    }
}

void NetworkManager::HandleProxyServerHello(BitStream& stream)
{
    uint32_t version = 0;
    uint16_t port = 0;
    if (!stream.Read(version) || !stream.Read(port))
    {
        LogError("Received a malformed proxy server hello; it was ignored.");
        return;
    }
    LogFull(Format("Proxy version %d", version));
    // A port of 0 means the proxy had none to offer. Both outcomes broadcast the same event and
    // differ in its value: -2 when the relay is ready, -1 when it is not. The stored port is what
    // GetPort reports for a proxied server.
    if (port != 0)
    {
        m_RelayPort = port;
        LogFull(Format("Successfully initialized relay service from proxy server. Using port %u.", port));
        BroadcastNetworkEvent(kOnServerInitialized, -2);
        return;
    }
    LogFull("Failed to initialize relay service from proxy server. No available ports reported.");
    BroadcastNetworkEvent(kOnServerInitialized, -1);
}

// Callers use m_ProxyAddress for connecting only when this returns true.
bool NetworkManager::ResolveProxyAddress()
{
    return ResolveSystemAddressOnce(m_ProxyAddress, GetLegacyServiceHostName(LegacyService::kProxy),
                                    "Cannot resolve proxy address, make sure you are connected to the internet before "
                                    "connecting to a server.");
}

// ---- NAT punch-through
void NetworkManager::SetUseNat(bool useNat)
{
    if (useNat)
        m_Peer->AttachPlugin(m_NatPunchthrough);
    else
        m_Peer->DetachPlugin(m_NatPunchthrough);
    m_UseNat = useNat;
}

// Only starts the connection. What follows depends on the role: HandleConnectionAccepted begins
// the punch-through on a client, while a server simply stays connected so that clients can find
// it.
void NetworkManager::ConnectToFacilitator()
{
    if (!ResolveSystemAddressOnce(m_FacilitatorAddress, GetLegacyServiceHostName(LegacyService::kFacilitator),
                                  "Cannot resolve facilitator address, make sure you are connected to the internet "
                                  "before connecting to a server."))
        return;
    if (!m_Peer->Connect(m_FacilitatorAddress.ToString(false).c_str(), m_FacilitatorAddress.port, ""))
        LogError(Format("Failed to connect to NAT facilitator at %s\n", m_FacilitatorAddress.ToString().c_str()));
}

// Begins a chain that runs across several packets: connect to the facilitator, open the NAT to the
// target, connect to the address that was opened, then join. The target and password are stored
// because later steps need them. If the facilitator is already connected, the first step is
// skipped.
int32_t NetworkManager::ConnectThroughNAT(RakNet::RakNetGUID target, const std::string& password)
{
    m_Connecting = true;
    if (!m_Peer->IsActive() && !m_Peer->Startup(1, 0))
    {
        LogError(kConnectFailedText);
        return -3;
    }
    SetUseNat(true);
    m_NatTarget = target;
    m_JoinPassword = password;
    if (m_Peer->IsConnected(m_FacilitatorAddress))
    {
        LogInfo(Format("Doing NAT punch through to %s using %s\n", m_NatTarget.ToString().c_str(),
                       m_FacilitatorAddress.ToString().c_str()));
        m_NatPunchthrough.OpenNAT(m_NatTarget, m_FacilitatorAddress);
        return 0;
    }
    ConnectToFacilitator();
    return 0;
}

void NetworkManager::HandleNatPacket(const Packet& packet, uint8_t id)
{
    BitStream stream(packet.data(), packet.length());
    stream.IgnoreBytes(1);
    switch (id)
    {
    case RakNet::ID_NAT_TARGET_NOT_CONNECTED:
    case RakNet::ID_NAT_CONNECTION_TO_TARGET_LOST:
    {
        RakNet::RakNetGUID target;
        stream.Read(target.g);
        if (id == RakNet::ID_NAT_TARGET_NOT_CONNECTED)
            LogError(Format("NAT target %s not connected to NAT facilitator %s\n", target.ToString().c_str(),
                            packet.systemAddress.ToString().c_str()));
        else
            LogError(Format("Connection to target %s lost\n", target.ToString().c_str()));
        BroadcastNetworkEvent(kOnFailedToConnect, id);
        break;
    }
    case RakNet::ID_NAT_PUNCHTHROUGH_FAILED:
    {
        // The flag tells whether this side started the attempt. Only then has a connection of ours
        // failed and the event is sent; a server on the receiving end just logs it.
        bool initiated = false;
        stream.Read(initiated);
        if (initiated)
        {
            LogError(Format("Initiating NAT punchthrough attempt to target %s failed\n",
                            packet.guid.ToString().c_str()));
            BroadcastNetworkEvent(kOnFailedToConnect, id);
        }
        else
            LogError(Format("Receiving NAT punchthrough attempt from target %s failed\n",
                            packet.guid.ToString().c_str()));
        break;
    }
    default:
    {
        const std::string from = packet.systemAddress.ToString();
        // Handles the success message. A non-zero second byte marks the side that began the
        // attempt, and that side must now make the real connection. The other side only waits for
        // it. The length is checked first, so a message of one byte counts as the accepting side.
        if (packet.length() > 1 && packet.data()[1] != 0)
        {
            LogInfo(Format("Successfully performed NAT punchthrough to %s\n", from.c_str()));
            m_ServerAddress = packet.systemAddress;
            if (!m_Peer->Connect(packet.systemAddress.ToString(false).c_str(), packet.systemAddress.port,
                                 m_JoinPassword))
                LogError(kConnectFailedText);
        }
        else
            LogInfo(Format("Successfully accepted NAT punchthrough connection from %s\n", from.c_str()));
        break;
    }
    }
}

void NetworkManager::ChangeFacilitator(const SystemAddress& address)
{
    m_Peer->CloseConnection(m_FacilitatorAddress, true);
    // The old address is kept so that HandlePeerLeft, on a server, can recognise the old
    // facilitator's departure and not look for a player at that address.
    m_PreviousFacilitatorAddress = m_FacilitatorAddress;
    m_FacilitatorAddress = address;
    if (m_Peer->IsConnected(m_PreviousFacilitatorAddress) &&
        !m_Peer->Connect(address.ToString(false).c_str(), address.port, ""))
        LogError("Internal problem connecting to new facilitator address");
}

// ---- The connection tester
int32_t NetworkManager::TestConnection(bool routerTypeTest)
{
    if (m_Tester == nullptr)
    {
        if (!ResolveSystemAddressOnce(m_TesterAddress, GetLegacyServiceHostName(LegacyService::kTester),
                                      "Cannot resolve connection tester address, you must be connected to the "
                                      "internet before performing this or set the address to something accessible "
                                      "to you."))
            return ConnectionTester::kFailed;
        m_Tester = std::make_unique<ConnectionTester>(*this, m_TesterAddress,
                                                      routerTypeTest ? ConnectionTester::kRouterTypeTest
                                                                     : ConnectionTester::kReachabilityTest);
        m_LastTesterStatus = ConnectionTester::kUndetermined;
    }
    return m_LastTesterStatus;
}

void NetworkManager::PollTester()
{
    m_LastTesterStatus = m_Tester->Poll();
}

// ---- Ping
PingTime* NetworkManager::StartPing(const std::string& address)
{
    auto* request = new PingTime(address);
    // This reference belongs to the queue. The destructor and CleanupBeforeDelete release it for
    // requests that are still waiting.
    request->Retain();
    m_PingQueue.push_back(request);
    return request;
}

// Runs one ping at a time, on a thread of its own so that the frame does not wait for it. Further
// requests stay in the queue, oldest first, until a later frame finds the last one finished.
void NetworkManager::StartQueuedPing()
{
    if (m_PingQueue.empty() || m_PingRunning)
        return;
    // The last thread has cleared its flag but may still be joinable, and assigning a new thread
    // over a joinable one ends the program. The wait is short, since clearing the flag is the
    // thread's final step.
    if (m_PingThread.joinable())
        m_PingThread.join();
    PingTime* request = m_PingQueue.front();
    m_PingQueue.pop_front();
    // Set before the thread starts. If it were set afterwards, a very quick ping could clear the
    // flag first and have it set again, and no queued ping would ever start.
    m_PingRunning = true;
    m_PingThread = std::thread(
        [this, request]
        {
            RunPing(request);
            m_PingRunning = false;
        });
}

// ---- Logging levels
void NetworkManager::LogInfo(const std::string& message, int32_t instanceID) const
{
    if (m_DebugLevel > 0)
        LogString(message, instanceID);
}

void NetworkManager::LogFull(const std::string& message, int32_t instanceID) const
{
    if (m_DebugLevel >= 2)
        LogString(message, instanceID);
}

void NetworkManager::LogError(const std::string& message, int32_t instanceID) const
{
    if (m_DebugLevel >= 0)
        ErrorString(message, instanceID);
}

// ---- Queries
const NetworkPlayerRecord* NetworkManager::FindPlayer(int32_t playerID) const
{
    // From a client the server answers to its own ID and to the "server" index.
    if (playerID == kServerAsSeenFromClient && IsClient() && !m_Players.empty())
        return &m_Players.front();
    for (const NetworkPlayerRecord& player : m_Players)
        if (player.playerID == playerID)
            return &player;
    return nullptr;
}

// Compares the plain ID only. Unlike FindPlayer, it does not accept the special server index, so
// the group setters need the server's real ID on a client.
NetworkPlayerRecord* NetworkManager::FindPlayerRecord(int32_t playerID)
{
    for (NetworkPlayerRecord& player : m_Players)
        if (player.playerID == playerID)
            return &player;
    return nullptr;
}

const NetworkPlayerRecord* NetworkManager::FindPlayerRecord(const SystemAddress& address) const
{
    for (const NetworkPlayerRecord& player : m_Players)
        if (player.address == address)
            return &player;
    return nullptr;
}

int32_t NetworkManager::PlayerIDOfAddress(const SystemAddress& address) const
{
    const NetworkPlayerRecord* player = FindPlayerRecord(address);
    return player != nullptr ? player->playerID : -1;
}

// An unknown address counts as disabled, and quietly so; IsSendEnabled gives the same answer but
// logs it.
bool NetworkManager::IsReceiveEnabled(const SystemAddress& address, uint32_t group) const
{
    const NetworkPlayerRecord* player = FindPlayerRecord(address);
    return player != nullptr && GroupBitSet(player->receiveEnabledGroups, group);
}

bool NetworkManager::IsSendEnabled(const SystemAddress& address, uint32_t group) const
{
    const NetworkPlayerRecord* player = FindPlayerRecord(address);
    if (player == nullptr)
    {
        LogInfo(Format("NetworkPlayer instance not found for address %s, probably not connected",
                       address.ToString().c_str()));
        return false;
    }
    return GroupBitSet(player->sendEnabledGroups, group);
}

// Changes one group's bit and leaves the other 31 alone; an unknown player is ignored. Disabling
// group 5 clears bit 0x20, so a mask of 0xFF becomes 0xDF.
void NetworkManager::SetSendingEnabled(int32_t playerID, uint32_t group, bool enabled)
{
    if (NetworkPlayerRecord* player = FindPlayerRecord(playerID))
        player->sendEnabledGroups = enabled ? player->sendEnabledGroups | (1u << (group % 32))
                                            : player->sendEnabledGroups & ~(1u << (group % 32));
}

void NetworkManager::SetReceivingEnabled(int32_t playerID, uint32_t group, bool enabled)
{
    if (NetworkPlayerRecord* player = FindPlayerRecord(playerID))
        player->receiveEnabledGroups = enabled ? player->receiveEnabledGroups | (1u << (group % 32))
                                               : player->receiveEnabledGroups & ~(1u << (group % 32));
}

std::string NetworkManager::GetIPAddress(int32_t playerID) const
{
    // A server behind the proxy is reached at the proxy's address, so that is what it reports for
    // itself. GetPort and GetGUID have the same special case, and the three have to agree to
    // describe one endpoint.
    if (playerID == kServerAsSeenFromClient && IsServer() && m_UseProxy)
        return m_ProxyAddress.ToString(false);
    const NetworkPlayerRecord* player = FindPlayer(playerID);
    return player != nullptr ? player->address.ToString(false) : std::string();
}

int32_t NetworkManager::GetPort(int32_t playerID) const
{
    if (playerID == kServerAsSeenFromClient && IsServer() && m_UseProxy)
        return m_RelayPort;
    const NetworkPlayerRecord* player = FindPlayer(playerID);
    return player != nullptr ? player->address.port : 0;
}

std::string NetworkManager::GetGUID(int32_t playerID) const
{
    if (playerID == kServerAsSeenFromClient && IsServer() && m_UseProxy)
        return m_Peer->GetGuidFromSystemAddress(m_ProxyAddress).ToString();
    const NetworkPlayerRecord* player = FindPlayer(playerID);
    // Both an unknown player and one without a stored GUID give the text "0", not an empty string.
    // The server record made in HandleWelcome is given no GUID.
    return player != nullptr && !player->guid.empty() ? player->guid : std::string("0");
}

// A prefab that is not in the map gives a default GUID. The map is filled by AwakeAfterLoad, so it
// reflects the asset table as of the last load.
GUID NetworkManager::GetPrefabGUID(int32_t prefabInstanceID) const
{
    const auto found = m_PrefabToAsset.find(prefabInstanceID);
    return found != m_PrefabToAsset.end() ? found->second : GUID();
}

// ---- Views
NetworkView* NetworkManager::FindNetworkView(const NetworkViewID& id) const
{
    for (const NetworkView::ViewListNode* head : {&m_SyncViews, &m_PlainViews})
        for (const NetworkView::ViewListNode* node = head->next; node != head; node = node->next)
            if (node->owner->GetViewID() == id)
                return node->owner;
    LogError(Format("View ID %s not found during lookup. Strange behaviour may occur", id.ToString().c_str()));
    return nullptr;
}

// Takes the highest scene ID in use and adds one, ignoring IDs of other kinds. With scene IDs 2
// and 7 the result is 8, so gaps are not filled; with none it is 1, which leaves 0 to mean "not
// set" in CheckSceneViewID.
NetworkViewID NetworkManager::NewSceneViewID() const
{
    uint32_t largest = 0;
    ForEachView(
        [&](const NetworkView& view)
        {
            if (view.GetViewID().kind == NetworkViewID::kScene)
                largest = std::max(largest, view.GetViewID().id);
        });
    return NetworkViewID::Scene(largest + 1, 0);
}

// Returns the ID unchanged if it is a non-zero scene ID that no other view has, and a new one
// otherwise. The view itself is left out of the search, or its own registered ID would count as
// taken. The result is only returned; storing it in the view is up to the caller.
NetworkViewID NetworkManager::CheckSceneViewID(const NetworkView& view, const NetworkViewID& id) const
{
    bool taken = false;
    for (const NetworkView::ViewListNode* head : {&m_SyncViews, &m_PlainViews})
        for (const NetworkView::ViewListNode* node = head->next; node != head; node = node->next)
            taken = taken || (node->owner != &view && node->owner->GetViewID() == id);
    if (id.id != 0 && id.kind == NetworkViewID::kScene && !taken)
        return id;
    LogString(Format("Fixing invalid scene view ID %s", id.ToString().c_str()));
    return NewSceneViewID();
}

NetworkManager* GetNetworkManager()
{
    GameManager* manager = GetManagerPtrBySlot(kNetworkManagerSlot);
    // The type is checked before the cast, so a slot that is empty or holds another kind of
    // manager gives null. Callers must be ready for that.
    return manager != nullptr && manager->IsDerivedFrom(ClassID::NetworkManager) ? static_cast<NetworkManager*>(manager)
                                                                                 : nullptr;
}
