#pragma once

// The scenario's parameters: named, typed values in tables of structures. The
// plain parameters are the members of the default table's one structure; a
// member of another table is reached as Table[entry].member. The text form is the
// authoritative copy of a value: copies and save buffers carry it.

#include "External/ManagedRuntime/Regex.h"
#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/Param/Expression.h"
#include "Game/ADV/Setting/AdvSettingBase.h"

namespace Zurad
{
enum class AdvParamType : int32_t
{
    Bool = 0,
    Float = 1,
    Int = 2,
    String = 3,
};
std::span<const System::EnumMember> EnumMembers(AdvParamType);
void Describe(ri2var::ClassBuilder<AdvParamType>& c);

// Where a parameter is kept: with every save slot, or once in the system save data.
enum class AdvParamFileType : int32_t
{
    Default = 0,
    System = 1,
};
std::span<const System::EnumMember> EnumMembers(AdvParamFileType);
void Describe(ri2var::ClassBuilder<AdvParamFileType>& c);

struct AdvParamData : System::Object
{
    String* _key;
    AdvParamType _type;
    ExpressionValue _parameter;
    String* _parameterString;
    AdvParamFileType _fileType;

    String* get_Key() { return _key; }
    AdvParamType get_Type() { return _type; }
    AdvParamFileType get_FileType() { return _fileType; }
    String* get_ParameterString() { return _parameterString; }
    // Rebuilt from the text when empty.
    ExpressionValue get_Parameter();
    // Converts by type (an Int takes a float truncated); a value of the wrong kind
    // raises InvalidCastException and changes nothing.
    void set_Parameter(ExpressionValue value);

    // A declaration from a row of the default sheet; false when it fails.
    bool TryParse(StringGridRow* row);
    // A member of a structure-sheet entry from its prototype and cell text.
    bool TryParse(AdvParamData* prototype, String* text);
    void InitPrototype(String* key, AdvParamType type, AdvParamFileType fileType);
    // The value from the text by type; a text that does not read raises FormatException.
    void ParseParameterString();
    void Copy(AdvParamData* source);
    // A record read from a save buffer: the text, type and scope mismatches logged.
    void CopySaveData(AdvParamData* record);
    void Write(BinaryWriter* writer);
    void Read(BinaryReader* reader, bool hasFileType);

    static void Describe(ri2var::ClassBuilder<AdvParamData>& c);
};

using AdvParamDataTable = System::Collections::Generic::Dictionary<String*, AdvParamData*>;
using AdvParamDataList = System::Collections::Generic::List<AdvParamData*>;

// One structure: members in the order the sheet declared them.
struct AdvParamStruct : System::Object
{
    AdvParamDataTable* _tbl;

    void Ctor() { _tbl = ri2var::New<AdvParamDataTable>(); }
    // A deep copy of the source's members.
    void Ctor(AdvParamStruct* source);
    AdvParamDataTable* get_Tbl() { return _tbl; }
    // Adds unless the key is present (then logs the row's error and keeps the first).
    void AddData(AdvParamData* data, StringGridRow* row);
    int32_t CountFileType(AdvParamFileType fileType);
    AdvParamDataList* GetFileTypeList(AdvParamFileType fileType);
    void Write(BinaryWriter* writer, AdvParamFileType fileType);
    // Reads records into the members they name; `pending` collects (member, record)
    // pairs applied only once the whole buffer read.
    void Read(BinaryReader* reader, AdvParamDataList* pending);

    static void Describe(ri2var::ClassBuilder<AdvParamStruct>& c);
};

using AdvParamStructTable = System::Collections::Generic::Dictionary<String*, AdvParamStruct*>;

struct AdvParamStructTbl : System::Object
{
    AdvParamStructTable* _tbl;

    void Ctor() { _tbl = ri2var::New<AdvParamStructTable>(); }
    AdvParamStructTable* get_Tbl() { return _tbl; }
    void AddSingle(StringGrid* grid);
    void AddTbl(StringGrid* grid);
    void Write(BinaryWriter* writer, AdvParamFileType fileType);
    void Read(BinaryReader* reader, AdvParamDataList* pending);

    static void Describe(ri2var::ClassBuilder<AdvParamStructTbl>& c);

private:
    AdvParamStruct* ReadPrototype(StringGrid* grid);
};

using AdvParamTables = System::Collections::Generic::Dictionary<String*, AdvParamStructTbl*>;

struct AdvParamManager : AdvSettingBase
{
    AdvParamTables* _structTbl;
    bool _isInit;
    bool _hasChangedSystemParam;
    ExpressionGetter* _getter;
    ExpressionSetter* _checkingSetter;
    ExpressionSetter* _assigningSetter;

    static constexpr int32_t kVersion = 2;

    void Ctor();
    AdvParamTables* get_StructTbl() { return _structTbl; }
    bool get_IsInit() { return _isInit; }
    bool get_HasChangedSystemParam() { return _hasChangedSystemParam; }
    void set_HasChangedSystemParam(bool value) { _hasChangedSystemParam = value; }

    static String* get_DefaultSheetName();
    static String* get_StructSheetSuffix();
    static String* get_StructKeyMarker();
    static System::Text::RegularExpressions::Regex* get_StructSheetNamePattern();
    static System::Text::RegularExpressions::Regex* get_StructKeyPattern();
    static bool IsParamSheetName(String* sheetName);

    void OnParseGrid(StringGrid* grid, AdvBootSetting* bootSetting);

    // ---- Lookup and assignment ----
    bool TryGetParamData(String* name, AdvParamData*& data);
    bool TryGetParameter(String* name, ExpressionValue& value);
    ExpressionValue GetParameter(String* name);
    bool CheckParameterType(String* name, ExpressionValue value);
    static bool CheckParameterType(AdvParamData* data, ExpressionValue value);
    bool TrySetParameter(String* name, ExpressionValue value);

    // ---- Copies from the default manager ----
    void InitDefaultAll(AdvParamManager* source);
    void InitDefaultNormal(AdvParamManager* source);

    // ---- Expressions ----
    ExpressionParser* CreateExpression(String* text);
    ExpressionParser* CreateExpressionBoolean(String* text);
    ExpressionValue CalcExpression(ExpressionParser* expression);
    float CalcExpressionFloat(ExpressionParser* expression);
    int32_t CalcExpressionInt(ExpressionParser* expression);
    bool CalcExpressionBoolean(ExpressionParser* expression);
    bool CalcExpressionBoolean(String* text) { return CalcExpressionBoolean(CreateExpressionBoolean(text)); }
    // Raises an exception carrying the error text of an expression that does not parse.
    ExpressionValue CalcExpressionCheckOnly(String* text);

    // ---- Save buffers ----
    ByteArray* ToSaveBuffer();
    void ReadSaveBuffer(ByteArray* bytes);
    void WriteSystemData(BinaryWriter* writer) { Write(writer, AdvParamFileType::System); }
    void Write(BinaryWriter* writer, AdvParamFileType fileType);
    // A whole buffer is applied, or (with an error logged) nothing of it.
    void Read(BinaryReader* reader);

    static void Describe(ri2var::ClassBuilder<AdvParamManager>& c);

private:
    AdvParamStruct* FindDefaultStruct();
    void ReadManagerBuffer(BinaryReader* reader, AdvParamDataList* pending);
};
} // namespace Zurad
