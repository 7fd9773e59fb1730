#pragma once

// The component that makes a game object take part in a legacy multiplayer game. It
// names the object on the wire with a view ID, observes one component of it (a
// rigid body, a transform, a legacy animation or a script) and, at the network
// manager's send rate, writes that component's state to the players in its scope;
// the other side reads it back. Each player slot has had the initial (full) state or
// not; later updates are delta-compressed against the last state sent. Script
// calls arriving for the view run on its game object's scripts.

#include "External/RakNet/BitStream.h"
#include "External/RakNet/RakNetTypes.h"
#include "External/RakNet/RakPeer.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Networking/NetworkViewID.h"
#include "Runtime/Utilities/Containers/ListNode.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class MonoBehaviour;
class NetworkStatePacker;
class NetworkManager;
struct NetworkPlayerRecord;

// What scripts learn of a message: its time in seconds (-1 when unknown), the
// sending player (-1 when unknown) and the view. The managed NetworkMessageInfo's
// layout.
struct NetworkMessageInfo
{
    double timestamp = -1.0;
    int32_t sender = -1;
    NetworkViewID viewID;
};
static_assert(sizeof(NetworkMessageInfo) == 24);

// The target of a call: the server, everyone else, everyone, or one player, and
// whether the server keeps it for players who join later.
enum RPCMode : uint8_t
{
    kRPCServer = 0,
    kRPCOthers = 1,
    kRPCAll = 2,
    kRPCOnePlayer = 3,
    kRPCBuffered = 4,
    kRPCOthersBuffered = kRPCOthers | kRPCBuffered,
    kRPCAllBuffered = kRPCAll | kRPCBuffered,
    kRPCTargetMask = 3,
};

class NetworkView : public Behaviour
{
    ROVED_DECLARE_OBJECT_CLASS(NetworkView, Behaviour, ClassID::NetworkView)
    ROVED_DECLARE_TRANSFER()
public:
    enum StateSynchronization
    {
        kSyncOff = 0,
        kReliableDeltaCompressed = 1,
        kUnreliable = 2,
    };
    using ViewListNode = ListNode<NetworkView>;

    NetworkView(MemoryLabel label, ObjectCreationMode mode);
    ~NetworkView() override;

    void CleanupBeforeDelete() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    void ResetToDefaults() override;
    void Update() override {}
    void AddToManagers() override;
    void RemoveFromManagers() override;

    // ---- Identity and ownership
    const NetworkViewID& GetViewID() const { return m_ViewID; }
    // Gives the view an ID and its owner: this peer when the ID is its own, else
    // the player owning it (on the server) or nobody (a client's view of an ID it
    // does not own: only the IPv4 part is cleared). The scope grows to the
    // manager's player slots.
    void SetViewID(const NetworkViewID& id);
    const RakNet::SystemAddress& GetOwnerAddress() const { return m_OwnerAddress; }
    uint32_t GetGroup() const { return m_Group; }
    void SetGroup(uint32_t group) { m_Group = group; }
    int32_t GetStateSynchronization() const { return m_StateSynchronization; }
    // Moves the view between the manager's sync and plain lists when it is registered.
    void SetStateSynchronization(int32_t mode);
    Roved::Component* GetObserved() const;
    void SetObserved(Roved::Component* observed);

    // ---- Player slots
    bool IsInScope(int32_t slot);
    void SetScope(int32_t slot, bool inScope);
    void SetInitialStateSent(int32_t slot, bool sent);
    bool HasInitialStateBeenSent(int32_t slot) const;
    // Forgets which slots had the initial state and who owns the view.
    void ResetNetworkState();
    // The manager's player slots came to count: new slots are in scope (0 frees the set).
    void ResizeScope(size_t slotCount);
    // A player slot that just came into use: in scope, the set grown to hold it.
    void AddScopeSlot(int32_t slot);

    // ---- State
    // Sends the observed component's state: to the address (broadcast off) or to
    // everyone in scope but it (broadcast on). Players without the initial state
    // get it in full; the others an update, only when something changed.
    void SendState(const RakNet::SystemAddress& address, bool broadcast);
    void BroadcastState() { SendState(m_OwnerAddress, true); }
    // Reads a state message's payload (the stream after the view ID).
    void ReceiveState(RakNet::BitStream& stream, const NetworkMessageInfo& info, uint8_t messageID);
    // Builds a state message; the packer's changed flag.
    bool PackState(RakNet::BitStream& stream, std::vector<uint8_t>* record, const uint8_t* previous,
                   int32_t previousSize, const NetworkMessageInfo& info, uint8_t messageID);

    // ---- Script calls
    // Sends a call of the scripts' method on this view's game object to the mode's
    // targets; writeArguments writes its arguments (in declaration order) through a
    // plain writing packer. Target 3 names the player. Runs it here when this peer
    // is among the targets. False when nothing could be sent.
    using ArgumentWriter = std::function<void(NetworkStatePacker&)>;
    bool RPC(const std::string& name, uint8_t mode, const ArgumentWriter& writeArguments, int32_t targetPlayer = -1);
    // Finds the method on the game object's scripts and calls it with the arguments
    // at the stream's read position (Algorithms of the script calls).
    static void InvokeRPC(GameObject& gameObject, const std::string& name, RakNet::BitStream& stream,
                          const RakNet::SystemAddress& sender, const NetworkViewID& viewID, RakNet::Time timestamp,
                          NetworkView* view);
    // Decodes the arguments at the stream's read position and calls the method on the
    // script. False (logged) on a parameter mismatch or a managed exception; a returned
    // enumerator runs as a coroutine of the script.
    static bool InvokeRPCMethod(MonoBehaviour& script, ScriptingMethodPtr method, RakNet::BitStream& stream,
                                const RakNet::SystemAddress& sender, const NetworkViewID& viewID,
                                RakNet::Time timestamp, NetworkView* view);

    ViewListNode& GetListNode() { return m_ListNode; }
    ViewListNode& GetAllViewsNode() { return m_AllViewsNode; }

    // The class's start-up installs the script RPC registration hook; its cleanup
    // takes it out again, so scripts read after shutdown reach no network manager.
    static void InitializeClass();
    static void CleanupClass();

private:
    void SendToTarget(const RakNet::BitStream& message, const NetworkPlayerRecord& target, bool initial, bool reliable);
    bool SerializeObserved(NetworkStatePacker& packer, const NetworkMessageInfo& info);
    void LinkIntoManager();
    int32_t GetLogInstanceID() const { return GetInstanceID(); }

    NetworkViewID m_ViewID;
    PPtr<Roved::Component> m_Observed;
    RakNet::SystemAddress m_OwnerAddress;
    uint32_t m_Group = 0;
    int32_t m_StateSynchronization = kReliableDeltaCompressed;
    std::vector<uint8_t> m_LastSentState;
    std::vector<uint8_t> m_LastReceivedState;
    std::vector<bool> m_InitialSent;
    std::vector<bool> m_InScope;
    ViewListNode m_ListNode{this};
    ViewListNode m_AllViewsNode{this};
    bool m_InitialReceived = false;
};
