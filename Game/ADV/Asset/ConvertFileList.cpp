/*
 * Reads, writes and searches binary lists of converted files, nested as list, platform dictionary
 * and entry, with a format version checked at each of the three levels. The manager sorts paths
 * into local ones and addresses, loads them in a coroutine and turns their bytes into lists
 * through ReadList. A lookup runs down the same nesting and stops at the first entry found.
 * Entries point back to their dictionary and dictionaries to their list, which is how an entry
 * learns its folder. Read and Write at each level must keep the same field order, because the data
 * carries no field names.
 */
#include "Game/ADV/Asset/ConvertFileList.h"

#include "Game/ADV/Asset/AssetFileInfo.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/File/FileIOManager.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/File/Language.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Core/Debug.h"

#include <algorithm>

namespace Zurad
{
using ri2var::ClassBuilder;
using ri2var::kFieldPrivate;
using ri2var::StringEmpty;

namespace
{
// Shared by list, dictionary and entry: raising it changes what all three write and makes data
// written with 0 unreadable, since there is no branch for older layouts.
constexpr int32_t kConvertFileFormatVersion = 0;

void CheckConvertFileFormatVersion(int32_t version)
{
    if (version != kConvertFileFormatVersion)
        ri2var::Throw<System::IO::IOException>(
            Utf8(LanguageErrorMessages::Format(LanguageErrorMessage::UnknownVersion, {ToText(version)})).c_str());
}

StringArray* ReadNames(BinaryReader* reader)
{
    // With 5 bytes left, a count of 6 throws before the array is made, while 5 passes and could
    // just be met by five empty names of one length byte each.
    int32_t count = reader->ReadInt32();
    // Each name takes at least its length byte: a count beyond the bytes left is
    // damage, not a list to make room for.
    if (count < 0 || count > BinaryUtil::RemainingBytes(reader))
        ri2var::Throw<System::IO::IOException>("A convert-file list has a name count its data cannot hold.");
    auto* names = ri2var::NewArray<String*>(count);
    for (int32_t i = 0; i < count; ++i)
        names->Data()[i] = reader->ReadString();
    return names;
}

void WriteNames(BinaryWriter* writer, StringArray* names)
{
    // A null array is written as count 0, so it comes back from ReadNames as an empty array and
    // not as null.
    int32_t count = names == nullptr ? 0 : int32_t(names->Length());
    writer->Write(count);
    for (int32_t i = 0; i < count; ++i)
        writer->Write(OrEmpty(names->Data()[i]));
}

void AppendNames(std::u16string& text, StringArray* names)
{
    for (int32_t i = 0; names != nullptr && i < int32_t(names->Length()); ++i)
    {
        // The separator goes before every name but the first, so "a" and "b" give "a, b"; a null
        // or empty array adds nothing.
        text += i == 0 ? u"" : u", ";
        text += View(names->Data()[i]);
    }
}

std::u16string ToLower(std::u16string_view text)
{
    std::u16string lower(text);
    // Changes the ASCII letters A to Z and leaves other characters alone, so the result does not
    // depend on the locale: "Hero_É" becomes "hero_É".
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; });
    return lower;
}
} // namespace

// ---- ConvertFileInfo ----

void ConvertFileInfo::Ctor(String* name, ConvertFileInfoDictionary* owner)
{
    _name = name;
    _owner = owner;
    // Empty arrays rather than null, so code that walks the dependencies of a new entry needs no
    // null check.
    _allDependencies = ri2var::NewArray<String*>(0);
    _directDependencies = ri2var::NewArray<String*>(0);
}

void ConvertFileInfo::Ctor(String* name, RovedEngine::AssetBundleManifest* manifest, ConvertFileInfoDictionary* owner)
{
    _name = name;
    _owner = owner;
    _hash = manifest->GetAssetBundleHash(name);
    _allDependencies = manifest->GetAllDependencies(name);
    _directDependencies = manifest->GetDirectDependencies(name);
}

void ConvertFileInfo::Ctor(BinaryReader* reader, ConvertFileInfoDictionary* owner)
{
    _owner = owner;
    Read(reader);
}

String* ConvertFileInfo::get_FilePath()
{
    // The folder is asked from the owner at each call and not stored in the entry, so the path
    // follows whichever dictionary set_Owner last gave it.
    String* folder = _owner == nullptr ? StringEmpty() : _owner->get_DirectoryPath();
    return ri2var::ConfinePath(folder, _name, FilePathUtil::IsUri(folder));
}

