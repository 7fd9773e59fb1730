/*
 * Covers compute work in two ways: on a call logger, to see which GL calls are made, and on Mesa,
 * to see what shaders really write. The logged tests drive ComputeResourcesGLES directly and look
 * mostly at memory barriers, which are noted when something is written and issued when later work
 * could read it. The Mesa tests go through the device: create a program, describe its buffers and
 * images in a ComputeKernelResources, update the bindings, dispatch, then read back. The last ones
 * check program reflection and feed what it finds back into setting uniforms.
 */
#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/GfxDevice/ComputeKernelResources.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/ComputeGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/GfxDeviceGLES/LoggedGL.h"
#include "Tests/Runtime/GfxDeviceGLES/MesaFixtures.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// ---- On the call logger: which GL calls the tracker and the setters make ----
LoggedGLContext ES31Context()
{
    // A context that reports ES 3.1 and asks for that level, the first ES version with compute
    // shaders.
    LoggedGLContext context;
    context.version = "OpenGL ES 3.1 Mesa 22.3.6";
    context.minor = 1;
    context.requestedLevel = kGfxLevelES31;
    return context;
}

// Sets up a compute tracker over logged GL with one program and one texture, known as ID 5. No
// shader is compiled and no texel exists; tests judge the recorded calls alone.
class ComputeLoggedTest : public testing::Test
{
protected:
    ComputeLoggedTest() : logged(ES31Context()), pool(&logged.gl, true), compute(logged.gl, textures, pool, true)
    {
        // The logger compiles nothing, so it is told to report success for compiling and linking.
        // Without this, before CreateProgram runs, the program handle could not become valid.
        logged.log.integers[GL_COMPILE_STATUS] = 1;
        logged.log.integers[GL_LINK_STATUS] = 1;
        logged.gl.ResetState();
        texture.glName = 77;
        // The map is given the address of a member, so the entry is taken out again in the
        // destructor before that member dies.
        textures.Insert(5, &texture);
        program = compute.CreateProgram("void main() {}", 14);
        // Drops the calls made during setup so that a test sees just its own.
        logged.log.ClearCalls();
    }
    ~ComputeLoggedTest() override
    {
        compute.DestroyProgram(program);
        textures.Erase(5);
    }

    // The bits of each glMemoryBarrier since the log was last cleared, in call order. An empty
    // result means no barrier was issued.
    std::vector<int64_t> Barriers() const
    {
        std::vector<int64_t> bits;
        for (const auto& call : logged.log.CallsOf("glMemoryBarrier"))
            bits.push_back(call.Int(0));
        return bits;
    }
    // What SetTextures and the draw path do for one draw sampling the texture.
    void DrawSampling()
    {
        // Sampling only notes that the texture is about to be read; the barrier itself is issued
        // by BeforeDraw, so the order matters.
        compute.TextureSampled(texture);
        compute.BeforeDraw();
    }

    // Members are constructed in this order, and compute is handed the three before it. Moving it
    // up would pass it objects not yet constructed, and destruction in reverse order lets it go
    // first.
    LoggedGL logged;
    TextureIdMap textures;
    BufferPoolGLES pool;
    ComputeResourcesGLES compute;
    TextureRecordGLES texture;
    ComputeProgramHandle program;
    LogCapture log;
};
} // namespace

TEST_F(ComputeLoggedTest, ATextureADispatchWroteGetsOneFetchBarrierBeforeTheNextDrawOnly)
{
    ASSERT_TRUE(program.IsValid());
    compute.BindImageForWrite(TextureID{5}, 0);
    compute.Dispatch(program, 4, 4, 1);
    // The write alone costs nothing: the wait is put off until something reads the texture.
    EXPECT_TRUE(Barriers().empty());

    DrawSampling();
    EXPECT_EQ(Barriers(), std::vector<int64_t>{GL_TEXTURE_FETCH_BARRIER_BIT});
    logged.log.ClearCalls();
    // The first draw's barrier already covers the write, so further draws without a new write need
    // none.
    DrawSampling();
    DrawSampling();
    EXPECT_TRUE(Barriers().empty());

    // Written again by the next dispatch: that dispatch waits for the first
    // write, the next draw for the second, once.
    compute.BindImageForWrite(TextureID{5}, 0);
    compute.Dispatch(program, 4, 4, 1);
    DrawSampling();
    DrawSampling();
    EXPECT_EQ(Barriers(), (std::vector<int64_t>{GL_SHADER_IMAGE_ACCESS_BARRIER_BIT, GL_TEXTURE_FETCH_BARRIER_BIT}));
}

TEST_F(ComputeLoggedTest, TexturesWrittenByADrawAreCoveredByTheFirstBarrierAfterIt)
{
    compute.SetRandomWriteTexture(2, TextureID{5});
    compute.BeforeDraw(); // the draw that writes it
    // The random write slot number becomes the image unit, here 2.
    EXPECT_EQ(logged.log.CallsOf("glBindImageTexture").at(0).Int(0), 2);
    // With the slot emptied, the draws that follow merely sample the texture. The write still has
    // to be waited for, although its target is no longer bound.
    compute.ClearRandomWriteTargets();
    DrawSampling();
    DrawSampling();
    EXPECT_EQ(Barriers(), std::vector<int64_t>{GL_TEXTURE_FETCH_BARRIER_BIT});
}

