/*
 * Keeps a table in memory and converts it to and from its serialised form. Cells are matched to
 * columns by position alone, so AddColumn, AddRow and Deserialize give each row one cell per
 * column, and Serialize relies on that when it indexes cells by column. Deserialize replaces the
 * whole content and bounds each count by the bits left before it allocates. WriteCellValue and
 * ReadCellValue must stay mirror images, as the column type alone tells how a value is laid out.
 */
#include "External/RakNet/DataStructuresTable.h"

#include "External/RakNet/BitStream.h"
#include "External/RakNet/StringCompressor.h"

#include <algorithm>

namespace DataStructures
{
namespace
{
// The least a column and a cell take on the wire, to bound counts by the bytes present.
constexpr size_t kMinimumColumnBits = (4 + 1) * 8;
// An empty cell is just its flag byte.
constexpr size_t kMinimumCellBits = 8;
constexpr size_t kMinimumRowHeaderBits = 4 * 8;
} // namespace

void Table::Cell::Set(double value)
{
    isEmpty = false;
    i = value;
    // Equality compares all the fields, so text left behind would make two cells with the same
    // number differ.
    c.clear();
}

void Table::Cell::Set(const std::string& text)
{
    isEmpty = false;
    i = 0;
    c = text;
}

void Table::Cell::Clear()
{
    *this = Cell();
}

int Table::AddColumn(const std::string& name, ColumnType type)
{
    // Names are unique: a duplicate returns -1 and changes nothing.
    if (ColumnIndex(name) >= 0)
        return -1;
    m_Columns.push_back(Column{name, type});
    // Existing rows gain an empty cell to stay in step with the columns.
    for (Row& row : m_Rows)
        row.cells.emplace_back();
    return static_cast<int>(m_Columns.size() - 1);
}

int Table::ColumnIndex(const std::string& name) const
{
    for (size_t i = 0; i < m_Columns.size(); ++i)
        if (m_Columns[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// The identifier is not checked for duplicates; FindRow and RemoveRow act on the first match. The
// reference holds only until rows are next added or removed.
Table::Row& Table::AddRow(uint32_t id)
{
    m_Rows.push_back(Row{id, std::vector<Cell>(m_Columns.size())});
    return m_Rows.back();
}

Table::Row* Table::FindRow(uint32_t id)
{
    const auto found = std::find_if(m_Rows.begin(), m_Rows.end(), [&](const Row& row) { return row.id == id; });
    return found != m_Rows.end() ? &*found : nullptr;
}

bool Table::RemoveRow(uint32_t id)
{
    const auto found = std::find_if(m_Rows.begin(), m_Rows.end(), [&](const Row& row) { return row.id == id; });
    if (found == m_Rows.end())
        return false;
    m_Rows.erase(found);
    return true;
}

void Table::Clear()
{
    m_Columns.clear();
    m_Rows.clear();
}

// ---- The serialised form
void WriteCellValue(RakNet::BitStream& stream, Table::ColumnType type, const Table::Cell& cell)
{
    switch (type)
    {
    case Table::NUMERIC:
        stream.Write(cell.i);
        break;
    case Table::STRING:
        RakNet::StringCompressor::EncodeString(cell.c, stream);
        break;
    default:
        stream.Write(static_cast<uint32_t>(cell.c.size()));
        stream.Write(cell.c.data(), cell.c.size());
        break;
    }
}

// The cell is marked as set before its value is read, so after a false result its content must be
// discarded, as Deserialize does.
bool ReadCellValue(RakNet::BitStream& stream, Table::ColumnType type, Table::Cell& cell)
{
    cell.isEmpty = false;
    switch (type)
    {
    case Table::NUMERIC:
        return stream.Read(cell.i);
    case Table::STRING:
        return RakNet::StringCompressor::DecodeString(cell.c, stream);
    case Table::BINARY:
    {
        uint32_t length = 0;
        // The length is tested before the resize, so a short stream cannot demand a huge
        // allocation. Widening comes first: in 32 bits, 0x20000000 * 8 would wrap to 0 and pass.
        if (!stream.Read(length) || static_cast<size_t>(length) * 8 > stream.GetNumberOfUnreadBits())
            return false;
        cell.c.resize(length);
        return stream.Read(cell.c.data(), length);
    }
    default:
        return false;
    }
}

void Table::Serialize(RakNet::BitStream& stream) const
{
    stream.Write(static_cast<uint32_t>(m_Columns.size()));
    for (const Column& column : m_Columns)
    {
        RakNet::StringCompressor::EncodeString(column.name, stream);
        stream.Write(static_cast<uint8_t>(column.type));
    }
    stream.Write(static_cast<uint32_t>(m_Rows.size()));
    for (const Row& row : m_Rows)
    {
        stream.Write(row.id);
        for (size_t i = 0; i < m_Columns.size(); ++i)
        {
            const Cell& cell = row.cells[i];
            stream.Write(static_cast<uint8_t>(cell.isEmpty ? 0 : 1));
            if (!cell.isEmpty)
                WriteCellValue(stream, m_Columns[i].type, cell);
        }
    }
}

bool Table::Deserialize(RakNet::BitStream& stream)
{
    Clear();
    uint32_t columnCount = 0;
    // Dividing the bits left avoids overflow in a product: 100 unread bits allow at most 100 / 40
    // = 2 columns.
    if (!stream.Read(columnCount) || columnCount > stream.GetNumberOfUnreadBits() / kMinimumColumnBits)
        return false;
    for (uint32_t i = 0; i < columnCount; ++i)
    {
        Column column;
        uint8_t type = 0;
        // The range check must precede the cast below, since the stored type later selects how
        // each cell is read.
        if (!RakNet::StringCompressor::DecodeString(column.name, stream) || !stream.Read(type) || type > BINARY)
        {
            Clear();
            return false;
        }
        column.type = static_cast<ColumnType>(type);
        m_Columns.push_back(std::move(column));
    }
    uint32_t rowCount = 0;
    // Three columns give 32 + 3 * 8 = 56 bits a row. The row header keeps this above zero even
    // without columns, so the division below is valid.
    const size_t rowBits = kMinimumRowHeaderBits + columnCount * kMinimumCellBits;
    if (!stream.Read(rowCount) || rowCount > stream.GetNumberOfUnreadBits() / rowBits)
    {
        Clear();
        return false;
    }
    for (uint32_t r = 0; r < rowCount; ++r)
    {
        Row row;
        bool ok = stream.Read(row.id);
        row.cells.resize(columnCount);
        for (uint32_t i = 0; ok && i < columnCount; ++i)
        {
            uint8_t set = 0;
            // Any nonzero flag counts as set. The first failure stops the loop through ok, and the
            // partly read row is never added.
            ok = stream.Read(set) && (set == 0 || ReadCellValue(stream, m_Columns[i].type, row.cells[i]));
        }
        if (!ok)
        {
            Clear();
            return false;
        }
        m_Rows.push_back(std::move(row));
    }
    return true;
}
} // namespace DataStructures
