#include "Runtime/GfxDeviceThreaded/ThreadedDynamicVBO.h"

#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

DynamicVBO& ThreadedDynamicVBO::Real()
{
    return m_Client.GetRealDevice()->GetDynamicVBO();
}

bool ThreadedDynamicVBO::GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int32_t topology,
                                  DynamicVBOChunkHandle* chunk)
{
    if (!m_Client.IsSerializing())
        return Real().GetChunk(stride, maxVertices, maxIndices, topology, chunk);
    m_Stride = stride;
    m_Topology = topology;
    NewChunkHandle(*this, *chunk);
    bool ok = true;
    if (maxVertices != 0)
    {
        m_Vertices.resize_uninitialized(size_t(stride * maxVertices));
        chunk->vertices = m_Vertices.data();
        ok = chunk->vertices != nullptr;
    }
    if (maxIndices != 0)
    {
        m_Indices.resize_uninitialized(maxIndices);
        chunk->indices = m_Indices.data();
        ok = ok && chunk->indices != nullptr;
    }
    return ok;
}

void ThreadedDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount)
{
    if (!m_Client.IsSerializing())
        return Real().ReleaseChunk(chunk, vertexCount, indexCount);
    m_ReleasedVertices = vertexCount;
    m_ReleasedIndices = indexCount;
    // A chunk that asked for indices and released none is dropped, like one
    // that released no vertices: a later whole draw of it sends nothing either.
    if (vertexCount != 0 && (indexCount != 0 || m_Indices.empty()))
        m_Client.WriteDynamicChunk(chunk, m_Stride, vertexCount, indexCount, m_Topology, m_Vertices.data(),
                                   m_Indices.data());
    else
        m_ReleasedVertices = 0;
    FreeStaging();
}

void ThreadedDynamicVBO::FreeStaging()
{
    // Small staging stays for the next chunk (chunks come many per frame); big
    // chunks do not pin their memory between frames.
    if (m_Vertices.capacity() > 256 * 1024)
        dynamic_array<uint8_t>(kMemTempAlloc).swap(m_Vertices);
    if (m_Indices.capacity() > 128 * 1024)
        dynamic_array<uint16_t>(kMemTempAlloc).swap(m_Indices);
    m_Vertices.clear();
    m_Indices.clear();
}

void ThreadedDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels,
                                   uint32_t channelMask, VertexDeclaration* declaration, const ChunkDrawRange* ranges,
                                   uint32_t rangeCount)
{
    if (!m_Client.IsSerializing())
    {
        auto* proxy = static_cast<ThreadedVertexDeclaration*>(declaration);
        if (proxy != nullptr && proxy->real == nullptr)
            proxy->real = m_Client.GetRealDevice()->GetVertexDeclaration(proxy->layout);
        return Real().DrawChunk(chunk, channels, channelMask, proxy != nullptr ? proxy->real : nullptr, ranges,
                                rangeCount);
    }
    m_Client.BeforeDrawCall();
    const bool ranged = ranges != nullptr && rangeCount != 0;
    // Ranges are tested by the first one's vertex count, a whole chunk by what
    // this object released last.
    if ((ranged ? ranges[0].vertexCount : m_ReleasedVertices) == 0)
        return;
    m_Client.WriteDynamicDraw(chunk, channels, channelMask, declaration, ranged ? ranges : nullptr,
                              ranged ? rangeCount : 0);
}
