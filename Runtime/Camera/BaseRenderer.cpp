/*
 * Turns a renderer into a RenderNode, the flat record that drawing reads instead of the renderer
 * itself. PrepareRenderNode does the full job: it copies transform, lightmap and flag values, then
 * looks up probes, then takes material references. PrepareRenderNodeInJob does the same without
 * probes, and undoes its references and answers false when a material is not ready. Both paths
 * share FillNodeFromRenderer, which has to run first because the later steps read the node's flags
 * and defaults. Probe and material access goes through function pointers that other modules
 * install, and a missing pointer leads to a default rather than an error.
 */
#include "Runtime/Camera/BaseRenderer.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Only the pointer is kept, so an installed source must stay alive for as long as nodes are
// prepared.
const RenderNodeMaterialSource* gMaterialSource = nullptr;
RenderNodeProbeVolumeLookup gProbeVolumeLookup = nullptr;
} // namespace

void SetRenderNodeProbeVolumeLookup(RenderNodeProbeVolumeLookup lookup)
{
    gProbeVolumeLookup = lookup;
}

namespace
{
// The default of null matters to FillProbes, which tests each lookup and leaves the node's
// defaults in place when none is installed.
RenderNodeReflectionProbeLookup gReflectionProbeLookup = nullptr;
RenderNodeLightProbeLookup gLightProbeLookup = nullptr;
} // namespace

void SetRenderNodeLightProbeLookup(RenderNodeLightProbeLookup lookup)
{
    gLightProbeLookup = lookup;
}

void SetRenderNodeReflectionProbeLookup(RenderNodeReflectionProbeLookup lookup)
{
    gReflectionProbeLookup = lookup;
}

void SetRenderNodeMaterialSource(const RenderNodeMaterialSource* source)
{
    gMaterialSource = source;
}

// The type is ORed in unmasked and read back through kRendererTypeMask, so a value wider than that
// mask would switch on unrelated flags.
BaseRenderer::BaseRenderer(int32_t rendererType)
    : m_RendererFlags(uint32_t(rendererType) | 0x540u) // cast and receive shadows, motion vectors
{
}

BaseRenderer::~BaseRenderer() = default;

// Both dirty flags start at 1, so the first call computes the info. The flags are cleared after
// UpdateTransformInfo, which means that a flag raised during that call is dropped with them.
void BaseRenderer::RefreshTransformInfoIfDirty()
{
    if (m_TransformDirty == 0 && m_BoundsDirty == 0)
        return;
    UpdateTransformInfo();
    m_TransformDirty = 0;
    m_BoundsDirty = 0;
}

// ---- Render node ---------------------------------------------------------------------------------

namespace
{
// Leaves the node as a plain one without custom drawing. It writes every callback field, so
// nothing a node slot held earlier can be invoked.
void ClearNodeCallbacks(RenderNode& node)
{
    node.customData = nullptr;
    node.renderCallback = nullptr;
    node.alternateRenderCallback = nullptr;
    node.batchCallback = nullptr;
    node.cleanupCallback = nullptr;
    node.kind = 0;
}

// Sets the "no probe cell" state: zero weights and -1 for both indices. FillProbes begins from it
// and overwrites it only when a cell is found.
void ClearLightProbeInterpolation(RenderNode& node)
{
    std::fill(node.lightProbeWeights, node.lightProbeWeights + 4, 0.0f);
    node.lightProbeExtra = 0.0f;
    node.lightProbeTetrahedron = -1;
    node.lightProbeIndex = -1;
}
} // namespace

// This form always fills a node, even one without materials, so it returns the entry's index in
// every case. Overrides can return -1 instead.
int32_t BaseRenderer::PrepareRenderNode(RenderNode* nodes, const RenderNodePreparationEntry& entry)
{
    RenderNode& node = FillNodeFromRenderer(nodes, entry);
    FillProbes(node);
    FillMaterials(node, entry);
    ClearNodeCallbacks(node);
    return entry.nodeIndex;
}

bool BaseRenderer::PrepareRenderNodeInJob(RenderNode* nodes, const RenderNodePreparationEntry& entry)
{
    RenderNode& node = FillNodeFromRenderer(nodes, entry);
    node.reflectionProbeLookupBox = m_TransformInfo.worldBounds;
    // With both usage fields at 0, the node asks for no reflection or light probes, which matches
    // the empty indices and weights written for it.
    node.flags &= ~(kRendererReflectionProbeUsageMask | kRendererLightProbeUsageMask);
    ClearLightProbeInterpolation(node);
    ClearNodeCallbacks(node);
    if (TryFillMaterialsInJob(node, entry))
        return true;
    // FillNodeFromRenderer took this reference for the node. TryFillMaterialsInJob has already
    // returned its material references, so after this release the failed node holds nothing and
    // the main thread can prepare it afresh.
    if (node.customProperties != nullptr)
        node.customProperties->Release(node.customProperties->GetMemoryLabel());
    node.customProperties = nullptr;
    return false;
}

