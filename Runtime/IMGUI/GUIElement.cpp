/*
 * Draws and hit-tests the GUI elements that a camera with a GUI layer sees, and implements the
 * textured element. Elements queue their coming and going by instance ID, and the queue is merged
 * into the registry's set when a layer starts to draw. The camera code reaches the layer through a
 * hook set in InitializeClass; the layer sorts the elements by local z, filters them by the
 * camera's culling mask and lets each draw itself. GUITexture keeps a property sheet for its
 * texture and rebuilds it at draw time when the texture's size or mip limit has changed.
 */
#include "Runtime/IMGUI/GUIElement.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/IMGUIUtils.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Containers/MemoryPoolAllocator.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

ROVED_IMPLEMENT_OBJECT_CLASS(GUIElement, "GUIElement", true)
ROVED_IMPLEMENT_OBJECT_CLASS(GUILayer, "GUILayer", false)
ROVED_IMPLEMENT_OBJECT_CLASS(GUITexture, "GUITexture", false)

// ---- Registry ----

namespace
{
// Listed elements by instance ID, and the adds and removes queued since the last
// layer draw: the set changes only at the start of a draw, never while one walks it.
// The set is the main thread's alone. Changes are queued from more threads: an
// element destroyed by the batch-delete thread queues its remove from there while
// the main thread deactivates others (at quit, both at once), so the queue, and
// the registry's coming and going, are under gRegistryMutex.
struct GUIElementRegistry
{
    // Its nodes come and go as elements do: they are blocks of the node pool.
    std::set<int32_t, std::less<int32_t>, MemoryPoolAllocator<int32_t>> elements;
    // True adds the ID and false removes it; the order of queuing is kept.
    std::vector<std::pair<bool, int32_t>> pending;
};
std::mutex gRegistryMutex;
std::unique_ptr<GUIElementRegistry> gRegistry;

// Creates the registry on first use, also when called again after CleanupClass. The lock covers
// only the lookup: the returned set is used without it and so only on the main thread, while the
// pending list must be reached through QueueChange and TakePendingChanges.
GUIElementRegistry& Registry()
{
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    if (gRegistry == nullptr)
        gRegistry = std::make_unique<GUIElementRegistry>();
    return *gRegistry;
}

// An element that goes after the registry did (class clean-up at quit) has
// nothing to leave.
void QueueChange(bool add, int32_t instanceID)
{
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    if (gRegistry != nullptr)
        gRegistry->pending.emplace_back(add, instanceID);
}

// The queued changes, taken out of the queue under the lock.
std::vector<std::pair<bool, int32_t>> TakePendingChanges()
{
    // Swapping keeps the lock short and leaves an empty queue behind; what other threads queue
    // afterwards waits for the next call.
    std::vector<std::pair<bool, int32_t>> changes;
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    if (gRegistry != nullptr)
        changes.swap(gRegistry->pending);
    return changes;
}

Transform* TransformOf(const Roved::Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetTransform() : nullptr;
}

float LocalZ(const GUIElement& element)
{
    Transform* transform = TransformOf(element);
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

// An element without a game object gets 0, which matches no culling mask, so it is neither drawn
// nor hit. Layer 5 gives 32; the shift needs a layer from 0 to 31.
uint32_t LayerBit(const GUIElement& element)
{
    GameObject* gameObject = element.GetGameObjectPtr();
    return gameObject != nullptr ? 1u << gameObject->GetLayer() : 0u;
}

Camera* CameraOf(const Roved::Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr
               ? static_cast<Camera*>(gameObject->QueryComponentExactClassID(ClassID::Camera))
               : nullptr;
}
} // namespace

// Replays the changes in order, so the last one for an ID decides: add then remove leaves it out,
// remove then add leaves it in. Repeats do no harm, since the set ignores a second insert and
// erasing an absent ID does nothing.
void ApplyGUIElementChanges()
{
    GUIElementRegistry& registry = Registry();
    for (const auto& [add, id] : TakePendingChanges())
    {
        if (add)
            registry.elements.insert(id);
        else
            registry.elements.erase(id);
    }
}

// Counts merged elements only; adds and removes still in the queue are not reflected.
size_t GetGUIElementCount()
{
    return Registry().elements.size();
}

// ---- GUIElement ----

GUIElement::GUIElement(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

GUIElement::~GUIElement()
{
    // Covers an element destroyed without RemoveFromManagers, and is a harmless repeat otherwise.
    // Registry() is not called first, so a late destructor does not bring the registry back after
    // class clean-up.
    QueueChange(false, GetInstanceID());
}

void GUIElement::AddToManagers()
{
    // Makes sure the registry exists, because QueueChange silently drops a change when there is
    // none.
    Registry();
    QueueChange(true, GetInstanceID());
}

void GUIElement::RemoveFromManagers()
{
    Registry();
    QueueChange(false, GetInstanceID());
}

// ---- GUILayer ----

GUILayer::GUILayer(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

GUILayer::~GUILayer() = default;

void GUILayer::RenderGUILayer()
{
    // Merged before the early returns below, so the queue is emptied even if this layer ends up
    // drawing nothing.
    ApplyGUIElementChanges();
    GUIElementRegistry& registry = Registry();
    if (registry.elements.empty())
        return;
    // The frame's draw order: a temporary array.
    dynamic_array<GUIElement*> sorted(kMemTempAlloc);
    sorted.reserve(registry.elements.size());
    // An ID whose object can no longer be found yields null and is skipped.
    for (const int32_t id : registry.elements)
        if (GUIElement* element = PPtr<GUIElement>(id).Get())
            sorted.push_back(element);
    // Ascending z, so elements with a higher z are drawn later and cover the others. The sort is
    // not stable: elements of equal z have no guaranteed order.
    std::sort(sorted.begin(), sorted.end(),
              [](const GUIElement* a, const GUIElement* b) { return LocalZ(*a) < LocalZ(*b); });
    Camera* camera = CameraOf(*this);
    GfxDevice* device = FindGfxDevice();
    if (camera == nullptr || device == nullptr)
        return;
    const uint32_t mask = camera->GetCullingMask();
    const Rectf cameraRect = camera->GetPixelRect();
    // Elements draw with sRGB writing off, and the device's earlier setting is put back after the
    // loop.
    const bool sRGB = device->GetSRGBWrite();
    device->SetSRGBWrite(false);
    for (GUIElement* element : sorted)
        if ((LayerBit(*element) & mask) != 0)
            element->DrawGUIElement(cameraRect);
    device->SetSRGBWrite(sRGB);
}

// Finds the element with the highest local z under a screen point. It does not merge queued
// changes, so an element added since the last layer draw cannot be hit yet.
GUIElement* GUILayer::HitTest(const Vector2f& p)
{
    Camera* camera = CameraOf(*this);
    ScreenManager* screen = GetScreenManager();
    if (camera == nullptr || screen == nullptr)
        return nullptr;
    const Rectf rect = camera->GetPixelRect();
    const Vector2f v{(p.x - rect.x) / rect.width, (p.y - rect.y) / rect.height};
    // Written as a negated range test so that NaN fails too: a camera rectangle of zero width can
    // give 0 / 0, and the answer is then null.
    if (!(v.x >= 0.0f && v.x < 1.0f && v.y >= 0.0f && v.y < 1.0f))
        return nullptr;
    const Vector2f q{float(screen->GetWidth()) * v.x, float(screen->GetHeight()) * v.y};
    // Elements on layer 2 are left out of hit tests, though a camera whose mask includes that
    // layer still draws them.
    const uint32_t mask = camera->GetCullingMask() & ~(1u << 2);
    GUIElement* best = nullptr;
    float bestZ = 0.0f;
    for (const int32_t id : Registry().elements)
    {
        GUIElement* element = PPtr<GUIElement>(id).Get();
        if (element == nullptr || (LayerBit(*element) & mask) == 0)
            continue;
        const Rectf r = element->GetScreenRect(rect);
        if (!(r.x <= q.x && q.x < r.x + r.width && r.y <= q.y && q.y < r.y + r.height))
            continue;
        const float z = LocalZ(*element);
        // The null test lets the first candidate in even when its z is negative. The comparison is
        // strict, so among equal z the element with the lowest instance ID wins, as the set is
        // walked in ascending order.
        if (best == nullptr || z > bestZ)
        {
            best = element;
            bestZ = z;
        }
    }
    return best;
}

void GUILayer::InitializeClass()
{
    Registry();
    SetCameraGUILayerHook(&RenderCameraGUILayer);
}

void GUILayer::CleanupClass()
{
    {
        // Locked because other threads may be queuing a remove at this moment; once the registry
        // is gone, QueueChange discards what they send.
        std::lock_guard<std::mutex> lock(gRegistryMutex);
        gRegistry.reset();
    }
    SetCameraGUILayerHook(nullptr);
}

void RenderCameraGUILayer(Camera& camera)
{
    GameObject* gameObject = camera.GetGameObjectPtr();
    auto* layer = gameObject != nullptr
                      ? static_cast<GUILayer*>(gameObject->QueryComponentExactClassID(ClassID::GUILayer))
                      : nullptr;
    if (layer != nullptr && layer->GetEnabled())
        layer->RenderGUILayer();
}

// ---- GUITexture ----

template <class TransferFunction> void GUITexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The strings name the fields in the serialized data, so they must stay as they are for
    // existing data to load. The cached size, the mip limit and the sheet are not transferred:
    // AwakeAfterLoad builds the sheet, and drawing refreshes the cached values.
    transfer.Transfer(m_Texture, "m_Texture", 2048);
    transfer.Transfer(m_Color, "m_Color", 2048);
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}

ROVED_IMPLEMENT_TRANSFER(GUITexture)

GUITexture::GUITexture(MemoryLabel label, ObjectCreationMode mode) : GUIElement(label, mode) {}

GUITexture::~GUITexture()
{
    ReleasePropertySheet();
}

void GUITexture::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Color = ColorRGBAf{0.5f, 0.5f, 0.5f, 0.5f};
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
    m_PixelInset = Rectf{};
}

void GUITexture::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    RebuildPropertySheet();
}

