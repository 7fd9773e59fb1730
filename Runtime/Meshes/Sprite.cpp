/*
 * Builds and maintains a sprite's mesh, its texture coordinates and the rectangles for sliced
 * drawing. Initialize picks a tight or a quad mesh and marks the render data dirty; UpdateUVs
 * later turns positions into texture coordinates through uvTransform, which the mesh step filled
 * in. Code that changes the mesh calls UnshareData first, so snapshots taken with
 * AcquireSharedData stay unchanged. Sprites also keep a linked list of the users caching them,
 * which is emptied before the sprite goes away, and a texture reload marks sprites dirty again.
 */
#include "Runtime/Meshes/Sprite.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Meshes/Polygon2D.h"
#include "Runtime/Meshes/SpriteOutline.h"
#include "Runtime/Textures/SharedTextureData.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

ROVED_IMPLEMENT_OBJECT_CLASS(Sprite, "Sprite", false)

namespace sprite_detail
{
// In pixels, and required of both sides: a 31 by 200 rectangle gets a quad even when a tight mesh
// is requested.
constexpr float kTightMeshMinimumSize = 32.0f;

// Tracing a tight outline needs pixel data still held by the texture, so Initialize falls back to
// a quad without it.
bool KeepsPixels(const Texture2D* texture)
{
    return texture != nullptr && texture->GetTextureData() != nullptr && texture->GetTextureData()->HasPixels();
}
} // namespace sprite_detail

using namespace sprite_detail;

// ---- Shared render data ----

SharedSpriteRenderData::SharedSpriteRenderData(const SharedSpriteRenderData& source)
    : vertices(source.vertices.get_label()), indices(source.indices.get_label())
{
    // The base class is default-constructed rather than copied, so the copy does not inherit the
    // source's reference count.
    vertices.assign(source.vertices.begin(), source.vertices.end());
    indices.assign(source.indices.begin(), source.indices.end());
}

SpriteRenderData::SpriteRenderData() : m_Shared(NewWithLabel<SharedSpriteRenderData>(kMemSprites))
{
}

SpriteRenderData::~SpriteRenderData()
{
    if (m_Shared != nullptr)
        m_Shared->Release(kMemSprites);
}

SharedSpriteRenderData* SpriteRenderData::GetSharedData()
{
    if (m_Shared == nullptr)
        m_Shared = NewWithLabel<SharedSpriteRenderData>(kMemSprites);
    return m_Shared;
}

// The extra reference raises the count above 1, so the next UnshareData copies instead of letting
// a writer change arrays the reader is using.
SharedSpriteRenderData* SpriteRenderData::AcquireSharedData()
{
    SharedSpriteRenderData* shared = GetSharedData();
    shared->AddRef();
    return shared;
}

// May replace m_Shared, so a pointer obtained from GetSharedData before this call can be stale
// afterwards.
void SpriteRenderData::UnshareData()
{
    if (m_Shared == nullptr)
    {
        GetSharedData();
        return;
    }
    // A sole owner writes in place, without a copy.
    if (m_Shared->GetRefCount() == 1)
        return;
    SharedSpriteRenderData* copy = NewWithLabel<SharedSpriteRenderData>(kMemSprites, *m_Shared);
    m_Shared->Release(kMemSprites);
    m_Shared = copy;
}

// ---- Meshes ----

void SpriteRenderData::GenerateQuadMesh(const Rectf& rect, const Vector2f& offset, float pixelsToUnits)
{
    UnshareData();
    const float ppu = pixelsToUnits;
    // Maps a mesh position back to a texture pixel: position * ppu + rectangle centre + offset.
    // For rect (10, 20, 64, 32), no offset and ppu 100 this is (100, 42, 100, 36), and the left
    // edge at -0.32 gives -32 + 42 = 10.
    uvTransform = Vector4f{ppu, (rect.width / 2 + rect.x) + offset.x, ppu, (rect.height / 2 + rect.y) + offset.y};
    const float w = rect.width / 2, h = rect.height / 2;
    SharedSpriteRenderData& shared = *m_Shared;
    shared.vertices.resize(4);
    // Corners run top left, top right, bottom left, bottom right, and both triangles wind
    // clockwise with y up. The UVs stay empty until UpdateUVs.
    shared.vertices[0] = {Vector3f{(-w - offset.x) / ppu, (h - offset.y) / ppu, 0}, Vector2f{}};
    shared.vertices[1] = {Vector3f{(w - offset.x) / ppu, (h - offset.y) / ppu, 0}, Vector2f{}};
    shared.vertices[2] = {Vector3f{(-w - offset.x) / ppu, (-h - offset.y) / ppu, 0}, Vector2f{}};
    shared.vertices[3] = {Vector3f{(w - offset.x) / ppu, (-h - offset.y) / ppu, 0}, Vector2f{}};
    shared.indices = {0, 1, 2, 2, 1, 3};
}

