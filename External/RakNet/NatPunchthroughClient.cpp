/*
 * Runs punch-through attempts from the facilitator's go to a reported outcome. OpenNAT only sends
 * the request; an attempt exists once OnReceive gets the go, which happens on both sides. Update
 * then sends the punches and expires attempts, while OnPunch ends one with success. An attempt is
 * removed from m_Attempts before its outcome is reported.
 */
#include "External/RakNet/NatPunchthroughClient.h"

#include <algorithm>

namespace RakNet
{
bool NatPunchthroughClient::OpenNAT(RakNetGUID target, const SystemAddress& facilitator)
{
    if (m_Peer == nullptr || !m_Peer->IsConnected(facilitator))
        return false;
    BitStream request;
    request.Write(static_cast<uint8_t>(ID_NAT_PUNCHTHROUGH_REQUEST));
    request.Write(target.g);
    return m_Peer->Send(request, HIGH_PRIORITY, RELIABLE_ORDERED, 0, facilitator, false);
}

bool NatPunchthroughClient::OnReceive(Packet& packet)
{
    if (packet.length() == 0 || packet.data()[0] != ID_NAT_PUNCH_BEGIN)
        return false;
    BitStream stream(packet.data(), packet.length());
    stream.IgnoreBytes(1);
    Attempt attempt;
    uint32_t complemented = 0;
    uint8_t initiator = 0;
    // A malformed go is dropped: the attempt then ends by its own time limit on the other side.
    if (!stream.Read(attempt.guid.g) || !stream.Read(complemented) || !stream.Read(attempt.address.port) ||
        !stream.Read(initiator))
        return true;
    attempt.address.binaryAddress = ~complemented;
    attempt.initiator = initiator != 0;
    const Time now = GetTime();
    attempt.deadline = now + m_TimeLimit;
    // Due at once, so the next Update sends the first punch.
    attempt.nextPunch = now;
    m_Attempts.push_back(attempt);
    return true;
}

bool NatPunchthroughClient::OnPunch(const SystemAddress& from, RakNetGUID guid)
{
    // Both address and GUID must match; a punch that fits no running attempt returns false.
    const auto found = std::find_if(m_Attempts.begin(), m_Attempts.end(), [&](const Attempt& attempt)
                                    { return attempt.guid == guid && attempt.address == from; });
    if (found == m_Attempts.end())
        return false;
    // One more punch so the other side sees this one too, even if all of ours were early.
    m_Peer->SendPunch(from);
    // Copied because erasing invalidates the iterator, and Report still needs the attempt.
    const Attempt done = *found;
    m_Attempts.erase(found);
    Report(ID_NAT_PUNCHTHROUGH_SUCCEEDED, done, true);
    return true;
}

void NatPunchthroughClient::Update()
{
    const Time now = GetTime();
    for (size_t i = 0; i < m_Attempts.size();)
    {
        Attempt& attempt = m_Attempts[i];
        if (now >= attempt.deadline)
        {
            const Attempt failed = attempt;
            m_Attempts.erase(m_Attempts.begin() + static_cast<std::ptrdiff_t>(i));
            Report(ID_NAT_PUNCHTHROUGH_FAILED, failed, false);
            // The erase moved the next attempt into index i, so i must not advance.
            continue;
        }
        if (now >= attempt.nextPunch)
        {
            m_Peer->SendPunch(attempt.address);
            // Counted from now, so a late Update does not cause a burst: a punch due at 100 but
            // sent at 180 is followed by one at 230.
            attempt.nextPunch = now + kPunchIntervalMs;
        }
        ++i;
    }
}

void NatPunchthroughClient::OnDetach()
{
    // Running attempts are dropped without a failure report.
    m_Attempts.clear();
    PluginInterface::OnDetach();
}

void NatPunchthroughClient::Report(uint8_t id, const Attempt& attempt, bool succeeded)
{
    BitStream stream;
    stream.Write(id);
    // Success writes a whole byte, 1 or 0. Failure writes a single bit, so the second byte reads
    // 0x80 on the side that asked and 0x00 on the other.
    if (succeeded)
        stream.Write(static_cast<uint8_t>(attempt.initiator ? 1 : 0));
    else
        stream.Write(attempt.initiator);
    m_Peer->PushPacket(new Packet{attempt.address, attempt.guid,
                                  std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed())});
}
} // namespace RakNet
