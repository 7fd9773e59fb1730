/*
 * Keeps one UI element's drawing state and passes it to a canvas in two stages. Setters store a
 * value and call MarkDirty, which gathers flags and lists the renderer with the CanvasManager;
 * SyncToEntries later uses up those flags, and ApplyToEntry copies the matching parts into the
 * main and pop entries. Changes of parent or order flag the canvases for an order rebuild instead,
 * and AttachToCanvas then marks the entry state afresh. m_Canvas, m_DirtyListCanvas and the two
 * entry handles are separate links that can name different canvases for a while, so teardown
 * undoes each one.
 */
#include "Runtime/UI/CanvasRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"

#include <algorithm>
#include <cmath>

ROVED_IMPLEMENT_OBJECT_CLASS(UI::CanvasRenderer, "CanvasRenderer", false)

namespace UI
{
// The component base is all it stores.
template <class TransferFunction> void CanvasRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

ROVED_IMPLEMENT_TRANSFER(CanvasRenderer)

namespace
{
constexpr const char kMaterialIndexError[] = "Failed setting material. Index is out of bounds.";

// A submesh counts as used only if a material slot exists for it: 3 submeshes with 1 material give
// 1, and with no materials 0.
int32_t UsedSubMeshCount(size_t subMeshes, size_t materials)
{
    return int32_t(std::min({subMeshes, materials, size_t(kMaxSubMeshesPerEntry)}));
}
} // namespace

CanvasRenderer::CanvasRenderer(MemoryLabel label, ObjectCreationMode mode) : Roved::Component(label, mode) {}

CanvasRenderer::~CanvasRenderer()
{
    // Clear() already drops this reference during CleanupBeforeDelete; this covers data still held
    // at destruction.
    if (m_VertexData != nullptr)
        m_VertexData->Release(kMemVertexData);
}

// ---- Object and component ------------------------------------------------------------------------

void CanvasRenderer::CleanupBeforeDelete()
{
    // The waits come before any teardown, since the steps below detach the entries and release the
    // mesh data.
    if (m_MainEntry.canvas != nullptr)
        m_MainEntry.canvas->WaitForGeometry();
    if (m_PopEntry.canvas != nullptr)
        m_PopEntry.canvas->WaitForGeometry();
    RemoveEntries();
    Clear();
    // Must follow Clear(), whose MarkDirty calls can put this renderer back on the pending list;
    // leaving earlier could keep a pointer to a deleted object there.
    LeaveDirtyList();
    SetCanvas(nullptr);
    Super::CleanupBeforeDelete();
}

void CanvasRenderer::RemoveEntries()
{
    if (m_MainEntry.canvas != nullptr)
        m_MainEntry.canvas->DetachRendererHandle(m_MainEntry);
    if (m_PopEntry.canvas != nullptr)
        m_PopEntry.canvas->DetachRendererHandle(m_PopEntry);
}

void CanvasRenderer::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    GameObject* gameObject = GetGameObjectPtr();
    // A renderer that already has a main entry is left alone here, so a repeated awake does not
    // look up its canvas again.
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || (awakeMode & 0x1) != 0 ||
        m_MainEntry.canvas != nullptr)
        return;
    SetCanvas(FindCanvas());
    MarkEnclosingOrderDirty(m_Canvas);
}

void CanvasRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_MainEntry.canvas != nullptr)
        m_MainEntry.canvas->SetFlags(kCanvasRebuildOrder);
}

void CanvasRenderer::WillDestroyComponent()
{
    LeaveDirtyList();
    Super::WillDestroyComponent();
}

Canvas* CanvasRenderer::FindCanvas() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? FindEnabledCanvasAbove(*gameObject) : nullptr;
}

void CanvasRenderer::MarkEnclosingOrderDirty(Canvas* canvas)
{
    // The flag is set before the test, so the stopping canvas gets it too: an empty canvas inside
    // one with 5 entries flags both and leaves the canvases further out untouched.
    for (; canvas != nullptr; canvas = canvas->GetParentCanvas())
    {
        canvas->SetFlags(kCanvasRebuildOrder);
        if (!canvas->GetRenderEntries().empty())
            break;
    }
}