TEST_F(ComputeLoggedTest, FlushIssuesOnlyWhatTheWorkMayWaitOnAndKeepsTheRest)
{
    MemoryBarriersGLES& barriers = compute.Barriers();
    // Nothing pending: a dispatch leaves its allowed set in place.
    compute.Dispatch(program, 1, 1, 1);
    EXPECT_EQ(barriers.AllowedBits(), MemoryBarriersGLES::kDispatchSet);
    EXPECT_TRUE(Barriers().empty());

    // Texture update and element-array waits are not a dispatch's business:
    // they stay pending for the draw, which issues them in one call.
    const uint64_t written = barriers.NextWriteTime();
    barriers.MarkIfNeeded(kBarrierTextureUpdate, written);
    barriers.MarkIfNeeded(kBarrierElementArray, written);
    barriers.MarkIfNeeded(kBarrierShaderStorage, written);
    compute.Dispatch(program, 1, 1, 1);
    EXPECT_EQ(Barriers(), std::vector<int64_t>{GL_SHADER_STORAGE_BARRIER_BIT});
    // Once a barrier has been issued, the allowed set is the draw set again, unlike after the
    // first dispatch, which issued nothing and left the dispatch set.
    EXPECT_EQ(barriers.AllowedBits(), MemoryBarriersGLES::kDrawSet);
    EXPECT_EQ(barriers.PendingBits(), uint32_t(GL_TEXTURE_UPDATE_BARRIER_BIT | GL_ELEMENT_ARRAY_BARRIER_BIT));
    logged.log.ClearCalls();
    compute.BeforeDraw();
    // This call carries the element-array bit alone; the texture-update bit is not part of it.
    EXPECT_EQ(Barriers(), std::vector<int64_t>{GL_ELEMENT_ARRAY_BARRIER_BIT});

    // An immediate barrier waits at once, and only once per write.
    logged.log.ClearCalls();
    barriers.ImmediateMemoryBarrier(kBarrierFramebuffer, written);
    // The same write time again: the first call already waited for that write, so this one adds no
    // barrier.
    barriers.ImmediateMemoryBarrier(kBarrierFramebuffer, written);
    EXPECT_EQ(Barriers(), std::vector<int64_t>{GL_FRAMEBUFFER_BARRIER_BIT});
}

TEST_F(ComputeLoggedTest, UniformSizesAreCheckedAgainstTheDeclaration)
{
    const float values[5] = {1, 2, 3, 4, 5};
    // In order: name ID, value type, location, array size, rows and columns. This is one float
    // vec4 at location 3, so 4 x 1 x 1 = 4 elements, or 16 bytes, are expected.
    const ComputeUniformParam vec4{1, 0, 3, 1, 4, 1};
    struct Case
    {
        size_t bytes;
        size_t calls;
        const char* message;
    };
    // Elements are bytes divided by 4. 20 bytes make 5, one too many: the first four are still
    // set, with a message. 12 bytes make 3, too few: no GL call is made.
    const Case cases[] = {
        {16, 1, nullptr},
        {20, 1,
         "ComputeShader: Trying to set uniform with 5 elements whereas only 4 were expected. The excess data is "
         "being discarded."},
        {12, 0, "ComputeShader: Trying to set uniform with 3 elements whereas 4 were expected. Could not set uniform."},
    };
    for (const Case& c : cases)
    {
        logged.log.ClearCalls();
        log.Clear();
        compute.SetUniform(program, vec4, c.bytes, values);
        const auto calls = logged.log.CallsOf("glProgramUniform4fv");
        ASSERT_EQ(calls.size(), c.calls) << c.bytes;
        if (c.calls)
        {
            // The location comes from the declaration. The count is 1 in the oversized case too,
            // which shows that the excess never reaches GL.
            EXPECT_EQ(calls[0].Int(1), 3);
            EXPECT_EQ(calls[0].Int(2), 1);
        }
        EXPECT_EQ(log.Count(), c.message ? 1u : 0u);
        if (c.message)
        {
            EXPECT_TRUE(log.Contains(c.message)) << c.bytes;
        }
    }
    // Shapes pick their setter: a 3 x 3 matrix, an unsigned vec2.
    logged.log.ClearCalls();
    compute.SetUniform(program, ComputeUniformParam{2, 0, 4, 1, 3, 3}, 36, values);
    compute.SetUniform(program, ComputeUniformParam{3, 2, 5, 2, 2, 1}, 16, values);
    EXPECT_EQ(logged.log.Count("glProgramUniformMatrix3fv"), 1u);
    ASSERT_EQ(logged.log.Count("glProgramUniform2uiv"), 1u);
    // The count is in array elements, not words: 16 bytes hold four words, which make two uvec2.
    EXPECT_EQ(logged.log.CallsOf("glProgramUniform2uiv")[0].Int(2), 2);
}

