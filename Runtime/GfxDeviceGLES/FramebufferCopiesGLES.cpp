/*
 * Moves pixels out of the bound render target by resolve, textured quad, GL copy, blit or a pass
 * through memory, taking the first route the formats and device abilities allow. The grab and the
 * readback share one path: save both framebuffer bindings, read from the draw framebuffer, and
 * resolve into a temporary surface if GL cannot copy from the source directly. They then copy, put
 * the bindings back and delete the temporary. The bindings are the shared state: many GL calls
 * here take their source from whatever is bound for reading, so the order of binds decides which
 * pixels are copied. Finished copies are reported to FramePixels for the inspected frame.
 */
#include "Runtime/GfxDeviceGLES/FramebufferCopiesGLES.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/FramePixels.h"
#include "Runtime/GfxDeviceGLES/ComputeGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/TranslationTablesGLES.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageBlitting.h"
#include "Runtime/Textures/TextureFormat.h"

#include <vector>

namespace
{
// ---- Format rules ----
const FormatDescGLES& FormatOf(GfxDeviceGLES& device, int32_t row)
{
    return device.GL().Translation().Format(row);
}

bool IsFloatRow(GfxDeviceGLES& device, int32_t row)
{
    return GLApiTable::IsFloatFormat(FormatOf(device, row));
}

bool IsIntegerRow(GfxDeviceGLES& device, int32_t row)
{
    return GLApiTable::IsIntegerFormat(FormatOf(device, row));
}

// Both formats integer, or neither: GL copies and blits never cross the two.
bool SameIntegerness(GfxDeviceGLES& device, int32_t a, int32_t b)
{
    // Two integer formats pass, as do two that are not, such as RGBA8 and a float format; float
    // against normalized is judged separately by the callers.
    return IsIntegerRow(device, a) == IsIntegerRow(device, b);
}

// The source keeps at least the channels the destination has.
bool SourceCoversChannels(GfxDeviceGLES& device, int32_t sourceRow, int32_t destinationRow)
{
    int32_t sourceColor = 0, sourceAlpha = 0, destinationColor = 0, destinationAlpha = 0;
    const GLTranslationTables& tables = device.GL().Translation();
    // RGBA to RGB passes (3 >= 3 colours, 1 >= 0 alpha), while RG to RGB fails (2 < 3). A format
    // whose channels are unknown on either side fails too.
    return GetFormatChannels(tables, sourceRow, sourceColor, sourceAlpha) &&
           GetFormatChannels(tables, destinationRow, destinationColor, destinationAlpha) &&
           sourceColor >= destinationColor && sourceAlpha >= destinationAlpha;
}

bool IsHalfFloatType(uint32_t type)
{
    // The OES extension token used on ES 2 and the core token have different values, so both must
    // be tested.
    return type == GL_HALF_FLOAT || type == GL_HALF_FLOAT_OES;
}

// ---- The framebuffer bindings an operation finds and leaves ----
struct SavedBindings
{
    // In the device's bind and query calls, index 0 is the draw framebuffer and index 1 the read
    // framebuffer.
    uint32_t draw = 0;
    uint32_t read = 0;
};

// Points the read binding at the draw framebuffer, so the reads, blits and copies that follow take
// what was just rendered. The caller must put both saved bindings back when it is done.
SavedBindings SaveAndReadFromDraw(GfxDeviceGLES& device)
{
    GLApiTable& gl = device.GL();
    const SavedBindings saved{gl.GetFramebufferBinding(0), gl.GetFramebufferBinding(1)};
    gl.BindFramebuffer(1, saved.draw);
    return saved;
}

const TextureRecordGLES* RecordOf(GfxDeviceGLES& device, const RenderSurfaceGLES& surface)
{
    // A surface without a texture id, such as one held only in a renderbuffer, has no record, so
    // callers must handle null.
    return surface.textureID.id ? static_cast<const TextureRecordGLES*>(device.Textures().Find(surface.textureID.id))
                                : nullptr;
}

// Where a colour surface sits among the bound colour attachments; a surface
// that is not bound is read from its own framebuffer, at attachment 0.
int32_t AttachmentIndexOf(GfxDeviceGLES& device, const RenderSurfaceGLES& source)
{
    const RenderTargetSetup& bound = device.ActiveTarget();
    for (int32_t i = 0; i < bound.colorCount; ++i)
    {
        const auto* surface = static_cast<const RenderSurfaceGLES*>(bound.color[i]);
        if (!surface)
            continue;
        // As soon as either side has a renderbuffer, only renderbuffer names are compared. A bound
        // surface with renderbuffer 7 does not match a source with none, even if both carry the
        // same texture id.
        if (surface->renderBuffer != 0 || source.renderBuffer != 0)
        {
            if (surface->renderBuffer == source.renderBuffer)
                return i;
        }
        else if (surface->textureID.id == source.textureID.id)
            return i;
    }
    // -1 tells ResolveSurface to read from the source's own framebuffer instead of the bound one.
    return -1;
}

// ---- Readback format table ----
struct ReadbackFormat
{
    // Bytes per pixel, used to step into the destination and to turn its row bytes into a row
    // length: four halves take 8, four floats take 16.
    int32_t pixelSize = 0;
    uint32_t acceptedGLFormat = 0; // 0: any read format but the four plain ones
};

bool ReadbackFormatOf(int32_t imageFormat, ReadbackFormat& out)
{
    switch (imageFormat)
    {
    case kTexFormatAlpha8: out = {1, GL_ALPHA}; return true;
    case kTexFormatRGB24: out = {3, GL_RGB}; return true;
    case kTexFormatRGBA32: out = {4, GL_RGBA}; return true;
    case kTexFormatRGB565: out = {2, GL_RGB565}; return true;
    case kTexFormatRGBAHalf: out = {8, GL_RGBA}; return true;
    case kTexFormatRGBAFloat: out = {16, GL_RGBA}; return true;
    case kTexFormatARGB32: out = {4, 0}; return true;
    case kTexFormatARGBFloat: out = {16, 0}; return true;
    default: return false;
    }
}

bool AcceptsDirectly(const ReadbackFormat& format, uint32_t readFormat)
{
    // A named format must match exactly. With 0, the four plain formats are refused because their
    // channel order or count differs from an ARGB image, and other read formats pass.
    if (format.acceptedGLFormat != 0)
        return readFormat == format.acceptedGLFormat;
    return readFormat != GL_ALPHA && readFormat != GL_RGB && readFormat != GL_RGBA && readFormat != GL_RGB565;
}

// glReadPixels into rows of the given pixel length.
void ReadPixels(GLApiTable& gl, int32_t left, int32_t bottom, int32_t width, int32_t height, uint32_t format,
                uint32_t type, int32_t rowPixels, void* destination)
{
    // GL pads rows to 4 bytes by default, so a 5 pixel RGB row of 15 bytes would take 16 and shift
    // the rows after it. An alignment of 1 packs them without gaps.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // ES 2 has no GL_PACK_ROW_LENGTH in its core, so it is set only above that level, and only
    // when the destination rows are not exactly as long as the rectangle.
    const bool rowLength = rowPixels != width && gl.Level() != kGfxLevelES2;
    if (rowLength)
        gl.glPixelStorei(GL_PACK_ROW_LENGTH, rowPixels);
    gl.glReadPixels(left, bottom, width, height, format, type, destination);
    // The row length is global GL state; left set, it would space out the rows of later reads.
    // Zero means the width of the read.
    if (rowLength)
        gl.glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

// ---- Grab steps ----
// The copy of the rectangle into the bound destination texture when a draw or a
// GL copy cannot do it: a blit, or RGBA8 pixels through memory.
void CopyThroughBlitOrMemory(GfxDeviceGLES& device, RenderSurfaceGLES& destination, int32_t sourceRow,
                             int32_t destinationRow, uint32_t readFramebuffer, int32_t x, int32_t y, int32_t width,
                             int32_t height)
{
    GLApiTable& gl = device.GL();
    if (device.Caps().gles.hasFramebufferBlit && SameIntegerness(device, sourceRow, destinationRow))
    {
        const uint32_t draw = gl.GetFramebufferBinding(0);
        gl.BindFramebuffer(1, readFramebuffer);
        gl.BindFramebuffer(0, device.FramebufferOfSurface(&destination));
        // glBlitFramebuffer takes corners, not sizes: a 100 x 50 rectangle at (10, 20) is read
        // from (10, 20) to (110, 70) and written from (0, 0) to (100, 50). The read binding stays
        // changed, and the grab that calls this restores it.
        gl.glBlitFramebuffer(x, y, x + width, y + height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl.BindFramebuffer(0, draw);
        return;
    }
    const TextureRecordGLES* record = RecordOf(device, destination);
    if (record)
        device.ImmediateTextureBarrier(kBarrierPixelBuffer, destination.textureID);
    // The memory path reads and uploads four bytes per pixel, so only an RGBA8 destination can
    // take it; another format reports an error and nothing is copied.
    if (destinationRow != kFormatRowRGBA8)
    {
        ErrorString(Format("Unsupported render texture format :%d", destinationRow));
        return;
    }
    // Widening before multiplying keeps the byte count from overflowing 32 bits where size_t is
    // larger.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    ReadPixels(gl, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, width, pixels.data());
    if (record)
        gl.UploadTextureSubImage(record->glName, kTextureTarget2D, kFormatRowRGBA8, 0, 0, 0, 0, width, height, 1,
                                 pixels.size(), pixels.data());
}

// A direct resolve when the rectangle is the whole source and the formats let
// the resolve write the destination as it is.
bool ResolvesStraightInto(GfxDeviceGLES& device, const RenderSurfaceGLES& source, int32_t sourceRow,
                          int32_t destinationRow, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // ResolveSurface copies from the origin and has no offset, so a partial grab has to go through
    // a temporary of the source's size instead.
    if (x != 0 || y != 0 || width != source.width || height != source.height)
        return false;
    return FormatOf(device, sourceRow).internalFormat == FormatOf(device, destinationRow).internalFormat ||
           SourceCoversChannels(device, sourceRow, destinationRow);
}
} // namespace

// ---- Shared routines ----
bool GetFormatChannels(const GLTranslationTables& tables, int32_t formatRow, int32_t& colorChannels, int32_t& alpha)
{
    // Works on the external format, so sized formats sharing one count alike: RGBA8 and a
    // half-float RGBA both give 3 colours and 1 alpha. On false the outputs are left untouched, so
    // callers must test the result first.
    switch (tables.Format(formatRow).format)
    {
    case GL_DEPTH_COMPONENT:
    // Depth succeeds with no channels at all, which is why the grab also checks that colour plus
    // alpha is above zero.
    case GL_DEPTH_STENCIL: colorChannels = 0, alpha = 0; return true;
    case GL_RED:
    case GL_RED_INTEGER: colorChannels = 1, alpha = 0; return true;
    case GL_RG:
    case GL_RG_INTEGER: colorChannels = 2, alpha = 0; return true;
    case GL_ALPHA: colorChannels = 0, alpha = 1; return true;
    case GL_RGB:
    case GL_RGB_INTEGER: colorChannels = 3, alpha = 0; return true;
    case GL_RGBA:
    case GL_RGBA_INTEGER: colorChannels = 3, alpha = 1; return true;
    default: return false;
    }
}

bool NeedsResolve(GfxDeviceGLES& device, const RenderSurfaceGLES& surface, const RenderSurfaceGLES* other)
{
    const GraphicsCaps& caps = device.Caps();
    // Without multisampled renderbuffers there is nothing to resolve, and with multisampled render
    // to texture the driver resolves by itself. ResolveSurface repeats this test and does nothing
    // in the same cases.
    if (!caps.hasMultisampledRenderBuffers || caps.hasMultisampledRenderToTexture)
        return false;
    // A resolve is requested even for a single-sampled source when just one of the two formats is
    // float. When a surface is compared with itself, as in the readback, this never applies and
    // the sample count decides.
    if (other && caps.gles.hasFramebufferBlit &&
        IsFloatRow(device, device.SurfaceFormatRow(surface)) != IsFloatRow(device, device.SurfaceFormatRow(*other)))
        return true;
    // GL_SAMPLES describes the framebuffer bound for drawing, so the answer holds for the screen
    // only while the screen is that framebuffer.
    if (surface.isBackBuffer)
        return device.GL().GetInteger(GL_SAMPLES) > 0;
    return surface.samples > 1;
}

RenderSurfaceGLES* CreateResolveTarget(GfxDeviceGLES& device, RenderSurfaceGLES& source,
                                       const RenderSurfaceGLES& destination)
{
    if (!NeedsResolve(device, source, &destination))
        return nullptr;
    // The temporary normally takes the destination's format, so the resolve also does the
    // conversion; the back buffer keeps its own format row.
    const int32_t row = source.isBackBuffer ? device.SurfaceFormatRow(source) : destination.format;
    auto* target = static_cast<RenderSurfaceGLES*>(device.AllocRenderSurface(true));
    target->textureID = device.AllocTextureID();
    // The temporary has the size of the whole source, so the caller's x and y stay valid when it
    // copies its rectangle out of it.
    target->width = source.width;
    target->height = source.height;
    target->depth = 1;
    target->flags = 0;
    target->dimension = kTextureTarget2D;
    target->samples = 1;
    target->isColor = 1;
    target->isBackBuffer = 0;
    CreateColorSurfaceGLES(device.SurfaceDevice(), *target, row);
    ResolveSurface(device, *target, source);
    // Must follow ResolveSurface, which puts back the read binding it found. Leaving the temporary
    // bound here is what makes the caller's next read or copy take the resolved pixels.
    device.GL().BindFramebuffer(1, device.FramebufferOfSurface(target));
    return target;
}

void ResolveSurface(GfxDeviceGLES& device, RenderSurfaceGLES& destination, RenderSurfaceGLES& source)
{
    const GraphicsCaps& caps = device.Caps();
    if (!caps.hasMultisampledRenderBuffers || caps.hasMultisampledRenderToTexture)
        return;
    GLApiTable& gl = device.GL();
    // A target still pending must be bound before the bindings are saved, or the old framebuffer
    // would be the one searched and later restored.
    device.ApplyPendingTarget();
    const SavedBindings saved{gl.GetFramebufferBinding(0), gl.GetFramebufferBinding(1)};
    const int32_t bound = AttachmentIndexOf(device, source);
    // A source that is attached right now is read through the current draw framebuffer at its own
    // attachment; otherwise through its own framebuffer at attachment 0.
    const uint32_t readFramebuffer = bound >= 0 ? saved.draw : device.FramebufferOfSurface(&source);
    const int32_t attachment = bound >= 0 ? bound : 0;
    gl.BindFramebuffer(1, readFramebuffer);
    gl.BindFramebuffer(0, device.FramebufferOfSurface(&destination));
    // The Apple call takes no rectangles: it resolves the whole framebuffer bound for reading into
    // the one bound for drawing.
    if (gl.Level() == kGfxLevelES2 && source.samples > 1 && gl.glResolveMultisampleFramebufferAPPLE)
        gl.glResolveMultisampleFramebufferAPPLE();
    else
    {
        // The default framebuffer accepts GL_BACK and has no colour attachments. For others, a
        // source in slot 2 is read from GL_COLOR_ATTACHMENT0 + 2.
        if (gl.glReadBuffer)
            gl.glReadBuffer(readFramebuffer == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0 + attachment);
        // ES 3 refuses a blit from a multisampled framebuffer unless both rectangles are the same,
        // so the destination's size is used for both.
        gl.glBlitFramebuffer(0, 0, destination.width, destination.height, 0, 0, destination.width,
                             destination.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // The read buffer belongs to the framebuffer object, so it is reset while that framebuffer
        // is still bound; otherwise later reads from it would take this attachment.
        if (gl.glReadBuffer && readFramebuffer != 0 && attachment != 0)
            gl.glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
    FramePixels::Copied("render texture resolve", destination.width, destination.height);
    gl.BindFramebuffer(1, saved.read);
    gl.BindFramebuffer(0, saved.draw);
    device.RevalidateFramebuffer();
}

void FinishResolveTarget(GfxDeviceGLES& device, uint32_t savedDrawFramebuffer, RenderSurfaceGLES* temporary)
{
    if (!temporary)
        return;
    // Deleting a framebuffer that is bound drops the binding to 0, so the temporary must be
    // unbound from drawing first; callers restore the read binding before calling.
    device.GL().BindFramebuffer(0, savedDrawFramebuffer);
    device.DestroyRenderSurfacePlatform(temporary);
    device.DeallocRenderSurface(temporary);
}

// ---- Device bodies ----
void ResolveColorSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceGLES& source, RenderSurfaceGLES& destination)
{
    ROVED_CHECK_WARNING_VOID(source.isColor && destination.isColor, "RenderTexture: Resolving non-color surfaces.");
    const TextureRecordGLES* record = RecordOf(device, destination);
    // The source must live in a renderbuffer and the destination in an existing GL texture;
    // anything else warns and leaves the destination as it was.
    ROVED_CHECK_WARNING_VOID(source.renderBuffer != 0 && record && record->glName != 0,
                             "RenderTexture: Resolving NULL buffers.");
    device.ImmediateTextureBarrier(kBarrierFramebuffer, destination.textureID);
    ResolveSurface(device, destination, source);
}

void ResolveDepthIntoTextureGLES(GfxDeviceGLES& device, RenderSurfaceGLES& depth)
{
    if (!device.Caps().gles.hasFramebufferBlit)
        return;
    GLApiTable& gl = device.GL();
    device.ApplyPendingTarget();
    const SavedBindings saved = SaveAndReadFromDraw(device);
    gl.BindFramebuffer(0, device.FramebufferOfSurface(&depth));
    // GL allows only GL_NEAREST for depth. The rectangles are equal, so depth values are copied
    // one to one from the framebuffer that was being drawn.
    gl.glBlitFramebuffer(0, 0, depth.width, depth.height, 0, 0, depth.width, depth.height, GL_DEPTH_BUFFER_BIT,
                         GL_NEAREST);
    FramePixels::Copied("depth resolve", depth.width, depth.height);
    gl.BindFramebuffer(1, saved.read);
    gl.BindFramebuffer(0, saved.draw);
    device.RevalidateFramebuffer();
}

void GrabIntoRenderTextureGLES(GfxDeviceGLES& device, RenderSurfaceGLES& destination, int32_t x, int32_t y,
                               int32_t width, int32_t height)
{
    auto* source = static_cast<RenderSurfaceGLES*>(device.GetActiveRenderColorSurface(0));
    if (!source)
        return;
    GLApiTable& gl = device.GL();
    const SavedBindings saved = SaveAndReadFromDraw(device);
    const int32_t sourceRow = device.SurfaceFormatRow(*source);
    const int32_t destinationRow = destination.format;

    RenderSurfaceGLES* resolved = nullptr;
    if (NeedsResolve(device, *source, &destination))
    {
        device.ImmediateTextureBarrier(kBarrierFramebuffer, destination.textureID);
        if (ResolvesStraightInto(device, *source, sourceRow, destinationRow, x, y, width, height))
        {
            ResolveSurface(device, destination, *source);
            // ResolveSurface restored the bindings it found, where reading already followed the
            // draw framebuffer, so the caller's read binding still has to be put back. The copy
            // was already recorded there.
            gl.BindFramebuffer(0, saved.draw);
            gl.BindFramebuffer(1, saved.read);
            return;
        }
        resolved = CreateResolveTarget(device, *source, destination);
    }

    const TextureRecordGLES* record = RecordOf(device, destination);
    // glCopyTexSubImage2D writes to the texture bound at this point, so the destination is bound
    // before a route is chosen.
    device.State().SetTexture(record ? record->glName : 0, kTextureTarget2D, 0, DeviceStateGLES::kNoInlineSampler);
    device.ImmediateTextureBarrier(kBarrierTextureUpdate, destination.textureID);
    RenderSurfaceGLES& copySource = resolved ? *resolved : *source;
    const int32_t copyRow = resolved ? resolved->format : sourceRow;
    const TextureRecordGLES* copyRecord = RecordOf(device, copySource);

    // The quad needs a texture to sample, so a source held only in a renderbuffer goes to the
    // other branch. Integer textures do too, since they need integer samplers in the shader.
    if (copyRecord && copyRecord->glName != 0 && !IsIntegerRow(device, copyRow))
    {
        // A textured quad: the only copy that converts any colour format.
        gl.BindFramebuffer(0, device.FramebufferOfSurface(&destination));
        device.DrawTextureRect(copySource.textureID, copySource.width, copySource.height, x, y, width, height, 0, 0,
                               width, height);
        gl.BindFramebuffer(0, saved.draw);
    }
    else
    {
        const bool sameFormat = FormatOf(device, copyRow).internalFormat == FormatOf(device, destinationRow).internalFormat;
        const bool sameIntegerness = SameIntegerness(device, copyRow, destinationRow);
        int32_t color = 0, alpha = 0;
        const bool hasChannels = GetFormatChannels(gl.Translation(), destinationRow, color, alpha) && color + alpha > 0;
        // Equal formats always pass, and desktop GL needs only matching integerness. On ES neither
        // side may be float and the source must cover the destination: RGBA8 to RGB565 passes, RG
        // to RGBA does not and goes on to a blit or memory.
        const bool copyAllowed =
            sameFormat || (sameIntegerness && IsDesktopLevel(gl.Level())) ||
            (sameIntegerness && !IsFloatRow(device, copyRow) && !IsFloatRow(device, destinationRow) && hasChannels &&
             SourceCoversChannels(device, copyRow, destinationRow));
        if (copyAllowed)
            gl.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
        else
            CopyThroughBlitOrMemory(device, destination, copyRow, destinationRow, gl.GetFramebufferBinding(1), x, y,
                                    width, height);
    }
    FramePixels::Copied("grab into render texture", width, height);
    gl.BindFramebuffer(1, saved.read);
    FinishResolveTarget(device, saved.draw, resolved);
    // FinishResolveTarget leaves the bindings alone when there is no temporary, so the draw
    // binding is restored here for that case.
    gl.BindFramebuffer(0, saved.draw);
}

bool ReadbackImageGLES(GfxDeviceGLES& device, ImageReference& image, int32_t left, int32_t bottom, int32_t width,
                       int32_t height, int32_t destinationX, int32_t destinationY)
{
    GLApiTable& gl = device.GL();
    const SavedBindings saved = SaveAndReadFromDraw(device);
    auto* source = static_cast<RenderSurfaceGLES*>(device.GetActiveRenderColorSurface(0));
    // Must come before CreateResolveTarget, which may take the temporary's format from this field,
    // as the source is passed as its own destination.
    if (source && source->format == 0)
        source->format = kFormatRowRGBA8;
    RenderSurfaceGLES* resolved = source ? CreateResolveTarget(device, *source, *source) : nullptr;
    // Each exit below goes through this, so the bindings come back and the temporary is deleted on
    // failure as well.
    auto restore = [&](bool result)
    {
        gl.BindFramebuffer(1, saved.read);
        FinishResolveTarget(device, saved.draw, resolved);
        gl.BindFramebuffer(0, saved.draw);
        return result;
    };

    uint32_t readFormat = GL_RGBA, readType = GL_UNSIGNED_BYTE;
    const bool wideImage =
        image.format == kTexFormatARGBFloat || image.format == kTexFormatRGBAHalf || image.format == kTexFormatRGBAFloat;
    if (wideImage)
        readType = gl.Level() == kGfxLevelES2 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    // The implementation's answer depends on the framebuffer bound for reading, so it is asked
    // only after a resolve has bound the temporary. It replaces the defaults above.
    if (device.Caps().gles.hasImplementationColorReadFormat)
    {
        readFormat = uint32_t(gl.GetInteger(GL_IMPLEMENTATION_COLOR_READ_FORMAT));
        readType = uint32_t(gl.GetInteger(GL_IMPLEMENTATION_COLOR_READ_TYPE));
    }

    ReadbackFormat format;
    if (!ReadbackFormatOf(image.format, format))
        return restore(false);
    // With no memory to fill, the readback counts as done and nothing is read.
    if (!image.pixels)
        return restore(true);
    // For RGBA32 with 256 byte rows, destination (3, 2) starts at 2 * 256 + 3 * 4 = 524 bytes.
    uint8_t* destination =
        image.pixels + intptr_t(destinationY) * image.rowBytes + intptr_t(destinationX) * format.pixelSize;

    const FormatDescGLES& own = FormatOf(device, gl.Translation().RowOfTextureFormat(image.format, false));
    // A direct read needs the image's format and type to be what GL offers, at the full image
    // width. The other two cases leave the conversion to GL: halves read as floats, and on desktop
    // floats read as halves.
    const bool direct =
        (own.format == readFormat && own.type == readType && AcceptsDirectly(format, readFormat) &&
         image.width == width) ||
        (image.format == kTexFormatRGBAFloat && IsHalfFloatType(readType)) ||
        (IsDesktopLevel(gl.Level()) && readType == GL_FLOAT && image.format == kTexFormatRGBAHalf);
    if (direct)
    {
        ReadPixels(gl, left, bottom, width, height, own.format, own.type, image.rowBytes / format.pixelSize,
                   destination);
        FramePixels::Copied("read into memory", width, height);
        return restore(true);
    }

    const bool floatRead = readType == GL_FLOAT || IsHalfFloatType(readType);
    // Float precision is kept only if both the framebuffer and the image have it. An RGB24 image
    // read from an RGBA8 target goes through RGBA32.
    const int32_t intermediateFormat = floatRead && wideImage ? kTexFormatRGBAFloat : kTexFormatRGBA32;
    const FormatDescGLES& intermediate =
        FormatOf(device, gl.Translation().RowOfTextureFormat(intermediateFormat, false));
    Image pixels(width, height, intermediateFormat);
    ReadPixels(gl, left, bottom, width, height, intermediate.format, intermediate.type, width, pixels.pixels);
    FramePixels::Copied("read into memory", width, height);
    // The temporary image holds just the rectangle, so the offset into the destination is applied
    // here, along with the conversion to the image's format.
    BlitImageAt(image, destinationX, destinationY, pixels);
    return restore(true);
}