// Removal goes by the canvas recorded at listing, not by m_Canvas, as the two can differ. The
// pending flags stay set, so nothing is lost if the renderer is listed again.
void CanvasRenderer::LeaveDirtyList()
{
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->RemoveDirtyRenderer(m_DirtyListCanvas, *this);
    m_DirtyListCanvas = nullptr;
}

// Flags add up until SyncToEntries clears them, so several changes before a sync cost one copy.
// m_Canvas is handed over as it is, null included.
void CanvasRenderer::MarkDirty(uint16_t flags)
{
    m_DirtyFlags |= flags;
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->AddDirtyRenderer(m_Canvas, *this);
}

// ---- What the managed UI sets ---------------------------------------------------------------------

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    if (!(color == m_Color))
        m_Color = color;
    // Marks even when the colour is equal, unlike the setters that return early.
    MarkDirty(kColorDirty | kRebatch);
}

void CanvasRenderer::EnableRectClipping(const Rectf& rect)
{
    // The rectangle survives DisableRectClipping, so comparing it alone is not enough: enabling
    // again with the same rectangle must still mark the change.
    if (m_ClipEnabled && rect == m_ClipRect)
        return;
    m_ClipRect = rect;
    m_ClipEnabled = true;
    MarkDirty(kClipDirty | kRebatch);
}

void CanvasRenderer::DisableRectClipping()
{
    if (!m_ClipEnabled)
        return;
    m_ClipEnabled = false;
    MarkDirty(kClipDirty | kRebatch);
}

void CanvasRenderer::SetHasPopInstruction(bool value)
{
    if (value == m_HasPopInstruction)
        return;
    m_HasPopInstruction = value;
    // The number of entries changes here, not just their content, so the canvas's order is flagged
    // instead of this renderer being marked dirty.
    if (m_Canvas != nullptr)
        m_Canvas->SetFlags(kCanvasRebuildOrder);
}

void CanvasRenderer::SetMaterialCountOf(dynamic_array<int32_t>& materials, int32_t count)
{
    // Has to come before the cast to size_t, which would turn -1 into a huge count.
    ROVED_CHECK_VOID(count >= 0, "A canvas renderer's material count cannot be negative (%d).", count);
    if (size_t(count) == materials.size())
        return;
    // New slots hold 0, the same value SetMaterialOf stores for a null material.
    materials.resize(size_t(count), 0);
    MarkDirty(kMaterialDirty | kRebatch);
}

// Stores the material's instance ID rather than a pointer. The slot must already exist: with a
// count of 2, index 2 is rejected, so the count is set first.
void CanvasRenderer::SetMaterialOf(dynamic_array<int32_t>& materials, Material* material, int32_t index)
{
    ROVED_CHECK_OBJECT_VOID(index >= 0 && size_t(index) < materials.size(), GetInstanceID(), "%s", kMaterialIndexError);
    const int32_t instanceID = material != nullptr ? material->GetInstanceID() : 0;
    if (materials[size_t(index)] == instanceID)
        return;
    materials[size_t(index)] = instanceID;
    MarkDirty(kMaterialDirty | kRebatch);
}

void CanvasRenderer::SetMaterialCount(int32_t count)
{
    SetMaterialCountOf(m_Materials, count);
}

void CanvasRenderer::SetMaterial(Material* material, int32_t index)
{
    SetMaterialOf(m_Materials, material, index);
}

void CanvasRenderer::SetPopMaterialCount(int32_t count)
{
    SetMaterialCountOf(m_PopMaterials, count);
}

void CanvasRenderer::SetPopMaterial(Material* material, int32_t index)
{
    SetMaterialOf(m_PopMaterials, material, index);
}

