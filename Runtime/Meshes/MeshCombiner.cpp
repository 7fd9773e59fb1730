/*
 * Joins one submesh from each of many mesh instances into a single target mesh. CombineMeshesInto
 * filters the instances into a list; ComputeLayout, CombineVertices and CombineIndices then walk
 * that list in the same order, which keeps vertex offsets, bone offsets and indices in step. The
 * target is first changed by the Clear in CombineVertices, so a combination refused by an earlier
 * check leaves it as it was. Working arrays come from a per-thread scratch borrowed through a
 * lease and may hold old contents, so each step clears or refills an array before using it.
 */
#include "Runtime/Meshes/MeshCombiner.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Meshes/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace meshcombiner_detail
{
// Bounds three things: how far a squared axis length may be from 1, how far the ratio of longest
// to shortest axis may exceed 1, and the length below which a vector counts as zero.
constexpr float kScaleTolerance = 1e-5f;

enum class ScaleKind
{
    None,
    Uniform,
    NonUniform,
};

// Judges the matrix by the lengths of its three columns. A scale of (1, 1, 1) is None; (2, 2, 2)
// gives squares of 4 and is Uniform; (1, 2, 1) gives a ratio of 2 and is NonUniform. Squaring
// hides the sign, so a mirroring (-1, 1, 1) is None too, and its effect on winding is left to
// AppendInstanceIndices.
ScaleKind ClassifyScale(const Matrix3x3f& m)
{
    float lengths[3];
    for (int column = 0; column < 3; ++column)
    {
        const Vector3f axis{m.Get(0, column), m.Get(1, column), m.Get(2, column)};
        lengths[column] = Dot(axis, axis);
    }
    if (std::all_of(lengths, lengths + 3, [](float l) { return std::fabs(l - 1.0f) <= kScaleTolerance; }))
        return ScaleKind::None;
    const float shortest = std::sqrt(*std::min_element(lengths, lengths + 3));
    const float longest = std::sqrt(*std::max_element(lengths, lengths + 3));
    // The zero test comes first so that the ratio never divides by zero; a matrix with an axis
    // flattened to nothing ends as NonUniform.
    if (shortest > 0.0f && longest / shortest < 1.0f + kScaleTolerance)
        return ScaleKind::Uniform;
    return ScaleKind::NonUniform;
}

// Dividing by a length near zero would give huge or NaN components, so such a vector becomes zero
// instead. Otherwise (0, 3, 4) becomes (0, 0.6, 0.8).
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length < kScaleTolerance ? Vector3f{0, 0, 0} : v / length;
}

// The matrix directions are multiplied by, and whether results need normalising.
Matrix3x3f DirectionMatrix(const Matrix4x4f& transform, bool& normalize, bool forNormals)
{
    Matrix3x3f m(transform);
    normalize = false;
    switch (ClassifyScale(m))
    {
    case ScaleKind::None:
        break;
    case ScaleKind::Uniform:
    {
        // All columns have the same length here, so the first one serves for the whole matrix. It
        // must be read before the loop, which changes that column. Dividing once takes the scale
        // out, so vectors keep their own length and need no square root per vertex.
        const float length = Magnitude(Vector3f{m.Get(0, 0), m.Get(1, 0), m.Get(2, 0)});
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                m.Get(row, column) /= length;
        break;
    }
    case ScaleKind::NonUniform:
        // Under uneven scale a normal needs the inverse transpose to stay perpendicular to its
        // surface. With scale (1, 2, 1) the normal (0.6, 0.8, 0) becomes (0.6, 0.4, 0), which is
        // about 0.72 long, hence the normalising. Tangents lie in the surface and keep the plain
        // matrix.
        if (forNormals)
            m.InvertTranspose();
        normalize = true;
        break;
    }
    return m;
}

// Expands along the first row of the upper-left 3x3 block, so translation plays no part. The
// caller uses only the sign: one mirrored axis makes it negative, two make it positive again.
float Determinant3x3(const Matrix4x4f& t)
{
    return t.Get(0, 0) * (t.Get(1, 1) * t.Get(2, 2) - t.Get(1, 2) * t.Get(2, 1)) -
           t.Get(0, 1) * (t.Get(1, 0) * t.Get(2, 2) - t.Get(1, 2) * t.Get(2, 0)) +
           t.Get(0, 2) * (t.Get(1, 0) * t.Get(2, 1) - t.Get(1, 1) * t.Get(2, 0));
}

