#pragma once

// What every asset file offers: its content by type, its load state, the
// objects that use it, and the steps the manager drives (load, end, failure,
// unload). Loadable and in-memory files implement it.

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Delegates.h"
#include "Game/ADV/AdvText.h"
#include "Game/ADV/Asset/AssetFileInfo.h"
#include "Game/ADV/File/AdvAudio.h"
#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/File/StringGrid.h"
#include "Managed/Engine/BaseClasses/Object.h"

namespace RovedEngine
{
struct GameObject;
struct Sprite;
} // namespace RovedEngine

namespace Zurad
{
struct AssetFile;
struct GraphicInfo;

// The texture a file holds, as far as the framework looks at it; the engine's
// texture class answers it.
struct IAdvTexture : System::Object
{
    int32_t get_width();
    int32_t get_height();
    static void Describe(ri2var::ClassBuilder<IAdvTexture>& c);
};

// Called when a file's load ends; a chain calls its callbacks in the order added.
struct AssetFileEvent : System::MulticastDelegate
{
    void Invoke(AssetFile* file) { ri2var::InvokeDelegate<void, AssetFile*>(this, file); }
    static void Describe(ri2var::ClassBuilder<AssetFileEvent>& c);
};

// The second callback type of the same form, which the engine wraps in closures.
struct AssetFileEvent2 : System::MulticastDelegate
{
    void Invoke(AssetFile* file) { ri2var::InvokeDelegate<void, AssetFile*>(this, file); }
    static void Describe(ri2var::ClassBuilder<AssetFileEvent2>& c);
};

using AssetFileAction = System::Action<AssetFile*>;
using AssetFileList = System::Collections::Generic::List<AssetFile*>;
using AssetFileTableByPath = System::Collections::Generic::Dictionary<String*, AssetFile*>;

enum class AssetFileLoadPriority : int32_t
{
    Default = 0,
    Lookahead = 1,
    Background = 2,
    Preload = 3,
};
std::span<const System::EnumMember> EnumMembers(AssetFileLoadPriority);
void Describe(ri2var::ClassBuilder<AssetFileLoadPriority>& c);

struct AssetFile : System::Object
{
    String* get_FileName();
    bool get_IsLoadEnd();
    bool get_IsLoadEndOwn();
    bool get_IsLoadError();
    String* get_LoadErrorMsg();
    String* get_Text();
    ByteArray* get_Bytes();
    IAdvTexture* get_Texture();
    // The file's texture as a sprite of the graphic's pivot and the pixels per
    // unit (the centre without a graphic).
    RovedEngine::Sprite* GetSprite(GraphicInfo* info, float pixelsPerUnit);
    IAdvAudioClip* get_Sound();
    StringGrid* get_Csv();
    RovedEngine::Object* get_RovedObject();
    int32_t get_Version();
    void set_Version(int32_t version);
    int32_t get_CacheVersion();
    AssetFileLoadFlags get_LoadFlags();
    void AddLoadFlags(AssetFileLoadFlags flags);
    void Use(System::Object* user);
    void Unuse(System::Object* user);
    // Adds a reference component for this file to the object: the file stays in
    // use as long as the object lives.
    void AddReferenceComponent(RovedEngine::GameObject* gameObject);
    AssetFileEvent* get_LoadCallbackFirst();
    void set_LoadCallbackFirst(AssetFileEvent* callback);
    AssetFileEvent* get_LoadCallbackSecond();
    void set_LoadCallbackSecond(AssetFileEvent* callback);
    int32_t get_Priority();
    void ReadyToLoad(int32_t priority, System::Object* user);
    int32_t get_MemorySize();
    int32_t get_UnloadOrder();
    void Unload();
    int32_t get_RetryCount();
    void set_RetryCount(int32_t count);
    bool get_IsReloadNeeded();
    System::Collections::IEnumerator* LoadAsync(float timeOutSeconds);
    void OnLoadEnd();
    void OnLoadFailed(AssetFileAction* onError, AssetFileAction* onRetry);
    bool CheckUnused();
    AssetFileType get_FileType();
    bool get_IsNeedDownload();
    // The files loaded for this one (a model's textures and motions), by path.
    AssetFileTableByPath* get_SubFiles();
    void AddSubFile(String* path);

    static void Describe(ri2var::ClassBuilder<AssetFile>& c);
};
} // namespace Zurad