bool ConvertFileInfo::UpdateFromManifest(RovedEngine::AssetBundleManifest* manifest)
{
    const RovedEngine::Hash128 hash = manifest->GetAssetBundleHash(_name);
    // The hash alone decides: while it is equal, the dependency lists are not compared or
    // refreshed, and the version stays as it is.
    if (RovedEngine::Hash128::op_Equality(hash, _hash))
        return false;
    // An entry at version 3 whose hash changed becomes 4. Hash and dependencies are replaced in
    // the same step, so a second call with the same manifest returns false and does not count up
    // again.
    ++_version;
    _hash = hash;
    _allDependencies = manifest->GetAllDependencies(_name);
    _directDependencies = manifest->GetDirectDependencies(_name);
    RovedEngine::Debug::Log(Concat({Str("Converted file "), _name, Str(" is now version "), ToText(_version)}));
    return true;
}

void ConvertFileInfo::Read(BinaryReader* reader)
{
    CheckConvertFileFormatVersion(reader->ReadInt32());
    _name = reader->ReadString();
    _version = reader->ReadInt32();
    // The hash is stored as text, so this parse has to accept what ToString produced in Write.
    _hash = RovedEngine::Hash128::Parse(reader->ReadString());
    _allDependencies = ReadNames(reader);
    _directDependencies = ReadNames(reader);
}

void ConvertFileInfo::Write(BinaryWriter* writer)
{
    writer->Write(kConvertFileFormatVersion);
    writer->Write(OrEmpty(_name));
    writer->Write(_version);
    writer->Write(_hash.ToString());
    WriteNames(writer, _allDependencies);
    WriteNames(writer, _directDependencies);
}

void ConvertFileInfo::AppendSummary(std::u16string& text)
{
    text += View(_name);
    text += u" : ";
    text += View(ToText(_version));
    text += u"\n";
}

void ConvertFileInfo::AppendDetails(std::u16string& text)
{
    text += View(_name);
    text += u" : version ";
    text += View(ToText(_version));
    text += u", hash ";
    text += View(_hash.ToString());
    text += u", all dependencies [";
    // All dependencies include the indirect ones; the direct list that follows holds just the
    // names this entry refers to itself.
    AppendNames(text, _allDependencies);
    text += u"], direct dependencies [";
    AppendNames(text, _directDependencies);
    text += u"]\n";
}

void ConvertFileInfo::Describe(ClassBuilder<ConvertFileInfo>& c)
{
    c.Name("Zurad", "ConvertFileInfo");
}

// ---- ConvertFileInfoDictionary ----

void ConvertFileInfoDictionary::Ctor(ConvertFileList* ownerList, String* platform)
{
    _values = ri2var::New<ConvertFileInfoList>();
    _lookup = ri2var::New<ConvertFileInfoLookup>();
    _ownerList = ownerList;
    _platform = platform;
}

String* ConvertFileInfoDictionary::get_DirectoryPath()
{
    return _ownerList == nullptr ? StringEmpty() : _ownerList->get_Directory();
}

void ConvertFileInfoDictionary::Add(ConvertFileInfo* info)
{
    // The lookup goes first because it can throw: a repeated name then leaves the ordered list
    // untouched, and both collections keep the same entries.
    _lookup->Add(info->get_Name(), info); // throws on a repeated name
    _values->Add(info);
}

bool ConvertFileInfoDictionary::TryGetValue(String* name, ConvertFileInfo*& info)
{
    info = nullptr;
    // The null test comes before the lookup because a dictionary throws on a null key; here a null
    // name simply counts as not found.
    return name != nullptr && _lookup->TryGetValue(name, info);
}

void ConvertFileInfoDictionary::Read(BinaryReader* reader)
{
    CheckConvertFileFormatVersion(reader->ReadInt32());
    int32_t count = reader->ReadInt32();
    // Entries are added to those already present, so the dictionary should be new, as
    // ConvertFileList::Read makes it; reading the same data into it twice throws on the first
    // repeated name.
    for (int32_t i = 0; i < count; ++i)
        Add(ri2var::New<ConvertFileInfo>(reader, this));
}

void ConvertFileInfoDictionary::Write(BinaryWriter* writer)
{
    writer->Write(kConvertFileFormatVersion);
    writer->Write(_values->get_Count());
    // Written in the order of adding, which Read restores by adding them one after another.
    for (ConvertFileInfo* info : *_values)
        info->Write(writer);
}

