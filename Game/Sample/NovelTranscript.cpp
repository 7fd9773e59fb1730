/*
 * Writes a running transcript of the story to the log: pages, choices, saves, changed preferences,
 * and the screens the player opens. Start hooks the selection manager and the screens, and copies
 * the preferences as a baseline. From then on Update polls once a frame, and each Follow method
 * compares what is shown now with what it remembered, so a line appears only when something
 * changes. Choices and screen openings arrive through events instead of polling. The window, its
 * engine, the selection list, the backlog and the camera must be set or nothing is followed; the
 * other screens are optional and are tested where they are used.
 */
#include "Game/Sample/NovelTranscript.h"

#include "External/ManagedRuntime/Declare.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/Engine/AdvSelectionAutoPlay.h"
#include "Game/ADV/Presentation/AdvPresentationSink.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Game/ADV/Screens/UiConfig.h"
#include "Game/ADV/Screens/UiGallery.h"
#include "Game/ADV/Screens/UiSaveLoad.h"
#include "Game/ADV/Screens/UiSoundRoom.h"
#include "Game/ADV/Text/TextData.h"
#include "Game/ADV/UILib/LetterBox.h"
#include "Game/ADV/UILib/SystemUi.h"
#include "Game/ADV/UILib/UiView.h"
#include "Game/ADV/Views/AdvViews.h"
#include "Game/Sample/ChoiceCountdown.h"
#include "Game/Sample/SampleScripts.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Graphics/Screen.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Textures/Texture2D.h"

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

// Parses the tagged text with TextData and gives back the text without its tags. Null gives an
// empty string, which FollowText takes as a page with nothing to print.
std::string Plain(System::String* tagged)
{
    if (tagged == nullptr)
        return std::string();
    return StringToUTF8(New<Zurad::TextData>(tagged)->get_PlainText());
}
std::string Number(float value)
{
    // Rounded for reading only, so 0.5 becomes "0.50"; CompareConfig compares the unrounded
    // values. snprintf cuts a longer number to the buffer and still ends it with a null.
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
    // One of these three member pointers is set in each row and the other two are null; the one
    // that is set gives the preference's type. TakeConfig relies on this.
    bool Zurad::AdvConfigData::*flag;
    float Zurad::AdvConfigData::*number;
    int32_t Zurad::AdvConfigData::*choice;
};
// A preference without a row here is neither copied nor reported. The order of the rows is the
// order of the lines when several preferences change in one frame.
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
        // The null test has to come first, since reading through a null member pointer is
        // undefined. An unchanged flag falls through to the other two branches, whose pointers are
        // null in its row, so nothing happens.
        if (setting.flag != nullptr && seen->*setting.flag != current->*setting.flag)
        {
            PrintChange(setting.name, Flag(seen->*setting.flag), Flag(current->*setting.flag));
            // Taking the new value is what makes a change print once; otherwise the same
            // difference would be found again on the next frame. A slider dragged over several
            // frames gives a line for each frame in which its value moved.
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

// Copies the listed preferences without printing, to set the baseline that CompareConfig measures
// against.
void TakeConfig(Zurad::AdvConfigData* seen, Zurad::AdvConfigData* current)
{
    for (const ConfigSetting& setting : kConfigSettings)
    {
        // The last branch reads the choice pointer without a test, so a row must never have all
        // three pointers null.
        if (setting.flag != nullptr)
            seen->*setting.flag = current->*setting.flag;
        else if (setting.number != nullptr)
            seen->*setting.number = current->*setting.number;
        else
            seen->*setting.choice = current->*setting.choice;
    }
}
} // namespace TranscriptDetail

// The callback does not say which screen opened, so Start makes one of these objects for each
// screen. The name is read when the screen opens, not when the listener is added.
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

// The engine is reached through the message window, so an unset window means no engine either.
Zurad::AdvEngine* NovelTranscript::Engine()
{
    return m_Window != nullptr ? m_Window->get_Engine() : nullptr;
}

