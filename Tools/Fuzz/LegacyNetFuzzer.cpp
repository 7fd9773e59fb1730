#include "External/RakNet/BitStream.h"
#include "External/RakNet/RakPeer.h"
#include "External/RakNet/StringCompressor.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkMessages.h"
#include "Runtime/Networking/NetworkStatePacker.h"
#include "Runtime/Networking/RegisterNetworkingClasses.h"
#include "Tools/SerializedFile/ToolStartup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// libFuzzer target over what the legacy multiplayer layer reads from other peers:
// whole packets through every message handler of a disconnected manager and of a
// listening server, bit-stream reads of every kind, view IDs in their compact form,
// delta-compressed state against a previous record, remote procedure frames with
// their arguments read through the packer, and texts. The first byte chooses.

using RakNet::BitStream;

namespace
{
bool SwallowConsole(int, const char*, va_list)
{
    return false;
}

NetworkManager* gIdle = nullptr;
NetworkManager* gServer = nullptr;

NetworkManager* NewManager()
{
    return static_cast<NetworkManager*>(
        Object::CreateByClassID(ClassID::NetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
}

void ThroughHandlers(const uint8_t* data, size_t size)
{
    RakNet::Packet packet;
    packet.systemAddress.SetBinaryAddress("127.0.0.1");
    packet.systemAddress.port = 4000;
    packet.bytes.assign(data, data + size);
    gIdle->HandlePacket(packet);
    gServer->HandlePacket(packet);
    // Joins add players: start over before the table grows without end.
    if (gServer->GetPlayerCount() > 64)
    {
        gServer->Disconnect(0, true);
        gServer->InitializeServer(4, 0);
    }
}

void TypedReads(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    BitStream stream(data + 1, size - 1);
    uint8_t plan = data[0];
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
            if (text.size() >= RakNet::StringCompressor::kDefaultMaxLength)
                std::abort();
            break;
        }
        default:
            stream.IgnoreBits(plan % 13);
            break;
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
    const uint8_t* previous = data + 1;
    BitStream stream(previous + previousSize, size - 1 - previousSize);
    std::vector<uint8_t> next;
    NetworkStatePacker delta(stream, &next, previous, static_cast<int32_t>(previousSize), true);
    SerializeAll(delta);
    stream.ResetReadPointer();
    NetworkStatePacker plain(stream, true);
    SerializeAll(plain);
}

void ProcedureFrames(const uint8_t* data, size_t size)
{
    static RakNet::RakPeer peer;
    static const bool registered = []
    {
        peer.RegisterAsRemoteProcedureCall("Args",
                                           [](RakNet::RPCParameters& call)
                                           {
                                               BitStream arguments(call.input, (call.numberOfBitsOfData + 7) / 8);
                                               NetworkStatePacker packer(arguments, true);
                                               SerializeAll(packer);
                                           });
        return true;
    }();
    (void)registered;
    BitStream frame;
    frame.Write(static_cast<uint8_t>(RakNet::ID_RPC));
    RakNet::StringCompressor::EncodeString("Args", frame);
    frame.Write(data, size);
    peer.HandleRPCPacket(frame.GetData(), frame.GetNumberOfBytesUsed(), RakNet::SystemAddress());
    peer.HandleRPCPacket(data, size, RakNet::SystemAddress());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartSerializedFileTool("LegacyNetFuzzer", false);
    if (Object::GetRTTIByClassID(ClassID::NetworkManager) == nullptr)
    {
        RegisterRuntimeNetworkingClasses();
        RunClassRegistrations();
    }
    gIdle = NewManager();
    gServer = NewManager();
    if (gIdle == nullptr || gServer == nullptr || !gServer->InitializeServer(4, 0))
        return 1;
    gIdle->SetDebugLevel(2);
    gServer->SetDebugLevel(2);
    SetConsoleOutputHook(&SwallowConsole);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    switch (data[0] % 5)
    {
    case 0:
        ThroughHandlers(rest, restSize);
        break;
    case 1:
        TypedReads(rest, restSize);
        break;
    case 2:
        ViewIDs(rest, restSize);
        break;
    case 3:
        DeltaState(rest, restSize);
        break;
    default:
        ProcedureFrames(rest, restSize);
        break;
    }
    return 0;
}
