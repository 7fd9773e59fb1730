#include "Game/Sample/NovelTranscript.h"

#include "External/ManagedRuntime/Declare.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/Engine/AdvSelectionAutoPlay.h"
#include "Game/ADV/Presentation/AdvPresentationSink.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Game/ADV/Screens/UiSaveLoad.h"
#include "Game/ADV/Screens/UiSoundRoom.h"
#include "Game/ADV/Text/TextData.h"
#include "Game/ADV/UILib/LetterBox.h"
#include "Game/ADV/UILib/UiView.h"
#include "Game/ADV/Views/AdvViews.h"
#include "Game/Sample/SampleScripts.h"
#include "Managed/Engine/Attributes.h"
#include "Managed/Engine/Debug.h"
#include "Managed/Engine/Screen.h"
#include "Managed/Engine/Texture2D.h"

#include <cmath>
#include <cstdio>

using namespace ri2var;

namespace Sample
{
namespace TranscriptDetail
{
using SelectionCallback = RovedEngine::EventCallbackN<Zurad::AdvSelectionManager*>;

void Print(const std::string& line)
{
    RovedEngine::Debug::Log(StringNew(line.c_str()));
}

std::string Plain(System::String* tagged)
{
    if (tagged == nullptr)
        return std::string();
    return StringToUTF8(New<Zurad::TextData>(tagged)->get_NoneMetaString());
}
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(value));
    return text;
}

std::string Flag(bool on)
{
    return on ? "on" : "off";
}

void PrintChange(const char* setting, const std::string& before, const std::string& after)
{
    Print(std::string("config: ") + setting + " " + before + " -> " + after);
}

// The preferences as the transcript names them.
struct ConfigSetting
{
    const char* name;
    bool Zurad::AdvConfigData::*flag;
    float Zurad::AdvConfigData::*number;
    int32_t Zurad::AdvConfigData::*choice;
};
constexpr ConfigSetting kConfigSettings[] = {
    {"full screen", &Zurad::AdvConfigData::_isFullScreen, nullptr, nullptr},
    {"mouse wheel", &Zurad::AdvConfigData::_isMouseWheelSendMessage, nullptr, nullptr},
    {"effect", &Zurad::AdvConfigData::_isEffect, nullptr, nullptr},
    {"skip unread", &Zurad::AdvConfigData::_isSkipUnread, nullptr, nullptr},
    {"stop skip at selection", &Zurad::AdvConfigData::_isStopSkipInSelection, nullptr, nullptr},
    {"message speed", nullptr, &Zurad::AdvConfigData::_messageSpeed, nullptr},
    {"auto page speed", nullptr, &Zurad::AdvConfigData::_autoBrPageSpeed, nullptr},
    {"window transparency", nullptr, &Zurad::AdvConfigData::_messageWindowTransparency, nullptr},
    {"master volume", nullptr, &Zurad::AdvConfigData::_soundMasterVolume, nullptr},
    {"bgm volume", nullptr, &Zurad::AdvConfigData::_bgmVolume, nullptr},
    {"se volume", nullptr, &Zurad::AdvConfigData::_seVolume, nullptr},
    {"ambience volume", nullptr, &Zurad::AdvConfigData::_ambienceVolume, nullptr},
    {"voice volume", nullptr, &Zurad::AdvConfigData::_voiceVolume, nullptr},
    {"voice stop type", nullptr, nullptr, &Zurad::AdvConfigData::_voiceStopType},
    {"auto page", &Zurad::AdvConfigData::_isAutoBrPage, nullptr, nullptr},
};

