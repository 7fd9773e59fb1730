#pragma once

// Opens a route to another peer through a facilitator both are connected to. The
// client asks the facilitator for the target (66: u64 target GUID); the
// facilitator answers 69 (u64 GUID) when the target is not connected to it, or
// tells both sides to begin (67: u64 the other side's GUID, its complemented IPv4
// address and u16 port as the facilitator sees it, u8 1 for the side that asked).
// Each side then sends punch datagrams to the other until one of the other's
// arrives, and reports 74 from the other side's address (byte 1: 1 on the side that
// asked, 0 on the other); with none for the time limit it reports 73, whose first
// bit after the id is 1 on the side that asked. The facilitator's 71 (u64 GUID)
// says the target left while the attempt ran. The packet's GUID is the other side's.

#include "External/RakNet/RakPeer.h"

#include <vector>

namespace RakNet
{
class NatPunchthroughClient : public PluginInterface
{
public:
    static constexpr Time kPunchTimeLimitMs = 5000;
    static constexpr Time kPunchIntervalMs = 50;

    // How long an attempt punches before it fails.
    void SetTimeLimit(Time milliseconds) { m_TimeLimit = milliseconds; }

    // Asks the facilitator (a connected system) for a route to the target.
    bool OpenNAT(RakNetGUID target, const SystemAddress& facilitator);

    bool OnReceive(Packet& packet) override;
    bool OnPunch(const SystemAddress& from, RakNetGUID guid) override;
    void Update() override;
    void OnDetach() override;

private:
    struct Attempt
    {
        SystemAddress address;
        RakNetGUID guid;
        bool initiator = false;
        Time deadline = 0;
        Time nextPunch = 0;
    };
    void Report(uint8_t id, const Attempt& attempt, bool succeeded);

    std::vector<Attempt> m_Attempts;
    Time m_TimeLimit = kPunchTimeLimitMs;
};
} // namespace RakNet
