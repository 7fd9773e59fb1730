/*
 * Decides where an asset is loaded from, whether it must be downloaded and where its cached copy
 * lies. Init derives the key, setting and source from the path, the convert-file list may then
 * raise the version, and the getters compare that version with the cached one on each call.
 * SetCachePath, DeleteOldCache and DeleteCache move a record through its cache states, in step
 * with the writes and deletions of AssetFileCacheTable. The helpers at the top make cache file
 * names from addresses and map platforms to asset bundle targets.
 */
#include "Game/ADV/Asset/AssetFileInfo.h"

#include "Game/ADV/Asset/ExtensionUtil.h"

#include "Game/ADV/File/AdvPlatform.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/File/Language.h"
#include "Managed/Engine/AssetBundles/AssetBundle.h"
#include "Managed/Engine/Core/Debug.h"

#include <algorithm>
#include <string>

namespace Zurad
{
using ri2var::ClassBuilder;
using ri2var::StringEmpty;

namespace
{
// Each flag is a single bit, so they combine: Streaming with Tsv is 9, a value with no name in
// this list.
constexpr System::EnumMember kAssetFileLoadFlagsMembers[] = {
    {u"None", 0}, {u"Streaming", 1}, {u"Sound3D", 2}, {u"TextureMipmap", 4}, {u"Tsv", 8}};
constexpr System::EnumMember kAssetBundleTargetMembers[] = {
    {u"None", 0}, {u"Android", 1}, {u"iOS", 2}, {u"WebPlayer", 4}, {u"WebGL", 8}, {u"Windows", 16}, {u"OSX", 32}};

bool IsSafeNameChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' ||
           c == u'.';
}

// One folder or file name that cannot climb out of or reroot the cache folder.
std::u16string SafeSegment(std::u16string_view segment)
{
    // Characters outside the permitted set are replaced one for one, so "b c.png" becomes
    // "b_c.png". Different names can therefore end up the same.
    std::u16string safe;
    for (char16_t c : segment)
        safe += IsSafeNameChar(c) ? c : u'_';
    // Only a segment made of nothing but dots is dropped; "a..b" keeps its dots.
    if (safe.find_first_not_of(u'.') == std::u16string::npos)
        return std::u16string(); // "", ".", "..": no name
    return safe;
}

// Host and path of an address as a relative path of safe segments.
std::u16string ReadableCacheName(std::u16string_view address)
{
    // Traced for "host/a/../b c.png?v=2": no scheme to skip, the query is cut off, ".." is dropped
    // and the result is "host/a/b_c.png". An address with no usable segment gives an empty name.
    size_t scheme = address.find(u"://");
    std::u16string_view rest = scheme == std::u16string_view::npos ? address : address.substr(scheme + 3);
    rest = rest.substr(0, std::min(rest.find(u'?'), rest.find(u'#')));
    std::u16string name;
    size_t start = 0;
    // The equal sign lets a trailing separator produce one last empty segment, which is skipped.
    // After the final segment start is size + 1 and the loop ends.
    while (start <= rest.size())
    {
        size_t end = std::min(rest.find_first_of(u"/\\", start), rest.size());
        std::u16string segment = SafeSegment(rest.substr(start, end - start));
        if (!segment.empty())
            name += (name.empty() ? u"" : u"/") + segment;
        start = end + 1;
    }
    return name;
}
} // namespace

std::span<const System::EnumMember> EnumMembers(AssetFileLoadFlags)
{
    return kAssetFileLoadFlagsMembers;
}
void Describe(ClassBuilder<AssetFileLoadFlags>& c)
{
    c.Name("Zurad", "AssetFileLoadFlags");
}
std::span<const System::EnumMember> EnumMembers(AssetBundleTargetFlags)
{
    return kAssetBundleTargetMembers;
}
void Describe(ClassBuilder<AssetBundleTargetFlags>& c)
{
    c.Name("Zurad", "AssetBundleTargetFlags");
}

