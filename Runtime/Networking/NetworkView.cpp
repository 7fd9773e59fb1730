/*
 * Keeps one observed component in step between players. On sending, players are sorted into those
 * who already have a full state and those who still need one, a message is packed for each kind,
 * and it goes out directly or through the proxy. On receiving, the same per-component routines run
 * with a reading packer and apply the result. In delta mode sender and receiver each hold the
 * record of the last state, and a full state restarts both from nothing, so it has to come before
 * any update. Per-player flags, indexed by slot, hold who may see the view and who has had its
 * full state.
 */
#include "Runtime/Networking/NetworkView.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Networking/NetworkBindings.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkMessages.h"
#include "Runtime/Networking/NetworkStatePacker.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Transform/Transform.h"

#include <array>
#include <cstring>

ROVED_IMPLEMENT_OBJECT_CLASS(NetworkView, "NetworkView", false)

using RakNet::BitStream;
using RakNet::SystemAddress;

namespace
{
// The view ID's stored form carries this metaflag.
constexpr uint32_t kViewIDFieldFlags = 16;
// Animation states staged on the stack up to this many; 12 bytes each.
constexpr int32_t kStackAnimationStates = 165;
// Layout of one state: the enabled flag in byte 0, the weight as a float at 4 and the time as a
// float at 8.
constexpr size_t kAnimationStateBytes = 12;
// Thresholds of the observed kinds.
constexpr float kPositionDelta = 1e-5f;
constexpr float kRotationDelta = 1e-4f;
constexpr float kAnimationDelta = 0.01f;

void OnRPCMethod(const char* name, ScriptingMethodPtr)
{
    if (NetworkManager* manager = GetNetworkManager())
        manager->RegisterScriptRPC(name);
}

void SerializeRigidbody(Object& body, NetworkStatePacker& packer)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    // A reader does not query the body: its values start at zero and are filled from the stream or
    // the previous record.
    RigidbodyState state{};
    if (packer.IsWriting())
        physics->GetRigidbodyState(body, state);
    Vector3f position{state.position[0], state.position[1], state.position[2]};
    Quaternionf rotation{state.rotation[0], state.rotation[1], state.rotation[2], state.rotation[3]};
    Vector3f velocity{state.velocity[0], state.velocity[1], state.velocity[2]};
    Vector3f angular{state.angularVelocity[0], state.angularVelocity[1], state.angularVelocity[2]};
    // These four calls fix the wire order; changing it on one side alone would mix up the fields.
    packer.Serialize(position, kPositionDelta);
    packer.Serialize(rotation, kRotationDelta);
    packer.Serialize(velocity, kPositionDelta);
    packer.Serialize(angular, kPositionDelta);
    if (packer.IsWriting())
        return;
    // The state is put together completely and handed to physics in one call, after all values
    // have been read.
    state = RigidbodyState{{position.x, position.y, position.z},
                           {rotation.x, rotation.y, rotation.z, rotation.w},
                           {velocity.x, velocity.y, velocity.z},
                           {angular.x, angular.y, angular.z}};
    physics->SetRigidbodyState(body, state);
}

void SerializeTransform(Transform& transform, NetworkStatePacker& packer)
{
    // These are local values, so the object ends up in the same world place only if its parents
    // match on both sides.
    Vector3f position = transform.GetLocalPosition();
    Quaternionf rotation = transform.GetLocalRotation();
    Vector3f scale = transform.GetLocalScale();
    packer.Serialize(position, kPositionDelta);
    packer.Serialize(rotation, kRotationDelta);
    packer.Serialize(scale, kPositionDelta);
    if (packer.IsWriting())
        return;
    transform.SetLocalPosition(position);
    transform.SetLocalRotation(rotation);
    transform.SetLocalScale(scale);
}

