#pragma once

// App.StoryTranscript: prints what the story's hooks into the app show, so that a
// headless run of the novel reads them in its transcript:
//   chat: 2 pages: Student: "Courage is 5 now." | Student: "Dear diary..."
//     the chat log's items, newest first, whenever they change;
//   story flag true                     the hook's flag, whenever it changes.

#include "Game/App/Story/ChatLog.h"
#include "Game/App/Story/ScenarioHooks.h"

namespace App
{
struct StoryTranscript : RovedEngine::MonoBehaviour
{
    ChatLog* chat;
    SendMessageByName* hooks;
    System::String* m_Chat;
    bool m_Flag;
    bool m_FlagShown;

    void LateUpdate();
    static void Describe(ri2var::ClassBuilder<StoryTranscript>& c);
};
} // namespace App
