#pragma once

// The backlog: the text of the most recent pages, so that the player can read them
// again and replay their voices. The page controller opens an entry at every page
// with text and adds one item per text shown; the backlog views read the entries.
// The manager is a custom save component, so every save slot carries the backlog.
// AdvBacklogFilter keeps pages of unlisted message windows out of it.

#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/File/Language.h"
#include "Managed/Engine/MonoBehaviour.h"
#include "Managed/Engine/PersistentEvent.h"

namespace Zurad
{
struct AdvEngine;
struct AdvBacklogManager;
struct AdvScenarioTextDataInPage;

// One text of a page in its backlog form.
struct AdvBacklogDataInPage : System::Object
{
    String* _logText;
    String* _characterLabel;
    String* _characterNameText;
    String* _voiceFileName;

    // The voice tag wrapped around a voiced text, and what a text ending its line gets.
    // The novel text's sound span: a click on the passage replays its voice.
    static constexpr const char* kVoiceTag = "sound";
    static constexpr const char* kLineBreak = "\n";

    // Every field empty (read back from a save record).
    void Ctor();
    // The item of a shown text: its speaker, its text with voice tag and line break.
    void Ctor(AdvScenarioTextDataInPage* record);

    String* get_LogText() { return _logText; }
    void set_LogText(String* text) { _logText = text; }
    String* get_CharacterLabel() { return _characterLabel; }
    void set_CharacterLabel(String* label) { _characterLabel = label; }
    String* get_CharacterNameText() { return _characterNameText; }
    void set_CharacterNameText(String* text) { _characterNameText = text; }
    String* get_VoiceFileName() { return _voiceFileName; }
    void set_VoiceFileName(String* name) { _voiceFileName = name; }

    static void Describe(ri2var::ClassBuilder<AdvBacklogDataInPage>& c);
};

using AdvBacklogDataList = System::Collections::Generic::List<AdvBacklogDataInPage*>;

// One page: its texts in the order they were shown.
struct AdvBacklogEntry : System::Object
{
    AdvBacklogDataList* _dataList;

    static constexpr int32_t kVersion = 0;

    void Ctor();
    void AddData(AdvScenarioTextDataInPage* record);
    AdvBacklogDataList* get_DataList() { return _dataList; }
    bool get_IsEmpty() { return _dataList->get_Count() == 0; }
    // The texts joined, without the line feeds that end the last one.
    String* get_Text();
    String* get_MainCharacterNameText();
    String* get_MainVoiceFileName();
    int32_t get_CountVoice();
    // The speaker of the item with exactly this voice; empty when none has it.
    String* FindCharacterLabel(String* voiceFileName);

    void Write(BinaryWriter* writer);
    // Replaces the items; an unknown version is logged and leaves the entry empty.
    void Read(BinaryReader* reader);

    static void Describe(ri2var::ClassBuilder<AdvBacklogEntry>& c);

private:
    // The first item whose field the getter reads is not empty, or null.
    AdvBacklogDataInPage* FirstWith(String* (AdvBacklogDataInPage::*field)());
};

using AdvBacklogEntryList = System::Collections::Generic::List<AdvBacklogEntry*>;

// Events whose argument is the backlog manager.
struct AdvBacklogManagerEvent : RovedEngine::PersistentEvent1<AdvBacklogManager*>
{
    void Ctor() { RovedEngine::PersistentEvent1<AdvBacklogManager*>::Ctor(); }
    static void Describe(ri2var::ClassBuilder<AdvBacklogManagerEvent>& c);
};

struct AdvBacklogManager : RovedEngine::MonoBehaviour
{
    int32_t _maxLog;
    bool _ignoreLog;
    AdvBacklogManagerEvent* _onAddPage;
    AdvBacklogManagerEvent* _onAddData;
    AdvBacklogEntryList* _backlogs;

    static constexpr int32_t kVersion = 0;
    static constexpr int32_t kDefaultMaxLog = 10;

    void Ctor();

    // A page begins: OnAddPage fires (a listener may set IgnoreLog), then a new entry
    // unless the log is ignored.
    void AddPage();
    // A text is shown: OnAddData fires, then the newest entry takes it (nothing
    // without an entry or while the log is ignored).
    void AddData(AdvScenarioTextDataInPage* record);
    void Clear() { _backlogs->Clear(); }

    int32_t get_MaxLog() { return _maxLog; }
    bool get_IgnoreLog() { return _ignoreLog; }
    void set_IgnoreLog(bool ignore) { _ignoreLog = ignore; }
    AdvBacklogManagerEvent* get_OnAddPage() { return _onAddPage; }
    AdvBacklogManagerEvent* get_OnAddData() { return _onAddData; }
    AdvBacklogEntryList* get_Backlogs() { return _backlogs; }
    // The newest entry, or null.
    AdvBacklogEntry* get_LastLog();

    // ---- Save data ----
    String* get_SaveKey() { return Str("AdvBacklogManager"); }
    void OnClear() { Clear(); }
    void OnWrite(BinaryWriter* writer) { Write(writer); }
    void OnRead(BinaryReader* reader) { Read(reader); }
    void Write(BinaryWriter* writer);
    // Adds the stored entries through the cap, leaving out empty ones; the list is
    // not emptied first (loading a save clears the engine before). A record cut
    // short adds nothing.
    void Read(BinaryReader* reader);

    static void Describe(ri2var::ClassBuilder<AdvBacklogManager>& c);

private:
    // Appends unless ignored, then drops the oldest entry when over the cap.
    void AddBacklog(AdvBacklogEntry* entry);
};

// Lets only pages shown in the listed message windows reach the backlog.
struct AdvBacklogFilter : RovedEngine::MonoBehaviour
{
    StringList* _filterMessageWindowNames;
    AdvEngine* _engine;

    static constexpr const char* kDefaultWindowName = "MessageWindow";

    void Ctor();
    StringList* get_FilterMessageWindowNames() { return _filterMessageWindowNames; }
    AdvEngine* get_Engine();
    void Start();
    // IgnoreLog = the current window is not listed (exact names).
    void OnAddPage(AdvBacklogManager* manager);

    static void Describe(ri2var::ClassBuilder<AdvBacklogFilter>& c);
};
} // namespace Zurad