TEST_F(ComputeLoggedTest, RandomWriteSlotsPastTheLastAreRefused)
{
    // Slots run from 0 to 7, so 8 and -1 are the nearest indices outside on either side, and the 7
    // used further down is the last one accepted.
    compute.SetRandomWriteTexture(8, TextureID{5});
    compute.SetRandomWriteBuffer(-1, 3);
    EXPECT_EQ(log.CountContaining("Random write target index out of bounds"), 2u);
    EXPECT_FALSE(compute.HasActiveRandomWriteTarget());
    // No buffer with ID 3 was created, yet the slot counts as active: what matters is that an ID
    // was set.
    compute.SetRandomWriteBuffer(7, 3);
    EXPECT_TRUE(compute.HasActiveRandomWriteTarget());
    compute.ClearRandomWriteTargets();
    EXPECT_FALSE(compute.HasActiveRandomWriteTarget());
}

TEST(ComputeWithoutSupportTest, NothingIsMadeOnAContextWithoutCompute)
{
    LoggedGL logged;
    TextureIdMap textures;
    BufferPoolGLES pool(&logged.gl, true);
    // The last argument says that compute is not supported. The calls below must then do nothing,
    // rather than reach GL functions the context may lack.
    ComputeResourcesGLES compute(logged.gl, textures, pool, false);
    EXPECT_FALSE(compute.CreateProgram("void main() {}", 14).IsValid());
    compute.CreateBuffer(9, 4, 4, 0);
    EXPECT_EQ(compute.FindBuffer(9), nullptr);
    // The handle starts out non-null, so finding null afterwards proves that the call wrote to it
    // and did not just leave it alone.
    ConstantBufferHandle handle{&textures};
    const uint32_t size = 16;
    compute.CreateConstantBuffers(1, &size, &handle);
    EXPECT_EQ(handle.object, nullptr);
    logged.log.ClearCalls();
    compute.BeforeDraw();
    EXPECT_EQ(logged.log.Count("glMemoryBarrier"), 0u);
}

// ---- On Mesa: dispatches that really write ----
namespace
{
// Runs on a real ES 3.1 device and skips where the context has no compute shaders.
class ComputeMesaTest : public MesaDeviceTest
{
protected:
    ComputeMesaTest() : MesaDeviceTest({.level = kGfxLevelES31}) {}

    void SetUp() override
    {
        // The base sets up the device first. Ready() is then tested before the device is touched,
        // since a test without a context has none to ask.
        MesaDeviceTest::SetUp();
        // Mesa's contexts compute: only another driver may lack it.
        if (Ready() && !device->Compute().IsComputeCapable())
            ROVED_SKIP_WITHOUT(kRequiresGLES) << "no compute shaders on this context";
    }
    ComputeProgramHandle Program(const std::string& source)
    {
        return device->CreateComputeProgram(source.data(), source.size());
    }
    std::vector<uint32_t> ReadWords(ComputeBufferID id, size_t count)
    {
        // Prefilled so that a read which delivers nothing is visible: the words come back as
        // 0xDEAD, not as a plausible zero.
        std::vector<uint32_t> words(count, 0xDEAD);
        device->GetComputeBufferData(id, words.data(), count * 4);
        return words;
    }

    ConsoleCapture console;
};
} // namespace

