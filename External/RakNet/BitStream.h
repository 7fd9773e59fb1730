#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace RakNet
{
// A growable stream of bits with separate write and read positions. Bits are packed
// most-significant first within each byte. Multi-byte numbers travel most-significant
// byte first: the platform is little-endian, so their bytes are reversed on write and
// on read. Every read checks the bits left and answers false, leaving the destination
// untouched, when the stream is too short.
class BitStream
{
public:
    BitStream() = default;
    // Reads a copy of the given bytes (a received packet).
    BitStream(const uint8_t* data, size_t byteCount);
    // Reads a copy of the first bitCount bits of the data.
    static BitStream FromBits(const uint8_t* data, size_t bitCount);

    // ---- Writing
    void Write0();
    void Write1();
    void Write(bool value) { value ? Write1() : Write0(); }
    void Write(uint8_t value) { WriteBits(&value, 8, true); }
    void Write(int8_t value) { Write(static_cast<uint8_t>(value)); }
    void Write(uint16_t value) { WriteReversed(&value, sizeof value); }
    void Write(int16_t value) { WriteReversed(&value, sizeof value); }
    void Write(uint32_t value) { WriteReversed(&value, sizeof value); }
    void Write(int32_t value) { WriteReversed(&value, sizeof value); }
    void Write(uint64_t value) { WriteReversed(&value, sizeof value); }
    void Write(int64_t value) { WriteReversed(&value, sizeof value); }
    void Write(float value) { WriteReversed(&value, sizeof value); }
    void Write(double value) { WriteReversed(&value, sizeof value); }
    // Raw bytes; bit by bit when the write position is not on a byte boundary.
    void Write(const void* data, size_t byteCount);
    // Writes the first bitCount bits of input. Right-aligned: a final partial byte
    // contributes its low bits; else its high bits.
    void WriteBits(const uint8_t* input, size_t bitCount, bool rightAligned = true);
    // The unread bits of another stream.
    void Write(BitStream& other);

    // ---- Reading
    bool Read(bool& value);
    bool Read(uint8_t& value) { return ReadBits(&value, 8, true); }
    bool Read(int8_t& value) { return ReadBits(reinterpret_cast<uint8_t*>(&value), 8, true); }
    bool Read(uint16_t& value) { return ReadReversed(&value, sizeof value); }
    bool Read(int16_t& value) { return ReadReversed(&value, sizeof value); }
    bool Read(uint32_t& value) { return ReadReversed(&value, sizeof value); }
    bool Read(int32_t& value) { return ReadReversed(&value, sizeof value); }
    bool Read(uint64_t& value) { return ReadReversed(&value, sizeof value); }
    bool Read(int64_t& value) { return ReadReversed(&value, sizeof value); }
    bool Read(float& value) { return ReadReversed(&value, sizeof value); }
    bool Read(double& value) { return ReadReversed(&value, sizeof value); }
    bool Read(void* data, size_t byteCount);
    // Reads bitCount bits into output (zeroed first); right-aligned as WriteBits.
    bool ReadBits(uint8_t* output, size_t bitCount, bool rightAligned = true);

    // ---- Positions
    size_t GetNumberOfBitsUsed() const { return m_BitsUsed; }
    size_t GetNumberOfBytesUsed() const { return (m_BitsUsed + 7) / 8; }
    size_t GetReadOffset() const { return m_ReadOffset; }
    void SetReadOffset(size_t bitOffset) { m_ReadOffset = bitOffset < m_BitsUsed ? bitOffset : m_BitsUsed; }
    size_t GetNumberOfUnreadBits() const { return m_BitsUsed - m_ReadOffset; }
    void IgnoreBits(size_t bitCount);
    void IgnoreBytes(size_t byteCount) { IgnoreBits(byteCount * 8); }
    void ResetReadPointer() { m_ReadOffset = 0; }
    void Reset();
    // The stream's bytes; the last byte's unused low bits are 0.
    const uint8_t* GetData() const { return m_Data.data(); }
    // Multi-byte values are always reversed on this platform.
    static bool IsNetworkOrder() { return false; }

private:
    void WriteReversed(const void* value, size_t size);
    bool ReadReversed(void* value, size_t size);
    void WriteBit(bool bit);
    bool ReadBit();

    std::vector<uint8_t> m_Data;
    size_t m_BitsUsed = 0;
    size_t m_ReadOffset = 0;
};
} // namespace RakNet
