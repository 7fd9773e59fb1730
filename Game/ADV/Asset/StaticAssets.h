#pragma once

// Assets a scene already holds in memory, served as asset files that are loaded
// from the start and never downloaded: a scenario path matches one by file name.

#include "External/ManagedRuntime/Collections.h"
#include "Game/ADV/AdvText.h"
#include "Game/ADV/Asset/AssetFile.h"
#include "Game/ADV/Asset/AssetFileReference.h"
#include "Game/ADV/File/StringGrid.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"

namespace Zurad
{
struct StaticAsset : System::Object
{
    RovedEngine::Object* _asset;

    void Ctor(RovedEngine::Object* asset) { _asset = asset; }
    RovedEngine::Object* get_Asset() { return _asset; }
    static void Describe(ri2var::ClassBuilder<StaticAsset>& c);
};

// An asset file whose content is assigned in memory.
struct DirectAssetFile : AssetFile
{
    AssetFileLoadFlags _loadFlags;
    String* _fileName;
    StringGridRow* _settingData;
    bool _loaded;
    bool _loadError;
    String* _loadErrorMsg;
    int32_t _version;
    String* _text;
    ByteArray* _bytes;
    IAdvTexture* _texture;
    IAdvAudioClip* _sound;
    StringGrid* _csv;
    RovedEngine::Object* _object;
    // A static asset of the engine's sprite class itself (a sealed class,
    // compared exactly): the graphic shows it as it is.
    RovedEngine::Sprite* _sprite;
    AssetFileList* _subFileList;
    AssetFileTableByPath* _subFiles;
    AssetFileEvent* _loadCallbackFirst;
    AssetFileEvent* _loadCallbackSecond;
    int32_t _priority;
    int32_t _unloadOrder;
    int32_t _retryCount;
    AssetFileConversion _conversion;
    AssetFileType _fileType;

    void Ctor(String* path, AssetFileSetting* setting, StringGridRow* settingData);

    String* get_FileName() { return _fileName; }
    bool get_IsLoadEnd();
    bool get_IsLoadEndOwn() { return _loaded; }
    bool get_IsLoadError() { return _loadError; }
    String* get_LoadErrorMsg() { return _loadErrorMsg; }
    String* get_Text() { return _text; }
    ByteArray* get_Bytes() { return _bytes; }
    IAdvTexture* get_Texture() { return _texture; }
    // The file's sprite when it holds one; otherwise a new sprite of its texture
    // each time (the file is never unloaded, so there is no cache to empty).
    RovedEngine::Sprite* GetSprite(GraphicInfo* info, float pixelsPerUnit);
    RovedEngine::Sprite* get_Sprite() { return _sprite; }
    IAdvAudioClip* get_Sound() { return _sound; }
    StringGrid* get_Csv() { return _csv; }
    RovedEngine::Object* get_RovedObject() { return _object; }
    // Kept as given: nothing is downloaded, so no version is merged or compared.
    int32_t get_Version() { return _version; }
    void set_Version(int32_t version) { _version = version; }
    int32_t get_CacheVersion() { return -1; }
    AssetFileLoadFlags get_LoadFlags() { return _loadFlags; }
    void AddLoadFlags(AssetFileLoadFlags flags) { _loadFlags = _loadFlags | flags; }
    void Use(System::Object*) {}
    void Unuse(System::Object*) {}
    void AddReferenceComponent(RovedEngine::GameObject* gameObject) { AssetFileReference::Attach(this, gameObject); }
    AssetFileEvent* get_LoadCallbackFirst() { return _loadCallbackFirst; }
    void set_LoadCallbackFirst(AssetFileEvent* callback) { _loadCallbackFirst = callback; }
    AssetFileEvent* get_LoadCallbackSecond() { return _loadCallbackSecond; }
    void set_LoadCallbackSecond(AssetFileEvent* callback) { _loadCallbackSecond = callback; }
    int32_t get_Priority() { return _priority; }
    void ReadyToLoad(int32_t priority, System::Object* user);
    int32_t get_MemorySize() { return 0; }
    int32_t get_UnloadOrder() { return _unloadOrder; }
    void Unload() {}
    int32_t get_RetryCount() { return _retryCount; }
    void set_RetryCount(int32_t count) { _retryCount = count; }
    bool get_IsReloadNeeded() { return false; }
    System::Collections::IEnumerator* LoadAsync(float) { return LoadNothing(); }
    void OnLoadEnd() {}
    void OnLoadFailed(AssetFileAction* onError, AssetFileAction*);
    bool CheckUnused() { return false; }
    AssetFileType get_FileType() { return _fileType; }
    bool get_IsNeedDownload() { return false; }
    AssetFileConversion get_Conversion() { return _conversion; }
    AssetFileTableByPath* get_SubFiles() { return _subFiles; }
    // Loads the path for this file; a path is added once.
    void AddSubFile(String* path);

    static void Describe(ri2var::ClassBuilder<DirectAssetFile>& c);

private:
    static ri2var::Coroutine LoadNothing();
};

struct StaticAssetFile : DirectAssetFile
{
    StaticAsset* _staticAsset;

    void Ctor(StaticAsset* staticAsset, String* path, AssetFileSetting* setting, StringGridRow* settingData);
    StaticAsset* get_StaticAsset() { return _staticAsset; }
    void set_StaticAsset(StaticAsset* staticAsset) { _staticAsset = staticAsset; }
    static void Describe(ri2var::ClassBuilder<StaticAssetFile>& c);
};

using StaticAssetList = System::Collections::Generic::List<StaticAsset*>;

struct StaticAssetManager : RovedEngine::MonoBehaviour
{
    StaticAssetList* _assets;

    void Ctor();
    StaticAssetList* get_Assets() { return _assets; }
    // The first asset named like the path's file name (no folders, no extension).
    StaticAssetFile* FindAssetFile(String* path, AssetFileManagerSettings* settings, StringGridRow* settingData);
    bool Contains(RovedEngine::Object* asset);
    static void Describe(ri2var::ClassBuilder<StaticAssetManager>& c);
};
} // namespace Zurad