// Prints each setting that differs and takes the new value.
void CompareConfig(Zurad::AdvConfigData* seen, Zurad::AdvConfigData* current)
{
    for (const ConfigSetting& setting : kConfigSettings)
    {
        if (setting.flag != nullptr && seen->*setting.flag != current->*setting.flag)
        {
            PrintChange(setting.name, Flag(seen->*setting.flag), Flag(current->*setting.flag));
            seen->*setting.flag = current->*setting.flag;
        }
        else if (setting.number != nullptr && seen->*setting.number != current->*setting.number)
        {
            PrintChange(setting.name, Number(seen->*setting.number), Number(current->*setting.number));
            seen->*setting.number = current->*setting.number;
        }
        else if (setting.choice != nullptr && seen->*setting.choice != current->*setting.choice)
        {
            PrintChange(setting.name, std::to_string(seen->*setting.choice), std::to_string(current->*setting.choice));
            seen->*setting.choice = current->*setting.choice;
        }
    }
}

void TakeConfig(Zurad::AdvConfigData* seen, Zurad::AdvConfigData* current)
{
    for (const ConfigSetting& setting : kConfigSettings)
    {
        if (setting.flag != nullptr)
            seen->*setting.flag = current->*setting.flag;
        else if (setting.number != nullptr)
            seen->*setting.number = current->*setting.number;
        else
            seen->*setting.choice = current->*setting.choice;
    }
}
} // namespace TranscriptDetail

void ScreenOpenedLine::OnOpen()
{
    TranscriptDetail::Print("screen " + StringToUTF8(m_Screen->get_gameObject()->get_name()) + " opened");
}