TEST_F(ComputeMesaTest, ADispatchWritesAnImageThatTheNextDrawSamples)
{
    // 4 x 4 texels of 4 bytes, all black, so any colour found later must come from the dispatch.
    std::vector<uint8_t> black(4 * 4 * 4, 0);
    device->UploadTexture2D(TextureID{800}, 2, black.data(), black.size(), 4, 4, kTexFormatRGBA32, 1, 0, 0, 0);
    // The work group is 4 x 4, so a single group writes each of the 16 texels once.
    ComputeProgramHandle program = Program("#version 310 es\n"
                                           "layout(local_size_x = 4, local_size_y = 4) in;\n"
                                           "layout(rgba8, binding = 0) writeonly uniform highp image2D result;\n"
                                           "void main() { imageStore(result, ivec2(gl_GlobalInvocationID.xy), "
                                           "vec4(0.25, 0.5, 0.75, 1.0)); }\n");
    ASSERT_TRUE(program.IsValid()) << console.Text();
    // Image unit 0 as the kernel's write target.
    const TextureID target[1] = {TextureID{800}};
    // The top bit marks the target as an image, and the remaining bits give unit 0. The buffer
    // tests pass a plain 0 to mean storage binding 0.
    const int32_t imageUnit[1] = {int32_t(0x80000000u)};
    // The description holds pointers to the arrays above, which must stay alive until the device
    // has taken it in.
    ComputeKernelResources writes;
    writes.writeTargetCount = 1;
    writes.writeTextures = target;
    writes.writeBindings = imageUnit;
    // Bindings have to be updated before the dispatch, as the kernel writes to whatever is bound
    // when it starts.
    device->UpdateComputeResources(writes);
    device->DispatchComputeProgram(program, 1, 1, 1);
    const TextureBinding binding[1] = {{0, 0, TextureID{800}}};
    // Setting the texture for sampling is what makes the fetch wait pending; BeforeDraw then
    // issues it and leaves nothing outstanding.
    device->SetTextures(0, 1, binding);
    EXPECT_NE(device->Compute().Barriers().PendingBits() & GL_TEXTURE_FETCH_BARRIER_BIT, 0u);
    device->Compute().BeforeDraw();
    EXPECT_EQ(device->Compute().Barriers().PendingBits(), 0u);

    GLApiTable& gl = device->GL();
    GLuint framebuffer = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    // OpenGL ES has no call that reads a texture back directly, so the texture is attached to a
    // temporary framebuffer and read through that.
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                              uint32_t(uintptr_t(device->GetNativeTexturePointer(TextureID{800}))), 0);
    std::array<uint8_t, 4> texel{};
    // (3, 3) is the last texel of the group, reached only if the invocations covered the whole
    // image.
    gl.glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel.data());
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &framebuffer);
    // The raw calls above changed bindings the device has cached, so its cached state is discarded
    // before the device is used again.
    device->InvalidateState();
    // 0.25, 0.5 and 0.75 of 255 are 63.75, 127.5 and 191.25. The margin of 1 leaves the rounding
    // to the driver.
    EXPECT_NEAR(texel[0], 64, 1);
    EXPECT_NEAR(texel[1], 128, 1);
    EXPECT_NEAR(texel[2], 191, 1);
    EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
    device->DestroyComputeProgram(program);
    // Destroying the program also invalidates the caller's handle.
    EXPECT_FALSE(program.IsValid());
    device->DeleteTexture(TextureID{800});
}

TEST_F(ComputeMesaTest, BufferDataGoesInIsWorkedOnAndComesBack)
{
    // One group has four invocations, each doubling the word at its own index, so a single
    // dispatch handles the whole buffer.
    ComputeProgramHandle doubler = Program("#version 310 es\n"
                                           "layout(local_size_x = 4) in;\n"
                                           "layout(std430, binding = 0) buffer Values { uint v[]; };\n"
                                           "void main() { v[gl_GlobalInvocationID.x] *= 2u; }\n");
    ASSERT_TRUE(doubler.IsValid()) << console.Text();
    const ComputeBufferID id = device->CreateComputeBufferID();
    device->CreateComputeBuffer(id, 4, 4, 0);
    const uint32_t values[4] = {1, 2, 3, 40};
    device->SetComputeBufferData(id, values, sizeof(values));
    // The storage binding 0 in these arrays must match the binding in the shader's buffer
    // declaration.
    const ComputeBufferID written[1] = {id};
    const int32_t storage[1] = {0};
    ComputeKernelResources resources;
    resources.writeTargetCount = 1;
    resources.writeBuffers = written;
    resources.writeBindings = storage;
    device->UpdateComputeResources(resources);
    device->DispatchComputeProgram(doubler, 1, 1, 1);
    EXPECT_EQ(ReadWords(id, 4), (std::vector<uint32_t>{2, 4, 6, 80}));
    device->DestroyComputeBuffer(id);
    // With the buffer gone the read leaves the caller's memory untouched, so the prefilled value
    // remains.
    EXPECT_EQ(ReadWords(id, 1), std::vector<uint32_t>{0xDEAD});
    device->DestroyComputeProgram(doubler);

    // A program that does not compile gives no handle.
    console.Clear();
    EXPECT_FALSE(Program("#version 310 es\nvoid main() { nothing(); }\n").IsValid());
    // The undeclared function's name shows up in the console, so the compiler's own message was
    // passed on.
    EXPECT_NE(console.Text().find("nothing"), std::string::npos);
}

