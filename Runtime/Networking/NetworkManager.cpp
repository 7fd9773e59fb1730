#include "Runtime/Networking/NetworkManager.h"

#include "External/RakNet/RakPeer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Networking/NetworkEvents.h"
#include "Runtime/Networking/NetworkMessages.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>

ROVED_IMPLEMENT_OBJECT_CLASS(NetworkManager, "NetworkManager", false)

using RakNet::BitStream;
using RakNet::Packet;
using RakNet::SystemAddress;

namespace
{
constexpr uint32_t kAllGroups = 0xFFFFFFFFu;
} // namespace

NetworkManager::NetworkManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Peer(std::make_unique<RakNet::RakPeer>())
{
}

NetworkManager::~NetworkManager() = default;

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
// Nothing in the player starts a peer; until something does there is nothing to receive.
void NetworkManager::NetworkUpdate()
{
    if (!m_Peer->IsActive())
        return;
    while (m_MessageQueueRunning)
    {
        Packet* packet = m_Peer->Receive();
        if (packet == nullptr)
            break;
        HandlePacket(*packet);
        m_Peer->DeallocatePacket(packet);
    }
}

void NetworkManager::NetworkShutdown()
{
    if (const InputManager* input = GetInputManager(); input == nullptr || !input->GetQuitRequested())
        return;
    Disconnect(100, true);
    m_MinimumViewIDs = 100;
    m_MaxConnections = 0;
    m_ProxyAddress = SystemAddress{0, 10746};
    m_UseProxy = false;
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
    m_PlayerID = 0;
    m_HighestPlayerID = 0;
    m_MaxConnections = connections;
    m_SendEnabledGroups = kAllGroups;
    m_Allocator.Reset(m_Allocator.GetBatchSize(), m_MinimumViewIDs, 0, 0);
    return true;
}

int32_t NetworkManager::Connect(const std::string& host, uint16_t port, const std::string& password)
{
    if (!m_Peer->IsActive() && !m_Peer->Startup(1, 0))
    {
        LogError("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing "
                 "connections.");
        return -3;
    }
    if (!m_Peer->Connect(host.c_str(), port, password))
    {
        LogError("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing "
                 "connections.");
        return -3;
    }
    LogInfo("Running as client. No player ID set yet.");
    return 0;
}

void NetworkManager::Disconnect(unsigned timeoutMs, bool full)
{
    m_Peer->Shutdown(timeoutMs);
    if (m_PeerType == kServer || m_PeerType == kClient)
        BroadcastNetworkEvent(kOnDisconnectedFromServer, RakNet::ID_DISCONNECTION_NOTIFICATION);
    if (full)
        m_Peer->SetIncomingPassword("");
    ResetSession();
}

void NetworkManager::ResetSession()
{
    m_Players.clear();
    m_PeerType = kDisconnected;
    m_MessageQueueRunning = true;
    m_SendEnabledGroups = 0;
    m_LevelPrefix = 0;
    m_ServerAddress = SystemAddress();
    m_JoinPassword.clear();
    m_PlayerID = -1;
    m_HighestPlayerID = 0;
    m_LastSendTime = -1.0;
    m_UsedPlayerIndices.clear();
    m_Allocator.Reset(m_Allocator.GetBatchSize(), m_MinimumViewIDs, 0, -1);
}

uint16_t NetworkManager::GetLocalPort() const
{
    return m_Peer->IsActive() ? m_Peer->GetInternalID().port : 0;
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
    case kMsgStateDelta:
    case kMsgStateFull:
        HandleStateMessage(stream, packet.systemAddress, id);
        break;
    case kMsgWelcome:
        stream.IgnoreBytes(1);
        HandleWelcome(stream, packet.systemAddress);
        break;
    case kMsgJoinRequest:
    {
        int32_t version = 0;
        stream.IgnoreBytes(1);
        stream.Read(version);
        HandleJoinRequest(version, packet.systemAddress, packet.guid, false);
        break;
    }
    case kMsgRelayedFromClient:
        HandleRelayedFromClient(packet);
        break;
    case kMsgProxyServerHello:
        stream.IgnoreBytes(1);
        HandleProxyServerHello(stream);
        break;
    default:
        LogError(Format("Unhandled message %d from %s", id, sender.c_str()));
        break;
    }
}

