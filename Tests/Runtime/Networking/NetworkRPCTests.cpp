// Script calls over the network: the server's relay, buffer and replay, calls for
// one player, removal of kept calls, the arguments a script method receives and the
// choice of the script that runs.

#include "Runtime/Networking/NetworkStatePacker.h"
#include "Runtime/Networking/ScriptRPC.h"
#include "Tests/Runtime/Networking/NetworkTestSupport.h"

using RakNet::BitStream;
using RakNet::Packet;
using RakNet::SystemAddress;

namespace
{
const NetworkViewID kView = NetworkViewID::Scene(1, 0);

// The recorded calls that start with the text.
std::vector<std::string> Starting(const std::vector<std::string>& calls, const std::string& text)
{
    // rfind with position 0 can match only at the very start, so a call that merely contains the
    // text is left out. The order of the calls is kept.
    std::vector<std::string> found;
    for (const std::string& call : calls)
        if (call.rfind(text, 0) == 0)
            found.push_back(call);
    return found;
}

// Adds to the network fixture a target object with a recording script, and the two halves of a
// one-string call: Text writes the argument and GreetingOf takes a received packet apart again.
class NetworkRPCTest : public NetworkTest
{
protected:
    // A game object with the scene view 1 and the script, on the manager's side.
    MonoBehaviour& ScriptedView()
    {
        GameObject& object = MakeObject("Target");
        MonoBehaviour& script = AddScript<NetworkTests::NetScript>(object);
        AddView(object, kView, NetworkView::kSyncOff);
        return script;
    }

    static void Text(BitStream& stream, const char* text)
    {
        // Serialize takes the string by reference because the same function also reads into it, so
        // the literal needs a local copy.
        std::string value = text;
        NetworkStatePacker(stream, false).Serialize(value);
    }

    // The call the peer received, its argument text decoded after the header.
    static std::string GreetingOf(const Packet& packet, uint8_t& mode, bool& relay)
    {
        // The stream carries no field tags, so the parts must be read in the order they were
        // written: view id, three mode bits, the relay bit where there is one, then the text.
        // Skipping one would shift all that follows by some bits.
        std::optional<DecodedCall> call = DecodeCall(packet);
        if (!call)
            return "not a call";
        NetworkViewID id;
        id.Read(call->arguments);
        // Three bits aligned to the right give a plain number from 0 to 7, which the tests compare
        // directly with the kRPC constants.
        mode = 0;
        call->arguments.ReadBits(&mode, 3, true);
        relay = false;
        // Only the two low bits decide whether a relay bit follows, so modes 3 and 7 have one. For
        // the others nothing is read and relay stays false.
        if ((mode & 3) == 3)
            call->arguments.Read(relay);
        std::string text;
        NetworkStatePacker(call->arguments, true).Serialize(text);
        return call->name + " " + text;
    }
};
} // namespace

TEST_F(NetworkRPCTest, ABufferedCallFromAClientIsRunRelayedKeptAndReplayedToALaterPlayer)
{
    Serve();
    MonoBehaviour& script = ScriptedView();
    ScriptedPeer first;
    ScriptedPeer second;
    // Players are numbered in the order they join: first is player 1, second is player 2, and the
    // late peer below becomes player 3. The expected texts and the kept call's playerID rest on
    // this order.
    const SystemAddress server = Join(first);
    Join(second);
    first.Call("Greet", CallStream(kView, kRPCOthersBuffered, [](BitStream& s) { Text(s, "hello"); }), server);
    ASSERT_TRUE(StepUntil([&] { return !Starting(CallsOf(script), "Greet").empty(); }));
    // The first 26 characters end just after "view 1 ". What follows is "at" and a time that
    // differs from run to run, so it is not compared.
    EXPECT_EQ(Starting(CallsOf(script), "Greet")[0].substr(0, 26), "Greet hello from 1 view 1 ");

    const auto relayed = second.Await(RakNet::ID_RPC, Stepper());
    ASSERT_TRUE(relayed.has_value());
    uint8_t mode = 0;
    bool relay = false;
    EXPECT_EQ(GreetingOf(*relayed, mode, relay), "Greet hello");
    EXPECT_TRUE(first.Take(RakNet::ID_RPC).empty()) << "not back to the caller";
    ASSERT_EQ(Manager().GetBufferedRPCs().size(), 1u);
    // The kept call remembers the player who made it, which is what a later removal by player
    // matches on.
    EXPECT_EQ(Manager().GetBufferedRPCs()[0].playerID, 1);
    EXPECT_EQ(Manager().GetBufferedRPCs()[0].name, "Greet");

    ScriptedPeer late;
    // Taken after the first call was handled and before the late player joins, so the check at the
    // end can tell a replay stamped on joining from one that carries the older time of the call.
    const RakNet::Time before = RakNet::GetTime();
    Join(late);
    const auto replayed = late.Await(RakNet::ID_RPC, Stepper());
    ASSERT_TRUE(replayed.has_value());
    EXPECT_EQ(GreetingOf(*replayed, mode, relay), "Greet hello");
    EXPECT_EQ(mode, kRPCOthersBuffered);
    EXPECT_GE(DecodeCall(*replayed)->timestamp, before) << "the join time";
}

