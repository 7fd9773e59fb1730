/*
 * Runs small network servers on RakNet for tests, and a peer that a test drives step by step.
 * LegacyNetServer owns a thread that takes packets and hands each to the subclass's Handle under
 * m_Mutex, the lock that the setters and counters called from the test thread also take. The
 * subclasses keep a table of hosts, relay traffic between clients and hosts, test whether a host
 * can be reached, and introduce two peers to each other. ScriptedPeer has no thread: its packets
 * pile up in m_Kept until the test asks for them by id. A server has to be stopped before it is
 * destroyed.
 */
#include "Tests/Support/LegacyNetServers.h"

#include "External/RakNet/StringCompressor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>

using RakNet::BitStream;
using RakNet::Packet;
using RakNet::SystemAddress;

namespace
{
using Clock = std::chrono::steady_clock;

// The engine's message ids these servers speak (the engine's own header names them too).
enum ServerMessageID : uint8_t
{
    kJoinRequest = 131,
    kJoinRequestViaProxy = 132,
    kRelayToServer = 133,
    kRelayToClient = 134,
    kRelayedFromClient = 135,
    kProxyServerHello = 136,
    kHostRowID = 200,
    kTesterRequest = 253,
    kTesterVerdict = 254,
};
// One id byte, four address bytes and two port bytes, as WriteAddress lays them out: 1 + 4 + 2 =
// 7.
constexpr size_t kRelayHeaderSize = 7;
constexpr uint32_t kProxyVersion = 2;

uint8_t DispatchedID(const Packet& packet)
{
    // A timestamped packet holds the timestamp id, eight bytes of time and then the real id at
    // index 9, so it needs at least ten bytes. A shorter one reports the timestamp id itself, and
    // an empty packet reports 0.
    if (packet.length() > 9 && packet.data()[0] == RakNet::ID_TIMESTAMP)
        return packet.data()[9];
    return packet.length() > 0 ? packet.data()[0] : 0;
}

uint64_t KeyOf(const SystemAddress& address)
{
    // The port fills the low 16 bits and the address the bits above, so different pairs never
    // share a key. Address 1 with port 5 gives 65536 + 5 = 65541.
    return (uint64_t(address.binaryAddress) << 16) | address.port;
}

void WriteAddress(BitStream& stream, const SystemAddress& address)
{
    // The address travels with its bits inverted and ReadAddress inverts it back: 0x0100007F is
    // sent as 0xFEFFFF80. The two functions must change together.
    stream.Write(~address.binaryAddress);
    stream.Write(address.port);
}

bool ReadAddress(BitStream& stream, SystemAddress& address)
{
    uint32_t complemented = 0;
    if (!stream.Read(complemented) || !stream.Read(address.port))
        return false;
    // Set only when both reads succeeded, so a short message leaves the old address value in
    // place.
    address.binaryAddress = ~complemented;
    return true;
}
} // namespace

// ---- ScriptedPeer
ScriptedPeer::ScriptedPeer(unsigned slots, const std::string& password)
{
    m_Peer.Startup(slots, 0);
    m_Peer.SetIncomingPassword(password);
}

bool ScriptedPeer::Connect(uint16_t port, const std::string& password)
{
    return m_Peer.Connect("127.0.0.1", port, password);
}

// A scripted peer gets no update of its own between the test's steps, so what it
// sends leaves at once.
bool ScriptedPeer::Send(const BitStream& message, const SystemAddress& to)
{
    return m_Peer.Send(message, RakNet::IMMEDIATE_PRIORITY, RakNet::RELIABLE_ORDERED, 0, to, false);
}

bool ScriptedPeer::Call(const std::string& name, const BitStream& arguments, const SystemAddress& to,
                        const RakNet::Time* timestamp)
{
    return m_Peer.RPC(name, &arguments, RakNet::IMMEDIATE_PRIORITY, RakNet::RELIABLE_ORDERED, 0, to, false,
                      timestamp);
}

void ScriptedPeer::ReceiveAll()
{
    while (Packet* packet = m_Peer.Receive())
    {
        // Copied before the packet goes back to the peer, since it must not be touched after
        // DeallocatePacket. Appending keeps the order of arrival.
        m_Kept.push_back(*packet);
        m_Peer.DeallocatePacket(packet);
    }
}

