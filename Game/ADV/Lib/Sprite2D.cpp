/*
 * Shows a sprite at a size chosen by mode, by writing the object's local scale. The size and
 * sprite setters store their value and end in RefreshSize, as does a node refresh; it hands the
 * sprite to the renderer, measures it and derives the scale. A graphic's file comes in through
 * SetTextureFile, which clears the old picture and reaches FinishLoad at once or by way of
 * WaitLoad. The bounds functions stand apart: they gather the sprites of an object and those below
 * it and fit a box collider to them.
 */
#include "Game/ADV/Lib/Sprite2D.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Asset/AssetFileReference.h"
#include "Game/ADV/Asset/LoadableAssetFile.h"
#include "Game/ADV/UILib/LetterBox.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Core/Debug.h"

using namespace ri2var;

namespace Zurad
{
void Sprite2D::Ctor()
{
    Node2D::Ctor();
    // Negative until a sprite is measured; RefreshSize then stores the sprite's rectangle here.
    _textureSize = RovedEngine::Vector2{-1, -1};
    _scale = RovedEngine::Vector2{1, 1};
}

// ---- Size ----

void Sprite2D::set_Sprite(RovedEngine::Sprite* sprite)
{
    _sprite = sprite;
    RefreshSize();
}

void Sprite2D::set_SizeMode(int32_t mode)
{
    // A number outside the enum is stored as it is and shows the texture's size.
    _sizeMode = mode;
    RefreshSize();
}

void Sprite2D::SetSize(float width, float height)
{
    _customSize = RovedEngine::Vector2{width, height};
    RefreshSize();
}

// In texture mode this switches to the custom mode, and a height still 0 takes the texture's: a
// 200 x 100 texture given width 50 shows at 50 x 100, a scale of 0.25 x 1. The other modes stay,
// so under ScreenWidth or Screen the refresh overwrites this width once a camera is found.
void Sprite2D::SetWidth(float width)
{
    _customSize.x = width;
    if (_sizeMode == int32_t(Sprite2DSizeMode::Texture))
    {
        _sizeMode = int32_t(Sprite2DSizeMode::Custom);
        if (_customSize.y == 0)
            _customSize.y = _textureSize.y;
    }
    RefreshSize();
}

// The mirror of SetWidth: a custom width still 0 takes the texture's, and ScreenHeight or Screen
// overwrites the height given here.
void Sprite2D::SetHeight(float height)
{
    _customSize.y = height;
    if (_sizeMode == int32_t(Sprite2DSizeMode::Texture))
    {
        _sizeMode = int32_t(Sprite2DSizeMode::Custom);
        if (_customSize.x == 0)
            _customSize.x = _textureSize.x;
    }
    RefreshSize();
}

// Only records the graphic and its file: nothing is loaded, and the sprite and _scale stay as they
// were. SetTextureFile does the loading.
void Sprite2D::set_GraphicInfo(GraphicInfo* info)
{
    _graphicInfo = info;
    _file = info != nullptr ? info->get_File() : nullptr;
    RefreshSize();
}

RovedEngine::Vector2 Sprite2D::get_Size()
{
    bool custom = _sizeMode >= int32_t(Sprite2DSizeMode::Custom) && _sizeMode <= int32_t(Sprite2DSizeMode::Screen);
    return custom ? _customSize : _textureSize;
}

LetterBoxCamera* Sprite2D::get_ScreenCamera()
{
    // The scene search runs only while the cached camera is missing or destroyed.
    if (!ToolKit::Exists(_screenCamera))
        _screenCamera = RovedEngine::Object::FindObjectOfType<LetterBoxCamera>();
    return _screenCamera;
}

// Writes the screen's measure into _customSize, so the earlier custom value is lost. ScreenHeight
// replaces only y and ScreenWidth only x; the other side keeps its custom value and the picture's
// proportions are not kept.
void Sprite2D::ApplyScreenSize()
{
    if (_sizeMode < int32_t(Sprite2DSizeMode::ScreenHeight) || _sizeMode > int32_t(Sprite2DSizeMode::Screen))
        return;
    LetterBoxCamera* camera = get_ScreenCamera();
    if (!ToolKit::Exists(camera))
        return;
    const RovedEngine::Vector2 screen{float(camera->get_Width()), float(camera->get_Height())};
    switch (Sprite2DSizeMode(_sizeMode))
    {
    case Sprite2DSizeMode::ScreenHeight:
        _customSize.y = screen.y;
        break;
    case Sprite2DSizeMode::ScreenWidth:
        _customSize.x = screen.x;
        break;
    case Sprite2DSizeMode::Screen:
        _customSize = screen;
        break;
    default:
        break;
    }
}

void Sprite2D::RefreshSize()
{
    // Done before the test below, so that a null sprite also reaches the renderer and takes the
    // old picture away.
    if (RovedEngine::SpriteRenderer* renderer = get_SpriteRenderer())
        renderer->set_sprite(_sprite);
    if (!ToolKit::Exists(_sprite))
        return;
    RovedEngine::Rect rect = _sprite->get_rect();
    _textureSize = RovedEngine::Vector2{rect.width, rect.height};
    // Must come before get_Size, which returns the _customSize this call may change.
    ApplyScreenSize();
    RovedEngine::Vector2 size = get_Size();
    // A sprite of no pixels keeps its scale: there is nothing to size.
    if (_textureSize.x <= 0 || _textureSize.y <= 0)
        return;
    // Sizes count texture pixels, so the scale is wanted over actual pixels: a 200 x 100 texture
    // shown at 400 x 300 with a _scale of 1 gets 2 x 3. The graphic's own _scale multiplies on
    // top.
    get_CachedTransform()->set_localScale(
        RovedEngine::Vector3{_scale.x * size.x / _textureSize.x, _scale.y * size.y / _textureSize.y, 1.0f});
}

// ---- Texture files ----

bool Sprite2D::get_IsLoading()
{
    return _file != nullptr && !_file->get_IsLoadEnd();
}

// RefreshSize returns early without a sprite, so _textureSize and the local scale keep the last
// picture's values.
void Sprite2D::ClearTexture()
{
    AssetFileReference::DetachAll(get_gameObject());
    _sprite = nullptr;
    RefreshSize();
}

void Sprite2D::SetTextureFile(GraphicInfo* info, float pixelsPerUnit)
{
    _graphicInfo = info;
    _file = info != nullptr ? info->get_File() : nullptr;
    // The old picture goes before the new file is asked for, so nothing is shown while it loads.
    ClearTexture();
    if (_file == nullptr)
    {
        FinishLoad(pixelsPerUnit);
        return;
    }
    AssetFileManager::Load(_file, this);
    // The reference component is put on the object before this node gives up its own use of the
    // file, so one follows the other without a gap.
    _file->AddReferenceComponent(get_gameObject());
    _file->Unuse(this);
    // A file already in is shown within this call; otherwise a coroutine waits for it.
    if (_file->get_IsLoadEnd())
        FinishLoad(pixelsPerUnit);
    else
        StartCoroutine(WaitLoad(pixelsPerUnit));
}

Coroutine Sprite2D::WaitLoad(float pixelsPerUnit)
{
    // Tests the field on each pass, not a copy, so the wait follows a file set meanwhile and ends
    // if it becomes null.
    while (_file != nullptr && !_file->get_IsLoadEnd())
        co_yield nullptr;
    FinishLoad(pixelsPerUnit);
}

void Sprite2D::FinishLoad(float pixelsPerUnit)
{
    // Set before RefreshSize, which multiplies by it. Without a graphic the scale returns to 1, so
    // the last graphic's does not linger.
    _scale = _graphicInfo != nullptr ? _graphicInfo->get_Scale() : RovedEngine::Vector2{1, 1};
    // The file makes the sprite (and keeps one per graphic until it is unloaded).
    // A file without a texture (a failed load) gets the sprite factory's white
    // stand-in and its error, so the missing picture is seen and logged.
    _sprite = _file != nullptr ? _file->GetSprite(_graphicInfo, pixelsPerUnit) : nullptr;
    RefreshSize();
}

// ---- Bounds ----

RovedEngine::BoxCollider2D* Sprite2D::AddBoxCollider2D(RovedEngine::GameObject* gameObject)
{
    if (!ToolKit::Exists(gameObject))
        return nullptr;
    auto* collider = ToolKit::GetComponentCreateIfMissing<RovedEngine::BoxCollider2D>(gameObject);
    FitBoxCollider(collider);
    return collider;
}

void Sprite2D::FitBoxCollider(RovedEngine::BoxCollider2D* collider)
{
    // A 2D collider's offset and size are in its own object's space, hence local bounds; their z
    // is dropped.
    RovedEngine::Bounds bounds = GetLocalBounds(collider->get_gameObject());
    collider->set_offset(RovedEngine::Vector2{bounds.get_center().x, bounds.get_center().y});
    collider->set_size(RovedEngine::Vector2{bounds.get_size().x, bounds.get_size().y});
}

RovedEngine::Bounds Sprite2D::GetLocalBounds(RovedEngine::GameObject* gameObject)
{
    bool hasBox = false;
    RovedEngine::Bounds world{};
    auto grow = [&](RovedEngine::Transform* transform, RovedEngine::Sprite* sprite)
    {
        RovedEngine::Bounds bounds = sprite->get_bounds();
        for (RovedEngine::Vector3 corner : {bounds.get_min(), bounds.get_max()})
        {
            RovedEngine::Vector3 point = transform->TransformPoint(corner);
            // The first point starts the box. Growing the zeroed box instead would pull the world
            // origin into it.
            if (!hasBox)
                world = RovedEngine::Bounds{point, RovedEngine::Vector3{0, 0, 0}};
            else
                world.Encapsulate(point);
            hasBox = true;
        }
    };
    // Takes the nodes' own sprites, inactive objects included, even if a renderer has not received
    // them yet.
    for (RovedEngine::Component* component : *gameObject->GetComponentsInChildren(RovedEngine::TypeOf<Sprite2D>(), true))
    {
        auto* sprite2D = As<Sprite2D>(component);
        if (ToolKit::Exists(sprite2D->get_Sprite()))
            grow(sprite2D->get_transform(), sprite2D->get_Sprite());
    }
    // Adds renderers without a Sprite2D. A sprite met in both passes does no harm, as the same
    // points do not grow the box again.
    for (RovedEngine::Component* component :
         *gameObject->GetComponentsInChildren(RovedEngine::TypeOf<RovedEngine::SpriteRenderer>(), true))
    {
        auto* renderer = As<RovedEngine::SpriteRenderer>(component);
        if (ToolKit::Exists(renderer->get_sprite()))
            grow(renderer->get_transform(), renderer->get_sprite());
    }
    // Starts as a point at the origin and only grows: a sprite spanning x 1 to 3 gives a box from
    // 0 to 3. With no sprite it stays a point of no size.
    RovedEngine::Bounds local{RovedEngine::Vector3{0, 0, 0}, RovedEngine::Vector3{0, 0, 0}};
    if (hasBox)
    {
        RovedEngine::Matrix4x4 toLocal = gameObject->get_transform()->get_worldToLocalMatrix();
        local.Encapsulate(toLocal.MultiplyPoint3x4(world.get_min()));
        local.Encapsulate(toLocal.MultiplyPoint3x4(world.get_max()));
    }
    return local;
}

// OnRefresh is not virtual in C++; its registration here as an override is what ties it to the
// node's refresh.
void Sprite2D::Describe(ClassBuilder<Sprite2D>& c)
{
    using Self = Sprite2D;
    c.Name("Zurad", "Sprite2D")
        .Parent<Node2D>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/2D/Sprite")
        .RI2VAR_FIELD(_sprite, kFieldPrivate)
        .RI2VAR_FIELD(_sizeMode, kFieldPrivate)
        .RI2VAR_FIELD(_graphicInfo, kFieldPrivate)
        .RI2VAR_FIELD(_file, kFieldPrivate)
        .RI2VAR_FIELD(_customSize, kFieldPrivate)
        .RI2VAR_FIELD(_textureSize, kFieldPrivate)
        .RI2VAR_FIELD(_scale, kFieldPrivate)
        .RI2VAR_FIELD(_screenCamera, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Sprite)
        .RI2VAR_METHOD(set_Sprite)
        .RI2VAR_METHOD(get_SizeMode)
        .RI2VAR_METHOD(set_SizeMode)
        .RI2VAR_METHOD(SetSize)
        .RI2VAR_METHOD(SetWidth)
        .RI2VAR_METHOD(SetHeight)
        .RI2VAR_METHOD(get_Size)
        .RI2VAR_METHOD(get_IsLoading)
        .RI2VAR_METHOD(get_ScreenCamera)
        .RI2VAR_METHOD(SetTextureFile)
        .RI2VAR_METHOD(RefreshSize)
        .RI2VAR_METHOD(AddBoxCollider2D)
        .RI2VAR_METHOD(FitBoxCollider)
        .RI2VAR_OVERRIDE(OnRefresh);
}
} // namespace Zurad