void ConvertFileInfoDictionary::AppendSummary(std::u16string& text)
{
    for (ConvertFileInfo* info : *_values)
        info->AppendSummary(text);
}

void ConvertFileInfoDictionary::AppendDetails(std::u16string& text)
{
    for (ConvertFileInfo* info : *_values)
        info->AppendDetails(text);
}

void ConvertFileInfoDictionary::Describe(ClassBuilder<ConvertFileInfoDictionary>& c)
{
    c.Name("Zurad", "ConvertFileInfoDictionary");
}

// ---- ConvertFileList ----

void ConvertFileList::Ctor(String* filePath)
{
    _dictionaries = ri2var::New<ConvertFileInfoDictionaryList>();
    _filePath = OrEmpty(filePath);
    // Derived once from the file path; converted files are looked up by their path relative to
    // this folder.
    _directory = FilePathUtil::GetDirectoryPath(_filePath);
}

ConvertFileInfoDictionary* ConvertFileList::FindDictionary(String* platform)
{
    for (ConvertFileInfoDictionary* dictionary : *_dictionaries)
        if (TextEquals(dictionary->get_Platform(), platform))
            return dictionary;
    return nullptr;
}

void ConvertFileList::AddDictionary(ConvertFileInfoDictionary* dictionary)
{
    if (FindDictionary(dictionary->get_Platform()) != nullptr)
        ri2var::Throw<System::ArgumentException>("A platform is listed twice in a convert-file list.");
    _dictionaries->Add(dictionary);
}

bool ConvertFileList::TryGetConvertFileInfo(String* path, AssetFileConversion conversion, ConvertFileInfo*& info)
{
    info = nullptr;
    if (conversion == AssetFileConversion::AssetBundle)
    {
        // Bundle entries are matched by lower-case file name without folder or extension, so
        // "Chara/Hero.png" looks for "hero". Files of the same name in different folders therefore
        // share one entry.
        std::u16string name = ToLower(View(FilePathUtil::GetFileNameWithoutExtension(path)));
        if (name.empty())
            return false;
        // Bundles differ per platform, so the current target's dictionary is the one consulted;
        // without it the answer is false, not an entry of another platform.
        ConvertFileInfoDictionary* dictionary =
            FindDictionary(AssetBundleHelper::GetTargetName(AssetBundleHelper::GetCurrentTarget()));
        return dictionary != nullptr && dictionary->TryGetValue(Str(name), info);
    }
    if (conversion == AssetFileConversion::Converted)
    {
        // A path outside this list's folder cannot belong to it, and the check must precede
        // cutting the folder off the path.
        if (!FilePathUtil::IsUnderDirectory(path, _directory))
            return false;
        String* relative = FilePathUtil::RemoveDirectory(path, _directory);
        // Encoded files are searched across platforms in list order, by relative path with its
        // case unchanged.
        for (ConvertFileInfoDictionary* dictionary : *_dictionaries)
            if (dictionary->TryGetValue(relative, info))
                return true;
    }
    // Reached for None and Plain too, which have no entries in these lists.
    return false;
}

void ConvertFileList::Read(BinaryReader* reader)
{
    int32_t magic = reader->ReadInt32();
    // Tested before the old dictionaries are cleared, so bytes that are no convert-file list leave
    // them in place.
    if (magic != MagicID)
        ri2var::Throw<System::IO::IOException>(
            ("Not a convert-file list: its magic id is " + std::to_string(magic)).c_str());
    _dictionaries->Clear();
    CheckConvertFileFormatVersion(reader->ReadInt32());
    int32_t count = reader->ReadInt32();
    for (int32_t i = 0; i < count; ++i)
    {
        // The platform name stands in front of the dictionary's own block and is read here,
        // matching Write, which puts it out before calling the dictionary.
        auto* dictionary = ri2var::New<ConvertFileInfoDictionary>(this, reader->ReadString());
        dictionary->Read(reader);
        // Added after its entries are read, so a dictionary that fails halfway does not enter the
        // list.
        AddDictionary(dictionary);
    }
}

void ConvertFileList::Write(BinaryWriter* writer)
{
    writer->Write(MagicID);
    writer->Write(kConvertFileFormatVersion);
    writer->Write(_dictionaries->get_Count());
    for (ConvertFileInfoDictionary* dictionary : *_dictionaries)
    {
        writer->Write(OrEmpty(dictionary->get_Platform()));
        dictionary->Write(writer);
    }
}