// Writes floats of one channel of vertices [first, first + count).
void WriteFloats(VertexData& data, int32_t channel, uint32_t first, uint32_t count, const float* values,
                 uint32_t perVertex)
{
    uint8_t* at = data.GetChannelPointer(channel);
    if (at == nullptr)
        return;
    const uint32_t stride = data.GetChannelStride(channel);
    // The values are packed tightly while the target steps by its stride, which may span other
    // channels, so each vertex is copied on its own. Widening to 64 bits before multiplying keeps
    // the byte offsets from wrapping. A perVertex of 3 copies 12 bytes.
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(at + uint64_t(first + i) * stride, values + uint64_t(i) * perVertex, perVertex * 4);
}

// What a combination reads its instances into, kept by the thread between
// combinations: a batch rebuilt every frame takes its memory once.
struct CombineScratch
{
    // Copies of the instances that passed the checks in CombineMeshesInto, in input order.
    std::vector<MeshCombineInstance> valid;
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector4f> tangents;
    std::vector<ColorRGBA8> colors;
    // One texture coordinate set in the target's dimension; the next array holds the same set as
    // read, in the source mesh's dimension.
    std::vector<float> values;
    std::vector<float> read;
    std::vector<BoneInfluence> skin;
    std::vector<Matrix4x4f> bindPoses;
    std::vector<uint16_t> indices;
    // Not temporary memory: it outlives the combination.
    dynamic_array<uint32_t> triangles{kMemGeometry};
    // Set while a lease holds this object; on the thread's own scratch it tells a nested lease to
    // allocate another.
    bool inUse = false;
};

// The thread's scratch, or one of its own for a combination started while
// another runs on the thread (from a log message's handler).
class CombineScratchLease
{
public:
    CombineScratchLease()
    {
        static thread_local CombineScratch threadScratch;
        if (threadScratch.inUse)
            m_Nested = std::make_unique<CombineScratch>();
        m_Scratch = m_Nested != nullptr ? m_Nested.get() : &threadScratch;
        m_Scratch->inUse = true;
    }
    ~CombineScratchLease()
    {
        // A nested scratch is freed with its lease. Clearing the thread's flag in that case would
        // let a further lease take arrays the outer combination is still using.
        if (m_Nested == nullptr)
            m_Scratch->inUse = false;
    }
    CombineScratchLease(const CombineScratchLease&) = delete;
    CombineScratchLease& operator=(const CombineScratchLease&) = delete;
    CombineScratch& Get() { return *m_Scratch; }

private:
    std::unique_ptr<CombineScratch> m_Nested;
    CombineScratch* m_Scratch;
};

// ---- Vertices ----
struct CombinedLayout
{
    uint32_t vertexCount = 0;
    uint32_t channels = 1u << kShaderChannelVertex;
    ChannelFormats formats;
    // True once one instance has both bone weights and bind poses; the target then gets weights
    // for its whole vertex range.
    bool skinned = false;
    // Counts the bind poses of each valid instance, even one without weights, because
    // CombineVertices copies them all and advances its offset by the same sizes.
    uint32_t bindPoseCount = 0;
};

// Takes the union of the sources' channels, so one mesh with colours gives the whole target a
// colour channel, and CombineVertices fills in defaults for the others. The 32-bit vertex sum
// relies on the caller having checked the total first.
CombinedLayout ComputeLayout(const std::vector<MeshCombineInstance>& valid)
{
    CombinedLayout layout;
    std::copy(std::begin(kDefaultChannelFormats), std::end(kDefaultChannelFormats), layout.formats);
    uint8_t uvDimensions[4] = {};
    for (const MeshCombineInstance& instance : valid)
    {
        const Mesh& mesh = *instance.mesh;
        layout.vertexCount += mesh.GetVertexCount();
        layout.channels |= mesh.GetChannelMask();
        for (int set = 0; set < 4; ++set)
            uvDimensions[set] = std::max(uvDimensions[set], mesh.GetVertexData().GetChannel(kShaderChannelTexCoord0 + set).dimension);
        layout.skinned = layout.skinned || (!mesh.GetSkin().empty() && !mesh.GetBindPose().empty());
        layout.bindPoseCount += uint32_t(mesh.GetBindPose().size());
    }
    // A mesh lacking a set falls back to a lower one in CombineTexCoords, so each set must be at
    // least as wide as those below it. If one mesh has a 4-component set 0 and another a
    // 2-component set 1, the combined set 1 gets 4 components.
    for (int set = 1; set < 4; ++set)
        uvDimensions[set] = std::max(uvDimensions[set], uvDimensions[set - 1]);
    for (int set = 0; set < 4; ++set)
        if (uvDimensions[set] != 0)
            layout.formats[kShaderChannelTexCoord0 + set] = {kChannelFormatFloat, uvDimensions[set]};
    return layout;
}

