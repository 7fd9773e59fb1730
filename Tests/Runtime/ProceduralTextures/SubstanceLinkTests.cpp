/*
 * Links copies of material states into engine data and runs generation passes on them directly, on
 * the test's own thread, since the queue is started without its processing thread. LinkSubstances
 * takes a batch and leaves its result in the states: flags, shared linked data, input indices and
 * output UIDs. RunGenerationPass then puts images into the system's map of generated outputs,
 * whose pixels must be freed before the map is cleared. The last test covers copying the linked
 * data itself, including a refused allocation in a child process.
 */
#include "External/ProceduralKit/ProceduralKit.h"
#include "Runtime/ProceduralTextures/SubstanceLink.h"
#include "Tests/Runtime/ProceduralTextures/ProceduralTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <cstring>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
class SubstanceLinkTest : public ProceduralTest
{
protected:
    void SetUp() override
    {
        ProceduralTest::SetUp();
        system = &StartSystem(false);
    }
    void TearDown() override
    {
        // Clearing the map does not free the pixels, so each image still there is freed first.
        // This also covers tests that end with an image left in the map.
        for (auto& [id, image] : system->GetGeneratedOutputs())
            FreeSubstanceOutputImage(image);
        system->GetGeneratedOutputs().clear();
        // The states go while the system and the package still exist; the base TearDown gets rid
        // of both.
        states.clear();
        ProceduralTest::TearDown();
    }

    // A copy of a fresh material's state for the graph (mode 0: nothing queued).
    ProceduralMaterialState& State(const char* graph, uint32_t flags = 0,
                                   std::vector<std::pair<std::string, std::vector<float>>> values = {})
    {
        ProceduralMaterialSetup setup;
        setup.graph = graph;
        setup.loadingMode = kSubstanceLoadNothing;
        setup.flags = flags;
        setup.values = std::move(values);
        ProceduralMaterial* material = MakeMaterial(setup);
        // Held by pointer so that references returned earlier stay valid when the vector grows
        // with later calls.
        states.push_back(std::make_unique<ProceduralMaterialState>());
        states.back()->CopyFromMaterial(*material);
        return *states.back();
    }
    // The pointers are borrowed from states, and their order is the order in which the batch is
    // linked.
    std::vector<ProceduralMaterialState*> Batch(std::initializer_list<ProceduralMaterialState*> list) { return list; }

    // Borrowed from the base fixture, which owns the system and destroys it in its TearDown.
    SubstanceSystem* system = nullptr;
    std::vector<std::unique_ptr<ProceduralMaterialState>> states;
};
} // namespace

TEST_F(SubstanceLinkTest, LinkedStateMatchesEveryInputAndShufflesItsOutputs)
{
    ProceduralMaterialState& bricks = State("Bricks");
    LinkSubstances(*system, Batch({&bricks}));
    ASSERT_FALSE(bricks.flags & kSubstanceFailed);
    EXPECT_TRUE(bricks.flags & kSubstanceLinked);
    ASSERT_NE(bricks.linkedData, nullptr);
    EXPECT_NE(bricks.linkedData->engineHandle, nullptr);
    // A single state was linked, so the data has one user.
    EXPECT_EQ(bricks.linkedData->userCount.load(), 1u);
    for (const SubstanceInput& input : bricks.inputs)
        EXPECT_NE(input.internalIndex, uint32_t(-1)) << input.name;
    // Every output now has the UID of its created (shuffled) output, above the package's.
    for (const ProceduralOutputInfo& output : bricks.outputs)
    {
        EXPECT_GT(output.LinkedUID(), 11u);
        // The selection follows the new UID, so what is selected for computing is the shuffled
        // output and not the package's own.
        EXPECT_EQ(output.selectionUID, output.LinkedUID());
    }
    // The package's pushed marks live only during the link.
    EXPECT_EQ(m_Package->pushed, 0);
    EXPECT_TRUE(m_Package->pushedPrototypes.empty());
}

