#include "External/Platform/PlatformTime.h"
#include "External/Platform/SystemInfo.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/CanvasTypes.h"
#include "Runtime/UI/RectTransformUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"
#include "Managed/UI/Controls/ScrollRect.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/Graphics/RawImage.h"
#include "Managed/UI/Graphics/Text.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tools/UI/UIDemoScene.h"
#include "Tools/UI/UIDemoScripts.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// One overlay canvas of 10,000 quads in four materials, every quad recoloured each
// frame, rebuilt (entries, draw records on the job system, the depth order, batches,
// vertex fill) and drawn on a recording device that keeps nothing; beside one plain
// loop on one thread doing the same job on the same records. Both keep the last
// frame's depth order while no record's place or batch key changed (each frame
// checks), and make it again otherwise: the loop with the depth grid of the
// canvas's cell size in a std::map of record lists and std::sort by key. Then batch
// cuts, and for each record where its mesh keeps its vertices and indices read,
// the vertices transformed into a buffer and the indices moved to them. For
// reference, the earlier baseline: the same loop with those places read once, at
// the start. Both are timed by the processor time of every thread of the process.
// Goal: the canvas frame costs at most 1.5x the loop; an unchanged canvas rebuilds
// nothing and allocates nothing.
//
// Then one overlay canvas of 1,000 managed raw images, every one recoloured each
// frame (the update registry rebuilds their meshes into their canvas renderers)
// and one tap raycast through the event system over them; beside a native loop
// writing the same quads over each image's rectangle (the six channels of a UI
// mesh: positions, colours, two uv sets, normals, tangents) through the mesh
// setters into the same canvas renderers and testing the tap against every image's
// rect transform, the canvas drawn the same way. Main-thread
// processor time. Goal: at most 2x; an idle frame (the event system ticking,
// nothing dirty) allocates nothing, on the engine's heap or the managed one.
//
// Then 200 texts (below), and a scroll view dragged by a finger (below).

namespace
{
constexpr int32_t kQuads = 10000;
constexpr int32_t kColumns = 100;
constexpr float kCellWidth = 19.2f, kCellHeight = 10.8f;
constexpr float kQuadWidth = 16.0f, kQuadHeight = 8.0f;
constexpr int32_t kMaterials = 4;

// The recording device keeping no record of what the frame sets (its records are
// texts, made on the heap): the fills and draws are counted.
class QuietDevice : public RecordingGfxDevice
{
public:
    void SetBlendState(const DeviceBlendState*) override {}
    void SetRasterState(const DeviceRasterState*) override {}
    void SetDepthState(const DeviceDepthState*) override {}
    void SetStencilState(const DeviceStencilState*, int32_t) override {}
    void SetViewport(const RectInt&) override {}
    void SetShaderPropertiesCopied(const ShaderPropertySheet&) override {}
    void SetShadersMainThread(const Shading::SubProgram* const*, const ShaderPropertySheet*,
                              const ShaderPropertySheet*) override
    {
    }
    void DrawBuffers(GfxBuffer*, const VertexStreamSource*, int32_t, const DrawBuffersRange* ranges, int32_t,
                     VertexDeclaration*, const ChannelAssigns&) override
    {
        drawnVertices += uint64_t(ranges[0].vertexCount);
    }
    void ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* instructions,
                              int32_t count) override
    {
        fills += uint64_t(count);
        RecordingGfxDevice::ScheduleGeometryJobs(function, instructions, count);
        calls.clear();
    }
    uint64_t drawnVertices = 0;
    uint64_t fills = 0;
};

QuietDevice* gDevice = nullptr;
UIDemoScene* gScene = nullptr;
std::vector<UI::CanvasRenderer*> gRenderers;

ColorRGBAf ColourOf(int32_t quad, uint32_t frame)
{
    const float t = float((quad + frame) % 256) / 255.0f;
    return ColorRGBAf{t, 1.0f - t, 0.5f, 1.0f};
}

// A canvas and its elements of one kind in rows of a grid, named prefix + index,
// each placed at the lower-left corner of its cell.
struct GridShape
{
    const char* canvas;
    UIDemoElement::Kind kind;
    const char* prefix;
    int32_t count, columns;
    float cellWidth, cellHeight, width, height;
};

std::vector<UIDemoElement> GridLayout(const GridShape& grid)
{
    std::vector<UIDemoElement> elements(1);
    elements[0].kind = UIDemoElement::kCanvas;
    elements[0].name = grid.canvas;
    for (int32_t i = 0; i < grid.count; ++i)
    {
        UIDemoElement element;
        element.kind = grid.kind;
        element.name = grid.prefix + std::to_string(i);
        element.parent = grid.canvas;
        element.x = float(i % grid.columns) * grid.cellWidth;
        element.y = float(i / grid.columns) * grid.cellHeight;
        element.width = grid.width;
        element.height = grid.height;
        elements.push_back(element);
    }
    return elements;
}

std::vector<UIDemoElement> Layout()
{
    std::vector<UIDemoElement> elements = GridLayout(
        {"Bench", UIDemoElement::kQuad, "Q", kQuads, kColumns, kCellWidth, kCellHeight, kQuadWidth, kQuadHeight});
    for (int32_t i = 0; i < kQuads; ++i)
        elements[size_t(i) + 1].material = 'M' + std::to_string(i % kMaterials);
    return elements;
}

void DrawCanvasFrame(uint32_t frame, bool recolour)
{
    if (recolour)
        for (size_t i = 0; i < gRenderers.size(); ++i)
            gRenderers[i]->SetColor(ColourOf(int32_t(i), frame));
    gScene->Update();
    UI::CanvasRenderOverlaysHook(0);
    gDevice->calls.clear();
}

void BM_CanvasFrame(benchmark::State& state)
{
    uint32_t frame = 0;
    for (auto _ : state)
    {
        const double start = GetProcessCpuSeconds();
        DrawCanvasFrame(frame++, true);
        state.SetIterationTime(GetProcessCpuSeconds() - start);
    }
    benchmark::DoNotOptimize(gDevice->drawnVertices);
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuads);
}

