/*
 * Packs values into a byte vector bit by bit and takes them out again in the same order. Writes go
 * in at m_BitsUsed and reads come from m_ReadOffset, so one stream can be filled and drained
 * independently. Whole bytes on a byte boundary are copied in bulk; anything else passes through
 * WriteBit or ReadBit. Between calls the vector holds just enough bytes for m_BitsUsed, with the
 * spare low bits of the last byte at 0.
 */
#include "External/RakNet/BitStream.h"

#include <cstring>

namespace RakNet
{
BitStream::BitStream(const uint8_t* data, size_t byteCount) : m_Data(data, data + byteCount), m_BitsUsed(byteCount * 8)
{
}

BitStream BitStream::FromBits(const uint8_t* data, size_t bitCount)
{
    BitStream stream(data, (bitCount + 7) / 8);
    stream.m_BitsUsed = bitCount;
    // Clears the bits past the end, because WriteBit only ORs ones in and a stale 1 would survive
    // a later 0. With 11 bits, 0xFF00 >> 3 gives the mask 0xE0, which keeps the top three bits of
    // the second byte.
    if (bitCount % 8 != 0)
        stream.m_Data.back() &= static_cast<uint8_t>(0xFF00u >> (bitCount % 8));
    return stream;
}

// ---- Bits
void BitStream::WriteBit(bool bit)
{
    const size_t byteIndex = m_BitsUsed / 8;
    if (byteIndex == m_Data.size())
        m_Data.push_back(0);
    if (bit)
        m_Data[byteIndex] |= static_cast<uint8_t>(0x80u >> (m_BitsUsed % 8));
    ++m_BitsUsed;
}

bool BitStream::ReadBit()
{
    // There is no bounds check here: callers compare against GetNumberOfUnreadBits first.
    const bool bit = (m_Data[m_ReadOffset / 8] & (0x80u >> (m_ReadOffset % 8))) != 0;
    ++m_ReadOffset;
    return bit;
}

void BitStream::Write0()
{
    WriteBit(false);
}

void BitStream::Write1()
{
    WriteBit(true);
}

void BitStream::WriteBits(const uint8_t* input, size_t bitCount, bool rightAligned)
{
    // On a byte boundary the vector ends exactly at the write position, so appending puts the
    // bytes in the right place.
    if (m_BitsUsed % 8 == 0 && bitCount % 8 == 0)
    {
        m_Data.insert(m_Data.end(), input, input + bitCount / 8);
        m_BitsUsed += bitCount;
        return;
    }
    for (size_t i = 0; i < bitCount; ++i)
    {
        const size_t byteIndex = i / 8;
        const size_t bitsInThisByte = (byteIndex == bitCount / 8) ? bitCount % 8 : 8;
        // A right-aligned partial byte keeps its bits at the low end.
        const size_t shift = (rightAligned ? bitsInThisByte : 8) - 1 - i % 8;
        WriteBit(((input[byteIndex] >> shift) & 1u) != 0);
    }
}

bool BitStream::ReadBits(uint8_t* output, size_t bitCount, bool rightAligned)
{
    // Checked before output is touched, so a short stream changes neither the destination nor the
    // read offset.
    if (bitCount > GetNumberOfUnreadBits())
        return false;
    if (bitCount == 0)
        return true;
    if (m_ReadOffset % 8 == 0 && bitCount % 8 == 0)
    {
        std::memcpy(output, m_Data.data() + m_ReadOffset / 8, bitCount / 8);
        m_ReadOffset += bitCount;
        return true;
    }
    // The loop below only sets ones, so the zeros must already be there.
    std::memset(output, 0, (bitCount + 7) / 8);
    for (size_t i = 0; i < bitCount; ++i)
    {
        const size_t byteIndex = i / 8;
        const size_t bitsInThisByte = (byteIndex == bitCount / 8) ? bitCount % 8 : 8;
        const size_t shift = (rightAligned ? bitsInThisByte : 8) - 1 - i % 8;
        if (ReadBit())
            output[byteIndex] |= static_cast<uint8_t>(1u << shift);
    }
    return true;
}

bool BitStream::Read(bool& value)
{
    if (GetNumberOfUnreadBits() < 1)
        return false;
    value = ReadBit();
    return true;
}

// ---- Bytes and numbers
void BitStream::Write(const void* data, size_t byteCount)
{
    WriteBits(static_cast<const uint8_t*>(data), byteCount * 8, true);
}

bool BitStream::Read(void* data, size_t byteCount)
{
    if (byteCount * 8 > GetNumberOfUnreadBits())
        return false;
    if (m_ReadOffset % 8 == 0)
    {
        if (byteCount != 0)
            std::memcpy(data, m_Data.data() + m_ReadOffset / 8, byteCount);
        m_ReadOffset += byteCount * 8;
        return true;
    }
    return ReadBits(static_cast<uint8_t*>(data), byteCount * 8, true);
}

void BitStream::WriteReversed(const void* value, size_t size)
{
    // Holds the widest number, 8 bytes; size must not exceed that. The uint16_t 0x1234 lies in
    // memory as 34 12 and is sent as 12 34.
    uint8_t reversed[8];
    const auto* bytes = static_cast<const uint8_t*>(value);
    for (size_t i = 0; i < size; ++i)
        reversed[i] = bytes[size - 1 - i];
    Write(reversed, size);
}

bool BitStream::ReadReversed(void* value, size_t size)
{
    uint8_t reversed[8];
    if (!Read(reversed, size))
        return false;
    auto* bytes = static_cast<uint8_t*>(value);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = reversed[size - 1 - i];
    return true;
}

void BitStream::Write(BitStream& other)
{
    // This consumes the other stream: its read offset ends at its last bit.
    while (other.GetNumberOfUnreadBits() > 0)
        WriteBit(other.ReadBit());
}

// ---- Positions
void BitStream::IgnoreBits(size_t bitCount)
{
    // Skipping too far stops at the end. Comparing with the unread count avoids a sum that could
    // wrap.
    m_ReadOffset = bitCount > GetNumberOfUnreadBits() ? m_BitsUsed : m_ReadOffset + bitCount;
}

void BitStream::Reset()
{
    m_Data.clear();
    m_BitsUsed = 0;
    m_ReadOffset = 0;
}
} // namespace RakNet
