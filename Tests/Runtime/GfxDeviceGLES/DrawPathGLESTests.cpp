/*
 * Drives the GLES device from program source to pixels and checks both the picture and the GL
 * traffic behind it. A typical test compiles a program, which fills a parameter block by
 * reflection, packs uniform values into a byte stream keyed by the indices in that block, binds
 * program, block and stream together, draws a triangle and reads the centre pixel back. The
 * wrapped GL entries add to one global set of counts, which SetUp clears and tests clear again
 * before the step they measure. Later tests go through the same path with uniform blocks,
 * textures, blending, frame inspection, storage blocks and counters.
 */
#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/GfxDevice/FramePixels.h"
#include "Runtime/GfxDeviceGLES/ComputeGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/Meshes/GenericDynamicVBO.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/GfxDeviceGLES/MesaFixtures.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

// Programs, buffers and draws of the whole device on Mesa's software
// rasteriser, with a few GL entry points wrapped to count what reaches GL.
namespace
{
// Side of the square screen in pixels. The pixel counts in the inspected-frame tests (112 lit, 48
// inside the scissor) are worked out for 16 and have to be redone if this changes.
constexpr int32_t kDrawScreen = 16;

// Counts of the wrapped GL calls, and the last integers glUniform1iv got.
struct CallCounts
{
    int uniform4fv = 0;
    int uniformMatrix4fv = 0;
    int uniform1iv = 0;
    int vertexAttribPointer = 0;
    // Holds the latest upload alone, because each call replaces it; bufferSubData below grows by
    // one (offset, size) pair per call instead.
    std::vector<GLint> lastInts;
    std::vector<std::pair<GLintptr, GLsizeiptr>> bufferSubData;
};
// The wrappers must have GL's plain function signatures and so cannot be handed a fixture. The
// counts and the real entry points therefore live in globals, and the real pointers are valid only
// once SetUp has filled them.
CallCounts gCounts;
PFNGLUNIFORM4FVPROC gRealUniform4fv;
PFNGLUNIFORMMATRIX4FVPROC gRealUniformMatrix4fv;
PFNGLUNIFORM1IVPROC gRealUniform1iv;
PFNGLVERTEXATTRIBPOINTERPROC gRealVertexAttribPointer;
PFNGLBUFFERSUBDATAPROC gRealBufferSubData;

void GL_APIENTRY CountUniform4fv(GLint location, GLsizei count, const GLfloat* value)
{
    ++gCounts.uniform4fv;
    gRealUniform4fv(location, count, value);
}
void GL_APIENTRY CountUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value)
{
    ++gCounts.uniformMatrix4fv;
    gRealUniformMatrix4fv(location, count, transpose, value);
}
void GL_APIENTRY CountUniform1iv(GLint location, GLsizei count, const GLint* value)
{
    ++gCounts.uniform1iv;
    // Copies the integers out during the call, since the caller's array need not outlive it.
    gCounts.lastInts.assign(value, value + count);
    gRealUniform1iv(location, count, value);
}
void GL_APIENTRY CountVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                          const void* pointer)
{
    ++gCounts.vertexAttribPointer;
    gRealVertexAttribPointer(index, size, type, normalized, stride, pointer);
}
void GL_APIENTRY CountBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
{
    gCounts.bufferSubData.emplace_back(offset, size);
    gRealBufferSubData(target, offset, size, data);
}

// A full-screen triangle through the MVP (declared as four column vectors),
// with an optional model-view matrix, tinted by a colour times an integer.
const char* const kProgram = R"(
#ifdef VERTEX
#version 300 es
in vec4 _glesVertex;
uniform vec4 hlslcc_mtx4glstate_matrix_mvp[4];
uniform mat4 glstate_matrix_modelview0;
uniform mat4 _Custom;
void main()
{
    vec4 p = hlslcc_mtx4glstate_matrix_mvp[0] * _glesVertex.x + hlslcc_mtx4glstate_matrix_mvp[1] * _glesVertex.y +
             hlslcc_mtx4glstate_matrix_mvp[2] * _glesVertex.z + hlslcc_mtx4glstate_matrix_mvp[3] * _glesVertex.w;
    vec4 zero = vec4(_glesVertex.w - 1.0);
    gl_Position = p + glstate_matrix_modelview0 * zero + _Custom * zero;
}
#endif
#ifdef FRAGMENT
#version 300 es
uniform vec4 _Tint;
uniform int _Count;
out vec4 color;
void main() { color = _Tint * float(_Count); }
#endif
)";

// Programs that read none of the device's matrices: one placing its vertices
// with one matrix of its own, as a clipping mask does, and one combining two of
// its own, whose placing the device cannot know.
const char* const kOneOwnMatrixProgram = R"(
#ifdef VERTEX
#version 300 es
in vec4 _glesVertex;
uniform mat4 _Place;
void main() { gl_Position = _Place * vec4(_glesVertex.xy, 0.0, 1.0); }
#endif
#ifdef FRAGMENT
#version 300 es
out vec4 color;
void main() { color = vec4(1.0); }
#endif
)";
const char* const kTwoOwnMatricesProgram = R"(
#ifdef VERTEX
#version 300 es
in vec4 _glesVertex;
uniform mat4 _Place;
uniform mat4 _Shift;
void main() { gl_Position = _Place * _glesVertex + _Shift * _glesVertex; }
#endif
#ifdef FRAGMENT
#version 300 es
out vec4 color;
void main() { color = vec4(1.0); }
#endif
)";

// Holds one program with the parameter block its reflection filled, and the buffers and
// declaration of one triangle. The program and the block belong together: ValueIndex, SetShaders
// and Draw all assume that parameters describes program.
class DrawPathGLESTest : public MesaDeviceTest
{
protected:
    explicit DrawPathGLESTest(GfxDeviceLevelGL level = kGfxLevelES3)
        : MesaDeviceTest({.level = level, .screenSize = kDrawScreen})
    {
    }

    void SetUp() override
    {
        MesaDeviceTest::SetUp();
        // Without a ready device there is no GL table to hook, so the rest is skipped. TearDown
        // tests device for itself, as it runs in that case too.
        if (!Ready())
            return;
        GLApiTable& gl = device->GL();
        device->SetViewport(RectInt{0, 0, kDrawScreen, kDrawScreen});

        gCounts = CallCounts();
        // Each exchange puts the wrapper into the device's own table and keeps the entry it
        // replaces, which the wrapper then forwards to. Doing this twice on one table would store
        // the wrapper as the real entry and make it call itself without end. GL functions called
        // directly, not through the table, are not counted.
        gRealUniform4fv = std::exchange(gl.glUniform4fv, &CountUniform4fv);
        gRealUniformMatrix4fv = std::exchange(gl.glUniformMatrix4fv, &CountUniformMatrix4fv);
        gRealUniform1iv = std::exchange(gl.glUniform1iv, &CountUniform1iv);
        gRealVertexAttribPointer = std::exchange(gl.glVertexAttribPointer, &CountVertexAttribPointer);
        gRealBufferSubData = std::exchange(gl.glBufferSubData, &CountBufferSubData);
    }
    void TearDown() override
    {
        // Releases the program while the device that made it still exists. Left to the member's
        // destructor, this would happen after the base class has torn down.
        program.reset();
        // Takes back the factory that the dynamic geometry test installs, so that it does not
        // carry over into a later test.
        if (device)
            SetDynamicVBOFactory(nullptr);
        MesaDeviceTest::TearDown();
    }

    // Casts const away so that a test can switch off a capability or lower a limit on the live
    // device and send it down its fallback path. Nothing puts the old value back, so the change
    // holds for the rest of the test.
    GraphicsCapsGLES& MutableCaps() { return const_cast<GraphicsCaps&>(device->Caps()).gles; }

