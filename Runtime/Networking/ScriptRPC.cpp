/*
 * Carries script calls between peers: it writes a call's header and arguments, passes on calls
 * meant for another player, and turns arriving bits back into managed arguments. A sender writes
 * the view ID, the mode and, for a single target player, a relay flag, followed by the arguments.
 * The receiver reads that header, then either forwards the rest to the named player or finds the
 * view, lets the manager relay the call and runs it on the view's game object. A call that also
 * runs on the sending peer is decoded from the very stream that was sent, so local and remote runs
 * share one path. The method's declaration alone says how to read the arguments, since no types
 * travel with them.
 */
#include "Runtime/Networking/ScriptRPC.h"

#include "External/RakNet/StringCompressor.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingArguments.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkStatePacker.h"
#include "Runtime/Networking/NetworkView.h"

#include <cstring>
#include <memory>
#include <utility>

using RakNet::BitStream;
using RakNet::SystemAddress;

namespace
{
// Two bits for the target and one for the buffered flag, so every RPCMode value fits.
constexpr uint8_t kModeBits = 3;
// Relay copies below this size stay on the stack.
constexpr size_t kStackRelayBytes = 2000;

// ---- Argument staging: pages of 1024 bytes living for one call, 4-byte aligned
// (8 for a value holding a double: the message info's time).
class ArgumentStaging
{
public:
    static constexpr size_t kPageSize = 1024;

    // Builds a value in the current page and returns an address that stays valid as long as the
    // staging object, since full pages are kept and never moved. After a 4-byte player ID, a
    // message info with 8-byte alignment starts at offset 8 and leaves m_Used at 32. Destructors
    // are not run, so only types that need none belong here.
    template <typename T, typename... Arguments> T* Make(Arguments&&... arguments)
    {
        static_assert(sizeof(T) <= kPageSize && alignof(T) <= 8);
        constexpr size_t alignment = alignof(T) < 4 ? 4 : alignof(T);
        size_t at = (m_Used + alignment - 1) & ~(alignment - 1);
        if (at + sizeof(T) > kPageSize)
        {
            // The rest of the old page is left unused; a value never spans two pages.
            m_Extra.push_back(std::make_unique<Page>());
            m_Current = m_Extra.back()->bytes;
            at = 0;
        }
        m_Used = at + sizeof(T);
        return new (m_Current + at) T(std::forward<Arguments>(arguments)...);
    }

private:
    struct Page
    {
        alignas(8) uint8_t bytes[kPageSize];
    };
    Page m_First;
    uint8_t* m_Current = m_First.bytes;
    size_t m_Used = 0;
    std::vector<std::unique_ptr<Page>> m_Extra;
};

enum class ParameterKind
{
    kBool,
    kInt,
    kFloat,
    kString,
    kPlayer,
    kViewID,
    kVector3,
    kQuaternion,
    kMessageInfo,
    kArray,
    kUnsupported,
};

// Compares class pointers exactly, so a type merely related to a supported one is unsupported. The
// null test comes first so that a null class cannot match an entry that is itself null.
ParameterKind KindOfClass(ScriptingClassPtr klass)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (klass == nullptr)
        return ParameterKind::kUnsupported;
    if (klass == common.boolean)
        return ParameterKind::kBool;
    if (klass == common.int32)
        return ParameterKind::kInt;
    if (klass == common.floatSingle)
        return ParameterKind::kFloat;
    if (klass == common.string)
        return ParameterKind::kString;
    if (klass == core.networkPlayer)
        return ParameterKind::kPlayer;
    if (klass == core.networkViewID)
        return ParameterKind::kViewID;
    if (klass == core.vector3)
        return ParameterKind::kVector3;
    if (klass == core.quaternion)
        return ParameterKind::kQuaternion;
    if (klass == core.networkMessageInfo)
        return ParameterKind::kMessageInfo;
    return ParameterKind::kUnsupported;
}

// The bytes one element of a supported array takes, or 0.
size_t ArrayElementSize(ScriptingClassPtr element)
{
    // Bytes are supported only as array elements; there is no parameter kind for a single byte.
    if (element == GetCommonScriptingClasses().byte)
        return 1;
    switch (KindOfClass(element))
    {
    case ParameterKind::kBool:
        return 1;
    case ParameterKind::kInt:
    case ParameterKind::kFloat:
    case ParameterKind::kPlayer:
        return 4;
    case ParameterKind::kViewID:
    case ParameterKind::kVector3:
        return 12;
    case ParameterKind::kQuaternion:
        return 16;
    // Strings and message infos end up here, so arrays of them are unsupported.
    default:
        return 0;
    }
}

