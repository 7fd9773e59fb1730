// The Marot2D model update: the sample character with two parameters changing
// every frame (600 frames), beside a hand-written loop over plain arrays that
// blends the same keyforms with the same weights through the same grids and
// forms (its weights worked out beforehand: no pivot search, no contexts, no
// drawing); an unchanged frame beside a changed one; then, drawn on the OpenGL ES
// device, the draws beside the batches and the allocations of steady frames.

#include "Game/Marot2DCore/ClipManager.h"
#include "Game/Marot2DCore/Model.h"
#include "Managed/Engine/Textures/Texture2D.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"
#include "Tools/Marot2D/Marot2DEngine.h"
#include "Tools/Marot2D/Marot2DShaders.h"
#include "Tools/Marot2D/SampleCharacter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace Marot2D;

namespace
{
// Update reads the prepared combinations by frame number without a bounds check, so main prepares
// exactly this many and the timed loops run over the same count.
constexpr int32_t kFrames = 600;
constexpr int32_t kCountedFrames = 100;

// The two parameters of frame f.
float Tilt(int32_t frame)
{
    // One swing takes 2π / 0.05, about 126 frames, so 600 frames cover nearly five swings between
    // -20 and 20.
    return 20.0f * std::sin(float(frame) * 0.05f);
}
float Mouth(int32_t frame)
{
    // Stays within 0 to 1 and starts at 0.5; its period of about 48 frames differs from the
    // tilt's, so the two meet in many different pairs of values.
    return 0.5f + 0.5f * std::sin(float(frame) * 0.13f);
}

// ---- The hand-written loop ----

struct Combination
{
    // The two lists run in parallel: weights[k] belongs to keyforms[k], an index into the flat
    // list of a shape's keyforms. The weights add up to 1, apart from rounding.
    std::vector<int32_t> keyforms;
    std::vector<float> weights;
};

// The keyforms around the values and their weights (product of t or 1 - t).
Combination Combine(const std::vector<marot2d::PivotShape>& pivots, const std::map<std::string, float>& values)
{
    // Keyform 0 at full weight is the neutral start: a shape without pivots leaves the loop with
    // just that one.
    Combination combination{{0}, {1.0f}};
    int32_t stride = 1;
    for (const marot2d::PivotShape& pivot : pivots)
    {
        const auto found = values.find(pivot.param);
        // A parameter missing from the map counts as 0.
        const float v = found != values.end() ? found->second : 0.0f;
        size_t index = 0;
        float t = 0.0f;
        // Stops at the last pivot value not above v. With values -20, 0, 20 and v = 5 the index is
        // 1 and t = 5 / 20 = 0.25. Below the first value or from the last one on, t stays 0, which
        // clamps to the end keyform.
        while (index + 1 < pivot.values.size() && v >= pivot.values[index + 1])
            ++index;
        if (index + 1 < pivot.values.size() && v > pivot.values[index])
            t = (v - pivot.values[index]) / (pivot.values[index + 1] - pivot.values[index]);
        // Every entry so far is split between the two neighbours on this pivot. Take a first pivot
        // of three values at index 1, t = 0.25, and a second of two values at index 0, t = 0.5:
        // the first gives keyforms 1, 2 with 0.75, 0.25, the second 1, 4, 2, 5 with 0.375, 0.375,
        // 0.125, 0.125.
        Combination next;
        for (size_t k = 0; k < combination.keyforms.size(); ++k)
        {
            next.keyforms.push_back(combination.keyforms[k] + int32_t(index) * stride);
            next.weights.push_back(combination.weights[k] * (1.0f - t));
            // Exactly on a pivot value the upper neighbour would weigh nothing. Leaving it out
            // saves a blend, and at the last value it also avoids an index past the end.
            if (t != 0.0f)
            {
                next.keyforms.push_back(combination.keyforms[k] + int32_t(index + 1) * stride);
                next.weights.push_back(combination.weights[k] * t);
            }
        }
        combination = next;
        // The first pivot varies fastest in the flat keyform list; each later one steps over all
        // the combinations of those before it.
        stride *= int32_t(pivot.values.size());
    }
    return combination;
}

// The size of out decides how many floats are blended, so the caller sizes it beforehand and every
// keyform used must be at least that long.
void Blend(const Combination& combination, const std::vector<std::vector<float>>& keyforms, std::vector<float>& out)
{
    // The buffer still holds the previous frame's result, and the loop below only adds.
    std::fill(out.begin(), out.end(), 0.0f);
    for (size_t k = 0; k < combination.keyforms.size(); ++k)
    {
        const std::vector<float>& form = keyforms[size_t(combination.keyforms[k])];
        const float w = combination.weights[k];
        for (size_t i = 0; i < out.size(); ++i)
            out[i] += w * form[i];
    }
}

struct PlainDeformer
{
    // Points into the ModelShape given to HandWrittenModel, which must therefore outlive it.
    const marot2d::DeformerShape* shape = nullptr;
    // Index into m_Deformers, or -1 for none. A target comes before the deformers that refer to
    // it.
    int32_t target = -1;
    bool rotation = false;
    std::vector<std::vector<float>> keyforms; // grids, or forms as five floats
    std::vector<float> blended;
    std::vector<float> placed; // the grid, or origin x, y, angle, scale
};

struct PlainMesh
{
    // Borrowed from the ModelShape like a deformer's; the keyforms are read through it on each
    // update instead of being copied.
    const marot2d::MeshShape* shape = nullptr;
    int32_t target = -1;
    std::vector<float> blended, placed;
};

// Unit-square points through a grid (inside: the cell's triangles; the edges
// belong to the last cell).
void MapGrid(const PlainDeformer& warp, const float* in, float* out, size_t points)
{
    const int32_t columns = warp.shape->columns, rows = warp.shape->rows;
    const float* g = warp.placed.data();
    for (size_t p = 0; p < points; ++p)
    {
        // The whole part of P and Q picks the cell, the fraction the place inside it.
        const float P = float(columns) * in[2 * p], Q = float(rows) * in[2 * p + 1];
        // Without the clamp a point on the far edge would start a cell that does not exist: with 4
        // columns, x = 1 gives P = 4, which becomes cell 3 with tx = 1.
        const int32_t i = std::min(int32_t(P), columns - 1), j = std::min(int32_t(Q), rows - 1);
        const float tx = P - float(i), ty = Q - float(j);
        // Grid points lie row by row, columns + 1 to a row and two floats each, so the next row is
        // 2 * (columns + 1) floats further on.
        const float* g00 = g + 2 * (i + j * (columns + 1));
        const float* g10 = g00 + 2;
        const float* g01 = g00 + 2 * (columns + 1);
        const float* g11 = g01 + 2;
        // The cell is cut along the diagonal from g10 to g01. At tx = 0.25, ty = 0.5 the weights
        // are 0.25 g00, 0.25 g10, 0.5 g01; at tx = 0.75, ty = 0.5 they are 0.25 g11, 0.25 g01, 0.5
        // g10. On the diagonal itself both formulas agree.
        for (int32_t c = 0; c < 2; ++c)
            out[2 * p + c] = tx + ty < 1.0f ? (1.0f - tx - ty) * g00[c] + tx * g10[c] + ty * g01[c]
                                            : (tx - 1.0f + ty) * g11[c] + (1.0f - tx) * g01[c] + (1.0f - ty) * g10[c];
    }
}

void Rotate(const PlainDeformer& rotation, const float* in, float* out, size_t points)
{
    const float* f = rotation.placed.data();
    const float angle = f[2] * 0.017453292f;
    // The scale is folded into the sine and cosine once per call. A point (1, 0) at 90 degrees and
    // scale 2 lands at the origin plus (0, 2).
    const float c = std::cos(angle) * f[3], s = std::sin(angle) * f[3];
    for (size_t p = 0; p < points; ++p)
    {
        const float x = in[2 * p], y = in[2 * p + 1];
        out[2 * p] = f[0] + (c * x - s * y);
        out[2 * p + 1] = f[1] + (s * x + c * y);
    }
}

// The baseline model. The constructor fixes the order of the objects, Prepare works out their
// weights for each frame, and Update then only blends and transforms, so Prepare must have run for
// a frame before Update takes it.
class HandWrittenModel
{
public:
    explicit HandWrittenModel(const marot2d::ModelShape& model)
    {
        std::vector<const marot2d::DeformerShape*> pending;
        for (const marot2d::PartShape& part : model.parts)
            for (const marot2d::DeformerShape& deformer : part.deformers)
                pending.push_back(&deformer);
        // Targets first, as the runtime orders them.
        while (!pending.empty())
            for (auto it = pending.begin(); it != pending.end(); ++it)
                if ((*it)->target.empty() || Find((*it)->target) >= 0)
                {
                    // Find sees only the deformers added so far, so a deformer is ready once its
                    // target is in. The erase invalidates the iterator, hence the break and a new
                    // scan from the start. The outer loop relies on each chain of targets ending
                    // at a deformer that has none.
                    Add(**it);
                    pending.erase(it);
                    break;
                }
        for (const marot2d::PartShape& part : model.parts)
            for (const marot2d::MeshShape& mesh : part.meshes)
            {
                PlainMesh plain;
                plain.shape = &mesh;
                // All deformers are in by now. A target that matches none of them gives -1, and
                // the mesh's points are then copied as they are.
                plain.target = Find(mesh.target);
                // Two floats a point; sized here once, so that Update works in buffers that
                // already exist.
                plain.blended.resize(size_t(mesh.pointCount) * 2);
                plain.placed.resize(plain.blended.size());
                m_Meshes.push_back(plain);
            }
    }