// ---- The plain loop ----

// A quad as the loop sees it: its place, material and colour, and the vertices and
// indices of its own mesh (the canvas's elements each have one).
struct PlainRecord
{
    Matrix4x4f matrix;
    float minX, minY, maxX, maxY; // screen bounds
    int32_t material;
    ColorRGBAf color;
    const uint8_t* positions;
    const uint8_t* colors;
    const uint8_t* uvs;
    uint32_t positionStride, colorStride, uvStride;
    uint32_t vertexCount;
    const uint16_t* indices;
    uint32_t indexCount;
};

std::vector<const SharedMeshData*> gQuadMeshes; // each quad's mesh data

// Where the record's mesh keeps its vertices and indices now.
void ReadMeshPlaces(PlainRecord& record, const SharedMeshData& mesh)
{
    const VertexData& data = mesh.vertexData;
    record.positions = data.GetChannelPointer(kShaderChannelVertex);
    record.positionStride = data.GetChannelStride(kShaderChannelVertex);
    record.colors = data.GetChannelPointer(kShaderChannelColor);
    record.colorStride = data.GetChannelStride(kShaderChannelColor);
    record.uvs = data.GetChannelPointer(kShaderChannelTexCoord0);
    record.uvStride = data.GetChannelStride(kShaderChannelTexCoord0);
    record.vertexCount = data.GetVertexCount();
    record.indices = mesh.GetIndices();
    record.indexCount = mesh.GetIndexCount();
}

struct PlainVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA8 color;
    Vector2f uv0;
    Vector2f uv1;
    Vector4f tangent;
};
static_assert(sizeof(PlainVertex) == UI::kCanvasVertexSize);

struct PlainBatch
{
    int32_t material;
    int32_t firstVertex;
    int32_t vertexCount;
};

// What a record's depth order depends on.
struct PlainPlace
{
    float minX, minY, maxX, maxY;
    int32_t material;
    bool operator==(const PlainPlace&) const = default;
};

struct PlainFrame
{
    PlainFrame()
    {
        for (int32_t i = 0; i < kQuads; ++i)
        {
            PlainRecord record;
            record.matrix.SetIdentity();
            const float x = float(i % kColumns) * kCellWidth - 960.0f;
            const float y = float(i / kColumns) * kCellHeight - 540.0f;
            record.matrix.Get(0, 3) = x;
            record.matrix.Get(1, 3) = y;
            record.minX = x;
            record.minY = y;
            record.maxX = x + kQuadWidth;
            record.maxY = y + kQuadHeight;
            record.material = i % kMaterials;
            ReadMeshPlaces(record, *gQuadMeshes[size_t(i)]);
            vertexTotal += record.vertexCount;
            indexTotal += record.indexCount;
            records.push_back(record);
        }
        vertices.resize(vertexTotal);
        indices.resize(indexTotal);
    }

    size_t vertexTotal = 0, indexTotal = 0;
    // Each frame every record reads where its mesh keeps its vertices and indices,
    // as the canvas's fill does (a mesh may have changed since the last frame).
    // Off for the earlier form of this baseline, kept for reference: the places
    // read once, at the start.
    bool readMeshesEachFrame = true;
    std::vector<PlainRecord> records;
    std::vector<uint64_t> keys;           // in draw order
    std::vector<PlainPlace> orderedPlaces; // what the keys were made from, per record
    std::vector<PlainBatch> batches;
    std::vector<PlainVertex> vertices;
    std::vector<uint16_t> indices;
};

// The canvas's cell: a tenth of its larger side.
constexpr float kGridCell = 192.0f;