// Fills the texture coordinate sets of the combined layout for one mesh, whose vertices start at
// first in the target. The combined mask decides which sets are written, not the mesh's own
// channels.
void CombineTexCoords(const Mesh& mesh, VertexData& data, uint32_t first, uint32_t combined, CombineScratch& scratch)
{
    const uint32_t count = mesh.GetVertexCount();
    for (int set = 0; set < 4; ++set)
    {
        const int32_t channel = kShaderChannelTexCoord0 + set;
        if ((combined & (1u << channel)) == 0)
            continue;
        const uint32_t dimension = data.GetChannel(channel).dimension;
        std::vector<float>& values = scratch.values;
        // Zeroes cover both a mesh with no usable set and the components a narrower source does
        // not supply.
        values.assign(size_t(count) * dimension, 0.0f);
        int source = set;
        // Looks downwards for the nearest set the mesh has: with only set 0 present, sets 1 to 3
        // repeat it. The search stops at 0 whether or not that set exists, so the dimension is
        // tested afterwards.
        while (source > 0 && !mesh.GetVertexData().HasChannel(kShaderChannelTexCoord0 + source))
            --source;
        const uint32_t sourceDimension = mesh.GetVertexData().GetChannel(kShaderChannelTexCoord0 + source).dimension;
        if (sourceDimension != 0)
        {
            std::vector<float>& read = scratch.read;
            read.resize(size_t(count) * sourceDimension);
            mesh.GetUV(uint32_t(source), read.data(), sourceDimension);
            // Source and target rows may differ in width, hence the two separate strides. A
            // 2-component source in a 4-component target fills the first two values and leaves the
            // others zero.
            for (uint32_t v = 0; v < count; ++v)
                for (uint32_t c = 0; c < std::min(sourceDimension, dimension); ++c)
                    values[size_t(v) * dimension + c] = read[size_t(v) * sourceDimension + c];
        }
        WriteFloats(data, channel, first, count, values.data(), dimension);
    }
}

