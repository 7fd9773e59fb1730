#pragma once

#include "External/RakNet/RakNetTypes.h"

#include <cstddef>
#include <cstdint>

namespace RakNet
{
class BitStream;
}

// The engine's message ids, from 127 up (below are the peer kit's).
enum NetworkMessageID : uint8_t
{
    MsgStateDelta = 127,
    MsgStateFull = 128,
    MsgWelcome = 129,
    MsgDropBufferedRpcs = 130,
    MsgJoinRequest = 131,
    MsgJoinRequestViaProxy = 132,
    MsgRelayToServer = 133,
    MsgRelayToClient = 134,
    MsgRelayedFromClient = 135,
    MsgProxyServerHello = 136,
    MsgHostRowId = 200,
    MsgMasterRedirect = 201,
    MsgMasterNotice = 202,
    MsgTesterRequest = 253,
    MsgTesterVerdict = 254,
};

// The internal calls every manager's peer answers.
inline constexpr const char kRPCNetworkInstantiate[] = "__RPCNetworkInstantiate";
inline constexpr const char kRPCRequestViewIDBatch[] = "__RPCRequestViewIDBatch";
inline constexpr const char kRPCReceiveViewIDBatch[] = "__RPCReceiveViewIDBatch";
inline constexpr const char kRPCNetworkDestroy[] = "__RPCNetworkDestroy";

// The version every join request carries.
inline constexpr int32_t kNetworkProtocolVersion = 1;
// Bytes of the timestamp prefix: its id and the 64-bit time.
inline constexpr size_t kTimestampPrefixSize = 9;

// The id a packet is dispatched by: the byte after the timestamp prefix when there
// is one and something follows it, else the first byte (0 for an empty packet).
uint8_t GetPacketMessageID(const uint8_t* data, size_t length);

// Reads an optional timestamp prefix: the sender's milliseconds as seconds, or -1.0
// when the stream does not start with one (the stream is then left where it was).
double ReadTimestampPrefix(RakNet::BitStream& stream);
void WriteTimestampPrefix(RakNet::BitStream& stream, uint64_t milliseconds);

// A peer address: the complement of the stored IPv4 address, then the port.
void WritePeerAddress(RakNet::BitStream& stream, const RakNet::SystemAddress& address);
bool ReadPeerAddress(RakNet::BitStream& stream, RakNet::SystemAddress& address);
