/*
 * Builds small scenes of nodes and culled lights and checks what the forward renderer makes of
 * them, from light lists through to pass lists. LightScene gathers both by hand, Run starts the
 * list jobs and waits for them, and NamesOf turns the light indices of a node back into readable
 * names. The object tests feed finished lists to AssignForwardObjectLights, which picks a main
 * light and a range of additional ones. The pass tests parse shader text and compare chosen
 * subshaders, flags and pass entries. The last test goes through Camera::Cull and Camera::Render
 * on a recording device, adding its lights between the two calls.
 */
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Rendering/ForwardLightLists.h"
#include "Runtime/Rendering/ForwardRenderLoop.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Runtime/Rendering/RenderLoopTestSupport.h"
#include "Tests/Runtime/ShaderAssets/ShaderAssetTestSupport.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <string>
#include <vector>

namespace
{
// A light of the fixture: its category decides its kind (directional, spot or
// point, on or off the screen). Spots shine along +z unless flipped.
struct FixtureLight
{
    std::string name;
    int32_t category = kActiveLightDirectional;
    Vector3f position{0.0f, 0.0f, 0.0f};
    float range = 10.0f;
    // Goes straight into the active light; nothing here derives it from a colour, so expected
    // importances can be worked out from this number.
    float luminance = 1.0f;
    int32_t renderMode = kLightRenderAuto;
    int32_t shadowType = 0;
    int32_t bakeState = kLightBakeRealtimeOnly;
    uint32_t cullingMask = 0xFFFFFFFFu;
    bool shinesAlongNegativeZ = false;
    bool withoutData = false; // as a broken culling result would hand it over
};

// Nodes made by hand and active lights filled by category, as light culling
// would hand them over.
class LightScene
{
public:
    // The returned node may still be changed before Run, which builds the queue from it; the table
    // tests set the lightmap index that way.
    RenderNode& AddNode(const Vector3f& centre, int32_t layer = 0)
    {
        RenderNode& node = m_Nodes.AddNode({.centre = centre});
        node.layer = layer;
        return node;
    }

    // Lights must be added category by category, in category order.
    void AddLight(const FixtureLight& fixture)
    {
        SharedLightData& light = m_LightData.emplace_back();
        const bool spot = fixture.category == kActiveLightOnscreenSpot || fixture.category == kActiveLightOffscreenSpot;
        light.m_Type = fixture.category == kActiveLightDirectional ? kLightDirectional : spot ? kLightSpot : kLightPoint;
        light.m_LocalToWorld.SetTranslate(fixture.position);
        light.m_Range = fixture.range;
        light.m_Shadows.m_Type = fixture.shadowType;
        // The cotangent of half the cone angle: cot 45° = 1. A point is inside the cone when its
        // sideways distance does not exceed its depth, so a node centre at (-8, 0, 3) in light
        // space falls outside although its distance of about 8.5 is within a range of 10.
        light.m_SpotCotangent = 1.0f; // a 90 degree cone
        Matrix4x4f toOrigin;
        toOrigin.SetTranslate(Vector3f{-fixture.position.x, -fixture.position.y, -fixture.position.z});
        Matrix4x4f turn;
        // Negating x and z is a half turn about y, not a mirroring. It is applied after the move
        // to the light's origin: for a spot at (0, 0, -5) the world origin first becomes (0, 0,
        // 5), in front of the light, and after the turn (0, 0, -5), behind it.
        turn.SetScale(fixture.shinesAlongNegativeZ ? Vector3f{-1.0f, 1.0f, -1.0f} : Vector3f{1.0f, 1.0f, 1.0f});
        MultiplyMatrices4x4(turn, toOrigin, light.m_WorldToLocal);

        ActiveLight active;
        // A light without data still takes its place in the array, the counts and the names, so
        // the indices of the lights after it stay right.
        active.light = fixture.withoutData ? nullptr : &light;
        active.bakeState = fixture.bakeState;
        active.cullingMask = fixture.cullingMask;
        // Box and sphere enclose the full range for spots as well, not just the cone. A
        // turned-away spot at distance 5 with range 10 therefore still has the node within both
        // bounds, and its rejection has to come from the cone test.
        active.boundingBox = AABB{fixture.position, Vector3f{fixture.range, fixture.range, fixture.range}};
        active.sphereCentre = fixture.position;
        active.sphereRadius = fixture.range;
        active.renderMode = fixture.renderMode;
        active.luminance = fixture.luminance;
        active.type = light.m_Type;
        active.offScreen =
            fixture.category == kActiveLightOffscreenSpot || fixture.category == kActiveLightOffscreenPoint;
        // Culling puts the main light first: the first directional light that may be one.
        if (m_Lights.lights.empty() && light.m_Type == kLightDirectional &&
            fixture.renderMode != kLightRenderNotImportant)
            m_Lights.hasMainLight = true;
        // The active light and its name are appended in the same call, so one index serves both
        // arrays. NamesOf and NameOf depend on this.
        m_Lights.lights.push_back(active);
        // The counts say how many lights a category has but not where they are. They describe
        // consecutive runs of the array, which is why the categories must be added in order.
        ++m_Lights.counts[fixture.category];
        m_Names.push_back(fixture.name);
    }