// ---- AssetBundleHelper ----

AssetBundleTargetFlags AssetBundleHelper::GetTarget(int32_t platform)
{
    switch (platform)
    {
    case 1:
        return AssetBundleTargetFlags::OSX;
    case 2:
        return AssetBundleTargetFlags::Windows;
    case 3:
    case 5:
        return AssetBundleTargetFlags::WebPlayer;
    case 8:
        return AssetBundleTargetFlags::iOS;
    case 11:
        return AssetBundleTargetFlags::Android;
    case 17:
        return AssetBundleTargetFlags::WebGL;
    default:
        // An unlisted platform is not fatal: it is logged and yields None, which callers must
        // expect.
        RovedEngine::Debug::LogError(Concat({Str("No asset bundle target for the platform "), ToText(platform)}));
        return AssetBundleTargetFlags::None;
    }
}

AssetBundleTargetFlags AssetBundleHelper::GetCurrentTarget()
{
    return GetTarget(AdvPlatform::get_platform());
}

String* AssetBundleHelper::GetTargetName(AssetBundleTargetFlags target)
{
    // Matches whole values only. A combination such as Android with WebPlayer, 1 + 4, matches no
    // member and comes back as the text "5".
    for (const System::EnumMember& member : kAssetBundleTargetMembers)
        if (member.value == int64_t(target))
            return Str(member.name);
    return ToText(int32_t(target));
}

void AssetBundleHelper::Describe(ClassBuilder<AssetBundleHelper>& c)
{
    c.Name("Zurad", "AssetBundleHelper");
}

// ---- AssetFileInfo: creation and records ----

void AssetFileInfo::Ctor(String* path, AssetFileManagerSettings* settings, ConvertFileListManager* convertFiles)
{
    // -1 stands for no cached copy: it is below every usable version, so the comparisons further
    // down ask for a download.
    _cacheVersion = -1;
    _cachePath = StringEmpty();
    _oldCachePath = StringEmpty();
    Init(path, settings, convertFiles);
}

AssetFileInfo* AssetFileInfo::ReadFrom(BinaryReader* reader, AssetFileManagerSettings* settings,
                                       ConvertFileListManager* convertFiles)
{
    // Same fields in the same order as Write: key, cached version, cache path. Changing one side
    // means changing the other and the table's version.
    String* key = reader->ReadString();
    const int32_t cacheVersion = reader->ReadInt32();
    String* cachePath = reader->ReadString();
    auto* info = ri2var::New<AssetFileInfo>(key, settings, convertFiles);
    // Set after creation, because Ctor resets both cache fields.
    info->_cacheVersion = cacheVersion;
    info->_cachePath = OrEmpty(cachePath);
    return info;
}

int32_t AssetFileInfo::get_AudioType()
{
    // Judged by the file name rather than the cache path, since a numbered cache file has no
    // extension.
    return ExtensionUtil::GetAudioType(_fileName);
}

AssetFileInfo* AssetFileInfo::ReadOld(BinaryReader* reader, AssetFileManagerSettings* settings,
                                      ConvertFileListManager* convertFiles)
{
    String* key = reader->ReadString();
    // This integer and the one after the cache path are not used, but must be read, or the next
    // record would start in the wrong place.
    reader->ReadInt32();
    int32_t cacheVersion = reader->ReadInt32();
    String* cachePath = reader->ReadString();
    reader->ReadInt32();
    auto* info = ri2var::New<AssetFileInfo>(key, settings, convertFiles);
    info->_cacheVersion = cacheVersion;
    info->_cachePath = OrEmpty(cachePath);
    return info;
}

void AssetFileInfo::Write(BinaryWriter* writer)
{
    // Null texts are stored as empty ones, so a reader finds all three fields in every record.
    writer->Write(OrEmpty(get_Key()));
    writer->Write(_cacheVersion);
    writer->Write(OrEmpty(_cachePath));
}

