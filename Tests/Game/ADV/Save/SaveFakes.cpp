#include "Tests/Game/ADV/Save/SaveFakes.h"

#include "Tests/Game/ADV/AdvTestSupport.h"

using namespace Zurad;

namespace AdvTests
{
namespace
{
void AppendChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data)
{
    // PNG integers are big-endian, so the highest byte goes out first.
    const auto word = [&](uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(uint8_t(value >> shift));
    };
    word(uint32_t(data.size()));
    // The checksum covers type and data but not the length, hence this joined copy.
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    png.insert(png.end(), typed.begin(), typed.end());
    word(BinaryBufferUtil::Crc32(typed.data(), typed.size()));
}
} // namespace

ByteArray* ThumbnailPng(size_t minimumBytes)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    AppendChunk(png, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0});
    // Compressed form of one all-zero RGBA pixel with its filter byte.
    AppendChunk(png, "IDAT", {0x78, 0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01});
    // An empty chunk still takes 12 bytes: length, type and checksum.
    const size_t withEnd = png.size() + 12;
    // The test keeps the unsigned subtraction below from wrapping. For 100, withEnd is 67, so 21
    // filler bytes make exactly 100. The lowercase p marks the chunk as ancillary, so decoders may
    // skip it.
    if (minimumBytes > withEnd + 12)
        AppendChunk(png, "prVt", std::vector<uint8_t>(minimumBytes - withEnd - 12, 0x5A));
    AppendChunk(png, "IEND", {});
    return Bytes(png);
}

void FakeSaveEngine::Ctor(String* label, int32_t pageNo)
{
    _label = label;
    _pageNo = pageNo;
    _restored = ri2var::NewArray<ByteArray*>(5);
}

String* FakeSaveEngine::get_SceneGalleryLabel()
{
    return Str("gallery");
}

String* FakeSaveEngine::get_PageText()
{
    return Concat({Str("text of "), _label});
}

ByteArray* FakeSaveEngine::ToSaveBuffer(AdvSaveBuffer buffer)
{
    // One byte identifies the buffer: enum value 2 gives 0xB2.
    return Bytes(std::vector<uint8_t>{uint8_t(0xB0 + int32_t(buffer))});
}

void FakeSaveEngine::Describe(ri2var::ClassBuilder<FakeSaveEngine>& c)
{
    using Self = FakeSaveEngine;
    c.Name("AdvTests", "FakeSaveEngine")
        .Implements<IAdvSaveEngine>()
        .RI2VAR_FIELD(_label)
        .RI2VAR_FIELD(_pageNo)
        .RI2VAR_FIELD(_isSavePoint)
        .RI2VAR_FIELD(_restored)
        .RI2VAR_METHOD(get_ScenarioLabel)
        .RI2VAR_METHOD(get_PageNo)
        .RI2VAR_METHOD(get_SceneGalleryLabel)
        .RI2VAR_METHOD(get_PageText)
        .RI2VAR_METHOD(get_IsSavePoint)
        .RI2VAR_METHOD(ToSaveBuffer)
        .RI2VAR_METHOD(ReadSaveBuffer);
}

// Registers the key and value as fields, next to the IAdvSaveData methods.
void FakeSaveComponent::Describe(ri2var::ClassBuilder<FakeSaveComponent>& c)
{
    using Self = FakeSaveComponent;
    c.Name("AdvTests", "FakeSaveComponent")
        .Implements<IAdvSaveData>()
        .RI2VAR_FIELD(_key)
        .RI2VAR_FIELD(_value)
        .RI2VAR_METHOD(get_SaveKey)
        .RI2VAR_METHOD(OnClear)
        .RI2VAR_METHOD(OnWrite)
        .RI2VAR_METHOD(OnRead);
}
} // namespace AdvTests
