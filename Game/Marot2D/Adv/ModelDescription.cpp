/*
 * Reads a character's JSON description twice over: first to learn which files it needs, later to
 * hand those files out. RegisterSubFiles collects the paths and adds them to the description file
 * as sub-files; once they are loaded, Marot2DSubFiles indexes them, and Find looks them up by the
 * path written in the description. Both sides build their paths with CombinePath from the
 * description's own folder, so the keys agree only while they share that rule. CombinePath also
 * refuses a path that would leave the folder.
 */
#include "Game/Marot2D/Adv/ModelDescription.h"

#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/File/LoadableAssetFile.h"
#include "Game/ADV/File/StaticAssets.h"
#include "Game/Marot2D/Framework/JsonAccess.h"
#include "Game/Marot2D/Marot2DVocabulary.h"
#include "Managed/Engine/Debug.h"

#include <string_view>

using namespace ri2var;
using Zurad::AssetFile;
using Zurad::FilePathUtil;

namespace Marot2D
{
namespace
{
// Whether a normalised relative path stays inside its folder: no root, no drive
// or scheme, and no ".." that climbs above where it started.
bool StaysInside(const std::u16string_view path)
{
    // An empty path is refused too, since it would name the folder itself. A colon is refused at
    // any position, not just after a drive letter.
    if (path.empty() || path.front() == u'/' || path.find(u':') != std::u16string_view::npos)
        return false;
    int32_t depth = 0;
    size_t start = 0;
    // The comparison includes the end of the path so that the last segment is also read; start
    // then moves past the end and the loop stops.
    while (start <= path.size())
    {
        size_t end = path.find(u'/', start);
        if (end == std::u16string_view::npos)
            end = path.size();
        const std::u16string_view segment = path.substr(start, end - start);
        if (segment == u"..")
        {
            // The depth is tested at each step, not just at the end: "a/../b" goes 1, 0, 1 and
            // passes, while "../a" drops to -1 at once and is refused, although it would end at 0.
            if (--depth < 0)
                return false;
        }
        else if (!segment.empty() && segment != u".")
            ++depth;
        start = end + 1;
    }
    return true;
}
} // namespace

String* Marot2DModelDescription::CombinePath(String* dir, String* path)
{
    if (path == nullptr)
        RaiseNullReference();
    String* normalised = path->Replace(u'\\', u'/');
    // The backslashes must be replaced before this check, because StaysInside splits at forward
    // slashes alone: "..\x" would otherwise count as one harmless segment. The error shows the
    // path as it was written.
    if (!StaysInside(std::u16string_view(normalised->Chars(), size_t(normalised->get_Length()))))
        ThrowFormatError(Vocabulary::kPathRefused, path);
    return FilePathUtil::Combine({dir, normalised});
}

String* Marot2DModelDescription::WithModelSuffix(String* path)
{
    return String::Concat(path, Str(Vocabulary::kModelFileSuffix));
}

// The text is prefix, name, separator, then the path and another separator if there is a path,
// then the message. A null path is allowed for errors that concern the description as a whole.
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
    // A refused path is logged and left out, and the rest are still collected. The JSON helpers
    // run before add is entered, so what they throw is not caught here and ends the whole
    // collection.
    auto add = [paths, dir](String* path) {
        try
        {
            paths->Add(CombinePath(dir, path));
        }
        catch (const Ri2VarExceptionWrapper& wrapper)
        {
            RovedEngine::Debug::LogError(Str(ExceptionGetMessage(wrapper.GetException()).c_str()));
        }
    };
    add(WithModelSuffix(JsonText(JsonRequired(description, Vocabulary::kModelJsonKey))));
    for (Marot2DJsonValue* texture : *JsonList(JsonRequired(description, Vocabulary::kTexturesJsonKey)))
        add(JsonText(texture));
    if (Marot2DJsonValue* motions = JsonOptional(description, Vocabulary::kMotionsJsonKey))
    {
        for (String* group : *JsonKeys(motions))
        {
            for (Marot2DJsonValue* entry : *JsonList(motions->Get(group)))
            {
                add(WithModelSuffix(JsonText(JsonRequired(entry, Vocabulary::kFileJsonKey))));
                Marot2DJsonValue* sound = JsonOptional(entry, Vocabulary::kSoundJsonKey);
                // LoadMotions tests the same mode before it asks for a sound, so the mode should
                // not change between registering and loading: a sound not registered here cannot
                // be found there.
                if (settings->_motionSoundMode != 0 && sound != nullptr)
                    add(JsonText(sound));
            }
        }
    }
    if (Marot2DJsonValue* pose = JsonOptional(description, Vocabulary::kPoseJsonKey))
        add(JsonText(pose));
    if (Marot2DJsonValue* physics = JsonOptional(description, Vocabulary::kPhysicsJsonKey))
        add(JsonText(physics));
    if (Marot2DJsonValue* expressions = JsonOptional(description, Vocabulary::kExpressionsJsonKey))
    {
        for (Marot2DJsonValue* entry : *JsonList(expressions))
            add(JsonText(JsonRequired(entry, Vocabulary::kFileJsonKey)));
    }
    return paths;
}

