/*
 * Moves typed values between variables and a bit stream, in the direction fixed when the packer is
 * made. In delta mode two cursors run along with the stream, one through the previous record and
 * one through the record being built, and the record decides whether a value or just an
 * "unchanged" bit is sent. Nothing in the stream names a field, so both sides must make the same
 * calls in the same order. The caller keeps the finished record and passes it in as the previous
 * state next time.
 */
#include "Runtime/Networking/NetworkStatePacker.h"

#include "External/RakNet/BitStream.h"
#include "External/RakNet/StringCompressor.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// ---- Per-kind stream forms and comparisons
bool WriteToStream(RakNet::BitStream& stream, const uint8_t& value)
{
    stream.Write(value);
    return true;
}
bool WriteToStream(RakNet::BitStream& stream, const int16_t& value)
{
    stream.Write(value);
    return true;
}
bool WriteToStream(RakNet::BitStream& stream, const int32_t& value)
{
    stream.Write(value);
    return true;
}
bool WriteToStream(RakNet::BitStream& stream, const float& value)
{
    stream.Write(value);
    return true;
}
bool WriteToStream(RakNet::BitStream& stream, const NetworkViewID& value)
{
    return value.Write(stream);
}

bool ReadFromStream(RakNet::BitStream& stream, uint8_t& value)
{
    return stream.Read(value);
}
bool ReadFromStream(RakNet::BitStream& stream, int16_t& value)
{
    return stream.Read(value);
}
bool ReadFromStream(RakNet::BitStream& stream, int32_t& value)
{
    return stream.Read(value);
}
bool ReadFromStream(RakNet::BitStream& stream, float& value)
{
    return stream.Read(value);
}
bool ReadFromStream(RakNet::BitStream& stream, NetworkViewID& value)
{
    return value.Read(stream);
}

template <typename T> bool Unchanged(const T& value, const T& previous, float)
{
    return value == previous;
}
template <> bool Unchanged<float>(const float& value, const float& previous, float maxDelta)
{
    // The limit is inclusive, and a NaN on either side compares false and so counts as changed.
    return std::fabs(value - previous) <= maxDelta;
}
} // namespace

NetworkStatePacker::NetworkStatePacker(RakNet::BitStream& stream, bool isReading)
    : m_Stream(stream), m_IsReading(isReading)
{
}

NetworkStatePacker::NetworkStatePacker(RakNet::BitStream& stream, std::vector<uint8_t>* newState,
                                       const uint8_t* previous, int32_t previousSize, bool isReading)
    : m_Stream(stream), m_Previous(previous), m_PreviousSize(previous ? previousSize : 0), m_NewState(newState),
      m_IsReading(isReading)
{
}

// ---- State records
void NetworkStatePacker::TakePrevious(void* value, size_t width)
{
    // The sum is made in 64 bits so it cannot overflow before it is compared with the size.
    const int64_t end = static_cast<int64_t>(m_PreviousPosition) + static_cast<int64_t>(width);
    // A field is taken whole or not at all; one that sticks out past the end reads as zero instead
    // of as a mix.
    if (m_PreviousPosition >= 0 && end <= m_PreviousSize)
        std::memcpy(value, m_Previous + m_PreviousPosition, width);
    else
        std::memset(value, 0, width);
    // The cursor moves on even when nothing was read, so the fields after this one read as missing
    // too.
    m_PreviousPosition = static_cast<int32_t>(end);
}

std::string NetworkStatePacker::TakePreviousText()
{
    int32_t length = 0;
    const int64_t lengthEnd = static_cast<int64_t>(m_PreviousPosition) + 4;
    if (m_PreviousPosition < 0 || lengthEnd > m_PreviousSize)
        return {};
    std::memcpy(&length, m_Previous + m_PreviousPosition, 4);
    const int64_t textEnd = lengthEnd + length;
    m_PreviousPosition = static_cast<int32_t>(lengthEnd);
    // The stored length is checked before it is used, as a negative or too long one would make the
    // string read outside the record.
    if (length < 0 || textEnd > m_PreviousSize)
    {
        // Skips the claimed text as well. In a 10-byte record with a length of 20 at position 0,
        // the cursor goes to 24, and all later fields then read as 0 or empty.
        if (length > 0 && textEnd <= INT32_MAX)
            m_PreviousPosition = static_cast<int32_t>(textEnd);
        return {};
    }
    m_PreviousPosition = static_cast<int32_t>(textEnd);
    return std::string(reinterpret_cast<const char*>(m_Previous + lengthEnd), static_cast<size_t>(length));
}

void NetworkStatePacker::GrowRecordTo(size_t end)
{
    // Grown once to the previous record's size, a record of the same shape is then
    // written without growing again. A longer tail of zeros reads as what lies past
    // a record's end does: 0 and empty texts.
    if (m_NewState->size() < end)
        m_NewState->resize(std::max(end, static_cast<size_t>(m_PreviousSize)));
}

void NetworkStatePacker::Append(const void* value, size_t width)
{
    // The write position, not the vector's size, marks the end of the data, because the vector may
    // already have been grown past it.
    GrowRecordTo(m_NewStatePosition + width);
    std::memcpy(m_NewState->data() + m_NewStatePosition, value, width);
    m_NewStatePosition += width;
}

template <typename T> T NetworkStatePacker::TakePreviousValue()
{
    T value{};
    const int64_t end = static_cast<int64_t>(m_PreviousPosition) + static_cast<int64_t>(sizeof(T));
    if (m_PreviousPosition >= 0 && end <= m_PreviousSize)
        std::memcpy(&value, m_Previous + m_PreviousPosition, sizeof(T));
    m_PreviousPosition = static_cast<int32_t>(end);
    return value;
}

