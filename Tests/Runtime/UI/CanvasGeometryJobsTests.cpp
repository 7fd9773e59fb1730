// The geometry jobs: which entries become draw records, the canvas's colour in
// the vertices, ranges that add up to one, and the fill running on a thread of
// its own (the device's, when it is threaded).

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/SharedGfxBuffer.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/ShaderRuntime.h"
#include "Runtime/UI/CanvasBatching.h"
#include "Runtime/UI/CanvasGeometryJobs.h"
#include "Tests/Runtime/UI/CanvasTestSupport.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/SampleData/BuiltinResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <chrono>
#include <numeric>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace
{
class CanvasGeometryTest : public CanvasTest
{
protected:
    const std::vector<uint8_t>& VertexBytes(UI::Canvas& canvas)
    {
        return static_cast<RecordingGfxDevice::HostBuffer*>(canvas.GetBatchData().vertexBuffer->GetBuffer())->bytes;
    }
    const std::vector<uint8_t>& IndexBytes(UI::Canvas& canvas)
    {
        return static_cast<RecordingGfxDevice::HostBuffer*>(canvas.GetBatchData().indexBuffer->GetBuffer())->bytes;
    }

    // An entry drawing a quad of the mesh with a loaded material.
    UI::RenderEntry QuadEntry(Mesh& mesh, Material& material, const MinMaxAABB& bounds)
    {
        UI::RenderEntry entry;
        entry.materials[0] = material.GetInstanceID();
        entry.subMeshes[0] = mesh.GetSubMesh(0);
        entry.usedSubMeshCount = 1;
        entry.vertexData = mesh.AcquireSharedMeshData();
        entry.canvasBounds = bounds;
        entry.overlap = UI::MakeOverlapVectors(bounds);
        return entry;
    }
};

MinMaxAABB Box(float x0, float y0, float x1, float y1)
{
    MinMaxAABB box;
    box.m_Min = Vector3f{x0, y0, 0.0f};
    box.m_Max = Vector3f{x1, y1, 0.0f};
    return box;
}
} // namespace

TEST_F(CanvasGeometryTest, TheCanvasGroupAlphaBecomesTheVerticesAlpha)
{
    Material& material = MakeMaterial();
    UI::Canvas& canvas = MakeCanvas("Canvas", UI::Canvas::kScreenOverlay);
    AddGroup(G(canvas), 0.5f);
    MakeQuadElement("Quad", &T(G(canvas)), Rectf{0, 0, 10, 10}, &material, ColorRGBAf{1, 0.5f, 0, 1});
    UpdateCanvases();
    const std::vector<uint8_t>& bytes = VertexBytes(canvas);
    ASSERT_GE(bytes.size(), size_t(UI::kCanvasVertexSize) * 4);
    // The colour of the first vertex, after position and normal.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24, bytes.begin() + 28), (std::vector<uint8_t>{255, 128, 0, 128}));
    // Position through the element's matrix, indices relative to the draw call.
    float position[3];
    std::memcpy(position, bytes.data(), sizeof(position));
    EXPECT_EQ(std::vector<float>(position, position + 3), (std::vector<float>{0, 0, 0}));
    std::vector<uint16_t> indices(6);
    std::memcpy(indices.data(), IndexBytes(canvas).data(), 12);
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
}