    // The combinations of every deformer and mesh at each frame's values.
    void Prepare(const std::map<std::string, float>& rest, int32_t frames)
    {
        for (int32_t frame = 0; frame < frames; ++frame)
        {
            // Each frame starts from the rest values, so just the two animated parameters differ
            // between frames.
            std::map<std::string, float> values = rest;
            values["HeadTilt"] = Tilt(frame);
            values[marot2d::kSampleMouthParam] = Mouth(frame);
            // Deformers first, then meshes, each in its stored order: Update walks the list with
            // one running index and relies on exactly this order.
            std::vector<Combination> combinations;
            for (const PlainDeformer& deformer : m_Deformers)
                combinations.push_back(Combine(deformer.shape->pivots, values));
            for (const PlainMesh& mesh : m_Meshes)
                combinations.push_back(Combine(mesh.shape->pivots, values));
            m_Frames.push_back(combinations);
        }
    }

    void Update(int32_t frame)
    {
        const std::vector<Combination>& combinations = m_Frames[size_t(frame)];
        size_t object = 0;
        for (PlainDeformer& deformer : m_Deformers)
        {
            // Blending comes before placing because Place reads the blended values. Since targets
            // stand earlier in the list, a deformer's target is already placed for this frame when
            // its turn comes.
            Blend(combinations[object++], deformer.keyforms, deformer.blended);
            Place(deformer);
        }
        for (PlainMesh& mesh : m_Meshes)
        {
            Blend(combinations[object++], mesh.shape->keyforms, mesh.blended);
            Transform(mesh.target, mesh.blended.data(), mesh.placed.data(), mesh.blended.size() / 2);
        }
    }