void GUITexture::SetColor(const ColorRGBAf& color)
{
    // The colour reaches the screen through the vertices, which DrawGUIElement packs from this
    // field on each draw.
    m_Color = color;
    RebuildPropertySheet();
}

Texture* GUITexture::GetTexture() const
{
    return m_Texture.Get();
}

// A texture without mipmaps always answers 0, so a change of the global limit does not make its
// sheet look outdated.
int32_t GUITexture::EffectiveMipLimit(const Texture& texture) const
{
    return texture.HasMipMaps() ? Texture::GetMasterTextureLimit() : 0;
}

void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = PPtr<Texture>(texture);
    if (texture != nullptr)
    {
        // Remembered here so that the next draw finds nothing changed and does not build the sheet
        // a second time.
        m_CachedWidth = texture->GetDataWidth();
        m_CachedHeight = texture->GetDataHeight();
        m_CachedMipLimit = EffectiveMipLimit(*texture);
    }
    else
        m_CachedMipLimit = Texture::GetMasterTextureLimit();
    RebuildPropertySheet();
}

// No rebuild is needed: the borders are not part of the sheet and are read afresh on each draw.
void GUITexture::SetBorders(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
}

void GUITexture::ReleasePropertySheet()
{
    if (m_Sheet != nullptr)
        m_Sheet->Release(kMemShader);
    // Null makes a second release harmless and tells DrawGUIElement that a sheet has to be built.
    m_Sheet = nullptr;
}

