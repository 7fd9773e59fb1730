#pragma once

// Script calls over the network: a call travels as a procedure named after the
// script method, its bits starting with the target view's ID and three mode bits
// (target, buffered); a call for one player carries a relay flag and the player's
// ID after them. Then come the arguments in declaration order, read with a plain
// packer: bool 1 bit, int and float 32 bits, string as a text, NetworkPlayer as
// its 32-bit index, NetworkViewID in its compact form, Vector3 and Quaternion as
// their floats, and one-dimensional arrays of bool, byte, int, float, NetworkPlayer,
// NetworkViewID, Vector3 or Quaternion as a 32-bit count and the elements' bytes. A
// NetworkMessageInfo parameter takes no bits: it tells the time, the sender and the
// view.

#include "External/RakNet/RakPeer.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Networking/NetworkViewID.h"

#include <string>

class MonoBehaviour;
class NetworkView;

// The peer's handler of every script call name (registered by the manager).
void ReceiveScriptRPC(const std::string& name, RakNet::RPCParameters& call);

// Writes a call's header: the view ID, the mode bits and, for a call to one
// player, the relay flag with the player's ID when relayed. False when the view ID
// has no compact form.
bool WriteRPCHeader(RakNet::BitStream& stream, const NetworkViewID& viewID, uint8_t mode, bool relay,
                    int32_t targetPlayer);
