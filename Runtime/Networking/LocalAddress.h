#pragma once

// What the legacy multiplayer layer asks of the operating system: the device's own
// IPv4 address, the addresses of its interfaces, and the round trip of an ICMP echo
// measured on a worker thread.

#include "External/RakNet/RakNetTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

inline constexpr size_t kMaxInterfaceAddresses = 10;
inline constexpr size_t kInterfaceAddressSize = 16;
using InterfaceAddressList = char[kMaxInterfaceAddresses][kInterfaceAddressSize];

// The address GetLocalIP connects a datagram socket to, only to have the system pick
// the outgoing route; nothing is sent. A documentation address by default.
void SetLocalIPRouteAddress(const std::string& dottedIPv4);
const std::string& GetLocalIPRouteAddress();

// The outside services of the legacy layer whose host names are settings (empty by
// default: an address of 0 then cannot be resolved and its use fails with a message).
enum class LegacyService
{
    kMasterServer,
    kFacilitator,
    kProxy,
    kTester,
};
void SetLegacyServiceHostName(LegacyService service, const std::string& hostName);
const std::string& GetLegacyServiceHostName(LegacyService service);
// When the address is still 0, takes the host name (dotted IPv4 text, or a name
// looked up once), the port staying; a failure logs the message and leaves the
// address at 0. An address already set stays. False when it is still 0.
bool ResolveSystemAddressOnce(RakNet::SystemAddress& address, const std::string& hostName, const char* errorMessage);

// Dotted IPv4 text of the device; "0.0.0.0" when nothing better is found.
std::string GetLocalIP();
// The up interfaces' IPv4 addresses, loopback left out; the count (at most 10).
int GetInterfaceAddresses(InterfaceAddressList& list);

// One ping request, shared by its creator and the worker.
class PingTime
{
public:
    explicit PingTime(std::string address) : m_Address(std::move(address)) {}

    void Retain() { ++m_References; }
    void Release();

    int32_t GetTime() const;
    bool IsDone() const;
    std::string GetAddress() const;
    void SetResult(int32_t time, bool done);

private:
    ~PingTime() = default;

    mutable std::recursive_mutex m_Mutex;
    int32_t m_Time = -1;
    int32_t m_Done = 0;
    std::string m_Address;
    std::atomic<int32_t> m_References{1};
};

// Runs one echo request (blocking up to one second for the answer) and releases the
// request's reference when it ends.
void RunPing(PingTime* request);
