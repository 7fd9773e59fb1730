#pragma once

// The component every drawable UI element carries. The managed UI hands it a mesh,
// materials, textures, a colour, a clip rectangle and a cull flag; it keeps them,
// marks what changed and, in its canvas's pass, copies the changes into its render
// entries (its main entry and, with a pop instruction, a second one drawn after
// its children with the pop materials).

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/UI/CanvasTypes.h"

#include <cstdint>

class Material;
class Mesh;
class SharedMeshData;
class Texture;

namespace UI
{
class Canvas;

class CanvasRenderer : public Roved::Component
{
    ROVED_DECLARE_OBJECT_CLASS(CanvasRenderer, Roved::Component, ClassID::CanvasRenderer)
    ROVED_DECLARE_TRANSFER()
public:
    enum DirtyFlags : uint16_t
    {
        kBoundsDirty = 0x001,
        kTransformDirty = 0x002,
        kLocalBoundsDirty = 0x004,
        kMaterialDirty = 0x008,
        kClipDirty = 0x010,
        kMeshDirty = 0x020,
        kColorDirty = 0x040,
        kGroupAlphaDirty = 0x080,
        kOrderDirty = 0x100,
        kCullDirty = 0x200,
        kSyncWhenInactive = 0x400,
        kRebatch = 0x800,
        kAllEntryFlags = 0x3FF,
    };

    CanvasRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~CanvasRenderer() override;

    // ---- Object and component ----
    void CleanupBeforeDelete() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void WillDestroyComponent() override;

    // ---- What the managed UI sets ----
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void EnableRectClipping(const Rectf& rect);
    void DisableRectClipping();
    void SetHasPopInstruction(bool value);
    bool GetHasPopInstruction() const { return m_HasPopInstruction; }
    int32_t GetMaterialCount() const { return int32_t(m_Materials.size()); }
    void SetMaterialCount(int32_t count);
    void SetMaterial(Material* material, int32_t index);
    int32_t GetPopMaterialCount() const { return int32_t(m_PopMaterials.size()); }
    void SetPopMaterialCount(int32_t count);
    void SetPopMaterial(Material* material, int32_t index);
    void SetTexture(Texture* texture);
    void SetAlphaTexture(Texture* texture);
    // Copies the mesh's data (a counted reference): the caller may reuse the mesh at once.
    void SetMesh(Mesh* mesh);
    void Clear();
    bool GetCull() const { return m_Cull; }
    void SetCull(bool cull);
    // The main entry's place in drawing order; -1 while not registered.
    int32_t GetAbsoluteDepth() const { return m_MainEntry.canvas != nullptr ? m_MainEntry.absoluteDepth : -1; }
    bool GetHasMoved() const
    {
        return (m_DirtyFlags & (kBoundsDirty | kTransformDirty | kLocalBoundsDirty | kSyncWhenInactive)) != 0;
    }

    // ---- The canvas side ----
    // Registers the main (pop false) or pop entry in the canvas's list.
    void AttachToCanvas(Canvas& canvas, bool pop);
    // Copies the pending changes into the entries.
    void SyncToEntries();
    Canvas* GetCanvas() const { return m_Canvas; }
    uint16_t GetDirtyFlags() const { return m_DirtyFlags; }
    const RendererHandle& GetMainEntry() const { return m_MainEntry; }
    const RendererHandle& GetPopEntry() const { return m_PopEntry; }
    RendererHandle& GetMainEntryHandle() { return m_MainEntry; }
    RendererHandle& GetPopEntryHandle() { return m_PopEntry; }
    int32_t GetCountedVertices() const { return m_CountedVertices; }
    int32_t GetCountedIndices() const { return m_CountedIndices; }
    void SetRecheckPixelSnap() { m_RecheckPixelSnap = true; }

    // ---- Messages ----
    void OnTransformChanged(uint32_t changeBits);
    void OnCanvasGroupChanged();
    void OnCanvasHierarchyChanged();

    // The canvas-group alpha this element inherits: the enabled first groups from
    // its object up to (not including) its canvas's object; an ignoring group ends it.
    float ComputeInheritedAlpha() const;

    static void InitializeClass();

private:
    friend class Canvas;
    void MarkDirty(uint16_t flags);
    void Recount();
    void SetMaterialCountOf(dynamic_array<int32_t>& materials, int32_t count);
    void SetMaterialOf(dynamic_array<int32_t>& materials, Material* material, int32_t index);
    void ApplyToEntry(RenderEntry& entry, uint16_t flags, const Matrix4x4f& matrix, float groupAlpha, bool pop);
    Canvas* FindCanvas() const;
    // Sets the order flag on the canvas and each enclosing canvas up to and
    // including the first with entries.
    static void MarkEnclosingOrderDirty(Canvas* canvas);
    void LeaveDirtyList();
    void RemoveEntries();
    // The one way m_Canvas changes: the canvas lists the renderers that name it.
    void SetCanvas(Canvas* canvas);

    // First, next to the component's game object: what a recolour and the canvas's
    // sync of it read and write, so that a canvas recolouring all its elements each
    // frame reaches one or two lines of each renderer rather than five.
public:
    // The canvas whose renderers to sync list this one; null when it is not listed.
    Canvas* m_DirtyListCanvas = nullptr;

private:
    Canvas* m_Canvas = nullptr;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    uint16_t m_DirtyFlags = 0;
    RendererHandle m_MainEntry;
    RendererHandle m_PopEntry;

    SharedMeshData* m_VertexData = nullptr; // counted
    MinMaxAABB m_LocalBounds;
    dynamic_array<SubMesh> m_SubMeshes{kMemRenderer};
    dynamic_array<int32_t> m_Materials{kMemRenderer};
    dynamic_array<int32_t> m_PopMaterials{kMemRenderer};
    int32_t m_MainTextureID = 0;
    int32_t m_AlphaTextureID = 0;
    Vector4f m_TexelSize{0.0f, 0.0f, 0.0f, 0.0f};
    bool m_AlphaOnlyTexture = false;
    bool m_Cull = false;
    bool m_ClipEnabled = false;
    Rectf m_ClipRect;
    bool m_HasPopInstruction = false;
    size_t m_IndexInCanvas = 0; // in m_Canvas's list of the renderers naming it
    int32_t m_CountedVertices = 0;
    int32_t m_CountedIndices = 0;
    bool m_RecheckPixelSnap = false;
};
} // namespace UI
