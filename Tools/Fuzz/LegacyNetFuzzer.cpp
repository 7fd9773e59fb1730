/*
 * Turns each input into packets, bit streams or call frames and runs them through the networking
 * code inside one long-lived engine. LLVMFuzzerInitialize starts the runtime once and builds the
 * managers, a sender address and a few networked objects. The modes that go through the network
 * manager first call BecomeServer or BecomeClient, which switch the role only when it is not
 * already held, so state carries over from input to input. CleanUp then removes objects that calls
 * created. Broken expectations end in abort, which libFuzzer reports as a crash.
 */
#include "External/ManagedRuntime/Declare.h"
#include "External/RakNet/BitStream.h"
#include "External/RakNet/DataStructuresTable.h"
#include "External/RakNet/RakPeer.h"
#include "External/RakNet/StringCompressor.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Networking/Network.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtilityInterface.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Networking/ConnectionTester.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkMessages.h"
#include "Runtime/Networking/NetworkStatePacker.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

// libFuzzer target over what the legacy multiplayer layer reads from other peers:
// whole packets through every message handler of the network manager as a server
// (with a joined player at the sender's address) and as a client (welcomed by the
// sender), of the master-server client and of the connection tester; the calls by
// name (the four internal ones and script calls of every argument kind on views
// observing a transform and a script); bit-stream reads of every kind, view IDs in
// their compact form, delta-compressed state against a previous record, procedure
// frames and texts. The first byte chooses.

using RakNet::BitStream;

namespace
{
// ---- A script with calls of every argument kind and a serialised state.
struct FuzzScript : RovedEngine::MonoBehaviour
{
    int32_t m_Value;
    void Everything(bool, int32_t, float, System::String*, RovedEngine::NetworkPlayer, RovedEngine::NetworkViewID,
                    RovedEngine::Vector3, RovedEngine::Quaternion, RovedEngine::NetworkMessageInfo)
    {
    }
    void Arrays(ri2var::Array<bool>*, ri2var::Array<uint8_t>*, ri2var::Array<int32_t>*, ri2var::Array<float>*,
                ri2var::Array<RovedEngine::NetworkPlayer>*, ri2var::Array<RovedEngine::NetworkViewID>*,
                ri2var::Array<RovedEngine::Vector3>*, ri2var::Array<RovedEngine::Quaternion>*)
    {
    }
    // A double appears in neither signature above, so a call to this name reaches the handling of
    // a parameter kind they do not cover.
    void Unsupported(double) {}
    void Throws() { ri2var::Throw<System::InvalidOperationException>("fuzz"); }
    void OnSerializeNetworkView(RovedEngine::BitStream* stream, RovedEngine::NetworkMessageInfo)
    {
        // The order of these two calls is the format of the state. The text starts as null, and
        // whatever arrives is dropped with the local.
        stream->Serializei(&m_Value);
        System::String* text = nullptr;
        stream->Serialize(text);
    }
    void OnNetworkInstantiate(RovedEngine::NetworkMessageInfo) {}