TEST_F(NetworkRPCTest, AGroupAPlayerDoesNotTakeIsNotRelayedButStillReplayed)
{
    Serve();
    ScriptedView();
    ScriptedPeer first;
    ScriptedPeer second;
    const SystemAddress server = Join(first);
    Join(second);
    // Turns group 0 off for player 2 alone. The call must still reach the server's buffer, since
    // keeping a call does not depend on who takes its group.
    Manager().SetSendingEnabled(2, 0, false);
    first.Call("Greet", CallStream(kView, kRPCAllBuffered, [](BitStream& s) { Text(s, "quiet"); }), server);
    ASSERT_TRUE(StepUntil([&] { return Manager().GetBufferedRPCs().size() == 1; }));
    // The filled buffer shows that the server has handled the call. Pumping a little longer gives
    // a relayed copy time to arrive, as its absence can only be shown by waiting.
    second.Pump(Stepper(), 0.2);
    EXPECT_TRUE(second.Take(RakNet::ID_RPC).empty());
    ScriptedPeer late;
    Join(late);
    Manager().SetSendingEnabled(3, 0, false);
    EXPECT_TRUE(late.Await(RakNet::ID_RPC, Stepper()).has_value()) << "replays ignore groups";
}

TEST_F(NetworkRPCTest, RemovingKeptCallsMatchesPlayerViewAndGroup)
{
    Serve();
    // The three kept calls share one stream, so only the name, player, view and group given to
    // BufferRPC tell them apart.
    BitStream stream = CallStream(kView, kRPCAllBuffered);
    Manager().BufferRPC("A", 1, kView, 0, stream);
    Manager().BufferRPC("B", 2, kView, 3, stream);
    Manager().BufferRPC("C", 1, NetworkViewID::Scene(2, 0), 0, stream);
    Manager().SetDebugLevel(1);
    struct Case
    {
        int32_t player;
        NetworkViewID view;
        uint32_t mask;
        size_t left;
        const char* logged;
    };
    // The rows run in order, each on what the one before left. Mask 0 matches no group, so all
    // three stay. Player 1 with kView takes A only: B has another player and C another view. Bit 3
    // of the mask takes B, which is in group 3. The last row takes C. Player -1 and an unset view
    // id match any player and any view.
    for (const Case& c : {Case{-1, NetworkViewID(), 0, 3, "0 RPC function were removed with RemoveRPC"},
                          Case{1, kView, 0xFFFFFFFFu, 2, "RPC A with SceneID: 1 Level Prefix: 0, player ID 1 and group 0"},
                          Case{-1, NetworkViewID(), 1u << 3, 1, "1 RPC function were removed"},
                          Case{-1, NetworkViewID(), 0xFFFFFFFFu, 0, "1 RPC function were removed"}})
    {
        // Each row needs its own capture: the last two look for the same text, and a message from
        // the earlier one would satisfy the later check.
        LogCapture log;
        Manager().RemoveRPCs(c.player, c.view, c.mask);
        EXPECT_EQ(Manager().GetBufferedRPCs().size(), c.left) << c.logged;
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    }
}

