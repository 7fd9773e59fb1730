#pragma once

#include <cstdint>

struct MessageIdentifier;

// Sends a network event message ("OnConnectedToServer", "OnMasterServerEvent"...)
// to every game object active in the hierarchy, with one int argument or none.
void BroadcastNetworkEvent(const MessageIdentifier& message, int32_t argument);
void BroadcastNetworkEvent(const MessageIdentifier& message);
