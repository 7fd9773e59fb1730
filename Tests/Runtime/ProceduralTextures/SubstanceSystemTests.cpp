/*
 * Exercises the system that turns procedural materials into textures, from posting requests to
 * uploading the results, and then the command line tool as a separate program. Tests that start
 * the system with false look at the request queue as it was left, and call Update themselves to
 * play the main thread's part. Tests that start it with true have a processing thread at work, so
 * they call WaitForQueue before reading flags, texture states or pixels. The fixture's helpers
 * make the materials and reduce the queue to a list that can be compared in one step.
 */
#include "Runtime/ProceduralTextures/ProceduralCache.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/ProceduralTextures/ProceduralTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ToolRun.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
class SubstanceSystemTest : public ProceduralTest
{
protected:
    // Dereferences what MakeMaterial returns, so it is for graphs the fixture is known to hold. A
    // test that uses another package calls MakeMaterial itself and checks the pointer.
    ProceduralMaterial& Material(const char* graph, int32_t mode, uint32_t flags = 0)
    {
        ProceduralMaterialSetup setup;
        setup.graph = graph;
        setup.loadingMode = mode;
        setup.flags = flags;
        return *MakeMaterial(setup);
    }
    // Keeps the queue's order, so comparing the result with a vector checks the number, the kind
    // and the order of the messages at once. It walks the live queue, which is why its callers
    // start the system with false.
    std::vector<int32_t> KindsOfRequests() const
    {
        std::vector<int32_t> kinds;
        for (const SubstanceMessage& message : m_System->GetRequestQueue())
            kinds.push_back(message.kind);
        return kinds;
    }
};
} // namespace

TEST_F(SubstanceSystemTest, TwoRequestsBeforeTheHandOverMakeOneMessageWithTheNewerValues)
{
    SubstanceSystem& system = StartSystem(false);
    ProceduralMaterial& material = Material("Marble", kSubstanceLoadNothing);
    // A material with a link, as after its first generation.
    auto* linked = NewWithLabel<SubstanceLinkedData>(kMemSubstance);
    // This reference belongs to the test and covers the hand-over to the state. After it is
    // released, the state's own reference keeps the data alive for the write to engineHandle at
    // the end.
    linked->AddReference();
    linked->engineHandle = reinterpret_cast<ProceduralKit::EngineHandle*>(1); // never used here
    material.GetState().SetLinkedData(linked);
    linked->ReleaseReference();

    material.RebuildTextures();
    const float veins[4] = {1, 0, 0, 1};
    // Changing the input between the two rebuilds gives the requests different values, so the
    // merged message shows which of them it kept.
    material.SetInputByName("Veins", veins);
    material.RebuildTextures();
    EXPECT_EQ(KindsOfRequests(), std::vector<int32_t>{kSubstanceMessageGenerate});
    EXPECT_EQ(material.GetPendingGenerations(), 1) << "raised twice, lowered once by the merge";
    const ProceduralMaterialState& queued = *system.GetRequestQueue()[0].state;
    // Input 2 is Veins. The second request wrote {1, 0, 0, 1}, so scalar[0] must read 1 and
    // scalar[1] must read 0.
    EXPECT_FLOAT_EQ(queued.inputs[2].value.scalar[1], 0.0f);
    EXPECT_FLOAT_EQ(queued.inputs[2].value.scalar[0], 1.0f);
    // The fake handle must not reach the kit.
    linked->engineHandle = nullptr;
}

TEST_F(SubstanceSystemTest, SecondLinkRequestForAQueuedMaterialPostsNothing)
{
    SubstanceSystem& system = StartSystem(false);
    ProceduralMaterial& material = Material("Marble", kSubstanceLoadNothing);
    // The result tells whether the material was already waiting: false for the call that posts the
    // message, true for the one that finds it queued.
    EXPECT_FALSE(system.QueueLink(material));
    EXPECT_TRUE(system.QueueLink(material));
    EXPECT_EQ(KindsOfRequests(), std::vector<int32_t>{kSubstanceMessageAddToLinkList});
}

