/*
 * Turns setting rows or a bare label into pictures, gives each its AssetFile and picks the one to
 * show. A picture made from a row has only read its cells; its file is null until BootInit asks
 * the path callback where it lies, while a picture made from a path has its file at once.
 * Conditions go through one static evaluator and load callbacks come from two static hooks, so
 * both are shared by all lists and have to be installed before EvalCondition or BootInit needs
 * them.
 */
#include "Game/ADV/Asset/GraphicInfo.h"

#include "Game/ADV/Data/AdvColumnName.h"
#include "Game/ADV/Data/ParserUtil.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Managed/Engine/Core/Debug.h"

using namespace ri2var;

namespace Zurad
{
namespace GraphicInfoDetail
{
// Reads one optional vector cell through its parse; a text the parse refuses is
// logged with the row and the value stays as it was.
template <typename Parse>
RovedEngine::Vector2 ReadVectorCell(StringGridRow* row, AdvColumnName column, RovedEngine::Vector2 value, Parse parse)
{
    // The catch confines a bad cell to itself: the row constructor goes on with its next column,
    // and the default pivot or scale stands in.
    try
    {
        return parse(AdvParser::ParseCellOptional<String*>(row, column, StringEmpty()), value);
    }
    catch (const Ri2VarExceptionWrapper& failure)
    {
        RovedEngine::Debug::LogError(row->ToErrorString(failure.GetException()->get_Message()));
        return value;
    }
}

// Compares with Equals rather than by pointer, so two delegates made separately for the same
// target and method count as the same callback.
bool ChainHolds(AssetFileEvent* chain, System::Delegate* callback)
{
    if (chain == nullptr)
        return false;
    for (int32_t i = 0; i < chain->GetInvocationCount(); ++i)
        if (chain->GetInvocationAt(i)->Equals(callback))
            return true;
    return false;
}

// Appends the callback to a file's chain unless the chain already holds it, so a
// list booted again (one more picture of its label) never doubles a callback.
template <auto Get, auto Set> void AttachOnce(AssetFile* file, AssetFileEvent* callback)
{
    if (file == nullptr)
        return;
    // Get and Set name the slot, so one body serves the first and the second load callback.
    // Combine returns a new chain and leaves the old one as it is, so its result has to be set
    // back on the file.
    AssetFileEvent* chain = (file->*Get)();
    if (ChainHolds(chain, callback))
        return;
    (file->*Set)(static_cast<AssetFileEvent*>(System::Delegate::Combine(chain, callback)));
}
} // namespace GraphicInfoDetail

// ---- Hooks ----

void GraphicInfoFileTypeHook::Describe(ClassBuilder<GraphicInfoFileTypeHook>& c)
{
    c.Name("Zurad", "GraphicInfoFileTypeHook").Parent<System::MulticastDelegate>().Sealed();
    c.Method<&GraphicInfoFileTypeHook::Invoke>("Invoke");
}

void GraphicInfoFileTypeHook2::Describe(ClassBuilder<GraphicInfoFileTypeHook2>& c)
{
    c.Name("Zurad", "GraphicInfoFileTypeHook2").Parent<System::MulticastDelegate>().Sealed();
    c.Method<&GraphicInfoFileTypeHook2::Invoke>("Invoke");
}

void AdvTextureDirectoryHook::Describe(ClassBuilder<AdvTextureDirectoryHook>& c)
{
    c.Name("Zurad", "AdvTextureDirectoryHook").Parent<System::MulticastDelegate>().Sealed();
    c.Method<&AdvTextureDirectoryHook::Invoke>("Invoke");
}

// ---- GraphicInfo ----

void GraphicInfo::Ctor(StringGridRow* row)
{
    // The defaults come before the cells because ReadVectorCell takes the current value as its
    // fallback.
    _pivot = kDefaultPivot;
    _scale = kDefaultScale;
    _rowData = row;
    // The one cell here read without a fallback; the others go through ParseCellOptional.
    _fileName = AdvParser::ParseCell<String*>(row, AdvColumnName::FileName);
    _pivot = GraphicInfoDetail::ReadVectorCell(row, AdvColumnName::Pivot, _pivot, &ParserUtil::ParsePivot);
    _scale = GraphicInfoDetail::ReadVectorCell(row, AdvColumnName::Scale, _scale, &ParserUtil::ParseScale);
    _condition = AdvParser::ParseCellOptional<String*>(row, AdvColumnName::Conditional, StringEmpty());
    _version = AdvParser::ParseCellOptional<int32_t>(row, AdvColumnName::Version, 0);
}

// No condition is set, so get_Main can show this picture unconditionally, and no row or file name
// is kept. As the file is made here, a list's BootInit passes the picture over unless its file
// came out null.
void GraphicInfo::Ctor(String* path)
{
    _pivot = kDefaultPivot;
    _scale = kDefaultScale;
    RovedEngine::Debug::Log(Concat({Str("No texture setting has the label "), path, Str("; it is taken as a path.")}));
    _file = AssetFileManager::GetFileCreateIfMissing(path);
}

bool GraphicInfo::EvalCondition()
{
    // Counting as false means that a list shows its first picture without a condition, or none,
    // until an evaluator is set.
    if (ConditionEvaluator == nullptr)
    {
        RovedEngine::Debug::LogError(Str("No condition evaluator is installed; a picture's condition counts as false."));
        return false;
    }
    return ConditionEvaluator->Invoke(_condition);
}

void GraphicInfo::BootInit(GraphicInfoPathCallback* pathCallback)
{
    String* path = pathCallback->Invoke(_fileName);
    _file = AssetFileManager::GetFileCreateIfMissing(path, _rowData);
    // The version follows at once because a LoadableAssetFile takes a changed version only before
    // its load starts.
    if (_file != nullptr)
        _file->set_Version(_version);
}

// Overload picks each constructor by its parameter list, since the name Ctor alone is ambiguous
// between the two.
void GraphicInfo::Describe(ClassBuilder<GraphicInfo>& c)
{
    using Self = GraphicInfo;
    c.Name("Zurad", "GraphicInfo")
        .RI2VAR_FIELD(_fileName, kFieldPrivate)
        .RI2VAR_FIELD(_file, kFieldPrivate)
        .RI2VAR_FIELD(_pivot, kFieldPrivate)
        .RI2VAR_FIELD(_scale, kFieldPrivate)
        .RI2VAR_FIELD(_version, kFieldPrivate)
        .RI2VAR_FIELD(_rowData, kFieldPrivate)
        .RI2VAR_FIELD(_condition, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(ConditionEvaluator, kFieldPrivate)
        .Constructor<Overload<Self, void(StringGridRow*)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(String*)>(&Self::Ctor)>()
        .RI2VAR_METHOD(get_File)
        .RI2VAR_METHOD(set_File)
        .RI2VAR_METHOD(get_Pivot)
        .RI2VAR_METHOD(set_Pivot)
        .RI2VAR_METHOD(get_Scale)
        .RI2VAR_METHOD(set_Scale)
        .RI2VAR_METHOD(get_Version)
        .RI2VAR_METHOD(get_RowData)
        .RI2VAR_METHOD(set_RowData)
        .RI2VAR_METHOD(get_Condition)
        .RI2VAR_METHOD(set_Condition)
        .RI2VAR_METHOD(EvalCondition)
        .RI2VAR_METHOD(BootInit)
        .RI2VAR_METHOD(get_ConditionEvaluator)
        .RI2VAR_METHOD(set_ConditionEvaluator);
}

// ---- GraphicInfoList ----

void GraphicInfoList::Ctor(String* settingKind, String* key, String* dataType)
{
    _infoList = New<GraphicInfoCollection>();
    _settingKind = settingKind;
    _key = key;
    _dataType = dataType;
}

// The list can be used before BootInit, as its one picture already has its file. The data type
// stays null, and the hooks are handed that null if the list is booted later.
void GraphicInfoList::Ctor(String* label)
{
    _infoList = New<GraphicInfoCollection>();
    _infoList->Add(New<GraphicInfo>(label));
    _settingKind = Str(kLabelSettingKind);
    _key = label;
}

void GraphicInfoList::AddFromRow(StringGridRow* row)
{
    _infoList->Add(New<GraphicInfo>(row));
}

// The walk goes on after a picture without a condition is found, because a later one whose
// condition holds still wins. With A (no condition), B (false) and C (true) the result is C; were
// C false too, it would be A. Evaluation stops at the first condition that holds, so those after
// it are not evaluated.
GraphicInfo* GraphicInfoList::get_Main()
{
    GraphicInfo* first = nullptr;
    for (GraphicInfo* info : *_infoList)
    {
        if (!info->get_HasCondition())
        {
            if (first == nullptr)
                first = info;
        }
        else if (info->EvalCondition())
            return info;
    }
    return first;
}

void GraphicInfoList::BootInit(GraphicInfoPathCallback* pathCallback)
{
    // A list booted again (one more picture of its label) makes only the new
    // pictures' files: the others are made and versioned already.
    for (GraphicInfo* info : *_infoList)
        if (info->get_File() == nullptr)
            info->BootInit(pathCallback);
    // During the editor's error check the files above are still made; only the hooks are left out.
    if (AssetFileManager::get_IsEditorErrorCheck())
        return;
    if (FileTypeHook != nullptr)
    {
        // Starts as null so that a hook which gives no answer attaches nothing. The hook is asked
        // once for the whole list, and its callback then goes to the old pictures as well as the
        // new; AttachOnce drops the repeats.
        AssetFileEvent* callback = nullptr;
        FileTypeHook->Invoke(_dataType, callback);
        if (callback != nullptr)
            AttachLoadCallback(callback);
    }
    // The second hook fills the other slot, and the two are not interchangeable: a
    // LoadableAssetFile with a second callback builds its asset even for a preload, which the
    // first callback alone does not bring about.
    if (FileTypeHook2 != nullptr)
    {
        AssetFileEvent* callback = nullptr;
        FileTypeHook2->Invoke(_dataType, callback);
        if (callback != nullptr)
            for (GraphicInfo* info : *_infoList)
                GraphicInfoDetail::AttachOnce<&AssetFile::get_LoadCallbackSecond, &AssetFile::set_LoadCallbackSecond>(
                    info->get_File(), callback);
    }
}

void GraphicInfoList::AttachLoadCallback(AssetFileEvent* callback)
{
    for (GraphicInfo* info : *_infoList)
        GraphicInfoDetail::AttachOnce<&AssetFile::get_LoadCallbackFirst, &AssetFile::set_LoadCallbackFirst>(
            info->get_File(), callback);
}

void GraphicInfoList::DownloadAll()
{
    for (GraphicInfo* info : *_infoList)
        AssetFileManager::PreloadFile(info->get_File());
}

// Compares with the file's own name, which may differ from the name in the row since the path
// callback sits between them. The first match in list order wins.
GraphicInfo* GraphicInfoList::FindFromPath(String* path)
{
    for (GraphicInfo* info : *_infoList)
        if (info->get_File() != nullptr && TextEquals(info->get_File()->get_FileName(), path))
            return info;
    return nullptr;
}

// Only a file that exists and has not finished counts against the list, so an empty list, or one
// whose files are not made yet, reports true.
bool GraphicInfoList::get_IsLoadEnd()
{
    for (GraphicInfo* info : *_infoList)
        if (info->get_File() != nullptr && !info->get_File()->get_IsLoadEnd())
            return false;
    return true;
}

void GraphicInfoList::Describe(ClassBuilder<GraphicInfoList>& c)
{
    using Self = GraphicInfoList;
    c.Name("Zurad", "GraphicInfoList")
        .RI2VAR_FIELD(_dataType, kFieldPrivate)
        .RI2VAR_FIELD(_infoList, kFieldPrivate)
        .RI2VAR_FIELD(_settingKind, kFieldPrivate)
        .RI2VAR_FIELD(_key, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(FileTypeHook, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(FileTypeHook2, kFieldPrivate)
        .Constructor<Overload<Self, void(String*, String*, String*)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(String*)>(&Self::Ctor)>()
        .RI2VAR_METHOD(get_DataType)
        .RI2VAR_METHOD(get_InfoList)
        .RI2VAR_METHOD(get_SettingKind)
        .RI2VAR_METHOD(get_Key)
        .RI2VAR_METHOD(get_IsDefaultFileType)
        .RI2VAR_METHOD(Add)
        .RI2VAR_METHOD(AddFromRow)
        .RI2VAR_METHOD(get_Main)
        .RI2VAR_METHOD(BootInit)
        .RI2VAR_METHOD(AttachLoadCallback)
        .RI2VAR_METHOD(DownloadAll)
        .RI2VAR_METHOD(FindFromPath)
        .RI2VAR_METHOD(get_IsLoadEnd)
        .RI2VAR_METHOD(get_FileTypeHook)
        .RI2VAR_METHOD(set_FileTypeHook)
        .RI2VAR_METHOD(get_FileTypeHook2)
        .RI2VAR_METHOD(set_FileTypeHook2);
}
} // namespace Zurad
