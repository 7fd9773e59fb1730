// Objects instantiated and destroyed over the network, and view-ID batches: what
// the receiving peer makes of the calls, and what the server refuses from peers
// that do not own the view IDs.

#include "External/RakNet/StringCompressor.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Networking/NetworkStatePacker.h"
#include "Tests/Runtime/Networking/NetworkTestSupport.h"

#include <limits>

using RakNet::BitStream;
using RakNet::SystemAddress;

namespace
{
class NetworkInstantiateTest : public NetworkTest
{
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        m_Prefab = &MakeObject("Ship");
        AddComponent<NetworkView>(*m_Prefab);
        AddScript<NetworkTests::NetScript>(*m_Prefab);
        GameObject& turret = MakeObject("Turret", &T(*m_Prefab));
        AddComponent<NetworkView>(turret);
        AddComponent<NetworkView>(turret);
        m_Guid.data[0] = 0x1234;
        Manager().GetAssetToPrefab()[m_Guid] = PPtr<GameObject>(m_Prefab);
    }

    // The fields of an instantiate call: group, GUID, component, pose, view IDs.
    static constexpr int32_t kCountOfIDs = std::numeric_limits<int32_t>::min();
    BitStream InstantiateCall(std::initializer_list<uint32_t> ids, uint8_t component = 255,
                              int32_t claimed = kCountOfIDs, const GUID* guid = nullptr) const
    {
        BitStream stream;
        NetworkStatePacker packer(stream, false);
        int32_t group = 0;
        packer.Serialize(group);
        for (uint32_t word : (guid != nullptr ? *guid : m_Guid).data)
        {
            auto value = static_cast<int32_t>(word);
            packer.Serialize(value);
        }
        packer.Serialize(component);
        Vector3f position{1, 2, 3};
        Quaternionf rotation{0, 0, 0, 1};
        packer.Serialize(position, 0);
        packer.Serialize(rotation, 0);
        int32_t count = claimed != kCountOfIDs ? claimed : static_cast<int32_t>(ids.size());
        packer.Serialize(count);
        for (uint32_t id : ids)
        {
            NetworkViewID view = NetworkViewID::Allocated(id);
            packer.Serialize(view);
        }
        return stream;
    }

    // The views of the object's hierarchy, depth-first, with their IDs.
    static std::vector<uint32_t> ViewIDsBelow(GameObject& object)
    {
        std::vector<uint32_t> ids;
        std::function<void(Transform&)> walk = [&](Transform& transform)
        {
            GameObject& owner = transform.GetGameObject();
            for (size_t i = 0; i < owner.GetComponentCount(); ++i)
                if (owner.GetComponentClassIDAtIndex(i) == ClassID::NetworkView)
                    ids.push_back(static_cast<NetworkView&>(owner.GetComponentAtIndex(i)).GetViewID().id);
            for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
                walk(transform.GetChild(i));
        };
        walk(T(object));
        return ids;
    }

    GameObject* m_Prefab = nullptr;
    GUID m_Guid;
};
} // namespace

TEST_F(NetworkInstantiateTest, AServerClonesTheWholePrefabGivesItsViewsTheIDsAndRelaysTheCall)
{
    Serve();
    ScriptedPeer owner;
    ScriptedPeer other;
    const SystemAddress server = Join(owner);
    Join(other);
    ClearCalls();
    // Player 1 holds batches 0 and 1 of 50.
    owner.Call(kRPCNetworkInstantiate, InstantiateCall({10, 11, 12}), server);
    GameObject* clone = nullptr;
    ASSERT_TRUE(StepUntil(
        [&]
        {
            clone = Manager().FindNetworkView(NetworkViewID::Allocated(10)) != nullptr
                        ? &Manager().FindNetworkView(NetworkViewID::Allocated(10))->GetGameObject()
                        : nullptr;
            return clone != nullptr;
        }));
    EXPECT_STREQ(clone->GetName(), "Ship(Clone)");
    EXPECT_EQ(ViewIDsBelow(*clone), (std::vector<uint32_t>{10, 11, 12}));
    EXPECT_EQ(T(*clone).GetLocalPosition().y, 2.0f);
    EXPECT_EQ(AllCalls(), (std::vector<std::string>{"OnNetworkInstantiate from 1"}));
    const auto relayed = other.Await(RakNet::ID_RPC, Stepper());
    ASSERT_TRUE(relayed.has_value());
    EXPECT_EQ(DecodeCall(*relayed)->name, kRPCNetworkInstantiate);
    ASSERT_EQ(Manager().GetBufferedRPCs().size(), 1u) << "kept for later players";
    EXPECT_EQ(Manager().GetBufferedRPCs()[0].playerID, 1);
}

