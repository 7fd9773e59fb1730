/*
 * Wraps engine objects that are already in memory as asset files, so a path can be served without
 * a download. StaticAssetManager looks for an entry whose asset is named like the path and builds
 * a StaticAssetFile around it. That constructor runs the DirectAssetFile one, spreads the asset
 * over the typed fields and marks the file loaded. From then on the getters return what was
 * stored, and load end depends only on the sub files added later through AddSubFile.
 */
#include "Game/ADV/Asset/StaticAssets.h"

#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Asset/AssetFileMembers.h"
#include "Game/ADV/Asset/GraphicInfo.h"
#include "Game/ADV/Asset/LoadableAssetFile.h"
#include "Game/ADV/File/AdvAudio.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Sprites/Sprite.h"
#include "Managed/Engine/Mono/TextAsset.h"
#include "Managed/Engine/Textures/Texture2D.h"

#include <climits>

namespace Zurad
{
using ri2var::ClassBuilder;
using ri2var::kFieldPrivate;

void StaticAsset::Describe(ClassBuilder<StaticAsset>& c)
{
    using Self = StaticAsset;
    c.Name("Zurad", "StaticAsset").RI2VAR_FIELD(_asset, kFieldPrivate);
}

// ---- DirectAssetFile ----

void DirectAssetFile::Ctor(String* path, AssetFileSetting* setting, StringGridRow* settingData)
{
    // The setting is read at once and so must not be null, while path and settingData are only
    // stored. The loaded flag is left alone here: the derived constructor sets it once the content
    // is in place.
    _fileName = path;
    _fileType = setting->get_FileType();
    _conversion = setting->GetConversionForLoadType();
    _settingData = settingData;
    _loadErrorMsg = ri2var::StringEmpty();
    // Both collections must exist before get_IsLoadEnd or AddSubFile runs, since neither checks
    // them for null.
    _subFileList = ri2var::New<AssetFileList>();
    _subFiles = ri2var::New<AssetFileTableByPath>();
}

bool DirectAssetFile::get_IsLoadEnd()
{
    if (!_loaded)
        return false;
    // Asks each sub file for its own state only, not for that of its sub files, so two files that
    // list each other cannot recurse without end. With no sub files the answer is true as soon as
    // this file is loaded.
    for (AssetFile* file : *_subFileList)
        if (!file->get_IsLoadEndOwn())
            return false;
    return true;
}

RovedEngine::Sprite* DirectAssetFile::GetSprite(GraphicInfo* info, float pixelsPerUnit)
{
    // A stored sprite is shared by all callers, and info and pixelsPerUnit have no effect on it.
    if (_sprite != nullptr)
        return _sprite;
    return CreateTextureSprite(_texture, info, pixelsPerUnit);
}

void DirectAssetFile::ReadyToLoad(int32_t priority, System::Object* user)
{
    // The smaller number wins, so a later call with a larger one leaves the priority as it is.
    _priority = std::min(_priority, priority);
    Use(user);
    _unloadOrder = INT_MAX;
}

void DirectAssetFile::OnLoadFailed(AssetFileAction* onError, AssetFileAction*)
{
    // Only the error callback is used; the second action is never invoked, and a null callback is
    // allowed.
    if (onError != nullptr)
        onError->Invoke(this);
}

void DirectAssetFile::AddSubFile(String* path)
{
    if (_subFiles->ContainsKey(path))
        return;
    AssetFile* file = AssetFileManager::LoadByPathAndVersion(path, -1, this);
    // A null result is not recorded, so a later call with the same path tries again.
    if (file == nullptr)
        return;
    // The table answers lookups by path and the list is what get_IsLoadEnd walks. Both must
    // receive the same files, or a sub file would be found but not waited for.
    _subFiles->Add(path, file);
    _subFileList->Add(file);
}

ri2var::Coroutine DirectAssetFile::LoadNothing()
{
    // The co_return makes this a coroutine with no steps: LoadAsync hands back an enumerator that
    // ends without a yield.
    co_return;
}

void DirectAssetFile::Describe(ClassBuilder<DirectAssetFile>& c)
{
    DescribeAssetFileMembers(c.Name("Zurad", "DirectAssetFile").Implements<AssetFile>());
}

// ---- StaticAssetFile ----

void StaticAssetFile::Ctor(StaticAsset* staticAsset, String* path, AssetFileSetting* setting,
                           StringGridRow* settingData)
{
    // Runs first because it sets _fileName, which the grid below takes as its first argument.
    DirectAssetFile::Ctor(path, setting, settingData);
    _staticAsset = staticAsset;
    RovedEngine::Object* asset = staticAsset->get_Asset();
    if (auto* textAsset = ri2var::As<RovedEngine::TextAsset>(reinterpret_cast<System::Object*>(asset)))
    {
        _text = textAsset->get_text();
        _bytes = textAsset->get_bytes();
        StringGridType type = HasFlag(_loadFlags, AssetFileLoadFlags::Tsv) ? StringGridType::Tsv : StringGridType::Csv;
        // Any text asset is parsed into a grid here, whatever its text holds.
        _csv = ri2var::New<StringGrid>(_fileName, type, _text);
    }
    // Only the engine's own sprite, 2D texture and audio clip classes, not their
    // subclasses or other kinds of texture: those stay reachable as the object.
    System::Object* managed = reinterpret_cast<System::Object*>(asset);
    // The null test guards the class lookup, as an entry may have no asset.
    if (managed != nullptr && ri2var::ObjectGetClass(managed) == ri2var::ClassOf<RovedEngine::Sprite>())
        _sprite = reinterpret_cast<RovedEngine::Sprite*>(asset);
    if (managed != nullptr && ri2var::ObjectGetClass(managed) == ri2var::ClassOf<RovedEngine::Texture2D>())
        _texture = ri2var::New<AdvEngineTexture>(reinterpret_cast<RovedEngine::Texture2D*>(asset));
    if (managed != nullptr && ri2var::ObjectGetClass(managed) == ri2var::ClassOf<RovedEngine::AudioClip>())
        _sound = ri2var::New<EngineAudioClip>(reinterpret_cast<RovedEngine::AudioClip*>(asset));
    // Set for every kind of asset, so one that fits none of the typed fields can still be reached
    // here.
    _object = asset;
    _loaded = true;
}

void StaticAssetFile::Describe(ClassBuilder<StaticAssetFile>& c)
{
    c.Name("Zurad", "StaticAssetFile").Parent<DirectAssetFile>();
}

// ---- StaticAssetManager ----

void StaticAssetManager::Ctor()
{
    MonoBehaviour::Ctor();
    // Contains walks this list without a null check, so it has to exist from construction on.
    _assets = ri2var::New<StaticAssetList>();
}

StaticAssetFile* StaticAssetManager::FindAssetFile(String* path, AssetFileManagerSettings* settings,
                                                   StringGridRow* settingData)
{
    if (_assets == nullptr || _assets->get_Count() == 0)
        return nullptr;
    // The path "bg/room.png" gives the key "room", so it matches an asset named "room", and so
    // would "room.jpg".
    String* key = FilePathUtil::GetFileNameWithoutExtension(path);
    for (StaticAsset* entry : *_assets)
    {
        RovedEngine::Object* asset = entry->get_Asset();
        // The asset itself is tested first so that an entry without one is skipped before its name
        // is read. Each match builds a new file: nothing is cached here, and two calls with one
        // path give two objects.
        if (RovedEngine::Object::op_Implicit(asset) && TextEquals(asset->get_name(), key))
            return ri2var::New<StaticAssetFile>(entry, path, settings->FindSettingByPath(path), settingData);
    }
    return nullptr;
}

bool StaticAssetManager::Contains(RovedEngine::Object* asset)
{
    // Compares by the engine's own object equality, not by name as FindAssetFile does.
    for (StaticAsset* entry : *_assets)
        if (RovedEngine::Object::op_Equality(entry->get_Asset(), asset))
            return true;
    return false;
}

void StaticAssetManager::Describe(ClassBuilder<StaticAssetManager>& c)
{
    using Self = StaticAssetManager;
    c.Name("Zurad", "StaticAssetManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/File/StaticAssetManager")
        .RI2VAR_FIELD(_assets, kFieldPrivate)
        .Constructor<&Self::Ctor>();
}
} // namespace Zurad