// Tells whether the views are there that the text, backlog, preference and choice code uses
// without testing. The window needs no test of its own because Engine() gives null without it.
bool NovelTranscript::HasItsViews()
{
    return Engine() != nullptr && m_Selection != nullptr && m_Backlog != nullptr && m_Camera != nullptr;
}

void NovelTranscript::Start()
{
    // May be null here; it is used only after the check below has passed.
    Zurad::AdvEngine* engine = Engine();
    if (!HasItsViews())
    {
        RovedEngine::Debug::LogError(StringNew("NovelTranscript: the story's views are not all set."));
        // Leaves the listeners unhooked and m_SeenConfig null; FollowConfig tests for that null.
        return;
    }
    auto selection = engine->get_SelectionManager();
    selection->get_OnBeginWaitInput()->AddListener(
        MakeDelegate<SelectionCallback, &NovelTranscript::OnBeginWaitInput>(this));
    selection->get_OnSelected()->AddListener(MakeDelegate<SelectionCallback, &NovelTranscript::OnSelected>(this));
    // Both the list and its entries may be unset, and those are passed over.
    if (m_Screens != nullptr)
        for (Zurad::UiView* screen : *m_Screens)
            if (RovedEngine::Object::op_Implicit(screen))
                screen->get_onOpen()->AddListener(MakeDelegate<RovedEngine::EventCallback, &ScreenOpenedLine::OnOpen>(
                    New<ScreenOpenedLine>(screen)));
    // -1 means no picture is shown. Zero would not do, because it is the index of the first
    // picture: FollowCgViewer would see no change when the viewer opened on it and would print
    // nothing.
    m_CgViewerShown = -1;
    // The preferences the scene starts with are no change.
    m_SeenConfig = New<Zurad::AdvConfigData>();
    // The baseline must be a separate object filled by copying. Keeping a pointer to the engine's
    // current preferences would compare them with themselves and never find a change.
    TakeConfig(m_SeenConfig, engine->get_Config()->get_Current());
}

void NovelTranscript::Update()
{
    // Start said once that a view is missing; the frames follow nothing.
    if (!HasItsViews())
        return;
    // The order of these calls is the order of the lines when several things change in the same
    // frame.
    FollowConfig();
    FollowText();
    FollowBacklog();
    FollowSaves();
    FollowSoundRoom();
    FollowConfigScreen();
    FollowCgGallery();
    FollowCgViewer();
    FollowSceneGallery();
    FollowQuitDialog();
}

// Prints the quit dialog's message and button captions when it appears; its closing prints
// nothing.
void NovelTranscript::FollowQuitDialog()
{
    if (!RovedEngine::Object::op_Implicit(m_SystemUi) || !RovedEngine::Object::op_Implicit(m_SystemUi->quitDialog))
        return;
    Zurad::Dialog2Button* dialog = m_SystemUi->quitDialog;
    const bool shown = dialog->get_gameObject()->get_activeInHierarchy();
    if (shown == m_QuitDialogShown)
        return;
    // Stored for closing as well as opening, so that the next opening counts as a change again.
    m_QuitDialogShown = shown;
    // A text field that is not set reads as an empty string.
    auto text = [](RovedEngine::UI::Text* field) {
        return RovedEngine::Object::op_Implicit(field) ? StringToUTF8(field->get_text()) : std::string();
    };
    if (shown)
        Print("quit dialog: \"" + text(dialog->message) + "\" [" + text(dialog->caption1) + " | " +
              text(dialog->caption2) + "]");
}

// ---- The configuration screen and the galleries ----

