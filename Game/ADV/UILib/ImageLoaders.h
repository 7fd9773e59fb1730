#pragma once

// Pictures from the game's asset files on a UI raw image: one picture kept loaded
// while its object lives (optionally sized to the texture), and a sequence of
// pictures or movies shown one after another with fades, skippable by a tap (logo
// and opening sequences).

#include "External/ManagedRuntime/Coroutine.h"
#include "Game/ADV/AdvText.h"
#include "Game/ADV/Asset/AssetFile.h"
#include "Game/ADV/Asset/GraphicInfo.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Mono/PersistentEvent.h"
#include "Managed/Engine/Textures/Texture.h"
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
    String* path;
    RovedEngine::UI::RawImage* cachedRawImage;
    AssetFile* file;
    GraphicInfo* graphicInfo;
    LoadRawImageSizeSetting sizeSetting;
    RovedEngine::PersistentEvent* onLoaded;

    void Ctor();

    String* get_Path() { return path; }
    AssetFile* get_File() { return file; }
    GraphicInfo* get_GraphicInfo() { return graphicInfo; }
    LoadRawImageSizeSetting get_SizeSetting() { return sizeSetting; }
    void set_SizeSetting(LoadRawImageSizeSetting setting) { sizeSetting = setting; }
    RovedEngine::PersistentEvent* get_OnLoaded() { return onLoaded; }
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
    RovedEngine::Texture* texture;
    String* moviePath;
    float fadeInTime;
    float duration;
    float fadeOutTime;
    bool allowSkip;

    void Ctor();
    RovedEngine::Texture* get_Texture() { return this->texture; }
    void set_Texture(RovedEngine::Texture* texture) { this->texture = texture; }
    String* get_MoviePath() { return moviePath; }
    void set_MoviePath(String* path) { moviePath = path; }
    float get_FadeInTime() { return fadeInTime; }
    void set_FadeInTime(float seconds) { fadeInTime = seconds; }
    float get_Duration() { return duration; }
    void set_Duration(float seconds) { duration = seconds; }
    float get_FadeOutTime() { return fadeOutTime; }
    void set_FadeOutTime(float seconds) { fadeOutTime = seconds; }
    bool get_AllowSkip() { return allowSkip; }
    void set_AllowSkip(bool allow) { allowSkip = allow; }

    static void Describe(ri2var::ClassBuilder<FadeTextureStreamItem>& c);
};

// Plays its items in order on the raw image of its object: a picture fades in,
// shows for its duration and fades out; a movie plays; an empty item passes after
// a frame. A tap seen in a frame counts for the rest of that frame.
struct FadeTextureStream : RovedEngine::MonoBehaviour
{
    bool allowSkip;
    bool allowAllSkip;
    ri2var::Array<FadeTextureStreamItem*>* items;
    bool isInput;
    bool isPlaying;

    void Ctor();

    bool get_AllowSkip() { return allowSkip; }
    void set_AllowSkip(bool allow) { allowSkip = allow; }
    bool get_AllowAllSkip() { return allowAllSkip; }
    void set_AllowAllSkip(bool allow) { allowAllSkip = allow; }
    ri2var::Array<FadeTextureStreamItem*>* get_Items() { return this->items; }
    void set_Items(ri2var::Array<FadeTextureStreamItem*>* items) { this->items = items; }
    bool get_IsPlaying() { return isPlaying; }

    void Play();
    void OnPointerClick(RovedEngine::UI::PointerEventData* eventData);
    void LateUpdate() { isInput = false; }

    static void Describe(ri2var::ClassBuilder<FadeTextureStream>& c);

private:
    bool IsSkip(FadeTextureStreamItem* item) { return isInput && (allowSkip || item->get_AllowSkip()); }
    bool IsAllSkip() { return isInput && allowAllSkip; }
    ri2var::Coroutine CoPlay();
};
} // namespace Zurad
