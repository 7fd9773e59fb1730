/*
 * Turns the file names in a JSON model description into paths under the description's folder,
 * attaches them to its asset file as sub-files, and later finds the loaded files by those names.
 * Registration and lookup both go through CombinePath, which is what makes their keys agree.
 * RegisterSubFiles has to run before a Marot2DSubFiles is built, because the constructor copies
 * the sub-files once and does not see later additions.
 */
#include "Game/Marot2DAdv/ModelDescription.h"

#include "External/ManagedRuntime/IO.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/Asset/LoadableAssetFile.h"
#include "Game/ADV/Asset/StaticAssets.h"
#include "Game/Marot2DFramework/JsonAccess.h"
#include "Game/Marot2DCore/Marot2DVocabulary.h"
#include "Managed/Engine/Core/Debug.h"

#include <string_view>

using namespace ri2var;
using Zurad::AssetFile;
using Zurad::FilePathUtil;

namespace Marot2D
{
namespace
{
// Whether a file named by a description stays inside the description's folder,
// read as every path from data is read (ri2var::PathStaysInsideRoot); a name is
// never empty and never carries a scheme or a drive, which would make it an
// address of its own.
bool StaysInside(String* path)
{
    const std::u16string_view text(path->Chars(), size_t(path->get_Length()));
    // An empty name or one like "C:/a.png" fails here before the path walk is reached.
    return !text.empty() && text.find(u':') == std::u16string_view::npos && ri2var::PathStaysInsideRoot(path);
}
} // namespace

String* Marot2DModelDescription::CombinePath(String* dir, String* path)
{
    if (path == nullptr)
        RaiseNullReference();
    // Normalising comes before the check and the join, so "tex\a.png" and "tex/a.png" pass the
    // same test and give the same key.
    String* normalised = path->Replace(u'\\', u'/');
    // The error quotes the path as the description wrote it, which makes the entry easy to find
    // there.
    if (!StaysInside(normalised))
        ThrowFormatError(Vocabulary::kPathRefused, path);
    return FilePathUtil::Combine({dir, normalised});
}

String* Marot2DModelDescription::WithModelSuffix(String* path)
{
    // Appended without looking at the ending, so descriptions name models and motions without the
    // suffix. A lookup in Marot2DSubFiles needs the suffixed name, since that is the one
    // registered.
    return String::Concat(path, Str(Vocabulary::kModelFileSuffix));
}

String* Marot2DModelDescription::ErrorText(String* name, String* path, String* message)
{
    std::string text = std::string(Vocabulary::kDescriptionErrorPrefix) + Utf8(name) +
                       Vocabulary::kDescriptionErrorSeparator;
    if (path != nullptr)
        text += Utf8(path) + Vocabulary::kDescriptionErrorSeparator;
    return Str((text + Utf8(message)).c_str());
}

List<String*>* Marot2DModelDescription::CollectSubFilePaths(Marot2DSettings* settings, Marot2DJsonValue* description,
                                                           String* dir)
{
    auto* paths = New<List<String*>>();
    auto add = [paths, dir](String* path) {
        // Catching per path limits a refusal to its own entry: if the second of three textures is
        // "../b.png", the first and third are still collected. Errors in the JSON itself arise in
        // the walk, outside this try, and reach the caller.
        try
        {
            paths->Add(CombinePath(dir, path));
        }
        catch (const Ri2VarExceptionWrapper& wrapper)
        {
            RovedEngine::Debug::LogError(Str(ExceptionGetMessage(wrapper.GetException()).c_str()));
        }
    };
    // The walk skips motion sounds when motionSoundMode is 0, so the settings must be final by
    // now. Repeated names stay repeated in the list.
    VisitNamedPaths(settings, description, add);
    return paths;
}

void Marot2DModelDescription::RegisterSubFiles(Marot2DSettings* settings, AssetFile* descriptionFile)
{
    try
    {
        String* dir = FilePathUtil::GetDirectoryPath(descriptionFile->get_FileName());
        // The whole list is collected before the first AddSubFile, so a malformed description
        // registers nothing at all.
        List<String*>* paths = CollectSubFilePaths(settings, JsonParseRoot(descriptionFile->get_Text()), dir);
        // At most one branch of the loop applies to a file; if both casts give null, no path is
        // registered.
        auto* loadable = As<Zurad::LoadableAssetFile>(descriptionFile);
        auto* direct = As<Zurad::DirectAssetFile>(descriptionFile);
        for (String* path : *paths)
        {
            if (loadable != nullptr)
                loadable->AddSubFile(path);
            else if (direct != nullptr)
                direct->AddSubFile(path);
        }
    }
    catch (const Ri2VarExceptionWrapper& wrapper)
    {
        // If AddSubFile raises partway, the sub-files added before it stay registered.
        RovedEngine::Debug::LogError(ErrorText(descriptionFile->get_FileName(), nullptr,
                                  Str(ExceptionGetMessage(wrapper.GetException()).c_str())));
    }
}

void Marot2DModelDescription::Describe(ClassBuilder<Marot2DModelDescription>& c)
{
    using Self = Marot2DModelDescription;
    c.Name("Marot2D", "Marot2DModelDescription")
        .RI2VAR_METHOD(CombinePath)
        .RI2VAR_METHOD(CollectSubFilePaths)
        .RI2VAR_METHOD(RegisterSubFiles)
        .RI2VAR_METHOD(ErrorText)
        .RI2VAR_METHOD(WithModelSuffix);
}

// ---- Sub-files ----

void Marot2DSubFiles::Ctor(AssetFile* description)
{
    _description = description;
    // Derived exactly as in RegisterSubFiles; a different folder here would make each lookup key
    // miss.
    _dir = FilePathUtil::GetDirectoryPath(description->get_FileName());
    _files = New<Dictionary<String*, AssetFile*>>();
    if (auto* loadable = As<Zurad::LoadableAssetFile>(description))
    {
        // A null map counts as having no sub-files and leaves _files empty.
        if (loadable->_subFiles != nullptr)
            loadable->_subFiles->ForEach([this](String* path, AssetFile* file) { _files->set_Item(path, file); });
    }
    else if (auto* direct = As<Zurad::DirectAssetFile>(description))
    {
        // This kind keeps a plain list, so the key is the file's own name, which has to equal the
        // joined path for GetSubFile to find it. With duplicate names the last file wins.
        for (AssetFile* file : *direct->_subFileList)
            _files->set_Item(file->get_FileName(), file);
    }
}

AssetFile* Marot2DSubFiles::GetSubFile(String* path)
{
    // Takes the path relative to the description's folder; passing an already joined one would add
    // the folder twice.
    return _files->get_Item(Marot2DModelDescription::CombinePath(_dir, path));
}

ri2var::Array<uint8_t>* Marot2DSubFiles::Bytes(String* path)
{
    // An unregistered path has already raised in GetSubFile, so there is no missing case to handle
    // here or in Text.
    return GetSubFile(path)->get_Bytes();
}

String* Marot2DSubFiles::Text(String* path)
{
    return GetSubFile(path)->get_Text();
}

void Marot2DSubFiles::Describe(ClassBuilder<Marot2DSubFiles>& c)
{
    using Self = Marot2DSubFiles;
    c.Name("Marot2D", "Marot2DSubFiles")
        .RI2VAR_FIELD(_description, kFieldPrivate)
        .RI2VAR_FIELD(_dir, kFieldPrivate)
        .RI2VAR_FIELD(_files, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Count)
        .RI2VAR_METHOD(GetSubFile)
        .RI2VAR_METHOD(Bytes)
        .RI2VAR_METHOD(Text);
}
} // namespace Marot2D
