/*
 * Turns PNG and JPEG bytes into pixels through libpng and libjpeg, and pixels back into such
 * bytes. Decoding starts in OpenImageDecoder, which picks a decoder by the first byte; handing it
 * the source reads the header at once, so the size is known before pixel memory is allocated.
 * Library errors come back by long jump to a setjmp in the method or function that made the call,
 * which frees the library state and reports failure. Images are kept bottom row first in memory,
 * so DecodeImageBytes flips the rows and the encoders walk them backwards.
 */
#include "Runtime/Textures/ImageDecoding.h"

#include "Runtime/Files/FileSystem.h"
#include "Runtime/Textures/ImageBlitting.h"

#include <png.h>
// libjpeg's header needs FILE and size_t declared first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

// ---- ImageDecoder ----

void ImageDecoder::SetSourceMemory(const void* data, size_t size)
{
    if (data == nullptr)
    {
        Fail();
        return;
    }
    // The bytes are not copied: the caller's block must stay valid until decoding is done, since
    // DecodeImage goes on reading where the header ended.
    m_MemoryNext = static_cast<const uint8_t*>(data);
    m_MemoryRemaining = size;
    SetSource(this, ReadMemory);
}

// The context and function are stored before ReadHeader runs because the header is read through
// them. On return the decoder has either a size or its error flag set.
void ImageDecoder::SetSource(void* context, ReadFunction read)
{
    m_ReadContext = context;
    m_Read = read;
    ReadHeader();
}

// Hands out the next bytes and returns how many it had, so a short count marks the end: with 10
// bytes left, a request for 16 gives 10 and the next one gives 0.
size_t ImageDecoder::ReadMemory(void* context, void* destination, size_t count)
{
    ImageDecoder& decoder = *static_cast<ImageDecoder*>(context);
    const size_t copied = std::min(count, decoder.m_MemoryRemaining);
    std::memcpy(destination, decoder.m_MemoryNext, copied);
    decoder.m_MemoryNext += copied;
    decoder.m_MemoryRemaining -= copied;
    return copied;
}

// Marks the decode as failed for good, as nothing here clears the flag, and zeroes the size so
// that a refused picture leaves no dimensions behind.
void ImageDecoder::Fail()
{
    m_Error = true;
    m_Width = 0;
    m_Height = 0;
}

namespace
{
// Compares while the values are still unsigned, so a huge width cannot turn negative in the later
// cast to int32_t. At the limit a four-byte row takes 16384 * 4 = 65536 bytes and a whole picture
// 2^30, which still fits 32 bits.
bool IsAcceptableImageSize(uint32_t width, uint32_t height)
{
    return width > 0 && height > 0 && width <= static_cast<uint32_t>(kMaxDecodedImageEdge) &&
           height <= static_cast<uint32_t>(kMaxDecodedImageEdge);
}
} // namespace

// ---- PNG ----

struct PngDecoder::PngState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    // The read callback's context: libpng keeps one pointer.
    std::pair<void*, ImageDecoder::ReadFunction> reader;
};

namespace png_glue
{
// The library version the decoder and encoder ask for. libpng compares only the
// major and minor numbers with its own, so any 1.6 library accepts it.
constexpr char kLibraryVersion[] = "1.6.10";
static_assert(PNG_LIBPNG_VER >= 10600 && PNG_LIBPNG_VER < 10700, "the PNG code is written for libpng 1.6");

void IgnoreWarning(png_structp, png_const_charp) {}

// libpng expects the full count or an error. png_error does not return: it jumps to the setjmp of
// the decoder method that is running.
void ReadFromDecoder(png_structp png, png_bytep destination, size_t count)
{
    auto* read = static_cast<std::pair<void*, ImageDecoder::ReadFunction>*>(png_get_io_ptr(png));
    if (read->second(read->first, destination, count) < count)
        png_error(png, "Read Error");
}
} // namespace png_glue

PngDecoder::~PngDecoder()
{
    ReleaseLibrary();
}

// Can be called repeatedly because m_State is cleared at the end: the error paths call it and the
// destructor calls it again. libpng accepts a null png here, which is what a failed creation
// leaves.
void PngDecoder::ReleaseLibrary()
{
    if (m_State == nullptr)
        return;
    png_destroy_read_struct(&m_State->png, m_State->info ? &m_State->info : nullptr, nullptr);
    delete m_State;
    m_State = nullptr;
}