// Two buffers use the same counter slot in turn. When one is bound, the other's count has to be
// saved to its own buffer and the new one's loaded, or the two would mix.
TEST_F(ComputeMesaTest, CountersSharingASlotGoHomeAndComeBack)
{
    const ComputeBufferID first = device->CreateComputeBufferID();
    const ComputeBufferID second = device->CreateComputeBufferID();
    const ComputeBufferID counts = device->CreateComputeBufferID();
    device->CreateComputeBuffer(first, 4, 4, kComputeBufferAppend);
    device->CreateComputeBuffer(second, 4, 4, kComputeBufferCounter);
    device->CreateComputeBuffer(counts, 4, 4, 0);
    const uint32_t zeros[4] = {};
    device->SetComputeBufferData(counts, zeros, sizeof(zeros));
    device->SetComputeBufferCounterValue(first, 7);
    device->SetComputeBufferCounterValue(second, 3);

    // Counter binding 0 at byte offset 8 (the high word), both in turn.
    const uint64_t counter = uint64_t(8) << 32;
    ComputeResourcesGLES& compute = device->Compute();
    // Brings the first count, 7, into the shared slot without a storage binding. The copy then
    // reads it from there into word 0.
    compute.BindComputeBuffer(first, ComputeResourcesGLES::kNoStorageBinding, counter, false, false);
    device->CopyComputeBufferCount(first, counts, 0);
    // The second takes the slot over: the 7 moves back to the first buffer, the 3 moves in, and
    // the copy puts it in word 1.
    compute.BindComputeBuffer(second, ComputeResourcesGLES::kNoStorageBinding, counter, false, false);
    device->CopyComputeBufferCount(second, counts, 4);
    device->CopyComputeBufferCount(first, counts, 8); // from its own buffer now
    device->SetComputeBufferCounterValue(second, 11); // lands in the shared slot too
    // The second count was changed to 11 while it held the slot, so taking the slot away must save
    // 11 and not the earlier 3.
    compute.BindComputeBuffer(first, ComputeResourcesGLES::kNoStorageBinding, counter, false, false);
    device->CopyComputeBufferCount(first, counts, 12);
    // Destination offsets 0, 4, 8 and 12 are words 0 to 3. The first buffer's 7 appears three
    // times, from the slot, from its own buffer and from the slot again.
    EXPECT_EQ(ReadWords(counts, 4), (std::vector<uint32_t>{7, 3, 7, 7}));
    // Binding the second once more reloads what was saved, which proves that the 11 survived the
    // exchange.
    compute.BindComputeBuffer(second, ComputeResourcesGLES::kNoStorageBinding, counter, false, false);
    device->CopyComputeBufferCount(second, counts, 0);
    EXPECT_EQ(ReadWords(counts, 1), std::vector<uint32_t>{11});
    for (ComputeBufferID id : {first, second, counts})
        device->DestroyComputeBuffer(id);
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ComputeMesaTest, ADrawsRandomWriteBufferCountsThroughTheCounterItsShaderNames)
{
    // The shader text itself declares no counter. The binding and offset expected at the end can
    // come only from the buffer parameter added below.
    const char* const source = "#ifdef VERTEX\n#version 310 es\n"
                               "void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); gl_PointSize = 1.0; }\n"
                               "#endif\n#ifdef FRAGMENT\n#version 310 es\nprecision mediump float;\n"
                               "out vec4 color;\nvoid main() { color = vec4(1.0); }\n#endif\n";
    GpuProgramParameters parameters;
    std::unique_ptr<GlslGpuProgramGLES> program(device->CreateGlslProgram(source, parameters));
    ASSERT_TRUE(program && program->IsSupported()) << console.Text();
    // The shader's buffer parameter 0 counts at counter binding 0, byte offset 8.
    parameters.AddBufferParam("_Appended", 0, 0, 8, nullptr);
    const ComputeBufferID appended = device->CreateComputeBufferID();
    device->CreateComputeBuffer(appended, 4, 4, kComputeBufferAppend);
    // Random write slot 0 corresponds to the index of the shader's buffer parameter, and this
    // match is what ties the buffer to its counter.
    device->SetRandomWriteTargetBuffer(0, appended);
    // Entry 1 carries the program, whose text holds both the vertex and the fragment stage; the
    // other entries stay null. The parameter and value arrays use the same index.
    GpuProgram* programs[6] = {nullptr, program.get()};
    const GpuProgramParameters* blocks[6] = {nullptr, &parameters};
    const uint32_t noValues[3] = {0xFFFF, 0, 0xFFFFFFFF}; // no values, textures or buffer records
    const uint8_t* values[6] = {nullptr, reinterpret_cast<const uint8_t*>(noValues)};
    device->SetShadersThreadable(programs, blocks, values);
    OffscreenScreen offscreen;
    offscreen.Make(*device, 8, 8);
    // The counter is attached as part of drawing, so the buffer's record can be checked only after
    // a draw, however small.
    device->DrawNullGeometry(kPrimitivePoints, 1, 1);

    const ComputeBufferGLES* record = device->Compute().FindBuffer(appended);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->counterBinding, 0);
    EXPECT_EQ(record->counterOffset, 8);
    // The shaders and write targets are released first, so the device no longer refers to the
    // buffer or the program when they go away.
    device->SetShadersThreadable(nullptr, nullptr, nullptr);
    device->ClearRandomWriteTargets();
    device->DestroyComputeBuffer(appended);
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ComputeMesaTest, AnIndirectDrawTakesItsCountsFromABufferADispatchWrote)
{
    GLApiTable& gl = device->GL();
    OffscreenScreen offscreen;
    offscreen.Make(*device, 8, 8);
    device->SetViewport(RectInt{0, 0, 8, 8});
    // A cleared black target makes it possible to tell a draw that did nothing from one that
    // covered the pixel.
    const float black[4] = {0, 0, 0, 0};
    device->Clear(1, black, 1.0f, 0); // colour only

    // A screen-covering triangle from vertex IDs alone, wound clockwise.
    GpuProgramParameters parameters;
    // Vertex 0 is at (-1, -1), vertex 1 at (-1, 3) and vertex 2 at (3, -1), which together cover
    // the whole range from -1 to 1. No vertex buffer is needed.
    std::unique_ptr<GlslGpuProgramGLES> drawProgram(device->CreateGlslProgram(
        "#ifdef VERTEX\n#version 310 es\n"
        "void main() { gl_Position = vec4(gl_VertexID == 2 ? 3.0 : -1.0, gl_VertexID == 1 ? 3.0 : -1.0, 0.0, 1.0); }\n"
        "#endif\n#ifdef FRAGMENT\n#version 310 es\nout vec4 color;\n"
        "void main() { color = vec4(0.25, 0.5, 0.75, 1.0); }\n#endif\n",
        parameters));
    ASSERT_TRUE(drawProgram && drawProgram->IsSupported()) << console.Text();
    const uint32_t noValues[3] = {0xFFFF, 0, 0xFFFFFFFF};
    GpuProgram* programs[6] = {nullptr, drawProgram.get()};
    const GpuProgramParameters* blocks[6] = {nullptr, &parameters};
    const uint8_t* values[6] = {nullptr, reinterpret_cast<const uint8_t*>(noValues)};
    device->SetShadersThreadable(programs, blocks, values);

    // The draw's arguments (3 vertices, 1 instance) written by a kernel into a
    // buffer never given data.
    ComputeProgramHandle writer = Program("#version 310 es\nlayout(local_size_x = 1) in;\n"
                                          "layout(std430, binding = 0) buffer Arguments { uint a[]; };\n"
                                          "void main() { a[0] = 3u; a[1] = 1u; a[2] = 0u; a[3] = 0u; }\n");
    ASSERT_TRUE(writer.IsValid()) << console.Text();
    const ComputeBufferID arguments = device->CreateComputeBufferID();
    // Four words, as many as an indirect array draw reads: vertex count, instance count, first
    // vertex and a reserved zero.
    device->CreateComputeBuffer(arguments, 4, 4, kComputeBufferIndirectArguments);
    const ComputeBufferID written[1] = {arguments};
    const int32_t storage[1] = {0};
    ComputeKernelResources resources;
    resources.writeTargetCount = 1;
    resources.writeBuffers = written;
    resources.writeBindings = storage;
    device->UpdateComputeResources(resources);
    device->DispatchComputeProgram(writer, 1, 1, 1);

    // An ID that names no buffer draws nothing.
    device->DrawNullGeometryIndirect(kPrimitiveTriangles, ComputeBufferID(0xBAD), 0);
    std::vector<uint8_t> pixels(8 * 8 * 4);
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, 8, 8, pixels.data()));
    // Row 4, column 4 of an 8-pixel-wide image at 4 bytes a pixel: (4 * 8 + 4) * 4 = 144. It is
    // still black, so the bad ID drew nothing.
    EXPECT_EQ(pixels[(4 * 8 + 4) * 4], 0);

    device->DrawNullGeometryIndirect(kPrimitiveTriangles, arguments, 0);
    // The draw reads its arguments from memory the kernel wrote, so it has to issue the command
    // barrier itself; nothing of it may be left pending.
    EXPECT_EQ(device->Compute().Barriers().PendingBits() & GL_COMMAND_BARRIER_BIT, 0u);
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, 8, 8, pixels.data()));
    const size_t at = (4 * 8 + 4) * 4;
    EXPECT_NEAR(pixels[at], 64, 1);
    EXPECT_NEAR(pixels[at + 1], 128, 1);
    EXPECT_NEAR(pixels[at + 2], 191, 1);
    EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));

    device->DestroyComputeBuffer(arguments);
    device->DestroyComputeProgram(writer);
    drawProgram.reset();
    uint32_t replacement = 0;
    gl.DeleteFramebuffer(offscreen.framebuffer, replacement);
    gl.glDeleteRenderbuffers(1, &offscreen.color);
}

