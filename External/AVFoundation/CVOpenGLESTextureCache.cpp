/*
 * Uploads BGRA pixel buffers into OpenGL ES textures that the cache lists and shares with its
 * callers. A list entry with a reference count of 1 is free and can be refilled; otherwise a new
 * name is generated. The cache owns the GL names: a texture object does not delete its own, so
 * flushing and the destructor do it, and both need a suitable current context.
 */
#include "External/AVFoundation/CVOpenGLESTextureCache.h"

#include "External/OpenGLES/EAGLContext.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>

namespace
{
// Textures kept beyond those in use, for frames of a size seen before.
constexpr size_t kKeptFreeTextures = 2;

bool ContextTakesBGRA()
{
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions != nullptr && std::strstr(extensions, "GL_EXT_texture_format_BGRA8888") != nullptr;
}
} // namespace

CVReturn CVOpenGLESTextureCache::Create(EAGLContext* context, std::shared_ptr<CVOpenGLESTextureCache>& cache)
{
    // The context passed in is only tested for null; the extension query below goes to the current
    // context, which must therefore exist.
    if (context == nullptr || EAGLContext::CurrentContext() == nullptr)
        return kCVReturnInvalidArgument;
    cache.reset(new CVOpenGLESTextureCache());
    cache->m_TakesBGRA = ContextTakesBGRA();
    return kCVReturnSuccess;
}

CVOpenGLESTextureCache::~CVOpenGLESTextureCache()
{
    for (const CVOpenGLESTextureRef& texture : m_Textures)
        glDeleteTextures(1, &texture->m_Name);
}

// Sets fresh when the texture has a name but no storage yet, which tells the caller to allocate it
// rather than update it.
CVOpenGLESTextureRef CVOpenGLESTextureCache::TakeTexture(int32_t width, int32_t height, bool& fresh)
{
    for (const CVOpenGLESTextureRef& texture : m_Textures)
        if (texture.use_count() == 1 && texture->m_Width == width && texture->m_Height == height)
        {
            fresh = false;
            return texture;
        }
    auto texture = std::make_shared<CVOpenGLESTexture>();
    glGenTextures(1, &texture->m_Name);
    texture->m_Width = width;
    texture->m_Height = height;
    m_Textures.push_back(texture);
    fresh = true;
    return texture;
}

CVReturn CVOpenGLESTextureCache::CreateTextureFromImage(const CVPixelBuffer& buffer, uint32_t target,
                                                       int32_t /*internalFormat*/, int32_t width, int32_t height,
                                                       uint32_t format, uint32_t type,
                                                       CVOpenGLESTextureRef& texture)
{
    texture.reset();
    if (target != GL_TEXTURE_2D || format != GL_BGRA_EXT || type != GL_UNSIGNED_BYTE || width != buffer.Width() ||
        height != buffer.Height() || width <= 0 || height <= 0)
        return kCVReturnInvalidArgument;
    if (buffer.PixelFormat() != kCVPixelFormatType_32BGRA)
        return kCVReturnPixelBufferNotOpenGLCompatible;

    const void* pixels = buffer.BaseAddress();
    GLenum uploadFormat = GL_BGRA_EXT;
    if (!m_TakesBGRA)
    {
        m_Swizzled.resize(size_t(width) * size_t(height) * 4);
        const uint8_t* from = buffer.BaseAddress();
        for (size_t i = 0; i < m_Swizzled.size(); i += 4)
        {
            // Red and blue change places: the bytes 10, 20, 30, 255 become 30, 20, 10, 255.
            m_Swizzled[i] = from[i + 2];
            m_Swizzled[i + 1] = from[i + 1];
            m_Swizzled[i + 2] = from[i];
            m_Swizzled[i + 3] = from[i + 3];
        }
        pixels = m_Swizzled.data();
        uploadFormat = GL_RGBA;
    }

    bool fresh = false;
    CVOpenGLESTextureRef taken = TakeTexture(width, height, fresh);
    taken->m_Target = target;
    // The caller's 2D binding is read here and put back after the upload, so its own drawing state
    // keeps its texture.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, taken->m_Name);
    // Rows are packed at width * 4 bytes. An alignment of 8 left by the caller would make GL read
    // a 3-pixel row as 16 bytes instead of 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The upload format is fixed per cache, so an update matches the format its storage was
    // allocated with.
    if (fresh)
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(uploadFormat), width, height, 0, uploadFormat, GL_UNSIGNED_BYTE, pixels);
    else
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, uploadFormat, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    if (glGetError() != GL_NO_ERROR)
        return kCVReturnPixelBufferNotOpenGLCompatible;
    texture = std::move(taken);
    return kCVReturnSuccess;
}

void CVOpenGLESTextureCache::Flush()
{
    size_t free = 0;
    std::erase_if(m_Textures,
                  [&free](const CVOpenGLESTextureRef& texture)
                  {
                      // The order of the tests matters: a held texture returns before the counter
                      // moves, so only free ones use up the kept places.
                      if (texture.use_count() > 1 || ++free <= kKeptFreeTextures)
                          return false;
                      // The name must go before the entry does, as nothing else remembers it.
                      glDeleteTextures(1, &texture->m_Name);
                      return true;
                  });
}
