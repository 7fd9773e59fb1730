/*
 * Times applying one shader pass and asking a program for one keyword variant, each beside a bare
 * hash-map lookup. PassSetup builds the pass, its property sheets and its context, and installs a
 * device whose setters store little more than a pointer, so the engine's own work dominates. Both
 * sides of the pass comparison talk to that kind of device, and the baseline sends it the states
 * the pass has cached. main starts the engine, lets the reporter collect a time per run name, then
 * looks the pairs up by those names.
 */
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/ShaderRuntime/ProgramData.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

// Pass application beside the least it could cost:
// - ApplyPass of one unchanged property sheet on the test device with recording
//   off, beside one hash lookup plus the four state calls (goal: at most 2x);
// - a repeated keyword request of a program beside one hash lookup.

namespace
{
// The recording device with the calls pass application makes left unrecorded.
class QuietDevice : public RecordingGfxDevice
{
public:
    // Each setter costs one pointer store behind a virtual call, the same for ApplyPass and for
    // the baseline loop, so the device's share cancels out of the comparison.
    void SetBlendState(const DeviceBlendState* state) override { m_Blend = state; }
    void SetDepthState(const DeviceDepthState* state) override { m_Depth = state; }
    void SetRasterState(const DeviceRasterState* state) override { m_Raster = state; }
    void SetStencilState(const DeviceStencilState* state, int32_t) override { m_Stencil = state; }
    void SetShadersMainThread(const Shading::SubProgram* const programs[6], const ShaderPropertySheet*,
                              const ShaderPropertySheet*) override
    {
        // One of the six program slots is stored, which keeps this call as cheap as the state
        // setters.
        m_Vertex = programs[1];
    }

private:
    const DeviceBlendState* m_Blend = nullptr;
    const DeviceDepthState* m_Depth = nullptr;
    const DeviceRasterState* m_Raster = nullptr;
    const DeviceStencilState* m_Stencil = nullptr;
    const Shading::SubProgram* m_Vertex = nullptr;
};

struct KeywordSetHash
{
    // XOR folds both words into one before hashing. Sets that fold to the same value collide, and
    // the map's equality test then tells them apart.
    size_t operator()(const ShaderKeywordSet& set) const { return std::hash<uint64_t>()(set.words[0] ^ set.words[1]); }
};

// The caller gets the creating reference and has to release it once something else holds the
// program.
Shading::Program* MakeProgram(int32_t kind)
{
    auto* program = new Shading::Program(4, kind);
    // The list contains both sets the benchmarks ask for, SPOT and SPOT FOG_EXP2, so each request
    // has an exact match.
    for (const char* keywords : {"", "SPOT", "FOG_EXP2", "SPOT FOG_EXP2"})
        program->AddSubProgram(new Shading::SubProgram(5, {}, nullptr, ShaderKeywordSet::Parse(keywords)));
    return program;
}

struct PassSetup
{
    // Declared first and therefore destroyed last, after the sheets and the context.
    QuietDevice device;
    ShaderPropertySheet local{kMemMaterial};
    ShaderPropertySheet global{kMemShader};
    ShaderPassContext context;
    Shading::Pass* pass = new Shading::Pass(Shading::kPassNormal);

