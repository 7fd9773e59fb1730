/*
 * Each GL entry point is wrapped in a counter, then the same alternating draws are issued once
 * through the device and once as raw GL calls, first counted and then timed. Scene owns the
 * context, device and resources, and wraps the entry points as the last step of its setup. The raw
 * loop binds nothing but the program, so the device's draws must have run before it. The benchmark
 * functions reach the scene through a global pointer that main sets before running them.
 */
#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// The OpenGL ES device's draw path on Mesa's llvmpipe, headless: 2,000 draws
// alternating two materials (two programs with their own colour) into a 64 x 64
// render texture, beside a hand-written GL loop that makes the fewest calls
// (use the program, draw). Prints the GL calls per draw of both (goal: no call
// the loop does not make) and the CPU time per draw (goal: at most 1.5x the
// loop's).

namespace
{
// Even, so a round ends on material 1 and the next starts on material 0: the program changes on
// every draw, across rounds too.
constexpr int kDraws = 2000;

// ---- Counting every GL call ----
uint64_t gGLCalls = 0;

// The Id gives each entry point its own instantiation. Many GL functions share a signature, and
// keyed by type alone they would share one stored pointer and forward to the wrong function.
template <typename Function, int Id> struct CountedEntry;
template <typename Result, typename... Arguments, int Id> struct CountedEntry<Result(GL_APIENTRYP)(Arguments...), Id>
{
    // The driver's function, kept here because Call must be a plain function pointer and can carry
    // no state.
    static inline Result(GL_APIENTRYP real)(Arguments...) = nullptr;
    static Result GL_APIENTRY Call(Arguments... arguments)
    {
        ++gGLCalls;
        return real(arguments...);
    }
};

// Swaps one table slot for its counting wrapper; the slot keeps its type, so callers of the table
// notice nothing.
template <int Id, typename Function> void CountCallsOf(Function& slot)
{
    // An entry point that was not loaded stays null, so a null test on the slot still gives the
    // right answer.
    if (!slot)
        return;
    // Saved before the slot is overwritten, or the real address would be lost.
    CountedEntry<Function, Id>::real = slot;
    slot = &CountedEntry<Function, Id>::Call;
}

// Run this once per table. Each slot's Id is fixed where the macro expands, so a second pass over
// wrapped slots would store Call as its own target and recurse without end.
void CountEveryGLCall(GLApiTable& gl)
{
// __COUNTER__ grows by one at each expansion, which makes the Ids distinct.
#define ROVED_COUNT_SLOT(name, type) CountCallsOf<__COUNTER__>(gl.name);
    ROVED_GL_ENTRY_POINTS(ROVED_COUNT_SLOT)
#undef ROVED_COUNT_SLOT
}

// ---- The scene ----
const char* const kProgram = R"(
#ifdef VERTEX
#version 300 es
in vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
#version 300 es
uniform vec4 _Tint;
out vec4 color;
void main() { color = _Tint; }
#endif
)";

// CreateGlslProgram fills the parameters, and TintValues builds the value bytes from them, so
// values must be rebuilt if the program changes.
struct Material
{
    GpuProgramParameters parameters;
    std::unique_ptr<GlslGpuProgramGLES> program;
    std::vector<uint8_t> values;
};

// A value buffer holding the tint, no textures and no buffers.
std::vector<uint8_t> TintValues(const GpuProgramParameters& parameters, const float tint[4])
{
    // Layout: a 4-byte key and 16 bytes of tint for a match, then three closing 4-byte words. With
    // one match that is 20 + 12 = 32 bytes.
    std::vector<uint8_t> bytes;
    auto put = [&bytes](const void* data, size_t size)
    {
        const auto* from = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), from, from + size);
    };
    // The index is looked up by name because it is known only once the program has been created.
    for (const GpuValueParameter& value : parameters.GetValues().values)
        if (value.name == FastPropertyName::GetID("_Tint").index)
        {
            // The high half holds 1 and the low half the parameter's index: index 5 gives
            // 0x00010005.
            const uint32_t key = (1u << 16) | uint32_t(value.index);
            put(&key, 4);
            put(tint, 16);
        }
    const uint32_t listEnd = 0xFFFF, noTextures = 0, streamEnd = 0xFFFFFFFF;
    put(&listEnd, 4);
    put(&noTextures, 4);
    put(&streamEnd, 4);
    return bytes;
}

// Members are destroyed in reverse order, so the programs go before the device, and the device
// before the context its GL calls need.
struct Scene
{
    std::shared_ptr<EAGLContext> context;
    std::unique_ptr<GfxDeviceGLES> device;
    RenderSurfaceBase* target = nullptr;
    Material materials[2];
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;

    // Returns false at the first step that fails, leaving the later members unset; the draw
    // methods may be used only after it returns true.
    bool Create()
    {
        // The context has to be current before the device is initialised, since GL calls act on
        // the calling thread's current context.
        context = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3);
        if (!context || !EAGLContext::SetCurrentContext(context.get()))
            return false;
        device = std::make_unique<GfxDeviceGLES>();
        if (!device->Init(kGfxLevelES3))
            return false;
        target = device->AllocRenderSurface(true);
        target->textureID = TextureID{900};
        target->width = target->height = 64;
        target->depth = 1;
        target->dimension = 2;
        target->isColor = 1;
        if (!device->CreateColorSurfacePlatform(target, 0))
            return false;
        RenderTargetSetup setup;
        setup.color[0] = target;
        setup.colorCount = 1;
        device->SetRenderTargets(setup);
        device->SetProjectionMatrix(Matrix4x4f());
        device->SetViewMatrix(Matrix4x4f());