void AssetFileInfo::Init(String* path, AssetFileManagerSettings* settings, ConvertFileListManager* convertFiles)
{
    // The key names the file in the cache table, which is stored: never with
    // the user name and password an address may carry. The file name is what
    // is fetched, credentials and all.
    InitKey(FilePathUtil::WithoutCredentials(path));
    _fileName = path;
    _setting = settings->FindSettingByPath(path);
    if (_setting->get_FileType() == AssetFileType::Csv &&
        FilePathUtil::CheckExtensionWithOutDouble(path, Str(AssetFileNames::kTsvExtension),
                                                  Str(AssetFileNames::kConvertedSuffix)))
        AddLoadFlags(AssetFileLoadFlags::Tsv);
    // The source has to be settled before the convert-file lookup below, because get_Conversion
    // depends on whether the file is on the server.
    if (FilePathUtil::IsUri(path))
        _source = AssetFileSource::Server;
    else
        _source = _setting->get_UseStreamingAssets() ? AssetFileSource::StreamingAssets : AssetFileSource::Resources;
    // Without a loaded list the lookup is put off until RefreshConvertFileInfos of the table runs.
    if (convertFiles != nullptr && convertFiles->get_IsLoadEnd())
        RefreshConvertFileInfo(convertFiles);
}

// ---- AssetFileInfo: versions and conversions ----

void AssetFileInfo::MergeVersion(int32_t version)
{
    // A negative version wins over any other, as it means the file is downloaded every time: -1
    // and 5 give -1. Otherwise the higher one counts: 3 and 5 give 5, in either order.
    _version = _version < 0 || version < 0 ? std::min(_version, version) : std::max(_version, version);
}

void AssetFileInfo::RefreshConvertFileInfo(ConvertFileListManager* convertFiles)
{
    ConvertFileInfo* found = nullptr;
    if (convertFiles->TryGetConvertFileInfo(_fileName, get_Conversion(), found))
    {
        _convertFileInfo = found;
        MergeVersion(found->get_Version());
    }
    else if (get_Conversion() == AssetFileConversion::AssetBundle)
        RovedEngine::Debug::LogError(Concat({Str("No convert-file list names the asset bundle of "), _fileName}));
}

AssetFileConversion AssetFileInfo::get_Conversion()
{
    // Worked out on each call, so the answer follows the current source.
    return _setting->GetConversion(get_IsServer());
}

bool AssetFileInfo::get_IsStreaming()
{
    // Only an unconverted sound can be streamed: converted data has to be decoded as a whole
    // first.
    return get_FileType() == AssetFileType::Sound && HasFlag(_loadFlags, AssetFileLoadFlags::Streaming) &&
           get_Conversion() == AssetFileConversion::None && _source != AssetFileSource::ServerNoCache;
}

bool AssetFileInfo::get_UseCache()
{
    // With version 3, a cached 3 or 4 is used and a cached 2 is not. A negative version rules the
    // copy out whatever its number.
    return _source == AssetFileSource::Server && _version >= 0 && !get_IsAssetBundle() && _cacheVersion >= _version;
}

bool AssetFileInfo::get_IsNeedCacheWrite()
{
    // For server files other than bundles this is the exact opposite of get_UseCache; the two
    // conditions must change together.
    return _source == AssetFileSource::Server && !get_IsAssetBundle() && (_cacheVersion < _version || _version < 0);
}

bool AssetFileInfo::get_IsNeedDownload()
{
    if (_source != AssetFileSource::Server)
        return false;
    // Bundles are kept in the engine's own cache, not under _cachePath, so the engine is asked
    // instead of comparing _cacheVersion.
    if (get_IsAssetBundle())
        return !RovedEngine::Caching::IsVersionCached(get_LoadPath(), _version);
    return _version < 0 || _cacheVersion < _version;
}

