/*
 * Runs small text packages through the whole kit: the linker turns packages into a blob, and the
 * engine computes images from it. Link selects outputs and returns a copy of the blob, Compute
 * loads that copy and requests the outputs, and the engine's callbacks hand the finished images to
 * a Recorder. The fixture owns the engine context and one handle, and a global pointer lets the
 * linker's callback find the recorder. The last two tests need no engine: they check which package
 * texts and linker calls are refused, and with what message or code.
 */
#include "External/ProceduralKit/ProceduralKit.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace ProceduralKit;

namespace
{
// An input line gives name, type, identifier and default values; an output line gives name, UID
// and the node it shows. "$outputsize" holds powers of two, so Flat's "1 2" means 2 x 4 and Tiles'
// "3 2" means 8 x 4.
const char kPackage[] = R"(# two graphs sharing nothing
graph Flat
input $outputsize int2 1 1 2
input Tint float4 2 1 0.5 0 1
node base uniform colour=Tint
output Colour 10 base
end
graph Tiles
input $outputsize int2 3 3 2
input Cells int1 4 2
node squares checker cells=Cells a=0,0,0,1 b=1,1,1,1
node grain noise seed=7 octaves=2 scale=2
node mixed blend mode=multiply a=squares b=grain opacity=0.5
output Pattern 20 squares
output Mixed 21 mixed
end
)";

struct Delivered
{
    uint32_t uid;
    OutputImage image;
};

// Collects what the callbacks report and owns the delivered pixels. The destructor's free matches
// the malloc in MakeCallbacks, so the two must change together.
struct Recorder
{
    std::vector<Delivered> outputs;
    std::vector<std::pair<uint32_t, std::pair<uint32_t, uint32_t>>> renames; // kind, old, new
    ~Recorder()
    {
        for (Delivered& d : outputs)
            std::free(d.image.data);
    }
};
// The linker's UID callback receives three numbers and no user pointer, so it can reach the
// recorder only through this global. It must be set before Link runs, because a second package
// triggers the callback.
Recorder* gRecorder = nullptr;

EngineCallbacks MakeCallbacks(Recorder& recorder)
{
    EngineCallbacks callbacks;
    callbacks.user = &recorder;
    callbacks.allocate = [](void*, size_t size, size_t) { return std::malloc(size); };
    callbacks.deliver = [](void* user, EngineHandle*, uint32_t uid, const OutputImage& image) {
        // Only the image's description is copied; its data pointer is taken over and freed by the
        // recorder.
        static_cast<Recorder*>(user)->outputs.push_back({uid, image});
    };
    return callbacks;
}

// Links the pushed packages with the given outputs kept as plain RGBA shuffles.
std::string Link(const std::vector<std::string>& packages, const std::vector<uint32_t>& sources,
                 std::vector<uint32_t>& created, const std::vector<std::array<int32_t, 5>>& fixed = {})
{
    LinkerContext* context = nullptr;
    LinkerHandle* handle = nullptr;
    EXPECT_EQ(LinkerContextCreate(&context, kLinkerVersion, kLinkerMode), 0);
    EXPECT_EQ(LinkerContextSetCallback(context, kCallbackUIDChanged, [](uint32_t kind, uint32_t from, uint32_t to) {
        gRecorder->renames.push_back({kind, {from, to}});
    }), 0);
    EXPECT_EQ(LinkerHandleCreate(&handle, context), 0);
    for (const std::string& package : packages)
        EXPECT_EQ(LinkerHandlePushPackage(handle, package.data(), uint32_t(package.size())), 0);
    for (uint32_t uid : sources)
    {
        // Each channel names a source output, a component and the two levels that 0 and 1 map to.
        // Taking component c for channel c with levels 0 and 1 passes the colour through
        // unchanged.
        ChannelShuffle shuffle{};
        for (uint32_t c = 0; c < 4; ++c)
            shuffle.channels[c] = {uid, c, 0, 1};
        uint32_t made = 0;
        EXPECT_EQ(LinkerHandleCreateOutput(handle, &made, 0, 0, 2, &shuffle), 0);
        EXPECT_EQ(LinkerHandleSelectOutputs(handle, kSelectAdd, made), 0);
        // The linker assigns the new output's UID, and the engine is asked for that one, not for
        // the source's. The order follows the sources.
        created.push_back(made);
    }
    // The first of the five numbers is the input's identifier, the other four its value.
    for (const auto& f : fixed)
        EXPECT_EQ(LinkerHandleFixInput(handle, uint32_t(f[0]), &f[1]), 0);
    const void* blob = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(LinkerHandleLink(handle, &blob, &size), 0);
    // The blob is copied while the handle it came from still exists, so the result does not depend
    // on that handle's lifetime.
    std::string copy(static_cast<const char*>(blob), size);
    LinkerHandleRelease(handle);
    LinkerContextRelease(context);
    return copy;
}