    // Compiling also fills parameters, so ValueIndex has something to find only after this has
    // run.
    void BuildProgram()
    {
        program.reset(device->CreateGlslProgram(kProgram, parameters));
        ASSERT_TRUE(program && program->IsSupported());
    }
    // Gives the index by which the value stream names a plain uniform. Uniforms inside blocks are
    // not in this list; FindValue on the block's own list finds those. A result of -1 must not go
    // into ValueBuffer: as a key it becomes 0xFFFFFFFF, the very word that ends the stream.
    int32_t ValueIndex(const char* name) const
    {
        for (const GpuValueParameter& value : parameters.GetValues().values)
            if (value.name == FastPropertyName::GetID(name).index)
                return value.index;
        return -1;
    }
    // A value buffer with the given plain-uniform records and nothing else.
    struct Record
    {
        int32_t index;
        std::vector<float> data;
        // Goes into the upper half of the record's key; a value that is not an array counts as one
        // element.
        uint32_t elements = 1;
    };
    // Writes a key and the raw floats for each record, then the three closing words. One record of
    // four floats takes 4 + 16 + 12 = 32 bytes, and no records at all give just the 12 closing
    // bytes. Integer uniforms are handed over as floats too, so _Count is written as 2.0f.
    static std::vector<uint8_t> ValueBuffer(const std::vector<Record>& records)
    {
        std::vector<uint8_t> bytes;
        auto put = [&bytes](const void* data, size_t size)
        {
            const auto* from = static_cast<const uint8_t*>(data);
            bytes.insert(bytes.end(), from, from + size);
        };
        for (const Record& record : records)
        {
            // The index sits in the low 16 bits and the element count above it: index 2 with one
            // element gives 0x00010002.
            const uint32_t key = (record.elements << 16) | uint32_t(record.index);
            put(&key, 4);
            put(record.data.data(), record.data.size() * 4);
        }
        // 0xFFFF stands where a key would, so it ends the list of plain values. A program with
        // uniform blocks needs one more list, with its own end word, for each block, which is why
        // the block tests build their streams by hand.
        const uint32_t listEnd = 0xFFFF, noTextures = 0, streamEnd = 0xFFFFFFFF;
        put(&listEnd, 4);
        put(&noTextures, 4);
        put(&streamEnd, 4);
        return bytes;
    }
    // The linked program goes into slot 1, the vertex stage, and stands for its other stages as
    // well; the remaining slots are null. Callers often pass a temporary stream that is gone
    // before Draw runs, so the values have to be taken in during this call.
    void SetShaders(const std::vector<uint8_t>& values)
    {
        GpuProgram* programs[6] = {nullptr, program.get()};
        const GpuProgramParameters* blocks[6] = {nullptr, &parameters};
        const uint8_t* buffers[6] = {nullptr, values.data()};
        device->SetShadersThreadable(programs, blocks, buffers);
    }

    // A triangle covering the screen: positions (x, y, z, w) in stream 0.
    void MakeTriangle()
    {
        // The long edge from (3, -1) to (-1, 3) passes exactly through (1, 1), so under an
        // identity transform this single triangle covers the whole square from -1 to 1.
        const float vertices[] = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};
        const uint16_t indices[] = {0, 2, 1}; // clockwise: the engine's front faces
        vertexBuffer = device->CreateVertexBuffer();
        device->UpdateBuffer(vertexBuffer, 0, 0, sizeof(vertices), vertices, 0);
        indexBuffer = device->CreateIndexBuffer();
        device->UpdateBuffer(indexBuffer, 0, 0, sizeof(indices), indices, 0);
        VertexChannelsLayout layout{};
        // Stream 0, offset 0, four floats: 16 bytes a vertex, which the stride of 16 in Draw has
        // to match.
        layout.channels[kShaderChannelVertex] = VertexChannelInfo{0, 0, kChannelFormatFloat, 4};
        declaration = device->GetVertexDeclaration(layout);
    }
    // Needs MakeTriangle and a built program first. The channels come from the program member even
    // when a test has bound another program, so the bound one must use the same vertex inputs. The
    // default range draws the three indices that MakeTriangle stored.
    void Draw(std::vector<DrawBuffersRange> ranges = {DrawBuffersRange{kPrimitiveTriangles, 0, 3, 0, 0, 3, 0}})
    {
        const VertexStreamSource stream{vertexBuffer, 16};
        device->DrawBuffers(indexBuffer, &stream, 1, ranges.data(), int32_t(ranges.size()), declaration,
                            program->GetChannels());
    }
    std::array<uint8_t, 4> CenterPixel()
    {
        std::vector<uint8_t> pixels(kDrawScreen * kDrawScreen * 4);
        // EXPECT rather than ASSERT, since gtest's fatal checks return without a value and do not
        // compile in a function that has to return one.
        EXPECT_TRUE(device->CaptureScreenshot(0, 0, kDrawScreen, kDrawScreen, pixels.data()));
        // Pixel (8, 8) of the 16 x 16 screen at four bytes a pixel: (8 * 16 + 8) * 4 = 544.
        const size_t at = (size_t(kDrawScreen / 2) * kDrawScreen + kDrawScreen / 2) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    }

    ConsoleCapture console;
    GpuProgramParameters parameters;
    std::unique_ptr<GlslGpuProgramGLES> program;
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    VertexDeclaration* declaration = nullptr;
};

const std::vector<float> kWhite = {1, 1, 1, 1};
} // namespace

TEST_F(DrawPathGLESTest, ReflectionFillsTheBuiltinSlotsAndTheValueList)
{
    BuildProgram();
    // "hlslcc_mtx" + digit + name + "[0]" as four vec4: the non-array MVP matrix
    // sent as column vectors.
    const GpuBuiltinMatrixSlot& mvp = parameters.GetBuiltinMatrix(0);
    EXPECT_GE(mvp.location, 0);
    EXPECT_EQ(mvp.columnArray, 1);
    EXPECT_EQ(mvp.columnCount, 4);
    const GpuBuiltinMatrixSlot& modelView = parameters.GetBuiltinMatrix(1);
    EXPECT_GE(modelView.location, 0);
    // This one is declared as a mat4, so it goes out through glUniformMatrix4fv and not as four
    // column vectors.
    EXPECT_EQ(modelView.columnArray, 0);
    // 0 is a valid uniform location, so a negative one marks a matrix that the program does not
    // use.
    EXPECT_LT(parameters.GetBuiltinMatrix(2).location, 0);

    struct Expected
    {
        const char* name;
        int32_t baseType;
        uint8_t rows;
        uint8_t flags;
    };
    // The float uniforms have base type 0 and the integer has 1. _Custom is told from _Tint by the
    // matrix flag alone, as both have four rows.
    for (const Expected& expected :
         {Expected{"_Tint", 0, 4, 0}, Expected{"_Count", 1, 1, 0}, Expected{"_Custom", 0, 4, kGpuParamMatrix}})
    {
        SCOPED_TRACE(expected.name);
        const GpuValueParameter* found = nullptr;
        for (const GpuValueParameter& value : parameters.GetValues().values)
            if (value.name == FastPropertyName::GetID(expected.name).index)
                found = &value;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->baseType, expected.baseType);
        EXPECT_EQ(found->rowCount, expected.rows);
        EXPECT_EQ(found->flags, expected.flags);
        // 0 marks a uniform that is not an array; _Arr[8] in a later test reports 8.
        EXPECT_EQ(found->arraySize, 0);
    }
}

TEST_F(DrawPathGLESTest, PlainUniformsSkipUnchangedValuesButNeverMatrices)
{
    BuildProgram();
    const int32_t tint = ValueIndex("_Tint");
    const int32_t count = ValueIndex("_Count");
    const int32_t custom = ValueIndex("_Custom");
    ASSERT_GE(tint, 0);
    std::vector<float> identity(16, 0.0f);
    identity[0] = identity[5] = identity[10] = identity[15] = 1.0f;
    const auto values = ValueBuffer({{tint, kWhite}, {count, {-2.7f}}, {custom, identity}});

    // The same stream goes in twice. The tint and the count are unchanged the second time and are
    // not sent again, while the matrix is sent both times.
    SetShaders(values);
    SetShaders(values);
    // The MVP uses glUniform4fv as well, but it is sent with a draw and nothing is drawn here, so
    // this single call is _Tint.
    EXPECT_EQ(gCounts.uniform4fv, 1);
    EXPECT_EQ(gCounts.uniformMatrix4fv, 2);
    EXPECT_EQ(gCounts.uniform1iv, 1);
    EXPECT_EQ(gCounts.lastInts, std::vector<GLint>{-2}); // truncated toward zero
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DrawPathGLESTest, DrawsTheTriangleWithTheProgramsValues)
{
    BuildProgram();
    MakeTriangle();
    // _Custom gets no value and needs none: the vertices have w = 1, so kProgram multiplies that
    // matrix by zero and the position depends on the MVP alone.
    SetShaders(ValueBuffer({{ValueIndex("_Tint"), {0.25f, 0.5f, 0.0f, 0.5f}}, {ValueIndex("_Count"), {2.0f}}}));
    device->SetProjectionMatrix(Matrix4x4f());
    device->SetViewMatrix(Matrix4x4f());
    Draw();
    const auto pixel = CenterPixel();
    // The colour is the tint times the count: 0.25 * 2 = 0.5, which is 127.5 of 255, and 0.5 * 2 =
    // 1 for green and alpha. The tolerance of 1 leaves the rounding of the half to the rasteriser.
    const std::array<int, 4> expected = {128, 255, 0, 255};
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(std::abs(int(pixel[size_t(i)]) - expected[size_t(i)]), 1) << "channel " << i;
    EXPECT_EQ(device->GetFrameStats().draws.drawCalls, 1);
    EXPECT_EQ(device->GetFrameStats().draws.triangles, 1);
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DrawPathGLESTest, BuiltinMatricesGoOutOnlyWhenTheirInputsChanged)
{
    BuildProgram();
    MakeTriangle();
    SetShaders(ValueBuffer({}));
    Draw();
    EXPECT_EQ(gCounts.uniform4fv, 1);       // MVP, as column vectors
    EXPECT_EQ(gCounts.uniformMatrix4fv, 1); // model-view

    // Neither the matrices nor the program change before the next draw, so it must not send a
    // matrix by either route.
    gCounts = CallCounts();
    Draw();
    EXPECT_EQ(gCounts.uniform4fv + gCounts.uniformMatrix4fv, 0);

    // A new projection changes the MVP but leaves the model-view matrix as it was, so just the
    // column-vector upload is repeated.
    Matrix4x4f projection;
    projection.SetOrtho(-2, 2, -2, 2, -1, 1);
    device->SetProjectionMatrix(projection);
    Draw();
    EXPECT_EQ(gCounts.uniform4fv, 1);
    EXPECT_EQ(gCounts.uniformMatrix4fv, 0);

    // A second program receives the matrices it has not seen, once.
    GpuProgramParameters otherParameters;
    std::unique_ptr<GlslGpuProgramGLES> other(device->CreateGlslProgram(kProgram, otherParameters));
    gCounts = CallCounts();
    // Four draws alternate between the two programs. GL keeps uniforms per program, so other takes
    // both matrices on its first draw, while program still holds the current ones and takes none.
    // A record kept per device instead of per program would either send again at each switch or
    // leave other without its matrices.
    for (int round = 0; round < 2; ++round)
        for (auto* pass : {other.get(), program.get()})
        {
            GpuProgram* programs[6] = {nullptr, pass};
            const GpuProgramParameters* blocks[6] = {nullptr, pass == other.get() ? &otherParameters : &parameters};
            const auto values = ValueBuffer({});
            const uint8_t* buffers[6] = {nullptr, values.data()};
            device->SetShadersThreadable(programs, blocks, buffers);
            Draw();
        }
    EXPECT_EQ(gCounts.uniform4fv, 1);
    EXPECT_EQ(gCounts.uniformMatrix4fv, 1);
    // Unbinds while other and its parameter block, both locals of this test, still exist.
    device->SetShadersThreadable(nullptr, nullptr, nullptr);
}