String* ConvertFileList::ToDebugString(bool details)
{
    std::u16string text;
    for (ConvertFileInfoDictionary* dictionary : *_dictionaries)
    {
        text += u"[";
        text += View(dictionary->get_Platform());
        text += u"]\n";
        if (details)
            dictionary->AppendDetails(text);
        else
            dictionary->AppendSummary(text);
    }
    return Str(text);
}

void ConvertFileList::Describe(ClassBuilder<ConvertFileList>& c)
{
    c.Name("Zurad", "ConvertFileList");
}

// ---- ConvertFileListManager ----

void ConvertFileListManager::Ctor()
{
    _urlList = ri2var::New<StringList>();
    _localList = ri2var::New<StringList>();
    _lists = ri2var::New<ConvertFileListList>();
    _loadingFiles = ri2var::New<System::Collections::Generic::List<System::Object*>>();
}

void ConvertFileListManager::Load(std::span<String* const> paths, int32_t version, System::Action<>* onLoaded)
{
    AddPaths(paths);
    StartLoad(version, onLoaded);
}

void ConvertFileListManager::StartLoad(int32_t version, System::Action<>* onLoaded)
{
    StartCoroutine(LoadAsync(version, onLoaded));
}

bool ConvertFileListManager::IsLoading()
{
    // With no files requested the answer is false, so a run without paths goes on without waiting.
    for (System::Object* file : *_loadingFiles)
        if (!static_cast<AssetFile*>(file)->get_IsLoadEnd())
            return true;
    return false;
}

ri2var::Coroutine ConvertFileListManager::LoadAsync(int32_t version, System::Action<>* onLoaded)
{
    // Local lists are requested before addresses and read in that order, so within one run a local
    // list answers a lookup ahead of a downloaded one. The version applies to addresses alone.
    for (String* path : *_localList)
        if (String* url = FilePathUtil::ToStreamingAssetsPath(path))
            _loadingFiles->Add(AssetFileManager::LoadByPath(url, this));
    for (String* url : *_urlList)
        _loadingFiles->Add(AssetFileManager::LoadByPathAndVersion(url, version, this));
    // Gives control back until every requested file has ended loading; reading starts after that,
    // not file by file.
    while (IsLoading())
        co_yield nullptr;
    for (System::Object* entry : *_loadingFiles)
    {
        auto* file = static_cast<AssetFile*>(entry);
        ReadList(file->get_FileName(), file->get_Bytes()); // a broken list ends the run here
        // Releases the hold taken by passing this as the user when loading; the bytes have been
        // read into the list by then.
        file->Unuse(this);
    }
    _loadingFiles->Clear();
    // Set before the callback, so code run from it already sees loading as ended and can look up
    // entries.
    _isLoadEnd = true;
    if (onLoaded != nullptr)
        onLoaded->Invoke();
}

void ConvertFileListManager::AddPaths(std::span<String* const> paths)
{
    for (String* path : paths)
    {
        if (path == nullptr || path->get_Length() == 0)
            continue;
        (FilePathUtil::IsUri(path) ? _urlList : _localList)->Add(path);
    }
}

ConvertFileList* ConvertFileListManager::ReadList(String* filePath, ByteArray* bytes)
{
    auto* list = ri2var::New<ConvertFileList>(filePath);
    BinaryBufferUtil::ReadBuffer(bytes, [list](BinaryReader* reader) { list->Read(reader); });
    // Kept only after the whole buffer was read, so lookups do not meet a half-read list.
    _lists->Add(list);
    return list;
}

bool ConvertFileListManager::TryGetConvertFileInfo(String* path, AssetFileConversion conversion, ConvertFileInfo*& info)
{
    info = nullptr;
    for (ConvertFileList* list : *_lists)
        if (list->TryGetConvertFileInfo(path, conversion, info))
            return true;
    return false;
}

void ConvertFileListManager::Describe(ClassBuilder<ConvertFileListManager>& c)
{
    using Self = ConvertFileListManager;
    c.Name("Zurad", "ConvertFileListManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/File/ConvertFileListManager")
        .RI2VAR_FIELD(_urlList, kFieldPrivate)
        .RI2VAR_FIELD(_localList, kFieldPrivate)
        .Constructor<&Self::Ctor>();
}
} // namespace Zurad