// Fills everything that needs neither probes nor materials. The transform info is refreshed first
// because the matrices and bounds are copied from it. The -1 defaults for the proxy volume and the
// reflection probes must be set before FillProbes, which overwrites them only if a lookup is
// installed.
RenderNode& BaseRenderer::FillNodeFromRenderer(RenderNode* nodes, const RenderNodePreparationEntry& entry)
{
    RefreshTransformInfoIfDirty();
    RenderNode& node = nodes[entry.nodeIndex];
    node.sortingFudge = 0.0f;
    node.geometryKey = 0;
    node.lightmapIgnore = 0;
    node.canvasOrder = 0;
    node.nodeKind = 0;
    node.lightProbeProxyVolumeIndex = -1;
    node.reflectionProbeIndices[0] = -1;
    node.reflectionProbeIndices[1] = -1;

    node.worldMatrix = m_TransformInfo.worldMatrix;
    node.previousWorldMatrix = m_TransformInfo.previousWorldMatrix;
    node.worldBounds = m_TransformInfo.worldBounds;
    node.localBounds = m_TransformInfo.localBounds;
    node.transformType = m_TransformInfo.transformType;
    node.sortKey = m_SortKey;
    node.staticBatchKey = GetStaticBatchIndex();
    node.customProperties = m_CustomProperties;
    std::copy(m_LightmapScaleOffset, m_LightmapScaleOffset + 4, node.lightmapScaleOffset);
    std::copy(m_DynamicLightmapScaleOffset, m_DynamicLightmapScaleOffset + 4, node.realtimeLightmapScaleOffset);
    node.lightmapIndex = m_LightmapIndex;
    node.realtimeLightmapIndex = m_DynamicLightmapIndex;
    node.lightProbeHint = m_LightProbeHint;
    node.flags = m_RendererFlags;
    if (m_CustomProperties != nullptr)
    {
        // The node counts its own reference, so the sheet stays valid for the node even if the
        // renderer gives up its reference before drawing.
        m_CustomProperties->AddRef();
        node.propertySheetHash[0] = m_CustomProperties->GetHash();
        node.propertySheetHash[1] = m_CustomProperties->GetLayoutHash();
    }
    else
        node.propertySheetHash[0] = node.propertySheetHash[1] = 0;

    node.lodFade = entry.lodFade;
    node.layer = GetLayer();
    // Renderer types from kRendererTypeIntermediate (9) upwards have no component behind them and
    // get ID 0.
    node.rendererInstanceID = GetRendererType() < kRendererTypeIntermediate ? GetRendererInstanceID() : 0;
    node.renderer = this;
    return node;
}

// The probes are looked for from the anchor (looked up, never loaded) or the
// bounds. A renderer asking for a proxy volume that has none draws with blended
// probes (usage 1). A renderer that blends light probes keeps the cell found as
// where the next search starts.
void BaseRenderer::FillProbes(RenderNode& node)
{
    // Nodes prepared off the main thread look from their bounds: only the main
    // thread may look objects up without the registry lock.
    Object* anchor = m_ProbeAnchor != 0 && CurrentThreadIsMainThread() ? GetInstanceIDMap().Find(m_ProbeAnchor)
                                                                        : nullptr;
    // The anchor ID could name any kind of object, so the class is tested before the cast. An
    // anchor of another class counts as no anchor, and the bounds are used.
    const auto* transform =
        anchor != nullptr && anchor->IsDerivedFrom(ClassID::Transform) ? static_cast<const Transform*>(anchor) : nullptr;
    // Written before the lookup so that the box is already right when no lookup is installed.
    node.reflectionProbeLookupBox = m_TransformInfo.worldBounds;
    if (gReflectionProbeLookup != nullptr)
        gReflectionProbeLookup(transform, m_TransformInfo.worldBounds, node.reflectionProbeLookupBox,
                               node.reflectionProbeIndices);
    if (gProbeVolumeLookup != nullptr)
        node.lightProbeProxyVolumeIndex = int16_t(gProbeVolumeLookup(*this));
    // This changes only the node's copy of the flags: usage 2 becomes 1 there, while the renderer
    // keeps 2 and can find a volume on a later preparation.
    if (node.lightProbeProxyVolumeIndex == -1 && GetLightProbeUsage() == 2)
        node.flags = (node.flags & ~kRendererLightProbeUsageMask) | (1u << kRendererLightProbeUsageShift);
    ClearLightProbeInterpolation(node);

    // Read from the node rather than from GetLightProbeUsage, so that a renderer which just fell
    // back from 2 to 1 goes on to search for blended probes.
    const uint32_t usage = (node.flags & kRendererLightProbeUsageMask) >> kRendererLightProbeUsageShift;
    if ((usage != 1 && usage != 2) || gLightProbeLookup == nullptr)
        return;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : m_TransformInfo.worldBounds.m_Center;
    // The search works on a copy, so a failed one leaves the stored hint as it was.
    int32_t cell = m_LightProbeHint;
    if (!gLightProbeLookup(position, cell, node.lightProbeWeights, node.lightProbeExtra) || cell < 0)
        return;
    node.lightProbeTetrahedron = cell;
    m_LightProbeHint = cell;
}