TEST_F(DrawPathGLESTest, WithoutBaseVertexDrawsAttributesFollowTheBaseVertex)
{
    BuildProgram();
    MakeTriangle();
    SetShaders(ValueBuffer({}));
    // With the capability off, a base vertex can no longer be passed along with the draw and has
    // to be reached by moving the attribute pointers.
    MutableCaps().hasBaseVertex = false;
    const DrawBuffersRange range{kPrimitiveTriangles, 0, 3, 0, 0, 3, 0};
    std::vector<DrawBuffersRange> ranges(4, range);
    // The base vertices now run 0, 100, 100, 0. The pointer is set for the first draw and at the
    // two changes, which makes 3 calls for 4 draws; the program has a single attribute, so one
    // call is one setup.
    ranges[1].baseVertex = ranges[2].baseVertex = 100;
    gCounts = CallCounts();
    Draw(ranges);
    EXPECT_EQ(gCounts.vertexAttribPointer, 3);
    EXPECT_EQ(device->GetFrameStats().draws.drawCalls, 4);
    // Four GL draws still count as one batch, because they came from one DrawBuffers call.
    EXPECT_EQ(device->GetFrameStats().draws.batches, 1);
}

TEST_F(DrawPathGLESTest, AttributeSetupWarnsAndSkipsInputsItCannotPlace)
{
    BuildProgram();
    MakeTriangle();
    struct Case
    {
        int32_t input;
        int32_t maxAttributes;
        const char* warning;
    };
    // Input 3 is below its limit of 11 and is still refused, with the texture coordinate warning.
    // Input 11 is past its limit of 8 and gets the other message.
    for (const Case& c : {Case{3, 11, "Warning: unspecified texcoord bound\n"},
                          Case{11, 8, "Warning: Exceeds maximum vertex attributes.\n"}})
    {
        SCOPED_TRACE(c.input);
        MutableCaps().maxVertexAttributes = c.maxAttributes;
        ChannelAssigns channels;
        BindChannel(channels, kShaderChannelVertex, c.input);
        console.Clear();
        gCounts = CallCounts();
        const VertexStreamSource stream{vertexBuffer, 16};
        // Called directly instead of through Draw, so that the hand-made channel assignment is
        // used and not the one belonging to program.
        SetupVertexAttributes(device->GL(), *device, channels, static_cast<VertexDeclarationGLES&>(*declaration),
                              &stream, 0, 1, 0);
        EXPECT_EQ(console.Text(), c.warning);
        // The position is the only channel bound, so a single pointer call would mean that the
        // refused input was set up after its warning.
        EXPECT_EQ(gCounts.vertexAttribPointer, 0);
    }
}

TEST_F(DrawPathGLESTest, BufferWritesMapOrGoThroughTheShadowCopy)
{
    GfxBuffer* buffer = device->CreateVertexBuffer();
    // Null data gives the buffer 8192 bytes of storage without filling them; usage 0 makes it
    // static.
    device->UpdateBuffer(buffer, 0, 0, 8192, nullptr, 0);
    EXPECT_EQ(device->BeginBufferWrite(buffer, 0, 64), nullptr); // static buffers refuse

    // Dynamic: two writes of one frame map two ranges of the same storage.
    device->UpdateBuffer(buffer, 1, 0, 8192, nullptr, 0);
    DrawBufferStateGLES* gles = DrawBufferStateOf(buffer);
    EXPECT_EQ(gles->dataKind, 1);
    const DataBufferGLES* storage = gles->data;
    // The two ranges lie in different halves of the 8192 bytes. The storage pointer must be the
    // same after each write, which shows that neither write swapped the buffer for a new one.
    for (size_t offset : {size_t(0), size_t(4096)})
    {
        void* pointer = device->BeginBufferWrite(buffer, offset, 64);
        ASSERT_NE(pointer, nullptr);
        std::memset(pointer, 7, 64);
        device->EndBufferWrite(buffer, 64);
        EXPECT_EQ(gles->data, storage);
    }

    // Without mappable ranges exactly the written bytes are uploaded.
    MutableCaps().hasMapBufferRange = false;
    gCounts = CallCounts();
    // BeginBufferWrite still hands out memory to write to when ranges cannot be mapped, and
    // EndBufferWrite then uploads it. The record must be 32 bytes at offset 64, not the 8192 of
    // the whole buffer.
    void* pointer = device->BeginBufferWrite(buffer, 64, 32);
    ASSERT_NE(pointer, nullptr);
    std::memset(pointer, 1, 32);
    device->EndBufferWrite(buffer, 32);
    ASSERT_EQ(gCounts.bufferSubData.size(), 1u);
    EXPECT_EQ(gCounts.bufferSubData[0], std::make_pair(GLintptr(64), GLsizeiptr(32)));
    device->DeleteBuffer(buffer);
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
}

