#pragma once

#include "Runtime/GfxDevice/GPUSkinPoseBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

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

// The declaration proxies of every client: one cache per process, shared by a
// reference count (the first client creates it, the last one destroys it), so a
// layout has one proxy whichever client asks.
class ThreadedVertexDeclarationCache : public VertexDeclarationCache
{
public:
    // Creates the cache or adds a reference to it.
    static ThreadedVertexDeclarationCache& Acquire();
    // Drops a reference: the last one commits the pending proxies and destroys them all.
    static void Release();

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsLayout& layout) override;
    void DeleteVertexDeclaration(VertexDeclaration* declaration) override;
};

class ThreadedGPUSkinPoseBuffer : public GPUSkinPoseBuffer
{
public:
    int32_t GetBoneCapacity() const override { return int32_t(boneCount); }
    // The bones of the last update.
    uint32_t boneCount = 0;
    // Null when the real device skins on the CPU.
    GPUSkinPoseBuffer* real = nullptr;
};

// The object a compute program handle or a constant-buffer handle of the client
// points to: the real device's handle, filled when the creating command runs.
struct ThreadedComputeProgram
{
    ComputeProgramHandle real;
};
struct ThreadedConstantBuffer
{
    ConstantBufferHandle real;
    uint32_t size = 0;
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
inline GPUSkinPoseBuffer* RealPoses(GPUSkinPoseBuffer* poses)
{
    return poses != nullptr ? static_cast<ThreadedGPUSkinPoseBuffer*>(poses)->real : nullptr;
}
// A handle of the client names its proxy; a null handle stays null.
inline ComputeProgramHandle RealProgram(ComputeProgramHandle program)
{
    return program.object != nullptr ? static_cast<ThreadedComputeProgram*>(program.object)->real
                                     : ComputeProgramHandle{};
}
template <typename State> const State* RealState(const State* state)
{
    return state != nullptr ? reinterpret_cast<const ClientStateRecord<State>*>(state)->real : nullptr;
}