    // One placed coordinate gives the benchmark a result to observe. The model needs at least one
    // mesh with a point.
    float Checksum() const { return m_Meshes.front().placed[0]; }

private:
    int32_t Find(const std::string& id) const
    {
        for (size_t i = 0; i < m_Deformers.size(); ++i)
            if (m_Deformers[i].shape->id == id)
                return int32_t(i);
        return -1;
    }

    void Add(const marot2d::DeformerShape& shape)
    {
        PlainDeformer deformer;
        deformer.shape = &shape;
        deformer.target = Find(shape.target);
        // The presence of forms decides the kind; otherwise the shape is a warp with grids.
        deformer.rotation = !shape.forms.empty();
        if (deformer.rotation)
            for (const marot2d::FormShape& form : shape.forms)
                deformer.keyforms.push_back({form.originX, form.originY, form.scaleX, form.scaleY, form.angle});
        else
            deformer.keyforms = shape.grids;
        // Sized from the first keyform, so a deformer needs at least one and all of its keyforms
        // share that length.
        deformer.blended.resize(deformer.keyforms.front().size());
        deformer.placed.resize(deformer.rotation ? 4 : deformer.blended.size());
        m_Deformers.push_back(deformer);
    }

    // The input and output must not overlap, as the copy for a missing target is a memcpy; callers
    // pass an object's blended and placed buffers or two local arrays. The target must already be
    // placed for this frame.
    void Transform(int32_t target, const float* in, float* out, size_t points)
    {
        if (target < 0)
            std::memcpy(out, in, points * 2 * sizeof(float));
        else if (m_Deformers[size_t(target)].rotation)
            Rotate(m_Deformers[size_t(target)], in, out, points);
        else
            MapGrid(m_Deformers[size_t(target)], in, out, points);
    }

