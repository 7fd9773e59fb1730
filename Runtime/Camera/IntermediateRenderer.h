#pragma once

#include "Runtime/BaseClasses/AssetUser.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class Mesh;

// ---- Intermediate renderer ---------------------------------------------------------------------
// Drawing requested for one frame without a component behind it: a fixed matrix,
// fixed bounds, one material and a layer. Culled like any renderer and deleted
// when its list is cleared.
class IntermediateRenderer : public BaseRenderer, public AssetUser
{
public:
    // The last frame's world matrix (motion vectors); the current one unless set.
    void SetPreviousWorldMatrix(const Matrix4x4f& matrix) { m_TransformInfo.previousWorldMatrix = matrix; }
    // Whether the renderer draws its motion into the camera's motion vectors.
    void SetMotionVectors(bool enabled) { SetFlagField(kRendererMotionVectors, 10, enabled ? 1u : 0u); }
    IntermediateRenderer();
    ~IntermediateRenderer() override;

    // Layers above 31 become 0; cast shadows (0-3) and receive shadows go into the
    // flag word; the renderer is visible from the start.
    void Initialize(const Matrix4x4f& worldMatrix, const AABB& localBounds, int32_t materialInstanceID,
                    int32_t layer, int32_t castShadows, bool receiveShadows);

    int32_t GetLayer() const override { return m_Layer; }
    int32_t GetMaterialCount() const override { return 1; }
    int32_t GetMaterial(int32_t) const override { return m_MaterialInstanceID; }
    void UpdateTransformInfo() override {}
    uint32_t GetLayerMask() const { return 1u << (uint32_t(m_Layer) & 31u); }
    // The mesh drawn, for the kinds that draw one.
    virtual Mesh* GetMesh() const { return nullptr; }

    // Probe anchoring on the transform of that instance ID (reflection probes then
    // used as usage 3 asks), and light-probe use.
    void SetProbeAnchor(int32_t transformInstanceID)
    {
        m_ProbeAnchor = transformInstanceID;
        SetFlagField(kRendererReflectionProbeUsageMask, kRendererReflectionProbeUsageShift, 3);
    }
    void SetUseLightProbes(bool use) { SetFlagField(kRendererLightProbeUsageMask, kRendererLightProbeUsageShift, use ? 1u : 0u); }
    // Draws with a copy of the block's properties (the block may change after). The
    // caller has hashed the block: one equal to the sheet held is not copied again.
    void SetPropertyBlock(const ShaderPropertySheet& block);

    // Frees the renderer the way it was made (its pool).
    virtual void Destroy() = 0;

    // Changes of the asset drawn do not concern a renderer that lasts one frame.
    void OnAssetChanged() override {}
    bool IsLinkedToAsset() const { return m_AssetLink.IsInList(); }

protected:
    // Membership in the user list of the asset drawn (a mesh, or the canvas).
    AssetUserList m_AssetLink{this};

private:
    int32_t m_MaterialInstanceID = 0;
    int32_t m_Layer = 0;
};

// ---- The list --------------------------------------------------------------------------------------
// Scene slots and world bounds of the intermediate renderers of the scene or of one
// camera, read by culling. The list owns its renderers.
class IntermediateRenderers
{
public:
    IntermediateRenderers() = default;
    ~IntermediateRenderers() { Clear(0); }
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    void Add(IntermediateRenderer& renderer);
    // Deletes the renderers from index first on.
    void Clear(int32_t first);

    int32_t GetCount() const { return int32_t(m_Nodes.size()); }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }

private:
    dynamic_array<SceneNode> m_Nodes{kMemRenderer};
    dynamic_array<AABB> m_Bounds{kMemRenderer};
};

// The scene-wide list: draw requests without a camera, cleared once per frame.
IntermediateRenderers& GetSceneIntermediateRenderers();