    // Starts the jobs and waits before handing out the lists, so callers can read offsets and
    // entries at once. The reference is to the scene's own member: it lasts as long as the scene,
    // and NamesOf reads the same lists.
    ForwardLightLists& Run(int32_t renderingPath = kRenderPathForward)
    {
        StartForwardLightLists(renderingPath, m_Nodes.Build(), m_Lights, m_Lists);
        WaitForForwardLightLists(m_Lists);
        return m_Lists;
    }

    // Keeps the order of the list, most important light first, so comparing names checks filtering
    // and sorting together. Call Run first.
    std::vector<std::string> NamesOf(int32_t nodeIndex) const
    {
        std::vector<std::string> names;
        const ForwardNodeLights lights = GetForwardNodeLights(m_Lists, nodeIndex);
        for (int32_t i = 0; i < lights.count; ++i)
            names.push_back(m_Names[size_t(lights.entries[i].lightIndex)]);
        return names;
    }

    const std::string& NameOf(int32_t lightIndex) const { return m_Names[size_t(lightIndex)]; }
    HandMadeNodes& Nodes() { return m_Nodes; }
    const ActiveLights& Lights() const { return m_Lights; }
    ForwardLightLists& Lists() { return m_Lists; }

private:
    HandMadeNodes m_Nodes;
    // A deque because the active lights keep pointers to its elements: emplace_back leaves
    // references to existing elements valid, whereas a growing vector could move them.
    std::deque<SharedLightData> m_LightData;
    // Parallel to m_Lights.lights: entry i names active light i.
    std::vector<std::string> m_Names;
    ActiveLights m_Lights;
    ForwardLightLists m_Lists;
};

using Names = std::vector<std::string>;
} // namespace

// Each case puts one node at the origin and compares the complete ordered list, so a light too
// many, a missing one and a wrong order all fail.
TEST(ForwardLightListTest, LightsAreOrderedByImportanceAndLeftOutWhereTheyCannotReach)
{
    // Every ordered comparison with NaN is false, so sorting by a bare greater-than would have no
    // consistent order. The last case pins down where such a light goes.
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr int32_t kPoint = kActiveLightOnscreenPoint;
    constexpr int32_t kSpot = kActiveLightOnscreenSpot;
    struct Case
    {
        const char* what;
        std::vector<FixtureLight> lights; // in category order
        Names expected;
        // 0xFFFF means not lightmapped, and the cases hold 0xFFFE to the same meaning; an index
        // such as 3 makes the node lightmapped.
        uint16_t lightmapIndex = 0xFFFF;
        int32_t layer = 0;
    };
    // The orders follow from importance, which for point lights is luminance / (1 + 25 × distance²
    // / range²). At range 10 the lamp at distance 2 gets 1 / 2 = 0.5 and the one at distance 5
    // gets 1 / 7.25, about 0.14. The shadowed directional light gets 1 × 16 = 16 and beats the
    // plain 10.
    const Case cases[] = {
        {"an important far point light outranks an automatic directional light of luminance 50",
         {{.name = "sun", .luminance = 50.0f},
          {.name = "far", .category = kPoint, .position = {0, 0, 9}, .renderMode = kLightRenderImportant}},
         {"far", "sun"}},
        {"a not-important light sorts last",
         {{.name = "dim", .luminance = 5.0f, .renderMode = kLightRenderNotImportant},
          {.name = "lamp", .category = kPoint, .position = {0, 0, 9}, .luminance = 0.1f}},
         {"lamp", "dim"}},
        {"a shadowed directional light counts sixteen times",
         {{.name = "bright", .luminance = 10.0f}, {.name = "shadowed", .luminance = 1.0f, .shadowType = 1}},
         {"shadowed", "bright"}},
        {"of two equal point lights the nearer comes first",
         {{.name = "five", .category = kPoint, .position = {0, 0, 5}},
          {.name = "two", .category = kPoint, .position = {0, 2, 0}}},
         {"two", "five"}},
        {"a point light out of range is left out",
         {{.name = "short", .category = kPoint, .position = {0, 0, 5}, .range = 2.0f},
          {.name = "long", .category = kPoint, .position = {0, 0, 5}, .range = 6.0f}},
         {"long"}},
        {"a spot light reaches what lies in its cone only",
         {{.name = "facing", .category = kSpot, .position = {0, 0, -5}},
          {.name = "turned away", .category = kSpot, .position = {0, 0, -5}, .shinesAlongNegativeZ = true},
          {.name = "aside", .category = kSpot, .position = {8, 0, -3}}},
         {"facing"}},
        {"a culling mask without the node's layer leaves the light out",
         {{.name = "masked", .cullingMask = ~(1u << 3)}, {.name = "open"}},
         {"open"},
         0xFFFF,
         3},
        {"a lightmap index of 0xFFFE is not lightmapped: mixed lights stay",
         {{.name = "mixed", .luminance = 2.0f, .bakeState = kLightBakeMixed}, {.name = "live"}},
         {"mixed", "live"},
         0xFFFE},
        {"a lightmapped node drops mixed lights, whose light its lightmap already holds",
         {{.name = "mixed", .luminance = 2.0f, .bakeState = kLightBakeMixed},
          {.name = "area", .bakeState = kLightBakeBakedOrArea}},
         {"area"},
         3},
        {"lights without data reach nothing",
         {{.name = "ghost", .withoutData = true},
          {.name = "sun"},
          {.name = "ghost spot", .category = kSpot, .position = {0, 0, -5}, .withoutData = true}},
         {"sun"}},
        {"a light of NaN luminance sorts last",
         {{.name = "broken", .luminance = kNaN},
          {.name = "one", .luminance = 1.0f},
          {.name = "two", .luminance = 2.0f}},
         {"two", "one", "broken"}},
    };
    for (const Case& c : cases)
    {
        // A fresh scene for each case, since lights and nodes accumulate and the expectation is
        // read from node 0.
        LightScene scene;
        RenderNode& node = scene.AddNode({0.0f, 0.0f, 0.0f}, c.layer);
        node.lightmapIndex = c.lightmapIndex;
        for (const FixtureLight& light : c.lights)
            scene.AddLight(light);
        scene.Run();
        EXPECT_EQ(scene.NamesOf(0), c.expected) << c.what;
    }
}