std::vector<InputDescriptor> Descriptors(EngineHandle* handle)
{
    std::vector<InputDescriptor> all;
    InputDescriptor d{};
    // The number of inputs is not asked for: indices are tried from 0 until the first call that
    // fails.
    for (uint32_t i = 0; EngineGetInputDescriptor(handle, i, &d) == 0; ++i)
        all.push_back(d);
    return all;
}

// The recorder is a member, so it is destroyed after TearDown has released the engine, and the
// images stay readable for the whole test.
class ProceduralKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gRecorder = &recorder;
        ASSERT_EQ(EngineContextCreate(&engine, MakeCallbacks(recorder)), 0);
    }
    void TearDown() override
    {
        // The handle is still null when a test stopped before creating it. It is released before
        // the context it was made from.
        if (handle)
            EngineHandleRelease(handle);
        EngineContextRelease(engine);
        gRecorder = nullptr;
    }
    // Leaves the handle in the fixture so that a test can go on using it. A failed assertion in
    // here ends only this helper, not the test that called it.
    void Compute(const std::string& blob, const std::vector<uint32_t>& outputs)
    {
        ASSERT_EQ(EngineHandleCreate(&handle, engine, blob.data(), uint32_t(blob.size()), nullptr), 0);
        ASSERT_EQ(EnginePushOutputs(handle, 2, outputs.data(), uint32_t(outputs.size()), 0), 0);
        ASSERT_EQ(EngineCompute(handle, 0), 0);
    }

    Recorder recorder;
    EngineContext* engine = nullptr;
    EngineHandle* handle = nullptr;
};
} // namespace

TEST_F(ProceduralKitTest, UniformOutputFillsTheFullChainAtTheOutputSize)
{
    std::vector<uint32_t> created;
    // The vector is passed by reference, so Compute sees the UIDs that Link has added.
    Compute(Link({kPackage}, {10}, created), created);
    ASSERT_EQ(recorder.outputs.size(), 1u);
    const OutputImage& image = recorder.outputs[0].image;
    // "$outputsize" 1, 2: 2 x 4, chain 2x4, 1x2, 1x1; mip count 0 asks for the full chain.
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 4);
    EXPECT_EQ(image.mipCount, 0);
    EXPECT_EQ(image.pixelFormat, 0);
    const uint8_t* bytes = static_cast<const uint8_t*>(image.data);
    // The levels lie one after another without gaps: 8, 2 and 1 texels of four bytes each. The
    // tint's 0.5 becomes 127.5 of 255 and is rounded to 128.
    for (size_t texel = 0; texel < 8 + 2 + 1; ++texel)
    {
        EXPECT_EQ(bytes[texel * 4 + 0], 255);
        EXPECT_EQ(bytes[texel * 4 + 1], 128);
        EXPECT_EQ(bytes[texel * 4 + 2], 0);
        EXPECT_EQ(bytes[texel * 4 + 3], 255);
    }
}

