/*
 * Draws a projector's material over the renderers inside its frustum by adding one extra node to
 * the frame's render queue. AddProjectorRenderNode builds the matrices, gathers the indices of the
 * overlapping nodes and stores both in the queue's page memory. RenderProjectorNode later applies
 * the material's passes and has the gathered nodes draw themselves again under them.
 * ReleaseProjectorNode must follow, because the stored data holds a counted reference to the
 * material. Nodes must keep their positions in the queue between adding and drawing, as they are
 * remembered by index.
 */
#include "Runtime/Lighting/Projector.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/RendererShaderInputs.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/Transform/Transform.h"

#include <cstring>

namespace
{
// Stored with the node in the frame's pages: the renderers' node indices follow it.
struct ProjectorRenderData
{
    SharedMaterialData* material; // counted
    Matrix4x4f projector;
    Matrix4x4f distance;
    Matrix4x4f clip;
    Matrix4x4f culling;
    Material* materialObject;
    int32_t subShaderIndex;
    // Taken from the material when the node is added; the draw stops at this count or at the
    // sub-shader's own, whichever is smaller.
    int32_t passCount;
    int32_t rendererCount;
    const int32_t* rendererNodes;
};

Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(a, b, out);
    return out;
}

Matrix4x4f Scale(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f{x, y, z});
    return m;
}

Matrix4x4f Translate(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f{x, y, z});
    return m;
}

// The identity with its first row replaced by (0, 0, 1, 0): x takes the z value.
Matrix4x4f DepthToX()
{
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 0) = 0.0f;
    m.Get(0, 2) = 1.0f;
    return m;
}

// A subset without a material, shared data or runtime shader answers false, so the projector is
// still drawn over it.
bool IgnoresProjectors(const RenderNode& node, int32_t subset)
{
    if (node.materials == nullptr || subset < 0 || subset >= node.materialCount)
        return false;
    const auto* data = static_cast<const SharedMaterialData*>(node.materials[subset].sharedMaterialData);
    const Shader* shader = data != nullptr ? data->shader : nullptr;
    return shader != nullptr && shader->GetRuntimeShader() != nullptr && shader->GetRuntimeShader()->ignoreProjector;
}
} // namespace

ProjectorMatrices ComputeProjectorMatrices(const ProjectorState& p, const Matrix4x4f& worldToProjector)
{
    Matrix4x4f projection;
    // The orthographic size is half the height: size 10 with aspect 1.5 spans -15 to 15 across and
    // -10 to 10 up.
    if (p.orthographic)
        projection.SetOrtho(-p.orthographicSize * p.aspectRatio, p.orthographicSize * p.aspectRatio,
                            -p.orthographicSize, p.orthographicSize, p.nearClip, p.farClip);
    else
        projection.SetPerspective(p.fieldOfView, p.aspectRatio, p.nearClip, p.farClip);
    const Matrix4x4f flipZ = Scale(1.0f, 1.0f, -1.0f);
    ProjectorMatrices m;
    // Read from right to left: world to projector space, halve x and y, negate z, project, then
    // shift. The shift comes before the divide by w and so adds 0.5 * w, which turns -1..1 into
    // 0..1 after the divide: an edge at -1 becomes -0.5 + 0.5 = 0, the centre becomes 0.5.
    m.projector = Multiply(Multiply(Multiply(Multiply(Translate(0.5f, 0.5f, 0.0f), projection), flipZ),
                                    Scale(0.5f, 0.5f, 1.0f)),
                           worldToProjector);
    const float inverseFar = 1.0f / p.farClip;
    // x becomes depth / farClip, without the z flip used for the projection: with farClip 100, a
    // point 25 units ahead gives 0.25.
    m.distance = Multiply(Multiply(DepthToX(), Scale(inverseFar, inverseFar, inverseFar)), worldToProjector);
    const float inverseRange = 1.0f / (p.farClip - p.nearClip);
    // The translation acts before the scale, so x is (depth - near) / (far - near): 0 at the near
    // plane and 1 at the far plane. With 0.1 and 100, a depth of 50.05 gives 49.95 / 99.9 = 0.5.
    m.clip = Multiply(Multiply(Multiply(DepthToX(), Scale(inverseRange, inverseRange, inverseRange)),
                               Translate(-p.nearClip, -p.nearClip, -p.nearClip)),
                      worldToProjector);
    // The same projection without the 0..1 remapping, because the frustum planes are extracted
    // from the unshifted clip volume.
    m.culling = Multiply(Multiply(projection, flipZ), worldToProjector);
    return m;
}

