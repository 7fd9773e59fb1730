#include "Runtime/Networking/NetworkManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"

ROVED_IMPLEMENT_OBJECT_CLASS(NetworkManager, "NetworkManager", false)

NetworkManager::NetworkManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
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

// Nothing starts a peer in the player: without one there is nothing to receive or send.
void NetworkManager::NetworkUpdate()
{
}

void NetworkManager::NetworkShutdown()
{
    m_Players.clear();
    m_PeerType = kDisconnected;
    m_PlayerID = -1;
    m_LevelPrefix = 0;
    m_Allocator.Reset(50, 100, 0, -1);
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
    return manager != nullptr && manager->IsDerivedFrom(ClassID::NetworkManager)
               ? static_cast<NetworkManager*>(manager)
               : nullptr;
}
