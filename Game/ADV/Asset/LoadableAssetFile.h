#pragma once

// An asset file that loads itself: from the engine's resources, or downloaded
// (a server, the local asset cache or streaming assets), plain or decoded, or
// from an asset bundle; it keeps the downloaded bytes until the cache table has
// stored them, estimates its memory and knows who uses it.

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Coroutine.h"
#include "Game/ADV/AdvText.h"
#include "Game/ADV/Asset/AssetFile.h"
#include "Game/ADV/Asset/AssetFileCacheTable.h"
#include "Game/ADV/Asset/AssetFileReference.h"
#include "Game/ADV/File/FileIOManager.h"
#include "Game/ADV/File/StringGrid.h"
#include "Managed/Engine/AssetBundles/AssetBundle.h"
#include "Managed/Engine/Sprites/Sprite.h"
#include "Managed/Engine/Textures/Texture2D.h"
#include "Managed/Engine/WebRequest/WWW.h"

namespace Zurad
{
struct AssetFileDummySettings;
struct GraphicInfo;
// Turns image bytes into a texture; null when the bytes are not an image.
struct IAdvTextureDecoder : System::Object
{
    IAdvTexture* Decode(String* name, ByteArray* bytes, bool mipmap);
    static void Describe(ri2var::ClassBuilder<IAdvTextureDecoder>& c);
};

// The engine's 2D texture as the framework holds it.
// A new sprite of the texture with the graphic's pivot (the centre without one)
// from the toolkit's sprite factory.
RovedEngine::Sprite* CreateTextureSprite(IAdvTexture* texture, GraphicInfo* info, float pixelsPerUnit);

struct AdvEngineTexture : IAdvTexture
{
    RovedEngine::Texture2D* _texture;

    void Ctor(RovedEngine::Texture2D* texture) { _texture = texture; }
    RovedEngine::Texture2D* get_Texture2D() { return _texture; }
    int32_t get_width() { return _texture->get_width(); }
    int32_t get_height() { return _texture->get_height(); }
    static void Describe(ri2var::ClassBuilder<AdvEngineTexture>& c);
};

// Image bytes made into textures: by the installed decoder, else as the engine's
// 2D textures (PNG and JPEG).
struct AdvTextures : System::Object
{
    static inline IAdvTextureDecoder* s_Decoder; // static storage: seen by the collector
    static void Install(IAdvTextureDecoder* decoder) { s_Decoder = decoder; }
    static IAdvTexture* Decode(String* name, ByteArray* bytes, bool mipmap);
    static void Describe(ri2var::ClassBuilder<AdvTextures>& c);

private:
    static IAdvTexture* DecodeAsEngineTexture(String* name, ByteArray* bytes, bool mipmap);
};

using ObjectList = System::Collections::Generic::List<System::Object*>;
using SpriteCache = System::Collections::Generic::Dictionary<GraphicInfo*, RovedEngine::Sprite*>;

struct LoadableAssetFile : AssetFile
{
    enum LoadState : int32_t
    {
        kNotLoaded = 0,
        kLoading = 1,
        kInUse = 3,
        kUnused = 4,
    };
    // A streamed sound: its clip asked for, playable while the download goes
    // on, the download ended before the clip could play, and the load complete.
    enum StreamState : int32_t
    {
        kStreamNone = 0,
        kStreamRequested = 1,
        kStreamPlayable = 2,
        kStreamLoaded = 3,
        kStreamDownloadedFirst = 4,
    };
    static constexpr int32_t kObjectMemorySize = 5242880;
    // The setting sheet's column that keeps a downloaded texture's pixels readable.
    static constexpr const char* kReadableTextureColumn = "TextureReadable";
    // What a clip still streaming counts, whatever its length.
    static constexpr int32_t kStreamingSoundMemorySize = 131072;
    static inline int32_t s_UnloadOrderCounter;
    // Grows whenever a file may have become unused: it holds no reference
    // after a request, a release or the end of its load. Files change to
    // unused in no other way, so the manager asks them only after it grew.
    static inline uint32_t s_UnusedNoticeCount; // compared for change only: wraps freely

