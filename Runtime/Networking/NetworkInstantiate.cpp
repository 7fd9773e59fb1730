// The receiving sides of the manager's internal calls: view-ID batches asked of and
// handed out by the server, objects instantiated and destroyed over the network.
// The server takes an instantiate or destroy only from the peer that owns the view
// IDs in it, and relays only what it took.

#include "Runtime/Networking/NetworkManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtilityInterface.h"
#include "Runtime/Instantiate/Instantiate.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Networking/NetworkMessages.h"
#include "Runtime/Networking/NetworkStatePacker.h"
#include "Runtime/Networking/ScriptRPC.h"
#include "Runtime/Transform/Transform.h"

using RakNet::BitStream;
using RakNet::SystemAddress;

namespace
{
// View IDs of one instantiate kept on the stack up to this many.
constexpr size_t kStackViewIDs = 165;
// The component index naming the whole game object.
constexpr uint8_t kWholeGameObject = 255;
// A player asking for more batches than this is refused: batches are never returned.
constexpr size_t kMaximumBatchesPerPlayer = 1000;

// A remote timestamp of 0 counts as none and becomes null. Otherwise the pointer leads into the
// call itself, so it must not be kept after the call's parameters are gone.
const RakNet::Time* TimestampOf(const RakNet::RPCParameters& call)
{
    return call.remoteTimestamp != 0 ? &call.remoteTimestamp : nullptr;
}

// The fields of "__RPCNetworkInstantiate", read with a plain packer.
struct InstantiateCall
{
    int32_t group = 0;
    GUID guid;
    uint8_t component = 0;
    Vector3f position;
    Quaternionf rotation;
    int32_t count = 0;
    // Typical calls fit in this array and need no allocation; heapIDs is filled only when the
    // count exceeds it.
    NetworkViewID stackIDs[kStackViewIDs];
    dynamic_array<NetworkViewID> heapIDs{kMemTempAlloc};

    // The threshold must be the same as in ReadInstantiateCall, which fills one array or the
    // other: 165 IDs are on the stack, 166 are all on the heap. With a different test here,
    // callers would read the array that was never filled.
    const NetworkViewID* IDs() const { return count > int32_t(kStackViewIDs) ? heapIDs.data() : stackIDs; }
};

// False when the call is cut short or claims more view IDs than it holds (each
// takes at least 16 bits): nothing is allocated for a count the bits cannot back.
bool ReadInstantiateCall(BitStream& stream, InstantiateCall& call, const NetworkManager& manager)
{
    // The packer reads from the caller's stream and moves its read position. The order of the
    // Serialize calls below is the message format, so it can only change together with the sending
    // side.
    NetworkStatePacker packer(stream, true);
    packer.Serialize(call.group);
    for (uint32_t& word : call.guid.data)
    {
        // The packer is given a signed integer by reference while the GUID keeps unsigned words,
        // so each word passes through a temporary and is cast back with its bits unchanged.
        auto value = static_cast<int32_t>(word);
        packer.Serialize(value);
        word = static_cast<uint32_t>(value);
    }
    packer.Serialize(call.component);
    packer.Serialize(call.position, 0.0f);
    packer.Serialize(call.rotation, 0.0f);
    packer.Serialize(call.count);
    // One check covers all the reads above, and it comes before the count is used for anything.
    if (!packer.IsOk())
    {
        manager.LogError("Received a malformed Network.Instantiate call; it was ignored.");
        return false;
    }
    // The stream now stands just behind the count, so the unread bits are what is left for IDs.
    // With 40 bits left, at most 40 / 16 = 2 IDs can follow, and a count of 3 is refused.
    if (call.count < 0 || static_cast<size_t>(call.count) > stream.GetNumberOfUnreadBits() / 16)
    {
        manager.LogError(Format("Network.Instantiate claimed %d view IDs but the call holds at most %zu; it was "
                                "ignored.",
                                call.count, stream.GetNumberOfUnreadBits() / 16));
        return false;
    }
    NetworkViewID* ids = call.stackIDs;
    if (call.count > int32_t(kStackViewIDs))
    {
        call.heapIDs.resize_uninitialized(static_cast<size_t>(call.count));
        ids = call.heapIDs.data();
    }
    // The bound above uses the smallest size of an ID, so a longer one can still run past the end;
    // each read is therefore checked too.
    for (int32_t i = 0; i < call.count; ++i)
        if (!ids[i].Read(stream))
        {
            manager.LogError("Received a malformed Network.Instantiate call; it was ignored.");
            return false;
        }
    return true;
}

// Visits the network views below the transform depth-first: each game object's
// views in component order, then its children in order. The visitor answers
// whether to go on.
template <typename Visit> bool ForEachComponentBelow(Transform& transform, int32_t classID, Visit visit)
{
    GameObject& gameObject = transform.GetGameObject();
    // The walk starts with the transform's own game object, not just its children. A false from
    // the visitor ends the component loop and, through the return values, each enclosing level of
    // the recursion.
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (gameObject.GetComponentAtIndex(i).IsDerivedFrom(classID) && !visit(gameObject.GetComponentAtIndex(i)))
            return false;
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        if (!ForEachComponentBelow(transform.GetChild(i), classID, visit))
            return false;
    return true;
}
} // namespace