// Each kind of buffer maps an engine usage to the pool's kind of GL buffer by
// its own table, and a change of usage swaps the storage for one of the new kind.
TEST_F(DrawPathGLESTest, EachBufferKindTakesThePoolKindOfItsUsage)
{
    struct Case
    {
        int32_t usage;
        int32_t indexKind;
        int32_t vertexKind;
    };
    // Read as usage, index kind, vertex kind. Usage 3 keeps a kind of its own for vertices but
    // shares kind 5 with usage 1 for indices. The values 7 and -1, outside the range 0 to 3, end
    // up with the kinds of usage 1.
    const Case cases[] = {{0, 4, 0}, {1, 5, 1}, {2, 6, 2}, {3, 5, 3}, {7, 5, 1}, {-1, 5, 1}};
    GfxBuffer* indices = device->CreateIndexBuffer();
    GfxBuffer* vertices = device->CreateVertexBuffer();
    EXPECT_EQ(indices->GetKind(), kGfxBufferKindIndex);
    EXPECT_EQ(vertices->GetKind(), kGfxBufferKindVertex);
    // A buffer that has never been updated already reports the kinds of usage 0.
    EXPECT_EQ(DrawBufferStateOf(indices)->dataKind, 4); // before any update
    EXPECT_EQ(DrawBufferStateOf(vertices)->dataKind, 0);
    // The same two buffers go through all the cases, so each update changes the usage of a buffer
    // already in use. Going from usage 2 to 3, for example, moves the index buffer from kind 6 to
    // kind 5.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.usage);
        for (GfxBuffer* buffer : {indices, vertices})
        {
            const int32_t expected = buffer == indices ? c.indexKind : c.vertexKind;
            device->UpdateBuffer(buffer, c.usage, 0, 256, nullptr, 0);
            const DrawBufferStateGLES* state = DrawBufferStateOf(buffer);
            EXPECT_EQ(state->usage, c.usage);
            EXPECT_EQ(state->dataKind, expected);
            ASSERT_NE(state->data, nullptr);
            // The kind noted in the buffer's state and the kind of the pool buffer it holds must
            // agree, or storage would go back to the pool under the wrong kind.
            EXPECT_EQ(state->data->GetUsage(), expected);
        }
    }
    device->DeleteBuffer(indices);
    device->DeleteBuffer(vertices);
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DrawPathGLESTest, DynamicGeometryComesFromTheMeshesLayersBuffers)
{
    // Installed before the device is asked for its dynamic VBO; the cast below confirms that the
    // object came from this factory.
    SetDynamicVBOFactory(&CreateGenericDynamicVBO);
    auto* dynamic = dynamic_cast<GenericDynamicVBO*>(&device->GetDynamicVBO());
    ASSERT_NE(dynamic, nullptr);

    BuildProgram();
    SetShaders(ValueBuffer({{ValueIndex("_Tint"), {0.0f, 0.0f, 1.0f, 1.0f}}, {ValueIndex("_Count"), {1.0f}}}));
    device->SetProjectionMatrix(Matrix4x4f());
    device->SetViewMatrix(Matrix4x4f());
    DynamicVBO::BeginFrame();
    DynamicVBOChunkHandle chunk;
    // Stride 16 with three vertices and three indices: room for the 48 bytes of positions and 6
    // bytes of indices copied in below. The copies have to come before ReleaseChunk, and the draw
    // after it.
    ASSERT_TRUE(dynamic->GetChunk(16, 3, 3, kPrimitiveTriangles, &chunk));
    const float triangle[] = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};
    const uint16_t order[] = {0, 2, 1};
    std::memcpy(chunk.vertices, triangle, sizeof(triangle));
    std::memcpy(chunk.indices, order, sizeof(order));
    dynamic->ReleaseChunk(chunk, 3, 3);
    VertexChannelsLayout layout{};
    layout.channels[kShaderChannelVertex] = VertexChannelInfo{0, 0, kChannelFormatFloat, 4};
    dynamic->DrawChunk(chunk, program->GetChannels(), 1, device->GetVertexDeclaration(layout));
    EXPECT_EQ(device->GetFrameStats().draws.drawCalls, 1);
    const auto pixel = CenterPixel();
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
}

namespace
{
// Values in uniform blocks: the MVP (four column vectors) and an offset in one
// block, the colour in another.
const char* const kBlockProgram = R"(
#ifdef VERTEX
#version 300 es
in vec4 _glesVertex;
layout(std140) uniform PerDraw { vec4 hlslcc_mtx4glstate_matrix_mvp[4]; vec4 _Offset; };
void main()
{
    gl_Position = hlslcc_mtx4glstate_matrix_mvp[0] * _glesVertex.x + hlslcc_mtx4glstate_matrix_mvp[1] * _glesVertex.y +
                  hlslcc_mtx4glstate_matrix_mvp[2] * _glesVertex.z + hlslcc_mtx4glstate_matrix_mvp[3] * _glesVertex.w +
                  _Offset;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
layout(std140) uniform PerMaterial { vec4 _Tint; float _Scale; };
out vec4 color;
void main() { color = _Tint * _Scale; }
#endif
)";

// Arrays, samplers in reflection order, and a shadow sampler's prefix.
const char* const kSamplerProgram = R"(
#ifdef VERTEX
#version 300 es
in vec4 _glesVertex;
uniform vec4 _Arr[8];
void main() { gl_Position = _glesVertex + _Arr[int(_glesVertex.w)]; }
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform sampler2D _A;
uniform sampler2D _B;
uniform highp sampler2DShadow hlslcc_zcmp_Shadow;
out vec4 color;
void main()
{
    color = texture(_A, vec2(0.5)) + texture(_B, vec2(0.5)) + vec4(texture(hlslcc_zcmp_Shadow, vec3(0.5)));
}
#endif
)";

// Takes the list as an argument, so it serves plain values and the values of a block alike. The
// result points into the list and is valid only as long as the list is; a missing name gives null.
const GpuValueParameter* FindValue(const GpuValueList& list, const char* name)
{
    for (const GpuValueParameter& value : list.values)
        if (value.name == FastPropertyName::GetID(name).index)
            return &value;
    return nullptr;
}
} // namespace

TEST_F(DrawPathGLESTest, BlockValuesAndTheBlockMatrixReachTheDraw)
{
    program.reset(device->CreateGlslProgram(kBlockProgram, parameters));
    ASSERT_TRUE(program && program->IsSupported());
    ASSERT_EQ(parameters.GetConstantBuffers().size(), 2u);
    const GpuBuiltinMatrixSlot& mvp = parameters.GetBuiltinMatrix(0);
    EXPECT_EQ(mvp.location, 0); // the byte offset inside its block
    // The offset 0 checked above would also be a valid uniform location, so it is this key that
    // shows the matrix to live in a block.
    EXPECT_NE(mvp.constantBufferKey, -1);
    EXPECT_EQ(mvp.columnArray, 1);

    // The stream: no plain values, then each block's list.
    std::vector<uint8_t> stream;
    auto put = [&stream](const void* data, size_t size)
    {
        const auto* from = static_cast<const uint8_t*>(data);
        stream.insert(stream.end(), from, from + size);
    };
    auto record = [&](const GpuValueParameter* value, const std::vector<float>& data)
    {
        // A fatal check inside the lambda leaves just the lambda, so a value that was not found
        // adds no bytes to the stream.
        ASSERT_NE(value, nullptr);
        const uint32_t key = (1u << 16) | uint32_t(value->index);
        put(&key, 4);
        put(data.data(), data.size() * 4);
    };
    const uint32_t listEnd = 0xFFFF, noTextures = 0, streamEnd = 0xFFFFFFFF;
    put(&listEnd, 4);
    // The lists must follow the order of the constant buffers in the parameter block. A block
    // without records still needs its end word: here PerDraw contributes nothing else, and the
    // stream holds three list ends, one for the plain values and two for the blocks.
    for (const GpuConstantBuffer& buffer : parameters.GetConstantBuffers())
    {
        if (buffer.name == FastPropertyName::GetID("PerMaterial").index)
        {
            record(FindValue(buffer.values, "_Tint"), {0.5f, 0.25f, 0.0f, 0.5f});
            record(FindValue(buffer.values, "_Scale"), {2.0f});
        }
        put(&listEnd, 4);
    }
    put(&noTextures, 4);
    put(&streamEnd, 4);

    MakeTriangle();
    SetShaders(stream);
    device->SetProjectionMatrix(Matrix4x4f());
    device->SetViewMatrix(Matrix4x4f());
    Draw();
    const auto pixel = CenterPixel();
    // The tint times the scale of 2: red 0.5 and alpha 0.5 become 1, and green 0.25 becomes 0.5,
    // close to 128.
    const std::array<int, 4> expected = {255, 128, 0, 255};
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(std::abs(int(pixel[size_t(i)]) - expected[size_t(i)]), 1) << "channel " << i;
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DrawPathGLESTest, ReflectionNamesArraysAndHandsSamplersUnitsInOrder)
{
    program.reset(device->CreateGlslProgram(kSamplerProgram, parameters));
    ASSERT_TRUE(program && program->IsSupported());
    const GpuValueParameter* array = FindValue(parameters.GetValues(), "_Arr");
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->arraySize, 8);
    EXPECT_EQ(array->rowCount, 4);

    const std::vector<GpuTextureParameter>& textures = parameters.GetTextures();
    ASSERT_EQ(textures.size(), 3u);
    GLApiTable& gl = device->GL();
    // A sampler's place in the list, its index field and the unit stored in the GL program must be
    // the same number. If they drifted apart, a texture bound for one sampler would be read by
    // another.
    for (size_t i = 0; i < textures.size(); ++i)
    {
        const char* name = FastPropertyName(textures[i].name).GetName();
        SCOPED_TRACE(name);
        EXPECT_EQ(textures[i].index, int32_t(i));
        EXPECT_EQ(textures[i].dimension, 2);
        // The shadow sampler is known without its prefix; GL still has the full name.
        const std::string glName = std::string(name) == "_Shadow" ? "hlslcc_zcmp_Shadow" : name;
        GLint unit = -1;
        // The integer value of a sampler uniform is the texture unit it reads, so asking GL shows
        // what the linked program really uses.
        gl.glGetUniformiv(program->GetProgramName(), gl.glGetUniformLocation(program->GetProgramName(), glName.c_str()),
                          &unit);
        EXPECT_EQ(unit, GLint(i));
    }
    // The expected names are wrapped in std::string so that the texts are compared and not two
    // pointers. A name that is not built in gives null, which has to be tested before a string is
    // made from it.
    EXPECT_EQ(LookupBuiltinUniformName("gl_ModelViewMatrixTranspose"),
              std::string("glstate_matrix_transpose_modelview0"));
    EXPECT_EQ(LookupBuiltinUniformName("gl_ModelViewMatrix"), std::string("glstate_matrix_modelview0"));
    EXPECT_EQ(LookupBuiltinUniformName("_Plain"), nullptr);
}

