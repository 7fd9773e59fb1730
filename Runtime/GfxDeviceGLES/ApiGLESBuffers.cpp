/*
 * Creates, fills, maps, copies and clears GL buffer objects by name. Except for the read side of a
 * copy, buffers are bound through BindBuffer, which may swap the requested target for another, so
 * the GL call that follows must use the target it returns. No operation assumes that an earlier
 * bind still holds, which is why unmapping and flushing bind the name again.
 */
#include "Runtime/GfxDeviceGLES/ApiGLES.h"

#include "Runtime/Graphics/GraphicsCaps.h"

#include <cstring>

uint32_t GLApiTable::CreateBuffer(int32_t targetIndex, size_t size, const void* data, uint32_t usageHint)
{
    GLuint name = 0;
    glGenBuffers(1, &name);
    const GLenum target = BindBuffer(name, targetIndex);
    // Null data reserves size bytes and leaves their contents undefined, as glBufferData
    // specifies.
    glBufferData(target, GLsizeiptr(size), data, usageHint);
    return name;
}

void GLApiTable::BufferData(uint32_t name, int32_t targetIndex, size_t size, const void* data, uint32_t usageHint)
{
    const GLenum target = BindBuffer(name, targetIndex);
    glBufferData(target, GLsizeiptr(size), data, usageHint);
}

void GLApiTable::BufferSubData(uint32_t name, int32_t targetIndex, size_t offset, size_t size, const void* data)
{
    const GLenum target = BindBuffer(name, targetIndex);
    glBufferSubData(target, GLintptr(offset), GLsizeiptr(size), data);
}

void* GLApiTable::MapBufferRange(uint32_t name, int32_t targetIndex, size_t offset, size_t length, uint32_t access)
{
    const GLenum target = BindBuffer(name, targetIndex);
    return glMapBufferRange(target, GLintptr(offset), GLsizeiptr(length), access);
}

void GLApiTable::UnmapBuffer(uint32_t name, int32_t targetIndex)
{
    const GLenum target = BindBuffer(name, targetIndex);
    glUnmapBuffer(target);
}

void GLApiTable::FlushMappedBufferRange(uint32_t name, int32_t targetIndex, size_t offset, size_t length)
{
    const GLenum target = BindBuffer(name, targetIndex);
    glFlushMappedBufferRange(target, GLintptr(offset), GLsizeiptr(length));
}

void GLApiTable::CopyBufferSubData(uint32_t source, uint32_t destination, size_t sourceOffset, size_t destinationOffset,
                                   size_t size)
{
    BindBuffer(destination, kBufferTargetCopyWrite);
    // The read side is bound directly, because BindBuffer can redirect any index to the copy-write
    // target and would then replace the destination bound just above.
    if (!(m_CacheValid && m_Buffers[kBufferTargetCopyRead] == source))
    {
        m_Buffers[kBufferTargetCopyRead] = source;
        glBindBuffer(GL_COPY_READ_BUFFER, source);
    }
    glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, GLintptr(sourceOffset), GLintptr(destinationOffset),
                        GLsizeiptr(size));
}

void GLApiTable::ClearBuffer(uint32_t name, int32_t targetIndex)
{
    const GLenum target = BindBuffer(name, targetIndex);
    const uint32_t zero = 0;
    glClearBufferData(target, GL_R32UI, GL_RED, GL_UNSIGNED_INT, &zero);
}

// Prefers a clear done by GL and falls back to writing zeros through a mapping. With neither
// feature, or when mapping fails, it returns with nothing cleared. The mapped path rounds the size
// down to whole words: 10 bytes gives 10 / 4 * 4 = 8.
void GLApiTable::ClearBufferRange(uint32_t name, int32_t targetIndex, size_t offset, size_t size)
{
    const GraphicsCapsGLES& gles = Caps();
    const GLenum target = BindBuffer(name, targetIndex);
    if (gles.hasClearBufferObject && glClearBufferSubData)
    {
        const uint32_t zero = 0;
        glClearBufferSubData(target, GL_R32UI, GLintptr(offset), GLsizeiptr(size), GL_RED, GL_UNSIGNED_INT, &zero);
        return;
    }
    if (!gles.hasMapBufferRange)
        return;
    void* mapped =
        glMapBufferRange(target, GLintptr(offset), GLsizeiptr(size), GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
    if (!mapped)
        return;
    // Whole 32-bit words only, as a word-wise clear would.
    std::memset(mapped, 0, size / 4 * 4);
    glUnmapBuffer(target);
}