void SerializeAnimation(Animation& animation, NetworkStatePacker& packer)
{
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    if (provider == nullptr)
        return;
    // The count is not sent. Both sides must have the same number of states, or the reader takes
    // too few or too many values from the stream.
    const int32_t count = provider->GetNetworkStateCount(animation);
    if (count <= 0)
        return;
    std::array<uint8_t, kStackAnimationStates * kAnimationStateBytes> onStack;
    dynamic_array<uint8_t> onHeap(kMemTempAlloc);
    uint8_t* states = onStack.data();
    // Up to 165 states fit in the 1980 bytes on the stack; 166 need 1992 and go to the heap.
    if (count > kStackAnimationStates)
    {
        onHeap.resize(static_cast<size_t>(count) * kAnimationStateBytes, 0);
        states = onHeap.data();
    }
    if (packer.IsWriting())
        provider->WriteStates(animation, states, count);
    for (int32_t i = 0; i < count; ++i)
    {
        uint8_t* state = states + static_cast<size_t>(i) * kAnimationStateBytes;
        bool enabled = state[0] != 0;
        float weight;
        float time;
        // Copied through memcpy because the buffer is plain bytes, with no promise of float
        // alignment.
        std::memcpy(&weight, state + 4, 4);
        std::memcpy(&time, state + 8, 4);
        packer.Serialize(enabled);
        packer.Serialize(weight, kAnimationDelta);
        packer.Serialize(time, kAnimationDelta);
        // The write-back matters when reading, where ReadStates gets the whole buffer after the
        // loop.
        state[0] = enabled ? 1 : 0;
        std::memcpy(state + 4, &weight, 4);
        std::memcpy(state + 8, &time, 4);
    }
    if (packer.IsReading())
        provider->ReadStates(animation, states, count);
}

void SerializeScript(MonoBehaviour& script, NetworkStatePacker& packer, const NetworkMessageInfo& info)
{
    // A script that is inactive or has no instance adds nothing to the stream, so an update from
    // it counts as unchanged and is not sent.
    if (!script.IsActiveInHierarchy() || !script.HasInstance())
        return;
    ScriptingMethodPtr method = script.GetMethod(kMethodOnSerializeNetworkView);
    if (method == nullptr)
        return;
    void* stream = NewScriptingBitStream(packer);
    if (stream == nullptr)
        return;
    // A local copy, since the call is given a pointer to it; it has to live until CheckAndInvoke
    // returns.
    NetworkMessageInfo argument = info;
    ScriptingInvocation call(script.GetInstance(), method);
    call.contextInstanceID = script.GetInstanceID();
    call.arguments.AddObject(static_cast<ScriptingObjectPtr>(stream));
    call.arguments.AddStruct(&argument);
    call.CheckAndInvoke();
    // The script can hold on to the stream object after the call, but the packer behind it belongs
    // to the caller's stack frame, so the link is cut here.
    DetachScriptingBitStream(stream);
}

void GrowTo(std::vector<bool>& set, size_t size, bool value)
{
    // Only ever grows: existing flags keep their values, and the given value goes to the new slots
    // alone.
    if (set.size() < size)
        set.resize(size, value);
}
} // namespace

// ---- Life
NetworkView::NetworkView(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

NetworkView::~NetworkView() = default;

void NetworkView::InitializeClass()
{
    SetRPCMethodCallback(&OnRPCMethod);
}

void NetworkView::CleanupClass()
{
    // Clears the callback set in InitializeClass, so no method name is reported to this class
    // after its cleanup.
    SetRPCMethodCallback(nullptr);
}

template <class TransferFunction> void NetworkView::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    transfer.Transfer(m_ViewID, "m_ViewID", kViewIDFieldFlags);
}
ROVED_IMPLEMENT_TRANSFER(NetworkView)

void NetworkView::CleanupBeforeDelete()
{
    // Both nodes must be out of their lists before the object goes away, or a walk over a list
    // would run into freed memory.
    m_ListNode.RemoveFromList();
    m_AllViewsNode.RemoveFromList();
    Super::CleanupBeforeDelete();
}

void NetworkView::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    NetworkManager* manager = GetNetworkManager();
    if (manager == nullptr)
        return;
    manager->AddToAllViews(*this);
    // Only scene IDs take the manager's current level prefix, and only when the lowest bit of
    // awakeMode is set; other IDs keep the one they have.
    if ((awakeMode & 1) != 0 && m_ViewID.kind == NetworkViewID::kScene)
        m_ViewID.levelPrefix = static_cast<uint32_t>(manager->GetLevelPrefix());
}

void NetworkView::ResetToDefaults()
{
    Super::ResetToDefaults();
    // Fills an empty reference only, so a component chosen earlier survives the reset.
    if (m_Observed.Get() == nullptr)
        m_Observed = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetTransform() : nullptr;
}

void NetworkView::AddToManagers()
{
    LinkIntoManager();
}

void NetworkView::RemoveFromManagers()
{
    // The view stays in the list of all views, which it leaves only in CleanupBeforeDelete.
    m_ListNode.RemoveFromList();
}

void NetworkView::LinkIntoManager()
{
    NetworkManager* manager = GetNetworkManager();
    if (manager == nullptr)
        return;
    // The mode decides the list, which is why SetStateSynchronization runs this again after a
    // change.
    if (m_StateSynchronization != kSyncOff)
        manager->AddToSyncList(*this);
    else
        manager->AddToPlainList(*this);
}