TEST_F(ProceduralKitTest, PushedValuesChangeTheOutputAndFixedInputsLeaveTheDescriptors)
{
    std::vector<uint32_t> created;
    // Fixes identifier 1 to (0, 0), and two to the power 0 gives the 1 x 1 image checked below.
    std::string blob = Link({kPackage}, {10}, created, {{{1, 0, 0, 0, 0}}});
    ASSERT_EQ(EngineHandleCreate(&handle, engine, blob.data(), uint32_t(blob.size()), nullptr), 0);
    std::vector<InputDescriptor> inputs = Descriptors(handle);
    // "$outputsize" of Flat is fixed (1 x 1) and no descriptor any more.
    ASSERT_EQ(inputs.size(), 3u);
    // With the fixed input gone, Tint moves up to index 0, which is the index the push below uses;
    // its identifier stays 2.
    EXPECT_EQ(inputs[0].identifier, 2u);
    EXPECT_STREQ(inputs[0].name, "Tint");
    float tint[4] = {0, 0, 1, 0.5f};
    ASSERT_EQ(EnginePushInput(handle, 0, 0, kInputFloat4, tint, nullptr), 0);
    ASSERT_EQ(EnginePushOutputs(handle, 2, created.data(), 1, 0), 0);
    ASSERT_EQ(EngineCompute(handle, 0), 0);
    ASSERT_EQ(recorder.outputs.size(), 1u);
    EXPECT_EQ(recorder.outputs[0].image.width, 1);
    const uint8_t* bytes = static_cast<const uint8_t*>(recorder.outputs[0].image.data);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0, 0, 255, 128}));
    // A push of the wrong type is refused.
    EXPECT_NE(EnginePushInput(handle, 0, 0, kInputInt1, tint, nullptr), 0);
}

// Drives the linker directly, because Link builds only plain shuffles with a full mip chain.
TEST_F(ProceduralKitTest, ShuffleTakesComponentsAndLevels)
{
    LinkerContext* context = nullptr;
    LinkerHandle* linker = nullptr;
    ASSERT_EQ(LinkerContextCreate(&context, kLinkerVersion, kLinkerMode), 0);
    ASSERT_EQ(LinkerHandleCreate(&linker, context), 0);
    // The array's size includes its terminator, which is not part of the package text.
    ASSERT_EQ(LinkerHandlePushPackage(linker, kPackage, sizeof(kPackage) - 1), 0);
    // R from the tint's green inverted by the levels, G/B from its red, A from its blue.
    ChannelShuffle shuffle{{{10, 1, 1, 0}, {10, 0, 0, 1}, {10, 0, 0, 1}, {10, 2, 0, 1}}, 1};
    uint32_t made = 0;
    // The 1 asks for a single mip level, where Link passes 0 for the full chain; the delivered mip
    // count shows it.
    ASSERT_EQ(LinkerHandleCreateOutput(linker, &made, 0, 1, 2, &shuffle), 0);
    ASSERT_EQ(LinkerHandleSelectOutputs(linker, kSelectAdd, made), 0);
    const void* blob = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(LinkerHandleLink(linker, &blob, &size), 0);
    Compute(std::string(static_cast<const char*>(blob), size), {made});
    LinkerHandleRelease(linker);
    LinkerContextRelease(context);
    ASSERT_EQ(recorder.outputs.size(), 1u);
    EXPECT_EQ(recorder.outputs[0].image.mipCount, 1);
    const uint8_t* bytes = static_cast<const uint8_t*>(recorder.outputs[0].image.data);
    // The tint is (1, 0.5, 0, 1). Green 0.5 inverted is still 0.5, hence 128; red gives 255 twice,
    // and blue gives an alpha of 0.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{128, 255, 255, 0}));
}

TEST_F(ProceduralKitTest, SecondPushOfOnePackageIsRenumberedThroughTheCallback)
{
    std::vector<uint32_t> created;
    std::string blob = Link({kPackage, kPackage}, {10}, created);
    // Outputs 10, 20, 21 and identifiers 1..4 collide: new UIDs above 21, identifiers above 4.
    std::map<uint32_t, std::vector<std::pair<uint32_t, uint32_t>>> byKind;
    // Grouped by kind, because outputs and inputs are numbered separately; the order within a kind
    // is kept and checked.
    for (const auto& r : recorder.renames)
        byKind[r.first].push_back(r.second);
    EXPECT_EQ(byKind[kUIDKindOutput],
              (std::vector<std::pair<uint32_t, uint32_t>>{{10, 22}, {20, 23}, {21, 24}}));
    EXPECT_EQ(byKind[kUIDKindInput],
              (std::vector<std::pair<uint32_t, uint32_t>>{{1, 5}, {2, 6}, {3, 7}, {4, 8}}));
    ASSERT_EQ(EngineHandleCreate(&handle, engine, blob.data(), uint32_t(blob.size()), nullptr), 0);
    // Both copies keep their four inputs, since nothing was fixed.
    EXPECT_EQ(Descriptors(handle).size(), 8u);
}