TEST_F(CanvasGeometryTest, EmptyRectanglesAreDroppedOnScreenAndKeptInTheWorld)
{
    Material& material = MakeMaterial();
    Mesh& mesh = MakeQuadMesh({Rectf{0, 0, 10, 10}});
    struct Case
    {
        const char* what;
        MinMaxAABB bounds;
        bool notWorldSpace;
        bool drawn;
        bool nonFinite;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"area on screen", Box(0, 0, 10, 10), true, true, false},
        {"zero width on screen", Box(5, 0, 5, 10), true, false, false},
        {"zero height on screen", Box(0, 5, 10, 5), true, false, false},
        {"zero width in the world", Box(5, 0, 5, 10), false, true, false},
        {"not a number", Box(nan, 0, 10, 10), false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UI::RenderEntry entry = QuadEntry(mesh, material, c.bounds);
        UI::DrawRecord record{};
        bool nonFinite = false;
        EXPECT_EQ(UI::MakeDrawRecord(record, entry, 0, c.notWorldSpace, true, nonFinite), c.drawn);
        EXPECT_EQ(nonFinite, c.nonFinite);
        // A drawn record holds its own reference; a dropped one holds none.
        EXPECT_EQ(entry.vertexData->GetRefCount(), c.drawn ? 3 : 2) << "mesh, entry and record";
        if (record.valid != 0)
            record.vertexData->Release(kMemVertexData);
        entry.ReleaseVertexData();
    }

    // An unloaded material, culling and zero alpha drop the record too.
    UI::RenderEntry entry = QuadEntry(mesh, material, Box(0, 0, 10, 10));
    bool nonFinite = false;
    UI::DrawRecord record{};
    entry.cull = 1;
    EXPECT_FALSE(UI::MakeDrawRecord(record, entry, 0, true, true, nonFinite));
    entry.cull = 0;
    entry.groupAlpha = 0.0f;
    EXPECT_FALSE(UI::MakeDrawRecord(record, entry, 0, true, true, nonFinite));
    entry.groupAlpha = 1.0f;
    EXPECT_FALSE(UI::MakeDrawRecord(record, entry, 0, true, false, nonFinite));
    entry.ReleaseVertexData();

    // Whether a material is loaded: by its instance ID in the registry.
    UI::LoadedMaterialCache materials;
    EXPECT_TRUE(materials.IsLoaded(material.GetInstanceID()));
    EXPECT_TRUE(materials.IsLoaded(material.GetInstanceID())) << "remembered";
    EXPECT_FALSE(materials.IsLoaded(0));
    EXPECT_FALSE(materials.IsLoaded(std::numeric_limits<int32_t>::max() - 1)) << "no object has that ID";
}

// A cleared element (no mesh, so empty bounds) is left out without a report.
TEST_F(CanvasGeometryTest, AnElementWithBoundsThatAreNotNumbersIsLeftOutAndReportedOnce)
{
    Material& material = MakeMaterial();
    UI::Canvas& canvas = MakeCanvas("Canvas", UI::Canvas::kWorld);
    MakeQuadElement("Fine", &T(G(canvas)), Rectf{0, 0, 10, 10}, &material);
    MakeQuadElement("Cleared", &T(G(canvas)), Rectf{0, 0, 10, 10}, &material).Clear();
    UI::CanvasRenderer& broken = MakeQuadElement("Broken", &T(G(canvas)), Rectf{0, 0, 10, 10}, &material);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    broken.SetMesh(&MakeQuadMesh({Rectf{nan, 0, 10, 10}}));
    LogCapture log;
    UpdateCanvases();
    broken.SetColor(ColorRGBAf{1, 1, 1, 0.5f});
    UpdateCanvases();
    EXPECT_EQ(log.CountContaining("bounds that are not finite (1 submeshes)"), 1u);
    ASSERT_EQ(canvas.GetBatchData().drawCallCount, 1);
    EXPECT_EQ(canvas.GetBatchData().drawCalls[0].vertexCount, 4) << "only the fine element";
}

