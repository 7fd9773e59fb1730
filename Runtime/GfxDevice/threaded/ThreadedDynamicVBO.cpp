/*
 * Lends memory for a chunk of vertices and indices and records the filled chunk and its draws for
 * the render thread, or passes each call to the real device's buffer when the client is not
 * serializing. While serializing, the order is GetChunk, fill, ReleaseChunk, DrawChunk: the
 * release writes the data out and leaves the vertex count that the draw tests. One staging pair
 * serves every chunk, so pointers from GetChunk hold only until the release.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

DynamicVBO& ThreadedDynamicVBO::Real()
{
    return m_Client.GetRealDevice()->GetDynamicVBO();
}

bool ThreadedDynamicVBO::GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int32_t topology,
                                  DynamicVBOChunkHandle* chunk, void** vertices, void** indices)
{
    if (!m_Client.IsSerializing())
        return Real().GetChunk(stride, maxVertices, maxIndices, topology, chunk, vertices, indices);
    *chunk = DynamicVBOChunkHandle();
    chunk->id = m_NextId++;
    // A counter that wraps to 0 restarts at 1, so wrapping never hands out id 0.
    if (m_NextId == 0)
        m_NextId = 1;
    chunk->stride = stride;
    chunk->vertexCount = maxVertices;
    chunk->indexCount = maxIndices;
    chunk->topology = topology;
    m_Vertices.resize(size_t(stride) * maxVertices);
    m_Indices.resize(maxIndices);
    *vertices = maxVertices != 0 ? m_Vertices.data() : nullptr;
    if (indices != nullptr)
        *indices = maxIndices != 0 ? m_Indices.data() : nullptr;
    return true;
}

void ThreadedDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount)
{
    if (!m_Client.IsSerializing())
        return Real().ReleaseChunk(chunk, vertexCount, indexCount);
    m_ReleasedVertices = vertexCount;
    m_ReleasedIndices = indexCount;
    // A chunk that asked for indices and released none is dropped, like one
    // that released no vertices: a later draw of it draws nothing.
    const bool complete = vertexCount != 0 && (indexCount != 0 || m_Indices.empty());
    if (complete)
    {
        // The counts actually used go into a copy, so the caller's handle keeps the maxima it
        // asked for.
        DynamicVBOChunkHandle released = chunk;
        released.vertexCount = vertexCount;
        released.indexCount = indexCount;
        m_Client.WriteDynamicChunk(released, m_Vertices.data(), m_Indices.data());
    }
    else
        m_ReleasedVertices = 0;
    FreeStaging();
}

void ThreadedDynamicVBO::FreeStaging()
{
    // Small staging stays for the next chunk (chunks come many per frame); big
    // chunks do not pin their memory between frames.
    if (m_Vertices.capacity() > 256 * 1024)
        std::vector<uint8_t>().swap(m_Vertices);
    // Counted in 16-bit elements: 128 * 1024 of them are 256 KB, the same byte limit as for the
    // vertices.
    if (m_Indices.capacity() > 128 * 1024)
        std::vector<uint16_t>().swap(m_Indices);
    m_Vertices.clear();
    m_Indices.clear();
}

void ThreadedDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels,
                                   uint32_t channelMask, VertexDeclaration* declaration)
{
    if (!m_Client.IsSerializing())
    {
        auto* proxy = static_cast<ThreadedVertexDeclaration*>(declaration);
        // The direct path creates the real declaration on first use and keeps it in the proxy for
        // later draws.
        if (proxy != nullptr && proxy->real == nullptr)
            proxy->real = m_Client.GetRealDevice()->GetVertexDeclaration(proxy->layout);
        return Real().DrawChunk(chunk, channels, channelMask, proxy != nullptr ? proxy->real : nullptr);
    }
    if (m_ReleasedVertices == 0)
        return;
    m_Client.WriteDynamicDraw(chunk, channels, channelMask, declaration);
}
