#pragma once

// A scene with scripts and a network manager in its slot, for the tests of views,
// calls and sessions; the other side of a session is a scripted peer on 127.0.0.1.

#include "External/RakNet/BitStream.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkMessages.h"
#include "Runtime/Networking/NetworkView.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Runtime/Networking/NetworkTestScripts.h"
#include "Tests/Support/LegacyNetServers.h"

#include <functional>
#include <string>

class NetworkTest : public ScriptTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    NetworkManager& Manager() { return *m_Manager; }
    // The layer's wall clock becomes s_WallClock (1000 s) until the test ends.
    void UseFakeWallClock();
    // One update of the manager, the clock 10 ms on.
    void Step()
    {
        s_Clock += 0.01;
        m_Manager->NetworkUpdate();
    }
    std::function<void()> Stepper()
    {
        return [this] { Step(); };
    }
    // Updates the manager until the condition holds, at most the seconds.
    bool StepUntil(const std::function<bool()>& done, double seconds = 8.0);

    // A view with the ID on a new game object, observing its transform (or what is given).
    NetworkView& AddView(GameObject& gameObject, const NetworkViewID& id,
                         int32_t mode = NetworkView::kReliableDeltaCompressed, Roved::Component* observed = nullptr);
    NetworkTests::NetScript& ScriptOf(MonoBehaviour& behaviour);

    // The manager serves; the peer joins it. The server's address as the peer sees it.
    void Serve();
    RakNet::SystemAddress Join(ScriptedPeer& client);
    // The manager joins the scripted server, which welcomes it as player 3 with
    // batches 4 and 5 of 50. The manager's address as the server sees it.
    RakNet::SystemAddress BecomeClientOf(ScriptedPeer& server);
public:
    // A packet of the bytes as if it came from the address.
    static RakNet::Packet PacketFrom(const RakNet::SystemAddress& from, const RakNet::BitStream& stream);
    // A call's stream: view ID, mode bits, [relay flag and player], then the writer's bits.
    static RakNet::BitStream CallStream(const NetworkViewID& id, uint8_t mode,
                                        const std::function<void(RakNet::BitStream&)>& arguments = nullptr,
                                        bool relay = false, int32_t player = 0);

    static double s_WallClock;

protected:
    NetworkManager* m_Manager = nullptr;
};