TEST_F(CanvasGeometryTest, EntriesSplitIntoRangesGiveWhatOneRangeGives)
{
    Material& first = MakeMaterial();
    Material& second = MakeMaterial();
    UI::Canvas& canvas = MakeCanvas("Canvas", UI::Canvas::kScreenOverlay);
    std::vector<UI::CanvasRenderer*> elements;
    for (int32_t i = 0; i < 3000; ++i)
    {
        const Rectf quad{float(i % 60) * 8.0f, float(i / 60) * 8.0f, 6.0f + float(i % 3), 6.0f};
        UI::CanvasRenderer& element =
            MakeQuadElement("Element", &T(G(canvas)), quad, i % 7 == 0 ? &second : &first);
        // Some draw nothing: the ranges keep only what draws.
        if (i % 11 == 0)
            element.SetCull(true);
        elements.push_back(&element);
    }

    struct Result
    {
        std::vector<uint8_t> vertices, indices;
        int32_t drawCalls;
        MinMaxAABB bounds;
        std::vector<int32_t> ownIndices; // of the sorted records, ascending
    };
    auto build = [&](int32_t workers)
    {
        DestroyJobSystem();
        CreateJobSystem(workers);
        canvas.SetFlags(UI::kCanvasRebuildBatches);
        UpdateCanvases();
        const UI::CanvasBatchData& data = canvas.GetBatchData();
        int32_t drawn = 0; // quads: four vertices each
        for (int32_t i = 0; i < data.drawCallCount; ++i)
            drawn += data.drawCalls[size_t(i)].vertexCount / 4;
        std::vector<int32_t> ownIndices;
        for (int32_t i = 0; i < drawn; ++i)
            ownIndices.push_back(data.sortedRecords[size_t(i)].ownIndex);
        std::sort(ownIndices.begin(), ownIndices.end());
        return Result{VertexBytes(canvas), IndexBytes(canvas), data.drawCallCount, data.bounds, ownIndices};
    };
    const Result ranges = build(3);
    const Result one = build(0);
    EXPECT_EQ(ranges.vertices, one.vertices);
    EXPECT_EQ(ranges.indices, one.indices);
    EXPECT_EQ(ranges.drawCalls, one.drawCalls);
    EXPECT_EQ(ranges.bounds, one.bounds);
    EXPECT_EQ(ranges.drawCalls, 2) << "two materials, nothing overlapping";
    // Each record's own index is its place among the joined ranges' records: 0, 1, 2, ...
    std::vector<int32_t> places(size_t(3000 - 273)); // every eleventh element is culled
    std::iota(places.begin(), places.end(), 0);
    EXPECT_EQ(ranges.ownIndices, places);
    EXPECT_EQ(one.ownIndices, places);
}