void GUITexture::RebuildPropertySheet()
{
    GetGUIMaterial();
    Texture* texture = GetTexture();
    // Without a texture the old sheet stays until the next rebuild or the destructor; it is not
    // used meanwhile, as DrawGUIElement also stops at a null texture.
    if (texture == nullptr)
        return;
    ReleasePropertySheet();
    m_Sheet = new ShaderPropertySheet(GetMemoryLabel());
    static const FastPropertyName mainTex = FastPropertyName::GetID("_MainTex");
    ShaderTextureSource source;
    if (!texture_globals::ResolveTextureForSheet(texture->GetInstanceID(), true, source))
        return;
    float scaleX, scaleY;
    GUITextureScale(*texture, scaleX, scaleY);
    m_Sheet->SetTextureWithScaleOffset(mainTex, &source, scaleX, scaleY, 0.0f, 0.0f);
}

// Position and scale are fractions of the camera's size, while the inset is in pixels; its origin
// shifts both corners and its size moves only the far one. At width 800, position 0.5, scale 0 and
// an inset of x -64 and width 128, the rectangle runs from 336 to 464. The result is relative to
// the camera rectangle's corner, since c.x and c.y are not added.
Rectf GUITexture::GetScreenRect(const Rectf& c)
{
    Transform* transform = TransformOf(*this);
    const Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f{};
    const Vector3f s = transform != nullptr ? transform->GetLossyScale() : Vector3f{1.0f, 1.0f, 1.0f};
    const float x0 = (p.x - s.x / 2.0f) * c.width + m_PixelInset.x;
    const float y0 = (p.y - s.y / 2.0f) * c.height + m_PixelInset.y;
    const float x1 = (p.x + s.x / 2.0f) * c.width + m_PixelInset.x + m_PixelInset.width;
    const float y1 = (p.y + s.y / 2.0f) * c.height + m_PixelInset.y + m_PixelInset.height;
    return Rectf{x0, y0, x1 - x0, y1 - y0};
}