// ---- On Mesa: what a program's reflection tells its kernel ----
namespace
{
// Declares one of each kind of resource and uses them all in main, because a linker may drop what
// is unused and reflection would then not list it. Storage binding 0 is left out, so a listing
// that simply counted bindings from 0 would be noticed.
const char* const kKernelSource = "#version 310 es\n"
                                  "layout(local_size_x = 4, local_size_y = 2) in;\n"
                                  "uniform vec4 _Scale;\n"
                                  "uniform int _Count;\n"
                                  "layout(std140, binding = 0) uniform Params { vec4 _Offset; float _Gain; };\n"
                                  "uniform highp sampler2D _Tex;\n"
                                  "layout(std430, binding = 1) buffer _Out { vec4 result[]; };\n"
                                  "layout(rgba8, binding = 2) writeonly uniform highp image2D _Img;\n"
                                  "void main()\n"
                                  "{\n"
                                  "    if (gl_LocalInvocationIndex == 0u)\n"
                                  "    {\n"
                                  "        result[0] = _Scale * float(_Count);\n"
                                  "        result[1] = _Offset + vec4(_Gain);\n"
                                  "        result[2] = textureLod(_Tex, vec2(0.5), 0.0);\n"
                                  "        imageStore(_Img, ivec2(0), vec4(1.0));\n"
                                  "    }\n"
                                  "}\n";

int32_t NameID(const char* name)
{
    return FastPropertyName::GetID(name).index;
}
using Use = std::array<int32_t, 4>; // name, binding or unit, counter binding, counter offset
// Flattens the entries into plain arrays, so that a whole list can be compared in one check, order
// included.
std::vector<Use> UsesOf(const std::vector<ComputeKernelDescription::ResourceUse>& entries)
{
    std::vector<Use> uses;
    for (const auto& entry : entries)
        uses.push_back({entry.nameID, entry.binding, entry.counterBinding, entry.counterOffset});
    return uses;
}
// Returns a pointer into the given vector, valid only while that vector is unchanged, or null when
// no uniform has the name.
const ComputeUniformParam* FindUniform(const std::vector<ComputeUniformParam>& uniforms, const char* name)
{
    for (const ComputeUniformParam& uniform : uniforms)
        if (uniform.nameID == NameID(name))
            return &uniform;
    return nullptr;
}
} // namespace