template <typename T> void NetworkStatePacker::AppendValue(const T& value)
{
    GrowRecordTo(m_NewStatePosition + sizeof(T));
    std::memcpy(m_NewState->data() + m_NewStatePosition, &value, sizeof(T));
    m_NewStatePosition += sizeof(T);
}

void NetworkStatePacker::AppendText(const std::string& text)
{
    // Stored as the four-byte length that TakePreviousText expects in front of the characters.
    const int32_t length = static_cast<int32_t>(text.size());
    Append(&length, sizeof length);
    Append(text.data(), text.size());
}

// ---- The one pattern of every value kind but bool, text and bytes
template <typename T> void NetworkStatePacker::SerializeValue(T& value, float maxDelta)
{
    if (!IsDelta())
    {
        // The read stands left of the &&, so it still takes place after an earlier failure, while
        // m_Ok stays false once it is false.
        if (m_IsReading)
            m_Ok = ReadFromStream(m_Stream, value) && m_Ok;
        else if (WriteToStream(m_Stream, value))
            m_Changed = true;
        return;
    }
    // Taken before the direction is looked at, so the cursor advances alike on the writing and the
    // reading side.
    const T previous = TakePreviousValue<T>();
    if (!m_IsReading)
    {
        if (Unchanged(value, previous, maxDelta))
        {
            // The receiver keeps comparing against what it holds, so a drift below
            // the threshold never adds up to a send.
            m_Stream.Write0();
            // Stores the old value, not the current one. With maxDelta 0.01 and 1.0 stored, 1.008
            // is not sent and 1.0 is kept; a following 1.016 is then 0.016 away and is sent.
            AppendValue(previous);
            return;
        }
        m_Stream.Write1();
        if (WriteToStream(m_Stream, value))
            m_Changed = true;
        AppendValue(value);
        return;
    }
    bool sent = false;
    if (!m_Stream.Read(sent))
    {
        // Without its bit the field falls back to the previous value, so the new record still gets
        // an entry and its layout holds.
        m_Ok = false;
        value = previous;
    }
    else if (sent)
        m_Ok = ReadFromStream(m_Stream, value) && m_Ok;
    else
        value = previous;
    AppendValue(value);
}

void NetworkStatePacker::Serialize(uint8_t& value)
{
    SerializeValue(value, 0.0f);
}

void NetworkStatePacker::Serialize(int16_t& value)
{
    SerializeValue(value, 0.0f);
}

void NetworkStatePacker::Serialize(int32_t& value)
{
    SerializeValue(value, 0.0f);
}

void NetworkStatePacker::Serialize(float& value, float maxDelta)
{
    SerializeValue(value, maxDelta);
}

void NetworkStatePacker::Serialize(Vector3f& value, float maxDelta)
{
    // Each component has its own bit in delta mode, so a move along one axis costs three bits and
    // one float.
    for (int i = 0; i < 3; ++i)
        SerializeValue(value[i], maxDelta);
}

void NetworkStatePacker::Serialize(Quaternionf& value, float maxDelta)
{
    // Components are compared one by one, so a quaternion and its negation count as changed
    // although they describe the same rotation.
    for (int i = 0; i < 4; ++i)
        SerializeValue(value[i], maxDelta);
}

void NetworkStatePacker::Serialize(NetworkViewID& value)
{
    SerializeValue(value, 0.0f);
}

// ---- Bool: the bit is the value in both forms
void NetworkStatePacker::Serialize(bool& value)
{
    uint8_t previous = 0;
    // There is no "unchanged" bit for a bool, as it would cost as much as the value; the previous
    // value only serves to find out whether it changed.
    if (IsDelta())
        TakePrevious(&previous, 1);
    if (m_IsReading)
    {
        bool bit = false;
        if (m_Stream.Read(bit))
            value = bit;
        else
            m_Ok = false;
    }
    else
        m_Stream.Write(value);
    const uint8_t current = value ? 1 : 0;
    if (!IsDelta())
    {
        m_Changed = m_Changed || !m_IsReading;
        return;
    }
    // The bit is in the stream either way; this flag is what lets a caller see that the message is
    // worth sending.
    if (!m_IsReading && current != previous)
        m_Changed = true;
    Append(&current, 1);
}

// ---- Text
void NetworkStatePacker::Serialize(std::string& value)
{
    if (!IsDelta())
    {
        if (m_IsReading)
        {
            if (!RakNet::StringCompressor::DecodeString(value, m_Stream))
                value.clear();
            return;
        }
        RakNet::StringCompressor::EncodeString(value, m_Stream);
        m_Changed = true;
        return;
    }
    const std::string previous = TakePreviousText();
    if (!m_IsReading)
    {
        if (value == previous)
            m_Stream.Write0();
        else
        {
            m_Stream.Write1();
            RakNet::StringCompressor::EncodeString(value, m_Stream);
            m_Changed = true;
        }
        AppendText(value);
        return;
    }
    bool sent = false;
    std::string decoded;
    // Decoded into a local first, so the value becomes either the whole new text or the previous
    // one.
    if (m_Stream.Read(sent) && sent && RakNet::StringCompressor::DecodeString(decoded, m_Stream))
        value = decoded;
    else
        value = previous;
    AppendText(value);
}

// ---- Raw bytes (plain packers)
void NetworkStatePacker::Serialize(uint8_t* bytes, size_t length)
{
    // The length is not part of the stream and the bytes enter no record, so both sides must
    // already agree on the count.
    if (m_IsReading)
    {
        if (!m_Stream.Read(bytes, length))
            m_Ok = false;
        return;
    }
    m_Stream.Write(bytes, length);
    m_Changed = true;
}