uint8_t ToByte(float value)
{
    return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

struct Placed
{
    float minX, minY, maxX, maxY;
    int32_t depth;
    int32_t material;
};

// Recolours the records; true when every record's place and material are those
// the kept order was made from.
bool RecolourKeepingOrder(PlainFrame& frame, uint32_t frameIndex)
{
    bool kept = frame.orderedPlaces.size() == frame.records.size();
    for (size_t i = 0; i < frame.records.size(); ++i)
    {
        PlainRecord& record = frame.records[i];
        record.color = ColourOf(int32_t(i), frameIndex);
        const PlainPlace place{record.minX, record.minY, record.maxX, record.maxY, record.material};
        if (kept && frame.orderedPlaces[i] == place)
            continue;
        kept = false;
        frame.orderedPlaces.resize(frame.records.size());
        frame.orderedPlaces[i] = place;
    }
    return kept;
}

// The depth of each record from the records placed before it in its grid cells:
// over nothing 0; over the highest overlapped depth t, t when all of those share
// its material, else t + 1; then the keys sorted.
void OrderPlainRecords(PlainFrame& frame)
{
    std::map<int64_t, std::vector<Placed>> grid;
    frame.keys.clear();
    for (size_t i = 0; i < frame.records.size(); ++i)
    {
        const PlainRecord& record = frame.records[i];
        const int64_t x0 = int64_t(std::floor(record.minX / kGridCell)), x1 = int64_t(std::ceil(record.maxX / kGridCell));
        const int64_t y0 = int64_t(std::floor(record.minY / kGridCell)), y1 = int64_t(std::ceil(record.maxY / kGridCell));
        int32_t depth = 0;
        for (int64_t y = y0; y < y1; ++y)
            for (int64_t x = x0; x < x1; ++x)
            {
                int32_t top = -1;
                bool allSame = true;
                for (const Placed& placed : grid[y * 4096 + x])
                {
                    if (placed.depth < top || !(placed.minX < record.maxX && record.minX < placed.maxX &&
                                                placed.minY < record.maxY && record.minY < placed.maxY))
                        continue;
                    const bool same = placed.material == record.material;
                    allSame = placed.depth > top ? same : allSame && same;
                    top = std::max(top, placed.depth);
                }
                if (top >= 0)
                    depth = std::max(depth, allSame ? top : top + 1);
            }
        for (int64_t y = y0; y < y1; ++y)
            for (int64_t x = x0; x < x1; ++x)
                grid[y * 4096 + x].push_back(
                    Placed{record.minX, record.minY, record.maxX, record.maxY, depth, record.material});
        frame.keys.push_back(uint64_t(depth) << 48 | uint64_t(record.material) << 32 | uint64_t(i));
    }
    std::sort(frame.keys.begin(), frame.keys.end());
}

void RunPlainFrame(PlainFrame& frame, uint32_t frameIndex)
{
    if (!RecolourKeepingOrder(frame, frameIndex))
        OrderPlainRecords(frame);

    // Batch cuts where the material changes or the vertices reach 65,535, the
    // vertices transformed into the buffer and each mesh's indices moved to them.
    frame.batches.clear();
    int32_t written = 0;
    uint16_t* index = frame.indices.data();
    for (uint64_t key : frame.keys)
    {
        PlainRecord& record = frame.records[size_t(key & 0xFFFFFFFFu)];
        if (frame.readMeshesEachFrame)
            ReadMeshPlaces(record, *gQuadMeshes[size_t(key & 0xFFFFFFFFu)]);
        if (frame.batches.empty() || frame.batches.back().material != record.material ||
            frame.batches.back().vertexCount + int32_t(record.vertexCount) > 65535)
            frame.batches.push_back(PlainBatch{record.material, written, 0});
        PlainBatch& batch = frame.batches.back();
        for (int32_t v = 0; v < int32_t(record.vertexCount); ++v)
        {
            PlainVertex& out = frame.vertices[size_t(written + v)];
            Vector3f position;
            std::memcpy(&position, record.positions + v * record.positionStride, sizeof(position));
            out.position = record.matrix.MultiplyPoint3(position);
            out.normal = record.matrix.MultiplyVector3(Vector3f{0, 0, -1});
            const Vector3f tangent = record.matrix.MultiplyVector3(Vector3f{1, 0, 0});
            out.tangent = Vector4f{tangent.x, tangent.y, tangent.z, -1.0f};
            const uint8_t* c = record.colors + v * record.colorStride;
            out.color = ColorRGBA8(ToByte(c[0] / 255.0f * record.color.r), ToByte(c[1] / 255.0f * record.color.g),
                                   ToByte(c[2] / 255.0f * record.color.b), ToByte(c[3] / 255.0f * record.color.a));
            std::memcpy(&out.uv0, record.uvs + v * record.uvStride, sizeof(out.uv0));
            out.uv1 = Vector2f{0, 0};
        }
        const uint16_t base = uint16_t(batch.vertexCount);
        for (uint32_t i = 0; i < record.indexCount; ++i)
            *index++ = uint16_t(base + record.indices[i]);
        batch.vertexCount += int32_t(record.vertexCount);
        written += int32_t(record.vertexCount);
    }
}

void RunPlainFrames(benchmark::State& state, bool readMeshesEachFrame)
{
    PlainFrame frame;
    frame.readMeshesEachFrame = readMeshesEachFrame;
    uint32_t index = 0;
    for (auto _ : state)
    {
        const double start = GetProcessCpuSeconds();
        RunPlainFrame(frame, index++);
        benchmark::ClobberMemory();
        state.SetIterationTime(GetProcessCpuSeconds() - start);
    }
    benchmark::DoNotOptimize(frame.batches.data());
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuads);
}

void BM_OneThreadCanvasLoop(benchmark::State& state)
{
    RunPlainFrames(state, true);
}

void BM_OneThreadCanvasLoopMeshesReadOnce(benchmark::State& state)
{
    RunPlainFrames(state, false);
}

BENCHMARK(BM_CanvasFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneThreadCanvasLoop)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneThreadCanvasLoopMeshesReadOnce)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- Raw images ----

constexpr int32_t kImages = 1000;
constexpr int32_t kImageColumns = 40;
constexpr float kImageCellWidth = 48.0f, kImageCellHeight = 43.2f;
constexpr float kImageWidth = 40.0f, kImageHeight = 36.0f;
const RovedEngine::Vector2 kTapPoint{970.0f, 530.0f};

UIDemoScene* gImageScene = nullptr;
UI::Canvas* gQuadCanvas = nullptr;
UI::Canvas* gImageCanvas = nullptr;
std::vector<UI::CanvasRenderer*> gImageRenderers;
RovedEngine::UI::PointerEventData* gTapData = nullptr;
RovedEngine::UI::List<RovedEngine::UI::RaycastResult>* gTapHits = nullptr;

std::vector<UIDemoElement> ImageLayout()
{
    return GridLayout({"Images", UIDemoElement::kRawImage, "R", kImages, kImageColumns, kImageCellWidth,
                       kImageCellHeight, kImageWidth, kImageHeight});
}

// Only the canvas being measured is drawn.
UI::Canvas* gTextCanvas = nullptr;

UI::Canvas* gScrollCanvas = nullptr;

void DrawOnly(UI::Canvas* canvas)
{
    gQuadCanvas->SetEnabled(canvas == gQuadCanvas);
    gImageCanvas->SetEnabled(canvas == gImageCanvas);
    for (UI::Canvas* other : {gTextCanvas, gScrollCanvas})
        if (other != nullptr)
            other->SetEnabled(canvas == other);
}

void DrawImageCanvas()
{
    gImageScene->Update();
    UI::CanvasRenderOverlaysHook(0);
    gDevice->calls.clear();
}

int32_t gTapHitCount = 0;

void RunRawImageFrame(uint32_t frame)
{
    const std::vector<RovedEngine::UI::RawImage*>& images = gImageScene->RawImages();
    for (size_t i = 0; i < images.size(); ++i)
    {
        const ColorRGBAf c = ColourOf(int32_t(i), frame);
        images[i]->set_color(RovedEngine::Color{c.r, c.g, c.b, c.a});
    }
    DrawImageCanvas();
    gTapData->position = kTapPoint;
    gTapHits->Clear();
    RovedEngine::UI::EventSystem::get_current()->RaycastAll(gTapData, gTapHits);
    gTapHitCount = gTapHits->get_Count();
}

