#include "Runtime/Camera/IntermediateRenderer.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Allocator/StaticObjectHolder.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// ---- Property copies ---------------------------------------------------------------------------
namespace
{
// The sheets the renderers' copies of property blocks are made in. A renderer
// lasts one frame, so a copy of its own would cost every draw a sheet and its
// buffers anew; the store keeps one reference to each sheet it made, and a sheet
// whose count is back at that one (no renderer or render node holds it any more)
// is filled again for the next draw, its buffers reused. It holds as many sheets
// as were ever in use at once.
class PropertySheetStore
{
public:
    ~PropertySheetStore()
    {
        for (ShaderPropertySheet* sheet : m_Sheets)
            sheet->Release(kMemShader);
    }

    // A sheet holding the block's properties, with one reference for the caller.
    ShaderPropertySheet* CopyOf(const ShaderPropertySheet& block)
    {
        ShaderPropertySheet* sheet = TakeUnused();
        sheet->CopyFrom(block);
        sheet->AddRef();
        return sheet;
    }

private:
    // Looks from where the last search ended: the sheets of the frames before are
    // released in the order they were taken.
    ShaderPropertySheet* TakeUnused()
    {
        const size_t count = m_Sheets.size();
        for (size_t i = 0; i < count; ++i)
        {
            const size_t index = (m_Next + i) % count;
            if (m_Sheets[index]->GetRefCount() == 1)
            {
                m_Next = index + 1;
                return m_Sheets[index];
            }
        }
        m_Sheets.push_back(NewWithLabel<ShaderPropertySheet>(kMemShader, kMemRenderer));
        m_Next = 0;
        return m_Sheets.back();
    }

    dynamic_array<ShaderPropertySheet*> m_Sheets{kMemRenderer};
    size_t m_Next = 0;
};

StaticObjectHolder<PropertySheetStore> gPropertySheets(kMemRenderer, "IntermediatePropertySheets", "Camera",
                                                        StaticObjectCreation::OnFirstAccess);
} // namespace

// ---- Intermediate renderer -----------------------------------------------------------------------

IntermediateRenderer::IntermediateRenderer() : BaseRenderer(kRendererTypeIntermediate) {}

IntermediateRenderer::~IntermediateRenderer()
{
    BecameInvisible();
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release(kMemShader);
}

void IntermediateRenderer::SetPropertyBlock(const ShaderPropertySheet& block)
{
    if (m_CustomProperties != nullptr && m_CustomProperties->GetHash() == block.GetHash())
        return;
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release(kMemShader);
    m_CustomProperties = gPropertySheets.Get()->CopyOf(block);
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
