#pragma once

// The project-wide manager that announces a hosted game on the master server and
// fetches the list of announced games. A host is one row of the master server's
// table named after the game type: registration goes through the play peer (the
// master server must see the host's own address and port), queries through a peer
// of this manager's own. Its per-frame update does nothing until a host registers
// or a list is asked for.

#include "External/RakNet/DataStructuresTable.h"
#include "External/RakNet/LightweightDatabaseClient.h"
#include "External/RakNet/RakNetTypes.h"
#include "Runtime/BaseClasses/GameManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace RakNet
{
class RakPeer;
struct Packet;
} // namespace RakNet

// One game of the master server's list.
struct HostEntry
{
    int32_t useNat = 0;
    std::string gameType;
    std::string gameName;
    int32_t connectedPlayers = 0;
    int32_t playerLimit = 0;
    std::vector<std::string> ip;
    int32_t port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string guid;
};

class MasterServerInterface : public GlobalGameManager
{
    ROVED_DECLARE_OBJECT_CLASS(MasterServerInterface, GlobalGameManager, ClassID::MasterServerInterface)
public:
    static constexpr uint16_t kDefaultPort = 23466;
    // The columns of a host's row, in order; a reply has four of the server's own in
    // front and the host's GUID after them.
    static constexpr const char* kColumnNames[8] = {"NAT",        "Game name",          "Connected players",
                                                    "Player limit", "Password protected", "IP address",
                                                    "Port",       "Comment"};
    static constexpr size_t kReplyColumnCount = 13;

    MasterServerInterface(MemoryLabel label, ObjectCreationMode mode);
    ~MasterServerInterface() override;

    void CleanupBeforeDelete() override;
    void NetworkUpdate() override;
    void NetworkShutdown() override;

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void SendHostUpdate();
    void UnregisterHost();
    void QueryHostList(const std::string& gameType);
    void DisconnectQueryPeer();
    void ClearHostList() { m_HostList.clear(); }

    // Handles a packet from the master server (of the query peer, or of the play
    // peer when its sender is the master address).
    void HandlePacket(const RakNet::Packet& packet);

    const std::vector<HostEntry>& GetHostList() const { return m_HostList; }
    int32_t GetRowID() const { return m_RowID; }
    const std::string& GetGameName() const { return m_GameName; }
    bool IsRegistered() const { return m_Registered; }
    int32_t GetUpdateRate() const { return m_UpdateRate; }
    void SetUpdateRate(int32_t seconds) { m_UpdateRate = seconds; }
    bool GetDedicatedServer() const { return m_DedicatedServer; }
    void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }
    const RakNet::SystemAddress& GetMasterAddress() const { return m_MasterAddress; }
    void SetMasterAddress(const RakNet::SystemAddress& address) { m_MasterAddress = address; }
    RakNet::RakPeer& GetQueryPeer() { return *m_QueryPeer; }

private:
    bool ResolveMasterAddress();
    bool EnsureConnectedToMaster();
    bool RefreshRowCells();
    void ForgetSentRow();
    void SendRowUpdate(bool withRowID);
    void HandleQueryReply(RakNet::BitStream& stream, const std::string& gameType);
    void HandleRedirect(RakNet::BitStream& stream);
    RakNet::RakPeer* GetPlayPeer() const;
    void LogInfo(const std::string& message) const;

    std::unique_ptr<RakNet::RakPeer> m_QueryPeer;
    RakNet::LightweightDatabaseClient m_QueryClient;
    std::unique_ptr<RakNet::LightweightDatabaseClient> m_RegistrationClient;
    std::vector<DataStructures::CellUpdate> m_RowCells;
    std::vector<HostEntry> m_HostList;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    RakNet::SystemAddress m_MasterAddress{0, kDefaultPort};
    double m_LastUpdateTime = 0.0;
    double m_LastQueryTime = 0.0;
    int32_t m_RowID = -1;
    int32_t m_UpdateRate = 10;
    bool m_PendingRegistration = false;
    bool m_PendingQuery = false;
    bool m_PendingUpdate = false;
    bool m_Registered = false;
    bool m_DedicatedServer = false;
};

MasterServerInterface* GetMasterServerInterface();