    PassSetup()
    {
        // Both globals now point into this object, so only one PassSetup may be alive at a time.
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        context.globalProperties = &global;
        context.keywords = ShaderKeywordSet::Parse("SPOT");
        for (int32_t kind : {Shading::kProgramVertex, Shading::kProgramFragment})
        {
            Shading::Program* program = MakeProgram(kind);
            pass->GetState().SetProgram(kind, program);
            // The pass state keeps the program from here on; this gives up the reference
            // MakeProgram returned.
            program->Release(kMemShader);
        }
        Shading::RenderStateValues& values = pass->GetState().values;
        // The source blend is the one value read from a property, which makes the resulting state
        // depend on the sheet. The others are literals.
        values.srcBlend = Shading::StateValue::Property(FastPropertyName::GetID("_SrcBlend"));
        values.dstBlend = values.zTest = Shading::StateValue::Literal(4);
        values.colorMask = Shading::StateValue::Literal(15);
        local.SetFloat(FastPropertyName::GetID("_SrcBlend"), 0, 5);
        // This comes after the sheet is filled because the source blend is read from it. The
        // baseline takes the front of the cached states, so at least one set must exist by now.
        pass->GetState().PrecomputeStates(1, &local, &global);
    }
    ~PassSetup()
    {
        // The pass goes while the device is still installed, and the globals are cleared before
        // the device member itself is destroyed.
        pass->Release();
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
    }
};

void BM_ApplyPass(benchmark::State& state)
{
    PassSetup setup;
    for (auto _ : state)
        benchmark::DoNotOptimize(setup.pass->ApplyPass(1, &setup.local, setup.context, nullptr));
}

// One hash lookup and the four state calls every application makes at least.
void BM_HashLookupAndFourVirtualCalls(benchmark::State& state)
{
    PassSetup setup;
    GfxDevice& device = setup.device;
    std::unordered_map<ShaderKeywordSet, const void*, KeywordSetHash> map;
    // Sixty-four sets of one keyword each fill the table. The mapped value is never read, so the
    // map's own address will do.
    for (int i = 0; i < 64; ++i)
    {
        ShaderKeywordSet set;
        set.Enable(i);
        map.emplace(set, &map);
    }
    // Taken from the cache before the loop, so that the loop pays for the four calls and not for
    // finding their arguments.
    const Shading::DeviceStateSet& states = setup.pass->GetState().GetCachedStates().front();
    const ShaderKeywordSet key = setup.context.keywords;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.find(key));
        device.SetBlendState(states.blend);
        device.SetDepthState(states.depth);
        device.SetRasterState(states.raster);
        device.SetStencilState(states.stencil, 0);
    }
}

void BM_RepeatedKeywordRequest(benchmark::State& state)
{
    PassSetup setup;
    Shading::Program* program = setup.pass->GetState().GetProgram(Shading::kProgramVertex);
    const ShaderKeywordSet request = ShaderKeywordSet::Parse("SPOT FOG_EXP2");
    for (auto _ : state)
    {
        ShaderKeywordSet chosen;
        int32_t status;
        benchmark::DoNotOptimize(program->GetSubProgram(request, &chosen, &status));
    }
}

void BM_HashLookup(benchmark::State& state)
{
    std::unordered_map<ShaderKeywordSet, const void*, KeywordSetHash> map;
    for (int i = 0; i < 64; ++i)
    {
        ShaderKeywordSet set;
        set.Enable(i);
        map.emplace(set, &map);
    }
    const ShaderKeywordSet key = ShaderKeywordSet::Parse("SPOT FOG_EXP2");
    for (auto _ : state)
        benchmark::DoNotOptimize(map.find(key));
}

// A fixed iteration count becomes part of the run name, which is why main asks for
// "/iterations:100000". If the two drift apart, TimeOf finds nothing and the ratio prints as 0.00.
BENCHMARK(BM_ApplyPass)->Iterations(100000);
BENCHMARK(BM_HashLookupAndFourVirtualCalls)->Iterations(100000);
BENCHMARK(BM_RepeatedKeywordRequest);
BENCHMARK(BM_HashLookup);
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("ShaderBenchmark");

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons(
        {{"BM_ApplyPass/iterations:100000", "BM_HashLookupAndFourVirtualCalls/iterations:100000"}},
        "ApplyPass of an unchanged sheet costs at most 2x a hash lookup and four state calls",
        "one hash lookup of the pass's program and the four state calls to the device, the least an unchanged pass "
        "must also do");
    reporter.PrintComparisons({{"BM_RepeatedKeywordRequest", "BM_HashLookup"}},
                              "a repeated keyword request costs about one hash lookup",
                              "one hash lookup of the same keyword set, the find a repeated request also makes");
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