// Checks the stored numbers, not just the order. The lamp keeps the default range of 10, so
// distance 2 gives the 4 / 100 of the formula below and a divisor of 2. The directional light has
// no distance term and merely loses 1000 for being not important.
TEST(ForwardLightListTest, ImportanceFollowsLuminanceDistanceAndRenderMode)
{
    LightScene scene;
    scene.AddNode({0.0f, 0.0f, 0.0f});
    scene.AddLight({.name = "dim", .luminance = 5.0f, .renderMode = kLightRenderNotImportant});
    scene.AddLight({.name = "lamp", .category = kActiveLightOnscreenPoint, .position = {0, 0, 2}, .luminance = 3.0f});
    const ForwardNodeLights lights = GetForwardNodeLights(scene.Run(), 0);
    ASSERT_EQ(lights.count, 2);
    // 3 / (1 + 25 × 4 / 100) and 5 - 1000.
    EXPECT_FLOAT_EQ(lights.entries[0].importance, 1.5f);
    EXPECT_FLOAT_EQ(lights.entries[1].importance, -995.0f);
}

TEST(ForwardLightListTest, NodesFollowOneAnotherAndOffscreenLightsMarkTheirNode)
{
    LightScene scene;
    scene.AddNode({0.0f, 0.0f, 0.0f});  // the on-screen point light only
    scene.AddNode({50.0f, 0.0f, 0.0f}); // the off-screen point light only
    scene.AddNode({0.0f, 90.0f, 0.0f}); // neither
    scene.AddNode({50.0f, 0.0f, 1.0f}); // the off-screen one again
    scene.AddLight({.name = "near", .category = kActiveLightOnscreenPoint});
    scene.AddLight({.name = "away", .category = kActiveLightOffscreenPoint, .position = {50, 0, 0}});
    const ForwardLightLists& lists = scene.Run();

    // The flag shares a word with the offset, so it has to be masked off before the value is used
    // as a position, both as the start of its own node and as the end of the node before.
    const uint32_t bit = ForwardLightLists::kOffscreenLightsBit;
    // Four nodes give five offsets, the last being the end of the entries. Node 0 spans 0 to 1,
    // node 1 spans 1 to 2, node 2 spans 2 to 2 and is empty, node 3 spans 2 to 3. The end of node
    // 2 is read from a word that carries node 3's flag.
    EXPECT_EQ(std::vector<uint32_t>(lists.offsets.begin(), lists.offsets.end()),
              (std::vector<uint32_t>{0, 1 | bit, 2, 2 | bit, 3}));
    EXPECT_EQ(scene.NamesOf(0), Names{"near"});
    EXPECT_EQ(scene.NamesOf(1), Names{"away"});
    EXPECT_TRUE(scene.NamesOf(2).empty());
    EXPECT_FALSE(GetForwardNodeLights(lists, 0).hasOffscreenLights);
    EXPECT_TRUE(GetForwardNodeLights(lists, 3).hasOffscreenLights);
    // Offset 4 exists but is just the end mark with no successor, so index 4 must give an empty
    // result instead of a range.
    EXPECT_EQ(GetForwardNodeLights(lists, 4).count, 0) << "beyond the lists";
}

TEST(ForwardLightListTest, WithoutLightsOrNodesNothingIsQueued)
{
    LightScene unlit;
    unlit.AddNode({0.0f, 0.0f, 0.0f});
    const ForwardLightLists& lists = unlit.Run();
    EXPECT_EQ(lists.offsets.size(), 0u);
    EXPECT_EQ(lists.entries.size(), 0u);
    // Set although both arrays are empty, so empty arrays alone do not mean that the lists were
    // not started.
    EXPECT_TRUE(lists.started);
    EXPECT_EQ(GetForwardNodeLights(lists, 0).count, 0);

    LightScene empty;
    empty.AddLight({.name = "sun"});
    empty.Run();
    // With no nodes the fence must still count as done, so that waiting on it cannot hang.
    EXPECT_TRUE(IsJobGroupFenceDone(empty.Lists().fence));
    EXPECT_EQ(empty.Lists().offsets.size(), 0u);
}

