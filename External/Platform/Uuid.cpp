#include "External/Platform/Uuid.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/random.h>

void GeneratePlatformUUID(uint8_t bytes[16])
{
    size_t filled = 0;
    while (filled < 16)
    {
        ssize_t got = getrandom(bytes + filled, 16 - filled, 0);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            // Without the kernel's random source no identifier can be made unique.
            std::perror("getrandom");
            std::abort();
        }
        filled += size_t(got);
    }
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
}