ParameterKind KindOfParameter(ScriptingTypePtr type)
{
    const std::string name = ScriptingTypeGetName(type);
    // A trailing ampersand in the type name marks a parameter passed by reference, which cannot be
    // filled from a message.
    if (name.empty() || name.back() == '&')
        return ParameterKind::kUnsupported;
    ScriptingClassPtr klass = ScriptingClassFromType(type);
    if (ScriptingTypePtr element = ScriptingClassGetElementType(klass))
        return ArrayElementSize(ScriptingClassFromType(element)) != 0 ? ParameterKind::kArray
                                                                      : ParameterKind::kUnsupported;
    return KindOfClass(klass);
}

int32_t SenderPlayerID(const NetworkManager& manager, const SystemAddress& sender)
{
    const int32_t player = manager.PlayerIDOfAddress(sender);
    // A call that runs on the peer that made it carries the peer's own internal address. When the
    // player lookup does not know that address, this peer's player ID is used instead of -1.
    if (player == -1 && const_cast<NetworkManager&>(manager).GetPeer().GetInternalID() == sender)
        return manager.GetPlayerID();
    return player;
}

double TimestampSeconds(RakNet::Time timestamp)
{
    // Network time is in milliseconds, scripts get seconds: 1500 becomes 1.5.
    return static_cast<double>(timestamp) / 1000.0;
}

// Reads one parameter and adds it to the arguments; false on a mismatch.
bool DecodeParameter(ScriptingTypePtr type, NetworkStatePacker& packer, BitStream& stream,
                     ScriptingArguments& arguments, ArgumentStaging& staging, const NetworkMessageInfo& info)
{
    // The cases that read through the packer leave its error state to the caller, which checks
    // IsOk after each parameter. Text is decoded from the stream directly, so that case has to
    // report its own failure.
    switch (KindOfParameter(type))
    {
    case ParameterKind::kBool:
    {
        bool value = false;
        packer.Serialize(value);
        return arguments.AddBoolean(value);
    }
    case ParameterKind::kInt:
    {
        int32_t value = 0;
        packer.Serialize(value);
        return arguments.AddInt(value);
    }
    case ParameterKind::kFloat:
    {
        float value = 0;
        packer.Serialize(value, 0.0f);
        return arguments.AddFloat(value);
    }
    case ParameterKind::kString:
    {
        // A text the stream cannot hold is a mismatch, not an empty text.
        std::string text;
        return RakNet::StringCompressor::DecodeString(text, stream) && arguments.AddString(text.c_str());
    }
    case ParameterKind::kPlayer:
    {
        // Struct arguments are handed over by address, so they live in the staging pages, which
        // last until the method has been called, and not in a local of this case.
        auto* value = staging.Make<int32_t>(0);
        packer.Serialize(*value);
        return arguments.AddStruct(value);
    }
    case ParameterKind::kViewID:
    {
        auto* value = staging.Make<NetworkViewID>();
        packer.Serialize(*value);
        return arguments.AddStruct(value);
    }
    case ParameterKind::kVector3:
    {
        auto* value = staging.Make<Vector3f>();
        packer.Serialize(*value, 0.0f);
        return arguments.AddStruct(value);
    }
    case ParameterKind::kQuaternion:
    {
        auto* value = staging.Make<Quaternionf>();
        packer.Serialize(*value, 0.0f);
        return arguments.AddStruct(value);
    }
    case ParameterKind::kMessageInfo:
        // Takes no bits from the stream: the value comes from the message's envelope, so a sender
        // does not write an argument for it.
        return arguments.AddStruct(staging.Make<NetworkMessageInfo>(info));
    case ParameterKind::kArray:
    {
        ScriptingClassPtr element = ScriptingClassFromType(ScriptingClassGetElementType(ScriptingClassFromType(type)));
        const size_t elementSize = ArrayElementSize(element);
        int32_t count = 0;
        packer.Serialize(count);
        // The count is checked against the bits left before any memory is allocated for it. Three
        // vectors need 3 * 12 * 8 = 288 bits. The product is formed in 64 bits because a large
        // count times 16 bytes times 8 would overflow 32.
        if (!packer.IsOk() || count < 0 ||
            static_cast<uint64_t>(count) * elementSize * 8 > stream.GetNumberOfUnreadBits())
            return false;
        ScriptingArrayPtr array = ScriptingArrayNew(element, static_cast<uintptr_t>(count));
        if (array == nullptr)
            return false;
        // An empty array has no first element whose address could be taken.
        if (count > 0)
            packer.Serialize(static_cast<uint8_t*>(ScriptingArrayElementPtr(array, 0, int32_t(elementSize))),
                             static_cast<size_t>(count) * elementSize);
        return arguments.AddArray(array);
    }
    default:
        return false;
    }
}
} // namespace