void BM_RawImageFrame(benchmark::State& state)
{
    DrawOnly(gImageCanvas);
    uint32_t frame = 0;
    for (auto _ : state)
    {
        const double start = GetThreadCpuSeconds();
        RunRawImageFrame(frame++);
        state.SetIterationTime(GetThreadCpuSeconds() - start);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kImages);
}

// The native loop's own quad meshes, one per canvas renderer of the raw images.
std::vector<Mesh*> gNativeMeshes;

// The raw images' rect transforms: the loop's quads fill their rectangles and the
// tap is tested against them, as the managed images' meshes and raycast do.
std::vector<UI::RectTransform*> gImageRects;

void WriteNativeQuad(Mesh& mesh, int32_t index, uint32_t frame)
{
    const Rectf& r = gImageRects[size_t(index)]->GetRect();
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    const Vector3f positions[] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
    const ColorRGBAf c = ColourOf(index, frame);
    const ColorRGBA8 color(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
    const ColorRGBA8 colors[4] = {color, color, color, color};
    static const float kUV[] = {0, 0, 0, 1, 1, 1, 1, 0};
    static const float kNoUV[] = {0, 0, 0, 0, 0, 0, 0, 0};
    static const Vector3f kNormals[] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    static const Vector4f kTangents[] = {{1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}};
    static const uint16_t kIndices[] = {0, 1, 2, 2, 3, 0};
    // The channels a UI mesh holds: the managed images' meshes have the same six.
    mesh.SetVertices(positions, 4);
    mesh.SetColors(colors, 4);
    mesh.SetUV(0, kUV, 2, 4);
    mesh.SetUV(1, kNoUV, 2, 4);
    mesh.SetNormals(kNormals, 4);
    mesh.SetTangents(kTangents, 4);
    mesh.SetIndices(kIndices, 6, 0, kMeshTopologyTriangles, Mesh::kIndicesAre16Bit);
}

// The front-most of the images whose rectangle holds the point on the screen (the
// last drawn), or -1: every image's rect transform tested, as a tap is.
int32_t HitRectangles(const Vector2f& point)
{
    int32_t hit = -1;
    for (size_t i = 0; i < gImageRects.size(); ++i)
        if (UI::RectangleContainsScreenPoint(point, gImageRects[i], nullptr))
            hit = int32_t(i);
    return hit;
}

void BM_NativeRawImageLoop(benchmark::State& state)
{
    DrawOnly(gImageCanvas);
    uint32_t frame = 0;
    for (auto _ : state)
    {
        const double start = GetThreadCpuSeconds();
        for (int32_t i = 0; i < kImages; ++i)
        {
            WriteNativeQuad(*gNativeMeshes[size_t(i)], i, frame);
            gImageRenderers[size_t(i)]->SetMesh(gNativeMeshes[size_t(i)]);
        }
        DrawImageCanvas();
        benchmark::DoNotOptimize(HitRectangles(Vector2f(kTapPoint.x, kTapPoint.y)));
        ++frame;
        state.SetIterationTime(GetThreadCpuSeconds() - start);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kImages);
}

// Engine and managed heap blocks of the main thread in an idle frame: the event
// system ticking, nothing dirty.
int64_t BlocksPerIdleFrame()
{
    DrawOnly(gImageCanvas);
    for (int32_t frame = 0; frame < 5; ++frame)
        gImageScene->RunTouchFrame({});
    const uint64_t engineBefore = MemoryManager::GetThreadAllocationCount();
    const int64_t managedBefore = ri2var::ThreadManagedAllocationCount();
    gImageScene->RunTouchFrame({});
    return int64_t(MemoryManager::GetThreadAllocationCount() - engineBefore) +
           (ri2var::ThreadManagedAllocationCount() - managedBefore);
}

bool BuildImageScene(UIDemoScene& scene)
{
    StartUIDemoScripts();
    std::string error;
    if (!scene.Build(ImageLayout(), error))
    {
        std::fprintf(stderr, "UIBenchmark: %s\n", error.c_str());
        return false;
    }
    gImageScene = &scene;
    for (UI::Canvas* root : UI::GetCanvasManagerPtr()->GetRoots())
        if (root != gTextCanvas)
            (std::string(root->GetGameObjectPtr()->GetName()) == "Images" ? gImageCanvas : gQuadCanvas) = root;
    for (GameObject* image : scene.RawImageObjects())
    {
        gImageRenderers.push_back(
            static_cast<UI::CanvasRenderer*>(image->QueryComponentExactClassID(ClassID::CanvasRenderer)));
        gImageRects.push_back(static_cast<UI::RectTransform*>(image->QueryComponentExactClassID(ClassID::RectTransform)));
        auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->ResetToDefaults();
        mesh->SetSubMeshCount(1, false);
        gNativeMeshes.push_back(mesh);
    }
    scene.StartEventSystem();
    static auto* keep = ri2var::NewArray<System::Object*>(2); // static storage: seen by the collector
    gTapData = ri2var::New<RovedEngine::UI::PointerEventData>(RovedEngine::UI::EventSystem::get_current());
    gTapHits = ri2var::New<RovedEngine::UI::List<RovedEngine::UI::RaycastResult>>();
    keep->Data()[0] = gTapData;
    keep->Data()[1] = gTapHits;
    DrawOnly(gImageCanvas);
    RunRawImageFrame(0);
    std::printf("%zu raw images; the tap raycast hits %d\n", scene.RawImages().size(), gTapHitCount);
    return true;
}

BENCHMARK(BM_RawImageFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NativeRawImageLoop)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- Texts ----
//
// One overlay canvas of 200 managed texts (DejaVu Sans, 14 px, rich text) whose
// strings of 40 characters change every frame (the update registry regenerates
// their meshes); beside a TextGenerator per text populating the same strings with
// the texts' own settings and copying its vertices into native meshes set on the
// same canvas renderers, the canvas drawn the same way. Main-thread processor
// time. Goal: at most 1.5x; a frame of unchanged texts allocates nothing.

constexpr int32_t kTexts = 200;
constexpr int32_t kTextColumns = 4;
constexpr float kTextWidth = 440.0f, kTextHeight = 20.0f;
constexpr float kTextCellWidth = 480.0f, kTextCellHeight = 21.6f;
// Distinct strings a text cycles through, made before timing.
constexpr uint32_t kTextVariants = 8;

UIDemoScene* gTextScene = nullptr;
std::vector<RovedEngine::UI::Text*> gTexts;
std::vector<UI::CanvasRenderer*> gTextRenderers;
std::vector<Mesh*> gTextMeshes;
ri2var::Array<System::Object*>* gTextKeep = nullptr; // strings and generators, seen by the collector

std::vector<UIDemoElement> TextLayout()
{
    std::vector<UIDemoElement> elements = GridLayout({"Texts", UIDemoElement::kText, "T", kTexts, kTextColumns,
                                                      kTextCellWidth, kTextCellHeight, kTextWidth, kTextHeight});
    for (size_t i = 1; i < elements.size(); ++i)
        elements[i].fontSize = 14;
    return elements;
}

// 40 characters of rich text: a bold number and a coloured one.
std::string TextLine(int32_t text, uint32_t variant)
{
    char line[64];
    std::snprintf(line, sizeof line, "<b>%03d</b> <color=#%02x80ff>%u</color> text", text % 1000,
                  unsigned((variant * 37u) & 0xFF), variant % 10);
    return line;
}

System::String* TextString(int32_t text, uint32_t frame)
{
    return reinterpret_cast<System::String*>(gTextKeep->Data()[size_t(text) * kTextVariants + frame % kTextVariants]);
}

System::Object*& TextGeneratorSlot(int32_t text)
{
    return gTextKeep->Data()[size_t(kTexts) * kTextVariants + size_t(text)];
}

void DrawTextCanvas()
{
    gTextScene->Update();
    UI::CanvasRenderOverlaysHook(0);
    gDevice->calls.clear();
}

void BM_TextFrame(benchmark::State& state)
{
    DrawOnly(gTextCanvas);
    uint32_t frame = 0;
    for (auto _ : state)
    {
        const double start = GetThreadCpuSeconds();
        for (int32_t i = 0; i < kTexts; ++i)
            gTexts[size_t(i)]->set_text(TextString(i, frame));
        DrawTextCanvas();
        ++frame;
        state.SetIterationTime(GetThreadCpuSeconds() - start);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTexts);
}

// The generator's vertices, four a character, into the mesh as quads.
void CopyGeneratorVertices(RovedEngine::TextGenerator& generator, Mesh& mesh)
{
    static std::vector<Vector3f> positions;
    static std::vector<ColorRGBA8> colors;
    static std::vector<float> uv;
    static std::vector<uint16_t> indices;
    auto* vertices = generator.get_vertices();
    const int32_t count = vertices->get_Count() / 4 * 4;
    positions.resize(size_t(count));
    colors.resize(size_t(count));
    uv.resize(size_t(count) * 2);
    indices.resize(size_t(count) / 4 * 6);
    for (int32_t v = 0; v < count; ++v)
    {
        const RovedEngine::UIVertex vertex = vertices->get_Item(v);
        positions[size_t(v)] = Vector3f{vertex.position.x, vertex.position.y, vertex.position.z};
        colors[size_t(v)] = ColorRGBA8(vertex.color.r, vertex.color.g, vertex.color.b, vertex.color.a);
        uv[size_t(v) * 2] = vertex.texCoord0.x;
        uv[size_t(v) * 2 + 1] = vertex.texCoord0.y;
    }
    static const uint16_t kQuad[] = {0, 1, 2, 2, 3, 0};
    for (size_t q = 0; q < indices.size() / 6; ++q)
        for (size_t k = 0; k < 6; ++k)
            indices[q * 6 + k] = uint16_t(q * 4 + kQuad[k]);
    mesh.SetVertices(positions.data(), positions.size());
    mesh.SetColors(colors.data(), colors.size());
    mesh.SetUV(0, uv.data(), 2, positions.size());
    mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kMeshTopologyTriangles, Mesh::kIndicesAre16Bit);
}