// A null texture resets the ID, the texel size and the alpha-only state to zero or false.
void CanvasRenderer::SetTexture(Texture* texture)
{
    int32_t textureID = 0;
    Vector4f texelSize{0.0f, 0.0f, 0.0f, 0.0f};
    bool alphaOnly = false;
    if (texture != nullptr)
    {
        textureID = int32_t(texture->GetTextureID().id);
        texelSize = Vector4f{texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetDataWidth()),
                             float(texture->GetDataHeight())};
        // The class test guards the cast: other texture classes never reach GetTextureFormat and
        // count as not alpha-only.
        alphaOnly = texture->GetClassIDFromFlags() == ClassID::Texture2D &&
                    static_cast<Texture2D*>(texture)->GetTextureFormat() == kTexFormatAlpha8;
    }
    const bool changed = textureID != m_MainTextureID || alphaOnly != m_AlphaOnlyTexture;
    m_MainTextureID = textureID;
    m_TexelSize = texelSize;
    m_AlphaOnlyTexture = alphaOnly;
    if (changed)
        MarkDirty(kMaterialDirty | kRebatch);
}

void CanvasRenderer::SetAlphaTexture(Texture* texture)
{
    const int32_t textureID = texture != nullptr ? int32_t(texture->GetTextureID().id) : 0;
    if (textureID == m_AlphaTextureID)
        return;
    m_AlphaTextureID = textureID;
    MarkDirty(kMaterialDirty | kRebatch);
}

// There is no early return for the same mesh, because a reused mesh may carry new contents behind
// the same pointer.
void CanvasRenderer::SetMesh(Mesh* mesh)
{
    if (m_VertexData != nullptr)
        m_VertexData->Release(kMemVertexData);
    m_VertexData = nullptr;
    m_SubMeshes.clear();
    m_LocalBounds = MinMaxAABB();
    if (mesh != nullptr)
    {
        // This reference belongs to the renderer; the next SetMesh or the destructor releases it.
        // Entries take their own in ApplyToEntry.
        m_VertexData = mesh->AcquireSharedMeshData();
        const AABB& bounds = mesh->GetLocalAABB();
        m_LocalBounds.m_Min = bounds.GetMin();
        m_LocalBounds.m_Max = bounds.GetMax();
        const uint32_t count = mesh->GetSubMeshCount();
        if (count > uint32_t(kMaxSubMeshesPerEntry))
            WarningString(Format("Mesh '%s' has more than the %d submeshes. Extra submeshes will be ignored.",
                                 mesh->GetName(), kMaxSubMeshesPerEntry),
                          mesh->GetInstanceID());
        // Submeshes past the limit are stored as well; Recount and ApplyToEntry do the cutting
        // off.
        for (uint32_t i = 0; i < count; ++i)
            m_SubMeshes.push_back(mesh->GetSubMesh(i));
    }
    MarkDirty(kBoundsDirty | kLocalBoundsDirty | kMeshDirty | kRebatch);
}

// Goes through the setters, so the entries lose the old state at the next sync. The clip
// rectangle, cull flag and pop materials keep their values.
void CanvasRenderer::Clear()
{
    SetMesh(nullptr);
    const ColorRGBAf white{1.0f, 1.0f, 1.0f, 1.0f};
    if (!(m_Color == white))
        m_Color = white;
    SetMaterialCount(0);
    SetTexture(nullptr);
    SetAlphaTexture(nullptr);
    // kSyncWhenInactive lets the emptied state reach the entries even if the object is inactive by
    // then.
    MarkDirty(kBoundsDirty | kLocalBoundsDirty | kMaterialDirty | kMeshDirty | kColorDirty | kSyncWhenInactive |
              kRebatch);
}

void CanvasRenderer::SetCull(bool cull)
{
    if (cull == m_Cull)
        return;
    m_Cull = cull;
    MarkDirty(kCullDirty | kRebatch);
}

// ---- The canvas side --------------------------------------------------------------------------------

void CanvasRenderer::AttachToCanvas(Canvas& canvas, bool pop)
{
    // Comes before MarkDirty, which lists the renderer under m_Canvas.
    SetCanvas(&canvas);
    canvas.AttachRendererHandle(pop ? m_PopEntry : m_MainEntry);
    // With the old counts forgotten, the next Recount adds the full amount. This relies on the
    // canvas's totals no longer holding this renderer's share.
    m_CountedVertices = 0;
    m_CountedIndices = 0;
    // kAllEntryFlags covers the ten flags up to kCullDirty but not kSyncWhenInactive, so an
    // inactive element's new entry waits until the object is active.
    MarkDirty(kAllEntryFlags | kRebatch);
}

