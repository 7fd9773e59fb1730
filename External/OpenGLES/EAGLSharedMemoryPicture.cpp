/*
 * Carries finished frames from an OpenGL ES framebuffer into an X11 window through a System V
 * shared memory segment that this process and the X server both map. Create tests the display, the
 * visual and the GL extensions, builds the X image, the segment and last the framebuffer, and
 * gives null as soon as one step fails. For each frame the caller draws into the framebuffer, then
 * calls Put. X11Image's destructor frees the X side, while the GL objects need ReleaseGL with a
 * context current.
 */
#include "External/OpenGLES/EAGLSharedMemoryPicture.h"

#include "External/OpenGLES/ExtensionList.h"

#include <GLES3/gl3.h>
// After the core header, whose types it uses.
#include <GLES2/gl2ext.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

struct EAGLSharedMemoryPicture::X11Image
{
    Display* display = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool attached = false;
    GC gc = nullptr;

    // Create can give up after any step, so each part is released only if it was made. The server
    // is told to let go before this process unmaps the segment, and the closing XSync waits until
    // the server has handled the detach.
    ~X11Image()
    {
        if (attached)
            XShmDetach(display, &segment);
        if (image)
            XDestroyImage(image); // its data is the segment's: not freed by Xlib
        if (segment.shmaddr && segment.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(segment.shmaddr);
        if (gc)
            XFreeGC(display, gc);
        if (attached)
            XSync(display, False);
    }
};

namespace
{
bool HasGLExtension(const char* name)
{
    return ExtensionListHas(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

// Attaching a segment fails with an X error where the server cannot map it
// (another machine's display): caught here, and not the window's owner's business.
bool gAttachFailed = false;
int OnAttachError(Display*, XErrorEvent*)
{
    // Xlib's default handler would end the process; this one only leaves a mark for Create to
    // read.
    gAttachFailed = true;
    return 0;
}

// The window's visual must lay pixels out as the BGRA texture is read: 32 bits,
// blue in the lowest byte, in the client's byte order.
bool TakesBGRX(Display* display, const XWindowAttributes& attributes)
{
    // With these masks full red is 0x00ff0000, stored lowest byte first as 00 00 ff 00: blue,
    // green, red and a fourth byte, the order in which glReadPixels writes GL_BGRA_EXT bytes.
    const Visual* visual = attributes.visual;
    return (attributes.depth == 24 || attributes.depth == 32) && visual->red_mask == 0xff0000 &&
           visual->green_mask == 0xff00 && visual->blue_mask == 0xff && ImageByteOrder(display) == LSBFirst;
}
} // namespace

std::unique_ptr<EAGLSharedMemoryPicture> EAGLSharedMemoryPicture::Create(void* x11Display, unsigned long window,
                                                                         int32_t width, int32_t height)
{
    auto* display = static_cast<Display*>(x11Display);
    XWindowAttributes attributes{};
    // The order counts: TakesBGRX reads attributes that XGetWindowAttributes must have filled
    // first.
    if (!display || width <= 0 || height <= 0 || !XShmQueryExtension(display) ||
        !XGetWindowAttributes(display, window, &attributes) || !TakesBGRX(display, attributes) ||
        !HasGLExtension("GL_EXT_texture_format_BGRA8888") || !HasGLExtension("GL_EXT_read_format_bgra"))
        return nullptr;
    std::unique_ptr<EAGLSharedMemoryPicture> picture(new EAGLSharedMemoryPicture());
    picture->m_Display = display;
    picture->m_Window = window;
    picture->m_Width = width;
    picture->m_Height = height;
    picture->m_Image = std::make_unique<X11Image>();
    X11Image& x = *picture->m_Image;
    x.display = display;
    x.image = XShmCreateImage(display, attributes.visual, unsigned(attributes.depth), ZPixmap, nullptr, &x.segment,
                              unsigned(width), unsigned(height));
    // Put writes rows without gaps, so a row must take exactly four bytes a pixel: 5336 bytes at a
    // width of 1334. Padding would shift each row against the one before.
    if (!x.image || x.image->bits_per_pixel != 32 || x.image->bytes_per_line != width * 4)
        return nullptr;
    x.segment.shmid = shmget(IPC_PRIVATE, size_t(x.image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
    if (x.segment.shmid < 0)
        return nullptr;
    x.segment.shmaddr = x.image->data = static_cast<char*>(shmat(x.segment.shmid, nullptr, 0));
    x.segment.readOnly = False;
    // XShmAttach only sends the request, and a refusal comes back later as an X error. The XSync
    // brings it in while OnAttachError is still installed; without it the error could reach the
    // previous handler.
    gAttachFailed = false;
    XErrorHandler previous = XSetErrorHandler(OnAttachError);
    x.attached = x.segment.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display, &x.segment);
    XSync(display, False);
    XSetErrorHandler(previous);
    // Marked for removal now: it goes when the process and the server let go.
    shmctl(x.segment.shmid, IPC_RMID, nullptr);
    if (!x.attached || gAttachFailed)
        return nullptr;
    x.gc = XCreateGC(display, window, 0, nullptr);
    if (!picture->CreateFramebuffer())
        return nullptr;
    return picture;
}

bool EAGLSharedMemoryPicture::CreateFramebuffer()
{
    // The texture and draw framebuffer bindings are put back below, on failure too; the read
    // binding is not touched.
    GLint texture = 0, framebuffer = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    glGenTextures(1, &m_Texture);
    glBindTexture(GL_TEXTURE_2D, m_Texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, m_Width, m_Height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &m_Framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_Framebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Texture, 0);
    const bool complete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(framebuffer));
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    return complete && glGetError() == GL_NO_ERROR;
}

// Defaulted here because unique_ptr can delete an X11Image only where that type is complete.
EAGLSharedMemoryPicture::~EAGLSharedMemoryPicture() = default;

void EAGLSharedMemoryPicture::ReleaseGL()
{
    // Zeroing the names makes a second call harmless, as GL ignores the deletion of name 0.
    glDeleteFramebuffers(1, &m_Framebuffer);
    glDeleteTextures(1, &m_Texture);
    m_Framebuffer = 0;
    m_Texture = 0;
}

void EAGLSharedMemoryPicture::Put()
{
    GLint packBuffer = 0, alignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0, readFramebuffer = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &skipPixels);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    // With a pack buffer bound, glReadPixels would take the segment's address as an offset into
    // that buffer.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Framebuffer);
    // GL's first row is the window's top one: the framebuffer was drawn upside down.
    glReadPixels(0, 0, m_Width, m_Height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, m_Image->image->data);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_PACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_PACK_SKIP_PIXELS, skipPixels);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBuffer));
    auto* display = static_cast<Display*>(m_Display);
    XShmPutImage(display, m_Window, m_Image->gc, m_Image->image, 0, 0, 0, 0, unsigned(m_Width), unsigned(m_Height),
                 False);
    // No completion event is asked for (the False above), so this round trip is what tells that
    // the server has copied the segment.
    XSync(display, False);
}
