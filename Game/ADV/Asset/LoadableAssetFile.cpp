/*
 * Loads one asset from resources, a download, a cached copy or an asset bundle into the slot of
 * its file type, and later releases it in the way its source asks for. A load runs through
 * ReadyToLoad, LoadRoutine and then OnLoadEnd or OnLoadFailed; CheckUnused finds files without
 * users, and Unload empties them. _loadState goes from kNotLoaded over kLoading to kInUse and
 * kUnused, and Unload sets it back; version and load flags can change only in kNotLoaded.
 * _streamState tracks sounds that play while they download, and _borrowed marks slots filled with
 * shared dummies.
 */
#include "Game/ADV/Asset/LoadableAssetFile.h"

#include "External/ManagedRuntime/Encoding.h"
#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Asset/AssetFileMembers.h"
#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/File/EngineApiWrapper.h"
#include "Game/ADV/Asset/ExtensionUtil.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/Asset/GraphicInfo.h"
#include "Game/ADV/File/Language.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Loading/Resources.h"
#include "Managed/Engine/Mono/TextAsset.h"
#include "Managed/Engine/BaseClasses/Time.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace Zurad
{
using ri2var::ClassBuilder;
using ri2var::StringEmpty;

namespace
{
constexpr const char* kLoadErrorSeparator = " : ";

String* SecondsText(float seconds)
{
    char text[32];
    // Rounded to one decimal, so 12.34 seconds reads 12.3.
    std::snprintf(text, sizeof text, "%.1f", double(seconds));
    return Str(text);
}

// Null and empty both mean that there is no error where a download's error text is tested.
bool IsEmpty(String* text)
{
    return text == nullptr || text->get_Length() == 0;
}

// Gives null for a texture of another class than AdvEngineTexture, which an installed decoder may
// return, so code that sets or destroys the engine texture tests the result first.
RovedEngine::Texture2D* EngineTextureOf(IAdvTexture* texture)
{
    auto* engineTexture = ri2var::As<AdvEngineTexture>(texture);
    return engineTexture != nullptr ? engineTexture->get_Texture2D() : nullptr;
}
} // namespace

// ---- Texture decoding ----

IAdvTexture* IAdvTextureDecoder::Decode(String* name, ByteArray* bytes, bool mipmap)
{
    return ri2var::CallVirtual<&IAdvTextureDecoder::Decode>(this, name, bytes, mipmap);
}

void IAdvTextureDecoder::Describe(ClassBuilder<IAdvTextureDecoder>& c)
{
    using Self = IAdvTextureDecoder;
    c.Name("Zurad", "IAdvTextureDecoder").Interface().RI2VAR_METHOD(Decode);
}

// An installed decoder replaces the engine's decoding altogether: when it returns null, the engine
// is not tried after it.
IAdvTexture* AdvTextures::Decode(String* name, ByteArray* bytes, bool mipmap)
{
    if (bytes == nullptr)
        return nullptr;
    return s_Decoder != nullptr ? s_Decoder->Decode(name, bytes, mipmap) : DecodeAsEngineTexture(name, bytes, mipmap);
}

IAdvTexture* AdvTextures::DecodeAsEngineTexture(String* name, ByteArray* bytes, bool mipmap)
{
    // The engine shows a placeholder for bytes it cannot decode; bytes that are
    // no PNG or JPEG at all are not a texture here.
    static const uint8_t kJpegStart[] = {0xFF, 0xD8, 0xFF};
    // The length is tested first so that memcmp cannot read past a short array. The signature is
    // taken by reference to its array type, so sizeof gives the whole array, 3 bytes for the JPEG
    // start.
    auto startsWith = [bytes](const auto& signature)
    { return bytes->Length() >= int32_t(sizeof signature) && std::memcmp(bytes->Data(), signature, sizeof signature) == 0; };
    if (!startsWith(BinaryBufferUtil::kPngSignature) && !startsWith(kJpegStart))
        return nullptr;
    // LoadImage gives the texture the picture's own size, so 1 by 1 is only a starting value.
    auto* texture =
        ri2var::New<RovedEngine::Texture2D>(1, 1, RovedEngine::TextureFormat::ARGB32, mipmap);
    if (!RovedEngine::Object::op_Implicit(texture) || !texture->LoadImage(bytes))
        return nullptr;
    texture->set_name(name);
    return ri2var::New<AdvEngineTexture>(texture);
}

void AdvEngineTexture::Describe(ClassBuilder<AdvEngineTexture>& c)
{
    using Self = AdvEngineTexture;
    c.Name("Zurad", "AdvEngineTexture")
        .Implements<IAdvTexture>()
        .RI2VAR_METHOD(get_Texture2D)
        .RI2VAR_METHOD(get_width)
        .RI2VAR_METHOD(get_height);
}

void AdvTextures::Describe(ClassBuilder<AdvTextures>& c)
{
    c.Name("Zurad", "AdvTextures");
}

// ---- State ----

void LoadableAssetFile::Ctor(AssetFileCacheTable* cacheTable, AssetFileInfo* info, StringGridRow* settingData,
                             FileIOManager* fileIO)
{
    _cacheTable = cacheTable;
    _info = info;
    // May be null; FinishDownloadedTexture tests it before reading a column.
    _settingData = settingData;
    _fileIO = fileIO;
    _fileName = info->get_Key();
    _errorText = StringEmpty();
    // The reference list is made with the first user, the sub-file tables with
    // the first sub-file: a settings boot makes tens of thousands of files, most
    // of which no one asks for in a run.
    _priority = int32_t(AssetFileLoadPriority::Preload);
}

// Sub-files are asked only for their own state. Sub-files of sub-files therefore do not count, and
// two files that name each other cannot recurse without end.
bool LoadableAssetFile::get_IsLoadEnd()
{
    if (!get_IsLoadEndOwn())
        return false;
    if (_subFileList == nullptr)
        return true;
    for (AssetFile* file : *_subFileList)
        if (!file->get_IsLoadEndOwn())
            return false;
    return true;
}

void LoadableAssetFile::set_Version(int32_t version)
{
    // An unchanged version is accepted in every state, so a second picture that names a loaded
    // file with the same version logs nothing.
    if (version == _info->get_Version())
        return;
    // Once LoadRoutine has started, the version may already have been used to open the download,
    // and a new one would not reach the content.
    if (_loadState != kNotLoaded)
    {
        RovedEngine::Debug::LogError(
            Concat({LanguageErrorMessages::Format(LanguageErrorMessage::AssetVersionAfterLoadStart, {}), _info->get_Key()}));
        return;
    }
    _info->MergeVersion(version);
}

void LoadableAssetFile::AddLoadFlags(AssetFileLoadFlags flags)
{
    // Returns early only when every requested bit is set: with 1 held and 3 requested, 1 & 3 is 1
    // and not 3, so the call goes on.
    if ((int32_t(_info->get_LoadFlags()) & int32_t(flags)) == int32_t(flags))
        return;
    if (_loadState != kNotLoaded)
    {
        RovedEngine::Debug::LogError(LanguageErrorMessages::Format(LanguageErrorMessage::AssetLoadFlagsAfterLoadStart, {}));
        return;
    }
    _info->AddLoadFlags(flags);
}

void LoadableAssetFile::Use(System::Object* user)
{
    if (user == nullptr)
        return;
    if (_references == nullptr)
        _references = ri2var::New<ObjectList>();
    // A user may be entered more than once, and Remove takes out one entry at a time, so each Use
    // needs an Unuse of its own.
    _references->Add(user);
    // Only an unused file changes state here. While a file is loading, OnLoadEnd decides its
    // state, and a file not loaded stays so until LoadRoutine runs.
    if (_loadState == kUnused)
        _loadState = kInUse;
}

// The state stays kInUse even when the last user goes; CheckUnused makes that change and hands out
// the unload order.
void LoadableAssetFile::Unuse(System::Object* user)
{
    if (user != nullptr && _references != nullptr)
        _references->Remove(user);
    NoticeIfUnreferenced();
}

void LoadableAssetFile::ReadyToLoad(int32_t priority, System::Object* user)
{
    // The smaller number wins. Constructor and Unload start from Preload, and a later, less urgent
    // request cannot push back a file that is already wanted sooner.
    _priority = std::min(_priority, priority);
    Use(user);
    // Holds until CheckUnused stamps a number from the counter, once the loaded file has no users.
    _unloadOrder = INT_MAX;
    NoticeIfUnreferenced();
}

// The counter is shared by all files and only signals that some file may have lost its last user;
// nothing is unloaded here.
void LoadableAssetFile::NoticeIfUnreferenced()
{
    if (CountReferences() == 0)
        ++s_UnusedNoticeCount;
}

bool LoadableAssetFile::CheckUnused()
{
    // Null entries go before the counts below are taken. The first Remove decides whether to log
    // and the loop clears the rest, so the error appears once however many there were.
    if (_references != nullptr && _references->Remove(nullptr))
    {
        while (_references->Remove(nullptr))
        {
        }
        RovedEngine::Debug::LogError(LanguageErrorMessages::Format(LanguageErrorMessage::AssetNullReferenceRemoved, {}));
    }
    // Use moves an unused file to kInUse by itself, so users found in this state came in another
    // way; the state is brought back in line with the list.
    if (_loadState == kUnused && CountReferences() > 0)
    {
        _loadState = kInUse;
        _unloadOrder = 0;
        RovedEngine::Debug::LogError(LanguageErrorMessages::Format(LanguageErrorMessage::AssetReferenceWithoutUse, {}));
    }
    else if (_loadState == kInUse && CountReferences() == 0)
    {
        _loadState = kUnused;
        // The shared counter rises by one for each file found unused, so of two unused files the
        // one with the lower number was found unused earlier.
        _unloadOrder = s_UnloadOrderCounter++;
    }
    // A file that is loading or not loaded also answers false; true means that an asset is held
    // which no one uses.
    return _loadState == kUnused;
}

void LoadableAssetFile::CheckLoaded()
{
    if (_loadState != kInUse)
        RovedEngine::Debug::LogError(
            Concat({LanguageErrorMessages::Format(LanguageErrorMessage::AssetNotLoaded, {}), FilePathUtil::ForLog(_fileName)}));
}

// Leaves _loadState alone and does not throw. The routine ends normally after an error, so
// _loadError is what tells failure from success.
void LoadableAssetFile::SetLoadError(String* text)
{
    _errorText = Concat({text, Str(kLoadErrorSeparator), FilePathUtil::ForLog(_loadPath)});
    _loadError = true;
}

// ---- Loading ----

bool LoadableAssetFile::IsTimeOut(RovedEngine::WWW* download, float timeOutSeconds)
{
    // Measures time without progress, not total time: with a limit of 30 s, a slow download may
    // take minutes as long as its progress keeps changing. Each call that sees no change adds one
    // frame's time, so it must run at most once per frame.
    float progress = download->get_progress();
    if (progress != _lastProgress)
    {
        _elapsed = 0.0f;
        _lastProgress = progress;
        return false;
    }
    _elapsed += RovedEngine::Time::get_deltaTime();
    return _elapsed >= timeOutSeconds;
}

// DownloadRunning calls this on every waiting frame, so a ReadyToLoad with a more urgent priority
// also speeds up a download already under way.
void LoadableAssetFile::SetThreadPriority(RovedEngine::WWW* download)
{
    using RovedEngine::ThreadPriority;
    switch (AssetFileLoadPriority(_priority))
    {
    case AssetFileLoadPriority::Default:
        download->set_threadPriority(ThreadPriority::High);
        break;
    case AssetFileLoadPriority::Lookahead:
        download->set_threadPriority(ThreadPriority::Normal);
        break;
    case AssetFileLoadPriority::Background:
        download->set_threadPriority(ThreadPriority::BelowNormal);
        break;
    // Preload and any value without a case of its own get the lowest priority.
    default:
        download->set_threadPriority(ThreadPriority::Low);
    }
}

// False when the slot holds no engine clip, so a streaming request that yielded none makes
// LoadRoutine wait for the whole download.
bool LoadableAssetFile::get_IsStreamPlayable()
{
    auto* clip = ri2var::As<EngineAudioClip>(_sound);
    return clip != nullptr && RovedEngine::Object::op_Implicit(clip->get_Clip()) &&
           EngineApiWrapper::IsAudioClipLoaded(clip->get_Clip());
}

void LoadableAssetFile::RequestStreamingSound(RovedEngine::WWW* download)
{
    // Set before the clip is made, so that LoadRoutine knows streaming was requested even when no
    // clip comes back.
    _streamState = kStreamRequested;
    // The second argument asks for a streamed clip; LoadWWWSound passes false there to get the
    // complete one.
    RovedEngine::AudioClip* clip = download->GetAudioClip(
        _info->get_IsSound3D(), true, RovedEngine::AudioType(ExtensionUtil::GetAudioType(_info->get_Key())));
    if (!RovedEngine::Object::op_Implicit(clip))
        return;
    clip->set_name(_info->get_Key());
    _sound = ri2var::New<EngineAudioClip>(clip);
}

// False only says that waiting is over: done, failed, playable or timed out. The caller has to
// look at the download to tell which.
bool LoadableAssetFile::DownloadRunning(RovedEngine::WWW* download, float timeOutSeconds, bool untilPlayable)
{
    if (download->get_isDone() || !IsEmpty(download->get_error()))
        return false;
    if (untilPlayable && get_IsStreamPlayable())
        return false;
    // Comes after the other tests because it adds to the time counted, which should happen only on
    // frames that really wait.
    if (IsTimeOut(download, timeOutSeconds))
        return false;
    SetThreadPriority(download);
    return true;
}

ri2var::Coroutine LoadableAssetFile::LoadRoutine(float timeOutSeconds)
{
    // The same object is loaded again after an unload, a retry or a reload from the cache, so what
    // an earlier run left behind is reset first.
    _reloadNeeded = false;
    _loadState = kLoading;
    _streamState = kStreamNone;
    _loadError = false;
    _errorText = StringEmpty();
    _loadPath = _info->get_LoadPath();
    if (_loadPath == nullptr)
    {
        SetLoadError(Str("The file's path leads outside its folder"));
        co_return;
    }
    // Resources load in one go without waiting a frame, so no download or timeout state is needed
    // for them.
    if (_info->get_Source() == AssetFileSource::Resources)
    {
        LoadResources(_loadPath);
        co_return;
    }
    _elapsed = 0.0f;
    _lastProgress = 0.0f;
    // Only bundles go through the engine's own cache, which uses the version, so a raised version
    // fetches the bundle anew.
    RovedEngine::WWW* download = _info->get_IsAssetBundle()
                                     ? RovedEngine::WWW::OpenCached(_loadPath, _info->get_Version())
                                     : ri2var::New<RovedEngine::WWW>(_loadPath);
    if (download == nullptr)
    {
        SetLoadError(Str("The download could not be made"));
        co_return;
    }
    // Disposed however the routine ends, also when the manager stops it.
    struct DisposeAtEnd
    {
        RovedEngine::WWW* download;
        ~DisposeAtEnd() { download->Dispose(); }
    } disposeAtEnd{download};
    // A sound already in the cache plays while it streams in.
    if (_info->get_IsStreaming() && !_info->get_IsNeedCacheWrite() && !_info->get_IsAssetBundle())
        RequestStreamingSound(download);
    // Passing true lets the wait end early, as soon as a requested stream can play; without one it
    // lasts until the download is done, fails or times out.
    while (DownloadRunning(download, timeOutSeconds, true))
        co_yield nullptr;
    if (!IsEmpty(download->get_error()))
    {
        String* localPath = View(_loadPath).starts_with(u"file://") ? Str(View(_loadPath).substr(7)) : _loadPath;
        RovedEngine::Debug::Log(Concat({FilePathUtil::ForLog(_loadPath), Str(" failed; a file exists there: "),
                                        Str(System::IO::File::Exists(localPath) ? "True" : "False")}));
        SetLoadError(download->get_error());
        co_return;
    }
    if (_streamState == kStreamRequested && !download->get_isDone() && get_IsStreamPlayable())
    {
        // From here the sound can be played while the rest arrives. The second wait passes false,
        // because the playable test would end it at once.
        _streamState = kStreamPlayable;
        while (DownloadRunning(download, timeOutSeconds, false))
            co_yield nullptr;
        // A stream that breaks off or stalls is still a load error, even though its sound may have
        // begun to play.
        if (!IsEmpty(download->get_error()))
            SetLoadError(download->get_error());
        else if (!download->get_isDone())
            SetLoadError(TimeOutText());
        // Ends before BuildFromDownload, because LoadWWWSound would destroy the clip that may be
        // playing.
        co_return;
    }
    // No error, not done and no playable stream: what remains is the timeout.
    if (!download->get_isDone())
    {
        SetLoadError(TimeOutText());
        co_return;
    }
    // The whole file arrived before its clip could play, so it is built below like any other
    // download.
    if (_streamState != kStreamNone)
        _streamState = kStreamDownloadedFirst;
    // A preload only fetches the file, so nothing is built for it unless a second callback wants
    // the asset. OnLoadEnd makes the same distinction, and the two conditions have to stay in
    // step.
    if (_priority != int32_t(AssetFileLoadPriority::Preload) || _loadCallbackSecond != nullptr)
    {
        // An exception while building, such as the one LoadAssetBundle throws for an empty bundle,
        // becomes a load error here instead of leaving the coroutine.
        try
        {
            BuildFromDownload(download);
        }
        catch (const ri2var::Ri2VarExceptionWrapper& failure)
        {
            System::Exception* exception = failure.GetException();
            SetLoadError(Concat({Str("Building the asset failed: "), exception->get_Message(), Str("\n"),
                                 OrEmpty(exception->get_StackTrace())}));
        }
    }
    // Taken while the download still exists, since it is disposed when this routine ends.
    // OnLoadEnd lets the cache table write the file and then drops the bytes.
    if (_info->get_IsNeedCacheWrite())
        _cacheBytes = download->get_bytes();
}

String* LoadableAssetFile::TimeOutText()
{
    return Concat({Str("The download timed out after "), SecondsText(_elapsed), Str(" s without progress")});
}

StringGridType LoadableAssetFile::GridType()
{
    return _info->get_IsTsv() ? StringGridType::Tsv : StringGridType::Csv;
}

void LoadableAssetFile::BuildFromDownload(RovedEngine::WWW* download)
{
    switch (_info->get_Conversion())
    {
    case AssetFileConversion::None:
        LoadWWW(download);
        break;
    case AssetFileConversion::Plain:
        // With a cache write still due, the bytes are as the server sent them; without one they go
        // through the decoder.
        if (_info->get_IsNeedCacheWrite())
            LoadWWW(download);
        else
            LoadWWWDecode(download);
        break;
    case AssetFileConversion::Converted:
        LoadWWWDecode(download);
        break;
    case AssetFileConversion::AssetBundle:
        LoadAssetBundle(download);
        break;
    default:
        SetLoadError(Concat({Str("Unknown conversion of the cached file "), _info->get_CachePath()}));
    }
}

void LoadableAssetFile::LoadWWW(RovedEngine::WWW* download)
{
    // A sound to stream is first only stored in the cache; the manager loads it
    // again from there, and then it streams.
    if (_info->get_IsStreaming() && _info->get_IsNeedCacheWrite())
    {
        // No slot is filled on this pass. OnLoadEnd stores the bytes, sets kInUse and returns
        // before the memory size and the callbacks.
        _reloadNeeded = true;
        return;
    }
    switch (get_FileType())
    {
    case AssetFileType::Text:
        _text = download->get_text();
        break;
    case AssetFileType::Bytes:
        _bytes = download->get_bytes();
        break;
    case AssetFileType::Texture:
        _texture = AdvTextures::Decode(_fileName, download->get_bytes(), _info->get_IsTextureMipmap());
        // Logged without SetLoadError, so the load counts as finished with an empty slot and no
        // retry follows.
        if (_texture == nullptr)
            RovedEngine::Debug::LogError(Concat({Str("Not an image: "), _fileName}));
        else
            FinishDownloadedTexture(_info->get_IsTextureMipmap());
        break;
    case AssetFileType::Sound:
        LoadWWWSound(download);
        break;
    case AssetFileType::Csv:
        _csv = ri2var::New<StringGrid>(_fileName, GridType(), download->get_text());
        break;
    case AssetFileType::RovedObject:
        RovedEngine::Debug::LogError(
            Concat({Str("Engine objects come from resources or bundles, not downloads: "), _fileName}));
        break;
    }
}

// A texture made from downloaded bytes clamps at its edges; one whose pixels
// were loaded into a texture of its own (mipmapped, or decoded) is applied
// without a mipmap update and keeps no readable copy unless its setting row's
// readable column says so.
void LoadableAssetFile::FinishDownloadedTexture(bool loadedIntoNewTexture)
{
    // A texture of a decoder's own class yields null here and stays as the decoder made it.
    RovedEngine::Texture2D* texture = EngineTextureOf(_texture);
    if (texture == nullptr)
        return;
    texture->set_wrapMode(RovedEngine::TextureWrapMode::Clamp);
    if (!loadedIntoNewTexture)
        return;
    const bool readable =
        _settingData != nullptr && _settingData->ParseCellOptional<bool>(Str(kReadableTextureColumn), false);
    // The second argument gives up the copy the program can read. Its pixels then cannot be read
    // until the file is loaded again, so a picture whose pixels code examines needs the readable
    // column set.
    texture->Apply(false, !readable);
}

// The engine decodes the download itself (its type taken from the file's
// extension: WAV and MP3 play from downloads), the whole clip at once.
void LoadableAssetFile::LoadWWWSound(RovedEngine::WWW* download)
{
    // A clip may be left from a streaming request that did not become playable in time. Engine
    // objects are not freed when the last reference goes, so it is destroyed before the slot is
    // overwritten.
    if (auto* old = ri2var::As<EngineAudioClip>(_sound))
        RovedEngine::Object::Destroy(old->get_Clip());
    _sound = nullptr;
    RovedEngine::AudioClip* clip = download->GetAudioClip(
        _info->get_IsSound3D(), false, RovedEngine::AudioType(ExtensionUtil::GetAudioType(_info->get_Key())));
    if (!RovedEngine::Object::op_Implicit(clip))
    {
        RovedEngine::Debug::LogError(Concat({Str("No audio clip can be made from the download of "), _fileName}));
        return;
    }
    clip->set_name(_info->get_Key());
    _sound = ri2var::New<EngineAudioClip>(clip);
    // A clip in another load state is only reported; it stays in the slot.
    if (!EngineApiWrapper::IsAudioClipLoaded(clip))
        RovedEngine::Debug::LogError(Concat({Str("The audio clip "), clip->get_name(), Str(" is not loaded: load state "),
                                             ToText(clip->get_loadState())}));
}

void LoadableAssetFile::LoadWWWDecode(RovedEngine::WWW* download)
{
    ByteArray* data = download->get_bytes();
    switch (get_FileType())
    {
    case AssetFileType::Bytes:
        _bytes = _fileIO->Decode(data);
        break;
    case AssetFileType::Texture:
        // Works in place: the same array holds the decoded picture afterwards. Decode, used for
        // bytes, text and grids, returns its result instead.
        _fileIO->DecodeNoCompress(data);
        _texture = AdvTextures::Decode(_fileName, data, _info->get_IsTextureMipmap());
        // True is passed whatever the mipmap flag says, unlike in LoadWWW, so a decoded texture
        // gives up its readable copy unless its row asks to keep it.
        if (_texture == nullptr)
            RovedEngine::Debug::LogError(Concat({Str("The decoded file is not an image: "), _fileName}));
        else
            FinishDownloadedTexture(true);
        break;
    case AssetFileType::Sound:
        _fileIO->DecodeNoCompress(data);
        _sound = FileIOManagerBase::ReadAudioFromBytes(_fileName, data);
        break;
    case AssetFileType::Text:
        _text = System::Text::Encoding::get_UTF8()->GetString(_fileIO->Decode(data));
        break;
    case AssetFileType::Csv:
        _csv = ri2var::New<StringGrid>(_fileName, GridType(),
                                       System::Text::Encoding::get_UTF8()->GetString(_fileIO->Decode(data)));
        break;
    case AssetFileType::RovedObject:
        RovedEngine::Debug::LogError(Concat({Str("Engine objects are never stored encoded: "), _fileName}));
        break;
    }
}

void LoadableAssetFile::LoadResources(String* path)
{
    // The engine names resources without their extension, so bg/room.png is looked up as bg/room.
    String* resourcePath = FilePathUtil::RemoveExtension(path);
    AssetFileType type = get_FileType();
    if (type == AssetFileType::Text || type == AssetFileType::Bytes || type == AssetFileType::Csv)
    {
        auto* asset = ri2var::As<RovedEngine::TextAsset>(reinterpret_cast<System::Object*>(RovedEngine::Resources::Load(
            resourcePath,
            reinterpret_cast<System::Type*>(ri2var::ClassGetSystemType(ri2var::ClassOf<RovedEngine::TextAsset>())))));
        if (asset == nullptr)
        {
            SetLoadError(Str("No such resource"));
            return;
        }
        if (type == AssetFileType::Text)
            _text = asset->get_text();
        else if (type == AssetFileType::Bytes)
            _bytes = asset->get_bytes();
        else // named by the file, as from every other source: the sheet takes the file's name
            _csv = ri2var::New<StringGrid>(_fileName, GridType(), asset->get_text());
        // Comes last, once the text or bytes have been read out; the asset must not be touched
        // after this.
        RovedEngine::Resources::UnloadAsset(asset);
        return;
    }
    if (type == AssetFileType::Sound)
    {
        auto* clip = ri2var::As<RovedEngine::AudioClip>(reinterpret_cast<System::Object*>(RovedEngine::Resources::Load(
            resourcePath,
            reinterpret_cast<System::Type*>(ri2var::ClassGetSystemType(ri2var::ClassOf<RovedEngine::AudioClip>())))));
        if (clip == nullptr)
            SetLoadError(Str("No such resource"));
        else
            _sound = ri2var::New<EngineAudioClip>(clip);
        return;
    }
    if (type == AssetFileType::Texture)
    {
        if (!LoadResourceTexture(resourcePath))
            SetLoadError(Str("No such resource"));
        return;
    }
    if (type == AssetFileType::RovedObject)
        _object = RovedEngine::Resources::Load(resourcePath);
    if (_object == nullptr)
        SetLoadError(Str("No such resource"));
}

namespace
{
// A picture without a see-through pixel becomes a texture without alpha, so
// that what draws it knows it covers what lies behind (the decoder gives every
// PNG an alpha channel). The decoded texture then goes.
RovedEngine::Texture2D* WithoutAlphaWhenOpaque(RovedEngine::Texture2D* decoded, bool mipmap)
{
    // The scan stops at the first pixel whose alpha is below 255 and then returns the decoded
    // texture itself, so the caller cannot count on a new object.
    ri2var::Array<RovedEngine::Color32>* pixels = decoded->GetPixels32();
    for (const RovedEngine::Color32& pixel : *pixels)
        if (pixel.a != 255)
            return decoded;
    auto* opaque = ri2var::New<RovedEngine::Texture2D>(decoded->get_width(), decoded->get_height(),
                                                       RovedEngine::TextureFormat::RGB24, mipmap);
    opaque->set_name(decoded->get_name());
    opaque->SetPixels32(pixels);
    // The first argument rebuilds the smaller levels when mipmaps are wanted; false for the second
    // keeps the pixels readable.
    opaque->Apply(mipmap, false);
    // Size and name were read from the decoded texture above, so it goes last. After this only the
    // returned texture may be used.
    RovedEngine::Object::Destroy(decoded);
    return opaque;
}
} // namespace

// A bundle keeps its pictures as their PNG or JPEG files, each decoded when the
// story first needs it, so that only the pictures in use take memory; a texture
// stored as such (a bundle of an older build) is taken as it is. Either keeps
// its pixels readable and its resource's name, as the stored textures do. Bytes
// that are no image are logged and leave the slot empty, as a download's are.
bool LoadableAssetFile::LoadResourceTexture(String* resourcePath)
{
    const auto typeOf = [](ri2var::Class* type)
    { return reinterpret_cast<System::Type*>(ri2var::ClassGetSystemType(type)); };
    // Reset on every load because UnloadResources goes by it: true means the texture was made here
    // and is destroyed, false means it is the engine's and is handed back.
    _textureDecoded = false;
    if (auto* texture = ri2var::As<RovedEngine::Texture2D>(reinterpret_cast<System::Object*>(
            RovedEngine::Resources::Load(resourcePath, typeOf(ri2var::ClassOf<RovedEngine::Texture2D>())))))
    {
        _texture = ri2var::New<AdvEngineTexture>(texture);
        return true;
    }
    // The same path is tried again under another type, because a picture kept as its PNG or JPEG
    // file is found as a text asset.
    auto* file = ri2var::As<RovedEngine::TextAsset>(reinterpret_cast<System::Object*>(
        RovedEngine::Resources::Load(resourcePath, typeOf(ri2var::ClassOf<RovedEngine::TextAsset>()))));
    if (file == nullptr)
        return false;
    const bool mipmap = _info->get_IsTextureMipmap();
    _texture = AdvTextures::Decode(file->get_name(), file->get_bytes(), mipmap);
    // The bytes are read again from the bundle should the picture be needed again.
    RovedEngine::Resources::UnloadAsset(file);
    // True means that a resource was found, not that it is an image, so LoadResources does not set
    // a load error.
    if (_texture == nullptr)
    {
        RovedEngine::Debug::LogError(Concat({Str("Not an image: "), _fileName}));
        return true;
    }
    _textureDecoded = true;
    if (RovedEngine::Texture2D* decoded = EngineTextureOf(_texture))
    {
        RovedEngine::Texture2D* texture = WithoutAlphaWhenOpaque(decoded, mipmap);
        texture->set_wrapMode(RovedEngine::TextureWrapMode::Clamp);
        // The texture that came back may be a new one with the decoded one destroyed, so the slot
        // gets a fresh wrapper around it.
        _texture = ri2var::New<AdvEngineTexture>(texture);
    }
    return true;
}

void LoadableAssetFile::LoadAssetBundle(RovedEngine::WWW* download)
{
    _assetBundle = download->get_assetBundle();
    if (_assetBundle == nullptr)
    {
        RovedEngine::Debug::LogError(Concat({Str("The download is not an asset bundle: "), _fileName}));
        return;
    }
    auto* all = _assetBundle->LoadAllAssets();
    // False closes the bundle but keeps the assets loaded from it; true would destroy the very
    // asset used below.
    _assetBundle->Unload(false);
    if (all == nullptr || all->Length() == 0)
        ri2var::Throw<System::IndexOutOfRangeException>("The asset bundle holds no asset.");
    // Only the first asset is used, whatever else the bundle holds.
    RovedEngine::Object* asset = all->Data()[0];
    auto* textAsset = ri2var::As<RovedEngine::TextAsset>(reinterpret_cast<System::Object*>(asset));
    switch (get_FileType())
    {
    // Both slots are filled for either type, and ClearTextSlots empties them together.
    case AssetFileType::Text:
    case AssetFileType::Bytes:
        if (textAsset != nullptr)
        {
            _text = textAsset->get_text();
            _bytes = textAsset->get_bytes();
        }
        break;
    case AssetFileType::Csv:
        if (textAsset != nullptr)
            _csv = ri2var::New<StringGrid>(_fileName, GridType(), textAsset->get_text());
        break;
    case AssetFileType::Texture:
        if (auto* texture = ri2var::As<RovedEngine::Texture2D>(reinterpret_cast<System::Object*>(asset)))
            _texture = ri2var::New<AdvEngineTexture>(texture);
        break;
    case AssetFileType::Sound:
        if (auto* clip = ri2var::As<RovedEngine::AudioClip>(reinterpret_cast<System::Object*>(asset)))
            _sound = ri2var::New<EngineAudioClip>(clip);
        break;
    case AssetFileType::RovedObject:
        // Returns before the check below, which does not look at this slot.
        _object = asset;
        return;
    default:
        break;
    }
    if (_text == nullptr && _bytes == nullptr && _csv == nullptr && _texture == nullptr && _sound == nullptr)
        RovedEngine::Debug::LogError(Concat({Str("The asset bundle's asset is not of the file's type: "), _fileName}));
}

// ---- End, failure, unloading ----

void LoadableAssetFile::OnLoadEnd()
{
    // A dummy after a failed download has no bytes and is never cached.
    if (_info->get_IsNeedCacheWrite() && !_borrowed && _cacheBytes != nullptr)
        _cacheTable->WriteCacheFile(this);
    // Dropped in every case, so the raw bytes do not stay in memory beside the built asset.
    _cacheBytes = nullptr;
    if (_priority == int32_t(AssetFileLoadPriority::Preload))
    {
        if (_loadCallbackSecond != nullptr)
        {
            // The callbacks see a file in use, and Unload then releases the asset and sets
            // kNotLoaded again. In a preload the first callback runs only when there is a second
            // one.
            _loadState = kInUse;
            if (_loadCallbackFirst != nullptr)
                _loadCallbackFirst->Invoke(this);
            _loadCallbackSecond->Invoke(this);
            Unload();
        }
        else
            _loadState = kNotLoaded;
        return;
    }
    _loadState = kInUse;
    // Every user may have left while the file was loading.
    NoticeIfUnreferenced();
    // The sound has only been stored in the cache so far; memory size and callbacks wait for the
    // load that fills its slot.
    if (_reloadNeeded)
        return;
    // Must run before _streamState becomes kStreamLoaded below, since a sound that streamed is
    // recognised by kStreamPlayable and counted with a fixed size.
    ComputeMemorySize();
    if (_loadCallbackFirst != nullptr)
        _loadCallbackFirst->Invoke(this);
    if (_loadCallbackSecond != nullptr)
        _loadCallbackSecond->Invoke(this);
    _streamState = kStreamLoaded;
}

void LoadableAssetFile::OnLoadFailed(AssetFileAction* onError, AssetFileAction* onRetry)
{
    // Without the cache there is no stored copy to blame, so the failure is passed on as final.
    if (!_info->get_UseCache())
    {
        if (onError != nullptr)
            onError->Invoke(this);
        return;
    }
    // The cached copy is bad: drop it and fetch the file from the server again.
    _retryCount = 0;
    // The copy has to be gone before onRetry runs, or the retry would read it again. onRetry is
    // invoked without a null test, so it must be given, while onError may be null.
    _cacheTable->DeleteCache(_fileName);
    onRetry->Invoke(this);
}

void LoadableAssetFile::ComputeMemorySize()
{
    switch (get_FileType())
    {
    case AssetFileType::Text:
        // Strings are UTF-16, two bytes for each unit of the length.
        _memorySize = _text == nullptr ? 0 : 2 * _text->get_Length();
        break;
    case AssetFileType::Bytes:
        _memorySize = _bytes == nullptr ? 0 : int32_t(_bytes->Length());
        break;
    case AssetFileType::Texture:
        // An estimate at four bytes per pixel with both sides rounded up to powers of two,
        // whatever the real format: 1000 by 600 counts as 1024 * 1024 * 4 = 4194304 bytes.
        _memorySize = _texture == nullptr ? 0
                                          : RovedEngine::Mathf::NextPowerOfTwo(_texture->get_width()) *
                                                RovedEngine::Mathf::NextPowerOfTwo(_texture->get_height()) * 4;
        break;
    case AssetFileType::Sound:
        // A sound that streamed gets a fixed size. Otherwise each sample of each channel counts
        // four bytes: one second of stereo at 44100 Hz gives 44100 * 2 * 4 = 352800.
        if (_streamState == kStreamPlayable)
            _memorySize = kStreamingSoundMemorySize;
        else
            _memorySize = _sound == nullptr ? 0 : _sound->get_samples() * _sound->get_channels() * 4;
        break;
    case AssetFileType::Csv:
        _memorySize = _csv == nullptr ? 0 : 2 * _csv->get_TextLength();
        break;
    case AssetFileType::RovedObject:
        _memorySize = kObjectMemorySize;
        break;
    }
}

void LoadableAssetFile::Unload()
{
    // A dummy belongs to the settings that lent it and may sit in other files too, so the release
    // routines, which may destroy what they find, are passed over.
    if (!_borrowed)
    {
        if (_info->get_Source() == AssetFileSource::Resources)
            UnloadResources();
        else if (_info->get_IsAssetBundle())
            UnloadAssetBundle();
        else
            UnloadWWW();
    }
    if (_subFileList != nullptr)
    {
        // AddSubFile passed this file along as the user when it loaded the sub-file; that use is
        // given back before the lists forget the file.
        for (AssetFile* file : *_subFileList)
            file->Unuse(this);
        _subFiles->Clear();
        _subFileList->Clear();
    }
    // From here the file is as before its first load: version and flags can change again, and the
    // next ReadyToLoad sets a new priority.
    _memorySize = 0;
    _priority = int32_t(AssetFileLoadPriority::Preload);
    _loadState = kNotLoaded;
}

namespace
{
RovedEngine::AudioClip* EngineClipOf(IAdvAudioClip* sound)
{
    auto* clip = ri2var::As<EngineAudioClip>(sound);
    return clip != nullptr ? clip->get_Clip() : nullptr;
}
} // namespace

// Resources are the engine's to keep: they are handed back, not destroyed.
void LoadableAssetFile::UnloadResources()
{
    switch (get_FileType())
    {
    case AssetFileType::Texture:
        // A decoded texture was made by this file and not by the engine's resource loading, so it
        // is destroyed like a downloaded one, along with the sprites.
        if (_textureDecoded)
        {
            UnloadWWW();
            return;
        }
        if (RovedEngine::Texture2D* texture = EngineTextureOf(_texture))
            RovedEngine::Resources::UnloadAsset(texture);
        _texture = nullptr;
        break;
    case AssetFileType::Sound:
        if (RovedEngine::AudioClip* clip = EngineClipOf(_sound))
            RovedEngine::Resources::UnloadAsset(clip);
        _sound = nullptr;
        break;
    case AssetFileType::RovedObject:
        // Only the reference goes. The engine's UnloadAsset does not take game objects or
        // components, and this slot may hold one.
        _object = nullptr;
        break;
    default:
        ClearTextSlots();
    }
}

// Objects made from a download are this file's own.
void LoadableAssetFile::UnloadWWW()
{
    switch (get_FileType())
    {
    case AssetFileType::Texture:
        if (RovedEngine::Texture2D* texture = EngineTextureOf(_texture))
            RovedEngine::Object::Destroy(texture);
        _texture = nullptr;
        // The cached sprites draw from the texture just destroyed, so they have to go with it.
        DestroySprites();
        break;
    case AssetFileType::Sound:
        if (RovedEngine::AudioClip* clip = EngineClipOf(_sound))
            RovedEngine::Object::Destroy(clip);
        _sound = nullptr;
        break;
    case AssetFileType::RovedObject:
        RovedEngine::Debug::LogError(Concat({Str("A downloaded file holds no engine object to unload: "), _fileName}));
        _object = nullptr;
        break;
    default:
        ClearTextSlots();
    }
}

// A bundle's assets stay with the bundle's objects; only the sprites made here go.
void LoadableAssetFile::UnloadAssetBundle()
{
    switch (get_FileType())
    {
    case AssetFileType::Texture:
        _texture = nullptr;
        DestroySprites();
        break;
    case AssetFileType::Sound:
        _sound = nullptr;
        break;
    case AssetFileType::RovedObject:
        _object = nullptr;
        break;
    default:
        ClearTextSlots();
    }
}

// Empties all three slots whatever the type, since a bundle fills text and bytes together.
void LoadableAssetFile::ClearTextSlots()
{
    _text = nullptr;
    _bytes = nullptr;
    _csv = nullptr;
}

void LoadableAssetFile::DestroySprites()
{
    if (_spriteCache == nullptr)
        return;
    _spriteCache->ForEach([](GraphicInfo*, RovedEngine::Sprite* sprite) { RovedEngine::Object::Destroy(sprite); });
    // Without this GetSprite would go on handing out sprites that are already destroyed.
    _spriteCache->Clear();
}

RovedEngine::Sprite* CreateTextureSprite(IAdvTexture* texture, GraphicInfo* info, float pixelsPerUnit)
{
    if (info == nullptr)
        return ToolKit::CreateSprite(EngineTextureOf(texture), pixelsPerUnit);
    return ToolKit::CreateSprite(EngineTextureOf(texture), pixelsPerUnit, info->get_Pivot());
}

RovedEngine::Sprite* LoadableAssetFile::GetSprite(GraphicInfo* info, float pixelsPerUnit)
{
    // A sprite made without a GraphicInfo is not cached: each call makes a new one, which
    // DestroySprites does not reach, so the caller has to destroy it.
    if (info == nullptr)
        return CreateTextureSprite(get_Texture(), nullptr, pixelsPerUnit);
    if (_spriteCache == nullptr)
        _spriteCache = ri2var::New<SpriteCache>();
    RovedEngine::Sprite* sprite = nullptr;
    // The GraphicInfo alone is the key, so the scale of the first call stands: after a call with
    // 100 pixels per unit, a call with 50 for the same info gets the sprite made at 100.
    if (_spriteCache->TryGetValue(info, sprite))
        return sprite;
    sprite = CreateTextureSprite(get_Texture(), info, pixelsPerUnit);
    _spriteCache->Add(info, sprite);
    return sprite;
}

void LoadableAssetFile::set_SubFiles(AssetFileTableByPath* files)
{
    _subFiles = files;
    // The list repeats the table's files so that get_IsLoadEnd and Unload can walk them directly;
    // the two have to change together.
    _subFileList = ri2var::New<AssetFileList>();
    if (files != nullptr)
        files->ForEach([this](String*, AssetFile* file) { _subFileList->Add(file); });
}

AssetFileTableByPath* LoadableAssetFile::get_SubFiles()
{
    // Table and list are made as a pair, and get_IsLoadEnd takes a null list to mean that there
    // are no sub-files.
    if (_subFiles == nullptr)
    {
        _subFiles = ri2var::New<AssetFileTableByPath>();
        _subFileList = ri2var::New<AssetFileList>();
    }
    return _subFiles;
}

void LoadableAssetFile::AddSubFile(String* path)
{
    if (get_SubFiles()->ContainsKey(path))
        return;
    // During a preload the sub-file is merely preloaded as well. It is not entered in the table,
    // so this file does not count as its user.
    if (_priority == int32_t(AssetFileLoadPriority::Preload))
    {
        AssetFile* file = AssetFileManager::GetFileCreateIfMissing(path);
        if (file != nullptr)
        {
            // Comes before PreloadFile, since a changed version is refused once loading has begun.
            file->set_Version(get_Version());
            AssetFileManager::PreloadFile(file);
        }
        return;
    }
    // This file is passed as the user, which keeps the sub-file in use until Unload calls Unuse.
    AssetFile* file = AssetFileManager::LoadByPathAndVersion(path, get_Version(), this);
    if (file == nullptr)
        return;
    _subFiles->Add(path, file);
    _subFileList->Add(file);
}

void LoadableAssetFile::SetDummyAsset(AssetFileDummySettings* dummies)
{
    // The failed load now counts as one with content, so readers find the dummy instead of an
    // error.
    _loadError = false;
    // Keeps OnLoadEnd from writing the dummy into the cache under this file's name, and Unload
    // from destroying an object that is only lent.
    _borrowed = true;
    switch (get_FileType())
    {
    case AssetFileType::Text:
        _text = dummies->_text;
        break;
    case AssetFileType::Bytes:
        _bytes = dummies->_bytes;
        break;
    case AssetFileType::Texture:
        _texture = dummies->_texture;
        break;
    case AssetFileType::Sound:
        _sound = dummies->_sound;
        break;
    case AssetFileType::RovedObject:
        _object = dummies->_object;
        break;
    case AssetFileType::Csv: // an empty table, so readers find a grid
        _csv = ri2var::New<StringGrid>(_fileName, GridType(), StringEmpty());
        break;
    }
}

void LoadableAssetFile::Describe(ClassBuilder<LoadableAssetFile>& c)
{
    DescribeAssetFileMembers(c.Name("Zurad", "LoadableAssetFile").Implements<AssetFile>());
}
} // namespace Zurad