SpriteOutlineResult SpriteRenderData::GenerateTightMesh(const Rectf& rect, const Vector2f& offset, uint32_t extrude,
                                                        Rectf& bounds, float pixelsToUnits, float detail)
{
    // Must precede the lines below, which take addresses inside the shared arrays; unsharing later
    // would leave them pointing into the old block.
    UnshareData();
    SpriteOutlineOutputs outputs;
    outputs.vertices = &m_Shared->vertices;
    outputs.indices = &m_Shared->indices;
    outputs.bounds = &bounds;
    outputs.uvTransform = &uvTransform;
    return GenerateSpriteOutlineAndMesh(texture.GetInstanceID(), rect, offset, 0.0f, true, extrude, pixelsToUnits,
                                        detail, outputs);
}

// ---- UVs ----

void SpriteRenderData::UpdateUVs(bool force, const Vector2f& pivot, const Rectf& rect)
{
    if (!m_Dirty && !force)
        return;
    Texture2D* source = texture;
    // Returns with the dirty flag still set, so a later call can fill the UVs once the texture is
    // there.
    if (source == nullptr)
        return;
    UnshareData();
    const float W = float(source->GetGPUWidth()), H = float(source->GetGPUHeight());
    const uint32_t rotation = GetPackingRotation();
    // A rotation value beyond transpose leaves the UVs as they are, though the dirty flag is still
    // cleared.
    if (rotation <= kSpriteRotationTranspose)
    {
        // R, L, T and B are the edges of the covered area in the pixel space uvTransform maps to.
        // A flip mirrors between them as R + L - u: with edges 10 and 74, pixel 10 becomes 74.
        const float R = textureRectOffset.x + textureRect.width + uvTransform.y - rect.width * pivot.x;
        const float L = R - textureRect.width;
        const float T = textureRectOffset.y + textureRect.height + uvTransform.w - rect.height * pivot.y;
        const float B = T - textureRect.height;
        const bool flipU = rotation == kSpriteRotationFlipHorizontal || rotation == kSpriteRotationRotate180;
        const bool flipV = rotation == kSpriteRotationFlipVertical || rotation == kSpriteRotationRotate180;
        for (SpriteVertex& v : m_Shared->vertices)
        {
            // Transposing swaps the position's axes before the scale and offset are applied.
            const float px = rotation == kSpriteRotationTranspose ? v.pos.y : v.pos.x;
            const float py = rotation == kSpriteRotationTranspose ? v.pos.x : v.pos.y;
            float u = (px * uvTransform.x + uvTransform.y) / W;
            float w = (py * uvTransform.z + uvTransform.w) / H;
            if (flipU)
                u = R / W + L / W - u;
            if (flipV)
                w = T / H + B / H - w;
            v.uv = Vector2f{u, w};
        }
    }
    m_Dirty = false;
}

// ---- Sprite ----

Sprite::Sprite(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    // The list is circular with m_Users as its head, so an empty list points at itself and linking
    // needs no null checks.
    m_Users.previous = m_Users.next = &m_Users;
}

Sprite::~Sprite()
{
    // Repeats the work of CleanupBeforeDelete; if that has already run, the list is empty and
    // nothing happens.
    DetachUsers();
}

void Sprite::DetachUsers()
{
    while (m_Users.next != &m_Users)
    {
        SpriteUserNode& node = *m_Users.next;
        // Unlinking before the callback moves the loop on, and lets the owner call RemoveUser
        // again harmlessly.
        RemoveUser(node);
        if (node.owner != nullptr)
            node.owner->ClearCachedSprite();
    }
}

void Sprite::AddUser(SpriteUserNode& node)
{
    // A node sits in one list at a time: this takes it out of another sprite's list, or out of
    // this one if it is added twice.
    RemoveUser(node);
    node.previous = &m_Users;
    node.next = m_Users.next;
    m_Users.next->previous = &node;
    m_Users.next = &node;
}

void Sprite::RemoveUser(SpriteUserNode& node)
{
    // A null next marks a node that is in no list. Linked nodes know their neighbours, so the
    // sprite itself is not needed.
    if (node.next == nullptr)
        return;
    node.previous->next = node.next;
    node.next->previous = node.previous;
    node.previous = node.next = nullptr;
}

void Sprite::CleanupBeforeDelete()
{
    DetachUsers();
    Super::CleanupBeforeDelete();
}

void Sprite::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    RefuseIndicesPastVertices();
    const Vector2f pivot{0.5f + m_Offset.x / m_RD.textureRect.width, 0.5f + m_Offset.y / m_RD.textureRect.height};
    m_RD.UpdateUVs(false, pivot, m_Rect);
}