TEST(ForwardLightListTest, DeferredPathsListOnlyWhatTheForwardPassesDraw)
{
    // The same three nodes go through each path; what differs is whether a node that the forward
    // passes do not draw still gets a list.
    for (int32_t path : {kRenderPathVertexLit, kRenderPathForward, kRenderPathPrepassLighting, kRenderPathDeferred})
    {
        LightScene scene;
        scene.AddNode({0.0f, 0.0f, 0.0f});                                             // opaque, no deferred pass
        scene.Nodes().AddNode({.centre = {0.0f, 0.0f, 0.0f}, .customQueues = {3000}}); // transparent
        scene.Nodes().AddNode({.centre = {0.0f, 0.0f, 0.0f}, .customQueues = {}});     // no materials
        scene.AddLight({.name = "sun"});
        scene.Run(path);
        // Relies on the numeric order of the path constants: prepass lighting and deferred lie
        // above vertex-lit and forward.
        const bool deferred = path >= kRenderPathPrepassLighting;
        EXPECT_EQ(scene.NamesOf(0), Names{"sun"}) << "a shader without the path's pass draws forward, path " << path;
        EXPECT_EQ(scene.NamesOf(1), Names{"sun"}) << "path " << path;
        // The node without materials has nothing for forward passes to draw, so the deferred paths
        // leave its list empty. The other two paths list its lights regardless.
        EXPECT_EQ(scene.NamesOf(2), deferred ? Names{} : Names{"sun"}) << "path " << path;
    }
}

TEST(ForwardLightListTest, JobsOnWorkersGiveTheListsOfOneThread)
{
    // 600 nodes × 5 lights: six jobs' worth of pairs.
    LightScene scene;
    // A grid of 30 × 20 nodes with x from -15 to 14, y from -10 to 9, z from 0 to 6 and layers 0
    // to 3. Lists of differing length result, so a wrong offset where two jobs meet would show.
    for (int32_t i = 0; i < 600; ++i)
        scene.AddNode({float(i % 30) - 15.0f, float(i / 30) - 10.0f, float(i % 7)}, i % 4);
    scene.AddLight({.name = "sun", .luminance = 2.0f, .cullingMask = ~(1u << 2)});
    scene.AddLight({.name = "spot", .category = kActiveLightOnscreenSpot, .position = {0, 0, -4}, .range = 12.0f});
    scene.AddLight({.name = "a", .category = kActiveLightOnscreenPoint, .position = {-5, 0, 2}, .range = 8.0f});
    scene.AddLight({.name = "b",
                    .category = kActiveLightOnscreenPoint,
                    .position = {5, 3, 2},
                    .range = 8.0f,
                    .renderMode = kLightRenderImportant});
    scene.AddLight({.name = "c", .category = kActiveLightOffscreenPoint, .position = {14, -9, 0}, .range = 6.0f});
    const ForwardLightLists& single = scene.Run();
    // Plain copies of the first result serve as the reference; the entries become pairs because
    // those compare and print without further help.
    const std::vector<uint32_t> offsets(single.offsets.begin(), single.offsets.end());
    std::vector<std::pair<int32_t, float>> entries;
    for (const ForwardLightEntry& entry : single.entries)
        entries.emplace_back(entry.lightIndex, entry.importance);
    // Guards against a trivial comparison. The sun skips layer 2 and reaches 450 of the 600 nodes,
    // so more than 600 entries require the local lights to contribute as well.
    ASSERT_GT(entries.size(), 600u);

    // The first run took place before this call, so the reference lists were made without these
    // workers.
    CreateJobSystem(4);
    ForwardLightLists threaded;
    StartForwardLightLists(kRenderPathForward, scene.Nodes().Build(), scene.Lights(), threaded);
    // Has to come before DestroyJobSystem and before any read, because the jobs fill the lists
    // that are compared below.
    WaitForForwardLightLists(threaded);
    DestroyJobSystem();
    EXPECT_EQ(std::vector<uint32_t>(threaded.offsets.begin(), threaded.offsets.end()), offsets);
    std::vector<std::pair<int32_t, float>> threadedEntries;
    for (const ForwardLightEntry& entry : threaded.entries)
        threadedEntries.emplace_back(entry.lightIndex, entry.importance);
    // Floats are compared exactly on purpose: splitting the work must change neither the order nor
    // a single importance value.
    EXPECT_EQ(threadedEntries, entries);
}