TEST_F(ProceduralKitTest, OutputsAreDeterministicAndBudgetBoundsWhatIsKept)
{
    std::vector<uint32_t> created;
    std::string blob = Link({kPackage}, {21}, created);
    Compute(blob, created);
    // Outputs are requested again for the second computation, which then delivers a second image.
    ASSERT_EQ(EnginePushOutputs(handle, 2, created.data(), 1, 0), 0);
    ASSERT_EQ(EngineCompute(handle, 0), 0);
    ASSERT_EQ(recorder.outputs.size(), 2u);
    // These references point into the recorder's vector. They are used before the next
    // computation, whose delivery may move the elements.
    const OutputImage& a = recorder.outputs[0].image;
    const OutputImage& b = recorder.outputs[1].image;
    EXPECT_EQ(a.width, 8);
    EXPECT_EQ(a.height, 4);
    // 8x4, 4x2, 2x1, 1x1.
    EXPECT_EQ(std::memcmp(a.data, b.data, (32 + 8 + 2 + 1) * 4), 0);
    // Budget 0 keeps nothing between computations; a large one keeps the graph output.
    EXPECT_EQ(EngineGetRetainedBytes(handle), 0u);
    uint8_t record[kResourceRecordSize] = {};
    uint64_t budget = 1 << 20;
    // The record is a raw byte block with the 64-bit budget at offset 80, written with memcpy so
    // that alignment does not matter. The rest stays zero.
    std::memcpy(record + 80, &budget, 8);
    ASSERT_EQ(EngineSetMemoryBudget(handle, 0, record, nullptr, 0), 0);
    ASSERT_EQ(EnginePushOutputs(handle, 2, created.data(), 1, 0), 0);
    ASSERT_EQ(EngineCompute(handle, 0), 0);
    // The kept output is the 8 x 4 image alone, 32 texels at 16 bytes each, or 512 bytes; its
    // smaller levels are not counted.
    EXPECT_EQ(EngineGetRetainedBytes(handle), 32u * 16u);
}

TEST_F(ProceduralKitTest, ImageInputIsRequestedWhenPushedWithoutPixels)
{
    // An output size of "0 0" is 1 x 1, so the one pixel supplied below is the whole result.
    const char package[] = "graph G\ninput $outputsize int2 1 0 0\ninput Picture image 2\n"
                           "node picture image input=Picture\noutput Out 1 picture\nend\n";
    std::vector<uint32_t> created;
    std::string blob = Link({package}, {1}, created);
    // Static, so the lambda can use it without a capture and the pixel outlives the callback that
    // hands out its address.
    static const uint8_t kPixel[4] = {1, 2, 3, 4};
    // The fixture's context was created without an image request callback, so this test makes its
    // own context with one.
    EngineCallbacks callbacks = MakeCallbacks(recorder);
    callbacks.requestImage = [](void*, EngineHandle*, ImageDescription& description) {
        EXPECT_EQ(description.textureID, 77);
        description.width = description.height = 1;
        description.pixels = kPixel;
        return true;
    };
    EngineContext* context = nullptr;
    ASSERT_EQ(EngineContextCreate(&context, callbacks), 0);
    EngineHandle* h = nullptr;
    ASSERT_EQ(EngineHandleCreate(&h, context, blob.data(), uint32_t(blob.size()), nullptr), 0);
    // The description starts zeroed and gets an ID but no pixels, which makes the engine ask for
    // them during the computation. The ID tells the callback which picture is meant.
    ImageDescription description{};
    description.textureID = 77;
    // Picture is the graph's second input and therefore index 1; "$outputsize" is index 0.
    ASSERT_EQ(EnginePushInput(h, 0, 1, kInputImage, &description, nullptr), 0);
    ASSERT_EQ(EnginePushOutputs(h, 2, created.data(), 1, 0), 0);
    ASSERT_EQ(EngineCompute(h, 0), 0);
    ASSERT_EQ(recorder.outputs.size(), 1u);
    const uint8_t* bytes = static_cast<const uint8_t*>(recorder.outputs[0].image.data);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    // TearDown releases only the fixture's own handle and context, so these are released here, the
    // handle first.
    EngineHandleRelease(h);
    EngineContextRelease(context);
}

