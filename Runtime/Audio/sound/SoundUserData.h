#pragma once

// The block the kit keeps as a sound's or a channel's user data and hands back in
// its callbacks: a type tag, so a callback accepts only the owner it expects.

#include <cstdint>

struct SoundUserDataGeneric
{
    uint32_t typeTag = 0;
    void* owner = nullptr;
    const char* typeName = nullptr;
};

// The tags are the CRC-32 of these texts, computed once.
inline constexpr char kSoundInstanceUserDataString[] =
    "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]";
inline constexpr char kSoundChannelUserDataString[] =
    "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]";
uint32_t SoundInstanceUserDataTag();
uint32_t SoundChannelUserDataTag();

// The owner of a kit object's user data when its tag is the expected one.
template <class T> T* SoundUserDataOwner(void* userData, uint32_t tag)
{
    const auto* block = static_cast<const SoundUserDataGeneric*>(userData);
    return block != nullptr && block->typeTag == tag ? static_cast<T*>(block->owner) : nullptr;
}