// Red from the texture on unit 0, green from the one on unit 1.
const char* const kTwoUnitProgram = R"(
#ifdef VERTEX
#version 300 es
in vec4 _glesVertex;
void main() { gl_Position = _glesVertex; }
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform sampler2D _Red;
uniform sampler2D _Green;
out vec4 color;
void main() { color = vec4(texture(_Red, vec2(0.5)).r, texture(_Green, vec2(0.5)).g, 0.0, 1.0); }
#endif
)";

// Making a render texture's storage binds it on unit 0; the bindings the device
// records must follow, or the next draw samples the render texture there, or a
// texture asked for on another unit lands on unit 0.
TEST_F(DrawPathGLESTest, TexturesBoundAfterARenderTextureIsMadeAreTheOnesSampled)
{
    program.reset(device->CreateGlslProgram(kTwoUnitProgram, parameters));
    ASSERT_TRUE(program && program->IsSupported()) << console.Text();
    MakeTriangle();
    // halfGreen differs from green in brightness alone: whether unit 1 was really rebound shows as
    // 128 against 255 in the green channel.
    const TextureID red{900}, green{901}, halfGreen{902};
    for (const auto& [id, texel] : {std::pair{red, std::array<uint8_t, 4>{255, 0, 0, 255}},
                                    std::pair{green, std::array<uint8_t, 4>{0, 255, 0, 255}},
                                    std::pair{halfGreen, std::array<uint8_t, 4>{0, 128, 0, 255}}})
    {
        device->UploadTexture2D(id, 2, texel.data(), texel.size(), 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
        device->SetTextureParams(id, 2, 0, 1, 0, false, 0, 0.0f, 0);
    }

    const TextureBinding redOn0{0, 0, red}, halfGreenOn1{1, 1, halfGreen};
    struct Case
    {
        const char* name;
        std::vector<TextureBinding> after;
    };
    // Counts upwards so that each case makes its surface under a fresh id, clear of the 900 to 902
    // used above.
    uint32_t lastTexture = 950;
    // Both orders are tried because the first bind after the surface is made meets whatever unit
    // and texture GL was left with; starting on unit 1 and starting on unit 0 put different parts
    // of the record to the test.
    for (const Case& c : {Case{"unit 0 first", {redOn0, halfGreenOn1}}, Case{"unit 1 first", {halfGreenOn1, redOn0}}})
    {
        SCOPED_TRACE(c.name);
        SetShaders(ValueBuffer({}));
        // Sets a known starting point for the case, with both channels at 255, so the record
        // already names red on unit 0 before the surface is made.
        const TextureBinding before[2] = {redOn0, {1, 1, green}};
        device->SetTextures(2, 2, before);
        Draw();
        std::array<uint8_t, 4> pixel = CenterPixel();
        EXPECT_EQ(pixel[0], 255);
        EXPECT_EQ(pixel[1], 255);

        RenderSurfaceBase* surface = device->AllocRenderSurface(true);
        surface->textureID = TextureID{++lastTexture};
        surface->width = surface->height = 8;
        surface->depth = 1;
        surface->dimension = 2;
        surface->isColor = 1;
        ASSERT_TRUE(device->CreateColorSurfacePlatform(surface, 0));

        // redOn0 repeats a binding made before the surface. A device still trusting its old record
        // would skip it as unchanged, and the draw would sample the render texture instead of red.
        for (const TextureBinding& binding : c.after)
            device->SetTextures(2, 1, &binding);
        Draw();
        pixel = CenterPixel();
        EXPECT_EQ(pixel[0], 255);
        EXPECT_LE(std::abs(int(pixel[1]) - 128), 1);
        device->DestroyRenderSurface(surface);
    }
    for (TextureID id : {red, green, halfGreen})
        device->DeleteTexture(id);
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DrawPathGLESTest, DrawsWithoutIndexStorageOrWithoutAGLProgramAreDropped)
{
    BuildProgram();
    MakeTriangle();
    SetShaders(ValueBuffer({}));
    GfxBuffer* empty = device->CreateIndexBuffer();
    const VertexStreamSource stream{vertexBuffer, 16};
    const DrawBuffersRange range{kPrimitiveTriangles, 0, 3, 0, 0, 3, 0};
    // The first draw has an index buffer that was never given any data, the second a valid one but
    // no vertex declaration. Both must be dropped without a GL error.
    device->DrawBuffers(empty, &stream, 1, &range, 1, declaration, program->GetChannels());
    device->DrawBuffers(indexBuffer, &stream, 1, &range, 1, nullptr, program->GetChannels());

    // An empty text: a supported program without a GL program.
    GpuProgramParameters emptyParameters;
    std::unique_ptr<GlslGpuProgramGLES> nothing(device->CreateGlslProgram("", emptyParameters));
    EXPECT_TRUE(nothing->IsSupported());
    EXPECT_EQ(nothing->GetProgramName(), 0u);
    GpuProgram* programs[6] = {nullptr, nothing.get()};
    const GpuProgramParameters* blocks[6] = {nullptr, &emptyParameters};
    device->SetShadersThreadable(programs, blocks, nullptr);
    // The buffers, the declaration and the channels are good this time; what is lacking is a GL
    // program behind the bound one.
    Draw();

    // Covers the three draws above: a dropped draw must not be counted either.
    EXPECT_EQ(device->GetFrameStats().draws.drawCalls, 0);
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
    // The bound program and its block are locals here, so the device has to let go of them before
    // they are destroyed.
    device->SetShadersThreadable(nullptr, nullptr, nullptr);
    device->DeleteBuffer(empty);
}

// A destroyed program is no longer the current one: later draws and sheets
// have nothing to reach, and another program's destruction keeps the binding.
TEST_F(DrawPathGLESTest, DestroyingTheCurrentProgramUnbindsIt)
{
    constexpr int32_t kVertexStage = 1;
    BuildProgram();
    MakeTriangle();
    SetShaders(ValueBuffer({}));
    GpuProgramParameters otherParameters;
    // Makes and destroys another program while program is bound; the check below shows that this
    // leaves the binding alone.
    device->DestroyGpuProgram(device->CreateGlslProgram("", otherParameters));
    EXPECT_TRUE(device->IsShaderActive(kVertexStage));

    // The device takes over the destruction, so release() gives up ownership and the smart pointer
    // does not delete the program a second time.
    device->DestroyGpuProgram(program.release());
    EXPECT_FALSE(device->IsShaderActive(kVertexStage));
    ShaderPropertySheet sheet{kMemShader};
    sheet.SetVector(FastPropertyName::GetID("_Tint"), Vector4f{1, 1, 1, 1}, 0);
    // With no current program the tint has nowhere to go, and the call must pass without a GL
    // error.
    device->SetShaderPropertiesCopied(sheet);
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
}

// The stages a linked program answers as active: vertex and fragment always,
// a further stage only when the program's text has it.
TEST_F(DrawPathGLESTest, TheCurrentProgramsLinkedStagesAreTheActiveOnes)
{
    const char* const geometryProgram = R"(
#ifdef VERTEX
#version 320 es
in vec4 _glesVertex;
void main() { gl_Position = _glesVertex; }
#endif
#ifdef GEOMETRY
#version 320 es
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
void main()
{
    for (int i = 0; i < 3; ++i)
    {
        gl_Position = gl_in[i].gl_Position;
        EmitVertex();
    }
    EndPrimitive();
}
#endif
#ifdef FRAGMENT
#version 320 es
precision mediump float;
out vec4 color;
void main() { color = vec4(1.0); }
#endif
)";
    const struct
    {
        const char* name;
        const char* source;
        // Indexed by stage number. Stages 1 and 2 are active for both programs, 3 only with the
        // geometry text, and 0, 4 and 5 for neither.
        std::array<bool, 6> active;
    } cases[] = {
        {"vertex and fragment", kProgram, {false, true, true, false, false, false}},
        {"with a geometry stage", geometryProgram, {false, true, true, true, false, false}},
    };
    for (int32_t stage = 0; stage < 6; ++stage)
        EXPECT_FALSE(device->IsShaderActive(stage)) << "nothing bound, stage " << stage;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GpuProgramParameters own;
        std::unique_ptr<GlslGpuProgramGLES> linked(device->CreateGlslProgram(c.source, own));
        ASSERT_TRUE(linked && linked->IsSupported());
        const std::vector<uint8_t> values = ValueBuffer({});
        GpuProgram* programs[6] = {nullptr, linked.get()};
        const GpuProgramParameters* blocks[6] = {nullptr, &own};
        const uint8_t* buffers[6] = {nullptr, values.data()};
        device->SetShadersThreadable(programs, blocks, buffers);
        for (int32_t stage = 0; stage < 6; ++stage)
            EXPECT_EQ(device->IsShaderActive(stage), c.active[size_t(stage)]) << "stage " << stage;
        // Destroying the program through the device also unbinds it, so nothing bound still refers
        // to the block own, which ends with this iteration.
        device->DestroyGpuProgram(linked.release());
    }
}

