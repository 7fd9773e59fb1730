/*
 * Turns shown texts into page entries, caps how many pages are kept, and writes and reads them as
 * versioned binary records. AddPage fires its event first, and that is where the filter's listener
 * sets the ignore flag from the current message window. The flag then decides whether the page
 * gets an entry and whether AddData takes its texts. AddData copies what it needs into four
 * strings, so an item keeps neither the command nor the voice asset. Entries read from a save go
 * through the same AddBacklog as live pages, so the cap and the flag hold for them too.
 */
#include "Game/ADV/Engine/AdvBacklog.h"

#include "External/ManagedRuntime/StringBuilder.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvMessageWindowManager.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Game/ADV/Scenario/AdvCommand.h"
#include "Game/ADV/Scenario/AdvScenarioData.h"
#include "Game/ADV/Setting/AdvCharacterSetting.h"
#include "Game/ADV/Text/TextData.h"
#include "Managed/Engine/ComponentMenuAttribute.h"
#include "Managed/Engine/Debug.h"

using namespace ri2var;

namespace Zurad
{
namespace BacklogDetail
{
// Gives the key back when there is no language manager or it has no text for the key, so a name
// that is not a key passes through unchanged.
String* LocalizeKeyOrSelf(String* key)
{
    String* localized = nullptr;
    LanguageManager* language = LanguageManager::get_Instance();
    return language != nullptr && language->TryLocalizeText(key, localized) ? localized : key;
}

void LogUnknownVersion(int32_t version)
{
    RovedEngine::Debug::LogError(
        LanguageErrorMessages::Format(LanguageErrorMessage::UnknownVersion, {ToText(version)}));
}
} // namespace BacklogDetail

// ---- AdvBacklogDataInPage ----

void AdvBacklogDataInPage::Ctor()
{
    // Empty strings rather than null, so that an item without a speaker or a voice still has a
    // string in every field for joining and writing.
    _logText = StringEmpty();
    _characterLabel = StringEmpty();
    _characterNameText = StringEmpty();
    _voiceFileName = StringEmpty();
}

void AdvBacklogDataInPage::Ctor(AdvScenarioTextDataInPage* record)
{
    // Sets the empty defaults first: a record without a character, command or voice skips the
    // steps below and keeps them.
    Ctor();
    if (AdvCharacterInfo* character = record->get_CharacterInfo())
    {
        _characterLabel = OrEmpty(character->get_Label());
        // The name is localized now and stored as text. An entry therefore keeps the language that
        // was current when the text was shown, even after a language change.
        _characterNameText =
            TextData::MakeLogText(BacklogDetail::LocalizeKeyOrSelf(OrEmpty(character->get_NameText())));
    }
    AdvCommand* command = record->get_Command();
    // Without a command there is no text: the item keeps its speaker, but gets no voice and no
    // line break.
    if (command == nullptr)
        return;
    String* text = command->ParseCellLocalizedText();
    if (AssetFile* voice = record->get_VoiceFile())
    {
        _voiceFileName = OrEmpty(voice->get_FileName());
        // The tag goes on before MakeLogText, so the conversion sees the voice span together with
        // its text. The file name is also kept on its own, because the voice getters and
        // FindCharacterLabel work on that field and do not parse the tag.
        text = TextData::AddTag(text, Str(kVoiceTag), _voiceFileName);
    }
    _logText = TextData::MakeLogText(text);
    // Appended after the conversion, so the line feed stays outside the voice span and get_Text
    // can strip it from the end of the page.
    if (record->get_IsLineBreak())
        _logText = Concat({_logText, Str(kLineBreak)});
}

void AdvBacklogDataInPage::Describe(ClassBuilder<AdvBacklogDataInPage>& c)
{
    using Self = AdvBacklogDataInPage;
    // Only the constructor without arguments is registered; the cast picks it out of the two
    // overloads.
    c.Name("Zurad", "AdvBacklogDataInPage")
        .RI2VAR_FIELD(_logText, kFieldPrivate)
        .RI2VAR_FIELD(_characterLabel, kFieldPrivate)
        .RI2VAR_FIELD(_characterNameText, kFieldPrivate)
        .RI2VAR_FIELD(_voiceFileName, kFieldPrivate)
        .Constructor<static_cast<void (Self::*)()>(&Self::Ctor)>()
        .RI2VAR_METHOD(get_LogText)
        .RI2VAR_METHOD(set_LogText)
        .RI2VAR_METHOD(get_CharacterLabel)
        .RI2VAR_METHOD(set_CharacterLabel)
        .RI2VAR_METHOD(get_CharacterNameText)
        .RI2VAR_METHOD(set_CharacterNameText)
        .RI2VAR_METHOD(get_VoiceFileName)
        .RI2VAR_METHOD(set_VoiceFileName);
}

// ---- AdvBacklogEntry ----

void AdvBacklogEntry::Ctor()
{
    _dataList = New<AdvBacklogDataList>();
}

void AdvBacklogEntry::AddData(AdvScenarioTextDataInPage* record)
{
    _dataList->Add(New<AdvBacklogDataInPage>(record));
}

// Joins the items without a separator, since each one carries its own line break, then shortens
// the length past the trailing line feeds. Items "A\n" and "B\n\n" join to 5 characters; the loop
// stops at 3 and the result is "A\nB". Line feeds inside the text stay.
String* AdvBacklogEntry::get_Text()
{
    auto* builder = New<System::Text::StringBuilder>();
    for (AdvBacklogDataInPage* data : *_dataList)
        builder->Append(data->get_LogText());
    String* text = builder->ToString();
    int32_t length = text->get_Length();
    // The length test comes first: for an entry without items, or one of line feeds only, the loop
    // ends at 0 instead of reading index -1.
    while (length > 0 && text->Chars()[length - 1] == u'\n')
        --length;
    return text->Substring(0, length);
}

// Takes the getter as a member pointer so that the name and the voice lookup share one loop. Null
// and empty strings are both passed over.
AdvBacklogDataInPage* AdvBacklogEntry::FirstWith(String* (AdvBacklogDataInPage::*field)())
{
    for (AdvBacklogDataInPage* data : *_dataList)
        if (!String::IsNullOrEmpty((data->*field)()))
            return data;
    return nullptr;
}

// A page may open with text that has no speaker: for the names "", "A", "B" the result is "A".
String* AdvBacklogEntry::get_MainCharacterNameText()
{
    AdvBacklogDataInPage* data = FirstWith(&AdvBacklogDataInPage::get_CharacterNameText);
    return data != nullptr ? data->get_CharacterNameText() : StringEmpty();
}

// Searched separately from the name, so on a page with several speakers the main voice and the
// main name can come from different items.
String* AdvBacklogEntry::get_MainVoiceFileName()
{
    AdvBacklogDataInPage* data = FirstWith(&AdvBacklogDataInPage::get_VoiceFileName);
    return data != nullptr ? data->get_VoiceFileName() : StringEmpty();
}

// Counts voiced items, not different files: one voice used by two texts counts as 2.
int32_t AdvBacklogEntry::get_CountVoice()
{
    int32_t count = 0;
    for (AdvBacklogDataInPage* data : *_dataList)
        if (!String::IsNullOrEmpty(data->get_VoiceFileName()))
            ++count;
    return count;
}

// When a voice occurs on several items, the first one in page order gives the label.
String* AdvBacklogEntry::FindCharacterLabel(String* voiceFileName)
{
    for (AdvBacklogDataInPage* data : *_dataList)
        if (TextEquals(data->get_VoiceFileName(), voiceFileName))
            return data->get_CharacterLabel();
    return StringEmpty();
}

// The record is the version, the item count and then four strings per item. Read relies on exactly
// this order and has only the count to tell where the items end, so a change of layout needs a new
// kVersion.
void AdvBacklogEntry::Write(BinaryWriter* writer)
{
    writer->Write(kVersion);
    writer->Write(_dataList->get_Count());
    for (AdvBacklogDataInPage* data : *_dataList)
    {
        writer->Write(data->get_LogText());
        writer->Write(data->get_CharacterLabel());
        writer->Write(data->get_CharacterNameText());
        writer->Write(data->get_VoiceFileName());
    }
}

void AdvBacklogEntry::Read(BinaryReader* reader)
{
    // Cleared before the version check, so an entry of an unknown version ends up empty and the
    // manager's Read leaves it out.
    _dataList->Clear();
    int32_t version = reader->ReadInt32();
    if (version != kVersion)
    {
        BacklogDetail::LogUnknownVersion(version);
        return;
    }
    int32_t count = reader->ReadInt32();
    for (int32_t i = 0; i < count; ++i)
    {
        auto* data = New<AdvBacklogDataInPage>();
        // Same order as in Write. The strings are stored as they come: they were localized, tagged
        // and converted before they were saved.
        data->set_LogText(reader->ReadString());
        data->set_CharacterLabel(reader->ReadString());
        data->set_CharacterNameText(reader->ReadString());
        data->set_VoiceFileName(reader->ReadString());
        _dataList->Add(data);
    }
}

void AdvBacklogEntry::Describe(ClassBuilder<AdvBacklogEntry>& c)
{
    using Self = AdvBacklogEntry;
    c.Name("Zurad", "AdvBacklogEntry")
        .RI2VAR_FIELD(_dataList, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(AddData)
        .RI2VAR_METHOD(get_DataList)
        .RI2VAR_METHOD(get_IsEmpty)
        .RI2VAR_METHOD(get_Text)
        .RI2VAR_METHOD(get_MainCharacterNameText)
        .RI2VAR_METHOD(get_MainVoiceFileName)
        .RI2VAR_METHOD(get_CountVoice)
        .RI2VAR_METHOD(FindCharacterLabel)
        .RI2VAR_METHOD(Write)
        .RI2VAR_METHOD(Read);
}

void AdvBacklogManagerEvent::Describe(ClassBuilder<AdvBacklogManagerEvent>& c)
{
    using Self = AdvBacklogManagerEvent;
    c.Name("Zurad", "AdvBacklogManagerEvent")
        .Parent<RovedEngine::PersistentEvent1<AdvBacklogManager*>>()
        .Serializable();
    c.Constructor<&Self::Ctor>();
}

// ---- AdvBacklogManager ----

void AdvBacklogManager::Ctor()
{
    MonoBehaviour::Ctor();
    _maxLog = kDefaultMaxLog;
    _ignoreLog = false;
    _onAddPage = New<AdvBacklogManagerEvent>();
    _onAddData = New<AdvBacklogManagerEvent>();
    _backlogs = New<AdvBacklogEntryList>();
}

void AdvBacklogManager::AddPage()
{
    // Must come before the flag is tested. The filter sets the flag in this event, so testing
    // first would judge the page by the window of the page before.
    _onAddPage->Invoke(this);
    if (_ignoreLog)
        return;
    AddBacklog(New<AdvBacklogEntry>());
}

void AdvBacklogManager::AddData(AdvScenarioTextDataInPage* record)
{
    _onAddData->Invoke(this);
    // An ignored page has no entry of its own. Without this return its texts would be added to the
    // last page that was logged.
    if (_ignoreLog)
        return;
    // After Clear there is no entry until the next AddPage, and a text arriving in between is
    // dropped.
    if (AdvBacklogEntry* last = get_LastLog())
        last->AddData(record);
}

AdvBacklogEntry* AdvBacklogManager::get_LastLog()
{
    int32_t count = _backlogs->get_Count();
    return count > 0 ? _backlogs->get_Item(count - 1) : nullptr;
}

void AdvBacklogManager::AddBacklog(AdvBacklogEntry* entry)
{
    // AddPage has tested the flag already; this test is for the entries that come from Read.
    if (_ignoreLog)
        return;
    _backlogs->Add(entry);
    // One entry comes in, so removing one is enough to hold the cap. With a cap of 10, the
    // eleventh page makes the count 11 and index 0, the oldest, goes.
    if (_backlogs->get_Count() > _maxLog)
        _backlogs->RemoveAt(0);
}

void AdvBacklogManager::Write(BinaryWriter* writer)
{
    writer->Write(kVersion);
    writer->Write(_backlogs->get_Count());
    // Oldest entry first. Each entry writes its own version as well, apart from the manager's.
    for (AdvBacklogEntry* entry : *_backlogs)
        entry->Write(writer);
}

void AdvBacklogManager::Read(BinaryReader* reader)
{
    int32_t version = reader->ReadInt32();
    if (version != kVersion)
    {
        // The current list stays as it is here, unlike in an entry's Read, which empties itself
        // first.
        BacklogDetail::LogUnknownVersion(version);
        return;
    }
    // Read whole before anything is added, so that a record cut short adds nothing.
    auto* entries = New<AdvBacklogEntryList>();
    int32_t count = reader->ReadInt32();
    for (int32_t i = 0; i < count; ++i)
    {
        auto* entry = New<AdvBacklogEntry>();
        entry->Read(reader);
        entries->Add(entry);
    }
    // Added in stored order, oldest first, so when the record holds more pages than the cap the
    // newest ones remain.
    for (AdvBacklogEntry* entry : *entries)
        if (!entry->get_IsEmpty())
            AddBacklog(entry);
}

void AdvBacklogManager::Describe(ClassBuilder<AdvBacklogManager>& c)
{
    using Self = AdvBacklogManager;
    c.Name("Zurad", "AdvBacklogManager")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/Internal/BacklogManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .Implements<IAdvSaveData>()
        .RI2VAR_FIELD(_maxLog, kFieldPrivate)
        .RI2VAR_FIELD(_ignoreLog, kFieldPrivate)
        .RI2VAR_FIELD(_onAddPage, kFieldPrivate)
        .RI2VAR_FIELD(_onAddData, kFieldPrivate)
        .RI2VAR_FIELD(_backlogs, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(AddPage)
        .RI2VAR_METHOD(AddData)
        .RI2VAR_METHOD(Clear)
        .RI2VAR_METHOD(get_MaxLog)
        .RI2VAR_METHOD(get_IgnoreLog)
        .RI2VAR_METHOD(set_IgnoreLog)
        .RI2VAR_METHOD(get_OnAddPage)
        .RI2VAR_METHOD(get_OnAddData)
        .RI2VAR_METHOD(get_Backlogs)
        .RI2VAR_METHOD(get_LastLog)
        .RI2VAR_METHOD(get_SaveKey)
        .RI2VAR_METHOD(OnClear)
        .RI2VAR_METHOD(OnWrite)
        .RI2VAR_METHOD(OnRead)
        .RI2VAR_METHOD(Write)
        .RI2VAR_METHOD(Read)
        .RI2VAR_METHOD(AddBacklog, kMethodPrivate);
}

// ---- AdvBacklogFilter ----

void AdvBacklogFilter::Ctor()
{
    MonoBehaviour::Ctor();
    _filterMessageWindowNames = New<StringList>();
    // With this default, pages in a window of any other name stay out of the log until that name
    // is added to the list.
    _filterMessageWindowNames->Add(Str(kDefaultWindowName));
}

AdvEngine* AdvBacklogFilter::get_Engine()
{
    if (_engine == nullptr)
        _engine = RovedEngine::Object::FindObjectOfType<AdvEngine>();
    return _engine;
}

void AdvBacklogFilter::Start()
{
    AdvEngine* engine = get_Engine();
    // Without an engine or a backlog manager nothing is subscribed, and the filter has no effect
    // on the ignore flag.
    if (engine == nullptr || engine->get_BacklogManager() == nullptr)
        return;
    // Listens to the page event and not to the data event, so the choice is made once per page and
    // holds for all its texts.
    engine->get_BacklogManager()->get_OnAddPage()->AddListener(
        MakeDelegate<RovedEngine::EventCallbackN<AdvBacklogManager*>, &AdvBacklogFilter::OnAddPage>(this));
}

void AdvBacklogFilter::OnAddPage(AdvBacklogManager* manager)
{
    AdvMessageWindow* current = get_Engine()->get_MessageWindowManager()->get_CurrentWindow();
    // No current window counts as the empty name, so such a page is logged only if the list
    // contains an empty name.
    String* name = current != nullptr ? current->get_Name() : StringEmpty();
    bool isListed = false;
    for (String* listed : *_filterMessageWindowNames)
        isListed = isListed || TextEquals(listed, name);
    // Set both ways on every page, so a listed window turns the log on again after an unlisted
    // one. An empty list ignores every page.
    manager->set_IgnoreLog(!isListed);
}

void AdvBacklogFilter::Describe(ClassBuilder<AdvBacklogFilter>& c)
{
    using Self = AdvBacklogFilter;
    c.Name("Zurad", "AdvBacklogFilter")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/Extra/BackLogFilter")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_filterMessageWindowNames)
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_FilterMessageWindowNames)
        .RI2VAR_METHOD(get_Engine)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(OnAddPage);
}
} // namespace Zurad
