#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>

// Objects the threaded client hands out at once on the main thread while the
// render thread creates the real objects later. Each carries a slot for the real
// object: the render thread fills it when it performs the creating command (or
// the client at once when it calls the device directly). The main thread never
// reads the slot while commands are serialized.

// A state handle: the description first, so the record's address is also the
// address of a description of the right type.
template <typename State> struct ClientStateRecord
{
    State description;
    const State* real = nullptr;
};
using ClientBlendState = ClientStateRecord<DeviceBlendState>;
using ClientDepthState = ClientStateRecord<DeviceDepthState>;
using ClientStencilState = ClientStateRecord<DeviceStencilState>;
using ClientRasterState = ClientStateRecord<DeviceRasterState>;

class ThreadedBuffer : public GfxBuffer
{
public:
    using GfxBuffer::GfxBuffer;
    int32_t usage = 0;
    int32_t mode = 0;
    // A write staged between BeginBufferWrite and EndBufferWrite.
    void* pendingWrite = nullptr;
    size_t pendingOffset = 0;
    size_t pendingSize = 0;
    GfxBuffer* real = nullptr;
};

class ThreadedVertexDeclaration : public VertexDeclaration
{
public:
    explicit ThreadedVertexDeclaration(const VertexChannelsLayout& layout) : layout(layout) {}
    VertexChannelsLayout layout;
    VertexDeclaration* real = nullptr;
};

// The client's surface record: the shared description, then the real record.
struct ClientRenderSurface : RenderSurfaceBase
{
    RenderSurfaceBase* real = nullptr;
};

// The real object behind a proxy (null stays null).
inline GfxBuffer* RealBuffer(GfxBuffer* buffer)
{
    return buffer != nullptr ? static_cast<ThreadedBuffer*>(buffer)->real : nullptr;
}
inline RenderSurfaceBase* RealSurface(RenderSurfaceBase* surface)
{
    return surface != nullptr ? static_cast<ClientRenderSurface*>(surface)->real : nullptr;
}
template <typename State> const State* RealState(const State* state)
{
    return state != nullptr ? reinterpret_cast<const ClientStateRecord<State>*>(state)->real : nullptr;
}
