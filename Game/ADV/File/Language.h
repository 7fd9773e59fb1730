#pragma once

// Localisation: language sheets (tab-separated; first column the key, the other
// columns languages) merged into one table, the current language with a fallback
// to the default one, and the framework's numbered messages. Message texts are
// data of the sheets: they are composite format texts whose "{n}" items are
// replaced by the arguments without ever failing (an item without an argument
// stays as written).

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Delegates.h"
#include "External/ManagedRuntime/Text.h"
#include "Game/ADV/AdvText.h"
#include "Managed/Engine/ScriptableObject.h"

#include <span>

namespace Zurad
{
struct StringGrid;
using StringList = System::Collections::Generic::List<String*>;

// Library errors; each id's key in the sheets is its member name.
enum class LanguageErrorMessage : int32_t
{
    InvalidArgument = 1,
    UnknownVersion = 2,
    ColorParseError = 3,
    SpriteHasMipmaps = 4,
    CellReadFailed = 6,
    CellIndexError = 7,
    CellParseError = 8,
    HeaderRowOutOfRange = 9,
    ColumnNotFound = 10,
    TweenNotEndlessLoop = 12,
    FileWriteFailed = 13,
    FileReadFailed = 14,
    AssetReferenceWithoutUse = 15,
    AssetNullReferenceRemoved = 16,
    AssetNotLoaded = 17,
    AssetLoadFlagsAfterLoadStart = 18,
    AssetVersionAfterLoadStart = 19,
    SystemDialogMissing = 20,
    AssetManagerMissing = 21,
    UndeclaredParameter = 22,
    ExpressionNotBool = 23,
    ExpressionStructureError = 24,
    PivotParseError = 25,
    NovelTextParseError = 27,
    TextValueMissing = 28,
    AssignmentRefused = 29,
    OperatorNotApplicable = 30,
};
std::span<const System::EnumMember> EnumMembers(LanguageErrorMessage);
void Describe(ri2var::ClassBuilder<LanguageErrorMessage>& c);

// ADV engine errors.
enum class LanguageAdvMessage : int32_t
{
    DuplicateLabel = 2,
    LabelNotLoaded = 3,
    UnknownSettingSheet = 4,
    ElseIfWithoutIf = 9,
    ElseWithoutIf = 10,
    EndIfWithoutIf = 11,
    UnknownCommand = 12,
    NotScenarioLabel = 13,
    EffectTargetMissing = 14,
    GallerySceneAlreadyPending = 15,
    NoGallerySceneToClose = 16,
};
std::span<const System::EnumMember> EnumMembers(LanguageAdvMessage);
void Describe(ri2var::ClassBuilder<LanguageAdvMessage>& c);

// System dialog texts.
enum class LanguageSystemText : int32_t
{
    Yes = 0,
    No = 1,
    Ok = 6,
    Retry = 16,
    // The titles of the debug menu's pages.
    DebugInfoTitle = 17,
    DebugLogTitle = 18,
    DebugCommandTitle = 19,
    // The download-wait screen: its status, its count (a format of the files
    // done and the total), the end of the download and the offline question.
    Downloading = 27,
    DownloadCount = 28,
    DownloadFinished = 29,
    OfflineQuestion = 30,
    // The Escape key's quit confirmation (16, the number one table gives it, is
    // the retry button's here).
    QuitQuestion = 31,
};
std::span<const System::EnumMember> EnumMembers(LanguageSystemText);
void Describe(ri2var::ClassBuilder<LanguageSystemText>& c);

// One key's texts, one per language index (may be shorter than the language list).
struct LanguageStrings : System::Object
{
    StringList* _strings;

    void Ctor() { _strings = ri2var::New<StringList>(); }
    StringList* get_Strings() { return _strings; }
    static void Describe(ri2var::ClassBuilder<LanguageStrings>& c);
};

struct LanguageData : System::Object
{
    StringList* _languages;
    System::Collections::Generic::Dictionary<String*, LanguageStrings*>* _dataTable;

    void Ctor();
    StringList* get_Languages() { return _languages; }
    bool ContainsKey(String* key) { return _dataTable->ContainsKey(key); }
    // Merges a grid (row 0 the header); a key seen again replaces all its texts.
    void OverwriteData(StringGrid* grid);
    // The key's text in the language (or the default language); false with text = key.
    bool TryLocalizeText(String* key, String* language, String* defaultLanguage, String*& text);