    static void Describe(ri2var::ClassBuilder<FuzzScript>& c)
    {
        using Self = FuzzScript;
        // Each RPC attribute belongs to the method named just before it. The last two methods
        // carry none, being engine callbacks and not calls by name.
        c.Name("LegacyNetFuzz", "FuzzScript")
            .Parent<RovedEngine::MonoBehaviour>()
            .RI2VAR_FIELD(m_Value)
            .RI2VAR_METHOD(Everything)
            .Attribute<RovedEngine::RPC>()
            .RI2VAR_METHOD(Arrays)
            .Attribute<RovedEngine::RPC>()
            .RI2VAR_METHOD(Unsupported)
            .Attribute<RovedEngine::RPC>()
            .RI2VAR_METHOD(Throws)
            .Attribute<RovedEngine::RPC>()
            .RI2VAR_METHOD(OnSerializeNetworkView)
            .RI2VAR_METHOD(OnNetworkInstantiate);
    }
};

void DescribeFuzzAssembly(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<FuzzScript>();
}
// The name has to match the one given to SetAssemblyNames during setup.
const ri2var::AssemblyDefinition kFuzzAssembly{"LegacyNetFuzz.dll", &DescribeFuzzAssembly};

// Calls picks an entry by a byte modulo the length, 8: byte 13 gives index 5, Arrays. The last
// four must stay spelled like the methods of FuzzScript.
const char* const kCallNames[] = {kRPCNetworkInstantiate, kRPCRequestViewIDBatch, kRPCReceiveViewIDBatch,
                                  kRPCNetworkDestroy,     "Everything",           "Arrays",
                                  "Unsupported",          "Throws"};

bool SwallowConsole(int, const char*, va_list)
{
    return false;
}

NetworkManager* gManager = nullptr;
MasterServerInterface* gMaster = nullptr;
ConnectionTester* gTester = nullptr;
// Instance IDs of the objects made by MakeViewObject; CleanUp destroys owners of views that are
// not listed here.
std::set<int32_t> gSceneObjects;
// PacketOf stamps this address on its packets and BecomeServer looks the joined player up by it,
// so it must be set before the first packet.
RakNet::SystemAddress gSender;

RakNet::Packet PacketOf(const uint8_t* data, size_t size)
{
    RakNet::Packet packet;
    packet.systemAddress = gSender;
    packet.guid.g = 4000;
    packet.bytes.assign(data, data + size);
    return packet;
}

void Give(std::initializer_list<uint8_t> bytes)
{
    const std::vector<uint8_t> data(bytes);
    gManager->HandlePacket(PacketOf(data.data(), data.size()));
}

// A disconnect forgets who owns the views: their IDs give it back.
void RefreshOwners()
{
    gManager->ForEachView([](NetworkView& view) { view.SetViewID(view.GetViewID()); });
}

// The sender is a joined player of this server, or the server this client joined.
void BecomeServer()
{
    // Being a server is not enough: an earlier packet may have removed the sender's player, and
    // then the server is rebuilt so that the sender joins again.
    if (gManager->IsServer() && gManager->FindPlayerRecord(gSender) != nullptr)
        return;
    gManager->Disconnect(0, true);
    if (!gManager->InitializeServer(4, 0))
        std::abort();
    Give({MsgJoinRequest, 0, 0, 0, 1});
    RefreshOwners();
}

void BecomeClient()
{
    if (gManager->IsClient())
        return;
    gManager->Disconnect(0, true);
    Give({RakNet::ID_CONNECTION_REQUEST_ACCEPTED});
    Give({MsgWelcome, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 50, 0, 0, 0, 1, 0, 0, 0, 4});
    RefreshOwners();
}

// The script is attached even when the view observes the transform, so calls by name can find
// their methods on each of these objects. The view ID is set last, after the mode and the observed
// component.
GameObject& MakeViewObject(const char* name, const NetworkViewID& id, int32_t mode, bool observeScript)
{
    static const char* const components[] = {"Transform", "NetworkView", nullptr};
    GameObject* object = GetGameObjectUtility()->CreateGameObject(name, components);
    auto* script = static_cast<MonoBehaviour*>(
        Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    script->SetScriptClass(ri2var::ClassOf<FuzzScript>());
    object->AddComponentInternal(script);
    auto* view = static_cast<NetworkView*>(object->QueryComponentExactClassID(ClassID::NetworkView));
    view->SetStateSynchronization(mode);
    view->SetObserved(observeScript ? static_cast<Roved::Component*>(script) : object->GetTransform());
    view->SetViewID(id);
    gSceneObjects.insert(object->GetInstanceID());
    return *object;
}

// Objects instantiated by a call are destroyed after it, and kept calls forgotten,
// so nothing grows from one input to the next.
void CleanUp()
{
    // Objects are gathered first and destroyed afterwards, so the walk over the views has ended
    // before any view goes away. The search of the list keeps an object with two views from being
    // destroyed twice.
    std::vector<GameObject*> clones;
    gManager->ForEachView(
        [&](NetworkView& view)
        {
            GameObject* object = view.GetGameObjectPtr();
            if (object != nullptr && gSceneObjects.count(object->GetInstanceID()) == 0 &&
                std::find(clones.begin(), clones.end(), object) == clones.end())
                clones.push_back(object);
        });
    for (GameObject* clone : clones)
        GetGameObjectUtility()->DestroyObjectWithChecks(clone, true);
    // Up to 32 kept calls stay, so later inputs can meet calls kept by earlier ones; a 33rd
    // triggers the removal.
    if (gManager->IsServer() && gManager->GetBufferedRPCs().size() > 32)
        gManager->RemoveRPCs(-1, NetworkViewID(), 0xFFFFFFFFu);
}

// ---- The modes
void ThroughHandlers(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    if ((data[0] & 1) != 0)
        BecomeServer();
    else
        BecomeClient();
    gManager->HandlePacket(PacketOf(data + 1, size - 1));
}

void ThroughMasterAndTester(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    RakNet::Packet packet = PacketOf(data + 1, size - 1);
    // A redirect makes the peers connect to its addresses: nothing leaves the machine.
    if (packet.length() >= 13 && packet.bytes[0] == MsgMasterRedirect)
    {
        // The packet carries an address with its bits inverted, high byte first, hence the
        // complement and the shifts of 24, 16, 8 and 0. The addresses fill bytes 1 to 4 and 7 to
        // 10, within the 13 checked above; the two bytes after each stay as the input gave them.
        const uint32_t loopback = ~RakNet::SystemAddress::FromText("127.0.0.1", 0).binaryAddress;
        for (size_t at : {size_t(1), size_t(7)})
            for (int i = 0; i < 4; ++i)
                packet.bytes[at + i] = static_cast<uint8_t>(loopback >> (24 - 8 * i));
    }
    if ((data[0] & 1) != 0)
        gTester->HandlePacket(packet);
    else
        gMaster->HandlePacket(packet);
}

void Calls(const uint8_t* data, size_t size)
{
    // Two control bytes are needed: the first holds the role in bit 7, the time stamp in bit 6 and
    // the bits to trim in bits 0 to 2; the second picks the name.
    if (size < 2)
        return;
    if ((data[0] & 0x80) != 0)
        BecomeServer();
    else
        BecomeClient();
    // The order is fixed: message type, compressed name, stamp flag, optional time, bit count,
    // argument bits. With a well-formed head, raw input gets as far as the argument readers.
    BitStream frame;
    frame.Write(static_cast<uint8_t>(RakNet::ID_RPC));
    RakNet::StringCompressor::EncodeString(kCallNames[data[1] % std::size(kCallNames)], frame);
    const bool stamped = (data[0] & 0x40) != 0;
    frame.Write(static_cast<uint8_t>(stamped ? 1 : 0));
    if (stamped)
        frame.Write(uint64_t(123456));
    const size_t bytes = size - 2;
    // Lets the arguments end inside a byte: 3 bytes with low bits of 5 give 24 - 5 = 19 bits. With
    // no bytes nothing is trimmed, as the subtraction below would wrap around.
    const size_t unused = bytes > 0 ? std::min<size_t>(data[0] & 7, 7) : 0;
    const size_t bits = bytes * 8 - unused;
    frame.Write(static_cast<uint32_t>(bits));
    frame.WriteBits(data + 2, bits, false);
    gManager->HandlePacket(PacketOf(frame.GetData(), frame.GetNumberOfBytesUsed()));
}

void TypedReads(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    BitStream stream(data + 1, size - 1);
    uint8_t plan = data[0];
    // The step limit is needed because a failed read may consume nothing and leave bits unread.
    // The plan wraps as a byte, and its update visits all eight cases in eight steps from any
    // start: 0, 1, 6, 31, 156, 13, 66, 75 select cases 0, 1, 6, 7, 4, 5, 2, 3.
    for (int step = 0; step < 64 && stream.GetNumberOfUnreadBits() > 0; ++step, plan = plan * 5 + 1)
    {
        switch (plan % 8)
        {
        case 0:
        {
            bool value;
            stream.Read(value);
            break;
        }
        case 1:
        {
            uint16_t value;
            stream.Read(value);
            break;
        }
        case 2:
        {
            uint64_t value;
            stream.Read(value);
            break;
        }
        case 3:
        {
            // The bit count runs from 1 to 53 and fits the buffer's 56 bits; plan 75 asks for 1 +
            // 22 = 23.
            uint8_t bytes[7];
            stream.ReadBits(bytes, 1 + plan % 53, plan % 2 == 0);
            break;
        }
        case 4:
        {
            RakNet::SystemAddress address;
            ReadPeerAddress(stream, address);
            break;
        }
        case 5:
            ReadTimestampPrefix(stream);
            break;
        case 6:
        {
            std::string text;
            RakNet::StringCompressor::DecodeString(text, stream);
            // A decoded text has to stay below the limit; a length equal to it already aborts.
            if (text.size() >= RakNet::StringCompressor::kDefaultMaxLength)
                std::abort();
            break;
        }
        default:
        {
            DataStructures::Table table;
            table.Deserialize(stream);
            break;
        }
        }
    }
}

void ViewIDs(const uint8_t* data, size_t size)
{
    BitStream stream(data, size);
    NetworkViewID id;
    while (id.Read(stream))
    {
        // What was read writes back and reads again to the same ID (the 64-bit form
        // reads as the zero ID, which has a compact form too).
        BitStream again;
        if (!id.Write(again))
            std::abort();
        NetworkViewID back;
        if (!back.Read(again) || !(back == id))
            std::abort();
    }
}

// Asks for one value of each kind in a fixed order. Both callers pass reading packers, so the
// zeros are only starting values. A failed read does not stop the calls after it, apart from the
// raw bytes at the end.
void SerializeAll(NetworkStatePacker& packer)
{
    bool b = false;
    uint8_t c = 0;
    int16_t s = 0;
    int32_t i = 0;
    float f = 0;
    Vector3f v;
    Quaternionf q;
    NetworkViewID id;
    std::string text;
    packer.Serialize(b);
    packer.Serialize(c);
    packer.Serialize(s);
    packer.Serialize(i);
    packer.Serialize(f, 0.1f);
    packer.Serialize(v, 0.0f);
    packer.Serialize(q, 0.001f);
    packer.Serialize(id);
    packer.Serialize(text);
    uint8_t bytes[5];
    if (packer.IsOk())
        packer.Serialize(bytes, sizeof bytes);
}

void DeltaState(const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    // The first byte splits the rest into the previous record and the stream.
    const size_t previousSize = std::min<size_t>(data[0], size - 1);
    // With size 10 and a first byte of 4, bytes 1 to 4 are the previous record and the last 5 the
    // stream; a first byte of 200 is cut to 9 and leaves the stream empty.
    const uint8_t* previous = data + 1;
    BitStream stream(previous + previousSize, size - 1 - previousSize);
    std::vector<uint8_t> next;
    NetworkStatePacker delta(stream, &next, previous, static_cast<int32_t>(previousSize), true);
    SerializeAll(delta);
    // Rewinding lets the plain reader take the same bits again, this time with no previous record.
    stream.ResetReadPointer();
    NetworkStatePacker plain(stream, true);
    SerializeAll(plain);
}

void ProcedureFrames(const uint8_t* data, size_t size)
{
    static RakNet::RakPeer peer;
    // The static initialiser registers the procedure once, on the first call; later inputs reuse
    // the peer.
    static const bool registered = []
    {
        peer.RegisterAsRemoteProcedureCall("Args",
                                           [](RakNet::RPCParameters& call)
                                           {
                                               BitStream arguments = BitStream::FromBits(call.input,
                                                                                         call.numberOfBitsOfData);
                                               NetworkStatePacker packer(arguments, true);
                                               SerializeAll(packer);
                                           });
        return true;
    }();
    (void)registered;
    BitStream frame;
    frame.Write(static_cast<uint8_t>(RakNet::ID_RPC));
    RakNet::StringCompressor::EncodeString("Args", frame);
    // The input follows the name directly, so unlike in Calls it supplies the stamp flag, the bit
    // count and the arguments itself.
    frame.Write(data, size);
    peer.HandleRPCPacket(frame.GetData(), frame.GetNumberOfBytesUsed(), RakNet::SystemAddress());
    // The bare input is tried as a frame too, so the type and the name can be malformed as well.
    peer.HandleRPCPacket(data, size, RakNet::SystemAddress());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const char* arguments[] = {"LegacyNetFuzzer", "-batchmode"};
    RuntimeInitialize(2, arguments);
    SetConsoleOutputHook(&SwallowConsole);
    ri2var::RegisterAssembly(kFuzzAssembly);
    CreatePathNamePersistentManager();
    if (!StartScriptingRuntime("Managed", "Managed", 1, arguments) || !InitializeEngineNoGraphics())
        return 1;
    RunClassPostInitializers();
    BuildMessageDispatchTable();
    auto* scripts = static_cast<MonoManager*>(
        Object::CreateByClassID(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerBySlot(kMonoManagerSlot, scripts);
    scripts->SetAssemblyNames({EngineString("LegacyNetFuzz.dll")});
    scripts->AwakeAfterLoad(kAwakeFromCode);
    gManager = static_cast<NetworkManager*>(
        Object::CreateByClassID(ClassID::NetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerBySlot(kNetworkManagerSlot, gManager);
    gMaster = static_cast<MasterServerInterface*>(
        Object::CreateByClassID(ClassID::MasterServerInterface, 0, kMemBaseObject, kCreateObjectDefault));
    gManager->SetDebugLevel(2);
    gSender = RakNet::SystemAddress::FromText("127.0.0.1", 4000);
    gTester = new ConnectionTester(*gManager, RakNet::SystemAddress::FromText("127.0.0.1", 1),
                                   ConnectionTester::kRouterTypeTest);

    // Views the calls and state messages can name: scene views 1 (transform, delta)
    // and 2 (script, unreliable), and allocated views of the sender's batches and the
    // server's; a prefab (GUID 1, 0, 0, 0) for instantiation.
    BecomeServer();
    MakeViewObject("Scene1", NetworkViewID::Scene(1, 0), NetworkView::kReliableDeltaCompressed, false);
    MakeViewObject("Scene2", NetworkViewID::Scene(2, 0), NetworkView::kUnreliable, true);
    MakeViewObject("Allocated10", NetworkViewID::Allocated(10), NetworkView::kUnreliable, false);
    MakeViewObject("Allocated210", NetworkViewID::Allocated(210), NetworkView::kReliableDeltaCompressed, true);
    GameObject& prefab = MakeViewObject("Prefab", NetworkViewID(), NetworkView::kSyncOff, false);
    GUID guid;
    guid.data[0] = 1;
    // Lets an instantiate call carrying this GUID find the prefab. The prefab itself is listed in
    // gSceneObjects and stays; its clones are not, and go at the next CleanUp.
    gManager->GetAssetToPrefab()[guid] = PPtr<GameObject>(&prefab);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    // A first byte of 9 gives 9 % 7 = 2, the master-server client and tester; only remainder 6
    // reaches the default.
    switch (data[0] % 7)
    {
    case 0:
        ThroughHandlers(rest, restSize);
        break;
    case 1:
        Calls(rest, restSize);
        break;
    case 2:
        ThroughMasterAndTester(rest, restSize);
        break;
    case 3:
        TypedReads(rest, restSize);
        break;
    case 4:
        ViewIDs(rest, restSize);
        break;
    case 5:
        DeltaState(rest, restSize);
        break;
    default:
        ProcedureFrames(rest, restSize);
        break;
    }
    CleanUp();
    return 0;
}