TEST_F(SubstanceLinkTest, FailedAndBakedStatesMakeNoLinkedData)
{
    ProceduralMaterialState& failed = State("Bricks");
    // Marked before linking, as if an earlier step had failed.
    failed.flags |= kSubstanceFailed;
    ProceduralMaterialState& baked = State("Marble");
    baked.loadingMode = kSubstanceBakeAndDiscard;
    LogCapture log;
    LinkSubstances(*system, Batch({&failed, &baked}));
    EXPECT_EQ(failed.linkedData, nullptr);
    EXPECT_EQ(baked.linkedData, nullptr);
    // Being passed over because of its mode is not a failure, and the empty log confirms that
    // neither state was reported.
    EXPECT_FALSE(baked.flags & kSubstanceFailed);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(SubstanceLinkTest, PackageIsPushedOncePerPrototypeName)
{
    // Two prototypes of one package share one push: nothing collides, nothing is renamed.
    ProceduralMaterialState& bricks = State("Bricks");
    ProceduralMaterialState& marble = State("Marble");
    LinkSubstances(*system, Batch({&bricks, &marble}));
    // The flags are combined with AND, so the bit is left only if both states have it.
    ASSERT_TRUE((bricks.flags & marble.flags) & kSubstanceLinked);
    // States of one batch share one linked data object, even when their prototypes differ.
    EXPECT_EQ(bricks.linkedData, marble.linkedData);
    for (const ProceduralMaterialState* state : {&bricks, &marble})
        for (const SubstanceInput& input : state->inputs)
            EXPECT_EQ(input.linkedIdentifier, input.internalIdentifier) << input.name;

    // The same prototype twice pushes twice: the second copy's identifiers are renumbered.
    ProceduralMaterialState& first = State("Bricks");
    ProceduralMaterialState& second = State("Bricks");
    // The repeated name within a single batch is what forces the second push; the two states are
    // otherwise alike.
    LinkSubstances(*system, Batch({&first, &second}));
    ASSERT_TRUE((first.flags & second.flags) & kSubstanceLinked);
    for (size_t i = 0; i < first.inputs.size(); ++i)
    {
        EXPECT_EQ(first.inputs[i].linkedIdentifier, first.inputs[i].internalIdentifier);
        // internalIdentifier keeps the package's number while linkedIdentifier holds the one used
        // in the linked data, so the second copy is where they part.
        EXPECT_NE(second.inputs[i].linkedIdentifier, second.inputs[i].internalIdentifier);
        // Different indices keep a value set for one material from reaching its twin.
        EXPECT_NE(second.inputs[i].internalIndex, first.inputs[i].internalIndex);
    }
}

TEST_F(SubstanceLinkTest, UnmatchedInputFailsUnlessItIsAFixedSizeOrSeed)
{
    ProceduralMaterialState& fixed = State("Marble", kSubstanceFixedSizeAndSeed);
    LinkSubstances(*system, Batch({&fixed}));
    EXPECT_TRUE(fixed.flags & kSubstanceLinked);
    // Compared both ways: size and seed inputs must have no index, and every other input must have
    // one.
    for (const SubstanceInput& input : fixed.inputs)
        EXPECT_EQ(input.internalIndex == uint32_t(-1), input.IsSizeOrSeed()) << input.name;

    ProceduralMaterialState& stray = State("Marble");
    SubstanceInput unknown;
    unknown.name = "Stray";
    // No input of the package has this identifier, and the input is neither a size nor a seed, so
    // the link cannot excuse it.
    unknown.internalIdentifier = 999;
    stray.inputs.push_back(unknown);
    LogCapture log;
    LinkSubstances(*system, Batch({&stray}));
    EXPECT_TRUE(stray.flags & kSubstanceFailed);
    EXPECT_FALSE(stray.flags & kSubstanceLinked);
    EXPECT_TRUE(log.Contains("Failed to pack substances (SubstanceInputDesc)"));
}

TEST_F(SubstanceLinkTest, IntegerInputsArePushedTruncated)
{
    const char package[] = "graph Cells\ninput $outputsize int2 1 3 0\ninput Count int1 2 1\ninput Seed int1 3 0\n"
                           "node squares checker cells=Count\nnode grain noise seed=Seed\n"
                           "node both blend mode=multiply a=squares b=grain\noutput Out 1 both\nend\n";
    AddPackage(2, package);
    // Links and generates a new material for each pair of values and returns the start of its
    // image, so that calls can be compared by their pixels.
    auto generate = [&](float count, float seed) {
        ProceduralMaterialSetup setup;
        setup.packageID = 2;
        setup.graph = "Cells";
        setup.loadingMode = kSubstanceLoadNothing;
        ProceduralMaterial* material = MakeMaterial(setup);
        // Values as they may stand in a file, past the setters' rounding.
        material->FindInput("Count")->value.scalar[0] = count;
        material->FindInput("Seed")->value.scalar[0] = seed;
        ProceduralMaterialState state;
        state.CopyFromMaterial(*material);
        LinkSubstances(*system, {&state});
        EXPECT_TRUE(RunGenerationPass(*system, state, system->GetGeneratedOutputs()));
        // The graph has one output and the map was emptied after the previous call, so the first
        // entry is this call's image.
        SubstanceOutputImage& image = system->GetGeneratedOutputs().begin()->second;
        // Copied out before the image is freed: 8 texels of 4 bytes.
        std::vector<uint8_t> bytes(static_cast<uint8_t*>(image.data), static_cast<uint8_t*>(image.data) + 8 * 4);
        FreeSubstanceOutputImage(image);
        system->GetGeneratedOutputs().clear();
        return bytes;
    };
    // Truncation goes towards zero: 2.7 becomes 2 and -2.7 becomes -2. Rounding would give 3 and
    // -3, and rounding down would give -3 for the seed.
    EXPECT_EQ(generate(2.7f, -2.7f), generate(2.0f, -2.0f));
    // Changes the count alone, and the line after it the seed alone, which proves that each input
    // really affects the pixels; without that the equality above would mean little.
    EXPECT_NE(generate(2.7f, -2.7f), generate(3.0f, -2.0f));
    EXPECT_NE(generate(2.7f, -2.7f), generate(2.0f, -3.0f));
}

TEST_F(SubstanceLinkTest, PassWithoutChangesStartsNoComputation)
{
    ProceduralMaterialState& marble = State("Marble");
    LinkSubstances(*system, Batch({&marble}));
    ASSERT_TRUE(marble.flags & kSubstanceLinked);
    // The first pass pushes every input (all carry "push again") and computes every output.
    EXPECT_TRUE(RunGenerationPass(*system, marble, system->GetGeneratedOutputs()));
    EXPECT_EQ(system->GetGeneratedOutputs().size(), 1u);
    for (auto& [id, image] : system->GetGeneratedOutputs())
        FreeSubstanceOutputImage(image);
    system->GetGeneratedOutputs().clear();
    // Marked by hand before the second pass. With the outputs ready and no input left to push, the
    // pass has nothing to compute and returns false.
    for (ProceduralOutputInfo& output : marble.outputs)
        output.ready = 1;
    EXPECT_FALSE(RunGenerationPass(*system, marble, system->GetGeneratedOutputs()));
    EXPECT_TRUE(system->GetGeneratedOutputs().empty());
    // A readable material computes everything every time.
    marble.flags |= kSubstanceReadable;
    // Nothing has changed since the pass that returned false except the flag, so the flag alone
    // causes the computation.
    EXPECT_TRUE(RunGenerationPass(*system, marble, system->GetGeneratedOutputs()));
    EXPECT_EQ(system->GetGeneratedOutputs().size(), 1u);
}

TEST_F(SubstanceLinkTest, ShuffleFollowsTheLightmapWordAndAlphaSource)
{
    // Recorded through a package whose output is one uniform colour.
    const char package[] = "graph Flat\ninput $outputsize int2 1 0 0\nnode c uniform colour=0.2,0.4,0.6,0.9\n"
                           "output Colour 1 c\nend\n";
    AddPackage(3, package);
    struct Case
    {
        int32_t lightmap;
        bool grayscale;
        bool inverted;
        // The colour 0.2, 0.4, 0.6, 0.9 times 255 gives 51, 102, 153 and 229.5, stored as 230.
        // Inverted values are taken from 255: red gives 204 and green gives 153.
        uint8_t expected[4];
    } cases[] = {
        {0, false, false, {51, 102, 153, 230}},
        {0, true, false, {51, 102, 153, 51}},  // alpha from the grayscale (red) component
        {0, true, true, {51, 102, 153, 204}},  // the same inverted
        {3, false, false, {153, 153, 153, 51}}, // R, G, B from 1 - G; A from R
        {4, false, false, {51, 153, 153, 230}}, // G inverted
    };
    for (const Case& c : cases)
    {
        ProceduralMaterialSetup setup;
        setup.packageID = 3;
        setup.graph = "Flat";
        setup.loadingMode = kSubstanceLoadNothing;
        ProceduralMaterial* material = MakeMaterial(setup);
        ProceduralMaterialState state;
        state.CopyFromMaterial(*material);
        // Set before linking, because the link creates the shuffled outputs from these fields.
        state.outputs[0].lightmapFormat = c.lightmap;
        state.outputs[0].alphaSourceIsInverted = c.inverted;
        state.outputs[0].alphaSourceIsGrayscale = c.grayscale;
        LinkSubstances(*system, {&state});
        ASSERT_TRUE(RunGenerationPass(*system, state, system->GetGeneratedOutputs()));
        SubstanceOutputImage& image = system->GetGeneratedOutputs().begin()->second;
        const uint8_t* bytes = static_cast<uint8_t*>(image.data);
        // Compared as vectors, so that a failure prints all four components at once.
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), std::vector<uint8_t>(c.expected, c.expected + 4))
            << c.lightmap << " " << c.inverted;
        FreeSubstanceOutputImage(image);
        system->GetGeneratedOutputs().clear();
    }
}