// A stored mesh whose indices name vertices it does not have would be drawn
// from past its vertex block: such a sprite keeps no mesh.
void Sprite::RefuseIndicesPastVertices()
{
    const SharedSpriteRenderData* shared = m_RD.GetSharedData();
    const size_t vertexCount = shared->vertices.size();
    // An empty index list passes. With 4 vertices, index 4 is already bad, as is a count that does
    // not make whole triangles.
    const bool bad = shared->indices.size() % 3 != 0 ||
                     std::any_of(shared->indices.begin(), shared->indices.end(),
                                 [&](uint16_t index) { return index >= vertexCount; });
    if (!bad)
        return;
    ErrorString(Format("Sprite '%s' has indices past its %u vertices; it draws nothing", GetName(),
                       uint32_t(vertexCount)),
                GetInstanceID());
    m_RD.UnshareData();
    // Fetched again because UnshareData may have swapped the block that shared points to. The
    // vertices are kept; without indices there are no triangles.
    m_RD.GetSharedData()->indices.clear();
}

void Sprite::Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, uint32_t extrude,
                        int32_t meshType, const Vector4f& border, float pixelsToUnits, float detail)
{
    const bool tight = meshType == kSpriteMeshTight && rect.width >= kTightMeshMinimumSize &&
                       rect.height >= kTightMeshMinimumSize && KeepsPixels(texture);
    m_Rect = rect;
    // The pivot's distance from the rectangle's centre in pixels: a width of 64 with pivot 0 gives
    // -32, and pivot 0.5 gives 0.
    m_Offset = Vector2f{(rect.x + rect.width * pivot.x) - (rect.x + rect.width * 0.5f),
                        (rect.y + rect.height * pivot.y) - (rect.y + rect.height * 0.5f)};
    m_PixelsToUnits = pixelsToUnits;
    m_Extrude = extrude;
    m_Border = border;
    m_IsPolygon = false;
    m_RD.texture = PPtr<Texture2D>(texture);

    bool quad = !tight;
    if (tight)
    {
        Rectf bounds{0, 0, 0, 0};
        const SpriteOutlineResult result =
            m_RD.GenerateTightMesh(rect, m_Offset, extrude, bounds, pixelsToUnits, detail);
        // A tight mesh beyond 16-bit indices cannot be drawn: the rectangle still can.
        quad = result == SpriteOutlineResult::kTooManyVertices;
        if (result == SpriteOutlineResult::kDone)
            m_RD.textureRect = Rectf{bounds.x + rect.x, bounds.y + rect.y, bounds.width, bounds.height};
        else
            m_RD.textureRect = Rectf{rect.x, rect.y, 0, 0};
        m_RD.settingsRaw |= kSpriteMeshTypeTight;
    }
    if (quad)
    {
        m_RD.GenerateQuadMesh(rect, m_Offset, pixelsToUnits);
        m_RD.textureRect = rect;
        // The bit records the requested mesh type, not the resulting one: a tight request that
        // ended as a quad still sets it.
        if (!tight)
            m_RD.settingsRaw = (m_RD.settingsRaw & ~uint32_t(kSpriteMeshTypeTight)) |
                               (meshType == kSpriteMeshTight ? uint32_t(kSpriteMeshTypeTight) : 0u);
    }
    // Waits until both branches are done, since either can set textureRect.
    m_RD.textureRectOffset = Vector2f{m_RD.textureRect.x - rect.x, m_RD.textureRect.y - rect.y};
    m_RD.SetDirty();
}

AABB Sprite::GetBounds(const Vector2f& o, bool flipX, bool flipY) const
{
    const float w = m_Rect.width, h = m_Rect.height, ppu = m_PixelsToUnits;
    // For 64 pixels at ppu 100 with the pivot on the left edge (offset -32), x runs from -0.32 +
    // 0.32 = 0 to 0.64.
    float x0 = -0.5f * w / ppu - m_Offset.x / ppu + o.x, x1 = 0.5f * w / ppu - m_Offset.x / ppu + o.x;
    float y0 = -0.5f * h / ppu - m_Offset.y / ppu + o.y, y1 = 0.5f * h / ppu - m_Offset.y / ppu + o.y;
    // Mirrors about the origin after o was added, so o is mirrored too: 0 to 0.64 becomes -0.64 to
    // 0. The pair holds both values before either is assigned.
    if (flipX)
        std::tie(x0, x1) = std::pair(-x1, -x0);
    if (flipY)
        std::tie(y0, y1) = std::pair(-y1, -y0);
    const float minX = std::min(x0, x1), maxX = std::max(x0, x1);
    const float minY = std::min(y0, y1), maxY = std::max(y0, y1);
    // Centre and half sizes; the 0.1 in z keeps the box from being flat.
    return AABB{Vector3f{(minX + maxX) / 2, (minY + maxY) / 2, 0}, Vector3f{(maxX - minX) / 2, (maxY - minY) / 2, 0.1f}};
}