void BM_TextGeneratorLoop(benchmark::State& state)
{
    DrawOnly(gTextCanvas);
    std::vector<RovedEngine::TextGenerationSettings> settings;
    for (RovedEngine::UI::Text* text : gTexts)
        settings.push_back(text->BuildGenerationSettings(RovedEngine::Vector2{kTextWidth, kTextHeight}));
    uint32_t frame = 0;
    for (auto _ : state)
    {
        const double start = GetThreadCpuSeconds();
        for (int32_t i = 0; i < kTexts; ++i)
        {
            auto* generator = reinterpret_cast<RovedEngine::TextGenerator*>(TextGeneratorSlot(i));
            generator->Populate(TextString(i, frame), settings[size_t(i)]);
            CopyGeneratorVertices(*generator, *gTextMeshes[size_t(i)]);
            gTextRenderers[size_t(i)]->SetMesh(gTextMeshes[size_t(i)]);
        }
        DrawTextCanvas();
        ++frame;
        state.SetIterationTime(GetThreadCpuSeconds() - start);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTexts);
}

// Engine and managed heap blocks of the main thread in a frame of unchanged texts.
int64_t BlocksPerSteadyTextFrame()
{
    DrawOnly(gTextCanvas);
    for (int32_t i = 0; i < kTexts; ++i)
        gTexts[size_t(i)]->set_text(TextString(i, 0));
    for (int32_t frame = 0; frame < 5; ++frame)
        DrawTextCanvas();
    const uint64_t engineBefore = MemoryManager::GetThreadAllocationCount();
    const int64_t managedBefore = ri2var::ThreadManagedAllocationCount();
    DrawTextCanvas();
    return int64_t(MemoryManager::GetThreadAllocationCount() - engineBefore) +
           (ri2var::ThreadManagedAllocationCount() - managedBefore);
}