namespace TranscriptDetail
{
// Once per opening: true in the frame the screen has become ready (a gallery the
// CG viewer hides for a while is not opened again).
bool BecameReady(RovedEngine::Component* screen, bool ready, bool& seen)
{
    // The flag in seen follows the screen both ways, so this has to be called every frame. Shown
    // values of false, true, true, false, true return false, true, false, false, true.
    const bool shown = RovedEngine::Object::op_Implicit(screen) && screen->get_gameObject()->get_activeSelf() && ready;
    const bool becomes = shown && !seen;
    seen = shown;
    return becomes;
}

// The entries of a gallery's grid as their items show them: the item's text, or
// "locked" when its button takes no tap.
template <class Item, class ReadText>
std::string GalleryEntries(Zurad::CategoryGridPage* page, const char* kind, ReadText readText)
{
    // The result starts with a space because the caller puts its heading directly before it. Two
    // entries, the second locked, give: 2 entries: "A" | locked.
    Zurad::GameObjectList* items = page->gridPages->get_Items();
    std::string line = " " + std::to_string(items->get_Count()) + " " + kind + ":";
    for (int32_t i = 0; i < items->get_Count(); ++i)
    {
        RovedEngine::GameObject* item = items->get_Item(i);
        auto button = item->GetComponent<RovedEngine::UI::Button>();
        // An item without a button counts as locked too. The item's own component is fetched and
        // read only for an open entry, so a locked one needs no text.
        const bool open = button.Get() != nullptr && button->get_interactable();
        line += std::string(i > 0 ? " |" : "") +
                (open ? " \"" + StringToUTF8(readText(item->GetComponent<Item>().Get())->get_text()) + "\""
                      : std::string(" locked"));
    }
    return line;
}
} // namespace TranscriptDetail

void NovelTranscript::FollowConfigScreen()
{
    // The screen is tested here as well as inside BecameReady because arguments are evaluated
    // before the call; get_IsInit would otherwise be called on a screen that is not set.
    if (!BecameReady(m_Config, RovedEngine::Object::op_Implicit(m_Config) && m_Config->get_IsInit(), m_ConfigShown))
        return;
    Zurad::UiConfig* config = m_Config;
    std::string line = "config screen:";
    std::string hidden;
    // The values come from the controls, not from the preferences, so the line tells what the
    // player sees. A line still ending in its colon has no entry yet, and the first one is
    // therefore added without a comma.
    auto slider = [&](const char* name, RovedEngine::UI::Slider* control) {
        if (RovedEngine::Object::op_Implicit(control))
            line += std::string(line.back() == ':' ? " " : ", ") + name + " " + Number(control->get_value());
    };
    auto toggle = [&](const char* name, RovedEngine::UI::Toggle* control) {
        if (!RovedEngine::Object::op_Implicit(control))
            return;
        // A toggle whose object is switched off is gathered by name only and put at the end of the
        // line, as in "; full screen, mouse wheel hidden".
        if (!control->get_gameObject()->get_activeSelf())
            hidden += std::string(hidden.empty() ? "" : ", ") + name;
        else
            line += std::string(", ") + name + " " + Flag(control->get_isOn());
    };
    // The names match those in kConfigSettings, so a control can be matched with its "config:"
    // lines.
    slider("message speed", config->_sliderMessageSpeed);
    slider("auto page speed", config->_sliderAutoBrPageSpeed);
    slider("window transparency", config->_sliderMessageWindowTransparency);
    slider("master volume", config->_sliderSoundMasterVolume);
    slider("bgm volume", config->_sliderBgmVolume);
    slider("se volume", config->_sliderSeVolume);
    slider("ambience volume", config->_sliderAmbienceVolume);
    slider("voice volume", config->_sliderVoiceVolume);
    if (RovedEngine::Object::op_Implicit(config->_radioButtonsVoiceStopType))
        line += ", voice stop type " + std::to_string(config->_radioButtonsVoiceStopType->get_CurrentIndex());
    toggle("full screen", config->_checkBoxFullScreen);
    toggle("mouse wheel", config->_checkBoxMouseWheel);
    toggle("skip unread", config->_checkBoxSkipUnread);
    toggle("stop skip at selection", config->_checkBoxStopSkipInSelection);
    Print(line + (hidden.empty() ? "" : "; " + hidden + " hidden"));
}

