#include "Runtime/Networking/ConnectionTester.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkMessages.h"

namespace
{
constexpr unsigned kTesterShutdownMs = 200;

int32_t StatusOfRouterType(uint8_t type)
{
    switch (type)
    {
    case 0:
        return ConnectionTester::kDirectlyReachable;
    case 1:
        return ConnectionTester::kFullCone;
    case 2:
        return ConnectionTester::kAddressRestrictedCone;
    case 3:
        return ConnectionTester::kPortRestrictedCone;
    case 4:
        return ConnectionTester::kSymmetric;
    default:
        return ConnectionTester::kFailed;
    }
}
} // namespace

ConnectionTester::ConnectionTester(NetworkManager& manager, const RakNet::SystemAddress& tester, Mode mode)
    : m_Manager(manager), m_Address(tester), m_Mode(mode), m_StartTime(GetNetworkWallClock())
{
    if (!m_Peer.Startup(1, 0) ||
        !m_Peer.Connect(tester.ToString(false).c_str(), tester.port, "", RakNet::RakPeer::kConnectionAttempts,
                        RakNet::RakPeer::kAttemptIntervalMs))
    {
        m_Manager.LogError(Format("Failed to connect to connection tester at %s", tester.ToString().c_str()));
        m_Status = kFailed;
        m_Mode = kFinished;
        return;
    }
    m_Peer.AttachPlugin(m_Detection);
}

ConnectionTester::~ConnectionTester()
{
    m_Peer.DetachPlugin(m_Detection);
    m_Peer.Shutdown(0);
}

int32_t ConnectionTester::Poll()
{
    if (m_Mode > kFinished && GetNetworkWallClock() - m_StartTime > kTimeLimitSeconds)
    {
        LogString("Timeout during connection test");
        m_Status = kFailed;
        m_Mode = kFinished;
        return m_Status;
    }
    if (!m_Peer.IsActive() || m_Mode <= kFinished)
        return m_Status;
    while (RakNet::Packet* packet = m_Peer.Receive())
    {
        HandlePacket(*packet);
        m_Peer.DeallocatePacket(packet);
        if (!m_Peer.IsActive())
            break;
    }
    return m_Status;
}

void ConnectionTester::HandlePacket(const RakNet::Packet& packet)
{
    const uint8_t id = packet.length() > 0 ? packet.data()[0] : 0;
    const std::string from = packet.systemAddress.ToString();
    switch (id)
    {
    case RakNet::ID_CONNECTION_REQUEST_ACCEPTED:
        StartTest();
        break;
    case RakNet::ID_ALREADY_CONNECTED:
        m_Manager.LogInfo("Already connected to connection tester, attempting to trigger new test.");
        StartTest();
        break;
    case RakNet::ID_CONNECTION_ATTEMPT_FAILED:
        m_Manager.LogInfo(Format("Failed to connect to connection tester at %s", from.c_str()));
        Finish(kFailed);
        break;
    case RakNet::ID_NO_FREE_INCOMING_CONNECTIONS:
        m_Manager.LogError("The connection tester is not accepting new connections, test finished.");
        Finish(kFailed);
        break;
    case RakNet::ID_DISCONNECTION_NOTIFICATION:
        m_Manager.LogInfo("Disconnected from connection tester.");
        Finish(kFailed);
        break;
    case RakNet::ID_CONNECTION_LOST:
        m_Manager.LogError("Lost connection to connection tester.");
        Finish(kFailed);
        break;
    case RakNet::ID_CONNECTION_BANNED:
        m_Manager.LogInfo("The connection tester has banned this connection.");
        Finish(kFailed);
        break;
    case RakNet::ID_NAT_TYPE_DETECTION_RESULT:
    {
        uint8_t type = 0xFF;
        if (packet.length() > 1)
            type = packet.data()[1];
        const int32_t status = StatusOfRouterType(type);
        if (status == kFailed)
            m_Manager.LogError("Connection Tester returned invalid NAT type.");
        Finish(status);
        break;
    }
    case MsgTesterVerdict:
        Finish(kPortBlocked);
        break;
    default:
        m_Manager.LogInfo(Format("Received invalid message type %d from connection tester at %s", id, from.c_str()));
        break;
    }
}

void ConnectionTester::StartTest()
{
    if (m_Mode == kRouterTypeTest)
    {
        m_Manager.LogInfo("Starting NAT connection test.");
        m_Detection.DetectNATType(m_Address);
        return;
    }
    const int32_t port = m_Manager.GetLocalPort();
    RakNet::BitStream request;
    request.Write(static_cast<uint8_t>(MsgTesterRequest));
    request.Write(port);
    m_Peer.Send(request, RakNet::HIGH_PRIORITY, RakNet::RELIABLE, 0, m_Address, false);
    m_Manager.LogInfo(Format("Connection Tester requesting test on external IP and port %d", port));
}

void ConnectionTester::FinishReachable()
{
    Finish(kDirectlyReachable);
}

void ConnectionTester::Finish(int32_t status)
{
    m_Status = status;
    m_Mode = kFinished;
    m_Peer.Shutdown(kTesterShutdownMs);
}