        const float tints[2][4] = {{1, 0, 0, 1}, {0, 0, 1, 1}};
        for (int m = 0; m < 2; ++m)
        {
            Material& material = materials[m];
            material.program.reset(device->CreateGlslProgram(kProgram, material.parameters));
            // Checked before TintValues, which needs the parameters of a program that built.
            if (!material.program->IsSupported())
                return false;
            material.values = TintValues(material.parameters, tints[m]);
        }
        // A clockwise triangle (the engine's front faces) over the target.
        const float positions[] = {-1, -1, 0, 1, -1, 1, 0, 1, 1, -1, 0, 1};
        // 16-bit indices, matching the GL_UNSIGNED_SHORT that DrawByHand passes.
        const uint16_t order[] = {0, 1, 2};
        vertices = device->CreateVertexBuffer();
        device->UpdateBuffer(vertices, 0, 0, sizeof(positions), positions, 0);
        indices = device->CreateIndexBuffer();
        device->UpdateBuffer(indices, 0, 0, sizeof(order), order, 0);
        VertexChannelsLayout layout{};
        // Four floats a vertex fill the shader's vec4 and make the 16-byte stride given in
        // DrawWithDevice: 48 bytes for three vertices.
        layout.channels[kShaderChannelVertex] = VertexChannelInfo{0, 0, kChannelFormatFloat, 4};
        declaration = device->GetVertexDeclaration(layout);
        // Last, so that creating the resources goes through the driver's own pointers and only
        // later calls are counted.
        CountEveryGLCall(device->GL());
        return true;
    }

    void DrawWithDevice(int draw)
    {
        Material& material = materials[draw & 1];
        // Only entry 1 is filled, and at the same index in all three arrays; the remaining entries
        // are null.
        GpuProgram* programs[6] = {nullptr, material.program.get()};
        const GpuProgramParameters* blocks[6] = {nullptr, &material.parameters};
        const uint8_t* values[6] = {nullptr, material.values.data()};
        device->SetShadersThreadable(programs, blocks, values);
        const VertexStreamSource stream{vertices, 16};
        const DrawBuffersRange range{kPrimitiveTriangles, 0, 3, 0, 0, 3, 0};
        device->DrawBuffers(indices, &stream, 1, &range, 1, declaration, material.program->GetChannels());
    }

    // What the device left bound (programs, attributes, index buffer) is what
    // the loop draws with; it ends on the program the device ends on.
    void DrawByHand(int draw)
    {
        GLApiTable& gl = device->GL();
        gl.glUseProgram(materials[draw & 1].program->GetProgramName());
        // With an index buffer bound, the null pointer is a byte offset of 0 into it. Uniform
        // values stay with their program object in GL, so switching programs needs no new upload.
        gl.glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
    }
};

// Benchmark functions receive only their state, so the scene reaches them through this pointer;
// main owns the object.
Scene* gScene = nullptr;

void BM_DeviceDraws(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
            gScene->DrawWithDevice(i);
        // Waits for the queued rendering inside the iteration, so one iteration's work does not
        // spill into the next. It is one call per 2,000 draws, the same in both benchmarks.
        gScene->device->GL().glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
}

// Works even when a filter selects it alone, because main's counting rounds have already drawn
// through the device.
void BM_HandWrittenGLLoop(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
            gScene->DrawByHand(i);
        gScene->device->GL().glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
}

BENCHMARK(BM_DeviceDraws)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandWrittenGLLoop)->Unit(benchmark::kMicrosecond);

// GL calls of one round of draws after a first round that set everything up.
double CallsPerDraw(void (Scene::*draw)(int))
{
    // The first round lets the state settle, so one-time bindings and uploads stay out of the
    // count.
    for (int i = 0; i < kDraws; ++i)
        (gScene->*draw)(i);
    gGLCalls = 0;
    for (int i = 0; i < kDraws; ++i)
        (gScene->*draw)(i);
    // The loop makes 2 calls a draw: 4,000 / 2,000 = 2.00.
    return double(gGLCalls) / kDraws;
}
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("GLESDrawBenchmark");

    Scene scene;
    if (!scene.Create())
    {
        std::printf("GLESDrawBenchmark: no OpenGL ES 3 context here (or the programs did not build)\n");
        // A machine without the context counts as skipped, not failed.
        return EXIT_SUCCESS;
    }
    gScene = &scene;
    // The device goes first: its draws leave the bindings that DrawByHand relies on.
    const double deviceCalls = CallsPerDraw(&Scene::DrawWithDevice);
    const double loopCalls = CallsPerDraw(&Scene::DrawByHand);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons({{"BM_DeviceDraws", "BM_HandWrittenGLLoop"}},
                              "2,000 draws cost at most 1.5x the CPU time of the hand-written loop",
                              "the same 2,000 draws of two programs into the same render texture, with only the GL "
                              "calls a draw needs (use the program, draw), as the device issues them");
    std::printf("\nGL calls per draw: device %.2f, hand-written loop %.2f (goal: equal, no redundant call)\n",
                deviceCalls, loopCalls);
    benchmark::Shutdown();
    // The scene is a local of main, so the pointer is cleared before it is destroyed.
    gScene = nullptr;
    return EXIT_SUCCESS;
}
