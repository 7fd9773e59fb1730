#pragma once

#include <cstddef>
#include <cstdint>

// Software decoding of compressed formats the device cannot sample, into RGBA32
// (4 bytes a pixel, rows of destWidth pixels). Every decoder reads only within
// sourceSize bytes and writes only within destWidth × destHeight pixels.

// True for a compressed format the device's format table says it cannot sample.
bool IsCompressedFormatUnsupported(int32_t format);
// Prints the format family's one-line warning.
void WarnDecompressingTexture(int32_t format);

// Decodes a whole width × height image. False (dest untouched) for formats without
// a software decoder and for a source too short for the image.
bool DecompressNativeTextureFormat(int32_t format, int32_t width, int32_t height, const void* source, size_t sourceSize,
                                   int32_t destWidth, int32_t destHeight, void* dest);
bool DecompressNativeTextureFormatForMip(int32_t format, int32_t width, int32_t height, int32_t mipLevel,
                                         const void* source, size_t sourceSize, int32_t destWidth, int32_t destHeight,
                                         void* dest);

bool DecompressPVRTC(const uint8_t* source, size_t sourceSize, int32_t width, int32_t height, bool twoBitMode,
                     int32_t destWidth, int32_t destHeight, uint8_t* dest);
bool DecompressASTC(const uint8_t* source, size_t sourceSize, int32_t width, int32_t height, int32_t destWidth,
                    int32_t destHeight, uint8_t* dest, int32_t blockWidth, int32_t blockHeight);

// Bytes of PVRTC data a decode of width × height reads: at least two blocks on each axis.
size_t GetPVRTCSourceSize(int32_t width, int32_t height, bool twoBitMode);