TEST(ForwardObjectLightsTest, TheMainLightAndThePerPixelLightsComeFromTheList)
{
    constexpr int32_t kPoint = kActiveLightOnscreenPoint;
    // Every layer except 0, the layer of the test's node, so a light with this mask does not get
    // into its list.
    constexpr uint32_t kNotLayer0 = ~1u;
    struct Case
    {
        const char* what;
        std::vector<FixtureLight> lights; // in category order
        int32_t pixelLightLimit;
        std::string mainLight;
        Names perPixel;
        uint16_t lightmapIndex = 0xFFFF;
        bool vertexLit = false;
    };
    // In the first case the importances are a = 1 / 5 = 0.2, b = 1 / 1.25 = 0.8 and c = 1 / 2 =
    // 0.5, so a limit of 2 keeps b and c. In the sun and moon case the moon is more important, yet
    // the sun is the main light because it is the first active light. The quiet light is neither
    // main nor per pixel, even with a limit of 4.
    const Case cases[] = {
        {"automatic lights are drawn per pixel up to the limit, most important first",
         {{.name = "a", .category = kPoint, .position = {0, 0, 4}},
          {.name = "b", .category = kPoint, .position = {0, 0, 1}},
          {.name = "c", .category = kPoint, .position = {0, 0, 2}}},
         2,
         "",
         {"b", "c"}},
        {"important lights are drawn per pixel beyond the limit",
         {{.name = "auto", .category = kPoint, .position = {0, 0, 1}},
          {.name = "important", .category = kPoint, .position = {0, 0, 4}, .renderMode = kLightRenderImportant}},
         0,
         "",
         {"important"}},
        {"the first active light is the main light, other directional lights are additional",
         {{.name = "sun", .luminance = 0.5f}, {.name = "moon", .luminance = 2.0f}},
         1,
         "sun",
         {"moon"}},
        {"without the first light, the first directional light that is not unimportant is the main light",
         {{.name = "masked", .cullingMask = kNotLayer0},
          {.name = "quiet", .luminance = 5.0f, .renderMode = kLightRenderNotImportant},
          {.name = "bright"}},
         4,
         "bright",
         {}},
        {"only mixed lights give way to the lightmap: a baked or area record stays the main light",
         {{.name = "area", .luminance = 3.0f, .bakeState = kLightBakeBakedOrArea}, {.name = "live"}},
         4,
         "area",
         {"live"},
         3},
        {"lists with off-screen lights drop them",
         {{.name = "on", .category = kPoint, .position = {0, 0, 1}},
          {.name = "off",
           .category = kActiveLightOffscreenPoint,
           .position = {0, 0, 1},
           .renderMode = kLightRenderImportant}},
         4,
         "",
         {"on"}},
        {"vertex-lit mode draws nothing per pixel",
         {{.name = "sun"}, {.name = "lamp", .category = kPoint, .renderMode = kLightRenderImportant}},
         4,
         "",
         {},
         0xFFFF,
         true},
    };
    for (const Case& c : cases)
    {
        LightScene scene;
        scene.AddNode({0.0f, 0.0f, 0.0f}).lightmapIndex = c.lightmapIndex;
        for (const FixtureLight& light : c.lights)
            scene.AddLight(light);
        const ForwardLightLists& lists = scene.Run();
        dynamic_array<int32_t> additional(kMemTempAlloc);
        additional.push_back(-1); // lights of an earlier object
        ForwardObjectLights lights;
        ForwardLightingFrame frame;
        // Limit and vertex-lit mode reach the assignment through the frame, so this has to run
        // before AssignForwardObjectLights.
        InitForwardLightingFrame(frame, c.pixelLightLimit, c.vertexLit);
        RenderObjectEntry object;
        // Ties the object to the list of the scene's single node.
        object.nodeIndex = 0;
        dynamic_array<uint8_t> blocks(kMemTempAlloc);
        AssignForwardObjectLights(lists, scene.Lights(), scene.Nodes().Build(), &object, 1, frame, blocks, additional,
                                  &lights);
        // A negative index means that the object has no main light.
        EXPECT_EQ(lights.mainLight < 0 ? std::string() : scene.NameOf(lights.mainLight), c.mainLight) << c.what;
        // The entry put in beforehand occupies slot 0, so this object's range must begin at 1,
        // even when it has no additional lights. Its lights are appended, and earlier ones are
        // left alone.
        EXPECT_EQ(lights.firstAdditional, 1u) << c.what;
        Names perPixel;
        // The array is shared between objects, so it is read from firstAdditional on and not from
        // 0.
        for (uint32_t i = 0; i < lights.additionalCount; ++i)
            perPixel.push_back(scene.NameOf(additional[lights.firstAdditional + i]));
        EXPECT_EQ(perPixel, c.perPixel) << c.what;
    }
}

// ---- Passes of lit objects ----------------------------------------------------------------------------

namespace
{
// The base pass has index 0 and the additive pass index 1; the expected entries below refer to
// these positions.
const char kBaseAndAddShader[] = R"shader(Shader "Test/BaseAndAdd" {
SubShader {
  Pass { Tags { "LightMode"="ForwardBase" } Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
  Pass { Tags { "LightMode"="ForwardAdd" } Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
}
}
)shader";

// Its additive pass is pass 0 and there is no base pass, so an object without additional lights
// has nothing to draw.
const char kAddOnlyShader[] = R"shader(Shader "Test/AddOnly" {
SubShader {
  Pass { Tags { "LightMode"="ForwardAdd" } Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
}
}
)shader";

// Both passes belong to one subshader: pass 0 serves objects without a lightmap, pass 1
// lightmapped ones. The first pass drawn therefore shows which state was seen.
const char kVertexLitShader[] = R"shader(Shader "Test/VertexLit" {
SubShader {
  Pass { Tags { "LightMode"="Vertex" } Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
  Pass { Tags { "LightMode"="VertexLM" } Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
}
}
)shader";

