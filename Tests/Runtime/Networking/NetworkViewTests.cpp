// Network views and their state: what a server sends to whom, what a client takes
// and refuses, delta compression against the last state, and the scope of player
// slots.

#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Networking/NetworkStatePacker.h"
#include "Tests/Runtime/Networking/NetworkTestSupport.h"

#include <cstring>
#include <map>

using RakNet::BitStream;
using RakNet::Packet;
using RakNet::SystemAddress;

namespace
{
// Adds a builder for transform states to the session fixture, so that a test can feed the manager
// any state from any address without a second engine.
class NetworkViewTest : public NetworkTest
{
protected:
    // A state message for the view as a server would send it: the time, the id, the
    // view ID and a transform's state in full (position x given, the rest at rest),
    // with the delta form's markers for a view in delta mode.
    static BitStream TransformState(uint8_t id, const NetworkViewID& view, float x, bool delta)
    {
        BitStream stream;
        WriteTimestampPrefix(stream, 2500);
        stream.Write(id);
        view.Write(stream);
        std::vector<uint8_t> record;
        // The packer's form must match the mode of the receiving view, since the markers of the
        // delta form would otherwise be read as values. With no previous state to compare against
        // (nullptr), the delta packer writes every field in full.
        NetworkStatePacker packer = delta ? NetworkStatePacker(stream, &record, nullptr, 0, false)
                                          : NetworkStatePacker(stream, false);
        Vector3f position{x, 0, 0};
        Quaternionf rotation{0, 0, 0, 1};
        Vector3f scale{1, 1, 1};
        // Position, rotation, scale is the order in which the receiving transform reads them.
        packer.Serialize(position, 0);
        packer.Serialize(rotation, 0);
        packer.Serialize(scale, 0);
        return stream;
    }
};
} // namespace

TEST_F(NetworkViewTest, AServerSendsTheFullStateToANewPlayerAndNothingWhileUnmoved)
{
    Serve();
    GameObject& ship = MakeObject("Ship");
    AddView(ship, NetworkViewID::Scene(1, 0));
    // At 1000 sends a second the interval is 1 ms, less than the 10 ms of a step, so the test does
    // not have to wait for a send to fall due.
    Manager().SetSendRate(1000);
    ScriptedPeer client;
    Join(client);

    const auto full = client.Await(MsgStateFull, Stepper());
    ASSERT_TRUE(full.has_value());
    // The message is taken apart in wire order: time, one byte of message type, view ID. The state
    // itself follows and is not looked at.
    BitStream stream(full->data(), full->length());
    EXPECT_GT(ReadTimestampPrefix(stream), 0.0);
    stream.IgnoreBytes(1);
    NetworkViewID id;
    ASSERT_TRUE(id.Read(stream));
    EXPECT_EQ(id, NetworkViewID::Scene(1, 0));

    // The peer listens for a while with the ship at rest. That no update arrives shows that the
    // state is compared with the last one sent, not repeated at the send rate.
    client.Pump(Stepper(), 0.2);
    EXPECT_TRUE(client.Take(MsgStateDelta).empty()) << "nothing moved";
    // A change of one field is enough to make an update due.
    T(ship).SetLocalPosition(Vector3f{2, 0, 0});
    ASSERT_TRUE(client.Await(MsgStateDelta, Stepper()).has_value());
    EXPECT_TRUE(client.Take(MsgStateFull).empty()) << "the full state went once";
}

TEST_F(NetworkViewTest, ASendRateOfZeroNeverSends)
{
    Serve();
    GameObject& ship = MakeObject("Ship");
    AddView(ship, NetworkViewID::Scene(1, 0));
    // Zero means no sending at all, and must not be taken as an interval to divide by. The client
    // has joined properly, so the missing state is due to the rate alone.
    Manager().SetSendRate(0);
    ScriptedPeer client;
    Join(client);
    client.Pump(Stepper(), 0.3);
    EXPECT_TRUE(client.Take(MsgStateFull).empty());
}

