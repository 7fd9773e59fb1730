#pragma once

#include <cstdint>
#include <memory>
#include <string>

// A window's picture through the X server's shared memory: the present
// composes the frame into a framebuffer of the window's size (rows from the
// window's top, in the window's BGRX byte order), whose pixels are read into a
// segment the X server maps too and put into the window from there. No frame's
// pixels travel through the connection, where a window surface of the software
// renderer sends each frame's (3.7 MB at 1334 x 750) down the X socket.
class EAGLSharedMemoryPicture
{
public:
    // Null when the display cannot take it (no MIT-SHM, a display on another
    // machine, a window visual that is not 24-bit BGR, a GL that reads no BGRA),
    // and the window surface serves. Needs the drawing context current.
    static std::unique_ptr<EAGLSharedMemoryPicture> Create(void* x11Display, unsigned long window, int32_t width,
                                                           int32_t height);
    // Frees the X resources; the GL objects go with ReleaseGL, or with the context.
    ~EAGLSharedMemoryPicture();
    EAGLSharedMemoryPicture(const EAGLSharedMemoryPicture&) = delete;
    EAGLSharedMemoryPicture& operator=(const EAGLSharedMemoryPicture&) = delete;

    int32_t Width() const { return m_Width; }
    int32_t Height() const { return m_Height; }
    // The framebuffer the frame is composed into.
    uint32_t Framebuffer() const { return m_Framebuffer; }
    // Reads the framebuffer into the segment and puts it into the window, back
    // once the X server has copied it (the segment is written again by the next
    // frame). The caller's pixel-packing state is theirs again afterwards.
    void Put();
    // Deletes the framebuffer and its texture; a context of their group is current.
    void ReleaseGL();

private:
    struct X11Image;
    EAGLSharedMemoryPicture() = default;
    bool CreateFramebuffer();

    void* m_Display = nullptr;
    unsigned long m_Window = 0;
    int32_t m_Width = 0, m_Height = 0;
    std::unique_ptr<X11Image> m_Image;
    uint32_t m_Texture = 0;
    uint32_t m_Framebuffer = 0;
};
