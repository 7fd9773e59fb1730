/*
 * Builds each database request in a local BitStream and sends it to the given server. Every
 * request starts with WriteHeader, adds its own fields and leaves through SendToServer, whose
 * result is returned. Only the version bytes persist between calls.
 */
#include "External/RakNet/LightweightDatabaseClient.h"

#include "External/RakNet/StringCompressor.h"

namespace RakNet
{
// The field order here is the wire order shared by all three requests.
void LightweightDatabaseClient::WriteHeader(BitStream& stream, uint8_t id, const std::string& table,
                                            const std::string& password) const
{
    stream.Write(id);
    stream.Write(m_Version.data(), m_Version.size());
    StringCompressor::EncodeString(table, stream);
    StringCompressor::EncodeString(password, stream);
}

bool LightweightDatabaseClient::SendToServer(const BitStream& stream, const SystemAddress& server)
{
    // Without a peer nothing is sent. All requests share ordering channel 0, so an update and a
    // later removal arrive in the order they were sent.
    return m_Peer != nullptr && m_Peer->Send(stream, HIGH_PRIORITY, RELIABLE_ORDERED, 0, server, false);
}

bool LightweightDatabaseClient::QueryTable(const std::string& table, const std::string& password,
                                           const SystemAddress& server)
{
    BitStream stream;
    WriteHeader(stream, ID_DATABASE_QUERY_REQUEST, table, password);
    // The casts matter: a plain 0 is an int and would be written as four bytes.
    stream.Write(uint8_t(0));
    stream.Write(uint8_t(0));
    stream.Write(uint8_t(0));
    return SendToServer(stream, server);
}

bool LightweightDatabaseClient::UpdateRow(const std::string& table, const std::string& password, RowUpdateMode mode,
                                          bool hasRowID, uint32_t rowID,
                                          const std::vector<DataStructures::CellUpdate>& cells,
                                          const SystemAddress& server)
{
    BitStream stream;
    WriteHeader(stream, ID_DATABASE_UPDATE_ROW, table, password);
    stream.Write(static_cast<uint8_t>(mode));
    stream.Write(static_cast<uint8_t>(hasRowID ? 1 : 0));
    if (hasRowID)
        stream.Write(rowID);
    // The count travels in one byte, so at most the first 255 cells are sent. Uncapped, 300 would
    // be cast to 44.
    const uint8_t count = static_cast<uint8_t>(cells.size() < 255 ? cells.size() : 255);
    stream.Write(count);
    for (uint8_t i = 0; i < count; ++i)
    {
        StringCompressor::EncodeString(cells[i].columnName, stream);
        // The type goes ahead of the value because the value's layout depends on it.
        stream.Write(static_cast<uint8_t>(cells[i].columnType));
        DataStructures::WriteCellValue(stream, cells[i].columnType, cells[i].cell);
    }
    return SendToServer(stream, server);
}

bool LightweightDatabaseClient::RemoveRow(const std::string& table, const std::string& password, uint32_t rowID,
                                          const SystemAddress& server)
{
    BitStream stream;
    WriteHeader(stream, ID_DATABASE_REMOVE_ROW, table, password);
    // Unlike in an update, the identifier is always present and has no flag before it.
    stream.Write(rowID);
    return SendToServer(stream, server);
}
} // namespace RakNet
