#pragma once

// The pictures of one label: each GraphicInfo names a file with its pivot, scale,
// version and an optional condition; a GraphicInfoList holds the alternatives of
// a label and chooses the one to show (the first whose condition holds, else the
// first without one). Integrations attach load callbacks to the files of their
// file type through the two hooks, and the scenario's parameters decide
// conditions through the evaluator.

#include "Game/ADV/Asset/AssetFile.h"
#include "Game/ADV/File/StringGrid.h"
#include "Managed/Engine/Math/Vector2.h"

namespace Zurad
{
// (data type, out callback): the load callback an integration wants on the files
// of a data type, or null.
struct GraphicInfoFileTypeHook : System::MulticastDelegate
{
    void Invoke(String* dataType, AssetFileEvent*& callback)
    {
        ri2var::InvokeDelegate<void, String*, AssetFileEvent*&>(this, dataType, callback);
    }
    static void Describe(ri2var::ClassBuilder<GraphicInfoFileTypeHook>& c);
};

struct GraphicInfoFileTypeHook2 : System::MulticastDelegate
{
    void Invoke(String* dataType, AssetFileEvent*& callback)
    {
        ri2var::InvokeDelegate<void, String*, AssetFileEvent*&>(this, dataType, callback);
    }
    static void Describe(ri2var::ClassBuilder<GraphicInfoFileTypeHook2>& c);
};

// (data type, in/out directory): an integration's own folder, under the resource
// folder, for the graphic files of a data type (the texture and character
// settings each ask one).
struct AdvTextureDirectoryHook : System::MulticastDelegate
{
    void Invoke(String* dataType, String*& directory)
    {
        ri2var::InvokeDelegate<void, String*, String*&>(this, dataType, directory);
    }
    // The hook's folder for the data type; null without a hook or an answer.
    static String* FolderOf(AdvTextureDirectoryHook* hook, String* dataType)
    {
        String* directory = nullptr;
        if (hook != nullptr)
            hook->Invoke(dataType, directory);
        return directory;
    }
    static void Describe(ri2var::ClassBuilder<AdvTextureDirectoryHook>& c);
};

using GraphicInfoPathCallback = System::Func<String*, String*>;
using GraphicInfoConditionEvaluator = System::Func<bool, String*>;

struct GraphicInfo : System::Object
{
    String* _fileName;
    AssetFile* _file;
    RovedEngine::Vector2 _pivot;
    RovedEngine::Vector2 _scale;
    int32_t _version;
    StringGridRow* _rowData;
    String* _condition;

    // Set by the engine at start: the scenario parameters' boolean evaluation.
    static inline GraphicInfoConditionEvaluator* ConditionEvaluator = nullptr; // static storage: seen by the collector

    static constexpr RovedEngine::Vector2 kDefaultPivot{0.5f, 0.5f};
    static constexpr RovedEngine::Vector2 kDefaultScale{1.0f, 1.0f};

    // A picture of a sheet row: file name, pivot, scale, condition and version.
    void Ctor(StringGridRow* row);
    // A picture named by a bare path (a label no table knows): its file at once.
    void Ctor(String* path);

    String* get_FileName() { return _fileName; }
    AssetFile* get_File() { return _file; }
    void set_File(AssetFile* file) { _file = file; }
    RovedEngine::Vector2 get_Pivot() { return _pivot; }
    void set_Pivot(RovedEngine::Vector2 pivot) { _pivot = pivot; }
    RovedEngine::Vector2 get_Scale() { return _scale; }
    void set_Scale(RovedEngine::Vector2 scale) { _scale = scale; }
    int32_t get_Version() { return _version; }
    StringGridRow* get_RowData() { return _rowData; }
    void set_RowData(StringGridRow* row) { _rowData = row; }
    String* get_Condition() { return _condition; }
    void set_Condition(String* condition) { _condition = condition; }
    bool get_HasCondition() { return !String::IsNullOrEmpty(_condition); }

    // The condition's value; false (logged) when no evaluator is installed.
    bool EvalCondition();
    // Makes the file of the path the callback gives for the file name.
    void BootInit(GraphicInfoPathCallback* pathCallback);

    static GraphicInfoConditionEvaluator* get_ConditionEvaluator() { return ConditionEvaluator; }
    static void set_ConditionEvaluator(GraphicInfoConditionEvaluator* evaluator) { ConditionEvaluator = evaluator; }

    static void Describe(ri2var::ClassBuilder<GraphicInfo>& c);
};

using GraphicInfoCollection = System::Collections::Generic::List<GraphicInfo*>;

struct GraphicInfoList : System::Object
{
    String* _dataType;
    GraphicInfoCollection* _infoList;
    String* _settingKind;
    String* _key;

    static inline GraphicInfoFileTypeHook* FileTypeHook = nullptr;   // static storage: seen by the collector
    static inline GraphicInfoFileTypeHook2* FileTypeHook2 = nullptr; // static storage: seen by the collector

    // The setting kind of a list made from a bare label.
    static constexpr const char* kLabelSettingKind = "Label";

    void Ctor(String* settingKind, String* key, String* dataType);
    void Ctor(String* label);

    String* get_DataType() { return _dataType; }
    GraphicInfoCollection* get_InfoList() { return _infoList; }
    String* get_SettingKind() { return _settingKind; }
    String* get_Key() { return _key; }
    // True exactly when the file-type cell was empty (not for a bare label's list).
    bool get_IsDefaultFileType() { return _dataType != nullptr && _dataType->get_Length() == 0; }

    void Add(GraphicInfo* info) { _infoList->Add(info); }
    void AddFromRow(StringGridRow* row);
    // The picture to show, or null when every picture has a condition and none holds.
    GraphicInfo* get_Main();
    // Makes the file of every picture not made yet, and gives each file the
    // hooks' callbacks once.
    void BootInit(GraphicInfoPathCallback* pathCallback);
    // Gives every picture's file the load callback (once: a file already
    // holding it is left as it is).
    void AttachLoadCallback(AssetFileEvent* callback);
    void DownloadAll();
    GraphicInfo* FindFromPath(String* path);
    bool get_IsLoadEnd();

    static GraphicInfoFileTypeHook* get_FileTypeHook() { return FileTypeHook; }
    static void set_FileTypeHook(GraphicInfoFileTypeHook* hook) { FileTypeHook = hook; }
    static GraphicInfoFileTypeHook2* get_FileTypeHook2() { return FileTypeHook2; }
    static void set_FileTypeHook2(GraphicInfoFileTypeHook2* hook) { FileTypeHook2 = hook; }

    static void Describe(ri2var::ClassBuilder<GraphicInfoList>& c);
};
} // namespace Zurad
