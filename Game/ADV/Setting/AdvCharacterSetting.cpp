/*
 * Turns sheet rows into character entries keyed by name and pattern, and turns a scenario's name
 * and pattern cells into the pictures and display name to show. The row loop in the base offers
 * each row to TryContinueRow, then to ParseFromRow; both end in the entry's BootInit, which hands
 * the graphic list a callback that makes paths. _defaultKeys, filled beside the dictionary, maps a
 * name to its first entry's key and decides whether a name is a known character.
 * ParseCharacterInfo relies on both maps, so the sheets have to be parsed before it can resolve
 * anyone.
 */
#include "Game/ADV/Setting/AdvCharacterSetting.h"

#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Data/AdvColumnName.h"
#include "Game/ADV/Data/ParserUtil.h"
#include "Game/ADV/File/ColorUtil.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Setting/AdvBootSetting.h"
#include "Managed/Engine/Math/Color.h"

using namespace ri2var;

namespace Zurad
{
// ---- AdvCharacterSettingData ----

String* AdvCharacterSettingData::MakeKey(String* name, String* pattern)
{
    // Null and empty give the same key: Hero with Smile is "Hero,Smile", and Hero with a null or
    // empty pattern is "Hero,".
    String* arguments[] = {OrEmpty(name), OrEmpty(pattern)};
    return FormatMessageText(Str(kKeyFormat), arguments);
}

// Fills the entry from cells ParseFromRow has already resolved, so name and nameText may come from
// an earlier row and not from this one. No path is made here; that waits for BootInit.
void AdvCharacterSettingData::Init(String* name, String* pattern, String* nameText, StringGridRow* row)
{
    _name = name;
    _pattern = pattern;
    _nameText = nameText;
    _rowData = row;
    // The key has to be set before the graphic list is made, since the list is given get_Key().
    set_Key(MakeKey(name, pattern));
    _graphic = New<GraphicInfoList>(Str(kGraphicSettingKind), get_Key(),
                                    AdvParser::ParseCellOptional<String*>(row, AdvColumnName::FileType, StringEmpty()));
    // A row may declare a pattern without a picture. Its list then starts empty, and continuation
    // rows can still add to it.
    if (!AdvParser::IsEmptyCell(row, AdvColumnName::FileName))
        AddGraphicInfo(row);
}

// Runs once for the entry's own row and again after each continuation row, so it has to bear
// repeated calls on the same list.
void AdvCharacterSettingData::BootInit(AdvBootSetting* bootSetting)
{
    if (bootSetting == nullptr)
        return;
    // The delegate is kept between calls and made anew only for another boot setting. It reads
    // _bootSetting when it is invoked, so the field has to be set before the graphic list's
    // BootInit uses the callback.
    if (_pathCallback == nullptr || _bootSetting != bootSetting)
    {
        _bootSetting = bootSetting;
        _pathCallback = MakeDelegate<GraphicInfoPathCallback, &AdvCharacterSettingData::BootSettingPath>(this);
    }
    _graphic->BootInit(_pathCallback);
    AttachFileLoader();
}

// Asks the integration's hook for a load callback that suits this entry's data type. Nothing is
// asked or logged when no hook is set or while the editor's error check runs.
void AdvCharacterSettingData::AttachFileLoader()
{
    if (CallbackGetFileLoader == nullptr || AssetFileManager::get_IsEditorErrorCheck())
        return;
    RovedEngine::Debug::LogWarning(Str(kFileLoaderWarning));
    // The hook answers through this variable; if it stays null, the hook has nothing for this data
    // type and the list is left as it was.
    AssetFileEvent* callback = nullptr;
    CallbackGetFileLoader->Invoke(_graphic->get_DataType(), callback);
    if (callback != nullptr)
        _graphic->AttachLoadCallback(callback);
}

// bootSetting must not be null here. Calls through the path callback meet this, because BootInit
// makes the callback only with a boot setting in hand.
String* AdvCharacterSettingData::FileNameToPath(String* fileName, AdvBootSetting* bootSetting)
{
    // A folder from the hook wins over the character folder, but is still joined under the
    // resource root. This way does not go through the character folder's DefaultDirInfo, which is
    // what adds the default extension.
    if (String* directory = AdvTextureDirectoryHook::FolderOf(CallbackGetFileDir, _graphic->get_DataType()))
        return bootSetting->UnderResourceDir(directory, fileName);
    return bootSetting->get_CharacterDirInfo()->FileNameToPath(fileName);
}

void AdvCharacterSettingData::Describe(ClassBuilder<AdvCharacterSettingData>& c)
{
    using Self = AdvCharacterSettingData;
    c.Name("Zurad", "AdvCharacterSettingData")
        .Parent<AdvSettingDictionaryItem>()
        .RI2VAR_FIELD(_name, kFieldPrivate)
        .RI2VAR_FIELD(_pattern, kFieldPrivate)
        .RI2VAR_FIELD(_nameText, kFieldPrivate)
        .RI2VAR_FIELD(_graphic, kFieldPrivate)
        .RI2VAR_FIELD(_pathCallback, kFieldPrivate)
        .RI2VAR_FIELD(_bootSetting, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(CallbackGetFileDir, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(CallbackGetFileLoader, kFieldPrivate)
        .RI2VAR_METHOD(get_Graphic)
        .RI2VAR_METHOD(FileNameToPath)
        .RI2VAR_METHOD(BootSettingPath, kMethodPrivate)
        .RI2VAR_METHOD(get_DirectoryHook)
        .RI2VAR_METHOD(set_DirectoryHook)
        .RI2VAR_METHOD(get_FileLoaderHook)
        .RI2VAR_METHOD(set_FileLoaderHook)
        .RI2VAR_METHOD(get_Name)
        .RI2VAR_METHOD(get_Pattern)
        .RI2VAR_METHOD(get_NameText);
}

void AdvCharacterInfo::Describe(ClassBuilder<AdvCharacterInfo>& c)
{
    using Self = AdvCharacterInfo;
    c.Name("Zurad", "AdvCharacterInfo")
        .RI2VAR_FIELD(_label, kFieldPrivate)
        .RI2VAR_FIELD(_graphic, kFieldPrivate)
        .RI2VAR_FIELD(_errorMsg, kFieldPrivate)
        .RI2VAR_FIELD(_isHide, kFieldPrivate)
        .RI2VAR_FIELD(_isDefaultPattern, kFieldPrivate)
        .RI2VAR_FIELD(_nameText, kFieldPrivate)
        .RI2VAR_FIELD(_pattern, kFieldPrivate)
        .RI2VAR_METHOD(get_Label)
        .RI2VAR_METHOD(get_Graphic)
        .RI2VAR_METHOD(set_Graphic)
        .RI2VAR_METHOD(get_ErrorMsg)
        .RI2VAR_METHOD(set_ErrorMsg)
        .RI2VAR_METHOD(get_IsHide)
        .RI2VAR_METHOD(get_IsDefaultPattern)
        .RI2VAR_METHOD(get_NameText)
        .RI2VAR_METHOD(set_NameText)
        .RI2VAR_METHOD(get_Pattern);
}

// ---- AdvCharacterSetting ----

void AdvCharacterSetting::Ctor()
{
    AdvSettingDictionaryCore::Ctor();
    _defaultKeys = New<SerializableDictionaryString>();
}

// Answering false with no entry above sends the row on to ParseFromRow, which reports the lacking
// name.
bool AdvCharacterSetting::TryContinueRow(AdvSettingDictionaryItem* last, StringGridRow* row,
                                         AdvBootSetting* bootSetting)
{
    if (last == nullptr || !AdvParser::IsEmptyCell(row, AdvColumnName::Character) ||
        !AdvParser::IsEmptyCell(row, AdvColumnName::Pattern))
        return false;
    // One more picture of the entry above.
    auto* data = static_cast<AdvCharacterSettingData*>(last);
    data->AddGraphicInfo(row);
    // The entry was booted with its earlier pictures, so it is booted again to give the new one
    // its file.
    data->BootInit(bootSetting);
    return true;
}

// Makes a new entry, letting empty cells inherit from the last accepted one. After Hero with
// display name "The Hero", a row with only the pattern Smile becomes "Hero,Smile" and shows "The
// Hero"; a following row for Villain with no display name shows "Villain". Returns null for a
// refused row, which leaves the caller's last entry unchanged.
AdvSettingDictionaryItem* AdvCharacterSetting::ParseFromRow(AdvSettingDictionaryItem* lastItem, StringGridRow* row,
                                                            AdvBootSetting* bootSetting)
{
    auto* last = static_cast<AdvCharacterSettingData*>(lastItem);
    String* name = AdvParser::ParseCellOptional<String*>(row, AdvColumnName::Character, StringEmpty());
    String* pattern = AdvParser::ParseCellOptional<String*>(row, AdvColumnName::Pattern, StringEmpty());
    String* nameText = AdvParser::ParseCellOptional<String*>(row, AdvColumnName::NameText, StringEmpty());
    // With an entry above, this is reached only by a row that has a pattern, since TryContinueRow
    // has taken those with neither cell.
    if (String::IsNullOrEmpty(name))
    {
        if (last == nullptr)
        {
            RovedEngine::Debug::LogError(row->ToErrorString(Str("A character row needs a name.")));
            return nullptr;
        }
        name = last->get_Name();
    }
    // The display name carries on only within rows of one name.
    if (String::IsNullOrEmpty(nameText))
        nameText = last != nullptr && TextEquals(last->get_Name(), name) ? last->get_NameText() : name;
    auto* data = New<AdvCharacterSettingData>();
    data->Init(name, pattern, nameText, row);
    // The first declaration of a key stays and the later row is dropped, before it can touch the
    // dictionary, the list or the default keys.
    if (_dictionary->ContainsKey(data->get_Key()))
    {
        RovedEngine::Debug::LogError(row->ToErrorString(Concat(
            {ColorUtil::AddColorTag(data->get_Key(), RovedEngine::Color::get_red()), Str(" is already declared.")})));
        return nullptr;
    }
    AddData(data);
    data->BootInit(bootSetting);
    // Only the first accepted entry of a name is recorded, so sheet order picks the default
    // pattern. If Hero's first row has the pattern Normal, the default key is "Hero,Normal", even
    // if a later row leaves the pattern empty.
    if (!_defaultKeys->ContainsKey(name))
        _defaultKeys->Add(name, data->get_Key());
    return data;
}

void AdvCharacterSetting::DownloadAll()
{
    for (AdvSettingDictionaryItem* item : *_list)
        static_cast<AdvCharacterSettingData*>(item)->get_Graphic()->DownloadAll();
}

// Does not return null: a key without an entry gives a fresh list on every such call, while a
// known key gives the entry's own shared list.
GraphicInfoList* AdvCharacterSetting::KeyToGraphicInfo(String* key)
{
    if (!FilePathUtil::IsUri(key))
        if (AdvCharacterSettingData* data = Find(key))
            return data->get_Graphic();
    return New<GraphicInfoList>(key);
}

GraphicInfoList* AdvCharacterSetting::FindGraphicInfoByFilePath(String* path)
{
    for (AdvSettingDictionaryItem* item : *_list)
    {
        GraphicInfoList* graphic = static_cast<AdvCharacterSettingData*>(item)->get_Graphic();
        if (graphic->FindFromPath(path) != nullptr)
            return graphic;
    }
    return nullptr;
}

// Takes the tags out of the pattern cell, then resolves what is left. "<Character=Hero>Smile"
// looks up Hero with the pattern Smile, whatever the name cell says. Errors do not stop it: an
// info is returned in every case, and errorMsg is the empty string when nothing was wrong.
AdvCharacterInfo* AdvCharacterSetting::ParseCharacterInfo(String* nameText, String* patternText, String*& errorMsg)
{
    String* label = StringEmpty();
    bool hide = false;
    String* tagError = StringEmpty();
    String* pattern =
        ParserUtil::ParseTags(OrEmpty(patternText),
                              [&](String* tag, String* value)
                              {
                                  // Tag names are compared exactly, including case, so "off"
                                  // counts as unknown.
                                  std::string name = Utf8(tag);
                                  if (name == kHideTag)
                                      hide = true;
                                  else if (name == kCharacterTag)
                                      label = OrEmpty(value);
                                  else
                                  {
                                      tagError = Concat({Str("Unknown tag <"), tag, Str("> in a pattern.")});
                                      return false;
                                  }
                                  return true;
                              });
    errorMsg = tagError;
    // Only a label given by tag is reported as unknown. A name cell may hold a speaker who has no
    // entry, which is no error.
    if (!String::IsNullOrEmpty(label) && !Contains(label))
    {
        if (!String::IsNullOrEmpty(errorMsg))
            errorMsg = Concat({errorMsg, Str("\n")});
        errorMsg = Concat({errorMsg, Str("Unknown character "), label, Str(".")});
    }
    // A message about an unknown pattern goes into the info's own _errorMsg and is not added to
    // errorMsg, so a caller has two places to look.
    return ParseCharacterInfo(nameText, label, pattern, hide);
}

// Resolves label and pattern to graphics, a final pattern and a display name. Without a label the
// name cell serves as one.
AdvCharacterInfo* AdvCharacterSetting::ParseCharacterInfo(String* nameText, String* label, String* pattern, bool hide)
{
    auto* info = New<AdvCharacterInfo>();
    bool labelFromName = String::IsNullOrEmpty(label);
    info->_label = labelFromName ? nameText : label;
    info->_isHide = hide;
    info->_isDefaultPattern = String::IsNullOrEmpty(pattern);
    info->_nameText = nameText;
    info->_pattern = OrEmpty(pattern);
    // Hidden and unknown characters leave with the texts as written and no graphics, so a speaker
    // without an entry still has a name to show.
    if (!Contains(info->_label) || hide)
        return info;
    // ParseFromRow records a default key only after adding its entry, so a label that passed
    // Contains has a default entry. The fallbacks below depend on this.
    String* defaultKey = nullptr;
    _defaultKeys->TryGetValue(info->_label, defaultKey);
    AdvCharacterSettingData* defaultData = Find(defaultKey);
    AdvCharacterSettingData* data = nullptr;
    if (FilePathUtil::IsUri(pattern))
    {
        // A full address in the pattern cell is the picture itself.
        info->_graphic = New<GraphicInfoList>(pattern);
        data = defaultData;
    }
    else
    {
        // An empty pattern means the default entry. Otherwise the key is built as in Init, so Hero
        // and Smile look for "Hero,Smile".
        data = info->_isDefaultPattern ? defaultData : Find(AdvCharacterSettingData::MakeKey(info->_label, pattern));
        // The info points at the entry's own list, not a copy, so a change to that list shows in
        // both.
        if (data != nullptr)
            info->_graphic = data->get_Graphic();
        else if (defaultData->get_Graphic()->get_IsDefaultFileType())
        {
            // A character of plain picture files: the unknown pattern may still
            // name a file of its own.
            info->_errorMsg = Concat({info->_label, Str(","), pattern, Str(" is no pattern of this character.")});
            info->_graphic = New<GraphicInfoList>(pattern);
            data = defaultData;
        }
        else
        {
            // Other data types keep the default graphics: their objects read
            // the pattern themselves.
            info->_graphic = defaultData->get_Graphic();
            data = defaultData;
        }
    }
    // data is set in every branch, falling back on the default entry. For a full address or an
    // unknown pattern, _pattern therefore becomes the default entry's pattern, while
    // _isDefaultPattern stays false.
    info->_pattern = data->get_Pattern();
    if (labelFromName && !String::IsNullOrEmpty(data->get_NameText()))
        info->_nameText = data->get_NameText();
    return info;
}

void AdvCharacterSetting::Describe(ClassBuilder<AdvCharacterSetting>& c)
{
    using Self = AdvCharacterSetting;
    // The base row loop reaches TryContinueRow and ParseFromRow through CallVirtual, so they must
    // be registered as overrides here. Of the two ParseCharacterInfo overloads, only the one that
    // reads tags is registered.
    c.Name("Zurad", "AdvCharacterSetting")
        .Parent<AdvSettingDictionaryBase<AdvCharacterSettingData>>()
        .RI2VAR_FIELD(_defaultKeys, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_OVERRIDE(TryContinueRow, kMethodFamily)
        .RI2VAR_OVERRIDE(ParseFromRow, kMethodFamily)
        .RI2VAR_OVERRIDE(DownloadAll)
        .RI2VAR_METHOD(Contains)
        .RI2VAR_METHOD(FindData)
        .RI2VAR_METHOD(KeyToGraphicInfo)
        .RI2VAR_METHOD(FindGraphicInfoByFilePath)
        .RI2VAR_OVERLOAD(ParseCharacterInfo, AdvCharacterInfo * (String*, String*, String*&));
}
} // namespace Zurad