void NetworkView::SetStateSynchronization(int32_t mode)
{
    m_StateSynchronization = mode;
    // A view not yet added needs nothing here, as AddToManagers will pick the list from the stored
    // mode.
    if (IsAddedToManagers())
        LinkIntoManager();
}

Roved::Component* NetworkView::GetObserved() const
{
    return m_Observed.Get();
}

void NetworkView::SetObserved(Roved::Component* observed)
{
    m_Observed = observed;
}

// ---- Identity and ownership
void NetworkView::SetViewID(const NetworkViewID& id)
{
    NetworkManager* manager = GetNetworkManager();
    if (manager == nullptr)
    {
        // With no manager there is no ownership to work out, so just the ID is stored.
        m_ViewID = id;
        return;
    }
    manager->LogFull(Format("Assigning a view ID: old view ID '%s', new view ID '%s'\n", m_ViewID.ToString().c_str(),
                            id.ToString().c_str()));
    // Three cases: an ID of our own gets this peer's address, the server looks up the owning
    // player, and a client zeroes the address of a view that is not its own.
    if (manager->IsViewIDMine(id))
        m_OwnerAddress = manager->GetPeer().GetInternalID();
    else if (manager->IsServer())
    {
        const NetworkPlayerRecord* owner = manager->FindPlayer(manager->GetViewIDOwner(id));
        // An owner without a player record leaves the default address instead of the previous
        // owner's.
        m_OwnerAddress = owner != nullptr ? owner->address : SystemAddress();
    }
    else
        m_OwnerAddress.binaryAddress = 0;
    // Makes sure there is a scope flag for each slot in use; slots added here start in scope.
    ResizeScope(manager->GetUsedPlayerSlotCount());
    m_ViewID = id;
}

// ---- Player slots
void NetworkView::ResizeScope(size_t slotCount)
{
    // A count of zero drops all flags. Any other count can only add slots, so a smaller one
    // changes nothing.
    if (slotCount == 0)
    {
        m_InScope.clear();
        m_InScope.shrink_to_fit();
        return;
    }
    GrowTo(m_InScope, slotCount, true);
}

void NetworkView::AddScopeSlot(int32_t slot)
{
    // The slot must not be negative, as the cast would turn -1 into an enormous index.
    const auto index = static_cast<size_t>(slot);
    GrowTo(m_InScope, index + 1, true);
    m_InScope[index] = true;
}

bool NetworkView::IsInScope(int32_t slot)
{
    if (slot < 0)
        return false;
    if (static_cast<size_t>(slot) >= m_InScope.size())
    {
        // Asking about an unknown slot puts it in scope and stores that, which is why this query
        // is not const.
        SetScope(slot, true);
        return true;
    }
    return m_InScope[static_cast<size_t>(slot)];
}

void NetworkView::SetScope(int32_t slot, bool inScope)
{
    if (slot < 0)
        return;
    const auto index = static_cast<size_t>(slot);
    // Noted before the set grows, since afterwards the log could no longer tell a new slot from a
    // known one.
    const bool inside = index < m_InScope.size();
    GrowTo(m_InScope, index + 1, false);
    m_InScope[index] = inScope;
    if (NetworkManager* manager = GetNetworkManager())
        manager->LogInfo(Format(inside ? "Scope index %d is now %s scope for %s" : "New scope index %d is now %s scope for %s",
                                slot, inScope ? "in" : "out of", m_ViewID.ToString().c_str()));
}

void NetworkView::SetInitialStateSent(int32_t slot, bool sent)
{
    if (slot < 0)
        return;
    const auto index = static_cast<size_t>(slot);
    if (index < m_InitialSent.size())
    {
        m_InitialSent[index] = sent;
        if (NetworkManager* manager = GetNetworkManager())
            manager->LogInfo(Format("Initial state being sent to index %d", slot));
        return;
    }
    // A slot beyond the end already reads as not sent, so clearing it needs no storage.
    if (!sent)
        return;
    GrowTo(m_InitialSent, index + 1, false);
    m_InitialSent[index] = true;
}

bool NetworkView::HasInitialStateBeenSent(int32_t slot) const
{
    return slot >= 0 && static_cast<size_t>(slot) < m_InitialSent.size() && m_InitialSent[static_cast<size_t>(slot)];
}

void NetworkView::ResetNetworkState()
{
    // With the flags gone, each player in scope is given a full state again by the next SendState
    // that addresses them.
    m_InitialSent.clear();
    m_InitialSent.shrink_to_fit();
    m_OwnerAddress = SystemAddress();
}