RovedEngine::UI::Text* TextOn(GameObject& gameObject)
{
    for (size_t c = 0; c < gameObject.GetComponentCount(); ++c)
        if (auto* behaviour = dynamic_cast<MonoBehaviour*>(&gameObject.GetComponentAtIndex(c)))
            if (auto* text = ri2var::As<RovedEngine::UI::Text>(
                    reinterpret_cast<System::Object*>(behaviour->GetInstance())))
                return text;
    return nullptr;
}

bool BuildTextScene(UIDemoScene& scene)
{
    std::string error;
    if (!scene.Build(TextLayout(), error))
    {
        std::fprintf(stderr, "UIBenchmark: %s\n", error.c_str());
        return false;
    }
    gTextScene = &scene;
    for (UI::Canvas* root : UI::GetCanvasManagerPtr()->GetRoots())
        if (std::string(root->GetGameObjectPtr()->GetName()) == "Texts")
            gTextCanvas = root;
    dynamic_array<Object*> renderers(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID::CanvasRenderer, renderers, false);
    std::map<int32_t, UI::CanvasRenderer*> byIndex;
    for (Object* object : renderers)
    {
        auto* renderer = static_cast<UI::CanvasRenderer*>(object);
        const std::string name = renderer->GetGameObject().GetName();
        if (name.size() > 1 && name[0] == 'T' && std::isdigit(static_cast<unsigned char>(name[1])))
            byIndex[std::stoi(name.substr(1))] = renderer;
    }
    static auto* keep = ri2var::NewArray<System::Object*>(size_t(kTexts) * (kTextVariants + 1)); // static: seen
    gTextKeep = keep;
    for (int32_t i = 0; i < kTexts; ++i)
    {
        UI::CanvasRenderer* renderer = byIndex.at(i);
        RovedEngine::UI::Text* text = TextOn(renderer->GetGameObject());
        if (text == nullptr)
        {
            std::fprintf(stderr, "UIBenchmark: T%d has no text\n", i);
            return false;
        }
        text->set_richText(true);
        gTexts.push_back(text);
        gTextRenderers.push_back(renderer);
        auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->ResetToDefaults();
        mesh->SetSubMeshCount(1, false);
        gTextMeshes.push_back(mesh);
        for (uint32_t variant = 0; variant < kTextVariants; ++variant)
            keep->Data()[size_t(i) * kTextVariants + variant] = ri2var::StringNew(TextLine(i, variant).c_str());
        TextGeneratorSlot(i) = ri2var::New<RovedEngine::TextGenerator>();
    }
    DrawOnly(gTextCanvas);
    for (int32_t i = 0; i < kTexts; ++i)
        gTexts[size_t(i)]->set_text(TextString(i, 0));
    DrawTextCanvas();
    std::printf("%d texts of %zu characters (\"%s\"), %d vertices in the first\n", kTexts, TextLine(0, 0).size(),
                TextLine(0, 0).c_str(), gTexts[0]->get_generator()->get_vertexCount());
    return true;
}

BENCHMARK(BM_TextFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextGeneratorLoop)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- Scroll view drag ----
//
// A default scroll view of 1,000 default buttons in a vertical layout group, its
// content dragged up 4 pixels a frame by a scripted finger for 120 frames (the
// event system, the standalone input module, the scroll rect and its scroll bar
// at work), each frame's canvas drawn; beside the same 120 frames with the scroll
// rect and the event system off, the finger's point tested by plain code against
// the rectangle of every graphic on the canvas (as a pointer event is) and the
// content's anchored position moved the same way. Main-thread processor time per
// frame, one run of 120 frames each. Goal: at most 1.2x; a steady drag frame
// allocates nothing.

constexpr int32_t kScrollButtons = 1000;
constexpr float kScrollButtonHeight = 30.0f;
constexpr int32_t kDragFrames = 120;
constexpr float kDragStep = 4.0f;
constexpr float kViewX = 760.0f, kViewY = 140.0f, kViewWidth = 400.0f, kViewHeight = 800.0f;
constexpr float kFingerX = kViewX + 150.0f, kFingerStartY = kViewY + 200.0f;

UIDemoScene* gDragScene = nullptr;
RovedEngine::UI::ScrollRect* gScroll = nullptr;
RovedEngine::RectTransform* gScrollContent = nullptr;
float gFingerY = kFingerStartY;

std::vector<UIDemoElement> ScrollLayout()
{
    std::vector<UIDemoElement> elements(3);
    elements[0].kind = UIDemoElement::kCanvas;
    elements[0].name = "Scroll";
    UIDemoElement& view = elements[1];
    view.kind = UIDemoElement::kScrollView;
    view.name = "List";
    view.parent = "Scroll";
    view.x = kViewX;
    view.y = kViewY;
    view.width = kViewWidth;
    view.height = kViewHeight;
    view.contentHeight = kScrollButtons * kScrollButtonHeight;
    UIDemoElement& rows = elements[2];
    rows.kind = UIDemoElement::kVerticalGroup;
    rows.name = "Rows";
    rows.parent = "List";
    rows.width = kViewWidth - 20.0f;
    rows.height = view.contentHeight;
    for (int32_t i = 0; i < kScrollButtons; ++i)
    {
        UIDemoElement button;
        button.kind = UIDemoElement::kDefault;
        button.control = "button";
        button.name = "B" + std::to_string(i);
        button.parent = "Rows";
        elements.push_back(button);
    }
    return elements;
}

