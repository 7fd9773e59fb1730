/*
 * Packs bytes into a 4-byte length followed by tokens, and unpacks them again. A token is either a
 * run of literal bytes or a two-byte reference to data already produced. Compress finds references
 * through the match table, which lists the recent positions of each byte value, and it must enter
 * each input position once and in order. Decompress needs no table, and checks each token against
 * both buffers before it copies.
 */
#include "Game/ADV/File/LzCodec.h"

#include "Managed/Engine/Core/Debug.h"

#include <algorithm>
#include <cstring>

using namespace ri2var;

namespace Zurad
{
namespace
{
// A reference takes two bytes, so three is the shortest match that saves space.
constexpr int32_t kMinMatch = 3;
// The length is stored less 3 in four bits, 0 to 15, which gives 3 to 18.
constexpr int32_t kMaxMatch = 18;
constexpr int32_t kMaxLiteralRun = 128;

void EmitLiterals(std::vector<uint8_t>& out, const uint8_t* data, int32_t start, int32_t end)
{
    // The run must hold 1 to 128 bytes. Its count less one then stays below 0x80, and the clear
    // top bit marks a literal run.
    out.push_back(uint8_t(end - start - 1));
    out.insert(out.end(), data + start, data + end);
}
} // namespace

// ---- Match table ----

LzCodecMatchTable::LzCodecMatchTable() : m_Nodes(kNodeCount), m_FreeStack(kWindow), m_FreeTop(kWindow)
{
    for (int32_t i = 0; i < kWindow; ++i)
        m_FreeStack[size_t(i)] = i;
    // Nodes from kWindow up are the heads of circular lists, one per byte value. An empty list is
    // a head linked to itself, so linking and unlinking need no special case, and an index of
    // kWindow or more ends a walk.
    for (int32_t head = kWindow; head < kNodeCount; ++head)
        m_Nodes[size_t(head)] = Node{head, head, -1};
}

void LzCodecMatchTable::Add(uint8_t value, int32_t position)
{
    // Needs a free node, so at most kWindow positions may be in the table. The new one goes in
    // front, which keeps each list ordered from newest to oldest.
    int32_t n = m_FreeStack[size_t(--m_FreeTop)];
    Node& head = m_Nodes[size_t(kWindow + value)];
    Node& node = m_Nodes[size_t(n)];
    node.next = head.next;
    node.previous = kWindow + value;
    node.position = position;
    m_Nodes[size_t(head.next)].previous = n;
    head.next = n;
}

void LzCodecMatchTable::Remove(uint8_t value, int32_t position)
{
    // The node before the head is the oldest, so nothing is searched; position just confirms that
    // caller and table agree.
    int32_t t = m_Nodes[size_t(kWindow + value)].previous;
    Node& node = m_Nodes[size_t(t)];
    if (node.position != position)
        RovedEngine::Debug::LogError(Str("LZ match table out of step: the oldest position is not the one leaving"));
    m_FreeStack[size_t(m_FreeTop++)] = t;
    m_Nodes[size_t(node.previous)].next = node.next;
    m_Nodes[size_t(node.next)].previous = node.previous;
}

// ---- Compression ----

ByteArray* LzCodec::Compress(ByteArray* input)
{
    const uint8_t* d = input->Data();
    const auto n = int32_t(input->Length());
    std::vector<uint8_t> tokens;
    tokens.reserve(size_t(n) + size_t(n) / 128 + 1);
    LzCodecMatchTable table;
    auto consume = [&](int32_t p) {
        // The position leaving the window is removed first, because with a full window Add would
        // find no free node. This keeps distances at kWindow or less, which must not exceed the
        // 2048 that a reference's 11 bits can express.
        if (p >= LzCodecMatchTable::kWindow)
            table.Remove(d[p - LzCodecMatchTable::kWindow], p - LzCodecMatchTable::kWindow);
        table.Add(d[p], p);
    };

    int32_t j = 0;
    // Bytes from r up to j are literals not yet written.
    int32_t r = 0;
    while (j < n)
    {
        int32_t limit = std::min(n - j, kMaxMatch);
        int32_t bestLength = 0;
        int32_t bestPosition = 0;
        for (int32_t node = table.First(d[j]); node < LzCodecMatchTable::kWindow; node = table.NodeAt(node).next)
        {
            int32_t q = table.NodeAt(node).position;
            // The list already guarantees that the first byte matches. A match may run on past j
            // into the bytes being encoded: "aaaaaa" becomes the literal 'a' and a reference of
            // distance 1 and length 5.
            int32_t length = 1;
            if (limit >= 2)
                while (length < limit && d[q + length] == d[j + length])
                    ++length;
            // Being strict, this keeps the nearest of several equally long matches.
            if (length > bestLength)
            {
                bestLength = length;
                bestPosition = q;
            }
            if (length >= limit)
                break;
        }
        if (bestLength >= kMinMatch)
        {
            for (int32_t p = j; p < j + bestLength; ++p)
                consume(p);
            // Waiting literals come before the match in the data, so they must be written first.
            if (r < j)
                EmitLiterals(tokens, d, r, j);
            int32_t distance = j - bestPosition - 1;
            // A match 300 bytes back and 10 long stores 299 (0x12B) and 7, giving the bytes 0x97
            // and 0x2B.
            tokens.push_back(uint8_t(0x80 | ((distance >> 8) & 7) << 4 | (bestLength - kMinMatch)));
            tokens.push_back(uint8_t(distance & 0xFF));
            j += bestLength;
            r = j;
        }
        else
        {
            consume(j);
            ++j;
            if (j - r == kMaxLiteralRun)
            {
                EmitLiterals(tokens, d, r, j);
                r = j;
            }
        }
    }
    if (r < j)
        EmitLiterals(tokens, d, r, j);

    auto* result = NewArray<uint8_t>(4 + tokens.size());
    // The length is written in the machine's own byte order and read back the same way. Empty
    // input gives just these four bytes.
    std::memcpy(result->Data(), &n, 4);
    std::memcpy(result->Data() + 4, tokens.data(), tokens.size());
    return result;
}

// ---- Decompression ----

ByteArray* LzCodec::Decompress(ByteArray* input)
{
    const uint8_t* s = input->Data();
    const auto size = int64_t(input->Length());
    if (size < 4)
        Throw<System::ArgumentException>("Compressed data is shorter than its length header.");
    int32_t n = 0;
    std::memcpy(&n, s, 4);
    // The most a token stream of size - 4 bytes can produce: 18 bytes per 2-byte
    // reference. A header claiming more is corrupt, and must not size the output.
    int64_t yieldBound = (size - 4) / 2 * kMaxMatch + (size - 4) % 2;
    if (n < 0 || n > yieldBound)
        Throw<System::ArgumentException>("Compressed data claims a length its tokens cannot produce.");
    auto* result = NewArray<uint8_t>(uintptr_t(n));
    uint8_t* out = result->Data();
    int64_t o = 0;
    int64_t i = 4;
    while (i < size)
    {
        uint8_t c = s[i];
        if ((c & 0x80) != 0)
        {
            if (i + 2 > size)
                Throw<System::ArgumentOutOfRangeException>("A back reference runs past the compressed data.");
            int32_t length = (c & 0x0F) + kMinMatch;
            int64_t distance = int64_t((c >> 4) & 7) * 256 + s[i + 1] + 1;
            // The stored distance is one less than the real one, so it is at least 1 here, and
            // this test is enough to keep the source inside the output.
            if (distance > o)
                Throw<System::ArgumentOutOfRangeException>("A back reference points before the start of the data.");
            if (o + length > n)
                Throw<System::ArgumentOutOfRangeException>("Compressed data decodes past its stated length.");
            // Copied one byte at a time and forwards, because source and target may overlap: with
            // distance 1, each byte written is the source of the next. A block copy would break
            // such repeats.
            for (int32_t k = 0; k < length; ++k, ++o)
                out[o] = out[o - distance];
            i += 2;
        }
        else
        {
            int64_t count = int64_t(c) + 1;
            if (i + 1 + count > size)
                Throw<System::ArgumentOutOfRangeException>("A literal run runs past the compressed data.");
            if (o + count > n)
                Throw<System::ArgumentOutOfRangeException>("Compressed data decodes past its stated length.");
            std::memcpy(out + o, s + i + 1, size_t(count));
            o += count;
            i += 1 + count;
        }
    }
    // The checks above stop output that is too long; this one catches tokens that end too early.
    if (o != n)
        Throw<System::IO::IOException>("Compressed data decodes to fewer bytes than its stated length.");
    return result;
}

void LzCodec::Describe(ClassBuilder<LzCodec>& c)
{
    using Self = LzCodec;
    c.Name("Zurad", "LzCodec").RI2VAR_METHOD(Compress).RI2VAR_METHOD(Decompress);
}
} // namespace Zurad