TEST_F(NetworkViewTest, AClientAppliesTheServersStateWithItsTime)
{
    ScriptedPeer server;
    BecomeClientOf(server);
    GameObject& ship = MakeObject("Ship");
    MonoBehaviour& script = AddScript<NetworkTests::NetScript>(ship);
    // The view observes the script instead of the transform, so the state is whatever the script's
    // OnSerializeNetworkView reads: here a single integer.
    AddView(ship, NetworkViewID::Scene(1, 0), NetworkView::kUnreliable, &script);

    BitStream state;
    // The prefix is in milliseconds: 2500 reaches the script as 2.500 seconds.
    WriteTimestampPrefix(state, 2500);
    state.Write(static_cast<uint8_t>(MsgStateDelta));
    NetworkViewID::Scene(1, 0).Write(state);
    state.Write(int32_t(42));
    const SystemAddress serverAddress = Manager().GetServerAddress();
    // The packet goes straight into the handler under the server's address; a state from another
    // sender would be refused. The script names the sender as player 0, the server.
    Manager().HandlePacket(PacketFrom(serverAddress, state));
    EXPECT_EQ(CallsOf(script), (std::vector<std::string>{"Read 42 at 2.500 from 0"}));
    EXPECT_EQ(ScriptOf(script).m_Value, 42);
}

TEST_F(NetworkViewTest, AnUpdateBeforeTheFullStateIsIgnoredInDeltaModeAndAppliedWhenUnreliable)
{
    ScriptedPeer server;
    BecomeClientOf(server);
    const SystemAddress serverAddress = Manager().GetServerAddress();
    // A delta makes sense only on top of a full state, so the delta-compressed view has to wait
    // for one. An unreliable view receives whole states each time and can begin with any of them.
    struct Case
    {
        int32_t mode;
        bool applied;
    };
    uint32_t id = 1;
    for (const Case c : {Case{NetworkView::kReliableDeltaCompressed, false}, Case{NetworkView::kUnreliable, true}})
    {
        GameObject& ship = MakeObject("Ship");
        // Each pass takes a new ID because the ship of the pass before is still in the scene.
        const NetworkViewID viewID = NetworkViewID::Scene(id++, 0);
        AddView(ship, viewID, c.mode);
        LogCapture log;
        const bool delta = c.mode == NetworkView::kReliableDeltaCompressed;
        Manager().HandlePacket(PacketFrom(serverAddress, TransformState(MsgStateDelta, viewID, 5, delta)));
        // The position and the warning are checked as opposites: an update is either applied
        // silently or ignored with a message.
        EXPECT_EQ(T(ship).GetLocalPosition().x == 5.0f, c.applied) << c.mode;
        EXPECT_EQ(log.Contains("but no initial state has ever been sent. Ignoring message."), !c.applied) << c.mode;
        // The full state is taken in both modes. Its 7 differs from the 5 of the update, so the
        // two cannot be confused.
        Manager().HandlePacket(PacketFrom(serverAddress, TransformState(MsgStateFull, viewID, 7, delta)));
        EXPECT_EQ(T(ship).GetLocalPosition().x, 7.0f) << c.mode;
    }
}

TEST_F(NetworkViewTest, AClientRefusesStateForItsOwnViewsAndFromAnyoneButTheServer)
{
    ScriptedPeer server;
    BecomeClientOf(server);
    const SystemAddress serverAddress = Manager().GetServerAddress();
    GameObject& mine = MakeObject("Mine");
    GameObject& theirs = MakeObject("Theirs");
    // Batches 4 and 5 of 50 are this client's.
    AddView(mine, NetworkViewID::Allocated(230));
    // 120 / 50 is batch 2, not one of this client's, so the view counts as the server's and its
    // state is accepted.
    AddView(theirs, NetworkViewID::Allocated(120), NetworkView::kUnreliable);
    EXPECT_EQ(mine.QueryComponentExactClassID(ClassID::NetworkView) != nullptr, true);

    LogCapture log;
    // The sender is the real server and the state is well formed; ownership alone causes the
    // refusal, and the position stays at 0.
    Manager().HandlePacket(
        PacketFrom(serverAddress, TransformState(MsgStateFull, NetworkViewID::Allocated(230), 3, true)));
    EXPECT_TRUE(log.Contains("State update for an object this players owns has been received. Packet was ignored."));
    EXPECT_EQ(T(mine).GetLocalPosition().x, 0.0f);
    Manager().HandlePacket(
        PacketFrom(serverAddress, TransformState(MsgStateFull, NetworkViewID::Allocated(120), 3, false)));
    EXPECT_EQ(T(theirs).GetLocalPosition().x, 3.0f);

    // A peer with a record that is not the server (its welcome came from elsewhere).
    log.Clear();
    const SystemAddress stranger = SystemAddress::FromText("127.0.0.1", 1);
    BitStream welcome;
    welcome.Write(static_cast<uint8_t>(MsgWelcome));
    // The same fields as in BecomeClientOf, but with a batch count of 0, so no batch numbers
    // follow.
    for (int32_t value : {1, 0, 3, 50, 0})
        welcome.Write(value);
    Manager().HandlePacket(PacketFrom(stranger, welcome));
    Manager().HandlePacket(
        PacketFrom(stranger, TransformState(MsgStateFull, NetworkViewID::Allocated(120), 8, false)));
    EXPECT_TRUE(log.Contains("State update was received from someone else than the server. Packet was ignored. "
                             "Sender was 127.0.0.1:1"));
    // Still the 3 from the server, not the 8 from the stranger.
    EXPECT_EQ(T(theirs).GetLocalPosition().x, 3.0f);
}