// ---- Sending state
void NetworkView::SendState(const SystemAddress& address, bool broadcast)
{
    NetworkManager* manager = GetNetworkManager();
    if (manager == nullptr)
        return;
    if (!m_ViewID.IsWritable())
    {
        // A message with an ID no compact form carries would reach nobody aligned.
        manager->LogError(Format("The view ID '%s' is too large to be sent; its state was not sent.",
                                 m_ViewID.ToString().c_str()),
                          GetInstanceID());
        return;
    }
    // A copy of the list, which must stay alive and unchanged to the end of the method: updates
    // and initials hold pointers into it.
    const std::vector<NetworkPlayerRecord> players = manager->GetPlayers();
    std::vector<const NetworkPlayerRecord*> updates;
    std::vector<const NetworkPlayerRecord*> initials;
    for (const NetworkPlayerRecord& player : players)
    {
        const bool groupOn = (player.sendEnabledGroups & (1u << (m_Group % 32))) != 0;
        // The address has two meanings: in a broadcast it is the one player left out, otherwise
        // the only one addressed.
        const bool addressed = broadcast ? !(player.address == address) : player.address == address;
        // A client skips the group and address tests, but the scope test applies to everyone.
        if (!((groupOn && addressed) || manager->IsClient()) || !IsInScope(player.initIndex))
            continue;
        if (HasInitialStateBeenSent(player.initIndex))
            updates.push_back(&player);
        else
        {
            initials.push_back(&player);
            // Marked while sorting, so the next call treats this player as one who gets updates.
            SetInitialStateSent(player.initIndex, true);
        }
    }
    const NetworkMessageInfo info{-1.0, -1, m_ViewID};
    // Updates come first because their delta is measured against the record of the last send,
    // which the block for full states replaces.
    if (!updates.empty())
    {
        BitStream message;
        std::vector<uint8_t> record;
        const bool delta = m_StateSynchronization == kReliableDeltaCompressed;
        // One message serves all these players, as there is a single last-sent record for the view
        // and not one per player.
        const bool changed = PackState(message, delta ? &record : nullptr, delta ? m_LastSentState.data() : nullptr,
                                       delta ? int32_t(m_LastSentState.size()) : 0, info, MsgStateDelta);
        if (changed)
        {
            for (const NetworkPlayerRecord* player : updates)
                SendToTarget(message, *player, false, delta);
            manager->LogFull(Format("Sending generic state update, broadcast %s, view ID '%s'\n",
                                    broadcast ? "on" : "off", m_ViewID.ToString().c_str()));
            // The record moves forward only when a message went out; after a skipped send the
            // receivers still hold the old one.
            if (delta)
                m_LastSentState.swap(record);
        }
    }
    if (!initials.empty())
    {
        BitStream message;
        std::vector<uint8_t> record;
        const bool delta = m_StateSynchronization == kReliableDeltaCompressed;
        // The result is not checked. Compared with nothing, a state of all zeros counts as
        // unchanged, yet the receiver must get this message before it accepts delta updates.
        PackState(message, delta ? &record : nullptr, nullptr, 0, info, MsgStateFull);
        // Full states go reliably in every mode, unlike plain updates.
        for (const NetworkPlayerRecord* player : initials)
            SendToTarget(message, *player, true, true);
        manager->LogFull(Format("Sending generic initial state update, broadcast %s, view ID '%s'\n",
                                broadcast ? "on" : "off", m_ViewID.ToString().c_str()));
        if (delta)
            m_LastSentState.swap(record);
    }
}

void NetworkView::SendToTarget(const BitStream& message, const NetworkPlayerRecord& target, bool initial,
                               bool reliable)
{
    NetworkManager& manager = *GetNetworkManager();
    // A delta builds on the one before it, so none may be lost or overtaken. A plain update
    // carries the complete state, so a lost one is made good by the next.
    const RakNet::PacketReliability reliability = reliable ? RakNet::RELIABLE_ORDERED : RakNet::UNRELIABLE_SEQUENCED;
    if (target.relayed)
    {
        BitStream relayed;
        relayed.Write(static_cast<uint8_t>(MsgRelayToClient));
        WritePeerAddress(relayed, target.address);
        // The message is copied in whole bytes, so a last byte that is partly used brings its
        // padding bits along.
        relayed.Write(message.GetData(), message.GetNumberOfBytesUsed());
        manager.LogFull(Format(initial ? "Sending initial state relay message through proxy, destination is %s"
                                       : "Sending state update relay message through proxy, destination is %s",
                               target.address.ToString().c_str()));
        if (!manager.GetPeer().Send(relayed, RakNet::HIGH_PRIORITY, reliability, 0, manager.GetProxyAddress(), false))
            manager.LogError(initial ? "Failed to send relayed initial update" : "Failed to send relayed state update");
        return;
    }
    if (!manager.GetPeer().Send(message, RakNet::HIGH_PRIORITY, reliability, 0, target.address, false))
        manager.LogError(initial ? "Failed to send initial update" : "Failed to send state update");
}

