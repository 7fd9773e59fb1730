#pragma once

#include "Runtime/Textures/Image.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <csetjmp>
#include <cstddef>
#include <cstdint>

// Headers larger than this on either edge are refused before anything is allocated:
// no texture can hold them.
constexpr int32_t kMaxDecodedImageEdge = 16384;

// One decode of PNG or JPEG bytes: constructed, given a source (which reads the
// header), asked at most once to decode, destroyed. Library failures end as the
// error flag; nothing leaves a decoder by exception or long jump.
class ImageDecoder
{
public:
    using ReadFunction = size_t (*)(void* context, void* destination, size_t count);

    virtual ~ImageDecoder() = default;

    void SetSourceMemory(const void* data, size_t size);
    void SetSource(void* context, ReadFunction read);
    virtual void ReadHeader() = 0;
    // Writes width × height pixels; with flipVertically the top (first decoded)
    // row goes to the last row in memory. rowBytes 0 writes every row over the
    // first: the whole picture is decoded into the memory of one row.
    virtual void DecodeImage(uint8_t* pixels, int32_t rowBytes, bool flipVertically, int32_t format) = 0;

    bool HasError() const { return m_Error; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }

protected:
    void Fail();
    size_t Read(void* destination, size_t count) { return m_Read(m_ReadContext, destination, count); }

    bool m_Error = false;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    void* m_ReadContext = nullptr;
    ReadFunction m_Read = nullptr;
    const uint8_t* m_MemoryNext = nullptr;
    size_t m_MemoryRemaining = 0;

private:
    static size_t ReadMemory(void* context, void* destination, size_t count);
};

class PngDecoder : public ImageDecoder
{
public:
    ~PngDecoder() override;
    void ReadHeader() override;
    // RGBA32, ARGB32 and BGRA32: every PNG kind arrives as 8-bit four-channel pixels.
    void DecodeImage(uint8_t* pixels, int32_t rowBytes, bool flipVertically, int32_t format) override;

    bool checkCRC = false;

private:
    void ReleaseLibrary();
    struct PngState;
    PngState* m_State = nullptr;
};

class JpegDecoder : public ImageDecoder
{
public:
    ~JpegDecoder() override;
    void ReadHeader() override;
    // RGB24, RGBA32, ARGB32, BGR24 and BGRA32.
    void DecodeImage(uint8_t* pixels, int32_t rowBytes, bool flipVertically, int32_t format) override;

private:
    void ReleaseLibrary();
    struct JpegState;
    JpegState* m_State = nullptr;
};

// The 8×8 RGB24 image shown by a texture whose bytes could not be decoded.
const uint8_t* GetPlaceholderImagePixels();
constexpr int32_t kPlaceholderImageEdge = 8;

// Decodes PNG (first byte 0x89) or JPEG (first byte 0xFF) bytes into image, in the
// given format, bottom row first. False when the bytes are neither or cannot be decoded.
bool DecodeImageBytes(const void* data, size_t size, int32_t format, Image& image);
// Decodes the bytes as DecodeImageBytes does, every row into one row's buffer, and
// keeps nothing: true for exactly the bytes it decodes, with the picture's size,
// at the memory of a row (and of what the libraries keep per picture) whatever
// the picture's size. (A whole decode can still fail where this does not: when
// the whole picture's memory cannot be had.)
bool CheckImageBytes(const void* data, size_t size, int32_t& width, int32_t& height);

// ---- Encoding ----
using AppendBytes = void (*)(dynamic_array<uint8_t>& output, const void* bytes, size_t count);
void AppendToByteArray(dynamic_array<uint8_t>& output, const void* bytes, size_t count);

// Rows are written from the last row in memory to the first.
bool EncodePNG(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, int32_t format,
               dynamic_array<uint8_t>& output, AppendBytes append = AppendToByteArray);
bool EncodeJPG(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, int32_t quality,
               dynamic_array<uint8_t>& output, AppendBytes append = AppendToByteArray);
bool EncodeImageToPNG(const ImageReference& image, dynamic_array<uint8_t>& output);
bool EncodeImageToJPG(const ImageReference& image, dynamic_array<uint8_t>& output, int32_t quality);
bool WriteImageToPNGFile(const ImageReference& image, const char* path);
