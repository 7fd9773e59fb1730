#pragma once

// Asks a connection tester what kind of router this peer sits behind: request 107
// (no fields) to the tester, whose answer 108 (u8 router type: 0 none, 1 full cone,
// 2 address-restricted, 3 port-restricted, 4 symmetric) reaches the application.

#include "External/RakNet/RakPeer.h"

namespace RakNet
{
class NatTypeDetectionClient : public PluginInterface
{
public:
    bool DetectNATType(const SystemAddress& tester);
};
} // namespace RakNet
