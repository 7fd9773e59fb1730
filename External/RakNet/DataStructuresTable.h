#pragma once

// The table the master server keeps of its hosts and sends back for a query: named,
// typed columns and rows of cells, each row with the identifier the server gave it.
//
// Its serialised form (the query reply after its id 78), every field starting on a
// byte, numbers most-significant byte first:
//   u32 column count C; C x (name as StringCompressor text, u8 type: 0 numeric,
//   1 text, 2 binary);
//   u32 row count R; R x (u32 row identifier, C x cell);
//   cell: u8 1 when set, 0 when empty; a set numeric cell then holds a 64-bit float,
//   a text cell a StringCompressor text, a binary cell a u32 length and the bytes.
// A reader takes counts only as far as the bytes present can hold them.

#include <cstdint>
#include <string>
#include <vector>

namespace RakNet
{
class BitStream;
}

namespace DataStructures
{
class Table
{
public:
    enum ColumnType : uint8_t
    {
        NUMERIC = 0,
        STRING = 1,
        BINARY = 2,
    };

    struct Cell
    {
        bool isEmpty = true;
        double i = 0;
        // The text, or the bytes of a binary cell.
        std::string c;

        void Set(double value);
        void Set(const std::string& text);
        void Clear();
        bool operator==(const Cell&) const = default;
    };

    struct Column
    {
        std::string name;
        ColumnType type;
    };

    struct Row
    {
        uint32_t id = 0;
        std::vector<Cell> cells;
    };

    // The column's index, or -1.
    int AddColumn(const std::string& name, ColumnType type);
    int ColumnIndex(const std::string& name) const;
    const std::vector<Column>& GetColumns() const { return m_Columns; }
    // A new row with every cell empty.
    Row& AddRow(uint32_t id);
    Row* FindRow(uint32_t id);
    bool RemoveRow(uint32_t id);
    const std::vector<Row>& GetRows() const { return m_Rows; }
    void Clear();

    void Serialize(RakNet::BitStream& stream) const;
    // False (the table cleared) when the stream does not hold a whole table.
    bool Deserialize(RakNet::BitStream& stream);

private:
    std::vector<Column> m_Columns;
    std::vector<Row> m_Rows;
};

// One cell of a row update: the column by name, its type and value.
struct CellUpdate
{
    std::string columnName;
    Table::ColumnType columnType = Table::NUMERIC;
    Table::Cell cell;
};

// Reads and writes one cell's value (not its set flag) as the table's form does.
void WriteCellValue(RakNet::BitStream& stream, Table::ColumnType type, const Table::Cell& cell);
bool ReadCellValue(RakNet::BitStream& stream, Table::ColumnType type, Table::Cell& cell);
} // namespace DataStructures