namespace
{
// The process's address space in bytes, from the kernel's count of its pages.
uint64_t AddressSpaceInUse()
{
    // The first number in statm is the total size of the process in pages, so multiplying by the
    // page size gives bytes.
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    statm >> pages;
    return pages * uint64_t(sysconf(_SC_PAGESIZE));
}

// In a process of its own: a copy far larger than the address space left must be
// refused with its message and fail the batch, and a package must refuse to keep
// one. 0 when both are.
int CopyUnderAddressLimit(const std::vector<ProceduralMaterialState*>& batch)
{
    // Leaves 256 MiB above what is in use now. The copy asks for 0xF0000000 bytes, which is 3.75
    // GiB, so it cannot fit, while the log and other small allocations still can.
    const rlimit limit{AddressSpaceInUse() + (uint64_t(256) << 20), RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &limit);
    LogCapture log;
    SubstanceLinkedData record;
    // One byte stands in for the whole source. That works only because the allocation is refused
    // before anything is read from it.
    const uint8_t byte = 0;
    const bool copied = CopyLinkedBlob(record, &byte, 0xF0000000u, batch);
    const bool reported = log.Contains("Could not allocate memory for Substance linked data");
    // Stays true only if every state of the batch was marked as failed.
    bool failed = true;
    for (const ProceduralMaterialState* state : batch)
        failed = failed && (state->flags & kSubstanceFailed) != 0;
    // The package's own copy is refused the same way, as a warning.
    SubstancePackageData package;
    const bool kept = SubstancePackageStoreLinkedData(package, "Bricks", &byte, 0xF0000000u);
    const bool warned = log.Contains("Could not allocate memory for a Substance package linked data");
    // The caller ends the process with _exit, which does not flush the stdio buffers.
    std::fflush(nullptr);
    return !copied && reported && failed && record.data == nullptr && !kept && warned &&
                   !SubstancePackageHasLinkedData(package, "Bricks")
               ? 0
               : 1;
}
} // namespace