void CombineVertices(const std::vector<MeshCombineInstance>& valid, const CombinedLayout& layout, Mesh& target,
                     bool applyTransforms, CombineScratch& scratch)
{
    // Every channel of the layout is written below: the cleared target keeps its
    // vertex memory for the refill.
    target.Clear(true);
    target.ResizeVertices(layout.vertexCount, layout.channels, layout.channels, layout.formats);
    VertexData& data = target.GetWritableVertexData();

    std::vector<BoneInfluence>& skin = scratch.skin;
    std::vector<Matrix4x4f>& bindPoses = scratch.bindPoses;
    skin.clear();
    bindPoses.clear();
    if (layout.skinned)
    {
        // The arrays were cleared just above, so resizing value-initialises the entries and leaves
        // nothing from an earlier combination. Vertices without weights of their own keep that
        // initial value.
        skin.resize(layout.vertexCount);
        bindPoses.resize(layout.bindPoseCount);
    }
    uint32_t first = 0, poseOffset = 0;
    for (const MeshCombineInstance& instance : valid)
    {
        const Mesh& mesh = *instance.mesh;
        const uint32_t count = mesh.GetVertexCount();
        const VertexData& source = mesh.GetVertexData();

        std::vector<Vector3f>& positions = scratch.positions;
        // The count is above zero because meshes without vertices were filtered out, so taking the
        // address of element 0 below is valid.
        positions.resize(count);
        mesh.GetVertices(positions.data());
        if (applyTransforms)
            for (Vector3f& p : positions)
                p = instance.transform.MultiplyPoint3(p);
        WriteFloats(data, kShaderChannelVertex, first, count, &positions[0].x, 3);

        if (layout.channels & (1u << kShaderChannelNormal))
        {
            std::vector<Vector3f>& normals = scratch.normals;
            // The default for a mesh without normals; it is written as it is, without the
            // instance's matrix.
            normals.assign(count, Vector3f{0, 1, 0});
            if (source.HasChannel(kShaderChannelNormal))
            {
                mesh.GetNormals(normals.data());
                if (applyTransforms)
                {
                    bool normalize = false;
                    const Matrix3x3f m = DirectionMatrix(instance.transform, normalize, true);
                    for (Vector3f& n : normals)
                        n = normalize ? NormalizeOrZero(m.MultiplyVector3(n)) : m.MultiplyVector3(n);
                }
            }
            WriteFloats(data, kShaderChannelNormal, first, count, &normals[0].x, 3);
        }
        if (layout.channels & (1u << kShaderChannelTangent))
        {
            std::vector<Vector4f>& tangents = scratch.tangents;
            tangents.assign(count, Vector4f{1, 0, 0, 1});
            if (source.HasChannel(kShaderChannelTangent))
            {
                mesh.ExtractChannel(kShaderChannelTangent, {kChannelFormatFloat, 4}, tangents.data());
                if (applyTransforms)
                {
                    bool normalize = false;
                    const Matrix3x3f m = DirectionMatrix(instance.transform, normalize, false);
                    for (Vector4f& t : tangents)
                    {
                        Vector3f xyz = m.MultiplyVector3(Vector3f{t.x, t.y, t.z});
                        if (normalize)
                            xyz = NormalizeOrZero(xyz);
                        t = Vector4f{xyz.x, xyz.y, xyz.z, t.w};
                    }
                }
            }
            WriteFloats(data, kShaderChannelTangent, first, count, &tangents[0].x, 4);
        }
        CombineTexCoords(mesh, data, first, layout.channels, scratch);
        if (layout.channels & (1u << kShaderChannelColor))
        {
            std::vector<ColorRGBA8>& colors = scratch.colors;
            colors.assign(count, ColorRGBA8{255, 255, 255, 255});
            if (source.HasChannel(kShaderChannelColor))
                mesh.GetColors32(colors.data());
            uint8_t* at = data.GetChannelPointer(kShaderChannelColor);
            const uint32_t stride = data.GetChannelStride(kShaderChannelColor);
            for (uint32_t i = 0; i < count && at != nullptr; ++i)
                std::memcpy(at + uint64_t(first + i) * stride, &colors[i], 4);
        }
        if (layout.skinned)
        {
            const dynamic_array<BoneInfluence>& own = mesh.GetSkin();
            for (uint32_t i = 0; i < count && i < own.size(); ++i)
            {
                skin[first + i] = own[i];
                // Bone indices are local to their mesh and must move past the bind poses already
                // copied. If earlier instances brought 20 poses, bone 3 becomes bone 23.
                for (int32_t& bone : skin[first + i].boneIndex)
                    bone += int32_t(poseOffset);
            }
            // The poses are copied even for an instance without weights, which keeps the offset in
            // line with the count from ComputeLayout.
            std::copy(mesh.GetBindPose().begin(), mesh.GetBindPose().end(), bindPoses.begin() + poseOffset);
            poseOffset += uint32_t(mesh.GetBindPose().size());
        }
        first += count;
    }
    if (layout.skinned)
    {
        target.SetBindPose(bindPoses.data(), uint32_t(bindPoses.size()));
        target.SetSkin(skin.data(), uint32_t(skin.size()));
    }
}

// ---- Indices ----
uint32_t AppendInstanceIndices(const MeshCombineInstance& instance, uint32_t& runningOffset, std::vector<uint16_t>& out,
                               dynamic_array<uint32_t>& triangles)
{
    instance.mesh->GetTrianglesReplace(triangles, uint32_t(instance.subMeshIndex));
    // The offset grows by the mesh's whole vertex count, although only one submesh is taken,
    // because CombineVertices copies all of the mesh's vertices. With 100 vertices before it,
    // index 5 becomes 105.
    const uint32_t base = runningOffset;
    runningOffset += instance.mesh->GetVertexCount();
    // A negative determinant means the matrix mirrors. Walking the list backwards turns each
    // triangle's winding around: 0 1 2 3 4 5 becomes 5 4 3 2 1 0.
    if (Determinant3x3(instance.transform) >= 0.0f)
        for (uint32_t index : triangles)
            out.push_back(uint16_t(base + index));
    else
        for (size_t i = triangles.size(); i-- > 0;)
            out.push_back(uint16_t(base + triangles[i]));
    return uint32_t(triangles.size());
}

