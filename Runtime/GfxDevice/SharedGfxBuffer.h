#pragma once

#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>

class GfxDevice;

// One device buffer shared by counted holders: its owner fills it while drawers of
// earlier frames may still hold it. Writing goes through Unshare, which gives
// the owner a buffer of its own when anyone else still holds this one (copy on
// write: nothing is copied, the new buffer is filled anew). Allocated and released
// with label Geometry; the last release deletes the device buffer.
class SharedGfxBuffer : public ThreadSharedObject
{
public:
    static constexpr MemoryLabel kLabel = kMemGeometry;

    // A holder (count 1) of a new, empty device buffer of the kind.
    static SharedGfxBuffer* Create(GfxDevice& device, GfxBufferKind kind);
    ~SharedGfxBuffer() override;

    GfxBuffer* GetBuffer() const { return m_Buffer; }
    GfxBufferKind GetKind() const { return m_Kind; }
    size_t GetSize() const { return m_Size; }

    // buffer itself when the caller holds the only reference; otherwise a new holder
    // with a new device buffer of the same kind, the caller's reference to buffer
    // released.
    static SharedGfxBuffer* Unshare(SharedGfxBuffer* buffer);
    // Grows the buffer (dynamic usage, contents undefined) to at least size bytes,
    // and to at least twice what it had; a buffer never shrinks.
    void Reserve(size_t size);
    void Release() { ThreadSharedObject::Release(kLabel); }

    // Use Create; public only for the labelled allocation.
    SharedGfxBuffer(GfxDevice& device, GfxBufferKind kind, GfxBuffer* buffer);

private:
    GfxDevice& m_Device;
    GfxBufferKind m_Kind;
    GfxBuffer* m_Buffer;
    size_t m_Size = 0;
};