TEST_F(SubstanceSystemTest, ReadyOutputsAreUploadedFortyMaterialsPerUpdateInAscendingOrder)
{
    SubstanceSystem& system = StartSystem(false);
    std::vector<std::pair<int32_t, int32_t>> materials; // material, texture
    for (int i = 0; i < 45; ++i)
    {
        ProceduralMaterial& material = Material("Marble", kSubstanceLoadNothing);
        // The ID comes first in the pair, so the plain sort below orders by material.
        materials.emplace_back(material.GetInstanceID(), material.GetTextures()[0]);
    }
    // Posted in descending order of IDs; integrated in ascending material ID.
    std::sort(materials.begin(), materials.end());
    for (auto it = materials.rbegin(); it != materials.rend(); ++it)
    {
        SubstanceOutputImage image;
        image.width = image.height = 1;
        image.mipCount = 1;
        // The pixel memory comes from the system's own allocator and is not freed here, because
        // the image travels on with the posted message. Its four bytes are the single pixel of a 1
        // by 1 image.
        image.data = SubstanceSystem::OnMalloc(4, 16);
        std::memset(image.data, 0x40, 4);
        system.PostOutputReady(it->first, it->second, image);
    }
    // Drops uploads made while the materials were set up, so that uploads[i] below is the i-th one
    // made by Update.
    device.uploads.clear();
    // With one output for each of the 45 materials, the first update takes 40 and leaves 5.
    system.Update(true);
    EXPECT_EQ(device.uploads.size(), 40u);
    EXPECT_EQ(system.GetReadyMaterialCount(), 5u);
    EXPECT_EQ(system.GetOutputsPending(), 5);
    EXPECT_TRUE(KindsOfRequests().empty()) << "no fence while outputs are pending";
    // materials is sorted, so entry i has the i-th lowest ID although it was posted among the
    // last. A match at each index proves that the order comes from the IDs and not from the
    // posting.
    for (size_t i = 0; i < 40; ++i)
        EXPECT_EQ(device.uploads[i].texture, TextureOf(*dynamic_cast<ProceduralMaterial*>(
                                                           GetInstanceIDMap().Find(materials[i].first)),
                                                       0)
                                                 ->GetTextureID()
                                                 .id);
    // The second update takes the remaining 5. The upload list was not cleared in between, hence
    // 45 in total, and the fence is requested now that nothing is pending.
    system.Update(true);
    EXPECT_EQ(device.uploads.size(), 45u);
    EXPECT_EQ(system.GetOutputsPending(), 0);
    EXPECT_EQ(KindsOfRequests(), std::vector<int32_t>{kSubstanceMessageWaitFence});
}

TEST_F(SubstanceSystemTest, ResourceRecordUsesTheAskedProcessors)
{
    SubstanceSystem& system = StartSystem(false);
    // A fixed count keeps the expected records the same on any machine.
    system.SetProcessorCountForRecord(4);
    struct Case
    {
        int32_t usage;
        // How many of the 32 processor bytes must hold 9, the rest holding 1. With four
        // processors, usage 2 marks two and usage 1 marks one, while 0 and 3 mark all 32 rather
        // than stopping at four.
        int used;
    } cases[] = {{2, 2}, {1, 1}, {0, 32}, {3, 32}};
    for (const Case& c : cases)
    {
        system.SetProcessorUsage(c.usage);
        // Left uninitialised, so the twelve zeros expected at the start have to be written by
        // BuildResourceRecord.
        uint8_t record[120];
        system.BuildResourceRecord(0x4000000, record);
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(record[12 + i], i < c.used ? 9 : 1) << c.usage << " " << i;
        uint64_t budget;
        // Copied out because a byte array gives no promise of the alignment a 64-bit read needs.
        std::memcpy(&budget, record + 80, 8);
        EXPECT_EQ(budget, 0x4000000u);
        EXPECT_EQ(std::count(record, record + 12, 0), 12);
    }
}

TEST_F(SubstanceSystemTest, PackageKeepsOneLinkedBlobPerName)
{
    SubstancePackageData package;
    const char blob[] = "linked";
    EXPECT_TRUE(SubstancePackageStoreLinkedData(package, "Bricks", blob, 6));
    LogCapture log;
    // The second blob has another length on purpose: a final size of 6 and not 3 shows that the
    // refused call left the first blob in place.
    EXPECT_FALSE(SubstancePackageStoreLinkedData(package, "Bricks", blob, 3));
    EXPECT_TRUE(log.Contains("Trying to save linked substance data to a package that already has it"));
    EXPECT_TRUE(SubstancePackageHasLinkedData(package, "Bricks"));
    EXPECT_EQ(SubstancePackageGetLinkedData(package, "Bricks").size(), 6u);
}

