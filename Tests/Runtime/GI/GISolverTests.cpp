/*
 * Bakes small text scenes with known lighting and checks what the solver makes of them, from
 * library calls through the command-line tools up to the threaded manager. The solver tests share
 * one path: scene text is baked into a temporary folder, loaded into a solver, stepped a fixed
 * number of times, then read back as atlas texels or probe coefficients. Expected values come from
 * closed formulas, so tolerances cover only ray sampling and 8-bit encoding. The last test leaves
 * that path and drives the manager directly, where the order of loading, flushing and releasing
 * matters.
 */
#include "Tests/Runtime/GI/GITestSupport.h"
#include "External/GIKit/EnlightenUpdate.h"
#include "Tools/GIBake/GISolve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// In a closed box where every wall emits 1 and reflects half, radiosity settles at 1 / (1 - 0.5) =
// 2. Changing the albedo or emission here changes the expected 2.0 in the furnace test below.
constexpr char kFurnace[] = "density 2\nrays 256\nsky off\n"
                            "box min -1 -1 -1 max 1 1 1 inside albedo 0.5 0.5 0.5 emission 1 1 1\n"
                            "probes min -0.3 0 0 max 0.3 0 0 count 2 1 1\n";

// One upward quad of albedo 1 and 4 × 4 clusters; nothing else, so what it shows is
// direct light only.
constexpr char kFloor[] = "density 2\nrays 16\nsky off\nquad origin -1 0 1 u 2 0 0 v 0 0 -2 albedo 1 1 1\n";

// The solver is declared after the bake, so it is destroyed before the folder it was loaded from.
struct Solved
{
    BakedScene baked;
    GIBake::Solver solver;

    bool Run(const char* scene, const GIBake::SolveOptions& options, int frames)
    {
        EnsureGIFileSystem();
        std::string error;
        // The bake has to succeed before Load, which reads the folder it fills. A failure of
        // either gives false, and the error text is dropped.
        if (!BakeSceneText(scene, baked) || !solver.Load(baked.Path(), options, error))
            return false;
        for (int i = 0; i < frames; ++i)
            solver.Step();
        return true;
    }
    // The irradiance of the atlas texel (decoded RGBM).
    void Texel(int x, int y, float colour[3]) const
    {
        // Texels lie row by row at four bytes each: with a width of 8, texel (2, 2) starts at byte
        // (2 * 8 + 2) * 4 = 72. The caller keeps x and y inside the first atlas.
        const auto& atlas = solver.Atlases()[0];
        Enlighten::DecodeRGBM(&solver.AtlasTexels(0)[(size_t(y) * size_t(atlas.width) + size_t(x)) * 4], colour);
    }
};

// Theta tilts the light away from straight down in the x-y plane: 0 gives (0, -1, 0). The
// direction has unit length for any theta, and the three different channel values make a swapped
// channel show.
Enlighten::InputLight Directional(float theta)
{
    Enlighten::InputLight light;
    light.type = Enlighten::eLightDirectional;
    light.direction[0] = std::sin(theta);
    light.direction[1] = -std::cos(theta);
    light.direction[2] = 0.0f;
    light.colour[0] = 0.8f;
    light.colour[1] = 0.4f;
    light.colour[2] = 0.2f;
    return light;
}
} // namespace