    void Place(PlainDeformer& deformer)
    {
        if (!deformer.rotation)
        {
            // A warp's grid points go through its target just as a mesh's points would, so
            // children need to look at their direct target alone.
            Transform(deformer.target, deformer.blended.data(), deformer.placed.data(), deformer.blended.size() / 2);
            return;
        }
        const float* form = deformer.blended.data();
        if (deformer.target < 0)
        {
            // Picks origin x, y, angle and scale out of the five blended floats, in the layout
            // Rotate reads.
            deformer.placed = {form[0], form[1], form[4], form[2]};
            return;
        }
        // The origin through the target, and the target's turn of a short probe upwards.
        const PlainDeformer& target = m_Deformers[size_t(deformer.target)];
        // The second point lies 0.1 above the origin, up being negative y here. Both go through
        // the target together, so their difference shows how it turns things at that spot, even
        // for a warp, which has no angle of its own.
        const float probe[4] = {form[0], form[1], form[0], form[1] - 0.1f};
        float placed[4];
        Transform(deformer.target, probe, placed, 2);
        // An unturned probe points at -90 degrees, which is subtracted. For a target turned by 90
        // degrees the probe comes out along +x, at 0 degrees, so the turn is 0 - (-90) = 90.
        const double turn =
            std::atan2(double(placed[3] - placed[1]), double(placed[2] - placed[0])) - std::atan2(-0.1, 0.0);
        // A rotation target's placed scale already includes that of a rotation above it, so the
        // product carries along the chain: 2 above 0.5 gives 1. A warp target leaves the scale
        // alone.
        const float scale = target.rotation ? target.placed[3] * form[2] : form[2];
        deformer.placed = {placed[0], placed[1], form[4] + float(turn) * 57.29578f, scale};
    }

