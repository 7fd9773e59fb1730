// The network manager as the hub of remote calls: the server relays a call made to
// all players or to all other players, keeps buffered calls for players who join
// later and replays them to each, delivers a call meant for one player, and removes
// kept calls on request.

#include "Runtime/Networking/NetworkManager.h"

#include "Runtime/Networking/NetworkMessages.h"
#include "Runtime/Networking/ScriptRPC.h"

#include <set>

using RakNet::BitStream;
using RakNet::SystemAddress;

namespace
{
// Every method name scripts marked as callable, so a manager made after the
// scripts' classes were read still routes them.
std::set<std::string>& ScriptRPCNames()
{
    // Built on the first call, so the set is ready whenever the first script name arrives. It
    // holds a name once however often that name is registered.
    static std::set<std::string> names;
    return names;
}
} // namespace

void NetworkManager::RegisterScriptRPC(const std::string& name)
{
    // The name is stored before the peer is looked at, so one that arrives while there is no peer
    // is still picked up later by RegisterInternalRPCs.
    ScriptRPCNames().insert(name);
    if (m_Peer == nullptr || m_Peer->IsRegistered(name))
        return;
    // The lambda captures a copy of the name, because the caller's string may be gone by the time
    // a remote call arrives.
    m_Peer->RegisterAsRemoteProcedureCall(name, [name](RakNet::RPCParameters& call) { ReceiveScriptRPC(name, call); });
}

// Needs an existing m_Peer, which is used here without a null check.
void NetworkManager::RegisterInternalRPCs()
{
    m_Peer->RegisterAsRemoteProcedureCall(kRPCRequestViewIDBatch,
                                          [this](RakNet::RPCParameters& call) { ReceiveViewIDBatchRequest(call); });
    m_Peer->RegisterAsRemoteProcedureCall(kRPCReceiveViewIDBatch,
                                          [this](RakNet::RPCParameters& call) { ReceiveViewIDBatch(call); });
    m_Peer->RegisterAsRemoteProcedureCall(kRPCNetworkInstantiate,
                                          [this](RakNet::RPCParameters& call) { ReceiveNetworkInstantiate(call); });
    m_Peer->RegisterAsRemoteProcedureCall(kRPCNetworkDestroy,
                                          [this](RakNet::RPCParameters& call) { ReceiveNetworkDestroy(call); });
    // RegisterScriptRPC inserts each name again into the set being walked. That is harmless:
    // inserting a key a std::set already holds changes nothing, and its insertions do not
    // invalidate iterators.
    for (const std::string& name : ScriptRPCNames())
        RegisterScriptRPC(name);
}

// Both routes use reliable, ordered delivery on channel 0, so calls made to one player keep their
// order. The result only says whether the peer took the call for sending, not whether it arrived.
bool NetworkManager::SendRPCTo(const std::string& name, const BitStream& stream, const NetworkPlayerRecord& player,
                               const RakNet::Time* timestamp)
{
    if (player.relayed)
        return m_Peer->RPCThroughProxy(name, &stream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0,
                                       m_ProxyAddress, player.address, timestamp);
    return m_Peer->RPC(name, &stream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, player.address, false,
                       timestamp);
}

void NetworkManager::SendToOthers(const std::string& name, const BitStream& stream, const SystemAddress& exclude,
                                  const RakNet::Time* timestamp, uint32_t group)
{
    for (const NetworkPlayerRecord& player : m_Players)
    {
        // A group selects one bit of the player's mask, modulo 32: group 3 tests the value 8, and
        // group 35 wraps to the same bit.
        if (player.address == exclude || (player.sendEnabledGroups & (1u << (group % 32))) == 0 ||
            player.disconnected)
            continue;
        if (SendRPCTo(name, stream, player, timestamp))
            continue;
        // A failed send is logged and the loop goes on, so one unreachable player does not keep
        // the call from the rest.
        LogError(player.relayed ? Format("Couldn't send RPC function '%s' through proxy\n", name.c_str())
                                : Format("Couldn't send RPC function '%s'\n", name.c_str()));
    }
}

void NetworkManager::Relay(const std::string& name, uint8_t mode, const NetworkViewID& viewID, uint32_t group,
                           const RakNet::Time* timestamp, const SystemAddress& sender, const BitStream& stream)
{
    // The mode combines a target with the kRPCBuffered flag; masking lets the target be compared
    // whether or not the flag is set.
    const uint8_t target = mode & kRPCTargetMask;
    LogFull(Format("Relay RPC - name: %s - mode %d - sender %s", name.c_str(), target, sender.ToString().c_str()));
    if (!IsServer())
        return;
    // Both targets take the same route, and the sender is left out even for kRPCAll.
    if (target == kRPCOthers || target == kRPCAll)
        SendToOthers(name, stream, sender, timestamp, group);
    // Buffering does not depend on the target, so a call with the flag is kept even when it was
    // not relayed above.
    if ((mode & kRPCBuffered) != 0)
        BufferRPC(name, PlayerIDOfAddress(sender), viewID, group, stream);
}