TEST_F(DrawPathGLESTest, AChannelOnTheDefaultStreamIsFedOnlyWithAVertexCount)
{
    MakeTriangle();
    // Normals declared on the stream after the last one given: the default stream.
    VertexChannelsLayout layout{};
    layout.channels[kShaderChannelVertex] = VertexChannelInfo{0, 0, kChannelFormatFloat, 4};
    // Stream 1, while a single stream is passed below, so no buffer stands behind the normals.
    layout.channels[kShaderChannelNormal] = VertexChannelInfo{1, 0, kChannelFormatColor, 4};
    auto& withNormals = static_cast<VertexDeclarationGLES&>(*device->GetVertexDeclaration(layout));
    ChannelAssigns channels;
    BindChannel(channels, kShaderChannelVertex, 0);
    BindChannel(channels, kShaderChannelNormal, 2);
    const VertexStreamSource stream{vertexBuffer, 16};
    for (int32_t vertexCount : {0, 3})
    {
        SCOPED_TRACE(vertexCount);
        // Starts both rounds from the same GL state, so the second does not depend on attributes
        // set up in the first.
        device->GL().ResetState();
        gCounts = CallCounts();
        SetupVertexAttributes(device->GL(), *device, channels, withNormals, &stream, 0, 1, vertexCount);
        // The position accounts for one call in both rounds. The normals add the second one when
        // the vertex count is 3; with a count of 0 they are left out.
        EXPECT_EQ(gCounts.vertexAttribPointer, vertexCount == 0 ? 1 : 2);
    }
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DrawPathGLESTest, ProgramsThatCannotRunAreMarkedUnsupportedWithTheirReason)
{
    struct Case
    {
        const char* name;
        const char* source;
        int32_t textureUnits;
        const char* printed;
        bool keepsGLProgram;
    };
    // The broken text fails to compile and leaves no GL program. The second case compiles, but its
    // three samplers exceed the two units allowed, so it is refused while its GL program remains.
    // An unsupported program may therefore still have a GL name, and IsSupported is the test to
    // rely on.
    const Case cases[] = {
        {"broken", "#ifdef VERTEX\nvoid main() { undefinedCall(); }\n#endif\n", 16,
         "Note: Creation of internal variant of shader 'broken' failed.\n", false},
        {"three samplers on two units", kSamplerProgram, 2,
         "Warning: Shader 'three samplers on two units' exceeds the number of texture image units, marking as "
         "unsupported.\n",
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Written into the live device's limits for each case; 16 units keep the limit from
        // playing a part in the broken case.
        const_cast<GraphicsCaps&>(device->Caps()).maxTextureUnits = c.textureUnits;
        console.Clear();
        // Made as the engine makes its programs: the shader's name travels with the source.
        GpuProgramSource source;
        source.text = c.source;
        source.shaderName = c.name;
        CreateGpuProgramOutput output;
        std::unique_ptr<GpuProgram> built(device->CreateGpuProgram(kGpuProgramGLES3, source, output));
        // The parameter block comes back through output and belongs to the caller, so it is held
        // here to be freed with the case.
        std::unique_ptr<GpuProgramParameters> blockOfCase(output.parameters);
        ASSERT_NE(built, nullptr);
        EXPECT_FALSE(built->IsSupported());
        // Searches for the message instead of comparing the whole text, so that other output, such
        // as a compiler log, may surround it.
        EXPECT_NE(console.Text().find(c.printed), std::string::npos) << console.Text();
        EXPECT_EQ(static_cast<GlslGpuProgramGLES&>(*built).GetProgramName() != 0, c.keepsGLProgram);
    }
}

TEST_F(DrawPathGLESTest, ABlockMatrixOfThreeColumnsKeepsItsColumnsApart)
{
    const char* const source = R"(
#ifdef VERTEX
#version 300 es
in vec4 _glesVertex;
void main() { gl_Position = _glesVertex; }
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
layout(std140) uniform PerMaterial { mat3 _Rotation; };
out vec4 color;
void main() { color = vec4(_Rotation * vec3(0.0, 1.0, 0.0), 1.0); }
#endif
)";
    program.reset(device->CreateGlslProgram(source, parameters));
    ASSERT_TRUE(program && program->IsSupported());
    ASSERT_EQ(parameters.GetConstantBuffers().size(), 1u);
    const GpuValueParameter* rotation = FindValue(parameters.GetConstantBuffers()[0].values, "_Rotation");
    ASSERT_NE(rotation, nullptr);

    // Column 1 of the 4 x 4 value the engine hands over: (0.25, 0.5, 1).
    std::vector<float> matrix(16, 0.0f);
    // Multiplying by (0, 1, 0) in the shader picks out column 1. In std140 a mat3 column takes 16
    // bytes, so this column has to land at byte 16 of the block. With columns packed 12 bytes
    // apart the shader would read (0.5, 1, 0) instead of (0.25, 0.5, 1).
    matrix[4] = 0.25f;
    matrix[5] = 0.5f;
    matrix[6] = 1.0f;
    std::vector<uint8_t> stream;
    auto put = [&stream](const void* data, size_t size)
    {
        const auto* from = static_cast<const uint8_t*>(data);
        stream.insert(stream.end(), from, from + size);
    };
    const uint32_t listEnd = 0xFFFF, noTextures = 0, streamEnd = 0xFFFFFFFF;
    const uint32_t key = (1u << 16) | uint32_t(rotation->index);
    put(&listEnd, 4);
    put(&key, 4);
    // The record carries the full 4 x 4 value, 16 floats, although the shader declares a mat3; the
    // unused fourth row is dropped on the way into the block.
    put(matrix.data(), 64);
    put(&listEnd, 4);
    put(&noTextures, 4);
    put(&streamEnd, 4);

    MakeTriangle();
    SetShaders(stream);
    Draw();
    const auto pixel = CenterPixel();
    const std::array<int, 4> expected = {64, 128, 255, 255};
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(std::abs(int(pixel[size_t(i)]) - expected[size_t(i)]), 1) << "channel " << i;
}

TEST_F(DrawPathGLESTest, PropertiesOfASheetReachTheCurrentProgramSkippingWhatItLacks)
{
    BuildProgram();
    MakeTriangle();
    // Starts with a red tint and a count of 1, so a sheet that did not get through would show up
    // as red in the final pixel.
    SetShaders(ValueBuffer({{ValueIndex("_Tint"), {1.0f, 0.0f, 0.0f, 1.0f}}, {ValueIndex("_Count"), {1.0f}}}));
    device->SetProjectionMatrix(Matrix4x4f());
    device->SetViewMatrix(Matrix4x4f());

    // The sheet has the tint and the count but not the custom matrix.
    ShaderPropertySheet sheet{kMemShader};
    sheet.SetVector(FastPropertyName::GetID("_Tint"), Vector4f{0.0f, 0.5f, 0.0f, 1.0f}, 0);
    sheet.SetFloat(FastPropertyName::GetID("_Count"), 0, 2.0f);
    // Forgets the uploads made by SetShaders, so the checks below see those of the sheet alone.
    gCounts = CallCounts();
    device->SetShaderPropertiesCopied(sheet);
    // The program has _Custom but the sheet does not, so no matrix may be sent for it, not even a
    // default one.
    EXPECT_EQ(gCounts.uniformMatrix4fv, 0);
    EXPECT_EQ(gCounts.lastInts, std::vector<GLint>{2});
    Draw();
    const auto pixel = CenterPixel();
    EXPECT_EQ(pixel[0], 0);
    // The green of 0.5 times the count of 2 gives full brightness, so both values from the sheet
    // have to arrive.
    EXPECT_EQ(pixel[1], 255);
}