    std::vector<PlainDeformer> m_Deformers;
    std::vector<PlainMesh> m_Meshes;
    // Indexed by frame, then by object.
    std::vector<std::vector<Combination>> m_Frames;
};

// ---- The runtime ----

// Static storage: seen by the collector.
Marot2DRovedModel* gModel = nullptr;

Marot2DRovedModel* LoadSample()
{
    // The sample is serialised and loaded back from bytes, so the runtime model and the
    // hand-written one come from the same description.
    const std::vector<uint8_t> bytes = marot2d::WriteModel(marot2d::SampleCharacterModel());
    Marot2DRovedModel* model = Marot2DRovedModel::LoadModel(ri2var::NewArrayCopy(bytes.data(), bytes.size()));
    for (int32_t number = 0; number < 2; ++number)
        model->SetTexture(number, ri2var::New<RovedEngine::Texture2D>(4, 4));
    return model;
}

// Takes indices found beforehand, which keeps the lookup by name out of the timed and counted
// loops.
void SetFrameParameters(Marot2DRovedModel* model, int32_t frame, int32_t tilt, int32_t mouth)
{
    model->SetParameter(tilt, Tilt(frame));
    model->SetParameter(mouth, Mouth(frame));
}

void BM_ModelUpdate(benchmark::State& state)
{
    const int32_t tilt = gModel->GetParameterIndex(Str("HeadTilt"));
    const int32_t mouth = gModel->GetParameterIndex(Str(marot2d::kSampleMouthParam));
    for (auto _ : state)
        for (int32_t frame = 0; frame < kFrames; ++frame)
        {
            SetFrameParameters(gModel, frame, tilt, mouth);
            // The qualified name runs this class's Update directly, without virtual dispatch to an
            // override.
            gModel->Marot2DModelBase::Update();
        }
}
BENCHMARK(BM_ModelUpdate)->Unit(benchmark::kMillisecond);

// No parameter is set in this loop, so each update meets the values the one before it saw.
void BM_UnchangedModelUpdate(benchmark::State& state)
{
    for (auto _ : state)
        for (int32_t frame = 0; frame < kFrames; ++frame)
            gModel->Marot2DModelBase::Update();
}
BENCHMARK(BM_UnchangedModelUpdate)->Unit(benchmark::kMillisecond);

// Points at a local of main, set before the benchmarks run.
HandWrittenModel* gHandWritten = nullptr;

void BM_HandWrittenUpdate(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int32_t frame = 0; frame < kFrames; ++frame)
            gHandWritten->Update(frame);
        // Reading a result once per 600 frames keeps the compiler from dropping the work, at next
        // to no cost.
        benchmark::DoNotOptimize(gHandWritten->Checksum());
    }
}
BENCHMARK(BM_HandWrittenUpdate)->Unit(benchmark::kMillisecond);

// ---- Drawing ----

struct Allocations
{
    int64_t heap = 0;
    int64_t managed = 0;
};

// Counts what the calls of a region allocate, over all the times it runs.
class AllocationCounter
{
public:
    template <typename Body> void Count(Body body)
    {
        // The counters keep running, so the difference around the body is added; several calls
        // build up one total.
        const int64_t heap = int64_t(MemoryManager::GetThreadAllocationCount());
        const int64_t managed = ri2var::ThreadManagedAllocationCount();
        body();
        m_Total.heap += int64_t(MemoryManager::GetThreadAllocationCount()) - heap;
        m_Total.managed += ri2var::ThreadManagedAllocationCount() - managed;
    }
    const Allocations& Total() const { return m_Total; }

private:
    Allocations m_Total;
};

struct DrawnFrames
{
    int32_t drawCalls = 0;
    int32_t batches = 0;
    Allocations update; // parameters set, deformed, masks drawn
    Allocations draw;   // the model drawn
};