TEST_F(NetworkViewTest, AServerTakesAViewsStateOnlyFromItsOwner)
{
    Serve();
    ScriptedPeer first;
    ScriptedPeer second;
    // The order of joining decides the numbers: the first peer becomes player 1 and gets batches 0
    // and 1, the IDs 0 to 99; the second gets the next ones.
    const SystemAddress server = Join(first);
    Join(second);
    GameObject& ship = MakeObject("Ship");
    // Player 1 holds batches 0 and 1: ID 20 is its own.
    AddView(ship, NetworkViewID::Allocated(20), NetworkView::kUnreliable);
    // Sent by player 2 for a view of player 1. The two messages differ in x, 9 against 4, so the
    // final position tells whose state was applied.
    second.Send(TransformState(MsgStateDelta, NetworkViewID::Allocated(20), 9, false), server);
    LogCapture log;
    // The message travels over a real connection, so the test steps until the refusal is logged
    // rather than expecting it at once.
    ASSERT_TRUE(StepUntil([&] { return log.Contains("who does not own it. Packet was ignored."); }));
    first.Send(TransformState(MsgStateDelta, NetworkViewID::Allocated(20), 4, false), server);
    ASSERT_TRUE(StepUntil([&] { return T(ship).GetLocalPosition().x == 4.0f; }));
}

TEST_F(NetworkViewTest, AViewIDWithoutCompactFormIsNotSent)
{
    Serve();
    GameObject& ship = MakeObject("Ship");
    // 20000 is above 16383, the largest scene ID that the long form holds.
    AddView(ship, NetworkViewID::Scene(20000, 0));
    Manager().SetSendRate(1000);
    ScriptedPeer client;
    LogCapture log;
    Join(client);
    client.Pump(Stepper(), 0.2);
    // The whole message is dropped, not sent with a missing or shortened ID; the log is the sign
    // that a send was attempted.
    EXPECT_TRUE(client.Take(MsgStateFull).empty());
    EXPECT_TRUE(log.Contains("The view ID 'SceneID: 20000 Level Prefix: 0' is too large to be sent"));
}

TEST_F(NetworkViewTest, ScopesGrowOnDemand)
{
    NetworkView& view = AddView(MakeObject("Ship"), NetworkViewID::Scene(1, 0));
    // Nothing has been set yet, and a slot without an entry counts as in scope: new players see a
    // view by default.
    EXPECT_TRUE(view.IsInScope(2)) << "a slot beyond the set is in scope";
    // Setting slot 5 extends the set up to 5. Slot 4 now has an entry, which is false, so it no
    // longer falls under the default for slots beyond the end.
    view.SetScope(5, true);
    EXPECT_FALSE(view.IsInScope(4)) << "slots between the old end and a newly set one stay out";
    EXPECT_TRUE(view.IsInScope(5));
    // Slot 9 was not used before; both values can be stored there without preparing the slot
    // first.
    view.SetInitialStateSent(9, false);
    EXPECT_FALSE(view.HasInitialStateBeenSent(9));
    view.SetInitialStateSent(9, true);
    EXPECT_TRUE(view.HasInitialStateBeenSent(9));
}

