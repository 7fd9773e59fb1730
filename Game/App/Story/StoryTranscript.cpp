#include "Game/App/Story/StoryTranscript.h"

#include "External/ManagedRuntime/Declare.h"
#include "Game/App/AppText.h"
#include "Managed/Engine/Debug.h"

using namespace ri2var;

namespace App
{
void StoryTranscript::LateUpdate()
{
    if (RovedEngine::Object::op_Implicit(chat) && chat->items != nullptr && chat->items->get_Count() > 0)
    {
        const int32_t count = chat->items->get_Count();
        std::string line = "chat: " + std::to_string(count) + (count == 1 ? " page: " : " pages: ");
        for (int32_t i = count - 1; i >= 0; --i)
        {
            RovedEngine::GameObject* item = chat->items->get_Item(i);
            ChatLogItem* shown = RovedEngine::Object::op_Implicit(item) ? item->GetComponent<ChatLogItem>() : nullptr;
            if (shown == nullptr || shown->text == nullptr || shown->nameText == nullptr)
                continue;
            line += std::string(i == count - 1 ? "" : " | ") + Utf8(shown->nameText->get_text()) + ": \"" +
                    Utf8(CallVirtual<&RovedEngine::UI::Text::get_text>(shown->text)) + "\"";
        }
        if (m_Chat == nullptr || Utf8(m_Chat) != line)
        {
            m_Chat = Str(line);
            RovedEngine::Debug::Log(m_Chat);
        }
    }
    if (RovedEngine::Object::op_Implicit(hooks) && (!m_FlagShown || hooks->get_Flag() != m_Flag))
    {
        m_Flag = hooks->get_Flag();
        m_FlagShown = true;
        RovedEngine::Debug::Log(Str(std::string("story flag ") + (m_Flag ? "true" : "false")));
    }
}

void StoryTranscript::Describe(ClassBuilder<StoryTranscript>& c)
{
    using Self = StoryTranscript;
    c.Name(kAppNamespace, "StoryTranscript")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(chat)
        .RI2VAR_FIELD(hooks)
        .RI2VAR_FIELD(m_Chat, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Flag, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_FlagShown, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(LateUpdate, kMethodPrivate);
}
} // namespace App
