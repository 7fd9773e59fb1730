/*
 * Checks how the build settings' list of graphics APIs becomes the numbers handed to the shell,
 * and how a render buffer record is filled in from its description. The two are independent: the
 * first needs a BuildSettings manager in its slot, the second runs without a fixture or a device.
 */
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/iPhone/DisplayEntryPoints.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class RenderingAPIsTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        m_Settings = CreateManager<BuildSettings>(ClassID::BuildSettings, kBuildSettingsSlot);
    }
    // Returns only as many numbers as were reported written. The array has four places, so
    // capacity must not exceed 4.
    std::vector<int32_t> Allowed(std::vector<int32_t> graphicsAPIs, int32_t capacity = 3)
    {
        m_Settings->m_GraphicsAPIs.assign(graphicsAPIs.begin(), graphicsAPIs.end());
        int32_t out[4] = {-1, -1, -1, -1};
        const int32_t count = GetAllowedRenderingAPIs(capacity, out);
        return std::vector<int32_t>(out, out + count);
    }
    BuildSettings* m_Settings = nullptr;
};
} // namespace

TEST_F(RenderingAPIsTest, OnlyTheFirstThreeKnownEntriesCount)
{
    struct Case
    {
        std::vector<int32_t> graphicsAPIs;
        std::vector<int32_t> allowed;
    };
    // Known entries are translated: 16 gives 4, 11 gives 3 and 8 gives 2. Repeated entries are
    // kept, so {4, 16, 16, 8} gives {4, 4}: the first 4 is unknown as an input and the 8 is in
    // fourth place.
    const Case cases[] = {
        {{16, 11, 8}, {4, 3, 2}}, {{11, 8}, {3, 2}}, {{16}, {4}},
        {{17, 11, 42, 8}, {3}},              // unknown ones skipped, the fourth never read
        {{4, 16, 16, 8}, {4, 4}}, {{}, {2}}, // nothing listed: OpenGL ES 2
        {{17, 21}, {2}},                     // nothing known: OpenGL ES 2
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.graphicsAPIs));
        EXPECT_EQ(Allowed(c.graphicsAPIs), c.allowed);
    }
    // A smaller capacity cuts the list off at the end and keeps its order.
    EXPECT_EQ(Allowed({16, 11, 8}, 2), (std::vector<int32_t>{4, 3}));
}

TEST(MetalShellRenderBuffers, ARecordForAShellTextureTakesOneToFourSamples)
{
    struct Case
    {
        int32_t asked;
        int32_t kept;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{4, 4}, Case{16, 4}})
    {
        RenderBufferDesc desc;
        desc.width = 8;
        desc.height = 4;
        desc.samples = c.asked;
        RenderBufferHandle handle = WrapMetalRenderBuffer(nullptr, true, nullptr, nullptr, desc);
        EXPECT_EQ(handle->samples, c.kept) << c.asked;
        EXPECT_EQ(handle->dimension, 2);
        EXPECT_EQ(handle->width, 8);
        // No device and no Metal shell here: the record is the shell's own memory.
        static_cast<MetalRenderSurface*>(handle)->~MetalRenderSurface();
        // The destructor call above ends the object but leaves its memory, which is given back
        // here. The handle's fields must be read before both steps.
        ROVED_FREE(kMemGfxDevice, handle);
    }
}
