/*
 * Merges language sheets into one table of key to texts, picks the language to read it in, and
 * turns message ids into formatted text. An id becomes its member name, the current manager looks
 * that name up in its table, and FormatMessageText then puts the arguments into the result. Init
 * has to build the table before lookups can find anything, and get_Instance runs it when it takes
 * the manager from the project settings. A failed lookup gives back the key instead of throwing,
 * so an untranslated message can still be shown.
 */
#include "Game/ADV/File/Language.h"

#include "Game/ADV/File/StringGrid.h"
#include "Game/ADV/File/CustomProjectSetting.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Player/Application.h"

#include <algorithm>
#include <string>

using namespace ri2var;

namespace Zurad
{
namespace
{
// The numbers have gaps, so each name carries its value explicitly. Names and values must match
// the enum in the header, because the member name is the key looked up in the sheets.
constexpr System::EnumMember kErrorMessageMembers[] = {
    {u"InvalidArgument", 1},         {u"UnknownVersion", 2},            {u"ColorParseError", 3},
    {u"SpriteHasMipmaps", 4},        {u"CellReadFailed", 6},            {u"CellIndexError", 7},
    {u"CellParseError", 8},          {u"HeaderRowOutOfRange", 9},       {u"ColumnNotFound", 10},
    {u"TweenNotEndlessLoop", 12},    {u"FileWriteFailed", 13},          {u"FileReadFailed", 14},
    {u"AssetReferenceWithoutUse", 15}, {u"AssetNullReferenceRemoved", 16}, {u"AssetNotLoaded", 17},
    {u"AssetLoadFlagsAfterLoadStart", 18}, {u"AssetVersionAfterLoadStart", 19},
    {u"SystemDialogMissing", 20},    {u"AssetManagerMissing", 21},      {u"UndeclaredParameter", 22},
    {u"ExpressionNotBool", 23},      {u"ExpressionStructureError", 24}, {u"PivotParseError", 25},
    {u"NovelTextParseError", 27},    {u"TextValueMissing", 28},         {u"AssignmentRefused", 29},        {u"OperatorNotApplicable", 30},
};
constexpr System::EnumMember kAdvMessageMembers[] = {
    {u"DuplicateLabel", 2},       {u"LabelNotLoaded", 3},    {u"UnknownSettingSheet", 4},
    {u"ElseIfWithoutIf", 9},      {u"ElseWithoutIf", 10},    {u"EndIfWithoutIf", 11},
    {u"UnknownCommand", 12},      {u"NotScenarioLabel", 13}, {u"EffectTargetMissing", 14},
    {u"GallerySceneAlreadyPending", 15}, {u"NoGallerySceneToClose", 16},
};
constexpr System::EnumMember kSystemTextMembers[] = {
    {u"Yes", 0},           {u"No", 1},           {u"Ok", 6},              {u"Retry", 16},
    {u"DebugInfoTitle", 17}, {u"DebugLogTitle", 18}, {u"DebugCommandTitle", 19},
    {u"Downloading", 27},  {u"DownloadCount", 28}, {u"DownloadFinished", 29}, {u"OfflineQuestion", 30},
    {u"QuitQuestion", 31},
};

// A null cell becomes the empty text, so the lists built from a grid hold no null from here.
String* ReplaceEscapedLineBreaks(String* text)
{
    return text == nullptr ? StringEmpty() : text->Replace(Str(kEscapedLineBreak), Str("\n"));
}
} // namespace

// The argument has no name because just its type matters: it selects the overload, here and in
// MessageTableDataName.
std::span<const System::EnumMember> EnumMembers(LanguageErrorMessage)
{
    return kErrorMessageMembers;
}
std::span<const System::EnumMember> EnumMembers(LanguageAdvMessage)
{
    return kAdvMessageMembers;
}
std::span<const System::EnumMember> EnumMembers(LanguageSystemText)
{
    return kSystemTextMembers;
}
void Describe(ClassBuilder<LanguageErrorMessage>& c)
{
    c.Name("Zurad", "LanguageErrorMessage");
}
void Describe(ClassBuilder<LanguageAdvMessage>& c)
{
    c.Name("Zurad", "LanguageAdvMessage");
}
void Describe(ClassBuilder<LanguageSystemText>& c)
{
    c.Name("Zurad", "LanguageSystemText");
}

// The data name goes no further than the error log. All three enums are looked up in the same
// table by key alone, so members of two enums that shared a name would also share their text.
const char* MessageTableDataName(LanguageErrorMessage)
{
    return "ErrorMessages";
}
const char* MessageTableDataName(LanguageAdvMessage)
{
    return "AdvMessages";
}
const char* MessageTableDataName(LanguageSystemText)
{
    return "SystemTexts";
}

String* ToText(int64_t value)
{
    return Str(std::to_string(value));
}

// ---- Safe message formatting ----

String* FormatMessageText(String* format, std::span<String* const> arguments)
{
    // One pass from left to right. Inserted arguments are not scanned again, so braces inside an
    // argument come out as they are.
    std::u16string_view f = View(format);
    std::u16string out;
    for (size_t i = 0; i < f.size();)
    {
        char16_t c = f[i];
        // Doubled braces are tested before items, so "{{0}}" gives "{0}" as plain text and does
        // not take argument 0.
        if ((c == u'{' || c == u'}') && i + 1 < f.size() && f[i + 1] == c)
        {
            out += c;
            i += 2;
            continue;
        }
        if (c == u'{')
        {
            // "{digits}" or "{digits,alignment}" or "{digits:format}".
            size_t j = i + 1;
            uint64_t index = 0;
            // The bound on index ends the loop once it reaches 1,000,000, so a long row of digits
            // cannot overflow it. Such an index is then refused by the comparison with the
            // argument count.
            while (j < f.size() && f[j] >= u'0' && f[j] <= u'9' && index < 1'000'000)
                index = index * 10 + (f[j++] - u'0');
            size_t close = f.find(u'}', j);
            bool hasDigits = j > i + 1;
            // A closing brace found at or after j also means that f[j] exists, so the order of
            // these tests keeps the read in range. What follows ',' or ':' is skipped without
            // being applied: "{1:000}" gives argument 1 unchanged.
            bool wellFormed = hasDigits && close != std::u16string_view::npos &&
                              (close == j || f[j] == u',' || f[j] == u':');
            if (wellFormed && index < arguments.size())
            {
                out += View(arguments[index]);
                i = close + 1;
                continue;
            }
        }
        // Just this one character is copied, and scanning goes on right after it. In "{x {0}" the
        // first brace stays as written and the later item is still replaced.
        out += c;
        ++i;
    }
    return Str(std::u16string_view(out));
}

template <typename Id> String* LanguageMessageTable<Id>::GetText(Id id, size_t argumentCount)
{
    String* key = System::EnumToString(id);
    LanguageManager* manager = LanguageManager::get_Instance();
    // The placeholders added here are filled in by Format. FileReadFailed with the one argument
    // "a.txt" becomes "FileReadFailed: {0}" and then "FileReadFailed: a.txt".
    if (manager == nullptr)
    {
        RovedEngine::Debug::LogWarning(Str("No language manager: messages are shown by their keys"));
        std::string items;
        for (size_t i = 0; i < argumentCount; ++i)
            items += ": {" + std::to_string(i) + "}";
        return Concat({key, Str(items)});
    }
    return manager->LocalizeText(Str(MessageTableDataName(id)), key);
}
// GetText is defined in this source file and not in the header, so other files can link to it just
// for the id types instantiated here. A new id enum needs its own line.
template struct LanguageMessageTable<LanguageErrorMessage>;
template struct LanguageMessageTable<LanguageAdvMessage>;
template struct LanguageMessageTable<LanguageSystemText>;

// ---- LanguageData ----

void LanguageData::Ctor()
{
    _languages = New<StringList>();
    _dataTable = New<System::Collections::Generic::Dictionary<String*, LanguageStrings*>>();
}

void LanguageData::OverwriteData(StringGrid* grid)
{
    StringGridRowList* rows = grid->get_Rows();
    if (rows->get_Count() == 0)
        return;
    // Language index -> column of this grid (-1: the grid has no such column).
    auto* columns = New<IntList>();
    StringGridRow* header = rows->get_Item(0);
    // Column 0 holds the keys, so languages start at column 1. With English and Japanese known and
    // the header "key, French, English", French gets index 2 and columns becomes [-1, -1, 1];
    // English then makes it [2, -1, 1].
    for (int32_t column = 1; column < header->get_Length(); ++column)
    {
        String* language = (*header->get_Strings())[column];
        if (String::IsNullOrEmpty(language))
            continue;
        // New languages are added at the end and existing ones keep their index. Text lists stored
        // from earlier grids depend on this, as they are read by the same index.
        int32_t index = _languages->IndexOf(language);
        if (index < 0)
        {
            _languages->Add(language);
            index = _languages->get_Count() - 1;
        }
        while (columns->get_Count() <= index)
            columns->Add(-1);
        // For a language named twice in the header, the first column is kept and the later one is
        // logged and ignored.
        if (columns->get_Item(index) >= 0)
        {
            RovedEngine::Debug::LogError(
                Concat({Str("Language "), language, Str(" appears twice in "), grid->get_Name()}));
            continue;
        }
        columns->set_Item(index, column);
    }
    for (int32_t r = 1; r < rows->get_Count(); ++r)
    {
        StringGridRow* row = rows->get_Item(r);
        if (row->get_IsEmptyOrCommentOut() || row->IsEmptyCell(0))
            continue;
        String* key = (*row->get_Strings())[0];
        LanguageStrings* strings = nullptr;
        if (!_dataTable->TryGetValue(key, strings))
        {
            strings = New<LanguageStrings>();
            _dataTable->Add(key, strings);
        }
        // The list is built in the order of _languages, not of the grid's columns. A language this
        // grid lacks, or a row too short to reach its column, gives an empty text, so a later grid
        // has to repeat the texts it wants to keep for a key.
        auto* texts = New<StringList>();
        for (int32_t language = 0; language < _languages->get_Count(); ++language)
        {
            int32_t column = language < columns->get_Count() ? columns->get_Item(language) : -1;
            bool present = column >= 0 && column < row->get_Length();
            texts->Add(present ? ReplaceEscapedLineBreaks((*row->get_Strings())[column]) : StringEmpty());
        }
        strings->_strings = texts;
    }
}

bool LanguageData::TryLocalizeText(String* key, String* language, String* defaultLanguage, String*& text)
{
    // Set before any test, so that each failing return leaves the key in text.
    text = key;
    LanguageStrings* strings = nullptr;
    if (key == nullptr || !_dataTable->TryGetValue(key, strings))
        return false;
    // The default language is used when the requested one is null or not in the list. An empty
    // text in a known language counts as found and does not lead to the default.
    int32_t index = language != nullptr ? _languages->IndexOf(language) : -1;
    if (index < 0)
        index = defaultLanguage != nullptr ? _languages->IndexOf(defaultLanguage) : -1;
    // A key stored before a later grid added a language has a shorter list. This test keeps the
    // index inside it.
    if (index < 0 || index >= strings->get_Strings()->get_Count())
        return false;
    text = strings->get_Strings()->get_Item(index);
    return true;
}

void LanguageData::Describe(ClassBuilder<LanguageData>& c)
{
    using Self = LanguageData;
    c.Name("Zurad", "LanguageData").RI2VAR_FIELD(_languages, kFieldPrivate).RI2VAR_FIELD(_dataTable, kFieldPrivate);
}

void LanguageStrings::Describe(ClassBuilder<LanguageStrings>& c)
{
    using Self = LanguageStrings;
    c.Name("Zurad", "LanguageStrings").Serializable().RI2VAR_FIELD(_strings, kFieldPrivate);
}

// ---- LanguageManager ----

void LanguageManager::Ctor()
{
    // A data asset of the framework: made without an engine object of its own.
    _language = Str(kAutoLanguage);
    _defaultLanguage = Str(kDefaultLanguage);
    _sheetNames = NewArray<String*>(0);
    _sheetTexts = NewArray<String*>(0);
    _ignoreLocalizeVoice = true;
    // An empty table from the start, so lookups and get_Languages have an object to work on before
    // Init runs.
    _data = New<LanguageData>();
}

namespace
{
// Makes a new array one longer and leaves the given one untouched; null counts as empty.
ri2var::Array<String*>* Appended(ri2var::Array<String*>* items, String* item)
{
    const int32_t count = items != nullptr ? int32_t(items->Length()) : 0;
    auto* grown = NewArray<String*>(count + 1);
    for (int32_t i = 0; i < count; ++i)
        grown->Data()[i] = items->Data()[i];
    grown->Data()[count] = item;
    return grown;
}
} // namespace

// Both arrays grow together because Init pairs a name with its text by index. The sheet has no
// effect on lookups until the next Init.
void LanguageManager::AddLanguageSheet(String* name, String* text)
{
    _sheetNames = Appended(_sheetNames, name);
    _sheetTexts = Appended(_sheetTexts, text);
}

void LanguageManager::Init()
{
    // Starts from an empty table, so running Init again does not pile up old entries, but grids
    // merged through OverwriteData are dropped. Sheets are merged in array order, and a later
    // sheet wins for a key they share.
    _data = New<LanguageData>();
    const int32_t sheets = _sheetNames != nullptr && _sheetTexts != nullptr
                               ? int32_t(std::min(_sheetNames->Length(), _sheetTexts->Length()))
                               : 0;
    for (int32_t i = 0; i < sheets; ++i)
    {
        if (_sheetTexts->Data()[i] == nullptr)
            continue;
        _data->OverwriteData(New<StringGrid>(_sheetNames->Data()[i], StringGridType::Tsv, _sheetTexts->Data()[i]));
    }
    // An empty setting is treated like the automatic marker. The device language is then used by
    // its enum member name, so a sheet's header must spell the language the same way to be
    // matched.
    if (!String::IsNullOrEmpty(_language) && !TextEquals(_language, Str(kAutoLanguage)))
        _currentLanguage = _language;
    else
        _currentLanguage =
            System::EnumToString(RovedEngine::SystemLanguage(RovedEngine::Application::get_systemLanguage()));
    RefreshCurrentLanguage();
}

void LanguageManager::set_CurrentLanguage(String* language)
{
    if (TextEquals(_currentLanguage, language))
        return;
    // Assigned before the refresh, since whatever is refreshed looks its texts up in the current
    // language. A language no sheet has is accepted, and lookups then use the default one.
    _currentLanguage = language;
    RefreshCurrentLanguage();
}

void LanguageManager::RefreshCurrentLanguage()
{
    // Init also runs from OnEnable, possibly for a manager that is not the current one. Such a
    // manager sets itself up without notifying anyone.
    if (s_Instance != this)
        return;
    if (_onChangeLanguage != nullptr)
        _onChangeLanguage->Invoke();
    RefreshLocalizeObjects();
}

void LanguageManager::RefreshLocalizeObjects()
{
    if (!_ignoreLocalize && s_RefreshLocalizeComponents != nullptr)
        s_RefreshLocalizeComponents();
}

bool LanguageManager::TryLocalizeText(String* key, String*& text)
{
    return _data->TryLocalizeText(key, _currentLanguage, _defaultLanguage, text);
}

String* LanguageManager::LocalizeText(String* key)
{
    // The result of the lookup is dropped on purpose: this overload is the quiet one, and text
    // still holds the key after a failure.
    String* text = key;
    TryLocalizeText(key, text);
    return text;
}

String* LanguageManager::LocalizeText(String* dataName, String* key)
{
    String* text = key;
    if (!TryLocalizeText(key, text))
        RovedEngine::Debug::LogError(Concat({Str("No text for the key "), key, Str(" in "), dataName}));
    return text;
}

void LanguageManager::OverwriteData(StringGrid* grid)
{
    // Merges into the live table first, so the refresh that follows already reads the new texts.
    _data->OverwriteData(grid);
    RefreshCurrentLanguage();
}

LanguageManager* LanguageManager::get_Instance()
{
    // The settings' manager, once taken, is the current one (the one whose
    // language changes refresh the scene) until its asset is destroyed.
    if (s_Instance != nullptr && s_InstanceFromSettings && !RovedEngine::Object::op_Implicit(s_Instance))
        s_Instance = nullptr;
    if (s_Instance != nullptr)
        return s_Instance;
    CustomProjectSetting* setting = CustomProjectSetting::GetInstance();
    // Nothing is remembered on failure, so a later call asks the settings again and can still find
    // a manager.
    if (!RovedEngine::Object::op_Implicit(setting) || !RovedEngine::Object::op_Implicit(setting->get_LanguageManager()))
        return nullptr;
    // Must come before Init, which ends in RefreshCurrentLanguage: that returns early unless this
    // manager is the current one. It also lets a callback that calls get_Instance during Init get
    // this manager instead of starting the same work again.
    s_Instance = setting->get_LanguageManager();
    s_InstanceFromSettings = true;
    s_Instance->Init();
    return s_Instance;
}

void LanguageManager::set_Instance(LanguageManager* manager)
{
    // Neither runs Init nor refreshes anything; the caller sees to that. Passing null makes the
    // next get_Instance take the settings' manager.
    s_Instance = manager;
    s_InstanceFromSettings = false;
}

void LanguageManager::Describe(ClassBuilder<LanguageManager>& c)
{
    using Self = LanguageManager;
    // _currentLanguage and _data carry no SerializeField attribute; Init works both out again from
    // the fields that do.
    c.Name("Zurad", "LanguageManager")
        .Parent<RovedEngine::ScriptableObject>()
        .Constructor<&Self::Ctor>()
        // The asset's settings and sheets are stored with it; the table is built from them.
        .RI2VAR_FIELD(_language, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_defaultLanguage, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_sheetNames, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_sheetTexts, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_ignoreLocalize, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_ignoreLocalizeVoice, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_currentLanguage, kFieldPrivate)
        .RI2VAR_FIELD(_onChangeLanguage, kFieldPrivate)
        .RI2VAR_FIELD(_data, kFieldPrivate)
        .RI2VAR_METHOD(OnEnable, kMethodPrivate)
        .RI2VAR_METHOD(get_CurrentLanguage)
        .RI2VAR_METHOD(RefreshCurrentLanguage);
}
} // namespace Zurad