String* AssetFileInfo::get_LoadPath()
{
    // The cached copy comes first, so a current one spares the download.
    if (get_UseCache())
        return FilePathUtil::ToFileUrl(_cachePath);
    // Returned without URL encoding, as a resource is loaded by name and not by address.
    if (_source == AssetFileSource::Resources)
        return FilePathUtil::PathUnder(nullptr, _fileName);
    // A bundle that no list names falls through and is addressed by its own file name.
    if (get_IsAssetBundle() && _convertFileInfo != nullptr)
    {
        String* bundlePath = _convertFileInfo->get_FilePath();
        return bundlePath != nullptr ? FilePathUtil::EncodeUrl(FilePathUtil::AddTimeStamp(bundlePath)) : nullptr;
    }
    String* path = _fileName;
    // The suffix goes on before the time stamp, so that it belongs to the file name.
    if (get_Conversion() == AssetFileConversion::Converted)
        path = FilePathUtil::AddExtensionIfMissing(path, Str(AssetFileNames::kConvertedSuffix));
    if (get_IsServer())
    {
        if (get_FileType() != AssetFileType::Sound)
            path = FilePathUtil::AddTimeStamp(path);
    }
    else if ((path = FilePathUtil::ToStreamingAssetsPath(path)) == nullptr)
        return nullptr;
    return FilePathUtil::EncodeUrl(path);
}

bool AssetFileInfo::ConfineCachePath(String* cacheFolder)
{
    // An empty path means no copy, so there is nothing to confine and the record is accepted.
    if (View(_cachePath).empty())
        return true;
    String* confined = ri2var::ConfinePath(cacheFolder, _cachePath);
    // The path is left unchanged, but the table does not take in a refused record, so its file is
    // not touched later.
    if (confined == nullptr)
        return false;
    _cachePath = confined;
    return true;
}

// ---- AssetFileInfo: the cached copy ----

void AssetFileInfo::SetCachePath(int32_t number, String* cacheFolder, bool readable)
{
    // Remembered for DeleteOldCache, which may remove the old file only after the new one is
    // written.
    _oldCachePath = _cachePath;
    if (_source != AssetFileSource::Server)
    {
        RovedEngine::Debug::LogError(LanguageErrorMessages::Format(LanguageErrorMessage::AssetManagerMissing, {}));
        _cachePath = StringEmpty();
        return;
    }
    // The readable name comes from the key, which carries no credentials. If nothing usable is
    // left of it, the number serves: 12 gives the file name "12".
    std::u16string name = readable ? ReadableCacheName(View(get_Key())) : std::u16string();
    if (name.empty())
        name = std::u16string(View(ToText(number)));
    _cachePath = FilePathUtil::Combine({cacheFolder, Str(name)});
    // A negative version is recorded as 0, since -1 would say there is no copy. Such a copy is
    // still not used for loading, because get_UseCache also looks at _version.
    _cacheVersion = std::max(0, _version);
}

void AssetFileInfo::DeleteCache()
{
    if (View(_cachePath).size() > 0 && System::IO::File::Exists(_cachePath))
        System::IO::File::Delete(_cachePath);
    // Reset even when no file was found, so a record whose file has vanished no longer claims a
    // copy.
    _cacheVersion = -1;
    _cachePath = StringEmpty();
}

void AssetFileInfo::DeleteOldCache()
{
    // A readable name stays the same from one version to the next, so old and new path can be
    // equal; deleting then would remove the copy just written.
    if (View(_oldCachePath).size() > 0 && !TextEquals(_oldCachePath, _cachePath) &&
        System::IO::File::Exists(_oldCachePath))
        System::IO::File::Delete(_oldCachePath);
}

void AssetFileInfo::Describe(ClassBuilder<AssetFileInfo>& c)
{
    // The parent holds the key and makes the record an entry of the table, which casts its entries
    // back to this type.
    c.Name("Zurad", "AssetFileInfo").Parent<SerializableDictionaryKeyValue>();
}
} // namespace Zurad
