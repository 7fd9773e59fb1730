#pragma once

// The project-wide manager of legacy multiplayer: its settings (send rate, debug
// level, the prefabs that can be instantiated over the network), the player table,
// the level prefix and the logging levels every message of the layer goes through.
// Without a running peer its per-frame update does nothing.

#include "External/RakNet/BitStream.h"
#include "External/RakNet/RakNetTypes.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Networking/NetworkViewID.h"
#include "Runtime/Networking/NetworkViewIDAllocator.h"
#include "Runtime/Utilities/Hash/GUID.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GameObject;

namespace RakNet
{
class RakPeer;
struct Packet;
} // namespace RakNet

struct GUIDLess
{
    bool operator()(const GUID& a, const GUID& b) const
    {
        for (int i = 0; i < 4; ++i)
            if (a.data[i] != b.data[i])
                return a.data[i] < b.data[i];
        return false;
    }
};

// One connected peer; on a client the table holds only the server.
struct NetworkPlayerRecord
{
    int32_t playerID = -1;
    int32_t initIndex = 0;
    RakNet::SystemAddress address;
    uint32_t receiveEnabledGroups = 0xFFFFFFFFu;
    uint32_t sendEnabledGroups = 0xFFFFFFFFu;
    bool disconnected = false;
    bool relayed = false;
    std::string guid;
};

class NetworkManager : public GlobalGameManager
{
    ROVED_DECLARE_OBJECT_CLASS(NetworkManager, GlobalGameManager, ClassID::NetworkManager)
    ROVED_DECLARE_TRANSFER()
public:
    enum PeerType
    {
        kDisconnected = 0,
        kServer = 1,
        kClient = 2,
    };
    // The player index naming the server as seen from a client.
    static constexpr int32_t kServerAsSeenFromClient = -2;

    NetworkManager(MemoryLabel label, ObjectCreationMode mode);
    ~NetworkManager() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void ResetToDefaults() override;
    void NetworkUpdate() override;
    void NetworkShutdown() override;

    // ---- Sessions
    // Starts listening as the server on 127.0.0.1 (port 0: the system picks one); the
    // player itself never does, tests and tools do. False when the peer is running.
    bool InitializeServer(int32_t connections, uint16_t port, const std::string& password = "");
    // 0 when the connect started; -3 when it could not.
    int32_t Connect(const std::string& host, uint16_t port, const std::string& password);
    void Disconnect(unsigned timeoutMs, bool full);
    // Dispatches one received packet (the per-frame update does this for each one).
    void HandlePacket(const RakNet::Packet& packet);
    RakNet::RakPeer& GetPeer() { return *m_Peer; }
    uint16_t GetLocalPort() const;
    size_t GetUsedPlayerSlotCount() const { return m_UsedPlayerIndices.size(); }
    // The first free player slot, marked used; the set grows by one when all are used.
    int32_t TakeFreePlayerSlot();

    // ---- Logging levels: informational needs debug level 1, full level 2.
    void LogInfo(const std::string& message, int32_t instanceID = 0) const;
    void LogFull(const std::string& message, int32_t instanceID = 0) const;
    void LogError(const std::string& message, int32_t instanceID = 0) const;

    // ---- Queries
    bool IsServer() const { return m_PeerType == kServer; }
    bool IsClient() const { return m_PeerType == kClient; }
    int32_t GetPeerType() const { return m_PeerType; }
    int32_t GetPlayerID() const { return m_PlayerID; }
    int32_t GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int32_t level) { m_DebugLevel = level; }
    float GetSendRate() const { return m_Sendrate; }
    void SetSendRate(float rate) { m_Sendrate = rate; }
    int32_t GetLevelPrefix() const { return m_LevelPrefix; }
    size_t GetPlayerCount() const { return m_Players.size(); }
    const std::vector<NetworkPlayerRecord>& GetPlayers() const { return m_Players; }
    const NetworkPlayerRecord* FindPlayer(int32_t playerID) const;
    // IP text without port ("" when unknown), port (0) and GUID text ("0") of a player.
    std::string GetIPAddress(int32_t playerID) const;
    int32_t GetPort(int32_t playerID) const;
    std::string GetGUID(int32_t playerID) const;
    // The player who owns a view ID: allocated IDs belong to the owner of their batch,
    // scene IDs to the server.
    int32_t GetViewIDOwner(const NetworkViewID& id) const { return m_Allocator.Owner(id); }
    bool IsViewIDMine(const NetworkViewID& id) const { return GetViewIDOwner(id) == m_PlayerID; }
    NetworkViewIDAllocator& GetViewIDAllocator() { return m_Allocator; }

    const std::map<GUID, PPtr<GameObject>, GUIDLess>& GetAssetToPrefab() const { return m_AssetToPrefab; }
    std::map<GUID, PPtr<GameObject>, GUIDLess>& GetAssetToPrefab() { return m_AssetToPrefab; }
    // The asset GUID of a prefab usable by network instantiation (invalid when none).
    GUID GetPrefabGUID(int32_t prefabInstanceID) const;

private:
    void HandleConnectionAccepted(const RakNet::Packet& packet);
    void HandleRefusal(const RakNet::Packet& packet, uint8_t id);
    void HandleIncomingConnection(const RakNet::Packet& packet);
    void HandlePeerLeft(const RakNet::Packet& packet, uint8_t id);
    void HandleStateMessage(RakNet::BitStream& stream, const RakNet::SystemAddress& sender, uint8_t id);
    void HandleWelcome(RakNet::BitStream& stream, const RakNet::SystemAddress& sender);
    void HandleJoinRequest(int32_t version, const RakNet::SystemAddress& address, const RakNet::RakNetGUID& guid,
                           bool relayed);
    void HandleRelayedFromClient(const RakNet::Packet& packet);
    void HandleProxyServerHello(RakNet::BitStream& stream);
    void RemovePlayer(const RakNet::SystemAddress& address);
    int32_t PlayerIDOfAddress(const RakNet::SystemAddress& address) const;
    void ResetSession();

    std::unique_ptr<RakNet::RakPeer> m_Peer;
    RakNet::BitStream m_Scratch;
    RakNet::SystemAddress m_ServerAddress;
    RakNet::SystemAddress m_ProxyAddress{0, 10746};
    std::string m_JoinPassword;
    std::vector<bool> m_UsedPlayerIndices;
    double m_LastSendTime = -1.0;
    int32_t m_HighestPlayerID = 0;
    int32_t m_MinimumViewIDs = 100;
    int32_t m_MaxConnections = 0;
    uint32_t m_SendEnabledGroups = 0;
    uint16_t m_RelayPort = 0;
    bool m_MessageQueueRunning = true;
    bool m_UseProxy = false;
    float m_Sendrate = 15.0f;
    int32_t m_DebugLevel = 0;
    int32_t m_PeerType = kDisconnected;
    int32_t m_PlayerID = -1;
    int32_t m_LevelPrefix = 0;
    NetworkViewIDAllocator m_Allocator;
    std::vector<NetworkPlayerRecord> m_Players;
    std::map<GUID, PPtr<GameObject>, GUIDLess> m_AssetToPrefab;
    std::map<int32_t, GUID> m_PrefabToAsset;
};

// The manager of the current context (null before the global managers load).
NetworkManager* GetNetworkManager();
