/*
 * The first UUID byte becomes the low byte of word 0 and so prints as the seventh and eighth
 * digits of the text.
 */
#include "Runtime/Utilities/Hash/GUID.h"

#include "External/Platform/Uuid.h"

#include <cstdio>
#include <cstring>

GUID GenerateGUID()
{
    uint8_t bytes[16];
    GeneratePlatformUUID(bytes);
    GUID guid;
    std::memcpy(guid.data, bytes, sizeof bytes); // little-endian host
    return guid;
}

std::string GUIDToString(const GUID& guid)
{
    char text[33];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", guid.data[0], guid.data[1], guid.data[2], guid.data[3]);
    return text;
}
