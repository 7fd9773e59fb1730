#pragma once

#include "External/GIKit/GeoCore.h"

#include <cstdint>

class FileAccessor;

// The kit's stream over an open engine file, with a 4096-byte window so that the
// many small reads between a container's blocks cost one file read per window;
// large blocks are read straight into their destination. It neither owns nor
// closes the file, and never logs: a failed or short transfer clears ok for good.
class RovedGeoStream : public Geo::IGeoStream
{
public:
    static constexpr uint64_t kWindowSize = 4096;

    explicit RovedGeoStream(FileAccessor& accessor);
    ~RovedGeoStream() override = default;

    uint64_t Write(const void* data, uint64_t size, uint64_t count) override;
    uint64_t Read(void* buffer, uint64_t size, uint64_t count) override;
    uint64_t GetPosition() const override { return m_Position; }
    bool SetPosition(uint64_t position) override;
    bool IsEof() const override { return m_Eof; }
    bool IsOk() const override { return m_Ok; }
    // The file's length less the position, so the readers can refuse lengths that
    // claim more bytes than the file holds.
    uint64_t GetBytesLeft() const override;

private:
    bool InWindow(uint64_t position, uint64_t length) const;

    FileAccessor* m_Accessor;
    bool m_Ok = true;
    bool m_Eof = false;
    uint64_t m_Position = 0;
    uint64_t m_WindowStart = 0;
    uint64_t m_WindowFill = 0;
    uint8_t m_Window[kWindowSize];
};
