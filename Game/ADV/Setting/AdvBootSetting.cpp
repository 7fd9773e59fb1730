#include "Game/ADV/Setting/AdvBootSetting.h"

#include "Game/ADV/Asset/ExtensionUtil.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/File/Language.h"
#include "Managed/Engine/Core/Debug.h"

#include <string>

using namespace ri2var;

namespace Zurad
{
// ---- DefaultDirInfo ----

String* AdvBootSetting::DefaultDirInfo::FileNameToPath(String* fileName, String* subFolder)
{
    if (String::IsNullOrEmpty(fileName))
        return fileName;
    String* path = fileName;
    if (!FilePathUtil::IsUri(fileName))
    {
        // The sub-folder text joins the folder's own name ("Voice" and the
        // language), so it is a name, never a path step.
        if (View(subFolder).find_first_of(u"/\\") != std::u16string_view::npos)
        {
            RovedEngine::Debug::LogError(Concat({subFolder, Str(": a sub-folder name may hold no separator.")}));
            return StringEmpty();
        }
        path = ri2var::ConfinePath(String::IsNullOrEmpty(subFolder) ? defaultDir : Concat({defaultDir, subFolder}),
                                   fileName);
        if (path == nullptr)
            return StringEmpty();
        if (FilePathUtil::ExtensionView(path).empty())
            path = Concat({path, defaultExt});
    }
    return ExtensionUtil::ChangeSoundExtension(path);
}

void AdvBootSetting::DefaultDirInfo::Describe(ClassBuilder<DefaultDirInfo>& c)
{
    using Self = DefaultDirInfo;
    c.Name("Zurad", "DefaultDirInfo")
        .RI2VAR_FIELD(defaultDir, kFieldPrivate)
        .RI2VAR_FIELD(defaultExt, kFieldPrivate)
        .RI2VAR_METHOD(get_DefaultDir)
        .RI2VAR_OVERLOAD(FileNameToPath, String * (String*))
        .RI2VAR_OVERLOAD(FileNameToPath, String * (String*, String*));
}

// ---- AdvBootSetting ----

void AdvBootSetting::BootInit(String* resourceDir)
{
    _resourceDir = OrEmpty(resourceDir);
    auto dir = [this](const char* folder, const char* ext) {
        return New<DefaultDirInfo>(FilePathUtil::Combine({_resourceDir, Str(folder)}), Str(ext));
    };
    _characterDirInfo = dir(kCharacterDir, kImageExtension);
    _bgDirInfo = dir(kBgDir, kPhotoExtension);
    _eventDirInfo = dir(kEventDir, kPhotoExtension);
    _spriteDirInfo = dir(kSpriteDir, kImageExtension);
    _thumbnailDirInfo = dir(kThumbnailDir, kPhotoExtension);
    _bgmDirInfo = dir(kBgmDir, kSoundExtension);
    _seDirInfo = dir(kSeDir, kSoundExtension);
    _ambienceDirInfo = dir(kAmbienceDir, kSoundExtension);
    _voiceDirInfo = dir(kVoiceDir, kSoundExtension);
}

String* AdvBootSetting::GetLocalizeVoiceFilePath(String* fileName)
{
    LanguageManager* language = LanguageManager::get_Instance();
    if (language == nullptr || language->get_IgnoreLocalizeVoice())
        return _voiceDirInfo->FileNameToPath(fileName);
    return _voiceDirInfo->FileNameToPath(fileName, language->get_CurrentLanguage());
}

String* AdvBootSetting::UnderResourceDir(String* directory, String* fileName)
{
    String* path = _resourceDir;
    for (String* part : {directory, fileName})
    {
        if (String::IsNullOrEmpty(part))
            continue;
        path = FilePathUtil::IsUri(part) ? FilePathUtil::Combine({path, part}) : ri2var::ConfinePath(path, part);
        if (path == nullptr)
            return StringEmpty();
    }
    return path;
}

void AdvBootSetting::Describe(ClassBuilder<AdvBootSetting>& c)
{
    using Self = AdvBootSetting;
    c.Name("Zurad", "AdvBootSetting")
        .RI2VAR_FIELD(_resourceDir, kFieldPrivate)
        .RI2VAR_FIELD(_characterDirInfo, kFieldPrivate)
        .RI2VAR_FIELD(_bgDirInfo, kFieldPrivate)
        .RI2VAR_FIELD(_eventDirInfo, kFieldPrivate)
        .RI2VAR_FIELD(_spriteDirInfo, kFieldPrivate)
        .RI2VAR_FIELD(_thumbnailDirInfo, kFieldPrivate)
        .RI2VAR_FIELD(_bgmDirInfo, kFieldPrivate)
        .RI2VAR_FIELD(_seDirInfo, kFieldPrivate)
        .RI2VAR_FIELD(_ambienceDirInfo, kFieldPrivate)
        .RI2VAR_FIELD(_voiceDirInfo, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(BootInit)
        .RI2VAR_METHOD(get_ResourceDir)
        .RI2VAR_METHOD(get_CharacterDirInfo)
        .RI2VAR_METHOD(get_VoiceDirInfo)
        .RI2VAR_METHOD(GetLocalizeVoiceFilePath)
        .Nested<DefaultDirInfo>();
}
} // namespace Zurad
