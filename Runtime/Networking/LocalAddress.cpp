#include "Runtime/Networking/LocalAddress.h"

#include "External/RakNet/RakPeer.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
std::string& RouteAddress()
{
    static std::string address = "192.0.2.1";
    return address;
}

std::string FirstInterfaceAddress()
{
    InterfaceAddressList list;
    return GetInterfaceAddresses(list) > 0 ? std::string(list[0]) : std::string("0.0.0.0");
}

// RFC 1071 over the whole request, stored in native order.
uint16_t InternetChecksum(const uint8_t* data, size_t size)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
    {
        uint16_t word = 0;
        std::memcpy(&word, data + i, 2);
        sum += word;
    }
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

bool IsIPv4Mapped(const addrinfo& result)
{
    if (result.ai_family != AF_INET6)
        return false;
    const auto* address = reinterpret_cast<const sockaddr_in6*>(result.ai_addr);
    return IN6_IS_ADDR_V4MAPPED(&address->sin6_addr);
}
} // namespace

namespace
{
std::string& ServiceHostName(LegacyService service)
{
    static std::string names[4];
    return names[static_cast<int>(service)];
}
} // namespace

void SetLegacyServiceHostName(LegacyService service, const std::string& dottedIPv4)
{
    ServiceHostName(service) = dottedIPv4;
}

const std::string& GetLegacyServiceHostName(LegacyService service)
{
    return ServiceHostName(service);
}

bool ResolveSystemAddressOnce(RakNet::SystemAddress& address, const std::string& hostName, const char* errorMessage)
{
    if (address.binaryAddress != 0)
        return true;
    if (!address.SetFromHostName(hostName.c_str()))
    {
        ErrorString(errorMessage);
        address.binaryAddress = 0;
        return false;
    }
    return true;
}

void SetLocalIPRouteAddress(const std::string& dottedIPv4)
{
    RouteAddress() = dottedIPv4;
}

const std::string& GetLocalIPRouteAddress()
{
    return RouteAddress();
}

// ---- Local address
std::string GetLocalIP()
{
    const int socketHandle = socket(AF_INET, SOCK_DGRAM, 0);
    if (socketHandle <= 0)
    {
        perror("GetLocalIP: Error setting socket");
        if (socketHandle == 0)
            close(socketHandle);
        return "0.0.0.0";
    }
    sockaddr_in route{};
    route.sin_family = AF_INET;
    route.sin_port = htons(80);
    if (inet_pton(AF_INET, RouteAddress().c_str(), &route.sin_addr) != 1 ||
        connect(socketHandle, reinterpret_cast<sockaddr*>(&route), sizeof route) != 0)
    {
        perror("GetLocalIP: Error during connect");
        close(socketHandle);
        return FirstInterfaceAddress();
    }
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (getsockname(socketHandle, reinterpret_cast<sockaddr*>(&local), &length) != 0)
    {
        perror("GetLocalIP: Error using getsockname");
        close(socketHandle);
        return FirstInterfaceAddress();
    }
    close(socketHandle);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
    return text;
}

int GetInterfaceAddresses(InterfaceAddressList& list)
{
    std::memset(list, 0, sizeof list);
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
    {
        perror("Error getting interface addresses");
        return 0;
    }
    int count = 0;
    for (ifaddrs* entry = interfaces; entry != nullptr && count < int(kMaxInterfaceAddresses); entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_UP) == 0 || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, list[count], kInterfaceAddressSize) == nullptr)
        {
            PrintConsole("%s: inet_ntop failed!\n", entry->ifa_name);
            continue;
        }
        if (std::strcmp(list[count], "127.0.0.1") == 0)
            std::memset(list[count], 0, kInterfaceAddressSize);
        else
            ++count;
    }
    freeifaddrs(interfaces);
    return count;
}

// ---- Ping
void PingTime::Release()
{
    if (--m_References == 0)
        delete this;
}

int32_t PingTime::GetTime() const
{
    std::lock_guard lock(m_Mutex);
    return m_Time;
}

bool PingTime::IsDone() const
{
    std::lock_guard lock(m_Mutex);
    return m_Done != 0;
}

std::string PingTime::GetAddress() const
{
    std::lock_guard lock(m_Mutex);
    return m_Address;
}

void PingTime::SetResult(int32_t time, bool done)
{
    std::lock_guard lock(m_Mutex);
    m_Time = time;
    m_Done = done ? 1 : 0;
}

void RunPing(PingTime* request)
{
    request->SetResult(-1, false);
    const std::string address = request->GetAddress();
    if (address.empty())
    {
        ErrorString("No IP present in PingTime structure.");
        request->Release();
        return;
    }
    addrinfo hints{};
    hints.ai_flags = AI_CANONNAME;
    hints.ai_family = AF_UNSPEC;
    addrinfo* result = nullptr;
    if (getaddrinfo(address.c_str(), nullptr, &hints, &result) != 0 || result == nullptr)
    {
        ErrorString("Incorrectly formatted IP address.");
        request->Release();
        return;
    }
    if (IsIPv4Mapped(*result))
    {
        ErrorString("Ping address is IPv4 mapped to IPv6, but we do not handle mapped addresses.");
        freeaddrinfo(result);
        request->Release();
        return;
    }
    const bool ipv6 = result->ai_family == AF_INET6;
    const int socketHandle = socket(result->ai_family, SOCK_DGRAM, ipv6 ? int(IPPROTO_ICMPV6) : int(IPPROTO_ICMP));
    if (socketHandle < 0)
    {
        ErrorString("Cannot open socket");
        freeaddrinfo(result);
        request->Release();
        return;
    }
    const int bufferSize = 61440;
    setsockopt(socketHandle, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof bufferSize);
    timeval timeout{1, 0};
    if (setsockopt(socketHandle, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0)
    {
        ErrorString("Ping: Error setting socket options");
        close(socketHandle);
        freeaddrinfo(result);
        request->Release();
        return;
    }
    if (connect(socketHandle, result->ai_addr, result->ai_addrlen) != 0)
    {
        perror("Ping: Error during connect");
        close(socketHandle);
        freeaddrinfo(result);
        request->Release();
        return;
    }
    freeaddrinfo(result);

    uint8_t echo[64] = {};
    echo[0] = ipv6 ? 128 : 8;
    std::memset(echo + 8, 'X', sizeof echo - 8);
    if (!ipv6)
    {
        const uint16_t checksum = InternetChecksum(echo, sizeof echo);
        std::memcpy(echo + 2, &checksum, 2);
    }
    // The peer kit's millisecond clock, the one its own pings are timed with.
    const RakNet::Time sent = RakNet::GetTime();
    if (send(socketHandle, echo, sizeof echo, 0) < static_cast<ssize_t>(sizeof echo))
    {
        perror("Ping: Error sending ICMP packet");
        close(socketHandle);
        request->Release();
        return;
    }
    uint8_t answer[64];
    const ssize_t received = recv(socketHandle, answer, sizeof answer, 0);
    int32_t time = -1;
    if (received < 0)
        perror("Ping: Error receiving ICMP packet response. Possibly a timeout.");
    else if (received == 0)
    {
        PrintConsole("Ping: Nothing to receive");
        close(socketHandle);
        request->Release();
        return;
    }
    else
        time = static_cast<int32_t>(RakNet::GetTime() - sent);
    if (close(socketHandle) != 0)
        perror("Ping: Error closing socket");
    request->SetResult(time, true);
    request->Release();
}