void ScreenOpenedLine::Describe(ClassBuilder<ScreenOpenedLine>& c)
{
    using Self = ScreenOpenedLine;
    c.Name(kSampleNamespace, kScreenOpenedLineClassName)
        .RI2VAR_FIELD(m_Screen, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(OnOpen);
}

using namespace TranscriptDetail;

Zurad::AdvEngine* NovelTranscript::Engine()
{
    return m_Window != nullptr ? m_Window->get_Engine() : nullptr;
}

bool NovelTranscript::HasItsViews()
{
    return Engine() != nullptr && m_Selection != nullptr && m_Backlog != nullptr && m_Camera != nullptr;
}

void NovelTranscript::Start()
{
    Zurad::AdvEngine* engine = Engine();
    if (!HasItsViews())
    {
        RovedEngine::Debug::LogError(StringNew("NovelTranscript: the story's views are not all set."));
        return;
    }
    auto selection = engine->get_SelectionManager();
    selection->get_OnBeginWaitInput()->AddListener(
        MakeDelegate<SelectionCallback, &NovelTranscript::OnBeginWaitInput>(this));
    selection->get_OnSelected()->AddListener(MakeDelegate<SelectionCallback, &NovelTranscript::OnSelected>(this));
    if (m_Screens != nullptr)
        for (Zurad::UiView* screen : *m_Screens)
            if (RovedEngine::Object::op_Implicit(screen))
                screen->get_onOpen()->AddListener(MakeDelegate<RovedEngine::EventCallback, &ScreenOpenedLine::OnOpen>(
                    New<ScreenOpenedLine>(screen)));
    // The preferences the scene starts with are no change.
    m_SeenConfig = New<Zurad::AdvConfigData>();
    TakeConfig(m_SeenConfig, engine->get_Config()->get_Current());
}

void NovelTranscript::Update()
{
    // Start said once that a view is missing; the frames follow nothing.
    if (!HasItsViews())
        return;
    FollowConfig();
    FollowText();
    FollowBacklog();
    FollowSaves();
    FollowSoundRoom();
}

void NovelTranscript::FollowSoundRoom()
{
    if (!RovedEngine::Object::op_Implicit(m_SoundRoom))
        return;
    const bool listed = m_SoundRoom->get_gameObject()->get_activeInHierarchy() && m_SoundRoom->_isInit;
    if (listed == m_SoundRoomListed)
        return;
    m_SoundRoomListed = listed;
    if (!listed)
        return;
    Zurad::GameObjectList* items = m_SoundRoom->_listView->get_Items();
    std::string line = "sound room: " + std::to_string(items->get_Count()) + " tracks:";
    for (int32_t i = 0; i < items->get_Count(); ++i)
    {
        auto item = items->get_Item(i)->GetComponent<Zurad::UiSoundRoomItem>();
        line += std::string(i > 0 ? " |" : "") + " \"" + StringToUTF8(item->_title->get_text()) + "\"";
    }
    Print(line);
}

void NovelTranscript::FollowSaves()
{
    if (!RovedEngine::Object::op_Implicit(m_SaveLoad) || !m_SaveLoad->get_gameObject()->get_activeSelf() ||
        !m_SaveLoad->get_IsReady())
    {
        m_SlotTicks = nullptr;
        return;
    }
    Zurad::AdvSaveDataList* slots = m_SaveLoad->get_SaveDataList();
    const bool first = m_SlotTicks == nullptr || m_SlotTicks->Length() != slots->get_Count();
    if (first)
        m_SlotTicks = NewArray<int64_t>(slots->get_Count());
    for (int32_t i = 0; i < slots->get_Count(); ++i)
    {
        Zurad::AdvSaveData* slot = slots->get_Item(i);
        const int64_t ticks = slot->get_IsSaved() ? slot->get_Date().get_Ticks() : 0;
        if (!first && ticks != m_SlotTicks->Data()[i] && ticks != 0)
        {
            // The items number the slots by their place in the list.
            std::string line = "saved slot " + std::to_string(i);
            if (RovedEngine::Texture2D* thumbnail = slot->get_Texture())
                line += " (thumbnail " + std::to_string(thumbnail->get_width()) + " x " +
                        std::to_string(thumbnail->get_height()) + ")";
            else
                line += " (no thumbnail)";
            Print(line);
        }
        m_SlotTicks->Data()[i] = ticks;
    }
}

void NovelTranscript::FollowConfig()
{
    if (m_SeenConfig != nullptr)
        CompareConfig(m_SeenConfig, Engine()->get_Config()->get_Current());
}

void NovelTranscript::FollowText()
{
    Zurad::NovelText* text = m_Window->get_Text();
    System::String* source = text->get_text();
    if (!Zurad::TextEquals(source, m_Source))
    {
        m_Source = source;
        m_Printed = true;
        const std::string plain = Plain(source);
        if (plain.empty())
            return;
        auto page = Engine()->get_PageController();
        auto name = m_Window->_nameText;
        const std::string speaker = name != nullptr ? StringToUTF8(name->get_text()) : std::string();
        m_Line = StringNew(("[" + StringToUTF8(page->get_ScenarioLabel()) + " " +
                            std::to_string(page->get_CurrentPageNo()) + "] " + (speaker.empty() ? "" : speaker + ": ") +
                            plain)
                               .c_str());
        m_RevealFrames = 0;
        m_Printed = false;
    }
    if (m_Printed)
        return;
    ++m_RevealFrames;
    auto page = Engine()->get_PageController();
    if (page->get_CurrentTextLengthMax() <= 0 || text->get_LengthOfView() < page->get_CurrentTextLengthMax())
        return;
    Print(StringToUTF8(m_Line) + " (revealed over " + std::to_string(m_RevealFrames) + " frames)");
    m_Printed = true;
}

void NovelTranscript::FollowBacklog()
{
    const bool shown = m_Backlog->get_gameObject()->get_activeSelf();
    if (shown == m_BacklogShown)
        return;
    m_BacklogShown = shown;
    if (!shown)
    {
        Print("backlog closed");
        return;
    }
    Zurad::GameObjectList* items = m_Backlog->get_ListView()->get_Items();
    std::string line = "backlog: " + std::to_string(items->get_Count()) + " entries:";
    for (int32_t i = 0; i < items->get_Count(); ++i)
    {
        auto item = items->get_Item(i)->GetComponent<Zurad::AdvBacklogItemView>();
        line += std::string(i > 0 ? " |" : "") + " \"" + Plain(item->get_Data()->get_Text()) + "\"";
    }
    Print(line);
}

void NovelTranscript::ScreenBand(RovedEngine::GameObject* item, int32_t& top, int32_t& bottom)
{
    auto* corners = NewArray<RovedEngine::Vector3>(4);
    Cast<RovedEngine::RectTransform>(item->get_transform())->FillWorldCorners(corners);
    RovedEngine::Camera* camera = m_Camera->get_CachedCamera();
    const float cameraY = camera->get_transform()->get_position().y;
    const RovedEngine::Rect view = m_Camera->get_CameraRect();
    const float screenHeight = float(RovedEngine::Screen::get_height());
    auto pointsFromTop = [&](float worldY) {
        const float viewportY = view.y + ((worldY - cameraY) / camera->get_orthographicSize() * 0.5f + 0.5f) * view.height;
        return (screenHeight - viewportY * screenHeight) / kPixelsPerPoint;
    };
    // Corners run from the lower left clockwise: 1 is the upper left.
    top = int32_t(std::lround(pointsFromTop(corners->Data()[1].y)));
    bottom = int32_t(std::lround(pointsFromTop(corners->Data()[0].y))) - 1;
}

void NovelTranscript::OnBeginWaitInput(Zurad::AdvSelectionManager* manager)
{
    std::string line = "choices";
    auto limit = RovedEngine::Object::FindObjectOfType<Zurad::AdvSelectionTimeLimit>();
    if (RovedEngine::Object::op_Implicit(limit))
        line += " (" + Zurad::AdvPresentation::FormatNumber(limit->get_LimitTime()) + " s)";
    line += ":";
    Zurad::GameObjectList* items = m_Selection->get_Items();
    for (int32_t i = 0; i < items->get_Count(); ++i)
    {
        RovedEngine::GameObject* item = items->get_Item(i);
        int32_t top = 0;
        int32_t bottom = 0;
        ScreenBand(item, top, bottom);
        auto view = item->GetComponent<Zurad::AdvSelectionItemView>();
        line += std::string(i > 0 ? " |" : "") + " " + std::to_string(i + 1) + " \"" +
                StringToUTF8(view->get_Data()->get_Text()) + "\" [y " + std::to_string(top) + "-" +
                std::to_string(bottom) + "]";
    }
    (void)manager;
    Print(line);
}

void NovelTranscript::OnSelected(Zurad::AdvSelectionManager* manager)
{
    Zurad::AdvSelection* chosen = manager->get_Selected();
    const int32_t number = manager->get_Selections()->IndexOf(chosen) + 1;
    // A choice the time limit did not take was tapped.
    auto limit = RovedEngine::Object::FindObjectOfType<Zurad::AdvSelectionTimeLimit>();
    const bool timeUp = RovedEngine::Object::op_Implicit(limit) && limit->_isTimeUp;
    Print("chosen " + std::to_string(number) + (timeUp ? " (time limit)" : " (tap)") + " -> *" +
          StringToUTF8(chosen->get_Label()));
}

void NovelTranscript::Describe(ClassBuilder<NovelTranscript>& c)
{
    using Self = NovelTranscript;
    c.Name(kSampleNamespace, kNovelTranscriptClassName)
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(m_Window)
        .RI2VAR_FIELD(m_Selection)
        .RI2VAR_FIELD(m_Backlog)
        .RI2VAR_FIELD(m_Camera)
        .RI2VAR_FIELD(m_Screens)
        .RI2VAR_FIELD(m_SaveLoad)
        .RI2VAR_FIELD(m_SlotTicks, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_SoundRoom)
        .RI2VAR_FIELD(m_SoundRoomListed, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Source, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Line, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_RevealFrames, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Printed, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_BacklogShown, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_SeenConfig, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(FollowConfig, kMethodPrivate)
        .RI2VAR_METHOD(OnBeginWaitInput)
        .RI2VAR_METHOD(OnSelected);
}
} // namespace Sample
