/*
 * Turns each type text into its CRC-32 tag on the first call and keeps it in a function-local
 * static, which C++ initializes once even across threads.
 */
#include "Runtime/Audio/sound/SoundUserData.h"

#include "Runtime/Utilities/Hash/CRC32.h"

#include <cstring>

namespace
{
uint32_t TagOf(const char* text)
{
    return CRCDone(CRCFeed(CRCBegin(), text, std::strlen(text)));
}
} // namespace

uint32_t SoundInstanceUserDataTag()
{
    static const uint32_t tag = TagOf(kSoundInstanceUserDataString);
    return tag;
}

uint32_t SoundChannelUserDataTag()
{
    static const uint32_t tag = TagOf(kSoundChannelUserDataString);
    return tag;
}