    int32_t _loadState;
    int32_t _streamState;
    int32_t _memorySize;
    bool _reloadNeeded;
    bool _loadError;
    bool _borrowed;
    // The texture was decoded here from a picture file of the resources: it is
    // this file's own, destroyed on unload rather than handed back.
    bool _textureDecoded;
    String* _errorText;
    ByteArray* _cacheBytes;
    FileIOManager* _fileIO;
    ObjectList* _references;
    int32_t _unloadOrder;
    float _elapsed;
    float _lastProgress;
    String* _loadPath;
    String* _text;
    ByteArray* _bytes;
    IAdvTexture* _texture;
    IAdvAudioClip* _sound;
    StringGrid* _csv;
    RovedEngine::Object* _object;
    SpriteCache* _spriteCache; // made with the first sprite
    AssetFileCacheTable* _cacheTable;
    String* _fileName;
    StringGridRow* _settingData;
    AssetFileInfo* _info;
    int32_t _priority;
    int32_t _retryCount;
    RovedEngine::AssetBundle* _assetBundle;
    AssetFileEvent* _loadCallbackFirst;
    AssetFileEvent* _loadCallbackSecond;
    AssetFileTableByPath* _subFiles;
    AssetFileList* _subFileList; // the same files, in the order added

    void Ctor(AssetFileCacheTable* cacheTable, AssetFileInfo* info, StringGridRow* settingData, FileIOManager* fileIO);

    // ---- AssetFile ----
    String* get_FileName() { return _fileName; }
    bool get_IsLoadEnd();
    bool get_IsLoadEndOwn() { return _loadState == kInUse || _loadState == kUnused; }
    bool get_IsLoadError() { return _loadError; }
    String* get_LoadErrorMsg() { return _errorText; }
    String* get_Text() { return _loadState == kInUse ? _text : nullptr; }
    ByteArray* get_Bytes() { return _loadState == kInUse ? _bytes : nullptr; }
    IAdvTexture* get_Texture() { return _loadState == kInUse ? _texture : nullptr; }
    IAdvAudioClip* get_Sound() { return _loadState == kInUse ? _sound : nullptr; }
    StringGrid* get_Csv() { return _loadState == kInUse ? _csv : nullptr; }
    RovedEngine::Object* get_RovedObject() { return _loadState == kInUse ? _object : nullptr; }
    int32_t get_Version() { return _info->get_Version(); }
    void set_Version(int32_t version);
    int32_t get_CacheVersion() { return _info->get_CacheVersion(); }
    AssetFileLoadFlags get_LoadFlags() { return _info->get_LoadFlags(); }
    void AddLoadFlags(AssetFileLoadFlags flags);
    void Use(System::Object* user);
    void Unuse(System::Object* user);
    void AddReferenceComponent(RovedEngine::GameObject* gameObject) { AssetFileReference::Attach(this, gameObject); }
    AssetFileEvent* get_LoadCallbackFirst() { return _loadCallbackFirst; }
    void set_LoadCallbackFirst(AssetFileEvent* callback) { _loadCallbackFirst = callback; }
    AssetFileEvent* get_LoadCallbackSecond() { return _loadCallbackSecond; }
    void set_LoadCallbackSecond(AssetFileEvent* callback) { _loadCallbackSecond = callback; }
    int32_t get_Priority() { return _priority; }
    void ReadyToLoad(int32_t priority, System::Object* user);
    int32_t get_MemorySize() { return _memorySize; }
    int32_t get_UnloadOrder() { return _unloadOrder; }
    void Unload();
    int32_t get_RetryCount() { return _retryCount; }
    void set_RetryCount(int32_t count) { _retryCount = count; }
    bool get_IsReloadNeeded() { return _reloadNeeded; }
    System::Collections::IEnumerator* LoadAsync(float timeOutSeconds) { return LoadRoutine(timeOutSeconds); }
    void OnLoadEnd();
    void OnLoadFailed(AssetFileAction* onError, AssetFileAction* onRetry);
    bool CheckUnused();
    AssetFileType get_FileType() { return _info->get_FileType(); }
    bool get_IsNeedDownload() { return _info->get_IsNeedDownload(); }

