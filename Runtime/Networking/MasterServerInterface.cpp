#include "Runtime/Networking/MasterServerInterface.h"

#include "External/RakNet/BitStream.h"
#include "External/RakNet/RakPeer.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Networking/LocalAddress.h"
#include "Runtime/Networking/NetworkEvents.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkMessages.h"

#include <cmath>
#include <cstring>
#include <limits>

ROVED_IMPLEMENT_OBJECT_CLASS(MasterServerInterface, "MasterServerInterface", false)

using DataStructures::CellUpdate;
using DataStructures::Table;
using RakNet::BitStream;
using RakNet::SystemAddress;

namespace
{
constexpr double kRegistrationSpacingSeconds = 2.0;
constexpr double kIdleQueryPeerSeconds = 20.0;
// How long each shutdown of the query peer waits for its goodbyes: an idle peer
// is let go quickly, engine shutdown and a redirect leave more room.
constexpr unsigned kIdleQueryPeerShutdownMs = 50;
constexpr unsigned kNetworkShutdownQueryPeerMs = 100;
constexpr unsigned kDisconnectQueryPeerMs = 200;
constexpr size_t kIPSlotSize = 16;
constexpr RakNet::LightweightDatabaseClient::VersionBytes kVersionBytes{2, 0, 0};
// The cells of a host's row, in column order.
enum RowCell
{
    kCellNat,
    kCellGameName,
    kCellConnectedPlayers,
    kCellPlayerLimit,
    kCellPasswordProtected,
    kCellIPAddress,
    kCellPort,
    kCellComment,
    kRowCellCount,
};
constexpr Table::ColumnType kCellTypes[kRowCellCount] = {Table::NUMERIC, Table::STRING,  Table::NUMERIC,
                                                          Table::NUMERIC, Table::NUMERIC, Table::BINARY,
                                                          Table::NUMERIC, Table::STRING};
// The reply's leading columns, the master server's own.
constexpr size_t kReplyLeadingColumns = 4;

// A number from the wire as an int, saturated (NaN as 0).
int32_t CellInt(const Table::Cell& cell)
{
    if (cell.isEmpty || std::isnan(cell.i))
        return 0;
    if (cell.i >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (cell.i <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(cell.i);
}

std::string LocalAddressesCell()
{
    InterfaceAddressList list;
    const int count = GetInterfaceAddresses(list);
    std::string cell;
    for (int i = 0; i < count; ++i)
        cell.append(list[i], kIPSlotSize);
    return cell;
}
} // namespace

MasterServerInterface::MasterServerInterface(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_QueryPeer(std::make_unique<RakNet::RakPeer>()),
      m_LastQueryTime(GetNetworkWallClock())
{
    m_QueryClient.SetVersionBytes(kVersionBytes);
    m_RowCells.resize(kRowCellCount);
    for (size_t i = 0; i < kRowCellCount; ++i)
    {
        m_RowCells[i].columnName = kColumnNames[i];
        m_RowCells[i].columnType = kCellTypes[i];
    }
}

MasterServerInterface::~MasterServerInterface() = default;

void MasterServerInterface::CleanupBeforeDelete()
{
    if (m_RegistrationClient != nullptr && m_RegistrationClient->GetPeer() != nullptr)
        m_RegistrationClient->GetPeer()->DetachPlugin(*m_RegistrationClient);
    m_QueryPeer->DetachPlugin(m_QueryClient);
    m_QueryPeer.reset();
    Super::CleanupBeforeDelete();
}

RakNet::RakPeer* MasterServerInterface::GetPlayPeer() const
{
    NetworkManager* manager = GetNetworkManager();
    return manager != nullptr ? &manager->GetPeer() : nullptr;
}

void MasterServerInterface::LogInfo(const std::string& message) const
{
    if (const NetworkManager* manager = GetNetworkManager())
        manager->LogInfo(message);
}

// ---- The frame
void MasterServerInterface::NetworkUpdate()
{
    if (m_QueryPeer == nullptr)
        return;
    const double now = GetNetworkWallClock();
    if (m_UpdateRate > 0 && m_Registered && now - m_LastUpdateTime > m_UpdateRate && m_GameName.size() >= 2 &&
        !m_PendingRegistration)
        SendHostUpdate();
    if (!m_QueryPeer->IsActive())
        return;
    if (!m_Registered && !m_PendingRegistration && now - m_LastQueryTime > kIdleQueryPeerSeconds)
    {
        m_QueryPeer->Shutdown(kIdleQueryPeerShutdownMs);
        return;
    }
    while (m_QueryPeer != nullptr && m_QueryPeer->IsActive())
    {
        RakNet::Packet* packet = m_QueryPeer->Receive();
        if (packet == nullptr)
            break;
        HandlePacket(*packet);
        if (m_QueryPeer != nullptr)
            m_QueryPeer->DeallocatePacket(packet);
    }
}

void MasterServerInterface::NetworkShutdown()
{
    if (m_QueryPeer != nullptr)
        m_QueryPeer->Shutdown(kNetworkShutdownQueryPeerMs);
    m_HostList.clear();
    m_MasterAddress = SystemAddress{0, kDefaultPort};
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

void MasterServerInterface::DisconnectQueryPeer()
{
    if (m_QueryPeer == nullptr)
        return;
    m_QueryPeer->Shutdown(kDisconnectQueryPeerMs);
    m_QueryPeer->DetachPlugin(m_QueryClient);
}

// ---- Registration
bool MasterServerInterface::ResolveMasterAddress()
{
    return ResolveSystemAddressOnce(m_MasterAddress, GetLegacyServiceHostName(LegacyService::kMasterServer),
                                    "Cannot resolve master server address, you must be connected to the internet "
                                    "before using it or set the address to something accessible to you.");
}

bool MasterServerInterface::EnsureConnectedToMaster()
{
    RakNet::RakPeer* peer = GetPlayPeer();
    if (peer == nullptr || !ResolveMasterAddress())
        return false;
    if (peer->IsActive() && peer->IsConnected(m_MasterAddress))
        return true;
    if (!peer->Connect(m_MasterAddress.ToString(false).c_str(), m_MasterAddress.port, ""))
    {
        ErrorString("Internal error while attempting to connect to master server\n");
        BroadcastNetworkEvent(kOnFailedToConnectToMasterServer, -5);
        return false;
    }
    LogInfo(Format("Attempting to connect to master server at %s:%d", m_MasterAddress.ToString(false).c_str(),
                   m_MasterAddress.port));
    m_PendingRegistration = true;
    return false;
}

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
                                         const std::string& comment)
{
    const double now = GetNetworkWallClock();
    if (m_PendingRegistration || now - m_LastUpdateTime < kRegistrationSpacingSeconds)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given during host registration, aborting");
        BroadcastNetworkEvent(kOnMasterServerEvent, 0);
        return;
    }
    if (gameName.empty())
    {
        ErrorString("Empty game name given during host registration, aborting");
        BroadcastNetworkEvent(kOnMasterServerEvent, 1);
        return;
    }
    NetworkManager* manager = GetNetworkManager();
    if (manager == nullptr || manager->GetLocalPort() == 0)
    {
        ErrorString("It's not possible to register a host until it is running.");
        BroadcastNetworkEvent(kOnMasterServerEvent, 2);
        return;
    }
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    if (m_RegistrationClient == nullptr)
    {
        m_RegistrationClient = std::make_unique<RakNet::LightweightDatabaseClient>();
        m_RegistrationClient->SetVersionBytes(kVersionBytes);
    }
    manager->GetPeer().AttachPlugin(*m_RegistrationClient);
    if (!EnsureConnectedToMaster())
        return;
    RefreshRowCells();
    m_LastUpdateTime = now;
    SendRowUpdate(false);
    const bool nat = m_RowCells[kCellNat].cell.i != 0;
    manager->LogFull(Format("Sent host registration to master server, registering a %sNAT assisted game as\n "
                            "\"%s\", %d, %d, %s, \"%s\"",
                            nat ? "" : "non-", m_GameName.c_str(), CellInt(m_RowCells[kCellConnectedPlayers].cell),
                            CellInt(m_RowCells[kCellPlayerLimit].cell),
                            m_RowCells[kCellPasswordProtected].cell.i != 0 ? "password protected"
                                                                           : "not password protected",
                            m_Comment.c_str()));
    m_Registered = true;
}

bool MasterServerInterface::RefreshRowCells()
{
    const NetworkManager* manager = GetNetworkManager();
    if (manager == nullptr)
        return false;
    const int32_t self = m_DedicatedServer ? 0 : 1;
    const double nat = manager->GetUseNat() ? 1 : 0;
    const double players = static_cast<double>(manager->GetPlayerCount()) + self;
    const double limit = static_cast<double>(manager->GetMaxConnections()) + self;
    const double password = const_cast<NetworkManager*>(manager)->GetPeer().GetIncomingPassword().empty() ? 0 : 1;
    const double port = manager->GetLocalPort();
    const std::string addresses = LocalAddressesCell();
    if (addresses.empty())
        ErrorString("Could not retrieve internal IP address. Host registration failed.");
    const auto same = [&](RowCell index, double value)
    { return !m_RowCells[index].cell.isEmpty && m_RowCells[index].cell.i == value; };
    const auto sameText = [&](RowCell index, const std::string& text)
    { return !m_RowCells[index].cell.isEmpty && m_RowCells[index].cell.c == text; };
    if (same(kCellNat, nat) && sameText(kCellGameName, m_GameName) && !addresses.empty() &&
        sameText(kCellIPAddress, addresses) && same(kCellConnectedPlayers, players) && same(kCellPlayerLimit, limit) &&
        same(kCellPasswordProtected, password) && same(kCellPort, port) && sameText(kCellComment, m_Comment))
        return false;
    for (CellUpdate& cell : m_RowCells)
        cell.cell.Clear();
    m_RowCells[kCellNat].cell.Set(nat);
    m_RowCells[kCellGameName].cell.Set(m_GameName);
    m_RowCells[kCellConnectedPlayers].cell.Set(players);
    m_RowCells[kCellPlayerLimit].cell.Set(limit);
    m_RowCells[kCellPasswordProtected].cell.Set(password);
    m_RowCells[kCellIPAddress].cell.Set(addresses);
    m_RowCells[kCellPort].cell.Set(port);
    m_RowCells[kCellComment].cell.Set(m_Comment);
    return true;
}

void MasterServerInterface::ForgetSentRow()
{
    // Updates go out only when a cell changed: a master server that never got the
    // row (a new one, or one that lost it) must see every cell as changed.
    for (CellUpdate& cell : m_RowCells)
        cell.cell.Clear();
    m_RowID = -1;
}

void MasterServerInterface::SendRowUpdate(bool withRowID)
{
    if (m_RegistrationClient == nullptr)
        return;
    m_RegistrationClient->UpdateRow(m_GameType, "", RakNet::RUM_UPDATE_OR_ADD_ROW, withRowID,
                                    static_cast<uint32_t>(m_RowID), m_RowCells, m_MasterAddress);
}

void MasterServerInterface::SendHostUpdate()
{
    if (m_PendingUpdate)
    {
        LogInfo("Still waiting for a master server reponse to another host update, ignoring this update.");
        return;
    }
    if (!EnsureConnectedToMaster() || !RefreshRowCells())
        return;
    m_LastUpdateTime = GetNetworkWallClock();
    if (m_RowID < 0)
    {
        SendRowUpdate(false);
        LogInfo("Sent new host update to master server");
    }
    else
    {
        SendRowUpdate(true);
        LogInfo(Format("Sent host update to master server with identifier %d", m_RowID));
    }
    m_Registered = true;
}

void MasterServerInterface::UnregisterHost()
{
    if (NetworkManager* manager = GetNetworkManager())
    {
        RakNet::RakPeer& peer = manager->GetPeer();
        if (m_RegistrationClient != nullptr && peer.IsConnected(m_MasterAddress) && m_RowID >= 0)
            m_RegistrationClient->RemoveRow(m_GameType, "", static_cast<uint32_t>(m_RowID), m_MasterAddress);
        if (manager->IsServer() && m_RegistrationClient != nullptr)
            peer.DetachPlugin(*m_RegistrationClient);
    }
    m_RowID = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
}

// ---- Queries
void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    m_LastQueryTime = GetNetworkWallClock();
    if (m_PendingQuery)
        return;
    ROVED_CHECK_VOID(!gameType.empty(), "Empty game type given in QueryHostList(), aborting query.");
    m_GameType = gameType;
    if (!ResolveMasterAddress())
        return;
    if (m_QueryPeer->IsActive() && m_QueryPeer->IsConnected(m_MasterAddress))
    {
        m_QueryClient.QueryTable(gameType, "", m_MasterAddress);
        return;
    }
    if (!m_QueryPeer->IsActive() && !m_QueryPeer->Startup(1, 0))
    {
        BroadcastNetworkEvent(kOnFailedToConnectToMasterServer, -2);
        return;
    }
    m_QueryPeer->AttachPlugin(m_QueryClient);
    if (!m_QueryPeer->Connect(m_MasterAddress.ToString(false).c_str(), m_MasterAddress.port, ""))
    {
        if (m_QueryPeer->GetNumberOfConnections() >= m_QueryPeer->GetMaximumNumberOfPeers())
            ErrorString("Internal error while connecting to master server. Too many connected peers.");
        else
        {
            ErrorString("Internal error while attempting to connect to master server.");
            BroadcastNetworkEvent(kOnFailedToConnectToMasterServer, -3);
        }
        return;
    }
    m_PendingQuery = true;
}

// ---- Packets from the master server
void MasterServerInterface::HandlePacket(const RakNet::Packet& packet)
{
    const std::string sender = packet.systemAddress.ToString();
    BitStream stream(packet.data(), packet.length());
    stream.IgnoreBytes(1);
    const uint8_t id = packet.length() > 0 ? packet.data()[0] : 0;
    switch (id)
    {
    case RakNet::ID_CONNECTION_REQUEST_ACCEPTED:
        LogInfo(Format("Connected to master server at %s", sender.c_str()));
        if (m_PendingRegistration)
        {
            m_PendingRegistration = false;
            RegisterHost(std::string(m_GameType), std::string(m_GameName), std::string(m_Comment));
        }
        if (m_PendingQuery)
        {
            m_PendingQuery = false;
            QueryHostList(std::string(m_GameType));
        }
        if (m_PendingUpdate)
        {
            m_PendingUpdate = false;
            SendHostUpdate();
        }
        break;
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
        if (const NetworkManager* manager = GetNetworkManager(); manager != nullptr && manager->IsServer())
        {
            LogInfo("Lost connection to master server, reconnecting and resending host info");
            m_PendingRegistration = m_PendingUpdate = m_Registered = false;
            ForgetSentRow();
            SendHostUpdate();
            break;
        }
        ErrorString("Connection with master server lost");
        BroadcastNetworkEvent(kOnDisconnectedFromMasterServer, id);
        m_PendingQuery = false;
        break;
    case RakNet::ID_CONNECTION_BANNED:
        ErrorString("Temporarily banned from the master server");
        BroadcastNetworkEvent(kOnFailedToConnectToMasterServer, id);
        break;
    case RakNet::ID_DATABASE_QUERY_REPLY:
        LogInfo("Incoming host list query response from master server.");
        HandleQueryReply(stream, m_GameType);
        break;
    case RakNet::ID_DATABASE_UNKNOWN_TABLE:
        ErrorString("Unkown game type");
        break;
    case RakNet::ID_DATABASE_INCORRECT_PASSWORD:
        ErrorString("Incorrect master server password");
        break;
    case MsgHostRowId:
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
    case MsgMasterRedirect:
        HandleRedirect(stream);
        break;
    case MsgMasterNotice:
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

void MasterServerInterface::HandleQueryReply(BitStream& stream, const std::string& gameType)
{
    Table table;
    table.Deserialize(stream);
    m_HostList.clear();
    const bool wholeRows = table.GetColumns().size() >= kReplyColumnCount;
    for (const Table::Row& row : table.GetRows())
    {
        const auto cell = [&](size_t index) -> const Table::Cell& { return row.cells[kReplyLeadingColumns + index]; };
        const Table::Cell* guid = wholeRows ? &row.cells[kReplyColumnCount - 1] : nullptr;
        if (!wholeRows || cell(kCellGameName).isEmpty || cell(kCellIPAddress).isEmpty ||
            cell(kCellIPAddress).c.empty() || CellInt(cell(kCellPort)) == 0 || guid->isEmpty)
        {
            ErrorString("Received malformed data in the host list from the master server\n");
            continue;
        }
        HostEntry entry;
        entry.useNat = CellInt(cell(kCellNat));
        entry.gameType = gameType;
        entry.gameName = cell(kCellGameName).c;
        entry.connectedPlayers = CellInt(cell(kCellConnectedPlayers));
        entry.playerLimit = CellInt(cell(kCellPlayerLimit));
        const std::string& addresses = cell(kCellIPAddress).c;
        if (addresses.size() % kIPSlotSize != 0)
            ErrorString(Format("Malformed data inside IP information packet. Size was %f",
                               static_cast<double>(addresses.size())));
        else
            for (size_t at = 0; at < addresses.size() && addresses[at] != '\0'; at += kIPSlotSize)
                entry.ip.emplace_back(addresses.data() + at, strnlen(addresses.data() + at, kIPSlotSize));
        entry.port = CellInt(cell(kCellPort));
        entry.passwordProtected = CellInt(cell(kCellPasswordProtected)) != 0;
        entry.comment = cell(kCellComment).isEmpty ? std::string() : cell(kCellComment).c;
        entry.guid = guid->c;
        m_HostList.push_back(std::move(entry));
    }
    BroadcastNetworkEvent(kOnMasterServerEvent, 4);
}

void MasterServerInterface::HandleRedirect(BitStream& stream)
{
    SystemAddress master;
    SystemAddress facilitator;
    ROVED_CHECK_VOID(ReadPeerAddress(stream, master) && ReadPeerAddress(stream, facilitator),
                     "Received a malformed redirect from the master server; it was ignored.");
    NetworkManager* manager = GetNetworkManager();
    const SystemAddress old = m_MasterAddress;
    if (manager != nullptr)
    {
        manager->ChangeFacilitator(facilitator);
        manager->SetOldMasterServerAddress(old);
    }
    m_MasterAddress = master;
    m_PendingRegistration = m_PendingUpdate = m_Registered = false;
    ForgetSentRow();
    if (manager != nullptr && manager->IsServer())
    {
        manager->GetPeer().CloseConnection(old, true);
        LogInfo(Format("Redirecting master server host updates to %s", master.ToString().c_str()));
        LogInfo(Format("Changing facilitator location to %s", facilitator.ToString().c_str()));
        SendHostUpdate();
        return;
    }
    LogInfo(Format("Redirecting master server host list queries to %s", master.ToString().c_str()));
    LogInfo(Format("Changing facilitator location to %s", facilitator.ToString().c_str()));
    DisconnectQueryPeer();
    QueryHostList(std::string(m_GameType));
}

MasterServerInterface* GetMasterServerInterface()
{
    GameManager* manager = GetManagerPtrBySlot(kMasterServerInterfaceSlot);
    return manager != nullptr && manager->IsDerivedFrom(ClassID::MasterServerInterface)
               ? static_cast<MasterServerInterface*>(manager)
               : nullptr;
}
