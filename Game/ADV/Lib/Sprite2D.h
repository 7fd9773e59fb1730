#pragma once

// A 2D node that shows one sprite at a chosen size: the sprite's own size, a
// custom size, or the game screen's height, width or both. The object's local
// scale carries the size, so the sprite's mesh stays as its texture made it. The
// sprite may come from an asset file described by a graphic info; the node then
// counts as loading until the file is in.

#include "Game/ADV/Asset/GraphicInfo.h"
#include "Game/ADV/Lib/Node2D.h"
#include "Managed/Engine/Geometry/Bounds.h"
#include "Managed/Engine/Physics2D/Physics2D.h"
#include "Managed/Engine/Sprites/Sprite.h"
#include "Managed/Engine/Math/Vector2.h"

namespace Zurad
{
struct LetterBoxCamera;

enum class Sprite2DSizeMode : int32_t
{
    Texture = 0,
    Custom = 1,
    ScreenHeight = 2,
    ScreenWidth = 3,
    Screen = 4,
};

struct Sprite2D : Node2D
{
    RovedEngine::Sprite* _sprite;
    int32_t _sizeMode;
    GraphicInfo* _graphicInfo;
    AssetFile* _file;
    RovedEngine::Vector2 _customSize;
    RovedEngine::Vector2 _textureSize;
    RovedEngine::Vector2 _scale;

    // The scene's letter-box camera, whose game screen size modes 2 to 4 read;
    // looked for again while there is none (then they keep the custom size).
    LetterBoxCamera* _screenCamera;

    void Ctor();

    RovedEngine::Sprite* get_Sprite() { return _sprite; }
    void set_Sprite(RovedEngine::Sprite* sprite);
    int32_t get_SizeMode() { return _sizeMode; }
    void set_SizeMode(int32_t mode);
    RovedEngine::Vector2 get_CustomSize() { return _customSize; }
    void SetSize(float width, float height);
    void SetWidth(float width);
    void SetHeight(float height);
    GraphicInfo* get_GraphicInfo() { return _graphicInfo; }
    void set_GraphicInfo(GraphicInfo* info);
    AssetFile* get_File() { return _file; }
    RovedEngine::Vector2 get_TextureSize() { return _textureSize; }
    RovedEngine::Vector2 get_Scale() { return _scale; }
    LetterBoxCamera* get_ScreenCamera();

    // The displayed size by the mode: the texture's for mode 0 (and unknown
    // modes), the custom size for the others.
    RovedEngine::Vector2 get_Size();
    float get_Width() { return get_Size().x; }
    float get_Height() { return get_Size().y; }
    bool get_IsLoading();

    // Loads the graphic's file and shows its texture as a sprite of the pixel density.
    void SetTextureFile(GraphicInfo* info, float pixelsPerUnit);
    void RefreshSize();
    void OnRefresh() { RefreshSize(); }

    // The box of every sprite on the object and below it, in the object's own
    // space; it always holds the local origin.
    static RovedEngine::Bounds GetLocalBounds(RovedEngine::GameObject* gameObject);
    // The object's box collider (added when missing) fitted to its sprites; null
    // for no object.
    static RovedEngine::BoxCollider2D* AddBoxCollider2D(RovedEngine::GameObject* gameObject);
    // The collider's offset and size become the local bounds of its object.
    static void FitBoxCollider(RovedEngine::BoxCollider2D* collider);

    static void Describe(ri2var::ClassBuilder<Sprite2D>& c);

private:
    void ClearTexture();
    void FinishLoad(float pixelsPerUnit);
    ri2var::Coroutine WaitLoad(float pixelsPerUnit);
    void ApplyScreenSize();
};
} // namespace Zurad
