#include "Runtime/Networking/LocalAddress.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>

TEST(LocalAddress, InterfaceListsHoldIPv4AddressesButNeverTheLoopback)
{
    InterfaceAddressList list;
    const int count = GetInterfaceAddresses(list);
    ASSERT_GE(count, 0);
    ASSERT_LE(count, int(kMaxInterfaceAddresses));
    for (int i = 0; i < count; ++i)
    {
        in_addr parsed{};
        EXPECT_EQ(inet_pton(AF_INET, list[i], &parsed), 1) << list[i];
        EXPECT_STRNE(list[i], "127.0.0.1");
    }
    for (size_t i = count; i < kMaxInterfaceAddresses; ++i)
        EXPECT_EQ(list[i][0], '\0');
}

TEST(LocalAddress, TheLocalAddressFollowsTheRouteToTheConfiguredAddress)
{
    const std::string saved = GetLocalIPRouteAddress();
    // Toward the loopback the route's own address is the loopback.
    SetLocalIPRouteAddress("127.0.0.1");
    EXPECT_EQ(GetLocalIP(), "127.0.0.1");
    // An address that is no IPv4 text falls back to the interface list.
    SetLocalIPRouteAddress("not an address");
    InterfaceAddressList list;
    const std::string expected = GetInterfaceAddresses(list) > 0 ? list[0] : "0.0.0.0";
    EXPECT_EQ(GetLocalIP(), expected);
    SetLocalIPRouteAddress(saved);
}

TEST(LocalAddress, PingsRefuseMappedAndEmptyAddressesAndMeasureTheLoopback)
{
    struct Case
    {
        const char* address;
        const char* logged;
    };
    for (const Case& c : {Case{"::ffff:10.0.0.1", "Ping address is IPv4 mapped to IPv6"},
                          Case{"", "No IP present in PingTime structure."}})
    {
        LogCapture log;
        auto* request = new PingTime(c.address);
        request->Retain();
        RunPing(request);
        EXPECT_TRUE(log.Contains(c.logged)) << c.address;
        EXPECT_EQ(request->GetTime(), -1);
        EXPECT_FALSE(request->IsDone());
        request->Release();
    }
    // Unprivileged ICMP sockets need net.ipv4.ping_group_range; without them the
    // request ends with "Cannot open socket".
    LogCapture log;
    auto* request = new PingTime("127.0.0.1");
    request->Retain();
    RunPing(request);
    if (log.Contains("Cannot open socket"))
        EXPECT_FALSE(request->IsDone());
    else
    {
        EXPECT_TRUE(request->IsDone());
        EXPECT_GE(request->GetTime(), 0);
    }
    request->Release();
}

TEST(LocalAddress, AServiceAddressIsResolvedOnceFromItsHostName)
{
    struct Case
    {
        const char* hostName;
        const char* expected; // null: the lookup fails and the address stays 0
    };
    // "localhost" is a name, not dotted text: it goes through the resolver.
    for (const Case& c :
         {Case{"localhost", "127.0.0.1:10737"}, Case{"192.0.2.7", "192.0.2.7:10737"}, Case{"", nullptr}})
    {
        LogCapture log;
        RakNet::SystemAddress address;
        address.binaryAddress = 0;
        address.port = 10737;
        EXPECT_EQ(ResolveSystemAddressOnce(address, c.hostName, "Cannot resolve the test service"),
                  c.expected != nullptr)
            << c.hostName;
        if (c.expected != nullptr)
        {
            EXPECT_EQ(address.ToString(true), c.expected);
            EXPECT_FALSE(log.Contains("Cannot resolve the test service"));
        }
        else
        {
            EXPECT_EQ(address.binaryAddress, 0u);
            EXPECT_TRUE(log.Contains("Cannot resolve the test service"));
        }
    }
    // An address already set is kept whatever the name says.
    RakNet::SystemAddress set = RakNet::SystemAddress::FromText("192.0.2.9", 1);
    EXPECT_TRUE(ResolveSystemAddressOnce(set, "localhost", "unused"));
    EXPECT_EQ(set.ToString(true), "192.0.2.9:1");
}