    static void Describe(ri2var::ClassBuilder<LanguageData>& c);
};

struct LanguageManager : RovedEngine::ScriptableObject
{
    String* _language;
    String* _defaultLanguage;
    // The language sheets, by name and text (stored with the asset as arrays).
    ri2var::Array<String*>* _sheetNames;
    ri2var::Array<String*>* _sheetTexts;
    bool _ignoreLocalize;
    bool _ignoreLocalizeVoice;
    String* _currentLanguage;
    System::Action<>* _onChangeLanguage;
    LanguageData* _data;

    static inline LanguageManager* s_Instance; // static storage: seen by the collector
    // Refreshes the scene's localize components: the UI library, where they live,
    // installs it when it describes their class, before any of them can exist.
    static inline void (*s_RefreshLocalizeComponents)() = nullptr;
    static inline bool s_InstanceFromSettings;

    // The automatic-language marker: follow the device language.
    static constexpr const char* kAutoLanguage = "Auto";
    static constexpr const char* kDefaultLanguage = "English";

    void Ctor();
    // A language sheet (tab-separated) read at Init.
    void AddLanguageSheet(String* name, String* text);

    // The one set here, else the project settings' one while that is a live
    // asset (initialised when taken).
    static LanguageManager* get_Instance();
    static void set_Instance(LanguageManager* manager);

    void Init();
    void OnEnable() { Init(); }
    String* get_CurrentLanguage() { return _currentLanguage; }
    void set_CurrentLanguage(String* language);
    String* get_LanguageSetting() { return _language; }
    void set_LanguageSetting(String* language) { _language = language; }
    String* get_DefaultLanguage() { return _defaultLanguage; }
    void set_DefaultLanguage(String* language) { _defaultLanguage = language; }
    // UI texts are left alone: language changes refresh no localize component.
    bool get_IgnoreLocalizeUiText() { return _ignoreLocalize; }
    void set_IgnoreLocalizeUiText(bool ignore) { _ignoreLocalize = ignore; }
    bool get_IgnoreLocalizeVoice() { return _ignoreLocalizeVoice; }
    void set_IgnoreLocalizeVoice(bool ignore) { _ignoreLocalizeVoice = ignore; }
    void set_OnChangeLanguage(System::Action<>* callback) { _onChangeLanguage = callback; }
    LanguageData* get_Data() { return _data; }
    StringList* get_Languages() { return _data->get_Languages(); }
    void RefreshCurrentLanguage();
    // Every localize component of the scene takes the current language, unless UI
    // texts are left alone.
    void RefreshLocalizeObjects();
    bool TryLocalizeText(String* key, String*& text);
    String* LocalizeText(String* key);
    // Logs an error naming the key and the data name when the lookup fails.
    String* LocalizeText(String* dataName, String* key);
    void OverwriteData(StringGrid* grid);

    static void Describe(ri2var::ClassBuilder<LanguageManager>& c);
};

// Replaces "{n}" items by the arguments' texts; "{{" and "}}" are braces. Items
// naming a missing argument and braces that start no item stay as written.
String* FormatMessageText(String* format, std::span<String* const> arguments);

const char* MessageTableDataName(LanguageErrorMessage);
const char* MessageTableDataName(LanguageAdvMessage);
const char* MessageTableDataName(LanguageSystemText);

template <typename Id> struct LanguageMessageTable
{
    // The id's text, or its member name (after a warning) without a manager,
    // followed by the items of the arguments a message is formatted with, so
    // that a message without its table still names what it is about.
    static String* GetText(Id id, size_t argumentCount = 0);
    static String* Format(Id id, std::initializer_list<String*> arguments)
    {
        return FormatMessageText(GetText(id, arguments.size()),
                                 std::span<String* const>(arguments.begin(), arguments.size()));
    }
};

// The three static message tables (the data name labels lookup failures).
using LanguageErrorMessages = LanguageMessageTable<LanguageErrorMessage>;
using LanguageAdvMessages = LanguageMessageTable<LanguageAdvMessage>;
using LanguageSystemTexts = LanguageMessageTable<LanguageSystemText>;

// An integer as text, for message arguments.
String* ToText(int64_t value);
} // namespace Zurad