TEST_F(ComputeMesaTest, AProgramsReflectionListsWhatItsKernelBindsOrUpdatesTheListedEntries)
{
    ComputeProgramHandle program = Program(kKernelSource);
    ASSERT_TRUE(program.IsValid()) << console.Text();

    ComputeKernelDescription kernel;
    std::vector<ComputeConstantBufferLayout> layouts;
    ComputeProgramResources resources;
    // With false as the last argument the empty descriptions are filled from the program; the
    // second call passes true and updates existing entries instead.
    device->CreateComputeConstantBuffersFor(program, &kernel, &layouts, &resources, false);
    // The shader gives sizes 4 and 2, and the third dimension defaults to 1.
    EXPECT_EQ(std::vector<int32_t>(kernel.workGroupSize, kernel.workGroupSize + 3), (std::vector<int32_t>{4, 2, 1}));
    const ComputeUniformParam* scale = FindUniform(resources.uniforms, "_Scale");
    const ComputeUniformParam* count = FindUniform(resources.uniforms, "_Count");
    ASSERT_NE(scale, nullptr);
    ASSERT_NE(count, nullptr);
    // A float vec4 is type 0, one array element, four rows and one column; the int below is type 1
    // with a single row.
    EXPECT_EQ((std::array<int32_t, 4>{scale->valueType, scale->arraySize, scale->rows, scale->columns}),
              (std::array<int32_t, 4>{0, 1, 4, 1}));
    EXPECT_GE(scale->location, 0);
    EXPECT_EQ((std::array<int32_t, 4>{count->valueType, count->arraySize, count->rows, count->columns}),
              (std::array<int32_t, 4>{1, 1, 1, 1}));
    EXPECT_EQ(FindUniform(resources.uniforms, "_Gain"), nullptr); // a block member, not a loose uniform

    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_EQ(layouts[0].nameID, NameID("Params"));
    // A vec4 takes 16 bytes and the float 4 more, 20 in all. A driver may round the block size up,
    // so more is accepted.
    EXPECT_GE(layouts[0].dataSize, 20);
    const ComputeUniformParam* gain = FindUniform(layouts[0].members, "_Gain");
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->location, 16); // its byte offset
    EXPECT_EQ(layouts[0].members.size(), 2u);
    ASSERT_EQ(kernel.constantBuffers.size(), 1u);
    EXPECT_EQ(kernel.constantBuffers[0].nameID, NameID("Params"));
    EXPECT_EQ(kernel.constantBuffers[0].binding, 0);
    ASSERT_EQ(kernel.textures.size(), 1u);
    EXPECT_EQ(kernel.textures[0].nameID, NameID("_Tex"));
    ASSERT_EQ(kernel.samplers.size(), 1u);
    EXPECT_EQ(kernel.samplers[0].kind, 4);
    // The block on binding 1 alone: the unused binding 0 is no buffer of the kernel.
    EXPECT_EQ(UsesOf(kernel.buffers), (std::vector<Use>{{NameID("_Out"), 1, -1, -1}}));
    EXPECT_EQ(UsesOf(kernel.writeTargets), (std::vector<Use>{{NameID("_Img"), 2, -1, -1}}));

    // Keeping what the caller listed: units and bindings come from the program,
    // a texture it lacks goes with its sampler, nothing new is listed, and a
    // layout with members keeps them.
    ComputeKernelDescription listed;
    listed.textures = {{NameID("_Gone"), 5}, {NameID("_Tex"), 9}};
    // Samplers are paired with textures by unit: the one on unit 5 belongs to _Gone, the one on
    // unit 9 to _Tex. The units have to be matched before they are replaced by the program's own.
    listed.samplers = {{1, 5}, {2, 9}};
    listed.buffers = {{NameID("_Out"), 7, 3, 4}};
    listed.writeTargets = {{NameID("_Img"), 6, -1, -1}};
    listed.constantBuffers = {{NameID("_Stale"), 3}};
    // The layout lists one member although the block has two. A count of one afterwards therefore
    // shows that the list was not rebuilt.
    std::vector<ComputeConstantBufferLayout> listedLayouts = {{NameID("Params"), 32, {ComputeUniformParam{}}}};
    ComputeProgramResources again;
    device->CreateComputeConstantBuffersFor(program, &listed, &listedLayouts, &again, true);
    ASSERT_EQ(listed.textures.size(), 1u);
    EXPECT_EQ(listed.textures[0].nameID, NameID("_Tex"));
    EXPECT_EQ(listed.textures[0].unit, kernel.textures[0].unit);
    ASSERT_EQ(listed.samplers.size(), 1u);
    // The kind 2 is the caller's own value, kept from the entry on unit 9; the fresh listing above
    // gave 4. Only the unit is replaced.
    EXPECT_EQ(listed.samplers[0].kind, 2);
    EXPECT_EQ(listed.samplers[0].unit, kernel.textures[0].unit);
    // The listed binding 7 and counter values 3 and 4 were wrong for this program and are
    // overwritten, with -1 for having no counter.
    EXPECT_EQ(UsesOf(listed.buffers), (std::vector<Use>{{NameID("_Out"), 1, -1, -1}}));
    EXPECT_EQ(UsesOf(listed.writeTargets), (std::vector<Use>{{NameID("_Img"), 2, -1, -1}}));
    // Here the list follows the program outright: _Stale is gone and the block it really has is
    // listed.
    ASSERT_EQ(listed.constantBuffers.size(), 1u);
    EXPECT_EQ(listed.constantBuffers[0].nameID, NameID("Params"));
    ASSERT_EQ(listedLayouts.size(), 1u);
    EXPECT_EQ(listedLayouts[0].members.size(), 1u);
    EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR));
    device->DestroyComputeProgram(program);
}

