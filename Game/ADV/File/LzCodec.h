#pragma once

// The framework's LZ codec: an int32 uncompressed length N, then tokens up to the
// end of the array. A control byte c below 0x80 is followed by c + 1 literal
// bytes; one at or above 0x80 and a second byte e are a back reference of length
// (c & 0x0F) + 3 at distance ((c >> 4) & 7) * 256 + e + 1 (1 to 2,048).

#include "Game/ADV/File/BinaryUtil.h"

#include <cstdint>
#include <vector>

namespace Zurad
{
// Recent positions of each byte value within the window, newest first: nodes 0 to
// 2,047 carry positions, node 2,048 + v heads the circular list of value v.
class LzCodecMatchTable
{
public:
    static constexpr int32_t kWindow = 2048;
    static constexpr int32_t kNodeCount = kWindow + 256;

    struct Node
    {
        int32_t next;
        int32_t previous;
        int32_t position;
    };

    LzCodecMatchTable();
    // The newest node of the value's list, or the head itself (>= kWindow) when empty.
    int32_t First(uint8_t value) const { return m_Nodes[size_t(kWindow + value)].next; }
    const Node& NodeAt(int32_t index) const { return m_Nodes[size_t(index)]; }
    void Add(uint8_t value, int32_t position);
    // Removes the value's oldest node, which must carry the position.
    void Remove(uint8_t value, int32_t position);

private:
    std::vector<Node> m_Nodes;
    std::vector<int32_t> m_FreeStack;
    int32_t m_FreeTop;
};

struct LzCodec : System::Object
{
    static ByteArray* Compress(ByteArray* data);
    // Raises ArgumentException for a header shorter than 4 bytes or a length the
    // input cannot yield, ArgumentOutOfRangeException for a token that reads past
    // the input, refers before the output or writes past N, and IOException when
    // the stream decodes to fewer than N bytes.
    static ByteArray* Decompress(ByteArray* data);
    static void Describe(ri2var::ClassBuilder<LzCodec>& c);
};
} // namespace Zurad