// ---- Header
bool WriteRPCHeader(BitStream& stream, const NetworkViewID& viewID, uint8_t mode, bool relay, int32_t targetPlayer)
{
    // A view ID that cannot be written stops the header before its first bit, and the caller must
    // then drop the message.
    if (!viewID.Write(stream))
        return false;
    mode &= 7;
    stream.WriteBits(&mode, kModeBits, true);
    if ((mode & kRPCTargetMask) == kRPCOnePlayer)
    {
        // With a 16-bit view ID the header is 16 + 3 + 1 = 20 bits, and 52 when a 32-bit player ID
        // follows the flag. Other targets have no flag, so reader and writer must both derive its
        // presence from the mode.
        stream.Write(relay);
        if (relay)
            stream.Write(targetPlayer);
    }
    return true;
}

// ---- Receiving
void ReceiveScriptRPC(const std::string& name, RakNet::RPCParameters& call)
{
    NetworkManager* manager = GetNetworkManager();
    if (manager == nullptr)
        return;
    BitStream stream = BitStream::FromBits(call.input, call.numberOfBitsOfData);
    NetworkViewID viewID;
    uint8_t mode = 0;
    if (!viewID.Read(stream) || !stream.ReadBits(&mode, kModeBits, true))
    {
        manager->LogError(Format("Received a malformed RPC '%s'; it was ignored.", name.c_str()));
        return;
    }
    // Strips the buffered flag: kRPCAllBuffered is 6, and 6 & 3 gives kRPCAll.
    const uint8_t target = mode & kRPCTargetMask;
    manager->LogFull(
        Format("Received RPC '%s'- mode %d - sender %s", name.c_str(), target, call.sender.ToString().c_str()));
    // A single-player call that ends right after the mode has no flag to read and is handled as
    // one meant for this peer.
    if (target == kRPCOnePlayer && stream.GetNumberOfUnreadBits() > 0)
    {
        bool relay = false;
        stream.Read(relay);
        if (relay)
        {
            int32_t player = 0;
            if (!stream.Read(player))
            {
                manager->LogError(Format("Received a malformed RPC '%s'; it was ignored.", name.c_str()));
                return;
            }
            manager->LogFull(Format("Relay RPC to specifc target - player ID %s", std::to_string(player).c_str()));
            // Only the server passes calls on to a named player. This branch ends before the view
            // lookup, so the server needs no view of its own to forward the call.
            if (!manager->IsServer())
            {
                manager->LogError(Format("RPC '%s' asked this client to relay it to player %d; it was ignored.",
                                         name.c_str(), player));
                return;
            }
            // The same header with the relay flag cleared, then the arguments' bits unchanged.
            BitStream relayed;
            WriteRPCHeader(relayed, viewID, mode, false, 0);
            const size_t bits = stream.GetNumberOfUnreadBits();
            uint8_t stackCopy[kStackRelayBytes];
            std::vector<uint8_t> heapCopy;
            uint8_t* copy = stackCopy;
            // 16000 bits fill the stack copy's 2000 bytes exactly; one bit more rounds up to 2001
            // and goes to the heap.
            if ((bits + 7) / 8 > kStackRelayBytes)
            {
                heapCopy.resize((bits + 7) / 8);
                copy = heapCopy.data();
            }
            // Reading and writing must use the same alignment flag, or the bits of a last, partly
            // filled byte would shift. The arguments need not end on a byte boundary.
            stream.ReadBits(copy, bits, false);
            relayed.WriteBits(copy, bits, false);
            manager->SendToPlayer(name, relayed, player);
            return;
        }
    }
    NetworkView* view = manager->FindNetworkView(viewID);
    if (view == nullptr)
    {
        manager->LogError(Format("Could't invoke RPC function '%s' because the networkView '%s' doesn't exist",
                                 name.c_str(), viewID.ToString().c_str()));
        return;
    }
    // This test precedes the relay, so a call for a group disabled for its sender is neither
    // passed on nor run here.
    if (!manager->IsReceiveEnabled(call.sender, view->GetGroup()))
    {
        manager->LogInfo(Format("RPC %s is ignored since the group of the network view is disabled.", name.c_str()));
        return;
    }
    const size_t arguments = stream.GetReadOffset();
    // The relay gets a second stream over the whole message, header included, because the first
    // one has already been read up to the arguments.
    BitStream whole = BitStream::FromBits(call.input, call.numberOfBitsOfData);
    manager->Relay(name, mode, viewID, view->GetGroup(), call.remoteTimestamp != 0 ? &call.remoteTimestamp : nullptr,
                   call.sender, whole);
    stream.SetReadOffset(arguments);
    NetworkView::InvokeRPC(view->GetGameObject(), name, stream, call.sender, viewID, call.remoteTimestamp, view);
}