TEST_F(NetworkViewTest, APlayerSlotOutOfScopeGetsNothingFromTheView)
{
    Serve();
    AddView(MakeObject("Ship"), NetworkViewID::Scene(1, 0));
    NetworkView& hidden = AddView(MakeObject("Hidden"), NetworkViewID::Scene(2, 0));
    // The rate is 0 while the peer joins, so that no state leaves before the scope is set.
    // Otherwise the hidden view could already have been sent.
    Manager().SetSendRate(0);
    ScriptedPeer client;
    Join(client);
    // Slots count from 0: the first player to join, player 1, sits in slot 0.
    hidden.SetScope(0, false);
    Manager().SetSendRate(1000);
    client.Pump(Stepper(), 0.3);
    std::vector<NetworkViewID> sent;
    // The full states are collected by view ID, skipping the time and the type byte in front.
    for (const Packet& packet : client.Take(MsgStateFull))
    {
        BitStream stream(packet.data(), packet.length());
        ReadTimestampPrefix(stream);
        stream.IgnoreBytes(1);
        NetworkViewID id;
        id.Read(stream);
        sent.push_back(id);
    }
    // Comparing the whole list checks two things: the hidden view is absent, and the visible one
    // was sent exactly once.
    EXPECT_EQ(sent, (std::vector<NetworkViewID>{NetworkViewID::Scene(1, 0)}));
}

TEST_F(NetworkViewTest, AWelcomeMakesAClientAndTellsTheScripts)
{
    // The listener exists before the session starts, so that it is there when the event is sent.
    GameObject& listener = MakeObject("Listener");
    MonoBehaviour& script = AddScript<NetworkTests::NetScript>(listener);
    ScriptedPeer server;
    BecomeClientOf(server);
    EXPECT_EQ(Manager().GetPeerType(), NetworkManager::kClient);
    // The event arrives once, and no other recorded call comes with it.
    EXPECT_EQ(CallsOf(script), (std::vector<std::string>{"OnConnectedToServer"}));
}

TEST_F(NetworkViewTest, ScenesNumberTheirViewsAndFixTakenOrInvalidIDs)
{
    GameObject& first = MakeObject("First");
    // The object has no view yet, so numbering starts at 1; 0 is not a valid scene ID.
    EXPECT_EQ(Manager().NewSceneViewID(), NetworkViewID::Scene(1, 0));
    NetworkView& one = AddView(first, NetworkViewID::Scene(4, 0));
    AddView(MakeObject("Second"), NetworkViewID::Allocated(9));
    // The next number is one above the highest scene ID, 4. The allocated 9 is a separate kind and
    // does not push it to 10.
    EXPECT_EQ(Manager().NewSceneViewID(), NetworkViewID::Scene(5, 0));
    LogCapture log;
    // A view's own ID is not a clash with itself, so it is kept without a log entry.
    EXPECT_EQ(Manager().CheckSceneViewID(one, NetworkViewID::Scene(4, 0)), NetworkViewID::Scene(4, 0));
    EXPECT_EQ(log.Count(), 0u);
    NetworkView& other = AddView(MakeObject("Third"), NetworkViewID::Scene(4, 0));
    // Here 4 is already taken by the first view. The result is only returned, not stored in the
    // view, which is why each of the three calls arrives at 5 again.
    EXPECT_EQ(Manager().CheckSceneViewID(other, NetworkViewID::Scene(4, 0)), NetworkViewID::Scene(5, 0));
    EXPECT_EQ(Manager().CheckSceneViewID(other, NetworkViewID::Scene(0, 0)), NetworkViewID::Scene(5, 0));
    // An allocated ID is refused for a scene view even though nobody uses its number.
    EXPECT_EQ(Manager().CheckSceneViewID(other, NetworkViewID::Allocated(3)), NetworkViewID::Scene(5, 0));
    EXPECT_EQ(log.CountContaining("Fixing invalid scene view ID"), 3u);
    EXPECT_TRUE(log.Contains("Fixing invalid scene view ID AllocatedID: 3"));
}

TEST_F(NetworkViewTest, ScriptsFindAViewByItsID)
{
    NetworkView& view = AddView(MakeObject("Ship"), NetworkViewID::Scene(3, 0));
    RovedEngine::NetworkViewID id{0, 3, 1};
    RovedEngine::NetworkView* found = RovedEngine::NetworkView::Find(id);
    ASSERT_NE(found, nullptr);
    // The managed and the native view are different objects for one component; the instance ID is
    // what they share.
    EXPECT_EQ(found->GetInstanceID(), view.GetInstanceID());
    LogCapture log;
    EXPECT_EQ(RovedEngine::NetworkView::Find(RovedEngine::NetworkViewID{0, 4, 1}), nullptr);
    EXPECT_TRUE(log.Contains("View ID SceneID: 4 Level Prefix: 0 not found during lookup. Strange behaviour may occur"));
}

