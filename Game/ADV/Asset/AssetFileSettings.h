#pragma once

// Which file type a path is, where it loads from and how its bytes are stored:
// the resource load type chosen at start-up and one setting per file type with
// its extensions.

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Text.h"
#include "Game/ADV/AdvText.h"

#include <span>

namespace Zurad
{
enum class AssetFileType : int32_t
{
    Text = 0,
    Bytes = 1,
    Texture = 2,
    Sound = 3,
    Csv = 4,
    RovedObject = 5,
};
std::span<const System::EnumMember> EnumMembers(AssetFileType);
void Describe(ri2var::ClassBuilder<AssetFileType>& c);

enum class AssetFileLoadType : int32_t
{
    Local = 0,
    LocalCompressed = 1,
    Server = 2,
    ServerPure = 3,
    PerFileType = 4,
};
std::span<const System::EnumMember> EnumMembers(AssetFileLoadType);
void Describe(ri2var::ClassBuilder<AssetFileLoadType>& c);

enum class AssetFileSource : int32_t
{
    Server = 0,
    ServerNoCache = 1,
    StreamingAssets = 2,
    Resources = 3,
};
std::span<const System::EnumMember> EnumMembers(AssetFileSource);
void Describe(ri2var::ClassBuilder<AssetFileSource>& c);

enum class AssetFileConversion : int32_t
{
    None = 0,
    Plain = 1,
    Converted = 2,
    AssetBundle = 3,
};
std::span<const System::EnumMember> EnumMembers(AssetFileConversion);
void Describe(ri2var::ClassBuilder<AssetFileConversion>& c);

// Names of the framework's own file forms.
struct AssetFileNames
{
    // Appended to the name of a file stored encoded by the file I/O manager.
    static constexpr const char* kConvertedSuffix = ".zrdc";
    // The table extension read as tab-separated.
    static constexpr const char* kTsvExtension = ".tsv";
    // Never part of a file path: a path written with backslashes keys a second
    // file for a picture already known under its '/' path, which loads it twice.
    static constexpr std::u16string_view kForbiddenPathText = u"\\";
    static bool HasForbiddenText(String* path)
    {
        return path != nullptr && View(path).find(kForbiddenPathText) != std::u16string_view::npos;
    }
};

struct AssetFileManagerSettings;
using StringList = System::Collections::Generic::List<String*>;

struct AssetFileSetting : System::Object
{
    AssetFileType _fileType;
    bool _useStreamingAssets;
    AssetFileConversion _defaultConversion;
    StringList* _extensions;
    AssetFileManagerSettings* _owner; // not stored

    // For a setting read from stored data.
    void Ctor();
    void Ctor(AssetFileType fileType, std::initializer_list<const char*> extensions);
    AssetFileType get_FileType() { return _fileType; }
    AssetFileManagerSettings* get_Owner() { return _owner; }
    void set_Owner(AssetFileManagerSettings* owner) { _owner = owner; }
    AssetFileLoadType get_LoadType();
    void set_UseStreamingAssetsFlag(bool value) { _useStreamingAssets = value; }
    void set_DefaultConversion(AssetFileConversion conversion);
    AssetFileConversion get_DefaultConversion() { return _defaultConversion; }
    StringList* get_Extensions() { return _extensions; }
    void AddExtensions(std::span<String* const> extensions);
    // The path's extension, looked at through the converted-file suffix, is one
    // of the listed ones (case-sensitive).
    bool Contains(String* path);
    // The extension as Contains takes it from a path (double extensions read as one).
    static String* ExtensionOf(String* path);
    // As ExtensionOf, in place: every registered path is classified by it.
    static std::u16string_view ExtensionViewOf(String* path);
    bool ContainsExtension(String* extension);
    bool ContainsExtension(std::u16string_view extension);
    bool get_UseStreamingAssets();
    AssetFileConversion GetConversionForLoadType();
    AssetFileConversion GetConversion(bool isServer);

    static void Describe(ri2var::ClassBuilder<AssetFileSetting>& c);
};

using AssetFileSettingList = System::Collections::Generic::List<AssetFileSetting*>;

struct AssetFileManagerSettings : System::Object
{
    AssetFileLoadType _loadType;
    AssetFileSettingList* _fileSettings;

    void Ctor();
    AssetFileLoadType get_LoadType() { return _loadType; }
    void set_LoadType(AssetFileLoadType loadType) { _loadType = loadType; }
    AssetFileSettingList* get_FileSettings() { return _fileSettings; }
    AssetFileSetting* FindSettingByType(AssetFileType type);
    AssetFileSetting* FindSettingByPath(String* path);
    void AddExtensions(AssetFileType type, std::span<String* const> extensions);
    // Settings read from stored data belong to these settings again.
    void OnBeforeSerialize() {}
    void OnAfterDeserialize();

    static void Describe(ri2var::ClassBuilder<AssetFileManagerSettings>& c);
};

// A path with the version asked for it.
struct AssetFilePathInfo : System::Object
{
    String* _path;
    int32_t _version;

    void Ctor(String* path, int32_t version)
    {
        _path = path;
        _version = version;
    }
    String* get_Path() { return _path; }
    void set_Path(String* path) { _path = path; }
    int32_t get_Version() { return _version; }
    void set_Version(int32_t version) { _version = version; }

    static void Describe(ri2var::ClassBuilder<AssetFilePathInfo>& c);
};
} // namespace Zurad