void NovelTranscript::FollowCgGallery()
{
    if (!BecameReady(m_CgGallery, RovedEngine::Object::op_Implicit(m_CgGallery) && m_CgGallery->_isInit,
                     m_CgGalleryListed))
        return;
    // An open picture entry is listed by its count text, where a scene is listed by its title.
    Print("cg gallery:" + GalleryEntries<Zurad::UiCgGalleryItem>(m_CgGallery->_categoryGridPage, "entries",
                                                                  [](Zurad::UiCgGalleryItem* item) { return item->_count; }));
}

void NovelTranscript::FollowSceneGallery()
{
    if (!BecameReady(m_SceneGallery, RovedEngine::Object::op_Implicit(m_SceneGallery) && m_SceneGallery->_isInit,
                     m_SceneGalleryListed))
        return;
    Print("scene gallery:" +
          GalleryEntries<Zurad::UiSceneGalleryItem>(m_SceneGallery->_categoryGridPage, "scenes",
                                                    [](Zurad::UiSceneGalleryItem* item) { return item->_title; }));
}

// Prints a line for each picture the viewer comes to show, by comparing its index with the last
// one seen.
void NovelTranscript::FollowCgViewer()
{
    Zurad::UiCgGalleryViewer* viewer = m_CgViewer;
    // The index is used only once loading has ended and there is data to look it up in; until then
    // the viewer counts as showing nothing.
    const bool showing = RovedEngine::Object::op_Implicit(viewer) && viewer->get_gameObject()->get_activeSelf() &&
                         viewer->_isLoadEnd && viewer->_data != nullptr;
    const int32_t shown = showing ? viewer->get_CurrentIndex() : -1;
    if (shown == m_CgViewerShown)
        return;
    // Stored before the early return, so closing the viewer puts back -1 and opening the same
    // picture again prints it again.
    m_CgViewerShown = shown;
    if (!showing)
        return;
    Zurad::AdvTextureSettingData* row = viewer->_data->GetDataOpened(shown);
    // The index counts from zero and the line from one: index 0 of 5 opened pictures prints "(1 of
    // 5)". A picture without a row prints "?" for its key.
    Print("cg viewer: " + (row != nullptr ? StringToUTF8(row->get_Key()) : std::string("?")) + " (" +
          std::to_string(shown + 1) + " of " + std::to_string(viewer->_data->get_NumOpen()) + ")");
}

void NovelTranscript::FollowSoundRoom()
{
    if (!RovedEngine::Object::op_Implicit(m_SoundRoom))
        return;
    // Waiting for _isInit keeps the list from being read before the room has set itself up.
    // Leaving the room clears the flag, so each visit lists the tracks once.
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

// Finds a new save by a change in a slot's date while the save screen is open.
void NovelTranscript::FollowSaves()
{
    if (!RovedEngine::Object::op_Implicit(m_SaveLoad) || !m_SaveLoad->get_gameObject()->get_activeSelf() ||
        !m_SaveLoad->get_IsReady())
    {
        // Forgetting the dates makes the next opening start from a fresh baseline, so a save made
        // while the screen was closed is not reported as a change.
        m_SlotTicks = nullptr;
        return;
    }
    Zurad::AdvSaveDataList* slots = m_SaveLoad->get_SaveDataList();
    // The first look only records the dates; otherwise every slot already saved would be printed
    // as new. A list of another length also starts over, because the old array would no longer
    // match its indices.
    const bool first = m_SlotTicks == nullptr || m_SlotTicks->Length() != slots->get_Count();
    if (first)
        m_SlotTicks = NewArray<int64_t>(slots->get_Count());
    for (int32_t i = 0; i < slots->get_Count(); ++i)
    {
        Zurad::AdvSaveData* slot = slots->get_Item(i);
        // Zero marks an empty slot. Going from 0 to 500 or from 500 to 700 prints a save, while
        // going from 500 to 0, a slot that became empty, prints nothing.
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
            Print(line + ": \"" + StringToUTF8(slot->get_Title()) + "\"");
        }
        m_SlotTicks->Data()[i] = ticks;
    }
}

