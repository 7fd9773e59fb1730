#pragma once

// The project-wide manager of legacy multiplayer: its settings (send rate, debug
// level, the prefabs that can be instantiated over the network), the player table,
// the level prefix and the logging levels every message of the layer goes through.
// Without a running peer its per-frame update does nothing.

#include "External/RakNet/RakNetTypes.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Networking/NetworkViewID.h"
#include "Runtime/Networking/NetworkViewIDAllocator.h"
#include "Runtime/Utilities/Hash/GUID.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class GameObject;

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