TEST_F(SubstanceSystemTest, UnreadableTextureInputBecomesRed)
{
    SubstanceSystem& system = StartSystem(false);
    Texture2D& texture = NewTexture();
    ASSERT_TRUE(texture.InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 1));
    texture.Apply(false, true); // uploaded, no longer readable: no CPU pixels
    ProceduralMaterial& material = Material("Marble", kSubstanceLoadNothing);
    struct Case
    {
        int32_t textureID;
        // A null message means that nothing at all may be logged. An ID without an object gives
        // the same red image as an unreadable texture, but silently.
        const char* message;
    } cases[] = {
        {texture.GetInstanceID(), "ProceduralMaterial(Marble): Unexpected error (Texture input is not in RAM), try a reimport"},
        {987654, nullptr},
    };
    for (const Case& c : cases)
    {
        Image image(2, 2, kTexFormatRGBA32);
        // Starts from zeros, so the red pixels can only come from the request.
        std::memset(image.pixels, 0, 16);
        LogCapture log;
        std::atomic<bool> served{false};
        // The request waits for the main thread to answer it, so it runs on a thread of its own
        // while this one keeps calling Update. The loop ends once the request has returned true.
        std::thread requester([&] { served = system.RequestTextureInput(material.GetInstanceID(), c.textureID, image); });
        while (!served.load())
        {
            system.Update(true);
            std::this_thread::yield();
        }
        // Joined before the pixels are read and before the locals that the lambda holds by
        // reference go away.
        requester.join();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(std::vector<uint8_t>(image.pixels + i * 4, image.pixels + i * 4 + 4),
                      (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0xFF}));
        if (c.message)
            EXPECT_TRUE(log.Contains(c.message));
        else
            EXPECT_EQ(log.Count(), 0u);
    }
}

TEST_F(SubstanceSystemTest, MaterialsAreLinkedGeneratedAndRestoredOnTheProcessingThread)
{
    SubstanceSystem& system = StartSystem(true);
    ProceduralMaterial& first = Material("Bricks", kSubstanceLoadCached, kSubstanceReadable);
    // The processing thread works on the material until the queue is empty. Flags and textures are
    // read only after this.
    system.WaitForQueue(nullptr);
    ASSERT_FALSE(first.GetFlags() & kSubstanceFailed);
    std::vector<std::vector<uint8_t>> generated;
    for (size_t i = 0; i < first.GetTextures().size(); ++i)
    {
        ProceduralTexture& texture = *TextureOf(first, i);
        EXPECT_EQ(texture.GetOutputInfo().contentState, 4) << texture.GetName();
        EXPECT_EQ(texture.GetDataWidth(), 256);
        // Keeps a copy of the pixels for a byte by byte comparison with the restored ones, which
        // is why both materials are made readable.
        generated.push_back(texture.GetBakedData());
    }
    EXPECT_TRUE(first.GetFlags() & kSubstanceOutputsCached);

    // A second material with the same hash finds the cache: the images come back unchanged.
    ProceduralMaterial& second = Material("Bricks", kSubstanceLoadCached, kSubstanceReadable);
    second.GetState().hash = first.GetState().hash;
    std::vector<bool> restored;
    struct Listener
    {
        // A static function with a user pointer, because the system takes a plain callback. The
        // pointer leads back to the vector of the test.
        static void On(void* user, const SubstanceMessage& message)
        {
            if (message.kind == kSubstanceMessageOutputReady)
                static_cast<std::vector<bool>*>(user)->push_back(message.restored);
        }
    };
    // Installed after the first material has finished, so its generated outputs are not recorded.
    system.SetMessageListener(&Listener::On, &restored);
    second.RebuildTextures();
    system.WaitForQueue(nullptr);
    // Checks the count along with the values: three outputs must arrive, and one that was
    // generated instead of restored would leave a false among them.
    EXPECT_EQ(restored, std::vector<bool>(3, true));
    for (size_t i = 0; i < second.GetTextures().size(); ++i)
        EXPECT_EQ(TextureOf(second, i)->GetBakedData(), generated[i]);
    // The vector is local to the test while the system belongs to the fixture, so the listener
    // must be gone before the vector is destroyed.
    system.SetMessageListener(nullptr, nullptr);
}