void CanvasRenderer::Recount()
{
    if (m_Canvas == nullptr)
        return;
    int32_t vertices = 0;
    int32_t indices = 0;
    // A culled renderer counts as zero, so the difference below takes its earlier share out of the
    // totals.
    if (!m_Cull)
    {
        const size_t used = std::min(m_SubMeshes.size(), size_t(kMaxSubMeshesPerEntry));
        for (size_t i = 0; i < used; ++i)
        {
            vertices += int32_t(m_SubMeshes[i].vertexCount);
            indices += int32_t(m_SubMeshes[i].indexCount);
        }
        // The pop entry draws the same mesh again: 100 vertices and 150 indices count as 200 and
        // 300.
        if (m_HasPopInstruction)
        {
            vertices *= 2;
            indices *= 2;
        }
    }
    // Passes on only the difference: going from 100 counted vertices to 200 adds 100, and culling
    // afterwards adds -200.
    m_Canvas->AddToTotals(vertices - m_CountedVertices, indices - m_CountedIndices);
    m_CountedVertices = vertices;
    m_CountedIndices = indices;
}

float CanvasRenderer::ComputeInheritedAlpha() const
{
    // The walk ends at the canvas's own object; without a canvas there is no stopping point.
    const GameObject* stopAt = m_Canvas != nullptr ? m_Canvas->GetGameObjectPtr() : nullptr;
    bool ignoredParents = false;
    return ComputeCanvasGroupAlpha(GetGameObjectPtr(), stopAt, ignoredParents);
}

void CanvasRenderer::ApplyToEntry(RenderEntry& entry, uint16_t flags, const Matrix4x4f& matrix, float groupAlpha,
                                  bool pop)
{
    const RendererHandle& handle = pop ? m_PopEntry : m_MainEntry;
    const dynamic_array<int32_t>& materials = pop ? m_PopMaterials : m_Materials;
    // The steps below run in a fixed order: the matrix and local bounds must be in the entry
    // before the canvas bounds are derived from them.
    if (flags & kOrderDirty)
        entry.ownIndex = handle.entryIndex;
    if (flags & kTransformDirty)
        CopyMatrix4x4(matrix.m_Data, entry.matrix.m_Data);
    if (flags & kCullDirty)
        entry.cull = m_Cull ? 1 : 0;
    if (flags & kMeshDirty)
    {
        // The entry may already hold this same data; the renderer's own reference keeps it alive
        // between this release and the AddRef.
        entry.ReleaseVertexData();
        entry.vertexData = m_VertexData;
        if (m_VertexData != nullptr)
            m_VertexData->AddRef();
        const size_t copied = std::min(m_SubMeshes.size(), size_t(kMaxSubMeshesPerEntry));
        std::copy_n(m_SubMeshes.begin(), copied, entry.subMeshes);
        std::fill(entry.subMeshes + copied, entry.subMeshes + kMaxSubMeshesPerEntry, SubMesh());
        entry.usedSubMeshCount = uint32_t(UsedSubMeshCount(m_SubMeshes.size(), materials.size()));
    }
    if (flags & kLocalBoundsDirty)
        entry.localBounds = m_LocalBounds;
    if (flags & kBoundsDirty)
    {
        // Reads the entry's own copies, so a move with unchanged local bounds still combines the
        // new matrix with the bounds stored earlier.
        entry.canvasBounds = TransformMinMaxAABB(entry.localBounds, entry.matrix);
        entry.overlap = MakeOverlapVectors(entry.canvasBounds);
        entry.flat = IsFlat(entry.canvasBounds) ? 1 : 0;
    }
    if (flags & kClipDirty)
    {
        entry.clipEnabled = m_ClipEnabled ? 1 : 0;
        entry.clipRect = m_ClipRect;
    }
    if (flags & kColorDirty)
        entry.color = m_Color;
    if (flags & kGroupAlphaDirty)
        entry.groupAlpha = groupAlpha;
    if (flags & kMaterialDirty)
    {
        const size_t copied = std::min(materials.size(), size_t(kMaxSubMeshesPerEntry));
        std::copy_n(materials.begin(), copied, entry.materials);
        // Clears the slots past the copied ones, so a shrunken material list leaves no old IDs
        // behind.
        std::fill(entry.materials + copied, entry.materials + kMaxSubMeshesPerEntry, 0);
        // The count depends on both lists, so the mesh step and this one each work it out; either
        // can change alone.
        entry.usedSubMeshCount = uint32_t(UsedSubMeshCount(m_SubMeshes.size(), materials.size()));
        entry.mainTexture = m_MainTextureID;
        entry.alphaTexture = m_AlphaTextureID;
        entry.texelSize = m_TexelSize;
        entry.alphaOnly = m_AlphaOnlyTexture ? 1 : 0;
    }
}

