#pragma once

// Pictures from the game's asset files on a UI raw image: one picture kept loaded
// while its object lives (optionally sized to the texture), and a sequence of
// pictures or movies shown one after another with fades, skippable by a tap (logo
// and opening sequences).

#include "External/ManagedRuntime/Coroutine.h"
#include "Game/ADV/AdvText.h"
#include "Game/ADV/File/AssetFile.h"
#include "Game/ADV/Setting/GraphicInfo.h"
#include "Managed/Engine/MonoBehaviour.h"
#include "Managed/Engine/PersistentEvent.h"
#include "Managed/Engine/Texture.h"
#include "Managed/UI/EventSystems/EventHandlers.h"
#include "Managed/UI/Graphics/RawImage.h"

namespace Zurad
{
// ---- LoadRawImage ----

enum class LoadRawImageSizeSetting : int32_t
{
    // The image keeps its size.
    None = 0,
    // The image takes the texture's size.
    TextureSize = 1,
    // The texture's size times the scale of the graphic entry it was loaded from.
    GraphicScale = 2,
};
std::span<const System::EnumMember> EnumMembers(LoadRawImageSizeSetting);
void Describe(ri2var::ClassBuilder<LoadRawImageSizeSetting>& c);

// Holds at most one file: the asset-file reference component on its object keeps
// the file loaded, and replacing or clearing the file destroys that reference.
struct LoadRawImage : RovedEngine::MonoBehaviour
{
    String* _path;
    RovedEngine::UI::RawImage* _cachedRawImage;
    AssetFile* _file;
    GraphicInfo* _graphicInfo;
    LoadRawImageSizeSetting _sizeSetting;
    RovedEngine::PersistentEvent* _onLoaded;

    void Ctor();

    String* get_Path() { return _path; }
    AssetFile* get_File() { return _file; }
    GraphicInfo* get_GraphicInfo() { return _graphicInfo; }
    LoadRawImageSizeSetting get_SizeSetting() { return _sizeSetting; }
    void set_SizeSetting(LoadRawImageSizeSetting setting) { _sizeSetting = setting; }
    RovedEngine::PersistentEvent* get_OnLoaded() { return _onLoaded; }
    RovedEngine::UI::RawImage* get_CachedRawImage();

    // Loads the path unless it is the current one (also while that still loads).
    void LoadFile(String* path);
    void LoadTextureFile(String* path);
    // The graphic entry's file; the entry's scale sizes the image in GraphicScale mode.
    void LoadGraphic(GraphicInfo* graphic);
    void ClearFile();

    static void Describe(ri2var::ClassBuilder<LoadRawImage>& c);

private:
    void SetFile(AssetFile* file);
    // Shows the file once it has loaded, unless another file has replaced it by then.
    ri2var::Coroutine CoWaitLoad(AssetFile* file);
    void ShowTexture();
};

// ---- FadeTextureStream ----

struct FadeTextureStreamItem : System::Object
{
    RovedEngine::Texture* _texture;
    String* _moviePath;
    float _fadeInTime;
    float _duration;
    float _fadeOutTime;
    bool _allowSkip;

    void Ctor();
    RovedEngine::Texture* get_Texture() { return _texture; }
    void set_Texture(RovedEngine::Texture* texture) { _texture = texture; }
    String* get_MoviePath() { return _moviePath; }
    void set_MoviePath(String* path) { _moviePath = path; }
    float get_FadeInTime() { return _fadeInTime; }
    void set_FadeInTime(float seconds) { _fadeInTime = seconds; }
    float get_Duration() { return _duration; }
    void set_Duration(float seconds) { _duration = seconds; }
    float get_FadeOutTime() { return _fadeOutTime; }
    void set_FadeOutTime(float seconds) { _fadeOutTime = seconds; }
    bool get_AllowSkip() { return _allowSkip; }
    void set_AllowSkip(bool allow) { _allowSkip = allow; }

    static void Describe(ri2var::ClassBuilder<FadeTextureStreamItem>& c);
};

// Plays its items in order on the raw image of its object: a picture fades in,
// shows for its duration and fades out; a movie plays; an empty item passes after
// a frame. A tap seen in a frame counts for the rest of that frame.
struct FadeTextureStream : RovedEngine::MonoBehaviour
{
    bool _allowSkip;
    bool _allowAllSkip;
    ri2var::Array<FadeTextureStreamItem*>* _items;
    bool _isInput;
    bool _isPlaying;

    void Ctor();

    bool get_AllowSkip() { return _allowSkip; }
    void set_AllowSkip(bool allow) { _allowSkip = allow; }
    bool get_AllowAllSkip() { return _allowAllSkip; }
    void set_AllowAllSkip(bool allow) { _allowAllSkip = allow; }
    ri2var::Array<FadeTextureStreamItem*>* get_Items() { return _items; }
    void set_Items(ri2var::Array<FadeTextureStreamItem*>* items) { _items = items; }
    bool get_IsPlaying() { return _isPlaying; }

    void Play();
    void OnPointerClick(RovedEngine::UI::PointerEventData* eventData);
    void LateUpdate() { _isInput = false; }

    static void Describe(ri2var::ClassBuilder<FadeTextureStream>& c);

private:
    bool IsSkip(FadeTextureStreamItem* item) { return _isInput && (_allowSkip || item->get_AllowSkip()); }
    bool IsAllSkip() { return _isInput && _allowAllSkip; }
    ri2var::Coroutine CoPlay();
};
} // namespace Zurad
