#pragma once

// The client of the master server's table database: adds or updates a row, removes
// one, and asks for a whole table. It only sends; the server's answers (the query
// reply 78 with the table, 79 unknown table, 80 wrong password) reach the
// application as packets.
//
// The requests, every field starting on a byte, numbers most-significant byte first,
// texts as StringCompressor texts:
//   75 query:  3 version bytes, table name, password, u8 0 (no column subset),
//              u8 0 (no filter), u8 0 (no row identifiers);
//   76 update: 3 version bytes, table name, password, u8 update mode, u8 1 when a
//              row identifier follows, [u32 row identifier], u8 cell count N,
//              N x (column name, u8 column type, the cell's value as in the table's
//              form, DataStructuresTable.h);
//   77 remove: 3 version bytes, table name, password, u32 row identifier.

#include "External/RakNet/DataStructuresTable.h"
#include "External/RakNet/RakPeer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace RakNet
{
enum RowUpdateMode : uint8_t
{
    // Only an existing row of the identifier changes.
    RUM_UPDATE_EXISTING_ROW = 0,
    // The row of the identifier, or a new one when it does not exist.
    RUM_UPDATE_OR_ADD_ROW = 1,
    RUM_ADD_NEW_ROW = 2,
};

class LightweightDatabaseClient : public PluginInterface
{
public:
    using VersionBytes = std::array<uint8_t, 3>;

    // Bytes sent ahead of each table name, so a server can refuse clients it does not speak with.
    void SetVersionBytes(const VersionBytes& bytes) { m_Version = bytes; }
    const VersionBytes& GetVersionBytes() const { return m_Version; }

    bool QueryTable(const std::string& table, const std::string& password, const SystemAddress& server);
    bool UpdateRow(const std::string& table, const std::string& password, RowUpdateMode mode, bool hasRowID,
                   uint32_t rowID, const std::vector<DataStructures::CellUpdate>& cells, const SystemAddress& server);
    bool RemoveRow(const std::string& table, const std::string& password, uint32_t rowID, const SystemAddress& server);

private:
    void WriteHeader(BitStream& stream, uint8_t id, const std::string& table, const std::string& password) const;
    bool SendToServer(const BitStream& stream, const SystemAddress& server);

    VersionBytes m_Version{0, 0, 0};
};
} // namespace RakNet
