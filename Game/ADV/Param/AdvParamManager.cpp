/*
 * Keeps typed parameters that are declared in sheets, read and assigned by expressions, and saved
 * as binary buffers. The data nests: the manager maps sheet names to tables, a table maps row keys
 * to structures, and a structure maps member names to single values; plain parameters share one
 * structure in the default sheet's table. OnParseGrid fills the tables, InitDefaultAll copies them
 * from one manager into another, and TryGetParamData resolves names for reading and assignment.
 * Writing filters by scope at the structure level, while Read first gathers matching records and
 * applies them only after the whole buffer has been parsed.
 */
#include "Game/ADV/Param/AdvParamManager.h"

#include "Game/ADV/Data/AdvColumnName.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Setting/AdvBootSetting.h"
#include "Managed/Engine/Debug.h"

#include <array>
#include <string>

using namespace ri2var;
using System::Text::RegularExpressions::Regex;
using System::Text::RegularExpressions::RegexOptions;

namespace Zurad
{
namespace
{
// These numbers also end up in saves, because AdvParamData::Write stores the type as an integer,
// so they must stay stable.
constexpr std::array<System::EnumMember, 4> kAdvParamTypes{{{u"Bool", 0}, {u"Float", 1}, {u"Int", 2}, {u"String", 3}}};
constexpr std::array<System::EnumMember, 2> kAdvParamFileTypes{{{u"Default", 0}, {u"System", 1}}};

constexpr int32_t kParamTableVersion = 0;
// Version 1 records carry a scope number after the text; version 0 records do not, and reading
// gives them the Default scope.
constexpr int32_t kParamStructVersion = 1;

String* ParamVocabularyText(std::string_view text)
{
    return Str(std::string(text));
}

void LogParamError(std::initializer_list<String*> pieces)
{
    RovedEngine::Debug::LogError(Concat(pieces));
}

void LogUnknownVersion(int32_t version)
{
    RovedEngine::Debug::LogError(
        LanguageErrorMessages::Format(LanguageErrorMessage::UnknownVersion, {ToText(version)}));
}

// Regex objects live in statics, which the collector scans.
Regex* NewParamPattern(std::string_view pattern)
{
    // With this option unescaped whitespace in a pattern is ignored and # starts a comment, so a
    // literal space or # has to be escaped.
    return New<Regex>(ParamVocabularyText(pattern), RegexOptions::IgnorePatternWhitespace);
}

} // namespace

std::span<const System::EnumMember> EnumMembers(AdvParamType)
{
    return kAdvParamTypes;
}
void Describe(ClassBuilder<AdvParamType>& c)
{
    c.Name("Zurad", "ParamType");
}
std::span<const System::EnumMember> EnumMembers(AdvParamFileType)
{
    return kAdvParamFileTypes;
}
void Describe(ClassBuilder<AdvParamFileType>& c)
{
    c.Name("Zurad", "FileType");
}

// ---- AdvParamData ----

ExpressionValue AdvParamData::get_Parameter()
{
    // The value is parsed lazily, only while none is held. Text that does not fit the type
    // therefore makes this getter throw FormatException.
    if (_parameter.IsEmpty())
        ParseParameterString();
    return _parameter;
}

// Checks or converts the value for the declared type, then refreshes the text as well, since Write
// and Copy pass on the text and not the value. A rejected value throws before either field
// changes.
void AdvParamData::set_Parameter(ExpressionValue value)
{
    ExpressionValue stored = value;
    switch (_type)
    {
    case AdvParamType::Bool:
        if (!value.IsBool())
            Throw<System::InvalidCastException>("A Bool parameter takes only true or false.");
        break;
    case AdvParamType::Float:
        // A whole number assigned to a Float parameter is kept as a float, so 3 is stored as 3.0
        // and later reads see the declared type.
        stored = ExpressionValue::FromFloat(ExpressionCast::ToFloat(value));
        break;
    case AdvParamType::Int:
        stored = ExpressionValue::FromInt(ExpressionCast::ToInt(value));
        break;
    case AdvParamType::String:
        if (!value.IsString())
            Throw<System::InvalidCastException>("A String parameter takes only text.");
        break;
    default:
        // Without a known type the new value is ignored; the text is only brought back in line
        // with the value already held.
        _parameterString = _parameter.ToText();
        return;
    }
    _parameter = stored;
    _parameterString = stored.ToText();
}

// Turns the text into a value of the declared type. The value is assigned only after the text has
// parsed, so a throw leaves the earlier one in place. Both TryParse overloads turn that throw into
// false, while Copy, CopySaveData and Read let it pass to their caller.
void AdvParamData::ParseParameterString()
{
    String* text = OrEmpty(_parameterString);
    bool boolValue = false;
    int32_t intValue = 0;
    float floatValue = 0;
    switch (_type)
    {
    case AdvParamType::Bool:
        if (!System::Boolean::TryParse(text, boolValue))
            Throw<System::FormatException>(("Not true or false: " + Utf8(text)).c_str());
        _parameter = ExpressionValue::FromBool(boolValue);
        break;
    case AdvParamType::Float:
        if (!System::Single::TryParse(text, floatValue))
            Throw<System::FormatException>(("Not a number within the float range: " + Utf8(text)).c_str());
        _parameter = ExpressionValue::FromFloat(floatValue);
        break;
    case AdvParamType::Int:
        // Fractions and numbers beyond 32 bits fail here: "1.5" and "3000000000" both end in the
        // exception.
        if (!System::Int32::TryParse(text, intValue))
            Throw<System::FormatException>(("Not a whole number within the int range: " + Utf8(text)).c_str());
        _parameter = ExpressionValue::FromInt(intValue);
        break;
    case AdvParamType::String:
        _parameter = ExpressionValue::FromString(text);
        break;
    default:
        _parameter = ExpressionValue::Empty();
        break;
    }
}

// Fills the object from a declaration row. The result is false for a missing name or a value that
// does not parse; some fields may be set by then, so AddSingle drops the object.
bool AdvParamData::TryParse(StringGridRow* row)
{
    _key = AdvParser::ParseCell<String*>(row, AdvColumnName::Label);
    if (String::IsNullOrEmpty(_key))
        return false;
    // A type cell that names no type is reported by the read and counts as Bool.
    _type = AdvParser::ParseCell<AdvParamType>(row, AdvColumnName::Type);
    _parameterString = AdvParser::ParseCellOptional<String*>(row, AdvColumnName::Value, StringEmpty());
    _fileType = AdvParser::ParseCellOptional<AdvParamFileType>(row, AdvColumnName::FileType, AdvParamFileType::Default);
    try
    {
        ParseParameterString();
        return true;
    }
    catch (const Ri2VarExceptionWrapper&)
    {
        return false;
    }
}

// Reads one cell of a structure row, taking name, type and scope from the sheet's prototype
// member, which itself stays unchanged.
bool AdvParamData::TryParse(AdvParamData* prototype, String* text)
{
    InitPrototype(prototype->_key, prototype->_type, prototype->_fileType);
    _parameterString = OrEmpty(text);
    try
    {
        ParseParameterString();
        return true;
    }
    catch (const Ri2VarExceptionWrapper&)
    {
        return false;
    }
}

// Leaves _parameter untouched. On an object that already holds a value, ParseParameterString has
// to follow, as in Copy, or get_Parameter would go on returning the old value.
void AdvParamData::InitPrototype(String* key, AdvParamType type, AdvParamFileType fileType)
{
    _key = key;
    _type = type;
    _fileType = fileType;
    _parameterString = StringEmpty();
}

void AdvParamData::Copy(AdvParamData* source)
{
    InitPrototype(source->_key, source->_type, source->_fileType);
    _parameterString = source->_parameterString;
    ParseParameterString();
}

// Takes only the text from the saved record and keeps the declared name, type and scope. A type
// mismatch is logged, yet the text is still parsed under the declared type: a saved Int "3"
// becomes 3.0 in a member now declared Float.
void AdvParamData::CopySaveData(AdvParamData* record)
{
    if (record->_type != _type)
        LogParamError({System::EnumToString(record->_type), Str(": the saved type differs from the declared one.")});
    if (record->_fileType != _fileType)
        LogParamError(
            {System::EnumToString(record->_fileType), Str(": the saved scope differs from the declared one.")});
    _parameterString = record->_parameterString;
    ParseParameterString();
}

// The order of these calls is the save format. Read must consume the fields in the same order, and
// adding one calls for a new structure version.
void AdvParamData::Write(BinaryWriter* writer)
{
    writer->Write(_key);
    writer->Write(int32_t(_type));
    writer->Write(OrEmpty(_parameterString));
    writer->Write(int32_t(_fileType));
}

void AdvParamData::Read(BinaryReader* reader, bool hasFileType)
{
    _key = reader->ReadString();
    _type = AdvParamType(reader->ReadInt32());
    _parameterString = reader->ReadString();
    // The scope is the last field, so leaving it out for a version 0 record puts the reader
    // exactly at the start of the next record.
    _fileType = hasFileType ? AdvParamFileType(reader->ReadInt32()) : AdvParamFileType::Default;
    ParseParameterString();
}

void AdvParamData::Describe(ClassBuilder<AdvParamData>& c)
{
    using Self = AdvParamData;
    c.Name("Zurad", "AdvParamData")
        .Nested<AdvParamType>()
        .Nested<AdvParamFileType>()
        .RI2VAR_FIELD(_key, kFieldPrivate)
        .RI2VAR_FIELD(_type, kFieldPrivate)
        .RI2VAR_FIELD(_parameter, kFieldPrivate)
        .RI2VAR_FIELD(_parameterString, kFieldPrivate)
        .RI2VAR_FIELD(_fileType, kFieldPrivate)
        .RI2VAR_METHOD(get_Key)
        .RI2VAR_METHOD(get_Type)
        .RI2VAR_METHOD(get_Parameter)
        .RI2VAR_METHOD(set_Parameter)
        .RI2VAR_METHOD(get_ParameterString)
        .RI2VAR_METHOD(get_FileType);
}

// ---- AdvParamStruct ----

void AdvParamStruct::Ctor(AdvParamStruct* source)
{
    Ctor();
    source->_tbl->ForEach(
        [this](String* key, AdvParamData* data)
        {
            // Each member is copied into a new object, so an assignment in one structure does not
            // show up in the other.
            auto* copy = New<AdvParamData>();
            copy->Copy(data);
            _tbl->Add(key, copy);
        });
}

void AdvParamStruct::AddData(AdvParamData* data, StringGridRow* row)
{
    if (_tbl->ContainsKey(data->get_Key()))
    {
        RovedEngine::Debug::LogError(
            row->ToErrorString(Concat({data->get_Key(), Str(" is declared twice; the first declaration stays.")})));
        return;
    }
    _tbl->Add(data->get_Key(), data);
}

int32_t AdvParamStruct::CountFileType(AdvParamFileType fileType)
{
    return GetFileTypeList(fileType)->get_Count();
}

// Builds a new list on each call, but the list holds the structure's own members, not copies of
// them.
AdvParamDataList* AdvParamStruct::GetFileTypeList(AdvParamFileType fileType)
{
    auto* list = New<AdvParamDataList>();
    _tbl->ForEach(
        [&](String*, AdvParamData* data)
        {
            if (data->get_FileType() == fileType)
                list->Add(data);
        });
    return list;
}

// The count comes from the filtered list, so a structure with no member of this scope still writes
// its version and a count of 0, and reading stays in step.
void AdvParamStruct::Write(BinaryWriter* writer, AdvParamFileType fileType)
{
    AdvParamDataList* members = GetFileTypeList(fileType);
    writer->Write(kParamStructVersion);
    writer->Write(members->get_Count());
    for (AdvParamData* data : *members)
        data->Write(writer);
}

// Collects instead of assigning: each accepted record adds two list elements, first the live
// member and then the saved record. No member changes here, so an exception from a later record
// can still abandon the whole load.
void AdvParamStruct::Read(BinaryReader* reader, AdvParamDataList* pending)
{
    int32_t version = reader->ReadInt32();
    if (version > kParamStructVersion)
    {
        LogUnknownVersion(version);
        return;
    }
    int32_t count = reader->ReadInt32();
    for (int32_t i = 0; i < count; ++i)
    {
        auto* record = New<AdvParamData>();
        record->Read(reader, version > 0);
        AdvParamData* member = nullptr;
        // A saved name that is no longer declared is dropped. Its record has already been read in
        // full, so the next one starts at the right place.
        if (!_tbl->TryGetValue(record->get_Key(), member))
            continue;
        // The stored text must also read under the member's own type.
        auto* trial = New<AdvParamData>();
        // Saved text "1.5" for a member now declared Int throws here, before any member has
        // changed, rather than halfway through the later CopySaveData calls.
        trial->InitPrototype(member->get_Key(), member->get_Type(), member->get_FileType());
        trial->_parameterString = record->get_ParameterString();
        trial->ParseParameterString();
        pending->Add(member);
        pending->Add(record);
    }
}

void AdvParamStruct::Describe(ClassBuilder<AdvParamStruct>& c)
{
    using Self = AdvParamStruct;
    c.Name("Zurad", "AdvParamStruct")
        .RI2VAR_FIELD(_tbl, kFieldPrivate)
        .Constructor<static_cast<void (Self::*)()>(&Self::Ctor)>()
        .RI2VAR_METHOD(get_Tbl)
        .RI2VAR_METHOD(CountFileType)
        .RI2VAR_METHOD(GetFileTypeList);
}

// ---- AdvParamStructTbl ----

void AdvParamStructTbl::AddSingle(StringGrid* grid)
{
    // Plain parameters go into one structure under StringEmpty(), the same key FindDefaultStruct
    // looks up. An existing structure is reused, so a further grid for this table adds to it.
    AdvParamStruct* single = nullptr;
    if (!_tbl->TryGetValue(StringEmpty(), single))
    {
        single = New<AdvParamStruct>();
        _tbl->Add(StringEmpty(), single);
    }
    for (StringGridRow* row : *grid->get_Rows())
    {
        if (row->get_RowIndex() < grid->get_DataTopIndex() || row->get_IsEmptyOrCommentOut())
            continue;
        auto* data = New<AdvParamData>();
        if (!data->TryParse(row))
        {
            // A bad row costs only its own parameter; the loop goes on with the next row.
            RovedEngine::Debug::LogError(row->ToErrorString(Str("This parameter declaration could not be read.")));
            continue;
        }
        single->AddData(data, row);
    }
}

// Reads rows 0, 1 and 2 as names, types and scopes and builds one member for each usable column.
// The three get_Item calls rely on AddTbl having checked that there are at least three rows.
AdvParamStruct* AdvParamStructTbl::ReadPrototype(StringGrid* grid)
{
    auto* prototype = New<AdvParamStruct>();
    StringGridRow* names = grid->get_Rows()->get_Item(0);
    StringGridRow* types = grid->get_Rows()->get_Item(1);
    StringGridRow* scopes = grid->get_Rows()->get_Item(2);
    if (names->get_Length() != types->get_Length())
    {
        LogParamError({grid->get_Name(), Str(": the rows of member names and of types differ in length.")});
        return prototype;
    }
    // Column 0 holds the entry keys in the data rows, so members begin at column 1.
    for (int32_t i = 1; i < names->get_Length(); ++i)
    {
        String* typeText = (*types->get_Strings())[size_t(i)];
        // The scope row may be shorter than the other two; a missing or blank scope leaves the
        // member at Default.
        String* scopeText = i < scopes->get_Length() ? (*scopes->get_Strings())[size_t(i)] : StringEmpty();
        AdvParamType type{};
        AdvParamFileType fileType = AdvParamFileType::Default;
        // The flag lets a column with both a bad type and a bad scope report both before it is
        // left out.
        bool accepted = true;
        // The false argument asks for a case-sensitive match, so "Int" names a type and "int" does
        // not.
        if (!System::EnumTryParse(typeText, false, type))
        {
            LogParamError({typeText, Str(" is not a parameter type.")});
            accepted = false;
        }
        if (!String::IsNullOrEmpty(scopeText) && !System::EnumTryParse(scopeText, false, fileType))
        {
            LogParamError({scopeText, Str(" is not a parameter scope.")});
            accepted = false;
        }
        if (!accepted)
        {
            LogParamError({grid->get_Name(), Str(": column "), ToText(i), Str(" is left out of the structure.")});
            continue;
        }
        auto* member = New<AdvParamData>();
        member->InitPrototype((*names->get_Strings())[size_t(i)], type, fileType);
        prototype->_tbl->set_Item(member->get_Key(), member);
    }
    return prototype;
}

void AdvParamStructTbl::AddTbl(StringGrid* grid)
{
    if (grid->get_Rows()->get_Count() < 3)
    {
        LogParamError({grid->get_Name(), Str(": a structure sheet needs rows of names, types and scopes.")});
        return;
    }
    AdvParamStruct* prototype = ReadPrototype(grid);
    for (int32_t rowIndex = 3; rowIndex < grid->get_Rows()->get_Count(); ++rowIndex)
    {
        StringGridRow* row = grid->get_Rows()->get_Item(rowIndex);
        if (row->get_IsEmptyOrCommentOut())
            continue;
        auto* entry = New<AdvParamStruct>();
        // Members take their cells by position among the accepted columns.
        int32_t column = 1;
        prototype->_tbl->ForEach(
            [&](String* key, AdvParamData* member)
            {
                // A row may end before the last member; the absent cells then go through the same
                // parse as written ones.
                String* text = column < row->get_Length() ? (*row->get_Strings())[size_t(column)] : StringEmpty();
                ++column;
                auto* data = New<AdvParamData>();
                // A cell that fails costs only this member: the entry is still added without it,
                // and a later lookup of that member finds nothing.
                if (data->TryParse(member, text))
                    entry->_tbl->Add(key, data);
                else
                    RovedEngine::Debug::LogError(row->ToErrorString(
                        Concat({Str("The cell \""), text, Str("\" does not read as its member's type.")})));
            });
        String* key = row->get_Length() > 0 ? (*row->get_Strings())[0] : StringEmpty();
        // The check comes after the cells have been read, so bad cells in a rejected duplicate row
        // are logged too.
        if (_tbl->ContainsKey(OrEmpty(key)))
        {
            RovedEngine::Debug::LogError(
                row->ToErrorString(Concat({key, Str(" is declared twice; the first entry stays.")})));
            continue;
        }
        _tbl->Add(OrEmpty(key), entry);
    }
}

// Each entry is wrapped in a buffer of its own, which lets Read take the block off the stream
// whole and pass over it when the key is unknown. The count covers all entries, whether or not
// they have members of this scope.
void AdvParamStructTbl::Write(BinaryWriter* writer, AdvParamFileType fileType)
{
    writer->Write(kParamTableVersion);
    writer->Write(_tbl->get_Count());
    _tbl->ForEach(
        [&](String* key, AdvParamStruct* entry)
        {
            writer->Write(key);
            BinaryUtil::WriteBuffer(writer,
                                    BinaryBufferUtil::ToBuffer([&](BinaryWriter* w) { entry->Write(w, fileType); }));
        });
}

void AdvParamStructTbl::Read(BinaryReader* reader, AdvParamDataList* pending)
{
    int32_t version = reader->ReadInt32();
    // A table of a newer version is logged and left out on its own. The manager hands it over as a
    // separate block, so the tables after it still load.
    if (version > kParamTableVersion)
    {
        LogUnknownVersion(version);
        return;
    }
    int32_t count = reader->ReadInt32();
    for (int32_t i = 0; i < count; ++i)
    {
        String* key = reader->ReadString();
        // The block is taken before the key is looked up; otherwise an undeclared entry would
        // leave the stream at its data instead of at the next key.
        ByteArray* block = BinaryUtil::ReadBuffer(reader);
        AdvParamStruct* entry = nullptr;
        if (_tbl->TryGetValue(key, entry))
            BinaryBufferUtil::ReadBuffer(block, [&](BinaryReader* r) { entry->Read(r, pending); });
    }
}

void AdvParamStructTbl::Describe(ClassBuilder<AdvParamStructTbl>& c)
{
    using Self = AdvParamStructTbl;
    c.Name("Zurad", "AdvParamStructTbl")
        .RI2VAR_FIELD(_tbl, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Tbl);
}

// ---- AdvParamManager: names and sheets ----

void AdvParamManager::Ctor()
{
    AdvSettingBase::Ctor();
    _structTbl = New<AdvParamTables>();
    // The delegates are bound to the manager and not to a table, so they keep working after
    // InitDefaultAll replaces _structTbl. The checking setter only tests an assignment; the
    // assigning one carries it out.
    _getter = MakeDelegate<ExpressionGetter, &AdvParamManager::GetParameter>(this);
    _checkingSetter = MakeDelegate<ExpressionSetter, static_cast<bool (AdvParamManager::*)(String*, ExpressionValue)>(
                                                         &AdvParamManager::CheckParameterType)>(this);
    _assigningSetter = MakeDelegate<ExpressionSetter, &AdvParamManager::TrySetParameter>(this);
}

String* AdvParamManager::get_DefaultSheetName()
{
    // Created on the first call and then shared by all managers, as are the other strings and
    // patterns below.
    static String* name = ParamVocabularyText(AdvVocabulary::kParamSheetName);
    return name;
}

String* AdvParamManager::get_StructSheetSuffix()
{
    static String* suffix = ParamVocabularyText(AdvVocabulary::kStructSheetSuffix);
    return suffix;
}

String* AdvParamManager::get_StructKeyMarker()
{
    static String* marker = ParamVocabularyText(AdvVocabulary::kStructKeyMarker);
    return marker;
}

Regex* AdvParamManager::get_StructSheetNamePattern()
{
    static Regex* pattern = NewParamPattern(AdvVocabulary::kStructSheetNamePattern);
    return pattern;
}

Regex* AdvParamManager::get_StructKeyPattern()
{
    static Regex* pattern = NewParamPattern(AdvVocabulary::kStructKeyPattern);
    return pattern;
}

bool AdvParamManager::IsParamSheetName(String* sheetName)
{
    if (sheetName == nullptr)
        return false;
    return TextEquals(sheetName, get_DefaultSheetName()) || get_StructSheetNamePattern()->IsMatch(sheetName);
}

// The sheet name decides the layout: the default sheet declares one parameter per row, any other
// sheet one structure per row. Grids with the same sheet name share a table, where the first
// declaration of a key stays.
void AdvParamManager::OnParseGrid(StringGrid* grid, AdvBootSetting*)
{
    String* sheetName = grid->get_SheetName();
    AdvParamStructTbl* table = nullptr;
    if (!_structTbl->TryGetValue(sheetName, table))
    {
        table = New<AdvParamStructTbl>();
        _structTbl->Add(sheetName, table);
    }
    if (TextEquals(sheetName, get_DefaultSheetName()))
        table->AddSingle(grid);
    else
        table->AddTbl(grid);
}

// ---- AdvParamManager: lookup and assignment ----

AdvParamStruct* AdvParamManager::FindDefaultStruct()
{
    AdvParamStructTbl* table = nullptr;
    AdvParamStruct* single = nullptr;
    if (_structTbl->TryGetValue(get_DefaultSheetName(), table))
        table->_tbl->TryGetValue(StringEmpty(), single);
    return single;
}

// Resolves a name to the live data object, not a copy, which is what lets TrySetParameter change
// the parameter through it.
bool AdvParamManager::TryGetParamData(String* name, AdvParamData*& data)
{
    data = nullptr;
    if (String::IsNullOrEmpty(name))
        return false;
    // Names without the marker skip the pattern match altogether.
    if (View(name).find(View(get_StructKeyMarker())) != std::u16string_view::npos)
    {
        System::Text::RegularExpressions::Match* match = get_StructKeyPattern()->Match(name);
        if (match->get_Success())
        {
            auto* groups = match->get_Groups();
            AdvParamStructTbl* table = nullptr;
            AdvParamStruct* entry = nullptr;
            // If the groups are "Enemy", "Slime" and "HP", the search takes the table named
            // "Enemy" plus the suffix, then the entry "Slime", then its member "HP". If a step
            // fails, the result is false and the plain parameters are not tried.
            String* tableName = Concat({groups->get_Item(1)->get_Value(), get_StructSheetSuffix()});
            return _structTbl->TryGetValue(tableName, table) &&
                   table->_tbl->TryGetValue(groups->get_Item(2)->get_Value(), entry) &&
                   entry->_tbl->TryGetValue(groups->get_Item(3)->get_Value(), data);
        }
    }
    // Also reached by a name that contains the marker but does not match the pattern; it is then
    // looked up whole as a plain parameter.
    AdvParamStruct* single = FindDefaultStruct();
    return single != nullptr && single->_tbl->TryGetValue(name, data);
}

bool AdvParamManager::TryGetParameter(String* name, ExpressionValue& value)
{
    value = ExpressionValue::Empty();
    AdvParamData* data = nullptr;
    if (!TryGetParamData(name, data))
        return false;
    value = data->get_Parameter();
    return true;
}

// Serves expressions as their getter. An unknown name gives an empty value rather than an error,
// because TryGetParameter clears the value first and its result is dropped here.
ExpressionValue AdvParamManager::GetParameter(String* name)
{
    ExpressionValue value;
    TryGetParameter(name, value);
    return value;
}

bool AdvParamManager::CheckParameterType(String* name, ExpressionValue value)
{
    AdvParamData* data = nullptr;
    return TryGetParamData(name, data) && CheckParameterType(data, value);
}

bool AdvParamManager::CheckParameterType(AdvParamData* data, ExpressionValue value)
{
    switch (data->get_Type())
    {
    case AdvParamType::Bool:
        return value.IsBool();
    case AdvParamType::Float:
    case AdvParamType::Int:
        // Float and Int accept either kind of number, since set_Parameter converts it to the
        // declared one. An empty value passes as well, unlike for Bool.
        return value.IsEmpty() || value.IsNumber();
    case AdvParamType::String:
        return !value.IsBool();
    default:
        return false;
    }
}

bool AdvParamManager::TrySetParameter(String* name, ExpressionValue value)
{
    AdvParamData* data = nullptr;
    if (!TryGetParamData(name, data) || !CheckParameterType(data, value))
        return false;
    data->set_Parameter(value);
    // The flag goes up only after the assignment has succeeded, and also when the new value equals
    // the old one. This method never lowers it.
    if (data->get_FileType() == AdvParamFileType::System)
        _hasChangedSystemParam = true;
    return true;
}

// ---- AdvParamManager: copies ----

void AdvParamManager::InitDefaultAll(AdvParamManager* source)
{
    // Starting from a new set discards the parameters held so far. Tables, entries and members are
    // all rebuilt as new objects, so later assignments here do not reach the source.
    _structTbl = New<AdvParamTables>();
    source->_structTbl->ForEach(
        [this](String* name, AdvParamStructTbl* sourceTable)
        {
            auto* table = New<AdvParamStructTbl>();
            sourceTable->_tbl->ForEach([table](String* key, AdvParamStruct* entry)
                                       { table->_tbl->Add(key, New<AdvParamStruct>(entry)); });
            _structTbl->Add(name, table);
        });
    _isInit = true;
}

// Resets Default-scope members to the source's values and keeps the current System ones. It adds
// nothing: names missing on this side are logged, and parameters that exist only here keep their
// values.
void AdvParamManager::InitDefaultNormal(AdvParamManager* source)
{
    auto logMissing = [](String* name) {
        LogParamError({Str("Not in the running parameters: "), name, Str(" (left as it is).")});
    };
    source->_structTbl->ForEach(
        [&](String* name, AdvParamStructTbl* sourceTable)
        {
            AdvParamStructTbl* table = nullptr;
            if (!_structTbl->TryGetValue(name, table))
            {
                logMissing(name);
                return;
            }
            sourceTable->_tbl->ForEach(
                [&](String* key, AdvParamStruct* sourceEntry)
                {
                    AdvParamStruct* entry = nullptr;
                    if (!table->_tbl->TryGetValue(key, entry))
                    {
                        logMissing(key);
                        return;
                    }
                    sourceEntry->_tbl->ForEach(
                        [&](String* member, AdvParamData* sourceData)
                        {
                            // Tested before the lookup, so a System member that is missing here is
                            // not logged either.
                            if (sourceData->get_FileType() == AdvParamFileType::System)
                                return;
                            AdvParamData* data = nullptr;
                            if (entry->_tbl->TryGetValue(member, data))
                                data->Copy(sourceData);
                            else
                                logMissing(member);
                        });
                });
        });
}

// ---- AdvParamManager: expressions ----

ExpressionParser* AdvParamManager::CreateExpression(String* text)
{
    // The parser is given the checking setter, so an assignment met while it is built is tested
    // against the declared types but not carried out.
    return New<ExpressionParser>(text, _getter, _checkingSetter, false);
}

ExpressionParser* AdvParamManager::CreateExpressionBoolean(String* text)
{
    return New<ExpressionParser>(text, _getter, _checkingSetter, true);
}

// Runs with the assigning setter, so an expression containing an assignment changes parameters as
// a side effect. The Float and Int variants go through here and share that effect.
ExpressionValue AdvParamManager::CalcExpression(ExpressionParser* expression)
{
    return expression->CalcExp(_getter, _assigningSetter);
}

float AdvParamManager::CalcExpressionFloat(ExpressionParser* expression)
{
    ExpressionValue value = CalcExpression(expression);
    if (value.IsNumber())
        return ExpressionCast::ToFloat(value);
    LogParamError({Str("The expression gives no number: "), expression->get_Exp()});
    // The log entry is the only sign of failure, as a caller cannot tell this 0 from a calculated
    // one.
    return 0.0f;
}

int32_t AdvParamManager::CalcExpressionInt(ExpressionParser* expression)
{
    ExpressionValue value = CalcExpression(expression);
    if (value.IsNumber())
        return ExpressionCast::ToInt(value);
    LogParamError({Str("The expression gives no whole number: "), expression->get_Exp()});
    return 0;
}

bool AdvParamManager::CalcExpressionBoolean(ExpressionParser* expression)
{
    bool result = expression->CalcExpBoolean(_getter, _assigningSetter);
    // An error is only logged; the caller still receives whatever the parser returned.
    if (expression->get_HasError())
        RovedEngine::Debug::LogError(expression->get_ErrorMsg());
    return result;
}

ExpressionValue AdvParamManager::CalcExpressionCheckOnly(String* text)
{
    ExpressionParser* expression = CreateExpression(text);
    if (expression->get_HasError())
        Throw<System::InvalidOperationException>(Utf8(expression->get_ErrorMsg()).c_str());
    // Calculating with the checking setter tries the expression out while the parameters keep
    // their values. Text the parser rejects has already thrown above.
    return expression->CalcExp(_getter, _checkingSetter);
}

// ---- AdvParamManager: save buffers ----

ByteArray* AdvParamManager::ToSaveBuffer()
{
    // Only Default-scope members go into this buffer; System ones are filtered out further down,
    // in AdvParamStruct::Write.
    return BinaryBufferUtil::ToBuffer([this](BinaryWriter* writer) { Write(writer, AdvParamFileType::Default); });
}

void AdvParamManager::ReadSaveBuffer(ByteArray* bytes)
{
    BinaryBufferUtil::ReadBuffer(bytes, [this](BinaryReader* reader) { Read(reader); });
}

void AdvParamManager::Write(BinaryWriter* writer, AdvParamFileType fileType)
{
    writer->Write(kVersion);
    writer->Write(_structTbl->get_Count());
    _structTbl->ForEach(
        [&](String* name, AdvParamStructTbl* table)
        {
            writer->Write(name);
            BinaryUtil::WriteBuffer(writer,
                                    BinaryBufferUtil::ToBuffer([&](BinaryWriter* w) { table->Write(w, fileType); }));
        });
}

void AdvParamManager::ReadManagerBuffer(BinaryReader* reader, AdvParamDataList* pending)
{
    // Remembered for older saves, which have no manager version: the number read next is then the
    // structure's own version, and AdvParamStruct::Read must read it again. Such a save is
    // recognised only because that number is below kVersion, so kVersion has to stay above it.
    int32_t start = reader->get_BaseStream()->get_Position();
    int32_t version = reader->ReadInt32();
    if (version > kVersion)
    {
        LogUnknownVersion(version);
        return;
    }
    if (version < kVersion)
    {
        // An older save: one structure buffer of the plain parameters.
        reader->get_BaseStream()->set_Position(start);
        AdvParamStruct* single = FindDefaultStruct();
        if (single != nullptr)
            single->Read(reader, pending);
        return;
    }
    int32_t count = reader->ReadInt32();
    for (int32_t i = 0; i < count; ++i)
    {
        String* name = reader->ReadString();
        ByteArray* block = BinaryUtil::ReadBuffer(reader);
        AdvParamStructTbl* table = nullptr;
        if (_structTbl->TryGetValue(name, table))
            BinaryBufferUtil::ReadBuffer(block, [&](BinaryReader* r) { table->Read(r, pending); });
    }
}

// Loads all or nothing as far as exceptions go: a throw at any depth ends up in the catch while
// the records are still only collected in pending.
void AdvParamManager::Read(BinaryReader* reader)
{
    auto* pending = New<AdvParamDataList>();
    try
    {
        ReadManagerBuffer(reader, pending);
    }
    catch (const Ri2VarExceptionWrapper& error)
    {
        LogParamError(
            {Str("The saved parameters were not read, none is changed: "), error.GetException()->get_Message()});
        return;
    }
    // Members sit at even positions and their records right after them: with 4 elements, i takes 0
    // and 2 and pairs 0 with 1 and 2 with 3. If a name was saved twice, the later record wins.
    for (int32_t i = 0; i + 1 < pending->get_Count(); i += 2)
        pending->get_Item(i)->CopySaveData(pending->get_Item(i + 1));
}

// CheckParameterType has two overloads, so its signature is spelled out to register the one that
// takes a name.
void AdvParamManager::Describe(ClassBuilder<AdvParamManager>& c)
{
    using Self = AdvParamManager;
    c.Name("Zurad", "AdvParamManager")
        .Parent<AdvSettingBase>()
        .RI2VAR_FIELD(_structTbl, kFieldPrivate)
        .RI2VAR_FIELD(_isInit, kFieldPrivate)
        .RI2VAR_FIELD(_hasChangedSystemParam, kFieldPrivate)
        .RI2VAR_FIELD(_getter, kFieldPrivate)
        .RI2VAR_FIELD(_checkingSetter, kFieldPrivate)
        .RI2VAR_FIELD(_assigningSetter, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_StructTbl)
        .RI2VAR_METHOD(get_IsInit)
        .RI2VAR_METHOD(get_HasChangedSystemParam)
        .RI2VAR_METHOD(set_HasChangedSystemParam)
        .RI2VAR_METHOD(IsParamSheetName)
        .RI2VAR_OVERRIDE(OnParseGrid, kMethodFamily)
        .RI2VAR_METHOD(GetParameter)
        .RI2VAR_METHOD(TrySetParameter)
        .RI2VAR_OVERLOAD(CheckParameterType, bool(String*, ExpressionValue))
        .RI2VAR_METHOD(InitDefaultAll)
        .RI2VAR_METHOD(InitDefaultNormal)
        .RI2VAR_METHOD(CreateExpression)
        .RI2VAR_METHOD(CreateExpressionBoolean)
        .RI2VAR_METHOD(CalcExpression)
        .RI2VAR_METHOD(ToSaveBuffer)
        .RI2VAR_METHOD(ReadSaveBuffer)
        .RI2VAR_METHOD(WriteSystemData)
        .RI2VAR_METHOD(Read);
}
} // namespace Zurad
