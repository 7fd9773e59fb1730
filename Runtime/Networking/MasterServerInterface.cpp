#include "Runtime/Networking/MasterServerInterface.h"

#include "External/RakNet/BitStream.h"
#include "External/RakNet/RakPeer.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Networking/NetworkEvents.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkMessages.h"

ROVED_IMPLEMENT_OBJECT_CLASS(MasterServerInterface, "MasterServerInterface", false)

MasterServerInterface::MasterServerInterface(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

MasterServerInterface::~MasterServerInterface() = default;

// Without a registration or a query there is no master-server peer to serve.
void MasterServerInterface::NetworkUpdate() {}

void MasterServerInterface::NetworkShutdown()
{
    m_HostList.clear();
    m_MasterAddress = RakNet::SystemAddress{0, kDefaultPort};
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_RowID = -1;
    m_PendingRegistration = false;
    m_PendingQuery = false;
    m_PendingUpdate = false;
    m_Registered = false;
    m_UpdateRate = 10;
    m_DedicatedServer = false;
}

// ---- Packets from the master server
namespace
{
void LogInfo(const std::string& message)
{
    if (const NetworkManager* manager = GetNetworkManager(); manager != nullptr)
        manager->LogInfo(message);
}
} // namespace

void MasterServerInterface::HandlePacket(const RakNet::Packet& packet)
{
    const std::string sender = packet.systemAddress.ToString();
    RakNet::BitStream stream(packet.data(), packet.length());
    stream.IgnoreBytes(1);
    const uint8_t id = packet.length() > 0 ? packet.data()[0] : 0;
    switch (id)
    {
    case RakNet::ID_CONNECTION_ATTEMPT_FAILED:
        ErrorString(Format("Failed to connect to master server at %s", sender.c_str()));
        BroadcastNetworkEvent(kOnFailedToConnectToMasterServer, id);
        m_PendingRegistration = m_PendingUpdate = m_Registered = false;
        break;
    case RakNet::ID_ALREADY_CONNECTED:
        ErrorString("Already connected to the master server, the server probably hasn't cleaned up because of an "
                    "abrupt disconnection.");
        BroadcastNetworkEvent(kOnFailedToConnectToMasterServer, id);
        m_PendingQuery = false;
        break;
    case RakNet::ID_DISCONNECTION_NOTIFICATION:
        LogInfo("Disconnected from master server");
        BroadcastNetworkEvent(kOnDisconnectedFromMasterServer, id);
        m_PendingQuery = false;
        break;
    case RakNet::ID_CONNECTION_LOST:
        ErrorString("Connection with master server lost");
        BroadcastNetworkEvent(kOnDisconnectedFromMasterServer, id);
        m_PendingQuery = false;
        break;
    case RakNet::ID_CONNECTION_BANNED:
        ErrorString("Temporarily banned from the master server");
        BroadcastNetworkEvent(kOnFailedToConnectToMasterServer, id);
        break;
    case 79:
        ErrorString("Unkown game type");
        break;
    case 80:
        ErrorString("Incorrect master server password");
        break;
    case kMsgHostRowId:
    {
        uint32_t rowID = 0;
        if (!stream.Read(rowID))
        {
            ErrorString("Received a malformed host identifier from the master server; it was ignored.");
            break;
        }
        LogInfo(Format("Received identifier %u from master server", rowID));
        BroadcastNetworkEvent(kOnMasterServerEvent, 3);
        m_RowID = static_cast<int32_t>(rowID);
        break;
    }
    case kMsgMasterRedirect:
    {
        RakNet::SystemAddress master;
        RakNet::SystemAddress facilitator;
        if (!ReadPeerAddress(stream, master) || !ReadPeerAddress(stream, facilitator))
        {
            ErrorString("Received a malformed redirect from the master server; it was ignored.");
            break;
        }
        m_MasterAddress = master;
        m_PendingRegistration = m_PendingUpdate = m_Registered = false;
        LogInfo(Format("Redirecting master server host list queries to %s", master.ToString().c_str()));
        break;
    }
    case kMsgMasterNotice:
    {
        int32_t length = 0;
        if (!stream.Read(length) || length < 1)
            break;
        // The text is taken only as far as the packet holds it.
        if (static_cast<size_t>(length) > stream.GetNumberOfUnreadBits() / 8)
        {
            ErrorString(Format("Received a master server message claiming %d bytes but holding %zu; it was ignored.",
                               length, stream.GetNumberOfUnreadBits() / 8));
            break;
        }
        std::string text(static_cast<size_t>(length), '\0');
        stream.Read(text.data(), text.size());
        LogString(Format("Message from master server: %s", text.c_str()));
        break;
    }
    default:
        ErrorString(Format("Unknown message from master server (%s) %d", sender.c_str(), id));
        break;
    }
}

MasterServerInterface* GetMasterServerInterface()
{
    GameManager* manager = GetManagerPtrBySlot(kMasterServerInterfaceSlot);
    return manager != nullptr && manager->IsDerivedFrom(ClassID::MasterServerInterface)
               ? static_cast<MasterServerInterface*>(manager)
               : nullptr;
}
