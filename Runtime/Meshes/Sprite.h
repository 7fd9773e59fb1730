#pragma once

// A sprite: a rectangle of a 2D texture with the small mesh that draws it. The
// mesh lives in a reference-counted SharedSpriteRenderData so that renderers can
// keep drawing a snapshot on other threads; every writer makes it private first.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Meshes/SpriteOutline.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>
#include <vector>

struct SpriteVertex
{
    Vector3f pos; // world units relative to the pivot
    Vector2f uv;  // normalised texture coordinates
};
static_assert(sizeof(SpriteVertex) == 20);

class SharedSpriteRenderData : public ThreadSharedObject
{
public:
    SharedSpriteRenderData() = default;
    SharedSpriteRenderData(const SharedSpriteRenderData& source);

    dynamic_array<SpriteVertex> vertices{kMemDynamicArray};
    dynamic_array<uint16_t> indices{kMemDynamicArray}; // triangle list
};

// The mesh a sprite asks for when made (the script-facing values).
enum SpriteMeshType : int32_t
{
    kSpriteMeshFullRect = 0,
    kSpriteMeshTight = 1,
};

// Bits of SpriteRenderData::settingsRaw.
enum SpriteSettingsBits : uint32_t
{
    kSpritePacked = 1u << 0,
    kSpritePackingModeRectangle = 1u << 1,
    kSpritePackingRotationShift = 2,
    kSpritePackingRotationMask = 0xFu << kSpritePackingRotationShift,
    kSpriteMeshTypeTight = 1u << 6,
};

enum SpritePackingRotation : uint32_t
{
    kSpriteRotationNone = 0,
    kSpriteRotationFlipHorizontal = 1,
    kSpriteRotationFlipVertical = 2,
    kSpriteRotationRotate180 = 3,
    kSpriteRotationTranspose = 4,
};

class SpriteRenderData
{
public:
    SpriteRenderData();
    ~SpriteRenderData();
    SpriteRenderData(const SpriteRenderData&) = delete;
    SpriteRenderData& operator=(const SpriteRenderData&) = delete;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "SpriteRenderData"; }

    // The shared mesh, made when none is held.
    SharedSpriteRenderData* GetSharedData();
    const SharedSpriteRenderData* GetSharedData() const { return m_Shared; }
    // A counted reference for a reader on another thread; Release(kMemSprites) it.
    SharedSpriteRenderData* AcquireSharedData();
    // Copy on write: afterwards this render data holds the only reference.
    void UnshareData();

    bool IsDirty() const { return m_Dirty; }
    void SetDirty() { m_Dirty = true; }
    uint32_t GetPackingRotation() const { return (settingsRaw & kSpritePackingRotationMask) >> kSpritePackingRotationShift; }
    // Packed and tight: textureRect does not describe the covered pixels.
    bool IsPackedTight() const { return (settingsRaw & (kSpritePacked | kSpritePackingModeRectangle)) == kSpritePacked; }

    void GenerateQuadMesh(const Rectf& rect, const Vector2f& offset, float pixelsToUnits);
    // Anything but kDone leaves the arrays as they were.
    SpriteOutlineResult GenerateTightMesh(const Rectf& rect, const Vector2f& offset, uint32_t extrude, Rectf& bounds,
                           float pixelsToUnits, float detail);
    void UpdateUVs(bool force, const Vector2f& pivot, const Rectf& rect);

    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    Rectf textureRect;
    Vector2f textureRectOffset;
    uint32_t settingsRaw = 0;
    Vector4f uvTransform{1, 0, 1, 0}; // (scale x, offset x, scale y, offset y): mesh position to texture pixel

private:
    bool m_Dirty = true;
    SharedSpriteRenderData* m_Shared = nullptr;
};

class Sprite;

// A renderer that caches a pointer to a sprite: the sprite tells it to forget
// the pointer when the sprite goes away.
class SpriteUser
{
public:
    virtual void ClearCachedSprite() = 0;

protected:
    ~SpriteUser() = default;
};

// A user's link into the list of the sprite it caches.
struct SpriteUserNode
{
    SpriteUserNode* previous = nullptr;
    SpriteUserNode* next = nullptr;
    SpriteUser* owner = nullptr;
};

class Sprite : public NamedObject
{
    ROVED_DECLARE_OBJECT_CLASS(Sprite, NamedObject, ClassID::Sprite)
    ROVED_DECLARE_TRANSFER()
public:
    Sprite(MemoryLabel label, ObjectCreationMode mode);
    ~Sprite() override;

    void CleanupBeforeDelete() override;
    void AwakeAfterLoad(int32_t awakeMode) override;

    // Fills a new sprite; meshType (SpriteMeshType) kSpriteMeshTight asks for a tight
    // mesh; detail -1 is automatic.
    void Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, uint32_t extrude, int32_t meshType,
                    const Vector4f& border, float pixelsToUnits, float detail);

    SpriteRenderData& GetRenderData() { return m_RD; }
    const SpriteRenderData& GetRenderData() const { return m_RD; }
    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    uint32_t GetExtrude() const { return m_Extrude; }
    bool IsPolygon() const { return m_IsPolygon; }

    AABB GetBounds(const Vector2f& offset = Vector2f(), bool flipX = false, bool flipY = false) const;
    Vector4f GetOuterUVs() const;
    Vector4f GetInnerUVs() const;
    Vector4f GetPadding() const;
    Vector2f GetMinSize() const { return Vector2f{m_Border.x + m_Border.z, m_Border.y + m_Border.w}; }

    // The outline as closed paths in world units relative to the pivot; an
    // extrude below 0 means the sprite's own.
    void GenerateOutline(float alphaTolerance, bool keepHoles, std::vector<dynamic_array<Vector2f>>& paths,
                         int32_t extrude, float detail);

    void AddUser(SpriteUserNode& node);
    static void RemoveUser(SpriteUserNode& node);

    // After all textures were uploaded again: every sprite recomputes its UVs.
    static void MarkAllRenderDataDirty();
    // Class initialisation and cleanup: hook and unhook the texture reloads.
    static void InitializeClass();
    static void CleanupClass();

private:
    void RefuseIndicesPastVertices();
    void DetachUsers();

    Rectf m_Rect;
    Vector2f m_Offset;
    Vector4f m_Border;
    SpriteRenderData m_RD;
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;
    bool m_IsPolygon = false;
    SpriteUserNode m_Users; // list head; its own cachedSprite is null
};