// Steady frames drawn after warm-up ones: the device's draws per frame beside the
// batches (the model's and its masks'), and what the steady frames allocated.
DrawnFrames DrawFrames()
{
    const int32_t tilt = gModel->GetParameterIndex(Str("HeadTilt"));
    const int32_t mouth = gModel->GetParameterIndex(Str(marot2d::kSampleMouthParam));
    RenderTexture* target = MakeMarot2DTarget(256, 256);
    GfxDevice& device = GetGfxDevice();
    AllocationCounter updates, draws;
    TimeManager* time = GetTimeManager();
    auto frame = [&](int32_t index)
    {
        time->Update(); // the frame count the mask textures are kept by
        device.BeginFrame();
        // Cleared at the start of each frame, so after a frame the statistics hold that frame
        // alone.
        device.GetFrameStats().ResetFrame();
        updates.Count(
            [&]
            {
                SetFrameParameters(gModel, index, tilt, mouth);
                gModel->Update();
            });
        draws.Count([&] { DrawMarot2DFrame(gModel, target); });
        device.EndFrame();
        // The frame presented, as the player's is: the device's pool takes back the
        // buffers of earlier frames (never presented, every buffer stays busy).
        device.PresentFrame();
    };
    // Allocations made once, such as buffers growing to their size, should fall in these frames
    // and not in the counted ones.
    constexpr int32_t kWarmUp = 30;
    for (int32_t index = 0; index < kWarmUp; ++index)
        frame(index);
    DrawnFrames drawn;
    // These are the draws of the last warm-up frame, read before the next frame clears them.
    drawn.drawCalls = device.GetFrameStats().draws.drawCalls;
    drawn.batches =
        gModel->GetDrawParam()->GetBatchCount() + gModel->get_ModelContext()->_clipManager->_drawParam->GetBatchCount();
    // Copies, not references: the counters' totals go on growing, and the steady frames' share is
    // the later total minus these.
    const Allocations warmUpdates = updates.Total(), warmDraws = draws.Total();
    for (int32_t index = kWarmUp; index < kWarmUp + kCountedFrames; ++index)
        frame(index);
    drawn.update = {updates.Total().heap - warmUpdates.heap, updates.Total().managed - warmUpdates.managed};
    drawn.draw = {draws.Total().heap - warmDraws.heap, draws.Total().managed - warmDraws.managed};
    return drawn;
}
} // namespace

int main(int argc, char** argv)
{
    StartMarot2DEngine("Marot2DBenchmark", false);
    Marot2DRenderDevice device;
    // Without a device the update benchmarks still run; just the drawn frames at the end are
    // skipped.
    const bool drawing = device.Start();
    std::string error;
    if (drawing && !InstallMarot2DShaders(error))
        std::printf("shaders: %s\n", error.c_str());
    gModel = LoadSample();
    // Declared before handWritten, which keeps pointers into it, and so destroyed after it.
    const marot2d::ModelShape shape = marot2d::SampleCharacterModel();
    HandWrittenModel handWritten(shape);
    std::map<std::string, float> rest;
    for (const marot2d::ParamShape& param : shape.params)
        rest[param.id] = param.defaultValue;
    // All weights are worked out here, outside any timing.
    handWritten.Prepare(rest, kFrames);
    gHandWritten = &handWritten;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons(
        {{"BM_ModelUpdate", "BM_HandWrittenUpdate"}}, "the model's update within 1.5x the hand-written loop",
        "the same keyforms blended with the same weights through the same grids and forms over plain arrays (weights "
        "worked out beforehand), the blending the model's update also does");
    reporter.PrintComparisons(
        {{"BM_UnchangedModelUpdate", "BM_ModelUpdate"}}, "an unchanged frame at most 0.1 of a changed one",
        "the model's own update of a frame whose parameters changed: everything an unchanged frame may skip");
    if (!drawing)
    {
        std::printf("\nno OpenGL ES device: the drawn frames are left out\n");
        return EXIT_SUCCESS;
    }
    const DrawnFrames drawn = DrawFrames();
    std::printf("\ndraw calls per frame %d, batches %d (goal: equal)\n", drawn.drawCalls, drawn.batches);
    std::printf("allocations in %d steady drawn frames (goal: 0): update heap %lld, managed %lld; draw heap %lld, "
                "managed %lld\n",
                kCountedFrames, static_cast<long long>(drawn.update.heap), static_cast<long long>(drawn.update.managed),
                static_cast<long long>(drawn.draw.heap), static_cast<long long>(drawn.draw.managed));
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
