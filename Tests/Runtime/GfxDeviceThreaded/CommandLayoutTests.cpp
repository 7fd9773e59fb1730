/*
 * Checks the raw bytes that device calls leave in the command stream against a hand-written
 * description of them. Each row of a table makes calls on a client device and, in the same
 * function, builds a Layout holding the bytes those calls must have written. The test creates the
 * objects a row may use, drains the stream, notes the writer offset, runs the row and compares the
 * ring between the two offsets with the Layout. Because alignment depends on the absolute stream
 * offset, a Layout starts at the noted offset rather than at zero. Descriptions usually follow the
 * calls, since many expected pointers are known only once a call has returned them.
 */
#include "Runtime/GfxDevice/ComputeKernelResources.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/Image.h"
#include "Tests/Runtime/GfxDeviceThreaded/RecordingClientFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <numeric>
#include <sstream>

// The bytes each operation puts into the live stream, laid out field by field
// from the stream's own rules (4-byte words, bools in a word, pointers and
// 64-bit counts at the next multiple of 8, blocks copied whole, data padded to
// 4, texts with their NUL, streamed blobs in marked chunks). Writer and worker
// sharing one mistake would still agree with each other; this table would not.

using CommandLayout = RecordingClientFixture;

namespace command_layout
{

// What one call must have written: bytes, and which of them are checked
// (padding and values only the worker gives meaning to are not).
class Layout
{
public:
    // The start is the ring offset of the row's first command, not zero, because padding depends
    // on it. With start 16 an Id ends at 20 and a following Ptr skips 4 bytes to reach 24; with
    // start 20 the Id ends at 24 and the Ptr needs no padding.
    explicit Layout(size_t start) : m_Position(start) {}

    Layout& U32(uint32_t value) { return Bytes(&value, 4); }
    Layout& I32(int32_t value) { return Bytes(&value, 4); }
    // Compared by bit pattern in the machine's own byte order, not by numeric value, so 0.0f and
    // -0.0f count as different here.
    Layout& F32(float value) { return Bytes(&value, 4); }
    Layout& Id(GfxCommand id) { return U32(id); }
    // A bool or byte in a word: the first byte counts, the others are padding.
    Layout& Flag(uint8_t value) { return Bytes(&value, 1).Skip(3); }
    // Adding a fixed 4 is enough only while the position is a multiple of 4: 20 becomes 24, and 24
    // stays. A description that adds a partial word has to fill it up with Skip before anything
    // aligned follows.
    Layout& Align8() { return (m_Position & 7) != 0 ? Skip(4) : *this; }
    // Copies the address itself, not what it points to, so null and already released objects can
    // be described too. It takes 8 bytes from the pointer variable and therefore presupposes
    // 64-bit pointers.
    Layout& Ptr(const void* pointer) { return Align8().Bytes(&pointer, 8); }
    // For a pointer the row has no value to compare with: its place and size still count towards
    // the layout, its contents do not.
    Layout& AnyPtr() { return Align8().Skip(8); }
    // The padding is worked out when this is called, so one chain serves any start. After an Id
    // and one word, start 16 puts the value at 24 with no gap, while start 20 arrives at 28 and
    // pads to 32.
    Layout& A64(uint64_t value) { return Align8().Bytes(&value, 8); }
    // A 64-bit field inside a block or where the table places it unaligned.
    Layout& U64(uint64_t value) { return Bytes(&value, 8); }
    // The zeros are only filler that keeps m_Bytes in step with the stream; the false entries stop
    // Compare from looking at them. Both vectors must grow by the same amount, because Compare
    // uses one index for the two.
    Layout& Skip(size_t size)
    {
        m_Bytes.insert(m_Bytes.end(), size, 0);
        m_Checked.insert(m_Checked.end(), size, false);
        m_Position += size;
        return *this;
    }
    // The source is copied at once, so a row may describe local arrays or objects that are changed
    // or gone by the time Compare runs.
    Layout& Bytes(const void* bytes, size_t size)
    {
        const auto* first = static_cast<const uint8_t*>(bytes);
        m_Bytes.insert(m_Bytes.end(), first, first + size);
        m_Checked.insert(m_Checked.end(), size, true);
        m_Position += size;
        return *this;
    }
    // data(n): the bytes, padded to a multiple of 4.
    Layout& Data(const void* bytes, size_t size) { return Bytes(bytes, size).Skip((4 - size % 4) % 4); }
    Layout& Data(const std::vector<uint8_t>& bytes) { return Data(bytes.data(), bytes.size()); }
    // The NUL is counted before padding: "blit" is 5 bytes and takes 8, and an empty text is 1
    // byte and still takes a whole word.
    Layout& Text(const char* text) { return Data(text, std::strlen(text) + 1); }
    // stream(n): the size, then chunks of at most 4,096 bytes each followed by 1234.
    Layout& Streamed(const std::vector<uint8_t>& bytes)
    {
        // The size stands in front even when there is nothing to send, in which case no chunk and
        // no marker follow it.
        U32(uint32_t(bytes.size()));
        // A size of 5000 gives chunks of 4096 and 904, so 4 + 4096 + 4 + 904 + 4 = 5012 bytes with
        // the size word and both markers. As 4096 is a multiple of 4, only the last chunk can need
        // padding before its marker.
        for (size_t offset = 0; offset < bytes.size(); offset += 4096)
            Data(bytes.data() + offset, std::min<size_t>(4096, bytes.size() - offset)).U32(1234);
        return *this;
    }
    // Checks all sizeof(T) bytes, including any padding inside T, so it suits blocks that the
    // stream holds as an exact copy of the object.
    template <typename T> Layout& Record(const T& value) { return Bytes(&value, sizeof(T)); }

