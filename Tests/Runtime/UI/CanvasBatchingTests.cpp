// Batch building over hand-made draw records: the depth order, the cut into
// batches and draw calls, the property sheets; and the default UI materials.

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/ShaderRuntime.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/UI/CanvasBatching.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/SampleData/BuiltinResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace
{
// The same numbers below a range on every run from the same seed.
struct SeededNumbers
{
    uint32_t seed;
    uint32_t operator()(uint32_t range)
    {
        // The state wraps at 32 bits by unsigned arithmetic. Dropping the low eight bits avoids
        // the weakest ones, since the lowest bit of such a sequence merely alternates. The range
        // must not be 0.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    }
};

// Only what the tests vary. The tables fill it by position, so the order of the fields matters; a
// shape with material and rectangle alone is an unclipped quad of four vertices.
struct RecordShape
{
    int32_t material;
    Rectf rect;
    int32_t vertices = 4;
    bool marker = false;
    bool clip = false;
    Rectf clipRect{};
};

// The index becomes the record's ownIndex, the one thing that tells where a record came from once
// sorting has moved it.
UI::DrawRecord MakeRecord(const RecordShape& shape, int32_t index)
{
    UI::DrawRecord record{};
    record.material = shape.marker ? 0 : shape.material;
    record.ownIndex = index;
    record.vertexCount = shape.vertices;
    // Six indices for every four vertices, in whole quads: 35,000 vertices give 52,500 indices. A
    // count that is not a multiple of four loses its remainder.
    record.indexCount = shape.vertices / 4 * 6;
    record.matrix.SetIdentity();
    record.bounds.m_Min = Vector3f{shape.rect.x, shape.rect.y, 0.0f};
    record.bounds.m_Max = Vector3f{shape.rect.x + shape.rect.width, shape.rect.y + shape.rect.height, 0.0f};
    // Derived from the bounds, so it has to come after them, and code that moves a record later
    // must compute it again.
    record.overlap = UI::MakeOverlapVectors(record.bounds);
    record.color = ColorRGBAf{1, 1, 1, 1};
    record.groupAlpha = 1.0f;
    record.clipEnabled = shape.clip ? 1 : 0;
    record.clipRect = shape.clipRect;
    record.nestedCanvas = shape.marker ? 1 : 0;
    record.flat = 1;
    record.valid = 1;
    return record;
}

struct Built
{
    std::vector<int32_t> order;             // own indices in draw order
    std::vector<int32_t> batchMaterials;    // -1 for a nested-canvas marker
    std::vector<int32_t> drawCallVertices;  // per draw call
    std::vector<int32_t> batchClips;        // per batch: 1 when a draw call of it clips
};

// Runs both stages as one: the depth sort writes copies of the records into sorted, and the
// batches are cut from those. The results are copied out before the batch data is reset.
Built Build(const std::vector<RecordShape>& shapes, int32_t cellSize = 10)
{
    std::vector<UI::DrawRecord> records;
    for (size_t i = 0; i < shapes.size(); ++i)
        records.push_back(MakeRecord(shapes[i], int32_t(i)));
    std::vector<UI::DrawRecord> sorted(records.size());
    UI::ComputeDrawRecordDepths(records.data(), int32_t(records.size()), sorted.data(), cellSize);
    std::vector<UI::VertexTransfer> transfers(records.size());
    UI::CanvasBatchData data;
    UI::BuildBatches(data, sorted.data(), transfers.data(), int32_t(sorted.size()), ColorRGBAf{1, 1, 1, 1});
    Built built;
    for (const UI::DrawRecord& record : sorted)
        built.order.push_back(record.ownIndex);
    for (const UI::Batch& batch : data.batches)
    {
        // The marker has to be tested first, because its material is just 0 and would read as an
        // ordinary key.
        built.batchMaterials.push_back(batch.nestedCanvas != 0 ? -1 : batch.material);
        built.batchClips.push_back(batch.clipsRect);
    }
    // The count tells how many draw calls are in use, not the size of the array.
    for (int32_t i = 0; i < data.drawCallCount; ++i)
        built.drawCallVertices.push_back(data.drawCalls[size_t(i)].vertexCount);
    UI::ResetBatchData(data);
    return built;
}

Vector4f VectorOf(const ShaderPropertySheet& sheet, FastPropertyName name)
{
    return sheet.GetVector(sheet.FindPropertyIndex(name, kShaderPropertyVector));
}

float FloatOf(const ShaderPropertySheet& sheet, FastPropertyName name)
{
    return sheet.GetFloat(sheet.FindPropertyIndex(name, kShaderPropertyFloat));
}
} // namespace

TEST(CanvasBatching, DepthOrderBatchesAndDrawCalls)
{
    // With cells of 10 units these lie in columns 0, 2 and 4, so they share no cell and cannot
    // affect each other's depth.
    const Rectf at0{0, 0, 10, 10};
    const Rectf at20{20, 0, 10, 10};
    const Rectf at40{40, 0, 10, 10};
    struct Case
    {
        const char* what;
        std::vector<RecordShape> records;
        // The rows fill three of the four lists. The clip list stays empty and is therefore not
        // compared here.
        Built expected;
    };
    // Each expectation reads as order, batch materials and vertices per draw call. For A, B, A
    // apart, all have one depth, so material sorts them to 0, 2, 1: two batches, with the A quads
    // joined in a call of 4 + 4 = 8 vertices. A changed clip rectangle or too many vertices cuts
    // the call but not the batch, as {1} with {4, 4} shows.
    const Case cases[] = {
        {"overlapping A, B, A keep their order: three depths",
         {{1, at0}, {2, at0}, {1, at0}},
         {{0, 1, 2}, {1, 2, 1}, {4, 4, 4}}},
        {"apart A, B, A: one depth, grouped by material",
         {{1, at0}, {2, at20}, {1, at40}},
         {{0, 2, 1}, {1, 2}, {8, 4}}},
        {"overlapping with the same key share a depth and a call",
         {{1, at0}, {1, Rectf{5, 5, 10, 10}}},
         {{0, 1}, {1}, {8}}},
        {"70,000 vertices under one material: cut at 65,535",
         {{1, at0, 35000}, {1, at20, 35000}},
         {{0, 1}, {1}, {35000, 35000}}},
        {"clip rectangles 1e-7 apart share a call",
         {{1, at0, 4, false, true, Rectf{0, 0, 5, 5}}, {1, at20, 4, false, true, Rectf{1e-7f, 0, 5, 5}}},
         {{0, 1}, {1}, {8}}},
        {"clip rectangles 1e-5 apart do not",
         {{1, at0, 4, false, true, Rectf{0, 0, 5, 5}}, {1, at20, 4, false, true, Rectf{1e-5f, 0, 5, 5}}},
         {{0, 1}, {1}, {4, 4}}},
        {"a nested-canvas marker splits records of one key",
         {{1, at0}, {0, at0, 0, true}, {1, at20}},
         {{0, 1, 2}, {1, -1, 1}, {4, 4}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Built built = Build(c.records);
        EXPECT_EQ(built.order, c.expected.order);
        EXPECT_EQ(built.batchMaterials, c.expected.batchMaterials);
        EXPECT_EQ(built.drawCallVertices, c.expected.drawCallVertices);
    }
}

// A batch is drawn with the UI shader's variant without the clip-rect test only
// when none of its draw calls clips.
TEST(CanvasBatching, ABatchClipsWhenOneOfItsDrawCallsClips)
{
    const Rectf at0{0, 0, 10, 10};
    const Rectf at20{20, 0, 10, 10};
    const Rectf clip{0, 0, 5, 5};
    struct Case
    {
        const char* what;
        std::vector<RecordShape> records;
        std::vector<int32_t> batchClips;
    };
    // One value per batch, not per draw call: in the second row two calls share material 1, and
    // one clipping call is enough to give the single batch a 1.
    const Case cases[] = {
        {"no record clips", {{1, at0}, {1, at20}}, {0}},
        {"the second call of the batch clips", {{1, at0}, {1, at20, 4, false, true, clip}}, {1}},
        {"each batch by its own calls", {{1, at0, 4, false, true, clip}, {2, at20}}, {1, 0}},
        {"a nested-canvas marker clips nothing", {{1, at0}, {0, at0, 0, true}}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Build(c.records).batchClips, c.batchClips);
    }
}

TEST(CanvasBatching, DrawCallSheetsHoldTheRecordsTexturesAndClippingAndArePooled)
{
    std::vector<UI::DrawRecord> records{MakeRecord({1, Rectf{0, 0, 10, 10}}, 0),
                                        MakeRecord({1, Rectf{20, 0, 10, 10}, 4, false, true, Rectf{1, 2, 3, 4}}, 1)};
    // The texture makes two draw calls out of records that share a material, and it moves this one
    // to the end, since the other record keeps texture 0.
    records[0].mainTexture = 7;
    records[0].alphaOnly = 1;
    std::vector<UI::DrawRecord> sorted(2);
    UI::ComputeDrawRecordDepths(records.data(), 2, sorted.data(), 10);
    std::vector<UI::VertexTransfer> transfers(2);
    UI::CanvasBatchData data;
    // Half alpha is 127.5 in bytes and rounds to 128, which the transfer check below relies on.
    UI::BuildBatches(data, sorted.data(), transfers.data(), 2, ColorRGBAf{1, 1, 1, 0.5f});
    ASSERT_EQ(data.drawCallCount, 2);
    const UI::UIShaderPropertyNames& names = UI::GetUIShaderPropertyNames();
    // Sorted by texture: the unclipped record with texture 7 comes last.
    const ShaderPropertySheet& clipped = *data.drawCalls[0].properties;
    // The rectangle is given as position and size, while the shader gets two corners: (1, 2, 3, 4)
    // becomes (1, 2, 1 + 3, 2 + 4).
    EXPECT_EQ(VectorOf(clipped, names.clipRect), (Vector4f{1, 2, 4, 6}));
    EXPECT_EQ(FloatOf(clipped, names.useClipRect), 1.0f);
    const ShaderPropertySheet& textured = *data.drawCalls[1].properties;
    EXPECT_EQ(VectorOf(textured, names.textureSampleAdd), (Vector4f{1, 1, 1, 0}));
    // The draw calls say which kind of texture they sample, for the variant.
    EXPECT_EQ(data.drawCalls[0].alphaOnly, 0);
    EXPECT_EQ(data.drawCalls[1].alphaOnly, 1);
    // An unclipped call still gets a rectangle, one that starts at minus infinity and so cuts
    // nothing off on that side.
    EXPECT_EQ(VectorOf(textured, names.clipRect).x, -std::numeric_limits<float>::infinity());
    // The tint is rounded to bytes: alpha 128/255.
    EXPECT_EQ(transfers[0].color.a, 128.0f / 255.0f);
    EXPECT_EQ(data.sheetPool.size(), 2u);

    // Built again after the calls let go of their sheets: the pool's are reused.
    for (int32_t i = 0; i < data.drawCallCount; ++i)
        data.drawCalls[size_t(i)].properties->Release(kMemShader);
    data.drawCallCount = 0;
    data.batches.clear();
    UI::BuildBatches(data, sorted.data(), transfers.data(), 2, ColorRGBAf{1, 1, 1, 1});
    // Still two: the second build took its sheets from the pool and added none.
    EXPECT_EQ(data.sheetPool.size(), 2u);
    UI::ResetBatchData(data);
}

TEST(CanvasBatching, ARecordCoveringNoCellTakesTheBaseDepth)
{
    // A zero-width record on a cell border covers no cell: it sorts with depth 0
    // among the others, not above the record it touches.
    const Built built = Build({{2, Rectf{0, 0, 10, 10}}, {1, Rectf{10, 0, 0, 10}}});
    EXPECT_EQ(built.order, (std::vector<int32_t>{1, 0}));
}

namespace
{
// The depth order in its plain form: an ordered map of cells, each a list of the
// records placed in it, scanned one record at a time.
std::vector<int32_t> PlainDepthOrder(const std::vector<UI::DrawRecord>& records, int32_t cellSize)
{
    struct Placed
    {
        int32_t record;
        int32_t depth;
    };
    std::map<std::pair<int64_t, int64_t>, std::vector<Placed>> grid;
    const double s = double(cellSize);
    std::vector<int32_t> depths(records.size());
    // Base is the depth at which the current stretch of flat records starts, and highest is the
    // greatest depth given so far. Depths inside the grid are relative to base.
    int32_t base = 0, highest = 0;
    bool inRun = false;
    for (size_t i = 0; i < records.size(); ++i)
    {
        const UI::DrawRecord& record = records[i];
        if (record.flat == 0 || record.nestedCanvas != 0)
        {
            // A marker or a record off the plane gets a depth of its own above everything before
            // it, whatever it overlaps.
            depths[i] = ++highest;
            inRun = true;
            continue;
        }
        if (inRun)
        {
            // Flat records after such a record must not share a depth with those before it. With a
            // flat record at 0 and a marker at 1, the next flat record starts at 2, over an empty
            // grid.
            grid.clear();
            base = highest + 1;
            inRun = false;
        }
        // The cells are half-open: with a size of 10, a record from 0 to 10 covers cell 0 alone,
        // and one from 5 to 15 covers cells 0 and 1. Floor instead of a plain cast keeps negative
        // positions in the right cell.
        const int64_t x0 = int64_t(std::floor(record.bounds.m_Min.x / s)), x1 = int64_t(std::ceil(record.bounds.m_Max.x / s));
        const int64_t y0 = int64_t(std::floor(record.bounds.m_Min.y / s)), y1 = int64_t(std::ceil(record.bounds.m_Max.y / s));
        int32_t depth = 0;
        for (int64_t x = x0; x < x1; ++x)
            for (int64_t y = y0; y < y1; ++y)
            {
                // Minus one means that nothing in this cell overlaps the record, so the cell has
                // no say in its depth.
                int32_t top = -1;
                bool allSame = true;
                for (const Placed& placed : grid[{x, y}])
                {
                    if (!UI::Overlaps(records[size_t(placed.record)].overlap.first, record.overlap.second))
                        continue;
                    const bool same = UI::IsSameBatchKey(records[size_t(placed.record)], record);
                    // Only the records at the greatest overlapped depth decide. A deeper one
                    // starts the answer afresh, one at the same depth has to agree with it, and
                    // lower ones are ignored.
                    if (placed.depth > top)
                        allSame = same;
                    else if (placed.depth == top)
                        allSame = allSame && same;
                    top = std::max(top, placed.depth);
                }
                // The record may share the top depth only if everything it overlaps there has its
                // batch key. For overlapping A, B, A the last one meets B at 1 on top, so it goes
                // to 2 and does not join the first A.
                if (top >= 0)
                    depth = std::max(depth, allSame ? top : top + 1);
            }
        // Placed only after all cells were scanned, with its final depth; placed earlier, the
        // record would meet itself in the scan.
        for (int64_t x = x0; x < x1; ++x)
            for (int64_t y = y0; y < y1; ++y)
                grid[{x, y}].push_back(Placed{int32_t(i), depth});
        depths[i] = base + depth;
        highest = std::max(highest, depths[i]);
    }
    std::vector<int32_t> order(records.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int32_t(i);
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        const UI::DrawRecord& ra = records[size_t(a)];
        const UI::DrawRecord& rb = records[size_t(b)];
        if (depths[size_t(a)] != depths[size_t(b)])
            return depths[size_t(a)] < depths[size_t(b)];
        if (ra.material != rb.material)
            return ra.material < rb.material;
        // Compared as unsigned, so a texture of -1 counts as 4294967295 and comes after the
        // others.
        if (ra.mainTexture != rb.mainTexture)
            return uint32_t(ra.mainTexture) < uint32_t(rb.mainTexture);
        // std::sort does not keep equal elements in order, so the own index settles the ties and
        // makes the result unique.
        return ra.ownIndex < rb.ownIndex;
    });
    // Turns positions in the input into own indices, the form in which the tests read the sorted
    // records.
    for (int32_t& index : order)
        index = records[size_t(index)].ownIndex;
    return order;
}
} // namespace

// Crowded cells (hundreds of records a cell, overlapping or touching), several
// materials, textures and clip rectangles, and runs of records off the plane and
// nested-canvas markers: the order is the plain form's, record for record.
TEST(CanvasBatching, TheDepthOrderOfACrowdedCanvasIsThePlainGridsOrder)
{
    struct Scene
    {
        const char* what;
        float area;
        float largest;
        int32_t cellSize;
        int32_t everyNth; // every nth record off the plane or a marker; 0: none
    };
    const Scene scenes[] = {
        {"small records in a few cells", 60.0f, 6.0f, 20, 0},
        {"large records across many cells", 400.0f, 120.0f, 16, 0},
        {"records off the plane and markers between", 100.0f, 20.0f, 10, 37},
    };
    for (const Scene& scene : scenes)
    {
        SCOPED_TRACE(scene.what);
        // Every scene starts from the same seed, so a failure repeats with the same records.
        SeededNumbers next{12345};
        std::vector<UI::DrawRecord> records;
        for (int32_t i = 0; i < 1500; ++i)
        {
            // Whole-unit corners: many records touch without overlapping.
            const float x = float(next(uint32_t(scene.area)));
            const float y = float(next(uint32_t(scene.area)));
            const float w = 1.0f + float(next(uint32_t(scene.largest)));
            const float h = 1.0f + float(next(uint32_t(scene.largest)));
            const bool clip = next(4) == 0;
            // Braces evaluate left to right, so the numbers are drawn in a fixed order. The clip
            // rectangle starts at x 0 or 1, which gives clipped records two different keys.
            RecordShape shape{int32_t(1 + next(3)), Rectf{x, y, w, h}, 4, false, clip,
                              Rectf{float(next(2)), 0.0f, 50.0f, 50.0f}};
            // With 37 this picks records 36, 73, 110 and so on. About half become markers and the
            // others leave the plane. The extra number is drawn for picked records only, because
            // && stops early.
            const bool special = scene.everyNth > 0 && i % scene.everyNth == scene.everyNth - 1;
            shape.marker = special && next(2) == 0;
            UI::DrawRecord record = MakeRecord(shape, i);
            record.mainTexture = int32_t(next(2)) - 1; // -1 sorts last, unsigned
            record.flat = special && !shape.marker ? 0 : 1;
            records.push_back(record);
        }
        std::vector<UI::DrawRecord> sorted(records.size());
        UI::ComputeDrawRecordDepths(records.data(), int32_t(records.size()), sorted.data(), scene.cellSize);
        std::vector<int32_t> order;
        for (const UI::DrawRecord& record : sorted)
            order.push_back(record.ownIndex);
        EXPECT_EQ(order, PlainDepthOrder(records, scene.cellSize));
    }
}

// The order kept from the last build serves a rebuild whose records only changed
// colour; any change of place, batch key, flag or count is sorted afresh.
TEST(CanvasBatching, AKeptDepthOrderServesOnlyRecordsWhosePlacesAndKeysAreUnchanged)
{
    SeededNumbers next{777};
    std::vector<UI::DrawRecord> first;
    for (int32_t i = 0; i < 400; ++i)
        first.push_back(MakeRecord(RecordShape{int32_t(1 + next(3)),
                                               Rectf{float(next(80)), float(next(80)), 1.0f + float(next(15)),
                                                     1.0f + float(next(15))}},
                                   i));
    struct Change
    {
        const char* what;
        // A plain function pointer is enough, since none of the lambdas captures anything.
        void (*apply)(std::vector<UI::DrawRecord>&);
    };
    const Change changes[] = {
        {"every colour", [](std::vector<UI::DrawRecord>& r) { for (auto& x : r) x.color = ColorRGBAf{0.2f, 0.4f, 0.6f, 0.8f}; }},
        {"a record moved", [](std::vector<UI::DrawRecord>& r) {
             r[7].bounds.m_Min.x -= 40.0f;
             r[7].bounds.m_Max.x -= 40.0f;
             r[7].overlap = UI::MakeOverlapVectors(r[7].bounds);
         }},
        {"a material", [](std::vector<UI::DrawRecord>& r) { r[3].material = 9; }},
        {"a main texture", [](std::vector<UI::DrawRecord>& r) { r[5].mainTexture = 4; }},
        {"a record off the plane", [](std::vector<UI::DrawRecord>& r) { r[11].flat = 0; }},
        {"clip switches", [](std::vector<UI::DrawRecord>& r) { for (size_t i = 0; i < r.size(); i += 2) r[i].clipEnabled = 1; }},
        {"one record fewer", [](std::vector<UI::DrawRecord>& r) { r.pop_back(); }},
        // Found only after the kept order has copied every other record.
        {"the record drawn last moved", [](std::vector<UI::DrawRecord>& r) {
             // The reference order gives the record drawn last. Its own index is also its position
             // in the list, so it can be used as a subscript.
             UI::DrawRecord& last = r[size_t(PlainDepthOrder(r, 10).back())];
             last.bounds.m_Min.x -= 40.0f;
             last.bounds.m_Max.x -= 40.0f;
             last.overlap = UI::MakeOverlapVectors(last.bounds);
         }},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.what);
        // A new memo for each change: the first sort fills it, and the second gets it together
        // with the changed records.
        UI::DepthOrderMemo memo;
        std::vector<UI::DrawRecord> sorted(first.size());
        UI::ComputeDrawRecordDepths(first.data(), int32_t(first.size()), sorted.data(), 10, &memo);
        std::vector<UI::DrawRecord> records = first;
        change.apply(records);
        // Fits the output to the new count and blanks it, so no entry of the first build can pass
        // for a result of the second.
        sorted.assign(records.size(), UI::DrawRecord{});
        UI::ComputeDrawRecordDepths(records.data(), int32_t(records.size()), sorted.data(), 10, &memo);
        std::vector<int32_t> order;
        for (const UI::DrawRecord& record : sorted)
            order.push_back(record.ownIndex);
        EXPECT_EQ(order, PlainDepthOrder(records, 10));
        // Each change but the colour's gives another order: a kept one would be wrong.
        EXPECT_EQ(PlainDepthOrder(records, 10) == PlainDepthOrder(first, 10), std::string(change.what) == "every colour");
        EXPECT_EQ(sorted[0].color.r, records[size_t(order[0])].color.r); // the records are this build's
    }
}

TEST(CanvasBatching, GammaToLinearFollowsTheSRGBCurve)
{
    // The straight part of the curve divides by 12.92 and includes its upper end, 0.04045, so this
    // comparison is exact.
    EXPECT_EQ(UI::GammaToLinear(0.04045f), 0.04045f / 12.92f);
    EXPECT_NEAR(UI::GammaToLinear(188.0f / 255.0f), 0.503f, 0.001f);
    EXPECT_EQ(UI::GammaToLinear(1.0f), 1.0f);
    // Above 1 a plain power of 2.2 is expected, about 4.595 for 2; the sRGB formula carried on
    // would give about 4.954.
    EXPECT_NEAR(UI::GammaToLinear(2.0f), std::pow(2.0f, 2.2f), 1e-5f);
}

namespace
{
// The built-in resources the player reads, without a shader table: "UI/Default"
// cannot be found.
class DefaultCanvasMaterialTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureLoadingTestSetup();
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        ASSERT_TRUE(WriteBuiltinResources(m_Folder.Path()));
        const std::string file = m_Folder / "roved default resources";
        // Leads the built-in resource path to the file in the temporary folder, and has to be in
        // place before the resources are initialised.
        m_Manager->SetPathRemap(kDefaultResourcesPath, file.c_str());
        InitializeBuiltinResources();
    }
    void TearDown() override
    {
        for (Material* material : {UI::GetDefaultCanvasMaterial(), UI::GetETC1SupportedCanvasMaterial()})
            if (material != nullptr)
                DeleteObject(material);
        // Follows the deletion, so that the getters do not go on handing out the deleted
        // materials.
        UI::ForgetDefaultCanvasMaterials();
        CleanupBuiltinResources();
        Shader::CleanupAtShutdown();
        // The shader runtime and the repair queue are set up again after the cleanup, for the
        // tests that run later in the same process.
        Shading::InitializeShaderRuntime();
        Shader::InstallRepairQueue();
        // The device is a member and dies with the fixture, so neither global pointer may keep it.
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
    }

    // Declared first and therefore destroyed last, after the manager, the folder and the context.
    RecordingGfxDevice m_Device;
    ScopedPersistentManager m_Manager;
    TemporaryFolder m_Folder;
    ScopedManagerContext m_Context;
};
} // namespace

TEST_F(DefaultCanvasMaterialTest, WithoutItsShaderTheDefaultMaterialDrawsWithTheErrorShader)
{
    Material* material = UI::GetDefaultCanvasMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "Default UI Material");
    // The getter still returns a usable material when "UI/Default" is not found; the error shader
    // takes its place.
    EXPECT_EQ(material->GetShader(), Shader::GetErrorShader());
    EXPECT_EQ(material->GetHideFlags(), 61u);
    EXPECT_EQ(UI::GetDefaultCanvasMaterial(), material) << "made once";
    EXPECT_STREQ(UI::GetETC1SupportedCanvasMaterial()->GetName(), "ETC1 Supported UI Material");
}