TEST_F(NetworkRPCTest, AClientRemovesOnlyItsOwnKeptCallsThroughTheServer)
{
    Serve();
    ScriptedPeer first;
    const SystemAddress server = Join(first);
    BitStream stream = CallStream(kView, kRPCAllBuffered);
    Manager().BufferRPC("Mine", 1, kView, 0, stream);
    Manager().BufferRPC("Theirs", 2, kView, 0, stream);
    // The request holds the message id, the player, the view id and the group mask, in that order.
    // The unset view id and the full mask leave the player as the only condition.
    const auto drop = [&](int32_t player)
    {
        BitStream request;
        request.Write(static_cast<uint8_t>(MsgDropBufferedRpcs));
        request.Write(player);
        NetworkViewID().Write(request);
        request.Write(0xFFFFFFFFu);
        first.Send(request, server);
    };
    LogCapture log;
    // The sender is player 1, so asking for player 2's calls is refused and both entries stay.
    drop(2);
    ASSERT_TRUE(StepUntil([&] { return log.Contains("to remove the buffered RPCs of player 2 was refused."); }));
    EXPECT_EQ(Manager().GetBufferedRPCs().size(), 2u);
    // From a client, -1 does not reach everyone's calls as it does in a direct RemoveRPCs on the
    // server: only the sender's own entry goes and "Theirs" stays.
    drop(-1);
    ASSERT_TRUE(StepUntil([&] { return Manager().GetBufferedRPCs().size() == 1; }));
    EXPECT_EQ(Manager().GetBufferedRPCs()[0].name, "Theirs");
}

TEST_F(NetworkRPCTest, ACallForOnePlayerIsRelayedToItAloneWithTheFlagCleared)
{
    Serve();
    MonoBehaviour& script = ScriptedView();
    ScriptedPeer first;
    ScriptedPeer second;
    const SystemAddress server = Join(first);
    Join(second);
    // The last two arguments are the relay flag and the player the call is for. Player 1 asks the
    // server to pass it to player 2, and the copy that arrives there must have the flag cleared,
    // so that player 2 runs it instead of passing it on.
    first.Call("Greet", CallStream(kView, kRPCOnePlayer, [](BitStream& s) { Text(s, "psst"); }, true, 2), server);
    const auto relayed = second.Await(RakNet::ID_RPC, Stepper());
    ASSERT_TRUE(relayed.has_value());
    uint8_t mode = 0;
    bool relay = true;
    EXPECT_EQ(GreetingOf(*relayed, mode, relay), "Greet psst");
    EXPECT_EQ(mode, kRPCOnePlayer);
    EXPECT_FALSE(relay);
    EXPECT_TRUE(Starting(CallsOf(script), "Greet").empty()) << "the server does not run it";

    LogCapture log;
    // Only players 1 and 2 have joined, so there is nobody to pass a call for player 9 to, and the
    // server reports it.
    first.Call("Greet", CallStream(kView, kRPCOnePlayer, [](BitStream& s) { Text(s, "x"); }, true, 9), server);
    ASSERT_TRUE(StepUntil([&] { return log.Contains("Couldn't relay RPC call 'Greet' because the player 9 is not "
                                                    "connected"); }));
}

TEST_F(NetworkRPCTest, ACallForThisPlayerRunsHereAndACallEndingAfterTheModeRunsToo)
{
    ScriptedPeer server;
    BecomeClientOf(server);
    MonoBehaviour& script = ScriptedView();
    Manager().GetPeer().RegisterAsRemoteProcedureCall("Greet",
                                                      [](RakNet::RPCParameters& call) { ReceiveScriptRPC("Greet", call); });
    const SystemAddress from = Manager().GetServerAddress();
    BitStream cleared = CallStream(kView, kRPCOnePlayer, [](BitStream& s) { Text(s, "for you"); });
    // The parameters are built by hand, so the sender and the time are known exactly. The length
    // is given in bits, because a call need not end on a byte boundary. The server's address is
    // reported as player 0, and 4000 milliseconds become 4.000 seconds.
    RakNet::RPCParameters call{cleared.GetData(), cleared.GetNumberOfBitsUsed(), from, 4000, nullptr};
    ReceiveScriptRPC("Greet", call);
    EXPECT_EQ(CallsOf(script), (std::vector<std::string>{"Greet for you from 0 view 1 at 4.000"}));
    ClearCalls();
    RakNet::RPCParameters untimed{cleared.GetData(), cleared.GetNumberOfBitsUsed(), from, 0, nullptr};
    ReceiveScriptRPC("Greet", untimed);
    EXPECT_EQ(CallsOf(script), (std::vector<std::string>{"Greet for you from 0 view 1 at 0.000"}))
        << "a call sent without a timestamp reads as time 0";

    ClearCalls();
    BitStream bare;
    WriteRPCHeader(bare, kView, kRPCOnePlayer, false, 0);
    // With the flag false the header ends in the relay bit, so dropping one bit leaves a call that
    // stops right after the mode. It must count as a call for this player. Pick takes no
    // arguments, so nothing else is needed from the stream.
    BitStream headerOnly = BitStream::FromBits(bare.GetData(), bare.GetNumberOfBitsUsed() - 1);
    RakNet::RPCParameters shortCall{headerOnly.GetData(), headerOnly.GetNumberOfBitsUsed(), from, 0, nullptr};
    LogCapture log;
    ReceiveScriptRPC("Pick", shortCall);
    EXPECT_EQ(CallsOf(script), (std::vector<std::string>{"Pick first"}));
}

