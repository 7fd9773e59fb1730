#pragma once

#include "Runtime/Networking/NetworkViewID.h"

#include <cstdint>
#include <string>
#include <vector>

namespace RakNet
{
class BitStream;
}
struct Quaternionf;
struct Vector3f;

// Reads or writes typed values in a bit stream with one call per value, so one
// serialisation routine runs unchanged on the sending and on the receiving side.
// A delta packer compares each value with the same field of the previous state and
// sends one "unchanged" bit instead of the value when it did not change, while it
// builds the new state record for next time. State records hold each value in call
// order in native byte order: bool and unsigned char 1 byte, short 2, int and float 4,
// view ID 12, text an int32 length and its bytes. A new record is grown to the
// previous one's size at once, so it may end in zeros, which read as what lies past
// a record's end does (0, empty texts).
class NetworkStatePacker
{
public:
    // Without previous state and without a new record.
    NetworkStatePacker(RakNet::BitStream& stream, bool isReading);
    // Delta: previous may be null (every previous value counts as 0 or empty).
    NetworkStatePacker(RakNet::BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* previous,
                       int32_t previousSize, bool isReading);

    void Serialize(bool& value);
    void Serialize(uint8_t& value);
    void Serialize(int16_t& value);
    void Serialize(int32_t& value);
    void Serialize(float& value, float maxDelta);
    void Serialize(Vector3f& value, float maxDelta);
    void Serialize(Quaternionf& value, float maxDelta);
    void Serialize(NetworkViewID& value);
    void Serialize(std::string& value);
    // Plain packers only: the bytes as they are, length known to both sides.
    void Serialize(uint8_t* bytes, size_t length);

    bool IsReading() const { return m_IsReading; }
    bool IsWriting() const { return !m_IsReading; }
    // False once a read found the stream exhausted or a value undecodable.
    bool IsOk() const { return m_Ok; }
    // True once a value was sent in full.
    bool HasChanged() const { return m_Changed; }

private:
    bool IsDelta() const { return m_NewState != nullptr; }
    template <typename T> void SerializeValue(T& value, float maxDelta);
    void TakePrevious(void* value, size_t width);
    // The fixed-width forms of TakePrevious and Append, which the compiler sees through.
    template <typename T> T TakePreviousValue();
    template <typename T> void AppendValue(const T& value);
    std::string TakePreviousText();
    void GrowRecordTo(size_t end);
    void Append(const void* value, size_t width);
    void AppendText(const std::string& text);

    RakNet::BitStream& m_Stream;
    const uint8_t* m_Previous = nullptr;
    int32_t m_PreviousSize = 0;
    int32_t m_PreviousPosition = 0;
    std::vector<uint8_t>* m_NewState = nullptr;
    size_t m_NewStatePosition = 0;
    bool m_Changed = false;
    bool m_IsReading;
    bool m_Ok = true;
};
