/*
 * Converts IPv4 addresses between text and their stored form, and compares passwords. The setters
 * change the address only on success, and FromText builds on SetBinaryAddress.
 */
#include "External/RakNet/RakNetTypes.h"

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>

namespace RakNet
{
std::string SystemAddress::ToString(bool withPort) const
{
    if (IsUnassigned())
        return "UNASSIGNED_SYSTEM_ADDRESS";
    char text[INET_ADDRSTRLEN] = {};
    in_addr address{};
    // Already in network byte order, as inet_ntop expects, so no swap is needed.
    address.s_addr = binaryAddress;
    inet_ntop(AF_INET, &address, text, sizeof text);
    std::string result(text, strnlen(text, sizeof text));
    if (withPort)
    {
        result.push_back(':');
        result.append(std::to_string(port));
    }
    return result;
}

bool SystemAddress::SetBinaryAddress(const char* dotted)
{
    in_addr address{};
    if (dotted == nullptr || inet_pton(AF_INET, dotted, &address) != 1)
        return false;
    binaryAddress = address.s_addr;
    return true;
}

bool SystemAddress::SetFromHostName(const char* hostName)
{
    if (hostName == nullptr || *hostName == '\0')
        return false;
    // Dotted text is handled first and needs no resolver lookup.
    if (SetBinaryAddress(hostName))
        return true;
    addrinfo hints{};
    // Restricting results to IPv4 is what makes the sockaddr_in cast below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* results = nullptr;
    if (getaddrinfo(hostName, nullptr, &hints, &results) != 0 || results == nullptr)
        return false;
    binaryAddress = reinterpret_cast<const sockaddr_in*>(results->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(results);
    return true;
}

bool PasswordsMatch(const std::string& expected, const std::string& given)
{
    // The size must count by itself: a given text with an extra zero byte at its end would XOR to
    // 0 everywhere. The loop runs over the given length, whatever the expected one.
    unsigned difference = expected.size() == given.size() ? 0u : 1u;
    for (size_t i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned>(given[i] ^ (i < expected.size() ? expected[i] : 0));
    return difference == 0;
}

SystemAddress SystemAddress::FromText(const char* dotted, uint16_t port)
{
    SystemAddress address;
    // A failed parse drops the port too, so the result passes IsUnassigned.
    if (!address.SetBinaryAddress(dotted))
        return SystemAddress();
    address.port = port;
    return address;
}
} // namespace RakNet