TEST_F(NetworkRPCTest, ArgumentsOfEveryKindReachTheMethod)
{
    MonoBehaviour& script = ScriptedView();
    BitStream stream;
    NetworkStatePacker packer(stream, false);
    bool flag = true;
    int32_t number = -7;
    float real = 2.5f;
    std::string text = "text";
    int32_t player = 4;
    NetworkViewID id = NetworkViewID::Allocated(77);
    Vector3f position{0, 3, 0};
    Quaternionf rotation{0, 0, 0, 1};
    // The values must be written in the order of TakeAll's parameters, since nothing in the stream
    // says which value belongs to which. The player goes as a bare 32-bit number and arrives as a
    // NetworkPlayer with index 4.
    packer.Serialize(flag);
    packer.Serialize(number);
    packer.Serialize(real, 0);
    packer.Serialize(text);
    packer.Serialize(player);
    packer.Serialize(id);
    packer.Serialize(position, 0);
    packer.Serialize(rotation, 0);
    // An array goes as its element count followed by the raw bytes of the elements: 3 and then 12
    // bytes here, and below 1 and then the bytes of one vector.
    int32_t count = 3;
    packer.Serialize(count);
    int32_t numbers[3] = {1, 2, 3};
    packer.Serialize(reinterpret_cast<uint8_t*>(numbers), sizeof numbers);
    count = 1;
    packer.Serialize(count);
    Vector3f points[1] = {Vector3f{0, 0, 9}};
    packer.Serialize(reinterpret_cast<uint8_t*>(points), sizeof points);
    NetworkView::InvokeRPC(script.GetGameObject(), "TakeAll", stream, SystemAddress(), kView, 0, nullptr);
    // TakeAll prints one component of each compound value: y of the position (3), w of the
    // rotation (1) and z of each point (9).
    EXPECT_EQ(CallsOf(script), (std::vector<std::string>{
                                   "TakeAll 1 -7 2.500 text 4 77/0 3.000 1.000 [1,2,3] [9.000]"}));
}

TEST_F(NetworkRPCTest, TheMessageInfoTakesNoBitsAndTellsTheTimeInSeconds)
{
    // A 4-byte value before the message info: the info (with its double) still lands aligned.
    MonoBehaviour& script = ScriptedView();
    BitStream stream;
    // This number is all the stream holds, and it becomes the player argument. The info is filled
    // from the other arguments of InvokeRPC: the unset address gives sender -1, kView gives view
    // 1, and 1500 milliseconds give 1.500.
    stream.Write(int32_t(6));
    NetworkView::InvokeRPC(script.GetGameObject(), "Stamp", stream, SystemAddress(), kView, 1500, nullptr);
    EXPECT_EQ(CallsOf(script), (std::vector<std::string>{"Stamp 6 from -1 view 1 at 1.500"}));
}

TEST_F(NetworkRPCTest, MismatchedParametersAreLoggedAndNothingIsCalled)
{
    MonoBehaviour& script = ScriptedView();
    struct Case
    {
        const char* method;
        std::function<void(BitStream&)> arguments;
    };
    // Three ways to fail: a double parameter is refused even though all its bytes are there, Greet
    // finds no text in an empty stream, and TakeAll gets a flag bit, twelve zero words and a huge
    // number with nothing behind it, so its arguments run out.
    for (const Case& c : {Case{"TakeDouble", [](BitStream& s) { s.Write(1.5); }},
                          Case{"Greet", [](BitStream&) {}},
                          Case{"TakeAll",
                               [](BitStream& s)
                               {
                                   s.Write1();
                                   for (int i = 0; i < 12; ++i)
                                       s.Write(int32_t(0));
                                   s.Write(int32_t(1 << 30));
                               }}})
    {
        BitStream stream;
        c.arguments(stream);
        LogCapture log;
        NetworkView::InvokeRPC(script.GetGameObject(), c.method, stream, SystemAddress(), kView, 0, nullptr);
        EXPECT_TRUE(log.Contains(std::string("Failed to invoke arriving RPC method because the parameters didn't match "
                                             "the function declaration. '") +
                                 c.method + "' of 'NetScript'."))
            << c.method;
        // The arguments must all be read before the method is entered, so a call that fails
        // halfway leaves no record.
        EXPECT_TRUE(CallsOf(script).empty()) << c.method;
    }
}