class ForwardLitPassTest : public ShaderAssetTest
{
protected:
    Shader* ParsedShader(const char* text)
    {
        Shader* shader = NewShader(text);
        // Parsing has to happen first, as the runtime shader is checked right after it.
        shader->ParseIfNeeded();
        // A fatal ASSERT cannot be used in a function that returns a value, so after a failure the
        // shader is still returned and the test goes on.
        EXPECT_NE(shader->GetRuntimeShader(), nullptr);
        return shader;
    }
};

// (object index, pass index, first, more than one usable pass) of each entry.
std::vector<std::vector<int32_t>> Describe(const dynamic_array<ForwardPassEntry>& passes)
{
    // Unpacks passInfo, which holds the pass index and two flags in one integer, into plain
    // numbers that gtest can compare and print.
    std::vector<std::vector<int32_t>> out;
    for (const ForwardPassEntry& pass : passes)
        out.push_back({pass.objectIndex, int32_t(pass.passInfo & kForwardPassIndexMask),
                       (pass.passInfo & kForwardPassFirst) != 0 ? 1 : 0,
                       (pass.passInfo & kForwardPassMultiple) != 0 ? 1 : 0});
    return out;
}
} // namespace

// An additive pass that is not drawn must also not count towards the flag for several passes, or
// an object with a single pass would be marked as having more.
TEST_F(ForwardLitPassTest, AdditivePassesCountOnlyForObjectsWithAdditionalLights)
{
    Shader* baseAndAdd = ParsedShader(kBaseAndAddShader);
    Shader* addOnly = ParsedShader(kAddOnlyShader);
    dynamic_array<RenderObjectEntry> objects(kMemTempAlloc);
    for (Shader* shader : {baseAndAdd, baseAndAdd, addOnly})
    {
        RenderObjectEntry object;
        object.shader = shader;
        objects.push_back(object);
    }
    // Lit by its main light only; with two additional lights; the additive-only
    // shader lit by its main light only.
    const ForwardObjectLights lights[3] = {{0, 0, 0}, {0, 0, 2}, {0, 2, 0}};
    dynamic_array<ForwardPassEntry> passes(kMemTempAlloc);

    // The lights are matched to the objects by index, so both arrays need the same order and
    // length.
    BuildForwardPassList(objects, passes, lights);
    // Object 0 keeps just its base pass and is not marked multiple. Object 1 keeps both passes,
    // both marked multiple, with the first flag on the base pass alone. Object 2 has no additional
    // lights and no other pass, so it adds no entry.
    EXPECT_EQ(Describe(passes), (std::vector<std::vector<int32_t>>{{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}}));
    // Reuses the filled array: two entries instead of five show that a build replaces the old
    // contents.
    BuildForwardPassList(objects, passes);
    EXPECT_EQ(Describe(passes), (std::vector<std::vector<int32_t>>{{0, 0, 1, 0}, {1, 0, 1, 0}}))
        << "without lights no object has additional ones";
}

namespace
{
// Subshader 0 pixel-lit, subshader 1 vertex-lit (the vertex-lit path's choice).
const char kPixelThenVertexShader[] = R"shader(Shader "Test/PixelThenVertex" {
SubShader {
  Pass { Tags { "LightMode"="ForwardBase" } Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
  Pass { Tags { "LightMode"="ForwardAdd" "SHADOWSUPPORT"="true" } Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
}
SubShader {
  Pass { Tags { "LightMode"="Vertex" } Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
  Pass { Tags { "LightMode"="VertexLM" } Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
}
}
)shader";

// Has a vertex-lit pass for lightmapped objects alone, so whether the object is drawn at all
// depends on its lightmap state.
const char kLightmappedOnlyShader[] = R"shader(Shader "Test/LightmappedOnly" {
SubShader {
  Pass { Tags { "LightMode"="VertexLM" } Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
}
}
)shader";

// The pass has no LightMode tag, so nothing in this shader asks for lights, yet it is still drawn.
const char kUnlitShader[] = R"shader(Shader "Test/Unlit" {
SubShader {
  Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
}
}
)shader";
} // namespace

