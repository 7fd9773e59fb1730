/*
 * Packs a view ID into 16 or 32 bits and unpacks it again, so that a message need not carry all
 * twelve bytes held in memory. The leading bits tell the length and the kind, and both directions
 * must agree on their order and on the width of the fields after them. Writing picks the shortest
 * form whose fields can hold the values.
 */
#include "Runtime/Networking/NetworkViewID.h"

#include "External/RakNet/BitStream.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// Each limit is the largest value its field can hold: 10 bits give 1023, 4 give 15, 14 give 16383,
// 15 give 32767 and 29 give 536870911. A changed width needs a new limit here and the same width
// in Write and Read.
constexpr uint32_t kShortSceneMaxID = 1023;
constexpr uint32_t kShortSceneMaxPrefix = 15;
constexpr uint32_t kLongSceneMaxID = 16383;
constexpr uint32_t kLongSceneMaxPrefix = 32767;
constexpr uint32_t kShortAllocatedMaxID = 16383;
constexpr uint32_t kLongAllocatedMaxID = 536870911;

// A field of n bits goes over its little-endian bytes, right-aligned.
void WriteField(RakNet::BitStream& stream, uint32_t value, size_t bitCount)
{
    stream.WriteBits(reinterpret_cast<const uint8_t*>(&value), bitCount, true);
}

uint32_t ReadField(RakNet::BitStream& stream, size_t bitCount)
{
    // Fewer than 32 bits are read, so the bytes they do not reach must already be zero.
    uint32_t value = 0;
    stream.ReadBits(reinterpret_cast<uint8_t*>(&value), bitCount, true);
    return value;
}
} // namespace

std::string NetworkViewID::ToString() const
{
    if (kind == kScene)
        return Format("SceneID: %u Level Prefix: %u", id, levelPrefix);
    return Format("AllocatedID: %u", id);
}

bool NetworkViewID::IsWritable() const
{
    if (kind == kScene)
        return id <= kLongSceneMaxID && levelPrefix <= kLongSceneMaxPrefix;
    return id <= kLongAllocatedMaxID;
}

bool NetworkViewID::Write(RakNet::BitStream& stream) const
{
    ROVED_CHECK(IsWritable(), false, "The view ID '%s' is too large to be sent", ToString().c_str());
    if (kind == kScene && id <= kShortSceneMaxID && levelPrefix <= kShortSceneMaxPrefix)
    {
        // Scene ID 5 with prefix 2 becomes 0, 0, 0010, 0000000101. A prefix of 16 or an ID of 1024
        // no longer fits and takes the 32-bit form.
        stream.Write0();
        stream.Write0();
        WriteField(stream, levelPrefix, 4);
        WriteField(stream, id, 10);
    }
    else if (kind == kScene)
    {
        stream.Write1();
        stream.Write0();
        stream.Write0();
        WriteField(stream, levelPrefix, 15);
        WriteField(stream, id, 14);
    }
    else if (id <= kShortAllocatedMaxID)
    {
        stream.Write0();
        stream.Write1();
        WriteField(stream, id, 14);
    }
    else
    {
        stream.Write1();
        stream.Write0();
        stream.Write1();
        WriteField(stream, id, 29);
    }
    return true;
}

bool NetworkViewID::Read(RakNet::BitStream& stream)
{
    *this = NetworkViewID();
    if (stream.GetNumberOfUnreadBits() < 16)
        return false;
    bool longForm = false;
    stream.Read(longForm);
    if (longForm)
    {
        bool wide = false;
        stream.Read(wide);
        if (wide)
        {
            if (stream.GetNumberOfUnreadBits() < 62)
                return false;
            stream.IgnoreBits(62);
            return true;
        }
        // Two flags are consumed by now; the kind flag and 29 bits of fields make up the other 30.
        if (stream.GetNumberOfUnreadBits() < 30)
            return false;
    }
    bool allocated = false;
    stream.Read(allocated);
    kind = allocated ? kAllocated : kScene;
    if (allocated)
        id = ReadField(stream, longForm ? 29 : 14);
    else
    {
        levelPrefix = ReadField(stream, longForm ? 15 : 4);
        id = ReadField(stream, longForm ? 14 : 10);
    }
    return true;
}