// Each channel through the element's matrix (a turn and a scale of 2), missing
// channels as their defaults, colours by the tint (and through the sRGB curve in
// linear space), indices rebased: for the usual layouts and the packed ones alike.
TEST_F(CanvasGeometryTest, TheFillWritesEveryChannelOfEveryLayout)
{
    struct Layout
    {
        const char* what;
        bool normals, tangents, uv1, floatColors, halfUV0;
    };
    const Layout layouts[] = {
        {"positions, byte colours and uv0", false, false, false, false, false},
        {"every channel, byte colours", true, true, true, false, false},
        {"float colours", true, false, false, true, false},
        {"half-float uv0", false, true, true, false, true},
    };
    const Vector3f positions[2] = {{1, 2, 0}, {3, -4, 1}};
    const Vector3f normals[2] = {{0, 1, 0}, {1, 0, 0}};
    const Vector4f tangents[2] = {{0, 0, 1, 1}, {1, 0, 0, -1}};
    const ColorRGBA8 bytes[2] = {{188, 255, 0, 255}, {51, 102, 153, 204}};
    const float uv0[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    const float uv1[4] = {2, 3, 4, 5};
    const uint16_t indices[3] = {0, 1, 1};
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.Get(0, 0) = 0.0f; // x to 2y, y to -2x
    matrix.Get(1, 0) = 2.0f;
    matrix.Get(0, 1) = -2.0f;
    matrix.Get(1, 1) = 0.0f;
    matrix.Get(2, 2) = 2.0f;
    matrix.Get(0, 3) = 10.0f;
    matrix.Get(1, 3) = 20.0f;
    for (const Layout& layout : layouts)
        for (bool linear : {false, true})
        {
            SCOPED_TRACE(std::string(layout.what) + (linear ? ", linear" : ", gamma"));
            Mesh& mesh = MakeQuadMesh({Rectf{0, 0, 1, 1}});
            mesh.SetIndices(indices, 3, 0, kMeshTopologyTriangles, Mesh::kIndicesAre16Bit); // before the quad shrinks
            mesh.SetVertices(positions, 2);
            if (layout.floatColors)
            {
                const ColorRGBAf floats[2] = {{188 / 255.0f, 1, 0, 1}, {0.2f, 0.4f, 0.6f, 0.8f}};
                mesh.SetColorsFloat(floats, 2);
            }
            else
                mesh.SetColors(bytes, 2);
            if (layout.normals)
                mesh.SetNormals(normals, 2);
            if (layout.tangents)
                mesh.SetTangents(tangents, 2);
            mesh.SetUV(0, uv0, 2, 2);
            if (layout.halfUV0)
            {
                mesh.SetChannelFormat(kShaderChannelTexCoord0, kChannelFormatFloat16, 2);
                VertexData& data = mesh.GetSharedMeshData().vertexData;
                const uint16_t halves[4] = {0x3400, 0x3800, 0x3A00, 0x3C00}; // uv0's values
                for (int32_t v = 0; v < 2; ++v)
                    std::memcpy(data.GetChannelPointer(kShaderChannelTexCoord0) +
                                    v * data.GetChannelStride(kShaderChannelTexCoord0),
                                halves + v * 2, 4);
            }
            if (layout.uv1)
                mesh.SetUV(1, uv1, 2, 2);
            UI::VertexTransfer transfer{};
            transfer.vertexData = &mesh.GetSharedMeshData();
            transfer.vertexCount = 2;
            transfer.indexCount = 3;
            transfer.matrix = matrix;
            transfer.color = ColorRGBAf{1.0f, 0.5f, 1.0f, 0.5f};
            transfer.destinationBaseVertex = 4;
            transfer.valid = 1;
            std::vector<uint8_t> out(2 * UI::kCanvasVertexSize);
            uint16_t written[3];
            UI::WriteTransferGeometry(transfer, out.data(), written, 6, linear);
            EXPECT_EQ(std::vector<uint16_t>(written, written + 3), (std::vector<uint16_t>{2, 3, 3}));
            for (int32_t v = 0; v < 2; ++v)
            {
                SCOPED_TRACE(v);
                float f[15];
                std::memcpy(f, out.data() + v * UI::kCanvasVertexSize, 24);
                std::memcpy(f + 6, out.data() + v * UI::kCanvasVertexSize + 28, 32);
                const uint8_t* color = out.data() + v * UI::kCanvasVertexSize + 24;
                const Vector3f p = positions[v];
                EXPECT_EQ(std::vector<float>(f, f + 3), (std::vector<float>{10 - 2 * p.y, 20 + 2 * p.x, 2 * p.z}));
                // Normals and tangents turned, not scaled.
                const Vector3f n = layout.normals ? normals[v] : Vector3f{0, 0, -1};
                EXPECT_EQ(std::vector<float>(f + 3, f + 6), (std::vector<float>{-n.y, n.x, n.z}));
                const Vector4f t = layout.tangents ? tangents[v] : Vector4f{1, 0, 0, -1};
                EXPECT_EQ(std::vector<float>(f + 10, f + 14), (std::vector<float>{-t.y, t.x, t.z, t.w}));
                EXPECT_EQ(std::vector<float>(f + 6, f + 8), (std::vector<float>{uv0[v * 2], uv0[v * 2 + 1]}));
                const std::vector<float> second =
                    layout.uv1 ? std::vector<float>{uv1[v * 2], uv1[v * 2 + 1]} : std::vector<float>{0, 0};
                EXPECT_EQ(std::vector<float>(f + 8, f + 10), second);
                // 188 is about 0.503 in linear space; the tint halves green and alpha.
                const std::vector<std::vector<uint8_t>> gamma{{188, 128, 0, 128}, {51, 51, 153, 102}};
                const std::vector<std::vector<uint8_t>> linearBytes{{128, 128, 0, 128}, {8, 17, 81, 102}};
                EXPECT_EQ(std::vector<uint8_t>(color, color + 4), (linear ? linearBytes : gamma)[size_t(v)]);
            }
        }
}

TEST_F(CanvasGeometryTest, TransparentVerticesUnderTheDefaultMaterialAreNotDrawn)
{
    // The default material blends by the vertex alpha: a quad whose four vertices
    // have alpha 0 changes no pixel and is left out; under another material (a
    // mask's, say) or with one vertex showing it is drawn.
    // The default material, made from the built-in resources' "UI/Default".
    struct BuiltinResources
    {
        ScopedPersistentManager manager;
        TemporaryFolder folder;
        ScopedManagerContext context;
        BuiltinResources()
        {
            EnsureLoadingTestSetup();
            EXPECT_TRUE(WriteBuiltinResources(folder.Path()));
            const std::string file = folder / "roved default resources";
            manager->SetPathRemap(kDefaultResourcesPath, file.c_str());
            InitializeBuiltinResources();
        }
        ~BuiltinResources()
        {
            if (Material* material = UI::GetDefaultCanvasMaterial())
                DeleteObject(material);
            UI::ForgetDefaultCanvasMaterials();
            CleanupBuiltinResources();
            Shader::CleanupAtShutdown();
            Shading::InitializeShaderRuntime();
            Shader::InstallRepairQueue();
        }
    } resources;
    Material* defaultMaterial = UI::GetDefaultCanvasMaterial();
    ASSERT_NE(defaultMaterial, nullptr);
    Material& other = MakeMaterial();
    struct Case
    {
        const char* name;
        Material* material;
        std::vector<uint8_t> alphas; // of the four vertices
        bool drawn;
    };
    const std::vector<Case> cases = {
        {"the default material, all transparent", defaultMaterial, {0, 0, 0, 0}, false},
        {"the default material, one corner showing", defaultMaterial, {0, 0, 1, 0}, true},
        {"another material, all transparent", &other, {0, 0, 0, 0}, true},
        {"the default material, opaque", defaultMaterial, {255, 255, 255, 255}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UI::Canvas& canvas = MakeCanvas("Canvas", UI::Canvas::kScreenOverlay);
        UI::CanvasRenderer& element = MakeQuadElement("Quad", &T(G(canvas)), Rectf{0, 0, 10, 10}, c.material);
        Mesh& mesh = MakeQuadMesh({Rectf{0, 0, 10, 10}});
        std::vector<ColorRGBA8> colors;
        for (uint8_t alpha : c.alphas)
            colors.push_back(ColorRGBA8(255, 255, 255, alpha));
        mesh.SetColors(colors.data(), colors.size());
        element.SetMesh(&mesh);
        UpdateCanvases();
        EXPECT_EQ(canvas.GetBatchData().drawCallCount, c.drawn ? 1 : 0);
    }
}

namespace
{
// A device that runs each fill on a thread of its own once the fill's dependency is
// done, as a threaded device's render thread would, and joins it when the fill is ended.
class FillThreadDevice : public RecordingGfxDevice
{
public:
    void ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* instructions,
                              int32_t count) override
    {
        for (int32_t i = 0; i < count; ++i)
        {
            const GeometryJobInstruction& job = instructions[i];
            Pending& pending = m_Pending.emplace_back();
            pending.handle = job.handle;
            pending.vertexBuffer = job.vertexBuffer;
            pending.indexBuffer = job.indexBuffer;
            job.output->vertexData = BeginBufferWrite(job.vertexBuffer, job.vertexOffset, job.vertexSize);
            job.output->indexData = BeginBufferWrite(job.indexBuffer, job.indexOffset, job.indexSize);
            pending.thread = std::thread(
                [function, output = job.output, dependency = job.dependency]
                {
                    WaitForJobGroup(dependency);
                    function(output);
                });
        }
    }
    void EndGeometryJob(uint32_t handle) override
    {
        for (auto it = m_Pending.begin(); it != m_Pending.end(); ++it)
            if (it->handle == handle)
            {
                it->thread.join();
                EndBufferWrite(it->vertexBuffer, 0);
                EndBufferWrite(it->indexBuffer, 0);
                m_Pending.erase(it);
                ++ended;
                return;
            }
    }
    int32_t ended = 0;

private:
    struct Pending
    {
        uint32_t handle;
        GfxBuffer* vertexBuffer;
        GfxBuffer* indexBuffer;
        std::thread thread;
    };
    std::vector<Pending> m_Pending;
};
} // namespace

TEST_F(CanvasGeometryTest, StressTheFillOnAThreadOfItsOwnWhileTheCanvasChanges)
{
    FillThreadDevice device;
    SetGfxDevice(&device);
    Material& material = MakeMaterial();
    UI::Canvas& canvas = MakeCanvas("Canvas", UI::Canvas::kScreenOverlay);
    std::vector<UI::CanvasRenderer*> elements;
    for (int32_t i = 0; i < 1500; ++i)
        elements.push_back(
            &MakeQuadElement("Element", &T(G(canvas)), Rectf{float(i % 40) * 4.0f, float(i / 40) * 4.0f, 3, 3}, &material));
    for (int32_t frame = 0; frame < 40; ++frame)
    {
        // Changes reach the entries while last frame's fill may still run.
        for (size_t i = size_t(frame) % 3; i < elements.size(); i += 3)
            elements[i]->SetColor(ColorRGBAf{float(frame % 5) / 5.0f, 1, 1, 1});
        if (frame % 10 == 9)
            elements[size_t(frame)]->SetMesh(&MakeQuadMesh({Rectf{0, 0, 2, 2}}));
        Manager().UpdateCanvases();
    }
    canvas.WaitForGeometry();
    EXPECT_EQ(device.ended, 40);
    const auto& bytes =
        static_cast<RecordingGfxDevice::HostBuffer*>(canvas.GetBatchData().vertexBuffer->GetBuffer())->bytes;
    ASSERT_GE(bytes.size(), size_t(UI::kCanvasVertexSize));
    EXPECT_EQ(bytes[24], 204) << "the first element has its last colour, 0.8";
    // The buffers go back to the device that made them before it goes.
    canvas.RequestRebuild();
    SetGfxDevice(m_Device.get());
}

// Destroying a renderer waits for its canvas's geometry jobs, and a batch deletion
// does that holding the registry lock: were the jobs to take that lock, the workers
// already filling would wait for the main thread and the main thread for them.
TEST_F(CanvasGeometryTest, TheJobsFinishWhileTheMainThreadHoldsTheRegistryLock)
{
    Material& material = MakeMaterial();
    UI::Canvas& canvas = MakeCanvas("Canvas", UI::Canvas::kScreenOverlay);
    for (int32_t i = 0; i < 3000; ++i)
        MakeQuadElement("Element", &T(G(canvas)), Rectf{float(i % 60) * 8.0f, float(i / 60) * 8.0f, 6.0f, 6.0f},
                        &material);
    bool finished = false;
    {
        ObjectRegistryLock lock;
        Manager().UpdateCanvases();
        // Only the workers run the jobs meanwhile: this thread does not help.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!(finished = IsJobGroupFenceDone(canvas.GetBatchData().fence)) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    canvas.WaitForGeometry();
    EXPECT_TRUE(finished) << "the geometry jobs waited for the registry lock";
    EXPECT_EQ(canvas.GetBatchData().drawCallCount, 1);
}
