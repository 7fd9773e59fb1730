#pragma once

#include <cstdint>
#include <string>

namespace RakNet
{
class BitStream;
}

// The network-wide name of a network view: a level prefix, an ID and its kind (an ID
// given in the scene, or one allocated at run time). Twelve bytes in memory and in
// state records.
struct NetworkViewID
{
    enum Kind : uint32_t
    {
        kAllocated = 0,
        kScene = 1,
    };

    uint32_t levelPrefix = 0;
    uint32_t id = 0;
    uint32_t kind = kAllocated;

    bool operator==(const NetworkViewID&) const = default;

    static NetworkViewID Scene(uint32_t id, uint32_t levelPrefix) { return {levelPrefix, id, kScene}; }
    static NetworkViewID Allocated(uint32_t id) { return {0, id, kAllocated}; }

    bool IsZero() const { return *this == NetworkViewID(); }
    // "SceneID: %u Level Prefix: %u" or "AllocatedID: %u".
    std::string ToString() const;

    // Whether the compact wire form can carry this ID.
    bool IsWritable() const;
    // Writes the compact form (16 or 32 bits). An ID no form can carry writes
    // nothing and logs an error; callers must not send a message built with it.
    bool Write(RakNet::BitStream& stream) const;
    // Reads the compact form; false with the ID zeroed when the bits run short. A
    // 64-bit form is accepted without its fields (the ID stays zero).
    bool Read(RakNet::BitStream& stream);

    // The stored form: the ID and the kind (the level prefix comes from the level).
    static const char* GetTypeString() { return "NetworkViewID"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "m_ID");
        transfer.Transfer(kind, "m_Type");
    }
};

static_assert(sizeof(NetworkViewID) == 12);