void CanvasRenderer::SyncToEntries()
{
    // Returning here or just below leaves the flags set, so the changes wait for a later sync.
    if (m_MainEntry.canvas == nullptr || m_DirtyFlags == 0)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    if ((gameObject == nullptr || !gameObject->IsActiveInHierarchy()) && (m_DirtyFlags & kSyncWhenInactive) == 0)
        return;
    const uint16_t flags = m_DirtyFlags;
    if (flags & (kCullDirty | kMeshDirty))
        Recount();
    // Filled only under kTransformDirty, the same flag under which ApplyToEntry reads it.
    Matrix4x4f matrix;
    if (flags & kTransformDirty)
    {
        Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
        const Matrix4x4f localToWorld =
            transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f().SetIdentity();
        // Takes the element's local space through world space into the root's space, in which the
        // canvas bounds are computed.
        MultiplyMatrices4x4(m_MainEntry.canvas->GetRootWorldToLocal(), localToWorld, matrix);
    }
    const float groupAlpha = (flags & kGroupAlphaDirty) != 0 ? ComputeInheritedAlpha() : 1.0f;
    for (RendererHandle* handle : {&m_MainEntry, &m_PopEntry})
    {
        // A handle that is detached, or whose index no longer fits the list, is skipped; the other
        // one is still written.
        if (handle->canvas == nullptr || handle->entryIndex < 0 ||
            size_t(handle->entryIndex) >= handle->canvas->GetRenderEntries().size())
            continue;
        ApplyToEntry(handle->canvas->GetRenderEntries()[size_t(handle->entryIndex)], flags, matrix, groupAlpha,
                     handle == &m_PopEntry);
    }
    // Moves without kRebatch (the canvas rebuilds anyway) leave the batches alone.
    const uint16_t alwaysRebatch = kLocalBoundsDirty | kMaterialDirty | kMeshDirty | kColorDirty | kGroupAlphaDirty |
                                   kOrderDirty | kCullDirty | kSyncWhenInactive;
    // Bounds, transform and clip flags alone (0x013) do not rebuild batches; the same flags with
    // kRebatch (0x813) do.
    if ((flags & alwaysRebatch) != 0 || (flags & kRebatch) != 0)
        m_MainEntry.canvas->SetFlags(kCanvasRebuildBatches);
    m_DirtyFlags = 0;
}

// ---- Messages ---------------------------------------------------------------------------------------