TEST_F(NetworkInstantiateTest, AServerRefusesViewIDsTheSenderDoesNotOwn)
{
    Serve();
    ScriptedPeer first;
    ScriptedPeer second;
    const SystemAddress server = Join(first);
    Join(second);
    LogCapture log;
    // 120 is in batch 2, player 2's.
    first.Call(kRPCNetworkInstantiate, InstantiateCall({10, 120, 12}), server);
    ASSERT_TRUE(StepUntil([&] { return log.Contains("Network.Instantiate from player 1 was refused: the view ID "
                                                    "'AllocatedID: 120' is not its own."); }));
    second.Pump(Stepper(), 0.1);
    EXPECT_TRUE(second.Take(RakNet::ID_RPC).empty()) << "nothing relayed";
    EXPECT_TRUE(Manager().GetBufferedRPCs().empty());
    EXPECT_EQ(log.CountContaining("(Clone)"), 0u);
}

TEST_F(NetworkInstantiateTest, CallsThatCannotBeMadeAreRefusedWithTheirMessage)
{
    GUID unknown;
    unknown.data[0] = 99;
    struct Case
    {
        BitStream call;
        const char* logged;
    };
    const Case cases[] = {
        {InstantiateCall({10, 11, 12}, uint8_t(m_Prefab->GetComponentCount())),
         "Network.Instantiate component index is out of bounds."},
        {InstantiateCall({10}, 255, 1000000), "Network.Instantiate claimed 1000000 view IDs but the call holds at "
                                              "most 1; it was ignored."},
        {InstantiateCall({10}, 255, -4), "Network.Instantiate claimed -4 view IDs"},
        {InstantiateCall({10, 11, 12}, 255, kCountOfIDs, &unknown),
         "Network.Instantiate on the receiving client failed because the asset couldn't be found in the project"},
        {BitStream(), "Received a malformed Network.Instantiate call; it was ignored."},
    };
    for (const Case& c : cases)
    {
        BitStream call = BitStream::FromBits(c.call.GetData(), c.call.GetNumberOfBitsUsed());
        LogCapture log;
        EXPECT_EQ(Manager().InstantiateFromStream(call, SystemAddress(), 0), nullptr) << c.logged;
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    }
}

TEST_F(NetworkInstantiateTest, AScriptComponentWithoutItsScriptIsReportedAndTheOthersStillHearOfTheInstantiate)
{
    GameObject& turret = T(*m_Prefab).GetChild(0).GetGameObject();
    AddComponent<MonoBehaviour>(turret);
    ClearCalls();
    BitStream call = InstantiateCall({50, 51, 52});
    LogCapture log;
    GameObject* clone = Manager().InstantiateFromStream(call, SystemAddress(), 0);
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(log.Contains("Network instantiated object, Turret, has a missing script component attached"));
    EXPECT_EQ(AllCalls(), (std::vector<std::string>{"OnNetworkInstantiate from -1"}));
}

TEST_F(NetworkInstantiateTest, FewerIDsThanViewsAreLoggedAndTheCloneKeepsThoseGiven)
{
    BitStream call = InstantiateCall({30, 31});
    LogCapture log;
    GameObject* clone = Manager().InstantiateFromStream(call, SystemAddress(), 0);
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(log.Contains("Network.Instantiate received non-matching number of view id's as contained in prefab"));
    EXPECT_EQ(ViewIDsBelow(*clone), (std::vector<uint32_t>{30, 31, 0}));

    log.Clear();
    // Component index 1 names the script component: the clone is still the whole object.
    BitStream component = InstantiateCall({40, 41, 42}, 1);
    GameObject* byComponent = Manager().InstantiateFromStream(component, SystemAddress(), 0);
    ASSERT_NE(byComponent, nullptr);
    EXPECT_EQ(ViewIDsBelow(*byComponent), (std::vector<uint32_t>{40, 41, 42}));
    EXPECT_FALSE(log.Contains("non-matching"));
}

TEST_F(NetworkInstantiateTest, AServerDestroysOnlyForTheOwnerAndRelaysWhatItDestroyed)
{
    Serve();
    ScriptedPeer first;
    ScriptedPeer second;
    const SystemAddress server = Join(first);
    Join(second);
    GameObject& mine = MakeObject("Mine");
    GameObject& theirs = MakeObject("Theirs");
    AddView(mine, NetworkViewID::Allocated(10));
    AddView(theirs, NetworkViewID::Allocated(110));
    const auto destroy = [&](uint32_t id)
    {
        BitStream call;
        NetworkViewID::Allocated(id).Write(call);
        first.Call(kRPCNetworkDestroy, call, server);
    };
    LogCapture log;
    destroy(110);
    ASSERT_TRUE(StepUntil([&] { return log.Contains("Network.Destroy of view ID 'AllocatedID: 110' from"); }));
    EXPECT_TRUE(log.Contains("was refused: the view is not its own."));
    EXPECT_NE(Manager().FindNetworkView(NetworkViewID::Allocated(110)), nullptr);
    second.Pump(Stepper(), 0.1);
    EXPECT_TRUE(second.Take(RakNet::ID_RPC).empty());

    const int32_t mineID = mine.GetInstanceID();
    destroy(10);
    ASSERT_TRUE(StepUntil([&] { return DereferenceInstanceID(mineID) == nullptr; }));
    const auto relayed = second.Await(RakNet::ID_RPC, Stepper());
    ASSERT_TRUE(relayed.has_value());
    EXPECT_EQ(DecodeCall(*relayed)->name, kRPCNetworkDestroy);
    std::erase(m_Objects, &mine);
}

