#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The two kinds of device buffer: vertex data and the indices of its triangles.
// Devices derive their own buffers from these.
class VertexBuffer : public GfxBuffer
{
public:
    VertexBuffer() : GfxBuffer(kGfxBufferKindVertex) {}
};

class IndexBuffer : public GfxBuffer
{
public:
    IndexBuffer() : GfxBuffer(kGfxBufferKindIndex) {}
};