void GUITexture::DrawGUIElement(const Rectf& cameraRect)
{
    Texture* texture = GetTexture();
    GfxDevice* device = FindGfxDevice();
    if (texture == nullptr || device == nullptr)
        return;
    // The size or mip limit can change without SetTexture being called, so they are compared on
    // each draw.
    if (texture->GetDataWidth() != m_CachedWidth || texture->GetDataHeight() != m_CachedHeight ||
        EffectiveMipLimit(*texture) != m_CachedMipLimit || m_Sheet == nullptr)
    {
        m_CachedWidth = texture->GetDataWidth();
        m_CachedHeight = texture->GetDataHeight();
        m_CachedMipLimit = EffectiveMipLimit(*texture);
        RebuildPropertySheet();
    }
    DeviceMatrixScope matrices(*device);
    SetupPixelCorrectOrtho(Rectf{0.0f, 0.0f, cameraRect.width, cameraRect.height}, *device, true, false);
    device->SetWorldMatrix(Matrix4x4f());
    const Rectf r = GetScreenRect(cameraRect);
    const float w = float(texture->GetDataWidth()), h = float(texture->GetDataHeight());
    // The edges are snapped one by one, not as origin and size, so elements that share an edge
    // still meet after snapping.
    const float left = SnapGUIEdge(r.x), right = SnapGUIEdge(r.x + r.width);
    const float bottom = SnapGUIEdge(r.y), top = SnapGUIEdge(r.y + r.height);
    // Corners keep their pixel size and only the middle parts stretch. A texture 100 wide with
    // side borders of 10, drawn from 0 to 300, gets columns at 0, 10, 290 and 300 with u of 0,
    // 0.1, 0.9 and 1. Four columns by four rows make the 16 vertices.
    const NineSliceGrid grid{
        {left, left + float(m_LeftBorder), right - float(m_RightBorder), right},
        {bottom, bottom + float(m_BottomBorder), top - float(m_TopBorder), top},
        {0.0f, float(m_LeftBorder) / w, 1.0f - float(m_RightBorder) / w, 1.0f},
        {0.0f, float(m_BottomBorder) / h, 1.0f - float(m_TopBorder) / h, 1.0f}};
    GUIVertex vertices[16];
    WriteNineSlice(grid, PackGUIColor(m_Color), vertices);
    DrawGUIVertices(vertices, 16, texture, GetGUIMaterial(), m_Sheet);
}

void GUITexture::CleanupClass()
{
    ForgetGUIMaterials();
}