TEST_F(DrawPathGLESTest, ImmediateGeometryWithoutChannelsFeedsEachAttributeItsOwnChannel)
{
    // Each attribute shows in one output channel: colour in red, the first
    // texture coordinate in green, the normal in blue.
    const char* const source = R"(
#ifdef VERTEX
#version 300 es
in vec4 _glesVertex;
in vec4 _glesColor;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
out vec4 shown;
void main()
{
    gl_Position = vec4(_glesVertex.xyz, 1.0);
    shown = vec4(_glesColor.r, _glesMultiTexCoord0.x, _glesNormal.z, 1.0);
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
in vec4 shown;
out vec4 color;
void main() { color = shown; }
#endif
)";
    program.reset(device->CreateGlslProgram(source, parameters));
    ASSERT_TRUE(program && program->IsSupported());
    SetShaders(ValueBuffer({}));

    // Passing null channels leaves it to the device to match the program's inputs to the immediate
    // data.
    device->ImmediateBegin(kPrimitiveQuads, nullptr);
    device->ImmediateColor(0.5f, 0.0f, 0.0f, 1.0f);
    device->ImmediateTexCoord(0, 0.25f, 0.0f, 0.0f);
    // Differs from the first coordinate on purpose: if this set were fed to _glesMultiTexCoord0,
    // green would come out near 191 instead of 64.
    device->ImmediateTexCoord(1, 0.75f, 0.0f, 0.0f);
    device->ImmediateNormal(0.0f, 0.0f, 1.0f);
    // Colour, texture coordinates and normal are set once before the loop and apply to all four
    // corners. The corners run clockwise, the winding of the engine's front faces.
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const auto& corner : corners)
        device->ImmediateVertex(corner[0], corner[1], 0.0f);
    console.Clear();
    device->ImmediateEnd();
    EXPECT_EQ(console.Text(), "");
    const auto pixel = CenterPixel();
    const std::array<int, 3> expected = {128, 64, 255};
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(std::abs(int(pixel[size_t(i)]) - expected[size_t(i)]), 1) << "channel " << i;
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
}

// What an inspected frame records is what the rasteriser did: the pixels the
// draws are said to cover are the pixels they light, the scissor narrows them,
// and the screen read at the end is a copy.
TEST_F(DrawPathGLESTest, AnInspectedFrameCountsThePixelsItsDrawsLight)
{
    BuildProgram();
    MakeTriangle();
    SetShaders(ValueBuffer({{ValueIndex("_Tint"), kWhite}, {ValueIndex("_Count"), {1.0f}}}));
    Matrix4x4f halfSize;
    // Halves the triangle: its corner at (-1, -1) moves to (-0.5, -0.5), which is pixel 4 of 16,
    // and the other two end up outside the screen. What stays visible is the square from pixel 4
    // to 16 less the corner beyond the long edge.
    halfSize.SetOrtho(-2, 2, -2, 2, -1, 1);
    device->SetProjectionMatrix(halfSize);
    device->SetViewMatrix(Matrix4x4f());

    // The request has to come before BeginFrame, and the result may be read only after
    // PresentFrame and FrameEnds, once Done confirms it.
    FramePixels::InspectNextFrame();
    device->BeginFrame();
    const float black[4] = {0, 0, 0, 0};
    device->Clear(1 | 2 | 4, black, 1.0f, 0);
    Draw();
    std::vector<uint8_t> pixels(kDrawScreen * kDrawScreen * 4);
    // Taken between the two draws, so pixels shows the first draw without the scissored one. The
    // same read is the single copy that the frame is expected to report.
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, kDrawScreen, kDrawScreen, pixels.data()));
    device->SetScissorRect(RectInt{0, 0, kDrawScreen / 2, kDrawScreen});
    Draw();
    device->DisableScissor();
    // A program combining matrices of its own: the device's matrices say nothing
    // of what it covers.
    GpuProgramParameters ownParameters;
    std::unique_ptr<GlslGpuProgramGLES> own(device->CreateGlslProgram(kTwoOwnMatricesProgram, ownParameters));
    ASSERT_TRUE(own && own->IsSupported());
    GpuProgram* programs[6] = {nullptr, own.get()};
    const GpuProgramParameters* blocks[6] = {nullptr, &ownParameters};
    const std::vector<uint8_t> noValues = ValueBuffer({});
    const uint8_t* buffers[6] = {nullptr, noValues.data()};
    device->SetShadersThreadable(programs, blocks, buffers);
    const VertexStreamSource stream{vertexBuffer, 16};
    const DrawBuffersRange range{kPrimitiveTriangles, 0, 3, 0, 0, 3, 0};
    // Does not use Draw, which would pass the channels of program and not those of the program
    // bound here.
    device->DrawBuffers(indexBuffer, &stream, 1, &range, 1, declaration, own->GetChannels());
    device->PresentFrame();
    FramePixels::FrameEnds();

    ASSERT_TRUE(FramePixels::Done());
    const FramePixels& frame = FramePixels::Inspected();
    ASSERT_EQ(frame.passCount, 1);
    const FramePass& pass = frame.passes[0];
    EXPECT_STREQ(pass.target, "the screen");
    EXPECT_EQ(pass.Area(), uint64_t(kDrawScreen * kDrawScreen));
    EXPECT_EQ(pass.clearedColour, uint64_t(kDrawScreen * kDrawScreen));
    EXPECT_EQ(pass.clearedDepth, 0u) << "the screen here has no depth buffer";
    EXPECT_EQ(pass.drawCalls, 3);
    // The third draw is counted as a call, but its coverage is unknown, so drawn below holds the
    // first two draws alone.
    EXPECT_EQ(pass.uncountedDrawCalls, 1);
    EXPECT_EQ(pass.blended, 0u);
    // The draw is white over a clear to zero, so the red byte is enough to tell a lit pixel.
    int lit = 0;
    for (size_t at = 0; at < pixels.size(); at += 4)
        lit += pixels[at] != 0 ? 1 : 0;
    // The first draw covers 112 pixels of the screen (a square of 12 with a
    // corner of 32 cut away; the 4 pixels centred on the cut go to one side),
    // the scissored one the 4 columns of 12 left of the middle.
    EXPECT_NEAR(lit, 112, 4);
    // The areas are 12 * 12 - 8 * 8 / 2 = 112 for the first draw and 4 * 12 = 48 for the scissored
    // one. The cut starts at column 8, so it takes nothing from the scissored half. Overlapping
    // draws add up, hence 160.
    EXPECT_NEAR(double(pass.drawn), 112.0 + 48.0, 1.0);
    ASSERT_EQ(frame.copyCount, 1);
    EXPECT_STREQ(frame.copies[0].what, "read into memory");
    EXPECT_EQ(frame.copiedPixels, uint64_t(kDrawScreen * kDrawScreen));
}

// A program reading no matrix of the device's but one of its own (a clipping
// mask's) has its draw counted through that matrix as bound for the draw: the
// pixels said are the pixels lit, whatever the device's matrices say.
TEST_F(DrawPathGLESTest, AnInspectedFrameCountsTheDrawOfAProgramPlacingWithItsOwnMatrix)
{
    MakeTriangle();
    program.reset(device->CreateGlslProgram(kOneOwnMatrixProgram, parameters));
    ASSERT_TRUE(program && program->IsSupported());
    Matrix4x4f identity;
    identity.SetIdentity();
    // Under these matrices the triangle would cover all 256 pixels, so a count of 112 can come
    // only from _Place.
    device->SetProjectionMatrix(identity);
    device->SetViewMatrix(identity);
    Matrix4x4f halfSize;
    halfSize.SetOrtho(-2, 2, -2, 2, -1, 1);
    const std::vector<float> place(halfSize.m_Data, halfSize.m_Data + 16);
    SetShaders(ValueBuffer({{ValueIndex("_Place"), place}}));

    FramePixels::InspectNextFrame();
    device->BeginFrame();
    const float black[4] = {0, 0, 0, 0};
    device->Clear(1, black, 1.0f, 0);
    Draw();
    std::vector<uint8_t> pixels(kDrawScreen * kDrawScreen * 4);
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, kDrawScreen, kDrawScreen, pixels.data()));
    device->PresentFrame();
    FramePixels::FrameEnds();

    ASSERT_TRUE(FramePixels::Done());
    const FramePass& pass = FramePixels::Inspected().passes[0];
    EXPECT_EQ(pass.drawCalls, 1);
    // This is what separates a single matrix of the program's own from two: with one, the coverage
    // can be worked out and the draw is not set aside.
    EXPECT_EQ(pass.uncountedDrawCalls, 0);
    int lit = 0;
    for (size_t at = 0; at < pixels.size(); at += 4)
        lit += pixels[at] != 0 ? 1 : 0;
    // The matrix halves the screen-covering triangle: the square of 12 with a
    // corner cut away (the 4 pixels centred on the cut go to one side).
    EXPECT_NEAR(lit, 112, 4);
    EXPECT_NEAR(double(pass.drawn), 112.0, 1.0);
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
}

