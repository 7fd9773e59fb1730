#include "Runtime/GfxDevice/SharedGfxBuffer.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>

namespace
{
// Buffers refilled whole every time they are written: dynamic usage, grown in place.
constexpr int32_t kDynamicUsage = 1;
constexpr int32_t kResizeMode = 1;
} // namespace

SharedGfxBuffer* SharedGfxBuffer::Create(GfxDevice& device, GfxBufferKind kind)
{
    GfxBuffer* buffer = kind == kGfxBufferKindIndex ? device.CreateIndexBuffer() : device.CreateVertexBuffer();
    return NewWithLabel<SharedGfxBuffer>(kLabel, device, kind, buffer);
}

SharedGfxBuffer::SharedGfxBuffer(GfxDevice& device, GfxBufferKind kind, GfxBuffer* buffer)
    : m_Device(device), m_Kind(kind), m_Buffer(buffer)
{
}

SharedGfxBuffer::~SharedGfxBuffer()
{
    m_Device.DeleteBuffer(m_Buffer);
}

SharedGfxBuffer* SharedGfxBuffer::Unshare(SharedGfxBuffer* buffer)
{
    if (buffer->GetRefCount() == 1)
        return buffer;
    SharedGfxBuffer* fresh = Create(buffer->m_Device, buffer->m_Kind);
    buffer->Release();
    return fresh;
}

// A buffer outgrown grows to twice its size at least: geometry that grows a little
// every frame (a text being revealed) then gets a new buffer only now and then.
void SharedGfxBuffer::Reserve(size_t size)
{
    if (size <= m_Size || m_Buffer == nullptr)
        return;
    const size_t grown = std::max(size, m_Size * 2);
    m_Device.UpdateBuffer(m_Buffer, kDynamicUsage, kResizeMode, grown, nullptr, 0);
    m_Size = grown;
}
