/*
 * Runs network sessions inside a test, with the manager and a scripted peer taking turns on the
 * test's own thread. Set-up puts a fresh manager into its slot and tear-down takes it out again.
 * Join and BecomeClientOf go through the two sides of the handshake, handing Stepper() to the
 * peer's waits so that the manager keeps updating while the peer waits for an answer. PacketFrom
 * and CallStream build input in memory, without a socket.
 */
#include "Tests/Runtime/Networking/NetworkTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Networking/ScriptRPC.h"

#include <chrono>
#include <thread>

using RakNet::BitStream;
using RakNet::Packet;
using RakNet::SystemAddress;

double NetworkTest::s_WallClock = 1000.0;

void NetworkTest::UseFakeWallClock()
{
    s_WallClock = 1000.0;
    // The lambda captures nothing because s_WallClock is static; a test moves the time by
    // assigning to it.
    SetNetworkWallClock([] { return s_WallClock; });
}

void NetworkTest::SetUp()
{
    NetworkTests::EnsureAssembly();
    m_ExtraAssemblies = {NetworkTests::kAssemblyName};
    ScriptTest::SetUp();
    NetworkView::InitializeClass();
    m_Manager = static_cast<NetworkManager*>(
        Object::CreateByClassID(ClassID::NetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerBySlot(kNetworkManagerSlot, m_Manager);
}

void NetworkTest::TearDown()
{
    // The session ends while the manager is still in its slot and the scripts are still up. The
    // slot is emptied before the delete, so no lookup through it can reach a deleted manager.
    m_Manager->Disconnect(0, true);
    SetNetworkWallClock(nullptr);
    SetManagerBySlot(kNetworkManagerSlot, nullptr);
    DeleteObject(m_Manager);
    ScriptTest::TearDown();
}

bool NetworkTest::StepUntil(const std::function<bool()>& done, double seconds)
{
    // The limit counts real time, not the s_Clock that Step advances, so a stalled session still
    // ends the wait. The condition is tested before the limit: one that already holds returns true
    // without a step.
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(seconds));
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

NetworkView& NetworkTest::AddView(GameObject& gameObject, const NetworkViewID& id, int32_t mode,
                                  Roved::Component* observed)
{
    auto& view = AddComponent<NetworkView>(gameObject);
    view.SetStateSynchronization(mode);
    view.SetObserved(observed != nullptr ? observed : gameObject.GetTransform());
    view.SetViewID(id);
    return view;
}

NetworkTests::NetScript& NetworkTest::ScriptOf(MonoBehaviour& behaviour)
{
    // Nothing checks the type here: the behaviour must have been added with NetScript as its
    // script.
    return *reinterpret_cast<NetworkTests::NetScript*>(behaviour.GetInstance());
}

void NetworkTest::Serve()
{
    // Port 0 leaves the choice of a free port to the system, which is why Join asks the manager
    // for the port. A failed ASSERT ends this method, not the calling test.
    ASSERT_TRUE(m_Manager->InitializeServer(8, 0));
}

SystemAddress NetworkTest::Join(ScriptedPeer& client)
{
    // EXPECT is used because ASSERT cannot return from a function with a result; failures later in
    // the handshake give an empty address.
    EXPECT_TRUE(client.Connect(m_Manager->GetLocalPort()));
    const auto accepted = client.Await(RakNet::ID_CONNECTION_REQUEST_ACCEPTED, Stepper());
    if (!accepted)
        return {};
    BitStream join;
    join.Write(static_cast<uint8_t>(MsgJoinRequest));
    join.Write(kNetworkProtocolVersion);
    client.Send(join, accepted->systemAddress);
    EXPECT_TRUE(client.Await(MsgWelcome, Stepper()).has_value());
    return accepted->systemAddress;
}

SystemAddress NetworkTest::BecomeClientOf(ScriptedPeer& server)
{
    EXPECT_EQ(m_Manager->Connect("127.0.0.1", server.GetPort(), ""), 0);
    const auto join = server.Await(MsgJoinRequest, Stepper());
    if (!join)
        return {};
    BitStream welcome;
    welcome.Write(static_cast<uint8_t>(MsgWelcome));
    welcome.Write(int32_t(1));
    welcome.Write(int32_t(0));
    // Player 3, then batch size 50, a count of 2 and the batches 4 and 5. The client therefore
    // owns the IDs 200 to 299.
    welcome.Write(int32_t(3));
    welcome.Write(uint32_t(50));
    welcome.Write(uint32_t(2));
    welcome.Write(uint32_t(4));
    welcome.Write(uint32_t(5));
    server.Send(welcome, join->systemAddress);
    EXPECT_TRUE(StepUntil([&] { return m_Manager->IsClient(); }));
    return join->systemAddress;
}

Packet NetworkTest::PacketFrom(const SystemAddress& from, const BitStream& stream)
{
    Packet packet;
    packet.systemAddress = from;
    // Whole bytes are copied, so a stream that ends inside a byte arrives with its padding bits.
    packet.bytes.assign(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
    return packet;
}

BitStream NetworkTest::CallStream(const NetworkViewID& id, uint8_t mode,
                                  const std::function<void(BitStream&)>& arguments, bool relay, int32_t player)
{
    BitStream stream;
    WriteRPCHeader(stream, id, mode, relay, player);
    if (arguments)
        arguments(stream);
    return stream;
}