int32_t AddProjectorRenderNode(int32_t layerValue, int32_t nextFreeNode, const ProjectorState& projector,
                               RenderNodeQueue& queue, uint32_t cameraCullingMask)
{
    if (projector.material == nullptr || projector.gameObject == nullptr ||
        (cameraCullingMask & (1u << (projector.gameObject->GetLayer() & 31))) == 0)
        return 0;
    const Transform* transform = projector.gameObject->GetTransform();
    const Matrix4x4f worldToProjector =
        transform != nullptr ? transform->GetWorldToLocalRigidMatrix() : Matrix4x4f().SetIdentity();
    const ProjectorMatrices matrices = ComputeProjectorMatrices(projector, worldToProjector);
    Plane planes[6];
    ExtractFrustumPlanes(matrices.culling, planes);

    dynamic_array<int32_t> selected(kMemTempAlloc);
    for (int32_t i = 0; i < queue.GetNodeCount(); ++i)
    {
        // The reserved slot may already be counted by the queue but is not filled yet, and the
        // projector must not select itself.
        if (i == nextFreeNode)
            continue;
        const RenderNode& node = queue.GetNode(i);
        // RenderProjectorNode calls the target's callback without a check, so nodes lacking one
        // have to be dropped here.
        if ((projector.ignoreLayers & (1u << (node.layer & 31))) != 0 || node.renderCallback == nullptr)
            continue;
        if (AABBIntersectsPlanes6(node.worldBounds, planes))
            selected.push_back(i);
    }
    if (selected.empty())
        return 0;

    // The slot is written only after a renderer was found; the early returns leave it untouched
    // for the caller to reuse.
    RenderNode& node = queue.GetNode(nextFreeNode);
    node = RenderNode{};
    node.layer = layerValue;
    node.kind = 1;
    node.renderCallback = &RenderProjectorNode;
    node.cleanupCallback = &ReleaseProjectorNode;
    RenderNodePageAllocator::Cursor cursor;
    auto* indices = static_cast<int32_t*>(queue.GetPageAllocator().Allocate(cursor, selected.size() * 4));
    // The selection lives in temporary memory that ends with this function, while the node is
    // drawn later, so the indices are copied into the queue's pages.
    std::memcpy(indices, selected.data(), selected.size() * 4);
    auto* data = static_cast<ProjectorRenderData*>(queue.GetPageAllocator().Allocate(cursor, sizeof(ProjectorRenderData)));
    // Takes the reference that ReleaseProjectorNode gives back; the clean-up callback set above is
    // what keeps the count balanced.
    data->material = projector.material->AcquireSharedMaterialData();
    data->projector = matrices.projector;
    data->distance = matrices.distance;
    data->clip = matrices.clip;
    data->culling = matrices.culling;
    data->materialObject = projector.material;
    data->subShaderIndex = 0;
    data->passCount = projector.material->GetPassCount();
    data->rendererCount = int32_t(selected.size());
    data->rendererNodes = indices;
    node.customData = data;
    return 1;
}

void RenderProjectorNode(RenderNodeQueue& queue, int32_t nodeIndex, void* passContext, int32_t /*subsetIndex*/)
{
    GfxDevice* device = FindGfxDevice();
    const auto* data = static_cast<const ProjectorRenderData*>(queue.GetNode(nodeIndex).customData);
    if (device == nullptr || data == nullptr || data->material == nullptr)
        return;
    ShaderPassContext& context = passContext != nullptr ? *static_cast<ShaderPassContext*>(passContext)
                                                        : GetDefaultPassContext();
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    const Matrix4x4f savedView = device->GetViewMatrix();
    const Shader* shader = data->material->shader;
    const Shading::Shader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    // The cast turns a negative index into a huge one, so this single comparison rejects both ends
    // of the range.
    if (runtime != nullptr && size_t(data->subShaderIndex) < runtime->subShaders.size())
    {
        const Shading::SubShader& subShader = *runtime->subShaders[size_t(data->subShaderIndex)];
        for (int32_t r = 0; r < data->rendererCount; ++r)
        {
            const int32_t rendererNode = data->rendererNodes[r];
            const RenderNode& target = queue.GetNode(rendererNode);
            // Multiplying by the target's world matrix makes these matrices take positions in that
            // renderer's object space, so they have to be set again for each renderer.
            SetBuiltinMatrix(*device, "roved_Projector", Multiply(data->projector, target.worldMatrix));
            SetBuiltinMatrix(*device, "roved_ProjectorDistance", Multiply(data->distance, target.worldMatrix));
            SetBuiltinMatrix(*device, "roved_ProjectorClip", Multiply(data->clip, target.worldMatrix));
            SetDeviceWorldMatrixAndWinding(target.worldMatrix, target.transformType);
            for (int32_t pass = 0; pass < subShader.GetValidPassCount() && pass < data->passCount; ++pass)
            {
                // The renderer's own keywords hold for this pass only.
                const ShaderKeywordSet keywords = context.keywords;
                AddRendererShaderKeywords(target, context.keywords);
                if (SharedMaterialData::ApplyPass(*data->material, context, shader, subShader.GetPass(pass)) != nullptr)
                {
                    // A node without materials is still drawn once, as subset 0.
                    const int32_t subsets = target.materialCount > 0 ? target.materialCount : 1;
                    for (int32_t subset = 0; subset < subsets; ++subset)
                        if (!IgnoresProjectors(target, subset))
                            target.renderCallback(queue, rendererNode, &context, subset);
                }
                // Restored even when the pass could not be applied; otherwise one renderer's
                // keywords would leak into the next pass or renderer.
                context.keywords = keywords;
            }
        }
    }
    // The callbacks and the loop change the device's matrices, so both are put back for whatever
    // is drawn after this node.
    device->SetViewMatrix(savedView);
    device->SetWorldMatrix(savedWorld);
}

void ReleaseProjectorNode(RenderNodeQueue& queue, int32_t nodeIndex)
{
    auto* data = static_cast<ProjectorRenderData*>(queue.GetNode(nodeIndex).customData);
    if (data != nullptr && data->material != nullptr)
    {
        data->material->Release(kMemMaterial);
        // Clearing the pointer makes a second clean-up do nothing instead of releasing the
        // reference twice, and makes a later draw return early.
        data->material = nullptr;
    }
}
