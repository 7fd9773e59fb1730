/*
 * Writes the story's visible state to the debug log, a line only when something differs from what
 * was printed before. Once per frame it looks at three things in turn: the chat items, the hooks'
 * flag and the custom record in each save slot. Each check keeps its own copy of the last printed
 * state, and the three don't depend on one another. A missing chat or hooks object just silences
 * the checks that need it.
 */
#include "Game/App/Story/StoryTranscript.h"

#include "External/ManagedRuntime/Declare.h"
#include "Game/App/AppText.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Managed/Engine/Core/Debug.h"

#include <algorithm>
#include <cstdio>
#include <string>

using namespace ri2var;

namespace App
{
// Runs after the frame's Update calls, so changes made in those are seen in the same frame.
void StoryTranscript::LateUpdate()
{
    PrintChat();
    PrintFlag();
    PrintSlotRecords();
}

// Each shown item's name and text, newest first, or null when the chat shows none.
template <typename Visit>
void ForEachChatText(ChatLog* chat, Visit&& visit)
{
    const int32_t count = chat->items->get_Count();
    // Runs backwards because ChatLog appends new items at the end of its list.
    for (int32_t i = count - 1; i >= 0; --i)
    {
        RovedEngine::GameObject* item = chat->items->get_Item(i);
        ChatLogItem* shown = RovedEngine::Object::op_Implicit(item) ? item->GetComponent<ChatLogItem>() : nullptr;
        // Destroyed items and items lacking a component or label are passed over, so there may be
        // fewer visits than list items.
        if (shown == nullptr || shown->text == nullptr || shown->nameText == nullptr)
            continue;
        visit(i == count - 1, shown->nameText->get_text(),
              CallVirtual<&RovedEngine::UI::Text::get_text>(shown->text));
    }
}

// Managed strings never change: the same ones as last time give the same line, so
// the line is built (and compared with the last one printed) only when one of them
// is another.
bool StoryTranscript::ChatTextsChanged()
{
    // Made on first use, since Describe registers no constructor for this component.
    if (m_ChatTexts == nullptr)
        m_ChatTexts = New<System::Collections::Generic::List<System::String*>>();
    int32_t next = 0;
    bool changed = false;
    ForEachChatText(chat, [&](bool, System::String* name, System::String* text) {
        // The list is flat, name then text, so item k has places 2k and 2k + 1. The range test
        // comes first: with one stored pair, a second item sees 3 >= 2 and counts as changed
        // without reading past the end.
        changed = changed || next + 1 >= m_ChatTexts->get_Count() || m_ChatTexts->get_Item(next) != name ||
                  m_ChatTexts->get_Item(next + 1) != text;
        next += 2;
    });
    // Catches a chat that became shorter: its remaining pairs may all match while the stored list
    // still holds more.
    if (!changed && next == m_ChatTexts->get_Count())
        return false;
    m_ChatTexts->Clear();
    ForEachChatText(chat, [&](bool, System::String* name, System::String* text) {
        m_ChatTexts->Add(name);
        m_ChatTexts->Add(text);
    });
    return true;
}

void StoryTranscript::PrintChat()
{
    // ChatTextsChanged comes last because it needs a live list and also stores the new texts as it
    // answers.
    if (!RovedEngine::Object::op_Implicit(chat) || chat->items == nullptr || chat->items->get_Count() <= 0 ||
        !ChatTextsChanged())
        return;
    const int32_t count = chat->items->get_Count();
    // Two items give, for example: chat: 2 pages: B: "two" | A: "one". The number is the list's
    // length.
    std::string line = "chat: " + std::to_string(count) + (count == 1 ? " page: " : " pages: ");
    ForEachChatText(chat, [&](bool newest, System::String* name, System::String* text) {
        line += std::string(newest ? "" : " | ") + Utf8(name) + ": \"" + Utf8(text) + "\"";
    });
    // New string objects may hold the same text as before; comparing the finished line keeps such
    // a case from printing twice.
    if (m_Chat == nullptr || Utf8(m_Chat) != line)
    {
        m_Chat = Str(line);
        RovedEngine::Debug::Log(m_Chat);
    }
}

void StoryTranscript::PrintFlag()
{
    // m_FlagShown lets the first value be printed even if it equals what m_Flag happens to hold.
    if (RovedEngine::Object::op_Implicit(hooks) && (!m_FlagShown || hooks->get_Flag() != m_Flag))
    {
        m_Flag = hooks->get_Flag();
        m_FlagShown = true;
        RovedEngine::Debug::Log(Str(std::string("story flag ") + (m_Flag ? "true" : "false")));
    }
}

void StoryTranscript::PrintSlotRecords()
{
    if (!RovedEngine::Object::op_Implicit(hooks))
        return;
    if (!RovedEngine::Object::op_Implicit(m_Engine))
        m_Engine = RovedEngine::Object::FindObjectOfType<Zurad::AdvEngine>();
    // Until an engine with a save list exists the check ends here and is tried again next frame.
    if (!RovedEngine::Object::op_Implicit(m_Engine) || m_Engine->get_SaveManager()->get_SaveDataList() == nullptr)
        return;
    if (m_Records == nullptr)
        m_Records = New<System::Collections::Generic::Dictionary<int32_t, Zurad::ByteArray*>>();
    Zurad::AdvSaveDataList* slots = m_Engine->get_SaveManager()->get_SaveDataList();
    for (int32_t i = 0; i < slots->get_Count(); ++i)
    {
        Zurad::AdvSaveData* slot = slots->get_Item(i);
        Zurad::ByteArray* record = nullptr;
        // Slots without a saved record under the hooks' key are skipped; a copy printed earlier
        // for that slot stays in the map.
        if (slot == nullptr || !slot->get_IsSaved() || slot->get_CustomSaveDataB() == nullptr ||
            !slot->get_CustomSaveDataB()->TryGetBuffer(hooks->get_SaveKey(), record) || record == nullptr)
            continue;
        Zurad::ByteArray* printed = nullptr;
        // Keys are slot numbers counted from 1, as in the printed line. Lengths are compared
        // first, so std::equal cannot read past the shorter array.
        if (m_Records->TryGetValue(i + 1, printed) && printed->get_Length() == record->get_Length() &&
            std::equal(record->Data(), record->Data() + record->get_Length(), printed->Data()))
            continue;
        // A copy of the bytes, not the slot's own array: if that array were kept and later
        // rewritten in place, it would be compared with itself and the change missed.
        printed = NewArray<uint8_t>(record->get_Length());
        std::copy_n(record->Data(), record->get_Length(), printed->Data());
        m_Records->set_Item(i + 1, printed);
        std::string line = "slot " + std::to_string(i + 1) + " record " + Utf8(hooks->get_SaveKey());
        for (int32_t b = 0; b < record->get_Length(); ++b)
        {
            // Room for a space, two hex digits and the terminator. A set flag in the first slot
            // prints: slot 1 record SendMessageByName 00 00 00 00 01.
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02x", unsigned(record->Data()[b]));
            line += hex;
        }
        RovedEngine::Debug::Log(Str(line));
    }
}

void StoryTranscript::Describe(ClassBuilder<StoryTranscript>& c)
{
    using Self = StoryTranscript;
    // Only chat and hooks are open to assignment from outside; the m_ fields are working state and
    // are not saved with the scene.
    c.Name(kAppNamespace, "StoryTranscript")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(chat)
        .RI2VAR_FIELD(hooks)
        .RI2VAR_FIELD(m_Chat, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_ChatTexts, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Flag, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_FlagShown, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Engine, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Records, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(LateUpdate, kMethodPrivate);
}
} // namespace App