void PngDecoder::ReadHeader()
{
    m_State = new PngState;
    m_State->png = png_create_read_struct(png_glue::kLibraryVersion, nullptr, nullptr, png_glue::IgnoreWarning);
    if (m_State->png == nullptr)
    {
        ReleaseLibrary();
        Fail();
        return;
    }
    m_State->info = png_create_info_struct(m_State->png);
    // setjmp gives 0 when first passed and nonzero when libpng jumps back, so one branch handles
    // both a failed allocation and later errors in this method. The state hangs off a member, not
    // a changed local, so it is still valid after the jump.
    if (m_State->info == nullptr || setjmp(png_jmpbuf(m_State->png)))
    {
        ReleaseLibrary();
        Fail();
        return;
    }
    // The pair lives in the heap state and not on this stack, as libpng keeps its address and uses
    // it again during DecodeImage.
    m_State->reader = {m_ReadContext, m_Read};
    png_set_read_fn(m_State->png, &m_State->reader, png_glue::ReadFromDecoder);
    png_read_info(m_State->png, m_State->info);
    const uint32_t width = png_get_image_width(m_State->png, m_State->info);
    const uint32_t height = png_get_image_height(m_State->png, m_State->info);
    if (!IsAcceptableImageSize(width, height))
    {
        ReleaseLibrary();
        Fail();
        return;
    }
    m_Width = static_cast<int32_t>(width);
    m_Height = static_cast<int32_t>(height);
}

void PngDecoder::DecodeImage(uint8_t* pixels, int32_t rowBytes, bool flipVertically, int32_t format)
{
    if (m_Error || m_State == nullptr)
        return;
    // Other formats fail the decode just as damaged data would. RGB24 is among them, so a PNG
    // cannot be decoded to three-byte pixels.
    if (format != kTexFormatRGBA32 && format != kTexFormatARGB32 && format != kTexFormatBGRA32)
    {
        ReleaseLibrary();
        Fail();
        return;
    }
    png_structp png = m_State->png;
    png_infop info = m_State->info;
    // Allocated before the guard: nothing with a destructor may live across a long jump.
    std::unique_ptr<png_bytep[]> rows(new png_bytep[static_cast<size_t>(m_Height)]);
    // A new jump target is needed here: the one set in ReadHeader belongs to a call that has
    // returned, and jumping to it would be undefined.
    if (setjmp(png_jmpbuf(png)))
    {
        ReleaseLibrary();
        Fail();
        return;
    }
    // Taken before png_read_update_info, so they describe the file as stored. A tRNS chunk counts
    // as alpha because it is expanded to a channel below, and no opaque filler may be added on top
    // of it.
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparency;

    // libpng adds a missing alpha after it moves an existing one, so ARGB32
    // either swaps the file's alpha to the front or adds the opaque one there.
    if (format == kTexFormatBGRA32)
        png_set_bgr(png);
    if (!hasAlpha)
        png_set_add_alpha(png, 0xFF, format == kTexFormatARGB32 ? PNG_FILLER_BEFORE : PNG_FILLER_AFTER);
    else if (format == kTexFormatARGB32)
        png_set_swap_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    // Samples of 1, 2 or 4 bits are spread to one per byte. This does not scale them, so grey
    // values are expanded separately below: a 2-bit 3 has to become 255.
    if (bitDepth < 8)
        png_set_packing(png);
    // With checkCRC off, chunks whose checksum does not match are used without a warning.
    if (!checkCRC)
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (hasTransparency)
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    double fileGamma = 0.0;
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.0, fileGamma);
    // Interlace handling has to be requested before png_read_update_info, which applies the
    // requested transforms to info. Row sizes asked for after it are those of the output.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The caller's rows hold four bytes per pixel, so another layout must stop here before libpng
    // writes past them. The error jumps to the guard above.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(m_Width) * 4)
        png_error(png, "Unexpected row layout");

    for (int32_t i = 0; i < m_Height; ++i)
    {
        const int32_t row = flipVertically ? m_Height - 1 - i : i;
        rows[static_cast<size_t>(i)] = pixels + static_cast<intptr_t>(row) * rowBytes;
    }
    png_read_image(png, rows.get());
    // Reads on to the end of the PNG data, so bytes that are cut off after the pixels still fail
    // the decode.
    png_read_end(png, nullptr);
}

