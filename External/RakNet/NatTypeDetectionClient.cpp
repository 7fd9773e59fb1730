/*
 * Sends the one-byte detection request and returns the result of Send, or false when there is no
 * peer.
 */
#include "External/RakNet/NatTypeDetectionClient.h"

namespace RakNet
{
bool NatTypeDetectionClient::DetectNATType(const SystemAddress& tester)
{
    if (m_Peer == nullptr)
        return false;
    BitStream request;
    request.Write(static_cast<uint8_t>(ID_NAT_TYPE_DETECTION_REQUEST));
    return m_Peer->Send(request, HIGH_PRIORITY, RELIABLE, 0, tester, false);
}
} // namespace RakNet