// Waits for the oldest packet with this id and removes it; packets with other ids stay kept for
// later calls. The step runs between checks, on the caller's thread, so a test can drive the other
// side while it waits. Gives nullopt when the time runs out.
std::optional<Packet> ScriptedPeer::Await(uint8_t id, const std::function<void()>& step, double seconds)
{
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // The body comes before the time check, so what has already arrived is found even with zero
    // seconds.
    do
    {
        ReceiveAll();
        for (auto kept = m_Kept.begin(); kept != m_Kept.end(); ++kept)
            if (DispatchedID(*kept) == id)
            {
                // Copied first, because the erase destroys the element that kept points to.
                Packet found = *kept;
                m_Kept.erase(kept);
                return found;
            }
        if (step)
            step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (Clock::now() < end);
    return std::nullopt;
}

// Runs for the full time whatever arrives, where Await returns at the first match.
void ScriptedPeer::Pump(const std::function<void()>& step, double seconds)
{
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end)
    {
        ReceiveAll();
        if (step)
            step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Collects what came in during the last sleep, and runs once even when the time is zero.
    ReceiveAll();
}

// Returns at once with the matching packets in order of arrival, or an empty vector when there are
// none.
std::vector<Packet> ScriptedPeer::Take(uint8_t id)
{
    ReceiveAll();
    std::vector<Packet> taken;
    for (auto kept = m_Kept.begin(); kept != m_Kept.end();)
        if (DispatchedID(*kept) == id)
        {
            taken.push_back(*kept);
            // The erase returns the next element, so the iterator is advanced by hand only when
            // nothing was removed.
            kept = m_Kept.erase(kept);
        }
        else
            ++kept;
    return taken;
}

// Reads a call in wire order: id byte, compressed name, timestamp flag, the timestamp if flagged,
// the bit count, then the argument bits. Gives nullopt for another id or a message that ends
// early.
std::optional<DecodedCall> DecodeCall(const Packet& packet)
{
    BitStream frame(packet.data(), packet.length());
    uint8_t id = 0;
    uint8_t hasTimestamp = 0;
    uint32_t bits = 0;
    DecodedCall call;
    // The conditions read from the stream as they are tested, so their order is the message
    // layout. The bit count is held against what is left before any buffer is sized from it.
    if (!frame.Read(id) || id != RakNet::ID_RPC || !RakNet::StringCompressor::DecodeString(call.name, frame) ||
        !frame.Read(hasTimestamp) || (hasTimestamp != 0 && !frame.Read(call.timestamp)) || !frame.Read(bits) ||
        bits > frame.GetNumberOfUnreadBits())
        return std::nullopt;
    // Rounded up to whole bytes: 13 bits need (13 + 7) / 8 = 2 bytes.
    std::vector<uint8_t> bytes((bits + 7) / 8);
    frame.ReadBits(bytes.data(), bits, false);
    call.arguments = BitStream::FromBits(bytes.data(), bits);
    return call;
}

// ---- LegacyNetServer
LegacyNetServer::~LegacyNetServer()
{
    // Still serving here, the thread may already have called into the destroyed
    // subclass: fail every time rather than now and then.
    if (m_Thread.joinable())
    {
        std::fputs("LegacyNetServer: a server must Stop() in its own destructor\n", stderr);
        std::abort();
    }
}

bool LegacyNetServer::Start(unsigned slots, const std::string& password)
{
    // A second Start while running returns false before it touches the peer.
    if (m_Running || !m_Peer.Startup(slots, 0))
        return false;
    m_Peer.SetIncomingPassword(password);
    // Password and address are set before the thread exists, so Serve never runs without them.
    m_Address = m_Peer.GetInternalID();
    m_Running = true;
    m_Thread = std::thread(&LegacyNetServer::Serve, this);
    return true;
}

void LegacyNetServer::Stop()
{
    // The order matters: the flag ends the loop, the join waits for the thread to leave it, and
    // only then is the peer shut down, which Serve would otherwise still be using. After an
    // earlier Stop there is no thread left to join.
    m_Running = false;
    if (m_Thread.joinable())
        m_Thread.join();
    m_Peer.Shutdown(50);
}

void LegacyNetServer::Serve()
{
    while (m_Running)
    {
        {
            // Held for the whole batch and the Update after it, so a setting changed by the test
            // applies between batches, never in the middle of one.
            std::lock_guard lock(m_Mutex);
            // A stop ends the batch too: a steady stream of packets must not hold it up.
            while (m_Running)
            {
                Packet* packet = m_Peer.Receive();
                if (packet == nullptr)
                    break;
                // The packet is released right after this call, so a Handle that needs something
                // later must copy it.
                Handle(*packet);
                m_Peer.DeallocatePacket(packet);
            }
            // Reached on each pass, including those that brought no packet.
            Update();
        }
        // Sleeps with the lock released, which gives the test thread its chance to take it.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool LegacyNetServer::Reply(const BitStream& message, const SystemAddress& to, RakNet::PacketReliability reliability)
{
    return m_Peer.Send(message, RakNet::HIGH_PRIORITY, reliability, 0, to, false);
}

// ---- TestMasterServer
namespace
{
// HandleUpdate fills these columns by index 0 to 3, so their order here must match the cells it
// sets.
const char* const kSystemColumns[4] = {"Row", "Host address", "Host port", "Updated"};
constexpr const char* kGUIDColumn = "GUID";

// Reads the version bytes, table name and password every request starts with.
bool ReadRequestHeader(BitStream& stream, std::string& table, std::string& password)
{
    // The three version bytes are read to move past them; their values are not compared.
    uint8_t version[3];
    return stream.Read(version, sizeof version) && RakNet::StringCompressor::DecodeString(table, stream) &&
           RakNet::StringCompressor::DecodeString(password, stream);
}
} // namespace

size_t TestMasterServer::CountRows(const std::string& table) const
{
    std::lock_guard lock(m_Mutex);
    // A lookup with find, because indexing would create the table that is being asked about. An
    // unknown table counts as 0 rows.
    const auto found = m_Tables.find(table);
    return found != m_Tables.end() ? found->second.GetRows().size() : 0;
}

void TestMasterServer::SetRequiredPassword(const std::string& password)
{
    std::lock_guard lock(m_Mutex);
    m_Password = password;
}

void TestMasterServer::Handle(const Packet& packet)
{
    const uint8_t id = DispatchedID(packet);
    // A host that leaves or drops out loses its rows in all tables, with no request needed.
    if (id == RakNet::ID_DISCONNECTION_NOTIFICATION || id == RakNet::ID_CONNECTION_LOST)
    {
        RemoveRowsOf(packet.systemAddress);
        return;
    }
    if (id != RakNet::ID_DATABASE_UPDATE_ROW && id != RakNet::ID_DATABASE_REMOVE_ROW &&
        id != RakNet::ID_DATABASE_QUERY_REQUEST)
        return;
    BitStream stream(packet.data(), packet.length());
    stream.IgnoreBytes(1);
    std::string table;
    std::string password;
    if (!ReadRequestHeader(stream, table, password))
        return;
    // Checked before the request is dispatched, so a refused one changes no table. The refusal is
    // sent back as a message of its own.
    if (!RakNet::PasswordsMatch(m_Password, password))
    {
        BitStream refusal;
        refusal.Write(static_cast<uint8_t>(RakNet::ID_DATABASE_INCORRECT_PASSWORD));
        Reply(refusal, packet.systemAddress);
        return;
    }
    if (id == RakNet::ID_DATABASE_UPDATE_ROW)
        HandleUpdate(stream, packet, table);
    else if (id == RakNet::ID_DATABASE_REMOVE_ROW)
        HandleRemove(stream, packet, table);
    else
        HandleQuery(packet, table);
}

// Adds or refreshes one row for the sending host. The request is read to its end before a table is
// touched, so one that breaks off leaves no table or row behind.
void TestMasterServer::HandleUpdate(BitStream& stream, const Packet& packet, const std::string& tableName)
{
    uint8_t mode = 0;
    uint8_t hasRowID = 0;
    uint32_t rowID = 0;
    uint8_t count = 0;
    // The row id is in the message only when the flag before it is set. The count is one byte, so
    // a request carries at most 255 cells.
    if (!stream.Read(mode) || !stream.Read(hasRowID) || (hasRowID != 0 && !stream.Read(rowID)) || !stream.Read(count))
        return;
    std::vector<DataStructures::CellUpdate> cells(count);
    for (DataStructures::CellUpdate& cell : cells)
    {
        uint8_t type = 0;
        // The type byte is checked against the last column type before it is cast to the enum.
        if (!RakNet::StringCompressor::DecodeString(cell.columnName, stream) || !stream.Read(type) ||
            type > DataStructures::Table::BINARY)
            return;
        cell.columnType = static_cast<DataStructures::Table::ColumnType>(type);
        if (!DataStructures::ReadCellValue(stream, cell.columnType, cell.cell))
            return;
    }
    DataStructures::Table& table = m_Tables[tableName];
    // The first update fixes the columns. With three cells they are 0 to 3 for the server, 4 to 6
    // for the cells and 7 for the GUID. Hosts that come later add no columns.
    if (table.GetColumns().empty())
    {
        table.AddColumn(kSystemColumns[0], DataStructures::Table::NUMERIC);
        table.AddColumn(kSystemColumns[1], DataStructures::Table::STRING);
        table.AddColumn(kSystemColumns[2], DataStructures::Table::NUMERIC);
        table.AddColumn(kSystemColumns[3], DataStructures::Table::NUMERIC);
        for (const DataStructures::CellUpdate& cell : cells)
            table.AddColumn(cell.columnName, cell.columnType);
        table.AddColumn(kGUIDColumn, DataStructures::Table::STRING);
    }
    DataStructures::Table::Row* row = nullptr;
    if (hasRowID != 0)
    {
        const auto owner = m_Owners.find(rowID);
        // A row changes only by its own host.
        if (owner != m_Owners.end() && !(owner->second.host == packet.systemAddress))
            return;
        row = table.FindRow(rowID);
    }
    // Reached with no row when the request named none or the id is not in this table; both cases
    // register the host anew.
    if (row == nullptr)
    {
        // A host registering anew replaces what it had in the table.
        for (auto owner = m_Owners.begin(); owner != m_Owners.end();)
            if (owner->second.table == tableName && owner->second.host == packet.systemAddress)
            {
                table.RemoveRow(owner->first);
                // Row and owner go together; an owner left behind would still claim an id whose
                // row is gone.
                owner = m_Owners.erase(owner);
            }
            else
                ++owner;
        rowID = m_NextRowID++;
        row = &table.AddRow(rowID);
        m_Owners[rowID] = RowOwner{tableName, packet.systemAddress};
        // The host learns its new id from this answer and needs it for later updates and for
        // removing the row.
        BitStream identifier;
        identifier.Write(static_cast<uint8_t>(kHostRowID));
        identifier.Write(rowID);
        Reply(identifier, packet.systemAddress);
    }
    row->cells[0].Set(static_cast<double>(rowID));
    // The address goes in without its port, which has a column of its own next to it.
    row->cells[1].Set(packet.systemAddress.ToString(false));
    row->cells[2].Set(static_cast<double>(packet.systemAddress.port));
    // Seconds on the steady clock, good for comparing rows with each other but not a time of day.
    row->cells[3].Set(std::chrono::duration<double>(Clock::now().time_since_epoch()).count());
    const int guidColumn = table.ColumnIndex(kGUIDColumn);
    for (const DataStructures::CellUpdate& cell : cells)
    {
        // A host sets its own cells only, never the server's columns.
        const int column = table.ColumnIndex(cell.columnName);
        // The cast keeps the comparison signed, so a negative index fails it instead of turning
        // into a huge unsigned number. Indices 0 to 3 fail too, and a cell of another type than
        // its column is dropped.
        if (column >= int(std::size(kSystemColumns)) && column != guidColumn &&
            table.GetColumns()[column].type == cell.columnType)
            row->cells[column] = cell.cell;
    }
    // Taken from the connection rather than from the cells, so the host cannot choose it.
    row->cells[guidColumn].Set(packet.guid.ToString());
}

void TestMasterServer::HandleRemove(BitStream& stream, const Packet& packet, const std::string& tableName)
{
    uint32_t rowID = 0;
    if (!stream.Read(rowID))
        return;
    const auto owner = m_Owners.find(rowID);
    // Removal needs a known id, the host that owns it and the table it was made in. Anything else
    // is ignored without an answer.
    if (owner == m_Owners.end() || !(owner->second.host == packet.systemAddress) || owner->second.table != tableName)
        return;
    m_Tables[tableName].RemoveRow(rowID);
    m_Owners.erase(owner);
}

void TestMasterServer::HandleQuery(const Packet& packet, const std::string& tableName)
{
    BitStream answer;
    const auto table = m_Tables.find(tableName);
    // A table nobody has registered in gets its own answer, while one whose rows are all gone
    // still gets a normal reply.
    if (table == m_Tables.end())
    {
        answer.Write(static_cast<uint8_t>(RakNet::ID_DATABASE_UNKNOWN_TABLE));
        Reply(answer, packet.systemAddress);
        return;
    }
    answer.Write(static_cast<uint8_t>(RakNet::ID_DATABASE_QUERY_REPLY));
    table->second.Serialize(answer);
    Reply(answer, packet.systemAddress);
}

void TestMasterServer::RemoveRowsOf(const SystemAddress& host)
{
    for (auto owner = m_Owners.begin(); owner != m_Owners.end();)
        if (owner->second.host == host)
        {
            // The owner entry names the table, so a single pass over the owners covers all of
            // them.
            m_Tables[owner->second.table].RemoveRow(owner->first);
            owner = m_Owners.erase(owner);
        }
        else
            ++owner;
}

// ---- TestRelayProxy
void TestRelayProxy::SetRelayPortsAvailable(bool available)
{
    std::lock_guard lock(m_Mutex);
    // Counts for hosts that say hello from now on; relay ports already given out stay.
    m_PortsAvailable = available;
}

size_t TestRelayProxy::CountClients() const
{
    std::lock_guard lock(m_Mutex);
    return m_ClientHosts.size();
}

// Sorts packets by sender and first byte: departures first, then a new host's hello, then a
// client's join, then traffic to relay. A packet that fits none of these is dropped.
void TestRelayProxy::Handle(const Packet& packet)
{
    const uint8_t first = packet.length() > 0 ? packet.data()[0] : 0;
    const bool fromHost = std::find(m_Hosts.begin(), m_Hosts.end(), packet.systemAddress) != m_Hosts.end();
    if (first == RakNet::ID_DISCONNECTION_NOTIFICATION || first == RakNet::ID_CONNECTION_LOST)
    {
        if (m_ClientHosts.count(KeyOf(packet.systemAddress)) != 0)
        {
            // Both a clean disconnect and a lost connection reach the host as a disconnection
            // notice from that client.
            const Packet left{packet.systemAddress, packet.guid, {RakNet::ID_DISCONNECTION_NOTIFICATION}};
            PassToHost(left);
            // Erased after the notice, because PassToHost looks up the host in this map.
            m_ClientHosts.erase(KeyOf(packet.systemAddress));
        }
        std::erase(m_Hosts, packet.systemAddress);
        std::erase_if(m_RelayPorts, [&](const auto& entry) { return entry.second == packet.systemAddress; });
        return;
    }
    // A host already listed is not added a second time, and its repeated hello gets no answer.
    if (first == kProxyServerHello && !fromHost)
    {
        // Added before the port is worked out from the list size. With the proxy on port 50000,
        // the first host gets 50001 and the second 50002.
        m_Hosts.push_back(packet.systemAddress);
        // A relay port names the host to the proxy's clients; nothing listens on it.
        const auto relayPort = static_cast<uint16_t>(m_PortsAvailable ? GetPort() + m_Hosts.size() : 0);
        // Port 0 means that no relay port is available: it is still sent to the host but not
        // stored.
        if (relayPort != 0)
            m_RelayPorts[relayPort] = packet.systemAddress;
        BitStream answer;
        answer.Write(static_cast<uint8_t>(kProxyServerHello));
        answer.Write(kProxyVersion);
        answer.Write(relayPort);
        Reply(answer, packet.systemAddress);
        return;
    }
    if (first == kJoinRequestViaProxy)
    {
        BitStream stream(packet.data(), packet.length());
        stream.IgnoreBytes(1);
        HandleJoin(stream, packet);
        return;
    }
    // Only a listed host can send to clients this way. Other packets from a joined client go to
    // the host it joined.
    if (first == kRelayToClient && fromHost)
        PassToClient(packet);
    else if (m_ClientHosts.count(KeyOf(packet.systemAddress)) != 0)
        PassToHost(packet);
}

// Ties the client to the host it names and passes the join on to that host. A malformed request or
// an unknown host gets no answer.
void TestRelayProxy::HandleJoin(BitStream& stream, const Packet& packet)
{
    // Read to move past it; the value is not checked.
    int32_t one = 0;
    SystemAddress host;
    bool hasPassword = false;
    std::string password;
    if (!stream.Read(one) || !ReadAddress(stream, host) || !stream.Read(hasPassword))
        return;
    if (hasPassword)
    {
        uint64_t length = 0;
        // Compared with the bytes really left before the string is resized to it.
        if (!stream.Read(length) || length > stream.GetNumberOfUnreadBits() / 8)
            return;
        password.resize(static_cast<size_t>(length));
        stream.Read(password.data(), password.size());
    }
    // The host is named by its own address or by the relay port this proxy gave it.
    SystemAddress known;
    if (std::find(m_Hosts.begin(), m_Hosts.end(), host) != m_Hosts.end())
        known = host;
    else if (const auto relayed = m_RelayPorts.find(host.port);
             relayed != m_RelayPorts.end() && host.binaryAddress == GetAddress().binaryAddress)
        known = relayed->second;
    else
        return;
    // Stored before the join goes out, so the host's answer finds the client in PassToClient. A
    // client that joins again is moved to the new host.
    m_ClientHosts[KeyOf(packet.systemAddress)] = known;
    BitStream join;
    // The host gets the client's address first and then an ordinary join request, the same
    // wrapping that PassToHost uses.
    join.Write(static_cast<uint8_t>(kRelayedFromClient));
    WriteAddress(join, packet.systemAddress);
    join.Write(static_cast<uint8_t>(kJoinRequest));
    join.Write(int32_t(1));
    // Follows the password itself, so a request flagged as having one but carrying zero bytes goes
    // on as having none.
    join.Write(!password.empty());
    if (!password.empty())
    {
        join.Write(static_cast<uint64_t>(password.size()));
        join.Write(password.data(), password.size());
    }
    Reply(join, known);
}

void TestRelayProxy::PassToHost(const Packet& packet)
{
    const auto host = m_ClientHosts.find(KeyOf(packet.systemAddress));
    if (host == m_ClientHosts.end())
        return;
    // A message marked for the server loses its marker byte; other messages are passed on whole.
    size_t skip = packet.length() > 0 && packet.data()[0] == kRelayToServer ? 1 : 0;
    // Stops an empty packet (0 >= 0) and a lone marker byte (1 >= 1), which leave nothing to wrap.
    if (skip >= packet.length())
        return;
    BitStream wrapped;
    wrapped.Write(static_cast<uint8_t>(kRelayedFromClient));
    WriteAddress(wrapped, packet.systemAddress);
    wrapped.Write(packet.data() + skip, packet.length() - skip);
    Reply(wrapped, host->second);
}

void TestRelayProxy::PassToClient(const Packet& packet)
{
    BitStream stream(packet.data(), packet.length());
    stream.IgnoreBytes(1);
    SystemAddress client;
    // The header alone is not enough: at 8 bytes one byte of payload is left, at 7 there is none.
    if (!ReadAddress(stream, client) || packet.length() <= kRelayHeaderSize)
        return;
    const auto host = m_ClientHosts.find(KeyOf(client));
    // A host reaches only its own clients.
    if (host == m_ClientHosts.end() || !(host->second == packet.systemAddress))
        return;
    // The header is cut off, so the client sees the host's message as if it had come directly.
    m_Peer.Send(packet.data() + kRelayHeaderSize, packet.length() - kRelayHeaderSize, RakNet::HIGH_PRIORITY,
                RakNet::RELIABLE_ORDERED, 0, client, false);
}

// ---- TestConnectionTester
void TestConnectionTester::SetRouterType(uint8_t type)
{
    std::lock_guard lock(m_Mutex);
    m_RouterType = type;
}

void TestConnectionTester::SetReachable(bool reachable)
{
    std::lock_guard lock(m_Mutex);
    m_Reachable = reachable;
}

void TestConnectionTester::SetSilent(bool silent)
{
    std::lock_guard lock(m_Mutex);
    m_Silent = silent;
}

void TestConnectionTester::Handle(const Packet& packet)
{
    const uint8_t id = packet.length() > 0 ? packet.data()[0] : 0;
    // Tested before anything else, so a silent tester leaves every kind of request unanswered.
    if (m_Silent)
        return;
    if (id == RakNet::ID_NAT_TYPE_DETECTION_REQUEST)
    {
        BitStream answer;
        answer.Write(static_cast<uint8_t>(RakNet::ID_NAT_TYPE_DETECTION_RESULT));
        answer.Write(m_RouterType);
        Reply(answer, packet.systemAddress);
        return;
    }
    // Arrives after the connection attempt made below for a reachable host, in a later call of
    // this method.
    if (id == RakNet::ID_CONNECTION_REQUEST_ACCEPTED)
    {
        // Connected back: the host saw this tester's address; nothing more to say.
        m_Peer.CloseConnection(packet.systemAddress, true);
        return;
    }
    if (id != kTesterRequest)
        return;
    BitStream stream(packet.data(), packet.length());
    stream.IgnoreBytes(1);
    int32_t port = 0;
    // The range is checked before the cast to 16 bits, which would turn 70000 into 4464.
    if (!stream.Read(port) || port <= 0 || port > 0xFFFF)
        return;
    // A reachable host gets a connection attempt to the port it named, at the address its request
    // came from. Otherwise it is told the verdict by message.
    if (m_Reachable)
    {
        m_Peer.Connect(packet.systemAddress.ToString(false).c_str(), static_cast<uint16_t>(port), "");
        return;
    }
    BitStream verdict;
    verdict.Write(static_cast<uint8_t>(kTesterVerdict));
    Reply(verdict, packet.systemAddress);
}

// ---- TestFacilitator
void TestFacilitator::Handle(const Packet& packet)
{
    const uint8_t id = packet.length() > 0 ? packet.data()[0] : 0;
    switch (id)
    {
    case RakNet::ID_NEW_INCOMING_CONNECTION:
        // Kept by GUID, because a punch-through request names its target that way.
        m_Connected[packet.guid.g] = packet.systemAddress;
        break;
    case RakNet::ID_DISCONNECTION_NOTIFICATION:
    case RakNet::ID_CONNECTION_LOST:
        m_Connected.erase(packet.guid.g);
        break;
    case RakNet::ID_NAT_PUNCHTHROUGH_REQUEST:
    {
        BitStream stream(packet.data(), packet.length());
        stream.IgnoreBytes(1);
        uint64_t target = 0;
        if (!stream.Read(target))
            return;
        const auto found = m_Connected.find(target);
        // The answer repeats the GUID, so the asker can tell which target is missing.
        if (found == m_Connected.end())
        {
            BitStream missing;
            missing.Write(static_cast<uint8_t>(RakNet::ID_NAT_TARGET_NOT_CONNECTED));
            missing.Write(target);
            Reply(missing, packet.systemAddress);
            return;
        }
        // Builds one side's message: the other peer's GUID and address, then 1 for the peer that
        // asked and 0 for its target.
        const auto begin = [&](const SystemAddress& to, uint64_t otherGUID, const SystemAddress& other, bool asked)
        {
            BitStream go;
            go.Write(static_cast<uint8_t>(RakNet::ID_NAT_PUNCH_BEGIN));
            go.Write(otherGUID);
            WriteAddress(go, other);
            go.Write(static_cast<uint8_t>(asked ? 1 : 0));
            Reply(go, to);
        };
        // Both sides are told, each about the other, so that they can start sending towards each
        // other.
        begin(packet.systemAddress, target, found->second, true);
        begin(found->second, packet.guid.g, packet.systemAddress, false);
        break;
    }
    default:
        break;
    }
}
