#pragma once

#include <cstdint>
#include <string>

namespace RakNet
{
// The peer kit's own message ids that the engine reacts to; ids from 127 up are the
// engine's.
enum MessageID : uint8_t
{
    ID_INTERNAL = 1,
    ID_RPC = 11,
    ID_CONNECTION_REQUEST_ACCEPTED = 14,
    ID_CONNECTION_ATTEMPT_FAILED = 15,
    ID_ALREADY_CONNECTED = 16,
    ID_NEW_INCOMING_CONNECTION = 17,
    ID_NO_FREE_INCOMING_CONNECTIONS = 18,
    ID_DISCONNECTION_NOTIFICATION = 19,
    ID_CONNECTION_LOST = 20,
    ID_RSA_PUBLIC_KEY_MISMATCH = 21,
    ID_CONNECTION_BANNED = 22,
    ID_INVALID_PASSWORD = 23,
    ID_MODIFIED_PACKET = 26,
    ID_TIMESTAMP = 27,
    ID_PONG = 28,
    // Punch-through (NatPunchthroughClient.h): a request to the facilitator, the
    // facilitator's go to both sides, and the outcomes.
    ID_NAT_PUNCHTHROUGH_REQUEST = 66,
    ID_NAT_PUNCH_BEGIN = 67,
    ID_NAT_TARGET_NOT_CONNECTED = 69,
    ID_NAT_CONNECTION_TO_TARGET_LOST = 71,
    ID_NAT_PUNCHTHROUGH_FAILED = 73,
    ID_NAT_PUNCHTHROUGH_SUCCEEDED = 74,
    // The table database of the master server (LightweightDatabaseClient.h).
    ID_DATABASE_QUERY_REQUEST = 75,
    ID_DATABASE_UPDATE_ROW = 76,
    ID_DATABASE_REMOVE_ROW = 77,
    ID_DATABASE_QUERY_REPLY = 78,
    ID_DATABASE_UNKNOWN_TABLE = 79,
    ID_DATABASE_INCORRECT_PASSWORD = 80,
    // Router-type detection (NatTypeDetectionClient.h): the request and its answer,
    // a u8 type 0 (none) to 4 (symmetric).
    ID_NAT_TYPE_DETECTION_REQUEST = 107,
    ID_NAT_TYPE_DETECTION_RESULT = 108,
    ID_USER_PACKET_ENUM = 127,
};

// An IPv4 peer: the address as stored in network byte order, and the port.
struct SystemAddress
{
    uint32_t binaryAddress = 0xFFFFFFFFu;
    uint16_t port = 0xFFFF;

    bool operator==(const SystemAddress&) const = default;
    bool IsUnassigned() const { return *this == SystemAddress(); }
    // "a.b.c.d:port"; the unassigned address is "UNASSIGNED_SYSTEM_ADDRESS".
    std::string ToString(bool withPort = true) const;
    // Parses a dotted IPv4 address; false for anything else (names are not looked up).
    bool SetBinaryAddress(const char* dotted);
    // Dotted IPv4 text, or a host name looked up through the system resolver (its
    // first IPv4 address). The port stays; false leaves the address unchanged.
    bool SetFromHostName(const char* hostName);
    // The IPv4 address and port given as dotted text; unassigned when not an address.
    static SystemAddress FromText(const char* dotted, uint16_t port);
};

inline const SystemAddress UNASSIGNED_SYSTEM_ADDRESS{};

// Whether a given password equals the expected one, comparing every byte whatever
// the first difference, so the time taken tells nothing.
bool PasswordsMatch(const std::string& expected, const std::string& given);

// A peer's identity for its whole life, whatever address it is reached at.
struct RakNetGUID
{
    uint64_t g = 0;
    bool operator==(const RakNetGUID&) const = default;
    // Decimal; the unassigned GUID is "0".
    std::string ToString() const { return std::to_string(g); }
};
} // namespace RakNet