TEST_F(NetworkRPCTest, TheFirstScriptRunsAndTheSecondOnlyWhenTheFirstThrows)
{
    MonoBehaviour& first = ScriptedView();
    MonoBehaviour& second = AddScript<NetworkTests::SecondScript>(first.GetGameObject());
    BitStream none;
    // Both scripts have a Pick marked as RPC, and the one added first takes the call alone.
    NetworkView::InvokeRPC(first.GetGameObject(), "Pick", none, SystemAddress(), kView, 0, nullptr);
    EXPECT_EQ(AllCalls(), (std::vector<std::string>{"Pick first"}));
    ClearCalls();
    // Pick throws before it records anything, so the call moves on to the second script. The
    // exception is logged and does not come out of InvokeRPC.
    ScriptOf(first).m_Throws = true;
    LogCapture log;
    NetworkView::InvokeRPC(first.GetGameObject(), "Pick", none, SystemAddress(), kView, 0, nullptr);
    EXPECT_EQ(CallsOf(second), (std::vector<std::string>{"Pick second"}));
    EXPECT_TRUE(log.Contains("first script failed"));
}

TEST_F(NetworkRPCTest, UnknownUnmarkedAndMissingTargetsAreReported)
{
    MonoBehaviour& script = ScriptedView();
    BitStream none;
    struct Case
    {
        const char* method;
        const char* logged;
    };
    // The messages are matched letter for letter, so a change to their wording has to be made here
    // as well.
    for (const Case& c : {Case{"Nobody", "RPC call failed because the function 'Nobody' does not exist in any script "
                                         "attached to'Target'"},
                          Case{"NotMarked", "RPC call failed because the function 'NotMarked' in 'NetScript' does not "
                                            "have the RPC attribute."}})
    {
        LogCapture log;
        NetworkView::InvokeRPC(script.GetGameObject(), c.method, none, SystemAddress(), kView, 0, nullptr);
        EXPECT_TRUE(log.Contains(c.logged)) << c.method;
    }
    EXPECT_TRUE(CallsOf(script).empty());

    Serve();
    ScriptedPeer client;
    const SystemAddress server = Join(client);
    LogCapture log;
    // This time the call comes over the network and names scene view 9, which no object has, so it
    // fails at the view, before a script is looked for.
    client.Call("Greet", CallStream(NetworkViewID::Scene(9, 0), kRPCServer), server);
    ASSERT_TRUE(StepUntil([&] { return log.Contains("Could't invoke RPC function 'Greet' because the networkView "
                                                    "'SceneID: 9 Level Prefix: 0' doesn't exist"); }));
}

TEST_F(NetworkRPCTest, ACallReturningAnEnumeratorRunsAsACoroutine)
{
    MonoBehaviour& script = ScriptedView();
    BitStream none;
    NetworkView::InvokeRPC(script.GetGameObject(), "Later", none, SystemAddress(), kView, 0, nullptr);
    // The part before the yield runs inside InvokeRPC itself. The rest waits for the next frame.
    EXPECT_EQ(CallsOf(script), (std::vector<std::string>{"Later begin"}));
    RunFrame();
    EXPECT_EQ(CallsOf(script), (std::vector<std::string>{"Later begin", "Later end"}));
}

TEST_F(NetworkRPCTest, AViewSendsACallToTheServerAndRunsItHereWhenMeantForAll)
{
    ScriptedPeer server;
    BecomeClientOf(server);
    MonoBehaviour& script = ScriptedView();
    auto& view = *static_cast<NetworkView*>(script.GetGameObject().QueryComponentExactClassID(ClassID::NetworkView));
    // The lambda only writes the arguments; the header comes from the view, and GreetingOf reads
    // both back from the packet below.
    ASSERT_TRUE(view.RPC("Greet", kRPCAllBuffered,
                         [](NetworkStatePacker& packer)
                         {
                             std::string text = "all";
                             packer.Serialize(text);
                         }));
    // Checked before the server has been stepped, so the local run does not wait for an answer.
    EXPECT_EQ(CallsOf(script).size(), 1u);
    const auto sent = server.Await(RakNet::ID_RPC, Stepper());
    ASSERT_TRUE(sent.has_value());
    uint8_t mode = 0;
    bool relay = false;
    EXPECT_EQ(GreetingOf(*sent, mode, relay), "Greet all");
    // The mode arrives unchanged, so the server can see that the call is to be kept and is meant
    // for all.
    EXPECT_EQ(mode, kRPCAllBuffered);
}