void NovelTranscript::FollowConfig()
{
    // Null when Start stopped early; there is then no baseline to compare with.
    if (m_SeenConfig != nullptr)
        CompareConfig(m_SeenConfig, Engine()->get_Config()->get_Current());
}

// Works in two steps: a change of the window's text prepares the page's line, and later frames
// wait until the whole text is visible before printing it.
void NovelTranscript::FollowText()
{
    Zurad::NovelText* text = m_Window->get_Text();
    System::String* source = text->get_text();
    if (!Zurad::TextEquals(source, m_Source))
    {
        m_Source = source;
        // Set before the empty check, so that a cleared window leaves nothing waiting. A line
        // still waiting from the previous text is dropped.
        m_Printed = true;
        const std::string plain = Plain(source);
        if (plain.empty())
            return;
        auto page = Engine()->get_PageController();
        auto name = m_Window->nameText;
        const std::string speaker = name != nullptr ? StringToUTF8(name->get_text()) : std::string();
        // Built now rather than when printed, so that label, page number and speaker are the ones
        // read when the text changed. It reads like "[Opening 2] Mia: Hello", and without a
        // speaker "[Opening 2] Hello".
        m_Line = StringNew(("[" + StringToUTF8(page->get_ScenarioLabel()) + " " +
                            std::to_string(page->get_CurrentPageNo()) + "] " + (speaker.empty() ? "" : speaker + ": ") +
                            plain)
                               .c_str());
        m_RevealFrames = 0;
        m_Printed = false;
    }
    if (m_Printed)
        return;
    // The frame in which the text changed is counted too, so a page shown in full at once reports
    // 1.
    ++m_RevealFrames;
    auto page = Engine()->get_PageController();
    // A maximum of zero or less means there is no page length to wait for yet. Without that test a
    // visible length of 0 would already reach a maximum of 0, and the line would be printed before
    // any text was shown.
    if (page->get_CurrentTextLengthMax() <= 0 || text->get_LengthOfView() < page->get_CurrentTextLengthMax())
        return;
    // A page skip mode passes shows its text at once and goes on by itself.
    Print(StringToUTF8(m_Line) + (page->CheckSkip() ? std::string(" (skipped)")
                                                    : " (revealed over " + std::to_string(m_RevealFrames) + " frames)"));
    m_Printed = true;
}

// Prints on both changes: the entries when the backlog opens, and a plain line when it closes.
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
        // Backlog texts still carry their tags, so they go through Plain as the pages do.
        line += std::string(i > 0 ? " |" : "") + " \"" + Plain(item->get_Data()->get_Text()) + "\"";
    }
    Print(line);
}

// Gives the first and last row an item covers, in points counted down from the top of the screen.
// The item must have a RectTransform, and the arithmetic holds for an orthographic camera that is
// not rotated.
void NovelTranscript::ScreenBand(RovedEngine::GameObject* item, int32_t& top, int32_t& bottom)
{
    auto* corners = NewArray<RovedEngine::Vector3>(4);
    Cast<RovedEngine::RectTransform>(item->get_transform())->FillWorldCorners(corners);
    RovedEngine::Camera* camera = m_Camera->get_CachedCamera();
    const float cameraY = camera->get_transform()->get_position().y;
    const RovedEngine::Rect view = m_Camera->get_CameraRect();
    const float screenHeight = float(RovedEngine::Screen::get_height());
    auto pointsFromTop = [&](float worldY) {
        // The orthographic size is half the height the camera sees, so the inner part runs from 0
        // at the bottom of the view to 1 at its top. The view rectangle then places it on the
        // screen. With camera y 0, size 5 and world y 2.5 it is 0.75; a view starting at 0.1 with
        // height 0.8 makes that 0.7.
        const float viewportY = view.y + ((worldY - cameraY) / camera->get_orthographicSize() * 0.5f + 0.5f) * view.height;
        // Screen fractions rise from the bottom while the rows count from the top, hence the
        // subtraction. On a screen 800 pixels high, 0.7 is 560 from the bottom and 240 from the
        // top, before the division into points.
        return (screenHeight - viewportY * screenHeight) / kPixelsPerPoint;
    };
    // Corners run from the lower left clockwise: 1 is the upper left.
    top = int32_t(std::lround(pointsFromTop(corners->Data()[1].y)));
    // One less makes the last row part of the band: edges at 100 and 150 give 100-149, so an item
    // that starts at 150 does not overlap it.
    bottom = int32_t(std::lround(pointsFromTop(corners->Data()[0].y))) - 1;
}