TEST(ProceduralKitPackage, BadTextsAreRefusedWithTheirLine)
{
    // A message names the line on which the problem is noticed, which for a missing "end" is the
    // last line of the text. Nodes may refer only to nodes defined above them, and an output UID
    // of 0 is refused.
    struct Case
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "no graph"},
        {"graph G\nnode a noise\noutput O 1 a\n", "line 3: graph 'G' has no end"},
        {"graph G\nnode a fog\n", "line 2: unknown node kind 'fog'"},
        {"graph G\nnode b blend a=x b=x\n", "line 2: node 'x' is not defined before its use"},
        {"graph G\ninput T float2 1 0\n", "line 2: input 'T' needs 2 default values"},
        {"graph G\ninput T float1 1\ninput U float1 1\n", "line 3: input identifier 1 used twice"},
        {"graph G\nnode a noise\noutput O 0 a\nend\n", "line 3: bad output UID '0'"},
        {"graph G\nnode a levels\n", "line 2: node 'a' needs 'source'"},
        {"graph G\nnode a noise seed=nothing\n", "line 2: 'nothing' is neither numbers nor a value input"},
        {"graph G\nnode a noise\nend\n", "line 3: graph 'G' has no output"},
        {"shuffle 1\n", "line 1: unknown directive 'shuffle'"},
    };
    for (const Case& c : cases)
    {
        char message[256];
        // The length is passed explicitly, without the terminator, and the buffer's size bounds
        // the message.
        EXPECT_FALSE(ValidatePackage(c.text, std::strlen(c.text), message, sizeof(message))) << c.text;
        EXPECT_STREQ(message, c.message) << c.text;
    }
    char message[256];
    EXPECT_TRUE(ValidatePackage(kPackage, sizeof(kPackage) - 1, message, sizeof(message))) << message;
}

TEST(ProceduralKitLinker, RefusesWhatItCannotLink)
{
    LinkerContext* context = nullptr;
    // A refused version is followed by a second creation into the same pointer, which must then
    // succeed.
    EXPECT_NE(LinkerContextCreate(&context, 0x10000, kLinkerMode), 0);
    ASSERT_EQ(LinkerContextCreate(&context, kLinkerVersion, kLinkerMode), 0);
    LinkerHandle* handle = nullptr;
    ASSERT_EQ(LinkerHandleCreate(&handle, context), 0);
    EXPECT_NE(LinkerHandlePushPackage(handle, "graph", 5), 0);
    ASSERT_EQ(LinkerHandlePushPackage(handle, kPackage, sizeof(kPackage) - 1), 0);
    const void* blob = nullptr;
    uint32_t size = 0;
    // A valid package alone is not enough to link: at least one output has to be selected first.
    EXPECT_EQ(LinkerHandleLink(handle, &blob, &size), kErrorNothingSelected);
    EXPECT_EQ(LinkerHandleSelectOutputs(handle, kSelectAdd, 99), kErrorUnknownOutput);
    int32_t value[4] = {1, 1, 0, 0};
    EXPECT_EQ(LinkerHandleFixInput(handle, 99, value), kErrorUnknownInput);
    // One unknown source is enough for a refusal: only the first channel names 99, while the other
    // three use the existing output 10.
    ChannelShuffle shuffle{{{99, 0, 0, 1}, {10, 0, 0, 1}, {10, 0, 0, 1}, {10, 0, 0, 1}}, 0};
    uint32_t made = 0;
    EXPECT_EQ(LinkerHandleCreateOutput(handle, &made, 0, 0, 2, &shuffle), kErrorUnknownOutput);
    LinkerHandleRelease(handle);
    LinkerContextRelease(context);
}