// ---- UV rectangles for sliced drawing ----
namespace sprite_detail
{
// Gives the size that pixel rectangles are divided by. On false W and H are not set, and the
// callers return the full 0 to 1 range.
bool UVSpace(const Sprite& sprite, float& W, float& H)
{
    const Texture2D* texture = sprite.GetRenderData().texture;
    if (texture == nullptr)
        return false;
    W = float(texture->HasAlternateTexture() ? texture->GetDataWidth() : texture->GetGPUWidth());
    H = float(texture->HasAlternateTexture() ? texture->GetDataHeight() : texture->GetGPUHeight());
    return true;
}
} // namespace sprite_detail

Vector4f Sprite::GetOuterUVs() const
{
    float W, H;
    if (!UVSpace(*this, W, H))
        return Vector4f{0, 0, 1, 1};
    const Rectf& tr = m_RD.textureRect;
    return Vector4f{tr.x / W, tr.y / H, (tr.x + tr.width) / W, (tr.y + tr.height) / H};
}

// Left, bottom, right and top margins between m_Rect and the smaller textureRect: a 64-wide sprite
// whose texture part starts 4 in and is 50 wide has 4 on the left and 64 - 54 = 10 on the right.
Vector4f Sprite::GetPadding() const
{
    const Rectf& tr = m_RD.textureRect;
    const Vector2f& to = m_RD.textureRectOffset;
    return Vector4f{to.x, to.y, m_Rect.width - (to.x + tr.width), m_Rect.height - (to.y + tr.height)};
}

Vector4f Sprite::GetInnerUVs() const
{
    float W, H;
    if (!UVSpace(*this, W, H))
        return Vector4f{0, 0, 1, 1};
    const Rectf& tr = m_RD.textureRect;
    const Vector2f& to = m_RD.textureRectOffset;
    const Vector4f padding = GetPadding();
    // Borders count from the edges of m_Rect, so the padding is subtracted first: a left border of
    // 12 with 4 of padding lies 8 pixels inside textureRect.
    return Vector4f{(tr.x + m_Border.x - to.x) / W, (tr.y + m_Border.y - to.y) / H,
                    (tr.x + tr.width - (m_Border.z - padding.z)) / W, (tr.y + tr.height - (m_Border.w - padding.w)) / H};
}

// ---- Outlines ----

void Sprite::GenerateOutline(float alphaTolerance, bool keepHoles, std::vector<dynamic_array<Vector2f>>& paths,
                             int32_t extrude, float detail)
{
    if (m_IsPolygon)
    {
        Vector2fPathsResize(paths, 1);
        // Holds a reference while the arrays are read. Mesh positions are already in world units,
        // so this path returns before the scaling below.
        SharedSpriteRenderData* shared = m_RD.AcquireSharedData();
        ExtractMeshOutline(shared->indices.data(), shared->indices.size(), shared->vertices.data(),
                           shared->vertices.size(), paths[0]);
        shared->Release(kMemSprites);
        return;
    }
    const uint32_t grow = extrude < 0 ? m_Extrude : uint32_t(extrude);
    SpriteOutlineOutputs outputs;
    // Asks for paths alone, so the sprite's mesh is left untouched.
    outputs.paths = &paths;
    GenerateSpriteOutlineAndMesh(m_RD.texture.GetInstanceID(), m_Rect, m_Offset, alphaTolerance, keepHoles, grow,
                                 m_PixelsToUnits, detail, outputs);
    // Paths arrive in pixels: at 100 pixels per unit, 50 becomes 0.5.
    for (dynamic_array<Vector2f>& path : paths)
        for (Vector2f& point : path)
            point = Vector2f{point.x / m_PixelsToUnits, point.y / m_PixelsToUnits};
}

namespace
{
void TexturesReloaded(bool, bool)
{
    Sprite::MarkAllRenderDataDirty();
}
} // namespace

void Sprite::InitializeClass()
{
    GetGlobalCallbacks().texturesReloaded.Register(&TexturesReloaded);
}

void Sprite::CleanupClass()
{
    // Has to name the same function that InitializeClass registered.
    GetGlobalCallbacks().texturesReloaded.Unregister(&TexturesReloaded);
}

void Sprite::MarkAllRenderDataDirty()
{
    dynamic_array<Object*> sprites(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID::Sprite, sprites, false);
    // Sets flags only; the new UVs are computed at each sprite's next UpdateUVs, which divides by
    // the texture's current GPU size.
    for (Object* object : sprites)
        static_cast<Sprite*>(object)->m_RD.SetDirty();
}