// Each case is checked twice: by calling ChooseForwardSubShader directly for flags and index, then
// through BuildForwardPassList for the first pass that results.
TEST_F(ForwardLitPassTest, SubshadersFollowThePathTheLightmapAndWhatTheShaderHas)
{
    Shader* vertexLit = ParsedShader(kVertexLitShader);
    Shader* pixelThenVertex = ParsedShader(kPixelThenVertexShader);
    Shader* lightmappedOnly = ParsedShader(kLightmappedOnlyShader);
    Shader* unlit = ParsedShader(kUnlitShader);
    constexpr uint8_t kSkipped = kForwardObjectSkipped | uint8_t(kForwardNoLights);
    constexpr uint8_t kLM = uint8_t(kForwardRealtimeOnlyLights);
    constexpr uint8_t kVL = uint8_t(kForwardVertexLit);
    const struct
    {
        const char* what;
        Shader* shader;
        bool lightmapped, vertexLitMode;
        // -1 leaves the choice to the code under test; another value is the object's own choice
        // and has to be kept.
        int16_t givenSubShader;
        int16_t subShader;
        uint8_t flags;
        int32_t firstPass; // -1: no pass drawn
    } cases[] = {
        {"pixel-lit shader, forward path", pixelThenVertex, false, false, -1, 0,
         kForwardObjectShadowedAdditionalLights, 0},
        {"vertex-lit path takes the vertex-lit subshader", pixelThenVertex, false, true, -1, 1, kVL, 0},
        {"vertex-lit path, lightmapped: VERTEXLM", pixelThenVertex, true, true, -1, 1, kLM | kVL, 1},
        {"no pixel-lit subshader: vertex-lit in the forward path", vertexLit, false, false, -1, 0, kVL, 0},
        {"no pixel-lit subshader, lightmapped", vertexLit, true, false, -1, 0, kLM | kVL, 1},
        {"no vertex-lit subshader for the unlightmapped state: skipped", lightmappedOnly, false, false, -1, -1,
         kSkipped, -1},
        {"the lightmapped state has one", lightmappedOnly, true, false, -1, 0, kLM | kVL, 0},
        {"an unlit subshader takes no lights", unlit, false, false, -1, 0,
         uint8_t(kForwardNoPixelLights | kForwardNoLights), 0},
        {"the object's own choice wins", pixelThenVertex, false, false, 1, 1, uint8_t(kForwardNoPixelLights), -1},
    };
    for (const auto& c : cases)
    {
        RenderNode node = {};
        // Index 0 is a valid lightmap, so it makes the node lightmapped; 0xFFFF does not.
        node.lightmapIndex = c.lightmapped ? 0 : 0xFFFF;
        dynamic_array<RenderObjectEntry> objects(kMemTempAlloc);
        RenderObjectEntry object;
        object.shader = c.shader;
        object.subshaderIndex = c.givenSubShader;
        objects.push_back(object);
        // The flags are the return value, while the chosen subshader is written into the object,
        // which is why the index is checked separately.
        EXPECT_EQ(int(ChooseForwardSubShader(objects[0], c.lightmapped, c.vertexLitMode)), int(c.flags)) << c.what;
        EXPECT_EQ(objects[0].subshaderIndex, c.subShader) << c.what;

        // The call above has overwritten the index. Without this reset the pass list would treat
        // that result as the object's own choice and the selection would not be tested a second
        // time.
        objects[0].subshaderIndex = c.givenSubShader;
        ForwardPassChoice choice;
        choice.vertexLitMode = c.vertexLitMode;
        // The pass list is not told the lightmap state directly; it finds it through the node.
        choice.nodes = &node;
        dynamic_array<ForwardPassEntry> passes(kMemTempAlloc);
        BuildForwardPassList(objects, passes, nullptr, choice);
        // In the own-choice case subshader 1 has just vertex-lit passes and vertex-lit mode is
        // off, so no pass is drawn. The shader without a pixel-lit subshader does draw pass 0 in
        // the same mode, because there the selection itself marked the object vertex-lit.
        EXPECT_EQ(passes.empty() ? -1 : int32_t(passes[0].passInfo & kForwardPassIndexMask), c.firstPass) << c.what;
    }
}