// Lists the choices as they stand when the story begins to wait, each with its number, text and
// screen band.
void NovelTranscript::OnBeginWaitInput(Zurad::AdvSelectionManager* manager)
{
    std::string line = "choices";
    // Looked up each time; without a time limit in the scene the seconds are left out.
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
    // The clickable pictures, by the graphic object each choice names.
    Zurad::AdvSelectionList* clickable = manager->get_SpriteSelections();
    // These have no number or band. The sum decides the separator: with no listed items the first
    // picture gets no bar, and after two items it does.
    for (int32_t i = 0; i < clickable->get_Count(); ++i)
        line += std::string(items->get_Count() + i > 0 ? " |" : "") + " clickable \"" +
                StringToUTF8(clickable->get_Item(i)->get_SpriteName()) + "\"";
    Print(line);
}

void NovelTranscript::OnSelected(Zurad::AdvSelectionManager* manager)
{
    Zurad::AdvSelection* chosen = manager->get_Selected();
    // IndexOf gives -1 for a choice that is not in the list, so the number becomes 0 and the
    // choice is named by its picture instead.
    const int32_t number = manager->get_Selections()->IndexOf(chosen) + 1;
    // A choice the time limit did not take was tapped.
    auto limit = RovedEngine::Object::FindObjectOfType<Zurad::AdvSelectionTimeLimit>();
    const bool timeUp = RovedEngine::Object::op_Implicit(limit) && limit->_isTimeUp;
    const std::string which =
        number > 0 ? std::to_string(number) : "\"" + StringToUTF8(chosen->get_SpriteName()) + "\"";
    std::string how = timeUp ? "time limit" : "tap";
    // The countdown is optional and matters only for a tap. An empty countdown text adds nothing;
    // one showing 3 gives "chosen 2 (tap, countdown at 3)".
    if (!timeUp && RovedEngine::Object::op_Implicit(m_Countdown) && RovedEngine::Object::op_Implicit(m_Countdown->m_Text))
    {
        const std::string shown = StringToUTF8(m_Countdown->m_Text->get_text());
        if (!shown.empty())
            how += ", countdown at " + shown;
    }
    Print("chosen " + which + " (" + how + ") -> *" + StringToUTF8(chosen->get_Label()));
}

void NovelTranscript::Describe(ClassBuilder<NovelTranscript>& c)
{
    using Self = NovelTranscript;
    // The views set in the scene are registered with the default flags. What the Follow methods
    // remember between frames is private and not serialized, so it is not stored with the scene; a
    // new member of that kind needs the same flags.
    c.Name(kSampleNamespace, kNovelTranscriptClassName)
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(m_Window)
        .RI2VAR_FIELD(m_Selection)
        .RI2VAR_FIELD(m_Countdown)
        .RI2VAR_FIELD(m_SystemUi)
        .RI2VAR_FIELD(m_QuitDialogShown, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Backlog)
        .RI2VAR_FIELD(m_Camera)
        .RI2VAR_FIELD(m_Screens)
        .RI2VAR_FIELD(m_SaveLoad)
        .RI2VAR_FIELD(m_SlotTicks, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_SoundRoom)
        .RI2VAR_FIELD(m_SoundRoomListed, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Config)
        .RI2VAR_FIELD(m_ConfigShown, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_CgGallery)
        .RI2VAR_FIELD(m_CgGalleryListed, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_CgViewer)
        .RI2VAR_FIELD(m_CgViewerShown, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_SceneGallery)
        .RI2VAR_FIELD(m_SceneGalleryListed, kFieldPrivate | kFieldNotSerialized)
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
