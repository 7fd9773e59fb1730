/*
 * Decides from a path's extension which kind of file it is, and from the load type which converted
 * form of it to expect. The manager settings hold one setting per file type and search them in
 * list order. Each setting points back to the manager settings as its owner and reads the shared
 * load type through it, so that link must be set again after deserialization. GetConversion
 * combines the load type, the file type and whether the file comes from a server.
 */
#include "Game/ADV/Asset/AssetFileSettings.h"

#include "Game/ADV/File/FilePathUtil.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Serialize/SerializationCallbackReceiver.h"

namespace Zurad
{
using ri2var::ClassBuilder;
using ri2var::kFieldNotSerialized;
using ri2var::kFieldPrivate;

namespace
{
// Each name is paired with its number by hand, so a change to an enum must be repeated in its
// table here.
constexpr System::EnumMember kAssetFileTypeMembers[] = {{u"Text", 0},  {u"Bytes", 1}, {u"Texture", 2},
                                                        {u"Sound", 3}, {u"Csv", 4},   {u"RovedObject", 5}};
constexpr System::EnumMember kAssetFileLoadTypeMembers[] = {
    {u"Local", 0}, {u"LocalCompressed", 1}, {u"Server", 2}, {u"ServerPure", 3}, {u"PerFileType", 4}};
constexpr System::EnumMember kAssetFileSourceMembers[] = {
    {u"Server", 0}, {u"ServerNoCache", 1}, {u"StreamingAssets", 2}, {u"Resources", 3}};
constexpr System::EnumMember kAssetFileConversionMembers[] = {
    {u"None", 0}, {u"Plain", 1}, {u"Converted", 2}, {u"AssetBundle", 3}};
} // namespace

// The unnamed argument only picks the overload by its type. The table has static storage, so the
// returned span stays valid.
std::span<const System::EnumMember> EnumMembers(AssetFileType)
{
    return kAssetFileTypeMembers;
}
void Describe(ClassBuilder<AssetFileType>& c)
{
    c.Name("Zurad", "AssetFileType");
}
std::span<const System::EnumMember> EnumMembers(AssetFileLoadType)
{
    return kAssetFileLoadTypeMembers;
}
void Describe(ClassBuilder<AssetFileLoadType>& c)
{
    c.Name("Zurad", "AssetFileLoadType");
}
std::span<const System::EnumMember> EnumMembers(AssetFileSource)
{
    return kAssetFileSourceMembers;
}
void Describe(ClassBuilder<AssetFileSource>& c)
{
    c.Name("Zurad", "AssetFileSource");
}
std::span<const System::EnumMember> EnumMembers(AssetFileConversion)
{
    return kAssetFileConversionMembers;
}
void Describe(ClassBuilder<AssetFileConversion>& c)
{
    c.Name("Zurad", "AssetFileConversion");
}

// ---- AssetFileSetting ----

void AssetFileSetting::Ctor()
{
    _defaultConversion = AssetFileConversion::None;
    _extensions = ri2var::New<StringList>();
}

void AssetFileSetting::Ctor(AssetFileType fileType, std::initializer_list<const char*> extensions)
{
    _fileType = fileType;
    _defaultConversion = AssetFileConversion::None;
    _extensions = ri2var::New<StringList>();
    for (const char* extension : extensions)
        _extensions->Add(Str(extension));
}

// Read through the owner on each call, so a changed load type counts at once for all settings.
// Without an owner the answer is Local.
AssetFileLoadType AssetFileSetting::get_LoadType()
{
    return _owner == nullptr ? AssetFileLoadType::Local : _owner->get_LoadType();
}

// The value is adjusted before it is stored: Plain on a Sound setting becomes AssetBundle, while
// None stays None. A RovedObject setting ends up with AssetBundle whatever is passed. The other
// types keep what they are given.
void AssetFileSetting::set_DefaultConversion(AssetFileConversion conversion)
{
    // Sounds are either unconverted or in bundles; objects always come from bundles.
    if (_fileType == AssetFileType::Sound &&
        (conversion == AssetFileConversion::Plain || conversion == AssetFileConversion::Converted))
        conversion = AssetFileConversion::AssetBundle;
    else if (_fileType == AssetFileType::RovedObject)
        conversion = AssetFileConversion::AssetBundle;
    _defaultConversion = conversion;
}

// The check runs against the growing list, so an extension given twice in one call is also added
// once.
void AssetFileSetting::AddExtensions(std::span<String* const> extensions)
{
    // A component that adds its extensions at each boot lists them once.
    for (String* extension : extensions)
        if (!ContainsExtension(extension))
            _extensions->Add(extension);
}

bool AssetFileSetting::Contains(String* path)
{
    return ContainsExtension(ExtensionViewOf(path));
}

// Makes a string for callers that need one; the lookups here compare the view and skip that step.
String* AssetFileSetting::ExtensionOf(String* path)
{
    std::u16string_view extension = ExtensionViewOf(path);
    return extension.empty() ? ri2var::StringEmpty() : Str(extension);
}

std::u16string_view AssetFileSetting::ExtensionViewOf(String* path)
{
    // A UTF-16 copy of the narrow suffix constant, needed for comparing with string views. The
    // assertion compares only the lengths, so change both spellings together.
    static constexpr std::u16string_view kConvertedSuffixView = u".zrdc";
    static_assert(kConvertedSuffixView.size() == std::char_traits<char>::length(AssetFileNames::kConvertedSuffix));
    return FilePathUtil::ExtensionViewWithOutDouble(path, kConvertedSuffixView);
}

bool AssetFileSetting::ContainsExtension(String* extension)
{
    for (String* listed : *_extensions)
        if (TextEquals(listed, extension))
            return true;
    return false;
}

bool AssetFileSetting::ContainsExtension(std::u16string_view extension)
{
    // The list is serialized and may hold null entries, which are skipped before their text is
    // read.
    for (String* listed : *_extensions)
        if (listed != nullptr && View(listed) == extension)
            return true;
    return false;
}

// Only PerFileType, or a value outside the listed ones, reaches the setting's own flag. With
// LocalCompressed a Texture gives true and a Sound false, whatever the flag says.
bool AssetFileSetting::get_UseStreamingAssets()
{
    switch (get_LoadType())
    {
    case AssetFileLoadType::Local:
    case AssetFileLoadType::Server:
    case AssetFileLoadType::ServerPure:
        return false;
    case AssetFileLoadType::LocalCompressed:
        return _fileType == AssetFileType::Texture;
    default:
        return _useStreamingAssets;
    }
}

// The stored default conversion counts only in the last branch; the other load types fix the
// result by file type. A Sound, for example, gives AssetBundle for Server but None for ServerPure,
// where a Texture gives Plain.
AssetFileConversion AssetFileSetting::GetConversionForLoadType()
{
    switch (get_LoadType())
    {
    case AssetFileLoadType::Local:
        return AssetFileConversion::None;
    case AssetFileLoadType::LocalCompressed:
        return _fileType == AssetFileType::Texture ? AssetFileConversion::Converted : AssetFileConversion::None;
    case AssetFileLoadType::Server:
        return _fileType == AssetFileType::Sound || _fileType == AssetFileType::RovedObject
                   ? AssetFileConversion::AssetBundle
                   : AssetFileConversion::Converted;
    case AssetFileLoadType::ServerPure:
        if (_fileType == AssetFileType::RovedObject)
            return AssetFileConversion::AssetBundle;
        return _fileType == AssetFileType::Sound ? AssetFileConversion::None : AssetFileConversion::Plain;
    default:
        return _defaultConversion;
    }
}

// The condition groups as (streaming assets or server) before the choice. With load type Server, a
// Texture gives Converted when isServer is true, but None when it is false, because that load type
// never uses streaming assets.
AssetFileConversion AssetFileSetting::GetConversion(bool isServer)
{
    // Files in the resource folders are always used as they are.
    return get_UseStreamingAssets() || isServer ? GetConversionForLoadType() : AssetFileConversion::None;
}

void AssetFileSetting::Describe(ClassBuilder<AssetFileSetting>& c)
{
    using Self = AssetFileSetting;
    using RovedEngine::SerializeField;
    // The owner is kept out of serialization and restored by the manager settings. The cast picks
    // the constructor without arguments, as Ctor is overloaded.
    c.Name("Zurad", "AssetFileSetting")
        .Serializable()
        .RI2VAR_FIELD(_fileType, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_useStreamingAssets, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_defaultConversion, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_extensions, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_owner, kFieldPrivate | kFieldNotSerialized)
        .Constructor<static_cast<void (Self::*)()>(&Self::Ctor)>();
}

// ---- AssetFileManagerSettings ----

void AssetFileManagerSettings::Ctor()
{
    _loadType = AssetFileLoadType::Local;
    _fileSettings = ri2var::New<AssetFileSettingList>();
    // First match wins: the order decides for an extension listed twice.
    _fileSettings->Add(
        ri2var::New<AssetFileSetting>(AssetFileType::Bytes, std::initializer_list<const char*>{".bytes", ".dat"}));
    _fileSettings->Add(ri2var::New<AssetFileSetting>(
        AssetFileType::Text,
        std::initializer_list<const char*>{".txt", ".html", ".htm", ".xml", ".json", ".yaml", ".fnt"}));
    _fileSettings->Add(ri2var::New<AssetFileSetting>(AssetFileType::Texture,
                                                     std::initializer_list<const char*>{".png", ".jpg", ".bmp"}));
    _fileSettings->Add(ri2var::New<AssetFileSetting>(AssetFileType::Sound,
                                                     std::initializer_list<const char*>{".wav", ".ogg", ".mp3"}));
    _fileSettings->Add(ri2var::New<AssetFileSetting>(
        AssetFileType::Csv, std::initializer_list<const char*>{".csv", AssetFileNames::kTsvExtension}));
    // The empty entry matches a path whose extension view is empty.
    _fileSettings->Add(
        ri2var::New<AssetFileSetting>(AssetFileType::RovedObject, std::initializer_list<const char*>{""}));
    for (AssetFileSetting* setting : *_fileSettings)
        setting->set_Owner(this);
}

AssetFileSetting* AssetFileManagerSettings::FindSettingByType(AssetFileType type)
{
    for (AssetFileSetting* setting : *_fileSettings)
        if (setting->get_FileType() == type)
            return setting;
    return nullptr;
}

// The extension is worked out once and compared with each setting in turn. An extension nobody
// lists falls back to the RovedObject setting, so the result is null only when the list has no
// such setting either.
AssetFileSetting* AssetFileManagerSettings::FindSettingByPath(String* path)
{
    std::u16string_view extension = AssetFileSetting::ExtensionViewOf(path);
    for (AssetFileSetting* setting : *_fileSettings)
        if (setting->ContainsExtension(extension))
            return setting;
    return FindSettingByType(AssetFileType::RovedObject);
}

void AssetFileManagerSettings::AddExtensions(AssetFileType type, std::span<String* const> extensions)
{
    // A type without a setting is passed over silently, and its extensions are dropped.
    if (AssetFileSetting* setting = FindSettingByType(type))
        setting->AddExtensions(extensions);
}

// Restored settings come back without an owner, and until this runs they would all report Local as
// their load type. Null entries in the list are skipped.
void AssetFileManagerSettings::OnAfterDeserialize()
{
    for (AssetFileSetting* setting : *_fileSettings)
        if (setting != nullptr)
            setting->set_Owner(this);
}

void AssetFileManagerSettings::Describe(ClassBuilder<AssetFileManagerSettings>& c)
{
    using Self = AssetFileManagerSettings;
    using RovedEngine::SerializeField;
    // Both callbacks of the receiver interface are described because the runtime binds an
    // implementation by its described methods.
    c.Name("Zurad", "AssetFileManagerSettings")
        .Serializable()
        .Implements<RovedEngine::ISerializationCallbackReceiver>()
        .RI2VAR_FIELD(_loadType, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_fileSettings, kFieldPrivate)
        .Attribute<SerializeField>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(OnBeforeSerialize)
        .RI2VAR_METHOD(OnAfterDeserialize);
}

void AssetFilePathInfo::Describe(ClassBuilder<AssetFilePathInfo>& c)
{
    c.Name("Zurad", "AssetFilePathInfo");
}
} // namespace Zurad
