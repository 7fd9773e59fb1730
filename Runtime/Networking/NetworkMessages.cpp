/*
 * Builds and parses the small headers around network messages, the timestamp prefix and the peer
 * address, with readers that take the fields in the order the writers put them.
 */
#include "Runtime/Networking/NetworkMessages.h"

#include "External/RakNet/BitStream.h"

uint8_t GetPacketMessageID(const uint8_t* data, size_t length)
{
    if (length == 0)
        return 0;
    // At least ten bytes are needed here; a packet of exactly nine yields the timestamp id itself.
    if (data[0] == RakNet::ID_TIMESTAMP && length > kTimestampPrefixSize)
        return data[kTimestampPrefixSize];
    return data[0];
}

double ReadTimestampPrefix(RakNet::BitStream& stream)
{
    const size_t start = stream.GetReadOffset();
    uint8_t id = 0;
    uint64_t milliseconds = 0;
    if (!stream.Read(id) || id != RakNet::ID_TIMESTAMP || !stream.Read(milliseconds))
    {
        stream.SetReadOffset(start);
        return -1.0;
    }
    return static_cast<double>(milliseconds) / 1000.0;
}

void WriteTimestampPrefix(RakNet::BitStream& stream, uint64_t milliseconds)
{
    stream.Write(static_cast<uint8_t>(RakNet::ID_TIMESTAMP));
    stream.Write(milliseconds);
}

void WritePeerAddress(RakNet::BitStream& stream, const RakNet::SystemAddress& address)
{
    stream.Write(static_cast<uint32_t>(~address.binaryAddress));
    stream.Write(address.port);
}

bool ReadPeerAddress(RakNet::BitStream& stream, RakNet::SystemAddress& address)
{
    uint32_t complemented = 0;
    uint16_t port = 0;
    if (!stream.Read(complemented) || !stream.Read(port))
        return false;
    // Assigned only after both reads succeeded, so a short stream leaves the caller's address
    // untouched.
    address.binaryAddress = ~complemented;
    address.port = port;
    return true;
}
