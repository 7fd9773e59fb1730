/*
 * Gives a pass's chosen programs their property values in two ways and checks each. In the first
 * test, hand-built programs sit by kind in a six-slot array, one packing call resolves their
 * parameters from two sheets into a byte buffer, and the per-kind pointers it hands back are read
 * as key and float records. In the second, a similar array goes to a device with its sheets as
 * they are, and the recorded device calls are counted.
 */
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/ShaderRuntime/GraphicsHelper.h"
#include "Runtime/ShaderRuntime/ProgramData.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Runtime/ShaderRuntime/ShaderTestDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

// The programs of a pass resolved for a device that cannot read sheets itself.
namespace
{
std::unique_ptr<Shading::SubProgram> NewSubProgram(const char* vectorName, int32_t index)
{
    auto subProgram =
        std::make_unique<Shading::SubProgram>(kGpuProgramGLES3, std::vector<uint8_t>{'v'}, nullptr, ShaderKeywordSet());
    // The GPU program has to exist by now, since the packing test asserts that it is not null and
    // compares the packed pointer with it.
    subProgram->EnsureGpuProgram();
    subProgram->GetParameters().AddVectorParam(vectorName, index, 0, 0, 4, -1, nullptr);
    subProgram->GetParameters().FinishParameters();
    return subProgram;
}

// The first record of a value stream: its key and four floats.
struct FirstRecord
{
    uint32_t key;
    float values[4];
};
FirstRecord ReadFirstRecord(const uint8_t* stream)
{
    // Copying avoids reading floats through a byte pointer of unknown alignment. The key is bytes
    // 0 to 3 and the floats are bytes 4 to 19.
    FirstRecord record;
    std::memcpy(&record.key, stream, 4);
    std::memcpy(record.values, stream + 4, 16);
    return record;
}
} // namespace

TEST(GraphicsHelperTest, EachProgramsValuesComeFromTheLocalSheetBeforeTheGlobalOne)
{
    ShaderTestDevice device;
    auto vertex = NewSubProgram("_HelperTint", 3);
    auto fragment = NewSubProgram("_HelperOther", 5);
    ASSERT_NE(vertex->GetGpuProgram(), nullptr);
    const Shading::SubProgram* chosen[6] = {nullptr, vertex.get(), fragment.get()};

    ShaderPropertySheet local{kMemShader};
    ShaderPropertySheet global{kMemShader};
    // The tint is in both sheets, so reading back 1 to 4 shows that the local one wins; the other
    // name is only in the global sheet, so 5 to 8 shows the fallback.
    local.SetVector(FastPropertyName::GetID("_HelperTint"), Vector4f{1, 2, 3, 4}, 0);
    global.SetVector(FastPropertyName::GetID("_HelperTint"), Vector4f{9, 9, 9, 9}, 0);
    global.SetVector(FastPropertyName::GetID("_HelperOther"), Vector4f{5, 6, 7, 8}, 0);

    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    // Left uninitialised on purpose of the last loop: its null checks rely on the call writing the
    // empty slots too.
    GpuProgram* programs[6];
    const GpuProgramParameters* parameters[6];
    const uint8_t* values[6];
    GraphicsHelper::PackShaderStageParameters(buffer, programs, parameters, values, chosen, &local, &global);

    struct Expected
    {
        int32_t kind;
        uint32_t index;
        float first, last;
    };
    for (const Expected& expected : {Expected{1, 3, 1, 4}, Expected{2, 5, 5, 8}})
    {
        SCOPED_TRACE(expected.kind);
        const Shading::SubProgram* subProgram = chosen[expected.kind];
        EXPECT_EQ(programs[expected.kind], subProgram->GetGpuProgram());
        EXPECT_EQ(parameters[expected.kind], &subProgram->GetParameters());
        ASSERT_NE(values[expected.kind], nullptr);
        const FirstRecord record = ReadFirstRecord(values[expected.kind]);
        // The parameter index fills the low 16 bits below a 1, so index 3 gives 65539 and index 5
        // gives 65541.
        EXPECT_EQ(record.key, (1u << 16) | expected.index);
        EXPECT_EQ(record.values[0], expected.first);
        EXPECT_EQ(record.values[3], expected.last);
    }
    for (int32_t kind : {0, 3, 4, 5})
    {
        EXPECT_EQ(programs[kind], nullptr);
        EXPECT_EQ(parameters[kind], nullptr);
        EXPECT_EQ(values[kind], nullptr);
    }
}

TEST(GraphicsHelperTest, ADeviceThatReadsSheetsItselfGetsThemUnresolved)
{
    ShaderTestDevice device;
    auto vertex = NewSubProgram("_HelperTint", 3);
    const Shading::SubProgram* chosen[6] = {nullptr, vertex.get()};
    GraphicsHelper::SetShaders(device, chosen, nullptr, nullptr);
    EXPECT_EQ(std::count(device.calls.begin(), device.calls.end(), "SetShadersMainThread"), 1);
}