void NetworkManager::BufferRPC(const std::string& name, int32_t playerID, const NetworkViewID& viewID, uint32_t group,
                               const BitStream& stream)
{
    // Entries are appended and ReplayBuffer walks from the front, so a late joiner gets the calls
    // in the order they were made.
    BufferedRPC& entry = m_RPCBuffer.emplace_back();
    entry.name = name;
    entry.viewID = viewID;
    entry.playerID = playerID;
    entry.group = group;
    // Copies the used bits, not whole bytes, so a 13-bit call stays 13 bits long. The false says
    // the bits of the last byte are left-aligned, as a bit stream stores them.
    entry.stream.WriteBits(stream.GetData(), stream.GetNumberOfBitsUsed(), false);
    LogInfo(Format("Added RPC '%s' to buffer.", name.c_str()));
}

void NetworkManager::ReplayBuffer(const NetworkPlayerRecord& player)
{
    // Entries keep no time of their own, so all replayed calls carry the moment of the replay
    // instead of the moment they were made.
    const RakNet::Time now = RakNet::GetTime();
    for (const BufferedRPC& entry : m_RPCBuffer)
        if (!SendRPCTo(entry.name, entry.stream, player, &now))
            LogError(player.relayed ? "Couldn't send buffered RPCs to proxied client"
                                    : "Couldn't send buffered RPCs to client");
}

void NetworkManager::SendToPlayer(const std::string& name, const BitStream& stream, int32_t playerID)
{
    const NetworkPlayerRecord* player = FindPlayerRecord(playerID);
    if (player == nullptr)
    {
        LogError(Format("Couldn't relay RPC call '%s' because the player %d is not connected", name.c_str(),
                        playerID));
        return;
    }
    const RakNet::Time now = RakNet::GetTime();
    if (player->relayed)
        LogFull(Format("Server sending proxied relay specific target RPC '%s' to %s", name.c_str(),
                       player->address.ToString().c_str()));
    if (!SendRPCTo(name, stream, *player, &now))
        LogError(Format("Couldn't relay RPC call '%s'", name.c_str()));
}

void NetworkManager::RemoveRPCs(int32_t playerID, const NetworkViewID& viewID, uint32_t groupMask)
{
    // A client only asks the server to remove the calls. The fields written here must keep the
    // order in which HandleDropBufferedRPCs reads them.
    if (IsClient())
    {
        // The scratch stream is reused, so whatever it still holds has to go before the message id
        // is written.
        m_Scratch.Reset();
        m_Scratch.Write(static_cast<uint8_t>(MsgDropBufferedRpcs));
        m_Scratch.Write(playerID);
        viewID.Write(m_Scratch);
        m_Scratch.Write(groupMask);
        if (m_Peer->Send(m_Scratch, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, m_ServerAddress, false))
            LogInfo("Sent remove RPCs player command to server");
        else
            LogError("Failed to send remove RPCs command to network");
        return;
    }
    int32_t removed = 0;
    // The loop header has no increment: erase already returns the entry after the removed one, and
    // stepping again would skip it.
    for (auto entry = m_RPCBuffer.begin(); entry != m_RPCBuffer.end();)
    {
        // All three conditions must hold; a zero view ID or a player of -1 matches everything.
        // With mask 5 (bits 0 and 2), group 2 matches and group 1 does not, and a mask of 0
        // removes nothing.
        const bool matches = (groupMask & (1u << (entry->group % 32))) != 0 &&
                             (viewID.IsZero() || viewID == entry->viewID) &&
                             (playerID == -1 || playerID == entry->playerID);
        if (!matches)
        {
            ++entry;
            continue;
        }
        LogInfo(Format("RPC %s with %s, player ID %d and group %d, removed from RPC buffer.", entry->name.c_str(),
                       entry->viewID.ToString().c_str(), entry->playerID, entry->group));
        entry = m_RPCBuffer.erase(entry);
        ++removed;
    }
    LogInfo(Format("%d RPC function were removed with RemoveRPC", removed));
}

// Expects the stream to stand just behind the message id.
void NetworkManager::HandleDropBufferedRPCs(BitStream& stream, const SystemAddress& sender)
{
    int32_t playerID = 0;
    NetworkViewID viewID;
    uint32_t groupMask = 0;
    if (!stream.Read(playerID) || !viewID.Read(stream) || !stream.Read(groupMask))
    {
        LogError("Received a malformed request to remove buffered RPCs; it was ignored.");
        return;
    }
    if (IsServer())
    {
        // A client removes only the calls it made itself: "any player" means its own.
        const int32_t senderID = PlayerIDOfAddress(sender);
        // For player 3, a request for -1 becomes 3 and passes, while a request for 5 is refused
        // below.
        if (playerID == -1)
            playerID = senderID;
        // A senderID of -1 needs its own test: a request for -1 would then equal it, and
        // RemoveRPCs would take -1 as every player.
        if (senderID == -1 || playerID != senderID)
        {
            LogError(Format("A request from %s to remove the buffered RPCs of player %d was refused.",
                            sender.ToString().c_str(), playerID));
            return;
        }
    }
    RemoveRPCs(playerID, viewID, groupMask);
}