bool NetworkView::PackState(BitStream& stream, std::vector<uint8_t>* record, const uint8_t* previous,
                            int32_t previousSize, const NetworkMessageInfo& info, uint8_t messageID)
{
    NetworkManager* manager = GetNetworkManager();
    // The relay id has to be the very first byte, ahead of the timestamp prefix, so that the proxy
    // sees it before the message it wraps.
    if (manager != nullptr && manager->IsClient() && manager->GetUseProxy())
        stream.Write(static_cast<uint8_t>(MsgRelayToServer));
    // The prefix goes before the message id because GetPacketMessageID looks for the id right
    // behind it.
    WriteTimestampPrefix(stream, RakNet::GetTime());
    stream.Write(messageID);
    if (!m_ViewID.Write(stream))
        return false;
    NetworkStatePacker packer(stream, record, previous, previousSize, false);
    // False means there is nothing to send: no supported component is observed, or no value
    // differed from the previous state.
    return SerializeObserved(packer, info) && packer.HasChanged();
}

bool NetworkView::SerializeObserved(NetworkStatePacker& packer, const NetworkMessageInfo& info)
{
    Roved::Component* observed = m_Observed.Get();
    if (observed == nullptr)
        return false;
    if (observed->IsDerivedFrom(ClassID::Rigidbody))
        SerializeRigidbody(*observed, packer);
    else if (observed->IsDerivedFrom(ClassID::Transform))
        SerializeTransform(*static_cast<Transform*>(observed), packer);
    else if (observed->IsDerivedFrom(ClassID::Animation))
        // The animation module reads and writes its states; this layer only names the component.
        SerializeAnimation(*reinterpret_cast<Animation*>(observed), packer);
    else if (observed->IsDerivedFrom(ClassID::MonoBehaviour))
        SerializeScript(*static_cast<MonoBehaviour*>(observed), packer, info);
    else
        return false;
    // True says the kind of component is supported, not that anything was written; a missing
    // physics module, for one, still ends here.
    return true;
}

// ---- Receiving state
void NetworkView::ReceiveState(BitStream& stream, const NetworkMessageInfo& info, uint8_t messageID)
{
    NetworkManager* manager = GetNetworkManager();
    if (manager == nullptr)
        return;
    if (messageID == MsgStateFull)
    {
        m_InitialReceived = true;
        // The sender packed this state against no previous one, so the reader must start from an
        // empty record too or "unchanged" bits would bring back old values.
        m_LastReceivedState.clear();
    }
    else if (!m_InitialReceived && m_StateSynchronization == kReliableDeltaCompressed)
    {
        // Without a full state there is no record for the "unchanged" bits to refer to, so the
        // update is dropped before anything is read.
        manager->LogError(Format("Received state update for view ID %s but no initial state has ever been sent. "
                                 "Ignoring message.\n",
                                 m_ViewID.ToString().c_str()));
        return;
    }
    const bool delta = m_StateSynchronization == kReliableDeltaCompressed;
    std::vector<uint8_t> record;
    // The message does not say which form it has. This view's own mode must match the sender's,
    // because the delta form puts a bit before most values and the plain form does not.
    NetworkStatePacker packer = delta ? NetworkStatePacker(stream, &record, m_LastReceivedState.data(),
                                                           int32_t(m_LastReceivedState.size()), true)
                                      : NetworkStatePacker(stream, true);
    Roved::Component* observed = m_Observed.Get();
    if (observed == nullptr)
        LogString("Receiving state for an object whose network view exists but the observed object no longer exists",
                  GetInstanceID());
    else if (!SerializeObserved(packer, info))
        ErrorString("Network View synchronization error. Received packet but the observed class is not supported as "
                    "a synchronization type",
                    GetInstanceID());
    manager->LogFull(Format("Received state update for view ID %s\n", m_ViewID.ToString().c_str()));
    if (delta)
        m_LastReceivedState.swap(record);
    else
        m_LastReceivedState.clear();
}
