#pragma once

// The project-wide manager that announces a hosted game on the master server and
// fetches the list of announced games. Its per-frame update does nothing until a
// host registers or a list is asked for.

#include "External/RakNet/RakNetTypes.h"
#include "Runtime/BaseClasses/GameManager.h"

#include <cstdint>

namespace RakNet
{
struct Packet;
}
#include <string>
#include <vector>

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

    MasterServerInterface(MemoryLabel label, ObjectCreationMode mode);
    ~MasterServerInterface() override;

    void NetworkUpdate() override;
    void NetworkShutdown() override;

    // Handles a packet from the master server.
    void HandlePacket(const RakNet::Packet& packet);

    const std::vector<HostEntry>& GetHostList() const { return m_HostList; }
    int32_t GetRowID() const { return m_RowID; }
    int32_t GetUpdateRate() const { return m_UpdateRate; }
    void SetUpdateRate(int32_t seconds) { m_UpdateRate = seconds; }
    bool GetDedicatedServer() const { return m_DedicatedServer; }
    void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }
    const RakNet::SystemAddress& GetMasterAddress() const { return m_MasterAddress; }
    void SetMasterAddress(const RakNet::SystemAddress& address) { m_MasterAddress = address; }

private:
    std::vector<HostEntry> m_HostList;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    RakNet::SystemAddress m_MasterAddress{0, kDefaultPort};
    int32_t m_RowID = -1;
    bool m_PendingRegistration = false;
    bool m_PendingQuery = false;
    bool m_PendingUpdate = false;
    int32_t m_UpdateRate = 10;
    bool m_Registered = false;
    bool m_DedicatedServer = false;
};

MasterServerInterface* GetMasterServerInterface();