TEST_F(NetworkInstantiateTest, AClientDestroysWhatTheServerTellsAndReportsMissingViews)
{
    ScriptedPeer server;
    const SystemAddress client = BecomeClientOf(server);
    GameObject& ship = MakeObject("Doomed");
    AddView(ship, NetworkViewID::Allocated(120));
    const int32_t shipID = ship.GetInstanceID();
    for (uint32_t id : {120u, 121u})
    {
        BitStream call;
        NetworkViewID::Allocated(id).Write(call);
        server.Call(kRPCNetworkDestroy, call, client);
    }
    LogCapture log;
    ASSERT_TRUE(StepUntil([&] { return log.Contains("Couldn't perform remote Network.Destroy because the network view "
                                                    "'AllocatedID: 121' could not be located."); }));
    EXPECT_EQ(DereferenceInstanceID(shipID), nullptr);
    std::erase(m_Objects, &ship);
}

TEST_F(NetworkInstantiateTest, TheServerHandsOutBatchesAndAClientTakesThemOnlyFromTheServer)
{
    Serve();
    ScriptedPeer client;
    const SystemAddress server = Join(client);
    client.Call(kRPCRequestViewIDBatch, BitStream(), server);
    const auto answer = client.Await(RakNet::ID_RPC, Stepper());
    ASSERT_TRUE(answer.has_value());
    std::optional<DecodedCall> call = DecodeCall(*answer);
    ASSERT_EQ(call->name, kRPCReceiveViewIDBatch);
    uint32_t batch = 0;
    ASSERT_TRUE(call->arguments.Read(batch));
    EXPECT_EQ(batch, 2u) << "after the two of the welcome";
    EXPECT_EQ(Manager().GetViewIDOwner(NetworkViewID::Allocated(120)), 1);
}

TEST_F(NetworkInstantiateTest, APlayerGetsAtMostAThousandBatches)
{
    Serve();
    ScriptedPeer client;
    const SystemAddress server = Join(client);
    // The welcome gave batches 0 and 1; the thousandth is still handed out, a further one is not.
    while (Manager().GetViewIDAllocator().CountBatchesOf(1) < 999)
        Manager().GetViewIDAllocator().AllocateBatch(1);
    client.Call(kRPCRequestViewIDBatch, BitStream(), server);
    const auto answer = client.Await(RakNet::ID_RPC, Stepper());
    ASSERT_TRUE(answer.has_value());
    uint32_t batch = 0;
    ASSERT_TRUE(DecodeCall(*answer)->arguments.Read(batch));
    EXPECT_EQ(batch, 999u);
    LogCapture log;
    client.Call(kRPCRequestViewIDBatch, BitStream(), server);
    ASSERT_TRUE(StepUntil(
        [&] { return log.Contains("Refused a view ID batch to player 1, who already holds 1000 batches."); }));
    client.Pump(Stepper(), 0.1);
    EXPECT_TRUE(client.Take(RakNet::ID_RPC).empty());
    EXPECT_EQ(Manager().GetViewIDAllocator().CountBatchesOf(1), 1000u);
}

TEST_F(NetworkInstantiateTest, AClientAddsABatchFromItsServerOnly)
{
    ScriptedPeer server;
    const SystemAddress client = BecomeClientOf(server);
    BitStream batch;
    batch.Write(uint32_t(9));
    BitStream frame;
    frame.Write(static_cast<uint8_t>(RakNet::ID_RPC));
    RakNet::StringCompressor::EncodeString(kRPCReceiveViewIDBatch, frame);
    frame.Write(uint8_t(0));
    frame.Write(static_cast<uint32_t>(batch.GetNumberOfBitsUsed()));
    frame.Write(batch.GetData(), batch.GetNumberOfBytesUsed());
    LogCapture log;
    Manager().HandlePacket(PacketFrom(SystemAddress::FromText("127.0.0.1", 1), frame));
    EXPECT_TRUE(log.Contains("Failed receiving RPC batch index"));
    EXPECT_FALSE(Manager().IsViewIDMine(NetworkViewID::Allocated(460)));
    server.Call(kRPCReceiveViewIDBatch, batch, client);
    ASSERT_TRUE(StepUntil([&] { return Manager().IsViewIDMine(NetworkViewID::Allocated(460)); }));
}