void CombineIndices(const std::vector<MeshCombineInstance>& valid, Mesh& target, bool merge, CombineScratch& scratch)
{
    std::vector<uint16_t>& indices = scratch.indices;
    indices.clear();
    uint32_t runningOffset = 0;
    if (merge)
    {
        target.SetSubMeshCount(1, false);
        for (const MeshCombineInstance& instance : valid)
            AppendInstanceIndices(instance, runningOffset, indices, scratch.triangles);
        target.SetIndices(indices.data(), uint32_t(indices.size()), 0, kMeshTopologyTriangles,
                          Mesh::kIndicesAre16Bit);
        return;
    }
    // Submeshes are numbered by place in the filtered list, so a skipped instance shifts those
    // after it: if input 1 is dropped, input 2 becomes submesh 1. The vertex offset still runs on
    // across submeshes.
    target.SetSubMeshCount(uint32_t(valid.size()), false);
    for (size_t i = 0; i < valid.size(); ++i)
    {
        indices.clear();
        AppendInstanceIndices(valid[i], runningOffset, indices, scratch.triangles);
        target.SetIndices(indices.data(), uint32_t(indices.size()), uint32_t(i), kMeshTopologyTriangles,
                          Mesh::kIndicesAre16Bit);
    }
}
} // namespace meshcombiner_detail

using namespace meshcombiner_detail;

void CombineMeshesInto(const std::vector<MeshCombineInstance>& instances, Mesh& target, bool merge, bool applyTransforms)
{
    ROVED_CHECK_OBJECT_VOID(target.IsReadable(), target.GetInstanceID(),
                            "Cannot combine into mesh that does not allow access: %s", target.GetName());
    // Taken before the first warning below, since a log handler may start another combination on
    // this thread and must find the scratch marked as in use.
    CombineScratchLease lease;
    CombineScratch& scratch = lease.Get();
    std::vector<MeshCombineInstance>& valid = scratch.valid;
    valid.clear();
    uint64_t totalVertices = 0;
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const MeshCombineInstance& instance = instances[i];
        Mesh* mesh = instance.mesh;
        if (mesh == nullptr)
        {
            WarningString(Format("Combine mesh instance %zu is null.", i));
            continue;
        }
        // Unlike the cases below, this ends the whole combination: the target is cleared before
        // sources are read, which would wipe this input.
        ROVED_CHECK_OBJECT_VOID(mesh != &target, target.GetInstanceID(),
                                "Cannot combine into a mesh that is also in the CombineInstances input: %s",
                                target.GetName());
        if (instance.subMeshIndex < 0 || uint32_t(instance.subMeshIndex) >= mesh->GetSubMeshCount())
        {
            WarningString(Format("Submesh index %d is invalid for mesh %s.", instance.subMeshIndex, mesh->GetName()));
            continue;
        }
        if (!mesh->IsReadable())
        {
            WarningString(Format("Cannot combine mesh that does not allow access: %s", mesh->GetName()));
            continue;
        }
        // Skipped without a warning, as an empty mesh adds nothing.
        if (mesh->GetVertexCount() == 0)
            continue;
        if (mesh->GetVertexData().GetData() == nullptr)
        {
            WarningString(Format("Cannot combine mesh: %s", mesh->GetName()));
            continue;
        }
        valid.push_back(instance);
        totalVertices += mesh->GetVertexCount();
    }
    // Indices are 16-bit: a larger combination would wrap them onto the wrong vertices.
    ROVED_CHECK_OBJECT_VOID(totalVertices <= Mesh::kMaxVertexCount, target.GetInstanceID(),
                            "Cannot combine meshes into %s: %llu vertices are more than a mesh may have (%u)",
                            target.GetName(), static_cast<unsigned long long>(totalVertices), Mesh::kMaxVertexCount);
    // An empty list is not refused: the target is still cleared, ending with no vertices and
    // either one empty submesh when merging or no submesh.
    const CombinedLayout layout = ComputeLayout(valid);
    CombineVertices(valid, layout, target, applyTransforms, scratch);
    CombineIndices(valid, target, merge, scratch);
    target.RecalculateBounds();
    target.ConvertUnsupportedFormats();
}
