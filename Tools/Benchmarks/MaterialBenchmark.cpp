/*
 * Times writes of one float property through a Material and through a bare ShaderPropertySheet
 * built from the same properties, then counts the heap allocations of 10,000 material writes. Main
 * starts the engine, installs a recording device and creates one shader and one material, which
 * both benchmarks and the allocation count share through gMaterial. That material must therefore
 * exist before any benchmark runs and is deleted only after the last count.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Player/EngineClassList.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

// Material::SetFloat on data nobody else holds beside ShaderPropertySheet::SetFloat
// on a sheet of the same properties (goal: within 2x, and no copy of the data).

namespace
{
// The programs are mere placeholders, as nothing is drawn; what matters is the property list, from
// which _Value is the one written.
const char kShaderText[] = R"shader(Shader "Bench/Material" {
Properties { _A ("A", Float) = 0 _B ("B", Float) = 1 _Value ("Value", Float) = 2 _Color ("Color", Color) = (1, 1, 1, 1) }
SubShader { Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } } }
}
)shader";

Material* gMaterial = nullptr;

void BM_MaterialSetFloat(benchmark::State& state)
{
    const FastPropertyName name = FastPropertyName::GetID("_Value");
    // Kept to compare addresses after the loop: if SetFloat had replaced the data by a copy, the
    // pointer would differ. The counter is therefore a flag, 0 or 1, not a number of copies.
    const SharedMaterialData* before = gMaterial->GetSharedData();
    float value = 0.0f;
    for (auto _ : state)
    {
        gMaterial->SetFloat(name, value);
        value += 1.0f;
    }
    // Unshared data is written in place: a copy here would be an allocation per call.
    state.counters["copies"] = gMaterial->GetSharedData() == before ? 0 : 1;
}

// The heap allocations of many SetFloat calls on unshared data once the property exists.
uint64_t AllocationsOfSetFloat()
{
    const FastPropertyName name = FastPropertyName::GetID("_Value");
    // The first write comes before the count starts, so anything allocated to create the property
    // is left out.
    gMaterial->SetFloat(name, 0.0f);
    const uint64_t before = MemoryManager::GetThreadAllocationCount();
    for (int i = 0; i < 10000; ++i)
        gMaterial->SetFloat(name, float(i));
    return MemoryManager::GetThreadAllocationCount() - before;
}

void BM_SheetSetFloat(benchmark::State& state)
{
    // Built from the material's own properties, so both benchmarks look up the name among the same
    // set.
    ShaderPropertySheet sheet(kMemMaterial, gMaterial->GetSharedData()->properties);
    const FastPropertyName name = FastPropertyName::GetID("_Value");
    float value = 0.0f;
    for (auto _ : state)
    {
        sheet.SetFloat(name, 0, value);
        value += 1.0f;
    }
    // Makes the written values count as used, so the compiler cannot drop the writes.
    benchmark::DoNotOptimize(sheet.GetValueData());
}

BENCHMARK(BM_MaterialSetFloat);
BENCHMARK(BM_SheetSetFloat);
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("MaterialBenchmark");
    RegisterAllClasses();
    RunClassRegistrations();

    RecordingGfxDevice device;
    SetGfxDevice(&device);
    auto* shader =
        static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    shader->SetScriptTextDefault(kShaderText);
    gMaterial = Material::CreateMaterial(shader, 0);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons({{"BM_MaterialSetFloat", "BM_SheetSetFloat"}},
                              "Material::SetFloat on unshared data costs at most 2x the sheet's SetFloat",
                              "ShaderPropertySheet::SetFloat on a sheet of the same properties, the write "
                              "Material::SetFloat also makes to its own sheet");
    std::printf("\nheap allocations in 10000 Material::SetFloat calls: %llu (goal: 0)\n",
                static_cast<unsigned long long>(AllocationsOfSetFloat()));
    benchmark::Shutdown();
    // The material goes before the shader it was created from.
    DeleteObject(gMaterial);
    DeleteObject(shader);
    // The device is a local of main, so the global pointer is cleared before it is destroyed.
    SetGfxDevice(nullptr);
    return EXIT_SUCCESS;
}
