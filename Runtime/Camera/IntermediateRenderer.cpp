#include "Runtime/Camera/IntermediateRenderer.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

IntermediateRenderer::IntermediateRenderer() : BaseRenderer(kRendererTypeIntermediate) {}

IntermediateRenderer::~IntermediateRenderer()
{
    BecameInvisible();
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release(kMemShader);
}

void IntermediateRenderer::SetPropertyBlock(const ShaderPropertySheet& block)
{
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release(kMemShader);
    m_CustomProperties = NewWithLabel<ShaderPropertySheet>(kMemShader, kMemRenderer, block);
    m_CustomProperties->ComputeHash();
}

void IntermediateRenderer::Initialize(const Matrix4x4f& worldMatrix, const AABB& localBounds,
                                      int32_t materialInstanceID, int32_t layer, int32_t castShadows,
                                      bool receiveShadows)
{
    m_MaterialInstanceID = materialInstanceID;
    m_Layer = layer >= 0 && layer <= 31 ? layer : 0;
    m_RendererFlags &= ~(0x1Fu << 6);
    m_RendererFlags |= (uint32_t(castShadows) & 3u) << kRendererCastShadowsShift;
    if (receiveShadows)
        m_RendererFlags |= kRendererReceiveShadows;
    m_TransformInfo.worldMatrix = worldMatrix;
    m_TransformInfo.previousWorldMatrix = worldMatrix;
    m_TransformInfo.transformType = uint32_t(ClassifyMatrixScale(worldMatrix, 1e-5f));
    m_TransformInfo.localBounds = localBounds;
    m_TransformInfo.worldBounds = TransformAABBByMatrix(localBounds, worldMatrix);
    BecameVisible();
    m_TransformDirty = 0;
    m_BoundsDirty = 0;
}

void IntermediateRenderers::Add(IntermediateRenderer& renderer)
{
    renderer.RefreshTransformInfoIfDirty();
    SceneNode node;
    node.renderer = &renderer;
    node.layer = renderer.GetLayer();
    m_Nodes.push_back(node);
    m_Bounds.push_back(renderer.GetWorldBounds());
}

void IntermediateRenderers::Clear(int32_t first)
{
    if (first < 0 || first >= GetCount())
        return;
    for (size_t i = size_t(first); i < m_Nodes.size(); ++i)
        static_cast<IntermediateRenderer*>(m_Nodes[i].renderer)->Destroy();
    m_Nodes.resize_uninitialized(size_t(first));
    m_Bounds.resize_uninitialized(size_t(first));
}

IntermediateRenderers& GetSceneIntermediateRenderers()
{
    static IntermediateRenderers list;
    return list;
}