void CanvasRenderer::OnTransformChanged(uint32_t changeBits)
{
    // The request is used up by the next transform message, whatever that message holds.
    if (m_RecheckPixelSnap)
    {
        m_RecheckPixelSnap = false;
        const bool snapped =
            m_Canvas != nullptr && m_Canvas->GetRenderMode() != Canvas::kWorld && m_Canvas->GetPixelPerfect();
        if ((changeBits & TransformChangeFlags::Inherited) != 0 && !snapped)
        {
            // Leaves out kRebatch, so this inherited move updates the entries without itself
            // asking for new batches.
            MarkDirty(kBoundsDirty | kTransformDirty | kClipDirty);
            return;
        }
    }
    // Set once the order is being handled; the move flags at the end are then skipped, as
    // AttachToCanvas marks every entry flag.
    bool structural = false;
    if ((changeBits & TransformChangeFlags::Parent) != 0)
    {
        Canvas* found = FindCanvas();
        Canvas* oldEntryCanvas = m_MainEntry.canvas;
        structural = found != nullptr || oldEntryCanvas != nullptr;
        if (found != m_Canvas)
        {
            // Leaves the old canvas's pending list before m_Canvas changes.
            LeaveDirtyList();
            SetCanvas(found);
        }
        // Flagged even when the canvas stays the same, since a new parent beneath it can change
        // the drawing order.
        MarkEnclosingOrderDirty(found);
        // The canvas that still holds the old entry needs a rebuild too, or it would keep an
        // element that has moved elsewhere.
        if (oldEntryCanvas != nullptr && oldEntryCanvas != found)
            MarkEnclosingOrderDirty(oldEntryCanvas);
    }
    if ((changeBits & TransformChangeFlags::SiblingOrder) != 0 && m_MainEntry.canvas != nullptr)
    {
        m_MainEntry.canvas->SetFlags(kCanvasRebuildOrder);
        structural = true;
    }
    // Under a pixel-perfect canvas outside world mode, a plain move is also announced to the
    // object as a change of dimensions.
    if ((changeBits & TransformChangeFlags::TRS) != 0 && m_Canvas != nullptr &&
        m_Canvas->GetRenderMode() != Canvas::kWorld && m_Canvas->GetPixelPerfect())
        if (GameObject* gameObject = GetGameObjectPtr())
        {
            MessageData data;
            gameObject->SendMessage(kOnRectTransformDimensionsChange, data);
        }
    if (!structural)
        MarkDirty(kBoundsDirty | kTransformDirty | kClipDirty | kRebatch);
}

void CanvasRenderer::OnCanvasGroupChanged()
{
    // The alpha itself is worked out in SyncToEntries, so several group changes before a sync cost
    // one walk up the parents.
    MarkDirty(kGroupAlphaDirty | kRebatch);
}

void CanvasRenderer::OnCanvasHierarchyChanged()
{
    // Has to run while m_Canvas is still known. The entry handles are not touched here, so the
    // main entry can outlast the link to the canvas.
    MarkEnclosingOrderDirty(m_Canvas);
    LeaveDirtyList();
    SetCanvas(nullptr);
}

void CanvasRenderer::SetCanvas(Canvas* canvas)
{
    if (canvas == m_Canvas)
        return;
    // Leaves the old canvas's list before joining the new one: m_IndexInCanvas holds a single
    // position, so the renderer can be in one such list at a time.
    if (m_Canvas != nullptr)
        m_Canvas->RemoveNamingRenderer(*this);
    m_Canvas = canvas;
    if (canvas != nullptr)
        canvas->AddNamingRenderer(*this);
}

namespace
{
void HandleRendererTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    // The cast relies on InitializeClass registering this handler for the CanvasRenderer class;
    // the message value carries the change bits.
    static_cast<CanvasRenderer*>(receiver)->OnTransformChanged(uint32_t(data.value));
}

void HandleRendererCanvasGroupChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasGroupChanged();
}

void HandleRendererHierarchyChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasHierarchyChanged();
}
} // namespace

void CanvasRenderer::InitializeClass()
{
    // Registered with an integer payload, the change bits; the other two messages carry none.
    AddClassMessageHandler(ClassID::CanvasRenderer, kOnTransformChanged, &HandleRendererTransformChanged,
                           MessageData::kInt);
    AddClassMessageHandler(ClassID::CanvasRenderer, kOnCanvasGroupChanged, &HandleRendererCanvasGroupChanged, 0);
    AddClassMessageHandler(ClassID::CanvasRenderer, kOnCanvasHierarchyChanged, &HandleRendererHierarchyChanged, 0);
}
} // namespace UI
