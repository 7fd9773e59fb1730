#pragma once

// Asks a connection-test server, over a peer of its own, what the outside world can
// do with this host: either what kind of router it sits behind (a router-type
// test) or whether the server can reach the host's listening port (a reachability
// test: the server connects back to the play peer, or answers that it could not).
// The manager polls it each frame and keeps the status it answers.

#include "External/RakNet/NatTypeDetectionClient.h"
#include "External/RakNet/RakPeer.h"

#include <cstdint>

class NetworkManager;

class ConnectionTester
{
public:
    enum Status : int32_t
    {
        kFailed = -2,
        kUndetermined = -1,
        kDirectlyReachable = 2,
        kPortBlocked = 3,
        kPortRestrictedCone = 5,
        kSymmetric = 6,
        kFullCone = 7,
        kAddressRestrictedCone = 8,
    };
    enum Mode : int32_t
    {
        kFinished = 0,
        kRouterTypeTest = 1,
        kReachabilityTest = 2,
    };
    static constexpr double kTimeLimitSeconds = 60.0;

    ConnectionTester(NetworkManager& manager, const RakNet::SystemAddress& tester, Mode mode);
    ~ConnectionTester();
    ConnectionTester(const ConnectionTester&) = delete;
    ConnectionTester& operator=(const ConnectionTester&) = delete;

    // Handles what the tester's peer received; the status so far.
    int32_t Poll();
    // The server connected back to the play peer.
    void FinishReachable();
    // One packet of the tester's peer (Poll hands each to it).
    void HandlePacket(const RakNet::Packet& packet);
    int32_t GetStatus() const { return m_Status; }
    int32_t GetMode() const { return m_Mode; }

private:
    void StartTest();
    void Finish(int32_t status);

    NetworkManager& m_Manager;
    RakNet::RakPeer m_Peer;
    RakNet::NatTypeDetectionClient m_Detection;
    RakNet::SystemAddress m_Address;
    int32_t m_Status = kUndetermined;
    int32_t m_Mode;
    double m_StartTime;
};