// ---- Finding and calling the method
void NetworkView::InvokeRPC(GameObject& gameObject, const std::string& name, BitStream& stream,
                            const SystemAddress& sender, const NetworkViewID& viewID, RakNet::Time timestamp,
                            NetworkView* view)
{
    const int32_t context = view != nullptr ? view->GetInstanceID() : 0;
    const size_t arguments = stream.GetReadOffset();
    bool found = false;
    // Tries the scripts in component order and stops at the first one whose method takes the call.
    // Scripts without a method of that name are passed over.
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != ClassID::MonoBehaviour)
            continue;
        Roved::Component& component = gameObject.GetComponentAtIndex(i);
        ROVED_CHECK_OBJECT_VOID(component.IsDerivedFrom(ClassID::MonoBehaviour), context,
                                "RPC call failed because the observed object is not a script.");
        auto& script = static_cast<MonoBehaviour&>(component);
        // Tested before the method lookup, so a script without an instance ends the whole call,
        // even if a later script has the method.
        ROVED_CHECK_OBJECT_VOID(script.HasInstance(), context,
                                "RPC call failed because the script couldn't be loaded. The function was '%s'.",
                                name.c_str());
        ScriptingClassPtr klass = script.GetScriptClass();
        ScriptingMethodPtr method = ScriptingClassFindMethod(klass, name.c_str(), -1, 0);
        if (method == nullptr)
            continue;
        ROVED_CHECK_OBJECT_VOID(ScriptingMethodHasAttribute(method, GetCoreScriptingClasses().rpc), context,
                                "RPC call failed because the function '%s' in '%s' does not have the RPC attribute. "
                                "You need to add the RPC attribute in front of the function declaration",
                                name.c_str(), ScriptingClassGetName(klass));
        found = true;
        // An earlier script may have read part of the arguments before failing, so each attempt
        // starts again at the first one.
        stream.SetReadOffset(arguments);
        if (InvokeRPCMethod(script, method, stream, sender, viewID, timestamp, view))
            return;
    }
    // The method exists but no attempt succeeded. InvokeRPCMethod has logged why, and a message
    // that the function does not exist would be wrong.
    if (found)
        return;
    ErrorString(Format("RPC call failed because the function '%s' does not exist in any script attached to'%s'",
                       name.c_str(), gameObject.GetName()),
                context);
}

bool NetworkView::InvokeRPCMethod(MonoBehaviour& script, ScriptingMethodPtr method, BitStream& stream,
                                  const SystemAddress& sender, const NetworkViewID& viewID, RakNet::Time timestamp,
                                  NetworkView* view)
{
    const NetworkManager* manager = GetNetworkManager();
    const NetworkMessageInfo info{TimestampSeconds(timestamp),
                                  manager != nullptr ? SenderPlayerID(*manager, sender) : -1, viewID};
    const int32_t context = view != nullptr ? view->GetInstanceID() : script.GetInstanceID();
    // Must outlive the invocation below, as the argument list is given addresses inside it.
    ArgumentStaging staging;
    ScriptingArguments arguments;
    NetworkStatePacker packer(stream, true);
    const int32_t count = ScriptingMethodGetParameterCount(method);
    // A method without parameters skips the loop and counts as matching. Otherwise decoding stops
    // at the first parameter that fails, because the position of everything after it is then
    // unknown.
    bool matched = true;
    for (int32_t i = 0; matched && i < count; ++i)
        matched =
            DecodeParameter(ScriptingMethodGetParameterType(method, i), packer, stream, arguments, staging, info) &&
            packer.IsOk();
    ROVED_CHECK_OBJECT(matched, context, false,
                       "Failed to invoke arriving RPC method because the parameters didn't match the function "
                       "declaration. '%s' of '%s'.",
                       ScriptingMethodGetName(method), ScriptingClassGetName(script.GetScriptClass()));
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = ScriptingMethodInvoke(method, script.GetInstance(), arguments, &exception, false);
    // The result is used only when no exception came back. A false return makes InvokeRPC go on to
    // the next script.
    if (exception != nullptr)
    {
        LogScriptingException(exception, script.GetInstanceID());
        return false;
    }
    StartCoroutineIfEnumerator(&script, method, result);
    return true;
}