TEST(ForwardPassUsable, FollowsTheLightModeTheLightmapAndTheRenderingPath)
{
    const struct
    {
        const char* name;
        bool softVegetation;
        // Value 1 stands for a pass that requires soft vegetation, 0 for one without requirements.
        uint32_t passFlags;
        int32_t lightMode;
        // Same order as the parameters of IsForwardPassUsable. Four bools in a row convert
        // silently, so a swapped pair in a new row would compile and test something else.
        bool lightmapped, rgbm, vertexLit, additionalLights;
        bool usable;
    } cases[] = {
        {"base pass", false, 0, kLightModeForwardBase, false, false, false, false, true},
        {"always pass", false, 0, kLightModeAlways, true, false, false, false, true},
        {"additive without additional lights", false, 0, kLightModeForwardAdd, false, false, false, false, false},
        {"additive with additional lights", false, 0, kLightModeForwardAdd, false, false, false, true, true},
        {"vertex pass outside vertex-lit mode", false, 0, kLightModeVertex, false, false, false, false, false},
        {"soft vegetation required but off", false, 1, kLightModeForwardBase, false, false, false, false, false},
        {"soft vegetation required and on", true, 1, kLightModeForwardBase, false, false, false, false, true},
        {"vertex-lit: vertex pass, not lightmapped", false, 0, kLightModeVertex, false, false, true, false, true},
        {"vertex-lit: vertex pass, lightmapped", false, 0, kLightModeVertex, true, false, true, false, false},
        {"vertex-lit: VERTEXLM, lightmapped", false, 0, kLightModeVertexLM, true, false, true, false, true},
        {"vertex-lit: VERTEXLM with RGBM lightmaps", false, 0, kLightModeVertexLM, true, true, true, false, false},
        {"vertex-lit: VERTEXLMRGBM with RGBM", false, 0, kLightModeVertexLMRGBM, true, true, true, false, true},
        {"vertex-lit: VERTEXLMRGBM without RGBM", false, 0, kLightModeVertexLMRGBM, true, false, true, false, false},
        {"vertex-lit: base pass", false, 0, kLightModeForwardBase, false, false, true, false, false},
        {"vertex-lit: always pass", false, 0, kLightModeAlways, false, false, true, true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsForwardPassUsable(c.softVegetation, c.passFlags, c.lightMode, c.lightmapped, c.rgbm, c.vertexLit,
                                      c.additionalLights),
                  c.usable)
            << c.name;
}

TEST(ForwardPassUsable, RGBMLightmapsNeedCapabilityLevelThirtyAndTheDeviceFlag)
{
    // Both conditions are needed: level 30 itself is enough, level 20 fails despite the flag, and
    // level 30 fails without it.
    const struct
    {
        int32_t shaderCapabilityLevel;
        bool flag, rgbm;
    } cases[] = {{30, true, true}, {50, true, true}, {20, true, false}, {30, false, false}};
    for (const auto& c : cases)
    {
        GraphicsCaps caps;
        caps.shaderCapabilityLevel = c.shaderCapabilityLevel;
        caps.hasRGBMLightmaps = c.flag;
        EXPECT_EQ(UsesRGBMLightmaps(caps), c.rgbm) << c.shaderCapabilityLevel << " " << c.flag;
    }
}

// ---- The standard loop -------------------------------------------------------------------------------

namespace
{
class ForwardLightLoopTest : public RenderingTest
{
protected:
    void SetUp() override
    {
        RenderingTest::SetUp();
        // Kept so that TearDown can put it back; the recording device is a member of the fixture
        // and must not stay current once the fixture is gone.
        m_Saved = FindGfxDevice();
        SetGfxDevice(&m_Device);
        // Without the loop installed, rendering the camera would not go through the standard loop
        // that is to fill the lists.
        InstallStandardRenderLoop();
    }
    void TearDown() override
    {
        // The hooks are global, so they are reset here; otherwise later tests would render with
        // this loop too.
        SetCameraRenderHooks(CameraRenderHooks{});
        SetGfxDevice(m_Saved);
        RenderingTest::TearDown();
    }

    RecordingGfxDevice m_Device;
    GfxDevice* m_Saved = nullptr;
};
} // namespace

TEST_F(ForwardLightLoopTest, ACameraRenderListsTheCulledLightsOfEveryVisibleNode)
{
    Camera& camera = MakeCamera("Main");
    MakeRenderer("Near", {0.0f, 0.0f, 5.0f});
    MakeRenderer("Far", {0.0f, 0.0f, 50.0f});
    CullResults results;
    // The scene contains no light components, so the active lights are filled in by hand
    // afterwards. That has to happen after Cull and before Render, which builds the lists from
    // them.
    camera.Cull(results);

    SharedLightData sun;
    sun.m_Type = kLightDirectional;
    SharedLightData lamp;
    lamp.m_LocalToWorld.SetTranslate(Vector3f{0.0f, 0.0f, 5.0f});
    lamp.m_Range = 3.0f;
    ActiveLight sunLight;
    sunLight.light = &sun;
    // The fields taken from the light are copied first and the luminance is set afterwards, so the
    // value chosen by the test is the one that stands.
    CopyAssignmentValues(sun, sunLight);
    sunLight.luminance = 1.0f;
    ActiveLight lampLight;
    lampLight.light = &lamp;
    CopyAssignmentValues(lamp, lampLight);
    lampLight.luminance = 2.0f;
    // The world position comes from the matrix set above, so the translation has to be in place
    // before the bounds are taken. The box's half size equals the lamp's range of 3.
    lampLight.boundingBox = AABB{lamp.GetWorldPosition(), Vector3f{3.0f, 3.0f, 3.0f}};
    lampLight.sphereCentre = lamp.GetWorldPosition();
    lampLight.sphereRadius = lamp.m_Range;
    // The directional light goes in before the point light to match the counts, which makes the
    // sun index 0 and the lamp index 1 in the expectations.
    results.activeLights.lights.push_back(sunLight);
    results.activeLights.lights.push_back(lampLight);
    results.activeLights.counts[kActiveLightDirectional] = 1;
    results.activeLights.counts[kActiveLightOnscreenPoint] = 1;
    camera.Render(results, 0);

    ASSERT_NE(results.sharedScene, nullptr);
    const SharedRendererScene& scene = *results.sharedScene;
    // Fatal on purpose: the loop below asks for nodes 0 and 1, which must exist.
    ASSERT_EQ(scene.queue.GetPreparedCount(), 2);
    for (int32_t node = 0; node < 2; ++node)
    {
        // The order of the nodes in the queue is not assumed; the depth of the bounds tells the
        // renderer at z = 5 from the one at z = 50.
        const bool near = scene.queue.GetNode(node).worldBounds.m_Center.z < 10.0f;
        const ForwardNodeLights lights = GetForwardNodeLights(scene.forwardLightLists, node);
        std::vector<int32_t> indices;
        for (int32_t i = 0; i < lights.count; ++i)
            indices.push_back(lights.entries[i].lightIndex);
        // The lamp sits at the near renderer's centre, so distance takes nothing off its luminance
        // of 2 and it comes before the sun with 1. The far renderer is 45 units away, well beyond
        // the lamp's range of 3.
        EXPECT_EQ(indices, near ? (std::vector<int32_t>{1, 0}) : (std::vector<int32_t>{0}))
            << (near ? "the lamp reaches the near renderer only, ahead of the sun" : "the far renderer has the sun");
    }
    // Comes last, since the scene read above is reached through the results, whose active lights
    // in turn point at the two local light records.
    results.Destroy();
}