void Marot2DModelDescription::RegisterSubFiles(Marot2DSettings* settings, AssetFile* descriptionFile)
{
    try
    {
        String* dir = FilePathUtil::GetDirectoryPath(descriptionFile->get_FileName());
        // The full list is built before the first file is added, so an exception in the
        // description leaves it with no sub-files from this call instead of some of them.
        List<String*>* paths = CollectSubFilePaths(settings, JsonParseRoot(descriptionFile->get_Text()), dir);
        auto* loadable = As<Zurad::LoadableAssetFile>(descriptionFile);
        auto* direct = As<Zurad::DirectAssetFile>(descriptionFile);
        for (String* path : *paths)
        {
            // The two file kinds have separate AddSubFile methods. For a file of neither kind
            // nothing is registered.
            if (loadable != nullptr)
                loadable->AddSubFile(path);
            else if (direct != nullptr)
                direct->AddSubFile(path);
        }
    }
    catch (const Ri2VarExceptionWrapper& wrapper)
    {
        // The error stops here and is not passed on to the caller.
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
    // This has to be the same folder that RegisterSubFiles worked out, as it becomes part of each
    // key that Find looks for.
    _dir = FilePathUtil::GetDirectoryPath(description->get_FileName());
    _files = New<Dictionary<String*, AssetFile*>>();
    if (auto* loadable = As<Zurad::LoadableAssetFile>(description))
    {
        // Without a sub-file table the index stays empty, and Marot2DCharacterModel::Load then
        // gives up because the count is 0.
        if (loadable->_subFiles != nullptr)
            loadable->_subFiles->ForEach([this](String* path, AssetFile* file) { _files->set_Item(path, file); });
    }
    else if (auto* direct = As<Zurad::DirectAssetFile>(description))
    {
        // These files come as a plain list without paths, so each file's own name serves as its
        // key. If two share a name, the later one replaces the earlier.
        for (AssetFile* file : *direct->_subFileList)
            _files->set_Item(file->get_FileName(), file);
    }
}

AssetFile* Marot2DSubFiles::Find(String* path)
{
    // The path goes through the same check and joining as at registration. A refused path raises
    // an exception, and so does one missing from the dictionary, so callers get no null for an
    // unknown file.
    return _files->get_Item(Marot2DModelDescription::CombinePath(_dir, path));
}

ri2var::Array<uint8_t>* Marot2DSubFiles::Bytes(String* path)
{
    return Find(path)->get_Bytes();
}

String* Marot2DSubFiles::Text(String* path)
{
    return Find(path)->get_Text();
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
        .RI2VAR_METHOD(Find)
        .RI2VAR_METHOD(Bytes)
        .RI2VAR_METHOD(Text);
}
} // namespace Marot2D