// The uniform as reflection found it, set through the device, is what the next
// dispatch reads; too much data is cut to the declaration, too little sets nothing.
TEST_F(ComputeMesaTest, UniformsSetThroughTheDeviceReachTheNextDispatch)
{
    ComputeProgramHandle program = Program("#version 310 es\n"
                                           "layout(local_size_x = 1) in;\n"
                                           "uniform vec4 _Value;\n"
                                           "layout(std430, binding = 0) buffer Result { vec4 r[]; };\n"
                                           "void main() { r[0] = _Value; }\n");
    ASSERT_TRUE(program.IsValid()) << console.Text();
    ComputeKernelDescription kernel;
    std::vector<ComputeConstantBufferLayout> layouts;
    ComputeProgramResources resources;
    device->CreateComputeConstantBuffersFor(program, &kernel, &layouts, &resources, false);
    // The pointer refers into resources.uniforms, so that vector must stay untouched until the
    // last uniform is set.
    const ComputeUniformParam* value = FindUniform(resources.uniforms, "_Value");
    ASSERT_NE(value, nullptr);

    const ComputeBufferID result = device->CreateComputeBufferID();
    // 16 bytes, room for the single vec4 that the kernel writes.
    device->CreateComputeBuffer(result, 1, 16, 0);
    const ComputeBufferID written[1] = {result};
    const int32_t storage[1] = {0};
    ComputeKernelResources writes;
    writes.writeTargetCount = 1;
    writes.writeBuffers = written;
    writes.writeBindings = storage;
    struct Case
    {
        std::vector<float> data;
        std::array<float, 4> read;
        const char* message;
    };
    // The cases build on one another: the third sets nothing, so the kernel still reads 5 to 8
    // from the second. Reordering them would change the expected values.
    const Case cases[] = {
        {{1, 2, 3, 4}, {1, 2, 3, 4}, nullptr},
        {{5, 6, 7, 8, 9},
         {5, 6, 7, 8},
         "ComputeShader: Trying to set uniform with 5 elements whereas only 4 were expected. The excess data is "
         "being discarded."},
        {{10, 11, 12},
         {5, 6, 7, 8},
         "ComputeShader: Trying to set uniform with 3 elements whereas 4 were expected. Could not set uniform."},
    };
    LogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.data.size());
        log.Clear();
        // The size is in bytes, 4 for each float: 16, 20 and 12 in the three cases.
        device->SetComputeUniform(program, *value, c.data.size() * 4, c.data.data());
        // The uniform is set before the dispatch that should see it, and the read-back after it
        // returns what that dispatch copied into the buffer.
        device->UpdateComputeResources(writes);
        device->DispatchComputeProgram(program, 1, 1, 1);
        std::array<float, 4> read{};
        device->GetComputeBufferData(result, read.data(), sizeof(read));
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(log.Count(), c.message ? 1u : 0u);
        if (c.message)
        {
            EXPECT_TRUE(log.Contains(c.message));
        }
    }
    device->DestroyComputeBuffer(result);
    device->DestroyComputeProgram(program);
}