// One frame of the drag scene: its canvases and scripts with these touches, then
// the overlays drawn.
void RunDragSceneFrame(const std::vector<RovedEngine::Touch>& touches)
{
    gDragScene->RunTouchFrame(touches);
    UI::CanvasRenderOverlaysHook(0);
    gDevice->calls.clear();
}

constexpr int32_t kTouchBegan = 0, kTouchMoved = 1, kTouchEnded = 3;

// The finger's one touch, kept so that a frame makes no list of its own.
std::vector<RovedEngine::Touch>& Finger(int32_t phase)
{
    static std::vector<RovedEngine::Touch> touches(1);
    touches[0] = UIDemoTouch(0, kFingerX, gFingerY, phase);
    return touches;
}

// Only the drag scene active, the content at its top, still; with the scroll
// rect and the event system on or off.
void PrepareDragScene(bool scrolling)
{
    gImageScene->SetActive(true, false);
    gDragScene->SetActive(true, scrolling);
    DrawOnly(gScrollCanvas);
    gScroll->set_enabled(scrolling);
    gScrollContent->set_anchoredPosition(RovedEngine::Vector2{0, 0});
    gScroll->StopMovement();
    for (int32_t frame = 0; frame < 3; ++frame)
        RunDragSceneFrame({});
}

// The other scenes as the rest of the benchmark wants them.
void RestoreAfterDragScene()
{
    gDragScene->SetActive(false, false);
    gImageScene->SetActive(true, true);
}

// The finger down on the list and moved past the drag threshold: the scroll
// rect drags from the next move on.
void BeginFingerDrag()
{
    gFingerY = kFingerStartY;
    RunDragSceneFrame(Finger(kTouchBegan));
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        gFingerY += kDragStep;
        RunDragSceneFrame(Finger(kTouchMoved));
    }
}

void DragFrame()
{
    gFingerY += kDragStep;
    RunDragSceneFrame(Finger(kTouchMoved));
}

void EndFingerDrag()
{
    RunDragSceneFrame(Finger(kTouchEnded));
    RunDragSceneFrame({});
}

float gDraggedContentY = 0.0f;

void BM_ScrollViewDrag(benchmark::State& state)
{
    PrepareDragScene(true);
    BeginFingerDrag();
    const float before = gScrollContent->get_anchoredPosition().y;
    for (auto _ : state)
    {
        const double start = GetThreadCpuSeconds();
        DragFrame();
        state.SetIterationTime(GetThreadCpuSeconds() - start);
    }
    gDraggedContentY = gScrollContent->get_anchoredPosition().y - before;
    EndFingerDrag();
    RestoreAfterDragScene();
}

// The rectangles of the graphics on the drag scene's canvas, which a pointer
// event is tested against.
std::vector<UI::RectTransform*> gScrollGraphicRects;

void BM_PlainContentMove(benchmark::State& state)
{
    PrepareDragScene(false);
    RovedEngine::Vector2 position{0, 0};
    std::vector<UI::RectTransform*> hits;
    hits.reserve(gScrollGraphicRects.size());
    float fingerY = kFingerStartY;
    for (auto _ : state)
    {
        const double start = GetThreadCpuSeconds();
        fingerY += kDragStep;
        hits.clear();
        for (UI::RectTransform* rect : gScrollGraphicRects)
            if (UI::RectangleContainsScreenPoint(Vector2f(kFingerX, fingerY), rect, nullptr))
                hits.push_back(rect);
        position.y += kDragStep;
        gScrollContent->set_anchoredPosition(position);
        RunDragSceneFrame({});
        state.SetIterationTime(GetThreadCpuSeconds() - start);
    }
    benchmark::DoNotOptimize(hits.data());
    RestoreAfterDragScene();
}

// Engine and managed heap blocks of the main thread in a steady drag frame.
int64_t BlocksPerDragFrame()
{
    PrepareDragScene(true);
    BeginFingerDrag();
    for (int32_t frame = 0; frame < 10; ++frame)
        DragFrame();
    const uint64_t engineBefore = MemoryManager::GetThreadAllocationCount();
    const int64_t managedBefore = ri2var::ThreadManagedAllocationCount();
    DragFrame();
    const int64_t blocks = int64_t(MemoryManager::GetThreadAllocationCount() - engineBefore) +
                           (ri2var::ThreadManagedAllocationCount() - managedBefore);
    EndFingerDrag();
    RestoreAfterDragScene();
    return blocks;
}

bool BuildDragScene(UIDemoScene& scene)
{
    std::string error;
    if (!scene.Build(ScrollLayout(), error))
    {
        std::fprintf(stderr, "UIBenchmark: %s\n", error.c_str());
        return false;
    }
    gDragScene = &scene;
    for (UI::Canvas* root : UI::GetCanvasManagerPtr()->GetRoots())
        if (std::string(root->GetGameObjectPtr()->GetName()) == "Scroll")
            gScrollCanvas = root;
    auto* view = reinterpret_cast<RovedEngine::GameObject*>(GetOrCreateScriptingWrapper(scene.FindObject("List")));
    gScroll = view->GetComponent<RovedEngine::UI::ScrollRect>();
    gScrollContent = gScroll->get_content();
    static auto* keep = ri2var::NewArray<System::Object*>(2); // static storage: seen by the collector
    keep->Data()[0] = gScroll;
    keep->Data()[1] = gScrollContent;
    // Its own event system: only one scene's is active at a time.
    gImageScene->SetActive(true, false);
    scene.StartEventSystem();
    PrepareDragScene(true);
    dynamic_array<Object*> renderers(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID::CanvasRenderer, renderers, false);
    for (Object* object : renderers)
    {
        auto* renderer = static_cast<UI::CanvasRenderer*>(object);
        if (renderer->GetCanvas() != nullptr && &renderer->GetCanvas()->GetRootCanvas() == gScrollCanvas)
            gScrollGraphicRects.push_back(static_cast<UI::RectTransform*>(
                renderer->GetGameObjectPtr()->QueryComponentExactClassID(ClassID::RectTransform)));
    }
    std::printf("a scroll view of %d buttons, content %.0f high, %zu graphics\n", kScrollButtons,
                double(gScrollContent->get_sizeDelta().y), gScrollGraphicRects.size());
    RestoreAfterDragScene();
    return true;
}