TEST_F(SubstanceLinkTest, LinkedBlobCopiesArePrivateAndAFailedCopyFailsTheBatchOrIsNotKept)
{
    ProceduralMaterialState& bricks = State("Bricks");
    ProceduralMaterialState& marble = State("Marble");
    const std::vector<ProceduralMaterialState*> batch = Batch({&bricks, &marble});

    std::vector<uint8_t> blob(100);
    // The values wrap at 256, for example 37 * 7 = 259 is stored as 3, so a shifted or partial
    // copy would not match.
    for (size_t i = 0; i < blob.size(); ++i)
        blob[i] = uint8_t(i * 7);
    SubstanceLinkedData copied;
    ASSERT_TRUE(CopyLinkedBlob(copied, blob.data(), uint32_t(blob.size()), batch));
    ASSERT_NE(copied.data, nullptr);
    EXPECT_NE(copied.data, blob.data());
    // The copy has to start on a 32-byte boundary whatever the alignment of the source.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copied.data) % 32, 0u);
    EXPECT_EQ(copied.size, 100u);
    EXPECT_EQ(std::memcmp(copied.data, blob.data(), blob.size()), 0);
    EXPECT_FALSE(bricks.flags & kSubstanceFailed);
    // The test frees the copy through privateBlob, the record's pointer to its private allocation.
    ROVED_FREE(kMemSubstance, copied.privateBlob);

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Ends the test here, so under these sanitizers only the successful copy is checked.
    GTEST_SKIP() << "the sanitizers' allocators cannot run under an address-space limit";
#else
    // A copy larger than the address space left to the process cannot be had.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The limit stays with a process once set, so it is applied in the child alone. The threadsafe
    // style starts the test program anew for that child, and _exit leaves without running
    // destructors or exit handlers; code 0 means that every check held.
    EXPECT_EXIT(_exit(CopyUnderAddressLimit(batch)), testing::ExitedWithCode(0), "");
#endif
}