TEST(GISolver, TheFurnaceConvergesToEmissionOverOneMinusAlbedo)
{
    Solved run;
    // Each bounce adds half of the one before: 1 + 0.5 + 0.25 and so on. After 40 steps the
    // remainder is far below what a float near 2 can hold.
    ASSERT_TRUE(run.Run(kFurnace, GIBake::SolveOptions{}, 40));
    float mean[3];
    run.solver.MeanRadiosity(mean);
    for (float channel : mean)
        EXPECT_NEAR(channel, 2.0f, 0.02f);
    // Every output texel shows the irradiance 2 (the walls' radiosity reaches every wall).
    float colour[3];
    run.Texel(2, 2, colour);
    EXPECT_NEAR(colour[0], 2.0f, 0.04f);
    // A probe inside sees 2 from every direction.
    const float* sh = run.solver.ProbeSH().data();
    const float directions[][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0.577f, 0.577f, 0.577f}};
    // The coefficients lie channel after channel, nine for each: red from 0, green from 9, blue
    // from 18.
    for (const auto& d : directions)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(Enlighten::EvaluateSH(sh + c * 9, d), 2.0f, 0.04f) << d[0] << " " << d[1] << " " << d[2];
    // Converged and committed: nothing left to do or to copy.
    EXPECT_FALSE(run.solver.IsPending());
    EXPECT_EQ(run.solver.MarkedCount(), 0);
    // The change must be exactly zero, not just small, and the extra step must leave no output
    // marked for copying.
    EXPECT_EQ(run.solver.Step(), 0.0f);
    EXPECT_EQ(run.solver.MarkedCount(), 0);
}