BENCHMARK(BM_ScrollViewDrag)->UseManualTime()->Iterations(kDragFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainContentMove)->UseManualTime()->Iterations(kDragFrames)->Unit(benchmark::kMicrosecond);

bool Quiet(int, const char*, va_list)
{
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("UIBenchmark");
    SetConsoleOutputHook(&Quiet);
    PrepareUIDemoEngine(1920, 1080);
    QuietDevice device;
    gDevice = &device;
    SetGfxDevice(&device);
    StartUIDemoGraphics();

    UIDemoScene scene;
    gScene = &scene;
    std::string error;
    if (!scene.Build(Layout(), error))
    {
        std::fprintf(stderr, "UIBenchmark: %s\n", error.c_str());
        return EXIT_FAILURE;
    }
    dynamic_array<Object*> renderers(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID::CanvasRenderer, renderers, false);
    for (Object* renderer : renderers)
        gRenderers.push_back(static_cast<UI::CanvasRenderer*>(renderer));
    // The quads' meshes carry the quads' names.
    dynamic_array<Object*> meshes(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID::Mesh, meshes, false);
    std::map<std::string, const SharedMeshData*> byName;
    for (Object* mesh : meshes)
        byName[mesh->GetName()] = &static_cast<Mesh*>(mesh)->GetSharedMeshData();
    for (int32_t i = 0; i < kQuads; ++i)
        gQuadMeshes.push_back(byName.at("Q" + std::to_string(i)));
    DrawCanvasFrame(0, true);
    std::printf("%zu quads in %zu batches\n", gRenderers.size(),
                UI::GetCanvasManagerPtr()->GetRoots().front()->GetBatchData().batches.size());
    UIDemoScene imageScene;
    if (!BuildImageScene(imageScene))
        return EXIT_FAILURE;
    UIDemoScene textScene;
    if (!BuildTextScene(textScene))
        return EXIT_FAILURE;
    UIDemoScene dragScene(false);
    if (!BuildDragScene(dragScene))
        return EXIT_FAILURE;
    DrawOnly(gQuadCanvas);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d cores\n", GetCPUCount());
    reporter.PrintComparisons({{"BM_CanvasFrame/manual_time", "BM_OneThreadCanvasLoop/manual_time"}},
                              "a canvas frame costs at most 1.5x the one-thread loop in processor time",
                              "one thread recolouring the same 10,000 records, keeping the last frame's depth order "
                              "while no record's place or material changed (else placing them in a depth grid and "
                              "sorting them), cutting batches, reading where each mesh keeps its vertices and "
                              "indices, transforming the vertices and moving the indices into one buffer, as the "
                              "canvas rebuild does");
    reporter.PrintComparisons({{"BM_CanvasFrame/manual_time", "BM_OneThreadCanvasLoopMeshesReadOnce/manual_time"}},
                              nullptr,
                              "(the earlier baseline, for reference) the same loop with each mesh's vertex and index "
                              "places read once, at the start, instead of every frame as the canvas rebuild does");

    reporter.PrintComparisons(
        {{"BM_RawImageFrame/manual_time", "BM_NativeRawImageLoop/manual_time"}},
        "1,000 recoloured raw images and a tap raycast within 2x of the native loop (the same six "
        "channels of each quad through the mesh setters), main thread",
        "each image's quad written over its rect transform's rectangle through the mesh setters "
        "into its canvas renderer, the tap tested against every image's rect transform, the "
        "canvas drawn");
    reporter.PrintComparisons({{"BM_TextFrame/manual_time", "BM_TextGeneratorLoop/manual_time"}},
                              "200 texts of changing rich text within 1.5x of the text generator alone, main thread",
                              "the text generator populating the same 200 changing rich texts, their vertices copied "
                              "into the meshes and the canvas drawn, the generation the texts also run");
    std::printf("a frame of 200 unchanged texts: %lld heap blocks, engine and managed (goal: 0)\n",
                static_cast<long long>(BlocksPerSteadyTextFrame()));
    reporter.PrintComparisons(
        {{"BM_ScrollViewDrag/iterations:120/manual_time", "BM_PlainContentMove/iterations:120/manual_time"}},
        "120 frames dragging a scroll view of 1,000 buttons within 1.2x of the plain "
        "hit test and content move, main thread",
        "each frame the finger's point tested against every graphic's rectangle on the canvas, "
        "the content moved by plain code, the canvas drawn");
    std::printf("the drag moved the content %.0f units in %d frames; a steady drag frame: %lld heap blocks, engine and "
                "managed (goal: 0)\n",
                double(gDraggedContentY), kDragFrames, static_cast<long long>(BlocksPerDragFrame()));
    const int64_t idleBlocks = BlocksPerIdleFrame();
    std::printf("an idle frame of the raw images (event system ticking, nothing dirty): %lld heap blocks, engine and "
                "managed (goal: 0)\n",
                static_cast<long long>(idleBlocks));

    // An unchanged canvas: after a few frames that settle the pools, nothing is
    // rebuilt and nothing allocated while it is drawn.
    DrawOnly(gQuadCanvas);
    for (uint32_t frame = 0; frame < 20; ++frame)
        DrawCanvasFrame(frame, false);
    const uint64_t fills = device.fills;
    const uint64_t before = MemoryManager::GetProcessAllocationCount();
    for (uint32_t frame = 0; frame < 100; ++frame)
        DrawCanvasFrame(frame, false);
    const uint64_t allocations = MemoryManager::GetProcessAllocationCount() - before;
    std::printf("an unchanged canvas over 100 frames: %llu rebuilds, %llu heap allocations, every thread (goal: 0 and 0)\n",
                static_cast<unsigned long long>(device.fills - fills), static_cast<unsigned long long>(allocations));
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