    // Empty when the stream holds these bytes, else where and what differs.
    std::string Compare(const uint8_t* actual, size_t size) const
    {
        std::ostringstream out;
        // A wrong length does not end the comparison; the message also gives the first differing
        // byte in the common part, which usually shows which field was added or dropped.
        if (size != m_Bytes.size())
            out << size << " bytes written, " << m_Bytes.size() << " expected. ";
        // Stops at the shorter of the two lengths, so neither the ring range nor the expected
        // bytes are read past their end. Byte numbers count from the row's first command, not from
        // the start of the ring.
        for (size_t i = 0; i < std::min(size, m_Bytes.size()); ++i)
            if (m_Checked[i] && actual[i] != m_Bytes[i])
            {
                out << "first difference at byte " << i << ": " << int(actual[i]) << " instead of " << int(m_Bytes[i])
                    << ". ";
                break;
            }
        // Nothing has been put into the text yet, so neither the length nor a checked byte
        // differed.
        if (out.tellp() == 0)
            return {};
        // The dump shows the written side as decimal 32-bit words, whatever the field type: a
        // float 1.0 appears as 1065353216, and a pointer as two words with the low half first on a
        // little-endian machine. Up to 3 bytes after the last whole word are left out.
        out << "Words written:";
        for (size_t i = 0; i + 4 <= size; i += 4)
        {
            uint32_t word;
            std::memcpy(&word, actual + i, 4);
            out << ' ' << word;
        }
        return out.str();
    }

private:
    // Absolute stream offset of the next byte, equal to the start plus the size of m_Bytes. It
    // exists for Align8; Compare works with indices relative to the start.
    size_t m_Position;
    std::vector<uint8_t> m_Bytes;
    // One entry per byte of m_Bytes, true where the stream must hold that exact value.
    std::vector<bool> m_Checked;
};

// Rising bytes make a shifted or truncated copy show up. The values wrap after 255, so Pattern(6,
// 40) is 40 to 45, while long patterns repeat every 256 bytes.
std::vector<uint8_t> Pattern(size_t size, uint8_t first)
{
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// Gives the plug-in row a function whose address can be looked for in the stream.
void PluginCallback(int32_t) {}

// Filled by the test body before a row runs, with pointers obtained from the same client the row
// is given. The commands that created them lie before the row's start offset, so rows describe
// only the use of these objects.
struct Objects
{
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    GPUSkinPoseBuffer* poses = nullptr;
    ComputeProgramHandle program;
    ConstantBufferHandle constants[2];
    const DeviceBlendState* blend = nullptr;
    const DeviceStencilState* stencil = nullptr;
};

// A row calls the device and describes what the calls must write, in order.
struct Row
{
    const char* name;
    // Receives a Layout already set to the stream position and must leave it describing all bytes
    // its calls wrote, in call order. It returns nothing, which also lets a row use ASSERT macros.
    std::function<void(GfxDeviceClient&, Objects&, Layout&)> run;
};

// Built on the first call and kept for the rest of the program; rows hold no state of their own
// between runs, as their lambdas capture nothing.
const std::vector<Row>& Rows()
{
    static const std::vector<Row> rows = {
        // ---- State ----
        {"InvalidateState, SetDeviceDescriptionValue, Clear",
         [](GfxDeviceClient& d, Objects&, Layout& l)
         {
             d.InvalidateState();
             d.SetDeviceDescriptionValue(7);
             const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
             d.Clear(7, color, 1.0f, 3);
             l.Id(kGfxCmdInvalidateState).Id(kGfxCmdSetDeviceDescriptionValue).I32(7);
             l.Id(kGfxCmdClear).U32(7).F32(0.25f).F32(0.5f).F32(0.75f).F32(1.0f).F32(1.0f).I32(3);
         }},
        {"Switches",
         [](GfxDeviceClient& d, Objects&, Layout& l)
         {
             d.SetUserBackfaceMode(true);
             d.SetForceCullMode(2);
             d.SetInvertProjectionMatrix(true);
             d.BlendBarrier();
             d.SetSRGBWrite(true);
             d.SetWorldWinding(true);
             d.SetGlobalDepthBias(1.5f, 2.5f);
             d.SetWireframe(true);
             // A bool costs a whole word of which one byte is checked, so the Flag fields need no
             // separate padding before the next Id. BlendBarrier has no arguments and leaves only
             // its Id.
             l.Id(kGfxCmdSetUserBackfaceMode).Flag(1).Id(kGfxCmdSetForceCullMode).I32(2);
             l.Id(kGfxCmdSetInvertProjectionMatrix).Flag(1).Id(kGfxCmdBlendBarrier);
             l.Id(kGfxCmdSetSRGBWrite).Flag(1).Id(kGfxCmdSetWorldWinding).Flag(1);
             l.Id(kGfxCmdSetGlobalDepthBias).F32(1.5f).F32(2.5f).Id(kGfxCmdSetWireframe).Flag(1);
         }},
        {"State objects made and set",
         [](GfxDeviceClient& d, Objects& o, Layout& l)
         {
             DeviceBlendState blend;
             blend.srcBlend = 7;
             d.CreateBlendState(blend);
             DeviceDepthState depth;
             depth.depthFunc = 3;
             d.CreateDepthState(depth);
             DeviceStencilState stencil;
             stencil.readMask = 3;
             d.CreateStencilState(stencil);
             DeviceRasterState raster;
             raster.cullMode = 1;
             d.CreateRasterState(raster);
             d.SetBlendState(o.blend);
             d.SetStencilState(o.stencil, 9);
             // The row drops what the Create calls return, so their pointers are only given room.
             // The Set commands must carry exactly the addresses from Objects.
             l.Id(kGfxCmdCreateBlendState).AnyPtr().Id(kGfxCmdCreateDepthState).AnyPtr();
             l.Id(kGfxCmdCreateStencilState).AnyPtr().Id(kGfxCmdCreateRasterState).AnyPtr();
             l.Id(kGfxCmdSetBlendState).Ptr(o.blend).Id(kGfxCmdSetStencilState).Ptr(o.stencil).I32(9);
         }},
        {"Matrices, viewport and scissor",
         [](GfxDeviceClient& d, Objects&, Layout& l)
         {
             d.SetWorldMatrix(Translated(1));
             d.SetViewMatrix(Translated(2));
             d.SetProjectionMatrix(Translated(3));
             d.UpdateViewProjectionMatrix();
             d.SetViewport({1, 2, 30, 40});
             d.SetScissorRect({3, 4, 5, 6});
             d.DisableScissor();
             l.Id(kGfxCmdSetWorldMatrix).Record(Translated(1)).Id(kGfxCmdSetViewMatrix).Record(Translated(2));
             l.Id(kGfxCmdSetProjectionMatrix).Record(Translated(3)).Id(kGfxCmdUpdateViewProjectionMatrix);
             l.Id(kGfxCmdSetViewport).I32(1).I32(2).I32(30).I32(40);
             l.Id(kGfxCmdSetScissorRect).I32(3).I32(4).I32(5).I32(6).Id(kGfxCmdDisableScissor);
         }},
        // ---- Textures and programs ----
        {"SetTextures, SetTextureParams",
         [](GfxDeviceClient& d, Objects&, Layout& l)
         {
             const TextureBinding bindings[2] = {{0, 1, {11}}, {2, 3, {12}}};
             d.SetTextures(1, 2, bindings);
             // An empty list is still sent: the command keeps its two leading words, with a count
             // of 0 and no entries, and the null pointer is never described as data.
             d.SetTextures(0, 0, nullptr);
             d.SetTextureParams({11}, 2, 1, 3, 4, true, 1, -0.5f, 5);
             l.Id(kGfxCmdSetTextures).U32(1).U32(2).I32(0).I32(1).U32(11).I32(2).I32(3).U32(12);
             l.Id(kGfxCmdSetTextures).U32(0).U32(0);
             // The stream order differs from the argument order: the float, eighth among the
             // arguments, comes before the flag and the integer 1 that precede it in the call.
             l.Id(kGfxCmdSetTextureParams).U32(11).I32(2).I32(1).I32(3).I32(4).F32(-0.5f).Flag(1).I32(1).I32(5);
         }},
        {"SetShaderPropertiesCopied",
         [](GfxDeviceClient& d, Objects&, Layout& l)
         {
             ShaderPropertySheet sheet(kMemTempAlloc);
             sheet.SetFloat(FastPropertyName(3), 0, 2.0f);
             d.SetShaderPropertiesCopied(sheet);
             // The expected block is made from the same sheet with its own flattening function, so
             // this row checks the size field, its alignment and the copy, not the inner format of
             // a flattened sheet.
             std::vector<uint8_t> flat(sheet.GetFlatSize());
             sheet.WriteFlat(flat.data());
             l.Id(kGfxCmdSetShaderPropertiesCopied).A64(flat.size()).Data(flat);
         }},
        {"SetShaderPropertiesShared",
         [](GfxDeviceClient& d, Objects&, Layout& l)
         {
             auto* sheet = NewWithLabel<ShaderPropertySheet>(kMemShader, kMemShader);
             d.SetShaderPropertiesShared(sheet);
             l.Id(kGfxCmdSetShaderPropertiesShared).Ptr(sheet);
             sheet->Release(kMemShader); // the worker holds the client's reference
         }},
        {"SetShaders",
         [](GfxDeviceClient& d, Objects&, Layout& l)
         {
             // Programs the recording device only names; their values go in kind order.
             struct Program : GpuProgram
             {
                 explicit Program(int32_t kind) { m_Kind = kind; }
             };
             // Static, because the stream carries their addresses and the worker may read the
             // command after this lambda has returned; the row does not wait for it.
             static Program vertexProgram(0), fragmentProgram(1);
             GpuProgram* vertex = &vertexProgram;
             GpuProgram* fragment = &fragmentProgram;
             // The four entries not listed are null, and they take part in the command as null
             // pointers.
             GpuProgram* const programs[6] = {vertex, fragment};
             const GpuProgramParameters* const parameters[6] = {};
             const std::vector<uint8_t> vertexValues = Pattern(6, 1);
             const uint8_t* const values[6] = {vertexValues.data(), nullptr};
             const uint32_t sizes[6] = {6, 0};
             d.SetResolvedShaders(programs, parameters, values, sizes);
             // Six program pointers come first, then six parameter pointers, then the values. Only
             // the two programs that are not null have a size word: 6 with its bytes padded to 8
             // for the first, and a bare 0 for the second.
             l.Id(kGfxCmdSetShaders).Ptr(vertex).Ptr(fragment);
             for (int i = 0; i < 4; ++i)
                 l.Ptr(nullptr);
             for (int i = 0; i < 6; ++i)
                 l.Ptr(nullptr);
             l.U32(6).Data(vertexValues).U32(0);
         }},
        {"Program and sub-program destruction",
         [](GfxDeviceClient& d, Objects&, Layout& l)
         {
             d.DestroySubProgram(nullptr);
             d.DestroyGpuProgramParameters(nullptr);
             // Null is not filtered out: both commands are expected with a zero pointer of full
             // width.
             l.Id(kGfxCmdDestroySubProgram).Ptr(nullptr).Id(kGfxCmdDestroyGpuProgramParameters).Ptr(nullptr);
         }},
        {"UpdateConstantBuffer",
         [](GfxDeviceClient& d, Objects&, Layout& l)
         {
             const std::vector<uint8_t> value = Pattern(6, 40);
             d.UpdateConstantBuffer(3, 6, value.data());
             d.UpdateConstantBuffer(4, 8, nullptr);
             // A 64-bit count inside the block makes the whole block start at a multiple of 8. If
             // the Id ends at 20, the block runs from 24 to 48 and the 6 value bytes, padded to 8,
             // end at 56.
             l.Id(kGfxCmdUpdateConstantBuffer).Align8().I32(3).Skip(4).U64(6).Flag(1).Skip(4).Data(value);
             // Without data the flag is 0 and no bytes follow, though the size field still says 8.
             // A reader has to go by the flag, not by the size.
             l.Id(kGfxCmdUpdateConstantBuffer).Align8().I32(4).Skip(4).U64(8).Flag(0).Skip(4);
         }},
        {"CreateGpuProgram",
         [](GfxDeviceClient& d, Objects&, Layout& l)
         {
             GpuProgramSource source;
             CreateGpuProgramOutput output;
             // The returned program belongs to the caller, so the row deletes it; deleting a null
             // result would do nothing.
             delete d.CreateGpuProgram(2, source, output);
             // Neither the argument 2 nor the source or output appears in the stream; the command
             // is a bare Id.
             l.Id(kGfxCmdProcessGpuProgramRequests);
         }},
        // ---- Buffers and draws ----
        {"Buffers made, filled and deleted",
         [](GfxDeviceClient& d, Objects&, Layout& l)
         {
             const std::vector<uint8_t> bytes = Pattern(10, 5);
             GfxBuffer* vertices = d.CreateVertexBuffer();
             GfxBuffer* indices = d.CreateIndexBuffer();
             // Three forms of one command: bytes copied into the stream, no bytes at all, and
             // bytes passed by address because the last argument is 1.
             d.UpdateBuffer(vertices, 1, 2, bytes.size(), bytes.data(), 0);
             d.UpdateBuffer(indices, 0, 1, 32, nullptr, 0);
             d.UpdateBuffer(vertices, 1, 0, bytes.size(), bytes.data(), 1);
             d.FinishRendering(); // the bytes passed by reference stay alive until read
             d.DeleteBuffer(vertices);
             d.DeleteBuffer(indices);
             l.Id(kGfxCmdCreateVertexBuffer).Ptr(vertices).Id(kGfxCmdCreateIndexBuffer).Ptr(indices);
             // After the pointer and two words the 64-bit size falls on a multiple of 8 by itself,
             // hence U64 without alignment. Then come the last argument and a word telling whether
             // there is data; the 10 bytes take 12.
             l.Id(kGfxCmdUpdateBuffer).Ptr(vertices).I32(1).I32(2).U64(10).U32(0).U32(1).Data(bytes);
             l.Id(kGfxCmdUpdateBuffer).Ptr(indices).I32(0).I32(1).U64(32).U32(0).U32(0);
             // The same leading fields as the copied form, but with the mode word 1 an aligned
             // address takes the place of the bytes.
             l.Id(kGfxCmdUpdateBuffer).Ptr(vertices).I32(1).I32(0).U64(10).U32(1).U32(1).Ptr(bytes.data());
             l.Id(kGfxCmdFinishRendering);
             l.Id(kGfxCmdDeleteBuffer).Ptr(vertices).Id(kGfxCmdDeleteBuffer).Ptr(indices);
         }},
        {"WriteBufferRange",
         [](GfxDeviceClient& d, Objects& o, Layout& l)
         {
             // Sixteen bytes are reserved at offset 8, but only the 6 reported to EndBufferWrite
             // may appear: the size field is 6 and the data takes 8 with padding. The reserved
             // range ends at 24, inside the 32 bytes the test gave the index buffer.
             auto* staged = static_cast<uint8_t*>(d.BeginBufferWrite(o.indices, 8, 16));
             const std::vector<uint8_t> bytes = Pattern(6, 70);
             std::copy(bytes.begin(), bytes.end(), staged);
             d.EndBufferWrite(o.indices, 6);
             l.Id(kGfxCmdWriteBufferRange).Ptr(o.indices).U64(8).U64(6).Data(bytes);
         }},
        {"DrawBuffers",
         [](GfxDeviceClient& d, Objects& o, Layout& l)
         {
             const VertexStreamSource streams[2] = {{o.vertices, 12}, {o.indices, 4}};
             DrawBuffersRange ranges[2];
             ranges[0] = {kPrimitiveTriangles, 2, 6, 1, 0, 4, 1};
             ranges[1] = {kPrimitiveLines, 0, 0, 0, 3, 2, 2};
             ChannelAssigns channels;
             channels.targetMask = 5;
             d.DrawBuffers(o.indices, streams, 2, ranges, 2, o.declaration, channels);
             l.Id(kGfxCmdDrawBuffers).Ptr(o.indices).U32(2).U32(2).Ptr(o.declaration).Record(channels).Skip(4);
             // A stream entry is a pointer, a stride and 4 bytes of padding, 16 bytes in all, so
             // the next pointer is aligned without a further gap.
             l.Ptr(o.vertices).U32(12).Skip(4).Ptr(o.indices).U32(4).Skip(4);
             // Seven words and 4 bytes of padding make 32 bytes per range. The fields are read by
             // name, so the expected order is the one written here, even if the members of
             // DrawBuffersRange were rearranged.
             for (const DrawBuffersRange& range : ranges)
                 l.I32(range.topology)
                     .U32(range.firstIndexByte)
                     .U32(range.indexCount)
                     .U32(range.baseVertex)
                     .U32(range.firstVertex)
                     .U32(range.vertexCount)
                     .U32(range.instanceCount)
                     .Skip(4);
         }},
        {"Null geometry, set-pass count, dynamic frame",
         [](GfxDeviceClient& d, Objects&, Layout& l)
         {
             d.DrawNullGeometry(1, 3, 2);
             d.DrawNullGeometryIndirect(4, 6, 32);
             d.AddSetPassCall();
             d.ResetDynamicVBOFrame(5);
             l.Id(kGfxCmdDrawNullGeometry)
                 .I32(1)
                 .I32(3)
                 .I32(2)
                 .Id(kGfxCmdDrawNullGeometryIndirect)
                 .I32(4)
                 .U32(6)
                 .U32(32);
             l.Id(kGfxCmdAddSetPassCall).Id(kGfxCmdResetDynamicVBOFrame).U32(5);
         }},
        {"Shared data releases",
         [](GfxDeviceClient& d, Objects&, Layout& l)
         {
             struct Shared : ThreadSharedObject
             {
             };
             auto* mesh = NewWithLabel<Shared>(kMemVertexData);
             auto* texture = NewWithLabel<Shared>(kMemTexture);
             auto* job = NewWithLabel<Shared>(kMemTempJobAlloc);
             // After these calls the row uses the three pointers only as numbers, since the worker
             // may already have dropped the references handed to it.
             d.ReleaseSharedMeshData(mesh);
             d.ReleaseSharedTextureData(reinterpret_cast<SharedTextureData*>(texture));
             d.ReleaseAsyncCommandHeader(job);
             l.Id(kGfxCmdReleaseSharedMeshData).Ptr(mesh).Id(kGfxCmdReleaseSharedTextureData).Ptr(texture);
             l.Id(kGfxCmdReleaseAsyncCommandHeader).Ptr(job);
         }},
        {"Dynamic chunk data and draw",
         [](GfxDeviceClient& d, Objects& o, Layout& l)
         {
             DynamicVBO& dynamic = d.GetDynamicVBO();
             DynamicVBOChunkHandle chunk;
             // On failure this leaves only the lambda, before the chunk pointers are written
             // through; the test body then still goes on to compare.
             ASSERT_TRUE(dynamic.GetChunk(16, 8, 12, kPrimitiveLines, &chunk));
             const std::vector<uint8_t> vertexBytes = Pattern(4 * 16, 3);
             const std::vector<uint8_t> indexBytes = Pattern(6 * 2, 90);
             std::copy(vertexBytes.begin(), vertexBytes.end(), static_cast<uint8_t*>(chunk.vertices));
             std::copy(indexBytes.begin(), indexBytes.end(), static_cast<uint8_t*>(chunk.indices));
             // The chunk was requested with room for 8 vertices and 12 indices, but 4 and 6 are
             // reported as written. The stream therefore carries 4 * 16 = 64 vertex bytes and 6 *
             // 2 = 12 index bytes, and it does so before the draws that refer to the chunk.
             dynamic.ReleaseChunk(chunk, 4, 6);
             ChannelAssigns channels;
             channels.targetMask = 9;
             dynamic.DrawChunk(chunk, channels, 3, o.declaration);
             // Drawn in two ranges; a first range without vertices sends nothing.
             const ChunkDrawRange ranges[2] = {{16, 0, 2, 0, 3}, {16, 32, 2, 6, 3}};
             dynamic.DrawChunk(chunk, channels, 3, o.declaration, ranges, 2);
             const ChunkDrawRange emptyFirst[2] = {{16, 0, 0, 0, 0}, {16, 32, 2, 6, 3}};
             dynamic.DrawChunk(chunk, channels, 3, o.declaration, emptyFirst, 2);
             // Stride, the counts written and the topology, then the handle
             // (its two pointers, then its number and frame tag).
             l.Id(kGfxCmdDynamicVBOData).Align8().U32(16).U32(4).U32(6).I32(kPrimitiveLines).Skip(16);
             l.I32(chunk.number).U32(chunk.frameTag);
             // The vertices take 4 + 64 + 4 = 72 bytes and the indices 4 + 12 + 4 = 20, as each
             // blob brings its own size word and marker.
             l.Streamed(vertexBytes).Streamed(indexBytes);
             l.Id(kGfxCmdDynamicVBODraw).Align8().Record(channels).U32(3).Ptr(o.declaration).Skip(16);
             // A draw without ranges has a range count of 0 and ends after the padding; draws are
             // tied to the data command by the chunk's number and frame tag.
             l.I32(chunk.number).U32(chunk.frameTag).U32(0).Skip(4);
             l.Id(kGfxCmdDynamicVBODraw).Align8().Record(channels).U32(3).Ptr(o.declaration).Skip(16);
             l.I32(chunk.number).U32(chunk.frameTag).U32(2).Skip(4);
             // Two ranges of five words each, 40 bytes. The third DrawChunk call has no
             // counterpart here, even though its second range does contain vertices.
             l.U32(16).U32(0).U32(2).U32(0).U32(3).U32(16).U32(32).U32(2).U32(6).U32(3);
         }},
        // ---- GPU skinning ----
        {"Skinning",
         [](GfxDeviceClient& d, Objects& o, Layout& l)
         {
             GPUSkinPoseBuffer* poses = d.CreateGPUSkinningPoseBuffer();
             const Matrix4x4f bones[2] = {Translated(1), Translated(2)};
             d.UpdateSkinPoseBuffer(poses, bones, 2);
             d.SkinOnGPU({o.vertices, 48}, o.vertices, poses, o.indices, 20, 4, 0x1F, true);
             d.DeleteGPUSkinningPoseBuffer(poses);
             l.Id(kGfxCmdCreateGPUSkinningPoseBuffer).Ptr(poses);
             l.Id(kGfxCmdUpdateSkinPoseBuffer).Ptr(poses).I32(2).Data(bones, sizeof(bones));
             // The source is a pointer with its stride, padded to 16 bytes, so the three plain
             // pointers after it follow without gaps.
             l.Id(kGfxCmdSkinOnGPU).Ptr(o.vertices).U32(48).Skip(4).Ptr(o.vertices).Ptr(poses).Ptr(o.indices);
             l.I32(20).I32(4).U32(0x1F).Flag(1);
             l.Id(kGfxCmdDeleteGPUSkinningPoseBuffer).Ptr(poses);
         }},
        // ---- Render targets ----
        {"SetRenderTargets",
         [](GfxDeviceClient& d, Objects& o, Layout& l)
         {
             RenderTargetSetup setup;
             setup.color[0] = o.color;
             setup.depth = o.depth;
             setup.colorCount = 1;
             setup.mipLevel = 2;
             setup.cubemapFace = 3;
             setup.depthSlice = 4;
             setup.flags = kRenderTargetFlagForceApply;
             d.SetRenderTargets(setup);
             l.Id(kGfxCmdSetRenderTargets).Ptr(o.color);
             // All eight colour slots are in the record whatever colorCount says; the seven unused
             // ones must be null.
             for (int i = 1; i < 8; ++i)
                 l.Ptr(nullptr);
             // The load and store actions after the listed fields belong to the record.
             l.Ptr(o.depth).I32(1).I32(2).I32(3).I32(4).U32(kRenderTargetFlagForceApply).Skip(20);
         }},
        {"Surface commands",
         [](GfxDeviceClient& d, Objects& o, Layout& l)
         {
             d.DiscardContents(o.color);
             d.ResolveColorSurface(o.color, o.depth);
             d.ResolveDepthIntoTexture(o.color, o.depth);
             d.SetRenderSurfaceFlags(o.color, 2, uint32_t(-4));
             d.AliasSurfaceTexture(o.color, {33});
             d.AliasRenderSurfacePlatform(o.depth, o.color);
             d.SetBackBufferColorDepthSurface(o.color, o.depth);
             d.GrabIntoRenderTexture(o.color, nullptr, 1, 2, 8, 4);
             l.Id(kGfxCmdDiscardContents).Ptr(o.color).Id(kGfxCmdResolveColorSurface).Ptr(o.color).Ptr(o.depth);
             l.Id(kGfxCmdResolveDepthIntoTexture).Ptr(o.color).Ptr(o.depth);
             // The cast turns -4 into 0xFFFFFFFC, which must arrive with all 32 bits.
             l.Id(kGfxCmdSetRenderSurfaceFlags).Ptr(o.color).U32(2).U32(uint32_t(-4));
             l.Id(kGfxCmdAliasSurfaceTexture).Ptr(o.color).I32(33);
             l.Id(kGfxCmdAliasRenderSurfacePlatform).Ptr(o.depth).Ptr(o.color);
             l.Id(kGfxCmdSetBackBufferColorDepthSurface).Ptr(o.color).Ptr(o.depth);
             // The second surface may be null and still takes its full 8 bytes, so the four
             // integers keep their place.
             l.Id(kGfxCmdGrabIntoRenderTexture).Ptr(o.color).Ptr(nullptr).I32(1).I32(2).I32(8).I32(4);
         }},
        // ---- Texture data ----
        {"Native textures",
         [](GfxDeviceClient& d, Objects& o, Layout& l)
         {
             d.RegisterNativeTexture({7}, &o, 3);
             d.UnregisterNativeTexture({7});
             // The block begins at a multiple of 8 and its pointer lies 8 bytes in, so it is
             // written as a plain 64-bit value. With the final padding the block is 24 bytes long.
             l.Id(kGfxCmdRegisterNativeTexture).Align8().U32(7).Skip(4).U64(uint64_t(uintptr_t(&o))).I32(3).Skip(4);
             l.Id(kGfxCmdUnregisterNativeTexture).U32(7);
         }},
        {"UploadTexture2D, inline and by reference",
         [](GfxDeviceClient& d, Objects&, Layout& l)
         {
             const std::vector<uint8_t> pixels = Pattern(4 * 4 * 4, 1);
             d.UploadTexture2D({21}, 2, pixels.data(), pixels.size(), 4, 4, 4, 1, 2, 3, 1);
             d.UploadTexture2D({22}, 2, pixels.data(), pixels.size(), 4, 4, 4, 1, 1, 0, 0);
             // The second upload refers to the pixels by address, and they live in a local vector,
             // so the row must wait here until the worker has read them.
             d.FinishRendering();
             l.Id(kGfxCmdUploadTexture2D).U32(21).I32(2).U32(64).I32(4).I32(4).I32(4).I32(1).U32(2).I32(3).I32(1);
             // With 2 as the ninth argument the 64 bytes are copied behind the fields. With 1, as
             // in the second call, an aligned pointer stands there instead, while the size field
             // remains 64.
             l.Data(pixels);
             l.Id(kGfxCmdUploadTexture2D).U32(22).I32(2).U32(64).I32(4).I32(4).I32(4).I32(1).U32(1).I32(0).I32(0);
             l.Ptr(pixels.data()).Id(kGfxCmdFinishRendering);
         }},
        {"UploadTextureSubData2D, cube, 3D and array",
         [](GfxDeviceClient& d, Objects&, Layout& l)
         {
             const std::vector<uint8_t> bytes = Pattern(6 * 16, 2);
             d.UploadTextureSubData2D({21}, bytes.data(), 16, 1, 2, 3, 2, 2, 4, 1);
             d.UploadTextureCube({22}, bytes.data(), 96, 16, 2, 4, 1, 2, 1);
             d.UploadTexture3D({23}, bytes.data(), 32, 2, 2, 2, 4, 1, 2);
             d.UploadTexture2DArray({24}, bytes.data(), 16, 2, 2, 3, 4, 1, 2, 1);
             l.Id(kGfxCmdUploadTextureSubData2D).U32(21).U32(16).I32(1).I32(2).I32(3).I32(2).I32(2).I32(4).I32(1);
             l.Data(bytes.data(), 16);
             l.Id(kGfxCmdUploadTextureCube).U32(22).U32(96).I32(16).I32(2).I32(4).I32(1).U32(2).I32(1).Data(bytes);
             l.Id(kGfxCmdUploadTexture3D).U32(23).U32(32).I32(2).I32(2).I32(2).I32(4).I32(1).U32(2);
             l.Data(bytes.data(), 32);
             // The size field holds 16, the bytes of one 2 by 2 slice, while the data after the
             // 48-byte block is 3 * 16 = 48 bytes long. The other uploads in this row send as many
             // bytes as their size field says.
             l.Id(kGfxCmdUploadTexture2DArray).Align8().U32(24).Skip(4).U64(16).I32(2).I32(2).I32(3).I32(4).I32(1);
             l.U32(2).I32(1).Skip(4).Data(bytes.data(), 48);
         }},
        {"Sparse textures",
         [](GfxDeviceClient& d, Objects&, Layout& l)
         {
             d.CreateSparseTexture({25}, 256, 128, 4, 1);
             const std::vector<uint8_t> tile = Pattern(20, 6);
             d.UploadSparseTextureTile({25}, 1, 2, 0, tile.data(), tile.size(), 32);
             d.UploadSparseTextureTile({25}, 0, 0, 1, nullptr, 0, 0);
             // The pointer at the end is not known to the row, so only its 8 bytes are accounted
             // for.
             l.Id(kGfxCmdCreateSparseTexture).Align8().U32(25).I32(256).I32(128).I32(4).I32(1).Skip(4).AnyPtr();
             l.Id(kGfxCmdUploadSparseTextureTile).U32(25).I32(1).I32(2).I32(0).U32(20).I32(32).Data(tile);
             // A tile without data has size 0 and ends after its fields, with no pointer or flag
             // to mark the missing bytes.
             l.Id(kGfxCmdUploadSparseTextureTile).U32(25).I32(0).I32(0).I32(1).U32(0).I32(0);
         }},
        {"Texture copies and deletion",
         [](GfxDeviceClient& d, Objects&, Layout& l)
         {
             d.CopyTexture({21}, {22});
             d.CopyTextureElement({1}, 2, 3, {4}, 5, 6);
             d.CopyTextureRegion({1}, 2, 3, 4, 5, 6, 7, {8}, 9, 10, 11, 12);
             d.DeleteTexture({26});
             l.Id(kGfxCmdCopyTexture).U32(21).U32(22);
             // Source and destination are records of three words and 4 bytes of padding each, so
             // the destination starts 16 bytes after the source.
             l.Id(kGfxCmdCopyTextureElement).U32(1).I32(2).I32(3).Skip(4).U32(4).I32(5).I32(6).Skip(4);
             l.Id(kGfxCmdCopyTextureRegion);
             // The arguments are numbered 1 to 12 in call order, so a misplaced field shows up as
             // the number of the argument that took its place. The texture IDs 1 and 8 fit in
             // because they are plain words too.
             for (int32_t value = 1; value <= 12; ++value)
                 l.I32(value);
             l.Skip(8).Id(kGfxCmdDeleteTexture).U32(26);
         }},
        {"Names",
         [](GfxDeviceClient& d, Objects& o, Layout& l)
         {
             d.SetTextureName({21}, "");
             d.SetTextureName({21}, "sprite atlas");
             d.SetRenderSurfaceName(o.color, "shadow map");
             d.SetBufferName(o.vertices, "quads");
             d.SetGpuProgramName(nullptr, "blit");
             // The length counts the NUL, so an empty name is sent as length 1 and one word of
             // text. "sprite atlas" has 12 letters, hence 13 and 16 bytes of text.
             l.Id(kGfxCmdSetTextureName).U32(21).U32(1).Text("");
             l.Id(kGfxCmdSetTextureName).U32(21).U32(13).Text("sprite atlas");
             // Names of objects known by pointer have 4 bytes of padding after the length, which
             // the texture form lacks. "shadow map" gives 11 and takes 12 bytes.
             l.Id(kGfxCmdSetRenderSurfaceName).Ptr(o.color).I32(11).Skip(4).Text("shadow map");
             l.Id(kGfxCmdSetBufferName).Ptr(o.vertices).I32(6).Skip(4).Text("quads");
             l.Id(kGfxCmdSetGpuProgramName).Ptr(nullptr).I32(5).Skip(4).Text("blit");
         }},
        // ---- Frames, fences, readback ----
        {"Frame",
         [](GfxDeviceClient& d, Objects&, Layout& l)
         {
             d.BeginFrame();
             d.Flush();
             d.EndFrame();
             d.PresentFrame();
             d.FinishRendering();
             l.Id(kGfxCmdBeginFrame).Id(kGfxCmdFlush).Id(kGfxCmdEndFrame);
             // Signal when presented, no surface, two bytes of padding, the frame number.
             l.Id(kGfxCmdPresentFrame).Bytes("\x01\x00", 2).Skip(2).U32(0).Id(kGfxCmdFinishRendering);
         }},
        {"Fences, statistics, ownership",
         [](GfxDeviceClient& d, Objects&, Layout& l)
         {
             d.WaitOnCPUFence(d.InsertCPUFence());
             d.ResetFrameStats();
             d.BeginFrameStats();
             d.EndFrameStats();
             d.SaveStats();
             d.RestoreStats();
             d.SynchronizeStats();
             d.AcquireThreadOwnership();
             d.ReleaseThreadOwnership();
             // Only inserting the fence leaves a command; waiting on it adds nothing to the
             // stream.
             l.Id(kGfxCmdCPUFence).Id(kGfxCmdResetFrameStats).Id(kGfxCmdBeginFrameStats).Id(kGfxCmdEndFrameStats);
             l.Id(kGfxCmdSaveStats).Id(kGfxCmdRestoreStats).Id(kGfxCmdSynchronizeStats);
             // The names are reversed on purpose: when the client's thread acquires ownership, the
             // worker has to release it, and the other way round.
             l.Id(kGfxCmdReleaseThreadOwnership).Id(kGfxCmdAcquireThreadOwnership);
         }},
        {"CaptureScreenshot, ReadbackImage, SetActiveContext",
         [](GfxDeviceClient& d, Objects& o, Layout& l)
         {
             uint8_t pixels[2 * 2 * 4] = {};
             d.CaptureScreenshot(1, 2, 2, 2, pixels);
             ImageReference image;
             d.ReadbackImage(image, 1, 2, 3, 4, 5, 6);
             d.SetActiveContext(&o);
             // Four integers fill 16 bytes from an aligned start, so the address of the pixels
             // follows without a gap. The last pointer is not visible to the row and is left
             // unchecked.
             l.Id(kGfxCmdCaptureScreenshot).Align8().I32(1).I32(2).I32(2).I32(2).Ptr(pixels).AnyPtr();
             l.Id(kGfxCmdReadbackImage).Ptr(&image).I32(1).I32(2).I32(3).I32(4).I32(5).I32(6).AnyPtr();
             l.Id(kGfxCmdSetActiveContext).Ptr(&o);
         }},
        // ---- Immediate mode ----
        {"Immediate geometry",
         [](GfxDeviceClient& d, Objects&, Layout& l)
         {
             ChannelAssigns channels;
             channels.sourceMask = 3;
             d.ImmediateBegin(2, &channels);
             d.ImmediateNormal(0, 1, 0);
             d.ImmediateColor(0.5f, 0.25f, 1, 1);
             d.ImmediateTexCoordAll(0.5f, 0.5f, 0);
             d.ImmediateTexCoord(1, 0.25f, 0.75f, 0);
             d.ImmediateVertex(1, 2, 3);
             d.ImmediateEnd();
             d.ImmediateBegin(3, nullptr);
             d.ImmediateEnd();
             // The word after the mode tells whether a channel record follows. The second
             // ImmediateBegin passes null, so its word is 0 and the next Id comes straight after
             // it.
             l.Id(kGfxCmdImmediateBegin).U32(2).U32(1).Record(channels);
             l.Id(kGfxCmdImmediateNormal)
                 .F32(0)
                 .F32(1)
                 .F32(0)
                 .Id(kGfxCmdImmediateColor)
                 .F32(0.5f)
                 .F32(0.25f)
                 .F32(1)
                 .F32(1);
             l.Id(kGfxCmdImmediateTexCoordAll).F32(0.5f).F32(0.5f).F32(0);
             l.Id(kGfxCmdImmediateTexCoord).I32(1).F32(0.25f).F32(0.75f).F32(0);
             l.Id(kGfxCmdImmediateVertex).F32(1).F32(2).F32(3).Id(kGfxCmdImmediateEnd);
             l.Id(kGfxCmdImmediateBegin).U32(3).U32(0).Id(kGfxCmdImmediateEnd);
         }},
        // ---- Plug-ins, stereo ----
        {"Plug-in events and stereo",
         [](GfxDeviceClient& d, Objects&, Layout& l)
         {
             d.IssuePluginEvent(12);
             d.IssuePluginEventWithCallback(&PluginCallback, 13);
             d.SetStereoTarget(1);
             d.SetStereoMode(1);
             d.SetVRDeviceState(2, 3);
             l.Id(kGfxCmdIssuePluginEvent).I32(12);
             // The function's address is compared like an object pointer, so it must take 8
             // aligned bytes ahead of the event number.
             l.Id(kGfxCmdIssuePluginEventWithCallback).Ptr(reinterpret_cast<const void*>(&PluginCallback)).I32(13);
             l.Id(kGfxCmdSetStereoTarget).I32(1).Id(kGfxCmdSetStereoMode).I32(1);
             l.Id(kGfxCmdSetVRDeviceState).U32(2).U32(3);
         }},
        // ---- Compute ----
        {"Compute buffers and targets",
         [](GfxDeviceClient& d, Objects&, Layout& l)
         {
             d.CreateComputeBuffer(3, 100, 16, 2);
             // More than two chunks' worth: 9000 is split into 4096, 4096 and 808, which with the
             // size word and three markers takes 9016 bytes.
             const std::vector<uint8_t> data = Pattern(9000, 7);
             d.SetComputeBufferData(3, data.data(), data.size());
             uint8_t back[6] = {};
             d.GetComputeBufferData(3, back, sizeof(back));
             d.SetComputeBufferCounterValue(3, 9);
             d.CopyComputeBufferCount(3, 4, 16);
             d.SetRandomWriteTargetTexture(1, {5});
             d.SetRandomWriteTargetBuffer(2, 6);
             d.ClearRandomWriteTargets();
             d.DestroyComputeBuffer(3);
             l.Id(kGfxCmdCreateComputeBuffer).U32(3).A64(100).A64(16).U32(2);
             // The length is there twice, first as an aligned 64-bit field of the command, then as
             // the 32-bit size that opens the streamed blob.
             l.Id(kGfxCmdSetComputeBufferData).U32(3).A64(9000).Streamed(data);
             l.Id(kGfxCmdGetComputeBufferData).U32(3).A64(6).Ptr(back);
             l.Id(kGfxCmdSetComputeBufferCounterValue).U32(3).U32(9);
             l.Id(kGfxCmdCopyComputeBufferCount).U32(3).U32(4).U32(16);
             l.Id(kGfxCmdSetRandomWriteTargetTexture).I32(1).U32(5).Id(kGfxCmdSetRandomWriteTargetBuffer).I32(2).U32(6);
             l.Id(kGfxCmdClearRandomWriteTargets).Id(kGfxCmdDestroyComputeBuffer).U32(3);
         }},
        {"Compute programs and constant buffers",
         [](GfxDeviceClient& d, Objects& o, Layout& l)
         {
             const std::vector<uint8_t> code = Pattern(5000, 8);
             ComputeProgramHandle program = d.CreateComputeProgram(code.data(), code.size());
             // Copied now because the expectations are written after the program has been
             // destroyed, and they should not depend on what destruction leaves in the handle. The
             // same goes for the two buffer handles below.
             void* const proxy = program.object;
             // The pointers travel as they are: any object stands in for the lists.
             d.CreateComputeConstantBuffersFor(program, reinterpret_cast<ComputeKernelDescription*>(&o),
                                               reinterpret_cast<std::vector<ComputeConstantBufferLayout>*>(&l), nullptr,
                                               true);
             const uint32_t sizes[2] = {16, 32};
             ConstantBufferHandle buffers[2];
             d.CreateComputeConstantBuffers(2, sizes, buffers);
             void* const handles[2] = {buffers[0].object, buffers[1].object};
             const std::vector<uint8_t> data = Pattern(48, 9);
             const uint32_t offsets[2] = {0, 16};
             const int32_t bindPoints[2] = {1, 3};
             d.UpdateComputeConstantBuffers(2, buffers, 3, data.size(), data.data(), sizes, offsets, bindPoints);
             d.SetComputeProgram(program);
             d.DispatchComputeProgram(program, 4, 2, 1);
             d.DispatchComputeProgramIndirect(program, 7, 12);
             d.DestroyComputeConstantBuffers(2, buffers);
             d.DestroyComputeProgram(program);
             l.Id(kGfxCmdCreateComputeProgram).Ptr(proxy).A64(5000).Streamed(code);
             l.Id(kGfxCmdCreateComputeConstantBuffersFor).Ptr(proxy).U64(uint64_t(uintptr_t(&o)));
             // The aligned proxy pointer is followed by three more 8-byte values, so these need no
             // alignment of their own; the null list is sent as 0.
             l.U64(uint64_t(uintptr_t(&l))).U64(0).Flag(1).Skip(4);
             l.Id(kGfxCmdCreateComputeConstantBuffers).U32(2).Ptr(handles[0]).Ptr(handles[1]);
             l.Id(kGfxCmdUpdateComputeConstantBuffers).U32(2).U32(3);
             // The parallel arrays of the call become one entry per buffer: handle, bind point,
             // size, offset. An entry is 20 bytes long, so 4 bytes of padding come before the
             // second handle and again before the 64-bit size. The sizes 16 and 32 add up to the
             // 48 bytes of data, the second part starting at 16.
             l.Ptr(handles[0]).U32(1).U32(16).U32(0).Ptr(handles[1]).U32(3).U32(32).U32(16);
             l.A64(48).Streamed(data);
             l.Id(kGfxCmdSetComputeProgram)
                 .Ptr(proxy)
                 .Id(kGfxCmdDispatchComputeProgram)
                 .Ptr(proxy)
                 .U32(4)
                 .U32(2)
                 .U32(1);
             l.Id(kGfxCmdDispatchComputeProgramIndirect).Ptr(proxy).U32(7).U32(12);
             l.Id(kGfxCmdDestroyComputeConstantBuffers).U32(2).Ptr(handles[0]).Ptr(handles[1]);
             l.Id(kGfxCmdDestroyComputeProgram).Ptr(proxy);
         }},
        {"UpdateComputeResources",
         [](GfxDeviceClient& d, Objects&, Layout& l)
         {
             const TextureID textures[2] = {{5}, {6}};
             const int32_t units[2] = {0, 2};
             const int32_t samplers[2] = {1, -1};
             const ComputeBufferID buffers[1] = {7};
             const int32_t bindings[1] = {4};
             // The two halves of each value differ, so a counter cut to 32 bits or with its halves
             // swapped is noticed. The first belongs to the buffer, the second, through counters +
             // 1, to the write target.
             const uint64_t counters[2] = {0xFFFFFFFF00000001ull, 0x0000000200000003ull};
             const TextureID writeTextures[1] = {{8}};
             const ComputeBufferID writeBuffers[1] = {9};
             const int32_t writeBindings[1] = {11};
             ComputeKernelResources resources;
             resources.textureCount = 2;
             resources.textures = textures;
             resources.textureUnits = units;
             resources.samplerKinds = samplers;
             resources.bufferCount = 1;
             resources.buffers = buffers;
             resources.bufferBindings = bindings;
             resources.bufferCounters = counters;
             resources.writeTargetCount = 1;
             resources.writeTextures = writeTextures;
             resources.writeBuffers = writeBuffers;
             resources.writeBindings = writeBindings;
             resources.writeCounters = counters + 1;
             d.UpdateComputeResources(resources);
             // The 64-bit values sit where the words before them end, aligned or not.
             l.Id(kGfxCmdUpdateComputeResources).U32(2).U32(5).U32(0).U32(1).U32(6).U32(2).I32(-1);
             // The leading 0 is expected for a part of the resources that this row leaves unset.
             // Counted from the start of the command, this counter lies at byte 48 and the next
             // one at byte 76. They are 28 bytes apart, so one of the two is unaligned wherever
             // the command starts.
             l.U32(0).U32(1).U32(7).U32(4).U64(counters[0]);
             l.U32(1).U32(8).U32(9).U32(11).Skip(4).U64(counters[1]);
         }},
    };
    return rows;
}
} // namespace command_layout

// Rows are independent: each gets its own objects and start offset, and a mismatch is reported
// under the row's name while the remaining rows still run.
TEST_F(CommandLayout, EachCommandsFieldsSitWhereTheStreamsRulesPutThem)
{
    for (const command_layout::Row& row : command_layout::Rows())
    {
        GfxDeviceClient& client = MakeClient(true);
        command_layout::Objects objects;
        objects.vertices = client.CreateVertexBuffer();
        // Null data gives the buffer a size without contents. The sizes must cover what the rows
        // use, such as the write that reserves bytes 8 to 24 of the 32-byte index buffer.
        client.UpdateBuffer(objects.vertices, 1, 0, 64, nullptr, 0);
        objects.indices = client.CreateIndexBuffer();
        client.UpdateBuffer(objects.indices, 0, 0, 32, nullptr, 0);
        VertexChannelsLayout layout{};
        layout.channels[0].dimension = 3;
        objects.declaration = client.GetVertexDeclaration(layout);
        objects.color = client.CreateRenderColorSurface({20}, 32, 16, 1, 1, 2, 0, 0);
        objects.depth = client.CreateRenderDepthSurface({20}, 32, 16, 1, 2, 2, 0);
        DeviceBlendState blend;
        blend.srcBlend = 5;
        objects.blend = client.CreateBlendState(blend);
        DeviceStencilState stencil;
        stencil.enabled = 1;
        objects.stencil = client.CreateStencilState(stencil);
        // Lets the worker consume the set-up commands first, so that the offset read below lies
        // behind all of them.
        client.FinishRendering();

        // The commands of a row start where the finishing command ended; the
        // worker only reads the ring, so the bytes stay until it wraps.
        StreamRingBuffer& ring = *client.GetWriter().GetStream();
        const int32_t start = ring.GetWriterOffset();
        // The same offset serves as the Layout's start and as the base of the compared bytes; if
        // they differed, the expected padding would no longer match.
        command_layout::Layout expected{size_t(start)};
        row.run(client, objects, expected);
        // Read before the clean-up below, whose commands would otherwise be counted as part of the
        // row.
        const int32_t end = ring.GetWriterOffset();
        // After a wrap the end would lie before the start and the length would turn into a huge
        // unsigned number, so the whole test stops here instead of comparing.
        ASSERT_GE(end, start) << row.name << ": the ring wrapped";
        const auto* written = reinterpret_cast<const uint8_t*>(ring.GetBuffer()) + start;
        // Compare returns an empty text for a match, so on failure the report shows the differing
        // byte and the dump of words.
        EXPECT_EQ(expected.Compare(written, size_t(end - start)), "") << row.name;

        client.DestroyRenderSurface(objects.color);
        client.DestroyRenderSurface(objects.depth);
        client.DeleteBuffer(objects.vertices);
        client.DeleteBuffer(objects.indices);
        Calls();
    }
}