// ---- JPEG ----

namespace jpeg_glue
{
constexpr size_t kSourceBufferSize = 65536;

// The library's struct must be the first member: libjpeg hands back a pointer to it, and
// ExitByLongJump casts that pointer to the whole ErrorManager to reach the jump buffer.
struct ErrorManager
{
    jpeg_error_mgr standard;
    jmp_buf jump;
};

// Replaces libjpeg's default handler, which ends the process. It must not return, because the
// library does not expect to carry on after an error.
void ExitByLongJump(j_common_ptr info)
{
    (*info->err->output_message)(info);
    longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

struct MemorySource
{
    jpeg_source_mgr manager;
    ImageDecoder::ReadFunction read;
    void* context;
    // The two spare bytes hold the end marker that FillInput adds after a short read, so at most
    // 65535 + 2 bytes are used.
    JOCTET buffer[kSourceBufferSize + 2];
};

// Must leave the buffer alone: ReadHeader has filled it by the time jpeg_read_header calls this.
void InitSource(j_decompress_ptr) {}

void TermSource(j_decompress_ptr) {}

// A read shorter than the buffer is taken as the end of the data, so a read function has to fill
// the request while it still has bytes; a partial read in the middle would cut the picture short.
// TRUE tells the library that bytes are ready, and even past the end there are the two marker
// bytes.
boolean FillInput(j_decompress_ptr info)
{
    MemorySource& source = *reinterpret_cast<MemorySource*>(info->src);
    size_t count = source.read(source.context, source.buffer, kSourceBufferSize);
    if (count < kSourceBufferSize)
    {
        // Data that ends early still ends the image cleanly.
        source.buffer[count++] = 0xFF;
        source.buffer[count++] = JPEG_EOI;
    }
    source.manager.next_input_byte = source.buffer;
    source.manager.bytes_in_buffer = count;
    return TRUE;
}

// Skips across refills. With 30000 bytes buffered and 100000 to skip, 70000 remain after the first
// buffer and 4464 after the next full one, and the pointer then moves by 4464. Past the end it
// still finishes, since FillInput delivers at least two bytes. A count of 0 or less does nothing.
void SkipInput(j_decompress_ptr info, long count)
{
    MemorySource& source = *reinterpret_cast<MemorySource*>(info->src);
    while (count > 0)
    {
        if (static_cast<size_t>(count) <= source.manager.bytes_in_buffer)
        {
            source.manager.next_input_byte += count;
            source.manager.bytes_in_buffer -= static_cast<size_t>(count);
            return;
        }
        count -= static_cast<long>(source.manager.bytes_in_buffer);
        FillInput(info);
    }
}
} // namespace jpeg_glue

struct JpegDecoder::JpegState
{
    jpeg_decompress_struct decompressor;
    jpeg_glue::ErrorManager error;
    // Set once jpeg_create_decompress has returned. If creation itself fails, ReleaseLibrary must
    // not destroy the decompressor.
    bool created = false;
};

JpegDecoder::~JpegDecoder()
{
    ReleaseLibrary();
}

void JpegDecoder::ReleaseLibrary()
{
    if (m_State == nullptr)
        return;
    if (m_State->created)
        jpeg_destroy_decompress(&m_State->decompressor);
    delete m_State;
    m_State = nullptr;
}

void JpegDecoder::ReadHeader()
{
    m_State = new JpegState();
    jpeg_decompress_struct& info = m_State->decompressor;
    // The error manager goes in first, since creating the decompressor can itself report an error.
    // jpeg_std_error fills in the default handlers, so error_exit has to be replaced after it.
    info.err = jpeg_std_error(&m_State->error.standard);
    m_State->error.standard.error_exit = jpeg_glue::ExitByLongJump;
    if (setjmp(m_State->error.jump))
    {
        ReleaseLibrary();
        Fail();
        return;
    }
    jpeg_create_decompress(&info);
    m_State->created = true;
    // Allocated from the permanent pool, so jpeg_destroy_decompress frees it along with the
    // decompressor.
    auto* source = static_cast<jpeg_glue::MemorySource*>((*info.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, sizeof(jpeg_glue::MemorySource)));
    source->manager.init_source = jpeg_glue::InitSource;
    source->manager.fill_input_buffer = jpeg_glue::FillInput;
    source->manager.skip_input_data = jpeg_glue::SkipInput;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = jpeg_glue::TermSource;
    source->read = m_Read;
    source->context = m_ReadContext;
    info.src = &source->manager;
    // Primes the buffer, as InitSource does nothing and the library would otherwise start from
    // unset pointers.
    jpeg_glue::FillInput(&info);
    const int status = jpeg_read_header(&info, TRUE);
    if (status != JPEG_HEADER_OK || !IsAcceptableImageSize(info.image_width, info.image_height))
    {
        ReleaseLibrary();
        Fail();
        return;
    }
    m_Width = static_cast<int32_t>(info.image_width);
    m_Height = static_cast<int32_t>(info.image_height);
}

// Decodes line by line straight into the caller's rows, then frees the library at once, unlike the
// PNG decoder. A second call therefore returns early, without writing and without setting the
// error.
void JpegDecoder::DecodeImage(uint8_t* pixels, int32_t rowBytes, bool flipVertically, int32_t format)
{
    if (m_Error || m_State == nullptr)
        return;
    J_COLOR_SPACE space;
    // The JCS_EXT spaces are libjpeg-turbo extensions that deliver the channels in the wanted
    // order; those with alpha fill it with 255.
    switch (format)
    {
    case kTexFormatRGB24:
        space = JCS_RGB;
        break;
    case kTexFormatRGBA32:
        space = JCS_EXT_RGBA;
        break;
    case kTexFormatARGB32:
        space = JCS_EXT_ARGB;
        break;
    case kTexFormatBGR24:
        space = JCS_EXT_BGR;
        break;
    case kTexFormatBGRA32:
        space = JCS_EXT_BGRA;
        break;
    default:
        ReleaseLibrary();
        Fail();
        return;
    }
    jpeg_decompress_struct& info = m_State->decompressor;
    if (setjmp(m_State->error.jump))
    {
        ReleaseLibrary();
        Fail();
        return;
    }
    // Has to come after jpeg_read_header, which picks a default output space, and before
    // jpeg_start_decompress, which puts it to use.
    info.out_color_space = space;
    jpeg_start_decompress(&info);
    // The caller sized its memory by m_Width and m_Height, so a different output size goes to the
    // error path before a row is written.
    if (static_cast<int32_t>(info.output_width) != m_Width || static_cast<int32_t>(info.output_height) != m_Height)
        (*info.err->error_exit)(reinterpret_cast<j_common_ptr>(&info));
    while (info.output_scanline < info.output_height)
    {
        const int32_t line = static_cast<int32_t>(info.output_scanline);
        const int32_t row = flipVertically ? m_Height - 1 - line : line;
        JSAMPROW target = pixels + static_cast<intptr_t>(row) * rowBytes;
        jpeg_read_scanlines(&info, &target, 1);
    }
    jpeg_finish_decompress(&info);
    ReleaseLibrary();
}

// ---- Placeholder ----

const uint8_t* GetPlaceholderImagePixels()
{
    struct Bytes
    {
        uint8_t values[kPlaceholderImageEdge * kPlaceholderImageEdge * 3];
    };
    // Built on the first call and kept for the life of the program, so callers may hold the
    // pointer. The language runs this initialisation once even with several threads.
    static const Bytes pixels = []
    {
        // Read from the last string to the first, the red pixels form a question mark: the first
        // string is the bottom row, the order decoded images have.
        static constexpr const char* kRows[kPlaceholderImageEdge] = {"WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW",
                                                                     "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW"};
        Bytes bytes{};
        for (int row = 0; row < kPlaceholderImageEdge; ++row)
            for (int column = 0; column < kPlaceholderImageEdge; ++column)
            {
                uint8_t* p = bytes.values + (row * kPlaceholderImageEdge + column) * 3;
                const bool red = kRows[row][column] == 'R';
                p[0] = 255;
                p[1] = red ? 0 : 255;
                p[2] = red ? 0 : 255;
            }
        return bytes;
    }();
    return pixels.values;
}

namespace
{
// The decoder the first byte calls for (PNG 0x89, JPEG 0xFF) with the bytes as
// its source and its header read; null for other bytes or a header it refuses.
std::unique_ptr<ImageDecoder> OpenImageDecoder(const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return nullptr;
    const uint8_t first = *static_cast<const uint8_t*>(data);
    std::unique_ptr<ImageDecoder> decoder;
    if (first == 0xFF)
        decoder = std::make_unique<JpegDecoder>();
    else if (first == 0x89)
        decoder = std::make_unique<PngDecoder>();
    else
        return nullptr;
    decoder->SetSourceMemory(data, size);
    if (decoder->HasError())
        return nullptr;
    return decoder;
}
} // namespace

bool CheckImageBytes(const void* data, size_t size, int32_t& width, int32_t& height)
{
    const std::unique_ptr<ImageDecoder> decoder = OpenImageDecoder(data, size);
    if (decoder == nullptr)
        return false;
    // Copied out before decoding because a failed decode zeroes them in the decoder. A bad body
    // therefore returns false with the header's size filled in, while a refused header leaves both
    // arguments untouched.
    width = decoder->GetWidth();
    height = decoder->GetHeight();
    std::vector<uint8_t> row(size_t(width) * 4);
    decoder->DecodeImage(row.data(), 0, false, kTexFormatRGBA32);
    return !decoder->HasError();
}

bool DecodeImageBytes(const void* data, size_t size, int32_t format, Image& image)
{
    const std::unique_ptr<ImageDecoder> decoder = OpenImageDecoder(data, size);
    if (decoder == nullptr)
        return false;
    // The image is resized before decoding, so a failure in the body leaves it with the new size
    // and whatever rows were written.
    image.Reformat(decoder->GetWidth(), decoder->GetHeight(), format, false);
    if (image.pixels == nullptr)
        return false;
    decoder->DecodeImage(image.pixels, image.rowBytes, true, format);
    return !decoder->HasError();
}

// ---- Encoding ----

void AppendToByteArray(dynamic_array<uint8_t>& output, const void* bytes, size_t count)
{
    // Grows the capacity by half at least, so many small appends do not reallocate each time: from
    // 100, a need of 101 reserves 150 and a need of 400 reserves 400. The bytes must not lie
    // inside output, which reserve may move.
    const size_t start = output.size();
    const size_t needed = start + count;
    if (needed > output.capacity())
        output.reserve(std::max(needed, output.capacity() + output.capacity() / 2));
    output.resize_uninitialized(needed);
    std::memcpy(output.data() + start, bytes, count);
}

namespace png_glue
{
struct WriteTarget
{
    dynamic_array<uint8_t>* output;
    AppendBytes append;
};

void WriteToOutput(png_structp png, png_bytep data, size_t count)
{
    auto* target = static_cast<WriteTarget*>(png_get_io_ptr(png));
    target->append(*target->output, data, count);
}

void FlushNothing(png_structp) {}
} // namespace png_glue

// A format other than RGB24 is written as four bytes per pixel in R, G, B, A order, so callers
// convert first, as EncodeImageToPNG does.
bool EncodePNG(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, int32_t format,
               dynamic_array<uint8_t>& output, AppendBytes append)
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return false;
    png_structp png = png_create_write_struct(png_glue::kLibraryVersion, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    png_glue::WriteTarget target{&output, append};
    if (info == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &target, png_glue::WriteToOutput, png_glue::FlushNothing);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 8,
                 format == kTexFormatRGB24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t row = height - 1; row >= 0; --row)
        png_write_row(png, pixels + static_cast<intptr_t>(row) * rowBytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

namespace jpeg_glue
{
constexpr size_t kDestinationBufferSize = 65535;

struct Destination
{
    jpeg_destination_mgr manager;
    JOCTET* buffer;
    dynamic_array<uint8_t>* output;
    AppendBytes append;
};

void InitDestination(j_compress_ptr info)
{
    Destination& destination = *reinterpret_cast<Destination*>(info->dest);
    destination.manager.next_output_byte = destination.buffer;
    destination.manager.free_in_buffer = kDestinationBufferSize;
}

// Called when the buffer is full. libjpeg requires the whole buffer to be written here, whatever
// free_in_buffer says, and both fields to be reset.
boolean EmptyOutput(j_compress_ptr info)
{
    Destination& destination = *reinterpret_cast<Destination*>(info->dest);
    destination.append(*destination.output, destination.buffer, kDestinationBufferSize);
    destination.manager.next_output_byte = destination.buffer;
    destination.manager.free_in_buffer = kDestinationBufferSize;
    return TRUE;
}

// Passes on what is left since the last EmptyOutput: of 100000 bytes, 65535 went out there and
// 34465 follow here.
void TermDestination(j_compress_ptr info)
{
    Destination& destination = *reinterpret_cast<Destination*>(info->dest);
    const size_t used = kDestinationBufferSize - destination.manager.free_in_buffer;
    if (used > 0)
        destination.append(*destination.output, destination.buffer, used);
}
} // namespace jpeg_glue

bool EncodeJPG(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, int32_t quality,
               dynamic_array<uint8_t>& output, AppendBytes append)
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return false;
    // A library error returns here instead of ending the process.
    auto* error = new jpeg_glue::ErrorManager();
    auto* compressor = new jpeg_compress_struct();
    std::unique_ptr<JOCTET[]> buffer(new JOCTET[jpeg_glue::kDestinationBufferSize]);
    jpeg_glue::Destination* destination = nullptr;
    compressor->err = jpeg_std_error(&error->standard);
    error->standard.error_exit = jpeg_glue::ExitByLongJump;
    // Volatile because it changes between setjmp and a possible jump; an ordinary local could have
    // an indeterminate value in the branch below.
    volatile bool created = false;
    if (setjmp(error->jump))
    {
        if (created)
            jpeg_destroy_compress(compressor);
        delete compressor;
        delete error;
        return false;
    }
    jpeg_create_compress(compressor);
    created = true;
    destination = static_cast<jpeg_glue::Destination*>((*compressor->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(compressor), JPOOL_PERMANENT, sizeof(jpeg_glue::Destination)));
    destination->manager.init_destination = jpeg_glue::InitDestination;
    destination->manager.empty_output_buffer = jpeg_glue::EmptyOutput;
    destination->manager.term_destination = jpeg_glue::TermDestination;
    destination->buffer = buffer.get();
    destination->output = &output;
    destination->append = append;
    compressor->dest = &destination->manager;
    compressor->image_width = static_cast<JDIMENSION>(width);
    compressor->image_height = static_cast<JDIMENSION>(height);
    compressor->input_components = 3;
    compressor->in_color_space = JCS_RGB;
    // Needs the input colour space and resets the quantisation tables, so it comes after the
    // former is set and before jpeg_set_quality.
    jpeg_set_defaults(compressor);
    jpeg_set_quality(compressor, quality, FALSE);
    jpeg_start_compress(compressor, TRUE);
    while (compressor->next_scanline < compressor->image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(
            pixels + static_cast<intptr_t>(height - 1 - static_cast<int32_t>(compressor->next_scanline)) * rowBytes);
        jpeg_write_scanlines(compressor, &row, 1);
    }
    // Sends the remaining bytes through TermDestination, so it must run before the compressor is
    // destroyed.
    jpeg_finish_compress(compressor);
    jpeg_destroy_compress(compressor);
    delete compressor;
    delete error;
    return true;
}

bool EncodeImageToPNG(const ImageReference& image, dynamic_array<uint8_t>& output)
{
    if (image.IsEmpty())
        return false;
    const int32_t format = HasAlphaTextureFormat(image.format) ? kTexFormatRGBA32 : kTexFormatRGB24;
    // Declared outside the branch because source may point to it until the encoding is over.
    Image converted;
    const ImageReference* source = &image;
    if (image.format != format)
    {
        converted.Reformat(image.width, image.height, format, true);
        BlitImage(converted, image, kBlitModeCopy);
        source = &converted;
    }
    output.reserve(output.size() + 4096);
    EncodePNG(source->pixels, source->width, source->height, source->rowBytes, format, output);
    return !output.empty();
}

bool EncodeImageToJPG(const ImageReference& image, dynamic_array<uint8_t>& output, int32_t quality)
{
    if (image.IsEmpty())
        return false;
    Image converted;
    const ImageReference* source = &image;
    if (image.format != kTexFormatRGB24)
    {
        converted.Reformat(image.width, image.height, kTexFormatRGB24, true);
        BlitImage(converted, image, kBlitModeCopy);
        source = &converted;
    }
    EncodeJPG(source->pixels, source->width, source->height, source->rowBytes, quality, output);
    return !output.empty();
}

bool WriteImageToPNGFile(const ImageReference& image, const char* path)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!EncodeImageToPNG(image, bytes))
        return false;
    return WritePathBytes(bytes.data(), bytes.size(), path);
}
