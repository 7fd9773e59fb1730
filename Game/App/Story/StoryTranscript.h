#pragma once

// App.StoryTranscript: prints what the story's hooks into the app show, so that a
// headless run of the novel reads them in its transcript:
//   chat: 2 pages: Student: "Courage is 5 now." | Student: "Dear diary..."
//     the chat log's items, newest first, whenever they change;
//   story flag true                     the hook's flag, whenever it changes;
//   slot 1 record SendMessageByName 00 00 00 00 01
//     the hook's record in a save slot (its version and flag bytes), whenever
//     it changes.
// The player's terminal leaves its lines to the log file: they are the story
// hooks' debugging (the sample bundle lists it, kLogFileOnlyScriptsInfoKey).

#include "Game/App/Story/ChatLog.h"
#include "Game/App/Story/ScenarioHooks.h"
#include "Game/ADV/File/BinaryUtil.h"

namespace App
{
struct StoryTranscript : RovedEngine::MonoBehaviour
{
    ChatLog* chat;
    SendMessageByName* hooks;
    System::String* m_Chat;
    // The names and texts the last chat line was built from, newest item first.
    System::Collections::Generic::List<System::String*>* m_ChatTexts;
    bool m_Flag;
    bool m_FlagShown;
    Zurad::AdvEngine* m_Engine;
    // The hook's record each slot had when last printed (copies), by slot number.
    System::Collections::Generic::Dictionary<int32_t, Zurad::ByteArray*>* m_Records;

    void LateUpdate();
    static void Describe(ri2var::ClassBuilder<StoryTranscript>& c);

private:
    void PrintChat();
    bool ChatTextsChanged();
    void PrintFlag();
    void PrintSlotRecords();
};
} // namespace App