namespace
{
// The animation module's side of the states, kept per component by the test.
struct StatesOfAnimations : IAnimationStateNetworkProvider
{
    // Raw states of 12 bytes each, keyed by the component's address. Looking up an unknown
    // component creates an empty entry, so its count is 0.
    std::map<const Animation*, std::vector<uint8_t>> states;
    int32_t GetNetworkStateCount(Animation& animation) override
    {
        return static_cast<int32_t>(states[&animation].size() / 12);
    }
    void WriteStates(Animation& animation, uint8_t* buffer, int32_t count) override
    {
        std::memcpy(buffer, states[&animation].data(), size_t(count) * 12);
    }
    void ReadStates(Animation& animation, const uint8_t* buffer, int32_t count) override
    {
        // Replaces whatever the component had, so that afterwards the size equals the received
        // count.
        states[&animation].assign(buffer, buffer + size_t(count) * 12);
    }
};
} // namespace

TEST_F(NetworkViewTest, AnAnimationOfTwoHundredStatesSynchronisesThemAll)
{
    StatesOfAnimations provider;
    // The provider is a local of this test while the registered pointer is global, so the previous
    // one is kept to be put back at the end.
    IAnimationStateNetworkProvider* previous = GetIAnimationStateNetworkProvider();
    SetIAnimationStateNetworkProvider(&provider);
    GameObject& sender = MakeObject("Sender");
    GameObject& receiver = MakeObject("Receiver");
    auto* sending = static_cast<Roved::Component*>(
        Object::CreateByClassID(ClassID::Animation, 0, kMemBaseObject, kCreateObjectDefault));
    auto* receiving = static_cast<Roved::Component*>(
        Object::CreateByClassID(ClassID::Animation, 0, kMemBaseObject, kCreateObjectDefault));
    sender.AddComponentInternal(sending);
    receiver.AddComponentInternal(receiving);
    // The address serves as a key into the map. The reference stays valid when the receiver's
    // entry is added below, since a std::map does not move its elements.
    std::vector<uint8_t>& sent = provider.states[reinterpret_cast<Animation*>(sending)];
    for (int i = 0; i < 200; ++i)
    {
        // The first byte alternates between 0 and 1, and the bytes not named are zero. Weight sits
        // at offset 4 and time at 8: state 3 holds 1, 0.015 and 1.5. Differing records reveal lost
        // or shifted states.
        uint8_t state[12] = {uint8_t(i % 2)};
        const float weight = i / 200.0f;
        const float time = i * 0.5f;
        std::memcpy(state + 4, &weight, 4);
        std::memcpy(state + 8, &time, 4);
        sent.insert(sent.end(), state, state + 12);
    }
    // The receiver gets 200 states too, but all zero: the count matches beforehand, while the
    // contents can only come from the message.
    provider.states[reinterpret_cast<Animation*>(receiving)].resize(sent.size());
    NetworkView& from = AddView(sender, NetworkViewID::Scene(1, 0), NetworkView::kUnreliable, sending);
    NetworkView& to = AddView(receiver, NetworkViewID::Scene(2, 0), NetworkView::kUnreliable, receiving);

    BitStream message;
    // Packed for no particular player and without an earlier state, so all 200 states, 2400 bytes,
    // go into one message.
    from.PackState(message, nullptr, nullptr, 0, NetworkMessageInfo{}, MsgStateFull);
    // ReceiveState expects the stream at the start of the state, so the time, the type byte and
    // the view ID are taken off first. The ID names the sending view; the state is handed to the
    // other view directly.
    ReadTimestampPrefix(message);
    message.IgnoreBytes(1);
    NetworkViewID id;
    id.Read(message);
    to.ReceiveState(message, NetworkMessageInfo{}, MsgStateFull);
    EXPECT_EQ(provider.states[reinterpret_cast<Animation*>(receiving)], sent);
    SetIAnimationStateNetworkProvider(previous);
}