TEST(GISolver, OutputTexelsEncodeEveryColourInTheRGBMRange)
{
    const float nan = std::nanf("");
    // Each channel is limited on its own: NaN and negative values become 0, values above the range
    // become kRGBMRange. In the infinity case the third channel must still come back as 1.
    const struct
    {
        float colour[3];
        float decoded[3];
    } cases[] = {
        {{1.0f, 0.5f, 0.0f}, {1.0f, 0.5f, 0.0f}},
        {{nan, 1.0f, 2.0f}, {0.0f, 1.0f, 2.0f}}, // damaged data: NaN is black
        {{-1.0f, 0.25f, 0.0f}, {0.0f, 0.25f, 0.0f}},
        {{INFINITY, 20.0f, 1.0f}, {Enlighten::kRGBMRange, Enlighten::kRGBMRange, 1.0f}},
        {{nan, nan, -INFINITY}, {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.colour[0] << " " << c.colour[1] << " " << c.colour[2]);
        Geo::u8 texel[4];
        Enlighten::EncodeRGBM(c.colour, texel);
        float decoded[3];
        Enlighten::DecodeRGBM(texel, decoded);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(decoded[channel], c.decoded[channel], 0.02f) << "channel " << channel;
    }
}

TEST(GISolver, DirectLightFollowsTheCosineAndTheSpotCone)
{
    // The albedo-1 floor has nothing to bounce light back, so its irradiance is the light colour
    // times the cosine. At 60 degrees that halves (0.8, 0.4, 0.2) to (0.4, 0.2, 0.1).
    for (float degrees : {0.0f, 30.0f, 60.0f})
    {
        SCOPED_TRACE(degrees);
        GIBake::SolveOptions options;
        options.lights.push_back(Directional(degrees * 3.14159265f / 180.0f));
        Solved run;
        ASSERT_TRUE(run.Run(kFloor, options, 3));
        float colour[3];
        run.Texel(3, 3, colour);
        const float c = std::cos(degrees * 3.14159265f / 180.0f);
        EXPECT_NEAR(colour[0], 0.8f * c, 0.02f);
        EXPECT_NEAR(colour[1], 0.4f * c, 0.02f);
        EXPECT_NEAR(colour[2], 0.2f * c, 0.02f);
    }

    // A spot straight down over one corner with a narrow cone lights that corner only.
    Enlighten::InputLight spot;
    spot.type = Enlighten::eLightSpot;
    // The quad starts at (-1, 0, 1) and its clusters are 0.5 wide, so the first one is centred at
    // x -0.75, z 0.75, right below the spot.
    spot.position[0] = -0.75f;
    spot.position[1] = 1.0f;
    spot.position[2] = 0.75f;
    spot.direction[0] = 0.0f;
    spot.direction[1] = -1.0f;
    spot.direction[2] = 0.0f;
    spot.colour[0] = spot.colour[1] = spot.colour[2] = 1.0f;
    spot.range = 5.0f;
    // From height 1 the outer cone reaches tan(0.2), about 0.2, which stays within the cluster's
    // half width of 0.25. A larger angle inverts to a smaller cosine, so cosOuter is the lower of
    // the two.
    spot.cosOuter = std::cos(0.2f);
    spot.cosInner = std::cos(0.1f);
    GIBake::SolveOptions options;
    options.lights.push_back(spot);
    Solved run;
    ASSERT_TRUE(run.Run(kFloor, options, 3));
    float inside[3], outside[3];
    run.Texel(0, 0, inside);   // the cluster under the spot
    run.Texel(7, 7, outside);  // the far corner
    EXPECT_GT(inside[0], 0.1f);
    // Exactly zero can be asked for because the sky is off and no other surface could pass light
    // on.
    EXPECT_EQ(outside[0], 0.0f);
    EXPECT_EQ(outside[1], 0.0f);
}

TEST(GISolver, EqualBytesForAnyThreadCount)
{
    const std::string scene = std::string("density 6\nrays 64\n"
                                          "box min -1 -1 -1 max 1 1 1 inside albedo 0.7 0.6 0.5\n"
                                          "quad origin -0.5 0.9 -0.5 u 1 0 0 v 0 0 1 emission 4 4 4\n"
                                          "probes min -0.5 -0.5 -0.5 max 0.5 0.5 0.5 count 2 2 2\n");
    std::vector<uint8_t> texels[2];
    std::vector<float> probes[2];
    const int threads[2] = {1, 4};
    // Each pass bakes and solves from scratch, and only the solver's thread count differs.
    for (int i = 0; i < 2; ++i)
    {
        GIBake::SolveOptions options;
        options.threads = threads[i];
        Solved run;
        ASSERT_TRUE(run.Run(scene.c_str(), options, 12));
        texels[i] = run.solver.AtlasTexels(0);
        probes[i] = run.solver.ProbeSH();
    }
    // The comparison is exact, without tolerance: adding the same floats in a different order on
    // four threads could already change the last bits.
    EXPECT_EQ(texels[0], texels[1]);
    EXPECT_EQ(probes[0], probes[1]);
}

#include "Tests/Support/ToolRun.h"

TEST(GISolverTools, TheFurnaceAsAPersonRunsIt)
{
    TemporaryFolder out;
    std::string output;
    ASSERT_EQ(RunToolCommand(ROVED_GI_BAKE_TOOL, "--help", output), 0);
    EXPECT_NE(output.find("usage: roved-gi-bake <scene.txt> <out>"), std::string::npos);
    ASSERT_EQ(RunToolCommand(ROVED_GI_SOLVE_TOOL, "--help", output), 0);
    EXPECT_NE(output.find("--frames N"), std::string::npos);

    ASSERT_EQ(RunToolCommand(ROVED_GI_BAKE_TOOL, std::string(ROVED_GI_SAMPLES "/furnace.txt ") + out.Path(), output), 0)
        << output;
    EXPECT_NE(output.find("96 clusters"), std::string::npos) << output;
    ASSERT_EQ(RunToolCommand(ROVED_GI_SOLVE_TOOL, out.Path() + " --frames 40 --threads 2", output), 0) << output;
    // rfind with position 0 matches at the start only, so this line must be the first thing
    // printed.
    EXPECT_EQ(output.rfind("Setting up 2 worker threads for Enlighten.\n", 0), 0u) << output;
    // The first update brings in the emission of 1, the second its first reflection, 1 * 0.5.
    EXPECT_NE(output.find("update 1: largest change 1.000000\nupdate 2: largest change 0.500000\n"), std::string::npos);
    EXPECT_NE(output.find("\nmean radiosity 2.00 2.00 2.00\nprobe 0 sees up 2.00 2.00 2.00, down 2.00 2.00 2.00\n"),
              std::string::npos)
        << output;

    // Mistakes a new user makes get a message and a failing status.
    EXPECT_EQ(RunToolCommand(ROVED_GI_SOLVE_TOOL, out.Path(), output), 2);
    EXPECT_NE(output.find("--frames N (1 to 100000) is required"), std::string::npos);
    EXPECT_EQ(RunToolCommand(ROVED_GI_SOLVE_TOOL, out.Path() + "/missing --frames 1", output), 1);
    EXPECT_NE(output.find("scene.gi is missing"), std::string::npos) << output;
    WriteBytesFile(out.Path() + "/bad.txt", {'b', 'o', 'x', ' ', 'm', 'i', 'n', '\n'});
    EXPECT_EQ(RunToolCommand(ROVED_GI_BAKE_TOOL, out.Path() + "/bad.txt " + out.Path() + "/x", output), 1);
    EXPECT_NE(output.find("line 1: cannot read 'box'"), std::string::npos) << output;
}

#include "Runtime/GI/Enlighten/EnlightenCommands.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/GI/Enlighten/RadiosityDataManager.h"
#include "Runtime/GI/Enlighten/RovedGPUTexture.h"

// The worker on a thread of its own with four task threads, while the main thread
// keeps sending lights and environment GUIDs and committing the outputs: what the
// runtime does every frame. Under the thread sanitizer this shows any race.
TEST(GISolverStress, ThreadedWorkerWithCommandsAndCommits)
{
    EnsureGIFileSystem();
    BakedScene baked;
    ASSERT_TRUE(BakeSceneText(kFurnace, baked));
    RadiosityDataManager store;
    const Hash128 hash = baked.result.systems[0].hash;
    const std::string folder = baked.Path();
    ASSERT_TRUE(store.LoadInputWorkspace(folder, hash) && store.LoadVisibilityData(folder, hash) &&
                store.LoadSystemCore(folder, hash) && store.LoadMaterialData(folder, hash));
    RadiosityData* data = store.FindRadiosityData(hash);

    HLRTThreadGroup* group = HLRTThreadGroup::Create(4);
    Enlighten::UpdateManagerProperties properties;
    properties.m_ThreadGroup = group;
    properties.m_UseWorkerThread = true;
    HLRTManager* manager = HLRTManager::Create(properties);
    Enlighten::SystemDescription description;
    // The system's id is the 16 bytes of the bake hash, copied as they are.
    std::memcpy(static_cast<void*>(&description.id), &hash, 16);
    // The description holds plain pointers into data owned by the store, so the system must stay
    // loaded until the manager is released.
    description.core = data->system;
    description.workspace = data->inputWorkspace;
    description.visibility = data->visibilityData;
    manager->EnqueueAddSystem(description);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(data->GetOutputTextureSize(width, height));
    std::vector<uint8_t> atlas(size_t(width) * size_t(height) * 4);
    Enlighten::IGpuTexture* textures[2];
    // Both output textures write into the same atlas memory, which outlives the manager.
    for (int output = 0; output < 2; ++output)
        textures[output] = RovedGPUTexture::Create(
            RovedGPUTextureUpdater::Create(3, width * 4, atlas.data(), width, height, 0, 5, output));
    ASSERT_NE(manager->AllocateSystemSolutionSpace(description.id, data->system, textures), nullptr);
    const float sky[Enlighten::kSHFloats] = {1.0f};
    for (int frame = 0; frame < 200; ++frame)
    {
        Enlighten::InputLight light = Directional(float(frame % 10) * 0.1f);
        manager->EnqueueSetLights(&light, 1);
        // The GUID cycles through three values and so differs from the previous frame's each time;
        // a repeated GUID would set no update flag.
        const Geo::GeoGuid environment{uint64_t(frame % 3), 1};
        manager->EnqueueSetEnvironment(environment, sky);
        Enlighten::SendWorkerCommand(*manager, Enlighten::SetParameterCommand<Enlighten::BaseSystem, Geo::GeoGuid>(
                                                   description.id, environment, &Enlighten::BaseSystem::SetEnvironmentGuid));
        manager->Update();
        manager->CommitOutputs(); // while the worker may be solving
        // Waiting only every 50th frame lets commands pile up and overlap with solving in between.
        if (frame % 50 == 49)
            manager->FlushAndWait();
    }
    manager->FlushAndWait();
    manager->CommitOutputs();
    EXPECT_GT(manager->GetTickCount(), 0);
    // The manager goes first, while its thread group and the system data it points to still exist.
    manager->Release();
    group->Release();
    store.UnloadSystem(hash);
}