TEST(ProceduralTool, GeneratesThenRestoresFromTheCache)
{
    TemporaryFolder folder;
    std::string output;
    const std::string tool = ROVED_PROCEDURAL_TOOL;
    ASSERT_EQ(RunToolCommand(tool, "--help", output), 0);
    EXPECT_NE(output.find("--write-sample"), std::string::npos);
    const std::string package = folder / "sample.package";
    ASSERT_EQ(RunToolCommand(tool, "--write-sample " + package, output), 0) << output;
    // The same string serves two runs. The first fills the cache folder, and the second, with
    // equal inputs and size, must find its results there.
    const std::string arguments = package + " --graph Bricks --size 64 --set Tint=1,0.5,0.2,1 --out " + folder.Path() +
                                  "/out --cache " + folder.Path() + "/cache";
    ASSERT_EQ(RunToolCommand(tool, arguments, output), 0) << output;
    for (const char* line : {"generated Diffuse 64x64", "generated Normal 64x64", "generated Height 64x64"})
        EXPECT_NE(output.find(line), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/out/Diffuse.png"));
    ASSERT_EQ(RunToolCommand(tool, arguments, output), 0) << output;
    EXPECT_NE(output.find("restored Diffuse from cache"), std::string::npos) << output;
    // Relies on output holding only the latest run, since the first run did print "generated"
    // lines.
    EXPECT_EQ(output.find("generated"), std::string::npos) << output;
    ASSERT_EQ(RunToolCommand(tool, package + " --graph Bricks --size 16 --animate 6", output), 0) << output;
    EXPECT_NE(output.find("frame 2: $time 0.067 regenerated"), std::string::npos) << output;
    // Frame 1 must leave no line, which shows that frames are not regenerated one and all.
    EXPECT_EQ(output.find("frame 1:"), std::string::npos) << output;
    EXPECT_NE(RunToolCommand(tool, package + " --graph Nothing", output), 0);
    EXPECT_NE(output.find("no graph 'Nothing'"), std::string::npos) << output;
}

// Many rebuilds of materials with an image input while the processing thread
// links, generates and asks the main thread for the input's pixels (run under
// the thread sanitizer by Tools/run-stress.sh).
TEST_F(SubstanceSystemTest, QueueStressWithTextureInputs)
{
    // A graph whose only output depends on both inputs: the image, whose pixels have to be
    // fetched, and the tint, which changes from round to round.
    const char package[] = "graph Photo\ninput $outputsize int2 1 3 3\ninput Picture image 2\ninput Tint float4 3 1 1 1 1\n"
                           "node picture image input=Picture\nnode tinted colourise source=picture tint=Tint\n"
                           "output Out 1 tinted\nend\n";
    AddPackage(4, package);
    Texture2D& input = NewTexture();
    ASSERT_TRUE(input.InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1));
    SubstanceSystem& system = StartSystem(true);
    std::vector<ProceduralMaterial*> materials;
    for (int i = 0; i < 4; ++i)
    {
        ProceduralMaterialSetup setup;
        setup.packageID = 4;
        setup.graph = "Photo";
        setup.flags = kSubstanceReadable;
        ProceduralMaterial* material = MakeMaterial(setup);
        ASSERT_NE(material, nullptr);
        // The input names its texture by instance ID. ResolveReferences comes after this, so that
        // it sees the new ID.
        material->FindInput("Picture")->value.texture = input.GetInstanceID();
        material->ResolveReferences();
        materials.push_back(material);
    }
    for (int round = 0; round < 20; ++round)
    {
        for (ProceduralMaterial* material : materials)
        {
            // The first component alternates between 0 in even rounds and 1 in odd ones, so
            // successive rebuilds of a material ask for different values.
            const float tint[4] = {float(round % 2), 1, 1, 1};
            material->SetInputByName("Tint", tint);
            material->RebuildTextures();
        }
        // Gives this thread, as the main thread, a turn to serve pixel requests while further
        // rebuilds are still being posted.
        system.Update(true);
    }
    system.WaitForQueue(nullptr);
    for (ProceduralMaterial* material : materials)
    {
        EXPECT_FALSE(material->GetFlags() & kSubstanceFailed);
        EXPECT_EQ(TextureOf(*material, 0)->GetOutputInfo().contentState, 4);
    }
}