// ---- View-ID batches
void NetworkManager::ReceiveViewIDBatchRequest(RakNet::RPCParameters& call)
{
    // Batches are handed out by the server alone; other peers drop the request silently.
    if (!IsServer())
        return;
    const NetworkPlayerRecord* player = FindPlayerRecord(call.sender);
    if (player == nullptr)
    {
        LogError("Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    // The limit is tested before allocating: a player with 999 batches still gets the thousandth,
    // and the next request is refused.
    if (m_Allocator.CountBatchesOf(player->playerID) >= kMaximumBatchesPerPlayer)
    {
        LogError(Format("Refused a view ID batch to player %d, who already holds %zu batches.", player->playerID,
                        kMaximumBatchesPerPlayer));
        return;
    }
    // The batch is booked under the player's ID, which is also what the count above goes by.
    const uint32_t batch = m_Allocator.AllocateBatch(player->playerID);
    BitStream answer;
    answer.Write(batch);
    if (SendRPCTo(kRPCReceiveViewIDBatch, answer, *player, nullptr))
        LogFull(Format("Sent batch %d of size %d to %d\n", batch, m_Allocator.GetBatchSize(), player->playerID));
    else
        LogError("Failed to send RPC batch to client!");
}

void NetworkManager::ReceiveViewIDBatch(RakNet::RPCParameters& call)
{
    BitStream stream = BitStream::FromBits(call.input, call.numberOfBitsOfData);
    uint32_t batch = 0;
    // Only a batch sent from the server's address is accepted, since the number decides which view
    // IDs this peer will use. A short message or another sender leaves the allocator untouched.
    if (!stream.Read(batch) || !(call.sender == m_ServerAddress))
    {
        LogError("Failed receiving RPC batch index");
        return;
    }
    m_Allocator.AddBatch(batch);
    m_Allocator.OnBatchReceived();
}

// ---- Instantiation
void NetworkManager::ReceiveNetworkInstantiate(RakNet::RPCParameters& call)
{
    BitStream stream = BitStream::FromBits(call.input, call.numberOfBitsOfData);
    // The call is parsed here only for the checks; InstantiateFromStream parses it again from the
    // start. That way nothing is created before the group and the owners have been checked.
    InstantiateCall fields;
    if (!ReadInstantiateCall(stream, fields, *this))
        return;
    if (!IsReceiveEnabled(call.sender, static_cast<uint32_t>(fields.group)))
    {
        LogInfo("Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    if (IsServer())
    {
        // Only the server checks owners; on a client the call goes straight on to instantiation. A
        // single ID that belongs to someone else refuses the whole call, before any object is
        // cloned or anything is relayed.
        const int32_t sender = PlayerIDOfAddress(call.sender);
        for (int32_t i = 0; i < fields.count; ++i)
            if (GetViewIDOwner(fields.IDs()[i]) != sender)
            {
                LogError(Format("Network.Instantiate from player %d was refused: the view ID '%s' is not its own.",
                                sender, fields.IDs()[i].ToString().c_str()));
                return;
            }
    }
    // Parsing left the read position behind the last ID, and the second parse must begin at the
    // first field.
    stream.ResetReadPointer();
    InstantiateFromStream(stream, call.sender, call.remoteTimestamp);
    // Instantiating moved the read position again, both by parsing and through the script
    // callbacks, so it is put back to the start before the stream is handed to Relay.
    stream.ResetReadPointer();
    Relay(kRPCNetworkInstantiate, kRPCAllBuffered, NetworkViewID(), static_cast<uint32_t>(fields.group),
          TimestampOf(call), call.sender, stream);
}

// Builds the object in a fixed order: parse, find the prefab, clone, assign view IDs, awake, then
// call the scripts. The stream must stand at the first field on entry. Null means nothing was
// created; otherwise the result is the clone's game object, even when the call named a component.
GameObject* NetworkManager::InstantiateFromStream(BitStream& stream, const SystemAddress& sender,
                                                  RakNet::Time timestamp)
{
    InstantiateCall call;
    if (!ReadInstantiateCall(stream, call, *this))
        return nullptr;
    // Two failures are kept apart: a GUID missing from the map is an unknown asset, while a GUID
    // mapped to null is a known asset that is not a prefab.
    const auto found = m_AssetToPrefab.find(call.guid);
    if (found == m_AssetToPrefab.end())
    {
        LogError("Network.Instantiate on the receiving client failed because the asset couldn't be found in the "
                 "project");
        return nullptr;
    }
    GameObject* prefab = found->second;
    if (prefab == nullptr)
    {
        LogError("Network.Instantiate sent component but found asset is not a prefab.");
        return nullptr;
    }
    Object* source = prefab;
    // 255 selects the whole game object. Any other value is an index into the prefab's components
    // and comes from the network, so it is checked against their count before use: with 4
    // components, 0 to 3 are valid.
    if (call.component != kWholeGameObject)
    {
        if (call.component >= prefab->GetComponentCount())
        {
            LogError("Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        source = &prefab->GetComponentAtIndex(call.component);
    }
    CloneRemapPairs pairs(kMemTempAlloc);
    Object* clone = CloneObjectAt(*source, call.position, call.rotation, pairs);
    if (clone == nullptr)
        return nullptr;
    // The clone has the kind of its source, so it may be a component; the steps below need the
    // game object that holds it.
    GameObject& cloneObject = clone->IsDerivedFrom(ClassID::GameObject)
                                  ? *static_cast<GameObject*>(clone)
                                  : static_cast<Roved::Component*>(clone)->GetGameObject();
    Transform* root = cloneObject.GetTransform();
    int32_t next = 0;
    bool tooFew = false;
    // IDs are matched to views purely by position in this walk, so the sender must have listed
    // them in the same depth-first order. They are set before AwakeClonedObjects so that the views
    // already have their IDs when they awake.
    if (root != nullptr)
        ForEachComponentBelow(*root, ClassID::NetworkView,
                              [&](Roved::Component& component)
                              {
                                  // Reached when a view turns up after the last ID was used;
                                  // stopping here keeps the index inside the array.
                                  if (next == call.count)
                                  {
                                      tooFew = true;
                                      return false;
                                  }
                                  static_cast<NetworkView&>(component).SetViewID(call.IDs()[next++]);
                                  return true;
                              });
    // Covers both mismatches: 3 views with 2 IDs set tooFew at the third view, while 1 view with 2
    // IDs leaves next at 1. Either is only reported, and the object is still awakened and
    // returned.
    if (tooFew || next != call.count)
        LogError("Network.Instantiate received non-matching number of view id's as contained in prefab");
    AwakeClonedObjects(pairs);
    // The script callbacks need a second walk because they must come after the awake step, when
    // the whole hierarchy has its view IDs.
    if (root != nullptr)
        ForEachComponentBelow(*root, ClassID::MonoBehaviour,
                              [&](Roved::Component& component)
                              {
                                  auto& script = static_cast<MonoBehaviour&>(component);
                                  // A component without a script instance has no method to call.
                                  // Returning true keeps the walk going, so one missing script
                                  // does not cost the others their callback.
                                  if (!script.HasInstance())
                                  {
                                      LogError(Format("Network instantiated object, %s, has a missing script "
                                                      "component attached",
                                                      script.GetGameObject().GetName()));
                                      return true;
                                  }
                                  if (ScriptingMethodPtr method = script.GetMethod(kMethodOnNetworkInstantiate))
                                  {
                                      // The same stream serves each script, and an earlier
                                      // callback may have read from it, so it is rewound before
                                      // each call.
                                      stream.ResetReadPointer();
                                      NetworkView::InvokeRPCMethod(script, method, stream, sender, NetworkViewID(),
                                                                   timestamp, nullptr);
                                  }
                                  return true;
                              });
    return &cloneObject;
}

// ---- Destruction
void NetworkManager::ReceiveNetworkDestroy(RakNet::RPCParameters& call)
{
    BitStream stream = BitStream::FromBits(call.input, call.numberOfBitsOfData);
    NetworkViewID viewID;
    if (!viewID.Read(stream))
    {
        LogError("Received a malformed Network.Destroy call; it was ignored.");
        return;
    }
    LogFull(Format("Network destroying view ID '%s'", viewID.ToString().c_str()));
    // The owner check runs on the server only and comes before the view is looked up, so a refused
    // call neither destroys anything nor is passed on.
    if (IsServer() && GetViewIDOwner(viewID) != PlayerIDOfAddress(call.sender))
    {
        LogError(Format("Network.Destroy of view ID '%s' from %s was refused: the view is not its own.",
                        viewID.ToString().c_str(), call.sender.ToString().c_str()));
        return;
    }
    uint32_t group = 0;
    if (NetworkView* view = FindNetworkView(viewID))
    {
        // The group is read before the object is destroyed, because the view goes with it and the
        // relay below still needs the value.
        group = view->GetGroup();
        if (IGameObjectUtility* utility = GetGameObjectUtility())
            utility->DestroyObjectWithChecks(view->GetGameObjectPtr(), false);
    }
    else
        LogError(Format("Couldn't perform remote Network.Destroy because the network view '%s' could not be located.",
                        viewID.ToString().c_str()));
    // The server passes the call on even if it did not find the view itself, using group 0 in that
    // case. The stream is rewound first because reading the view ID moved its position.
    if (IsServer())
    {
        stream.ResetReadPointer();
        SendToOthers(kRPCNetworkDestroy, stream, call.sender, nullptr, group);
    }
}