// A draw whose fragments are said to be opaque leaves off a blend that would
// write them as they are (the pixels stay the same, the blend's reads go) and
// keeps any other; blending is back for the draws after it.
TEST_F(DrawPathGLESTest, AnOpaqueSourceLeavesOffOnlyABlendThatKeepsIt)
{
    BuildProgram();
    MakeTriangle();
    const std::vector<float> halfRed = {0.5f, 0.0f, 0.0f, 1.0f};
    SetShaders(ValueBuffer({{ValueIndex("_Tint"), halfRed}, {ValueIndex("_Count"), {1.0f}}}));
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetProjectionMatrix(identity);
    device->SetViewMatrix(identity);
    constexpr uint8_t kZero = 0, kOne = 1, kSrcAlpha = 5, kOneMinusSrcAlpha = 10;
    struct Case
    {
        const char* name;
        uint8_t source, destination;
        bool blended;
        // The source is red 0.5 with alpha 1. Both "over" blends give 0.5, about 128; additive
        // gives 0.5 + 0.25 = 0.75, about 192; multiplied gives 0 + 0.25 * 1, about 64.
        int red; // over a clear of red 0.25
    };
    const Case cases[] = {
        {"source alpha over", kSrcAlpha, kOneMinusSrcAlpha, false, 128},
        {"premultiplied over", kOne, kOneMinusSrcAlpha, false, 128},
        {"additive", kOne, kOne, true, 192},
        {"multiplied", kZero, kSrcAlpha, true, 64},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DeviceBlendState state;
        state.srcBlend = state.srcBlendAlpha = c.source;
        state.dstBlend = state.dstBlendAlpha = c.destination;
        device->SetBlendState(device->CreateBlendState(state));
        FramePixels::InspectNextFrame();
        device->BeginFrame();
        const float quarterRed[4] = {0.25f, 0.0f, 0.0f, 1.0f};
        device->Clear(1, quarterRed, 1.0f, 0);
        // With a source alpha of 1, one minus source alpha is 0 and both "over" blends write the
        // source unchanged, so they can be left off. Additive keeps the destination and multiplied
        // discards the source, so dropping either would change the pixel.
        device->SetOpaqueSource(true);
        Draw();
        device->SetOpaqueSource(false);
        // Asked of GL itself, before any other draw: turning the opaque source off must restore
        // blending at once.
        EXPECT_EQ(glIsEnabled(GL_BLEND), GLboolean(GL_TRUE)) << "the blend state's blending is back";
        const auto pixel = CenterPixel();
        device->PresentFrame();
        FramePixels::FrameEnds();
        ASSERT_TRUE(FramePixels::Done());
        EXPECT_EQ(FramePixels::Inspected().passes[0].blended != 0, c.blended);
        EXPECT_LE(std::abs(int(pixel[0]) - c.red), 1);
    }
    // Goes back to the default blend state, so the last case's factors do not stay bound.
    device->SetBlendState(device->CreateBlendState(DeviceBlendState()));
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
}

// ---- Storage blocks and counters of a draw program ----
namespace
{
// The fragment colour comes from a storage block at binding 1 (binding 0 is a
// gap), and each fragment counts itself on a counter that has no block.
const char* const kStorageProgram = R"(
#ifdef VERTEX
#version 310 es
in vec4 _glesVertex;
void main() { gl_Position = _glesVertex; }
#endif
#ifdef FRAGMENT
#version 310 es
precision highp float;
layout(std430, binding = 1) readonly buffer _Colours { vec4 colour; };
layout(binding = 0, offset = 4) uniform atomic_uint _Hits_counter;
out vec4 color;
void main() { atomicCounterIncrement(_Hits_counter); color = colour; }
#endif
)";

// Raises the device to ES 3.1, the first level with storage blocks and atomic counters. That level
// still lets a driver offer none of them in fragment shaders, so SetUp asks for the limits and
// skips the test where they are too low.
class DrawPathStorageGLESTest : public DrawPathGLESTest
{
protected:
    DrawPathStorageGLESTest() : DrawPathGLESTest(kGfxLevelES31) {}
    void SetUp() override
    {
        DrawPathGLESTest::SetUp();
        // The GL queries below need a current context, so they must not run without a ready
        // device.
        if (!Ready())
            return;
        GLint storageBlocks = 0, counters = 0;
        glGetIntegerv(GL_MAX_FRAGMENT_SHADER_STORAGE_BLOCKS, &storageBlocks);
        glGetIntegerv(GL_MAX_FRAGMENT_ATOMIC_COUNTERS, &counters);
        if (!device->Compute().IsComputeCapable() || storageBlocks < 2 || counters < 1)
            ROVED_SKIP_WITHOUT(kRequiresGLES) << "no storage blocks or counters in fragment shaders here";
    }
};
} // namespace

// The stream names each buffer parameter by its place in the list, so the
// counter without a block (storage binding -1) is a record like the others and
// its buffer's counter is bound; a sheet without a buffer binds nothing.
TEST_F(DrawPathStorageGLESTest, StorageBlocksAndCountersOfTheSheetReachTheDraw)
{
    program.reset(device->CreateGlslProgram(kStorageProgram, parameters));
    ASSERT_TRUE(program && program->IsSupported()) << console.Text();
    const std::vector<GpuBufferParameter>& buffers = parameters.GetBuffers();
    // The unused binding 0 still takes a place in the list, as an entry named "<noninit>".
    // _Colours follows at 1, and the counter comes last under its name without the "_counter"
    // ending.
    ASSERT_EQ(buffers.size(), 3u);
    EXPECT_EQ(std::string(FastPropertyName(buffers[0].name).GetName()), "<noninit>");
    EXPECT_EQ(buffers[1].name, FastPropertyName::GetID("_Colours").index);
    EXPECT_EQ(buffers[1].index, 1);
    EXPECT_EQ(buffers[2].name, FastPropertyName::GetID("_Hits").index);
    EXPECT_EQ(buffers[2].index, -1);
    EXPECT_EQ(buffers[2].value, 0);
    EXPECT_EQ(buffers[2].type, 4);

    const ComputeBufferID colours = device->CreateComputeBufferID();
    const ComputeBufferID hits = device->CreateComputeBufferID();
    const ComputeBufferID counts = device->CreateComputeBufferID();
    device->CreateComputeBuffer(colours, 1, 16, 0);
    device->CreateComputeBuffer(hits, 1, 4, kComputeBufferCounter);
    device->CreateComputeBuffer(counts, 1, 4, 0);
    const float green[4] = {0.0f, 0.5f, 0.0f, 1.0f};
    device->SetComputeBufferData(colours, green, sizeof(green));
    // Starts at 5 and not at 0, so the final count shows that the preset value was kept and that
    // the increments were added to it.
    device->SetComputeBufferCounterValue(hits, 5);

    // Adds a one-word property and copies the buffer's id into it as raw bytes. The value data is
    // fetched after the property has been added, because the returned offset refers to the data as
    // it then stands.
    auto sheetNaming = [](ShaderPropertySheet& sheet, const char* name, ComputeBufferID id)
    {
        const ShaderPropertySheet::AddedProperty added =
            sheet.AddProperty(kShaderPropertyWord, FastPropertyName::GetID(name), 4, 0, 0);
        std::memcpy(sheet.GetValueData() + added.offset, &id, 4);
    };
    ShaderPropertySheet sheet{kMemShader};
    sheetNaming(sheet, "_Colours", colours);
    sheetNaming(sheet, "_Hits", hits);
    GpuPropertySources sources;
    sources.sheets[0] = &sheet;
    sources.count = 1;
    dynamic_array<uint8_t> stream;
    // Here the stream is produced from the sheet by the engine's own writer and not packed by
    // hand, so writer and reader are checked against each other.
    WriteParameterValues(parameters, sources, nullptr, stream);

    MakeTriangle();
    GpuProgram* programs[6] = {nullptr, program.get()};
    const GpuProgramParameters* blocks[6] = {nullptr, &parameters};
    const uint8_t* values[6] = {nullptr, stream.data()};
    device->SetShadersThreadable(programs, blocks, values);
    Draw();
    const auto pixel = CenterPixel();
    EXPECT_EQ(pixel[0], 0);
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_EQ(pixel[3], 255);
    // Copies the counter into an ordinary buffer, whose first word can then be read back.
    device->CopyComputeBufferCount(hits, counts, 0);
    std::array<uint32_t, 1> counted{};
    device->GetComputeBufferData(counts, counted.data(), 4);
    // The triangle covers the 16 x 16 screen and each fragment adds one: 5 + 256 = 261.
    EXPECT_EQ(counted[0], 5u + kDrawScreen * kDrawScreen);

    // An empty sheet leaves the buffers as they were bound: no record binds them.
    ShaderPropertySheet empty{kMemShader};
    sources.sheets[0] = &empty;
    stream.clear();
    WriteParameterValues(parameters, sources, nullptr, stream);
    // Clears binding point 1 by hand, so a buffer found there afterwards could only have been
    // bound by the call below.
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, 0);
    // Set again because refilling the stream may have moved its storage.
    values[1] = stream.data();
    device->SetShadersThreadable(programs, blocks, values);
    // Starts at -1 so that a query that wrote nothing could not pass for the expected 0.
    GLint bound = -1;
    glGetIntegeri_v(GL_SHADER_STORAGE_BUFFER_BINDING, 1, &bound);
    EXPECT_EQ(bound, 0);
    for (ComputeBufferID id : {colours, hits, counts})
        device->DestroyComputeBuffer(id);
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
}
