#pragma once

// The project-wide manager of legacy multiplayer: its settings (send rate, debug
// level, the prefabs that can be instantiated over the network), the peer and the
// player table, the lists of network views and the state they send, the buffer of
// calls kept for players who join later, the view-ID batches, NAT punch-through,
// the relay proxy and the connection tester, and the logging levels every message
// of the layer goes through. Without a running peer its per-frame update does
// nothing.

#include "External/RakNet/BitStream.h"
#include "External/RakNet/NatPunchthroughClient.h"
#include "External/RakNet/RakNetTypes.h"
#include "External/RakNet/RakPeer.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Networking/NetworkViewID.h"
#include "Runtime/Networking/NetworkViewIDAllocator.h"
#include "Runtime/Utilities/Hash/GUID.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class GameObject;
class ConnectionTester;
class PingTime;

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

// A call the server keeps for players who join later.
struct BufferedRPC
{
    std::string name;
    NetworkViewID viewID;
    int32_t playerID = -1;
    uint32_t group = 0;
    RakNet::BitStream stream;
};

// Seconds of the wall clock, for the layer's waits (registration spacing, the NAT
// connect wait, the tester's limit); tests put a clock of their own.
using NetworkWallClock = double (*)();
void SetNetworkWallClock(NetworkWallClock clock);
double GetNetworkWallClock();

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

    void CleanupBeforeDelete() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    void ResetToDefaults() override;
    void NetworkUpdate() override;
    void NetworkShutdown() override;

    // ---- Sessions
    // Starts listening as the server on 127.0.0.1 (port 0: the system picks one); the
    // player itself never does, tests and tools do. With the proxy on it also brings
    // the host up on the relay proxy, with NAT on it connects to the facilitator.
    // False when the peer is running.
    bool InitializeServer(int32_t connections, uint16_t port, const std::string& password = "");
    // 0 when the connect started; -2 when the proxy connect, -3 when the direct one could not.
    int32_t Connect(const std::string& host, uint16_t port, const std::string& password);
    // Pings each address and connects to the first that answers within 5 seconds
    // ("OnFailedToConnect" -5 otherwise). 0 when the pings went out.
    int32_t ConnectToFirstAnswering(const std::vector<std::string>& hosts, uint16_t port,
                                    const std::string& password);
    // Connects to a host known by its GUID through the facilitator's punch-through.
    int32_t ConnectThroughNAT(RakNet::RakNetGUID target, const std::string& password);
    void Disconnect(unsigned timeoutMs, bool full);
    // Dispatches one received packet (the per-frame update does this for each one).
    void HandlePacket(const RakNet::Packet& packet);
    RakNet::RakPeer& GetPeer() { return *m_Peer; }
    uint16_t GetLocalPort() const;
    size_t GetUsedPlayerSlotCount() const { return m_UsedPlayerIndices.size(); }
    // The first free player slot, marked used; the set grows by one when all are used.
    // Every view puts the slot in its scope, not yet given the initial state.
    int32_t TakeFreePlayerSlot();
    void SetMessageQueueRunning(bool running) { m_MessageQueueRunning = running; }
    bool GetMessageQueueRunning() const { return m_MessageQueueRunning; }
    int32_t GetMaxConnections() const { return m_MaxConnections; }
    int32_t GetMinimumAllocatableViewIDs() const { return m_MinimumViewIDs; }
    void SetMinimumAllocatableViewIDs(int32_t count) { m_MinimumViewIDs = count; }
    const RakNet::SystemAddress& GetServerAddress() const { return m_ServerAddress; }

    // ---- Views
    void AddToSyncList(NetworkView& view) { m_SyncViews.InsertBefore(view.GetListNode()); }
    void AddToPlainList(NetworkView& view) { m_PlainViews.InsertBefore(view.GetListNode()); }
    void AddToAllViews(NetworkView& view) { m_AllViews.InsertBefore(view.GetAllViewsNode()); }
    // The view of the ID in the sync list, then in the plain list; a miss is logged.
    NetworkView* FindNetworkView(const NetworkViewID& id) const;
    // A scene view ID one above the largest among the loaded scene views.
    NetworkViewID NewSceneViewID() const;
    // The given ID when it is a scene ID no other view holds, else a new one (logged).
    NetworkViewID CheckSceneViewID(const NetworkView& view, const NetworkViewID& id) const;
    template <typename Visit> void ForEachView(Visit visit) const;

    // ---- Calls (the server relays, keeps and replays them)
    // Sends the call to every player but the excluded address whose send mask has
    // the group.
    void SendToOthers(const std::string& name, const RakNet::BitStream& stream,
                      const RakNet::SystemAddress& exclude, const RakNet::Time* timestamp, uint32_t group);
    void Relay(const std::string& name, uint8_t mode, const NetworkViewID& viewID, uint32_t group,
               const RakNet::Time* timestamp, const RakNet::SystemAddress& sender, const RakNet::BitStream& stream);
    void BufferRPC(const std::string& name, int32_t playerID, const NetworkViewID& viewID, uint32_t group,
                   const RakNet::BitStream& stream);
    void ReplayBuffer(const NetworkPlayerRecord& player);
    void SendToPlayer(const std::string& name, const RakNet::BitStream& stream, int32_t playerID);
    // Removes kept calls (on a client: asks the server to).
    void RemoveRPCs(int32_t playerID, const NetworkViewID& viewID, uint32_t groupMask);
    const std::deque<BufferedRPC>& GetBufferedRPCs() const { return m_RPCBuffer; }
    // Routes incoming calls of the name to the script RPC receiver.
    void RegisterScriptRPC(const std::string& name);
    // Sends one call to one player record (through the proxy when relayed).
    bool SendRPCTo(const std::string& name, const RakNet::BitStream& stream, const NetworkPlayerRecord& player,
                   const RakNet::Time* timestamp);

    // ---- Network instantiation and destruction (the receiving sides)
    // Instantiates from the stream of "__RPCNetworkInstantiate"; the clone or null.
    GameObject* InstantiateFromStream(RakNet::BitStream& stream, const RakNet::SystemAddress& sender,
                                      RakNet::Time timestamp);

    // ---- NAT punch-through, relay proxy, connection tester
    bool GetUseNat() const { return m_UseNat; }
    void SetUseNat(bool useNat);
    const RakNet::SystemAddress& GetFacilitatorAddress() const { return m_FacilitatorAddress; }
    void SetFacilitatorAddress(const RakNet::SystemAddress& address) { m_FacilitatorAddress = address; }
    // Closes the connection to the current facilitator and moves to the new one.
    void ChangeFacilitator(const RakNet::SystemAddress& address);
    void SetOldMasterServerAddress(const RakNet::SystemAddress& address) { m_OldMasterAddress = address; }
    bool GetUseProxy() const { return m_UseProxy; }
    void SetUseProxy(bool useProxy) { m_UseProxy = useProxy; }
    const RakNet::SystemAddress& GetProxyAddress() const { return m_ProxyAddress; }
    void SetProxyAddress(const RakNet::SystemAddress& address) { m_ProxyAddress = address; }
    void SetProxyPassword(const std::string& password) { m_ProxyPassword = password; }
    uint16_t GetRelayPort() const { return m_RelayPort; }
    const RakNet::SystemAddress& GetTesterAddress() const { return m_TesterAddress; }
    void SetTesterAddress(const RakNet::SystemAddress& address) { m_TesterAddress = address; }
    // Starts a connection test when none runs (a router-type test when asked, else
    // a reachability test) and answers the last status (-1 while it runs).
    int32_t TestConnection(bool routerTypeTest);
    int32_t GetLastTesterStatus() const { return m_LastTesterStatus; }
    bool IsWaitingForNatConnect() const { return m_WaitingForNatConnect; }

    // ---- Ping
    // Queues an ICMP echo to the address; the record is the caller's to release.
    PingTime* StartPing(const std::string& address);

    // ---- Logging levels: informational needs debug level 1, full level 2.
    void LogInfo(const std::string& message, int32_t instanceID = 0) const;
    void LogFull(const std::string& message, int32_t instanceID = 0) const;
    void LogError(const std::string& message, int32_t instanceID = 0) const;

    // ---- Queries
    bool IsServer() const { return m_PeerType == kServer; }
    bool IsConnecting() const { return m_Connecting; }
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
    const NetworkPlayerRecord* FindPlayerRecord(const RakNet::SystemAddress& address) const;
    int32_t PlayerIDOfAddress(const RakNet::SystemAddress& address) const;
    // Whether messages from the address for a view of the group are taken, and
    // whether calls of the group go to it.
    bool IsReceiveEnabled(const RakNet::SystemAddress& address, uint32_t group) const;
    bool IsSendEnabled(const RakNet::SystemAddress& address, uint32_t group) const;
    void SetSendingEnabled(int32_t playerID, uint32_t group, bool enabled);
    void SetReceivingEnabled(int32_t playerID, uint32_t group, bool enabled);
    std::string GetExternalIP() const;
    int32_t GetExternalPort() const;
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
    void ReceiveAndDispatch();
    void SendViewStates();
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
    void HandleDropBufferedRPCs(RakNet::BitStream& stream, const RakNet::SystemAddress& sender);
    void HandleNatPacket(const RakNet::Packet& packet, uint8_t id);
    void HandlePong(const RakNet::Packet& packet);
    void RemovePlayer(const RakNet::SystemAddress& address);
    NetworkPlayerRecord* FindPlayerRecord(int32_t playerID);
    void ResetSession();
    void RegisterInternalRPCs();
    void ReceiveViewIDBatchRequest(RakNet::RPCParameters& call);
    void ReceiveViewIDBatch(RakNet::RPCParameters& call);
    void ReceiveNetworkInstantiate(RakNet::RPCParameters& call);
    void ReceiveNetworkDestroy(RakNet::RPCParameters& call);
    bool SendsStatesThisFrame();
    void PollTester();
    void StartQueuedPing();
    void ConnectToFacilitator();
    bool ResolveProxyAddress();

    std::unique_ptr<RakNet::RakPeer> m_Peer;
    NetworkView::ViewListNode m_SyncViews;
    NetworkView::ViewListNode m_PlainViews;
    NetworkView::ViewListNode m_AllViews;
    std::deque<BufferedRPC> m_RPCBuffer;
    RakNet::NatPunchthroughClient m_NatPunchthrough;
    RakNet::RakNetGUID m_NatTarget;
    RakNet::SystemAddress m_FacilitatorAddress{0, 50005};
    RakNet::SystemAddress m_PreviousFacilitatorAddress;
    RakNet::SystemAddress m_OldMasterAddress;
    RakNet::SystemAddress m_TesterAddress{0, 10737};
    std::unique_ptr<ConnectionTester> m_Tester;
    std::deque<PingTime*> m_PingQueue;
    std::thread m_PingThread;
    std::atomic<bool> m_PingRunning{false};
    // Where the NAT-connect wait connects once a ping is answered.
    uint16_t m_NatConnectPort = 0;
    double m_NatConnectStart = 0.0;
    bool m_WaitingForNatConnect = false;
    bool m_UseNat = false;
    bool m_Connecting = false;
    std::string m_ProxyPassword;
    int32_t m_LastTesterStatus = -1;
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

template <typename Visit> void NetworkManager::ForEachView(Visit visit) const
{
    for (const NetworkView::ViewListNode* node = m_AllViews.next; node != &m_AllViews;)
    {
        const NetworkView::ViewListNode* next = node->next;
        visit(*node->owner);
        node = next;
    }
}

// The manager of the current context (null before the global managers load).
NetworkManager* GetNetworkManager();