void NetworkManager::HandleConnectionAccepted(const Packet& packet)
{
    m_Scratch.Reset();
    m_ServerAddress = packet.systemAddress;
    m_Scratch.Write(static_cast<uint8_t>(kMsgJoinRequest));
    m_Scratch.Write(kNetworkProtocolVersion);
    if (!m_Peer->Send(m_Scratch, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, packet.systemAddress, false))
        LogError("Failed to send client init to server.");
    LogInfo(Format("Connected to %s\n", packet.systemAddress.ToString().c_str()));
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

void NetworkManager::HandleIncomingConnection(const Packet& packet)
{
    if (!IsServer())
    {
        m_Peer->CloseConnection(packet.systemAddress, true);
        LogError("New incoming connection but not a server.");
        return;
    }
    LogInfo(Format("New connection established (%s)", packet.systemAddress.ToString().c_str()));
}

void NetworkManager::HandlePeerLeft(const Packet& packet, uint8_t id)
{
    if (IsClient())
    {
        LogString("The server has disconnected from the client. Most likely the server has shut down.");
        BroadcastNetworkEvent(kOnDisconnectedFromServer, id);
        m_PeerType = kDisconnected;
        m_Players.clear();
        return;
    }
    if (IsServer())
    {
        LogInfo(Format("A client has disconnected from this server. Player ID %d, IP %s",
                       PlayerIDOfAddress(packet.systemAddress), packet.systemAddress.ToString().c_str()));
        RemovePlayer(packet.systemAddress);
    }
}

// ---- State messages
void NetworkManager::HandleStateMessage(BitStream& stream, const SystemAddress&, uint8_t)
{
    ReadTimestampPrefix(stream);
    stream.IgnoreBytes(1);
    NetworkViewID viewID;
    viewID.Read(stream);
    // No network view lives in this player, so every state message names a missing one.
    LogError(
        Format("Received state update for view id' %s' but the NetworkView doesn't exist", viewID.ToString().c_str()));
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
    m_Players.clear();
    m_Players.push_back(server);
    m_PeerType = kClient;
    m_SendEnabledGroups = kAllGroups;
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    BroadcastNetworkEvent(kOnConnectedToServer);
    LogInfo(Format("Set player ID to %d\n", ownPlayerID));
}

int32_t NetworkManager::TakeFreePlayerSlot()
{
    for (size_t i = 0; i < m_UsedPlayerIndices.size(); ++i)
        if (!m_UsedPlayerIndices[i])
        {
            m_UsedPlayerIndices[i] = true;
            return static_cast<int32_t>(i);
        }
    m_UsedPlayerIndices.push_back(true);
    return static_cast<int32_t>(m_UsedPlayerIndices.size() - 1);
}

void NetworkManager::HandleJoinRequest(int32_t version, const SystemAddress& address, const RakNet::RakNetGUID& guid,
                                       bool relayed)
{
    if (!IsServer())
    {
        LogError(Format("Unhandled message %d from %s", kMsgJoinRequest, address.ToString().c_str()));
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
    if (relayed)
    {
        LogInfo(Format("Registering new proxied client %s", address.ToString().c_str()));
        m_Scratch.Write(static_cast<uint8_t>(kMsgRelayToClient));
        WritePeerAddress(m_Scratch, address);
    }
    m_Players.push_back(player);

    const uint32_t count = m_Allocator.BatchesForNewPlayer();
    m_Scratch.Write(static_cast<uint8_t>(kMsgWelcome));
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
    BroadcastNetworkEvent(kOnPlayerConnected, playerID);
}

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
    if (record->initIndex >= 0 && static_cast<size_t>(record->initIndex) < m_UsedPlayerIndices.size())
        m_UsedPlayerIndices[record->initIndex] = false;
    m_Players.erase(record);
}

int32_t NetworkManager::PlayerIDOfAddress(const SystemAddress& address) const
{
    for (const NetworkPlayerRecord& player : m_Players)
        if (player.address == address)
            return player.playerID;
    return -1;
}

// ---- Through the relay proxy
void NetworkManager::HandleRelayedFromClient(const Packet& packet)
{
    BitStream stream(packet.data(), packet.length());
    SystemAddress client;
    stream.IgnoreBytes(1);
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
    case kMsgStateDelta:
    case kMsgStateFull:
        LogFull(Format("State update from client %s, through proxy", client.ToString().c_str()));
        HandleStateMessage(innerStream, client, innerID);
        break;
    case kMsgJoinRequest:
    {
        int32_t version = 0;
        innerStream.IgnoreBytes(1);
        innerStream.Read(version);
        LogFull(Format("Proxy version %d", version));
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

std::string NetworkManager::GetIPAddress(int32_t playerID) const
{
    const NetworkPlayerRecord* player = FindPlayer(playerID);
    return player != nullptr ? player->address.ToString(false) : std::string();
}

int32_t NetworkManager::GetPort(int32_t playerID) const
{
    const NetworkPlayerRecord* player = FindPlayer(playerID);
    return player != nullptr ? player->address.port : 0;
}

std::string NetworkManager::GetGUID(int32_t playerID) const
{
    const NetworkPlayerRecord* player = FindPlayer(playerID);
    return player != nullptr && !player->guid.empty() ? player->guid : std::string("0");
}

GUID NetworkManager::GetPrefabGUID(int32_t prefabInstanceID) const
{
    const auto found = m_PrefabToAsset.find(prefabInstanceID);
    return found != m_PrefabToAsset.end() ? found->second : GUID();
}

NetworkManager* GetNetworkManager()
{
    GameManager* manager = GetManagerPtrBySlot(kNetworkManagerSlot);
    return manager != nullptr && manager->IsDerivedFrom(ClassID::NetworkManager) ? static_cast<NetworkManager*>(manager)
                                                                                 : nullptr;
}