    // ---- Own ----
    AssetFileInfo* get_FileInfo() { return _info; }
    StringGridRow* get_SettingData() { return _settingData; }
    String* get_LoadPath() { return _loadPath; }
    ByteArray* get_CacheBytes() { return _cacheBytes; }
    AssetFileConversion get_Conversion() { return _info->get_Conversion(); }
    String* get_CachePath() { return _info->get_CachePath(); }
    RovedEngine::AssetBundle* get_AssetBundle() { return _assetBundle; }
    void set_AssetBundle(RovedEngine::AssetBundle* bundle) { _assetBundle = bundle; }
    AssetFileTableByPath* get_SubFiles(); // made on first use, with the list
    void set_SubFiles(AssetFileTableByPath* files);
    void set_Priority(int32_t priority) { _priority = priority; }
    bool get_IsPreloadPriority() { return _priority == int32_t(AssetFileLoadPriority::Preload); }
    bool get_IsInUse() { return _loadState == kInUse; }
    int32_t get_StreamState() { return _streamState; }
    // A streamed sound may start while its download goes on.
    bool get_IsLoadEndOrPlayable() { return _streamState == kStreamPlayable || get_IsLoadEnd(); }
    // The sound slot holds a clip whose audio data has loaded.
    bool get_IsStreamPlayable();
    // The clip in any load state (the interface's getter gives it only in use).
    IAdvAudioClip* get_SoundInAnyState() { return _sound; }
    void AddSubFile(String* path);
    // The texture as a sprite around the info's pivot, made once per info until
    // the file unloads; without an info a new sprite around the centre.
    RovedEngine::Sprite* GetSprite(GraphicInfo* info, float pixelsPerUnit);
    void SetCachePath(int32_t number, String* cacheFolder, bool readable)
    {
        _info->SetCachePath(number, cacheFolder, readable);
    }
    void DeleteOldCache() { _info->DeleteOldCache(); }
    // After a failed load: the manager's dummy objects, never released by this file.
    void SetDummyAsset(AssetFileDummySettings* dummies);
    void CheckLoaded();
    void SetLoadError(String* text);
    bool IsTimeOut(RovedEngine::WWW* download, float timeOutSeconds);
    // The download's thread priority by the file's: a preload runs lowest.
    void SetThreadPriority(RovedEngine::WWW* download);

    static void Describe(ri2var::ClassBuilder<LoadableAssetFile>& c);

private:
    ri2var::Coroutine LoadRoutine(float timeOutSeconds);
    // Data that arrived whole but makes no object of the file's type (bytes that
    // are no image or clip, a download that is no bundle, a bundle whose first
    // asset is of another kind) is logged and leaves the slot empty: the load
    // ends and the scene shows nothing there, since fetching the same bytes again
    // could not mend them and the error dialog would only stop the story. A
    // download that fails or a builder that throws is a load error.
    void BuildFromDownload(RovedEngine::WWW* download);
    void LoadResources(String* path);
    // The texture slot: a resource texture, or one decoded from the resource
    // holding its picture file. False when the resources hold neither.
    bool LoadResourceTexture(String* resourcePath);
    // The sound slot: the download's clip, streamed or whole.
    void RequestStreamingSound(RovedEngine::WWW* download);
    // Waits frames while the download runs; true when it left on a playable clip.
    bool DownloadRunning(RovedEngine::WWW* download, float timeOutSeconds, bool untilPlayable);
    String* TimeOutText();
    void LoadWWW(RovedEngine::WWW* download);
    void LoadWWWSound(RovedEngine::WWW* download);
    void FinishDownloadedTexture(bool loadedIntoNewTexture);
    void LoadWWWDecode(RovedEngine::WWW* download);
    void LoadAssetBundle(RovedEngine::WWW* download);
    void ComputeMemorySize();
    // The object released by where it came from; the sprites made from a texture go with it.
    void UnloadResources();
    void UnloadWWW();
    void UnloadAssetBundle();
    void DestroySprites();
    void ClearTextSlots();
    void NoticeIfUnreferenced();
    int32_t CountReferences() { return _references == nullptr ? 0 : _references->get_Count(); }
    StringGridType GridType();
};
} // namespace Zurad