// Takes both arrays from the job's page cursor, for example three int32_t, 12 bytes, for the
// subset indices of three materials. The entries are not initialised here: the callers write each
// one. A count below 1 gives null arrays, which the callers' loops then never touch.
void BaseRenderer::AllocateMaterialArrays(RenderNode& node, const RenderNodePreparationEntry& entry)
{
    const int32_t count = GetMaterialCount();
    node.materialCount = count;
    if (count < 1)
    {
        node.materials = nullptr;
        node.subsetIndices = nullptr;
        return;
    }
    node.materials = static_cast<RenderNodeMaterial*>(
        entry.pages->Allocate(*entry.cursor, sizeof(RenderNodeMaterial) * size_t(count)));
    node.subsetIndices = static_cast<int32_t*>(entry.pages->Allocate(*entry.cursor, sizeof(int32_t) * size_t(count)));
}

void BaseRenderer::FillMaterials(RenderNode& node, const RenderNodePreparationEntry& entry)
{
    AllocateMaterialArrays(node, entry);
    for (int32_t i = 0; i < node.materialCount; ++i)
    {
        int32_t customQueue = -1;
        ThreadSharedObject* data = nullptr;
        if (gMaterialSource != nullptr && gMaterialSource->acquireMaterialData != nullptr)
            data = gMaterialSource->acquireMaterialData(GetMaterial(i), customQueue);
        if (data == nullptr)
        {
            // The failed call had the queue by reference and may have changed it. The default
            // material must draw with -1, that is, without a custom queue.
            customQueue = -1;
            if (gMaterialSource != nullptr && gMaterialSource->acquireDefaultMaterialData != nullptr)
                data = gMaterialSource->acquireDefaultMaterialData();
        }
        // The reference taken by the acquire call passes to the node. The data can still be null
        // if no source is installed or the default has none.
        node.materials[i] = RenderNodeMaterial{data, customQueue};
        node.subsetIndices[i] = GetSubsetIndex(i);
    }
}

// A slot that needs the default material fails like a material not ready: the
// default material is the main thread's to make and build.
bool BaseRenderer::TryFillMaterialsInJob(RenderNode& node, const RenderNodePreparationEntry& entry)
{
    AllocateMaterialArrays(node, entry);
    for (int32_t i = 0; i < node.materialCount; ++i)
    {
        int32_t customQueue = -1;
        ThreadSharedObject* data = nullptr;
        // Null data counts as not ready even when the call answers true, so each entry stored
        // below has data that can be released without a test.
        const bool ready = gMaterialSource != nullptr && gMaterialSource->tryAcquireMaterialDataInJob != nullptr &&
                           gMaterialSource->tryAcquireMaterialDataInJob(GetMaterial(i), customQueue, data) &&
                           data != nullptr;
        if (!ready)
        {
            // Gives back the references of the slots already filled: if slot 2 fails, slots 0 and
            // 1 are released. Slot i itself holds none.
            for (int32_t taken = 0; taken < i; ++taken)
                node.materials[taken].sharedMaterialData->Release(kMemMaterial);
            // The page memory is not returned. The cleared count and pointers keep the released
            // entries from being read.
            node.materialCount = 0;
            node.materials = nullptr;
            node.subsetIndices = nullptr;
            return false;
        }
        node.materials[i] = RenderNodeMaterial{data, customQueue};
        node.subsetIndices[i] = GetSubsetIndex(i);
    }
    return true;
}

void BaseRenderer::InvokeVisibleCallbacks()
{
    const int32_t type = GetRendererType();
    // The list array has one entry per type below this count, so the test has to come before the
    // indexing.
    if (type >= GlobalCallbacks::kRendererTypeListCount)
        return;
    auto& list = GetGlobalCallbacks().rendererTypeVisible[type];
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (list.GetCount() == 0 || camera == nullptr)
        return;
    // Invoke takes an array of renderers, so a local pointer serves as an array of one.
    BaseRenderer* self = this;
    list.Invoke(&self, 1, *camera, camera->GetWorldToCameraMatrix());
}