// ---- Sending
bool NetworkView::RPC(const std::string& name, uint8_t mode, const ArgumentWriter& writeArguments, int32_t targetPlayer)
{
    NetworkManager* manager = GetNetworkManager();
    ROVED_CHECK(manager != nullptr && (manager->IsServer() || manager->IsClient()), false,
                "Can't send RPC function '%s' since no connection was started.", name.c_str());
    const uint8_t target = mode & kRPCTargetMask;
    // A call to this very player is not sent at all; it only runs at the end of this method.
    const bool toSelf = target == kRPCOnePlayer && targetPlayer == manager->GetPlayerID();
    // From a client a call to another client goes through the server, which relays it.
    const int32_t serverID =
        manager->IsClient() && !manager->GetPlayers().empty() ? manager->GetPlayers()[0].playerID : 0;
    // On client 2 with server 0, a call to player 3 sets the flag, while calls to player 0 or to 2
    // itself do not.
    const bool relay = target == kRPCOnePlayer && manager->IsClient() && !toSelf && targetPlayer != serverID;
    BitStream stream;
    if (!WriteRPCHeader(stream, m_ViewID, mode, relay, targetPlayer))
        return false;
    // Marks where the header ends, so that a local run can start reading at the arguments.
    const size_t argumentsOffset = stream.GetNumberOfBitsUsed();
    NetworkStatePacker packer(stream, false);
    if (writeArguments)
        writeArguments(packer);
    const RakNet::Time now = RakNet::GetTime();
    // Stays true when there is nobody to send to, such as a server calling itself.
    bool sent = true;
    // A client sends to the server whatever the target is, and the mode in the header tells the
    // server what to do with the call. The time goes along for the receiver's message info.
    if (manager->IsClient() && !toSelf)
        sent = manager->GetPeer().RPC(name, &stream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0,
                                      manager->GetServerAddress(), false, &now);
    else if (manager->IsServer())
    {
        // Compares the masked target, so the buffered variants are sent just like the plain ones.
        if (target == kRPCOthers || target == kRPCAll)
            manager->SendToOthers(name, stream, manager->GetPeer().GetInternalID(), &now, m_Group);
        if (target == kRPCOnePlayer && !toSelf)
        {
            const NetworkPlayerRecord* player = manager->FindPlayer(targetPlayer);
            // An unknown player makes the call fail instead of being skipped silently.
            sent = player != nullptr && manager->SendRPCTo(name, stream, *player, &now);
        }
        // Only the server stores calls here, with header and arguments as sent, under its own
        // player ID and the view's group.
        if ((mode & kRPCBuffered) != 0)
            manager->BufferRPC(name, manager->GetPlayerID(), m_ViewID, m_Group, stream);
    }
    if (!sent)
        manager->LogError(Format("Couldn't send RPC function '%s'\n", name.c_str()));
    // A client's call to the server does not run here, nor does a call to the others on any peer.
    // A failed send does not stop the local run; the result still reports the failure.
    const bool runHere = target == kRPCAll || toSelf || (target == kRPCServer && manager->IsServer());
    if (runHere)
    {
        // Decodes the bits just written, as a remote receiver would, so a mismatch with the
        // declaration shows up locally as well. The internal address passed as sender leads
        // SenderPlayerID to this peer's own ID.
        stream.SetReadOffset(argumentsOffset);
        InvokeRPC(GetGameObject(), name, stream, manager->GetPeer().GetInternalID(), m_ViewID, now, this);
    }
    return sent;
}
